// glide~: when the input changes, the output travels to the new value in a
// set time (ms), along a straight line (exponent 1) or a power curve. A glide
// of N samples' time takes N + 1 steps, the first already moving and the last
// landing on the target. Multichannel: one glide per channel of the left
// input; the time input carries one channel for all or one per channel.
#include "orvex.h"
#include "orvex_lanes.h"
#include "smoothing_common.h"

#include <cmath>

static t_class *glide_class;

struct t_glide_ch
{
    int len;            // length of the current glide in steps (N + 1)
    int remaining;      // steps still to go
    t_float last_in;    // last input value (the current target)
    t_float out;        // current output
    t_float start;      // output when the glide began
    t_float dist;       // target - start
};

struct t_glide
{
    t_object x_obj;
    t_inlet *x_time_in;
    t_float x_f;            // target while nothing is connected
    t_float x_exp;          // curve exponent
    int x_reset;            // every channel jumps to its input at the next sample
    t_float x_spms;         // samples per millisecond
    int x_nchans;
    t_glide_ch *x_ch;
};

// Longest glide in samples; far beyond any patch (about 6 hours at 48 kHz)
// and it keeps N + 1 and the step fraction well inside an int.
constexpr t_float kMaxSteps = 1073741824.0f;

// N, the glide's time in samples: the nearest integer to max(t, 0) * spms
// (halves away from zero). NaN counts as 0.
static inline int glide_samples(t_float ms, t_float spms)
{
    t_float s = (ms > 0 ? ms : 0) * spms;
    if (!(s < kMaxSteps)) return s > 0 ? (int)kMaxSteps : 0;
    return (int)roundf(s);
}

// Offset from the start of the glide after (len - remaining) of len steps.
// An exponent above 1 bends both directions the convex way (slow start of a
// rise, fast start of a fall), a negative one the mirrored way.
static inline t_float glide_get_step(int len, int remaining, t_float dist, t_float e)
{
    t_float p = (t_float)(len - remaining) / (t_float)len;
    if (e == 1 || e == -1) return p * dist;
    bool up = dist > 0;
    double k = e;
    if (e < 0)
    {
        k = -e;
        up = !up;
    }
    if (up) return (t_float)pow((double)p, k) * dist;
    return (t_float)(1.0 - pow(1.0 - (double)p, k)) * dist;
}

// The output kept on the segment from start to target: rounding of
// start + step, or a distance too large for a float, never carries it past
// either end (fmin/fmax also turn a NaN step into a bound).
static inline t_float glide_within(t_float y, t_float start, t_float target)
{
    const t_float lo = start < target ? start : target, hi = start < target ? target : start;
    return std::fmin(std::fmax(y, lo), hi);
}

// Sample by sample and, within a sample, channel by channel.
ORVEX_BODY void glide_serial(t_glide *x, int n, int nch, const t_sample *in, const t_sample *tin,
    t_sample *out, t_int tstride)
{
    t_glide_ch *ch = x->x_ch;
    const t_float spms = x->x_spms, e = x->x_exp;
    int reset = x->x_reset;
    // the time in samples is found again only when the time input changes
    t_float lastms = 0;
    int N = 0;
    for (int i = 0; i < n; i++)
    {
        for (int j = 0; j < nch; j++)
        {
            t_glide_ch *c = ch + j;
            const t_float xv = in[(size_t)j * n + i];
            const t_float ms = tin[(size_t)j * tstride + i];
            if (ms != lastms) N = glide_samples(ms, spms), lastms = ms;
            c->len = N + 1;
            t_float y;
            if (N == 0)
                c->last_in = y = xv;
            else if (reset)
            {
                c->last_in = y = xv;
                c->remaining = 0;
                if (j == nch - 1) reset = 0;
            }
            else if (xv != c->last_in)
            {
                c->start = c->out;
                c->dist = xv - c->start;
                c->remaining = N;
                c->last_in = xv;
                y = glide_within(
                    c->start + ORVEX_ROUNDED(glide_get_step(c->len, c->remaining, c->dist, e)),
                    c->start, xv);
            }
            else if (c->remaining > 0)
            {
                // a time shortened during a glide shortens what remains of
                // it to the new length, so the position
                // (len - remaining) / len never falls to 0 or below
                if (--c->remaining > N) c->remaining = N;
                y = glide_within(
                    c->start + ORVEX_ROUNDED(glide_get_step(c->len, c->remaining, c->dist, e)),
                    c->start, xv);
            }
            else
                y = xv;
            c->out = y;
            out[(size_t)j * n + i] = y;
        }
    }
    x->x_reset = reset;
}

