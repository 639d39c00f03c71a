// phaseseq~: a list of phase points; an impulse each time the phase input
// reaches or passes the next point, which then becomes the following one.
// The right outlet shows the index of the point waited for.
#include "orvex.h"
#include "pulse_common.h"

static t_class *phaseseq_class;

struct t_phaseseq
{
    t_object x_obj;
    t_float x_in;
    t_float *x_points;      // room for kPulseMaxList points
    int x_n;
    int x_pos;
    t_float x_last;         // previous phase
};

static t_int *phaseseq_perform(t_int *w)
{
    t_phaseseq *x = (t_phaseseq *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *step = (t_sample *)w[3], *index = (t_sample *)w[4];
    const int n = (int)w[5];
    const int np = x->x_n;
    const t_float *pts = x->x_points;
    t_float p = x->x_last;
    int k = x->x_pos;
    if (np == 0)
    {
        for (int i = 0; i < n; i++) step[i] = index[i] = 0;
        x->x_last = n > 0 ? in[n - 1] : p;
        return w + 6;
    }
    for (int i = 0; i < n; i++)
    {
        const t_sample v = in[i];
        const t_float pt = pts[k];
        bool fire;
        if (fabsf(v - p) > 0.5f)
            fire = pt == 0;   // the phase wrapped
        else if (v == pt)
            fire = true;
        else if (v > p)
            fire = p < pt && pt < v;
        else
            fire = v < pt && pt < p;
        if (fire && ++k >= np) k = 0;
        step[i] = fire ? 1.0f : 0.0f;
        index[i] = (t_sample)k;
        p = v;
    }
    x->x_pos = k;
    x->x_last = p;
    return w + 6;
}

static void phaseseq_dsp(t_phaseseq *x, t_signal **sp)
{
    dsp_add(phaseseq_perform, 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, (t_int)sp[0]->s_n);
}

// New points in the same storage (the first 1024; non-numbers read as 0); no
// points leave none, and both outlets stay at 0.
static void phaseseq_set(t_phaseseq *x, t_symbol *, int argc, t_atom *argv)
{
    int n = argc > kPulseMaxList ? kPulseMaxList : argc;
    for (int i = 0; i < n; i++) x->x_points[i] = atom_getfloat(argv + i);
    x->x_n = n;
    x->x_pos = 0;
}

static void *phaseseq_new(t_symbol *s, int argc, t_atom *argv)
{
    t_phaseseq *x = (t_phaseseq *)pd_new(phaseseq_class);
    x->x_points = (t_float *)malloc(kPulseMaxList * sizeof(t_float));
    if (!x->x_points)
    {
        pd_free((t_pd *)x);
        return nullptr;
    }
    phaseseq_set(x, s, argc, argv);
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void phaseseq_free(t_phaseseq *x)
{
    free(x->x_points);
}

ORVEX_EXPORT void phaseseq_tilde_setup(void)
{
    phaseseq_class = class_new(gensym("phaseseq~"), (t_newmethod)phaseseq_new,
        (t_method)phaseseq_free, sizeof(t_phaseseq), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(phaseseq_class, (t_method)phaseseq_dsp);
    CLASS_MAINSIGNALIN(phaseseq_class, t_phaseseq, x_in);
    class_addmethod(phaseseq_class, (t_method)phaseseq_set, gensym("set"), A_GIMME, A_NULL);
}
