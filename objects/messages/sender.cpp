// sender: sends every incoming message to one or two names, which can be
// changed at run time.
#include "orvex.h"
#include "names_common.h"

static t_class *sender_class;

struct t_sender
{
    t_object x_obj;
    t_canvas *x_canvas; // the name canvas
    // expanded when given at creation, as set when they come through an
    // inlet (and then expanded at every send); the empty symbol when absent
    t_symbol *x_name1;
    t_symbol *x_name2;
};

// The receivers of a name, expanded now; null when nothing is bound to it.
static t_pd *sender_target(t_sender *x, t_symbol *name)
{
    if (!name || name == &s_) return nullptr;
    t_symbol *s = names_expand(x->x_canvas, name);
    return s != &s_ ? s->s_thing : nullptr;
}

// Name 1, then name 2, each looked up at its turn (delivering to name 1 may
// change what name 2 reaches).
template <class Deliver>
static void sender_send(t_sender *x, Deliver deliver)
{
    if (t_pd *to = sender_target(x, x->x_name1)) deliver(to);
    if (t_pd *to = sender_target(x, x->x_name2)) deliver(to);
}

static void sender_bang(t_sender *x)
{
    sender_send(x, [](t_pd *to) { pd_bang(to); });
}

static void sender_float(t_sender *x, t_float f)
{
    sender_send(x, [f](t_pd *to) { pd_float(to, f); });
}

static void sender_symbol(t_sender *x, t_symbol *s)
{
    sender_send(x, [s](t_pd *to) { pd_symbol(to, s); });
}

static void sender_pointer(t_sender *x, t_gpointer *gp)
{
    sender_send(x, [gp](t_pd *to) { pd_pointer(to, gp); });
}

static void sender_list(t_sender *x, t_symbol *s, int argc, t_atom *argv)
{
    sender_send(x, [=](t_pd *to) { pd_list(to, s, argc, argv); });
}

static void sender_anything(t_sender *x, t_symbol *s, int argc, t_atom *argv)
{
    sender_send(x, [=](t_pd *to) { pd_typedmess(to, s, argc, argv); });
}

// Arguments: an optional depth, then up to two names.
static void *sender_new(t_symbol *, int argc, t_atom *argv)
{
    t_sender *x = (t_sender *)pd_new(sender_class);
    x->x_canvas = names_canvas_arg(&argc, &argv);
    x->x_name1 = x->x_name2 = &s_;
    if (argc > 0 && argv[0].a_type == A_SYMBOL)
        x->x_name1 = names_expand(x->x_canvas, argv[0].a_w.w_symbol);
    if (argc > 1 && argv[1].a_type == A_SYMBOL)
        x->x_name2 = names_expand(x->x_canvas, argv[1].a_w.w_symbol);
    symbolinlet_new(&x->x_obj, &x->x_name1);
    if (x->x_name2 != &s_) symbolinlet_new(&x->x_obj, &x->x_name2);
    return x;
}

ORVEX_EXPORT void sender_setup(void)
{
    sender_class = class_new(gensym("sender"), (t_newmethod)sender_new, 0, sizeof(t_sender),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addbang(sender_class, (t_method)sender_bang);
    class_addfloat(sender_class, (t_method)sender_float);
    class_addsymbol(sender_class, (t_method)sender_symbol);
    class_addpointer(sender_class, (t_method)sender_pointer);
    class_addlist(sender_class, (t_method)sender_list);
    class_addanything(sender_class, (t_method)sender_anything);
}
