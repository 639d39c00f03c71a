// changed~: 1 at every sample that differs from the previous one by more
// than a threshold (by anything when the threshold is below 0).
#include "orvex.h"
#include "pulse_common.h"

// Compares each sample with the one before it against a threshold read per sample, keeping the
// last sample in the object so that a step across a block boundary is seen.
static t_class *changed_class;

struct t_changed
{
    t_object x_obj;
    t_inlet *x_thresh_in;
    t_float x_last;
};

static t_int *changed_perform(t_int *w)
{
    t_changed *x = (t_changed *)w[1];
    const t_sample *in = (t_sample *)w[2], *th = (t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    const int n = (int)w[5];
    t_float p = x->x_last;
    for (int i = 0; i < n; i++)
    {
        const t_sample v = in[i], t = th[i];
        const t_float d = fabsf(v - p);
        // A step equal to the threshold does not count: 0.5 against 0.5 gives 0. The separate test
        // for a negative threshold keeps a still input at 0, since d = 0 would otherwise exceed t
        // = -1.
        out[i] = (t < 0 ? d > 0 : d > t) ? 1.0f : 0.0f;
        p = v;
    }
    x->x_last = p;
    return w + 6;
}

static void changed_dsp(t_changed *x, t_signal **sp)
{
    dsp_add(changed_perform, 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, (t_int)sp[0]->s_n);
}

static void *changed_new(t_symbol *, int argc, t_atom *argv)
{
    t_changed *x = (t_changed *)pd_new(changed_class);
    t_float t = pulse_arg(argc, argv, 0);
    // A negative argument becomes 0, which gives the same result.
    x->x_thresh_in = orvex::signal_inlet(&x->x_obj, t > 0 ? t : 0);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void changed_tilde_setup(void)
{
    changed_class = class_new(gensym("changed~"), (t_newmethod)changed_new, 0,
        sizeof(t_changed), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(changed_class, (t_method)changed_dsp);
    orvex::signal_only_main_inlet(changed_class);
}
