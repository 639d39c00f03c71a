// cents2ratio~: a pitch interval in cents as a frequency ratio, 2^(x / 1200):
// the quotient in single precision, the power in double. Multichannel.
#include "shaping_math.h"

// 2^q as e^(q ln 2): the exponential is the cheaper vector function, and the
// product's rounding (a few units of 2^-53 for any q that gives a finite
// float) is far below a float's last place; whole octaves stay exact
static inline double cents2ratio_arg(t_sample x)
{
    t_float q = x / 1200.0f;
    return (double)q * 0.693147180559945309417232121458;
}

static inline t_sample cents2ratio_out(t_sample, double r)
{
    return (t_sample)r;
}

SHP_UNARY_VMATH_OBJECT(cents2ratio, cents2ratio_class, "cents2ratio~", cents2ratio_arg, exp,
    cents2ratio_out, cents2ratio_tilde_setup)
