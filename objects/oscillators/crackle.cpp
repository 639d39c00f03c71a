// crackle~: the "crackle" difference equation y = |k y1 - y2 - 0.05|, one step
// per sample, with k = 1 + p taken from the parameter signal p (held to
// [1, 2]).
#include "orvex.h"
#include "chaos_common.h"
#include "orvex_simd.h"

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

// k y1 is exact in double (a product of two floats), so the stated
// (k y1 - y2) - 0.05 waits on a product and two differences per sample. The
// loop instead takes k y1 - (y2 + 0.05), whose sum is ready a sample early,
// and keeps it where its rounding to single precision is certain: the two
// values are within 2^-51 (k y1 + y2 + 0.05) of each other, and when the
// interval twice that wide around it does not round to one float (about once
// in 10^7 samples), or the state is not finite, the sample is recomputed as
// written.
template <bool V3>
ORVEX_BODY t_int *crackle_body(t_int *w)
{
    t_crackle *x = (t_crackle *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    // 0.05 in single precision, widened
    const double offset = (double)0.05f;
    // one step: the output from the two before it
    auto step = [offset](t_float p, double y1, double y2) ORVEX_LANE_FN {
        const double k = crackle_k(p);
        // samples in double: no rounding to single precision to be sure of
        if constexpr (sizeof(t_float) != sizeof(float))
            return (double)fabsf((t_float)(k * y1 - y2 - offset));
        const double c = y2 + offset;
        double d;
        if constexpr (V3)
            d = __builtin_fma(k, y1, -c);
        else
            d = k * y1 - c;
        const double tol = (k * y1 + c) * 0x1p-50;
        t_float f = (t_float)d;
        if (__builtin_expect((t_float)(d + tol) != (t_float)(d - tol), 0))
            f = (t_float)(k * y1 - y2 - offset);
        return (double)fabsf(f);
    };
    double y1 = x->x_y1, y2 = x->x_y2;
    // two samples a turn: the two states then keep their registers, with no
    // moves between them on the chain
    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const t_float p0 = in[i], p1 = in[i + 1];
        const double ya = step(p0, y1, y2);
        const double yb = step(p1, ya, y1);
        out[i] = (t_sample)ya;
        out[i + 1] = (t_sample)yb;
        y2 = ya, y1 = yb;
    }
    if (i < n)
    {
        const double y = step(in[i], y1, y2);
        out[i] = (t_sample)y;
        y2 = y1, y1 = y;
    }
    x->x_y1 = y1, x->x_y2 = y2;
    return w + 5;
}

ORVEX_PERFORM_VARIANTS_T(crackle_perform, crackle_body)

static void crackle_dsp(t_crackle *x, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(crackle_perform), 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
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
