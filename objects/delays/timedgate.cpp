// timed.gate~: turns every trigger (a non-zero sample after a zero one, or a
// bang or float between blocks) into a gate of a set duration at the
// trigger's value. A trigger during an open gate is a collision: one sample
// of 0 on the left, the held value on the right, and the gate goes on;
// with "retrigger" on it restarts the gate instead.
#include "orvex.h"
#include "trig_common.h"

static t_class *timedgate_class;

struct t_timedgate_ch
{
    int open;           // the gate is open
    int counter;        // samples counted since it opened
    t_float held;       // the gate's value
    t_float last;       // previous input sample
};

typedef struct _timedgate
{
    t_object x_obj;
    t_inlet *x_time_in;
    t_float x_k;            // samples per millisecond
    int x_n;                // block size of the last dsp
    int x_nchans;
    int x_retrigger;        // a trigger restarts an open gate
    int x_control;          // a bang or float arrived since the last block
    t_timedgate_ch *x_ch;
} t_timedgate;

// d, one less than the duration in samples: an open gate closes when its
// counter, 0 in the sample after the trigger, reaches it.
static t_int *timedgate_perform(t_int *w)
{
    t_timedgate *x = (t_timedgate *)w[1];
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4], *tin = (const t_sample *)w[5];
    t_sample *outl = (t_sample *)w[6], *outr = (t_sample *)w[7];
    const t_int tstride = w[8];
    const t_float k = x->x_k;
    const int retrigger = x->x_retrigger, control = x->x_control;
    for (int c = 0; c < nch; c++)
    {
        t_timedgate_ch *ch = x->x_ch + c;
        const t_sample *a = in + (size_t)c * n, *t = tin + (size_t)c * tstride;
        t_sample *l = outl + (size_t)c * n, *r = outr + (size_t)c * n;
        int open = ch->open, counter = ch->counter;
        t_float held = ch->held, last = ch->last;
        t_float lastms = t[0];
        int d = trig::samples_half(lastms, k) - 1;
        // Most blocks hold no trigger and no change of time: then the left
        // output is a run of the held value while the gate stays open and
        // zeros after, the right one zeros, filled without the per-sample
        // test.
        int moved = control || n < 1 || (a[0] != 0 && last == 0);
        for (int i = 1; i < n; i++) moved |= (a[i] != 0) & (a[i - 1] == 0);
        for (int i = 0; i < n; i++) moved |= t[i] != lastms;
        if (!moved)
        {
            // read before the outlets are written (they may share the
            // input's memory)
            const t_float end = a[n - 1];
            int len = 0;
            if (open)
            {
                len = counter < d ? (d - counter < n ? d - counter : n) : 0;
                if (len < n)   // closes at sample len, counting that sample too
                    open = 0, counter = trig::count_up(counter + len);
                else
                    counter = counter < INT_MAX - n ? counter + n : INT_MAX;
            }
            for (int i = 0; i < len; i++) l[i] = held;
            for (int i = len; i < n; i++) l[i] = 0;
            for (int i = 0; i < n; i++) r[i] = 0;
            ch->open = open;
            ch->counter = counter;
            ch->last = end;
            continue;
        }
        for (int i = 0; i < n; i++)
        {
            const t_float v = a[i], ms = t[i];
            if (ms != lastms) lastms = ms, d = trig::samples_half(ms, k) - 1;
            const int ctl = control && i == 0;
            const int step = v != 0 && last == 0;
            t_sample yl = 0, yr = 0;
            if (step || ctl)
            {
                if (open && !retrigger)
                    yr = held;
                else
                {
                    // a step brings its own value (also for a gate too short
                    // to open, which then sounds for this one sample)
                    if (!ctl) held = v;
                    if (d >= 0) open = 1, counter = 0;
                    yl = held;
                }
            }
            else if (open)
            {
                if (counter >= d) open = 0;
                else yl = held;
                counter = trig::count_up(counter);
            }
            l[i] = yl;
            r[i] = yr;
            last = v;
        }
        ch->open = open;
        ch->counter = counter;
        ch->held = held;
        ch->last = last;
    }
    x->x_control = 0;
    return w + 9;
}

static void timedgate_dsp(t_timedgate *x, t_signal **sp)
{
    const int n = sp[0]->s_n;
    t_sample *in = sp[0]->s_vec, *tin = sp[1]->s_vec;
    t_int stride;
    if (!trig::dsp_begin(x, "timed.gate~", sp, 2, &stride)) return;
    dsp_add(timedgate_perform, 8, x, (t_int)n, (t_int)x->x_nchans, in, tin, sp[2]->s_vec,
        sp[3]->s_vec, stride);
}

// Channels without a value of their own take 1.
static void timedgate_bang(t_timedgate *x)
{
    for (int c = 0; c < x->x_nchans; c++)
        if (x->x_ch[c].held == 0) x->x_ch[c].held = 1;
    x->x_control = 1;
}

static void timedgate_float(t_timedgate *x, t_floatarg f)
{
    if (f == 0) return;
    for (int c = 0; c < x->x_nchans; c++) x->x_ch[c].held = f;
    x->x_control = 1;
}

static void timedgate_ms(t_timedgate *x, t_floatarg f)
{
    if (f >= 0) pd_float((t_pd *)x->x_time_in, f);
}

static void timedgate_retrigger(t_timedgate *x, t_floatarg f)
{
    x->x_retrigger = f > 0;
}

static void timedgate_free(t_timedgate *x)
{
    trig::release(x);
}

static void *timedgate_new(t_floatarg ms, t_floatarg retrigger)
{
    t_timedgate *x = (t_timedgate *)pd_new(timedgate_class);
    x->x_retrigger = retrigger != 0;
    if (!trig::init(x, ms))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_timed0x2egate_tilde(void)
{
    timedgate_class = class_new(gensym("timed.gate~"), (t_newmethod)timedgate_new,
        (t_method)timedgate_free, sizeof(t_timedgate), CLASS_MULTICHANNEL, A_DEFFLOAT,
        A_DEFFLOAT, A_NULL);
    orvex::add_dsp(timedgate_class, (t_method)timedgate_dsp);
    orvex::signal_only_main_inlet(timedgate_class);
    class_addbang(timedgate_class, (t_method)timedgate_bang);
    class_addfloat(timedgate_class, (t_method)timedgate_float);
    class_addmethod(timedgate_class, (t_method)timedgate_ms, gensym("ms"), A_FLOAT, A_NULL);
    class_addmethod(timedgate_class, (t_method)timedgate_retrigger, gensym("retrigger"),
        A_FLOAT, A_NULL);
}
