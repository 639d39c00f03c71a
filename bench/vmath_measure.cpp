// orvex_vmath_measure: speed and accuracy of the vector maths of
// frame/orvex_vmath.h (Highway), beside the C library and, where the build
// found it, SLEEF's AVX2 functions (1.0-ulp variants). For each function and
// input range: 2^20 inputs, the largest error against the C library in units
// in the last place of a double, how many results rounded to float differ from
// the C library's rounded to float, and ns per value over 64-value chunks on
// one core. Not a test: the figures of the README's "Vector maths" come from
// it (built with ORVEX_BENCH: cmake --build <build> --target orvex_vmath_measure).
#include "orvex_vmath.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#if !defined(ORVEX_HAVE_SLEEF) || !ORVEX_HAVE_V3
#undef ORVEX_HAVE_SLEEF
// Defined as 0, not left undefined, because main also uses the name in an ordinary conditional
// expression, where the preprocessor's default of 0 does not apply.
#define ORVEX_HAVE_SLEEF 0   // its AVX2 functions only
#endif

#if ORVEX_HAVE_SLEEF
// sleef.h declares its AVX2 functions only where the whole file is compiled
// for AVX; this program is not (its portable rows must run anywhere)
extern "C" {
// Returned by value from the library's sincos function, so size and member order must match the
// library's own type. main stores x as the sine and y as the cosine.
typedef struct
{
    __m256d x, y;
} Sleef___m256d_2;
// The expansion ends in its own semicolon, so the uses below carry none.
#define ORVEX_SLEEF_1(f) __m256d f(__m256d);
#define ORVEX_SLEEF_2(f) __m256d f(__m256d, __m256d);
ORVEX_SLEEF_1(Sleef_expd4_u10avx2)
ORVEX_SLEEF_1(Sleef_exp2d4_u10avx2)
ORVEX_SLEEF_1(Sleef_logd4_u10avx2)
ORVEX_SLEEF_1(Sleef_log2d4_u10avx2)
ORVEX_SLEEF_1(Sleef_log10d4_u10avx2)
ORVEX_SLEEF_1(Sleef_sinhd4_u10avx2)
ORVEX_SLEEF_1(Sleef_tand4_u10avx2)
ORVEX_SLEEF_1(Sleef_sqrtd4_u05avx2)
ORVEX_SLEEF_2(Sleef_powd4_u10avx2)
ORVEX_SLEEF_2(Sleef_atan2d4_u10avx2)
Sleef___m256d_2 Sleef_sincosd4_u10avx2(__m256d);
}
#endif

namespace {

// kCount must stay a multiple of kChunk: 2^20 / 64 gives 16384 full chunks, and no loop here
// handles a remainder. kChunk in turn must stay a multiple of 4 for the SLEEF loops, which step by
// one AVX2 vector.
constexpr int kCount = 1 << 20, kChunk = 64, kRepeat = 5;

using Fn1 = std::function<void(const double *, double *, int)>;
using Fn2 = std::function<void(const double *, const double *, double *, int)>;

// The distance from got to want in units in the last place of want.
double ulps(double got, double want)
{
    // Where the C library gives NaN, a NaN result counts as exact and anything else gets 1e300, a
    // value that stands out in the table.
    if (std::isnan(want)) return std::isnan(got) ? 0 : 1e300;
    // Comes before the infinity test so that two equal infinities give 0 and not 1e300. It also
    // makes +0 and -0 equal.
    if (got == want) return 0;
    if (std::isinf(want) || std::isinf(got)) return 1e300;
    // The unit is the step from |want| to the next larger double. For want = 1 it is 2^-52, so a
    // result of 1 + 2^-52 is 1 ulp off and 1 - 2^-53 is 0.5 off. For want = 0 it is the smallest
    // subnormal, so even a tiny nonzero result gives a huge figure.
    double u = std::nextafter(std::fabs(want), INFINITY) - std::fabs(want);
    return std::fabs(got - want) / u;
}

// The C library's rows are built as Row{0, 0, ns}: it is the reference, so both of its error
// figures are zero by definition.
struct Row
{
    double ulp_max = 0;
    long float_diffs = 0;
    double ns = 0;
};

// Times f over the inputs in chunks (the best of a few repeats).
template <class F>
double time_chunks(F f)
{
    // Larger than any real timing, so the first repeat replaces it.
    double best = 1e300;
    for (int r = 0; r < kRepeat; r++)
    {
        auto t0 = std::chrono::steady_clock::now();
        // f gets only the start index and must itself handle the kChunk values from there. Each
        // repeat rewrites the same outputs, so the arrays are complete when this function returns.
        for (int i = 0; i < kCount; i += kChunk) f(i);
        auto t1 = std::chrono::steady_clock::now();
        // Total nanoseconds over the number of inputs: a pass of 2097152 ns counts as 2 ns per
        // value. Taking the minimum drops repeats slowed by other work on the machine.
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / kCount);
    }
    return best;
}

