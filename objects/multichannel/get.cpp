// get~: any list of channels of a multichannel signal, in any order and with
// repeats; entries count from 1, an entry past the last channel takes the
// last one and an entry below 1 gives a silent channel.
#include "orvex.h"
#include "plumbing_common.h"

static t_class *get_class;

typedef struct _get
{
    t_object x_obj;
    t_float *x_vec;         // channel numbers
    int x_len;
    t_sample *x_buf;        // copy of the whole input: block size x channels
    int x_bufn, x_bufch;    // what the copy buffer was sized for
} t_get;

// Entries longer lists than this are cut to it: one output channel each.
constexpr int kGetMaxEntries = orvex::kMaxChannels;

// The input is copied first, so the outlet may share memory with it.
static t_int *get_perform(t_int *w)
{
    t_get *x = (t_get *)w[1];
    const t_sample *in = (const t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    int n = (int)w[4], h = (int)w[5];
    t_sample *buf = x->x_buf;
    const t_float *vec = x->x_vec;
    int len = x->x_len;
    size_t bytes = (size_t)n * sizeof(t_sample);
    memcpy(buf, in, (size_t)h * bytes);
    for (int j = 0; j < len; j++)
    {
        t_float d = vec[j] - 1;
        t_sample *o = out + (size_t)j * n;
        // truncation toward zero: anything above -1 lands on a channel
        if (!(d > -1))
            memset(o, 0, bytes);
        else
        {
            int k = d >= (t_float)h ? h - 1 : (int)d;
            memcpy(o, buf + (size_t)k * n, bytes);
        }
    }
    return w + 6;
}

static void get_dsp(t_get *x, t_signal **sp)
{
    int n = sp[0]->s_n, h = sp[0]->s_nchans;
    t_sample *in = sp[0]->s_vec;
    signal_setmultiout(&sp[1], x->x_len);
    if (n != x->x_bufn || h != x->x_bufch || !x->x_buf)
    {
        size_t oldsize = (size_t)x->x_bufn * x->x_bufch * sizeof(t_sample);
        size_t newsize = (size_t)n * h * sizeof(t_sample);
        t_sample *b = x->x_buf ? (t_sample *)resizebytes(x->x_buf, oldsize, newsize)
                               : (t_sample *)getbytes(newsize);
        if (!b)
        {
            pd_error(x, "[get~]: no memory for %d channels", h);
            dsp_add_zero(sp[1]->s_vec, n * x->x_len);
            return;
        }
        x->x_buf = b;
        x->x_bufn = n;
        x->x_bufch = h;
    }
    dsp_add(get_perform, 5, x, in, sp[1]->s_vec, (t_int)n, (t_int)h);
}

// Non-float atoms count as 0 (a silent channel).
static void get_set(t_get *x, int argc, const t_atom *argv)
{
    for (int j = 0; j < argc; j++) x->x_vec[j] = atom_getfloat(argv + j);
}

// A list of the same length is taken in place; another length changes the
// outlet's channel count and so rebuilds the DSP graph.
static void get_list(t_get *x, t_symbol *s, int argc, t_atom *argv)
{
    (void)s;
    if (argc < 1) return;
    if (argc > kGetMaxEntries) argc = kGetMaxEntries;
    if (argc == x->x_len)
    {
        get_set(x, argc, argv);
        return;
    }
    t_float *v = (t_float *)resizebytes(x->x_vec, (size_t)x->x_len * sizeof(t_float),
        (size_t)argc * sizeof(t_float));
    if (!v)
    {
        pd_error(x, "[get~]: no memory for %d channels", argc);
        return;
    }
    x->x_vec = v;
    x->x_len = argc;
    get_set(x, argc, argv);
    canvas_update_dsp();
}

static void get_free(t_get *x)
{
    if (x->x_vec) freebytes(x->x_vec, (size_t)x->x_len * sizeof(t_float));
    if (x->x_buf) freebytes(x->x_buf, (size_t)x->x_bufn * x->x_bufch * sizeof(t_sample));
}

static void *get_new(t_symbol *s, int argc, t_atom *argv)
{
    (void)s;
    t_get *x = (t_get *)pd_new(get_class);
    if (argc > kGetMaxEntries) argc = kGetMaxEntries;
    x->x_len = argc > 0 ? argc : 1;
    x->x_vec = (t_float *)getbytes((size_t)x->x_len * sizeof(t_float));
    if (!x->x_vec)
    {
        pd_error(x, "[get~]: no memory for %d channels", x->x_len);
        x->x_len = 0;
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    get_set(x, argc, argv);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void get_tilde_setup(void)
{
    get_class = class_new(gensym("get~"), (t_newmethod)get_new, (t_method)get_free,
        sizeof(t_get), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(get_class, (t_method)get_dsp);
    orvex::signal_only_main_inlet(get_class);
    class_addlist(get_class, (t_method)get_list);
}
