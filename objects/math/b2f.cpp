// b2f: four bytes, least significant first, back into the float with that
// bit pattern (NaN and infinities included). The checks come in order and
// the first that fails says so on the console.
#include "orvex.h"
#include "math_common.h"

static t_class *b2f_class;

struct t_b2f
{
    t_object x_obj;
    t_outlet *x_out;
};

// The only method: the host hands floats, bangs and symbols to it too, under
// their own selectors.
static void b2f_list(t_b2f *x, t_symbol *s, int argc, t_atom *argv)
{
    if (s != &s_list)
    {
        post("b2f_list: not a list of floats");
        return;
    }
    if (argc != 4)
    {
        post("b2f_list: need 4 floats");
        return;
    }
    uint32_t w = 0;
    for (int i = 0; i < 4; i++)
    {
        if (argv[i].a_type != A_FLOAT)
        {
            post("b2f_list: list element %d is not a float", i);
            return;
        }
        const t_float f = argv[i].a_w.w_float;
        if (f != truncf(f))
        {
            post("b2f_list: list element %d is not an integer", i);
            return;
        }
        if (f < 0 || f > 255)
        {
            post("b2f_list: list element %d is not an integer on [0..255]", i);
            return;
        }
        w |= (uint32_t)f << (8 * i);
    }
    outlet_float(x->x_out, math::float_of(w));
}

static void *b2f_new(void)
{
    t_b2f *x = (t_b2f *)pd_new(b2f_class);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void b2f_setup(void)
{
    b2f_class = class_new(gensym("b2f"), (t_newmethod)b2f_new, 0, sizeof(t_b2f), CLASS_DEFAULT,
        A_NULL);
    class_addlist(b2f_class, (t_method)b2f_list);
}
