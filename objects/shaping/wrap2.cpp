// wrap2~: wraps the input around a range from the low to the high bound
// (reversed bounds count as swapped; equal bounds give the bound): the output
// lies in [low, high), high itself mapping to low. Multichannel, channel by
// channel.
#include "shaping_math.h"

static t_class *wrap2_class;

typedef shp::bounded t_wrap2;

// At or above the low end: low + fmod(x - low, r), the remainder in double of
// the single-precision difference and range. Below it the range is added as
// often as needed to reach the low end; here in one step, as
// low + (r - fmod(low - x, r)) in double (what the additions give in exact
// arithmetic), which ends for every input. Left to us: an infinite or NaN
// input has no place in the range and gives the low bound; a NaN bound, like
// an infinite range (an infinite bound), wraps nothing and holds the
// input within the bounds.
//
// The remainder D - q r, q the whole ranges in D, is exact in double while q
// stays below 2^29 (a 29-bit integer times a float's 24 bits fits in 53); q
// comes from a float reciprocal, so it is taken so while it is below 2^22,
// without a branch, a call or a division by a double, in a vector loop; the
// rare sample beyond is redone with fmod.
static inline t_sample wrap2_fast(t_sample x, t_sample lo, t_sample hi)
{
    const t_float mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo, r = mx - mn;
    const bool up = x >= mn;
    const double R = r, D = up ? (double)(x - mn) : (double)mn - (double)x;
    // the quotient from a float reciprocal: off by at most one whole range
    // while it stays below 2^22, which the two corrections below take back
    const double q = floor(D * (double)(1.0f / r));
    double rem = D - q * R;
    rem = rem < 0 ? rem + R : rem;
    rem = rem >= R ? rem - R : rem;
    t_float y = up ? (t_float)(mn + rem) : (t_float)((double)mn + (rem == 0 ? 0.0 : R - rem));
    y = (up | ((y >= mn) & (y < mx))) ? y : mn;
    const t_float held = x < mn ? mn : (x > mx ? mx : x);
    y = r - r == 0 ? y : held;
    y = x - x == 0 ? y : mn;
    return lo == hi ? lo : y;
}

// Whether the fast rule is exact for this sample (its quotient below 2^22,
// and the range's float reciprocal finite: a subnormal range's is not).
static inline bool wrap2_exact(t_sample x, t_sample lo, t_sample hi)
{
    const t_float mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo, r = mx - mn;
    const double D = x >= mn ? (double)(x - mn) : (double)mn - (double)x;
    const t_float inv = 1.0f / r;
    return !(D >= 4194304.0 * (double)r) & !((r > 0) & (inv - inv != 0));
}

// The same with fmod, for the samples whose quotient is too large.
static inline t_sample wrap2_slow(t_sample x, t_sample lo, t_sample hi)
{
    if (lo == hi) return lo;
    const t_float mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo, r = mx - mn;
    if (!(x - x == 0)) return mn;
    if (!(r - r == 0)) return x < mn ? mn : (x > mx ? mx : x);
    if (x >= mn) return (t_sample)(mn + fmod((double)(x - mn), (double)r));
    double d = fmod((double)mn - (double)x, (double)r);
    t_float y = (t_float)((double)mn + (d == 0 ? 0.0 : (double)r - d));
    return y >= mn && y < mx ? y : mn;
}

constexpr int kWrap2Chunk = 64;

// One channel, chunk by chunk: the fast rule into a buffer, the marked
// samples again with fmod (their inputs still unwritten), then the chunk out.
// lo_at(i), hi_at(i) give the bounds: a bound held all block long is passed
// as a constant, so that the range, its reciprocal and the ordering of the
// bounds are computed once, outside the loop.
template <class Lo, class Hi>
__attribute__((always_inline)) inline void wrap2_channel(const t_sample *a, t_sample *o, int n,
    Lo lo_at, Hi hi_at)
{
    t_sample buf[kWrap2Chunk];
    for (int c0 = 0; c0 < n; c0 += kWrap2Chunk)
    {
        const int len = n - c0 < kWrap2Chunk ? n - c0 : kWrap2Chunk;
        int all = 1;
        for (int i = 0; i < len; i++) all &= wrap2_exact(a[c0 + i], lo_at(c0 + i), hi_at(c0 + i));
        for (int i = 0; i < len; i++) buf[i] = wrap2_fast(a[c0 + i], lo_at(c0 + i), hi_at(c0 + i));
        if (!all)
            for (int i = 0; i < len; i++)
                if (!wrap2_exact(a[c0 + i], lo_at(c0 + i), hi_at(c0 + i)))
                    buf[i] = wrap2_slow(a[c0 + i], lo_at(c0 + i), hi_at(c0 + i));
        memcpy(o + c0, buf, (size_t)len * sizeof(t_sample));
    }
}

