// ceil~: the smallest integer not below the input (-0.5 gives -0).
// Multichannel.
#include "shaping_math.h"

static inline t_sample ceil_of(t_sample x)
{
    return std::ceil(x);
}

SHP_UNARY_OBJECT(ceil, ceil_class, "ceil~", ceil_of, ceil_tilde_setup)
