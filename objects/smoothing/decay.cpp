// decay~: a leaky integrator. Every input sample, or an impulse requested by
// a bang or a float, is added to a value that falls by 60 dB in the decay
// time (ms). An impulse replaces channel 0's first input sample of the next
// block. Multichannel: one decaying value per channel; the time input carries
// one channel for all or one per channel.
#include "orvex.h"
#include "orvex_lanes.h"
#include "smoothing_common.h"

static t_class *decay_class;

struct t_decay
{
    t_object x_obj;
    t_inlet *x_time_in;
    t_outlet *x_out;
    int x_n;                // block size
    t_float x_spms;         // samples per millisecond
    int x_impulse;          // an impulse waits for the next block
    double x_height;        // its value
    t_float x_coef_ms;      // time the cached factor belongs to (NaN: none)
    double x_coef;
    int x_nchans;
    double *x_y;            // decaying value, per channel
};

// Several channels run 8 at a time, one per lane (orvex_lanes.h), in two or
// four vectors (recursions side by side, each waiting for its own): the
// factors of a shared time are found once for all channels, those of
// per-channel times lane by lane (smoothing::t60_factors).
constexpr int kDecayLanes = 8;
ORVEX_LANE_VECTOR(decay_lanes, double);

template <bool V3>
ORVEX_BODY t_int *decay_body(t_int *w)
{
    constexpr int W = kDecayLanes, C = orvex::kLaneChunk;
    t_decay *x = (t_decay *)w[1];
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4];
    const t_sample *tin = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    const t_int tstride = w[7];
    const t_float spms = x->x_spms;
    int impulse = x->x_impulse;
    const double height = x->x_height;
    t_float cms = x->x_coef_ms;
    double k = x->x_coef;
    double *ys = x->x_y;
    if (nch == 1)
    {
        double y = ys[0];
        for (int i = 0; i < n; i++)
        {
            double v = in[i];
            const t_float ms = tin[i];
            if (impulse) v = height, impulse = 0;
            // a time that is not a positive number (NaN included) passes the
            // input and leaves the value alone
            if (!(ms > 0))
                out[i] = (t_sample)v;
            else
            {
                if (ms != cms) k = smoothing::t60_coef(ms, spms), cms = ms;
                y = ORVEX_ROUNDED(k * y) + v;
                out[i] = (t_sample)y;
            }
        }
        ys[0] = y;
    }
    else
    {
        typedef decay_lanes<V3> vec;
        constexpr int H = W / orvex::lanes_per<vec>;
        alignas(32) vec vl[C * H], kl[C * H];
        vec y[H];
        orvex::lanes_run_state<V3, W>(n, nch, out, ys, y, [&](const auto &q) ORVEX_LANE_FN {
            const int len = q.len;
            q.from(in, (size_t)n, vl);
            // the impulse replaces channel 0's first sample
            if (impulse) vl[0][0] = height, impulse = 0;
            if (tstride == 0)
            {
                double kk[C];
                smoothing::t60_factors(tin + q.c0, len, 1, spms, false, cms, k, kk);
                for (int i = 0; i < len; i++)
                    for (int h = 0; h < H; h++) kl[i * H + h] = vec{} + kk[i];
            }
            else
                for (int l = 0; l < W; l++)
                    smoothing::t60_factors(q.row(tin, (size_t)tstride, l), len, W, spms, false,
                        cms, k, (double *)kl + l);
            for (int i = 0; i < len; i++)
                for (int h = 0; h < H; h++)
                {
                    const vec v = vl[i * H + h], kv = kl[i * H + h];
                    const vec yn = ORVEX_ROUNDED(kv * y[h]) + v;
                    vl[i * H + h] = kv < 0 ? v : yn;
                    y[h] = kv < 0 ? y[h] : yn;
                }
            return vl;
        });
    }
    x->x_impulse = 0;
    x->x_coef_ms = cms;
    x->x_coef = k;
    return w + 8;
}

ORVEX_PERFORM_VARIANTS_T(decay_perform, decay_body)

static void decay_dsp(t_decay *x, t_signal **sp)
{
    const int n = sp[0]->s_n;
    t_sample *in = sp[0]->s_vec, *pin = sp[1]->s_vec;
    t_int stride;
    t_float spms = (t_float)(sp[0]->s_sr * 0.001);
    if (spms != x->x_spms) x->x_spms = spms, x->x_coef_ms = NAN;
    x->x_n = n;
    if (!smoothing::dsp_begin(x, "decay~", sp, 1, x->x_y, x->x_nchans, &stride)) return;
    dsp_add(ORVEX_PERFORM(decay_perform), 7, x, (t_int)n, (t_int)x->x_nchans, in, pin,
        sp[2]->s_vec, stride);
}

static void decay_bang(t_decay *x)
{
    x->x_impulse = 1;
}

static void decay_float(t_decay *x, t_floatarg f)
{
    x->x_height = f;
    x->x_impulse = 1;
}

static void decay_clear(t_decay *x)
{
    for (int j = 0; j < x->x_nchans; j++) x->x_y[j] = 0;
}

// Floats only: the first is the decay time, the others are ignored.
static void *decay_new(t_symbol *, int argc, t_atom *argv)
{
    t_decay *x = (t_decay *)pd_new(decay_class);
    for (int i = 0; i < argc; i++)
        if (argv[i].a_type != A_FLOAT)
        {
            orvex::improper_args(x, "decay~");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
    t_float ms = argc > 0 ? argv[0].a_w.w_float : 1000;
    x->x_height = 1;
    x->x_n = sys_getblksize();
    x->x_spms = (t_float)(sys_getsr() * 0.001);
    x->x_coef_ms = NAN;
    orvex::resize_array(x->x_y, 0, 1);
    x->x_nchans = 1;
    x->x_time_in = orvex::signal_inlet(&x->x_obj, ms);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void decay_free(t_decay *x)
{
    orvex::free_array(x->x_y, x->x_nchans);
    if (x->x_time_in) inlet_free(x->x_time_in);
}

ORVEX_EXPORT void decay_tilde_setup(void)
{
    decay_class = class_new(gensym("decay~"), (t_newmethod)decay_new, (t_method)decay_free,
        sizeof(t_decay), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(decay_class, (t_method)decay_dsp);
    orvex::signal_only_main_inlet(decay_class);
    class_addbang(decay_class, (t_method)decay_bang);
    class_addfloat(decay_class, (t_method)decay_float);
    class_addmethod(decay_class, (t_method)decay_clear, gensym("clear"), A_NULL);
}
