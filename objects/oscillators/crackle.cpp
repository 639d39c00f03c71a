// crackle~: the "crackle" difference equation y = |k y1 - y2 - 0.05|, one step
// per sample, with k = 1 + p taken from the parameter signal p (held to
// [1, 2]).
#include "orvex.h"
#include "chaos_common.h"

static t_class *crackle_class;

struct t_crackle
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_f;            // parameter while no signal is connected
    double x_y1, x_y2;      // the last two outputs
};

// p below 0 gives 1, above 1 gives 2, in single precision. NaN is taken as a
// p below 0 (k = 1).
static inline t_float crackle_k(t_float p)
{
    if (!(p >= 0)) return 1;
    return 1 + (p < 1 ? p : 1);
}

static t_int *crackle_perform(t_int *w)
{
    t_crackle *x = (t_crackle *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    // 0.05 in single precision, widened
    const double offset = (double)0.05f;
    double y1 = x->x_y1, y2 = x->x_y2;
    for (int i = 0; i < n; i++)
    {
        const double k = crackle_k(in[i]);
        const double y = fabsf((t_float)(k * y1 - y2 - offset));
        out[i] = (t_sample)y;
        y2 = y1, y1 = y;
    }
    x->x_y1 = y1, x->x_y2 = y2;
    return w + 5;
}

static void crackle_dsp(t_crackle *x, t_signal **sp)
{
    dsp_add(crackle_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
}

static void crackle_clear(t_crackle *x)
{
    x->x_y1 = x->x_y2 = 0;
}

// p: the first atom, if it is a float.
static void *crackle_new(t_symbol *, int argc, t_atom *argv)
{
    t_crackle *x = (t_crackle *)pd_new(crackle_class);
    x->x_f = argc > 0 && argv[0].a_type == A_FLOAT ? argv[0].a_w.w_float : 0.5f;
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void crackle_tilde_setup(void)
{
    crackle_class = class_new(gensym("crackle~"), (t_newmethod)crackle_new, 0,
        sizeof(t_crackle), CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(crackle_class, t_crackle, x_f);
    orvex::add_dsp(crackle_class, (t_method)crackle_dsp);
    class_addmethod(crackle_class, (t_method)crackle_clear, gensym("clear"), A_NULL);
}
