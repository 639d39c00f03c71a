// note.in: note-on and note-off from the host's raw MIDI input ("#midiin") or
// from raw bytes at the left inlet. Plain form: (note velocity), a note-off
// giving (note 0); "-rel": note-offs with their release velocity on a second
// outlet; "-both": (note velocity 0) and (note 0 release) on the left outlet.
#include "orvex.h"
#include "midi_common.h"

static t_class *notein_class;

enum
{
    NOTEIN_NONE = 0,
    NOTEIN_OFF,
    NOTEIN_ON
};

typedef struct _notein
{
    t_object x_obj;
    t_outlet *x_out_note;
    t_outlet *x_out_rel;   // only with "-rel" and without "-both"
    t_outlet *x_out_chan;
    t_float x_chan_in;     // channel inlet: 1-based, 0 or less = all
    t_symbol *x_bound;     // the host's raw MIDI symbol, bound for our lifetime
    int x_ext;
    int x_both;
    int x_rel;
    // raw parser
    int x_kind;            // NOTEIN_NONE, NOTEIN_OFF or NOTEIN_ON
    int x_channel;         // channel of the message, port offset included
    int x_note;            // first data byte, -1 while waiting for it
} t_notein;

static void notein_output(t_notein *x, int note, int vel)
{
    t_atom at[3];
    int on = x->x_kind == NOTEIN_ON;
    outlet_float(x->x_out_chan, x->x_channel);
    SETFLOAT(at, note);
    if (x->x_both)
    {
        SETFLOAT(at + 1, on ? vel : 0);
        SETFLOAT(at + 2, on ? 0 : vel);
        outlet_list(x->x_out_note, &s_list, 3, at);
    }
    else if (x->x_rel && !on)
    {
        SETFLOAT(at + 1, vel);
        outlet_list(x->x_out_rel, &s_list, 2, at);
    }
    else
    {
        SETFLOAT(at + 1, on ? vel : 0);
        outlet_list(x->x_out_note, &s_list, 2, at);
    }
}

// One byte through the parser; portoffset (16 * port) applies to a status
// byte only. Running status: after a note the kind stays.
static void notein_byte(t_notein *x, int b, int portoffset)
{
    if (b < 0) return;
    if (b > 0xFF)
    {
        x->x_kind = NOTEIN_NONE;
        x->x_note = -1;
        return;
    }
    int listen = midi::listen_channel(x->x_chan_in);
    if (midi::is_status(b))
    {
        x->x_note = -1;
        x->x_kind = NOTEIN_NONE;
        if (b < 0xA0)
        {
            int ch = midi::status_channel(b) + portoffset;
            if (listen == 0 || listen == ch)
            {
                x->x_kind = b < 0x90 ? NOTEIN_OFF : NOTEIN_ON;
                x->x_channel = ch;
            }
        }
        return;
    }
    if (x->x_kind == NOTEIN_NONE) return;
    if (x->x_note < 0)
    {
        x->x_note = b;
        return;
    }
    int note = x->x_note;
    x->x_note = -1;
    notein_output(x, note, b);
}

static void notein_float(t_notein *x, t_floatarg f)
{
    notein_byte(x, midi::raw_byte(f), 0);
}

// The host's list is (byte, port), ports counted from 0.
static void notein_list(t_notein *x, t_symbol *s, int argc, t_atom *argv)
{
    if (argc < 1 || x->x_ext) return;
    int b = midi::raw_byte(atom_getfloatarg(0, argc, argv));
    int port = midi::list_int(1, argc, argv);
    notein_byte(x, b, 16 * port);
}

static void notein_ext(t_notein *x, t_floatarg f)
{
    x->x_ext = midi::ext_flag(f);
}

static void notein_free(t_notein *x)
{
    // a rejected constructor frees the instance before anything was bound
    if (x->x_bound) pd_unbind(&x->x_obj.ob_pd, x->x_bound);
}

static void *notein_new(t_symbol *s, int argc, t_atom *argv)
{
    t_notein *x = (t_notein *)pd_new(notein_class);
    int channel = 0;
    bool ok = midi::parse_flags_channel(argc, argv, &channel, [x](t_symbol *flag) {
        if (flag == gensym("-both"))
            x->x_both = 1;
        else if (flag == gensym("-rel"))
            x->x_rel = 1;
        else if (flag == gensym("-ext"))
            x->x_ext = 1;
        else
            return false;
        return true;
    });
    if (!ok)
    {
        orvex::improper_args(x, "note.in");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    // "-both" implies release handling, in the combined form
    if (x->x_both) x->x_rel = 1;
    x->x_chan_in = channel;
    x->x_kind = NOTEIN_NONE;
    x->x_note = -1;
    floatinlet_new(&x->x_obj, &x->x_chan_in);
    x->x_out_note = outlet_new(&x->x_obj, &s_list);
    if (x->x_rel && !x->x_both) x->x_out_rel = outlet_new(&x->x_obj, &s_float);
    x->x_out_chan = outlet_new(&x->x_obj, &s_float);
    x->x_bound = gensym("#midiin");
    pd_bind(&x->x_obj.ob_pd, x->x_bound);
    return x;
}

ORVEX_EXPORT void setup_note0x2ein(void)
{
    notein_class = class_new(gensym("note.in"), (t_newmethod)notein_new,
        (t_method)notein_free, sizeof(t_notein), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addfloat(notein_class, (t_method)notein_float);
    class_addlist(notein_class, (t_method)notein_list);
    class_addmethod(notein_class, (t_method)notein_ext, gensym("ext"), A_DEFFLOAT, A_NULL);
}
