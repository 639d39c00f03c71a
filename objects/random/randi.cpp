// rand.i~: sample-and-hold of random integers from a minimum to a maximum,
// both ends included, drawn per channel on each edge of the trigger signal
// (its sign changing from <= 0 to > 0, or from >= 0 to < 0), and on every
// channel at the start of the next block after a bang.
#include "orvex.h"
#include "random_common.h"

static t_class *randi_class;

struct t_randi_chan
{
    int64_t held;           // value being output
    t_float lasttrig;       // previous trigger sample
};

struct t_randi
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
    t_randi_chan *x_chan;
    int64_t *x_range;       // lower ends, then widths, of a block (see perform)
    int x_rangesize;
};

static inline bool randi_edge(t_float t, t_float last)
{
    return (t > 0 && last <= 0) || (t < 0 && last >= 0);
}

// A range end truncated toward zero. Ends are kept within +-2^60 so that the
// range and its count of integers stay well inside 64 bits; NaN reads as 0.
static inline int64_t randi_end(t_float f)
{
    const t_float lim = 1152921504606846976.0f;   // 2^60
    if (!(f == f)) return 0;
    if (f > lim) return (int64_t)1 << 60;
    if (f < -lim) return -((int64_t)1 << 60);
    return (int64_t)f;
}

// lo + trunc(u (range + 1)), the product in single precision. Past 2^24 the
// rounded product can reach range + 1, so the result is kept at hi.
static inline int64_t randi_draw(int64_t lo, int64_t range, t_float u)
{
    t_float k = u * (t_float)(range + 1);
    int64_t v = lo + (int64_t)k;
    return v > lo + range ? lo + range : v;
}

// The range of one sample, both ends truncated to integers; min above max is
// taken the other way round.
static inline void randi_range(t_float fmin, t_float fmax, int64_t *low, int64_t *range)
{
    int64_t lo = randi_end(fmin), hi = randi_end(fmax);
    if (lo > hi)
    {
        int64_t tmp = lo;
        lo = hi, hi = tmp;
    }
    *low = lo;
    *range = hi - lo;
}

// Channel by channel, sample by sample. The range comes from the first
// channel of the min and max inputs and is found before any output is
// written: once for the block when both hold still (Still: lo[0], range[0]
// serve every sample), else for every sample. An empty range outputs its
// lower end.
template <bool Still>
static inline void randi_channels(t_randi *x, const t_sample *trig, t_sample *out, int n,
    int trigchans, int outchans, const int64_t *lo, const int64_t *range, t_random_state *st)
{
    const int bang = x->x_bang;
    t_randi_chan *chan = x->x_chan;
    for (int j = 0; j < outchans; j++)
    {
        const t_sample *t = trig + (trigchans == 1 ? 0 : j * n);
        t_sample *o = out + j * n;
        int64_t held = chan[j].held;
        t_float last = chan[j].lasttrig;
        for (int i = 0; i < n; i++)
        {
            const int64_t l = lo[Still ? 0 : i], r = range[Still ? 0 : i];
            const t_float ti = t[i];
            if (r == 0)
                held = l;
            else if ((bang && i == 0) || randi_edge(ti, last))
                held = randi_draw(l, r, rgen_unit(st));
            o[i] = (t_sample)held;
            last = ti;
        }
        chan[j].held = held, chan[j].lasttrig = last;
    }
}

static t_int *randi_perform(t_int *w)
{
    t_randi *x = (t_randi *)w[1];
    const t_sample *trig = (t_sample *)w[2];
    const t_sample *mins = (t_sample *)w[3], *maxs = (t_sample *)w[4];
    t_sample *out = (t_sample *)w[5];
    const int n = (int)w[6], trigchans = (int)w[7], outchans = (int)w[8];
    t_random_state st = x->x_rstate;
    int64_t *lo = x->x_range, *range = x->x_range + n;
    if (rgen_still(mins, n) && rgen_still(maxs, n))
    {
        randi_range(mins[0], maxs[0], lo, range);
        randi_channels<true>(x, trig, out, n, trigchans, outchans, lo, range, &st);
    }
    else
    {
        for (int i = 0; i < n; i++) randi_range(mins[i], maxs[i], lo + i, range + i);
        randi_channels<false>(x, trig, out, n, trigchans, outchans, lo, range, &st);
    }
    x->x_bang = 0;
    x->x_rstate = st;
    return w + 9;
}

static void randi_dsp(t_randi *x, t_signal **sp)
{
    const int n = sp[0]->s_n, trigchans = sp[0]->s_nchans;
    const int outchans = trigchans == 1 ? x->x_nchans : trigchans;
    signal_setmultiout(&sp[3], outchans);
    t_sample *mins = sp[1]->s_vec, *maxs = sp[2]->s_vec, *out = sp[3]->s_vec;
    bool ok = orvex::resize_array(x->x_chan, x->x_outchans, outchans);
    if (ok) x->x_outchans = outchans;
    if (!ok || !rgen_range_buffer(&x->x_range, &x->x_rangesize, n))
    {
        pd_error(x, "[rand.i~]: out of memory for %d channels", outchans);
        dsp_add_zero(out, n * outchans);
        return;
    }
    dsp_add(randi_perform, 8, x, sp[0]->s_vec, mins, maxs, out, (t_int)n, (t_int)trigchans,
        (t_int)outchans);
}

static void randi_bang(t_randi *x)
{
    x->x_bang = 1;
}

static void randi_seed(t_randi *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
}

static void randi_ch(t_randi *x, t_floatarg f)
{
    int n = rgen_channels(x, "rand.i~", f);
    if (!n) return;
    x->x_nchans = n;
    canvas_update_dsp();
}

static void randi_free(t_randi *x)
{
    orvex::free_array(x->x_chan, x->x_outchans);
    if (x->x_range) freebytes(x->x_range, (size_t)x->x_rangesize * sizeof(*x->x_range));
    if (x->x_min_in) inlet_free(x->x_min_in);
    if (x->x_max_in) inlet_free(x->x_max_in);
}

// Flags "-seed" v and "-ch" n, then min and max, each truncated to an integer.
static void *randi_new(t_symbol *, int argc, t_atom *argv)
{
    t_randi *x = (t_randi *)pd_new(randi_class);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, nullptr, x->x_id);
    x->x_nchans = 1;
    bool too_many = false;
    t_float range[2] = {0, 1};
    int nread = orvex::parse_args(argc, argv, range, 2,
        [x, &too_many](t_symbol *flag, const t_atom *rest, int restc) -> int {
            if (restc < 1) return -1;
            if (flag == gensym("-seed"))
                rgen_seed_by_value(&x->x_rstate, nullptr, rest, x->x_id);
            else if (flag == gensym("-ch"))
            {
                int n = rgen_channels(x, "rand.i~", atom_getfloat((t_atom *)rest));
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
        if (nread < 0) orvex::improper_args(x, "rand.i~");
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

ORVEX_EXPORT void setup_rand0x2ei_tilde(void)
{
    randi_class = class_new(gensym("rand.i~"), (t_newmethod)randi_new, (t_method)randi_free,
        sizeof(t_randi), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(randi_class, (t_method)randi_dsp);
    orvex::signal_only_main_inlet(randi_class);
    class_addbang(randi_class, (t_method)randi_bang);
    class_addmethod(randi_class, (t_method)randi_seed, gensym("seed"), A_GIMME, A_NULL);
    class_addmethod(randi_class, (t_method)randi_ch, gensym("ch"), A_DEFFLOAT, A_NULL);
}
