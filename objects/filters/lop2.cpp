// lop2~: one-pole low-pass with an added zero at the Nyquist frequency,
// cutoff at audio rate.
#include "orvex_biquad.h"
#include "orvex_simd.h"

static t_class *lop2_class;

struct t_lop2
{
    t_object x_obj;
    t_inlet *x_freq_in;
    t_outlet *x_out;
    t_float x_nyq;
    double x_pi_over_nyq;
    double x_freq;          // cutoff the coefficients were computed from
    double x_a0, x_a1, x_b1;
    double x_x1, x_y1;
};

// y = a0 x + a1 x1 + b1 y1. Below w = 0 the output holds (a cutoff sample
// below zero holds the output too, like 0 Hz); above w = 2 the input passes.
// Branch-free, so that a block of them vectorises.
static inline void lop2_coefs(double freq, double pi_over_nyq, double *a0, double *a1, double *b1)
{
    double w = freq * pi_over_nyq;
    double h = w < 0 ? 0.0 : (w > 2 ? 1.0 : w * 0.5);
    *a0 = h;
    *a1 = w > 2 ? 0.0 : h;
    *b1 = w < 0 ? 1.0 : (w > 2 ? 0.0 : 1.0 - w);
}

// A block whose cutoff holds at the cached value runs the bare recursion.
// Otherwise every sample's coefficients come from its cutoff (branch-free;
// they are a function of the cutoff alone, so computing them where the
// cutoff did not change gives what the cache held).
ORVEX_BODY t_int *lop2_body(t_int *w)
{
    t_lop2 *x = (t_lop2 *)w[1];
    int n = (int)w[2];
    const t_sample *in = (t_sample *)w[3], *fin = (t_sample *)w[4];
    t_sample *out = (t_sample *)w[5];
    const double pon = x->x_pi_over_nyq;
    double freq = x->x_freq, a0 = x->x_a0, a1 = x->x_a1, b1 = x->x_b1;
    double x1 = x->x_x1, y1 = x->x_y1;
    if (n > 0 && orvex::block_constant(fin, n) && (double)fin[0] == freq)
    {
        for (int i = 0; i < n; i++)
        {
            double xi = in[i];
            double y = (a0 * xi + a1 * x1) + b1 * y1;
            x1 = xi;
            y1 = y;
            out[i] = (t_sample)y;
        }
    }
    else
    {
        // the coefficients of each sample from its cutoff, off the path of
        // the recursion (which waits for one multiply-add per sample)
        for (int i = 0; i < n; i++)
        {
            lop2_coefs(fin[i], pon, &a0, &a1, &b1);
            double xi = in[i];
            double y = (a0 * xi + a1 * x1) + b1 * y1;
            x1 = xi;
            y1 = y;
            out[i] = (t_sample)y;
        }
        if (n > 0) freq = fin[n - 1];
    }
    x->x_freq = freq, x->x_a0 = a0, x->x_a1 = a1, x->x_b1 = b1;
    x->x_x1 = x1, x->x_y1 = y1;
    return w + 6;
}

ORVEX_PERFORM_VARIANTS(lop2_perform, lop2_body)

static void lop2_dsp(t_lop2 *x, t_signal **sp)
{
    if (sp[0]->s_sr * 0.5f != x->x_nyq)
    {
        x->x_nyq = sp[0]->s_sr * 0.5f;
        x->x_pi_over_nyq = M_PI / (double)x->x_nyq;
        lop2_coefs(x->x_freq, x->x_pi_over_nyq, &x->x_a0, &x->x_a1, &x->x_b1);
    }
    dsp_add(ORVEX_PERFORM(lop2_perform), 5, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec);
}

static void lop2_clear(t_lop2 *x)
{
    x->x_x1 = x->x_y1 = 0.0;
}

// One optional cutoff; anything else is ignored (lop2~ rejects nothing).
static void *lop2_new(t_symbol *, int argc, t_atom *argv)
{
    t_lop2 *x = (t_lop2 *)pd_new(lop2_class);
    t_float f = atom_getfloatarg(0, argc, argv);
    if (!(f >= 0)) f = 0;
    x->x_freq = f;
    x->x_nyq = sys_getsr() * 0.5f;
    x->x_pi_over_nyq = M_PI / (double)x->x_nyq;
    lop2_coefs(f, x->x_pi_over_nyq, &x->x_a0, &x->x_a1, &x->x_b1);
    x->x_freq_in = orvex::signal_inlet(&x->x_obj, f);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void lop2_tilde_setup(void)
{
    lop2_class = class_new(gensym("lop2~"), (t_newmethod)lop2_new, 0, sizeof(t_lop2),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(lop2_class, (t_method)lop2_dsp);
    orvex::signal_only_main_inlet(lop2_class);
    class_addmethod(lop2_class, (t_method)lop2_clear, gensym("clear"), A_NULL);
}
