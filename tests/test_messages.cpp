// Message routers: route2, routeall, routetype, router, selector, separate,
// break and symbol2any. Each case builds one box with a sink on every
// outlet, sends messages to its inlets and compares everything that came
// out, in order, with the exact messages expected.
#include "orvex_host.h"
#include "orvex_messages.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using orvex_test::Case;
using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::fa;
using orvex_test::in;
using orvex_test::run_cases;
using orvex_test::sa;
using orvex_test::seen;
using orvex_test::sym;
using Rig = orvex_test::BoxRig;

namespace {

// Exact atom comparison (floats bit for bit but NaN equal to NaN).
::testing::AssertionResult same_atoms(const std::vector<t_atom> &got, const std::vector<t_atom> &want)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " atoms, expected " << want.size();
    for (size_t i = 0; i < got.size(); i++)
    {
        const t_atom &g = got[i], &w = want[i];
        bool ok = g.a_type == w.a_type;
        if (ok && g.a_type == A_FLOAT)
            ok = (std::isnan(g.a_w.w_float) && std::isnan(w.a_w.w_float)) ||
                g.a_w.w_float == w.a_w.w_float;
        if (ok && g.a_type == A_SYMBOL) ok = g.a_w.w_symbol == w.a_w.w_symbol;
        if (!ok) return ::testing::AssertionFailure() << "atom " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

std::string numbers(int from, int to)
{
    std::string s;
    for (int i = from; i < to; i++) s += (i > from ? " " : "") + std::to_string(i);
    return s;
}

} // namespace

// ---- route2 ------------------------------------------------------------------------

TEST(Route2, KeysStripAndReject)
{
    run_cases({
        // no arguments: one float key 0
        {"route2", 2, {in(0, "0"), in(0, "0 5"), in(0, "3"), in(0, "list 0 a b"), in(0, "bang")},
            {"o0: bang", "o0: float 5", "o1: float 3", "o0: list a b", "o1: bang"}},
        {"route2 foo", 2,
            {in(0, "foo"), in(0, "foo 7"), in(0, "foo bar"), in(0, "foo 1 2"), in(0, "foo bar 2"),
                in(0, "baz 1"), in(0, "bang"), in(0, "baz"), in(0, "symbol foo"),
                in(0, "list foo 3"), in(0, "7"), in(0, "1 2")},
            {"o0: bang", "o0: float 7", "o0: symbol bar", "o0: list 1 2", "o0: list bar 2",
                "o1: list baz 1", "o1: bang", "o1: symbol baz", "o0: bang", "o0: float 3",
                "o1: float 7", "o1: list 1 2"}},
        // a symbol read as a float is 0, so a float key 0 takes it; a float
        // read as a symbol is "float"
        {"route2 0", 2, {in(0, "foo 1"), in(0, "symbol x"), in(0, "list a b c")},
            {"o0: float 1", "o0: bang", "o0: list b c"}},
        {"route2 float", 2, {in(0, "3"), in(0, "3 4"), in(0, "float 5"), in(0, "foo 4")},
            {"o0: bang", "o0: float 4", "o0: bang", "o1: list foo 4"}},
        // the first matching key wins; float keys match exactly
        {"route2 1 foo 1 0.5", 5,
            {in(0, "1 2"), in(0, "foo x"), in(0, "0.5 9"), in(0, "0.5001 9"), in(0, "bar 1")},
            {"o0: float 2", "o1: symbol x", "o3: float 9", "o4: list 0.5001 9",
                "o4: list bar 1"}},
        // key order decides: 0 comes first and takes the symbol foo
        {"route2 0 foo", 3, {in(0, "foo 1"), in(0, "0 1")}, {"o0: float 1", "o0: float 1"}},
    });
}

TEST(Route2, LongMessagesAcrossTheStackBound)
{
    // 126 arguments fit the stack list (127 elements), 127 and 2999 do not
    for (int nargs : {125, 126, 127, 128, 2999})
    {
        Rig r("route2 foo", 2, 1);
        r.p.send(r.inlets[0], "foo " + numbers(0, nargs));
        r.p.send(r.inlets[0], "bar " + numbers(0, nargs));
        auto &m = Host::get().messages();
        ASSERT_EQ(m.size(), 2u) << nargs;
        std::vector<t_atom> rest, whole{sa("bar")};
        for (int i = 0; i < nargs; i++) rest.push_back(fa((float)i)), whole.push_back(fa((float)i));
        EXPECT_EQ(m[0].tag, "o0");
        EXPECT_EQ(m[0].selector, "list");
        EXPECT_TRUE(same_atoms(m[0].atoms, rest)) << nargs;
        EXPECT_EQ(m[1].tag, "o1");
        EXPECT_EQ(m[1].selector, "list");
        EXPECT_TRUE(same_atoms(m[1].atoms, whole)) << nargs;
    }
}

// ---- routeall ----------------------------------------------------------------------

TEST(Routeall, PositionRules)
{
    run_cases({
        {"routeall 1", 2,
            {in(0, "1"), in(0, "1 2 3"), in(1, "1"), in(0, "2 1"), in(0, "1"), in(0, "2 3")},
            {"o0: float 1", "o0: list 1 2 3", "o0: list 2 1", "o1: float 1", "o1: list 2 3"}},
        // list takes every float and list at position 0, not bangs or symbols
        {"routeall list", 2,
            {in(0, "5"), in(0, "1 2"), in(0, "list a b"), in(0, "symbol a"), in(0, "bang"),
                in(0, "foo 1")},
            {"o0: float 5", "o0: list 1 2", "o0: list a b", "o1: symbol a", "o1: bang",
                "o1: foo 1"}},
        {"routeall bang", 2, {in(0, "bang"), in(0, "1"), in(1, "1"), in(0, "bang")},
            {"o0: bang", "o1: float 1", "o1: bang"}},
        {"routeall symbol", 2,
            {in(0, "symbol a"), in(0, "a b"), in(1, "1"), in(0, "symbol a")},
            {"o0: symbol a", "o1: a b", "o1: symbol a"}},
        {"routeall foo", 2,
            {in(0, "foo 1 2"), in(0, "symbol foo"), in(0, "list foo 1"), in(1, "3"),
                in(0, "foo 1 2"), in(1, "2"), in(0, "foo 1 2"), in(0, "bar x foo"),
                in(0, "list 1 foo"), in(0, "list 1 2 foo")},
            {"o0: foo 1 2", "o0: symbol foo", "o0: list foo 1", "o1: foo 1 2", "o1: foo 1 2",
                "o0: bar x foo", "o1: list 1 foo", "o0: list 1 2 foo"}},
        // float keys never match a selector; a symbol argument reads as 0
        {"routeall 0", 2, {in(0, "a b c"), in(1, "1"), in(0, "a b c"), in(0, "a 1 c")},
            {"o1: a b c", "o0: a b c", "o1: a 1 c"}},
        // a float read as a symbol is "float"
        {"routeall float", 2, {in(0, "3"), in(0, "3 4"), in(0, "float 3")},
            {"o0: float 3", "o0: list 3 4", "o0: float 3"}},
        {"routeall bang 7 symbol", 4,
            {in(0, "bang"), in(0, "7"), in(0, "symbol z"), in(0, "8"), in(0, "z 7")},
            {"o0: bang", "o1: float 7", "o2: symbol z", "o3: float 8", "o3: z 7"}},
        // positions are truncated; negative ones count as 0
        {"routeall 5", 2,
            {in(1, "-3"), in(0, "5 1"), in(1, "1.9"), in(0, "1 5"), in(1, "-0.5"), in(0, "5")},
            {"o0: list 5 1", "o0: list 1 5", "o0: float 5"}},
        // with no arguments the key is 0
        {"routeall", 2, {in(0, "0"), in(0, "foo")}, {"o0: float 0", "o1: foo"}},
    });
}

TEST(Routeall, LongListAtFarPosition)
{
    Rig r("routeall 2999", 2, 2);
    r.p.send(r.inlets[1], "2999");
    r.p.send(r.inlets[0], numbers(0, 3000));
    r.p.send(r.inlets[0], "list " + numbers(1, 3001));
    auto &m = Host::get().messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].tag, "o0");
    EXPECT_EQ(m[0].atoms.size(), 3000u);
    EXPECT_EQ(m[1].tag, "o1");
    EXPECT_EQ(m[1].atoms.size(), 3000u);
}

