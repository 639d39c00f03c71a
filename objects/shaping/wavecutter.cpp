// wavecutter~: a dead zone with a rectifying, scalable negative side: above
// the threshold h the input passes, below -h it comes out as -(g x), in
// between 0. The threshold is held in -0.99999..0.99999 by a branch-free clip,
// and the selects are branch-free too, so the loop runs four samples (or
// eight) at once.
#include "shaping_math.h"

static t_class *wavecutter_class;

struct t_wavecutter
{
    t_object x_obj;
    t_float x_f;            // input while no signal is connected
};

static inline t_sample wavecutter_of(t_sample x, t_sample t, t_sample g)
{
    const t_float lim = 0.99999f;
    const t_float h = (fabsf(t + lim) - fabsf(t - lim)) * 0.5f;
    return x > h ? x : (x < -h ? -(g * x) : 0.0f);
}

ORVEX_BODY t_int *wavecutter_body(t_int *w)
{
    const int n = (int)w[1];
    const t_sample *in = (const t_sample *)w[2], *th = (const t_sample *)w[3];
    const t_sample *gain = (const t_sample *)w[4];
    t_sample *out = (t_sample *)w[5];
#pragma GCC ivdep
    for (int i = 0; i < n; i++) out[i] = wavecutter_of(in[i], th[i], gain[i]);
    return w + 6;
}

ORVEX_PERFORM_VARIANTS(wavecutter_perform, wavecutter_body)

static void wavecutter_dsp(t_wavecutter *, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(wavecutter_perform), 5, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec,
        sp[2]->s_vec, sp[3]->s_vec);
}

static void *wavecutter_new(void)
{
    t_wavecutter *x = (t_wavecutter *)pd_new(wavecutter_class);
    // threshold and gain have no preset: 0 while unconnected
    inlet_new(&x->x_obj, &x->x_obj.ob_pd, &s_signal, &s_signal);
    inlet_new(&x->x_obj, &x->x_obj.ob_pd, &s_signal, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void wavecutter_tilde_setup(void)
{
    wavecutter_class = class_new(gensym("wavecutter~"), (t_newmethod)wavecutter_new, 0,
        sizeof(t_wavecutter), CLASS_DEFAULT, A_NULL);
    CLASS_MAINSIGNALIN(wavecutter_class, t_wavecutter, x_f);
    orvex::add_dsp(wavecutter_class, (t_method)wavecutter_dsp);
    post("~~~~~~~~~~~~~~~>wavecutter~");
    post("wavecutter~: part of orvex, by the orvex developers, 2026");
}
