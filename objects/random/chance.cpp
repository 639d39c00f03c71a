// chance: on bang, a bang on one outlet chosen at random: in the two-way
// mode the left one with a percentage's probability, in the weighted mode
// each outlet with its weight's share.
#include "randctl_common.h"

static t_class *chance_class;

struct t_chance
{
    t_object x_obj;
    t_random_state x_rstate;
    int x_id;
    int x_weighted;         // weighted mode, else two-way
    t_float x_percent;      // two-way: bound to the right inlet
    t_float x_total;        // two-way: 100; weighted: the sum of the weights
    int x_n;                // outlets
    t_float *x_bound;       // weighted: running sum of the weights per outlet
    t_outlet **x_outs;
};

static void chance_bang(t_chance *x)
{
    const t_float t = (rgen_frand(&x->x_rstate) + 1) * x->x_total * 0.5f;
    if (!x->x_weighted)
    {
        outlet_bang(x->x_outs[t <= x->x_percent ? 0 : 1]);
        return;
    }
    for (int k = 0; k < x->x_n; k++)
        if (x->x_bound[k] > t)
        {
            outlet_bang(x->x_outs[k]);
            return;
        }
}

// New weights from the left (weighted mode only): the total starts again at
// 0; bounds past the list, or past its first non-float, keep their values.
static void chance_list(t_chance *x, t_symbol *, int argc, t_atom *argv)
{
    if (!x->x_weighted) return;
    x->x_total = 0;
    for (int k = 0; k < x->x_n && k < argc && argv[k].a_type == A_FLOAT; k++)
        x->x_bound[k] = x->x_total += argv[k].a_w.w_float;
}

static void chance_seed(t_chance *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
}

static void chance_free(t_chance *x)
{
    if (x->x_bound) freebytes(x->x_bound, (size_t)x->x_n * sizeof(t_float));
    if (x->x_outs) freebytes(x->x_outs, (size_t)x->x_n * sizeof(t_outlet *));
}

// No atom: two-way, 50 %. One float: two-way with that percentage (0 to 100).
// Two or more: "-seed" v pairs, then one weight, and one outlet, per float
// (at most kMaxOutlets; further weights are ignored). A "-seed" pair with no
// weight after it gives the two-way mode at 50 % rather than an object
// without outlets.
static void *chance_new(t_symbol *, int argc, t_atom *argv)
{
    t_chance *x = (t_chance *)pd_new(chance_class);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, nullptr, x->x_id);
    x->x_percent = 50;
    x->x_total = 100;
    int first = 0, nweights = 0;
    if (argc == 1)
    {
        if (argv[0].a_type != A_FLOAT)
        {
            pd_error(x, "[chance]: takes only floats as arguments");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
        const t_float p = argv[0].a_w.w_float;
        x->x_percent = p > 100 ? 100 : p >= 0 ? p : 0;
    }
    else if (argc > 1)
    {
        int i = 0;
        for (; i + 1 < argc && argv[i].a_type == A_SYMBOL && argv[i].a_w.w_symbol == gensym("-seed"); i += 2)
            rgen_seed_by_value(&x->x_rstate, nullptr, &argv[i + 1], x->x_id);
        first = i;
        for (; i < argc; i++)
            if (argv[i].a_type != A_FLOAT)
            {
                orvex::improper_args(x, "chance");
                pd_free(&x->x_obj.ob_pd);
                return nullptr;
            }
        nweights = argc - first;
    }
    if (nweights > 0)
    {
        x->x_weighted = 1;
        x->x_n = nweights < randctl::kMaxOutlets ? nweights : randctl::kMaxOutlets;
        x->x_total = 0;
    }
    else
        x->x_n = 2;
    x->x_bound = (t_float *)getbytes((size_t)x->x_n * sizeof(t_float));
    x->x_outs = (t_outlet **)getbytes((size_t)x->x_n * sizeof(t_outlet *));
    if (x->x_weighted)
        for (int k = 0; k < x->x_n; k++) x->x_bound[k] = x->x_total += argv[first + k].a_w.w_float;
    else
        floatinlet_new(&x->x_obj, &x->x_percent);
    for (int k = 0; k < x->x_n; k++) x->x_outs[k] = outlet_new(&x->x_obj, &s_bang);
    return x;
}

ORVEX_EXPORT void chance_setup(void)
{
    chance_class = class_new(gensym("chance"), (t_newmethod)chance_new, (t_method)chance_free,
        sizeof(t_chance), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addbang(chance_class, (t_method)chance_bang);
    class_addlist(chance_class, (t_method)chance_list);
    class_addmethod(chance_class, (t_method)chance_seed, gensym("seed"), A_GIMME, A_NULL);
}
