// fold: folds a number back and forth into the range between two bounds, as
// if reflected at each bound. Equal bounds give the bound.
#include "orvex.h"
#include "bounds_common.h"

static t_class *fold_class;

typedef bounds::t_bounded t_fold;

// d: the distance beyond a bound, k: whole ranges in it, e: the rest; an
// even k reflects once from the bound passed, an odd one from the other.
// NaN passes through.
static inline t_float fold_of(t_float x, t_float lo, t_float hi)
{
    if (lo == hi) return lo;
    const t_float mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo, r = mx - mn;
    if (x > mx)
    {
        const t_float d = x - mx, k = truncf(d / r), e = d - r * k;
        return fmodf(k, 2.0f) == 0 ? mx - e : mn + e;
    }
    if (x < mn)
    {
        const t_float d = mn - x, k = truncf(d / r), e = d - k * r;
        return fmodf(k, 2.0f) == 0 ? mn + e : mx - e;
    }
    return x;
}

static void fold_list(t_fold *x, t_symbol *, int argc, t_atom *argv)
{
    bounds::list(x, argc, argv, fold_of);
}

static void fold_set(t_fold *x, t_floatarg f)
{
    x->x_in = f;
}

static void *fold_new(t_symbol *, int argc, t_atom *argv)
{
    t_fold *x = (t_fold *)pd_new(fold_class);
    if (!bounds::args(x, "fold", argc, argv))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    bounds::inlets(x);
    return x;
}

ORVEX_EXPORT void fold_setup(void)
{
    fold_class = class_new(gensym("fold"), (t_newmethod)fold_new, 0, sizeof(t_fold),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addlist(fold_class, (t_method)fold_list);
    class_addmethod(fold_class, (t_method)fold_set, gensym("set"), A_FLOAT, A_NULL);
}
