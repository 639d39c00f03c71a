// filterdelay~: a feedback delay line of 2^20 samples with a resonant
// low-pass filter and arctangent saturation in the loop, a DC blocker once
// the feedback gain exceeds 1 in magnitude, and an equal-power dry/wet mix.
#include "orvex.h"
#include "orvex_vmath.h"

#include <stdint.h>

static t_class *filterdelay_class;

#define FILTERDELAY_SIZE 1048576
#define FILTERDELAY_MASK (FILTERDELAY_SIZE - 1)

struct t_filterdelay
{
    t_object x_obj;
    t_inlet *x_timein;
    t_inlet *x_fbin;
    t_float x_sr;
    t_float x_cutoff;       // Hz, 20 to 20000
    t_float x_reson;        // 0 to 1
    t_float x_theta;        // wet angle, 0 to pi/2
    t_float x_drygain;      // cos(theta), sin(theta): found when theta is set
    t_float x_wetgain;
    int x_freeze;
    // low-pass coefficients and the values they were found from
    t_float x_ccutoff, x_creson, x_csr;
    t_float x_g, x_fb1, x_fb2, x_dcpole;
    // filter and DC-blocker memories
    t_float x_x1, x_x2, x_y1, x_y2;
    t_float x_dcin, x_dcout;
    uint64_t x_wi;          // write index
    uint64_t x_ri;          // last read index
    t_sample x_line[FILTERDELAY_SIZE];
};

// Two-pole low-pass with a resonance control, from the cutoff as a fraction
// of the sample rate; 1/(pi h) stands in for the cotangent at low cutoffs.
static void filterdelay_coefs(t_filterdelay *x)
{
    const t_float sr = x->x_sr;
    t_float fc = x->x_cutoff < sr * 0.5f ? x->x_cutoff : sr * 0.5f;
    t_float h = fc / sr;
    t_float T = h < 0.1f ? (t_float)(1.0 / (M_PI * h)) : (t_float)tan(M_PI * (0.5 - h));
    t_float A = (0.1f + 1.314213562373095f * (1.0f - x->x_reson)) * T;
    t_float B = T * T;
    t_float g = 1.0f / (1.0f + A + B);
    x->x_g = g;
    x->x_fb1 = 2.0f * (1.0f - B) * g;
    x->x_fb2 = (1.0f - A + B) * g;
    x->x_dcpole = 1.0f - 126.0f / sr;
    x->x_ccutoff = x->x_cutoff;
    x->x_creson = x->x_reson;
    x->x_csr = sr;
}

// The arctangents of a chunk, (float) atan(u) as the C library gives them.
// With AVX2 they come from the vector maths (atan2(u, 1), within 2 units in
// the last place of a double); a value whose float is not certain within 16
// such units (near a rounding boundary, or a NaN) is taken from the C
// library again, so that the floats are the same. A double-precision host
// keeps the C library's values throughout.
#if ORVEX_HAVE_V3
__attribute__((target("avx2,fma"))) static void filterdelay_atan_v3(const double *u,
    const double *one, double *y, int n)
{
    orvex::vmath::atan2<true>(u, one, y, n);
}
#endif

template <bool V3>
static inline void filterdelay_atans(double *u, int n)
{
#if ORVEX_HAVE_V3
    if constexpr (V3 && sizeof(t_float) == sizeof(float))
    {
        static const double one[orvex::vmath::kChunk] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        double y[orvex::vmath::kChunk];
        filterdelay_atan_v3(u, one, y, n);
        for (int i = 0; i < n; i++)
        {
            const double m = fabs(y[i]) * 0x1p-49;
            if ((t_float)(y[i] - m) == (t_float)(y[i] + m)) u[i] = y[i];
            else u[i] = atan(u[i]);
        }
        return;
    }
#endif
    for (int i = 0; i < n; i++) u[i] = atan(u[i]);
}

