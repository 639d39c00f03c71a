// Channels side by side in vector lanes. A recursion that has to run sample
// after sample (a smoother's value, an oscillator's phase) cannot use the
// vector registers along the samples of one channel, but it can across
// channels: W channels form a group, their samples are copied into
// interleaved scratch (sample i of lane l at buf[i * W + l]), the recursion
// steps all W lanes at once with the same operations in the same order as
// the one-channel loop, and the results are copied back. The per-lane steps
// are plain C++ over fixed-size arrays or vector-extension values
// (ORVEX_LANE_VECTOR), which the compiler turns into vector code on every
// processor; the copies have an AVX2 form for the wider variant
// (ORVEX_PERFORM_VARIANTS_T, V3 true).
//
// A group short of W channels (the last one of an odd count) fills its
// spare lanes with a copy of its first channel: they compute what that
// channel does, harmlessly, and are never written back.
#pragma once

#include "orvex_simd.h"

#include <type_traits>

// Lanes of T as one value (GCC's and Clang's vector extension): arithmetic
// lane by lane, comparisons giving masks and ?: on a mask choosing lane by
// lane, so that a recursion with choices in it stays free of branches.
//
// ORVEX_LANE_VECTOR(name, T) declares name<V3>: such a vector of T as wide
// as the variant's registers (32 bytes with AVX2, 16 bytes otherwise: SSE2,
// NEON), so that the compiler never has to split one; a group of W lanes is
// W / lanes_per<name<V3>> of them side by side, which also gives the processor
// independent recursions to overlap. ORVEX_LANE_INTS(name, T) is the
// integer vector of as many lanes (the type of name's comparisons).
#define ORVEX_LANE_VECTOR(name, T)                                                 \
    typedef T name##_16 __attribute__((vector_size(16)));                          \
    typedef T name##_32 __attribute__((vector_size(32)));                          \
    template <bool V3>                                                             \
    using name = typename std::conditional<V3, name##_32, name##_16>::type
#define ORVEX_LANE_INTS(name, T)                                                   \
    typedef orvex::lane_int<T> name##_i16 __attribute__((vector_size(16)));        \
    typedef orvex::lane_int<T> name##_i32 __attribute__((vector_size(32)));        \
    template <bool V3>                                                             \
    using name = typename std::conditional<V3, name##_i32, name##_i16>::type

// Such values live inside the perform routines, where everything is inlined;
// GCC's note that a call would pass a 32-byte vector differently without AVX
// (the portable variant) concerns calls they never cross.
#pragma GCC diagnostic ignored "-Wpsabi"

// A product rounded on its own before what follows adds to it: the compiler
// would otherwise fuse a multiply and an add where the wider variant has
// fused multiply-adds, in one loop and not in another. Objects that keep
// the rounding of their one-channel loop write their products through it.
#if defined(__clang__)
#if defined(__x86_64__) || defined(__i386__)
#define ORVEX_ROUNDED(x) __arithmetic_fence(x)
#else
// elsewhere Clang fuses only within one expression (-ffp-contract=on), and
// a call ends the expression
template <class T>
static inline T orvex_rounded_(T x)
{
    return x;
}
#define ORVEX_ROUNDED(x) orvex_rounded_(x)
#endif
#elif defined(__has_builtin)
#if __has_builtin(__builtin_assoc_barrier)
#define ORVEX_ROUNDED(x) __builtin_assoc_barrier(x)
#endif
#endif
#ifndef ORVEX_ROUNDED
#define ORVEX_ROUNDED(x) (x)
#endif

// Inlined wherever it is used (the lanes' loops, and the callables they take,
// run inside the perform routine and with its processor features).
#define ORVEX_LANE_FN __attribute__((always_inline))

