// canvas.bounds: the window rectangle of the object's canvas (or an
// ancestor) each time the host's GUI reports it to that window.
#include "orvex.h"
#include "patch_common.h"

static t_class *canvasbounds_class;
static t_class *canvasbounds_proxy_class;

struct t_canvasbounds
{
    t_object x_obj;
    t_outlet *x_out;
    patch::t_listener *x_proxy;
};

// "setbounds x1 y1 x2 y2" goes out unchanged as a list.
static void canvasbounds_proxy_anything(patch::t_listener *p, t_symbol *s, int argc, t_atom *argv)
{
    t_canvasbounds *x = (t_canvasbounds *)p->l_owner;
    if (!x || s != gensym("setbounds")) return;
    t_atom at[4];
    for (int i = 0; i < 4; i++) SETFLOAT(at + i, atom_getfloatarg(i, argc, argv));
    outlet_list(x->x_out, &s_list, 4, at);
}

static void canvasbounds_free(t_canvasbounds *x)
{
    patch::listener_release(x->x_proxy);
}

static void *canvasbounds_new(t_floatarg depth)
{
    t_canvasbounds *x = (t_canvasbounds *)pd_new(canvasbounds_class);
    t_glist *target = patch::up_owners(patch::current_canvas(), patch::depth_of(depth));
    x->x_proxy = patch::listener_new(canvasbounds_proxy_class, x, target);
    x->x_out = outlet_new(&x->x_obj, &s_list);
    return x;
}

ORVEX_EXPORT void setup_canvas0x2ebounds(void)
{
    canvasbounds_class = class_new(gensym("canvas.bounds"), (t_newmethod)canvasbounds_new,
        (t_method)canvasbounds_free, sizeof(t_canvasbounds), CLASS_NOINLET, A_DEFFLOAT, A_NULL);
    canvasbounds_proxy_class = patch::listener_class("canvas.bounds listener",
        (t_method)canvasbounds_proxy_anything);
}