// Both vectors must hold kCount values and want must already be filled. The time is only carried
// along into the row.
Row compare(const std::vector<double> &got, const std::vector<double> &want, double ns)
{
    Row r;
    r.ns = ns;
    for (int i = 0; i < kCount; i++)
    {
        r.ulp_max = std::max(r.ulp_max, ulps(got[i], want[i]));
        // A float keeps 24 significant bits of a double's 53, so an error of an ulp or so changes
        // the rounded value only when the double lies very near the midpoint between two floats.
        float a = (float)got[i], b = (float)want[i];
        // A value unequal to itself is NaN. Two NaNs count as the same, a NaN on one side only as
        // a difference.
        if (!(a == b || (a != a && b != b))) r.float_diffs++;
    }
    return r;
}

void print(const char *fn, const char *range, const char *how, const Row &r)
{
    std::printf("| %-7s | %-22s | %-16s | %6.2f | %8.2f | %6ld |\n", fn, range, how, r.ns,
        r.ulp_max, r.float_diffs);
}

// The tables in main fill this by position, and HWY1 supplies port and v3 together, so the member
// order must match. An empty sleef means the row is left out.
struct Case1
{
    const char *fn, *range;
    double (*c)(double);
    Fn1 port, v3, sleef;
    std::function<double(std::mt19937_64 &)> draw;
};

struct Case2
{
    const char *fn, *range;
    double (*c)(double, double);
    Fn2 port, v3, sleef;
    std::function<double(std::mt19937_64 &)> draw_a, draw_b;
};

// The C library pass goes first because it fills want, against which the later variants are
// compared.
void run1(const Case1 &k)
{
    // The fixed seed gives the same inputs on every run, so error figures can be compared between
    // builds.
    std::mt19937_64 g(12345);
    std::vector<double> x(kCount), want(kCount), got(kCount);
    for (double &v : x) v = k.draw(g);
    double ns = time_chunks([&](int i) {
        // One call through a pointer per value, whereas the other variants get one call per 64
        // values.
        for (int j = i; j < i + kChunk; j++) want[j] = k.c(x[j]);
    });
    print(k.fn, k.range, "C library", Row{0, 0, ns});
    auto one = [&](const char *how, const Fn1 &f) {
        // An empty std::function tests false; calling it would throw.
        if (!f) return;
        double t = time_chunks([&](int i) { f(&x[i], &got[i], kChunk); });
        print(k.fn, k.range, how, compare(got, want, t));
    };
    one("portable variant", k.port);
    // The processor is asked first, since running AVX2 code on one that lacks it would stop the
    // program with an illegal instruction.
    if (orvex::cpu_has_v3()) one("Highway AVX2", k.v3);
    if (orvex::cpu_has_v3()) one("SLEEF AVX2", k.sleef);
}

void run2(const Case2 &k)
{
    std::mt19937_64 g(12345);
    std::vector<double> a(kCount), b(kCount), want(kCount), got(kCount);
    // The comma operator fixes the order, a before b, so the shared generator deals out the same
    // pairs each time.
    for (int i = 0; i < kCount; i++) a[i] = k.draw_a(g), b[i] = k.draw_b(g);
    double ns = time_chunks([&](int i) {
        for (int j = i; j < i + kChunk; j++) want[j] = k.c(a[j], b[j]);
    });
    print(k.fn, k.range, "C library", Row{0, 0, ns});
    auto one = [&](const char *how, const Fn2 &f) {
        if (!f) return;
        double t = time_chunks([&](int i) { f(&a[i], &b[i], &got[i], kChunk); });
        print(k.fn, k.range, how, compare(got, want, t));
    };
    one("portable variant", k.port);
    if (orvex::cpu_has_v3()) one("Highway AVX2", k.v3);
    if (orvex::cpu_has_v3()) one("SLEEF AVX2", k.sleef);
}

