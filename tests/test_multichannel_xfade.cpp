// Crossfading selectors and gates: xfade~, xfade.mc~, xselect~, xselect.mc~,
// xgate~, xgate.mc~, xselect2~, xselect2.mc~, xgate2~ and xgate2.mc~.
// Expected signals come from the laws written out here in double precision:
// the cosine/sine (or linear) crossfade, per-candidate fade counters stepped
// in the order each object steps them with a quarter-sine gain, and the
// sliding half-sine window. Messages arrive between blocks in the same
// places in the object and in the reference.
#include "orvex_host.h"
#include "orvex_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::built;
using orvex_test::SampleRate;
using orvex_test::noise;

namespace {

using Channels = std::vector<std::vector<float>>;
using Signal = std::vector<std::vector<double>>;

const double kPi = 3.14159265358979323846;

// Both ends are included, so the step is (to - from) / (n - 1): ramp(256, -1.5, 1.5) moves by
// 3/255 a sample. n must be at least 2, because n = 1 would divide zero by zero.
std::vector<float> ramp(int n, float from, float to)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; i++) v[i] = from + (to - from) * i / (n - 1);
    return v;
}

// Every sample within tol (relative above magnitude 1); names the first
// that differs.
::testing::AssertionResult close(const std::vector<float> &got, const std::vector<double> &want,
    double tol = 2e-6)
{
    // Too few samples is a failure in its own right and also keeps got[i] in range below. Extra
    // samples in got are ignored.
    if (got.size() < want.size())
        return ::testing::AssertionFailure() << "only " << got.size() << " of " << want.size()
                                             << " samples";
    for (size_t i = 0; i < want.size(); i++)
    {
        double w = want[i], g = got[i];
        // The comparison is written as a negated <= so that a NaN in the output fails too; a plain
        // > would let it through.
        if (!(std::fabs(g - w) <= tol * std::max(1.0, std::fabs(w))))
            return ::testing::AssertionFailure() << "sample " << i << " is " << g << ", expected "
                                                 << w;
    }
    return ::testing::AssertionSuccess();
}

// ---- crossfade law ------------------------------------------------------------------

// Gains of A and B at mix m: q = (m + 1) / 2 linear; equal power: cos and sin
// of (m + 1) / 8 of a turn.
void xfade_gains(double m, bool lin, double *ga, double *gb)
{
    // Mixes beyond -1 and 1 hold the end gains. The ramps from -1.5 to 1.5 in the cases below rely
    // on this clamp at both ends.
    m = std::min(1.0, std::max(-1.0, m));
    if (lin)
    {
        // A mix of -0.5 gives q = 0.25, so A keeps 0.75 and B gets 0.25.
        double q = (m + 1) * 0.5;
        *ga = 1 - q;
        *gb = q;
    }
    else
    {
        // q runs from 0 to 0.125 at the centre and 0.25 at the end, so the angle covers a quarter
        // turn. At mix 0 both gains are cos(pi/4) = sin(pi/4) = 0.7071, and their squares add up
        // to 1.
        double q = (m + 1) * 0.125;
        *ga = std::cos(2 * kPi * q);
        *gb = std::sin(2 * kPi * q);
    }
}

// A box with k pairs has set A on inlets 0 to k - 1, set B on inlets k to 2k - 1 and the mix on
// inlet 2k. Outlet o crossfades inlet o with inlet k + o.
struct XfadeCase
{
    const char *box;
    int k;
    bool lin;
    std::vector<float> mix;     // empty: the mix from the box (given as fixed)
    float fixed;
};

TEST(Xfade, BothLawsAgainstTheReference)
{
    REQUIRE_OBJECT("xfade~");
    const int n = 256;
    const std::vector<XfadeCase> cases = {
        {"xfade~ 2", 2, false, std::vector<float>(n, -1.0f), 0},
        {"xfade~ 2", 2, false, std::vector<float>(n, 0.0f), 0},
        {"xfade~ -lin 2", 2, true, std::vector<float>(n, 0.0f), 0},
        {"xfade~ -lin 2", 2, true, std::vector<float>(n, -1.0f), 0},
        {"xfade~ 3", 3, false, ramp(n, -1.5f, 1.5f), 0},
        {"xfade~ -lin 3", 3, true, ramp(n, -1.5f, 1.5f), 0},
        {"xfade~ foo 1 0.5", 1, false, {}, 0.5f},   // another symbol is passed over
        {"xfade~ -lin 1 -0.5", 1, true, {}, -0.5f},
        {"xfade~ 1", 1, false, {}, 0.0f},
    };
    for (const XfadeCase &c : cases)
    {
        Patch p;
        int box = p.obj(c.box);
        std::vector<std::vector<float>> ins;
        for (int i = 0; i < 2 * c.k; i++)
        {
            // Each inlet gets its own noise, so an inlet wired to the wrong pair or side shows up
            // as a mismatch.
            ins.push_back(noise(n, 7 + i));
            p.connect(p.source({ins.back()}), 0, box, i);
        }
        // With no signal on the mix inlet the object has to work from the number in its box, which
        // is what the cases with an empty mix check.
        if (!c.mix.empty()) p.connect(p.source({c.mix}), 0, box, 2 * c.k);
        std::vector<int> probes;
        for (int o = 0; o < c.k; o++) probes.push_back(p.probe(box, o));
        p.open();
        ASSERT_NE(p.object(box), nullptr) << c.box;
        p.run(n);
        for (int o = 0; o < c.k; o++)
        {
            std::vector<double> want(n);
            for (int i = 0; i < n; i++)
            {
                double ga, gb;
                xfade_gains(c.mix.empty() ? c.fixed : c.mix[i], c.lin, &ga, &gb);
                want[i] = ins[o][i] * ga + ins[c.k + o][i] * gb;
            }
            EXPECT_TRUE(close(p.samples(probes[o]), want)) << c.box << " outlet " << o;
        }
    }
}

// The first 64 samples must equal A bit for bit, since mix -1 gives gains of exactly 1 and 0. The
// rest expects 0.5 of each input, which only the linear law gives at mix 0; the default law would
// give 0.7071 of each.
TEST(Xfade, MixMinusOneGivesSetAExactlyAndLinSwitchesTheLaw)
{
    REQUIRE_OBJECT("xfade~");
    const int n = 128;
    Patch p;
    int box = p.obj("xfade~ 1 -1");
    auto a = noise(n, 3), b = noise(n, 4);
    p.connect(p.source({a}), 0, box, 0);
    p.connect(p.source({b}), 0, box, 1);
    int pr = p.probe(box);
    std::string in = p.inlet(box, 0), mix = p.inlet(box, 2);
    p.open();
    p.run(64);
    // Both messages go in between the two stretches, so the new mix and the new law start together
    // at sample 64.
    p.send(mix, "0");
    p.send(in, "lin 1");
    p.run(64);
    std::vector<float> got = p.samples(pr);
    for (int i = 0; i < 64; i++) ASSERT_EQ(got[i], a[i]) << i;
    for (int i = 64; i < n; i++) ASSERT_NEAR(got[i], 0.5 * a[i] + 0.5 * b[i], 2e-7) << i;
}

