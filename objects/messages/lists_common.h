// The list an inlet of lace or merge holds: a heap copy, replaced whole by
// every new list.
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
