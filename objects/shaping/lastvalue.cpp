// lastvalue~: the value the input had before its latest change.
#include "orvex.h"
#include "pulse_common.h"

// Holds the current value and the one it replaced; an input sample that differs from the current
// one shifts both along. Both persist in the object, so the output carries on across blocks.
static t_class *lastvalue_class;

struct t_lastvalue
{
    t_object x_obj;
    t_float x_current;      // u, also set by the float inlet
    t_float x_out;          // w
};

static t_int *lastvalue_perform(t_int *w)
{
    t_lastvalue *x = (t_lastvalue *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    t_float u = x->x_current, o = x->x_out;
    for (int i = 0; i < n; i++)
    {
        const t_sample v = in[i];
        if (v != u)
        {
            // The old value must be saved before it is overwritten. From u = 0 and o = 0, the
            // inputs 3, 3, 5 give 0, 0, 3.
            o = u;
            u = v;
        }
        out[i] = o;
    }
    x->x_current = u;
    x->x_out = o;
    return w + 5;
}

static void lastvalue_dsp(t_lastvalue *x, t_signal **sp)
{
    dsp_add(lastvalue_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
}

static void *lastvalue_new(t_symbol *, int argc, t_atom *argv)
{
    t_lastvalue *x = (t_lastvalue *)pd_new(lastvalue_class);
    x->x_current = pulse_arg(argc, argv, 0);
    // The inlet writes straight into the comparison value: after a float 7, an input of 5 outputs
    // 7.
    floatinlet_new(&x->x_obj, &x->x_current);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void lastvalue_tilde_setup(void)
{
    lastvalue_class = class_new(gensym("lastvalue~"), (t_newmethod)lastvalue_new, 0,
        sizeof(t_lastvalue), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(lastvalue_class, (t_method)lastvalue_dsp);
    orvex::signal_only_main_inlet(lastvalue_class);
}
