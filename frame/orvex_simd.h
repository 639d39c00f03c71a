// Wider instruction sets chosen when the DSP chain is built: a perform
// routine is compiled twice, once for any x86-64 processor and once for one
// with AVX2 and FMA, and dsp adds the variant the processor runs. Modules
// thus load everywhere and use the wider registers (and fused multiply-adds)
// where they exist. No process-wide state: the processor is asked at each dsp
// call (a few hundred cycles, never in a perform routine).
#pragma once

#include "orvex.h"
#include "orvex_fastmath.h"

#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define ORVEX_HAVE_V3 1
#else
#define ORVEX_HAVE_V3 0
#endif

namespace orvex {

// True when the processor and the system support AVX2 and FMA (the
// registers' upper halves are saved by the system: XCR0 bits 1 and 2), with
// the SSSE3, SSE4 and BMI1/2 that every such processor has and that the vector
// maths (orvex_vmath.h) is compiled for.
inline bool cpu_has_v3()
{
#if ORVEX_HAVE_V3
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const unsigned fma = 1u << 12, osxsave = 1u << 27, avx = 1u << 28;
    const unsigned sse4 = (1u << 0) | (1u << 9) | (1u << 19) | (1u << 20);   // SSE3 to 4.2
    const unsigned want = fma | osxsave | avx | sse4;
    if ((c & want) != want) return false;
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6u) != 6u) return false;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, a, b, c, d);
    const unsigned avx2_bmi = (1u << 5) | (1u << 3) | (1u << 8);   // AVX2, BMI1, BMI2
    return (b & avx2_bmi) == avx2_bmi;
#else
    return false;
#endif
}

// ---- random draws over a block ----------------------------------------------

// Runs of the support library's generator: count draws in order, the values
// random_trand (random_bits) or random_frand (random_fill) would give one
// call at a time. A run is cut where the counter wraps; within a piece each
// draw is a function of the counter alone, so the loops are vector loops.
template <class Emit>
inline void random_runs_(t_random_state *state, int count, Emit emit)
{
    int done = 0;
    while (done < count)
    {
        const uint64_t left = 0x100000000ULL - state->s1;
        const int m = (uint64_t)(count - done) < left ? count - done : (int)left;
        emit(state->s1, state->s3, done, m);
        done += m;
        state->s1 += (uint32_t)m;
        if (state->s1 == 0) orvex_random_rekey(state);
    }
}

inline void random_bits(t_random_state *state, uint32_t *buf, int count)
{
    random_runs_(state, count, [buf](uint32_t c0, uint32_t k, int at, int m) {
        for (int i = 0; i < m; i++) buf[at + i] = orvex_random_draw(c0 + (uint32_t)i, k);
    });
}

inline void random_fill(t_random_state *state, t_float *buf, int count)
{
    random_runs_(state, count, [buf](uint32_t c0, uint32_t k, int at, int m) {
        for (int i = 0; i < m; i++)
            buf[at + i] = orvex_random_float(orvex_random_draw(c0 + (uint32_t)i, k));
    });
}

#if ORVEX_HAVE_V3
// The same with AVX2, eight counters at a time (the portable loops above
// are left to the compiler's vectoriser, for the baseline and for other
// processors).
__attribute__((target("avx2,fma"))) inline __m256i random_mix_v3_(__m256i h)
{
    const __m256i m1 = _mm256_set1_epi32((int)0x7feb352dU), m2 = _mm256_set1_epi32((int)0x846ca68bU);
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
    h = _mm256_mullo_epi32(h, m1);
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
    h = _mm256_mullo_epi32(h, m2);
    return _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
}

// The draws of counters c .. c + 7 under key k.
__attribute__((target("avx2,fma"))) inline __m256i random_draw8_v3_(__m256i c, __m256i k)
{
    return random_mix_v3_(_mm256_xor_si256(random_mix_v3_(c), k));
}

