// sin~: the sine of a phase in cycles, sin(2 pi x). Multichannel; every
// sample is treated alike, so the block runs as one vector of block size
// times channels, through the frame's branch-free wrap and sine
// (orvex_wrap_phase, orvex_sin2pi; with AVX2 the same values from
// osc::sin2pi_wrapped_block's own vector loop). A phase with no position in
// the cycle (NaN, an infinity) gives 0.
#include "orvex.h"
#include "orvex_simd.h"
#include "oscillators_common.h"

static t_class *sin_class;

struct t_sin
{
    t_object x_obj;
};

template <bool V3>
ORVEX_BODY t_int *sin_body(t_int *w)
{
    osc::sin2pi_wrapped_block<V3>((t_sample *)w[1], (t_sample *)w[2], (int)w[3]);
    return w + 4;
}

ORVEX_PERFORM_VARIANTS_T(sin_perform, sin_body)

static void sin_dsp(t_sin *x, t_signal **sp)
{
    const int nch = sp[0]->s_nchans;
    signal_setmultiout(&sp[1], nch);
    dsp_add(ORVEX_PERFORM(sin_perform), 3, sp[0]->s_vec, sp[1]->s_vec, (t_int)(sp[0]->s_n * nch));
}

static void *sin_new(void)
{
    t_sin *x = (t_sin *)pd_new(sin_class);
    init_sine_table();
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void sin_tilde_setup(void)
{
    sin_class = class_new(gensym("sin~"), (t_newmethod)sin_new, 0, sizeof(t_sin),
        CLASS_MULTICHANNEL, A_NULL);
    orvex::add_dsp(sin_class, (t_method)sin_dsp);
    orvex::signal_only_main_inlet(sin_class);
}
