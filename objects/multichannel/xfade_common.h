// Shared by the crossfading selectors and gates: the timed fades of xselect~,
// xselect.mc~, xgate~ and xgate.mc~ (one counter per candidate, moving toward
// its own target, so an interrupted fade reverses from where it is), and the
// moving half-sine window of xselect2~, xselect2.mc~, xgate2~ and xgate2.mc~
// with the blocks they run (the single-channel and the multichannel form of
// each differ only in where a candidate's samples are).
#pragma once

#include "orvex.h"

namespace xfade {

// ---- crossfade law -----------------------------------------------------------

// Gains of A and B for a stretch of mix samples: the mix held to -1..1 (NaN
// reads as -1, set A alone); q = (m + 1) / 2 linear, A 1 - q and B q; equal
// power q = (m + 1) / 8, A S(1/4 + q) and B S(q). No branches: the compiler
// vectorises it.
__attribute__((always_inline)) static inline void mix_gains(const t_sample *mix, int len, int lin, double *ga, double *gb)
{
    if (lin)
        for (int i = 0; i < len; i++)
        {
            t_float m = mix[i];
            m = m >= -1 ? (m > 1 ? 1 : m) : -1;
            const double q = (m + 1.0f) * 0.5f;
            ga[i] = 1.0 - q;
            gb[i] = q;
        }
    else
        for (int i = 0; i < len; i++)
        {
            t_float m = mix[i];
            m = m >= -1 ? (m > 1 ? 1 : m) : -1;
            const t_float q = (m + 1.0f) * 0.125f;
            ga[i] = orvex_sin2pi(0.25 + q);
            gb[i] = orvex_sin2pi(q);
        }
}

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
    long long entry;    // the entry it made active, -1 for none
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
    f->entry = -1;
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
// table is not activated (the selection then sounds like none). The entry
// that fades out is the one the previous selection made active, even when
// the mapping has changed since (xselect.mc~'s group size).
template <class EntryOf>
static inline void fades_select(fades *f, t_float v, int limit, EntryOf entry_of)
{
    int s;
    if (!(v >= 1)) s = 0;   // negative, below 1 or NaN
    else if (limit > 0 && v > limit) s = limit;
    else if (v >= 2147483647.0f) s = 2147483647;
    else s = (int)v;
    if (s == f->prev) return;
    if (f->entry >= 0) f->active[f->entry] = 0;
    f->entry = -1;
    if (s >= 1)
    {
        long long e = entry_of(s);
        if (e >= 0 && e < f->size)
        {
            f->active[e] = 1;
            f->entry = e;
        }
    }
    f->prev = s;
}

// The rule of xselect~, xgate~ and xgate.mc~: selection s is candidate s.
static inline void fades_choose(fades *f, t_float v, int limit)
{
    fades_select(f, v, limit, [](int s) { return (long long)s - 1; });
}

// A new time for xselect~, xgate~ and xgate.mc~: L at the rate held, the
// counters in progress rescaled.
static inline void fades_time(fades *f, t_float ms)
{
    fades_rescale(f, fades_time_len(ms, f->khz));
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
static inline double fade_gain(int c, double len, double quarter)
{
    return c >= len ? 1.0 : orvex_sin2pi(c * quarter);
}

// Steps per stretch for which fade_run finds the gains at once.
constexpr int kRun = 256;

// Steps candidate k `steps` times (at most kRun) and writes the gain after
// each step to g[]: the counters of the candidates move independently of
// each other, so each one's stretch of gains can be found on its own, in a
// loop without branches over the sine. Returns the step at which a fading
// candidate reached 0, or -1.
__attribute__((always_inline)) static inline int fade_run(fades *f, int k, int steps, double *g)
{
    const double len = f->len, quarter = f->quarter;
    int c = f->counter[k], done = -1, m;
    if (f->active[k])
    {
        // up to the first whole number at or past L
        const int top = c < len ? (int)ceil(len) : c;
        m = top - c < steps ? top - c : steps;
        for (int s = 0; s < m; s++)
        {
            const double v = c + s + 1;
            g[s] = v >= len ? 1.0 : orvex_sin2pi(v * quarter);
        }
        c += m;
    }
    else
    {
        m = c < steps ? c : steps;
        for (int s = 0; s < m; s++)
        {
            const double v = c - s - 1;
            g[s] = v >= len ? 1.0 : orvex_sin2pi(v * quarter);
        }
        c -= m;
        if (m > 0 && c == 0) done = m - 1;
    }
    const double rest = c >= len ? 1.0 : orvex_sin2pi(c * quarter);
    for (int s = m; s < steps; s++) g[s] = rest;
    f->counter[k] = c;
    return done;
}

// One gate's share of a block of h channels of n samples: frame by frame,
// and within a frame channel by channel, the gate steps once and writes
// gain x input to the same place of its output (which may be the input
// itself). So every channel of a frame gets nearly the same gain, and the
// fade runs on across block boundaries: h steps per sample frame. Returns
// the step (from 0) at which a fade-out reached 0 in this block, or -1.
__attribute__((always_inline)) static inline int gate_frames(fades *f, int k,
    const t_sample *in, t_sample *o, int n, int h)
{
    double g[kRun];
    const int steps = n * h;
    int done = -1;
    for (int s0 = 0; s0 < steps; s0 += kRun)
    {
        const int l = steps - s0 < kRun ? steps - s0 : kRun;
        const int d0 = fade_run(f, k, l, g);
        if (d0 >= 0) done = s0 + d0;
        int i = s0 / h, d = s0 % h;
        for (int t = 0; t < l; t++)
        {
            const size_t at = (size_t)d * n + i;
            o[at] = (t_sample)(in[at] * g[t]);
            if (++d == h) d = 0, i++;
        }
    }
    return done;
}

// Fade-outs that ended within a block, sent once the block is done in the
// order they ended (ties by candidate): pos[] and who[] hold room for every
// candidate (each ends at most once per block).
struct endings
{
    int *pos, *who;
    int count;
};

static inline void endings_add(endings *e, int pos, int k)
{
    int j = e->count++;
    while (j > 0 && (e->pos[j - 1] > pos || (e->pos[j - 1] == pos && e->who[j - 1] > k)))
    {
        e->pos[j] = e->pos[j - 1];
        e->who[j] = e->who[j - 1];
        j--;
    }
    e->pos[j] = pos;
    e->who[j] = k;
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

// Sends the block's fade-outs and empties the list.
static inline void endings_send(endings *e, t_outlet *o)
{
    const int n = e->count;
    e->count = 0;
    for (int j = 0; j < n; j++) fades_done(o, e->who[j] + 1);
}

// What xselect~ and xgate~ hold for their N candidates: the fades, the live
// list, the block's fade-outs and the candidates' vectors. False when memory
// runs out; timed_free then frees what was had.
static inline bool timed_init(fades *f, int *&live, endings *e, t_sample **&vecs, int n,
    t_float ms)
{
    return fades_init(f, n, ms) && orvex::resize_array(live, 0, n) &&
           orvex::resize_array(vecs, 0, n) && orvex::resize_array(e->pos, 0, n) &&
           orvex::resize_array(e->who, 0, n);
}

static inline void timed_free(fades *f, int *&live, endings *e, t_sample **&vecs, int n)
{
    fades_free(f);
    orvex::free_array(live, n);
    orvex::free_array(vecs, n);
    orvex::free_array(e->pos, n);
    orvex::free_array(e->who, n);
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
static inline void window_compute(window *w, t_float p, t_float sp, int n,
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
                g[m++] = orvex_sin2pi(q * 0.5);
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
            g[m++] = orvex_sin2pi(q * 0.5);
        }
    }
    w->count = m;
}

// The window for this sample, found again only when position or spread
// changed.
static inline void window_at(window *w, t_float p, t_float s, int n,
    int index, int circular)
{
    if (!w->valid || p != w->lastp || s != w->lasts)
        window_compute(w, p, s, n, index, circular);
}

// ---- the window over few candidates -------------------------------------------

// Up to this many candidates, a moving window is found for every candidate
// at every sample, in loops the compiler vectorises: cheaper than finding
// each sample's few candidates one by one. Above it (and while position and
// spread stay put) the window lists its candidates.
constexpr int kDenseMax = 16;

// Samples per stretch of the dense path.
constexpr int kWinChunk = 64;

// The per-sample terms of a stretch: candidate j is at q = a - j x inv into
// the window (a = (P + s) / 2s, inv = 1 / 2s), P the centre (brought into
// 0..N on a ring) and s the spread (at least 0.1).
__attribute__((always_inline)) static inline void window_terms(const t_sample *pos,
    const t_sample *spr, int len, int n, int index, int circular, double *a, double *inv)
{
    const double scale = index ? 1.0 : (circular ? n : n - 1);
    for (int i = 0; i < len; i++)
    {
        double s = spr[i];
        s = s < 0.1 ? 0.1 : s;
        double c = (double)pos[i] * scale;
        if (circular) c -= n * floor(c / n);
        const double v = 0.5 / s;
        a[i] = (c + s) * v;
        inv[i] = v;
    }
}

// Candidate j's gains over a stretch: S(q / 2) for 0 <= q < 1 (on a ring, q
// taken modulo N / 2s first), else 0. A NaN or infinite term gives 0.
__attribute__((always_inline)) static inline void window_dense(const double *a,
    const double *inv, int len, int j, int n, int circular, double *g)
{
    if (circular)
        for (int i = 0; i < len; i++)
        {
            const double per = n * inv[i];
            double q = a[i] - j * inv[i];
            q -= floor(q / per) * per;
            g[i] = q >= 0 && q < 1 ? orvex_sin2pi(q * 0.5) : 0.0;
        }
    else
        for (int i = 0; i < len; i++)
        {
            const double q = a[i] - j * inv[i];
            g[i] = q >= 0 && q < 1 ? orvex_sin2pi(q * 0.5) : 0.0;
        }
}

// Whether position and spread stay put over a stretch.
static inline bool window_steady(const t_sample *pos, const t_sample *spr, int len)
{
    const t_float p = pos[0], s = spr[0];
    int moved = 0;
    for (int i = 1; i < len; i++) moved |= (pos[i] != p) | (spr[i] != s);
    return !moved && p == p && s == s;
}

// ---- the window's blocks ----------------------------------------------------

// One block of xselect2~ and xselect2.mc~: the candidates (chan(j) gives
// candidate j's samples) mixed down by position and spread. Per sample the
// window (found again only when position or spread changed) picks the
// candidates that sound; their shares are summed before the output sample is
// written (the outlet may share a candidate's memory). With few candidates
// and a moving window, every candidate's gains for a stretch are found at
// once instead, and the stretch's sums go out once every candidate was read.
template <class Chan>
__attribute__((always_inline)) static inline void window_select(window *win, Chan chan,
    int nin, int index, int circular, const t_sample *pos, const t_sample *spr, t_sample *out,
    int n)
{
    double a[kWinChunk], inv[kWinChunk], g[kWinChunk];
    t_sample sum[kWinChunk];
    for (int c0 = 0; c0 < n; c0 += kWinChunk)
    {
        const int len = n - c0 < kWinChunk ? n - c0 : kWinChunk;
        if (nin <= kDenseMax && !window_steady(pos + c0, spr + c0, len))
        {
            window_terms(pos + c0, spr + c0, len, nin, index, circular, a, inv);
            memset(sum, 0, len * sizeof(t_sample));
            for (int j = 0; j < nin; j++)
            {
                window_dense(a, inv, len, j, nin, circular, g);
                const t_sample *v = chan(j) + c0;
                for (int i = 0; i < len; i++) sum[i] += g[i] != 0 ? (t_sample)(v[i] * g[i]) : 0.0f;
            }
            memcpy(out + c0, sum, len * sizeof(t_sample));
            continue;
        }
        for (int i = c0; i < c0 + len; i++)
        {
            window_at(win, pos[i], spr[i], nin, index, circular);
            const int cnt = win->count;
            const int *idx = win->idx;
            const double *gw = win->gain;
            t_sample s = 0;
            for (int m = 0; m < cnt; m++) s += (t_sample)(chan(idx[m])[i] * gw[m]);
            out[i] = s;
        }
    }
}

// One block of xgate2~ and xgate2.mc~: the input spread over the outlets
// (chan(j) gives outlet j's samples) by position and spread, on a line (no
// ring). The inputs of a stretch are copied before its outlets are written
// (an outlet may share an input's memory). With few outlets and a moving
// window every outlet's gains for the stretch are found at once; otherwise
// the window lists, sample by sample, the outlets that get a share and the
// others are cleared.
template <class Chan>
__attribute__((always_inline)) static inline void window_spread(window *win, Chan chan,
    int nout, int index, const t_sample *in, const t_sample *pos, const t_sample *spr, int n)
{
    t_sample cin[kWinChunk], cpos[kWinChunk], cspr[kWinChunk];
    double a[kWinChunk], inv[kWinChunk], g[kWinChunk];
    for (int c0 = 0; c0 < n; c0 += kWinChunk)
    {
        const int len = n - c0 < kWinChunk ? n - c0 : kWinChunk;
        memcpy(cin, in + c0, len * sizeof(t_sample));
        memcpy(cpos, pos + c0, len * sizeof(t_sample));
        memcpy(cspr, spr + c0, len * sizeof(t_sample));
        if (nout <= kDenseMax && !window_steady(cpos, cspr, len))
        {
            window_terms(cpos, cspr, len, nout, index, 0, a, inv);
            for (int j = 0; j < nout; j++)
            {
                window_dense(a, inv, len, j, nout, 0, g);
                t_sample *o = chan(j) + c0;
                for (int i = 0; i < len; i++) o[i] = g[i] != 0 ? (t_sample)(cin[i] * g[i]) : 0.0f;
            }
            continue;
        }
        for (int k = 0; k < nout; k++) memset(chan(k) + c0, 0, len * sizeof(t_sample));
        for (int i = 0; i < len; i++)
        {
            window_at(win, cpos[i], cspr[i], nout, index, 0);
            const int cnt = win->count;
            const int *idx = win->idx;
            const double *gw = win->gain;
            for (int m = 0; m < cnt; m++) chan(idx[m])[c0 + i] = (t_sample)(cin[i] * gw[m]);
        }
    }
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
