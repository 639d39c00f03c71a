// Helpers shared by the message routers: key tables of route2 and routeall,
// safe index truncation, single-atom output, and the symbol cutting of
// separate and symbol2any (pieces, number reading, the kept atom buffer).
#pragma once

#include "orvex.h"

#include <float.h>
#include <stdlib.h>

// ---- indices -------------------------------------------------------------------

// A float read as an index, truncated toward zero. NaN gives -1 and huge
// magnitudes are pinned, so callers range-check an int without undefined
// conversions.
static inline int routers_index(t_float f)
{
    if (f != f) return -1;
    if (f >= 1e9f) return 1000000000;
    if (f <= -1e9f) return -1000000000;
    return (int)f;
}

// ---- key tables ----------------------------------------------------------------

// One atom per key in argument order: symbols make symbol keys, everything
// else a float key (read with atom_getfloat). No arguments: one float key 0.
static inline t_atom *routers_keys_new(int argc, const t_atom *argv, int *nkeys)
{
    int n = argc > 0 ? argc : 1;
    t_atom *keys = (t_atom *)getbytes((size_t)n * sizeof(t_atom));
    if (!keys) return nullptr;
    if (argc < 1)
        SETFLOAT(keys, 0);
    for (int i = 0; i < argc; i++)
    {
        if (argv[i].a_type == A_SYMBOL)
            SETSYMBOL(keys + i, argv[i].a_w.w_symbol);
        else
            SETFLOAT(keys + i, atom_getfloat(argv + i));
    }
    *nkeys = n;
    return keys;
}

static inline void routers_keys_free(t_atom *keys, int nkeys)
{
    if (keys) freebytes(keys, (size_t)nkeys * sizeof(t_atom));
}

// An array of n outlets of one type (null when it cannot be had).
static inline t_outlet **routers_outlets_new(t_object *x, int n, t_symbol *type)
{
    t_outlet **outs = (t_outlet **)getbytes((size_t)n * sizeof(t_outlet *));
    if (!outs) return nullptr;
    for (int i = 0; i < n; i++) outs[i] = outlet_new(x, type);
    return outs;
}

static inline void routers_outlets_free(t_outlet **outs, int n)
{
    if (outs) freebytes(outs, (size_t)n * sizeof(t_outlet *));
}

// ---- output ----------------------------------------------------------------------

// One atom sent as the message of its own type.
static inline void routers_single(t_outlet *o, t_atom *a)
{
    if (a->a_type == A_FLOAT)
        outlet_float(o, a->a_w.w_float);
    else if (a->a_type == A_SYMBOL)
        outlet_symbol(o, a->a_w.w_symbol);
    else if (a->a_type == A_POINTER)
        outlet_pointer(o, a->a_w.w_gpointer);
    else
        outlet_list(o, &s_list, 1, a);
}

// ---- cutting symbols -------------------------------------------------------------

// Finds the next piece of text from *pos on. With a separator (seplen >= 1)
// the pieces lie between non-overlapping occurrences of sep, empty ones
// skipped; without one (seplen 0) each piece is a UTF-8 character: a byte
// with the continuation bytes (0x80 to 0xBF) that follow it. Returns false
// when no piece is left.
static inline bool routers_next(const char **pos, const char *sep, size_t seplen,
    const char **start, size_t *len)
{
    const char *p = *pos;
    if (!seplen)
    {
        if (!*p) return false;
        const char *q = p + 1;
        while (((unsigned char)*q & 0xC0) == 0x80) q++;
        *start = p, *len = (size_t)(q - p), *pos = q;
        return true;
    }
    while (*p)
    {
        const char *hit = strstr(p, sep);
        const char *end = hit ? hit : p + strlen(p);
        *start = p, *len = (size_t)(end - p);
        p = hit ? hit + seplen : end;
        *pos = p;
        if (*len) return true;
    }
    return false;
}

// A double as a 32-bit float; beyond the float range it is an infinity
// (what the conversion gives, without relying on an out-of-range cast).
static inline t_float routers_tofloat(double d)
{
    if (d > FLT_MAX) return INFINITY;
    if (d < -FLT_MAX) return -INFINITY;
    return (t_float)d;
}

