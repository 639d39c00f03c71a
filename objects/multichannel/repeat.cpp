// repeat~: the whole multichannel input repeated a number of times, one
// copy after the other, so the channel order is the input's order repeated.
#include "orvex.h"
#include "plumbing_common.h"

static t_class *repeat_class;

typedef struct _repeat
{
    t_object x_obj;
    t_float x_f;            // main inlet's scalar (floats there set the count)
    int x_count;            // repeat count, at least 1
    plumbing::map x_map;
} t_repeat;

static void repeat_dsp(t_repeat *x, t_signal **sp)
{
    int n = sp[0]->s_n, h = sp[0]->s_nchans, k = x->x_count;
    const t_sample *in = sp[0]->s_vec;
    // no host can give an outlet more channels than this
    if ((long long)k * h > orvex::kMaxChannels)
    {
        int fit = orvex::kMaxChannels / h;
        pd_error(x, "[repeat~]: %d x %d channels is too many; repeating %d times", k, h, fit);
        k = fit;
    }
    signal_setmultiout(&sp[1], k * h);
    t_sample *out = sp[1]->s_vec;
    if (!plumbing::begin(x->x_map, k))
    {
        dsp_add_zero(out, n * k * h);
        return;
    }
    size_t len = (size_t)n * h;
    for (int r = 0; r < k; r++) plumbing::copy(x->x_map, in, out + r * len, len);
    plumbing::emit(x->x_map);
}

static void repeat_float(t_repeat *x, t_floatarg f)
{
    x->x_count = orvex::clip_count(f, 1, orvex::kMaxChannels);
    canvas_update_dsp();
}

static void repeat_free(t_repeat *x)
{
    plumbing::free_map(x->x_map);
}

static void *repeat_new(t_floatarg f)
{
    t_repeat *x = (t_repeat *)pd_new(repeat_class);
    x->x_count = orvex::clip_count(f, 1, orvex::kMaxChannels);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void repeat_tilde_setup(void)
{
    repeat_class = class_new(gensym("repeat~"), (t_newmethod)repeat_new, (t_method)repeat_free,
        sizeof(t_repeat), CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(repeat_class, (t_method)repeat_dsp);
    CLASS_MAINSIGNALIN(repeat_class, t_repeat, x_f);
    // after CLASS_MAINSIGNALIN, so that floats set the count
    class_addfloat(repeat_class, (t_method)repeat_float);
}
