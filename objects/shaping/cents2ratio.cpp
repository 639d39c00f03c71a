// cents2ratio~: a pitch interval in cents as a frequency ratio, 2^(x / 1200):
// the quotient in single precision, the power in double. Multichannel.
#include "shaping_math.h"

static inline double cents2ratio_arg(t_sample x)
{
    t_float q = x / 1200.0f;
    return (double)q;
}

static inline t_sample cents2ratio_out(t_sample, double r)
{
    return (t_sample)r;
}

SHP_UNARY_VMATH_OBJECT(cents2ratio, cents2ratio_class, "cents2ratio~", cents2ratio_arg, exp2,
    cents2ratio_out, cents2ratio_tilde_setup)