#if ORVEX_HAVE_V3 && PD_FLOATSIZE == 32
// Held bounds mn < mx, r = mx - mn finite: a chunk whose every input is finite
// and within 2^27 of the others in size (the bounds and range among them; 0
// counts as any size) runs in single precision, eight samples at a time,
// and gives the same floats as the rule in double:
// - at or above mn, D = x - mn (as stated, in single); while D < r the
//   remainder is D, while D < 2r it is D - r (exact in single: D is within a
//   factor two of r); the sum mn + rem rounded once to single is what the
//   double sum rounded to single gives (a double has more than twice a
//   float's bits plus two, so the second rounding never differs);
// - below mn, while mn - x < r (in single: then also exactly), one addition
//   of r: x + r; the sizes keep every step of the double rule (mn - x, r less
//   that, mn plus that) exact, so that it is x + r exactly, rounded once, and
//   held in [mn, mx) as the rule holds it.
// False when a sample is beyond (a quotient of 2 or more) or the sizes are
// too far apart: the chunk then takes the double rule.
struct wrap2_eight
{
    __m256 mn, mx, r, r2, worst;
    __m256i hi, lo;
};

// Eight samples: the outputs; the sizes and how far beyond into the state.
__attribute__((target("avx2,fma"))) static inline __m256 wrap2_eight_of(wrap2_eight &s, __m256 x)
{
    const __m256i inf = _mm256_set1_epi32(0x7f800000);
    const __m256i b = _mm256_and_si256(_mm256_castps_si256(x), _mm256_set1_epi32(0x7fffffff));
    s.hi = _mm256_max_epi32(s.hi, b);
    s.lo = _mm256_min_epi32(s.lo, _mm256_blendv_epi8(b, inf,
        _mm256_cmpeq_epi32(b, _mm256_setzero_si256())));
    const __m256 d = _mm256_sub_ps(x, s.mn), e = _mm256_sub_ps(s.mn, x);
    const __m256 up = _mm256_blendv_ps(_mm256_add_ps(s.mn, _mm256_sub_ps(d, s.r)),
        _mm256_add_ps(s.mn, d), _mm256_cmp_ps(d, s.r, _CMP_LT_OQ));
    __m256 down = _mm256_add_ps(x, s.r);
    down = _mm256_blendv_ps(s.mn, down, _mm256_and_ps(_mm256_cmp_ps(down, s.mn, _CMP_GE_OQ),
        _mm256_cmp_ps(down, s.mx, _CMP_LT_OQ)));
    const __m256 above = _mm256_cmp_ps(x, s.mn, _CMP_GE_OQ);
    // how far beyond: d - 2r above, e - r below (below 0 for every sample
    // the chunk can take)
    s.worst = _mm256_max_ps(s.worst, _mm256_blendv_ps(_mm256_sub_ps(e, s.r),
        _mm256_sub_ps(d, s.r2), above));
    return _mm256_blendv_ps(down, up, above);
}

