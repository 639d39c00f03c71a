// Named buses, variables and buffers: receiver, sender, retrieve, var and
// buffer. Names are exercised in real abstractions written to a folder of
// their own, so that $0 and the depth argument meet the host's own
// expansion; messages are compared exactly, in order.
#include "orvex_host.h"
#include "orvex_messages.h"

#include <g_canvas.h>

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::TempDir;
using orvex_test::errors;
using orvex_test::fa;
using orvex_test::Lines;
using orvex_test::reset;
using orvex_test::sa;
using orvex_test::seen;

namespace {

// A symbol message whose symbol is the text itself ("$0-x" reaches the
// object with its dollar, as a symbol made at run time would).
void send_symbol(Patch &p, const std::string &to, const std::string &text)
{
    p.send(to, &s_symbol, {sa(text)});
}

bool bound(const std::string &name)
{
    return gensym(name.c_str())->s_thing != nullptr;
}

// The $0 of the patch that holds the test boxes (its subpatch shares it).
std::string top_dollar0(Patch &p)
{
    return canvas_realizedollar(p.canvas(), gensym("$0"))->s_name;
}

} // namespace

// ---- receiver ------------------------------------------------------------------------

TEST(Receiver, PassesWhatItsNameGetsAndMoves)
{
    Patch p;
    int r = p.obj("receiver orvex_rcv_foo");
    p.sink(r, 0);
    std::string in = p.inlet(r, 0);
    p.open();
    reset();
    t_gpointer gp;
    gpointer_init(&gp);
    t_atom pa;
    SETPOINTER(&pa, &gp);
    p.send("orvex_rcv_foo", "3");
    p.send("orvex_rcv_foo", "1 2");
    p.send("orvex_rcv_foo", "bang");
    p.send("orvex_rcv_foo", "symbol s");
    p.send("orvex_rcv_foo", "set 1 a");
    p.send("orvex_rcv_foo", &s_list, {});
    p.send("orvex_rcv_foo", &s_list, {fa(4)});
    p.send("orvex_rcv_foo", &s_list, {sa("t")});
    p.send("orvex_rcv_foo", &s_list, {pa});
    p.send("orvex_rcv_foo", &s_pointer, {pa});
    EXPECT_EQ(seen(), (Lines{"o0: float 3", "o0: list 1 2", "o0: bang", "o0: symbol s",
                          "o0: set 1 a", "o0: bang", "o0: float 4", "o0: symbol t",
                          "o0: pointer (pointer)", "o0: pointer (pointer)"}));

    // the symbol bar moves it: foo reaches nothing any more
    reset();
    send_symbol(p, in, "orvex_rcv_bar");
    EXPECT_FALSE(bound("orvex_rcv_foo"));
    p.send("orvex_rcv_bar", "5");
    p.send(in, "bang");
    // two names; the empty symbol is ignored; clear unbinds
    p.send(in, "list orvex_rcv_a orvex_rcv_b");
    EXPECT_FALSE(bound("orvex_rcv_bar"));
    p.send("orvex_rcv_a", "1");
    p.send("orvex_rcv_b", "2");
    p.send(in, "bang");
    send_symbol(p, in, "");
    p.send(in, "bang");
    p.send(in, "clear");
    EXPECT_FALSE(bound("orvex_rcv_a"));
    EXPECT_FALSE(bound("orvex_rcv_b"));
    p.send(in, "bang");
    EXPECT_EQ(seen(), (Lines{"o0: float 5", "o0: symbol orvex_rcv_bar", "o0: float 1",
                          "o0: float 2", "o0: list orvex_rcv_a orvex_rcv_b",
                          "o0: list orvex_rcv_a orvex_rcv_b"}));
    EXPECT_EQ(errors(), Lines{});

    // deleting the box unbinds it
    p.send(in, "symbol orvex_rcv_gone");
    EXPECT_TRUE(bound("orvex_rcv_gone"));
    p.close();
    EXPECT_FALSE(bound("orvex_rcv_gone"));
}