TEST(XfadeMc, ChannelByChannelAndTheMismatch)
{
    REQUIRE_OBJECT("xfade.mc~");
    const int n = 192;
    for (bool lin : {false, true})
    {
        Patch p;
        int box = p.obj(lin ? "xfade.mc~ -lin" : "xfade.mc~");
        Channels a, b;
        for (int c = 0; c < 3; c++) a.push_back(noise(n, 10 + c)), b.push_back(noise(n, 20 + c));
        std::vector<float> mix = ramp(n, -1.2f, 1.2f);
        p.connect(p.source(a), 0, box, 0);
        p.connect(p.source(b), 0, box, 1);
        p.connect(p.source({mix}), 0, box, 2);
        int pr = p.probe(box);
        p.open();
        p.run(n);
        ASSERT_EQ(p.channels(pr), 3);
        for (int c = 0; c < 3; c++)
        {
            std::vector<double> want(n);
            for (int i = 0; i < n; i++)
            {
                double ga, gb;
                xfade_gains(mix[i], lin, &ga, &gb);
                want[i] = a[c][i] * ga + b[c][i] * gb;
            }
            EXPECT_TRUE(close(p.samples(pr, c), want)) << "lin " << lin << " channel " << c;
        }
    }
    // Clearing first makes the count below cover the mismatched patch alone.
    Host::get().clear_console();
    Patch p;
    int box = p.obj("xfade.mc~ 0.5");
    p.connect(p.source({noise(128, 1), noise(128, 2), noise(128, 3)}), 0, box, 0);
    p.connect(p.source({noise(128, 4), noise(128, 5)}), 0, box, 1);
    int pr = p.probe(box);
    p.open();
    p.run(128);
    // The stretch is two blocks of 64 samples long, so a count of 1 also shows that the message is
    // not repeated for each block.
    EXPECT_EQ(Host::get().console_count("[xfade.mc~]: channel sizes mismatch"), 1);
    // On a mismatch of 3 against 2 channels the outlet still has the 3 channels of the first
    // input, but they are silent.
    ASSERT_EQ(p.channels(pr), 3);
    for (int c = 0; c < 3; c++)
        for (float v : p.samples(pr, c)) ASSERT_EQ(v, 0.0f);
}

// ---- timed fades --------------------------------------------------------------------

// Counters per candidate, moving toward their targets one step at a time;
// gain sin(pi/2 * counter / L), 1 from L on.
struct Fades
{
    // active holds the target of each candidate (1 up, 0 down) and counter its place in the fade.
    // select() changes only active, so a fade that is interrupted turns round from where it
    // stands.
    std::vector<int> active, counter;
    // The fade length L in steps, not in samples: an object that steps more than once per frame
    // finishes in fewer samples. It need not be a whole number, but it stays at 1 or more so that
    // gain() can divide by it.
    double len = 1;
    double khz;
    // The selection made last, after clamping; 0 stands for none. select() needs it to know which
    // candidate to release.
    int prev = 0;
    std::vector<std::pair<int, long>> done;     // (candidate from 1, step number)
    long steps = 0;

    Fades(int size, double sr, double ms) : active(size), counter(size)
    {
        // Rounding to float matters to the last digit: 44.1 becomes slightly less, so 100 ms gives
        // a len just under 4411, and a counter still needs 4411 steps to reach it.
        khz = (float)(sr * 0.001);
        // The extra step makes a time of 0 or less give len 1, so a fade then completes in a
        // single step.
        len = std::max(ms, 0.0) * khz + 1;
    }
    void select(double f, int limit, std::function<long(int)> entry = nullptr)
    {
        // Values below 1 select nothing and fractions are cut off. With a limit of 3, a 9 becomes
        // 3; a limit of 0 means no upper bound, and then the size check on entry() keeps the index
        // in range.
        int s = f < 1 ? 0 : (limit > 0 && f > limit ? limit : (int)f);
        if (!entry) entry = [](int v) { return (long)v - 1; };
        // Selecting the same candidate again must leave its fade alone.
        if (s == prev) return;
        // A selection whose entry lies beyond the table starts nothing, yet the next line still
        // releases the previous one, so the output fades to silence.
        if (s >= 1 && entry(s) < (long)active.size()) active[entry(s)] = 1;
        if (prev >= 1 && entry(prev) < (long)active.size()) active[entry(prev)] = 0;
        prev = s;
    }
    void time(double ms)
    {
        rescale(std::max(ms, 0.0) * khz + 1);
    }
    void rescale(double nl)
    {
        if (nl < 1) nl = 1;
        if (nl == len) return;
        // Keeping counter / len the same keeps the gain nearly the same across a change of time.
        // From len 4411 to 1765, a counter of 1280 becomes (int)512.17 = 512. The cut to a whole
        // number can move it by up to one step.
        for (int &c : counter)
            if (c) c = (int)(c / len * nl);
        len = nl;
    }
    void step(int k)
    {
        if (active[k])
        {
            // Counting stops at the first whole number that is not below len, and a later fade-out
            // starts from there.
            if (counter[k] < len) counter[k]++;
        }
        else if (counter[k] > 0 && --counter[k] == 0)
            done.push_back({k + 1, steps});
    }
    double gain(int k) const
    {
        // The test for len or more returns exactly 1 and also covers a counter left above a len
        // that has shrunk, where the sine would start to fall again.
        return counter[k] >= len ? 1.0 : std::sin(kPi / 2 * counter[k] / len);
    }
};

// A message to the object before the block that starts at sample `at`.
struct Event
{
    // Events must be sorted and lie on multiples of 64. The test loops compare with the block
    // start for equality, so one at any other sample would never be sent and would hold back those
    // after it.
    int at;
    std::string text;
};

