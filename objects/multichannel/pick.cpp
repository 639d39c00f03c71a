// pick~: one channel of a multichannel signal, by number from 1, or from
// the end when negative (-1 is the last channel). 0 or a number beyond the
// input gives silence. The number is read every block.
#include "orvex.h"
#include "plumbing_common.h"

static t_class *pick_class;

typedef struct _pick
{
    t_object x_obj;
    int x_ch;               // channel number as given
} t_pick;

// The input channel (from 0) that number p picks out of h, or -1 for none.
static inline int pick_index(int p, int h)
{
    if (p >= 1 && p <= h) return p - 1;
    if (p < 0 && p >= -h) return h + p;
    return -1;
}

// memmove: the outlet may share memory with the input.
static t_int *pick_perform(t_int *w)
{
    t_pick *x = (t_pick *)w[1];
    const t_sample *in = (const t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    int n = (int)w[4], h = (int)w[5];
    int k = pick_index(x->x_ch, h);
    if (k < 0)
        memset(out, 0, (size_t)n * sizeof(t_sample));
    else if (in + (size_t)k * n != out)
        memmove(out, in + (size_t)k * n, (size_t)n * sizeof(t_sample));
    return w + 6;
}

static void pick_dsp(t_pick *x, t_signal **sp)
{
    t_sample *in = sp[0]->s_vec;
    int n = sp[0]->s_n, h = sp[0]->s_nchans;
    signal_setmultiout(&sp[1], 1);
    dsp_add(pick_perform, 5, x, in, sp[1]->s_vec, (t_int)n, (t_int)h);
}

static void pick_float(t_pick *x, t_floatarg f)
{
    x->x_ch = plumbing::trunc_int(f);
}

static void *pick_new(t_floatarg f)
{
    t_pick *x = (t_pick *)pd_new(pick_class);
    x->x_ch = plumbing::trunc_int(f);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void pick_tilde_setup(void)
{
    pick_class = class_new(gensym("pick~"), (t_newmethod)pick_new, 0, sizeof(t_pick),
        CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(pick_class, (t_method)pick_dsp);
    orvex::signal_only_main_inlet(pick_class);
    class_addfloat(pick_class, (t_method)pick_float);
}
