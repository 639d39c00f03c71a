// fm~: a sine carrier whose frequency is modulated by a second sine. The
// modulator runs at ratio times the carrier frequency and the index is the
// peak deviation in units of the modulator frequency, so the instantaneous
// carrier frequency is f + index * ratio * f * sin(2 pi modulator phase).
// Multichannel: one carrier and one modulator phase per channel of the left
// input.
#include "orvex.h"
#include "oscillators_common.h"

static t_class *fm_class;

struct t_fm
{
    t_object x_obj;
    t_inlet *x_ratio_in;
    t_inlet *x_index_in;
    t_outlet *x_out;
    t_float x_f;            // carrier frequency while no signal is connected
    int x_ratio_ch;         // channel counts of the ratio and index inputs
    int x_index_ch;
    int x_n;                // block size
    double x_1sr;           // 1 / sample rate
    osc::phases x_ph;       // carrier and modulator phases, in cycles
};

// The phase wrap, exported for whoever wants the oscillator's rule; the
// perform routine inlines the same function.
ORVEX_EXPORT double fm_wrap_phase(double x)
{
    return osc::wrap_phase(x);
}

// Each channel runs in chunks of osc::kChunk samples and four passes: the
// modulator's phase recursion (serial), the modulator's sines and the
// carrier's increments (a vector loop), the carrier's phase recursion
// (serial), the carrier's sines (a vector loop). The sums are the ones of the
// per-sample rule, in its order and in double; all inputs of a chunk are read
// before its output, which may share its vector with an input, is written.
template <bool V3>
ORVEX_BODY void fm_serial(t_fm *x, const t_sample *fin, const t_sample *rin, const t_sample *iin,
    t_sample *out, int nch)
{
    const int n = x->x_n;
    const int rstep = x->x_ratio_ch == 1 ? 0 : n, istep = x->x_index_ch == 1 ? 0 : n;
    const double T = x->x_1sr;
    double *carrier = x->x_ph.carrier, *modulator = x->x_ph.modulator;
    double ph[osc::kChunk], inc[osc::kChunk];
    for (int j = 0; j < nch; j++)
    {
        double cp = carrier[j], mp = modulator[j];
        for (int c0 = 0; c0 < n; c0 += osc::kChunk)
        {
            const int len = n - c0 < osc::kChunk ? n - c0 : osc::kChunk;
            const t_sample *f = fin + j * n + c0, *r = rin + j * rstep + c0;
            const t_sample *idx = iin + j * istep + c0;
            t_sample *o = out + j * n + c0;
            for (int i = 0; i < len; i++)
            {
                ph[i] = mp;
                mp = osc::wrap_phase((double)r[i] * (double)f[i] * T + mp);
            }
            osc::sin2pi_block<V3>(ph, inc, len);
            for (int i = 0; i < len; i++)
            {
                double fr = f[i], mf = r[i] * fr, d = idx[i] * mf;
                inc[i] = (inc[i] * d + fr) * T;
            }
            for (int i = 0; i < len; i++)
            {
                ph[i] = cp;
                cp = osc::wrap_phase(inc[i] + cp);
            }
            osc::sin2pi_block<V3>(ph, o, len);
        }
        carrier[j] = cp, modulator[j] = mp;
    }
}

