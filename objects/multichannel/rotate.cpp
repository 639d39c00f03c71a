// rotate~: rotates N channels around a ring by a position signal. Each input
// is split between two neighbouring outputs with an equal-power crossfade; a
// position of 1/N moves every input one channel up, and positions at or
// beyond one whole turn (either way) leave the channels where they are.
#include "orvex.h"
#include "panner_common.h"

static t_class *rotate_class;

typedef struct _rotate
{
    t_object x_obj;
    int x_nchans;           // N, at least 2
    int x_bufsize;          // samples per copy: 8192, or the block size when larger
    t_sample *x_buf;        // N + 1 copies: the inputs, then the position
    t_sample **x_invec;     // N + 1 input vectors, refreshed at dsp
    t_sample **x_outvec;    // N output vectors, refreshed at dsp
} t_rotate;

constexpr int kRotateBufSize = 8192;

// Inputs and position are copied first and read only from the copies, so
// outlets may share memory with inlets.
static t_int *rotate_perform(t_int *w)
{
    t_rotate *x = (t_rotate *)w[1];
    int n = (int)w[2];
    int nch = x->x_nchans;
    size_t bs = (size_t)x->x_bufsize;
    t_sample *buf = x->x_buf;
    t_sample **invec = x->x_invec, **outvec = x->x_outvec;
    for (int k = 0; k <= nch; k++) memcpy(buf + k * bs, invec[k], (size_t)n * sizeof(t_sample));
    const t_sample *pos = buf + (size_t)nch * bs;
    t_sample last = pos[0];
    int e;
    double a, b;
    panner::ring_split(last, nch, &e, &a, &b);
    // Output by output over chunks of the block, so each outlet is written
    // in order (a sample-major loop over thousands of outlets thrashes the
    // cache). Output o takes the a share of input o - e and the b share of
    // the input below it, summed in the order the inputs come round the ring.
    constexpr int kChunk = 256;
    int es[kChunk];
    double as[kChunk], bs_[kChunk];
    for (int i0 = 0; i0 < n; i0 += kChunk)
    {
        const int l = n - i0 < kChunk ? n - i0 : kChunk;
        for (int i = 0; i < l; i++)
        {
            if (pos[i0 + i] != last)
            {
                last = pos[i0 + i];
                panner::ring_split(last, nch, &e, &a, &b);
            }
            es[i] = e, as[i] = a, bs_[i] = b;
        }
        for (int o = 0; o < nch; o++)
        {
            t_sample *out = outvec[o] + i0;
            for (int i = 0; i < l; i++)
            {
                int ja = o - es[i];
                if (ja < 0) ja += nch;
                const int jb = ja == 0 ? nch - 1 : ja - 1;
                const double va = buf[ja * bs + i0 + i], vb = buf[jb * bs + i0 + i];
                if (ja == 0)
                    out[i] = (t_sample)((t_sample)(va * as[i]) + vb * bs_[i]);
                else
                    out[i] = (t_sample)((t_sample)(vb * bs_[i]) + va * as[i]);
            }
        }
    }
    return w + 3;
}

static void rotate_dsp(t_rotate *x, t_signal **sp)
{
    int n = sp[0]->s_n, nch = x->x_nchans;
    if (n > x->x_bufsize)
    {
        size_t oldsize = (size_t)(nch + 1) * x->x_bufsize * sizeof(t_sample);
        size_t newsize = (size_t)(nch + 1) * n * sizeof(t_sample);
        t_sample *b = (t_sample *)resizebytes(x->x_buf, oldsize, newsize);
        if (!b)
        {
            pd_error(x, "[rotate~]: no memory for blocks of %d samples", n);
            for (int k = 0; k < nch; k++) dsp_add_zero(sp[nch + 1 + k]->s_vec, n);
            return;
        }
        x->x_buf = b;
        x->x_bufsize = n;
    }
    for (int k = 0; k <= nch; k++) x->x_invec[k] = sp[k]->s_vec;
    for (int k = 0; k < nch; k++) x->x_outvec[k] = sp[nch + 1 + k]->s_vec;
    dsp_add(rotate_perform, 2, x, (t_int)n);
}

static void rotate_free(t_rotate *x)
{
    int nch = x->x_nchans;
    if (x->x_buf) freebytes(x->x_buf, (size_t)(nch + 1) * x->x_bufsize * sizeof(t_sample));
    if (x->x_invec) freebytes(x->x_invec, (size_t)(nch + 1) * sizeof(t_sample *));
    if (x->x_outvec) freebytes(x->x_outvec, (size_t)nch * sizeof(t_sample *));
}

// The channel count (one inlet and one outlet each) is held between 2 and
// 4096; a count whose copies cannot be allocated is refused.
static void *rotate_new(t_floatarg fn, t_floatarg fpos)
{
    init_sine_table();
    t_rotate *x = (t_rotate *)pd_new(rotate_class);
    int nch = orvex::clip_count(fn, 2, orvex::kMaxPorts);
    x->x_buf = (t_sample *)getbytes((size_t)(nch + 1) * kRotateBufSize * sizeof(t_sample));
    x->x_invec = (t_sample **)getbytes((size_t)(nch + 1) * sizeof(t_sample *));
    x->x_outvec = (t_sample **)getbytes((size_t)nch * sizeof(t_sample *));
    x->x_nchans = nch;
    x->x_bufsize = kRotateBufSize;
    if (!x->x_buf || !x->x_invec || !x->x_outvec)
    {
        pd_error(x, "[rotate~]: no memory for %d channels", nch);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    for (int k = 1; k < nch; k++) orvex::signal_inlet(&x->x_obj, 0);
    orvex::signal_inlet(&x->x_obj, fpos);
    for (int k = 0; k < nch; k++) outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void rotate_tilde_setup(void)
{
    rotate_class = class_new(gensym("rotate~"), (t_newmethod)rotate_new, (t_method)rotate_free,
        sizeof(t_rotate), CLASS_DEFAULT, A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(rotate_class, (t_method)rotate_dsp);
    orvex::signal_only_main_inlet(rotate_class);
}
