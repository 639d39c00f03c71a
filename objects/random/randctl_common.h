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
    return orvex::trunc_int(f, 1 << 30);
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
// ordered; every integer from lo to hi equally likely, drawn as rand.i~
// draws (random_common.h). A range of one integer makes no draw.
struct int_range
{
    int64_t lo, width;
    int_range(t_float fmin, t_float fmax) { rgen_int_range(fmin, fmax, &lo, &width); }
    t_float draw(t_random_state *st) const
    {
        if (width == 0) return (t_float)lo;
        return (t_float)rgen_int_draw(lo, width, rgen_unit(st));
    }
};

} // namespace randctl
