// Integer math and byte packing: gcd, lcmgcd, factor, ptwo, rootint,
// positive, float2bits, b2f, f2b, floatcup and ninjacount. Each case builds
// one box with a sink on every outlet, sends messages and compares every
// message that came out, in order, and the console lines printed meanwhile.
#include "orvex_host.h"
#include "orvex_messages.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string.h>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::console_lines;
using orvex_test::Lines;
using orvex_test::reset;
using orvex_test::Send;
using orvex_test::seen;
using Rig = orvex_test::BoxRig;

namespace {

struct Case
{
    std::string box;
    int noutlets;
    std::vector<Send> sends;
    Lines expect;
    Lines console = {};
};

void run_cases(const std::vector<Case> &cases)
{
    for (const Case &c : cases)
    {
        Rig r(c.box, c.noutlets, orvex_test::inlets_used(c.sends));
        ASSERT_NE(r.p.object(r.box), nullptr) << c.box;
        EXPECT_EQ(obj_noutlets(r.p.object(r.box)), c.noutlets) << c.box;
        for (const Send &s : c.sends) r.send(s);
        std::string what = orvex_test::case_text(c.box, c.sends);
        EXPECT_EQ(seen(), c.expect) << what;
        EXPECT_EQ(console_lines(), c.console) << what;
    }
}

std::vector<Send> bangs(int n)
{
    return std::vector<Send>(n, Send{0, "bang"});
}

Lines floats(const std::string &tag, int from, int to)
{
    Lines v;
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
        v.push_back(tag + ": float " + std::to_string(i));
    return v;
}

std::string repeat(const std::string &word, int n)
{
    std::string s;
    for (int i = 0; i < n; i++) s += " " + word;
    return s;
}

} // namespace

// The lines five classes print once, when the host loads them (first here).
TEST(MathInteger, SetupLines)
{
    const struct
    {
        const char *name;
        Lines lines;
    } cases[] = {
        {"ptwo", {"ptwo - is it a power of two?"}},
        {"rootint", {"rootint - is it a power of two?"}},
        {"positive", {"positive always returns a positive value", "negative values are shifted up"}},
        {"floatcup", {"floatcup counts up ^_^"}},
        {"ninjacount", {"ninjacount counts up normally", "and counts down after two bangs"}},
    };
    for (const auto &c : cases)
    {
        Host::get().clear_console();
        Patch p;
        p.obj(c.name);
        p.obj(c.name);   // a second instance prints nothing more
        p.open();
        EXPECT_EQ(console_lines(), c.lines) << c.name;
    }
}

// ---- gcd and lcmgcd --------------------------------------------------------------------------

TEST(MathInteger, GcdPairRuleIsExported)
{
    void *h = orvex_test::load_library(Host::module_path("gcd"));
    ASSERT_NE(h, nullptr) << orvex_test::library_error();
    auto gcd = (t_float (*)(t_float, t_float))orvex_test::library_symbol(h, "gcd_calculate");
    ASSERT_NE(gcd, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float a, b, want;
    } cases[] = {
        {12, 18, 6}, {18, 12, 6}, {-12, 8, 4}, {12, -8, 4}, {-12, -18, 6}, {0, 5, 1}, {5, 0, 1},
        {7, 13, 1}, {12.9f, 18.2f, 6}, {16777216, 8388608, 8388608}, {1e30f, 3, 1},
        {-9.2233720e18f, -1, 1}, {nan, 4, 1}, {1071, 462, 21}, {0.5f, 7, 1},
    };
    for (const auto &c : cases) EXPECT_EQ(gcd(c.a, c.b), c.want) << c.a << ", " << c.b;
    orvex_test::close_library(h);
}

TEST(MathInteger, GcdAndLcmgcd)
{
    run_cases({
        // the right operand is 0 by default, which gives 1
        {"gcd", 1, {{0, "bang"}, {0, "12"}, {0, "12 18 8"}, {0, "bang"}},
            {"o0: float 0", "o0: float 1", "o0: float 2", "o0: float 2"}},
        {"gcd 18", 1, {{0, "12"}, {1, "8"}, {0, "-12"}, {0, "12 18"}, {0, "list 12 a"}},
            {"o0: float 6", "o0: float 4", "o0: float 6", "o0: float 1"}},
        {"lcmgcd", 2, {{0, "12 18"}, {0, "4 0 6"}, {0, "2 3 4"}},
            {"o1: float 6", "o0: float 36", "o1: float 2", "o0: float 12", "o1: float 1",
                "o0: float 12"}},
        // fewer than two positive members: divisor 1, the last multiple again
        {"lcmgcd foo 3", 2, {{0, "0 -3 5"}, {0, "6 4"}, {0, "-1 0 9"}},
            {"o1: float 1", "o0: float 1", "o1: float 2", "o0: float 12", "o1: float 1",
                "o0: float 12"}},
        // the 32-bit product wraps before the division, even where the
        // multiple itself would fit: 3 * 2^20 and 5 * 2^20 make 15 * 2^40
        {"lcmgcd", 2, {{0, "3145728 5242880"}, {0, "65536 65537"}},
            {"o1: float 1.04858e+06", "o0: float 0", "o1: float 1", "o0: float 65536"}},
        {"lcmgcd", 2, {{0, "5"}, {0, "bang"}},
            {}, {"You need to provide a list", "with more than one number!",
                    "You need to provide a list", "with more than one number!"}},
    });
}