// One body for both: AsFloat turns the draws into floats as random_frand.
template <bool AsFloat, class T>
__attribute__((target("avx2,fma"))) inline void random_runs_v3_(t_random_state *state, T *buf,
    int count)
{
    const __m256i top = _mm256_set1_epi32((int)0xFFFFFF00U);
    const __m256 scale = _mm256_set1_ps((float)(1.0 / 2147483648.0));
    for (int done = 0; done < count;)
    {
        const uint64_t left = 0x100000000ULL - state->s1;
        const int m = (uint64_t)(count - done) < left ? count - done : (int)left;
        const uint32_t c0 = state->s1, k0 = state->s3;
        const __m256i key = _mm256_set1_epi32((int)k0), eight = _mm256_set1_epi32(8);
        __m256i c = _mm256_add_epi32(_mm256_set1_epi32((int)c0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        T *out = buf + done;
        int i = 0;
        for (; i + 8 <= m; i += 8, c = _mm256_add_epi32(c, eight))
        {
            const __m256i v = random_draw8_v3_(c, key);
            if constexpr (!AsFloat)
                _mm256_storeu_si256((__m256i *)(out + i), v);
            else
            {
                __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(v, top)), scale);
#if PD_FLOATSIZE == 64
                // a double-precision host: widened
                _mm256_storeu_pd(out + i, _mm256_cvtps_pd(_mm256_castps256_ps128(f)));
                _mm256_storeu_pd(out + i + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(f, 1)));
#else
                _mm256_storeu_ps(out + i, f);
#endif
            }
        }
        for (; i < m; i++)
        {
            const uint32_t v = orvex_random_draw(c0 + (uint32_t)i, k0);
            if constexpr (AsFloat)
                out[i] = orvex_random_float(v);
            else
                out[i] = v;
        }
        done += m;
        state->s1 += (uint32_t)m;
        if (state->s1 == 0) orvex_random_rekey(state);
    }
}

__attribute__((target("avx2,fma"))) inline void random_bits_v3(t_random_state *state,
    uint32_t *buf, int count)
{
    random_runs_v3_<false>(state, buf, count);
}

__attribute__((target("avx2,fma"))) inline void random_fill_v3(t_random_state *state,
    t_float *buf, int count)
{
    random_runs_v3_<true>(state, buf, count);
}
#endif

// In a body compiled per variant (ORVEX_PERFORM_VARIANTS_T): the draws of
// that variant, as floats into a t_float buffer (random_fill) or as bits
// into a uint32_t one (random_bits).
template <bool V3, class T>
inline void random_draws_for(t_random_state *state, T *buf, int count)
{
    constexpr bool as_float = std::is_same<T, t_float>::value;
    static_assert(as_float || std::is_same<T, uint32_t>::value, "a t_float or uint32_t buffer");
#if ORVEX_HAVE_V3
    if constexpr (V3)
    {
        random_runs_v3_<as_float>(state, buf, count);
        return;
    }
#endif
    if constexpr (as_float)
        random_fill(state, buf, count);
    else
        random_bits(state, buf, count);
}

// ---- four double-precision sines at once -------------------------------------

// fast_sin (frame/orvex_fastmath.h) of four arguments: for a map that takes
// several independent sines per iteration, one evaluation in four lanes.
inline void fast_sin4(const double x[4], double out[4])
{
    for (int l = 0; l < 4; l++) out[l] = fast_sin(x[l]);
}

