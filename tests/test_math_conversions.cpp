// Number conversions: cents2ratio, ratio2cents, hz2rad, rad2hz, floor, ceil,
// trunc, rint, wrap2, fold, quantizer and spread. Each case builds one box
// with a sink on every outlet, sends messages and compares every message
// that came out, in order; conversions are also checked value by value,
// bit for bit, against the formulas worked out here.
#include "orvex_host.h"
#include "orvex_messages.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::Case;
using orvex_test::fa;
using orvex_test::Lines;
using orvex_test::reset;
using orvex_test::run_cases;
using orvex_test::seen;
using Rig = orvex_test::BoxRig;

namespace {

// Every value of xs through the box one float at a time, then as one list:
// each result is exactly ref(x) (NaN where ref gives NaN).
void expect_values(const std::string &box, const std::vector<float> &xs,
    const std::function<float(float)> &ref)
{
    Rig r(box, 1, 1);
    for (float x : xs)
    {
        reset();
        r.send(0, &s_float, {fa(x)});
        auto &m = Host::get().messages();
        ASSERT_EQ(m.size(), 1u) << box << " " << x;
        ASSERT_EQ(m[0].selector, "float") << box << " " << x;
        float got = atom_getfloat(&m[0].atoms[0]), want = ref(x);
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got)) << box << " " << x << " gives " << got;
        else
            EXPECT_EQ(got, want) << box << " " << x;
    }
    reset();
    std::vector<t_atom> av;
    for (float x : xs) av.push_back(fa(x));
    r.send(0, &s_list, av);
    auto &m = Host::get().messages();
    ASSERT_EQ(m.size(), 1u) << box;
    ASSERT_EQ(m[0].atoms.size(), xs.size()) << box;
    for (size_t i = 0; i < xs.size(); i++)
    {
        float got = atom_getfloat(&m[0].atoms[i]), want = ref(xs[i]);
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got)) << box << " list element " << i;
        else
            EXPECT_EQ(got, want) << box << " list element " << i << " (" << xs[i] << ")";
    }
}

const std::vector<float> kValues = {0, 1, -1, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, 3.5f, -2.5f,
    1200, -1200, 700, 0.001f, 44100, 3.14159265f, 1e-30f, 1e20f, -7.3f, 12.75f};

// wrap2 and fold with float bounds as the formulas state them.
float wrap_ref(float x, float lo, float hi)
{
    if (lo == hi) return lo;
    float mn = std::min(lo, hi), mx = std::max(lo, hi), r = mx - mn;
    if (x >= mn && x < mx) return x;
    if (x >= mx) return (float)((double)mn + std::fmod((double)(float)(x - mn), (double)r));
    float v = x;
    while (v < mn) v += r;
    return v;
}

float fold_ref(float x, float lo, float hi)
{
    if (lo == hi) return lo;
    float mn = std::min(lo, hi), mx = std::max(lo, hi), r = mx - mn;
    if (x > mx)
    {
        float d = x - mx, k = std::trunc(d / r), e = d - r * k;
        return std::fmod(k, 2.0f) == 0 ? mx - e : mn + e;
    }
    if (x < mn)
    {
        float d = mn - x, k = std::trunc(d / r), e = d - k * r;
        return std::fmod(k, 2.0f) == 0 ? mn + e : mx - e;
    }
    return x;
}

} // namespace

// ---- conversions of one value -------------------------------------------------------------

TEST(MathConversions, ValuesFollowTheFormulas)
{
    const double sr = Host::get().sample_rate(), twopi = 6.283185307179586;
    expect_values("cents2ratio", kValues,
        [](float x) { return (float)std::pow(2.0, (double)(x / 1200.0f)); });
    expect_values("ratio2cents", kValues,
        [](float x) { return (float)(1200.0 * std::log2((double)std::max(x, 0.0f))); });
    expect_values("hz2rad", kValues, [&](float x) { return (float)((double)x * twopi / sr); });
    expect_values("rad2hz", kValues,
        [&](float x) { return (float)((double)(x * (float)sr) / twopi); });
    expect_values("floor", kValues, [](float x) { return std::floor(x); });
    expect_values("ceil", kValues, [](float x) { return std::ceil(x); });
    expect_values("trunc", kValues, [](float x) { return std::trunc(x); });
    expect_values("rint", kValues, [](float x) { return std::rint(x); });
    for (auto [box, lo, hi] : {std::make_tuple("", 0.0f, 1.0f), std::make_tuple(" 3", 0.0f, 3.0f),
             std::make_tuple(" 1 -2", 1.0f, -2.0f), std::make_tuple(" -0.25 0.5", -0.25f, 0.5f),
             std::make_tuple(" 3 3", 3.0f, 3.0f)})
    {
        std::vector<float> xs = {0, 1, -1, 0.5f, 1.25f, -0.25f, 2.25f, 3, -3, 7.75f, -7.75f,
            0.999f, 100.5f, -100.5f, 1e6f};
        expect_values(std::string("wrap2") + box, xs, [=](float x) { return wrap_ref(x, lo, hi); });
        expect_values(std::string("fold") + box, xs, [=](float x) { return fold_ref(x, lo, hi); });
    }
}

