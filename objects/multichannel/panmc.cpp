// pan.mc~: pans one signal around a ring of N output channels (the channels
// of one outlet) as a half-sine lobe 2 x spread channels wide. Polar: a gain
// and a position in turns (0 to 1 is one revolution). Cartesian: x and y,
// from which the gain and position follow. "open" spaces the positions over
// N - 1 intervals instead of N, for a line of speakers rather than a ring;
// "offset" turns the whole ring.
#include "orvex.h"
#include "orvex_simd.h"
#include "panner_common.h"

static t_class *panmc_class;

typedef struct _panmc
{
    t_object x_obj;
    t_inlet *x_gainin;      // gain, or x
    t_inlet *x_posin;       // position, or y
    t_inlet *x_spreadin;
    int x_n;
    int x_nchans;           // output channels, 2 to 4096
    int x_cartesian;
    int x_open;
    t_float x_offset;
} t_panmc;

constexpr int kPanmcMaxChannels = 4096;

// Whole turns dropped, so the position lies in [0, 1). (Subtracting the
// floor is what stepping by 1 would give, without stepping forever on a huge
// value; a tiny negative position rounds up to 1 and so goes to 0.)
static inline double panmc_wrap(double pos)
{
    if (pos >= 0.0 && pos < 1.0) return pos;
    pos -= floor(pos);
    return pos >= 1.0 ? 0.0 : pos;
}

// Up to this many outputs every output's gain is found at every sample, a
// chunk of samples at a time in loops the compiler vectorises: cheaper than
// finding each sample's few outputs one by one. Above it each sample lays
// its lobe over the outputs it can reach.
constexpr int kPanmcDense = 16;

// Samples per chunk: the per-sample terms of a chunk are found first (so an
// outlet sharing an inlet's memory is read before it is written), then the
// outputs.
constexpr int kPanmcChunk = 64;

ORVEX_BODY t_int *panmc_body(t_int *w)
{
    t_panmc *x = (t_panmc *)w[1];
    int n = (int)w[2];
    const t_sample *in = (const t_sample *)w[3];
    const t_sample *gin = (const t_sample *)w[4], *pin = (const t_sample *)w[5];
    const t_sample *sin_ = (const t_sample *)w[6];
    t_sample *out = (t_sample *)w[7];
    const int nch = x->x_nchans, cartesian = x->x_cartesian;
    const double ring = (double)nch - (x->x_open ? 1.0 : 0.0);
    const double offset = x->x_offset;
    double vgs[kPanmcChunk], zs[kPanmcChunk], ws[kPanmcChunk], ms[kPanmcChunk];
    for (int c0 = 0; c0 < n; c0 += kPanmcChunk)
    {
        const int len = n - c0 < kPanmcChunk ? n - c0 : kPanmcChunk;
        // in * g, the centre z and the width w = 2s of each sample
        for (int j = 0; j < len; j++)
        {
            double v = in[c0 + j], a = gin[c0 + j], b = pin[c0 + j], s = sin_[c0 + j];
            double g, pos;
            if (cartesian)
            {
                g = sqrt(a * a + b * b);
                pos = atan2(b, a) / 6.283185307179586;
            }
            else
                g = a, pos = b;
            pos = panmc_wrap(pos);
            s = panner::spread_floor(s);
            vgs[j] = v * g;
            zs[j] = ring * (pos - offset) + s;
            ws[j] = 2.0 * s;
        }
        if (nch <= kPanmcDense)
        {
            // every output by the lobe's own expression (panner::lobe_one);
            // a z or w that is not finite leaves a NaN in tw, so no gain
            for (int j = 0; j < len; j++) ms[j] = (double)nch / ws[j];
            for (int k = 0; k < nch; k++)
            {
                t_sample *o = out + (size_t)k * n + c0;
                for (int j = 0; j < len; j++)
                {
                    const double t = (zs[j] - k) / ws[j];
                    const double tw = t - floor(t / ms[j]) * ms[j];
                    const t_sample y = (t_sample)(vgs[j] * orvex_sin2pi(tw * 0.5));
                    o[j] = tw < 1.0 ? y : 0.0f;
                }
            }
            continue;
        }
        for (int j = c0; j < c0 + len; j++)
        {
            for (int k = 0; k < nch; k++) out[(size_t)k * n + j] = 0;
            const double vg = vgs[j - c0];
            panner::lobe(zs[j - c0], ws[j - c0], nch, [&](int k, double gain) {
                out[(size_t)k * n + j] = (t_sample)(vg * gain);
            });
        }
    }
    return w + 8;
}

