// mov.rms~: moving RMS over the last L samples, L given by a signal, as a
// signal in dB (default) or linear.
#include "orvex.h"
#include "analysis_common.h"
#include "orvex_vmath.h"

static t_class *movrms_class;

struct t_movrms
{
    t_object x_obj;
    t_inlet *x_len_in;
    t_outlet *x_out;
    int x_db;               // 1: dB, 0: linear
    moving_ring<1024> x_r;  // squares of the input
};

// Per sample: a change of window length restarts from an empty ring; the
// sum of squares over the window, divided by the window even while it fills.
// The running sum is a serial chain; the means of a chunk wait in mean[]
// and their logarithms (or roots) are then taken over the whole chunk. A
// chunk of the inputs is read before its outputs are written (the outlet may
// share an inlet's memory).
template <bool Db, bool V3>
ORVEX_BODY void movrms_run(moving_ring<1024> *r, const t_sample *in, const t_sample *len,
    t_sample *out, int n)
{
    constexpr int kChunk = orvex::vmath::kChunk;
    double *ring = r->ring;
    const int capacity = r->capacity;
    double sum = r->sum;
    int count = r->count, index = r->index, lastlen = r->lastlen;
    double mean[kChunk], lg[kChunk];
    for (int c0 = 0; c0 < n; c0 += kChunk)
    {
        const int m = n - c0 < kChunk ? n - c0 : kChunk;
        for (int i = 0; i < m; i++)
        {
            double x = in[c0 + i];
            int L = ring_length(len[c0 + i], capacity);
            if (L != lastlen)
            {
                sum = 0, count = 0, index = 0;
                lastlen = L;
            }
            double sq = x * x;
            sum += sq;
            if (count < L)
                count++;
            else
                sum -= ring[index];
            ring[index] = sq;
            if (++index >= L) index = 0;
            mean[i] = sum / L;
        }
        t_sample *o = out + c0;
        if (Db)
        {
            // 20 log10(sqrt(mean)) taken as 10 log10(mean): one logarithm,
            // as analysis_db takes it (a mean that is not positive reads 1
            // here and -999 below)
            for (int i = 0; i < m; i++) lg[i] = mean[i] > 0 ? mean[i] : 1.0;
            orvex::vmath::log<V3>(lg, lg, m);
            for (int i = 0; i < m; i++)
            {
                const double v = mean[i];
                const double db = 10 * lg[i] / 2.302585092994;
                const t_float d = db > -999 ? (t_float)db : -999;
                o[i] = !(v > 0) ? -999 : (v == 1 ? 0 : d);
            }
        }
        else
            for (int i = 0; i < m; i++)
                o[i] = mean[i] > 0 ? (t_sample)sqrt(mean[i]) : 0;
    }
    r->sum = sum, r->count = count, r->index = index, r->lastlen = lastlen;
}

template <bool V3>
ORVEX_BODY t_int *movrms_body(t_int *w)
{
    t_movrms *x = (t_movrms *)w[1];
    const t_sample *in = (t_sample *)w[2], *len = (t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    int n = (int)w[5];
    if (x->x_db)
        movrms_run<true, V3>(&x->x_r, in, len, out, n);
    else
        movrms_run<false, V3>(&x->x_r, in, len, out, n);
    return w + 6;
}

ORVEX_PERFORM_VARIANTS_T(movrms_perform, movrms_body)

static void movrms_dsp(t_movrms *x, t_signal **sp)
{
    dsp_add(ORVEX_PERFORM(movrms_perform), 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, (t_int)sp[0]->s_n);
}

static void movrms_clear(t_movrms *x)
{
    ring_reset(&x->x_r);
}

static void movrms_size(t_movrms *x, t_floatarg f)
{
    ring_resize(x, "mov.rms~", &x->x_r, f, x->x_r.capacity);
}

static void movrms_lin(t_movrms *x, t_floatarg f)
{
    x->x_db = (f == 0);
}

static void movrms_free(t_movrms *x)
{
    ring_free(&x->x_r);
}

// [-size N] [-lin] [window]. A window argument also sets the capacity to the
// window. A negative -size gives capacity 1, like any capacity below 1.
static void *movrms_new(t_symbol *, int argc, t_atom *argv)
{
    t_movrms *x = (t_movrms *)pd_new(movrms_class);
    int db = 1;
    t_float capf = 1024;
    t_float nums[1] = {1};
    int nread = orvex::parse_args(argc, argv, nums, 1, [&](t_symbol *s, const t_atom *rest, int nrest) {
        if (s == gensym("-lin"))
        {
            db = 0;
            return 0;
        }
        if (s == gensym("-size") && nrest > 0 && rest[0].a_type == A_FLOAT)
        {
            capf = rest[0].a_w.w_float;
            return 1;
        }
        return -1;
    });
    if (nread < 0)
    {
        orvex::improper_args(x, "mov.rms~");
        pd_free((t_pd *)x);
        return nullptr;
    }
    x->x_db = db;
    t_float window = ring_create(x, "mov.rms~", &x->x_r, nread > 0, nums[0], capf);
    x->x_len_in = orvex::signal_inlet(&x->x_obj, window);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_mov0x2erms_tilde(void)
{
    movrms_class = class_new(gensym("mov.rms~"), (t_newmethod)movrms_new, (t_method)movrms_free,
        sizeof(t_movrms), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(movrms_class, (t_method)movrms_dsp);
    orvex::signal_only_main_inlet(movrms_class);
    class_addmethod(movrms_class, (t_method)movrms_clear, gensym("clear"), A_NULL);
    class_addmethod(movrms_class, (t_method)movrms_size, gensym("size"), A_DEFFLOAT, A_NULL);
    class_addmethod(movrms_class, (t_method)movrms_lin, gensym("lin"), A_DEFFLOAT, A_NULL);
}
