// click: a bang when the user clicks the box of the abstraction (or
// subpatch) holding the object in run mode, instead of opening its window.
//
// The host's canvas class is shared by every canvas: one "click" method is
// put on it, once, and it opens the window as the host would for canvases
// without registered objects. The method lives for the process, the registry
// (one entry per canvas ever used, each with its objects) for each host
// instance.
#include "orvex.h"
#include "patch_common.h"

static t_class *click_class;
static t_class *click_registry_class;

struct t_click
{
    t_object x_obj;
    t_outlet *x_out;
};

// The host clicks a canvas's box with position and modifier keys, which
// this method does not need.
static void click_canvas_click(t_glist *c)
{
    patch::t_regentry *e = patch::registry_find(*patch::registry_head(click_registry_class), c);
    int n = e ? patch::registry_count(e) : 0;
    if (!n)
    {
        pd_vmess(&c->gl_pd, gensym("vis"), "f", (t_float)1);
        return;
    }
    patch::registry_bang(e, n);
}

static void click_free(t_click *x)
{
    patch::registry_remove(*patch::registry_head(click_registry_class), &x->x_obj);
}

// 0: the enclosing abstraction or top-level patch; anything else (NaN
// included): the canvas the object's box is drawn in.
static void *click_new(t_floatarg f)
{
    t_click *x = (t_click *)pd_new(click_class);
    t_glist *target = patch::registry_target(f);
    // put the method on the canvas class once: adding it again would only
    // stack up renamed copies of it
    t_symbol *sel = gensym("click");
    if (zgetfn(&target->gl_pd, sel) != (t_gotfn)click_canvas_click)
        class_addmethod(pd_class(&target->gl_pd), (t_method)click_canvas_click, sel, A_NULL);
    patch::registry_add(patch::registry_head(click_registry_class), target, &x->x_obj, &x->x_out);
    x->x_out = outlet_new(&x->x_obj, &s_bang);
    return x;
}

ORVEX_EXPORT void click_setup(void)
{
    click_class = class_new(gensym("click"), (t_newmethod)click_new, (t_method)click_free,
        sizeof(t_click), CLASS_NOINLET, A_DEFFLOAT, A_NULL);
    click_registry_class = patch::registry_holder_class("#orvex-click-registry");
}
