// sh~: sample and hold. In gate mode the output follows the input while the
// control signal is above the threshold and holds otherwise; in trigger mode
// the input is taken where the control crosses the threshold upwards. A bang
// takes it at the first sample of the next block.
#include "orvex.h"

static t_class *sh_class;

struct t_sh
{
    t_object x_obj;
    t_inlet *x_trig_in;
    t_float x_in;
    t_float x_held;
    t_float x_thresh;
    t_float x_lastg;        // previous control sample
    int x_trigger;          // 1 trigger mode, 0 gate mode
    int x_bang;
};

static t_int *sh_perform(t_int *w)
{
    t_sh *x = (t_sh *)w[1];
    const t_sample *in = (t_sample *)w[2], *g = (t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    const int n = (int)w[5];
    t_float h = x->x_held, q = x->x_lastg;
    const t_float t = x->x_thresh;
    if (x->x_bang && n > 0)
    {
        h = in[0];
        x->x_bang = 0;
    }
    if (x->x_trigger)
    {
        for (int i = 0; i < n; i++)
        {
            const t_sample v = in[i], gi = g[i];
            if (gi > t && q <= t) h = v;
            out[i] = h;
            q = gi;
        }
    }
    else
    {
        for (int i = 0; i < n; i++)
        {
            const t_sample v = in[i], gi = g[i];
            if (gi > t) h = v;
            out[i] = h;
            q = gi;
        }
    }
    x->x_held = h;
    x->x_lastg = q;
    return w + 6;
}

static void sh_dsp(t_sh *x, t_signal **sp)
{
    dsp_add(sh_perform, 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, (t_int)sp[0]->s_n);
}

static void sh_bang(t_sh *x) { x->x_bang = 1; }
static void sh_set(t_sh *x, t_floatarg f) { x->x_held = f; }
static void sh_thresh(t_sh *x, t_floatarg f) { x->x_thresh = f; }
static void sh_trigger(t_sh *x) { x->x_trigger = 1; }
static void sh_gate(t_sh *x) { x->x_trigger = 0; }

// [-tr] threshold held-value mode
static void *sh_new(t_symbol *, int argc, t_atom *argv)
{
    t_sh *x = (t_sh *)pd_new(sh_class);
    int trigger = 0;
    t_float nums[3] = {0, 0, 0};
    t_symbol *tr = gensym("-tr");
    int nread = orvex::parse_args(argc, argv, nums, 3, [&](t_symbol *s, const t_atom *, int) {
        if (s != tr) return -1;
        trigger = 1;
        return 0;
    });
    if (nread < 0)
    {
        pd_error(x, "sh~: improper args");
        pd_free((t_pd *)x);
        return nullptr;
    }
    x->x_thresh = nums[0];
    x->x_held = nums[1];
    x->x_trigger = trigger || nums[2] != 0;
    x->x_trig_in = orvex::signal_inlet(&x->x_obj, 0);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void sh_tilde_setup(void)
{
    sh_class = class_new(gensym("sh~"), (t_newmethod)sh_new, 0, sizeof(t_sh), CLASS_DEFAULT,
        A_GIMME, A_NULL);
    orvex::add_dsp(sh_class, (t_method)sh_dsp);
    CLASS_MAINSIGNALIN(sh_class, t_sh, x_in);
    class_addbang(sh_class, (t_method)sh_bang);
    class_addmethod(sh_class, (t_method)sh_set, gensym("set"), A_DEFFLOAT, A_NULL);
    class_addmethod(sh_class, (t_method)sh_thresh, gensym("thresh"), A_DEFFLOAT, A_NULL);
    class_addmethod(sh_class, (t_method)sh_trigger, gensym("trigger"), A_NULL);
    class_addmethod(sh_class, (t_method)sh_gate, gensym("gate"), A_NULL);
}
