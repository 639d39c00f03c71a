// henon~: the Henon map in one-variable form, v = 1 - a x^2 + b xp (xp the
// previous x), iterated at a rate in Hz. The output runs one value behind the
// newest one; a value beyond +-1.5 resets the map to 0.
#include "orvex.h"
#include "chaos_common.h"

static t_class *henon_class;

struct t_henon
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_f;            // frequency while no signal is connected
    t_float x_sr;
    double x_phase;
    double x_a, x_b;
    double x_x, x_xp;       // newest value and the one before, which is output
};

// v is rounded to single precision. Strictly inside +-1.5 the map moves on;
// beyond it both values reset to 0; exactly +-1.5 leaves them as they are.
static inline void henon_iterate(double a, double b, double &x, double &xp)
{
    double v = (t_float)(1 - a * x * x + b * xp);
    if (v > 1.5 || v < -1.5)
        x = xp = 0;
    else if (v > -1.5 && v < 1.5)
        xp = x, x = v;
}

static t_int *henon_perform(t_int *w)
{
    t_henon *x = (t_henon *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    const t_float sr = x->x_sr;
    const double a = x->x_a, b = x->x_b;
    double phase = x->x_phase, xv = x->x_x, xp = x->x_xp;
    chaos::run_clock<false>(phase, in, n, sr, [&] { henon_iterate(a, b, xv, xp); },
        [&](int i, double) { out[i] = (t_sample)xp; });
    x->x_phase = phase, x->x_x = xv, x->x_xp = xp;
    return w + 5;
}

static void henon_dsp(t_henon *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(henon_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
}

static void henon_coeffs(t_henon *x, t_floatarg a, t_floatarg b)
{
    x->x_a = a, x->x_b = b;
}

// x and the previous x; one float is the frequency.
static void henon_list(t_henon *x, t_symbol *, int argc, t_atom *argv)
{
    if (chaos::list_is_frequency(argc, argv, &x->x_f)) return;
    if (argc != 2)
    {
        pd_error(x, "henon~: list size needs to be = 2");
        return;
    }
    double *const slots[] = {&x->x_x, &x->x_xp};
    chaos::set_slots(x, argc, argv, slots, 2, "henon~: list needs to only contain floats", false);
}

// frequency, a, b, x, previous x: floats from the front.
static void *henon_new(t_symbol *, int argc, t_atom *argv)
{
    t_henon *x = (t_henon *)pd_new(henon_class);
    x->x_sr = sys_getsr();
    // the defaults are single-precision values, like the arguments
    t_float a[5] = {x->x_sr / 2, 1.4f, 0.3f, 0, 0};
    osc::leading_floats(argc, argv, a, 5);
    x->x_f = a[0];
    x->x_a = a[1], x->x_b = a[2];
    x->x_x = a[3], x->x_xp = a[4];
    x->x_phase = chaos::clock_start(x->x_f);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void henon_tilde_setup(void)
{
    henon_class = class_new(gensym("henon~"), (t_newmethod)henon_new, 0, sizeof(t_henon),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(henon_class, t_henon, x_f);
    orvex::add_dsp(henon_class, (t_method)henon_dsp);
    class_addlist(henon_class, (t_method)henon_list);
    class_addmethod(henon_class, (t_method)henon_coeffs, gensym("coeffs"), A_DEFFLOAT,
        A_DEFFLOAT, A_NULL);
}
