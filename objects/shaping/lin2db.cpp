// lin2db~: a linear amplitude in dB, 20 log10(x) in double precision; 0 gives
// -inf and a negative amplitude NaN. Multichannel.
#include "shaping_math.h"

static inline double lin2db_arg(t_sample x)
{
    return (double)x;
}

static inline t_sample lin2db_out(t_sample, double lg)
{
    return (t_sample)(20.0 * lg);
}

SHP_UNARY_VMATH_OBJECT(lin2db, lin2db_tilde_class, "lin2db~", lin2db_arg, log10, lin2db_out,
    lin2db_tilde_setup)
