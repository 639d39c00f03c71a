// blocksize~: the block size of the patch it sits in, in samples,
// milliseconds or hertz. Like sr~, it notices a change by itself: the perform
// routine sets a clock whose handler compares and reports.
#include "orvex.h"

static t_class *blocksize_class;

enum { BLOCKSIZE_SAMPS, BLOCKSIZE_MS, BLOCKSIZE_HZ };

struct t_blocksize
{
    t_object x_obj;
    t_outlet *x_out;
    t_clock *x_clock;
    t_float x_reported;     // block size of the last report, 0 before any
    t_float x_seen;         // block size seen by the last dsp
    t_float x_sr;           // sample rate used for reports
    t_float x_seensr;       // sample rate seen by the last dsp
    int x_mode;
};

static void blocksize_output(t_blocksize *x)
{
    const t_float n = x->x_reported, sr = x->x_sr;
    t_float v = n;
    if (x->x_mode == BLOCKSIZE_MS)
        v = n * (1000 / sr);
    else if (x->x_mode == BLOCKSIZE_HZ)
        v = sr / n;
    outlet_float(x->x_out, v);
}

static t_int *blocksize_perform(t_int *w)
{
    t_blocksize *x = (t_blocksize *)w[1];
    clock_delay(x->x_clock, 0);
    return w + 2;
}

static void blocksize_dsp(t_blocksize *x, t_signal **sp)
{
    x->x_seen = sp[0]->s_n;
    x->x_seensr = sp[0]->s_sr;
    dsp_add(blocksize_perform, 1, x);
}

// A new block size is reported; in ms and hz a new sample rate too.
static void blocksize_tick(t_blocksize *x)
{
    if (x->x_seen != x->x_reported)
    {
        x->x_reported = x->x_seen;
        blocksize_output(x);
    }
    else if (x->x_mode != BLOCKSIZE_SAMPS && x->x_seensr != x->x_sr)
    {
        x->x_sr = x->x_seensr;
        blocksize_output(x);
    }
}

static void blocksize_bang(t_blocksize *x)
{
    if (x->x_reported != 0) blocksize_output(x);
}

static void blocksize_setmode(t_blocksize *x, int mode)
{
    if (x->x_mode == mode) return;
    x->x_mode = mode;
    if (x->x_reported != 0) blocksize_output(x);
}

static void blocksize_samps(t_blocksize *x) { blocksize_setmode(x, BLOCKSIZE_SAMPS); }
static void blocksize_ms(t_blocksize *x) { blocksize_setmode(x, BLOCKSIZE_MS); }
static void blocksize_hz(t_blocksize *x) { blocksize_setmode(x, BLOCKSIZE_HZ); }

// Nothing, or -ms or -hz first (further atoms are not looked at).
static void *blocksize_new(t_symbol *, int argc, t_atom *argv)
{
    t_blocksize *x = (t_blocksize *)pd_new(blocksize_class);
    if (argc > 0)
    {
        t_symbol *s = argv[0].a_type == A_SYMBOL ? argv[0].a_w.w_symbol : nullptr;
        if (s == gensym("-ms"))
            x->x_mode = BLOCKSIZE_MS;
        else if (s == gensym("-hz"))
            x->x_mode = BLOCKSIZE_HZ;
        else
        {
            orvex::improper_args(x, "blocksize~");
            pd_free((t_pd *)x);
            return nullptr;
        }
    }
    x->x_sr = x->x_seensr = sys_getsr();
    x->x_clock = clock_new(x, (t_method)blocksize_tick);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

static void blocksize_free(t_blocksize *x)
{
    if (x->x_clock) clock_free(x->x_clock);
}

ORVEX_EXPORT void blocksize_tilde_setup(void)
{
    blocksize_class = class_new(gensym("blocksize~"), (t_newmethod)blocksize_new,
        (t_method)blocksize_free, sizeof(t_blocksize), CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(blocksize_class, (t_method)blocksize_dsp);
    orvex::signal_only_main_inlet(blocksize_class);
    class_addbang(blocksize_class, (t_method)blocksize_bang);
    class_addmethod(blocksize_class, (t_method)blocksize_samps, gensym("samps"), A_NULL);
    class_addmethod(blocksize_class, (t_method)blocksize_ms, gensym("ms"), A_NULL);
    class_addmethod(blocksize_class, (t_method)blocksize_hz, gensym("hz"), A_NULL);
}
