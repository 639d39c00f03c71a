// width~: mid/side width of a stereo pair. The side signal is scaled by the
// width: 1 passes the pair unchanged, 0 makes it mono, -1 swaps the sides,
// values above 1 widen it. The width comes from a signal connected to the
// third inlet, or from floats and the "width" list (one value per channel)
// while nothing is connected there.
#include "orvex.h"
#include "panner_common.h"

static t_class *width_class;

typedef struct _width
{
    t_object x_obj;
    t_inlet *x_rightin;
    panner::control x_ctl;      // width factors
    int x_n;
    int x_nchans;
} t_width;

// Width from a connected signal, one channel for all or one per channel.
static t_int *width_perform_signal(t_int *w)
{
    int n = (int)w[2], nch = (int)w[3];
    const t_sample *inl = (const t_sample *)w[4], *inr = (const t_sample *)w[5];
    const t_sample *ctl = (const t_sample *)w[6];
    int ctlstep = (int)w[7];
    t_sample *outl = (t_sample *)w[8], *outr = (t_sample *)w[9];
    for (int i = 0; i < nch; i++)
    {
        const t_sample *l = inl + (size_t)i * n, *r = inr + (size_t)i * n;
        const t_sample *k = ctl + (size_t)i * ctlstep;
        t_sample *ol = outl + (size_t)i * n, *or_ = outr + (size_t)i * n;
        for (int j = 0; j < n; j++)
        {
            t_sample a = l[j], b = r[j];
            t_sample mid = (a + b) * 0.5f, side = (a - b) * 0.5f * k[j];
            ol[j] = mid + side;
            or_[j] = mid - side;
        }
    }
    return w + 10;
}

// Width from floats and the list: constant over the block per channel.
static t_int *width_perform_list(t_int *w)
{
    t_width *x = (t_width *)w[1];
    int n = (int)w[2], nch = (int)w[3];
    const t_sample *inl = (const t_sample *)w[4], *inr = (const t_sample *)w[5];
    t_sample *outl = (t_sample *)w[6], *outr = (t_sample *)w[7];
    panner::control_poll(&x->x_ctl, nch);
    const t_float *list = x->x_ctl.list;
    int perchannel = x->x_ctl.count > 1;
    for (int i = 0; i < nch; i++)
    {
        t_float k = list[perchannel ? i : 0];
        const t_sample *l = inl + (size_t)i * n, *r = inr + (size_t)i * n;
        t_sample *ol = outl + (size_t)i * n, *or_ = outr + (size_t)i * n;
        for (int j = 0; j < n; j++)
        {
            t_sample a = l[j], b = r[j];
            t_sample mid = (a + b) * 0.5f, side = (a - b) * 0.5f * k;
            ol[j] = mid + side;
            or_[j] = mid - side;
        }
    }
    return w + 8;
}

static void width_dsp(t_width *x, t_signal **sp)
{
    int n = sp[0]->s_n, nch = sp[0]->s_nchans;
    x->x_n = n;
    x->x_nchans = nch;
    int ctlchans = panner::pair_dsp(&x->x_obj, &x->x_ctl, "width~", sp);
    if (ctlchans < 0) return;
    if (x->x_ctl.connected)
        dsp_add(width_perform_signal, 9, x, (t_int)n, (t_int)nch, sp[0]->s_vec, sp[1]->s_vec,
            sp[2]->s_vec, (t_int)(ctlchans > 1 ? n : 0), sp[3]->s_vec, sp[4]->s_vec);
    else
        dsp_add(width_perform_list, 7, x, (t_int)n, (t_int)nch, sp[0]->s_vec, sp[1]->s_vec,
            sp[3]->s_vec, sp[4]->s_vec);
}

static void width_width(t_width *x, t_symbol *, int argc, t_atom *argv)
{
    panner::control_list(&x->x_ctl, argc, argv);
}

static void width_free(t_width *x)
{
    panner::control_free(&x->x_ctl);
    if (x->x_rightin) inlet_free(x->x_rightin);
}

// Without an argument the inlet's float is 1 (taken at the first block) while
// the list starts at 0.
static void *width_new(t_symbol *, int argc, t_atom *argv)
{
    t_width *x = (t_width *)pd_new(width_class);
    t_float width = 0;
    int given = panner::leading_floats(argc, argv, &width, 1);
    x->x_rightin = inlet_new(&x->x_obj, &x->x_obj.ob_pd, &s_signal, &s_signal);
    if (!panner::control_init(&x->x_obj, &x->x_ctl, 2, width, given ? width : 1))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void width_tilde_setup(void)
{
    width_class = class_new(gensym("width~"), (t_newmethod)width_new, (t_method)width_free,
        sizeof(t_width), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(width_class, (t_method)width_dsp);
    orvex::signal_only_main_inlet(width_class);
    class_addmethod(width_class, (t_method)width_width, gensym("width"), A_GIMME, A_NULL);
}