TEST(Receiver, BadNameLists)
{
    struct Case
    {
        std::vector<t_atom> list;
        std::string error;         // "" for none
        Lines names;               // what a bang at the inlet sends afterwards
    };
    std::vector<Case> cases = {
        {{sa("x1"), sa("x2"), sa("x3")}, "[receiver]: too many name arguments",
            {"o0: list orvex_rcv_k1 orvex_rcv_k2"}},
        {{fa(1)}, "[receiver]: can't take float as a name argument",
            {"o0: list orvex_rcv_k1 orvex_rcv_k2"}},
        {{fa(1), sa("x")}, "[receiver]: can't take float as a name argument",
            {"o0: list orvex_rcv_k1 orvex_rcv_k2"}},
        {{sa(""), sa("x")}, "[receiver]: invalid symbol name",
            {"o0: list orvex_rcv_k1 orvex_rcv_k2"}},
        // a bad second element: the first name is bound all the same
        {{sa("orvex_rcv_n"), fa(2)}, "[receiver]: can't take float as a name argument",
            {"o0: symbol orvex_rcv_n"}},
        {{sa("orvex_rcv_n"), sa("")}, "[receiver]: invalid name symbol",
            {"o0: symbol orvex_rcv_n"}},
        {{}, "", {"o0: list orvex_rcv_k1 orvex_rcv_k2"}},
    };
    for (const Case &c : cases)
    {
        Patch p;
        int r = p.obj("receiver orvex_rcv_k1 orvex_rcv_k2");
        p.sink(r, 0);
        std::string in = p.inlet(r, 0);
        p.open();
        reset();
        p.send(in, &s_list, c.list);
        EXPECT_EQ(errors(), c.error.empty() ? Lines{} : Lines{c.error}) << c.error;
        p.send(in, "bang");
        EXPECT_EQ(seen(), c.names) << c.error;
    }
}

// $0 in an abstraction is the instance's own; a depth looks further up.
TEST(Receiver, DollarZeroAndDepthInAbstractions)
{
    TempDir d;
    // inner: a receiver of its own $0-x (the host expands the box), and
    // receivers of depth 0, 1 and 2 whose names come at run time
    d.write("orvex_rinner",
        "#X obj 10 10 receiver \\$0-x;\n"
        "#X obj 10 40 t.sink in\\$1;\n"
        "#X obj 10 70 r orvex_rname;\n"
        "#X obj 10 100 receiver;\n"
        "#X obj 100 100 receiver 1;\n"
        "#X obj 200 100 receiver 2;\n"
        "#X obj 10 130 t.sink d0-\\$1;\n"
        "#X obj 100 130 t.sink d1-\\$1;\n"
        "#X obj 200 130 t.sink d2-\\$1;\n"
        "#X obj 10 160 r orvex_rzero;\n"
        "#X obj 10 190 f \\$0;\n"
        "#X obj 10 220 t.sink zero-in\\$1;\n"
        "#X connect 0 0 1 0;\n"
        "#X connect 2 0 3 0;\n#X connect 2 0 4 0;\n#X connect 2 0 5 0;\n"
        "#X connect 3 0 6 0;\n#X connect 4 0 7 0;\n#X connect 5 0 8 0;\n"
        "#X connect 9 0 10 0;\n#X connect 10 0 11 0;");
    d.write("orvex_router_abs",
        "#X obj 10 10 orvex_rinner \\$1;\n"
        "#X obj 10 40 r orvex_rzero;\n"
        "#X obj 10 70 f \\$0;\n"
        "#X obj 10 100 t.sink zero-out\\$1;\n"
        "#X connect 1 0 2 0;\n#X connect 2 0 3 0;");
    Patch p;
    p.folder(d.path());
    p.obj("orvex_router_abs 7");
    p.obj("orvex_router_abs 8");
    p.open();
    std::string top = top_dollar0(p);
    reset();
    p.send("orvex_rzero", "bang");
    std::map<std::string, std::string> zero;
    for (const auto &m : Host::get().messages())
        zero[m.tag] = std::to_string((int)m.atoms.at(0).a_w.w_float);
    ASSERT_EQ(zero.size(), 4u);

    // only instance 7's inner receiver gets its $0-x
    reset();
    p.send(zero["zero-in7"] + "-x", "1 2");
    EXPECT_EQ(seen(), Lines{"in7: list 1 2"});

    // "$0-y" is expanded against the inner level, the outer level and the top
    reset();
    send_symbol(p, "orvex_rname", "$0-y");
    p.send(zero["zero-in8"] + "-y", "10");
    p.send(zero["zero-out8"] + "-y", "11");
    p.send(top + "-y", "12");
    Lines got = seen();
    std::sort(got.begin() + 2, got.end()); // the two instances' order is the host's
    EXPECT_EQ(got, (Lines{"d0-8: float 10", "d1-8: float 11", "d2-7: float 12",
                       "d2-8: float 12"}));
}

