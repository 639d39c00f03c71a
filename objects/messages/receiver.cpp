// receiver: receives every message sent to one or two names and passes it
// out; the names can be changed at run time through its inlet.
#include "orvex.h"
#include "names_common.h"
#include "routers_common.h"

static t_class *receiver_class;
static t_class *receiver_proxy_class;

struct t_receiver;

// The only inlet: messages there set, report or clear the names.
struct t_receiver_proxy
{
    t_pd p_pd;
    t_receiver *p_owner;
};

struct t_receiver
{
    t_object x_obj;
    t_canvas *x_canvas; // the name canvas
    t_symbol *x_name1;  // as expanded; the empty symbol when absent
    t_symbol *x_name2;
    int x_bound;
    t_receiver_proxy x_proxy;
};

// ---- binding ---------------------------------------------------------------------

static void receiver_unbind(t_receiver *x)
{
    if (x->x_name1 != &s_) pd_unbind(&x->x_obj.ob_pd, x->x_name1);
    if (x->x_name2 != &s_) pd_unbind(&x->x_obj.ob_pd, x->x_name2);
    x->x_name1 = x->x_name2 = &s_;
    x->x_bound = 0;
}

// Expands a name against the name canvas and binds to the result.
static t_symbol *receiver_bind(t_receiver *x, t_symbol *s)
{
    s = names_expand(x->x_canvas, s);
    if (s == &s_) return &s_;
    pd_bind(&x->x_obj.ob_pd, s);
    x->x_bound = 1;
    return s;
}

// ---- what the names deliver -------------------------------------------------------

static void receiver_bang(t_receiver *x)
{
    outlet_bang(x->x_obj.ob_outlet);
}

static void receiver_float(t_receiver *x, t_float f)
{
    outlet_float(x->x_obj.ob_outlet, f);
}

static void receiver_symbol(t_receiver *x, t_symbol *s)
{
    outlet_symbol(x->x_obj.ob_outlet, s);
}

static void receiver_pointer(t_receiver *x, t_gpointer *gp)
{
    outlet_pointer(x->x_obj.ob_outlet, gp);
}

// No element goes out as a bang, one as its own type, more as a list.
static void receiver_list(t_receiver *x, t_symbol *s, int argc, t_atom *argv)
{
    if (argc == 0)
        outlet_bang(x->x_obj.ob_outlet);
    else if (argc == 1)
        routers_single(x->x_obj.ob_outlet, argv);
    else
        outlet_list(x->x_obj.ob_outlet, &s_list, argc, argv);
}

static void receiver_anything(t_receiver *x, t_symbol *s, int argc, t_atom *argv)
{
    outlet_anything(x->x_obj.ob_outlet, s, argc, argv);
}

// ---- the inlet ---------------------------------------------------------------------

// A symbol binds that one name (the empty symbol is ignored).
static void receiver_proxy_symbol(t_receiver_proxy *p, t_symbol *s)
{
    t_receiver *x = p->p_owner;
    if (s == &s_) return;
    receiver_unbind(x);
    x->x_name1 = receiver_bind(x, s);
}

// One or two symbols bind those names.
static void receiver_proxy_list(t_receiver_proxy *p, t_symbol *, int argc, t_atom *argv)
{
    t_receiver *x = p->p_owner;
    if (argc == 0) return;
    if (argc > 2)
    {
        pd_error(x, "[receiver]: too many name arguments");
        return;
    }
    if (argv[0].a_type != A_SYMBOL)
    {
        pd_error(x, "[receiver]: can't take float as a name argument");
        return;
    }
    if (argv[0].a_w.w_symbol == &s_)
    {
        pd_error(x, "[receiver]: invalid symbol name");
        return;
    }
    receiver_unbind(x);
    x->x_name1 = receiver_bind(x, argv[0].a_w.w_symbol);
    if (argc < 2) return;
    if (argv[1].a_type != A_SYMBOL)
        pd_error(x, "[receiver]: can't take float as a name argument");
    else if (argv[1].a_w.w_symbol == &s_)
        pd_error(x, "[receiver]: invalid name symbol");
    else
        x->x_name2 = receiver_bind(x, argv[1].a_w.w_symbol);
}

