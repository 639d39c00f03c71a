// The canvas objects in real nested patches (abstraction files inside
// subpatches), driven with the messages the host's GUI sends to a window.
#include "orvex_host.h"
#include "orvex_canvas.h"
#include "orvex_messages.h"

#include <g_canvas.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <stdio.h>

using orvex_test::Body;
using orvex_test::gui;
using orvex_test::Host;
using orvex_test::nth;
using orvex_test::PatchDir;
using orvex_test::send_to;
using orvex_test::take_seen;
using orvex_test::wsym;

namespace {

t_glist *child(t_glist *c, int index)
{
    t_gobj *g = nth(c, index);
    EXPECT_TRUE(g && pd_class(&g->g_pd) == canvas_class) << "box " << index << " is no canvas";
    return g && pd_class(&g->g_pd) == canvas_class ? (t_glist *)g : nullptr;
}

int nboxes(t_glist *c)
{
    int n = 0;
    for (t_gobj *g = c->gl_list; g; g = g->g_next) n++;
    return n;
}

// Places a box in an open canvas as the editor does (the canvas's "obj"
// message) and wires outlet 0 to a new sink; returns the box's object.
t_object *place(t_glist *c, const std::string &box, const std::string &tag)
{
    int n = nboxes(c);
    std::vector<t_atom> av = orvex_test::atoms("10 " + std::to_string(300 + 25 * n) + " " + box);
    pd_typedmess(&c->gl_pd, gensym("obj"), (int)av.size(), av.data());
    std::vector<t_atom> sv = orvex_test::atoms("150 " + std::to_string(300 + 25 * n) + " t.sink " + tag);
    pd_typedmess(&c->gl_pd, gensym("obj"), (int)sv.size(), sv.data());
    std::vector<t_atom> cv = orvex_test::atoms(std::to_string(n) + " 0 " + std::to_string(n + 1) + " 0");
    pd_typedmess(&c->gl_pd, gensym("connect"), (int)cv.size(), cv.data());
    t_gobj *g = nth(c, n);
    return g ? pd_checkobject(&g->g_pd) : nullptr;
}

using Lines = std::vector<std::string>;

} // namespace

// main > pd sub > abstraction: the walks by owner and by abstraction levels.
TEST(CanvasName, DepthByOwnersAndByAbstractions)
{
    PatchDir d;
    Host::get().clear_console();
    Body abs;
    abs.probe("canvas.name", "nm0", {"d0"});
    abs.probe("canvas.name 1", "nm1", {"d1"});
    abs.probe("canvas.name 2", "nm2", {"d2"});
    abs.probe("canvas.name 5", "nm5", {"d5"});
    abs.probe("canvas.name -env 1", "env1", {"e1"});
    abs.probe("canvas.name -env", "env0", {"e0"});
    abs.probe("canvas.name -1", "neg", {"neg"});
    // other leading symbols are ignored; a symbol after them (not a float) is depth 0
    abs.probe("canvas.name foo -env bar", "sym", {"sym"});
    d.write("nameabs.pd", abs.text());
    Body sub;
    sub.obj("nameabs");
    Body main;
    main.raw(sub.subpatch("sub", 10, 10));
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    t_glist *s = child(top, 0);
    t_glist *a = child(s, 0);
    ASSERT_TRUE(a && canvas_isabstraction(a));
    take_seen();
    for (const char *r : {"nm0", "nm1", "nm2", "nm5", "env1", "env0", "neg", "sym"}) send_to(r, "bang");
    EXPECT_EQ(take_seen(), (Lines{"d0: symbol " + wsym(a), "d1: symbol " + wsym(s), "d2: symbol " + wsym(top),
                          "d5: symbol " + wsym(top), "e1: symbol " + wsym(top),
                          "e0: symbol " + wsym(a), "neg: symbol " + wsym(a),
                          "sym: symbol " + wsym(a)}));
    // a float recomputes from the canvas of creation and sends nothing
    send_to("nm2", "0");
    send_to("nm0", "1");
    send_to("env1", "0");
    EXPECT_EQ(take_seen(), Lines{});
    send_to("nm2", "bang");
    send_to("nm0", "bang");
    send_to("env1", "bang");
    EXPECT_EQ(take_seen(), (Lines{"d2: symbol " + wsym(a), "d0: symbol " + wsym(s), "e1: symbol " + wsym(a)}));
    for (const std::string &l : Host::get().console()) ADD_FAILURE() << l;
}

