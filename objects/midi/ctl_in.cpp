// ctl.in: control changes from the host ("#ctlin") or from raw bytes at the
// left inlet, filtered by controller number and channel. Outlets: value,
// controller number, channel (sent right to left).
#include "orvex.h"
#include "midi_common.h"

static t_class *ctlin_class;

typedef struct _ctlin
{
    t_object x_obj;
    t_outlet *x_out_value;
    t_outlet *x_out_ctl;
    t_outlet *x_out_chan;
    t_float x_ctl_in;      // controller inlet
    t_float x_chan_in;     // channel inlet: 1-based, 0 or less = all
    t_symbol *x_bound;
    int x_ext;
    // raw parser
    int x_active;          // last status byte was a control change
    int x_channel;         // 1..16
    int x_ctl;             // first data byte, -1 while waiting for it
} t_ctlin;

static void ctlin_output(t_ctlin *x, int channel, int ctl, int value)
{
    outlet_float(x->x_out_chan, channel);
    outlet_float(x->x_out_ctl, ctl);
    outlet_float(x->x_out_value, value);
}

static void ctlin_reset(t_ctlin *x)
{
    x->x_active = 0;
    x->x_ctl = -1;
}

// Raw bytes. Without a channel every controller passes; with one, the
// controller inlet filters (below 0 passes all, otherwise that number only).
// A filtered-out value byte is dropped but the message is not left: the
// controller number stays held, so further data bytes are dropped too until
// the next status byte. No running status after a sent message.
static void ctlin_float(t_ctlin *x, t_floatarg f)
{
    int b;
    if (!midi::raw_data(&x->x_active, &x->x_channel, f, 0xB0, &b))
    {
        x->x_ctl = -1;
        return;
    }
    int listen = midi::listen_channel(x->x_chan_in);
    if (listen > 0 && listen != x->x_channel) return;
    if (x->x_ctl < 0)
    {
        x->x_ctl = b;
        return;
    }
    if (listen > 0)
    {
        int filter = midi::to_int(x->x_ctl_in);
        if (filter >= 0 && filter != x->x_ctl) return;
    }
    int ctl = x->x_ctl;
    ctlin_reset(x);
    ctlin_output(x, x->x_channel, ctl, b);
}

// The host's list is (controller, value, channel).
static void ctlin_list(t_ctlin *x, t_symbol *s, int argc, t_atom *argv)
{
    if (argc < 1 || x->x_ext) return;
    int ctl = midi::list_int(0, argc, argv);
    int value = midi::list_int(1, argc, argv);
    int channel = midi::list_int(2, argc, argv);
    int listen = midi::listen_channel(x->x_chan_in);
    if (listen > 0 && listen != channel) return;
    int filter = midi::to_int(x->x_ctl_in);
    if (filter > 0 && filter != ctl) return;
    ctlin_output(x, channel, ctl, value);
}

static void ctlin_ext(t_ctlin *x, t_floatarg f)
{
    x->x_ext = midi::ext_flag(f);
}

static void ctlin_free(t_ctlin *x)
{
    pd_unbind(&x->x_obj.ob_pd, x->x_bound);
}

// [-ext] [controller [channel]]; nothing is rejected, symbols read as 0.
static void *ctlin_new(t_symbol *s, int argc, t_atom *argv)
{
    t_ctlin *x = (t_ctlin *)pd_new(ctlin_class);
    int first = midi::parse_ext_first(argc, argv, &x->x_ext);
    int nnum = argc - first;
    int ctl = nnum > 0 ? midi::list_int(0, nnum, argv + first) : 0;
    int channel = nnum > 1 ? midi::list_int(1, nnum, argv + first) : 0;
    x->x_ctl_in = ctl < 0 ? 0 : ctl > 127 ? 127 : ctl;
    x->x_chan_in = channel;
    ctlin_reset(x);
    floatinlet_new(&x->x_obj, &x->x_ctl_in);
    floatinlet_new(&x->x_obj, &x->x_chan_in);
    x->x_out_value = outlet_new(&x->x_obj, &s_float);
    x->x_out_ctl = outlet_new(&x->x_obj, &s_float);
    x->x_out_chan = outlet_new(&x->x_obj, &s_float);
    x->x_bound = gensym("#ctlin");
    pd_bind(&x->x_obj.ob_pd, x->x_bound);
    return x;
}

ORVEX_EXPORT void setup_ctl0x2ein(void)
{
    ctlin_class = class_new(gensym("ctl.in"), (t_newmethod)ctlin_new, (t_method)ctlin_free,
        sizeof(t_ctlin), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addfloat(ctlin_class, (t_method)ctlin_float);
    class_addlist(ctlin_class, (t_method)ctlin_list);
    class_addmethod(ctlin_class, (t_method)ctlin_ext, gensym("ext"), A_DEFFLOAT, A_NULL);
}
