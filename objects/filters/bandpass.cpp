// bandpass~: two-pole band-pass with 0 dB peak gain; resonance as Q or as a
// bandwidth in octaves ("-bw").
#include "orvex_biquad.h"
#include "orvex_simd.h"

// Plugs the band-pass numerator into the shared orvex::band_* templates, which receive each dsp
// call, message and creation argument list. Only the numerator and the names are particular to
// this object. Each template that takes the formula must get this same one, or the coefficients
// would differ between calls.
static t_class *bandpass_class;

typedef orvex::band_object t_bandpass;

// b0 = alpha / (1 + alpha), b2 = -b0; there is no x1 term.
static void bandpass_numerator(double *c, double q, double alpha, double cosw, double inv)
{
    (void)q, (void)cosw;
    c[0] = alpha * inv;
    c[1] = 0.0;
    // Needs c[0] already set. The opposite outer terms cancel at 0 Hz and at Nyquist, so both are
    // blocked: alpha = 0.25 gives inv = 0.8 and c = 0.2, 0, -0.2.
    c[2] = -c[0];
}

template <bool V3>
ORVEX_BODY t_int *bandpass_body(t_int *w)
{
    return orvex::band_perform<bandpass_numerator, V3>(w);
}

ORVEX_PERFORM_VARIANTS_T(bandpass_perform, bandpass_body)

static void bandpass_dsp(t_bandpass *x, t_signal **sp)
{
    orvex::band_dsp<bandpass_numerator>(x, sp, ORVEX_PERFORM(bandpass_perform));
}

static void bandpass_clear(t_bandpass *x) { orvex::band_clear(x); }
static void bandpass_bypass(t_bandpass *x, t_floatarg f) { orvex::band_bypass(x, f); }
static void bandpass_q(t_bandpass *x) { orvex::band_set_mode<bandpass_numerator>(x, 0); }
static void bandpass_bw(t_bandpass *x) { orvex::band_set_mode<bandpass_numerator>(x, 1); }

static void *bandpass_new(t_symbol *, int argc, t_atom *argv)
{
    return orvex::band_new<bandpass_numerator>(bandpass_class, "bandpass~", argc, argv, false, 1);
}

ORVEX_EXPORT void bandpass_tilde_setup(void)
{
    // A_GIMME passes the creation arguments on unparsed, so "-bw" reaches band_new as a symbol.
    // The 0 registers no free method.
    bandpass_class = class_new(gensym("bandpass~"), (t_newmethod)bandpass_new, 0,
        sizeof(t_bandpass), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(bandpass_class, (t_method)bandpass_dsp);
    orvex::signal_only_main_inlet(bandpass_class);
    class_addmethod(bandpass_class, (t_method)bandpass_clear, gensym("clear"), A_NULL);
    class_addmethod(bandpass_class, (t_method)bandpass_bypass, gensym("bypass"), A_DEFFLOAT, A_NULL);
    class_addmethod(bandpass_class, (t_method)bandpass_q, gensym("q"), A_NULL);
    class_addmethod(bandpass_class, (t_method)bandpass_bw, gensym("bw"), A_NULL);
}