// The name reaches the canvas itself; name moves the binding, the empty
// name and deletion remove it.
TEST(CanvasSetname, BindsMovesAndRemovesTheName)
{
    PatchDir d;
    Body abs;
    int set = abs.probe("canvas.setname orvex-foo", "sn", {});
    abs.probe("canvas.setname orvex-up 0 1", "", {});
    abs.probe("canvas.setname orvex-sub 1", "", {});
    d.write("setabs.pd", abs.text());
    Body sub;
    sub.obj("setabs");
    Body main;
    main.raw(sub.subpatch("sub", 10, 10));
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    t_glist *s = child(top, 0);
    t_glist *a = child(s, 0);
    ASSERT_NE(a, nullptr);
    t_symbol *foo = gensym("orvex-foo"), *bar = gensym("orvex-bar");
    EXPECT_EQ(foo->s_thing, &a->gl_pd);
    // mode 1 starts at the root of the parent: the top-level patch here
    EXPECT_EQ(gensym("orvex-up")->s_thing, &top->gl_pd);
    EXPECT_EQ(gensym("orvex-sub")->s_thing, &s->gl_pd);
    // a message to the name is a message to the canvas
    int before = nboxes(a);
    send_to("orvex-foo", "obj 200 200 f");
    EXPECT_EQ(nboxes(a), before + 1);
    send_to("sn", "name orvex-bar");
    EXPECT_EQ(foo->s_thing, nullptr);
    EXPECT_EQ(bar->s_thing, &a->gl_pd);
    send_to("sn", "depth 2");
    EXPECT_EQ(bar->s_thing, &top->gl_pd);
    send_to("sn", "mode 1");   // from the root of the parent (main), 2 levels up: still main
    EXPECT_EQ(bar->s_thing, &top->gl_pd);
    send_to("sn", "depth 0");
    EXPECT_EQ(bar->s_thing, &top->gl_pd);
    send_to("sn", "mode 0");
    EXPECT_EQ(bar->s_thing, &a->gl_pd);
    send_to("sn", "name");
    EXPECT_EQ(bar->s_thing, nullptr);
    send_to("sn", "name orvex-bar");
    EXPECT_EQ(bar->s_thing, &a->gl_pd);
    glist_delete(a, nth(a, set));
    EXPECT_EQ(bar->s_thing, nullptr);
    d.close(top);
    EXPECT_EQ(gensym("orvex-up")->s_thing, nullptr);
    EXPECT_EQ(gensym("orvex-sub")->s_thing, nullptr);
}

// Mode 1 in a top-level patch stays at that patch.
TEST(CanvasSetname, ModeOneAtTopLevel)
{
    PatchDir d;
    Body main;
    main.obj("canvas.setname orvex-top 3 1");
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(gensym("orvex-top")->s_thing, &top->gl_pd);
}

