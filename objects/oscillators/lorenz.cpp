// lorenz~: the Lorenz system dx/dt = sigma (y - x), dy/dt = x (rho - z) - y,
// dz/dt = x y - beta z, advanced by one fourth-order Runge-Kutta step of size
// h per iteration at a rate in Hz. The output glides linearly from the x
// before the step to the x after it, scaled by 0.04.
#include "orvex.h"
#include "chaos_common.h"

static t_class *lorenz_class;

struct t_lorenz
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_f;            // frequency while no signal is connected
    t_float x_sr;
    double x_phase;
    double x_sigma, x_rho, x_beta, x_h;
    double x_x, x_y, x_z;
    double x_prev;          // x before the last step
    double x_diff;          // x after the last step minus x_prev
};

struct lorenz_coeffs
{
    double sigma, rho, beta, h;
};

// h times the derivative at (x, y, z) into d, and half of it into dh. Half
// of h times a value is (h / 2) times it, exactly (halving is exact in the
// normal range), so the next stage need not wait for a halving.
static inline void lorenz_slope(const lorenz_coeffs &k, double hh, double x, double y, double z,
    double *d, double *dh)
{
    const double f0 = k.sigma * (y - x), f1 = x * (k.rho - z) - y, f2 = x * y - k.beta * z;
    d[0] = k.h * f0, d[1] = k.h * f1, d[2] = k.h * f2;
    dh[0] = hh * f0, dh[1] = hh * f1, dh[2] = hh * f2;
}

static inline void lorenz_step(const lorenz_coeffs &k, double &x, double &y, double &z)
{
    const double hh = k.h * 0.5;
    double k1[3], k2[3], k3[3], k4[3], h1[3], h2[3], h3[3];
    lorenz_slope(k, hh, x, y, z, k1, h1);
    lorenz_slope(k, hh, x + h1[0], y + h1[1], z + h1[2], k2, h2);
    lorenz_slope(k, hh, x + h2[0], y + h2[1], z + h2[2], k3, h3);
    lorenz_slope(k, hh, x + k3[0], y + k3[1], z + k3[2], k4, h1);
    const double sixth = 0.1666666666666667;
    x = x + (k1[0] + 2 * k2[0] + 2 * k3[0] + k4[0]) * sixth;
    y = y + (k1[1] + 2 * k2[1] + 2 * k3[1] + k4[1]) * sixth;
    z = z + (k1[2] + 2 * k2[2] + 2 * k3[2] + k4[2]) * sixth;
}

static t_int *lorenz_perform(t_int *w)
{
    t_lorenz *x = (t_lorenz *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    const t_float sr = x->x_sr;
    const lorenz_coeffs k = {x->x_sigma, x->x_rho, x->x_beta, x->x_h};
    double phase = x->x_phase, xv = x->x_x, yv = x->x_y, zv = x->x_z;
    double prev = x->x_prev, diff = x->x_diff;
    chaos::run_clock<false>(phase, in, n, sr,
        [&] {
            prev = xv;
            lorenz_step(k, xv, yv, zv);
            diff = xv - prev;
        },
        // for negative frequencies the phase runs from 1 down to 0
        [&](int i, double ph) { out[i] = (t_sample)((prev + diff * ph) * 0.04); });
    x->x_phase = phase, x->x_x = xv, x->x_y = yv, x->x_z = zv;
    x->x_prev = prev, x->x_diff = diff;
    return w + 5;
}

static void lorenz_dsp(t_lorenz *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(lorenz_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
}

// sigma, rho, beta, h (rho before beta, unlike the creation arguments).
static void lorenz_coeffs_msg(t_lorenz *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc > 4)
    {
        pd_error(x, "lorenz~: 'coeffs' needs a maximum of 4 floats as arguments");
        return;
    }
    double *const slots[] = {&x->x_sigma, &x->x_rho, &x->x_beta, &x->x_h};
    chaos::set_slots(x, argc, argv, slots, 4,
        "lorenz~: 'coeffs' arguments needs to only contain floats", true);
}

// x, y and z; one float is the frequency.
static void lorenz_list(t_lorenz *x, t_symbol *, int argc, t_atom *argv)
{
    if (chaos::list_is_frequency(argc, argv, &x->x_f)) return;
    if (argc > 3)
    {
        pd_error(x, "[lorenz~]: list size needs to be <= 3");
        return;
    }
    double *const slots[] = {&x->x_x, &x->x_y, &x->x_z};
    chaos::set_slots(x, argc, argv, slots, 3, "lorenz~: list needs to only contain floats", true);
}

// The origin is a fixed point: the output settles at 0.
static void lorenz_clear(t_lorenz *x)
{
    x->x_x = x->x_y = x->x_z = 0;
    x->x_prev = x->x_diff = 0;
}

// frequency, sigma, beta, rho, h, x, y, z: floats only.
static void *lorenz_new(t_symbol *, int argc, t_atom *argv)
{
    t_lorenz *x = (t_lorenz *)pd_new(lorenz_class);
    x->x_sr = sys_getsr();
    t_float a[8];
    if (!chaos::all_floats(argc, argv, a, 8))
    {
        pd_error(x, "lorenz~: arguments needs to only contain floats");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_f = argc > 0 ? a[0] : x->x_sr / 2;
    x->x_sigma = argc > 1 ? a[1] : 10.0;
    x->x_beta = argc > 2 ? a[2] : 2.667;
    x->x_rho = argc > 3 ? a[3] : 28.0;
    x->x_h = argc > 4 ? a[4] : 0.05;
    x->x_x = argc > 5 ? a[5] : 0.1;
    x->x_y = argc > 6 ? a[6] : 0.0;
    x->x_z = argc > 7 ? a[7] : 0.0;
    x->x_prev = x->x_x;
    x->x_phase = chaos::clock_start(x->x_f);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void lorenz_tilde_setup(void)
{
    lorenz_class = class_new(gensym("lorenz~"), (t_newmethod)lorenz_new, 0, sizeof(t_lorenz),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(lorenz_class, t_lorenz, x_f);
    orvex::add_dsp(lorenz_class, (t_method)lorenz_dsp);
    class_addlist(lorenz_class, (t_method)lorenz_list);
    class_addmethod(lorenz_class, (t_method)lorenz_coeffs_msg, gensym("coeffs"), A_GIMME, A_NULL);
    class_addmethod(lorenz_class, (t_method)lorenz_clear, gensym("clear"), A_NULL);
}
