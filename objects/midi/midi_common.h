// Small helpers shared by the channel-voice MIDI inputs: safe integer reads
// of floats, raw byte classification and the flag walk of note.in/bend.in.
#pragma once

#include "orvex.h"

namespace midi {

// Integers are clamped to +-2^24 so that they stay exact as floats and
// 16 * port + channel cannot overflow.
constexpr int kIntLimit = 1 << 24;

// Truncates toward zero; NaN reads as 0 and huge values are clamped, so no
// float ever turns into an undefined int conversion.
inline int to_int(t_float f)
{
    return orvex::trunc_int(f, kIntLimit);
}

// Element i of a host list (or a list sent to the left inlet) as an integer;
// missing elements and symbols read as 0.
inline int list_int(int i, int argc, const t_atom *argv)
{
    return to_int(atom_getfloatarg(i, argc, (t_atom *)argv));
}

// A raw byte from a float, truncated toward zero: 0..255 as is, negative
// values as -1 and values of 256 or more as 256. NaN is not a byte at all;
// it is treated as the out-of-range case (256), which resets every parser,
// so that garbage never survives into the next message.
inline int raw_byte(t_float f)
{
    if (!(f == f)) return 256;
    if (f >= 256) return 256;
    int b = (int)(f > -2 ? f : -2);
    return b < 0 ? -1 : b;
}

inline bool is_status(int b) { return b >= 0x80 && b <= 0xFF; }

// 1-based channel of a channel-voice status byte.
inline int status_channel(int b) { return (b & 0x0F) + 1; }

// The status side of the raw parsers of ctl.in, pgm.in, touch.in and
// ptouch.in: a byte outside 0..255 or any status byte ends the message in
// progress, and a status byte of `kind` (0xB0, ...) starts one on its
// channel. Returns true, with the byte in *data, for a data byte inside a
// message of `kind`; false for everything else (the caller then drops what
// it had collected of the message).
inline bool raw_data(int *active, int *channel, t_float f, int kind, int *data)
{
    int b = raw_byte(f);
    if (b < 0 || b > 0xFF)
    {
        *active = 0;
        return false;
    }
    if (is_status(b))
    {
        *active = (b & 0xF0) == kind;
        if (*active) *channel = status_channel(b);
        return false;
    }
    if (!*active) return false;
    *data = b;
    return true;
}

// The listened channel from a channel inlet: 0 or less means all channels.
inline int listen_channel(t_float f)
{
    int c = to_int(f);
    return c > 0 ? c : 0;
}

// Creation arguments of note.in and bend.in: flags in any number and order,
// only before the number; a number sets the channel (the last one counts).
// on_flag(sym) returns false for a flag it does not know. Returns false on
// improper arguments.
template <class OnFlag>
bool parse_flags_channel(int argc, const t_atom *argv, int *channel, OnFlag on_flag)
{
    bool seen_number = false;
    for (int i = 0; i < argc; i++)
    {
        const t_atom *a = argv + i;
        if (a->a_type == A_FLOAT)
        {
            *channel = to_int(a->a_w.w_float);
            seen_number = true;
        }
        else if (a->a_type == A_SYMBOL && !seen_number)
        {
            if (!on_flag(a->a_w.w_symbol)) return false;
        }
        else
            return false;
    }
    return true;
}

// Creation arguments of ctl.in, pgm.in, touch.in and ptouch.in: an optional
// "-ext" first, then numbers read as integers (a symbol reads as 0). Returns
// the index of the first number; *ext is set when the flag was there.
inline int parse_ext_first(int argc, const t_atom *argv, int *ext)
{
    if (argc > 0 && argv[0].a_type == A_SYMBOL && argv[0].a_w.w_symbol == gensym("-ext"))
    {
        *ext = 1;
        return 1;
    }
    return 0;
}

// "ext" takes an optional float: anything but 0 (NaN included) switches
// external mode on.
inline int ext_flag(t_float f)
{
    return f != 0 ? 1 : 0;
}

} // namespace midi
