// schmitt~: Schmitt trigger with signal-rate thresholds: 0 at or below the
// low threshold, 1 from the high one up, the previous output in between.
#include "orvex.h"

// Compares each input sample with two thresholds read at the same sample and outputs a held 0 or
// 1. The state is carried from block to block, so a level between the thresholds keeps its earlier
// decision.
static t_class *schmitt_class;

struct t_schmitt
{
    t_object x_obj;
    t_inlet *x_lo_in, *x_hi_in;
    t_float x_state;
};

static t_int *schmitt_perform(t_int *w)
{
    t_schmitt *x = (t_schmitt *)w[1];
    const t_sample *in = (t_sample *)w[2], *lo = (t_sample *)w[3], *hi = (t_sample *)w[4];
    t_sample *out = (t_sample *)w[5];
    const int n = (int)w[6];
    t_float state = x->x_state;
    for (int i = 0; i < n; i++)
    {
        const t_sample v = in[i];
        // The low test comes first and wins when the thresholds cross: low 0.5, high 0.2 and input
        // 0.3 give 0. With low 0.2 and high 0.6, inputs 0.7, 0.4, 0.1, 0.4 give 1, 1, 0, 0. A NaN
        // input fails both tests and leaves the state alone.
        if (v <= lo[i])
            state = 0;
        else if (v > lo[i] && v >= hi[i])
            state = 1;
        out[i] = state;
    }
    x->x_state = state;
    return w + 7;
}

static void schmitt_dsp(t_schmitt *x, t_signal **sp)
{
    dsp_add(schmitt_perform, 6, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
        (t_int)sp[0]->s_n);
}

// Low and high threshold; anything but numbers is refused.
static void *schmitt_new(t_symbol *, int argc, t_atom *argv)
{
    t_schmitt *x = (t_schmitt *)pd_new(schmitt_class);
    for (int i = 0; i < argc; i++)
    {
        if (argv[i].a_type != A_FLOAT)
        {
            pd_error(x, "schmitt~: improper args");
            pd_free((t_pd *)x);
            return nullptr;
        }
    }
    // Creation order fixes the signal order in dsp: low is sp[1], high is sp[2]. A missing
    // argument reads as 0.
    x->x_lo_in = orvex::signal_inlet(&x->x_obj, atom_getfloatarg(0, argc, argv));
    x->x_hi_in = orvex::signal_inlet(&x->x_obj, atom_getfloatarg(1, argc, argv));
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void schmitt_tilde_setup(void)
{
    schmitt_class = class_new(gensym("schmitt~"), (t_newmethod)schmitt_new, 0,
        sizeof(t_schmitt), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(schmitt_class, (t_method)schmitt_dsp);
    orvex::signal_only_main_inlet(schmitt_class);
}
