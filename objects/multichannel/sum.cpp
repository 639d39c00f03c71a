// sum~: mixes all channels of a multichannel signal down to one, or, with
// "sum 0", passes the signal through unchanged.
#include "orvex.h"
#include "plumbing_common.h"

static t_class *sum_class;

typedef struct _sum
{
    t_object x_obj;
    int x_sum;              // mix down (1) or pass through (0)
    t_sample *x_buf;        // copy of the whole input: block size x channels
    int x_bufn, x_bufch;    // what the copy buffer was sized for
} t_sum;

// Channels are added in order, 0 first, to a sum starting from 0. The input
// is read in place unless the outlet shares its memory; then it is copied
// first.
static t_int *sum_perform(t_int *w)
{
    t_sum *x = (t_sum *)w[1];
    const t_sample *in = (const t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    int n = (int)w[4], h = (int)w[5];
    if (h < 1)
    {
        memset(out, 0, (size_t)n * sizeof(t_sample));
        return w + 6;
    }
    if (plumbing::overlaps(in, (size_t)n * h, out, (size_t)n))
    {
        memcpy(x->x_buf, in, (size_t)n * h * sizeof(t_sample));
        in = x->x_buf;
    }
    for (int i = 0; i < n; i++) out[i] = 0.0f + in[i];
    for (int c = 1; c < h; c++)
    {
        const t_sample *b = in + (size_t)c * n;
        for (int i = 0; i < n; i++) out[i] += b[i];
    }
    return w + 6;
}

static void sum_dsp(t_sum *x, t_signal **sp)
{
    int n = sp[0]->s_n, h = sp[0]->s_nchans;
    t_sample *in = sp[0]->s_vec;
    if (!x->x_sum)
    {
        signal_setmultiout(&sp[1], h);
        if (sp[1]->s_vec != in) dsp_add_copy(in, sp[1]->s_vec, n * h);
        return;
    }
    signal_setmultiout(&sp[1], 1);
    if (n != x->x_bufn || h != x->x_bufch || !x->x_buf)
    {
        size_t oldsize = (size_t)x->x_bufn * x->x_bufch * sizeof(t_sample);
        size_t newsize = (size_t)n * h * sizeof(t_sample);
        t_sample *b = x->x_buf ? (t_sample *)resizebytes(x->x_buf, oldsize, newsize)
                               : (t_sample *)getbytes(newsize);
        if (!b)
        {
            pd_error(x, "[sum~]: no memory for %d channels", h);
            dsp_add_zero(sp[1]->s_vec, n);
            return;
        }
        x->x_buf = b;
        x->x_bufn = n;
        x->x_bufch = h;
    }
    dsp_add(sum_perform, 5, x, in, sp[1]->s_vec, (t_int)n, (t_int)h);
}

static void sum_sum(t_sum *x, t_floatarg f)
{
    x->x_sum = f != 0;
    canvas_update_dsp();
}

static void sum_free(t_sum *x)
{
    if (x->x_buf) freebytes(x->x_buf, (size_t)x->x_bufn * x->x_bufch * sizeof(t_sample));
}

static void *sum_new(t_symbol *s, int argc, t_atom *argv)
{
    (void)s;
    t_sum *x = (t_sum *)pd_new(sum_class);
    x->x_sum = argc > 0 ? atom_getfloat(argv) != 0 : 1;
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void sum_tilde_setup(void)
{
    sum_class = class_new(gensym("sum~"), (t_newmethod)sum_new, (t_method)sum_free,
        sizeof(t_sum), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(sum_class, (t_method)sum_dsp);
    orvex::signal_only_main_inlet(sum_class);
    class_addmethod(sum_class, (t_method)sum_sum, gensym("sum"), A_FLOAT, A_NULL);
}
