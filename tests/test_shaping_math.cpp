// Waveshapers and signal conversion math: fold~, wrap2~, quantizer~,
// wavecutter~, wfold~, wrap_overshoot~, db2lin~, lin2db~, cents2ratio~,
// ratio2cents~, pol2car~, car2pol~, power~, range~, rint~, ceil~, floor~,
// bitnormal~, pimpmul~ and downsample~. Tables of input -> output pairs for
// the edge cases, a sweep of 10^5 inputs against the formulas (computed here)
// for every pointwise object, and the state of the running objects simulated
// here from their rules.
#include "orvex_host.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;

namespace {

using Chans = std::vector<std::vector<float>>;
// Expected values use these two directly. An infinity is compared by its bits, while kNaN only
// marks that some NaN is wanted, because same() accepts any pair of NaNs.
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Equal bits (so -0 and 0 differ), or both NaN.
bool same(float a, float b)
{
    // NaN has many bit patterns and compares unequal to itself, so this case is settled before the
    // bits are looked at.
    if (std::isnan(a) && std::isnan(b)) return true;
    // Comparing bytes keeps 0 and -0 apart, which == would not. The tables rely on this, for
    // instance where ceil~ of -0.5 must give -0.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Nine significant digits are enough to tell any two floats apart, so a failure by a single bit
// still prints two different numbers.
std::string show(float v)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%.9g%s", v, v == 0 && std::signbit(v) ? " (-0)" : "");
    return buf;
}

// A box fed by one source per inlet (inputs[k] empty: inlet k unconnected),
// probed on each of its nout outlets, run for `samples` samples. The result
// holds every outlet's channels, cut to `samples`.
std::vector<Chans> run_box(const std::string &box, const std::vector<Chans> &inputs, int nout,
    int samples, Patch *keep = nullptr)
{
    Patch local;
    // With keep, the box is built in the caller's patch, which outlives the call. Otherwise the
    // patch is local and goes away on return, leaving only the copied samples.
    Patch &p = keep ? *keep : local;
    int o = p.obj(box);
    // The position in inputs is the inlet number. An inlet left unconnected shows what the box
    // does with its creation argument or default.
    for (size_t k = 0; k < inputs.size(); k++)
        if (!inputs[k].empty()) p.connect(p.source(inputs[k]), 0, o, (int)k);
    // The probes are attached before open(), so the whole graph stands when the patch is opened.
    // probes[k] then belongs to outlet k.
    std::vector<int> probes;
    for (int k = 0; k < nout; k++) probes.push_back(p.probe(o, k));
    p.open();
    // An EXPECT, because the ASSERT macros of GoogleTest return without a value and so cannot be
    // used in a function that returns one.
    EXPECT_NE(p.object(o), nullptr) << box;
    p.run(samples);
    std::vector<Chans> outs(nout);
    for (int k = 0; k < nout; k++)
        for (int c = 0; c < p.channels(probes[k]); c++)
        {
            std::vector<float> v = p.samples(probes[k], c);
            // Makes every channel exactly `samples` long: a longer recording is cut, a shorter one
            // filled with zeros, so callers may index up to samples - 1.
            v.resize(samples);
            outs[k].push_back(v);
        }
    return outs;
}

// One channel from values.
Chans one(const std::vector<float> &v)
{
    // The braces make a list holding one channel. A box given one({1, 2}) gets two samples on one
    // channel, not two channels.
    return Chans{v};
}

// Every got[i] equals want[i] (bits; NaN matches NaN).
void expect_same(const std::vector<float> &got, const std::vector<float> &want,
    const std::vector<float> &in, const std::string &what)
{
    // got may be longer than want, and only the first want.size() samples are compared. A failed
    // ASSERT leaves this helper but not the test that called it.
    ASSERT_GE(got.size(), want.size()) << what;
    // Stops after five mismatches, as a broken rule would otherwise print up to 100000 lines in a
    // sweep.
    int bad = 0;
    for (size_t i = 0; i < want.size() && bad < 5; i++)
        if (!same(got[i], want[i]))
        {
            ADD_FAILURE() << what << ": input " << show(in[i]) << " gave " << show(got[i])
                          << ", want " << show(want[i]);
            bad++;
        }
}

// A spread of test inputs: mostly moderate values, some large and tiny
// magnitudes of both signs.
std::vector<float> sweep_inputs(unsigned seed, int n, float lo = -4, float hi = 4)
{
    // A fixed seed makes a failure repeatable on the same standard library. Callers pass different
    // seeds for different inlets so that their signals are not copies of each other.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(lo, hi);
    std::uniform_int_distribution<int> pick(0, 9), ex(-30, 30);
    std::vector<float> v(n);
    for (float &x : v)
    {
        x = u(gen);
        // About one value in ten is scaled by a power of two from 2^-30 to 2^30, so lo and hi do
        // not bound the result: 4 can become about 4.3e9. Tests that need bounded values must
        // clamp them afterwards.
        if (pick(gen) == 0) x = std::ldexp(x, ex(gen));
    }
    return v;
}

// Not a multiple of 64: it is 1562 blocks and 32 samples. The tests that run block by block
// therefore round it, up to 1563 blocks for wfold~ and down to 1562 for wrap_overshoot~.
const int kSweep = 100000;

} // namespace

// ---- set-up lines -------------------------------------------------------------------

// First in this file: the modules load here, and what they post at set-up
// must be on the console.
TEST(ShapingSetup, WavecutterAndWfoldAnnounceThemselves)
{
    Patch p;
    int a = p.obj("wavecutter~"), b = p.obj("wfold~");
    p.open();
    ASSERT_NE(p.object(a), nullptr);
    ASSERT_NE(p.object(b), nullptr);
    EXPECT_TRUE(Host::get().console_has("~~~~~~~~~~~~~~~>wavecutter~"));
    EXPECT_TRUE(Host::get().console_has("wavecutter~: part of orvex, by the orvex developers, 2026"));
    EXPECT_TRUE(Host::get().console_has("~~~~~~~~~~~~~~~>wfold~"));
    EXPECT_TRUE(Host::get().console_has("wfold~: part of orvex, by the orvex developers, 2026"));
}

// ---- pointwise converters ------------------------------------------------------------

namespace {

// One row of a table: a sample sent in and the sample that must come out at the same position.
struct Pair
{
    float in, out;
};

// The box text includes creation arguments, so one object can appear several times with different
// settings. All pairs of a table go through a single run as consecutive samples.
struct UnaryTable
{
    const char *box;
    std::vector<Pair> pairs;
};

float smallest_normal()
{
    // FLT_MIN is the smallest positive normal float, not the most negative one. bitnormal~ must
    // let it through unchanged.
    return FLT_MIN;
}

float largest_subnormal()
{
    // One step from FLT_MIN towards zero. Together with smallest_normal() it pins the limit of
    // bitnormal~ to neighbouring floats.
    return std::nextafter(FLT_MIN, 0.0f);
}

} // namespace

TEST(ShapingConverters, EdgeCases)
{
    // The argument of db2lin~ is the level at or below which the output is 0. It is -100 without
    // an argument or with a word such as foo, and -inf turns it off, so -200 gives 1e-10. The cast
    // in (double)-99.9f starts from the rounded float that the box receives. For rint~, halves go
    // to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2.
    const std::vector<UnaryTable> tables = {
        {"db2lin~", {{-100, 0}, {-99.9f, (float)std::pow(10.0, (double)-99.9f * 0.05)},
                        {-120, 0}, {0, 1}, {20, 10}, {-kInf, 0}, {kNaN, kNaN}}},
        {"db2lin~ -30", {{-30, 0}, {-29.5f, (float)std::pow(10.0, -29.5 * 0.05)}}},
        {"db2lin~ -inf", {{-kInf, 0}, {-100, (float)std::pow(10.0, -5.0)}, {-200, 1e-10f}}},
        {"db2lin~ foo", {{-100, 0}, {-99.9f, (float)std::pow(10.0, (double)-99.9f * 0.05)}}},
        {"lin2db~", {{1, 0}, {0, -kInf}, {10, 20}, {-1, kNaN}, {kInf, kInf}}},
        {"ratio2cents~", {{2, 1200}, {1, 0}, {-1, -kInf}, {0, -kInf}, {0.5f, -1200}}},
        {"cents2ratio~", {{-1200, 0.5f}, {0, 1}, {1200, 2}, {2400, 4}}},
        {"rint~", {{0.5f, 0}, {1.5f, 2}, {-2.5f, -2}, {2.5f, 2}, {-0.5f, -0.0f}, {0.49f, 0},
                      {kInf, kInf}}},
        {"floor~", {{-0.5f, -1}, {0.5f, 0}, {-2, -2}, {2.7f, 2}, {-0.0f, -0.0f}}},
        {"ceil~", {{-0.5f, -0.0f}, {0.5f, 1}, {-2.7f, -2}, {3, 3}}},
        {"bitnormal~", {{smallest_normal(), smallest_normal()}, {largest_subnormal(), 0},
                           {-largest_subnormal(), 0}, {kInf, 0}, {-kInf, 0}, {kNaN, 0},
                           {-0.0f, 0}, {1.5f, 1.5f}, {-FLT_MAX, -FLT_MAX}}},
    };
    for (const UnaryTable &t : tables)
    {
        std::vector<float> in, want;
        // Both lists grow together, so in[i] and want[i] stay a pair and a failure can name the
        // input that caused it.
        for (const Pair &p : t.pairs) in.push_back(p.in), want.push_back(p.out);
        auto outs = run_box(t.box, {one(in)}, 1, (int)in.size());
        // The channel count is checked first because the next line indexes channel 0.
        ASSERT_EQ(outs[0].size(), 1u) << t.box;
        expect_same(outs[0][0], want, in, t.box);
    }
}

