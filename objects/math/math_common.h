// Shared by the control math objects: the list rule (a float is a list of
// one, a bang a list of none, two or more elements are converted one by one
// into a list of the same length) and safe float-to-integer truncation.
#pragma once

#include "orvex.h"

#include <cmath>
#include <stdint.h>

namespace math {

// Lists this long are built on the stack; longer ones on the heap.
constexpr int kStackAtoms = 127;

// Sends argv converted element by element (each read as a float, a symbol
// reading 0) as one list of the same length.
template <class F>
void list_out(t_outlet *out, int argc, const t_atom *argv, F conv)
{
    t_atom stack[kStackAtoms];
    t_atom *v = argc <= kStackAtoms ? stack : (t_atom *)getbytes((size_t)argc * sizeof(t_atom));
    if (!v) return;
    for (int i = 0; i < argc; i++) SETFLOAT(v + i, conv(atom_getfloat(argv + i)));
    outlet_list(out, &s_list, argc, v);
    if (v != stack) freebytes(v, (size_t)argc * sizeof(t_atom));
}

// The list method of the one-input conversions (ceil, floor, rint, trunc,
// hz2rad, rad2hz): one element is converted and sent as a float, two or more
// element by element as a list; nothing (a bang) sends nothing.
template <class F>
void unary_list(t_outlet *out, int argc, const t_atom *argv, F conv)
{
    if (argc == 1)
        outlet_float(out, conv(atom_getfloat((t_atom *)argv)));
    else if (argc > 1)
        list_out(out, argc, argv, conv);
}

// A float truncated toward zero into a signed 32-bit integer; NaN is 0 and
// values beyond the range are held at its ends.
inline int32_t trunc32(t_float f)
{
    if (!(f == f)) return 0;
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return (int32_t)f;
}

// The same into a signed 64-bit integer.
inline int64_t trunc64(double f)
{
    if (!(f == f)) return 0;
    if (f >= 9223372036854775808.0) return INT64_MAX;
    if (f <= -9223372036854775808.0) return INT64_MIN;
    return (int64_t)f;
}

// The bit pattern of a float and back.
// The bits of the value as a 32-bit float (a double-precision host's value is
// rounded to one first).
inline uint32_t bits_of(t_float f)
{
    const float g = (float)f;
    uint32_t w;
    memcpy(&w, &g, sizeof(w));
    return w;
}

inline t_float float_of(uint32_t w)
{
    float f;
    memcpy(&f, &w, sizeof(f));
    return f;
}

} // namespace math