// Names given at creation with their dollar intact (typed as \$0, saved as
// \\\$0) are expanded against the level the depth picks: receiver 1 and
// sender 1 in an inner abstraction use the outer one's $0.
TEST(Receiver, CreationNamesWithDepth)
{
    TempDir d;
    d.write("orvex_cinner",
        "#X obj 10 10 receiver 1 \\\\\\$0-x;\n"
        "#X obj 10 40 t.sink r1;\n"
        "#X obj 100 10 receiver \\\\\\$0-x;\n"
        "#X obj 100 40 t.sink r0;\n"
        "#X obj 200 10 r orvex_cgo;\n"
        "#X obj 200 40 sender 1 \\\\\\$0-q;\n"
        "#X obj 300 10 r orvex_czero;\n"
        "#X obj 300 40 f \\$0;\n"
        "#X obj 300 70 t.sink zin;\n"
        "#X connect 0 0 1 0;\n#X connect 2 0 3 0;\n#X connect 4 0 5 0;\n"
        "#X connect 6 0 7 0;\n#X connect 7 0 8 0;");
    d.write("orvex_couter",
        "#X obj 10 10 orvex_cinner;\n"
        "#X obj 10 40 receiver \\$0-q;\n"
        "#X obj 10 70 t.sink q;\n"
        "#X obj 100 40 r orvex_czero;\n"
        "#X obj 100 70 f \\$0;\n"
        "#X obj 100 100 t.sink zout;\n"
        "#X connect 1 0 2 0;\n#X connect 3 0 4 0;\n#X connect 4 0 5 0;");
    Patch p;
    p.folder(d.path());
    p.obj("orvex_couter");
    p.open();
    reset();
    p.send("orvex_czero", "bang");
    std::map<std::string, std::string> zero;
    for (const auto &m : Host::get().messages())
        zero[m.tag] = std::to_string((int)m.atoms.at(0).a_w.w_float);
    ASSERT_EQ(zero.size(), 2u);
    ASSERT_NE(zero["zin"], zero["zout"]);
    reset();
    p.send(zero["zout"] + "-x", "1");
    p.send(zero["zin"] + "-x", "2");
    p.send("orvex_cgo", "3");
    EXPECT_EQ(seen(), (Lines{"r1: float 1", "r0: float 2", "q: float 3"}));
    EXPECT_FALSE(bound("$0-x"));
    EXPECT_FALSE(bound(zero["zin"] + "-q"));
    EXPECT_EQ(errors(), Lines{});
}

// ---- sender ------------------------------------------------------------------------------

TEST(Sender, NamesInOrder)
{
    Patch p;
    int s = p.obj("sender orvex_snd_a orvex_snd_b");
    int ra = p.obj("receiver orvex_snd_a");
    int rb = p.obj("receiver orvex_snd_b");
    p.sink(ra, 0, "a");
    p.sink(rb, 0, "b");
    std::string in = p.inlet(s, 0);
    p.open();
    EXPECT_EQ(obj_ninlets(p.object(s)), 3);
    EXPECT_EQ(obj_noutlets(p.object(s)), 0);
    reset();
    t_gpointer gp;
    gpointer_init(&gp);
    t_atom pa;
    SETPOINTER(&pa, &gp);
    for (const char *m : {"bang", "3", "symbol x", "1 2", "foo 1 bar"}) p.send(in, m);
    p.send(in, &s_pointer, {pa});
    EXPECT_EQ(seen(), (Lines{"a: bang", "b: bang", "a: float 3", "b: float 3", "a: symbol x",
                          "b: symbol x", "a: list 1 2", "b: list 1 2", "a: foo 1 bar",
                          "b: foo 1 bar", "a: pointer (pointer)", "b: pointer (pointer)"}));
}

TEST(Sender, UnboundNameAndDollarAtTheInlet)
{
    Patch p;
    int s = p.obj("sender orvex_snd_nobody");
    int r = p.obj("receiver \\$0-orvex_bar");
    p.sink(r, 0);
    std::string in = p.inlet(s, 0);
    std::string name = p.inlet(s, 1);
    p.open();
    EXPECT_EQ(obj_ninlets(p.object(s)), 2);
    reset();
    p.send(in, "5");
    p.send(in, "foo");
    EXPECT_EQ(seen(), Lines{});
    EXPECT_TRUE(Host::get().console().empty());
    // stored as given, expanded at every send against the patch's $0
    send_symbol(p, name, "$0-orvex_bar");
    p.send(in, "6");
    p.send(in, "list a b");
    EXPECT_EQ(seen(), (Lines{"o0: float 6", "o0: list a b"}));
    EXPECT_TRUE(bound(top_dollar0(p) + "-orvex_bar"));
}

