// Scalar sine and cosine in double precision for the recursions that take
// one sine per sample and wait for it (cross-modulating oscillators, the
// chaotic maps): within about one unit in the last place of the C library's
// result, both from one argument reduction, with a short chain of
// dependent operations (the polynomials are evaluated in two halves that
// run side by side). Arguments beyond the fast reduction's range go to the
// C library.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>

namespace orvex {

// sin and cos of r, |r| <= pi/4, from the minimax polynomials of the
// classic kernels (fdlibm's coefficients).
inline void sincos_kernel_(double r, double *s, double *c)
{
    const double z = r * r, z2 = z * z, z4 = z2 * z2;
    // sin: r + r z (S1 + S2 z + ... + S6 z^5)
    const double sa = -1.66666666666666324348e-01 + z * 8.33333333332248946124e-03;
    const double sb = -1.98412698298579493134e-04 + z * 2.75573137070700676789e-06;
    const double sc = -2.50507602534068634195e-08 + z * 1.58969099521155010221e-10;
    const double sp = sa + z2 * sb + z4 * sc;
    // cos: 1 - z/2 + z^2 (C1 + C2 z + ... + C6 z^5)
    const double ca = 4.16666666666666019037e-02 + z * -1.38888888888741095749e-03;
    const double cb = 2.48015872894767294178e-05 + z * -2.75573143513906633035e-07;
    const double cc = 2.08757232129817482790e-09 + z * -1.13596475577881948265e-11;
    const double cp = ca + z2 * cb + z4 * cc;
    *s = r + (r * z) * sp;
    // 1 - z/2 loses the low bits of z/2 when z is not small: they are
    // carried back (as the classic kernel does)
    const double hz = 0.5 * z, w = 1.0 - hz;
    *c = w + (((1.0 - w) - hz) + z2 * cp);
}

// Quadrant q (mod 4) of sin and cos from the kernel's values.
inline void sincos_quadrant_(uint32_t q, double s, double c, double *sinv, double *cosv)
{
    const double ss = (q & 1) ? c : s, cc = (q & 1) ? s : c;
    *sinv = (q & 2) ? -ss : ss;
    *cosv = ((q + 1) & 2) ? -cc : cc;
}

// 1.5 * 2^52: added to a number below 2^51, rounds it to an integer, which
// the low bits of the sum then hold.
constexpr double kRoundShift_ = 6755399441055744.0;

// The kernel and the quadrant for a remainder r of quarter turns, t being
// the count of quarter turns plus kRoundShift_.
inline void sincos_reduced_(double t, double r, double *sinv, double *cosv)
{
    uint64_t bits;
    memcpy(&bits, &t, sizeof bits);
    double s, c;
    sincos_kernel_(r, &s, &c);
    sincos_quadrant_((uint32_t)bits, s, c, sinv, cosv);
}

// sin x and cos x, x in radians.
inline void fast_sincos(double x, double *sinv, double *cosv)
{
    // within 2^19 quarter turns the product of the quotient with each part of
    // pi/2 (33 significant bits each) is exact
    if (!(fabs(x) < 823549.0))
    {
        *sinv = ::sin(x), *cosv = ::cos(x);
        return;
    }
    const double t = x * 6.36619772367581382433e-01 + kRoundShift_;
    const double k = t - kRoundShift_;
    const double r = ((x - k * 1.57079632673412561417e+00) - k * 6.07710050630396597660e-11) -
        k * 2.02226624871116645580e-21;
    sincos_reduced_(t, r, sinv, cosv);
}

// The same, with the sine of a value below 2^-27 being that value (-0 too),
// as the C library gives it (vmath::fast_sincos, value by value).
inline void fast_sincos_odd(double x, double *sinv, double *cosv)
{
    fast_sincos(x, sinv, cosv);
    if (fabs(x) < 7.450580596923828125e-9) *sinv = x;
}

inline double fast_sin(double x)
{
    double s, c;
    fast_sincos(x, &s, &c);
    return s;
}

// sin(2 pi p) and cos(2 pi p), p in cycles: the quarter turns are split off
// exactly, so the only rounding before the kernel is that of the remainder
// times pi/2 (what the C library meets in 2 pi p).
inline void fast_sincos2pi(double p, double *sinv, double *cosv)
{
    if (!(fabs(p) < 1048576.0))
    {
        const double x = 6.283185307179586 * p;
        *sinv = ::sin(x), *cosv = ::cos(x);
        return;
    }
    const double q4 = 4.0 * p;   // exact
    const double t = q4 + kRoundShift_;
    sincos_reduced_(t, (q4 - (t - kRoundShift_)) * 1.57079632679489661923, sinv, cosv);
}

inline double fast_sin2pi(double p)
{
    double s, c;
    fast_sincos2pi(p, &s, &c);
    return s;
}

} // namespace orvex
