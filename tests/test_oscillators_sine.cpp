// The frame's fast paths that the oscillators, panners and filters run on:
// the branch-free sine of a phase in cycles, its sine-and-cosine pair and
// phase wrap, and the inlined random generator (which must give the support
// library's sequence exactly).
#include "orvex_host.h"
#include "orvex_random_ref.h"
#include "orvex_shared.h"
#include "orvex_fastmath.h"
#include "orvex_simd.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

double ref_sin(double p)
{
    return std::sin(2.0 * M_PI * p);
}

} // namespace

TEST(FastSine, CloseToTheSineOverADenseGrid)
{
    // one cycle densely, and phases of several cycles either side of it
    double worst = 0, worst_at = 0;
    const int N = 2000003;
    for (int i = 0; i <= N; i++)
    {
        double p = (double)i / N;
        double e = std::fabs(orvex_sin2pi(p) - ref_sin(p));
        if (e > worst) worst = e, worst_at = p;
    }
    for (int i = 0; i <= N; i++)
    {
        double p = -5.0 + 10.0 * i / N;
        double e = std::fabs(orvex_sin2pi(p) - ref_sin(p));
        if (e > worst) worst = e, worst_at = p;
    }
    EXPECT_LT(worst, 2e-8) << "at phase " << worst_at;
}

TEST(FastSine, QuarterPointsAreExact)
{
    // k / 4 cycles for k over several turns: 0, 1, 0, -1, ... exactly, and
    // the zeros are +0
    const double want[4] = {0.0, 1.0, 0.0, -1.0};
    for (int k = -40; k <= 40; k++)
    {
        double v = orvex_sin2pi(k / 4.0);
        EXPECT_EQ(v, want[((k % 4) + 4) % 4]) << k << "/4";
        if (v == 0.0) EXPECT_FALSE(std::signbit(v)) << k << "/4 gives -0";
        double s, c;
        orvex_sincos2pi(k / 4.0, &s, &c);
        EXPECT_EQ(s, want[((k % 4) + 4) % 4]) << k << "/4";
        EXPECT_EQ(c, want[((k % 4) + 5) % 4]) << k << "/4";
    }
}

TEST(FastSine, PhasesWithoutAPlaceInTheCycleGiveZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double p : {std::nan(""), inf, -inf, 1e300, -1e300, 0x1p60, -0x1p49})
    {
        EXPECT_EQ(orvex_sin2pi(p), 0.0) << p;
        EXPECT_EQ(orvex_sin2pi(orvex_wrap_phase(p)), 0.0) << p;
    }
}

TEST(FastSine, SineAndCosineFromOneEvaluation)
{
    double worst_s = 0, worst_c = 0;
    const int N = 1000003;
    for (int i = 0; i <= N; i++)
    {
        double p = -1.5 + 3.0 * i / N;
        double s, c;
        orvex_sincos2pi(p, &s, &c);
        worst_s = std::max(worst_s, std::fabs(s - ref_sin(p)));
        worst_c = std::max(worst_c, std::fabs(c - std::cos(2.0 * M_PI * p)));
    }
    EXPECT_LT(worst_s, 1e-11);
    EXPECT_LT(worst_c, 1e-11);
    // small angles (low filter frequencies) keep their relative precision
    for (double p : {1e-12, 3e-9, 2.5e-6, 1e-4})
    {
        double s, c;
        orvex_sincos2pi(p, &s, &c);
        EXPECT_NEAR(s / ref_sin(p), 1.0, 1e-12) << p;
    }
}

TEST(FastSine, WrapIsThePhaseMinusItsFloor)
{
    // float phases, as sin~ gets them: x - floor(x) in double, exactly,
    // including a tiny negative phase that rounds up to 1.0
    std::vector<float> xs = {0.0f, -0.0f, 0.25f, 0.999999f, 1.0f, 1.25f, -0.25f, -0.75f,
        -1e-20f, -1e-7f, 123.456f, -98765.4321f, 16777215.0f, 3e7f, -3e7f};
    for (int i = 0; i < 20000; i++) xs.push_back((float)(std::sin(i * 1.7) * std::pow(10.0, i % 9 - 3)));
    for (float f : xs)
    {
        double x = f;
        EXPECT_EQ(orvex_wrap_phase(x), x - std::floor(x)) << f;
    }
    EXPECT_EQ(orvex_wrap_phase(-1e-20), 1.0);
}

