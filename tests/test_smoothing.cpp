// Smoothing and slew limiting: glide~, slew~, slew2~, lag~ and decay~.
// Expected signals come from the recursions written out here in double
// precision, over several blocks and channels, with shared and per-channel
// parameter inputs.
#include "orvex_host.h"
#include "orvex_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::SampleRate;

namespace {

using Channels = std::vector<std::vector<float>>;
using Signal = std::vector<std::vector<double>>;

const double kLn001 = std::log(0.001);

// ---- rig and comparison --------------------------------------------------------------

// One box, sources on chosen inlets, outlet 0 probed, receive names for its
// first inlets; opened at once.
struct Rig
{
    Patch p;
    int box, probe;
    std::vector<int> srcs;
    std::vector<std::string> in;

    Rig(const std::string &text, const std::vector<std::pair<int, Channels>> &sources,
        int ninlets = 1)
    {
        box = p.obj(text);
        for (const auto &s : sources)
        {
            srcs.push_back(p.source(s.second));
            p.connect(srcs.back(), 0, box, s.first);
        }
        probe = p.probe(box);
        for (int k = 0; k < ninlets; k++) in.push_back(p.inlet(box, k));
        p.open();
    }
    Channels out() const
    {
        Channels c;
        for (int j = 0; j < p.channels(probe); j++) c.push_back(p.samples(probe, j));
        return c;
    }
    void run(int n) { p.run(n); }
    void send(int inlet, const std::string &text) { p.send(in[inlet], text); }
};

// Every channel and sample within tol (relative above magnitude 1); names the
// first that differs.
::testing::AssertionResult matches(const Channels &got, const Signal &want, double tol)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure()
               << got.size() << " channels, expected " << want.size();
    for (size_t j = 0; j < want.size(); j++)
    {
        if (got[j].size() < want[j].size())
            return ::testing::AssertionFailure() << "channel " << j << ": only " << got[j].size()
                                                 << " of " << want[j].size() << " samples";
        for (size_t i = 0; i < want[j].size(); i++)
        {
            double w = want[j][i], g = got[j][i];
            if (!(std::fabs(g - w) <= tol * std::max(1.0, std::fabs(w))))
                return ::testing::AssertionFailure() << "channel " << j << " sample " << i
                                                     << " is " << g << ", expected " << w;
        }
    }
    return ::testing::AssertionSuccess();
}

// Parameter channel j (a single channel applies to all).
float at(const Channels &c, size_t j, size_t i)
{
    return c[c.size() == 1 ? 0 : j][i];
}

std::vector<float> constant(int n, float v)
{
    return std::vector<float>(n, v);
}

// Piecewise constant: value vals[k] from sample starts[k] on.
std::vector<float> steps(int n, const std::vector<int> &starts, const std::vector<float> &vals)
{
    std::vector<float> v(n, 0.0f);
    for (size_t k = 0; k < starts.size(); k++)
        for (int i = starts[k]; i < n; i++) v[i] = vals[k];
    return v;
}

std::vector<float> ramp(int n, float from, float to)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; i++) v[i] = from + (to - from) * i / (n - 1);
    return v;
}

