// power~: a signed power, base x (left) and exponent e (right): x^e for
// x >= 0 and -((-x)^e) below, in double precision, so that the sign of the
// base survives any exponent (-8 to the 1/3 is -2).
#include "shaping_math.h"

static t_class *power_tilde_class;

struct t_power
{
    t_object x_obj;
    t_inlet *x_exp_in;
};

// Chunk by chunk: the powers of |x| (a zero keeps its sign, as pow takes it),
// then the sign of a negative base.
template <bool V3>
ORVEX_BODY t_int *power_body(t_int *w)
{
    const int n = (int)w[2];
    const t_sample *in = (const t_sample *)w[3], *ex = (const t_sample *)w[4];
    t_sample *out = (t_sample *)w[5];
    double b[orvex::vmath::kChunk], p[orvex::vmath::kChunk];
    for (int c0 = 0; c0 < n; c0 += orvex::vmath::kChunk)
    {
        const int len = n - c0 < orvex::vmath::kChunk ? n - c0 : orvex::vmath::kChunk;
        for (int i = 0; i < len; i++)
        {
            const double v = in[c0 + i];
            b[i] = in[c0 + i] >= 0 ? v : -v;
            p[i] = ex[c0 + i];
        }
        orvex::vmath::pow<V3>(b, p, p, len);
        for (int i = 0; i < len; i++)
            out[c0 + i] = (t_sample)(in[c0 + i] >= 0 ? p[i] : -p[i]);
    }
    return w + 6;
}

ORVEX_PERFORM_VARIANTS_T(power_perform, power_body)

static void power_dsp(t_power *x, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(power_perform), 5, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec,
        sp[2]->s_vec);
}

// The first atom is the exponent (a symbol reads as 0); none gives 1.
static void *power_new(t_symbol *, int argc, t_atom *argv)
{
    t_power *x = (t_power *)pd_new(power_tilde_class);
    t_float e = argc > 0 ? atom_getfloat(argv) : 1.0f;
    x->x_exp_in = orvex::signal_inlet(&x->x_obj, e);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void power_tilde_setup(void)
{
    power_tilde_class = class_new(gensym("power~"), (t_newmethod)power_new, 0, sizeof(t_power),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(power_tilde_class, (t_method)power_dsp);
    orvex::signal_only_main_inlet(power_tilde_class);
}