#if ORVEX_HAVE_V3
// The same operations as fast_sincos and its kernel, lane by lane (the
// reduction's products are exact either way; the polynomials may fuse).
__attribute__((target("avx2,fma"))) inline void fast_sin4_v3(const double x[4], double out[4])
{
    const __m256d v = _mm256_loadu_pd(x);
    const __m256d absmask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d inrange = _mm256_cmp_pd(_mm256_and_pd(v, absmask), _mm256_set1_pd(823549.0), _CMP_LT_OQ);
    if (_mm256_movemask_pd(inrange) != 15)
    {
        fast_sin4(x, out);
        return;
    }
    const __m256d shift = _mm256_set1_pd(6755399441055744.0);
    const __m256d t = _mm256_add_pd(_mm256_mul_pd(v, _mm256_set1_pd(6.36619772367581382433e-01)), shift);
    const __m256d k = _mm256_sub_pd(t, shift);
    __m256d r = _mm256_sub_pd(v, _mm256_mul_pd(k, _mm256_set1_pd(1.57079632673412561417e+00)));
    r = _mm256_sub_pd(r, _mm256_mul_pd(k, _mm256_set1_pd(6.07710050630396597660e-11)));
    r = _mm256_sub_pd(r, _mm256_mul_pd(k, _mm256_set1_pd(2.02226624871116645580e-21)));
    const __m256d z = _mm256_mul_pd(r, r), z2 = _mm256_mul_pd(z, z), z4 = _mm256_mul_pd(z2, z2);
#define ORVEX_LIN(a, b) _mm256_add_pd(_mm256_set1_pd(a), _mm256_mul_pd(z, _mm256_set1_pd(b)))
    const __m256d sp = _mm256_add_pd(_mm256_add_pd(ORVEX_LIN(-1.66666666666666324348e-01, 8.33333333332248946124e-03),
        _mm256_mul_pd(z2, ORVEX_LIN(-1.98412698298579493134e-04, 2.75573137070700676789e-06))),
        _mm256_mul_pd(z4, ORVEX_LIN(-2.50507602534068634195e-08, 1.58969099521155010221e-10)));
    const __m256d cp = _mm256_add_pd(_mm256_add_pd(ORVEX_LIN(4.16666666666666019037e-02, -1.38888888888741095749e-03),
        _mm256_mul_pd(z2, ORVEX_LIN(2.48015872894767294178e-05, -2.75573143513906633035e-07))),
        _mm256_mul_pd(z4, ORVEX_LIN(2.08757232129817482790e-09, -1.13596475577881948265e-11)));
#undef ORVEX_LIN
    const __m256d sn = _mm256_add_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, z), sp));
    const __m256d one = _mm256_set1_pd(1.0), hz = _mm256_mul_pd(_mm256_set1_pd(0.5), z);
    const __m256d w = _mm256_sub_pd(one, hz);
    const __m256d cs = _mm256_add_pd(w, _mm256_add_pd(_mm256_sub_pd(_mm256_sub_pd(one, w), hz), _mm256_mul_pd(z2, cp)));
    // quadrant from the low bits of t: odd takes the cosine, bit 1 negates
    const __m256i q = _mm256_castpd_si256(t);
    const __m256d odd = _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(q, _mm256_set1_epi64x(1)), _mm256_set1_epi64x(1)));
    const __m256d neg = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(q, _mm256_set1_epi64x(2)), 62));
    _mm256_storeu_pd(out, _mm256_xor_pd(_mm256_blendv_pd(sn, cs, odd), neg));
}
#endif

#if ORVEX_HAVE_V3
// ---- sine and cosine with fused multiply-adds, for serial recursions --------
//
// The kernels of fast_sincos evaluated with fused multiply-adds and the
// quadrant applied with bit masks, not branches (a recursion whose angle
// wanders between quadrants would mispredict them). The remainder comes from
// a reduction with fused products, exact in its first step, so that the
// results stay within about one unit in the last place of the C library's,
// as fast_sincos's do (not always the same bits).

