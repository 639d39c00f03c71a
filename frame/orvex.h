// Common declarations of every orvex module: export of the setup function,
// creation-argument walking, added inlets, per-channel arrays, the channel
// count rule of multichannel objects and the denormal/overflow flush.
#pragma once

#include <m_pd.h>

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "orvex_shared.h"

// The setup function (and the few functions a module exports on purpose)
// keep C linkage and default visibility (a DLL's export table on Windows);
// everything else stays hidden.
#ifdef _WIN32
#define ORVEX_EXPORT extern "C" __declspec(dllexport)
#else
#define ORVEX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace orvex {

// ---- setup -------------------------------------------------------------------

// "dsp" method, only ever called by the host.
inline void add_dsp(t_class *c, t_method fn)
{
    class_addmethod(c, fn, gensym("dsp"), A_CANT, A_NULL);
}

// Signal-only main inlet: the host turns no float into a signal there.
inline void signal_only_main_inlet(t_class *c)
{
    class_addmethod(c, nullfn, gensym("signal"), A_NULL);
}

// ---- creation arguments --------------------------------------------------------

// Walks creation atoms left to right: symbols are flags, accepted only before
// the first number; floats fill nums[0..maxnums) in order, extra floats are
// ignored. on_flag(sym, rest, restc) returns how many of the following atoms
// it consumed (0 for a plain mode flag) or -1 when it does not know the flag.
// Returns the number of floats read, or -1 on improper arguments.
template <class OnFlag>
int parse_args(int argc, const t_atom *argv, t_float *nums, int maxnums, OnFlag on_flag)
{
    int nread = 0;
    for (int i = 0; i < argc; i++)
    {
        const t_atom *a = argv + i;
        if (a->a_type == A_FLOAT)
        {
            if (nread < maxnums) nums[nread] = a->a_w.w_float;
            nread++;
        }
        else if (a->a_type == A_SYMBOL && nread == 0)
        {
            int used = on_flag(a->a_w.w_symbol, argv + i + 1, argc - i - 1);
            if (used < 0) return -1;
            i += used;
        }
        else
            return -1;
    }
    return nread < maxnums ? nread : maxnums;
}

// For classes that take no flags at all.
struct no_flags
{
    int operator()(t_symbol *, const t_atom *, int) const { return -1; }
};

inline void improper_args(void *x, const char *name)
{
    pd_error(x, "[%s]: improper args", name);
}

// A selector an inlet proxy has no method for, reported in the host's words
// but under the name of the object the user placed (the proxy's own class
// name means nothing to the user), and attributed to that object.
inline void no_method(void *owner, const char *name, t_symbol *s)
{
    pd_error(owner, "%s: no method for '%s'", name, s->s_name);
}

// ---- inlets -----------------------------------------------------------------------

// Added signal inlet whose constant value (while nothing is connected) starts as v.
inline t_inlet *signal_inlet(t_object *x, t_float v)
{
    t_inlet *in = inlet_new(x, &x->ob_pd, &s_signal, &s_signal);
    pd_float((t_pd *)in, v);
    return in;
}

// ---- per-channel state ---------------------------------------------------------

// Channel counts above this are refused: no patch needs them and the host
// cannot allocate the signal vectors anyway.
constexpr int kMaxChannels = 65536;

// Inlets or outlets a creation argument may ask for. The host's cost of
// making one grows with the number already made, so a count far above this
// would freeze the host for minutes; larger counts are held here quietly.
constexpr int kMaxPorts = 4096;

// Resizes a per-channel array with the host allocator: channels that remain
// keep their values, added ones start at zero. Returns false (and leaves the
// array as it was) when the memory cannot be had.
template <class T>
bool resize_array(T *&arr, int oldn, int newn)
{
    if (newn < 1 || newn > kMaxChannels) return false;
    if (oldn < 0) oldn = 0;
    if (arr && oldn == newn) return true;
    T *p = arr ? (T *)resizebytes(arr, (size_t)oldn * sizeof(T), (size_t)newn * sizeof(T))
               : (T *)getbytes((size_t)newn * sizeof(T));
    if (!p) return false;
    if (!arr) oldn = 0;
    if (newn > oldn) memset((void *)(p + oldn), 0, (size_t)(newn - oldn) * sizeof(T));
    arr = p;
    return true;
}

