// lag~: one-pole exponential smoothing. The lag time (ms) is the time a step
// takes to come within 60 dB of its new value. "reset" makes every channel
// jump to its input at the first sample of the next block. Multichannel: one
// smoothed value per channel; the time input carries one channel for all or
// one per channel.
#include "orvex.h"
#include "orvex_lanes.h"
#include "smoothing_common.h"

static t_class *lag_class;

struct t_lag
{
    t_object x_obj;
    t_inlet *x_time_in;
    t_float x_f;            // input while nothing is connected
    t_float x_spms;         // samples per millisecond
    int x_reset;
    t_float x_coef_ms;      // time the cached factor belongs to (NaN: none)
    double x_coef;
    int x_nchans;
    double *x_y;            // smoothed value, per channel
};

// One channel, sample by sample; the factor is found again only when the
// time changes (cms and k carry the cache from channel to channel).
static inline void lag_channel(const t_sample *xs, const t_sample *ts, t_sample *o, int n,
    t_float spms, int reset, double &ystate, t_float &cmsstate, double &kstate)
{
    // in registers through the loop
    double y = ystate, k = kstate;
    t_float cms = cmsstate;
    for (int i = 0; i < n; i++)
    {
        const double xv = xs[i];
        const t_float ms = ts[i];
        // a time that is not a positive number (NaN included) passes the
        // input, so that the value cannot stay NaN after it
        if ((reset && i == 0) || !(ms > 0))
            y = xv;
        else
        {
            if (ms != cms) k = smoothing::t60_coef(ms, spms), cms = ms;
            y = ORVEX_ROUNDED((y - xv) * k) + xv;
        }
        o[i] = (t_sample)y;
    }
    ystate = y, cmsstate = cms, kstate = k;
}

// Several channels run kLagLanes at a time, one per lane (orvex_lanes.h):
// the factors of a shared time are found once for all channels, those of
// per-channel times lane by lane.
constexpr int kLagLanes = 8;

template <bool V3>
ORVEX_BODY t_int *lag_body(t_int *w)
{
    constexpr int W = kLagLanes, C = orvex::kLaneChunk;
    t_lag *x = (t_lag *)w[1];
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4];
    const t_sample *tin = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    const t_int tstride = w[7];
    const t_float spms = x->x_spms;
    const int reset = x->x_reset;
    t_float cms = x->x_coef_ms;
    double k = x->x_coef;
    double *ys = x->x_y;
    if (nch == 1)
        lag_channel(in, tin, out, n, spms, reset, ys[0], cms, k);
    else
    {
        alignas(32) double xl[C * W], kl[C * W];
        double y[W];
        orvex::lanes_run_state<V3, W>(n, nch, out, ys, y, [&](const auto &q) ORVEX_LANE_FN {
            const int len = q.len;
            q.from(in, (size_t)n, xl);
            const bool first = reset && q.c0 == 0;
            if (tstride == 0)
            {
                smoothing::t60_factors(tin + q.c0, len, 1, spms, first, cms, k, kl);
                for (int i = 0; i < len; i++)
                {
                    const double kv = kl[i];
                    for (int l = 0; l < W; l++)
                    {
                        const double xv = xl[i * W + l];
                        const double t = ORVEX_ROUNDED((y[l] - xv) * kv) + xv;
                        y[l] = kv < 0 ? xv : t;
                        xl[i * W + l] = y[l];
                    }
                }
            }
            else
            {
                for (int l = 0; l < W; l++)
                    smoothing::t60_factors(q.row(tin, (size_t)tstride, l), len, W, spms, first,
                        cms, k, kl + l);
                for (int i = 0; i < len; i++)
                    for (int l = 0; l < W; l++)
                    {
                        const double xv = xl[i * W + l], kv = kl[i * W + l];
                        const double t = ORVEX_ROUNDED((y[l] - xv) * kv) + xv;
                        y[l] = kv < 0 ? xv : t;
                        xl[i * W + l] = y[l];
                    }
            }
            return xl;
        });
    }
    x->x_coef_ms = cms;
    x->x_coef = k;
    x->x_reset = 0;
    return w + 8;
}

ORVEX_PERFORM_VARIANTS_T(lag_perform, lag_body)

static void lag_dsp(t_lag *x, t_signal **sp)
{
    const int n = sp[0]->s_n;
    t_sample *in = sp[0]->s_vec, *pin = sp[1]->s_vec;
    t_int stride;
    t_float spms = (t_float)(sp[0]->s_sr * 0.001);
    if (spms != x->x_spms) x->x_spms = spms, x->x_coef_ms = NAN;
    if (!smoothing::dsp_begin(x, "lag~", sp, 1, x->x_y, x->x_nchans, &stride)) return;
    dsp_add(ORVEX_PERFORM(lag_perform), 7, x, (t_int)n, (t_int)x->x_nchans, in, pin,
        sp[2]->s_vec, stride);
}

static void lag_reset(t_lag *x)
{
    x->x_reset = 1;
}

static void *lag_new(t_floatarg ms)
{
    t_lag *x = (t_lag *)pd_new(lag_class);
    x->x_spms = (t_float)(sys_getsr() * 0.001);
    x->x_coef_ms = NAN;
    orvex::resize_array(x->x_y, 0, 1);
    x->x_nchans = 1;
    x->x_time_in = orvex::signal_inlet(&x->x_obj, ms);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void lag_free(t_lag *x)
{
    orvex::free_array(x->x_y, x->x_nchans);
    inlet_free(x->x_time_in);
}

ORVEX_EXPORT void lag_tilde_setup(void)
{
    lag_class = class_new(gensym("lag~"), (t_newmethod)lag_new, (t_method)lag_free,
        sizeof(t_lag), CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    CLASS_MAINSIGNALIN(lag_class, t_lag, x_f);
    orvex::add_dsp(lag_class, (t_method)lag_dsp);
    class_addmethod(lag_class, (t_method)lag_reset, gensym("reset"), A_NULL);
}
