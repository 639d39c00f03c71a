// ikeda~: the Ikeda map, t = 0.4 - 6 / (1 + x^2 + y^2), x' = 1 + u (x cos t -
// y sin t), y' = u (x' sin t + y cos t), iterated at a rate in Hz; x and y,
// both of the same iteration, are held on the two outlets.
#include "orvex.h"
#include "chaos_common.h"
#include "orvex_simd.h"

static t_class *ikeda_class;

struct t_ikeda
{
    t_object x_obj;
    t_outlet *x_out_x;
    t_outlet *x_out_y;
    t_float x_f;            // frequency while no signal is connected
    t_float x_sr;
    double x_phase;
    double x_u;
    t_float x_x, x_y;       // the map's state is kept in single precision
};

#if ORVEX_HAVE_V3
// t = 0.4 - 6 / (1 + x^2 + y^2) lies in [-5.6, 0.4] (or is NaN): its sine
// and cosine from those of the nearest multiple a of 1/8 (a table) and
// short polynomials of b = t - a, |b| <= 1/16 (Taylor's, whose first
// omitted terms are below 2^-60). a is taken from td, t before its rounding
// to single precision, so that the lookup does not wait for the rounding;
// b = t - a is exact. For every single-precision t in [-5.6, 0.4] within
// 2^-53 of the C library's sine and cosine (as fast_sincos is).
// sin and cos of j / 8, j = -48 ... 3, correctly rounded:
static const double kIkedaSinCos[52][2] = {
    {0x1.1e1f18ab0a2c0p-2, 0x1.eb9b7097822f5p-1},
    {0x1.967896699ba40p-2, 0x1.d5ef79511ab1ap-1},
    {0x1.043d27be3362fp-1, 0x1.b8ee36668b394p-1},
    {0x1.392e6a7694aeep-1, 0x1.950b863c4c78fp-1},
    {0x1.693c94e0ab057p-1, 0x1.6ad6c3c07d448p-1},
    {0x1.93a7ae5d26d43p-1, 0x1.3af889be34831p-1},
    {0x1.b7c6430d58da3p-1, 0x1.0630115305409p-1},
    {0x1.d50808c0db2ecp-1, 0x1.9aa06c12ba6e0p-2},
    {0x1.eaf81f5e09933p-1, 0x1.22785706b4ad9p-2},
    {0x1.f93ee3c6a751bp-1, 0x1.4b8fc76c25c0fp-3},
    {0x1.ffa34def8e460p-1, 0x1.34096e1d37b74p-5},
    {0x1.fe0bd4b4dadf3p-1, -0x1.657d66570f13fp-4},
    {0x1.f47ed3dc74080p-1, -0x1.afb5b54583d6ap-3},
    {0x1.e32272af6cc72p-1, -0x1.52f80fed50d4cp-2},
    {0x1.ca3c0b8fb8370p-1, -0x1.c8cb28b1567f5p-2},
    {0x1.aa2f16eb0de8ep-1, -0x1.1bbebac8242cfp-1},
    {0x1.837b9dddc1eaep-1, -0x1.4eaa606db24c1p-1},
    {0x1.56bc3ab8f386fp-1, -0x1.7c5d1a8e8f73ep-1},
    {0x1.24a3af6750621p-1, -0x1.a4205b28667f7p-1},
    {0x1.dbf436a743c91p-2, -0x1.c5554a3615112p-1},
    {0x1.6733b7eba621fp-2, -0x1.df77403c11a5fp-1},
    {0x1.d9b09200454f7p-3, -0x1.f21dd83591ff9p-1},
    {0x1.bb2ad2464a48cp-4, -0x1.fcfe909d7f7f8p-1},
    {-0x1.0fd770a03e5aap-6, -0x1.ffedf51141634p-1},
    {-0x1.210386db6d55bp-3, -0x1.fae04be85e5d2p-1},
    {-0x1.0dc4c95708521p-2, -0x1.ede9c50b7e58fp-1},
    {-0x1.86d2239c183fbp-2, -0x1.d93e294faed14p-1},
    {-0x1.f9c63e25718c7p-2, -0x1.bd300b98112c3p-1},
    {-0x1.326af0dcfcab1p-1, -0x1.9a2f7ef858b7dp-1},
    {-0x1.632aaf3bed93bp-1, -0x1.70c856fdd6b67p-1},
    {-0x1.8e5f9c2d0e3a9p-1, -0x1.419ff91b9ba6dp-1},
    {-0x1.b35d1d90d2dd6p-1, -0x1.0d72c7f114e12p-1},
    {-0x1.d18f6ead1b446p-1, -0x1.aa22657537205p-2},
    {-0x1.e87dee7b2f393p-1, -0x1.32b8e9548fce1p-2},
    {-0x1.f7cd018b18246p-1, -0x1.6d0c449d3e98ap-3},
    {-0x1.ff3f7ff74c9a7p-1, -0x1.bbd1afe4369efp-5},
    {-0x1.feb7a9b2c6d8bp-1, 0x1.21bd54fc5f9a7p-4},
    {-0x1.f6379d619369dp-1, 0x1.8e6f075a987d6p-3},
    {-0x1.e5e14fe11418cp-1, 0x1.42e3dd88bd952p-2},
    {-0x1.cdf604a1cadcep-1, 0x1.b9865639d0596p-2},
    {-0x1.aed548f090ceep-1, 0x1.14a280fb5068cp-1},
    {-0x1.88fb7640b8da2p-1, 0x1.4830bd7d4ceb3p-1},
    {-0x1.5cffc16bf8f0dp-1, 0x1.769fec655211fp-1},
    {-0x1.2b91dea88421ep-1, 0x1.9f368ed912f85p-1},
    {-0x1.eaee8744b05f0p-2, 0x1.c1528065b7d50p-1},
    {-0x1.7710255764214p-2, 0x1.dc6b7eb995912p-1},
    {-0x1.faaeed4f31577p-3, 0x1.f01549f7deea1p-1},
    {-0x1.feaaeee86ee36p-4, 0x1.fc015527d5bd3p-1},
    {0x0.0p+0, 0x1.0000000000000p+0},
    {0x1.feaaeee86ee36p-4, 0x1.fc015527d5bd3p-1},
    {0x1.faaeed4f31577p-3, 0x1.f01549f7deea1p-1},
    {0x1.7710255764214p-2, 0x1.dc6b7eb995912p-1},
};

