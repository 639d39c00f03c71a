// Pointer and keyboard input in real patches: canvas.mouse driven with the
// GUI's pointer messages to a window, mouse with the support library's
// events and position answers, keycode through "#keycode", click with the
// host's own click on an abstraction's box.
#include "orvex_host.h"
#include "orvex_canvas.h"
#include "orvex_messages.h"

#include <g_canvas.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern "C" {
#include <s_stuff.h>
}

using orvex_test::Body;
using orvex_test::gui;
using orvex_test::Host;
using orvex_test::nth;
using orvex_test::PatchDir;
using orvex_test::send_to;
using orvex_test::take_seen;
using orvex_test::wsym;

namespace {

using Lines = std::vector<std::string>;

t_glist *child(t_glist *c, int index)
{
    t_gobj *g = nth(c, index);
    return g && pd_class(&g->g_pd) == canvas_class ? (t_glist *)g : nullptr;
}

const std::vector<std::string> kMouseTags = {"b", "x", "y"};

// main.pd holding the abstraction mouseabs (the box, probed under cm) at
// 30 40, opened from d; null when it does not open.
t_glist *open_in_abstraction(PatchDir &d, const std::string &box)
{
    Body abs;
    abs.probe(box, "cm", kMouseTags);
    d.write("mouseabs.pd", abs.text());
    Body main;
    main.obj("mouseabs", 30, 40);
    d.write("main.pd", main.text());
    return d.open("main.pd");
}

} // namespace

// The window is zoomed by the GUI's own message to it (the canvas needs an
// editor to take it; the in-process host has no GUI to open a window).
TEST(CanvasMouse, ZoomedWindowReportsUnzoomedPositions)
{
    PatchDir d;
    Body main;
    main.probe("canvas.mouse", "cm", kMouseTags);
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    canvas_create_editor(top);
    gui(top, "zoom 2");
    ASSERT_EQ(top->gl_zoom, 2);
    take_seen();
    gui(top, "motion 200 100 0");
    gui(top, "motion 201 -3 0");
    EXPECT_EQ(take_seen(), (Lines{"y: float 50", "x: float 100", "y: float -1", "x: float 100"}));
    gui(top, "zoom 1");
}

// With a depth of 1 the pixels are those of the parent's window: they are
// divided by that window's zoom, not by the abstraction's (which stays 1).
TEST(CanvasMouse, ZoomedParentWindow)
{
    const struct
    {
        const char *box;
        Lines expect;
    } cases[] = {{"canvas.mouse 1", {"y: float 70", "x: float 65"}},
        {"canvas.mouse 1 1", {"y: float 30", "x: float 35"}}};
    for (const auto &c : cases)
    {
        PatchDir d;
        t_glist *top = open_in_abstraction(d, c.box);
        ASSERT_NE(top, nullptr);
        canvas_create_editor(top);
        gui(top, "zoom 2");
        ASSERT_EQ(top->gl_zoom, 2);
        ASSERT_EQ(child(top, 0)->gl_zoom, 1);
        take_seen();
        send_to(wsym(top), "motion 130 140 0");
        EXPECT_EQ(take_seen(), c.expect) << c.box;
        gui(top, "zoom 1");
    }
}

