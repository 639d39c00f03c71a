// xmod2~: two rotating-vector oscillators that modulate each other's rotation
// rate. Each step turns a vector (c, s) by the angle whose tangent is g,
// without the cosine correction, so the vector grows a little every sample
// and the hard limit of every component to [-1, 1] bounds it. Oscillator 1's
// rate is pushed by depth 1 times oscillator 2's cosine, oscillator 2's by
// depth 2 times oscillator 1's new cosine. Single precision except where the
// tangent is taken.
#include "orvex.h"
#include "orvex_fastmath.h"

#include <string.h>

#include <type_traits>

static t_class *xmod2_class;

struct t_xmod2
{
    t_object x_obj;
    t_float x_f;            // frequency 1 while no signal is connected
    t_float x_k;            // 2 pi / sample rate
    t_float x_c1, x_s1;     // oscillator 1's vector
    t_float x_c2, x_s2;     // oscillator 2's vector
    t_float x_kf1, x_t1;    // last tangent argument of oscillator 1 and its rate
    t_float x_kf2, x_t2;    // the same for oscillator 2
};

static inline t_float xmod2_clip(t_float v)
{
    return v > 1 ? 1 : (v < -1 ? -1 : v);
}

// The per-sample rotation rate for a frequency: tan(k f) / k, with the
// product k f in single precision and the tangent and quotient in double.
static inline t_float xmod2_rate(t_float kf, t_float k)
{
    double sn, cs;
    orvex::fast_sincos((double)kf, &sn, &cs);
    return (t_float)(sn / cs / (double)k);
}

// The rate for kf, taken from the last one when kf is the same argument (equal
// and of the same sign, so -0 and 0 are told apart; NaN never matches). The
// cache is cleared at dsp, where k changes.
static inline t_float xmod2_rate_cached(t_float kf, t_float k, t_float *lastkf, t_float *rate)
{
    if (!(kf == *lastkf && signbit(kf) == signbit(*lastkf)))
    {
        *lastkf = kf;
        *rate = xmod2_rate(kf, k);
    }
    return *rate;
}

// The perform routine takes the rates of a chunk of samples at a time.
enum { xmod2_chunk = 64 };

// The rates of m (at most xmod2_chunk) samples of a frequency input into t.
// The products are formed in a vector loop; where all of them are the cached
// argument (a frequency held over the chunk, the usual case) the cached rate
// fills t, else each is looked up in turn. kf_first: the product is f k
// rather than k f (the same value; kept as written).
static inline void xmod2_rates(const t_sample *f, int m, t_float k, bool kf_first, t_float *lastkf,
    t_float *rate, t_float *t)
{
    t_float kf[xmod2_chunk];
    for (int i = 0; i < m; i++) kf[i] = kf_first ? f[i] * k : k * f[i];
    using bits = std::conditional_t<sizeof(t_float) == 8, uint64_t, uint32_t>;
    bits want, diff = 0;
    memcpy(&want, lastkf, sizeof want);
    for (int i = 0; i < m; i++)
    {
        bits b;
        memcpy(&b, &kf[i], sizeof b);
        diff |= b ^ want;
    }
    // bitwise equal and not NaN: what the cache takes as the same argument
    if (diff == 0 && *lastkf == *lastkf)
    {
        const t_float r = *rate;
        for (int i = 0; i < m; i++) t[i] = r;
        return;
    }
    for (int i = 0; i < m; i++) t[i] = xmod2_rate_cached(kf[i], k, lastkf, rate);
}

static t_int *xmod2_perform(t_int *w)
{
    t_xmod2 *x = (t_xmod2 *)w[1];
    const t_sample *in1 = (t_sample *)w[2], *in2 = (t_sample *)w[3];
    const t_sample *in3 = (t_sample *)w[4], *in4 = (t_sample *)w[5];
    t_sample *out1 = (t_sample *)w[6], *out2 = (t_sample *)w[7];
    const int n = (int)w[8];
    const t_float k = x->x_k;
    t_float c1 = x->x_c1, s1 = x->x_s1, c2 = x->x_c2, s2 = x->x_s2;
    t_float kf1 = x->x_kf1, r1 = x->x_t1, kf2 = x->x_kf2, r2 = x->x_t2;
    const int chunk = xmod2_chunk;
    t_float t1[xmod2_chunk], t2[xmod2_chunk];
    for (int at = 0; at < n; at += chunk)
    {
        const int m = n - at < chunk ? n - at : chunk;
        // the rates of the chunk first, off the rotations' chain; the
        // frequency inputs are read here, before any output of the chunk is
        // written
        xmod2_rates(in1 + at, m, k, false, &kf1, &r1, t1);
        xmod2_rates(in3 + at, m, k, true, &kf2, &r2, t2);
        for (int i = 0; i < m; i++)
        {
            // both depths before the sample's outputs: an output may share
            // a depth's vector
            const t_sample d2 = in2[at + i], d1 = in4[at + i];
            const t_float g1 = (d1 * c2 + t1[i]) * k;
            const t_float nc1 = xmod2_clip(c1 - g1 * s1);
            const t_float ns1 = xmod2_clip(g1 * c1 + s1);
            const t_float g2 = (d2 * nc1 + t2[i]) * k;
            const t_float nc2 = xmod2_clip(c2 - g2 * s2);
            const t_float ns2 = xmod2_clip(g2 * c2 + s2);
            c1 = nc1, s1 = ns1, c2 = nc2, s2 = ns2;
            out1[at + i] = c1;
            out2[at + i] = c2;
        }
    }
    x->x_c1 = c1, x->x_s1 = s1, x->x_c2 = c2, x->x_s2 = s2;
    x->x_kf1 = kf1, x->x_t1 = r1, x->x_kf2 = kf2, x->x_t2 = r2;
    return w + 9;
}

static inline t_float xmod2_scale(t_float sr)
{
    return (t_float)(6.283185307179586476925286766559 / (double)sr);
}

static void xmod2_dsp(t_xmod2 *x, t_signal **sp)
{
    x->x_k = xmod2_scale(sp[0]->s_sr);
    x->x_kf1 = x->x_kf2 = NAN;     // the rates are taken afresh with the new k
    dsp_add(xmod2_perform, 8, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
        sp[4]->s_vec, sp[5]->s_vec, (t_int)sp[0]->s_n);
}

// Frequency 1, depth 2, frequency 2, depth 1; only floats are accepted.
static void *xmod2_new(t_symbol *, int argc, t_atom *argv)
{
    t_xmod2 *x = (t_xmod2 *)pd_new(xmod2_class);
    t_float a[4] = {0, 0, 0, 0};
    if (orvex::parse_args(argc, argv, a, 4, orvex::no_flags()) < 0)
    {
        orvex::improper_args(x, "xmod2~");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_f = a[0];
    x->x_k = xmod2_scale(sys_getsr());
    x->x_c1 = 1, x->x_s1 = 0;
    x->x_c2 = 1, x->x_s2 = 0;
    orvex::signal_inlet(&x->x_obj, a[1]);
    orvex::signal_inlet(&x->x_obj, a[2]);
    orvex::signal_inlet(&x->x_obj, a[3]);
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void xmod2_tilde_setup(void)
{
    xmod2_class = class_new(gensym("xmod2~"), (t_newmethod)xmod2_new, 0, sizeof(t_xmod2),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(xmod2_class, t_xmod2, x_f);
    orvex::add_dsp(xmod2_class, (t_method)xmod2_dsp);
}
