// car2pol~: Cartesian to polar. Real part a (left) and imaginary part b
// (right) give the magnitude sqrt(a^2 + b^2) in single precision and the
// angle atan2(b, a) in double, in -pi..pi. Multichannel; both inputs must
// carry the same channel count.
#include "shaping_math.h"

static t_class *car2pol_tilde_class;

struct t_car2pol
{
    t_object x_obj;
};

template <bool V3>
ORVEX_BODY t_int *car2pol_body(t_int *w)
{
    const t_sample *re = (const t_sample *)w[1], *im = (const t_sample *)w[2];
    t_sample *mag = (t_sample *)w[3], *ph = (t_sample *)w[4];
    const int n = (int)w[5];
    double a[orvex::vmath::kChunk], b[orvex::vmath::kChunk];
    // both inputs of a chunk are read before either output of it is written
    for (int c0 = 0; c0 < n; c0 += orvex::vmath::kChunk)
    {
        const int len = n - c0 < orvex::vmath::kChunk ? n - c0 : orvex::vmath::kChunk;
        for (int i = 0; i < len; i++) a[i] = (t_float)re[c0 + i], b[i] = (t_float)im[c0 + i];
        for (int i = 0; i < len; i++)
        {
            const t_float fa = (t_float)a[i], fb = (t_float)b[i];
            mag[c0 + i] = sqrtf(fa * fa + fb * fb);
        }
        orvex::vmath::atan2<V3>(b, a, a, len);
        for (int i = 0; i < len; i++) ph[c0 + i] = (t_sample)a[i];
    }
    return w + 6;
}

ORVEX_PERFORM_VARIANTS_T(car2pol_perform, car2pol_body)

static void car2pol_dsp(t_car2pol *x, t_signal **sp)
{
    const int nch = sp[0]->s_nchans, nch2 = sp[1]->s_nchans, n = sp[0]->s_n;
    orvex::set_multiout(sp, 2, 2, nch);
    if (nch2 != nch)
    {
        orvex::zero_outlets(sp, 2, 2);
        pd_error(nullptr, "[car2pol~]: number of channels mismatch");
        return;
    }
    (void)x;
    dsp_add(ORVEX_PERFORM(car2pol_perform), 5, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        sp[3]->s_vec, (t_int)((size_t)n * nch));
}

static void *car2pol_new(void)
{
    t_car2pol *x = (t_car2pol *)pd_new(car2pol_tilde_class);
    orvex::signal_inlet(&x->x_obj, 0);
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void car2pol_tilde_setup(void)
{
    car2pol_tilde_class = class_new(gensym("car2pol~"), (t_newmethod)car2pol_new, 0,
        sizeof(t_car2pol), CLASS_MULTICHANNEL, A_NULL);
    orvex::add_dsp(car2pol_tilde_class, (t_method)car2pol_dsp);
    orvex::signal_only_main_inlet(car2pol_tilde_class);
}
