// bandstop~: two-pole notch; resonance as Q or as a bandwidth in octaves ("-bw").
#include "orvex_biquad.h"
#include "orvex_simd.h"

// Gives the shared orvex::band_* templates a notch numerator and routes the object's creation, dsp
// and messages to them. The object record is the shared band_object itself, with no fields added
// here, so state is reached only through those templates.
static t_class *bandstop_class;

typedef orvex::band_object t_bandstop;

// b0 = b2 = 1 / (1 + alpha), b1 = -2 cos w / (1 + alpha).
static void bandstop_numerator(double *c, double q, double alpha, double cosw, double inv)
{
    (void)q, (void)alpha;
    // Equal outer terms put the zeros on the unit circle at angle w, which silences that frequency
    // completely. With alpha = 0.25 and cosw = 0.5, inv is 0.8 and c is 0.8, -0.8, 0.8.
    c[0] = inv;
    c[1] = -2.0 * cosw * inv;
    c[2] = c[0];
}

template <bool V3>
ORVEX_BODY t_int *bandstop_body(t_int *w)
{
    return orvex::band_perform<bandstop_numerator, V3>(w);
}

ORVEX_PERFORM_VARIANTS_T(bandstop_perform, bandstop_body)

static void bandstop_dsp(t_bandstop *x, t_signal **sp)
{
    orvex::band_dsp<bandstop_numerator>(x, sp, ORVEX_PERFORM(bandstop_perform));
}

static void bandstop_clear(t_bandstop *x) { orvex::band_clear(x); }
static void bandstop_bypass(t_bandstop *x, t_floatarg f) { orvex::band_bypass(x, f); }
// Mode 0 selects Q and mode 1 bandwidth; the numerator is passed along as in the perform body.
static void bandstop_q(t_bandstop *x) { orvex::band_set_mode<bandstop_numerator>(x, 0); }
static void bandstop_bw(t_bandstop *x) { orvex::band_set_mode<bandstop_numerator>(x, 1); }

static void *bandstop_new(t_symbol *, int argc, t_atom *argv)
{
    return orvex::band_new<bandstop_numerator>(bandstop_class, "bandstop~", argc, argv, false, 1);
}

ORVEX_EXPORT void bandstop_tilde_setup(void)
{
    bandstop_class = class_new(gensym("bandstop~"), (t_newmethod)bandstop_new, 0,
        sizeof(t_bandstop), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(bandstop_class, (t_method)bandstop_dsp);
    orvex::signal_only_main_inlet(bandstop_class);
    class_addmethod(bandstop_class, (t_method)bandstop_clear, gensym("clear"), A_NULL);
    // A_DEFFLOAT turns a missing argument into 0, so a bare "bypass" message acts as "bypass 0".
    class_addmethod(bandstop_class, (t_method)bandstop_bypass, gensym("bypass"), A_DEFFLOAT, A_NULL);
    class_addmethod(bandstop_class, (t_method)bandstop_q, gensym("q"), A_NULL);
    class_addmethod(bandstop_class, (t_method)bandstop_bw, gensym("bw"), A_NULL);
}
