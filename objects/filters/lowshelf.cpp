// lowshelf~: second-order low shelf (the audio-EQ shelf with slope S) with
// frequency, shelf slope and gain in dB, all at audio rate.
#include "orvex_biquad.h"
#include "orvex_simd.h"

static t_class *lowshelf_class;

struct t_lowshelf
{
    t_object x_obj;
    t_inlet *x_freq_in;
    t_inlet *x_slope_in;
    t_inlet *x_gain_in;
    t_outlet *x_out;
    t_float x_nyq;
    double x_freq, x_slope, x_gain;   // what the coefficients were computed from
    double x_a;                         // 10^(x_gain / 40), kept for sweeps of the others
    orvex::biquad x_q;
    int x_bypass;
    t_glist *x_canvas;      // where the inlets' connections are looked up
    int x_const[3];         // no signal at the frequency, slope, gain inlet (set at dsp)
};

// Shelf amplitude A from the gain in dB: 10^(gain / 40) as e^(gain ln 10 / 40),
// as the vector maths computes it over a block.
constexpr double kGainToLn = 0.057564627324851142100449786367;   // ln 10 / 40
static inline double lowshelf_amp(double gain)
{
    return exp(gain * kGainToLn);
}

// sin w and cos w from one evaluation of the frame's sine (w in cycles is
// freq / (2 nyq)), the divisions by a0 as one reciprocal.
static inline void lowshelf_coefs(double *c, double freq, double slope, double a, t_float nyq)
{
    double sinw, cosw;
    orvex_sincos2pi(freq * 0.5 / (double)nyq, &sinw, &cosw);
    double beta = sinw * sqrt((a * a + 1.0) * (1.0 / slope - 1.0) + 2.0 * a);
    double inv = 1.0 / ((a + 1.0) + (a - 1.0) * cosw + beta);
    c[0] = a * ((a + 1.0) - (a - 1.0) * cosw + beta) * inv;
    c[1] = 2.0 * a * ((a - 1.0) - (a + 1.0) * cosw) * inv;
    c[2] = a * ((a + 1.0) - (a - 1.0) * cosw - beta) * inv;
    c[3] = 2.0 * ((a - 1.0) + (a + 1.0) * cosw) * inv;
    c[4] = -((a + 1.0) + (a - 1.0) * cosw - beta) * inv;
}

// The slope is raised to 1e-6 and lowered to 1.
static inline double lowshelf_slope(double s)
{
    s = s < 1e-6 ? 1e-6 : s;   // selects, so that a loop over them vectorises
    return s > 1.0 ? 1.0 : s;
}

static void lowshelf_update(t_lowshelf *x)
{
    double c[5];
    x->x_a = lowshelf_amp(x->x_gain);
    lowshelf_coefs(c, x->x_freq, x->x_slope, x->x_a, x->x_nyq);
    x->x_q.b0 = c[0], x->x_q.b1 = c[1], x->x_q.b2 = c[2], x->x_q.a1 = c[3], x->x_q.a2 = c[4];
}

