// delace~: de-interleaves a multichannel signal onto several outlets: outlet
// i takes channels i, i + f, i + 2f, ... with the stride f chosen so that no
// outlet carries more than ceil(H / D) channels. With -z every outlet has
// that many channels, the ones it does not collect silent.
#include "orvex.h"
#include "plumbing_common.h"

static t_class *delace_class;

typedef struct _delace
{
    t_object x_obj;
    int x_nout;             // D, at least 2
    int x_zero;             // -z
    plumbing::map x_map;
} t_delace;

// Number of channels outlet i collects from h with stride f.
static inline int delace_count(int i, int h, int f)
{
    return i < h ? (h - i + f - 1) / f : 0;
}

static void delace_dsp(t_delace *x, t_signal **sp)
{
    int d = x->x_nout, n = sp[0]->s_n, h = sp[0]->s_nchans;
    const t_sample *in = sp[0]->s_vec;
    // both in single precision
    int e = (int)ceilf((float)h / (float)d);
    if (e < 1) e = 1;
    int f = (int)ceilf((float)h / (float)e);
    if (f < 1) f = 1;
    for (int i = 0; i < d; i++)
    {
        int c = delace_count(i, h, f);
        if (c > e) c = e;
        signal_setmultiout(&sp[1 + i], x->x_zero ? e : c);
    }
    bool ok = plumbing::begin(x->x_map, d * e);
    for (int i = 0; i < d; i++)
    {
        t_signal *s = sp[1 + i];
        int c = delace_count(i, h, f), k = 0;
        if (c > e) c = e;
        if (!ok)
        {
            if (s->s_nchans > 0) dsp_add_zero(s->s_vec, s->s_n * s->s_nchans);
            continue;
        }
        for (; k < c; k++)
            plumbing::copy(x->x_map, in + (size_t)(i + k * f) * n, s->s_vec + (size_t)k * n,
                (size_t)n);
        for (; k < s->s_nchans; k++) plumbing::zero(x->x_map, s->s_vec + (size_t)k * n, (size_t)n);
    }
    if (ok) plumbing::emit(x->x_map);
}

static void delace_free(t_delace *x)
{
    plumbing::free_map(x->x_map);
}

static void *delace_new(t_symbol *s, int argc, t_atom *argv)
{
    (void)s;
    t_delace *x = (t_delace *)pd_new(delace_class);
    t_float fn;
    int zero;
    if (!plumbing::zflag_count_args(x, "delace~", argc, argv, &fn, &zero))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_nout = orvex::clip_count(fn, 2, orvex::kMaxPorts);   // 2 to 4096 outlets
    x->x_zero = zero;
    for (int i = 0; i < x->x_nout; i++) outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void delace_tilde_setup(void)
{
    delace_class = class_new(gensym("delace~"), (t_newmethod)delace_new, (t_method)delace_free,
        sizeof(t_delace), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(delace_class, (t_method)delace_dsp);
    orvex::signal_only_main_inlet(delace_class);
}
