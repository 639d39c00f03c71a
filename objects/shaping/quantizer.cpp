// quantizer~: rounds the input to multiples of a step, in one of five modes:
// 0 nearest (halves away from zero), 1 toward zero, 2 down, 3 up, 4 away from
// zero. A step of 0 or below passes the input. Multichannel, channel by
// channel; the step carries one channel (shared) or one per input channel.
#include "shaping_math.h"

static t_class *quantizer_class;

struct t_quantizer
{
    t_object x_obj;
    t_inlet *x_step_in;
    int x_mode;             // 0..4
    int x_nchans, x_stepchans, x_n;
};

static inline int quantizer_clip_mode(t_float f)
{
    if (!(f > 0)) return 0;     // NaN too
    return f >= 4 ? 4 : (int)f;
}

// One loop per mode, chosen once per block ("mode" needs no rebuild).
template <int Mode>
static inline t_sample quantizer_of(t_sample x, t_sample s)
{
    if (!(s > 0) && s == s) return x;    // a NaN step gives NaN
    const t_float q = x / s;
    t_float k;
    switch (Mode)
    {
    case 0: k = std::round(q); break;
    case 1: k = std::trunc(q); break;
    case 2: k = std::floor(q); break;
    case 3: k = std::ceil(q); break;
    default: k = x > 0 ? std::ceil(q) : std::floor(q); break;
    }
    return s * k;
}

template <int Mode>
static inline void quantizer_run(const t_sample *a, const t_sample *s, t_sample *o, int n)
{
#pragma GCC ivdep
    for (int i = 0; i < n; i++) o[i] = quantizer_of<Mode>(a[i], s[i]);
}

ORVEX_BODY t_int *quantizer_body(t_int *w)
{
    const t_quantizer *x = (const t_quantizer *)w[1];
    const t_sample *in = (const t_sample *)w[2], *step = (const t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    const int n = x->x_n, nch = x->x_nchans, sstep = x->x_stepchans == 1 ? 0 : n;
    const int mode = x->x_mode;
    for (int j = 0; j < nch; j++)
    {
        const t_sample *a = in + (size_t)j * n, *s = step + (size_t)j * sstep;
        t_sample *o = out + (size_t)j * n;
        switch (mode)
        {
        case 0: quantizer_run<0>(a, s, o, n); break;
        case 1: quantizer_run<1>(a, s, o, n); break;
        case 2: quantizer_run<2>(a, s, o, n); break;
        case 3: quantizer_run<3>(a, s, o, n); break;
        default: quantizer_run<4>(a, s, o, n); break;
        }
    }
    return w + 5;
}

ORVEX_PERFORM_VARIANTS(quantizer_perform, quantizer_body)

static void quantizer_dsp(t_quantizer *x, t_signal **sp)
{
    const int nch = sp[0]->s_nchans, n = sp[0]->s_n;
    const int counts[] = {sp[1]->s_nchans};
    signal_setmultiout(&sp[2], nch);
    if (!orvex::channels_match(x, "quantizer~", nch, counts, 1))
    {
        orvex::zero_outlets(sp, 2, 1);
        return;
    }
    x->x_nchans = nch, x->x_stepchans = counts[0], x->x_n = n;
    dsp_add(ORVEX_PERFORM(quantizer_perform), 4, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec);
}

static void quantizer_mode(t_quantizer *x, t_floatarg f)
{
    x->x_mode = quantizer_clip_mode(f);
}

// "-mode" m pairs, then the step and optionally the mode; anything else is
// refused.
static void *quantizer_new(t_symbol *, int argc, t_atom *argv)
{
    t_quantizer *x = (t_quantizer *)pd_new(quantizer_class);
    t_float nums[2] = {0, 0};
    t_float mode = 0;
    t_symbol *modesym = gensym("-mode");
    int nread = orvex::parse_args(argc, argv, nums, 2,
        [&](t_symbol *s, const t_atom *rest, int restc) -> int {
            if (s != modesym || restc < 1 || rest[0].a_type != A_FLOAT) return -1;
            mode = rest[0].a_w.w_float;
            return 1;
        });
    if (nread < 0)
    {
        orvex::improper_args(x, "quantizer~");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    if (nread > 1) mode = nums[1];
    x->x_mode = quantizer_clip_mode(mode);
    x->x_step_in = orvex::signal_inlet(&x->x_obj, nums[0]);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void quantizer_free(t_quantizer *x)
{
    if (x->x_step_in) inlet_free(x->x_step_in);
}

ORVEX_EXPORT void quantizer_tilde_setup(void)
{
    quantizer_class = class_new(gensym("quantizer~"), (t_newmethod)quantizer_new,
        (t_method)quantizer_free, sizeof(t_quantizer), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(quantizer_class, (t_method)quantizer_dsp);
    orvex::signal_only_main_inlet(quantizer_class);
    class_addmethod(quantizer_class, (t_method)quantizer_mode, gensym("mode"), A_FLOAT, A_NULL);
}
