// Signal-to-control converters and detectors (sig2float~, s2f~, match~,
// detect~, zerocross~, schmitt~) and the host environment reporters (sr~,
// nyquist~, blocksize~, nchs~). Inputs are built so that each expected
// report or impulse follows from the stated rules: ramps whose value is the
// sample index tell which sample a report carries.
#include "orvex_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using orvex_test::Host;
using orvex_test::Patch;

namespace {

const double kPi = 3.14159265358979323846;

// The sample index as the signal (exact in float up to 2^24).
std::vector<float> ramp(int n, float base = 0)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; i++) v[i] = base + (float)i;
    return v;
}

// Every message of a tag, as lists of floats.
std::vector<std::vector<double>> reports(const std::string &tag)
{
    std::vector<std::vector<double>> r;
    for (const orvex_test::Message &m : Host::get().messages())
    {
        if (m.tag != tag) continue;
        std::vector<double> v;
        for (const t_atom &a : m.atoms) v.push_back(atom_getfloat(&a));
        r.push_back(v);
    }
    return r;
}

std::vector<double> floats(const std::string &tag)
{
    std::vector<double> v;
    for (const orvex_test::Message &m : Host::get().messages())
    {
        if (m.tag != tag) continue;
        EXPECT_EQ(m.selector, "float") << m.text();
        if (m.atoms.size() == 1) v.push_back(atom_getfloat(&m.atoms[0]));
    }
    return v;
}

// Reports of a box fed a ramp, and the sample index each one carries.
struct Converter
{
    Patch p;
    int box, src;
    std::string in, interval;
    Converter(const std::string &b, int n, int nchans = 1, int blocksize = 64) : p(blocksize)
    {
        std::vector<std::vector<float>> chans;
        for (int c = 0; c < nchans; c++) chans.push_back(ramp(n, 100000.0f * c));
        src = p.source(chans);
        box = p.obj(b);
        p.connect(src, 0, box, 0);
        p.sink(box, 0, "s2f");
        in = p.inlet(box, 0);
        interval = p.inlet(box, 1);
        Host::get().messages().clear();
    }
};

class SampleRate
{
public:
    explicit SampleRate(int sr) { Host::get().set_sample_rate(sr); }
    ~SampleRate() { Host::get().set_sample_rate(48000); }
};

// A box that must not create, its error among the console lines.
void expect_refused(const std::string &box, const std::string &err)
{
    Host::get().clear_console();
    Patch p;
    int b = p.obj(box);
    p.open();
    EXPECT_EQ(p.object(b), nullptr) << box;
    EXPECT_TRUE(Host::get().console_has(err)) << box;
}

} // namespace

// ---- sig2float~ / s2f~ -----------------------------------------------------------------

// sig2float~ 100 at 44.1 kHz with 64-sample blocks: the first block after
// DSP starts, then every 68 blocks (4352 samples), each report the block's
// sample at the offset. s2f~ is the same class.
TEST(Sig2float, ReportsEverySixtyEightBlocksAtFortyFourOneKilohertz)
{
    SampleRate rate(44100);
    // with an offset, the countdown starts from it and the reload gains it:
    // floor((4410 + 10) / 64) = 69 blocks
    struct { const char *box; int offset, period; } cases[] = {
        {"sig2float~ 100", 0, 68}, {"s2f~ 100", 0, 68}, {"sig2float~ 100 10", 10, 69}};
    for (const auto &k : cases)
    {
        const int blocks = 68 * 4 + 5;
        Converter c(k.box, blocks * 64);
        c.p.open();
        c.p.run(blocks * 64 + 64);
        std::vector<double> want;
        for (int b = 0; b < blocks; b += k.period) want.push_back(b * 64 + k.offset);
        EXPECT_EQ(floats("s2f"), want) << k.box;
    }
}

// An interval whose length in samples is past the int range (1e8 ms is
// 4.8e9 samples at 48 kHz): one report at the start, then none over a
// second of running (the sanitized build also checks the conversion).
TEST(Sig2float, IntervalPastTheIntRangeReportsOnce)
{
    struct { const char *box; const char *later; } cases[] = {{"sig2float~ 1e+08", nullptr},
        {"s2f~ 1e+08 3", nullptr}, {"sig2float~ 3e+38", nullptr}, {"sig2float~ 0", "1e+08"},
        {"sig2float~ 0 10", "set 1e+08"}};
    for (const auto &k : cases)
    {
        const int n = 48000;
        Converter c(k.box, n);
        c.p.open();
        if (k.later)
        {
            std::string t = k.later;
            if (t.rfind("set ", 0) == 0) c.p.send(c.in, t);
            else c.p.send(c.interval, t);
        }
        Host::get().messages().clear();
        c.p.run(n);
        EXPECT_EQ(floats("s2f").size(), 1u) << k.box << (k.later ? std::string(" then ") + k.later : "");
    }
}