// A sender in an abstraction: a name from its inlet is expanded against its
// own level, or with a depth against the levels above.
TEST(Sender, DepthInAbstractions)
{
    TempDir d;
    d.write("orvex_sinner",
        "#X obj 10 10 r orvex_sname;\n"
        "#X obj 10 40 sender;\n"
        "#X obj 100 40 sender 1;\n"
        "#X obj 10 70 r orvex_sgo;\n"
        "#X obj 10 100 receiver \\$0-q;\n"
        "#X obj 10 130 t.sink inner;\n"
        "#X connect 0 0 1 1;\n#X connect 0 0 2 1;\n"
        "#X connect 3 0 1 0;\n#X connect 3 0 2 0;\n#X connect 4 0 5 0;");
    d.write("orvex_souter",
        "#X obj 10 10 orvex_sinner;\n"
        "#X obj 10 40 receiver \\$0-q;\n"
        "#X obj 10 70 t.sink outer;\n"
        "#X connect 1 0 2 0;");
    Patch p;
    p.folder(d.path());
    p.obj("orvex_souter");
    int top = p.obj("receiver \\$0-q");
    p.sink(top, 0, "top");
    p.open();
    reset();
    send_symbol(p, "orvex_sname", "$0-q");
    p.send("orvex_sgo", "7");
    EXPECT_EQ(seen(), (Lines{"inner: float 7", "outer: float 7"}));
    EXPECT_EQ(errors(), Lines{});
}

// ---- retrieve --------------------------------------------------------------------------------

// A receive feeding a float box and a message box of three messages;
// another receiver of the name feeds a float box too.
TEST(Retrieve, CollectsAndLeavesConnectionsIntact)
{
    Patch p;
    int r = p.obj("r orvex_ret_foo");
    int f = p.obj("f 5");
    int m = p.msg("1 \\, 2 \\, 3");
    int rr = p.obj("receiver orvex_ret_foo");
    int f2 = p.obj("f 6");
    int ret = p.obj("retrieve orvex_ret_foo");
    p.connect(r, 0, f, 0);
    p.connect(r, 0, m, 0);
    p.connect(rr, 0, f2, 0);
    p.sink(f, 0, "f");
    p.sink(m, 0, "m");
    p.sink(f2, 0, "f2");
    p.sink(ret, 0, "ret");
    std::string in = p.inlet(ret, 0);
    p.open();
    reset();
    p.send(in, "bang");
    // the host lists the newest binding first
    Lines want = {"ret: float 6", "ret: float 5", "ret: float 1", "ret: float 2",
        "ret: float 3"};
    EXPECT_EQ(seen(), want);
    EXPECT_EQ(errors(), Lines{});
    for (int k = 0; k < 2; k++)
    {
        reset();
        p.send("orvex_ret_foo", "bang");
        EXPECT_EQ(seen(), (Lines{"f2: float 6", "f: float 5", "m: float 1", "m: float 2",
                              "m: float 3"}));
        reset();
        p.send(in, "bang");
        EXPECT_EQ(seen(), want);
    }
    // set changes the name; the empty symbol is ignored
    reset();
    p.send(in, "set orvex_ret_none");
    p.send(in, "bang");
    p.send(in, "set");
    p.send(in, "bang");
    EXPECT_EQ(seen(), Lines{});
}

TEST(Retrieve, OtherBoundObjectsAndNoName)
{
    Patch p;
    // a number box whose receive name is the name: it gives its value
    int ret = p.obj("retrieve orvex_ret_num");
    p.sink(ret, 0, "ret");
    std::string in = p.inlet(ret, 0);
    int none = p.obj("retrieve");
    std::string in2 = p.inlet(none, 0);
    p.sink(none, 0, "none");
    p.open();
    // added live: floatatom x y width min max flag label receive send
    t_atom av[] = {fa(10), fa(300), fa(5), fa(0), fa(0), fa(0), sa("-"), sa("orvex_ret_num"),
        sa("-")};
    pd_typedmess(&p.canvas()->gl_pd, gensym("floatatom"), 9, av);
    p.send("orvex_ret_num", "set 42");
    reset();
    p.send(in, "bang");
    p.send(in2, "bang");
    EXPECT_EQ(seen(), Lines{"ret: float 42"});
}

