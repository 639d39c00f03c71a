// Chaotic map generators: fbsine2~, lorenz~, henon~, ikeda~, latoocarfian~,
// logistic~, standard~, quad~, lincong~, crackle~ and gray~. Each map is
// modelled here in double precision from its iteration, with the single-
// precision roundings the maps state, and run on the rate clock (an
// iteration when the phase reaches 1, or comes down to 0 for negative
// frequencies, at most one per sample).
#include "orvex_host.h"
#include "orvex_messages.h"
#include "orvex_random_ref.h"
#include "orvex_shared.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using orvex_test::console_lines;
using orvex_test::Host;
using orvex_test::Support;
using orvex_test::Patch;

namespace {

const double kTwoPi = 6.283185307179586476925286766559;
const double kPi = 3.1415926535897932384626433832795;
const int kSr = 48000;

// ---- reference maps ----------------------------------------------------------------

struct Map
{
    bool single_step = false;   // the clock's step divided and clipped in float
    int nouts = 1;
    double p = 0;               // second input sample, for logistic~
    virtual ~Map() = default;
    virtual void iterate() = 0;
    // the output(s) at a sample, after that sample's iteration if any
    virtual std::vector<double> out(double phase) const = 0;
};

struct Fbsine2 : Map
{
    double im = 1, fb = 0.1, a = 1.1, c = 0.5, x = 0.1, y = 0.1;
    void iterate() override
    {
        double nx = std::sin(im * y + fb * x);
        y = std::fmod(a * y + c, kTwoPi);
        x = nx;
    }
    std::vector<double> out(double) const override { return {x}; }
};

struct Lorenz : Map
{
    double sigma = 10, beta = 2.667, rho = 28, h = 0.05;
    double s[3] = {0.1, 0, 0};
    double prev = 0.1, diff = 0;
    void deriv(const double *v, double *d) const
    {
        d[0] = h * (sigma * (v[1] - v[0]));
        d[1] = h * (v[0] * (rho - v[2]) - v[1]);
        d[2] = h * (v[0] * v[1] - beta * v[2]);
    }
    void iterate() override
    {
        double k1[3], k2[3], k3[3], k4[3], t[3];
        deriv(s, k1);
        for (int i = 0; i < 3; i++) t[i] = s[i] + k1[i] / 2;
        deriv(t, k2);
        for (int i = 0; i < 3; i++) t[i] = s[i] + k2[i] / 2;
        deriv(t, k3);
        for (int i = 0; i < 3; i++) t[i] = s[i] + k3[i];
        deriv(t, k4);
        prev = s[0];
        for (int i = 0; i < 3; i++)
            s[i] = s[i] + (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]) * 0.1666666666666667;
        diff = s[0] - prev;
    }
    std::vector<double> out(double phase) const override { return {(prev + diff * phase) * 0.04}; }
};

struct Henon : Map
{
    double a = 1.4f, b = 0.3f, x = 0, xp = 0;
    void iterate() override
    {
        double v = (float)(1 - a * x * x + b * xp);
        if (std::fabs(v) > 1.5)
            x = xp = 0;
        else if (std::fabs(v) < 1.5)
            xp = x, x = v;
    }
    std::vector<double> out(double) const override { return {xp}; }
};

struct Ikeda : Map
{
    double u = 0.75;
    float x = 0, y = 0;
    Ikeda() { single_step = true, nouts = 2; }
    void iterate() override
    {
        double t = (float)(0.4 - 6 / (1 + (double)x * x + (double)y * y));
        float nx = (float)(1 + u * (x * std::cos(t) - y * std::sin(t)));
        y = (float)(u * (nx * std::sin(t) + y * std::cos(t)));
        x = nx;
    }
    std::vector<double> out(double) const override { return {x, y}; }
};

struct Latoocarfian : Map
{
    double a = 1, b = 3, c = 0.5, d = 0.5, x = 0.5, y = 0.5;
    void iterate() override
    {
        double nx = (float)(std::sin(b * y) + c * std::sin(b * x));
        y = std::sin(a * x) + d * std::sin(a * y);
        x = nx;
    }
    std::vector<double> out(double) const override { return {x}; }
};

struct Logistic : Map
{
    double x = 0.5;
    void iterate() override
    {
        double r = p < 0 ? 3 : 3 + std::min(p, 1.0);
        x = r * x * (1 - x);
    }
    std::vector<double> out(double) const override { return {2 * x - 1}; }
};

struct Standard : Map
{
    double k = 1, x = 0.5, y = 0;
    void iterate() override
    {
        y = std::fmod(y + k * std::sin(x), kTwoPi);
        x = std::fmod(x + y, kTwoPi);
        if (x < 0) x += kTwoPi;
    }
    std::vector<double> out(double) const override { return {(x - kPi) / kPi}; }
};