// ---- factor, ptwo, rootint, positive ---------------------------------------------------------

TEST(MathInteger, FactorPtwoRootintPositive)
{
    run_cases({
        {"factor", 1, {{0, "360"}, {0, "7"}, {0, "1"}, {0, "16777216"}, {0, "12.9"}},
            {"o0: list 2 2 2 3 3 5", "o0: list 7", "o0: float 1", "o0: list" + repeat("2", 24),
                "o0: list 2 2 3"}},
        {"factor", 1, {{0, "16777215"}, {0, "999983"}, {0, "9699690"}},
            {"o0: list 3 3 5 7 13 17 241", "o0: list 999983", "o0: list 2 3 5 7 11 13 17 19"}},
        // 16777217 is no 32-bit float: the next one above 2^24 is 16777218
        {"factor", 1, {{0, "16777218"}, {0, "0"}, {0, "-5"}, {0, "1e+30"}}, {},
            {"[factor]: number 16777218 out of range (1 - 16777216)",
                "[factor]: number 0 out of range (1 - 16777216)",
                "[factor]: number -5 out of range (1 - 16777216)",
                "[factor]: number 2147483647 out of range (1 - 16777216)"}},
        {"ptwo 5", 1, {{0, "bang"}, {0, "1"}, {0, "0.5"}, {0, "0"}, {0, "6"}, {0, "-4"},
             {0, "1024"}, {0, "bang"}, {0, "2.9"}, {0, "9223372036854775808"}, {0, "-9223372036854775808"},
             {0, "1e+30"}},
            {"o0: float 0", "o0: float 1", "o0: float 0", "o0: float 0", "o0: float 0",
                "o0: float 0", "o0: float 1", "o0: float 1", "o0: float 1", "o0: float 1",
                "o0: float 1", "o0: float 0"}},
        {"rootint", 1, {{0, "bang"}, {0, "8"}, {0, "12"}, {0, "1"}, {0, "2.5"}, {0, "bang"},
             {0, "7"}, {0, "3e+09"}, {0, "0"}, {0, "-4"}, {0, "1536"}},
            {"o0: float 2", "o0: float 1", "o0: float 3", "o0: float 3", "o0: float 7",
                "o0: float 3"},
            {"input must be an integer greater than 1!", "input must be an integer greater than 1!",
                "input must be an integer greater than 1!", "input must be an integer greater than 1!",
                "input must be an integer greater than 1!"}},
        {"positive -5", 1, {{0, "bang"}, {0, "-1"}, {0, "-0.5"}, {0, "3.7"}, {0, "-0.25"},
             {0, "-2.25"}, {0, "-3"}, {0, "0"}, {0, "bang"}, {0, "-1e+30"}},
            {"o0: float -5", "o0: float 1", "o0: float 0.5", "o0: float 3.7", "o0: float 0.75",
                "o0: float 0.75", "o0: float 1", "o0: float 0", "o0: float 0", "o0: float 1"}},
    });
}

// ---- bit patterns --------------------------------------------------------------------------

TEST(MathInteger, Float2bits)
{
    const std::string one_exp = " 0 1 1 1 1 1 1 1";
    run_cases({
        {"float2bits", 1, {{0, "-2.5"}},
            {"o0: list 1 1 0 0 0 0 0 0 0 0 1" + repeat("0", 21)}},
        {"float2bits 1", 1, {{0, "bang"}, {0, "split"}},
            {"o0: list 0" + one_exp + repeat("0", 23), "o0: mantissa" + repeat("0", 23),
                "o0: exponent" + one_exp, "o0: sign 0"}},
        // the right inlet and "set" store without sending
        {"float2bits", 1, {{1, "-2.5"}, {0, "set 0.75"}, {0, "split"}, {1, "2"}, {0, "bang"}},
            {"o0: mantissa 1" + repeat("0", 22), "o0: exponent 0 1 1 1 1 1 1 0", "o0: sign 0",
                "o0: list 0 1" + repeat("0", 30)}},
    });
}

TEST(MathInteger, F2bAndB2f)
{
    run_cases({
        {"f2b", 1, {{0, "1"}, {0, "-2.5"}, {0, "0"}}, {"o0: list 0 0 128 63",
            "o0: list 0 0 32 192", "o0: list 0 0 0 0"}},
        {"b2f", 1, {{0, "0 0 128 63"}, {0, "0 0 32 192"}}, {"o0: float 1", "o0: float -2.5"}},
        // the checks, in order, each a plain console line
        {"b2f", 1, {{0, "0 0 256 0"}, {0, "0 0 128"}, {0, "5"}, {0, "bang"}, {0, "symbol x"},
             {0, "0 0.5 0 0"}, {0, "0 a 0 0"}, {0, "-1 0 0 0"}, {0, "1 2 3 4 5"}, {0, "a"}}, {},
            {"b2f_list: list element 2 is not an integer on [0..255]", "b2f_list: need 4 floats",
                "b2f_list: not a list of floats", "b2f_list: not a list of floats",
                "b2f_list: not a list of floats", "b2f_list: list element 1 is not an integer",
                "b2f_list: list element 1 is not a float",
                "b2f_list: list element 0 is not an integer on [0..255]",
                "b2f_list: need 4 floats", "b2f: no method for 'a'"}},
    });
}

