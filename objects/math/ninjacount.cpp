// ninjacount: an integer counter between two limits. With the direction
// value 0 it counts up and stops sending at the upper limit; once the
// direction value rises, the next bang repeats the count, and with 1 the
// bangs after it count down, stopping at the lower limit (sent again and
// again). A float sets the count, which the next bang sends unchanged.
#include "orvex.h"
#include "math_common.h"

static t_class *ninjacount_class;

struct t_ninjacount
{
    t_object x_obj;
    t_outlet *x_out;
    int32_t x_count;
    t_float x_dir;      // direction value, bound to the right inlet
    t_float x_prev;     // the direction value at the last bang
    t_float x_hi, x_lo;
    t_float x_hold;     // 1: the next downward bang repeats the count
};

static void ninjacount_bang(t_ninjacount *x)
{
    const t_float d = x->x_dir, p = x->x_prev;
    if (d == 0)
    {
        // the count stays within the 32-bit range whatever the limit
        if ((t_float)x->x_count < x->x_hi && x->x_count < INT32_MAX)
        {
            x->x_count++;
            outlet_float(x->x_out, (t_float)x->x_count);
        }
    }
    else if (d > p)
    {
        x->x_hold = 0;
        outlet_float(x->x_out, (t_float)x->x_count);
    }
    else if (d == 1)
    {
        if (x->x_hold == 0)
        {
            if (x->x_count > INT32_MIN) x->x_count--;
            if (x->x_lo > (t_float)x->x_count) x->x_count = math::trunc32(x->x_lo);
        }
        x->x_hold = 0;
        outlet_float(x->x_out, (t_float)x->x_count);
    }
    x->x_prev = d;
}

static void ninjacount_float(t_ninjacount *x, t_floatarg f)
{
    x->x_count = math::trunc32(f);
    x->x_hold = 1;
}

// Unlike creation, an upper limit below the lower one becomes the lower one.
static void ninjacount_limits(t_ninjacount *x, t_floatarg lo, t_floatarg hi)
{
    x->x_lo = lo;
    x->x_hi = hi > lo ? hi : lo;
}

// Direction value, lower limit, upper limit; an upper limit not above the
// lower one gives 127. Counting down starts from the upper limit.
static void *ninjacount_new(t_floatarg d, t_floatarg lo, t_floatarg hi)
{
    t_ninjacount *x = (t_ninjacount *)pd_new(ninjacount_class);
    x->x_dir = d;
    x->x_lo = lo;
    x->x_hi = lo < hi ? hi : 127;
    x->x_count = math::trunc32(d != 0 ? x->x_hi : lo);
    floatinlet_new(&x->x_obj, &x->x_dir);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void ninjacount_setup(void)
{
    ninjacount_class = class_new(gensym("ninjacount"), (t_newmethod)ninjacount_new, 0,
        sizeof(t_ninjacount), CLASS_DEFAULT, A_DEFFLOAT, A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    class_addbang(ninjacount_class, (t_method)ninjacount_bang);
    class_addfloat(ninjacount_class, (t_method)ninjacount_float);
    class_addmethod(ninjacount_class, (t_method)ninjacount_limits, gensym("limits"), A_FLOAT,
        A_FLOAT, A_NULL);
    post("ninjacount counts up normally");
    post("and counts down after two bangs");
}
