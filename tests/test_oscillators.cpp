// Modulation oscillators fm~, pm~, xmod~, xmod2~ and sin~ against references
// computed here from their phase recursions, in double precision (with the
// single-precision steps of xmod~ and xmod2~ modelled where they are part of
// the recursion).
#include "orvex_host.h"
#include "orvex_signals.h"

#include <z_libpd.h>

#include <gtest/gtest.h>


#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;

namespace {

const double kTwoPi = 6.283185307179586476925286766559;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

double sine(double cycles)
{
    return std::sin(kTwoPi * cycles);
}

double wrap(double x)
{
    return x - std::floor(x);
}

// n samples of g(k) as floats, the form the host hands an input
std::vector<float> signal(int n, const std::function<double(int)> &g)
{
    std::vector<float> v(n);
    for (int k = 0; k < n; k++) v[k] = (float)g(k);
    return v;
}

std::vector<float> constant(int n, float v)
{
    return std::vector<float>(n, v);
}

void expect_close(const std::vector<float> &got, const std::vector<double> &want, double tol,
    const std::string &what)
{
    ASSERT_GE(got.size(), want.size()) << what;
    double worst = 0;
    size_t at = 0;
    for (size_t k = 0; k < want.size(); k++)
    {
        double e = std::fabs((double)got[k] - want[k]);
        if (!(e <= worst)) worst = e, at = k;
    }
    EXPECT_LE(worst, tol) << what << ": worst error at sample " << at << " (got " << got[at]
                          << ", want " << want[at] << ")";
}

// One input of fm~ or pm~: given per channel (a source with that many
// channels) or, with no channels, left to the creation argument's scalar.
struct Input
{
    std::vector<std::vector<float>> chans;
    float scalar;
    // the value channel j sees at sample k
    float at(int j, int k) const
    {
        if (chans.empty()) return scalar;
        return chans.size() == 1 ? chans[0][k] : chans[j][k];
    }
};

Input per_channel(int nch, int n, const std::function<double(int, int)> &g)
{
    Input in{{}, 0};
    for (int j = 0; j < nch; j++) in.chans.push_back(signal(n, [&](int k) { return g(j, k); }));
    return in;
}

Input scalar(float v)
{
    return Input{{}, v};
}

// Builds box with its inputs wired (sources for the inputs that have
// channels), runs n samples and returns the probe's channels.
std::vector<std::vector<float>> run_box(const std::string &box, const std::vector<Input> &ins,
    int nout, int n, int blocksize = 64)
{
    Patch p(blocksize);
    int o = p.obj(box);
    for (size_t i = 0; i < ins.size(); i++)
        if (!ins[i].chans.empty()) p.connect(p.source(ins[i].chans), 0, o, (int)i);
    int pr = p.probe(o);
    p.open();
    EXPECT_NE(p.object(o), nullptr) << box;
    p.run(n);
    EXPECT_EQ(p.channels(pr), nout) << box;
    std::vector<std::vector<float>> out;
    for (int j = 0; j < nout; j++) out.push_back(p.samples(pr, j));
    return out;
}

// ---- references --------------------------------------------------------------------

// fm~ for one channel: f carrier frequency, r ratio, I index, T = 1 / rate.
struct FmRef
{
    double carrier = 0, modulator = 0;
    double step(double f, double r, double I, double T)
    {
        double mf = r * f, d = I * mf;
        double m = sine(modulator);
        double out = sine(carrier);
        carrier = wrap((m * d + f) * T + carrier);
        modulator = wrap(mf * T + modulator);
        return out;
    }
};

// pm~ for one channel, phi the modulator's phase offset.
struct PmRef
{
    double carrier = 0, modulator = 0;
    double step(double f, double r, double I, double phi, double T)
    {
        double m = sine(modulator + phi);
        double out = sine(m * I + carrier);
        carrier = wrap(f * T + carrier);
        modulator = wrap(r * f * T + modulator);
        return out;
    }
};

// xmod~ block by block: single-precision products of an input and an
// output, single-precision increments, double phases reduced by fmod after
// each block, the phase-mode argument in radians rounded to float.
struct XmodRef
{
    double p1 = 0, p2 = 0;
    float y2p = 0;
    void block(bool pm, const float *in1, const float *in2, const float *in3, const float *in4,
        int n, float sr, std::vector<double> &o1, std::vector<double> &o2)
    {
        for (int i = 0; i < n; i++)
        {
            float a, b;
            if (pm)
            {
                float push1 = in4[i] * y2p;
                a = (float)std::sin((double)(float)(kTwoPi * (p1 + (double)push1)));
                float push2 = in2[i] * a;
                b = (float)std::sin((double)(float)(kTwoPi * (p2 + (double)push2)));
                p1 += (double)(in1[i] / sr);
                p2 += (double)(in3[i] / sr);
            }
            else
            {
                a = (float)std::sin(kTwoPi * p1);
                b = (float)std::sin(kTwoPi * p2);
                float num1 = in1[i] + in4[i] * y2p, num2 = in3[i] + in2[i] * a;
                p1 += (double)(num1 / sr);
                p2 += (double)(num2 / sr);
            }
            o1.push_back(a);
            o2.push_back(b);
            y2p = b;
        }
        p1 = std::fmod(p1, 1.0);
        p2 = std::fmod(p2, 1.0);
    }
};

// xmod2~: rotations by tan-angle, every component hard-limited to +-1.
struct Xmod2Ref
{
    float c1 = 1, s1 = 0, c2 = 1, s2 = 0;
    static float clip(float v) { return v > 1 ? 1 : (v < -1 ? -1 : v); }
    void step(float k, float in1, float in2, float in3, float in4, double &o1, double &o2)
    {
        float kf1 = k * in1, kf2 = in3 * k;
        float t1 = (float)(std::tan((double)kf1) / (double)k);
        float t2 = (float)(std::tan((double)kf2) / (double)k);
        float g1 = (in4 * c2 + t1) * k;
        float nc1 = clip(c1 - g1 * s1), ns1 = clip(g1 * c1 + s1);
        float g2 = (in2 * nc1 + t2) * k;
        float nc2 = clip(c2 - g2 * s2), ns2 = clip(g2 * c2 + s2);
        c1 = nc1, s1 = ns1, c2 = nc2, s2 = ns2;
        o1 = c1, o2 = c2;
    }
};

// Console lines equal to text seen since the last clear.
int console_count(const std::string &text)
{
    return Host::get().console_count(text);
}

} // namespace

