// List builders and splitters (pack2, lace, delace, merge, unmerge, slice,
// order, dollsym) and the sequencing helpers (loop, pipe2, changed,
// default, lb/loadbanger). Each case builds one box with a sink on every
// outlet, sends messages to its inlets and compares everything that came
// out, in order, and every console error, with what is expected.
#include "orvex_host.h"
#include "orvex_messages.h"

#include <g_canvas.h>

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::TempDir;
using orvex_test::Case;
using orvex_test::errors;
using orvex_test::in;
using orvex_test::Lines;
using orvex_test::reset;
using orvex_test::run_cases;
using orvex_test::Send;
using orvex_test::seen;
using Rig = orvex_test::BoxRig;

namespace {

// Boxes that must not create, each with its console error.
void expect_rejected(const std::vector<std::string> &boxes, const std::string &error)
{
    // One error text serves the whole list, so the boxes in a call must all report the same object
    // name. That is why lb and loadbanger, which each complain under the name that was typed, are
    // checked in separate calls.
    for (const std::string &box : boxes) orvex_test::expect_not_created(box, error);
}

// Each tuple holds the box text, then the inlet count, then the outlet count. Both counts are
// ints, so swapping them still compiles and only shows up as a failed expectation.
void expect_counts(const std::vector<std::tuple<std::string, int, int>> &boxes)
{
    for (const auto &[box, nin, nout] : boxes)
    {
        Patch p;
        int b = p.obj(box);
        p.open();
        // The two counts below need a real object. When the box did not create, ASSERT returns
        // from this helper only: the remaining boxes of the list go unchecked, but the test that
        // called it carries on.
        ASSERT_NE(p.object(b), nullptr) << box;
        EXPECT_EQ(obj_ninlets(p.object(b)), nin) << box;
        EXPECT_EQ(obj_noutlets(p.object(b)), nout) << box;
    }
}

// The range is half open: numbers(0, 3) gives "0 1 2" and numbers(0, 0) gives an empty string. The
// separator goes in front of every number but the first, so the text never ends in a space.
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
    // In the second case the list "4 x" fills slots one and two and leaves "foo" in the third, and
    // "1 2 3 4 5" loses its surplus elements. A "set" at a right inlet stores its first element
    // without output: after "set 9 9" the next bang gives 4 9 3. A bare "set" changes nothing, and
    // neither does an empty list at the left inlet, which still sends what is stored. A bang or a
    // longer list at a right inlet is refused and leaves the slot as it was.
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
    // There is one inlet per argument, even for a single one; two is the default only when no
    // argument is given.
    expect_counts({{"pack2", 2, 1}, {"pack2 1 2 3", 3, 1}, {"pack2 a", 1, 1}});
}

// A message an inlet has no method for is reported under the name of the
// object the user placed, never under the name of the class behind its
// inlets ("pack2-inlet", "receiver proxy"), and changes nothing. The
// receiver's inlet also says how names are given.
TEST(ProxyInlets, UnknownMessagesNameTheObject)
{
    // A valid message follows each refusal where the state can be seen: lace still pairs the 2
    // with the 1 stored before its two refused messages, and receiver still answers with the name
    // it was created with.
    run_cases({
        {"pack2 1 2", 1, {in(0, "foo"), in(1, "bar 3"), in(0, "bang")}, {"o0: list 1 2"},
            {"pack2: no method for 'foo'", "pack2: no method for 'bar'"}},
        {"lace 3", 1, {in(1, "1"), in(2, "foo 1"), in(0, "bar"), in(0, "2")}, {"o0: list 2 1"},
            {"lace: no method for 'foo'", "lace: no method for 'bar'"}},
        {"receiver orvex_px", 1, {in(0, "a b"), in(0, "bang")}, {"o0: symbol orvex_px"},
            {"[receiver]: no method for 'a' (names come as 'list a b' or a symbol)"}},
        {"buffer", 1, {in(1, "foo 1")}, {}, {"buffer: no method for 'foo'"}},
    });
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
    // The sink is connected after the route, so it is served last. The bang sends "1 2" to the
    // route first, whose "2" re-enters pack2 and sends "2 2" all the way to the sink; only then
    // does the outer call reach the sink. It must still deliver 1 2, so the outgoing list cannot
    // be read from the slots that the nested call has just changed.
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
    // The lists are dealt one element per inlet and round. With 0, "1 2" and 3 the first round
    // gives 0 1 3 and the second only 2, because lists that have run out are skipped; -z writes a
    // 0 in their place, giving 0 1 3 0 2 0. The longest list sets the number of rounds. A bang
    // empties the inlet it arrives at, and at the left inlet it also sends, even when the result
    // is an empty list.
    run_cases({
        {"lace 3", 1, {in(1, "1 2"), in(2, "3"), in(0, "0"), in(2, "bang"), in(0, "bang")},
            {"o0: list 0 1 3 2", "o0: list 1 2"}},
        {"lace -z 3", 1, {in(1, "1 2"), in(2, "3"), in(0, "0")}, {"o0: list 0 1 3 0 2 0"}},
        {"lace -z -z", 1, {in(1, "list a b"), in(0, "bang"), in(0, "symbol c")},
            {"o0: list 0 a 0 b", "o0: list c a 0 b"}},
        {"lace", 1, {in(0, "bang"), in(1, "1 2 3"), in(0, "list x y z w")},
            {"o0: list", "o0: list x 1 y 2 z 3 w"}},
    });
    // The flag is accepted only in front of the count, where it may be repeated, as the "-z -z"
    // case above shows.
    expect_rejected({"lace 3 -z", "lace foo", "lace 2 3", "lace -z 2 -z"}, "[lace]: improper args");
    // The count is cut to a whole number and held between 2 and 512, so 0 gives two inlets and 5.9
    // gives five.
    expect_counts({{"lace", 2, 1}, {"lace 0", 2, 1}, {"lace 5.9", 5, 1}, {"lace 1000", 512, 1}});
}