std::function<double(std::mt19937_64 &)> uniform(double lo, double hi)
{
    // lo and hi are captured by value because the returned function outlives this call.
    return [lo, hi](std::mt19937_64 &g) { return std::uniform_real_distribution<double>(lo, hi)(g); };
}
// log-uniform over [lo, hi], both positive
std::function<double(std::mt19937_64 &)> logu(double lo, double hi)
{
    return [lo, hi](std::mt19937_64 &g) {
        // Each decade gets an equal share: over [1e-30, 1e30] one sixtieth of the inputs each. A
        // plain uniform draw would put about nine tenths of them in the top decade.
        return std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(g));
    };
}

// Expands to two initialisers, the false instance and then the true one, for the neighbouring
// members port and v3.
#define HWY1(name) \
    [](const double *x, double *y, int n) { orvex::vmath::name<false>(x, y, n); }, \
    [](const double *x, double *y, int n) { orvex::vmath::name<true>(x, y, n); }
#define HWY2(name) \
    [](const double *a, const double *b, double *y, int n) { orvex::vmath::name<false>(a, b, y, n); }, \
    [](const double *a, const double *b, double *y, int n) { orvex::vmath::name<true>(a, b, y, n); }

#if ORVEX_HAVE_SLEEF
// The inner lambda carries the target attribute, so the intrinsics compile although the rest of
// the program is not built for AVX2. n must be a multiple of 4, or the last load and store would
// run past the chunk. Unaligned access is used because a vector's storage need not be 32-byte
// aligned.
#define SLEEF1(f)                                                                           \
    [](const double *x, double *y, int n) {                                                 \
        [&]() __attribute__((target("avx2,fma"))) {                                         \
            for (int i = 0; i < n; i += 4) _mm256_storeu_pd(y + i, f(_mm256_loadu_pd(x + i))); \
        }();                                                                                \
    }
#define SLEEF2(f)                                                                           \
    [](const double *a, const double *b, double *y, int n) {                                \
        [&]() __attribute__((target("avx2,fma"))) {                                         \
            for (int i = 0; i < n; i += 4)                                                  \
                _mm256_storeu_pd(y + i, f(_mm256_loadu_pd(a + i), _mm256_loadu_pd(b + i)));  \
        }();                                                                                \
    }
#else
// Gives an empty std::function, so the case tables need no #if of their own.
#define SLEEF1(f) nullptr
#define SLEEF2(f) nullptr
#endif

double c_sin(double x) { return std::sin(x); }
double c_cos(double x) { return std::cos(x); }

// The functions with float results (pow2f, centsf, sincosf): ns per value
// of the C library's formula, of the same through Highway's double function
// (what the objects ran before), and of the checked function; how many floats
// differ from the C library's.
void float_results()
{
    namespace vm = orvex::vmath;
    std::printf("\n| fn      | range                  | how              |  ns/v  | float≠ |\n");
    std::printf("|---|---|---|---|---|\n");
    struct F
    {
        const char *fn, *range;
        float lo, hi;
        bool log;
    };
    // Up to ±120 the powers of two stay normal floats, whose exponents run from -126 to 127.
    const F fs[] = {{"pow2f", "q [-2, 2]", -2, 2, false}, {"pow2f", "q [-120, 120]", -120, 120, false},
        {"centsf", "[1e-6, 1e6] log-unif.", 1e-6f, 1e6f, true},
        {"sincosf", "[-7, 7]", -7, 7, false}, {"sincosf", "[-30000, 30000]", -30000, 30000, false}};
    for (const F &f : fs)
    {
        std::mt19937_64 g(99);
        std::vector<float> x(kCount), y(kCount), y2(kCount), w(kCount), w2(kCount);
        for (float &v : x)
            v = f.log ? (float)std::exp(std::uniform_real_distribution<double>(std::log(f.lo),
                            std::log(f.hi))(g))
                      : (float)std::uniform_real_distribution<double>(f.lo, f.hi)(g);
        // Chosen by first letter, with sincosf as the fallback, so a function added to the table
        // needs its own test here.
        const int kind = f.fn[0] == 'p' ? 0 : f.fn[0] == 'c' ? 1 : 2;   // pow2f, centsf, sincosf
        // Fills w, and w2 for sincosf; this reference must be complete before count is called.
        auto clib = [&](int i) {
            if (kind == 0)
                for (int j = i; j < i + kChunk; j++) w[j] = vm::pow2f_clib(x[j]);
            else if (kind == 1)
                for (int j = i; j < i + kChunk; j++) w[j] = vm::centsf_clib(x[j]);
            else
                for (int j = i; j < i + kChunk; j++) vm::sincosf_clib(x[j], &w[j], &w2[j]);
        };
        // For sincosf the sine and cosine are counted separately, so one input can add 2.
        auto count = [&]() {
            long d = 0;
            for (int i = 0; i < kCount; i++)
                d += !(y[i] == w[i] || (y[i] != y[i] && w[i] != w[i])) +
                    (kind == 2 && !(y2[i] == w2[i] || (y2[i] != y2[i] && w2[i] != w2[i])));
            return d;
        };
        std::printf("| %-7s | %-22s | %-16s | %6.2f | %6s |\n", f.fn, f.range, "C library",
            time_chunks(clib), "");
        if (!orvex::cpu_has_v3()) continue;
        double d[kChunk], e[kChunk], e2[kChunk];
        // Timed in a statement of its own: the order in which printf's arguments are evaluated is
        // unspecified, and count must read y after it is written.
        const double t_hwy = time_chunks([&](int i) {
            // exp of x times this factor is 2^x: for x = 1, exp gets 0.693147 and returns 2.
            const double k = kind == 0 ? 0.693147180559945309417232121458 : 1.0;
            for (int j = 0; j < kChunk; j++) d[j] = (double)x[i + j] * k;
            if (kind == 0) vm::exp<true>(d, e, kChunk);
            else if (kind == 1) vm::log<true>(d, e, kChunk);
            else vm::sincos<true>(d, e, e2, kChunk);
            // Scales the natural logarithm: for x = 2, 0.693147 times 1731.234 gives 1200.
            const double m = kind == 1 ? 1731.23404906675624 : 1.0;
            for (int j = 0; j < kChunk; j++) y[i + j] = (float)(m * e[j]);
            if (kind == 2)
                for (int j = 0; j < kChunk; j++) y2[i + j] = (float)e2[j];
        });
        std::printf("| %-7s | %-22s | %-16s | %6.2f | %6ld |\n", f.fn, f.range,
            "Highway, double", t_hwy, count());
        // Overwrites y and y2, so the previous row has to be counted and printed before this.
        const double t = time_chunks([&](int i) {
            if (kind == 0) vm::pow2f<true>(&x[i], &y[i], kChunk);
            else if (kind == 1) vm::centsf<true>(&x[i], &y[i], kChunk);
            else vm::sincosf<true>(&x[i], &y[i], &y2[i], kChunk);
        });
        std::printf("| %-7s | %-22s | %-16s | %6.2f | %6ld |\n", f.fn, f.range, "checked AVX2", t,
            count());
    }
}

} // namespace