struct Quad : Map
{
    double a = 1, b = -1, c = -0.75, x = 0;
    void iterate() override { x = x * b + x * a * x + c; }
    std::vector<double> out(double) const override { return {x}; }
};

struct Lincong : Map
{
    double a = 1.1f, c = 0.13f, m = 1, x = 0;
    void iterate() override { x = std::fmod(x * a + c, m); }
    std::vector<double> out(double) const override { return {2 * x / m - 1}; }
};

// The clock over a frequency signal (and a parameter signal for logistic~).
std::vector<std::vector<double>> run_clock(Map &m, double phase, const std::vector<float> &freq,
    const std::vector<float> &param = {})
{
    std::vector<std::vector<double>> outs(m.nouts);
    for (size_t i = 0; i < freq.size(); i++)
    {
        float f = freq[i];
        double step = m.single_step ? (double)std::max(-1.0f, std::min(1.0f, f / (float)kSr))
                                    : std::max(-1.0, std::min(1.0, (double)f / kSr));
        if (!param.empty()) m.p = param[i];
        if (f >= 0 && phase >= 1)
            phase -= 1, m.iterate();
        else if (f < 0 && phase <= 0)
            phase += 1, m.iterate();
        std::vector<double> o = m.out(phase);
        for (int k = 0; k < m.nouts; k++) outs[k].push_back(o[k]);
        phase += step;
    }
    return outs;
}

// ---- the boxes under test -------------------------------------------------------------

::testing::AssertionResult matches(const std::vector<float> &got, const std::vector<double> &want,
    double tol)
{
    if (got.size() < want.size())
        return ::testing::AssertionFailure() << "only " << got.size() << " of " << want.size()
                                             << " samples";
    for (size_t i = 0; i < want.size(); i++)
        if (!(std::fabs((double)got[i] - want[i]) <= tol) &&
            !(std::isnan(want[i]) && std::isnan(got[i])))
            return ::testing::AssertionFailure() << "sample " << i << " is " << got[i]
                                                 << ", expected " << want[i];
    return ::testing::AssertionSuccess();
}

// One box with every outlet probed; optional sources on its inlets.
struct Rig
{
    Patch p;
    int box;
    std::vector<int> probes;
    std::vector<std::string> in;

    Rig(const std::string &text, int nouts = 1,
        const std::vector<std::pair<int, std::vector<float>>> &sources = {}, int ninlets = 1)
    {
        box = p.obj(text);
        for (const auto &s : sources) p.connect(p.source({s.second}), 0, box, s.first);
        for (int k = 0; k < nouts; k++) probes.push_back(p.probe(box, k));
        for (int k = 0; k < ninlets; k++) in.push_back(p.inlet(box, k));
        p.open();
    }
    std::vector<float> out(int outlet = 0, int ch = 0) const { return p.samples(probes[outlet], ch); }
    void send(const std::string &text, int inlet = 0) { p.send(in[inlet], text); }
};

// A frequency signal that exercises the clock: every sample, held values,
// running down, faster than the sample rate, frozen.
std::vector<float> clock_signal()
{
    std::vector<float> v;
    const float segs[][2] = {{96, kSr}, {130, 7000}, {130, -5300}, {64, -2.0f * kSr}, {64, 1e6f},
        {40, kSr / 3.0f}, {60, 0}};
    for (const auto &s : segs)
        for (int i = 0; i < (int)s[0]; i++) v.push_back(s[1]);
    return v;
}

struct MapCase
{
    const char *box;
    std::function<std::unique_ptr<Map>()> model;
};

