// Pieces shared by the waveshapers and the conversion math objects: the
// one-input multichannel pointwise object (one loop over block size times
// channels, compiled for any x86-64 and for AVX2 + FMA) and the perform shape
// of the objects that read a secondary signal with one channel or one per
// channel of the input.
#pragma once

#include "orvex.h"
#include "orvex_simd.h"
#include "orvex_vmath.h"

#include <cmath>
#include <math.h>
#include <string.h>

namespace shp {

// A multichannel object with one signal input and one signal outlet, the
// output a function of the input sample alone.
struct unary
{
    t_object x_obj;
};

// The loop: in and out are the same vector or apart, so the samples do not
// depend on one another.
template <t_sample (*F)(t_sample)>
__attribute__((always_inline)) inline t_int *unary_perform(t_int *w)
{
    const t_sample *in = (const t_sample *)w[1];
    t_sample *out = (t_sample *)w[2];
    const int n = (int)w[3];
#pragma GCC ivdep
    for (int i = 0; i < n; i++) out[i] = F(in[i]);
    return w + 4;
}

// dsp: the outlet as many channels as the input, one run over all samples.
inline void unary_dsp(t_signal **sp, t_perfroutine perform)
{
    const int nch = sp[0]->s_nchans, n = sp[0]->s_n;
    signal_setmultiout(&sp[1], nch);
    dsp_add(perform, 3, sp[0]->s_vec, sp[1]->s_vec, (t_int)((size_t)n * nch));
}

inline void *unary_new(t_class *c)
{
    unary *x = (unary *)pd_new(c);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

inline t_class *unary_class(const char *name, t_newmethod newfn, t_method dsp, int flags = 0)
{
    t_class *c = class_new(gensym(name), newfn, 0, sizeof(unary), CLASS_MULTICHANNEL | flags,
        A_NULL);
    orvex::add_dsp(c, dsp);
    orvex::signal_only_main_inlet(c);
    return c;
}

// An integer part that is safe for any float: trunc(x) clamped to the int
// range, NaN giving 0.
inline int int_part(t_float x)
{
    if (!(x == x)) return 0;
    if (x >= 2147483520.0f) return 2147483520;
    if (x <= -2147483520.0f) return -2147483520;
    return (int)x;
}

} // namespace shp

// Defines the class pointer, the perform variants, dsp, new and setup of a
// pointwise multichannel object whose output sample is F(input sample).
#define SHP_UNARY_OBJECT(stem, classptr, name, F, setupname)                         \
    static t_class *classptr;                                                        \
    ORVEX_BODY t_int *stem##_body(t_int *w) { return shp::unary_perform<F>(w); }     \
    ORVEX_PERFORM_VARIANTS(stem##_perform, stem##_body)                              \
    SHP_UNARY_SETUP(stem, classptr, name, setupname)

// dsp, new and setup of such an object, over its stem##_perform variants.
#define SHP_UNARY_SETUP(stem, classptr, name, setupname)                             \
    static void stem##_dsp(shp::unary *, t_signal **sp)                              \
    {                                                                                \
        shp::unary_dsp(sp, ORVEX_PERFORM(stem##_perform));                           \
    }                                                                                \
    static void *stem##_new(void) { return shp::unary_new(classptr); }               \
    ORVEX_EXPORT void setupname(void)                                                \
    {                                                                                \
        classptr = shp::unary_class(name, (t_newmethod)stem##_new, (t_method)stem##_dsp); \
    }

namespace shp {

// ---- pointwise rules through the vector maths -----------------------------------

// One input, one output, chunk by chunk: G(sample) gives the argument in
// double, F (a chunk function of orvex_vmath.h) turns the chunk, H(sample,
// value) the output sample. Input and output may share their vector: a chunk
// is read before it is written.
template <double (*G)(t_sample), void (*F)(const double *, double *, int),
    t_sample (*H)(t_sample, double)>
__attribute__((always_inline)) inline void unary_chunks(const t_sample *in, t_sample *out, int n)
{
    double buf[orvex::vmath::kChunk];
    for (int c0 = 0; c0 < n; c0 += orvex::vmath::kChunk)
    {
        const int len = n - c0 < orvex::vmath::kChunk ? n - c0 : orvex::vmath::kChunk;
        for (int i = 0; i < len; i++) buf[i] = G(in[c0 + i]);
        F(buf, buf, len);
        for (int i = 0; i < len; i++) out[c0 + i] = H(in[c0 + i], buf[i]);
    }
}

} // namespace shp

// A pointwise multichannel object as SHP_UNARY_OBJECT, its rule G, then the
// chunk function vmath::FN, then H (see unary_chunks).
#define SHP_UNARY_VMATH_OBJECT(stem, classptr, name, G, FN, H, setupname)           \
    static t_class *classptr;                                                        \
    template <bool V3>                                                               \
    ORVEX_BODY t_int *stem##_body(t_int *w)                                          \
    {                                                                                \
        shp::unary_chunks<G, orvex::vmath::FN<V3, double>, H>((const t_sample *)w[1], \
            (t_sample *)w[2], (int)w[3]);                                            \
        return w + 4;                                                                \
    }                                                                                \
    ORVEX_PERFORM_VARIANTS_T(stem##_perform, stem##_body)                            \
    SHP_UNARY_SETUP(stem, classptr, name, setupname)

#if PD_FLOATSIZE == 32
namespace shp {

// One float input, one float output, chunk by chunk, for the vector maths
// with float results (vmath::pow2f, vmath::centsf): G(sample) gives the
// argument, F turns a chunk of them. Input and output may share their vector:
// a chunk is read before it is written.
template <float (*G)(t_sample), void (*F)(const float *, float *, int)>
__attribute__((always_inline)) inline void unary_float_chunks(const t_sample *in, t_sample *out,
    int n)
{
    float buf[orvex::vmath::kChunk];
    for (int c0 = 0; c0 < n; c0 += orvex::vmath::kChunk)
    {
        const int len = n - c0 < orvex::vmath::kChunk ? n - c0 : orvex::vmath::kChunk;
        for (int i = 0; i < len; i++) buf[i] = G(in[c0 + i]);
        F(buf, out + c0, len);
    }
}

} // namespace shp

// A pointwise multichannel object of a single-precision host as
// SHP_UNARY_OBJECT, its rule G, then the float chunk function vmath::FN.
#define SHP_UNARY_FLOAT_VMATH_OBJECT(stem, classptr, name, G, FN, setupname)        \
    static t_class *classptr;                                                        \
    template <bool V3>                                                               \
    ORVEX_BODY t_int *stem##_body(t_int *w)                                          \
    {                                                                                \
        shp::unary_float_chunks<G, orvex::vmath::FN<V3>>((const t_sample *)w[1],     \
            (t_sample *)w[2], (int)w[3]);                                            \
        return w + 4;                                                                \
    }                                                                                \
    ORVEX_PERFORM_VARIANTS_T(stem##_perform, stem##_body)                            \
    SHP_UNARY_SETUP(stem, classptr, name, setupname)
#endif

namespace shp {

// ---- bounded waveshapers (fold~, wrap2~) ---------------------------------------

// Input (signal only), low and high bound (signals), one outlet. Each bound
// carries one channel (shared by all) or one per input channel.
struct bounded
{
    t_object x_obj;
    t_inlet *x_lo_in, *x_hi_in;
    int x_nchans, x_lochans, x_hichans, x_n;
};

// Creation: none gives -1 and 1, one float 0 and that float, two floats low
// and high; a symbol or a third atom is refused.
inline bool bounded_args(int argc, const t_atom *argv, t_float *lo, t_float *hi)
{
    if (argc > 2) return false;
    for (int i = 0; i < argc; i++)
        if (argv[i].a_type != A_FLOAT) return false;
    *lo = -1, *hi = 1;
    if (argc == 1) *lo = 0, *hi = argv[0].a_w.w_float;
    if (argc == 2) *lo = argv[0].a_w.w_float, *hi = argv[1].a_w.w_float;
    return true;
}

inline void *bounded_new(t_class *c, const char *name, int argc, t_atom *argv)
{
    bounded *x = (bounded *)pd_new(c);
    t_float lo, hi;
    if (!bounded_args(argc, argv, &lo, &hi))
    {
        orvex::improper_args(x, name);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_lo_in = orvex::signal_inlet(&x->x_obj, lo);
    x->x_hi_in = orvex::signal_inlet(&x->x_obj, hi);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

inline void bounded_free(bounded *x)
{
    if (x->x_lo_in) inlet_free(x->x_lo_in);
    if (x->x_hi_in) inlet_free(x->x_hi_in);
}

inline void bounded_dsp(bounded *x, t_signal **sp, const char *name, t_perfroutine perform)
{
    const int nch = sp[0]->s_nchans, n = sp[0]->s_n;
    const int counts[] = {sp[1]->s_nchans, sp[2]->s_nchans};
    signal_setmultiout(&sp[3], nch);
    if (!orvex::channels_match(x, name, nch, counts, 2))
    {
        orvex::zero_outlets(sp, 3, 1);
        return;
    }
    x->x_nchans = nch, x->x_lochans = counts[0], x->x_hichans = counts[1], x->x_n = n;
    dsp_add(perform, 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec);
}

// Channel by channel; a one-channel bound is read at the same index for
// every channel. F(x, lo, hi) gives a sample; the loop vectorises.
template <t_sample (*F)(t_sample, t_sample, t_sample)>
__attribute__((always_inline)) inline t_int *bounded_perform(t_int *w)
{
    const bounded *x = (const bounded *)w[1];
    const t_sample *in = (const t_sample *)w[2], *lo = (const t_sample *)w[3];
    const t_sample *hi = (const t_sample *)w[4];
    t_sample *out = (t_sample *)w[5];
    const int n = x->x_n, nch = x->x_nchans;
    const int lstep = x->x_lochans == 1 ? 0 : n, hstep = x->x_hichans == 1 ? 0 : n;
    for (int j = 0; j < nch; j++)
    {
        const t_sample *a = in + (size_t)j * n, *l = lo + (size_t)j * lstep;
        const t_sample *h = hi + (size_t)j * hstep;
        t_sample *o = out + (size_t)j * n;
        // an output may share its vector with one input: each index reads
        // before it writes, and nothing else depends on it
#pragma GCC ivdep
        for (int i = 0; i < n; i++) o[i] = F(a[i], l[i], h[i]);
    }
    return w + 6;
}

} // namespace shp
