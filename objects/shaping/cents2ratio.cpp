// cents2ratio~: a pitch interval in cents as a frequency ratio, 2^(x / 1200):
// the quotient in single precision, the power in double. Multichannel.
#include "shaping_math.h"

#if PD_FLOATSIZE == 32
// 2^q as e^(q ln 2) in double, rounded to float (whole octaves stay exact):
// vmath::pow2f gives those floats for every q, from a shorter polynomial for
// 2^q whose float rounding it checks (the C library's where it is not
// certain).
static t_class *cents2ratio_class;

template <bool V3>
ORVEX_BODY t_int *cents2ratio_body(t_int *w)
{
    const t_sample *in = (const t_sample *)w[1];
    t_sample *out = (t_sample *)w[2];
    const int n = (int)w[3];
    float q[orvex::vmath::kChunk];
    // a chunk is read before it is written: input and output may share
    for (int c0 = 0; c0 < n; c0 += orvex::vmath::kChunk)
    {
        const int len = n - c0 < orvex::vmath::kChunk ? n - c0 : orvex::vmath::kChunk;
        for (int i = 0; i < len; i++) q[i] = in[c0 + i] / 1200.0f;
        orvex::vmath::pow2f<V3>(q, out + c0, len);
    }
    return w + 4;
}

ORVEX_PERFORM_VARIANTS_T(cents2ratio_perform, cents2ratio_body)
SHP_UNARY_SETUP(cents2ratio, cents2ratio_class, "cents2ratio~", cents2ratio_tilde_setup)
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
