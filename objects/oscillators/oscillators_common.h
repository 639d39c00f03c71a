// Pieces shared by the table oscillators fm~, pm~ and sin~: the phase wrap
// and the per-channel phase arrays.
#pragma once

#include "orvex.h"
#include "orvex_lanes.h"

namespace osc {

// Brings a phase in cycles into [0, 1] for the sine table. In range it is
// returned as is; otherwise the whole cycles are dropped (x - floor(x), exact
// for x >= 1; a tiny negative phase may round up to exactly 1.0, which the
// table reads as 0). NaN and the infinities have no position in the cycle;
// the choice here is to restart the cycle at 0, so the wrap ends for every
// input and the table is never read outside.
static inline double wrap_phase(double x)
{
    if (x >= 0.0 && x < 1.0) return x;
    if (!isfinite(x)) return 0.0;
    return x - floor(x);
}

// Several channels of fm~ and pm~ run kLanes at a time, one per lane
// (orvex_lanes.h), in vectors of the variant's width side by side.
constexpr int kLanes = 8;
ORVEX_LANE_VECTOR(lanes, double);

// wrap_phase on every lane, in place: with selects in the AVX2 variant (floor is one
// instruction there), otherwise one test for the lanes and the rare wrap
// (once a cycle) lane by lane.
template <bool V3>
ORVEX_BODY void wrap_lanes(lanes<V3> &p)
{
    constexpr int V = orvex::lanes_per<lanes<V3>>;
    const auto in = (p >= 0.0) & (p < 1.0);
    if constexpr (V3)
    {
        // without a branch: floor is one instruction here. x - x is 0 for a
        // finite x and NaN otherwise, where the wrap gives 0.
        lanes<V3> w;
        for (int l = 0; l < V; l++) w[l] = p[l] - __builtin_floor(p[l]);
        const lanes<V3> zero = {};
        p = in ? p : (p - p == 0.0 ? w : zero);
    }
    else
    {
        // one test for the lanes, the rare wrap lane by lane
        const auto out = ~in;
        auto any = out[0];
        for (int l = 1; l < V; l++) any |= out[l];
        if (any)
            for (int l = 0; l < V; l++) p[l] = wrap_phase(p[l]);
    }
}

// fm~ and pm~ run each channel in chunks of this many samples, through
// buffers on the stack, so that the sines of a chunk form one vector loop.
constexpr int kChunk = 64;

// Carrier and modulator phases of every output channel.
struct phases
{
    double *carrier;
    double *modulator;
    int nchans;
};

// One channel at phase 0; false when the memory cannot be had.
static inline bool phases_init(phases *p)
{
    p->carrier = p->modulator = nullptr;
    p->nchans = 0;
    if (!orvex::resize_array(p->carrier, 0, 1)) return false;
    if (!orvex::resize_array(p->modulator, 0, 1)) return false;
    p->nchans = 1;
    return true;
}

// Existing channels keep their phases, added ones start at 0. On a count the
// arrays cannot take, both stay as they were and false comes back.
static inline bool phases_resize(phases *p, int nchans)
{
    if (nchans == p->nchans) return true;
    if (nchans < 1 || nchans > orvex::kMaxChannels) return false;
    double *c = p->carrier, *m = p->modulator;
    if (!orvex::resize_array(c, p->nchans, nchans)) return false;
    if (!orvex::resize_array(m, p->nchans, nchans))
    {
        // put the carrier array back to the old count so both stay alike
        orvex::resize_array(c, nchans, p->nchans);
        p->carrier = c;
        return false;
    }
    p->carrier = c, p->modulator = m, p->nchans = nchans;
    return true;
}

static inline void phases_free(phases *p)
{
    orvex::free_array(p->carrier, p->nchans);
    orvex::free_array(p->modulator, p->nchans);
    p->nchans = 0;
}

// The phases of the group of channels from j0 (nl of them) into lanes, spare
// lanes copying the first; and back.
template <class V>
static inline void phases_to_lanes(const phases *p, int j0, int nl, V *cp, V *mp)
{
    orvex::lanes_load<kLanes>(cp, p->carrier, j0, nl);
    orvex::lanes_load<kLanes>(mp, p->modulator, j0, nl);
}

template <class V>
static inline void phases_from_lanes(phases *p, int j0, int nl, const V *cp, const V *mp)
{
    orvex::lanes_store(cp, p->carrier, j0, nl);
    orvex::lanes_store(mp, p->modulator, j0, nl);
}

// orvex::lanes_run over every channel of p, the carrier and modulator phases
// of a group in cp and mp while it runs.
template <bool V3, class V, class Step>
inline ORVEX_LANE_FN void lanes_run_phases(phases *p, int n, t_sample *out, V *cp, V *mp,
    Step &&step)
{
    orvex::lanes_run<V3, kLanes>(
        n, p->nchans, out,
        [&](int j0, int nl) ORVEX_LANE_FN { phases_to_lanes(p, j0, nl, cp, mp); }, step,
        [&](int j0, int nl) ORVEX_LANE_FN { phases_from_lanes(p, j0, nl, cp, mp); });
}

// ---- the sine over a chunk, AVX2 --------------------------------------------

// orvex_sin2pi of four doubles, the same value bit for bit as the frame's
// function compiled for AVX2 and FMA (its polynomials fused as the compiler
// fuses them there), with a shorter way to the quadrant: the odd quarters
// take the cosine by a select on bit 0 of the quarter index moved to the
// sign, the negative half a select of 0 - v on bit 1 (0 - (+0) is +0, the
// zero orvex_quadrant_'s + 0.0 gives). Unit: x is known to lie in [0, 1],
// so the range test goes. 1.09 ns a sample for sin~'s loop against 1.74 for
// the compiler's loop over the frame's function (outside the host).
#if ORVEX_HAVE_V3
template <bool Unit>
__attribute__((target("avx2,fma"))) static inline __m256d sin2pi4_v3(__m256d x)
{
    const __m256d shift = _mm256_set1_pd(6755399441055744.0);
    __m256d y = _mm256_mul_pd(x, _mm256_set1_pd(4.0));
    if constexpr (!Unit)
    {
        const __m256d absmask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
        const __m256d in = _mm256_cmp_pd(_mm256_and_pd(y, absmask),
            _mm256_set1_pd(2251799813685248.0), _CMP_LT_OQ);
        y = _mm256_and_pd(y, in);
    }
    const __m256d t = _mm256_add_pd(y, shift);
    const __m256d r = _mm256_sub_pd(y, _mm256_sub_pd(t, shift));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d s = _mm256_fmadd_pd(r2, _mm256_set1_pd(ORVEX_SIN_S7), _mm256_set1_pd(ORVEX_SIN_S5));
    s = _mm256_fmadd_pd(r2, s, _mm256_set1_pd(ORVEX_SIN_S3));
    s = _mm256_fmadd_pd(r2, s, _mm256_set1_pd(ORVEX_SIN_S1));
    s = _mm256_mul_pd(r, s);
    __m256d c = _mm256_fmadd_pd(r2, _mm256_set1_pd(ORVEX_SIN_C8), _mm256_set1_pd(ORVEX_SIN_C6));
    c = _mm256_fmadd_pd(r2, c, _mm256_set1_pd(ORVEX_SIN_C4));
    c = _mm256_fmadd_pd(r2, c, _mm256_set1_pd(ORVEX_SIN_C2));
    c = _mm256_fmadd_pd(r2, c, _mm256_set1_pd(1.0));
    const __m256i q = _mm256_castpd_si256(t);
    const __m256d v = _mm256_blendv_pd(s, c, _mm256_castsi256_pd(_mm256_slli_epi64(q, 63)));
    return _mm256_blendv_pd(v, _mm256_sub_pd(_mm256_setzero_pd(), v),
        _mm256_castsi256_pd(_mm256_slli_epi64(q, 62)));
}

#if PD_FLOATSIZE != 64
// x - floor(x) of four float phases (as orvex_wrap_phase gives it for a
// float), a phase with no place in the cycle (NaN, an infinity) as 0.
__attribute__((target("avx2,fma"))) static inline __m256d wrap4_v3(const t_sample *in)
{
    const __m256d x = _mm256_cvtps_pd(_mm_loadu_ps(in));
    const __m256d w = _mm256_sub_pd(x, _mm256_floor_pd(x));
    return _mm256_and_pd(w, _mm256_cmp_pd(w, _mm256_set1_pd(1.0), _CMP_LE_OQ));
}
#endif

// sin~'s loop (below) eight samples at a time; returns how many it made.
__attribute__((target("avx2,fma"))) static inline int sin2pi_wrapped_v3(const t_sample *in,
    t_sample *out, int n)
{
    int i = 0;
#if PD_FLOATSIZE != 64
    for (; i + 8 <= n; i += 8)
    {
        // both halves read before either is written
        const __m256d w0 = wrap4_v3(in + i), w1 = wrap4_v3(in + i + 4);
        const __m128 a = _mm256_cvtpd_ps(sin2pi4_v3<true>(w0));
        const __m128 b = _mm256_cvtpd_ps(sin2pi4_v3<true>(w1));
        _mm256_storeu_ps(out + i, _mm256_insertf128_ps(_mm256_castps128_ps256(a), b, 1));
    }
#endif
    return i;
}

// fm~'s and pm~'s: sines of n phases into out (doubles, or floats rounded
// from them), four at a time; returns how many it made. Unit: every phase
// lies in [0, 1]. out may be p.
template <bool Unit, class T>
__attribute__((target("avx2,fma"))) static inline int sin2pi_v3(const double *p, T *out, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m256d v = sin2pi4_v3<Unit>(_mm256_loadu_pd(p + i));
        if constexpr (sizeof(T) == 8)
            _mm256_storeu_pd((double *)out + i, v);
        else
            _mm_storeu_ps((float *)out + i, _mm256_cvtpd_ps(v));
    }
    return i;
}
#endif

