// xgate2.mc~: spreads one signal over the N channels of its outlet by a
// position signal, with the sliding half-sine window of xgate2~ (spread,
// "-index"). Every input carries one channel.
#include "orvex.h"
#include "orvex_simd.h"
#include "xfade_common.h"

static t_class *xgate2mc_class;

constexpr int kXgate2mcMax = 512;

typedef struct _xgate2mc
{
    t_object x_obj;
    t_float x_f;            // main inlet's value while nothing is connected
    int x_nout;             // N, the outlet's channel count
    int x_index;            // position in channels instead of 0 to 1
    xfade::window x_win;    // gains of the current position and spread
} t_xgate2mc;

// As xgate2~, over the channels of the one outlet.
ORVEX_BODY t_int *xgate2mc_body(t_int *w)
{
    t_xgate2mc *x = (t_xgate2mc *)w[1];
    const int n = (int)w[2], nout = (int)w[3];
    const t_sample *in = (const t_sample *)w[4], *pos = (const t_sample *)w[5],
                   *spr = (const t_sample *)w[6];
    t_sample *out = (t_sample *)w[7];
    xfade::window_spread(&x->x_win, [out, n](int j) { return out + (size_t)j * n; }, nout,
        x->x_index, in, pos, spr, n);
    return w + 8;
}

ORVEX_PERFORM_VARIANTS(xgate2mc_perform, xgate2mc_body)

static void xgate2mc_dsp(t_xgate2mc *x, t_signal **sp)
{
    const int n = sp[0]->s_n, nout = x->x_nout;
    const int nin = sp[0]->s_nchans, npos = sp[1]->s_nchans, nspr = sp[2]->s_nchans;
    t_sample *in = sp[0]->s_vec, *pos = sp[1]->s_vec, *spr = sp[2]->s_vec;
    signal_setmultiout(&sp[3], nout);
    if (nin > 1 || npos > 1 || nspr > 1)
    {
        orvex::zero_outlets(sp, 3, 1);
        pd_error(x, "[xgate2.mc~] input channels cannot be greater than 1");
        return;
    }
    x->x_win.valid = 0;
    dsp_add(ORVEX_PERFORM(xgate2mc_perform), 7, x, (t_int)n, (t_int)nout, in, pos, spr, sp[3]->s_vec);
}

static void xgate2mc_index(t_xgate2mc *x, t_floatarg f)
{
    x->x_index = f != 0;
    x->x_win.valid = 0;
}

static void xgate2mc_n(t_xgate2mc *x, t_floatarg f)
{
    int n = orvex::clip_count(f, 2, kXgate2mcMax);
    if (n == x->x_nout) return;
    x->x_nout = n;
    x->x_win.valid = 0;
    canvas_update_dsp();
}

static void xgate2mc_free(t_xgate2mc *x)
{
    xfade::window_free(&x->x_win);
}

// Flag "-index" before the numbers N and spread.
static void *xgate2mc_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_xgate2mc *x = (t_xgate2mc *)pd_new(xgate2mc_class);
    t_float nums[2] = {2, 1};
    int nread, circular = 0;
    if (!xfade::window_args(argc, argv, false, &x->x_index, &circular, nums, 2, &nread))
    {
        orvex::improper_args(x, "xgate2.mc~");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_nout = orvex::clip_count(nums[0], 2, kXgate2mcMax);
    // room for the largest N, so that "n" never needs new memory
    if (!xfade::window_resize(&x->x_win, kXgate2mcMax))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    orvex::signal_inlet(&x->x_obj, 0);
    orvex::signal_inlet(&x->x_obj, nums[1]);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_xgate20x2emc_tilde(void)
{
    xgate2mc_class = class_new(gensym("xgate2.mc~"), (t_newmethod)xgate2mc_new,
        (t_method)xgate2mc_free, sizeof(t_xgate2mc), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(xgate2mc_class, t_xgate2mc, x_f);
    orvex::add_dsp(xgate2mc_class, (t_method)xgate2mc_dsp);
    class_addmethod(xgate2mc_class, (t_method)xgate2mc_index, gensym("index"), A_FLOAT, A_NULL);
    class_addmethod(xgate2mc_class, (t_method)xgate2mc_n, gensym("n"), A_DEFFLOAT, A_NULL);
}
