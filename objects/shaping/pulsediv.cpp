// pulsediv~: pulse divider. Every N-th rising edge goes to the left outlet,
// the others to the right; a reset signal above 0 restarts the count.
#include "orvex.h"
#include "pulse_common.h"

static t_class *pulsediv_class;

struct t_pulsediv
{
    t_object x_obj;
    t_inlet *x_reset_in;
    double x_count;         // m
    double x_div;           // N
    double x_start;         // S
    t_float x_last;         // previous trigger sample
};

static t_int *pulsediv_perform(t_int *w)
{
    t_pulsediv *x = (t_pulsediv *)w[1];
    const t_sample *in = (t_sample *)w[2], *reset = (t_sample *)w[3];
    t_sample *left = (t_sample *)w[4], *right = (t_sample *)w[5];
    const int n = (int)w[6];
    double m = x->x_count;
    const double div = x->x_div, start = x->x_start;
    t_float p = x->x_last;
    for (int i = 0; i < n; i++)
    {
        const t_sample v = in[i];
        if (reset[i] > 0) m = start;
        const bool edge = v > 0 && p <= 0;
        if (edge)
        {
            m += 1;
            if (m >= 0) m = fmod(m, div);
        }
        left[i] = edge && m == 0 ? 1.0f : 0.0f;
        right[i] = edge && m != 0 ? 1.0f : 0.0f;
        p = v;
    }
    x->x_count = m;
    x->x_last = p;
    return w + 7;
}

static void pulsediv_dsp(t_pulsediv *x, t_signal **sp)
{
    dsp_add(pulsediv_perform, 6, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
        (t_int)sp[0]->s_n);
}

static void pulsediv_div(t_pulsediv *x, t_floatarg f)
{
    x->x_div = f >= 1 ? f : 1;   // NaN too
}

// The message value stands as given (the creation argument is stored less 1).
static void pulsediv_start(t_pulsediv *x, t_floatarg f)
{
    x->x_start = f;
}

// division (at least 1), start (0)
static void *pulsediv_new(t_symbol *, int argc, t_atom *argv)
{
    t_pulsediv *x = (t_pulsediv *)pd_new(pulsediv_class);
    pulsediv_div(x, pulse_arg(argc, argv, 0));
    x->x_start = x->x_count = (double)pulse_arg(argc, argv, 1) - 1.0;
    x->x_last = 1;
    x->x_reset_in = orvex::signal_inlet(&x->x_obj, 0);
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void pulsediv_tilde_setup(void)
{
    pulsediv_class = class_new(gensym("pulsediv~"), (t_newmethod)pulsediv_new, 0,
        sizeof(t_pulsediv), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(pulsediv_class, (t_method)pulsediv_dsp);
    orvex::signal_only_main_inlet(pulsediv_class);
    class_addmethod(pulsediv_class, (t_method)pulsediv_div, gensym("div"), A_DEFFLOAT, A_NULL);
    class_addmethod(pulsediv_class, (t_method)pulsediv_start, gensym("start"), A_DEFFLOAT, A_NULL);
}