// A piece becomes a float when strtod reads all of it and its second
// character is not an 'x' (hexadecimal stays text); otherwise a symbol.
static inline void routers_piece_atom(t_atom *a, const char *start, size_t len)
{
    char *tmp = (char *)getbytes(len + 1);
    if (!tmp)
    {
        SETSYMBOL(a, &s_);
        return;
    }
    memcpy(tmp, start, len);
    tmp[len] = 0;
    char *end;
    double d = strtod(tmp, &end);
    if (end == tmp + len && tmp[1] != 'x' && tmp[1] != 'X')
        SETFLOAT(a, routers_tofloat(d));
    else
        SETSYMBOL(a, gensym(tmp));
    freebytes(tmp, len + 1);
}

// The atom buffer that separate and symbol2any keep between messages.
struct t_routers_atoms
{
    t_atom *a_vec;
    int a_cap;   // capacity in atoms
    int a_count; // atoms of the last result
    int a_busy;  // > 0 while a result is being sent out
};

// A result of routers_cut: the atoms and, when they sit in a temporary
// buffer, its capacity (to hand back with routers_cut_done).
struct t_routers_cut
{
    t_atom *c_vec;
    int c_n;
    int c_tempcap;
};

static inline void routers_atoms_init(t_routers_atoms *b)
{
    b->a_vec = (t_atom *)getbytes(16 * sizeof(t_atom));
    b->a_cap = b->a_vec ? 16 : 0;
    b->a_count = 0;
    b->a_busy = 0;
}

static inline void routers_atoms_free(t_routers_atoms *b)
{
    if (b->a_vec) freebytes(b->a_vec, (size_t)b->a_cap * sizeof(t_atom));
    b->a_vec = nullptr;
    b->a_cap = 0;
}

// Results beyond this many atoms are refused (nothing is sent): their
// byte size would not fit the host's int counts.
constexpr size_t kRoutersMaxAtoms = 0x7ffffff0u / sizeof(t_atom) - 10;

// Cuts text at sep (null or empty: into characters) and reads each piece as
// an atom. The result goes into the kept buffer, which is replaced by a
// larger one (pieces + 10 atoms with a separator, bytes + 10 without) when
// too small and never shrinks; its count becomes the last result. While
// that buffer is being sent (a feedback connection brought a new symbol in
// during the send), the result is built in a temporary buffer instead, so
// that the atoms still being sent stay valid.
static inline t_routers_cut routers_cut(t_routers_atoms *b, const char *text, const char *sep)
{
    t_routers_cut c = {nullptr, 0, 0};
    size_t seplen = sep ? strlen(sep) : 0;
    size_t need = 0;
    const char *pos = text, *start;
    size_t len;
    if (seplen)
        while (routers_next(&pos, sep, seplen, &start, &len)) need++;
    else
        need = strlen(text);
    if (!b->a_busy) b->a_count = 0;
    if (need == 0 || need > kRoutersMaxAtoms) return c;
    t_atom *vec;
    if (b->a_busy)
    {
        vec = (t_atom *)getbytes(need * sizeof(t_atom));
        if (!vec) return c;
        c.c_tempcap = (int)need;
    }
    else
    {
        if ((size_t)b->a_cap < need)
        {
            t_atom *nv = (t_atom *)getbytes((need + 10) * sizeof(t_atom));
            if (!nv) return c;
            routers_atoms_free(b);
            b->a_vec = nv;
            b->a_cap = (int)need + 10;
        }
        vec = b->a_vec;
    }
    int n = 0;
    pos = text;
    while ((size_t)n < need && routers_next(&pos, sep, seplen, &start, &len))
        routers_piece_atom(vec + n++, start, len);
    c.c_vec = vec;
    c.c_n = n;
    if (!b->a_busy) b->a_count = n;
    return c;
}

static inline void routers_cut_done(t_routers_cut *c)
{
    if (c->c_tempcap) freebytes(c->c_vec, (size_t)c->c_tempcap * sizeof(t_atom));
    c->c_vec = nullptr;
    c->c_tempcap = 0;
}
