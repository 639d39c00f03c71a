// standard~: the standard (Chirikov) map y' = (y + k sin x) mod 2 pi,
// x' = (x + y') mod 2 pi in [0, 2 pi), iterated at a rate in Hz; the output
// holds (x - pi) / pi.
#include "orvex.h"
#include "chaos_common.h"

static t_class *standard_class;

struct t_standard
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_f;            // frequency while no signal is connected
    t_float x_sr;
    double x_phase;
    double x_k;
    double x_x, x_y;
    double x_value;         // output of the last iteration
};

// fmod(a, 2 pi), the same value: below 2 pi in magnitude a itself, below
// 4 pi the magnitude less 2 pi (exact there) with the sign of a, beyond the
// C library's.
static inline double rem_twopi(double a)
{
    const double m = fabs(a);
    if (!(m < 2 * chaos::kTwoPi)) return fmod(a, chaos::kTwoPi);
    return m >= chaos::kTwoPi ? copysign(m - chaos::kTwoPi, a) : a;
}

static inline void standard_iterate(double k, double &x, double &y)
{
    y = rem_twopi(y + k * sin(x));
    x = rem_twopi(x + y);
    if (x < 0) x += chaos::kTwoPi;
}

static t_int *standard_perform(t_int *w)
{
    t_standard *x = (t_standard *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    const t_float sr = x->x_sr;
    const double k = x->x_k;
    double phase = x->x_phase, xv = x->x_x, yv = x->x_y, value = x->x_value;
    t_sample held = (t_sample)value;
    chaos::run_clock<false>(phase, in, n, sr,
        [&] {
            standard_iterate(k, xv, yv);
            value = (xv - chaos::kPi) * 0.3183098861837907;
            held = (t_sample)value;
        },
        [&](int i, double) { out[i] = held; });
    x->x_phase = phase, x->x_x = xv, x->x_y = yv, x->x_value = value;
    return w + 5;
}

static void standard_dsp(t_standard *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(standard_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
}

static void standard_k(t_standard *x, t_floatarg k)
{
    x->x_k = k;
}

// x and y, up to two; a non-float is skipped; one float is the frequency.
static void standard_list(t_standard *x, t_symbol *, int argc, t_atom *argv)
{
    if (chaos::list_is_frequency(argc, argv, &x->x_f)) return;
    if (argc > 2)
    {
        pd_error(x, "standard~: list size needs to be = 2");
        return;
    }
    double *const slots[] = {&x->x_x, &x->x_y};
    chaos::set_slots(x, argc, argv, slots, 2, "standard~: list needs to only contain floats",
        false);
}

// frequency, k, x, y: each position that holds a float sets its value, the
// others keep their defaults.
static void *standard_new(t_symbol *, int argc, t_atom *argv)
{
    t_standard *x = (t_standard *)pd_new(standard_class);
    x->x_sr = sys_getsr();
    x->x_f = x->x_sr / 2;
    x->x_k = 1, x->x_x = 0.5, x->x_y = 0;
    for (int i = 0; i < argc && i < 4; i++)
    {
        if (argv[i].a_type != A_FLOAT) continue;
        const t_float v = argv[i].a_w.w_float;
        if (i == 0) x->x_f = v;
        else if (i == 1) x->x_k = v;
        else if (i == 2) x->x_x = v;
        else x->x_y = v;
    }
    x->x_value = (x->x_x - chaos::kPi) * 0.3183098861837907;
    x->x_phase = chaos::clock_start(x->x_f);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void standard_tilde_setup(void)
{
    standard_class = class_new(gensym("standard~"), (t_newmethod)standard_new, 0,
        sizeof(t_standard), CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(standard_class, t_standard, x_f);
    orvex::add_dsp(standard_class, (t_method)standard_dsp);
    class_addlist(standard_class, (t_method)standard_list);
    class_addmethod(standard_class, (t_method)standard_k, gensym("k"), A_DEFFLOAT, A_NULL);
}
