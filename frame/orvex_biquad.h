// Direct-form-I two-pole recursion shared by the band, shelf and all-pass
// filters: the memory and coefficients live in the instance, the perform
// routine runs them through locals and recomputes coefficients only in the
// samples where a parameter changed.
#pragma once

#include "orvex.h"
#include "orvex_shared.h"
#include "orvex_vmath.h"

namespace orvex {

struct biquad
{
    double x1, x2, y1, y2;          // memory
    double b0, b1, b2, a1, a2;      // y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2
};

inline void biquad_clear(biquad *q)
{
    q->x1 = q->x2 = q->y1 = q->y2 = 0.0;
}

inline void biquad_passthrough(biquad *q)
{
    q->b0 = 1.0;
    q->b1 = q->b2 = q->a1 = q->a2 = 0.0;
}

// Frequency clip of the band filters: first raised to lo, then lowered to hi;
// a NaN passes (and, never comparing equal, recomputes every sample).
inline double clip_freq(double f, double lo, double hi)
{
    if (f < lo) f = lo;
    if (f > hi) f = hi;
    return f;
}

// Runs one block. update(i, c) sees sample i before the recursion and may
// rewrite the coefficients c[0..4] = b0, b1, b2, a1, a2 when a parameter
// sample differs from the cached one. in and out may be the same vector. The
// a1 y1 term, the only one on the path from one output to the next, is added
// last, so that a sample waits for one multiply-add of the one before (with
// FMA, one fused operation) rather than a chain of sums.
template <class Update>
inline void biquad_run(biquad *q, int n, const t_sample *in, t_sample *out, Update update)
{
    double x1 = q->x1, x2 = q->x2, y1 = q->y1, y2 = q->y2;
    double c[5] = {q->b0, q->b1, q->b2, q->a1, q->a2};
    for (int i = 0; i < n; i++)
    {
        update(i, c);
        double x = in[i];
        double y = (c[0] * x + c[1] * x1 + c[2] * x2 + c[4] * y2) + c[3] * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = (t_sample)y;
    }
    q->x1 = x1, q->x2 = x2, q->y1 = y1, q->y2 = y2;
    q->b0 = c[0], q->b1 = c[1], q->b2 = c[2], q->a1 = c[3], q->a2 = c[4];
}

// The recursion with the stored coefficients, for blocks whose parameters
// hold still: no per-sample parameter test, coefficients in registers.
__attribute__((always_inline)) inline void biquad_run_fixed(biquad *q, int n, const t_sample *in, t_sample *out)
{
    double x1 = q->x1, x2 = q->x2, y1 = q->y1, y2 = q->y2;
    const double b0 = q->b0, b1 = q->b1, b2 = q->b2, a1 = q->a1, a2 = q->a2;
    for (int i = 0; i < n; i++)
    {
        double x = in[i];
        double y = (b0 * x + b1 * x1 + b2 * x2 + a2 * y2) + a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = (t_sample)y;
    }
    q->x1 = x1, q->x2 = x2, q->y1 = y1, q->y2 = y2;
}

// True when every sample of v equals v[0] (a NaN never does): an unconnected
// parameter inlet, or a control value turned into a signal.
inline bool block_constant(const t_sample *v, int n)
{
    const t_sample v0 = v[0];
    int same = 1;
    for (int i = 1; i < n; i++) same &= v[i] == v0;
    return same && v0 == v0;
}

// Bypassed block: the input goes out unchanged, memory and coefficients stay.
inline void copy_block(const t_sample *in, t_sample *out, int n)
{
    if (in != out) memmove(out, in, (size_t)n * sizeof(t_sample));
}

// Q of the band filters from the resonance value r: 0 Q, 1 bandwidth in
// octaves, 2 decay time in ms to fall by 60 dB.
inline double band_q(double r, double w, double sinw, double freq, int mode)
{
    if (mode == 1)
    {
        double bw = r < 1e-6 ? 1e-6 : r;
        return 1.0 / (2.0 * sinh(0.34657359027997264 * bw * w / sinw));
    }
    if (mode == 2) return r * freq * M_PI / 6907.755278982137;
    return r;
}

// State common to the two-pole band filters (resonant~, bandpass~,
// bandstop~, allpass.2nd~): memory, coefficients, the parameter values they
// were computed from, the rate, the resonance mode and the bypass flag.
struct band_filter
{
    biquad q;
    double freq, reso;      // cached frequency (Hz) and resonance value
    t_float nyq;            // half the sample rate
    double pi_over_nyq;
    double cycles_per_hz;   // 0.5 / nyq: a frequency in cycles per sample
    int mode;               // 0 Q, 1 bandwidth, 2 decay time
    int bypass;
    // No signal reaches the frequency (resonance) inlet: its vector is the
    // inlet's float all block long, so the block needs no test (set at dsp;
    // 0, test every block, until then).
    int fconst, rconst;
};

// A band filter's own numerator for w and a Q of at least 1e-6, given the
// shared pole part: alpha = sin w / (2Q), cos w and inv = 1 / (1 + alpha).
typedef void (*band_numerator)(double *c, double q, double alpha, double cosw, double inv);

// sin w and cos w come from one evaluation of the frame's sine (w in cycles
// is freq / sample rate), and the five divisions by 1 + alpha are one
// reciprocal and five products: an audio-rate frequency costs a few dozen
// arithmetic operations per sample and no library call (outside the
// bandwidth mode's sinh).
template <band_numerator Num>
inline void band_coefs(band_filter *b, double *c, double freq, double reso)
{
    double w = freq * b->pi_over_nyq, sinw, cosw;
    orvex_sincos2pi(freq * b->cycles_per_hz, &sinw, &cosw);
    double q = band_q(reso, w, sinw, freq, b->mode);
    if (q < 1e-6)
    {
        c[0] = 1.0;
        c[1] = c[2] = c[3] = c[4] = 0.0;
        return;
    }
    double alpha = sinw / (2.0 * q), inv = 1.0 / (1.0 + alpha);
    c[3] = 2.0 * cosw * inv;
    c[4] = (alpha - 1.0) * inv;
    Num(c, q, alpha, cosw, inv);
}

// Recomputes the stored coefficients from the cached parameters (after a
// mode switch, a rate change or at creation).
template <band_numerator Num>
inline void band_update(band_filter *b)
{
    double c[5];
    band_coefs<Num>(b, c, b->freq, b->reso);
    b->q.b0 = c[0], b->q.b1 = c[1], b->q.b2 = c[2], b->q.a1 = c[3], b->q.a2 = c[4];
}

inline void band_set_rate(band_filter *b, t_float sr)
{
    b->nyq = sr * 0.5f;
    b->pi_over_nyq = M_PI / (double)b->nyq;
    b->cycles_per_hz = 0.5 / (double)b->nyq;
}

// Coefficients of a band filter over a run of samples, one set per sample,
// into c[0..4][i]: vector loops (sine, reciprocal and selects, no branch; the
// bandwidth mode's sinh from the vector maths). The coefficients
// are a function of the clipped frequency and the resonance alone, so
// computing them where neither changed gives what the cache held.
constexpr int kBandChunk = 64;

// One sample's coefficients into column i of c, from cos w, Q and
// alpha = sin w / (2Q).
template <band_numerator Num>
__attribute__((always_inline)) inline void band_coefs_alpha(double (*c)[kBandChunk], int i,
    double cosw, double q, double alpha)
{
    double inv = 1.0 / (1.0 + alpha);
    double k[5];
    k[3] = 2.0 * cosw * inv;
    k[4] = (alpha - 1.0) * inv;
    Num(k, q, alpha, cosw, inv);
    // below a Q of 1e-6 the filter passes its input
    bool pass = q < 1e-6;
    c[0][i] = pass ? 1.0 : k[0];
    c[1][i] = pass ? 0.0 : k[1];
    c[2][i] = pass ? 0.0 : k[2];
    c[3][i] = pass ? 0.0 : k[3];
    c[4][i] = pass ? 0.0 : k[4];
}

// The same from sin w, cos w and Q.
template <band_numerator Num>
__attribute__((always_inline)) inline void band_coefs_at(double (*c)[kBandChunk], int i,
    double sinw, double cosw, double q)
{
    band_coefs_alpha<Num>(c, i, cosw, q, sinw / (2.0 * q));
}

template <band_numerator Num, bool V3>
__attribute__((always_inline)) inline void band_coefs_run(const band_filter *b, int len, const t_sample *fin,
    const t_sample *rin, double lo, double hi, double (*c)[kBandChunk])
{
    const double cph = b->cycles_per_hz;
    if (b->mode == 1)
    {
        // the bandwidth's Q, 1 / (2 sinh(ln 2 / 2 bw w / sin w)), with the
        // sinh over the whole run
        const double pon = b->pi_over_nyq;
        double sw[kBandChunk], cw[kBandChunk], qs[kBandChunk];
        for (int i = 0; i < len; i++)
        {
            const double freq = clip_freq(fin[i], lo, hi), r = rin[i];
            orvex_sincos2pi(freq * cph, &sw[i], &cw[i]);
            const double bw = r < 1e-6 ? 1e-6 : r;
            qs[i] = 0.34657359027997264 * bw * (freq * pon) / sw[i];
        }
        vmath::sinh<V3>(qs, qs, len);
        // alpha = sin w / (2Q) is sin w times that sinh: no second division
        for (int i = 0; i < len; i++)
            band_coefs_alpha<Num>(c, i, cw[i], 0.5 / qs[i], sw[i] * qs[i]);
        return;
    }
    const double t60 = b->mode == 2 ? M_PI / 6907.755278982137 : 0.0;
    const int mode = b->mode;
    for (int i = 0; i < len; i++)
    {
        double freq = clip_freq(fin[i], lo, hi), r = rin[i];
        double sinw, cosw;
        orvex_sincos2pi(freq * cph, &sinw, &cosw);
        band_coefs_at<Num>(c, i, sinw, cosw, mode == 2 ? r * freq * t60 : r);
    }
}

// The recursion over per-sample coefficients.
__attribute__((always_inline)) inline void biquad_run_coefs(biquad *q, int n, const t_sample *in, t_sample *out,
    const double (*c)[kBandChunk])
{
    double x1 = q->x1, x2 = q->x2, y1 = q->y1, y2 = q->y2;
    for (int i = 0; i < n; i++)
    {
        double x = in[i];
        double y = (c[0][i] * x + c[1][i] * x1 + c[2][i] * x2 + c[4][i] * y2) + c[3][i] * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = (t_sample)y;
    }
    q->x1 = x1, q->x2 = x2, q->y1 = y1, q->y2 = y2;
    if (n > 0)
        q->b0 = c[0][n - 1], q->b1 = c[1][n - 1], q->b2 = c[2][n - 1], q->a1 = c[3][n - 1],
        q->a2 = c[4][n - 1];
}

// One block: frequency clipped to [1e-6, Nyquist - 1e-6], resonance unclipped.
// Parameters held at their cached values all block long run the bare
// recursion; otherwise each chunk gets its coefficients first, then runs.
template <band_numerator Num, bool V3>
__attribute__((always_inline)) inline void band_block(band_filter *b, int n, const t_sample *in, const t_sample *fin,
    const t_sample *rin, t_sample *out)
{
    if (b->bypass)
    {
        copy_block(in, out, n);
        return;
    }
    const double lo = 1e-6, hi = (double)b->nyq - 1e-6;
    if (n > 0 && (b->fconst || block_constant(fin, n)) && (b->rconst || block_constant(rin, n)) &&
        clip_freq(fin[0], lo, hi) == b->freq && (double)rin[0] == b->reso)
    {
        biquad_run_fixed(&b->q, n, in, out);
        return;
    }
    double c[5][kBandChunk];
    for (int c0 = 0; c0 < n; c0 += kBandChunk)
    {
        const int len = n - c0 < kBandChunk ? n - c0 : kBandChunk;
        band_coefs_run<Num, V3>(b, len, fin + c0, rin + c0, lo, hi, c);
        biquad_run_coefs(&b->q, len, in + c0, out + c0, c);
    }
    if (n > 0)
    {
        b->freq = clip_freq(fin[n - 1], lo, hi);
        b->reso = rin[n - 1];
    }
}

// Creation arguments: "-bw" (and "-t60" where allowed) before any number, then
// frequency and resonance. Returns false on improper arguments.
inline bool band_args(band_filter *b, int argc, const t_atom *argv, bool t60,
    t_float reso_default)
{
    t_float nums[2] = {1e-6f, reso_default};
    t_symbol *bw = gensym("-bw"), *t60sym = gensym("-t60");
    int mode = 0;
    int n = parse_args(argc, argv, nums, 2, [&](t_symbol *s, const t_atom *, int) {
        if (s == bw) mode = 1;
        else if (t60 && s == t60sym) mode = 2;
        else return -1;
        return 0;
    });
    if (n < 0) return false;
    b->mode = mode;
    b->freq = nums[0];
    b->reso = nums[1];
    band_set_rate(b, sys_getsr());
    return true;
}

// The instance record of the four band filters: input (signal only),
// frequency and resonance signal inlets, one signal outlet.
struct band_object
{
    t_object x_obj;
    t_inlet *x_freq_in;
    t_inlet *x_reso_in;
    t_outlet *x_out;
    t_glist *x_canvas;      // where the inlets' connections are looked up
    band_filter x_f;
};

// The perform body, compiled into each filter's perform variants
// (ORVEX_PERFORM_VARIANTS_T through a body of each filter's own).
template <band_numerator Num, bool V3>
__attribute__((always_inline)) inline t_int *band_perform(t_int *w)
{
    band_object *x = (band_object *)w[1];
    band_block<Num, V3>(&x->x_f, (int)w[2], (t_sample *)w[3], (t_sample *)w[4],
        (t_sample *)w[5], (t_sample *)w[6]);
    return w + 7;
}

// dsp: recompute when the Nyquist frequency changed, then add the routine.
template <band_numerator Num>
inline void band_dsp(band_object *x, t_signal **sp, t_perfroutine perform)
{
    if (sp[0]->s_sr * 0.5f != x->x_f.nyq)
    {
        band_set_rate(&x->x_f, sp[0]->s_sr);
        band_update<Num>(&x->x_f);
    }
    x->x_f.fconst = !orvex_magic_inlet_connection(&x->x_obj, x->x_canvas, 1, &s_signal);
    x->x_f.rconst = !orvex_magic_inlet_connection(&x->x_obj, x->x_canvas, 2, &s_signal);
    dsp_add(perform, 6, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        sp[3]->s_vec);
}

// "q", "bw", "t60": switch the mode and recompute at once from the cache.
template <band_numerator Num>
inline void band_set_mode(band_object *x, int mode)
{
    x->x_f.mode = mode;
    band_update<Num>(&x->x_f);
}

// Constructor body: arguments (or the "improper args" error and no object),
// coefficients from the creation values, two preset signal inlets, the outlet.
template <band_numerator Num>
inline void *band_new(t_class *c, const char *name, int argc, t_atom *argv, bool t60,
    t_float reso_default)
{
    band_object *x = (band_object *)pd_new(c);
    if (!band_args(&x->x_f, argc, argv, t60, reso_default))
    {
        improper_args(x, name);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    band_update<Num>(&x->x_f);
    x->x_canvas = canvas_getcurrent();
    x->x_freq_in = signal_inlet(&x->x_obj, x->x_f.freq);
    x->x_reso_in = signal_inlet(&x->x_obj, x->x_f.reso);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

inline void band_clear(band_object *x)
{
    biquad_clear(&x->x_f.q);
}

inline void band_bypass(band_object *x, t_floatarg f)
{
    x->x_f.bypass = (f != 0);
}

} // namespace orvex
