// Shared by the smoothing objects: the common start of their dsp methods
// (output channel count, per-channel state following the left input, the
// channel count rule for the parameter inputs) and the -60 dB time constant.
#pragma once

#include "orvex.h"

namespace smoothing {

// ln(0.001): a time given as "reaches -60 dB" turns into a per-sample factor
// exp(kLn001 / samples).
constexpr double kLn001 = -6.907755278982137;

// Per-sample factor of a decay that falls by 60 dB in ms milliseconds.
static inline double t60_coef(t_float ms, t_float spms)
{
    return exp(kLn001 / ((double)ms * (double)spms));
}

// Factors of len samples of a time input into kk[0], kk[stride], ..., with
// the cache (cms, k) of the one-channel loops: the factor is found again only
// when the time changes. -1 (never a factor, which lies in [0, 1]) marks a
// sample whose time is not a positive number (NaN included), and the first
// sample when pass_first is set.
static inline void t60_factors(const t_sample *ts, int len, int stride, t_float spms,
    bool pass_first, t_float &cms, double &k, double *kk)
{
    for (int i = 0; i < len; i++)
    {
        const t_float ms = ts[i];
        if ((pass_first && i == 0) || !(ms > 0))
            kk[i * stride] = -1;
        else
        {
            if (ms != cms) k = t60_coef(ms, spms), cms = ms;
            kk[i * stride] = k;
        }
    }
}

// sp[0] is the left input, sp[1 .. nparams] the parameter inputs and
// sp[nparams + 1] the outlet. Sets the outlet's channel count, resizes the
// per-channel state to the left input's count and checks the parameter
// inputs, whose channel strides go to strides[] (0 for a single channel, read
// at the same index by every channel). Returns false, with the outlet
// silenced and the error posted, when no perform routine may run.
//
// The inputs are read before the outlet is set up: the host may hand an
// input's signal record, once this object is its last reader, to the new
// outlet, which then overwrites its channel count.
template <class T>
bool dsp_begin(void *x, const char *name, t_signal **sp, int nparams, T *&state, int &nchans,
    t_int *strides)
{
    const int nch = sp[0]->s_nchans, n = sp[0]->s_n, out = nparams + 1;
    bool match = true;
    for (int k = 0; k < nparams; k++)
    {
        const int c = sp[1 + k]->s_nchans;
        if (c != 1 && c != nch) match = false;
        strides[k] = c == 1 ? 0 : n;
    }
    signal_setmultiout(&sp[out], nch);
    t_signal *o = sp[out];
    if (nch != nchans)
    {
        if (!orvex::resize_array(state, nchans, nch))
        {
            dsp_add_zero(o->s_vec, o->s_n * o->s_nchans);
            pd_error(x, "[%s]: cannot allocate %d channels", name, nch);
            return false;
        }
        nchans = nch;
    }
    if (!match)
    {
        dsp_add_zero(o->s_vec, o->s_n * o->s_nchans);
        pd_error(x, "[%s]: channel sizes mismatch", name);
        return false;
    }
    return true;
}

} // namespace smoothing
