// resonator2~: complex one-pole resonator. The excitation drives a state
// turning by the frequency each sample and shrinking by 60 dB over the decay
// time; the real and imaginary parts go out.
#include "orvex_vmath.h"

static t_class *resonator2_class;

struct t_resonator2
{
    t_object x_obj;
    t_inlet *x_exc_in, *x_decay_in;
    t_float x_freq;         // main inlet value
    int x_n;
    double x_wfactor;       // 2 pi / sample rate
    double x_msfactor;      // samples per millisecond
    double x_re, x_im;
    // coefficients of the last frequency and decay (recomputed on a change)
    double x_cf, x_ct, x_c, x_s, x_r;
    int x_valid;
};

// One sample: the state turned by (c, s), shrunk by r, plus the excitation.
__attribute__((always_inline)) static inline void resonator2_step(double c, double s, double r,
    double xi, double &re, double &im)
{
    const double nre = r * (c * re - s * im) + xi;
    const double nim = r * (c * im + s * re);
    re = nre, im = nim;
}

// A block whose frequency and decay hold the cached values runs the
// recursion alone. Otherwise chunk by chunk: where the frequency (the decay)
// moved within a chunk, its turn (radius, which shrinks the state by 60 dB,
// ln 1000, in t milliseconds: e^(-ln 1000 / (t samples per ms)), 0 for t = 0)
// for every sample from the vector maths, otherwise the cached one. Each is a
// function of its own input alone.
template <bool V3>
ORVEX_BODY t_int *resonator2_body(t_int *w)
{
    constexpr int kChunk = orvex::vmath::kChunk;
    t_resonator2 *x = (t_resonator2 *)w[1];
    const int n = (int)w[2];
    const t_sample *fin = (t_sample *)w[3], *xin = (t_sample *)w[4], *tin = (t_sample *)w[5];
    t_sample *reout = (t_sample *)w[6], *imout = (t_sample *)w[7];
    const double wfactor = x->x_wfactor, msfactor = x->x_msfactor;
    double re = x->x_re, im = x->x_im;
    double cf = x->x_cf, ct = x->x_ct, c = x->x_c, s = x->x_s, r = x->x_r;
    int valid = x->x_valid;
    // (compared as samples, many to a vector: the cached values came from
    // samples, and one that did not is never taken as held)
    const t_sample cfs = (t_sample)cf, cts = (t_sample)ct;
    int held = valid && (double)cfs == cf && (double)cts == ct;
    for (int i = 0; i < n; i++) held &= (fin[i] == cfs) & (tin[i] == cts);
    if (held)
        for (int i = 0; i < n; i++)
        {
            resonator2_step(c, s, r, xin[i], re, im);
            reout[i] = (t_sample)re;
            imout[i] = (t_sample)im;
        }
    double cs[kChunk], ss[kChunk], rs[kChunk];
    for (int c0 = 0; c0 < n && !held; c0 += kChunk)
    {
        const int len = n - c0 < kChunk ? n - c0 : kChunk;
        const t_sample *f = fin + c0, *t = tin + c0;
        int fheld = valid, theld = valid;
        for (int i = 0; i < len; i++) fheld &= (double)f[i] == cf;
        for (int i = 0; i < len; i++) theld &= (double)t[i] == ct;
        if (fheld)
            for (int i = 0; i < len; i++) cs[i] = c, ss[i] = s;
        else
        {
            for (int i = 0; i < len; i++) rs[i] = (double)f[i] * wfactor;
            orvex::vmath::fast_sincos<V3>(rs, ss, cs, len);
            cf = f[len - 1], c = cs[len - 1], s = ss[len - 1];
        }
        if (theld)
            for (int i = 0; i < len; i++) rs[i] = r;
        else
        {
            for (int i = 0; i < len; i++) rs[i] = -6.907755278982137 / ((double)t[i] * msfactor);
            orvex::vmath::exp<V3>(rs, rs, len);
            ct = t[len - 1], r = rs[len - 1];
        }
        valid = 1;
        for (int i = 0; i < len; i++)
        {
            resonator2_step(cs[i], ss[i], rs[i], xin[c0 + i], re, im);
            reout[c0 + i] = (t_sample)re;
            imout[c0 + i] = (t_sample)im;
        }
    }
    x->x_re = re, x->x_im = im;
    x->x_cf = cf, x->x_ct = ct, x->x_c = c, x->x_s = s, x->x_r = r;
    x->x_valid = n > 0 ? 1 : valid;
    return w + 8;
}

ORVEX_PERFORM_VARIANTS_T(resonator2_perform, resonator2_body)

static void resonator2_dsp(t_resonator2 *x, t_signal **sp)
{
    x->x_n = sp[0]->s_n;
    x->x_wfactor = 2.0 * M_PI / sp[0]->s_sr;
    x->x_msfactor = sp[0]->s_sr * 0.001;
    x->x_valid = 0;
    dsp_add(ORVEX_PERFORM(resonator2_perform), 7, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec,
        sp[2]->s_vec, sp[3]->s_vec, sp[4]->s_vec);
}

static void resonator2_clear(t_resonator2 *x)
{
    x->x_re = x->x_im = 0.0;
}

// Frequency (1) and decay time (0); a non-number reads as 0.
static void *resonator2_new(t_symbol *, int argc, t_atom *argv)
{
    t_resonator2 *x = (t_resonator2 *)pd_new(resonator2_class);
    x->x_freq = argc > 0 ? atom_getfloat(argv) : 1;
    const t_float decay = argc > 1 ? atom_getfloat(argv + 1) : 0;
    x->x_exc_in = inlet_new(&x->x_obj, &x->x_obj.ob_pd, &s_signal, &s_signal);
    x->x_decay_in = orvex::signal_inlet(&x->x_obj, decay);
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void resonator2_free(t_resonator2 *x)
{
    inlet_free(x->x_exc_in);
    inlet_free(x->x_decay_in);
}

ORVEX_EXPORT void resonator2_tilde_setup(void)
{
    resonator2_class = class_new(gensym("resonator2~"), (t_newmethod)resonator2_new,
        (t_method)resonator2_free, sizeof(t_resonator2), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(resonator2_class, (t_method)resonator2_dsp);
    CLASS_MAINSIGNALIN(resonator2_class, t_resonator2, x_freq);
    class_addmethod(resonator2_class, (t_method)resonator2_clear, gensym("clear"), A_NULL);
}
