// canvas.pos: where the box of the object's canvas (or of an ancestor) sits
// in its parent.
#include "orvex.h"
#include "patch_common.h"

static t_class *canvaspos_class;

struct t_canvaspos
{
    t_object x_obj;
    t_outlet *x_out;
    t_glist *x_target;
};

static void canvaspos_bang(t_canvaspos *x)
{
    t_atom at[2];
    SETFLOAT(at, x->x_target->gl_obj.te_xpix);
    SETFLOAT(at + 1, x->x_target->gl_obj.te_ypix);
    outlet_list(x->x_out, &s_list, 2, at);
}

static void *canvaspos_new(t_floatarg depth)
{
    t_canvaspos *x = (t_canvaspos *)pd_new(canvaspos_class);
    // from the object's own canvas: the canvas a closed graph-on-parent is
    // drawn in (glist_getcanvas) would report the parent's settings instead
    x->x_target = patch::up_owners(patch::current_canvas(), patch::depth_of(depth));
    x->x_out = outlet_new(&x->x_obj, &s_list);
    return x;
}

ORVEX_EXPORT void setup_canvas0x2epos(void)
{
    canvaspos_class = class_new(gensym("canvas.pos"), (t_newmethod)canvaspos_new, 0,
        sizeof(t_canvaspos), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addbang(canvaspos_class, (t_method)canvaspos_bang);
}