// A case: the box (in an abstraction placed at 30 40 inside main), the GUI
// messages to main's or to the abstraction's window, and what comes out.
TEST(CanvasMouse, RelativeZeroAndEditCases)
{
    struct Step
    {
        bool parent;   // to main's window, else to the abstraction's
        const char *text;
    };
    struct Case
    {
        const char *box;
        std::vector<Step> steps;
        Lines expect;
    };
    const std::vector<Case> cases = {
        // relative to the abstraction's box in the parent window
        {"canvas.mouse 1 1", {{true, "motion 130 140 0"}, {true, "mouse 131 141 1 0"},
                                 {true, "mouseup 131 141 1 0"}},
            {"y: float 100", "x: float 100", "y: float 101", "x: float 101", "b: float 1",
                "b: float 0"}},
        // absolute in the parent window; the abstraction's own window is not heard
        {"canvas.mouse 1", {{false, "motion 1 1 0"}, {true, "motion 130 140 0"}},
            {"y: float 140", "x: float 130"}},
        // another button: no press, but its release
        {"canvas.mouse", {{false, "mouse 5 6 3 8"}, {false, "mouseup 5 6 3 0"},
                             {false, "mouseup 5 6 0 0"}},
            {"b: float 0"}},
        // zero, then reset
        {"canvas.mouse", {{false, "motion 100 100 0"}, {false, "zero"}, {false, "motion 110 90 0"},
                             {false, "reset"}, {false, "motion 110 90 0"}},
            {"y: float 100", "x: float 100", "y: float -10", "x: float 10", "y: float 90",
                "x: float 110"}},
        // a message that is no pointer message moves nothing for zero
        {"canvas.mouse", {{false, "motion 100 100 0"}, {false, "editmode 0"}, {false, "key 1 97 0"},
                             {false, "zero"}, {false, "motion 101 100 0"}},
            {"y: float 100", "x: float 100", "y: float 0", "x: float 1"}},
        // in edit mode nothing is reported, unless asked for
        {"canvas.mouse", {{false, "editmode 1"}, {false, "motion 1 2 0"}, {false, "mouse 1 2 1 0"},
                             {false, "editmode 0"}, {false, "motion 3 4 0"}},
            {"y: float 4", "x: float 3"}},
        {"canvas.mouse 0 0 1", {{false, "editmode 1"}, {false, "motion 1 2 0"}},
            {"y: float 2", "x: float 1"}},
        // placing a box (or selecting all) puts the window into edit mode
        // without an "editmode" message
        {"canvas.mouse", {{false, "obj 10 10"}, {false, "motion 1 2 0"}, {false, "mouse 1 2 1 0"},
                             {false, "editmode 0"}, {false, "motion 3 4 0"}},
            {"y: float 4", "x: float 3"}},
        {"canvas.mouse", {{false, "msg 10 10"}, {false, "motion 1 2 0"}}, {}},
        {"canvas.mouse", {{false, "selectall"}, {false, "motion 1 2 0"}}, {}},
        {"canvas.mouse 1", {{true, "floatatom 0 0"}, {true, "motion 1 2 0"}}, {}},
        {"canvas.mouse 0 0 1", {{false, "obj 10 10"}, {false, "motion 1 2 0"}},
            {"y: float 2", "x: float 1"}},
        // messages without arguments are ignored
        {"canvas.mouse", {{false, "motion"}, {false, "mouse"}}, {}},
    };
    for (const Case &c : cases)
    {
        PatchDir d;
        t_glist *top = open_in_abstraction(d, c.box);
        ASSERT_NE(top, nullptr);
        t_glist *a = child(top, 0);
        ASSERT_NE(a, nullptr);
        take_seen();
        std::string script;
        for (const Step &s : c.steps)
        {
            script += std::string(" | ") + s.text;
            std::string t = s.text;
            if (t == "zero" || t == "reset")
                send_to("cm", t);
            else if (!send_to(wsym(s.parent ? top : a), t))
                script += " (nobody listens)";
        }
        EXPECT_EQ(take_seen(), c.expect) << c.box << script;
    }
}

