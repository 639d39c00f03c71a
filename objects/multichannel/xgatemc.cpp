// xgate.mc~: sends an H-channel input to one of N groups of H channels of
// its single outlet (N x H channels), chosen by number from 1 (0 for none),
// with the timed quarter-sine fades of xgate~. The fades move once per
// input channel of every sample frame: a fade ends after L / H frames.
#include "orvex.h"
#include "orvex_simd.h"
#include "xfade_common.h"

static t_class *xgatemc_class;

constexpr int kXgatemcMax = 512;

typedef struct _xgatemc
{
    t_object x_obj;
    xfade::fades x_fd;      // one counter per gate (kXgatemcMax of them)
    int x_ngates;           // N
    int x_live[kXgatemcMax];
    t_sample *x_buf;        // copy of the input block (block size x H)
    int x_n;                // block size of the buffer
    int x_nchans;           // H, the input's channel count at the last dsp
} t_xgatemc;

// The input is copied first (the outlet may share its memory). Then, frame
// by frame and input channel by input channel, each live gate steps and
// writes its share to output channel gate x H + channel.
ORVEX_BODY t_int *xgatemc_body(t_int *w)
{
    t_xgatemc *x = (t_xgatemc *)w[1];
    const int n = (int)w[2], h = (int)w[3], ngates = (int)w[4];
    const t_sample *in = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    xfade::fades *f = &x->x_fd;
    int *live = x->x_live;
    t_sample *buf = x->x_buf;
    const size_t block = (size_t)n * h;
    const int nlive = xfade::fades_live(f, ngates, live);
    if (xfade::fades_steady(f, nlive, live))
    {
        t_sample *dst = out + block * live[0];
        if (dst != in) memmove(dst, in, block * sizeof(t_sample));
        if (live[0] > 0) memset(out, 0, block * live[0] * sizeof(t_sample));
        if (live[0] < ngates - 1)
            memset(dst + block, 0, block * (ngates - 1 - live[0]) * sizeof(t_sample));
        return w + 7;
    }
    memcpy(buf, in, block * sizeof(t_sample));
    memset(out, 0, block * ngates * sizeof(t_sample));
    // gate by gate (step s is frame s / h, input channel s % h)
    for (int m = 0; m < nlive; m++)
    {
        const int k = live[m];
        xfade::gate_frames(f, k, buf, out + block * k, n, h);
    }
    return w + 7;
}

ORVEX_PERFORM_VARIANTS(xgatemc_perform, xgatemc_body)

// Gates whose channels would pass the channel limit are left out.
static void xgatemc_dsp(t_xgatemc *x, t_signal **sp)
{
    const int n = sp[0]->s_n, h = sp[0]->s_nchans;
    t_sample *in = sp[0]->s_vec;
    int ngates = x->x_ngates;
    if (ngates > orvex::kMaxChannels / h) ngates = orvex::kMaxChannels / h;
    if (ngates < 1) ngates = 1;
    signal_setmultiout(&sp[1], ngates * h);
    size_t want = (size_t)n * h, have = (size_t)x->x_n * x->x_nchans;
    if (want != have || !x->x_buf)
    {
        t_sample *b = x->x_buf ? (t_sample *)resizebytes(x->x_buf, have * sizeof(t_sample),
                                     want * sizeof(t_sample))
                               : (t_sample *)getbytes(want * sizeof(t_sample));
        if (!b)
        {
            orvex::zero_outlets(sp, 1, 1);
            return;
        }
        x->x_buf = b;
    }
    x->x_n = n;
    x->x_nchans = h;
    dsp_add(ORVEX_PERFORM(xgatemc_perform), 6, x, (t_int)n, (t_int)h, (t_int)ngates, in, sp[1]->s_vec);
}

static void xgatemc_float(t_xgatemc *x, t_floatarg f)
{
    xfade::fades_choose(&x->x_fd, f, x->x_ngates);
}

static void xgatemc_time(t_xgatemc *x, t_floatarg ms)
{
    xfade::fades_time(&x->x_fd, ms);
}

static void xgatemc_n(t_xgatemc *x, t_floatarg f)
{
    int n = orvex::clip_count(f, 1, kXgatemcMax);
    if (n == x->x_ngates) return;
    x->x_ngates = n;
    canvas_update_dsp();
}

static void xgatemc_free(t_xgatemc *x)
{
    xfade::fades_free(&x->x_fd);
    if (x->x_buf) freebytes(x->x_buf, (size_t)x->x_n * x->x_nchans * sizeof(t_sample));
}

// Up to three leading floats: N, time, selection. The rate taken here is
// kept: a later sample rate changes no fade length.
static void *xgatemc_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_xgatemc *x = (t_xgatemc *)pd_new(xgatemc_class);
    t_float nums[3] = {1, 0, 0};
    for (int i = 0; i < argc && i < 3 && argv[i].a_type == A_FLOAT; i++)
        nums[i] = argv[i].a_w.w_float;
    x->x_ngates = orvex::clip_count(nums[0], 1, kXgatemcMax);
    x->x_n = sys_getblksize();
    x->x_nchans = 1;
    x->x_buf = (t_sample *)getbytes((size_t)x->x_n * sizeof(t_sample));
    if (!xfade::fades_init(&x->x_fd, kXgatemcMax, nums[1]) || !x->x_buf)
    {
        xgatemc_free(x);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    xgatemc_float(x, nums[2]);
    return x;
}

ORVEX_EXPORT void setup_xgate0x2emc_tilde(void)
{
    xgatemc_class = class_new(gensym("xgate.mc~"), (t_newmethod)xgatemc_new,
        (t_method)xgatemc_free, sizeof(t_xgatemc), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(xgatemc_class, (t_method)xgatemc_dsp);
    orvex::signal_only_main_inlet(xgatemc_class);
    class_addfloat(xgatemc_class, (t_method)xgatemc_float);
    class_addmethod(xgatemc_class, (t_method)xgatemc_time, gensym("time"), A_FLOAT, A_NULL);
    class_addmethod(xgatemc_class, (t_method)xgatemc_n, gensym("n"), A_FLOAT, A_NULL);
}
