// args: reads and rewrites the creation arguments of the abstraction holding
// the object (or of an enclosing one). With a separator character, a bang
// cuts the arguments into messages at every symbol beginning with it.
#include "orvex.h"
#include "patch_common.h"

static t_class *args_class;

struct t_args
{
    t_object x_obj;
    t_outlet *x_out;
    t_glist *x_canvas;
    int x_hassep;
    char x_sep;
    int x_argc;
    t_atom *x_argv;   // heap copy of the arguments, null when none is held
};

static bool args_is_sep(const t_args *x, const t_atom *a)
{
    return a->a_type == A_SYMBOL && a->a_w.w_symbol->s_name[0] == x->x_sep;
}

static void args_store(t_args *x, int argc, const t_atom *argv)
{
    if (x->x_argv) freebytes(x->x_argv, (size_t)x->x_argc * sizeof(t_atom));
    x->x_argc = argc;
    x->x_argv = (t_atom *)getbytes((size_t)(argc > 0 ? argc : 1) * sizeof(t_atom));
    if (argc > 0) memcpy(x->x_argv, argv, (size_t)argc * sizeof(t_atom));
}

static void args_output(t_args *x)
{
    if (!x->x_argv) return;
    // the outlet may lead back here and replace the copy: send from a copy
    int n = x->x_argc;
    t_atom *av = (t_atom *)getbytes((size_t)(n > 0 ? n : 1) * sizeof(t_atom));
    if (n > 0) memcpy(av, x->x_argv, (size_t)n * sizeof(t_atom));
    if (!x->x_hassep || n == 0)
        outlet_list(x->x_out, &s_list, n, av);
    else
    {
        int i = 0;
        if (!args_is_sep(x, av))
        {
            while (i < n && !args_is_sep(x, av + i)) i++;
            outlet_list(x->x_out, &s_list, i, av);
        }
        while (i < n)
        {
            int start = i++;
            while (i < n && !args_is_sep(x, av + i)) i++;
            outlet_anything(x->x_out, av[start].a_w.w_symbol, i - start - 1, av + start + 1);
        }
    }
    freebytes(av, (size_t)(n > 0 ? n : 1) * sizeof(t_atom));
}

// A bang (an empty list) sends the arguments; a non-empty list becomes the
// new arguments: the abstraction's box text is rewritten to its name and the
// list (the running abstraction stays as it is).
static void args_list(t_args *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc == 0)
    {
        args_output(x);
        return;
    }
    t_binbuf *b = x->x_canvas->gl_obj.te_binbuf;
    if (!b || binbuf_getnatom(b) < 1 || binbuf_getvec(b)[0].a_type != A_SYMBOL) return;
    t_atom name = binbuf_getvec(b)[0];
    binbuf_clear(b);
    binbuf_add(b, 1, &name);
    binbuf_add(b, argc, argv);
    args_store(x, argc, argv);
}

static void args_bang(t_args *x)
{
    args_output(x);
}

static void args_free(t_args *x)
{
    if (x->x_argv) freebytes(x->x_argv, (size_t)x->x_argc * sizeof(t_atom));
}

// [separator symbol] [depth]
static void *args_new(t_symbol *, int argc, t_atom *argv)
{
    t_args *x = (t_args *)pd_new(args_class);
    int i = 0, depth = 0;
    if (argc > 0 && argv[0].a_type == A_SYMBOL)
    {
        const char *s = argv[0].a_w.w_symbol->s_name;
        // the empty symbol has no first character: no separator
        if (*s)
        {
            x->x_hassep = 1;
            x->x_sep = *s;
        }
        i++;
    }
    if (i < argc && argv[i].a_type == A_FLOAT) depth = patch::depth_of(argv[i].a_w.w_float);
    x->x_canvas = patch::up_roots(canvas_getrootfor(patch::current_canvas()), depth);
    canvas_setcurrent(x->x_canvas);
    int ac = 0;
    t_atom *av = nullptr;
    canvas_getargs(&ac, &av);
    args_store(x, ac, av);
    canvas_unsetcurrent(x->x_canvas);
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void args_setup(void)
{
    args_class = class_new(gensym("args"), (t_newmethod)args_new, (t_method)args_free,
        sizeof(t_args), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addbang(args_class, (t_method)args_bang);
    class_addlist(args_class, (t_method)args_list);
}