// Several channels run 8 at a time, one per lane (orvex_lanes.h), in two or
// four vectors side by side: the same four passes, the phase recursions
// stepping all lanes at once (osc::wrap_lanes).
template <bool V3>
ORVEX_BODY t_int *fm_body(t_int *w)
{
    typedef osc::lanes<V3> vec;
    constexpr int W = osc::kLanes, H = W / orvex::lanes_per<vec>, C = orvex::kLaneChunk;
    t_fm *x = (t_fm *)w[1];
    const t_sample *fin = (t_sample *)w[2];
    const t_sample *rin = (t_sample *)w[3];
    const t_sample *iin = (t_sample *)w[4];
    t_sample *out = (t_sample *)w[5];
    const int n = x->x_n, nch = x->x_ph.nchans;
    // the portable variant keeps to one channel at a time: without the
    // wider registers the lanes' copies cost what their recursions save
    if (nch == 1 || !V3)
    {
        fm_serial<V3>(x, fin, rin, iin, out, nch);
        return w + 6;
    }
    const size_t rstride = x->x_ratio_ch == 1 ? 0 : n, istride = x->x_index_ch == 1 ? 0 : n;
    const double T = x->x_1sr;
    alignas(32) vec fl[C * H], rl[C * H], il[C * H], ph[C * H], sl[C * H];
    vec cp[H], mp[H];
    osc::lanes_run_phases<V3>(&x->x_ph, n, out, cp, mp, [&](const auto &q) ORVEX_LANE_FN {
        const int len = q.len;
        q.from(fin, (size_t)n, fl);
        q.from(rin, rstride, rl);
        q.from(iin, istride, il);
        for (int i = 0; i < len * H; i += H)
            for (int h = 0; h < H; h++)
            {
                ph[i + h] = mp[h];
                vec m = rl[i + h] * fl[i + h] * T + mp[h];
                osc::wrap_lanes<V3>(m);
                mp[h] = m;
            }
        // the carrier's increments, over every lane of the chunk (into rl)
        {
            double *f = (double *)fl, *r = (double *)rl, *idx = (double *)il;
            double *sn = (double *)sl;
            osc::sin2pi_block<V3>((const double *)ph, sn, len * W);
#pragma GCC ivdep
            for (int i = 0; i < len * W; i++)
            {
                double fr = f[i], mf = r[i] * fr, d = idx[i] * mf;
                r[i] = (sn[i] * d + fr) * T;
            }
        }
        for (int i = 0; i < len * H; i += H)
            for (int h = 0; h < H; h++)
            {
                ph[i + h] = cp[h];
                vec c = rl[i + h] + cp[h];
                osc::wrap_lanes<V3>(c);
                cp[h] = c;
            }
        osc::sin2pi_block<V3>((const double *)ph, (double *)ph, len * W);
        return ph;
    });
    return w + 6;
}

ORVEX_PERFORM_VARIANTS_T(fm_perform, fm_body)

static void fm_dsp(t_fm *x, t_signal **sp)
{
    // every input's channel count before the outlet is set up
    const int nch = sp[0]->s_nchans, n = sp[0]->s_n;
    const int counts[] = {sp[1]->s_nchans, sp[2]->s_nchans};
    signal_setmultiout(&sp[3], nch);
    x->x_n = n;
    x->x_1sr = 1.0 / sp[0]->s_sr;
    if (!osc::phases_resize(&x->x_ph, nch))
    {
        dsp_add_zero(sp[3]->s_vec, n * nch);
        pd_error(x, "[fm~]: cannot allocate %d channels", nch);
        return;
    }
    if (!orvex::channels_match(x, "fm~", nch, counts, 2))
    {
        orvex::zero_outlets(sp, 3, 1);
        return;
    }
    x->x_ratio_ch = counts[0];
    x->x_index_ch = counts[1];
    dsp_add(ORVEX_PERFORM(fm_perform), 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        sp[3]->s_vec);
}

// Carrier frequency, ratio and index; the first atom that is not a float ends
// the list quietly. fm~ rejects nothing.
static void *fm_new(t_symbol *, int argc, t_atom *argv)
{
    t_fm *x = (t_fm *)pd_new(fm_class);
    t_float a[3] = {0, 1, 0};
    osc::leading_floats(argc, argv, a, 3);
    init_sine_table();
    osc::phases_init(&x->x_ph);
    x->x_f = a[0];
    x->x_ratio_ch = x->x_index_ch = 1;
    x->x_n = sys_getblksize();
    x->x_1sr = 1.0 / sys_getsr();
    x->x_ratio_in = orvex::signal_inlet(&x->x_obj, a[1]);
    x->x_index_in = orvex::signal_inlet(&x->x_obj, a[2]);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void fm_free(t_fm *x)
{
    inlet_free(x->x_ratio_in);
    inlet_free(x->x_index_in);
    outlet_free(x->x_out);
    osc::phases_free(&x->x_ph);
}

ORVEX_EXPORT void fm_tilde_setup(void)
{
    fm_class = class_new(gensym("fm~"), (t_newmethod)fm_new, (t_method)fm_free, sizeof(t_fm),
        CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(fm_class, t_fm, x_f);
    orvex::add_dsp(fm_class, (t_method)fm_dsp);
}
