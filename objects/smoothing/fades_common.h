// Shared by the gate-driven fades autofade.mc~ and autofade2.mc~ and by
// fader~: the seven fade curves by name, the fade that follows a gate
// signal's edges, and the parts of the two gate-driven fades' records and
// dsp methods they have in common.
#pragma once

#include "orvex.h"
#include "orvex_simd.h"

#include <float.h>

namespace fades {

// Curve names in the order of their numbers (0 "quartic" ... 6 "hann").
static inline const char *curve_name(int type)
{
    static const char *const names[ORVEX_FADE_NTYPES] = {"quartic", "lin", "linsin", "sqrt",
        "sin", "hannsin", "hann"};
    return names[type];
}

// The number of a curve name, or "quartic" (0) for any other symbol.
static inline int curve_of(t_symbol *s)
{
    for (int t = 0; t < ORVEX_FADE_NTYPES; t++)
        if (s == gensym(curve_name(t))) return t;
    return ORVEX_FADE_QUARTIC;
}

// One method per curve name, each selecting its curve in the member `type`
// of the object. Registered with add_curve_methods.
template <class T, int Type>
void curve_method(T *x)
{
    x->x_type = Type;
}

template <class T>
void add_curve_methods(t_class *c)
{
    class_addmethod(c, (t_method)curve_method<T, 0>, gensym(curve_name(0)), A_NULL);
    class_addmethod(c, (t_method)curve_method<T, 1>, gensym(curve_name(1)), A_NULL);
    class_addmethod(c, (t_method)curve_method<T, 2>, gensym(curve_name(2)), A_NULL);
    class_addmethod(c, (t_method)curve_method<T, 3>, gensym(curve_name(3)), A_NULL);
    class_addmethod(c, (t_method)curve_method<T, 4>, gensym(curve_name(4)), A_NULL);
    class_addmethod(c, (t_method)curve_method<T, 5>, gensym(curve_name(5)), A_NULL);
    class_addmethod(c, (t_method)curve_method<T, 6>, gensym(curve_name(6)), A_NULL);
}

// ---- gate-driven fade --------------------------------------------------------

// Longest fade in samples (about 6 hours at 48 kHz).
constexpr double kMaxLen = 1073741824.0;

// A fade time in ms as a whole number of samples, trunc(ms * rate / 1000 + 0.5);
// negative times and NaN give 0.
static inline int fade_len(t_float ms, t_float khz)
{
    if (!(ms > 0)) return 0;
    double s = (double)(ms * khz) + 0.5;
    if (!(s < kMaxLen)) return (int)kMaxLen;
    return (int)s;
}

// The fade state: a phase from 0 (closed) to 1 (open) read through the
// curve. The gain leaves from the gain reached at the latest gate edge
// (start) and goes to the gate's value at that edge (opening) or to 0
// (closing), so a fade turned back halfway goes on from where it was.
struct state
{
    int steps;          // steps still to go
    int len;            // the running fade's length (its steps in all)
    int opening;        // the gate is open (the fade goes up)
    double inc;         // phase step, + opening, - closing, 0 for no length
    double phase;
    t_float lastgate;   // the previous gate sample
    t_float lastv;      // the last curve value
    t_float gain;       // the last gain
    t_float start;      // the gain at the latest edge
    t_float edge;       // the gate's value at the latest opening edge
};

// A fade's phases and curve values, found once for a fade length: a fade
// from an edge always takes the same steps (from 0 up by 1 / length, or
// from 1 down), so its samples read them from here instead of adding the
// step to the phase sample by sample. phase[j] is the phase after j steps,
// v[j] the curve value there for the curve `type` (-1: not read yet; the
// values are read again, once, by the first fade after a change of curve,
// at most kRampMax + 1 reads). Lengths above kRampMax keep no table and
// run step by step, as does a fade whose length the table no longer holds
// (the time changed during it).
constexpr int kRampMax = 8192;
struct ramp
{
    int len;            // the length held (0: none)
    int type;
    double *phase;      // len + 1 phases, then len + 1 values
    t_float *v;
};

static inline void ramp_free(ramp &r)
{
    if (r.phase)
        freebytes(r.phase, (size_t)(r.len + 1) * (sizeof(double) + sizeof(t_float)));
    r.phase = nullptr;
    r.v = nullptr;
    r.len = 0;
}

// The table of a fade of len steps, opening (from 0) or closing (from 1);
// made outside the perform routine (it allocates).
static inline void ramp_set(ramp &r, int len, bool opening)
{
    if (r.len == len && r.phase) return;
    ramp_free(r);
    if (len < 1 || len > kRampMax) return;
    void *mem = getbytes((size_t)(len + 1) * (sizeof(double) + sizeof(t_float)));
    if (!mem) return;
    r.phase = (double *)mem;
    r.v = (t_float *)(r.phase + len + 1);
    r.len = len;
    r.type = -1;
    const double inc = opening ? 1.0 / len : -1.0 / len;
    double phase = opening ? 0.0 : 1.0;
    for (int j = 0; j <= len; j++) r.phase[j] = phase, phase += inc;
}

// The values of the table for a curve (when the curve changed since).
static inline void ramp_values(ramp &r, const double *curve, int type)
{
    if (r.type == type) return;
    for (int j = 0; j <= r.len; j++) r.v[j] = (t_float)orvex_curve_at(curve, r.phase[j]);
    r.type = type;
}

// The curve at p as orvex_curve_at reads it, without its branches: a
// phase clipped to [0, 1] (NaN as 0) reads the ends exactly, the table's
// last two points both being the end value. A loop of these runs in vector
// lanes, the table read by gathers.
ORVEX_BODY double curve_read(const double *curve, double p)
{
    p = p > 0.0 ? p : 0.0;
    p = p < 1.0 ? p : 1.0;
    const double x = p * ORVEX_CURVE_SIZE;
    const int k = (int)x;
    const double f = x - k;
    return curve[k] + (curve[k + 1] - curve[k]) * f;
}

// Gains of m samples read from the curve at the phases ph[], towards the
// gate's value at the opening edge (opening) or towards 0.
template <bool opening>
ORVEX_BODY void ramp_gains(const double *curve, const double *ph, t_sample *out, int m,
    t_float start, t_float edge)
{
    const t_float span = edge - start;
    for (int t = 0; t < m; t++)
    {
        const t_float v = (t_float)curve_read(curve, ph[t]);
        out[t] = opening ? start + span * v : start * v;
    }
}

// Gains of one block of the gate signal into gains[]. An opening edge is a
// gate above 0 after one at or below 0, a closing edge the reverse (a NaN
// gate counts as closed). The gain rises to the gate's value at the opening
// (a gate of 2 doubles the signal); an infinite gate counts as the largest
// float, so that the gain, which the next edge starts from, stays finite.
// At an edge the fade starts from the gain reached, not from the curve
// value: from the curve value the gain would jump whenever a fade is turned
// back twice or the gate is not 1. advance_first: the phase moves before the
// curve is read (autofade2.mc~: a length of 0 switches at the edge sample)
// rather than after it (autofade.mc~: the edge sample reads the curve at 0
// or 1).
//
// The block runs in stretches between edges: while a fade runs, its gains
// from the table of its length (ramp), or else its phases (each the one
// before plus the increment, in order) and then their gains in one pass;
// once it has ended, one gain fills the rest of the stretch.
// Returns true, with the gain in *one and gains[] left as it was, when no
// fade runs and no edge comes in the whole block. ramps[0] and ramps[1] are
// the tables of the opening and the closing fades.
template <bool advance_first>
ORVEX_BODY bool gains(state *st, ramp *ramps, const double *curve, int type,
    const t_sample *gate, t_sample *gains, int n, int lenin, int lenout, t_float *one)
{
    int steps = st->steps, opening = st->opening, len = st->len;
    double inc = st->inc, phase = st->phase;
    t_float h = st->lastgate, v = st->lastv, gain = st->gain, start = st->start,
            edge = st->edge;
    // no fade running and no edge in the block: one gain for all of it
    if (steps == 0 && phase == (opening ? 1.0 : 0.0))
    {
        const bool open = h > 0;
        int same = 1;
        for (int i = 0; i < n; i++) same &= (gate[i] > 0) == open;
        if (same)
        {
            v = (t_float)orvex_curve_at(curve, phase);
            gain = opening ? start + (edge - start) * v : start * v;
            *one = gain;
            const t_float g = gate[n - 1];
            st->lastgate = g > 0 ? g : 0;
            st->lastv = v;
            st->gain = gain;
            return true;
        }
    }
    constexpr int kRamp = 64;
    double ph[kRamp];
    auto gain_of = [&](t_float c) { return opening ? start + (edge - start) * c : start * c; };
    for (int i = 0; i < n;)
    {
        t_float g = gate[i];
        if (!(g > 0)) g = 0;
        if (g > 0 && h <= 0)
        {
            start = gain;
            edge = g < FLT_MAX ? g : FLT_MAX;
            opening = 1;
            steps = len = lenin;
            inc = lenin ? 1.0 / lenin : 0.0;
            phase = 0;
        }
        else if (g <= 0 && h > 0)
        {
            start = gain;
            opening = 0;
            steps = len = lenout;
            inc = lenout ? -1.0 / lenout : 0.0;
            phase = 1;
        }
        // the stretch [i, end) has no further edge
        const bool high = g > 0;
        int end = i + 1;
        while (end < n && (gate[end] > 0) == high) end++;
        const t_float last = gate[end - 1];
        h = last > 0 ? last : 0;
        // the fade's steps within it, from the table when it holds them
        ramp &r = ramps[opening ? 0 : 1];
        if (steps > 0 && r.len == len)
        {
            ramp_values(r, curve, type);
            const int m = end - i < steps ? end - i : steps, j0 = len - steps;
            const t_float *vr = r.v + j0 + (advance_first ? 1 : 0);
            t_sample *out = gains + i;
            const t_float s0 = start, span = edge - start;
            if (opening)
                for (int t = 0; t < m; t++) out[t] = s0 + span * vr[t];
            else
                for (int t = 0; t < m; t++) out[t] = s0 * vr[t];
            v = vr[m - 1];
            gain = out[m - 1];
            steps -= m;
            phase = r.phase[j0 + m];
            i += m;
        }
        while (steps > 0 && i < end)
        {
            int m = end - i < steps ? end - i : steps;
            if (m > kRamp) m = kRamp;
            if (advance_first)
                for (int t = 0; t < m; t++) phase += inc, ph[t] = phase;
            else
                for (int t = 0; t < m; t++) ph[t] = phase, phase += inc;
            steps -= m;
            if (opening) ramp_gains<true>(curve, ph, gains + i, m, start, edge);
            else ramp_gains<false>(curve, ph, gains + i, m, start, edge);
            v = (t_float)orvex_curve_at(curve, ph[m - 1]);
            gain = gains[i + m - 1];
            i += m;
        }
        if (i == end) continue;
        // the fade has ended: the phase is set to its end (autofade.mc~
        // reads it once more first), and the gain holds
        const double target = opening ? 1.0 : 0.0;
        if (!advance_first && phase != target)
        {
            v = (t_float)orvex_curve_at(curve, phase);
            gains[i++] = gain = gain_of(v);
        }
        phase = target;
        if (i == end) continue;
        v = (t_float)orvex_curve_at(curve, phase);
        gain = gain_of(v);
        for (; i < end; i++) gains[i] = gain;
    }
    st->steps = steps;
    st->len = len;
    st->opening = opening;
    st->inc = inc;
    st->phase = phase;
    st->lastgate = h;
    st->lastv = v;
    st->gain = gain;
    st->start = start;
    st->edge = edge;
    return false;
}

// The gains buffer of a block, resized at dsp when the block size changes.
static inline bool gains_resize(t_sample *&buf, int &have, int n)
{
    if (buf && have == n) return true;
    t_sample *b = buf ? (t_sample *)resizebytes(buf, (size_t)have * sizeof(t_sample),
                            (size_t)n * sizeof(t_sample))
                      : (t_sample *)getbytes((size_t)n * sizeof(t_sample));
    if (!b) return false;
    buf = b;
    have = n;
    return true;
}

// Every channel of the input times the block's gains. An output sample
// depends on the same sample of its own channel only, so an outlet sharing
// the input's memory is safe; the gains are all found (the gate read) before
// any output is written.
static inline void apply(const t_sample *in, t_sample *out, const t_sample *gains, int n,
    int nch)
{
    for (int c = 0; c < nch; c++)
    {
        const t_sample *a = in + (size_t)c * n;
        t_sample *o = out + (size_t)c * n;
        for (int i = 0; i < n; i++) o[i] = a[i] * gains[i];
    }
}

// The same with one gain for the whole block: a multiply, or a copy for a
// gain of 1 (none when the outlet is the input).
static inline void apply_one(const t_sample *in, t_sample *out, t_sample gain, size_t len)
{
    if (gain != 1)
        for (size_t i = 0; i < len; i++) out[i] = in[i] * gain;
    else if (in != out)
        for (size_t i = 0; i < len; i++) out[i] = in[i];
}

// A block of the gate-driven fades (the perform routines' arguments: the
// object, block size, channels, input, gate and output): the gains, then
// every channel times them.
template <bool advance_first, class X>
ORVEX_BODY void gate_block(X *x, t_int *w, int lenin, int lenout)
{
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4], *gate = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    const double *curve = orvex_fade_table(x->x_type);
    t_float one;
    if (gains<advance_first>(&x->x_st, x->x_ramps, curve, x->x_type, gate, x->x_gains, n,
            lenin, lenout, &one))
        apply_one(in, out, one, (size_t)n * nch);
    else
        apply(in, out, x->x_gains, n, nch);
}

