// slew2~: as slew~, with separate limits (units per second) for rising and
// falling. A negative limit disables limiting in its own direction only.
// Multichannel: one held output per channel; each limit input carries one
// channel for all or one per channel.
#include "orvex.h"
#include "orvex_lanes.h"
#include "smoothing_common.h"

static t_class *slew2_class;

struct t_slew2
{
    t_object x_obj;
    t_inlet *x_rise_in;
    t_inlet *x_fall_in;
    t_float x_f;            // input while nothing is connected
    t_float x_1sr;          // 1 / sample rate
    int x_nchans;
    t_float *x_last;        // last output, per channel
};

// One step from y towards x: rises by at most rise * T, falls by at most
// fall * T, a negative limit letting its direction through.
static inline t_float slew2_step(t_float x, t_float y, t_float rise, t_float fall, t_float T)
{
    t_float d = x - y;
    if (d > 0)
    {
        t_float m = ORVEX_ROUNDED(rise * T);
        return rise >= 0 && d > m ? y + m : x;
    }
    t_float m = ORVEX_ROUNDED(fall * T);
    return fall >= 0 && d < -m ? y - m : x;
}

// Several channels run 8 at a time, one per lane (orvex_lanes.h), with the
// comparisons of slew2_step as selects.
constexpr int kSlew2Lanes = 8;
ORVEX_LANE_VECTOR(slew2_lanes, t_float);

template <bool V3>
ORVEX_BODY t_int *slew2_body(t_int *w)
{
    constexpr int W = kSlew2Lanes, C = orvex::kLaneChunk;
    t_slew2 *x = (t_slew2 *)w[1];
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4];
    const t_sample *rin = (const t_sample *)w[5];
    const t_sample *fin = (const t_sample *)w[6];
    t_sample *out = (t_sample *)w[7];
    const t_int rstride = w[8], fstride = w[9];
    const t_float T = x->x_1sr;
    t_float *last = x->x_last;
    if (nch == 1)
    {
        t_float y = last[0];
        for (int i = 0; i < n; i++)
        {
            t_float xv = in[i], r = rin[i], f = fin[i];
            y = slew2_step(xv, y, r, f, T);
            out[i] = y;
        }
        last[0] = y;
        return w + 10;
    }
    typedef slew2_lanes<V3> vec;
    constexpr int H = W / orvex::lanes_per<vec>;
    alignas(32) vec xl[C * H], rl[C * H], fl[C * H];
    vec y[H];
    orvex::lanes_run_state<V3, W>(n, nch, out, last, y, [&](const auto &q) ORVEX_LANE_FN {
        q.from(in, (size_t)n, xl);
        q.from(rin, (size_t)rstride, rl);
        q.from(fin, (size_t)fstride, fl);
        for (int i = 0; i < q.len * H; i += H)
            for (int h = 0; h < H; h++)
            {
                const vec xv = xl[i + h], r = rl[i + h], f = fl[i + h];
                const vec mr = ORVEX_ROUNDED(r * T), mf = ORVEX_ROUNDED(f * T);
                const vec d = xv - y[h];
                // a limited rise has d > mr >= 0 and a limited fall
                // d < -mf <= 0, so the sign test of slew2_step is implied
                // by its limit tests
                const auto rise = (r >= 0) & (d > mr), fall = (f >= 0) & (d < -mf);
                y[h] = rise ? y[h] + mr : (fall ? y[h] - mf : xv);
                xl[i + h] = y[h];
            }
        return xl;
    });
    return w + 10;
}

ORVEX_PERFORM_VARIANTS_T(slew2_perform, slew2_body)

static void slew2_dsp(t_slew2 *x, t_signal **sp)
{
    const int n = sp[0]->s_n;
    t_sample *in = sp[0]->s_vec, *rin = sp[1]->s_vec, *fin = sp[2]->s_vec;
    t_int strides[2];
    x->x_1sr = (t_float)(1.0 / sp[0]->s_sr);
    if (!smoothing::dsp_begin(x, "slew2~", sp, 2, x->x_last, x->x_nchans, strides)) return;
    dsp_add(ORVEX_PERFORM(slew2_perform), 9, x, (t_int)n, (t_int)x->x_nchans, in, rin, fin,
        sp[3]->s_vec, strides[0], strides[1]);
}

// "set" v0 v1 ...: channel k continues from the k-th value. Atoms that are not
// numbers leave their channel as it is.
static void slew2_set(t_slew2 *x, t_symbol *, int argc, t_atom *argv)
{
    for (int k = 0; k < argc && k < x->x_nchans; k++)
        if (argv[k].a_type == A_FLOAT) x->x_last[k] = argv[k].a_w.w_float;
}

static void *slew2_new(t_floatarg rise, t_floatarg fall)
{
    t_slew2 *x = (t_slew2 *)pd_new(slew2_class);
    x->x_1sr = (t_float)(1.0 / sys_getsr());
    orvex::resize_array(x->x_last, 0, 1);
    x->x_nchans = 1;
    x->x_rise_in = orvex::signal_inlet(&x->x_obj, rise);
    x->x_fall_in = orvex::signal_inlet(&x->x_obj, fall);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void slew2_free(t_slew2 *x)
{
    orvex::free_array(x->x_last, x->x_nchans);
    inlet_free(x->x_rise_in);
    inlet_free(x->x_fall_in);
}

ORVEX_EXPORT void slew2_tilde_setup(void)
{
    slew2_class = class_new(gensym("slew2~"), (t_newmethod)slew2_new, (t_method)slew2_free,
        sizeof(t_slew2), CLASS_MULTICHANNEL, A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    CLASS_MAINSIGNALIN(slew2_class, t_slew2, x_f);
    orvex::add_dsp(slew2_class, (t_method)slew2_dsp);
    class_addmethod(slew2_class, (t_method)slew2_set, gensym("set"), A_GIMME, A_NULL);
}
