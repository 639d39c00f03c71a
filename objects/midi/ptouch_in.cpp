// ptouch.in: polyphonic aftertouch from the host ("#polytouchin") or from raw
// bytes at the left inlet. Outlets: a two-element list, channel (sent right
// to left). Raw bytes give (key pressure); host lists pass their first two
// elements in the order the host sent them.
#include "orvex.h"
#include "midi_common.h"

static t_class *ptouchin_class;

typedef struct _ptouchin
{
    t_object x_obj;
    t_outlet *x_out_list;
    t_outlet *x_out_chan;
    t_float x_chan_in;     // channel inlet: 1-based, 0 or less = all
    t_symbol *x_bound;
    int x_ext;
    // raw parser
    int x_active;          // last status byte was a poly aftertouch
    int x_channel;
    int x_key;             // first data byte, -1 while waiting for it
} t_ptouchin;

static void ptouchin_output(t_ptouchin *x, int channel, int a, int b)
{
    t_atom at[2];
    outlet_float(x->x_out_chan, channel);
    SETFLOAT(at, a);
    SETFLOAT(at + 1, b);
    outlet_list(x->x_out_list, &s_list, 2, at);
}

static void ptouchin_reset(t_ptouchin *x)
{
    x->x_active = 0;
    x->x_key = -1;
}

// Raw bytes: key, then pressure; no running status.
static void ptouchin_float(t_ptouchin *x, t_floatarg f)
{
    int b;
    if (!midi::raw_data(&x->x_active, &x->x_channel, f, 0xA0, &b))
    {
        x->x_key = -1;
        return;
    }
    int listen = midi::listen_channel(x->x_chan_in);
    if (listen > 0 && listen != x->x_channel) return;
    if (x->x_key < 0)
    {
        x->x_key = b;
        return;
    }
    int key = x->x_key;
    ptouchin_reset(x);
    ptouchin_output(x, x->x_channel, key, b);
}

// The host's list is (first value, second value, channel).
static void ptouchin_list(t_ptouchin *x, t_symbol *s, int argc, t_atom *argv)
{
    if (argc < 1 || x->x_ext) return;
    int a = midi::list_int(0, argc, argv);
    int b = midi::list_int(1, argc, argv);
    int channel = midi::list_int(2, argc, argv);
    int listen = midi::listen_channel(x->x_chan_in);
    if (listen > 0 && listen != channel) return;
    ptouchin_output(x, channel, a, b);
}

static void ptouchin_ext(t_ptouchin *x, t_floatarg f)
{
    x->x_ext = midi::ext_flag(f);
}

static void ptouchin_free(t_ptouchin *x)
{
    pd_unbind(&x->x_obj.ob_pd, x->x_bound);
}

// [-ext] [channel]; nothing is rejected, a symbol reads as 0.
static void *ptouchin_new(t_symbol *s, int argc, t_atom *argv)
{
    t_ptouchin *x = (t_ptouchin *)pd_new(ptouchin_class);
    int first = midi::parse_ext_first(argc, argv, &x->x_ext);
    x->x_chan_in = midi::list_int(first, argc, argv);
    ptouchin_reset(x);
    floatinlet_new(&x->x_obj, &x->x_chan_in);
    // a list travels on this float outlet; the type is only a hint to the host
    x->x_out_list = outlet_new(&x->x_obj, &s_float);
    x->x_out_chan = outlet_new(&x->x_obj, &s_float);
    x->x_bound = gensym("#polytouchin");
    pd_bind(&x->x_obj.ob_pd, x->x_bound);
    return x;
}

ORVEX_EXPORT void setup_ptouch0x2ein(void)
{
    ptouchin_class = class_new(gensym("ptouch.in"), (t_newmethod)ptouchin_new,
        (t_method)ptouchin_free, sizeof(t_ptouchin), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addfloat(ptouchin_class, (t_method)ptouchin_float);
    class_addlist(ptouchin_class, (t_method)ptouchin_list);
    class_addmethod(ptouchin_class, (t_method)ptouchin_ext, gensym("ext"), A_DEFFLOAT, A_NULL);
}
