// Pieces shared by the chaotic map generators: the rate clock that iterates a
// map at a frequency in Hz (at most once per sample, downward for negative
// frequencies), the argument readers and the message helpers that fill map
// coefficients and states from float atoms.
#pragma once

#include "orvex.h"
#include "oscillators_common.h"

namespace chaos {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPi = 3.1415926535897932384626433832795;

// The phase increment of one sample: f / sr, at most one cycle either way.
// A NaN frequency stands still, so the phase never turns NaN.
static inline double clock_step(t_float f, t_float sr)
{
    double step = (double)f / (double)sr;
    if (step > 1) return 1;
    if (step < -1) return -1;
    return step == step ? step : 0.0;
}

// ikeda~ divides and clips in single precision and then widens.
static inline double clock_step_single(t_float f, t_float sr)
{
    t_float step = f / sr;
    if (step > 1) step = 1;
    if (step < -1) step = -1;
    return step == step ? (double)step : 0.0;
}

// Whether the map iterates at this sample: a non-negative frequency iterates
// when the phase has reached 1, a negative one when it has come down to 0.
// The caller writes its output and then adds the step.
static inline bool clock_due(double &phase, t_float f)
{
    if (f >= 0)
    {
        if (phase >= 1)
        {
            phase -= 1;
            return true;
        }
    }
    else if (f < 0)
    {
        if (phase <= 0)
        {
            phase += 1;
            return true;
        }
    }
    return false;
}

// The clock over a block at one frequency: Dir is the sign of the frequency
// (0 for NaN, which never iterates), step the phase increment.
template <int Dir, class Iterate, class Emit>
static inline void clock_run_(double &phase, double step, int n, Iterate &iterate, Emit &emit)
{
    for (int i = 0; i < n; i++)
    {
        if (Dir > 0 ? phase >= 1 : Dir < 0 ? phase <= 0 : false)
        {
            phase -= Dir;
            iterate();
        }
        emit(i, phase);
        phase += step;
    }
}

// The rate clock over a block of frequencies in: iterate() at each sample
// that is due, then emit(i, phase) writes sample i. A block that holds one
// frequency (a float on the inlet, a constant signal: every sample with the
// bits of the first; a NaN block never iterates) takes its step once,
// so that the samples between iterations only add it to the phase; Single
// divides and clips in single precision (ikeda~).
template <bool Single, class Iterate, class Emit>
static inline void run_clock(double &phase, const t_sample *in, int n, t_float sr,
    Iterate iterate, Emit emit)
{
    if (n > 0 && orvex::same_bits(in, n))
    {
        const t_float f = in[0];
        const double step = Single ? clock_step_single(f, sr) : clock_step(f, sr);
        if (f >= 0)
            clock_run_<1>(phase, step, n, iterate, emit);
        else if (f < 0)
            clock_run_<-1>(phase, step, n, iterate, emit);
        else
            clock_run_<0>(phase, step, n, iterate, emit);
        return;
    }
    for (int i = 0; i < n; i++)
    {
        const t_float f = in[i];
        if (clock_due(phase, f)) iterate();
        emit(i, phase);
        phase += Single ? clock_step_single(f, sr) : clock_step(f, sr);
    }
}

// The phase at creation: 1 for a non-negative frequency argument, so that the
// first sample already iterates; 0 otherwise.
static inline double clock_start(t_float freq)
{
    return freq >= 0 ? 1.0 : 0.0;
}

// Creation lists that must hold floats only: fills nums from the front (extra
// floats ignored) and returns false at the first atom of another type.
static inline bool all_floats(int argc, const t_atom *argv, t_float *nums, int maxnums)
{
    for (int i = 0; i < argc; i++)
    {
        if (argv[i].a_type != A_FLOAT) return false;
        if (i < maxnums) nums[i] = argv[i].a_w.w_float;
    }
    return true;
}

// Floats of a message, in order, into the slots (widened to double); floats
// beyond the last slot are ignored. A non-float posts err; with stop the
// reading ends there (the slots filled before keep their new values),
// otherwise it is skipped and the next float takes the slot it would have
// filled.
static inline void set_slots(void *x, int argc, const t_atom *argv, double *const *slots,
    int nslots, const char *err, bool stop)
{
    int k = 0;
    for (int i = 0; i < argc; i++)
    {
        if (argv[i].a_type != A_FLOAT)
        {
            pd_error(x, "%s", err);
            if (stop) return;
            continue;
        }
        if (k < nslots) *slots[k] = argv[i].a_w.w_float;
        k++;
    }
}

// A list of exactly one float sets the frequency, as a float would.
static inline bool list_is_frequency(int argc, const t_atom *argv, t_float *freq)
{
    if (argc == 1 && argv[0].a_type == A_FLOAT)
    {
        *freq = argv[0].a_w.w_float;
        return true;
    }
    return false;
}

} // namespace chaos
