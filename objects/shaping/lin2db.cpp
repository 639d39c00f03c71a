// lin2db~: a linear amplitude in dB, 20 log10(x) in double precision; 0 gives
// -inf and a negative amplitude NaN. Multichannel.
#include "shaping_math.h"

static inline t_sample lin2db_of(t_sample x)
{
    return (t_sample)(20.0 * log10((double)x));
}

SHP_UNARY_OBJECT(lin2db, lin2db_tilde_class, "lin2db~", lin2db_of, lin2db_tilde_setup)
