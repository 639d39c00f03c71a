// pack2: combines one value per inlet into a list; every inlet sends it.
#include "orvex.h"
#include "names_common.h"

static t_class *pack2_class;
static t_class *pack2_inlet_class;

// Slots beyond this many arguments are dropped (each one is an inlet).
constexpr int kPack2MaxSlots = 4096;

struct t_pack2;

// One inlet: the owner, its index and its slot with the slots after it.
struct t_pack2_inlet
{
    t_pd i_pd;
    t_pack2 *i_owner;
    int i_index;
    t_atom *i_slot;
    int i_nleft;
};

struct t_pack2
{
    t_object x_obj;
    int x_n;
    t_atom *x_slots;
    t_atom *x_out;  // the scratch list the output is sent from
    int x_sending;  // the scratch list is being sent (a feedback is under way)
    t_pack2_inlet *x_inlets;
};

// Sends all slots. When the scratch list is still being sent (a connection
// led back into an inlet) the new output goes from a copy of its own, so
// the connections still to come see the first list intact.
static void pack2_output(t_pack2 *x)
{
    if (x->x_sending)
    {
        names_scratch<16> tmp((size_t)x->x_n);
        if (!tmp.ok()) return;
        memcpy(tmp.vec, x->x_slots, (size_t)x->x_n * sizeof(t_atom));
        outlet_list(x->x_obj.ob_outlet, &s_list, x->x_n, tmp.vec);
        return;
    }
    memcpy(x->x_out, x->x_slots, (size_t)x->x_n * sizeof(t_atom));
    x->x_sending = 1;
    outlet_list(x->x_obj.ob_outlet, &s_list, x->x_n, x->x_out);
    x->x_sending = 0;
}

// A float or a symbol into a slot (the slot takes its type); other atoms
// leave it as it is.
static bool pack2_store(t_atom *slot, const t_atom *a)
{
    if (a->a_type == A_FLOAT)
        SETFLOAT(slot, a->a_w.w_float);
    else if (a->a_type == A_SYMBOL)
        SETSYMBOL(slot, a->a_w.w_symbol);
    else
        return false;
    return true;
}

static void pack2_inlet_float(t_pack2_inlet *in, t_float f)
{
    SETFLOAT(in->i_slot, f);
    pack2_output(in->i_owner);
}

static void pack2_inlet_symbol(t_pack2_inlet *in, t_symbol *s)
{
    SETSYMBOL(in->i_slot, s);
    pack2_output(in->i_owner);
}

// One element acts as a float or a symbol; a bang and longer lists are for
// the leftmost inlet only, where they fill the slots from the left.
static void pack2_inlet_list(t_pack2_inlet *in, t_symbol *, int argc, t_atom *argv)
{
    t_pack2 *x = in->i_owner;
    if (argc == 1)
    {
        if (pack2_store(in->i_slot, argv)) pack2_output(x);
        return;
    }
    if (in->i_index != 0)
    {
        pd_error(x, argc == 0 ? "pack2: secondary inlet doesn't expect bang"
                              : "pack2: secondary inlet doesn't expect list");
        return;
    }
    int n = argc < x->x_n ? argc : x->x_n;
    for (int i = 0; i < n; i++) pack2_store(x->x_slots + i, argv + i);
    pack2_output(x);
}

// set stores into the inlet's slot without output.
static void pack2_inlet_set(t_pack2_inlet *in, t_symbol *, int argc, t_atom *argv)
{
    if (argc > 0) pack2_store(in->i_slot, argv);
}

static void pack2_inlet_anything(t_pack2_inlet *in, t_symbol *s, int, t_atom *)
{
    orvex::no_method(in->i_owner, "pack2", s);
}

static void pack2_free(t_pack2 *x)
{
    size_t n = (size_t)x->x_n;
    if (x->x_slots) freebytes(x->x_slots, n * sizeof(t_atom));
    if (x->x_out) freebytes(x->x_out, n * sizeof(t_atom));
    if (x->x_inlets) freebytes(x->x_inlets, n * sizeof(t_pack2_inlet));
}

// One slot per argument: a float holds it, "f" or "float" holds 0, any other
// symbol holds that symbol. No arguments: two float slots.
static void *pack2_new(t_symbol *, int argc, t_atom *argv)
{
    t_pack2 *x = (t_pack2 *)pd_new(pack2_class);
    int n = argc < 1 ? 2 : (argc > kPack2MaxSlots ? kPack2MaxSlots : argc);
    x->x_n = n;
    x->x_slots = (t_atom *)getbytes((size_t)n * sizeof(t_atom));
    x->x_out = (t_atom *)getbytes((size_t)n * sizeof(t_atom));
    x->x_inlets = (t_pack2_inlet *)getbytes((size_t)n * sizeof(t_pack2_inlet));
    if (!x->x_slots || !x->x_out || !x->x_inlets)
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    t_symbol *f = gensym("f"), *fl = gensym("float");
    for (int i = 0; i < n; i++)
    {
        t_atom *slot = x->x_slots + i;
        SETFLOAT(slot, 0);
        if (i < argc && argv[i].a_type == A_FLOAT)
            SETFLOAT(slot, argv[i].a_w.w_float);
        else if (i < argc && argv[i].a_type == A_SYMBOL && argv[i].a_w.w_symbol != f &&
            argv[i].a_w.w_symbol != fl)
            SETSYMBOL(slot, argv[i].a_w.w_symbol);
        t_pack2_inlet *in = x->x_inlets + i;
        in->i_pd = pack2_inlet_class;
        in->i_owner = x;
        in->i_index = i;
        in->i_slot = slot;
        in->i_nleft = n - i;
        inlet_new(&x->x_obj, &in->i_pd, 0, 0);
    }
    outlet_new(&x->x_obj, &s_list);
    return x;
}

ORVEX_EXPORT void pack2_setup(void)
{
    pack2_class = class_new(gensym("pack2"), (t_newmethod)pack2_new, (t_method)pack2_free,
        sizeof(t_pack2), CLASS_NOINLET, A_GIMME, A_NULL);

    pack2_inlet_class = class_new(gensym("pack2-inlet"), 0, 0, sizeof(t_pack2_inlet),
        CLASS_PD, A_NULL);
    class_addfloat(pack2_inlet_class, (t_method)pack2_inlet_float);
    class_addsymbol(pack2_inlet_class, (t_method)pack2_inlet_symbol);
    class_addlist(pack2_inlet_class, (t_method)pack2_inlet_list);
    class_addmethod(pack2_inlet_class, (t_method)pack2_inlet_set, gensym("set"), A_GIMME,
        A_NULL);
    class_addanything(pack2_inlet_class, (t_method)pack2_inlet_anything);
}
