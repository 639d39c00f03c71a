// nchs~: the channel count of the signal connected to it, sent on bang and
// each time DSP starts (the host bangs "pd-dsp-started" then).
#include "orvex.h"

static t_class *nchs_class;

struct t_nchs
{
    t_object x_obj;
    t_outlet *x_out;
    int x_nchans;           // recorded by the last dsp
};

static void nchs_dsp(t_nchs *x, t_signal **sp)
{
    x->x_nchans = sp[0]->s_nchans;
}

static void nchs_bang(t_nchs *x)
{
    outlet_float(x->x_out, x->x_nchans);
}

static void *nchs_new(void)
{
    t_nchs *x = (t_nchs *)pd_new(nchs_class);
    pd_bind(&x->x_obj.ob_pd, gensym("pd-dsp-started"));
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

static void nchs_free(t_nchs *x)
{
    pd_unbind(&x->x_obj.ob_pd, gensym("pd-dsp-started"));
}

ORVEX_EXPORT void nchs_tilde_setup(void)
{
    nchs_class = class_new(gensym("nchs~"), (t_newmethod)nchs_new, (t_method)nchs_free,
        sizeof(t_nchs), CLASS_MULTICHANNEL, A_NULL);
    orvex::add_dsp(nchs_class, (t_method)nchs_dsp);
    orvex::signal_only_main_inlet(nchs_class);
    class_addbang(nchs_class, (t_method)nchs_bang);
}
