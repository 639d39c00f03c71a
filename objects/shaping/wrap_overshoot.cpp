// wrap_overshoot~: wraps the input into a unit interval (plus an offset), but
// while the overshoot switch is on, a sample whose integer part rose above
// the previous block's goes on above 1 instead of wrapping (by 1 until the
// overshoot is marked done). The last wrapped value of each block goes out of
// the right outlet as a float, sent at the end of the block's processing (so
// one float per block also when a block~ subdivides the scheduler's tick).
#include "shaping_math.h"

static t_class *wrap_overshoot_class;

struct t_wrap_overshoot
{
    t_object x_obj;
    t_float x_f;            // input while no signal is connected
    t_float x_offset;
    t_float x_switch;       // overshoot switch (right inlet), default 1
    t_float x_done, x_donecopy;   // overshoot done (0 or 1), and as the last block left it
    int x_limit;
    int x_lastint;          // integer part of the previous block's last sample
    t_float x_last;         // the last input sample
    t_outlet *x_fout;
};

ORVEX_BODY t_int *wrap_overshoot_body(t_int *w)
{
    t_wrap_overshoot *x = (t_wrap_overshoot *)w[1];
    const int n = (int)w[2];
    const t_sample *in = (const t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    const t_float off = x->x_offset, done = x->x_done;
    const int K = x->x_lastint;
    const bool over = x->x_switch != 0;
    t_float last = x->x_last;
    // the integer parts compared as floats (exact: every float from 2^24 up
    // is an integer), so that the loop vectorises
    const t_float Kf = (t_float)K;
    if (n > 0) last = in[n - 1];
#pragma GCC ivdep
    for (int i = 0; i < n; i++)
    {
        const t_float v = in[i];
        const t_float kf = v == v ? std::trunc(v) : 0.0f;
        const t_float frac = v - kf;
        // the sums in their own order: an overshoot adds the fraction to the
        // offset, a wrap adds the input to the offset first
        t_float o = v > 0 ? off + v - kf : off + v - (kf - 1.0f);
        t_float up = done == 1 ? off + frac : off + 1.0f + frac;
        out[i] = kf > Kf && over ? up : o;
    }
    const int kl = shp::int_part(last);
    if (x->x_limit)
    {
        if (kl > 1)
            x->x_done = 1;
        else if (kl < 1 && x->x_donecopy == 1)
            x->x_done = 0, x->x_limit = 0;
    }
    x->x_donecopy = x->x_done;
    x->x_lastint = kl;
    x->x_last = last;
    outlet_float(x->x_fout, last + off - (t_float)kl);
    return w + 5;
}

ORVEX_PERFORM_VARIANTS(wrap_overshoot_perform, wrap_overshoot_body)

static void wrap_overshoot_dsp(t_wrap_overshoot *x, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(wrap_overshoot_perform), 4, x, (t_int)sp[0]->s_n, sp[0]->s_vec,
        sp[1]->s_vec);
}

static void wrap_overshoot_offset(t_wrap_overshoot *x, t_floatarg f)
{
    x->x_offset = f;
}

// On when f truncated is not 0.
static void wrap_overshoot_limit(t_wrap_overshoot *x, t_floatarg f)
{
    x->x_limit = f >= 1 || f <= -1;
}

// One optional float, ignored.
static void *wrap_overshoot_new(t_symbol *, int, t_atom *)
{
    t_wrap_overshoot *x = (t_wrap_overshoot *)pd_new(wrap_overshoot_class);
    x->x_switch = 1;
    floatinlet_new(&x->x_obj, &x->x_switch);
    outlet_new(&x->x_obj, &s_signal);
    x->x_fout = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void wrap_overshoot_tilde_setup(void)
{
    wrap_overshoot_class = class_new(gensym("wrap_overshoot~"), (t_newmethod)wrap_overshoot_new,
        0, sizeof(t_wrap_overshoot), CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(wrap_overshoot_class, t_wrap_overshoot, x_f);
    orvex::add_dsp(wrap_overshoot_class, (t_method)wrap_overshoot_dsp);
    class_addmethod(wrap_overshoot_class, (t_method)wrap_overshoot_offset, gensym("offset"),
        A_DEFFLOAT, A_NULL);
    class_addmethod(wrap_overshoot_class, (t_method)wrap_overshoot_limit, gensym("limit"),
        A_DEFFLOAT, A_NULL);
}