// fmaxf and fminf as the C library gives them, without the call: the
// second argument on a tie (so -0 against +0 gives the second), the other
// one against a NaN.
static inline t_float glide_fmax_c(t_float a, t_float b)
{
    return (a > b || b != b) ? a : b;
}

static inline t_float glide_fmin_c(t_float a, t_float b)
{
    return (a < b || b != b) ? a : b;
}

// One channel on a straight line (an exponent of 1 or -1): glide_serial's
// steps with the state in locals. Where the target and the time stay as
// they are (a glide going on, or its end held), the samples do not wait for
// each other: step k of such a run has k fewer steps remaining, so its
// position, a division, and its value come from a vector loop.
ORVEX_BODY void glide_one(t_glide_ch *c, t_float spms, int &reset, int n, const t_sample *in,
    const t_sample *tin, t_sample *out)
{
    int len = c->len, rem = c->remaining;
    t_float last = c->last_in, yo = c->out, start = c->start, dist = c->dist;
    t_float lastms = 0;
    int N = 0;
    for (int i = 0; i < n;)
    {
        const t_float xv = in[i], ms = tin[i];
        if (ms != lastms) N = glide_samples(ms, spms), lastms = ms;
        len = N + 1;
        if (N == 0 || reset)
        {
            if (N != 0) rem = 0, reset = 0;
            last = yo = xv;
            out[i++] = yo;
            continue;
        }
        if (xv != last)
        {
            start = yo;
            dist = xv - start;
            rem = N;
            last = xv;
            const t_float p = (t_float)(len - rem) / (t_float)len;
            yo = glide_fmin_c(glide_fmax_c(start + ORVEX_ROUNDED(p * dist),
                start < xv ? start : xv), start < xv ? xv : start);
            out[i++] = yo;
            continue;
        }
        // the run: every sample from i on with this target and this time (read
        // before any of it is written: out may share its memory with in)
        int m = 1;
        while (i + m < n && in[i + m] == xv && tin[i + m] == ms) m++;
        // steps 1 .. a of the run move (with a - k steps remaining after
        // step k), the others hold the target
        const int a = rem > 0 ? (rem < len ? rem : len) : 0;
        const t_float lo = start < xv ? start : xv, hi = start < xv ? xv : start;
        const t_float flen = (t_float)len, st = start, di = dist;
        t_sample *o = out + i;
        // with a finite start and distance no value here is NaN, and the
        // clamp is two plain comparisons
        if (st - st == 0 && di - di == 0)
            for (int k = 1; k <= m; k++)
            {
                const t_float p = (t_float)(len - (a - k)) / flen;
                const t_float t = st + ORVEX_ROUNDED(p * di);
                const t_float u = t > lo ? t : lo;
                o[k - 1] = k <= a ? (u < hi ? u : hi) : xv;
            }
        else
            for (int k = 1; k <= m; k++)
            {
                const t_float p = (t_float)(len - (a - k)) / flen;
                const t_float y = glide_fmin_c(glide_fmax_c(st + ORVEX_ROUNDED(p * di), lo), hi);
                o[k - 1] = k <= a ? y : xv;
            }
        yo = o[m - 1];
        rem = a > m ? a - m : 0;
        i += m;
    }
    c->len = len, c->remaining = rem;
    c->last_in = last, c->out = yo, c->start = start, c->dist = dist;
}

// Several channels run 8 at a time, one per lane (orvex_lanes.h), when the
// curve is a straight line (an exponent of 1 or -1; other exponents take a
// power per step and keep to the loop above). The five cases of the loop
// above become masks and selects; the glide lengths come from a pass per
// lane (or one for a shared time) with glide_samples. Channels depend on
// each other only through a pending reset, which every channel takes until
// the last channel has taken it: the sample where it does so is found first.
constexpr int kGlideLanes = 8;
ORVEX_LANE_VECTOR(glide_lanes, t_float);
ORVEX_LANE_INTS(glide_ilanes, t_float);

