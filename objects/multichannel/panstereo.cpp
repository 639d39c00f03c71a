// pan.stereo~: balance-style pan of a stereo pair. Panning toward one side
// closes the other along the pan curve and folds the far side's signal over
// into the near one, so nothing of the pair is lost. The pan value, -1 to 1,
// comes from a signal connected to the third inlet, or from floats and the
// "pan" list (one value per channel) while nothing is connected there.
#include "orvex.h"
#include "orvex_simd.h"
#include "panner_common.h"

static t_class *panstereo_class;

typedef struct _panstereo
{
    t_object x_obj;
    t_inlet *x_rightin;
    panner::control x_ctl;      // pan values
    int x_n;
    int x_nchans;
} t_panstereo;

// The four factors of a pan value G in [-1, 1]:
//   outL = L * ll + R * rl,  outR = R * rr + L * lr.
// G >= 0: outL = L P(1 - G), outR = (R + L P(G)) / (1 + G);
// G <  0: outL = (L + R P(-G)) / (1 - G), outR = R P(1 + G).
// A NaN pan is taken as the centre, where the pair passes unchanged.
struct panstereo_gains
{
    double ll, rl, rr, lr;
};

static inline panstereo_gains panstereo_gains_of(const double *pan, t_float g)
{
    if (g != g) g = 0;
    if (g < -1) g = -1;
    else if (g > 1) g = 1;
    double G = g;
    panstereo_gains k;
    if (G >= 0)
    {
        double d = 1.0 / (1.0 + G);
        k.ll = orvex_curve_at(pan, 1.0 - G);
        k.rl = 0.0;
        k.rr = d;
        k.lr = orvex_curve_at(pan, G) * d;
    }
    else
    {
        double d = 1.0 / (1.0 - G);
        k.ll = d;
        k.rl = orvex_curve_at(pan, -G) * d;
        k.rr = orvex_curve_at(pan, 1.0 + G);
        k.lr = 0.0;
    }
    return k;
}

static inline void panstereo_channel(const t_sample *l, const t_sample *r, t_sample *ol,
    t_sample *or_, int n, const panstereo_gains &k)
{
    for (int j = 0; j < n; j++)
    {
        double a = l[j], b = r[j];
        ol[j] = (t_sample)(a * k.ll + b * k.rl);
        or_[j] = (t_sample)(b * k.rr + a * k.lr);
    }
}

// Samples whose factors the shared-pan routine finds before applying them.
constexpr int kPanstereoChunk = 64;

// The pan curve at p in [0, 1], as orvex_curve_at reads it, without its
// branches: the table holds ORVEX_CURVE_SIZE + 2 points (its last two both
// the end value), so p = 1 reads the end exactly and p = 0 the start.
ORVEX_BODY double panstereo_curve(const double *t, double p)
{
    const double x = p * ORVEX_CURVE_SIZE;
    const int i = (int)x;
    const double f = x - i;
    return t[i] + (t[i + 1] - t[i]) * f;
}

// The factors of panstereo_gains_of for a stretch of pan values, found for
// every sample without branches: with a = |G| and d = 1 / (1 + a) the near
// side takes P(1 - a) and the far side's fold-over P(a) d (1 + a and 1 - a
// are exactly the 1 - G, 1 + G of either side).
struct panstereo_run
{
    double ll[kPanstereoChunk], rl[kPanstereoChunk], rr[kPanstereoChunk],
        lr[kPanstereoChunk];
};

ORVEX_BODY void panstereo_gains_run(const double *pan, const t_sample *ctl, int len,
    panstereo_run *k)
{
    double *__restrict ll = k->ll, *__restrict rl = k->rl, *__restrict rr = k->rr,
                       *__restrict lr = k->lr;
    // first |G| (into rl) and the divisions (into rr) alone, a loop in
    // vector lanes; then the curve reads and the four factors
    for (int j = 0; j < len; j++)
    {
        // the clipped pan in double (as the float clipped, then widened)
        double G = ctl[j];
        G = G == G ? G : 0.0;
        G = G < -1.0 ? -1.0 : (G > 1.0 ? 1.0 : G);
        rl[j] = fabs(G);
        rr[j] = 1.0 / (1.0 + fabs(G));
    }
    for (int j = 0; j < len; j++)
    {
        const bool right = ctl[j] >= 0 || ctl[j] != ctl[j];
        const double a = rl[j], d = rr[j];
        const double nearg = panstereo_curve(pan, 1.0 - a);
        const double farg = panstereo_curve(pan, a) * d;
        ll[j] = right ? nearg : d;
        rl[j] = right ? 0.0 : farg;
        rr[j] = right ? d : nearg;
        lr[j] = right ? farg : 0.0;
    }
}

// A stretch of one pair with its factors.
ORVEX_BODY void panstereo_apply(const t_sample *l, const t_sample *r, t_sample *ol,
    t_sample *or_, int len, const panstereo_run *k)
{
    for (int j = 0; j < len; j++)
    {
        double a = l[j], b = r[j];
        ol[j] = (t_sample)(a * k->ll[j] + b * k->rl[j]);
        or_[j] = (t_sample)(b * k->rr[j] + a * k->lr[j]);
    }
}