TEST(Lace, LongLists)
{
    Rig r("lace -z 2", 1, 2);
    // The right inlet is filled first because the left one triggers the output. Its 300 elements
    // set 300 rounds of two, hence 600 atoms: the 7 comes first on the left side, followed by 299
    // zeros of padding.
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
    // With three outlets, outlet k gets the elements k, k+3, k+6 and so on, and the rightmost
    // outlet sends first. An outlet without elements stays silent, as when "5" arrives alone. With
    // -z every part is padded to the length of the longest: seven elements make parts of three, so
    // the second and third outlets each end in a 0.
    run_cases({
        {"delace 3", 3, {in(0, "1 2 3 4 5 6 7"), in(0, "1 2 3 4"), in(0, "5")},
            {"o2: list 3 6", "o1: list 2 5", "o0: list 1 4 7", "o2: list 3", "o1: list 2",
                "o0: list 1 4", "o0: list 5"}},
        {"delace -z 3", 3, {in(0, "1 2 3 4"), in(0, "symbol a"), in(0, "1 2 3 4 5 6 7")},
            {"o2: list 3 0", "o1: list 2 0", "o0: list 1 4", "o2: list 0", "o1: list 0",
                "o0: list a", "o2: list 3 6 0", "o1: list 2 5 0", "o0: list 1 4 7"}},
        {"delace", 2, {in(0, "bang"), in(0, "list a b c")}, {"o1: list b", "o0: list a c"},
            {"delace: no method for 'bang'"}},
        {"delace -z", 2, {in(0, "1 2 3")}, {"o1: list 2 0", "o0: list 1 3"}},
    });
    expect_rejected({"delace foo", "delace foo 3"}, "[delace]: improper args");
    // At least two and at most 512 outlets are made, whatever the argument asks for, and fractions
    // are dropped.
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
            // Messages arrive from the right, so message k comes from outlet 2-k and its atom j
            // was element 3j+(2-k) of the input. The three parts have room for 1002 atoms; only
            // positions 1000 and 1001, the last ones of outlets 1 and 2, lie past the input and
            // must be 0.
            int e = 3 * j + (2 - k);
            EXPECT_EQ(atom_getfloat(&m[k].atoms[j]), e < 1000 ? (float)e : 0.f);
        }
    }
}

// ---- merge ----------------------------------------------------------------------------------------

TEST(Merge, Concatenates)
{
    // The left message is used once and not kept: after "1 2" a bang sends just what the right
    // inlet holds. A selector other than list counts as the first element, so "foo 3 4" is stored
    // as three atoms. When every inlet is empty a bang goes out instead of an empty list, while a
    // single remaining element still goes out as a list, as "list x" does.
    run_cases({
        {"merge", 1,
            {in(1, "symbol a"), in(0, "1 2"), in(1, "foo 3 4"), in(0, "bang"), in(0, "bar")},
            {"o0: list 1 2 a", "o0: list foo 3 4", "o0: list bar foo 3 4"}},
        {"merge 3", 1,
            {in(0, "bang"), in(2, "x"), in(1, "5"), in(0, "symbol s"), in(1, "list"),
                in(0, "bang")},
            {"o0: bang", "o0: list s 5 x", "o0: list x"}},
    });
    // A first argument that is not a number falls back to two inlets without being rejected, even
    // when a number follows it.
    expect_counts({{"merge", 2, 1}, {"merge 1", 2, 1}, {"merge foo 4", 2, 1}, {"merge 7", 7, 1},
        {"merge 600", 512, 1}});
}

// ---- unmerge ----------------------------------------------------------------------------------------

TEST(Unmerge, Groups)
{
    // The group outlets are filled from the left, the last outlet takes whatever remains, and
    // sending runs from the right. With "unmerge 2 2" the list 1 2 3 gives 3 on the middle outlet
    // and 1 2 on the left, and nothing on the last. A group of one number leaves as a float. A
    // lone symbol leaves as a symbol when it ends the input, like c in "a b c", but as a
    // one-element list when more follows, like a. The right inlet sets the group size, and 0.5
    // acts as 1.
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
    // One outlet for the remainder is added to the group outlets, which are held between 2 and
    // 512: an argument of 4 gives five outlets, 0 gives three and 1000 gives 513.
    expect_counts({{"unmerge", 2, 3}, {"unmerge 4", 2, 5}, {"unmerge 0", 2, 3},
        {"unmerge 1000 1", 2, 513}});
}

// ---- slice ----------------------------------------------------------------------------------------------

