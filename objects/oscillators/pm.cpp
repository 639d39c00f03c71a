// pm~: a sine carrier whose phase is pushed by a second sine. The modulator
// runs at ratio times the carrier frequency, the index is the peak phase
// deviation in cycles and the phase input offsets the modulator (not the
// carrier). Multichannel: one carrier and one modulator phase per channel of
// the left input.
#include "orvex.h"
#include "oscillators_common.h"

static t_class *pm_class;

struct t_pm
{
    t_object x_obj;
    t_inlet *x_ratio_in;
    t_inlet *x_index_in;
    t_inlet *x_phase_in;
    t_outlet *x_out;
    t_float x_f;            // carrier frequency while no signal is connected
    int x_ratio_ch;         // channel counts of the ratio, index and phase inputs
    int x_index_ch;
    int x_phase_ch;
    int x_n;                // block size
    double x_1sr;           // 1 / sample rate
    osc::phases x_ph;       // carrier and modulator phases, in cycles
};

// The phase wrap, exported for whoever wants the oscillator's rule; the
// perform routine inlines the same function.
ORVEX_EXPORT double pm_wrap_phase(double x)
{
    return osc::wrap_phase(x);
}

// Each channel runs in chunks of osc::kChunk samples and two passes: both
// phase recursions (serial; the sines do not feed them), then the two sines
// of every sample (a vector loop). The sine's quarter split takes the sums
// unwrapped. All inputs of a chunk are read before its output, which may
// share its vector with an input, is written.
template <bool V3>
ORVEX_BODY void pm_serial(t_pm *x, const t_sample *fin, const t_sample *rin, const t_sample *iin,
    const t_sample *pin, t_sample *out, int nch)
{
    const int n = x->x_n;
    const int rstep = x->x_ratio_ch == 1 ? 0 : n, istep = x->x_index_ch == 1 ? 0 : n;
    const int pstep = x->x_phase_ch == 1 ? 0 : n;
    const double T = x->x_1sr;
    double *carrier = x->x_ph.carrier, *modulator = x->x_ph.modulator;
    double cph[osc::kChunk], mph[osc::kChunk];
    for (int j = 0; j < nch; j++)
    {
        double cp = carrier[j], mp = modulator[j];
        for (int c0 = 0; c0 < n; c0 += osc::kChunk)
        {
            const int len = n - c0 < osc::kChunk ? n - c0 : osc::kChunk;
            const t_sample *f = fin + j * n + c0, *r = rin + j * rstep + c0;
            const t_sample *idx = iin + j * istep + c0, *ph = pin + j * pstep + c0;
            t_sample *o = out + j * n + c0;
            for (int i = 0; i < len; i++)
            {
                double fr = f[i], ratio = r[i];
                mph[i] = mp + (double)ph[i];
                cph[i] = cp;
                cp = osc::wrap_phase(fr * T + cp);
                mp = osc::wrap_phase(ratio * fr * T + mp);
            }
            // the modulator's phase with its offset is not wrapped, nor is
            // the sum the carrier's sine takes
            osc::sin2pi_block<V3, false>(mph, mph, len);
#pragma GCC ivdep
            for (int i = 0; i < len; i++) cph[i] = mph[i] * (double)idx[i] + cph[i];
            osc::sin2pi_block<V3, false>(cph, o, len);
        }
        carrier[j] = cp, modulator[j] = mp;
    }
}