std::vector<float> noise(int n, unsigned seed, float amp)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; i++)
    {
        seed = seed * 1664525u + 1013904223u;
        v[i] = amp * ((seed >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

// ---- references --------------------------------------------------------------------------

double glide_step(int len, int remaining, double d, double e)
{
    double p = (double)(len - remaining) / len;
    if (std::fabs(e) == 1) return p * d;
    if (e >= 0) return d > 0 ? std::pow(p, e) * d : (1 - std::pow(1 - p, e)) * d;
    double k = -e;
    return d > 0 ? (1 - std::pow(1 - p, k)) * d : std::pow(p, k) * d;
}

// glide~: sample by sample, channel by channel; a reset requested before
// sample reset_at.
Signal glide_ref(const Channels &x, const Channels &t, double e, double sr, int reset_at = -1)
{
    struct St
    {
        int len = 0, rem = 0;
        double last = 0, out = 0, start = 0, dist = 0;
    };
    const size_t nch = x.size(), n = x[0].size();
    std::vector<St> st(nch);
    Signal y(nch, std::vector<double>(n));
    const float spms = (float)(sr * 0.001);
    bool reset = false;
    for (size_t i = 0; i < n; i++)
    {
        if ((int)i == reset_at) reset = true;
        for (size_t j = 0; j < nch; j++)
        {
            St &s = st[j];
            double xv = x[j][i];
            float ms = at(t, j, i);
            int N = (int)std::round((ms > 0 ? ms : 0.0f) * spms);
            s.len = N + 1;
            if (N == 0)
                s.last = s.out = xv;
            else if (reset)
            {
                s.last = s.out = xv;
                s.rem = 0;
                if (j == nch - 1) reset = false;
            }
            else if (xv != s.last)
            {
                s.start = s.out;
                s.dist = xv - s.start;
                s.rem = N;
                s.last = xv;
                s.out = s.start + glide_step(s.len, s.rem, s.dist, e);
            }
            else if (s.rem > 0)
            {
                s.rem--;
                s.out = s.start + glide_step(s.len, s.rem, s.dist, e);
            }
            else
                s.out = xv;
            y[j][i] = s.out;
        }
    }
    return y;
}

// slew~ (fall limits equal to the rise limits) and slew2~. A "set" arrives
// before sample set_at with the values set_to.
Signal slew2_ref(const Channels &x, const Channels &rise, const Channels &fall, double sr,
    int set_at = -1, const std::vector<double> &set_to = {})
{
    const size_t nch = x.size(), n = x[0].size();
    std::vector<double> y(nch, 0.0);
    Signal out(nch, std::vector<double>(n));
    for (size_t j = 0; j < nch; j++)
        for (size_t i = 0; i < n; i++)
        {
            if ((int)i == set_at && j < set_to.size()) y[j] = set_to[j];
            double xv = x[j][i], r = at(rise, j, i), f = at(fall, j, i), d = xv - y[j];
            if (d > 0)
                y[j] = (r >= 0 && d > r / sr) ? y[j] + r / sr : xv;
            else
                y[j] = (f >= 0 && d < -f / sr) ? y[j] - f / sr : xv;
            out[j][i] = y[j];
        }
    return out;
}

// lag~ with a reset before sample reset_at (a block start).
Signal lag_ref(const Channels &x, const Channels &t, double sr, int reset_at = -1)
{
    const size_t nch = x.size(), n = x[0].size();
    const double spms = (float)(sr * 0.001);
    Signal out(nch, std::vector<double>(n));
    for (size_t j = 0; j < nch; j++)
    {
        double y = 0;
        for (size_t i = 0; i < n; i++)
        {
            double xv = x[j][i], ms = at(t, j, i);
            if ((int)i == reset_at || ms <= 0)
                y = xv;
            else
                y = (y - xv) * std::exp(kLn001 / (ms * spms)) + xv;
            out[j][i] = y;
        }
    }
    return out;
}

// decay~; impulses (sample, height) replace channel 0's input at that sample.
Signal decay_ref(const Channels &x, const Channels &t, double sr,
    const std::vector<std::pair<int, double>> &impulses = {}, int clear_at = -1)
{
    const size_t nch = x.size(), n = x[0].size();
    const double spms = (float)(sr * 0.001);
    Signal out(nch, std::vector<double>(n));
    for (size_t j = 0; j < nch; j++)
    {
        double y = 0;
        for (size_t i = 0; i < n; i++)
        {
            if ((int)i == clear_at) y = 0;
            double v = x[j][i], ms = at(t, j, i);
            for (const auto &imp : impulses)
                if (j == 0 && (int)i == imp.first) v = imp.second;
            if (ms <= 0)
                out[j][i] = v;
            else
                out[j][i] = y = std::exp(kLn001 / (ms * spms)) * y + v;
        }
    }
    return out;
}

} // namespace

// ---- glide~ ---------------------------------------------------------------------------------

// A step at 44100 Hz with 10 ms: N = 441, so the output moves by 1/442 per
// sample and lands on 1 at the 442nd sample. The rate comes from the DSP
// build: at 48000 Hz the same box takes 481 samples.
TEST(Glide, StepTakesNPlusOneSamplesAtTheCurrentRate)
{
    for (int sr : {44100, 48000})
    {
        SampleRate rate(sr);
        const int n = 1024, N = sr == 44100 ? 441 : 480;
        Rig r("glide~ 10", {{0, {constant(n, 1)}}});
        r.run(n);
        auto y = r.out();
        ASSERT_EQ(y.size(), 1u);
        for (int i = 0; i < n; i++)
        {
            double want = i < N + 1 ? (double)(i + 1) / (N + 1) : 1.0;
            ASSERT_NEAR(y[0][i], want, 1e-6) << sr << " Hz, sample " << i;
        }
        EXPECT_EQ(y[0][N], 1.0f) << sr;
    }
}

// Time 0 follows the input exactly; exponents bend the course: 2 is convex
// both ways (p^2 on a rise, (1 - p)^2 left of a fall), -2 the mirror.
TEST(Glide, CurvesFollowTheExponent)
{
    const int n = 2048;
    // 1 at 0, back to 0 at 1000, on 3 channels with different heights
    Channels x = {steps(n, {0, 1000}, {1, 0}), steps(n, {0, 1000}, {-2, 0.5f}),
        steps(n, {300, 700}, {0.25f, -0.75f})};
    struct Case
    {
        const char *box;
        double ms, e;
    } cases[] = {
        {"glide~", 0, 1}, {"glide~ 10", 10, 1}, {"glide~ -exp 2 10", 10, 2},
        {"glide~ -exp -2 10", 10, -2}, {"glide~ -exp 0.5 -exp 3 7.3", 7.3, 3},
        {"glide~ -exp 2 4 10", 10, 2}, {"glide~ -exp -1 10", 10, -1},
    };
    for (const Case &c : cases)
    {
        Rig r(c.box, {{0, x}});
        r.run(n);
        EXPECT_TRUE(matches(r.out(), glide_ref(x, {{constant(n, (float)c.ms)}}, c.e, 48000), 1e-5))
            << c.box;
        if (c.ms == 0) EXPECT_EQ(r.out()[1], x[1]);
    }
    // the shapes themselves, on channel 0: N = 480, p = (k + 1) / 481
    Rig r("glide~ -exp 2 10", {{0, x}});
    r.run(n);
    auto y = r.out()[0];
    for (int k : {0, 100, 240, 479})
    {
        double p = (k + 1) / 481.0;
        EXPECT_NEAR(y[k], p * p, 1e-6) << k;
        EXPECT_NEAR(y[1000 + k], (1 - p) * (1 - p), 1e-6) << k;
    }
}

// The time input at audio rate, one channel for all or one per channel; a
// new target during a glide starts again from where the output is; "exp"
// takes effect at the next step.
TEST(Glide, TimeAtAudioRateAndRetargeting)
{
    const int n = 3000;
    Channels x = {steps(n, {10, 200, 260, 1500}, {1, -1, 0.5f, 2}),
        steps(n, {0, 100, 900, 1000}, {0.3f, 1, 0, -0.4f}),
        steps(n, {50, 51, 700, 2000}, {1, 0.2f, 0.8f, 0})};
    Channels shared = {ramp(n, 12, 0.3f)};
    Channels own = {ramp(n, 3, 9), steps(n, {0, 400, 950, 1100}, {5, 0, 2.2f, 16}),
        steps(n, {0, 20, 720}, {1.7f, 30, -4})};
    for (const Channels *t : {&shared, &own})
    {
        Rig r("glide~ -exp 1.5", {{0, x}, {1, *t}});
        r.run(n);
        EXPECT_TRUE(matches(r.out(), glide_ref(x, *t, 1.5, 48000), 1e-5)) << t->size();
    }

    // "exp" between blocks: the glide in progress continues on the new curve
    Channels one = {steps(n, {0}, {1})};
    Rig r("glide~ 20", {{0, one}});
    r.run(512);
    r.send(0, "exp 3");
    r.run(n - 512);
    Signal a = glide_ref(one, {constant(n, 20)}, 1, 48000);
    Signal b = glide_ref(one, {constant(n, 20)}, 3, 48000);
    std::copy(b[0].begin() + 512, b[0].end(), a[0].begin() + 512);
    EXPECT_TRUE(matches(r.out(), a, 1e-5));
}

// "reset" during a glide: every channel jumps to its input at the next
// sample; while the last channel's time is 0 the request stays pending and
// the other channels keep jumping.
TEST(Glide, ResetJumpsUntilTheLastChannelTakesIt)
{
    const int n = 1024;
    Channels x = {steps(n, {0, 200, 400}, {1, -1, 0.5f}), noise(n, 7, 1), steps(n, {100}, {0.5f})};
    Channels t = {constant(n, 20), constant(n, 5), steps(n, {0, 256, 300}, {10, 0, 10})};
    Rig r("glide~", {{0, x}, {1, t}});
    r.run(256);
    r.send(0, "reset");
    r.run(n - 256);
    Signal want = glide_ref(x, t, 1, 48000, 256);
    EXPECT_TRUE(matches(r.out(), want, 1e-5));
    auto y = r.out();
    for (int i = 256; i < 300; i++) ASSERT_EQ(y[0][i], x[0][i]) << i;
    // after the last channel took the reset, a new target glides again
    EXPECT_EQ(y[0][301], x[0][301]);
    EXPECT_NE(y[0][401], x[0][401]);
}

TEST(Glide, CreationArguments)
{
    const char *bad[] = {"glide~ 10 -exp 2", "glide~ -exp", "glide~ -exp 2 -exp", "glide~ foo",
        "glide~ -exp 2 10 -exp 3", "glide~ -exp foo 10", "glide~ -lin 10"};
    for (const char *box : bad)
    {
        Host::get().clear_console();
        Patch p;
        int b = p.obj(box);
        p.open();
        EXPECT_EQ(p.object(b), nullptr) << box;
        EXPECT_EQ(Host::get().console_count("[glide~]: improper args"), 1) << box;
    }
    // floats in any number, the last wins; repeated "-exp" pairs, the last wins
    const int n = 1024;
    Channels x = {steps(n, {0}, {1})};
    Rig r("glide~ -exp 4 -exp 2 3 1 5", {{0, x}});
    r.run(n);
    EXPECT_TRUE(matches(r.out(), glide_ref(x, {constant(n, 5)}, 2, 48000), 1e-5));
}

// A float to the left inlet sets the target while nothing is connected.
TEST(Glide, FloatIsTheTargetWhileUnconnected)
{
    Rig r("glide~ 1", {});
    r.send(0, "2");
    r.run(128);
    auto y = r.out();
    ASSERT_EQ(y.size(), 1u);
    for (int i = 0; i < 49; i++) ASSERT_NEAR(y[0][i], 2.0 * (i + 1) / 49, 1e-6) << i;
    EXPECT_EQ(y[0][127], 2.0f);
}

// ---- slew~ and slew2~ ---------------------------------------------------------------------

// Limit 0 holds, a negative limit passes, 1000 at 44100 Hz moves by at most
// 1000/44100 per sample; "set" moves the held outputs.
TEST(Slew, LimitsTheRateOfChange)
{
    SampleRate rate(44100);
    const int n = 1024;
    Channels x = {steps(n, {0, 300, 320}, {3, -2, 1}), noise(n, 3, 2)};
    struct Case
    {
        const char *box;
        float lim;
    } cases[] = {{"slew~", 0}, {"slew~ -1", -1}, {"slew~ 1000", 1000}, {"slew~ 40000", 40000}};
    for (const Case &c : cases)
    {
        const char *box = c.box;
        const float lim = c.lim;
        Rig r(box, {{0, x}});
        r.run(n);
        Channels l = {constant(n, lim)};
        const Channels y = r.out();
        EXPECT_TRUE(matches(y, slew2_ref(x, l, l, 44100), 1e-4)) << box;
        if (lim == 0)
            for (float v : y[0]) ASSERT_EQ(v, 0.0f);
        if (lim < 0) EXPECT_EQ(y, x);
    }
    // "set 5 -3": channel 0 continues from 5, channel 1 from -3
    Rig r("slew~ 1000", {{0, x}});
    r.run(128);
    r.send(0, "set 5 -3 7");
    r.run(n - 128);
    Channels l = {constant(n, 1000)};
    EXPECT_TRUE(matches(r.out(), slew2_ref(x, l, l, 44100, 128, {5, -3}), 1e-4));
    EXPECT_NEAR(r.out()[0][128], 5 - 1000.0 / 44100, 1e-5);
}

// Limits at audio rate, shared or per channel, over several blocks.
TEST(Slew, LimitInputAtAudioRate)
{
    const int n = 2048;
    Channels x = {noise(n, 11, 1.5f), steps(n, {0, 500, 1200}, {1, -1, 0.2f}), noise(n, 5, 3)};
    Channels shared = {ramp(n, -200, 3000)};
    Channels own = {ramp(n, 5000, 0), steps(n, {0, 600}, {-1, 800}), noise(n, 9, 4000)};
    for (const Channels *l : {&shared, &own})
    {
        Rig r("slew~", {{0, x}, {1, *l}});
        r.run(n);
        EXPECT_TRUE(matches(r.out(), slew2_ref(x, *l, *l, 48000), 1e-4)) << l->size();
    }
}

TEST(Slew2, SeparateRiseAndFall)
{
    const int n = 2048;
    Channels x = {steps(n, {0, 700, 1500}, {1, -1, 0.5f}), noise(n, 21, 1)};
    struct Case
    {
        const char *box;
        float rise, fall;
    } cases[] = {{"slew2~", 0, 0}, {"slew2~ -1 100", -1, 100}, {"slew2~ 200 -1", 200, -1},
        {"slew2~ 50 5000", 50, 5000}, {"slew2~ -1 -1", -1, -1}};
    for (const Case &c : cases)
    {
        Rig r(c.box, {{0, x}});
        r.run(n);
        Signal want = slew2_ref(x, {constant(n, c.rise)}, {constant(n, c.fall)}, 48000);
        EXPECT_TRUE(matches(r.out(), want, 1e-4)) << c.box;
    }
    // rise -1, fall 100: the rise is immediate, the fall 100 units per second
    Rig r("slew2~ -1 100", {{0, x}});
    r.run(n);
    auto y = r.out()[0];
    EXPECT_EQ(y[0], 1.0f);
    EXPECT_NEAR(y[700 + 47], 1 - 48 * 100.0 / 48000, 1e-5);

    // both limits at audio rate, one shared and one per channel, and "set"
    Channels rise = {ramp(n, 5000, -10)};
    Channels fall = {steps(n, {0, 900}, {300, -1}), ramp(n, 0, 20000)};
    Rig s("slew2~", {{0, x}, {1, rise}, {2, fall}});
    s.run(256);
    s.send(0, "set -4");
    s.run(n - 256);
    EXPECT_TRUE(matches(s.out(), slew2_ref(x, rise, fall, 48000, 256, {-4}), 1e-4));
}

// ---- lag~ -----------------------------------------------------------------------------------

// After a step of 1 with 100 ms, the output is within 0.001 of 1 100 ms later;
// the factor follows the sample rate of the DSP build.
TEST(Lag, StepComesWithin60dBInTheLagTime)
{
    for (int sr : {48000, 44100})
    {
        SampleRate rate(sr);
        const int n = sr / 10 + 64;
        Channels x = {constant(n, 1)};
        Rig r("lag~ 100", {{0, x}});
        r.run(n);
        auto y = r.out();
        EXPECT_TRUE(matches(y, lag_ref(x, {constant(n, 100)}, sr), 1e-6)) << sr;
        EXPECT_NEAR(y[0][sr / 10 - 1], 0.999, 1e-5) << sr;
    }
}

// Time at audio rate (shared or per channel, with 0 and negative stretches
// that pass the input); "reset" acts on the first sample of the next block
// only, on every channel.
TEST(Lag, TimeAtAudioRateAndReset)
{
    const int n = 2048;
    Channels x = {steps(n, {0, 600}, {1, -0.5f}), noise(n, 2, 1), steps(n, {100, 1400}, {4, 2})};
    Channels shared = {ramp(n, 50, 0.5f)};
    Channels own = {ramp(n, 1, 30), steps(n, {0, 300, 500}, {10, 0, 3}),
        steps(n, {0, 1000}, {-5, 200})};
    for (const Channels *t : {&shared, &own})
    {
        Rig r("lag~", {{0, x}, {1, *t}});
        r.run(n);
        EXPECT_TRUE(matches(r.out(), lag_ref(x, *t, 48000), 1e-6)) << t->size();
    }
    Rig r("lag~ 20", {{0, x}});
    r.run(192);
    r.send(0, "reset");
    r.run(n - 192);
    auto y = r.out();
    EXPECT_TRUE(matches(y, lag_ref(x, {constant(n, 20)}, 48000, 192), 1e-6));
    for (int j = 0; j < 3; j++) EXPECT_EQ(y[j][192], x[j][192]) << j;
    EXPECT_NE(y[1][193], x[1][193]);
}

// A running lag~ and decay~ take the new rate at the next DSP build: the
// cached factor is dropped with the old rate.
TEST(Lag, SampleRateChangeRecomputesTheFactor)
{
    const int n = 4096, m = 512;
    Rig lag("lag~ 10", {{0, {constant(n, 1)}}});
    Rig dec("decay~ 10", {}, 1);
    dec.send(0, "bang");
    // both patches run in the one host: a run advances both
    lag.run(m);
    {
        SampleRate rate(44100);
        lag.run(m);
    }
    auto y = lag.out()[0], z = dec.out()[0];
    ASSERT_GE(y.size(), (size_t)(2 * m));
    double ly = 0, dz = 0;
    for (int i = 0; i < 2 * m; i++)
    {
        double spms = i < m ? 48.0 : 44.1;
        double k = std::exp(kLn001 / (10 * (double)(float)spms));
        ly = (ly - 1) * k + 1;
        dz = dz * k + (i == 0 ? 1 : 0);
        ASSERT_NEAR(y[i], ly, 1e-6) << i;
        ASSERT_NEAR(z[i], dz, 1e-6) << i;
    }
}

// Raising the channel count keeps the state of the existing channels; the
// added channel starts from 0.
TEST(Lag, AddedChannelsStartFromZero)
{
    const int n = 512;
    Rig r("lag~ 5", {{0, {constant(n, 1)}}});
    r.run(256);
    float held = r.out()[0][255];
    r.p.clear_probe(r.probe);
    r.p.set_source(r.srcs[0], {constant(n, 1), constant(n, 1)});
    r.run(128);
    auto y = r.out();
    ASSERT_EQ(y.size(), 2u);
    double k = std::exp(kLn001 / (5 * 48.0));
    EXPECT_NEAR(y[0][0], (held - 1) * k + 1, 1e-6);
    EXPECT_NEAR(y[1][0], 1 - k, 1e-6);
}

// ---- decay~ ---------------------------------------------------------------------------------

// Time 0 passes the input; a bang gives 1 at the first sample of the next
// block, down to 0.001 one second later, on channel 0 only.
TEST(Decay, BangStartsADecayOnChannelZero)
{
    const int n = 48000 + 256;
    Channels x = {constant(n, 0), constant(n, 0), constant(n, 0)};
    Rig r("decay~", {{0, x}});
    r.run(128);
    r.send(0, "bang");
    r.run(n - 128);
    auto y = r.out();
    EXPECT_TRUE(matches(y, decay_ref(x, {constant(n, 1000)}, 48000, {{128, 1}}), 1e-6));
    EXPECT_EQ(y[0][127], 0.0f);
    EXPECT_EQ(y[0][128], 1.0f);
    EXPECT_NEAR(y[0][128 + 48000], 0.001, 1e-7);
    for (int j = 1; j < 3; j++)
        for (float v : y[j]) ASSERT_EQ(v, 0.0f) << j;

    Channels in = {noise(1024, 4, 1)};
    Rig z("decay~ 0", {{0, in}});
    z.run(1024);
    EXPECT_EQ(z.out(), in);
}

// Input integration with the time at audio rate (shared or per channel), a
// float impulse of its own height (kept for the next bang), and "clear".
TEST(Decay, IntegratesInputImpulsesAndClears)
{
    const int n = 2048;
    Channels x = {noise(n, 31, 0.5f), steps(n, {10, 11, 900}, {1, 0, 0.3f}), noise(n, 8, 1)};
    Channels shared = {ramp(n, 2, 80)};
    Channels own = {ramp(n, 40, 1), steps(n, {0, 300, 700}, {25, -1, 5}), constant(n, 0.7f)};
    for (const Channels *t : {&shared, &own})
    {
        Rig r("decay~ 1 2 3", {{0, x}, {1, *t}});
        r.run(n);
        EXPECT_TRUE(matches(r.out(), decay_ref(x, *t, 48000), 1e-5)) << t->size();
    }
    Rig r("decay~ 30", {{0, x}});
    r.run(64);
    r.send(0, "-2.5");
    r.run(256);
    r.send(0, "bang");
    r.run(256);
    r.send(0, "clear");
    r.run(n - 576);
    Signal want = decay_ref(x, {constant(n, 30)}, 48000, {{64, -2.5}, {320, -2.5}});
    // "clear" zeroes every channel before sample 576
    Signal tail = decay_ref(x, {constant(n, 30)}, 48000, {}, 576);
    for (int j = 0; j < 3; j++)
        std::copy(tail[j].begin() + 576, tail[j].end(), want[j].begin() + 576);
    EXPECT_TRUE(matches(r.out(), want, 1e-5));
}

TEST(Decay, CreationArguments)
{
    for (const char *box : {"decay~ foo", "decay~ 100 foo", "decay~ -t 5"})
    {
        Host::get().clear_console();
        Patch p;
        int b = p.obj(box);
        p.open();
        EXPECT_EQ(p.object(b), nullptr) << box;
        EXPECT_EQ(Host::get().console_count("[decay~]: improper args"), 1) << box;
    }
}

// ---- all five: channel counts --------------------------------------------------------------

// A parameter input with neither one channel nor the left input's count
// silences the object with one error per DSP build; one channel plays again.
TEST(Smoothing, ChannelMismatchIsSilentWithOneErrorPerBuild)
{
    struct Case
    {
        const char *box;
        int inlet;
        const char *text;
    } cases[] = {
        {"glide~ 1", 1, "[glide~]: channel sizes mismatch"},
        {"slew~ 1000", 1, "[slew~]: channel sizes mismatch"},
        {"slew2~ 1000 1000", 1, "[slew2~]: channel sizes mismatch"},
        {"slew2~ 1000 1000", 2, "[slew2~]: channel sizes mismatch"},
        {"lag~ 1", 1, "[lag~]: channel sizes mismatch"},
        {"decay~ 1", 1, "[decay~]: channel sizes mismatch"},
    };
    const int n = 1024;
    for (const Case &c : cases)
    {
        std::string what = std::string(c.box) + " inlet " + std::to_string(c.inlet);
        Host::get().clear_console();
        Channels left(3, constant(n, 1));
        Rig r(c.box, {{0, left}, {c.inlet, Channels(2, constant(n, 1))}});
        r.run(128);
        auto y = r.out();
        ASSERT_EQ(y.size(), 3u) << what;
        for (const auto &ch : y)
            for (float v : ch) ASSERT_EQ(v, 0.0f) << what;
        EXPECT_EQ(Host::get().console_count(c.text), 1) << what;
        EXPECT_EQ(Host::get().console().size(), 1u) << what;

        r.p.set_source(r.srcs[1], Channels(4, constant(n, 1)));
        r.run(64);
        EXPECT_EQ(Host::get().console_count(c.text), 2) << what;

        r.p.set_source(r.srcs[1], {constant(n, 1)});
        r.p.clear_probe(r.probe);
        r.run(128);
        y = r.out();
        for (int j = 0; j < 3; j++) EXPECT_GT(y[j][127], 0.0f) << what << " channel " << j;
        EXPECT_EQ(Host::get().console_count(c.text), 2) << what;
    }
}

// ---- several channels at once ------------------------------------------------------------

// Many channels run side by side: each must come out exactly as it does in an
// instance of its own, at odd and even counts, with the time or limit inputs
// shared or per channel, changing every few samples and now and then
// letting the input through (times and limits at or below 0), and glide~
// reset in the middle of its glides.
TEST(Smoothing, ChannelsTogetherGiveWhatEachGivesAlone)
{
    const int n = 512;
    // every channel its own noise
    auto chans = [&](int nch, unsigned seed, float amp) {
        Channels c;
        for (int j = 0; j < nch; j++) c.push_back(noise(n, seed + 17 * j, amp));
        return c;
    };
    // held for 37 samples at a time, from lo to hi
    auto held = [&](int nch, unsigned seed, float lo, float hi) {
        Channels c = chans(nch, seed, 1);
        for (auto &v : c)
            for (int i = 0; i < n; i++) v[i] = lo + (hi - lo) * 0.5f * (1 + v[i - i % 37]);
        return c;
    };
    for (int nch : {1, 3, 8, 13})
        for (bool own : {false, true})
            for (int bs : {4, 128})
            {
                const int pc = own ? nch : 1;
                SCOPED_TRACE(std::to_string(nch) + " channels, " + (own ? "own" : "shared") +
                             " parameters, block " + std::to_string(bs));
                orvex_test::expect_channels_as_alone("lag~",
                    {chans(nch, 1, 1), held(pc, 5, -2, 12)}, n, bs);
                orvex_test::expect_channels_as_alone("decay~",
                    {chans(nch, 2, 0.1f), held(pc, 6, -2, 12)}, n, bs);
                orvex_test::expect_channels_as_alone("slew~",
                    {chans(nch, 3, 1), held(pc, 7, -500, 20000)}, n, bs);
                orvex_test::expect_channels_as_alone("slew2~",
                    {chans(nch, 4, 1), held(pc, 8, -500, 20000), held(pc, 9, -500, 20000)}, n,
                    bs);
                for (const char *box : {"glide~", "glide~ -exp -1"})
                {
                    orvex_test::expect_channels_as_alone(box,
                        {held(nch, 10, -1, 1), held(pc, 11, -0.3f, 3)}, n, bs);
                    // a reset while gliding, every channel's time above 0
                    orvex_test::expect_channels_as_alone(box,
                        {held(nch, 12, -1, 1), held(pc, 13, 0.5f, 3)}, n, bs, "reset", 256);
                }
            }
}
