// List builders and splitters (pack2, lace, delace, merge, unmerge, slice,
// order, dollsym) and the sequencing helpers (loop, pipe2, changed,
// default, lb/loadbanger). Each case builds one box with a sink on every
// outlet, sends messages to its inlets and compares everything that came
// out, in order, and every console error, with what is expected.
#include "orvex_host.h"

#include <g_canvas.h>

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::TempDir;

namespace {

using Lines = std::vector<std::string>;

struct Send
{
    int inlet;
    std::string text;
};

Send in(int inlet, const std::string &text)
{
    return Send{inlet, text};
}

struct Case
{
    std::string box;
    int noutlets;
    std::vector<Send> sends;
    Lines expect;      // "o<outlet>: selector atoms", in order
    Lines errors = {}; // console errors, without the host's "error: "
};

Lines seen()
{
    Lines v;
    for (const auto &m : Host::get().messages()) v.push_back(m.text());
    return v;
}

Lines errors()
{
    Lines v;
    for (const std::string &l : Host::get().console())
        if (l.rfind("error: ", 0) == 0) v.push_back(l.substr(7));
    return v;
}

void reset()
{
    Host::get().messages().clear();
    Host::get().clear_console();
}

// A box with a sink on every outlet and a sender on every inlet a case uses.
struct Rig
{
    Patch p;
    int box;
    std::vector<std::string> inlets;

    Rig(const std::string &text, int noutlets, int ninlets)
    {
        box = p.obj(text);
        for (int i = 0; i < noutlets; i++) p.sink(box, i);
        for (int i = 0; i < ninlets; i++) inlets.push_back(p.inlet(box, i));
        p.open();
        reset();
    }
    void send(int inlet, const std::string &text) { p.send(inlets.at(inlet), text); }
};

void run_cases(const std::vector<Case> &cases)
{
    for (const Case &c : cases)
    {
        int ninlets = 1;
        for (const Send &s : c.sends) ninlets = std::max(ninlets, s.inlet + 1);
        Rig r(c.box, c.noutlets, ninlets);
        ASSERT_NE(r.p.object(r.box), nullptr) << c.box;
        EXPECT_EQ(obj_noutlets(r.p.object(r.box)), c.noutlets) << c.box;
        for (const Send &s : c.sends) r.send(s.inlet, s.text);
        std::string what = "[" + c.box + "]:";
        for (const Send &s : c.sends) what += " <" + std::to_string(s.inlet) + ":" + s.text + ">";
        EXPECT_EQ(seen(), c.expect) << what;
        EXPECT_EQ(errors(), c.errors) << what;
    }
}

// Boxes that must not create, each with its console error.
void expect_rejected(const std::vector<std::string> &boxes, const std::string &error)
{
    for (const std::string &box : boxes)
    {
        Patch p;
        int b = p.obj(box);
        Host::get().clear_console();
        p.open();
        EXPECT_EQ(p.object(b), nullptr) << box;
        EXPECT_EQ(Host::get().console_count(error), 1) << box;
    }
}

void expect_counts(const std::vector<std::tuple<std::string, int, int>> &boxes)
{
    for (const auto &[box, nin, nout] : boxes)
    {
        Patch p;
        int b = p.obj(box);
        p.open();
        ASSERT_NE(p.object(b), nullptr) << box;
        EXPECT_EQ(obj_ninlets(p.object(b)), nin) << box;
        EXPECT_EQ(obj_noutlets(p.object(b)), nout) << box;
    }
}

std::string numbers(int from, int to)
{
    std::string s;
    for (int i = from; i < to; i++) s += (i > from ? " " : "") + std::to_string(i);
    return s;
}

} // namespace

// ---- pack2 ----------------------------------------------------------------------------------