// zoom, edit, vis, bounds and font reports from the GUI's messages to the
// window, with their repeat rules; bang and load reports.
TEST(CanvasListeners, ReportTheGuisMessages)
{
    PatchDir d;
    Host::get().clear_console();
    Body abs;
    abs.probe("canvas.zoom", "zm", {"zoom"});
    abs.probe("canvas.zoom 1", "zm1", {"zoom1"});
    abs.probe("canvas.edit", "ed", {"edit"});
    abs.probe("canvas.vis", "vis", {"vis"});
    abs.probe("canvas.bounds", "", {"bounds"});
    abs.probe("fontsize", "fs", {"font"});
    abs.probe("fontsize 1", "fs1", {"font1"});
    d.write("lisabs.pd", abs.text("#N canvas 0 0 400 300 10;"));
    Body sub;
    sub.obj("lisabs");
    Body main;
    main.raw(sub.subpatch("sub", 10, 10));
    d.write("main.pd", main.text("#N canvas 0 0 400 300 16;"));
    Host::get().messages().clear();
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    t_glist *s = child(top, 0);
    t_glist *a = child(s, 0);
    ASSERT_NE(a, nullptr);
    // loading the patch reports zoom, edit and font once
    EXPECT_EQ(take_seen(), (Lines{"zoom: float 0", "zoom1: float 0", "edit: float 0", "font: float 10",
                          "font1: float 16"}));

    // zoom: only a changed value is reported; bang always
    gui(a, "zoom 2");
    gui(a, "zoom 2");
    gui(s, "zoom 2");
    gui(a, "zoom 1");
    gui(a, "zoom 1");
    send_to("zm", "bang");
    send_to("zm", "loadbang 1");   // not the load action
    send_to("zm", "loadbang 0");
    EXPECT_EQ(take_seen(), (Lines{"zoom: float 1", "zoom1: float 1", "zoom: float 0", "zoom: float 0",
                          "zoom: float 0"}));

    // edit: changes of the mode, and the switch to 1 when a box is placed
    gui(a, "obj 10 10");
    gui(a, "msg 10 10");
    gui(a, "editmode 1");
    gui(a, "editmode 0");
    gui(a, "editmode 0");
    gui(a, "toggle");
    gui(a, "editmode 1");
    gui(a, "selectall");
    gui(a, "editmode 0");
    gui(a, "motion 1 2 0");
    send_to("ed", "bang");
    EXPECT_EQ(take_seen(), (Lines{"edit: float 1", "edit: float 0", "edit: float 1", "edit: float 0",
                          "edit: float 0"}));

    // vis: map and menuclose, and the state on bang
    send_to("vis", "bang");
    gui(a, "map 1");
    gui(a, "map 0");
    gui(a, "map 1.7");
    gui(a, "menuclose 0");
    gui(a, "map");
    EXPECT_EQ(take_seen(), (Lines{"vis: float 0", "vis: float 1", "vis: float 0", "vis: float 1",
                          "vis: float 0"}));

    // bounds and font are passed on every time
    gui(a, "setbounds 10 20 410 320");
    gui(a, "setbounds 10 20 410 320");
    gui(s, "setbounds 1 2 3 4");
    gui(a, "font 12 0 0");
    gui(a, "font 12 0 0");
    gui(top, "font 8 0 0");
    send_to("fs1", "bang");
    EXPECT_EQ(take_seen(), (Lines{"bounds: list 10 20 410 320", "bounds: list 10 20 410 320",
                          "font: float 12", "font: float 12", "font1: float 8", "font1: float 16"}));
    for (const std::string &l : Host::get().console()) ADD_FAILURE() << l;
}

// Each of the GUI's placement requests switches canvas.edit to 1 once;
// other requests (a list box among them) do not. (The subpatch has no
// editor, so only the listener hears its window: nothing is placed.)
TEST(CanvasEdit, EveryPlacementRequestSwitchesToEdit)
{
    PatchDir d;
    Body sub;
    sub.probe("canvas.edit", "", {"edit"});
    Body main;
    main.raw(sub.subpatch("sub", 10, 10));
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    t_glist *s = child(top, 0);
    ASSERT_NE(s, nullptr);
    for (const char *req : {"obj", "msg", "floatatom", "symbolatom", "text", "bng", "toggle",
             "numbox", "vslider", "hslider", "vradio", "hradio", "vumeter", "mycnv", "selectall"})
    {
        gui(s, "editmode 0");
        take_seen();
        gui(s, std::string(req) + " 0");
        gui(s, std::string(req) + " 0");
        EXPECT_EQ(take_seen(), Lines{"edit: float 1"}) << req;
    }
    gui(s, "editmode 0");
    take_seen();
    for (const char *req : {"listbox 0", "motion 1 2 0", "mouse 1 2 1 0", "editmode", "zoom 2",
             "key 1 97 0"})
        gui(s, req);
    EXPECT_EQ(take_seen(), Lines{});
}

// Deleting a listener leaves its proxy bound until the next tick, silent.
TEST(CanvasListeners, DeletedOwnerIsSilentAndReleased)
{
    PatchDir d;
    Body main;
    int z = main.probe("canvas.zoom", "", {"zoom"});
    int b = main.probe("canvas.bounds", "", {"bounds"});
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    take_seen();
    glist_delete(top, nth(top, b));
    glist_delete(top, nth(top, z - 0));
    gui(top, "zoom 2");
    gui(top, "setbounds 1 2 3 4");
    EXPECT_EQ(take_seen(), Lines{});
    Host::get().tick(2);
    EXPECT_EQ(gensym(wsym(top).c_str())->s_thing, nullptr);
}