namespace {

typedef t_float (*frand_fn)(uint32_t *, uint32_t *, uint32_t *);

frand_fn library_frand()
{
    void *h = orvex_test::load_library(orvex_test::Host::shared_library());
    return (frand_fn)orvex_test::library_symbol(h, "random_frand");
}

} // namespace

TEST(InlineRandom, SameSequenceAsTheLibrary)
{
    frand_fn frand = library_frand();
    ASSERT_NE(frand, nullptr);
    // the last start crosses the wrap of the count's low word (a new key)
    for (t_random_state start : {t_random_state{2u, 7u, 13u}, t_random_state{12345u, 0u, 99u},
             t_random_state{0xFFFFF000u, 3u, 0xdeadbeefu}})
    {
        t_random_state lib = start, one = start, run = start, bitrun = start;
        const int total = 5000;
        std::vector<t_float> want(total), fill(total);
        std::vector<uint32_t> wantbits(total), bits(total);
        orvex_test::Model model(start);
        for (int i = 0; i < total; i++) wantbits[i] = model.bits();
        for (t_float &v : want) v = frand(&lib.s1, &lib.s2, &lib.s3);
        for (int i = 0; i < total; i++) EXPECT_EQ(orvex_random_frand(&one), want[i]) << i;
        // in runs of uneven lengths, as the perform routines draw them
        for (int i = 0, len = 1; i < total; i += len, len = len % 97 + 1)
            orvex::random_fill(&run, fill.data() + i, std::min(len, total - i));
        EXPECT_EQ(fill, want);
        for (int i = 0, len = 5; i < total; i += len, len = len % 101 + 1)
            orvex::random_bits(&bitrun, bits.data() + i, std::min(len, total - i));
        EXPECT_EQ(bits, wantbits);
#if ORVEX_HAVE_V3
        if (orvex::cpu_has_v3())
        {
            t_random_state run3 = start, bitrun3 = start;
            std::vector<t_float> fill3(total);
            std::vector<uint32_t> bits3(total);
            for (int i = 0, len = 3; i < total; i += len, len = len % 89 + 1)
                orvex::random_fill_v3(&run3, fill3.data() + i, std::min(len, total - i));
            for (int i = 0, len = 9; i < total; i += len, len = len % 83 + 1)
                orvex::random_bits_v3(&bitrun3, bits3.data() + i, std::min(len, total - i));
            EXPECT_EQ(fill3, want);
            EXPECT_EQ(bits3, wantbits);
            EXPECT_TRUE(model.same_state(run3));
            EXPECT_TRUE(model.same_state(bitrun3));
        }
#endif
        EXPECT_TRUE(model.same_state(one));
        EXPECT_TRUE(model.same_state(run));
        EXPECT_TRUE(model.same_state(bitrun));
    }
}

// The double-precision scalar sine and cosine of the serial recursions
// against the C library on dense grids: in radians over the range a phase
// reaches within a block and far beyond it, in cycles likewise, and near the
// multiples of pi/2 where the argument reduction matters most. The error is
// counted in units of the last place of the C library's result (at least
// the spacing at 2^-1022, so that zeros are no trouble).
static double ulps(double got, double want)
{
    double ulp = std::max(std::fabs(std::nextafter(want, INFINITY) - want), 4.9e-324);
    return std::fabs(got - want) / ulp;
}

