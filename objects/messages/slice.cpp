// slice: cuts a list in two at a position counted from the start, or, when
// negative, from the end.
#include "orvex.h"
#include "routers_common.h"

static t_class *slice_class;

struct t_slice
{
    t_object x_obj;
    t_float x_pos; // written by the right inlet
    t_outlet *x_left;
    t_outlet *x_right;
};

// A part goes out with the selector the list came with; a float or a symbol
// reaches the list method as a one-element list (without a selector of its
// own) and so goes out as a list of one.
static void slice_send(t_outlet *o, t_symbol *s, int n, t_atom *v)
{
    if (s == &s_list || !s)
        outlet_list(o, &s_list, n, v);
    else
        outlet_anything(o, s, n, v);
}

// The right part first, then the left one.
static void slice_list(t_slice *x, t_symbol *s, int argc, t_atom *argv)
{
    if (argc == 0) return;
    int p = routers_index(x->x_pos);
    if (argc == 1)
        slice_send(p < 0 ? x->x_right : x->x_left, s, 1, argv);
    else if (p == 0 || p >= argc)
        slice_send(x->x_left, s, argc, argv);
    else if (p > 0)
    {
        slice_send(x->x_right, s, argc - p, argv + p);
        slice_send(x->x_left, s, p, argv);
    }
    else if (argc <= -p)
        slice_send(x->x_right, s, argc, argv);
    else
    {
        slice_send(x->x_right, s, -p, argv + argc + p);
        slice_send(x->x_left, s, argc + p, argv);
    }
}

static void *slice_new(t_floatarg pos)
{
    t_slice *x = (t_slice *)pd_new(slice_class);
    x->x_pos = pos;
    floatinlet_new(&x->x_obj, &x->x_pos);
    x->x_left = outlet_new(&x->x_obj, &s_list);
    x->x_right = outlet_new(&x->x_obj, &s_list);
    return x;
}

ORVEX_EXPORT void slice_setup(void)
{
    slice_class = class_new(gensym("slice"), (t_newmethod)slice_new, 0, sizeof(t_slice),
        CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addlist(slice_class, (t_method)slice_list);
}
