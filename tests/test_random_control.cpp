// Random control objects: rand.f, rand.i, rand.u, rand.hist, chance and
// chance~. Expected draws come from the support library's generator seeded
// the same way as the objects; the choices are worked out here from the
// stated rules.
#include "orvex_host.h"
#include "orvex_messages.h"
#include "orvex_random_ref.h"
#include "orvex_shared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using orvex_test::Draws;
using orvex_test::console_lines;
using orvex_test::Host;
using orvex_test::take_seen;
using orvex_test::Patch;

namespace {

// ---- a box under test ---------------------------------------------------------------------

// One box with a sink on each outlet (tags o0, o1, ...) and receive names for
// its inlets; opened at once, messages and console cleared.
struct Rig
{
    Patch p;
    int box;
    std::vector<std::string> in;

    Rig(const std::string &text, int nouts, int ninlets = 1, int blocksize = 64) : p(blocksize)
    {
        box = p.obj(text);
        for (int k = 0; k < nouts; k++) p.sink(box, k);
        for (int k = 0; k < ninlets; k++) in.push_back(p.inlet(box, k));
        p.open();
        Host::get().messages().clear();
        Host::get().clear_console();
    }
    bool created() const { return p.object(box) != nullptr; }
    void send(const std::string &text, int inlet = 0) { p.send(in[inlet], text); }
    void bangs(int n)
    {
        for (int i = 0; i < n; i++) send("bang");
    }
};

// The float values of messages tagged `tag`.
std::vector<float> floats(const std::vector<orvex_test::Message> &msgs, const std::string &tag = "o0")
{
    std::vector<float> v;
    for (const auto &m : msgs)
        if (m.tag == tag)
            for (const t_atom &a : m.atoms) v.push_back(atom_getfloat((t_atom *)&a));
    return v;
}

// ---- creation -------------------------------------------------------------------------------

TEST(RandomControlCreation, RejectedArgumentsPostTheirTextAndCreateNothing)
{
    const std::pair<const char *, const char *> cases[] = {
        {"rand.f foo", "[rand.f]: improper args"},
        {"rand.f 1 2 -seed", "[rand.f]: improper args"},
        {"rand.f -n", "[rand.f]: improper args"},
        {"rand.i -x 3", "[rand.i]: improper args"},
        {"rand.i 1 -n", "[rand.i]: improper args"},
        {"rand.u foo", "[rand.u] improper args"},
        {"rand.u -seed", "[rand.u] improper args"},
        {"rand.u -seed x 4", "[rand.u] improper args"},
        {"rand.hist foo", "[rand.hist] improper args"},
        {"rand.hist -size", "[rand.hist] improper args"},
        {"rand.hist -eq x", "[rand.hist] improper args"},
        {"rand.hist -u -seed", "[rand.hist] improper args"},
        {"chance foo", "[chance]: takes only floats as arguments"},
        {"chance 1 foo", "[chance]: improper args"},
        {"chance 1 -seed 3", "[chance]: improper args"},
        {"chance -seed 3 1 x", "[chance]: improper args"},
    };
    for (const auto &c : cases)
    {
        Host::get().clear_console();
        Patch p;
        int b = p.obj(c.first);
        p.open();
        EXPECT_EQ(p.object(b), nullptr) << c.first;
        ASSERT_FALSE(Host::get().console().empty()) << c.first;
        EXPECT_EQ(console_lines()[0], c.second) << c.first;
        EXPECT_EQ(Host::get().console_count(c.second), 1) << c.first;
    }
    // the plain console lines carry no error prefix
    for (const char *box : {"rand.u foo", "rand.hist foo"})
    {
        Host::get().clear_console();
        Patch p;
        p.obj(box);
        p.open();
        EXPECT_EQ(Host::get().console()[0].rfind("error: ", 0), std::string::npos) << box;
    }
    for (const char *box : {"rand.u 4 foo", "rand.u -seed 1 -seed 2", "rand.hist -u 1 x 2",
             "chance~ foo bar", "chance~ -seed x", "chance -seed 2", "rand.f -n 1e9"})
    {
        Host::get().clear_console();
        Patch p;
        int b = p.obj(box);
        p.open();
        EXPECT_NE(p.object(b), nullptr) << box;
        EXPECT_TRUE(Host::get().console().empty()) << box;
    }
}

// ---- rand.f and rand.i ------------------------------------------------------------------------

TEST(RandF, DrawsInTheOrderedRange)
{
    struct Case
    {
        const char *box;
        float seed, lo, hi;
    };
    const Case cases[] = {
        {"rand.f -seed 3 5.5 2", 3, 2, 5.5f},
        // a flag after the numbers; a further pair overwrites the first
        {"rand.f 1 2 -seed 5", 5, 1, 2},
        {"rand.f -seed 4 1 2 3 4", 4, 3, 4},
        {"rand.f -seed 4 -7.25", 4, -7.25f, 1},
    };
    for (const Case &c : cases)
    {
        Rig r(c.box, 1, 3);
        r.bangs(2000);
        auto got = floats(Host::get().messages());
        ASSERT_EQ(got.size(), 2000u) << c.box;
        Draws d(c.seed);
        for (size_t i = 0; i < got.size(); i++)
        {
            float want = (float)(c.lo + (double)d.u() * (c.hi - c.lo));
            ASSERT_EQ(got[i], want) << c.box << " draw " << i;
            ASSERT_TRUE(got[i] >= c.lo && got[i] < c.hi) << c.box;
        }
    }
    // a range narrow beside its ends: the float nearest lo + u (hi - lo) is
    // often hi itself, yet every value stays below it, within a step of the
    // exact value
    {
        const float lo = 1000, hi = 1000.001f;
        Rig r("rand.f -seed 3 1000 1000.001", 1, 3);
        r.bangs(2000);
        auto got = floats(Host::get().messages());
        ASSERT_EQ(got.size(), 2000u);
        Draws d(3);
        int nearest_is_hi = 0;
        for (size_t i = 0; i < got.size(); i++)
        {
            const double exact = lo + (double)d.u() * ((double)hi - lo);
            nearest_is_hi += (float)exact == hi;
            ASSERT_TRUE(got[i] >= lo && got[i] < hi) << "draw " << i << ": " << got[i];
            ASSERT_LE(std::fabs(got[i] - exact), 1000.0 * 0x1p-23) << "draw " << i;
        }
        EXPECT_GT(nearest_is_hi, 10);
    }
    // equal ends give that value; the ends come from the inlets
    Rig r("rand.f", 1, 3);
    r.send("4.5", 1);
    r.send("4.5", 2);
    r.bangs(5);
    EXPECT_EQ(floats(Host::get().messages()), std::vector<float>(5, 4.5f));
}

TEST(RandI, EveryIntegerOfTheRangeEquallyOften)
{
    Rig r("rand.i -seed 2 3.9 1.2", 1, 3);
    const int n = 6000;
    r.bangs(n);
    auto got = floats(Host::get().messages());
    ASSERT_EQ(got.size(), (size_t)n);
    Draws d(2);
    std::map<float, int> hist;
    for (int i = 0; i < n; i++)
    {
        float want = (float)(1 + (long)(d.u() * 3.0f));
        ASSERT_EQ(got[i], want) << i;
        hist[got[i]]++;
    }
    ASSERT_EQ(hist.size(), 3u);
    for (float v : {1.0f, 2.0f, 3.0f}) EXPECT_NEAR(hist[v], n / 3, n / 20) << v;
    // negative ends, and an end changed at an inlet
    r.send("-2.7", 2);   // max -2: the range is -2 .. 3 (min 3 after truncation)
    Host::get().messages().clear();
    r.bangs(3000);
    std::set<float> values;
    for (float v : floats(Host::get().messages())) values.insert(v);
    EXPECT_EQ(values, (std::set<float>{-2, -1, 0, 1, 2, 3}));
}

TEST(RandCount, ListsOfNValues)
{
    {
        Rig r("rand.i -n 4 -seed 8 0 100", 1, 3);
        r.bangs(3);
        const auto &msgs = Host::get().messages();
        ASSERT_EQ(msgs.size(), 3u);
        Draws d(8);
        for (const auto &m : msgs)
        {
            EXPECT_EQ(m.selector, "list");
            ASSERT_EQ(m.atoms.size(), 4u);
            for (const t_atom &a : m.atoms)
                EXPECT_EQ(atom_getfloat((t_atom *)&a), (float)(long)(d.u() * 101.0f));
        }
    }
    // "n": below 1 gives 1 (a float), fractions are cut; lists beyond the stack bound
    Rig r("rand.f", 1, 3);
    const std::pair<const char *, size_t> steps[] = {{"n 0", 1}, {"n 2.7", 2}, {"n -3", 1},
        {"n 127", 127}, {"n 128", 128}, {"n 1000", 1000}};
    for (const auto &s : steps)
    {
        r.send(s.first);
        Host::get().messages().clear();
        r.send("bang");
        const auto &msgs = Host::get().messages();
        ASSERT_EQ(msgs.size(), 1u) << s.first;
        EXPECT_EQ(msgs[0].selector, s.second == 1 ? "float" : "list") << s.first;
        EXPECT_EQ(msgs[0].atoms.size(), s.second) << s.first;
    }
}

// ---- rand.u ------------------------------------------------------------------------------

// The reference: the k-th still available value, k = trunc(u * count).
struct UrnRef
{
    Draws d;
    std::vector<bool> drawn;
    UrnRef(float seed, int n) : d(seed), drawn(n, false) {}
    // the value, and whether the cycle ended with it
    std::pair<int, bool> next()
    {
        std::vector<int> avail;
        for (size_t v = 0; v < drawn.size(); v++)
            if (!drawn[v]) avail.push_back((int)v);
        int k = std::min((int)(d.u() * (float)avail.size()), (int)avail.size() - 1);
        int v = avail[k];
        drawn[v] = true;
        bool end = avail.size() == 1;
        if (end) drawn.assign(drawn.size(), false);
        return {v, end};
    }
};

TEST(RandU, PermutationsAndTheEndOfCycleBang)
{
    Rig r("rand.u -seed 6 4", 2, 2);
    UrnRef ref(6, 4);
    for (int cycle = 0; cycle < 5; cycle++)
    {
        r.bangs(4);
        auto msgs = take_seen();
        std::vector<std::string> want;
        std::set<int> values;
        for (int i = 0; i < 4; i++)
        {
            auto v = ref.next();
            values.insert(v.first);
            want.push_back("o0: float " + std::to_string(v.first));
            if (v.second) want.push_back("o1: bang");
        }
        EXPECT_EQ(msgs, want) << "cycle " << cycle;
        EXPECT_EQ(values, (std::set<int>{0, 1, 2, 3}));
        EXPECT_EQ(msgs.back(), "o1: bang");
    }
    // "clear" and a new size at the right inlet start a new cycle
    r.bangs(2);
    r.send("clear");
    r.send("3", 1);
    r.bangs(3);
    r.send("size 0");
    r.bangs(2);
    EXPECT_EQ(take_seen().size(), 2u + 4u + 4u);
}

TEST(RandU, SizeAndClearRestartTheCycle)
{
    Rig r("rand.u -seed 1 5", 2, 2);
    r.bangs(3);
    r.send("clear");
    take_seen();
    r.bangs(5);
    auto msgs = take_seen();
    ASSERT_EQ(msgs.size(), 6u);
    std::set<std::string> values(msgs.begin(), msgs.end() - 1);
    EXPECT_EQ(values.size(), 5u);
    EXPECT_EQ(msgs.back(), "o1: bang");
    // size 1: every bang gives 0 and ends a cycle
    r.send("size 1");
    r.bangs(2);
    EXPECT_EQ(take_seen(), (std::vector<std::string>{"o0: float 0", "o1: bang", "o0: float 0", "o1: bang"}));
}

// ---- rand.hist -------------------------------------------------------------------------------

TEST(RandHist, DrawsWithTheWeights)
{
    Rig r("rand.hist -seed 9", 2);
    r.send("list 0 1 3");
    const int n = 4000;
    r.bangs(n);
    auto got = floats(Host::get().messages());
    ASSERT_EQ(got.size(), (size_t)n);
    Draws d(9);
    const int cand[] = {1, 2, 2, 2};
    int count[3] = {0, 0, 0};
    for (int i = 0; i < n; i++)
    {
        int k = std::min((int)((double)d.u() * 4), 3);
        ASSERT_EQ(got[i], cand[k]) << i;
        count[(int)got[i]]++;
    }
    EXPECT_EQ(count[0], 0);
    EXPECT_NEAR((double)count[2] / count[1], 3.0, 0.4);
}

TEST(RandHist, NoRepeatCyclesGiveEachIndexItsWeight)
{
    for (const char *setup : {"-u", ""})
    {
        Rig r(std::string("rand.hist -seed 4 ") + setup + " 0 1 3", 2);
        if (!*setup) r.send("unrepeat 1");
        for (int cycle = 0; cycle < 6; cycle++)
        {
            r.bangs(4);
            auto msgs = take_seen();
            ASSERT_EQ(msgs.size(), 5u) << setup << " cycle " << cycle;
            EXPECT_EQ(std::count(msgs.begin(), msgs.end(), "o0: float 1"), 1);
            EXPECT_EQ(std::count(msgs.begin(), msgs.end(), "o0: float 2"), 3);
            EXPECT_EQ(msgs.back(), "o1: bang");
        }
        // a change of the weights starts a new cycle
        r.bangs(2);
        r.send("inc 0");
        take_seen();
        r.bangs(5);
        auto msgs = take_seen();
        ASSERT_EQ(msgs.size(), 6u) << setup;
        EXPECT_EQ(std::count(msgs.begin(), msgs.end(), "o0: float 0"), 1);
        EXPECT_EQ(std::count(msgs.begin(), msgs.end(), "o0: float 2"), 3);
        // switching off: plain weighted draws, no bang
        r.send("unrepeat 0");
        r.bangs(500);
        msgs = take_seen();
        EXPECT_EQ(msgs.size(), 500u);
        EXPECT_EQ(std::count(msgs.begin(), msgs.end(), "o1: bang"), 0);
    }
}

TEST(RandHist, MessagesChangeTheHistogram)
{
    struct Case
    {
        const char *box;
        std::vector<const char *> msgs;
        std::set<float> values;           // what 300 bangs give
        std::vector<std::string> console;
    };
    const Case cases[] = {
        {"rand.hist", {}, {}, {"[rand.hist]: probabilities are null"}},
        {"rand.hist -eq 2 -size 3", {}, {0, 1, 2}, {}},
        {"rand.hist -size 3 -eq -5", {}, {}, {"[rand.hist]: probabilities are null"}},
        {"rand.hist 0 0 4.9 -3", {}, {2}, {}},
        {"rand.hist 1 foo 1", {}, {0, 2}, {}},
        {"rand.hist -size 4", {"set 3 2", "set 1 1.5"}, {1, 3}, {}},
        {"rand.hist -size 4", {"set 4 2"}, {}, {"[rand.hist]: 4 not available",
                                                   "[rand.hist]: probabilities are null"}},
        {"rand.hist 1 1", {"inc -1", "dec 2"}, {0, 1},
            {"[rand.hist]: -1 not available", "[rand.hist]: 2 not available"}},
        {"rand.hist 1 1", {"dec 0", "dec 0"}, {1}, {}},
        {"rand.hist 5 5", {"eq 0", "inc 1"}, {1}, {}},
        {"rand.hist 5 5", {"clear"}, {}, {"[rand.hist]: probabilities are null"}},
        {"rand.hist 5 5", {"size 2"}, {0, 1}, {}},
        {"rand.hist 5 5", {"size 3"}, {}, {"[rand.hist]: probabilities are null"}},
        {"rand.hist 5 5", {"size 3", "eq 1"}, {0, 1, 2}, {}},
        {"rand.hist", {"list 0 0 0 7"}, {3}, {}},
        {"rand.hist -u", {"list 0 2", "restart"}, {1}, {}},
    };
    for (const Case &c : cases)
    {
        Rig r(c.box, 2);
        ASSERT_TRUE(r.created()) << c.box;
        for (const char *m : c.msgs) r.send(m);
        r.bangs(300);
        std::set<float> values;
        for (float v : floats(Host::get().messages())) values.insert(v);
        EXPECT_EQ(values, c.values) << c.box;
        // each console text once per cause, the null line once per bang
        std::vector<std::string> lines = console_lines();
        std::vector<std::string> uniq;
        for (const auto &l : lines)
            if (std::find(uniq.begin(), uniq.end(), l) == uniq.end()) uniq.push_back(l);
        EXPECT_EQ(uniq, c.console) << c.box;
        if (!c.console.empty() && c.console.back() == "[rand.hist]: probabilities are null")
            EXPECT_EQ(Host::get().console_count(c.console.back()), 300) << c.box;
    }
}

// ---- chance ------------------------------------------------------------------------------

TEST(Chance, TwoWayWithAPercentage)
{
    Rig r("chance -seed 5", 2, 2);
    r.send("25", 1);
    // without a seed flag: chance 25 ... here the seed is fixed to compare
    const int n = 4000;
    r.bangs(n);
    auto msgs = take_seen();
    ASSERT_EQ(msgs.size(), (size_t)n);
    Draws d(5);
    int left = 0;
    for (int i = 0; i < n; i++)
    {
        float t = (d.r() + 1) * 100.0f * 0.5f;
        ASSERT_EQ(msgs[i], t <= 25 ? "o0: bang" : "o1: bang") << i;
        left += msgs[i] == "o0: bang";
    }
    EXPECT_NEAR(left, n / 4, n / 25);
    r.send("100", 1);
    r.bangs(500);
    msgs = take_seen();
    EXPECT_EQ(std::count(msgs.begin(), msgs.end(), "o0: bang"), 500);
    r.send("0", 1);
    r.bangs(500);
    msgs = take_seen();
    EXPECT_EQ(std::count(msgs.begin(), msgs.end(), "o1: bang"), 500);
    // a list changes nothing in the two-way mode
    r.send("list 1 2");
    r.send("100", 1);
    r.bangs(10);
    EXPECT_EQ(take_seen(), std::vector<std::string>(10, "o0: bang"));
}

TEST(Chance, ArgumentPercentageIsClipped)
{
    const std::pair<const char *, const char *> cases[] = {{"chance 250", "o0: bang"},
        {"chance -30", "o1: bang"}};
    for (const auto &c : cases)
    {
        Rig r(c.first, 2, 2);
        r.bangs(200);
        EXPECT_EQ(take_seen(), std::vector<std::string>(200, c.second)) << c.first;
    }
    Rig r("chance", 2, 2);
    r.bangs(2000);
    auto msgs = take_seen();
    EXPECT_NEAR(std::count(msgs.begin(), msgs.end(), "o0: bang"), 1000, 120);
    // a percentage in range is taken as it is: about a quarter go left (one
    // float alone is the percentage, so no seed here; 160 is six deviations)
    Rig q("chance 25", 2, 2);
    q.bangs(4000);
    msgs = take_seen();
    EXPECT_NEAR(std::count(msgs.begin(), msgs.end(), "o0: bang"), 1000, 160);
    EXPECT_EQ(std::count(msgs.begin(), msgs.end(), "o1: bang") +
                  std::count(msgs.begin(), msgs.end(), "o0: bang"), 4000);
}

TEST(Chance, WeightedOutlets)
{
    Rig r("chance -seed 2 1 1 2", 3);
    const int n = 4000;
    r.bangs(n);
    auto msgs = take_seen();
    ASSERT_EQ(msgs.size(), (size_t)n);
    Draws d(2);
    const float bound[] = {1, 2, 4};
    int third = 0;
    for (int i = 0; i < n; i++)
    {
        float t = (d.r() + 1) * 4.0f * 0.5f;
        int k = 0;
        while (!(bound[k] > t)) k++;
        ASSERT_EQ(msgs[i], "o" + std::to_string(k) + ": bang") << i;
        third += k == 2;
    }
    EXPECT_NEAR(third, n / 2, n / 25);
    r.send("list 0 0 1");
    r.bangs(300);
    EXPECT_EQ(take_seen(), std::vector<std::string>(300, "o2: bang"));
    // a shorter list keeps the later bounds (the total is that of the list)
    r.send("list 3 0");
    r.bangs(300);
    EXPECT_EQ(take_seen(), std::vector<std::string>(300, "o0: bang"));
    // all weights 0: nothing
    r.send("list 0 0 0");
    r.bangs(50);
    EXPECT_TRUE(take_seen().empty());
}

// ---- chance~ -------------------------------------------------------------------------------

struct ChanceTildeRig
{
    Patch p;
    int box;
    std::vector<int> probes;
    std::string in, right;
    ChanceTildeRig(const std::string &text, int nouts, const std::vector<float> &input,
        int blocksize = 64, bool two = false)
        : p(blocksize)
    {
        box = p.obj(text);
        p.connect(p.source({input}), 0, box, 0);
        for (int k = 0; k < nouts; k++) probes.push_back(p.probe(box, k));
        in = p.inlet(box, 0);
        if (two) right = p.inlet(box, 1);
        p.open();
    }
};

// Which outlet each impulse goes to: the first whose bound exceeds t.
int chance_outlet(Draws &d, const std::vector<float> &bound, float total)
{
    float t = (d.r() + 1) * total * 0.5f;
    for (size_t k = 0; k < bound.size(); k++)
        if (bound[k] > t) return (int)k;
    return -1;
}

TEST(ChanceTilde, EachImpulseToExactlyOneOutlet)
{
    const int n = 4096;
    std::vector<float> input(n, 0.0f);
    for (int i = 3; i < n; i += 7) input[i] = 0.5f;
    // a run of non-zero samples passes only its first one
    for (int i = 1000; i < 1010; i++) input[i] = -0.25f;
    ChanceTildeRig r("chance~ -seed 3 1 2 1", 3, input);
    r.p.run(n);
    Draws d(3);
    const std::vector<float> bound = {1, 3, 4};
    std::vector<double> want[3];
    for (auto &w : want) w.assign(n, 0.0);
    float last = 0;
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < n; i++)
    {
        if (input[i] != 0 && last == 0)
        {
            int k = chance_outlet(d, bound, 4);
            want[k][i] = input[i];
            counts[k]++;
        }
        last = input[i];
    }
    for (int k = 0; k < 3; k++)
    {
        auto got = r.p.samples(r.probes[k]);
        ASSERT_GE(got.size(), (size_t)n);
        for (int i = 0; i < n; i++) ASSERT_EQ(got[i], want[k][i]) << "outlet " << k << " sample " << i;
    }
    EXPECT_NEAR((double)counts[1] / (counts[0] + counts[2]), 1.0, 0.25);
    // the sum of the outlets is the input's impulses
    auto a = r.p.samples(r.probes[0]), b = r.p.samples(r.probes[1]), c = r.p.samples(r.probes[2]);
    int passed = 0;
    for (int i = 0; i < n; i++) passed += (a[i] != 0) + (b[i] != 0) + (c[i] != 0);
    EXPECT_EQ(passed, counts[0] + counts[1] + counts[2]);
}