TEST(Slice, CutsFromEitherEnd)
{
    const std::vector<Send> wxyz = {in(0, "list w x y z")};
    // A positive number counts the elements that go left, a negative one those that go right, and
    // the right part is sent first. An empty part sends nothing, so -4 and -5 put all four
    // elements on the right outlet, while 0, 4 and 9 put them on the left. Fractions are dropped
    // toward zero: -2.7 acts as -2 and leaves the 1 of "1 2 3" on the left, where -3 would have
    // sent everything right.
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
    // Each chunk is preceded by its index, which starts again at the offset for every incoming
    // list: after 10, 11 and 12 the lone 6 gets 10 again. The last chunk may be short. A chunk
    // size below 1 acts as 1, and the offset is cut toward zero, so -2.5 gives -2 and then -1. A
    // bang sends nothing.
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
    // The 450 elements split into 200, 200 and 50, and every message has one more atom for its
    // index in front.
    const size_t sizes[] = {201, 201, 51};
    for (int k = 0; k < 3; k++)
    {
        ASSERT_EQ(m[k].atoms.size(), sizes[k]);
        EXPECT_EQ(atom_getfloat(&m[k].atoms[0]), 5.f + k);
        // Atom 0 is the index, so atom j holds element j-1 of its chunk; the chunk itself begins
        // at 200k.
        for (size_t j = 1; j < sizes[k]; j++)
            EXPECT_EQ(atom_getfloat(&m[k].atoms[j]), (float)(200 * k + j - 1));
    }
}

// ---- dollsym ----------------------------------------------------------------------------------------------

TEST(Dollsym, ExpandsAgainstAbstractionArguments)
{
    TempDir d;
    // The connect lines number the boxes from 0 in the order written: 1, 2 and 3 are the dollsyms,
    // 4, 5 and 6 their sinks, and 0 and 7 the receives that drive them. The host replaces an
    // escaped $1 in a box by the abstraction's own argument when it makes the box, so the third
    // dollsym is created with 7-y already in place.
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
    // The atom is built by hand so that $1 stays plain characters inside a symbol. Any replacement
    // seen at the sinks is then the work of dollsym and not of message parsing.
    auto sym = [&](const std::string &s) {
        t_atom a;
        SETSYMBOL(&a, gensym(s.c_str()));
        p.send("orvex_din", &s_symbol, {a});
    };
    // The inner abstraction has the arguments 7 8 and the outer one 3 4. Depth 0 therefore turns
    // "$1-x" into 7-x, and depth 1 turns it into 3-x.
    sym("$1-x");
    sym("$2-$1");
    p.send("orvex_dbang", "bang");
    // These two sends give only one pair of results: a bare selector passes as a symbol, while one
    // with an argument yields neither output nor error.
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
    // The depth of 5 is more than the levels there are. The search ends at the top patch, so $0
    // still expands to the top's number.
    int b = p.obj("dollsym 5");
    p.sink(b, 0);
    std::string i = p.inlet(b, 0);
    p.open();
    std::string zero = canvas_realizedollar(p.canvas(), gensym("$0"))->s_name;
    reset();
    // Before a symbol has arrived a bang sends an empty one. Afterwards a bang repeats the last
    // result, and the closing float sends nothing, which is why four messages give three lines.
    p.send(i, "bang");
    t_atom a;
    SETSYMBOL(&a, gensym("$0-x"));
    p.send(i, &s_symbol, {a});
    p.send(i, "bang");
    p.send(i, "3");
    EXPECT_EQ(seen(), (Lines{"o0: symbol ", "o0: symbol " + zero + "-x",
                          "o0: symbol " + zero + "-x"}));
}

// ---- loop ------------------------------------------------------------------------------------------------

namespace {

// The numbers are given as the text that seen() prints, so values such as 0.3 and 0.9 are compared
// as printed and not as sums that carry rounding.
Lines floats(std::initializer_list<const char *> v, const std::string &tag = "o0")
{
    Lines l;
    for (const char *s : v) l.push_back(tag + ": float " + s);
    return l;
}

Lines bangs(int n, const std::string &tag = "o0")
{
    return Lines(n, tag + ": bang");
}

Lines join(std::initializer_list<Lines> parts)
{
    Lines l;
    for (const Lines &p : parts) l.insert(l.end(), p.begin(), p.end());
    return l;
}

} // namespace

