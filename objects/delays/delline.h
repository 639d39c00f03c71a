// The named delay line shared by del.in~ (its one writer) and del.out~ (any
// number of readers). A reader finds the writer by name when DSP is built and
// reads its control record directly; both sides size the line from what every
// member of the current DSP build needs.
#pragma once

#include "orvex.h"
#include "delays_common.h"

#include <g_canvas.h>
#include <limits.h>
#include <stdio.h>

// What a reader's perform routine reads of the writer, fresh at every block.
struct t_delline
{
    int c_n;            // line length in samples (0 before the first build)
    t_sample *c_vec;    // n + 4 samples; the first four mirror the last four
    int c_phase;        // index of the next write, in [4, n + 4)
};

struct t_delin
{
    t_object x_obj;
    t_symbol *x_name;
    t_float x_size;     // requested size, ms or samples
    int x_ms;
    t_delline x_line;
    double x_lastsort;     // sort number of this writer's last dsp call
    double x_accsort;     // sort number of the current size accumulation
    int x_accblock;     // largest block size in it
    t_float x_accsr;    // highest sample rate in it
    int x_freeze;
    t_float x_f;
};

// Adds one member of a DSP build (the writer or a reader) to the accumulation.
static inline void delline_accumulate(t_delin *x, double sortno, int blocksize, t_float sr)
{
    if (x->x_accsort == sortno)
    {
        if (blocksize > x->x_accblock) x->x_accblock = blocksize;
        if (sr > x->x_accsr) x->x_accsr = sr;
    }
    else
    {
        x->x_accblock = blocksize;
        x->x_accsr = sr;
        x->x_accsort = sortno;
    }
}

// Line length for the requested size and the accumulated needs: at least
// one sample, a multiple of 4, plus the largest block. A size beyond the
// longest line we allocate is held there, with the console told.
static inline int delline_length(t_delin *x)
{
    double s = x->x_size >= 0 ? (double)x->x_size : 0;   // NaN too
    s = x->x_ms ? floor(0.001 * (double)x->x_accsr * floor(s)) : floor(s);
    if (s != s) s = 0;   // an infinite size before any build (0 x inf)
    int len;
    if (s > delays::kMaxLine)
    {
        len = delays::kMaxLine;
        pd_error(x, "unable to resize buffer; using size of %d samples", len);
    }
    else
        len = s < 1 ? 1 : (int)s;
    len = (len + 3) & ~3;
    return len + x->x_accblock;
}

// New length: contents kept as far as they fit, writing restarts at 4. If the
// memory cannot be had the line stays as it was.
static inline void delline_apply(t_delin *x, int len)
{
    t_delline *c = &x->x_line;
    if (len == c->c_n) return;
    t_sample *v = (t_sample *)resizebytes(c->c_vec, ((size_t)c->c_n + 4) * sizeof(t_sample),
        ((size_t)len + 4) * sizeof(t_sample));
    if (!v) return;
    c->c_vec = v;
    c->c_n = len;
    c->c_phase = 4;
}

static inline void delline_update(t_delin *x, double sortno, int blocksize, t_float sr)
{
    delline_accumulate(x, sortno, blocksize, sr);
    delline_apply(x, delline_length(x));
}

// Creation arguments shared by writer and reader: optional "-samps", then a
// name and/or a value. Returns false on improper arguments; *name is left
// null when no name was given.
static inline bool delline_args(int argc, t_atom *argv, t_symbol **name, t_float *value, int *ms)
{
    *name = nullptr;
    *ms = 1;
    if (argc == 0) return true;
    if (argv[0].a_type == A_FLOAT)
    {
        *value = argv[0].a_w.w_float;
        return argc == 1;
    }
    if (argv[0].a_type != A_SYMBOL) return false;
    int i = 0;
    if (argv[0].a_w.w_symbol == gensym("-samps")) *ms = 0, i = 1;
    if (i == argc) return true;
    if (argv[i].a_type == A_SYMBOL)
    {
        *name = argv[i].a_w.w_symbol;
        if (i + 1 == argc) return true;
        if (argv[i + 1].a_type != A_FLOAT || i + 2 != argc) return false;
        *value = argv[i + 1].a_w.w_float;
        return true;
    }
    if (argv[i].a_type == A_FLOAT)
    {
        *value = argv[i].a_w.w_float;   // only after "-samps"; the rest is ignored
        return true;
    }
    return false;
}

// The line name: a given one with its $0 taken from the object's patch, or
// the default that unnamed writers and readers of one patch (or abstraction)
// share and other patches do not.
static inline t_symbol *delline_name(t_symbol *given)
{
    t_canvas *cv = canvas_getcurrent();
    if (given) return cv ? canvas_realizedollar(cv, given) : given;
    if (!cv) return gensym("$0-delay-.x0.c");
    t_canvas *root = canvas_getrootfor(cv);
    char buf[64];
    snprintf(buf, sizeof(buf), "$0-delay-.x%lx.c", orvex_window_id(root));
    return canvas_realizedollar(root, gensym(buf));
}
