// freq.shift~: single-sideband frequency shifter. Two chains of all-pass
// sections split the input into a pair 90 degrees apart (a Hilbert pair);
// multiplied with the cosine and sine of a phase oscillator they give the
// input moved up (left) and down (right) by the shift frequency.
#include "orvex_vmath.h"

static t_class *freqshift_class;

struct freqshift_section
{
    t_float x1, x2, y1, y2;
};

struct t_freqshift
{
    t_object x_obj;
    t_inlet *x_shift_in;
    freqshift_section x_sec[4];     // branch A: 0, 1; branch B: 2, 3
    t_float x_phase;                // cycles
    t_float x_sr;
};

// y = a2 x - a1 x1 + x2 + a1 y1 - a2 y2, products in double, result as float.
static inline t_float freqshift_allpass(freqshift_section *s, double a1, double a2, t_float xin)
{
    const t_float y =
        (t_float)(a2 * xin - a1 * s->x1 + (double)s->x2 + a1 * s->y1 - a2 * s->y2);
    s->x2 = s->x1;
    s->x1 = xin;
    s->y2 = s->y1;
    s->y1 = y;
    return y;
}

// Chunk by chunk: the phase increments (a vector loop), the phases, their
// cosines and sines (the vector maths in single precision with AVX2, the C
// library's cosf and sinf in the portable variant), then the all-pass
// recursions and the outputs. None of the first three depends on the filters.
template <bool V3>
ORVEX_BODY t_int *freqshift_body(t_int *w)
{
    t_freqshift *x = (t_freqshift *)w[1];
    const int n = (int)w[2];
    const t_sample *in = (t_sample *)w[3], *sin_ = (t_sample *)w[4];
    t_sample *up = (t_sample *)w[5], *down = (t_sample *)w[6];
    freqshift_section s[4] = {x->x_sec[0], x->x_sec[1], x->x_sec[2], x->x_sec[3]};
    const t_float sr = x->x_sr;
    t_float phase = x->x_phase;
    constexpr int C = orvex::vmath::kChunk;
    t_float cs[C], ss[C], ph[C];
    for (int c0 = 0; c0 < n; c0 += C)
    {
        const int len = n - c0 < C ? n - c0 : C;
        for (int j = 0; j < len; j++)
        {
            t_float inc = sin_[c0 + j] / sr;
            inc = inc > 1 ? 1 : inc;
            inc = inc < -1 ? -1 : inc;
            ph[j] = inc == inc ? inc : 0;   // NaN shift: no movement
        }
        for (int j = 0; j < len; j++)
        {
            phase += ph[j];
            if (phase > 1) phase -= 1;
            else if (phase < 0) phase += 1;
            ph[j] = (t_float)(2 * M_PI) * phase;
        }
        orvex::vmath::sincos<V3>(ph, ss, cs, len);
        for (int j = 0; j < len; j++)
        {
            const int i = c0 + j;
            const t_sample xi = in[i];
            const t_float a = freqshift_allpass(&s[1], 0.83774, 0.06338,
                freqshift_allpass(&s[0], 1.94632, 0.94657, xi));
            const t_float b = freqshift_allpass(&s[3], 1.8685, 0.870686,
                freqshift_allpass(&s[2], -0.02569, -0.260502, xi));
            const t_float c = cs[j], sn = ss[j];
            up[i] = b * c - a * sn;
            down[i] = b * c + a * sn;
        }
    }
    for (int k = 0; k < 4; k++) x->x_sec[k] = s[k];
    x->x_phase = phase;
    return w + 7;
}

ORVEX_PERFORM_VARIANTS_T(freqshift_perform, freqshift_body)

static void freqshift_dsp(t_freqshift *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(ORVEX_PERFORM(freqshift_perform), 6, x, (t_int)sp[0]->s_n, sp[0]->s_vec,
        sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec);
}

// The filter memories go; the phase stays.
static void freqshift_clear(t_freqshift *x)
{
    memset(x->x_sec, 0, sizeof(x->x_sec));
}

static void *freqshift_new(t_floatarg shift)
{
    t_freqshift *x = (t_freqshift *)pd_new(freqshift_class);
    x->x_sr = sys_getsr();
    x->x_shift_in = orvex::signal_inlet(&x->x_obj, shift);
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_freq0x2eshift_tilde(void)
{
    freqshift_class = class_new(gensym("freq.shift~"), (t_newmethod)freqshift_new, 0,
        sizeof(t_freqshift), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(freqshift_class, (t_method)freqshift_dsp);
    orvex::signal_only_main_inlet(freqshift_class);
    class_addmethod(freqshift_class, (t_method)freqshift_clear, gensym("clear"), A_NULL);
}