// mouse: the events and position answers as the support library delivers them.
TEST(Mouse, ZeroResetAndEvents)
{
    PatchDir d;
    Host::get().clear_console();
    Body main;
    int m = main.probe("mouse", "ms", {"b", "x", "y", "w", "h"});
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    t_object *o = pd_checkobject(&nth(top, m)->g_pd);
    ASSERT_NE(o, nullptr);
    char name[64];
    snprintf(name, sizeof(name), "orvex_screen_%lx", orvex_window_id(o));
    take_seen();
    // the position answer of a zero request: the zero point, 0 0 out
    send_to("ms", "zero");
    ASSERT_TRUE(send_to(name, "_getscreen 500 300"));
    EXPECT_EQ(gensym(name)->s_thing, nullptr);
    send_to("ms", "_bang 510 290");
    EXPECT_EQ(take_seen(), (Lines{"y: float 0", "x: float 0", "y: float -10", "x: float 10"}));
    // an answer without a pending zero is a position
    send_to("ms", "_getscreen 505 305");
    // _zero sets the zero point only while one is pending
    send_to("ms", "_zero 1 1");
    send_to("ms", "_bang 500 300");
    send_to("ms", "zero");
    send_to("ms", "_zero 400 200");
    send_to("ms", "_bang 410 190");
    EXPECT_EQ(take_seen(), (Lines{"y: float 5", "x: float 5", "y: float 0", "x: float 0", "y: float -10",
                          "x: float 10"}));
    // reset: back to absolute; its answer is a position
    send_to("ms", "reset");
    ASSERT_TRUE(send_to(name, "_getscreen 7 8"));
    send_to("ms", "_bang 410.9 -190.9");
    EXPECT_EQ(take_seen(), (Lines{"y: float 8", "x: float 7", "y: float -190", "x: float 410"}));
    // buttons and wheels
    for (const char *t : {"_up 0", "_up 1", "_up 0.5", "_wheel 1 0", "_wheel -1 1", "_wheel 3 -1",
             "foo 1 2", "bang"})
        send_to("ms", t);
    EXPECT_EQ(take_seen(), (Lines{"b: float 1", "b: float 0", "b: float 1", "w: float 1", "h: float -1",
                          "w: float 3"}));
    for (const std::string &l : Host::get().console()) ADD_FAILURE() << l;
}

// Without a GUI (this in-process host has none) mouse and the library's
// pointer feed send the GUI nothing: the host would write the commands to
// its standard error.
TEST(Mouse, NoGuiCommandsWithoutAGui)
{
    ASSERT_EQ(sys_havetkproc(), 0);
    char path[] = "/tmp/orvex_stderr_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    fflush(stderr);
    int saved = dup(2);
    dup2(fd, 2);
    {
        PatchDir d;
        Body main;
        main.probe("mouse", "ms", {"b", "x", "y"});
        main.probe("mouse", "", {"b2", "x2", "y2"});
        d.write("main.pd", main.text());
        t_glist *top = d.open("main.pd");
        send_to("ms", "zero");
        send_to("ms", "reset");
        if (top) d.close(top);
    }
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string written;
    char buf[4096];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t k; (k = read(fd, buf, sizeof(buf))) > 0;) written.append(buf, (size_t)k);
    close(fd);
    unlink(path);
    EXPECT_EQ(written, "");
}

// The pointer events reach every mouse object through the library's feed.
TEST(Mouse, FeedReachesEveryObject)
{
    PatchDir d;
    Body main;
    main.probe("mouse", "", {"b1", "x1", "y1"});
    int second = main.probe("mouse", "", {"b2", "x2", "y2"});
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    take_seen();
    ASSERT_TRUE(send_to("#orvex_pointer", "_bang 5 6"));
    send_to("#orvex_pointer", "_up 0");
    send_to("#orvex_pointer", "other 1");
    EXPECT_EQ(take_seen(), (Lines{"y1: float 6", "x1: float 5", "y2: float 6", "x2: float 5", "b1: float 1",
                          "b2: float 1"}));
    glist_delete(top, nth(top, second));
    send_to("#orvex_pointer", "_wheel 2 0");
    send_to("#orvex_pointer", "_bang 1 2");
    EXPECT_EQ(take_seen(), (Lines{"y1: float 2", "x1: float 1"}));
    d.close(top);
    send_to("#orvex_pointer", "_bang 1 2");
    EXPECT_EQ(take_seen(), Lines{});
}

// A mouse deleted after asking for the position and before the GUI answered:
// the late answer must not reach it (the sanitizer build watches this).
TEST(Mouse, DeletedBeforeTheAnswer)
{
    PatchDir d;
    Body main;
    int m = main.probe("mouse", "ms", {"b", "x", "y"});
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    t_object *o = pd_checkobject(&nth(top, m)->g_pd);
    ASSERT_NE(o, nullptr);
    char name[64];
    snprintf(name, sizeof(name), "orvex_screen_%lx", orvex_window_id(o));
    send_to("ms", "zero");
    glist_delete(top, nth(top, m));
    take_seen();
    // the answer still finds its receiver, which drops it and goes
    ASSERT_TRUE(send_to(name, "_getscreen 500 300"));
    EXPECT_EQ(gensym(name)->s_thing, nullptr);
    EXPECT_EQ(take_seen(), Lines{});
    Host::get().tick(2);
}