// Sends the names as expanded: one as a symbol, two as a list.
static void receiver_proxy_bang(t_receiver_proxy *p)
{
    t_receiver *x = p->p_owner;
    if (x->x_name1 != &s_ && x->x_name2 != &s_)
    {
        t_atom av[2];
        SETSYMBOL(av, x->x_name1);
        SETSYMBOL(av + 1, x->x_name2);
        outlet_list(x->x_obj.ob_outlet, &s_list, 2, av);
    }
    else if (x->x_name1 != &s_)
        outlet_symbol(x->x_obj.ob_outlet, x->x_name1);
    else if (x->x_name2 != &s_)
        outlet_symbol(x->x_obj.ob_outlet, x->x_name2);
}

static void receiver_proxy_clear(t_receiver_proxy *p)
{
    receiver_unbind(p->p_owner);
}

// Names come as a symbol or a list; "a b" typed in a message box is a
// message "a" with an argument, which the inlet does not take.
static void receiver_proxy_anything(t_receiver_proxy *p, t_symbol *s, int, t_atom *)
{
    pd_error(p->p_owner, "[receiver]: no method for '%s' (names come as 'list a b' or a symbol)",
        s->s_name);
}

// ---- construction ---------------------------------------------------------------------

// Arguments: an optional depth, then up to two names. A non-symbol or an
// empty symbol where a name belongs binds nothing; a lone second name takes
// the first place.
static void *receiver_new(t_symbol *, int argc, t_atom *argv)
{
    t_receiver *x = (t_receiver *)pd_new(receiver_class);
    x->x_canvas = names_canvas_arg(&argc, &argv);
    x->x_name1 = x->x_name2 = &s_;
    for (int i = 0; i < argc && i < 2; i++)
    {
        if (argv[i].a_type != A_SYMBOL || argv[i].a_w.w_symbol == &s_) continue;
        t_symbol *s = receiver_bind(x, argv[i].a_w.w_symbol);
        if (x->x_name1 == &s_)
            x->x_name1 = s;
        else
            x->x_name2 = s;
    }
    x->x_proxy.p_pd = receiver_proxy_class;
    x->x_proxy.p_owner = x;
    inlet_new(&x->x_obj, &x->x_proxy.p_pd, 0, 0);
    outlet_new(&x->x_obj, 0);
    return x;
}

static void receiver_free(t_receiver *x)
{
    receiver_unbind(x);
}

ORVEX_EXPORT void receiver_setup(void)
{
    receiver_class = class_new(gensym("receiver"), (t_newmethod)receiver_new,
        (t_method)receiver_free, sizeof(t_receiver), CLASS_NOINLET, A_GIMME, A_NULL);
    class_addbang(receiver_class, (t_method)receiver_bang);
    class_addfloat(receiver_class, (t_method)receiver_float);
    class_addsymbol(receiver_class, (t_method)receiver_symbol);
    class_addpointer(receiver_class, (t_method)receiver_pointer);
    class_addlist(receiver_class, (t_method)receiver_list);
    class_addanything(receiver_class, (t_method)receiver_anything);

    // a member of the object, never created by the host on its own
    receiver_proxy_class = class_new(gensym("receiver proxy"), 0, 0,
        sizeof(t_receiver_proxy), CLASS_DEFAULT, A_NULL);
    class_addsymbol(receiver_proxy_class, (t_method)receiver_proxy_symbol);
    class_addlist(receiver_proxy_class, (t_method)receiver_proxy_list);
    class_addbang(receiver_proxy_class, (t_method)receiver_proxy_bang);
    class_addmethod(receiver_proxy_class, (t_method)receiver_proxy_clear, gensym("clear"),
        A_NULL);
    class_addanything(receiver_proxy_class, (t_method)receiver_proxy_anything);
}
