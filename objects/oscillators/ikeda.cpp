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

// t is rounded to single precision, and y' uses x' so rounded. The sum, the
// quotient and the products are the stated ones, unfused (this source is
// built without contraction); with AVX2 and FMA the sine and cosine come from
// fast_sincos_fma, which counts t's quarter turns before t is rounded.
template <bool V3>
static inline void ikeda_iterate(double u, t_float &x, t_float &y)
{
    const double xd = x, yd = y;
    const double td = 0.4 - 6 / (1 + xd * xd + yd * yd);
    const double t = (t_float)td;
    double s, c;
#if ORVEX_HAVE_V3
    if constexpr (V3)
        orvex::fast_sincos_fma(t, td, &s, &c);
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
    dsp_add(ORVEX_PERFORM(ikeda_perform), 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, (t_int)sp[0]->s_n);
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
