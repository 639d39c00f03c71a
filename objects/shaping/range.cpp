// range~: the running minimum and maximum of a signal. A reset sample that is
// not 0 (NaN included) starts both afresh at the input; a bang starts them
// afresh at the next sample.
#include "shaping_math.h"

static t_class *range_class;

struct t_range
{
    t_object x_obj;
    t_float x_min, x_max;   // +inf and -inf until the first sample
};

ORVEX_BODY t_int *range_body(t_int *w)
{
    t_range *x = (t_range *)w[1];
    const int n = (int)w[2];
    const t_sample *in = (const t_sample *)w[3], *reset = (const t_sample *)w[4];
    t_sample *omin = (t_sample *)w[5], *omax = (t_sample *)w[6];
    t_float lo = x->x_min, hi = x->x_max;
    for (int i = 0; i < n; i++)
    {
        // both inputs of an index are read before its outputs are written
        const t_float v = in[i], r = reset[i];
        if (r != 0)
            lo = hi = v;
        else
        {
            if (v > hi) hi = v;
            if (v < lo) lo = v;
        }
        omin[i] = lo;
        omax[i] = hi;
    }
    x->x_min = lo, x->x_max = hi;
    return w + 7;
}

ORVEX_PERFORM_VARIANTS(range_perform, range_body)

static void range_dsp(t_range *x, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(range_perform), 6, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec,
        sp[2]->s_vec, sp[3]->s_vec);
}

static void range_bang(t_range *x)
{
    x->x_min = INFINITY;
    x->x_max = -INFINITY;
}

static void *range_new(void)
{
    t_range *x = (t_range *)pd_new(range_class);
    range_bang(x);
    orvex::signal_inlet(&x->x_obj, 0);
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void range_tilde_setup(void)
{
    range_class = class_new(gensym("range~"), (t_newmethod)range_new, 0, sizeof(t_range),
        CLASS_DEFAULT, A_NULL);
    orvex::add_dsp(range_class, (t_method)range_dsp);
    orvex::signal_only_main_inlet(range_class);
    class_addbang(range_class, (t_method)range_bang);
}