// ---- routetype ---------------------------------------------------------------------

TEST(Routetype, TypesAndReject)
{
    run_cases({
        {"routetype f s", 3,
            {in(0, "list 5"), in(0, "list a"), in(0, "bang"), in(0, "list"), in(0, "3"),
                in(0, "symbol q"), in(0, "1 2"), in(0, "foo 1")},
            {"o0: float 5", "o1: symbol a", "o2: bang", "o2: bang", "o0: float 3",
                "o1: symbol q", "o2: list 1 2", "o2: foo 1"}},
        // six arguments: no reject outlet, and nothing is lost since every
        // type is named
        {"routetype f b s l a p", 6,
            {in(0, "1"), in(0, "bang"), in(0, "symbol x"), in(0, "1 2"), in(0, "foo"),
                in(0, "list x")},
            {"o0: float 1", "o1: bang", "o2: symbol x", "o3: list 1 2", "o4: foo",
                "o2: symbol x"}},
        {"routetype", 1, {in(0, "1"), in(0, "bang"), in(0, "symbol x"), in(0, "1 2"), in(0, "foo 1")},
            {"o0: float 1", "o0: bang", "o0: symbol x", "o0: list 1 2", "o0: foo 1"}},
        // a type named twice gets two outlets; the later one is used
        {"routetype float f", 3, {in(0, "1"), in(0, "bang")}, {"o1: float 1", "o2: bang"}},
        // more than five arguments, counted not deduplicated: unnamed types drop
        {"routetype b b b b b bang", 6, {in(0, "bang"), in(0, "1"), in(0, "foo")}, {"o5: bang"}},
        {"routetype list anything symbol", 4,
            {in(0, "a b"), in(0, "a"), in(0, "list a b"), in(0, "5")},
            {"o1: a b", "o1: a", "o0: list a b", "o3: float 5"}},
    });
}

