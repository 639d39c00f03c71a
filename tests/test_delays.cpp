// Delay lines: ffdelay~, filterdelay~, del.in~ and del.out~, against
// references computed here from the delay formulas over the whole input
// history (no rings), in double precision.
#include "orvex_host.h"
#include "orvex_signals.h"

#include <g_canvas.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using orvex_test::Host;
using orvex_test::noise;
using orvex_test::Patch;

namespace {

const double kPi = 3.14159265358979323846;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// samples per millisecond at 48 kHz as the objects hold it, a 32-bit float
const double kMs = (double)(48000.0f * 0.001f);

// Lagrange cubic through (-1, p0), (0, p1), (1, p2), (2, p3), written from
// its basis polynomials.
double cubic(double f, double p0, double p1, double p2, double p3)
{
    // The weights at a node are 1 for that point and 0 for the rest, so f = 0 gives p1 and f = 1
    // gives p2. Halfway, at f = 0.5, they are -0.0625, 0.5625, 0.5625 and -0.0625.
    return -p0 * f * (f - 1) * (f - 2) / 6 + p1 * (f + 1) * (f - 1) * (f - 2) / 2 -
        p2 * (f + 1) * f * (f - 2) / 2 + p3 * (f + 1) * f * (f - 1) / 6;
}

// Values the lines store: magnitudes below 2^-63 and from 2^65 up become 0.
double flushed(float v)
{
    double a = std::fabs((double)v);
    // The range test is negated so that NaN, which fails both comparisons, also ends up as 0. The
    // bounds are about 1.08e-19 (kept) and 3.69e19 (zeroed).
    if (!(a >= std::ldexp(1.0, -63) && a < std::ldexp(1.0, 65))) return 0;
    return v;
}

std::vector<float> constant(int n, float v)
{
    return std::vector<float>(n, v);
}

// History of an input: x(t) for t >= 0, 0 before.
struct History
{
    // Flushing happens here, on the way in, because cubic multiplies all four of its points: a NaN
    // left in the history would spoil neighbouring outputs even where its weight is 0. Inputs
    // shorter than n are padded with zeros, as a source that has run out.
    std::vector<double> h;
    explicit History(const std::vector<float> &x, int n)
    {
        for (int i = 0; i < n; i++) h.push_back(i < (int)x.size() ? flushed(x[i]) : 0.0);
    }
    // Reads on either side of the recorded span give 0, so the formulas can reach before the start
    // or one sample past the end without checks of their own.
    double at(long t) const { return t >= 0 && t < (long)h.size() ? h[t] : 0.0; }
};

// Compares got with want from index from up to the length of want; extra samples in got are
// ignored. The comparison is negated so that a NaN output counts as a mismatch, and reporting
// stops after five bad samples to keep a broken case readable.
void expect_near(const std::vector<float> &got, const std::vector<double> &want, double tol,
    const std::string &what, size_t from = 0)
{
    // A fatal failure here returns from this helper only, so the calling test goes on to its next
    // case.
    ASSERT_GE(got.size(), want.size()) << what;
    int bad = 0;
    for (size_t i = from; i < want.size() && bad < 5; i++)
        if (!(std::fabs(got[i] - want[i]) <= tol))
        {
            ADD_FAILURE() << what << " sample " << i << ": got " << got[i] << ", want " << want[i];
            bad++;
        }
}

// ---- ffdelay~ -----------------------------------------------------------------------

// Output of a line of n samples at time t for a requested delay of d samples.
double ffdelay_ref(const History &x, long t, double d, int n)
{
    // From one sample up the read is cubic. With d = 2.25 the subtraction leaves 1.25, so i = 1
    // and f = 0.25, and the points are x(t-1) to x(t-4); the result lies a quarter of the way from
    // x(t-2) to x(t-3). NaN fails this test and falls through to the linear branch.
    if (d >= 1)
    {
        // Clamping after the subtraction makes n the longest delay: for n = 100, both d = 100 and
        // d = 250.5 become 99, with f = 0, and read x(t-100).
        d = std::min(d - 1, (double)(n - 1));
        long i = (long)d;
        double f = d - i;
        return cubic(f, x.at(t - i), x.at(t - i - 1), x.at(t - i - 2), x.at(t - i - 3));
    }
    // The negated test sends NaN to zero delay along with negative values.
    if (!(d > 0)) d = 0;
    // Here d is below 1, so this limit bites only for a line of one sample, where it forces the
    // delay to 0.
    d = std::min(d, (double)(n - 1));
    // Below one sample the cubic would need a point newer than x(t), so the read is a straight
    // line from x(t) to x(t-1).
    return x.at(t) + (x.at(t - 1) - x.at(t)) * d;
}

// One box and the delay signal driven into its right inlet. The delay function gives values in the
// box's own units, and k turns them into samples for the reference.
struct FfCase
{
    const char *name;
    std::string box;
    int n;            // line size in samples the box should make
    double k;         // delay units to samples
    std::function<float(int)> delay;
};

TEST(FfDelay, FollowsTheLinearAndCubicReads)
{
    const int len = 2048;
    // The constants sit on both sides of the switch at one sample and of the line's end. The sweep
    // runs from -5 to 114.6 samples, so it crosses zero, the linear range and the end of the line.
    // The ms case makes 2 * 48 = 96 samples but asks for up to 2.5 ms, or 120 samples, so it is
    // clamped as well.
    const std::vector<FfCase> cases = {
        {"zero", "ffdelay~ -samps 100", 100, 1, [](int) { return 0.0f; }},
        {"half sample", "ffdelay~ -samps 100", 100, 1, [](int) { return 0.5f; }},
        {"below one", "ffdelay~ -samps 100", 100, 1, [](int) { return 0.8125f; }},
        {"one", "ffdelay~ -samps 100", 100, 1, [](int) { return 1.0f; }},
        {"fraction", "ffdelay~ -samps 100", 100, 1, [](int) { return 2.25f; }},
        {"long fraction", "ffdelay~ -samps 100", 100, 1, [](int) { return 57.625f; }},
        {"at the size", "ffdelay~ -samps 100", 100, 1, [](int) { return 100.0f; }},
        {"beyond the size", "ffdelay~ -samps 100", 100, 1, [](int) { return 250.5f; }},
        {"sweep through the line", "ffdelay~ -samps 100", 100, 1,
            [](int t) { return (float)(t % 300) * 0.4f - 5.0f; }},
        {"audio-rate wobble", "ffdelay~ -samps 64", 64, 1,
            [](int t) { return (float)(30 + 29 * std::sin(t * 0.37)); }},
        {"ms", "ffdelay~ 2", 96, kMs, [](int t) { return 0.25f + (float)(t % 97) * 0.0234375f; }},
        {"size flag then delay", "ffdelay~ -size 5 1", 48, kMs, [](int) { return 0.75f; }},
        {"hostile values", "ffdelay~ -samps 50", 50, 1,
            [](int t) {
                const float v[] = {kNaN, kInf, -kInf, -1e30f, 1e30f, 3.5f, -2.0f, 1e9f};
                // Each value lasts 7 samples, so changes also fall inside a signal block. In the
                // reference NaN, -inf, -1e30 and -2 act as delay 0, inf, 1e30 and 1e9 as the full
                // 50 samples, and 3.5 is an ordinary cubic read after them, which would show
                // damage left by the bad values.
                return v[(t / 7) % 8];
            }},
    };
    const std::vector<float> in = noise(len);
    for (const FfCase &c : cases)
    {
        std::vector<float> dv(len);
        for (int t = 0; t < len; t++) dv[t] = c.delay(t);
        Patch p;
        int src = p.source({in});
        int dsrc = p.source({dv});
        int f = p.obj(c.box);
        p.connect(src, 0, f, 0);
        p.connect(dsrc, 0, f, 1);
        int pr = p.probe(f);
        p.open();
        ASSERT_NE(p.object(f), nullptr) << c.name;
        p.run(len);
        History h(in, len);
        std::vector<double> want(len);
        // The product is taken in double, but k for the ms cases comes from the 32-bit
        // samples-per-millisecond value, so the reference gets the same fractional positions as a
        // line working at that scale.
        for (int t = 0; t < len; t++) want[t] = ffdelay_ref(h, t, (double)dv[t] * c.k, c.n);
        expect_near(p.samples(pr), want, 1e-5, c.name);
    }
}

// A delay far beyond the line reads the oldest sample: the output is the
// input delayed by exactly n samples, which shows the size the box made.
TEST(FfDelay, LineSizeFromArgumentsAndMessages)
{
    struct Case
    {
        std::string box, msg;
        int n;
    };
    // Plain numbers are milliseconds and -samps switches to samples, for the later size message
    // too: "size 200000" makes 200000 samples in one box, while "size 0.5" makes 24 in a
    // millisecond box. A trailing number wins over -size (500 ms gives 24000). A missing or
    // negative -samps size gives 48000, whereas a negative size message gives 1.
    const std::vector<Case> cases = {
        {"ffdelay~", "", 48000},
        {"ffdelay~ -size 2000 500", "", 24000},
        {"ffdelay~ -size 3", "", 144},
        {"ffdelay~ -samps -size 30", "", 30},
        {"ffdelay~ -samps", "", 48000},
        {"ffdelay~ -samps -7", "", 48000},
        {"ffdelay~ -samps 0.5", "", 1},
        {"ffdelay~ -samps 10", "size 200000", 200000},
        {"ffdelay~ 1000", "size 0.5", 24},
        {"ffdelay~ -samps 10", "size -4", 1},
    };
    for (const Case &c : cases)
    {
        // The run outlasts the line by 512 samples, so input emerges at the far end; with only c.n
        // samples the expected output would be all zeros and prove nothing about the size.
        const int len = c.n + 512;
        std::vector<float> in = noise(len, 7);
        Patch p;
        int src = p.source({in});
        int dsrc = p.source({constant(len, 1e9f)});
        int f = p.obj(c.box);
        p.connect(src, 0, f, 0);
        p.connect(dsrc, 0, f, 1);
        int pr = p.probe(f);
        std::string inl = p.inlet(f);
        p.open();
        // The message goes in after the patch opens and before any audio runs, so the whole output
        // belongs to the resized line.
        if (!c.msg.empty()) p.send(inl, c.msg);
        p.run(len);
        History h(in, len);
        std::vector<double> want(len);
        for (int t = 0; t < len; t++) want[t] = h.at(t - c.n);
        expect_near(p.samples(pr), want, 1e-6, c.box + " / " + c.msg);
    }
}

TEST(FfDelay, RefusedSizeFallsBackToTheBuiltInLine)
{
    // The refusal is provoked once through the creation argument and once through a size message
    // to a working box. Both must leave a usable object and log the fallback exactly once, which
    // is why the console is cleared on each pass.
    for (const std::string &how : {std::string("box"), std::string("msg")})
    {
        Host::get().clear_console();
        Patch p;
        int f = p.obj(how == "box" ? "ffdelay~ -samps 1e+30" : "ffdelay~ -samps 100");
        std::string inl = p.inlet(f);
        int pr = p.probe(f);
        p.open();
        ASSERT_NE(p.object(f), nullptr);
        if (how == "msg") p.send(inl, "size 1e+12");
        EXPECT_EQ(Host::get().console_count("unable to resize buffer; using size of 192000 samples"), 1)
            << how;
        p.run(256);
        // Nothing is connected to the box, so its output must be zero; the comparison also rejects
        // NaN, as unset memory in the replacement line could produce.
        for (float v : p.samples(pr)) ASSERT_TRUE(v == 0) << how;
    }
}

TEST(FfDelay, FreezeRepeatsTheStoredLine)
{
    // The loop period checked below is n + 4 = 24 samples, the ring's length for a line of 20. The
    // first frozen samples, from t = 128, are compared with y[104] to y[127], which still equal
    // the input, so the check also shows that the ring kept the last 24 samples written.
    const int n = 20, len = 1024;
    std::vector<float> in = noise(len, 3);
    Patch p;
    int src = p.source({in});
    int f = p.obj("ffdelay~ -samps -size 20");
    p.connect(src, 0, f, 0);
    int pr = p.probe(f);
    std::string inl = p.inlet(f);
    p.open();
    p.run(128);
    p.send(inl, "freeze 1");
    p.run(len - 128);
    std::vector<float> y = p.samples(pr);
    for (int t = 0; t < 128; t++) ASSERT_EQ(y[t], in[t]);
    // frozen at delay 0 the output is what the ring holds, lap after lap
    for (int t = 128; t < len; t++) ASSERT_EQ(y[t], y[t - (n + 4)]) << t;
    // The probe goes on appending to the same recording, so these further 128 samples start at
    // index len.
    p.send(inl, "freeze 0");
    p.send(inl, "clear");
    p.run(128);
    y = p.samples(pr);
    for (int t = len; t < len + 128; t++) ASSERT_EQ(y[t], 0.0f);   // source has ended
}

TEST(FfDelay, ClearEmptiesTheLineAndFlushStoresZero)
{
    const int len = 512;
    std::vector<float> in = noise(len, 5);
    // With a delay of 40 these four samples come out at 340 to 343, well after the clear at 256,
    // and the last lines of the test check them there.
    in[300] = 1e-30f;   // below 2^-63
    in[301] = 4e19f;    // above 2^65
    in[302] = kNaN;
    in[303] = 3e19f;    // just below 2^65: kept
    Patch p;
    int src = p.source({in});
    int f = p.obj("ffdelay~ -samps 300 40");
    p.connect(src, 0, f, 0);
    int pr = p.probe(f);
    std::string inl = p.inlet(f);
    p.open();
    p.run(256);
    p.send(inl, "clear");
    p.run(len - 256 + 64);
    std::vector<float> y = p.samples(pr);
    History h(in, len);
    // Exact equality is possible because a whole-number delay gives f = 0, where the cubic passes
    // the stored sample through unchanged.
    for (int t = 0; t < 256; t++) ASSERT_EQ(y[t], (float)h.at(t - 40));
    // For the 40 samples after the clear the read position is still before t = 256, in the emptied
    // part. At t = 296 it reaches x(256), the first sample written afterwards.
    for (int t = 256; t < 296; t++) ASSERT_EQ(y[t], 0.0f) << t;
    for (int t = 296; t < len; t++) ASSERT_EQ(y[t], (float)h.at(t - 40)) << t;
    EXPECT_EQ(y[340], 0.0f);
    EXPECT_EQ(y[341], 0.0f);
    EXPECT_EQ(y[342], 0.0f);
    EXPECT_EQ(y[343], 3e19f);
}

TEST(FfDelay, ImproperArgs)
{
    // The refused forms are a flag after a number, a stray symbol, and -size with no number
    // following it. A refused box yields no object, so the null pointer and the console line are
    // checked together.
    for (const char *box : {"ffdelay~ 5 -samps", "ffdelay~ foo", "ffdelay~ -size", "ffdelay~ -size -samps",
             "ffdelay~ 3 -size 4", "ffdelay~ -samps bar"})
    {
        Host::get().clear_console();
        Patch p;
        int f = p.obj(box);
        p.open();
        EXPECT_EQ(p.object(f), nullptr) << box;
        EXPECT_TRUE(Host::get().console_has("[ffdelay~]: improper args")) << box;
    }
}

// ---- filterdelay~ -----------------------------------------------------------------

struct FilterDelayRef
{
    double sr, cutoff = 20000, reson = 0, theta = kPi / 4;
    bool freeze = false;
    std::vector<double> line = std::vector<double>(1 << 20, 0.0);
    long wi = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, dcx = 0, dcy = 0;

