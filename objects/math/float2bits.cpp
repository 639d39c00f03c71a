// float2bits: the 32 bits of a float's pattern as a list of 0 and 1 (sign,
// eight exponent bits, 23 mantissa bits), or, on "split", as three messages
// "mantissa", "exponent" and "sign".
#include "orvex.h"
#include "math_common.h"

static t_class *float2bits_class;

struct t_float2bits
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_value;    // bound to the right inlet
};

// Bit 31 first, bit 0 last.
static inline void float2bits_fill(t_float f, t_atom *v)
{
    const uint32_t w = math::bits_of(f);
    for (int i = 0; i < 32; i++) SETFLOAT(v + i, (t_float)((w >> (31 - i)) & 1u));
}

static void float2bits_bang(t_float2bits *x)
{
    t_atom v[32];
    float2bits_fill(x->x_value, v);
    outlet_list(x->x_out, &s_list, 32, v);
}

static void float2bits_float(t_float2bits *x, t_floatarg f)
{
    x->x_value = f;
    float2bits_bang(x);
}

static void float2bits_set(t_float2bits *x, t_floatarg f)
{
    x->x_value = f;
}

static void float2bits_split(t_float2bits *x)
{
    t_atom v[32];
    float2bits_fill(x->x_value, v);
    outlet_anything(x->x_out, gensym("mantissa"), 23, v + 9);
    outlet_anything(x->x_out, gensym("exponent"), 8, v + 1);
    outlet_anything(x->x_out, gensym("sign"), 1, v);
}

static void *float2bits_new(t_floatarg f)
{
    t_float2bits *x = (t_float2bits *)pd_new(float2bits_class);
    x->x_value = f;
    floatinlet_new(&x->x_obj, &x->x_value);
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void float2bits_setup(void)
{
    float2bits_class = class_new(gensym("float2bits"), (t_newmethod)float2bits_new, 0,
        sizeof(t_float2bits), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addbang(float2bits_class, (t_method)float2bits_bang);
    class_addfloat(float2bits_class, (t_method)float2bits_float);
    class_addmethod(float2bits_class, (t_method)float2bits_set, gensym("set"), A_FLOAT, A_NULL);
    class_addmethod(float2bits_class, (t_method)float2bits_split, gensym("split"), A_NULL);
}
