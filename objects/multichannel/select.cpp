// select~: passes one of several multichannel inputs, chosen by number from
// 1; a number above the input count picks the last input, one below 1
// silences the outlet. The choice takes effect at once, without a crossfade.
#include "orvex.h"
#include "plumbing_common.h"

static t_class *select_class;

typedef struct _select
{
    t_object x_obj;
    int x_nin;              // number of inputs, at least 1
    int x_sel;              // selected input, from 1
} t_select;

static void select_dsp(t_select *x, t_signal **sp)
{
    int nin = x->x_nin;
    int k = x->x_sel < nin ? x->x_sel : nin;
    t_signal **out = &sp[nin];
    if (k < 1)
    {
        signal_setmultiout(out, 1);
        dsp_add_zero((*out)->s_vec, (*out)->s_n);
        return;
    }
    t_sample *in = sp[k - 1]->s_vec;
    int len = sp[k - 1]->s_n * sp[k - 1]->s_nchans;
    signal_setmultiout(out, sp[k - 1]->s_nchans);
    // two distinct signals never partly overlap: the outlet either has the
    // input's own memory or memory of its own
    if ((*out)->s_vec != in) dsp_add_copy(in, (*out)->s_vec, len);
}

static void select_float(t_select *x, t_floatarg f)
{
    x->x_sel = plumbing::trunc_int(f);
    canvas_update_dsp();
}

// The input count is held between 1 and 4096.
static void *select_new(t_symbol *s, int argc, t_atom *argv)
{
    (void)s;
    t_select *x = (t_select *)pd_new(select_class);
    t_float fn = argc > 0 ? atom_getfloat(argv) : 2;
    x->x_nin = orvex::clip_count(fn, 1, orvex::kMaxPorts);
    x->x_sel = argc > 1 ? plumbing::trunc_int(atom_getfloat(argv + 1)) : 0;
    for (int i = 1; i < x->x_nin; i++) orvex::signal_inlet(&x->x_obj, 0);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void select_tilde_setup(void)
{
    select_class = class_new(gensym("select~"), (t_newmethod)select_new, 0, sizeof(t_select),
        CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(select_class, (t_method)select_dsp);
    orvex::signal_only_main_inlet(select_class);
    class_addfloat(select_class, (t_method)select_float);
}