// fmaxf and fminf of the C library, lane by lane: the first argument on a
// tie (so -0 against +0 gives the first), the other one against a NaN.
template <class V>
ORVEX_BODY V glide_fmax(const V &a, const V &b)
{
    return a >= b ? a : (a < b ? b : (b != b ? a : b));
}

template <class V>
ORVEX_BODY V glide_fmin(const V &a, const V &b)
{
    return a <= b ? a : (a > b ? b : (b != b ? a : b));
}

// Whether any lane of a mask is set: a tree of shuffles and ORs (one
// extraction where a lane-by-lane test takes one per lane).
template <class I>
ORVEX_BODY bool glide_any(I v)
{
    constexpr int L = (int)(sizeof(I) / sizeof(v[0]));
    static_assert(L == 2 || L == 4 || L == 8, "2, 4 or 8 lanes");
    if constexpr (L == 8)
    {
        v |= __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
        v |= __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5);
        v |= __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
    }
    else if constexpr (L == 4)
    {
        v |= __builtin_shufflevector(v, v, 2, 3, 0, 1);
        v |= __builtin_shufflevector(v, v, 1, 0, 3, 2);
    }
    else
        v |= __builtin_shufflevector(v, v, 1, 0);
    return v[0] != 0;
}

// Glide lengths N of len samples of a time input into Ns[0], Ns[stride], ...
template <class I>
static inline void glide_lengths(const t_sample *ts, int len, int stride, t_float spms,
    t_float &lastms, int &N, I *Ns)
{
    for (int i = 0; i < len; i++)
    {
        const t_float ms = ts[i];
        if (ms != lastms) N = glide_samples(ms, spms), lastms = ms;
        Ns[i * stride] = N;
    }
}