TEST(Xselect, FadesBetweenInputsAndReportsEachFadeOut)
{
    REQUIRE_OBJECT("xselect~");
    SampleRate sr(44100);
    const int n = 64 * 300;
    struct Case
    {
        const char *what, *box;
        int nin;
        double ms;
        int init;
        std::vector<Event> events;
    };
    // In the reversal, 2240 steps take input 1 from 4411 down to 2171 and input 2 up to 2240, and
    // both turn there. In the time 0 case, a counter of 64 rescales to (int)(64 / 4411) = 0, and
    // the next step brings it to full. In the last case foo takes the place of the time, which
    // then counts as 0.
    const std::vector<Case> cases = {
        {"1 to 2 over 4411 samples", "xselect~ 3 100 1", 3, 100, 1, {{5120, "2"}}},
        {"reversal halfway", "xselect~ 3 100 1", 3, 100, 1, {{5120, "2"}, {5120 + 2240, "1"}}},
        {"time 0 switches in one sample", "xselect~ 3 100 1", 3, 100, 1,
         {{64, "time 0"}, {640, "2"}, {1280, "3"}}},
        {"time rescales a fade in progress", "xselect~ 3 100 1", 3, 100, 1,
         {{5120, "2"}, {6400, "time 40"}, {7680, "time 300"}}},
        {"9 selects the last input, -1 none", "xselect~ 3 20", 3, 20, 0,
         {{0, "9"}, {2560, "-1"}}},
        {"symbols keep their place", "xselect~ 2 foo 2", 2, 0, 2, {{640, "1"}, {1280, "0"}}},
    };
    for (const Case &c : cases)
    {
        Patch p;
        int box = p.obj(c.box);
        Channels ins;
        for (int k = 0; k < c.nin; k++)
        {
            ins.push_back(noise(n, 30 + k));
            p.connect(p.source({ins.back()}), 0, box, k);
        }
        int pr = p.probe(box);
        p.sink(box, 1);
        std::string in = p.inlet(box, 0);
        p.open();
        ASSERT_NE(p.object(box), nullptr) << c.box;
        // Dropping what was recorded so far leaves just the messages that the blocks below
        // produce.
        Host::get().messages().clear();
        Fades ref(c.nin, 44100, c.ms);
        // The counters start at 0, so the selection given in the box fades in from silence too
        // rather than starting at full gain.
        ref.select(c.init, c.nin);
        std::vector<double> want(n);
        std::vector<std::string> want_msgs, got_msgs;
        size_t ev = 0;
        for (int b = 0; b < n; b += 64)
        {
            // The object and the reference get each message at the same point, before the block is
            // computed. Moving this after either of them would shift that side by 64 samples.
            for (; ev < c.events.size() && c.events[ev].at == b; ev++)
            {
                const std::string &t = c.events[ev].text;
                p.send(in, t);
                if (t.rfind("time ", 0) == 0) ref.time(std::stod(t.substr(5)));
                else ref.select(std::stod(t), c.nin);
            }
            // The length of the done list before the block marks which fade-outs finish during it,
            // so each can be labelled with its block.
            size_t ndone = ref.done.size();
            for (int i = b; i < b + 64; i++)
            {
                double sum = 0;
                for (int k = 0; k < c.nin; k++)
                {
                    // The step comes before the gain, so the first sample of a fade already has
                    // counter 1 and a fade of L steps reaches full gain on its Lth sample.
                    ref.step(k);
                    sum += ins[k][i] * ref.gain(k);
                }
                want[i] = sum;
            }
            for (size_t d = ndone; d < ref.done.size(); d++)
                want_msgs.push_back("block " + std::to_string(b) + ": o1: list " +
                                    std::to_string(ref.done[d].first) + " 0");
            size_t before = Host::get().messages().size();
            p.run(64);
            // The block number is part of the compared text, so a list that arrives one block
            // early or late fails even when its contents are right.
            for (size_t m = before; m < Host::get().messages().size(); m++)
                got_msgs.push_back("block " + std::to_string(b) + ": " +
                                   Host::get().messages()[m].text());
        }
        EXPECT_TRUE(close(p.samples(pr), want)) << c.what;
        EXPECT_EQ(got_msgs, want_msgs) << c.what;
    }
}

TEST(Xselect, TheFirstFadeTakes4411SamplesAndEndsWithTheList)
{
    REQUIRE_OBJECT("xselect~");
    SampleRate sr(44100);
    Patch p;
    int box = p.obj("xselect~ 3 100 1");
    p.connect(p.source({std::vector<float>(20000, 1.0f)}), 0, box, 0);
    p.connect(p.source({std::vector<float>(20000, 2.0f)}), 0, box, 1);
    int pr = p.probe(box);
    p.sink(box, 1);
    std::string in = p.inlet(box, 0);
    p.open();
    Host::get().messages().clear();
    // 5120 samples are more than the 4411 of the opening fade, so input 1 is at full gain when the
    // switch arrives.
    p.run(5120);
    p.send(in, "2");
    p.run(4416);    // the fade ends 4411 samples in, inside this stretch
    ASSERT_EQ(Host::get().messages().size(), 1u);
    EXPECT_EQ(Host::get().messages()[0].text(), "o1: list 1 0");
    std::vector<float> got = p.samples(pr);
    EXPECT_EQ(got[5119], 1.0f);                 // input 1 in full
    EXPECT_EQ(got[5120 + 4410], 2.0f);          // input 2 in full, input 1 gone
    // Sample 4409 of the fade comes after 4410 steps. Input 1 is then at counter 1 with a gain of
    // about 0.00036, while input 2 falls short of 2 by far less, so the sum is just above 2. One
    // step later input 1 is at 0 and input 2 at exactly 2.
    EXPECT_GT(got[5120 + 4409], 2.0f);          // input 1 still sounded one sample before
}

// The fades step frame by frame, once per input channel of each frame (as
// xgate.mc~ steps them): every channel of a frame gets nearly the same gain,
// and no channel's gain jumps at a block boundary.
TEST(Xgate, FadesStepFrameByFrameOverTheChannels)
{
    REQUIRE_OBJECT("xgate~");
    const int n = 64 * 40, h = 2;
    Patch p;
    // Two input channels mean two steps per frame, so the 97 steps are done within 49 frames.
    int box = p.obj("xgate~ 3 2 1");        // L = 97 steps at 48 kHz
    Channels in = {noise(n, 40), noise(n, 41)};
    p.connect(p.source(in), 0, box, 0);
    std::vector<int> probes;
    for (int o = 0; o < 3; o++) probes.push_back(p.probe(box, o));
    p.sink(box, 3);
    std::string inl = p.inlet(box, 0);
    p.open();
    Host::get().messages().clear();
    Fades ref(3, 48000, 2);
    ref.select(1, 3);
    // The time message comes 64 frames, or 128 steps, after the switch to 2, when that fade is
    // over. The full counter of 97 must become 25 (0.5 * 48 + 1), so that the last fade-out takes
    // 25 steps.
    const std::vector<Event> events = {{640, "3"}, {1280, "2"}, {1344, "time 0.5"}, {1920, "0"}};
    Signal want(3 * h, std::vector<double>(n));
    size_t ev = 0;
    for (int b = 0; b < n; b += 64)
    {
        for (; ev < events.size() && events[ev].at == b; ev++)
        {
            p.send(inl, events[ev].text);
            // The value is written out because the event list has one time message; a different
            // time there needs the same change here.
            if (events[ev].text.rfind("time ", 0) == 0) ref.time(0.5);
            else ref.select(std::stod(events[ev].text), 3);
        }
        for (int i = b; i < b + 64; i++)
            for (int c = 0; c < h; c++)
                for (int k = 0; k < 3; k++)
                {
                    ref.step(k);
                    // Outlet k has h channels, stored from k * h on. Channel 1 of a frame is one
                    // step further into the fade than channel 0, so the order of the loops over c
                    // and k is part of the expected result.
                    want[k * h + c][i] = in[c][i] * ref.gain(k);
                }
        p.run(64);
    }
    for (int o = 0; o < 3; o++)
    {
        ASSERT_EQ(p.channels(probes[o]), h);
        for (int c = 0; c < h; c++)
            EXPECT_TRUE(close(p.samples(probes[o], c), want[o * h + c]))
                << "outlet " << o << " channel " << c;
    }
    std::vector<std::string> got, exp;
    for (auto &m : Host::get().messages()) got.push_back(m.text());
    for (auto &d : ref.done) exp.push_back("o3: list " + std::to_string(d.first) + " 0");
    EXPECT_EQ(got, exp);
    // Gates 1, 3 and 2 are released in turn. The fixed count guards against both lists being empty
    // and so comparing equal.
    EXPECT_EQ(exp.size(), 3u);
}

