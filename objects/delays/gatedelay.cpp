// gatedelay~: opens its output a set time after its input gate opens, with
// the value the gate opened with, and closes it in the very sample the gate
// closes. A gate shorter than the delay passes nothing.
#include "orvex.h"
#include "trig_common.h"

static t_class *gatedelay_class;

struct t_gatedelay_ch
{
    int running;        // the gate is open
    int counter;        // samples since it opened
    t_float held;       // the value it opened with
    t_float last;       // previous input sample
};

typedef struct _gatedelay
{
    t_object x_obj;
    t_float x_f;            // the gate while nothing is connected
    t_inlet *x_time_in;
    t_float x_k;            // samples per millisecond
    int x_n;                // block size of the last dsp
    int x_nchans;
    t_gatedelay_ch *x_ch;
} t_gatedelay;

static t_int *gatedelay_perform(t_int *w)
{
    t_gatedelay *x = (t_gatedelay *)w[1];
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4], *tin = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    const t_int tstride = w[7];
    const t_float k = x->x_k;
    for (int c = 0; c < nch; c++)
    {
        t_gatedelay_ch *ch = x->x_ch + c;
        const t_sample *a = in + (size_t)c * n, *t = tin + (size_t)c * tstride;
        t_sample *o = out + (size_t)c * n;
        int running = ch->running, counter = ch->counter;
        t_float held = ch->held, last = ch->last;
        t_float lastms = t[0];
        int d = trig::samples_round(lastms, k);
        // Most blocks hold neither an edge nor a change of time: then the
        // output is a run of zeros and a run of the held value, filled
        // without the per-sample test.
        const bool lastnz = last != 0;
        int moved = 0;
        for (int i = 0; i < n; i++)
            moved |= ((a[i] != 0) != lastnz) | (t[i] != lastms);
        if (!moved && n > 0)
        {
            // read before the outlet is written (it may share the input's
            // memory)
            const t_float end = a[n - 1];
            if (running)
            {
                const int zeros = counter < d ? (d - counter < n ? d - counter : n) : 0;
                for (int i = 0; i < zeros; i++) o[i] = 0;
                for (int i = zeros; i < n; i++) o[i] = held;
                counter = counter < INT_MAX - n ? counter + n : INT_MAX;
            }
            else
                for (int i = 0; i < n; i++) o[i] = 0;
            ch->counter = counter;
            ch->last = end;
            continue;
        }
        for (int i = 0; i < n; i++)
        {
            const t_float v = a[i], ms = t[i];
            if (ms != lastms) lastms = ms, d = trig::samples_round(ms, k);
            if (last == 0 && v != 0) running = 1, counter = 0, held = v;
            else if (last != 0 && v == 0) running = 0, counter = 0, held = 0;
            if (running)
            {
                o[i] = counter < d ? 0 : held;
                counter = trig::count_up(counter);
            }
            else
                o[i] = 0;
            last = v;
        }
        ch->running = running;
        ch->counter = counter;
        ch->held = held;
        ch->last = last;
    }
    return w + 8;
}

static void gatedelay_dsp(t_gatedelay *x, t_signal **sp)
{
    const int n = sp[0]->s_n;
    t_sample *in = sp[0]->s_vec, *tin = sp[1]->s_vec;
    t_int stride;
    if (!trig::dsp_begin(x, "gatedelay~", sp, 1, &stride)) return;
    dsp_add(gatedelay_perform, 7, x, (t_int)n, (t_int)x->x_nchans, in, tin, sp[2]->s_vec, stride);
}

static void gatedelay_free(t_gatedelay *x)
{
    trig::release(x);
}

static void *gatedelay_new(t_floatarg ms)
{
    t_gatedelay *x = (t_gatedelay *)pd_new(gatedelay_class);
    if (!trig::init(x, ms))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void gatedelay_tilde_setup(void)
{
    gatedelay_class = class_new(gensym("gatedelay~"), (t_newmethod)gatedelay_new,
        (t_method)gatedelay_free, sizeof(t_gatedelay), CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    CLASS_MAINSIGNALIN(gatedelay_class, t_gatedelay, x_f);
    orvex::add_dsp(gatedelay_class, (t_method)gatedelay_dsp);
}
