// lincong~: the linear congruential map x' = (a x + c) mod m, iterated at a
// rate in Hz; the output holds 2x/m - 1. A modulus of 0 makes x NaN until a
// list sets it again.
#include "orvex.h"
#include "chaos_common.h"

static t_class *lincong_class;

struct t_lincong
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_f;            // frequency while no signal is connected
    t_float x_sr;
    double x_phase;
    double x_a, x_c, x_m;
    double x_x;
    double x_value;         // output of the last iteration
};

static t_int *lincong_perform(t_int *w)
{
    t_lincong *x = (t_lincong *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    const t_float sr = x->x_sr;
    const double a = x->x_a, c = x->x_c, m = x->x_m;
    double phase = x->x_phase, xv = x->x_x, value = x->x_value;
    chaos::run_clock<false>(phase, in, n, sr,
        [&] {
            xv = fmod(xv * a + c, m);
            value = 2 * xv / m - 1;
        },
        [&](int i, double) { out[i] = (t_sample)value; });
    x->x_phase = phase, x->x_x = xv, x->x_value = value;
    return w + 5;
}

static void lincong_dsp(t_lincong *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(lincong_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
}

// The floats set a, c, m and x in order (further ones are ignored); a
// non-float is skipped; one float is the frequency.
static void lincong_list(t_lincong *x, t_symbol *, int argc, t_atom *argv)
{
    if (chaos::list_is_frequency(argc, argv, &x->x_f)) return;
    double *const slots[] = {&x->x_a, &x->x_c, &x->x_m, &x->x_x};
    chaos::set_slots(x, argc, argv, slots, 4, "lincong~: list needs to only contain floats",
        false);
}

// frequency, a, c, m, x: floats from the front.
static void *lincong_new(t_symbol *, int argc, t_atom *argv)
{
    t_lincong *x = (t_lincong *)pd_new(lincong_class);
    x->x_sr = sys_getsr();
    // the defaults are single-precision values, like the arguments
    t_float a[5] = {x->x_sr / 2, 1.1f, 0.13f, 1, 0};
    osc::leading_floats(argc, argv, a, 5);
    x->x_f = a[0];
    x->x_a = a[1], x->x_c = a[2], x->x_m = a[3];
    x->x_x = a[4];
    x->x_value = 2 * x->x_x / x->x_m - 1;
    x->x_phase = chaos::clock_start(x->x_f);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void lincong_tilde_setup(void)
{
    lincong_class = class_new(gensym("lincong~"), (t_newmethod)lincong_new, 0,
        sizeof(t_lincong), CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(lincong_class, t_lincong, x_f);
    orvex::add_dsp(lincong_class, (t_method)lincong_dsp);
    class_addlist(lincong_class, (t_method)lincong_list);
}
