// Level meters and moving statistics: rms~, vu~, mov.rms~, mov.avg~ and
// median~, against references computed here in double precision from the
// raised-cosine window sums, running sums, dB conversions and segment medians.
#include "orvex_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using orvex_test::Host;
using orvex_test::Patch;

namespace {

const double kLn10 = 2.302585092994;

std::vector<float> test_signal(int n, int seed = 0)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; i++)
        v[i] = (float)(0.7 * std::sin(0.013 * i + seed) + 0.25 * std::sin(0.31 * i * (seed + 1)) +
                       0.05 * ((i * 7919 + seed * 31) % 17 - 8) / 8.0);
    return v;
}

double db_of(double v, double scale)
{
    if (!(v > 0)) return -999;
    if (v == 1) return 0;
    return std::max(-999.0, scale * std::log(v) / kLn10);
}

// ---- windowed meters ---------------------------------------------------------------

// The raised-cosine window as the meters store it (float values).
std::vector<double> window_of(int npoints)
{
    std::vector<double> w(npoints);
    for (int i = 0; i < npoints; i++)
        w[i] = (float)((1.0 - std::cos(i * 6.28318 / npoints)) / npoints);
    return w;
}

struct Report
{
    long t;         // end of the block the report falls in
    double ms;      // mean square
    double peak;    // largest magnitude of that block
};

// Reports of a meter restarted at sample `start` (samples before it do not
// count): the first after one block, then every realperiod samples, each the
// window-weighted sum of the squares of the last npoints samples, newest
// sample weighted by w(0).
std::vector<Report> meter_reports(const std::vector<float> &x, long start, long end, int npoints,
    int realperiod, int n)
{
    std::vector<double> w = window_of(npoints);
    auto at = [&](long t) { return t >= start && t < (long)x.size() ? (double)x[t] : 0.0; };
    std::vector<Report> r;
    for (long t = start + n; t <= end; t += realperiod)
    {
        Report rep{t, 0, 0};
        for (int a = 0; a < npoints; a++) rep.ms += w[a] * at(t - 1 - a) * at(t - 1 - a);
        for (long s = t - n; s < t; s++) rep.peak = std::max(rep.peak, std::fabs(at(s)));
        r.push_back(rep);
    }
    return r;
}

// Reports go out through a 0 ms clock, which fires between 64-sample ticks:
// of several reports within one tick (blocks below 64) the last one is seen.
std::vector<Report> by_tick(const std::vector<Report> &r)
{
    std::vector<Report> out;
    for (const Report &rep : r)
    {
        if (!out.empty() && (out.back().t + 63) / 64 == (rep.t + 63) / 64)
            out.back() = rep;
        else
            out.push_back(rep);
    }
    return out;
}

std::vector<double> floats_of(const std::string &tag)
{
    std::vector<double> v;
    for (const orvex_test::Message &m : Host::get().messages())
    {
        if (m.tag != tag) continue;
        EXPECT_EQ(m.selector, "float");
        EXPECT_EQ(m.atoms.size(), 1u);
        if (m.atoms.size() == 1) v.push_back(atom_getfloat(&m.atoms[0]));
    }
    return v;
}

void expect_near_db(double got, double want, const std::string &what)
{
    if (want == -999)
        EXPECT_EQ(got, -999) << what;
    else
        EXPECT_NEAR(got, want, 2e-4) << what;
}

struct MeterCase
{
    const char *box;
    int blocksize;
    int npoints, realperiod;
    bool lin;
};

class RmsMeter : public ::testing::TestWithParam<MeterCase>
{
};

