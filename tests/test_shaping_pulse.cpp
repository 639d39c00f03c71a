// Pulse and trigger logic: pulse dividers and counters, flip-flops, change
// detectors, sample-and-hold and the list sequencers, fed sample-exact
// trigger sequences; the expected outputs are spelled out sample by sample
// from the edge and step rules.
#include "orvex_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using orvex_test::Host;
using orvex_test::Patch;

namespace {

// A train of one-sample pulses at the given sample positions.
std::vector<float> pulses(int n, const std::vector<int> &at, float height = 1.0f)
{
    std::vector<float> v(n, 0.0f);
    for (int i : at) v[i] = height;
    return v;
}

// Indices where v is nonzero.
std::vector<int> where(const std::vector<float> &v)
{
    std::vector<int> r;
    for (size_t i = 0; i < v.size(); i++)
        if (v[i] != 0) r.push_back((int)i);
    return r;
}

struct Runner
{
    Patch p;
    int box;
    std::vector<int> sources, probes;
    std::string in, in1;   // receivers wired to inlets 0 and 1
    Runner(const std::string &b, const std::vector<std::vector<float>> &ins, int nout,
        bool second_inlet = false)
    {
        box = p.obj(b);
        for (size_t k = 0; k < ins.size(); k++)
        {
            if (ins[k].empty()) continue;
            int s = p.source({ins[k]});
            sources.push_back(s);
            p.connect(s, 0, box, (int)k);
        }
        for (int k = 0; k < nout; k++) probes.push_back(p.probe(box, k));
        in = p.inlet(box);
        if (second_inlet) in1 = p.inlet(box, 1);
        p.open();
        EXPECT_NE(p.object(box), nullptr) << b;
    }
    std::vector<float> out(int k, int n) const
    {
        std::vector<float> v = p.samples(probes[k]);
        v.resize(n);
        return v;
    }
};

std::vector<std::vector<float>> run(const std::string &box,
    const std::vector<std::vector<float>> &ins, int nout, int n)
{
    Runner r(box, ins, nout);
    r.p.run(n);
    std::vector<std::vector<float>> out;
    for (int k = 0; k < nout; k++) out.push_back(r.out(k, n));
    return out;
}

void expect_equal(const std::vector<float> &got, const std::vector<float> &want,
    const std::string &what)
{
    ASSERT_GE(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); i++) ASSERT_EQ(got[i], want[i]) << what << " at " << i;
}

// A held value: v[i] = value of the last change at or before i.
std::vector<float> steps(int n, const std::map<int, float> &changes, float initial = 0)
{
    std::vector<float> v(n, initial);
    float cur = initial;
    for (int i = 0; i < n; i++)
    {
        auto it = changes.find(i);
        if (it != changes.end()) cur = it->second;
        v[i] = cur;
    }
    return v;
}

} // namespace

// ---- pulsediv~ ----------------------------------------------------------------------------

struct DivCase
{
    const char *box;
    std::vector<int> left;          // trigger numbers (from 1) sent left
    std::vector<const char *> msgs; // sent before the run
};

TEST(Pulsediv, EveryNthTriggerGoesLeft)
{
    // a trigger every 10 samples from sample 5 (the previous sample starts at
    // 1, so a pulse on the very first sample would not be an edge)
    std::vector<int> at;
    for (int t = 5; t < 200; t += 10) at.push_back(t);
    DivCase cases[] = {
        {"pulsediv~ 3", {1, 4, 7, 10, 13, 16, 19}, {}},
        {"pulsediv~ 3 2", {2, 5, 8, 11, 14, 17, 20}, {}},
        {"pulsediv~", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, {}},
        {"pulsediv~ 0.5", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, {}},
        {"pulsediv~ 3", {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}, {"div 2"}},
        // the message start is not lowered: start 1 counts the first trigger as
        // the second, but only once a reset has loaded it
        {"pulsediv~ 4", {1, 5, 9, 13, 17}, {"start 1"}},
    };
    for (const DivCase &c : cases)
    {
        Patch p;
        int s = p.source({pulses(200, at)});
        int d = p.obj(c.box);
        p.connect(s, 0, d, 0);
        std::string in = p.inlet(d);
        int l = p.probe(d, 0), r = p.probe(d, 1);
        p.open();
        for (const char *m : c.msgs) p.send(in, m);
        p.run(200);
        std::vector<int> wl, wr;
        for (size_t k = 0; k < at.size(); k++)
        {
            bool left = std::find(c.left.begin(), c.left.end(), (int)k + 1) != c.left.end();
            (left ? wl : wr).push_back(at[k]);
        }
        std::vector<float> yl = p.samples(l), yr = p.samples(r);
        yl.resize(200), yr.resize(200);
        EXPECT_EQ(where(yl), wl) << c.box;
        EXPECT_EQ(where(yr), wr) << c.box;
    }
}

