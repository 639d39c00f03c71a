// ceil: rounding up to an integer. A float is
// converted and sent; a bang does nothing. A list of two or more is
// converted element by element.
#include "orvex.h"
#include "math_common.h"

static t_class *ceil_class;

struct t_ceil
{
    t_object x_obj;
    t_outlet *x_out;
};

static inline t_float ceil_of(t_float x)
{
    return std::ceil(x);
}

static void ceil_list(t_ceil *x, t_symbol *, int argc, t_atom *argv)
{
    math::unary_list(x->x_out, argc, argv, ceil_of);
}

static void *ceil_new(void)
{
    t_ceil *x = (t_ceil *)pd_new(ceil_class);
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void ceil_setup(void)
{
    ceil_class = class_new(gensym("ceil"), (t_newmethod)ceil_new, 0, sizeof(t_ceil),
        CLASS_DEFAULT, A_NULL);
    class_addlist(ceil_class, (t_method)ceil_list);
}
