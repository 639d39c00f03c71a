// panic: passes a raw MIDI byte stream through while counting, per channel
// and key, the note-ons not yet closed; a bang sends the note-offs (note-ons
// of velocity 0) that close them.
#include "orvex.h"

static t_class *panic_class;

constexpr int kPanicNoKey = 255;

struct t_panic
{
    t_object x_obj;
    t_outlet *x_out;
    uint8_t x_open[16][128];    // note-ons minus note-offs seen
    int x_note;             // the last status byte was a note-on or note-off
    int x_on;               // ... and it was a note-on
    int x_channel;          // its low four bits
    int x_key;              // pending key, kPanicNoKey when none
};

// The counters hold at 255: a key struck more often without a note-off still
// gets closed (one note-off closes a note), and a count never wraps to 0.
static void panic_byte(t_panic *x, int b)
{
    if (b >= 0x80)
    {
        x->x_note = b <= 0x9F;
        x->x_on = (b & 0xF0) == 0x90;
        x->x_channel = b & 0x0F;
        x->x_key = kPanicNoKey;
        return;
    }
    if (!x->x_note)
    {
        x->x_key = kPanicNoKey;
        return;
    }
    if (x->x_key == kPanicNoKey)
    {
        x->x_key = b;
        return;
    }
    uint8_t &c = x->x_open[x->x_channel][x->x_key];
    if (x->x_on && b > 0)
    {
        if (c < 255) c++;
    }
    else if (c > 0)
        c--;
    x->x_key = kPanicNoKey;   // the kind stays: running status
}

// The float truncated toward zero is the byte: each one from 0 to 255 (so
// -0.5 gives 0 and 255.5 gives 255) goes out unchanged first; anything else
// sends nothing and drops the pending key.
static void panic_float(t_panic *x, t_floatarg f)
{
    if (!(f > -1 && f < 256))
    {
        x->x_key = kPanicNoKey;
        return;
    }
    const int b = (int)f;
    outlet_float(x->x_out, b);
    panic_byte(x, b);
}

// A counter is lowered before its note-off goes out, so that the bytes may
// come back into this object without disturbing the count.
static void panic_bang(t_panic *x)
{
    for (int ch = 0; ch < 16; ch++)
        for (int key = 0; key < 128; key++)
            while (x->x_open[ch][key] > 0)
            {
                x->x_open[ch][key]--;
                outlet_float(x->x_out, 0x90 + ch);
                outlet_float(x->x_out, key);
                outlet_float(x->x_out, 0);
            }
}

static void panic_clear(t_panic *x)
{
    memset(x->x_open, 0, sizeof(x->x_open));
}

static void *panic_new(void)
{
    t_panic *x = (t_panic *)pd_new(panic_class);
    x->x_key = kPanicNoKey;
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void panic_setup(void)
{
    panic_class = class_new(gensym("panic"), (t_newmethod)panic_new, 0, sizeof(t_panic),
        CLASS_DEFAULT, A_NULL);
    class_addfloat(panic_class, (t_method)panic_float);
    class_addbang(panic_class, (t_method)panic_bang);
    class_addmethod(panic_class, (t_method)panic_clear, gensym("clear"), A_NULL);
}
