// mov.avg~: moving average over the last L samples, L given by a signal.
#include "orvex.h"
#include "analysis_common.h"

// Keeps a running sum over a ring of past samples, so a sample costs the same work whatever the
// window length. The perform routine works on local copies of the ring's sum, count, index and
// last length and stores them back at the end of the block, which lets the window run on across
// blocks. Clearing, resizing, creation and release go through the ring helpers.
static t_class *movavg_class;

struct t_movavg
{
    t_object x_obj;
    t_inlet *x_len_in;
    t_outlet *x_out;
    moving_ring<100> x_r;   // input values
};

static t_int *movavg_perform(t_int *w)
{
    t_movavg *x = (t_movavg *)w[1];
    const t_sample *in = (t_sample *)w[2], *len = (t_sample *)w[3];
    t_sample *out = (t_sample *)w[4];
    int n = (int)w[5];
    moving_ring<100> *r = &x->x_r;
    // Fetched anew each block, since a size message may hand the ring to ring_resize in between.
    double *ring = r->ring;
    const int capacity = r->capacity;
    double sum = r->sum;
    int count = r->count, index = r->index, lastlen = r->lastlen;
    for (int i = 0; i < n; i++)
    {
        t_sample xi = in[i];
        int L = ring_length(len[i], capacity);
        if (L != lastlen)
        {
            // The ring wraps at L, so its slots and sum mean nothing under another length.
            sum = 0, count = 0, index = 0;
            lastlen = L;
        }
        // a window of one passes the input and leaves the ring alone
        if (L == 1)
        {
            out[i] = xi;
            continue;
        }
        sum += xi;
        // Until L samples are in, nothing leaves the sum. After that the slot at index holds the
        // oldest value, which must be subtracted before it is overwritten: with L = 3 the fourth
        // sample replaces the first.
        if (count < L)
            count++;
        else
            sum -= ring[index];
        ring[index] = xi;
        if (++index >= L) index = 0;
        // Divides by L even while the ring fills: with L = 4, a constant input of 1 gives 0.25,
        // 0.5, 0.75, then 1.
        out[i] = (t_sample)(sum / L);
    }
    r->sum = sum, r->count = count, r->index = index, r->lastlen = lastlen;
    return w + 6;
}

static void movavg_dsp(t_movavg *x, t_signal **sp)
{
    dsp_add(movavg_perform, 5, x, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, (t_int)sp[0]->s_n);
}

static void movavg_clear(t_movavg *x)
{
    ring_reset(&x->x_r);
}

static void movavg_size(t_movavg *x, t_floatarg f)
{
    ring_resize(x, "mov.avg~", &x->x_r, f, x->x_r.capacity);
}

static void movavg_free(t_movavg *x)
{
    ring_free(&x->x_r);
}

// [-size N] [window]. A window argument also sets the capacity to the
// window. A negative -size gives capacity 1, like any capacity below 1.
static void *movavg_new(t_symbol *, int argc, t_atom *argv)
{
    t_movavg *x = (t_movavg *)pd_new(movavg_class);
    t_float capf = 100;
    t_float nums[1] = {1};
    int nread = orvex::parse_args(argc, argv, nums, 1, [&](t_symbol *s, const t_atom *rest, int nrest) {
        if (s == gensym("-size") && nrest > 0 && rest[0].a_type == A_FLOAT)
        {
            capf = rest[0].a_w.w_float;
            return 1;
        }
        return -1;
    });
    if (nread < 0)
    {
        orvex::improper_args(x, "mov.avg~");
        // Runs movavg_free, so ring_free has to cope with a ring that ring_create has not set up.
        pd_free((t_pd *)x);
        return nullptr;
    }
    t_float window = ring_create(x, "mov.avg~", &x->x_r, nread > 0, nums[0], capf);
    x->x_len_in = orvex::signal_inlet(&x->x_obj, window);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_mov0x2eavg_tilde(void)
{
    movavg_class = class_new(gensym("mov.avg~"), (t_newmethod)movavg_new, (t_method)movavg_free,
        sizeof(t_movavg), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(movavg_class, (t_method)movavg_dsp);
    orvex::signal_only_main_inlet(movavg_class);
    class_addmethod(movavg_class, (t_method)movavg_clear, gensym("clear"), A_NULL);
    class_addmethod(movavg_class, (t_method)movavg_size, gensym("size"), A_DEFFLOAT, A_NULL);
}