// A chunk whose samples all read the line before the chunk's first write
// (a delay longer than the chunk) runs in passes: the reads, the filter and
// DC-blocker recursions, the arctangents of the whole chunk at once, the
// writes and outputs. A shorter delay reads what the chunk itself wrote and
// runs sample by sample. The same operations in the same order either way.
template <bool V3>
static t_int *filterdelay_perform(t_int *w)
{
    constexpr int C = orvex::vmath::kChunk;
    t_filterdelay *x = (t_filterdelay *)w[1];
    const t_sample *in = (t_sample *)w[2];
    const t_sample *tin = (t_sample *)w[3];
    const t_sample *fbin = (t_sample *)w[4];
    t_sample *out = (t_sample *)w[5];
    const int n = (int)w[6];
    if (x->x_cutoff != x->x_ccutoff || x->x_reson != x->x_creson || x->x_sr != x->x_csr)
        filterdelay_coefs(x);
    t_sample *line = x->x_line;
    const t_float g = x->x_g, g2 = 2.0f * x->x_g, fb1 = x->x_fb1, fb2 = x->x_fb2;
    const t_float pole = x->x_dcpole, dry = x->x_drygain, wet = x->x_wetgain;
    const double mspersamp = x->x_sr / 1000.0;
    const bool filtered = x->x_cutoff < 20000.0f;
    const bool freeze = x->x_freeze;
    t_float x1 = x->x_x1, x2 = x->x_x2, y1 = x->x_y1, y2 = x->x_y2;
    t_float dcin = x->x_dcin, dcout = x->x_dcout;
    uint64_t wi = x->x_wi, r = x->x_ri;
    // the read offset I and fraction weight J of a delay time in ms
    auto offset = [mspersamp](t_float ms, uint64_t &I, double &J) {
        const double D0 = ms * mspersamp;
        if (!(D0 >= 1.0))   // below one sample, negative or NaN
            I = 3, J = 1.0;
        else
        {
            double D = (D0 < 1048574.0 ? D0 : 1048574.0) + 2.0;
            I = (uint64_t)D;
            J = 1.0 - (D - (double)I);
        }
    };
    auto read = [line](uint64_t r, double J) {
        return (t_float)interp_spline_inline(J, line[(r - 1) & FILTERDELAY_MASK], line[r],
            line[(r + 1) & FILTERDELAY_MASK], line[(r + 2) & FILTERDELAY_MASK]);
    };
    // the low-pass and, past a feedback of 1, the DC blocker on a value read
    auto filter = [&](t_float v, t_float phi) {
        t_float yf = g * v + g2 * x1 + g * x2 - fb1 * y1 - fb2 * y2;
        x2 = x1, x1 = v, y2 = y1, y1 = yf;
        t_float u = filtered ? yf : v;
        if (fabsf(phi) > 1.0f)   // never while frozen: phi is then +-1
        {
            t_float y = u - dcin + pole * dcout;
            dcin = u, dcout = y, u = y;
        }
        return u;
    };
    t_float phis[C], inputs[C], vs[C];
    double us[C];
    for (int c0 = 0; c0 < n; c0 += C)
    {
        const int len = n - c0 < C ? n - c0 : C;
        int apart = 1;
        for (int j = 0; j < len; j++)
        {
            const int i = c0 + j;
            t_float phi = fbin[i];
            t_float input = in[i];
            if (freeze) phi = phi >= 0 ? 1.0f : -1.0f, input = 0;
            uint64_t I;
            double J;
            offset(tin[i], I, J);
            // the four points, line[wi + j - I - 1 .. wi + j - I + 2], all
            // lie before the chunk's writes (at the longest delay, I the
            // line's size, the first of them wraps onto the sample before)
            apart &= I > (uint64_t)j + 2 && I < FILTERDELAY_SIZE;
            if (!apart) break;
            r = (wi + j - I) & FILTERDELAY_MASK;
            vs[j] = read(r, J);
            phis[j] = phi, inputs[j] = input;
        }
        if (apart)
        {
            for (int j = 0; j < len; j++) us[j] = filter(vs[j], phis[j]);
            filterdelay_atans<V3>(us, len);
            for (int j = 0; j < len; j++)
            {
                const int i = c0 + j;
                const t_float s = (t_float)us[j];
                const t_sample xin = in[i];
                line[wi] = phis[j] * s + inputs[j];
                out[i] = xin * dry + s * wet;
                wi = (wi + 1) & FILTERDELAY_MASK;
            }
            continue;
        }
        for (int i = c0; i < c0 + len; i++)
        {
            const t_sample xin = in[i];
            t_float phi = fbin[i];
            t_float input = xin;
            if (freeze) phi = phi >= 0 ? 1.0f : -1.0f, input = 0;
            uint64_t I;
            double J;
            offset(tin[i], I, J);
            r = (wi - I) & FILTERDELAY_MASK;
            const t_float u = filter(read(r, J), phi);
            const t_float s = (t_float)atan((double)u);
            line[wi] = phi * s + input;
            out[i] = xin * dry + s * wet;
            wi = (wi + 1) & FILTERDELAY_MASK;
        }
    }
    x->x_x1 = x1, x->x_x2 = x2, x->x_y1 = y1, x->x_y2 = y2;
    x->x_dcin = dcin, x->x_dcout = dcout;
    x->x_wi = wi, x->x_ri = r;
    return w + 7;
}

