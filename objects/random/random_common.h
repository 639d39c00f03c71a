// Helpers shared by the random signal generators: seeding from the creation
// flag and the "seed" message, the unipolar draw and the channel setting of
// "-ch" and "ch".
#pragma once

#include "orvex.h"
#include "orvex_simd.h"

// A draw r in [-1, 1) from the support library's generator, inlined (the
// same words, sequence and values as random_frand, without a call per draw).
static inline t_float rgen_frand(t_random_state *st)
{
    return orvex_random_frand(st);
}

// u = 0.5 r + 0.5, computed in double and rounded: uniform in [0, 1).
static inline t_float rgen_unit(t_random_state *st)
{
    return (t_float)(0.5 * (double)rgen_frand(st) + 0.5);
}

// rand.i and rand.i~: a range end truncated toward zero. Ends are kept within
// +-2^60 so that the range and its count of integers stay well inside 64
// bits; NaN reads as 0.
static inline int64_t rgen_int_end(t_float f)
{
    const t_float lim = 1152921504606846976.0f;   // 2^60
    if (!(f == f)) return 0;
    if (f > lim) return (int64_t)1 << 60;
    if (f < -lim) return -((int64_t)1 << 60);
    return (int64_t)f;
}

// Both ends truncated to integers; min above max is taken the other way round.
static inline void rgen_int_range(t_float fmin, t_float fmax, int64_t *low, int64_t *width)
{
    int64_t lo = rgen_int_end(fmin), hi = rgen_int_end(fmax);
    if (lo > hi)
    {
        int64_t tmp = lo;
        lo = hi, hi = tmp;
    }
    *low = lo;
    *width = hi - lo;
}

// Every integer from lo to lo + width equally likely: lo + trunc(u (width +
// 1)), the product in single precision. Past 2^24 the rounded product can
// reach width + 1, so the result is kept at lo + width.
static inline int64_t rgen_int_draw(int64_t lo, int64_t width, t_float u)
{
    t_float k = u * (t_float)(width + 1);
    int64_t v = lo + (int64_t)k;
    return v > lo + width ? lo + width : v;
}

// Creation: a seed that follows the instance id, so that unseeded objects differ.
static inline void rgen_seed_by_id(t_random_state *st, t_symbol *sel, int id)
{
    random_init(st, get_seed(sel, 0, nullptr, id));
}

// "-seed" v: the value atom is taken whatever its type (a symbol reads as 0).
static inline void rgen_seed_by_value(t_random_state *st, t_symbol *sel, const t_atom *v, int id)
{
    t_atom a;
    SETFLOAT(&a, atom_getfloat((t_atom *)v));
    random_init(st, get_seed(sel, 1, &a, id));
}

// "seed" message with whatever atoms it carries.
static inline void rgen_seed_message(t_random_state *st, t_symbol *sel, int ac, t_atom *av, int id)
{
    random_init(st, get_seed(sel, ac, av, id));
}

// Channel setting of "-ch" n and "ch" n: below 1 (and NaN) gives 1, otherwise
// n truncated. A count the host could never allocate is refused with an error
// and 0 comes back; the caller then keeps its old setting (or, in a
// constructor, creates nothing).
static inline int rgen_channels(void *x, const char *name, t_float f)
{
    if (!(f >= 1)) return 1;
    if (f > (t_float)orvex::kMaxChannels)
    {
        pd_error(x, "[%s]: cannot make %g channels (at most %d)", name, f, orvex::kMaxChannels);
        return 0;
    }
    return (int)f;
}

// rand.f~ and rand.i~ write their output channel by channel but read the
// range from the first channel of the min and max inputs for every channel.
// Each block's range is found before any output is written (the host may hand
// an input's memory on to the output): once for the block when both inputs
// hold still over it, else sample by sample into a buffer of n lower ends
// followed by n widths, sized here at dsp. False when the buffer cannot be
// had.
template <class T>
static inline bool rgen_range_buffer(T **buf, int *size, int n)
{
    if (*buf && *size == 2 * n) return true;
    T *p = *buf ? (T *)resizebytes(*buf, (size_t)*size * sizeof(T), (size_t)(2 * n) * sizeof(T))
                : (T *)getbytes((size_t)(2 * n) * sizeof(T));
    if (!p) return false;
    *buf = p;
    *size = 2 * n;
    return true;
}

