// lfnoise~: low-frequency noise. A new random value comes at the rate given
// by the frequency inlet (also with negative frequencies, running the phase
// backwards); the output holds the older of the last two values, or glides
// linearly from it to the newer one. A sample of exactly 1 at the sync inlet
// forces a new value at once.
#include "orvex.h"
#include "random_common.h"

static t_class *lfnoise_class;

struct t_lfnoise
{
    t_object x_obj;
    t_inlet *x_sync_in;
    t_outlet *x_out;
    t_float x_f;            // frequency while nothing is connected
    t_random_state x_rstate;
    int x_id;
    double x_phase;
    t_float x_prev;         // value being left
    t_float x_cur;          // value being approached
    int x_interp;
    t_float x_sr;
};

// The frequency turned into a phase increment, at most one cycle per sample
// either way. A NaN frequency stands still.
static inline double lfnoise_step(t_float f, t_float sr)
{
    double step = (double)f / (double)sr;
    if (step > 1) return 1;
    if (step < -1) return -1;
    return step == step ? step : 0.0;
}

static t_int *lfnoise_perform(t_int *w)
{
    t_lfnoise *x = (t_lfnoise *)w[1];
    const t_sample *fin = (t_sample *)w[2], *sync = (t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    const int n = (int)w[5];
    t_random_state st = x->x_rstate;
    double phase = x->x_phase;
    t_float prev = x->x_prev, cur = x->x_cur;
    const t_float sr = x->x_sr;
    const int interp = x->x_interp;
    for (int i = 0; i < n; i++)
    {
        const t_float f = fin[i];
        const bool sync_now = sync[i] == 1;
        const double step = lfnoise_step(f, sr);
        double y;
        if (!(f < 0))
        {
            if (sync_now || phase >= 1)
            {
                if (sync_now) phase = 1;
                prev = cur;
                cur = rgen_frand(&st);
                phase -= 1;
            }
            y = interp ? prev + (double)(cur - prev) * phase : prev;
        }
        else
        {
            if (sync_now || phase <= 0)
            {
                if (sync_now) phase = 0;
                prev = cur;
                cur = rgen_frand(&st);
                phase += 1;
            }
            y = interp ? prev + (double)(cur - prev) * (1 - phase) : prev;
        }
        out[i] = (t_sample)y;
        phase += step;
    }
    x->x_rstate = st;
    x->x_phase = phase;
    x->x_prev = prev, x->x_cur = cur;
    return w + 6;
}

static void lfnoise_dsp(t_lfnoise *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    dsp_add(lfnoise_perform, 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        (t_int)sp[0]->s_n);
}

// After every seeding: the phase starts over from two fresh values.
static void lfnoise_restart(t_lfnoise *x)
{
    x->x_phase = 0;
    x->x_prev = rgen_frand(&x->x_rstate);
    x->x_cur = rgen_frand(&x->x_rstate);
}

static void lfnoise_seed(t_lfnoise *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
    lfnoise_restart(x);
}

// On when the argument truncated to an integer is not 0.
static void lfnoise_interp(t_lfnoise *x, t_floatarg f)
{
    x->x_interp = fabsf(f) >= 1;
}

static void lfnoise_free(t_lfnoise *x)
{
    if (x->x_sync_in) inlet_free(x->x_sync_in);
}

// Flag "-seed" v, then optionally frequency and interpolation flag. A symbol
// after the numbers ends the list quietly.
static void *lfnoise_new(t_symbol *, int argc, t_atom *argv)
{
    t_lfnoise *x = (t_lfnoise *)pd_new(lfnoise_class);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, nullptr, x->x_id);
    x->x_sr = sys_getsr();
    int i = 0;
    while (i < argc && argv[i].a_type == A_SYMBOL)
    {
        t_symbol *flag = argv[i].a_w.w_symbol;
        if (flag != gensym("-seed"))
        {
            pd_error(x, "[lfnoise~]: improper flag (%s)", flag->s_name);
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
        if (i + 1 >= argc)
        {
            pd_error(x, "[lfnoise~]: -seed needs a seed value");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
        rgen_seed_by_value(&x->x_rstate, nullptr, argv + i + 1, x->x_id);
        i += 2;
    }
    if (i < argc && argv[i].a_type == A_FLOAT) x->x_f = argv[i++].a_w.w_float;
    if (i < argc && argv[i].a_type == A_FLOAT) x->x_interp = argv[i].a_w.w_float != 0;
    lfnoise_restart(x);
    x->x_sync_in = orvex::signal_inlet(&x->x_obj, 0);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void lfnoise_tilde_setup(void)
{
    lfnoise_class = class_new(gensym("lfnoise~"), (t_newmethod)lfnoise_new,
        (t_method)lfnoise_free, sizeof(t_lfnoise), CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(lfnoise_class, t_lfnoise, x_f);
    orvex::add_dsp(lfnoise_class, (t_method)lfnoise_dsp);
    class_addmethod(lfnoise_class, (t_method)lfnoise_seed, gensym("seed"), A_GIMME, A_NULL);
    class_addmethod(lfnoise_class, (t_method)lfnoise_interp, gensym("interp"), A_DEFFLOAT,
        A_NULL);
}
