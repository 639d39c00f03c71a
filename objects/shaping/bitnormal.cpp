// bitnormal~: passes normal numbers and replaces by 0 every sample whose
// eight exponent bits are all 0 (zeros, subnormals) or all 1 (infinities,
// NaN). Integer operations on the bits only, so the loop vectorises and no
// floating-point comparison is made. Multichannel.
#include "shaping_math.h"

static inline t_sample bitnormal_of(t_sample x)
{
#if PD_FLOATSIZE == 64
    // a double-precision host: the same rule on the sample's own eleven
    // exponent bits (the bits are read as wide as the sample is)
    uint64_t b;
    memcpy(&b, &x, sizeof b);
    uint64_t e = (b >> 52) & 0x7ffu;
    uint64_t keep = (uint64_t)0 - (uint64_t)((e - 1u) < 2046u);
#else
    uint32_t b;
    memcpy(&b, &x, sizeof b);
    uint32_t e = (b >> 23) & 0xffu;
    // e in 1..254 keeps x: (e - 1) < 254 as unsigned
    uint32_t keep = (uint32_t)0 - (uint32_t)((e - 1u) < 254u);
#endif
    b &= keep;
    t_sample y;
    memcpy(&y, &b, sizeof y);
    return y;
}

SHP_UNARY_OBJECT(bitnormal, bitnormal_class, "bitnormal~", bitnormal_of, bitnormal_tilde_setup)