// Whether every sample of v has the bits of the first (so -0 and 0 differ,
// and a range found from v[0] is the range of every sample).
static inline bool rgen_still(const t_sample *v, int n)
{
    return orvex::same_bits(v, n);
}

// count unipolar draws u = 0.5 r + 0.5 into buf, in order: the generator
// in a run (with AVX2 in the V3 variant), then the mapping in a vector loop.
template <bool V3>
__attribute__((always_inline)) static inline void rgen_units(t_random_state *st, t_float *buf, int count)
{
    orvex::random_draws_for<V3>(st, buf, count);
    for (int i = 0; i < count; i++) buf[i] = (t_float)(0.5 * (double)buf[i] + 0.5);
}

// Draws made per run into a buffer on the stack.
constexpr int kRgenRun = 256;

// The impulse generators' block: a draw at every sample of every channel,
// the channels interleaved sample by sample (draw i * outchans + j for
// channel j at index i), whatever the density. Density(j, i) gives channel
// j's density at index i and is read for an index before any output of that
// index is written (the host may hand out the input's memory as the output);
// Impulse(density, 1/sr, u) gives the output sample.
template <bool V3, t_sample (*Impulse)(t_float, t_float, t_float), class Density>
__attribute__((always_inline)) static inline void rgen_impulses(t_random_state *state, t_float sr_rec, t_sample *out, int n,
    int outchans, Density density)
{
    t_random_state st = *state;
    t_float u[kRgenRun];
    if (outchans == 1)
    {
        t_float d[kRgenRun];
        for (int i0 = 0; i0 < n; i0 += kRgenRun)
        {
            const int len = n - i0 < kRgenRun ? n - i0 : kRgenRun;
            rgen_units<V3>(&st, u, len);
            for (int i = 0; i < len; i++) d[i] = density(0, i0 + i);
            for (int i = 0; i < len; i++) out[i0 + i] = Impulse(d[i], sr_rec, u[i]);
        }
    }
    else if (outchans <= kRgenRun)
    {
        const int rows = kRgenRun / outchans;
        t_float d[kRgenRun];
        for (int i0 = 0; i0 < n; i0 += rows)
        {
            const int rr = n - i0 < rows ? n - i0 : rows;
            rgen_units<V3>(&st, u, rr * outchans);
            for (int r = 0; r < rr; r++)
                for (int j = 0; j < outchans; j++) d[r * outchans + j] = density(j, i0 + r);
            for (int r = 0; r < rr; r++)
                for (int j = 0; j < outchans; j++)
                    out[(size_t)j * n + i0 + r] =
                        Impulse(d[r * outchans + j], sr_rec, u[r * outchans + j]);
        }
    }
    else
    {
        for (int i = 0; i < n; i++)
            for (int j0 = 0; j0 < outchans; j0 += kRgenRun)
            {
                const int len = outchans - j0 < kRgenRun ? outchans - j0 : kRgenRun;
                rgen_units<V3>(&st, u, len);
                // one index: all densities of it are read before it is written
                t_float d[kRgenRun];
                for (int j = 0; j < len; j++) d[j] = density(j0 + j, i);
                for (int j = 0; j < len; j++)
                    out[(size_t)(j0 + j) * n + i] = Impulse(d[j], sr_rec, u[j]);
            }
    }
    *state = st;
}

// Densities from a signal: channel j of the input, or its single channel for
// every output channel.
template <bool V3, t_sample (*Impulse)(t_float, t_float, t_float)>
__attribute__((always_inline)) static inline void rgen_impulses_from_signal(t_random_state *state, t_float sr_rec,
    const t_sample *in, t_sample *out, int n, int inchans, int outchans)
{
    if (inchans == 1)
        rgen_impulses<V3, Impulse>(state, sr_rec, out, n, outchans,
            [in](int, int i) { return (t_float)in[i]; });
    else
        rgen_impulses<V3, Impulse>(state, sr_rec, out, n, outchans,
            [in, n](int j, int i) { return (t_float)in[(size_t)j * n + i]; });
}
