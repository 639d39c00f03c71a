// vu~: windowed RMS level in dB on the left outlet and the peak level of the
// reporting block in dB on the right, once per period.
#include "orvex.h"
#include "analysis_common.h"

static t_class *vu_class;

struct t_vu
{
    t_object x_obj;
    t_outlet *x_rms_out;
    t_outlet *x_peak_out;
    t_clock *x_clock;
    meter_window x_win;
    t_float x_result;       // last mean square
    t_float x_peak;         // largest magnitude of the last reporting block
};

static t_int *vu_perform(t_int *w)
{
    t_vu *x = (t_vu *)w[1];
    const t_sample *in = (t_sample *)w[2];
    int n = (int)w[3];
    t_float result, peak;
    if (meter_block<true>(&x->x_win, in, n, &result, &peak))
    {
        x->x_result = result;
        x->x_peak = peak;
        clock_delay(x->x_clock, 0);
    }
    return w + 4;
}

static void vu_dsp(t_vu *x, t_signal **sp)
{
    if (!meter_dsp(&x->x_win, sp[0]->s_n))
    {
        pd_error(x, "vu~: out of memory");
        return;
    }
    dsp_add(vu_perform, 3, x, sp[0]->s_vec, (t_int)sp[0]->s_n);
}

// Peak first (right outlet), then the RMS level.
static void vu_tick(t_vu *x)
{
    outlet_float(x->x_peak_out, analysis_db(x->x_peak, 20));
    outlet_float(x->x_rms_out, analysis_db(x->x_result, 10));
}

static void vu_set(t_vu *x, t_floatarg window, t_floatarg period)
{
    if (!meter_set(&x->x_win, window, period)) pd_error(x, "[vu~]: couldn't allocate buffer");
}

static void vu_free(t_vu *x)
{
    if (x->x_clock) clock_free(x->x_clock);
    meter_freebuf(&x->x_win);
}

// [window [period]]. A window longer than the meter takes is refused like
// one that cannot be allocated.
static void *vu_new(t_floatarg window, t_floatarg period)
{
    t_vu *x = (t_vu *)pd_new(vu_class);
    if (!meter_init(&x->x_win, window, period))
    {
        pd_error(x, "[vu~]: couldn't allocate buffer");
        pd_free((t_pd *)x);
        return nullptr;
    }
    x->x_clock = clock_new(x, (t_method)vu_tick);
    x->x_rms_out = outlet_new(&x->x_obj, &s_float);
    x->x_peak_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void vu_tilde_setup(void)
{
    vu_class = class_new(gensym("vu~"), (t_newmethod)vu_new, (t_method)vu_free, sizeof(t_vu),
        CLASS_DEFAULT, A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(vu_class, (t_method)vu_dsp);
    orvex::signal_only_main_inlet(vu_class);
    class_addmethod(vu_class, (t_method)vu_set, gensym("set"), A_DEFFLOAT, A_DEFFLOAT, A_NULL);
}
