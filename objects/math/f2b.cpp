// f2b: a float's bit pattern as four bytes, least significant first.
#include "orvex.h"
#include "math_common.h"

// Splits each incoming float into byte values sent as one list, keeping nothing between messages;
// b2f turns such a list back into the float.
static t_class *f2b_class;

struct t_f2b
{
    t_object x_obj;
    t_outlet *x_out;
};

static void f2b_float(t_f2b *x, t_floatarg f)
{
    // Unsigned, so the shifts bring in zeros even for negative floats.
    const uint32_t w = math::bits_of(f);
    t_atom v[4];
    // For example 1.0, bits 0x3F800000, goes out as 0 0 128 63.
    for (int i = 0; i < 4; i++) SETFLOAT(v + i, (t_float)((w >> (8 * i)) & 255u));
    outlet_list(x->x_out, &s_list, 4, v);
}

static void *f2b_new(void)
{
    t_f2b *x = (t_f2b *)pd_new(f2b_class);
    x->x_out = outlet_new(&x->x_obj, &s_list);
    return x;
}

ORVEX_EXPORT void f2b_setup(void)
{
    f2b_class = class_new(gensym("f2b"), (t_newmethod)f2b_new, 0, sizeof(t_f2b), CLASS_DEFAULT,
        A_NULL);
    class_addfloat(f2b_class, (t_method)f2b_float);
}