    explicit FilterDelayRef(double rate) : sr(rate) {}

    // Masking wraps the index to the ring, and also maps the negative positions of the first steps
    // to its far end, which is still zero.
    double at(long i) const { return line[i & ((1 << 20) - 1)]; }

    // Takes the dry input x, the delay t in milliseconds and the feedback phi, and returns the
    // mixed output. The read comes before the write at wi, so the newest sample it may use is the
    // one at wi - 1.
    double step(double x, double t, double phi)
    {
        // the coefficients are 32-bit floats; the state is kept in double here
        float fc = (float)std::min(cutoff, sr / 2), h = fc / (float)sr;
        // Below a tenth of the sample rate the tangent is replaced by its small-angle form 1 / (pi
        // * h). A cutoff of 2000 at 48 kHz has h = 0.0417 and T of about 7.64. At half the sample
        // rate T is about 0.
        float T = h < 0.1f ? (float)(1 / (kPi * h)) : (float)std::tan(kPi * (0.5 - h));
        float A = (0.1f + 1.314213562373095f * (1 - (float)reson)) * T, B = T * T;
        float g = 1 / (1 + A + B);
        double input = x;
        // Freezing makes the loop gain plus or minus one and shuts out new input, but x itself is
        // left alone because the dry part of the output still needs it.
        if (freeze) phi = phi >= 0 ? 1 : -1, input = 0;
        double D = t * sr / 1000;
        long I;
        double J;
        // The shortest read, also used for NaN, has I = 3 and J = 1, which lands on wi - 2. It is
        // the same position as D = 1 gives in the other branch, so the two meet without a jump.
        if (!(D >= 1))
            I = 3, J = 1;
        else
        {
            // The extra 2 keeps all four cubic points at or before wi - 1. For 0.51 ms, D = 24.48
            // becomes 26.48, so I = 26 and J = 0.52, and the read falls at wi - 25.48, one sample
            // beyond D. The upper limit keeps the read within one lap of the ring.
            D = std::min(D, 1048574.0) + 2;
            I = (long)D;
            J = 1 - (D - I);
        }
        long r = wi - I;
        double v = cubic(J, at(r - 1), at(r), at(r + 1), at(r + 2));
        double yf = g * v + 2 * g * x1 + g * x2 - 2 * (1 - B) * g * y1 - (1 - A + B) * g * y2;
        // The filter memories advance even when the cutoff is 20000 or more and its output goes
        // unused, so lowering the cutoff later would start from current state.
        x2 = x1, x1 = v, y2 = y1, y1 = yf;
        double u = cutoff < 20000 ? yf : v;
        // With a gain above one the loop could hold a constant offset, since x = phi * atan(x)
        // then has solutions other than 0. The blocker removes it; at 48 kHz its pole is 1 - 126 /
        // 48000 = 0.997375. Its memories stand still while the feedback is within one.
        if (std::fabs(phi) > 1)
        {
            double y = u - dcx + (1 - 126 / sr) * dcy;
            dcx = u, dcy = y, u = y;
        }
        // The arctangent bounds the loop signal to plus or minus pi / 2, so feedback such as -2.5
        // stays finite.
        double s = std::atan(u);
        line[wi & ((1 << 20) - 1)] = phi * s + input;
        wi++;
        // Dry and wet are mixed with equal power: theta = pi / 4, a wet of 0.5, gives both about
        // 0.707.
        return x * std::cos(theta) + s * std::sin(theta);
    }
};

struct FdCase
{
    const char *name;
    std::string box;
    double cutoff, reson, wet;   // what the box (and message) should set
    double d, fb;                // delay and feedback when no signal is connected
    std::string msg;
    std::function<float(int)> delay, feedback;
};

TEST(FilterDelay, FollowsTheLoopFormulas)
{
    const int len = 3000;
    // The clipping case expects -cutoff 1 to become 20, -reson 9 and -wet 3 to become 1, and -junk
    // to be passed over so that 2 and 0.3 are still read as delay and feedback. Where delay is
    // set, feedback must be set too, and d and fb are unused.
    const std::vector<FdCase> cases = {
        {"plain", "filterdelay~ 1 0.5", 20000, 0, 0.5, 1, 0.5, "", nullptr, nullptr},
        {"zero delay recirculates", "filterdelay~ 0 0.9", 20000, 0, 0.5, 0, 0.9, "", nullptr, nullptr},
        {"fractional", "filterdelay~ 0.51 0.7", 20000, 0, 0.5, 0.51, 0.7, "", nullptr, nullptr},
        {"filtered", "filterdelay~ -cutoff 2000 -reson 0.5 -wet 0.7 2.5 0.8", 2000, 0.5, 0.7, 2.5, 0.8,
            "", nullptr, nullptr},
        {"low cutoff, resonant", "filterdelay~ -cutoff 300 -reson 1 3 0.95", 300, 1, 0.5, 3, 0.95, "",
            nullptr, nullptr},
        {"dc blocked", "filterdelay~ -cutoff 5000 1.5 1.7", 5000, 0, 0.5, 1.5, 1.7, "", nullptr, nullptr},
        {"negative feedback", "filterdelay~ 0.7 -2.5", 20000, 0, 0.5, 0.7, -2.5, "", nullptr, nullptr},
        {"clipped flags, unknown skipped", "filterdelay~ -cutoff 1 -reson 9 -wet 3 -junk 2 0.3", 20, 1,
            1, 2, 0.3, "", nullptr, nullptr},
        {"wet 0", "filterdelay~ 1 0.5", 20000, 0, 0, 1, 0.5, "wet 0", nullptr, nullptr},
        {"wet 1 by message", "filterdelay~ 1 0.5", 20000, 0, 1, 1, 0.5, "wet 1", nullptr, nullptr},
        {"cutoff by message", "filterdelay~ 1 0.5", 800, 0.25, 0.5, 1, 0.5, "cutoff 800", nullptr,
            nullptr},
        {"delay sweep", "filterdelay~", 20000, 0, 0.5, 0, 0, "",
            [](int t) { return (float)(t % 500) * 0.01f - 0.5f; },
            [](int t) { return t < 1500 ? 0.6f : -1.2f; }},
        {"hostile times", "filterdelay~", 3000, 0, 0.5, 0, 0, "cutoff 3000",
            [](int t) {
                const float v[] = {kNaN, kInf, -kInf, 1e30f, -5.0f, 0.3f, 1e9f};
                // Values change every 11 samples. NaN, -inf and -5 take the shortest read, 0.3 ms
                // is 14.4 samples, and the huge ones reach so far back that a run of 3000 samples
                // finds only silence there.
                return v[(t / 11) % 7];
            },
            [](int) { return 0.5f; }},
    };
    std::vector<float> in = noise(len, 11);
    for (int t = 600; t < len; t++) in[t] = 0;   // let the loop ring on its own
    for (const FdCase &c : cases)
    {
        Patch p;
        int src = p.source({in});
        int f = p.obj(c.box);
        p.connect(src, 0, f, 0);
        if (c.delay)
        {
            std::vector<float> dv(len), fv(len);
            for (int t = 0; t < len; t++) dv[t] = c.delay(t), fv[t] = c.feedback(t);
            int ds = p.source({dv}), fs = p.source({fv});
            p.connect(ds, 0, f, 1);
            p.connect(fs, 0, f, 2);
        }
        int pr = p.probe(f);
        std::string inl = p.inlet(f);
        p.open();
        ASSERT_NE(p.object(f), nullptr) << c.name;
        // The message-cutoff case also expects a resonance of 0.25, which takes this second
        // message; it is picked out by its message text.
        if (c.msg == "cutoff 800") p.send(inl, "reson 0.25");
        if (!c.msg.empty()) p.send(inl, c.msg);
        p.run(len);
        FilterDelayRef ref(48000);
        // The model has no argument parsing or clipping, so it gets the values the box should have
        // settled on, with wet scaled to a quarter turn.
        ref.cutoff = c.cutoff, ref.reson = c.reson, ref.theta = c.wet * kPi / 2;
        std::vector<double> want(len);
        for (int t = 0; t < len; t++)
            want[t] = ref.step(in[t], c.delay ? c.delay(t) : c.d, c.delay ? c.feedback(t) : c.fb);
        // a low resonant cutoff puts the float filter memory's rounding on show
        expect_near(p.samples(pr), want, c.cutoff < 1000 && c.reson > 0.5 ? 2e-3 : 2e-4, c.name);
    }
}

TEST(FilterDelay, FreezeKeepsTheLoopAndClearEmptiesIt)
{
    const int len = 2048;
    std::vector<float> in = noise(len, 13);
    Patch p;
    int src = p.source({in});
    // Full wet removes the dry signal from the output, so what is heard after the freeze is the
    // loop alone although noise keeps arriving.
    int f = p.obj("filterdelay~ -wet 1 1 0.5");
    p.connect(src, 0, f, 0);
    int pr = p.probe(f);
    std::string inl = p.inlet(f);
    p.open();
    p.run(512);
    p.send(inl, "freeze 1");
    p.run(len - 512);
    p.send(inl, "clear");
    p.send(inl, "freeze 0");
    p.run(128);
    FilterDelayRef ref(48000);
    ref.theta = kPi / 2;
    std::vector<double> want(len + 128);
    for (int t = 0; t < len; t++)
    {
        // The model switches on the same sample as the message, sent after 512 samples; from there
        // its gain is 1 instead of the 0.5 passed in.
        ref.freeze = t >= 512;
        want[t] = ref.step(in[t], 1, 0.5);
    }
    std::vector<float> y = p.samples(pr);
    expect_near(y, want, 2e-4, "freeze");
    for (int t = len; t < len + 128; t++) ASSERT_EQ(y[t], 0.0f) << t;   // line and input empty
}

// ---- del.in~ / del.out~ -----------------------------------------------------------

// A reader's output at time t for a delay d (samples), at least z, at most
// the line's reach m beyond z: the cubic between x(t - k) and x(t - k - 1).
double delout_ref(const History &x, long t, double d, int z, int m)
{
    // The delay is clipped to the range z to z + m, with NaN going to z. For z = 64 and m = 200, a
    // delay of 100.5 gives k = 100 and f = 0.5, while 300 is cut to k = 264 and f = 0.
    d -= z;
    if (!(d > 0)) d = 0;
    d = std::min(d, (double)m);
    long k = (long)d + z;
    double f = d - (long)d;
    // With z = 0 the first point is x(t + 1) when the delay is below one sample. It has weight
    // only if that delay is fractional; at delay 0 its weight is 0.
    return cubic(f, x.at(t - k + 1), x.at(t - k), x.at(t - k - 1), x.at(t - k - 2));
}

struct LineCase
{
    const char *name;
    std::string writer, reader, msg;
    int z, reach;      // least delay and reach n - N of the line
    double k;          // delay units to samples
    std::function<float(int)> delay;
};

TEST(DelLine, ReaderFollowsTheWriter)
{
    const int len = 2048;
    // Reaches are rounded up to a multiple of four: 10 gives 12 and a size of 30 gives 32. Units
    // belong to each object, so in the default size case the writer makes 1000 samples while its
    // reader takes 100 as milliseconds, 4800 samples, and is clipped to 1000.
    const std::vector<LineCase> cases = {
        {"integer", "del.in~ -samps dl1 200", "del.out~ -samps dl1", "", 0, 200, 1,
            [](int) { return 37.0f; }},
        {"zero", "del.in~ -samps dl1 200", "del.out~ -samps dl1", "", 0, 200, 1,
            [](int) { return 0.0f; }},
        {"fraction", "del.in~ -samps dl1 200", "del.out~ -samps dl1", "", 0, 200, 1,
            [](int) { return 12.375f; }},
        {"sweep", "del.in~ -samps dl1 200", "del.out~ -samps dl1", "", 0, 200, 1,
            [](int t) { return 1.0f + (float)(t % 397) * 0.49f; }},
        {"clipped", "del.in~ -samps dl1 10", "del.out~ -samps dl1", "", 0, 12, 1,
            [](int t) { return (float)(t % 3) * 40.0f; }},
        {"hostile", "del.in~ -samps dl1 100", "del.out~ -samps dl1", "", 0, 100, 1,
            [](int t) {
                const float v[] = {kNaN, kInf, -kInf, -1e30f, 1e30f, 7.5f, 1e9f};
                return v[(t / 5) % 7];
            }},
        {"ms", "del.in~ dl2 3", "del.out~ dl2", "", 0, 144, kMs,
            [](int t) { return 0.05f + (float)(t % 61) * 0.0390625f; }},
        {"size message", "del.in~ -samps dl1 200", "del.out~ -samps dl1", "size 30", 0, 32, 1,
            [](int) { return 1000.0f; }},
        {"default names meet", "del.in~", "del.out~", "", 0, 48000, kMs, [](int) { return 0.5f; }},
        {"default size", "del.in~ -samps dl3", "del.out~ dl3", "", 0, 1000, kMs,
            [](int) { return 100.0f; }},
    };
    const std::vector<float> in = noise(len, 17);
    for (const LineCase &c : cases)
    {
        std::vector<float> dv(len);
        for (int t = 0; t < len; t++) dv[t] = c.delay(t);
        Patch p;
        int src = p.source({in});
        int dsrc = p.source({dv});
        int w = p.obj(c.writer);
        int r = p.obj(c.reader);
        p.connect(src, 0, w, 0);
        p.connect(w, 0, r, 0);   // sorts the writer first; it adds silence
        p.connect(dsrc, 0, r, 0);
        int pr = p.probe(r);
        std::string inl = p.inlet(w);
        p.open();
        ASSERT_NE(p.object(w), nullptr) << c.name;
        ASSERT_NE(p.object(r), nullptr) << c.name;
        if (!c.msg.empty()) p.send(inl, c.msg);
        p.run(len);
        History h(in, len);
        std::vector<double> want(len);
        for (int t = 0; t < len; t++) want[t] = delout_ref(h, t, (double)dv[t] * c.k, c.z, c.reach);
        expect_near(p.samples(pr), want, 1e-5, c.name);
    }
}

// With the reader sorted before its writer the line holds only the last
// block, so no delay is shorter than a block.
TEST(DelLine, ReaderBeforeWriterDelaysAtLeastOneBlock)
{
    const int len = 1024;
    const std::vector<float> in = noise(len, 19);
    // A block is 64 samples here, so 0, 10 and 64 must all sound as a delay of 64. 100.5 passes
    // unchanged, and 300 is cut to 264, the block plus the line's 200.
    for (float delay : {0.0f, 10.0f, 64.0f, 100.5f, 300.0f})
    {
        Patch p;
        int src = p.source({in});
        int r = p.obj("del.out~ -samps dl4");
        int zero = p.obj("*~ 0");
        int w = p.obj("del.in~ -samps dl4 200");
        p.connect(r, 0, zero, 0);
        p.connect(zero, 0, w, 0);   // sorts the reader first
        p.connect(src, 0, w, 0);
        int pr = p.probe(r);
        std::string inl = p.inlet(r);
        p.open();
        p.send(inl, std::to_string(delay));
        p.run(len);
        History h(in, len);
        std::vector<double> want(len);
        for (int t = 0; t < len; t++) want[t] = delout_ref(h, t, delay, 64, 200);
        expect_near(p.samples(pr), want, 1e-5, "delay " + std::to_string(delay));
    }
}

TEST(DelLine, BlockSizeAndMsScaleTheLine)
{
    // block 256, 2 ms at 48 kHz: 96 samples, plus the block
    const int len = 2048;
    const std::vector<float> in = noise(len, 23);
    Patch p(256);
    int src = p.source({in});
    // 50 ms is 2400 samples, far past the end, so the output shows the line's reach. That is 96
    // samples, less than one block of 256, which would not be possible if the reader ran first.
    int dsrc = p.source({constant(len, 50)});
    int w = p.obj("del.in~ dl5 2");
    int r = p.obj("del.out~ dl5");
    p.connect(src, 0, w, 0);
    p.connect(w, 0, r, 0);
    p.connect(dsrc, 0, r, 0);
    int pr = p.probe(r);
    p.open();
    p.run(len);
    History h(in, len);
    std::vector<double> want(len);
    for (int t = 0; t < len; t++) want[t] = delout_ref(h, t, 50 * kMs, 0, 96);
    expect_near(p.samples(pr), want, 1e-5, "block 256");
}

TEST(DelLine, MissingWriterIsReportedAndSilent)
{
    Host::get().clear_console();
    Patch p;
    int r = p.obj("del.out~ -samps dl6 10");
    int pr = p.probe(r);
    p.open();
    p.run(128);
    EXPECT_EQ(Host::get().console_count("[del~ out]: dl6: no such delay line"), 1);
    // a writer created later is heard only once DSP is rebuilt
    int w = p.add_live("del.in~", orvex_test::atoms("-samps dl6 100"));
    ASSERT_NE(p.object(w), nullptr);
    // With no signal connected, a float sent to the writer sets the constant it records, so 0.25
    // marks what comes from this line.
    pd_float(&p.object(w)->ob_pd, 0.25f);
    p.run(128);
    for (float v : p.samples(pr)) ASSERT_EQ(v, 0.0f);
    Host::get().dsp(false);
    Host::get().dsp(true);
    p.run(128);
    std::vector<float> y = p.samples(pr);
    EXPECT_EQ(y.back(), 0.25f);
    // The count is still 1, so the rebuild that found the writer did not report it missing again.
    EXPECT_EQ(Host::get().console_count("[del~ out]: dl6: no such delay line"), 1);
}

// Deleting the writer rebuilds DSP: the reader looks again, finds nothing and
// stays silent (under AddressSanitizer this also shows it never touches the
// freed line). The same when the writer's whole patch is closed.
TEST(DelLine, WriterDeletedWhileReadersRun)
{
    for (bool close_patch : {false, true})
    {
        Host::get().clear_console();
        Patch reader_patch;
        int src = reader_patch.source({constant(100000, 0.5f)});
        int r1 = reader_patch.obj("del.out~ -samps dl7 20");
        int r2 = reader_patch.obj("del.out~ -samps dl7 2.5");
        reader_patch.connect(src, 0, r1, 0);
        int p1 = reader_patch.probe(r1), p2 = reader_patch.probe(r2);
        reader_patch.open();
        Patch writer_patch;
        int wsrc = writer_patch.source({constant(100000, 1.0f)});
        int w = writer_patch.obj("del.in~ -samps dl7 5000");
        writer_patch.connect(wsrc, 0, w, 0);
        writer_patch.open();   // rebuilds DSP: the readers find the writer
        reader_patch.run(512);
        // This proves that a reader was hearing the line before the deletion; without it the
        // silence checked later could come from a connection that was never made.
        EXPECT_EQ(reader_patch.samples(p2).back(), 1.0f);
        if (close_patch)
            writer_patch.close();
        else
            glist_delete(writer_patch.canvas(), &writer_patch.object(w)->te_g);
        // Emptying the probes drops the ones recorded so far, so the loops below see only output
        // from after the deletion.
        reader_patch.clear_probe(p1);
        reader_patch.clear_probe(p2);
        reader_patch.run(512);
        for (float v : reader_patch.samples(p1)) ASSERT_EQ(v, 0.0f);
        for (float v : reader_patch.samples(p2)) ASSERT_EQ(v, 0.0f);
        EXPECT_GE(Host::get().console_count("[del~ out]: dl7: no such delay line"), 2);
    }
}

// A writer resized while its readers run moves its storage; the readers take
// the new line at the next block.
TEST(DelLine, ReadersFollowAResizedLine)
{
    const int len = 4096;
    const std::vector<float> in = noise(len, 31);
    Patch p;
    int src = p.source({in});
    int dsrc = p.source({constant(len, 150)});
    int w = p.obj("del.in~ -samps dl9 20");
    int r = p.obj("del.out~ -samps dl9");
    p.connect(src, 0, w, 0);
    p.connect(w, 0, r, 0);
    p.connect(dsrc, 0, r, 0);
    int pr = p.probe(r);
    std::string inl = p.inlet(w);
    p.open();
    p.run(512);
    p.send(inl, "size 100000");   // cleared and regrown
    p.run(1024);
    p.send(inl, "size 8");
    p.run(512);
    History h(in, len);
    std::vector<float> y = p.samples(pr);
    // The requested 150 samples exceed the first line, so the read is clipped to 20 until the
    // resize at 512.
    for (int t = 0; t < 512; t++) ASSERT_NEAR(y[t], delout_ref(h, t, 150, 0, 20), 1e-6) << t;
    // The resize emptied the line and 150 samples now fit, so the output is silent until the read
    // reaches x(512), at t = 512 + 150 = 662.
    for (int t = 512; t < 662; t++) ASSERT_EQ(y[t], 0.0f) << t;
    for (int t = 662; t < 1536; t++) ASSERT_NEAR(y[t], delout_ref(h, t, 150, 0, 100000), 1e-6) << t;
    // The second resize, at 1536, clips the delay to 8. The first 8 samples after it are skipped
    // because they would read from before the line was emptied, where the reference still has
    // input.
    for (int t = 1536 + 8; t < 2048; t++) ASSERT_NEAR(y[t], delout_ref(h, t, 150, 0, 8), 1e-6) << t;
}

// A new sample rate changes only the samples per millisecond of ffdelay~
// (its line keeps its size); a del.in~ line is sized again.
TEST(Delays, SampleRateChange)
{
    const int len = 2048;
    const std::vector<float> in = noise(len, 37);
    const double k96 = (double)(96000.0f * 0.001f);
    Patch p;
    int src = p.source({in});
    int d5 = p.source({constant(len, 5)});
    // At 96 kHz the 5 ms delay is about 480 samples, just the length this line was given at 48
    // kHz. The del.in~ line is sized anew to 960, so the same delay falls in its middle.
    int ff = p.obj("ffdelay~ 10");   // 480 samples, made at 48 kHz
    int w = p.obj("del.in~ dl10 10");
    int r = p.obj("del.out~ dl10");
    p.connect(src, 0, ff, 0);
    p.connect(d5, 0, ff, 1);
    p.connect(src, 0, w, 0);
    p.connect(w, 0, r, 0);
    p.connect(d5, 0, r, 0);
    int pff = p.probe(ff), pr = p.probe(r);
    p.open();
    Host::get().set_sample_rate(96000);
    p.run(len);
    // The host is shared between tests, so the rate is put back before the results are checked and
    // a fatal failure could leave the test.
    Host::get().set_sample_rate(48000);
    History h(in, len);
    std::vector<double> wff(len), wr(len);
    for (int t = 0; t < len; t++)
    {
        wff[t] = ffdelay_ref(h, t, 5 * k96, 480);
        wr[t] = delout_ref(h, t, 5 * k96, 0, 960);
    }
    expect_near(p.samples(pff), wff, 1e-5, "ffdelay~ at 96 kHz");
    expect_near(p.samples(pr), wr, 1e-5, "del.out~ at 96 kHz");
}

TEST(DelLine, UnnamedLinesStayInTheirPatch)
{
    Patch a, b;
    int sa = a.source({constant(4096, 1.0f)});
    int wa = a.obj("del.in~ -samps 100");
    int ra = a.obj("del.out~ -samps 10");
    a.connect(sa, 0, wa, 0);
    a.connect(wa, 0, ra, 0);
    int pa = a.probe(ra);
    // This writer has no input, so any sound from the second patch's reader must have come from
    // the first patch's line.
    int wb = b.obj("del.in~ -samps 100");
    int rb = b.obj("del.out~ -samps 10");
    b.connect(wb, 0, rb, 0);
    int pb = b.probe(rb);
    a.open();
    b.open();
    // Running one patch advances the audio of both, so the first patch's probe fills as well.
    b.run(512);
    EXPECT_EQ(a.samples(pa).back(), 1.0f);
    for (float v : b.samples(pb)) ASSERT_EQ(v, 0.0f);
}

TEST(DelLine, DollarZeroNamesAreExpanded)
{
    Patch p;
    int src = p.source({constant(4096, 0.75f)});
    // The two names meet only if the writer turns its raw symbol into the same patch-specific name
    // that the reader's box text was given.
    int r = p.obj("del.out~ -samps $0-dz 3");
    int pr = p.probe(r);
    p.open();
    // a symbol that still holds "$0" (file text would have expanded it)
    t_atom av[2];
    SETSYMBOL(&av[0], gensym("$0-dz"));
    SETFLOAT(&av[1], 50);
    int w = p.add_live("del.in~", {av[0], av[1]});
    p.connect_live(src, 0, w, 0);   // rebuilds DSP
    p.run(256);
    EXPECT_EQ(p.samples(pr).back(), 0.75f);
}

TEST(DelLine, FreezeAndClear)
{
    const int len = 1024;
    const std::vector<float> in = noise(len, 29);
    Patch p;
    int src = p.source({in});
    int dsrc = p.source({constant(len, 5)});
    int w = p.obj("del.in~ -samps dl8 20");
    int r = p.obj("del.out~ -samps dl8");
    p.connect(src, 0, w, 0);
    p.connect(w, 0, r, 0);
    p.connect(dsrc, 0, r, 0);
    int pr = p.probe(r);
    std::string inl = p.inlet(w);
    p.open();
    p.run(256);
    p.send(inl, "freeze 1");
    p.run(512);
    std::vector<float> y = p.samples(pr);
    History h(in, len);
    // Until the freeze the output is the input 5 samples late. The loop check then starts one full
    // lap of 84 samples later, so that both samples it compares were played while frozen.
    for (int t = 0; t < 256; t++) ASSERT_NEAR(y[t], h.at(t - 5), 1e-6) << t;
    // the line (20 rounded to 20, plus a block: 84 samples) plays in a loop
    for (int t = 256 + 84; t < 768; t++) ASSERT_EQ(y[t], y[t - 84]) << t;
    // The line is cleared while still frozen, and noise is still arriving; silence afterwards
    // shows that the freeze keeps new input out of the emptied line.
    p.send(inl, "clear");
    p.run(128);
    y = p.samples(pr);
    for (int t = 768; t < 896; t++) ASSERT_EQ(y[t], 0.0f) << t;
}

TEST(DelLine, ImproperArgs)
{
    struct Case
    {
        std::string box;
        bool ok;
    };
    // Both objects take an optional name followed by at most one number. Two numbers, two names,
    // or anything after a name and a number are refused, with or without -samps, yet extra
    // arguments after "-samps 5" are tolerated.
    const std::vector<Case> cases = {
        {"5 6", false}, {"foo 5 6", false}, {"foo bar", false}, {"-samps foo 5 bar", false},
        {"5", true}, {"foo", true}, {"foo 5", true}, {"-samps", true}, {"-samps 5 junk 7", true},
        {"-samps foo 5", true},
    };
    for (const char *obj : {"del.in~", "del.out~"})
        for (const Case &c : cases)
        {
            Host::get().clear_console();
            Patch p;
            int f = p.obj(std::string(obj) + " " + c.box);
            p.open();
            EXPECT_EQ(p.object(f) != nullptr, c.ok) << obj << " " << c.box;
            // The message must appear exactly when the object is refused, so an accepted box that
            // still complains fails too.
            EXPECT_EQ(Host::get().console_has(std::string("[") + obj + "]: improper args"), !c.ok)
                << obj << " " << c.box;
        }
}

} // namespace
