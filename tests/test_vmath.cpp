// The vector maths of frame/orvex_vmath.h against the C library: dense grids
// over each function's useful range in double (and in float), the largest
// error in units in the last place within a bound per function, special
// values exactly as the C library gives them wherever they stand in a block,
// both variants (the AVX2 one and the portable one).
#include "orvex_vmath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace vm = orvex::vmath;

template <class T>
double ulps(T got, T want)
{
    if (std::isnan(want)) return std::isnan(got) ? 0 : 1e300;
    if (got == want) return 0;
    if (std::isinf(want) || std::isinf(got)) return 1e300;
    T a = std::fabs(want);
    double u = (double)(std::nextafter(a, std::numeric_limits<T>::infinity()) - a);
    return std::fabs((double)got - (double)want) / u;
}

// Same value, NaN matching NaN and zeros matching in sign.
template <class T>
bool same(T a, T b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

template <class T>
using Chunk1 = void (*)(const T *, T *, int);
template <class T>
using Chunk2 = void (*)(const T *, const T *, T *, int);

template <class T>
struct Fn1
{
    const char *name;
    Chunk1<T> port, v3;
    T (*c)(T);
    T lo, hi;      // the grid
    double bound;  // largest error allowed, in units in the last place
};

template <class T>
struct Fn2
{
    const char *name;
    Chunk2<T> port, v3;
    T (*c)(T, T);
    T alo, ahi, blo, bhi;
    // largest error allowed at (a, b), in units in the last place
    std::function<double(T, T)> bound;
};

// The variants this processor runs: the portable one always, the AVX2 one
// where the processor has it (without it that check fails and says so).
template <class F>
void each_variant(F f)
{
    f(false);
#if ORVEX_HAVE_V3
    if (orvex::cpu_has_v3())
        f(true);
    else
        ADD_FAILURE() << "this processor has no AVX2 and FMA: the AVX2 variant was not checked";
#endif
}

template <class T>
std::vector<T> grid(T lo, T hi, int n)
{
    std::vector<T> x(n);
    for (int i = 0; i < n; i++) x[i] = (T)(lo + (hi - lo) * ((double)i / (n - 1)));
    return x;
}

constexpr int kGrid = 300007;   // odd: the last part vector is always there

template <class T>
void check_grid(const Fn1<T> &f)
{
    std::vector<T> x = grid(f.lo, f.hi, kGrid), y(kGrid);
    each_variant([&](bool v3) {
        (v3 ? f.v3 : f.port)(x.data(), y.data(), kGrid);
        double worst = 0;
        T at = 0;
        for (int i = 0; i < kGrid; i++)
        {
            double e = ulps(y[i], f.c(x[i]));
            if (e > worst) worst = e, at = x[i];
        }
        EXPECT_LE(worst, f.bound) << f.name << (v3 ? " (AVX2)" : " (portable)") << " at " << at
                                  << " over [" << f.lo << ", " << f.hi << "]";
    });
}

template <class T>
void check_grid2(const Fn2<T> &f)
{
    const int side = 557;   // 557^2 pairs, about 310000
    std::vector<T> ga = grid(f.alo, f.ahi, side), gb = grid(f.blo, f.bhi, side);
    std::vector<T> a, b;
    for (T u : ga)
        for (T v : gb) a.push_back(u), b.push_back(v);
    std::vector<T> y(a.size());
    each_variant([&](bool v3) {
        (v3 ? f.v3 : f.port)(a.data(), b.data(), y.data(), (int)a.size());
        int bad = 0;
        for (size_t i = 0; i < a.size() && bad < 3; i++)
        {
            double e = ulps(y[i], f.c(a[i], b[i]));
            if (e > f.bound(a[i], b[i]))
            {
                ADD_FAILURE() << f.name << (v3 ? " (AVX2)" : " (portable)") << "(" << a[i]
                              << ", " << b[i] << "): " << y[i] << ", " << e << " ulp from "
                              << f.c(a[i], b[i]);
                bad++;
            }
        }
    });
}

#define VM1(name) vm::name<false, T>, vm::name<true, T>

template <class T>
std::vector<Fn1<T>> unary_functions()
{
    using L = std::numeric_limits<T>;
    const bool dbl = sizeof(T) == 8;
    const T emax = dbl ? (T)700 : (T)88, emin = dbl ? (T)-708 : (T)-87;
    return {
        {"exp", VM1(exp), [](T v) { return std::exp(v); }, emin, emax, 1},
        {"exp", VM1(exp), [](T v) { return std::exp(v); }, -1, 1, 1},
        {"exp2", VM1(exp2), [](T v) { return std::exp2(v); }, -40, 40, 2},
        {"log", VM1(log), [](T v) { return std::log(v); }, L::min(), 4, 2},
        {"log", VM1(log), [](T v) { return std::log(v); }, (T)0.5, 2, 2},
        {"log", VM1(log), [](T v) { return std::log(v); }, 1, L::max(), 2},
        {"log2", VM1(log2), [](T v) { return std::log2(v); }, L::min(), 4, 3},
        {"log2", VM1(log2), [](T v) { return std::log2(v); }, 1, L::max(), 3},
        {"log10", VM1(log10), [](T v) { return std::log10(v); }, L::min(), 4, 3},
        {"log10", VM1(log10), [](T v) { return std::log10(v); }, 1, L::max(), 3},
        {"sinh", VM1(sinh), [](T v) { return std::sinh(v); }, -emax, emax, 5},
        {"sinh", VM1(sinh), [](T v) { return std::sinh(v); }, -1, 1, 5},
        {"sinh", VM1(sinh), [](T v) { return std::sinh(v); }, (T)-2.5, (T)2.5, 5},
        {"tan", VM1(tan), [](T v) { return std::tan(v); }, (T)-1.5, (T)1.5, 5},
        {"tan", VM1(tan), [](T v) { return std::tan(v); }, -100, 100, 6},
        {"sqrt", VM1(sqrt), [](T v) { return std::sqrt(v); }, 0, L::max(), 0},
    };
}

template <class T>
using Sincos = void (*)(const T *, T *, T *, int);

// the sine and the cosine out of one call, each against the C library
// (sincos, or fast_sincos given as port and v3)
template <class T>
void check_sincos(T lo, T hi, double bound, Sincos<T> port = vm::sincos<false, T>,
    Sincos<T> v3f = vm::sincos<true, T>)
{
    std::vector<T> x = grid(lo, hi, kGrid), s(kGrid), c(kGrid);
    each_variant([&](bool v3) {
        (v3 ? v3f : port)(x.data(), s.data(), c.data(), kGrid);
        double worst = 0;
        T at = 0;
        for (int i = 0; i < kGrid; i++)
        {
            double e = std::max(ulps(s[i], std::sin(x[i])), ulps(c[i], std::cos(x[i])));
            // near a zero of either, the error counts against the neighbouring
            // values' units (an absolute error of a few units of 1)
            if (e > bound && std::fabs(s[i]) > (T)1e-3 && std::fabs(c[i]) > (T)1e-3)
                if (e > worst) worst = e, at = x[i];
            double abs_err = std::max(std::fabs((double)s[i] - std::sin((double)x[i])),
                std::fabs((double)c[i] - std::cos((double)x[i])));
            EXPECT_LE(abs_err, 8 * (double)std::numeric_limits<T>::epsilon()) << x[i];
            if (abs_err > 8 * (double)std::numeric_limits<T>::epsilon()) return;
        }
        EXPECT_LE(worst, bound) << "sincos" << (v3 ? " (AVX2)" : " (portable)") << " at " << at;
    });
}

template <class T>
std::vector<Fn2<T>> binary_functions()
{
    return {
        // pow as e^(y log x): the error grows with |y log x|
        {"pow", VM1(pow), [](T a, T b) { return std::pow(a, b); }, (T)1e-6, (T)1e6, -3, 3,
            [](T a, T b) { return 4 + 2 * std::fabs((double)b * std::log((double)a)); }},
        {"pow", VM1(pow), [](T a, T b) { return std::pow(a, b); }, 0, 1, 0, 10,
            [](T a, T b) { return 4 + 2 * std::fabs((double)b * std::log((double)a)); }},
        {"atan2", VM1(atan2), [](T a, T b) { return std::atan2(a, b); }, -10, 10, -10, 10,
            [](T, T) { return 3.0; }},
        {"atan2", VM1(atan2), [](T a, T b) { return std::atan2(a, b); }, (T)-1e-3, (T)1e-3,
            -1000, 1000, [](T, T) { return 3.0; }},
    };
}

// Special values, one at each position of a short block of ordinary ones
// (so in a full vector and in the last part vector): exactly the C library's.
template <class T>
void check_specials()
{
    using L = std::numeric_limits<T>;
    const T specials[] = {0, -0.0f, L::infinity(), -L::infinity(), L::quiet_NaN(),
        L::denorm_min(), -L::denorm_min(), L::min() / 4, L::max(), -L::max(), 710, -750, 89,
        -104, (T)1e5, (T)-1e5, (T)4e4, 1, -1, 2, (T)0.5};
    const int n = 13;
    for (const Fn1<T> &f : unary_functions<T>())
        for (T s : specials)
            for (int pos = 0; pos < n; pos++)
                each_variant([&](bool v3) {
                    std::vector<T> x(n, (T)0.75), y(n);
                    x[pos] = s;
                    (v3 ? f.v3 : f.port)(x.data(), y.data(), n);
                    T want = f.c(s);
                    // whole powers of two and the logarithms of 1 come out exact
                    bool exact = !std::isfinite(want) || want == 0 || std::isnan(want) ||
                        std::fpclassify(want) == FP_SUBNORMAL ||
                        (s == 1 && std::string(f.name).compare(0, 3, "log") == 0) ||
                        (std::string(f.name) == "exp2" && s == std::floor(s));
                    if (exact)
                        EXPECT_TRUE(same(y[pos], want)) << f.name << "(" << s << ") = " << y[pos]
                                                        << ", the C library " << want
                                                        << (v3 ? " (AVX2)" : "");
                    else
                        EXPECT_LE(ulps(y[pos], want), f.bound + 1) << f.name << "(" << s << ")";
                });
    for (T s : specials)
        for (int pos = 0; pos < n; pos++)
            each_variant([&](bool v3) {
                std::vector<T> x(n, (T)0.75), si(n), co(n);
                x[pos] = s;
                (v3 ? vm::sincos<true, T> : vm::sincos<false, T>)(x.data(), si.data(), co.data(), n);
                const T ws = std::sin(s), wc = std::cos(s);
                if (!std::isfinite(s) || std::fabs(s) > (T)39000 || std::fabs(s) < (T)1e-3)
                    EXPECT_TRUE(same(si[pos], ws) && same(co[pos], wc))
                        << "sincos(" << s << ") = " << si[pos] << " " << co[pos]
                        << ", the C library " << ws << " " << wc << (v3 ? " (AVX2)" : "");
            });
    for (const Fn2<T> &f : binary_functions<T>())
        for (size_t ia = 0; ia < std::size(specials); ia++)
            for (size_t ib = 0; ib < std::size(specials); ib++)
                each_variant([&](bool v3) {
                    const T a = specials[ia], b = specials[ib];
                    const int pos = (int)((ia * 7 + ib) % n);
                    std::vector<T> x(n, (T)0.75), e(n, (T)0.5), y(n);
                    x[pos] = a, e[pos] = b;
                    (v3 ? f.v3 : f.port)(x.data(), e.data(), y.data(), n);
                    T want = f.c(a, b);
                    bool exact = !std::isfinite(want) || want == 0 ||
                        std::fpclassify(want) == FP_SUBNORMAL || !std::isfinite(a) ||
                        !std::isfinite(b) || a == 0 || b == 0;
                    if (exact)
                        EXPECT_TRUE(same(y[pos], want)) << f.name << "(" << a << ", " << b
                                                        << ") = " << y[pos] << ", the C library "
                                                        << want << (v3 ? " (AVX2)" : "");
                    else
                        EXPECT_LE(ulps(y[pos], want), f.bound(std::fabs(a), b) + 1)
                            << f.name << "(" << a << ", " << b << ")";
                });
}

} // namespace

