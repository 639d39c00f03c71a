// var: a group of named float variables, held in the host's value cells and
// so shared with every other user of the names (the host's [value] too).
#include "orvex.h"
#include "names_common.h"

static t_class *var_class;

// Up to this many values are sent from a list on the stack.
constexpr int kVarStack = 127;

struct t_var
{
    t_object x_obj;
    int x_n;
    t_symbol **x_names;
};

// Sends every value, in argument order.
static void var_bang(t_var *x)
{
    names_scratch<kVarStack> out((size_t)x->x_n);
    if (!out.ok()) return;
    for (int i = 0; i < x->x_n; i++)
    {
        t_float f = 0;
        if (value_getfloat(x->x_names[i], &f)) f = 0;
        SETFLOAT(out.vec + i, f);
    }
    outlet_list(x->x_obj.ob_outlet, &s_list, x->x_n, out.vec);
}

// Sets the first k variables from the first k elements (a symbol reads 0);
// an empty list sends the values instead.
static void var_list(t_var *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc == 0)
    {
        var_bang(x);
        return;
    }
    int k = argc < x->x_n ? argc : x->x_n;
    for (int i = 0; i < k; i++) value_setfloat(x->x_names[i], atom_getfloat(argv + i));
}

// Every argument names a variable (read as a symbol: a float names
// "float"); no argument gives one variable with the empty name.
static void *var_new(t_symbol *, int argc, t_atom *argv)
{
    int n = argc < 1 ? 1 : argc;
    t_symbol **names = (t_symbol **)getbytes((size_t)n * sizeof(t_symbol *));
    if (!names) return nullptr;
    t_var *x = (t_var *)pd_new(var_class);
    x->x_n = n;
    x->x_names = names;
    for (int i = 0; i < n; i++)
    {
        names[i] = argc > 0 ? atom_getsymbol(argv + i) : &s_;
        value_get(names[i]);
    }
    outlet_new(&x->x_obj, &s_list);
    return x;
}

static void var_free(t_var *x)
{
    for (int i = 0; i < x->x_n; i++) value_release(x->x_names[i]);
    freebytes(x->x_names, (size_t)x->x_n * sizeof(t_symbol *));
}

ORVEX_EXPORT void var_setup(void)
{
    var_class = class_new(gensym("var"), (t_newmethod)var_new, (t_method)var_free,
        sizeof(t_var), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addbang(var_class, (t_method)var_bang);
    class_addlist(var_class, (t_method)var_list);
}
