// Channel plumbing: every outlet channel is checked against the input channel
// the object's channel map says it carries, sample by sample. Input i,
// channel c, sample j holds a value that names all three exactly, so a wrong
// channel, a shifted block or a stale copy shows at once.
#include "orvex_host.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>
#include <z_libpd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::built;

namespace {

// Tests multichannel signal boxes by building small Pure Data patches, running them and comparing
// what the outlets recorded with tables of expected channels. Fixed creation arguments mostly go
// through run_case, which makes a new patch for each row; tests that change a box by message
// mostly use Live, which keeps one patch open across steps. Both lead to expect_outlet when a box
// only moves channels, while boxes that do arithmetic are compared with sums computed in the test.
// For the channel checks, sources are restarted and probes cleared before a repeated run, because
// expected values count samples from zero.
const int kN = 64;
const int kLen = 2 * kN;    // the sources play this long; the checks look at it

// Exactly representable and different for every input, channel and sample.
double val(int in, int ch, int j)
{
    // The terms cannot overlap at the sizes used: j / 64 stays below 2 for j < 128, under the
    // channel step of 4, and fewer than 256 channels stay under the input step of 1024. Input 1,
    // channel 2, sample 32 gives 2048 + 8 + 0.5 = 2056.5. The smallest value is 1024, so a live
    // channel can't pass for silence.
    return (in + 1) * 1024.0 + ch * 4.0 + j / 64.0;
}

std::vector<std::vector<float>> input(int in, int nch)
{
    // Outer index is the channel, inner the sample. The cast to float loses nothing, as the values
    // are multiples of 1/64 of small size, which is what lets the checks compare with == instead
    // of a tolerance.
    std::vector<std::vector<float>> v(nch, std::vector<float>(kLen));
    for (int c = 0; c < nch; c++)
        for (int j = 0; j < kLen; j++) v[c][j] = (float)val(in, c, j);
    return v;
}

// What one outlet channel carries: channel ch of input in, or silence.
struct Ch
{
    // Both count from 0. Only a negative `in` marks silence; `ch` is then ignored.
    int in, ch;
};
// One silent channel, which is not the same as no channel: {Z} demands a channel count of 1 with
// zeros in it, an empty list a count of 0.
const Ch Z{-1, -1};

std::string show(const std::vector<Ch> &v)
{
    // Each entry starts with a space, so the result can follow a word directly: channel 1 of input
    // 0 and then silence reads " 0:1 _".
    std::string s;
    for (const Ch &c : v)
        s += c.in < 0 ? " _" : " " + std::to_string(c.in) + ":" + std::to_string(c.ch);
    return s;
}

// Channel count and every sample of the first kLen samples of an outlet.
void expect_outlet(const Patch &p, int probe, const std::vector<Ch> &want, const std::string &what)
{
    // The count must match before the loop asks for channel k. A failed ASSERT leaves only this
    // helper, so the calling test goes on to its next check.
    ASSERT_EQ(p.channels(probe), (int)want.size()) << what << ": want" << show(want);
    for (int k = 0; k < (int)want.size(); k++)
    {
        std::vector<float> got = p.samples(probe, k);
        ASSERT_GE((int)got.size(), kLen) << what;
        int bad = 0;
        // Stops after three bad samples per channel; one wrong channel would otherwise report all
        // 128.
        for (int j = 0; j < kLen && bad < 3; j++)
        {
            double w = want[k].in < 0 ? 0.0 : val(want[k].in, want[k].ch, j);
            if (got[j] != w)
            {
                ADD_FAILURE() << what << " channel " << k << " sample " << j << ": got " << got[j]
                              << ", want " << w << " (map" << show(want) << ")";
                bad++;
            }
        }
    }
}

// A box fed by sources of the given channel counts (source i into inlet i),
// with a probe on each of its outlets, run for kLen samples.
struct Case
{
    // The creation text, name and arguments together, as typed into an object box.
    const char *box;
    // Channel count of each source, by inlet. A list shorter than the number of inlets leaves the
    // remaining ones unconnected, which the "merge~ 3.9" row relies on.
    std::vector<int> inputs;
    // One list per probed outlet, counted from the left. run_case creates as many probes as there
    // are lists, so an outlet without a list goes unchecked.
    std::vector<std::vector<Ch>> outlets;
};

void run_case(const Case &c)
{
    Patch p;
    int f = p.obj(c.box);
    for (int i = 0; i < (int)c.inputs.size(); i++) p.connect(p.source(input(i, c.inputs[i])), 0, f, i);
    std::vector<int> probes;
    // Probes are attached before open(), like the sources, so they are part of the patch from its
    // first run.
    for (int o = 0; o < (int)c.outlets.size(); o++) probes.push_back(p.probe(f, o));
    p.open();
    ASSERT_NE(p.object(f), nullptr) << c.box;
    p.run(kLen);
    std::string ins;
    for (int n : c.inputs) ins += " " + std::to_string(n);
    for (int o = 0; o < (int)c.outlets.size(); o++)
        expect_outlet(p, probes[o], c.outlets[o],
            std::string(c.box) + " fed" + ins + ", outlet " + std::to_string(o));
}

// Channels a..b-1 of input `in`.
std::vector<Ch> chans(int in, int a, int b)
{
    // The range is half open: chans(0, 2, 4) is channels 2 and 3 of input 0, and a == b gives an
    // empty list.
    std::vector<Ch> v;
    for (int c = a; c < b; c++) v.push_back(Ch{in, c});
    return v;
}

std::vector<Ch> cat(std::vector<Ch> a, const std::vector<Ch> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A box fed by sources, probed on one outlet, kept open across messages. It
// never rebuilds the graph itself: messages that change a map must.
struct Live
{
    Patch p;
    // Patch indexes of the box and of the probe on the chosen outlet.
    int f = -1, pr = -1;
    std::vector<int> srcs;
    // Receiver name for the box's first inlet, to which after() sends its messages.
    std::string in0;
    Live(const std::string &box, const std::vector<int> &inputs, int outlet = 0)
    {
        f = p.obj(box);
        for (int i = 0; i < (int)inputs.size(); i++)
        {
            srcs.push_back(p.source(input(i, inputs[i])));
            p.connect(srcs.back(), 0, f, i);
        }
        pr = p.probe(f, outlet);
        in0 = p.inlet(f, 0);
        p.open();
    }
    // Sends a message, restarts the sources and records kLen fresh samples.
    void after(const std::string &msg, const std::vector<int> &inputs)
    {
        // The message goes first, so everything recorded below already reflects it. An empty
        // string sends nothing and just records the current state.
        if (!msg.empty()) p.send(in0, msg);
        for (int i = 0; i < (int)inputs.size(); i++) p.set_source(srcs[i], input(i, inputs[i]));
        // Without this the probe would still hold samples from the previous step, and
        // expect_outlet, which reads from index 0, would check those.
        p.clear_probe(pr);
        p.run(kLen);
    }
};

} // namespace

TEST(Merge, JoinsInputsInInletOrder)
{
    REQUIRE_OBJECT("merge~");
    const Case cases[] = {
        {"merge~ 3", {2, 1, 3}, {cat(cat(chans(0, 0, 2), chans(1, 0, 1)), chans(2, 0, 3))}},
        // the outlet may get the memory of the second input, which is read last
        {"merge~ 2", {1, 3}, {cat(chans(0, 0, 1), chans(1, 0, 3))}},
        {"merge~ 2", {3, 1}, {cat(chans(0, 0, 3), chans(1, 0, 1))}},
        // below 2 makes 2 inputs; an unconnected inlet adds one silent channel
        {"merge~ 0", {2, 2}, {cat(chans(0, 0, 2), chans(1, 0, 2))}},
        {"merge~ 3.9", {1, 2}, {{{0, 0}, {1, 0}, {1, 1}, Z}}},
    };
    for (const Case &c : cases) run_case(c);
}

TEST(Unmerge, SplitsIntoPartsAndALeftOver)
{
    REQUIRE_OBJECT("unmerge~");
    const Case cases[] = {
        {"unmerge~ 2 2", {5}, {chans(0, 0, 2), chans(0, 2, 4), chans(0, 4, 5)}},
        {"unmerge~ 2 2", {3}, {chans(0, 0, 2), chans(0, 2, 3), {Z}}},
        {"unmerge~ 2 2", {7}, {chans(0, 0, 2), chans(0, 2, 4), chans(0, 4, 7)}},
        {"unmerge~ 2 2", {4}, {chans(0, 0, 2), chans(0, 2, 4), {Z}}},
        {"unmerge~ 3 2", {1}, {chans(0, 0, 1), {Z}, {Z}, {Z}}},
        // 1 part becomes 2, 0 channels per part become 1
        {"unmerge~ 1 0", {3}, {chans(0, 0, 1), chans(0, 1, 2), chans(0, 2, 3)}},
        {"unmerge~ 2 1.9", {4}, {chans(0, 0, 1), chans(0, 1, 2), chans(0, 2, 4)}},
    };
    for (const Case &c : cases) run_case(c);
}

TEST(Unmerge, FloatSetsPartSizeClampedToOneToEight)
{
    REQUIRE_OBJECT("unmerge~");
    struct Step
    {
        const char *msg;
        std::vector<std::vector<Ch>> outlets;
    };
    // The input keeps 10 channels throughout, so the limits show in the split: "0" acts as 1 and
    // leaves 8 channels over, "20" acts as 8 and leaves the third outlet silent, and "4.7" is cut
    // to 4.
    const Step steps[] = {
        {"3", {chans(0, 0, 3), chans(0, 3, 6), chans(0, 6, 10)}},
        {"0", {chans(0, 0, 1), chans(0, 1, 2), chans(0, 2, 10)}},
        {"20", {chans(0, 0, 8), chans(0, 8, 10), {Z}}},
        {"4.7", {chans(0, 0, 4), chans(0, 4, 8), chans(0, 8, 10)}},
    };
    Patch p;
    int f = p.obj("unmerge~ 2 2");
    int src = p.source(input(0, 10));
    p.connect(src, 0, f, 0);
    // All three outlets have to be seen after each message, and Live probes only one, so this test
    // wires its own patch.
    int probes[3] = {p.probe(f, 0), p.probe(f, 1), p.probe(f, 2)};
    std::string in = p.inlet(f, 0);
    p.open();
    for (const Step &s : steps)
    {
        p.send(in, s.msg);
        p.set_source(src, input(0, 10));
        for (int pr : probes) p.clear_probe(pr);
        p.run(kLen);
        for (int o = 0; o < 3; o++)
            expect_outlet(p, probes[o], s.outlets[o],
                std::string("after ") + s.msg + ", outlet " + std::to_string(o));
    }
}

TEST(Pick, ChannelByNumberOrFromTheEnd)
{
    REQUIRE_OBJECT("pick~");
    // Numbers count from 1, negative ones from the end: with 3 channels, -1 is channel index 2 and
    // -3 is index 0. Zero and numbers past either end give one silent channel, not an empty
    // outlet.
    const Case cases[] = {
        {"pick~", {3}, {{Z}}},
        {"pick~ 0", {3}, {{Z}}},
        {"pick~ 1", {3}, {{{0, 0}}}},
        {"pick~ 2.9", {3}, {{{0, 1}}}},
        {"pick~ 3", {3}, {{{0, 2}}}},
        {"pick~ 4", {3}, {{Z}}},
        {"pick~ -1", {3}, {{{0, 2}}}},
        {"pick~ -3", {3}, {{{0, 0}}}},
        {"pick~ -4", {3}, {{Z}}},
        {"pick~ 1", {1}, {{{0, 0}}}},
    };
    for (const Case &c : cases) run_case(c);
}

TEST(Pick, FloatActsAtTheNextBlockAndMinusOneFollowsTheLastChannel)
{
    REQUIRE_OBJECT("pick~");
    Live l("pick~ -1", {3});
    l.after("", {3});
    expect_outlet(l.p, l.pr, {{0, 2}}, "-1 of 3");
    l.after("", {5});
    // The input grew from 3 to 5 channels without any message to the box, so the test asks for the
    // graph rebuild itself. The after() that follows restarts the source, so the recording starts
    // at sample 0 under the new width.
    canvas_update_dsp();
    l.after("", {5});
    expect_outlet(l.p, l.pr, {{0, 4}}, "-1 of 5");
    const struct
    {
        const char *msg;
        Ch want;
    } steps[] = {{"2", {0, 1}}, {"-2.5", {0, 3}}, {"0", Z}, {"6", Z}, {"-6", Z}, {"5", {0, 4}}};
    for (const auto &s : steps)
    {
        l.after(s.msg, {5});
        expect_outlet(l.p, l.pr, {s.want}, std::string("pick ") + s.msg);
    }
}

TEST(Get, ListedChannelsClampedToTheLast)
{
    REQUIRE_OBJECT("get~");
    // Entries count from 1. One above the input's width takes the last channel, as 3 does on a
    // 2-channel input, while 0 and -1 give silence. For the fractions, 0.1 - 1 = -0.9 truncates to
    // index 0, but -0.1 - 1 = -1.1 truncates to -1 and is silent.
    const Case cases[] = {
        {"get~ 3 1 1", {2}, {{{0, 1}, {0, 0}, {0, 0}}}},
        {"get~", {2}, {{Z}}},
        {"get~ 0 2 -1 1", {3}, {{Z, {0, 1}, Z, {0, 0}}}},
        // entry - 1 is truncated toward zero: above -1 it lands on a channel
        {"get~ 2.9 0.5 0.1 -0.1", {3}, {{{0, 1}, {0, 0}, {0, 0}, Z}}},
        {"get~ 3 2 1 3 2 1", {3}, {{{0, 2}, {0, 1}, {0, 0}, {0, 2}, {0, 1}, {0, 0}}}},
        {"get~ 1 1 1 1", {1}, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    };
    for (const Case &c : cases) run_case(c);
}

TEST(Get, ListsInPlaceOrWithANewChannelCount)
{
    REQUIRE_OBJECT("get~");
    Live l("get~ 1 2", {3});
    l.after("", {3});
    expect_outlet(l.p, l.pr, {{0, 0}, {0, 1}}, "1 2");
    // Two entries replace two, so the outlet's width stays the same; "2 9 0" below widens it to
    // three and "1" narrows it to one.
    l.after("3 3", {3});
    expect_outlet(l.p, l.pr, {{0, 2}, {0, 2}}, "3 3");
    l.after("list", {3});
    expect_outlet(l.p, l.pr, {{0, 2}, {0, 2}}, "empty list ignored");
    l.after("2 9 0", {3});
    expect_outlet(l.p, l.pr, {{0, 1}, {0, 2}, Z}, "2 9 0");
    l.after("1", {3});
    expect_outlet(l.p, l.pr, {{0, 0}}, "1");
}

TEST(Sum, MixesDownOrPassesThrough)
{
    REQUIRE_OBJECT("sum~");
    for (int h : {1, 3, 4})
    {
        Live l("sum~", {h});
        l.after("", {h});
        ASSERT_EQ(l.p.channels(l.pr), 1) << h;
        std::vector<float> got = l.p.samples(l.pr, 0);
        for (int j = 0; j < kLen; j++)
        {
            double want = 0;
            for (int c = 0; c < h; c++) want += val(0, c, j);
            // Exact comparison holds because each partial sum is a multiple of 1/64 and small
            // enough for a float: four channels at sample 0 add up to 4 * 1024 + 24 = 4120.
            ASSERT_EQ(got[j], want) << h << " channels, sample " << j;
        }
        l.after("sum 0", {h});
        expect_outlet(l.p, l.pr, chans(0, 0, h), "sum 0 on " + std::to_string(h));
        l.after("sum 1", {h});
        EXPECT_EQ(l.p.channels(l.pr), 1) << "sum 1 on " << h;
    }
    run_case({"sum~ 0", {3}, {chans(0, 0, 3)}});
}

TEST(Select, PassesOneInputWithItsChannels)
{
    REQUIRE_OBJECT("select~");
    // The selection counts from 1 and is held at the number of inputs, so 5 of 3 picks the third;
    // 1.8 is cut to 1. The outlet takes the width of the selected input, and a selection of 0 or
    // less leaves one silent channel.
    const Case cases[] = {
        {"select~ 3 5", {1, 2, 3}, {chans(2, 0, 3)}},
        {"select~ 3 2", {1, 2, 3}, {chans(1, 0, 2)}},
        {"select~ 3 1.8", {4, 2, 3}, {chans(0, 0, 4)}},
        // selection defaults to 0: nothing selected
        {"select~", {2, 2}, {{Z}}},
        {"select~ 2 -1", {2, 2}, {{Z}}},
        // 0 inputs make 1
        {"select~ 0 3", {2}, {chans(0, 0, 2)}},
    };
    for (const Case &c : cases) run_case(c);
    Live l("select~ 3 5", {1, 2, 3});
    l.after("0", {1, 2, 3});
    expect_outlet(l.p, l.pr, {Z}, "select 0");
    l.after("2", {1, 2, 3});
    expect_outlet(l.p, l.pr, chans(1, 0, 2), "select 2");
    l.after("-3", {1, 2, 3});
    expect_outlet(l.p, l.pr, {Z}, "select -3");
    l.after("1", {1, 2, 3});
    expect_outlet(l.p, l.pr, chans(0, 0, 1), "select 1");
}

TEST(Add, RunningSumWithResets)
{
    REQUIRE_OBJECT("add~");
    const int len = 3 * kN;
    std::vector<float> x(len), t(len, 0.0f);
    // Steps of a quarter from -0.5 to 1 keep the running sum exact in float, so it can be compared
    // without a tolerance.
    for (int j = 0; j < len; j++) x[j] = (float)((j % 7) * 0.25 - 0.5);
    // exactly 1 resets; values near it do not; two resets in block 1
    for (int j : {10, 70, 100}) t[j] = 1.0f;
    t[20] = 0.999f;
    t[30] = 2.0f;
    Patch p;
    int f = p.obj("add~ 5");
    p.connect(p.source({x}), 0, f, 0);
    p.connect(p.source({t}), 0, f, 1);
    int pr = p.probe(f, 0);
    std::string in = p.inlet(f, 0);
    p.open();
    p.run(len);
    // reference: every reset sample starts from the start value
    std::vector<double> want(len);
    double sum = 5;     // the sum begins at the start value
    for (int j = 0; j < len; j++)
    {
        // The sample at a reset still counts: at j = 10, x is 3 * 0.25 - 0.5 = 0.25, so the sum
        // becomes 5.25, not 5.
        sum = t[j] == 1.0f ? 5 + x[j] : sum + x[j];
        want[j] = sum;
    }
    std::vector<float> got = p.samples(pr, 0);
    for (int j = 0; j < len; j++) ASSERT_EQ(got[j], want[j]) << "sample " << j;

    // set changes the start value only; bang restarts the sum from it
    p.send(in, "set -2");
    p.run(kN);
    // Both sources have run out after len samples and add nothing more, so the sum must stay at
    // its last value; a "set" that touched the sum would show here.
    double held = want[len - 1];
    got = p.samples(pr, 0);
    // The probe isn't cleared in this test, so new samples are appended: this block starts at
    // index len, the one after the bang at len + kN.
    for (int j = 0; j < kN; j++) ASSERT_EQ(got[len + j], held) << "after set, sample " << j;
    p.send(in, "bang");
    p.run(kN);
    got = p.samples(pr, 0);
    for (int j = 0; j < kN; j++) ASSERT_EQ(got[len + kN + j], -2) << "after bang, sample " << j;
}

TEST(Group, FoldsChannelsModuloTheGroupCount)
{
    REQUIRE_OBJECT("group~");
    struct G
    {
        const char *box;
        int h, groups;
        double gain;
    };
    // The gain is one over the size of the largest group, the channel count divided by the group
    // count and rounded up. Five channels in 2 groups give 1/3 for both outputs, though the second
    // sums only channels 1 and 3. With 4 groups on 2 channels, outputs 2 and 3 are silent.
    const G cases[] = {
        {"group~ 2 1", 5, 2, 1.0 / 3}, {"group~ 2", 5, 2, 1}, {"group~ 3 1", 3, 3, 1},
        {"group~ 4 1", 2, 4, 1}, {"group~ 0 1", 3, 1, 1.0 / 3}, {"group~ 3 1", 7, 3, 1.0 / 3},
        {"group~ 5000", 2, 4096, 1},
    };
    for (const G &c : cases)
    {
        Live l(c.box, {c.h});
        l.after("", {c.h});
        ASSERT_EQ(l.p.channels(l.pr), c.groups) << c.box;
        // Eight outputs are enough to see the folding; for the 4096-group row the rest are covered
        // only by the channel count.
        for (int o = 0; o < std::min(c.groups, 8); o++)
        {
            std::vector<float> got = l.p.samples(l.pr, o);
            for (int j = 0; j < kLen; j++)
            {
                double want = 0;
                for (int k = o; k < c.h; k += c.groups) want += val(0, k, j) * c.gain;
                // A gain of 1/3 has no exact float value, hence the relative tolerance; the small
                // constant keeps the bound above zero where the expected value is 0.
                ASSERT_NEAR(got[j], want, 1e-6 * std::fabs(want) + 1e-9)
                    << c.box << " on " << c.h << ", output " << o << " sample " << j;
            }
        }
    }
}

TEST(Group, MessagesChangeTheCountAndTheGain)
{
    REQUIRE_OBJECT("group~");
    Live l("group~ 2", {5});
    auto check = [&](int groups, bool norm, const std::string &what) {
        ASSERT_EQ(l.p.channels(l.pr), groups) << what;
        // Integer division rounded up: 5 channels in 3 groups give (5 + 2) / 3 = 2, so a gain of
        // 1/2; in 1 group they give 1/5.
        double gain = norm ? 1.0 / ((5 + groups - 1) / groups) : 1.0;
        for (int o = 0; o < groups; o++)
        {
            std::vector<float> got = l.p.samples(l.pr, o);
            for (int j = 0; j < kLen; j++)
            {
                double want = 0;
                for (int k = o; k < 5; k += groups) want += val(0, k, j) * gain;
                ASSERT_NEAR(got[j], want, 1e-6 * std::fabs(want) + 1e-9) << what << " out " << o;
            }
        }
    };
    l.after("gain 1", {5});
    check(2, true, "gain 1");
    // The gain switch set before must survive a change of count, and the count a change of gain,
    // so the order of these steps matters. 3.6 is cut to 3, -4 is raised to 1, and a gain of 7
    // counts as on.
    l.after("n 3.6", {5});
    check(3, true, "n 3.6");
    l.after("gain 0", {5});
    check(3, false, "gain 0");
    l.after("n -4", {5});
    check(1, false, "n -4");
    l.after("gain 7", {5});
    check(1, true, "gain 7");
}

TEST(Lace, InterleavesInputs)
{
    REQUIRE_OBJECT("lace~");
    // Takes channel 0 of every input in inlet order, then channel 1, and so on. An input that has
    // run out is skipped, which closes the gap; with -z it leaves a silent channel, so widths 1,
    // 3, 2 give 3 * 3 = 9 channels instead of 6. An argument of 1 makes 2 inlets.
    const Case cases[] = {
        {"lace~ 2", {2, 1}, {{{0, 0}, {1, 0}, {0, 1}}}},
        {"lace~ -z 2", {2, 1}, {{{0, 0}, {1, 0}, {0, 1}, Z}}},
        {"lace~", {2, 2}, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}},
        {"lace~ 3", {1, 3, 2}, {{{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}}}},
        {"lace~ -z 3", {1, 3, 2}, {{{0, 0}, {1, 0}, {2, 0}, Z, {1, 1}, {2, 1}, Z, {1, 2}, Z}}},
        // the outlet may get the memory of the second input
        {"lace~ 2", {1, 3}, {{{0, 0}, {1, 0}, {1, 1}, {1, 2}}}},
        {"lace~ 1", {1, 1}, {{{0, 0}, {1, 0}}}},
    };
    for (const Case &c : cases) run_case(c);
}

TEST(Delace, DeinterleavesOntoOutlets)
{
    REQUIRE_OBJECT("delace~");
    // An empty list makes expect_outlet demand zero channels, unlike {Z}, which demands one silent
    // channel.
    std::vector<Ch> none;
    const Case cases[] = {
        {"delace~ 2", {5}, {{{0, 0}, {0, 2}, {0, 4}}, {{0, 1}, {0, 3}}}},
        {"delace~ -z 2", {5}, {{{0, 0}, {0, 2}, {0, 4}}, {{0, 1}, {0, 3}, Z}}},
        {"delace~", {4}, {{{0, 0}, {0, 2}}, {{0, 1}, {0, 3}}}},
        {"delace~ 3", {6}, {{{0, 0}, {0, 3}}, {{0, 1}, {0, 4}}, {{0, 2}, {0, 5}}}},
        // e = 2, f = 2: outlet 2 collects channel 2 again
        {"delace~ 3", {4}, {{{0, 0}, {0, 2}}, {{0, 1}, {0, 3}}, {{0, 2}}}},
        {"delace~ -z 3", {4}, {{{0, 0}, {0, 2}}, {{0, 1}, {0, 3}}, {{0, 2}, Z}}},
        // outlets beyond the input have no channels, or one silent with -z
        {"delace~ 4", {2}, {{{0, 0}}, {{0, 1}}, none, none}},
        {"delace~ -z 4", {2}, {{{0, 0}}, {{0, 1}}, {Z}, {Z}}},
        {"delace~ 1", {1}, {{{0, 0}}, none}},
    };
    for (const Case &c : cases) run_case(c);
}

TEST(Delace, UndoesLace)
{
    REQUIRE_OBJECT("lace~");
    REQUIRE_OBJECT("delace~");
    Patch p;
    int l = p.obj("lace~ 3"), d = p.obj("delace~ 3");
    // Equal widths matter: lace~ then has no gaps to close, and its 6 channels split evenly into 2
    // for each of the 3 outlets.
    for (int i = 0; i < 3; i++) p.connect(p.source(input(i, 2)), 0, l, i);
    p.connect(l, 0, d, 0);
    int pr[3] = {p.probe(d, 0), p.probe(d, 1), p.probe(d, 2)};
    p.open();
    p.run(kLen);
    for (int i = 0; i < 3; i++) expect_outlet(p, pr[i], chans(i, 0, 2), "outlet " + std::to_string(i));
}

TEST(LaceDelace, ImproperArgs)
{
    REQUIRE_OBJECT("lace~");
    REQUIRE_OBJECT("delace~");
    // The flag is accepted only before the number, so " 3 -z" must fail just as an unknown flag or
    // a stray word does.
    for (const char *name : {"lace~", "delace~"})
        for (const char *args : {" foo", " -x 2", " 3 -z", " 2 bar"})
        {
            // The console is emptied for each pair, otherwise a message from an earlier one could
            // satisfy the check.
            Host::get().clear_console();
            Patch p;
            int f = p.obj(std::string(name) + args);
            p.open();
            EXPECT_EQ(p.object(f), nullptr) << name << args;
            EXPECT_TRUE(Host::get().console_has(std::string("[") + name + "]: improper args"))
                << name << args;
        }
}

TEST(Slice, CutsAtASplitPoint)
{
    REQUIRE_OBJECT("slice~");
    // A positive argument is the left outlet's width, a negative one the right's: on 4 channels,
    // -1 splits 3 and 1. The split point is held between 0 and the input's width, and a side left
    // with nothing carries one silent channel.
    const Case cases[] = {
        {"slice~ -1", {4}, {chans(0, 0, 3), chans(0, 3, 4)}},
        {"slice~ 9", {4}, {chans(0, 0, 4), {Z}}},
        {"slice~", {4}, {chans(0, 0, 4), {Z}}},
        {"slice~ 1", {4}, {chans(0, 0, 1), chans(0, 1, 4)}},
        {"slice~ 2.7", {4}, {chans(0, 0, 2), chans(0, 2, 4)}},
        {"slice~ -3", {4}, {chans(0, 0, 1), chans(0, 1, 4)}},
        {"slice~ -4", {4}, {{Z}, chans(0, 0, 4)}},
        {"slice~ -9", {4}, {{Z}, chans(0, 0, 4)}},
        {"slice~ 1", {1}, {chans(0, 0, 1), {Z}}},
    };
    for (const Case &c : cases) run_case(c);
    Live l("slice~ -1", {5}, 1);
    l.after("2", {5});
    expect_outlet(l.p, l.pr, chans(0, 2, 5), "slice 2, right");
    // Cut to -4, so the split is at 5 - 4 = 1 and the right outlet gets channels 1 to 4.
    l.after("-4.5", {5});
    expect_outlet(l.p, l.pr, chans(0, 1, 5), "slice -4.5, right");
}

TEST(Repeat, RepeatsTheWholeInput)
{
    REQUIRE_OBJECT("repeat~");
    const Case cases[] = {
        {"repeat~ 3", {2}, {cat(cat(chans(0, 0, 2), chans(0, 0, 2)), chans(0, 0, 2))}},
        {"repeat~", {3}, {chans(0, 0, 3)}},
        {"repeat~ -2", {2}, {chans(0, 0, 2)}},
        {"repeat~ 4.9", {1}, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    };
    for (const Case &c : cases) run_case(c);
    Live l("repeat~ 3", {2});
    l.after("2", {2});
    expect_outlet(l.p, l.pr, cat(chans(0, 0, 2), chans(0, 0, 2)), "repeat 2");
    l.after("0", {2});
    expect_outlet(l.p, l.pr, chans(0, 0, 2), "repeat 0");
}

// Inlet and outlet counts are held at 4096 quietly: a box asking for more
// gets 4096 at once instead of freezing the host.
TEST(Plumbing, InletAndOutletCountsAreHeldAt4096)
{
    const struct
    {
        const char *box;
        int ninlets, noutlets;
    } cases[] = {
        {"merge~ 1e9", 4096, 1}, {"merge~ 4097", 4096, 1}, {"merge~ 4096", 4096, 1},
        {"unmerge~ 1e9", 1, 4097}, {"unmerge~ 4096 2", 1, 4097},
        {"select~ 1e9", 4096, 1}, {"select~ 4097 3", 4096, 1},
        {"lace~ 1e9", 4096, 1}, {"lace~ -z 4097", 4096, 1},
        {"delace~ -z 1e9", 1, 4096}, {"delace~ 4097", 1, 4096},
    };
    for (const auto &c : cases)
    {
        std::string name = c.box;
        name = name.substr(0, name.find(' '));
        // Skips just this row when its object isn't built, so the other boxes are still checked.
        if (!built(name)) continue;
        Host::get().clear_console();
        Patch p;
        int f = p.obj(c.box);
        p.open();
        ASSERT_NE(p.object(f), nullptr) << c.box;
        EXPECT_EQ(obj_ninlets(p.object(f)), c.ninlets) << c.box;
        EXPECT_EQ(obj_noutlets(p.object(f)), c.noutlets) << c.box;
        EXPECT_TRUE(Host::get().console().empty()) << c.box;
    }
    if (!built("repeat~")) return;
    // a repeat count too large for the input is cut to what fits
    Host::get().clear_console();
    // The console is cleared before this line because building and opening the patch can already
    // post the message.
    Live l("repeat~ 1e9", {2});
    l.after("", {2});
    EXPECT_EQ(l.p.channels(l.pr), 65536);
    EXPECT_TRUE(Host::get().console_has(
        "[repeat~]: 65536 x 2 channels is too many; repeating 32768 times"));
    std::vector<float> last = l.p.samples(l.pr, 65535);
    // The input alternates channels 0 and 1, so the last output channel, 65535, is odd and must
    // carry channel 1. That shows the repeats fill the outlet right to its end.
    for (int j = 0; j < kLen; j++) ASSERT_EQ(last[j], val(0, 1, j));
}
