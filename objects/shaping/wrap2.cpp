// wrap2~: wraps the input around a range from the low to the high bound
// (reversed bounds count as swapped; equal bounds give the bound): the output
// lies in [low, high), high itself mapping to low. Multichannel, channel by
// channel.
#include "shaping_math.h"

static t_class *wrap2_class;

typedef shp::bounded t_wrap2;

// At or above the low end: low + fmod(x - low, r), the remainder in double of
// the single-precision difference and range. Below it the range is added as
// often as needed to reach the low end; here in one step, as
// low + (r - fmod(low - x, r)) in double (what the additions give in exact
// arithmetic), which ends for every input. Left to us: an infinite or NaN
// input has no place in the range and gives the low bound; so does NaN as a
// bound.
static inline t_sample wrap2_of(t_sample x, t_sample lo, t_sample hi)
{
    if (lo == hi) return lo;
    const t_float mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo, r = mx - mn;
    if (!(x - x == 0)) return mn;
    // an infinite range (an infinite bound) wraps nothing: the input is held
    // within the bounds
    if (!(r - r == 0)) return x < mn ? mn : (x > mx ? mx : x);
    if (x >= mn) return (t_sample)(mn + fmod((double)(x - mn), (double)r));
    double d = fmod((double)mn - (double)x, (double)r);
    t_float y = (t_float)((double)mn + (d == 0 ? 0.0 : (double)r - d));
    return y >= mn && y < mx ? y : mn;
}

ORVEX_BODY t_int *wrap2_body(t_int *w)
{
    return shp::bounded_perform<wrap2_of>(w);
}

ORVEX_PERFORM_VARIANTS(wrap2_perform, wrap2_body)

static void wrap2_dsp(t_wrap2 *x, t_signal **sp)
{
    shp::bounded_dsp(x, sp, "wrap2~", ORVEX_PERFORM(wrap2_perform));
}

static void *wrap2_new(t_symbol *, int argc, t_atom *argv)
{
    return shp::bounded_new(wrap2_class, "wrap2~", argc, argv);
}

static void wrap2_free(t_wrap2 *x)
{
    shp::bounded_free(x);
}

ORVEX_EXPORT void wrap2_tilde_setup(void)
{
    wrap2_class = class_new(gensym("wrap2~"), (t_newmethod)wrap2_new, (t_method)wrap2_free,
        sizeof(t_wrap2), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(wrap2_class, (t_method)wrap2_dsp);
    orvex::signal_only_main_inlet(wrap2_class);
}
