// The support library: sine table, random generators, fade and pan curves,
// spline interpolation, connection detection and lookup by class name.
#include "orvex_host.h"
#include "orvex_random_ref.h"
#include "orvex_shared.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <set>
#include <thread>

// Phases count in whole turns, so 0.25 is the crest and 0.75 the trough. The comparisons are
// exact: std::sin(M_PI) gives a tiny nonzero value in double precision, but the table has to read
// plain 0 at 0.5 and at 1.0.
TEST(SineTable, QuarterPointsAreExact)
{
    init_sine_table();
    EXPECT_EQ(read_sintab(0.0), 0.0);
    EXPECT_EQ(read_sintab(0.5), 0.0);
    EXPECT_EQ(read_sintab(1.0), 0.0);
    EXPECT_EQ(read_sintab(0.25), 1.0);
    EXPECT_EQ(read_sintab(0.75), -1.0);
}

TEST(SineTable, CloseToSineEverywhere)
{
    double worst = 0;
    // 1000003 is prime, so between 0 and 1 these phases never coincide with a fraction of smaller
    // denominator. The reads therefore land between entries of a smaller table and measure the
    // interpolation too.
    for (int i = 0; i <= 1000003; i++)
    {
        double p = (double)i / 1000003.0;
        worst = std::max(worst, std::fabs(read_sintab(p) - std::sin(2 * M_PI * p)));
    }
    EXPECT_LT(worst, 2e-8);
}

TEST(SineTable, StrayPhasesStayInTheTable)
{
    // Finite phases on both sides of 0..1, huge ones, infinity and NaN must all give a value
    // within -1..1. A NaN result would fail too, since both comparisons are false for it.
    for (double p : {-0.25, 1.25, 1e30, -1e30, (double)INFINITY, (double)NAN, -1e-300})
    {
        double v = read_sintab(p);
        EXPECT_TRUE(v >= -1.0 && v <= 1.0) << p;
    }
    // Phases above 1 wrap instead of clamping: 1.25 reads as 0.25, the crest.
    EXPECT_NEAR(read_sintab(1.25), 1.0, 1e-12);
}

// The state is taken by value, so the caller's copy does not advance and a second call with it
// repeats the same sequence.
static std::vector<float> draws(t_random_state s, int n)
{
    std::vector<float> v;
    for (int i = 0; i < n; i++) v.push_back(random_frand(&s.s1, &s.s2, &s.s3));
    return v;
}

// Each get_seed call also receives an id from its own random_get_id() call. Equal draws from s1
// and s2 show that neither that id nor the selector's spelling matters once a number is given.
TEST(Random, NumberDecidesSeedWhateverTheSelector)
{
    t_atom a;
    SETFLOAT(&a, 7);
    t_random_state s1, s2, s3;
    random_init(&s1, get_seed(gensym("-seed"), 1, &a, random_get_id()));
    random_init(&s2, get_seed(gensym("seed"), 1, &a, random_get_id()));
    SETFLOAT(&a, 8);
    random_init(&s3, get_seed(gensym("seed"), 1, &a, random_get_id()));
    EXPECT_EQ(draws(s1, 100), draws(s2, 100));
    EXPECT_NE(draws(s1, 100), draws(s3, 100));
}

TEST(Random, UnseededInstancesDiffer)
{
    // Equal sequences collapse into one set entry, so a size of 20 means that no two instances
    // drew the same eight values.
    std::set<std::vector<float>> seen;
    for (int i = 0; i < 20; i++)
    {
        t_random_state s;
        random_init(&s, get_seed(gensym("seed"), 0, nullptr, random_get_id()));
        seen.insert(draws(s, 8));
    }
    EXPECT_EQ(seen.size(), 20u);
}

