// Triggered delays and timed gates: gatedelay~, trig.delay~, trig.delay2~ and
// timed.gate~. Expected outputs are sample positions worked out from the
// rules: an impulse nearest-integer(time x rate / 1000) samples after its
// trigger (one more for trig.delay2~), a gate held for that many samples, a
// delayed gate open from that many samples after its opening to its closing.
#include "orvex_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::built;

namespace {

using Channels = std::vector<std::vector<float>>;

// One-sample pulses: value vals[k] at sample at[k].
std::vector<float> pulses(int n, const std::vector<int> &at, const std::vector<float> &vals)
{
    std::vector<float> v(n, 0.0f);
    for (size_t k = 0; k < at.size(); k++) v[at[k]] = vals[k];
    return v;
}

// value from sample `from` up to (not including) `to`, 0 elsewhere.
std::vector<float> gate(int n, int from, int to, float value)
{
    std::vector<float> v(n, 0.0f);
    for (int i = from; i < to && i < n; i++) v[i] = value;
    return v;
}

// The non-zero samples of a signal, by position.
std::map<int, float> nonzero(const std::vector<float> &v, int n)
{
    std::map<int, float> m;
    for (int i = 0; i < n && i < (int)v.size(); i++)
        if (v[i] != 0) m[i] = v[i];
    return m;
}

std::string show(const std::map<int, float> &m)
{
    std::string s;
    for (auto &e : m) s += " " + std::to_string(e.first) + ":" + std::to_string(e.second);
    return s.empty() ? " (silence)" : s;
}

// A box fed a signal on inlet 0 (and optionally a time signal on inlet 1),
// its outlets probed, run for n samples.
struct Rig
{
    Patch p;
    int box, src;
    std::vector<int> probes;
    std::string in0, in1;
    Rig(const std::string &text, const Channels &in, const Channels &time, int nouts = 1)
    {
        box = p.obj(text);
        src = p.source(in);
        p.connect(src, 0, box, 0);
        if (!time.empty()) p.connect(p.source(time), 0, box, 1);
        for (int o = 0; o < nouts; o++) probes.push_back(p.probe(box, o));
        in0 = p.inlet(box, 0);
        in1 = p.inlet(box, 1);
        p.open();
    }
    std::vector<float> out(int o = 0, int ch = 0) const { return p.samples(probes[o], ch); }
};

// ---- trig.delay~ and trig.delay2~ --------------------------------------------------

struct ImpulseCase
{
    const char *what, *box;
    std::vector<float> in;
    std::map<int, float> want;
};

TEST(TrigDelay, ImpulsesWhereTheRulesPutThem)
{
    REQUIRE_OBJECT("trig.delay~");
    const int n = 4096;
    const std::vector<ImpulseCase> cases = {
        {"a step moves by 480 samples", "trig.delay~ 10", gate(n, 100, n, 0.7f), {{580, 0.7f}}},
        {"time 0 passes the trigger in its sample", "trig.delay~ 0", gate(n, 100, 300, -2),
         {{100, -2}}},
        {"no new trigger while the input stays up", "trig.delay~ 1", gate(n, 10, 2000, 1),
         {{58, 1}}},
        {"nearest integer of 0.51 ms", "trig.delay~ 0.51", pulses(n, {64}, {3}), {{64 + 24, 3}}},
        {"ignore off: the second trigger restarts", "trig.delay~ 10",
         pulses(n, {100, 340}, {1, 0.5f}), {{820, 0.5f}}},
        {"ignore on: the second trigger is dropped", "trig.delay~ 10 1",
         pulses(n, {100, 340}, {1, 0.5f}), {{580, 1}}},
        {"after the impulse a new trigger counts again", "trig.delay~ 10 1",
         pulses(n, {100, 600}, {1, 0.5f}), {{580, 1}, {1080, 0.5f}}},
        {"negative times pass at once", "trig.delay~ -20", pulses(n, {7, 9}, {1, 2}),
         {{7, 1}, {9, 2}}},
    };
    for (const ImpulseCase &c : cases)
    {
        Rig r(c.box, {c.in}, {});
        r.p.run(n);
        EXPECT_EQ(show(nonzero(r.out(), n)), show(c.want)) << c.what;
    }
}

TEST(TrigDelay, IgnoreByMessageAndAShorterTimeReleasesAtOnce)
{
    REQUIRE_OBJECT("trig.delay~");
    const int n = 2048;
    {
        Rig r("trig.delay~ 10", {pulses(n, {100, 340}, {1, 0.5f})}, {});
        r.p.send(r.in0, "ignore 1");
        r.p.run(n);
        EXPECT_EQ(show(nonzero(r.out(), n)), show({{580, 1}}));
        r.p.send(r.in0, "ignore 0");
        r.p.set_source(r.src, {pulses(n, {100, 340}, {1, 0.5f})});
        r.p.clear_probe(r.probes[0]);
        r.p.run(n);
        EXPECT_EQ(show(nonzero(r.out(), n)), show({{820, 0.5f}}));
    }
    {
        // 156 samples after the trigger the time drops to 1 ms (48 samples)
        Rig r("trig.delay~ 10", {pulses(n, {100}, {1})}, {});
        r.p.run(256);
        r.p.send(r.in1, "1");
        r.p.run(n - 256);
        EXPECT_EQ(show(nonzero(r.out(), n)), show({{256, 1}}));
    }
}

TEST(TrigDelay2, OneSampleLaterAndAnyNonZeroSampleStarts)
{
    REQUIRE_OBJECT("trig.delay2~");
    const int n = 4096;
    Host::get().clear_console();
    const std::vector<ImpulseCase> cases = {
        {"one sample after trig.delay~", "trig.delay2~ 10", pulses(n, {100}, {0.7f}),
         {{581, 0.7f}}},
        {"time 0: the next sample", "trig.delay2~", pulses(n, {100}, {2}), {{101, 2}}},
        // a held input starts a new countdown as soon as one ends
        {"a held input repeats", "trig.delay2~ 1", gate(n, 100, 250, 1),
         {{149, 1}, {199, 1}, {249, 1}}},
        {"samples during a countdown start nothing", "trig.delay2~ 10",
         pulses(n, {100, 340}, {1, 0.5f}), {{581, 1}}},
    };
    for (const ImpulseCase &c : cases)
    {
        Rig r(c.box, {c.in}, {});
        r.p.run(n);
        EXPECT_EQ(show(nonzero(r.out(), n)), show(c.want)) << c.what;
    }
    EXPECT_EQ(Host::get().console_count("[trig.delay2]: is deprecated, use just [trig.delay~] now"),
        (int)cases.size());
}

// ---- gatedelay~ --------------------------------------------------------------------------

TEST(GateDelay, OpensLateClosesAtOnce)
{
    REQUIRE_OBJECT("gatedelay~");
    const int n = 64 * 400;
    struct Case
    {
        const char *what, *box;
        std::vector<float> in;
        int from, to;       // where the output holds `value`
        float value;
    };
    const std::vector<Case> cases = {
        {"300 ms gate", "gatedelay~ 100", gate(n, 1000, 1000 + 14400, 0.7f), 1000 + 4800,
         1000 + 14400, 0.7f},
        {"50 ms gate passes nothing", "gatedelay~ 100", gate(n, 1000, 1000 + 2400, 0.7f), 0, 0, 0},
        {"delay 0 follows the gate", "gatedelay~", gate(n, 10, 20, -1), 10, 20, -1},
        {"roundf of 0.01 ms x 48", "gatedelay~ 0.0104", gate(n, 10, 20, 1), 10, 20, 1},
        {"roundf of 0.0105 ms x 48 (0.504)", "gatedelay~ 0.0105", gate(n, 10, 20, 1), 11, 20, 1},
    };
    for (const Case &c : cases)
    {
        Rig r(c.box, {c.in}, {});
        r.p.run(n);
        std::vector<float> got = r.out();
        for (int i = 0; i < n; i++)
            ASSERT_EQ(got[i], i >= c.from && i < c.to ? c.value : 0.0f) << c.what << " sample " << i;
    }
    // a gate that changes value while open keeps the value it opened with
    Rig r("gatedelay~ 1", {[&] { auto v = gate(n, 100, 300, 0.5f); for (int i = 200; i < 300; i++) v[i] = 0.9f; return v; }()}, {});
    r.p.run(400);
    std::vector<float> got = r.out();
    EXPECT_EQ(got[147], 0.0f);
    EXPECT_EQ(got[148], 0.5f);
    EXPECT_EQ(got[250], 0.5f);
    EXPECT_EQ(got[300], 0.0f);
}

// ---- timed.gate~ -------------------------------------------------------------------------

TEST(TimedGate, BangFloatAndSignalTriggers)
{
    REQUIRE_OBJECT("timed.gate~");
    const int n = 64 * 40, len = 960;   // 20 ms at 48 kHz
    // bang and float at the block starting at sample 128, on 3 channels
    for (const char *msg : {"bang", "0.5"})
    {
        Rig r("timed.gate~ 20", Channels(3, std::vector<float>(n, 0.0f)), {}, 2);
        r.p.run(128);
        r.p.send(r.in0, msg);
        r.p.run(n - 128);
        float v = std::string(msg) == "bang" ? 1.0f : 0.5f;
        for (int c = 0; c < 3; c++)
        {
            std::vector<float> got = r.out(0, c);
            for (int i = 0; i < n; i++)
                ASSERT_EQ(got[i], i >= 128 && i < 128 + len ? v : 0.0f) << msg << " ch " << c << " " << i;
            for (float y : r.out(1, c)) ASSERT_EQ(y, 0.0f);
        }
    }
    // a step of 0.8; the input staying up triggers nothing more
    Rig r("timed.gate~ 20", {gate(n, 300, 2000, 0.8f)}, {}, 2);
    r.p.run(n);
    std::vector<float> got = r.out();
    for (int i = 0; i < n; i++) ASSERT_EQ(got[i], i >= 300 && i < 300 + len ? 0.8f : 0.0f) << i;
}

TEST(TimedGate, CollisionsAndRetrigger)
{
    REQUIRE_OBJECT("timed.gate~");
    const int n = 64 * 40, len = 960;
    std::vector<float> in = pulses(n, {100, 500}, {0.8f, 0.3f});
    {
        Rig r("timed.gate~ 20", {in}, {}, 2);
        r.p.run(n);
        std::vector<float> l = r.out(0), rr = r.out(1);
        for (int i = 0; i < n; i++)
        {
            // the collision sample does not count toward the duration
            float want = i >= 100 && i < 100 + len + 1 && i != 500 ? 0.8f : 0.0f;
            ASSERT_EQ(l[i], want) << "left " << i;
            ASSERT_EQ(rr[i], i == 500 ? 0.8f : 0.0f) << "right " << i;
        }
    }
    for (const char *how : {"argument", "message"})
    {
        Rig r(std::string("timed.gate~ 20") + (how[0] == 'a' ? " 1" : ""), {in}, {}, 2);
        if (how[0] == 'm') r.p.send(r.in0, "retrigger 1");
        r.p.run(n);
        std::vector<float> l = r.out(0);
        for (int i = 0; i < n; i++)
        {
            float want = i >= 100 && i < 500 ? 0.8f : (i >= 500 && i < 500 + len ? 0.3f : 0.0f);
            ASSERT_EQ(l[i], want) << how << " " << i;
        }
        for (float y : r.out(1)) ASSERT_EQ(y, 0.0f);
    }
    // "ms" sets the duration (a negative one is ignored). A bang opens a gate
    // in every channel, at 1 where a channel holds no value yet; a second
    // bang during those gates collides in every channel.
    Rig r("timed.gate~ 20", {pulses(n, {64}, {0.25f}), std::vector<float>(n, 0.0f)}, {}, 2);
    r.p.send(r.in0, "ms 2");
    r.p.send(r.in0, "ms -5");
    r.p.run(256);
    r.p.send(r.in0, "bang");
    r.p.run(64);
    r.p.send(r.in0, "bang");
    r.p.run(n - 320);
    std::map<int, float> l0, l1;
    for (int i = 64; i < 64 + 96; i++) l0[i] = 0.25f;
    for (int i = 256; i < 256 + 96 + 1; i++)     // one more for the collision sample
        if (i != 320) l0[i] = 0.25f, l1[i] = 1;
    EXPECT_EQ(show(nonzero(r.out(0, 0), n)), show(l0));
    EXPECT_EQ(show(nonzero(r.out(0, 1), n)), show(l1));
    EXPECT_EQ(show(nonzero(r.out(1, 0), n)), show({{320, 0.25f}}));
    EXPECT_EQ(show(nonzero(r.out(1, 1), n)), show({{320, 1}}));
}

// ---- channels and shared or per-channel times ---------------------------------------------

// Each channel c gets a trigger at 100 + 37 c; the time is shared (1 ms) or
// per channel (c + 1 ms). Impulses, gates and delayed gates land where the
// rules put them, in every channel.
TEST(TrigChannels, SharedAndPerChannelTimes)
{
    const int n = 64 * 20;
    struct Obj
    {
        const char *name;
        int extra;      // trig.delay2~ comes one sample later
        int kind;       // 0 impulse, 1 timed gate, 2 delayed gate
    };
    for (const Obj &o : {Obj{"trig.delay~", 0, 0}, Obj{"trig.delay2~", 1, 0},
             Obj{"timed.gate~", 0, 1}, Obj{"gatedelay~", 0, 2}})
    {
        if (!built(o.name)) continue;
        for (int nch : {1, 3, 8})
            for (bool per : {false, true})
            {
                Channels in, time;
                for (int c = 0; c < nch; c++)
                {
                    int t0 = 100 + 37 * c;
                    in.push_back(o.kind == 2 ? gate(n, t0, t0 + 300, c + 1.0f)
                                             : pulses(n, {t0}, {c + 1.0f}));
                    if (per || c == 0) time.push_back(std::vector<float>(n, per ? c + 1.0f : 1.0f));
                }
                Rig r(o.name, in, time, o.kind == 1 ? 2 : 1);
                r.p.run(n);
                for (int c = 0; c < nch; c++)
                {
                    int t0 = 100 + 37 * c, d = 48 * (per ? c + 1 : 1);
                    std::map<int, float> want;
                    if (o.kind == 0) want[t0 + d + o.extra] = c + 1.0f;
                    if (o.kind == 1)
                        for (int i = t0; i < t0 + d; i++) want[i] = c + 1.0f;
                    if (o.kind == 2)
                        for (int i = t0 + d; i < t0 + 300; i++) want[i] = c + 1.0f;
                    EXPECT_EQ(show(nonzero(r.out(0, c), n)), show(want))
                        << o.name << " " << nch << " channels, " << (per ? "per-channel" : "shared")
                        << " time, channel " << c;
                }
            }
    }
}

TEST(TrigChannels, MismatchSilencesEveryOutlet)
{
    for (const char *name : {"gatedelay~", "trig.delay~", "trig.delay2~", "timed.gate~"})
    {
        if (!built(name)) continue;
        const int n = 256, nouts = std::string(name) == "timed.gate~" ? 2 : 1;
        Host::get().clear_console();
        Channels in(3, std::vector<float>(n, 0.0f));
        for (auto &c : in) c[10] = 1, c[11] = 1;
        Rig r(name, in, Channels(2, std::vector<float>(n, 0.0f)), nouts);
        if (nouts == 2) r.p.send(r.in0, "bang");
        r.p.run(n);
        EXPECT_EQ(Host::get().console_count("[" + std::string(name) + "]: channel sizes mismatch"), 1)
            << name;
        for (int o = 0; o < nouts; o++)
        {
            ASSERT_EQ(r.p.channels(r.probes[o]), 3) << name;
            for (int c = 0; c < 3; c++)
                for (float v : r.out(o, c)) ASSERT_EQ(v, 0.0f) << name << " outlet " << o;
        }
    }
}

// Samples per millisecond come again from the input signal at every DSP
// build: objects made at 48 kHz and run at 44.1 kHz count 441 samples for
// 10 ms.
TEST(TrigChannels, TheRateComesFromTheSignalAtEveryBuild)
{
    const int n = 64 * 30, t0 = 200;
    struct Case
    {
        const char *box;
        int kind;           // 0 impulse, 1 timed gate, 2 delayed gate
        int extra;          // trig.delay2~ comes one sample later
    };
    for (const Case &c : {Case{"trig.delay~ 10", 0, 0}, Case{"trig.delay2~ 10", 0, 1},
             Case{"timed.gate~ 10", 1, 0}, Case{"gatedelay~ 10", 2, 0}})
    {
        std::string name(c.box, strcspn(c.box, " "));
        if (!built(name)) continue;
        Host::get().set_sample_rate(48000);
        std::vector<float> in = c.kind == 2 ? gate(n, t0, t0 + 1000, 0.5f) : pulses(n, {t0}, {0.5f});
        Rig r(c.box, {std::vector<float>(n, 0.0f)}, {}, c.kind == 1 ? 2 : 1);
        Host::get().set_sample_rate(44100);
        r.p.set_source(r.src, {in});
        r.p.clear_probe(r.probes[0]);
        r.p.run(n);
        Host::get().set_sample_rate(48000);
        std::map<int, float> want;
        if (c.kind == 0) want[t0 + 441 + c.extra] = 0.5f;
        if (c.kind == 1)
            for (int i = t0; i < t0 + 441; i++) want[i] = 0.5f;
        if (c.kind == 2)
            for (int i = t0 + 441; i < t0 + 1000; i++) want[i] = 0.5f;
        EXPECT_EQ(show(nonzero(r.out(), n)), show(want)) << c.box;
    }
}

// Channels that stay keep their state when the channel count grows; the new
// ones start idle.
TEST(TrigChannels, StateSurvivesAChannelCountChange)
{
    REQUIRE_OBJECT("trig.delay~");
    const int n = 64 * 30;
    Patch p;
    int box = p.obj("trig.delay~ 20");
    int src = p.source({pulses(n, {100}, {1})});
    p.connect(src, 0, box, 0);
    int pr = p.probe(box);
    p.open();
    p.run(256);
    // the pending impulse of channel 1 (due at 1060) survives the rebuild
    p.set_source(src, {std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)});
    p.run(n - 256);
    std::vector<float> a = p.samples(pr, 0);
    ASSERT_EQ(p.channels(pr), 2);
    int ones = 0;
    for (float v : a) ones += v == 1.0f;
    EXPECT_EQ(ones, 1);
    for (float v : p.samples(pr, 1)) ASSERT_EQ(v, 0.0f);
}

} // namespace
