// impseq~: each trigger (a step away from 0, or a bang) sends the next list
// value as a one-sample impulse; the right outlet marks the last value.
#include "orvex.h"
#include "orvex_simd.h"
#include "pulse_common.h"

// Keeps a list and a position in it that messages and the signal both move. The set, goto and bang
// methods output nothing themselves: they change the list, position or pending flag, and the next
// perform call acts on it. That routine works on local copies, takes a value through pulse_step at
// each trigger, and stores the state back, so the sequence and step detection continue across
// blocks.
static t_class *impseq_class;

struct t_impseq
{
    t_object x_obj;
    pulse_list x_list;
    int x_pos;
    int x_bang;
    t_float x_last;
};

ORVEX_BODY t_int *impseq_body(t_int *w)
{
    t_impseq *x = (t_impseq *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3], *end = (t_sample *)w[4];
    const int n = (int)w[5];
    const pulse_list *l = &x->x_list;
    t_sample p = x->x_last;
    int k = x->x_pos, bang = x->x_bang;
    pulse_chunks(in, n, p, [&](int i0, int m, const t_sample *c) PULSE_INLINE {
        t_sample *oc = out + i0, *ec = end + i0;
        // A pending bang must reach the sample loop even when the chunk has no step.
        if (!bang && !pulse_any_step(c, m))
        {
            pulse_fill(oc, m, 0);
            pulse_fill(ec, m, 0);
            return;
        }
        for (int j = 0; j < m; j++)
        {
            // A bang fires on the block's first sample; a step on that same sample shares its one
            // value.
            if ((c[j + 1] != 0 && c[j] == 0) || bang)
            {
                bang = 0;
                t_float e;
                oc[j] = pulse_step(l, &k, &e);
                ec[j] = e;
            }
            else
                oc[j] = ec[j] = 0;
        }
    });
    x->x_pos = k;
    x->x_bang = bang;
    x->x_last = p;
    return w + 6;
}

ORVEX_PERFORM_VARIANTS(impseq_perform, impseq_body)

static void impseq_dsp(t_impseq *x, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(impseq_perform), 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        (t_int)sp[0]->s_n);
}

static void impseq_bang(t_impseq *x) { x->x_bang = 1; }
// With the list 5 7, goto 2 stores index 1: the next trigger sends 7 with the end mark and returns
// to index 0.
static void impseq_goto(t_impseq *x, t_floatarg f) { x->x_pos = pulse_position(f); }

static void impseq_set(t_impseq *x, t_symbol *, int argc, t_atom *argv)
{
    // If allocation fails, the old list and position both stay.
    if (pulse_list_set(&x->x_list, argc, argv, 1)) x->x_pos = 0;
}

static void *impseq_new(t_symbol *, int argc, t_atom *argv)
{
    t_impseq *x = (t_impseq *)pd_new(impseq_class);
    // pd_new zeroes the object, so the list's first free gets a null pointer.
    if (!pulse_list_set(&x->x_list, argc, argv, 1))
    {
        pd_free((t_pd *)x);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void impseq_free(t_impseq *x)
{
    pulse_list_free(&x->x_list);
}

ORVEX_EXPORT void impseq_tilde_setup(void)
{
    impseq_class = class_new(gensym("impseq~"), (t_newmethod)impseq_new,
        (t_method)impseq_free, sizeof(t_impseq), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(impseq_class, (t_method)impseq_dsp);
    orvex::signal_only_main_inlet(impseq_class);
    class_addbang(impseq_class, (t_method)impseq_bang);
    class_addmethod(impseq_class, (t_method)impseq_goto, gensym("goto"), A_DEFFLOAT, A_NULL);
    class_addmethod(impseq_class, (t_method)impseq_set, gensym("set"), A_GIMME, A_NULL);
}
