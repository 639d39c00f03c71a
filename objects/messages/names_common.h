// Helpers of the objects that work with names: the canvas a name is
// expanded against (receiver, sender, dollsym) and small atom buffers that
// live on the stack up to a bound and on the heap beyond it.
#pragma once

#include "orvex.h"

#include <g_canvas.h>

// ---- the name canvas --------------------------------------------------------------

// A depth from a creation argument: truncated, NaN and negative values give
// 0, huge ones are pinned (the walk stops at the top anyway).
static inline int names_depth(t_float f)
{
    if (!(f > 0)) return 0;
    if (f > 1e6f) return 1000000;
    return (int)f;
}

// The root of canvas c (the abstraction or top patch holding it), moved up
// `depth` abstraction levels: each level takes the root of the owner,
// stopping early at a canvas without owner.
static inline t_canvas *names_canvas(t_canvas *c, int depth)
{
    if (!c) return nullptr;
    c = canvas_getrootfor(c);
    for (int i = 0; i < depth && c->gl_owner; i++) c = canvas_getrootfor(c->gl_owner);
    return c;
}

// The name canvas from creation arguments: an optional leading float is the
// depth and is taken off the arguments; without one the depth is 0.
static inline t_canvas *names_canvas_arg(int *argc, t_atom **argv)
{
    int depth = 0;
    if (*argc > 0 && (*argv)[0].a_type == A_FLOAT)
    {
        depth = names_depth((*argv)[0].a_w.w_float);
        (*argc)--, (*argv)++;
    }
    return names_canvas(canvas_getcurrent(), depth);
}

// A name expanded against the name canvas ($0 and $1... of that level).
static inline t_symbol *names_expand(t_canvas *c, t_symbol *s)
{
    if (!s || !c || !strchr(s->s_name, '$')) return s;
    t_symbol *r = canvas_realizedollar(c, s);
    return r ? r : &s_;
}

// ---- atom buffers --------------------------------------------------------------------

// Messages beyond this many atoms are refused: their byte size would not fit
// the host's int counts.
constexpr size_t kNamesMaxAtoms = 0x7ffffff0u / sizeof(t_atom) - 16;

// A temporary atom list of n atoms: in the N atoms on the stack when it fits,
// otherwise on the heap, released by the destructor. ok() is false when the
// memory could not be had (or n is beyond kNamesMaxAtoms).
template <int N>
struct names_scratch
{
    t_atom stack[N];
    t_atom *vec;
    size_t cap;

    explicit names_scratch(size_t n)
    {
        if (n <= (size_t)N)
            vec = stack, cap = 0;
        else if (n > kNamesMaxAtoms)
            vec = nullptr, cap = 0;
        else
        {
            vec = (t_atom *)getbytes(n * sizeof(t_atom));
            cap = vec ? n : 0;
        }
    }
    ~names_scratch()
    {
        if (cap) freebytes(vec, cap * sizeof(t_atom));
    }
    names_scratch(const names_scratch &) = delete;
    names_scratch &operator=(const names_scratch &) = delete;
    bool ok() const { return vec != nullptr; }
};

// Sends sel with n stored atoms from a copy, so that a message sent back into
// the object cannot change them on the way; nothing when the copy cannot be
// had.
template <int N>
static inline void names_send_copy(t_outlet *o, t_symbol *sel, int n, const t_atom *v)
{
    names_scratch<N> out((size_t)n);
    if (!out.ok()) return;
    if (n) memcpy(out.vec, v, (size_t)n * sizeof(t_atom));
    outlet_anything(o, sel, n, out.vec);
}

// A heap copy of n atoms (null for none or when it cannot be had).
static inline t_atom *names_copy(int n, const t_atom *v)
{
    if (n <= 0 || (size_t)n > kNamesMaxAtoms) return nullptr;
    t_atom *c = (t_atom *)getbytes((size_t)n * sizeof(t_atom));
    if (c) memcpy(c, v, (size_t)n * sizeof(t_atom));
    return c;
}

static inline void names_free(t_atom *v, int n)
{
    if (v && n > 0) freebytes(v, (size_t)n * sizeof(t_atom));
}