namespace orvex {

// The signed integer as wide as T.
template <class T>
using lane_int = typename std::conditional<sizeof(T) == 8, int64_t, int32_t>::type;

// Lanes in one vector V.
template <class V>
constexpr int lanes_per = (int)(sizeof(V) / sizeof(((V *)nullptr)[0][0]));

// Samples per pass over a group: the scratch of a pass lives on the stack
// (a few kilobytes per array), so a perform routine allocates nothing.
constexpr int kLaneChunk = 64;

// Where lane l of the group starting at channel j0 reads: channel j0 + l of a
// signal whose channels lie `stride` samples apart (0: one channel read by
// every lane), from sample i0; spare lanes read the group's first channel.
template <int W, class P>
inline void lane_rows(P *base, size_t stride, int j0, int nch, int i0, P **rows)
{
    for (int l = 0; l < W; l++)
        rows[l] = base + (size_t)(j0 + (j0 + l < nch ? l : 0)) * stride + i0;
}

// Channels in: dst[i * W + l] = src[l][i] for i < len, converted to T.
template <int W, class T>
inline void lanes_in_portable(const t_sample *const *src, int len, T *dst)
{
    for (int i = 0; i < len; i++)
        for (int l = 0; l < W; l++) dst[i * W + l] = (T)src[l][i];
}

// Channels out: dst[l][i] = src[i * W + l] for the first nl lanes, as samples.
template <int W, class T>
inline void lanes_out_portable(const T *src, int len, t_sample *const *dst, int nl)
{
    for (int l = 0; l < nl; l++)
        for (int i = 0; i < len; i++) dst[l][i] = (t_sample)src[i * W + l];
}

#if ORVEX_HAVE_V3 && PD_FLOATSIZE != 64
// 8 x 8 floats, rows to columns, in registers.
__attribute__((target("avx2,fma"))) inline void transpose8_ps(__m256 r[8])
{
    __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
    __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// 8 rows of 8 floats from src[l] + i, transposed: out[k] holds sample i + k of
// the 8 lanes.
__attribute__((target("avx2,fma"))) inline void load8x8(const t_sample *const *src, int i,
    __m256 out[8])
{
    for (int l = 0; l < 8; l++) out[l] = _mm256_loadu_ps(src[l] + i);
    transpose8_ps(out);
}

// 4 rows of 4 floats from src[l] + i, as doubles, transposed: out[k] holds
// sample i + k of the 4 lanes.
__attribute__((target("avx2,fma"))) inline void load4x4_pd(const t_sample *const *src, int i,
    __m256d out[4])
{
    __m256d a = _mm256_cvtps_pd(_mm_loadu_ps(src[0] + i));
    __m256d b = _mm256_cvtps_pd(_mm_loadu_ps(src[1] + i));
    __m256d c = _mm256_cvtps_pd(_mm_loadu_ps(src[2] + i));
    __m256d d = _mm256_cvtps_pd(_mm_loadu_ps(src[3] + i));
    __m256d t0 = _mm256_unpacklo_pd(a, b), t1 = _mm256_unpackhi_pd(a, b);
    __m256d t2 = _mm256_unpacklo_pd(c, d), t3 = _mm256_unpackhi_pd(c, d);
    out[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    out[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    out[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    out[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// 4 samples of 4 lanes of doubles (rows in[k] = sample k) rounded to floats
// and written to the 4 channels.
__attribute__((target("avx2,fma"))) inline void store4x4_pd(const __m256d in[4],
    t_sample *const *dst, int i)
{
    __m256d t0 = _mm256_unpacklo_pd(in[0], in[1]), t1 = _mm256_unpackhi_pd(in[0], in[1]);
    __m256d t2 = _mm256_unpacklo_pd(in[2], in[3]), t3 = _mm256_unpackhi_pd(in[2], in[3]);
    _mm_storeu_ps(dst[0] + i, _mm256_cvtpd_ps(_mm256_permute2f128_pd(t0, t2, 0x20)));
    _mm_storeu_ps(dst[1] + i, _mm256_cvtpd_ps(_mm256_permute2f128_pd(t1, t3, 0x20)));
    _mm_storeu_ps(dst[2] + i, _mm256_cvtpd_ps(_mm256_permute2f128_pd(t0, t2, 0x31)));
    _mm_storeu_ps(dst[3] + i, _mm256_cvtpd_ps(_mm256_permute2f128_pd(t1, t3, 0x31)));
}
#endif

#if ORVEX_HAVE_V3 && PD_FLOATSIZE != 64
// The AVX2 copies, for W a multiple of 4 lanes of doubles or 8 of floats.
template <int W, class T>
__attribute__((target("avx2,fma"))) void lanes_in_v3(const t_sample *const *src, int len, T *dst)
{
    int i = 0;
    if constexpr (sizeof(T) == 8)
        for (; i + 4 <= len; i += 4)
            for (int g = 0; g < W; g += 4)
            {
                __m256d r[4];
                load4x4_pd(src + g, i, r);
                for (int k = 0; k < 4; k++) _mm256_storeu_pd(dst + (i + k) * W + g, r[k]);
            }
    else
        for (; i + 8 <= len; i += 8)
        {
            __m256 r[8];
            load8x8(src, i, r);
            for (int k = 0; k < 8; k++) _mm256_storeu_ps(dst + (i + k) * 8, r[k]);
        }
    const t_sample *rest[W];
    for (int l = 0; l < W; l++) rest[l] = src[l] + i;
    lanes_in_portable<W>(rest, len - i, dst + i * W);
}

template <int W, class T>
__attribute__((target("avx2,fma"))) void lanes_out_v3(const T *src, int len,
    t_sample *const *dst)
{
    int i = 0;
    if constexpr (sizeof(T) == 8)
        for (; i + 4 <= len; i += 4)
            for (int g = 0; g < W; g += 4)
            {
                __m256d r[4];
                for (int k = 0; k < 4; k++) r[k] = _mm256_loadu_pd(src + (i + k) * W + g);
                store4x4_pd(r, dst + g, i);
            }
    else
        for (; i + 8 <= len; i += 8)
        {
            __m256 r[8];
            for (int k = 0; k < 8; k++) r[k] = _mm256_loadu_ps(src + (i + k) * 8);
            transpose8_ps(r);
            for (int l = 0; l < 8; l++) _mm256_storeu_ps(dst[l] + i, r[l]);
        }
    t_sample *rest[W];
    for (int l = 0; l < W; l++) rest[l] = dst[l] + i;
    lanes_out_portable<W>(src + i * W, len - i, rest, W);
}
#endif

// The copies of the variant V3 (AVX2 for 4 or 8 lanes of doubles, 8 of
// floats; the portable loops otherwise).
template <bool V3, int W, class T>
inline void lanes_in(const t_sample *const *src, int len, T *dst)
{
#if ORVEX_HAVE_V3 && PD_FLOATSIZE != 64
    if constexpr (V3 && W % 4 == 0 && (sizeof(T) == 8 || W == 8))
    {
        lanes_in_v3<W>(src, len, dst);
        return;
    }
#endif
    lanes_in_portable<W>(src, len, dst);
}

template <bool V3, int W, class T>
inline void lanes_out(const T *src, int len, t_sample *const *dst, int nl)
{
#if ORVEX_HAVE_V3 && PD_FLOATSIZE != 64
    if constexpr (V3 && W % 4 == 0 && (sizeof(T) == 8 || W == 8))
        if (nl == W)
        {
            lanes_out_v3<W>(src, len, dst);
            return;
        }
#endif
    lanes_out_portable<W>(src, len, dst, nl);
}

// A group's per-channel values (state[j0 + l], spare lanes the first) into
// the W lanes of vectors v[], and the nl real ones back.
// V is a lane vector or, for W plain scalars, the scalar type.
template <int W, class V, class S>
inline void lanes_load(V *v, const S *state, int j0, int nl)
{
    if constexpr (std::is_arithmetic<V>::value)
        for (int l = 0; l < W; l++) v[l] = state[j0 + (l < nl ? l : 0)];
    else
    {
        constexpr int VL = lanes_per<V>;
        for (int l = 0; l < W; l++) v[l / VL][l % VL] = state[j0 + (l < nl ? l : 0)];
    }
}

template <class V, class S>
inline void lanes_store(const V *v, S *state, int j0, int nl)
{
    if constexpr (std::is_arithmetic<V>::value)
        for (int l = 0; l < nl; l++) state[j0 + l] = v[l];
    else
    {
        constexpr int VL = lanes_per<V>;
        for (int l = 0; l < nl; l++) state[j0 + l] = v[l / VL][l % VL];
    }
}

// len samples from c0 of the group at channel j0 of a signal of channel
// stride `stride` into lanes; a single channel (stride 0) goes to every lane.
template <bool V3, int W, class T>
inline void lanes_from(const t_sample *base, size_t stride, int j0, int nch, int c0, int len,
    T *dst)
{
    if (stride == 0)
        for (int i = 0; i < len; i++)
        {
            const T v = (T)base[c0 + i];
            for (int l = 0; l < W; l++) dst[i * W + l] = v;
        }
    else
    {
        const t_sample *rows[W];
        lane_rows<W>(base, stride, j0, nch, c0, rows);
        lanes_in<V3, W>(rows, len, dst);
    }
}

// len samples from lanes to the group's channels from c0 on (the first nl).
template <bool V3, int W, class T>
inline void lanes_to(const T *src, t_sample *base, size_t stride, int j0, int nch, int c0,
    int len, int nl)
{
    t_sample *rows[W];
    lane_rows<W>(base, stride, j0, nch, c0, rows);
    lanes_out<V3, W>(src, len, rows, nl);
}

// Lane vectors seen as their scalars (interleaved, sample i of lane l at
// [i * W + l]); scalars stay as they are.
template <class V>
inline auto *lane_scalars(V *v)
{
    if constexpr (std::is_arithmetic<typename std::remove_const<V>::type>::value)
        return v;
    else
        return (typename std::remove_reference<decltype(v[0][0])>::type *)v;
}

// One chunk of a group of W channels: channels j0 .. j0 + nl - 1 are real (the
// group's other lanes spare), samples c0 .. c0 + len - 1 of n per channel.
template <bool V3, int W>
struct lane_chunk
{
    int j0, nl, nch, c0, len;

    // The chunk of a signal whose channels lie `stride` samples apart (0: one
    // channel for every lane) into lanes.
    template <class V>
    inline ORVEX_LANE_FN void from(const t_sample *base, size_t stride, V *dst) const
    {
        lanes_from<V3, W>(base, stride, j0, nch, c0, len, lane_scalars(dst));
    }

    // Where lane l reads such a signal in this chunk (a spare lane: where the
    // group's first channel does).
    const t_sample *row(const t_sample *base, size_t stride, int l) const
    {
        return base + (size_t)(j0 + (l < nl ? l : 0)) * stride + c0;
    }
};

// The loops around a recursion run across channels: groups of W channels,
// each in chunks of up to kLaneChunk samples. load(j0, nl) takes a group's
// state into lanes, step(chunk) (a lane_chunk) reads the chunk's inputs, runs
// the recursion and returns the lanes the output takes, which go to the
// group's real channels of out (n samples apart), and store(j0, nl) puts the
// state back. Everything is inlined into the perform routine (write the
// callables with ORVEX_LANE_FN), so the loops compile as if written out.
template <bool V3, int W, class Load, class Step, class Store>
inline ORVEX_LANE_FN void lanes_run(int n, int nch, t_sample *out, Load &&load, Step &&step,
    Store &&store)
{
    for (int j0 = 0; j0 < nch; j0 += W)
    {
        const int nl = nch - j0 < W ? nch - j0 : W;
        load(j0, nl);
        for (int c0 = 0; c0 < n; c0 += kLaneChunk)
        {
            const lane_chunk<V3, W> c{j0, nl, nch, c0, n - c0 < kLaneChunk ? n - c0 : kLaneChunk};
            lanes_to<V3, W>(lane_scalars(step(c)), out, (size_t)n, j0, nch, c0, c.len, nl);
        }
        store(j0, nl);
    }
}

// The same for a state of one value per channel (state[j], in the lanes y[]
// while its group runs).
template <bool V3, int W, class V, class S, class Step>
inline ORVEX_LANE_FN void lanes_run_state(int n, int nch, t_sample *out, S *state, V *y,
    Step &&step)
{
    lanes_run<V3, W>(
        n, nch, out, [&](int j0, int nl) ORVEX_LANE_FN { lanes_load<W>(y, state, j0, nl); },
        step, [&](int j0, int nl) ORVEX_LANE_FN { lanes_store(y, state, j0, nl); });
}

} // namespace orvex
