// canvas.name: the symbol under which the host's GUI addresses the window of
// the object's canvas or of an ancestor. "-env" counts abstraction levels
// (subpatches are skipped) instead of owner levels.
#include "orvex.h"
#include "patch_common.h"

static t_class *canvasname_class;

struct t_canvasname
{
    t_object x_obj;
    t_outlet *x_out;
    t_glist *x_canvas;   // the canvas the object was created in
    t_symbol *x_name;    // last computed name
    int x_env;
};

static void canvasname_compute(t_canvasname *x, int depth)
{
    t_glist *c = x->x_env ? patch::up_roots(canvas_getrootfor(x->x_canvas), depth)
                          : patch::up_owners(x->x_canvas, depth);
    x->x_name = patch::window_symbol(c);
}

static void canvasname_bang(t_canvasname *x)
{
    outlet_symbol(x->x_out, x->x_name);
}

// A new depth recomputes the name; it goes out at the next bang.
static void canvasname_float(t_canvasname *x, t_floatarg f)
{
    canvasname_compute(x, patch::depth_of(f));
}

// Leading symbols ("-env" among them, the others are ignored), then the
// depth; an atom there that is not a float gives depth 0.
static void *canvasname_new(t_symbol *, int argc, t_atom *argv)
{
    t_canvasname *x = (t_canvasname *)pd_new(canvasname_class);
    x->x_canvas = patch::current_canvas();
    int i = 0;
    for (; i < argc && argv[i].a_type == A_SYMBOL; i++)
        if (argv[i].a_w.w_symbol == gensym("-env")) x->x_env = 1;
    int depth = (i < argc && argv[i].a_type == A_FLOAT) ? patch::depth_of(argv[i].a_w.w_float) : 0;
    canvasname_compute(x, depth);
    x->x_out = outlet_new(&x->x_obj, &s_symbol);
    return x;
}

ORVEX_EXPORT void setup_canvas0x2ename(void)
{
    canvasname_class = class_new(gensym("canvas.name"), (t_newmethod)canvasname_new, 0,
        sizeof(t_canvasname), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addbang(canvasname_class, (t_method)canvasname_bang);
    class_addfloat(canvasname_class, (t_method)canvasname_float);
}
