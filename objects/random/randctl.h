// rand.f and rand.i are one object in two value types: on bang, n random
// values between a minimum and a maximum, as a float (n = 1) or one list.
// Range is randctl::float_range or randctl::int_range.
#pragma once

#include "randctl_common.h"

struct t_randctl
{
    t_object x_obj;
    t_outlet *x_out;
    t_random_state x_rstate;
    int x_id;
    t_float x_min;          // bound to the middle inlet
    t_float x_max;          // bound to the right inlet
    int x_n;                // values per bang, 1 .. kMaxDraws
};

template <class Range>
static void randctl_bang(t_randctl *x)
{
    const Range r(x->x_min, x->x_max);
    const int n = x->x_n;
    if (n == 1)
    {
        outlet_float(x->x_out, r.draw(&x->x_rstate));
        return;
    }
    t_atom stack[randctl::kStackAtoms];
    t_atom *at = n <= randctl::kStackAtoms ? stack : (t_atom *)getbytes(n * sizeof(t_atom));
    if (!at) return;
    for (int i = 0; i < n; i++) SETFLOAT(at + i, r.draw(&x->x_rstate));
    outlet_list(x->x_out, &s_list, n, at);
    if (at != stack) freebytes(at, n * sizeof(t_atom));
}

static inline void randctl_n(t_randctl *x, t_floatarg f)
{
    x->x_n = randctl::count(f, randctl::kMaxDraws);
}

static inline void randctl_seed(t_randctl *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
}

// Left to right: "-seed" v, "-n" k, and floats in pairs (min, then max; a
// further float starts a new pair). Flags may come anywhere.
static inline void *randctl_new(t_class *c, const char *name, int argc, t_atom *argv)
{
    t_randctl *x = (t_randctl *)pd_new(c);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, nullptr, x->x_id);
    x->x_min = 0, x->x_max = 1, x->x_n = 1;
    int nfloats = 0;
    for (int i = 0; i < argc; i++)
    {
        const t_atom *a = argv + i;
        if (a->a_type == A_FLOAT)
        {
            (nfloats++ % 2 ? x->x_max : x->x_min) = a->a_w.w_float;
            continue;
        }
        t_symbol *flag = a->a_type == A_SYMBOL ? a->a_w.w_symbol : nullptr;
        if (i + 1 < argc && flag == gensym("-seed"))
            rgen_seed_by_value(&x->x_rstate, nullptr, &argv[++i], x->x_id);
        else if (i + 1 < argc && flag == gensym("-n"))
            x->x_n = randctl::count(atom_getfloat(&argv[++i]), randctl::kMaxDraws);
        else
        {
            orvex::improper_args(x, name);
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
    }
    floatinlet_new(&x->x_obj, &x->x_min);
    floatinlet_new(&x->x_obj, &x->x_max);
    x->x_out = outlet_new(&x->x_obj, &s_anything);
    return x;
}

template <class Range>
static inline t_class *randctl_setup(const char *name, t_newmethod newfn)
{
    t_class *c = class_new(gensym(name), newfn, 0, sizeof(t_randctl), CLASS_DEFAULT, A_GIMME,
        A_NULL);
    class_addbang(c, (t_method)randctl_bang<Range>);
    class_addmethod(c, (t_method)randctl_n, gensym("n"), A_FLOAT, A_NULL);
    class_addmethod(c, (t_method)randctl_seed, gensym("seed"), A_GIMME, A_NULL);
    return c;
}
