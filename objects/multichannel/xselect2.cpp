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

// Per sample: the window (found again only when position or spread changed)
// picks the inputs that sound; their shares are summed before the output
// sample is written (an outlet may share an input's memory). With few
// inputs and a moving window, every input's gains for a stretch are found at
// once instead, and the stretch's sums go out once every input was read.
ORVEX_BODY t_int *xselect2_body(t_int *w)
{
    t_xselect2 *x = (t_xselect2 *)w[1];
    const int n = (int)w[2];
    const t_sample *pos = (const t_sample *)w[3], *spr = (const t_sample *)w[4];
    t_sample *out = (t_sample *)w[5];
    const int nin = x->x_nin, index = x->x_index, circular = x->x_circular;
    t_sample *const *in = x->x_in;
    xfade::window *win = &x->x_win;
    double a[xfade::kWinChunk], inv[xfade::kWinChunk], g[xfade::kWinChunk];
    t_sample sum[xfade::kWinChunk];
    for (int c0 = 0; c0 < n; c0 += xfade::kWinChunk)
    {
        const int len = n - c0 < xfade::kWinChunk ? n - c0 : xfade::kWinChunk;
        if (nin <= xfade::kDenseMax && !xfade::window_steady(pos + c0, spr + c0, len))
        {
            xfade::window_terms(pos + c0, spr + c0, len, nin, index, circular, a, inv);
            memset(sum, 0, len * sizeof(t_sample));
            for (int j = 0; j < nin; j++)
            {
                xfade::window_dense(a, inv, len, j, nin, circular, g);
                const t_sample *v = in[j] + c0;
                for (int i = 0; i < len; i++) sum[i] += g[i] != 0 ? (t_sample)(v[i] * g[i]) : 0.0f;
            }
            memcpy(out + c0, sum, len * sizeof(t_sample));
            continue;
        }
        for (int i = c0; i < c0 + len; i++)
        {
            xfade::window_at(win, pos[i], spr[i], nin, index, circular);
            const int cnt = win->count;
            const int *idx = win->idx;
            const double *gw = win->gain;
            t_sample s = 0;
            for (int m = 0; m < cnt; m++) s += (t_sample)(in[idx[m]][i] * gw[m]);
            out[i] = s;
        }
    }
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