TEST(Sig2float, ZeroIntervalReportsEveryBlockAndOffsetIsHeldInTheBlock)
{
    Converter c("sig2float~ 0 1000", 64 * 6);
    c.p.open();
    c.p.run(64 * 4);
    EXPECT_EQ(floats("s2f"), (std::vector<double>{63, 127, 191}));
    // a smaller offset: the countdown keeps running (set and offset leave a
    // running countdown alone), reports carry the new sample
    Host::get().messages().clear();
    c.p.send(c.in, "offset 5");
    c.p.run(64);
    EXPECT_EQ(floats("s2f"), (std::vector<double>{255}));
    c.p.run(64);
    EXPECT_EQ(floats("s2f"), (std::vector<double>{255, 256 + 5}));
}

TEST(Sig2float, OffStaysSilentUntilStartAndStopSilencesAgain)
{
    for (const char *starter : {"start", "1", "-3"})
    {
        Converter c("sig2float~ -off 0", 64 * 10);
        c.p.open();
        c.p.run(64 * 3);
        EXPECT_TRUE(floats("s2f").empty()) << starter;
        c.p.send(c.in, starter);
        c.p.run(64 * 3);      // blocks 3 and 4 reported; block 5's waits for its clock
        EXPECT_EQ(floats("s2f"), (std::vector<double>{192, 256})) << starter;
        c.p.send(c.in, "0");  // stop also cancels the pending report
        c.p.run(64 * 3);
        EXPECT_EQ(floats("s2f"), (std::vector<double>{192, 256})) << starter;
        c.p.send(c.in, "stop");
        c.p.send(c.in, "bang");
        c.p.run(64 * 2);
        EXPECT_EQ(floats("s2f").size(), 2u) << starter;
    }
}

TEST(Sig2float, TwoChannelsGiveLists)
{
    Converter c("sig2float~ 0 3", 64 * 4, 2);
    c.p.open();
    c.p.run(64 * 3);
    std::vector<std::vector<double>> got = reports("s2f");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::vector<double>{3, 100003}));
    EXPECT_EQ(got[1], (std::vector<double>{67, 100067}));
    for (const orvex_test::Message &m : Host::get().messages())
        if (m.tag == "s2f") EXPECT_EQ(m.selector, "list");
}

// At 48 kHz: 10 ms is 480 samples, a reload of 416, a report every 7 blocks.
// The interval inlet restarts the countdown at once; "set" keeps it running
// and changes only the reload; bang brings the next report forward.
TEST(Sig2float, IntervalInletRestartsWhileSetKeepsTheCountdown)
{
    Converter c("sig2float~ 10", 64 * 40);
    c.p.open();
    c.p.run(64 * 3);                      // block 0 reported, countdown 416 - 128
    c.p.send(c.interval, "10");           // restart: block 3 reports
    c.p.run(64 * 2);
    EXPECT_EQ(floats("s2f"), (std::vector<double>{0, 192}));
    Host::get().messages().clear();
    c.p.send(c.in, "set 20");             // reload 896, countdown 416 - 64 goes on
    c.p.run(64 * 30);
    // block 3 + 7 = 10, then with the reload of 896 every 15 blocks: 25
    EXPECT_EQ(floats("s2f"), (std::vector<double>{10 * 64, 25 * 64}));
    Host::get().messages().clear();
    c.p.send(c.in, "bang");               // block 35 reports at once
    c.p.run(64 * 2);
    EXPECT_EQ(floats("s2f"), (std::vector<double>{35 * 64}));
}

TEST(Sig2float, RejectsImproperArguments)
{
    struct { const char *box, *err; } cases[] = {
        {"sig2float~ 100 -off", "[sig2float~]: improper args"},
        {"sig2float~ -on", "[sig2float~]: improper args"},
        {"s2f~ bar", "[s2f~]: improper args"},
    };
    for (const auto &c : cases) expect_refused(c.box, c.err);
}

