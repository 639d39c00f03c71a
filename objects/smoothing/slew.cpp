// slew~: limits how fast the output may follow the input, to at most the
// limit (units per second) in either direction. A limit of 0 freezes the
// output; a negative limit lets the input through unchanged. Multichannel:
// one held output per channel; the limit input carries one channel for all or
// one per channel.
#include "orvex.h"
#include "orvex_lanes.h"
#include "smoothing_common.h"

static t_class *slew_class;

struct t_slew
{
    t_object x_obj;
    t_inlet *x_limit_in;
    t_float x_f;            // input while nothing is connected
    t_float x_1sr;          // 1 / sample rate
    int x_nchans;
    t_float *x_last;        // last output, per channel
};

// One step towards x from y, by at most m (m >= 0).
static inline t_float slew_step(t_float x, t_float y, t_float m)
{
    t_float d = x - y;
    if (d < -m) return y - m;
    if (d > m) return y + m;
    return x;
}

// Several channels run 8 at a time, one per lane (orvex_lanes.h), with the
// comparisons of slew_step as selects.
constexpr int kSlewLanes = 8;
ORVEX_LANE_VECTOR(slew_lanes, t_float);

template <bool V3>
ORVEX_BODY t_int *slew_body(t_int *w)
{
    constexpr int W = kSlewLanes, C = orvex::kLaneChunk;
    t_slew *x = (t_slew *)w[1];
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4];
    const t_sample *lin = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    const t_int lstride = w[7];
    const t_float T = x->x_1sr;
    t_float *last = x->x_last;
    if (nch == 1)
    {
        t_float y = last[0];
        for (int i = 0; i < n; i++)
        {
            t_float xv = in[i], l = lin[i];
            y = l < 0 ? xv : slew_step(xv, y, ORVEX_ROUNDED(l * T));
            out[i] = y;
        }
        last[0] = y;
        return w + 8;
    }
    typedef slew_lanes<V3> vec;
    constexpr int H = W / orvex::lanes_per<vec>;
    alignas(32) vec xl[C * H], ll[C * H];
    vec y[H];
    orvex::lanes_run_state<V3, W>(n, nch, out, last, y, [&](const auto &q) ORVEX_LANE_FN {
        q.from(in, (size_t)n, xl);
        q.from(lin, (size_t)lstride, ll);
        for (int i = 0; i < q.len * H; i += H)
            for (int h = 0; h < H; h++)
            {
                const vec xv = xl[i + h], lv = ll[i + h];
                const vec m = ORVEX_ROUNDED(lv * T), d = xv - y[h];
                vec s = d > m ? y[h] + m : xv;
                s = d < -m ? y[h] - m : s;
                y[h] = lv < 0 ? xv : s;
                xl[i + h] = y[h];
            }
        return xl;
    });
    return w + 8;
}

ORVEX_PERFORM_VARIANTS_T(slew_perform, slew_body)

static void slew_dsp(t_slew *x, t_signal **sp)
{
    const int n = sp[0]->s_n;
    t_sample *in = sp[0]->s_vec, *pin = sp[1]->s_vec;
    t_int stride;
    x->x_1sr = (t_float)(1.0 / sp[0]->s_sr);
    if (!smoothing::dsp_begin(x, "slew~", sp, 1, x->x_last, x->x_nchans, &stride)) return;
    dsp_add(ORVEX_PERFORM(slew_perform), 7, x, (t_int)n, (t_int)x->x_nchans, in, pin,
        sp[2]->s_vec, stride);
}

// "set" v0 v1 ...: channel k continues from the k-th value. Atoms that are not
// numbers leave their channel as it is.
static void slew_set(t_slew *x, t_symbol *, int argc, t_atom *argv)
{
    for (int k = 0; k < argc && k < x->x_nchans; k++)
        if (argv[k].a_type == A_FLOAT) x->x_last[k] = argv[k].a_w.w_float;
}

static void *slew_new(t_floatarg limit)
{
    t_slew *x = (t_slew *)pd_new(slew_class);
    x->x_1sr = (t_float)(1.0 / sys_getsr());
    orvex::resize_array(x->x_last, 0, 1);
    x->x_nchans = 1;
    x->x_limit_in = orvex::signal_inlet(&x->x_obj, limit);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void slew_free(t_slew *x)
{
    orvex::free_array(x->x_last, x->x_nchans);
    inlet_free(x->x_limit_in);
}

ORVEX_EXPORT void slew_tilde_setup(void)
{
    slew_class = class_new(gensym("slew~"), (t_newmethod)slew_new, (t_method)slew_free,
        sizeof(t_slew), CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    CLASS_MAINSIGNALIN(slew_class, t_slew, x_f);
    orvex::add_dsp(slew_class, (t_method)slew_dsp);
    class_addmethod(slew_class, (t_method)slew_set, gensym("set"), A_GIMME, A_NULL);
}
