// spread~: spreads M inputs evenly over N outputs. Input 0 is centred on
// output 0 and input M - 1 on output N - 1, each as a half-sine lobe
// 2 x spread outputs wide that wraps around the ring of outputs.
#include "orvex.h"
#include "panner_common.h"

static t_class *spread_class;

typedef struct _spread
{
    t_object x_obj;
    int x_nin;              // M, 2 to 4096
    int x_nout;             // N, 2 to 4096
    t_float x_ratio;        // (N - 1) / (M - 1)
    t_sample **x_invec;     // the M inputs, then the spread (refreshed at dsp)
    t_sample **x_outvec;    // the N outputs (refreshed at dsp)
    t_sample *x_acc;        // N x panner::kChunk samples of output being built
    int x_n;
} t_spread;

constexpr int kSpreadMaxChannels = 4096;

// Every input sample of a chunk is read before the chunk's outputs are
// written, so outlets may share memory with inlets.
static t_int *spread_perform(t_int *w)
{
    t_spread *x = (t_spread *)w[1];
    int n = (int)w[2];
    int nin = x->x_nin, nout = x->x_nout;
    t_sample **invec = x->x_invec, **outvec = x->x_outvec;
    panner::spread_block(n, nin, nout, x->x_ratio, invec[nin],
        [invec](int k) { return (const t_sample *)invec[k]; },
        [outvec](int l) { return outvec[l]; }, x->x_acc);
    return w + 3;
}

static void spread_dsp(t_spread *x, t_signal **sp)
{
    int nin = x->x_nin, nout = x->x_nout;
    x->x_n = sp[0]->s_n;
    for (int k = 0; k <= nin; k++) x->x_invec[k] = sp[k]->s_vec;
    for (int l = 0; l < nout; l++) x->x_outvec[l] = sp[nin + 1 + l]->s_vec;
    dsp_add(spread_perform, 2, x, (t_int)sp[0]->s_n);
}

static void spread_free(t_spread *x)
{
    if (x->x_invec) freebytes(x->x_invec, (size_t)(x->x_nin + 1) * sizeof(t_sample *));
    if (x->x_outvec) freebytes(x->x_outvec, (size_t)x->x_nout * sizeof(t_sample *));
    if (x->x_acc)
        freebytes(x->x_acc, (size_t)x->x_nout * panner::kChunk * sizeof(t_sample));
}

// Arguments: inputs, outputs, spread; reading stops quietly at the first
// atom that is not a number.
static void *spread_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_spread *x = (t_spread *)pd_new(spread_class);
    t_float nums[3] = {2, 2, 1};
    panner::leading_floats(argc, argv, nums, 3);
    int nin = orvex::clip_count(nums[0], 2, kSpreadMaxChannels);
    int nout = orvex::clip_count(nums[1], 2, kSpreadMaxChannels);
    x->x_nin = nin;
    x->x_nout = nout;
    x->x_ratio = (t_float)(nout - 1) / (t_float)(nin - 1);
    x->x_invec = (t_sample **)getbytes((size_t)(nin + 1) * sizeof(t_sample *));
    x->x_outvec = (t_sample **)getbytes((size_t)nout * sizeof(t_sample *));
    x->x_acc = (t_sample *)getbytes((size_t)nout * panner::kChunk * sizeof(t_sample));
    if (!x->x_invec || !x->x_outvec || !x->x_acc)
    {
        pd_error(x, "[spread~]: no memory for %d inputs and %d outputs", nin, nout);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    for (int k = 1; k < nin; k++) orvex::signal_inlet(&x->x_obj, 0);
    orvex::signal_inlet(&x->x_obj, nums[2]);
    for (int l = 0; l < nout; l++) outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void spread_tilde_setup(void)
{
    spread_class = class_new(gensym("spread~"), (t_newmethod)spread_new, (t_method)spread_free,
        sizeof(t_spread), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(spread_class, (t_method)spread_dsp);
    orvex::signal_only_main_inlet(spread_class);
}
