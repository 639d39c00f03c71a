// routetype: routes each message by its type (bang, float, symbol, list,
// anything, pointer) to the outlet named for that type.
#include "orvex.h"
#include "routers_common.h"

static t_class *routetype_class;

enum
{
    ROUTETYPE_FLOAT,
    ROUTETYPE_BANG,
    ROUTETYPE_SYMBOL,
    ROUTETYPE_LIST,
    ROUTETYPE_ANYTHING,
    ROUTETYPE_POINTER,
    ROUTETYPE_NTYPES
};

// With more creation arguments than this there is no reject outlet.
constexpr int kRoutetypeMaxReject = 5;

struct t_routetype
{
    t_object x_obj;
    int x_named[ROUTETYPE_NTYPES];
    t_outlet *x_outs[ROUTETYPE_NTYPES];
    int x_hasreject;
    t_outlet *x_reject;
};

// The type a creation argument names (short or long name), or -1.
static int routetype_lookup(t_symbol *s)
{
    const char *n = s->s_name;
    if (!strcmp(n, "f") || !strcmp(n, "float")) return ROUTETYPE_FLOAT;
    if (!strcmp(n, "b") || !strcmp(n, "bang")) return ROUTETYPE_BANG;
    if (!strcmp(n, "s") || !strcmp(n, "symbol")) return ROUTETYPE_SYMBOL;
    if (!strcmp(n, "l") || !strcmp(n, "list")) return ROUTETYPE_LIST;
    if (!strcmp(n, "a") || !strcmp(n, "anything")) return ROUTETYPE_ANYTHING;
    if (!strcmp(n, "p") || !strcmp(n, "pointer")) return ROUTETYPE_POINTER;
    return -1;
}

static t_symbol *routetype_outlet_type(int type)
{
    switch (type)
    {
    case ROUTETYPE_FLOAT: return &s_float;
    case ROUTETYPE_BANG: return &s_bang;
    case ROUTETYPE_SYMBOL: return &s_symbol;
    case ROUTETYPE_LIST: return &s_list;
    case ROUTETYPE_POINTER: return &s_pointer;
    default: return &s_anything;
    }
}

// The outlet of a type if it was named, else the reject outlet if there is
// one, else none (the message is dropped).
static t_outlet *routetype_target(const t_routetype *x, int type)
{
    if (x->x_named[type]) return x->x_outs[type];
    return x->x_hasreject ? x->x_reject : nullptr;
}

static void routetype_bang(t_routetype *x)
{
    t_outlet *o = routetype_target(x, ROUTETYPE_BANG);
    if (o) outlet_bang(o);
}

static void routetype_float(t_routetype *x, t_float f)
{
    t_outlet *o = routetype_target(x, ROUTETYPE_FLOAT);
    if (o) outlet_float(o, f);
}

static void routetype_symbol(t_routetype *x, t_symbol *s)
{
    t_outlet *o = routetype_target(x, ROUTETYPE_SYMBOL);
    if (o) outlet_symbol(o, s);
}

static void routetype_pointer(t_routetype *x, t_gpointer *gp)
{
    t_outlet *o = routetype_target(x, ROUTETYPE_POINTER);
    if (o) outlet_pointer(o, gp);
}

// A list is classified by its length: none is a bang, one element takes
// that element's type, two or more is a list.
static void routetype_list(t_routetype *x, t_symbol *s, int argc, t_atom *argv)
{
    if (argc < 1)
        routetype_bang(x);
    else if (argc == 1)
    {
        if (argv->a_type == A_FLOAT)
            routetype_float(x, argv->a_w.w_float);
        else if (argv->a_type == A_SYMBOL)
            routetype_symbol(x, argv->a_w.w_symbol);
        else if (argv->a_type == A_POINTER)
            routetype_pointer(x, argv->a_w.w_gpointer);
    }
    else
    {
        t_outlet *o = routetype_target(x, ROUTETYPE_LIST);
        if (o) outlet_list(o, &s_list, argc, argv);
    }
}

static void routetype_anything(t_routetype *x, t_symbol *s, int argc, t_atom *argv)
{
    t_outlet *o = routetype_target(x, ROUTETYPE_ANYTHING);
    if (o) outlet_anything(o, s, argc, argv);
}

// Every argument must name a type; each one makes an outlet in argument
// order (a type named twice gets two outlets, the later one is used).
static void *routetype_new(t_symbol *, int argc, t_atom *argv)
{
    t_routetype *x = (t_routetype *)pd_new(routetype_class);
    for (int i = 0; i < argc; i++)
    {
        if (argv[i].a_type != A_SYMBOL || routetype_lookup(argv[i].a_w.w_symbol) < 0)
        {
            orvex::improper_args(x, "routetype");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
    }
    for (int i = 0; i < argc; i++)
    {
        int type = routetype_lookup(argv[i].a_w.w_symbol);
        if (type < 0) continue;   // checked above
        x->x_named[type] = 1;
        x->x_outs[type] = outlet_new(&x->x_obj, routetype_outlet_type(type));
    }
    x->x_hasreject = argc <= kRoutetypeMaxReject;
    if (x->x_hasreject) x->x_reject = outlet_new(&x->x_obj, &s_anything);
    return x;
}

ORVEX_EXPORT void routetype_setup(void)
{
    routetype_class = class_new(gensym("routetype"), (t_newmethod)routetype_new, 0,
        sizeof(t_routetype), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addbang(routetype_class, (t_method)routetype_bang);
    class_addfloat(routetype_class, (t_method)routetype_float);
    class_addsymbol(routetype_class, (t_method)routetype_symbol);
    class_addpointer(routetype_class, (t_method)routetype_pointer);
    class_addlist(routetype_class, (t_method)routetype_list);
    class_addanything(routetype_class, (t_method)routetype_anything);
}