// ---- the exported phase wraps --------------------------------------------------------

TEST(PhaseWrap, ExportedWrapsKeepEveryPhaseInTheTable)
{
    for (const char *module : {"fm~", "pm~"})
    {
        void *h = orvex_test::load_library(Host::module_path(module));
        ASSERT_NE(h, nullptr) << orvex_test::library_error();
        std::string fn = std::string(module[0] == 'f' ? "fm" : "pm") + "_wrap_phase";
        auto wrapfn = (double (*)(double))orvex_test::library_symbol(h, fn.c_str());
        ASSERT_NE(wrapfn, nullptr) << fn;
        // in range: unchanged; finite: x - floor(x)
        for (double x : {0.0, 0.5, 0.999999, 1.0, 1.25, 7.75, 123456.125, -0.75, -3.5, -1e-3,
                 1e15 + 0.5, -1e15 - 0.25})
            EXPECT_EQ(wrapfn(x), x - std::floor(x)) << fn << " " << x;
        // a tiny negative phase rounds up to exactly one cycle
        EXPECT_EQ(wrapfn(-1e-20), 1.0) << fn;
        // whatever comes back for these lies in [0, 1]
        for (double x : {1e30, -1e30, 1e308, -1e308, (double)INFINITY, -(double)INFINITY,
                 (double)NAN, 5e-324, -5e-324})
        {
            double v = wrapfn(x);
            EXPECT_TRUE(v >= 0.0 && v <= 1.0) << fn << " " << x << " -> " << v;
        }
        orvex_test::close_library(h);
    }
}

// ---- fm~ ------------------------------------------------------------------------------

TEST(Fm, IndexZeroIsASineThatStartsAtZero)
{
    const int n = 192;
    const double T = 1.0 / 48000;
    std::vector<double> want;
    FmRef ref;
    for (int k = 0; k < n; k++) want.push_back(ref.step(440.0f, 1, 0, T));
    // frequency from the argument, and from a float sent to the left inlet;
    // "foo" quietly ends the argument list, so the index stays 0
    for (const char *box : {"fm~ 440", "fm~ 440 1 0", "fm~ 440 foo 3", "fm~"})
    {
        Host::get().clear_console();
        Patch p;
        int o = p.obj(box);
        std::string in = p.inlet(o, 0);
        int pr = p.probe(o);
        p.open();
        ASSERT_NE(p.object(o), nullptr) << box;
        if (std::string(box) == "fm~") p.send(in, "440");
        p.run(n);
        std::vector<float> got = p.samples(pr);
        EXPECT_EQ(got[0], 0.0f) << box;
        expect_close(got, want, 1e-6, box);
        // and it is the plain sine of the carrier frequency
        for (int k = 0; k < n; k++) EXPECT_NEAR(got[k], sine(440.0 * k * T), 1e-5) << box << k;
        EXPECT_TRUE(Host::get().console().empty()) << box << ": " << Host::get().console()[0];
    }
}