// A whole patch closed with many listeners of its window (its own and a
// subpatch's, through depth 1): the canvas is gone before the proxies, which
// stay bound to its window name, silent, until the next tick (the sanitizer
// build watches this).
TEST(CanvasListeners, CanvasClosedBeforeItsListeners)
{
    PatchDir d;
    const std::vector<std::string> kinds = {"canvas.vis", "canvas.zoom", "canvas.edit",
        "canvas.bounds", "canvas.mouse"};
    Body sub;
    for (const std::string &k : kinds) sub.probe(k + " 1", "", {"s"});
    Body main;
    for (int i = 0; i < 3; i++)
        for (const std::string &k : kinds) main.probe(k, "", {"m"});
    main.probe("fontsize", "", {"m"});
    main.raw(sub.subpatch("sub", 10, 10));
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    std::string w = wsym(top);
    take_seen();
    gui(top, "map 1");
    // the three canvas.vis of main and the one of the subpatch, in the
    // order of the host's list of receivers of the name
    Lines vis = take_seen();
    std::sort(vis.begin(), vis.end());
    EXPECT_EQ(vis, (Lines{"m: float 1", "m: float 1", "m: float 1", "s: float 1"}));
    d.close(top);
    take_seen();
    for (const char *t : {"map 1", "zoom 2", "editmode 1", "obj 1 1", "setbounds 1 2 3 4",
             "font 10", "motion 1 2 0", "mouse 1 2 1 0", "mouseup 1 2 1 0", "menuclose 0"})
        send_to(w, t);
    EXPECT_EQ(take_seen(), Lines{});
    EXPECT_NE(gensym(w.c_str())->s_thing, nullptr) << "released before the tick";
    Host::get().tick(1);
    EXPECT_EQ(gensym(w.c_str())->s_thing, nullptr);
}

TEST(CanvasGop, ListsTheGraphOnParentSettings)
{
    PatchDir d;
    Body inner;
    inner.probe("canvas.gop", "g0", {"g0"});
    inner.probe("canvas.gop 1", "g1", {"g1"});
    inner.probe("canvas.pos", "p0", {"p0"});
    inner.probe("canvas.pos 1", "p1", {"p1"});
    Body main;
    // no graph-on-parent, but sizes and margins stored
    main.raw(inner.subpatch("plain", 37, 52, "#X coords 0 -1 1 1 85 60 0 5 7;"));
    Body gopsub;
    Body gopinner;
    gopinner.probe("canvas.gop 1", "gg", {"gg"});
    gopsub.raw(gopinner.subpatch("in", 3, 4));
    main.raw(gopsub.subpatch("gop", 100, 150, "#X coords 0 -1 1 1 120 80 1 10 20;"));
    // a closed graph-on-parent abstraction
    d.write("gopabs.pd", "#N canvas 0 0 400 300 12;\n#X coords 0 -1 1 1 140 90 1 30 40;\n");
    main.obj("gopabs", 200);
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    take_seen();
    for (const char *r : {"g0", "g1", "p0", "p1", "gg"}) send_to(r, "bang");
    // boxes placed into it once it is a graph on parent report its own
    // settings and box, not those of the canvas it is drawn in
    t_glist *ga = child(top, 2);
    ASSERT_TRUE(ga && ga->gl_isgraph);
    t_object *gop = place(ga, "canvas.gop", "ga"), *pos = place(ga, "canvas.pos", "pa");
    ASSERT_TRUE(gop && pos);
    pd_bang(&gop->ob_pd);
    pd_bang(&pos->ob_pd);
    char topgop[200];
    snprintf(topgop, sizeof(topgop), "g1: list %d %d %d %d %d %d %d", top->gl_isgraph ? 1 : 0,
        top->gl_pixwidth, top->gl_pixheight, top->gl_xmargin, top->gl_ymargin,
        top->gl_xmargin + top->gl_pixwidth, top->gl_ymargin + top->gl_pixheight);
    EXPECT_EQ(take_seen(), (Lines{"g0: list 0 85 60 5 7 90 67", topgop, "p0: list 37 52",
                          "p1: list " + std::to_string(top->gl_obj.te_xpix) + " " +
                              std::to_string(top->gl_obj.te_ypix),
                          "gg: list 1 120 80 10 20 130 100", "ga: list 1 140 90 30 40 170 130",
                          "pa: list 200 60"}));
}

