// xmod~: two sine oscillators that modulate each other. Oscillator 1 hears
// oscillator 2's previous output scaled by depth 1, oscillator 2 hears this
// sample's output of oscillator 1 scaled by depth 2. In phase mode ("-pm",
// "pm") the depths push the phases, in cycles per unit; in frequency mode
// ("fm") they push the frequencies, in Hz per unit.
#include "orvex.h"
#include "orvex_fastmath.h"
#include "orvex_simd.h"

#include <string.h>

static t_class *xmod_class;

struct t_xmod
{
    t_object x_obj;
    t_inlet *x_depth2_in;
    t_inlet *x_freq2_in;
    t_inlet *x_depth1_in;
    t_outlet *x_out1;
    t_outlet *x_out2;
    t_float x_f;            // frequency 1 while no signal is connected
    t_float x_sr;
    t_float x_mode;         // non-zero: phase mode
    t_float x_y2p;          // oscillator 2's previous output
    double x_phase1;        // in cycles
    double x_phase2;
};

static const double xmod_twopi = 6.283185307179586476925286766559;

// ---- the sine ---------------------------------------------------------------
// Each output is a float: the sine is needed only to the point where its
// rounding to single precision is certain. A short polynomial in half turns
// gives it within 3e-16 of the exact value; where a midpoint between two
// floats lies within 2^-40 of it (about twice in 10^4 samples), or the
// argument is beyond the range the tolerance covers, the output is taken
// from the C library's sine of the argument as written. The float is thus
// the one the C library's sine gives, and the chain each sample waits for is
// the polynomial's, not the library's reduction. A build whose samples are
// doubles has no such rounding and takes the library's sine throughout.

static constexpr bool xmod_single = sizeof(t_sample) == sizeof(float);

template <bool V3>
static inline __attribute__((always_inline)) double xmod_fma(double a, double b, double c)
{
    if constexpr (V3) return __builtin_fma(a, b, c);
    else return a * b + c;
}

// sin(pi t), |t| < 2^51: t = m + h with m the nearest integer, sin(pi t) =
// (-1)^m sin(pi h), and sin(pi h) = h G(h^2) on |h| <= 1/2 with G the degree-7
// interpolant at Chebyshev nodes (within 2.5e-16), evaluated in three levels
// (Estrin) so that few operations wait on each other.
template <bool V3>
static inline __attribute__((always_inline)) double xmod_sinpi(double t)
{
    const double shifted = t + orvex::kRoundShift_;
    double m;
    if constexpr (V3)
        m = __builtin_nearbyint(t);   // one rounding instruction
    else
        m = shifted - orvex::kRoundShift_;
    const double h = t - m;
    // the parity of m, as the sign bit, from the low bit of the shifted sum
    uint64_t mb, hb;
    memcpy(&mb, &shifted, sizeof mb);
    memcpy(&hb, &h, sizeof hb);
    hb ^= mb << 63;
    double hs;
    memcpy(&hs, &hb, sizeof hs);
    const double u = h * h, u2 = u * u, u4 = u2 * u2;
    const double p01 = xmod_fma<V3>(u, -5.167712780049785514791e+00, 3.141592653589792671909e+00);
    const double p23 = xmod_fma<V3>(u, -5.992645288251897683907e-01, 2.550164039861865905578e+00);
    const double p45 = xmod_fma<V3>(u, -7.370364324626429812504e-03, 8.214587881595827867365e-02);
    const double p67 = xmod_fma<V3>(u, -2.113362175022642704689e-05, 4.659870106193182053358e-04);
    const double g = xmod_fma<V3>(u4, xmod_fma<V3>(u2, p67, p45), xmod_fma<V3>(u2, p23, p01));
    return hs * g;
}

// 2^-40 bounds the distance between the polynomial's value and the C
// library's sine of the argument as written (2 pi times the phase, or the
// radians of phase mode) while the half turns t stay below 512: the
// argument's rounding in double (2 pi times a phase: within 1.8e-13; the
// half turns of a float in radians: within 3.6e-13 once times pi), the
// polynomial's error and the library's, with a margin of 2.5.
//
// True where the rounding of s to a float is not certain: a midpoint between
// floats (the low 29 bits of s's significand at 2^28) lies within
// 2^-40 = 2^(1035 - e) units of s's last place, e being s's biased exponent;
// or that is 2^28 or more (s below 2^-15, or not finite); or |t| is 512 or
// more, or NaN. Integer operations only: the same test in floating point
// (the two roundings of s +- 2^-40 compared) made the loop 4% slower.
static inline __attribute__((always_inline)) bool xmod_uncertain(double s, double t)
{
    uint64_t b, tb;
    memcpy(&b, &s, sizeof b);
    memcpy(&tb, &t, sizeof tb);
    const uint32_t k = 1035u - ((uint32_t)(b >> 52) & 0x7ff);
    const uint64_t low = b & 0x1FFFFFFFull, delta = 1ull << (k & 63);
    const uint64_t abs_t = tb & 0x7fffffffffffffffull, bits_512 = 0x4080000000000000ull;
    return k >= 28 || low - 0x10000000ull + delta < 2 * delta || abs_t >= bits_512;
}