TEST(VectorMaths, DoubleGridsAgainstTheCLibrary)
{
    std::printf("vector maths: Highway's %s target in the AVX2 variant\n",
        hwy::TargetName(ORVEX_HAVE_V3 ? HWY_AVX2 : HWY_STATIC_TARGET));
    for (const Fn1<double> &f : unary_functions<double>()) check_grid(f);
    for (const Fn2<double> &f : binary_functions<double>()) check_grid2(f);
    check_sincos<double>(-7, 7, 3);
    check_sincos<double>(-30000, 30000, 3);
    // one reduction for both: the fast reduction's whole range, and past it
    for (double hi : {7.0, 800000.0, 3e6})
        check_sincos<double>(-hi, hi, 2, vm::fast_sincos<false>, vm::fast_sincos<true>);
}

TEST(VectorMaths, FloatGridsAgainstTheCLibrary)
{
    for (const Fn1<float> &f : unary_functions<float>()) check_grid(f);
    check_sincos<float>(-7, 7, 3);
}

TEST(VectorMaths, SpecialValuesAsTheCLibraryGivesThem)
{
    check_specials<double>();
    check_specials<float>();
}

// fast_sincos at the same special values, within its 2 units of the C
// library's sine and cosine (exactly them for non-finite values, 0 and
// arguments beyond its fast reduction).
TEST(VectorMaths, FastSincosAtSpecialValues)
{
    using L = std::numeric_limits<double>;
    const double specials[] = {0, -0.0, L::infinity(), -L::infinity(), L::quiet_NaN(),
        L::denorm_min(), -L::denorm_min(), L::min() / 4, L::max(), -L::max(), 710, -750, 89,
        -104, 1e5, -1e5, 4e4, 1, -1, 2, 0.5};
    const int n = 13;
    for (double s : specials)
        for (int pos = 0; pos < n; pos++)
            each_variant([&](bool v3) {
                std::vector<double> x(n, 0.75), si(n), co(n);
                x[pos] = s;
                (v3 ? vm::fast_sincos<true> : vm::fast_sincos<false>)(x.data(), si.data(), co.data(), n);
                const double ws = std::sin(s), wc = std::cos(s);
                if (!std::isfinite(s) || std::fabs(s) > 823549 || s == 0)
                    EXPECT_TRUE(same(si[pos], ws) && same(co[pos], wc))
                        << "fast_sincos(" << s << ") = " << si[pos] << " " << co[pos]
                        << ", the C library " << ws << " " << wc << (v3 ? " (AVX2)" : "");
                else
                    EXPECT_LE(std::max(ulps(si[pos], ws), ulps(co[pos], wc)), 2.0)
                        << "fast_sincos(" << s << ")" << (v3 ? " (AVX2)" : "");
            });
}