std::vector<MapCase> map_cases()
{
    return {
        {"fbsine2~", [] { return std::make_unique<Fbsine2>(); }},
        {"fbsine2~ 0 1.3 0.4 1.05 0.3 0.2 0.3",
            [] {
                auto m = std::make_unique<Fbsine2>();
                m->im = 1.3f, m->fb = 0.4f, m->a = 1.05f, m->c = 0.3f, m->x = 0.2f, m->y = 0.3f;
                return m;
            }},
        {"lorenz~", [] { return std::make_unique<Lorenz>(); }},
        {"lorenz~ 0 12 3 30 0.02 1 -1 2",
            [] {
                auto m = std::make_unique<Lorenz>();
                m->sigma = 12, m->beta = 3, m->rho = 30, m->h = 0.02f;
                m->s[0] = 1, m->s[1] = -1, m->s[2] = 2, m->prev = 1;
                return m;
            }},
        {"henon~", [] { return std::make_unique<Henon>(); }},
        {"henon~ 0 1.2 0.25 0.3 -0.2",
            [] {
                auto m = std::make_unique<Henon>();
                m->a = 1.2f, m->b = 0.25f, m->x = 0.3f, m->xp = -0.2f;
                return m;
            }},
        {"ikeda~", [] { return std::make_unique<Ikeda>(); }},
        {"ikeda~ 0 0.9 0.1 0.2",
            [] {
                auto m = std::make_unique<Ikeda>();
                m->u = 0.9f, m->x = 0.1f, m->y = 0.2f;
                return m;
            }},
        {"latoocarfian~", [] { return std::make_unique<Latoocarfian>(); }},
        {"latoocarfian~ 0 -0.966918 2.879879 0.765145 0.744728 0.1 0.2",
            [] {
                auto m = std::make_unique<Latoocarfian>();
                m->a = -0.966918f, m->b = 2.879879f, m->c = 0.765145f, m->d = 0.744728f;
                m->x = 0.1f, m->y = 0.2f;
                return m;
            }},
        {"logistic~ 0 0.9", [] { return std::make_unique<Logistic>(); }},
        {"standard~", [] { return std::make_unique<Standard>(); }},
        // a symbol keeps its position's default
        {"standard~ 0 foo 2",
            [] {
                auto m = std::make_unique<Standard>();
                m->x = 2;
                return m;
            }},
        {"standard~ 0 1.5 0.2 0.4",
            [] {
                auto m = std::make_unique<Standard>();
                m->k = 1.5f, m->x = 0.2f, m->y = 0.4f;
                return m;
            }},
        {"quad~", [] { return std::make_unique<Quad>(); }},
        {"quad~ 0 -1 0.5 0.3 0.1",
            [] {
                auto m = std::make_unique<Quad>();
                m->a = -1, m->b = 0.5, m->c = 0.3f, m->x = 0.1f;
                return m;
            }},
        {"lincong~", [] { return std::make_unique<Lincong>(); }},
        {"lincong~ 0 3.1 0.7 2.5 0.4",
            [] {
                auto m = std::make_unique<Lincong>();
                m->a = 3.1f, m->c = 0.7f, m->m = 2.5, m->x = 0.4f;
                return m;
            }},
    };
}

// Every map on a frequency signal that holds, runs down, runs faster than the
// sample rate and stops, against its model on the same clock.
TEST(ChaosMaps, FollowTheirIterationOnTheRateClock)
{
    const std::vector<float> freq = clock_signal();
    for (const MapCase &c : map_cases())
    {
        auto m = c.model();
        const int nouts = m->nouts;
        std::vector<float> param;
        if (std::string(c.box).rfind("logistic~", 0) == 0)
        {
            // the parameter moves through and beyond [0, 1]
            for (size_t i = 0; i < freq.size(); i++)
                param.push_back((float)(1.6 * std::sin(i * 0.013) - 0.2));
        }
        std::vector<std::pair<int, std::vector<float>>> src = {{0, freq}};
        if (!param.empty()) src.push_back({1, param});
        Rig r(c.box, nouts, src);
        ASSERT_NE(r.p.object(r.box), nullptr) << c.box;
        r.p.run((int)freq.size());
        auto want = run_clock(*m, 1.0, freq, param);
        for (int k = 0; k < nouts; k++)
            EXPECT_TRUE(matches(r.out(k), want[k], 1e-6)) << c.box << " outlet " << k;
        // the output really moves, and freezes at frequency 0
        auto got = r.out(0);
        EXPECT_GT(std::set<float>(got.begin(), got.begin() + 96).size(), 4u) << c.box;
        EXPECT_EQ(got[freq.size() - 1], got[freq.size() - 50]) << c.box;
    }
}

// Without a signal the creation frequency drives the clock: -sr iterates every
// sample as +sr does (the phase starting at 0), above sr the step is held at
// one iteration per sample, and 0 iterates once at the first sample.
TEST(ChaosMaps, CreationFrequencyDrivesTheClock)
{
    struct Case
    {
        const char *box;
        float f;
        double phase;
    };
    const Case cases[] = {{"henon~ -48000", -48000, 0}, {"henon~ 48000", 48000, 1},
        {"henon~ 1e7", 1e7f, 1}, {"henon~ -1e7", -1e7f, 0}, {"henon~ 12000", 12000, 1},
        {"henon~ -12000", -12000, 0}, {"quad~ -48000 1.9 0 -1", -48000, 0},
        {"lincong~ 1e6", 1e6f, 1}};
    for (const Case &c : cases)
    {
        const int n = 320;
        Rig r(c.box);
        r.p.run(n);
        std::unique_ptr<Map> m;
        std::string box = c.box;
        if (box.rfind("henon~", 0) == 0)
            m = std::make_unique<Henon>();
        else if (box.rfind("quad~", 0) == 0)
        {
            auto q = std::make_unique<Quad>();
            q->a = 1.9f, q->b = 0, q->c = -1;
            m = std::move(q);
        }
        else
            m = std::make_unique<Lincong>();
        auto want = run_clock(*m, c.phase, std::vector<float>(n, c.f));
        EXPECT_TRUE(matches(r.out(), want[0], 1e-6)) << c.box;
    }
}