// 10^5 inputs against each rule written from its formula.
TEST(ShapingConverters, SweepAgainstTheFormulas)
{
    // Pairs a box with its formula as a function of one sample. This fits only objects without
    // memory, where an output depends on the current input alone.
    struct Rule
    {
        const char *box;
        std::function<float(float)> f;
    };
    // The comparison is to the bit, so the precision of each step matters. The logarithms and
    // powers run in double and are narrowed once at the end, while cents2ratio~ divides by 1200 in
    // float before exp2 in double. A NaN fails both x <= -100 and x < 0 and so reaches the
    // function, which returns NaN.
    const std::vector<Rule> rules = {
        {"db2lin~", [](float x) { return x <= -100 ? 0.0f : (float)std::pow(10.0, x * 0.05); }},
        {"lin2db~", [](float x) { return (float)(20.0 * std::log10((double)x)); }},
        {"cents2ratio~", [](float x) { return (float)std::exp2((double)(x / 1200.0f)); }},
        {"ratio2cents~",
            [](float x) { return (float)(1200.0 * std::log2((double)(x < 0 ? 0.0f : x))); }},
        {"rint~", [](float x) { return std::nearbyint(x); }},
        {"floor~", [](float x) { return std::floor(x); }},
        {"ceil~", [](float x) { return std::ceil(x); }},
        {"bitnormal~",
            [](float x) {
                // FP_NORMAL leaves out zero, subnormals, infinities and NaN, so all of these
                // become +0, also for an input of -0.
                int c = std::fpclassify(x);
                return c == FP_NORMAL ? x : 0.0f;
            }},
    };
    // The span of 150 either side crosses the -100 floor of db2lin~ and gives the logarithms
    // negative inputs as well as positive ones.
    std::vector<float> in = sweep_inputs(7, kSweep, -150, 150);
    // some specials among them
    for (int i = 0; i < kSweep; i += 997) in[i] = (i / 997) % 3 == 0 ? kNaN : ((i / 997) % 3 == 1 ? kInf : -kInf);
    // The exponents run from -130 to -148. The smallest normal float is 2^-126 and the smallest
    // subnormal 2^-149, so each of these inputs is a nonzero subnormal.
    for (int i = 500; i < kSweep; i += 1009) in[i] = std::ldexp(1.0f, -130 - (i % 19));
    for (const Rule &r : rules)
    {
        std::vector<float> want(in.size());
        for (size_t i = 0; i < in.size(); i++) want[i] = r.f(in[i]);
        auto outs = run_box(r.box, {one(in)}, 1, kSweep);
        expect_same(outs[0][0], want, in, r.box);
    }
}

// One loop over all channels: every channel follows the rule.
TEST(ShapingConverters, EveryChannelOfAMultichannelInput)
{
    // Each channel holds different values, so a loop that read one channel for all, or mixed up
    // their order, would fail. Most are halves, where the rounding rule shows.
    Chans in = {{0.5f, 1.5f, -2.5f}, {2.5f, -0.5f, 3.5f}, {-1.5f, 0.25f, 7.5f}};
    auto outs = run_box("rint~", {in}, 1, 3);
    ASSERT_EQ(outs[0].size(), 3u);
    for (int c = 0; c < 3; c++)
        for (int i = 0; i < 3; i++)
            EXPECT_TRUE(same(outs[0][c][i], std::nearbyint(in[c][i]))) << c << " " << i;
}

// ---- coordinates ------------------------------------------------------------------

TEST(ShapingCoordinates, PolarAndCartesianBothWays)
{
    // The same two signals serve both objects: magnitude and phase for pol2car~, real and
    // imaginary part for car2pol~. Phases up to 7 in size go past a full turn of about 6.28.
    std::vector<float> m = sweep_inputs(11, kSweep), ph = sweep_inputs(12, kSweep, -7, 7);
    auto pc = run_box("pol2car~", {one(m), one(ph)}, 2, kSweep);
    auto cp = run_box("car2pol~", {one(m), one(ph)}, 2, kSweep);
    int bad = 0;
    for (int i = 0; i < kSweep && bad < 5; i++)
    {
        float re = m[i] * std::cos(ph[i]), im = m[i] * std::sin(ph[i]);
        // pol2car~ is allowed an error of 2e-7 of the magnitude, a little more than one unit in
        // the last place of a float. The added 1e-30 keeps the allowance above zero when the
        // magnitude is tiny.
        float tol_m = 2e-7f * std::fabs(m[i]) + 1e-30f;
        float mag = std::sqrt(m[i] * m[i] + ph[i] * ph[i]);
        // The angle is taken in double and narrowed once, and the magnitude above is worked out
        // wholly in float. Both must match car2pol~ to the bit, so a change of precision on either
        // side shows as a failure.
        float ang = (float)std::atan2((double)ph[i], (double)m[i]);
        bool ok = std::fabs(pc[0][0][i] - re) <= tol_m && std::fabs(pc[1][0][i] - im) <= tol_m &&
            same(cp[0][0][i], mag) && same(cp[1][0][i], ang);
        if (!ok)
        {
            ADD_FAILURE() << "m " << m[i] << " p " << ph[i] << ": pol2car " << pc[0][0][i] << " "
                          << pc[1][0][i] << " (want " << re << " " << im << "), car2pol "
                          << cp[0][0][i] << " " << cp[1][0][i] << " (want " << mag << " " << ang
                          << ")";
            bad++;
        }
    }
    // the quarter turns of pol2car~, and car2pol~ of the axes
    auto q = run_box("pol2car~", {one({2, 2, 0}), one({0, (float)M_PI, 1})}, 2, 3);
    EXPECT_EQ(q[0][0][0], 2.0f);
    EXPECT_EQ(q[1][0][0], 0.0f);
    // Only near -2, because pi rounded to a float is not exactly pi. The imaginary part at this
    // sample is a tiny remainder and is not checked.
    EXPECT_NEAR(q[0][0][1], -2.0f, 1e-6);
    EXPECT_EQ(q[0][0][2], 0.0f);
    auto a = run_box("car2pol~", {one({0, -1, 3}), one({1, 0, -4})}, 2, 3);
    // The point (3, -4) has magnitude 5, exact in floats. Below, (0, 1) lies at a quarter turn and
    // (-1, 0) at plus pi, since its imaginary part is +0 and not -0.
    EXPECT_EQ(a[0][0][2], 5.0f);
    EXPECT_NEAR(a[1][0][0], M_PI / 2, 1e-6);
    EXPECT_NEAR(a[1][0][1], M_PI, 1e-6);
}

