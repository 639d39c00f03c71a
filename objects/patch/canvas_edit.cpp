// canvas.edit: whether the object's canvas (or an ancestor) is in edit mode,
// on bang, at load, when the GUI switches the mode, and when the user places
// a new box (which puts the canvas into edit mode).
#include "orvex.h"
#include "patch_common.h"

// Follows a canvas's edit mode from two sides: a listener proxy picks up the GUI's messages, while
// bang and loadbang read the canvas's own flag. Both paths end in one report function, which
// remembers the value it sends. The proxy compares against that value, so it outputs only changes.
static t_class *canvasedit_class;
static t_class *canvasedit_proxy_class;

struct t_canvasedit
{
    t_object x_obj;
    t_outlet *x_out;
    t_glist *x_target;
    patch::t_listener *x_proxy;
    int x_edit;   // last value reported
};

static void canvasedit_report(t_canvasedit *x, int edit)
{
    // Stored before the output, since the outlet may lead back here and the comparison must then
    // see the new value.
    x->x_edit = edit;
    outlet_float(x->x_out, edit);
}

static void canvasedit_proxy_anything(patch::t_listener *p, t_symbol *s, int argc, t_atom *argv)
{
    t_canvasedit *x = (t_canvasedit *)p->l_owner;
    if (!x) return;
    if (s == gensym("editmode"))
    {
        if (argc < 1 || argv[0].a_type != A_FLOAT) return;
        int edit = patch::to_int(argv[0].a_w.w_float);
        // Once a placed box has reported 1, a following "editmode 1" stays silent and "editmode 0"
        // sends 0.
        if (edit != x->x_edit) canvasedit_report(x, edit);
    }
    else if (patch::places_box(s) && !x->x_edit)
        canvasedit_report(x, 1);
}

static void canvasedit_bang(t_canvasedit *x)
{
    // Sends even an unchanged value, and brings x_edit back in line with the canvas.
    canvasedit_report(x, x->x_target->gl_edit ? 1 : 0);
}

static void canvasedit_loadbang(t_canvasedit *x, t_floatarg action)
{
    if (patch::is_load_action(action)) canvasedit_bang(x);
}

static void canvasedit_free(t_canvasedit *x)
{
    patch::listener_release(x->x_proxy);
}

static void *canvasedit_new(t_floatarg depth)
{
    t_canvasedit *x = (t_canvasedit *)pd_new(canvasedit_class);
    x->x_target = patch::up_owners(patch::current_canvas(), patch::depth_of(depth));
    x->x_proxy = patch::listener_new(canvasedit_proxy_class, x, x->x_target);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

// 0x2e is the character code of the dot, which a C identifier cannot contain.
ORVEX_EXPORT void setup_canvas0x2eedit(void)
{
    canvasedit_class = class_new(gensym("canvas.edit"), (t_newmethod)canvasedit_new,
        (t_method)canvasedit_free, sizeof(t_canvasedit), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addbang(canvasedit_class, (t_method)canvasedit_bang);
    class_addmethod(canvasedit_class, (t_method)canvasedit_loadbang, gensym("loadbang"),
        A_DEFFLOAT, A_NULL);
    canvasedit_proxy_class = patch::listener_class("canvas.edit listener",
        (t_method)canvasedit_proxy_anything);
}
