// quad~: the general quadratic map x' = b x + a x^2 + c, iterated at a rate in
// Hz; x is held.
#include "orvex.h"
#include "chaos_common.h"

static t_class *quad_class;

struct t_quad
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_f;            // frequency while no signal is connected
    t_float x_sr;
    double x_phase;
    double x_a, x_b, x_c;
    double x_x;
};

static t_int *quad_perform(t_int *w)
{
    t_quad *x = (t_quad *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    const t_float sr = x->x_sr;
    const double a = x->x_a, b = x->x_b, c = x->x_c;
    double phase = x->x_phase, xv = x->x_x;
    chaos::run_clock<false>(phase, in, n, sr, [&] { xv = xv * b + xv * a * xv + c; },
        [&](int i, double) { out[i] = (t_sample)xv; });
    x->x_phase = phase, x->x_x = xv;
    return w + 5;
}

static void quad_dsp(t_quad *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(quad_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
}

// The floats set a, b, c and x in order (further ones are ignored); a
// non-float is skipped; one float is the frequency.
static void quad_list(t_quad *x, t_symbol *, int argc, t_atom *argv)
{
    if (chaos::list_is_frequency(argc, argv, &x->x_f)) return;
    double *const slots[] = {&x->x_a, &x->x_b, &x->x_c, &x->x_x};
    chaos::set_slots(x, argc, argv, slots, 4, "quad~: list needs to only contain floats", false);
}

// frequency, a, b, c, x: floats from the front.
static void *quad_new(t_symbol *, int argc, t_atom *argv)
{
    t_quad *x = (t_quad *)pd_new(quad_class);
    x->x_sr = sys_getsr();
    t_float a[5] = {x->x_sr / 2, 1, -1, -0.75f, 0};
    osc::leading_floats(argc, argv, a, 5);
    x->x_f = a[0];
    x->x_a = a[1], x->x_b = a[2], x->x_c = a[3];
    x->x_x = a[4];
    x->x_phase = chaos::clock_start(x->x_f);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void quad_tilde_setup(void)
{
    quad_class = class_new(gensym("quad~"), (t_newmethod)quad_new, 0, sizeof(t_quad),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(quad_class, t_quad, x_f);
    orvex::add_dsp(quad_class, (t_method)quad_dsp);
    class_addlist(quad_class, (t_method)quad_list);
}
