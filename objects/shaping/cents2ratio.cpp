// cents2ratio~: a pitch interval in cents as a frequency ratio, 2^(x / 1200):
// the quotient in single precision, the power in double. Multichannel.
#include "shaping_math.h"

#if PD_FLOATSIZE == 32
// 2^q as e^(q ln 2) in double, rounded to float (whole octaves stay exact):
// vmath::pow2f gives those floats for every q, from a shorter polynomial for
// 2^q whose float rounding it checks (the C library's where it is not
// certain).
static inline float cents2ratio_quotient(t_sample x)
{
    return x / 1200.0f;
}

SHP_UNARY_FLOAT_VMATH_OBJECT(cents2ratio, cents2ratio_class, "cents2ratio~",
    cents2ratio_quotient, pow2f, cents2ratio_tilde_setup)
#else
// a double-precision host: e^(q ln 2) in double over whole chunks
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
#endif
