// Automatic fades and gain stages: autofade.mc~, autofade2.mc~, fader~ and
// dbgain~. The seven fade curves are written out here from their shapes
// (quartic, lin, linsin, sqrt, sin, hannsin, hann) in double precision; the
// gate-driven fades are followed edge by edge with phases counted exactly.
#include "orvex_host.h"
#include "orvex_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::built;
using orvex_test::SampleRate;
using orvex_test::noise;

namespace {

using Channels = std::vector<std::vector<float>>;

const double kPi = 3.14159265358979323846;
const char *const kCurves[7] = {"quartic", "lin", "linsin", "sqrt", "sin", "hannsin", "hann"};

// Piecewise constant: vals[k] from sample starts[k] on, 0 before the first.
std::vector<float> steps(int n, const std::vector<int> &starts, const std::vector<float> &vals)
{
    std::vector<float> v(n, 0.0f);
    for (size_t k = 0; k < starts.size(); k++)
        for (int i = starts[k]; i < n; i++) v[i] = vals[k];
    return v;
}

// Fade-in gain of curve `type` at p, clipped to 0..1.
double curve(double p, int type)
{
    p = std::min(1.0, std::max(0.0, p));
    switch (type)
    {
    case 0: return p * p * p * p;
    case 1: return p;
    case 2: return 0.5 * (p + std::sin(kPi / 2 * p));
    case 3: return std::sqrt(p);
    case 4: return std::sin(kPi / 2 * p);
    case 5: return std::sin(kPi / 2 * (0.5 - 0.5 * std::cos(kPi * p)));
    case 6: return 0.5 - 0.5 * std::cos(kPi * p);
    }
    return p;
}

// The curves are read from tables: allowance for their interpolation (the
// square root is steep at 0).
double curve_tol(double p, int type)
{
    return type == 3 && p < 0.01 ? 5e-3 : 2e-5;
}

// ---- gate-driven fades --------------------------------------------------------------

// The gain of a gate signal: at an opening edge (gate > 0 after <= 0) the
// gain goes from where it is to the gate's value along the curve over `in`
// samples, at a closing edge from where it is to 0 over `out` samples.
// `late`: autofade.mc~, whose edge sample still reads the curve where it
// was (0 opening, 1 closing) and whose phase moves after each read.
struct GateFade
{
    int in, out, type;
    bool late;
    bool opening = false;
    long k = 0, len = 0;    // position in the current fade and its length
    double start = 0, edge = 0, gain = 0, h = 0;