TEST(Sig2float, S2fUsesTheHelpOfSig2float)
{
    Patch p;
    int a = p.obj("s2f~"), b = p.obj("sig2float~");
    p.open();
    ASSERT_NE(p.object(a), nullptr);
    EXPECT_STREQ(class_gethelpname(pd_class(&p.object(a)->ob_pd)), "sig2float~");
    EXPECT_STREQ(class_gethelpname(pd_class(&p.object(b)->ob_pd)), "sig2float~");
}

// ---- match~ ------------------------------------------------------------------------------

TEST(Match, ImpulsesOnChangesToListedValues)
{
    // 0, 1, 1, 2, 5, then across a block boundary 5 -> 1, then a list
    std::vector<float> x(128, 5.0f);
    x[0] = 0, x[1] = 1, x[2] = 1, x[3] = 2;
    for (int i = 64; i < 128; i++) x[i] = 1;
    Patch p;
    int s = p.source({x});
    int m = p.obj("match~ 1 2");
    p.connect(s, 0, m, 0);
    std::string in = p.inlet(m);
    int o1 = p.probe(m, 0), o2 = p.probe(m, 1), none = p.probe(m, 2);
    p.open();
    p.run(128);
    std::vector<float> a = p.samples(o1), b = p.samples(o2), c = p.samples(none);
    for (int i = 0; i < 128; i++)
    {
        ASSERT_EQ(a[i], (i == 1 || i == 64) ? 1.0f : 0.0f) << "outlet 1 at " << i;
        ASSERT_EQ(b[i], i == 3 ? 1.0f : 0.0f) << "outlet 2 at " << i;
        ASSERT_EQ(c[i], (i == 0 || i == 4) ? 1.0f : 0.0f) << "no match at " << i;
    }
    // a list sets the values in order, those not given become 0: the source
    // has ended, the step 1 -> 0 now matches the second value
    p.send(in, "list 7");
    p.clear_probe(o1), p.clear_probe(o2), p.clear_probe(none);
    p.run(64);
    a = p.samples(o1), b = p.samples(o2), c = p.samples(none);
    for (int i = 0; i < 64; i++)
    {
        ASSERT_EQ(a[i], 0.0f) << i;
        ASSERT_EQ(b[i], i == 0 ? 1.0f : 0.0f) << i;
        ASSERT_EQ(c[i], 0.0f) << i;
    }
}

TEST(Match, EqualValuesAllFireAndLargeBlocksWork)
{
    const int n = 16384;
    std::vector<float> x(n, 0.0f);
    for (int i = 10000; i < n; i++) x[i] = 3;
    Patch p(n);
    int s = p.source({x});
    int m = p.obj("match~ 3 3");
    p.connect(s, 0, m, 0);
    int o1 = p.probe(m, 0), o2 = p.probe(m, 1), none = p.probe(m, 2);
    p.open();
    p.run(n);
    std::vector<float> a = p.samples(o1), b = p.samples(o2), c = p.samples(none);
    for (int i = 0; i < n; i++)
    {
        ASSERT_EQ(a[i], i == 10000 ? 1.0f : 0.0f) << i;
        ASSERT_EQ(b[i], i == 10000 ? 1.0f : 0.0f) << i;
        ASSERT_EQ(c[i], i == 0 ? 1.0f : 0.0f) << i;
    }
}

// ---- detect~ -------------------------------------------------------------------------------

// Until a period is known the output is 0 in every unit (hz and bpm too,
// not the infinity of a division by a period of 0); the first edge after
// creation measures the samples since then.
TEST(Detect, PeriodOfAPulseTrainInEveryUnit)
{
    SampleRate rate(44100);
    const int n = 441 * 5;
    static constexpr double sr = 44100;
    struct { const char *box; double (*unit)(double period); } units[] = {
        {"detect~", [](double t) { return t; }}, {"detect~ samps", [](double t) { return t; }},
        {"detect~ ms", [](double t) { return t * 1000 / sr; }},
        {"detect~ hz", [](double t) { return sr / t; }},
        {"detect~ bpm", [](double t) { return sr * 60 / t; }}};
    // the first rising edge at sample `lead` (0: at the very first sample,
    // where the period before it is 0 samples)
    for (int lead : {0, 100})
        for (const auto &u : units)
        {
            std::vector<float> x(n, 0.0f);
            for (int i = lead; i < n; i++) x[i] = ((i - lead) % 441) < 20 ? 1.0f : -0.5f;
            Patch p;
            int s = p.source({x});
            int d = p.obj(u.box);
            p.connect(s, 0, d, 0);
            int pr = p.probe(d);
            p.open();
            p.run(n);
            std::vector<float> y = p.samples(pr);
            const std::string what = std::string(u.box) + ", first edge at " + std::to_string(lead);
            for (int i = 0; i < lead + 441; i++)
            {
                const double want = i < lead || lead == 0 ? 0.0 : u.unit(lead);
                ASSERT_NEAR(y[i], want, 1e-3) << what << ", sample " << i;
            }
            for (int i = lead + 441; i < n; i++) ASSERT_NEAR(y[i], u.unit(441), 1e-3) << what << " " << i;
        }
}

