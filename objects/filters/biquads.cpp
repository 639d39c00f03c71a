// biquads~: a cascade of up to 50 second-order sections whose coefficients
// arrive as one list (fb1 fb2 ff1 ff2 ff3 per section). All sections live in
// the instance, so a new list never allocates; the memories carry over.
#include "orvex.h"

static t_class *biquads_class;

#define BIQUADS_MAX 50

struct biquads_section
{
    double fb1, fb2, ff1, ff2, ff3;
    double x1, x2, y1, y2;
};

struct t_biquads
{
    t_object x_obj;
    t_outlet *x_out;
    int x_nsections;
    int x_bypass;
    biquads_section x_sec[BIQUADS_MAX];
};

static t_int *biquads_perform(t_int *w)
{
    t_biquads *x = (t_biquads *)w[1];
    const int n = (int)w[2];
    const t_sample *in = (t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    const int ns = x->x_nsections;
    if (x->x_bypass || ns == 0)
    {
        if (in != out) memmove(out, in, (size_t)n * sizeof(t_sample));
        return w + 5;
    }
    biquads_section *sec = x->x_sec;
    for (int i = 0; i < n; i++)
    {
        double e = in[i];
        for (int k = 0; k < ns; k++)
        {
            biquads_section *s = sec + k;
            const double y = s->ff1 * e + s->ff2 * s->x1 + s->ff3 * s->x2 + s->fb1 * s->y1 +
                s->fb2 * s->y2;
            s->x2 = s->x1;
            s->x1 = e;
            s->y2 = s->y1;
            s->y1 = y;
            e = y;
        }
        out[i] = (t_sample)e;
    }
    return w + 5;
}

static void biquads_dsp(t_biquads *x, t_signal **sp)
{
    dsp_add(biquads_perform, 4, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec);
}

// Groups of five numbers, one per section (255 atoms or more give all 50);
// a non-number reads as 0. Memories are kept.
static void biquads_list(t_biquads *x, t_symbol *, int argc, t_atom *argv)
{
    int ns = argc >= 255 ? BIQUADS_MAX : argc / 5;
    if (ns > BIQUADS_MAX) ns = BIQUADS_MAX;
    for (int k = 0; k < ns; k++)
    {
        biquads_section *s = x->x_sec + k;
        const t_atom *a = argv + 5 * k;
        s->fb1 = atom_getfloat(a);
        s->fb2 = atom_getfloat(a + 1);
        s->ff1 = atom_getfloat(a + 2);
        s->ff2 = atom_getfloat(a + 3);
        s->ff3 = atom_getfloat(a + 4);
    }
    x->x_nsections = ns;
}

static void biquads_clear(t_biquads *x)
{
    for (int k = 0; k < x->x_nsections; k++)
    {
        biquads_section *s = x->x_sec + k;
        s->x1 = s->x2 = s->y1 = s->y2 = 0.0;
    }
}

static void biquads_bypass(t_biquads *x, t_floatarg f)
{
    x->x_bypass = f != 0;
}

static void *biquads_new(void)
{
    t_biquads *x = (t_biquads *)pd_new(biquads_class);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void biquads_tilde_setup(void)
{
    biquads_class = class_new(gensym("biquads~"), (t_newmethod)biquads_new, 0,
        sizeof(t_biquads), CLASS_DEFAULT, A_NULL);
    orvex::add_dsp(biquads_class, (t_method)biquads_dsp);
    orvex::signal_only_main_inlet(biquads_class);
    class_addlist(biquads_class, (t_method)biquads_list);
    class_addmethod(biquads_class, (t_method)biquads_clear, gensym("clear"), A_NULL);
    class_addmethod(biquads_class, (t_method)biquads_bypass, gensym("bypass"), A_DEFFLOAT, A_NULL);
}