TEST(ChanceTilde, ConstantInputPassesOnlyItsFirstSample)
{
    ChanceTildeRig r("chance~", 2, std::vector<float>(1024, 1.0f));
    r.p.run(1024);
    auto a = r.p.samples(r.probes[0]), b = r.p.samples(r.probes[1]);
    ASSERT_GE(a.size(), 1024u);
    EXPECT_EQ(a[0] + b[0], 1.0f);
    EXPECT_EQ(a[0] * b[0], 0.0f);
    for (int i = 1; i < 1024; i++) ASSERT_TRUE(a[i] == 0 && b[i] == 0) << i;
}

TEST(ChanceTilde, PercentageFormAndWeightsList)
{
    const int n = 2048;
    std::vector<float> input(n, 0.0f);
    for (int i = 0; i < n; i += 2) input[i] = 1;
    {
        // two outlets: the left one takes an impulse when t < the percentage
        ChanceTildeRig r("chance~ -seed 8 30", 2, input);
        r.p.run(n);
        Draws d(8);
        auto a = r.p.samples(r.probes[0]), b = r.p.samples(r.probes[1]);
        for (int i = 0; i < n; i += 2)
        {
            int k = chance_outlet(d, {30, 100}, 100);
            ASSERT_EQ(a[i], k == 0 ? 1.0f : 0.0f) << i;
            ASSERT_EQ(b[i], k == 1 ? 1.0f : 0.0f) << i;
        }
    }
    {
        // the right inlet sets the percentage; a list changes nothing here
        ChanceTildeRig r("chance~ 30", 2, input, 64, true);
        r.p.send(r.right, "100");
        r.p.send(r.in, "list 0 1");
        r.p.run(n);
        auto a = r.p.samples(r.probes[0]);
        for (int i = 0; i < n; i += 2) ASSERT_EQ(a[i], 1.0f) << i;
    }
    {
        // three or more outlets: a list of weights, a symbol counting as 0
        ChanceTildeRig r("chance~ 1 1 1", 3, input);
        r.p.send(r.in, "list 0 foo 2");
        r.p.run(n);
        auto c = r.p.samples(r.probes[2]);
        for (int i = 0; i < n; i += 2) ASSERT_EQ(c[i], 1.0f) << i;
    }
}

