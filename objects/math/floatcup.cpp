// floatcup: a counter with a float step: a bang sends the count, then adds
// the step; a float sets the count silently; "setbang" sets, sends and adds 1.
#include "orvex.h"
#include "math_common.h"

static t_class *floatcup_class;

struct t_floatcup
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_count;
    t_float x_step;
};

static void floatcup_bang(t_floatcup *x)
{
    outlet_float(x->x_out, x->x_count);
    x->x_count = x->x_count + x->x_step;
}

static void floatcup_float(t_floatcup *x, t_floatarg f)
{
    x->x_count = f;
}

static void floatcup_step(t_floatcup *x, t_floatarg f)
{
    x->x_step = f;
}

// Adds 1, not the step.
static void floatcup_setbang(t_floatcup *x, t_floatarg f)
{
    x->x_count = f;
    outlet_float(x->x_out, f);
    x->x_count = f + 1;
}

// The argument is accepted and changes nothing.
static void *floatcup_new(t_floatarg)
{
    t_floatcup *x = (t_floatcup *)pd_new(floatcup_class);
    x->x_step = 1;
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void floatcup_setup(void)
{
    floatcup_class = class_new(gensym("floatcup"), (t_newmethod)floatcup_new, 0,
        sizeof(t_floatcup), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addbang(floatcup_class, (t_method)floatcup_bang);
    class_addfloat(floatcup_class, (t_method)floatcup_float);
    class_addmethod(floatcup_class, (t_method)floatcup_step, gensym("step"), A_FLOAT, A_NULL);
    class_addmethod(floatcup_class, (t_method)floatcup_setbang, gensym("setbang"), A_FLOAT,
        A_NULL);
    post("floatcup counts up ^_^");
}
