// pol2car~: polar to Cartesian. Magnitude m (left) and phase p in radians
// (right) give m cos p and m sin p, in single precision. Multichannel; both
// inputs must carry the same channel count (one channel on the right does not
// serve every channel of the left).
#include "shaping_math.h"

static t_class *pol2car_tilde_class;

struct t_pol2car
{
    t_object x_obj;
};

// The sine and cosine in double, rounded to single precision before the
// products: what sincosf gives, at vector speed (vmath::sincosf: one
// reduction for both, polynomials whose float rounding is checked, the C
// library's values where it is not certain).
template <bool V3>
ORVEX_BODY t_int *pol2car_body(t_int *w)
{
    const t_sample *mag = (const t_sample *)w[1], *ph = (const t_sample *)w[2];
    t_sample *re = (t_sample *)w[3], *im = (t_sample *)w[4];
    const int n = (int)w[5];
    constexpr int C = orvex::vmath::kChunk;
    float m[C];
#if PD_FLOATSIZE == 32
    float s[C], c[C];
#else
    double p[C], s[C], c[C];
#endif
    // both inputs of a chunk are read before either output of it is written
    for (int c0 = 0; c0 < n; c0 += C)
    {
        const int len = n - c0 < C ? n - c0 : C;
        for (int i = 0; i < len; i++) m[i] = (float)mag[c0 + i];
#if PD_FLOATSIZE == 32
        orvex::vmath::sincosf<V3>(ph + c0, s, c, len);
#else
        for (int i = 0; i < len; i++) p[i] = (float)ph[c0 + i];
        orvex::vmath::sincos<V3>(p, s, c, len);
#endif
        for (int i = 0; i < len; i++)
        {
            re[c0 + i] = m[i] * (float)c[i];
            im[c0 + i] = m[i] * (float)s[i];
        }
    }
    return w + 6;
}

ORVEX_PERFORM_VARIANTS_T(pol2car_perform, pol2car_body)

static void pol2car_dsp(t_pol2car *x, t_signal **sp)
{
    const int nch = sp[0]->s_nchans, nch2 = sp[1]->s_nchans, n = sp[0]->s_n;
    orvex::set_multiout(sp, 2, 2, nch);
    if (nch2 != nch)
    {
        orvex::zero_outlets(sp, 2, 2);
        pd_error(nullptr, "[pol2car~]: number of channels mismatch");
        return;
    }
    (void)x;
    dsp_add(ORVEX_PERFORM(pol2car_perform), 5, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        sp[3]->s_vec, (t_int)((size_t)n * nch));
}

static void *pol2car_new(void)
{
    t_pol2car *x = (t_pol2car *)pd_new(pol2car_tilde_class);
    orvex::signal_inlet(&x->x_obj, 0);
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void pol2car_tilde_setup(void)
{
    pol2car_tilde_class = class_new(gensym("pol2car~"), (t_newmethod)pol2car_new, 0,
        sizeof(t_pol2car), CLASS_MULTICHANNEL, A_NULL);
    orvex::add_dsp(pol2car_tilde_class, (t_method)pol2car_dsp);
    orvex::signal_only_main_inlet(pol2car_tilde_class);
}