TEST(XgateMc, GroupsOfTheInputChannelsAndTheNMessage)
{
    REQUIRE_OBJECT("xgate.mc~");
    const int n = 64 * 30, h = 3;
    Patch p;
    int box = p.obj("xgate.mc~ 2 1 2");     // L = 49 steps
    Channels in = {noise(n, 50), noise(n, 51), noise(n, 52)};
    p.connect(p.source(in), 0, box, 0);
    int pr = p.probe(box);
    std::string inl = p.inlet(box, 0);
    p.open();
    Fades ref(2, 48000, 1);
    ref.select(2, 2);
    // The single outlet carries the gates one after the other: with 3 input channels, gate 1 is
    // channels 0 to 2 and gate 2 is channels 3 to 5.
    Signal want(2 * h, std::vector<double>(n));
    for (int b = 0; b < n; b += 64)
    {
        if (b == 640) p.send(inl, "1"), ref.select(1, 2);
        // With two gates the 7 is clamped to gate 2 in the reference, so this is an ordinary
        // switch back and not silence.
        if (b == 1280) p.send(inl, "7"), ref.select(7, 2);
        for (int i = b; i < b + 64; i++)
            for (int c = 0; c < h; c++)
                for (int k = 0; k < 2; k++)
                {
                    ref.step(k);
                    want[k * h + c][i] = in[c][i] * ref.gain(k);
                }
        p.run(64);
    }
    ASSERT_EQ(p.channels(pr), 2 * h);
    for (int c = 0; c < 2 * h; c++)
        EXPECT_TRUE(close(p.samples(pr, c), want[c])) << "channel " << c;
    p.send(inl, "n 4");
    p.run(128);
    EXPECT_EQ(p.channels(pr), 4 * h);
    // The number of gates is capped at 512, which for 3 input channels gives 1536 outlet channels.
    p.send(inl, "n 1e9");
    p.run(64);
    EXPECT_EQ(p.channels(pr), 512 * h);
}

TEST(XselectMc, GroupsOfChannels)
{
    REQUIRE_OBJECT("xselect.mc~");
    const int n = 64 * 30, nin = 6;
    struct Case
    {
        const char *box;
        int g;
        double ms;
        int init;
        std::vector<Event> events;
    };
    // Without -n the group size g is 1. 1300 / 64 * 64 + 64 is whole-number arithmetic and gives
    // 1344, the block after 1280. In the second case, 9 selects a channel beyond the six inputs,
    // so channel 6 fades out and nothing replaces it.
    const std::vector<Case> cases = {
        {"xselect.mc~ -n 2 1 1", 2, 1, 1, {{640, "2"}, {1280, "3"}, {1300 / 64 * 64 + 64, "1"}}},
        {"xselect.mc~ 2 4", 1, 2, 4, {{640, "6"}, {1280, "9"}}},
        {"xselect.mc~ -n 4 1 2", 4, 1, 2, {{640, "1"}}},     // group 2 runs past the input
        // a new time leaves the counters where they are: against the new L
        // a fade in progress jumps, a counter beyond it holds gain 1
        {"xselect.mc~ -n 2 3 1", 2, 3, 1, {{640, "2"}, {704, "time 1"}, {1280, "time 6"}}},
        {"xselect.mc~ 20 1", 1, 20, 1, {{640, "2"}, {704, "time 2"}}},
        // as wide as the input: the outlet may get the input's memory
        {"xselect.mc~ -n 6 1 1", 6, 1, 1, {{640, "0"}, {1280, "1"}}},
    };
    for (const Case &c : cases)
    {
        Patch p;
        int box = p.obj(c.box);
        Channels in;
        for (int k = 0; k < nin; k++) in.push_back(noise(n, 60 + k));
        p.connect(p.source(in), 0, box, 0);
        int pr = p.probe(box);
        std::string inl = p.inlet(box, 0);
        p.open();
        const int g = c.g;
        // A group is known by its first channel: with g = 2, group 3 starts at index 4. Just that
        // entry of the table fades, and the group's other channels share its gain.
        auto entry = [g](int s) { return (long)g * (s - 1); };
        Fades ref(512, 48000, 0);
        double ms = c.ms;
        // The limit of 0 turns the clamp off, because this object treats a selection past the end
        // as silence and not as the last group.
        ref.select(c.init, 0, entry);
        Signal want(g, std::vector<double>(n));
        size_t ev = 0;
        for (int b = 0; b < n; b += 64)
        {
            for (; ev < c.events.size() && c.events[ev].at == b; ev++)
            {
                const std::string &t = c.events[ev].text;
                p.send(inl, t);
                // Only the time is stored. In the -n 2 3 1 case, 128 steps after the switch the
                // new group is at 128 of 144 and the old one at 16. When L drops to 48 the new one
                // is at gain 1 at once, and the old one jumps from about 0.17 to sin(pi/6) = 0.5.
                if (t.rfind("time ", 0) == 0) ms = std::stod(t.substr(5));
                else ref.select(std::stod(t), 0, entry);
            }
            // L from the time and the rate at every block; the counters are
            // not rescaled
            double nl = (float)(ms * (float)ref.khz);
            // There is no extra step here: 1 ms at 48 kHz gives 48, where the constructor of Fades
            // would give 49. A time of 0 falls back to 1.
            ref.len = nl > 0 ? nl : 1;
            for (int i = b; i < b + 64; i++)
                for (int o = 0; o < g; o++)
                {
                    double sum = 0;
                    for (int k = 0; k < nin; k++)
                    {
                        // Each candidate steps once per outlet channel in a frame, so with g = 2 a
                        // length of 48 is over in 24 samples. This happens before the test below,
                        // since channels that make no sound still have to count.
                        ref.step(k);
                        // The bound cuts off a group that runs past the input. With g = 4, group 2
                        // starts at index 4 of 6 inputs, so outlet channels 0 and 1 sound and 2
                        // and 3 stay silent.
                        if (ref.counter[k] && o + k < nin) sum += in[o + k][i] * ref.gain(k);
                    }
                    want[o][i] = sum;
                }
            p.run(64);
        }
        ASSERT_EQ(p.channels(pr), g) << c.box;
        for (int o = 0; o < g; o++)
            EXPECT_TRUE(close(p.samples(pr, o), want[o])) << c.box << " channel " << o;
    }
}

TEST(XselectMc, TheNMessageSetsTheOutletWidth)
{
    REQUIRE_OBJECT("xselect.mc~");
    Patch p;
    int box = p.obj("xselect.mc~ 0 1");
    p.connect(p.source({noise(256, 1), noise(256, 2), noise(256, 3), noise(256, 4)}), 0, box, 0);
    int pr = p.probe(box);
    std::string inl = p.inlet(box, 0);
    p.open();
    p.run(64);
    // The outlet is as wide as the group, not as the four-channel input, and a group size was not
    // given in the box.
    EXPECT_EQ(p.channels(pr), 1);
    p.send(inl, "n 3.7");
    p.run(64);
    EXPECT_EQ(p.channels(pr), 3);
    // Fractions are cut off, so 3.7 gave 3 above, and anything below 1 acts as 1.
    p.send(inl, "n -4");
    p.run(64);
    EXPECT_EQ(p.channels(pr), 1);
}

