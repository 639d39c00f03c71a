// canvas.gop: the graph-on-parent settings of the object's canvas (or an
// ancestor): the flag, the area's size and its rectangle.
#include "orvex.h"
#include "patch_common.h"

static t_class *canvasgop_class;

struct t_canvasgop
{
    t_object x_obj;
    t_outlet *x_out;
    t_glist *x_target;
};

// flag, width, height, x1, y1, x2, y2
static void canvasgop_bang(t_canvasgop *x)
{
    t_glist *c = x->x_target;
    t_atom at[7];
    SETFLOAT(at, c->gl_isgraph ? 1 : 0);
    SETFLOAT(at + 1, c->gl_pixwidth);
    SETFLOAT(at + 2, c->gl_pixheight);
    SETFLOAT(at + 3, c->gl_xmargin);
    SETFLOAT(at + 4, c->gl_ymargin);
    SETFLOAT(at + 5, c->gl_xmargin + c->gl_pixwidth);
    SETFLOAT(at + 6, c->gl_ymargin + c->gl_pixheight);
    outlet_list(x->x_out, &s_list, 7, at);
}

static void *canvasgop_new(t_floatarg depth)
{
    t_canvasgop *x = (t_canvasgop *)pd_new(canvasgop_class);
    // from the object's own canvas: the canvas a closed graph-on-parent is
    // drawn in (glist_getcanvas) would report the parent's settings instead
    x->x_target = patch::up_owners(patch::current_canvas(), patch::depth_of(depth));
    x->x_out = outlet_new(&x->x_obj, &s_list);
    return x;
}

ORVEX_EXPORT void setup_canvas0x2egop(void)
{
    canvasgop_class = class_new(gensym("canvas.gop"), (t_newmethod)canvasgop_new, 0,
        sizeof(t_canvasgop), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addbang(canvasgop_class, (t_method)canvasgop_bang);
}