TEST(Retrieve, ReceiverMustFeedTheLeftInlet)
{
    Patch p;
    int r = p.obj("r orvex_ret_right");
    int plus = p.obj("list append");
    int f = p.obj("f 3");
    int ret = p.obj("retrieve orvex_ret_right");
    p.connect(r, 0, plus, 1);
    p.connect(r, 0, f, 0);
    p.sink(plus, 0, "plus");
    p.sink(ret, 0, "ret");
    std::string in = p.inlet(ret, 0);
    p.open();
    reset();
    p.send(in, "bang");
    p.send(in, "bang");
    EXPECT_EQ(seen(), (Lines{"ret: float 3", "ret: float 3"}));
    EXPECT_EQ(errors(), (Lines{"[retrieve]: remote receive object must feed leftmost inlet",
                            "[retrieve]: remote receive object must feed leftmost inlet"}));
}

// retrieve fed back by what it collects: the inner bang is ignored and the
// connections come back all the same.
TEST(Retrieve, FeedbackIntoItself)
{
    Patch p;
    int r = p.obj("r orvex_ret_loop");
    int f = p.obj("f 9");
    int ret = p.obj("retrieve orvex_ret_loop");
    p.connect(r, 0, f, 0);
    p.connect(r, 0, ret, 0);
    p.sink(f, 0, "f");
    p.sink(ret, 0, "ret");
    std::string in = p.inlet(ret, 0);
    p.open();
    reset();
    p.send(in, "bang");
    EXPECT_EQ(seen(), Lines{"ret: float 9"});
    reset();
    p.send("orvex_ret_loop", "bang");
    EXPECT_EQ(seen(), (Lines{"f: float 9", "ret: float 9"}));
}

// A receiver unbound while an earlier one is visited is passed over.
TEST(Retrieve, ReceiverUnboundDuringTheBang)
{
    Patch p;
    int a = p.obj("receiver orvex_ret_u"); // bound first: visited last
    int fa = p.obj("f 2");
    int b = p.obj("receiver orvex_ret_u");
    int fb = p.obj("f 1");
    int ret = p.obj("retrieve orvex_ret_u");
    int sel = p.obj("sel 1");
    int clear = p.msg("clear");
    p.connect(a, 0, fa, 0);
    p.connect(b, 0, fb, 0);
    p.connect(ret, 0, sel, 0);
    p.connect(sel, 0, clear, 0);
    p.connect(clear, 0, a, 0);
    p.sink(ret, 0, "ret");
    std::string in = p.inlet(ret, 0);
    p.open();
    reset();
    p.send(in, "bang");
    EXPECT_EQ(seen(), Lines{"ret: float 1"});
    p.send(in, "bang");
    EXPECT_EQ(seen(), (Lines{"ret: float 1", "ret: float 1"}));
}

// ---- var -----------------------------------------------------------------------------------------

TEST(Var, SharedWithTheHostsValue)
{
    Patch p;
    int v = p.obj("var orvex_var_a orvex_var_b");
    int va = p.obj("v orvex_var_a");
    int vb = p.obj("v orvex_var_b");
    p.sink(v, 0, "var");
    p.sink(va, 0, "a");
    p.sink(vb, 0, "b");
    std::string in = p.inlet(v, 0);
    std::string ina = p.inlet(va, 0);
    std::string inb = p.inlet(vb, 0);
    p.open();
    reset();
    p.send(in, "1 2");
    p.send(ina, "bang");
    p.send(inb, "bang");
    p.send(in, "bang");
    p.send(in, "7");
    p.send(in, "list");
    p.send(inb, "9");
    p.send(in, "list x 3 4 5");
    p.send(in, "bang");
    EXPECT_EQ(seen(), (Lines{"a: float 1", "b: float 2", "var: list 1 2", "var: list 7 2",
                          "var: list 0 3"}));
}

