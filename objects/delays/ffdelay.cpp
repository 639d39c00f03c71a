// ffdelay~: a feed-forward delay line with a signal-controlled time. Delays
// below one sample are read linearly, longer ones with the cubic spline; the
// line can be frozen, cleared and resized.
#include "orvex.h"
#include "delays_common.h"

static t_class *ffdelay_class;

#define FFDELAY_BUILTIN 192000  // samples of the line kept inside the instance
#define FFDELAY_GUARD 3         // copies of the ring's last samples before its start

struct t_ffdelay
{
    t_object x_obj;
    t_float x_k;            // samples per millisecond
    int x_ms;               // 1: times in ms, 0: in samples
    int x_freeze;
    int x_n;                // line size in samples; the ring holds n + 4 slots
    int x_cap;              // samples the current storage can hold
    int x_wp;               // write position, in [3, n + 7)
    t_float x_lastdelay;    // last clipped delay, in samples
    t_sample *x_vec;        // x_builtin or x_alloc
    t_sample *x_alloc;      // host-allocated storage of x_cap + 7 samples, or null
    t_sample x_builtin[FFDELAY_BUILTIN + 7];
};

static t_int *ffdelay_perform(t_int *w)
{
    t_ffdelay *x = (t_ffdelay *)w[1];
    const t_sample *in = (t_sample *)w[2];
    const t_sample *din = (t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    const int nblock = (int)w[5];
    t_sample *buf = x->x_vec;
    const int n = x->x_n;
    const int end = n + 4 + FFDELAY_GUARD;
    const double scale = x->x_ms ? (double)x->x_k : 1.0;
    const double maxd = (double)(n - 1);
    const int freeze = x->x_freeze;
    int wp = x->x_wp;
    double d = 0;
    for (int i = 0; i < nblock; i++)
    {
        const t_sample xin = in[i];
        // the delay is kept in double so that n - 1 stays exact for any line
        d = (double)din[i] * scale;
        const bool cubic = d >= 1.0;
        if (cubic)
            d -= 1.0;
        else if (!(d > 0.0))
            d = 0.0;   // negative and NaN
        if (d > maxd) d = maxd;
        const int ip = (int)d;
        const double f = d - ip;
        if (!freeze) buf[wp] = orvex::flush(xin);
        int r = wp - ip;
        if (r < FFDELAY_GUARD) r += n + 4;
        if (cubic)
            out[i] = (t_sample)interp_spline_inline(f, buf[r], buf[r - 1], buf[r - 2], buf[r - 3]);
        else
            out[i] = (t_sample)(buf[r] + (buf[r - 1] - (double)buf[r]) * f);
        if (++wp == end)
        {
            buf[0] = buf[end - 3];
            buf[1] = buf[end - 2];
            buf[2] = buf[end - 1];
            wp = FFDELAY_GUARD;
        }
    }
    x->x_wp = wp;
    x->x_lastdelay = (t_float)d;
    return w + 6;
}

static void ffdelay_dsp(t_ffdelay *x, t_signal **sp)
{
    x->x_k = sp[0]->s_sr * 0.001f;
    dsp_add(ffdelay_perform, 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, (t_int)sp[0]->s_n);
}

// New line size from s samples: storage grows when needed, the line is
// cleared and writing restarts at the first ring slot.
static void ffdelay_resize(t_ffdelay *x, double s)
{
    int r = 1;
    bool failed = false;
    if (s > (double)delays::kMaxLine)
        failed = true;   // infinity too
    else if (s >= 1.0)
        r = (int)s;
    if (!failed && r > x->x_cap)
    {
        size_t newbytes = ((size_t)r + 7) * sizeof(t_sample);
        t_sample *p = x->x_alloc
            ? (t_sample *)resizebytes(x->x_alloc, ((size_t)x->x_cap + 7) * sizeof(t_sample), newbytes)
            : (t_sample *)getbytes(newbytes);
        if (p)
        {
            x->x_alloc = x->x_vec = p;
            x->x_cap = r;
        }
        else
            failed = true;
    }
    if (failed)
    {
        if (x->x_alloc) freebytes(x->x_alloc, ((size_t)x->x_cap + 7) * sizeof(t_sample));
        x->x_alloc = nullptr;
        x->x_vec = x->x_builtin;
        x->x_cap = r = FFDELAY_BUILTIN;
        pd_error(x, "unable to resize buffer; using size of %d samples", FFDELAY_BUILTIN);
    }
    x->x_n = r;
    if (x->x_lastdelay > r) x->x_lastdelay = r;
    memset(x->x_vec, 0, ((size_t)r + 7) * sizeof(t_sample));
    x->x_wp = FFDELAY_GUARD;
}

static void ffdelay_size(t_ffdelay *x, t_floatarg f)
{
    ffdelay_resize(x, x->x_ms ? (double)(f * x->x_k) : (double)f);
}

static void ffdelay_clear(t_ffdelay *x)
{
    memset(x->x_vec, 0, ((size_t)x->x_n + 7) * sizeof(t_sample));
}

static void ffdelay_freeze(t_ffdelay *x, t_floatarg f)
{
    x->x_freeze = f != 0;
}

// Flags "-size" v and "-samps" before any number; every number is the delay
// time and the line size, the last one winning.
static void *ffdelay_new(t_symbol *, int argc, t_atom *argv)
{
    t_ffdelay *x = (t_ffdelay *)pd_new(ffdelay_class);
    int ms = 1, gotnum = 0;
    t_float size = 0, delay = 0;
    for (int i = 0; i < argc; i++)
    {
        if (argv[i].a_type == A_FLOAT)
        {
            delay = size = argv[i].a_w.w_float;
            gotnum = 1;
            continue;
        }
        t_symbol *s = argv[i].a_type == A_SYMBOL ? argv[i].a_w.w_symbol : nullptr;
        if (s && !gotnum && s == gensym("-samps"))
            ms = 0;
        else if (s && !gotnum && s == gensym("-size") && i + 1 < argc && argv[i + 1].a_type == A_FLOAT)
            size = argv[++i].a_w.w_float;
        else
        {
            orvex::improper_args(x, "ffdelay~");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
    }
    const t_float sr = sys_getsr();
    x->x_ms = ms;
    x->x_k = sr * 0.001f;
    if (!(delay > 0)) delay = 0;   // NaN too
    if (!(size > 0)) size = ms ? 1000 : sr;
    double dsamps = ms ? (double)(delay * x->x_k) : (double)delay;
    double ssamps = ms ? (double)(size * x->x_k) : (double)size;
    x->x_vec = x->x_builtin;
    x->x_cap = FFDELAY_BUILTIN;
    x->x_lastdelay = 0;
    ffdelay_resize(x, dsamps > ssamps ? dsamps : ssamps);
    orvex::signal_inlet(&x->x_obj, delay);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void ffdelay_free(t_ffdelay *x)
{
    if (x->x_alloc) freebytes(x->x_alloc, ((size_t)x->x_cap + 7) * sizeof(t_sample));
}

ORVEX_EXPORT void ffdelay_tilde_setup(void)
{
    ffdelay_class = class_new(gensym("ffdelay~"), (t_newmethod)ffdelay_new,
        (t_method)ffdelay_free, sizeof(t_ffdelay), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(ffdelay_class, (t_method)ffdelay_dsp);
    orvex::signal_only_main_inlet(ffdelay_class);
    class_addmethod(ffdelay_class, (t_method)ffdelay_clear, gensym("clear"), A_NULL);
    class_addmethod(ffdelay_class, (t_method)ffdelay_size, gensym("size"), A_FLOAT, A_NULL);
    class_addmethod(ffdelay_class, (t_method)ffdelay_freeze, gensym("freeze"), A_FLOAT, A_NULL);
}
