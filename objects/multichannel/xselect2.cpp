// xselect2~: mixes N inputs by a position signal: a half-sine window of width
// 2 x spread slides over the inputs, input j at full gain when the centre is
// on it. The position runs 0 to 1 over all inputs, or counts inputs from 0
// ("-index"); "-circular" wraps the window from the last input to the first.
#include "orvex.h"
#include "orvex_simd.h"
#include "xfade_common.h"

static t_class *xselect2_class;

constexpr int kXselect2Max = 4096;

typedef struct _xselect2
{
    t_object x_obj;
    t_float x_f;            // main inlet's value while nothing is connected
    int x_nin;              // N
    int x_index;            // position in inputs instead of 0 to 1
    int x_circular;         // the window wraps around
    xfade::window x_win;    // gains of the current position and spread
    t_sample **x_in;        // input vectors, refreshed at dsp (N)
} t_xselect2;

// The inputs mixed by the window (xfade::window_select): per sample through
// the window's list, or, with few inputs and a moving window, every input's
// gains for a stretch at once. The sums go out once every input was read (an
// outlet may share an input's memory).
ORVEX_BODY t_int *xselect2_body(t_int *w)
{
    t_xselect2 *x = (t_xselect2 *)w[1];
    const int n = (int)w[2];
    const t_sample *pos = (const t_sample *)w[3], *spr = (const t_sample *)w[4];
    t_sample *out = (t_sample *)w[5];
    t_sample *const *in = x->x_in;
    xfade::window_select(&x->x_win, [in](int j) { return in[j]; }, x->x_nin, x->x_index,
        x->x_circular, pos, spr, out, n);
    return w + 6;
}

ORVEX_PERFORM_VARIANTS(xselect2_perform, xselect2_body)

static void xselect2_dsp(t_xselect2 *x, t_signal **sp)
{
    const int nin = x->x_nin;
    for (int k = 0; k < nin; k++) x->x_in[k] = sp[k]->s_vec;
    dsp_add(ORVEX_PERFORM(xselect2_perform), 5, x, (t_int)sp[0]->s_n, sp[nin]->s_vec, sp[nin + 1]->s_vec,
        sp[nin + 2]->s_vec);
}

static void xselect2_index(t_xselect2 *x, t_floatarg f)
{
    x->x_index = f != 0;
    x->x_win.valid = 0;
}

static void xselect2_circular(t_xselect2 *x, t_floatarg f)
{
    x->x_circular = f != 0;
    x->x_win.valid = 0;
}

static void xselect2_free(t_xselect2 *x)
{
    xfade::window_free(&x->x_win);
    orvex::free_array(x->x_in, x->x_nin);
}

// Flags "-index" and "-circular" before the numbers N and spread.
static void *xselect2_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_xselect2 *x = (t_xselect2 *)pd_new(xselect2_class);
    t_float nums[2] = {2, 1};
    int nread;
    if (!xfade::window_args(argc, argv, true, &x->x_index, &x->x_circular, nums, 2, &nread))
    {
        orvex::improper_args(x, "xselect2~");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_nin = orvex::clip_count(nums[0], 2, kXselect2Max);
    if (!xfade::window_resize(&x->x_win, x->x_nin) || !orvex::resize_array(x->x_in, 0, x->x_nin))
    {
        xselect2_free(x);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    for (int k = 1; k < x->x_nin; k++) orvex::signal_inlet(&x->x_obj, 0);
    orvex::signal_inlet(&x->x_obj, 0);
    orvex::signal_inlet(&x->x_obj, nums[1]);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void xselect2_tilde_setup(void)
{
    xselect2_class = class_new(gensym("xselect2~"), (t_newmethod)xselect2_new,
        (t_method)xselect2_free, sizeof(t_xselect2), CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(xselect2_class, t_xselect2, x_f);
    orvex::add_dsp(xselect2_class, (t_method)xselect2_dsp);
    class_addmethod(xselect2_class, (t_method)xselect2_index, gensym("index"), A_FLOAT, A_NULL);
    class_addmethod(xselect2_class, (t_method)xselect2_circular, gensym("circular"), A_FLOAT,
        A_NULL);
}
