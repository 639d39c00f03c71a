// wrap2: wraps a number into the range between two bounds (the low one
// included, the high one excluded). Equal bounds give the bound.
#include "orvex.h"
#include "bounds_common.h"

static t_class *wrap2_class;

typedef bounds::t_bounded t_wrap2;

// Below the range, the range is added until the value reaches it; one step
// at a time while that ends within a few thousand steps, otherwise (a value
// far below, where a step could even be lost in its rounding and the adding
// never end) by the same remainder taken at once. NaN passes through.
static inline t_float wrap2_of(t_float x, t_float lo, t_float hi)
{
    if (lo == hi) return lo;
    const t_float mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo, r = mx - mn;
    if (x >= mn && x < mx) return x;
    // the difference in single precision, its remainder exact, the sum rounded once
    if (x >= mx) return (t_float)((double)mn + fmod((double)(x - mn), (double)r));
    if (x < mn)
    {
        if ((mn - x) / r <= 2048.0f)
        {
            t_float v = x;
            for (int k = 0; v < mn && k < 4096; k++) v += r;
            return v;
        }
        double m = fmod((double)x - (double)mn, (double)r);
        if (m < 0) m += (double)r;
        return (t_float)((double)mn + m);
    }
    return x;
}

static void wrap2_list(t_wrap2 *x, t_symbol *, int argc, t_atom *argv)
{
    bounds::list(x, argc, argv, wrap2_of);
}

static void wrap2_set(t_wrap2 *x, t_floatarg f)
{
    x->x_in = f;
}

static void *wrap2_new(t_symbol *, int argc, t_atom *argv)
{
    t_wrap2 *x = (t_wrap2 *)pd_new(wrap2_class);
    if (!bounds::args(x, "wrap2", argc, argv))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    bounds::inlets(x);
    return x;
}

ORVEX_EXPORT void wrap2_setup(void)
{
    wrap2_class = class_new(gensym("wrap2"), (t_newmethod)wrap2_new, 0, sizeof(t_wrap2),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addlist(wrap2_class, (t_method)wrap2_list);
    class_addmethod(wrap2_class, (t_method)wrap2_set, gensym("set"), A_FLOAT, A_NULL);
}
