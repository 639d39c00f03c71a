// ratio2cents~: a frequency ratio in cents, 1200 log2(x) in double precision;
// a negative ratio counts as 0, so it and 0 give -inf. Multichannel.
#include "shaping_math.h"

// 1200 log2 r as (1200 / ln 2) ln r: the natural logarithm is the cheaper
// vector function, the product's rounding far below a float's last place
// (whole octaves stay exact)
#if PD_FLOATSIZE == 32
// vmath::centsf gives those floats for every r, from a shorter polynomial
// whose float rounding it checks (the C library's where it is not certain)
static t_class *ratio2cents_class;

template <bool V3>
ORVEX_BODY t_int *ratio2cents_body(t_int *w)
{
    const t_sample *in = (const t_sample *)w[1];
    t_sample *out = (t_sample *)w[2];
    const int n = (int)w[3];
    float r[orvex::vmath::kChunk];
    // a chunk is read before it is written: input and output may share
    for (int c0 = 0; c0 < n; c0 += orvex::vmath::kChunk)
    {
        const int len = n - c0 < orvex::vmath::kChunk ? n - c0 : orvex::vmath::kChunk;
        for (int i = 0; i < len; i++) r[i] = in[c0 + i] < 0 ? 0.0f : in[c0 + i];
        orvex::vmath::centsf<V3>(r, out + c0, len);
    }
    return w + 4;
}

ORVEX_PERFORM_VARIANTS_T(ratio2cents_perform, ratio2cents_body)
SHP_UNARY_SETUP(ratio2cents, ratio2cents_class, "ratio2cents~", ratio2cents_tilde_setup)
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