TEST(ChaosMaps, StatedValues)
{
    // fbsine2~ at frequency 0 iterates once: sin(1 * 0.1 + 0.1 * 0.1)
    {
        Rig r("fbsine2~ 0");
        r.p.run(256);
        for (float v : r.out()) ASSERT_EQ(v, (float)std::sin(0.11));
    }
    // logistic~ without arguments: frequency 0, p 0.5, one iteration
    {
        Rig r("logistic~");
        r.p.run(256);
        for (float v : r.out()) ASSERT_FLOAT_EQ(v, 0.75f);
    }
    // henon~ with a = 2, b = 0.3: a cycle of eight, reset by the eighth iteration
    {
        Rig r("henon~ 48000 2 0.3");
        r.p.run(64);
        const double cycle[] = {0, 1, -1, -0.7, -0.28, 0.6332, 0.114125, 0};
        auto got = r.out();
        for (int i = 0; i < 64; i++) EXPECT_NEAR(got[i], cycle[i % 8], 1e-4) << i;
    }
    // henon~ with a value of exactly +-1.5 keeps its state: a = 0 and b = 1 give
    // v = 1 + xp, so xp = 0.5 and xp = -2.5 hold, and the output stays at xp
    for (const auto &c : {std::make_pair("henon~ 48000 0 1 0.25 0.5", 0.5f),
             std::make_pair("henon~ 48000 0 1 0.25 -2.5", -2.5f)})
    {
        Rig r(c.first);
        r.p.run(128);
        for (float v : r.out()) ASSERT_EQ(v, c.second) << c.first;
    }
    // henon~ defaults: each output one iteration behind
    {
        Rig r("henon~ 48000");
        r.p.run(64);
        auto got = r.out();
        EXPECT_EQ(got[0], 0.0f);
        EXPECT_EQ(got[1], 1.0f);
        EXPECT_FLOAT_EQ(got[2], -0.4f);
    }
    // lorenz~: beta before rho among the arguments, after it in "coeffs"
    {
        Rig a("lorenz~ 48000 10 3 28");
        Rig b("lorenz~ 48000");
        b.send("coeffs 10 28 3");
        a.p.run(512);
        b.p.run(512);
        Lorenz m;
        m.beta = 3, m.rho = 28;
        auto want = run_clock(m, 1.0, std::vector<float>(512, kSr));
        EXPECT_TRUE(matches(a.out(), want[0], 1e-6));
        EXPECT_TRUE(matches(b.out(), want[0], 1e-6));
        Lorenz swapped;
        swapped.beta = 28, swapped.rho = 3;
        auto other = run_clock(swapped, 1.0, std::vector<float>(512, kSr));
        EXPECT_FALSE(matches(a.out(), other[0], 1e-3));
    }
}

TEST(ChaosMaps, LorenzInterpolatesBetweenSteps)
{
    // four samples per step: the output moves a quarter of the way each sample
    Rig r("lorenz~ 12000");
    r.p.run(128);
    Lorenz m;
    auto want = run_clock(m, 1.0, std::vector<float>(128, 12000));
    auto got = r.out();
    EXPECT_TRUE(matches(got, want[0], 1e-6));
    EXPECT_NEAR(got[0], 0.004, 1e-9);
    // "clear": the origin, a fixed point; the output settles at 0
    r.send("clear");
    r.p.run(64);
    got = r.out();
    for (size_t i = 128; i < got.size(); i++) ASSERT_EQ(got[i], 0.0f) << i;
}

// ---- messages -------------------------------------------------------------------------

struct MsgCase
{
    std::string box;                 // at 48000 Hz: an iteration every sample
    std::string msg;
    std::vector<std::string> console;
    std::function<std::unique_ptr<Map>()> make;   // the model of the box
    std::function<void(Map &)> change;            // what the message does to it
};

template <class M>
MsgCase mc(const std::string &box, const std::string &msg, std::vector<std::string> console,
    std::function<void(M &)> change, std::function<void(M &)> init = nullptr)
{
    return {box, msg, std::move(console),
        [init] {
            auto m = std::make_unique<M>();
            if (init) init(*m);
            return std::unique_ptr<Map>(std::move(m));
        },
        [change](Map &m) { change(static_cast<M &>(m)); }};
}

std::vector<std::vector<double>> joined(std::vector<std::vector<double>> a,
    const std::vector<std::vector<double>> &b)
{
    for (size_t k = 0; k < a.size(); k++) a[k].insert(a[k].end(), b[k].begin(), b[k].end());
    return a;
}

