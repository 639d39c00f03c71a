// latoocarfian~: the Latoocarfian map x' = sin(b y) + c sin(b x),
// y' = sin(a x) + d sin(a y), iterated at a rate in Hz; x is held.
#include "orvex.h"
#include "chaos_common.h"
#include "orvex_simd.h"

static t_class *latoocarfian_class;

struct t_latoocarfian
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_f;            // frequency while no signal is connected
    t_float x_sr;
    double x_phase;
    double x_a, x_b, x_c, x_d;
    double x_x, x_y;
};

// Both from the old x and y; x' is kept rounded to single precision. The
// four sines are independent: one evaluation in four lanes.
#if ORVEX_HAVE_V3
// With AVX2 the state stays in one register pair (x, y): the arguments are
// (b, b, a, a) times (y, x, x, y), and the sums are the lanes' sines times
// (1, c, 1, d) added in pairs, each one fused multiply-add (as the compiler
// fuses the scalar sums of this variant).
__attribute__((target("avx2,fma"))) static inline __m128d latoocarfian_iterate_v3(__m256d ab,
    __m256d cd, __m128d xy)
{
    const __m256d v = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_permute_pd(xy, 1)), xy, 1);
    const __m256d s = orvex::fast_sin4_fma(_mm256_mul_pd(ab, v));
    const __m256d sum = _mm256_fmadd_pd(_mm256_permute_pd(s, 5), cd, s);
    const __m128d lo = _mm256_castpd256_pd128(sum), hi = _mm256_extractf128_pd(sum, 1);
    // x' rounded to t_float (in a single-precision host)
    const __m128d xr = sizeof(t_float) == 4
        ? _mm_cvtss_sd(lo, _mm_cvtsd_ss(_mm_castsi128_ps(_mm_setzero_si128()), lo))
        : lo;
    return _mm_unpacklo_pd(xr, hi);
}

__attribute__((target("avx2,fma"))) static inline void latoocarfian_run_v3(double a, double b,
    double c, double d, double &x, double &y, const t_sample *in, int n, t_float sr,
    double &phase, t_sample *out)
{
    const __m256d ab = _mm256_set_pd(a, a, b, b), cd = _mm256_set_pd(0, d, 0, c);
    __m128d xy = _mm_set_pd(y, x);
    chaos::run_clock<false>(phase, in, n, sr, [&] { xy = latoocarfian_iterate_v3(ab, cd, xy); },
        [&](int i, double) { out[i] = (t_sample)_mm_cvtsd_f64(xy); });
    x = _mm_cvtsd_f64(xy), y = _mm_cvtsd_f64(_mm_unpackhi_pd(xy, xy));
}
#endif

static inline void latoocarfian_iterate(double a, double b, double c, double d, double &x,
    double &y)
{
    const double args[4] = {b * y, b * x, a * x, a * y};
    double s[4];
    orvex::fast_sin4(args, s);
    double nx = (t_float)(s[0] + c * s[1]);
    double ny = s[2] + d * s[3];
    x = nx, y = ny;
}

template <bool V3>
ORVEX_BODY t_int *latoocarfian_body(t_int *w)
{
    t_latoocarfian *x = (t_latoocarfian *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    const t_float sr = x->x_sr;
    const double a = x->x_a, b = x->x_b, c = x->x_c, d = x->x_d;
    double phase = x->x_phase, xv = x->x_x, yv = x->x_y;
#if ORVEX_HAVE_V3
    if constexpr (V3)
        latoocarfian_run_v3(a, b, c, d, xv, yv, in, n, sr, phase, out);
    else
#endif
        chaos::run_clock<false>(phase, in, n, sr, [&] { latoocarfian_iterate(a, b, c, d, xv, yv); },
            [&](int i, double) { out[i] = (t_sample)xv; });
    x->x_phase = phase, x->x_x = xv, x->x_y = yv;
    return w + 5;
}

ORVEX_PERFORM_VARIANTS_T(latoocarfian_perform, latoocarfian_body)

static void latoocarfian_dsp(t_latoocarfian *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(ORVEX_PERFORM(latoocarfian_perform), 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
}

// a, b, c, d: exactly four atoms; a non-float is skipped.
static void latoocarfian_coeffs(t_latoocarfian *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc != 4)
    {
        pd_error(x, "latoocarfian~: 'coeffs' needs a list of 4 floats as arguments");
        return;
    }
    double *const slots[] = {&x->x_a, &x->x_b, &x->x_c, &x->x_d};
    chaos::set_slots(x, argc, argv, slots, 4,
        "latoocarfian~: 'coeffs' arguments needs to only contain floats", false);
}

// x and y; one float is the frequency.
static void latoocarfian_list(t_latoocarfian *x, t_symbol *, int argc, t_atom *argv)
{
    if (chaos::list_is_frequency(argc, argv, &x->x_f)) return;
    if (argc != 2)
    {
        pd_error(x, "latoocarfian~: list size needs to be = 2");
        return;
    }
    double *const slots[] = {&x->x_x, &x->x_y};
    chaos::set_slots(x, argc, argv, slots, 2, "latoocarfian~: list needs to only contain floats",
        false);
}

// frequency, a, b, c, d, x, y: floats only.
static void *latoocarfian_new(t_symbol *, int argc, t_atom *argv)
{
    t_latoocarfian *x = (t_latoocarfian *)pd_new(latoocarfian_class);
    x->x_sr = sys_getsr();
    t_float a[7];
    if (!chaos::all_floats(argc, argv, a, 7))
    {
        pd_error(x, "latoocarfian~: arguments needs to only contain floats");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_f = argc > 0 ? a[0] : x->x_sr / 2;
    x->x_a = argc > 1 ? a[1] : 1.0;
    x->x_b = argc > 2 ? a[2] : 3.0;
    x->x_c = argc > 3 ? a[3] : 0.5;
    x->x_d = argc > 4 ? a[4] : 0.5;
    x->x_x = argc > 5 ? a[5] : 0.5;
    x->x_y = argc > 6 ? a[6] : 0.5;
    x->x_phase = chaos::clock_start(x->x_f);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void latoocarfian_tilde_setup(void)
{
    latoocarfian_class = class_new(gensym("latoocarfian~"), (t_newmethod)latoocarfian_new, 0,
        sizeof(t_latoocarfian), CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(latoocarfian_class, t_latoocarfian, x_f);
    orvex::add_dsp(latoocarfian_class, (t_method)latoocarfian_dsp);
    class_addlist(latoocarfian_class, (t_method)latoocarfian_list);
    class_addmethod(latoocarfian_class, (t_method)latoocarfian_coeffs, gensym("coeffs"),
        A_GIMME, A_NULL);
}