// One number is a count that starts at 0, two are a range that includes both ends, and a third is
// the step. The order of the two ends gives the direction: "2 -2" runs down through five values. A
// range stops before it would pass its end, so "0 1 0.3" finishes at 0.9.
TEST(Loop, CountsAndRanges)
{
    const std::vector<Send> bang = {in(0, "bang")};
    // The -offset flag drops the fraction, so 10.7 starts at 10, yet an "offset 0.5" message keeps
    // it and gives 0.5 and 1.5. A refused step does not void the rest of its list: "5 3 -1" still
    // sets the range 5 to 3 and runs it with the earlier step of 0.5. A "range" with one number is
    // ignored, so the following bang repeats 10 to 12.
    run_cases({
        {"loop 3", 1, bang, floats({"0", "1", "2"})},
        {"loop -offset 10 3", 1, bang, floats({"10", "11", "12"})},
        {"loop -offset 10.7 2", 1, bang, floats({"10", "11"})},
        {"loop", 1, {in(0, "4"), in(0, "bang")}, floats({"0", "1", "2", "3", "0", "1", "2", "3"})},
        {"loop", 1, bang, floats({"0"})},
        {"loop 2 -2", 1, bang, floats({"2", "1", "0", "-1", "-2"})},
        {"loop 0 10 5", 1, bang, floats({"0", "5", "10"})},
        {"loop 0 1 0.3", 1, bang, floats({"0", "0.3", "0.6", "0.9"})},
        {"loop 3 3", 1, bang, floats({"3"})},
        {"loop -b 4", 1, bang, bangs(4)},
        {"loop -b 0 2", 1, bang, bangs(3)},
        {"loop -step 2 0 5", 1, bang, floats({"0", "2", "4"})},
        // a value below 1 sets nothing
        {"loop 3", 1, {in(0, "0.5"), in(0, "-4"), in(0, "bang")}, floats({"0", "1", "2"})},
        // three elements: the step; a bad one keeps the old step
        {"loop", 1, {in(0, "list 1 2 0.5"), in(0, "list 5 3 -1")},
            floats({"1", "1.5", "2", "5", "4.5", "4", "3.5", "3"}), {"[loop]: step needs to be > 0"}},
        // set and the right inlet never start the loop
        {"loop", 1, {in(0, "set 2"), in(0, "bang"), in(1, "3"), in(0, "bang"), in(0, "set 7 8"),
                        in(0, "bang")},
            floats({"0", "1", "0", "1", "2", "7", "8"})},
        {"loop 0 4", 1, {in(0, "range 10 12"), in(0, "bang"), in(0, "range 1"), in(0, "bang")},
            floats({"10", "11", "12", "10", "11", "12"})},
        // range in count mode moves the start; the end still counts in steps
        {"loop 2", 1, {in(0, "range 2 3"), in(0, "bang")}, floats({"2", "3"})},
        {"loop 0 4", 1, {in(0, "step 2"), in(0, "bang"), in(0, "step 0"), in(0, "step -1")},
            floats({"0", "2", "4"}),
            {"[loop]: step needs to be > 0", "[loop]: step needs to be > 0"}},
        {"loop 2", 1, {in(0, "offset 0.5"), in(0, "bang")}, floats({"0.5", "1.5"})},
        // nothing to continue
        {"loop 2", 1, {in(0, "continue"), in(0, "pause"), in(0, "continue")}, {}},
    });
    // Flags must come before the numbers, and -offset and -step each need a number directly after
    // them.
    expect_rejected({"loop 1 -b", "loop foo", "loop -offset", "loop -offset x 3", "loop -step",
                        "loop -b 2 -step 1"},
        "[loop]: improper args");
}

TEST(Loop, BadStepAtCreation)
{
    // A step of zero or less does not stop the box from creating. It is replaced by 1 and not
    // merely made positive: "-step -2 0 4" counts 0 1 2 3 4, where a step of 2 would give 0 2 4.
    for (const char *box : {"loop 0 4 0", "loop -step -2 0 4", "loop 0 4 -1"})
    {
        Rig r(box, 1, 1);
        ASSERT_NE(r.p.object(r.box), nullptr) << box;
        r.send(0, "bang");
        EXPECT_EQ(seen(), floats({"0", "1", "2", "3", "4"})) << box;
    }
    Patch p;
    p.obj("loop 0 4 0");
    // The complaint comes while the patch opens, so the console is emptied just before that, and
    // no reset() may stand between open() and the check.
    Host::get().clear_console();
    p.open();
    EXPECT_EQ(errors(), Lines{"[loop]: step needs to be > 0 - set to default (1)"});
}

// Messages sent back from downstream while the loop runs.
TEST(Loop, ControlFromDownstream)
{
    struct Back
    {
        std::string box;     // the loop
        std::string when;    // [sel when] after the loop
        std::string message; // sent back to the loop
        std::vector<std::string> then; // messages to the loop afterwards
        Lines expect;
    };
    // In the step case "loop 5" means five values one step apart, so its end is four steps from
    // the start. With step 2 that end moves from 4 to 8, and as the change comes at 2 the run is 0
    // 1 2 4 6 8, six outputs and not five.
    std::vector<Back> cases = {
        {"loop 10", "3", "pause", {"continue"},
            floats({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})},
        // the pause keeps the counter; a bang starts over
        {"loop 10", "1", "pause", {"bang"}, floats({"0", "1", "0", "1"})},
        {"loop 0 9", "3", "pause", {"continue"},
            floats({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})},
        {"loop 9 0", "5", "pause", {"continue"},
            floats({"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"})},
        // a pause and a continue from the same output: the run goes on
        {"loop 4", "1", "pause \\, continue", {}, floats({"0", "1", "2", "3"})},
        // the step applies at once; in count mode it also moves the end
        {"loop 5", "2", "step 2", {}, floats({"0", "1", "2", "4", "6", "8"})},
        // a list sent back sets a new count without a nested run
        {"loop 3", "1", "5", {}, floats({"0", "1", "2", "3", "4"})},
    };
    for (const Back &c : cases)
    {
        Patch p;
        int l = p.obj(c.box);
        int s = p.obj("sel " + c.when);
        int m = p.msg(c.message);
        p.connect(l, 0, s, 0);
        p.connect(s, 0, m, 0);
        p.connect(m, 0, l, 0);
        // The sink is connected last, so the message sent back reaches the loop before the sink
        // records the number that caused it. That number still counts as sent: after a pause at 3,
        // "continue" goes on with 4. A nested run would show up here as numbers out of order.
        p.sink(l, 0);
        std::string i = p.inlet(l, 0);
        p.open();
        reset();
        p.send(i, "bang");
        for (const std::string &t : c.then) p.send(i, t);
        EXPECT_EQ(seen(), c.expect) << c.box << " / " << c.message;
        EXPECT_EQ(errors(), Lines{}) << c.box;
    }
}

