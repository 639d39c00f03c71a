// crossover~: third-order Butterworth band splitter. The low output is the
// third-order low-pass at the crossover frequency, the high output its
// complement, so that the two add up to a flat magnitude. The frequency runs
// at audio rate; the recursion is in single precision.
#include "orvex_vmath.h"

static t_class *crossover_class;

struct t_crossover
{
    t_object x_obj;
    t_inlet *x_freq_in;
    t_float x_nyq;
    t_float x_lastfreq;         // last valid frequency
    t_float x_x1;               // previous input
    t_float x_w1, x_w2;         // first-order low-pass, last two outputs
    t_float x_yl1, x_yl2;       // low second-order section
    t_float x_u1, x_u2;         // high first stage
    t_float x_yh1, x_yh2;       // high second-order section
    // coefficients of the last frequency used (recomputed when it changes)
    t_float x_cfreq, x_cnyq;
    t_float x_a, x_b, x_re, x_rho2;
    double x_gl, x_gh;
};

struct crossover_coefs
{
    t_float a, b, re, rho2;
    double gl, gh;
};

// k = tan(pi f / sr) from the single-precision angle, in double rounded to
// single precision, so that a block of them comes from the vector maths.
static inline double crossover_angle(t_float freq, t_float nyq)
{
    return (double)((freq / nyq) * (t_float)(M_PI / 2));
}

// The first-order pole a with its gain b, and the pole pair Re +- j Im of the
// second-order section, with both section gains in double precision.
static inline void crossover_coefs_of_k(t_float k, crossover_coefs *c)
{
    const t_float k2 = k * k;
    c->a = (1 - k2) / (1 + 2 * k + k2);
    c->b = fabsf(1 - c->a) / 2;
    const t_float d = 1 + 0.99999994f * k + k2;
    const t_float re = (1 - k2) / d;
    const t_float im = 1.7320509f * k / d;
    c->re = re;
    // the squared pole radius from the single-precision hypotenuse: at a few
    // hertz the poles sit so close to 1 that summing the squares instead
    // (rounded differently) changes the low output by several percent
    // (hypotf's own way: the sum of squares and its root in double, which
    // vectorises where the call does not)
    const t_float rho = (t_float)sqrt((double)re * re + (double)im * im);
    c->rho2 = rho * rho;
    c->gl = ((re - 1.0) * (re - 1.0) + (double)im * im) / 4.0;
    c->gh = ((re + 1.0) * (re + 1.0) + (double)im * im) / 4.0;
}

static inline void crossover_coefs_of(t_float freq, t_float nyq, crossover_coefs *c)
{
    crossover_coefs_of_k((t_float)tan(crossover_angle(freq, nyq)), c);
}

// The memory of the two sections.
struct crossover_mem
{
    t_float x1, w1, w2, yl1, yl2, u1, u2, yh1, yh2;
};

// One sample of the recursion.
__attribute__((always_inline)) static inline void crossover_step(const crossover_coefs &c,
    crossover_mem &m, t_sample xi, t_sample *lo, t_sample *hi)
{
    const t_float wv = c.b * (xi + m.x1) + c.a * m.w1;
    const t_float l = (t_float)(c.gl * (wv + 2 * m.w1 + m.w2) + 2 * c.re * m.yl1 - c.rho2 * m.yl2);
    const t_float u = xi - wv;
    const t_float h = (t_float)(c.gh * (u - 2 * m.u1 + m.u2) + 2 * c.re * m.yh1 - c.rho2 * m.yh2);
    m.x1 = xi;
    m.w2 = m.w1, m.w1 = wv;
    m.yl2 = m.yl1, m.yl1 = l;
    m.u2 = m.u1, m.u1 = u;
    m.yh2 = m.yh1, m.yh1 = h;
    *lo = l;
    *hi = h;
}

// The frequency of a sample: below 1 Hz (and NaN) the last valid one stays.
static inline t_float crossover_freq(t_float f, t_float last, t_float nyq)
{
    if (!(f >= 1)) f = last;
    return f > nyq ? nyq : f;
}

