// router: sends every message out of the outlet chosen by the right inlet.
#include "orvex.h"
#include "routers_common.h"

static t_class *router_class;

constexpr int kRouterMinOutlets = 2;
constexpr int kRouterMaxOutlets = 512;

struct t_router
{
    t_object x_obj;
    int x_n;
    t_outlet **x_outs;
    t_float x_index; // right inlet
};

// Any message goes out unchanged; an index outside 0 to n-1 drops it.
static void router_anything(t_router *x, t_symbol *s, int argc, t_atom *argv)
{
    int i = routers_index(x->x_index);
    if (i >= 0 && i < x->x_n) outlet_anything(x->x_outs[i], s, argc, argv);
}

static void *router_new(t_floatarg n, t_floatarg index)
{
    t_router *x = (t_router *)pd_new(router_class);
    x->x_n = orvex::clip_count(n, kRouterMinOutlets, kRouterMaxOutlets);
    x->x_index = index;
    floatinlet_new(&x->x_obj, &x->x_index);
    x->x_outs = routers_outlets_new(&x->x_obj, x->x_n, &s_anything);
    if (!x->x_outs)
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    return x;
}

static void router_free(t_router *x)
{
    routers_outlets_free(x->x_outs, x->x_n);
}

ORVEX_EXPORT void router_setup(void)
{
    router_class = class_new(gensym("router"), (t_newmethod)router_new,
        (t_method)router_free, sizeof(t_router), CLASS_DEFAULT, A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    class_addanything(router_class, (t_method)router_anything);
}
