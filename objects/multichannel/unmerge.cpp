// unmerge~: splits a multichannel signal into parts of a fixed number of
// channels; the extra last outlet carries whatever is left over.
#include "orvex.h"
#include "plumbing_common.h"

static t_class *unmerge_class;

typedef struct _unmerge
{
    t_object x_obj;
    int x_nparts;           // P; there are P + 1 outlets
    int x_size;             // channels per part
    plumbing::map x_map;
} t_unmerge;

static void unmerge_dsp(t_unmerge *x, t_signal **sp)
{
    int nout = x->x_nparts + 1, k = x->x_size;
    int n = sp[0]->s_n, h = sp[0]->s_nchans;
    const t_sample *in = sp[0]->s_vec;
    // channel count of every outlet first, then the copies
    int r = h, done = 0;
    for (int o = 0; o < nout; o++)
    {
        int c;
        if (done || r <= 0)
            c = 0;
        else if (o == nout - 1 || r < k)
            c = r, done = 1;
        else
            c = k;
        r -= c;
        signal_setmultiout(&sp[1 + o], c > 0 ? c : 1);
    }
    bool ok = plumbing::begin(x->x_map, nout);
    int pos = 0;
    for (int o = 0; o < nout; o++)
    {
        t_signal *s = sp[1 + o];
        int c = pos < h ? s->s_nchans : 0;
        if (!ok)
            dsp_add_zero(s->s_vec, s->s_n * s->s_nchans);
        else if (c > 0)
            plumbing::copy(x->x_map, in + (size_t)pos * n, s->s_vec, (size_t)c * n);
        else
            plumbing::zero_signal(x->x_map, s);
        pos += c;
    }
    if (ok) plumbing::emit(x->x_map);
}

static void unmerge_float(t_unmerge *x, t_floatarg f)
{
    x->x_size = orvex::clip_count(f, 1, 8);
    canvas_update_dsp();
}

static void unmerge_free(t_unmerge *x)
{
    plumbing::free_map(x->x_map);
}

// The part count is held between 2 and 4096 (so at most 4097 outlets).
static void *unmerge_new(t_floatarg fparts, t_floatarg fsize)
{
    t_unmerge *x = (t_unmerge *)pd_new(unmerge_class);
    x->x_nparts = orvex::clip_count(fparts, 2, orvex::kMaxPorts);
    x->x_size = orvex::clip_count(fsize, 1, orvex::kMaxChannels);
    for (int o = 0; o <= x->x_nparts; o++) outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void unmerge_tilde_setup(void)
{
    unmerge_class = class_new(gensym("unmerge~"), (t_newmethod)unmerge_new,
        (t_method)unmerge_free, sizeof(t_unmerge), CLASS_MULTICHANNEL, A_DEFFLOAT, A_DEFFLOAT,
        A_NULL);
    orvex::add_dsp(unmerge_class, (t_method)unmerge_dsp);
    orvex::signal_only_main_inlet(unmerge_class);
    class_addfloat(unmerge_class, (t_method)unmerge_float);
}
