// merge: concatenates the lists held at its inlets; the leftmost inlet
// sends the result.
#include "orvex.h"
#include "names_common.h"
#include "lists_common.h"

static t_class *merge_class;
static t_class *merge_inlet_class;

constexpr int kMergeMin = 2;
constexpr int kMergeMax = 512;
constexpr int kMergeStack = 128;

struct t_merge;
typedef t_lists_inlet<t_merge> t_merge_inlet;

struct t_merge
{
    t_object x_obj;
    int x_n;
    size_t x_total; // atoms held by all inlets
    t_merge_inlet *x_inlets;
};

// All held lists in inlet order as one list; a bang when they are empty.
static void merge_output(t_merge *x)
{
    if (x->x_total == 0)
    {
        outlet_bang(x->x_obj.ob_outlet);
        return;
    }
    names_scratch<kMergeStack> out(x->x_total);
    if (!out.ok()) return;
    size_t j = 0;
    for (int i = 0; i < x->x_n; i++)
    {
        const t_lists_store *l = &x->x_inlets[i].i_list;
        if (l->l_n > 0) memcpy(out.vec + j, l->l_vec, (size_t)l->l_n * sizeof(t_atom));
        j += (size_t)(l->l_n > 0 ? l->l_n : 0);
    }
    outlet_list(x->x_obj.ob_outlet, &s_list, (int)j, out.vec);
}

// Replaces the inlet's list (an anything message is held with its selector
// first) and keeps the total count.
static void merge_hold(t_merge_inlet *in, t_symbol *sel, int argc, t_atom *argv)
{
    t_merge *x = in->i_owner;
    x->x_total -= (size_t)in->i_list.l_n;
    lists_store_set(&in->i_list, sel, argc, argv);
    x->x_total += (size_t)in->i_list.l_n;
    if (in->i_trigger) merge_output(x);
}

static void merge_inlet_list(t_merge_inlet *in, t_symbol *, int argc, t_atom *argv)
{
    merge_hold(in, nullptr, argc, argv);
}

static void merge_inlet_anything(t_merge_inlet *in, t_symbol *s, int argc, t_atom *argv)
{
    merge_hold(in, s, argc, argv);
}

// Messages sent to the object itself (it has no inlet of its own) act as
// at the leftmost inlet.
static void merge_list(t_merge *x, t_symbol *, int argc, t_atom *argv)
{
    merge_hold(x->x_inlets, nullptr, argc, argv);
}

static void merge_anything(t_merge *x, t_symbol *s, int argc, t_atom *argv)
{
    merge_hold(x->x_inlets, s, argc, argv);
}

static void merge_free(t_merge *x)
{
    lists_inlets_free(x->x_inlets, x->x_n);
}

// The inlet count as a first float; anything else gives 2.
static void *merge_new(t_symbol *, int argc, t_atom *argv)
{
    t_merge *x = (t_merge *)pd_new(merge_class);
    t_float n = argc > 0 && argv[0].a_type == A_FLOAT ? argv[0].a_w.w_float : kMergeMin;
    x->x_n = orvex::clip_count(n, kMergeMin, kMergeMax);
    x->x_inlets = lists_inlets_new(x, merge_inlet_class, x->x_n);
    if (!x->x_inlets)
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_list);
    return x;
}

ORVEX_EXPORT void merge_setup(void)
{
    merge_class = class_new(gensym("merge"), (t_newmethod)merge_new, (t_method)merge_free,
        sizeof(t_merge), CLASS_NOINLET, A_GIMME, A_NULL);
    class_addlist(merge_class, (t_method)merge_list);
    class_addanything(merge_class, (t_method)merge_anything);

    merge_inlet_class = class_new(gensym("merge-inlet"), 0, 0, sizeof(t_merge_inlet),
        CLASS_PD, A_NULL);
    class_addlist(merge_inlet_class, (t_method)merge_inlet_list);
    class_addanything(merge_inlet_class, (t_method)merge_inlet_anything);
}
