// break: cuts a message into several at every element that begins with the
// delimiter; each later piece takes that element as its selector.
#include "orvex.h"
#include "routers_common.h"

static t_class *break_class;

struct t_break
{
    t_object x_obj;
    t_outlet *x_out;
    t_symbol *x_delim;
    int x_len; // bytes of the delimiter
    int x_hasdelim;
};

// A symbol atom whose name begins with the delimiter.
static inline bool break_isdelim(const t_break *x, const t_atom *a)
{
    return a->a_type == A_SYMBOL &&
        !strncmp(a->a_w.w_symbol->s_name, x->x_delim->s_name, (size_t)x->x_len);
}

static void break_float(t_break *x, t_float f)
{
    outlet_float(x->x_out, f);
}

// A symbol that begins with the delimiter goes out as a bare selector.
static void break_symbol(t_break *x, t_symbol *s)
{
    if (x->x_hasdelim && !strncmp(s->s_name, x->x_delim->s_name, (size_t)x->x_len))
        outlet_anything(x->x_out, s, 0, nullptr);
    else
        outlet_symbol(x->x_out, s);
}

// The pieces go out left to right, straight from the incoming atoms. The
// first one keeps the selector and the arguments before the first delimiter
// element (a list with none sends nothing); each later one is the delimiter
// element as selector with the arguments up to the next one.
static void break_anything(t_break *x, t_symbol *s, int argc, t_atom *argv)
{
    if (!x->x_hasdelim || argc < 1)
    {
        outlet_anything(x->x_out, s, argc, argv);
        return;
    }
    int i = 0;
    while (i < argc && !break_isdelim(x, argv + i)) i++;
    if (i > 0 || s != &s_list) outlet_anything(x->x_out, s, i, argv);
    while (i < argc)
    {
        int start = i++;
        while (i < argc && !break_isdelim(x, argv + i)) i++;
        outlet_anything(x->x_out, argv[start].a_w.w_symbol, i - start - 1, argv + start + 1);
    }
}

// An absent or empty delimiter: every message passes unchanged.
static void *break_new(t_symbol *delim)
{
    t_break *x = (t_break *)pd_new(break_class);
    x->x_delim = delim ? delim : &s_;
    x->x_len = (int)strlen(x->x_delim->s_name);
    x->x_hasdelim = x->x_len > 0;
    x->x_out = outlet_new(&x->x_obj, &s_anything);
    return x;
}

ORVEX_EXPORT void break_setup(void)
{
    break_class = class_new(gensym("break"), (t_newmethod)break_new, 0, sizeof(t_break),
        CLASS_DEFAULT, A_DEFSYM, A_NULL);
    class_addanything(break_class, (t_method)break_anything);
    class_addsymbol(break_class, (t_method)break_symbol);
    class_addfloat(break_class, (t_method)break_float);
}