// 64 samples, the message, 64 more; the model runs 64 iterations, takes the
// message's change and runs 64 more. Console lines are exact, and values set
// before an error stay set.
TEST(ChaosMessages, ChangeTheMapOrReportExactly)
{
    auto none = [](auto &) {};
    const std::string e_fb_c = "fbsine2~: 'coeffs' arguments needs to only contain floats";
    const std::string e_lat_c = "latoocarfian~: 'coeffs' arguments needs to only contain floats";
    const std::vector<MsgCase> cases = {
        mc<Fbsine2>("fbsine2~ 48000", "coeffs 1.2 0.2", {}, [](Fbsine2 &m) { m.im = 1.2f, m.fb = 0.2f; }),
        mc<Fbsine2>("fbsine2~ 48000", "coeffs 1.2 0.2 foo 3", {e_fb_c},
            [](Fbsine2 &m) { m.im = 1.2f, m.fb = 0.2f; }),
        mc<Fbsine2>("fbsine2~ 48000", "coeffs 1 2 3 4 5",
            {"fbsine2~: 'coeffs' needs a maximum of 4 floats as arguments"}, none),
        mc<Fbsine2>("fbsine2~ 48000", "list 0.3 0.4", {}, [](Fbsine2 &m) { m.x = 0.3f, m.y = 0.4f; }),
        mc<Fbsine2>("fbsine2~ 48000", "list 0.3 0.4 0.5", {"fbsine2~: list size needs to be = 2"}, none),
        mc<Fbsine2>("fbsine2~ 48000", "list 0.3 bar", {"fbsine2~: list needs to only contain floats"},
            [](Fbsine2 &m) { m.x = 0.3f; }),
        mc<Fbsine2>("fbsine2~ 48000", "clear", {}, [](Fbsine2 &m) { m.x = m.y = 0; }),
        mc<Lorenz>("lorenz~ 48000", "coeffs 9 20 1.5 0.01", {},
            [](Lorenz &m) { m.sigma = 9, m.rho = 20, m.beta = 1.5, m.h = 0.01f; }),
        mc<Lorenz>("lorenz~ 48000", "coeffs 9 x 1.5",
            {"lorenz~: 'coeffs' arguments needs to only contain floats"}, [](Lorenz &m) { m.sigma = 9; }),
        mc<Lorenz>("lorenz~ 48000", "coeffs 1 2 3 4 5",
            {"lorenz~: 'coeffs' needs a maximum of 4 floats as arguments"}, none),
        // two floats set x and y and leave z
        mc<Lorenz>("lorenz~ 48000", "list 0.5 -0.5", {}, [](Lorenz &m) { m.s[0] = 0.5, m.s[1] = -0.5; }),
        mc<Lorenz>("lorenz~ 48000", "list 0.5 -0.5 1", {},
            [](Lorenz &m) { m.s[0] = 0.5, m.s[1] = -0.5, m.s[2] = 1; }),
        mc<Lorenz>("lorenz~ 48000", "list 1 2 3 4", {"[lorenz~]: list size needs to be <= 3"}, none),
        mc<Lorenz>("lorenz~ 48000", "list 0.5 q 1", {"lorenz~: list needs to only contain floats"},
            [](Lorenz &m) { m.s[0] = 0.5; }),
        mc<Henon>("henon~ 48000", "coeffs 1.1", {}, [](Henon &m) { m.a = 1.1f, m.b = 0; }),
        mc<Henon>("henon~ 48000", "list 0.2 0.1", {}, [](Henon &m) { m.x = 0.2f, m.xp = 0.1f; }),
        // a skipped symbol leaves its slot to the next float
        mc<Henon>("henon~ 48000", "list foo 0.2", {"henon~: list needs to only contain floats"},
            [](Henon &m) { m.x = 0.2f; }),
        mc<Henon>("henon~ 48000", "list 1 2 3", {"henon~: list size needs to be = 2"}, none),
        mc<Ikeda>("ikeda~ 48000", "u 0.6", {}, [](Ikeda &m) { m.u = 0.6f; }),
        mc<Ikeda>("ikeda~ 48000", "u", {}, [](Ikeda &m) { m.u = 0; }),
        mc<Ikeda>("ikeda~ 48000", "list 0.5 0.25", {}, [](Ikeda &m) { m.x = 0.5f, m.y = 0.25f; }),
        mc<Ikeda>("ikeda~ 48000", "list a b",
            {"ikeda~: list needs to only contain floats", "ikeda~: list needs to only contain floats"}, none),
        mc<Ikeda>("ikeda~ 48000", "list 1 2 3", {"ikeda~: list size needs to be = 2"}, none),
        mc<Ikeda>("ikeda~ 48000", "clear", {}, [](Ikeda &m) { m.x = m.y = 0; }),
        mc<Latoocarfian>("latoocarfian~ 48000", "coeffs 1.1 2.9 0.6 0.4", {},
            [](Latoocarfian &m) { m.a = 1.1f, m.b = 2.9f, m.c = 0.6f, m.d = 0.4f; }),
        mc<Latoocarfian>("latoocarfian~ 48000", "coeffs 1.1 z 0.6 0.4", {e_lat_c},
            [](Latoocarfian &m) { m.a = 1.1f, m.b = 0.6f, m.c = 0.4f; }),
        mc<Latoocarfian>("latoocarfian~ 48000", "coeffs 1 2 3",
            {"latoocarfian~: 'coeffs' needs a list of 4 floats as arguments"}, none),
        mc<Latoocarfian>("latoocarfian~ 48000", "list 0.1 0.2", {},
            [](Latoocarfian &m) { m.x = 0.1f, m.y = 0.2f; }),
        mc<Latoocarfian>("latoocarfian~ 48000", "list 1 2 3", {"latoocarfian~: list size needs to be = 2"}, none),
        mc<Latoocarfian>("latoocarfian~ 48000", "list 0.1 w", {"latoocarfian~: list needs to only contain floats"},
            [](Latoocarfian &m) { m.x = 0.1f; }),
        mc<Standard>("standard~ 48000", "k 0.8", {}, [](Standard &m) { m.k = 0.8f; }),
        mc<Standard>("standard~ 48000", "list 1 2", {}, [](Standard &m) { m.x = 1, m.y = 2; }),
        mc<Standard>("standard~ 48000", "list g 2", {"standard~: list needs to only contain floats"},
            [](Standard &m) { m.x = 2; }),
        mc<Standard>("standard~ 48000", "list 1 2 3", {"standard~: list size needs to be = 2"}, none),
        // a, b and c set, x kept
        mc<Quad>("quad~ 48000 1.5 -0.5 0.1", "list 1 -1 -0.75", {},
            [](Quad &m) { m.a = 1, m.b = -1, m.c = -0.75; },
            [](Quad &m) { m.a = 1.5, m.b = -0.5, m.c = 0.1f; }),
        mc<Quad>("quad~ 48000", "list 0.9 s -0.1 0.05 0.2 7 8", {"quad~: list needs to only contain floats"},
            [](Quad &m) { m.a = 0.9f, m.b = -0.1f, m.c = 0.05f, m.x = 0.2f; }),
        mc<Lincong>("lincong~ 48000", "list 1.3 0.21 1.5 0.25", {},
            [](Lincong &m) { m.a = 1.3f, m.c = 0.21f, m.m = 1.5, m.x = 0.25f; }),
        // a modulus of 0 makes x NaN until a list sets it again
        mc<Lincong>("lincong~ 48000 1.1 0.13 0", "list 1.1 0.13 1 0.5", {},
            [](Lincong &m) { m.m = 1, m.x = 0.5; }, [](Lincong &m) { m.m = 0; }),
        // the error once for the symbol, then the next float takes its slot
        mc<Lincong>("lincong~ 48000", "list 1.3 k 0.21", {"lincong~: list needs to only contain floats"},
            [](Lincong &m) { m.a = 1.3f, m.c = 0.21f; }),
    };
    for (const MsgCase &c : cases)
    {
        auto m = c.make();
        Rig r(c.box, m->nouts);
        ASSERT_NE(r.p.object(r.box), nullptr) << c.box;
        r.p.run(64);
        Host::get().clear_console();
        r.send(c.msg);
        EXPECT_EQ(console_lines(), c.console) << c.box << " | " << c.msg;
        r.p.run(64);
        const std::vector<float> f(64, kSr);
        auto first = run_clock(*m, 1.0, f);
        c.change(*m);
        auto want = joined(first, run_clock(*m, 1.0, f));
        for (int k = 0; k < m->nouts; k++)
            EXPECT_TRUE(matches(r.out(k), want[k], 1e-6)) << c.box << " | " << c.msg << " outlet " << k;
    }
}