// Bang mode in range mode: the counter stands still, so a continue goes on
// with the bangs that were left.
TEST(Loop, PauseInBangMode)
{
    Patch p;
    // The range 0 to 4 includes both ends and so makes five bangs. They carry no number, so the f
    // and + 1 boxes count them; the count reaches 2 on the second bang, sel fires the pause, and
    // three bangs are left for "continue". The count never comes back to 2, so there is no second
    // pause.
    int l = p.obj("loop -b 0 4");
    int f = p.obj("f");
    int plus = p.obj("+ 1");
    int s = p.obj("sel 2");
    int m = p.msg("pause");
    p.connect(l, 0, f, 0);
    p.connect(f, 0, plus, 0);
    p.connect(plus, 0, f, 1);
    p.connect(plus, 0, s, 0);
    p.connect(s, 0, m, 0);
    p.connect(m, 0, l, 0);
    p.sink(l, 0);
    std::string i = p.inlet(l, 0);
    p.open();
    reset();
    p.send(i, "bang");
    EXPECT_EQ(seen(), bangs(2));
    reset();
    p.send(i, "continue");
    EXPECT_EQ(seen(), bangs(3));
}

// Runs that would never end stop after 2^24 outputs.
namespace {

// Counts what reaches it (in a long long: a float counter stops at 2^24)
// and keeps the last float.
struct t_tally
{
    // The object header has to be the first member, because the host handles a t_tally through a
    // pointer to that header.
    t_object x_obj;
    long long x_n;
    t_float x_last;
};
t_class *tally_class;

void tally_float(t_tally *x, t_float f)
{
    x->x_n++;
    x->x_last = f;
}

void tally_anything(t_tally *x, t_symbol *, int, t_atom *)
{
    x->x_n++;
}

void *tally_new()
{
    // The host hands out zeroed memory, so the count and the last value start at 0 without being
    // set. The bang case below relies on this when it expects a last value of 0.
    return pd_new(tally_class);
}

void register_tally()
{
    // The class is made once per process; a repeated call keeps the existing one.
    if (tally_class) return;
    tally_class = class_new(gensym("orvex_tally"), (t_newmethod)tally_new, 0, sizeof(t_tally),
        CLASS_DEFAULT, A_NULL);
    class_addfloat(tally_class, (t_method)tally_float);
    class_addbang(tally_class, (t_method)tally_anything);
}

} // namespace

// A finite count runs as asked, past 2^24 outputs too; only a count or
// range that is not finite is held back, with the console message, and
// sends nothing.
TEST(Loop, FiniteCountsRunAsAskedEndlessOnesAreHeldBack)
{
    // The class has to exist before a patch containing an orvex_tally box is opened.
    register_tally();
    // This is 16778216. Single precision floats count in ones only up to 2^24, so a loop that
    // added 1 to a float would stick there. The value is even, so it can still be read exactly
    // from the box text.
    const long long big = (1LL << 24) + 1000;
    const struct
    {
        std::string box;
        long long count;
        double last;
    } finite[] = {{"loop " + std::to_string(big), big, (double)(big - 1)},
        {"loop -b " + std::to_string(big), big, 0},
        {"loop 0 " + std::to_string(big), big + 1, (double)big}};
    for (const auto &c : finite)
    {
        Patch p;
        int l = p.obj(c.box);
        int t = p.obj("orvex_tally");
        p.connect(l, 0, t, 0);
        std::string i = p.inlet(l, 0);
        p.open();
        reset();
        p.send(i, "bang");
        // The counters live inside the object, so they must be read while the patch is still open.
        const t_tally *tally = (const t_tally *)p.object(t);
        ASSERT_NE(tally, nullptr);
        EXPECT_EQ(tally->x_n, c.count) << c.box;
        // The expected value is cast to the host's float type because the last output of the first
        // case, 16778215, is odd and has no exact single precision form. Both sides are then
        // rounded alike.
        EXPECT_EQ(tally->x_last, (t_float)c.last) << c.box;
        EXPECT_EQ(errors(), Lines{}) << c.box;
    }
    // the messages to a loop that would never end (words read as floats,
    // inf and nan included)
    const struct
    {
        std::string box;
        std::vector<std::string> sends;
    } endless[] = {{"loop", {"list 0 inf"}}, {"loop", {"list -inf 0"}}, {"loop", {"list nan 3"}},
 {"loop", {"list inf"}}, {"loop -b", {"list 1 -inf"}},
        {"loop 3", {"step inf", "bang"}}, {"loop 0 1e+38 1e-38", {"bang"}},
        {"loop 2", {"range -inf 1", "bang"}}, {"loop 0 4", {"set inf 0", "bang"}}};
    // The range with the tiny step has finite ends, but it would need about 1e76 steps, more than
    // a single precision float can hold, so it is treated as endless.
    for (const auto &c : endless)
    {
        Rig r(c.box, 1, 1);
        std::string what = c.box;
        for (const std::string &m : c.sends)
        {
            std::vector<std::string> w = orvex_test::split(m);
            std::vector<t_atom> av;
            // Word 0 is the selector, so the atoms start at word 1; a plain "bang" goes out with
            // no atoms.
            for (size_t k = 1; k < w.size(); k++) av.push_back(orvex_test::token_atom(w[k]));
            r.send(0, gensym(w[0].c_str()), av);
            what += " | " + m;
        }
        EXPECT_EQ(seen(), Lines{}) << what;
        // One error per case is expected even where two messages were sent. Storing an infinite
        // step, range or set passes silently, and only the attempt to run is refused.
        EXPECT_EQ(errors(), Lines{"[loop]: count needs to be finite - loop not run"}) << what;
    }
}