TEST(Routetype, Pointers)
{
    // a pointer message and a one-pointer list go to the pointer outlet when
    // it is named, else to the reject outlet (five arguments still have one),
    // else nowhere
    t_gpointer gp;
    gpointer_init(&gp);
    t_atom pa;
    SETPOINTER(&pa, &gp);
    for (auto [box, nout, tag] : std::vector<std::tuple<std::string, int, std::string>>{
             {"routetype p", 2, "o0"}, {"routetype f", 2, "o1"},
             {"routetype f b s l a", 6, "o5"}, {"routetype f b s l a f", 6, ""}})
    {
        Rig r(box, nout, 1);
        EXPECT_EQ(obj_noutlets(r.p.object(r.box)), nout) << box;
        r.p.send(r.inlets[0], &s_pointer, {pa});
        r.p.send(r.inlets[0], &s_list, {pa});
        std::vector<std::string> want;
        if (!tag.empty()) want = {tag + ": pointer (pointer)", tag + ": pointer (pointer)"};
        EXPECT_EQ(seen(), want) << box;
    }
}

TEST(Routetype, ImproperArgs)
{
    for (const char *box : {"routetype foo", "routetype 1", "routetype f 2", "routetype f ff"})
        orvex_test::expect_not_created(box, "[routetype]: improper args");
}

// ---- router ------------------------------------------------------------------------

TEST(Router, IndexChoosesOutlet)
{
    run_cases({
        {"router 3", 3,
            {in(1, "2"), in(0, "1"), in(0, "1 2"), in(0, "list 7"), in(0, "bang"),
                in(0, "symbol a"), in(0, "foo 1"), in(0, "list"), in(1, "3"), in(0, "1"),
                in(1, "-1"), in(0, "1"), in(1, "0.9"), in(0, "4"), in(1, "-0.5"), in(0, "5")},
            {"o2: float 1", "o2: list 1 2", "o2: list 7", "o2: bang", "o2: symbol a",
                "o2: foo 1", "o2: list", "o0: float 4", "o0: float 5"}},
        {"router 2 1", 2, {in(0, "foo")}, {"o1: foo"}},
        {"router", 2, {in(0, "foo"), in(1, "1"), in(0, "bar")}, {"o0: foo", "o1: bar"}},
    });
}

TEST(Router, OutletCountIsClamped)
{
    for (auto [box, n] : std::vector<std::pair<std::string, int>>{
             {"router 1000", 512}, {"router 0", 2}, {"router 1", 2}, {"router -5", 2},
             {"router 2.9", 2}, {"router 512", 512}, {"router 7.5", 7}})
    {
        Patch p;
        int b = p.obj(box);
        p.open();
        ASSERT_NE(p.object(b), nullptr) << box;
        EXPECT_EQ(obj_noutlets(p.object(b)), n) << box;
        EXPECT_EQ(obj_ninlets(p.object(b)), 2) << box;
    }
    // the last of 512 outlets is reachable
    Patch p;
    int b = p.obj("router 1000 511");
    p.sink(b, 511);
    std::string i = p.inlet(b, 0);
    p.open();
    Host::get().messages().clear();
    p.send(i, "foo");
    EXPECT_EQ(seen(), (std::vector<std::string>{"o511: foo"}));
}

