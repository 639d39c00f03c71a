// Helpers of the pulse and trigger objects: creation numbers read leniently
// and the value lists of impseq~, sequencer~ and phaseseq~ (system-allocated,
// at most 1024 values).
#pragma once

#include "orvex.h"

#include <stdlib.h>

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