TEST(Pulsediv, ResetRestartsTheCount)
{
    std::vector<int> at = {5, 15, 25, 35, 45, 55, 65, 75};
    std::vector<float> reset = pulses(100, {40});
    // pulsediv~ 3: triggers 1 and 4 left; the reset at 40 makes trigger 5 a
    // first one again (left), then 8
    auto y = run("pulsediv~ 3", {pulses(100, at), reset}, 2, 100);
    EXPECT_EQ(where(y[0]), (std::vector<int>{5, 35, 45, 75}));
    EXPECT_EQ(where(y[1]), (std::vector<int>{15, 25, 55, 65}));
    // start 1 by message: after the reset the count sits at 1, so the next
    // trigger is the second of three
    Runner r("pulsediv~ 3", {pulses(100, at), reset}, 2);
    r.p.send(r.in, "start 1");
    r.p.run(100);
    EXPECT_EQ(where(r.out(0, 100)), (std::vector<int>{5, 35, 55}));
    // a reset held high keeps every trigger the first
    auto h = run("pulsediv~ 3", {pulses(100, at), std::vector<float>(100, 1.0f)}, 2, 100);
    EXPECT_EQ(where(h[0]), at);
}

// ---- pulsecount~ ----------------------------------------------------------------------------

TEST(Pulsecount, CountsToTheMaximumAndResets)
{
    std::vector<int> at = {3, 10, 20, 30, 40, 50, 60, 70, 80};
    std::vector<float> x = pulses(100, at);
    auto y = run("pulsecount~ 4", {x}, 1, 100);
    expect_equal(y[0], steps(100, {{3, 1}, {10, 2}, {20, 3}, {30, 4}, {40, 1}, {50, 2}, {60, 3},
                                      {70, 4}, {80, 1}}), "pulsecount~ 4");
    // a reset pulse between edges makes the next count 1; a reset on an edge
    // counts that edge as 1; the output holds meanwhile
    std::vector<float> reset = pulses(100, {25, 60});
    y = run("pulsecount~ 4", {x, reset}, 1, 100);
    expect_equal(y[0], steps(100, {{3, 1}, {10, 2}, {20, 3}, {30, 1}, {40, 2}, {50, 3}, {60, 1},
                                      {70, 2}, {80, 3}}), "with reset");
    // no maximum: it keeps counting
    y = run("pulsecount~", {x}, 1, 100);
    EXPECT_EQ(y[0][99], 9.0f);
}

TEST(Pulsecount, BangAndMaxMessages)
{
    std::vector<int> at;
    for (int t = 10; t < 320; t += 20) at.push_back(t);    // 16 pulses, 3 or 4 a block
    Runner r("pulsecount~", {pulses(320, at)}, 1);
    r.p.run(64);                // 10, 30, 50: 1, 2, 3
    r.p.send(r.in, "bang");     // the count restarts: 70 gives 1
    r.p.run(64);                // 70, 90, 110: 1, 2, 3
    r.p.send(r.in, "max 2.7");  // maximum 2: 130 would be 4, fmod(4, 3) + 1 = 2
    r.p.run(64);
    r.p.send(r.in, "max 0");    // no maximum again
    r.p.run(128);
    std::vector<float> y = r.out(0, 320);
    std::vector<float> want = steps(320, {{10, 1}, {30, 2}, {50, 3}, {70, 1}, {90, 2}, {110, 3},
        {130, 2}, {150, 1}, {170, 2}, {190, 1}, {210, 2}, {230, 3}, {250, 4}, {270, 5}, {290, 6},
        {310, 7}});
    expect_equal(y, want, "bang and max");
}

// ---- toggleff~ ------------------------------------------------------------------------------

