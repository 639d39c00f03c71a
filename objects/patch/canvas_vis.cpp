// canvas.vis: whether the window of the object's canvas (or an ancestor) is
// open, on bang and each time the host's GUI maps or closes it.
#include "orvex.h"
#include "patch_common.h"

// Two paths lead to the one outlet: a bang asks the host for the window's current state, while a
// listener bound to the window's symbol passes on the GUI's messages as they come. The target
// canvas is chosen once, at creation, by climbing the owners. No last value is kept, so repeated
// states go out again.
static t_class *canvasvis_class;
static t_class *canvasvis_proxy_class;

struct t_canvasvis
{
    t_object x_obj;
    t_outlet *x_out;
    t_glist *x_target;
    patch::t_listener *x_proxy;
};

static void canvasvis_proxy_anything(patch::t_listener *p, t_symbol *s, int argc, t_atom *argv)
{
    t_canvasvis *x = (t_canvasvis *)p->l_owner;
    // The proxy outlives its object until its clock runs; a message arriving in between finds no
    // owner and is dropped.
    if (!x) return;
    if (s == gensym("map") && argc > 0 && argv[0].a_type == A_FLOAT)
        outlet_float(x->x_out, patch::to_int(argv[0].a_w.w_float));
    else if (s == gensym("menuclose"))
        outlet_float(x->x_out, 0);
}

static void canvasvis_bang(t_canvasvis *x)
{
    outlet_float(x->x_out, glist_isvisible(x->x_target) ? 1 : 0);
}

static void canvasvis_free(t_canvasvis *x)
{
    // Frees nothing yet, only detaches the proxy.
    patch::listener_release(x->x_proxy);
}

static void *canvasvis_new(t_floatarg depth)
{
    t_canvasvis *x = (t_canvasvis *)pd_new(canvasvis_class);
    x->x_target = patch::up_owners(patch::current_canvas(), patch::depth_of(depth));
    x->x_proxy = patch::listener_new(canvasvis_proxy_class, x, x->x_target);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void setup_canvas0x2evis(void)
{
    canvasvis_class = class_new(gensym("canvas.vis"), (t_newmethod)canvasvis_new,
        (t_method)canvasvis_free, sizeof(t_canvasvis), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addbang(canvasvis_class, (t_method)canvasvis_bang);
    canvasvis_proxy_class = patch::listener_class("canvas.vis listener",
        (t_method)canvasvis_proxy_anything);
}