// Reports arrive one per period with the window-weighted mean square, in dB
// or linear; the last block's report may still wait for its clock.
TEST_P(RmsMeter, ReportsMatchWindowedReference)
{
    const MeterCase c = GetParam();
    const int len = 8192;
    std::vector<float> x = test_signal(len - 1000);
    Host::get().messages().clear();
    Patch p(c.blocksize);
    int src = p.source({x});
    int f = p.obj(c.box);
    p.connect(src, 0, f, 0);
    p.sink(f, 0, "rms");
    p.open();
    ASSERT_NE(p.object(f), nullptr);
    p.run(len);
    std::vector<Report> want =
        by_tick(meter_reports(x, 0, len, c.npoints, c.realperiod, c.blocksize));
    std::vector<double> got = floats_of("rms");
    ASSERT_GE(got.size() + 1, want.size());
    ASSERT_LE(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++)
    {
        if (c.lin)
            EXPECT_NEAR(got[i], std::sqrt(want[i].ms), 2e-5 * (1 + std::sqrt(want[i].ms))) << i;
        else
            expect_near_db(got[i], db_of(want[i].ms, 10), std::to_string(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, RmsMeter,
    ::testing::Values(MeterCase{"rms~", 64, 1024, 512, false},
        MeterCase{"rms~ 1024 16", 64, 1024, 64, false},     // period raised to 33, then a block
        MeterCase{"rms~ -lin 300 100", 64, 300, 128, true},
        MeterCase{"rms~ 0 40", 16, 1024, 48, false},        // W < 1: 1024, period 40
        MeterCase{"rms~ 64 20", 16, 64, 32, false},
        MeterCase{"rms~ 0 33", 1, 1024, 33, false},         // 32 windows overlap
        MeterCase{"rms~ -lin 1 0", 64, 1, 64, true},        // one window value, 0
        MeterCase{"rms~ 500", 1, 500, 250, false},
        MeterCase{"rms~ 100 10", 256, 100, 256, false},     // window shorter than a block
        MeterCase{"rms~ -lin 2000 0", 128, 2000, 1024, true}));

TEST(Rms, FullScaleSineSilenceAndLin)
{
    const int len = 4096;
    std::vector<float> sine(len);
    for (int i = 0; i < len; i++) sine[i] = (float)std::sin(2 * M_PI * 480.0 * i / 48000.0);
    Host::get().messages().clear();
    Patch p;
    int src = p.source({sine});
    int f = p.obj("rms~ 1024 512");
    p.connect(src, 0, f, 0);
    p.sink(f, 0, "rms");
    std::string in = p.inlet(f);
    p.open();
    p.run(len);
    std::vector<double> got = floats_of("rms");
    ASSERT_GE(got.size(), 6u);
    // once the window is full: about -3.01 dB
    EXPECT_NEAR(got[3], 10 * std::log10(0.5), 0.02);
    // silence (the source has ended): -999, linear 0
    p.run(2048);
    Host::get().messages().clear();
    p.run(1024);
    got = floats_of("rms");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], -999);
    p.send(in, "lin 1");
    Host::get().messages().clear();
    p.run(1024);
    got = floats_of("rms");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], 0);
    p.send(in, "lin");      // no argument: back to dB
    Host::get().messages().clear();
    p.run(1024);
    EXPECT_EQ(floats_of("rms").at(0), -999);
}

// "set" restarts the analysis with the new window (raised to the block size)
// and period; a window the meter cannot take leaves the old one running.
TEST(Rms, SetRestartsAndRefusesHugeWindow)
{
    const int len = 12288, first = 3136;
    std::vector<float> x = test_signal(len, 3);
    Host::get().messages().clear();
    Host::get().clear_console();
    Patch p;
    int src = p.source({x});
    int f = p.obj("rms~ -lin 512 256");
    p.connect(src, 0, f, 0);
    p.sink(f, 0, "rms");
    std::string in = p.inlet(f);
    p.open();
    p.run(first);
    Host::get().tick(1);    // deliver the last pending report
    std::vector<Report> before = meter_reports(x, 0, first + 64, 512, 256, 64);
    std::vector<double> got = floats_of("rms");
    ASSERT_EQ(got.size(), before.size());
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_NEAR(got[i], std::sqrt(before[i].ms), 1e-5) << i;

    // a window of 1e9 is refused, the meter keeps its window and phase
    Host::get().messages().clear();
    p.send(in, "set 1e+09 100");
    EXPECT_TRUE(Host::get().console_has("rms: couldn't allocate buffer"));
    p.run(1024);
    got = floats_of("rms");
    std::vector<Report> same = meter_reports(x, 0, first + 64 + 1024, 512, 256, 64);
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_NEAR(got[i], std::sqrt(same[before.size() + i].ms), 1e-5) << i;

    // window 10 and period 20 become a block each; the restart counts only
    // samples from here
    Host::get().messages().clear();
    long start = first + 64 + 1024;
    p.send(in, "set 10 20");
    p.run(640);
    got = floats_of("rms");
    std::vector<Report> after = meter_reports(x, start, start + 640, 64, 64, 64);
    ASSERT_GE(got.size(), 9u);
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_NEAR(got[i], std::sqrt(after[i].ms), 1e-5) << i;
}

