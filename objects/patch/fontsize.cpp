// fontsize: the font size of the abstraction (or top-level patch) holding
// the object, or of an enclosing one, on bang, at load and each time the
// GUI sets a font for that window.
#include "orvex.h"
#include "patch_common.h"

static t_class *fontsize_class;
static t_class *fontsize_proxy_class;

struct t_fontsize
{
    t_object x_obj;
    t_outlet *x_out;
    t_glist *x_target;
    patch::t_listener *x_proxy;
};

// "font size stretch which": the size goes out as it came, every time.
static void fontsize_proxy_anything(patch::t_listener *p, t_symbol *s, int argc, t_atom *argv)
{
    t_fontsize *x = (t_fontsize *)p->l_owner;
    if (!x || s != gensym("font") || argc < 1) return;
    outlet_float(x->x_out, atom_getfloat(argv));
}

static void fontsize_bang(t_fontsize *x)
{
    outlet_float(x->x_out, glist_getfont(x->x_target));
}

static void fontsize_loadbang(t_fontsize *x, t_floatarg action)
{
    if (patch::is_load_action(action)) fontsize_bang(x);
}

static void fontsize_free(t_fontsize *x)
{
    patch::listener_release(x->x_proxy);
}

static void *fontsize_new(t_floatarg depth)
{
    t_fontsize *x = (t_fontsize *)pd_new(fontsize_class);
    x->x_target = patch::up_roots(canvas_getrootfor(patch::current_canvas()),
        patch::depth_of(depth));
    x->x_proxy = patch::listener_new(fontsize_proxy_class, x, x->x_target);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void fontsize_setup(void)
{
    fontsize_class = class_new(gensym("fontsize"), (t_newmethod)fontsize_new,
        (t_method)fontsize_free, sizeof(t_fontsize), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addbang(fontsize_class, (t_method)fontsize_bang);
    class_addmethod(fontsize_class, (t_method)fontsize_loadbang, gensym("loadbang"),
        A_DEFFLOAT, A_NULL);
    fontsize_proxy_class = patch::listener_class("fontsize listener",
        (t_method)fontsize_proxy_anything);
}