TEST(Detect, RejectsImproperArguments)
{
    for (const char *box : {"detect~ foo", "detect~ 3", "detect~ ms hz"})
        expect_refused(box, "[detect~]: improper args");
}

// ---- zerocross~ -----------------------------------------------------------------------------

TEST(Zerocross, OneUpAndOneDownPerPeriodOfASine)
{
    const int n = 4800;
    std::vector<float> x(n);
    for (int i = 0; i < n; i++) x[i] = (float)std::sin(2 * kPi * 480 * i / 48000 + 0.3);
    Patch p;
    int s = p.source({x});
    int z = p.obj("zerocross~");
    p.connect(s, 0, z, 0);
    int up = p.probe(z, 0), down = p.probe(z, 1), all = p.probe(z, 2);
    p.open();
    p.run(n);
    std::vector<float> u = p.samples(up), d = p.samples(down), a = p.samples(all);
    // the sine rises through 0 at 2 pi k - 0.3, falls at pi (2k + 1) - 0.3
    for (int i = 1; i < n; i++)
    {
        double ph = std::fmod(2 * kPi * 480 * i / 48000 + 0.3, 2 * kPi);
        double prev = std::fmod(2 * kPi * 480 * (i - 1) / 48000 + 0.3, 2 * kPi);
        bool rose = ph < prev, fell = prev < kPi && ph >= kPi;
        ASSERT_EQ(u[i], rose ? 1.0f : 0.0f) << i;
        ASSERT_EQ(d[i], fell ? 1.0f : 0.0f) << i;
        ASSERT_EQ(a[i], (rose || fell) ? 1.0f : 0.0f) << i;
    }
    double nu = 0, nd = 0;
    for (int i = 0; i < n; i++) nu += u[i], nd += d[i];
    EXPECT_EQ(nu, 48);
    EXPECT_EQ(nd, 48);
}

TEST(Zerocross, StepsFromAndOntoZero)
{
    std::vector<float> x = {0.5f, 0, 2, 0, 0, -1, 0, 3, -3, 3};
    Patch p;
    int s = p.source({x});
    int z = p.obj("zerocross~");
    p.connect(s, 0, z, 0);
    int up = p.probe(z, 0), down = p.probe(z, 1);
    p.open();
    p.run(64);
    std::vector<float> u = p.samples(up), d = p.samples(down);
    // sample 0 is the very first: nothing; 0 -> 2 up, 0 -> -1 down, onto 0 nothing
    std::vector<float> wu = {0, 0, 1, 0, 0, 0, 0, 1, 0, 1}, wd = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    for (size_t i = 0; i < x.size(); i++)
    {
        ASSERT_EQ(u[i], wu[i]) << i;
        ASSERT_EQ(d[i], wd[i]) << i;
    }
}

// ---- schmitt~ ---------------------------------------------------------------------------------

TEST(Schmitt, HysteresisOnASlowRampUpAndDown)
{
    const int n = 2000;
    std::vector<float> x(n);
    for (int i = 0; i < n; i++) x[i] = (float)(i < 1000 ? i / 999.0 : (1999 - i) / 999.0);
    Patch p;
    int s = p.source({x});
    int t = p.obj("schmitt~ 0.2 0.8");
    p.connect(s, 0, t, 0);
    int pr = p.probe(t);
    p.open();
    p.run(n);
    std::vector<float> y = p.samples(pr);
    bool on = false;
    for (int i = 0; i < n; i++)
    {
        if (x[i] <= 0.2f) on = false;
        else if (x[i] >= 0.8f) on = true;
        ASSERT_EQ(y[i], on ? 1.0f : 0.0f) << i;
    }
    // on from the first sample at or above 0.8 up, off at the first at or
    // below 0.2 down
    EXPECT_EQ(y[798], 0.0f);
    EXPECT_EQ(y[800], 1.0f);
    EXPECT_EQ(y[1799], 1.0f);
    EXPECT_EQ(y[1800], 0.0f);
}