// ---- pipe2 --------------------------------------------------------------------------------------------------

TEST(Pipe2, DelaysInLogicalTime)
{
    Rig r("pipe2 100", 1, 2);
    // No tick passes between the four sends, so they share this logical time and fall due
    // together. They must then come out in the order they went in, with the symbol and the bang
    // turned into lists.
    double t0 = clock_gettimesince(0);
    r.send(0, "a b");
    r.send(0, "1 2");
    r.send(0, "symbol s");
    r.send(0, "bang");
    // 100 ms are 75 ticks of 64 samples at 48 kHz: the clocks fire in the
    // tick that begins there, not before
    Host::get().tick(75);
    EXPECT_EQ(seen(), Lines{});
    Host::get().tick(1);
    EXPECT_EQ(seen(), (Lines{"o0: a b", "o0: list 1 2", "o0: list s", "o0: list"}));
    for (const auto &m : Host::get().messages()) EXPECT_DOUBLE_EQ(m.ms - t0, 100.0);

    // 10 ms end inside the eighth tick; a new delay applies to later messages
    reset();
    t0 = clock_gettimesince(0);
    r.send(0, "x");
    r.send(1, "10");
    // The message y overtakes x: each message keeps the delay in force when it arrived, so x still
    // waits 100 ms after the change to 10.
    r.send(0, "y");
    Host::get().tick(7);
    EXPECT_EQ(seen(), Lines{});
    Host::get().tick(1);
    EXPECT_EQ(seen(), Lines{"o0: y"});
    // At 480 samples the 10 ms end in the middle of a block. The recorded time is still exactly
    // 10, so the clock's own time is seen and not the edge of the tick.
    EXPECT_DOUBLE_EQ(Host::get().messages().at(0).ms - t0, 10.0);
    // Together with the eight ticks above this makes 76, the same number that released the 100 ms
    // messages in the first part.
    Host::get().tick(68);
    EXPECT_EQ(seen(), (Lines{"o0: y", "o0: x"}));
    EXPECT_DOUBLE_EQ(Host::get().messages().at(1).ms - t0, 100.0);
}

TEST(Pipe2, NoDelayPassesAtOnce)
{
    // A delay of zero or less sends straight from the inlet, and a lone float still leaves as a
    // list.
    run_cases({
        {"pipe2", 1, {in(0, "a b"), in(0, "1 2"), in(0, "5")},
            {"o0: a b", "o0: list 1 2", "o0: list 5"}},
        {"pipe2 50", 1, {in(1, "0"), in(0, "a"), in(1, "-3"), in(0, "b")}, {"o0: a", "o0: b"}},
    });
    for (auto [box, text] : std::vector<std::pair<std::string, std::string>>{
             {"pipe2 foo", "pipe2: foo: bad time delay value"},
             {"pipe2 1 2 bar", "pipe2: bar: bad time delay value"}})
    {
        Patch p;
        int b = p.obj(box);
        p.sink(b, 0);
        std::string i = p.inlet(b, 0);
        Host::get().clear_console();
        p.open();
        EXPECT_TRUE(Host::get().console_has(text)) << box;
        // A bad argument only prints a line that does not count as an error, and the box is still
        // made. It then has no delay, even when valid numbers came before the bad word: "go 1"
        // passes without a tick.
        EXPECT_EQ(errors(), Lines{}) << box;
        Host::get().messages().clear();
        p.send(i, "go 1");
        EXPECT_EQ(seen(), Lines{"o0: go 1"}) << box;
    }
    // the last argument counts
    Rig r("pipe2 bar 50", 1, 1);
    r.send(0, "z");
    EXPECT_EQ(seen(), Lines{});
    // The 50 ms are 37.5 ticks, so the message leaves during the 38th.
    Host::get().tick(38);
    EXPECT_EQ(seen(), Lines{"o0: z"});
}

// Deleting the object drops what is pending, without sending it.
TEST(Pipe2, PendingMessagesAreFreed)
{
    {
        // The inner block ends the life of the patch while messages are still waiting.
        Rig r("pipe2 1000", 1, 1);
        // The lists run from empty to 49 elements, and the next line adds one of 300, so that
        // pending messages of many sizes have to be dropped.
        for (int k = 0; k < 50; k++) r.send(0, "list " + numbers(0, k));
        r.send(0, "m " + numbers(0, 300));
        Host::get().tick(10);
    }
    // The 10 ticks above are only about 13 ms of the 1000 ms delay. These 2000 ticks go well past
    // it, so a clock left behind by the deleted object would fire here.
    Host::get().tick(2000);
    EXPECT_EQ(seen(), Lines{});
}

// ---- changed --------------------------------------------------------------------------------------------------

