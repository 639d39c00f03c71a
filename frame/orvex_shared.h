// Operations of the support library liborvex_shared: the sine table, seeded
// random generators, fade and pan curves, spline interpolation, signal
// connection detection, lookup by class name and the pointer position request.
#pragma once

#include <m_pd.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Exported by the support library, imported by the modules (on Windows
// through orvex_shared.dll's import library).
#if defined(_WIN32) && defined(ORVEX_SHARED_BUILD)
#define ORVEX_SHARED_API __declspec(dllexport)
#elif defined(_WIN32)
#define ORVEX_SHARED_API __declspec(dllimport)
#else
#define ORVEX_SHARED_API __attribute__((visibility("default")))
#endif

// The number under which the host's GUI names the window of a canvas at p
// (".x%lx"): Pd formats the pointer with %lx, which reads an unsigned long,
// the whole address where long has 64 bits (Linux) and its low 32 bits where
// it has 32 (Windows). Printed with %lx, this gives the same name as the
// host on each platform.
static inline unsigned long orvex_window_id(const void *p)
{
    return (unsigned long)(uintptr_t)p;
}

// ---- sine table ------------------------------------------------------------
// Builds the table once (it is also built when the library loads); safe to
// call from every constructor on any thread.
ORVEX_SHARED_API void init_sine_table(void);
// sin(2*pi*p) for a phase p in cycles, 0 <= p <= 1 (1 reads as 0). Exact at
// the quarter points. A phase outside [0, 1] is wrapped, NaN reads as 0.
ORVEX_SHARED_API double read_sintab(double p);

// The table itself, for perform routines that read it in their inner loop
// without a call per sample: fetch it once per block with orvex_sine_table()
// and read it with orvex_sintab_at(), which is what read_sintab does.
#define ORVEX_SINTAB_SIZE 512
ORVEX_SHARED_API const double *orvex_sine_table(void);

// One cycle in ORVEX_SINTAB_SIZE points, read with a Taylor step from the
// point below: sin(a + d) = sin a cos d + cos a sin d, cos a being the value a
// quarter cycle further on; the error stays far below 1e-12.
static inline double orvex_sintab_at(const double *t, double p)
{
    const int size = ORVEX_SINTAB_SIZE, mask = ORVEX_SINTAB_SIZE - 1;
    double x = p * size;
    if (!(x >= 0.0 && x < (double)size))
    {
        // callers wrap, but a stray phase must never read outside the table
        if (x != x || x - x != 0.0) return 0.0;   /* NaN or infinite */
        x -= (double)size * __builtin_floor(x / size);
        if (!(x >= 0.0 && x < (double)size)) x = 0.0;
    }
    int i = (int)x;
    double d = (x - i) * (6.283185307179586476925286766559 / ORVEX_SINTAB_SIZE);
    double s = t[i & mask], c = t[(i + size / 4) & mask];
    double d2 = d * d;
    return s * (1.0 - d2 * (0.5 - d2 * (1.0 / 24.0))) +
        c * d * (1.0 - d2 * (1.0 / 6.0 - d2 * (1.0 / 120.0)));
}

// ---- fast sine ---------------------------------------------------------------
// sin(2 pi x) for a phase x in cycles, without a table: the phase is split
// into the nearest quarter point k (k = round(4x)) and a remainder r in
// [-1/2, 1/2] quarter cycles, both exact; then sin(pi r / 2) or cos(pi r / 2),
// chosen and signed by k mod 4, comes from a short polynomial. Within 2e-9 of
// sin(2 pi x); exact at the quarter points (r = 0 there); no wrap is needed.
// A NaN, an infinity or |x| >= 2^49 (where a float phase has no fraction
// left) gives 0. Free of branches and calls, so a loop over a block of them
// vectorises (with -fno-trapping-math, which lets the range test become a
// vector select; the values are the same either way); the polynomial
// coefficients are near-minimax fits.
#define ORVEX_SIN_S1 1.57079630508467
#define ORVEX_SIN_S3 (-0.6459629381438935)
#define ORVEX_SIN_S5 0.07967590278992456
#define ORVEX_SIN_S7 (-0.004592288674692243)
#define ORVEX_SIN_C2 (-1.2337005433563133)
#define ORVEX_SIN_C4 0.25366924409650615
#define ORVEX_SIN_C6 (-0.02086028895846847)
#define ORVEX_SIN_C8 0.0009040225954516628

#ifdef __cplusplus
static inline uint64_t orvex_bits_(double d)
{
    return __builtin_bit_cast(uint64_t, d);
}

static inline double orvex_double_(uint64_t u)
{
    return __builtin_bit_cast(double, u);
}
#else
static inline uint64_t orvex_bits_(double d)
{
    union { double d; uint64_t u; } v = {d};
    return v.u;
}

static inline double orvex_double_(uint64_t u)
{
    union { uint64_t u; double d; } v = {u};
    return v.d;
}
#endif

