// rand.i~: sample-and-hold of random integers from a minimum to a maximum,
// both ends included, drawn per channel on each edge of the trigger signal
// and on every channel at the start of the next block after a bang
// (randhold.h).
#include "randhold.h"
#include "orvex_simd.h"

static t_class *randi_class;

typedef t_randhold<int64_t> t_randi;

struct randi_ops
{
    // both ends truncated to integers (random_common.h)
    static void range(t_float fmin, t_float fmax, int64_t *low, int64_t *width)
    {
        rgen_int_range(fmin, fmax, low, width);
    }
    static int64_t draw(int64_t lo, int64_t width, t_float u)
    {
        return rgen_int_draw(lo, width, u);
    }
};

ORVEX_BODY t_int *randi_body(t_int *w)
{
    return randhold_perform<int64_t, randi_ops>(w);
}

ORVEX_PERFORM_VARIANTS(randi_perform, randi_body)

static void randi_dsp(t_randi *x, t_signal **sp)
{
    randhold_dsp(x, sp, "rand.i~", ORVEX_PERFORM(randi_perform));
}

static void randi_bang(t_randi *x)
{
    x->x_bang = 1;
}

static void randi_seed(t_randi *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
}

static void randi_ch(t_randi *x, t_floatarg f)
{
    randhold_ch(x, "rand.i~", f);
}

static void randi_free(t_randi *x)
{
    randhold_free(x);
}

static void *randi_new(t_symbol *, int argc, t_atom *argv)
{
    return randhold_new<int64_t>(randi_class, "rand.i~", argc, argv);
}

ORVEX_EXPORT void setup_rand0x2ei_tilde(void)
{
    randi_class = class_new(gensym("rand.i~"), (t_newmethod)randi_new, (t_method)randi_free,
        sizeof(t_randi), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(randi_class, (t_method)randi_dsp);
    orvex::signal_only_main_inlet(randi_class);
    class_addbang(randi_class, (t_method)randi_bang);
    class_addmethod(randi_class, (t_method)randi_seed, gensym("seed"), A_GIMME, A_NULL);
    class_addmethod(randi_class, (t_method)randi_ch, gensym("ch"), A_DEFFLOAT, A_NULL);
}
