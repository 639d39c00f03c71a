// unserialize: collects incoming floats into lists of a fixed length (1 to
// 256); a partly filled group waits for the rest.
#include "orvex.h"
#include "math_common.h"

static t_class *unserialize_class;

constexpr int kUnserializeMax = 256;

struct t_unserialize
{
    t_object x_obj;
    t_outlet *x_out;
    int x_n;                            // group size
    int x_count;                        // floats collected
    t_atom x_buf[kUnserializeMax];
};

static void unserialize_float(t_unserialize *x, t_floatarg f)
{
    SETFLOAT(x->x_buf + x->x_count, f);
    if (++x->x_count >= x->x_n)
    {
        x->x_count = 0;
        outlet_list(x->x_out, &s_list, x->x_n, x->x_buf);
    }
}

// The size truncated toward zero; 0 or less, above 256 or absent gives 1.
static void *unserialize_new(t_floatarg f)
{
    t_unserialize *x = (t_unserialize *)pd_new(unserialize_class);
    const int32_t n = math::trunc32(f);
    x->x_n = n >= 1 && n <= kUnserializeMax && f <= kUnserializeMax ? n : 1;
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void unserialize_setup(void)
{
    unserialize_class = class_new(gensym("unserialize"), (t_newmethod)unserialize_new, 0,
        sizeof(t_unserialize), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addfloat(unserialize_class, (t_method)unserialize_float);
}