// The kernel polynomials of r (|r| <= pi/4 or a little beyond) in lanes.
__attribute__((target("avx2,fma"))) inline void sincos_kernel_fma_(__m256d r, __m256d *s,
    __m256d *c)
{
    const __m256d z = _mm256_mul_pd(r, r), z2 = _mm256_mul_pd(z, z), z4 = _mm256_mul_pd(z2, z2);
#define ORVEX_LIN(a, b) _mm256_fmadd_pd(z, _mm256_set1_pd(b), _mm256_set1_pd(a))
    const __m256d sp =
        _mm256_fmadd_pd(z4, ORVEX_LIN(-2.50507602534068634195e-08, 1.58969099521155010221e-10),
            _mm256_fmadd_pd(z2, ORVEX_LIN(-1.98412698298579493134e-04, 2.75573137070700676789e-06),
                ORVEX_LIN(-1.66666666666666324348e-01, 8.33333333332248946124e-03)));
    const __m256d cp =
        _mm256_fmadd_pd(z4, ORVEX_LIN(2.08757232129817482790e-09, -1.13596475577881948265e-11),
            _mm256_fmadd_pd(z2, ORVEX_LIN(2.48015872894767294178e-05, -2.75573143513906633035e-07),
                ORVEX_LIN(4.16666666666666019037e-02, -1.38888888888741095749e-03)));
#undef ORVEX_LIN
    *s = _mm256_fmadd_pd(_mm256_mul_pd(r, z), sp, r);
    // 1 - z/2 with its lost low bits carried back, as in the kernel
    const __m256d one = _mm256_set1_pd(1.0), hz = _mm256_mul_pd(_mm256_set1_pd(0.5), z);
    const __m256d w = _mm256_sub_pd(one, hz);
    *c = _mm256_add_pd(w, _mm256_fmadd_pd(z2, cp, _mm256_sub_pd(_mm256_sub_pd(one, w), hz)));
}

// Quarter turns of xq plus 1.5 * 2^52 (their count in the low bits), and the
// remainder of x, in lanes; xq is x or a value within 2^-20 of it that is
// known sooner. Below 16 in magnitude two parts of pi/2 leave the remainder
// within 0.23 units in the last place (the nearest double to k pi/2, k <= 10,
// is k times the first part), beyond that three.
template <bool Short>
__attribute__((target("avx2,fma"))) inline __m256d sincos_reduce_fma_(__m256d x, __m256d xq,
    __m256d *r)
{
    const __m256d shift = _mm256_set1_pd(6755399441055744.0);
    const __m256d t = _mm256_fmadd_pd(xq, _mm256_set1_pd(6.36619772367581382433e-01), shift);
    const __m256d nk = _mm256_sub_pd(shift, t);
    __m256d v = _mm256_fmadd_pd(nk, _mm256_set1_pd(1.5707963267948966), x);
    v = _mm256_fmadd_pd(nk, _mm256_set1_pd(6.123233995736766e-17), v);
    *r = Short ? v : _mm256_fmadd_pd(nk, _mm256_set1_pd(-1.4973849048591698e-33), v);
    return t;
}

// sin and cos of the angle in quadrant t (as sincos_reduce_fma_ returns it)
// from the kernel's values.
__attribute__((target("avx2,fma"))) inline void sincos_quadrant_fma_(__m256d t, __m256d s,
    __m256d c, __m256d *sinv, __m256d *cosv)
{
    const __m256i q = _mm256_castpd_si256(t);
    const __m256d odd = _mm256_castsi256_pd(_mm256_slli_epi64(q, 63));
    const __m256i two = _mm256_set1_epi64x(2);
    const __m256d sneg = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(q, two), 62));
    const __m256d cneg = _mm256_castsi256_pd(
        _mm256_slli_epi64(_mm256_and_si256(_mm256_add_epi64(q, _mm256_set1_epi64x(1)), two), 62));
    *sinv = _mm256_xor_pd(_mm256_blendv_pd(s, c, odd), sneg);
    *cosv = _mm256_xor_pd(_mm256_blendv_pd(c, s, odd), cneg);
}