// Pan from a connected signal, one channel per input channel, a chunk of
// each channel's factors at a time (read before the chunk's outputs are
// written: an outlet may share the pan's memory).
ORVEX_BODY t_int *panstereo_signal_body(t_int *w)
{
    const double *pan = orvex_pan_table();
    int n = (int)w[2], nch = (int)w[3];
    const t_sample *inl = (const t_sample *)w[4], *inr = (const t_sample *)w[5];
    const t_sample *ctl = (const t_sample *)w[6];
    t_sample *outl = (t_sample *)w[7], *outr = (t_sample *)w[8];
    panstereo_run k;
    for (int i = 0; i < nch; i++)
        for (int c0 = 0; c0 < n; c0 += kPanstereoChunk)
        {
            int len = n - c0 < kPanstereoChunk ? n - c0 : kPanstereoChunk;
            size_t off = (size_t)i * n + c0;
            panstereo_gains_run(pan, ctl + off, len, &k);
            panstereo_apply(inl + off, inr + off, outl + off, outr + off, len, &k);
        }
    return w + 9;
}

// Pan from a connected one-channel signal shared by every channel pair: the
// factors of each sample are found once, a chunk at a time, and applied to
// every pair. A chunk of the pan is read before any output of it is written
// (with one channel an outlet may share the pan's memory).
ORVEX_BODY t_int *panstereo_shared_body(t_int *w)
{
    const double *pan = orvex_pan_table();
    int n = (int)w[2], nch = (int)w[3];
    const t_sample *inl = (const t_sample *)w[4], *inr = (const t_sample *)w[5];
    const t_sample *ctl = (const t_sample *)w[6];
    t_sample *outl = (t_sample *)w[7], *outr = (t_sample *)w[8];
    panstereo_run k;
    for (int c0 = 0; c0 < n; c0 += kPanstereoChunk)
    {
        int len = n - c0 < kPanstereoChunk ? n - c0 : kPanstereoChunk;
        panstereo_gains_run(pan, ctl + c0, len, &k);
        for (int i = 0; i < nch; i++)
        {
            size_t off = (size_t)i * n + c0;
            panstereo_apply(inl + off, inr + off, outl + off, outr + off, len, &k);
        }
    }
    return w + 9;
}

ORVEX_PERFORM_VARIANTS(panstereo_perform_signal, panstereo_signal_body)
ORVEX_PERFORM_VARIANTS(panstereo_perform_shared, panstereo_shared_body)

// Pan from floats and the list: constant over the block per channel.
static t_int *panstereo_perform_list(t_int *w)
{
    const double *pan = orvex_pan_table();
    t_panstereo *x = (t_panstereo *)w[1];
    int n = (int)w[2], nch = (int)w[3];
    const t_sample *inl = (const t_sample *)w[4], *inr = (const t_sample *)w[5];
    t_sample *outl = (t_sample *)w[6], *outr = (t_sample *)w[7];
    panner::control_poll(&x->x_ctl, nch);
    const t_float *list = x->x_ctl.list;
    int perchannel = x->x_ctl.count > 1;
    for (int i = 0; i < nch; i++)
        panstereo_channel(inl + (size_t)i * n, inr + (size_t)i * n, outl + (size_t)i * n,
            outr + (size_t)i * n, n, panstereo_gains_of(pan, list[perchannel ? i : 0]));
    return w + 8;
}

static void panstereo_dsp(t_panstereo *x, t_signal **sp)
{
    int n = sp[0]->s_n, nch = sp[0]->s_nchans;
    x->x_n = n;
    x->x_nchans = nch;
    int ctlchans = panner::pair_dsp(&x->x_obj, &x->x_ctl, "pan.stereo~", sp);
    if (ctlchans < 0) return;
    if (x->x_ctl.connected)
        dsp_add(ctlchans > 1 ? ORVEX_PERFORM(panstereo_perform_signal)
                              : ORVEX_PERFORM(panstereo_perform_shared), 8, x,
            (t_int)n, (t_int)nch, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
            sp[4]->s_vec);
    else
        dsp_add(panstereo_perform_list, 7, x, (t_int)n, (t_int)nch, sp[0]->s_vec, sp[1]->s_vec,
            sp[3]->s_vec, sp[4]->s_vec);
}

static void panstereo_pan(t_panstereo *x, t_symbol *, int argc, t_atom *argv)
{
    panner::control_list(&x->x_ctl, argc, argv);
}

static void panstereo_free(t_panstereo *x)
{
    panner::control_free(&x->x_ctl);
    if (x->x_rightin) inlet_free(x->x_rightin);
}

static void *panstereo_new(t_symbol *, int argc, t_atom *argv)
{
    init_fade_tables();
    t_panstereo *x = (t_panstereo *)pd_new(panstereo_class);
    t_float pan = 0;
    panner::leading_floats(argc, argv, &pan, 1);
    x->x_rightin = inlet_new(&x->x_obj, &x->x_obj.ob_pd, &s_signal, &s_signal);
    if (!panner::control_init(&x->x_obj, &x->x_ctl, 2, pan, pan))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_pan0x2estereo_tilde(void)
{
    panstereo_class = class_new(gensym("pan.stereo~"), (t_newmethod)panstereo_new,
        (t_method)panstereo_free, sizeof(t_panstereo), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(panstereo_class, (t_method)panstereo_dsp);
    orvex::signal_only_main_inlet(panstereo_class);
    class_addmethod(panstereo_class, (t_method)panstereo_pan, gensym("pan"), A_GIMME, A_NULL);
}
