// merge~: joins the channels of all its inputs, in inlet order, into one
// multichannel signal.
#include "orvex.h"
#include "plumbing_common.h"

static t_class *merge_class;

typedef struct _merge
{
    t_object x_obj;
    int x_nin;              // number of inputs, at least 2
    int *x_nchans;          // channel count of each input at the last dsp
    int *x_first;           // first output channel of each input; one more entry: the total
    t_sample **x_invec;     // input vectors, read at dsp before the outlet is set up
    plumbing::map x_map;
} t_merge;

static void merge_dsp(t_merge *x, t_signal **sp)
{
    int nin = x->x_nin, n = sp[0]->s_n;
    x->x_first[0] = 0;
    for (int i = 0; i < nin; i++)
    {
        x->x_nchans[i] = sp[i]->s_nchans;
        x->x_invec[i] = sp[i]->s_vec;
        x->x_first[i + 1] = x->x_first[i] + x->x_nchans[i];
    }
    signal_setmultiout(&sp[nin], x->x_first[nin]);
    t_sample *out = sp[nin]->s_vec;
    if (!plumbing::begin(x->x_map, nin))
    {
        dsp_add_zero(out, n * x->x_first[nin]);
        return;
    }
    for (int i = 0; i < nin; i++)
        plumbing::copy(x->x_map, x->x_invec[i], out + (size_t)x->x_first[i] * n,
            (size_t)x->x_nchans[i] * n);
    plumbing::emit(x->x_map);
}

static void merge_free(t_merge *x)
{
    if (x->x_nchans) freebytes(x->x_nchans, (size_t)x->x_nin * sizeof(int));
    if (x->x_first) freebytes(x->x_first, (size_t)(x->x_nin + 1) * sizeof(int));
    if (x->x_invec) freebytes(x->x_invec, (size_t)x->x_nin * sizeof(t_sample *));
    plumbing::free_map(x->x_map);
}

// The input count is held between 2 and 4096.
static void *merge_new(t_floatarg fn)
{
    t_merge *x = (t_merge *)pd_new(merge_class);
    int nin = orvex::clip_count(fn, 2, orvex::kMaxPorts);
    x->x_nin = nin;
    x->x_nchans = (int *)getbytes((size_t)nin * sizeof(int));
    x->x_first = (int *)getbytes((size_t)(nin + 1) * sizeof(int));
    x->x_invec = (t_sample **)getbytes((size_t)nin * sizeof(t_sample *));
    if (!x->x_nchans || !x->x_first || !x->x_invec)
    {
        pd_error(x, "[merge~]: no memory for %d inputs", nin);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    for (int i = 1; i < nin; i++) orvex::signal_inlet(&x->x_obj, 0);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void merge_tilde_setup(void)
{
    merge_class = class_new(gensym("merge~"), (t_newmethod)merge_new, (t_method)merge_free,
        sizeof(t_merge), CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(merge_class, (t_method)merge_dsp);
    orvex::signal_only_main_inlet(merge_class);
}
