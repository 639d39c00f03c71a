// ptwo: 1 when a number, truncated to a 64-bit integer, has exactly one bit
// set (1, 2, 4, ...), otherwise 0; a bang sends the last result again.
#include "orvex.h"
#include "math_common.h"

static t_class *ptwo_class;

struct t_ptwo
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_last;
};

// Values from 2^63 up are converted as unsigned; NaN, and values beyond the
// 64-bit range either way, are no power of two.
static inline uint64_t ptwo_pattern(t_float f)
{
    if (!(f == f) || f >= 18446744073709551616.0f || f < -9223372036854775808.0f) return 0;
    if (f >= 9223372036854775808.0f) return (uint64_t)f;
    return (uint64_t)(int64_t)f;
}

static void ptwo_float(t_ptwo *x, t_floatarg f)
{
    const uint64_t v = ptwo_pattern(f);
    x->x_last = v != 0 && (v & (v - 1)) == 0 ? 1 : 0;
    outlet_float(x->x_out, x->x_last);
}

static void ptwo_bang(t_ptwo *x)
{
    outlet_float(x->x_out, x->x_last);
}

// The argument is accepted and changes nothing.
static void *ptwo_new(t_floatarg)
{
    t_ptwo *x = (t_ptwo *)pd_new(ptwo_class);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void ptwo_setup(void)
{
    ptwo_class = class_new(gensym("ptwo"), (t_newmethod)ptwo_new, 0, sizeof(t_ptwo),
        CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addfloat(ptwo_class, (t_method)ptwo_float);
    class_addbang(ptwo_class, (t_method)ptwo_bang);
    post("ptwo - is it a power of two?");
}