// ---- selector ----------------------------------------------------------------------

TEST(Selector, OneInputPasses)
{
    run_cases({
        {"selector 3 1", 1,
            {in(0, "foo"), in(1, "foo"), in(2, "foo"), in(1, "1"), in(1, "1 2"), in(1, "bang"),
                in(1, "symbol s"), in(3, "5"), in(0, "a"), in(1, "a"), in(2, "a"), in(3, "0"),
                in(0, "7"), in(0, "list 1 2"), in(1, "b"), in(3, "2"), in(2, "bang"),
                in(3, "foo"), in(2, "symbol x"), in(3, "-0.5"), in(0, "c"), in(3, "-1"),
                in(0, "d")},
            {"o0: foo", "o0: float 1", "o0: list 1 2", "o0: bang", "o0: symbol s",
                "o0: float 7", "o0: list 1 2", "o0: bang", "o0: symbol x", "o0: c"}},
        // default: two inputs, the left one selected
        {"selector", 1, {in(0, "x"), in(1, "y"), in(2, "1"), in(1, "z"), in(0, "w")},
            {"o0: x", "o0: z"}},
    });
}

TEST(Selector, InputCountIsClamped)
{
    for (auto [box, n] : std::vector<std::pair<std::string, int>>{
             {"selector", 2}, {"selector 0", 2}, {"selector 1", 2}, {"selector 3", 3},
             {"selector 4.7", 4}, {"selector 1000", 512}})
    {
        Patch p;
        int b = p.obj(box);
        p.open();
        ASSERT_NE(p.object(b), nullptr) << box;
        EXPECT_EQ(obj_ninlets(p.object(b)), n + 1) << box;
        EXPECT_EQ(obj_noutlets(p.object(b)), 1) << box;
    }
    // the last data input of 512 and the control inlet after it
    Rig r("selector 512 511", 1, 513);
    r.p.send(r.inlets[511], "foo 1");
    r.p.send(r.inlets[510], "bar");
    r.p.send(r.inlets[512], "0");
    r.p.send(r.inlets[0], "baz");
    EXPECT_EQ(seen(), (std::vector<std::string>{"o0: foo 1", "o0: baz"}));
}

// ---- separate ----------------------------------------------------------------------

TEST(Separate, Cutting)
{
    run_cases({
        {"separate", 1,
            {sym("a b  12"), sym(" a b "), sym("   "), sym(""), sym("x"), sym("5"), in(0, "symbol")},
            {"o0: list a b 12", "o0: list a b", "o0: bang", "o0: list x", "o0: list 5",
                "o0: bang"}},
        // two-byte é, a four-byte emoji; digits become floats
        {"separate empty", 1, {sym("a1\xc3\xa9"), sym("x\xf0\x9f\x98\x80" "9")},
            {"o0: list a 1 \xc3\xa9", "o0: list x \xf0\x9f\x98\x80 9"}},
        {"separate ab", 1, {sym("xabyabab"), sym("ababab"), sym("aab"), sym("abxab")},
            {"o0: list x y", "o0: list a", "o0: list x"}},
        // occurrences never overlap: the search resumes after each one
        {"separate aa", 1, {sym("aaa"), sym("xaaay")}, {"o0: list a", "o0: list x ay"}},
        // a float separator is printed with %g
        {"separate 1", 1, {sym("213"), sym("0.5")}, {"o0: list 2 3", "o0: list 0.5"}},
        {"separate 0.25", 1, {sym("a0.25b")}, {"o0: list a b"}},
        // other messages have their selector cut, arguments ignored
        {"separate", 1, {in(0, "foo bar"), in(0, "bang"), in(0, "list 1 2"), in(0, "list")},
            {"o0: list foo", "o0: list bang", "o0: list list", "o0: list list"}},
        {"separate empty", 1, {in(0, "bang"), in(0, "ab 1")},
            {"o0: list b a n g", "o0: list a b"}},
        // the right inlet sets the separator; "empty" clears it
        {"separate", 1,
            {sym("-", 1), sym("a-bc"), in(1, "symbol empty"), sym("ab"), sym(",", 1), sym("1,2")},
            {"o0: list a bc", "o0: list a b", "o0: list 1 2"}},
    });
}