// Uniform values on -1..1 have mean 0 and mean square 1/3. Over a million draws the standard error
// of the mean is about 0.0006, so a tolerance of 0.005 leaves ample room.
TEST(Random, FrandRangeAndMoments)
{
    t_random_state s;
    random_init(&s, 12345);
    double sum = 0, sum2 = 0;
    const int n = 1000000;
    float lo = 1, hi = -1;
    for (int i = 0; i < n; i++)
    {
        float r = random_frand(&s.s1, &s.s2, &s.s3);
        ASSERT_GE(r, -1.0f);
        ASSERT_LT(r, 1.0f);
        // Checked in single precision, because rounding up to exactly 1 here would break a caller
        // that needs a value in 0..1 with 1 excluded.
        ASSERT_LT(0.5f * r + 0.5f, 1.0f);
        lo = std::min(lo, r), hi = std::max(hi, r);
        sum += r, sum2 += (double)r * r;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.005);
    EXPECT_NEAR(sum2 / n, 1.0 / 3.0, 0.005);
    EXPECT_LT(lo, -0.999f);
    EXPECT_GT(hi, 0.999f);
    // the largest value the generator can give still maps below 1
    float top = 1.0f - 1.0f / 8388608.0f;
    // The exact result is 1 - 2^-24, which a float can hold, so nothing rounds up to 1.
    EXPECT_LT(0.5f * top + 0.5f, 1.0f);
}

// The library against the generator written out in the test, from seeded
// states and from states just before the count's low word wraps (where the
// key changes).
TEST(Random, DrawsFollowTheDefinition)
{
    std::vector<t_random_state> starts;
    for (uint32_t seed : {0u, 1u, 7u, 0xdeadbeefu})
    {
        t_random_state s;
        random_init(&s, seed);
        starts.push_back(s);
    }
    // Here s1 is 256 counts short of overflowing; in the next state it is one count short, with s2
    // at its maximum as well.
    starts.push_back({0xFFFFFF00u, 5u, 0x12345678u});
    starts.push_back({0xFFFFFFFFu, 0xFFFFFFFFu, 0u});
    for (const t_random_state &start : starts)
    {
        t_random_state a = start, b = start;
        // Two copies from the same start keep the float draws and the integer draws apart, each
        // followed by its own model.
        orvex_test::Model ma(start), mb(start);
        for (int i = 0; i < 1000; i++)
        {
            ASSERT_EQ(random_frand(&a.s1, &a.s2, &a.s3), ma.r()) << i;
            ASSERT_EQ(random_trand(&b.s1, &b.s2, &b.s3), mb.bits()) << i;
        }
        // The end states are compared as well, since a state can drift without showing in the
        // values drawn so far.
        EXPECT_TRUE(ma.same_state(a));
        EXPECT_TRUE(mb.same_state(b));
    }
}

// Neighbouring draws and neighbouring seeds are unrelated: the correlation
// of draws one and two apart, and of two seeds' sequences side by side.
TEST(Random, NoCorrelationAtShortLagsOrBetweenSeeds)
{
    t_random_state s, t;
    random_init(&s, 1);
    random_init(&t, 2);
    const int n = 400000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; i++)
    {
        x[i] = random_frand(&s.s1, &s.s2, &s.s3);
        y[i] = random_frand(&t.s1, &t.s2, &t.s3);
    }
    // Pairs a[i] with b[i + lag] and stops where b would run out. No mean is subtracted, because
    // the draws are centred on 0.
    auto corr = [&](const std::vector<double> &a, const std::vector<double> &b, int lag) {
        double sab = 0, saa = 0, sbb = 0;
        for (int i = 0; i + lag < n; i++)
            sab += a[i] * b[i + lag], saa += a[i] * a[i], sbb += b[i + lag] * b[i + lag];
        return sab / std::sqrt(saa * sbb);
    };
    // 5 standard deviations of a correlation over n independent pairs
    const double tol = 5.0 / std::sqrt((double)n);
    // With n = 400000 the limit is 5 / 632.5, about 0.0079.
    EXPECT_LT(std::fabs(corr(x, x, 1)), tol);
    EXPECT_LT(std::fabs(corr(x, x, 2)), tol);
    EXPECT_LT(std::fabs(corr(x, y, 0)), tol);
    EXPECT_LT(std::fabs(corr(x, y, 1)), tol);
}