TEST(Changed, PassesOnlyChanges)
{
    // New messages leave by outlet 0 and repeats by outlet 1. A bang sends the stored message from
    // outlet 0 and does nothing while none is stored. The selector is compared as well as the
    // atoms, so foo, "symbol foo" and "list foo 2" all differ from their neighbours. Creation
    // arguments count as a stored message: the first 5 sent to "changed 5" is already a repeat.
    run_cases({
        {"changed", 2,
            {in(0, "bang"), in(0, "1"), in(0, "1"), in(0, "2"), in(0, "bang"), in(0, "1"),
                in(0, "1 2"), in(0, "1 2"), in(0, "foo"), in(0, "foo"), in(0, "symbol foo"),
                in(0, "symbol foo"), in(0, "foo 1"), in(0, "foo 1"), in(0, "foo 2"),
                in(0, "list foo 2")},
            {"o0: float 1", "o1: float 1", "o0: float 2", "o0: float 2", "o0: float 1",
                "o0: list 1 2", "o1: list 1 2", "o0: foo", "o1: foo", "o0: symbol foo",
                "o1: symbol foo", "o0: foo 1", "o1: foo 1", "o0: foo 2", "o0: list foo 2"}},
        // the right inlet replaces the stored message without output
        {"changed", 2,
            {in(1, "7"), in(0, "7"), in(0, "bang"), in(1, "x 1"), in(0, "bang"), in(0, "x 1")},
            {"o1: float 7", "o0: float 7", "o0: x 1", "o1: x 1"}},
        {"changed 5", 2, {in(0, "5"), in(0, "bang")}, {"o1: float 5", "o0: float 5"}},
        {"changed foo", 2, {in(0, "foo"), in(0, "bang")}, {"o1: foo", "o0: foo"}},
        {"changed foo 1", 2, {in(0, "foo 1")}, {"o1: foo 1"}},
        {"changed 1 2", 2, {in(0, "1 2"), in(0, "list 1 2")}, {"o1: list 1 2", "o1: list 1 2"}},
        // a symbol never equals a float
        {"changed 1 2", 2, {in(0, "list 1 float")}, {"o0: list 1 float"}},
    });
}

TEST(Changed, NanNeverRepeats)
{
    Rig r("changed", 2, 1);
    t_atom nan;
    // A nan is not equal to itself, so the second one counts as a change although both messages
    // are identical.
    SETFLOAT(&nan, NAN);
    r.p.send(r.inlets[0], &s_float, {nan});
    r.p.send(r.inlets[0], &s_float, {nan});
    EXPECT_EQ(seen(), (Lines{"o0: float nan", "o0: float nan"}));
}

// Messages longer than the 4096 atoms held inside the object.
TEST(Changed, LongMessages)
{
    // The sizes just fill the space inside the object, exceed it by one atom, and exceed it by
    // far.
    for (int n : {4096, 4097, 6000})
    {
        Rig r("changed", 2, 1);
        std::string list = "list " + numbers(0, n);
        r.send(0, list);
        r.send(0, list);
        // Each number is one higher than before, so the list differs from its first atom on. The
        // later change to three elements checks that a short message fully replaces a long one.
        r.send(0, "list " + numbers(1, n + 1));
        r.send(0, "bang");
        r.send(0, "list " + numbers(0, 3));
        r.send(0, "list " + numbers(0, 3));
        auto &m = Host::get().messages();
        ASSERT_EQ(m.size(), 6u) << n;
        const char *tags[] = {"o0", "o1", "o0", "o0", "o0", "o1"};
        const size_t sizes[] = {(size_t)n, (size_t)n, (size_t)n, (size_t)n, 3, 3};
        for (int k = 0; k < 6; k++)
        {
            EXPECT_EQ(m[k].tag, tags[k]) << n << " " << k;
            ASSERT_EQ(m[k].atoms.size(), sizes[k]) << n << " " << k;
        }
        // Message 3 is the answer to the bang, so this reads back the shifted list as it was
        // stored and finds any atom lost or cut off at the size limit.
        for (int i = 0; i < n; i++) ASSERT_EQ(atom_getfloat(&m[3].atoms[i]), (float)(i + 1));
    }
}

// ---- default ----------------------------------------------------------------------------------------------------

TEST(Default, BangBecomesTheDefault)
{
    // Only a bang at the left inlet is replaced; everything else passes unchanged. The right inlet
    // stores a new default silently, and a bang there removes it, so that bangs pass again. A
    // single number given at creation goes out as "list 5", while one stored through the right
    // inlet goes out as "float 7".
    run_cases({
        {"default foo 3", 1,
            {in(0, "bang"), in(0, "5"), in(0, "list 1 2"), in(0, "symbol s"), in(0, "bar 1"),
                in(1, "x 1"), in(0, "bang")},
            {"o0: foo 3", "o0: float 5", "o0: list 1 2", "o0: symbol s", "o0: bar 1",
                "o0: x 1"}},
        {"default", 1, {in(0, "bang"), in(1, "7"), in(0, "bang"), in(1, "1 2"), in(0, "bang"),
                           in(1, "bang"), in(0, "bang")},
            {"o0: bang", "o0: float 7", "o0: list 1 2", "o0: bang"}},
        {"default 1 2", 1, {in(0, "bang")}, {"o0: list 1 2"}},
        {"default 5", 1, {in(0, "bang")}, {"o0: list 5"}},
    });
}

