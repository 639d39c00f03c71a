// route2: routes a message by its first element against float and symbol
// keys and sends the rest of it; unmatched messages go out whole on the right.
#include "orvex.h"
#include "routers_common.h"

static t_class *route2_class;

// Anything messages up to this many elements (selector included) are turned
// into a list on the stack; longer ones on the heap.
constexpr int kRoute2Stack = 127;

struct t_route2
{
    t_object x_obj;
    t_outlet **x_outs; // one per key
    t_outlet *x_reject;
    t_atom *x_keys;
    int x_nkeys;
};

// The first key matching an element, or -1. Float keys compare with the
// element read as a float (a symbol reads as 0), symbol keys with it read
// as a symbol (a float reads as "float").
static int route2_match(const t_route2 *x, const t_atom *a)
{
    t_float f = atom_getfloat(a);
    t_symbol *s = atom_getsymbol(a);
    for (int i = 0; i < x->x_nkeys; i++)
    {
        const t_atom *k = x->x_keys + i;
        if (k->a_type == A_FLOAT ? k->a_w.w_float == f : k->a_w.w_symbol == s) return i;
    }
    return -1;
}

static void route2_list(t_route2 *x, t_symbol *s, int argc, t_atom *argv)
{
    if (argc < 1)
    {
        outlet_bang(x->x_reject);
        return;
    }
    int k = route2_match(x, argv);
    if (k >= 0)
    {
        t_outlet *o = x->x_outs[k];
        if (argc == 1)
            outlet_bang(o);
        else if (argc == 2)
            routers_single(o, argv + 1);
        else
            outlet_list(o, &s_list, argc - 1, argv + 1);
    }
    else if (argc == 1)
        routers_single(x->x_reject, argv);
    else
        outlet_list(x->x_reject, &s_list, argc, argv);
}

// The selector becomes the first element of a list; the arguments follow as
// they are, whatever their type.
static void route2_anything(t_route2 *x, t_symbol *s, int argc, t_atom *argv)
{
    t_atom stack[kRoute2Stack];
    size_t n = (size_t)argc + 1;
    t_atom *v = n <= (size_t)kRoute2Stack ? stack : (t_atom *)getbytes(n * sizeof(t_atom));
    if (!v) return;
    SETSYMBOL(v, s);
    if (argc > 0) memcpy(v + 1, argv, (size_t)argc * sizeof(t_atom));
    route2_list(x, &s_list, (int)n, v);
    if (v != stack) freebytes(v, n * sizeof(t_atom));
}

static void *route2_new(t_symbol *, int argc, t_atom *argv)
{
    t_route2 *x = (t_route2 *)pd_new(route2_class);
    x->x_keys = routers_keys_new(argc, argv, &x->x_nkeys);
    x->x_outs = x->x_keys ? routers_outlets_new(&x->x_obj, x->x_nkeys, &s_list) : nullptr;
    if (!x->x_outs)
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_reject = outlet_new(&x->x_obj, &s_list);
    return x;
}

static void route2_free(t_route2 *x)
{
    routers_outlets_free(x->x_outs, x->x_nkeys);
    routers_keys_free(x->x_keys, x->x_nkeys);
}

ORVEX_EXPORT void route2_setup(void)
{
    route2_class = class_new(gensym("route2"), (t_newmethod)route2_new,
        (t_method)route2_free, sizeof(t_route2), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addlist(route2_class, (t_method)route2_list);
    class_addanything(route2_class, (t_method)route2_anything);
}