template <class T>
void free_array(T *&arr, int n)
{
    if (arr) freebytes(arr, (size_t)(n > 0 ? n : 0) * sizeof(T));
    arr = nullptr;
}

// A channel count from a creation argument or message: clipped to [lo, hi]
// (hi at most kMaxChannels), truncated, NaN gives lo.
inline int clip_count(t_float f, int lo, int hi)
{
    if (hi > kMaxChannels) hi = kMaxChannels;
    if (!(f >= lo)) return lo;
    if (f > hi) return hi;
    return (int)f;
}

// A float truncated toward zero into [-hi, hi]; NaN gives 0. Keeps the
// conversion of hostile values (1e30, infinities) defined.
inline int trunc_int(t_float f, int hi)
{
    if (!(f == f)) return 0;
    if (f >= (t_float)hi) return hi;
    if (f <= -(t_float)hi) return -hi;
    return (int)f;
}

// ---- multichannel -----------------------------------------------------------------

// Sets the channel count of every signal outlet sp[first .. first+nouts).
// Read every input's channel count before: the host may hand the signal
// record of an input this object reads last to an outlet, and the record
// then tells the outlet's count.
inline void set_multiout(t_signal **sp, int first, int nouts, int nchans)
{
    for (int i = 0; i < nouts; i++) signal_setmultiout(&sp[first + i], nchans);
}

// Zeroes the signal outlets sp[first .. first+nouts) for the block.
inline void zero_outlets(t_signal **sp, int first, int nouts)
{
    for (int k = 0; k < nouts; k++)
    {
        t_signal *o = sp[first + k];
        dsp_add_zero(o->s_vec, o->s_n * o->s_nchans);
    }
}

// The channel count rule: a secondary input must carry one channel or as many
// as the main input. counts[] are the secondary inputs' channel counts, read
// at the top of dsp before any outlet was set up (see set_multiout). On a
// mismatch "[name]: channel sizes mismatch" goes to the console and false
// comes back; the caller then zeroes its outlets and adds no perform routine.
inline bool channels_match(void *x, const char *name, int nmain, const int *counts, int ncounts)
{
    for (int i = 0; i < ncounts; i++)
    {
        if (counts[i] != 1 && counts[i] != nmain)
        {
            pd_error(x, "[%s]: channel sizes mismatch", name);
            return false;
        }
    }
    return true;
}

// ---- numbers ---------------------------------------------------------------------------

// Values whose two highest exponent bits (29 and 30) are equal are flushed to
// zero: magnitudes below 2^-63 (zeros and subnormals) and of 2^65 or more
// (infinities and NaN included). The test reads a 32-bit float's bits, also in
// a build for a double-precision host.
inline float flush(float f)
{
    uint32_t v;
    memcpy(&v, &f, sizeof(v));
    return ((v ^ (v >> 1)) & (1u << 29)) ? f : 0.0f;
}

// The same test applied to a double state after rounding it to float.
inline double flush(double d)
{
    return flush((float)d) == 0.0f ? 0.0 : d;
}

// Whether every one of n samples (n >= 1) has the bits of the first: so -0
// and 0 differ, and bit-equal NaNs are the same. The bits as integers of the
// sample's size (a double-precision host's are 64), and no early exit: a
// vector loop.
inline bool same_bits(const t_sample *v, int n)
{
    using bits = std::conditional<sizeof(t_sample) == 8, uint64_t, uint32_t>::type;
    bits first, diff = 0;
    memcpy(&first, v, sizeof first);
    for (int i = 1; i < n; i++)
    {
        bits b;
        memcpy(&b, v + i, sizeof b);
        diff |= b ^ first;
    }
    return diff == 0;
}

} // namespace orvex
