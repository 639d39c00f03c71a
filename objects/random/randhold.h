// rand.f~ and rand.i~ are one object in two value types: sample-and-hold of
// random values between a minimum and a maximum, drawn per channel on each
// edge of the trigger signal (its sign changing from <= 0 to > 0, or from
// >= 0 to < 0), and on every channel at the start of the next block after a
// bang. Ops gives the value type's range of one sample and its draw:
//   static void range(t_float min, t_float max, V *low, V *width);
//   static V draw(V low, V width, t_float u);   // u uniform in [0, 1)
#pragma once

#include "orvex.h"
#include "random_common.h"

template <class V>
struct randhold_chan
{
    V held;                 // value being output
    t_float lasttrig;       // previous trigger sample
};

template <class V>
struct t_randhold
{
    t_object x_obj;
    t_inlet *x_min_in;
    t_inlet *x_max_in;
    t_outlet *x_out;
    t_random_state x_rstate;
    int x_id;
    int x_nchans;           // channel setting ("-ch", "ch")
    int x_outchans;         // channels of x_chan
    int x_bang;             // a bang waits for the next block
    randhold_chan<V> *x_chan;
    V *x_range;             // lower ends, then widths, of a block (see perform)
    int x_rangesize;
};

static inline bool randhold_edge(t_float t, t_float last)
{
    return (t > 0 && last <= 0) || (t < 0 && last >= 0);
}

// Channel by channel, sample by sample. The range comes from the first
// channel of the min and max inputs and is found before any output is
// written: once for the block when both hold still (Still: lo[0], range[0]
// serve every sample), else for every sample. An empty range outputs its
// lower end.
template <class V, class Ops, bool Still>
__attribute__((always_inline)) static inline void randhold_channels(t_randhold<V> *x, const t_sample *trig, t_sample *out, int n,
    int trigchans, int outchans, const V *lo, const V *range, t_random_state *st)
{
    const int bang = x->x_bang;
    randhold_chan<V> *chan = x->x_chan;
    for (int j = 0; j < outchans; j++)
    {
        const t_sample *t = trig + (trigchans == 1 ? 0 : j * n);
        t_sample *o = out + j * n;
        V held = chan[j].held;
        t_float last = chan[j].lasttrig;
        for (int i = 0; i < n; i++)
        {
            const V l = lo[Still ? 0 : i], r = range[Still ? 0 : i];
            const t_float ti = t[i];
            if (r == 0)
                held = l;
            else if ((bang && i == 0) || randhold_edge(ti, last))
                held = Ops::draw(l, r, rgen_unit(st));
            o[i] = (t_sample)held;
            last = ti;
        }
        chan[j].held = held, chan[j].lasttrig = last;
    }
}

// The held range of a still block (not empty): the trigger's edges are
// marked first in a vector loop, then the output is filled run by run
// between them, with a draw at each edge (and at sample 0 after a bang), the
// same draws in the same order as sample by sample. Chunks of kEdgeChunk
// samples; the trigger of a chunk is read before its output (which may share
// its memory) is written.
constexpr int kEdgeChunk = 64;

template <class V, class Ops>
__attribute__((always_inline)) static inline void randhold_still_channels(t_randhold<V> *x, const t_sample *trig, t_sample *out,
    int n, int trigchans, int outchans, V l, V r, t_random_state *st)
{
    const int bang = x->x_bang;
    randhold_chan<V> *chan = x->x_chan;
    unsigned char edge[kEdgeChunk + 8];
    for (int j = 0; j < outchans; j++)
    {
        const t_sample *t = trig + (trigchans == 1 ? 0 : j * n);
        t_sample *o = out + j * n;
        V held = chan[j].held;
        t_float last = chan[j].lasttrig;
        for (int c0 = 0; c0 < n; c0 += kEdgeChunk)
        {
            const int len = n - c0 < kEdgeChunk ? n - c0 : kEdgeChunk;
            const t_sample *tc = t + c0;
            edge[0] = randhold_edge(tc[0], last) || (bang && c0 == 0);
            for (int i = 1; i < len; i++) edge[i] = randhold_edge(tc[i], tc[i - 1]);
            for (int i = len; i < len + 8; i++) edge[i] = 1;   // stops the scan
            last = tc[len - 1];
            int i = 0;
            while (i < len)
            {
                int e = i;
                uint64_t word;
                while (memcpy(&word, edge + e, 8), word == 0) e += 8;
                while (!edge[e]) e++;
                if (e > len) e = len;
                const t_sample h = (t_sample)held;
                for (int k = i; k < e; k++) o[c0 + k] = h;
                if (e == len) break;
                held = Ops::draw(l, r, rgen_unit(st));
                o[c0 + e] = (t_sample)held;
                i = e + 1;
            }
        }
        chan[j].held = held, chan[j].lasttrig = last;
    }
}

