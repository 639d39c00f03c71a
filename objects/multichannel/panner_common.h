// Pieces shared by the panners: the per-channel control inlet of pan2~,
// pan.stereo~ and width~ (a signal, or floats and a list method when nothing
// is connected), their channel-count rule, and the half-sine lobe that
// pan.mc~, spread~ and spread.mc~ lay over a ring of outputs.
#pragma once

#include "orvex.h"

extern "C" {
#include <m_imp.h>
}

namespace panner {

// ---- creation arguments ----------------------------------------------------

// Floats from the front of a creation list into nums; the first atom that is
// not a float ends the reading without complaint.
static inline int leading_floats(int argc, const t_atom *argv, t_float *nums, int maxnums)
{
    int i = 0;
    for (; i < argc && i < maxnums && argv[i].a_type == A_FLOAT; i++)
        nums[i] = argv[i].a_w.w_float;
    return i;
}

// ---- per-channel control inlet ---------------------------------------------

// A list message stores at most this many values; the rest of a longer list
// is dropped.
constexpr int kListSize = 1024;

struct control
{
    t_float *list;      // one value per input channel (kListSize of them)
    int count;          // values set by the last list message
    int connected;      // a signal arrives at the inlet (refreshed at dsp)
    int index;          // the inlet's index, the main inlet being 0
    t_glist *canvas;
    t_float *scalar;    // the inlet's float; NaN once taken
    t_inlet *inlet;
};

// Adds the control inlet (it must be the object's inlet number `index`) with
// its float preset to `scalar`; list[0] starts as `first`. False when the
// list cannot be had.
static inline bool control_init(t_object *x, control *c, int index, t_float first, t_float scalar)
{
    c->list = (t_float *)getbytes(kListSize * sizeof(t_float));
    if (!c->list) return false;
    c->list[0] = first;
    c->count = 1;
    c->connected = 0;
    c->index = index;
    c->canvas = canvas_getcurrent();
    c->inlet = orvex::signal_inlet(x, scalar);
    c->scalar = obj_findsignalscalar(x, index);
    return true;
}

static inline void control_free(control *c)
{
    if (c->list) freebytes(c->list, kListSize * sizeof(t_float));
    c->list = nullptr;
    if (c->inlet) inlet_free(c->inlet);
    c->inlet = nullptr;
}

// At dsp: whether a signal feeds the inlet, and the control channel count
// (the signal's when connected, else the list count).
static inline int control_dsp(t_object *x, control *c, const t_signal *sig)
{
    c->connected = orvex_magic_inlet_connection(x, c->canvas, c->index, &s_signal) != 0;
    return c->connected ? sig->s_nchans : c->count;
}

// The list method ("pan", "width"): one value per channel. A new count
// rebuilds the DSP chain so that the channel rule is checked again.
static inline void control_list(control *c, int argc, const t_atom *argv)
{
    if (argc < 1) return;
    int k = argc < kListSize ? argc : kListSize;
    for (int i = 0; i < k; i++) c->list[i] = atom_getfloat(argv + i);
    if (k != c->count)
    {
        c->count = k;
        canvas_update_dsp();
    }
}

// In perform, while nothing is connected: a float that arrived since the last
// block (the scalar is not NaN) goes to every channel's entry and is marked
// as taken.
static inline void control_poll(control *c, int nchans)
{
    if (!c->scalar) return;
    t_float f = *c->scalar;
    if (orvex_magic_isnan(f)) return;
    int n = nchans < 1 ? 1 : (nchans < kListSize ? nchans : kListSize);
    t_float *list = c->list;
    for (int i = 0; i < n; i++) list[i] = f;
    orvex_magic_setnan(c->scalar);
}

// Where channel i of a block finds its control value: a signal vector (one
// shared channel or one per channel) or a constant from the list.
struct control_source
{
    const t_sample *vec;    // null when the value is constant
    int shared;             // one signal channel for all
    const t_float *list;
    int perchannel;         // list[i] rather than list[0]
};

static inline control_source control_source_for(const control *c, const t_sample *vec, int ctlchans)
{
    control_source s;
    s.vec = c->connected ? vec : nullptr;
    s.shared = ctlchans <= 1;
    s.list = c->list;
    s.perchannel = c->count > 1;
    return s;
}

// Channel-count rule of the two-outlet panners: the control carries one
// channel or as many as the input.
static inline bool control_fits(int ctlchans, int nchans)
{
    return ctlchans <= 1 || ctlchans == nchans;
}

// On a mismatch every outlet (already given its channel count) is zeroed for
// the block and the error is posted; the caller then adds no perform routine.
static inline void mismatch(void *x, const char *name, t_signal **sp, int firstout, int nouts)
{
    orvex::zero_outlets(sp, firstout, nouts);
    pd_error(x, "[%s]: channel sizes mismatch", name);
}

// dsp of the stereo-pair objects (pan.stereo~, width~): left and right
// inputs, the control at sp[2], two outlets at sp[3] and sp[4]. The inputs'
// counts are read before the outlets are set up (the host may hand an
// input's signal record to an outlet). Returns the control's channel count,
// or -1 after a mismatch (outlets zeroed, error posted).
static inline int pair_dsp(t_object *x, control *c, const char *name, t_signal **sp)
{
    int nch = sp[0]->s_nchans, rchans = sp[1]->s_nchans;
    int ctlchans = control_dsp(x, c, sp[2]);
    orvex::set_multiout(sp, 3, 2, nch);
    if (rchans != nch || !control_fits(ctlchans, rchans))
    {
        mismatch(x, name, sp, 3, 2);
        return -1;
    }
    return ctlchans;
}

// ---- half-sine lobe on a ring ------------------------------------------------

// Gain of output l for a lobe centred so that t = (z - l) / w, wrapped with
// the modulus m = nout / w, falls in [0, 1): sin(pi t'), from the frame's
// sine. Calls add(l, gain) for every output that gets one.
template <class Add>
static inline void lobe_one(double z, double w, double m, int l, Add &add)
{
    double t = (z - l) / w;
    double tw = t - floor(t / m) * m;
    if (tw < 1.0) add(l, orvex_sin2pi(tw * 0.5));
}

// Lays the lobe of width w (at least 0.2) centred by z over outputs
// 0..nout-1. Only the outputs within (z - w, z] around the ring can get a
// gain, so for a narrow lobe just those (with a margin of two on each side,
// far wider than any rounding) are evaluated; each is evaluated by the full
// expression, so the result is the same as visiting every output. A z or w
// that is not finite gives no output any gain.
template <class Add>
static inline void lobe(double z, double w, int nout, Add add)
{
    if (!(z - z == 0.0) || !(w - w == 0.0)) return;
    double m = (double)nout / w;
    if (fabs(z) < 1e9 && w + 6.0 < (double)nout)
    {
        double zr = z - (double)nout * floor(z / (double)nout);
        int lo = (int)floor(zr - w) - 2, hi = (int)floor(zr) + 2;
        for (int c = lo; c <= hi; c++)
        {
            int l = c % nout;
            if (l < 0) l += nout;
            lobe_one(z, w, m, l, add);
        }
    }
    else
        for (int l = 0; l < nout; l++) lobe_one(z, w, m, l, add);
}

// A spread value is at least 0.1 (the lobe is twice as wide).
static inline double spread_floor(double s)
{
    return s < 0.1 ? 0.1 : s;
}

// ---- rotation around a ring ----------------------------------------------------

// Where a position sends channel 0 of nch: output e, with the fraction f of
// the way on to e + 1; cosine gain a = sin(2 pi (1/4 + f/4)), sine gain
// b = sin(2 pi f/4), both from one evaluation of the frame's sine and cosine.
// A whole turn or more either way, or no number at all, is no rotation.
static inline void ring_split(double pos, int nch, int *e, double *a, double *b)
{
    double h = pos * nch, f = 0.0;
    int idx = 0;
    if (h > -nch && h < nch)
    {
        if (h < 0) h += nch;
        double fl = floor(h);
        f = h - fl;
        idx = (int)fl;
        if (idx >= nch) idx -= nch;     // a tiny negative h rounds up to N
    }
    *e = idx;
    orvex_sincos2pi(0.25 * f, b, a);   // cos(2 pi f/4) = sin(2 pi (1/4 + f/4))
}

// ---- spreading M inputs over N outputs ---------------------------------------

// Outputs are computed in chunks of this many samples into an accumulator of
// nout x kChunk samples and copied out when the chunk is done, so inputs are
// all read before any output sample of the same index is written (outlets
// may share memory with inlets).
constexpr int kChunk = 64;

// One block of spread~ / spread.mc~: input k (0..nin-1) is centred at
// k * ratio + s and spread as a lobe 2s outputs wide. in(k) and out(l) give
// the vectors. Where the spread is constant over a chunk, each input's gains
// are found once for the chunk instead of once per sample.
template <class In, class Out>
static inline void spread_block(int n, int nin, int nout, double ratio, const t_sample *spread,
    In in, Out out, t_sample *acc)
{
    for (int c0 = 0; c0 < n; c0 += kChunk)
    {
        int len = n - c0 < kChunk ? n - c0 : kChunk;
        memset(acc, 0, (size_t)nout * kChunk * sizeof(t_sample));
        t_sample s0 = spread[c0];
        bool constant = true;
        for (int j = 1; j < len && constant; j++) constant = spread[c0 + j] == s0;
        if (constant)
        {
            double s = spread_floor(s0), w = 2.0 * s;
            for (int k = 0; k < nin; k++)
            {
                const t_sample *ik = in(k) + c0;
                lobe((double)k * ratio + s, w, nout, [&](int l, double g) {
                    t_sample *a = acc + (size_t)l * kChunk;
                    for (int j = 0; j < len; j++) a[j] += ik[j] * g;
                });
            }
        }
        else
        {
            for (int j = 0; j < len; j++)
            {
                double s = spread_floor(spread[c0 + j]), w = 2.0 * s;
                for (int k = 0; k < nin; k++)
                {
                    double v = in(k)[c0 + j];
                    lobe((double)k * ratio + s, w, nout, [&](int l, double g) {
                        acc[(size_t)l * kChunk + j] += v * g;
                    });
                }
            }
        }
        for (int l = 0; l < nout; l++)
            memcpy(out(l) + c0, acc + (size_t)l * kChunk, (size_t)len * sizeof(t_sample));
    }
}

} // namespace panner
