// zerocross~: impulses at upward, downward and all zero crossings. A step
// from 0 up counts as upward, from 0 down as downward; a step onto 0 counts
// as nothing.
#include "orvex.h"

static t_class *zerocross_class;

struct t_zerocross
{
    t_object x_obj;
    t_float x_last;
    t_float x_first;        // 1 until the first sample has been seen
};

static t_int *zerocross_perform(t_int *w)
{
    t_zerocross *x = (t_zerocross *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *up = (t_sample *)w[3], *down = (t_sample *)w[4], *all = (t_sample *)w[5];
    const int n = (int)w[6];
    t_float y = x->x_last;
    int i = 0;
    if (x->x_first != 0 && n > 0)
    {
        // nothing to compare the very first sample with
        y = in[0];
        up[0] = down[0] = all[0] = 0;
        x->x_first = 0;
        i = 1;
    }
    for (; i < n; i++)
    {
        const t_sample v = in[i];
        const t_sample u = (v > 0 && y <= 0) ? 1.0f : 0.0f;
        const t_sample d = (v < 0 && y >= 0) ? 1.0f : 0.0f;
        up[i] = u;
        down[i] = d;
        all[i] = u + d;
        y = v;
    }
    x->x_last = y;
    return w + 7;
}

static void zerocross_dsp(t_zerocross *x, t_signal **sp)
{
    dsp_add(zerocross_perform, 6, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
        (t_int)sp[0]->s_n);
}

static void *zerocross_new(void)
{
    t_zerocross *x = (t_zerocross *)pd_new(zerocross_class);
    x->x_first = 1;
    for (int k = 0; k < 3; k++) outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void zerocross_tilde_setup(void)
{
    zerocross_class = class_new(gensym("zerocross~"), (t_newmethod)zerocross_new, 0,
        sizeof(t_zerocross), CLASS_DEFAULT, A_NULL);
    orvex::add_dsp(zerocross_class, (t_method)zerocross_dsp);
    orvex::signal_only_main_inlet(zerocross_class);
}