TEST(Schmitt, SignalThresholdsAndImproperArgs)
{
    std::vector<float> x = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, lo = {0, 0, 0.6f, 0, 0},
                       hi = {0.4f, 0.9f, 0.9f, 0.9f, 0.5f};
    Patch p;
    int sx = p.source({x}), sl = p.source({lo}), sh = p.source({hi});
    int t = p.obj("schmitt~");
    p.connect(sx, 0, t, 0), p.connect(sl, 0, t, 1), p.connect(sh, 0, t, 2);
    int pr = p.probe(t);
    p.open();
    p.run(64);
    std::vector<float> y = p.samples(pr);
    std::vector<float> want = {1, 1, 0, 0, 1};
    for (size_t i = 0; i < want.size(); i++) ASSERT_EQ(y[i], want[i]) << i;

    expect_refused("schmitt~ 0.1 foo", "schmitt~: improper args");
}

// ---- sr~, nyquist~ -------------------------------------------------------------------------

TEST(SampleRateReporters, UnitsFlagsAndMessages)
{
    SampleRate rate(48000);
    struct { const char *box; double want; } cases[] = {
        {"sr~", 48000}, {"sr~ -khz", 48}, {"sr~ -ms", 1 / 48.0}, {"sr~ -sec", 1 / 48000.0},
        {"nyquist~", 24000}, {"nyquist~ -khz", 24}, {"nyquist~ -ms", 1 / 24.0},
        {"nyquist~ -sec -khz", 1 / 24.0}};
    for (const auto &c : cases)
    {
        Patch p;
        int b = p.obj(c.box);
        p.sink(b, 0, "sr");
        std::string in = p.inlet(b);
        Host::get().messages().clear();
        p.open();
        p.run(64 * 3);      // DSP runs: one report, then none while nothing changes
        std::vector<double> got = floats("sr");
        ASSERT_EQ(got.size(), 1u) << c.box;
        EXPECT_NEAR(got[0], c.want, c.want * 1e-6) << c.box;
        p.send(in, "bang");
        EXPECT_NEAR(floats("sr").at(1), c.want, c.want * 1e-6) << c.box;
    }
    Patch p;
    int b = p.obj("nyquist~");
    p.sink(b, 0, "sr");
    std::string in = p.inlet(b);
    p.open();
    p.run(64);
    Host::get().messages().clear();
    for (const char *m : {"khz", "ms", "sec", "hz", "loadbang 1", "loadbang 0", "loadbang"})
        p.send(in, m);
    p.send(in, gensym("click"), orvex_test::atoms("0 0 0 0 0"));
    std::vector<double> want = {24, 1 / 24.0, 1 / 24000.0, 24000, 24000, 24000};
    std::vector<double> got = floats("sr");
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(got[i], want[i], want[i] * 1e-7) << i;
}

TEST(SampleRateReporters, NoticeARateChangeWithoutAnyMessage)
{
    Patch p;
    int a = p.obj("sr~"), b = p.obj("nyquist~ -khz");
    p.sink(a, 0, "sr");
    p.sink(b, 0, "nyq");
    p.open();
    p.run(128);
    Host::get().messages().clear();
    {
        SampleRate rate(44100);
        p.run(128);
        EXPECT_EQ(floats("sr"), (std::vector<double>{44100}));
        ASSERT_EQ(floats("nyq").size(), 1u);
        EXPECT_NEAR(floats("nyq")[0], 22.05, 1e-5);
    }
    p.run(128);
    EXPECT_EQ(floats("sr"), (std::vector<double>{44100, 48000}));
}

TEST(SampleRateReporters, SharedValueAndImproperArgs)
{
    Patch p;
    int b = p.obj("sr~ -khz orvex_mysr");
    p.open();
    p.run(128);
    t_float v = 0;
    ASSERT_EQ(value_getfloat(gensym("orvex_mysr"), &v), 0);
    EXPECT_EQ(v, 48.0f);
    (void)b;
    // of several names the last one wins; the earlier one is not kept
    Patch q;
    q.obj("sr~ orvex_sr_first orvex_sr_last");
    q.open();
    q.run(128);
    v = 0;
    ASSERT_EQ(value_getfloat(gensym("orvex_sr_last"), &v), 0);
    EXPECT_EQ(v, 48000.0f);
    EXPECT_NE(value_getfloat(gensym("orvex_sr_first"), &v), 0);
    for (const char *box : {"sr~ 3", "nyquist~ -khz 1"})
        expect_refused(box,
            std::string("[") + (box[0] == 's' ? "sr~" : "nyquist~") + "]: improper args");
}

