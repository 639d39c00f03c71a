// comb.filt~: comb filter tuned by frequency, with equal feed-forward and
// feedback gains. The second input is a decay time in ms (time for the loop
// to lose 60 dB) or, in gain mode, the gain itself.
#include "orvex.h"
#include "comb_common.h"
#include "orvex_biquad.h"

static t_class *combfilt_class;

#define COMBFILT_BUILTIN 44100
#define COMBFILT_MAXMS 1000.0

struct t_combfilt
{
    t_object x_obj;
    t_inlet *x_freq_in, *x_g_in;
    t_outlet *x_out;
    int x_sr;
    int x_gainmode;
    // coefficient of the last period and decay (recomputed on a change)
    double x_cd, x_cg, x_k;
    int x_valid;
    comb_lines<COMBFILT_BUILTIN> x_lines;
};

// Loop gain from a decay time g in ms for a period of d ms: the sign of g,
// 60 dB lost in |g| ms; g = 0 gives no loop.
static inline double combfilt_decay_gain(double d, double g)
{
    if (g == 0) return 0;
    return copysign(exp(-6.907755278982137 * d / fabs(g)), g);
}

// The period in ms of a frequency held at the sample rate (one sample); 0
// for 0 Hz, negative frequencies and NaN (the input passes), at most a second.
static inline double combfilt_period(double f, double sr)
{
    if (f > sr) f = sr;
    const double d = f > 0 ? 1000.0 / f : 0.0;
    return d > COMBFILT_MAXMS ? COMBFILT_MAXMS : d;
}

static t_int *combfilt_perform(t_int *w)
{
    t_combfilt *x = (t_combfilt *)w[1];
    const int n = (int)w[2];
    const t_sample *in = (t_sample *)w[3], *fin = (t_sample *)w[4], *gin = (t_sample *)w[5];
    t_sample *out = (t_sample *)w[6];
    comb_lines<COMBFILT_BUILTIN> *c = &x->x_lines;
    double *lin = c->in, *lout = c->out;
    const int len = c->len;
    int wi = c->wi;
    const double sr = x->x_sr, mssr = sr * 0.001;
    const int gainmode = x->x_gainmode;
    double cd = x->x_cd, cg = x->x_cg, k = x->x_k;
    int valid = x->x_valid;
    if (orvex::block_constant(fin, n) && orvex::block_constant(gin, n))
    {
        // period and coefficient hold still: one tap for the whole block
        const double d = combfilt_period(fin[0], sr), g = gin[0];
        if (d == 0)
        {
            for (int i = 0; i < n; i++)
            {
                const t_sample xi = in[i];
                lin[wi] = xi;
                out[i] = xi;
                if (++wi == len) wi = 0;
            }
        }
        else
        {
            if (gainmode)
                k = g;
            else if (!valid || d != cd || g != cg)
            {
                cd = d, cg = g, valid = 1;
                k = combfilt_decay_gain(d, g);
            }
            const comb_tap tap = comb_tap_of(len, d * mssr);
            for (int i = 0; i < n; i++)
            {
                const double xi = in[i];
                lin[wi] = xi;
                const double y =
                    xi + k * comb_tap_read(lin, len, wi, tap) + k * comb_tap_read(lout, len, wi, tap);
                lout[wi] = y;
                out[i] = (t_sample)y;
                if (++wi == len) wi = 0;
            }
        }
    }
    else
    {
        for (int i = 0; i < n; i++)
        {
            const double xi = in[i];
            const double d = combfilt_period(fin[i], sr), g = gin[i];
            lin[wi] = xi;
            if (d == 0)
                out[i] = (t_sample)xi;
            else
            {
                if (gainmode)
                    k = g;
                else if (!valid || d != cd || g != cg)
                {
                    cd = d, cg = g, valid = 1;
                    k = combfilt_decay_gain(d, g);
                }
                const double ds = d * mssr;
                const double xd = comb_read(lin, len, wi, ds), yd = comb_read(lout, len, wi, ds);
                const double y = xi + k * xd + k * yd;
                lout[wi] = y;
                out[i] = (t_sample)y;
            }
            if (++wi == len) wi = 0;
        }
    }
    c->wi = wi;
    x->x_cd = cd, x->x_cg = cg, x->x_k = k;
    x->x_valid = valid && !gainmode;
    return w + 7;
}

static void combfilt_dsp(t_combfilt *x, t_signal **sp)
{
    int sr = (int)sp[0]->s_sr;
    if (sr != x->x_sr)
    {
        x->x_sr = sr;
        comb_size(&x->x_lines, comb_length(COMBFILT_MAXMS, sr));
    }
    dsp_add(combfilt_perform, 6, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        sp[3]->s_vec);
}

static void combfilt_clear(t_combfilt *x)
{
    comb_clear(&x->x_lines);
}

static void combfilt_gain(t_combfilt *x, t_floatarg f)
{
    x->x_gainmode = f != 0;
    x->x_valid = 0;
}

// [-gain] frequency decay-or-gain gain-mode
static void *combfilt_new(t_symbol *, int argc, t_atom *argv)
{
    t_combfilt *x = (t_combfilt *)pd_new(combfilt_class);
    int gainmode = 0;
    t_float nums[3] = {0, 0, 0};
    t_symbol *gainsym = gensym("-gain");
    int nread = orvex::parse_args(argc, argv, nums, 3, [&](t_symbol *s, const t_atom *, int) {
        if (s != gainsym) return -1;
        gainmode = 1;
        return 0;
    });
    if (nread < 0)
    {
        orvex::improper_args(x, "comb.filt~");
        pd_free((t_pd *)x);
        return nullptr;
    }
    t_float freq = nums[0] > 0 ? nums[0] : 0;   // NaN too
    if (nums[2] != 0) gainmode = 1;
    x->x_gainmode = gainmode;
    x->x_sr = (int)sys_getsr();
    comb_size(&x->x_lines, comb_length(COMBFILT_MAXMS, x->x_sr));
    x->x_freq_in = orvex::signal_inlet(&x->x_obj, freq);
    x->x_g_in = orvex::signal_inlet(&x->x_obj, nums[1]);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void combfilt_free(t_combfilt *x)
{
    comb_free(&x->x_lines);
}

ORVEX_EXPORT void setup_comb0x2efilt_tilde(void)
{
    combfilt_class = class_new(gensym("comb.filt~"), (t_newmethod)combfilt_new,
        (t_method)combfilt_free, sizeof(t_combfilt), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(combfilt_class, (t_method)combfilt_dsp);
    orvex::signal_only_main_inlet(combfilt_class);
    class_addmethod(combfilt_class, (t_method)combfilt_clear, gensym("clear"), A_NULL);
    class_addmethod(combfilt_class, (t_method)combfilt_gain, gensym("gain"), A_DEFFLOAT, A_NULL);
}
