// Two-pole band, shelf and all-pass filters and lop2~, against a double
// precision reference of their recursions computed here from the formulas.
#include "orvex_host.h"
#include "orvex_messages.h"
#include "orvex_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using orvex_test::expect_close;
using orvex_test::Host;
using orvex_test::Patch;

namespace {

const double kPi = 3.14159265358979323846;

// ---- references ----------------------------------------------------------------

enum Kind { RESONANT, BANDPASS, BANDSTOP, ALLPASS };

// Double precision model of the four band filters in direct form I. step() is called once per
// sample in order, and keeps the last two inputs and outputs as its memory. The tests compare its
// results with the object's output.
struct BandRef
{
    Kind kind;
    int mode;       // 0 Q, 1 bandwidth, 2 decay time
    double nyq;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double cf, cr;

    BandRef(Kind k, int m, double sr, double f, double r) : kind(k), mode(m), nyq(sr / 2)
    {
        coefs(f, r);
    }

    // Turns the resonance value into a Q according to mode. In bandwidth mode r is in octaves, and
    // w / sin(w) corrects for the narrowing near the Nyquist frequency: at 20000 Hz and 48 kHz w
    // is 2.618 and sin(w) is 0.5, so 0.1 octave gives a Q of about 2.74 instead of 14.4.
    double q_of(double f, double r) const
    {
        double w = f * kPi / nyq;
        if (mode == 1)
            return 1.0 / (2.0 * std::sinh(std::log(2.0) / 2.0 * std::max(r, 1e-6) * w / std::sin(w)));
        // The ringing of a two-pole resonance falls as exp(-pi f t / Q), so a drop by a factor of
        // 1000 (60 dB) within r milliseconds fixes Q.
        if (mode == 2) return r * f * kPi / (1000.0 * std::log(1000.0));
        return r;
    }

    void coefs(double f, double r)
    {
        cf = f, cr = r;
        double w = f * kPi / nyq, q = q_of(f, r);
        // A vanishing Q would make alpha blow up in the division below. The filter becomes a plain
        // wire instead: y = x exactly, while step() still shifts the memory.
        if (q < 1e-6)
        {
            b0 = 1, b1 = b2 = a1 = a2 = 0;
            return;
        }
        double alpha = std::sin(w) / (2 * q), c = std::cos(w), d = 1 + alpha;
        // The feedback coefficients carry their sign already, so step() adds both terms. All
        // coefficients are divided by d, which makes the leading one 1.
        a1 = 2 * c / d;
        a2 = (alpha - 1) / d;
        switch (kind)
        {
        // This is the band-pass numerator times q: the peak gain at the centre frequency is q here
        // and 1 for BANDPASS.
        case RESONANT: b0 = q * alpha / d, b1 = 0, b2 = -q * alpha / d; break;
        case BANDPASS: b0 = alpha / d, b1 = 0, b2 = -alpha / d; break;
        case BANDSTOP: b0 = 1 / d, b1 = -2 * c / d, b2 = 1 / d; break;
        // The numerator is the denominator in reverse order (b0 = -a2, b1 = -a1, b2 = 1), which
        // gives gain 1 at every frequency and changes the phase alone.
        case ALLPASS: b0 = (1 - alpha) / d, b1 = -2 * c / d, b2 = 1; break;
        }
    }

