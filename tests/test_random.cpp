// Random signal generators: white~, brown~, dust~, dust2~, lfnoise~, rand.f~
// and rand.i~. Expected signals are computed here from the formulas, drawing
// from the support library's generator seeded the same way as the objects.
#include "orvex_host.h"
#include "orvex_messages.h"
#include "orvex_random_ref.h"
#include "orvex_shared.h"

#include <z_libpd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using orvex_test::Draws;
using orvex_test::Host;
using orvex_test::Patch;

namespace {

using Channels = std::vector<std::vector<float>>;

// ---- a box under test ----------------------------------------------------------------

// One box with outlet 0 probed, receive names for its first inlets and
// sources on chosen inlets; opened at once.
struct Rig
{
    Patch p;
    int box, probe;
    std::vector<std::string> in;

    // Each pair in sources holds an inlet number and the channels of a signal to feed into it. The
    // box, its connections, the probe and the receive names are all set up before p.open(), so a
    // test can run or send as soon as the Rig exists.
    explicit Rig(const std::string &text, int ninlets = 1,
        const std::vector<std::pair<int, Channels>> &sources = {}, int blocksize = 64)
        : p(blocksize)
    {
        box = p.obj(text);
        for (const auto &s : sources) p.connect(p.source(s.second), 0, box, s.first);
        probe = p.probe(box);
        // Only the first ninlets inlets get a receive name, and send() indexes this vector
        // directly, so a test that sends to inlet 2 must pass ninlets of at least 3.
        for (int k = 0; k < ninlets; k++) in.push_back(p.inlet(box, k));
        p.open();
    }
    // The record grows over successive runs and is not cleared between them. Tests that check a
    // later run cut off the earlier samples with tail().
    std::vector<float> out(int ch = 0) const { return p.samples(probe, ch); }
    int channels() const { return p.channels(probe); }
    t_object *object() const { return p.object(box); }
    void run(int n) { p.run(n); }
    void send(int inlet, const std::string &text) { p.send(in[inlet], text); }
};

// The signal against its expected values, each within tol; names the first
// sample that differs.
::testing::AssertionResult matches(const std::vector<float> &got, const std::vector<double> &want,
    double tol)
{
    // Extra samples in got are ignored, so a caller can compare just the start of a recording. Too
    // few samples is a failure, so a box that produced nothing cannot pass.
    if (got.size() < want.size())
        return ::testing::AssertionFailure() << "only " << got.size() << " of " << want.size()
                                             << " samples";
    // The comparison is written as a negated <= so that a NaN sample fails too; a plain > would
    // let it through. A tol of 0.0 asks for exact equality.
    for (size_t i = 0; i < want.size(); i++)
        if (!(std::fabs((double)got[i] - want[i]) <= tol))
            return ::testing::AssertionFailure() << "sample " << i << " is " << got[i]
                                                 << ", expected " << want[i];
    return ::testing::AssertionSuccess();
}

std::vector<float> tail(const std::vector<float> &v, size_t from)
{
    // The clamp makes a from beyond the end yield an empty vector rather than an iterator past the
    // end; matches() then reports the missing samples.
    return std::vector<float>(v.begin() + std::min(from, v.size()), v.end());
}

std::vector<float> impulses(int n, int period, float height = 1)
{
    std::vector<float> v(n, 0.0f);
    // The first impulse sits at index 0, so n = 1024 with period 100 gives 11 impulses, at 0, 100
    // and so on up to 1000.
    for (int i = 0; i < n; i += period) v[i] = height;
    return v;
}

// +1 and -1 alternating every `half` samples, starting with +1.
std::vector<float> square(int n, int half)
{
    std::vector<float> v(n);
    // The integer division numbers the half periods, and odd ones are negative: with half = 50,
    // samples 0 to 49 are +1 and 50 to 99 are -1. With half = 1 the sign changes on each sample,
    // which gives a trigger edge on each sample.
    for (int i = 0; i < n; i++) v[i] = (i / half) % 2 ? -1.0f : 1.0f;
    return v;
}

// The sample rate that the reference formulas assume unless they are given another. It also serves
// as the number of samples in one second.
const int kSr = 48000;

// ---- seeding, common to all seven ------------------------------------------------------

struct SeedCase
{
    const char *name;
    const char *args;       // after the seed flag
    bool trigger;           // fed with an impulse at the start of every block
    bool walk;              // the value persists through a reseed (brown~)
};

const SeedCase kSeedCases[] = {
    {"white~", "", false, false},
    {"brown~", "0.001", false, true},
    {"dust~", "20000", false, false},
    {"dust2~", "20000", false, false},
    {"lfnoise~", "3000 1", false, false},
    {"rand.f~", "-5 5", true, false},
    {"rand.i~", "0 1000", true, false},
};

class Seeding : public ::testing::TestWithParam<SeedCase>
{
};

// Equal seeds give identical output, unseeded instances differ, and a "seed"
// message restarts the sequence of the creation flag.
TEST_P(Seeding, SeedsDecideTheSequence)
{
    const SeedCase &c = GetParam();
    const int n = 1024;
    std::string seeded = std::string(c.name) + " -seed 11 " + c.args;
    std::string plain = std::string(c.name) + " " + c.args;
    Patch p;
    int boxes[4] = {p.obj(seeded), p.obj(seeded), p.obj(plain), p.obj(plain)};
    int probes[4];
    // The triggers repeat every 64 samples and n is a multiple of 64, so after the reseed they
    // fall at the same offsets as in the first run and the two runs can be compared sample by
    // sample. A src of -1 means the box runs without a source.
    int src = c.trigger ? p.source({impulses(4 * n, 64)}) : -1;
    for (int k = 0; k < 4; k++)
    {
        if (src >= 0) p.connect(src, 0, boxes[k], 0);
        probes[k] = p.probe(boxes[k]);
    }
    std::string in_c = p.inlet(boxes[2]);
    p.open();
    p.run(n);
    auto a = p.samples(probes[0]), b = p.samples(probes[1]);
    auto c1 = p.samples(probes[2]), d = p.samples(probes[3]);
    ASSERT_EQ(a.size(), (size_t)n);
    EXPECT_EQ(a, b);
    EXPECT_NE(c1, d);
    EXPECT_NE(a, c1);
    // Equality alone would also hold for two silent or constant outputs, so the signal must take
    // more than three different values. The trigger-driven boxes get 16 impulses in these 1024
    // samples, which leaves them enough room.
    EXPECT_GT(std::set<float>(a.begin(), a.end()).size(), 3u);

    p.send(in_c, "seed 11");
    p.run(n);
    // The probe has recorded both runs by now, so the first n samples are dropped to leave what
    // followed the reseed.
    auto c2 = tail(p.samples(probes[2]), n);
    ASSERT_EQ(c2.size(), (size_t)n);
    if (!c.walk)
        EXPECT_EQ(c2, a);
    else
    {
        // the walk goes on from where it was, with the same steps again
        std::vector<double> want;
        // The first walk started at 0, so a[i] is the sum of the steps so far, and repeating those
        // steps from c1.back() just shifts it. This holds as long as the walk does not fold at 1
        // or -1, which is why the table gives brown~ a step of only 0.001.
        for (float v : a) want.push_back((double)v + c1.back());
        EXPECT_TRUE(matches(c2, want, 1e-5));
    }
}

INSTANTIATE_TEST_SUITE_P(AllSeven, Seeding, ::testing::ValuesIn(kSeedCases),
    [](const ::testing::TestParamInfo<SeedCase> &info) {
        std::string n;
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "rand.f~"
        // becomes "rand_f_". The results must also stay distinct from one another.
        for (const char *s = info.param.name; *s; s++) n += isalnum((unsigned char)*s) ? *s : '_';
        return n;
    });

// ---- creation errors ---------------------------------------------------------------------

TEST(RandomCreation, RejectedArgumentsPostTheirErrorAndCreateNothing)
{
    struct Case
    {
        const char *box, *error;
    };
    // The wording differs between boxes for the same mistake: a missing seed value is "improper
    // args" for white~ and rand.f~, but "-seed needs a seed value" for dust~, dust2~ and lfnoise~.
    // The number 1e9 is expected back in its short printed form, 1e+09.
    const Case cases[] = {
        {"white~ 5", "[white~]: improper args"},
        {"white~ foo", "[white~]: improper args"},
        {"white~ -clip 1", "[white~]: improper args"},
        {"white~ -seed", "[white~]: improper args"},
        {"white~ -clip -ch", "[white~]: improper args"},
        {"white~ -ch 1e9", "[white~]: cannot make 1e+09 channels (at most 65536)"},
        {"dust~ foo", "[dust~]: improper args"},
        {"dust~ -mc", "[dust~]: improper args"},
        {"dust~ -mc foo", "[dust~]: improper args"},
        {"dust~ -seed", "[dust~]: -seed needs a seed value"},
        {"dust~ -mc 1 2 -ch", "[dust~]: -ch needs a channel number value"},
        {"dust~ -ch 1e9", "[dust~]: cannot make 1e+09 channels (at most 65536)"},
        {"dust2~ foo", "[dust2~]: improper flag (foo)"},
        {"dust2~ -mc 3", "[dust2~]: improper flag (-mc)"},
        {"dust2~ -seed", "[dust2~]: -seed needs a seed value"},
        {"dust2~ -seed 1 -ch", "[dust2~]: -ch needs a channel number value"},
        {"dust2~ -ch 1e9", "[dust2~]: cannot make 1e+09 channels (at most 65536)"},
        {"lfnoise~ -ch 2", "[lfnoise~]: improper flag (-ch)"},
        {"lfnoise~ -seed", "[lfnoise~]: -seed needs a seed value"},
        {"rand.f~ foo", "[rand.f~]: improper args"},
        {"rand.f~ -seed", "[rand.f~]: improper args"},
        {"rand.f~ 1 -ch 2", "[rand.f~]: improper args"},
        {"rand.f~ -ch 1e9", "[rand.f~]: cannot make 1e+09 channels (at most 65536)"},
        {"rand.i~ -ch", "[rand.i~]: improper args"},
        {"rand.i~ 1 2 x", "[rand.i~]: improper args"},
        {"rand.i~ -ch 1e9", "[rand.i~]: cannot make 1e+09 channels (at most 65536)"},
    };
    for (const Case &c : cases) orvex_test::expect_not_created(c.box, c.error);
}

// These boxes must be created and must also stay quiet on the console. The same slip can be an
// error elsewhere: "brown~ -seed" is accepted here, while "dust~ -seed" is in the list of rejected
// boxes.
TEST(RandomCreation, TolerantArgumentsStillCreate)
{
    for (const char *box : {"brown~ foo 3", "brown~ -seed", "dust~ 5 foo", "dust~ -ch x 5",
             "dust2~ 5 foo", "lfnoise~ 100 1 foo", "lfnoise~ -seed x", "white~ -seed x",
             "rand.f~ -seed x", "rand.i~ 1 2 3"})
    {
        // The host and its console outlive a single patch, so the console is emptied first to
        // judge each box by its own messages.
        Host::get().clear_console();
        Patch p;
        int b = p.obj(box);
        p.open();
        EXPECT_NE(p.object(b), nullptr) << box;
        // The streamed text is evaluated only when the check fails, that is when the console has
        // at least one line, so reading element 0 is valid there.
        EXPECT_TRUE(Host::get().console().empty()) << box << ": " << Host::get().console()[0];
    }
}

// ---- "ch" -------------------------------------------------------------------------------

// The channel setting: below 1 gives 1, fractions are cut, a count the machine
// cannot allocate is refused and the old setting stays.
TEST(RandomChannels, ChMessageRebuildsTheGraph)
{
    for (const char *name : {"white~", "dust~", "dust2~", "rand.f~", "rand.i~"})
    {
        Rig r(name);
        r.run(64);
        EXPECT_EQ(r.channels(), 1) << name;
        // Apart from the last one, each step expects a count different from the one before it (1,
        // 3, 1, 2, 1, 4), so a message that had no effect would show up. The refused 1e9 comes
        // right after 4, to prove that the setting of 4 survives.
        const std::pair<const char *, int> steps[] = {
            {"ch 3", 3}, {"ch 0", 1}, {"ch 2.7", 2}, {"ch -5", 1}, {"ch 4", 4}, {"ch 1e9", 4}};
        for (const auto &s : steps)
        {
            Host::get().clear_console();
            r.send(0, s.first);
            r.run(64);
            EXPECT_EQ(r.channels(), s.second) << name << " after " << s.first;
        }
        // The console was last cleared just before "ch 1e9", so the message found here belongs to
        // that step.
        EXPECT_TRUE(Host::get().console_has(std::string("[") + name +
            "]: cannot make 1e+09 channels (at most 65536)"))
            << name;
        // The refused message left four channels, so a fall to one shows that the bare "ch" was
        // acted on. white~ is not put to this check.
        if (std::string(name) != "white~")
        {
            r.send(0, "ch");
            r.run(64);
            EXPECT_EQ(r.channels(), 1) << name << " after a bare ch";
        }
    }
}

// ---- white~ ---------------------------------------------------------------------------------

TEST(White, DrawsInterleaveTheChannels)
{
    const int n = 256;
    Rig r("white~ -ch 3 -seed 7");
    r.run(n);
    ASSERT_EQ(r.channels(), 3);
    Draws d(7);
    std::vector<double> want[3];
    // Samples are the outer loop and channels the inner one, so channel j of sample i takes draw 3
    // * i + j, counting from 0: sample 1 of channel 2 is draw 5. The comparison is exact because
    // the draws are expected unscaled.
    for (int i = 0; i < n; i++)
        for (int j = 0; j < 3; j++) want[j].push_back(d.r());
    for (int j = 0; j < 3; j++) EXPECT_TRUE(matches(r.out(j), want[j], 0.0));
}

TEST(White, ClipGivesOnlyPlusAndMinusOne)
{
    const int n = 4096;
    Rig r("white~ -ch 3 -clip -seed 7");
    r.run(n);
    ASSERT_EQ(r.channels(), 3);
    Draws d(7);
    std::vector<double> want[3];
    // Clipping uses one draw per output sample, as the plain mode does, and a draw of exactly 0
    // counts as -1.
    for (int i = 0; i < n; i++)
        for (int j = 0; j < 3; j++) want[j].push_back(d.r() > 0 ? 1.0 : -1.0);
    for (int j = 0; j < 3; j++)
    {
        auto got = r.out(j);
        EXPECT_TRUE(matches(got, want[j], 0.0));
        EXPECT_EQ(std::set<float>(got.begin(), got.end()), (std::set<float>{-1.0f, 1.0f}));
    }
    // "clip 0" gives the plain draws again, from where the sequence is
    r.send(0, "clip 0");
    // The reference generator d is not restarted. It has already given 3 * 4096 draws, so a match
    // here shows that clipping used up the same number and that the message did not reseed.
    r.run(64);
    std::vector<double> plain[3];
    for (int i = 0; i < 64; i++)
        for (int j = 0; j < 3; j++) plain[j].push_back(d.r());
    for (int j = 0; j < 3; j++) EXPECT_TRUE(matches(tail(r.out(j), n), plain[j], 0.0));
}

// ---- brown~ ---------------------------------------------------------------------------------

float brown_ref(float v, float r, float step)
{
    // All of this is done in float, so that rounding builds up along the walk as it does in a
    // float signal.
    v = v + r * step;
    // A value past an end is reflected back by the amount it overshot: 1.1 becomes 0.9. With v in
    // [-1, 1], r in [-1, 1] and a step of at most 1, the sum stays within [-2, 2], so a single
    // reflection is enough.
    if (v > 1) v = 2 - v;
    if (v < -1) v = -2 - v;
    return v;
}

TEST(Brown, WalksWithTheClippedStepSize)
{
    // Pairs of creation argument and the step expected from it. No argument gives 0.125, and
    // values outside 0 to 1 are clipped, so 2 acts as 1 and -1 as 0.
    const std::pair<const char *, float> cases[] = {
        {"", 0.125f}, {"0.25", 0.25f}, {"2", 1.0f}, {"-1", 0.0f}};
    for (const auto &c : cases)
    {
        const int n = 4096;
        Rig r(std::string("brown~ -seed 3 ") + c.first);
        r.run(n);
        Draws d(3);
        std::vector<double> want;
        float v = 0;
        // The assignment inside the call stores the new position in the float v before it is
        // widened, so the next step starts from the rounded value.
        for (int i = 0; i < n; i++) want.push_back(v = brown_ref(v, d.r(), c.second));
        auto got = r.out();
        EXPECT_TRUE(matches(got, want, 1e-6)) << c.first;
        for (float x : got) ASSERT_TRUE(x >= -1 && x <= 1) << c.first;
        // With a step of 0 the walk never leaves its starting value.
        if (c.second == 0) EXPECT_EQ(*std::max_element(got.begin(), got.end()), 0.0f);
    }
}

// With a signal connected, only its non-zero samples step (and draw); a float
// sets the step size.
TEST(Brown, StepsOnlyOnNonZeroTriggerSamples)
{
    std::vector<float> trig(512, 0.0f);
    const int at[] = {10, 77, 200, 300, 400};
    // The trigger values differ in sign and size, from 0.001 to 5, because only being non-zero
    // should matter and the height must not scale the step.
    trig[10] = 1, trig[77] = -0.5f, trig[200] = 1e-3f, trig[300] = 1, trig[400] = 5;
    Rig r("brown~ -seed 9 0.25", 1, {{0, {trig}}});
    // Running 256 samples before the float is sent puts the change of step between the triggers at
    // 200 and 300.
    r.run(256);
    r.send(0, "0.5");
    r.run(256);
    Draws d(9);
    std::vector<double> want;
    float v = 0;
    int k = 0;
    for (int i = 0; i < 512; i++)
    {
        // A draw is taken only at a trigger position. Drawing on the silent samples as well would
        // shift the sequence, and every later step would be wrong. The first three triggers use
        // 0.25 and the last two 0.5.
        if (k < 5 && i == at[k]) v = brown_ref(v, d.r(), at[k] < 256 ? 0.25f : 0.5f), k++;
        want.push_back(v);
    }
    auto got = r.out();
    EXPECT_TRUE(matches(got, want, 1e-6));
    EXPECT_EQ(got[9], 0.0f);
    EXPECT_NE(got[10], 0.0f);
    // Between the triggers at 10 and 77 the output holds its value.
    EXPECT_EQ(got[76], got[10]);
    EXPECT_NE(got[77], got[76]);
}

// ---- dust~ -----------------------------------------------------------------------------------

// p = density * (1 / sr); an impulse of u / p when p > u.
double dust_ref(float density, float u, int sr = kSr)
{
    // The reciprocal of the rate is rounded to float before the multiplication, and that order
    // matters for the last bits of p. Example: density 4800 at 48000 gives p near 0.1, so u = 0.05
    // fires with height 0.5 while u = 0.2 gives 0.
    float p = density * (1.0f / (float)sr);
    // The division is reached only when p is above u. With u never negative that makes p positive,
    // so a zero or negative density yields 0 without dividing.
    return p > u ? (double)u / p : 0.0;
}

TEST(Dust, ImpulsesAtTheDensityWithHeightsInUnitRange)
{
    const int n = kSr;
    Rig r("dust~ -seed 1 4800");
    r.run(n);
    Draws d(1);
    std::vector<double> want;
    // One draw is used per sample whether or not an impulse results.
    for (int i = 0; i < n; i++) want.push_back(dust_ref(4800, d.u()));
    auto got = r.out();
    EXPECT_TRUE(matches(got, want, 1e-6));
    int count = 0;
    double sum = 0;
    for (float x : got)
    {
        ASSERT_TRUE(x >= 0 && x < 1);
        if (x > 0) count++, sum += x;
    }
    // 4800 expected in one second (standard deviation about 69)
    EXPECT_NEAR(count, 4800, 250);
    // Heights spread evenly over [0, 1) average 0.5. With about 4800 of them the mean has a
    // standard deviation near 0.004, so 0.03 leaves a wide margin.
    EXPECT_NEAR(sum / count, 0.5, 0.03);
}

TEST(Dust, NoPositiveDensityIsSilence)
{
    // The last box has three densities, none of them positive, which is why the check below goes
    // through all channels.
    for (const char *box : {"dust~", "dust~ 0", "dust~ -20", "dust~ -mc 0 -5 0"})
    {
        Rig r(box);
        r.run(1024);
        for (int ch = 0; ch < r.channels(); ch++)
            for (float x : r.out(ch)) ASSERT_EQ(x, 0.0f) << box;
    }
}

TEST(Dust, DensityListSetsTheChannels)
{
    const int n = 2048;
    Rig r("dust~ -seed 2 -mc 1000 5000 20000");
    r.run(n);
    ASSERT_EQ(r.channels(), 3);
    // This one generator serves all three parts of the test. Changing the densities or the channel
    // count is expected to carry the random sequence on rather than restart it.
    Draws d(2);
    const float dens3[3] = {1000, 5000, 20000};
    std::vector<double> want[3];
    for (int i = 0; i < n; i++)
        for (int j = 0; j < 3; j++) want[j].push_back(dust_ref(dens3[j], d.u()));
    for (int j = 0; j < 3; j++) EXPECT_TRUE(matches(r.out(j), want[j], 1e-6));

    // a list of two densities makes a two-channel object
    r.send(0, "list 2000 9000");
    r.run(n);
    ASSERT_EQ(r.channels(), 2);
    const float dens2[2] = {2000, 9000};
    std::vector<double> want2[2];
    for (int i = 0; i < n; i++)
        for (int j = 0; j < 2; j++) want2[j].push_back(dust_ref(dens2[j], d.u()));
    for (int j = 0; j < 2; j++) EXPECT_TRUE(matches(tail(r.out(j), n), want2[j], 1e-6));

    // one density on "ch" channels
    r.send(0, "ch 4");
    r.send(0, "30000");
    r.run(n);
    ASSERT_EQ(r.channels(), 4);
    std::vector<double> want4[4];
    for (int i = 0; i < n; i++)
        for (int j = 0; j < 4; j++) want4[j].push_back(dust_ref(30000, d.u()));
    // Two runs of n samples came before. Channel 3 first appears in this third run, so its record
    // must cover the earlier samples too for the same offset to work on all four channels.
    for (int j = 0; j < 4; j++) EXPECT_TRUE(matches(tail(r.out(j), 2 * n), want4[j], 1e-6));
}

// "set" index value: both integers, the index clamped into the list.
TEST(Dust, SetChangesOneEntry)
{
    const int n = 2048;
    Rig r("dust~ -seed 3 -mc 10000 10000 10000");
    // Index 5 is clamped to 2 and 24000.9 is cut to 24000; index -4 is clamped to 0. The last two
    // messages have one and three arguments instead of two and must change nothing, which leaves
    // 100, 10000 and 24000.
    r.send(0, "set 5 24000.9");
    r.send(0, "set -4 100");
    r.send(0, "set 2");
    r.send(0, "set 2 3 4");
    r.run(n);
    ASSERT_EQ(r.channels(), 3);
    Draws d(3);
    const float dens[3] = {100, 10000, 24000};
    std::vector<double> want[3];
    for (int i = 0; i < n; i++)
        for (int j = 0; j < 3; j++) want[j].push_back(dust_ref(dens[j], d.u()));
    for (int j = 0; j < 3; j++) EXPECT_TRUE(matches(r.out(j), want[j], 1e-6));
}

// Lists longer than the density buffer are cut to its 1024 entries.
TEST(Dust, LongListsStayInTheBuffer)
{
    std::string box = "dust~ -seed 12 -mc";
    // The densities rise by 20 per entry, so each channel has its own value and a shifted or
    // wrongly cut list would show. Entry 1023, the last one kept, is 1000 + 20 * 1023 = 21460.
    for (int i = 0; i < 2000; i++) box += " " + std::to_string(1000 + 20 * i);
    Rig r(box);
    r.run(128);
    ASSERT_EQ(r.channels(), 1024);
    // the first 1024 densities, one per channel
    Draws d(12);
    std::vector<double> want[2];
    for (int i = 0; i < 128; i++)
        for (int j = 0; j < 1024; j++)
        {
            // The draw has to be made for all 1024 channels even though only the first and last
            // are compared, since the channels share one sequence.
            float u = d.u();
            if (j == 0) want[0].push_back(dust_ref(1000, u));
            if (j == 1023) want[1].push_back(dust_ref(1000 + 20 * 1023, u));
        }
    EXPECT_TRUE(matches(r.out(0), want[0], 1e-6));
    EXPECT_TRUE(matches(r.out(1023), want[1], 1e-6));
    std::string list = "list";
    for (int i = 0; i < 1500; i++) list += " 40000";
    r.send(0, list);
    r.run(64);
    EXPECT_EQ(r.channels(), 1024);
    // A short list after a cut one must bring the count back down to its own length.
    r.send(0, "list 1 2");
    r.run(64);
    EXPECT_EQ(r.channels(), 2);
}

// A connected signal gives the densities: channel by channel, or one channel
// for all of "-ch" channels.
TEST(Dust, ConnectedSignalGivesTheDensities)
{
    const int n = 1024;
    {
        // The creation density of 50 must give way to the connected signal, and the two signal
        // channels decide the channel count because no -ch is given.
        Rig r("dust~ -seed 4 50", 1,
            {{0, {std::vector<float>(n, 10000.0f), std::vector<float>(n, 30000.0f)}}});
        r.run(n);
        ASSERT_EQ(r.channels(), 2);
        Draws d(4);
        std::vector<double> want[2];
        for (int i = 0; i < n; i++)
            for (int j = 0; j < 2; j++) want[j].push_back(dust_ref(j ? 30000 : 10000, d.u()));
        for (int j = 0; j < 2; j++) EXPECT_TRUE(matches(r.out(j), want[j], 1e-6));
    }
    {
        std::vector<float> ramp(n);
        // The density climbs from 0 to 40920 and changes on each sample, so a box that read it
        // once per block would not match.
        for (int i = 0; i < n; i++) ramp[i] = 40.0f * i;
        Rig r("dust~ -seed 5 -ch 3", 1, {{0, {ramp}}});
        r.run(n);
        ASSERT_EQ(r.channels(), 3);
        Draws d(5);
        std::vector<double> want[3];
        for (int i = 0; i < n; i++)
            for (int j = 0; j < 3; j++) want[j].push_back(dust_ref(ramp[i], d.u()));
        for (int j = 0; j < 3; j++) EXPECT_TRUE(matches(r.out(j), want[j], 1e-6));
    }
}

// ---- dust2~ --------------------------------------------------------------------------------

double dust2_ref(float density, float u, int sr = kSr)
{
    float p = density * (1.0f / (float)sr);
    // The factor 2 / p stretches u from [0, p) to [0, 2), and taking off 1 centres it on zero:
    // with p = 0.5, u = 0.25 gives 0.25 * 4 - 1 = 0. The guard avoids dividing by a p of zero.
    float rp2 = p > 0 ? 2.0f / p : 0.0f;
    return p > u ? (double)u * rp2 - 1.0 : 0.0;
}

// At twice the sample rate p is 2: every sample fires, with height u - 1.
TEST(Dust2, TwiceTheSampleRateFiresEverySample)
{
    for (int sr : {48000, 44100})
    {
        // The rate is set before the box is made, and the same rate is passed to the reference,
        // since p depends on both density and rate.
        Host::get().set_sample_rate(sr);
        const int n = 8192;
        Rig r("dust2~ -seed 4 " + std::to_string(2 * sr));
        r.run(n);
        Draws d(4);
        std::vector<double> want;
        for (int i = 0; i < n; i++) want.push_back(dust2_ref(2.0f * sr, d.u(), sr));
        auto got = r.out();
        EXPECT_TRUE(matches(got, want, 1e-6)) << sr;
        for (float x : got) ASSERT_TRUE(x >= -1 && x < 0) << sr << ": " << x;
    }
    // The host is shared between tests, and the other references assume kSr, so the rate is put
    // back.
    Host::get().set_sample_rate(kSr);
}

TEST(Dust2, DensityFromTheInletOnEveryChannel)
{
    const int n = 4096;
    {
        Rig r("dust2~ -seed 5 -ch 3");
        // The box has no creation density, so the impulses can come only from this float, which
        // must apply to all three channels.
        r.send(0, "20000");
        r.run(n);
        ASSERT_EQ(r.channels(), 3);
        Draws d(5);
        std::vector<double> want[3];
        for (int i = 0; i < n; i++)
            for (int j = 0; j < 3; j++) want[j].push_back(dust2_ref(20000, d.u()));
        int pos = 0, neg = 0;
        for (int j = 0; j < 3; j++)
        {
            auto got = r.out(j);
            EXPECT_TRUE(matches(got, want[j], 1e-6));
            for (float x : got)
            {
                ASSERT_TRUE(x >= -1 && x < 1);
                pos += x > 0, neg += x < 0;
            }
        }
        // heights spread over [-1, 1): both signs, about equally often
        EXPECT_GT(pos, 1000);
        // The chance per sample is 20000 / 48000, so about 5120 of the 12288 samples fire, roughly
        // 2560 of each sign. The limit of 1000 is far below that.
        EXPECT_GT(neg, 1000);
    }
    {
        Rig r("dust2~ -seed 6", 1,
            {{0, {std::vector<float>(n, 0.0f), std::vector<float>(n, 40000.0f)}}});
        r.run(n);
        ASSERT_EQ(r.channels(), 2);
        Draws d(6);
        std::vector<double> want[2];
        // Channel 0 has density 0 and stays silent, yet it still uses up a draw on each sample;
        // without that, channel 1 would get the wrong values.
        for (int i = 0; i < n; i++)
            for (int j = 0; j < 2; j++) want[j].push_back(dust2_ref(j ? 40000 : 0, d.u()));
        for (int j = 0; j < 2; j++) EXPECT_TRUE(matches(r.out(j), want[j], 1e-6));
    }
}

// ---- lfnoise~ -------------------------------------------------------------------------------

// The stated algorithm, per sample, with the phase in double.
struct LfnoiseRef
{
    Draws d;
    double phase = 0;
    float prev, cur;
    bool interp;
    LfnoiseRef(float seed, bool interp_on) : d(seed), interp(interp_on)
    {
        // Two values are drawn up front, prev before cur, so that interpolation has a target from
        // the start. With a frequency of 0 or more the first output is therefore the first draw.
        prev = d.r();
        cur = d.r();
    }
    double step(double f, float sync, double sr = kSr)
    {
        // The step is limited to one cycle per sample in either direction: 100000 Hz at 48000
        // gives 1, not 2.08. At most one new value is then needed per sample.
        double inc = std::min(1.0, std::max(-1.0, f / sr));
        double y;
        if (f >= 0)
        {
            // Only an exact 1 is a sync. It sets the phase to 1 first, so that the subtraction
            // leaves 0 and a fresh cycle starts; a natural wrap keeps the remainder above 1
            // instead.
            if (sync == 1 || phase >= 1)
            {
                if (sync == 1) phase = 1;
                prev = cur, cur = d.r(), phase -= 1;
            }
            y = interp ? prev + (double)(cur - prev) * phase : prev;
        }
        else
        {
            // The phase runs downwards here and begins at 0, so the very first sample already
            // takes a new value and the output starts at the second draw instead of the first.
            if (sync == 1 || phase <= 0)
            {
                if (sync == 1) phase = 0;
                prev = cur, cur = d.r(), phase += 1;
            }
            // The weight is 1 - phase because the phase falls from 1 to 0 during the cycle; the
            // output still travels from prev to cur.
            y = interp ? prev + (double)(cur - prev) * (1 - phase) : prev;
        }
        // The phase moves on after the output is computed, so the first sample after a sync in the
        // upward direction is exactly prev.
        phase += inc;
        return y;
    }
};

TEST(Lfnoise, FollowsTheStatedWalkWithSync)
{
    const int n = 2048;
    std::vector<float> sync(n, 0.0f);
    // Samples 250 and 251 are neighbours, and both must take a new value, so sync is a test of the
    // level and not of an edge. The 0.999 at sample 300 must do nothing.
    sync[100] = 1, sync[250] = 1, sync[251] = 1, sync[300] = 0.999f, sync[1500] = 1;
    const struct
    {
        const char *args;
        double f;
        bool interp;
    } cases[] = {
        {"", 0, false},
        {"1000", 1000, false},
        {"1000 1", 1000, true},
        {"-1000 1", -1000, true},
        {"-700", -700, false},
        {"100000", 100000, false},
        {"-100000 1", -100000, true},
        {"30 0.5", 30, true},    // any non-zero creation flag turns it on
    };
    for (const auto &c : cases)
    {
        Rig r(std::string("lfnoise~ -seed 5 ") + c.args, 1, {{1, {sync}}});
        r.run(n);
        LfnoiseRef ref(5, c.interp);
        std::vector<double> want;
        for (int i = 0; i < n; i++) want.push_back(ref.step(c.f, sync[i]));
        EXPECT_TRUE(matches(r.out(), want, 1e-6)) << c.args;
    }
}

TEST(Lfnoise, ZeroFrequencyHoldsAndSyncAdvances)
{
    std::vector<float> sync(1024, 0.0f);
    sync[100] = 1, sync[250] = 1;
    Rig r("lfnoise~ -seed 8", 1, {{1, {sync}}});
    r.run(1024);
    Draws d(8);
    // The initialisers run from left to right, so v0, v1 and v2 follow the order of the draws. v0
    // is held until the sync at 100 and v1 until the one at 250.
    float v0 = d.r(), v1 = d.r(), v2 = d.r();
    auto got = r.out();
    for (int i = 0; i < 1024; i++) ASSERT_EQ(got[i], i < 100 ? v0 : i < 250 ? v1 : v2) << i;
}

// Above the sample rate the step is one cycle: a new value on every sample.
TEST(Lfnoise, FrequencyAboveTheSampleRateTakesAValuePerSample)
{
    Rig r("lfnoise~ -seed 8 1e6");
    r.run(512);
    Draws d(8);
    auto got = r.out();
    // With the step limited to 1 the phase is back at 1 before each following sample, so the
    // output moves on by one draw per sample. The object draws one value ahead, which the output
    // does not show.
    for (int i = 0; i < 512; i++) ASSERT_EQ(got[i], d.r()) << i;
}

TEST(Lfnoise, InterpMessageTruncates)
{
    Rig r("lfnoise~ -seed 5 1000 1");
    r.run(512);
    // The message value is cut to an integer, so 0.5 becomes 0 and turns interpolation off,
    // although 0.5 as a creation argument turns it on. The -1 sent later is non-zero and turns it
    // on again.
    r.send(0, "interp 0.5");
    r.run(512);
    r.send(0, "interp -1");
    r.run(512);
    LfnoiseRef ref(5, true);
    std::vector<double> want;
    for (int i = 0; i < 1536; i++)
    {
        // The same reference runs through all three parts, so phase and values must carry on
        // undisturbed when the setting changes.
        ref.interp = i < 512 || i >= 1024;
        want.push_back(ref.step(1000, 0));
    }
    EXPECT_TRUE(matches(r.out(), want, 1e-6));
}

// ---- rand.f~ and rand.i~ ---------------------------------------------------------------------

// The stated sample-and-hold, block by block: channel by channel, and within
// a channel sample by sample; `draw` maps u to a value for lo and hi.
template <class Draw>
std::vector<std::vector<double>> randsh_ref(Draws &d, const Channels &trig, int nout, int nblocks,
    const std::vector<float> &lo, const std::vector<float> &hi, Draw draw,
    const std::set<int> &bang_blocks = {})
{
    std::vector<std::vector<double>> out(nout);
    std::vector<double> held(nout, 0.0);
    std::vector<float> last(nout, 0.0f);
    // The nesting fixes the order of the draws: within a block, channel 0 takes all of its draws
    // before channel 1 takes any. Swapping the two inner loops would hand the values to other
    // channels as soon as two channels draw in the same block.
    for (int b = 0; b < nblocks; b++)
        for (int j = 0; j < nout; j++)
            for (int i = b * 64; i < (b + 1) * 64; i++)
            {
                // A trigger with one channel feeds all the outputs.
                const std::vector<float> &tv = trig.size() == 1 ? trig[0] : trig[j];
                // Samples past the end of a trigger count as 0, so an empty channel stands for no
                // trigger at all.
                float t = i < (int)tv.size() ? tv[i] : 0.0f;
                // An edge is a move to a positive value from zero or below, or to a negative value
                // from zero or above. Falling back to 0 is not an edge, so 0, 1, 0 draws once
                // while 1, -1, 1 draws on each change. Since last starts at 0, a signal that
                // begins at 1 draws on its first sample.
                bool edge = (t > 0 && last[j] <= 0) || (t < 0 && last[j] >= 0);
                double v;
                // This call with u = 0 only asks whether the range is empty. If it is, the end
                // value is output at once, trigger or not, and no random number is used up;
                // otherwise v is thrown away.
                if (draw(lo[i], hi[i], 0.0f, &v) == 0)
                    held[j] = v;
                else if ((bang_blocks.count(b) && i == b * 64) || edge)
                    draw(lo[i], hi[i], d.u(), &held[j]);
                out[j].push_back(held[j]);
                // The trigger is remembered even while the range is empty, so an edge that falls
                // there is spent and does not draw later.
                last[j] = t;
            }
    return out;
}

// rand.f~: returns 0 (with the lower end) for an empty range.
int randf_draw(float lo, float hi, float u, double *v)
{
    if (lo > hi) std::swap(lo, hi);
    float range = hi - lo;
    // The comma expression stores lo and then returns 0, which tells randsh_ref to take no draw.
    if (range == 0) return *v = lo, 0;
    *v = (float)(lo + (double)u * range);
    // half open: a sum that rounds up to the top gives the float below it
    if (*v >= lo + range) *v = std::nextafter(lo + range, lo);
    return 1;
}

int randi_draw(float flo, float fhi, float u, double *v)
{
    // The ends are cut towards zero before they are ordered, so 3.9 and 1.2 become 3 and 1, then 1
    // and 3.
    long long lo = (long long)std::trunc(flo), hi = (long long)std::trunc(fhi);
    if (lo > hi) std::swap(lo, hi);
    // The top end is included, so there are range + 1 possible values: for 1 to 3 and u = 0.9, 0.9
    // * 3 = 2.7 is cut to 2 and gives 3.
    long long range = hi - lo;
    if (range == 0) return *v = (double)lo, 0;
    *v = (double)(lo + (long long)(u * (float)(range + 1)));
    return 1;
}

// A square wave between -1 and 1 draws on both edges; 0/1 impulses on their
// rising edge only.
TEST(RandF, DrawsOnTriggerEdges)
{
    const int n = 1024;
    const std::vector<float> lo(n, -10.0f), hi(n, 10.0f);
    {
        Channels trig = {square(n, 50)};
        Rig r("rand.f~ -seed 2 -10 10", 1, {{0, trig}});
        r.run(n);
        Draws d(2);
        auto want = randsh_ref(d, trig, 1, n / 64, lo, hi, randf_draw);
        auto got = r.out();
        EXPECT_TRUE(matches(got, want[0], 1e-6));
        // one value per half period: 21 edges counting the start
        std::set<float> values(got.begin(), got.end());
        // 1024 samples hold 20 full half periods of 50 and part of another. The seeded draws must
        // all differ for the count to come out at 21.
        EXPECT_EQ(values.size(), 21u);
        for (int i = 1; i < n; i++)
            if (i % 50) ASSERT_EQ(got[i], got[i - 1]) << i;
    }
    {
        Channels trig = {impulses(n, 100)};
        Rig r("rand.f~ -seed 2 -10 10", 1, {{0, trig}});
        r.run(n);
        Draws d(2);
        auto want = randsh_ref(d, trig, 1, n / 64, lo, hi, randf_draw);
        auto got = r.out();
        EXPECT_TRUE(matches(got, want[0], 1e-6));
        EXPECT_EQ(std::set<float>(got.begin(), got.end()).size(), 11u);
    }
}

// A multichannel trigger draws for each channel in turn, channel by channel
// within a block; the range is read from the first channel of the min and
// max inputs, whatever their channel counts (the host may hand one of them on
// as the output's memory).
TEST(RandF, MultichannelTriggerDrawsChannelByChannel)
{
    const int n = 512;
    Channels trig = {square(n, 16), impulses(n, 37, 2.0f), square(n, 5)};
    // The second and third channels hold quite different ranges, so a box that used them instead
    // of the first would give values far outside -1 to 1.
    Channels mins = {std::vector<float>(n, -1.0f), std::vector<float>(n, 50.0f),
        std::vector<float>(n, 60.0f)};
    Channels maxs = {std::vector<float>(n, 1.0f), std::vector<float>(n, 70.0f),
        std::vector<float>(n, 80.0f)};
    for (const char *box : {"rand.f~ -seed 3", "rand.i~ -seed 3"})
    {
        Rig r(box, 1, {{0, trig}, {1, mins}, {2, maxs}});
        r.run(n);
        ASSERT_EQ(r.channels(), 3);
        Draws d(3);
        // Character 5 of the box text is the letter after "rand.", which picks the matching
        // reference.
        auto want = box[5] == 'f' ? randsh_ref(d, trig, 3, n / 64, mins[0], maxs[0], randf_draw)
                                  : randsh_ref(d, trig, 3, n / 64, mins[0], maxs[0], randi_draw);
        for (int j = 0; j < 3; j++)
            EXPECT_TRUE(matches(r.out(j), want[j], 1e-6)) << box << " channel " << j;
    }
}

// Min and max signals that move within blocks (crossing each other, meeting,
// and holding still for a block) set the range of every channel sample by
// sample.
TEST(RandF, MovingRangeOnEveryChannel)
{
    const int n = 512;
    Channels trig = {square(n, 3), impulses(n, 7), square(n, 11)};
    std::vector<float> mn(n), mx(n);
    for (int i = 0; i < n; i++)
    {
        // Samples 128 to 191, one whole block, have a constant range between two blocks in which
        // it moves.
        bool still = i / 64 == 2;
        mn[i] = still ? -4.0f : (float)(20.0 * std::sin(0.05 * i));
        mx[i] = still ? 9.5f : (float)(15.0 * std::cos(0.031 * i));
        // This happens at 5, 102, 199, 296, 393 and 490, so the still block is left untouched.
        if (i % 97 == 5) mx[i] = mn[i];     // an empty range now and then
    }
    for (const char *box : {"rand.f~ -seed 8", "rand.i~ -seed 8"})
    {
        Rig r(box, 1, {{0, trig}, {1, {mn}}, {2, {mx}}});
        r.run(n);
        ASSERT_EQ(r.channels(), 3);
        Draws d(8);
        auto want = box[5] == 'f' ? randsh_ref(d, trig, 3, n / 64, mn, mx, randf_draw)
                                  : randsh_ref(d, trig, 3, n / 64, mn, mx, randi_draw);
        for (int j = 0; j < 3; j++)
            EXPECT_TRUE(matches(r.out(j), want[j], 1e-5)) << box << " channel " << j;
    }
}

// A bang draws once on every channel at the start of the next block.
TEST(RandF, BangDrawsOnEveryChannelAtTheNextBlock)
{
    Rig r("rand.f~ -seed 4 -ch 3 0 100");
    r.run(128);
    // Two blocks have run by now, so the bang takes effect in block 2, counting from 0, at sample
    // 128. That is the block number given to the reference below.
    r.p.send(r.in[0], &s_bang, {});
    r.run(256);
    ASSERT_EQ(r.channels(), 3);
    Draws d(4);
    // The trigger has one empty channel, which reads as 0 throughout, so the bang is the only
    // cause of a draw.
    auto want = randsh_ref(d, {{}}, 3, 6, std::vector<float>(384, 0.0f),
        std::vector<float>(384, 100.0f), randf_draw, {2});
    for (int j = 0; j < 3; j++)
    {
        auto got = r.out(j);
        EXPECT_TRUE(matches(got, want[j], 1e-5)) << "channel " << j;
        EXPECT_EQ(got[127], 0.0f);
        EXPECT_NE(got[128], 0.0f);
        EXPECT_EQ(got[383], got[128]);
    }
}

// Min above max is taken the other way round: values in [2, 5.5).
TEST(RandF, SwappedRangeAndEmptyRange)
{
    const int n = 48000;
    Channels trig = {square(n, 1)};
    Rig r("rand.f~ -seed 5", 3, {{0, trig}});
    r.send(1, "5.5");
    r.send(2, "2");
    r.run(n);
    auto got = r.out();
    Draws d(5);
    auto want = randsh_ref(d, trig, 1, n / 64, std::vector<float>(n, 5.5f),
        std::vector<float>(n, 2.0f), randf_draw);
    EXPECT_TRUE(matches(got, want[0], 1e-6));
    double sum = 0;
    for (float x : got)
    {
        ASSERT_TRUE(x >= 2 && x < 5.5f) << x;
        sum += x;
    }
    // The middle of 2 and 5.5 is 3.75. The trigger changes sign on each sample, so the mean is
    // taken over 48000 separate draws.
    EXPECT_NEAR(sum / n, 3.75, 0.02);
    EXPECT_LT(*std::min_element(got.begin(), got.end()), 2.01f);
    EXPECT_GT(*std::max_element(got.begin(), got.end()), 5.49f);

    // equal ends: that value on every sample, trigger or not
    r.send(1, "3.25");
    r.send(2, "3.25");
    r.run(640);
    for (float x : tail(r.out(), n)) ASSERT_EQ(x, 3.25f);
}

// A range narrow beside its ends: lo + u (hi - lo) rounds to hi itself for
// some draws, which must give the float just below hi instead.
TEST(RandF, NarrowRangeStaysBelowItsTop)
{
    const int n = 8192;
    // Floats near 1000 are about 0.00006 apart, so this range spans only 16 steps. Sums in the
    // last half step, roughly one draw in 32, would round up to hi.
    const float lo = 1000.0f, hi = 1000.001f;
    Channels trig = {square(n, 1)};
    Rig r("rand.f~ -seed 6", 3, {{0, trig}});
    r.send(1, "1000");
    r.send(2, "1000.001");
    r.run(n);
    auto got = r.out();
    for (float x : got) ASSERT_TRUE(x >= lo && x < hi) << x;
    // the unguarded sum does reach hi for these draws, so the case is met
    Draws d(6);
    int reach = 0;
    // The trigger has an edge on each sample, so these are the same draws that the box used.
    for (int i = 0; i < n; i++) reach += (float)(lo + (double)d.u() * (hi - lo)) >= hi;
    EXPECT_GT(reach, 0);
}

// Integers from min to max inclusive; the ends are truncated, then ordered.
TEST(RandI, YieldsEveryIntegerOfTheRange)
{
    const int n = 30000;
    Channels trig = {square(n, 1)};
    const struct
    {
        const char *box;
        const char *min, *max;
        float lo, hi;
    } cases[] = {
        {"rand.i~ -seed 6", "3.9", "1.2", 3.9f, 1.2f},
        {"rand.i~ -seed 6 1 3", nullptr, nullptr, 1, 3},
        {"rand.i~ -seed 6 3.9 1.2", nullptr, nullptr, 3, 1},
        {"rand.i~ -seed 6", "-3.5", "3", -3.5f, 3},
    };
    for (const auto &c : cases)
    {
        Rig r(c.box, 3, {{0, trig}});
        // Cases without min and max texts take their range from the creation arguments instead.
        if (c.min) r.send(1, c.min), r.send(2, c.max);
        r.run(n);
        auto got = r.out();
        Draws d(6);
        // 30000 is not a multiple of 64, so the block count is rounded up to 469, or 30016
        // samples. The range vectors are made longer to cover this, and the surplus is cut off
        // below.
        auto want = randsh_ref(d, trig, 1, (n + 63) / 64, std::vector<float>(n + 64, c.lo),
            std::vector<float>(n + 64, c.hi), randi_draw);
        want[0].resize(n);
        EXPECT_TRUE(matches(got, want[0], 0.0)) << c.box;
        std::map<float, int> counts;
        for (float x : got) counts[x]++;
        long long a = (long long)std::trunc(c.lo), b = (long long)std::trunc(c.hi);
        long long lo = std::min(a, b), hi = std::max(a, b);
        // As many different values as there are integers in the range, together with the bounds
        // check below, means that none is left out: -3.5 to 3 must give all seven from -3 to 3.
        ASSERT_EQ(counts.size(), (size_t)(hi - lo + 1)) << c.box;
        double share = 1.0 / (double)(hi - lo + 1);
        for (auto &kv : counts)
        {
            EXPECT_TRUE(kv.first >= lo && kv.first <= hi) << c.box << ": " << kv.first;
            EXPECT_NEAR(kv.second / (double)n, share, 0.02) << c.box << ": " << kv.first;
        }
    }
}

TEST(RandI, EmptyRangeOutputsItsEnd)
{
    Channels trig = {square(512, 3)};
    Rig r("rand.i~ -seed 7 -2.7 -2.2", 1, {{0, trig}});
    r.run(512);
    // Both ends are cut towards zero to -2, which makes the range empty, so the value is there
    // from the first sample without waiting for a trigger. Rounding down would have given -3.
    for (float x : r.out()) ASSERT_EQ(x, -2.0f);
}

// ---- the demo abstraction ----------------------------------------------------------------------

// examples/demo_random.pd plays a phrase by itself on two outlets, at a peak
// near 0.2, and falls silent after about seven seconds.
TEST(RandomDemo, PlaysOnBothOutletsAtAModestLevel)
{
    orvex_test::Stereo st = orvex_test::play_demo("demo_random", 8 * kSr);
    ASSERT_TRUE(st.created);
    for (const std::string &l : st.console)
        EXPECT_EQ(l.find("error"), std::string::npos) << l;
    for (const std::vector<float> *side : {&st.left, &st.right})
    {
        const std::vector<float> &v = *side;
        ASSERT_GE(v.size(), (size_t)(8 * kSr));
        double peak = 0, energy = 0, late = 0;
        for (int i = 0; i < 8 * kSr; i++)
        {
            ASSERT_TRUE(std::isfinite(v[i]));
            // Peak and energy are taken over the first six seconds. The seventh second is not
            // measured, which leaves room for the fade, and after it the output must be exactly 0.
            if (i < 6 * kSr)
                peak = std::max(peak, (double)std::fabs(v[i])), energy += (double)v[i] * v[i];
            else if (i > 7 * kSr)
                late = std::max(late, (double)std::fabs(v[i]));
        }
        EXPECT_GT(peak, 0.1);
        EXPECT_LT(peak, 0.3);
        // This is the RMS level over those six seconds; it catches a demo that gives a single
        // click and is otherwise silent.
        EXPECT_GT(std::sqrt(energy / (6 * kSr)), 0.01);
        EXPECT_EQ(late, 0.0);
    }
}

} // namespace