__attribute__((target("avx2,fma"))) static inline void ikeda_sincos_v3(double t, double td,
    double *sinv, double *cosv)
{
    if (!(td > -5.9 && td < 0.43))
    {
        orvex::fast_sincos_fma(t, td, sinv, cosv);
        return;
    }
    const double shift = 844424930131968.0;   // 1.5 * 2^49: sums in steps of 1/8
    const double v = td + shift;
    int64_t vb, sb;
    memcpy(&vb, &v, sizeof vb);
    memcpy(&sb, &shift, sizeof sb);
    const double *e = kIkedaSinCos[vb - sb + 48];
    const double b = t - (v - shift), z = b * b, z2 = z * z;
    // sin b = b + b z (-1/6 + z/120 - z^2/5040 + z^3/362880),
    // cos b - 1 = z (-1/2 + z/24 - z^2/720 + z^3/40320)
    const double sp = __builtin_fma(z2,
        __builtin_fma(z, 2.7557319223985893e-06, -1.9841269841269841e-04),
        __builtin_fma(z, 8.3333333333333332e-03, -1.6666666666666666e-01));
    const double cp = __builtin_fma(z2,
        __builtin_fma(z, 2.4801587301587302e-05, -1.3888888888888889e-03),
        __builtin_fma(z, 4.1666666666666664e-02, -0.5));
    const double sn = __builtin_fma(b * z, sp, b), cm = z * cp;   // sin b, cos b - 1
    const double sa = e[0], ca = e[1];
    *sinv = sa + __builtin_fma(ca, sn, sa * cm);
    *cosv = ca + __builtin_fma(-sa, sn, ca * cm);
}
#endif