    double step(double x, double f, double r)
    {
        // Keeps w strictly between 0 and pi, where sin(w) is positive; q_of() divides by it. The
        // comparison below sees the limited value, so a frequency that stays out of range causes
        // no new computation.
        f = std::min(std::max(f, 1e-6), nyq - 1e-6);
        if (f != cf || r != cr) coefs(f, r);
        double y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        // The older value has to move first; with x1 = x in front, x2 would receive the current
        // sample.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Low shelf reference with frequency, slope and gain in decibels. c[0] to c[2] weigh the current
// and past inputs, c[3] and c[4] the past outputs, with their sign included.
struct ShelfRef
{
    double nyq, x1 = 0, x2 = 0, y1 = 0, y2 = 0, c[5], cf, cs, cg;
    ShelfRef(double sr, double f, double s, double g) : nyq(sr / 2) { coefs(f, s, g); }
    void coefs(double f, double s, double g)
    {
        cf = f, cs = s, cg = g;
        // A is the square root of the shelf's linear gain, so the gain at 0 Hz is A * A: 6 dB
        // gives A = 1.413 and a gain of 1.995.
        double A = std::pow(10.0, g / 40), w = f * kPi / nyq, cw = std::cos(w);
        double beta = std::sin(w) * std::sqrt((A * A + 1) * (1 / s - 1) + 2 * A);
        double a0 = (A + 1) + (A - 1) * cw + beta;
        c[0] = A * ((A + 1) - (A - 1) * cw + beta) / a0;
        c[1] = 2 * A * ((A - 1) - (A + 1) * cw) / a0;
        c[2] = A * ((A + 1) - (A - 1) * cw - beta) / a0;
        c[3] = 2 * ((A - 1) + (A + 1) * cw) / a0;
        c[4] = -((A + 1) + (A - 1) * cw - beta) / a0;
    }
    double step(double x, double f, double s, double g)
    {
        f = std::min(std::max(f, 0.1), nyq - 0.1);
        // A slope of at most 1 keeps 1 / s - 1 from going negative under the square root in
        // coefs(), and the lower limit prevents a division by zero.
        s = s < 1e-6 ? 1e-6 : (s > 1 ? 1 : s);
        if (f != cf || s != cs || g != cg) coefs(f, s, g);
        double y = c[0] * x + c[1] * x1 + c[2] * x2 + c[3] * y1 + c[4] * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// First-order low-pass reference. Unlike the other two it does not limit the frequency: coefs()
// covers the whole range by regions.
struct Lop2Ref
{
    double nyq, a0, a1, b1, cf, x1 = 0, y1 = 0;
    Lop2Ref(double sr, double f) : nyq(sr / 2) { coefs(f); }
    void coefs(double f)
    {
        cf = f;
        double w = f * kPi / nyq;
        // A negative w freezes the output and w > 2 (above about 15279 Hz at 48 kHz) copies the
        // input. In between, a0 + a1 = 1 - b1 keeps the gain at 0 Hz at 1. A w of exactly 0 takes
        // the last branch, which also gives b1 = 1 and no input, so it holds too.
        if (w < 0) a0 = a1 = 0, b1 = 1;
        else if (w > 2) a0 = 1, a1 = 0, b1 = 0;
        else b1 = 1 - w, a0 = a1 = w / 2;
    }
    double step(double x, double f)
    {
        if (f != cf) coefs(f);
        double y = a0 * x + a1 * x1 + b1 * y1;
        x1 = x, y1 = y;
        return y;
    }
};

// ---- signals ----------------------------------------------------------------------

std::vector<float> noise(int n, unsigned seed = 1)
{
    std::vector<float> v = orvex_test::noise(n, seed);
    v[0] = 1.0f;   // an impulse first
    return v;
}

// Exponential sweep from lo to hi over n samples.
std::vector<float> sweep(int n, double lo, double hi)
{
    std::vector<float> v(n);
    // The first sample is lo and the last is hi. n must be at least 2 because of the division, and
    // lo and hi must be non-zero with the same sign.
    for (int i = 0; i < n; i++) v[i] = (float)(lo * std::pow(hi / lo, (double)i / (n - 1)));
    return v;
}

std::vector<float> constant(int n, float c)
{
    return std::vector<float>(n, c);
}

const char *name_of(Kind k)
{
    switch (k)
    {
    case RESONANT: return "resonant~";
    case BANDPASS: return "bandpass~";
    case BANDSTOP: return "bandstop~";
    default: return "allpass.2nd~";
    }
}

// Runs box with input x and, when given, signals into the frequency and
// resonance inlets; returns the output.
std::vector<float> run_filter(const std::string &box, const std::vector<float> &x,
    const std::vector<std::vector<float>> &params, int blocksize = 64)
{
    Patch p(blocksize);
    int src = p.source({x});
    int f = p.obj(box);
    p.connect(src, 0, f, 0);
    for (size_t k = 0; k < params.size(); k++)
    {
        // params[k] belongs to inlet k + 1. An empty entry leaves that inlet unconnected, so the
        // value from the creation arguments stays in force.
        if (params[k].empty()) continue;
        int ps = p.source({params[k]});
        p.connect(ps, 0, f, (int)k + 1);
    }
    int pr = p.probe(f);
    p.open();
    // An ASSERT cannot be used here, since it returns without a value and this function returns a
    // vector.
    EXPECT_NE(p.object(f), nullptr) << box;
    p.run((int)x.size());
    return p.samples(pr);
}

} // namespace

// ---- band filters -------------------------------------------------------------------

struct BandCase
{
    Kind kind;
    // The creation arguments as text; mode, f and r repeat what they should mean to the object,
    // defaults included, and must be changed together with them.
    const char *args;
    int mode;
    double f, r;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter in
// place of its raw bytes. It has to stay in the namespace of BandCase.
void PrintTo(const BandCase &c, std::ostream *os)
{
    *os << name_of(c.kind) << " " << c.args;
}

class BandConstant : public ::testing::TestWithParam<BandCase>
{
};

TEST_P(BandConstant, MatchesRecursion)
{
    const BandCase &c = GetParam();
    const int n = 2048;
    std::vector<float> x = noise(n);
    std::vector<float> y = run_filter(std::string(name_of(c.kind)) + " " + c.args, x, {});
    BandRef ref(c.kind, c.mode, 48000, c.f, c.r);
    std::vector<double> want;
    for (int i = 0; i < n; i++) want.push_back(ref.step(x[i], c.f, c.r));
    expect_close(y, want, 1e-6, std::string(name_of(c.kind)) + " " + c.args);
}

// The rows with resonance 0 or 1e-7 reach the pass-through branch of the reference. The row with
// empty arguments expects a frequency at the lower limit and a Q of 1.
INSTANTIATE_TEST_SUITE_P(Filters, BandConstant, ::testing::Values(
    BandCase{RESONANT, "1000 5", 0, 1000, 5},
    BandCase{RESONANT, "-bw 300 0.5", 1, 300, 0.5},
    BandCase{RESONANT, "-t60 440 1000", 2, 440, 1000},
    BandCase{RESONANT, "-bw -t60 2000 30", 2, 2000, 30},   // the last flag wins
    BandCase{RESONANT, "5000", 0, 5000, 0},                // Q 0 passes the input
    BandCase{BANDPASS, "2500 3", 0, 2500, 3},
    BandCase{BANDPASS, "-bw 800 1", 1, 800, 1},
    BandCase{BANDPASS, "", 0, 1e-6, 1},
    BandCase{BANDSTOP, "60 10", 0, 60, 10},
    BandCase{BANDSTOP, "-bw 10000 2", 1, 10000, 2},
    BandCase{BANDSTOP, "1000 0", 0, 1000, 0},
    BandCase{ALLPASS, "700 0.7", 0, 700, 0.7},
    BandCase{ALLPASS, "-bw 20000 0.1", 1, 20000, 0.1},
    BandCase{ALLPASS, "3000 1e-7", 0, 3000, 1e-7}));

TEST(Filters, BandFiltersFollowAudioRateParameters)
{
    // frequency sweeps from below 0 Hz past the Nyquist frequency, resonance
    // moves too: coefficients follow sample by sample
    const int n = 4096;
    std::vector<float> x = noise(n, 7);
    // The sweep passes 24000 Hz near sample 3898, so about the last 200 samples run at the upper
    // frequency limit.
    std::vector<float> freq = sweep(n, 1, 40000);
    // Both replaced samples are limited to 1e-6 Hz. With -t60, about 2 ms at that frequency is a Q
    // near 1e-9, so the filter passes its input there and must pick up again from its memory at
    // sample 12.
    freq[10] = -50.0f;
    freq[11] = 0.0f;
    std::vector<float> reso(n);
    for (int i = 0; i < n; i++) reso[i] = (float)(2 + 1.5 * std::sin(i * 0.01));
    struct M { Kind kind; const char *flag; int mode; } cases[] = {
        {RESONANT, "", 0}, {RESONANT, "-bw", 1}, {RESONANT, "-t60", 2}, {BANDPASS, "", 0},
        {BANDPASS, "-bw", 1}, {BANDSTOP, "", 0}, {ALLPASS, "-bw", 1}};
    for (const M &m : cases)
    {
        std::string box = std::string(name_of(m.kind)) + " " + m.flag + " 100 2";
        std::vector<float> y = run_filter(box, x, {freq, reso}, 16);
        BandRef ref(m.kind, m.mode, 48000, 100, 2);
        std::vector<double> want;
        for (int i = 0; i < n; i++) want.push_back(ref.step(x[i], freq[i], reso[i]));
        expect_close(y, want, 1e-5, box);
    }
}

TEST(Filters, TSixtyGivesTheStatedQ)
{
    // Checks the reference itself, without an object: 1000 * 440 * pi / (1000 * 6.9078) = 200.1.
    BandRef ref(RESONANT, 2, 48000, 440, 1000);
    EXPECT_NEAR(ref.q_of(440, 1000), 200.1, 0.05);
}

TEST(Filters, ModeSwitchRecomputesFromCachedValues)
{
    // bandpass~ at 1000 Hz, resonance 1, in Q mode; "bw" reads the same 1 as
    // one octave, a Q of about 1.41
    const int n = 1024;
    std::vector<float> x = noise(n, 3);
    Patch p;
    int src = p.source({x});
    int f = p.obj("bandpass~ 1000 1");
    p.connect(src, 0, f, 0);
    std::string in = p.inlet(f, 0);
    int pr = p.probe(f);
    p.open();
    p.run(512);
    p.send(in, "bw");
    p.run(512);
    std::vector<float> y = p.samples(pr);

    BandRef ref(BANDPASS, 0, 48000, 1000, 1);
    std::vector<double> want;
    for (int i = 0; i < 512; i++) want.push_back(ref.step(x[i], 1000, 1));
    ref.mode = 1;
    EXPECT_NEAR(ref.q_of(1000, 1), 1.41, 0.01);
    // step() recomputes when the frequency or resonance changes, not when mode does, so the switch
    // needs this explicit call. The memory is left as it is, which the object must match.
    ref.coefs(1000, 1);
    for (int i = 512; i < n; i++) want.push_back(ref.step(x[i], 1000, 1));
    expect_close(y, want, 1e-6, "bw switch");
}

TEST(Filters, BypassKeepsMemoryAndClearResetsIt)
{
    const int n = 64 * 12;
    std::vector<float> x = noise(n, 11);
    for (const char *box : {"resonant~ 500 4", "bandstop~ 500 4", "lowshelf~ 500 0.5 6"})
    {
        Patch p;
        int src = p.source({x});
        int f = p.obj(box);
        p.connect(src, 0, f, 0);
        std::string in = p.inlet(f, 0);
        int pr = p.probe(f);
        p.open();
        p.run(256);          // blocks 0-3 filtered
        p.send(in, "bypass 1");
        p.run(256);          // blocks 4-7 pass unchanged
        // Without a number the message ends the bypass.
        p.send(in, "bypass");
        p.run(128);          // blocks 8-9 resume from the memory of block 3
        p.send(in, "clear");
        p.run(128);          // blocks 10-11 start from zero memory
        std::vector<float> y = p.samples(pr);

        // the reference is the same object run on the filtered parts only
        std::vector<float> a(x.begin(), x.begin() + 256);
        // What passes during the bypass must not enter the memory, so the comparison run joins
        // samples 0-255 directly to 512-639. Output sample 512 therefore matches sample 256 of
        // that run.
        a.insert(a.end(), x.begin() + 512, x.begin() + 640);
        std::vector<float> ya = run_filter(box, a, {});
        std::vector<float> b(x.begin() + 640, x.end());
        std::vector<float> yb = run_filter(box, b, {});
        // Both sides come from the same kind of object with the same input history, so the results
        // must agree to the bit.
        for (int i = 0; i < 256; i++) ASSERT_EQ(y[i], ya[i]) << box;
        for (int i = 256; i < 512; i++) ASSERT_EQ(y[i], x[i]) << box << " bypassed";
        for (int i = 512; i < 640; i++) ASSERT_EQ(y[i], ya[i - 256]) << box << " resumed";
        for (int i = 640; i < n; i++) ASSERT_EQ(y[i], yb[i - 640]) << box << " cleared";
    }
}

TEST(Filters, TinyQPassesInputExactlyAfterRunning)
{
    const int n = 1024;
    std::vector<float> x = noise(n, 5);
    for (const char *name : {"bandstop~", "allpass.2nd~", "resonant~"})
    {
        std::vector<float> reso(n, 3.0f);
        std::fill(reso.begin() + 512, reso.end(), 1e-7f);
        // The empty first entry leaves the frequency at 1200 Hz while the resonance signal drops
        // from 3 to 1e-7 at sample 512, a block boundary.
        std::vector<float> y = run_filter(std::string(name) + " 1200 3", x, {{}, reso});
        // once the memory of the resonant part has left the x terms, the
        // output is the input itself
        for (int i = 512; i < n; i++) ASSERT_EQ(y[i], x[i]) << name << " at " << i;
    }
}

TEST(Filters, SampleRateChangeRecomputesWithoutMessage)
{
    const int n = 1024;
    std::vector<float> x = noise(n, 9);
    Host::get().set_sample_rate(96000);
    std::vector<float> y = run_filter("bandpass~ 3000 4", x, {});
    std::vector<float> ys = run_filter("lowshelf~ 3000 0.7 -9", x, {});
    std::vector<float> yl = run_filter("lop2~ 3000", x, {});
    // The host is shared by all tests, so the rate has to go back to 48 kHz after each change.
    Host::get().set_sample_rate(48000);
    // the objects were created at 96 kHz: their creation coefficients used
    // it; make one at 48 kHz and move the host to 96 kHz while it exists
    Patch p;
    int src = p.source({x});
    int f = p.obj("bandpass~ 3000 4");
    p.connect(src, 0, f, 0);
    int pr = p.probe(f);
    p.open();
    // No sample has run yet, so this object starts from zero memory and can share the reference of
    // the one made at 96 kHz. Had it kept its 48 kHz coefficients, its centre would lie at 6000
    // Hz.
    Host::get().set_sample_rate(96000);
    p.run(n);
    Host::get().set_sample_rate(48000);

    BandRef ref(BANDPASS, 0, 96000, 3000, 4);
    ShelfRef sref(96000, 3000, 0.7, -9);
    Lop2Ref lref(96000, 3000);
    std::vector<double> want, wants, wantl;
    for (int i = 0; i < n; i++)
    {
        want.push_back(ref.step(x[i], 3000, 4));
        wants.push_back(sref.step(x[i], 3000, 0.7, -9));
        wantl.push_back(lref.step(x[i], 3000));
    }
    expect_close(y, want, 1e-6, "bandpass~ at 96 kHz");
    expect_close(p.samples(pr), want, 1e-6, "bandpass~ moved to 96 kHz");
    expect_close(ys, wants, 1e-6, "lowshelf~ at 96 kHz");
    expect_close(yl, wantl, 1e-6, "lop2~ at 96 kHz");
}

// ---- lowshelf~ ----------------------------------------------------------------------

TEST(Filters, LowshelfMatchesRecursionWithAudioRateParameters)
{
    const int n = 4096;
    std::vector<float> x = noise(n, 13);
    // The range exceeds the reference's limits of 0.1 Hz and 23999.9 Hz at both ends.
    std::vector<float> freq = sweep(n, 0.01, 30000);
    std::vector<float> slope(n), gain(n);
    for (int i = 0; i < n; i++)
    {
        slope[i] = (float)(0.5 + 0.7 * std::sin(i * 0.003));   // crosses both clip limits
        gain[i] = (float)(12 * std::sin(i * 0.002));
    }
    std::vector<float> y = run_filter("lowshelf~ 200 0.5 3", x, {freq, slope, gain});
    ShelfRef ref(48000, 200, 0.5, 3);
    std::vector<double> want;
    for (int i = 0; i < n; i++) want.push_back(ref.step(x[i], freq[i], slope[i], gain[i]));
    expect_close(y, want, 1e-5, "lowshelf~ sweep");
}

TEST(Filters, LowshelfAtZeroDecibelsIsTransparent)
{
    const int n = 1024;
    std::vector<float> x = noise(n, 17);
    for (const char *args : {"100 1 0", "5000 0.3 0", "23000 1e-6 0"})
    {
        std::vector<float> y = run_filter(std::string("lowshelf~ ") + args, x, {});
        // At 0 dB A is 1 and the input and output coefficients cancel in pairs (c[1] = -c[3], c[2]
        // = -c[4]). Rounding keeps this from being exact, hence a tolerance.
        for (int i = 0; i < n; i++) ASSERT_NEAR(y[i], x[i], 1e-5) << args << " at " << i;
    }
}

// ---- lop2~ -----------------------------------------------------------------------------

TEST(Filters, Lop2MatchesRecursionOverAllRegions)
{
    const int n = 2048;
    std::vector<float> x = noise(n, 19);
    std::vector<float> freq(n);
    for (int i = 0; i < n; i++)
        freq[i] = (float)(-2000 + 40000.0 * i / n);   // negative, normal and w > 2
    // The frequency rises by 19.53 Hz per sample: the output holds up to sample 102, and the input
    // is copied from sample 885 on.
    std::vector<float> y = run_filter("lop2~ 500", x, {freq});
    Lop2Ref ref(48000, 500);
    std::vector<double> want;
    for (int i = 0; i < n; i++) want.push_back(ref.step(x[i], freq[i]));
    expect_close(y, want, 1e-6, "lop2~ sweep");
}

TEST(Filters, Lop2AtZeroHoldsItsOutput)
{
    const int n = 512;
    std::vector<float> x = noise(n, 23);
    std::vector<float> freq(n, 2000.0f);
    std::fill(freq.begin() + 200, freq.end(), 0.0f);
    std::vector<float> y = run_filter("lop2~ 2000", x, {freq});
    // At 0 Hz the pole is exactly 1 and the input weighs nothing, so the last output repeats
    // without drift and can be compared exactly.
    for (int i = 200; i < n; i++) ASSERT_EQ(y[i], y[199]) << i;
    // a negative creation argument becomes 0: the output holds at 0
    std::vector<float> z = run_filter("lop2~ -300", x, {});
    for (int i = 0; i < n; i++) ASSERT_EQ(z[i], 0.0f);
}

// ---- creation and the host's inlet rules ----------------------------------------------

TEST(Filters, ImproperArgumentsMakeNoObject)
{
    // Covers unknown words and flags, flags placed after numbers, and -t60 on a filter other than
    // resonant~.
    struct Bad { const char *box, *text; } cases[] = {
        {"resonant~ foo", "[resonant~]: improper args"},
        {"resonant~ 100 -bw", "[resonant~]: improper args"},
        {"resonant~ -q 100", "[resonant~]: improper args"},
        {"bandpass~ -t60 100 2", "[bandpass~]: improper args"},
        {"bandstop~ 100 2 x", "[bandstop~]: improper args"},
        {"allpass.2nd~ -bw 100 -bw", "[allpass.2nd~]: improper args"},
        {"lowshelf~ 100 foo", "[lowshelf~]: improper args"},
        {"lowshelf~ -bw", "[lowshelf~]: improper args"},
    };
    for (const Bad &b : cases) orvex_test::expect_not_created(b.box, b.text);
    // These must still create an object: lop2~ tolerates a word, surplus numbers are accepted and
    // a flag may be repeated.
    for (const char *ok : {"lop2~ foo", "lop2~ 1 2 3", "resonant~ -bw -bw 1 2 3 4", "lowshelf~ 1 2 3 4"})
    {
        Patch p;
        int f = p.obj(ok);
        p.open();
        EXPECT_NE(p.object(f), nullptr) << ok;
    }
}

TEST(Filters, FloatAtSignalOnlyInletIsRefused)
{
    const int n = 256;
    std::vector<float> x = noise(n, 29);
    Patch p;
    int src = p.source({x});
    int f = p.obj("resonant~ 900 6");
    p.connect(src, 0, f, 0);
    std::string in = p.inlet(f, 0);
    int pr = p.probe(f);
    p.open();
    // Clears earlier messages so that the refusal found below can come from this float alone.
    Host::get().clear_console();
    p.send(in, "0.5");
    bool refused = false;
    for (const std::string &l : Host::get().console())
        refused |= l.find("no method for 'float'") != std::string::npos;
    EXPECT_TRUE(refused);
    p.run(n);
    BandRef ref(RESONANT, 0, 48000, 900, 6);
    std::vector<double> want;
    // The reference runs with the creation values throughout, which shows that the refused float
    // changed neither the parameters nor the signal.
    for (int i = 0; i < n; i++) want.push_back(ref.step(x[i], 900, 6));
    expect_close(p.samples(pr), want, 1e-6, "after a refused float");
}

TEST(Filters, FloatsSetTheParameterInlets)
{
    const int n = 512;
    std::vector<float> x = noise(n, 31);
    Patch p;
    int src = p.source({x});
    int f = p.obj("bandpass~ 500 2");
    p.connect(src, 0, f, 0);
    std::string fin = p.inlet(f, 1), rin = p.inlet(f, 2);
    int pr = p.probe(f);
    p.open();
    p.run(256);
    p.send(fin, "4000");
    p.send(rin, "9");
    p.run(256);
    BandRef ref(BANDPASS, 0, 48000, 500, 2);
    std::vector<double> want;
    // The floats arrive between two runs, so they count from sample 256 exactly. The same
    // reference continues across the change because the filter memory must survive it.
    for (int i = 0; i < n; i++) want.push_back(ref.step(x[i], i < 256 ? 500 : 4000, i < 256 ? 2 : 9));
    expect_close(p.samples(pr), want, 1e-6, "float inlets");
}
