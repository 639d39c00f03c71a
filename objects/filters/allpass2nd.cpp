// allpass.2nd~: second-order all-pass; resonance as Q or as a bandwidth in octaves
// ("-bw").
#include "orvex_biquad.h"
#include "orvex_simd.h"

// Supplies the all-pass numerator to the shared orvex::band_* templates and forwards creation, dsp
// and messages to them. The formula travels as a template argument, so the perform body, the dsp
// method, the mode switches and the constructor must all name the same one. Setup fills the class
// pointer before the constructor can use it.
static t_class *allpass2nd_class;

typedef orvex::band_object t_allpass2nd;

// b0 = (1 - alpha) / (1 + alpha), b1 = -2 cos w / (1 + alpha) and x2 with
// weight 1 (held as b2 so that the pass-through state drops it too).
static void allpass2nd_numerator(double *c, double q, double alpha, double cosw, double inv)
{
    (void)q;
    // An all-pass numerator is its denominator in reverse order, which keeps the gain at 1 for
    // every frequency. With alpha = 0.25 and cosw = 0.5, inv is 0.8 and c becomes 0.6, -0.8, 1.
    c[0] = (1.0 - alpha) * inv;
    c[1] = -2.0 * cosw * inv;
    c[2] = 1.0;
}

template <bool V3>
ORVEX_BODY t_int *allpass2nd_body(t_int *w)
{
    return orvex::band_perform<allpass2nd_numerator, V3>(w);
}

ORVEX_PERFORM_VARIANTS_T(allpass2nd_perform, allpass2nd_body)

static void allpass2nd_dsp(t_allpass2nd *x, t_signal **sp)
{
    orvex::band_dsp<allpass2nd_numerator>(x, sp, ORVEX_PERFORM(allpass2nd_perform));
}

static void allpass2nd_clear(t_allpass2nd *x) { orvex::band_clear(x); }
static void allpass2nd_bypass(t_allpass2nd *x, t_floatarg f) { orvex::band_bypass(x, f); }
static void allpass2nd_q(t_allpass2nd *x) { orvex::band_set_mode<allpass2nd_numerator>(x, 0); }
static void allpass2nd_bw(t_allpass2nd *x) { orvex::band_set_mode<allpass2nd_numerator>(x, 1); }

static void *allpass2nd_new(t_symbol *, int argc, t_atom *argv)
{
    return orvex::band_new<allpass2nd_numerator>(allpass2nd_class, "allpass.2nd~", argc, argv, false, 1);
}

// Pd spells a dot in an external's setup symbol as 0x2e, so this name must keep matching
// "allpass.2nd~".
ORVEX_EXPORT void setup_allpass0x2e2nd_tilde(void)
{
    allpass2nd_class = class_new(gensym("allpass.2nd~"), (t_newmethod)allpass2nd_new, 0,
        sizeof(t_allpass2nd), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(allpass2nd_class, (t_method)allpass2nd_dsp);
    orvex::signal_only_main_inlet(allpass2nd_class);
    class_addmethod(allpass2nd_class, (t_method)allpass2nd_clear, gensym("clear"), A_NULL);
    class_addmethod(allpass2nd_class, (t_method)allpass2nd_bypass, gensym("bypass"), A_DEFFLOAT, A_NULL);
    class_addmethod(allpass2nd_class, (t_method)allpass2nd_q, gensym("q"), A_NULL);
    class_addmethod(allpass2nd_class, (t_method)allpass2nd_bw, gensym("bw"), A_NULL);
}
