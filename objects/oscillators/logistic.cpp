// logistic~: the logistic map x' = r x (1 - x), iterated at a rate in Hz, with
// r = 3 + p taken from the parameter signal p (held to [3, 4]); the output
// holds 2x - 1.
#include "orvex.h"
#include "chaos_common.h"

static t_class *logistic_class;

struct t_logistic
{
    t_object x_obj;
    t_inlet *x_p_in;
    t_outlet *x_out;
    t_float x_f;            // frequency while no signal is connected
    t_float x_sr;
    double x_phase;
    double x_x;
};

// p below 0 gives 3, above 1 gives 4. NaN has no place in between; it is
// taken as p = 0 (r = 3), so the map stays finite.
static inline double logistic_r(t_float p)
{
    if (!(p >= 0)) return 3;
    return 3 + (double)(p < 1 ? p : 1);
}

static t_int *logistic_perform(t_int *w)
{
    t_logistic *x = (t_logistic *)w[1];
    const t_sample *in = (t_sample *)w[2], *pin = (t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    const int n = (int)w[5];
    const t_float sr = x->x_sr;
    double phase = x->x_phase, xv = x->x_x;
    for (int i = 0; i < n; i++)
    {
        const t_float f = in[i];
        const double r = logistic_r(pin[i]);
        if (chaos::clock_due(phase, f)) xv = r * xv * (1 - xv);
        out[i] = (t_sample)(2 * xv - 1);
        phase += chaos::clock_step(f, sr);
    }
    x->x_phase = phase, x->x_x = xv;
    return w + 6;
}

static void logistic_dsp(t_logistic *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(logistic_perform, 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        (t_int)sp[0]->s_n);
}

static void logistic_free(t_logistic *x)
{
    inlet_free(x->x_p_in);
}

// frequency, p: floats from the front.
static void *logistic_new(t_symbol *, int argc, t_atom *argv)
{
    t_logistic *x = (t_logistic *)pd_new(logistic_class);
    x->x_sr = sys_getsr();
    t_float a[2] = {0, 0.5f};
    osc::leading_floats(argc, argv, a, 2);
    x->x_f = a[0];
    x->x_x = 0.5;
    x->x_phase = chaos::clock_start(x->x_f);
    x->x_p_in = orvex::signal_inlet(&x->x_obj, a[1]);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void logistic_tilde_setup(void)
{
    logistic_class = class_new(gensym("logistic~"), (t_newmethod)logistic_new,
        (t_method)logistic_free, sizeof(t_logistic), CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(logistic_class, t_logistic, x_f);
    orvex::add_dsp(logistic_class, (t_method)logistic_dsp);
}
