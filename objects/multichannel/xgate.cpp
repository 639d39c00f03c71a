// xgate~: sends one (multichannel) input to one of N outlets, chosen by
// number from 1 (0 for none); a new choice fades the old outlet out and the
// new one in over a set time, on a quarter sine. When an outlet has faded
// out, the list [k, 0] leaves the last outlet.
//
// The fades move frame by frame, once per input channel of each sample
// frame, as in xgate.mc~: every channel of a frame gets nearly the same
// gain and a fade runs on smoothly across blocks; with H channels a fade
// ends after L / H sample frames. (A fade used to step through channel 0's
// whole block before channel 1's, so that each channel's gain jumped at
// every block boundary.)
#include "orvex.h"
#include "orvex_simd.h"
#include "xfade_common.h"

static t_class *xgate_class;

constexpr int kXgateMax = 4096;

typedef struct _xgate
{
    t_object x_obj;
    xfade::fades x_fd;      // one counter per outlet
    int x_nout;             // N
    t_outlet *x_list;       // [k, 0] when outlet k has faded out
    int *x_live;            // outlets that sound or move in this block (N)
    xfade::endings x_end;   // fade-outs that ended in this block (N)
    t_sample **x_out;       // outlet vectors, refreshed at dsp (N)
} t_xgate;

// Outlet by outlet: each live outlet's gains times the input, frame by
// frame. An outlet sharing the input's memory comes last, once the others
// have read the input; the silent outlets are cleared after that.
ORVEX_BODY t_int *xgate_body(t_int *w)
{
    t_xgate *x = (t_xgate *)w[1];
    const int n = (int)w[2], h = (int)w[3];
    const int len = n * h;
    const t_sample *in = (const t_sample *)w[4];
    xfade::fades *f = &x->x_fd;
    int *live = x->x_live;
    t_sample *const *out = x->x_out;
    const int nout = x->x_nout;
    const int nlive = xfade::fades_live(f, nout, live);
    if (xfade::fades_steady(f, nlive, live))
    {
        t_sample *dst = out[live[0]];
        if (dst != in) memcpy(dst, in, (size_t)len * sizeof(t_sample));
    }
    else if (nlive > 0)
    {
        int shared = -1;
        for (int m = 0; m <= nlive; m++)
        {
            int k;
            if (m < nlive)
            {
                k = live[m];
                if (out[k] == in)
                {
                    shared = k;
                    continue;
                }
            }
            else if ((k = shared) < 0)
                break;
            const int d = xfade::gate_frames(f, k, in, out[k], n, h);
            if (d >= 0) xfade::endings_add(&x->x_end, d, k);
        }
    }
    // the live outlets come in rising order: clear the ones between them
    for (int k = 0, m = 0; k < nout; k++)
    {
        if (m < nlive && live[m] == k) m++;
        else memset(out[k], 0, (size_t)len * sizeof(t_sample));
    }
    xfade::endings_send(&x->x_end, x->x_list);
    return w + 5;
}

ORVEX_PERFORM_VARIANTS(xgate_perform, xgate_body)

static void xgate_dsp(t_xgate *x, t_signal **sp)
{
    const int n = sp[0]->s_n, nch = sp[0]->s_nchans, nout = x->x_nout;
    t_sample *in = sp[0]->s_vec;
    x->x_fd.khz = (t_float)(sp[0]->s_sr * 0.001);
    for (int k = 0; k < nout; k++)
    {
        signal_setmultiout(&sp[1 + k], nch);
        x->x_out[k] = sp[1 + k]->s_vec;
    }
    dsp_add(ORVEX_PERFORM(xgate_perform), 4, x, (t_int)n, (t_int)nch, in);
}

static void xgate_float(t_xgate *x, t_floatarg f)
{
    xfade::fades_choose(&x->x_fd, f, x->x_nout);
}

static void xgate_time(t_xgate *x, t_floatarg ms)
{
    xfade::fades_time(&x->x_fd, ms);
}

static void xgate_free(t_xgate *x)
{
    xfade::timed_free(&x->x_fd, x->x_live, &x->x_end, x->x_out, x->x_nout);
}

// Up to three leading floats: N, time, selection.
static void *xgate_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_xgate *x = (t_xgate *)pd_new(xgate_class);
    t_float nums[3] = {1, 0, 0};
    for (int i = 0; i < argc && i < 3 && argv[i].a_type == A_FLOAT; i++)
        nums[i] = argv[i].a_w.w_float;
    x->x_nout = orvex::clip_count(nums[0], 1, kXgateMax);
    if (!xfade::timed_init(&x->x_fd, x->x_live, &x->x_end, x->x_out, x->x_nout, nums[1]))
    {
        xgate_free(x);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    for (int k = 0; k < x->x_nout; k++) outlet_new(&x->x_obj, &s_signal);
    x->x_list = outlet_new(&x->x_obj, &s_list);
    xgate_float(x, nums[2]);
    return x;
}

ORVEX_EXPORT void xgate_tilde_setup(void)
{
    xgate_class = class_new(gensym("xgate~"), (t_newmethod)xgate_new, (t_method)xgate_free,
        sizeof(t_xgate), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(xgate_class, (t_method)xgate_dsp);
    orvex::signal_only_main_inlet(xgate_class);
    class_addfloat(xgate_class, (t_method)xgate_float);
    class_addmethod(xgate_class, (t_method)xgate_time, gensym("time"), A_FLOAT, A_NULL);
}
