// Shared by wrap2 and fold: an input stored and converted into a range
// given by two float inlets, and the creation arguments that set it.
#pragma once

#include "math_common.h"

namespace bounds {

struct t_bounded
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_in;       // the last single input
    t_float x_lo, x_hi; // the bounds as given (either may be the larger)
};

// None: 0 and 1; one float: 0 and that float; two: low and high. A
// non-float or a third argument is improper.
inline bool args(t_bounded *x, const char *name, int argc, const t_atom *argv)
{
    x->x_lo = 0;
    x->x_hi = 1;
    if (argc > 2) return orvex::improper_args(x, name), false;
    for (int i = 0; i < argc; i++)
        if (argv[i].a_type != A_FLOAT) return orvex::improper_args(x, name), false;
    if (argc == 1) x->x_hi = argv[0].a_w.w_float;
    if (argc == 2)
    {
        x->x_lo = argv[0].a_w.w_float;
        x->x_hi = argv[1].a_w.w_float;
    }
    return true;
}

// A float is stored and sent converted; a bang converts the stored value
// again with the current bounds; two or more elements go element by element.
template <class F>
void list(t_bounded *x, int argc, const t_atom *argv, F conv)
{
    const t_float lo = x->x_lo, hi = x->x_hi;
    if (argc == 1) x->x_in = atom_getfloat(argv);
    if (argc < 2)
        outlet_float(x->x_out, conv(x->x_in, lo, hi));
    else
        math::list_out(x->x_out, argc, argv, [lo, hi, conv](t_float v) { return conv(v, lo, hi); });
}

inline void inlets(t_bounded *x)
{
    floatinlet_new(&x->x_obj, &x->x_lo);
    floatinlet_new(&x->x_obj, &x->x_hi);
    x->x_out = outlet_new(&x->x_obj, 0);
}

} // namespace bounds
