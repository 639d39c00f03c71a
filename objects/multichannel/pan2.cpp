// pan2~: equal-power pan of a (possibly multichannel) signal to a left and a
// right outlet. The position, -1 (left) to 1 (right), comes from a signal
// connected to the right inlet, or from floats and the "pan" list (one value
// per channel) while nothing is connected there.
#include "orvex.h"
#include "orvex_simd.h"
#include "panner_common.h"

static t_class *pan2_class;

typedef struct _pan2
{
    t_object x_obj;
    panner::control x_ctl;      // pan positions
    int x_n;
    int x_nchans;
} t_pan2;

// Gains of a position: q = (p + 1) / 8 (in float), left sin(2 pi (q + 1/4)),
// right sin(2 pi q), from the frame's branch-free sine. A NaN position gives
// 0 on both sides.
static inline void pan2_gains(t_float p, double *gl, double *gr)
{
    p = p < -1 ? -1 : p;
    p = p > 1 ? 1 : p;
    t_float q = (p + 1.0f) * 0.125f;
    *gl = orvex_sin2pi(0.25 + q);
    *gr = orvex_sin2pi(q);
}

// Samples whose gains are found before they are applied.
constexpr int kPan2Chunk = 64;

// The gains of a chunk of positions (a vector loop).
static inline void pan2_gain_run(const t_sample *p, int len, double *gl, double *gr)
{
    for (int j = 0; j < len; j++) pan2_gains(p[j], gl + j, gr + j);
}

// One channel's chunk with per-sample gains. The input is read before the
// outputs of the same index are written (an outlet may share its memory).
static inline void pan2_apply(const t_sample *a, t_sample *l, t_sample *r, int len,
    const double *gl, const double *gr)
{
#pragma GCC ivdep
    for (int j = 0; j < len; j++)
    {
        double v = a[j];
        l[j] = (t_sample)(v * gl[j]);
        r[j] = (t_sample)(v * gr[j]);
    }
}

#if ORVEX_HAVE_V3 && PD_FLOATSIZE == 32
// pan2_apply over nch channels n apart, four samples at a time (the same
// products in double, each rounded to float); with One, the one gain pair
// *gl, *gr for every sample.
template <bool One>
__attribute__((target("avx2,fma"))) static inline void pan2_apply_v3(const float *in, float *outl,
    float *outr, size_t n, int nch, int len, const double *gl, const double *gr)
{
    const size_t step = One ? 0 : 1;
    for (int c = 0; c < nch; c++)
    {
        const float *a = in + (size_t)c * n;
        float *l = outl + (size_t)c * n, *r = outr + (size_t)c * n;
        int j = 0;
        for (; j + 4 <= len; j += 4)
        {
            const __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(a + j));
            const __m256d kl = One ? _mm256_set1_pd(*gl) : _mm256_loadu_pd(gl + j);
            const __m256d kr = One ? _mm256_set1_pd(*gr) : _mm256_loadu_pd(gr + j);
            const __m128 vl = _mm256_cvtpd_ps(_mm256_mul_pd(v, kl));
            const __m128 vr = _mm256_cvtpd_ps(_mm256_mul_pd(v, kr));
            _mm_storeu_ps(l + j, vl);
            _mm_storeu_ps(r + j, vr);
        }
        for (; j < len; j++)
        {
            const double v = a[j];
            l[j] = (float)(v * gl[j * step]);
            r[j] = (float)(v * gr[j * step]);
        }
    }
}
#endif

// A chunk of nch channels n apart with per-sample gains: in the AVX2
// variant written out in vector instructions (the compiler's own vector
// loop took nearly twice as long).
template <bool V3>
ORVEX_BODY void pan2_channels(const t_sample *in, t_sample *outl, t_sample *outr, size_t n,
    int nch, int len, const double *gl, const double *gr)
{
#if ORVEX_HAVE_V3 && PD_FLOATSIZE == 32
    if constexpr (V3)
    {
        pan2_apply_v3<false>(in, outl, outr, n, nch, len, gl, gr);
        return;
    }
#endif
    for (int i = 0; i < nch; i++)
        pan2_apply(in + (size_t)i * n, outl + (size_t)i * n, outr + (size_t)i * n, len, gl, gr);
}

// Position from a connected signal, one channel per input channel: each
// chunk's gains first (its positions are read before any output of it is
// written), then the products.
template <bool V3>
ORVEX_BODY t_int *pan2_signal_body(t_int *w)
{
    int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4];
    const t_sample *ctl = (const t_sample *)w[5];
    t_sample *outl = (t_sample *)w[6], *outr = (t_sample *)w[7];
    double gl[kPan2Chunk], gr[kPan2Chunk];
    for (int i = 0; i < nch; i++)
        for (int c0 = 0; c0 < n; c0 += kPan2Chunk)
        {
            int len = n - c0 < kPan2Chunk ? n - c0 : kPan2Chunk;
            size_t at = (size_t)i * n + c0;
            pan2_gain_run(ctl + at, len, gl, gr);
            pan2_channels<V3>(in + at, outl + at, outr + at, n, 1, len, gl, gr);
        }
    return w + 8;
}