__attribute__((target("avx2,fma"))) static inline bool wrap2_single_chunk(const t_sample *a,
    t_sample *o, int len, t_float mn, t_float mx, t_float r)
{
    wrap2_eight s;
    s.mn = _mm256_set1_ps(mn), s.mx = _mm256_set1_ps(mx), s.r = _mm256_set1_ps(r);
    s.r2 = _mm256_set1_ps(r + r), s.worst = _mm256_set1_ps(-1.0f);
    // the largest and the smallest nonzero size, as the bits of |x|
    s.hi = _mm256_setzero_si256(), s.lo = _mm256_set1_epi32(0x7f800000);
    int i = 0;
    for (; i + 8 <= len; i += 8) _mm256_storeu_ps(o + i, wrap2_eight_of(s, _mm256_loadu_ps(a + i)));
    if (i < len)
    {
        // the last part padded with the chunk's first sample
        alignas(32) float pa[8];
        for (int j = 0; j < 8; j++) pa[j] = a[i + j < len ? i + j : 0];
        _mm256_store_ps(pa, wrap2_eight_of(s, _mm256_load_ps(pa)));
        for (int j = 0; i + j < len; j++) o[i + j] = pa[j];
    }
    alignas(32) int32_t h[8], l[8];
    alignas(32) float w[8];
    _mm256_store_si256((__m256i *)h, s.hi);
    _mm256_store_si256((__m256i *)l, s.lo);
    _mm256_store_ps(w, s.worst);
    int32_t H = 0, L = 0x7f800000;
    bool beyond = false;
    for (int j = 0; j < 8; j++)
    {
        H = h[j] > H ? h[j] : H;
        L = l[j] < L ? l[j] : L;
        beyond |= !(w[j] < 0);
    }
    for (t_float v : {mn, mx, r})
    {
        int32_t b;
        memcpy(&b, &v, sizeof b);
        b &= 0x7fffffff;
        H = b > H ? b : H;
        if (b) L = b < L ? b : L;
    }
    return !beyond && H < 0x7f800000 && !(L < 0x7f800000 && H - L >= (27 << 23));
}
#endif

// True when every sample of v equals the first (a NaN never does).
static inline bool wrap2_held(const t_sample *v, int n)
{
    int same = 1;
    for (int i = 1; i < n; i++) same &= v[i] == v[0];
    return n > 0 && same && v[0] == v[0];
}

template <bool V3>
ORVEX_BODY t_int *wrap2_body(t_int *w)
{
    const shp::bounded *x = (const shp::bounded *)w[1];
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
        if (wrap2_held(l, n) && wrap2_held(h, n))
        {
            const t_sample l0 = l[0], h0 = h[0];
#if ORVEX_HAVE_V3 && PD_FLOATSIZE == 32
            const t_float mn = l0 < h0 ? l0 : h0, mx = l0 < h0 ? h0 : l0, r = mx - mn;
            if constexpr (V3) if (r > 0 && r - r == 0)
            {
                t_sample buf[kWrap2Chunk];
                for (int c0 = 0; c0 < n; c0 += kWrap2Chunk)
                {
                    const int len = n - c0 < kWrap2Chunk ? n - c0 : kWrap2Chunk;
                    if (wrap2_single_chunk(a + c0, buf, len, mn, mx, r))
                        memcpy(o + c0, buf, (size_t)len * sizeof(t_sample));
                    else
                        wrap2_channel(a + c0, o + c0, len, [l0](int) { return l0; },
                            [h0](int) { return h0; });
                }
                continue;
            }
#endif
            wrap2_channel(a, o, n, [l0](int) { return l0; }, [h0](int) { return h0; });
        }
        else
            wrap2_channel(a, o, n, [l](int i) { return l[i]; }, [h](int i) { return h[i]; });
    }
    return w + 6;
}

ORVEX_PERFORM_VARIANTS_T(wrap2_perform, wrap2_body)

static void wrap2_dsp(t_wrap2 *x, t_signal **sp)
{
    shp::bounded_dsp(x, sp, "wrap2~", ORVEX_PERFORM(wrap2_perform));
}

static void *wrap2_new(t_symbol *, int argc, t_atom *argv)
{
    return shp::bounded_new(wrap2_class, "wrap2~", argc, argv);
}

static void wrap2_free(t_wrap2 *x)
{
    shp::bounded_free(x);
}

ORVEX_EXPORT void wrap2_tilde_setup(void)
{
    wrap2_class = class_new(gensym("wrap2~"), (t_newmethod)wrap2_new, (t_method)wrap2_free,
        sizeof(t_wrap2), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(wrap2_class, (t_method)wrap2_dsp);
    orvex::signal_only_main_inlet(wrap2_class);
}
