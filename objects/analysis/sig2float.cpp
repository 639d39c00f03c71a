// sig2float~ (and s2f~, the same class under a second name): the value of a
// chosen sample of each block, reported as a float (a list, one value per
// channel, for a multichannel signal) once per interval. Reports leave
// through a clock, never from the perform routine.
#include "orvex.h"

#include <limits.h>

#ifdef ORVEX_S2F
#define SIG2FLOAT_NAME "s2f~"
#else
#define SIG2FLOAT_NAME "sig2float~"
#endif

static t_class *sig2float_class;

struct t_sig2float
{
    t_object x_obj;
    t_outlet *x_out;
    t_clock *x_clock;
    int x_offset;           // requested sample offset
    int x_effoffset;        // the offset within the block
    int x_stopped;          // set by stop or a float 0
    int x_running;          // the countdown runs
    t_float x_interval;     // ms
    int x_reload;           // samples from one report to the next, less a block
    int x_countdown;
    int x_n;                // block size
    t_float x_srk;          // sample rate / 1000
    int x_nchans;           // atoms in x_atoms
    t_atom *x_atoms;
};

// A float truncated to an int within [0, INT_MAX / 2] (NaN gives 0).
static inline int sig2float_nonneg(t_float f)
{
    if (!(f > 0)) return 0;
    if (f > (t_float)(INT_MAX / 2)) return INT_MAX / 2;
    return (int)f;
}

// The offset within the block and the reload value, from interval and offset.
static void sig2float_recompute(t_sig2float *x)
{
    int eff = x->x_offset;
    if (eff > x->x_n - 1) eff = x->x_n - 1;
    if (eff < 0) eff = 0;
    x->x_effoffset = eff;
    t_float r = x->x_interval * x->x_srk - (t_float)x->x_n + (t_float)eff;
    if (!(r > -(t_float)(INT_MAX / 2))) r = -(t_float)(INT_MAX / 2);
    if (r > (t_float)(INT_MAX / 2)) r = (t_float)(INT_MAX / 2);
    x->x_reload = (int)r;
}

// The report of a block: its sample of each channel, sent at the clock's
// next tick. Out of line (a tail call), so that the perform routine
// between reports is a leaf that saves no registers.
__attribute__((noinline)) static t_int *sig2float_take(t_sig2float *x, t_int *w)
{
    const t_sample *in = (t_sample *)w[2];
    const int n = (int)w[3], nchans = (int)w[4];
    const t_sample *p = in + x->x_effoffset;
    for (int k = 0; k < nchans; k++) SETFLOAT(x->x_atoms + k, p[(size_t)k * n]);
    clock_delay(x->x_clock, 0);
    x->x_countdown = x->x_reload;
    return w + 5;
}

static t_int *sig2float_perform(t_int *w)
{
    t_sig2float *x = (t_sig2float *)w[1];
    const int n = (int)w[3];
    if (x->x_running)
    {
        if (n > x->x_countdown) return sig2float_take(x, w);
        x->x_countdown -= n;
    }
    return w + 5;
}

static void sig2float_dsp(t_sig2float *x, t_signal **sp)
{
    const int n = sp[0]->s_n, nchans = sp[0]->s_nchans;
    x->x_n = n;
    x->x_srk = sp[0]->s_sr / 1000;
    if (nchans != x->x_nchans)
    {
        int old = x->x_nchans;
        if (!orvex::resize_array(x->x_atoms, old, nchans)) return;
        for (int k = old; k < nchans; k++) SETFLOAT(x->x_atoms + k, 0);
        x->x_nchans = nchans;
    }
    sig2float_recompute(x);
    if (x->x_stopped && x->x_running) clock_unset(x->x_clock);
    x->x_running = !x->x_stopped;
    x->x_countdown = x->x_effoffset;
    dsp_add(sig2float_perform, 4, x, sp[0]->s_vec, (t_int)n, (t_int)nchans);
}

static void sig2float_tick(t_sig2float *x)
{
    if (x->x_nchans == 1)
        outlet_float(x->x_out, atom_getfloat(x->x_atoms));
    else
        outlet_list(x->x_out, &s_list, x->x_nchans, x->x_atoms);
}

static void sig2float_start(t_sig2float *x)
{
    x->x_stopped = 0;
    if (!x->x_running)
    {
        x->x_running = 1;
        x->x_countdown = x->x_effoffset;
    }
}