// The group that fades out is the one the previous selection started, also
// when the group size changed in between.
TEST(XselectMc, ANewGroupSizeLeavesNoGroupStuck)
{
    REQUIRE_OBJECT("xselect.mc~");
    const int n = 64 * 6;
    Patch p;
    int box = p.obj("xselect.mc~ 0 2");
    std::vector<std::vector<float>> in;
    // Channel c holds 2^c, so a sum tells which channels are in it.
    for (int c = 0; c < 6; c++) in.push_back(std::vector<float>(n, (float)(1 << c)));
    p.connect(p.source(in), 0, box, 0);
    int pr = p.probe(box);
    std::string inl = p.inlet(box, 0);
    p.open();
    p.run(64);
    EXPECT_EQ(p.samples(pr, 0)[63], 2.0f);      // channel 2 of 6
    p.send(inl, "n 2");
    p.run(64);
    p.send(inl, "3");                           // group 3 of 2: channels 5 and 6
    p.run(128);
    ASSERT_EQ(p.channels(pr), 2);
    // If channel 2 of the old selection had kept sounding as the start of a group of two, the sums
    // would be 16 + 2 and 32 + 4. With a time of 0 the switch is over well before the last sample,
    // so exact equality is fair.
    EXPECT_EQ(p.samples(pr, 0).back(), 16.0f);
    EXPECT_EQ(p.samples(pr, 1).back(), 32.0f);
}

// Made at 48 kHz and run at 44.1 kHz: xselect~ takes the new rate at the
// DSP build but keeps its fade length until "time" (100 ms: 4801 samples,
// then 4411); xgate.mc~ keeps the rate it was made at (4801 samples after
// "time" too); xselect.mc~ finds L from the new rate every block (4410).
TEST(TimedFades, TheSampleRateAtCreationAndAtDsp)
{
    const int n = 64 * 250;
    struct Case
    {
        const char *box;
        double len0;        // L while running at 44.1 kHz
        double len1;        // L after "time 100"
    };
    const double k441 = (float)(44100 * 0.001);
    const std::vector<Case> cases = {
        {"xselect~ 2 100 1", 4801, 100 * k441 + 1},
        {"xgate.mc~ 2 100 1", 4801, 4801},
        {"xselect.mc~ 100 1", (float)(100 * (float)k441), (float)(100 * (float)k441)},
    };
    for (const Case &c : cases)
    {
        std::string name(c.box, strcspn(c.box, " "));
        if (!built(name)) continue;
        const bool gate = name == "xgate.mc~";
        // The order matters: the object is made and opened at 48 kHz, and the rate changes to 44.1
        // kHz after that, before any block has run.
        Host::get().set_sample_rate(48000);
        Patch p;
        int box = p.obj(c.box);
        Channels in = {noise(n, 1), noise(n, 2)};
        int src = p.source({std::vector<float>(64, 0.0f)});
        p.connect(src, 0, box, 0);
        if (name == "xselect~") p.connect(p.source({in[1]}), 0, box, 1);
        int pr = p.probe(box);
        std::string inl = p.inlet(box, 0);
        p.open();
        SampleRate sr(44100);
        // The placeholder source was silent. Now xselect~ gets its first input, xgate.mc~ one
        // channel to distribute, and xselect.mc~ both channels as its candidates.
        p.set_source(src, name == "xselect~" ? Channels{in[0]} : (gate ? Channels{in[0]} : in));
        // The probe starts afresh so that its sample 0 is sample 0 of the reference.
        p.clear_probe(pr);
        Fades ref(2, 48000, 0);
        // The length passed to the constructor does not matter, as it is replaced here while the
        // counters are still 0.
        ref.len = c.len0;
        ref.select(1, 2);
        Signal want(2, std::vector<double>(n));
        for (int b = 0; b < n; b += 64)
        {
            // By now 6400 samples have run, more than the longest opening fade of 4801, so the
            // switch starts from full gain.
            if (b == 64 * 100)
            {
                p.send(inl, "time 100");
                // For the two .mc~ cases the length is unchanged and this does nothing. For
                // xselect~ the full counter of 4801 becomes (int)4410.9998 = 4410, one below the
                // new full count.
                ref.rescale(c.len1);
                p.send(inl, "2");
                ref.select(2, 2);
            }
            for (int i = b; i < b + 64; i++)
            {
                double sum = 0;
                // With one input channel for the gate and a group size of 1 for the selector, each
                // of the three objects steps a candidate once per sample, so one loop serves them
                // all.
                for (int k = 0; k < 2; k++)
                {
                    ref.step(k);
                    if (gate) want[k][i] = in[0][i] * ref.gain(k);
                    else sum += in[k][i] * ref.gain(k);
                }
                if (!gate) want[0][i] = sum;
            }
            p.run(64);
        }
        for (int o = 0; o < (gate ? 2 : 1); o++)
            EXPECT_TRUE(close(p.samples(pr, o), want[o])) << c.box << " channel " << o;
    }
}

// Declared here because the test below needs it before its definition in the section on the
// positional window.
double window_gain(double p, double s, int n, int j, bool index, bool circular);

