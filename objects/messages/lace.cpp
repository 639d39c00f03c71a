// lace: interleaves the lists held at its inlets, element by element; the
// leftmost inlet sends the result.
#include "orvex.h"
#include "names_common.h"
#include "lists_common.h"

static t_class *lace_class;
static t_class *lace_inlet_class;

constexpr int kLaceMin = 2;
constexpr int kLaceMax = 512;
constexpr int kLaceStack = 128;

struct t_lace;
typedef t_lists_inlet<t_lace> t_lace_inlet;

struct t_lace
{
    t_object x_obj;
    int x_n;
    int x_zero; // "-z": short lists are padded with 0
    t_lace_inlet *x_inlets;
};

// Element k of every inlet in turn, for k up to the longest list; a missing
// element is a 0 in zero-pad mode and left out otherwise.
static void lace_output(t_lace *x)
{
    size_t m = 0, sum = 0;
    for (int i = 0; i < x->x_n; i++)
    {
        size_t len = (size_t)x->x_inlets[i].i_list.l_n;
        if (len > m) m = len;
        sum += len;
    }
    size_t total = x->x_zero ? m * (size_t)x->x_n : sum;
    names_scratch<kLaceStack> out(total);
    if (!out.ok()) return;
    size_t j = 0;
    for (size_t k = 0; k < m; k++)
        for (int i = 0; i < x->x_n; i++)
        {
            const t_lists_store *l = &x->x_inlets[i].i_list;
            if (k < (size_t)l->l_n)
                out.vec[j++] = l->l_vec[k];
            else if (x->x_zero)
                SETFLOAT(out.vec + j, 0), j++;
        }
    outlet_list(x->x_obj.ob_outlet, &s_list, (int)j, out.vec);
}

static void lace_inlet_list(t_lace_inlet *in, t_symbol *, int argc, t_atom *argv)
{
    lists_store_set(&in->i_list, nullptr, argc, argv);
    if (in->i_trigger) lace_output(in->i_owner);
}

static void lace_inlet_anything(t_lace_inlet *in, t_symbol *s, int, t_atom *)
{
    orvex::no_method(in->i_owner, "lace", s);
}

static void lace_free(t_lace *x)
{
    lists_inlets_free(x->x_inlets, x->x_n);
}

// Any number of "-z", then at most one number: the inlet count.
static void *lace_new(t_symbol *, int argc, t_atom *argv)
{
    t_lace *x = (t_lace *)pd_new(lace_class);
    int zero = 0, nnums = 0;
    t_float n = kLaceMin;
    t_symbol *z = gensym("-z");
    for (int i = 0; i < argc; i++)
    {
        if (argv[i].a_type == A_SYMBOL && argv[i].a_w.w_symbol == z && nnums == 0)
            zero = 1;
        else if (argv[i].a_type == A_FLOAT && nnums == 0)
            n = argv[i].a_w.w_float, nnums = 1;
        else
        {
            orvex::improper_args(x, "lace");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
    }
    x->x_n = orvex::clip_count(n, kLaceMin, kLaceMax);
    x->x_zero = zero;
    x->x_inlets = lists_inlets_new(x, lace_inlet_class, x->x_n);
    if (!x->x_inlets)
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_list);
    return x;
}

ORVEX_EXPORT void lace_setup(void)
{
    lace_class = class_new(gensym("lace"), (t_newmethod)lace_new, (t_method)lace_free,
        sizeof(t_lace), CLASS_NOINLET, A_GIMME, A_NULL);

    lace_inlet_class = class_new(gensym("lace-inlet"), 0, 0, sizeof(t_lace_inlet), CLASS_PD,
        A_NULL);
    class_addlist(lace_inlet_class, (t_method)lace_inlet_list);
    class_addanything(lace_inlet_class, (t_method)lace_inlet_anything);
}
