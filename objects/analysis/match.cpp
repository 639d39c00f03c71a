// match~: a one-sample impulse on the outlet of a listed value whenever the
// input changes to that value, and on the last outlet when it changes to
// any other value.
#include "orvex.h"

static t_class *match_class;

// Value outlets a box may ask for.
#define MATCH_MAX 4096

struct t_match
{
    t_object x_obj;
    int x_nvalues;
    t_float *x_values;
    t_sample **x_outs;      // x_nvalues + 1 outlet vectors, refreshed at dsp
    t_sample *x_in;
    t_sample *x_copy;       // the input block (an outlet may share its memory)
    int x_copysize;
    int x_n;
    t_float x_last;         // the previous block's last sample
    int x_started;
};

static t_int *match_perform(t_int *w)
{
    t_match *x = (t_match *)w[1];
    const int n = x->x_n, nv = x->x_nvalues;
    t_sample *buf = x->x_copy;
    const t_float *values = x->x_values;
    t_sample **outs = x->x_outs;
    memcpy(buf, x->x_in, (size_t)n * sizeof(t_sample));
    for (int k = 0; k <= nv; k++) memset(outs[k], 0, (size_t)n * sizeof(t_sample));
    t_float ref = x->x_last;
    // the first block after creation counts its first sample as a change
    int force = !x->x_started;
    x->x_started = 1;
    for (int i = 0; i < n; i++)
    {
        const t_float v = buf[i];
        if (v != ref || force)
        {
            force = 0;
            int hit = 0;
            for (int k = 0; k < nv; k++)
                if (v == values[k]) outs[k][i] = 1, hit = 1;
            if (!hit) outs[nv][i] = 1;
        }
        ref = v;
    }
    x->x_last = ref;
    return w + 2;
}

static void match_dsp(t_match *x, t_signal **sp)
{
    const int n = sp[0]->s_n;
    if (n > x->x_copysize)
    {
        t_sample *p = (t_sample *)resizebytes(x->x_copy, (size_t)x->x_copysize * sizeof(t_sample),
            (size_t)n * sizeof(t_sample));
        if (!p)
        {
            orvex::zero_outlets(sp, 1, x->x_nvalues + 1);
            return;
        }
        x->x_copy = p;
        x->x_copysize = n;
    }
    x->x_n = n;
    x->x_in = sp[0]->s_vec;
    for (int k = 0; k <= x->x_nvalues; k++) x->x_outs[k] = sp[k + 1]->s_vec;
    dsp_add(match_perform, 1, x);
}

// New values in order; those not given become 0, extra elements are ignored.
static void match_list(t_match *x, t_symbol *, int argc, t_atom *argv)
{
    for (int k = 0; k < x->x_nvalues; k++) x->x_values[k] = k < argc ? atom_getfloat(argv + k) : 0;
}

static void *match_new(t_symbol *, int argc, t_atom *argv)
{
    t_match *x = (t_match *)pd_new(match_class);
    int nv = argc < 1 ? 1 : (argc > MATCH_MAX ? MATCH_MAX : argc);
    x->x_nvalues = nv;
    x->x_values = (t_float *)getbytes((size_t)nv * sizeof(t_float));
    for (int k = 0; k < nv && k < argc; k++) x->x_values[k] = atom_getfloat(argv + k);
    x->x_outs = (t_sample **)getbytes((size_t)(nv + 1) * sizeof(t_sample *));
    x->x_copysize = 8192;
    x->x_copy = (t_sample *)getbytes((size_t)x->x_copysize * sizeof(t_sample));
    for (int k = 0; k <= nv; k++) outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void match_free(t_match *x)
{
    freebytes(x->x_values, (size_t)x->x_nvalues * sizeof(t_float));
    freebytes(x->x_outs, (size_t)(x->x_nvalues + 1) * sizeof(t_sample *));
    freebytes(x->x_copy, (size_t)x->x_copysize * sizeof(t_sample));
}

ORVEX_EXPORT void match_tilde_setup(void)
{
    match_class = class_new(gensym("match~"), (t_newmethod)match_new, (t_method)match_free,
        sizeof(t_match), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(match_class, (t_method)match_dsp);
    orvex::signal_only_main_inlet(match_class);
    class_addlist(match_class, (t_method)match_list);
}
