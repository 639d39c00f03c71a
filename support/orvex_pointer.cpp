// liborvex_shared: the pointer's screen position on request and the stream
// of pointer events from the host's GUI.
//
// The GUI is told, through fixed Tcl text only, to report to receivers of
// this library: a position request is answered to a receiver named after
// the asking object, the event feed to one receiver per host instance bound
// to "#orvex_pointer", which passes the events on to its subscribers.
// Nothing is sent while no GUI is connected (pd -nogui, an embedding host):
// the host would write the Tcl text to its standard error instead.
#include "orvex_pointer.h"

#include <g_canvas.h>
extern "C" {
#include <s_stuff.h>
}

#include <stdio.h>
#include <string.h>

namespace {

// ---- position requests -------------------------------------------------------
// A receiver bound to a name made from the asking object's address; it hands
// the GUI's answer on as "_getscreen" x y and goes away. While one is
// pending, further requests of the object share it. An object that goes
// before the answer clears r_owner (mouse_gui_cancel): the receiver then
// waits for the answer, drops it and goes, so the answer finds a receiver
// and never the freed object.

struct ScreenReply
{
    t_pd r_pd;
    t_object *r_owner;
    t_symbol *r_name;
};

void screen_reply_answer(ScreenReply *r, t_floatarg x, t_floatarg y)
{
    t_atom at[2];
    SETFLOAT(at, x);
    SETFLOAT(at + 1, y);
    t_object *owner = r->r_owner;
    pd_unbind(&r->r_pd, r->r_name);
    pd_free(&r->r_pd);
    if (owner) pd_typedmess(&owner->ob_pd, gensym("_getscreen"), 2, at);
}

// registered once, whichever thread asks first
t_class *screen_reply_class()
{
    static t_class *const c = [] {
        t_class *k = class_new(gensym("_orvex_screen_reply"), 0, 0, sizeof(ScreenReply),
            CLASS_PD | CLASS_NOINLET, A_NULL);
        class_addmethod(k, (t_method)screen_reply_answer, gensym("_getscreen"), A_FLOAT,
            A_FLOAT, A_NULL);
        return k;
    }();
    return c;
}

t_symbol *screen_reply_name(t_object *x, char *buf, size_t size)
{
    snprintf(buf, size, "orvex_screen_%lx", orvex_window_id(x));
    return gensym(buf);
}

// ---- event feed -------------------------------------------------------------------

struct PointerFeed
{
    t_pd f_pd;
    t_object **f_subs;   // subscribers; null slots while a dispatch runs
    int f_n, f_cap;
    int f_busy;          // dispatches running
    int f_started;       // the GUI was told to start the feed
};

// Fixed Tcl text. The poll reads the pointer over the whole screen and
// reports a change; the bindings report buttons 1 to 3 and the wheels in
// every window of the GUI. Defined once per GUI; switched by orvex_pointer_on.
const char *const kFeedStart =
    "if {[info procs ::orvex_pointer_poll] eq \"\"} {\n"
    "  set ::orvex_pointer_on 0\n"
    "  set ::orvex_pointer_polling 0\n"
    "  set ::orvex_pointer_last {}\n"
    "  proc ::orvex_pointer_poll {} {\n"
    "    if {!$::orvex_pointer_on} {set ::orvex_pointer_polling 0; return}\n"
    "    set p [winfo pointerxy .]\n"
    "    if {$p ne $::orvex_pointer_last} {\n"
    "      set ::orvex_pointer_last $p\n"
    "      pdsend \"#orvex_pointer _bang $p\"\n"
    "    }\n"
    "    after 20 ::orvex_pointer_poll\n"
    "  }\n"
    "  bind all <ButtonPress> {+ if {$::orvex_pointer_on && %b < 4} "
    "{pdsend \"#orvex_pointer _up 0\"}}\n"
    "  bind all <ButtonRelease> {+ if {$::orvex_pointer_on && %b < 4} "
    "{pdsend \"#orvex_pointer _up 1\"}}\n"
    "  bind all <MouseWheel> {+ if {$::orvex_pointer_on} "
    "{pdsend \"#orvex_pointer _wheel %D 0\"}}\n"
    "  bind all <Shift-MouseWheel> {+ if {$::orvex_pointer_on} "
    "{pdsend \"#orvex_pointer _wheel %D 1\"}}\n"
    "}\n"
    "set ::orvex_pointer_on 1\n"
    "set ::orvex_pointer_last {}\n"
    "if {!$::orvex_pointer_polling} {set ::orvex_pointer_polling 1; ::orvex_pointer_poll}\n";
const char *const kFeedStop = "set ::orvex_pointer_on 0\n";

// Whether the host has a GUI process to send commands to.
bool have_gui()
{
    return sys_havetkproc() != 0;
}

void gui_send(const char *tcl)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    sys_gui(tcl);
#pragma GCC diagnostic pop
}