// Blocks above the 8192-sample scratch block work.
TEST(ChanceTilde, LargeBlocks)
{
    const int bs = 16384, n = 2 * bs;
    std::vector<float> input(n, 0.0f);
    for (int i = 5; i < n; i += 100) input[i] = 0.75f;
    ChanceTildeRig r("chance~ -seed 1 50", 2, input, bs);
    r.p.run(n + bs);
    Draws d(1);
    auto a = r.p.samples(r.probes[0]), b = r.p.samples(r.probes[1]);
    ASSERT_GE(a.size(), (size_t)n);
    // the block runs from the start of the first host tick
    for (int i = 0; i < n; i++)
    {
        if (input[i] == 0) continue;
        int k = chance_outlet(d, {50, 100}, 100);
        ASSERT_EQ(a[i], k == 0 ? 0.75f : 0.0f) << i;
        ASSERT_EQ(b[i], k == 1 ? 0.75f : 0.0f) << i;
    }
}

// ---- seeding, common to all six -----------------------------------------------------------

TEST(RandomControlSeeding, EqualSeedsGiveEqualSequences)
{
    const char *boxes[][2] = {{"rand.f", "0 100"}, {"rand.i", "0 1000"}, {"rand.u", "50"},
        {"rand.hist", "1 2 3 4 5 6 7 8"}, {"chance", "1 2 3"}};
    for (const auto &b : boxes)
    {
        std::string name = b[0];
        std::string seeded = name + " -seed 7 " + b[1], plain = name + " " + b[1];
        std::vector<std::vector<std::string>> runs;
        for (const std::string &box : {seeded, seeded, plain, plain})
        {
            Rig r(box, 3);
            r.bangs(200);
            runs.push_back(take_seen());
        }
        EXPECT_EQ(runs[0], runs[1]) << name;
        EXPECT_NE(runs[2], runs[3]) << name;
        EXPECT_NE(runs[0], runs[2]) << name;
        // "seed 7" restarts the sequence of the creation flag
        Rig r(plain, 3);
        r.bangs(5);
        r.send("seed 7");
        if (name == "rand.u") r.send("clear");   // the seed leaves the cycle as it is
        take_seen();
        r.bangs(200);
        EXPECT_EQ(take_seen(), runs[0]) << name;
    }
    // "seed" without a number follows the instance id: an object created
    // without -seed starts its own sequence again
    {
        Rig r("rand.f 0 100", 1, 3);
        r.bangs(50);
        auto first = take_seen();
        r.send("seed");
        r.bangs(50);
        EXPECT_EQ(take_seen(), first);
    }
    // chance~: equal seeds, equal choices
    std::vector<float> input(1024, 0.0f);
    for (int i = 0; i < 1024; i += 3) input[i] = 1;
    ChanceTildeRig a("chance~ -seed 7 1 1 1 1", 4, input), b("chance~ -seed 7 1 1 1 1", 4, input);
    a.p.run(1024);
    for (int k = 0; k < 4; k++) EXPECT_EQ(a.p.samples(a.probes[k]), b.p.samples(b.probes[k])) << k;
}

} // namespace