// Lists of every length around the stack bound (127 elements) and far past
// it come out whole, each element converted on its own; symbols among them
// read 0. The references are the formulas, written out here.
TEST(MathConversions, LongListsElementByElement)
{
    const double sr = Host::get().sample_rate(), twopi = 6.283185307179586;
    const struct
    {
        const char *box;
        std::function<float(float)> ref;
    } cases[] = {
        {"cents2ratio", [](float x) { return (float)std::pow(2.0, (double)(x / 1200.0f)); }},
        {"ratio2cents",
            [](float x) { return (float)(1200.0 * std::log2((double)std::max(x, 0.0f))); }},
        {"hz2rad", [&](float x) { return (float)((double)x * twopi / sr); }},
        {"rad2hz", [&](float x) { return (float)((double)(x * (float)sr) / twopi); }},
        {"floor", [](float x) { return std::floor(x); }},
        {"ceil", [](float x) { return std::ceil(x); }},
        {"trunc", [](float x) { return std::trunc(x); }},
        {"rint", [](float x) { return std::rint(x); }},
        {"wrap2 -1 2", [](float x) { return wrap_ref(x, -1, 2); }},
        {"fold -1 2", [](float x) { return fold_ref(x, -1, 2); }},
        {"quantizer 0.75 3", [](float x) { return 0.75f * std::ceil(x / 0.75f); }},
    };
    for (const auto &c : cases)
        for (int n : {2, 126, 127, 128, 129, 1000, 5000})
        {
            Rig r(c.box, 1, 1);
            std::vector<t_atom> av;
            std::vector<float> xs;
            for (int i = 0; i < n; i++)
            {
                float x = (float)((i * 37) % 211) * 0.125f - 13.0f;
                t_atom a;
                if (i % 50 == 49)
                {
                    SETSYMBOL(&a, gensym("sym"));
                    x = 0;
                }
                else
                    SETFLOAT(&a, x);
                av.push_back(a);
                xs.push_back(x);
            }
            r.send(0, &s_list, av);
            auto &m = Host::get().messages();
            ASSERT_EQ(m.size(), 1u) << c.box << " " << n;
            ASSERT_EQ(m[0].selector, "list") << c.box << " " << n;
            ASSERT_EQ(m[0].atoms.size(), (size_t)n) << c.box << " " << n;
            for (int i = 0; i < n; i++)
            {
                float got = atom_getfloat(&m[0].atoms[i]), want = c.ref(xs[i]);
                if (std::isnan(want))
                    EXPECT_TRUE(std::isnan(got)) << c.box << " " << n << " [" << i << "]";
                else
                    EXPECT_EQ(got, want) << c.box << " " << n << " [" << i << "] " << xs[i];
            }
            EXPECT_EQ(orvex_test::errors(), Lines{}) << c.box << " " << n;
        }
}

