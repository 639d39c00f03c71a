// svfilter~: state-variable filter with four outputs at once (low-pass,
// high-pass, band-pass, notch). Frequency and resonance are read from the
// first sample of each block; a gentle cubic limit keeps the band state from
// running away at high resonance.
#include "orvex.h"

static t_class *svfilter_class;

struct t_svfilter
{
    t_object x_obj;
    t_inlet *x_freq_in, *x_reso_in;
    t_float x_wfactor;      // 2 pi / sample rate (pi / sample rate before the first dsp)
    t_float x_band, x_low;  // the two states
};

// F from the frequency sample: sin(w) between 0 and 1 (w up to pi / 2).
static inline t_float svfilter_f(t_float freq, t_float wfactor)
{
    t_float w = freq * wfactor;
    if (w < 0) return 0;
    if (w > (t_float)(M_PI / 2)) return 1;
    return sinf(w);
}

// Damping D from the resonance: 1 has none, 0 gives 1.44.
static inline t_float svfilter_d(t_float reso)
{
    t_float l = (1 - reso) * 1.2f;
    if (l < 0) return 0;
    if (l > 1.2f) return 1.44f;
    return l * l;
}

static t_int *svfilter_perform(t_int *w)
{
    t_svfilter *x = (t_svfilter *)w[1];
    const int n = (int)w[2];
    const t_sample *in = (t_sample *)w[3];
    const t_sample *fin = (t_sample *)w[4], *qin = (t_sample *)w[5];
    t_sample *lop = (t_sample *)w[6], *hip = (t_sample *)w[7];
    t_sample *bp = (t_sample *)w[8], *notch = (t_sample *)w[9];
    const t_float F = svfilter_f(fin[0], x->x_wfactor);
    const t_float D = svfilter_d(qin[0]);
    t_float b = x->x_band, lo = x->x_low;
    for (int i = 0; i < n; i++)
    {
        const t_sample xi = in[i];
        lo = lo + F * b;
        const t_float h = xi - lo - D * b;
        b = b + F * h;
        lop[i] = lo;
        hip[i] = h;
        bp[i] = b;
        notch[i] = h + lo;
        const t_float cube = b * b * b;
        b = (t_float)((double)b - (double)cube * 0.0001);
    }
    x->x_band = orvex::flush(b);
    x->x_low = orvex::flush(lo);
    return w + 10;
}

// Every DSP rebuild starts the filter from silence.
static void svfilter_dsp(t_svfilter *x, t_signal **sp)
{
    x->x_wfactor = (t_float)(2 * M_PI) / sp[0]->s_sr;
    x->x_band = x->x_low = 0;
    dsp_add(svfilter_perform, 9, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        sp[3]->s_vec, sp[4]->s_vec, sp[5]->s_vec, sp[6]->s_vec);
}

static void svfilter_clear(t_svfilter *x)
{
    x->x_band = x->x_low = 0;
}

// A number first is the frequency, a second number the resonance; anything
// else is ignored.
static void *svfilter_new(t_symbol *, int argc, t_atom *argv)
{
    t_svfilter *x = (t_svfilter *)pd_new(svfilter_class);
    t_float freq = 0, reso = 0.01f;
    if (argc > 0 && argv[0].a_type == A_FLOAT)
    {
        freq = argv[0].a_w.w_float;
        if (argc > 1 && argv[1].a_type == A_FLOAT) reso = argv[1].a_w.w_float;
    }
    x->x_wfactor = (t_float)M_PI / sys_getsr();
    x->x_freq_in = orvex::signal_inlet(&x->x_obj, freq);
    x->x_reso_in = orvex::signal_inlet(&x->x_obj, reso);
    for (int k = 0; k < 4; k++) outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void svfilter_tilde_setup(void)
{
    svfilter_class = class_new(gensym("svfilter~"), (t_newmethod)svfilter_new, 0,
        sizeof(t_svfilter), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(svfilter_class, (t_method)svfilter_dsp);
    orvex::signal_only_main_inlet(svfilter_class);
    class_addmethod(svfilter_class, (t_method)svfilter_clear, gensym("clear"), A_NULL);
}