// The input's channel count changes between DSP builds while fades run:
// the fade state carries on, the copy buffer of xgate.mc~ follows the new
// count, xselect.mc~ keeps 512 fade entries whatever the input carries, and
// xselect2.mc~'s window grows with its candidates.
TEST(MultichannelFades, ChannelCountsChangingBetweenBuilds)
{
    const int seg = 64 * 6;
    const std::vector<int> counts = {2, 5, 1, 600, 3};
    // xgate.mc~ 3 2 1: gate 1 fades in, then 3 (at the 2nd segment), then 2
    if (built("xgate.mc~"))
    {
        Patch p;
        int box = p.obj("xgate.mc~ 3 2 1");
        int src = p.source({noise(seg, 1)});
        p.connect(src, 0, box, 0);
        int pr = p.probe(box);
        std::string inl = p.inlet(box, 0);
        p.open();
        // One reference lasts through all the segments. Making a new one for each would hide a
        // fade state that is lost when the channel count changes.
        Fades ref(3, 48000, 2);
        ref.select(1, 3);
        for (size_t sgi = 0; sgi < counts.size(); sgi++)
        {
            // The 600 is meant for xselect.mc~; here it is cut to 8, which still makes the count
            // grow and shrink.
            const int h = counts[sgi] > 8 ? 8 : counts[sgi];
            Channels in;
            for (int c = 0; c < h; c++) in.push_back(noise(seg, 100 + 10 * (int)sgi + c));
            p.set_source(src, in);
            p.clear_probe(pr);
            if (sgi == 1) p.send(inl, "3"), ref.select(3, 3);
            if (sgi == 3) p.send(inl, "2"), ref.select(2, 3);
            Signal want(3 * h, std::vector<double>(seg));
            // The fade speed follows the channel count: 97 steps take 49 frames with 2 channels
            // but 20 frames with 5.
            for (int i = 0; i < seg; i++)
                for (int c = 0; c < h; c++)
                    for (int k = 0; k < 3; k++)
                    {
                        ref.step(k);
                        want[k * h + c][i] = in[c][i] * ref.gain(k);
                    }
            p.run(seg);
            ASSERT_EQ(p.channels(pr), 3 * h) << "segment " << sgi;
            for (int c = 0; c < 3 * h; c++)
                EXPECT_TRUE(close(p.samples(pr, c), want[c])) << "segment " << sgi << " channel " << c;
        }
    }
    // xselect.mc~ -n 2 1 1: group 1 (channels 1, 2), then group 2, then
    // group 300 (channels 599 and 600, beyond the 512 entries: it fades the
    // current group out and sounds like none), then group 1 again
    if (built("xselect.mc~"))
    {
        Patch p;
        int box = p.obj("xselect.mc~ -n 2 1 1");
        int src = p.source({noise(seg, 1)});
        p.connect(src, 0, box, 0);
        int pr = p.probe(box);
        std::string inl = p.inlet(box, 0);
        p.open();
        auto entry = [](int s) { return (long)2 * (s - 1); };
        Fades ref(512, 48000, 0);
        // The length is set once, as this part sends no time message: 1 ms at 48 kHz is 48 steps.
        ref.len = (float)(1 * (float)ref.khz);
        ref.select(1, 0, entry);
        // One entry per segment, in step with counts; a null pointer leaves the selection as it
        // is.
        const char *sel[] = {nullptr, "2", "300", nullptr, "1"};
        for (size_t sgi = 0; sgi < counts.size(); sgi++)
        {
            const int nin = counts[sgi];
            Channels in;
            for (int c = 0; c < nin; c++) in.push_back(noise(seg, 200 + 10 * (int)sgi + c));
            p.set_source(src, in);
            p.clear_probe(pr);
            if (sel[sgi]) p.send(inl, sel[sgi]), ref.select(std::stod(sel[sgi]), 0, entry);
            Signal want(2, std::vector<double>(seg));
            // Entries beyond the present input are not stepped, so their fades stand still. Group
            // 2 is released in the segment with one channel, where its entry 2 is out of reach.
            // Its counter waits at 48 and runs down in the next segment, when channels 3 and 4
            // exist again, so the group is heard fading there.
            const int nent = nin < 512 ? nin : 512;
            for (int i = 0; i < seg; i++)
                for (int o = 0; o < 2; o++)
                {
                    double sum = 0;
                    for (int k = 0; k < nent; k++)
                    {
                        ref.step(k);
                        if (ref.counter[k] && o + k < nin) sum += in[o + k][i] * ref.gain(k);
                    }
                    want[o][i] = sum;
                }
            p.run(seg);
            ASSERT_EQ(p.channels(pr), 2) << "segment " << sgi;
            for (int o = 0; o < 2; o++)
                EXPECT_TRUE(close(p.samples(pr, o), want[o])) << "segment " << sgi << " channel " << o;
        }
    }
    // xselect2.mc~: the candidates are the input's channels, however many
    if (built("xselect2.mc~"))
    {
        Patch p;
        int box = p.obj("xselect2.mc~ 0.8");
        int src = p.source({noise(seg, 1)});
        p.connect(src, 0, box, 0);
        std::vector<float> pos = ramp(seg, -0.1f, 1.1f);
        int psrc = p.source({pos});
        p.connect(psrc, 0, box, 1);
        int pr = p.probe(box);
        p.open();
        for (size_t sgi = 0; sgi < counts.size(); sgi++)
        {
            // Cut to 40 candidates. In the segment with one channel, n - 1 is 0, so each position
            // lands on that channel and it passes at full gain: (0 + 0.8) / 1.6 = 0.5 and
            // sin(pi/2) = 1.
            const int nin = counts[sgi] > 40 ? 40 : counts[sgi];
            Channels in;
            for (int c = 0; c < nin; c++) in.push_back(noise(seg, 300 + 10 * (int)sgi + c));
            p.set_source(src, in);
            // The ramp is one segment long, so it is given again along with the new input.
            p.set_source(psrc, {pos});
            p.clear_probe(pr);
            p.run(seg);
            std::vector<double> want(seg);
            for (int i = 0; i < seg; i++)
                for (int j = 0; j < nin; j++)
                    want[i] += in[j][i] * window_gain(pos[i], 0.8, nin, j, false, false);
            EXPECT_TRUE(close(p.samples(pr), want)) << "segment " << sgi << ", " << nin << " channels";
        }
    }
}

// Interrupting or retiming a fade at any point keeps every gain inside [0, 1]
// and moves it by no more than one step of the slowest of the fades involved.
TEST(Xselect, InterruptedAndRetimedFadesStayContinuous)
{
    REQUIRE_OBJECT("xselect~");
    const int n = 64 * 200;
    Patch p;
    int box = p.obj("xselect~ 2 30 1");
    // Input 2 is left unconnected and input 1 is a constant 1, so the output is the gain of input
    // 1 itself.
    p.connect(p.source({std::vector<float>(n, 1.0f)}), 0, box, 0);
    int pr = p.probe(box);
    std::string in = p.inlet(box, 0);
    p.open();
    const char *script[] = {"2", "1", "time 5", "2", "time 80", "1", "time 0.3", "2", "time 60"};
    int s = 0;
    for (int b = 0; b < n; b += 64)
    {
        // Messages go out at 640, 1920, 3200 and so on. The opening fade is 30 * 48 + 1 = 1441
        // steps long, so the first one interrupts it at step 640. The 9 is the length of the
        // script and has to change with it.
        if (b > 0 && b % 1280 == 640 && s < 9) p.send(in, script[s++]);
        p.run(64);
    }
    std::vector<float> got = p.samples(pr);
    // two of the largest steps of a quarter sine over L >= 0.3 ms * 48 + 1
    // samples (a new time may move a counter by up to one step)
    const double maxstep = 2 * std::sin(kPi / 2 / (0.3 * 48 + 1)) + 1e-6;
    for (int i = 0; i < n; i++)
    {
        ASSERT_TRUE(got[i] >= 0 && got[i] <= 1) << i << " " << got[i];
        if (i > 0) ASSERT_LE(std::fabs(got[i] - got[i - 1]), maxstep) << i;
    }
}

// ---- positional window ------------------------------------------------------------

// Gain of candidate j of n at position p and spread s.
double window_gain(double p, double s, int n, int j, bool index, bool circular)
{
    // The floor of 0.1 keeps the window width at 0.2 or more and so keeps the divisions below away
    // from zero.
    if (s < 0.1) s = 0.1;
    double w = 2 * s;
    // A position of 0 to 1 spans the candidates. In a row, 1 must land on the last one, hence n -
    // 1; on a ring, 1 is the same place as 0, hence n.
    double P = index ? p : p * (circular ? n : n - 1);
    if (!circular)
    {
        // g is the place of candidate j inside the window: 0.5 at the centre, where the gain is 1.
        // For P = 1.5 and s = 1, candidate 1 has g = 0.75 and candidate 2 has 0.25, and both get a
        // gain of 0.7071.
        double g = (P + s - j) / w;
        return g >= 0 && g < 1 ? std::sin(kPi * g) : 0.0;
    }
    P = std::fmod(P, (double)n);
    // fmod keeps the sign of its first argument, so a position of -1 on a ring of 4 stays -1 until
    // n is added to make it 3.
    if (P < 0) P += n;
    double g = (P + s - j) / w, per = n / w;
    // per is the length of the ring in window widths, and g is brought into 0 to per. With n = 4,
    // P = 3.5, s = 1 and j = 0, g = 2.25 becomes 0.25, so candidate 0 sounds across the seam. When
    // the window is wider than the ring, as with a spread of 9, each candidate still counts once.
    g -= std::floor(g / per) * per;
    return g < 1 ? std::sin(kPi * g) : 0.0;
}