// float(sin(2 pi phase)) from t = 2 phase.
template <bool V3>
static inline __attribute__((always_inline)) t_sample xmod_sin_cycles(double t)
{
    if constexpr (xmod_single)
    {
        const double s = xmod_sinpi<V3>(t);
        if (__builtin_expect(!xmod_uncertain(s, t), 1)) return (t_sample)s;
    }
    return (t_sample)sin(xmod_twopi * (t * 0.5));
}

// float(sin(x)) for x in radians (a float value).
template <bool V3>
static inline __attribute__((always_inline)) t_sample xmod_sin_radians(double x)
{
    if constexpr (xmod_single)
    {
        const double t = x * 0.31830988618379067154;
        const double s = xmod_sinpi<V3>(t);
        if (__builtin_expect(!xmod_uncertain(s, t), 1)) return (t_sample)s;
    }
    return (t_sample)sin(x);
}

// ---- the recursions -----------------------------------------------------------
// One block of either mode. The products of an input with an oscillator
// output, the frequency sums and the quotients by the sample rate are single
// precision; the phases are double and run unwrapped within the block. All
// inputs of a sample are read before its outputs are written, since an
// output may share its vector with an input.
//
// The quotient by the sample rate is taken as the product of the float
// numerator with 2 / sr in double, rounded to float: that is twice the float
// quotient, exactly (a quotient of two floats is never within 2^-49 of a
// midpoint between floats, and the product is within 2^-52 of it), and
// shorter to wait for than a division. Frequency mode keeps twice the
// phases (exact), the half turns the sine takes.

static inline __attribute__((always_inline)) double xmod_twice_quotient(t_float num, double twice_rcp,
    t_float sr)
{
    if constexpr (xmod_single)
    {
        const float q = (float)((double)num * twice_rcp);
        uint32_t b;
        memcpy(&b, &q, sizeof b);
        // not zero, not below 2^-125 (where twice a float quotient need not
        // be the float of twice the quotient), finite
        if (__builtin_expect((b & 0x7fffffffu) - 0x01000000u <= 0x7f7fffffu - 0x01000000u, 1))
            return (double)q;
    }
    return 2.0 * (double)(num / sr);
}

template <bool V3>
static inline __attribute__((always_inline)) void xmod_run_pm(const t_sample *in1, const t_sample *in2,
    const t_sample *in3, const t_sample *in4, t_sample *out1, t_sample *out2, int n, t_float sr,
    double &phase1, double &phase2, t_sample &y2p)
{
    for (int i = 0; i < n; i++)
    {
        const t_sample f1 = in1[i], d2 = in2[i], f2 = in3[i], d1 = in4[i];
        const t_sample push1 = d1 * y2p;
        // the argument in radians is rounded to single precision, the sine
        // taken in double
        const t_sample o1 = xmod_sin_radians<V3>((double)(t_float)(xmod_twopi * (phase1 + push1)));
        const t_sample push2 = d2 * o1;
        const t_sample o2 = xmod_sin_radians<V3>((double)(t_float)(xmod_twopi * (phase2 + push2)));
        const t_sample inc1 = f1 / sr, inc2 = f2 / sr;
        phase1 += inc1;
        phase2 += inc2;
        out1[i] = o1;
        out2[i] = o2;
        y2p = o2;
    }
}

