// Shared pieces of the patch objects: safe integer reads of floats, the two
// ways of walking up from an object's canvas (owners and abstraction roots),
// the window symbol under which the GUI addresses a canvas, the listener
// proxy that receives the GUI's messages to that window, and the registry of
// objects per canvas of click and properties.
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
    snprintf(buf, sizeof(buf), ".x%lx", orvex_window_id(c));
    return gensym(buf);
}

// The GUI's requests that place something in a canvas (or select all of
// it), each of which puts the canvas into edit mode without an "editmode"
// message of its own.
inline bool places_box(t_symbol *s)
{
    static const char *const names[] = {"obj", "msg", "floatatom", "symbolatom", "text", "bng",
        "toggle", "numbox", "vslider", "hslider", "vradio", "hradio", "vumeter", "mycnv",
        "selectall"};
    for (const char *n : names)
        if (s == gensym(n)) return true;
    return false;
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

// ---- canvas registry -------------------------------------------------------------

// Objects of click and properties registered per canvas: one entry per canvas
// ever used, each with its objects in creation order. Each module keeps its
// own list in every host instance (see registry_head).
struct t_regmember
{
    t_object *m_obj;
    t_outlet **m_out;   // the object's bang outlet, made after registering
    t_regmember *m_next;
};

struct t_regentry
{
    t_glist *e_canvas;
    t_regmember *e_members;
    t_regentry *e_next;
};

// The list of one module in the current host instance. It hangs on a holder
// bound to a name of the module's own in the instance's symbol table, which
// belongs to that instance alone: instances running on other threads never
// touch it, and no lock is needed. The holder lives as long as the instance.
struct t_regholder
{
    t_pd h_pd;
    t_regentry *h_list;
};

// The holder class for a module's setup function (a bare class of its own).
inline t_class *registry_holder_class(const char *name)
{
    return class_new(gensym(name), 0, 0, sizeof(t_regholder), CLASS_PD, A_NULL);
}

inline t_regentry **registry_head(t_class *holder_class)
{
    t_symbol *name = gensym(class_getname(holder_class));
    t_pd *h = pd_findbyclass(name, holder_class);
    if (!h)
    {
        h = pd_new(holder_class);
        pd_bind(h, name);
    }
    return &((t_regholder *)h)->h_list;
}

// The canvas an object is registered for. 0: the enclosing abstraction or
// top-level patch; anything else (NaN included): the canvas the object's box
// is drawn in. From the object's own canvas: starting at the canvas a closed
// graph-on-parent abstraction is drawn in (glist_getcanvas) would register
// the object for the parent's box instead of its own.
inline t_glist *registry_target(t_float f)
{
    t_glist *target = current_canvas();
    if (f == 0)
        while (target->gl_owner && !target->gl_env) target = target->gl_owner;
    return target;
}

inline t_regentry *registry_find(t_regentry *list, t_glist *c)
{
    for (t_regentry *e = list; e; e = e->e_next)
        if (e->e_canvas == c) return e;
    return nullptr;
}

// Registers the object for canvas c (once), the entry made at the end of the
// list when c has none yet.
inline void registry_add(t_regentry **list, t_glist *c, t_object *obj, t_outlet **out)
{
    t_regentry **pe = list;
    for (; *pe; pe = &(*pe)->e_next)
        if ((*pe)->e_canvas == c) break;
    if (!*pe)
    {
        *pe = (t_regentry *)getbytes(sizeof(t_regentry));
        (*pe)->e_canvas = c;
    }
    t_regmember **pm = &(*pe)->e_members;
    for (; *pm; pm = &(*pm)->m_next)
        if ((*pm)->m_obj == obj) break;
    if (!*pm)
    {
        *pm = (t_regmember *)getbytes(sizeof(t_regmember));
        (*pm)->m_obj = obj;
        (*pm)->m_out = out;
    }
}

inline int registry_count(const t_regentry *e)
{
    int n = 0;
    for (const t_regmember *m = e->e_members; m; m = m->m_next) n++;
    return n;
}

// A bang from each of the first n objects of the entry. A bang may delete
// objects of the list: each one is looked up afresh.
inline void registry_bang(t_regentry *e, int n)
{
    for (int i = 0; i < n; i++)
    {
        t_regmember *m = e->e_members;
        for (int k = 0; m && k < i; k++) m = m->m_next;
        if (!m) break;
        outlet_bang(*m->m_out);
    }
}

// Called from the object's destructor: off every entry.
inline void registry_remove(t_regentry *list, t_object *obj)
{
    for (t_regentry *e = list; e; e = e->e_next)
        for (t_regmember **pm = &e->e_members; *pm;)
        {
            if ((*pm)->m_obj == obj)
            {
                t_regmember *dead = *pm;
                *pm = dead->m_next;
                freebytes(dead, sizeof(*dead));
            }
            else
                pm = &(*pm)->m_next;
        }
}

} // namespace patch
