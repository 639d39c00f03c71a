// pan2~: equal-power pan of a (possibly multichannel) signal to a left and a
// right outlet. The position, -1 (left) to 1 (right), comes from a signal
// connected to the right inlet, or from floats and the "pan" list (one value
// per channel) while nothing is connected there.
#include "orvex.h"
#include "panner_common.h"

static t_class *pan2_class;

typedef struct _pan2
{
    t_object x_obj;
    panner::control x_ctl;      // pan positions
    int x_n;
    int x_nchans;
} t_pan2;

// Gains of a position: q = (p + 1) / 8 (in float), left sin(2 pi (q + 1/4)),
// right sin(2 pi q). A NaN position reads the table at NaN, which gives 0 on
// both sides. tab is the sine table, fetched once per block.
static inline void pan2_gains(const double *tab, t_float p, double *gl, double *gr)
{
    if (p < -1) p = -1;
    else if (p > 1) p = 1;
    t_float q = (p + 1.0f) * 0.125f;
    *gl = orvex_sintab_at(tab, 0.25 + q);
    *gr = orvex_sintab_at(tab, q);
}

// Position from a connected signal, one channel per input channel; gains are
// recomputed only where the position changes.
static t_int *pan2_perform_signal(t_int *w)
{
    int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4];
    const t_sample *ctl = (const t_sample *)w[5];
    t_sample *outl = (t_sample *)w[6], *outr = (t_sample *)w[7];
    const double *tab = orvex_sine_table();
    for (int i = 0; i < nch; i++)
    {
        const t_sample *a = in + (size_t)i * n, *p = ctl + (size_t)i * n;
        t_sample *l = outl + (size_t)i * n, *r = outr + (size_t)i * n;
        t_float last = p[0];
        double gl, gr;
        pan2_gains(tab, last, &gl, &gr);
        for (int j = 0; j < n; j++)
        {
            t_float pj = p[j];
            double v = a[j];
            if (pj != last)
            {
                last = pj;
                pan2_gains(tab, pj, &gl, &gr);
            }
            l[j] = (t_sample)(v * gl);
            r[j] = (t_sample)(v * gr);
        }
    }
    return w + 8;
}

// Samples whose gains the shared-position routine finds before applying them.
constexpr int kPan2Chunk = 64;

// Position from a connected one-channel signal shared by every input channel:
// the gains of each sample are found once, a chunk at a time, and applied to
// every channel. A chunk of the position is read before any output of it is
// written (with one input channel an outlet may share the position's memory).
static t_int *pan2_perform_shared(t_int *w)
{
    int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4];
    const t_sample *ctl = (const t_sample *)w[5];
    t_sample *outl = (t_sample *)w[6], *outr = (t_sample *)w[7];
    const double *tab = orvex_sine_table();
    double gl[kPan2Chunk], gr[kPan2Chunk];
    t_float last = ctl[0];
    double cl, cr;
    pan2_gains(tab, last, &cl, &cr);
    for (int c0 = 0; c0 < n; c0 += kPan2Chunk)
    {
        int len = n - c0 < kPan2Chunk ? n - c0 : kPan2Chunk;
        for (int j = 0; j < len; j++)
        {
            t_float pj = ctl[c0 + j];
            if (pj != last)
            {
                last = pj;
                pan2_gains(tab, pj, &cl, &cr);
            }
            gl[j] = cl;
            gr[j] = cr;
        }
        for (int i = 0; i < nch; i++)
        {
            const t_sample *a = in + (size_t)i * n + c0;
            t_sample *l = outl + (size_t)i * n + c0, *r = outr + (size_t)i * n + c0;
            for (int j = 0; j < len; j++)
            {
                double v = a[j];
                l[j] = (t_sample)(v * gl[j]);
                r[j] = (t_sample)(v * gr[j]);
            }
        }
    }
    return w + 8;
}

// Position from floats and the list: constant over the block per channel.
static t_int *pan2_perform_list(t_int *w)
{
    t_pan2 *x = (t_pan2 *)w[1];
    int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4];
    t_sample *outl = (t_sample *)w[5], *outr = (t_sample *)w[6];
    const double *tab = orvex_sine_table();
    panner::control_poll(&x->x_ctl, nch);
    const t_float *list = x->x_ctl.list;
    int perchannel = x->x_ctl.count > 1;
    for (int i = 0; i < nch; i++)
    {
        double gl, gr;
        pan2_gains(tab, list[perchannel ? i : 0], &gl, &gr);
        const t_sample *a = in + (size_t)i * n;
        t_sample *l = outl + (size_t)i * n, *r = outr + (size_t)i * n;
        for (int j = 0; j < n; j++)
        {
            double v = a[j];
            l[j] = (t_sample)(v * gl);
            r[j] = (t_sample)(v * gr);
        }
    }
    return w + 7;
}

static void pan2_dsp(t_pan2 *x, t_signal **sp)
{
    int n = sp[0]->s_n, nch = sp[0]->s_nchans;
    x->x_n = n;
    x->x_nchans = nch;
    // input channel counts before the outlets are set up: the host may hand
    // an input's signal record to an outlet
    int ctlchans = panner::control_dsp(&x->x_obj, &x->x_ctl, sp[1]);
    orvex::set_multiout(sp, 2, 2, nch);
    if (!panner::control_fits(ctlchans, nch))
    {
        panner::mismatch(x, "pan2~", sp, 2, 2);
        return;
    }
    if (x->x_ctl.connected)
        dsp_add(ctlchans > 1 ? pan2_perform_signal : pan2_perform_shared, 7, x, (t_int)n,
            (t_int)nch, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec);
    else
        dsp_add(pan2_perform_list, 6, x, (t_int)n, (t_int)nch, sp[0]->s_vec, sp[2]->s_vec,
            sp[3]->s_vec);
}

static void pan2_pan(t_pan2 *x, t_symbol *, int argc, t_atom *argv)
{
    panner::control_list(&x->x_ctl, argc, argv);
}

static void pan2_free(t_pan2 *x)
{
    panner::control_free(&x->x_ctl);
}

static void *pan2_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_pan2 *x = (t_pan2 *)pd_new(pan2_class);
    t_float pan = 0;
    panner::leading_floats(argc, argv, &pan, 1);
    if (!panner::control_init(&x->x_obj, &x->x_ctl, 1, pan, pan))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void pan2_tilde_setup(void)
{
    pan2_class = class_new(gensym("pan2~"), (t_newmethod)pan2_new, (t_method)pan2_free,
        sizeof(t_pan2), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(pan2_class, (t_method)pan2_dsp);
    orvex::signal_only_main_inlet(pan2_class);
    class_addmethod(pan2_class, (t_method)pan2_pan, gensym("pan"), A_GIMME, A_NULL);
}
