// rint: rounding to the nearest integer under the current rounding mode (halves
// to even by default). A float is
// converted and sent; a bang does nothing. A list of two or more is
// converted element by element.
#include "orvex.h"
#include "math_common.h"

static t_class *rint_class;

struct t_rint
{
    t_object x_obj;
    t_outlet *x_out;
};

static inline t_float rint_of(t_float x)
{
    return std::rint(x);
}

static void rint_list(t_rint *x, t_symbol *, int argc, t_atom *argv)
{
    math::unary_list(x->x_out, argc, argv, rint_of);
}

static void *rint_new(void)
{
    t_rint *x = (t_rint *)pd_new(rint_class);
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void rint_setup(void)
{
    rint_class = class_new(gensym("rint"), (t_newmethod)rint_new, 0, sizeof(t_rint),
        CLASS_DEFAULT, A_NULL);
    class_addlist(rint_class, (t_method)rint_list);
}