// Equal channel counts are required: an unconnected phase inlet counts as one
// channel and does not serve a two-channel magnitude.
TEST(ShapingCoordinates, UnequalChannelCountsGiveSilenceAndTheError)
{
    for (const char *name : {"pol2car~", "car2pol~"})
    {
        // Without this, a message left on the console by an earlier object could satisfy the check
        // below.
        Host::get().clear_console();
        auto outs = run_box(name, {Chans{{1, 2, 3}, {4, 5, 6}}}, 2, 3);
        // The outlets keep the two channels of the magnitude even when the counts do not match,
        // and the samples in them are zeros.
        ASSERT_EQ(outs[0].size(), 2u) << name;
        ASSERT_EQ(outs[1].size(), 2u) << name;
        for (int k = 0; k < 2; k++)
            for (int c = 0; c < 2; c++)
                for (float v : outs[k][c]) EXPECT_EQ(v, 0.0f) << name;
        EXPECT_TRUE(Host::get().console_has(std::string("[") + name + "]: number of channels mismatch"))
            << name;
        // equal counts run
        auto ok = run_box(name, {Chans{{1, 2}, {3, 4}}, Chans{{0, 0}, {0, 0}}}, 2, 2);
        // One expectation serves both objects: a magnitude of 4 at phase 0 has real part 4, and
        // the point (4, 0) has magnitude 4.
        EXPECT_EQ(ok[0][1][1], 4.0f) << name;
    }
}

// ---- power~ --------------------------------------------------------------------------

TEST(ShapingPower, TheSignOfTheBaseSurvives)
{
    // The power is taken of the absolute value and the sign put back: -8 to the power 1/3 gives
    // -(8^(1/3)) = -2, where std::pow of a negative base and a fractional exponent gives NaN.
    auto outs = run_box("power~", {one({-8, 8, 4, -4, 0, -0.5f}), one({1.0f / 3, 1.0f / 3, 0.5f, 0.5f, 0, 0})}, 1, 6);
    const std::vector<float> &o = outs[0][0];
    EXPECT_NEAR(o[0], -2.0, 1e-6);
    EXPECT_NEAR(o[1], 2.0, 1e-6);
    EXPECT_EQ(o[2], 2.0f);
    EXPECT_EQ(o[3], -2.0f);
    EXPECT_EQ(o[4], 1.0f);   // exponent 0: 1 for a non-negative base
    EXPECT_EQ(o[5], -1.0f);  // and -1 for a negative one
    // the argument presets the exponent inlet; none gives 1
    auto a = run_box("power~ 2", {one({-3, 3})}, 1, 2);
    // -(3^2) = -9, so an even exponent does not make the result positive as it does in ordinary
    // arithmetic.
    EXPECT_EQ(a[0][0][0], -9.0f);
    EXPECT_EQ(a[0][0][1], 9.0f);
    auto b = run_box("power~", {one({-3, 3})}, 1, 2);
    EXPECT_EQ(b[0][0][0], -3.0f);
    // the sweep
    std::vector<float> x = sweep_inputs(21, kSweep), e = sweep_inputs(22, kSweep, -3, 3);
    // Both signals pass through in one run, so the exponent changes at each sample and cannot be
    // taken once per block.
    auto s = run_box("power~", {one(x), one(e)}, 1, kSweep);
    std::vector<float> want(kSweep);
    for (int i = 0; i < kSweep; i++)
        want[i] = (float)(x[i] >= 0 ? std::pow((double)x[i], (double)e[i])
                                    : -std::pow(-(double)x[i], (double)e[i]));
    expect_same(s[0][0], want, x, "power~");
}

// ---- fold~, wrap2~, quantizer~ ------------------------------------------------------

namespace {

// fold~'s rule, step by step, in single precision.
float fold_ref(float x, float lo, float hi)
{
    // Equal bounds give a range of width 0, and the divisions below would be by zero. The bound
    // itself is the answer, whatever x is.
    if (lo == hi) return lo;
    // The bounds may come in either order, which is why "fold~ 1 -1" behaves like "fold~ -1 1".
    float mn = std::min(lo, hi), mx = std::max(lo, hi), r = mx - mn;
    if (x >= mn && x <= mx) return x;
    if (x > mx)
    {
        // d is the distance past the upper bound, k the number of whole ranges in it and e the
        // rest. With bounds -1 and 1, x = 2.5 gives d = 1.5, k = 0, e = 1.5, and an even k
        // reflects down to 1 - 1.5 = -0.5. x = 4.5 gives k = 1, e = 1.5, and an odd k runs up
        // again: -1 + 1.5 = 0.5. Keep the order of the subtractions, since the sweep compares
        // bits.
        float d = x - mx, k = std::trunc(d / r), e = x - mx - r * k;
        return std::fmod(k, 2.0f) == 0 ? mx - e : mn + e;
    }
    // The mirror image below the range: with bounds -1 and 1, x = -1.5 gives d = 0.5, k = 0 and -1
    // + 0.5 = -0.5. A NaN would also end here, as it fails both comparisons above, so this
    // reference is meant for numbers only.
    float d = mn - x, k = std::trunc(d / r), e = d - k * r;
    return std::fmod(k, 2.0f) == 0 ? mn + e : mx - e;
}

// wrap2~'s rule; below the range by repeated addition, as stated (in double,
// so that ten thousand additions do not gather the rounding of floats).
float wrap2_ref(float x, float lo, float hi)
{
    // A width of 0 would make fmod return NaN above the range, and below it the loop would add 0
    // without end.
    if (lo == hi) return lo;
    float mn = std::min(lo, hi), mx = std::max(lo, hi), r = mx - mn;
    // The upper bound belongs to the next turn: with 0 and 1, x = 1 gives fmod(1, 1) = 0. The
    // difference is taken in float and only then widened.
    if (x >= mn) return (float)(mn + std::fmod((double)(x - mn), (double)r));
    // With 0 and 1, -3.5 climbs through -2.5, -1.5 and -0.5 to 0.5. The loop needs r to be large
    // enough to change y: from -1e30, adding 1 changes nothing and it would not end. Callers must
    // keep x moderate in relation to the width.
    double y = x;
    while (y < mn) y += r;
    return (float)y;
}

} // namespace

TEST(ShapingFoldWrap, EdgeCases)
{
    struct Case
    {
        const char *box;
        std::vector<Pair> pairs;
    };
    // Without arguments both objects run from -1 to 1, and a single argument of 0.5 to fold~ gives
    // the range 0 to 0.5. The two treat the upper bound differently: fold~ returns 1 for 1, while
    // wrap2~ takes it to the lower bound.
    const std::vector<Case> cases = {
        {"fold~", {{1.5f, 0.5f}, {2.5f, -0.5f}, {3.5f, -0.5f}, {4.5f, 0.5f}, {-1.5f, -0.5f},
                      {0.3f, 0.3f}, {1, 1}, {-1, -1}}},
        {"fold~ -1 1", {{1.5f, 0.5f}, {2.5f, -0.5f}, {3.5f, -0.5f}, {4.5f, 0.5f}}},
        {"fold~ 1 -1", {{1.5f, 0.5f}, {2.5f, -0.5f}, {3.5f, -0.5f}, {4.5f, 0.5f}}},
        {"fold~ 0.5", {{0.75f, 0.25f}, {-0.25f, 0.25f}}},
        {"fold~ 0.3 0.3", {{5, 0.3f}, {-2, 0.3f}}},
        {"wrap2~ 0 1", {{1, 0}, {1.25f, 0.25f}, {-0.25f, 0.75f}, {0.5f, 0.5f}, {-1, 0},
                           {-3.5f, 0.5f}}},
        {"wrap2~ 1 0", {{1, 0}, {1.25f, 0.25f}, {-0.25f, 0.75f}}},
        {"wrap2~", {{1, -1}, {1.5f, -0.5f}, {-1.5f, 0.5f}}},
        {"wrap2~ 2 2", {{7, 2}}},
    };
    for (const Case &c : cases)
    {
        std::vector<float> in, want;
        for (const Pair &p : c.pairs) in.push_back(p.in), want.push_back(p.out);
        auto outs = run_box(c.box, {one(in)}, 1, (int)in.size());
        expect_same(outs[0][0], want, in, c.box);
    }
}

// Values astronomically far below the range still end, inside the range; no
// input gives NaN from finite bounds.
TEST(ShapingFoldWrap, FarValuesAndNonNumbersStayInRange)
{
    // Carries the bounds as numbers beside the box text, because this test checks only that the
    // result lies within them, both ends included, and not its exact value.
    struct Case
    {
        const char *box;
        float lo, hi;
    };
    // Dividing 3e38 by the width 0.003 exceeds the largest float, about 3.4e38, so an intermediate
    // quotient can be infinite although input and bounds are finite. A NaN output fails the check
    // below as well, since NaN satisfies no comparison.
    std::vector<float> in = {-1e30f, -3e38f, 1e30f, 3e38f, -kInf, kInf, kNaN, -1e7f - 0.5f};
    for (const Case &c : {Case{"wrap2~ 0 1", 0, 1}, Case{"fold~ 0 1", 0, 1},
             Case{"wrap2~ -0.001 0.002", -0.001f, 0.002f}, Case{"fold~ -0.001 0.002", -0.001f, 0.002f}})
    {
        auto outs = run_box(c.box, {one(in)}, 1, (int)in.size());
        for (size_t i = 0; i < in.size(); i++)
            EXPECT_TRUE(outs[0][0][i] >= c.lo && outs[0][0][i] <= c.hi)
                << c.box << ": " << in[i] << " gave " << outs[0][0][i];
    }
}