// A list of one float is the frequency (not x); a float likewise.
TEST(ChaosMessages, OneFloatListSetsTheFrequency)
{
    for (const char *sel : {"list 12000", "12000"})
        for (const char *name : {"fbsine2~", "henon~", "ikeda~", "latoocarfian~",
                 "standard~", "quad~", "lincong~"})
        {
            Rig a(std::string(name) + " 48000");
            a.p.run(64);
            a.send(sel);
            a.p.run(64);
            auto got = a.out();
            ASSERT_EQ(got.size(), 128u);
            // every sample iterates, then every fourth sample from 64 on
            // (the phase is 1 after the first block)
            for (int i = 65; i < 128; i++)
                if (i % 4 != 0) ASSERT_EQ(got[i], got[i - 1]) << name << " " << sel << " " << i;
            EXPECT_NE(got[68], got[67]) << name << " " << sel;
            EXPECT_NE(got[2], got[1]) << name << " " << sel;
        }
    // lorenz~ glides between its iterations; its x stays where it was
    Rig r("lorenz~ 48000");
    r.p.run(64);
    r.send("list 12000");
    r.p.run(64);
    std::vector<float> f(64, kSr);
    f.resize(128, 12000);
    Lorenz m;
    EXPECT_TRUE(matches(r.out(), run_clock(m, 1.0, f)[0], 1e-6));
}

