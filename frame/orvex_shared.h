// Operations of the support library liborvex_shared: the sine table, seeded
// random generators, fade and pan curves, spline interpolation, signal
// connection detection, lookup by class name and the pointer position request.
#pragma once

#include <m_pd.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORVEX_SHARED_API __attribute__((visibility("default")))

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
