// default: replaces a bang by a stored default message and lets every other
// message through.
#include "orvex.h"
#include "names_common.h"

static t_class *default_class;
static t_class *default_proxy_class;

constexpr int kDefaultStack = 128;

struct t_default;

// The right inlet: any message becomes the new default.
struct t_default_proxy
{
    t_pd p_pd;
    t_default *p_owner;
};

struct t_default
{
    t_object x_obj;
    t_default_proxy x_proxy;
    t_symbol *x_sel; // null: no default
    int x_n;
    t_atom *x_vec;
};

static void default_store(t_default *x, t_symbol *s, int argc, const t_atom *argv)
{
    names_free(x->x_vec, x->x_n);
    x->x_vec = names_copy(argc, argv);
    x->x_n = x->x_vec ? argc : 0;
    x->x_sel = s;
}

// Sends the default from a copy (a new default sent back from downstream
// replaces the stored one while it is on its way); a bang without one.
static void default_bang(t_default *x)
{
    if (!x->x_sel)
    {
        outlet_bang(x->x_obj.ob_outlet);
        return;
    }
    names_send_copy<kDefaultStack>(x->x_obj.ob_outlet, x->x_sel, x->x_n, x->x_vec);
}

static void default_anything(t_default *x, t_symbol *s, int argc, t_atom *argv)
{
    outlet_anything(x->x_obj.ob_outlet, s, argc, argv);
}

static void default_proxy_anything(t_default_proxy *p, t_symbol *s, int argc, t_atom *argv)
{
    default_store(p->p_owner, s, argc, argv);
}

// A first symbol is the selector of the default, the rest its atoms;
// otherwise the default is the list of all arguments.
static void *default_new(t_symbol *, int argc, t_atom *argv)
{
    t_default *x = (t_default *)pd_new(default_class);
    if (argc > 0 && argv[0].a_type == A_SYMBOL)
        default_store(x, argv[0].a_w.w_symbol, argc - 1, argv + 1);
    else if (argc > 0)
        default_store(x, &s_list, argc, argv);
    x->x_proxy.p_pd = default_proxy_class;
    x->x_proxy.p_owner = x;
    inlet_new(&x->x_obj, &x->x_proxy.p_pd, 0, 0);
    outlet_new(&x->x_obj, &s_anything);
    return x;
}

static void default_free(t_default *x)
{
    names_free(x->x_vec, x->x_n);
}

ORVEX_EXPORT void default_setup(void)
{
    default_class = class_new(gensym("default"), (t_newmethod)default_new,
        (t_method)default_free, sizeof(t_default), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addbang(default_class, (t_method)default_bang);
    class_addanything(default_class, (t_method)default_anything);

    // a member of the object, never created by the host on its own
    default_proxy_class = class_new(gensym("default proxy"), 0, 0, sizeof(t_default_proxy),
        CLASS_DEFAULT, A_NULL);
    class_addanything(default_proxy_class, (t_method)default_proxy_anything);
}
