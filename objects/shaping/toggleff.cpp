// toggleff~: toggle flip-flop. Each rising edge flips the output between 0
// and 1; created "on", it outputs 1 from its very first sample.
#include "orvex.h"
#include "pulse_common.h"

// Turns upward crossings of zero into a flipping 0/1 level, block by block. The level and the last
// input sample are kept in the object between blocks, so an edge on a block boundary still counts.
static t_class *toggleff_class;

struct t_toggleff
{
    t_object x_obj;
    t_float x_state;
    t_float x_last;
    int x_init;             // the first sample still has to switch on
};

static t_int *toggleff_perform(t_int *w)
{
    t_toggleff *x = (t_toggleff *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    t_float s = x->x_state, p = x->x_last;
    int i = 0;
    if (x->x_init && n > 0)
    {
        s = 1;
        // Read before out[0] is written, as Pd may give both signals the same memory. Taking it as
        // the previous sample keeps an input that starts positive from flipping the output at the
        // next one.
        p = in[0];
        out[0] = 1;
        x->x_init = 0;
        i = 1;
    }
    for (; i < n; i++)
    {
        const t_sample v = in[i];
        // From s = 0 and p = 0, inputs 0, 1, 1, 0, 1 give 0, 1, 1, 1, 0.
        if (v > 0 && p <= 0) s = s != 0 ? 0 : 1;
        out[i] = s;
        p = v;
    }
    x->x_state = s;
    x->x_last = p;
    return w + 5;
}

static void toggleff_dsp(t_toggleff *x, t_signal **sp)
{
    dsp_add(toggleff_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
}

static void *toggleff_new(t_symbol *, int argc, t_atom *argv)
{
    t_toggleff *x = (t_toggleff *)pd_new(toggleff_class);
    x->x_init = pulse_arg(argc, argv, 0) != 0;
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void toggleff_tilde_setup(void)
{
    toggleff_class = class_new(gensym("toggleff~"), (t_newmethod)toggleff_new, 0,
        sizeof(t_toggleff), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(toggleff_class, (t_method)toggleff_dsp);
    orvex::signal_only_main_inlet(toggleff_class);
}
