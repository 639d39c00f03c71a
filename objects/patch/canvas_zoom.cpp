// canvas.zoom: whether the window of the object's canvas (or an ancestor) is
// zoomed in, on bang, at load and each time the GUI changes the zoom to a
// value not reported before.
#include "orvex.h"
#include "patch_common.h"

static t_class *canvaszoom_class;
static t_class *canvaszoom_proxy_class;

struct t_canvaszoom
{
    t_object x_obj;
    t_outlet *x_out;
    t_glist *x_target;
    patch::t_listener *x_proxy;
    int x_zoom;   // last value reported (the host's factor, 1 or 2)
};

static void canvaszoom_report(t_canvaszoom *x, int zoom)
{
    x->x_zoom = zoom;
    outlet_float(x->x_out, zoom == 2 ? 1 : 0);
}

static void canvaszoom_proxy_anything(patch::t_listener *p, t_symbol *s, int argc, t_atom *argv)
{
    t_canvaszoom *x = (t_canvaszoom *)p->l_owner;
    if (!x || s != gensym("zoom") || argc < 1 || argv[0].a_type != A_FLOAT) return;
    int zoom = patch::to_int(argv[0].a_w.w_float);
    if (zoom != x->x_zoom) canvaszoom_report(x, zoom);
}

static void canvaszoom_bang(t_canvaszoom *x)
{
    canvaszoom_report(x, x->x_target->gl_zoom);
}

static void canvaszoom_loadbang(t_canvaszoom *x, t_floatarg action)
{
    if (patch::is_load_action(action)) canvaszoom_bang(x);
}

static void canvaszoom_free(t_canvaszoom *x)
{
    patch::listener_release(x->x_proxy);
}

static void *canvaszoom_new(t_floatarg depth)
{
    t_canvaszoom *x = (t_canvaszoom *)pd_new(canvaszoom_class);
    x->x_target = patch::up_owners(patch::current_canvas(), patch::depth_of(depth));
    x->x_proxy = patch::listener_new(canvaszoom_proxy_class, x, x->x_target);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void setup_canvas0x2ezoom(void)
{
    canvaszoom_class = class_new(gensym("canvas.zoom"), (t_newmethod)canvaszoom_new,
        (t_method)canvaszoom_free, sizeof(t_canvaszoom), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addbang(canvaszoom_class, (t_method)canvaszoom_bang);
    class_addmethod(canvaszoom_class, (t_method)canvaszoom_loadbang, gensym("loadbang"),
        A_DEFFLOAT, A_NULL);
    canvaszoom_proxy_class = patch::listener_class("canvas.zoom listener",
        (t_method)canvaszoom_proxy_anything);
}
