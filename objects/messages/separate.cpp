// separate: cuts a symbol into a list at a separator string, or into its
// UTF-8 characters when there is no separator; number-like pieces become
// floats.
#include "orvex.h"
#include "routers_common.h"

#include <stdio.h>

static t_class *separate_class;

struct t_separate
{
    t_object x_obj;
    t_outlet *x_out;
    t_symbol *x_sep; // null: cut into characters
    t_routers_atoms x_buf;
};

// The result always goes out as a list, even of one atom; nothing when
// the text held only separators.
static void separate_cut(t_separate *x, t_symbol *s)
{
    if (!s || !*s->s_name)
    {
        if (!x->x_buf.a_busy) x->x_buf.a_count = 0;
        outlet_bang(x->x_out);
        return;
    }
    t_routers_cut c = routers_cut(&x->x_buf, s->s_name, x->x_sep ? x->x_sep->s_name : nullptr);
    if (c.c_n > 0)
    {
        x->x_buf.a_busy++;
        outlet_list(x->x_out, &s_list, c.c_n, c.c_vec);
        x->x_buf.a_busy--;
    }
    routers_cut_done(&c);
}

static void separate_symbol(t_separate *x, t_symbol *s)
{
    separate_cut(x, s);
}

// Any other message (bangs and lists included) has its selector cut; its
// arguments are ignored.
static void separate_anything(t_separate *x, t_symbol *s, int, t_atom *)
{
    separate_cut(x, s);
}

static void separate_float(t_separate *x, t_float)
{
    pd_error(nullptr, "[separate] needs a symbol input");
}

// "empty" means no separator. So does the empty symbol, which could only
// cut nowhere.
static void separate_set(t_separate *x, t_symbol *s)
{
    x->x_sep = (s == gensym("empty") || !*s->s_name) ? nullptr : s;
}

static void *separate_new(t_symbol *, int argc, t_atom *argv)
{
    t_separate *x = (t_separate *)pd_new(separate_class);
    x->x_sep = gensym(" ");
    if (argc > 0 && argv->a_type == A_SYMBOL)
        separate_set(x, argv->a_w.w_symbol);
    else if (argc > 0 && argv->a_type == A_FLOAT)
    {
        char buf[64];
        snprintf(buf, sizeof(buf), "%g", argv->a_w.w_float);
        separate_set(x, gensym(buf));
    }
    routers_atoms_init(&x->x_buf);
    // symbols at the right inlet come in under the empty selector
    inlet_new(&x->x_obj, &x->x_obj.ob_pd, &s_symbol, &s_);
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

static void separate_free(t_separate *x)
{
    routers_atoms_free(&x->x_buf);
}

ORVEX_EXPORT void separate_setup(void)
{
    separate_class = class_new(gensym("separate"), (t_newmethod)separate_new,
        (t_method)separate_free, sizeof(t_separate), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addsymbol(separate_class, (t_method)separate_symbol);
    class_addanything(separate_class, (t_method)separate_anything);
    class_addfloat(separate_class, (t_method)separate_float);
    class_addmethod(separate_class, (t_method)separate_set, &s_, A_SYMBOL, A_NULL);
}