TEST(Pack2, EveryInletSends)
{
    run_cases({
        {"pack2", 1, {in(1, "5"), in(0, "symbol a"), in(0, "list 7"), in(1, "list b")},
            {"o0: list 0 5", "o0: list a 5", "o0: list 7 5", "o0: list 7 b"}},
        {"pack2 1 f foo", 1,
            {in(0, "bang"), in(1, "7 8"), in(1, "bang"), in(0, "list 4 x"), in(2, "3"),
                in(1, "set bar"), in(1, "set 9 9"), in(0, "bang"), in(0, "1 2 3 4 5"),
                in(2, "set"), in(0, "list"), in(1, "float 6")},
            {"o0: list 1 0 foo", "o0: list 4 x foo", "o0: list 4 x 3", "o0: list 4 9 3",
                "o0: list 1 2 3", "o0: list 1 2 3", "o0: list 1 6 3"},
            {"pack2: secondary inlet doesn't expect list",
                "pack2: secondary inlet doesn't expect bang"}},
        // "float" is a float slot too; a symbol slot takes a float
        {"pack2 float sym", 1, {in(0, "bang"), in(1, "2"), in(0, "list a b")},
            {"o0: list 0 sym", "o0: list 0 2", "o0: list a b"}},
    });
    expect_counts({{"pack2", 2, 1}, {"pack2 1 2 3", 3, 1}, {"pack2 a", 1, 1}});
}

// The output fed back into an inlet: the later connections still get the
// first list.
TEST(Pack2, FeedbackWhileSending)
{
    Patch p;
    int pk = p.obj("pack2 1 2");
    int sel = p.obj("route 1");
    p.connect(pk, 0, sel, 0);
    p.connect(sel, 0, pk, 0); // "1 2" comes back as "2" at the left inlet
    p.sink(pk, 0);
    std::string i = p.inlet(pk, 0);
    p.open();
    reset();
    p.send(i, "bang");
    EXPECT_EQ(seen(), (Lines{"o0: list 2 2", "o0: list 1 2"}));
}

// ---- lace -------------------------------------------------------------------------------------

TEST(Lace, Interleaves)
{
    run_cases({
        {"lace 3", 1, {in(1, "1 2"), in(2, "3"), in(0, "0"), in(2, "bang"), in(0, "bang")},
            {"o0: list 0 1 3 2", "o0: list 1 2"}},
        {"lace -z 3", 1, {in(1, "1 2"), in(2, "3"), in(0, "0")}, {"o0: list 0 1 3 0 2 0"}},
        {"lace -z -z", 1, {in(1, "list a b"), in(0, "bang"), in(0, "symbol c")},
            {"o0: list 0 a 0 b", "o0: list c a 0 b"}},
        {"lace", 1, {in(0, "bang"), in(1, "1 2 3"), in(0, "list x y z w")},
            {"o0: list", "o0: list x 1 y 2 z 3 w"}},
    });
    expect_rejected({"lace 3 -z", "lace foo", "lace 2 3", "lace -z 2 -z"}, "[lace]: improper args");
    expect_counts({{"lace", 2, 1}, {"lace 0", 2, 1}, {"lace 5.9", 5, 1}, {"lace 1000", 512, 1}});
}

TEST(Lace, LongLists)
{
    Rig r("lace -z 2", 1, 2);
    r.send(1, numbers(0, 300));
    r.send(0, "7");
    auto &m = Host::get().messages();
    ASSERT_EQ(m.size(), 1u);
    ASSERT_EQ(m[0].atoms.size(), 600u);
    for (int k = 0; k < 300; k++)
    {
        EXPECT_EQ(atom_getfloat(&m[0].atoms[2 * k]), k == 0 ? 7.f : 0.f) << k;
        EXPECT_EQ(atom_getfloat(&m[0].atoms[2 * k + 1]), (float)k) << k;
    }
}

// ---- delace -----------------------------------------------------------------------------------

TEST(Delace, DealsRightToLeft)
{
    run_cases({
        {"delace 3", 3, {in(0, "1 2 3 4 5 6 7"), in(0, "1 2 3 4"), in(0, "5")},
            {"o2: list 3 6", "o1: list 2 5", "o0: list 1 4 7", "o2: list 3", "o1: list 2",
                "o0: list 1 4", "o0: list 5"}},
        {"delace -z 3", 3, {in(0, "1 2 3 4"), in(0, "symbol a")},
            {"o2: list 3 0", "o1: list 2 0", "o0: list 1 4", "o2: list 0", "o1: list 0",
                "o0: list a"}},
        {"delace", 2, {in(0, "bang"), in(0, "list a b c")}, {"o1: list b", "o0: list a c"},
            {"delace: no method for 'bang'"}},
        {"delace -z", 2, {in(0, "1 2 3")}, {"o1: list 2 0", "o0: list 1 3"}},
    });
    expect_rejected({"delace foo", "delace foo 3"}, "[delace]: improper args");
    expect_counts({{"delace 1", 1, 2}, {"delace 4.5", 1, 4}, {"delace 9999", 1, 512}});
}

