// ratio2cents~: a frequency ratio in cents, 1200 log2(x) in double precision;
// a negative ratio counts as 0, so it and 0 give -inf. Multichannel.
#include "shaping_math.h"

static inline double ratio2cents_arg(t_sample x)
{
    t_float r = x < 0 ? 0.0f : x;
    return (double)r;
}

static inline t_sample ratio2cents_out(t_sample, double lg)
{
    return (t_sample)(1200.0 * lg);
}

SHP_UNARY_VMATH_OBJECT(ratio2cents, ratio2cents_class, "ratio2cents~", ratio2cents_arg, log2,
    ratio2cents_out, ratio2cents_tilde_setup)