// ---- the gate-driven fades' records -----------------------------------------

// autofade.mc~ and autofade2.mc~ hold x_obj, x_gate_in, x_n (block size of
// the gains), x_nchans, x_gains and x_ramps (the opening and closing fades'
// tables).

// The shared part of _new: gains for a 64-sample block and the gate inlet.
// False when the gains cannot be had.
template <class X>
bool gate_init(X *x)
{
    x->x_nchans = 1;
    if (!gains_resize(x->x_gains, x->x_n, 64)) return false;
    x->x_gate_in = orvex::signal_inlet(&x->x_obj, 0);
    return true;
}

template <class X>
void gate_free(X *x)
{
    if (x->x_gains) freebytes(x->x_gains, (size_t)x->x_n * sizeof(t_sample));
    ramp_free(x->x_ramps[0]);
    ramp_free(x->x_ramps[1]);
    if (x->x_gate_in) inlet_free(x->x_gate_in);
}

// The rest of dsp once the fade lengths follow the rate: the outlet takes the
// input's channel count. A gate of more than one channel (posted under the
// name given) or gains that cannot follow the block size silence the outlet
// and return false: no perform routine may run.
template <class X>
bool gate_dsp(X *x, t_signal **sp, const char *name)
{
    const int n = sp[0]->s_n, nch = sp[0]->s_nchans, ngate = sp[1]->s_nchans;
    signal_setmultiout(&sp[2], nch);
    x->x_nchans = nch;
    if (ngate > 1)
    {
        orvex::zero_outlets(sp, 2, 1);
        pd_error(x, "[%s]: gate input cannot have more than one channel", name);
        return false;
    }
    if (!gains_resize(x->x_gains, x->x_n, n))
    {
        orvex::zero_outlets(sp, 2, 1);
        return false;
    }
    return true;
}

} // namespace fades
