// pimpmul~: multiplies the rate of a phase ramp (0..1) and marks every wrap
// of the result with an impulse on the right outlet. The input's step from
// sample to sample (a jump of half a cycle or more read as its wrap) times
// the multiplier advances the output phase; a new multiplier restarts the
// output at the remainder of phase times multiplier. Double precision.
#include "shaping_math.h"

static t_class *pimpmul_class;

struct t_pimpmul
{
    t_object x_obj;
    t_inlet *x_mul_in;
    double x_lastin, x_lastout, x_lastmul;
};

// fmod(y, 1): y less its integer part, which is exact in double (and NaN for
// an infinite or NaN y, as fmod gives), with the sign of y as fmod's (a zero
// from a negative y is -0), without a library call.
static inline double pimpmul_frac(double y)
{
    return copysign(y - trunc(y), y);
}

ORVEX_BODY t_int *pimpmul_body(t_int *w)
{
    t_pimpmul *x = (t_pimpmul *)w[1];
    const int n = (int)w[2];
    const t_sample *in = (const t_sample *)w[3], *mul = (const t_sample *)w[4];
    t_sample *out = (t_sample *)w[5], *imp = (t_sample *)w[6];
    double lastin = x->x_lastin, lastout = x->x_lastout, lastmul = x->x_lastmul;
    for (int i = 0; i < n; i++)
    {
        const double t = in[i], k = mul[i];
        double v = t - lastin, o;
        t_sample pulse = 0;
        if (fabs(v) >= 0.5) v = v < 0 ? v + 1.0 : v - 1.0;
        if (k != lastmul)
            o = pimpmul_frac(t * k);
        else
        {
            o = pimpmul_frac(v * k + lastout);
            if (o < 0) o += 1.0;
            if (fabs(o - lastout) > 0.5) pulse = 1;
        }
        out[i] = (t_sample)o;
        imp[i] = pulse;
        lastout = o, lastin = t, lastmul = k;
    }
    x->x_lastin = lastin, x->x_lastout = lastout, x->x_lastmul = lastmul;
    return w + 7;
}

ORVEX_PERFORM_VARIANTS(pimpmul_perform, pimpmul_body)

static void pimpmul_dsp(t_pimpmul *x, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(pimpmul_perform), 6, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec,
        sp[2]->s_vec, sp[3]->s_vec);
}

static void *pimpmul_new(t_floatarg k)
{
    t_pimpmul *x = (t_pimpmul *)pd_new(pimpmul_class);
    x->x_lastin = x->x_lastout = x->x_lastmul = 0.0;
    x->x_mul_in = orvex::signal_inlet(&x->x_obj, k);
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void pimpmul_tilde_setup(void)
{
    pimpmul_class = class_new(gensym("pimpmul~"), (t_newmethod)pimpmul_new, 0,
        sizeof(t_pimpmul), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(pimpmul_class, (t_method)pimpmul_dsp);
    orvex::signal_only_main_inlet(pimpmul_class);
}