// sin x and cos x for one x, quarter turns counted from xq (x itself, or a
// value within 2^-20 of it known sooner: the count then need not wait for x).
__attribute__((target("avx2,fma"))) inline void fast_sincos_fma(double x, double xq, double *sinv,
    double *cosv)
{
    const double aq = fabs(xq);
    if (!(aq < 823549.0))
    {
        fast_sincos(x, sinv, cosv);
        return;
    }
    __m256d r, s, c, sv, cv;
    const __m256d xv = _mm256_set1_pd(x), xqv = _mm256_set1_pd(xq);
    const __m256d t = aq < 15.5 ? sincos_reduce_fma_<true>(xv, xqv, &r)
                                : sincos_reduce_fma_<false>(xv, xqv, &r);
    sincos_kernel_fma_(r, &s, &c);
    sincos_quadrant_fma_(t, s, c, &sv, &cv);
    *sinv = _mm256_cvtsd_f64(sv);
    *cosv = _mm256_cvtsd_f64(cv);
}

// Four sines in lanes, within the register (no trip through memory).
__attribute__((target("avx2,fma"))) inline __m256d fast_sin4_fma(__m256d x)
{
    const __m256d absmask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d ax = _mm256_and_pd(x, absmask);
    __m256d r, t;
    if (_mm256_movemask_pd(_mm256_cmp_pd(ax, _mm256_set1_pd(15.5), _CMP_LT_OQ)) == 15)
        t = sincos_reduce_fma_<true>(x, x, &r);
    else if (_mm256_movemask_pd(_mm256_cmp_pd(ax, _mm256_set1_pd(823549.0), _CMP_LT_OQ)) == 15)
        t = sincos_reduce_fma_<false>(x, x, &r);
    else
    {
        alignas(32) double a[4], o[4];
        _mm256_store_pd(a, x);
        fast_sin4(a, o);
        return _mm256_load_pd(o);
    }
    __m256d s, c, sv, cv;
    sincos_kernel_fma_(r, &s, &c);
    sincos_quadrant_fma_(t, s, c, &sv, &cv);
    return sv;
}
#endif

template <bool V3>
inline void fast_sin4_for(const double x[4], double out[4])
{
#if ORVEX_HAVE_V3
    if constexpr (V3)
    {
        fast_sin4_v3(x, out);
        return;
    }
#endif
    fast_sin4(x, out);
}

} // namespace orvex

// ORVEX_PERFORM_VARIANTS(name, body) defines name (portable) and name_v3
// (AVX2 + FMA), both running body(w), declared ORVEX_BODY (so that it is
// compiled into each variant), taking and returning t_int *;
// ORVEX_PERFORM(name) picks one at dsp time. ORVEX_PERFORM_VARIANTS_T does
// the same for a body that is a template over bool V3 (true in the AVX2
// variant), for code that differs between the two.
#define ORVEX_BODY static inline __attribute__((always_inline))
#if ORVEX_HAVE_V3
#define ORVEX_PERFORM_VARIANTS(name, body)                                            \
    static t_int *name(t_int *w) { return body(w); }                                  \
    __attribute__((target("avx2,fma"))) static t_int *name##_v3(t_int *w) { return body(w); }
#define ORVEX_PERFORM_VARIANTS_T(name, body)                                          \
    static t_int *name(t_int *w) { return body<false>(w); }                           \
    __attribute__((target("avx2,fma"))) static t_int *name##_v3(t_int *w)             \
    {                                                                                 \
        return body<true>(w);                                                         \
    }
#define ORVEX_PERFORM(name) (orvex::cpu_has_v3() ? name##_v3 : name)
#else
#define ORVEX_PERFORM_VARIANTS_T(name, body) \
    static t_int *name(t_int *w) { return body<false>(w); }
#define ORVEX_PERFORM_VARIANTS(name, body) \
    static t_int *name(t_int *w) { return body(w); }
#define ORVEX_PERFORM(name) (name)
#endif
