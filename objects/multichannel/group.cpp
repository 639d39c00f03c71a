// group~: folds the channels of a multichannel signal onto N channels, input
// channel j going to output channel j mod N. With normalising on, every
// output is scaled by one over the most inputs any output channel receives.
#include "orvex.h"
#include "plumbing_common.h"

static t_class *group_class;

typedef struct _group
{
    t_object x_obj;
    int x_n;                // block size
    int x_nin;              // M: input channels at the last dsp (1 at creation)
    int x_ngroups;          // N, 1 to 4096
    int x_normalise;
    t_float x_gain;
    t_sample *x_buf;        // a copy of the input block (M channels)
    size_t x_bufsize;       // samples in x_buf
} t_group;

constexpr int kGroupMax = 4096;

static inline t_float group_compute_gain(int m, int ngroups, int normalise)
{
    if (!normalise) return 1;
    int share = (m + ngroups - 1) / ngroups;
    return 1.0f / (t_float)(share > 0 ? share : 1);
}

// Each output channel sums its inputs j = c, c + N, ... whole vectors at a
// time, in that order, starting from 0 (the same sums, sample by sample, as
// adding channel by channel at each index). The input is read in place
// unless the outlet shares its memory; then it is copied first.
static t_int *group_perform(t_int *w)
{
    t_group *x = (t_group *)w[1];
    const t_sample *in = (const t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = x->x_n, m = x->x_nin, ng = x->x_ngroups;
    const t_float gain = x->x_gain;
    if (plumbing::overlaps(in, (size_t)m * n, out, (size_t)ng * n))
    {
        memcpy(x->x_buf, in, (size_t)m * n * sizeof(t_sample));
        in = x->x_buf;
    }
    for (int c = 0; c < ng; c++)
    {
        t_sample *o = out + (size_t)c * n;
        if (c >= m)
        {
            memset(o, 0, (size_t)n * sizeof(t_sample));
            continue;
        }
        const t_sample *b = in + (size_t)c * n;
        for (int i = 0; i < n; i++) o[i] = 0.0f + b[i] * gain;
        for (int j = c + ng; j < m; j += ng)
        {
            b = in + (size_t)j * n;
            for (int i = 0; i < n; i++) o[i] += b[i] * gain;
        }
    }
    return w + 4;
}

static void group_dsp(t_group *x, t_signal **sp)
{
    int h = sp[0]->s_nchans, n = sp[0]->s_n;
    t_sample *in = sp[0]->s_vec;
    signal_setmultiout(&sp[1], x->x_ngroups);
    size_t need = (size_t)h * n;
    if (need != x->x_bufsize)
    {
        t_sample *b = x->x_buf
            ? (t_sample *)resizebytes(x->x_buf, x->x_bufsize * sizeof(t_sample), need * sizeof(t_sample))
            : (t_sample *)getbytes(need * sizeof(t_sample));
        if (!b)
        {
            pd_error(x, "[group~]: no memory for %d channels", h);
            dsp_add_zero(sp[1]->s_vec, sp[1]->s_n * sp[1]->s_nchans);
            return;
        }
        x->x_buf = b;
        x->x_bufsize = need;
    }
    x->x_n = n;
    if (h != x->x_nin)
    {
        x->x_nin = h;
        x->x_gain = group_compute_gain(x->x_nin, x->x_ngroups, x->x_normalise);
    }
    dsp_add(group_perform, 3, x, in, sp[1]->s_vec);
}

static void group_n(t_group *x, t_floatarg f)
{
    int ng = orvex::clip_count(f, 1, kGroupMax);
    if (ng == x->x_ngroups) return;
    x->x_ngroups = ng;
    x->x_gain = group_compute_gain(x->x_nin, x->x_ngroups, x->x_normalise);
    canvas_update_dsp();
}

static void group_gain(t_group *x, t_floatarg f)
{
    int on = f != 0;
    if (on == x->x_normalise) return;
    x->x_normalise = on;
    x->x_gain = group_compute_gain(x->x_nin, x->x_ngroups, x->x_normalise);
}

static void group_free(t_group *x)
{
    if (x->x_buf) freebytes(x->x_buf, x->x_bufsize * sizeof(t_sample));
}

static void *group_new(t_floatarg fn, t_floatarg fnorm)
{
    t_group *x = (t_group *)pd_new(group_class);
    x->x_ngroups = orvex::clip_count(fn, 1, kGroupMax);
    x->x_normalise = fnorm != 0;
    x->x_nin = 1;
    x->x_n = sys_getblksize();
    x->x_gain = group_compute_gain(x->x_nin, x->x_ngroups, x->x_normalise);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void group_tilde_setup(void)
{
    group_class = class_new(gensym("group~"), (t_newmethod)group_new, (t_method)group_free,
        sizeof(t_group), CLASS_MULTICHANNEL, A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(group_class, (t_method)group_dsp);
    orvex::signal_only_main_inlet(group_class);
    class_addmethod(group_class, (t_method)group_n, gensym("n"), A_FLOAT, A_NULL);
    class_addmethod(group_class, (t_method)group_gain, gensym("gain"), A_FLOAT, A_NULL);
}