TEST(Delace, LongList)
{
    // 1000 elements over 3 outlets: parts of 334, beyond the stack buffer
    Rig r("delace -z 3", 3, 1);
    r.send(0, numbers(0, 1000));
    auto &m = Host::get().messages();
    ASSERT_EQ(m.size(), 3u);
    for (int k = 0; k < 3; k++)
    {
        EXPECT_EQ(m[k].tag, "o" + std::to_string(2 - k));
        ASSERT_EQ(m[k].atoms.size(), 334u);
        for (int j = 0; j < 334; j++)
        {
            int e = 3 * j + (2 - k);
            EXPECT_EQ(atom_getfloat(&m[k].atoms[j]), e < 1000 ? (float)e : 0.f);
        }
    }
}

// ---- merge ----------------------------------------------------------------------------------------

TEST(Merge, Concatenates)
{
    run_cases({
        {"merge", 1,
            {in(1, "symbol a"), in(0, "1 2"), in(1, "foo 3 4"), in(0, "bang"), in(0, "bar")},
            {"o0: list 1 2 a", "o0: list foo 3 4", "o0: list bar foo 3 4"}},
        {"merge 3", 1,
            {in(0, "bang"), in(2, "x"), in(1, "5"), in(0, "symbol s"), in(1, "list"),
                in(0, "bang")},
            {"o0: bang", "o0: list s 5 x", "o0: list x"}},
    });
    expect_counts({{"merge", 2, 1}, {"merge 1", 2, 1}, {"merge foo 4", 2, 1}, {"merge 7", 7, 1},
        {"merge 600", 512, 1}});
}

// ---- unmerge ----------------------------------------------------------------------------------------

TEST(Unmerge, Groups)
{
    run_cases({
        {"unmerge 2 2", 3, {in(0, "1 2 3 4 5"), in(0, "1 2 3")},
            {"o2: float 5", "o1: list 3 4", "o0: list 1 2", "o1: float 3", "o0: list 1 2"}},
        {"unmerge", 3,
            {in(0, "1 2 3"), in(0, "symbol a"), in(0, "5"), in(0, "list a b c"),
                in(0, "foo 1 2 3"), in(0, "bang")},
            {"o2: float 3", "o1: float 2", "o0: float 1", "o0: symbol a", "o0: float 5",
                "o2: symbol c", "o1: list b", "o0: list a", "o2: list 2 3", "o1: float 1",
                "o0: list foo"}},
        {"unmerge 2", 3, {in(1, "3"), in(0, "1 2 3 4 5 6 7"), in(1, "0.5"), in(0, "8 9")},
            {"o2: float 7", "o1: list 4 5 6", "o0: list 1 2 3", "o1: float 9", "o0: float 8"}},
        // three arguments or more give the defaults
        {"unmerge 5 5 5", 3, {in(0, "1 2")}, {"o1: float 2", "o0: float 1"}},
    });
    expect_rejected({"unmerge foo", "unmerge 2 foo"}, "[unmerge]: improper args");
    expect_counts({{"unmerge", 2, 3}, {"unmerge 4", 2, 5}, {"unmerge 0", 2, 3},
        {"unmerge 1000 1", 2, 513}});
}

// ---- slice ----------------------------------------------------------------------------------------------

TEST(Slice, CutsFromEitherEnd)
{
    const std::vector<Send> wxyz = {in(0, "list w x y z")};
    run_cases({
        {"slice 2", 2, wxyz, {"o1: list y z", "o0: list w x"}},
        {"slice -1", 2, wxyz, {"o1: list z", "o0: list w x y"}},
        {"slice -5", 2, wxyz, {"o1: list w x y z"}},
        {"slice -4", 2, wxyz, {"o1: list w x y z"}},
        {"slice", 2, wxyz, {"o0: list w x y z"}},
        {"slice 4", 2, wxyz, {"o0: list w x y z"}},
        {"slice 9", 2, wxyz, {"o0: list w x y z"}},
        {"slice 2.9", 2, wxyz, {"o1: list y z", "o0: list w x"}},
        // one element goes out as a list of one; a bang does nothing
        {"slice -1", 2, {in(0, "5"), in(0, "symbol a"), in(0, "bang")},
            {"o1: list 5", "o1: list a"}},
        {"slice 3", 2, {in(0, "5"), in(1, "-2.7"), in(0, "1 2 3"), in(1, "1"), in(0, "1 2 3")},
            {"o0: list 5", "o1: list 2 3", "o0: list 1", "o1: list 2 3", "o0: list 1"}},
    });
}