// A new default sent back while the old one goes out: the later
// connections still get the old one.
TEST(Default, FeedbackWhileSending)
{
    Patch p;
    int d = p.obj("default a 1");
    int rt = p.obj("route a");
    int m = p.msg("c 2");
    p.connect(d, 0, rt, 0);
    p.connect(rt, 0, m, 0);
    p.connect(m, 0, d, 1);
    // The sink comes after the route on the outlet. The first bang sends "a 1" to the route, which
    // fires the message box and stores "c 2" as the new default before the sink is served. The
    // sink must still get "a 1"; the second bang gives "c 2", which the route does not match.
    p.sink(d, 0);
    std::string i = p.inlet(d, 0);
    p.open();
    reset();
    p.send(i, "bang");
    p.send(i, "bang");
    EXPECT_EQ(seen(), (Lines{"o0: a 1", "o0: c 2"}));
}

// ---- lb and loadbanger --------------------------------------------------------------------------------------------

TEST(Loadbanger, BangsRightToLeftOnLoadAndClick)
{
    for (const char *name : {"lb", "loadbanger"})
    {
        Patch p;
        int b = p.obj(std::string(name) + " 3");
        for (int k = 0; k < 3; k++) p.sink(b, k);
        std::string i = p.inlet(b, 0);
        // The bangs come while the patch opens, so the records are cleared before open() and not
        // after it as in most tests.
        reset();
        p.open();
        Lines three = {"o2: bang", "o1: bang", "o0: bang"};
        EXPECT_EQ(seen(), three) << name;
        for (const char *m : {"click 10 10 0 0 0", "bang", "foo 1", "5", "loadbang"})
        {
            Host::get().messages().clear();
            p.send(i, m);
            EXPECT_EQ(seen(), three) << name << " " << m;
        }
        // other load actions do nothing
        Host::get().messages().clear();
        // The host numbers its load actions: 1 is initialisation and 2 is closing. A plain
        // "loadbang", as in the list above, counts as the load itself.
        p.send(i, "loadbang 1");
        p.send(i, "loadbang 2");
        EXPECT_EQ(seen(), Lines{}) << name;
    }
}

// In an abstraction: -init bangs at the host's initialisation step, before
// the load bangs; -fin after the load, at the next scheduler tick.
TEST(Loadbanger, InitAndFinInTheLoadSequence)
{
    TempDir d;
    // In the connect lines each sink directly follows the box that feeds it, and box 8 lets the
    // test send messages to the -init box. That box stands last of the four sources, so its being
    // first in the output comes from the load sequence and not from its place in the patch.
    d.write("orvex_lbabs",
        "#X obj 10 10 lb -fin;\n#X obj 10 40 t.sink fin;\n"
        "#X obj 100 10 loadbang;\n#X obj 100 40 t.sink host;\n"
        "#X obj 200 10 lb;\n#X obj 200 40 t.sink load;\n"
        "#X obj 300 10 lb -init;\n#X obj 300 40 t.sink init;\n"
        "#X obj 300 70 r orvex_lbin;\n"
        "#X connect 0 0 1 0;\n#X connect 2 0 3 0;\n#X connect 4 0 5 0;\n#X connect 6 0 7 0;\n"
        "#X connect 8 0 6 0;");
    Patch p;
    p.folder(d.path());
    p.obj("orvex_lbabs");
    reset();
    p.open();
    Lines got = seen();
    // Three messages and not four: the -fin bang must still be waiting at this point. The check
    // also has to pass before the sort below may step over the first element.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "init: bang");
    std::sort(got.begin() + 1, got.end()); // the host's own order among load bangs
    EXPECT_EQ(got, (Lines{"init: bang", "host: bang", "load: bang"}));
    Host::get().messages().clear();
    Host::get().tick(1);
    EXPECT_EQ(seen(), Lines{"fin: bang"});
    // -init answers only to the initialisation action
    Host::get().messages().clear();
    p.send("orvex_lbin", "loadbang 0");
    p.send("orvex_lbin", "loadbang");
    // The tick makes sure that the two ignored messages have not merely been put off until later.
    Host::get().tick(1);
    EXPECT_EQ(seen(), Lines{});
    p.send("orvex_lbin", "loadbang 1");
    EXPECT_EQ(seen(), Lines{"init: bang"});
}

TEST(Loadbanger, ArgumentsAndHelp)
{
    // A number must come last and alone. Two flags without a number are accepted, as "lb -fin
    // -init" below shows, but not the two together with a count.
    expect_rejected({"lb 1 2", "lb 2 -fin", "lb -init -fin 2", "lb foo", "lb -init 1 -fin"},
        "[lb]: improper args");
    expect_rejected({"loadbanger 1 2", "loadbanger -x"}, "[loadbanger]: improper args");
    // The argument gives the number of outlets, cut to a whole number and held between 1 and 64.
    expect_counts({{"lb", 1, 1}, {"lb 0", 1, 1}, {"lb 2.5", 1, 2}, {"lb 100", 1, 64},
        {"lb -init 3", 1, 3}, {"lb -fin -init", 1, 1}, {"loadbanger 64", 1, 64}});
    Patch p;
    int l = p.obj("lb");
    int lb2 = p.obj("loadbanger");
    p.open();
    // Both names lead to the same help patch, so an lb box must not look for one of its own.
    EXPECT_STREQ(class_gethelpname(pd_class(&p.object(l)->ob_pd)), "loadbanger");
    EXPECT_STREQ(class_gethelpname(pd_class(&p.object(lb2)->ob_pd)), "loadbanger");
}
