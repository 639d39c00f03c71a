// floor: rounding down to an integer. A float is
// converted and sent; a bang does nothing. A list of two or more is
// converted element by element.
#include "orvex.h"
#include "math_common.h"

static t_class *floor_class;

struct t_floor
{
    t_object x_obj;
    t_outlet *x_out;
};

static inline t_float floor_of(t_float x)
{
    return std::floor(x);
}

static void floor_list(t_floor *x, t_symbol *, int argc, t_atom *argv)
{
    math::unary_list(x->x_out, argc, argv, floor_of);
}

static void *floor_new(void)
{
    t_floor *x = (t_floor *)pd_new(floor_class);
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void floor_setup(void)
{
    floor_class = class_new(gensym("floor"), (t_newmethod)floor_new, 0, sizeof(t_floor),
        CLASS_DEFAULT, A_NULL);
    class_addlist(floor_class, (t_method)floor_list);
}
