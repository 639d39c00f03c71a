// order: cuts a list into chunks of n elements and sends each chunk after a
// running index.
#include "orvex.h"
#include "names_common.h"
#include "routers_common.h"

static t_class *order_class;

// Chunks up to 126 elements (127 atoms with the index) use the stack.
constexpr int kOrderStack = 127;

struct t_order
{
    t_object x_obj;
    int x_n;      // chunk size, at least 1
    int x_offset; // the first index
};

// A float read as a count or index: truncated, NaN gives 0, huge values pinned.
static int order_int(t_float f)
{
    int i = routers_index(f);
    return i == -1 && f != f ? 0 : i;
}

static void order_list(t_order *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc <= 0) return;
    int chunk = argc < x->x_n ? argc : x->x_n;
    names_scratch<kOrderStack> out((size_t)chunk + 1);
    if (!out.ok()) return;
    // the index runs in double precision, so that a huge offset cannot wrap
    double index = x->x_offset;
    for (int from = 0; from < argc; from += chunk, index += 1)
    {
        int k = argc - from < chunk ? argc - from : chunk;
        SETFLOAT(out.vec, (t_float)index);
        memcpy(out.vec + 1, argv + from, (size_t)k * sizeof(t_atom));
        outlet_list(x->x_obj.ob_outlet, &s_list, k + 1, out.vec);
    }
}

static void order_setn(t_order *x, t_floatarg n)
{
    int i = order_int(n);
    x->x_n = i < 1 ? 1 : i;
}

static void order_offset(t_order *x, t_floatarg f)
{
    x->x_offset = order_int(f);
}

static void *order_new(t_floatarg n, t_floatarg offset)
{
    t_order *x = (t_order *)pd_new(order_class);
    order_setn(x, n);
    order_offset(x, offset);
    outlet_new(&x->x_obj, &s_list);
    return x;
}

ORVEX_EXPORT void order_setup(void)
{
    order_class = class_new(gensym("order"), (t_newmethod)order_new, 0, sizeof(t_order),
        CLASS_DEFAULT, A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    class_addlist(order_class, (t_method)order_list);
    class_addmethod(order_class, (t_method)order_setn, gensym("n"), A_FLOAT, A_NULL);
    class_addmethod(order_class, (t_method)order_offset, gensym("offset"), A_FLOAT, A_NULL);
}