// Several channels, several blocks, shared and per-channel secondary inputs
// (and one downward carrier): every channel follows its own recursion.
TEST(Fm, ModulatedChannelsFollowTheirRecursions)
{
    const int n = 320;
    auto freq = [](int nch) {
        return per_channel(nch, n, [](int j, int k) {
            double f = 220.0 + 170.0 * j + 60.0 * std::sin(0.013 * k);
            return j == 1 ? -f : f;   // channel 1 runs downward
        });
    };
    auto ratio = [](int nch) {
        return per_channel(nch, n, [](int j, int k) { return 0.5 + 0.75 * j + 0.2 * std::cos(0.021 * k); });
    };
    auto index = [](int nch) {
        return per_channel(nch, n, [](int j, int k) { return 1.0 + 1.5 * j + 0.7 * std::sin(0.037 * k); });
    };
    struct Case
    {
        const char *what;
        std::string box;
        int nch, blocksize;
        Input f, r, i;
    } cases[] = {
        {"shared ratio, own index", "fm~", 3, 64, freq(3), ratio(1), index(3)},
        {"own ratio, scalar index", "fm~ 0 1 2.5", 3, 64, freq(3), ratio(3), scalar(2.5f)},
        {"scalar ratio, shared index", "fm~ 0 1.5", 2, 16, freq(2), scalar(1.5f), index(1)},
        {"one channel", "fm~", 1, 64, freq(1), ratio(1), index(1)},
    };
    for (const Case &c : cases)
    {
        auto out = run_box(c.box, {c.f, c.r, c.i}, c.nch, n, c.blocksize);
        for (int j = 0; j < c.nch; j++)
        {
            FmRef ref;
            std::vector<double> want;
            for (int k = 0; k < n; k++)
                want.push_back(ref.step(c.f.at(j, k), c.r.at(j, k), c.i.at(j, k), 1.0 / 48000));
            expect_close(out[j], want, 1e-5, std::string(c.what) + ", channel " + std::to_string(j));
        }
    }
}

// The left input grows from 1 to 2 channels, shrinks to 1 and grows again:
// channel 0 goes on with its phases, channel 1 starts from 0 each time.
TEST(Fm, AddedChannelsStartAtZeroAndExistingOnesKeepTheirPhase)
{
    const double T = 1.0 / 48000;
    Patch p;
    int src = p.source({constant(640, 300)});
    int o = p.obj("fm~ 0 2 1.5");
    p.connect(src, 0, o, 0);
    int pr = p.probe(o);
    p.open();
    p.run(128);
    p.set_source(src, {constant(640, 300), constant(640, 500)});
    p.run(128);
    p.set_source(src, {constant(640, 300)});
    p.run(64);
    p.set_source(src, {constant(640, 300), constant(640, 500)});
    p.run(128);
    EXPECT_EQ(p.channels(pr), 2);

    FmRef ch0, ch1;
    std::vector<double> want0, want1;
    for (int k = 0; k < 448; k++)
    {
        want0.push_back(ch0.step(300, 2, 1.5, T));
        bool two = (k >= 128 && k < 256) || k >= 320;
        if (k == 320) ch1 = FmRef();
        want1.push_back(two ? ch1.step(500, 2, 1.5, T) : 0.0);
    }
    expect_close(p.samples(pr, 0), want0, 1e-5, "channel 0");
    expect_close(p.samples(pr, 1), want1, 1e-5, "channel 1");
}

// Many channels run side by side: each must come out exactly as it does in an
// instance of its own, at odd and even counts, with ratio and index per
// channel, shared or left to their scalars (pm~'s phase offset too), carriers
// running both ways, and a NaN and an infinite frequency on the way.
TEST(FmPm, ChannelsTogetherGiveWhatEachGivesAlone)
{
    const int n = 512;
    auto chans = [&](int nch, double lo, double hi, double rate) {
        orvex_test::InputChannels c;
        for (int j = 0; j < nch; j++)
            c.push_back(signal(n, [&](int k) {
                return lo + (hi - lo) * (0.5 + 0.5 * std::sin(rate * k + 1.3 * j));
            }));
        return c;
    };
    for (int nch : {1, 3, 8, 13})
        for (int mode = 0; mode < 3; mode++)
            for (int bs : {4, 128})
            {
                SCOPED_TRACE(std::to_string(nch) + " channels, mode " + std::to_string(mode) +
                             ", block " + std::to_string(bs));
                const int pc = mode == 0 ? nch : 1;
                auto ratio = mode == 2 ? orvex_test::InputChannels{} : chans(pc, 0.5, 3.5, 0.011);
                auto index = mode == 2 ? orvex_test::InputChannels{} : chans(pc, 0, 4, 0.007);
                // a phase with no place in the cycle (from a NaN or an
                // infinite frequency) restarts at 0 in every lane alike
                auto freq = chans(nch, -900, 2500, 0.003);
                freq[nch - 1][100] = kNaN;
                freq[nch / 2][300] = kInf;
                orvex_test::expect_channels_as_alone("fm~ 0 1.5 2.5", {freq, ratio, index}, n,
                    bs);
                auto offset =
                    mode == 2 ? orvex_test::InputChannels{} : chans(pc, -0.7, 1.9, 0.013);
                // (no start phase: it would go to channel 0 of each instance alone)
                orvex_test::expect_channels_as_alone("pm~ 0 1.5 0.8",
                    {freq, ratio, index, offset}, n, bs);
            }
}

// ---- pm~ ------------------------------------------------------------------------------