TEST(Keycode, PressAndReleaseThroughTheTable)
{
    PatchDir d;
    Body main;
    main.probe("keycode", "", {"s1", "k1"});
    d.write("first.pd", main.text());
    t_glist *first = d.open("first.pd");
    ASSERT_NE(first, nullptr);
    Body other;
    other.probe("keycode", "", {"s2", "k2"});
    d.write("second.pd", other.text());
    t_glist *second = d.open("second.pd");
    ASSERT_NE(second, nullptr);
    take_seen();
    Host::get().clear_console();
    // window-system code 38 is input code 30, the A key: usage 4
    send_to("#keycode", "1 38");
    EXPECT_EQ(take_seen(), (Lines{"k2: float 4", "s2: float 1", "k1: float 4", "s1: float 1"}));
    d.close(second);
    struct Key
    {
        const char *in;
        Lines out;
    };
    const std::vector<Key> keys = {
        {"0 38", {"k1: float 4", "s1: float 0"}},
        {"1 9", {"k1: float 41", "s1: float 1"}},       // escape
        {"1 19", {"k1: float 39", "s1: float 1"}},      // the run 2-11: key 0
        {"1 65", {"k1: float 44", "s1: float 1"}},      // space
        {"1 36", {"k1: float 158", "s1: float 1"}},     // return
        {"1 76", {"k1: float 67", "s1: float 1"}},      // the end of the run 58-68
        {"1 111", {"k1: float 82", "s1: float 1"}},     // up
        {"1 202", {"k1: float 115", "s1: float 1"}},    // the end of the run 183-194
        {"1 92", {"k1: float 0", "s1: float 1"}},       // input code 84 has no usage
        {"1 7", {"k1: float 0", "s1: float 1"}},        // below the table
        {"1 264", {"k1: float 0", "s1: float 1"}},      // 256: above it
        {"1 46.9", {"k1: float 15", "s1: float 1"}},    // truncated: input code 38, key L
        {"1 38 5", {"k1: float 4", "s1: float 1"}},
    };
    for (const Key &k : keys)
    {
        send_to("#keycode", std::string("list ") + k.in);
        EXPECT_EQ(take_seen(), k.out) << k.in;
    }
    for (const std::string &l : Host::get().console()) ADD_FAILURE() << l;
    send_to("#keycode", "5");
    send_to("#keycode", "list");
    EXPECT_EQ(take_seen(), Lines{});
    EXPECT_EQ(Host::get().console_count("keycode: not enough args"), 2);
}

// Clicking an abstraction's box in run mode bangs its click objects instead
// of opening it; other abstractions open; once the objects are gone, this
// one opens again.
TEST(Click, BangsInsteadOfOpeningWhileRegistered)
{
    PatchDir d;
    Body abs;
    abs.probe("click", "", {"c1"});
    abs.probe("click", "", {"c2"});
    d.write("clickabs.pd", abs.text());
    d.write("plainabs.pd", "#N canvas 0 0 400 300 12;\n");
    Body main;
    main.obj("clickabs", 10, 10);
    main.obj("plainabs", 10, 60);
    d.write("main.pd", main.text());
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    t_glist *ca = child(top, 0), *plain = child(top, 1);
    ASSERT_TRUE(ca && plain);
    canvas_create_editor(top);
    ASSERT_FALSE(top->gl_edit);
    take_seen();
    gui(top, "mouse 15 15 1 0");
    gui(top, "mouseup 15 15 1 0");
    EXPECT_EQ(take_seen(), (Lines{"c1: bang", "c2: bang"}));
    EXPECT_EQ(ca->gl_havewindow, 0u) << "the clicked abstraction was opened";
    gui(top, "mouse 15 65 1 0");
    gui(top, "mouseup 15 65 1 0");
    EXPECT_NE(plain->gl_havewindow, 0u) << "an abstraction without click did not open";
    EXPECT_EQ(take_seen(), Lines{});
    glist_delete(ca, nth(ca, 0));
    gui(top, "mouse 15 15 1 0");
    gui(top, "mouseup 15 15 1 0");
    EXPECT_EQ(take_seen(), Lines{"c2: bang"});
    EXPECT_EQ(ca->gl_havewindow, 0u);
    glist_delete(ca, nth(ca, 1));   // the second click (the first one's sink is box 0)
    gui(top, "mouse 15 15 1 0");
    gui(top, "mouseup 15 15 1 0");
    EXPECT_EQ(take_seen(), Lines{});
    EXPECT_NE(ca->gl_havewindow, 0u) << "the abstraction did not open after its clicks went";
}

