// dbgain~: multiplies a (multichannel) signal by a gain in dB given as a
// signal; -100 dB and below give exact silence.
#include "orvex.h"
#include "orvex_vmath.h"

static t_class *dbgain_class;

typedef struct _dbgain
{
    t_object x_obj;
    t_float x_f;            // main inlet's value while nothing is connected
    int x_n;                // block size of the last dsp
    int x_nchans;           // main input's channel count
    int x_gchans;           // gain input's channel count
} t_dbgain;

// 10^(d / 20) = e^(d ln 10 / 20) in double precision; 0 at -100 dB and
// below (and for NaN).
constexpr double kDbToLn = 0.11512925464970228420;
static inline double dbgain_factor(t_float d)
{
    return d > -100 ? exp((double)d * kDbToLn) : 0.0;
}

constexpr int kDbChunk = orvex::vmath::kChunk;

#if ORVEX_HAVE_V3
__attribute__((target("avx2,fma"))) static void dbgain_exp_v3(const double *x, double *y, int n)
{
    orvex::vmath::exp<true>(x, y, n);
}
#endif

// The factors of one chunk of gains.
struct dbgain_chunk
{
    double k[kDbChunk];     // the factor of each sample, when varying
    // with approx: k from the vector maths (within a unit in the last place
    // of the C library's exp) and the factors 2^-49 below and above it,
    // whose products bracket the C library's product (the float of a
    // product is kept where the two round alike, and taken again with the
    // C library's factor otherwise)
    double klo[kDbChunk], khi[kDbChunk];
    double cur;             // the factor of the latest gain (the only one when !varying)
    t_float last;           // the latest gain
    bool varying;           // the gain moves within the chunk
    bool silent;            // some factor is 0 (-100 dB and below, NaN)
    bool approx;
};

// The factors of a chunk of len gains d into f (whose last and cur hold
// the gain and factor of the sample before).
template <bool V3>
ORVEX_BODY void dbgain_factors(const t_sample *d, int len, dbgain_chunk *f)
{
    int same = 1;
    for (int i = 0; i < len; i++) same &= d[i] == f->last;
    f->varying = !same;
    f->approx = false;
    if (same)
    {
        f->silent = f->cur == 0;
        return;
    }
    int sil = 0;
    double *k = f->k;
#if ORVEX_HAVE_V3
    if constexpr (V3 && sizeof(t_float) == sizeof(float))
    {
        for (int i = 0; i < len; i++)
        {
            const bool on = d[i] > -100;
            k[i] = on ? (double)d[i] * kDbToLn : 0.0;
            sil |= !on;
        }
        dbgain_exp_v3(k, k, len);
        if (sil)
            for (int i = 0; i < len; i++) k[i] = d[i] > -100 ? k[i] : 0.0;
        for (int i = 0; i < len; i++)
        {
            f->klo[i] = k[i] * (1.0 - 0x1p-49);
            f->khi[i] = k[i] * (1.0 + 0x1p-49);
        }
        f->approx = true;
        f->last = d[len - 1];
        f->cur = dbgain_factor(f->last);
        f->silent = sil;
        return;
    }
#endif
    t_float last = f->last;
    double cur = f->cur;
    for (int i = 0; i < len; i++)
    {
        const t_float di = d[i];
        if (di != last) last = di, cur = dbgain_factor(di);
        k[i] = cur;
        sil |= cur == 0;
    }
    f->last = last;
    f->cur = cur;
    f->silent = sil;
}

// The float of a * k with approx, into out: true when it is certain (a
// factor of 0 gives 0).
ORVEX_BODY bool dbgain_certain(t_sample a, const dbgain_chunk *f, int i, t_sample &out)
{
    const t_sample lo = (t_sample)(a * f->klo[i]), hi = (t_sample)(a * f->khi[i]);
    out = f->k[i] == 0 ? 0.0f : lo;
    return f->k[i] == 0 || lo == hi;
}

