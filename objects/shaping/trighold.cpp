// trighold~: holds the input's value from each step away from 0 until the
// next one.
#include "orvex.h"
#include "orvex_simd.h"
#include "pulse_common.h"

// Samples the input on its own edges away from 0, keeping the previous input sample and the held
// value in the object between blocks so that an edge on a block boundary still counts.
static t_class *trighold_class;

struct t_trighold
{
    t_object x_obj;
    t_float x_in;
    t_float x_last;
    t_float x_held;
};

ORVEX_BODY t_int *trighold_body(t_int *w)
{
    t_trighold *x = (t_trighold *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    t_sample p = x->x_last, h = x->x_held;
    pulse_chunks(in, n, p, [&](int i0, int m, const t_sample *c) PULSE_INLINE {
        t_sample *oc = out + i0;
        if (!pulse_any_step(c, m))
        {
            // With no step in the chunk h cannot change, so the output is one constant.
            pulse_fill(oc, m, h);
            return;
        }
        for (int j = 0; j < m; j++)
        {
            const t_sample v = c[j + 1];
            // Only a nonzero sample straight after a 0 is taken: 0, 3, 5, 0, 2 after a 0 with h =
            // 0 gives 0, 3, 3, 3, 2.
            if (v != 0 && c[j] == 0) h = v;
            oc[j] = h;
        }
    });
    x->x_last = p;
    x->x_held = h;
    return w + 5;
}

ORVEX_PERFORM_VARIANTS(trighold_perform, trighold_body)

static void trighold_dsp(t_trighold *x, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(trighold_perform), 4, x, sp[0]->s_vec, sp[1]->s_vec,
        (t_int)sp[0]->s_n);
}

static void trighold_clear(t_trighold *x)
{
    // x_last is kept, so an input already away from 0 is not taken again until it has returned to
    // 0.
    x->x_held = 0;
}

static void *trighold_new(void)
{
    t_trighold *x = (t_trighold *)pd_new(trighold_class);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void trighold_tilde_setup(void)
{
    trighold_class = class_new(gensym("trighold~"), (t_newmethod)trighold_new, 0,
        sizeof(t_trighold), CLASS_DEFAULT, A_NULL);
    orvex::add_dsp(trighold_class, (t_method)trighold_dsp);
    CLASS_MAINSIGNALIN(trighold_class, t_trighold, x_in);
    class_addmethod(trighold_class, (t_method)trighold_clear, gensym("clear"), A_NULL);
}