// The separator rules of args and the rewriting of the box.
TEST(Args, SendsAndRewritesTheArguments)
{
    struct Case
    {
        const char *box, *abs_args;
        Lines expect;
    };
    const std::vector<Case> cases = {
        {"args -", "1 2 -a 3 -b", {"a: list 1 2", "a: -a 3", "a: -b"}},
        {"args -", "-x 1 -y 2", {"a: -x 1", "a: -y 2"}},
        {"args -", "1 -a -b", {"a: list 1", "a: -a", "a: -b"}},
        {"args -", "", {"a: list"}},
        {"args", "1 2 -a 3 -b", {"a: list 1 2 -a 3 -b"}},
        {"args", "", {"a: list"}},
        {"args x", "1 xa 2 y xb", {"a: list 1", "a: xa 2 y", "a: xb"}},
        // depth 1: the arguments of the abstraction around this one
        {"args - 1", "5", {"a: list 9", "a: -o"}},
    };
    for (const Case &c : cases)
    {
        PatchDir d;
        Body inner;
        int lb = inner.obj("loadbang");
        int a = inner.probe(c.box, "ab", {"a"});
        inner.connect(lb, 0, a, 0);
        d.write("argabs.pd", inner.text());
        Body outer;
        outer.obj(std::string("argabs ") + c.abs_args);
        d.write("outer.pd", outer.text());
        Body main;
        main.obj("outer 9 -o");
        d.write("main.pd", main.text());
        Host::get().messages().clear();
        t_glist *top = d.open("main.pd");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(take_seen(), c.expect) << c.box << " / " << c.abs_args;
        d.close(top);
    }
}

TEST(Args, ListRewritesTheBox)
{
    PatchDir d;
    Body inner;
    inner.probe("args", "ab", {"a"});
    d.write("argabs.pd", inner.text());
    Body main;
    main.obj("argabs 1 2 3");
    main.probe("args", "topargs", {"top"});
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    t_glist *a = child(top, 0);
    ASSERT_NE(a, nullptr);
    send_to("ab", "list 5 6");
    EXPECT_EQ(take_seen(), Lines{});
    char *buf;
    int len;
    binbuf_gettext(a->gl_obj.te_binbuf, &buf, &len);
    EXPECT_EQ(std::string(buf, len), "argabs 5 6");
    freebytes(buf, len);
    send_to("ab", "bang");
    send_to("ab", "symbol q");
    send_to("ab", "bang");
    send_to("ab", "7");
    send_to("ab", "list");
    EXPECT_EQ(take_seen(), (Lines{"a: list 5 6", "a: list q", "a: list 7"}));
    // a top-level patch has no box text: a list changes nothing
    send_to("topargs", "list 1");
    send_to("topargs", "bang");
    EXPECT_EQ(take_seen(), Lines{"top: list"});
}

namespace {

// Stands for the host's own properties handler (which would open a dialog):
// records whose properties were asked for.
std::vector<std::pair<t_gobj *, t_glist *>> g_dialogs;

void dialog_spy(t_gobj *z, t_glist *owner)
{
    g_dialogs.push_back({z, owner});
}

} // namespace