TEST(Separate, NumbersByStrtod)
{
    // strtod must read the whole piece and the second character must not be
    // an x: hexadecimal stays text, but a sign before 0x does not
    Rig r("separate", 1, 1);
    r.send(sym("12 -3.5 1e3 0x10 0X1 -0x10 inf nan 1e999 .5 5. 1,5 +2 x1 1x"));
    auto &m = Host::get().messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].selector, "list");
    EXPECT_TRUE(same_atoms(m[0].atoms,
        {fa(12), fa(-3.5f), fa(1000), sa("0x10"), sa("0X1"), fa(-16), fa(INFINITY), fa(NAN),
            fa(INFINITY), fa(0.5f), fa(5), sa("1,5"), fa(2), sa("x1"), sa("1x")}));

    // strtod skips leading white space, so " 7" between separators is a float
    Rig r2("separate :", 1, 1);
    r2.send(sym(" 7:a b: "));
    EXPECT_TRUE(same_atoms(Host::get().messages().at(0).atoms, {fa(7), sa("a b"), sa(" ")}));
}

TEST(Separate, FloatIsRefused)
{
    Rig r("separate", 1, 1);
    r.p.send(r.inlets[0], "3");
    r.p.send(r.inlets[0], "list 4");
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(Host::get().console_count("[separate] needs a symbol input"), 2);
}

TEST(Separate, LongSymbolsGrowTheBuffer)
{
    // 5000 pieces, then a short one, then 5000 characters
    Rig r("separate", 1, 2);
    r.send(sym(numbers(0, 5000)));
    r.send(sym("a b"));
    std::string chars(5000, '7');
    r.send(in(1, "symbol empty"));
    r.send(sym(chars));
    auto &m = Host::get().messages();
    ASSERT_EQ(m.size(), 3u);
    std::vector<t_atom> want;
    for (int i = 0; i < 5000; i++) want.push_back(fa((float)i));
    EXPECT_TRUE(same_atoms(m[0].atoms, want));
    EXPECT_TRUE(same_atoms(m[1].atoms, {sa("a"), sa("b")}));
    EXPECT_TRUE(same_atoms(m[2].atoms, std::vector<t_atom>(5000, fa(7))));
}

// A result fed back into the object while it is still being sent (its first
// connection leads back to its inlet): the later connections must still see
// the first result, intact, while the buffer would have to grow.
TEST(Separate, FeedbackWhileSending)
{
    Patch p;
    int s = p.obj("separate empty");
    int len = p.obj("list length");
    int sel = p.obj("sel 2");
    int m = p.msg("symbol abcdefghijklmnopqrstuvwxyz");
    p.connect(s, 0, len, 0);
    p.connect(len, 0, sel, 0);
    p.connect(sel, 0, m, 0);
    p.connect(m, 0, s, 0);
    p.sink(s, 0);
    std::string i = p.inlet(s, 0);
    p.open();
    Host::get().messages().clear();
    t_atom a = sa("ab");
    p.send(i, &s_symbol, {a});
    EXPECT_EQ(seen(), (std::vector<std::string>{
                          "o0: list a b c d e f g h i j k l m n o p q r s t u v w x y z",
                          "o0: list a b"}));
}

// ---- break -------------------------------------------------------------------------

TEST(Break, Pieces)
{
    run_cases({
        {"break /", 1,
            {in(0, "list a b / d e /x f"), in(0, "list / d"), in(0, "foo /"),
                in(0, "foo / /"), in(0, "foo /a 1 /b"), in(0, "/x 1 / 2"), in(0, "list 1 2"),
                in(0, "foo 1 2"), in(0, "3"), in(0, "symbol /abc"), in(0, "symbol abc"),
                in(0, "bang"), in(0, "foo"), in(0, "list"), in(0, "list a /")},
            {"o0: list a b", "o0: / d e", "o0: /x f", "o0: / d", "o0: foo", "o0: /", "o0: foo",
                "o0: /", "o0: /", "o0: foo", "o0: /a 1", "o0: /b", "o0: /x 1", "o0: / 2",
                "o0: list 1 2", "o0: foo 1 2", "o0: float 3", "o0: /abc", "o0: symbol abc",
                "o0: bang", "o0: foo", "o0: list", "o0: list a", "o0: /"}},
        // the delimiter is compared over its own length
        {"break ab", 1, {in(0, "foo a abc 1 ab"), in(0, "symbol a")},
            {"o0: foo a", "o0: abc 1", "o0: ab", "o0: symbol a"}},
        // no delimiter: everything passes unchanged
        {"break", 1,
            {in(0, "list a / b"), in(0, "foo / 1"), in(0, "symbol /"), in(0, "2"), in(0, "bang")},
            {"o0: list a / b", "o0: foo / 1", "o0: symbol /", "o0: float 2", "o0: bang"}},
    });
}