// In place, and every length from 0 to a few vectors: the same values as
// apart and as in one long call.
TEST(VectorMaths, InPlaceAndEveryLength)
{
    std::vector<double> x = grid(-3.0, 3.0, 40);
    each_variant([&](bool v3) {
        auto f = v3 ? vm::exp<true, double> : vm::exp<false, double>;
        std::vector<double> whole(40);
        f(x.data(), whole.data(), 40);
        for (int len = 0; len <= 40; len++)
        {
            std::vector<double> a(x.begin(), x.begin() + len);
            f(a.data(), a.data(), len);
            for (int i = 0; i < len; i++) EXPECT_EQ(a[i], whole[i]) << len << " " << i;
        }
    });
}

// The functions with float results (pow2f, centsf, sincosf): every float equal to the C
// library's double rounded to float, bit for bit, over runs of consecutive
// floats (each float of a stretch), a dense grid over the whole range, the
// ends of the normal results and the special values, at every length.
namespace {

template <class F, class C>
void check_float_results(const char *name, F f, C c, const std::vector<float> &x)
{
    std::vector<float> y(x.size());
    each_variant([&](bool v3) {
        f(v3, x.data(), y.data(), (int)x.size());
        int bad = 0;
        for (size_t i = 0; i < x.size() && bad < 5; i++)
        {
            const float want = c(x[i]);
            if (!(memcmp(&want, &y[i], sizeof want) == 0 || (want != want && y[i] != y[i])))
            {
                ADD_FAILURE() << name << "(" << x[i] << ") = " << y[i] << ", the C library "
                              << want << (v3 ? " (AVX2)" : " (portable)");
                bad++;
            }
        }
        // every length, in the middle of a block
        for (int len = 0; len <= 40; len++)
        {
            std::vector<float> a(x.begin() + 1000, x.begin() + 1000 + len), b(len);
            f(v3, a.data(), b.data(), len);
            for (int i = 0; i < len; i++) EXPECT_EQ(b[i], y[1000 + i]) << name << " " << len;
        }
    });
}

std::vector<float> float_run(float from, int count)
{
    std::vector<float> x;
    for (float v = from; (int)x.size() < count; v = std::nextafter(v, INFINITY)) x.push_back(v);
    return x;
}

} // namespace

