// trig.delay~: delays every trigger (a non-zero sample after a zero one) by
// a set time and emits it as a one-sample impulse of the trigger's value. A
// new trigger during a countdown restarts it, or is dropped with "ignore" on.
#include "orvex.h"
#include "trig_common.h"

static t_class *trigdelay_class;

struct t_trigdelay_ch
{
    int pending;        // a countdown runs
    int counter;        // samples counted since the trigger
    t_float held;       // the trigger's value
    t_float last;       // previous input sample
};

typedef struct _trigdelay
{
    t_object x_obj;
    t_inlet *x_time_in;
    t_float x_k;            // samples per millisecond
    int x_n;                // block size of the last dsp
    int x_nchans;
    int x_ignore;           // triggers during a countdown are dropped
    t_trigdelay_ch *x_ch;
} t_trigdelay;

// d, one less than the delay in samples: a countdown ends when the counter,
// which starts at 0 in the sample after the trigger, reaches it; d < 0
// passes the trigger at once.
static t_int *trigdelay_perform(t_int *w)
{
    t_trigdelay *x = (t_trigdelay *)w[1];
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4], *tin = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    const t_int tstride = w[7];
    const t_float k = x->x_k;
    const int ignore = x->x_ignore;
    for (int c = 0; c < nch; c++)
    {
        t_trigdelay_ch *ch = x->x_ch + c;
        const t_sample *a = in + (size_t)c * n, *t = tin + (size_t)c * tstride;
        t_sample *o = out + (size_t)c * n;
        int pending = ch->pending, counter = ch->counter;
        t_float held = ch->held, last = ch->last;
        t_float lastms = t[0];
        int d = trig::samples_half(lastms, k) - 1;
        for (int i = 0; i < n; i++)
        {
            const t_float v = a[i], ms = t[i];
            if (ms != lastms) lastms = ms, d = trig::samples_half(ms, k) - 1;
            t_sample y = 0;
            if (v != 0 && last == 0 && !(ignore && pending))
            {
                if (d < 0) y = v;
                else pending = 1, counter = 0, held = v;
            }
            else if (pending)
            {
                if (counter >= d) y = held, pending = 0;
                counter = trig::count_up(counter);
            }
            o[i] = y;
            last = v;
        }
        ch->pending = pending;
        ch->counter = counter;
        ch->held = held;
        ch->last = last;
    }
    return w + 8;
}

static void trigdelay_dsp(t_trigdelay *x, t_signal **sp)
{
    const int n = sp[0]->s_n;
    t_sample *in = sp[0]->s_vec, *tin = sp[1]->s_vec;
    t_int stride;
    if (!trig::dsp_begin(x, "trig.delay~", sp, 1, &stride)) return;
    dsp_add(trigdelay_perform, 7, x, (t_int)n, (t_int)x->x_nchans, in, tin, sp[2]->s_vec, stride);
}

static void trigdelay_ignore(t_trigdelay *x, t_floatarg f)
{
    x->x_ignore = f > 0;
}

static void trigdelay_free(t_trigdelay *x)
{
    trig::release(x);
}

static void *trigdelay_new(t_floatarg ms, t_floatarg ignore)
{
    t_trigdelay *x = (t_trigdelay *)pd_new(trigdelay_class);
    x->x_ignore = ignore > 0;
    if (!trig::init(x, ms))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_trig0x2edelay_tilde(void)
{
    trigdelay_class = class_new(gensym("trig.delay~"), (t_newmethod)trigdelay_new,
        (t_method)trigdelay_free, sizeof(t_trigdelay), CLASS_MULTICHANNEL, A_DEFFLOAT,
        A_DEFFLOAT, A_NULL);
    orvex::add_dsp(trigdelay_class, (t_method)trigdelay_dsp);
    orvex::signal_only_main_inlet(trigdelay_class);
    class_addmethod(trigdelay_class, (t_method)trigdelay_ignore, gensym("ignore"), A_FLOAT,
        A_NULL);
}
