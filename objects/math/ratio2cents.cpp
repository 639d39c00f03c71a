// ratio2cents: a frequency ratio to an interval in cents: 1200 log2(ratio); 0 and
// negative ratios give minus infinity. A float is converted,
// stored and sent; a bang sends the stored value's conversion again; "set"
// only stores. A list of two or more is converted element by element.
#include "orvex.h"
#include "math_common.h"

static t_class *ratio2cents_class;

struct t_ratio2cents
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_in;       // the last single input
};

static inline t_float ratio2cents_of(t_float x)
{
    if (x < 0) x = 0;
    return (t_float)(1200.0 * log2((double)x));
}

static void ratio2cents_list(t_ratio2cents *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc == 1) x->x_in = atom_getfloat(argv);
    if (argc < 2)
        outlet_float(x->x_out, ratio2cents_of(x->x_in));
    else
        math::list_out(x->x_out, argc, argv, ratio2cents_of);
}

static void ratio2cents_set(t_ratio2cents *x, t_floatarg f)
{
    x->x_in = f;
}

static void *ratio2cents_new(t_floatarg f)
{
    t_ratio2cents *x = (t_ratio2cents *)pd_new(ratio2cents_class);
    x->x_in = f;
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void ratio2cents_setup(void)
{
    ratio2cents_class = class_new(gensym("ratio2cents"), (t_newmethod)ratio2cents_new, 0, sizeof(t_ratio2cents),
        CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addlist(ratio2cents_class, (t_method)ratio2cents_list);
    class_addmethod(ratio2cents_class, (t_method)ratio2cents_set, gensym("set"), A_FLOAT, A_NULL);
}