int feed_live(const PointerFeed *f)
{
    int n = 0;
    for (int i = 0; i < f->f_n; i++)
        if (f->f_subs[i]) n++;
    return n;
}

void feed_compact(PointerFeed *f)
{
    int k = 0;
    for (int i = 0; i < f->f_n; i++)
        if (f->f_subs[i]) f->f_subs[k++] = f->f_subs[i];
    f->f_n = k;
}

// "_bang", "_up", "_wheel" and "_zero" go to every subscriber, in the order
// they subscribed; others are ignored.
void feed_anything(PointerFeed *f, t_symbol *s, int argc, t_atom *argv)
{
    if (s != gensym("_bang") && s != gensym("_up") && s != gensym("_wheel") &&
        s != gensym("_zero"))
        return;
    f->f_busy++;
    // a subscriber's output may delete subscribers (their slots are nulled)
    // or add new ones (appended, they hear from the next event on)
    int n = f->f_n;
    for (int i = 0; i < n; i++)
        if (f->f_subs[i]) pd_typedmess(&f->f_subs[i]->ob_pd, s, argc, argv);
    if (--f->f_busy == 0) feed_compact(f);
}

t_class *feed_class()
{
    static t_class *const c = [] {
        t_class *k = class_new(gensym("_orvex_pointer_feed"), 0, 0, sizeof(PointerFeed),
            CLASS_PD | CLASS_NOINLET, A_NULL);
        class_addanything(k, (t_method)feed_anything);
        return k;
    }();
    return c;
}

t_symbol *feed_name()
{
    return gensym("#orvex_pointer");
}

// The feed of the current host instance; created on first use and kept for
// the life of the process, so that a late event always finds a receiver.
PointerFeed *feed_get(bool create)
{
    PointerFeed *f = (PointerFeed *)pd_findbyclass(feed_name(), feed_class());
    if (!f && create)
    {
        f = (PointerFeed *)pd_new(feed_class());
        pd_bind(&f->f_pd, feed_name());
    }
    return f;
}

} // namespace

extern "C" {

void mouse_gui_getscreen(t_object *x)
{
    if (!x) return;
    char buf[64];
    t_symbol *name = screen_reply_name(x, buf, sizeof(buf));
    ScreenReply *r = (ScreenReply *)pd_findbyclass(name, screen_reply_class());
    if (r)
    {
        // pending (perhaps for an earlier object at this address): the
        // coming answer is this object's
        r->r_owner = x;
        return;
    }
    r = (ScreenReply *)pd_new(screen_reply_class());
    r->r_owner = x;
    r->r_name = name;
    pd_bind(&r->r_pd, name);
    char cmd[128];
    snprintf(cmd, sizeof(cmd), "\"%s _getscreen [winfo pointerx .] [winfo pointery .]\"", buf);
    // the receiver waits all the same: an embedding host may answer itself
    if (have_gui()) pdgui_vmess("pdsend", "r", cmd);
}

void mouse_gui_cancel(t_object *x)
{
    if (!x) return;
    char buf[64];
    ScreenReply *r =
        (ScreenReply *)pd_findbyclass(screen_reply_name(x, buf, sizeof(buf)), screen_reply_class());
    if (r) r->r_owner = nullptr;
}

void orvex_pointer_subscribe(t_object *x)
{
    if (!x) return;
    PointerFeed *f = feed_get(true);
    for (int i = 0; i < f->f_n; i++)
        if (f->f_subs[i] == x) return;
    if (f->f_n == f->f_cap)
    {
        int cap = f->f_cap ? 2 * f->f_cap : 8;
        f->f_subs = (t_object **)(f->f_subs
            ? resizebytes(f->f_subs, f->f_cap * sizeof(t_object *), cap * sizeof(t_object *))
            : getbytes(cap * sizeof(t_object *)));
        f->f_cap = cap;
    }
    f->f_subs[f->f_n++] = x;
    // started by the first subscriber, or by a later one once a GUI is there
    if (!f->f_started && have_gui())
    {
        gui_send(kFeedStart);
        f->f_started = 1;
    }
}

void orvex_pointer_unsubscribe(t_object *x)
{
    mouse_gui_cancel(x);
    PointerFeed *f = x ? feed_get(false) : nullptr;
    if (!f) return;
    bool found = false;
    for (int i = 0; i < f->f_n; i++)
        if (f->f_subs[i] == x)
        {
            f->f_subs[i] = nullptr;
            found = true;
        }
    if (!f->f_busy) feed_compact(f);
    if (found && feed_live(f) == 0 && f->f_started)
    {
        if (have_gui()) gui_send(kFeedStop);
        f->f_started = 0;
    }
}

} // extern "C"