// A range so small that its reciprocal overflows a float (a subnormal
// width) still wraps by the rule: nothing infinite or NaN from finite values.
TEST(ShapingFoldWrap, SubnormalRangeWrapsByTheRule)
{
    // Its reciprocal would be about 1e40, beyond the largest float, so a wrap that multiplies by 1
    // / width in single precision meets infinity here.
    const float w = 1e-40f;   // subnormal
    // The inputs lie inside the range, on its upper end, a few widths away on both sides, about a
    // hundred widths away, and about 1e40 widths away.
    std::vector<float> x = {0, 0.5f * w, w, 1.5f * w, 2.25f * w, -0.3f * w, -2.5f * w, 1e-38f,
        1, -1, 7.5f};
    // The bounds come in as signals of the same length as x, so the box reads the width from its
    // inlets.
    std::vector<float> lo(x.size(), 0), hi(x.size(), w);
    auto outs = run_box("wrap2~", {one(x), one(lo), one(hi)}, 1, (int)x.size());
    std::vector<float> want;
    for (float v : x)
    {
        // far below, the closed form of the additions (exact here: the values
        // are multiples of the smallest subnormal)
        if (v < 0 && v < -1e3f * w)
        {
            // Of these inputs only -1 comes here. In double, -1 + 1e-40 is still -1, so the loop
            // of wrap2_ref would not end. fmod is exact, and a remainder of 0 means the value
            // lands on the lower bound rather than on the excluded upper one.
            double d = std::fmod(-(double)v, (double)w);
            want.push_back((float)(d == 0 ? 0.0 : (double)w - d));
        }
        else
            want.push_back(wrap2_ref(v, 0, w));
    }
    expect_same(outs[0][0], want, x, "wrap2~ 0 1e-40");
}

TEST(ShapingFoldWrap, SweepWithMovingBounds)
{
    // lo and hi are drawn independently, so about half of the samples have their bounds in reverse
    // order.
    std::vector<float> x = sweep_inputs(31, kSweep, -20, 20), lo = sweep_inputs(32, kSweep, -2, 2),
                       hi = sweep_inputs(33, kSweep, -2, 2);
    for (int i = 0; i < kSweep; i++)
    {
        // moderate values, so that the stated repeated addition ends here too
        x[i] = std::max(-1e4f, std::min(1e4f, x[i]));
        // Very narrow ranges are widened, as the number of additions in wrap2_ref grows with the
        // distance divided by the width.
        if (std::fabs(hi[i] - lo[i]) < 0.05f) hi[i] = lo[i] + 0.5f;
        lo[i] = std::max(-1e3f, std::min(1e3f, lo[i]));
        // Clamping comes after the widening and can make the bounds equal: 5000 and 3000 both
        // become 1000. The references return the bound itself in that case.
        hi[i] = std::max(-1e3f, std::min(1e3f, hi[i]));
    }
    auto f = run_box("fold~", {one(x), one(lo), one(hi)}, 1, kSweep);
    auto w = run_box("wrap2~", {one(x), one(lo), one(hi)}, 1, kSweep);
    int bad = 0;
    for (int i = 0; i < kSweep && bad < 5; i++)
    {
        // The allowance for wrap2~ grows with the input, because the rounding of x does: for x =
        // -20 it is 2.1e-4.
        float r = std::fabs(hi[i] - lo[i]), tol = 1e-5f * (1 + std::fabs(x[i]));
        float fw = fold_ref(x[i], lo[i], hi[i]), ww = wrap2_ref(x[i], lo[i], hi[i]);
        float dw = std::fabs(w[0][0][i] - ww);
        // In a range from 0 to 1, results of 0.9999 and 0.0001 differ by 0.9998 but are 0.0002
        // apart going round. A NaN from the box leaves dw NaN, which fails the negated comparison
        // below.
        dw = std::min(dw, std::fabs(r - dw));   // the two ends of the range are one point
        // fold~ is the stated steps in single precision, to the bit
        if (!same(f[0][0][i], fw) || !(dw <= tol))
        {
            ADD_FAILURE() << "x " << x[i] << " bounds " << lo[i] << " " << hi[i] << ": fold "
                          << f[0][0][i] << " (want " << fw << "), wrap " << w[0][0][i]
                          << " (want " << ww << ")";
            bad++;
        }
    }
}

TEST(ShapingFoldWrap, OneChannelBoundsServeEveryChannelAndOthersMismatch)
{
    // Three channels of two samples. The box arguments supply a single pair of bounds for all of
    // them.
    Chans in = {{1.5f, 2.5f}, {-1.5f, 3.5f}, {0.25f, 4.5f}};
    auto outs = run_box("fold~ -1 1", {in}, 1, 2);
    ASSERT_EQ(outs[0].size(), 3u);
    for (int c = 0; c < 3; c++)
        for (int i = 0; i < 2; i++) EXPECT_EQ(outs[0][c][i], fold_ref(in[c][i], -1, 1));
    // bounds per channel
    auto per = run_box("wrap2~", {in, Chans{{0, 0}, {0, 0}, {10, 10}}, Chans{{1, 1}, {2, 2}, {11, 11}}}, 1, 2);
    // Channel 0 wraps 1.5 in 0 to 1, channel 1 wraps -1.5 in 0 to 2, and channel 2 lifts 0.25 into
    // 10 to 11. Different answers would come out if one channel's bounds were used for another.
    EXPECT_EQ(per[0][0][0], 0.5f);
    EXPECT_EQ(per[0][1][0], 0.5f);
    EXPECT_EQ(per[0][2][0], 10.25f);
    for (const char *name : {"fold~", "wrap2~", "quantizer~ 0.5"})
    {
        Host::get().clear_console();
        // Two channels on the second inlet are neither one for all nor one for each of the three
        // inputs. For quantizer~ this inlet is the step.
        auto bad = run_box(name, {in, Chans{{0, 0}, {0, 0}}}, 1, 2);
        for (int c = 0; c < 3; c++)
            for (float v : bad[0][c]) EXPECT_EQ(v, 0.0f) << name;
        // Cuts the text at the first space, since the console message carries the object's name
        // without its arguments: "quantizer~ 0.5" becomes "quantizer~".
        std::string stem(name, strcspn(name, " "));
        EXPECT_TRUE(Host::get().console_has("[" + stem + "]: channel sizes mismatch")) << name;
    }
}

TEST(ShapingFoldWrap, ImproperArguments)
{
    // Covers a word where a number belongs, too many arguments, and the flag -mode with no value
    // or with a word after it.
    for (const char *box : {"fold~ a", "fold~ 1 2 3", "wrap2~ -1 b", "wrap2~ 0 1 2",
             "quantizer~ foo", "quantizer~ -mode", "quantizer~ -mode x", "quantizer~ 0.5 1 x"})
    {
        Host::get().clear_console();
        // Built by hand, because run_box() reports a failure when the object does not come into
        // being, and here that is the wanted outcome.
        Patch p;
        int o = p.obj(box);
        p.open();
        EXPECT_EQ(p.object(o), nullptr) << box;
        std::string stem(box, strcspn(box, " "));
        EXPECT_TRUE(Host::get().console_has("[" + stem + "]: improper args")) << box;
    }
}

namespace {

// Modes 0 to 4 round x / s to the nearest whole number (halves away from zero), towards zero,
// down, up and away from zero. Any other number acts as 4. The quotient and the product are in
// float, as the sweep compares bits.
float quantize_ref(float x, float s, int mode)
{
    // A step of zero or less passes the input through, which also keeps the division below from a
    // zero divisor.
    if (s <= 0) return x;
    float q = x / s, k;
    switch (mode)
    {
    case 0: k = std::round(q); break;
    case 1: k = std::trunc(q); break;
    case 2: k = std::floor(q); break;
    case 3: k = std::ceil(q); break;
    default: k = x > 0 ? std::ceil(q) : std::floor(q); break;
    }
    return s * k;
}

} // namespace