ORVEX_PERFORM_VARIANTS_T(pan2_perform_signal, pan2_signal_body)

// Position from a connected one-channel signal shared by every input channel:
// the gains of each sample are found once, a chunk at a time, and applied to
// every channel. A chunk of the position is read before any output of it is
// written (with one input channel an outlet may share the position's memory).
template <bool V3>
ORVEX_BODY t_int *pan2_shared_body(t_int *w)
{
    int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4];
    const t_sample *ctl = (const t_sample *)w[5];
    t_sample *outl = (t_sample *)w[6], *outr = (t_sample *)w[7];
    double gl[kPan2Chunk], gr[kPan2Chunk];
    for (int c0 = 0; c0 < n; c0 += kPan2Chunk)
    {
        int len = n - c0 < kPan2Chunk ? n - c0 : kPan2Chunk;
        pan2_gain_run(ctl + c0, len, gl, gr);
        pan2_channels<V3>(in + c0, outl + c0, outr + c0, n, nch, len, gl, gr);
    }
    return w + 8;
}

ORVEX_PERFORM_VARIANTS_T(pan2_perform_shared, pan2_shared_body)

// Position from floats and the list: constant over the block per channel.
template <bool V3>
ORVEX_BODY t_int *pan2_list_body(t_int *w)
{
    t_pan2 *x = (t_pan2 *)w[1];
    int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4];
    t_sample *outl = (t_sample *)w[5], *outr = (t_sample *)w[6];
    panner::control_poll(&x->x_ctl, nch);
    const t_float *list = x->x_ctl.list;
    int perchannel = x->x_ctl.count > 1;
    for (int i = 0; i < nch; i++)
    {
        double gl, gr;
        pan2_gains(list[perchannel ? i : 0], &gl, &gr);
        const t_sample *a = in + (size_t)i * n;
        t_sample *l = outl + (size_t)i * n, *r = outr + (size_t)i * n;
#if ORVEX_HAVE_V3 && PD_FLOATSIZE == 32
        if constexpr (V3)
        {
            pan2_apply_v3<true>(a, l, r, n, 1, n, &gl, &gr);
            continue;
        }
#endif
        for (int j = 0; j < n; j++)
        {
            double v = a[j];
            l[j] = (t_sample)(v * gl);
            r[j] = (t_sample)(v * gr);
        }
    }
    return w + 7;
}

ORVEX_PERFORM_VARIANTS_T(pan2_perform_list, pan2_list_body)

static void pan2_dsp(t_pan2 *x, t_signal **sp)
{
    int n = sp[0]->s_n, nch = sp[0]->s_nchans;
    x->x_n = n;
    x->x_nchans = nch;
    // input channel counts before the outlets are set up: the host may hand
    // an input's signal record to an outlet
    int ctlchans = panner::control_dsp(&x->x_obj, &x->x_ctl, sp[1]);
    orvex::set_multiout(sp, 2, 2, nch);
    if (!panner::control_fits(ctlchans, nch))
    {
        panner::mismatch(x, "pan2~", sp, 2, 2);
        return;
    }
    if (x->x_ctl.connected)
        dsp_add(ctlchans > 1 ? ORVEX_PERFORM(pan2_perform_signal) : ORVEX_PERFORM(pan2_perform_shared), 7, x, (t_int)n,
            (t_int)nch, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec);
    else
        dsp_add(ORVEX_PERFORM(pan2_perform_list), 6, x, (t_int)n, (t_int)nch, sp[0]->s_vec,
            sp[2]->s_vec, sp[3]->s_vec);
}

static void pan2_pan(t_pan2 *x, t_symbol *, int argc, t_atom *argv)
{
    panner::control_list(&x->x_ctl, argc, argv);
}

static void pan2_free(t_pan2 *x)
{
    panner::control_free(&x->x_ctl);
}

static void *pan2_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_pan2 *x = (t_pan2 *)pd_new(pan2_class);
    t_float pan = 0;
    panner::leading_floats(argc, argv, &pan, 1);
    if (!panner::control_init(&x->x_obj, &x->x_ctl, 1, pan, pan))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void pan2_tilde_setup(void)
{
    pan2_class = class_new(gensym("pan2~"), (t_newmethod)pan2_new, (t_method)pan2_free,
        sizeof(t_pan2), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(pan2_class, (t_method)pan2_dsp);
    orvex::signal_only_main_inlet(pan2_class);
    class_addmethod(pan2_class, (t_method)pan2_pan, gensym("pan"), A_GIMME, A_NULL);
}
