// dust2~: random bipolar impulses of height in [-1, 1) at a mean density in
// impulses per second taken from the left inlet, one density per channel.
#include "orvex.h"
#include "random_common.h"

static t_class *dust2_class;

struct t_dust2
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_f;            // density while nothing is connected
    t_random_state x_rstate;
    int x_id;
    t_float x_sr_rec;       // 1 / sample rate
    int x_nchans;           // channel setting ("-ch", "ch")
    int x_outchans;
    int x_n;
};

// An impulse when p > u, of height u (2 / p) - 1 (2 / p is 0 for p <= 0).
static inline t_sample dust2_impulse(t_float density, t_float sr_rec, t_float u)
{
    t_float p = density * sr_rec;
    t_float rp2 = p > 0 ? 2.0f / p : 0.0f;
    return p > u ? u * rp2 - 1.0f : 0.0f;
}

// Channel j takes the density of input channel j, or of the single input
// channel; a draw happens at every sample of every channel.
template <bool V3>
ORVEX_BODY t_int *dust2_body(t_int *w)
{
    t_dust2 *x = (t_dust2 *)w[1];
    rgen_impulses_from_signal<V3, dust2_impulse>(&x->x_rstate, x->x_sr_rec, (t_sample *)w[2],
        (t_sample *)w[3], (int)w[4], (int)w[5], (int)w[6]);
    return w + 7;
}

ORVEX_PERFORM_VARIANTS_T(dust2_perform, dust2_body)

static void dust2_dsp(t_dust2 *x, t_signal **sp)
{
    x->x_sr_rec = 1.0f / sp[0]->s_sr;
    x->x_n = sp[0]->s_n;
    const int inchans = sp[0]->s_nchans;
    x->x_outchans = inchans == 1 ? x->x_nchans : inchans;
    signal_setmultiout(&sp[1], x->x_outchans);
    dsp_add(ORVEX_PERFORM(dust2_perform), 6, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)x->x_n, (t_int)inchans,
        (t_int)x->x_outchans);
}

static void dust2_seed(t_dust2 *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
}

static void dust2_ch(t_dust2 *x, t_floatarg f)
{
    int n = rgen_channels(x, "dust2~", f);
    if (!n) return;
    x->x_nchans = n;
    canvas_update_dsp();
}

static void *dust2_fail(t_dust2 *x)
{
    pd_free(&x->x_obj.ob_pd);
    return nullptr;
}

// Flags "-seed" v and "-ch" n in any order, then optionally the density;
// atoms after it are ignored.
static void *dust2_new(t_symbol *s, int argc, t_atom *argv)
{
    t_dust2 *x = (t_dust2 *)pd_new(dust2_class);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, s, x->x_id);
    x->x_nchans = 1;
    x->x_sr_rec = 1.0f / sys_getsr();
    x->x_n = sys_getblksize();
    int i = 0;
    while (i < argc && argv[i].a_type == A_SYMBOL)
    {
        t_symbol *flag = argv[i].a_w.w_symbol;
        bool has_value = i + 1 < argc;
        if (flag == gensym("-seed"))
        {
            if (!has_value)
            {
                pd_error(x, "[dust2~]: -seed needs a seed value");
                return dust2_fail(x);
            }
            rgen_seed_by_value(&x->x_rstate, s, argv + i + 1, x->x_id);
        }
        else if (flag == gensym("-ch"))
        {
            if (!has_value)
            {
                pd_error(x, "[dust2~]: -ch needs a channel number value");
                return dust2_fail(x);
            }
            int n = rgen_channels(x, "dust2~", atom_getfloat(argv + i + 1));
            if (!n) return dust2_fail(x);
            x->x_nchans = n;
            canvas_update_dsp();
        }
        else
        {
            pd_error(x, "[dust2~]: improper flag (%s)", flag->s_name);
            return dust2_fail(x);
        }
        i += 2;
    }
    if (i < argc && argv[i].a_type == A_FLOAT) x->x_f = argv[i].a_w.w_float;
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void dust2_tilde_setup(void)
{
    dust2_class = class_new(gensym("dust2~"), (t_newmethod)dust2_new, 0, sizeof(t_dust2),
        CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(dust2_class, t_dust2, x_f);
    orvex::add_dsp(dust2_class, (t_method)dust2_dsp);
    class_addmethod(dust2_class, (t_method)dust2_seed, gensym("seed"), A_GIMME, A_NULL);
    class_addmethod(dust2_class, (t_method)dust2_ch, gensym("ch"), A_DEFFLOAT, A_NULL);
}
