// mpe.in: MIDI Polyphonic Expression input from the host's raw MIDI stream
// ("#midiin") or from raw bytes at the left inlet. Member channels 2 to 16
// (numbered 0 to 14) carry one note each with its own pressure, pitch bend
// and slide (controller 74); every event goes out as a tagged list, after
// its port on the right outlet. No running status: each message needs its
// own status byte.
#include "orvex.h"
#include "midi_common.h"

static t_class *mpein_class;

enum
{
    MPEIN_NONE = 0,
    MPEIN_NOTEOFF,
    MPEIN_NOTEON,
    MPEIN_CTL,
    MPEIN_PRESSURE,
    MPEIN_BEND
};

struct t_mpein
{
    t_object x_obj;
    t_outlet *x_out;
    t_outlet *x_out_port;
    t_float x_port_in;      // port filter, from 1; 0 or less: every port
    t_symbol *x_bound;      // the host's raw MIDI symbol, bound for our lifetime
    int x_ext;
    int x_port;             // port of the byte being parsed, from 1; 0 for raw bytes
    // parser
    int x_kind;
    int x_member;           // MIDI channel - 2
    int x_d1;               // first data byte
    int x_have_d1;
};

static void mpein_reset(t_mpein *x)
{
    x->x_kind = MPEIN_NONE;
    x->x_have_d1 = 0;
}

static inline int mpein_filter(const t_mpein *x)
{
    return midi::to_int(x->x_port_in);
}

static void mpein_send(t_mpein *x, int kind, int m, int d1, int d2)
{
    t_atom at[4];
    outlet_float(x->x_out_port, x->x_port);
    SETFLOAT(at, m);
    switch (kind)
    {
    case MPEIN_NOTEON:
    case MPEIN_NOTEOFF:
        SETFLOAT(at + 1, d1);
        SETFLOAT(at + 2, kind == MPEIN_NOTEON ? d2 : 0);
        SETFLOAT(at + 3, kind == MPEIN_NOTEON ? 0 : d2);
        outlet_list(x->x_out, &s_list, 4, at);
        SETSYMBOL(at + 1, gensym(kind == MPEIN_NOTEON ? "noteon" : "noteoff"));
        SETFLOAT(at + 2, d1);
        SETFLOAT(at + 3, d2);
        outlet_list(x->x_out, &s_list, 4, at);
        break;
    case MPEIN_PRESSURE:
        SETSYMBOL(at + 1, gensym("pressure"));
        SETFLOAT(at + 2, d2);
        outlet_list(x->x_out, &s_list, 3, at);
        break;
    case MPEIN_BEND:
        SETSYMBOL(at + 1, gensym("bend"));
        SETFLOAT(at + 2, d2 * 128 + d1);
        outlet_list(x->x_out, &s_list, 3, at);
        break;
    case MPEIN_CTL:
        SETSYMBOL(at + 1, gensym("slide"));
        SETFLOAT(at + 2, d2);
        outlet_list(x->x_out, &s_list, 3, at);
        break;
    }
}

// One byte, 0 to 255, with x_port set for it.
static void mpein_byte(t_mpein *x, int b)
{
    if (midi::is_status(b))
    {
        mpein_reset(x);
        if ((b & 0x0F) == 0) return;   // MIDI channel 1 is no member channel
        x->x_member = (b & 0x0F) - 1;
        switch (b & 0xF0)
        {
        case 0x80: x->x_kind = MPEIN_NOTEOFF; break;
        case 0x90: x->x_kind = MPEIN_NOTEON; break;
        case 0xB0: x->x_kind = MPEIN_CTL; break;
        case 0xD0:
            // the single data byte counts as the second
            x->x_kind = MPEIN_PRESSURE;
            x->x_have_d1 = 1;
            break;
        case 0xE0: x->x_kind = MPEIN_BEND; break;
        default: break;
        }
        return;
    }
    if (x->x_kind == MPEIN_NONE) return;
    if (!x->x_have_d1)
    {
        if (x->x_kind == MPEIN_CTL)
        {
            // only the slide controller; others leave the parser waiting
            if (b == 74) x->x_have_d1 = 1;
            return;
        }
        x->x_d1 = b;
        x->x_have_d1 = 1;
        return;
    }
    const int kind = x->x_kind, m = x->x_member, d1 = x->x_d1;
    // settled before anything goes out
    mpein_reset(x);
    const int filter = mpein_filter(x);
    if (filter > 0 && filter != x->x_port) return;
    mpein_send(x, kind, m, d1, b);
}

// A raw byte; outside 0 .. 255 (and NaN) it is dropped.
static void mpein_float(t_mpein *x, t_floatarg f)
{
    if (!(f >= 0 && f < 256)) return;
    x->x_port = 0;
    mpein_byte(x, (int)f);
}

// The host's list is (byte, port), ports counted from 0.
static void mpein_list(t_mpein *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc < 1 || x->x_ext) return;
    const int port = midi::to_int(atom_getfloatarg(1, argc, argv) + 1);
    const int filter = mpein_filter(x);
    if (filter > 0 && filter != port) return;
    const t_float f = atom_getfloatarg(0, argc, argv);
    if (!(f >= 0 && f < 256)) return;
    x->x_port = port;
    mpein_byte(x, (int)f);
    x->x_port = 0;
}

static void mpein_ext(t_mpein *x, t_floatarg f)
{
    x->x_ext = midi::ext_flag(f);
}

static void mpein_free(t_mpein *x)
{
    if (x->x_bound) pd_unbind(&x->x_obj.ob_pd, x->x_bound);
}

// An optional "-ext", then an optional port filter (read as an integer).
static void *mpein_new(t_symbol *, int argc, t_atom *argv)
{
    t_mpein *x = (t_mpein *)pd_new(mpein_class);
    int i = midi::parse_ext_first(argc, argv, &x->x_ext);
    x->x_port_in = i < argc ? midi::list_int(i, argc, argv) : 0;
    mpein_reset(x);
    floatinlet_new(&x->x_obj, &x->x_port_in);
    x->x_out = outlet_new(&x->x_obj, &s_list);
    x->x_out_port = outlet_new(&x->x_obj, &s_float);
    x->x_bound = gensym("#midiin");
    pd_bind(&x->x_obj.ob_pd, x->x_bound);
    return x;
}

ORVEX_EXPORT void setup_mpe0x2ein(void)
{
    mpein_class = class_new(gensym("mpe.in"), (t_newmethod)mpein_new, (t_method)mpein_free,
        sizeof(t_mpein), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addfloat(mpein_class, (t_method)mpein_float);
    class_addlist(mpein_class, (t_method)mpein_list);
    class_addmethod(mpein_class, (t_method)mpein_ext, gensym("ext"), A_DEFFLOAT, A_NULL);
}
