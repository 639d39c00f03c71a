// canvas.setname: binds a canvas (the object's own or an ancestor) to a name
// of the patch's choosing, so that every message sent to the name reaches
// the canvas itself.
#include "orvex.h"
#include "patch_common.h"

static t_class *canvassetname_class;

struct t_canvassetname
{
    t_object x_obj;
    t_symbol *x_name;     // bound name, the empty symbol when none
    int x_depth;
    int x_mode;           // 0: owner levels, 1: abstraction levels from the parent
    t_glist *x_canvas;    // the canvas the object was created in
    t_glist *x_target;    // the canvas bound to x_name
};

// Mode 1 starts at the root of the owner of the object's canvas. In a
// top-level patch there is no owner; the walk then stays at the object's
// own root (the top-level patch), as every walk stops at a canvas without
// owner.
static t_glist *canvassetname_target(t_canvassetname *x)
{
    if (!x->x_canvas) return nullptr;
    if (!x->x_mode) return patch::up_owners(x->x_canvas, x->x_depth);
    t_glist *start = x->x_canvas->gl_owner ? canvas_getrootfor(x->x_canvas->gl_owner)
                                           : canvas_getrootfor(x->x_canvas);
    return patch::up_roots(start, x->x_depth);
}

static void canvassetname_unbind(t_canvassetname *x)
{
    if (x->x_target && x->x_name != &s_) pd_unbind(&x->x_target->gl_pd, x->x_name);
    x->x_target = nullptr;
}

static void canvassetname_bind(t_canvassetname *x)
{
    x->x_target = canvassetname_target(x);
    if (x->x_target && x->x_name != &s_) pd_bind(&x->x_target->gl_pd, x->x_name);
}

static void canvassetname_name(t_canvassetname *x, t_symbol *s)
{
    canvassetname_unbind(x);
    x->x_name = s ? s : &s_;
    canvassetname_bind(x);
}

static void canvassetname_depth(t_canvassetname *x, t_floatarg f)
{
    canvassetname_unbind(x);
    x->x_depth = patch::depth_of(f);
    canvassetname_bind(x);
}

static void canvassetname_mode(t_canvassetname *x, t_floatarg f)
{
    canvassetname_unbind(x);
    x->x_mode = patch::flag_of(f);
    canvassetname_bind(x);
}

static void canvassetname_free(t_canvassetname *x)
{
    canvassetname_unbind(x);
}

// [name] [depth [mode]]: a leading symbol is the name; the numbers after it
// are the depth and the mode. Other atoms are ignored.
static void *canvassetname_new(t_symbol *, int argc, t_atom *argv)
{
    t_canvassetname *x = (t_canvassetname *)pd_new(canvassetname_class);
    x->x_canvas = patch::current_canvas();
    x->x_name = &s_;
    int i = 0;
    if (argc > 0 && argv[0].a_type == A_SYMBOL) x->x_name = argv[i++].a_w.w_symbol;
    if (i < argc && argv[i].a_type == A_FLOAT) x->x_depth = patch::depth_of(argv[i].a_w.w_float);
    i++;
    if (i < argc && argv[i].a_type == A_FLOAT) x->x_mode = patch::flag_of(argv[i].a_w.w_float);
    canvassetname_bind(x);
    return x;
}

ORVEX_EXPORT void setup_canvas0x2esetname(void)
{
    canvassetname_class = class_new(gensym("canvas.setname"), (t_newmethod)canvassetname_new,
        (t_method)canvassetname_free, sizeof(t_canvassetname), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addmethod(canvassetname_class, (t_method)canvassetname_name, gensym("name"),
        A_DEFSYM, A_NULL);
    class_addmethod(canvassetname_class, (t_method)canvassetname_depth, gensym("depth"),
        A_DEFFLOAT, A_NULL);
    class_addmethod(canvassetname_class, (t_method)canvassetname_mode, gensym("mode"),
        A_DEFFLOAT, A_NULL);
}
