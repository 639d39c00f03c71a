// rms~: windowed RMS level of a signal, reported as a float once per period,
// in dB (default) or linear.
#include "orvex.h"
#include "analysis_common.h"

static t_class *rms_class;

struct t_rms
{
    t_object x_obj;
    t_outlet *x_out;
    t_clock *x_clock;
    meter_window x_win;
    t_float x_result;       // last mean square
    int x_db;               // 1: dB, 0: linear
};

static t_int *rms_perform(t_int *w)
{
    t_rms *x = (t_rms *)w[1];
    const t_sample *in = (t_sample *)w[2];
    int n = (int)w[3];
    t_float result;
    if (meter_block<false>(&x->x_win, in, n, &result, nullptr))
    {
        x->x_result = result;
        clock_delay(x->x_clock, 0);
    }
    return w + 4;
}

static void rms_dsp(t_rms *x, t_signal **sp)
{
    if (!meter_dsp(&x->x_win, sp[0]->s_n))
    {
        pd_error(x, "[rms~]: out of memory");
        return;
    }
    dsp_add(rms_perform, 3, x, sp[0]->s_vec, (t_int)sp[0]->s_n);
}

// The report goes out on the control side, after the block that made it.
static void rms_tick(t_rms *x)
{
    t_float r = x->x_result;
    if (x->x_db)
        outlet_float(x->x_out, analysis_db(r, 10));
    else
        outlet_float(x->x_out, r > 0 ? (t_float)sqrt((double)r) : 0);
}

static void rms_set(t_rms *x, t_floatarg window, t_floatarg period)
{
    if (!meter_set(&x->x_win, window, period)) pd_error(x, "rms: couldn't allocate buffer");
}

static void rms_lin(t_rms *x, t_floatarg f)
{
    x->x_db = (f == 0);
}

static void rms_free(t_rms *x)
{
    if (x->x_clock) clock_free(x->x_clock);
    meter_freebuf(&x->x_win);
}

// [-lin] [window [period]]. A window longer than the meter takes is refused
// like one that cannot be allocated.
static void *rms_new(t_symbol *, int argc, t_atom *argv)
{
    t_rms *x = (t_rms *)pd_new(rms_class);
    int db = 1;
    t_float nums[2] = {0, 0};
    int nread = orvex::parse_args(argc, argv, nums, 2, [&](t_symbol *s, const t_atom *, int) {
        if (s == gensym("-lin"))
        {
            db = 0;
            return 0;
        }
        return -1;
    });
    if (nread < 0)
    {
        orvex::improper_args(x, "rms~");
        pd_free((t_pd *)x);
        return nullptr;
    }
    if (!meter_init(&x->x_win, nums[0], nums[1]))
    {
        pd_error(x, "[rms]: couldn't allocate buffer");
        pd_free((t_pd *)x);
        return nullptr;
    }
    x->x_db = db;
    x->x_clock = clock_new(x, (t_method)rms_tick);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void rms_tilde_setup(void)
{
    rms_class = class_new(gensym("rms~"), (t_newmethod)rms_new, (t_method)rms_free,
        sizeof(t_rms), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(rms_class, (t_method)rms_dsp);
    orvex::signal_only_main_inlet(rms_class);
    class_addmethod(rms_class, (t_method)rms_set, gensym("set"), A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    class_addmethod(rms_class, (t_method)rms_lin, gensym("lin"), A_DEFFLOAT, A_NULL);
}
