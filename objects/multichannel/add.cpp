// add~: running sum of its input. A reset signal of exactly 1 restarts the
// sum at that sample from the start value: the output there is start value +
// input, and the sum goes on from it.
#include "orvex.h"

static t_class *add_class;

typedef struct _add
{
    t_object x_obj;
    t_float x_f;            // main inlet's value while nothing is connected
    t_inlet *x_resetin;
    t_float x_sum;          // running sum
    t_float x_start;        // start value
} t_add;

// Every reset sample restarts from the start value, also the second and
// later ones within one block (what a user resetting by a signal expects).
// The input and reset samples of an index are read before its output is
// written, so the outlet may share memory with either inlet.
static t_int *add_perform(t_int *w)
{
    t_add *x = (t_add *)w[1];
    const t_sample *in = (const t_sample *)w[2];
    const t_sample *reset = (const t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    int n = (int)w[5];
    t_float sum = x->x_sum, start = x->x_start;
    for (int i = 0; i < n; i++)
    {
        t_sample v = in[i];
        if (reset[i] == 1.0f)
            sum = start + v;
        else
            sum = sum + v;
        out[i] = sum;
    }
    x->x_sum = sum;
    return w + 6;
}

static void add_dsp(t_add *x, t_signal **sp)
{
    dsp_add(add_perform, 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, (t_int)sp[0]->s_n);
}

static void add_set(t_add *x, t_floatarg f)
{
    x->x_start = f;
}

static void add_bang(t_add *x)
{
    x->x_sum = x->x_start;
}

static void add_free(t_add *x)
{
    if (x->x_resetin) inlet_free(x->x_resetin);
}

static void *add_new(t_floatarg fstart)
{
    t_add *x = (t_add *)pd_new(add_class);
    x->x_start = fstart;
    x->x_sum = fstart;
    x->x_resetin = orvex::signal_inlet(&x->x_obj, 0);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void add_tilde_setup(void)
{
    add_class = class_new(gensym("add~"), (t_newmethod)add_new, (t_method)add_free,
        sizeof(t_add), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(add_class, (t_method)add_dsp);
    CLASS_MAINSIGNALIN(add_class, t_add, x_f);
    class_addmethod(add_class, (t_method)add_set, gensym("set"), A_FLOAT, A_NULL);
    class_addbang(add_class, (t_method)add_bang);
}
