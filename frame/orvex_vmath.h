// Vector maths over whole chunks, from Highway's maths (header-only: nothing
// for a user to install): exp, exp2, log, log2, log10, pow, sinh, tan,
// sincos, atan2 and sqrt over float and double arrays, as exact as the C
// library's to a few units in the last place (the README's "Vector maths"
// gives the measured errors), special values (NaN, infinities, zeros, overflow)
// exactly as the C library gives them.
//
// Each function has two variants beside the frame's perform variants
// (orvex_simd.h): vmath::exp<V3>(x, y, n) runs Highway's AVX2 code in the
// AVX2 + FMA variant of a perform routine and the C library in the other; on
// processors other than x86 both run Highway's code for the compiler's own
// target (NEON on arm64). Input and output may be the same array.
#pragma once

#include "orvex_simd.h"

// Only the two targets the frame dispatches to are compiled: the portable
// baseline and, on x86, AVX2 (without the AES, carry-less multiply and
// half-float conversions the maths never use, so that the processor check
// stays that of orvex_simd.h).
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_SSE4 | HWY_AVX3 | HWY_AVX3_DL)
#endif
#define HWY_DISABLE_PCLMUL_AES 1
#define HWY_DISABLE_F16C 1

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "orvex_vmath-inl.h"
#include <hwy/foreach_target.h>   // includes it for the other targets
#include <hwy/highway.h>
#include "orvex_vmath-inl.h"       // and once more for the static one

namespace orvex {
namespace vmath {

#if ORVEX_HAVE_V3
// An x86 processor without AVX2 runs the C library, value by value, with the
// results it always had: Highway's portable code there has one lane, faster
// for the trigonometry and slower for exp, log and pow (the README's figures).
namespace clib {
#define ORVEX_CLIB_1(name)                                                   \
    template <class T>                                                       \
    inline void name(const T *x, T *y, int n)                                \
    {                                                                        \
        for (int i = 0; i < n; i++) y[i] = std::name(x[i]);                  \
    }
#define ORVEX_CLIB_2(name)                                                   \
    template <class T>                                                       \
    inline void name(const T *a, const T *b, T *y, int n)                    \
    {                                                                        \
        for (int i = 0; i < n; i++) y[i] = std::name(a[i], b[i]);            \
    }
ORVEX_CLIB_1(exp)
ORVEX_CLIB_1(exp2)
ORVEX_CLIB_1(log)
ORVEX_CLIB_1(log2)
ORVEX_CLIB_1(log10)
ORVEX_CLIB_1(sinh)
ORVEX_CLIB_1(tan)
ORVEX_CLIB_1(sqrt)
ORVEX_CLIB_2(pow)
ORVEX_CLIB_2(atan2)
#undef ORVEX_CLIB_1
#undef ORVEX_CLIB_2
template <class T>
inline void sincos(const T *x, T *s, T *c, int n)
{
    for (int i = 0; i < n; i++)
    {
        const T v = x[i];
        s[i] = std::sin(v), c[i] = std::cos(v);
    }
}
} // namespace clib
namespace vport = clib;
namespace vv3 = N_AVX2;
#else
// elsewhere the portable code is the compiler's own target (NEON on arm64)
namespace vport = HWY_NAMESPACE;
namespace vv3 = HWY_NAMESPACE;
#endif

#define ORVEX_VMATH_1(name)                                                  \
    template <bool V3, class T>                                              \
    inline void name(const T *x, T *y, int n)                                \
    {                                                                        \
        if constexpr (V3) vv3::name(x, y, n);                                \
        else vport::name(x, y, n);                                           \
    }
#define ORVEX_VMATH_2(name)                                                  \
    template <bool V3, class T>                                              \
    inline void name(const T *a, const T *b, T *y, int n)                    \
    {                                                                        \
        if constexpr (V3) vv3::name(a, b, y, n);                             \
        else vport::name(a, b, y, n);                                        \
    }

ORVEX_VMATH_1(exp)
ORVEX_VMATH_1(exp2)
ORVEX_VMATH_1(log)
ORVEX_VMATH_1(log2)
ORVEX_VMATH_1(log10)
ORVEX_VMATH_1(sinh)
ORVEX_VMATH_1(tan)
ORVEX_VMATH_1(sqrt)
ORVEX_VMATH_2(pow)     // pow(x, e, y, n): y = x^e
ORVEX_VMATH_2(atan2)   // atan2(y, x, out, n)
#undef ORVEX_VMATH_1
#undef ORVEX_VMATH_2

// sincos<V3>(x, s, c, n): s = sin x, c = cos x.
template <bool V3, class T>
inline void sincos(const T *x, T *s, T *c, int n)
{
    if constexpr (V3) vv3::sincos(x, s, c, n);
    else vport::sincos(x, s, c, n);
}

// fast_sincos<V3>(x, s, c, n), double only: s = sin x, c = cos x from one
// argument reduction, orvex::fast_sincos (within 2 units in the last place
// of the C library) in vector lanes with AVX2 and value by value in the
// portable variant; about half the cost of sincos where both are wanted.
template <bool V3>
inline void fast_sincos(const double *x, double *s, double *c, int n)
{
#if ORVEX_HAVE_V3
    if constexpr (V3)
    {
        vv3::fast_sincos(x, s, c, n);
        return;
    }
    for (int i = 0; i < n; i++) orvex::fast_sincos_odd(x[i], s + i, c + i);
#else
    HWY_NAMESPACE::fast_sincos(x, s, c, n);
#endif
}

// The chunk the objects convert their samples in (a double array of this
// many values on the stack).
constexpr int kChunk = 64;

} // namespace vmath
} // namespace orvex