TEST(Toggleff, RisingEdgesToggleAndAHeldInputOnlyOnce)
{
    std::vector<float> x(100, 0.0f);
    for (int i = 10; i < 40; i++) x[i] = 0.7f;      // held positive: one toggle
    for (int i = 50; i < 55; i++) x[i] = 1.0f;
    x[60] = -1;                                     // negative: no edge
    x[70] = 2;
    auto y = run("toggleff~", {x}, 1, 100);
    expect_equal(y[0], steps(100, {{10, 1}, {50, 0}, {70, 1}}), "toggleff~");
    // created on: 1 from the very first sample, even though no edge came
    y = run("toggleff~ 1", {x}, 1, 100);
    expect_equal(y[0], steps(100, {{0, 1}, {10, 0}, {50, 1}, {70, 0}}), "toggleff~ 1");
}

// ---- gate2imp~, status~, trighold~ -------------------------------------------------------------

TEST(StepDetectors, Gate2impStatusAndTrighold)
{
    std::vector<float> x(100, 0.0f);
    for (int i = 10; i < 20; i++) x[i] = 0.5f;
    for (int i = 20; i < 30; i++) x[i] = 0.9f;      // no step: already nonzero
    for (int i = 40; i < 45; i++) x[i] = -2.0f;
    auto g = run("gate2imp~", {x}, 1, 100);
    expect_equal(g[0], [] {
        std::vector<float> v(100, 0.0f);
        v[10] = 0.5f, v[40] = -2.0f;
        return v;
    }(), "gate2imp~");
    auto s = run("status~", {x}, 2, 100);
    EXPECT_EQ(where(s[0]), (std::vector<int>{10, 40}));
    EXPECT_EQ(where(s[1]), (std::vector<int>{30, 45}));
    // created on: a first sample at 0 is a turn-off
    s = run("status~ 1", {x}, 2, 100);
    EXPECT_EQ(where(s[0]), (std::vector<int>{10, 40}));
    EXPECT_EQ(where(s[1]), (std::vector<int>{0, 30, 45}));
    auto t = run("trighold~", {x}, 1, 100);
    expect_equal(t[0], steps(100, {{10, 0.5f}, {40, -2.0f}}), "trighold~");

    Runner r("trighold~", {x}, 1);
    r.p.run(64);
    r.p.send(r.in, "clear");
    r.p.run(64);
    std::vector<float> y = r.out(0, 128);
    EXPECT_EQ(y[63], -2.0f);
    EXPECT_EQ(y[64], 0.0f);
}

// ---- above~ ------------------------------------------------------------------------------------

TEST(Above, OneImpulseEachWayPerCrossingOfASine)
{
    const int n = 4800;
    std::vector<float> x(n);
    for (int i = 0; i < n; i++) x[i] = (float)std::sin(2 * M_PI * 100 * i / 48000.0);
    auto y = run("above~ 0.5", {x}, 2, n);
    std::vector<int> up, down;
    for (int i = 0; i < n; i++)
    {
        float p = i ? x[i - 1] : 0.0f;
        if (x[i] > 0.5f && p <= 0.5f) up.push_back(i);
        if (x[i] <= 0.5f && p > 0.5f) down.push_back(i);
    }
    EXPECT_EQ(up.size(), 10u);
    EXPECT_EQ(down.size(), 10u);
    EXPECT_EQ(where(y[0]), up);
    EXPECT_EQ(where(y[1]), down);
}

TEST(Above, SignalThresholdAndNaN)
{
    const float nan = std::nanf("");
    std::vector<float> x = {0.2f, 0.2f, 0.2f, nan, 0.0f, 0.6f}, t = {0.1f, 0.3f, 0.1f, 0, 0, 0.5f};
    auto y = run("above~", {x, t}, 2, 64);
    // 0.2 > 0.1 after 0: up; 0.2 below 0.3 after 0.2 (not above 0.3): nothing;
    // 0.2 > 0.1 after 0.2 (above 0.1 already): nothing; NaN counts as above,
    // after 0.2 > 0: nothing; 0 after NaN (not above): nothing; 0.6 > 0.5
    // after 0: up; 0 after 0.6 > 0: down
    expect_equal(y[0], {1, 0, 0, 0, 0, 1, 0}, "up");
    expect_equal(y[1], {0, 0, 0, 0, 0, 0, 1}, "down");
}