// The lowest three bits give eight bins of 10000 expected draws. The standard deviation of a bin
// is about 94, so 400 is a little over four of them.
TEST(Random, TrandLowBitsAreUniform)
{
    t_random_state s;
    random_init(&s, 99);
    int counts[8] = {0};
    for (int i = 0; i < 80000; i++) counts[random_trand(&s.s1, &s.s2, &s.s3) & 7]++;
    for (int c : counts) EXPECT_NEAR(c, 10000, 400);
}

TEST(Fades, EndpointsMonotonicAndShapes)
{
    init_fade_tables();
    for (int t = 0; t < ORVEX_FADE_NTYPES; t++)
    {
        EXPECT_EQ(read_fadetab(0.0, t), 0.0) << t;
        EXPECT_EQ(read_fadetab(1.0, t), 1.0) << t;
        double prev = 0;
        for (int i = 0; i <= 10000; i++)
        {
            double v = read_fadetab(i / 10000.0, t);
            // Equal neighbours are allowed; only a step downwards fails.
            ASSERT_GE(v, prev) << "type " << t << " at " << i;
            prev = v;
        }
    }
    // shapes as named, within the table's interpolation error
    const double p = 0.3;
    EXPECT_NEAR(read_fadetab(p, 0), std::pow(p, 4), 1e-6);
    EXPECT_NEAR(read_fadetab(p, 1), p, 1e-9);
    EXPECT_NEAR(read_fadetab(p, 3), std::sqrt(p), 1e-5);
    EXPECT_NEAR(read_fadetab(p, 4), std::sin(M_PI / 2 * p), 1e-6);
    EXPECT_NEAR(read_fadetab(p, 6), 0.5 - 0.5 * std::cos(M_PI * p), 1e-6);
    // At 0.3 the two shapes give about 0.318 and 0.454.
    EXPECT_LT(read_fadetab(p, 5), read_fadetab(p, 4));   // hannsin starts slower than sin
    // NaN reads as closed, and a position beyond 1 reads the end of the curve.
    EXPECT_EQ(read_fadetab(NAN, 2), 0.0);
    EXPECT_EQ(read_fadetab(7.0, 2), 1.0);
}

TEST(Fades, PanCurveIsEqualPower)
{
    EXPECT_EQ(read_pantab(0.0), 0.0);
    EXPECT_EQ(read_pantab(1.0), 1.0);
    for (double p : {0.1, 0.25, 0.5, 0.9})
        EXPECT_NEAR(read_pantab(p) * read_pantab(p) + read_pantab(1 - p) * read_pantab(1 - p), 1.0, 1e-6);
}

TEST(Spline, CubicThroughFourPoints)
{
    // any cubic is reproduced exactly
    auto c = [](double t) { return 0.5 * t * t * t - 2 * t * t + t + 3; };
    // The four values belong to positions -1, 0, 1 and 2, and the fraction runs between the middle
    // two: 0 returns c(0) = 3 and 1 returns c(1) = 2.5.
    EXPECT_DOUBLE_EQ(interp_spline(0.0, c(-1), c(0), c(1), c(2)), c(0));
    EXPECT_DOUBLE_EQ(interp_spline(1.0, c(-1), c(0), c(1), c(2)), c(1));
    for (double f : {0.1, 0.37, 0.5, 0.93})
        EXPECT_NEAR(interp_spline(f, c(-1), c(0), c(1), c(2)), c(f), 1e-12);
}

TEST(Magic, NanHelpers)
{
    t_float f = 3;
    EXPECT_FALSE(orvex_magic_isnan(f));
    orvex_magic_setnan(&f);
    EXPECT_TRUE(orvex_magic_isnan(f));
}

