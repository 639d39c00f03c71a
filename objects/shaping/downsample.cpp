// downsample~: sample and hold at a rate in Hz, optionally interpolating
// linearly from the previous taken sample to the latest (one period late). An
// accumulator advances by rate / sample rate each sample and a sample is
// taken as it passes 1 (a negative rate: as it runs down through 0). A bang
// takes the next sample at once and restarts the accumulator from 0.
#include "shaping_math.h"

#include <type_traits>

static t_class *downsample_class;

struct t_downsample
{
    t_object x_obj;
    t_inlet *x_rate_in;
    double x_acc;
    t_float x_held, x_prev;     // held value and the one before it
    t_float x_interp;           // 0 or 1
    int x_reset;
    t_float x_sr;
};

// The step rate / sample rate, held in -1..1. A NaN rate (or sample rate)
// gives no step, so the accumulator never turns NaN and resumes with the
// next number (left to us; the rate's sign rule still counts NaN as negative).
static inline double downsample_step(t_float f, t_float sr)
{
    double d = (double)f / (double)sr;
    if (!(d == d)) return 0.0;
    return d < -1.0 ? -1.0 : (d > 1.0 ? 1.0 : d);
}

ORVEX_BODY t_int *downsample_body(t_int *w)
{
    t_downsample *x = (t_downsample *)w[1];
    const int n = (int)w[2];
    const t_sample *in = (const t_sample *)w[3], *rate = (const t_sample *)w[4];
    t_sample *out = (t_sample *)w[5];
    double a = x->x_acc;
    t_float h = x->x_held, g = x->x_prev;
    int reset = x->x_reset;
    const t_float sr = x->x_sr;
    const bool interp = x->x_interp != 0;
    // The steps of a chunk come from one vector pass before the serial loop
    // over the accumulator (each rate is read before any outlet is written).
    constexpr int kChunk = 64;
    double step[kChunk];
    // One sample (i in the block, j in the chunk), with a pending reset (the
    // first sample only) and the mode known at compile time in the loops
    // below.
    auto sample = [&](int i, int j, auto reset_c, auto interp_c) {
        constexpr bool Reset = decltype(reset_c)::value, Interp = decltype(interp_c)::value;
        // both inputs of an index are read before its output is written
        const t_float v = in[i], f = rate[i];
        const double d = step[j];
        const bool up = f >= 0;
        t_float o;
        if (!Interp)
        {
            if (Reset) reset = 0, g = h, h = v, a = 0;
            else if (up && a >= 1) a -= 1, g = h, h = v;
            else if (!up && a <= 0) a += 1, h = v, g = v;
            o = h;
        }
        else if (up)
        {
            if (Reset)
            {
                reset = 0, a = 0;
                o = h;
                g = h, h = v;
            }
            else if (a >= 1)
            {
                a -= 1;
                o = (t_float)(h + (v - h) * a);
                g = h, h = v;
            }
            else
                o = (t_float)(g + (h - g) * a);
        }
        else
        {
            if (Reset)
            {
                reset = 0, a = 0;
                o = v;
                g = h, h = v;
            }
            else if (a <= 0)
            {
                a += 1;
                g = v, h = v;
                o = v;
            }
            else
                o = (t_float)(g + (h - g) * (1.0 - a));
        }
        out[i] = o;
        a += d;
    };
    typedef std::integral_constant<bool, true> yes;
    typedef std::integral_constant<bool, false> no;
    for (int i0 = 0; i0 < n; i0 += kChunk)
    {
        const int m = n - i0 < kChunk ? n - i0 : kChunk;
        // A chunk of one rate finds its step once. If the rate is at or
        // above 0 and the step d a whole multiple of 2^-53 (any step of 0.5
        // or more, short binary fractions such as 12000 / 48000), the chunk
        // runs a loop of its own: d - 1 is then exact, and a taken sample's
        // (a - 1) + d is the one sum a + (d - 1), one addition on the
        // accumulator's chain instead of two.
        const t_float f0 = rate[i0];
        int same = 1;
        for (int j = 0; j < m; j++) same &= rate[i0 + j] == f0;
        const double d0 = downsample_step(f0, sr), s53 = d0 * 0x1p53;
        const bool fast = same && f0 >= 0 && s53 == floor(s53) && !interp;
        if (!same)
            for (int j = 0; j < m; j++) step[j] = downsample_step(rate[i0 + j], sr);
        else if (!fast)
            for (int j = 0; j < m; j++) step[j] = d0;
        else
            step[0] = d0;   // for a reset sample
        int j = 0;
        if (reset)
        {
            if (interp) sample(i0, 0, yes(), yes());
            else sample(i0, 0, yes(), no());
            j = 1;
        }
        if (interp)
            for (; j < m; j++) sample(i0 + j, j, no(), yes());
        else if (fast)
        {
            const double dm1 = d0 - 1.0;
            for (; j < m; j++)
            {
                const t_float v = in[i0 + j];
                if (a >= 1) a += dm1, g = h, h = v;
                else a += d0;
                out[i0 + j] = h;
            }
        }
        else
            for (; j < m; j++) sample(i0 + j, j, no(), no());
    }
    x->x_acc = a, x->x_held = h, x->x_prev = g, x->x_reset = reset;
    return w + 6;
}

ORVEX_PERFORM_VARIANTS(downsample_perform, downsample_body)

static void downsample_dsp(t_downsample *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(ORVEX_PERFORM(downsample_perform), 5, x, (t_int)sp[0]->s_n, sp[0]->s_vec,
        sp[1]->s_vec, sp[2]->s_vec);
}

static void downsample_bang(t_downsample *x)
{
    x->x_reset = 1;
}

static void downsample_interp(t_downsample *x, t_floatarg f)
{
    x->x_interp = f != 0 ? 1.0f : 0.0f;   // NaN switches it on
}

// Floats only: the rate (default: the sample rate, so every sample passes)
// and the interpolation switch; a symbol anywhere is refused.
static void *downsample_new(t_symbol *, int argc, t_atom *argv)
{
    t_downsample *x = (t_downsample *)pd_new(downsample_class);
    for (int i = 0; i < argc; i++)
        if (argv[i].a_type != A_FLOAT)
        {
            orvex::improper_args(x, "downsample~");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
    t_float rate = argc > 0 ? argv[0].a_w.w_float : sys_getsr();
    x->x_interp = argc > 1 && argv[1].a_w.w_float != 0 ? 1.0f : 0.0f;
    x->x_held = x->x_prev = 0;
    x->x_reset = 0;
    x->x_sr = sys_getsr();
    // the first sample is taken either way
    x->x_acc = rate >= 0 ? 1.0 : 0.0;
    x->x_rate_in = orvex::signal_inlet(&x->x_obj, rate);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void downsample_free(t_downsample *x)
{
    if (x->x_rate_in) inlet_free(x->x_rate_in);
}

ORVEX_EXPORT void downsample_tilde_setup(void)
{
    downsample_class = class_new(gensym("downsample~"), (t_newmethod)downsample_new,
        (t_method)downsample_free, sizeof(t_downsample), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(downsample_class, (t_method)downsample_dsp);
    orvex::signal_only_main_inlet(downsample_class);
    class_addbang(downsample_class, (t_method)downsample_bang);
    class_addmethod(downsample_class, (t_method)downsample_interp, gensym("interp"), A_DEFFLOAT,
        A_NULL);
}
