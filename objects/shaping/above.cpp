// above~: an impulse on the left each time the input rises above a
// threshold, on the right each time it falls back to it or below.
#include "orvex.h"
#include "pulse_common.h"

static t_class *above_class;

struct t_above
{
    t_object x_obj;
    t_inlet *x_thresh_in;
    t_float x_in;
    t_float x_last;
};

static t_int *above_perform(t_int *w)
{
    t_above *x = (t_above *)w[1];
    const t_sample *in = (t_sample *)w[2], *th = (t_sample *)w[3];
    t_sample *up = (t_sample *)w[4], *down = (t_sample *)w[5];
    const int n = (int)w[6];
    t_float p = x->x_last;
    for (int i = 0; i < n; i++)
    {
        const t_sample v = in[i], t = th[i];
        if (v > t || v != v)   // NaN counts as above
        {
            up[i] = p <= t ? 1.0f : 0.0f;
            down[i] = 0;
        }
        else
        {
            up[i] = 0;
            down[i] = p > t ? 1.0f : 0.0f;
        }
        p = v;
    }
    x->x_last = p;
    return w + 7;
}

static void above_dsp(t_above *x, t_signal **sp)
{
    dsp_add(above_perform, 6, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
        (t_int)sp[0]->s_n);
}

static void *above_new(t_symbol *, int argc, t_atom *argv)
{
    t_above *x = (t_above *)pd_new(above_class);
    x->x_thresh_in = orvex::signal_inlet(&x->x_obj, pulse_arg(argc, argv, 0));
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void above_tilde_setup(void)
{
    above_class = class_new(gensym("above~"), (t_newmethod)above_new, 0, sizeof(t_above),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(above_class, (t_method)above_dsp);
    CLASS_MAINSIGNALIN(above_class, t_above, x_in);
}