template <bool V3>
static inline __attribute__((always_inline)) void xmod_run_fm(const t_sample *in1, const t_sample *in2,
    const t_sample *in3, const t_sample *in4, t_sample *out1, t_sample *out2, int n, t_float sr,
    double &phase1, double &phase2, t_sample &y2p)
{
    double t1 = phase1 * 2, t2 = phase2 * 2;
    const double twice_rcp = 2.0 / (double)sr;
    for (int i = 0; i < n; i++)
    {
        const t_sample f1 = in1[i], d2 = in2[i], f2 = in3[i], d1 = in4[i];
        // both outputs from the phases before this sample's advance
        const t_sample o1 = xmod_sin_cycles<V3>(t1);
        const t_sample o2 = xmod_sin_cycles<V3>(t2);
        const t_sample num1 = f1 + d1 * y2p, num2 = f2 + d2 * o1;
        t1 += xmod_twice_quotient(num1, twice_rcp, sr);
        t2 += xmod_twice_quotient(num2, twice_rcp, sr);
        out1[i] = o1;
        out2[i] = o2;
        y2p = o2;
    }
    phase1 = t1 * 0.5, phase2 = t2 * 0.5;
}

template <bool V3>
ORVEX_BODY t_int *xmod_body(t_int *w)
{
    t_xmod *x = (t_xmod *)w[1];
    const t_sample *in1 = (t_sample *)w[2], *in2 = (t_sample *)w[3];
    const t_sample *in3 = (t_sample *)w[4], *in4 = (t_sample *)w[5];
    t_sample *out1 = (t_sample *)w[6], *out2 = (t_sample *)w[7];
    const int n = (int)w[8];
    double phase1 = x->x_phase1, phase2 = x->x_phase2;
    t_sample y2p = x->x_y2p;
    // the mode may change by message between blocks, so it is read here
    if (x->x_mode != 0)
        xmod_run_pm<V3>(in1, in2, in3, in4, out1, out2, n, x->x_sr, phase1, phase2, y2p);
    else
        xmod_run_fm<V3>(in1, in2, in3, in4, out1, out2, n, x->x_sr, phase1, phase2, y2p);
    // fmod keeps the sign: a falling phase stays in (-1, 0]
    x->x_phase1 = fmod(phase1, 1.0);
    x->x_phase2 = fmod(phase2, 1.0);
    x->x_y2p = y2p;
    return w + 9;
}

ORVEX_PERFORM_VARIANTS_T(xmod_perform, xmod_body)

static void xmod_dsp(t_xmod *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(ORVEX_PERFORM(xmod_perform), 8, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
        sp[4]->s_vec, sp[5]->s_vec, (t_int)sp[0]->s_n);
}

static void xmod_pm(t_xmod *x)
{
    x->x_mode = 1;
}

static void xmod_fm(t_xmod *x)
{
    x->x_mode = 0;
}

// [-pm ...] frequency 1, depth 2, frequency 2, depth 1. "-pm" (repeatable) is
// taken only before the first number.
static void *xmod_new(t_symbol *, int argc, t_atom *argv)
{
    t_xmod *x = (t_xmod *)pd_new(xmod_class);
    t_float a[4] = {0, 0, 0, 0};
    t_symbol *s_pm = gensym("-pm");
    t_float mode = 0;
    int nread = orvex::parse_args(argc, argv, a, 4, [&](t_symbol *s, const t_atom *, int) {
        if (s != s_pm) return -1;
        mode = 1;
        return 0;
    });
    if (nread < 0)
    {
        orvex::improper_args(x, "xmod~");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_mode = mode;
    x->x_f = a[0];
    x->x_sr = sys_getsr();
    x->x_depth2_in = orvex::signal_inlet(&x->x_obj, a[1]);
    x->x_freq2_in = orvex::signal_inlet(&x->x_obj, a[2]);
    x->x_depth1_in = orvex::signal_inlet(&x->x_obj, a[3]);
    x->x_out1 = outlet_new(&x->x_obj, &s_signal);
    x->x_out2 = outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void xmod_free(t_xmod *x)
{
    // a rejected instance is freed before it got any inlet or outlet
    if (!x->x_out2) return;
    inlet_free(x->x_depth2_in);
    inlet_free(x->x_freq2_in);
    inlet_free(x->x_depth1_in);
    outlet_free(x->x_out1);
    outlet_free(x->x_out2);
}

ORVEX_EXPORT void xmod_tilde_setup(void)
{
    xmod_class = class_new(gensym("xmod~"), (t_newmethod)xmod_new, (t_method)xmod_free,
        sizeof(t_xmod), CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(xmod_class, t_xmod, x_f);
    orvex::add_dsp(xmod_class, (t_method)xmod_dsp);
    class_addmethod(xmod_class, (t_method)xmod_pm, gensym("pm"), A_NULL);
    class_addmethod(xmod_class, (t_method)xmod_fm, gensym("fm"), A_NULL);
}