TEST(ShapingQuantizer, FiveModes)
{
    // Indexed by mode. 0.74 / 0.5 = 1.48 becomes 1, 1, 1, 2, 2 and -1.48 becomes -1, -1, -2, -1,
    // -2, each then multiplied by 0.5.
    const float want_pos[5] = {0.5f, 0.5f, 0.5f, 1, 1};
    const float want_neg[5] = {-0.5f, -0.5f, -1, -0.5f, -1};
    for (int m = 0; m < 5; m++)
    {
        std::string box = "quantizer~ 0.5 " + std::to_string(m);
        auto outs = run_box(box, {one({0.74f, -0.74f, 0.25f, -0.25f})}, 1, 4);
        EXPECT_EQ(outs[0][0][0], want_pos[m]) << box;
        EXPECT_EQ(outs[0][0][1], want_neg[m]) << box;
        // 0.25 is exactly half a step, where mode 0 goes up to 0.5. same() is used because -0.25
        // gives -0 in modes 1 and 3, and EXPECT_EQ would not tell that from 0.
        EXPECT_TRUE(same(outs[0][0][2], quantize_ref(0.25f, 0.5f, m))) << box;
        EXPECT_TRUE(same(outs[0][0][3], quantize_ref(-0.25f, 0.5f, m))) << box;
    }
    // "-mode" 3, then the step: up to multiples of 0.25
    auto up = run_box("quantizer~ -mode 3 0.25", {one({0.3f, -0.3f, 0.5f})}, 1, 3);
    // 0.3 / 0.25 = 1.2 goes up to 2 steps, -1.2 goes up to -1 step, and 0.5 is already a multiple
    // and stays.
    EXPECT_EQ(up[0][0][0], 0.5f);
    EXPECT_EQ(up[0][0][1], -0.25f);
    EXPECT_EQ(up[0][0][2], 0.5f);
    // a mode of 7 is held at 4; a step of 0 passes the input
    auto four = run_box("quantizer~ 0.25 7", {one({0.3f, -0.3f})}, 1, 2);
    // Mode 4 shows in both signs: 1.2 steps become 2 and -1.2 become -2, so the results are 0.5
    // and -0.5.
    EXPECT_EQ(four[0][0][0], 0.5f);
    EXPECT_EQ(four[0][0][1], -0.5f);
    auto pass = run_box("quantizer~", {one({0.3f, -0.37f})}, 1, 2);
    EXPECT_EQ(pass[0][0][0], 0.3f);
    EXPECT_EQ(pass[0][0][1], -0.37f);
}

TEST(ShapingQuantizer, ModeMessageAndSweep)
{
    Patch p;
    int q = p.obj("quantizer~ 0.5");
    // Long enough for the four runs of 64 samples below, so that a change in the output comes from
    // the mode and not from the source running out.
    int src = p.source(one(std::vector<float>(64 * 4, 0.74f)));
    p.connect(src, 0, q, 0);
    int pr = p.probe(q);
    std::string in = p.inlet(q, 0);
    p.open();
    p.run(64);
    p.send(in, "mode 3");
    p.run(64);
    p.send(in, "mode -2");
    p.run(64);
    p.send(in, "mode 9.5");
    p.run(64);
    std::vector<float> o = p.samples(pr);
    // The probe keeps recording across the runs, so each run's samples start 64 after those of the
    // one before.
    EXPECT_EQ(o[10], 0.5f);
    EXPECT_EQ(o[64 + 10], 1.0f);
    EXPECT_EQ(o[128 + 10], 0.5f);   // -2 is held at 0
    EXPECT_EQ(o[192 + 10], 1.0f);   // 9.5 at 4
    // The steps start at -0.5, so roughly one in five is not positive and takes the branch that
    // passes the input.
    std::vector<float> x = sweep_inputs(41, kSweep), s = sweep_inputs(42, kSweep, -0.5f, 2);
    for (int m = 0; m < 5; m++)
    {
        // The step argument of 0 is replaced by the signal on the second inlet, so only the mode
        // comes from the text.
        auto outs = run_box("quantizer~ 0 " + std::to_string(m), {one(x), one(s)}, 1, kSweep);
        std::vector<float> want(kSweep);
        for (int i = 0; i < kSweep; i++) want[i] = quantize_ref(x[i], s[i], m);
        expect_same(outs[0][0], want, x, "quantizer~ mode " + std::to_string(m));
    }
}

// ---- wavecutter~, wfold~ --------------------------------------------------------------

TEST(ShapingWavecutter, DeadZoneAndRectifiedNegativeSide)
{
    // The inlets are the signal, the threshold and the gain of the negative side. With threshold
    // 0.5 and gain 1, 0.7 passes, -0.7 comes out as -(1 * -0.7) = 0.7, and 0.2 either side of zero
    // is cut to 0.
    auto outs = run_box("wavecutter~", {one({0.7f, 0.2f, -0.7f, -0.2f}), one({0.5f, 0.5f, 0.5f, 0.5f}),
                                          one({1, 1, 1, 1})},
        1, 4);
    EXPECT_EQ(outs[0][0][0], 0.7f);
    EXPECT_EQ(outs[0][0][1], 0.0f);
    EXPECT_EQ(outs[0][0][2], 0.7f);
    EXPECT_EQ(outs[0][0][3], 0.0f);
    // a threshold of 2 acts as 0.99999
    auto big = run_box("wavecutter~", {one({0.99f, 1.0f, -1.0f}), one({2, 2, 2}), one({0.5f, 0.5f, 0.5f})}, 1, 3);
    // 0.99 is below the held threshold and is cut, while 1.0 is just above it. If 2 were used as
    // it is, all three outputs would be 0.
    EXPECT_EQ(big[0][0][0], 0.0f);
    EXPECT_EQ(big[0][0][1], 1.0f);
    EXPECT_EQ(big[0][0][2], 0.5f);
    // the sweep
    std::vector<float> x = sweep_inputs(51, kSweep, -2, 2), t = sweep_inputs(52, kSweep, -3, 3),
                       g = sweep_inputs(53, kSweep);
    auto s = run_box("wavecutter~", {one(x), one(t), one(g)}, 1, kSweep);
    std::vector<float> want(kSweep);
    const float lim = 0.99999f;
    for (int i = 0; i < kSweep; i++)
    {
        // Holds t between -lim and lim without a comparison: t = 2 gives (2.99999 - 1.00001) * 0.5
        // = 0.99999. The sums round in float, so a plain clamp could differ in the last bit and
        // fail the comparison.
        float h = (std::fabs(t[i] + lim) - std::fabs(t[i] - lim)) * 0.5f;
        // A negative threshold has no dead zone. With h = -0.5, anything above -0.5 passes
        // unchanged, and the rest is below -h = 0.5 and takes the rectified side.
        want[i] = x[i] > h ? x[i] : (x[i] < -h ? -(g[i] * x[i]) : 0.0f);
    }
    expect_same(s[0][0], want, x, "wavecutter~");
}

TEST(ShapingWfold, UnipolarAndBipolar)
{
    // With the peak at 0.25 the map climbs from 0 to 1 over 0 to 0.25 and falls back to 0 at 1.
    // 0.125 is halfway up, and 0.625 gives (0.25 - 0.625) / 0.75 + 1 = 0.5.
    auto u = run_box("wfold~ 0.25", {one({0.125f, 0.25f, 0.625f, 1, 0})}, 1, 5);
    EXPECT_EQ(u[0][0][0], 0.5f);
    EXPECT_EQ(u[0][0][1], 1.0f);
    EXPECT_EQ(u[0][0][2], 0.5f);
    EXPECT_EQ(u[0][0][3], 0.0f);
    EXPECT_EQ(u[0][0][4], 0.0f);
    Patch p;
    int w = p.obj("wfold~ 0.25");
    int src = p.source(one({0.125f, 0.25f, 0.625f}));
    p.connect(src, 0, w, 0);
    int pr = p.probe(w);
    std::string in = p.inlet(w, 0);
    p.open();
    // Sent before the first run, so the first block is already bipolar. Each unipolar result y
    // becomes 2y - 1, which takes 0.5 to 0 and leaves the peak at 1.
    p.send(in, "bipolar 1");
    p.run(64);
    std::vector<float> o = p.samples(pr);
    EXPECT_EQ(o[0], 0.0f);
    EXPECT_EQ(o[1], 1.0f);
    EXPECT_EQ(o[2], 0.0f);
    p.send(in, "bipolar 0");
    p.set_source(src, one({0.125f}));
    // Empties the recording, so index 0 below is the first sample after the switch back to
    // unipolar.
    p.clear_probe(pr);
    p.run(64);
    EXPECT_EQ(p.samples(pr)[0], 0.5f);
    // a peak outside (0, 1) is 0.5
    for (const char *box : {"wfold~", "wfold~ 0", "wfold~ 1", "wfold~ -3", "wfold~ 7"})
    {
        auto h = run_box(box, {one({0.25f, 0.5f, 0.75f})}, 1, 3);
        EXPECT_EQ(h[0][0][0], 0.5f) << box;
        EXPECT_EQ(h[0][0][1], 1.0f) << box;
        EXPECT_EQ(h[0][0][2], 0.5f) << box;
    }
}