// A block whose frequency stays the cached one runs the recursion alone;
// otherwise chunk by chunk: the frequencies, then, where they moved, every
// sample's coefficients (the tangents from the vector maths), then the
// recursion.
template <bool V3>
ORVEX_BODY t_int *crossover_body(t_int *w)
{
    constexpr int kChunk = orvex::vmath::kChunk;
    t_crossover *x = (t_crossover *)w[1];
    const int n = (int)w[2];
    const t_sample *in = (t_sample *)w[3], *fin = (t_sample *)w[4];
    t_sample *lout = (t_sample *)w[5], *hout = (t_sample *)w[6];
    const t_float nyq = x->x_nyq;
    t_float last = x->x_lastfreq;
    crossover_mem m = {x->x_x1, x->x_w1, x->x_w2, x->x_yl1, x->x_yl2, x->x_u1, x->x_u2,
        x->x_yh1, x->x_yh2};
    crossover_coefs c = {x->x_a, x->x_b, x->x_re, x->x_rho2, x->x_gl, x->x_gh};
    t_float cfreq = x->x_cfreq;
    if (x->x_cnyq != nyq) cfreq = -1;   // never a valid frequency: recompute
    int held = 1;
    for (int i = 0; i < n; i++) held &= crossover_freq(fin[i], last, nyq) == cfreq;
    if (held)
    {
        for (int i = 0; i < n; i++) crossover_step(c, m, in[i], lout + i, hout + i);
        if (n > 0) last = cfreq;
    }
    else
    {
        // each sample's coefficients field by field, so that the pass
        // computing them vectorises
        t_float fs[kChunk], ka[kChunk], kb[kChunk], kre[kChunk], krho2[kChunk];
        double k[kChunk], kgl[kChunk], kgh[kChunk];
        for (int c0 = 0; c0 < n; c0 += kChunk)
        {
            const int len = n - c0 < kChunk ? n - c0 : kChunk;
            for (int i = 0; i < len; i++) last = fs[i] = crossover_freq(fin[c0 + i], last, nyq);
            for (int i = 0; i < len; i++) k[i] = crossover_angle(fs[i], nyq);
            if constexpr (V3)
            {
                // sine over cosine from one reduction (within a few units of
                // a double's last place, then rounded to single precision):
                // about two thirds of the vector tangent's cost
                double ks[kChunk], kc[kChunk];
                orvex::vmath::fast_sincos<V3>(k, ks, kc, len);
                for (int i = 0; i < len; i++) k[i] = ks[i] / kc[i];
            }
            else
                orvex::vmath::tan<V3>(k, k, len);
            for (int i = 0; i < len; i++)
            {
                crossover_coefs ci;
                crossover_coefs_of_k((t_float)k[i], &ci);
                ka[i] = ci.a, kb[i] = ci.b, kre[i] = ci.re, krho2[i] = ci.rho2;
                kgl[i] = ci.gl, kgh[i] = ci.gh;
            }
            for (int i = 0; i < len; i++)
                crossover_step(crossover_coefs{ka[i], kb[i], kre[i], krho2[i], kgl[i], kgh[i]}, m,
                    in[c0 + i], lout + c0 + i, hout + c0 + i);
        }
        const int e = (n - 1) % kChunk;
        cfreq = fs[e];
        c = crossover_coefs{ka[e], kb[e], kre[e], krho2[e], kgl[e], kgh[e]};
    }
    x->x_lastfreq = last;
    x->x_x1 = m.x1, x->x_w1 = m.w1, x->x_w2 = m.w2, x->x_yl1 = m.yl1, x->x_yl2 = m.yl2;
    x->x_u1 = m.u1, x->x_u2 = m.u2, x->x_yh1 = m.yh1, x->x_yh2 = m.yh2;
    x->x_cfreq = cfreq, x->x_cnyq = nyq;
    x->x_a = c.a, x->x_b = c.b, x->x_re = c.re, x->x_rho2 = c.rho2, x->x_gl = c.gl, x->x_gh = c.gh;
    return w + 7;
}

ORVEX_PERFORM_VARIANTS_T(crossover_perform, crossover_body)

static void crossover_dsp(t_crossover *x, t_signal **sp)
{
    x->x_nyq = sp[0]->s_sr * 0.5f;
    dsp_add(ORVEX_PERFORM(crossover_perform), 6, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        sp[3]->s_vec);
}

// The input and low-pass memories go; the high branch keeps its own.
static void crossover_clear(t_crossover *x)
{
    x->x_x1 = x->x_w1 = x->x_w2 = x->x_yl1 = x->x_yl2 = 0;
}

static void *crossover_new(t_floatarg freq)
{
    t_crossover *x = (t_crossover *)pd_new(crossover_class);
    x->x_lastfreq = 1000;
    x->x_nyq = sys_getsr() * 0.5f;
    x->x_cfreq = -1;
    x->x_freq_in = orvex::signal_inlet(&x->x_obj, freq);
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void crossover_tilde_setup(void)
{
    crossover_class = class_new(gensym("crossover~"), (t_newmethod)crossover_new, 0,
        sizeof(t_crossover), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(crossover_class, (t_method)crossover_dsp);
    orvex::signal_only_main_inlet(crossover_class);
    class_addmethod(crossover_class, (t_method)crossover_clear, gensym("clear"), A_NULL);
}
