// The chunk functions of orvex_vmath.h for one Highway target; foreach_target
// includes this file once per target (see orvex_vmath.h). Not included
// directly.
//
// Each function runs Highway's vector maths over whole vectors of its
// input. A vector holding a value outside the range where the vector code is
// as exact as the C library (NaN, infinities, zeros of log, overflow of exp,
// huge phases of sin and cos) is computed by the C library instead, lane by
// lane, so that special values come out exactly as they always did; the last
// part vector runs padded through the same vector code, so that a value gives
// the same result wherever it stands in a block.
#if defined(ORVEX_VMATH_INL_H_TARGET) == defined(HWY_TARGET_TOGGLE)
#ifdef ORVEX_VMATH_INL_H_TARGET
#undef ORVEX_VMATH_INL_H_TARGET
#else
#define ORVEX_VMATH_INL_H_TARGET
#endif

#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include <cmath>
#include <limits>

#include "orvex_fastmath.h"

HWY_BEFORE_NAMESPACE();
namespace orvex {
namespace vmath {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The widest vector any target has (a scalable one of 2048 bits), for the
// padded last part.
constexpr int kPadBytes = 256;

// Range limits per type: where exp stays finite and normal, where the
// trigonometric argument reduction keeps full precision.
template <class T>
struct lim;
template <>
struct lim<double>
{
    static constexpr double exp_hi = 706.0, exp_lo = -708.0, exp2_abs = 1000.0;
    static constexpr double sinh_abs = 709.0, trig_abs = 39000.0;
};
template <>
struct lim<float>
{
    static constexpr float exp_hi = 88.0f, exp_lo = -87.0f, exp2_abs = 125.0f;
    static constexpr float sinh_abs = 88.0f, trig_abs = 39000.0f;
};

template <class D, class V>
HWY_INLINE hn::Mask<D> in_range(D d, V x, hn::TFromD<D> lo, hn::TFromD<D> hi)
{
    return hn::And(hn::Ge(x, hn::Set(d, lo)), hn::Le(x, hn::Set(d, hi)));
}

// Positive, normal and finite: where log is computed by the vector code.
template <class D, class V>
HWY_INLINE hn::Mask<D> log_ok(D d, V x)
{
    using T = hn::TFromD<D>;
    return in_range(d, x, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

// An odd function that rounds to x itself near 0 (sinh, tan, sin): x there,
// so that -0 and the subnormals come out as the C library gives them.
template <class D, class V>
HWY_INLINE V odd_small(D d, V x, V r)
{
    using T = hn::TFromD<D>;
    const T small = sizeof(T) == 8 ? (T)7.450580596923828125e-9 : (T)2.44140625e-4;   // 2^-27, 2^-12
    return hn::IfThenElse(hn::Lt(hn::Abs(x), hn::Set(d, small)), x, r);
}

// cos, which rounds to 1 near 0 (the vector code gives 1 - 1 ulp at 0).
template <class D, class V>
HWY_INLINE V cos_small(D d, V x, V r)
{
    using T = hn::TFromD<D>;
    const T small = sizeof(T) == 8 ? (T)7.450580596923828125e-9 : (T)1.220703125e-4;   // 2^-27, 2^-13
    return hn::IfThenElse(hn::Lt(hn::Abs(x), hn::Set(d, small)), hn::Set(d, (T)1), r);
}

// Two inputs (a, b), one output. K::fast(d, a, b, &ok) gives the vector
// result and clears ok where the C library must answer (K::slow).
template <class K, class T>
HWY_INLINE void map2(const T *a, const T *b, T *y, int count)
{
    const hn::ScalableTag<T> d;
    const int N = (int)hn::Lanes(d);
    int i = 0;
    for (; i + N <= count; i += N)
    {
        auto ok = hn::FirstN(d, N);
        const auto v = K::fast(d, hn::LoadU(d, a + i), hn::LoadU(d, b + i), &ok);
        if (hn::AllTrue(d, ok))
            hn::StoreU(v, d, y + i);
        else
            for (int j = i; j < i + N; j++) y[j] = K::slow(a[j], b[j]);
    }
    if (i == count) return;
    // (zeroed: a compiler cannot tell that the loop below fills N lanes)
    alignas(64) T pa[kPadBytes / sizeof(T)] = {}, pb[kPadBytes / sizeof(T)] = {};
    const int rest = count - i;
    for (int j = 0; j < N; j++)
    {
        const int k = i + (j < rest ? j : 0);
        pa[j] = a[k], pb[j] = b[k];
    }
    auto ok = hn::FirstN(d, N);
    const auto v = K::fast(d, hn::Load(d, pa), hn::Load(d, pb), &ok);
    if (hn::AllTrue(d, ok))
    {
        hn::Store(v, d, pa);
        for (int j = 0; j < rest; j++) y[i + j] = pa[j];
    }
    else
        for (int j = i; j < count; j++) y[j] = K::slow(a[j], b[j]);
}

// One input, one output: K::fast(d, v, &ok) and K::slow(x) through map2 (the
// second input the first again).
template <class K>
struct one_input
{
    template <class D, class V>
    static HWY_INLINE V fast(D d, V a, V, hn::Mask<D> *ok) { return K::fast(d, a, ok); }
    template <class T>
    static T slow(T a, T) { return K::slow(a); }
};

template <class K, class T>
HWY_INLINE void map1(const T *x, T *y, int count)
{
    map2<one_input<K>>(x, x, y, count);
}

struct k_exp
{
    template <class D, class V>
    static HWY_INLINE V fast(D d, V x, hn::Mask<D> *ok)
    {
        using T = hn::TFromD<D>;
        *ok = in_range(d, x, lim<T>::exp_lo, lim<T>::exp_hi);
        return hn::Exp(d, x);
    }
    template <class T>
    static T slow(T x) { return std::exp(x); }
};

// 2^x as 2^round(x) times e^(f ln 2) for the fraction f: whole powers of
// two come out exact.
struct k_exp2
{
    template <class D, class V>
    static HWY_INLINE V fast(D d, V x, hn::Mask<D> *ok)
    {
        using T = hn::TFromD<D>;
        const hn::RebindToSigned<D> di;
        *ok = in_range(d, x, -lim<T>::exp2_abs, lim<T>::exp2_abs);
        const auto safe = hn::IfThenElseZero(*ok, x);
        // round(x) by adding 1.5 * 2^mantissa bits: the sum's low bits are the
        // integer itself, shifted into the exponent field of the scale
        const T magic = (T)(3ull << (hwy::MantissaBits<T>() - 1));
        const auto kb = hn::Add(safe, hn::Set(d, magic));
        const auto k = hn::Sub(kb, hn::Set(d, magic));
        const auto f = hn::Mul(hn::Sub(safe, k), hn::Set(d, (T)0.693147180559945309417232121458));
        using I = hn::TFromD<decltype(di)>;
        const auto ki = hn::Sub(hn::BitCast(di, kb), hn::BitCast(di, hn::Set(d, magic)));
        const auto scale = hn::BitCast(d, hn::ShiftLeft<hwy::MantissaBits<T>()>(
            hn::Add(ki, hn::Set(di, (I)(hwy::MaxExponentField<T>() >> 1)))));
        return hn::Mul(hn::Exp(d, f), scale);
    }
    template <class T>
    static T slow(T x) { return std::exp2(x); }
};

// The logarithms: Base 0 natural, 2 and 10.
template <int Base>
struct k_logb
{
    template <class D, class V>
    static HWY_INLINE V fast(D d, V x, hn::Mask<D> *ok)
    {
        *ok = log_ok(d, x);
        if constexpr (Base == 2) return hn::Log2(d, x);
        else if constexpr (Base == 10) return hn::Log10(d, x);
        else return hn::Log(d, x);
    }
    template <class T>
    static T slow(T x)
    {
        if constexpr (Base == 2) return std::log2(x);
        else if constexpr (Base == 10) return std::log10(x);
        else return std::log(x);
    }
};

struct k_sinh
{
    template <class D, class V>
    static HWY_INLINE V fast(D d, V x, hn::Mask<D> *ok)
    {
        using T = hn::TFromD<D>;
        *ok = in_range(d, x, -lim<T>::sinh_abs, lim<T>::sinh_abs);
        if constexpr (sizeof(T) == 8)
            if (hn::AllTrue(d, hn::Le(hn::Abs(x), hn::Set(d, 2.0))))
                return odd_small(d, x, near(d, x));
        return odd_small(d, x, hn::Sinh(d, x));
    }
    // Within [-2, 2] in double: the series x + x^3/3! + ... + x^25/25! (the
    // next term is below 2^-60 of the result), fused multiply-adds and no
    // division where the general code takes e^x - 1 and a quotient.
    template <class D, class V>
    static HWY_INLINE V near(D d, V x)
    {
        static constexpr double c[12] = {
            0.16666666666666666,
            0.0083333333333333332,
            0.00019841269841269841,
            2.7557319223985893e-06,
            2.505210838544172e-08,
            1.6059043836821613e-10,
            7.6471637318198164e-13,
            2.8114572543455206e-15,
            8.2206352466243295e-18,
            1.9572941063391263e-20,
            3.8681701706306835e-23,
            6.4469502843844736e-26};
        const V z = hn::Mul(x, x);
        V p = hn::Set(d, c[11]);
        for (int k = 10; k >= 0; k--) p = hn::MulAdd(p, z, hn::Set(d, c[k]));
        return hn::MulAdd(hn::Mul(x, z), p, x);
    }
    template <class T>
    static T slow(T x) { return std::sinh(x); }
};

struct k_tan
{
    template <class D, class V>
    static HWY_INLINE V fast(D d, V x, hn::Mask<D> *ok)
    {
        using T = hn::TFromD<D>;
        *ok = in_range(d, x, -lim<T>::trig_abs, lim<T>::trig_abs);
        const auto safe = hn::IfThenElseZero(*ok, x);
        return odd_small(d, x, hn::Div(hn::Sin(d, safe), cos_small(d, safe, hn::Cos(d, safe))));
    }
    template <class T>
    static T slow(T x) { return std::tan(x); }
};

// x^y = e^(y log x) for a positive normal x and a finite y whose product
// keeps e^ finite and normal; the rest (zero, negative or special bases,
// overflow) from the C library.
struct k_pow
{
    template <class D, class V>
    static HWY_INLINE V fast(D d, V x, V y, hn::Mask<D> *ok)
    {
        using T = hn::TFromD<D>;
        const auto xin = log_ok(d, x);
        const auto safe = hn::IfThenElse(xin, x, hn::Set(d, (T)1));
        const auto t = hn::Mul(y, hn::Log(d, safe));
        *ok = hn::And(xin, in_range(d, t, lim<T>::exp_lo, lim<T>::exp_hi));
        return hn::Exp(d, hn::IfThenElseZero(*ok, t));
    }
    template <class T>
    static T slow(T x, T y) { return std::pow(x, y); }
};

// atan2(y, x) as atan(y / x), turned by pi towards the sign of y for a
// negative x; x = 0 and non-finite inputs from the C library.
struct k_atan2
{
    template <class D, class V>
    static HWY_INLINE V fast(D d, V y, V x, hn::Mask<D> *ok)
    {
        using T = hn::TFromD<D>;
        const T big = std::numeric_limits<T>::max();
        const auto xok = hn::And(in_range(d, x, -big, big), hn::Ne(x, hn::Zero(d)));
        const auto t = hn::Div(y, hn::IfThenElse(xok, x, hn::Set(d, (T)1)));
        *ok = hn::And(hn::And(xok, in_range(d, y, -big, big)), in_range(d, t, -big, big));
        const auto a = hn::Atan(d, hn::IfThenElseZero(*ok, t));
        const auto turn = hn::CopySign(hn::Set(d, (T)3.14159265358979323846264338328), y);
        return hn::IfThenElse(hn::Lt(x, hn::Zero(d)), hn::Add(a, turn), a);
    }
    template <class T>
    static T slow(T y, T x) { return std::atan2(y, x); }
};

template <class T>
HWY_NOINLINE void exp(const T *x, T *y, int n) { map1<k_exp>(x, y, n); }
template <class T>
HWY_NOINLINE void exp2(const T *x, T *y, int n) { map1<k_exp2>(x, y, n); }
template <class T>
HWY_NOINLINE void log(const T *x, T *y, int n) { map1<k_logb<0>>(x, y, n); }
template <class T>
HWY_NOINLINE void log2(const T *x, T *y, int n) { map1<k_logb<2>>(x, y, n); }
template <class T>
HWY_NOINLINE void log10(const T *x, T *y, int n) { map1<k_logb<10>>(x, y, n); }
template <class T>
HWY_NOINLINE void sinh(const T *x, T *y, int n) { map1<k_sinh>(x, y, n); }
template <class T>
HWY_NOINLINE void tan(const T *x, T *y, int n) { map1<k_tan>(x, y, n); }
template <class T>
HWY_NOINLINE void pow(const T *x, const T *e, T *y, int n) { map2<k_pow>(x, e, y, n); }
template <class T>
HWY_NOINLINE void atan2(const T *y, const T *x, T *out, int n) { map2<k_atan2>(y, x, out, n); }

// Square roots: the instruction is exact, no range to watch.
template <class T>
HWY_NOINLINE void sqrt(const T *x, T *y, int n)
{
    const hn::ScalableTag<T> d;
    const int N = (int)hn::Lanes(d);
    int i = 0;
    for (; i + N <= n; i += N) hn::StoreU(hn::Sqrt(hn::LoadU(d, x + i)), d, y + i);
    for (; i < n; i++) y[i] = std::sqrt(x[i]);
}

// Sine and cosine of each x (s and c apart from each other; either may be x).
template <class T>
HWY_NOINLINE void sincos(const T *x, T *s, T *c, int n)
{
    const hn::ScalableTag<T> d;
    const int N = (int)hn::Lanes(d);
    auto one = [](T v, T *so, T *co) {
        *so = std::sin(v);
        *co = std::cos(v);
    };
    int i = 0;
    for (; i + N <= n; i += N)
    {
        const auto v = hn::LoadU(d, x + i);
        if (hn::AllTrue(d, in_range(d, v, -lim<T>::trig_abs, lim<T>::trig_abs)))
        {
            const auto sv = odd_small(d, v, hn::Sin(d, v)), cv = cos_small(d, v, hn::Cos(d, v));
            hn::StoreU(sv, d, s + i);
            hn::StoreU(cv, d, c + i);
        }
        else
            for (int j = i; j < i + N; j++) one(x[j], s + j, c + j);
    }
    if (i == n) return;
    alignas(64) T a[kPadBytes / sizeof(T)], b[kPadBytes / sizeof(T)];
    const int rest = n - i;
    for (int j = 0; j < N; j++) a[j] = x[i + (j < rest ? j : 0)];
    const auto v = hn::Load(d, a);
    if (hn::AllTrue(d, in_range(d, v, -lim<T>::trig_abs, lim<T>::trig_abs)))
    {
        hn::Store(odd_small(d, v, hn::Sin(d, v)), d, a);
        hn::Store(cos_small(d, v, hn::Cos(d, v)), d, b);
        for (int j = 0; j < rest; j++) s[i + j] = a[j], c[i + j] = b[j];
    }
    else
        for (int j = i; j < n; j++) one(x[j], s + j, c + j);
}

// Sine and cosine in double from one argument reduction, for the objects
// that need both of one angle: orvex::fast_sincos (orvex_fastmath.h) in
// vector lanes, the same reduction, kernels and quadrant selection (the
// polynomials' products and sums fused where the target has FMA); a vector
// with a lane beyond the fast reduction's range (or a NaN) runs the scalar
// function, which hands such a value to the C library.
// Below 2^-27 the sine is x itself (-0 included), as the C library gives it.
template <class D, class V>
HWY_INLINE void fast_sincos_v(D d, V x, V *sv, V *cv)
{
    const hn::RebindToSigned<D> di;
    const V shift = hn::Set(d, kRoundShift_);
    const V t = hn::Add(hn::Mul(x, hn::Set(d, 6.36619772367581382433e-01)), shift);
    const V k = hn::Sub(t, shift);
    const V r = hn::Sub(hn::Sub(hn::Sub(x, hn::Mul(k, hn::Set(d, 1.57079632673412561417e+00))),
        hn::Mul(k, hn::Set(d, 6.07710050630396597660e-11))),
        hn::Mul(k, hn::Set(d, 2.02226624871116645580e-21)));
    const V z = hn::Mul(r, r), z2 = hn::Mul(z, z), z4 = hn::Mul(z2, z2);
    auto lin = [&](double a, double b) { return hn::MulAdd(z, hn::Set(d, b), hn::Set(d, a)); };
    const V sa = lin(-1.66666666666666324348e-01, 8.33333333332248946124e-03);
    const V sb = lin(-1.98412698298579493134e-04, 2.75573137070700676789e-06);
    const V sc = lin(-2.50507602534068634195e-08, 1.58969099521155010221e-10);
    const V sp = hn::MulAdd(z4, sc, hn::MulAdd(z2, sb, sa));
    const V ca = lin(4.16666666666666019037e-02, -1.38888888888741095749e-03);
    const V cb = lin(2.48015872894767294178e-05, -2.75573143513906633035e-07);
    const V cc = lin(2.08757232129817482790e-09, -1.13596475577881948265e-11);
    const V cp = hn::MulAdd(z4, cc, hn::MulAdd(z2, cb, ca));
    const V s = hn::MulAdd(hn::Mul(r, z), sp, r);
    const V one = hn::Set(d, 1.0), hz = hn::Mul(hn::Set(d, 0.5), z), w = hn::Sub(one, hz);
    const V c = hn::Add(w, hn::MulAdd(z2, cp, hn::Sub(hn::Sub(one, w), hz)));
    const auto q = hn::BitCast(di, t);
    const auto odd = hn::RebindMask(d, hn::TestBit(q, hn::Set(di, 1)));
    const V ss = hn::IfThenElse(odd, c, s), cs = hn::IfThenElse(odd, s, c);
    const auto sneg = hn::RebindMask(d, hn::TestBit(q, hn::Set(di, 2)));
    const auto cneg = hn::RebindMask(d, hn::TestBit(hn::Add(q, hn::Set(di, 1)), hn::Set(di, 2)));
    *sv = odd_small(d, x, hn::IfThenElse(sneg, hn::Neg(ss), ss));
    *cv = hn::IfThenElse(cneg, hn::Neg(cs), cs);
}

inline HWY_NOINLINE void fast_sincos(const double *x, double *s, double *c, int n)
{
    const hn::ScalableTag<double> d;
    const int N = (int)hn::Lanes(d);
    const double lim = 823549.0;
    int i = 0;
    for (; i + N <= n; i += N)
    {
        const auto v = hn::LoadU(d, x + i);
        if (hn::AllTrue(d, hn::Lt(hn::Abs(v), hn::Set(d, lim))))
        {
            hn::Vec<decltype(d)> sv, cv;
            fast_sincos_v(d, v, &sv, &cv);
            hn::StoreU(sv, d, s + i);
            hn::StoreU(cv, d, c + i);
        }
        else
            for (int j = i; j < i + N; j++) orvex::fast_sincos_odd(x[j], s + j, c + j);
    }
    for (; i < n; i++) orvex::fast_sincos_odd(x[i], s + i, c + i);
}

} // namespace HWY_NAMESPACE
} // namespace vmath
} // namespace orvex
HWY_AFTER_NAMESPACE();

#endif