// ---- changed~, changed2~ ----------------------------------------------------------------------

TEST(Changed, EverySampleThatDiffersFromThePrevious)
{
    std::vector<float> x = {0, 0, 1, 1, 1.2f, 3, 3, -1, -1, 0};
    auto y = run("changed~ 0", {x}, 1, 64);
    expect_equal(y[0], {0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0}, "changed~ 0");
    y = run("changed~ 0.5", {x}, 1, 64);
    expect_equal(y[0], {0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0}, "changed~ 0.5");
    y = run("changed~ -4", {x}, 1, 64);     // a negative argument becomes 0
    expect_equal(y[0], {0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0}, "changed~ -4");
    // a negative threshold signal: any difference counts
    std::vector<float> t(10, -1.0f);
    y = run("changed~ 5", {x, t}, 1, 64);
    expect_equal(y[0], {0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0}, "threshold signal -1");
}

TEST(Changed2, DirectionAndItsChanges)
{
    std::vector<float> x = {1, 2, 3, 3, 2, 1, 1, 2, 5, 4};
    auto y = run("changed2~", {x}, 2, 64);
    // (then the source gives 0: still falling, then still)
    expect_equal(y[1], {1, 1, 1, 0, -1, -1, 0, 1, 1, -1, -1, 0}, "direction");
    // an impulse where a non-zero direction differs from the previous one
    expect_equal(y[0], {1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0}, "changes");
}

// ---- lastvalue~ ----------------------------------------------------------------------------------

TEST(Lastvalue, ShowsTheValueBeforeTheLatestChange)
{
    std::vector<float> x = steps(100, {{0, 1}, {30, 2}, {60, 3}});
    x.resize(90);   // then the source gives 0
    auto y = run("lastvalue~", {x}, 1, 100);
    expect_equal(y[0], steps(100, {{0, 0}, {30, 1}, {60, 2}, {90, 3}}), "lastvalue~");
    // the creation value is the current one: a first sample equal to it is
    // no change
    y = run("lastvalue~ 1", {x}, 1, 100);
    expect_equal(y[0], steps(100, {{30, 1}, {60, 2}, {90, 3}}), "lastvalue~ 1");

    // the float inlet sets the current value
    Runner r("lastvalue~", {x}, 1, true);
    r.p.run(64);
    r.p.send(r.in1, "7");
    r.p.run(64);
    std::vector<float> z = r.out(0, 128);
    EXPECT_EQ(z[63], 2.0f);
    EXPECT_EQ(z[64], 7.0f);     // input 3 differs from 7: out 7
    EXPECT_EQ(z[90], 3.0f);
}

// ---- sh~ --------------------------------------------------------------------------------------------

TEST(Sh, TriggerModeSamplesAtRisingCrossings)
{
    const int n = 256;
    std::vector<float> x(n), g(n);
    for (int i = 0; i < n; i++)
    {
        x[i] = (float)i;
        g[i] = (i / 20) % 2 ? 1.0f : 0.0f;   // square: up at 20, 60, 100, ...
    }
    g[50] = 0.5f;                             // at the threshold: not above
    auto y = run("sh~ -tr 0.5", {x, g}, 1, n);
    expect_equal(y[0], steps(n, {{20, 20}, {60, 60}, {100, 100}, {140, 140}, {180, 180},
                                     {220, 220}}), "sh~ -tr 0.5");
    // the mode as third number, with an initial held value
    y = run("sh~ 0.5 -3 1", {x, g}, 1, n);
    expect_equal(y[0], steps(n, {{20, 20}, {60, 60}, {100, 100}, {140, 140}, {180, 180},
                                     {220, 220}}, -3), "sh~ 0.5 -3 1");
    // gate mode follows while above, holds otherwise
    y = run("sh~ 0.5", {x, g}, 1, n);
    std::vector<float> want(n);
    float h = 0;
    for (int i = 0; i < n; i++)
    {
        if (g[i] > 0.5f) h = x[i];
        want[i] = h;
    }
    expect_equal(y[0], want, "sh~ 0.5 gate");
}

