// ratio2cents~: a frequency ratio in cents, 1200 log2(x) in double precision;
// a negative ratio counts as 0, so it and 0 give -inf. Multichannel.
#include "shaping_math.h"

// 1200 log2 r as (1200 / ln 2) ln r: the natural logarithm is the cheaper
// vector function, the product's rounding far below a float's last place
// (whole octaves stay exact)
#if PD_FLOATSIZE == 32
// vmath::centsf gives those floats for every r, from a shorter polynomial
// whose float rounding it checks (the C library's where it is not certain)
static inline float ratio2cents_ratio(t_sample x)
{
    return x < 0 ? 0.0f : x;
}

SHP_UNARY_FLOAT_VMATH_OBJECT(ratio2cents, ratio2cents_class, "ratio2cents~", ratio2cents_ratio,
    centsf, ratio2cents_tilde_setup)
#else
static inline double ratio2cents_arg(t_sample x)
{
    t_float r = x < 0 ? 0.0f : x;
    return (double)r;
}

static inline t_sample ratio2cents_out(t_sample, double ln)
{
    return (t_sample)(1731.23404906675624 * ln);
}

SHP_UNARY_VMATH_OBJECT(ratio2cents, ratio2cents_class, "ratio2cents~", ratio2cents_arg, log,
    ratio2cents_out, ratio2cents_tilde_setup)
#endif
