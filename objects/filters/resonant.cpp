// resonant~: two-pole band-pass whose peak gain equals its Q (constant skirt
// gain). The resonance is a Q, a bandwidth in octaves ("-bw") or a decay time
// in ms to fall by 60 dB ("-t60").
#include "orvex_biquad.h"
#include "orvex_simd.h"

static t_class *resonant_class;

typedef orvex::band_object t_resonant;

// b0 = Q alpha / (1 + alpha), b2 = -b0; there is no x1 term.
static void resonant_numerator(double *c, double q, double alpha, double cosw, double inv)
{
    (void)cosw;
    c[0] = q * alpha * inv;
    c[1] = 0.0;
    c[2] = -c[0];
}

template <bool V3>
ORVEX_BODY t_int *resonant_body(t_int *w)
{
    return orvex::band_perform<resonant_numerator, V3>(w);
}

ORVEX_PERFORM_VARIANTS_T(resonant_perform, resonant_body)

static void resonant_dsp(t_resonant *x, t_signal **sp)
{
    orvex::band_dsp<resonant_numerator>(x, sp, ORVEX_PERFORM(resonant_perform));
}

static void resonant_clear(t_resonant *x) { orvex::band_clear(x); }
static void resonant_bypass(t_resonant *x, t_floatarg f) { orvex::band_bypass(x, f); }
static void resonant_q(t_resonant *x) { orvex::band_set_mode<resonant_numerator>(x, 0); }
static void resonant_bw(t_resonant *x) { orvex::band_set_mode<resonant_numerator>(x, 1); }
static void resonant_t60(t_resonant *x) { orvex::band_set_mode<resonant_numerator>(x, 2); }

static void *resonant_new(t_symbol *, int argc, t_atom *argv)
{
    return orvex::band_new<resonant_numerator>(resonant_class, "resonant~", argc, argv, true, 0);
}

ORVEX_EXPORT void resonant_tilde_setup(void)
{
    resonant_class = class_new(gensym("resonant~"), (t_newmethod)resonant_new, 0,
        sizeof(t_resonant), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(resonant_class, (t_method)resonant_dsp);
    orvex::signal_only_main_inlet(resonant_class);
    class_addmethod(resonant_class, (t_method)resonant_clear, gensym("clear"), A_NULL);
    class_addmethod(resonant_class, (t_method)resonant_bypass, gensym("bypass"), A_DEFFLOAT, A_NULL);
    class_addmethod(resonant_class, (t_method)resonant_q, gensym("q"), A_NULL);
    class_addmethod(resonant_class, (t_method)resonant_bw, gensym("bw"), A_NULL);
    class_addmethod(resonant_class, (t_method)resonant_t60, gensym("t60"), A_NULL);
}
