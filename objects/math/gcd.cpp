// gcd: the greatest common divisor of a number and the right operand, or of
// every member of a list. A zero operand gives 1. The pair rule,
// gcd_calculate, is exported.
#include "orvex.h"
#include "math_common.h"

static t_class *gcd_class;

struct t_gcd
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_right;    // the right operand, bound to the right inlet
    t_float x_last;     // the last result
};

// Euclid on 64-bit integers, the operands of every later step passed through
// single precision (exact up to 2^24). The remainder takes the sign of the
// dividend; the result is the last divisor's magnitude. A divisor of -1
// leaves no remainder (and the 64-bit remainder of its most negative
// dividend does not exist). Euclid ends within a hundred steps; the bound
// only guards against what rounding could do.
ORVEX_EXPORT t_float gcd_calculate(t_float a, t_float b)
{
    int64_t x = math::trunc64(a), y = math::trunc64(b);
    if (x == 0 || y == 0) return 1;
    for (int step = 0; step < 256; step++)
    {
        const int64_t r = y == -1 ? 0 : x % y;
        if (r == 0) return (t_float)fabs((double)y);
        x = math::trunc64((t_float)y);
        y = math::trunc64((t_float)r);
        if (y == 0) return (t_float)fabs((double)x);
    }
    return (t_float)fabs((double)y);
}

// No atoms (a bang): the last result again; one: with the right operand;
// more: folded over the list from the left.
static void gcd_list(t_gcd *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc == 1)
        x->x_last = gcd_calculate(atom_getfloat(argv), x->x_right);
    else if (argc > 1)
    {
        t_float g = atom_getfloat(argv);
        for (int i = 1; i < argc; i++) g = gcd_calculate(g, atom_getfloat(argv + i));
        x->x_last = g;
    }
    outlet_float(x->x_out, x->x_last);
}

static void *gcd_new(t_floatarg f)
{
    t_gcd *x = (t_gcd *)pd_new(gcd_class);
    x->x_right = f;
    floatinlet_new(&x->x_obj, &x->x_right);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void gcd_setup(void)
{
    gcd_class = class_new(gensym("gcd"), (t_newmethod)gcd_new, 0, sizeof(t_gcd), CLASS_DEFAULT,
        A_DEFFLOAT, A_NULL);
    class_addlist(gcd_class, (t_method)gcd_list);
}