TEST(Var, ManyNamesAndNoName)
{
    // 200 names: more than fit the stack list
    std::string box = "var";
    for (int i = 0; i < 200; i++) box += " orvex_var_m" + std::to_string(i);
    Patch p;
    int v = p.obj(box);
    int none = p.obj("var");
    p.sink(v, 0, "many");
    p.sink(none, 0, "none");
    std::string in = p.inlet(v, 0), in2 = p.inlet(none, 0);
    p.open();
    reset();
    std::string list = "list";
    for (int i = 0; i < 200; i++) list += " " + std::to_string(i);
    p.send(in, list);
    p.send(in, "bang");
    p.send(in2, "3");
    p.send(in2, "bang");
    auto &m = Host::get().messages();
    ASSERT_EQ(m.size(), 2u);
    ASSERT_EQ(m[0].atoms.size(), 200u);
    for (int i = 0; i < 200; i++) EXPECT_EQ(m[0].atoms[i].a_w.w_float, (float)i);
    EXPECT_EQ(m[1].text(), "none: list 3");
}

// ---- buffer ------------------------------------------------------------------------------------

namespace {

std::vector<float> array_values(const std::string &name)
{
    t_garray *g = (t_garray *)pd_findbyclass(gensym(name.c_str()), garray_class);
    std::vector<float> v;
    int n = 0;
    t_word *w = nullptr;
    if (g && garray_getfloatwords(g, &n, &w))
        for (int i = 0; i < n; i++) v.push_back(w[i].w_float);
    return v;
}

} // namespace

TEST(Buffer, ResizesWritesAndReads)
{
    Patch p;
    p.obj("table orvex_buf_arr 10");
    int b = p.obj("buffer orvex_buf_arr");
    p.sink(b, 0, "buf");
    std::string left = p.inlet(b, 0), right = p.inlet(b, 1);
    p.open();
    reset();
    p.send(left, "1 2 3");
    EXPECT_EQ(array_values("orvex_buf_arr"), (std::vector<float>{1, 2, 3}));
    p.send(left, "set 1 9 9 9");
    EXPECT_EQ(array_values("orvex_buf_arr"), (std::vector<float>{1, 9, 9}));
    p.send(left, "bang");
    p.send(left, "set 5 1");
    p.send(left, "set -1 1");
    p.send(left, "set 2");
    p.send(left, "set 2.9 4");
    EXPECT_EQ(array_values("orvex_buf_arr"), (std::vector<float>{1, 9, 4}));
    // the right inlet stores without output; symbols read as 0
    p.send(right, "list 4 x 6 7");
    EXPECT_EQ(array_values("orvex_buf_arr"), (std::vector<float>{4, 0, 6, 7}));
    p.send(left, "bang");
    p.send(right, "8");
    p.send(left, "bang");
    EXPECT_EQ(seen(), (Lines{"buf: list 1 2 3", "buf: list 1 9 9", "buf: list 4 0 6 7",
                          "buf: list 8"}));
    EXPECT_EQ(errors(), Lines{});
    EXPECT_EQ(Host::get().console_count("[buffer]: index out of range"), 2);
    for (const std::string &l : Host::get().console())
        EXPECT_EQ(l.rfind("error: ", 0), std::string::npos) << l;
}

TEST(Buffer, NamesAndMissingArrays)
{
    Patch p;
    p.obj("table orvex_buf_t2 3");
    int b = p.obj("buffer orvex_buf_missing");
    int none = p.obj("buffer");
    p.sink(b, 0, "buf");
    p.sink(none, 0, "none");
    std::string in = p.inlet(b, 0), in2 = p.inlet(none, 0);
    p.open();
    reset();
    p.send(in, "bang");
    p.send(in, "1 2");
    p.send(in, "set 0 1 2");
    p.send(in2, "bang");
    p.send(in2, "3 4");
    EXPECT_EQ(errors(), (Lines{"[buffer]: couldn't find named array 'orvex_buf_missing'",
                            "[buffer]: couldn't find named array 'orvex_buf_missing'",
                            "[buffer]: couldn't find named array 'orvex_buf_missing'"}));
    // without an array nothing passes
    EXPECT_EQ(seen(), Lines{});
    reset();
    p.send(in, "name orvex_buf_t2");
    p.send(in, "bang");
    EXPECT_EQ(seen(), Lines{"buf: list 0 0 0"});

    // 300 values: more than fit the stack list
    std::string list = "list";
    for (int i = 0; i < 300; i++) list += " " + std::to_string(i);
    reset();
    p.send(in, list);
    p.send(in, "bang");
    auto &m = Host::get().messages();
    ASSERT_EQ(m.size(), 2u);
    ASSERT_EQ(m[1].atoms.size(), 300u);
    for (int i = 0; i < 300; i++) EXPECT_EQ(m[1].atoms[i].a_w.w_float, (float)i);
}
