// xselect2.mc~: mixes the N channels of a multichannel input down to one by a
// position signal, with the sliding half-sine window of xselect2~ (spread,
// "-index", "-circular"). Position and spread carry one channel each.
#include "orvex.h"
#include "orvex_simd.h"
#include "xfade_common.h"

static t_class *xsel2mc_class;

typedef struct _xsel2mc
{
    t_object x_obj;
    t_float x_f;            // main inlet's value while nothing is connected
    int x_index;            // position in channels instead of 0 to 1
    int x_circular;         // the window wraps around
    xfade::window x_win;    // gains of the current position and spread
} t_xsel2mc;

// As xselect2~, with the input's channels for its inputs.
ORVEX_BODY t_int *xsel2mc_body(t_int *w)
{
    t_xsel2mc *x = (t_xsel2mc *)w[1];
    const int n = (int)w[2], nin = (int)w[3];
    const t_sample *in = (const t_sample *)w[4];
    const t_sample *pos = (const t_sample *)w[5], *spr = (const t_sample *)w[6];
    t_sample *out = (t_sample *)w[7];
    xfade::window_select(&x->x_win, [in, n](int j) { return in + (size_t)j * n; }, nin,
        x->x_index, x->x_circular, pos, spr, out, n);
    return w + 8;
}

ORVEX_PERFORM_VARIANTS(xsel2mc_perform, xsel2mc_body)

static void xsel2mc_dsp(t_xsel2mc *x, t_signal **sp)
{
    const int n = sp[0]->s_n, nin = sp[0]->s_nchans;
    const int npos = sp[1]->s_nchans, nspr = sp[2]->s_nchans;
    t_sample *in = sp[0]->s_vec, *pos = sp[1]->s_vec, *spr = sp[2]->s_vec;
    signal_setmultiout(&sp[3], 1);
    if (npos > 1 || nspr > 1)
    {
        orvex::zero_outlets(sp, 3, 1);
        pd_error(x, "[xselect2.mc~] secondary input channels cannot be greater than 1");
        return;
    }
    if (!xfade::window_resize(&x->x_win, nin))
    {
        orvex::zero_outlets(sp, 3, 1);
        return;
    }
    x->x_win.valid = 0;
    dsp_add(ORVEX_PERFORM(xsel2mc_perform), 7, x, (t_int)n, (t_int)nin, in, pos, spr, sp[3]->s_vec);
}

static void xsel2mc_index(t_xsel2mc *x, t_floatarg f)
{
    x->x_index = f != 0;
    x->x_win.valid = 0;
}

static void xsel2mc_circular(t_xsel2mc *x, t_floatarg f)
{
    x->x_circular = f != 0;
    x->x_win.valid = 0;
}

static void xsel2mc_free(t_xsel2mc *x)
{
    xfade::window_free(&x->x_win);
}

// Flags "-index" and "-circular" before the spread.
static void *xsel2mc_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_xsel2mc *x = (t_xsel2mc *)pd_new(xsel2mc_class);
    t_float spread = 1;
    int nread;
    if (!xfade::window_args(argc, argv, true, &x->x_index, &x->x_circular, &spread, 1, &nread))
    {
        orvex::improper_args(x, "xselect2.mc~");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    if (!xfade::window_resize(&x->x_win, 1))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    orvex::signal_inlet(&x->x_obj, 0);
    orvex::signal_inlet(&x->x_obj, spread);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_xselect20x2emc_tilde(void)
{
    xsel2mc_class = class_new(gensym("xselect2.mc~"), (t_newmethod)xsel2mc_new,
        (t_method)xsel2mc_free, sizeof(t_xsel2mc), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(xsel2mc_class, t_xsel2mc, x_f);
    orvex::add_dsp(xsel2mc_class, (t_method)xsel2mc_dsp);
    class_addmethod(xsel2mc_class, (t_method)xsel2mc_index, gensym("index"), A_FLOAT, A_NULL);
    class_addmethod(xsel2mc_class, (t_method)xsel2mc_circular, gensym("circular"), A_FLOAT,
        A_NULL);
}
