// pulsecount~: counts rising edges, 1, 2, ... up to an optional maximum and
// round again; the count holds between edges. A reset signal above 0 makes
// the next count 1.
#include "orvex.h"
#include "pulse_common.h"

// Counts upward crossings of zero in the left signal and holds the number between them. The state
// carried across blocks is the running count, which a reset sample or a bang clears, and the
// number being output, which changes only at an edge. A clear therefore does not show at the
// outlet until the next edge gives 1.
static t_class *pulsecount_class;

struct t_pulsecount
{
    t_object x_obj;
    t_inlet *x_reset_in;
    double x_count;         // e
    double x_out;           // v
    double x_max;           // M, 0 for none
    t_float x_last;
};

static t_int *pulsecount_perform(t_int *w)
{
    t_pulsecount *x = (t_pulsecount *)w[1];
    const t_sample *in = (t_sample *)w[2], *reset = (t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    const int n = (int)w[5];
    double e = x->x_count, v = x->x_out;
    const double max = x->x_max;
    t_float p = x->x_last;
    for (int i = 0; i < n; i++)
    {
        const t_sample t = in[i];
        const bool r = reset[i] > 0;
        if (t > 0 && p <= 0)
        {
            // A reset on the same sample as an edge still counts that edge, so the result is 1,
            // not 0.
            v = r ? 1 : e + 1;
            // With a maximum of 4, the step after 4 gives 5, fmod(5, 5) is 0, and the count
            // returns to 1.
            if (max > 0 && v >= max + 1) v = fmod(v, max + 1) + 1;
            e = v;
        }
        else if (r)
            e = 0;
        out[i] = (t_sample)v;
        p = t;
    }
    x->x_count = e;
    x->x_out = v;
    x->x_last = p;
    return w + 6;
}

static void pulsecount_dsp(t_pulsecount *x, t_signal **sp)
{
    dsp_add(pulsecount_perform, 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        (t_int)sp[0]->s_n);
}

static void pulsecount_bang(t_pulsecount *x)
{
    x->x_count = 0;
}

// The integer part; below 1 (and NaN) no maximum.
static void pulsecount_max(t_pulsecount *x, t_floatarg f)
{
    double m = trunc((double)f);
    x->x_max = m >= 1 ? m : 0;
}

static void *pulsecount_new(t_symbol *, int argc, t_atom *argv)
{
    t_pulsecount *x = (t_pulsecount *)pd_new(pulsecount_class);
    pulsecount_max(x, pulse_arg(argc, argv, 0));
    // Starting above 0 keeps an input that is already high at its first sample from counting as an
    // edge.
    x->x_last = 1;
    x->x_reset_in = orvex::signal_inlet(&x->x_obj, 0);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void pulsecount_tilde_setup(void)
{
    pulsecount_class = class_new(gensym("pulsecount~"), (t_newmethod)pulsecount_new, 0,
        sizeof(t_pulsecount), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(pulsecount_class, (t_method)pulsecount_dsp);
    orvex::signal_only_main_inlet(pulsecount_class);
    class_addbang(pulsecount_class, (t_method)pulsecount_bang);
    class_addmethod(pulsecount_class, (t_method)pulsecount_max, gensym("max"), A_DEFFLOAT, A_NULL);
}
