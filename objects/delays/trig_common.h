// Shared by the triggered delays and timed gates gatedelay~, trig.delay~,
// trig.delay2~ and timed.gate~: the parts of their records they all have
// (time inlet, rate, block size, per-channel state) made and freed, the start
// of their dsp methods (outlet channel counts, per-channel state following
// the main input, the time input's channel rule) and the turning of times in
// ms into samples.
#pragma once

#include "orvex.h"

#include <limits.h>

namespace trig {

// Times beyond this many samples (about 6 hours at 48 kHz) count as this.
constexpr double kMaxSamples = 1073741824.0;

// Samples per millisecond times ms, rounded by adding 0.5 and truncating;
// NaN counts as 0.
static inline int samples_half(t_float ms, t_float k)
{
    double v = (double)(ms * k) + 0.5;
    if (!(v < kMaxSamples)) return v > 0 ? (int)kMaxSamples : 0;
    if (!(v > -kMaxSamples)) return -(int)kMaxSamples;
    return (int)v;
}

// The same with roundf (halves away from zero).
static inline int samples_round(t_float ms, t_float k)
{
    double v = roundf(ms * k);
    if (!(v < kMaxSamples)) return v > 0 ? (int)kMaxSamples : 0;
    if (!(v > -kMaxSamples)) return -(int)kMaxSamples;
    return (int)v;
}

// A counter that counts up without ever wrapping.
static inline int count_up(int c)
{
    return c < INT_MAX ? c + 1 : c;
}

// Each object's record holds x_obj, x_time_in, x_k (samples per
// millisecond), x_n (block size), x_nchans and x_ch (per-channel state).

// The shared part of _new: the host's rate and block size, the state of one
// channel and the time inlet, a signal inlet holding ms while nothing is
// connected. False when the state cannot be had.
template <class X>
bool init(X *x, t_float ms)
{
    x->x_k = (t_float)(sys_getsr() * 0.001);
    x->x_n = sys_getblksize();
    if (!orvex::resize_array(x->x_ch, 0, 1)) return false;
    x->x_nchans = 1;
    x->x_time_in = orvex::signal_inlet(&x->x_obj, ms);
    return true;
}

template <class X>
void release(X *x)
{
    orvex::free_array(x->x_ch, x->x_nchans);
    if (x->x_time_in) inlet_free(x->x_time_in);
}

// sp[0] is the main input, sp[1] the time input, sp[2 .. 2 + nouts) the
// outlets. Takes the rate and block size, sets the outlets' channel counts,
// resizes the per-channel state to the main input's count (kept channels
// keep their state) and checks the time input: one channel (stride 0) or one
// per channel (stride n). Returns false, with the outlets silenced and the
// error posted, when no perform routine may run. The inputs are read before
// the outlets are set up (the host may hand an input's signal record to an
// outlet).
template <class X>
bool dsp_begin(X *x, const char *name, t_signal **sp, int nouts, t_int *tstride)
{
    const int nch = sp[0]->s_nchans, n = sp[0]->s_n, tch = sp[1]->s_nchans;
    x->x_k = (t_float)(sp[0]->s_sr * 0.001);
    x->x_n = n;
    *tstride = tch == 1 ? 0 : n;
    orvex::set_multiout(sp, 2, nouts, nch);
    if (nch != x->x_nchans)
    {
        if (!orvex::resize_array(x->x_ch, x->x_nchans, nch))
        {
            orvex::zero_outlets(sp, 2, nouts);
            return false;
        }
        x->x_nchans = nch;
    }
    if (!orvex::channels_match(x, name, nch, &tch, 1))
    {
        orvex::zero_outlets(sp, 2, nouts);
        return false;
    }
    return true;
}

} // namespace trig
