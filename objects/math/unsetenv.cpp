// unsetenv: on bang, removes the named variable from the host process's
// environment. A symbol at either inlet sets the name.
#include "orvex.h"

#include <stdlib.h>

static t_class *unsetenv_class;

struct t_unsetenv
{
    t_object x_obj;
    t_symbol *x_name;   // bound to the right inlet; the empty symbol for none
};

static void unsetenv_bang(t_unsetenv *x)
{
    if (!x->x_name || x->x_name == &s_) return;
#ifdef _WIN32
    // the C runtime's environment: an empty value removes the variable
    _putenv_s(x->x_name->s_name, "");
#else
    unsetenv(x->x_name->s_name);
#endif
}

static void unsetenv_symbol(t_unsetenv *x, t_symbol *s)
{
    x->x_name = s;
}

static void *unsetenv_new(t_symbol *name)
{
    t_unsetenv *x = (t_unsetenv *)pd_new(unsetenv_class);
    x->x_name = name ? name : &s_;
    symbolinlet_new(&x->x_obj, &x->x_name);
    return x;
}

ORVEX_EXPORT void unsetenv_setup(void)
{
    unsetenv_class = class_new(gensym("unsetenv"), (t_newmethod)unsetenv_new, 0,
        sizeof(t_unsetenv), CLASS_DEFAULT, A_DEFSYM, A_NULL);
    class_addbang(unsetenv_class, (t_method)unsetenv_bang);
    class_addsymbol(unsetenv_class, (t_method)unsetenv_symbol);
}