TEST(FastSine, WithinTwoUlpsOfTheLibrary)
{
    struct Range
    {
        double lo, hi;
        bool cycles;
    };
    const Range ranges[] = {{-7.0, 7.0, false}, {-1e5, 1e5, false}, {-800000.0, 800000.0, false},
        {-1e-6, 1e-6, false}, {-2.0, 2.0, true}, {-1e5, 1e5, true}, {-1e-7, 1e-7, true}};
    for (const Range &rg : ranges)
    {
        const int n = 1000000;
        double worst_s = 0, worst_c = 0;
        for (int i = 0; i <= n; i++)
        {
            const double x = rg.lo + (rg.hi - rg.lo) * i / n;
            double s, c, ws, wc;
            if (rg.cycles)
            {
                orvex::fast_sincos2pi(x, &s, &c);
                ws = std::sin(2 * M_PI * x), wc = std::cos(2 * M_PI * x);
                // the C library sees 2 pi x rounded: allow for that rounding
                // (one unit of 2 pi x times the slope of at most 1)
                const double arg_ulp = std::fabs(std::nextafter(2 * M_PI * x, INFINITY) - 2 * M_PI * x);
                EXPECT_LE(std::fabs(s - ws), 2 * arg_ulp + 2 * std::fabs(std::nextafter(ws, INFINITY) - ws)) << x;
                EXPECT_LE(std::fabs(c - wc), 2 * arg_ulp + 2 * std::fabs(std::nextafter(wc, INFINITY) - wc)) << x;
                EXPECT_EQ(orvex::fast_sin2pi(x), s);
                continue;
            }
            orvex::fast_sincos(x, &s, &c);
            ws = std::sin(x), wc = std::cos(x);
            worst_s = std::max(worst_s, ulps(s, ws));
            worst_c = std::max(worst_c, ulps(c, wc));
            EXPECT_EQ(orvex::fast_sin(x), s);
        }
        EXPECT_LE(worst_s, 2.0) << rg.lo << " .. " << rg.hi;
        EXPECT_LE(worst_c, 2.0) << rg.lo << " .. " << rg.hi;
    }
    // next to the multiples of pi/2, where the result is near 0: within 2
    // units of it, or 1e-22 (far below what a float output can tell)
    double worst = 0;
    for (int k = -20000; k <= 20000; k++)
        for (int d = -8; d <= 8; d++)
        {
            double x = k * M_PI_2;
            for (int j = 0; j < std::abs(d); j++) x = std::nextafter(x, d > 0 ? INFINITY : -INFINITY);
            double s, c;
            orvex::fast_sincos(x, &s, &c);
            for (double e : {ulps(s, std::sin(x)), ulps(c, std::cos(x))})
                if (e > 2.0 && std::fabs(s - std::sin(x)) + std::fabs(c - std::cos(x)) > 1e-22)
                    worst = std::max(worst, e);
        }
    EXPECT_LE(worst, 2.0);
    // past the fast range: the C library
    for (double x : {1e6, -3e7, 1e300, (double)INFINITY, (double)NAN})
    {
        double s, c;
        orvex::fast_sincos(x, &s, &c);
        EXPECT_TRUE((s == std::sin(x) && c == std::cos(x)) || (std::isnan(s) && std::isnan(std::sin(x)))) << x;
    }
}

#if ORVEX_HAVE_V3
// The fused sines of the AVX2 variants (fast_sincos_fma, fast_sin4_fma)
// against the C library as fast_sincos is: within 2 units on dense grids,
// below 16 (two parts of pi/2) and beyond (three), next to the multiples of
// pi/2, with the quarter turns counted from a hint (the argument before a
// rounding to single precision, as ikeda~ gives it), and the lanes.
__attribute__((target("avx2,fma"))) static void sin4_fma(const double *x, double *out)
{
    _mm256_storeu_pd(out, orvex::fast_sin4_fma(_mm256_loadu_pd(x)));
}

