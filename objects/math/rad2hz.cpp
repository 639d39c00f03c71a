// rad2hz: radians per sample to a frequency in Hz at the host's current sample rate. A float is
// converted and sent; a bang does nothing. A list of two or more is
// converted element by element.
#include "orvex.h"
#include "math_common.h"

static t_class *rad2hz_class;

struct t_rad2hz
{
    t_object x_obj;
    t_outlet *x_out;
};

static inline t_float rad2hz_of(t_float x)
{
    // the product in single precision, the division in double
    return (t_float)((double)(x * sys_getsr()) / 6.283185307179586);
}

static void rad2hz_list(t_rad2hz *x, t_symbol *, int argc, t_atom *argv)
{
    math::unary_list(x->x_out, argc, argv, rad2hz_of);
}

static void *rad2hz_new(void)
{
    t_rad2hz *x = (t_rad2hz *)pd_new(rad2hz_class);
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void rad2hz_setup(void)
{
    rad2hz_class = class_new(gensym("rad2hz"), (t_newmethod)rad2hz_new, 0, sizeof(t_rad2hz),
        CLASS_DEFAULT, A_NULL);
    class_addlist(rad2hz_class, (t_method)rad2hz_list);
}