template <bool V3>
ORVEX_BODY t_int *lowshelf_body(t_int *w)
{
    t_lowshelf *x = (t_lowshelf *)w[1];
    int n = (int)w[2];
    const t_sample *in = (t_sample *)w[3], *fin = (t_sample *)w[4],
                   *sin_ = (t_sample *)w[5], *gin = (t_sample *)w[6];
    t_sample *out = (t_sample *)w[7];
    if (x->x_bypass)
    {
        orvex::copy_block(in, out, n);
        return w + 8;
    }
    const t_float nyq = x->x_nyq;
    const double lo = 0.1, hi = (double)nyq - 0.1;
    double freq = x->x_freq, slope = x->x_slope, gain = x->x_gain, a = x->x_a;
    // parameters held at the cached values all block long: the bare recursion
    if (n > 0 && (x->x_const[0] || orvex::block_constant(fin, n)) &&
        (x->x_const[1] || orvex::block_constant(sin_, n)) &&
        (x->x_const[2] || orvex::block_constant(gin, n)) && orvex::clip_freq(fin[0], lo, hi) == freq &&
        lowshelf_slope(sin_[0]) == slope && (double)gin[0] == gain)
    {
        orvex::biquad_run_fixed(&x->x_q, n, in, out);
        return w + 8;
    }
    // chunk by chunk: every sample's coefficients in vector loops (A from the
    // vector maths), then the recursion over them; they are a function of the
    // clipped parameters alone, so a sample whose parameters held still gets
    // what the cache held
    double c[5][orvex::kBandChunk], amp[orvex::kBandChunk];
    for (int c0 = 0; c0 < n; c0 += orvex::kBandChunk)
    {
        const int len = n - c0 < orvex::kBandChunk ? n - c0 : orvex::kBandChunk;
        // A from the vector maths where the gain moved; a sweep of frequency
        // or slope alone keeps the cached one
        int held = 1;
        for (int i = 0; i < len; i++) held &= (double)gin[c0 + i] == gain;
        if (held)
            for (int i = 0; i < len; i++) amp[i] = a;
        else
        {
            for (int i = 0; i < len; i++) amp[i] = (double)gin[c0 + i] * kGainToLn;
            orvex::vmath::exp<V3>(amp, amp, len);
            gain = gin[c0 + len - 1], a = amp[len - 1];
        }
        for (int i = 0; i < len; i++)
        {
            double k[5];
            lowshelf_coefs(k, orvex::clip_freq(fin[c0 + i], lo, hi), lowshelf_slope(sin_[c0 + i]),
                amp[i], nyq);
            for (int m = 0; m < 5; m++) c[m][i] = k[m];
        }
        orvex::biquad_run_coefs(&x->x_q, len, in + c0, out + c0, c);
    }
    if (n > 0) freq = orvex::clip_freq(fin[n - 1], lo, hi), slope = lowshelf_slope(sin_[n - 1]);
    x->x_freq = freq, x->x_slope = slope, x->x_gain = gain, x->x_a = a;
    return w + 8;
}

ORVEX_PERFORM_VARIANTS_T(lowshelf_perform, lowshelf_body)

static void lowshelf_dsp(t_lowshelf *x, t_signal **sp)
{
    if (sp[0]->s_sr * 0.5f != x->x_nyq)
    {
        x->x_nyq = sp[0]->s_sr * 0.5f;
        lowshelf_update(x);
    }
    // an inlet no signal reaches holds its float all block long
    for (int k = 0; k < 3; k++)
        x->x_const[k] = !orvex_magic_inlet_connection(&x->x_obj, x->x_canvas, k + 1, &s_signal);
    dsp_add(ORVEX_PERFORM(lowshelf_perform), 7, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec,
        sp[2]->s_vec, sp[3]->s_vec, sp[4]->s_vec);
}

static void lowshelf_clear(t_lowshelf *x)
{
    orvex::biquad_clear(&x->x_q);
}

static void lowshelf_bypass(t_lowshelf *x, t_floatarg f)
{
    x->x_bypass = (f != 0);
}

static void *lowshelf_new(t_symbol *, int argc, t_atom *argv)
{
    t_lowshelf *x = (t_lowshelf *)pd_new(lowshelf_class);
    t_float nums[3] = {0.1f, 1e-6f, 0.0f};
    if (orvex::parse_args(argc, argv, nums, 3, orvex::no_flags()) < 0)
    {
        orvex::improper_args(x, "lowshelf~");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_freq = nums[0];
    x->x_slope = nums[1];
    x->x_gain = nums[2];
    x->x_nyq = sys_getsr() * 0.5f;
    x->x_canvas = canvas_getcurrent();
    lowshelf_update(x);
    x->x_freq_in = orvex::signal_inlet(&x->x_obj, nums[0]);
    x->x_slope_in = orvex::signal_inlet(&x->x_obj, nums[1]);
    x->x_gain_in = orvex::signal_inlet(&x->x_obj, nums[2]);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void lowshelf_tilde_setup(void)
{
    lowshelf_class = class_new(gensym("lowshelf~"), (t_newmethod)lowshelf_new, 0,
        sizeof(t_lowshelf), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(lowshelf_class, (t_method)lowshelf_dsp);
    orvex::signal_only_main_inlet(lowshelf_class);
    class_addmethod(lowshelf_class, (t_method)lowshelf_clear, gensym("clear"), A_NULL);
    class_addmethod(lowshelf_class, (t_method)lowshelf_bypass, gensym("bypass"), A_DEFFLOAT, A_NULL);
}
