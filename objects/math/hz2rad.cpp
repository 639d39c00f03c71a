// hz2rad: a frequency in Hz to radians per sample at the host's current sample rate. A float is
// converted and sent; a bang does nothing. A list of two or more is
// converted element by element.
#include "orvex.h"
#include "math_common.h"

static t_class *hz2rad_class;

struct t_hz2rad
{
    t_object x_obj;
    t_outlet *x_out;
};

static inline t_float hz2rad_of(t_float x)
{
    return (t_float)((double)x * 6.283185307179586 / (double)sys_getsr());
}

static void hz2rad_list(t_hz2rad *x, t_symbol *, int argc, t_atom *argv)
{
    math::unary_list(x->x_out, argc, argv, hz2rad_of);
}

static void *hz2rad_new(void)
{
    t_hz2rad *x = (t_hz2rad *)pd_new(hz2rad_class);
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void hz2rad_setup(void)
{
    hz2rad_class = class_new(gensym("hz2rad"), (t_newmethod)hz2rad_new, 0, sizeof(t_hz2rad),
        CLASS_DEFAULT, A_NULL);
    class_addlist(hz2rad_class, (t_method)hz2rad_list);
}
