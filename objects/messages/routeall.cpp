// routeall: routes a message by the element at a settable position against
// float and symbol keys and passes the whole message on unchanged.
#include "orvex.h"
#include "routers_common.h"

static t_class *routeall_class;

struct t_routeall
{
    t_object x_obj;
    t_outlet **x_outs; // one per key
    t_outlet *x_reject;
    t_atom *x_keys;
    int x_nkeys;
    t_float x_pos; // right inlet
};

// Position counted from 0, truncated toward zero; negative (or NaN) is 0.
static int routeall_position(const t_routeall *x)
{
    int p = routers_index(x->x_pos);
    return p < 0 ? 0 : p;
}

// The first symbol key that is a or b, or -1.
static int routeall_symkey(const t_routeall *x, t_symbol *a, t_symbol *b)
{
    for (int i = 0; i < x->x_nkeys; i++)
    {
        const t_atom *k = x->x_keys + i;
        if (k->a_type == A_SYMBOL && (k->a_w.w_symbol == a || k->a_w.w_symbol == b)) return i;
    }
    return -1;
}

// The first key matching an element: symbol keys by the element read as a
// symbol (or by `also`, when not null), float keys by it read as a float.
static int routeall_match(const t_routeall *x, const t_atom *a, t_symbol *also)
{
    t_float f = atom_getfloat(a);
    t_symbol *s = atom_getsymbol(a);
    for (int i = 0; i < x->x_nkeys; i++)
    {
        const t_atom *k = x->x_keys + i;
        if (k->a_type == A_FLOAT ? k->a_w.w_float == f
                                 : (k->a_w.w_symbol == s || k->a_w.w_symbol == also))
            return i;
    }
    return -1;
}

static t_outlet *routeall_target(const t_routeall *x, int k)
{
    return k >= 0 ? x->x_outs[k] : x->x_reject;
}

// Bangs, symbols and lists (floats included) all arrive here. A float or
// another single non-symbol atom goes out as the message of its own type,
// the way it came in.
static void routeall_list(t_routeall *x, t_symbol *s, int argc, t_atom *argv)
{
    int p = routeall_position(x);
    if (argc < 1)
    {
        outlet_bang(routeall_target(x, p == 0 ? routeall_symkey(x, &s_bang, &s_bang) : -1));
        return;
    }
    if (argc == 1 && argv->a_type == A_SYMBOL)
    {
        int k = p == 0 ? routeall_symkey(x, &s_symbol, argv->a_w.w_symbol) : -1;
        outlet_symbol(routeall_target(x, k), argv->a_w.w_symbol);
        return;
    }
    int k = -1;
    if (p < argc) k = routeall_match(x, argv + p, p == 0 ? &s_list : nullptr);
    t_outlet *o = routeall_target(x, k);
    if (argc == 1)
        routers_single(o, argv);
    else
        outlet_list(o, &s_list, argc, argv);
}

// Position 0 is the selector (only symbol keys can match it), position p
// argument p - 1.
static void routeall_anything(t_routeall *x, t_symbol *s, int argc, t_atom *argv)
{
    int p = routeall_position(x);
    int k = -1;
    if (p == 0)
        k = routeall_symkey(x, s, s);
    else if (p <= argc)
        k = routeall_match(x, argv + p - 1, nullptr);
    outlet_anything(routeall_target(x, k), s, argc, argv);
}

static void *routeall_new(t_symbol *, int argc, t_atom *argv)
{
    t_routeall *x = (t_routeall *)pd_new(routeall_class);
    x->x_keys = routers_keys_new(argc, argv, &x->x_nkeys);
    if (!x->x_keys)
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    floatinlet_new(&x->x_obj, &x->x_pos);
    x->x_outs = routers_outlets_new(&x->x_obj, x->x_nkeys, &s_anything);
    if (!x->x_outs)
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_reject = outlet_new(&x->x_obj, &s_anything);
    return x;
}

static void routeall_free(t_routeall *x)
{
    routers_outlets_free(x->x_outs, x->x_nkeys);
    routers_keys_free(x->x_keys, x->x_nkeys);
}

ORVEX_EXPORT void routeall_setup(void)
{
    routeall_class = class_new(gensym("routeall"), (t_newmethod)routeall_new,
        (t_method)routeall_free, sizeof(t_routeall), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addlist(routeall_class, (t_method)routeall_list);
    class_addanything(routeall_class, (t_method)routeall_anything);
}