static void filterdelay_dsp(t_filterdelay *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(orvex::cpu_has_v3() ? filterdelay_perform<true> : filterdelay_perform<false>, 6, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
        (t_int)sp[0]->s_n);
}

static void filterdelay_clear(t_filterdelay *x)
{
    memset(x->x_line, 0, sizeof(x->x_line));
    x->x_x1 = x->x_x2 = x->x_y1 = x->x_y2 = 0;
    x->x_dcin = x->x_dcout = 0;
}

// NaN takes the bound a stray value would most plausibly mean: no filtering,
// no resonance, a dry output.
static void filterdelay_cutoff(t_filterdelay *x, t_floatarg f)
{
    x->x_cutoff = f < 20 ? 20 : (f >= 20 && f <= 20000 ? f : 20000);
}

static void filterdelay_reson(t_filterdelay *x, t_floatarg f)
{
    x->x_reson = f > 1 ? 1 : (f >= 0 ? f : 0);
}

static void filterdelay_wet(t_filterdelay *x, t_floatarg f)
{
    const double halfpi = M_PI / 2;
    x->x_theta = (t_float)(f > 1 ? halfpi : (f >= 0 ? f * halfpi : 0));
    x->x_drygain = (t_float)cos((double)x->x_theta);
    x->x_wetgain = (t_float)sin((double)x->x_theta);
}

static void filterdelay_freeze(t_filterdelay *x, t_floatarg f)
{
    x->x_freeze = f != 0;
}

// Either "delay feedback", or leading flags "-cutoff" f, "-reson" f, "-wet" f
// (other symbols skipped, as is a flag without a number after it) and then
// "delay feedback". Missing values are 0.
static void *filterdelay_new(t_symbol *, int argc, t_atom *argv)
{
    t_filterdelay *x = (t_filterdelay *)pd_new(filterdelay_class);
    x->x_sr = sys_getsr();
    filterdelay_cutoff(x, 20000);
    filterdelay_reson(x, 0);
    filterdelay_wet(x, 0.5);
    int i = 0;
    while (i < argc && argv[i].a_type == A_SYMBOL)
    {
        t_symbol *s = argv[i].a_w.w_symbol;
        bool num = i + 1 < argc && argv[i + 1].a_type == A_FLOAT;
        t_float v = num ? argv[i + 1].a_w.w_float : 0;
        if (num && s == gensym("-cutoff"))
            filterdelay_cutoff(x, v), i += 2;
        else if (num && s == gensym("-reson"))
            filterdelay_reson(x, v), i += 2;
        else if (num && s == gensym("-wet"))
            filterdelay_wet(x, v), i += 2;
        else
            i++;
    }
    t_float delay = i < argc ? atom_getfloat(argv + i) : 0;
    t_float feedback = i + 1 < argc ? atom_getfloat(argv + i + 1) : 0;
    filterdelay_coefs(x);
    x->x_timein = orvex::signal_inlet(&x->x_obj, delay);
    x->x_fbin = orvex::signal_inlet(&x->x_obj, feedback);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void filterdelay_free(t_filterdelay *x)
{
    inlet_free(x->x_timein);
    inlet_free(x->x_fbin);
}

ORVEX_EXPORT void filterdelay_tilde_setup(void)
{
    filterdelay_class = class_new(gensym("filterdelay~"), (t_newmethod)filterdelay_new,
        (t_method)filterdelay_free, sizeof(t_filterdelay), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(filterdelay_class, (t_method)filterdelay_dsp);
    orvex::signal_only_main_inlet(filterdelay_class);
    class_addmethod(filterdelay_class, (t_method)filterdelay_clear, gensym("clear"), A_NULL);
    class_addmethod(filterdelay_class, (t_method)filterdelay_cutoff, gensym("cutoff"), A_FLOAT, A_NULL);
    class_addmethod(filterdelay_class, (t_method)filterdelay_reson, gensym("reson"), A_FLOAT, A_NULL);
    class_addmethod(filterdelay_class, (t_method)filterdelay_freeze, gensym("freeze"), A_FLOAT, A_NULL);
    class_addmethod(filterdelay_class, (t_method)filterdelay_wet, gensym("wet"), A_FLOAT, A_NULL);
}