template <bool V3>
ORVEX_BODY t_int *glide_body(t_int *w)
{
    constexpr int W = kGlideLanes, C = orvex::kLaneChunk;
    t_glide *x = (t_glide *)w[1];
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4];
    const t_sample *tin = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    const t_int tstride = w[7];
    const t_float spms = x->x_spms, e = x->x_exp;
    if (!(e == 1 || e == -1))
    {
        glide_serial(x, n, nch, in, tin, out, tstride);
        return w + 8;
    }
    if (nch == 1)
    {
        glide_one(x->x_ch, spms, x->x_reset, n, in, tin, out);
        return w + 8;
    }

    t_float lastms = 0;
    int N = 0;
    // a pending reset is taken at every sample up to the first where the
    // last channel's glide length is not 0 (there it takes it too)
    int reset_until = -1;
    if (x->x_reset)
    {
        const t_sample *tl = tin + (size_t)(nch - 1) * tstride;
        reset_until = n;
        for (int i = 0; i < n; i++)
        {
            if (tl[i] != lastms) N = glide_samples(tl[i], spms), lastms = tl[i];
            if (N != 0)
            {
                reset_until = i;
                break;
            }
        }
        x->x_reset = reset_until == n;
    }
    typedef glide_lanes<V3> vec;
    typedef glide_ilanes<V3> ivec;
    typedef orvex::lane_int<t_float> lint;
    constexpr int VL = orvex::lanes_per<vec>, H = W / VL;
    t_glide_ch *ch = x->x_ch;
    alignas(32) vec xl[C * H];
    alignas(32) ivec Nl[C * H];
    vec last_in[H], yo[H], start[H], dist[H];
    ivec remaining[H], len[H];
    auto load = [&](int j0, int nl) ORVEX_LANE_FN {
        for (int l = 0; l < W; l++)
        {
            const t_glide_ch *c = ch + j0 + (l < nl ? l : 0);
            const int h = l / VL, k = l % VL;
            last_in[h][k] = c->last_in, yo[h][k] = c->out, start[h][k] = c->start;
            dist[h][k] = c->dist, remaining[h][k] = c->remaining, len[h][k] = 0;
        }
    };
    auto store = [&](int j0, int nl) ORVEX_LANE_FN {
        for (int l = 0; l < nl; l++)
        {
            t_glide_ch *c = ch + j0 + l;
            const int h = l / VL, k = l % VL;
            c->last_in = last_in[h][k], c->out = yo[h][k], c->start = start[h][k];
            c->dist = dist[h][k], c->remaining = (int)remaining[h][k], c->len = (int)len[h][k];
        }
    };
    orvex::lanes_run<V3, W>(n, nch, out, load, [&](const auto &q) ORVEX_LANE_FN {
        const int clen = q.len;
        q.from(in, (size_t)n, xl);
        if (tstride == 0)
        {
            lint Ns[C];
            glide_lengths(tin + q.c0, clen, 1, spms, lastms, N, Ns);
            for (int i = 0; i < clen; i++)
                for (int h = 0; h < H; h++) Nl[i * H + h] = ivec{} + Ns[i];
        }
        else
            for (int l = 0; l < W; l++)
                glide_lengths(q.row(tin, (size_t)tstride, l), clen, W, spms, lastms, N,
                    (lint *)Nl + l);
        for (int i = 0; i < clen;)
        {
            // a run from i: no reset pending, and every lane's target and
            // glide length stay as they are here; the glides going on then
            // move by positions known in advance (see glide_one), without a
            // sample waiting for the one before
            int m = 0;
            if (q.c0 + i > reset_until)
                for (; i + m < clen; m++)
                {
                    ivec bad = (xl[(i + m) * H] != last_in[0]) | (Nl[(i + m) * H] != Nl[i * H]);
                    for (int h = 1; h < H; h++)
                        bad |= (xl[(i + m) * H + h] != last_in[h]) |
                               (Nl[(i + m) * H + h] != Nl[i * H + h]);
                    if (glide_any(bad)) break;
                }
            if (m > 0)
            {
                for (int h = 0; h < H; h++)
                {
                    const ivec N0 = Nl[i * H + h], len0 = N0 + 1, moves = N0 != 0;
                    const ivec r0 = remaining[h];
                    const ivec a = moves & (r0 > 0 ? (r0 < len0 ? r0 : len0) : ivec{});
                    const vec flen = __builtin_convertvector(len0, vec);
                    const vec st = start[h], di = dist[h];
                    const vec xend = xl[(i + m - 1) * H + h];
                    // with a finite start and distance (and the target, equal to
                    // the last input, no NaN) no value here is NaN, and the
                    // clamp's fmax and fmin are plain comparisons
                    if (!glide_any((st - st != 0) | (di - di != 0)))
                        for (int k = 1; k <= m; k++)
                        {
                            const vec xv = xl[(i + k - 1) * H + h];
                            const vec p = __builtin_convertvector(len0 - (a - k), vec) / flen;
                            const vec lo = st < xv ? st : xv, hi = st < xv ? xv : st;
                            const vec t = st + ORVEX_ROUNDED(p * di);
                            const vec u = lo > t ? lo : t;
                            xl[(i + k - 1) * H + h] = a >= k ? (hi < u ? hi : u) : xv;
                        }
                    else
                        for (int k = 1; k <= m; k++)
                        {
                            const vec xv = xl[(i + k - 1) * H + h];
                            const vec p = __builtin_convertvector(len0 - (a - k), vec) / flen;
                            const vec lo = st < xv ? st : xv, hi = st < xv ? xv : st;
                            const vec moved =
                                glide_fmin(glide_fmax(st + ORVEX_ROUNDED(p * di), lo), hi);
                            xl[(i + k - 1) * H + h] = a >= k ? moved : xv;
                        }
                    // a lane whose glide length is 0 jumped to its input all along
                    last_in[h] = moves ? last_in[h] : xend;
                    remaining[h] = moves ? (a > m ? a - m : ivec{}) : r0;
                    len[h] = len0;
                    yo[h] = xl[(i + m - 1) * H + h];
                }
                i += m;
                continue;
            }
            for (int h = 0; h < H; h++)
            {
                const vec xv = xl[i * H + h];
                const ivec Nv = Nl[i * H + h];
                len[h] = Nv + 1;
                const ivec jump = Nv == 0;
                const ivec reset = ~jump & (q.c0 + i <= reset_until ? (lint)-1 : (lint)0);
                const ivec rest = ~jump & ~reset;
                const ivec begin = rest & (xv != last_in[h]);
                const ivec go_on = rest & ~begin & (remaining[h] > 0);
                // a glide begun here, or one going on (see glide_serial)
                ivec rem = remaining[h] - 1;
                rem = rem > Nv ? Nv : rem;
                rem = begin ? Nv : rem;
                const vec st = begin ? yo[h] : start[h];
                const vec di = begin ? xv - yo[h] : dist[h];
                const vec p = __builtin_convertvector(len[h] - rem, vec) /
                              __builtin_convertvector(len[h], vec);
                const vec lo = st < xv ? st : xv, hi = st < xv ? xv : st;
                const vec moved = glide_fmin(glide_fmax(st + ORVEX_ROUNDED(p * di), lo), hi);
                const ivec moving = begin | go_on;
                const vec y = moving ? moved : xv;
                last_in[h] = (jump | reset | begin) ? xv : last_in[h];
                remaining[h] = moving ? rem : (reset ? 0 : remaining[h]);
                start[h] = st, dist[h] = di, yo[h] = y;
                xl[i * H + h] = y;
            }
            i++;
        }
        return xl;
    }, store);
    return w + 8;
}

