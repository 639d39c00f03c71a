// sequencer~: step sequencer. Each trigger (a step away from 0, or a bang)
// moves the output to the next list value, held until the next trigger; the
// right outlet marks the last value with an impulse.
#include "orvex.h"
#include "orvex_simd.h"
#include "pulse_common.h"

// Walks a stored list inside the perform routine, while messages only leave state for it to pick
// up: a bang sets a flag, goto moves the position, set replaces the list. None of them touches the
// held value, so a change reaches the output at the next trigger. The running state is loaded into
// locals for a block and written back at its end, so edges and steps carry across blocks.
static t_class *sequencer_class;

struct t_sequencer
{
    t_object x_obj;
    pulse_list x_list;
    int x_pos;
    int x_bang;
    t_float x_last;
    t_float x_value;        // the value held since the last trigger
};

ORVEX_BODY t_int *sequencer_body(t_int *w)
{
    t_sequencer *x = (t_sequencer *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3], *end = (t_sample *)w[4];
    const int n = (int)w[5];
    const pulse_list *l = &x->x_list;
    t_sample p = x->x_last;
    t_float held = x->x_value;
    int k = x->x_pos, bang = x->x_bang;
    pulse_chunks(in, n, p, [&](int i0, int m, const t_sample *c) PULSE_INLINE {
        t_sample *oc = out + i0, *ec = end + i0;
        // A pending bang must reach the loop below even when the input is constant, so it rules
        // out this shortcut.
        if (!bang && !pulse_any_step(c, m))
        {
            pulse_fill(oc, m, held);
            pulse_fill(ec, m, 0);
            return;
        }
        for (int j = 0; j < m; j++)
        {
            t_float e = 0;
            // c[j + 1] is the current sample, c[j] the one before it: after a 0, the input 0, 1,
            // 1, 0, 1 steps at its second and fifth samples. A bang that meets a step advances
            // once, not twice.
            if ((c[j + 1] != 0 && c[j] == 0) || bang)
            {
                bang = 0;
                held = pulse_step(l, &k, &e);
            }
            ec[j] = e;
            oc[j] = held;
        }
    });
    x->x_pos = k;
    x->x_bang = bang;
    x->x_last = p;
    x->x_value = held;
    return w + 6;
}

ORVEX_PERFORM_VARIANTS(sequencer_perform, sequencer_body)

static void sequencer_dsp(t_sequencer *x, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(sequencer_perform), 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        (t_int)sp[0]->s_n);
}

static void sequencer_bang(t_sequencer *x) { x->x_bang = 1; }
static void sequencer_goto(t_sequencer *x, t_floatarg f) { x->x_pos = pulse_position(f); }

static void sequencer_set(t_sequencer *x, t_symbol *, int argc, t_atom *argv)
{
    // A refused list leaves the position where it was.
    if (pulse_list_set(&x->x_list, argc, argv, 1)) x->x_pos = 0;
}

static void *sequencer_new(t_symbol *, int argc, t_atom *argv)
{
    // pd_new zeroes the object, so the output is 0 until the first trigger.
    t_sequencer *x = (t_sequencer *)pd_new(sequencer_class);
    if (!pulse_list_set(&x->x_list, argc, argv, 1))
    {
        // This also runs sequencer_free.
        pd_free((t_pd *)x);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void sequencer_free(t_sequencer *x)
{
    pulse_list_free(&x->x_list);
}

ORVEX_EXPORT void sequencer_tilde_setup(void)
{
    sequencer_class = class_new(gensym("sequencer~"), (t_newmethod)sequencer_new,
        (t_method)sequencer_free, sizeof(t_sequencer), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(sequencer_class, (t_method)sequencer_dsp);
    orvex::signal_only_main_inlet(sequencer_class);
    class_addbang(sequencer_class, (t_method)sequencer_bang);
    class_addmethod(sequencer_class, (t_method)sequencer_goto, gensym("goto"), A_DEFFLOAT, A_NULL);
    class_addmethod(sequencer_class, (t_method)sequencer_set, gensym("set"), A_GIMME, A_NULL);
}
