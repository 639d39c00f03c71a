// trig.delay2~: the older form of trig.delay~. Any non-zero sample (not only
// a step from 0) starts a countdown when none is pending, and the impulse
// comes out one sample later than trig.delay~'s. It says it is deprecated
// whenever one is made, and works all the same.
#include "orvex.h"
#include "trig_common.h"

static t_class *trigdelay2_class;

struct t_trigdelay2_ch
{
    int pending;        // a countdown runs
    int counter;        // samples counted since the trigger
    t_float held;       // the trigger's value
};

typedef struct _trigdelay2
{
    t_object x_obj;
    t_inlet *x_time_in;
    t_float x_k;            // samples per millisecond
    int x_n;                // block size of the last dsp
    int x_nchans;
    t_trigdelay2_ch *x_ch;
} t_trigdelay2;

static t_int *trigdelay2_perform(t_int *w)
{
    t_trigdelay2 *x = (t_trigdelay2 *)w[1];
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4], *tin = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    const t_int tstride = w[7];
    const t_float k = x->x_k;
    for (int c = 0; c < nch; c++)
    {
        t_trigdelay2_ch *ch = x->x_ch + c;
        const t_sample *a = in + (size_t)c * n, *t = tin + (size_t)c * tstride;
        t_sample *o = out + (size_t)c * n;
        int pending = ch->pending, counter = ch->counter;
        t_float held = ch->held;
        t_float lastms = t[0];
        int d = trig::samples_round(lastms, k);
        for (int i = 0; i < n; i++)
        {
            const t_float v = a[i], ms = t[i];
            if (ms != lastms) lastms = ms, d = trig::samples_round(ms, k);
            t_sample y = 0;
            if (!pending)
            {
                if (v != 0) pending = 1, counter = 0, held = v;
            }
            else
            {
                if (counter >= d) y = held, pending = 0;
                counter = trig::count_up(counter);
            }
            o[i] = y;
        }
        ch->pending = pending;
        ch->counter = counter;
        ch->held = held;
    }
    return w + 8;
}

static void trigdelay2_dsp(t_trigdelay2 *x, t_signal **sp)
{
    const int n = sp[0]->s_n;
    t_sample *in = sp[0]->s_vec, *tin = sp[1]->s_vec;
    t_int stride;
    if (!trig::dsp_begin(x, "trig.delay2~", sp, 1, &stride)) return;
    dsp_add(trigdelay2_perform, 7, x, (t_int)n, (t_int)x->x_nchans, in, tin, sp[2]->s_vec,
        stride);
}

static void trigdelay2_free(t_trigdelay2 *x)
{
    trig::release(x);
}

static void *trigdelay2_new(t_floatarg ms)
{
    t_trigdelay2 *x = (t_trigdelay2 *)pd_new(trigdelay2_class);
    pd_error(x, "[trig.delay2]: is deprecated, use just [trig.delay~] now");
    if (!trig::init(x, ms))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_trig0x2edelay2_tilde(void)
{
    trigdelay2_class = class_new(gensym("trig.delay2~"), (t_newmethod)trigdelay2_new,
        (t_method)trigdelay2_free, sizeof(t_trigdelay2), CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(trigdelay2_class, (t_method)trigdelay2_dsp);
    orvex::signal_only_main_inlet(trigdelay2_class);
}
