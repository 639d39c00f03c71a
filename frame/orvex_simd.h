// Wider instruction sets chosen when the DSP chain is built: a perform
// routine is compiled twice, once for any x86-64 processor and once for one
// with AVX2 and FMA, and dsp adds the variant the processor runs. Modules
// thus load everywhere and use the wider registers (and fused multiply-adds)
// where they exist. No process-wide state: the processor is asked at each dsp
// call (a few hundred cycles, never in a perform routine).
#pragma once

#include "orvex.h"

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

// count draws of the support library's generator into buf, in order: the
// values random_frand would give one call at a time.
inline void random_fill(t_random_state *state, t_float *buf, int count)
{
    t_random_state st = *state;
    for (int i = 0; i < count; i++) buf[i] = orvex_random_frand(&st);
    *state = st;
}

#if ORVEX_HAVE_V3
// The same with AVX2: the three words step side by side in one register
// (each with its own shifts and mask), so a draw costs a few vector
// operations instead of eighteen scalar ones; the sequence is the same.
__attribute__((target("avx2,fma"))) inline void random_fill_v3(t_random_state *state,
    t_float *buf, int count)
{
    __m128i s = _mm_setr_epi32((int)state->s1, (int)state->s2, (int)state->s3, 0);
    const __m128i q = _mm_setr_epi32(13, 2, 3, 0), r = _mm_setr_epi32(19, 25, 11, 0);
    const __m128i m = _mm_setr_epi32((int)0xFFFFFFFEU, (int)0xFFFFFFF8U, (int)0xFFFFFFF0U, 0);
    const __m128i k = _mm_setr_epi32(12, 4, 17, 0);
    const __m128i top = _mm_set1_epi32((int)0xFFFFFF00U);
    const __m128 scale = _mm_set1_ps((float)(1.0 / 2147483648.0));
#define ORVEX_TAUS_STEP(v) \
    _mm_xor_si128(_mm_sllv_epi32(_mm_and_si128(v, m), k), \
        _mm_srlv_epi32(_mm_xor_si128(_mm_sllv_epi32(v, q), v), r))
    int i = 0;
    // four draws at a time: the four states transposed, so that the words
    // are combined and turned into floats four at once
    for (; i + 4 <= count; i += 4)
    {
        __m128i s0 = ORVEX_TAUS_STEP(s), s1 = ORVEX_TAUS_STEP(s0);
        __m128i s2 = ORVEX_TAUS_STEP(s1), s3 = ORVEX_TAUS_STEP(s2);
        s = s3;
        __m128 r0 = _mm_castsi128_ps(s0), r1 = _mm_castsi128_ps(s1);
        __m128 r2 = _mm_castsi128_ps(s2), r3 = _mm_castsi128_ps(s3);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);   // r0: the four s1 words, r1: s2, r2: s3
        __m128i x = _mm_xor_si128(_mm_xor_si128(_mm_castps_si128(r0), _mm_castps_si128(r1)),
            _mm_castps_si128(r2));
        __m128 v = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(x, top)), scale);
#if PD_FLOATSIZE == 64
        // a double-precision host: the four draws widened one by one
        float f4[4];
        _mm_storeu_ps(f4, v);
        for (int j = 0; j < 4; j++) buf[i + j] = f4[j];
#else
        _mm_storeu_ps(buf + i, v);
#endif
    }
    for (; i < count; i++)
    {
        s = ORVEX_TAUS_STEP(s);
        // s1 ^ s2 ^ s3 into lane 0 (lane 3 stays 0)
        __m128i x = _mm_xor_si128(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
        x = _mm_xor_si128(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 2, 0, 1)));
        // through a float, so that a double-precision host's samples work too
        buf[i] = _mm_cvtss_f32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(x, top)), scale));
    }
#undef ORVEX_TAUS_STEP
    state->s1 = (uint32_t)_mm_cvtsi128_si32(s);
    state->s2 = (uint32_t)_mm_extract_epi32(s, 1);
    state->s3 = (uint32_t)_mm_extract_epi32(s, 2);
}
#endif

// In a body compiled per variant (ORVEX_PERFORM_VARIANTS_T): the fill of
// that variant.
template <bool V3>
inline void random_fill_for(t_random_state *state, t_float *buf, int count)
{
#if ORVEX_HAVE_V3
    if constexpr (V3)
    {
        random_fill_v3(state, buf, count);
        return;
    }
#endif
    random_fill(state, buf, count);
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
