// xfade.mc~: crossfades between two multichannel signals of the same channel
// count by a mix signal from -1 (A alone) to 1 (B alone); channel d of the
// output mixes channel d of A and of B, all by the same mix sample.
#include "orvex.h"
#include "orvex_simd.h"
#include "xfade_common.h"

static t_class *xfademc_class;

typedef struct _xfademc
{
    t_object x_obj;
    t_float x_f;            // main inlet's value while nothing is connected
    int x_lin;              // linear law instead of equal power
    int x_n;                // block size of the last dsp
    int x_nchans;           // A's channel count at the last dsp
} t_xfademc;

// Samples whose gains are found before they are applied to every channel.
constexpr int kChunk = 64;

// The gains of a chunk are taken from the mix before any output of the chunk
// is written (the outlet may share the mix's memory); each output sample
// then depends only on the same sample of A and B.
ORVEX_BODY t_int *xfademc_body(t_int *w)
{
    t_xfademc *x = (t_xfademc *)w[1];
    const int n = (int)w[2], nch = (int)w[3];
    const t_sample *a = (const t_sample *)w[4], *b = (const t_sample *)w[5];
    const t_sample *mix = (const t_sample *)w[6];
    t_sample *out = (t_sample *)w[7];
    const int lin = x->x_lin;
    double ga[kChunk], gb[kChunk];
    for (int c0 = 0; c0 < n; c0 += kChunk)
    {
        const int len = n - c0 < kChunk ? n - c0 : kChunk;
        xfade::mix_gains(mix + c0, len, lin, ga, gb);
        for (int d = 0; d < nch; d++)
        {
            const size_t o = (size_t)d * n + c0;
            const t_sample *ad = a + o, *bd = b + o;
            t_sample *od = out + o;
            for (int j = 0; j < len; j++) od[j] = (t_sample)(ad[j] * ga[j] + bd[j] * gb[j]);
        }
    }
    return w + 8;
}

ORVEX_PERFORM_VARIANTS(xfademc_perform, xfademc_body)

static void xfademc_dsp(t_xfademc *x, t_signal **sp)
{
    const int n = sp[0]->s_n, nch = sp[0]->s_nchans, nb = sp[1]->s_nchans;
    t_sample *a = sp[0]->s_vec, *b = sp[1]->s_vec, *mix = sp[2]->s_vec;
    x->x_n = n;
    x->x_nchans = nch;
    signal_setmultiout(&sp[3], nch);
    if (nb != nch)
    {
        orvex::zero_outlets(sp, 3, 1);
        pd_error(x, "[xfade.mc~]: channel sizes mismatch");
        return;
    }
    dsp_add(ORVEX_PERFORM(xfademc_perform), 7, x, (t_int)n, (t_int)nch, a, b, mix, sp[3]->s_vec);
}

static void xfademc_lin(t_xfademc *x, t_floatarg f)
{
    x->x_lin = f != 0;
}

// An optional first symbol ("-lin" picks the linear law, any other is
// passed over), then the mix.
static void *xfademc_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_xfademc *x = (t_xfademc *)pd_new(xfademc_class);
    if (argc > 0 && argv[0].a_type == A_SYMBOL)
    {
        x->x_lin = argv[0].a_w.w_symbol == gensym("-lin");
        argc--, argv++;
    }
    t_float mix = argc > 0 && argv[0].a_type == A_FLOAT ? argv[0].a_w.w_float : 0;
    x->x_n = sys_getblksize();
    x->x_nchans = 1;
    orvex::signal_inlet(&x->x_obj, 0);
    orvex::signal_inlet(&x->x_obj, mix);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_xfade0x2emc_tilde(void)
{
    xfademc_class = class_new(gensym("xfade.mc~"), (t_newmethod)xfademc_new, 0,
        sizeof(t_xfademc), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(xfademc_class, t_xfademc, x_f);
    orvex::add_dsp(xfademc_class, (t_method)xfademc_dsp);
    class_addmethod(xfademc_class, (t_method)xfademc_lin, gensym("lin"), A_FLOAT, A_NULL);
}
