// rand.f~: sample-and-hold of random floats between a minimum and a maximum,
// drawn per channel on each edge of the trigger signal and on every channel
// at the start of the next block after a bang (randhold.h).
#include "randhold.h"
#include "orvex_simd.h"

#include <cmath>

static t_class *randf_class;

typedef t_randhold<t_float> t_randf;

struct randf_ops
{
    // min above max is taken the other way round
    static void range(t_float lo, t_float hi, t_float *low, t_float *width)
    {
        if (lo > hi)
        {
            t_float tmp = lo;
            lo = hi, hi = tmp;
        }
        *low = lo;
        *width = hi - lo;
    }
    // Values lie in [lo, lo + width): where rounding to a float would give
    // the top itself (u close to 1 with a range narrow beside its ends, such
    // as 1000 .. 1000.001), the float just below it is given instead.
    static t_float draw(t_float lo, t_float width, t_float u)
    {
        const t_float v = (t_float)(lo + (double)u * width), top = lo + width;
        return v >= top && width > 0 ? std::nextafter(top, lo) : v;
    }
};

ORVEX_BODY t_int *randf_body(t_int *w)
{
    return randhold_perform<t_float, randf_ops>(w);
}

ORVEX_PERFORM_VARIANTS(randf_perform, randf_body)

static void randf_dsp(t_randf *x, t_signal **sp)
{
    randhold_dsp(x, sp, "rand.f~", ORVEX_PERFORM(randf_perform));
}

static void randf_bang(t_randf *x)
{
    x->x_bang = 1;
}

static void randf_seed(t_randf *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
}

static void randf_ch(t_randf *x, t_floatarg f)
{
    randhold_ch(x, "rand.f~", f);
}

static void randf_free(t_randf *x)
{
    randhold_free(x);
}

static void *randf_new(t_symbol *, int argc, t_atom *argv)
{
    return randhold_new<t_float>(randf_class, "rand.f~", argc, argv);
}

ORVEX_EXPORT void setup_rand0x2ef_tilde(void)
{
    randf_class = class_new(gensym("rand.f~"), (t_newmethod)randf_new, (t_method)randf_free,
        sizeof(t_randf), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(randf_class, (t_method)randf_dsp);
    orvex::signal_only_main_inlet(randf_class);
    class_addbang(randf_class, (t_method)randf_bang);
    class_addmethod(randf_class, (t_method)randf_seed, gensym("seed"), A_GIMME, A_NULL);
    class_addmethod(randf_class, (t_method)randf_ch, gensym("ch"), A_DEFFLOAT, A_NULL);
}