// The values the documentation gives, as the console would print them.
TEST(MathConversions, StatedExamples)
{
    run_cases({
        {"cents2ratio", 1, {{0, "1200"}, {0, "-1200"}, {0, "700"}, {0, "bang"}, {0, "set 100"},
             {0, "bang"}},
            {"o0: float 2", "o0: float 0.5", "o0: float 1.49831", "o0: float 1.49831",
                "o0: float 1.05946"}},
        {"cents2ratio 1200", 1, {{0, "bang"}}, {"o0: float 2"}},
        {"ratio2cents", 1, {{0, "2"}, {0, "1.5"}, {0, "0"}, {0, "-1"}, {0, "bang"}},
            {"o0: float 1200", "o0: float 701.955", "o0: float -inf", "o0: float -inf",
                "o0: float -inf"}},
        {"ratio2cents 2", 1, {{0, "bang"}, {0, "set 4"}, {0, "bang"}},
            {"o0: float 1200", "o0: float 2400"}},
        {"rad2hz", 1, {{0, "3.14159"}}, {"o0: float 24000"}},
        {"floor", 1, {{0, "-1.5"}, {0, "1.2 2.7"}, {0, "bang"}, {0, "list a 2.5"}},
            {"o0: float -2", "o0: list 1 2", "o0: list 0 2"}},
        {"ceil", 1, {{0, "-1.5"}}, {"o0: float -1"}},
        {"trunc", 1, {{0, "-1.5"}, {0, "bang"}}, {"o0: float -1"}},
        {"rint", 1, {{0, "2.5"}, {0, "3.5"}, {0, "-2.5"}}, {"o0: float 2", "o0: float 4",
            "o0: float -2"}},
        {"hz2rad", 1, {{0, "bang"}, {0, "0 0"}}, {"o0: list 0 0"}},
        {"wrap2", 1, {{0, "1"}, {0, "1.25"}, {0, "-0.25"}, {0, "bang"}},
            {"o0: float 0", "o0: float 0.25", "o0: float 0.75", "o0: float 0.75"}},
        {"wrap2 3 3", 1, {{0, "-5"}, {0, "7"}}, {"o0: float 3", "o0: float 3"}},
        // the bounds at the right inlets; a bang converts the stored input again
        {"wrap2", 1, {{0, "2.5"}, {1, "2"}, {2, "4"}, {0, "bang"}, {0, "set 9"}, {0, "bang"}},
            {"o0: float 0.5", "o0: float 2.5", "o0: float 3"}},
        {"fold", 1, {{0, "1.25"}, {0, "-0.25"}, {0, "2.25"}, {0, "0.5 1.5 -1.5"}},
            {"o0: float 0.75", "o0: float 0.25", "o0: float 0.25", "o0: list 0.5 0.5 0.5"}},
        {"fold 2", 1, {{0, "5"}, {1, "1"}, {0, "bang"}}, {"o0: float 1", "o0: float 1"}},
    });
}

// At 44100 Hz the sample rate gives 2 pi and pi gives 22050; the rate is
// read at every conversion, so boxes made at another rate follow a change.
TEST(MathConversions, RadiansAtTheCurrentSampleRate)
{
    Rig h("hz2rad", 1, 1), r("rad2hz", 1, 1);
    for (int sr : {44100, 96000, 48000})
    {
        Host::get().set_sample_rate(sr);
        reset();
        h.send(0, "44100");
        r.send(0, &s_float, {fa(3.14159265f)});
        auto &m = Host::get().messages();
        ASSERT_EQ(m.size(), 2u) << sr;
        const float two_pi_at_44100 = (float)(44100.0 * 6.283185307179586 / sr);
        const float pi_hz = (float)((double)(3.14159265f * (float)sr) / 6.283185307179586);
        EXPECT_EQ(atom_getfloat(&m[0].atoms[0]), two_pi_at_44100) << sr;
        EXPECT_EQ(atom_getfloat(&m[1].atoms[0]), pi_hz) << sr;
        if (sr == 44100)
        {
            EXPECT_EQ(atom_getfloat(&m[0].atoms[0]), 6.2831855f);
            EXPECT_EQ(atom_getfloat(&m[1].atoms[0]), 22050.0f);
        }
    }
}

// Above the range the difference to the low bound is a single-precision
// one (only the remainder is exact): with fractional bounds it rounds, and
// the result with it. The values were worked out apart, in C.
TEST(MathConversions, WrapAboveTheRangeRoundsTheDifference)
{
    const struct
    {
        const char *box;
        float x, want;
    } cases[] = {
        {"wrap2 0.1 1.1", 5.7f, 0.699999928f},
        {"wrap2 0.1 1.1", 100.5f, 0.50000155f},
        {"wrap2 0.1 1.1", 1e6f, 0.975000024f},
        {"wrap2 1.3 0.3", 2.9f, 0.900000274f},
        {"wrap2 0.1 0.7", 100.5f, 0.300007492f},
        {"wrap2 1 -2", 3.3f, 0.300000191f},
    };
    for (const auto &c : cases)
        expect_values(c.box, {c.x}, [&](float) { return c.want; });
}

// Far below the range, or at a value no number of steps reaches, wrap2 still
// answers at once; NaN passes through wrap2 and fold.
TEST(MathConversions, WrapAndFoldOfExtremeValues)
{
    expect_values("wrap2", {-1e30f, -1e9f, -16777217.0f, -3.4e38f}, [](float x) {
        double m = std::fmod((double)x, 1.0);
        return (float)(m < 0 ? m + 1 : m);
    });
    const float nan = std::nanf("");
    expect_values("wrap2 -1 1", {nan}, [](float x) { return x; });
    expect_values("fold -1 1", {nan, -1e30f}, [](float x) { return fold_ref(x, -1, 1); });
    // an infinite value leaves the range without an answer: NaN
    expect_values("wrap2", {-INFINITY, INFINITY}, [](float) { return std::nanf(""); });
}