ORVEX_PERFORM_VARIANTS_T(glide_perform, glide_body)

static void glide_dsp(t_glide *x, t_signal **sp)
{
    const int n = sp[0]->s_n;
    t_sample *in = sp[0]->s_vec, *tin = sp[1]->s_vec;
    t_int stride;
    x->x_spms = (t_float)(sp[0]->s_sr * 0.001);
    if (!smoothing::dsp_begin(x, "glide~", sp, 1, x->x_ch, x->x_nchans, &stride)) return;
    dsp_add(ORVEX_PERFORM(glide_perform), 7, x, (t_int)n, (t_int)x->x_nchans, in, tin,
        sp[2]->s_vec, stride);
}

static void glide_reset(t_glide *x)
{
    x->x_reset = 1;
}

static void glide_exp(t_glide *x, t_floatarg e)
{
    x->x_exp = e;
}

// Any number of "-exp" e pairs, each before the floats that follow the
// previous pair, then floats of which the last is the glide time.
static void *glide_new(t_symbol *, int argc, t_atom *argv)
{
    t_glide *x = (t_glide *)pd_new(glide_class);
    t_float ms = 0, e = 1;
    bool number_seen = false;
    t_symbol *s_exp = gensym("-exp");
    for (int i = 0; i < argc; i++)
    {
        if (argv[i].a_type == A_FLOAT)
        {
            ms = argv[i].a_w.w_float;
            number_seen = true;
        }
        else if (argv[i].a_type == A_SYMBOL && argv[i].a_w.w_symbol == s_exp && !number_seen
                 && i + 1 < argc && argv[i + 1].a_type == A_FLOAT)
        {
            // a symbol where the exponent belongs counts as improper too
            e = argv[++i].a_w.w_float;
        }
        else
        {
            orvex::improper_args(x, "glide~");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
    }
    x->x_exp = e;
    x->x_spms = (t_float)(sys_getsr() * 0.001);
    orvex::resize_array(x->x_ch, 0, 1);
    x->x_nchans = 1;
    x->x_time_in = orvex::signal_inlet(&x->x_obj, ms);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void glide_free(t_glide *x)
{
    orvex::free_array(x->x_ch, x->x_nchans);
    if (x->x_time_in) inlet_free(x->x_time_in);
}

ORVEX_EXPORT void glide_tilde_setup(void)
{
    glide_class = class_new(gensym("glide~"), (t_newmethod)glide_new, (t_method)glide_free,
        sizeof(t_glide), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(glide_class, t_glide, x_f);
    orvex::add_dsp(glide_class, (t_method)glide_dsp);
    class_addmethod(glide_class, (t_method)glide_reset, gensym("reset"), A_NULL);
    class_addmethod(glide_class, (t_method)glide_exp, gensym("exp"), A_FLOAT, A_NULL);
}
