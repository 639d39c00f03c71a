// symbol2any: reads a symbol as the text of a message and sends that
// message; a bang sends the last one again.
#include "orvex.h"
#include "routers_common.h"

static t_class *symbol2any_class;

struct t_symbol2any
{
    t_object x_obj;
    t_outlet *x_out;
    t_symbol *x_sep; // always " "
    t_symbol *x_last; // null until a symbol arrives
    t_routers_atoms x_buf;
};

// A leading float makes a float (one atom) or a list; a leading symbol is
// the selector of the message.
static void symbol2any_output(t_symbol2any *x, t_atom *v, int n)
{
    if (n < 1) return;
    if (v->a_type == A_FLOAT)
    {
        if (n == 1)
            outlet_float(x->x_out, v->a_w.w_float);
        else
            outlet_list(x->x_out, &s_list, n, v);
    }
    else
        outlet_anything(x->x_out, atom_getsymbol(v), n - 1, v + 1);
}

// A symbol that comes back through a feedback connection while a result is
// being sent is cut and sent from a temporary buffer and is not kept: the
// stored symbol and result stay those of the message being sent.
static void symbol2any_symbol(t_symbol2any *x, t_symbol *s)
{
    bool nested = x->x_buf.a_busy > 0;
    if (!nested) x->x_last = s;
    if (!s || !*s->s_name)
    {
        if (!nested) x->x_buf.a_count = 0;
        outlet_bang(x->x_out);
        return;
    }
    t_routers_cut c = routers_cut(&x->x_buf, s->s_name, x->x_sep->s_name);
    x->x_buf.a_busy++;
    symbol2any_output(x, c.c_vec, c.c_n);
    x->x_buf.a_busy--;
    routers_cut_done(&c);
}

// Sends the last result again without cutting the text anew.
static void symbol2any_bang(t_symbol2any *x)
{
    if (!x->x_last || !*x->x_last->s_name)
    {
        outlet_bang(x->x_out);
        return;
    }
    x->x_buf.a_busy++;
    symbol2any_output(x, x->x_buf.a_vec, x->x_buf.a_count);
    x->x_buf.a_busy--;
}

static void *symbol2any_new(void)
{
    t_symbol2any *x = (t_symbol2any *)pd_new(symbol2any_class);
    x->x_sep = gensym(" ");
    routers_atoms_init(&x->x_buf);
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

static void symbol2any_free(t_symbol2any *x)
{
    routers_atoms_free(&x->x_buf);
}

ORVEX_EXPORT void symbol2any_setup(void)
{
    symbol2any_class = class_new(gensym("symbol2any"), (t_newmethod)symbol2any_new,
        (t_method)symbol2any_free, sizeof(t_symbol2any), CLASS_DEFAULT, A_NULL);
    class_addsymbol(symbol2any_class, (t_method)symbol2any_symbol);
    class_addbang(symbol2any_class, (t_method)symbol2any_bang);
}