// After the buffer has grown for 256-sample blocks, "set" sizes the new
// window for them too; window and period are raised to the block.
TEST(Rms, SetAfterLargerBlocks)
{
    const int len = 8192;
    std::vector<float> x = test_signal(len, 4);
    Host::get().messages().clear();
    Patch p(256);
    int src = p.source({x});
    int f = p.obj("vu~ 100 50");
    p.connect(src, 0, f, 0);
    p.sink(f, 0, "rms");
    std::string in = p.inlet(f);
    p.open();
    p.run(2048);
    Host::get().messages().clear();
    p.send(in, "set 200 10");     // window 256, period 256
    p.run(4096);
    std::vector<Report> want = meter_reports(x, 2048, 2048 + 4096, 256, 256, 256);
    std::vector<double> got = floats_of("rms");
    ASSERT_GE(got.size() + 1, want.size());
    ASSERT_GE(got.size(), 14u);
    for (size_t i = 0; i < got.size(); i++)
        expect_near_db(got[i], db_of(want[i].ms, 10), std::to_string(i));
}

TEST(Rms, DefaultPeriodIs512Samples)
{
    Host::get().messages().clear();
    Patch p;
    int f = p.obj("rms~");
    p.sink(f, 0, "rms");
    p.open();
    p.run(4096);    // reports end blocks at 64, 576, ..., 3648
    EXPECT_EQ(floats_of("rms").size(), 8u);
}

// Right outlet (peak of the reporting block) first, then the RMS level.
TEST(Vu, PeakThenRmsPerReport)
{
    const int len = 6144;
    std::vector<float> x = test_signal(len - 500, 5);
    for (int k = 300; k < (int)x.size(); k += 997) x[k] = 1.5f;     // spikes
    x[2111] = 1.0f;
    Host::get().messages().clear();
    for (int bs : {64, 16})
    {
        Host::get().messages().clear();
        Patch p(bs);
        int src = p.source({x});
        int f = p.obj("vu~ 700 200");
        p.connect(src, 0, f, 0);
        p.sink(f, 0, "rms");
        p.sink(f, 1, "peak");
        p.open();
        p.run(len);
        int rp = (200 + bs - 1) / bs * bs;
        std::vector<Report> want = meter_reports(x, 0, len, 700, rp, bs);
        const std::vector<orvex_test::Message> &m = Host::get().messages();
        ASSERT_GE(m.size() / 2 + 1, want.size());
        ASSERT_EQ(m.size() % 2, 0u);
        for (size_t i = 0; i < m.size() / 2; i++)
        {
            ASSERT_EQ(m[2 * i].tag, "peak");
            ASSERT_EQ(m[2 * i + 1].tag, "rms");
            expect_near_db(atom_getfloat(&m[2 * i].atoms[0]), db_of(want[i].peak, 20),
                "peak " + std::to_string(i));
            expect_near_db(atom_getfloat(&m[2 * i + 1].atoms[0]), db_of(want[i].ms, 10),
                "rms " + std::to_string(i));
        }
    }
}

TEST(Vu, SilenceGivesFloor)
{
    Host::get().messages().clear();
    Patch p;
    int f = p.obj("vu~");
    p.sink(f, 0, "rms");
    p.sink(f, 1, "peak");
    p.open();
    p.run(1024);
    std::vector<double> r = floats_of("rms"), k = floats_of("peak");
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(r[1], -999);
    EXPECT_EQ(k[1], -999);
}

