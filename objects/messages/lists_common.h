// The inlets of lace and merge: one proxy per inlet, each holding a list (a
// heap copy, replaced whole by every new list); the leftmost sends.
#pragma once

#include "orvex.h"
#include "names_common.h"

struct t_lists_store
{
    t_atom *l_vec;
    int l_n;
};

static inline void lists_store_free(t_lists_store *l)
{
    names_free(l->l_vec, l->l_n);
    l->l_vec = nullptr;
    l->l_n = 0;
}

// Replaces the held list by a copy of sel (when not null) followed by the
// atoms. A list too long to be copied leaves the inlet empty.
static inline void lists_store_set(t_lists_store *l, t_symbol *sel, int argc, const t_atom *argv)
{
    lists_store_free(l);
    size_t n = (size_t)(argc > 0 ? argc : 0) + (sel ? 1 : 0);
    if (n == 0 || n > kNamesMaxAtoms) return;
    t_atom *v = (t_atom *)getbytes(n * sizeof(t_atom));
    if (!v) return;
    if (sel) SETSYMBOL(v, sel);
    if (argc > 0) memcpy(v + (sel ? 1 : 0), argv, (size_t)argc * sizeof(t_atom));
    l->l_vec = v;
    l->l_n = (int)n;
}

// One inlet of the owner: its place and the list held there.
template <class Owner>
struct t_lists_inlet
{
    t_pd i_pd;
    Owner *i_owner;
    int i_index;
    t_lists_store i_list; // the list held here (empty at creation)
    int i_trigger;        // the leftmost inlet sends
};

// n inlets of class c on the owner, left to right, holding nothing; null
// when they cannot be allocated.
template <class Owner>
static inline t_lists_inlet<Owner> *lists_inlets_new(Owner *x, t_class *c, int n)
{
    t_lists_inlet<Owner> *v =
        (t_lists_inlet<Owner> *)getbytes((size_t)n * sizeof(t_lists_inlet<Owner>));
    if (!v) return nullptr;
    for (int i = 0; i < n; i++)
    {
        t_lists_inlet<Owner> *in = v + i;
        in->i_pd = c;
        in->i_owner = x;
        in->i_index = i;
        in->i_trigger = i == 0;
        inlet_new(&x->x_obj, &in->i_pd, 0, 0);
    }
    return v;
}

template <class Owner>
static inline void lists_inlets_free(t_lists_inlet<Owner> *v, int n)
{
    if (!v) return;
    for (int i = 0; i < n; i++) lists_store_free(&v[i].i_list);
    freebytes(v, (size_t)n * sizeof(t_lists_inlet<Owner>));
}
