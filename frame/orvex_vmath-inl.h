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
    alignas(64) T pa[kPadBytes / sizeof(T)], pb[kPadBytes / sizeof(T)];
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
        return odd_small(d, x, hn::Sinh(d, x));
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

// ---- float results whose rounding is checked ---------------------------------
//
// The functions below return floats that equal the C library's double result
// rounded to float, for every input. A shorter polynomial in double than the
// library's gives the value within a known relative error; where the float
// rounding of every double within that error of it is the same (two
// conversions agree), that float is the answer, and otherwise (near a
// rounding boundary, out of range, NaN) the C library's double is taken and
// rounded, value by value.

// 2^q for q = k + f, k whole and |f| <= 1/2: a degree-8 polynomial for 2^f
// (Chebyshev nodes; within 1.07e-12 of it), times 2^k. Exact in its
// reduction: f = q - k has no rounding for a float q (|q| <= 1000). The
// exponent is wrong for a NaN (which the caller must catch).
constexpr double kPow2fErr = 1.07e-12;
template <class DD>
HWY_INLINE hn::Vec<DD> pow2_of_float(DD dd, hn::Vec<DD> q)
{
    const hn::RebindToSigned<DD> di;
    const auto magic = hn::Set(dd, 6755399441055744.0);   // 1.5 * 2^52: rounds to whole
    const auto kb = hn::Add(q, magic);
    const auto f = hn::Sub(q, hn::Sub(kb, magic));
    const auto f2 = hn::Mul(f, f), f4 = hn::Mul(f2, f2);
    auto c = [dd](double v) { return hn::Set(dd, v); };
    const auto p01 = hn::MulAdd(c(0.69314718054593349), f, c(1.0));
    const auto p23 = hn::MulAdd(c(0.055504109412059327), f, c(0.24022650695812989));
    const auto p45 = hn::MulAdd(c(0.001333345056800083), f, c(0.0096181291594025723));
    const auto p67 = hn::MulAdd(c(1.5310079402197884e-05), f, c(0.00015403455852451916));
    const auto p03 = hn::MulAdd(p23, f2, p01);
    const auto p48 = hn::MulAdd(c(1.3255224878025137e-06), f4, hn::MulAdd(p67, f2, p45));
    const auto p = hn::MulAdd(p48, f4, p03);
    // k added to the exponent field: the low 12 bits of kb's are k's (the
    // magic's are 0)
    return hn::BitCast(dd, hn::Add(hn::BitCast(di, p), hn::ShiftLeft<52>(hn::BitCast(di, kb))));
}

// y = (float) e^(q ln 2) (pow2f_clib), the product and the power in double as
// the C library gives them, for float q (q and y apart). The product's rounding moves e^ from
// 2^q by at most |q| 2^-52 relatively, below 2^-44 for |q| <= 160; beyond,
// 2^q rounds to 0 or infinity and so does 2^+-160.
#if HWY_TARGET == HWY_SCALAR
// one lane: nothing to gain over the C library
HWY_NOINLINE void pow2f(const float *q, float *y, int n)
{
    for (int i = 0; i < n; i++) y[i] = pow2f_clib(q[i]);
}
#else
// The floats of N values, and in *unsure the lanes not certain: where the
// doubles kPow2fMargin apart (relatively) on either side round to different
// floats. A NaN or infinite q gives a NaN (q - q) there, so it is unsure.
constexpr double kPow2fMargin = kPow2fErr + 0x1p-44 + 0x1p-50;
template <class DD, class DF>
HWY_INLINE hn::Vec<DF> pow2f_vec(DD dd, DF df, hn::Vec<DF> qf, hn::Mask<DF> *unsure)
{
    const auto qd = hn::PromoteTo(dd, qf);
    const auto qc = hn::Min(hn::Set(dd, 160.0), hn::Max(hn::Set(dd, -160.0), qd));
    const auto y = pow2_of_float(dd, qc), z = hn::Sub(qd, qd);
    const auto lo = hn::DemoteTo(df, hn::MulAdd(y, hn::Set(dd, 1.0 - kPow2fMargin), z));
    const auto hi = hn::DemoteTo(df, hn::MulAdd(y, hn::Set(dd, 1.0 + kPow2fMargin), z));
    *unsure = hn::Ne(lo, hi);
    return lo;
}

// The whole vectors of [i0, end): without a call (the constants stay in
// registers), true when one is unsure; with kRedo, those unsure again from
// the C library.
template <bool kRedo>
HWY_INLINE bool pow2f_run(const float *q, float *y, int i0, int end)
{
    const hn::ScalableTag<double> dd;
    const hn::Rebind<float, decltype(dd)> df;
    const int N = (int)hn::Lanes(dd);
    auto any = hn::Ne(hn::Zero(df), hn::Zero(df));
    for (int i = i0; i + N <= end; i += N)
    {
        hn::Mask<decltype(df)> unsure;
        const auto r = pow2f_vec(dd, df, hn::LoadU(df, q + i), &unsure);
        if (kRedo && !hn::AllFalse(df, unsure))
            for (int j = i; j < i + N; j++) y[j] = pow2f_clib(q[j]);
        else
            hn::StoreU(r, df, y + i);
        any = hn::Or(any, unsure);
    }
    return !hn::AllFalse(df, any);
}

HWY_NOINLINE void pow2f(const float *q, float *y, int n)
{
    const hn::ScalableTag<double> dd;
    const hn::Rebind<float, decltype(dd)> df;
    const int N = (int)hn::Lanes(dd);
    // runs of 256 values; a run with an unsure value again, rarely
    for (int r0 = 0; r0 < n; r0 += 256)
    {
        const int end = n - r0 < 256 ? n : r0 + 256;
        if (pow2f_run<false>(q, y, r0, end)) pow2f_run<true>(q, y, r0, end);
    }
    const int i = n - n % N;
    if (i == n) return;
    // the last part padded, through the same vector code
    alignas(64) float pa[kPadBytes / sizeof(float)];
    const int rest = n - i;
    for (int j = 0; j < N; j++) pa[j] = q[i + (j < rest ? j : 0)];
    hn::Mask<decltype(df)> unsure;
    hn::Store(pow2f_vec(dd, df, hn::Load(df, pa), &unsure), df, pa);
    if (hn::AllFalse(df, unsure))
        for (int j = 0; j < rest; j++) y[i + j] = pa[j];
    else
        for (int j = i; j < n; j++) y[j] = pow2f_clib(q[j]);
}
#endif

} // namespace HWY_NAMESPACE
} // namespace vmath
} // namespace orvex
HWY_AFTER_NAMESPACE();

#endif