// f2b then b2f gives back every float bit for bit: normal, subnormal,
// NaN (with its payload) and infinities.
TEST(MathInteger, BytesRoundTripEveryKindOfFloat)
{
    Patch p;
    int f = p.obj("f2b");
    int b = p.obj("b2f");
    p.connect(f, 0, b, 0);
    p.sink(b, 0);
    std::string in = p.inlet(f, 0);
    p.open();
    std::vector<uint32_t> patterns = {0x00000000u, 0x80000000u, 0x3f800000u, 0xc0200000u,
        0x7f800000u, 0xff800000u, 0x7fc00000u, 0xffc00001u, 0x7f800001u, 0x00000001u,
        0x807fffffu, 0x7f7fffffu, 0x00800000u, 0x4b800000u};
    uint32_t seed = 12345;
    for (int i = 0; i < 2000; i++)
    {
        seed = seed * 1664525u + 1013904223u;
        patterns.push_back(seed);
    }
    for (uint32_t w : patterns)
    {
        reset();
        float v;
        memcpy(&v, &w, sizeof(v));
        t_atom a;
        SETFLOAT(&a, v);
        p.send(in, &s_float, {a});
        auto &m = Host::get().messages();
        ASSERT_EQ(m.size(), 1u) << std::hex << w;
        float got = atom_getfloat(&m[0].atoms[0]);
        uint32_t g;
        memcpy(&g, &got, sizeof(g));
        ASSERT_EQ(g, w) << std::hex << w;
    }
}

// ---- counters ---------------------------------------------------------------------------------

TEST(MathInteger, Floatcup)
{
    run_cases({
        {"floatcup 9", 1, {{0, "step 0.5"}, {0, "bang"}, {0, "bang"}, {0, "bang"},
             {0, "setbang 10"}, {0, "bang"}, {0, "5"}, {0, "bang"}, {0, "bang"}},
            {"o0: float 0", "o0: float 0.5", "o0: float 1", "o0: float 10", "o0: float 11",
                "o0: float 5", "o0: float 5.5"}},
    });
}

TEST(MathInteger, NinjacountUpAndDown)
{
    // up to 127 and no further; the direction switched to 1 repeats the
    // count once, then counts down to the lower limit, sent at every bang
    std::vector<Send> s = bangs(130);
    s.push_back({1, "1"});
    for (Send b : bangs(130)) s.push_back(b);
    Lines want = floats("o0", 1, 127);
    want.push_back("o0: float 127");
    for (const std::string &l : floats("o0", 126, 0)) want.push_back(l);
    for (int i = 0; i < 2; i++) want.push_back("o0: float 0");
    run_cases({{"ninjacount", 1, s, want}});

    run_cases({
        // created counting down from the upper limit
        {"ninjacount 1 10 13", 1, {{0, "bang"}, {0, "bang"}, {0, "bang"}, {0, "bang"},
             {0, "bang"}, {0, "bang"}},
            {"o0: float 13", "o0: float 12", "o0: float 11", "o0: float 10", "o0: float 10",
                "o0: float 10"}},
        // a float while counting down is sent once by the next bang
        {"ninjacount 1 0 20", 1, {{0, "bang"}, {0, "bang"}, {0, "5"}, {0, "bang"}, {0, "bang"}},
            {"o0: float 20", "o0: float 19", "o0: float 5", "o0: float 4"}},
        // upward: a float sets the count, the limit stops it
        {"ninjacount 0 0 4", 1, {{0, "2"}, {0, "bang"}, {0, "bang"}, {0, "bang"}, {0, "bang"}},
            {"o0: float 3", "o0: float 4"}},
        // limits: an upper limit below the lower one becomes the lower one
        {"ninjacount", 1, {{0, "limits 5 3"}, {0, "bang"}, {0, "bang"}, {0, "bang"},
             {0, "bang"}, {0, "bang"}, {0, "bang"}},
            {"o0: float 1", "o0: float 2", "o0: float 3", "o0: float 4", "o0: float 5"}},
        // a direction value that is neither rising nor 1 sends nothing
        {"ninjacount", 1, {{1, "2"}, {0, "bang"}, {0, "bang"}, {1, "1"}, {0, "bang"},
             {0, "bang"}},
            {"o0: float 0", "o0: float 0", "o0: float 0"}},
        // an upper limit not above the lower one at creation gives 127
        {"ninjacount 1 50 20", 1, {{0, "bang"}, {0, "bang"}}, {"o0: float 127", "o0: float 126"}},
    });
}
