// fader~: maps a signal from 0 to 1 through a fade curve, sample by sample
// (values beyond are held at the ends).
#include "orvex.h"
#include "fades_common.h"

static t_class *fader_class;

typedef struct _fader
{
    t_object x_obj;
    t_float x_f;            // main inlet's value while nothing is connected
    int x_type;             // curve 0 to 6
} t_fader;

// One run over every channel; each sample depends on itself only.
static t_int *fader_perform(t_int *w)
{
    t_fader *x = (t_fader *)w[1];
    const int len = (int)w[2];
    const t_sample *in = (const t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    const double *curve = orvex_fade_table(x->x_type);
    for (int i = 0; i < len; i++) out[i] = (t_sample)orvex_curve_at(curve, in[i]);
    return w + 5;
}

static void fader_dsp(t_fader *x, t_signal **sp)
{
    const int n = sp[0]->s_n, nch = sp[0]->s_nchans;
    t_sample *in = sp[0]->s_vec;
    signal_setmultiout(&sp[1], nch);
    dsp_add(fader_perform, 4, x, (t_int)((size_t)n * nch), in, sp[1]->s_vec);
}

// An optional curve name; no argument is refused: a number, any other name,
// or more atoms leave "quartic" (or the name given first).
static void *fader_new(t_symbol *, int argc, t_atom *argv)
{
    init_fade_tables();
    t_fader *x = (t_fader *)pd_new(fader_class);
    x->x_type = argc > 0 && argv[0].a_type == A_SYMBOL ? fades::curve_of(argv[0].a_w.w_symbol)
                                                       : (int)ORVEX_FADE_QUARTIC;
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void fader_tilde_setup(void)
{
    fader_class = class_new(gensym("fader~"), (t_newmethod)fader_new, 0, sizeof(t_fader),
        CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(fader_class, t_fader, x_f);
    orvex::add_dsp(fader_class, (t_method)fader_dsp);
    fades::add_curve_methods<t_fader>(fader_class);
}