// Creation texts; nothing is created.
TEST(ChaosCreation, RejectedArguments)
{
    const std::pair<const char *, const char *> cases[] = {
        {"fbsine2~ 100 foo", "[fbsine2~]: arguments needs to only contain floats"},
        {"lorenz~ bar", "lorenz~: arguments needs to only contain floats"},
        {"latoocarfian~ 1 2 3 4 5 6 7 8 x", "latoocarfian~: arguments needs to only contain floats"},
        {"gray~ -foo", "[gray~]: improper flag (-foo)"},
        {"gray~ -ch 4 bar", "[gray~]: improper flag (bar)"},
        {"gray~ -ch 4 5 bar", nullptr},
        {"gray~ -seed", "[gray~]: -seed needs a seed value"},
        {"gray~ -seed 1 -ch", "[gray~]: -ch needs a channel number value"},
    };
    for (const auto &c : cases)
    {
        Host::get().clear_console();
        Patch p;
        int b = p.obj(c.first);
        p.open();
        if (c.second)
        {
            EXPECT_EQ(p.object(b), nullptr) << c.first;
            EXPECT_EQ(console_lines().at(0), c.second) << c.first;
            EXPECT_EQ(Host::get().console_count(c.second), 1) << c.first;
        }
        else
            EXPECT_NE(p.object(b), nullptr) << c.first;
    }
    // tolerant readers: floats from the front, per position, the first atom
    for (const char *box : {"henon~ 100 x 3", "ikeda~ y", "logistic~ 0 z", "quad~ 1 2 q",
             "lincong~ k", "standard~ s t u v w", "crackle~ foo 3", "gray~ 5 foo"})
    {
        Host::get().clear_console();
        Patch p;
        int b = p.obj(box);
        p.open();
        EXPECT_NE(p.object(b), nullptr) << box;
        EXPECT_TRUE(console_lines().empty()) << box;
    }
}

// ---- crackle~ -------------------------------------------------------------------------

std::vector<double> crackle_ref(const std::vector<float> &p, double &y1, double &y2)
{
    std::vector<double> out;
    for (float pi : p)
    {
        float k = pi < 0 ? 1.0f : 1.0f + std::min(pi, 1.0f);
        double y = std::fabs((float)(k * y1 - y2 - (double)0.05f));
        out.push_back(y);
        y2 = y1, y1 = y;
    }
    return out;
}

TEST(Crackle, StepsEverySampleWithTheHeldParameter)
{
    std::vector<float> p;
    for (int i = 0; i < 512; i++) p.push_back(i < 128 ? 0.5f : i < 256 ? 2.0f : i < 384 ? -1.0f : 0.97f);
    Rig r("crackle~", 1, {{0, p}});
    r.p.run(512);
    double y1 = 0, y2 = 0;
    auto want = crackle_ref(p, y1, y2);
    auto got = r.out();
    EXPECT_TRUE(matches(got, want, 1e-6));
    EXPECT_EQ(got[0], 0.05f);
    // p = 2 is taken as 1 (k = 2), p = -1 as 0 (k = 1)
    std::vector<float> clipped;
    for (float v : p) clipped.push_back(v > 1 ? 1.0f : v < 0 ? 0.0f : v);
    y1 = y2 = 0;
    EXPECT_TRUE(matches(got, crackle_ref(clipped, y1, y2), 1e-6));
}

// Over a second of a swept parameter the outputs are the stated roundings
// bit for bit: the recursion is chaotic, so one output rounded the other way
// shows in every one after it.
TEST(Crackle, EveryOutputIsTheStatedRounding)
{
    const int n = 48000;
    std::vector<float> p;
    for (int i = 0; i < n; i++)
        p.push_back((float)(0.55 + 0.45 * std::sin(0.0007 * i) + (i % 9000 < 300 ? 0.5 : 0.0)));
    Rig r("crackle~", 1, {{0, p}});
    r.p.run(n);
    double y1 = 0, y2 = 0;
    auto want = crackle_ref(p, y1, y2);
    auto got = r.out();
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < n; i++) ASSERT_EQ(got[i], (float)want[i]) << "sample " << i;
}