struct WinCase
{
    // Flags alone in the selector cases, where the tests put the object name in front, but the
    // full box text in the xgate2~ cases.
    const char *box;
    int n;
    bool index, circular;
    std::vector<float> pos, spread;
};

// The position ramps run past both ends so that fades into silence, or wraps on a ring, are
// covered. The spread ramp from 0.05 passes through the floor of 0.1. len is the signal length in
// samples and n the number of candidates.
std::vector<WinCase> selector_cases(int len, int n)
{
    std::vector<float> one(len, 1.0f);
    return {
        {"", n, false, false, ramp(len, -0.3f, 1.3f), one},
        {"-index", n, true, false, ramp(len, -1.5f, n + 0.5f), ramp(len, 0.05f, 1.7f)},
        {"-circular", n, false, true, ramp(len, -1.4f, 2.2f), ramp(len, 0.3f, 1.1f)},
        {"-index -circular", n, true, true, ramp(len, -9.0f, 9.0f), std::vector<float>(len, 0.6f)},
        {"-circular", n, false, true, ramp(len, 0.0f, 1.0f), std::vector<float>(len, 9.0f)},
    };
}

TEST(Xselect2, WindowAgainstTheReference)
{
    REQUIRE_OBJECT("xselect2~");
    const int len = 1024;
    // 4 inputs take the path for few candidates, 20 the window's list
    std::vector<WinCase> cases = selector_cases(len, 4), more = selector_cases(len, 20);
    cases.insert(cases.end(), more.begin(), more.end());
    for (const WinCase &c : cases)
    {
        std::string box = std::string("xselect2~ ") + c.box + " " + std::to_string(c.n);
        Patch p;
        int o = p.obj(box);
        Channels ins;
        for (int j = 0; j < c.n; j++)
        {
            ins.push_back(noise(len, 70 + j));
            p.connect(p.source({ins.back()}), 0, o, j);
        }
        // The position follows the n signal inlets and the spread comes last.
        p.connect(p.source({c.pos}), 0, o, c.n);
        p.connect(p.source({c.spread}), 0, o, c.n + 1);
        int pr = p.probe(o);
        p.open();
        ASSERT_NE(p.object(o), nullptr) << box;
        p.run(len);
        std::vector<double> want(len);
        for (int i = 0; i < len; i++)
            for (int j = 0; j < c.n; j++)
                want[i] += ins[j][i] * window_gain(c.pos[i], c.spread[i], c.n, j, c.index, c.circular);
        EXPECT_TRUE(close(p.samples(pr), want)) << box;
    }
}

// Input j holds the constant 2^j, so the output names each input's gain.
struct Fixed
{
    const char *box;
    float pos;
    std::vector<double> gains;
};

TEST(Xselect2, FixedPositions)
{
    REQUIRE_OBJECT("xselect2~");
    // The gain midway between two candidates at spread 1, sin(pi/4).
    const double h = std::sqrt(0.5);
    const std::vector<Fixed> cases = {
        {"xselect2~ 4", 0.5f, {0, h, h, 0}},
        {"xselect2~ -index 4", 1.0f, {0, 1, 0, 0}},
        {"xselect2~ 4 0.5", 1.0f / 3, {0, 1, 0, 0}},
        {"xselect2~ -circular 4", -0.25f, {0, 0, 0, 1}},
        {"xselect2~ -circular 4", 0.875f, {h, 0, 0, h}},
        {"xselect2~ 4", -0.5f, {0, 0, 0, 0}},
    };
    for (const Fixed &c : cases)
    {
        Patch p;
        int o = p.obj(c.box);
        for (int j = 0; j < 4; j++) p.connect(p.source({std::vector<float>(64, (float)(1 << j))}), 0, o, j);
        int pr = p.probe(o);
        std::string pos = p.inlet(o, 4);
        p.open();
        // The position goes in as a message, so it is a constant, and the spread inlet is left to
        // the number in the box or the default.
        p.send(pos, std::to_string(c.pos));
        p.run(64);
        double want = 0;
        // The expected sum weighs each gain by its input's constant: for position 0.5 it is (2 +
        // 4) * 0.7071 = 4.243.
        for (int j = 0; j < 4; j++) want += c.gains[j] * (1 << j);
        EXPECT_NEAR(p.samples(pr)[63], want, 2e-6) << c.box << " at " << c.pos;
    }
    // the circular position -0.25 sounds as 0.75
    Patch p;
    int a = p.obj("xselect2~ -circular 4"), b = p.obj("xselect2~ -circular 4");
    for (int j = 0; j < 4; j++)
    {
        // Both boxes share the same sources, so the position is the one difference between them.
        // On four inputs, -0.25 is index -1, which wraps to 3, and 0.75 is index 3 directly.
        int s = p.source({noise(256, 80 + j)});
        p.connect(s, 0, a, j);
        p.connect(s, 0, b, j);
    }
    p.connect(p.source({std::vector<float>(256, -0.25f)}), 0, a, 4);
    p.connect(p.source({std::vector<float>(256, 0.75f)}), 0, b, 4);
    int pa = p.probe(a), pb = p.probe(b);
    p.open();
    p.run(256);
    std::vector<float> wb = p.samples(pb);
    EXPECT_TRUE(close(p.samples(pa), std::vector<double>(wb.begin(), wb.end())));
}

TEST(Xselect2, FlagsByMessageAndImproperArgs)
{
    REQUIRE_OBJECT("xselect2~");
    Patch p;
    int o = p.obj("xselect2~ 3");
    for (int j = 0; j < 3; j++) p.connect(p.source({std::vector<float>(256, (float)(1 << j))}), 0, o, j);
    int pr = p.probe(o);
    std::string in = p.inlet(o, 0), pos = p.inlet(o, 3);
    p.open();
    p.send(pos, "2");
    p.run(64);                      // 0 to 1 mode: 2 lies beyond the last input
    p.send(in, "index 1");
    p.run(64);                      // input 3 alone
    p.send(in, "circular 1");
    p.run(64);                      // index 2 on the ring is still input 3
    p.send(pos, "3");
    p.run(64);                      // index 3 wraps to input 1
    // The four checks below read the last sample of each 64-sample block, one for each state set
    // above.
    std::vector<float> got = p.samples(pr);
    EXPECT_EQ(got[63], 0.0f);
    EXPECT_NEAR(got[127], 4.0f, 1e-6);
    EXPECT_NEAR(got[191], 4.0f, 1e-6);
    EXPECT_NEAR(got[255], 1.0f, 1e-6);

    // These cover an unknown flag, a known flag placed after a number, and flags that the object
    // does not take. In each case the box must fail to create an object and say so under its own
    // name.
    for (const char *bad : {"xselect2~ -foo 3", "xselect2~ 3 -index", "xselect2.mc~ -lin",
                            "xgate2~ -circular 3", "xgate2.mc~ 4 -index"})
    {
        // The name is the text up to the first space, as needed both for built() and for the
        // expected console message.
        std::string name(bad, strcspn(bad, " "));
        if (!built(name)) continue;
        Host::get().clear_console();
        Patch q;
        int b = q.obj(bad);
        q.open();
        EXPECT_EQ(q.object(b), nullptr) << bad;
        EXPECT_TRUE(Host::get().console_has("[" + name + "]: improper args")) << bad;
    }
}

