// click: a bang when the user clicks the box of the abstraction (or
// subpatch) holding the object in run mode, instead of opening its window.
//
// The host's canvas class is shared by every canvas: one "click" method is
// put on it, once, and it opens the window as the host would for canvases
// without registered objects. The method and the registry (one entry per
// canvas ever used, each with its objects) live for the process.
#include "orvex.h"
#include "patch_common.h"

static t_class *click_class;

struct t_click
{
    t_object x_obj;
    t_outlet *x_out;
};

struct t_clickmember
{
    t_click *m_obj;
    t_clickmember *m_next;
};

struct t_clickentry
{
    t_glist *e_canvas;
    t_clickmember *e_members;
    t_clickentry *e_next;
};

// module-wide, shared by every host instance of the process
static t_clickentry *click_registry;

static t_clickentry *click_find(t_glist *c)
{
    for (t_clickentry *e = click_registry; e; e = e->e_next)
        if (e->e_canvas == c) return e;
    return nullptr;
}

static int click_count(const t_clickentry *e)
{
    int n = 0;
    for (const t_clickmember *m = e->e_members; m; m = m->m_next) n++;
    return n;
}

// The host clicks a canvas's box with position and modifier keys, which
// this method does not need.
static void click_canvas_click(t_glist *c)
{
    t_clickentry *e = click_find(c);
    int n = e ? click_count(e) : 0;
    if (!n)
    {
        pd_vmess(&c->gl_pd, gensym("vis"), "f", (t_float)1);
        return;
    }
    // a bang may delete objects of the list: look each one up afresh
    for (int i = 0; i < n; i++)
    {
        t_clickmember *m = e->e_members;
        for (int k = 0; m && k < i; k++) m = m->m_next;
        if (!m) break;
        outlet_bang(m->m_obj->x_out);
    }
}

static void click_free(t_click *x)
{
    for (t_clickentry *e = click_registry; e; e = e->e_next)
        for (t_clickmember **pm = &e->e_members; *pm;)
        {
            if ((*pm)->m_obj == x)
            {
                t_clickmember *dead = *pm;
                *pm = dead->m_next;
                freebytes(dead, sizeof(*dead));
            }
            else
                pm = &(*pm)->m_next;
        }
}

// 0: the enclosing abstraction or top-level patch; anything else (NaN
// included): the canvas the object's box is drawn in.
static void *click_new(t_floatarg f)
{
    t_click *x = (t_click *)pd_new(click_class);
    // from the object's own canvas: starting at the canvas a closed
    // graph-on-parent abstraction is drawn in (glist_getcanvas) would
    // register the object for the parent's box instead of its own
    t_glist *target = patch::current_canvas();
    if (f == 0)
        while (target->gl_owner && !target->gl_env) target = target->gl_owner;
    // put the method on the canvas class once: adding it again would only
    // stack up renamed copies of it
    t_symbol *sel = gensym("click");
    if (zgetfn(&target->gl_pd, sel) != (t_gotfn)click_canvas_click)
        class_addmethod(pd_class(&target->gl_pd), (t_method)click_canvas_click, sel, A_NULL);
    t_clickentry **pe = &click_registry;
    for (; *pe; pe = &(*pe)->e_next)
        if ((*pe)->e_canvas == target) break;
    if (!*pe)
    {
        *pe = (t_clickentry *)getbytes(sizeof(t_clickentry));
        (*pe)->e_canvas = target;
    }
    t_clickmember **pm = &(*pe)->e_members;
    for (; *pm; pm = &(*pm)->m_next)
        if ((*pm)->m_obj == x) break;
    if (!*pm)
    {
        *pm = (t_clickmember *)getbytes(sizeof(t_clickmember));
        (*pm)->m_obj = x;
    }
    x->x_out = outlet_new(&x->x_obj, &s_bang);
    return x;
}

ORVEX_EXPORT void click_setup(void)
{
    click_class = class_new(gensym("click"), (t_newmethod)click_new, (t_method)click_free,
        sizeof(t_click), CLASS_NOINLET, A_DEFFLOAT, A_NULL);
}