static void sig2float_stop(t_sig2float *x)
{
    x->x_stopped = 1;
    if (x->x_running)
    {
        clock_unset(x->x_clock);
        x->x_running = 0;
    }
}

static void sig2float_float(t_sig2float *x, t_floatarg f)
{
    if (f != 0)
        sig2float_start(x);
    else
        sig2float_stop(x);
}

// The next report comes at the next block.
static void sig2float_bang(t_sig2float *x)
{
    x->x_countdown = x->x_effoffset;
}

// After an interval or offset change: running follows the stopped flag; a
// countdown that was not running restarts (the interval inlet always restarts
// it).
static void sig2float_changed(t_sig2float *x, bool restart)
{
    int was = x->x_running;
    sig2float_recompute(x);
    x->x_running = !x->x_stopped;
    if (x->x_stopped && was) clock_unset(x->x_clock);
    if (restart || !was) x->x_countdown = x->x_effoffset;
}

// The interval inlet (a redirecting inlet under the form-feed selector).
static void sig2float_interval(t_sig2float *x, t_floatarg f)
{
    x->x_interval = f > 0 ? f : 0;
    sig2float_changed(x, true);
}

static void sig2float_set(t_sig2float *x, t_floatarg f)
{
    x->x_interval = f > 0 ? f : 0;
    sig2float_changed(x, false);
}

static void sig2float_offset(t_sig2float *x, t_floatarg f)
{
    x->x_offset = sig2float_nonneg(f);
    sig2float_changed(x, false);
}

// [-off] [interval ms] [sample offset]
static void *sig2float_new(t_symbol *, int argc, t_atom *argv)
{
    t_sig2float *x = (t_sig2float *)pd_new(sig2float_class);
    int off = 0;
    t_float nums[2] = {0, 0};
    t_symbol *offsym = gensym("-off");
    int nread = orvex::parse_args(argc, argv, nums, 2, [&](t_symbol *s, const t_atom *, int) {
        if (s != offsym) return -1;
        off = 1;
        return 0;
    });
    if (nread < 0)
    {
        orvex::improper_args(x, SIG2FLOAT_NAME);
        pd_free((t_pd *)x);
        return nullptr;
    }
    x->x_stopped = off;
    x->x_interval = nums[0] > 0 ? nums[0] : 0;
    x->x_offset = sig2float_nonneg(nums[1]);
    x->x_n = 64;
    x->x_srk = 44.1f;
    x->x_nchans = 1;
    x->x_atoms = (t_atom *)getbytes(sizeof(t_atom));
    SETFLOAT(x->x_atoms, 0);
    sig2float_recompute(x);
    x->x_countdown = x->x_effoffset;
    x->x_clock = clock_new(x, (t_method)sig2float_tick);
    inlet_new(&x->x_obj, &x->x_obj.ob_pd, &s_float, gensym("\f"));
    x->x_out = outlet_new(&x->x_obj, &s_anything);
    return x;
}

static void sig2float_free(t_sig2float *x)
{
    if (x->x_clock) clock_free(x->x_clock);
    orvex::free_array(x->x_atoms, x->x_nchans);
}

#ifdef ORVEX_S2F
ORVEX_EXPORT void s2f_tilde_setup(void)
#else
ORVEX_EXPORT void sig2float_tilde_setup(void)
#endif
{
    sig2float_class = class_new(gensym(SIG2FLOAT_NAME), (t_newmethod)sig2float_new,
        (t_method)sig2float_free, sizeof(t_sig2float), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(sig2float_class, (t_method)sig2float_dsp);
    orvex::signal_only_main_inlet(sig2float_class);
    class_addfloat(sig2float_class, (t_method)sig2float_float);
    class_addbang(sig2float_class, (t_method)sig2float_bang);
    class_addmethod(sig2float_class, (t_method)sig2float_start, gensym("start"), A_NULL);
    class_addmethod(sig2float_class, (t_method)sig2float_stop, gensym("stop"), A_NULL);
    class_addmethod(sig2float_class, (t_method)sig2float_set, gensym("set"), A_FLOAT, A_NULL);
    class_addmethod(sig2float_class, (t_method)sig2float_offset, gensym("offset"), A_FLOAT, A_NULL);
    class_addmethod(sig2float_class, (t_method)sig2float_interval, gensym("\f"), A_FLOAT, A_NULL);
    class_sethelpsymbol(sig2float_class, gensym("sig2float~"));
}
