// floor~: the largest integer not above the input. Multichannel.
#include "shaping_math.h"

static inline t_sample floor_of(t_sample x)
{
    return std::floor(x);
}

SHP_UNARY_OBJECT(floor, floor_class, "floor~", floor_of, floor_tilde_setup)
