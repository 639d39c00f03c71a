// Pieces shared by the random control objects rand.f, rand.i, rand.u,
// rand.hist, chance and chance~: the bounds on counts and sizes, integer
// reads of floats, and the range rules of rand.f and rand.i.
#pragma once

#include "orvex.h"
#include "random_common.h"

#include <cmath>

namespace randctl {

// rand.f and rand.i build lists of at most this many values per bang; larger
// counts are held here quietly.
constexpr int kMaxDraws = 65536;
// rand.u and rand.hist hold at most this many values or indices.
constexpr int kMaxSize = orvex::kMaxChannels;
// chance and chance~ make at most this many outlets.
constexpr int kMaxOutlets = 4096;
// Lists of up to this many atoms are built on the stack, longer ones on the heap.
constexpr int kStackAtoms = 127;

// A float truncated toward zero; NaN reads as 0 and huge values are held at
// +-2^30, so that sums of a few thousand of them still fit in 64 bits and
// no conversion is undefined.
inline int to_int(t_float f)
{
    const t_float lim = 1073741824.0f;   // 2^30
    if (!(f == f)) return 0;
    if (f >= lim) return 1 << 30;
    if (f <= -lim) return -(1 << 30);
    return (int)f;
}

// A count or size: below 1 (and NaN) gives 1, otherwise truncated, at most hi.
inline int count(t_float f, int hi)
{
    if (!(f >= 1)) return 1;
    if (f >= (t_float)hi) return hi;
    return (int)f;
}

// rand.f: min above max is taken the other way round; every value is
// lo + u (hi - lo), or lo for an empty range. The values lie in [lo, hi):
// where rounding to a float would give hi itself (u close to 1 with a range
// narrow beside its ends, such as 1000 .. 1000.001), the float just below hi
// is given instead.
struct float_range
{
    t_float lo, hi, width;
    float_range(t_float fmin, t_float fmax)
    {
        if (fmin > fmax)
        {
            t_float t = fmin;
            fmin = fmax, fmax = t;
        }
        lo = fmin, hi = fmax, width = fmax - fmin;
    }
    t_float draw(t_random_state *st) const
    {
        if (width == 0) return lo;
        const t_float v = (t_float)(lo + (double)rgen_unit(st) * width);
        return v >= hi ? std::nextafter(hi, lo) : v;
    }
};

// rand.i: both ends truncated toward zero (held within +-2^60, NaN as 0),
// ordered; every integer from lo to hi equally likely: lo + trunc(u (hi - lo
// + 1)), the product in single precision. Past 2^24 the rounded product can
// reach hi - lo + 1, so the result is kept at hi.
struct int_range
{
    int64_t lo, width;
    static int64_t end(t_float f)
    {
        const t_float lim = 1152921504606846976.0f;   // 2^60
        if (!(f == f)) return 0;
        if (f > lim) return (int64_t)1 << 60;
        if (f < -lim) return -((int64_t)1 << 60);
        return (int64_t)f;
    }
    int_range(t_float fmin, t_float fmax)
    {
        int64_t a = end(fmin), b = end(fmax);
        if (a > b)
        {
            int64_t t = a;
            a = b, b = t;
        }
        lo = a, width = b - a;
    }
    t_float draw(t_random_state *st) const
    {
        if (width == 0) return (t_float)lo;
        t_float k = rgen_unit(st) * (t_float)(width + 1);
        int64_t v = lo + (int64_t)k;
        return (t_float)(v > lo + width ? lo + width : v);
    }
};

} // namespace randctl
