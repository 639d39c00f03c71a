// properties: takes over the host's Properties request for the abstraction
// (or top-level patch) holding the object and sends a bang instead of
// opening the host's dialog. With a nonzero argument the object's own canvas
// is meant, subpatches included.
//
// The host's canvas class is shared by every canvas, so its properties
// handler is replaced once for all of them; canvases without registered
// objects get the host's own handler. The handler and the registry (one
// entry per canvas ever used, each with its objects) live for the process.
#include "orvex.h"
#include "patch_common.h"

extern "C" {
#include <m_imp.h>
}

static t_class *properties_class;

struct t_properties
{
    t_object x_obj;
    t_outlet *x_out;
};

struct t_propmember
{
    t_properties *m_obj;
    t_propmember *m_next;
};

struct t_propentry
{
    t_glist *e_canvas;
    t_propmember *e_members;
    t_propentry *e_next;
};

// module-wide, shared by every host instance of the process
static t_propentry *properties_registry;
static t_propertiesfn properties_saved;

static t_propentry *properties_find(t_glist *c)
{
    for (t_propentry *e = properties_registry; e; e = e->e_next)
        if (e->e_canvas == c) return e;
    return nullptr;
}

static t_propentry *properties_entry(t_glist *c)
{
    t_propentry **pp = &properties_registry;
    for (; *pp; pp = &(*pp)->e_next)
        if ((*pp)->e_canvas == c) return *pp;
    t_propentry *e = (t_propentry *)getbytes(sizeof(*e));
    e->e_canvas = c;
    *pp = e;
    return e;
}

static int properties_count(const t_propentry *e)
{
    int n = 0;
    for (const t_propmember *m = e->e_members; m; m = m->m_next) n++;
    return n;
}

static void properties_handler(t_gobj *z, t_glist *owner)
{
    t_propentry *e = properties_find((t_glist *)z);
    int n = e ? properties_count(e) : 0;
    if (!n)
    {
        if (properties_saved) properties_saved(z, owner);
        return;
    }
    // a bang may delete objects of the list: look each one up afresh
    for (int i = 0; i < n; i++)
    {
        t_propmember *m = e->e_members;
        for (int k = 0; m && k < i; k++) m = m->m_next;
        if (!m) break;
        outlet_bang(m->m_obj->x_out);
    }
}

static void properties_free(t_properties *x)
{
    for (t_propentry *e = properties_registry; e; e = e->e_next)
        for (t_propmember **pm = &e->e_members; *pm;)
        {
            if ((*pm)->m_obj == x)
            {
                t_propmember *dead = *pm;
                *pm = dead->m_next;
                freebytes(dead, sizeof(*dead));
            }
            else
                pm = &(*pm)->m_next;
        }
}

// 0: the enclosing abstraction or top-level patch; anything else (NaN
// included): the canvas the object's box is drawn in.
static void *properties_new(t_floatarg f)
{
    t_properties *x = (t_properties *)pd_new(properties_class);
    // from the object's own canvas: starting at the canvas a closed
    // graph-on-parent abstraction is drawn in (glist_getcanvas) would
    // register the object for the parent's box instead of its own
    t_glist *target = patch::current_canvas();
    if (f == 0)
        while (target->gl_owner && !target->gl_env) target = target->gl_owner;
    t_class *c = pd_class(&target->gl_pd);
    t_propertiesfn current = class_getpropertiesfn(c);
    if (current != properties_handler)
    {
        properties_saved = current;
        class_setpropertiesfn(c, properties_handler);
    }
    t_propentry *e = properties_entry(target);
    t_propmember **pm = &e->e_members;
    for (; *pm; pm = &(*pm)->m_next)
        if ((*pm)->m_obj == x) break;
    if (!*pm)
    {
        t_propmember *m = (t_propmember *)getbytes(sizeof(*m));
        m->m_obj = x;
        *pm = m;
    }
    x->x_out = outlet_new(&x->x_obj, &s_bang);
    return x;
}

ORVEX_EXPORT void properties_setup(void)
{
    properties_class = class_new(gensym("properties"), (t_newmethod)properties_new,
        (t_method)properties_free, sizeof(t_properties), CLASS_NOINLET, A_DEFFLOAT, A_NULL);
}
