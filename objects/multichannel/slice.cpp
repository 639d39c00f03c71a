// slice~: cuts a multichannel signal in two at a channel. A positive split
// point keeps that many channels on the left; zero or a negative one counts
// from the end, so -1 moves the last channel to the right.
#include "orvex.h"
#include "plumbing_common.h"

static t_class *slice_class;

typedef struct _slice
{
    t_object x_obj;
    int x_split;
    plumbing::map x_map;
} t_slice;

// Left part size for split point s of h channels.
static inline int slice_left(int s, int h)
{
    if (s >= 1) return s < h ? s : h;
    int a = h + s;
    return a > 0 ? a : 0;
}

static void slice_dsp(t_slice *x, t_signal **sp)
{
    int n = sp[0]->s_n, h = sp[0]->s_nchans;
    const t_sample *in = sp[0]->s_vec;
    int a = slice_left(x->x_split, h), b = h - a;
    signal_setmultiout(&sp[1], a > 0 ? a : 1);
    signal_setmultiout(&sp[2], b > 0 ? b : 1);
    if (!plumbing::begin(x->x_map, 2))
    {
        dsp_add_zero(sp[1]->s_vec, n * sp[1]->s_nchans);
        dsp_add_zero(sp[2]->s_vec, n * sp[2]->s_nchans);
        return;
    }
    if (a > 0)
        plumbing::copy(x->x_map, in, sp[1]->s_vec, (size_t)a * n);
    else
        plumbing::zero_signal(x->x_map, sp[1]);
    if (b > 0)
        plumbing::copy(x->x_map, in + (size_t)a * n, sp[2]->s_vec, (size_t)b * n);
    else
        plumbing::zero_signal(x->x_map, sp[2]);
    plumbing::emit(x->x_map);
}

static void slice_float(t_slice *x, t_floatarg f)
{
    x->x_split = plumbing::trunc_int(f);
    canvas_update_dsp();
}

static void slice_free(t_slice *x)
{
    plumbing::free_map(x->x_map);
}

static void *slice_new(t_floatarg f)
{
    t_slice *x = (t_slice *)pd_new(slice_class);
    x->x_split = plumbing::trunc_int(f);
    outlet_new(&x->x_obj, &s_signal);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void slice_tilde_setup(void)
{
    slice_class = class_new(gensym("slice~"), (t_newmethod)slice_new, (t_method)slice_free,
        sizeof(t_slice), CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(slice_class, (t_method)slice_dsp);
    orvex::signal_only_main_inlet(slice_class);
    class_addfloat(slice_class, (t_method)slice_float);
}
