// xselect.mc~: passes one group of G channels of a multichannel input,
// chosen by number from 1 (0 for none), with timed quarter-sine fades
// between groups. Group g starts at input channel G x (g - 1); every input
// channel has a fade entry and the fades move once per output channel of
// each sample frame (a fade ends after L / G frames; with G = 1 every input
// channel is a candidate).
#include "orvex.h"
#include "orvex_simd.h"
#include "xfade_common.h"

static t_class *xselectmc_class;

// Fade entries held. A group starting at or beyond the last entry cannot be
// selected: choosing it fades the current group out, as 0 does. Input
// channels beyond the last entry are never passed.
constexpr int kXselectmcMax = 512;

typedef struct _xselectmc
{
    t_object x_obj;
    xfade::fades x_fd;      // one entry per input channel (kXselectmcMax)
    t_float x_ms;           // fade time; L follows it and the rate every block
    int x_group;            // G, channels per group
    int x_live[kXselectmcMax];
} t_xselectmc;

// L = time x rate / 1000, at least 1, found again every block. The counters
// stay as they are: a fade in progress goes on from its counter against the
// new L, and a counter at or past L gives gain 1 (an entry fading out from
// beyond a shortened L holds 1 until its counter is below L).
static inline void xselectmc_len(xfade::fades *f, t_float ms)
{
    double len = (double)(ms * f->khz);
    if (!(len > 0)) len = 1;
    xfade::fades_set_len(f, len);
}

// Frame by frame and output channel by output channel, every live entry k
// steps and adds its share of input channel i + k; channels past the input
// are silent. Output channel i reads input channels from i up, so an outlet
// sharing the input's memory loses nothing still to be read. Used when the
// outlet has the input's memory.
static t_int *xselectmc_perform(t_int *w)
{
    t_xselectmc *x = (t_xselectmc *)w[1];
    const int n = (int)w[2], nin = (int)w[3], g = (int)w[4];
    const t_sample *in = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    xfade::fades *f = &x->x_fd;
    int *live = x->x_live;
    xselectmc_len(f, x->x_ms);
    const int nlive = xfade::fades_live(f, nin, live);
    if (nlive == 0)
    {
        memset(out, 0, (size_t)n * g * sizeof(t_sample));
        return w + 7;
    }
    const int *active = f->active;
    int *counter = f->counter;
    const double len = f->len, quarter = f->quarter;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < g; i++)
        {
            t_sample sum = 0;
            for (int m = 0; m < nlive; m++)
            {
                const int k = live[m];
                xfade::fade_step(active, counter, k, len);
                const int c = counter[k];
                if (c != 0 && i + k < nin)
                    sum += (t_sample)(in[(size_t)(i + k) * n + j] *
                                      xfade::fade_gain(c, len, quarter));
            }
            out[(size_t)i * n + j] = sum;
        }
    return w + 7;
}

// The same sums with the outlet apart from the input: entry by entry (the
// counters move independently; step s is frame s / G, output channel s % G),
// each entry's gains a stretch at a time, added to the cleared outlet in
// entry order as the per-sample sums would be.
ORVEX_BODY t_int *xselectmc_apart_body(t_int *w)
{
    t_xselectmc *x = (t_xselectmc *)w[1];
    const int n = (int)w[2], nin = (int)w[3], g = (int)w[4];
    const t_sample *in = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    xfade::fades *f = &x->x_fd;
    int *live = x->x_live;
    xselectmc_len(f, x->x_ms);
    const int nlive = xfade::fades_live(f, nin, live);
    memset(out, 0, (size_t)n * g * sizeof(t_sample));
    double gain[xfade::kRun];
    const long long steps = (long long)n * g;
    for (int m = 0; m < nlive; m++)
    {
        const int k = live[m];
        for (long long s0 = 0; s0 < steps; s0 += xfade::kRun)
        {
            const int l = steps - s0 < xfade::kRun ? (int)(steps - s0) : xfade::kRun;
            xfade::fade_run(f, k, l, gain);
            int j = (int)(s0 / g), i = (int)(s0 % g);
            for (int t = 0; t < l; t++)
            {
                if (gain[t] != 0 && i + k < nin)
                    out[(size_t)i * n + j] += (t_sample)(in[(size_t)(i + k) * n + j] * gain[t]);
                if (++i == g) i = 0, j++;
            }
        }
    }
    return w + 7;
}

ORVEX_PERFORM_VARIANTS(xselectmc_perform_apart, xselectmc_apart_body)

static void xselectmc_dsp(t_xselectmc *x, t_signal **sp)
{
    const int n = sp[0]->s_n, nin = sp[0]->s_nchans, g = x->x_group;
    t_sample *in = sp[0]->s_vec;
    x->x_fd.khz = (t_float)(sp[0]->s_sr * 0.001);
    signal_setmultiout(&sp[1], g);
    dsp_add(sp[1]->s_vec == in ? xselectmc_perform : ORVEX_PERFORM(xselectmc_perform_apart), 6, x, (t_int)n, (t_int)nin, (t_int)g, in, sp[1]->s_vec);
}

static void xselectmc_float(t_xselectmc *x, t_floatarg f)
{
    const long long g = x->x_group;
    xfade::fades_select(&x->x_fd, f, 0, [g](int s) { return g * (s - 1); });
}

static void xselectmc_time(t_xselectmc *x, t_floatarg ms)
{
    x->x_ms = ms;
}

static void xselectmc_n(t_xselectmc *x, t_floatarg f)
{
    int g = orvex::clip_count(f, 1, orvex::kMaxChannels);
    if (g == x->x_group) return;
    x->x_group = g;
    canvas_update_dsp();
}

static void xselectmc_free(t_xselectmc *x)
{
    xfade::fades_free(&x->x_fd);
}

// Optional "-n" G as the first two atoms, then time and selection.
static void *xselectmc_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_xselectmc *x = (t_xselectmc *)pd_new(xselectmc_class);
    x->x_group = 1;
    if (argc >= 2 && argv[0].a_type == A_SYMBOL && argv[0].a_w.w_symbol == gensym("-n"))
    {
        x->x_group = orvex::clip_count(atom_getfloat(argv + 1), 1, orvex::kMaxChannels);
        argc -= 2, argv += 2;
    }
    t_float nums[2] = {0, 0};
    for (int i = 0; i < argc && i < 2 && argv[i].a_type == A_FLOAT; i++)
        nums[i] = argv[i].a_w.w_float;
    x->x_ms = nums[0];
    if (!xfade::fades_init(&x->x_fd, kXselectmcMax, 0))
    {
        xselectmc_free(x);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    xselectmc_len(&x->x_fd, x->x_ms);
    outlet_new(&x->x_obj, &s_signal);
    xselectmc_float(x, nums[1]);
    return x;
}

ORVEX_EXPORT void setup_xselect0x2emc_tilde(void)
{
    xselectmc_class = class_new(gensym("xselect.mc~"), (t_newmethod)xselectmc_new,
        (t_method)xselectmc_free, sizeof(t_xselectmc), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(xselectmc_class, (t_method)xselectmc_dsp);
    orvex::signal_only_main_inlet(xselectmc_class);
    class_addfloat(xselectmc_class, (t_method)xselectmc_float);
    class_addmethod(xselectmc_class, (t_method)xselectmc_time, gensym("time"), A_FLOAT, A_NULL);
    class_addmethod(xselectmc_class, (t_method)xselectmc_n, gensym("n"), A_FLOAT, A_NULL);
}
