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

// The edge objects work through a block in chunks of up to 64 samples,
// each copied with the sample before it (pulse_copy) and then read from the
// copy: a vector pass over a chunk either computes the outlets (gate2imp~,
// status~) or tells that the chunk holds no step (x != 0 after 0), which
// for the objects with a state is a plain fill of their outlets; a chunk
// with a step goes sample by sample. A gate or trigger steps in few chunks.
constexpr int kPulseChunk = 64;

// 1 for a sample that is not 0 (NaN included), from its bits.
static inline uint32_t pulse_nonzero(t_sample v)
{
#if PD_FLOATSIZE == 64
    uint64_t u;
#else
    uint32_t u;
#endif
    static_assert(sizeof u == sizeof v, "a sample's bits");
    memcpy(&u, &v, sizeof u);
    return (u << 1) != 0;
}

// Whether the copied chunk c[0..m] (c[0] the sample before it) holds a step.
static inline bool pulse_any_step(const t_sample *c, int m)
{
    uint32_t any = 0;
    for (int j = 0; j < m; j++) any |= pulse_nonzero(c[j + 1]) & ~pulse_nonzero(c[j]);
    return any != 0;
}

// o[0..m) = v with vector stores. A fill of 0 that the compiler sees as one
// becomes a call or a string instruction, which costs more to start than a
// chunk takes to write: the value is hidden from it.
static inline void pulse_fill(t_sample *o, int m, t_sample v)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __asm__("" : "+x"(v));
#elif defined(__GNUC__) && defined(__aarch64__)
    __asm__("" : "+w"(v));
#endif
    for (int j = 0; j < m; j++) o[j] = v;
}

// c[0] = p, then in[0..m) after it: a chunk and the sample before it, copied
// before an outlet that may share the inlet's buffer is written. In pieces
// of 8 samples, which the compiler moves with vector registers (one copy of
// the whole it would make a string instruction, slow to start).
static inline void pulse_copy(t_sample *c, const t_sample *in, int m, t_sample p)
{
    c[0] = p;
    int j = 0;
    for (; j + 8 <= m; j += 8) memcpy(c + 1 + j, in + j, 8 * sizeof(t_sample));
    for (; j < m; j++) c[1 + j] = in[j];
}

// body(i0, m, c) for each chunk of in[0..n): c[1..m] the chunk, c[0] the
// sample before it, starting from p, which is left at the block's last
// sample. Inlined with the body into each compiled variant of a perform
// routine (a copy out of line would be compiled for the base instruction
// set alone).
#define PULSE_INLINE __attribute__((always_inline))
template <class Body>
static inline PULSE_INLINE void pulse_chunks(const t_sample *in, int n, t_sample &p,
    Body body)
{
    for (int i0 = 0; i0 < n; i0 += kPulseChunk)
    {
        const int m = n - i0 < kPulseChunk ? n - i0 : kPulseChunk;
        t_sample c[kPulseChunk + 1];
        pulse_copy(c, in + i0, m, p);
        p = c[m];
        body(i0, m, (const t_sample *)c);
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
