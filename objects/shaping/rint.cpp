// rint~: the input rounded to the nearest integer, halves to the even
// neighbour (the default rounding mode). Multichannel.
#include "shaping_math.h"

static inline t_sample rint_of(t_sample x)
{
    return std::rint(x);
}

SHP_UNARY_OBJECT(rint, rint_class, "rint~", rint_of, rint_tilde_setup)