TEST(MathConversions, CreationErrors)
{
    for (auto [box, error] : {std::make_pair("wrap2 1 2 3", "[wrap2]: improper args"),
             std::make_pair("wrap2 foo", "[wrap2]: improper args"),
             std::make_pair("fold 1 x", "[fold]: improper args"),
             std::make_pair("fold 0 1 2", "[fold]: improper args"),
             std::make_pair("quantizer foo", "quantizer: improper args"),
             std::make_pair("quantizer -mode", "quantizer: improper args"),
             std::make_pair("quantizer -mode x 1", "quantizer: improper args"),
             std::make_pair("quantizer 0.5 x", "quantizer: improper args"),
             std::make_pair("quantizer 0.5 -mode 2", "quantizer: improper args"),
             std::make_pair("spread foo 1", "[spread]: improper arguments"),
             std::make_pair("spread 0 x 2", "[spread]: improper arguments"),
             std::make_pair("spread bar", "[spread]: improper arguments")})
        orvex_test::expect_not_created(box, error);
}

// ---- quantizer -----------------------------------------------------------------------------

TEST(MathConversions, QuantizerModes)
{
    run_cases({
        // every input goes out as a list
        {"quantizer 0.5", 1, {{0, "0.74"}, {0, "bang"}, {0, "mode 3"}, {0, "0.74"}},
            {"o0: list 0.5", "o0: list", "o0: list 1"}},
        {"quantizer 0.5 3", 1, {{0, "0.74"}}, {"o0: list 1"}},
        {"quantizer -mode 3 0.5", 1, {{0, "0.74"}}, {"o0: list 1"}},
        // the later flag wins; a second float sets the mode (9 is held at 4)
        {"quantizer -mode 1 -mode 2 0.5 9 7", 1, {{0, "-0.74"}}, {"o0: list -1"}},
        {"quantizer -mode 1 -mode 2 0.5", 1, {{0, "-0.74"}}, {"o0: list -1"}},
        {"quantizer -mode 1 0.5", 1, {{0, "-0.74"}}, {"o0: list -0.5"}},
        {"quantizer 0.5 -7", 1, {{0, "0.74"}}, {"o0: list 0.5"}},
        {"quantizer", 1, {{0, "0.74 -3.3"}, {1, "2"}, {0, "3 -3 1 -1"}},
            {"o0: list 0.74 -3.3", "o0: list 4 -4 2 -2"}},
        {"quantizer 2", 1, {{0, "mode 1"}, {0, "3 -3"}, {0, "mode 2"}, {0, "3 -3"},
             {0, "mode 4"}, {0, "3 -3 1 0"}, {0, "mode 99"}, {0, "3"}, {0, "mode -5"}, {0, "3"}},
            {"o0: list 2 -2", "o0: list 2 -4", "o0: list 4 -4 2 0", "o0: list 4", "o0: list 4"}},
        {"quantizer -1", 1, {{0, "0.3"}}, {"o0: list 0.3"}},
    });
}

// ---- spread -----------------------------------------------------------------------------------

TEST(MathConversions, SpreadSendsByTheSplitPoints)
{
    run_cases({
        {"spread 0 10", 3, {{0, "-1"}, {0, "0"}, {0, "5"}, {0, "10"}, {0, "11"}},
            {"o0: list -1", "o1: list 0", "o1: list 5", "o2: list 10", "o2: list 11"}},
        {"spread -mode 1 0 10", 3, {{0, "0"}, {0, "10"}, {0, "10.5"}},
            {"o0: list 0", "o1: list 10", "o2: list 10.5"}},
        {"spread -mode 0.5 0 10", 3, {{0, "0"}}, {"o1: list 0"}},
        // the list goes out unchanged; one that does not begin with a number does not
        {"spread 0 10", 3, {{0, "3 a 4"}, {0, "list a 3"}, {0, "bang"}, {0, "symbol x"}},
            {"o1: list 3 a 4"}},
        // mode by message; args replaces the first points; the outlets stay
        {"spread 0 10", 3, {{0, "mode 1"}, {0, "10"}, {0, "mode 0"}, {0, "10"},
             {0, "args 5 20 30"}, {0, "7"}, {0, "25"}, {0, "args x 6"}, {0, "7"}},
            {"o1: list 10", "o2: list 10", "o1: list 7", "o2: list 25", "o2: list 7"}},
        {"spread", 2, {{0, "-0.5"}, {0, "0"}}, {"o0: list -0.5", "o1: list 0"}},
        {"spread -mode 1", 2, {{0, "0"}}, {"o0: list 0"}},
        // points are not sorted: the first that takes the value wins
        {"spread 10 0", 3, {{0, "5"}, {0, "-5"}}, {"o0: list 5", "o0: list -5"}},
    });
}