    double step(double g)
    {
        if (!(g > 0)) g = 0;
        if ((g > 0 && h <= 0) || (g <= 0 && h > 0))
        {
            opening = g > 0;
            start = gain;
            if (opening) edge = g;
            len = opening ? in : out;
            k = 0;
        }
        h = g;
        long pos = late ? k : k + 1;
        k++;
        double frac = len == 0 ? 1.0 : std::min(1.0, (double)pos / len);
        if (len == 0 && late && pos == 0) frac = 0;     // the edge sample itself
        double v = curve(opening ? frac : 1 - frac, type);
        gain = opening ? start + (edge - start) * v : start * v;
        return gain;
    }
};

// Phases are counted exactly here and stepped in the object; the curves are
// interpolated tables there.
::testing::AssertionResult gains_match(const std::vector<float> &got, const std::vector<double> &want,
    const std::vector<double> &tol)
{
    for (size_t i = 0; i < want.size(); i++)
        if (!(std::fabs(got[i] - want[i]) <= tol[i]))
            return ::testing::AssertionFailure()
                   << "sample " << i << " is " << got[i] << ", expected " << want[i];
    return ::testing::AssertionSuccess();
}

// A fade time in samples as the objects count it: trunc(ms x rate / 1000
// + 0.5), with the rate / 1000 and the product in single precision.
int fade_len(double ms, int sr)
{
    if (!(ms > 0)) return 0;
    return (int)((double)((float)ms * (float)(sr * 0.001)) + 0.5);
}

struct FadeCase
{
    const char *box;
    int type;
    double in, out;         // curve and times (ms) the box should give
    bool late;
    std::vector<int> at;
    std::vector<float> gate;
    int nch;
};

void run_fade_case(const FadeCase &c, int n, int sr)
{
    Patch p;
    int box = p.obj(c.box);
    Channels in;
    in.push_back(std::vector<float>(n, 1.0f));  // channel 0 shows the gain itself
    for (int k = 1; k < c.nch; k++) in.push_back(noise(n, 10 + k));
    std::vector<float> gate = steps(n, c.at, c.gate);
    p.connect(p.source(in), 0, box, 0);
    p.connect(p.source({gate}), 0, box, 1);
    int pr = p.probe(box);
    p.open();
    ASSERT_NE(p.object(box), nullptr) << c.box;
    p.run(n);
    ASSERT_EQ(p.channels(pr), c.nch) << c.box;
    GateFade ref{fade_len(c.in, sr), fade_len(c.out, sr), c.type, c.late};
    std::vector<double> g(n), tol(n);
    for (int i = 0; i < n; i++)
    {
        g[i] = ref.step(gate[i]);
        // the curve's allowance at the phase reached, plus the phase's own
        // accumulation over long fades
        double frac = ref.len ? (double)std::min(ref.k, ref.len) / ref.len : 1.0;
        tol[i] = curve_tol(ref.opening ? frac : 1 - frac, c.type) + 1e-6;
    }
    for (int k = 0; k < c.nch; k++)
    {
        std::vector<double> want(n), t(n);
        for (int i = 0; i < n; i++)
        {
            want[i] = in[k][i] * g[i];
            t[i] = tol[i] * std::max(1.0f, std::fabs(in[k][i]));
        }
        EXPECT_TRUE(gains_match(p.samples(pr, k), want, t)) << c.box << " channel " << k;
    }
}

TEST(Autofade, RampsBothWaysAndTurnsBackFromTheGainReached)
{
    REQUIRE_OBJECT("autofade.mc~");
    SampleRate sr(44100);
    const int n = 64 * 250;
    const std::vector<FadeCase> cases = {
        {"autofade.mc~ lin 100", 1, 100, 100, true, {1000, 7000}, {1, 0}, 1},
        {"autofade.mc~ lin 100", 1, 100, 100, true, {1000, 7000}, {0.5f, 0}, 3},
        // the gain goes to the gate's value, also above 1
        {"autofade.mc~ lin 100", 1, 100, 100, true, {1000, 3205, 4300, 9000}, {2, 0, 0.5f, 0}, 3},
        // closed halfway through the fade-in, opened again halfway back
        {"autofade.mc~ lin 100", 1, 100, 100, true, {1000, 3205, 4300, 9000}, {1, 0, 1, 0}, 3},
        {"autofade.mc~ sin 10", 4, 10, 10, true, {100, 300, 400, 1500}, {0.8f, -1, 0.3f, 0}, 8},
        {"autofade.mc~ foo 5", 0, 5, 5, true, {100, 1000}, {1, 0}, 1},
        {"autofade.mc~", 0, 10, 10, true, {100, 1000}, {1, 0}, 1},
        {"autofade.mc~ hann -5", 6, 0, 0, true, {100, 1000}, {1, 0}, 1},
        // 8820 steps: more than the object keeps a table of, stepped one by one
        {"autofade.mc~ lin 200", 1, 200, 200, true, {1000, 12000}, {1, 0}, 1},
    };
    for (const FadeCase &c : cases) run_fade_case(c, n, 44100);
}

TEST(Autofade, TheRampByHand)
{
    REQUIRE_OBJECT("autofade.mc~");
    SampleRate sr(44100);
    Patch p;
    int box = p.obj("autofade.mc~ lin 100");
    p.connect(p.source({std::vector<float>(16000, 1.0f)}), 0, box, 0);
    p.connect(p.source({steps(16000, {1000, 7000}, {1, 0})}), 0, box, 1);
    int pr = p.probe(box);
    p.open();
    p.run(16000);
    std::vector<float> g = p.samples(pr);
    EXPECT_EQ(g[999], 0.0f);
    for (int k : {0, 1, 2205, 4409, 4410})
        EXPECT_NEAR(g[1000 + k], k / 4410.0, 1e-6) << "fade-in sample " << k;
    EXPECT_EQ(g[6999], 1.0f);
    for (int k : {0, 1, 2205, 4409, 4410})
        EXPECT_NEAR(g[7000 + k], 1 - k / 4410.0, 1e-6) << "fade-out sample " << k;
    EXPECT_EQ(g[7000 + 4411], 0.0f);
}

TEST(Autofade2, SeparateTimesAndSwitchingAtTheEdge)
{
    REQUIRE_OBJECT("autofade2.mc~");
    const int n = 64 * 120;
    const std::vector<FadeCase> cases = {
        {"autofade2.mc~ lin 0 50", 1, 0, 50, false, {500, 3000}, {1, 0}, 1},
        {"autofade2.mc~ lin 0 50", 1, 0, 50, false, {500, 3000, 4000}, {1, 0, 0.6f}, 3},
        {"autofade2.mc~ hannsin 20", 5, 20, 10, false, {100, 2000, 2200}, {1, 0, 1}, 3},
        {"autofade2.mc~ sqrt 5 30", 3, 5, 30, false, {100, 200, 1000, 1500}, {1, 0, 0.4f, 0}, 8},
        {"autofade2.mc~ linsin 7 0", 2, 7, 0, false, {100, 1000, 1200}, {1, 0, 1}, 1},
        {"autofade2.mc~ quartic 3 3", 0, 3, 3, false, {100, 1000}, {1, 0}, 1},
        {"autofade2.mc~ hann 2 4", 6, 2, 4, false, {100, 200, 260, 1000}, {3, 0, 1.5f, 0}, 3},
        // a fade-in of 9600 steps (stepped one by one) closed after 4900
        {"autofade2.mc~ sin 200 10", 4, 200, 10, false, {100, 5000}, {1, 0}, 1},
    };
    for (const FadeCase &c : cases) run_fade_case(c, n, 48000);
}

// The fade lengths follow a new sample rate found at a DSP build: made at
// 48 kHz, run at 44.1 kHz, 100 ms is 4410 samples.
TEST(Autofade, LengthsFollowTheRateAtTheNextBuild)
{
    const int n = 64 * 250;
    for (const char *box : {"autofade.mc~ lin 100", "autofade2.mc~ lin 100 50"})
    {
        std::string name(box, strcspn(box, " "));
        if (!built(name)) continue;
        bool late = name == "autofade.mc~";
        Host::get().set_sample_rate(48000);
        Patch p;
        int o = p.obj(box);
        int gsrc = p.source({std::vector<float>(64, 0.0f)});
        p.connect(p.source({std::vector<float>(n, 1.0f)}), 0, o, 0);
        p.connect(gsrc, 0, o, 1);
        int pr = p.probe(o);
        p.open();
        {
            SampleRate sr(44100);
            std::vector<float> gate = steps(n, {1000, 7000}, {1, 0});
            p.set_source(gsrc, {gate});
            p.clear_probe(pr);
            p.run(n);
            std::vector<float> got = p.samples(pr);
            GateFade ref{4410, late ? 4410 : 2205, 1, late};
            for (int i = 0; i < n; i++)
                ASSERT_NEAR(got[i], ref.step(gate[i]), 1e-5) << box << " sample " << i;
        }
    }
}

// Curve and time messages: a curve takes effect at the next sample, a new
// time at the next gate edge.
TEST(Autofade, CurveAndTimeMessages)
{
    REQUIRE_OBJECT("autofade.mc~");
    REQUIRE_OBJECT("autofade2.mc~");
    for (int t = 0; t < 7; t++)
    {
        for (const char *name : {"autofade.mc~", "autofade2.mc~"})
        {
            bool late = std::string(name) == "autofade.mc~";
            Patch p;
            int box = p.obj(std::string(name) + " lin 4");     // 192 samples
            p.connect(p.source({std::vector<float>(2048, 1.0f)}), 0, box, 0);
            std::vector<float> gate = steps(2048, {64, 1024}, {1, 0});
            p.connect(p.source({gate}), 0, box, 1);
            int pr = p.probe(box);
            std::string in = p.inlet(box, 0);
            p.open();
            p.run(128);
            p.send(in, kCurves[t]);
            p.send(in, late ? "fade 2" : "fadeout 2");
            p.run(2048 - 128);
            std::vector<float> got = p.samples(pr);
            GateFade ref{192, 192, 1, late};
            for (int i = 0; i < 2048; i++)
            {
                if (i == 128) ref.type = t;
                if (i == 1024) ref.in = ref.out = 96;   // the new time from the next edge
                double want = ref.step(gate[i]);
                double frac = ref.len ? (double)std::min(ref.k, ref.len) / ref.len : 1.0;
                ASSERT_NEAR(got[i], want, curve_tol(ref.opening ? frac : 1 - frac, ref.type) + 1e-6)
                    << name << " " << kCurves[t] << " sample " << i;
            }
        }
    }
}

TEST(Autofade, GateWithMoreThanOneChannel)
{
    const std::vector<std::pair<const char *, const char *>> objs = {
        {"autofade.mc~", "[autofademc~]: gate input cannot have more than one channel"},
        {"autofade2.mc~", "[autofade2mc~]: gate input cannot have more than one channel"},
    };
    for (const auto &o : objs)
    {
        if (!built(o.first)) continue;
        Host::get().clear_console();
        Patch p;
        int box = p.obj(std::string(o.first) + " lin 0");
        p.connect(p.source({std::vector<float>(256, 1.0f), std::vector<float>(256, 1.0f),
                      std::vector<float>(256, 1.0f)}), 0, box, 0);
        p.connect(p.source({std::vector<float>(256, 1.0f), std::vector<float>(256, 1.0f)}), 0, box, 1);
        int pr = p.probe(box);
        p.open();
        p.run(256);
        EXPECT_EQ(Host::get().console_count(o.second), 1) << o.first;
        ASSERT_EQ(p.channels(pr), 3);
        for (int k = 0; k < 3; k++)
            for (float v : p.samples(pr, k)) ASSERT_EQ(v, 0.0f) << o.first;
    }
}

// Interrupted at every point of a fade, in both directions, with gates
// of 1 and 7 and NaN: the gain stays within 0..7 and moves by no more than
// the steepest step of the curve times 7.
TEST(Autofade, GainStaysContinuousAndInRange)
{
    const int n = 64 * 100;
    std::vector<float> gate(n);
    for (int i = 0; i < n; i++)
    {
        int seg = i / 37;
        gate[i] = seg % 3 == 0 ? 0.0f : (seg % 5 == 1 ? 7.0f : (seg % 7 == 2 ? NAN : 1.0f));
    }
    for (const char *box : {"autofade.mc~ lin 5", "autofade2.mc~ lin 5 3", "autofade.mc~ sin 2"})
    {
        std::string name(box, strcspn(box, " "));
        if (!built(name)) continue;
        Patch p;
        int o = p.obj(box);
        p.connect(p.source({std::vector<float>(n, 1.0f)}), 0, o, 0);
        p.connect(p.source({gate}), 0, o, 1);
        int pr = p.probe(o);
        p.open();
        p.run(n);
        std::vector<float> g = p.samples(pr);
        // the steepest step: sin over 96 samples has slope pi / 2 / 96 at 0,
        // lin over 144 samples 1 / 144
        const double maxstep = 7 * (kPi / 2 / 96 + 1e-5);
        for (int i = 0; i < n; i++)
        {
            ASSERT_TRUE(g[i] >= 0 && g[i] <= 7) << box << " sample " << i << ": " << g[i];
            if (i) ASSERT_LE(std::fabs(g[i] - g[i - 1]), maxstep) << box << " sample " << i;
        }
    }
}

// An infinite gate opens to the largest float; once it has closed, a gate
// of 1 fades in and out as from silence (no NaN or infinity is left in the
// state).
TEST(Autofade, AnInfiniteGateLeavesTheStateFinite)
{
    for (const char *box : {"autofade.mc~ lin 1", "autofade2.mc~ lin 1 1"})
    {
        std::string name(box, strcspn(box, " "));
        if (!built(name)) continue;
        const int n = 64 * 12;
        std::vector<float> gate = steps(n, {64, 192, 320, 448}, {INFINITY, 0, 1, 0});
        Patch p;
        int o = p.obj(box);
        p.connect(p.source({std::vector<float>(n, 1e-30f)}), 0, o, 0);
        p.connect(p.source({gate}), 0, o, 1);
        int pr = p.probe(o);
        p.open();
        p.run(n);
        std::vector<float> g = p.samples(pr);
        for (int i = 64; i < 320; i++) ASSERT_TRUE(std::isfinite(g[i])) << box << " " << i;
        EXPECT_NEAR(g[150] / 1e-30, FLT_MAX, FLT_MAX * 1e-6) << box;
        EXPECT_EQ(g[300], 0.0f) << box;
        // the second opening: gain 1 after 48 samples, then 0 after closing
        EXPECT_NEAR(g[420] / 1e-30, 1.0, 1e-5) << box;
        EXPECT_EQ(g[n - 1], 0.0f) << box;
    }
}

// ---- fader~ ---------------------------------------------------------------------------

TEST(Fader, EveryCurveAgainstItsShape)
{
    REQUIRE_OBJECT("fader~");
    const int n = 1024;
    std::vector<float> x(n);
    for (int i = 0; i < n; i++) x[i] = -0.25f + 1.5f * i / (n - 1);
    x[0] = -1, x[1] = 0.5f, x[2] = 2, x[3] = 0.25f, x[4] = 0.75f, x[5] = NAN;
    for (int t = -1; t < 7; t++)
    {
        std::string box = t < 0 ? "fader~" : std::string("fader~ ") + kCurves[t];
        int type = t < 0 ? 0 : t;
        Patch p;
        int o = p.obj(box);
        p.connect(p.source({x, noise(n, 3), x}), 0, o, 0);
        int pr = p.probe(o);
        p.open();
        p.run(n);
        ASSERT_EQ(p.channels(pr), 3) << box;
        for (int k : {0, 2})
        {
            std::vector<float> got = p.samples(pr, k);
            EXPECT_EQ(got[0], 0.0f) << box;     // -1 reads F(0)
            EXPECT_EQ(got[2], 1.0f) << box;     // 2 reads F(1)
            EXPECT_EQ(got[5], 0.0f) << box;     // NaN reads as closed
            for (int i = 0; i < n; i++)
            {
                if (i == 5) continue;
                double want = curve(x[i], type);
                ASSERT_NEAR(got[i], want, curve_tol(x[i], type)) << box << " at " << x[i];
            }
        }
    }
    // a curve message switches the curve
    Patch p;
    int o = p.obj("fader~ nonsense");
    p.connect(p.source({std::vector<float>(128, 0.5f)}), 0, o, 0);
    int pr = p.probe(o);
    std::string in = p.inlet(o, 0);
    p.open();
    p.run(64);
    p.send(in, "hann");
    p.run(64);
    EXPECT_NEAR(p.samples(pr)[10], 0.0625, 1e-7);
    EXPECT_NEAR(p.samples(pr)[74], 0.5, 1e-7);
}

// No argument is refused: a number or any other name gives quartic, and
// atoms after the name are ignored.
TEST(Fader, AnyArgumentCreates)
{
    REQUIRE_OBJECT("fader~");
    const struct
    {
        const char *box;
        int type;
    } cases[] = {{"fader~ 1", 0}, {"fader~ 4", 0}, {"fader~ -1e+30", 0}, {"fader~ 2 lin", 0},
        {"fader~ lin 7", 1}, {"fader~ hann sqrt", 6}, {"fader~ foo bar 3", 0}};
    const int n = 64;
    std::vector<float> x(n);
    for (int i = 0; i < n; i++) x[i] = (float)i / (n - 1);
    for (const auto &c : cases)
    {
        Patch p;
        int o = p.obj(c.box);
        p.connect(p.source({x}), 0, o, 0);
        int pr = p.probe(o);
        p.open();
        ASSERT_NE(p.object(o), nullptr) << c.box << " is refused";
        p.run(n);
        std::vector<float> got = p.samples(pr);
        for (int i = 0; i < n; i++)
            ASSERT_NEAR(got[i], curve(x[i], c.type), curve_tol(x[i], c.type)) << c.box << " at " << x[i];
    }
}

// ---- dbgain~ ---------------------------------------------------------------------------

TEST(Dbgain, GainsAndSilence)
{
    REQUIRE_OBJECT("dbgain~");
    const int n = 256;
    for (float db : {-6.0f, 0.0f, 6.0f, -100.0f, -120.0f, -99.9f})
        for (int nch : {1, 3, 8})
        {
            Patch p;
            int o = p.obj("dbgain~ " + std::to_string(db));
            Channels in;
            for (int k = 0; k < nch; k++) in.push_back(noise(n, 20 + k, 2));
            in[0][7] = INFINITY;
            p.connect(p.source(in), 0, o, 0);
            int pr = p.probe(o);
            p.open();
            p.run(n);
            ASSERT_EQ(p.channels(pr), nch);
            for (int k = 0; k < nch; k++)
            {
                std::vector<float> got = p.samples(pr, k);
                for (int i = 0; i < n; i++)
                {
                    if (db <= -100)
                        ASSERT_EQ(got[i], 0.0f) << db << " dB, channel " << k << " sample " << i;
                    else if (!(k == 0 && i == 7))
                        ASSERT_NEAR(got[i], in[k][i] * std::pow(10.0, db / 20.0), 1e-6)
                            << db << " dB, channel " << k << " sample " << i;
                }
            }
        }
}

TEST(Dbgain, GainSignalSharedOrPerChannelAndTheMismatch)
{
    REQUIRE_OBJECT("dbgain~");
    const int n = 256;
    Channels in = {noise(n, 1), noise(n, 2), noise(n, 3)};
    Channels gains;
    for (int k = 0; k < 3; k++)
    {
        std::vector<float> g(n);
        for (int i = 0; i < n; i++) g[i] = -130.0f + 150.0f * ((i * 7 + k * 31) % n) / n;
        gains.push_back(g);
    }
    for (int gch : {1, 3})
    {
        Patch p;
        int o = p.obj("dbgain~");
        p.connect(p.source(in), 0, o, 0);
        p.connect(p.source(Channels(gains.begin(), gains.begin() + gch)), 0, o, 1);
        int pr = p.probe(o);
        p.open();
        p.run(n);
        for (int k = 0; k < 3; k++)
        {
            std::vector<float> got = p.samples(pr, k);
            for (int i = 0; i < n; i++)
            {
                double d = gains[gch == 1 ? 0 : k][i];
                double want = d <= -100 ? 0.0 : in[k][i] * std::pow(10.0, d * 0.05);
                ASSERT_NEAR(got[i], want, 1e-6 * std::max(1.0, std::fabs(want)))
                    << gch << " gain channels, channel " << k << " sample " << i;
            }
        }
    }
    Host::get().clear_console();
    Patch p;
    int o = p.obj("dbgain~ 6");
    p.connect(p.source(in), 0, o, 0);
    p.connect(p.source({gains[0], gains[1]}), 0, o, 1);
    int pr = p.probe(o);
    p.open();
    p.run(n);
    EXPECT_EQ(Host::get().console_count("[dbgain~]: channel sizes mismatch"), 1);
    for (int k = 0; k < 3; k++)
        for (float v : p.samples(pr, k)) ASSERT_EQ(v, 0.0f);
}

} // namespace
