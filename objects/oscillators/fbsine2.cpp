// fbsine2~: the feedback sine map x' = sin(im y + fb x), y' = (a y + c) mod 2 pi,
// iterated at a rate in Hz; the output holds x between iterations.
#include "orvex.h"
#include "chaos_common.h"
#include "orvex_fastmath.h"

// Runs a two-variable map under the shared rate clock and writes its first variable as the signal.
// Creation arguments and messages write the coefficients and state straight into the object; the
// perform routine loads them into locals, lets the clock decide at which samples to iterate, and
// stores phase and state back at the end of the block. The sample rate read at creation is
// replaced when the dsp method runs, before the perform routine is scheduled.
static t_class *fbsine2_class;

struct t_fbsine2
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_f;            // frequency while no signal is connected
    t_float x_sr;
    double x_phase;
    double x_im, x_fb, x_a, x_c;
    double x_x, x_y;
};

// Both results come from the old pair, so neither may be assigned early. With the creation
// defaults, x = y = 0.1 gives y = 1.1 * 0.1 + 0.5 = 0.61 and x = sin(0.11). fmod keeps the sign of
// its dividend, so a negative a y + c leaves y in (-2 pi, 0].
static inline void fbsine2_iterate(double im, double fb, double a, double c, double &x, double &y)
{
    double nx = orvex::fast_sin(im * y + fb * x);
    double ny = fmod(a * y + c, chaos::kTwoPi);
    x = nx, y = ny;
}

static t_int *fbsine2_perform(t_int *w)
{
    t_fbsine2 *x = (t_fbsine2 *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    const t_float sr = x->x_sr;
    const double im = x->x_im, fb = x->x_fb, a = x->x_a, c = x->x_c;
    double phase = x->x_phase, xv = x->x_x, yv = x->x_y;
    chaos::run_clock<false>(phase, in, n, sr, [&] { fbsine2_iterate(im, fb, a, c, xv, yv); },
        [&](int i, double) { out[i] = (t_sample)xv; });
    x->x_phase = phase, x->x_x = xv, x->x_y = yv;
    return w + 5;
}

static void fbsine2_dsp(t_fbsine2 *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(fbsine2_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
}

// im, fb, a, c; at most four atoms, a non-float ends the reading.
static void fbsine2_coeffs(t_fbsine2 *x, t_symbol *, int argc, t_atom *argv)
{
    // Checked before any slot is written, so an overlong message changes nothing, while a
    // non-float in third place still leaves new im and fb.
    if (argc > 4)
    {
        pd_error(x, "fbsine2~: 'coeffs' needs a maximum of 4 floats as arguments");
        return;
    }
    double *const slots[] = {&x->x_im, &x->x_fb, &x->x_a, &x->x_c};
    chaos::set_slots(x, argc, argv, slots, 4,
        "fbsine2~: 'coeffs' arguments needs to only contain floats", true);
}

// x and y; one float is the frequency.
static void fbsine2_list(t_fbsine2 *x, t_symbol *, int argc, t_atom *argv)
{
    // A lone float never reaches x; setting the state takes both values.
    if (chaos::list_is_frequency(argc, argv, &x->x_f)) return;
    if (argc > 2)
    {
        pd_error(x, "fbsine2~: list size needs to be = 2");
        return;
    }
    double *const slots[] = {&x->x_x, &x->x_y};
    chaos::set_slots(x, argc, argv, slots, 2, "fbsine2~: list needs to only contain floats", true);
}

static void fbsine2_clear(t_fbsine2 *x)
{
    // Phase and coefficients stay, so the next iteration gives x = 0 and y = c mod 2 pi.
    x->x_x = x->x_y = 0;
}

// frequency, im, fb, a, c, x, y: floats only.
static void *fbsine2_new(t_symbol *, int argc, t_atom *argv)
{
    t_fbsine2 *x = (t_fbsine2 *)pd_new(fbsine2_class);
    x->x_sr = sys_getsr();
    t_float a[7];
    if (!chaos::all_floats(argc, argv, a, 7))
    {
        pd_error(x, "[fbsine2~]: arguments needs to only contain floats");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    // Only the first argc entries of a are filled, hence the test before each read. Half the
    // sample rate steps the phase by 0.5, one iteration every second sample.
    x->x_f = argc > 0 ? a[0] : x->x_sr / 2;
    x->x_im = argc > 1 ? a[1] : 1.0;
    x->x_fb = argc > 2 ? a[2] : 0.1;
    x->x_a = argc > 3 ? a[3] : 1.1;
    x->x_c = argc > 4 ? a[4] : 0.5;
    x->x_x = argc > 5 ? a[5] : 0.1;
    x->x_y = argc > 6 ? a[6] : 0.1;
    // Needs x_f set first. At 0 Hz the map iterates once, then holds.
    x->x_phase = chaos::clock_start(x->x_f);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void fbsine2_tilde_setup(void)
{
    fbsine2_class = class_new(gensym("fbsine2~"), (t_newmethod)fbsine2_new, 0,
        sizeof(t_fbsine2), CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(fbsine2_class, t_fbsine2, x_f);
    orvex::add_dsp(fbsine2_class, (t_method)fbsine2_dsp);
    class_addlist(fbsine2_class, (t_method)fbsine2_list);
    class_addmethod(fbsine2_class, (t_method)fbsine2_coeffs, gensym("coeffs"), A_GIMME, A_NULL);
    class_addmethod(fbsine2_class, (t_method)fbsine2_clear, gensym("clear"), A_NULL);
}
