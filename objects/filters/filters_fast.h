// Fast path of the two-pole filters. Most blocks hold their parameter inputs
// still (unconnected inlets, or a control value turned into a signal), at the
// values the coefficients were computed from; such a block runs the bare
// recursion, without the per-sample parameter test that otherwise keeps the
// loop from reaching the recursion's own speed. The arithmetic is that of
// orvex::biquad_run, term for term in the same order, so the output is the
// same to the bit; every other block goes through orvex::band_block.
#pragma once

#include "orvex_biquad.h"

namespace filters {

// True when every sample of v equals v[0] (a NaN never does).
inline bool block_constant(const t_sample *v, int n)
{
    const t_sample v0 = v[0];
    int same = 1;
    for (int i = 1; i < n; i++) same &= v[i] == v0;
    return same && v0 == v0;
}

// The recursion with the stored coefficients; in and out may be the same vector.
inline void biquad_run_fixed(orvex::biquad *q, int n, const t_sample *in, t_sample *out)
{
    const double b0 = q->b0, b1 = q->b1, b2 = q->b2, a1 = q->a1, a2 = q->a2;
    double x1 = q->x1, x2 = q->x2, y1 = q->y1, y2 = q->y2;
    for (int i = 0; i < n; i++)
    {
        double x = in[i];
        double y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = (t_sample)y;
    }
    q->x1 = x1, q->x2 = x2, q->y1 = y1, q->y2 = y2;
}

// A band filter's block: the fast path when the frequency (clipped as the
// per-sample test clips it) and the resonance stay at their cached values.
template <orvex::band_numerator Num>
inline void band_block(orvex::band_filter *b, int n, const t_sample *in, const t_sample *fin,
    const t_sample *rin, t_sample *out)
{
    if (!b->bypass && n > 0 && block_constant(fin, n) && block_constant(rin, n) &&
        orvex::clip_freq(fin[0], 1e-6, (double)b->nyq - 1e-6) == b->freq &&
        (double)rin[0] == b->reso)
    {
        biquad_run_fixed(&b->q, n, in, out);
        return;
    }
    orvex::band_block<Num>(b, n, in, fin, rin, out);
}

template <orvex::band_numerator Num>
inline t_int *band_perform(t_int *w)
{
    orvex::band_object *x = (orvex::band_object *)w[1];
    filters::band_block<Num>(&x->x_f, (int)w[2], (t_sample *)w[3], (t_sample *)w[4], (t_sample *)w[5],
        (t_sample *)w[6]);
    return w + 7;
}

} // namespace filters
