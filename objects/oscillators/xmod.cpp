// xmod~: two sine oscillators that modulate each other. Oscillator 1 hears
// oscillator 2's previous output scaled by depth 1, oscillator 2 hears this
// sample's output of oscillator 1 scaled by depth 2. In phase mode ("-pm",
// "pm") the depths push the phases, in cycles per unit; in frequency mode
// ("fm") they push the frequencies, in Hz per unit.
#include "orvex.h"
#include "orvex_fastmath.h"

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

// One block of either mode. The products of an input with an oscillator
// output, the frequency sums and the quotients by the sample rate are single
// precision; the phases are double and run unwrapped within the block. All
// inputs of a sample are read before its outputs are written, since an
// output may share its vector with an input.
static inline void xmod_run_pm(const t_sample *in1, const t_sample *in2, const t_sample *in3,
    const t_sample *in4, t_sample *out1, t_sample *out2, int n, t_float sr,
    double &phase1, double &phase2, t_sample &y2p)
{
    for (int i = 0; i < n; i++)
    {
        const t_sample f1 = in1[i], d2 = in2[i], f2 = in3[i], d1 = in4[i];
        const t_sample push1 = d1 * y2p;
        // the argument in radians is rounded to single precision, the sine
        // taken in double
        const t_sample o1 = (t_sample)orvex::fast_sin((double)(t_float)(xmod_twopi * (phase1 + push1)));
        const t_sample push2 = d2 * o1;
        const t_sample o2 = (t_sample)orvex::fast_sin((double)(t_float)(xmod_twopi * (phase2 + push2)));
        const t_sample inc1 = f1 / sr, inc2 = f2 / sr;
        phase1 += inc1;
        phase2 += inc2;
        out1[i] = o1;
        out2[i] = o2;
        y2p = o2;
    }
}

static inline void xmod_run_fm(const t_sample *in1, const t_sample *in2, const t_sample *in3,
    const t_sample *in4, t_sample *out1, t_sample *out2, int n, t_float sr,
    double &phase1, double &phase2, t_sample &y2p)
{
    for (int i = 0; i < n; i++)
    {
        const t_sample f1 = in1[i], d2 = in2[i], f2 = in3[i], d1 = in4[i];
        // both outputs from the phases before this sample's advance
        const t_sample o1 = (t_sample)orvex::fast_sin(xmod_twopi * phase1);
        const t_sample o2 = (t_sample)orvex::fast_sin(xmod_twopi * phase2);
        const t_sample num1 = f1 + d1 * y2p, num2 = f2 + d2 * o1;
        const t_sample inc1 = num1 / sr, inc2 = num2 / sr;
        phase1 += inc1;
        phase2 += inc2;
        out1[i] = o1;
        out2[i] = o2;
        y2p = o2;
    }
}

static t_int *xmod_perform(t_int *w)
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
        xmod_run_pm(in1, in2, in3, in4, out1, out2, n, x->x_sr, phase1, phase2, y2p);
    else
        xmod_run_fm(in1, in2, in3, in4, out1, out2, n, x->x_sr, phase1, phase2, y2p);
    // fmod keeps the sign: a falling phase stays in (-1, 0]
    x->x_phase1 = fmod(phase1, 1.0);
    x->x_phase2 = fmod(phase2, 1.0);
    x->x_y2p = y2p;
    return w + 9;
}

static void xmod_dsp(t_xmod *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(xmod_perform, 8, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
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
