// changed2~: direction of change of a signal (1 rising, -1 falling, 0
// still) on the right, and an impulse on the left whenever it starts rising
// or falling anew.
#include "orvex.h"

// Derives the direction from each sample and its predecessor, then the impulse from that direction
// and the previous one. Both predecessors stay in the object between blocks, so a ramp running
// across a block boundary gives no second impulse.
static t_class *changed2_class;

struct t_changed2
{
    t_object x_obj;
    t_float x_last;
    t_float x_dir;
};

static t_int *changed2_perform(t_int *w)
{
    t_changed2 *x = (t_changed2 *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *imp = (t_sample *)w[3], *dir = (t_sample *)w[4];
    const int n = (int)w[5];
    t_float p = x->x_last, r = x->x_dir;
    for (int i = 0; i < n; i++)
    {
        const t_sample v = in[i];
        const t_float d = v > p ? 1.0f : (v < p ? -1.0f : 0.0f);
        // A still sample resets r to 0, so movement resumed in the same direction fires again:
        // after 0, the inputs 1, 2, 2, 3 give impulses 1, 0, 0, 1.
        imp[i] = (d != 0 && d != r) ? 1.0f : 0.0f;
        dir[i] = d;
        r = d;
        p = v;
    }
    x->x_last = p;
    x->x_dir = r;
    return w + 6;
}

static void changed2_dsp(t_changed2 *x, t_signal **sp)
{
    dsp_add(changed2_perform, 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, (t_int)sp[0]->s_n);
}

static void *changed2_new(void)
{
    t_changed2 *x = (t_changed2 *)pd_new(changed2_class);
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void changed2_tilde_setup(void)
{
    changed2_class = class_new(gensym("changed2~"), (t_newmethod)changed2_new, 0,
        sizeof(t_changed2), CLASS_DEFAULT, A_NULL);
    orvex::add_dsp(changed2_class, (t_method)changed2_dsp);
    orvex::signal_only_main_inlet(changed2_class);
}