TEST(Sh, MessagesActAtTheNextBlock)
{
    std::vector<float> x(256);
    for (int i = 0; i < 256; i++) x[i] = (float)i + 1000;
    Runner r("sh~ 0.5 -1", {x}, 1);       // nothing on the control: holds -1
    r.p.run(64);
    r.p.send(r.in, "bang");               // takes the first sample of the next block
    r.p.run(64);
    r.p.send(r.in, "set 42");
    r.p.run(64);
    r.p.send(r.in, "thresh -1");          // the control (0) is now above: follows
    r.p.run(64);
    std::vector<float> y = r.out(0, 256);
    for (int i = 0; i < 64; i++) ASSERT_EQ(y[i], -1.0f) << i;
    for (int i = 64; i < 128; i++) ASSERT_EQ(y[i], 1064.0f) << i;
    for (int i = 128; i < 192; i++) ASSERT_EQ(y[i], 42.0f) << i;
    for (int i = 192; i < 256; i++) ASSERT_EQ(y[i], x[i]) << i;
}

// "trigger" and "gate" switch the mode between blocks.
TEST(Sh, TriggerAndGateMessagesSwitchTheMode)
{
    const int n = 192;
    std::vector<float> x(n), g(n, 1.0f);
    for (int i = 0; i < n; i++) x[i] = (float)i;
    for (int i = 10; i < 20; i++) g[i] = 0;     // a rising crossing at 20
    for (int i = 74; i < 84; i++) g[i] = 0;     // and at 84
    Runner r("sh~ 0.5", {x, g}, 1);             // gate: follows while above
    r.p.run(64);
    r.p.send(r.in, "trigger");                  // only at the crossing at 84
    r.p.run(64);
    r.p.send(r.in, "gate");                     // follows again
    r.p.run(64);
    std::vector<float> want(n);
    float h = 0;
    for (int i = 0; i < n; i++)
    {
        bool trig = i >= 64 && i < 128;
        if (trig ? (g[i] > 0.5f && (i ? g[i - 1] : 0.0f) <= 0.5f) : g[i] > 0.5f) h = x[i];
        want[i] = h;
    }
    EXPECT_EQ(want[100], 84.0f);
    expect_equal(r.out(0, n), want, "trigger and gate");
}

TEST(Sh, ImproperArgs)
{
    for (const char *box : {"sh~ foo", "sh~ 0.5 -tr", "sh~ -tr -gate"})
    {
        Host::get().clear_console();
        Patch p;
        int o = p.obj(box);
        p.open();
        EXPECT_EQ(p.object(o), nullptr) << box;
        EXPECT_TRUE(Host::get().console_has("sh~: improper args")) << box;
    }
}

// ---- impseq~, sequencer~ ---------------------------------------------------------------------------

TEST(Impseq, FourTriggersWrapWithTheEndOutlet)
{
    std::vector<float> x = pulses(100, {10, 30, 50, 70});
    for (int i = 51; i < 60; i++) x[i] = 1;   // held: a step only at 50
    auto y = run("impseq~ 10 20 30", {x}, 2, 100);
    std::vector<float> want(100, 0.0f);
    want[10] = 10, want[30] = 20, want[50] = 30, want[70] = 10;
    expect_equal(y[0], want, "values");
    EXPECT_EQ(where(y[1]), (std::vector<int>{50}));
    // sequencer~ holds the value between triggers (0 before the first)
    y = run("sequencer~ 10 20 30", {x}, 2, 100);
    expect_equal(y[0], steps(100, {{10, 10}, {30, 20}, {50, 30}, {70, 10}}), "sequencer~");
    EXPECT_EQ(where(y[1]), (std::vector<int>{50}));
    // no arguments: the single value 1, every trigger the end
    y = run("impseq~", {x}, 2, 100);
    EXPECT_EQ(where(y[0]), (std::vector<int>{10, 30, 50, 70}));
    EXPECT_EQ(where(y[1]), (std::vector<int>{10, 30, 50, 70}));
}