// A new peak at the right inlet takes effect at the next block.
TEST(ShapingWfold, NewPeakAtTheNextBlock)
{
    // The input stays at 0.25 throughout, so the output tells the peak in use: 0.25 / 0.5 = 0.5
    // with the peak at 0.5, and 1 with the peak at 0.25.
    Patch p;
    int w = p.obj("wfold~ 0.5");
    int src = p.source(one(std::vector<float>(192, 0.25f)));
    p.connect(src, 0, w, 0);
    int pr = p.probe(w);
    std::string right = p.inlet(w, 1);
    p.open();
    p.run(64);
    p.send(right, "0.25");
    p.run(64);
    p.send(right, "2");     // out of range: 0.5 again
    p.run(64);
    std::vector<float> o = p.samples(pr);
    EXPECT_EQ(o[0], 0.5f);
    EXPECT_EQ(o[64], 1.0f);
    EXPECT_EQ(o[128], 0.5f);
}

// 10^5 inputs against the map written from its formula, in single
// precision, under peak positions (some outside (0, 1)) and the bipolar
// switch changed between blocks.
TEST(ShapingWfold, SweepAgainstTheFormula)
{
    const int blocks = (kSweep + 63) / 64;
    // The inputs go beyond 0 to 1 on both sides, where the map runs on in straight lines without
    // clamping: with the peak at 0.5, 1.5 gives (0.5 - 1.5) * 2 + 1 = -1.
    std::vector<float> x = sweep_inputs(91, blocks * 64, -0.5f, 1.5f);
    Patch p;
    int w = p.obj("wfold~");
    int src = p.source(one(std::vector<float>(64, 0)));
    p.connect(src, 0, w, 0);
    int pr = p.probe(w);
    std::string in = p.inlet(w, 0), right = p.inlet(w, 1);
    p.open();
    const float peaks[] = {0.25f, 0.7f, 0.01f, 0.999f, 1.5f, 0.5f, -2, 0.3333f};
    float b = 0.5f, bip = 0;
    int bad = 0;
    for (int k = 0; k < blocks && bad < 5; k++)
    {
        // Runs for k = 0 too, so the default peak is replaced before the first block. The eight
        // peaks come round four times within the sweep.
        if (k % 50 == 0)
        {
            float nb = peaks[(k / 50) % 8];
            p.send(right, std::to_string(nb));
            // std::to_string writes six decimals, so the box may receive a slightly different
            // number. Reading the same text back gives the reference the value that was really
            // sent.
            nb = (float)std::stod(std::to_string(nb));
            b = nb > 0 && nb < 1 ? nb : 0.5f;
        }
        if (k % 80 == 0)
        {
            bip = (k / 80) % 2 ? 1.0f : 0.0f;
            p.send(in, bip ? "bipolar 1" : "bipolar 0");
        }
        std::vector<float> blk(x.begin() + k * 64, x.begin() + k * 64 + 64);
        // Each round loads one block of input and clears the probe, which keeps got[i] and blk[i]
        // at the same position.
        p.set_source(src, one(blk));
        p.clear_probe(pr);
        p.run(64);
        std::vector<float> got = p.samples(pr);
        // The reciprocals are formed first and then multiplied, as v * rb and v / b can differ in
        // the last bit. The order of the operations in want matters for the same reason.
        const float rb = 1.0f / b, r1mb = 1.0f / (1.0f - b);
        for (int i = 0; i < 64 && bad < 5; i++)
        {
            float v = blk[i], want;
            if (bip == 0)
                want = v < b ? v * rb : (b - v) * r1mb + 1.0f;
            else
                want = v < b ? rb * 2.0f * v - 1.0f : ((b - v) * r1mb + 1.0f) * 2.0f - 1.0f;
            if (!same(got[i], want))
            {
                ADD_FAILURE() << "b " << b << " bipolar " << bip << " input " << show(v) << ": "
                              << show(got[i]) << ", want " << show(want);
                bad++;
            }
        }
    }
}

// ---- wrap_overshoot~ --------------------------------------------------------------------

TEST(ShapingWrapOvershoot, RampAcrossAnIntegerInOneBlock)
{
    // 0.5 to 1.5 over one block; the integer part before was 0
    std::vector<float> ramp(64);
    // The ramp passes 1 at sample 32, where 0.5 + 32/63 is about 1.008, and ends at exactly 1.5.
    for (int i = 0; i < 64; i++) ramp[i] = 0.5f + i / 63.0f;
    // The right inlet switches the overshoot on and off. It is on from the start, so only the
    // second case sends a message.
    for (int sw : {1, 0})
    {
        Patch p;
        int w = p.obj("wrap_overshoot~ 5");
        int src = p.source(one(ramp));
        p.connect(src, 0, w, 0);
        int pr = p.probe(w);
        int sk = p.sink(w, 1);
        std::string right = p.inlet(w, 1);
        p.open();
        if (!sw) p.send(right, "0");
        // Drops what was recorded while the patch was set up, so the first message read below
        // belongs to this block.
        Host::get().messages().clear();
        p.run(64);
        std::vector<float> o = p.samples(pr);
        for (int i = 0; i < 64; i++)
        {
            float x = ramp[i];
            int k = (int)x;
            // The samples before 32 are the same in both cases. After it the output either runs on
            // to 1.5 or starts again near 0, because the integer part has risen above the 0 held
            // from before the block.
            float want = k >= 1 && sw ? 1.0f + (x - k) : x - k;
            EXPECT_EQ(o[i], want) << "switch " << sw << " sample " << i;
        }
        // the last wrapped value of the block, as a float
        Host::get().tick(1);
        ASSERT_FALSE(Host::get().messages().empty());
        const orvex_test::Message &m = Host::get().messages().front();
        (void)sk;
        EXPECT_EQ(m.selector, "float");
        ASSERT_EQ(m.atoms.size(), 1u);
        // 1.5 - 1 = 0.5 in both cases: the report leaves out the extra 1 that the signal outlet
        // adds for an overshoot.
        EXPECT_FLOAT_EQ(atom_getfloat(&m.atoms[0]), 1.5f - 1.0f);
    }
}

TEST(ShapingWrapOvershoot, ZeroAndNegativeIntegersMapToOnePlusOffset)
{
    Patch p;
    int w = p.obj("wrap_overshoot~");
    // An input that is not above zero gives offset + x - (k - 1), with k cut towards zero. For
    // -0.25, k is 0 and 2 - 0.25 + 1 = 2.75. For -2, k is -2 and 2 - 2 + 3 = 3. The positive 0.5
    // gives simply 2.5.
    int src = p.source(one({0, -1, -0.25f, -2, 0.5f}));
    p.connect(src, 0, w, 0);
    int pr = p.probe(w);
    std::string in = p.inlet(w, 0);
    p.open();
    p.send(in, "offset 2");
    p.run(64);
    std::vector<float> o = p.samples(pr);
    EXPECT_EQ(o[0], 3.0f);
    EXPECT_EQ(o[1], 3.0f);
    EXPECT_EQ(o[2], 2.75f);
    EXPECT_EQ(o[3], 3.0f);
    EXPECT_EQ(o[4], 2.5f);
}

