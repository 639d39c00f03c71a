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
                if constexpr (sizeof(T) == 8)
                {
                    vm::fast_sincos<false>(x.data(), si.data(), co.data(), n);
                    if (v3) vm::fast_sincos<true>(x.data(), si.data(), co.data(), n);
                    if (!std::isfinite(s) || std::fabs(s) > (T)823549 || s == 0)
                        EXPECT_TRUE(same(si[pos], ws) && same(co[pos], wc))
                            << "fast_sincos(" << s << ") = " << si[pos] << " " << co[pos]
                            << ", the C library " << ws << " " << wc << (v3 ? " (AVX2)" : "");
                    else
                        EXPECT_LE(std::max(ulps(si[pos], ws), ulps(co[pos], wc)), 2.0)
                            << "fast_sincos(" << s << ")" << (v3 ? " (AVX2)" : "");
                }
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