// Several channels run 8 at a time, one per lane (orvex_lanes.h), in two or
// four vectors side by side: the same two passes, the phase recursions
// stepping all lanes at once (osc::wrap_lanes).
template <bool V3>
ORVEX_BODY t_int *pm_body(t_int *w)
{
    typedef osc::lanes<V3> vec;
    constexpr int W = osc::kLanes, H = W / orvex::lanes_per<vec>, C = orvex::kLaneChunk;
    t_pm *x = (t_pm *)w[1];
    const t_sample *fin = (t_sample *)w[2];
    const t_sample *rin = (t_sample *)w[3];
    const t_sample *iin = (t_sample *)w[4];
    const t_sample *pin = (t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    const int n = x->x_n, nch = x->x_ph.nchans;
    // the portable variant keeps to one channel at a time: without the
    // wider registers the lanes' copies cost what their recursions save
    if (nch == 1 || !V3)
    {
        pm_serial<V3>(x, fin, rin, iin, pin, out, nch);
        return w + 7;
    }
    const size_t rstride = x->x_ratio_ch == 1 ? 0 : n, istride = x->x_index_ch == 1 ? 0 : n;
    const size_t pstride = x->x_phase_ch == 1 ? 0 : n;
    const double T = x->x_1sr;
    alignas(32) vec fl[C * H], rl[C * H], il[C * H], pl[C * H];
    vec cp[H], mp[H];
    osc::lanes_run_phases<V3>(&x->x_ph, n, out, cp, mp, [&](const auto &q) ORVEX_LANE_FN {
        const int len = q.len;
        q.from(fin, (size_t)n, fl);
        q.from(rin, rstride, rl);
        q.from(iin, istride, il);
        q.from(pin, pstride, pl);
        // the modulator's phases go to pl, the carrier's to rl
        for (int i = 0; i < len * H; i += H)
            for (int h = 0; h < H; h++)
            {
                const vec fr = fl[i + h], ratio = rl[i + h];
                pl[i + h] = mp[h] + pl[i + h];
                rl[i + h] = cp[h];
                vec c = fr * T + cp[h], m = ratio * fr * T + mp[h];
                osc::wrap_lanes<V3>(c);
                osc::wrap_lanes<V3>(m);
                cp[h] = c, mp[h] = m;
            }
        {
            double *mph = (double *)pl, *cph = (double *)rl, *idx = (double *)il;
            osc::sin2pi_block<V3, false>(mph, mph, len * W);
#pragma GCC ivdep
            for (int i = 0; i < len * W; i++) cph[i] = mph[i] * idx[i] + cph[i];
            osc::sin2pi_block<V3, false>(cph, cph, len * W);
        }
        return rl;
    });
    return w + 7;
}

ORVEX_PERFORM_VARIANTS_T(pm_perform, pm_body)

static void pm_dsp(t_pm *x, t_signal **sp)
{
    // every input's channel count before the outlet is set up
    const int nch = sp[0]->s_nchans, n = sp[0]->s_n;
    const int counts[] = {sp[1]->s_nchans, sp[2]->s_nchans, sp[3]->s_nchans};
    signal_setmultiout(&sp[4], nch);
    x->x_n = n;
    x->x_1sr = 1.0 / sp[0]->s_sr;
    if (!osc::phases_resize(&x->x_ph, nch))
    {
        dsp_add_zero(sp[4]->s_vec, n * nch);
        pd_error(x, "[pm~]: cannot allocate %d channels", nch);
        return;
    }
    if (!orvex::channels_match(x, "pm~", nch, counts, 3))
    {
        orvex::zero_outlets(sp, 4, 1);
        return;
    }
    x->x_ratio_ch = counts[0];
    x->x_index_ch = counts[1];
    x->x_phase_ch = counts[2];
    dsp_add(ORVEX_PERFORM(pm_perform), 6, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
        sp[4]->s_vec);
}

// Carrier frequency, ratio, index and phase; the first atom that is not a
// float ends the list quietly. pm~ rejects nothing.
static void *pm_new(t_symbol *, int argc, t_atom *argv)
{
    t_pm *x = (t_pm *)pd_new(pm_class);
    t_float a[4] = {0, 1, 0, 0};
    osc::leading_floats(argc, argv, a, 4);
    t_float phase = a[3];
    if (!(phase >= 0 && phase < 1)) phase = 0;
    init_sine_table();
    // The start phase goes to channel 0's carrier. A rising carrier with no
    // phase given starts at 1.0, the same point of the cycle as 0.
    if (osc::phases_init(&x->x_ph))
        x->x_ph.carrier[0] = phase != 0 ? (double)phase : (a[0] > 0 ? 1.0 : 0.0);
    x->x_f = a[0];
    x->x_ratio_ch = x->x_index_ch = x->x_phase_ch = 1;
    x->x_n = sys_getblksize();
    x->x_1sr = 1.0 / sys_getsr();
    x->x_ratio_in = orvex::signal_inlet(&x->x_obj, a[1]);
    x->x_index_in = orvex::signal_inlet(&x->x_obj, a[2]);
    x->x_phase_in = orvex::signal_inlet(&x->x_obj, phase);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void pm_free(t_pm *x)
{
    inlet_free(x->x_ratio_in);
    inlet_free(x->x_index_in);
    inlet_free(x->x_phase_in);
    outlet_free(x->x_out);
    osc::phases_free(&x->x_ph);
}

ORVEX_EXPORT void pm_tilde_setup(void)
{
    pm_class = class_new(gensym("pm~"), (t_newmethod)pm_new, (t_method)pm_free, sizeof(t_pm),
        CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(pm_class, t_pm, x_f);
    orvex::add_dsp(pm_class, (t_method)pm_dsp);
}
