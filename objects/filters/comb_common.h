// The two delay lines of comb.filt~ and comb.rev~: past inputs and past
// outputs as doubles, kept inside the instance up to a built-in capacity and
// allocated beside it (with the system allocator) for longer ones.
#pragma once

#include "orvex.h"

#include <stdlib.h>

// Longest line either comb takes: about 175 s at 48 kHz (two lines of 64 MB).
// Longer maxima are held at this length instead of asking for gigabytes.
constexpr int kCombMaxLine = 1 << 23;

template <int N>
struct comb_lines
{
    double *in, *out;       // the built-in lines or the allocated ones
    int len;                // L, at least N
    int wi;                 // write index
    int allocated;
    double builtin_in[N];
    double builtin_out[N];
};

// Line length for a maximum delay in ms: ceil(ms * sr / 1000) + 1, held
// within the cap (NaN and negative maxima give one sample).
static inline int comb_length(double maxms, int sr)
{
    double n = ceil(maxms * 0.001 * (double)sr) + 1.0;
    if (!(n >= 1.0)) return 1;
    if (n > (double)kCombMaxLine) return kCombMaxLine;
    return (int)n;
}

template <int N>
static inline void comb_use_builtin(comb_lines<N> *c)
{
    if (c->allocated)
    {
        free(c->in);
        free(c->out);
    }
    c->in = c->builtin_in;
    c->out = c->builtin_out;
    c->allocated = 0;
    c->len = N;
}

// Sizes both lines for n samples: allocated lines grow when too short and
// give way to the built-in ones once n fits there; built-in lines are left
// for allocated ones when n exceeds them. Both lines are then cleared. Lines
// that cannot be had leave the built-in ones in use (the reads stay inside).
template <int N>
static inline void comb_size(comb_lines<N> *c, int n)
{
    if (!c->in) comb_use_builtin(c);
    if (c->allocated)
    {
        if (c->len < n)
        {
            double *pi = (double *)realloc(c->in, (size_t)n * sizeof(double));
            if (pi) c->in = pi;
            double *po = pi ? (double *)realloc(c->out, (size_t)n * sizeof(double)) : nullptr;
            if (po) c->out = po;
            if (pi && po)
                c->len = n;
            else
                comb_use_builtin(c);
        }
        else if (n < N)
            comb_use_builtin(c);
    }
    else if (n > N)
    {
        double *pi = (double *)malloc((size_t)n * sizeof(double));
        double *po = (double *)malloc((size_t)n * sizeof(double));
        if (pi && po)
        {
            c->in = pi;
            c->out = po;
            c->allocated = 1;
            c->len = n;
        }
        else
        {
            free(pi);
            free(po);
        }
    }
    memset(c->in, 0, (size_t)c->len * sizeof(double));
    memset(c->out, 0, (size_t)c->len * sizeof(double));
    c->wi = 0;
}

template <int N>
static inline void comb_clear(comb_lines<N> *c)
{
    memset(c->in, 0, (size_t)c->len * sizeof(double));
    memset(c->out, 0, (size_t)c->len * sizeof(double));
    c->wi = 0;
}

template <int N>
static inline void comb_free(comb_lines<N> *c)
{
    if (c->allocated)
    {
        free(c->in);
        free(c->out);
    }
    c->allocated = 0;
}

// A delay of d samples (at least 1 and at most L - 1, NaN reading 1) as the
// ring offset from the write index and the fraction between neighbours,
// worked out once for a block whose delay holds still.
struct comb_tap
{
    int off;
    double frac;
};

static inline comb_tap comb_tap_of(int len, double d)
{
    if (!(d >= 1.0)) d = 1.0;
    if (d > (double)(len - 1)) d = (double)(len - 1);
    const double base = (double)len - d;
    const int off = (int)base;
    return comb_tap{off, base - (double)off};
}

// The delayed value, linearly interpolated. Between the last slot and the
// first the ring wraps: reading the last slot alone there would click once
// per turn of the line for fractional delays.
static inline double comb_tap_read(const double *line, int len, int wi, comb_tap t)
{
    int i = wi + t.off;
    if (i >= len) i -= len;
    const int j = i + 1 < len ? i + 1 : 0;
    return line[i] + t.frac * (line[j] - line[i]);
}

static inline double comb_read(const double *line, int len, int wi, double d)
{
    return comb_tap_read(line, len, wi, comb_tap_of(len, d));
}
