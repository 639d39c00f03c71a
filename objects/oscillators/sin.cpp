// sin~: the sine of a phase in cycles, sin(2 pi x), read from the shared
// sine table. Multichannel; every sample is treated alike, so the block runs
// as one vector of block size times channels.
#include "orvex.h"
#include "oscillators_common.h"

static t_class *sin_class;

struct t_sin
{
    t_object x_obj;
};

static t_int *sin_perform(t_int *w)
{
    const double *tab = orvex_sine_table();
    const t_sample *in = (t_sample *)w[1];
    t_sample *out = (t_sample *)w[2];
    const int n = (int)w[3];
    for (int i = 0; i < n; i++)
        out[i] = (t_sample)orvex_sintab_at(tab, osc::wrap_phase((double)in[i]));
    return w + 4;
}

static void sin_dsp(t_sin *x, t_signal **sp)
{
    const int nch = sp[0]->s_nchans;
    signal_setmultiout(&sp[1], nch);
    dsp_add(sin_perform, 3, sp[0]->s_vec, sp[1]->s_vec, (t_int)(sp[0]->s_n * nch));
}

static void *sin_new(void)
{
    t_sin *x = (t_sin *)pd_new(sin_class);
    init_sine_table();
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void sin_tilde_setup(void)
{
    sin_class = class_new(gensym("sin~"), (t_newmethod)sin_new, 0, sizeof(t_sin),
        CLASS_MULTICHANNEL, A_NULL);
    orvex::add_dsp(sin_class, (t_method)sin_dsp);
    orvex::signal_only_main_inlet(sin_class);
}
