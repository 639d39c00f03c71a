// detect~: the time between rising edges of a signal (from <= 0 to > 0), as
// a signal in samples, milliseconds, hertz or beats per minute. The value
// holds between edges. Until a period is known (before the first rising
// edge, or an edge at the very first sample) the output is 0 in every unit:
// hz and bpm would otherwise divide by a period of 0 and send infinity on,
// where a filter downstream would turn it to NaN for good.
#include "orvex.h"

static t_class *detect_class;

enum { DETECT_SAMPS, DETECT_MS, DETECT_HZ, DETECT_BPM };

struct t_detect
{
    t_object x_obj;
    double x_counter;       // samples since the last edge (a float would stop at 2^24)
    t_float x_period;       // last measured period
    t_float x_last;         // previous input sample
    t_float x_sr;
    t_float x_value;        // the period in the unit
    int x_unit;
};

static inline t_float detect_value(t_float period, t_float sr, int unit)
{
    if (!(period > 0)) return 0;
    switch (unit)
    {
    case DETECT_MS: return period * 1000 / sr;
    case DETECT_HZ: return sr / period;
    case DETECT_BPM: return sr * 60 / period;
    default: return period;
    }
}

static t_int *detect_perform(t_int *w)
{
    t_detect *x = (t_detect *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    const t_float sr = x->x_sr;
    const int unit = x->x_unit;
    double counter = x->x_counter;
    t_float last = x->x_last, period = x->x_period, value = x->x_value;
    for (int i = 0; i < n; i++)
    {
        const t_sample v = in[i];
        if (v > 0 && last <= 0)
        {
            period = (t_float)counter;
            counter = 1;
            value = detect_value(period, sr, unit);
        }
        else
            counter += 1;
        last = v;
        out[i] = value;
    }
    x->x_counter = counter;
    x->x_last = last;
    x->x_period = period;
    x->x_value = value;
    return w + 5;
}

static void detect_dsp(t_detect *x, t_signal **sp)
{
    x->x_sr = sp[0]->s_sr;
    x->x_value = detect_value(x->x_period, x->x_sr, x->x_unit);
    dsp_add(detect_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
}

// One optional unit: samps (default), ms, hz or bpm.
static void *detect_new(t_symbol *, int argc, t_atom *argv)
{
    t_detect *x = (t_detect *)pd_new(detect_class);
    int unit = DETECT_SAMPS;
    bool ok = argc <= 1;
    if (ok && argc == 1)
    {
        t_symbol *s = argv[0].a_type == A_SYMBOL ? argv[0].a_w.w_symbol : nullptr;
        if (s == gensym("samps")) unit = DETECT_SAMPS;
        else if (s == gensym("ms")) unit = DETECT_MS;
        else if (s == gensym("hz")) unit = DETECT_HZ;
        else if (s == gensym("bpm")) unit = DETECT_BPM;
        else ok = false;
    }
    if (!ok)
    {
        orvex::improper_args(x, "detect~");
        pd_free((t_pd *)x);
        return nullptr;
    }
    x->x_unit = unit;
    x->x_sr = sys_getsr();
    x->x_value = detect_value(0, x->x_sr, unit);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void detect_tilde_setup(void)
{
    detect_class = class_new(gensym("detect~"), (t_newmethod)detect_new, 0, sizeof(t_detect),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(detect_class, (t_method)detect_dsp);
    orvex::signal_only_main_inlet(detect_class);
}
