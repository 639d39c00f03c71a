// Helpers of the pulse and trigger objects: creation numbers read leniently
// and the value lists of impseq~, sequencer~ and phaseseq~ (system-allocated,
// at most 1024 values).
#pragma once

#include "orvex.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

constexpr int kPulseMaxList = 1024;

// Atom i as a number: missing atoms and non-numbers read as 0.
static inline t_float pulse_arg(int argc, const t_atom *argv, int i)
{
    return i < argc && argv[i].a_type == A_FLOAT ? argv[i].a_w.w_float : 0;
}

// A list position from a 1-based float: max(0, trunc(f) - 1), NaN giving 0.
static inline int pulse_position(t_float f)
{
    double t = trunc((double)f) - 1.0;
    if (!(t > 0)) return 0;
    if (t > (double)(1 << 30)) return 1 << 30;
    return (int)t;
}

// The edge objects work through a block in chunks: one vector pass marks
// the steps of a chunk (bit 0: x != 0 after 0) and the returns to 0 (bit 1:
// x = 0 after a non-zero sample) from the input alone, before any outlet is
// written (the outlets may share the inlet's buffer); the edges, rare in a
// gate or trigger, are then taken one by one between fills of the outlets.
constexpr int kPulseChunk = 64;
enum
{
    kPulseStep = 1,
    kPulseOff = 2
};

// Marks in[0..m) (m <= kPulseChunk) against the previous sample p; returns
// the marks of all samples or'ed together.
static inline unsigned pulse_mark(const t_sample *in, int m, t_sample p, uint8_t *f)
{
    unsigned any = 0;
    f[0] = (uint8_t)((in[0] != 0 && p == 0) | ((in[0] == 0 && p != 0) << 1));
    for (int j = 1; j < m; j++)
    {
        const t_sample v = in[j], q = in[j - 1];
        f[j] = (uint8_t)((v != 0 && q == 0) | ((v == 0 && q != 0) << 1));
    }
    for (int j = 0; j < m; j++) any |= f[j];
    return any;
}

// The next index at or after j (below m) whose mark has a bit of `bits`, or m.
static inline int pulse_next(const uint8_t *f, int j, int m, unsigned bits)
{
    const uint64_t mask = 0x0101010101010101ull * (uint8_t)bits;
    while (j < m)
    {
        if ((j & 7) == 0 && j + 8 <= m)
        {
            uint64_t word;
            memcpy(&word, f + j, 8);
            if (!(word & mask))
            {
                j += 8;
                continue;
            }
        }
        if (f[j] & bits) return j;
        j++;
    }
    return m;
}

// Walks the marks of one chunk of m samples (`any`: what pulse_mark gave):
// fill(j0, j1) for each run of samples without an edge of `bits`, edge(k) at
// each such edge, in order.
template <class Fill, class Edge>
static inline void pulse_walk(const uint8_t *f, int m, unsigned any, unsigned bits, Fill fill,
    Edge edge)
{
    if (!(any & bits))
    {
        fill(0, m);
        return;
    }
    int j = 0;
    for (;;)
    {
        const int k = pulse_next(f, j, m, bits);
        fill(j, k);
        if (k == m) return;
        edge(k);
        j = k + 1;
    }
}

struct pulse_list
{
    t_float *v;
    int n;
};

// The step of impseq~ and sequencer~ at a trigger: the value at position k,
// 1 on `end` when k was the last position, and the next position. A position
// past the end (after a goto) gives 0 and the end of the list.
static inline t_float pulse_step(const pulse_list *l, int *k, t_float *end)
{
    const int pos = *k, n = l->n;
    if (pos >= n - 1)
    {
        *end = 1;
        *k = 0;
        return pos < n ? l->v[pos] : 0;
    }
    *end = 0;
    *k = pos + 1;
    return l->v[pos];
}

// The first 1024 atoms as numbers (non-numbers read as 0) in a new block;
// no atoms give the single value `empty`. Returns false, keeping the old list, when the memory cannot be had.
static inline bool pulse_list_set(pulse_list *l, int argc, const t_atom *argv, t_float empty)
{
    int n = argc > kPulseMaxList ? kPulseMaxList : argc;
    int size = n > 0 ? n : 1;
    t_float *v = (t_float *)malloc((size_t)size * sizeof(t_float));
    if (!v) return false;
    if (n > 0)
        for (int i = 0; i < n; i++) v[i] = atom_getfloat(argv + i);
    else
        v[0] = empty;
    free(l->v);
    l->v = v;
    l->n = size;
    return true;
}

static inline void pulse_list_free(pulse_list *l)
{
    free(l->v);
    l->v = nullptr;
    l->n = 0;
}
