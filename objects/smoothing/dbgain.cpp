// dbgain~: multiplies a (multichannel) signal by a gain in dB given as a
// signal; -100 dB and below give exact silence.
#include "orvex.h"

static t_class *dbgain_class;

typedef struct _dbgain
{
    t_object x_obj;
    t_float x_f;            // main inlet's value while nothing is connected
    int x_n;                // block size of the last dsp
    int x_nchans;           // main input's channel count
    int x_gchans;           // gain input's channel count
} t_dbgain;

// 10^(d / 20) = e^(d ln 10 / 20) in double precision; 0 at -100 dB and
// below (and for NaN).
static inline double dbgain_factor(t_float d)
{
    return d > -100 ? exp((double)d * 0.11512925464970228420) : 0.0;
}

// The factor is found again only where the gain changes. gstride is 0 when
// one gain channel serves every channel.
static t_int *dbgain_perform(t_int *w)
{
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4], *db = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    const size_t gstride = (size_t)w[7];
    for (int c = 0; c < nch; c++)
    {
        const t_sample *a = in + (size_t)c * n, *d = db + c * gstride;
        t_sample *o = out + (size_t)c * n;
        t_float last = d[0];
        double k = dbgain_factor(last);
        for (int i = 0; i < n; i++)
        {
            const t_float di = d[i];
            if (di != last) last = di, k = dbgain_factor(di);
            o[i] = k == 0 ? 0.0f : (t_sample)(a[i] * k);
        }
    }
    return w + 8;
}

// The gain is read channel by channel before the channel's output is
// written; a one-channel gain shared by every channel is copied first when
// the outlet shares its memory.
static t_int *dbgain_perform_shared(t_int *w)
{
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4], *db = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    constexpr int kChunk = 64;
    double k[kChunk];
    t_float last = db[0];
    double cur = dbgain_factor(last);
    for (int c0 = 0; c0 < n; c0 += kChunk)
    {
        const int len = n - c0 < kChunk ? n - c0 : kChunk;
        int silent = 0;
        for (int i = 0; i < len; i++)
        {
            const t_float di = db[c0 + i];
            if (di != last) last = di, cur = dbgain_factor(di);
            k[i] = cur;
            silent |= cur == 0;
        }
        // the plain product where no sample of the chunk is silenced (an
        // infinite input times 0 would not give the silence asked for)
        for (int c = 0; c < nch; c++)
        {
            const t_sample *a = in + (size_t)c * n + c0;
            t_sample *o = out + (size_t)c * n + c0;
            if (silent)
                for (int i = 0; i < len; i++) o[i] = k[i] == 0 ? 0.0f : (t_sample)(a[i] * k[i]);
            else
                for (int i = 0; i < len; i++) o[i] = (t_sample)(a[i] * k[i]);
        }
    }
    return w + 7;
}

static void dbgain_dsp(t_dbgain *x, t_signal **sp)
{
    const int n = sp[0]->s_n, nch = sp[0]->s_nchans, gch = sp[1]->s_nchans;
    t_sample *in = sp[0]->s_vec, *db = sp[1]->s_vec;
    x->x_n = n;
    x->x_nchans = nch;
    x->x_gchans = gch;
    signal_setmultiout(&sp[2], nch);
    if (!orvex::channels_match(x, "dbgain~", nch, &gch, 1))
    {
        orvex::zero_outlets(sp, 2, 1);
        return;
    }
    if (gch == 1)
        dsp_add(dbgain_perform_shared, 6, x, (t_int)n, (t_int)nch, in, db, sp[2]->s_vec);
    else
        dsp_add(dbgain_perform, 7, x, (t_int)n, (t_int)nch, in, db, sp[2]->s_vec, (t_int)n);
}

// The first atom, when it is a number, is the initial gain in dB.
static void *dbgain_new(t_symbol *, int argc, t_atom *argv)
{
    t_dbgain *x = (t_dbgain *)pd_new(dbgain_class);
    t_float db = argc > 0 && argv[0].a_type == A_FLOAT ? argv[0].a_w.w_float : 0;
    x->x_nchans = x->x_gchans = 1;
    orvex::signal_inlet(&x->x_obj, db);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void dbgain_tilde_setup(void)
{
    dbgain_class = class_new(gensym("dbgain~"), (t_newmethod)dbgain_new, 0, sizeof(t_dbgain),
        CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(dbgain_class, t_dbgain, x_f);
    orvex::add_dsp(dbgain_class, (t_method)dbgain_dsp);
}