ORVEX_PERFORM_VARIANTS(panmc_perform, panmc_body)

static void panmc_dsp(t_panmc *x, t_signal **sp)
{
    int n = sp[0]->s_n;
    x->x_n = n;
    // the inputs' counts before the outlet is set up: the host may hand an
    // input's signal record to the outlet
    bool multi = sp[0]->s_nchans > 1 || sp[1]->s_nchans > 1 || sp[2]->s_nchans > 1;
    signal_setmultiout(&sp[4], x->x_nchans);
    if (multi)
    {
        dsp_add_zero(sp[4]->s_vec, sp[4]->s_n * sp[4]->s_nchans);
        pd_error(x, "[pan.mc~] input channels cannot be greater than 1");
        return;
    }
    dsp_add(ORVEX_PERFORM(panmc_perform), 7, x, (t_int)n, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        sp[3]->s_vec, sp[4]->s_vec);
}

static void panmc_n(t_panmc *x, t_floatarg f)
{
    x->x_nchans = orvex::clip_count(f, 2, kPanmcMaxChannels);
    canvas_update_dsp();
}

// Held in [0, 1]; NaN is taken as 0.
static void panmc_offset(t_panmc *x, t_floatarg f)
{
    x->x_offset = f > 1 ? 1 : (f >= 0 ? f : 0);
}

static void panmc_open(t_panmc *x, t_floatarg f)
{
    x->x_open = f != 0;
}

static void panmc_cartesian(t_panmc *x, t_floatarg f)
{
    x->x_cartesian = f != 0;
}

static void panmc_free(t_panmc *x)
{
    if (x->x_gainin) inlet_free(x->x_gainin);
    if (x->x_posin) inlet_free(x->x_posin);
    if (x->x_spreadin) inlet_free(x->x_spreadin);
}

static void *panmc_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_panmc *x = (t_panmc *)pd_new(panmc_class);
    t_symbol *cartesian = gensym("-cartesian"), *open = gensym("-open");
    t_float nums[3] = {2, 1, 0};    // channels, spread, offset
    int nread = orvex::parse_args(argc, argv, nums, 3, [&](t_symbol *s, const t_atom *, int) {
        if (s == cartesian) x->x_cartesian = 1;
        else if (s == open) x->x_open = 1;
        else return -1;
        return 0;
    });
    if (nread < 0)
    {
        orvex::improper_args(x, "pan.mc~");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_nchans = orvex::clip_count(nums[0], 2, kPanmcMaxChannels);
    x->x_offset = nums[2];
    x->x_gainin = orvex::signal_inlet(&x->x_obj, 1);
    x->x_posin = orvex::signal_inlet(&x->x_obj, 0);
    x->x_spreadin = orvex::signal_inlet(&x->x_obj, nums[1]);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_pan0x2emc_tilde(void)
{
    panmc_class = class_new(gensym("pan.mc~"), (t_newmethod)panmc_new, (t_method)panmc_free,
        sizeof(t_panmc), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(panmc_class, (t_method)panmc_dsp);
    orvex::signal_only_main_inlet(panmc_class);
    class_addmethod(panmc_class, (t_method)panmc_n, gensym("n"), A_FLOAT, A_NULL);
    class_addmethod(panmc_class, (t_method)panmc_offset, gensym("offset"), A_FLOAT, A_NULL);
    class_addmethod(panmc_class, (t_method)panmc_open, gensym("open"), A_FLOAT, A_NULL);
    class_addmethod(panmc_class, (t_method)panmc_cartesian, gensym("cartesian"), A_FLOAT,
        A_NULL);
}
