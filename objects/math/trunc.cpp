// trunc: rounding toward zero to an integer. A float is
// converted and sent; a bang does nothing. A list of two or more is
// converted element by element.
#include "orvex.h"
#include "math_common.h"

static t_class *trunc_class;

struct t_trunc
{
    t_object x_obj;
    t_outlet *x_out;
};

static inline t_float trunc_of(t_float x)
{
    return std::trunc(x);
}

static void trunc_list(t_trunc *x, t_symbol *, int argc, t_atom *argv)
{
    math::unary_list(x->x_out, argc, argv, trunc_of);
}

static void *trunc_new(void)
{
    t_trunc *x = (t_trunc *)pd_new(trunc_class);
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void trunc_setup(void)
{
    trunc_class = class_new(gensym("trunc"), (t_newmethod)trunc_new, 0, sizeof(t_trunc),
        CLASS_DEFAULT, A_NULL);
    class_addlist(trunc_class, (t_method)trunc_list);
}