// Creation and "set" errors, verbatim; refused boxes are not created.
TEST(Meters, ConsoleTexts)
{
    struct Case
    {
        const char *box;
        bool created;
        const char *text;
    };
    const Case cases[] = {
        {"rms~ foo", false, "[rms~]: improper args"},
        {"rms~ 100 -lin", false, "[rms~]: improper args"},
        {"rms~ -lin -db", false, "[rms~]: improper args"},
        {"rms~ 1e+09", false, "[rms]: couldn't allocate buffer"},
        {"vu~ 1e+09 100", false, "[vu~]: couldn't allocate buffer"},
        {"mov.rms~ foo", false, "[mov.rms~]: improper args"},
        {"mov.rms~ -size", false, "[mov.rms~]: improper args"},
        {"mov.rms~ -size foo", false, "[mov.rms~]: improper args"},
        {"mov.rms~ 5 -lin", false, "[mov.rms~]: improper args"},
        {"mov.avg~ -lin", false, "[mov.avg~]: improper args"},
        {"mov.avg~ 4 -size 10", false, "[mov.avg~]: improper args"},
        {"mov.avg~ -size", false, "[mov.avg~]: improper args"},
    };
    for (const Case &c : cases)
    {
        Host::get().clear_console();
        Patch p;
        int f = p.obj(c.box);
        p.open();
        EXPECT_EQ(p.object(f) != nullptr, c.created) << c.box;
        EXPECT_EQ(Host::get().console_count(c.text), 1) << c.box;
    }
    Host::get().clear_console();
    Patch p;
    int f = p.obj("vu~");
    std::string in = p.inlet(f);
    p.open();
    p.send(in, "set 1e+09 100");
    EXPECT_EQ(Host::get().console_count("[vu~]: couldn't allocate buffer"), 1);
}

// ---- moving RMS and average ----------------------------------------------------------

struct MovRef
{
    int capacity;
    bool avg, db;
    double sum = 0;
    int count = 0, index = 0, last = 0;
    std::vector<double> ring;
    MovRef(int cap, bool a, bool d) : capacity(cap), avg(a), db(d), ring(cap) {}

    double step(double x, double v)
    {
        int L = !(v >= 1) ? 1 : (v >= capacity ? capacity : (int)v);
        if (L != last) sum = 0, count = 0, index = 0, last = L;
        if (avg && L == 1) return x;
        double e = avg ? x : x * x;
        sum += e;
        if (count < L)
            count++;
        else
            sum -= ring[index];
        ring[index] = e;
        if (++index >= L) index = 0;
        double mean = sum / L;
        if (avg) return mean;
        double rms = mean <= 0 ? 0 : std::sqrt(mean);
        return db ? std::max(-999.0, 20 * std::log(rms) / kLn10) : rms;
    }
};

struct MovCase
{
    const char *box;
    int blocksize;
    int capacity;
    bool avg, db;
    std::vector<float> (*window)(int n);
};

std::vector<float> steady_window(int n)
{
    return std::vector<float>(n, 37.5f);
}

// Lengths that change now and then, some beyond any capacity, some below 1.
std::vector<float> changing_window(int n)
{
    std::vector<float> v(n);
    const float steps[] = {5, 5.9f, 1, 300, 0.2f, 64, 2500, -3, 17, 1500};
    for (int i = 0; i < n; i++) v[i] = steps[(i / 333) % 10];
    v[1111] = std::numeric_limits<float>::quiet_NaN();
    return v;
}

class Moving : public ::testing::TestWithParam<MovCase>
{
};

