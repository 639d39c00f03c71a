// bend.in: pitch bend from the host ("#bendin") or from raw bytes at the left
// inlet, as -1..1 (8192 is the centre) or, with "-raw", as 0..16383.
// Outlets: bend, channel (sent right to left).
#include "orvex.h"
#include "midi_common.h"

static t_class *bendin_class;

typedef struct _bendin
{
    t_object x_obj;
    t_outlet *x_out_bend;
    t_outlet *x_out_chan;
    t_float x_chan_in;     // channel inlet: 1-based, 0 or less = all
    t_symbol *x_bound;
    int x_ext;
    int x_raw;
    // raw parser
    int x_active;          // last status byte was a pitch bend we listen to
    int x_channel;
    int x_lsb;             // low 7 bits, -1 while waiting for them
} t_bendin;

// (value - 8192) / 8191, limited below at -1 so that 0 gives exactly -1.
static inline double bendin_normalise(int value)
{
    double b = (value - 8192) / 8191.0;
    return b < -1.0 ? -1.0 : b;
}

static void bendin_output(t_bendin *x, int channel, int value)
{
    outlet_float(x->x_out_chan, channel);
    outlet_float(x->x_out_bend, x->x_raw ? (t_float)value : (t_float)bendin_normalise(value));
}

// Raw bytes: low 7 bits, then high 7 bits; running status.
static void bendin_float(t_bendin *x, t_floatarg f)
{
    int b = midi::raw_byte(f);
    if (b < 0) return;
    if (b > 0xFF)
    {
        x->x_active = 0;
        x->x_lsb = -1;
        return;
    }
    int listen = midi::listen_channel(x->x_chan_in);
    if (midi::is_status(b))
    {
        x->x_active = 0;
        x->x_lsb = -1;
        if ((b & 0xF0) == 0xE0)
        {
            int ch = midi::status_channel(b);
            if (listen == 0 || listen == ch)
            {
                x->x_active = 1;
                x->x_channel = ch;
            }
        }
        return;
    }
    if (!x->x_active) return;
    if (x->x_lsb < 0)
    {
        x->x_lsb = b;
        return;
    }
    int value = b * 128 + x->x_lsb;
    x->x_lsb = -1;
    bendin_output(x, x->x_channel, value);
}

// The host's list is (value 0..16383, channel).
static void bendin_list(t_bendin *x, t_symbol *s, int argc, t_atom *argv)
{
    if (argc < 1 || x->x_ext) return;
    int value = midi::list_int(0, argc, argv);
    int channel = midi::list_int(1, argc, argv);
    int listen = midi::listen_channel(x->x_chan_in);
    if (listen > 0 && listen != channel) return;
    bendin_output(x, channel, value);
}

static void bendin_ext(t_bendin *x, t_floatarg f)
{
    x->x_ext = midi::ext_flag(f);
}

static void bendin_free(t_bendin *x)
{
    // a rejected constructor frees the instance before anything was bound
    if (x->x_bound) pd_unbind(&x->x_obj.ob_pd, x->x_bound);
}

static void *bendin_new(t_symbol *s, int argc, t_atom *argv)
{
    t_bendin *x = (t_bendin *)pd_new(bendin_class);
    int channel = 0;
    bool ok = midi::parse_flags_channel(argc, argv, &channel, [x](t_symbol *flag) {
        if (flag == gensym("-raw"))
            x->x_raw = 1;
        else if (flag == gensym("-ext"))
            x->x_ext = 1;
        else
            return false;
        return true;
    });
    if (!ok)
    {
        orvex::improper_args(x, "bend.in");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_chan_in = channel;
    x->x_lsb = -1;
    floatinlet_new(&x->x_obj, &x->x_chan_in);
    x->x_out_bend = outlet_new(&x->x_obj, &s_float);
    x->x_out_chan = outlet_new(&x->x_obj, &s_float);
    x->x_bound = gensym("#bendin");
    pd_bind(&x->x_obj.ob_pd, x->x_bound);
    return x;
}

ORVEX_EXPORT void setup_bend0x2ein(void)
{
    bendin_class = class_new(gensym("bend.in"), (t_newmethod)bendin_new,
        (t_method)bendin_free, sizeof(t_bendin), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addfloat(bendin_class, (t_method)bendin_float);
    class_addlist(bendin_class, (t_method)bendin_list);
    class_addmethod(bendin_class, (t_method)bendin_ext, gensym("ext"), A_DEFFLOAT, A_NULL);
}