// Splits y = 4x into the quarter index's low bits and the remainder r.
static inline double orvex_quarter_(double x, uint64_t *q)
{
    const double shift = 6755399441055744.0;   /* 1.5 * 2^52: rounds to an integer */
    double y = 4.0 * x;
    y = __builtin_fabs(y) < 2251799813685248.0 ? y : 0.0;   /* 2^51; NaN gives 0 */
    double t = y + shift;
    *q = orvex_bits_(t);        /* low mantissa bits: k mod 4 */
    return y - (t - shift);
}

// Picks sin (k even) or cos (k odd) and negates for k mod 4 in {2, 3}; the
// final + 0.0 turns the -0 of k = 2, r = 0 into +0.
static inline double orvex_quadrant_(uint64_t q, double s, double c)
{
    uint64_t odd = (uint64_t)0 - (q & 1);
    uint64_t v = (orvex_bits_(s) & ~odd) | (orvex_bits_(c) & odd);
    return orvex_double_(v ^ ((q & 2) << 62)) + 0.0;
}

static inline double orvex_sin2pi(double x)
{
    uint64_t q;
    double r = orvex_quarter_(x, &q), r2 = r * r;
    double s = r * (ORVEX_SIN_S1 + r2 * (ORVEX_SIN_S3 + r2 * (ORVEX_SIN_S5 + r2 * ORVEX_SIN_S7)));
    double c = 1.0 + r2 * (ORVEX_SIN_C2 + r2 * (ORVEX_SIN_C4 + r2 * (ORVEX_SIN_C6 + r2 * ORVEX_SIN_C8)));
    return orvex_quadrant_(q, s, c);
}

// x - floor(x) without a branch or a call, so that it vectorises with the
// sine: [0, 1) for |x| < 2^51, except that a tiny negative x rounds up to
// exactly 1.0 (as x - floor(x) does in double). Outside that range (and for
// NaN) the result is no phase; orvex_sin2pi then gives 0.
static inline double orvex_wrap_phase(double x)
{
    const double shift = 6755399441055744.0;
    double k = (x + shift) - shift;     /* x rounded to an integer */
    k = k > x ? k - 1.0 : k;
    return x - k;
}

// The same over a block (in and out may be the same array).
static inline void orvex_sin2pi_block(const double *in, double *out, int n)
{
    for (int i = 0; i < n; i++) out[i] = orvex_sin2pi(in[i]);
}

// Sine and cosine of one angle from one evaluation, with longer polynomials
// (within 3e-12, and the sine's leading term exactly pi/2, so that small
// angles keep their relative precision): for coefficients computed from an
// audio-rate parameter. Angle in cycles.
static inline void orvex_sincos2pi(double x, double *sinv, double *cosv)
{
    uint64_t q;
    double r = orvex_quarter_(x, &q), r2 = r * r;
    double s = r * (1.5707963267948966 + r2 * (-0.6459640960039481 + r2 * (0.07969257745059447 +
        r2 * (-0.004681228401390699 + r2 * 0.00015812786076306013))));
    double c = 1.0 + r2 * (-1.2337005501223015 + r2 * (0.2536695070948528 +
        r2 * (-0.020863466511125243 + r2 * (0.000919152343892518 + r2 * -2.483290145775609e-05))));
    *sinv = orvex_quadrant_(q, s, c);
    *cosv = orvex_quadrant_(q + 1, s, c);   /* cos(2 pi x) = sin(2 pi (x + 1/4)) */
}

// ---- random numbers -------------------------------------------------------
// The state is three 32-bit words owned by the object.
typedef struct _random_state
{
    uint32_t s1;
    uint32_t s2;
    uint32_t s3;
} t_random_state;

// A number that differs between calls; taken once per constructor.
ORVEX_SHARED_API int random_get_id(void);
// Seed from a "seed" message or creation flag: the first float among the atoms
// decides it (the selector does not matter); without one it follows the id.
ORVEX_SHARED_API uint32_t get_seed(t_symbol *s, int ac, t_atom *av, int id);
ORVEX_SHARED_API void random_init(t_random_state *rstate, uint32_t seed);
// Uniform in [-1, 1); 0.5 * r + 0.5 stays below 1 after rounding to float.
ORVEX_SHARED_API t_float random_frand(uint32_t *s1, uint32_t *s2, uint32_t *s3);
// Uniform 32-bit unsigned integer.
ORVEX_SHARED_API uint32_t random_trand(uint32_t *s1, uint32_t *s2, uint32_t *s3);

// The library's generator: a hashed counter. s1 counts the draws, s3 is the
// key; each draw is mix(mix(s1) ^ s3), mix being a 32-bit multiply-xorshift
// bijection. When s1 wraps (every 2^32 draws) s2, the count of wraps, steps
// and the key is mixed anew, so the sequence does not repeat. Draw k of a
// run depends only on the state at its start and k, so a run is computed
// in vector lanes (orvex::random_fill) and gives the same values, in the
// same order, on every processor. Everything here is inlined with the same
// sequence and values as random_frand and random_trand; keep the state in a
// local copy over a block.
static inline uint32_t orvex_random_mix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// The draw at counter c under key k.
static inline uint32_t orvex_random_draw(uint32_t c, uint32_t k)
{
    return orvex_random_mix(orvex_random_mix(c) ^ k);
}

