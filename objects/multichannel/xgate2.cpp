// xgate2~: spreads one signal over N outlets by a position signal: a
// half-sine window of width 2 x spread slides over the outlets, outlet j at
// full gain when the centre is on it. The position runs 0 to 1 over all
// outlets, or counts outlets from 0 ("-index").
#include "orvex.h"
#include "orvex_simd.h"
#include "xfade_common.h"

static t_class *xgate2_class;

constexpr int kXgate2Max = 512;

typedef struct _xgate2
{
    t_object x_obj;
    t_float x_f;            // main inlet's value while nothing is connected
    int x_nout;             // N
    int x_index;            // position in outlets instead of 0 to 1
    xfade::window x_win;    // gains of the current position and spread
    t_sample **x_out;       // outlet vectors, refreshed at dsp (N)
} t_xgate2;

// The input spread over the outlets by the window (xfade::window_spread):
// with few outlets and a moving window every outlet's gains for a stretch at
// once, otherwise the outlets the window lists, sample by sample, and the
// others cleared. The inputs of a stretch are copied before any outlet is
// written (an outlet may share an input's memory).
ORVEX_BODY t_int *xgate2_body(t_int *w)
{
    t_xgate2 *x = (t_xgate2 *)w[1];
    const int n = (int)w[2];
    const t_sample *in = (const t_sample *)w[3], *pos = (const t_sample *)w[4],
                   *spr = (const t_sample *)w[5];
    t_sample *const *out = x->x_out;
    xfade::window_spread(&x->x_win, [out](int j) { return out[j]; }, x->x_nout, x->x_index,
        in, pos, spr, n);
    return w + 6;
}

ORVEX_PERFORM_VARIANTS(xgate2_perform, xgate2_body)

static void xgate2_dsp(t_xgate2 *x, t_signal **sp)
{
    const int nout = x->x_nout;
    for (int k = 0; k < nout; k++) x->x_out[k] = sp[3 + k]->s_vec;
    dsp_add(ORVEX_PERFORM(xgate2_perform), 5, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec,
        sp[2]->s_vec);
}

static void xgate2_index(t_xgate2 *x, t_floatarg f)
{
    x->x_index = f != 0;
    x->x_win.valid = 0;
}

static void xgate2_free(t_xgate2 *x)
{
    xfade::window_free(&x->x_win);
    orvex::free_array(x->x_out, x->x_nout);
}

// Flag "-index" before the numbers N and spread.
static void *xgate2_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_xgate2 *x = (t_xgate2 *)pd_new(xgate2_class);
    t_float nums[2] = {2, 1};
    int nread, circular = 0;
    if (!xfade::window_args(argc, argv, false, &x->x_index, &circular, nums, 2, &nread))
    {
        orvex::improper_args(x, "xgate2~");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_nout = orvex::clip_count(nums[0], 2, kXgate2Max);
    if (!xfade::window_resize(&x->x_win, x->x_nout) ||
        !orvex::resize_array(x->x_out, 0, x->x_nout))
    {
        xgate2_free(x);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    orvex::signal_inlet(&x->x_obj, 0);
    orvex::signal_inlet(&x->x_obj, nums[1]);
    for (int k = 0; k < x->x_nout; k++) outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void xgate2_tilde_setup(void)
{
    xgate2_class = class_new(gensym("xgate2~"), (t_newmethod)xgate2_new,
        (t_method)xgate2_free, sizeof(t_xgate2), CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(xgate2_class, t_xgate2, x_f);
    orvex::add_dsp(xgate2_class, (t_method)xgate2_dsp);
    class_addmethod(xgate2_class, (t_method)xgate2_index, gensym("index"), A_FLOAT, A_NULL);
}