TEST(Magic, InletConnectionSeesSignalsOnly)
{
    REQUIRE_OBJECT("lop2~");
    orvex_test::Patch p;
    int src = p.source({{1, 2, 3}});
    int f = p.obj("lop2~ 100");
    int msg = p.msg("5");
    p.connect(src, 0, f, 0);
    p.connect(msg, 0, f, 1);
    p.open();
    t_object *o = p.object(f);
    ASSERT_NE(o, nullptr);
    // Inlet 0 has a signal connection, inlet 1 only a message box and inlet 2 nothing, so only the
    // first counts.
    EXPECT_TRUE(orvex_magic_inlet_connection(o, p.canvas(), 0, &s_signal));
    EXPECT_FALSE(orvex_magic_inlet_connection(o, p.canvas(), 1, &s_signal));
    EXPECT_FALSE(orvex_magic_inlet_connection(o, p.canvas(), 2, &s_signal));
}

TEST(Lookup, FindByClassNameWalksBindings)
{
    orvex_test::Patch p;
    // Two receivers on one name make Pd bind a list to the symbol, while a single one is bound
    // directly. The lookup has to handle both.
    p.obj("r orvex_lookup_name");
    p.obj("r orvex_lookup_name");
    p.obj("r orvex_single_name");
    p.open();
    t_symbol *shared = gensym("orvex_lookup_name"), *single = gensym("orvex_single_name");
    EXPECT_NE(pd_findbyclassname(shared, gensym("receive")), nullptr);
    EXPECT_NE(pd_findbyclassname(single, gensym("receive")), nullptr);
    // The name is bound here, but to an object of another class.
    EXPECT_EQ(pd_findbyclassname(single, gensym("send")), nullptr);
    EXPECT_EQ(pd_findbyclassname(gensym("orvex_nothing_bound"), gensym("receive")), nullptr);
}

TEST(Tables, InitFromManyThreadsAtOnce)
{
    // host instances on several threads may create objects at the same time
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&bad, t] {
            // Every thread initialises for itself and reads at once, so an init call must not
            // return while another thread is still filling the tables.
            init_sine_table();
            init_fade_tables();
            for (int i = 0; i < 10000; i++)
            {
                // 7 shares no factor with 1000, so each thread visits all 1000 phases ten times.
                double p = (i * 7 + t) % 1000 / 1000.0;
                if (std::fabs(read_sintab(p) - std::sin(2 * M_PI * p)) > 2e-8) bad++;
                if (read_fadetab(p, i % ORVEX_FADE_NTYPES) > 1.0) bad++;
            }
        });
    for (auto &th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(Pointer, ScreenPositionAnswerReachesTheAskingObject)
{
    orvex_test::Patch p;
    int s = p.obj("t.sink screen");
    p.open();
    t_object *o = p.object(s);
    ASSERT_NE(o, nullptr);
    // Emptied first, so that the count below covers only the answer to these requests.
    orvex_test::Host::get().messages().clear();
    mouse_gui_getscreen(o);
    mouse_gui_getscreen(o);   // a second request while one is pending shares it
    char name[64];
    // The name must match the one the request bound its receiver to, with the window id in
    // hexadecimal.
    snprintf(name, sizeof(name), "orvex_screen_%lx", orvex_window_id(o));
    t_symbol *sym = gensym(name);
    ASSERT_NE(sym->s_thing, nullptr);
    t_atom xy[2];
    SETFLOAT(xy, 300);
    SETFLOAT(xy + 1, 200);
    // Plays the GUI's part by sending the coordinates to the bound receiver, which passes them on
    // to the asking object. Two requests must still produce one message.
    pd_typedmess(sym->s_thing, gensym("_getscreen"), 2, xy);
    ASSERT_EQ(orvex_test::Host::get().messages().size(), 1u);
    EXPECT_EQ(orvex_test::Host::get().messages()[0].text(), "screen: _getscreen 300 200");
    EXPECT_EQ(sym->s_thing, nullptr);   // the receiver went away with the answer
}