TEST(Crackle, ArgumentAndClear)
{
    Rig r("crackle~ 0.8");
    r.p.run(64);
    r.send("clear");
    r.p.run(64);
    double y1 = 0, y2 = 0;
    auto first = crackle_ref(std::vector<float>(64, 0.8f), y1, y2);
    y1 = y2 = 0;
    auto second = crackle_ref(std::vector<float>(64, 0.8f), y1, y2);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_TRUE(matches(r.out(), first, 1e-6));
    // a float at the left inlet sets the parameter
    r.send("1.5");
    r.p.run(64);
    auto third = crackle_ref(std::vector<float>(64, 1.5f), y1, y2);
    auto got = r.out();
    EXPECT_TRUE(matches(std::vector<float>(got.begin() + 128, got.end()), third, 1e-6));
}

// ---- gray~ ----------------------------------------------------------------------------

// The registers of a gray~ seeded with `seed`, flipped sample by sample and,
// within a sample, channel by channel; regs gives their starting values
// (an empty one: all at the XOR of the seeded state).
struct GrayRef
{
    t_random_state st;
    std::vector<uint32_t> reg;
    GrayRef(float seed, int nch, int nfilled)
    {
        t_atom a;
        SETFLOAT(&a, seed);
        Support::get().init(&st, Support::get().seed(gensym("seed"), 1, &a, 0));
        reg.assign(nch, 0);
        for (int j = 0; j < nfilled; j++) reg[j] = st.s1 ^ st.s2 ^ st.s3;
    }
    std::vector<std::vector<double>> run(int n)
    {
        std::vector<std::vector<double>> out(reg.size());
        for (int i = 0; i < n; i++)
            for (size_t j = 0; j < reg.size(); j++)
            {
                reg[j] ^= 1u << (Support::get().trand(&st.s1, &st.s2, &st.s3) & 31);
                out[j].push_back((float)((int32_t)reg[j] / 2147483648.0));
            }
        return out;
    }
};

TEST(Gray, FlipsOneRandomBitPerSampleAndChannel)
{
    // -ch before -seed: every channel starts from the seeded XOR
    {
        Rig r("gray~ -ch 3 -seed 5");
        r.p.run(256);
        ASSERT_EQ(r.p.channels(r.probes[0]), 3);
        GrayRef g(5, 3, 3);
        auto want = g.run(256);
        for (int j = 0; j < 3; j++) EXPECT_TRUE(matches(r.out(0, j), want[j], 0.0)) << j;
    }
    // -seed before -ch: the added registers start at 0
    {
        Rig r("gray~ -seed 5 -ch 3");
        r.p.run(128);
        GrayRef g(5, 3, 1);
        auto want = g.run(128);
        for (int j = 0; j < 3; j++) EXPECT_TRUE(matches(r.out(0, j), want[j], 0.0)) << j;
    }
}

TEST(Gray, SeedAndChannelMessages)
{
    Rig a("gray~ -ch 2");
    Rig b("gray~ -ch 2 -seed 3");
    a.p.run(64);   // both patches run in the one host
    a.send("seed 9");
    b.send("seed 9");
    a.p.run(192);
    // the same seed twice: the same register sequences from there on
    GrayRef g(9, 2, 2);
    auto want = g.run(192);
    for (int j = 0; j < 2; j++)
    {
        auto oa = a.out(0, j), ob = b.out(0, j);
        EXPECT_TRUE(matches(std::vector<float>(oa.begin() + 64, oa.end()), want[j], 0.0));
        EXPECT_TRUE(matches(std::vector<float>(ob.begin() + 64, ob.end()), want[j], 0.0));
    }
    // "ch": clipped to 1 ... 1024, truncated; the graph is rebuilt
    const std::pair<const char *, int> steps[] = {
        {"ch 2000", 1024}, {"ch 0", 1}, {"ch 3.9", 3}, {"ch -4", 1}, {"ch 1e30", 1024}};
    for (const auto &s : steps)
    {
        a.send(s.first);
        a.p.run(64);
        EXPECT_EQ(a.p.channels(a.probes[0]), s.second) << s.first;
    }
    Rig c("gray~ -ch 2000");
    c.p.run(64);
    EXPECT_EQ(c.p.channels(c.probes[0]), 1024);
}

// Added channels start from a zero register and old ones go on.
TEST(Gray, AddedChannelsStartAtZero)
{
    Rig r("gray~ -seed 4");
    r.p.run(64);
    r.send("ch 2");
    r.p.run(64);
    GrayRef g(4, 1, 1);
    auto first = g.run(64);
    g.reg.push_back(0);
    auto second = g.run(64);
    auto o0 = r.out(0, 0), o1 = r.out(0, 1);
    EXPECT_TRUE(matches(std::vector<float>(o0.begin() + 64, o0.end()), second[0], 0.0));
    EXPECT_TRUE(matches(std::vector<float>(o1.begin() + 64, o1.end()), second[1], 0.0));
}

} // namespace