TEST(VectorMaths, FloatResultsEqualTheCLibrarysRoundedToFloat)
{
    std::vector<float> x = float_run(0.25f, 1 << 22);   // the whole binade [1/4, 1/2)
    std::vector<float> x0 = float_run(-0.01f, 1 << 20);   // through 0
    x.insert(x.end(), x0.begin(), x0.end());
    for (float from : {0.49f, 6.9f, -37.3f, 99.5f}) {
        std::vector<float> r = float_run(from, 1 << 18);
        x.insert(x.end(), r.begin(), r.end());
    }
    std::vector<float> g = grid(-170.0f, 170.0f, 1 << 20);
    x.insert(x.end(), g.begin(), g.end());
    const float inf = std::numeric_limits<float>::infinity();
    for (float v : {0.0f, -0.0f, 1e-45f, -1e-45f, 1e-40f, FLT_MIN, 1.0f, -1.0f, -125.5f, -126.0f,
             -149.0f, -149.5f, -150.0f, -151.0f, 127.0f, 127.99f, 128.0f, 1000.0f, -1000.0f,
             FLT_MAX, -FLT_MAX, inf, -inf, std::nanf("")})
        x.push_back(v);
    check_float_results(
        "pow2f",
        [](bool v3, const float *q, float *y, int n) {
            (v3 ? vm::pow2f<true> : vm::pow2f<false>)(q, y, n);
        },
        vm::pow2f_clib, x);
    // (1200 / ln 2) ln x: runs through 1, 2 and 1/2 and over a binade, a grid
    // of exponents over the normal range, the ends and the special values
    std::vector<float> r = float_run(1.0f, 1 << 23);   // the whole binade [1, 2)
    for (float from : {0.999f, 0.4999f, 1234.5f, 3e-30f})
    {
        std::vector<float> v = float_run(from, 1 << 17);
        r.insert(r.end(), v.begin(), v.end());
    }
    for (int i = 0; i < (1 << 20); i++) r.push_back(std::exp2(-126.0f + 254.0f * i / (1 << 20)));
    for (float v : {0.0f, -0.0f, -1.0f, 1e-45f, 1e-40f, FLT_MIN, 1.0f, 2.0f, 0.5f, FLT_MAX, inf,
             -inf, std::nanf("")})
        r.push_back(v);
    check_float_results(
        "centsf",
        [](bool v3, const float *a, float *y, int n) {
            (v3 ? vm::centsf<true> : vm::centsf<false>)(a, y, n);
        },
        vm::centsf_clib, r);
    // the sine and cosine: runs through 0 and past multiples of pi/2 (and
    // far out), a grid over the range the vector code takes and beyond, the
    // special values
    std::vector<float> p = float_run(1.0f, 1 << 23);   // the whole binade [1, 2)
    std::vector<float> p0 = float_run(-0.001f, 1 << 17);
    p.insert(p.end(), p0.begin(), p0.end());
    for (double turn : {1.0, 2.0, 3.0, 4.0, 1001.0, 63661.0, 127000.0})
    {
        std::vector<float> r = float_run((float)(turn * M_PI / 2) - 0.001f * (float)turn, 1 << 16);
        p.insert(p.end(), r.begin(), r.end());
    }
    std::vector<float> pg = grid(-210000.0f, 210000.0f, 1 << 20);
    p.insert(p.end(), pg.begin(), pg.end());
    for (float v : {0.0f, -0.0f, 1e-45f, -1e-40f, FLT_MIN, 1e-20f, 1.5707964f, 3.1415927f,
             199999.99f, 200000.0f, 200000.02f, 1e10f, FLT_MAX, -FLT_MAX, inf, -inf,
             std::nanf("")})
        p.push_back(v);
    auto sines = [](bool v3, const float *a, float *y, int n) {
        std::vector<float> c(n);
        (v3 ? vm::sincosf<true> : vm::sincosf<false>)(a, y, c.data(), n);
    };
    auto cosines = [](bool v3, const float *a, float *y, int n) {
        std::vector<float> s(n);
        (v3 ? vm::sincosf<true> : vm::sincosf<false>)(a, s.data(), y, n);
    };
    check_float_results("sin (sincosf)", sines,
        [](float v) {
            float s, c;
            vm::sincosf_clib(v, &s, &c);
            return s;
        },
        p);
    check_float_results("cos (sincosf)", cosines,
        [](float v) {
            float s, c;
            vm::sincosf_clib(v, &s, &c);
            return c;
        },
        p);
}