// After the counter wrapped to 0.
static inline void orvex_random_rekey(t_random_state *st)
{
    st->s2 += 1U;
    st->s3 = orvex_random_mix(st->s3 ^ (st->s2 * 0x9e3779b9U));
}

static inline uint32_t orvex_random_next(t_random_state *st)
{
    uint32_t v = orvex_random_draw(st->s1, st->s3);
    if (++st->s1 == 0) orvex_random_rekey(st);
    return v;
}

// A draw as a float uniform in [-1, 1) with 24 significant bits, so that the
// value and 0.5 * value + 0.5 are exact floats.
static inline t_float orvex_random_float(uint32_t v)
{
    return (t_float)(int32_t)(v & 0xFFFFFF00U) * (t_float)(1.0 / 2147483648.0);
}

// random_frand inlined.
static inline t_float orvex_random_frand(t_random_state *st)
{
    return orvex_random_float(orvex_random_next(st));
}

// ---- fade and pan curves --------------------------------------------------
enum
{
    ORVEX_FADE_QUARTIC = 0,
    ORVEX_FADE_LIN,
    ORVEX_FADE_LINSIN,
    ORVEX_FADE_SQRT,
    ORVEX_FADE_SIN,
    ORVEX_FADE_HANNSIN,
    ORVEX_FADE_HANN,
    ORVEX_FADE_NTYPES
};
ORVEX_SHARED_API void init_fade_tables(void);

// The curves as tables of ORVEX_CURVE_SIZE + 2 points over [0, 1], for
// perform routines that read them without a call per sample: fetch a table
// once per block and read it with orvex_curve_at(), which is what
// read_fadetab and read_pantab do.
#define ORVEX_CURVE_SIZE 4096
ORVEX_SHARED_API const double *orvex_fade_table(int type);
ORVEX_SHARED_API const double *orvex_pan_table(void);

// Linear interpolation; p outside [0, 1] is clipped, NaN reads as 0.
static inline double orvex_curve_at(const double *t, double p)
{
    if (!(p > 0.0)) return t[0];
    if (p >= 1.0) return t[ORVEX_CURVE_SIZE];
    double x = p * ORVEX_CURVE_SIZE;
    int i = (int)x;
    double f = x - i;
    return t[i] + (t[i + 1] - t[i]) * f;
}
// Fade-in gain at p in [0, 1] for a curve type; F(0) = 0, F(1) = 1, monotonic.
// p outside [0, 1] is clipped, NaN reads as 0, an unknown type reads as "lin".
ORVEX_SHARED_API double read_fadetab(double p, int type);
// Equal-power pan gain at p in [0, 1]: 0 is a closed side, 1 a fully open one.
ORVEX_SHARED_API double read_pantab(double p);

// ---- interpolation --------------------------------------------------------
// The cubic through p0..p3 at fraction f, from p1 (f = 0) to p2 (f = 1).
ORVEX_SHARED_API double interp_spline(double f, double p0, double p1, double p2, double p3);
// The same, inline, for the delay lines' per-sample reads (a call per
// sample into the shared library keeps the compiler from scheduling the
// read with the rest of the loop): Lagrange's cubic through (-1, p0),
// (0, p1), (1, p2), (2, p3). Not for a loop built with FMA, whose sums
// would fuse with the products and round differently.
static inline double interp_spline_inline(double f, double p0, double p1, double p2, double p3)
{
    double d21 = p2 - p1;
    return p1 + f * (d21 - (1.0 / 6.0) * (1.0 - f) *
        ((p3 - p0 - 3.0 * d21) * f + (p3 + 2.0 * p0 - 3.0 * p1)));
}

// ---- connection detection -------------------------------------------------
// Non-zero when an outlet of type outsym (&s_signal) is connected to inlet
// inno (0 = leftmost) of x in canvas glist.
ORVEX_SHARED_API int orvex_magic_inlet_connection(t_object *x, struct _glist *glist,
    int inno, t_symbol *outsym);
ORVEX_SHARED_API int orvex_magic_isnan(t_float f);
ORVEX_SHARED_API void orvex_magic_setnan(t_float *f);

// ---- lookup and pointer position ------------------------------------------
// The object bound to name whose class is called classname, or null.
ORVEX_SHARED_API t_pd *pd_findbyclassname(t_symbol *name, t_symbol *classname);
// Asks the GUI for the pointer's screen position; the answer reaches x as
// the message "_getscreen" x y.
ORVEX_SHARED_API void mouse_gui_getscreen(t_object *x);

#ifdef __cplusplus
}
#endif
