// spread.mc~: spreads the M channels of one multichannel signal evenly over
// N output channels. Channel 0 is centred on output 0 and channel M - 1 on
// output N - 1, each as a half-sine lobe 2 x spread outputs wide that wraps
// around the ring of outputs.
#include "orvex.h"
#include "panner_common.h"

static t_class *spreadmc_class;

typedef struct _spreadmc
{
    t_object x_obj;
    t_inlet *x_spreadin;
    int x_nin;              // M: 2 until a dsp call sees the input
    int x_nout;             // N, 2 to 4096
    t_float x_ratio;        // (N - 1) / (M - 1)
    t_sample *x_acc;        // x_accn x panner::kChunk samples of output being built
    int x_accn;
    int x_n;
} t_spreadmc;

constexpr int kSpreadmcMaxChannels = 4096;

static inline t_float spreadmc_ratio(int nin, int nout)
{
    // one input channel has no ratio; it is silenced at dsp
    return nin > 1 ? (t_float)(nout - 1) / (t_float)(nin - 1) : 0;
}

// Every input sample of a chunk is read before the chunk's outputs are
// written, so the outlet may share memory with the inlet.
static t_int *spreadmc_perform(t_int *w)
{
    t_spreadmc *x = (t_spreadmc *)w[1];
    int n = (int)w[2], nin = (int)w[3], nout = (int)w[4];
    const t_sample *in = (const t_sample *)w[5], *spread = (const t_sample *)w[6];
    t_sample *out = (t_sample *)w[7];
    panner::spread_block(n, nin, nout, x->x_ratio, spread,
        [in, n](int k) { return in + (size_t)k * n; },
        [out, n](int l) { return out + (size_t)l * n; }, x->x_acc);
    return w + 8;
}

static void spreadmc_dsp(t_spreadmc *x, t_signal **sp)
{
    int n = sp[0]->s_n, nin = sp[0]->s_nchans, nout = x->x_nout;
    x->x_n = n;
    if (nin != x->x_nin)
    {
        x->x_nin = nin;
        x->x_ratio = spreadmc_ratio(nin, nout);
    }
    signal_setmultiout(&sp[2], nout);
    if (nout != x->x_accn)
    {
        size_t oldsize = (size_t)x->x_accn * panner::kChunk * sizeof(t_sample);
        size_t newsize = (size_t)nout * panner::kChunk * sizeof(t_sample);
        t_sample *acc = x->x_acc ? (t_sample *)resizebytes(x->x_acc, oldsize, newsize)
                                 : (t_sample *)getbytes(newsize);
        if (!acc)
        {
            pd_error(x, "[spread.mc~]: no memory for %d outputs", nout);
            dsp_add_zero(sp[2]->s_vec, n * nout);
            return;
        }
        x->x_acc = acc;
        x->x_accn = nout;
    }
    if (nin < 2)
    {
        dsp_add_zero(sp[2]->s_vec, n * nout);
        return;
    }
    dsp_add(spreadmc_perform, 7, x, (t_int)n, (t_int)nin, (t_int)nout, sp[0]->s_vec,
        sp[1]->s_vec, sp[2]->s_vec);
}

// A missing count arrives as 0 and so gives 2.
static void spreadmc_n(t_spreadmc *x, t_floatarg f)
{
    int nout = orvex::clip_count(f, 2, kSpreadmcMaxChannels);
    if (nout == x->x_nout) return;
    x->x_nout = nout;
    x->x_ratio = spreadmc_ratio(x->x_nin, nout);
    canvas_update_dsp();
}

static void spreadmc_free(t_spreadmc *x)
{
    if (x->x_acc) freebytes(x->x_acc, (size_t)x->x_accn * panner::kChunk * sizeof(t_sample));
    if (x->x_spreadin) inlet_free(x->x_spreadin);
}

// Arguments: outputs, spread; reading stops quietly at the first atom that is
// not a number.
static void *spreadmc_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_spreadmc *x = (t_spreadmc *)pd_new(spreadmc_class);
    t_float nums[2] = {2, 1};
    panner::leading_floats(argc, argv, nums, 2);
    x->x_nin = 2;
    x->x_nout = orvex::clip_count(nums[0], 2, kSpreadmcMaxChannels);
    x->x_ratio = spreadmc_ratio(x->x_nin, x->x_nout);
    x->x_spreadin = orvex::signal_inlet(&x->x_obj, nums[1]);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_spread0x2emc_tilde(void)
{
    spreadmc_class = class_new(gensym("spread.mc~"), (t_newmethod)spreadmc_new,
        (t_method)spreadmc_free, sizeof(t_spreadmc), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(spreadmc_class, (t_method)spreadmc_dsp);
    orvex::signal_only_main_inlet(spreadmc_class);
    class_addmethod(spreadmc_class, (t_method)spreadmc_n, gensym("n"), A_DEFFLOAT, A_NULL);
}
