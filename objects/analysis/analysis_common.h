// Helpers of the level meters and moving statistics: safe truncation of
// sizes, dB conversions, the windowed mean-square analyser of rms~ and vu~
// and the moving-sum ring of mov.rms~ and mov.avg~.
#pragma once

#include "orvex.h"

#include <limits.h>
#include <stdlib.h>

// ---- numbers -----------------------------------------------------------------------

// A float truncated to an int in [-hi, hi]; NaN gives 0. Keeps conversions of
// hostile values (1e30, infinities) defined.
static inline int analysis_trunc(t_float f, int hi)
{
    return orvex::trunc_int(f, hi);
}

// 10 log10(v) or 20 log10(v) with the meters' floor: -999 at or below zero
// (and for NaN), exactly 0 at 1.
static inline t_float analysis_db(double v, double scale)
{
    if (!(v > 0)) return -999;
    if (v == 1) return 0;
    double db = scale * log(v) / 2.302585092994;
    return db > -999 ? (t_float)db : -999;
}

// ---- windowed analyser (rms~, vu~) -------------------------------------------------

// Longest window a meter takes: about six minutes at 48 kHz. Longer ones are
// refused like a buffer that cannot be had (the raised-cosine table would
// cost seconds to fill and gigabytes to hold).
constexpr int kMeterMaxWindow = 1 << 24;
// Longest period: a larger one would only mean "never report", and keeps the
// rounding to whole blocks inside an int.
constexpr int kMeterMaxPeriod = 1 << 30;
// Windows in progress at once: the period always exceeds window / 32, so at
// most 32 windows overlap; one more slot is the one cleared for the next
// window to start from zero.
constexpr int kMeterSums = 33;

struct meter_window
{
    t_sample *buf;          // npoints window values, then maxblock zeros
    int npoints;
    int period;             // requested hop
    int realperiod;         // hop rounded up to whole blocks (at dsp)
    int phase;              // samples until the next report
    int blocksize;          // block size of the last dsp
    int maxblock;           // block size the buffer is sized for
    t_float sums[kMeterSums];
};

// Window and period from truncated arguments. Returns false when the window
// is longer than the meter takes.
static inline bool meter_rules(t_float wf, t_float pf, int *npoints, int *period)
{
    int w = analysis_trunc(wf, kMeterMaxWindow + 1);
    int p = analysis_trunc(pf, kMeterMaxPeriod);
    if (w > kMeterMaxWindow) return false;
    if (w < 1)
    {
        *npoints = 1024;
        *period = p < 1 ? 512 : (p <= 32 ? 33 : p);
    }
    else
    {
        *npoints = w;
        if (p < 1) p = w / 2;
        if (p <= w / 32) p = w / 32 + 1;
        *period = p;
    }
    return true;
}

// A raised-cosine window of npoints values summing to about 1, followed by
// `tail` zeros; null when the memory cannot be had.
static inline t_sample *meter_newbuf(int npoints, int tail)
{
    size_t size = ((size_t)npoints + (size_t)tail) * sizeof(t_sample);
    t_sample *buf = (t_sample *)getbytes(size);
    if (!buf) return nullptr;
    for (int i = 0; i < npoints; i++)
        buf[i] = (t_sample)((1.0 - cos((double)i * 6.28318 / (double)npoints)) / (double)npoints);
    memset((void *)(buf + npoints), 0, (size_t)tail * sizeof(t_sample));
    return buf;
}

static inline void meter_freebuf(meter_window *m)
{
    if (m->buf)
        freebytes(m->buf, ((size_t)m->npoints + (size_t)m->maxblock) * sizeof(t_sample));
    m->buf = nullptr;
}

// Constructor part: the rules without raising anything to the block size.
static inline bool meter_init(meter_window *m, t_float wf, t_float pf)
{
    int npoints, period;
    if (!meter_rules(wf, pf, &npoints, &period)) return false;
    m->blocksize = m->maxblock = 64;
    t_sample *buf = meter_newbuf(npoints, m->maxblock);
    if (!buf) return false;
    m->buf = buf;
    m->npoints = npoints;
    m->period = m->realperiod = period;
    m->phase = 0;
    return true;
}

// "set": the rules, then window and period raised to the current block
// size; a new window replaces the old one and the analysis restarts. When
// the window cannot be had the previous one stays in use.
static inline bool meter_set(meter_window *m, t_float wf, t_float pf)
{
    int npoints, period;
    if (!meter_rules(wf, pf, &npoints, &period)) return false;
    if (npoints < m->blocksize) npoints = m->blocksize;
    if (period < m->blocksize) period = m->blocksize;
    t_sample *buf = meter_newbuf(npoints, m->maxblock);
    if (!buf) return false;
    meter_freebuf(m);
    m->buf = buf;
    m->npoints = npoints;
    m->period = period;
    int n = m->blocksize;
    m->realperiod = (int)(((int64_t)period + n - 1) / n * n);
    m->phase = 0;
    for (int k = 0; k < kMeterSums; k++) m->sums[k] = 0;
    return true;
}

