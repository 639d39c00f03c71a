// Shared by the channel plumbing objects: a channel map is a list of block
// copies and clears decided in the dsp method. When no copy reads memory that
// another step (or a partly overlapping copy of itself) writes, the steps go
// straight to the host's copy and zero routines; when the host has given an
// outlet the memory of an inlet and the steps would tread on each other, the
// sources are first staged in a buffer of the object's own.
#pragma once

#include "orvex.h"

#include <algorithm>

namespace plumbing {

// Copy len samples from src to dst, or clear dst when src is null.
struct step
{
    const t_sample *src;
    t_sample *dst;
    size_t len;
};

// A source region of a step, for the overlap test; hi is the running
// maximum of the region ends once sorted.
struct span
{
    const t_sample *lo, *hi;
};

struct map
{
    step *steps;
    span *spans;            // as many as steps
    int nsteps, maxsteps;
    t_sample *stage;        // staged sources, when needed
    size_t stagesize;       // in samples
};

// Whether two blocks of samples share any memory (the host may give an
// outlet the memory of an inlet).
inline bool overlaps(const t_sample *a, size_t na, const t_sample *b, size_t nb)
{
    const uintptr_t pa = (uintptr_t)a, pb = (uintptr_t)b;
    return pa < pb + nb * sizeof(t_sample) && pb < pa + na * sizeof(t_sample);
}

// A float parameter truncated toward zero into a safe int range (NaN is 0).
inline int trunc_int(t_float f)
{
    const t_float big = 1073741824.0f;
    if (!(f == f)) return 0;
    if (f > big) f = big;
    if (f < -big) f = -big;
    return (int)f;
}

// Starts a new map with room for count steps. False (and an empty map) when
// the steps cannot be allocated.
inline bool begin(map &m, int count)
{
    m.nsteps = 0;
    if (count < 1) count = 1;
    if (count > m.maxsteps)
    {
        step *p = m.steps ? (step *)resizebytes(m.steps, (size_t)m.maxsteps * sizeof(step),
                                (size_t)count * sizeof(step))
                          : (step *)getbytes((size_t)count * sizeof(step));
        if (!p) return false;
        m.steps = p;
        span *q = m.spans ? (span *)resizebytes(m.spans, (size_t)m.maxsteps * sizeof(span),
                                (size_t)count * sizeof(span))
                          : (span *)getbytes((size_t)count * sizeof(span));
        if (!q) return false;
        m.spans = q;
        m.maxsteps = count;
    }
    return true;
}

inline void copy(map &m, const t_sample *src, t_sample *dst, size_t len)
{
    if (len && m.nsteps < m.maxsteps) m.steps[m.nsteps++] = step{src, dst, len};
}

inline void zero(map &m, t_sample *dst, size_t len)
{
    copy(m, nullptr, dst, len);
}

// Clears a whole outlet signal (as set by signal_setmultiout).
inline void zero_signal(map &m, t_signal *s)
{
    zero(m, s->s_vec, (size_t)s->s_n * (size_t)s->s_nchans);
}

inline void free_map(map &m)
{
    if (m.steps) freebytes(m.steps, (size_t)m.maxsteps * sizeof(step));
    if (m.spans) freebytes(m.spans, (size_t)m.maxsteps * sizeof(span));
    if (m.stage) freebytes(m.stage, m.stagesize * sizeof(t_sample));
    m.steps = nullptr;
    m.spans = nullptr;
    m.stage = nullptr;
    m.maxsteps = m.nsteps = 0;
    m.stagesize = 0;
}

// True when some step writes memory that another step reads, or a copy reads
// a region partly overlapping its own destination. A copy onto itself (the
// outlet got that input's memory) changes nothing and takes no part. The
// source regions are sorted by start, so a map of many channels is checked
// in n log n.
inline bool hazard(map &m)
{
    int ns = 0;
    for (int i = 0; i < m.nsteps; i++)
    {
        const step &s = m.steps[i];
        if (s.src && s.src != s.dst) m.spans[ns++] = span{s.src, s.src + s.len};
    }
    if (!ns) return false;
    std::sort(m.spans, m.spans + ns, [](const span &a, const span &b) { return a.lo < b.lo; });
    for (int i = 1; i < ns; i++)
        if (m.spans[i].hi < m.spans[i - 1].hi) m.spans[i].hi = m.spans[i - 1].hi;
    for (int i = 0; i < m.nsteps; i++)
    {
        const step &w = m.steps[i];
        if (w.src == w.dst) continue;
        const t_sample *lo = w.dst, *hi = w.dst + w.len;
        // sources starting before this destination ends; does any reach into it?
        int k = (int)(std::lower_bound(m.spans, m.spans + ns, hi,
                          [](const span &a, const t_sample *v) { return a.lo < v; }) -
                      m.spans);
        if (k > 0 && m.spans[k - 1].hi > lo) return true;
    }
    return false;
}

// Maps up to this many steps go to the host's copy and zero routines one by
// one; longer ones (a signal repeated thousands of times) run as one routine,
// so that the DSP chain does not grow by an entry per channel.
constexpr int kHostSteps = 64;

// The steps in order, when none treads on another.
static t_int *direct_perform(t_int *w)
{
    map *m = (map *)w[1];
    const step *s = m->steps;
    int ns = m->nsteps;
    for (int i = 0; i < ns; i++)
    {
        if (!s[i].src)
            memset(s[i].dst, 0, s[i].len * sizeof(t_sample));
        else if (s[i].src != s[i].dst)
            memcpy(s[i].dst, s[i].src, s[i].len * sizeof(t_sample));
    }
    return w + 2;
}

// Every source is read into the stage before any destination is written.
static t_int *staged_perform(t_int *w)
{
    map *m = (map *)w[1];
    const step *s = m->steps;
    int ns = m->nsteps;
    t_sample *stage = m->stage;
    size_t off = 0;
    for (int i = 0; i < ns; i++)
        if (s[i].src)
        {
            memcpy(stage + off, s[i].src, s[i].len * sizeof(t_sample));
            off += s[i].len;
        }
    off = 0;
    for (int i = 0; i < ns; i++)
    {
        if (s[i].src)
        {
            memcpy(s[i].dst, stage + off, s[i].len * sizeof(t_sample));
            off += s[i].len;
        }
        else
            memset(s[i].dst, 0, s[i].len * sizeof(t_sample));
    }
    return w + 2;
}

// Adds the map to the DSP chain. Returns false when a needed stage cannot be
// allocated; the outlets are then cleared instead.
inline bool emit(map &m)
{
    if (!hazard(m))
    {
        if (m.nsteps > kHostSteps)
        {
            dsp_add(direct_perform, 1, &m);
            return true;
        }
        for (int i = 0; i < m.nsteps; i++)
        {
            const step &s = m.steps[i];
            if (!s.src)
                dsp_add_zero(s.dst, (int)s.len);
            else if (s.src != s.dst)
                dsp_add_copy((t_sample *)s.src, s.dst, (int)s.len);
        }
        return true;
    }
    size_t need = 0;
    for (int i = 0; i < m.nsteps; i++)
        if (m.steps[i].src) need += m.steps[i].len;
    if (need > m.stagesize)
    {
        t_sample *p = m.stage ? (t_sample *)resizebytes(m.stage, m.stagesize * sizeof(t_sample),
                                    need * sizeof(t_sample))
                              : (t_sample *)getbytes(need * sizeof(t_sample));
        if (!p)
        {
            for (int i = 0; i < m.nsteps; i++) m.steps[i].src = nullptr;
            dsp_add(direct_perform, 1, &m);
            return false;
        }
        m.stage = p;
        m.stagesize = need;
    }
    dsp_add(staged_perform, 1, &m);
    return true;
}

// Creation arguments of lace~ and delace~: an optional "-z" before one count
// (default 2). Posts "[name]: improper args" and returns false for anything
// else; the caller then makes no object.
static inline bool zflag_count_args(void *x, const char *name, int argc, const t_atom *argv,
    t_float *count, int *zero)
{
    t_float fn = 2;
    int z = 0;
    int got = orvex::parse_args(argc, argv, &fn, 1, [&](t_symbol *flag, const t_atom *, int) {
        if (flag != gensym("-z")) return -1;
        z = 1;
        return 0;
    });
    if (got < 0)
    {
        orvex::improper_args(x, name);
        return false;
    }
    *count = fn;
    *zero = z;
    return true;
}

} // namespace plumbing
