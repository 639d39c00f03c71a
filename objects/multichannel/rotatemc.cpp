// rotate.mc~: rotates the channels of one multichannel signal around a ring
// by a position signal (its first channel), each channel split between two
// neighbouring outputs with an equal-power crossfade. A position of 1/N moves
// every channel one up; a whole turn or more leaves them where they are.
#include "orvex.h"
#include "panner_common.h"

static t_class *rotatemc_class;

typedef struct _rotatemc
{
    t_object x_obj;
    t_inlet *x_posin;
    int x_n;                // block size of the last dsp call
    int x_nchans;           // channel count of the last dsp call
    t_sample *x_buf;        // copy of the input, x_n * x_nchans samples
} t_rotatemc;

// The whole input is copied before any output is written (outlets may share
// memory with inlets); the position is read at each sample before that
// sample's outputs are written.
static t_int *rotatemc_perform(t_int *w)
{
    t_rotatemc *x = (t_rotatemc *)w[1];
    int n = (int)w[2], nch = (int)w[3];
    const t_sample *in = (const t_sample *)w[4], *pos = (const t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    t_sample *buf = x->x_buf;
    memcpy(buf, in, (size_t)n * nch * sizeof(t_sample));
    t_sample last = pos[0];
    int e;
    double a, b;
    panner::ring_split(last, nch, &e, &a, &b);
    for (int i = 0; i < n; i++)
    {
        t_sample p = pos[i];
        if (p != last)
        {
            last = p;
            panner::ring_split(p, nch, &e, &a, &b);
        }
        for (int k = 0; k < nch; k++) out[(size_t)k * n + i] = 0;
        int o = e;
        for (int j = 0; j < nch; j++)
        {
            double v = buf[(size_t)j * n + i];
            int o2 = o + 1 == nch ? 0 : o + 1;
            out[(size_t)o * n + i] += v * a;
            out[(size_t)o2 * n + i] += v * b;
            o = o2;
        }
    }
    return w + 7;
}

static void rotatemc_dsp(t_rotatemc *x, t_signal **sp)
{
    int n = sp[0]->s_n, nch = sp[0]->s_nchans;
    signal_setmultiout(&sp[2], nch);
    if (n != x->x_n || nch != x->x_nchans)
    {
        size_t oldsize = (size_t)x->x_n * x->x_nchans * sizeof(t_sample);
        size_t newsize = (size_t)n * nch * sizeof(t_sample);
        t_sample *b = x->x_buf ? (t_sample *)resizebytes(x->x_buf, oldsize, newsize)
                               : (t_sample *)getbytes(newsize);
        if (!b)
        {
            pd_error(x, "[rotate.mc~]: no memory for %d channels of %d samples", nch, n);
            dsp_add_zero(sp[2]->s_vec, n * nch);
            return;
        }
        x->x_buf = b;
        x->x_n = n;
        x->x_nchans = nch;
    }
    dsp_add(rotatemc_perform, 6, x, (t_int)n, (t_int)nch, sp[0]->s_vec, sp[1]->s_vec,
        sp[2]->s_vec);
}

static void rotatemc_free(t_rotatemc *x)
{
    if (x->x_buf) freebytes(x->x_buf, (size_t)x->x_n * x->x_nchans * sizeof(t_sample));
    if (x->x_posin) inlet_free(x->x_posin);
}

static void *rotatemc_new(t_floatarg fpos)
{
    init_sine_table();
    t_rotatemc *x = (t_rotatemc *)pd_new(rotatemc_class);
    x->x_posin = orvex::signal_inlet(&x->x_obj, fpos);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_rotate0x2emc_tilde(void)
{
    rotatemc_class = class_new(gensym("rotate.mc~"), (t_newmethod)rotatemc_new,
        (t_method)rotatemc_free, sizeof(t_rotatemc), CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(rotatemc_class, (t_method)rotatemc_dsp);
    orvex::signal_only_main_inlet(rotatemc_class);
}