TEST(Break, LongMessage)
{
    // 3000 elements, a delimiter every tenth
    std::string text = "list";
    for (int i = 0; i < 3000; i++) text += i % 10 == 0 ? " /" : " " + std::to_string(i);
    Rig r("break /", 1, 1);
    r.p.send(r.inlets[0], text);
    auto &m = Host::get().messages();
    ASSERT_EQ(m.size(), 300u);
    for (int k = 0; k < 300; k++)
    {
        std::vector<t_atom> want;
        for (int i = 10 * k + 1; i < 10 * k + 10; i++) want.push_back(fa((float)i));
        EXPECT_EQ(m[k].selector, "/");
        EXPECT_TRUE(same_atoms(m[k].atoms, want)) << k;
    }
}

// ---- symbol2any --------------------------------------------------------------------

TEST(Symbol2any, ReadsMessages)
{
    run_cases({
        {"symbol2any", 1,
            {in(0, "bang"), sym("set 1 2"), sym("5"), sym("5 6"), sym("abc"), in(0, "bang"),
                sym("list a b"), sym("symbol x"), sym("bang"), sym("a  b "), sym("0x1 2"),
                in(0, "bang")},
            {"o0: bang", "o0: set 1 2", "o0: float 5", "o0: list 5 6", "o0: abc", "o0: abc",
                "o0: list a b", "o0: symbol x", "o0: bang", "o0: a b", "o0: 0x1 2",
                "o0: 0x1 2"}},
        // an empty symbol sends a bang and so does a bang after it; a text of
        // spaces only sends nothing, then or on a bang
        {"symbol2any", 1,
            {sym("a"), sym(""), in(0, "bang"), sym("   "), in(0, "bang"), in(0, "symbol")},
            {"o0: a", "o0: bang", "o0: bang", "o0: bang"}},
    });
}

TEST(Symbol2any, LongTextAndRepeat)
{
    Rig r("symbol2any", 1, 1);
    r.send(sym("set " + numbers(0, 5000)));
    r.send(in(0, "bang"));
    auto &m = Host::get().messages();
    ASSERT_EQ(m.size(), 2u);
    std::vector<t_atom> want;
    for (int i = 0; i < 5000; i++) want.push_back(fa((float)i));
    for (int k = 0; k < 2; k++)
    {
        EXPECT_EQ(m[k].selector, "set");
        EXPECT_TRUE(same_atoms(m[k].atoms, want));
    }
}

// A symbol that comes back during a send is sent at once from its own
// buffer; the later connections and a bang still get the first result.
TEST(Symbol2any, FeedbackWhileSending)
{
    std::string longtext = "x " + numbers(0, 40);
    Patch p;
    int s = p.obj("symbol2any");
    int rt = p.obj("route a");
    int t = p.obj("t b");
    std::string escaped; // spaces escaped so that the box keeps one symbol
    for (char c : longtext) escaped += c == ' ' ? std::string("\\ ") : std::string(1, c);
    int m = p.msg("symbol " + escaped);
    p.connect(s, 0, rt, 0);
    p.connect(rt, 0, t, 0);
    p.connect(t, 0, m, 0);
    p.connect(m, 0, s, 0);
    p.sink(s, 0);
    std::string i = p.inlet(s, 0);
    p.open();
    Host::get().messages().clear();
    t_atom a = sa("a b");
    p.send(i, &s_symbol, {a});
    p.send(i, "bang");
    // the bang repeats a b, which feeds back once more
    EXPECT_EQ(seen(), (std::vector<std::string>{
                          "o0: " + longtext, "o0: a b", "o0: " + longtext, "o0: a b"}));
}
