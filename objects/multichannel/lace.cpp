// lace~: interleaves the channels of several multichannel inputs: channel 0
// of every input, then channel 1 of every input that has one, and so on.
// With -z every input counts as long as the longest, its missing channels
// given as silence, so that output channel q x m + i is channel q of input i.
#include "orvex.h"
#include "plumbing_common.h"

static t_class *lace_class;

typedef struct _lace
{
    t_object x_obj;
    int x_nin;              // m, at least 2
    int x_zero;             // -z
    int *x_nchans;          // channel count of each input at the last dsp
    int *x_first;           // running sums of the channel counts; one more entry
    t_sample **x_invec;     // input vectors, read at dsp before the outlet is set up
    plumbing::map x_map;
} t_lace;

static void lace_dsp(t_lace *x, t_signal **sp)
{
    int m = x->x_nin, n = sp[0]->s_n, longest = 0;
    x->x_first[0] = 0;
    for (int i = 0; i < m; i++)
    {
        int c = sp[i]->s_nchans;
        x->x_nchans[i] = c;
        x->x_invec[i] = sp[i]->s_vec;
        x->x_first[i + 1] = x->x_first[i] + c;
        if (c > longest) longest = c;
    }
    long long total = x->x_zero ? (long long)longest * m : (long long)x->x_first[m];
    if (total > orvex::kMaxChannels)
    {
        // no host can give an outlet this many channels
        pd_error(x, "[lace~]: cannot make %lld channels (at most %d)", total, orvex::kMaxChannels);
        signal_setmultiout(&sp[m], 1);
        dsp_add_zero(sp[m]->s_vec, n);
        return;
    }
    signal_setmultiout(&sp[m], (int)total);
    t_sample *out = sp[m]->s_vec;
    if (!plumbing::begin(x->x_map, (int)total))
    {
        dsp_add_zero(out, n * (int)total);
        return;
    }
    size_t o = 0;
    for (int q = 0; q < longest; q++)
        for (int i = 0; i < m; i++)
        {
            if (x->x_nchans[i] > q)
                plumbing::copy(x->x_map, x->x_invec[i] + (size_t)q * n, out + o * n, (size_t)n);
            else if (x->x_zero)
                plumbing::zero(x->x_map, out + o * n, (size_t)n);
            else
                continue;
            o++;
        }
    plumbing::emit(x->x_map);
}

static void lace_free(t_lace *x)
{
    if (x->x_nchans) freebytes(x->x_nchans, (size_t)x->x_nin * sizeof(int));
    if (x->x_first) freebytes(x->x_first, (size_t)(x->x_nin + 1) * sizeof(int));
    if (x->x_invec) freebytes(x->x_invec, (size_t)x->x_nin * sizeof(t_sample *));
    plumbing::free_map(x->x_map);
}

static void *lace_new(t_symbol *s, int argc, t_atom *argv)
{
    (void)s;
    t_lace *x = (t_lace *)pd_new(lace_class);
    t_float fn;
    int zero;
    if (!plumbing::zflag_count_args(x, "lace~", argc, argv, &fn, &zero))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    int m = orvex::clip_count(fn, 2, orvex::kMaxPorts);   // 2 to 4096 inputs
    x->x_nin = m;
    x->x_zero = zero;
    x->x_nchans = (int *)getbytes((size_t)m * sizeof(int));
    x->x_first = (int *)getbytes((size_t)(m + 1) * sizeof(int));
    x->x_invec = (t_sample **)getbytes((size_t)m * sizeof(t_sample *));
    if (!x->x_nchans || !x->x_first || !x->x_invec)
    {
        pd_error(x, "[lace~]: no memory for %d inputs", m);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    for (int i = 1; i < m; i++) orvex::signal_inlet(&x->x_obj, 0);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void lace_tilde_setup(void)
{
    lace_class = class_new(gensym("lace~"), (t_newmethod)lace_new, (t_method)lace_free,
        sizeof(t_lace), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(lace_class, (t_method)lace_dsp);
    orvex::signal_only_main_inlet(lace_class);
}