TEST(FastSine, FusedWithinTwoUlpsOfTheLibrary)
{
    if (!orvex::cpu_has_v3())
        FAIL() << "this processor has no AVX2 and FMA: the fused sines cannot run";
    for (double hi : {15.4, 1e3, 800000.0})
    {
        const int n = 1000000;
        double worst = 0;
        for (int i = 0; i <= n; i++)
        {
            const double x = -hi + 2 * hi * i / n;
            double s, c;
            orvex::fast_sincos_fma(x, x, &s, &c);
            worst = std::max({worst, ulps(s, std::sin(x)), ulps(c, std::cos(x))});
            // a single-precision argument, counted from the double it came from
            const double xf = (float)x;
            orvex::fast_sincos_fma(xf, x, &s, &c);
            worst = std::max({worst, ulps(s, std::sin(xf)), ulps(c, std::cos(xf))});
        }
        EXPECT_LE(worst, 2.0) << "up to " << hi;
    }
    double worst = 0;
    for (int k = -20000; k <= 20000; k++)
        for (int d = -8; d <= 8; d++)
        {
            double x = k * M_PI_2;
            for (int j = 0; j < std::abs(d); j++) x = std::nextafter(x, d > 0 ? INFINITY : -INFINITY);
            double s, c, lanes[4] = {x, x, x, x}, s4[4];
            orvex::fast_sincos_fma(x, x, &s, &c);
            sin4_fma(lanes, s4);
            for (double e : {ulps(s, std::sin(x)), ulps(c, std::cos(x)), ulps(s4[0], std::sin(x))})
                if (e > 2.0 && std::fabs(s - std::sin(x)) + std::fabs(c - std::cos(x)) > 1e-22)
                    worst = std::max(worst, e);
        }
    EXPECT_LE(worst, 2.0);
    // lanes of mixed reach: all below 16, one beyond, one past the fast range
    worst = 0;
    for (int i = 0; i < 100000; i++)
    {
        const double sets[3][4] = {{-15.0 + i * 3e-4, i * 1.37e-4, -i * 8e-5, 1e-9 * i},
            {-20.0 + i * 4e-4, i * 1.37e-2, -i * 8.1, 1e-9 * i}, {i * 0.3, 1e7, -2.5, 3e9}};
        for (const auto &x : sets)
        {
            double got[4];
            sin4_fma(x, got);
            for (int l = 0; l < 4; l++) worst = std::max(worst, ulps(got[l], std::sin(x[l])));
        }
    }
    EXPECT_LE(worst, 2.0);
    for (double x : {1e6, -3e7, 1e300, (double)INFINITY, (double)NAN})
    {
        double s, c;
        orvex::fast_sincos_fma(x, x, &s, &c);
        EXPECT_TRUE((s == std::sin(x) && c == std::cos(x)) || (std::isnan(s) && std::isnan(std::sin(x)))) << x;
    }
}
#endif

// Four sines at once: the portable path gives fast_sin's values exactly,
// the AVX2 lanes (whose polynomials may fuse) stay within 2 units of the C
// library's, and a lane past the fast range sends all four to fast_sin.
TEST(FastSine, FourLanesAsOne)
{
    double worst = 0;
    for (int i = 0; i < 100000; i++)
    {
        const double x[4] = {-20.0 + i * 4e-4, i * 1.37e-2, -i * 8.1, 1e-9 * i};
        double got[4], got3[4];
        orvex::fast_sin4(x, got);
        for (int l = 0; l < 4; l++)
            if (got[l] != orvex::fast_sin(x[l])) FAIL() << x[l];
#if ORVEX_HAVE_V3
        if (orvex::cpu_has_v3())
        {
            orvex::fast_sin4_v3(x, got3);
            for (int l = 0; l < 4; l++) worst = std::max(worst, ulps(got3[l], std::sin(x[l])));
        }
#endif
    }
    EXPECT_LE(worst, 2.0);
#if ORVEX_HAVE_V3
    if (orvex::cpu_has_v3())
    {
        const double far[4] = {1e7, 0.5, -3e9, (double)NAN};
        double got[4];
        orvex::fast_sin4_v3(far, got);
        EXPECT_EQ(got[0], std::sin(1e7));
        EXPECT_EQ(got[2], std::sin(-3e9));
        EXPECT_TRUE(std::isnan(got[3]));
    }
#endif
}