namespace {

// wrap_overshoot~'s rule, block by block, in single precision, the sums in
// the order stated: off + (x - k) and off + 1 + (x - k) for an overshoot,
// off + x - k (or off + x - (k - 1)) otherwise.
struct OvershootRef
{
    // State that lasts from block to block. K is the integer part of the last sample of the block
    // before, so all samples of a block are judged against the same K. donecopy is the value of
    // done at the end of the previous block.
    float off = 0, sw = 1, done = 0, donecopy = 0, last = 0;
    int limit = 0, K = 0;
    // Needs at least one sample, because the state is updated from in.back(). The report is the
    // last sample plus the offset minus its integer part, without the extra 1 of the overshoot or
    // of inputs not above zero.
    std::vector<float> block(const std::vector<float> &in, float *report)
    {
        std::vector<float> out;
        for (float x : in)
        {
            // Cuts towards zero, so -0.25 has integer part 0 and not -1. The input must fit an
            // int.
            int k = (int)std::trunc(x);
            float kf = (float)k;
            // An overshoot is a sample whose integer part is above K. With done set it loses the
            // extra 1 and wraps instead. The brackets decide the rounding: off + (x - kf) and off
            // + x - kf can differ in the last bit.
            if (k > K && sw != 0)
                out.push_back(done == 1 ? off + (x - kf) : off + 1 + (x - kf));
            else
                out.push_back(x > 0 ? off + x - kf : off + x - (kf - 1));
        }
        last = in.back();
        int kl = (int)std::trunc(last);
        // With limit on, a block ending at 2 or more sets done, so later overshoots wrap. A later
        // block ending below 1 clears done and also turns limit off, so it has to be sent again. A
        // block ending between 1 and 2 changes neither, and with limit off done keeps its value.
        if (limit)
        {
            if (kl > 1) done = 1;
            else if (kl < 1 && donecopy == 1) done = 0, limit = 0;
        }
        // Copied after the test above, so that clearing done depends on what an earlier block left
        // and not on the block just handled.
        donecopy = done;
        K = kl;
        *report = last + off - (float)kl;
        return out;
    }
};

} // namespace

// Blocks of a wandering input under a changing offset and limit switch
// against the rule.
TEST(ShapingWrapOvershoot, SweepAgainstTheRule)
{
    const int blocks = kSweep / 64;
    // Moderate values become small noise on a sine between -4 and 4 that repeats about every 140
    // blocks. The large ones are held within a million either side of zero, so that taking the
    // integer part cannot overflow an int.
    std::vector<float> x = sweep_inputs(81, blocks * 64, -6, 6);
    // a slow drift, so that the integer part rises and falls between blocks
    for (int i = 0; i < blocks * 64; i++)
        x[i] = std::fabs(x[i]) < 1e3f ? x[i] * 0.1f + 4.0f * std::sin(i * 0.0007f)
                                      : std::max(-1e6f, std::min(1e6f, x[i]));
    Patch p;
    int w = p.obj("wrap_overshoot~");
    int src = p.source(one(std::vector<float>(64, 0)));
    p.connect(src, 0, w, 0);
    int pr = p.probe(w);
    p.sink(w, 1);
    std::string in = p.inlet(w, 0), right = p.inlet(w, 1);
    p.open();
    OvershootRef ref;
    float rep = 0;
    // The reference and the object both start with one block of silence, so their state stays in
    // step from block 1 on.
    ref.block(std::vector<float>(64, 0), &rep);
    p.run(64);
    int bad = 0;
    const float offsets[] = {0, 0.3f, -1.7f, 2.9f, 1e-3f};
    for (int b = 1; b < blocks && bad < 5; b++)
    {
        // The offset, the limit and the switch change after 37, 53 and 71 blocks. These share no
        // common factor, so the changes drift against each other and meet in many combinations.
        if (b % 37 == 0)
        {
            ref.off = offsets[(b / 37) % 5];
            p.send(in, "offset " + std::to_string(ref.off));
            // Takes the offset back from the text that was sent, so that both sides add the same
            // float.
            ref.off = (float)std::stod(std::to_string(ref.off));
        }
        if (b % 53 == 0)
        {
            ref.limit = (b / 53) % 2;
            // The reference sets limit to 0 for the value 0.5, so the object must treat a number
            // below 1 as off.
            p.send(in, ref.limit ? "limit 1" : "limit 0.5");
        }
        if (b % 71 == 0)
        {
            ref.sw = (b / 71) % 2 ? 0.0f : 1.0f;
            p.send(right, ref.sw ? "1" : "0");
        }
        std::vector<float> blk(x.begin() + b * 64, x.begin() + b * 64 + 64);
        p.set_source(src, one(blk));
        p.clear_probe(pr);
        Host::get().messages().clear();
        p.run(64);
        // ref.block() must be called once per block, also when nothing fails, because it carries
        // the state into the next one.
        std::vector<float> want = ref.block(blk, &rep);
        std::vector<float> got = p.samples(pr);
        for (int i = 0; i < 64 && bad < 5; i++)
            if (!same(got[i], want[i]))
            {
                ADD_FAILURE() << "block " << b << " sample " << i << " input " << show(blk[i])
                              << " offset " << ref.off << ": " << show(got[i]) << ", want "
                              << show(want[i]);
                bad++;
            }
        // the block's report goes out as the block ends
        ASSERT_EQ(Host::get().messages().size(), 1u) << b;
        float f = atom_getfloat(&Host::get().messages().back().atoms[0]);
        if (!same(f, rep))
        {
            ADD_FAILURE() << "block " << b << " report " << show(f) << ", want " << show(rep);
            bad++;
        }
    }
}

// One float per block, also where block~ runs several blocks per tick:
// each block's last wrapped value, in block order.
TEST(ShapingWrapOvershoot, OneReportPerBlock)
{
    // With 16 samples a block, four blocks fit into 64 samples, and with 256 one block spans four
    // times that. The 1024 samples must give 64, 16 and 4 reports.
    for (int bs : {16, 64, 256})
    {
        const int n = 1024;
        std::vector<float> x(n);
        // A ramp from -3 to just below 4, so the last samples of the blocks differ and reports in
        // the wrong order or sent twice would show.
        for (int i = 0; i < n; i++) x[i] = -3.0f + 7.0f * i / n;
        Patch p(bs);
        int w = p.obj("wrap_overshoot~");
        p.connect(p.source(one(x)), 0, w, 0);
        p.sink(w, 1);
        p.open();
        Host::get().messages().clear();
        p.run(n);
        const std::vector<orvex_test::Message> &got = Host::get().messages();
        ASSERT_EQ(got.size(), (size_t)(n / bs)) << "block size " << bs;
        // A new reference for each block size, since the patch is new as well and starts without
        // history.
        OvershootRef ref;
        for (int b = 0; b < n / bs; b++)
        {
            float rep = 0;
            ref.block(std::vector<float>(x.begin() + b * bs, x.begin() + (b + 1) * bs), &rep);
            ASSERT_EQ(got[b].selector, "float");
            EXPECT_FLOAT_EQ((float)atom_getfloat(&got[b].atoms[0]), rep)
                << "block size " << bs << " block " << b;
        }
    }
}

// ---- range~ ------------------------------------------------------------------------------

TEST(ShapingRange, RunningExtremesResetBySignalAndBang)
{
    Patch p;
    int r = p.obj("range~");
    // The second source holds a 1 at sample 3 only. There both extremes start again from the
    // current input, so minimum and maximum are both 2, and the earlier -1 and 5 are forgotten.
    int a = p.source(one({3, -1, 5, 2, 7, 1}));
    int b = p.source(one({0, 0, 0, 1, 0, 0}));
    p.connect(a, 0, r, 0);
    p.connect(b, 0, r, 1);
    int lo = p.probe(r, 0), hi = p.probe(r, 1);
    std::string in = p.inlet(r, 0);
    p.open();
    p.run(64);
    std::vector<float> mn = p.samples(lo), mx = p.samples(hi);
    const float want_min[6] = {3, -1, -1, 2, 2, 1}, want_max[6] = {3, 3, 5, 2, 7, 7};
    for (int i = 0; i < 6; i++)
    {
        EXPECT_EQ(mn[i], want_min[i]) << i;
        EXPECT_EQ(mx[i], want_max[i]) << i;
    }
    // after the source, zeros: min 0, max 7; a bang starts afresh at 0
    EXPECT_EQ(mn[63], 0.0f);
    EXPECT_EQ(mx[63], 7.0f);
    p.send(in, "bang");
    p.run(64);
    mx = p.samples(hi);
    // The recording still holds the first block, so index 64 is the first sample after the bang.
    // The maximum of 7 is gone and the input is 0.
    EXPECT_EQ(mx[64], 0.0f);
}

// ---- pimpmul~ -------------------------------------------------------------------------------

