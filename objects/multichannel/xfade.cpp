// xfade~: crossfades between two sets of k signals by a mix signal from -1
// (set A alone) to 1 (set B alone), with an equal-power law (the cosine and
// sine of a quarter turn) or a linear one.
#include "orvex.h"

static t_class *xfade_class;

constexpr int kXfadeMaxChannels = 64;

typedef struct _xfade
{
    t_object x_obj;
    t_float x_f;                // main inlet's value while nothing is connected
    int x_nch;                  // k, channels per set (1 to 64)
    int x_lin;                  // linear law instead of equal power
    t_sample *x_in[2 * kXfadeMaxChannels];     // set A, then set B
    t_sample *x_out[kXfadeMaxChannels];
    t_sample x_cur[2 * kXfadeMaxChannels];     // this sample of every input
} t_xfade;

// Gains of a mix value: q = (m + 1) / 2 linear, (m + 1) / 8 equal power
// (A gets S(1/4 + q), B gets S(q)). The mix is held to -1..1; NaN reads as
// -1 (set A).
static inline void xfade_gains(const double *tab, t_float m, int lin, double *ga, double *gb)
{
    if (!(m >= -1)) m = -1;
    else if (m > 1) m = 1;
    if (lin)
    {
        double q = (m + 1.0f) * 0.5f;
        *ga = 1.0 - q;
        *gb = q;
    }
    else
    {
        t_float q = (m + 1.0f) * 0.125f;
        *ga = orvex_sintab_at(tab, 0.25 + q);
        *gb = orvex_sintab_at(tab, q);
    }
}

// Every input's sample is read before any output of that sample is written:
// inlets and outlets may share memory.
static t_int *xfade_perform(t_int *w)
{
    t_xfade *x = (t_xfade *)w[1];
    const int n = (int)w[2];
    const t_sample *mix = (const t_sample *)w[3];
    const int k = x->x_nch, lin = x->x_lin;
    t_sample *const *in = x->x_in;
    t_sample *const *out = x->x_out;
    t_sample *cur = x->x_cur;
    const double *tab = orvex_sine_table();
    t_float last = mix[0];
    double ga, gb;
    xfade_gains(tab, last, lin, &ga, &gb);
    for (int i = 0; i < n; i++)
    {
        t_float m = mix[i];
        for (int c = 0; c < 2 * k; c++) cur[c] = in[c][i];
        if (m != last)
        {
            last = m;
            xfade_gains(tab, m, lin, &ga, &gb);
        }
        for (int c = 0; c < k; c++) out[c][i] = (t_sample)(cur[c] * ga + cur[k + c] * gb);
    }
    return w + 4;
}

static void xfade_dsp(t_xfade *x, t_signal **sp)
{
    const int k = x->x_nch;
    for (int c = 0; c < 2 * k; c++) x->x_in[c] = sp[c]->s_vec;
    for (int c = 0; c < k; c++) x->x_out[c] = sp[2 * k + 1 + c]->s_vec;
    dsp_add(xfade_perform, 3, x, (t_int)sp[0]->s_n, sp[2 * k]->s_vec);
}

static void xfade_lin(t_xfade *x, t_floatarg f)
{
    x->x_lin = f != 0;
}

// An optional first symbol ("-lin" picks the linear law, any other is
// passed over), then k and, when a second number follows, the mix.
static void *xfade_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_xfade *x = (t_xfade *)pd_new(xfade_class);
    if (argc > 0 && argv[0].a_type == A_SYMBOL)
    {
        x->x_lin = argv[0].a_w.w_symbol == gensym("-lin");
        argc--, argv++;
    }
    t_float nums[2] = {1, 0};
    int nf = 0;
    for (; nf < argc && nf < 2 && argv[nf].a_type == A_FLOAT; nf++) nums[nf] = argv[nf].a_w.w_float;
    x->x_nch = orvex::clip_count(nums[0], 1, kXfadeMaxChannels);
    t_float mix = nf > 1 ? nums[1] : 0;
    if (mix < -1) mix = -1;
    else if (mix > 1) mix = 1;
    for (int c = 1; c < 2 * x->x_nch; c++) orvex::signal_inlet(&x->x_obj, 0);
    orvex::signal_inlet(&x->x_obj, mix);
    for (int c = 0; c < x->x_nch; c++) outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void xfade_tilde_setup(void)
{
    xfade_class = class_new(gensym("xfade~"), (t_newmethod)xfade_new, 0, sizeof(t_xfade),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(xfade_class, t_xfade, x_f);
    orvex::add_dsp(xfade_class, (t_method)xfade_dsp);
    class_addmethod(xfade_class, (t_method)xfade_lin, gensym("lin"), A_FLOAT, A_NULL);
}
