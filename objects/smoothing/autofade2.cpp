// autofade2.mc~: fades a multichannel signal in when a gate signal opens and
// out when it closes, with separate fade-in and fade-out times along a chosen
// curve. A time of 0 switches at the edge sample itself. The gain rises to
// the gate's value at the opening; a fade turned back by the opposite edge
// goes on from the gain it had reached.
#include "orvex.h"
#include "fades_common.h"

static t_class *autofade2mc_class;

typedef struct _autofade2mc
{
    t_object x_obj;
    t_float x_f;            // main inlet's value while nothing is connected
    t_inlet *x_gate_in;
    int x_n;                // block size of the gains buffer
    int x_nchans;           // input channel count of the last dsp
    t_sample *x_gains;      // one gain per sample of the block
    t_float x_khz;          // sample rate / 1000
    t_float x_msin, x_msout;    // fade-in and fade-out times
    int x_lenin, x_lenout;      // and their lengths in samples
    int x_type;             // curve 0 to 6
    fades::state x_st;
    fades::ramp x_ramps[2];     // the opening and closing fades' tables
} t_autofade2mc;

ORVEX_BODY t_int *autofade2mc_body(t_int *w)
{
    t_autofade2mc *x = (t_autofade2mc *)w[1];
    fades::gate_block<true>(x, w, x->x_lenin, x->x_lenout);
    return w + 7;
}

ORVEX_PERFORM_VARIANTS(autofade2mc_perform, autofade2mc_body)

static void autofade2mc_dsp(t_autofade2mc *x, t_signal **sp)
{
    const int n = sp[0]->s_n, nch = sp[0]->s_nchans;
    t_sample *in = sp[0]->s_vec, *gate = sp[1]->s_vec;
    const t_float khz = (t_float)(sp[0]->s_sr * 0.001);
    if (khz != x->x_khz)
    {
        x->x_khz = khz;
        x->x_lenin = fades::fade_len(x->x_msin, khz);
        x->x_lenout = fades::fade_len(x->x_msout, khz);
        fades::ramp_set(x->x_ramps[0], x->x_lenin, true);
        fades::ramp_set(x->x_ramps[1], x->x_lenout, false);
    }
    if (!fades::gate_dsp(x, sp, "autofade2mc~")) return;
    dsp_add(ORVEX_PERFORM(autofade2mc_perform), 6, x, (t_int)n, (t_int)nch, in, gate, sp[2]->s_vec);
}

// New times are used from the next gate edge on.
static void autofade2mc_fadein(t_autofade2mc *x, t_floatarg ms)
{
    x->x_msin = ms > 0 ? ms : 0;
    x->x_lenin = fades::fade_len(x->x_msin, x->x_khz);
    fades::ramp_set(x->x_ramps[0], x->x_lenin, true);
}

static void autofade2mc_fadeout(t_autofade2mc *x, t_floatarg ms)
{
    x->x_msout = ms > 0 ? ms : 0;
    x->x_lenout = fades::fade_len(x->x_msout, x->x_khz);
    fades::ramp_set(x->x_ramps[1], x->x_lenout, false);
}

static void autofade2mc_free(t_autofade2mc *x)
{
    fades::gate_free(x);
}

// An optional curve name, then the fade-in and fade-out times (10 ms each).
static void *autofade2mc_new(t_symbol *, int argc, t_atom *argv)
{
    init_fade_tables();
    t_autofade2mc *x = (t_autofade2mc *)pd_new(autofade2mc_class);
    if (argc > 0 && argv[0].a_type == A_SYMBOL)
    {
        x->x_type = fades::curve_of(argv[0].a_w.w_symbol);
        argc--, argv++;
    }
    t_float ms[2] = {10, 10};
    for (int i = 0; i < argc && i < 2 && argv[i].a_type == A_FLOAT; i++) ms[i] = argv[i].a_w.w_float;
    x->x_khz = (t_float)(sys_getsr() * 0.001);
    autofade2mc_fadein(x, ms[0]);
    autofade2mc_fadeout(x, ms[1]);
    if (!fades::gate_init(x))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_autofade20x2emc_tilde(void)
{
    autofade2mc_class = class_new(gensym("autofade2.mc~"), (t_newmethod)autofade2mc_new,
        (t_method)autofade2mc_free, sizeof(t_autofade2mc), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(autofade2mc_class, t_autofade2mc, x_f);
    orvex::add_dsp(autofade2mc_class, (t_method)autofade2mc_dsp);
    class_addmethod(autofade2mc_class, (t_method)autofade2mc_fadein, gensym("fadein"), A_FLOAT,
        A_NULL);
    class_addmethod(autofade2mc_class, (t_method)autofade2mc_fadeout, gensym("fadeout"),
        A_FLOAT, A_NULL);
    fades::add_curve_methods<t_autofade2mc>(autofade2mc_class);
}
