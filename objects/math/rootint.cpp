// rootint: the odd part of an integer above 1 (every factor 2 divided out);
// a bang sends the last result again.
#include "orvex.h"
#include "math_common.h"

static t_class *rootint_class;

struct t_rootint
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_last;     // 2 until the first valid input
};

static void rootint_float(t_rootint *x, t_floatarg f)
{
    // not above 1, NaN, or not a whole number of the 32-bit range
    if (!(f > 1) || !(f < 2147483648.0f) || f != (t_float)(int32_t)f)
    {
        post("input must be an integer greater than 1!");
        return;
    }
    t_float v = f;
    for (;;)
    {
        const t_float h = v * 0.5f;
        if (h != truncf(h)) break;
        v = h;
    }
    x->x_last = v;
    outlet_float(x->x_out, v);
}

static void rootint_bang(t_rootint *x)
{
    outlet_float(x->x_out, x->x_last);
}

// The argument is accepted and ignored.
static void *rootint_new(t_floatarg)
{
    t_rootint *x = (t_rootint *)pd_new(rootint_class);
    x->x_last = 2;
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void rootint_setup(void)
{
    rootint_class = class_new(gensym("rootint"), (t_newmethod)rootint_new, 0, sizeof(t_rootint),
        CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addfloat(rootint_class, (t_method)rootint_float);
    class_addbang(rootint_class, (t_method)rootint_bang);
    post("rootint - is it a power of two?");
}
