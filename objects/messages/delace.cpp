// delace: deals the elements of a list out over its outlets in turn (the
// reverse of lace).
#include "orvex.h"
#include "names_common.h"
#include "routers_common.h"

static t_class *delace_class;

constexpr int kDelaceMin = 2;
constexpr int kDelaceMax = 512;
// Parts up to this many elements are assembled on the stack.
constexpr int kDelaceStack = 127;

struct t_delace
{
    t_object x_obj;
    int x_n;
    int x_zero; // "-z": every part is padded with 0 to the longest
    t_outlet **x_outs;
};

// Element e goes to outlet e mod n; the parts go out from the rightmost
// outlet to the leftmost.
static void delace_list(t_delace *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc == 0)
    {
        pd_error(x, "delace: no method for 'bang'");
        return;
    }
    size_t n = (size_t)x->x_n, len = (size_t)argc;
    size_t m = (len + n - 1) / n;
    names_scratch<kDelaceStack> part(m);
    if (!part.ok()) return;
    for (size_t k = n; k-- > 0;)
    {
        size_t j = 0;
        for (size_t e = k; e < len; e += n) part.vec[j++] = argv[e];
        if (x->x_zero)
            while (j < m) SETFLOAT(part.vec + j, 0), j++;
        if (j) outlet_list(x->x_outs[k], &s_list, (int)j, part.vec);
    }
}

static void delace_free(t_delace *x)
{
    routers_outlets_free(x->x_outs, x->x_n);
}

// Optionally "-z" first, then the outlet count.
static void *delace_new(t_symbol *, int argc, t_atom *argv)
{
    t_delace *x = (t_delace *)pd_new(delace_class);
    if (argc > 0 && argv[0].a_type == A_SYMBOL)
    {
        if (argv[0].a_w.w_symbol != gensym("-z"))
        {
            orvex::improper_args(x, "delace");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
        x->x_zero = 1;
        argc--, argv++;
    }
    x->x_n = orvex::clip_count(argc > 0 ? atom_getfloat(argv) : kDelaceMin, kDelaceMin,
        kDelaceMax);
    x->x_outs = routers_outlets_new(&x->x_obj, x->x_n, &s_anything);
    if (!x->x_outs)
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    return x;
}

ORVEX_EXPORT void delace_setup(void)
{
    delace_class = class_new(gensym("delace"), (t_newmethod)delace_new,
        (t_method)delace_free, sizeof(t_delace), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addlist(delace_class, (t_method)delace_list);
}
