// cents2ratio: an interval in cents to a frequency ratio: 2 to the power cents / 1200. A float is converted,
// stored and sent; a bang sends the stored value's conversion again; "set"
// only stores. A list of two or more is converted element by element.
#include "orvex.h"
#include "math_common.h"

static t_class *cents2ratio_class;

struct t_cents2ratio
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_in;       // the last single input
};

static inline t_float cents2ratio_of(t_float x)
{
    // the exponent in single precision, the power in double
    return (t_float)pow(2.0, (double)(x / 1200.0f));
}

static void cents2ratio_list(t_cents2ratio *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc == 1) x->x_in = atom_getfloat(argv);
    if (argc < 2)
        outlet_float(x->x_out, cents2ratio_of(x->x_in));
    else
        math::list_out(x->x_out, argc, argv, cents2ratio_of);
}

static void cents2ratio_set(t_cents2ratio *x, t_floatarg f)
{
    x->x_in = f;
}

static void *cents2ratio_new(t_floatarg f)
{
    t_cents2ratio *x = (t_cents2ratio *)pd_new(cents2ratio_class);
    x->x_in = f;
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void cents2ratio_setup(void)
{
    cents2ratio_class = class_new(gensym("cents2ratio"), (t_newmethod)cents2ratio_new, 0, sizeof(t_cents2ratio),
        CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addlist(cents2ratio_class, (t_method)cents2ratio_list);
    class_addmethod(cents2ratio_class, (t_method)cents2ratio_set, gensym("set"), A_FLOAT, A_NULL);
}