template <class V, class Ops>
__attribute__((always_inline)) static inline t_int *randhold_perform(t_int *w)
{
    t_randhold<V> *x = (t_randhold<V> *)w[1];
    const t_sample *trig = (t_sample *)w[2];
    const t_sample *mins = (t_sample *)w[3], *maxs = (t_sample *)w[4];
    t_sample *out = (t_sample *)w[5];
    const int n = (int)w[6], trigchans = (int)w[7], outchans = (int)w[8];
    t_random_state st = x->x_rstate;
    V *lo = x->x_range, *range = x->x_range + n;
    if (rgen_still(mins, n) && rgen_still(maxs, n))
    {
        Ops::range(mins[0], maxs[0], lo, range);
        if (range[0] != 0)
            randhold_still_channels<V, Ops>(x, trig, out, n, trigchans, outchans, lo[0], range[0],
                &st);
        else
            randhold_channels<V, Ops, true>(x, trig, out, n, trigchans, outchans, lo, range, &st);
    }
    else
    {
        for (int i = 0; i < n; i++) Ops::range(mins[i], maxs[i], lo + i, range + i);
        randhold_channels<V, Ops, false>(x, trig, out, n, trigchans, outchans, lo, range, &st);
    }
    x->x_bang = 0;
    x->x_rstate = st;
    return w + 9;
}

template <class V>
static void randhold_dsp(t_randhold<V> *x, t_signal **sp, const char *name, t_perfroutine perform)
{
    const int n = sp[0]->s_n, trigchans = sp[0]->s_nchans;
    const int outchans = trigchans == 1 ? x->x_nchans : trigchans;
    signal_setmultiout(&sp[3], outchans);
    t_sample *mins = sp[1]->s_vec, *maxs = sp[2]->s_vec, *out = sp[3]->s_vec;
    bool ok = orvex::resize_array(x->x_chan, x->x_outchans, outchans);
    if (ok) x->x_outchans = outchans;
    if (!ok || !rgen_range_buffer(&x->x_range, &x->x_rangesize, n))
    {
        pd_error(x, "[%s]: out of memory for %d channels", name, outchans);
        dsp_add_zero(out, n * outchans);
        return;
    }
    dsp_add(perform, 8, x, sp[0]->s_vec, mins, maxs, out, (t_int)n, (t_int)trigchans,
        (t_int)outchans);
}

template <class V>
static void randhold_ch(t_randhold<V> *x, const char *name, t_floatarg f)
{
    int n = rgen_channels(x, name, f);
    if (!n) return;
    x->x_nchans = n;
    canvas_update_dsp();
}

template <class V>
static void randhold_free(t_randhold<V> *x)
{
    orvex::free_array(x->x_chan, x->x_outchans);
    if (x->x_range) freebytes(x->x_range, (size_t)x->x_rangesize * sizeof(*x->x_range));
    if (x->x_min_in) inlet_free(x->x_min_in);
    if (x->x_max_in) inlet_free(x->x_max_in);
}

// Flags "-seed" v and "-ch" n, then min and max, each truncated to an integer.
template <class V>
static void *randhold_new(t_class *c, const char *name, int argc, t_atom *argv)
{
    t_randhold<V> *x = (t_randhold<V> *)pd_new(c);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, nullptr, x->x_id);
    x->x_nchans = 1;
    bool too_many = false;
    t_float range[2] = {0, 1};
    int nread = orvex::parse_args(argc, argv, range, 2,
        [x, name, &too_many](t_symbol *flag, const t_atom *rest, int restc) -> int {
            if (restc < 1) return -1;
            if (flag == gensym("-seed"))
                rgen_seed_by_value(&x->x_rstate, nullptr, rest, x->x_id);
            else if (flag == gensym("-ch"))
            {
                int n = rgen_channels(x, name, atom_getfloat((t_atom *)rest));
                if (!n)
                    too_many = true;
                else
                {
                    x->x_nchans = n;
                    canvas_update_dsp();
                }
            }
            else
                return -1;
            return 1;
        });
    if (nread < 0 || too_many)
    {
        if (nread < 0) orvex::improper_args(x, name);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    if (!orvex::resize_array(x->x_chan, 0, 1))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_outchans = 1;
    x->x_min_in = orvex::signal_inlet(&x->x_obj, truncf(range[0]));
    x->x_max_in = orvex::signal_inlet(&x->x_obj, truncf(range[1]));
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}