// ---- blocksize~ ---------------------------------------------------------------------------------

TEST(Blocksize, ReportsTheBlockOfItsPatchInEachMode)
{
    struct { int block; const char *box; double want; } cases[] = {
        {64, "blocksize~", 64}, {256, "blocksize~", 256}, {256, "blocksize~ -ms", 256 / 48.0},
        {256, "blocksize~ -hz", 187.5}, {16, "blocksize~ -hz", 3000}};
    for (const auto &c : cases)
    {
        Patch p(c.block);
        int b = p.obj(c.box);
        p.sink(b, 0, "bs");
        std::string in = p.inlet(b);
        Host::get().messages().clear();
        p.open();
        p.send(in, "bang");         // nothing reported yet: ignored
        EXPECT_TRUE(floats("bs").empty()) << c.box;
        p.run(64 * 8);
        std::vector<double> got = floats("bs");
        ASSERT_EQ(got.size(), 1u) << c.box << " in blocks of " << c.block;
        EXPECT_NEAR(got[0], c.want, 1e-4) << c.box << " in blocks of " << c.block;
    }
}

TEST(Blocksize, ModeMessagesAtFortyFourOneKilohertz)
{
    SampleRate rate(44100);
    Host::get().messages().clear();
    Patch p;
    int b = p.obj("blocksize~");
    p.sink(b, 0, "bs");
    std::string in = p.inlet(b);
    p.open();
    p.run(128);
    for (const char *m : {"hz", "hz", "ms", "samps", "bang"}) p.send(in, m);
    std::vector<double> got = floats("bs");
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], 64);
    EXPECT_NEAR(got[1], 689.0625, 1e-4);
    EXPECT_NEAR(got[2], 1.4512, 1e-4);
    EXPECT_EQ(got[3], 64);
    EXPECT_EQ(got[4], 64);
}

// A new sample rate with the same block size: in ms and hz it is taken and
// reported; in samples it is neither reported nor taken, so a later hz
// first answers with the old rate and the next DSP tick corrects it.
TEST(Blocksize, SampleRateChangeCountsOnlyOutsideSamples)
{
    Patch p;
    int a = p.obj("blocksize~ -hz"), b = p.obj("blocksize~");
    p.sink(a, 0, "hz");
    p.sink(b, 0, "bs");
    std::string in = p.inlet(b);
    Host::get().messages().clear();
    p.open();
    p.run(128);
    {
        SampleRate rate(44100);
        p.run(128);
        EXPECT_EQ(floats("bs"), (std::vector<double>{64}));
        p.send(in, "hz");
        EXPECT_EQ(floats("bs"), (std::vector<double>{64, 750}));
        p.run(128);
        std::vector<double> got = floats("bs");
        ASSERT_EQ(got.size(), 3u);
        EXPECT_NEAR(got[2], 44100 / 64.0, 1e-4);
        got = floats("hz");
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0], 750);
        EXPECT_NEAR(got[1], 44100 / 64.0, 1e-4);
    }
}

TEST(Blocksize, RejectsImproperArgs)
{
    for (const char *box : {"blocksize~ -khz", "blocksize~ 64"})
        expect_refused(box, "[blocksize~]: improper args");
}

// ---- nchs~ -------------------------------------------------------------------------------------

TEST(Nchs, ReportsTheChannelCountWhenDspStartsAndOnBang)
{
    Patch p;
    std::vector<float> z(64, 0.0f);
    int s = p.source({z, z, z, z});
    int c = p.obj("nchs~");
    p.connect(s, 0, c, 0);
    p.sink(c, 0, "n");
    std::string in = p.inlet(c);
    p.open();
    p.run(64);
    Host::get().messages().clear();
    Host::get().dsp(false);
    Host::get().dsp(true);
    p.run(64);
    EXPECT_EQ(floats("n"), (std::vector<double>{4}));
    p.send(in, "bang");
    EXPECT_EQ(floats("n"), (std::vector<double>{4, 4}));
}