TEST(Pm, ModulatedChannelsFollowTheirRecursions)
{
    const int n = 320;
    auto freq = [](int nch) {
        return per_channel(nch, n, [](int j, int k) {
            double f = 180.0 + 210.0 * j + 40.0 * std::sin(0.017 * k);
            return j == 2 ? -f : f;
        });
    };
    auto ratio = [](int nch) {
        return per_channel(nch, n, [](int j, int k) { return 1.0 + 0.5 * j + 0.3 * std::sin(0.011 * k); });
    };
    auto index = [](int nch) {
        return per_channel(nch, n, [](int j, int k) { return 0.3 + 0.4 * j + 0.2 * std::cos(0.029 * k); });
    };
    auto offset = [](int nch) {
        return per_channel(nch, n, [](int j, int k) { return 0.25 * j - 0.6 + 0.01 * k; });
    };
    struct Case
    {
        const char *what;
        std::string box;
        int nch, blocksize;
        Input f, r, i, phi;
    } cases[] = {
        {"all shared", "pm~", 3, 64, freq(3), ratio(1), index(1), offset(1)},
        {"all own", "pm~", 3, 64, freq(3), ratio(3), index(3), offset(3)},
        {"scalars", "pm~ 0 2 0.8", 2, 16, freq(2), scalar(2), scalar(0.8f), offset(2)},
        {"one channel", "pm~", 1, 64, freq(1), ratio(1), index(1), offset(1)},
    };
    for (const Case &c : cases)
    {
        auto out = run_box(c.box, {c.f, c.r, c.i, c.phi}, c.nch, n, c.blocksize);
        for (int j = 0; j < c.nch; j++)
        {
            PmRef ref;
            std::vector<double> want;
            for (int k = 0; k < n; k++)
                want.push_back(
                    ref.step(c.f.at(j, k), c.r.at(j, k), c.i.at(j, k), c.phi.at(j, k), 1.0 / 48000));
            expect_close(out[j], want, 1e-5, std::string(c.what) + ", channel " + std::to_string(j));
        }
    }
}

// The fourth argument is channel 0's start phase (and the phase input's
// scalar); out of [0, 1) it counts as 0, and a rising carrier given no phase
// starts at 1.0, the same point as 0.
TEST(Pm, StartPhaseArgument)
{
    const double T = 1.0 / 48000;
    struct Case
    {
        const char *box;
        float f;
        double start;        // carrier start phase
        double offset;       // the phase input's scalar
    } cases[] = {
        {"pm~ 0 1 0 0.25", 0, 0.25, 0.25},
        {"pm~ 0 1 0 1.5", 0, 0, 0},
        {"pm~ 0 1 0 -0.25", 0, 0, 0},
        {"pm~ 0 1 0 1", 0, 0, 0},
        {"pm~ 300 1 0", 300, 1.0, 0},
        {"pm~ 300 1 0.5 0.125", 300, 0.125, 0.125},
        {"pm~ -300 2 0.5", -300, 0, 0},
        {"pm~ 300 2 0.5 nan", 300, 1.0, 0},   // "nan" is a symbol: the list ends there
    };
    for (const Case &c : cases)
    {
        std::string box = c.box;
        float r = 1, I = 0;
        sscanf(c.box, "pm~ %*f %f %f", &r, &I);
        auto out = run_box(box, {}, 1, 192);
        PmRef ref;
        ref.carrier = c.start;
        std::vector<double> want;
        for (int k = 0; k < 192; k++) want.push_back(ref.step(c.f, r, I, c.offset, T));
        expect_close(out[0], want, 1e-6, box);
    }
    // the two stated cases, exactly
    auto one = run_box("pm~ 0 1 0 0.25", {}, 1, 128);
    for (float v : one[0]) ASSERT_EQ(v, 1.0f);
    auto zero = run_box("pm~ 0 1 0 1.5", {}, 1, 128);
    for (float v : zero[0]) ASSERT_EQ(v, 0.0f);
}

// The phase input moves only the modulator: with index 0 it has no effect.
TEST(Pm, PhaseInputLeavesTheCarrierAlone)
{
    const int n = 192;
    auto out = run_box("pm~ 0 3 0", {per_channel(1, n, [](int, int) { return 440.0; }), scalar(3),
                                         scalar(0), per_channel(1, n, [](int, int) { return 0.5; })},
        1, n);
    std::vector<double> want;
    for (int k = 0; k < n; k++) want.push_back(sine(440.0 * k / 48000));
    expect_close(out[0], want, 1e-5, "phase input 0.5, index 0");
}

// ---- fm~ and pm~: channel counts ------------------------------------------------------

