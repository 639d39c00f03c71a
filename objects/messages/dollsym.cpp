// dollsym: expands the dollar arguments ($0, $1 ...) of a symbol against
// the arguments of its abstraction, or of one further up.
#include "orvex.h"
#include "names_common.h"

static t_class *dollsym_class;

struct t_dollsym
{
    t_object x_obj;
    t_canvas *x_canvas; // the expansion canvas
    t_symbol *x_sym;    // the last symbol produced
};

static void dollsym_expand(t_dollsym *x, t_symbol *s)
{
    x->x_sym = names_expand(x->x_canvas, s);
    outlet_symbol(x->x_obj.ob_outlet, x->x_sym);
}

static void dollsym_symbol(t_dollsym *x, t_symbol *s)
{
    dollsym_expand(x, s);
}

// A bare selector is expanded like a symbol; with arguments nothing happens.
static void dollsym_anything(t_dollsym *x, t_symbol *s, int argc, t_atom *)
{
    if (argc == 0) dollsym_expand(x, s);
}

static void dollsym_bang(t_dollsym *x)
{
    outlet_symbol(x->x_obj.ob_outlet, x->x_sym);
}

// Arguments: an optional depth, then an optional symbol, expanded at once
// into the stored symbol.
static void *dollsym_new(t_symbol *, int argc, t_atom *argv)
{
    t_dollsym *x = (t_dollsym *)pd_new(dollsym_class);
    x->x_canvas = names_canvas_arg(&argc, &argv);
    x->x_sym = &s_;
    if (argc > 0 && argv[0].a_type == A_SYMBOL)
        x->x_sym = names_expand(x->x_canvas, argv[0].a_w.w_symbol);
    outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void dollsym_setup(void)
{
    dollsym_class = class_new(gensym("dollsym"), (t_newmethod)dollsym_new, 0,
        sizeof(t_dollsym), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addbang(dollsym_class, (t_method)dollsym_bang);
    class_addsymbol(dollsym_class, (t_method)dollsym_symbol);
    class_addanything(dollsym_class, (t_method)dollsym_anything);
}