// An output that deletes the other listeners of the same module-wide list
// while the event is being handed out (the first one's output clears the
// subpatch holding the second): the second hears nothing, and nothing reads
// it after it is gone (the sanitizer build watches this). The first object
// is the one the list reaches first: mouse and click in creation order,
// keycode newest first.
TEST(InputLists, OutputDeletingAnotherListener)
{
    struct Case
    {
        const char *first, *second, *recv;   // boxes; where the event is sent
        const char *event;
        Lines expect;
    };
    const std::vector<Case> cases = {
        {"mouse", "mouse", "#orvex_pointer", "_up 0", {"one: float 1"}},
        {"keycode", "keycode", "#keycode", "list 1 38", {"one: float 1"}},
    };
    for (const Case &c : cases)
    {
        PatchDir d;
        // keycode reaches the newest first: the subpatch comes first there
        bool newest = std::string(c.first) == "keycode";
        std::string sub = std::string("#N canvas 0 0 300 200 orvex-del 0;\n#X obj 10 10 ") +
            c.second + ";\n#X obj 10 40 t.sink two;\n#X connect 0 0 1 0;\n"
            "#X restore 200 10 pd orvex-del;\n";
        std::string own = std::string("#X obj 10 10 ") + c.first + ";\n#X obj 10 40 t.sink one;\n"
            "#X msg 10 70 \\; pd-orvex-del clear;\n";
        int base = newest ? 1 : 0;
        std::string text = "#N canvas 0 0 400 300 12;\n" + (newest ? sub + own : own + sub) +
            "#X connect " + std::to_string(base) + " 0 " + std::to_string(base + 1) + " 0;\n" +
            "#X connect " + std::to_string(base) + " 0 " + std::to_string(base + 2) + " 0;\n";
        d.write("main.pd", text);
        t_glist *top = d.open("main.pd");
        ASSERT_NE(top, nullptr);
        take_seen();
        ASSERT_TRUE(send_to(c.recv, c.event));
        Lines got = take_seen();
        // keycode's code outlet goes first; only the state is wired here
        EXPECT_EQ(got, c.expect) << c.first;
        ASSERT_TRUE(send_to(c.recv, c.event));
        EXPECT_EQ(take_seen(), c.expect) << c.first << ": second event";
    }

    // click: the abstraction's first click clears a subpatch of it holding
    // the second one, registered for the same abstraction
    PatchDir d;
    d.write("clickdel.pd", "#N canvas 0 0 300 200 12;\n#X obj 10 10 click;\n"
                           "#X obj 10 40 t.sink one;\n#X msg 10 70 \\; pd-orvex-cdel clear;\n"
                           "#N canvas 0 0 300 200 orvex-cdel 0;\n#X obj 10 10 click;\n"
                           "#X obj 10 40 t.sink two;\n#X connect 0 0 1 0;\n"
                           "#X restore 200 10 pd orvex-cdel;\n"
                           "#X connect 0 0 1 0;\n#X connect 0 0 2 0;\n");
    d.write("main.pd", "#N canvas 0 0 400 300 12;\n#X obj 10 10 clickdel;\n");
    t_glist *top = d.open("main.pd");
    ASSERT_NE(top, nullptr);
    t_glist *ca = child(top, 0);
    ASSERT_NE(ca, nullptr);
    canvas_create_editor(top);
    take_seen();
    for (int i = 0; i < 2; i++)
    {
        gui(top, "mouse 15 15 1 0");
        gui(top, "mouseup 15 15 1 0");
        EXPECT_EQ(take_seen(), Lines{"one: bang"}) << "click " << i;
    }
    EXPECT_EQ(ca->gl_havewindow, 0u);
}