// ---- order ----------------------------------------------------------------------------------------------

TEST(Order, IndexedChunks)
{
    run_cases({
        {"order 2 10", 1, {in(0, "1 2 3 4 5"), in(0, "6")},
            {"o0: list 10 1 2", "o0: list 11 3 4", "o0: list 12 5", "o0: list 10 6"}},
        {"order", 1,
            {in(0, "list a b"), in(0, "n 3"), in(0, "1 2 3 4"), in(0, "offset -2.5"),
                in(0, "7"), in(0, "n 0"), in(0, "8 9"), in(0, "bang")},
            {"o0: list 0 a", "o0: list 1 b", "o0: list 0 1 2 3", "o0: list 1 4", "o0: list -2 7",
                "o0: list -2 8", "o0: list -1 9"}},
        {"order -3 1.5", 1, {in(0, "list x y")}, {"o0: list 1 x", "o0: list 2 y"}},
    });
}

TEST(Order, LongChunks)
{
    // chunks of 200 (beyond the stack buffer) from 450 elements
    Rig r("order 200 5", 1, 1);
    r.send(0, numbers(0, 450));
    auto &m = Host::get().messages();
    ASSERT_EQ(m.size(), 3u);
    const size_t sizes[] = {201, 201, 51};
    for (int k = 0; k < 3; k++)
    {
        ASSERT_EQ(m[k].atoms.size(), sizes[k]);
        EXPECT_EQ(atom_getfloat(&m[k].atoms[0]), 5.f + k);
        for (size_t j = 1; j < sizes[k]; j++)
            EXPECT_EQ(atom_getfloat(&m[k].atoms[j]), (float)(200 * k + j - 1));
    }
}

// ---- dollsym ----------------------------------------------------------------------------------------------

TEST(Dollsym, ExpandsAgainstAbstractionArguments)
{
    TempDir d;
    d.write("orvex_dinner",
        "#X obj 10 10 r orvex_din;\n"
        "#X obj 10 40 dollsym;\n"
        "#X obj 100 40 dollsym 1;\n"
        "#X obj 200 40 dollsym 0 \\$1-y;\n"
        "#X obj 10 70 t.sink d0-\\$1;\n"
        "#X obj 100 70 t.sink d1-\\$1;\n"
        "#X obj 200 70 t.sink c-\\$1;\n"
        "#X obj 200 10 r orvex_dbang;\n"
        "#X connect 0 0 1 0;\n#X connect 0 0 2 0;\n"
        "#X connect 1 0 4 0;\n#X connect 2 0 5 0;\n#X connect 3 0 6 0;\n"
        "#X connect 7 0 3 0;");
    d.write("orvex_douter", "#X obj 10 10 orvex_dinner 7 8;");
    Patch p;
    p.folder(d.path());
    p.obj("orvex_douter 3 4");
    p.open();
    reset();
    auto sym = [&](const std::string &s) {
        t_atom a;
        SETSYMBOL(&a, gensym(s.c_str()));
        p.send("orvex_din", &s_symbol, {a});
    };
    sym("$1-x");
    sym("$2-$1");
    p.send("orvex_dbang", "bang");
    p.send("orvex_din", "plain");
    p.send("orvex_din", "plain 1");
    EXPECT_EQ(seen(), (Lines{"d0-7: symbol 7-x", "d1-7: symbol 3-x", "d0-7: symbol 8-7",
                          "d1-7: symbol 4-3", "c-7: symbol 7-y", "d0-7: symbol plain",
                          "d1-7: symbol plain"}));
    EXPECT_EQ(errors(), Lines{});
}

TEST(Dollsym, TopLevelAndBang)
{
    Patch p;
    int b = p.obj("dollsym 5");
    p.sink(b, 0);
    std::string i = p.inlet(b, 0);
    p.open();
    std::string zero = canvas_realizedollar(p.canvas(), gensym("$0"))->s_name;
    reset();
    p.send(i, "bang");
    t_atom a;
    SETSYMBOL(&a, gensym("$0-x"));
    p.send(i, &s_symbol, {a});
    p.send(i, "bang");
    p.send(i, "3");
    EXPECT_EQ(seen(), (Lines{"o0: symbol ", "o0: symbol " + zero + "-x",
                          "o0: symbol " + zero + "-x"}));
}
