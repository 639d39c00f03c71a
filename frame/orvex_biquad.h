// Direct-form-I two-pole recursion shared by the band, shelf and all-pass
// filters: the memory and coefficients live in the instance, the perform
// routine runs them through locals and recomputes coefficients only in the
// samples where a parameter changed.
#pragma once

#include "orvex.h"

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
// sample differs from the cached one. in and out may be the same vector.
template <class Update>
inline void biquad_run(biquad *q, int n, const t_sample *in, t_sample *out, Update update)
{
    double x1 = q->x1, x2 = q->x2, y1 = q->y1, y2 = q->y2;
    double c[5] = {q->b0, q->b1, q->b2, q->a1, q->a2};
    for (int i = 0; i < n; i++)
    {
        update(i, c);
        double x = in[i];
        double y = c[0] * x + c[1] * x1 + c[2] * x2 + c[3] * y1 + c[4] * y2;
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
// hold still: no per-sample parameter test, which would keep the loop from
// the recursion's own speed.
inline void biquad_run_fixed(biquad *q, int n, const t_sample *in, t_sample *out)
{
    biquad_run(q, n, in, out, [](int, double *) {});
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
    int mode;               // 0 Q, 1 bandwidth, 2 decay time
    int bypass;
};

// A band filter's own numerator for w and a Q of at least 1e-6, given the
// shared pole part: alpha = sin w / (2Q), cos w and 1 + alpha.
typedef void (*band_numerator)(double *c, double q, double alpha, double cosw, double onealpha);

template <band_numerator Num>
inline void band_coefs(band_filter *b, double *c, double freq, double reso)
{
    double w = freq * b->pi_over_nyq, sinw = sin(w);
    double q = band_q(reso, w, sinw, freq, b->mode);
    if (q < 1e-6)
    {
        c[0] = 1.0;
        c[1] = c[2] = c[3] = c[4] = 0.0;
        return;
    }
    double alpha = sinw / (2.0 * q), cosw = cos(w), onealpha = 1.0 + alpha;
    c[3] = 2.0 * cosw / onealpha;
    c[4] = (alpha - 1.0) / onealpha;
    Num(c, q, alpha, cosw, onealpha);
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
}

// One block: frequency clipped to [1e-6, Nyquist - 1e-6], resonance unclipped,
// coefficients recomputed where either differs from its cached value.
template <band_numerator Num>
inline void band_block(band_filter *b, int n, const t_sample *in, const t_sample *fin,
    const t_sample *rin, t_sample *out)
{
    if (b->bypass)
    {
        copy_block(in, out, n);
        return;
    }
    const double lo = 1e-6, hi = (double)b->nyq - 1e-6;
    double freq = b->freq, reso = b->reso;
    // parameters held at their cached values all block long: the bare recursion
    if (n > 0 && block_constant(fin, n) && block_constant(rin, n) &&
        clip_freq(fin[0], lo, hi) == freq && (double)rin[0] == reso)
    {
        biquad_run_fixed(&b->q, n, in, out);
        return;
    }
    biquad_run(&b->q, n, in, out, [&](int i, double *c) {
        double f = clip_freq(fin[i], lo, hi), r = rin[i];
        if (f != freq || r != reso)
        {
            freq = f;
            reso = r;
            band_coefs<Num>(b, c, f, r);
        }
    });
    b->freq = freq;
    b->reso = reso;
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
    band_filter x_f;
};

template <band_numerator Num>
inline t_int *band_perform(t_int *w)
{
    band_object *x = (band_object *)w[1];
    band_block<Num>(&x->x_f, (int)w[2], (t_sample *)w[3], (t_sample *)w[4],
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
