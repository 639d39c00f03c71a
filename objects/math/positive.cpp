// positive: passes numbers of 0 and above; a negative one x becomes
// x + 1 - trunc(x), which lies in (0, 1]. A bang sends the last value again.
#include "orvex.h"
#include "math_common.h"

static t_class *positive_class;

struct t_positive
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_last;     // the creation argument, unchanged, until the first float
};

// Truncated in single precision, so that every whole number, however large
// (minus infinity included), gives 1.
static inline t_float positive_of(t_float x)
{
    if (!(x < 0)) return x;
    const t_float t = truncf(x);
    return t == x ? 1 : x + (1 - t);
}

static void positive_float(t_positive *x, t_floatarg f)
{
    x->x_last = positive_of(f);
    outlet_float(x->x_out, x->x_last);
}

static void positive_bang(t_positive *x)
{
    outlet_float(x->x_out, x->x_last);
}

static void *positive_new(t_floatarg f)
{
    t_positive *x = (t_positive *)pd_new(positive_class);
    x->x_last = f;
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void positive_setup(void)
{
    positive_class = class_new(gensym("positive"), (t_newmethod)positive_new, 0,
        sizeof(t_positive), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addfloat(positive_class, (t_method)positive_float);
    class_addbang(positive_class, (t_method)positive_bang);
    post("positive always returns a positive value");
    post("negative values are shifted up");
}