// The float of a * k with approx: certain, or taken again with the C
// library's factor of the gain dg.
ORVEX_BODY t_sample dbgain_product(t_sample a, const dbgain_chunk *f, int i, t_float dg)
{
    t_sample v;
    return dbgain_certain(a, f, i, v) ? v : (t_sample)(a * dbgain_factor(dg));
}

#if ORVEX_HAVE_V3 && PD_FLOATSIZE == 32
// dbgain_product over a stretch of len samples with no factor of 0, for
// nch channels stride apart (the gains d shared), four samples at a time:
// four samples are written only once their floats are certain or taken
// again (which reads the input and the gain first, so that an outlet may
// share their memory).
__attribute__((target("avx2,fma"))) static void dbgain_products_v3(const float *in, float *out,
    const float *d, size_t stride, int nch, int len, const dbgain_chunk *f)
{
    for (int c = 0; c < nch; c++)
    {
        const float *a = in + (size_t)c * stride;
        float *o = out + (size_t)c * stride;
        int i = 0;
        for (; i + 4 <= len; i += 4)
        {
            const __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(a + i));
            const __m128 lo = _mm256_cvtpd_ps(_mm256_mul_pd(v, _mm256_loadu_pd(f->klo + i)));
            const __m128 hi = _mm256_cvtpd_ps(_mm256_mul_pd(v, _mm256_loadu_pd(f->khi + i)));
            if (_mm_movemask_ps(_mm_cmpeq_ps(lo, hi)) == 0xF)
                _mm_storeu_ps(o + i, lo);
            else
            {
                float r[4];
                for (int l = 0; l < 4; l++) r[l] = dbgain_product(a[i + l], f, i + l, d[i + l]);
                for (int l = 0; l < 4; l++) o[i + l] = r[l];
            }
        }
        for (; i < len; i++) o[i] = dbgain_product(a[i], f, i, d[i]);
    }
}
#endif

static inline bool dbgain_overlap(const t_sample *p, size_t np, const t_sample *o, size_t no)
{
    return p < o + no && o < p + np;
}

// One channel's stretch of len samples a, gains d, with their factors f.
ORVEX_BODY void dbgain_apply(const t_sample *a, t_sample *o, const t_sample *d, int len,
    const dbgain_chunk *f)
{
    const double *k = f->k;
    if (!f->varying)
    {
        const double cur = f->cur;
        const float kf = (float)cur;
        if (cur == 0)
            for (int i = 0; i < len; i++) o[i] = 0.0f;
        else if (sizeof(t_sample) == sizeof(float) && (double)kf == cur)
            // a float factor: the float product is the double one rounded
            for (int i = 0; i < len; i++) o[i] = a[i] * kf;
        else
            for (int i = 0; i < len; i++) o[i] = (t_sample)(a[i] * cur);
    }
    else if (f->approx)
        for (int i = 0; i < len; i++) o[i] = dbgain_product(a[i], f, i, d[i]);
    // the plain product where no sample is silenced (an infinite input
    // times 0 would not give the silence asked for)
    else if (f->silent)
        for (int i = 0; i < len; i++) o[i] = k[i] == 0 ? 0.0f : (t_sample)(a[i] * k[i]);
    else
        for (int i = 0; i < len; i++) o[i] = (t_sample)(a[i] * k[i]);
}

// A chunk of nch channels stride apart with the factors f.
template <bool V3>
ORVEX_BODY void dbgain_chunk_apply(const t_sample *in, t_sample *out, const t_sample *d,
    size_t stride, int nch, int len, const dbgain_chunk *f)
{
#if ORVEX_HAVE_V3 && PD_FLOATSIZE == 32
    if constexpr (V3)
        if (f->approx && !f->silent)
        {
            dbgain_products_v3(in, out, d, stride, nch, len, f);
            return;
        }
#endif
    for (int c = 0; c < nch; c++)
        dbgain_apply(in + (size_t)c * stride, out + (size_t)c * stride, d, len, f);
}

