// wfold~: a triangular folding map of [0, 1]: rising from 0 to 1 up to the
// peak position b, falling back to 0 at 1; bipolar, the same mapped to -1..1.
// A new b (right inlet) takes effect at the next block.
#include "shaping_math.h"

static t_class *wfold_class;

struct t_wfold
{
    t_object x_obj;
    t_float x_f;            // input while no signal is connected
    t_float x_b;            // peak position (bound to the right inlet)
    t_float x_rb, x_1mb, x_r1mb;   // 1/b, 1 - b, 1/(1 - b)
    t_float x_bipolar;
};

// At the start of a block: the derived values from b when 0 < b < 1,
// otherwise b becomes 0.5 and stays so.
static inline void wfold_update(t_wfold *x)
{
    t_float b = x->x_b;
    if (!(b > 0 && b < 1)) b = x->x_b = 0.5f;
    x->x_rb = 1.0f / b;
    x->x_1mb = 1.0f - b;
    x->x_r1mb = 1.0f / x->x_1mb;
}

ORVEX_BODY t_int *wfold_body(t_int *w)
{
    t_wfold *x = (t_wfold *)w[1];
    const int n = (int)w[2];
    const t_sample *in = (const t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    wfold_update(x);
    const t_float b = x->x_b, rb = x->x_rb, r1mb = x->x_r1mb;
    if (x->x_bipolar != 0)
    {
#pragma GCC ivdep
        for (int i = 0; i < n; i++)
        {
            t_float v = in[i];
            out[i] = v < b ? rb * 2.0f * v - 1.0f : ((b - v) * r1mb + 1.0f) * 2.0f - 1.0f;
        }
    }
    else
    {
#pragma GCC ivdep
        for (int i = 0; i < n; i++)
        {
            t_float v = in[i];
            out[i] = v < b ? v * rb : (b - v) * r1mb + 1.0f;
        }
    }
    return w + 5;
}

ORVEX_PERFORM_VARIANTS(wfold_perform, wfold_body)

static void wfold_dsp(t_wfold *x, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(wfold_perform), 4, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec);
}

static void wfold_bipolar(t_wfold *x, t_floatarg f)
{
    x->x_bipolar = f;
}

// A peak position outside (0, 1), or none, becomes 0.5.
static void *wfold_new(t_symbol *, int argc, t_atom *argv)
{
    t_wfold *x = (t_wfold *)pd_new(wfold_class);
    x->x_b = argc > 0 ? atom_getfloat(argv) : 0.5f;
    wfold_update(x);
    floatinlet_new(&x->x_obj, &x->x_b);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void wfold_tilde_setup(void)
{
    wfold_class = class_new(gensym("wfold~"), (t_newmethod)wfold_new, 0, sizeof(t_wfold),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(wfold_class, t_wfold, x_f);
    orvex::add_dsp(wfold_class, (t_method)wfold_dsp);
    class_addmethod(wfold_class, (t_method)wfold_bipolar, gensym("bipolar"), A_DEFFLOAT, A_NULL);
    post("~~~~~~~~~~~~~~~>wfold~");
    post("wfold~: part of orvex, by the orvex developers, 2026");
}
