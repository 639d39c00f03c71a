// sr~ (and nyquist~, built from this source with ORVEX_NYQUIST): the sample
// rate, or half of it, in Hz, kHz, seconds or milliseconds per sample. The
// perform routine only sets a clock; the clock's handler notices a new rate
// by itself, so no message is needed after a change.
#include "orvex.h"

#ifdef ORVEX_NYQUIST
#define SR_NAME "nyquist~"
#else
#define SR_NAME "sr~"
#endif

static t_class *sr_class;

struct t_sr
{
    t_object x_obj;
    t_outlet *x_out;
    t_clock *x_clock;
    t_float x_reported;     // rate of the last report
    t_float x_seen;         // rate seen by the last dsp
    int x_kilo;
    int x_period;
    t_symbol *x_value;      // shared value that receives every output, or the empty symbol
};

// In double precision, so that 48000 Hz reads 48 kHz exactly.
static void sr_report(t_sr *x)
{
    const t_float rate = sys_getsr();
    x->x_reported = x->x_seen = rate;
    double r = rate;
#ifdef ORVEX_NYQUIST
    r *= 0.5;
#endif
    if (x->x_kilo) r *= 0.001;
    if (x->x_period) r = 1 / r;
    const t_float out = (t_float)r;
    if (x->x_value != &s_) value_setfloat(x->x_value, out);
    outlet_float(x->x_out, out);
}

static t_int *sr_perform(t_int *w)
{
    t_sr *x = (t_sr *)w[1];
    clock_delay(x->x_clock, 0);
    return w + 2;
}

static void sr_dsp(t_sr *x, t_signal **sp)
{
    x->x_seen = sp[0]->s_sr;
    dsp_add(sr_perform, 1, x);
}

// Right after a DSP tick: report when the rate differs from the reported one.
static void sr_tick(t_sr *x)
{
    if (x->x_seen != x->x_reported) sr_report(x);
}

static void sr_units(t_sr *x, int kilo, int period)
{
    x->x_kilo = kilo;
    x->x_period = period;
    sr_report(x);
}

static void sr_hz(t_sr *x) { sr_units(x, 0, 0); }
static void sr_khz(t_sr *x) { sr_units(x, 1, 0); }
static void sr_ms(t_sr *x) { sr_units(x, 1, 1); }
static void sr_sec(t_sr *x) { sr_units(x, 0, 1); }

// The host's loadbang: only the initialisation pass of a loading patch
// reports.
static void sr_loadbang(t_sr *x, t_floatarg action)
{
    if (action == 1) sr_report(x);
}

// A click on the box in run mode.
static void sr_click(t_sr *x, t_symbol *, int, t_atom *)
{
    sr_report(x);
}

// Symbols only: -khz, -sec, -ms, or the name of a shared value (the last one
// given wins).
static void *sr_new(t_symbol *, int argc, t_atom *argv)
{
    t_sr *x = (t_sr *)pd_new(sr_class);
    x->x_value = &s_;
    for (int i = 0; i < argc; i++)
    {
        if (argv[i].a_type != A_SYMBOL)
        {
            if (x->x_value != &s_) value_release(x->x_value);
            orvex::improper_args(x, SR_NAME);
            pd_free((t_pd *)x);
            return nullptr;
        }
        t_symbol *s = argv[i].a_w.w_symbol;
        if (s == gensym("-khz"))
            x->x_kilo = 1;
        else if (s == gensym("-sec"))
            x->x_period = 1;
        else if (s == gensym("-ms"))
            x->x_kilo = x->x_period = 1;
        else
        {
            if (x->x_value != &s_) value_release(x->x_value);
            x->x_value = s;
            if (s != &s_) value_get(s);
        }
    }
    x->x_clock = clock_new(x, (t_method)sr_tick);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

static void sr_free(t_sr *x)
{
    if (x->x_clock) clock_free(x->x_clock);
    if (x->x_value != &s_) value_release(x->x_value);
}

#ifdef ORVEX_NYQUIST
ORVEX_EXPORT void nyquist_tilde_setup(void)
#else
ORVEX_EXPORT void sr_tilde_setup(void)
#endif
{
    sr_class = class_new(gensym(SR_NAME), (t_newmethod)sr_new, (t_method)sr_free,
        sizeof(t_sr), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(sr_class, (t_method)sr_dsp);
    orvex::signal_only_main_inlet(sr_class);
    class_addbang(sr_class, (t_method)sr_report);
    class_addmethod(sr_class, (t_method)sr_hz, gensym("hz"), A_NULL);
    class_addmethod(sr_class, (t_method)sr_khz, gensym("khz"), A_NULL);
    class_addmethod(sr_class, (t_method)sr_ms, gensym("ms"), A_NULL);
    class_addmethod(sr_class, (t_method)sr_sec, gensym("sec"), A_NULL);
    class_addmethod(sr_class, (t_method)sr_loadbang, gensym("loadbang"), A_DEFFLOAT, A_NULL);
    class_addmethod(sr_class, (t_method)sr_click, gensym("click"), A_GIMME, A_NULL);
}