// One gain channel per channel: each channel's gains are read before its
// output is written. gstride is the gain channels' distance.
template <bool V3>
ORVEX_BODY t_int *dbgain_body(t_int *w)
{
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4], *db = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    const size_t gstride = (size_t)w[7];
    dbgain_chunk f;
    for (int c = 0; c < nch; c++)
    {
        const t_sample *a = in + (size_t)c * n, *d = db + c * gstride;
        t_sample *o = out + (size_t)c * n;
        f.last = d[0];
        f.cur = dbgain_factor(f.last);
        for (int c0 = 0; c0 < n; c0 += kDbChunk)
        {
            const int len = n - c0 < kDbChunk ? n - c0 : kDbChunk;
            dbgain_factors<V3>(d + c0, len, &f);
            dbgain_chunk_apply<V3>(a + c0, o + c0, d + c0, n, 1, len, &f);
        }
    }
    return w + 8;
}

// One gain channel shared by every channel: a chunk's factors are found
// once and applied to every channel; a chunk of the gains is copied first
// when the factors need it later (to retake a product) and an outlet
// shares its memory.
template <bool V3>
ORVEX_BODY t_int *dbgain_shared_body(t_int *w)
{
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4], *db = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    dbgain_chunk f;
    t_sample dcopy[kDbChunk];
    f.last = db[0];
    f.cur = dbgain_factor(f.last);
    for (int c0 = 0; c0 < n; c0 += kDbChunk)
    {
        const int len = n - c0 < kDbChunk ? n - c0 : kDbChunk;
        dbgain_factors<V3>(db + c0, len, &f);
        const t_sample *d = db + c0;
        if (f.approx && dbgain_overlap(d, len, out, (size_t)nch * n))
        {
            for (int i = 0; i < len; i++) dcopy[i] = d[i];
            d = dcopy;
        }
        dbgain_chunk_apply<V3>(in + c0, out + c0, d, n, nch, len, &f);
    }
    return w + 7;
}

ORVEX_PERFORM_VARIANTS_T(dbgain_perform, dbgain_body)
ORVEX_PERFORM_VARIANTS_T(dbgain_perform_shared, dbgain_shared_body)

static void dbgain_dsp(t_dbgain *x, t_signal **sp)
{
    const int n = sp[0]->s_n, nch = sp[0]->s_nchans, gch = sp[1]->s_nchans;
    t_sample *in = sp[0]->s_vec, *db = sp[1]->s_vec;
    x->x_n = n;
    x->x_nchans = nch;
    x->x_gchans = gch;
    signal_setmultiout(&sp[2], nch);
    if (!orvex::channels_match(x, "dbgain~", nch, &gch, 1))
    {
        orvex::zero_outlets(sp, 2, 1);
        return;
    }
    if (gch == 1)
        dsp_add(ORVEX_PERFORM(dbgain_perform_shared), 6, x, (t_int)n, (t_int)nch, in, db,
            sp[2]->s_vec);
    else
        dsp_add(ORVEX_PERFORM(dbgain_perform), 7, x, (t_int)n, (t_int)nch, in, db, sp[2]->s_vec,
            (t_int)n);
}

// The first atom, when it is a number, is the initial gain in dB.
static void *dbgain_new(t_symbol *, int argc, t_atom *argv)
{
    t_dbgain *x = (t_dbgain *)pd_new(dbgain_class);
    t_float db = argc > 0 && argv[0].a_type == A_FLOAT ? argv[0].a_w.w_float : 0;
    x->x_nchans = x->x_gchans = 1;
    orvex::signal_inlet(&x->x_obj, db);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void dbgain_tilde_setup(void)
{
    dbgain_class = class_new(gensym("dbgain~"), (t_newmethod)dbgain_new, 0, sizeof(t_dbgain),
        CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(dbgain_class, t_dbgain, x_f);
    orvex::add_dsp(dbgain_class, (t_method)dbgain_dsp);
}