// out[i] = orvex_sin2pi(p[i]), as doubles or rounded to floats; out may be
// p. Unit: the phases lie in [0, 1] (as the phase recursions keep them).
template <bool V3, bool Unit = true, class T>
ORVEX_BODY void sin2pi_block(const double *p, T *out, int n)
{
    int i = 0;
#if ORVEX_HAVE_V3
    if constexpr (V3 && (sizeof(T) == 8 || PD_FLOATSIZE != 64)) i = sin2pi_v3<Unit>(p, out, n);
#endif
#pragma GCC ivdep
    for (; i < n; i++) out[i] = (T)orvex_sin2pi(p[i]);
}

// sin~'s block: out[i] = sin(2 pi wrap(in[i])) rounded to float (in and out
// may be the same array). The same floats in both variants' own rounding:
// the AVX2 one is the frame's function compiled for AVX2 and FMA, checked
// over every float.
template <bool V3>
ORVEX_BODY void sin2pi_wrapped_block(const t_sample *in, t_sample *out, int n)
{
    int i = 0;
#if ORVEX_HAVE_V3
    if constexpr (V3) i = sin2pi_wrapped_v3(in, out, n);
#endif
    // in and out are the same vector or apart: no dependence between samples
#pragma GCC ivdep
    for (; i < n; i++) out[i] = (t_sample)orvex_sin2pi(orvex_wrap_phase((double)in[i]));
}

// Floats from the front of a creation list into nums; the first atom that is
// not a float ends the reading without complaint.
static inline int leading_floats(int argc, const t_atom *argv, t_float *nums, int maxnums)
{
    int i = 0;
    for (; i < argc && i < maxnums && argv[i].a_type == A_FLOAT; i++)
        nums[i] = argv[i].a_w.w_float;
    return i;
}

} // namespace osc
