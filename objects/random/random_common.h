// Helpers shared by the random signal generators: seeding from the creation
// flag and the "seed" message, the unipolar draw and the channel setting of
// "-ch" and "ch".
#pragma once

#include "orvex.h"

// A draw r in [-1, 1) from the support library's generator.
static inline t_float rgen_frand(t_random_state *st)
{
    return random_frand(&st->s1, &st->s2, &st->s3);
}

// u = 0.5 r + 0.5, computed in double and rounded: uniform in [0, 1).
static inline t_float rgen_unit(t_random_state *st)
{
    return (t_float)(0.5 * (double)rgen_frand(st) + 0.5);
}

// Creation: a seed that follows the instance id, so that unseeded objects differ.
static inline void rgen_seed_by_id(t_random_state *st, t_symbol *sel, int id)
{
    random_init(st, get_seed(sel, 0, nullptr, id));
}

// "-seed" v: the value atom is taken whatever its type (a symbol reads as 0).
static inline void rgen_seed_by_value(t_random_state *st, t_symbol *sel, const t_atom *v, int id)
{
    t_atom a;
    SETFLOAT(&a, atom_getfloat((t_atom *)v));
    random_init(st, get_seed(sel, 1, &a, id));
}

// "seed" message with whatever atoms it carries.
static inline void rgen_seed_message(t_random_state *st, t_symbol *sel, int ac, t_atom *av, int id)
{
    random_init(st, get_seed(sel, ac, av, id));
}

// Channel setting of "-ch" n and "ch" n: below 1 (and NaN) gives 1, otherwise
// n truncated. A count the host could never allocate is refused with an error
// and 0 comes back; the caller then keeps its old setting (or, in a
// constructor, creates nothing).
static inline int rgen_channels(void *x, const char *name, t_float f)
{
    if (!(f >= 1)) return 1;
    if (f > (t_float)orvex::kMaxChannels)
    {
        pd_error(x, "[%s]: cannot make %g channels (at most %d)", name, f, orvex::kMaxChannels);
        return 0;
    }
    return (int)f;
}

// rand.f~ and rand.i~ write their output channel by channel but read the
// range from the first channel of the min and max inputs for every channel.
// The host may hand an input's memory on to the output, so an input that
// shares it is copied aside first (into *buf, n samples for each input), by a
// copy the DSP chain runs just before the perform routine. Returns false when
// the copy buffer cannot be had.
static inline bool rgen_unshare_range(t_sample **mins, t_sample **maxs, const t_sample *out,
    int n, t_sample **buf, int *bufsize)
{
    if (*mins != out && *maxs != out) return true;
    if (*bufsize != 2 * n)
    {
        t_sample *p = *buf ? (t_sample *)resizebytes(*buf, (size_t)*bufsize * sizeof(t_sample),
                                 (size_t)(2 * n) * sizeof(t_sample))
                           : (t_sample *)getbytes((size_t)(2 * n) * sizeof(t_sample));
        if (!p) return false;
        *buf = p;
        *bufsize = 2 * n;
    }
    if (*mins == out)
    {
        dsp_add_copy(*mins, *buf, n);
        *mins = *buf;
    }
    if (*maxs == out)
    {
        dsp_add_copy(*maxs, *buf + n, n);
        *maxs = *buf + n;
    }
    return true;
}
