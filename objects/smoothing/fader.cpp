// fader~: maps a signal from 0 to 1 through a fade curve, sample by sample
// (values beyond are held at the ends).
#include "orvex.h"
#include "fades_common.h"

static t_class *fader_class;

typedef struct _fader
{
    t_object x_obj;
    t_float x_f;            // main inlet's value while nothing is connected
    int x_type;             // curve 0 to 6
} t_fader;

#if ORVEX_HAVE_V3 && PD_FLOATSIZE == 32
// curve_read of four samples at once: the clip by max and min (a NaN reads
// as 0), the table by gathers; the same operations, unfused.
__attribute__((target("avx2,fma"))) static inline int fader_run_v3(const double *curve,
    const float *in, float *out, int len)
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0),
                  size = _mm256_set1_pd(ORVEX_CURVE_SIZE);
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    int i = 0;
    for (; i + 4 <= len; i += 4)
    {
        __m256d p = _mm256_max_pd(_mm256_cvtps_pd(_mm_loadu_ps(in + i)), zero);
        p = _mm256_min_pd(p, one);
        const __m256d x = _mm256_mul_pd(p, size);
        const __m128i k = _mm256_cvttpd_epi32(x);
        const __m256d f = _mm256_sub_pd(x, _mm256_cvtepi32_pd(k));
        const __m256d t0 = _mm256_mask_i32gather_pd(zero, curve, k, all, 8);
        const __m256d t1 = _mm256_mask_i32gather_pd(zero, curve + 1, k, all, 8);
        const __m256d r = _mm256_add_pd(t0, _mm256_mul_pd(_mm256_sub_pd(t1, t0), f));
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(r));
    }
    return i;
}
#endif

// One run over every channel; each sample depends on itself only.
template <bool V3>
ORVEX_BODY t_int *fader_body(t_int *w)
{
    t_fader *x = (t_fader *)w[1];
    const int len = (int)w[2];
    const t_sample *in = (const t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    const double *curve = orvex_fade_table(x->x_type);
    int i = 0;
#if ORVEX_HAVE_V3 && PD_FLOATSIZE == 32
    if constexpr (V3 && sizeof(t_sample) == sizeof(float)) i = fader_run_v3(curve, in, out, len);
#endif
    for (; i < len; i++) out[i] = (t_sample)fades::curve_read(curve, in[i]);
    return w + 5;
}

ORVEX_PERFORM_VARIANTS_T(fader_perform, fader_body)

static void fader_dsp(t_fader *x, t_signal **sp)
{
    const int n = sp[0]->s_n, nch = sp[0]->s_nchans;
    t_sample *in = sp[0]->s_vec;
    signal_setmultiout(&sp[1], nch);
    dsp_add(ORVEX_PERFORM(fader_perform), 4, x, (t_int)((size_t)n * nch), in, sp[1]->s_vec);
}

// An optional curve name; no argument is refused: a number, any other name,
// or more atoms leave "quartic" (or the name given first).
static void *fader_new(t_symbol *, int argc, t_atom *argv)
{
    init_fade_tables();
    t_fader *x = (t_fader *)pd_new(fader_class);
    x->x_type = argc > 0 && argv[0].a_type == A_SYMBOL ? fades::curve_of(argv[0].a_w.w_symbol)
                                                       : (int)ORVEX_FADE_QUARTIC;
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void fader_tilde_setup(void)
{
    fader_class = class_new(gensym("fader~"), (t_newmethod)fader_new, 0, sizeof(t_fader),
        CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(fader_class, t_fader, x_f);
    orvex::add_dsp(fader_class, (t_method)fader_dsp);
    fades::add_curve_methods<t_fader>(fader_class);
}
