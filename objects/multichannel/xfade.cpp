// xfade~: crossfades between two sets of k signals by a mix signal from -1
// (set A alone) to 1 (set B alone), with an equal-power law (the cosine and
// sine of a quarter turn) or a linear one.
#include "orvex.h"
#include "orvex_simd.h"
#include "xfade_common.h"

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

// Every input's sample is read before any output of that sample is written:
// inlets and outlets may share memory. The gains are found again (by the law
// of xfade::mix_gains, for one sample) only when the mix changes.
static t_int *xfade_perform(t_int *w)
{
    t_xfade *x = (t_xfade *)w[1];
    const int n = (int)w[2];
    const t_sample *mix = (const t_sample *)w[3];
    const int k = x->x_nch, lin = x->x_lin;
    t_sample *const *in = x->x_in;
    t_sample *const *out = x->x_out;
    t_sample *cur = x->x_cur;
    t_float last = mix[0];
    double ga, gb;
    xfade::mix_gains(&last, 1, lin, &ga, &gb);
    for (int i = 0; i < n; i++)
    {
        t_float m = mix[i];
        for (int c = 0; c < 2 * k; c++) cur[c] = in[c][i];
        if (m != last)
        {
            last = m;
            xfade::mix_gains(&m, 1, lin, &ga, &gb);
        }
        for (int c = 0; c < k; c++) out[c][i] = (t_sample)(cur[c] * ga + cur[k + c] * gb);
    }
    return w + 4;
}

// Samples whose gains are found before they are applied.
constexpr int kChunk = 64;

// When no outlet shares memory with another channel's inputs (an outlet on
// its own channel's A or B is fine: each output sample reads only that
// sample; one on the mix too: a stretch's gains are found before any of its
// output is written), a stretch's gains are found at once and applied
// channel by channel.
ORVEX_BODY t_int *xfade_apart_body(t_int *w)
{
    t_xfade *x = (t_xfade *)w[1];
    const int n = (int)w[2];
    const t_sample *mix = (const t_sample *)w[3];
    const int k = x->x_nch, lin = x->x_lin;
    t_sample *const *in = x->x_in;
    t_sample *const *out = x->x_out;
    double ga[kChunk], gb[kChunk];
    for (int c0 = 0; c0 < n; c0 += kChunk)
    {
        const int len = n - c0 < kChunk ? n - c0 : kChunk;
        xfade::mix_gains(mix + c0, len, lin, ga, gb);
        for (int c = 0; c < k; c++)
        {
            const t_sample *a = in[c] + c0, *b = in[k + c] + c0;
            t_sample *o = out[c] + c0;
            for (int i = 0; i < len; i++) o[i] = (t_sample)(a[i] * ga[i] + b[i] * gb[i]);
        }
    }
    return w + 4;
}

ORVEX_PERFORM_VARIANTS(xfade_perform_apart, xfade_apart_body)

static void xfade_dsp(t_xfade *x, t_signal **sp)
{
    const int k = x->x_nch;
    t_sample *mix = sp[2 * k]->s_vec;
    for (int c = 0; c < 2 * k; c++) x->x_in[c] = sp[c]->s_vec;
    for (int c = 0; c < k; c++) x->x_out[c] = sp[2 * k + 1 + c]->s_vec;
    bool apart = true;
    for (int c = 0; c < k; c++)
    {
        for (int d = 0; d < k; d++)
            if (d != c && (x->x_out[c] == x->x_in[d] || x->x_out[c] == x->x_in[k + d]))
                apart = false;
    }
    dsp_add(apart ? ORVEX_PERFORM(xfade_perform_apart) : xfade_perform, 3, x, (t_int)sp[0]->s_n, mix);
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