namespace {

// pimpmul~'s rule, in double.
struct PimpRef
{
    // Kept in double although the results are floats. The output phase is added up sample by
    // sample, and rounding it to float each time would let it drift away from the rule.
    double lastin = 0, lastout = 0, lastmul = 0;
    std::pair<float, float> step(float tin, float kin)
    {
        // v is the step of the input phase. A jump of half a cycle or more counts as a wrap: from
        // 0.99 to 0 the step is -0.99 + 1 = 0.01.
        double t = tin, k = kin, v = t - lastin, o, imp = 0;
        if (std::fabs(v) >= 0.5) v = v < 0 ? v + 1 : v - 1;
        // A new multiplier starts the output afresh from the input phase and marks no impulse.
        // fmod keeps the sign, so a negative multiplier can give a negative output here.
        if (k != lastmul)
            o = std::fmod(t * k, 1.0);
        else
        {
            // Moves the output on from its last value. With k = 2 and a step of 0.01, 0.98 goes to
            // 1.0, which wraps to 0, and the jump of more than 0.5 marks an impulse. With negative
            // k the sum can fall below 0 and is lifted by 1, which is a jump as well.
            o = std::fmod(v * k + lastout, 1.0);
            if (o < 0) o += 1;
            imp = std::fabs(o - lastout) > 0.5 ? 1 : 0;
        }
        lastout = o, lastin = t, lastmul = k;
        return {(float)o, (float)imp};
    }
};

} // namespace

TEST(ShapingPimpmul, DoubleRateWithAnImpulseAtEveryWrap)
{
    // Ten input periods of 100 samples. At twice the rate the output wraps about every 50 samples.
    const int period = 100, len = 1000;
    std::vector<float> ramp(len), mul(len, 2);
    for (int i = 0; i < len; i++) ramp[i] = (float)((i % period) / (double)period);
    auto outs = run_box("pimpmul~ 2", {one(ramp)}, 2, len);
    PimpRef ref;
    int impulses = 0;
    for (int i = 0; i < len; i++)
    {
        auto w = ref.step(ramp[i], 2);
        ASSERT_EQ(outs[0][0][i], w.first) << i;
        ASSERT_EQ(outs[1][0][i], w.second) << i;
        impulses += outs[1][0][i] == 1;
    }
    // two wraps per input period, the one in the middle of the period too
    // (the first sample starts the new multiplier and marks none)
    EXPECT_GE(impulses, 2 * (len / period) - 2);
    bool mid = false;
    // A window of five samples around 50, because rounding of the ramp can move the wrap by a
    // sample.
    for (int i = period / 2 - 2; i < period / 2 + 3; i++) mid |= outs[1][0][i] == 1;
    EXPECT_TRUE(mid) << "no impulse at the wrap in the middle of the first input period";
    // with the default multiplier 0 the output stays 0
    auto zero = run_box("pimpmul~", {one(ramp)}, 2, 200);
    for (int i = 0; i < 200; i++) EXPECT_EQ(zero[0][0][i], 0.0f);
    // a moving multiplier and a random phase against the rule
    std::vector<float> t = sweep_inputs(61, kSweep, 0, 1), k = sweep_inputs(62, kSweep, -4, 4);
    // Holds each multiplier for seven samples. If it changed at each sample, only the fresh start
    // would be tested and the adding up and its impulses left out.
    for (int i = 0; i < kSweep; i++)
        if (i % 7) k[i] = k[i - i % 7];
    auto s = run_box("pimpmul~", {one(t), one(k)}, 2, kSweep);
    PimpRef r2;
    int bad = 0;
    for (int i = 0; i < kSweep && bad < 5; i++)
    {
        auto w = r2.step(t[i], k[i]);
        if (!same(s[0][0][i], w.first) || !same(s[1][0][i], w.second))
        {
            ADD_FAILURE() << i << ": " << s[0][0][i] << " " << s[1][0][i] << ", want " << w.first
                          << " " << w.second;
            bad++;
        }
    }
}

// ---- downsample~ ------------------------------------------------------------------------------

namespace {

// downsample~'s rule, sample by sample.
struct DownRef
{
    // a is the phase that decides when a sample is taken, h the sample held now and g the one held
    // before it. Interpolation runs between g and h.
    double a;
    float h = 0, g = 0;
    bool interp;
    int reset = 0;
    // The phase starts where the first step takes a sample at once: at 1 for a rate of zero or
    // more, which takes at a >= 1, and at 0 for a negative rate, which takes at a <= 0.
    DownRef(float rate, bool i) : a(rate >= 0 ? 1 : 0), interp(i) {}
    float step(float x, float f, float sr)
    {
        // The phase moves by at most one whole cycle per sample, so a rate beyond the sample rate
        // acts as the sample rate itself.
        double d = std::max(-1.0, std::min(1.0, (double)f / sr));
        bool up = f >= 0;
        float o;
        if (!interp)
        {
            // Subtracting 1 instead of setting a to 0 keeps the part beyond the cycle, so rates
            // that do not divide the sample rate stay right on average. Falling rates add 1 for
            // the same reason and put the new sample in both g and h.
            if (reset) reset = 0, g = h, h = x, a = 0;
            else if (up && a >= 1) a -= 1, g = h, h = x;
            else if (!up && a <= 0) a += 1, h = x, g = x;
            o = h;
        }
        else if (up)
        {
            // When a cycle ends, the output already lies the leftover a of the way from h to x,
            // and only then do the held samples move on. The order matters, as h is read before it
            // is overwritten.
            if (reset) reset = 0, a = 0, o = h, g = h, h = x;
            else if (a >= 1) a -= 1, o = (float)(h + (x - h) * a), g = h, h = x;
            else o = (float)(g + (h - g) * a);
        }
        else
        {
            if (reset) reset = 0, a = 0, o = x, g = h, h = x;
            else if (a <= 0) a += 1, g = x, h = x, o = x;
            else o = (float)(g + (h - g) * (1 - a));
        }
        // Added after the output is chosen. At a quarter of the sample rate a goes 1, then 0.25,
        // 0.5, 0.75, 1, so samples 0, 4, 8 and so on are taken.
        a += d;
        return o;
    }
};

} // namespace

TEST(ShapingDownsample, HoldsAtAQuarterOfTheRateAndPassesByDefault)
{
    const int len = 256;
    std::vector<float> x(len);
    for (int i = 0; i < len; i++) x[i] = (float)(i * 0.01 - std::sin(i * 0.3));
    auto pass = run_box("downsample~", {one(x)}, 1, len);
    expect_same(pass[0][0], x, x, "downsample~ without arguments");
    const float sr = (float)Host::get().sample_rate();
    // The rate goes in as a whole number, so the exact pattern of four expected below needs a
    // sample rate divisible by 4.
    auto q = run_box("downsample~ " + std::to_string((int)(sr / 4)), {one(x)}, 1, len);
    for (int i = 0; i < len; i++) EXPECT_EQ(q[0][0][i], x[i - i % 4]) << i;
    // against the rule: both directions, with and without interpolation,
    // under a moving rate
    std::vector<float> rate = sweep_inputs(71, 4096, -20000, 20000), in = sweep_inputs(72, 4096);
    for (int interp : {0, 1})
    {
        std::string box = "downsample~ 1000 " + std::to_string(interp);
        auto o = run_box(box, {one(in), one(rate)}, 1, 4096);
        // The reference starts from the rate in the box text, which sets the first phase. From
        // then on the signal on the second inlet gives the rate.
        DownRef ref(1000, interp);
        int bad = 0;
        for (int i = 0; i < 4096 && bad < 5; i++)
        {
            float w = ref.step(in[i], rate[i], sr);
            if (!same(o[0][0][i], w))
            {
                ADD_FAILURE() << box << " sample " << i << ": " << o[0][0][i] << ", want " << w;
                bad++;
            }
        }
    }
}

TEST(ShapingDownsample, BangTakesTheNextSampleAndInterpSwitches)
{
    Patch p;
    // At 44100 samples a second this rate takes a sample every 441 samples, more than the 128 run
    // here, so a second capture can only come from the bang.
    int d = p.obj("downsample~ 100");
    std::vector<float> x(256);
    // Each sample holds its own index, so the output tells directly which sample was taken.
    for (int i = 0; i < 256; i++) x[i] = (float)i;
    int src = p.source(one(x));
    p.connect(src, 0, d, 0);
    int pr = p.probe(d);
    std::string in = p.inlet(d, 0);
    p.open();
    p.run(64);
    p.send(in, "bang");
    p.run(64);
    std::vector<float> o = p.samples(pr);
    EXPECT_EQ(o[63], 0.0f);     // held since the first sample
    EXPECT_EQ(o[64], 64.0f);    // taken at once after the bang
    EXPECT_EQ(o[127], 64.0f);
    Host::get().clear_console();
    Patch bad;
    int b = bad.obj("downsample~ 100 foo");
    bad.open();
    EXPECT_EQ(bad.object(b), nullptr);
    EXPECT_TRUE(Host::get().console_has("[downsample~]: improper args"));
}
