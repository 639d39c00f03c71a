// xselect~: passes one of N inputs, chosen by number from 1 (0 for none); a
// new choice fades the old input out and the new one in over a set time, on
// a quarter sine. Each input moves toward its own target, so a choice made
// during a fade turns it back from where it is. When an input has faded out,
// the list [k, 0] leaves the right outlet.
#include "orvex.h"
#include "orvex_simd.h"
#include "xfade_common.h"

static t_class *xselect_class;

constexpr int kXselectMax = 4096;

typedef struct _xselect
{
    t_object x_obj;
    xfade::fades x_fd;      // one counter per input
    int x_nin;              // N
    t_outlet *x_list;       // [k, 0] when input k has faded out
    int *x_live;            // inputs that sound or move in this block (N)
    xfade::endings x_end;   // fade-outs that ended in this block (N)
    t_sample **x_in;        // input vectors, refreshed at dsp (N)
} t_xselect;

// Input by input over stretches of the block: each live input's gains for
// the stretch, then its share added to the stretch's sums (in input order,
// as the sum of one sample would be taken), which go out once every input
// has been read (the outlet may share an input's memory). Inputs neither
// selected nor fading are silent and skipped (an infinite sample there does
// not reach the output).
ORVEX_BODY t_int *xselect_body(t_int *w)
{
    t_xselect *x = (t_xselect *)w[1];
    const int n = (int)w[2];
    t_sample *out = (t_sample *)w[3];
    xfade::fades *f = &x->x_fd;
    int *live = x->x_live;
    t_sample *const *in = x->x_in;
    const int nlive = xfade::fades_live(f, x->x_nin, live);
    if (nlive == 0)
    {
        memset(out, 0, (size_t)n * sizeof(t_sample));
        return w + 4;
    }
    if (xfade::fades_steady(f, nlive, live))
    {
        const t_sample *src = in[live[0]];
        if (src != out) memcpy(out, src, (size_t)n * sizeof(t_sample));
        return w + 4;
    }
    double g[xfade::kRun];
    t_sample sum[xfade::kRun];
    for (int c0 = 0; c0 < n; c0 += xfade::kRun)
    {
        const int len = n - c0 < xfade::kRun ? n - c0 : xfade::kRun;
        memset(sum, 0, len * sizeof(t_sample));
        for (int m = 0; m < nlive; m++)
        {
            const int k = live[m];
            const int d = xfade::fade_run(f, k, len, g);
            if (d >= 0) xfade::endings_add(&x->x_end, c0 + d, k);
            const t_sample *a = in[k] + c0;
            for (int i = 0; i < len; i++) sum[i] += (t_sample)(a[i] * g[i]);
        }
        memcpy(out + c0, sum, len * sizeof(t_sample));
    }
    xfade::endings_send(&x->x_end, x->x_list);
    return w + 4;
}

ORVEX_PERFORM_VARIANTS(xselect_perform, xselect_body)

static void xselect_dsp(t_xselect *x, t_signal **sp)
{
    const int nin = x->x_nin;
    x->x_fd.khz = (t_float)(sp[0]->s_sr * 0.001);
    for (int k = 0; k < nin; k++) x->x_in[k] = sp[k]->s_vec;
    dsp_add(ORVEX_PERFORM(xselect_perform), 3, x, (t_int)sp[0]->s_n, sp[nin]->s_vec);
}

static void xselect_float(t_xselect *x, t_floatarg f)
{
    xfade::fades_choose(&x->x_fd, f, x->x_nin);
}

static void xselect_time(t_xselect *x, t_floatarg ms)
{
    xfade::fades_time(&x->x_fd, ms);
}

static void xselect_free(t_xselect *x)
{
    xfade::timed_free(&x->x_fd, x->x_live, &x->x_end, x->x_in, x->x_nin);
}

// Floats by position (N, time, selection); an atom of another kind keeps its
// place and leaves that parameter at its default.
static void *xselect_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_xselect *x = (t_xselect *)pd_new(xselect_class);
    t_float nums[3] = {1, 0, 0};
    for (int i = 0; i < argc && i < 3; i++)
        if (argv[i].a_type == A_FLOAT) nums[i] = argv[i].a_w.w_float;
    x->x_nin = orvex::clip_count(nums[0], 1, kXselectMax);
    if (!xfade::timed_init(&x->x_fd, x->x_live, &x->x_end, x->x_in, x->x_nin, nums[1]))
    {
        xselect_free(x);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    for (int k = 1; k < x->x_nin; k++) orvex::signal_inlet(&x->x_obj, 0);
    outlet_new(&x->x_obj, &s_signal);
    x->x_list = outlet_new(&x->x_obj, &s_list);
    xselect_float(x, nums[2]);
    return x;
}

ORVEX_EXPORT void xselect_tilde_setup(void)
{
    xselect_class = class_new(gensym("xselect~"), (t_newmethod)xselect_new,
        (t_method)xselect_free, sizeof(t_xselect), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(xselect_class, (t_method)xselect_dsp);
    orvex::signal_only_main_inlet(xselect_class);
    class_addfloat(xselect_class, (t_method)xselect_float);
    class_addmethod(xselect_class, (t_method)xselect_time, gensym("time"), A_FLOAT, A_NULL);
}