TEST_P(Moving, MatchesRunningSum)
{
    const MovCase c = GetParam();
    const int len = 4096;
    std::vector<float> x = test_signal(len, 7);
    x[900] = 0;
    std::vector<float> w = c.window(len);
    Patch p(c.blocksize);
    int src = p.source({x});
    int win = p.source({w});
    int f = p.obj(c.box);
    p.connect(src, 0, f, 0);
    p.connect(win, 0, f, 1);
    int pr = p.probe(f);
    p.open();
    ASSERT_NE(p.object(f), nullptr);
    p.run(len);
    std::vector<float> got = p.samples(pr);
    ASSERT_GE(got.size(), (size_t)len);
    MovRef ref(c.capacity, c.avg, c.db);
    for (int i = 0; i < len; i++)
    {
        double want = ref.step(x[i], w[i]);
        if (want == -999)
            ASSERT_EQ(got[i], -999) << i;
        else
            ASSERT_NEAR(got[i], want, 1e-5 * (1 + std::fabs(want))) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, Moving,
    ::testing::Values(MovCase{"mov.rms~ -lin 100", 64, 100, false, false, steady_window},
        MovCase{"mov.rms~ 100", 1, 100, false, true, steady_window},
        MovCase{"mov.rms~ -lin", 16, 1024, false, false, changing_window},
        MovCase{"mov.rms~ -size 2000", 128, 2000, false, true, changing_window},
        MovCase{"mov.rms~ -lin -size 2000 20", 64, 20, false, false, changing_window},
        MovCase{"mov.avg~", 64, 100, true, false, changing_window},
        MovCase{"mov.avg~ -size 1800", 1, 1800, true, false, changing_window},
        MovCase{"mov.avg~ 50", 256, 50, true, false, steady_window}));

TEST(Moving, AverageOfStepAndRmsOfWindowOne)
{
    Patch p;
    int src = p.source({{0, 0, 1, 1, 1, 1, 1, 1, -0.5f, 2, -3}});
    int avg = p.obj("mov.avg~ 4");
    int rms = p.obj("mov.rms~ -lin");
    p.connect(src, 0, avg, 0);
    p.connect(src, 0, rms, 0);
    int pa = p.probe(avg), pr = p.probe(rms);
    p.open();
    p.run(64);
    std::vector<float> a = p.samples(pa), r = p.samples(pr);
    const float wa[] = {0, 0, 0.25f, 0.5f, 0.75f, 1, 1, 1};
    for (int i = 0; i < 8; i++) EXPECT_FLOAT_EQ(a[i], wa[i]) << i;
    const float wr[] = {0, 0, 1, 1, 1, 1, 1, 1, 0.5f, 2, 3};
    for (int i = 0; i < 11; i++) EXPECT_FLOAT_EQ(r[i], wr[i]) << i;
}

// "size" and "clear" restart from an empty ring; a capacity of 1e9 is
// limited, below 1 gives 1, and heap and built-in rings alternate.
TEST(Moving, SizeAndClearMessages)
{
    const int len = 2048;
    std::vector<float> x = test_signal(len, 11);
    for (const char *name : {"mov.rms~ -lin", "mov.avg~"})
    {
        bool avg = std::string(name) == "mov.avg~";
        Host::get().clear_console();
        Patch p;
        int src = p.source({x});
        int win = p.source({std::vector<float>(len, 3000)});
        int f = p.obj(name);
        p.connect(src, 0, f, 0);
        p.connect(win, 0, f, 1);
        int pr = p.probe(f);
        std::string in = p.inlet(f);
        p.open();
        struct Step
        {
            const char *msg;
            int capacity;
        };
        const Step steps[] = {{"size 5000", 5000}, {"size 200", 200}, {"clear", 200},
            {"size 1e+09", 192000000}, {"size -4", 1}, {"size", 1}, {"size 4000", 4000},
            {"size 60", 60}};
        int pos = 0;
        for (const Step &s : steps)
        {
            p.send(in, s.msg);
            p.clear_probe(pr);
            p.run(256);
            std::vector<float> got = p.samples(pr);
            MovRef ref(std::min(s.capacity, 4000), avg, false);
            for (int i = 0; i < 256; i++)
            {
                double want = ref.step(x[pos + i], 3000);
                ASSERT_NEAR(got[i], want, 1e-5 * (1 + std::fabs(want))) << name << " " << s.msg << " " << i;
            }
            pos += 256;
        }
        EXPECT_TRUE(Host::get().console().empty()) << name;
    }
}

// ---- median -----------------------------------------------------------------------------

// Medians of consecutive segments of each block, the last one cut at the end
// of the block; the segment length is clamped to [1, n] and stays clamped.
std::vector<double> median_reference(const std::vector<float> &x, int n, double len)
{
    std::vector<double> out(x.size());
    for (size_t b = 0; b + n <= x.size(); b += n)
    {
        if (len > n) len = n;
        if (!(len >= 1)) len = 1;
        int step = (int)len;
        for (int g = 0; g < n; g += step)
        {
            int e = std::min(g + step - 1, n - 1);
            std::vector<double> seg(x.begin() + b + g, x.begin() + b + e + 1);
            std::sort(seg.begin(), seg.end());
            size_t c = seg.size();
            double m = c % 2 ? seg[c / 2] : (seg[c / 2 - 1] + seg[c / 2]) / 2;
            for (int i = g; i <= e; i++) out[b + i] = m;
        }
    }
    return out;
}

struct MedianCase
{
    const char *box;
    int blocksize;
    double len;
};

class Median : public ::testing::TestWithParam<MedianCase>
{
};

TEST_P(Median, SegmentMedians)
{
    const MedianCase c = GetParam();
    const int len = 2048;
    std::vector<float> x = test_signal(len, 2);
    for (int i = 40; i < len; i += 53) x[i] = x[i - 1];     // ties
    Patch p(c.blocksize);
    int src = p.source({x});
    int f = p.obj(c.box);
    p.connect(src, 0, f, 0);
    int pr = p.probe(f);
    p.open();
    p.run(len);
    std::vector<float> got = p.samples(pr);
    std::vector<double> want = median_reference(x, c.blocksize, c.len);
    for (int i = 0; i < len; i++) ASSERT_FLOAT_EQ(got[i], (float)want[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Segments, Median,
    ::testing::Values(MedianCase{"median~", 64, 1}, MedianCase{"median~ 3", 64, 3},
        MedianCase{"median~ 2.5", 64, 2.5}, MedianCase{"median~ 8", 16, 8},
        MedianCase{"median~ 7", 128, 7}, MedianCase{"median~ 100", 64, 100},
        MedianCase{"median~ 6", 1, 6}, MedianCase{"median~ -5", 64, 1}));

// The segment length inlet, and stepped runs of 3 with a shorter last run.
TEST(Median, LengthInletAndRuns)
{
    std::vector<float> x = test_signal(512, 9);
    Patch p;
    int src = p.source({x});
    int f = p.obj("median~ 3");
    p.connect(src, 0, f, 0);
    int pr = p.probe(f);
    std::string len = p.inlet(f, 1);
    p.open();
    p.run(64);
    std::vector<float> got = p.samples(pr);
    for (int g = 0; g < 63; g += 3)
        for (int i = g; i < g + 3; i++) EXPECT_EQ(got[i], got[g]) << i;
    EXPECT_NE(got[63], got[62]);    // the last run holds one sample
    EXPECT_EQ(got[63], x[63]);
    p.send(len, "5");
    p.clear_probe(pr);
    p.run(128);
    std::vector<float> x2(x.begin() + 64, x.begin() + 192);
    std::vector<double> want = median_reference(x2, 64, 5);
    got = p.samples(pr);
    for (int i = 0; i < 128; i++) ASSERT_FLOAT_EQ(got[i], (float)want[i]) << i;
    // NaN in the input: the block still comes out, no sample is lost
    p.send(len, "1000");
    std::vector<float> y(64, 0.5f);
    y[10] = std::numeric_limits<float>::quiet_NaN();
    p.set_source(src, {y});
    p.clear_probe(pr);
    p.run(64);
    EXPECT_EQ(p.samples(pr).size(), 64u);
}

// Segments full of NaN and infinities (a NaN pivot included) sort without
// leaving the segment; the finite medians of NaN-free segments still hold.
TEST(Median, NonFiniteInputStaysInSegment)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = INFINITY;
    std::vector<float> x(1024);
    for (int i = 0; i < 1024; i++)
        x[i] = (i % 5 == 0) ? nan : (i % 7 == 0) ? inf : (i % 11 == 0) ? -inf : (float)((i * 37) % 19);
    for (int i = 512; i < 1024; i++) x[i] = (float)((i * 13) % 23);    // finite half
    for (int bs : {256, 64})
    {
        Patch p(bs);
        int src = p.source({x});
        int f = p.obj("median~ 17");
        p.connect(src, 0, f, 0);
        int pr = p.probe(f);
        p.open();
        p.run(1024);
        std::vector<float> got = p.samples(pr);
        std::vector<double> want = median_reference(x, bs, 17);
        for (int i = 512; i < 1024; i++) ASSERT_FLOAT_EQ(got[i], (float)want[i]) << i;
    }
}

} // namespace