TEST(Impseq, BangGotoAndSet)
{
    for (const char *name : {"impseq~", "sequencer~"})
    {
        bool hold = std::string(name) == "sequencer~";
        Runner r(std::string(name) + " 10 20 30", {}, 2);
        r.p.run(64);
        r.p.send(r.in, "bang");       // first sample of block 1: 10
        r.p.run(64);
        r.p.send(r.in, "goto 3");     // 30, the end
        r.p.send(r.in, "bang");
        r.p.run(64);
        r.p.send(r.in, "goto 9");     // past the end: 0 and the end, then back to 10
        r.p.send(r.in, "bang");
        r.p.run(64);
        r.p.send(r.in, "bang");
        r.p.run(64);
        r.p.send(r.in, "set 7 8");    // new list, position 0
        r.p.send(r.in, "bang");
        r.p.run(64);
        r.p.send(r.in, "set");        // no values: the single value 1
        r.p.send(r.in, "bang");
        r.p.run(64);
        std::vector<float> y = r.out(0, 448), e = r.out(1, 448);
        float vals[] = {10, 30, 0, 10, 7, 1};
        float ends[] = {0, 1, 1, 0, 0, 1};
        for (int b = 0; b < 6; b++)
        {
            int s = 64 * (b + 1);
            EXPECT_EQ(y[s], vals[b]) << name << " block " << b + 1;
            EXPECT_EQ(e[s], ends[b]) << name << " block " << b + 1;
            EXPECT_EQ(y[s + 1], hold ? vals[b] : 0.0f) << name << " block " << b + 1;
            EXPECT_EQ(e[s + 1], 0.0f) << name;
        }
    }
}

TEST(Impseq, ListsAreCutAtTenTwentyFourValues)
{
    std::string list = "set";
    for (int i = 1; i <= 1030; i++) list += " " + std::to_string(i);
    std::vector<int> at;
    for (int t = 0; t < 1026; t++) at.push_back(1 + 2 * t);
    Runner r("impseq~", {pulses(2100, at)}, 2);
    r.p.send(r.in, list);
    r.p.run(2100);
    std::vector<float> y = r.out(0, 2100), e = r.out(1, 2100);
    for (int t = 0; t < 1024; t++) ASSERT_EQ(y[at[t]], t + 1.0f) << t;
    EXPECT_EQ(e[at[1023]], 1.0f);
    EXPECT_EQ(y[at[1024]], 1.0f);   // round again
    EXPECT_EQ(y[at[1025]], 2.0f);
    EXPECT_EQ(where(e), (std::vector<int>{at[1023]}));
}

// ---- phaseseq~ ----------------------------------------------------------------------------------------

// Four points on a 1 Hz ramp from 0: the first sample, the passing of each
// point and each wrap to 0 fire.
TEST(Phaseseq, FourPointsOnAOneHertzRampIncludingTheWrap)
{
    const int n = 48000 * 2 + 1000;
    std::vector<float> x(n);
    for (int i = 0; i < n; i++) x[i] = (float)std::fmod(i / 48000.0, 1.0);
    auto y = run("phaseseq~ 0 0.25 0.5 0.75", {x}, 2, n);
    std::vector<int> want;
    int k = 0;
    float pts[] = {0, 0.25f, 0.5f, 0.75f};
    float p = 0;
    std::vector<float> idx(n);
    for (int i = 0; i < n; i++)
    {
        float v = x[i], pt = pts[k];
        bool fire = std::fabs(v - p) > 0.5f ? pt == 0
            : (v == pt || (v > p ? (p < pt && pt < v) : (v < pt && pt < p)));
        if (fire)
        {
            want.push_back(i);
            k = (k + 1) % 4;
        }
        idx[i] = (float)k;
        p = v;
    }
    // 0, 12000, 24000, 36000, 48000 (the wrap), ...
    ASSERT_EQ(want.size(), 9u);
    EXPECT_EQ(want[0], 0);
    EXPECT_EQ(want[4], 48000);
    EXPECT_EQ(want[8], 96000);
    EXPECT_EQ(where(y[0]), want);
    expect_equal(y[1], idx, "next index");
}

TEST(Phaseseq, NoPointsAndSet)
{
    std::vector<float> x(256);
    for (int i = 0; i < 256; i++) x[i] = i / 256.0f;
    Runner r("phaseseq~", {x}, 2);
    r.p.run(64);
    r.p.send(r.in, "set 0.5 0.9");
    r.p.run(192);
    std::vector<float> y = r.out(0, 256), k = r.out(1, 256);
    // no points: both outlets 0; then 0.5 fires at sample 128 exactly, 0.9
    // where the ramp passes it
    EXPECT_EQ(where(y), (std::vector<int>{128, 231}));
    EXPECT_EQ(k[127], 0.0f);
    EXPECT_EQ(k[128], 1.0f);
    EXPECT_EQ(k[231], 0.0f);
}