// dsp part: hop in whole blocks, buffer grown for a larger block. False when
// the buffer cannot grow (then nothing may run).
static inline bool meter_dsp(meter_window *m, int n)
{
    m->blocksize = n;
    m->realperiod = (int)(((int64_t)m->period + n - 1) / n * n);
    if (n > m->maxblock)
    {
        size_t oldsize = ((size_t)m->npoints + (size_t)m->maxblock) * sizeof(t_sample);
        size_t newsize = ((size_t)m->npoints + (size_t)n) * sizeof(t_sample);
        t_sample *buf = (t_sample *)resizebytes(m->buf, oldsize, newsize);
        if (!buf) return false;
        memset((void *)(buf + m->npoints + m->maxblock), 0, newsize - oldsize);
        m->buf = buf;
        m->maxblock = n;
    }
    return true;
}

// One block of n samples, read newest first: sample n-1 meets window value d
// of each window in progress. Returns true when a report falls in this block,
// with its mean square in *result and, when Peak, the block's largest
// magnitude in *peak.
template <bool Peak>
static inline bool meter_block(meter_window *m, const t_sample *in, int n, t_float *result,
    t_float *peak)
{
    const t_sample *buf = m->buf;
    const int npoints = m->npoints, realperiod = m->realperiod;
    int phase = m->phase;
    t_float *sums = m->sums;
    int k = 0;
    for (int d = phase; d < npoints && k < kMeterSums - 1; d += realperiod, k++)
    {
        const t_sample *w = buf + d;
        t_float acc = 0;
        for (int i = 0; i < n; i++)
        {
            t_sample s = in[n - 1 - i];
            acc += w[i] * s * s;
        }
        sums[k] += acc;
    }
    sums[k] = 0;
    phase -= n;
    bool report = phase < 0;
    if (report)
    {
        *result = sums[0];
        int j = 0;
        for (int d = realperiod; d < npoints && j < kMeterSums - 1; d += realperiod, j++)
            sums[j] = sums[j + 1];
        sums[j] = 0;
        phase = realperiod - n;
        if (Peak)
        {
            t_float p = 0;
            for (int i = 0; i < n; i++)
            {
                t_float a = fabsf(in[i]);
                if (a > p) p = a;
            }
            *peak = p;
        }
    }
    m->phase = phase;
    return report;
}

// ---- moving-sum ring (mov.rms~, mov.avg~) ------------------------------------------

constexpr int kRingMaxCapacity = 192000000;

// Entries live in the object's own array up to N, on the heap above.
template <int N>
struct moving_ring
{
    double builtin[N];
    double *heap;
    int heapsize;           // entries of heap
    double *ring;           // builtin or heap
    int capacity;
    double sum;             // running sum of the entries in the window
    int count;              // entries filled since the last reset
    int index;              // next entry written
    int lastlen;            // window length of the previous sample
};

// Capacity from a float: below 1 (and NaN) gives 1, at most kRingMaxCapacity.
static inline int ring_capacity_of(t_float f)
{
    int c = analysis_trunc(f, kRingMaxCapacity);
    return c < 1 ? 1 : c;
}

// Restarts the sum. The entries themselves need no wiping: after a reset
// every entry is written before the sum reads it back.
template <int N>
static inline void ring_reset(moving_ring<N> *r)
{
    r->sum = 0;
    r->count = 0;
    r->index = 0;
}

// Sets the capacity and restarts the sum. Returns false (and keeps the
// previous capacity) when a heap ring of that size cannot be had.
template <int N>
static inline bool ring_set_capacity(moving_ring<N> *r, int capacity)
{
    if (capacity <= N)
    {
        if (r->heap) free(r->heap);
        r->heap = nullptr;
        r->heapsize = 0;
        r->ring = r->builtin;
    }
    else if (capacity > r->heapsize)
    {
        double *p = (double *)realloc(r->heap, (size_t)capacity * sizeof(double));
        if (!p)
        {
            ring_reset(r);
            return false;
        }
        r->heap = p;
        r->heapsize = capacity;
        r->ring = p;
    }
    else
        r->ring = r->heap;
    r->capacity = capacity;
    ring_reset(r);
    return true;
}

// The "size" message and the constructor: a capacity that cannot be had
// leaves the ring as it was and says so, naming the size kept.
template <int N>
static inline bool ring_resize(void *x, const char *name, moving_ring<N> *r, t_float f,
    int keeping)
{
    int c = ring_capacity_of(f);
    if (ring_set_capacity(r, c)) return true;
    pd_error(x, "[%s]: couldn't allocate %d samples, keeping %d", name, c, keeping);
    return false;
}

// Constructor part: a window argument sets both the window and the capacity
// (else the capacity from "-size" or the default); the ring starts as the
// built-in one and keeps it when the capacity cannot be had. Returns the
// window the inlet starts with.
template <int N>
static inline t_float ring_create(void *x, const char *name, moving_ring<N> *r, bool has_window,
    t_float window_arg, t_float capf)
{
    t_float window = 1;
    if (has_window)
    {
        window = (t_float)ring_capacity_of(window_arg);
        capf = window;
    }
    r->ring = r->builtin;
    if (!ring_resize(x, name, r, capf, N)) ring_set_capacity(r, N);
    return window;
}

template <int N>
static inline void ring_free(moving_ring<N> *r)
{
    if (r->heap) free(r->heap);
    r->heap = nullptr;
    r->heapsize = 0;
    r->ring = r->builtin;
}

// Window length of one sample: below 1 (and NaN) gives 1, truncated, at most
// the capacity.
static inline int ring_length(t_sample v, int capacity)
{
    if (!(v >= 1)) return 1;
    if (v >= (t_sample)capacity) return capacity;
    return (int)v;
}