TEST(Xselect2Mc, ChannelsAreTheCandidates)
{
    REQUIRE_OBJECT("xselect2.mc~");
    const int len = 1024;
    // 5 and 19 candidates give a small and a large set, as 4 and 20 do for xselect2~.
    std::vector<WinCase> cases = selector_cases(len, 5), more = selector_cases(len, 19);
    cases.insert(cases.end(), more.begin(), more.end());
    for (const WinCase &c : cases)
    {
        std::string box = std::string("xselect2.mc~ ") + c.box;
        Patch p;
        int o = p.obj(box);
        Channels ins;
        for (int j = 0; j < c.n; j++) ins.push_back(noise(len, 90 + j));
        p.connect(p.source(ins), 0, o, 0);
        p.connect(p.source({c.pos}), 0, o, 1);
        p.connect(p.source({c.spread}), 0, o, 2);
        int pr = p.probe(o);
        p.open();
        p.run(len);
        ASSERT_EQ(p.channels(pr), 1);
        std::vector<double> want(len);
        for (int i = 0; i < len; i++)
            for (int j = 0; j < c.n; j++)
                want[i] += ins[j][i] * window_gain(c.pos[i], c.spread[i], c.n, j, c.index, c.circular);
        EXPECT_TRUE(close(p.samples(pr), want)) << box;
    }
    for (int inlet : {1, 2})
    {
        Host::get().clear_console();
        Patch p;
        int o = p.obj("xselect2.mc~");
        p.connect(p.source({noise(128, 1), noise(128, 2)}), 0, o, 0);
        // The position and the spread apply to the whole input, so each of their inlets takes one
        // channel. Two channels there must give one message over both blocks and a silent outlet.
        p.connect(p.source({std::vector<float>(128, 0.5f), std::vector<float>(128, 0.5f)}), 0, o, inlet);
        int pr = p.probe(o);
        p.open();
        p.run(128);
        EXPECT_EQ(Host::get().console_count(
                      "[xselect2.mc~] secondary input channels cannot be greater than 1"), 1);
        for (float v : p.samples(pr)) ASSERT_EQ(v, 0.0f);
    }
}

TEST(Xgate2, DistributesOverTheOutlets)
{
    REQUIRE_OBJECT("xgate2~");
    const int len = 1024;
    std::vector<float> one(len, 1.0f);
    const std::vector<WinCase> cases = {
        {"xgate2~ 3", 3, false, false, ramp(len, -0.3f, 1.3f), one},
        {"xgate2~ -index 5", 5, true, false, ramp(len, -1.5f, 5.5f), ramp(len, 0.0f, 2.0f)},
        // a spread below 0.1 acts as 0.1
        {"xgate2~ 3 0.05", 3, false, false, ramp(len, 0.0f, 1.0f), std::vector<float>(len, 0.05f)},
        {"xgate2~ 24 2.5", 24, false, false, ramp(len, -0.1f, 1.1f), std::vector<float>(len, 2.5f)},
    };
    for (const WinCase &c : cases)
    {
        Patch p;
        int o = p.obj(c.box);
        auto in = noise(len, 99);
        p.connect(p.source({in}), 0, o, 0);
        p.connect(p.source({c.pos}), 0, o, 1);
        p.connect(p.source({c.spread}), 0, o, 2);
        std::vector<int> probes;
        for (int j = 0; j < c.n; j++) probes.push_back(p.probe(o, j));
        p.open();
        p.run(len);
        for (int j = 0; j < c.n; j++)
        {
            std::vector<double> want(len);
            for (int i = 0; i < len; i++)
                want[i] = in[i] * window_gain(c.pos[i], c.spread[i], c.n, j, c.index, false);
            EXPECT_TRUE(close(p.samples(probes[j]), want)) << c.box << " outlet " << j;
        }
    }
    // the clamped spread: at position 0.25 of 3 (centre 0.5) the window of
    // width 0.2 covers no outlet
    Patch p;
    int o = p.obj("xgate2~ 3 0.05");
    p.connect(p.source({one}), 0, o, 0);
    std::vector<int> probes = {p.probe(o, 0), p.probe(o, 1), p.probe(o, 2)};
    std::string pos = p.inlet(o, 1);
    p.open();
    // This goes in as a message, since the position inlet has no signal here.
    p.send(pos, "0.25");
    p.run(64);
    p.send(pos, "0.48");
    p.run(64);
    for (int j = 0; j < 3; j++) EXPECT_EQ(p.samples(probes[j])[63], 0.0f) << j;
    // Position 0.48 is index 0.96, and the window of 0.86 to 1.06 reaches outlet 1: g = 0.06 / 0.2
    // = 0.3 and the gain is about 0.809. An unclamped spread of 0.05 would give g = 0.1 and about
    // 0.309, so this tells the two apart.
    EXPECT_NEAR(p.samples(probes[1])[127], std::sin(kPi * (0.96 + 0.1 - 1) / 0.2), 1e-5);
}

TEST(Xgate2Mc, ChannelsAreTheDestinations)
{
    REQUIRE_OBJECT("xgate2.mc~");
    const int len = 512;
    // 30 and 4 destinations, again a large and a small set for the window.
    for (int nout : {30, 4})
    {
        Patch p;
        int o = p.obj("xgate2.mc~ " + std::to_string(nout) + " 0.7");
        auto in = noise(len, 5);
        auto pos = ramp(len, -0.2f, 1.2f);
        p.connect(p.source({in}), 0, o, 0);
        p.connect(p.source({pos}), 0, o, 1);
        int pr = p.probe(o);
        p.open();
        p.run(len);
        ASSERT_EQ(p.channels(pr), nout);
        for (int j = 0; j < nout; j++)
        {
            std::vector<double> want(len);
            for (int i = 0; i < len; i++)
                want[i] = in[i] * window_gain(pos[i], 0.7, nout, j, false, false);
            EXPECT_TRUE(close(p.samples(pr, j), want)) << nout << " channels, channel " << j;
        }
    }
    Patch p;
    int o = p.obj("xgate2.mc~ 4 0.7");
    int pr = p.probe(o);
    std::string inl = p.inlet(o, 0);
    p.open();
    p.run(64);
    // The outlet width comes from n alone, with no input connected. 7.5 is cut to 7, and n without
    // a number falls back to 2.
    p.send(inl, "n 7.5");
    p.run(64);
    EXPECT_EQ(p.channels(pr), 7);
    p.send(inl, "n");
    p.run(64);
    EXPECT_EQ(p.channels(pr), 2);
    // A second channel is refused on the signal, position and spread inlets alike, with the same
    // message.
    for (int inlet : {0, 1, 2})
    {
        Host::get().clear_console();
        Patch q;
        int b = q.obj("xgate2.mc~ 3");
        q.connect(q.source({noise(128, 1), noise(128, 2)}), 0, b, inlet);
        int qp = q.probe(b);
        q.open();
        q.run(128);
        EXPECT_EQ(Host::get().console_count("[xgate2.mc~] input channels cannot be greater than 1"), 1)
            << inlet;
        // The outlet keeps the width from the box even when the input is refused, so what follows
        // it sees 3 silent channels.
        ASSERT_EQ(q.channels(qp), 3);
        for (int j = 0; j < 3; j++)
            for (float v : q.samples(qp, j)) ASSERT_EQ(v, 0.0f);
    }
}

} // namespace