// Properties on an abstraction's box bangs its properties objects instead of
// the host's dialog; other canvases keep the dialog, and so does this one
// once its objects are gone.
TEST(Properties, BangsInsteadOfTheDialogWhileRegistered)
{
    class_setpropertiesfn(canvas_class, dialog_spy);
    g_dialogs.clear();
    PatchDir d;
    Body inner;
    inner.probe("properties", "", {"p2"});
    Body abs;
    int first = abs.probe("properties", "", {"p1"});
    abs.raw(inner.subpatch("inner", 200, 10));
    // with an argument: the subpatch it sits in, not the abstraction
    Body own;
    own.probe("properties 1", "", {"own"});
    abs.raw(own.subpatch("own", 200, 60));
    d.write("propabs.pd", abs.text());
    d.write("plainabs.pd", "#N canvas 0 0 400 300 12;\n");
    // a closed graph-on-parent abstraction, which gets its properties
    // object once it is one
    d.write("gopprop.pd", "#N canvas 0 0 400 300 12;\n#X coords 0 -1 1 1 100 60 1 0 0;\n");
    Body main;
    main.obj("propabs");
    main.obj("plainabs");
    main.obj("gopprop", 10, 200);
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    t_glist *pa = child(top, 0), *plain = child(top, 1);
    ASSERT_TRUE(pa && plain);
    // the GUI addresses a canvas that has an editor (an open window; the
    // in-process host has no GUI to open one)
    canvas_create_editor(top);
    take_seen();
    gui(top, "done-popup 0 15 15");
    EXPECT_EQ(take_seen(), (Lines{"p1: bang", "p2: bang"}));
    EXPECT_TRUE(g_dialogs.empty());
    gui(top, "done-popup 0 15 40");
    ASSERT_EQ(g_dialogs.size(), 1u);
    EXPECT_EQ(g_dialogs[0].first, &plain->gl_gobj);
    EXPECT_EQ(g_dialogs[0].second, top);
    EXPECT_EQ(take_seen(), Lines{});
    // Properties on the subpatch's box in the abstraction's window (as if
    // open: the host asks a box's class only in a canvas with a window) bangs
    // the object registered for the subpatch instead of the dialog
    canvas_create_editor(pa);
    pa->gl_havewindow = 1;
    gui(pa, "done-popup 0 205 65");
    EXPECT_EQ(take_seen(), Lines{"own: bang"});
    EXPECT_EQ(g_dialogs.size(), 1u);
    // the other subpatch there has no object of its own: the dialog opens
    gui(pa, "done-popup 0 205 15");
    EXPECT_EQ(take_seen(), Lines{});
    ASSERT_EQ(g_dialogs.size(), 2u);
    EXPECT_EQ(g_dialogs[1].first, &child(pa, 2)->gl_gobj);
    EXPECT_EQ(g_dialogs[1].second, pa);
    g_dialogs.pop_back();
    pa->gl_havewindow = 0;
    t_glist *gp = child(top, 2);
    ASSERT_TRUE(gp && gp->gl_isgraph);
    ASSERT_NE(place(gp, "properties", "gop"), nullptr);
    gui(top, "done-popup 0 20 220");
    EXPECT_EQ(take_seen(), Lines{"gop: bang"});
    EXPECT_EQ(g_dialogs.size(), 1u);
    // the first object goes: the second still takes the request; then none
    glist_delete(pa, nth(pa, first));
    gui(top, "done-popup 0 15 15");
    EXPECT_EQ(take_seen(), Lines{"p2: bang"});
    t_glist *innerc = child(pa, 1);   // the deleted box's sink is box 0 now
    ASSERT_NE(innerc, nullptr);
    glist_delete(innerc, nth(innerc, 0));
    g_dialogs.clear();
    gui(top, "done-popup 0 15 15");
    EXPECT_EQ(take_seen(), Lines{});
    ASSERT_EQ(g_dialogs.size(), 1u);
    EXPECT_EQ(g_dialogs[0].first, &pa->gl_gobj);
}

// The first properties object's bang clears a subpatch holding the second
// one, registered for the same abstraction: the second neither bangs nor is
// read after it is gone (the sanitizer build watches this).
TEST(Properties, BangDeletingAnotherRegisteredObject)
{
    class_setpropertiesfn(canvas_class, dialog_spy);
    g_dialogs.clear();
    PatchDir d;
    d.write("propdel.pd", "#N canvas 0 0 300 200 12;\n#X obj 10 10 properties;\n"
                          "#X obj 10 40 t.sink one;\n#X msg 10 70 \\; pd-orvex-pdel clear;\n"
                          "#N canvas 0 0 300 200 orvex-pdel 0;\n#X obj 10 10 properties;\n"
                          "#X obj 10 40 t.sink two;\n#X connect 0 0 1 0;\n"
                          "#X restore 200 10 pd orvex-pdel;\n"
                          "#X connect 0 0 1 0;\n#X connect 0 0 2 0;\n");
    d.write("main.pd", "#N canvas 0 0 400 300 12;\n#X obj 10 10 propdel;\n");
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    canvas_create_editor(top);
    take_seen();
    for (int i = 0; i < 2; i++)
    {
        gui(top, "done-popup 0 15 15");
        EXPECT_EQ(take_seen(), Lines{"one: bang"}) << "request " << i;
    }
    EXPECT_TRUE(g_dialogs.empty());
}
