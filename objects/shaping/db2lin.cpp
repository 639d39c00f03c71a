// db2lin~: a level in dB as a linear amplitude, 10^(x / 20) in double
// precision, and 0 at or below a minimum level (default -100 dB; "-inf" as
// the argument leaves only -inf itself at 0). Multichannel.
#include "shaping_math.h"

static t_class *db2lin_tilde_class;

struct t_db2lin
{
    t_object x_obj;
    t_float x_min;          // minimum level in dB, fixed at creation
};

// 10^(x / 20) as e^(x ln 10 / 20): a third of the cost of pow, the same float
// results
constexpr double kDbToLn = 0.115129254649702284200899572734;   // ln 10 / 20

template <bool V3>
ORVEX_BODY t_int *db2lin_body(t_int *w)
{
    const t_db2lin *x = (const t_db2lin *)w[1];
    const t_sample *in = (const t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    const t_float min = x->x_min;
    double buf[orvex::vmath::kChunk];
    for (int c0 = 0; c0 < n; c0 += orvex::vmath::kChunk)
    {
        const int len = n - c0 < orvex::vmath::kChunk ? n - c0 : orvex::vmath::kChunk;
        for (int i = 0; i < len; i++) buf[i] = (double)in[c0 + i] * kDbToLn;
        orvex::vmath::exp<V3>(buf, buf, len);
        for (int i = 0; i < len; i++) out[c0 + i] = in[c0 + i] <= min ? 0.0f : (t_sample)buf[i];
    }
    return w + 5;
}

ORVEX_PERFORM_VARIANTS_T(db2lin_perform, db2lin_body)

static void db2lin_dsp(t_db2lin *x, t_signal **sp)
{
    const int nch = sp[0]->s_nchans, n = sp[0]->s_n;
    signal_setmultiout(&sp[1], nch);
    dsp_add(ORVEX_PERFORM(db2lin_perform), 4, x, sp[0]->s_vec, sp[1]->s_vec,
        (t_int)((size_t)n * nch));
}

// The first atom only: a float is the minimum, "-inf" makes it -inf, any
// other symbol leaves -100. Nothing is refused.
static void *db2lin_new(t_symbol *, int argc, t_atom *argv)
{
    t_db2lin *x = (t_db2lin *)pd_new(db2lin_tilde_class);
    x->x_min = -100.0f;
    if (argc > 0)
    {
        if (argv[0].a_type == A_FLOAT)
            x->x_min = argv[0].a_w.w_float;
        else if (argv[0].a_type == A_SYMBOL && argv[0].a_w.w_symbol == gensym("-inf"))
            x->x_min = -INFINITY;
    }
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void db2lin_tilde_setup(void)
{
    db2lin_tilde_class = class_new(gensym("db2lin~"), (t_newmethod)db2lin_new, 0,
        sizeof(t_db2lin), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(db2lin_tilde_class, (t_method)db2lin_dsp);
    orvex::signal_only_main_inlet(db2lin_tilde_class);
}
