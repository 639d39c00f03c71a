// Shared by the crossfading selectors and gates: the timed fades of xselect~,
// xselect.mc~, xgate~ and xgate.mc~ (one counter per candidate, moving toward
// its own target, so an interrupted fade reverses from where it is), and the
// moving half-sine window of xselect2~, xselect2.mc~, xgate2~ and xgate2.mc~.
#pragma once

#include "orvex.h"

namespace xfade {

// ---- timed fades -------------------------------------------------------------

// Longest fade in samples (about 6 hours at 48 kHz): counters stay far from
// the int range whatever time a patch asks for.
constexpr double kMaxFade = 1073741824.0;

struct fades
{
    int *active;        // per candidate: the fade goes up (1) or down (0)
    int *counter;       // per candidate: position in the fade, 0 to L
    int size;           // candidates held
    double len;         // L, the fade length in samples (at least 1)
    double quarter;     // 0.25 / L, so that the gain reads S(counter * quarter)
    t_float khz;        // sample rate / 1000
    int prev;           // the current selection, from 1; 0 for none
};

static inline void fades_set_len(fades *f, double len)
{
    if (!(len >= 1.0)) len = 1.0;   // NaN too
    if (len > kMaxFade) len = kMaxFade;
    f->len = len;
    f->quarter = 0.25 / len;
}

// L for a time in ms: max(t, 0) * rate / 1000 + 1 (a time of 0 switches in
// one sample).
static inline double fades_time_len(t_float ms, t_float khz)
{
    double t = ms > 0 ? (double)ms : 0.0;   // NaN counts as 0
    return t * (double)khz + 1.0;
}

static inline bool fades_init(fades *f, int size, t_float ms)
{
    f->active = (int *)getbytes((size_t)size * sizeof(int));
    f->counter = (int *)getbytes((size_t)size * sizeof(int));
    if (!f->active || !f->counter) return false;
    f->size = size;
    f->khz = (t_float)(sys_getsr() * 0.001);
    fades_set_len(f, fades_time_len(ms, f->khz));
    f->prev = 0;
    return true;
}

static inline void fades_free(fades *f)
{
    if (f->active) freebytes(f->active, (size_t)f->size * sizeof(int));
    if (f->counter) freebytes(f->counter, (size_t)f->size * sizeof(int));
    f->active = f->counter = nullptr;
}

// A new fade length: counters in progress keep their place in the fade
// (trunc(counter / L_old * L_new)), so the gains stay where they were.
static inline void fades_rescale(fades *f, double len)
{
    double old = f->len;
    fades_set_len(f, len);
    if (f->len == old) return;
    const double nl = f->len;
    int *c = f->counter;
    for (int k = 0; k < f->size; k++)
        if (c[k] != 0)
        {
            double v = c[k] / old * nl;
            c[k] = v < kMaxFade ? (int)v : (int)kMaxFade;
        }
}

// The selection rule: s is the float truncated (at most `limit` when limit
// is positive), 0 for none. The new candidate fades in, the previous one
// fades out; nothing else moves. The entry of selection s is
// entry_of(s) (s - 1 for one candidate per entry); an entry beyond the
// table is not activated (the selection then sounds like none).
template <class EntryOf>
static inline void fades_select(fades *f, t_float v, int limit, EntryOf entry_of)
{
    int s;
    if (!(v >= 1)) s = 0;   // negative, below 1 or NaN
    else if (limit > 0 && v > limit) s = limit;
    else if (v >= 2147483647.0f) s = 2147483647;
    else s = (int)v;
    if (s == f->prev) return;
    if (s >= 1)
    {
        long long e = entry_of(s);
        if (e >= 0 && e < f->size) f->active[e] = 1;
    }
    if (f->prev >= 1)
    {
        long long e = entry_of(f->prev);
        if (e >= 0 && e < f->size) f->active[e] = 0;
    }
    f->prev = s;
}

// One step of candidate k: up toward L when active, down toward 0 otherwise.
// Returns true when an inactive candidate has just reached 0.
static inline bool fade_step(const int *active, int *counter, int k, double len)
{
    int c = counter[k];
    if (active[k])
    {
        if (c < len) counter[k] = c + 1;
    }
    else if (c > 0)
    {
        counter[k] = --c;
        return c == 0;
    }
    return false;
}

// The candidate's gain: a quarter sine from 0 (counter 0) to 1 (counter at
// or past L). Past L the gain holds 1 (a fade length that is not a whole
// number of samples ends one step beyond it).
static inline double fade_gain(const double *tab, int c, double len, double quarter)
{
    return c >= len ? 1.0 : orvex_sintab_at(tab, c * quarter);
}

// The candidates that can sound or move in a block: active, or still
// fading out. Found at the start of each block (selections only change
// between blocks); idx must hold `n` entries.
static inline int fades_live(const fades *f, int n, int *idx)
{
    int m = 0;
    if (n > f->size) n = f->size;
    for (int k = 0; k < n; k++)
        if (f->active[k] || f->counter[k] != 0) idx[m++] = k;
    return m;
}

// True when the only live candidate is fully faded in: the block then needs
// no stepping and no gains.
static inline bool fades_steady(const fades *f, int nlive, const int *idx)
{
    return nlive == 1 && f->active[idx[0]] && f->counter[idx[0]] >= f->len;
}

// "[k, 0]": candidate k (from 1) has faded out.
static inline void fades_done(t_outlet *o, int k)
{
    t_atom at[2];
    SETFLOAT(at, (t_float)k);
    SETFLOAT(at + 1, 0);
    outlet_list(o, &s_list, 2, at);
}

// ---- positional window ------------------------------------------------------

// The gains of one position and spread over N candidates: a half sine of
// width 2 * spread centred on the position, candidate j at full gain when
// the centre is j. Only candidates inside the window are listed.
struct window
{
    int *idx;           // candidates with a gain (cap of them)
    double *gain;
    int cap;            // room in idx and gain, at least N
    int count;          // candidates listed
    t_float lastp, lasts;
    int valid;          // the list belongs to lastp, lasts and the flags
};

static inline bool window_resize(window *w, int n)
{
    if (n < 1) n = 1;
    if (w->idx && w->cap >= n) return true;
    if (!orvex::resize_array(w->idx, w->cap, n) || !orvex::resize_array(w->gain, w->cap, n))
        return false;
    w->cap = n;
    w->valid = 0;
    return true;
}

static inline void window_free(window *w)
{
    orvex::free_array(w->idx, w->cap);
    orvex::free_array(w->gain, w->cap);
    w->cap = 0;
}

// Candidate j at distance (P + s - j) / 2s into the window: the gain is
// S(g / 2) for 0 <= g < 1 (on a ring, g taken modulo N / 2s first).
static inline void window_compute(window *w, const double *tab, t_float p, t_float sp, int n,
    int index, int circular)
{
    w->lastp = p;
    w->lasts = sp;
    w->valid = 1;
    w->count = 0;
    double s = sp;
    if (s < 0.1) s = 0.1;
    const double wd = 2.0 * s;
    double P = index ? (double)p : (double)p * (circular ? n : n - 1);
    if (!(P - P == 0.0) || !(s - s == 0.0)) return;    // NaN or infinite: silence
    int *idx = w->idx;
    double *g = w->gain;
    int m = 0;
    if (!circular)
    {
        double lo = floor(P - s), hi = floor(P + s);
        if (lo < 0) lo = 0;
        if (hi > n - 1) hi = n - 1;
        if (lo > hi) return;
        for (int j = (int)lo; j <= (int)hi; j++)
        {
            double q = (P + s - j) / wd;
            if (q >= 0 && q < 1)
            {
                idx[m] = j;
                g[m++] = orvex_sintab_at(tab, q * 0.5);
            }
        }
        w->count = m;
        return;
    }
    P -= n * floor(P / n);
    const double period = n / wd;
    double lo = floor(P - s), hi = floor(P + s);
    bool all = hi - lo + 1 > n;
    int jlo = all ? 0 : (int)lo, jhi = all ? n - 1 : (int)hi;
    for (int mm = jlo; mm <= jhi; mm++)
    {
        int j = mm % n;
        if (j < 0) j += n;
        double q = (P + s - j) / wd;
        q -= floor(q / period) * period;
        if (q < 1)
        {
            idx[m] = j;
            g[m++] = orvex_sintab_at(tab, q * 0.5);
        }
    }
    w->count = m;
}

// The window for this sample, found again only when position or spread
// changed.
static inline void window_at(window *w, const double *tab, t_float p, t_float s, int n,
    int index, int circular)
{
    if (!w->valid || p != w->lastp || s != w->lasts)
        window_compute(w, tab, p, s, n, index, circular);
}

// Creation arguments of the positional objects: flags (any order, before the
// numbers), then up to two floats. False on an unknown symbol, a symbol after
// a number or an atom of another kind.
static inline bool window_args(int argc, const t_atom *argv, bool allow_circular, int *index,
    int *circular, t_float *nums, int maxnums, int *nread)
{
    t_symbol *s_index = gensym("-index"), *s_circ = gensym("-circular");
    int n = orvex::parse_args(argc, argv, nums, maxnums,
        [&](t_symbol *s, const t_atom *, int) -> int {
            if (s == s_index) *index = 1;
            else if (allow_circular && s == s_circ) *circular = 1;
            else return -1;
            return 0;
        });
    if (n < 0) return false;
    *nread = n;
    return true;
}

} // namespace xfade
