// autofade.mc~: fades a multichannel signal in when a gate signal opens and
// out when it closes, over one fade time and along a chosen curve. The gain
// rises to the gate's value at the opening; a fade turned back by the
// opposite edge goes on from the gain it had reached.
#include "orvex.h"
#include "fades_common.h"

static t_class *autofademc_class;

typedef struct _autofademc
{
    t_object x_obj;
    t_float x_f;            // main inlet's value while nothing is connected
    t_inlet *x_gate_in;
    int x_n;                // block size of the gains buffer
    int x_nchans;           // input channel count of the last dsp
    t_sample *x_gains;      // one gain per sample of the block
    t_float x_khz;          // sample rate / 1000
    t_float x_ms;           // fade time
    int x_len;              // fade length in samples
    int x_type;             // curve 0 to 6
    fades::state x_st;
    fades::ramp x_ramps[2];     // the opening and closing fades' tables
} t_autofademc;

ORVEX_BODY t_int *autofademc_body(t_int *w)
{
    t_autofademc *x = (t_autofademc *)w[1];
    fades::gate_block<false>(x, w, x->x_len, x->x_len);
    return w + 7;
}

ORVEX_PERFORM_VARIANTS(autofademc_perform, autofademc_body)

// The fade tables follow the length (the one of both directions).
static void autofademc_ramps(t_autofademc *x)
{
    fades::ramp_set(x->x_ramps[0], x->x_len, true);
    fades::ramp_set(x->x_ramps[1], x->x_len, false);
}

static void autofademc_dsp(t_autofademc *x, t_signal **sp)
{
    const int n = sp[0]->s_n, nch = sp[0]->s_nchans;
    t_sample *in = sp[0]->s_vec, *gate = sp[1]->s_vec;
    const t_float khz = (t_float)(sp[0]->s_sr * 0.001);
    if (khz != x->x_khz)
    {
        x->x_khz = khz;
        x->x_len = fades::fade_len(x->x_ms, khz);
        autofademc_ramps(x);
    }
    if (!fades::gate_dsp(x, sp, "autofademc~")) return;
    dsp_add(ORVEX_PERFORM(autofademc_perform), 6, x, (t_int)n, (t_int)nch, in, gate, sp[2]->s_vec);
}

// A new time is used from the next gate edge on.
static void autofademc_fade(t_autofademc *x, t_floatarg ms)
{
    x->x_ms = ms > 0 ? ms : 0;
    x->x_len = fades::fade_len(x->x_ms, x->x_khz);
    autofademc_ramps(x);
}

static void autofademc_free(t_autofademc *x)
{
    fades::gate_free(x);
}

// An optional curve name, then the fade time (default 10 ms).
static void *autofademc_new(t_symbol *, int argc, t_atom *argv)
{
    init_fade_tables();
    t_autofademc *x = (t_autofademc *)pd_new(autofademc_class);
    if (argc > 0 && argv[0].a_type == A_SYMBOL)
    {
        x->x_type = fades::curve_of(argv[0].a_w.w_symbol);
        argc--, argv++;
    }
    t_float ms = argc > 0 && argv[0].a_type == A_FLOAT ? argv[0].a_w.w_float : 10;
    x->x_khz = (t_float)(sys_getsr() * 0.001);
    autofademc_fade(x, ms);
    if (!fades::gate_init(x))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_autofade0x2emc_tilde(void)
{
    autofademc_class = class_new(gensym("autofade.mc~"), (t_newmethod)autofademc_new,
        (t_method)autofademc_free, sizeof(t_autofademc), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(autofademc_class, t_autofademc, x_f);
    orvex::add_dsp(autofademc_class, (t_method)autofademc_dsp);
    class_addmethod(autofademc_class, (t_method)autofademc_fade, gensym("fade"), A_FLOAT, A_NULL);
    fades::add_curve_methods<t_autofademc>(autofademc_class);
}