// t is rounded to single precision, and y' uses x' so rounded. The sum, the
// quotient and the products are the stated ones, unfused (this source is
// built without contraction).
template <bool V3>
static inline void ikeda_iterate(double u, t_float &x, t_float &y)
{
    const double xd = x, yd = y;
    const double td = 0.4 - 6 / (1 + xd * xd + yd * yd);
    const double t = (t_float)td;
    double s, c;
#if ORVEX_HAVE_V3
    if constexpr (V3)
        ikeda_sincos_v3(t, td, &s, &c);
    else
#endif
        orvex::fast_sincos(t, &s, &c);
    const t_float nx = (t_float)(1 + u * (xd * c - yd * s));
    const t_float ny = (t_float)(u * ((double)nx * s + yd * c));
    x = nx, y = ny;
}

template <bool V3>
ORVEX_BODY t_int *ikeda_body(t_int *w)
{
    t_ikeda *x = (t_ikeda *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *outx = (t_sample *)w[3], *outy = (t_sample *)w[4];
    const int n = (int)w[5];
    const t_float sr = x->x_sr;
    const double u = x->x_u;
    double phase = x->x_phase;
    t_float xv = x->x_x, yv = x->x_y;
    chaos::run_clock<true>(phase, in, n, sr, [&] { ikeda_iterate<V3>(u, xv, yv); },
        [&](int i, double) { outx[i] = xv, outy[i] = yv; });
    x->x_phase = phase, x->x_x = xv, x->x_y = yv;
    return w + 6;
}

ORVEX_PERFORM_VARIANTS_T(ikeda_perform, ikeda_body)

static void ikeda_dsp(t_ikeda *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(ORVEX_PERFORM(ikeda_perform), 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        (t_int)sp[0]->s_n);
}

static void ikeda_u(t_ikeda *x, t_floatarg u)
{
    x->x_u = u;
}

// x and y; one float is the frequency.
static void ikeda_list(t_ikeda *x, t_symbol *, int argc, t_atom *argv)
{
    if (chaos::list_is_frequency(argc, argv, &x->x_f)) return;
    if (argc != 2)
    {
        pd_error(x, "ikeda~: list size needs to be = 2");
        return;
    }
    double v[2] = {x->x_x, x->x_y};
    double *const slots[] = {v, v + 1};
    chaos::set_slots(x, argc, argv, slots, 2, "ikeda~: list needs to only contain floats", false);
    x->x_x = (t_float)v[0], x->x_y = (t_float)v[1];
}

static void ikeda_clear(t_ikeda *x)
{
    x->x_x = x->x_y = 0;
}

// frequency, u, x, y: floats from the front.
static void *ikeda_new(t_symbol *, int argc, t_atom *argv)
{
    t_ikeda *x = (t_ikeda *)pd_new(ikeda_class);
    x->x_sr = sys_getsr();
    t_float a[4] = {x->x_sr / 2, 0.75f, 0, 0};
    osc::leading_floats(argc, argv, a, 4);
    x->x_f = a[0];
    x->x_u = a[1];
    x->x_x = a[2], x->x_y = a[3];
    x->x_phase = chaos::clock_start(x->x_f);
    x->x_out_x = outlet_new(&x->x_obj, &s_signal);
    x->x_out_y = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void ikeda_tilde_setup(void)
{
    ikeda_class = class_new(gensym("ikeda~"), (t_newmethod)ikeda_new, 0, sizeof(t_ikeda),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(ikeda_class, t_ikeda, x_f);
    orvex::add_dsp(ikeda_class, (t_method)ikeda_dsp);
    class_addlist(ikeda_class, (t_method)ikeda_list);
    class_addmethod(ikeda_class, (t_method)ikeda_u, gensym("u"), A_DEFFLOAT, A_NULL);
    class_addmethod(ikeda_class, (t_method)ikeda_clear, gensym("clear"), A_NULL);
}