// One-argument cases run from a table, then sincos by hand because its two results fit neither
// case type, then the two-argument cases and the float functions.
int main()
{
    std::printf("vector maths: Highway %s; portable variant: %s%s\n",
        orvex::cpu_has_v3() ? "AVX2" : "(no AVX2 on this processor)",
        ORVEX_HAVE_V3 ? "the C library" : hwy::TargetName(HWY_STATIC_TARGET),
        ORVEX_HAVE_SLEEF ? "; SLEEF 1.0-ulp AVX2" : "");
    std::printf("| fn      | range                  | how              |  ns/v  | max ulp  | float≠ |\n");
    std::printf("|---|---|---|---|---|---|\n");
    // The range text is written by hand beside the draw function, so change both together. The
    // range of ±700 keeps exp finite, as a double overflows just above 709.
    const Case1 ones[] = {
        {"exp", "[-700, 700]", [](double x) { return std::exp(x); }, HWY1(exp),
            SLEEF1(Sleef_expd4_u10avx2), uniform(-700, 700)},
        {"exp", "[-16.2, 16.2] (±140 dB)", [](double x) { return std::exp(x); }, HWY1(exp),
            SLEEF1(Sleef_expd4_u10avx2), uniform(-16.2, 16.2)},
        {"exp2", "[-30, 30]", [](double x) { return std::exp2(x); }, HWY1(exp2),
            SLEEF1(Sleef_exp2d4_u10avx2), uniform(-30, 30)},
        {"log", "[1e-30, 1e30] log-unif.", [](double x) { return std::log(x); }, HWY1(log),
            SLEEF1(Sleef_logd4_u10avx2), logu(1e-30, 1e30)},
        {"log", "[0.5, 2]", [](double x) { return std::log(x); }, HWY1(log),
            SLEEF1(Sleef_logd4_u10avx2), uniform(0.5, 2)},
        {"log2", "[1e-30, 1e30] log-unif.", [](double x) { return std::log2(x); }, HWY1(log2),
            SLEEF1(Sleef_log2d4_u10avx2), logu(1e-30, 1e30)},
        {"log10", "[1e-30, 1e30] log-unif.", [](double x) { return std::log10(x); }, HWY1(log10),
            SLEEF1(Sleef_log10d4_u10avx2), logu(1e-30, 1e30)},
        {"sinh", "[-20, 20]", [](double x) { return std::sinh(x); }, HWY1(sinh),
            SLEEF1(Sleef_sinhd4_u10avx2), uniform(-20, 20)},
        {"tan", "[-1.57, 1.57]", [](double x) { return std::tan(x); }, HWY1(tan),
            SLEEF1(Sleef_tand4_u10avx2), uniform(-1.57, 1.57)},
        {"tan", "[0, 0.5] (pi f / sr)", [](double x) { return std::tan(x); }, HWY1(tan),
            SLEEF1(Sleef_tand4_u10avx2), uniform(0, 0.5)},
        {"sqrt", "[0, 1e6]", [](double x) { return std::sqrt(x); }, HWY1(sqrt),
            SLEEF1(Sleef_sqrtd4_u05avx2), uniform(0, 1e6)},
    };
    for (const Case1 &k : ones) run1(k);
    // sine and cosine from one sincos call, each compared on its own
    for (auto range : {std::pair<double, double>{-7, 7}, {-30000, 30000}})
    {
        std::mt19937_64 g(777);
        std::vector<double> x(kCount), s(kCount), c(kCount), ws(kCount), wc(kCount);
        for (double &v : x) v = std::uniform_real_distribution<double>(range.first, range.second)(g);
        char label[40];
        std::snprintf(label, sizeof label, "[%g, %g]", range.first, range.second);
        // Times sine and cosine together, so ns per value here means per input pair of results, as
        // in the sincos rows below.
        double ns = time_chunks([&](int i) {
            for (int j = i; j < i + kChunk; j++) ws[j] = c_sin(x[j]), wc[j] = c_cos(x[j]);
        });
        print("sincos", label, "C library", Row{0, 0, ns});
        for (int v3 = 0; v3 < 2; v3++)
        {
            if (v3 && !orvex::cpu_has_v3()) break;
            double t = time_chunks([&](int i) {
                if (v3) orvex::vmath::sincos<true>(&x[i], &s[i], &c[i], kChunk);
                else orvex::vmath::sincos<false>(&x[i], &s[i], &c[i], kChunk);
            });
            Row rs = compare(s, ws, t), rc = compare(c, wc, t);
            // One row covers both outputs: the worse of the two errors, and the sum of the float
            // differences.
            rs.ulp_max = std::max(rs.ulp_max, rc.ulp_max);
            rs.float_diffs += rc.float_diffs;
            print("sincos", label, v3 ? "Highway AVX2" : "portable variant", rs);
        }
#if ORVEX_HAVE_SLEEF
        if (orvex::cpu_has_v3())
        {
            // The attribute sits on the lambda for the same reason as in SLEEF1.
            auto f = [&](int i) __attribute__((target("avx2,fma"))) {
                for (int j = i; j < i + kChunk; j += 4)
                {
                    Sleef___m256d_2 r = Sleef_sincosd4_u10avx2(_mm256_loadu_pd(&x[j]));
                    _mm256_storeu_pd(&s[j], r.x);
                    _mm256_storeu_pd(&c[j], r.y);
                }
            };
            double t = time_chunks(f);
            Row rs = compare(s, ws, t), rc = compare(c, wc, t);
            rs.ulp_max = std::max(rs.ulp_max, rc.ulp_max);
            rs.float_diffs += rc.float_diffs;
            print("sincos", label, "SLEEF AVX2", rs);
        }
#endif
    }
    // draw_a feeds the first argument: the base for pow, y for atan2. With bases in [1e-6, 1e6]
    // and exponents in [-3, 3] the powers stay within 1e-18 to 1e18, well inside a float's range.
    const Case2 twos[] = {
        {"pow", "x [1e-6, 1e6], e [-3, 3]", [](double a, double b) { return std::pow(a, b); },
            HWY2(pow), SLEEF2(Sleef_powd4_u10avx2), logu(1e-6, 1e6), uniform(-3, 3)},
        {"pow", "x [0, 1], e [0.1, 10]", [](double a, double b) { return std::pow(a, b); },
            HWY2(pow), SLEEF2(Sleef_powd4_u10avx2), uniform(0, 1), uniform(0.1, 10)},
        {"atan2", "y, x [-10, 10]", [](double a, double b) { return std::atan2(a, b); },
            HWY2(atan2), SLEEF2(Sleef_atan2d4_u10avx2), uniform(-10, 10), uniform(-10, 10)},
    };
    for (const Case2 &k : twos) run2(k);
    float_results();
    return 0;
}
