// fold~: reflects the input back and forth between a low and a high bound
// (reversed bounds count as swapped; equal bounds give the bound).
// Multichannel, channel by channel; single precision.
#include "shaping_math.h"

static t_class *fold_class;

typedef shp::bounded t_fold;

// Beyond a bound by d = k r + e (r the range, k whole ranges): an even k
// comes back from that bound by e, an odd one from the other bound. Left to
// us: an infinite or NaN input has no place to fold to and gives the low
// bound, and the result is held within the bounds (a huge input far beyond a
// tiny range loses e to rounding). Every case is computed and the right one
// selected, without a branch, so that the loop vectorises.
static inline t_sample fold_of(t_sample x, t_sample lo, t_sample hi)
{
    const t_float mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo, r = mx - mn;
    const bool above = x > mx;
    const t_float d = above ? x - mx : mn - x;
    const t_float k = std::trunc(d / r);
    const t_float e = above ? x - mx - r * k : d - k * r;
    const bool even = k - 2.0f * std::trunc(k * 0.5f) == 0;
    t_float y = above == even ? mx - e : mn + e;
    y = y < mn ? mn : y;
    y = y > mx ? mx : y;
    y = x >= mn && x <= mx ? x : y;
    y = x - x == 0 ? y : mn;
    return lo == hi ? lo : y;
}

ORVEX_BODY t_int *fold_body(t_int *w)
{
    return shp::bounded_perform<fold_of>(w);
}

ORVEX_PERFORM_VARIANTS(fold_perform, fold_body)

static void fold_dsp(t_fold *x, t_signal **sp)
{
    shp::bounded_dsp(x, sp, "fold~", ORVEX_PERFORM(fold_perform));
}

static void *fold_new(t_symbol *, int argc, t_atom *argv)
{
    return shp::bounded_new(fold_class, "fold~", argc, argv);
}

static void fold_free(t_fold *x)
{
    shp::bounded_free(x);
}

ORVEX_EXPORT void fold_tilde_setup(void)
{
    fold_class = class_new(gensym("fold~"), (t_newmethod)fold_new, (t_method)fold_free,
        sizeof(t_fold), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(fold_class, (t_method)fold_dsp);
    orvex::signal_only_main_inlet(fold_class);
}
