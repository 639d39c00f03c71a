// status~: an impulse on the left where the input turns on (leaves 0), on
// the right where it turns off (returns to 0).
#include "orvex.h"
#include "orvex_simd.h"
#include "pulse_common.h"

static t_class *status_class;

struct t_status
{
    t_object x_obj;
    t_float x_in;
    t_float x_last;
};

ORVEX_BODY t_int *status_body(t_int *w)
{
    t_status *x = (t_status *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *on = (t_sample *)w[3], *off = (t_sample *)w[4];
    const int n = (int)w[5];
    t_sample p = x->x_last;
    // the outlets may share the inlet's buffer: read from the copy
    pulse_chunks(in, n, p, [&](int i0, int m, const t_sample *c) PULSE_INLINE {
        t_sample *onc = on + i0, *offc = off + i0;
        for (int j = 0; j < m; j++)
        {
            const t_sample v = c[j + 1], q = c[j];
            onc[j] = (v != 0 && q == 0) ? 1.0f : 0.0f;
            offc[j] = (v == 0 && q != 0) ? 1.0f : 0.0f;
        }
    });
    x->x_last = p;
    return w + 6;
}

ORVEX_PERFORM_VARIANTS(status_perform, status_body)

static void status_dsp(t_status *x, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(status_perform), 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        (t_int)sp[0]->s_n);
}

// Created "on", a first sample of 0 is a turn-off.
static void *status_new(t_symbol *, int argc, t_atom *argv)
{
    t_status *x = (t_status *)pd_new(status_class);
    x->x_last = pulse_arg(argc, argv, 0) != 0 ? 1 : 0;
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void status_tilde_setup(void)
{
    status_class = class_new(gensym("status~"), (t_newmethod)status_new, 0, sizeof(t_status),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(status_class, (t_method)status_dsp);
    CLASS_MAINSIGNALIN(status_class, t_status, x_in);
}
