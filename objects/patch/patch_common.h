// Shared pieces of the patch objects: safe integer reads of floats, the two
// ways of walking up from an object's canvas (owners and abstraction roots),
// the window symbol under which the GUI addresses a canvas, and the listener
// proxy that receives the GUI's messages to that window.
#pragma once

#include "orvex.h"

#include <g_canvas.h>

#include <stdio.h>

namespace patch {

// Truncates toward zero; NaN reads as 0 and huge values are clamped, so no
// float turns into an undefined int conversion.
constexpr int kIntLimit = 1 << 24;
inline int to_int(t_float f)
{
    return orvex::trunc_int(f, kIntLimit);
}

// A depth argument: truncated, negative counts as 0.
inline int depth_of(t_float f)
{
    int d = to_int(f);
    return d < 0 ? 0 : d;
}

// "Anything but 0 switches it on", NaN included.
inline int flag_of(t_float f)
{
    return f != 0 ? 1 : 0;
}

// Owner levels: each step goes to the parent canvas, stopping at a canvas
// without one.
inline t_glist *up_owners(t_glist *c, int depth)
{
    while (c && depth-- > 0 && c->gl_owner) c = c->gl_owner;
    return c;
}

// Abstraction levels from a canvas that already is a root: each step goes to
// the root of the parent, stopping at a canvas without one.
inline t_glist *up_roots(t_glist *c, int depth)
{
    while (c && depth-- > 0 && c->gl_owner) c = canvas_getrootfor(c->gl_owner);
    return c;
}

// The symbol under which the host's GUI addresses the window of c.
inline t_symbol *window_symbol(t_glist *c)
{
    char buf[1000];
    snprintf(buf, sizeof(buf), ".x%lx", (unsigned long)c);
    return gensym(buf);
}

// ---- listener proxy ------------------------------------------------------------
// A nameless receiver bound to a window symbol on behalf of its owner. The
// owner never frees it: it clears the owner pointer and lets a 0 ms clock
// unbind and free the proxy, so that it is never unbound while the host is
// dispatching a message to that very symbol. Each module registers its own
// proxy class with listener_class() and gives it an anything method that
// does nothing while l_owner is null.
struct t_listener
{
    t_pd l_pd;
    void *l_owner;
    t_symbol *l_sym;
    t_clock *l_clock;
};

inline void listener_release_now(t_listener *p)
{
    pd_unbind(&p->l_pd, p->l_sym);
    clock_free(p->l_clock);
    pd_free(&p->l_pd);
}

inline t_class *listener_class(const char *name, t_method anything)
{
    t_class *c = class_new(gensym(name), 0, 0, sizeof(t_listener), CLASS_PD | CLASS_NOINLET,
        A_NULL);
    class_addanything(c, anything);
    return c;
}

inline t_listener *listener_new(t_class *c, void *owner, t_glist *target)
{
    t_listener *p = (t_listener *)pd_new(c);
    p->l_owner = owner;
    p->l_sym = window_symbol(target);
    p->l_clock = clock_new(p, (t_method)listener_release_now);
    pd_bind(&p->l_pd, p->l_sym);
    return p;
}

// Called from the owner's destructor.
inline void listener_release(t_listener *p)
{
    if (!p) return;
    p->l_owner = nullptr;
    clock_delay(p->l_clock, 0);
}

// "loadbang" comes with the host's load action; 0 is the patch being loaded.
inline bool is_load_action(t_float f)
{
    return f == f && to_int(f) == 0;
}

// The canvas the object is created in; only valid inside a constructor.
inline t_glist *current_canvas()
{
    return canvas_getcurrent();
}

} // namespace patch
