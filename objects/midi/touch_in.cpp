// touch.in: channel aftertouch from the host ("#touchin") or from raw bytes
// at the left inlet. Outlets: pressure, channel (sent right to left); raw
// bytes on the listened channel send the pressure alone.
#include "orvex.h"
#include "midi_common.h"

static t_class *touchin_class;

typedef struct _touchin
{
    t_object x_obj;
    t_outlet *x_out_touch;
    t_outlet *x_out_chan;
    t_float x_chan_in;     // channel inlet: 1-based, 0 or less = all
    t_symbol *x_bound;
    int x_ext;
    // raw parser
    int x_active;          // last status byte was a channel aftertouch
    int x_channel;
} t_touchin;

// Raw bytes: every data byte is a pressure (running status).
static void touchin_float(t_touchin *x, t_floatarg f)
{
    int b;
    if (!midi::raw_data(&x->x_active, &x->x_channel, f, 0xD0, &b)) return;
    int listen = midi::listen_channel(x->x_chan_in);
    if (listen == 0)
        outlet_float(x->x_out_chan, x->x_channel);
    else if (listen != x->x_channel)
        return;
    outlet_float(x->x_out_touch, b);
}

// The host's list is (pressure, channel).
static void touchin_list(t_touchin *x, t_symbol *s, int argc, t_atom *argv)
{
    if (argc < 1 || x->x_ext) return;
    int pressure = midi::list_int(0, argc, argv);
    int channel = midi::list_int(1, argc, argv);
    int listen = midi::listen_channel(x->x_chan_in);
    if (listen > 0 && listen != channel) return;
    outlet_float(x->x_out_chan, channel);
    outlet_float(x->x_out_touch, pressure);
}

static void touchin_ext(t_touchin *x, t_floatarg f)
{
    x->x_ext = midi::ext_flag(f);
}

static void touchin_free(t_touchin *x)
{
    pd_unbind(&x->x_obj.ob_pd, x->x_bound);
}

// [-ext] [channel]; nothing is rejected, a symbol reads as 0.
static void *touchin_new(t_symbol *s, int argc, t_atom *argv)
{
    t_touchin *x = (t_touchin *)pd_new(touchin_class);
    int first = midi::parse_ext_first(argc, argv, &x->x_ext);
    x->x_chan_in = midi::list_int(first, argc, argv);
    floatinlet_new(&x->x_obj, &x->x_chan_in);
    x->x_out_touch = outlet_new(&x->x_obj, &s_float);
    x->x_out_chan = outlet_new(&x->x_obj, &s_float);
    x->x_bound = gensym("#touchin");
    pd_bind(&x->x_obj.ob_pd, x->x_bound);
    return x;
}

ORVEX_EXPORT void setup_touch0x2ein(void)
{
    touchin_class = class_new(gensym("touch.in"), (t_newmethod)touchin_new,
        (t_method)touchin_free, sizeof(t_touchin), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addfloat(touchin_class, (t_method)touchin_float);
    class_addlist(touchin_class, (t_method)touchin_list);
    class_addmethod(touchin_class, (t_method)touchin_ext, gensym("ext"), A_DEFFLOAT, A_NULL);
}
