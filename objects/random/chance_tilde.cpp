// chance~: every impulse of the input (the first non-zero sample after a
// zero) goes, with its height, to one outlet chosen at random, either with a
// percentage (two outlets) or with weights (one outlet per weight). The rest
// of a run of non-zero samples is not passed on.
#include "randctl_common.h"

static t_class *chance_tilde_class;

struct t_chance_tilde
{
    t_object x_obj;
    t_random_state x_rstate;
    int x_id;
    int x_n;                // outlets
    t_float *x_bound;       // running sum of the weights per outlet
    t_float x_total;
    t_float x_last;         // previous input sample
    t_sample *x_scratch;    // a copy of the input block
    int x_scratchsize;      // samples, at least 8192
    t_sample **x_outvec;    // the outlets' vectors of the current dsp
    int x_blocksize;
};

static t_int *chance_tilde_perform(t_int *w)
{
    t_chance_tilde *x = (t_chance_tilde *)w[1];
    const t_sample *in = (t_sample *)w[2];
    const int n = x->x_blocksize, nout = x->x_n;
    t_sample *buf = x->x_scratch, **outs = x->x_outvec;
    const t_float *bound = x->x_bound;
    const t_float total = x->x_total;
    // the outlets may share memory with the input
    memcpy(buf, in, (size_t)n * sizeof(t_sample));
    for (int k = 0; k < nout; k++) memset(outs[k], 0, (size_t)n * sizeof(t_sample));
    t_random_state st = x->x_rstate;
    t_float last = x->x_last;
    for (int i = 0; i < n; i++)
    {
        const t_float v = buf[i];
        if (v != 0 && last == 0)
        {
            const t_float t = (rgen_frand(&st) + 1) * total * 0.5f;
            for (int k = 0; k < nout; k++)
                if (bound[k] > t)
                {
                    outs[k][i] = v;
                    break;
                }
        }
        last = v;
    }
    x->x_rstate = st;
    x->x_last = last;
    return w + 3;
}

// The scratch block follows the block size (it never shrinks below 8192).
static void chance_tilde_dsp(t_chance_tilde *x, t_signal **sp)
{
    const int n = sp[0]->s_n;
    if (n > x->x_scratchsize)
    {
        t_sample *p = (t_sample *)resizebytes(x->x_scratch,
            (size_t)x->x_scratchsize * sizeof(t_sample), (size_t)n * sizeof(t_sample));
        if (!p)
        {
            for (int k = 0; k < x->x_n; k++) dsp_add_zero(sp[1 + k]->s_vec, n);
            return;
        }
        x->x_scratch = p;
        x->x_scratchsize = n;
    }
    x->x_blocksize = n;
    for (int k = 0; k < x->x_n; k++) x->x_outvec[k] = sp[1 + k]->s_vec;
    dsp_add(chance_tilde_perform, 2, x, sp[0]->s_vec);
}

// New weights (two or more atoms, and only with three or more outlets):
// the total starts again at 0, a non-float counts as 0, bounds past the list
// keep their values.
static void chance_tilde_list(t_chance_tilde *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc < 2 || x->x_n < 3) return;
    x->x_total = 0;
    for (int k = 0; k < x->x_n && k < argc; k++) x->x_bound[k] = x->x_total += atom_getfloat(argv + k);
}

static void chance_tilde_seed(t_chance_tilde *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
}

static void chance_tilde_free(t_chance_tilde *x)
{
    if (x->x_bound) freebytes(x->x_bound, (size_t)x->x_n * sizeof(t_float));
    if (x->x_outvec) freebytes(x->x_outvec, (size_t)x->x_n * sizeof(t_sample *));
    if (x->x_scratch) freebytes(x->x_scratch, (size_t)x->x_scratchsize * sizeof(t_sample));
}

// No atom: two outlets at 50 %. One atom: two outlets with that percentage.
// More: an optional "-seed" v first, then the same rules for the rest, or
// one weight (a symbol counts as 0) and one outlet per atom, at most
// kMaxOutlets (further weights are ignored).
static void *chance_tilde_new(t_symbol *, int argc, t_atom *argv)
{
    t_chance_tilde *x = (t_chance_tilde *)pd_new(chance_tilde_class);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, nullptr, x->x_id);
    if (argc >= 2 && argv[0].a_type == A_SYMBOL && argv[0].a_w.w_symbol == gensym("-seed"))
    {
        rgen_seed_by_value(&x->x_rstate, nullptr, &argv[1], x->x_id);
        argc -= 2, argv += 2;
    }
    const bool two = argc < 2;
    x->x_n = two ? 2 : argc < randctl::kMaxOutlets ? argc : randctl::kMaxOutlets;
    x->x_bound = (t_float *)getbytes((size_t)x->x_n * sizeof(t_float));
    x->x_outvec = (t_sample **)getbytes((size_t)x->x_n * sizeof(t_sample *));
    x->x_scratchsize = 8192;
    x->x_scratch = (t_sample *)getbytes((size_t)x->x_scratchsize * sizeof(t_sample));
    if (two)
    {
        x->x_bound[0] = argc == 1 ? atom_getfloat(argv) : 50;
        x->x_bound[1] = x->x_total = 100;
        floatinlet_new(&x->x_obj, &x->x_bound[0]);
    }
    else
        for (int k = 0; k < x->x_n; k++) x->x_bound[k] = x->x_total += atom_getfloat(argv + k);
    for (int k = 0; k < x->x_n; k++) outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void chance_tilde_setup(void)
{
    chance_tilde_class = class_new(gensym("chance~"), (t_newmethod)chance_tilde_new,
        (t_method)chance_tilde_free, sizeof(t_chance_tilde), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(chance_tilde_class, (t_method)chance_tilde_dsp);
    orvex::signal_only_main_inlet(chance_tilde_class);
    class_addlist(chance_tilde_class, (t_method)chance_tilde_list);
    class_addmethod(chance_tilde_class, (t_method)chance_tilde_seed, gensym("seed"), A_GIMME,
        A_NULL);
}
