// unmerge: cuts a list into groups of a settable size, one group per
// outlet, with a last outlet for the rest.
#include "orvex.h"
#include "names_common.h"
#include "routers_common.h"

static t_class *unmerge_class;

constexpr int kUnmergeMin = 2;
constexpr int kUnmergeMax = 512;
constexpr int kUnmergeStack = 128;

struct t_unmerge
{
    t_object x_obj;
    int x_n;            // groups
    t_float x_size;     // group size, written by the right inlet
    t_outlet **x_outs;  // n + 1: the groups, then the rest
};

// A group: one element as a float (or, at the rest outlet, a symbol), else
// a list; nothing when its first element is neither a float nor a symbol.
static void unmerge_group(t_outlet *o, bool rest, int n, t_atom *v)
{
    if (v->a_type != A_FLOAT && v->a_type != A_SYMBOL) return;
    if (n == 1 && v->a_type == A_FLOAT)
        outlet_float(o, v->a_w.w_float);
    else if (n == 1 && rest)
        outlet_symbol(o, v->a_w.w_symbol);
    else
        outlet_list(o, &s_list, n, v);
}

static void unmerge_list(t_unmerge *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc == 1)
    {
        if (argv->a_type == A_FLOAT)
            outlet_float(x->x_outs[0], argv->a_w.w_float);
        else if (argv->a_type == A_SYMBOL)
            outlet_symbol(x->x_outs[0], argv->a_w.w_symbol);
        return;
    }
    // the size truncated, at least 1; a huge one just leaves one group
    t_float fs = x->x_size;
    long long s = fs >= 1 ? (fs < 1e9f ? (long long)fs : 1000000000LL) : 1;
    long long len = argc, n = x->x_n;
    if (n * s < len) unmerge_group(x->x_outs[n], true, (int)(len - n * s), argv + n * s);
    for (long long k = n - 1; k >= 0; k--)
    {
        long long from = k * s;
        if (from >= len) continue;
        long long cnt = len - from < s ? len - from : s;
        unmerge_group(x->x_outs[k], false, (int)cnt, argv + from);
    }
}

// An anything message is cut with its selector as the first element.
static void unmerge_anything(t_unmerge *x, t_symbol *s, int argc, t_atom *argv)
{
    names_scratch<kUnmergeStack> v((size_t)argc + 1);
    if (!v.ok()) return;
    SETSYMBOL(v.vec, s);
    if (argc > 0) memcpy(v.vec + 1, argv, (size_t)argc * sizeof(t_atom));
    unmerge_list(x, &s_list, argc + 1, v.vec);
}

static void unmerge_free(t_unmerge *x)
{
    routers_outlets_free(x->x_outs, x->x_n + 1);
}

// None, or one or two floats: the group count and the group size; three or
// more arguments are ignored.
static void *unmerge_new(t_symbol *, int argc, t_atom *argv)
{
    t_unmerge *x = (t_unmerge *)pd_new(unmerge_class);
    t_float n = kUnmergeMin, size = 0;
    if (argc == 1 || argc == 2)
    {
        for (int i = 0; i < argc; i++)
            if (argv[i].a_type != A_FLOAT)
            {
                orvex::improper_args(x, "unmerge");
                pd_free(&x->x_obj.ob_pd);
                return nullptr;
            }
        n = argv[0].a_w.w_float;
        if (argc == 2) size = argv[1].a_w.w_float;
    }
    x->x_n = orvex::clip_count(n, kUnmergeMin, kUnmergeMax);
    x->x_size = size;
    floatinlet_new(&x->x_obj, &x->x_size);
    x->x_outs = routers_outlets_new(&x->x_obj, x->x_n + 1, &s_anything);
    if (!x->x_outs)
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    return x;
}

ORVEX_EXPORT void unmerge_setup(void)
{
    unmerge_class = class_new(gensym("unmerge"), (t_newmethod)unmerge_new,
        (t_method)unmerge_free, sizeof(t_unmerge), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addlist(unmerge_class, (t_method)unmerge_list);
    class_addanything(unmerge_class, (t_method)unmerge_anything);
}
