// cents2ratio~: a pitch interval in cents as a frequency ratio, 2^(x / 1200):
// the quotient in single precision, the power in double. Multichannel.
#include "shaping_math.h"

static inline t_sample cents2ratio_of(t_sample x)
{
    t_float q = x / 1200.0f;
    return (t_sample)exp2((double)q);
}

SHP_UNARY_OBJECT(cents2ratio, cents2ratio_class, "cents2ratio~", cents2ratio_of,
    cents2ratio_tilde_setup)
