// gate2imp~: an impulse at the start of each gate. Where the input steps
// away from 0 the output is the input's value for that one sample.
#include "orvex.h"
#include "orvex_simd.h"
#include "pulse_common.h"

static t_class *gate2imp_class;

struct t_gate2imp
{
    t_object x_obj;
    t_float x_in;           // main inlet value
    t_float x_last;
};

ORVEX_BODY t_int *gate2imp_body(t_int *w)
{
    t_gate2imp *x = (t_gate2imp *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    t_sample p = x->x_last;
    // the outlet may share the inlet's buffer: read from the copy
    pulse_chunks(in, n, p, [&](int i0, int m, const t_sample *c) PULSE_INLINE {
        t_sample *oc = out + i0;
        for (int j = 0; j < m; j++)
        {
            const t_sample v = c[j + 1];
            oc[j] = (v != 0 && c[j] == 0) ? v : 0.0f;
        }
    });
    x->x_last = p;
    return w + 5;
}

ORVEX_PERFORM_VARIANTS(gate2imp_perform, gate2imp_body)

static void gate2imp_dsp(t_gate2imp *x, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(gate2imp_perform), 4, x, sp[0]->s_vec, sp[1]->s_vec,
        (t_int)sp[0]->s_n);
}

static void *gate2imp_new(void)
{
    t_gate2imp *x = (t_gate2imp *)pd_new(gate2imp_class);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void gate2imp_tilde_setup(void)
{
    gate2imp_class = class_new(gensym("gate2imp~"), (t_newmethod)gate2imp_new, 0,
        sizeof(t_gate2imp), CLASS_DEFAULT, A_NULL);
    orvex::add_dsp(gate2imp_class, (t_method)gate2imp_dsp);
    CLASS_MAINSIGNALIN(gate2imp_class, t_gate2imp, x_in);
}
