// comb.rev~: general comb with a delay time in ms and separate direct,
// feed-forward and feedback gains: y = a x + b x[n - d] + fb y[n - d]. The
// maximum delay sets the lines' length and can be changed with "size".
#include "orvex.h"
#include "comb_common.h"
#include "orvex_biquad.h"

static t_class *combrev_class;

#define COMBREV_BUILTIN 48000

struct t_combrev
{
    t_object x_obj;
    t_inlet *x_ins[4];      // delay, a, b, fb
    t_outlet *x_out;
    int x_sr;
    t_float x_maxms;
    comb_lines<COMBREV_BUILTIN> x_lines;
};

static t_int *combrev_perform(t_int *w)
{
    t_combrev *x = (t_combrev *)w[1];
    const int n = (int)w[2];
    const t_sample *in = (t_sample *)w[3], *tin = (t_sample *)w[4];
    const t_sample *ain = (t_sample *)w[5], *bin = (t_sample *)w[6], *fbin = (t_sample *)w[7];
    t_sample *out = (t_sample *)w[8];
    comb_lines<COMBREV_BUILTIN> *c = &x->x_lines;
    double *lin = c->in, *lout = c->out;
    const int len = c->len;
    int wi = c->wi;
    const double mssr = (double)x->x_sr * 0.001;
    const double maxms = x->x_maxms;
    if (orvex::block_constant(tin, n))
    {
        // the delay holds still: one tap for the whole block
        const double t = tin[0];
        const double dms = t > 0 ? (t < maxms ? t : maxms) : 0.0;
        const comb_tap tap = comb_tap_of(len, mssr * dms);
        for (int i = 0; i < n; i++)
        {
            const double xi = in[i], a = ain[i], b = bin[i], fb = fbin[i];
            lin[wi] = xi;
            const double y = a * xi + b * comb_tap_read(lin, len, wi, tap) +
                fb * comb_tap_read(lout, len, wi, tap);
            lout[wi] = y;
            out[i] = (t_sample)y;
            if (++wi == len) wi = 0;
        }
        c->wi = wi;
        return w + 9;
    }
    for (int i = 0; i < n; i++)
    {
        const double xi = in[i], t = tin[i];
        const double a = ain[i], b = bin[i], fb = fbin[i];
        lin[wi] = xi;
        // negative and NaN delays read as 0
        const double dms = t > 0 ? (t < maxms ? t : maxms) : 0.0;
        const double d = mssr * dms;
        const double y = a * xi + b * comb_read(lin, len, wi, d) + fb * comb_read(lout, len, wi, d);
        lout[wi] = y;
        out[i] = (t_sample)y;
        if (++wi == len) wi = 0;
    }
    c->wi = wi;
    return w + 9;
}

static void combrev_dsp(t_combrev *x, t_signal **sp)
{
    int sr = (int)sp[0]->s_sr;
    if (sr != x->x_sr)
    {
        x->x_sr = sr;
        comb_size(&x->x_lines, comb_length(x->x_maxms, sr));
    }
    dsp_add(combrev_perform, 8, x, (t_int)sp[0]->s_n, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
        sp[3]->s_vec, sp[4]->s_vec, sp[5]->s_vec);
}

static void combrev_clear(t_combrev *x)
{
    comb_clear(&x->x_lines);
}

// New maximum (negative and NaN give 0): the lines are re-sized and cleared.
static void combrev_size(t_combrev *x, t_floatarg f)
{
    x->x_maxms = f > 0 ? f : 0;
    comb_size(&x->x_lines, comb_length(x->x_maxms, x->x_sr));
}

// Numbers only (other atoms are skipped): the maximum and initial delay,
// then the gains a, b and fb.
static void *combrev_new(t_symbol *, int argc, t_atom *argv)
{
    t_combrev *x = (t_combrev *)pd_new(combrev_class);
    t_float nums[4] = {0, 0, 0, 0};
    int nread = 0;
    for (int i = 0; i < argc && nread < 4; i++)
        if (argv[i].a_type == A_FLOAT) nums[nread++] = argv[i].a_w.w_float;
    t_float first = nums[0];
    x->x_maxms = first > 0 ? first : 10;
    t_float delay = first > 0 ? (first < x->x_maxms ? first : x->x_maxms) : 0;
    x->x_sr = (int)sys_getsr();
    comb_size(&x->x_lines, comb_length(x->x_maxms, x->x_sr));
    x->x_ins[0] = orvex::signal_inlet(&x->x_obj, delay);
    for (int k = 1; k < 4; k++) x->x_ins[k] = orvex::signal_inlet(&x->x_obj, nums[k]);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void combrev_free(t_combrev *x)
{
    comb_free(&x->x_lines);
}

ORVEX_EXPORT void setup_comb0x2erev_tilde(void)
{
    combrev_class = class_new(gensym("comb.rev~"), (t_newmethod)combrev_new,
        (t_method)combrev_free, sizeof(t_combrev), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(combrev_class, (t_method)combrev_dsp);
    orvex::signal_only_main_inlet(combrev_class);
    class_addmethod(combrev_class, (t_method)combrev_clear, gensym("clear"), A_NULL);
    class_addmethod(combrev_class, (t_method)combrev_size, gensym("size"), A_DEFFLOAT, A_NULL);
}