// A secondary input whose channel count is neither 1 nor the left input's
// silences the object with one error per DSP build; once the counts agree
// again it plays.
TEST(FmPm, ChannelMismatchIsSilentWithOneErrorPerBuild)
{
    struct Case
    {
        const char *box;
        int inlet, left, other;
        const char *text;
    } cases[] = {
        {"fm~ 0 1 2", 1, 3, 2, "[fm~]: channel sizes mismatch"},
        {"fm~ 0 1 2", 2, 1, 3, "[fm~]: channel sizes mismatch"},
        {"pm~ 0 1 2", 3, 3, 2, "[pm~]: channel sizes mismatch"},
        {"pm~ 0 1 2", 1, 2, 4, "[pm~]: channel sizes mismatch"},
        // a wider secondary input than the left one, each read only here: the
        // host may reuse an input's signal record for the outlet
        {"fm~ 0 1 2", 1, 3, 4, "[fm~]: channel sizes mismatch"},
        {"pm~ 0 1 2", 2, 3, 4, "[pm~]: channel sizes mismatch"},
    };
    for (const Case &c : cases)
    {
        std::string what = std::string(c.box) + " inlet " + std::to_string(c.inlet);
        Host::get().clear_console();
        Patch p;
        std::vector<std::vector<float>> left(c.left, constant(2000, 440)), other;
        int lsrc = p.source(left);
        int osrc = p.source(std::vector<std::vector<float>>(c.other, constant(2000, 1)));
        int o = p.obj(c.box);
        p.connect(lsrc, 0, o, 0);
        p.connect(osrc, 0, o, c.inlet);
        int pr = p.probe(o);
        p.open();
        p.run(256);
        EXPECT_EQ(p.channels(pr), c.left) << what;
        for (int j = 0; j < c.left; j++)
            for (float v : p.samples(pr, j)) ASSERT_EQ(v, 0.0f) << what;
        EXPECT_EQ(console_count(c.text), 1) << what;
        EXPECT_EQ(Host::get().console().size(), 1u) << what;

        // another build with the same mismatch: one more error
        p.set_source(osrc, std::vector<std::vector<float>>(c.other + 4, constant(2000, 1)));
        p.run(64);
        EXPECT_EQ(console_count(c.text), 2) << what;

        // one channel is shared by all: sound again, no more errors
        p.set_source(osrc, {constant(2000, 1)});
        p.clear_probe(pr);
        p.run(128);
        for (int j = 0; j < c.left; j++)
        {
            double peak = 0;
            for (float v : p.samples(pr, j)) peak = std::max(peak, std::fabs((double)v));
            EXPECT_GT(peak, 0.1) << what << " channel " << j;
        }
        EXPECT_EQ(console_count(c.text), 2) << what;
    }
}

// ---- sin~ -----------------------------------------------------------------------------

TEST(Sin, SineOfThePhaseOnEveryChannel)
{
    // channel 0: the stated points; channel 1: hostile phases; channel 2: a sweep
    std::vector<float> points = {0.25f, 1.25f, -0.75f, 0.0f, 0.5f, 0.125f, -1e-20f, 3.7f, -2.3f};
    std::vector<float> hostile = {kNaN, kInf, -kInf, 1e30f, -1e30f, 1e-42f, -1e-42f, 0.75f, 2.0f};
    std::vector<float> sweep = signal((int)points.size(), [](int k) { return -1.3 + 0.37 * k; });
    Patch p;
    int src = p.source({points, hostile, sweep});
    int o = p.obj("sin~");
    p.connect(src, 0, o, 0);
    int pr = p.probe(o);
    p.open();
    p.run(64);
    ASSERT_EQ(p.channels(pr), 3);
    std::vector<float> a = p.samples(pr, 0), b = p.samples(pr, 1), c = p.samples(pr, 2);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(a[1], 1.0f);
    EXPECT_EQ(a[2], 1.0f);
    for (size_t k = 0; k < points.size(); k++)
    {
        EXPECT_NEAR(a[k], sine(wrap(points[k])), 1e-7) << points[k];
        EXPECT_NEAR(c[k], sine(wrap(sweep[k])), 1e-7) << sweep[k];
        EXPECT_TRUE(b[k] >= -1.0f && b[k] <= 1.0f) << hostile[k] << " -> " << b[k];
    }
    EXPECT_EQ(a[6], 0.0f);   // -1e-20 wraps to one full cycle
    EXPECT_EQ(b[3], 0.0f);   // 1e30 is a whole number of cycles
    EXPECT_NEAR(b[7], -1.0, 1e-7);
    // the rest of the block is sin(0)
    for (size_t k = points.size(); k < 64; k++) ASSERT_EQ(a[k], 0.0f);
}

// The phase inlet takes signals only: a float there is refused by the host
// and changes nothing.
TEST(Sin, FloatAtThePhaseInletIsRefused)
{
    Host::get().clear_console();
    Patch p;
    int o = p.obj("sin~");
    std::string in = p.inlet(o, 0);
    int pr = p.probe(o);
    p.open();
    p.send(in, "0.25");
    p.run(64);
    EXPECT_EQ(console_count("sin~: no method for 'float'"), 1);
    for (float v : p.samples(pr)) ASSERT_EQ(v, 0.0f);
}

// ---- xmod~ ----------------------------------------------------------------------------

