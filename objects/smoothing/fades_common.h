// Shared by the gate-driven fades autofade.mc~ and autofade2.mc~ and by
// fader~: the seven fade curves by name, the fade that follows a gate
// signal's edges, and the parts of the two gate-driven fades' records and
// dsp methods they have in common.
#pragma once

#include "orvex.h"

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
    int opening;        // the gate is open (the fade goes up)
    double inc;         // phase step, + opening, - closing, 0 for no length
    double phase;
    t_float lastgate;   // the previous gate sample
    t_float lastv;      // the last curve value
    t_float gain;       // the last gain
    t_float start;      // the gain at the latest edge
    t_float edge;       // the gate's value at the latest opening edge
};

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
template <bool advance_first>
static inline void gains(state *st, const double *curve, const t_sample *gate, t_sample *gains,
    int n, int lenin, int lenout)
{
    int steps = st->steps, opening = st->opening;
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
            for (int i = 0; i < n; i++) gains[i] = gain;
            const t_float g = gate[n - 1];
            st->lastgate = g > 0 ? g : 0;
            st->lastv = v;
            st->gain = gain;
            return;
        }
    }
    for (int i = 0; i < n; i++)
    {
        t_float g = gate[i];
        if (!(g > 0)) g = 0;
        if (g > 0 && h <= 0)
        {
            start = gain;
            edge = g < FLT_MAX ? g : FLT_MAX;
            opening = 1;
            steps = lenin;
            inc = lenin ? 1.0 / lenin : 0.0;
            phase = 0;
        }
        else if (g <= 0 && h > 0)
        {
            start = gain;
            opening = 0;
            steps = lenout;
            inc = lenout ? -1.0 / lenout : 0.0;
            phase = 1;
        }
        h = g;
        if (advance_first)
        {
            if (steps > 0) steps--, phase += inc;
            else phase = opening ? 1.0 : 0.0;
            v = (t_float)orvex_curve_at(curve, phase);
        }
        else
        {
            v = (t_float)orvex_curve_at(curve, phase);
            if (steps > 0) steps--, phase += inc;
            else phase = opening ? 1.0 : 0.0;
        }
        gain = opening ? start + (edge - start) * v : start * v;
        gains[i] = gain;
    }
    st->steps = steps;
    st->opening = opening;
    st->inc = inc;
    st->phase = phase;
    st->lastgate = h;
    st->lastv = v;
    st->gain = gain;
    st->start = start;
    st->edge = edge;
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

// ---- the gate-driven fades' records -----------------------------------------

// autofade.mc~ and autofade2.mc~ hold x_obj, x_gate_in, x_n (block size of
// the gains), x_nchans and x_gains.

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