// Both modes, with all four inputs moving, over several blocks (the phases
// are reduced after each block), and the mode switched by message between
// blocks.
TEST(Xmod, BothModesFollowTheirRecursions)
{
    const int n = 512;
    const float sr = 48000;
    // high frequencies and depths make the phases run far within a block, so
    // that the single-precision steps show
    std::vector<float> in1 = signal(n, [](int k) { return 5200.0 + 900.0 * std::sin(0.01 * k); });
    std::vector<float> in2 = signal(n, [](int k) { return 0.7 + 0.5 * std::cos(0.023 * k); });
    std::vector<float> in3 = signal(n, [](int k) { return -3100.0 + 400.0 * std::sin(0.007 * k); });
    std::vector<float> in4 = signal(n, [](int k) { return 1.3 - 0.8 * std::sin(0.031 * k); });
    // the frequency-mode depths are in Hz per unit
    std::vector<float> hz2 = signal(n, [](int k) { return 700.0 + 500.0 * std::cos(0.023 * k); });
    std::vector<float> hz4 = signal(n, [](int k) { return 1300.0 - 800.0 * std::sin(0.031 * k); });
    struct Case
    {
        const char *box;
        std::vector<const char *> msgs;    // sent before blocks 1, 2, ...
        bool pm[8];                        // mode of each block
        bool hz;
    } cases[] = {
        {"xmod~ -pm", {}, {1, 1, 1, 1, 1, 1, 1, 1}, false},
        {"xmod~", {}, {0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"xmod~ -pm -pm 100", {}, {1, 1, 1, 1, 1, 1, 1, 1}, false},
        {"xmod~", {"pm", "pm", "fm", "fm", "pm", "fm", "fm"}, {0, 1, 1, 0, 0, 1, 0, 0}, false},
        {"xmod~ -pm 1 2 3 4 5", {"fm", "pm", "pm", "fm", "fm", "pm", "fm"}, {1, 0, 1, 1, 0, 0, 1, 0}, true},
    };
    for (const Case &c : cases)
    {
        const std::vector<float> &d2 = c.hz ? hz2 : in2, &d1 = c.hz ? hz4 : in4;
        Host::get().clear_console();
        Patch p;
        int o = p.obj(c.box);
        std::string ctl = p.inlet(o, 0);
        const std::vector<float> *ins[4] = {&in1, &d2, &in3, &d1};
        for (int i = 0; i < 4; i++) p.connect(p.source({*ins[i]}), 0, o, i);
        int pr1 = p.probe(o, 0), pr2 = p.probe(o, 1);
        p.open();
        ASSERT_NE(p.object(o), nullptr) << c.box;
        for (int b = 0; b < 8; b++)
        {
            if (b > 0 && b - 1 < (int)c.msgs.size()) p.send(ctl, c.msgs[b - 1]);
            p.run(64);
        }
        XmodRef ref;
        std::vector<double> w1, w2;
        for (int b = 0; b < 8; b++)
            ref.block(c.pm[b], &in1[64 * b], &d2[64 * b], &in3[64 * b], &d1[64 * b], 64, sr, w1, w2);
        expect_close(p.samples(pr1), w1, 2e-7, std::string(c.box) + " outlet 1");
        expect_close(p.samples(pr2), w2, 2e-7, std::string(c.box) + " outlet 2");
        EXPECT_TRUE(Host::get().console().empty()) << c.box;
    }
}

// Over a second of moving inputs, in both modes, each output is the float of
// the C library's sine of the stated argument, bit for bit (the outputs feed
// back into the phases, so one sample rounded the other way shows in the
// samples after it); also with frequencies far above the rate, whose phases
// run to hundreds of cycles within a block.
TEST(Xmod, OutputsAreTheLibrarySinesOfTheStatedArguments)
{
    const int n = 48000;
    const float sr = 48000;
    for (auto [pm, fast] : {std::pair{false, 1.0}, {true, 1.0}, {false, 150.0}, {true, 150.0}})
    {
        std::vector<float> f1 =
            signal(n, [&](int k) { return fast * (3000.0 + 2500.0 * std::sin(0.0003 * k)); });
        std::vector<float> f2 =
            signal(n, [&](int k) { return fast * (-1200.0 + 900.0 * std::cos(0.0002 * k)); });
        const double s = pm ? 1.0 : 2000.0;    // cycles per unit, Hz per unit
        std::vector<float> d2 = signal(n, [s](int k) { return s * (0.8 + 0.7 * std::cos(0.0005 * k)); });
        std::vector<float> d1 = signal(n, [s](int k) { return s * (1.1 - 0.9 * std::sin(0.0004 * k)); });
        Patch p;
        int o = p.obj(pm ? "xmod~ -pm" : "xmod~");
        const std::vector<float> *ins[4] = {&f1, &d2, &f2, &d1};
        for (int i = 0; i < 4; i++) p.connect(p.source({*ins[i]}), 0, o, i);
        int pr1 = p.probe(o, 0), pr2 = p.probe(o, 1);
        p.open();
        p.run(n);
        XmodRef ref;
        std::vector<double> w1, w2;
        for (int b = 0; b < n / 64; b++)
            ref.block(pm, &f1[64 * b], &d2[64 * b], &f2[64 * b], &d1[64 * b], 64, sr, w1, w2);
        std::vector<float> g1 = p.samples(pr1), g2 = p.samples(pr2);
        ASSERT_GE(g1.size(), w1.size());
        ASSERT_GE(g2.size(), w2.size());
        const std::string what = std::string(pm ? "phase" : "frequency") + " mode x" + std::to_string(fast);
        for (int i = 0; i < n; i++)
        {
            ASSERT_EQ(g1[i], (float)w1[i]) << what << ", outlet 1, sample " << i;
            ASSERT_EQ(g2[i], (float)w2[i]) << what << ", outlet 2, sample " << i;
        }
    }
}

TEST(Xmod, ZeroesAndIndependentSines)
{
    // everything 0: silence on both outlets, in both modes
    for (const char *box : {"xmod~", "xmod~ -pm"})
    {
        auto zero = run_box(box, {}, 1, 128);
        for (float v : zero[0]) ASSERT_EQ(v, 0.0f) << box;
    }
    // frequency mode, depths 0: two independent sines that start at 0
    Patch p;
    int o = p.obj("xmod~ 440 0 -700 0");
    int pr1 = p.probe(o, 0), pr2 = p.probe(o, 1);
    p.open();
    p.run(256);
    std::vector<double> w1, w2;
    for (int k = 0; k < 256; k++) w1.push_back(sine(440.0 * k / 48000)), w2.push_back(sine(-700.0 * k / 48000));
    EXPECT_EQ(p.samples(pr1)[0], 0.0f);
    EXPECT_EQ(p.samples(pr2)[0], 0.0f);
    expect_close(p.samples(pr1), w1, 1e-5, "oscillator 1");
    expect_close(p.samples(pr2), w2, 1e-5, "oscillator 2");
}

TEST(XmodArgs, ImproperArgumentsCreateNoObject)
{
    struct Case
    {
        const char *box;
        bool ok;
        const char *text;
    } cases[] = {
        {"xmod~ 100 -pm", false, "[xmod~]: improper args"},
        {"xmod~ -fm 100", false, "[xmod~]: improper args"},
        {"xmod~ foo", false, "[xmod~]: improper args"},
        {"xmod~ -pm 1 2 foo", false, "[xmod~]: improper args"},
        {"xmod~ -pm -pm 100", true, nullptr},
        {"xmod~ 1 2 3 4 5 6", true, nullptr},
        {"xmod2~ -pm", false, "[xmod2~]: improper args"},
        {"xmod2~ 1 2 foo", false, "[xmod2~]: improper args"},
        {"xmod2~ 1 2 3 4 5", true, nullptr},
    };
    for (const Case &c : cases)
    {
        Host::get().clear_console();
        Patch p;
        int o = p.obj(c.box);
        p.open();
        EXPECT_EQ(p.object(o) != nullptr, c.ok) << c.box;
        if (c.text)
            EXPECT_EQ(console_count(c.text), 1) << c.box;
        else
            EXPECT_TRUE(Host::get().console().empty()) << c.box;
    }
}

// ---- xmod2~ ---------------------------------------------------------------------------

TEST(Xmod2, AllZeroIsConstantOne)
{
    Patch p;
    int o = p.obj("xmod2~");
    int pr1 = p.probe(o, 0), pr2 = p.probe(o, 1);
    p.open();
    p.run(192);
    for (int pr : {pr1, pr2})
        for (float v : p.samples(pr)) ASSERT_EQ(v, 1.0f);
}

TEST(Xmod2, FollowsItsRecursion)
{
    const int n = 512;
    struct Case
    {
        const char *box;
        bool signals;   // all four inputs from sources, else the arguments
        float a[4];
    } cases[] = {
        {"xmod2~ 330 0 -515 0", false, {330, 0, -515, 0}},      // independent oscillators
        {"xmod2~ 220 1.5 345 0.4", false, {220, 1.5f, 345, 0.4f}},
        {"xmod2~", true, {0, 0, 0, 0}},
    };
    std::vector<float> s1 = signal(n, [](int k) { return 900.0 + 600.0 * std::sin(0.005 * k); });
    std::vector<float> s2 = signal(n, [](int k) { return 2.0 * std::cos(0.013 * k); });
    std::vector<float> s3 = signal(n, [](int k) { return -1500.0 + 700.0 * std::cos(0.004 * k); });
    std::vector<float> s4 = signal(n, [](int k) { return 0.5 + std::sin(0.017 * k); });
    for (const Case &c : cases)
    {
        std::vector<Input> ins;
        if (c.signals)
            ins = {Input{{s1}, 0}, Input{{s2}, 0}, Input{{s3}, 0}, Input{{s4}, 0}};
        Patch p;
        int o = p.obj(c.box);
        for (size_t i = 0; i < ins.size(); i++) p.connect(p.source(ins[i].chans), 0, o, (int)i);
        int pr1 = p.probe(o, 0), pr2 = p.probe(o, 1);
        p.open();
        p.run(n);
        Xmod2Ref ref;
        const float k = (float)(kTwoPi / 48000.0);
        std::vector<double> w1, w2;
        for (int i = 0; i < n; i++)
        {
            double o1, o2;
            if (c.signals)
                ref.step(k, s1[i], s2[i], s3[i], s4[i], o1, o2);
            else
                ref.step(k, c.a[0], c.a[1], c.a[2], c.a[3], o1, o2);
            w1.push_back(o1), w2.push_back(o2);
        }
        // the reference takes the same single-precision steps, so the two
        // agree to the last bit; a step done in double shows at 1e-7
        expect_close(p.samples(pr1), w1, 1e-8, std::string(c.box) + " outlet 1");
        expect_close(p.samples(pr2), w2, 1e-8, std::string(c.box) + " outlet 2");
    }
}

// ---- the host's sample rate -------------------------------------------------------------

// fm~ and pm~ take 1 / rate and xmod~ and xmod2~ their rate or scale from
// the signal at each DSP build.
TEST(Oscillators, RateComesFromTheDspBuild)
{
    const int sr = 96000;
    Host::get().set_sample_rate(sr);
    const int n = 256;
    {
        auto fm = run_box("fm~ 440 2 1.5", {}, 1, n);
        FmRef ref;
        std::vector<double> want;
        for (int k = 0; k < n; k++) want.push_back(ref.step(440, 2, 1.5, 1.0 / sr));
        expect_close(fm[0], want, 1e-5, "fm~ at 96 kHz");
    }
    {
        auto pm = run_box("pm~ 440 2 0.5", {}, 1, n);
        PmRef ref;
        ref.carrier = 1.0;
        std::vector<double> want;
        for (int k = 0; k < n; k++) want.push_back(ref.step(440, 2, 0.5, 0, 1.0 / sr));
        expect_close(pm[0], want, 1e-5, "pm~ at 96 kHz");
    }
    {
        Patch p;
        int o = p.obj("xmod~ -pm 440 0.3 660 0.2");
        int pr = p.probe(o, 0);
        p.open();
        p.run(n);
        std::vector<float> f1(n, 440), f2(n, 660), d2(n, 0.3f), d1(n, 0.2f);
        XmodRef ref;
        std::vector<double> w1, w2;
        for (int b = 0; b < n / 64; b++)
            ref.block(true, &f1[64 * b], &d2[64 * b], &f2[64 * b], &d1[64 * b], 64, (float)sr, w1, w2);
        expect_close(p.samples(pr), w1, 2e-7, "xmod~ at 96 kHz");
    }
    {
        Patch p;
        int o = p.obj("xmod2~ 440 0.5 660 0.5");
        int pr = p.probe(o, 1);
        p.open();
        p.run(n);
        Xmod2Ref ref;
        std::vector<double> want;
        for (int k = 0; k < n; k++)
        {
            double o1, o2;
            ref.step((float)(kTwoPi / sr), 440, 0.5f, 660, 0.5f, o1, o2);
            want.push_back(o2);
        }
        expect_close(p.samples(pr), want, 1e-6, "xmod2~ at 96 kHz");
    }
    {
        // a rate change under a running xmod2~ with constant frequencies: the
        // rotation rates follow the new rate from the first sample after it
        Host::get().set_sample_rate(48000);
        Patch p;
        int o = p.obj("xmod2~ 440 0.5 660 0.5");
        int pr = p.probe(o, 1);
        p.open();
        p.run(n);
        Host::get().set_sample_rate(sr);
        p.run(n);
        Xmod2Ref ref;
        std::vector<double> want;
        for (int k = 0; k < 2 * n; k++)
        {
            double o1, o2;
            ref.step((float)(kTwoPi / (k < n ? 48000 : sr)), 440, 0.5f, 660, 0.5f, o1, o2);
            want.push_back(o2);
        }
        expect_close(p.samples(pr), want, 1e-6, "xmod2~ from 48 to 96 kHz");
    }
    Host::get().set_sample_rate(48000);
}

// ---- the demo abstraction ---------------------------------------------------------------

// It plays by itself, on both outlets, at a peak around 0.2, with no error,
// and falls silent at the end.
TEST(Demo, PlaysOnBothOutletsAtAModestLevel)
{
    orvex_test::Stereo st = orvex_test::play_demo("demo_oscillators", 48000 * 10);
    ASSERT_TRUE(st.created);
    for (const std::vector<float> *side : {&st.left, &st.right})
    {
        const std::vector<float> &v = *side;
        double peak = 0, late = 0;
        for (size_t k = 0; k < v.size(); k++)
        {
            ASSERT_TRUE(std::isfinite(v[k]));
            peak = std::max(peak, std::fabs((double)v[k]));
            if (k > v.size() - 4800) late = std::max(late, std::fabs((double)v[k]));
        }
        EXPECT_GT(peak, 0.12);
        EXPECT_LT(peak, 0.3);
        EXPECT_LT(late, 1e-3);
    }
    for (const std::string &l : st.console) ADD_FAILURE() << l;
}
