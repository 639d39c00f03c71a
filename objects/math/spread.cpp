// spread: sends a number, or a list that begins with one, unchanged out of
// the outlet of the first split point above it (mode 0) or at or above it
// (mode 1); past the last point, out of the rightmost outlet. The points are
// used in the order given.
#include "orvex.h"
#include "math_common.h"

static t_class *spread_class;

struct t_spread
{
    t_object x_obj;
    int x_n;            // split points, at least one
    t_float *x_points;
    int x_mode;         // 1: a value equal to a point goes left of it
    t_outlet **x_outs;  // n + 1
};

static void spread_list(t_spread *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc < 1 || argv[0].a_type != A_FLOAT) return;
    const t_float v = argv[0].a_w.w_float;
    int k = 0;
    if (x->x_mode)
        while (k < x->x_n && !(v <= x->x_points[k])) k++;
    else
        while (k < x->x_n && !(v < x->x_points[k])) k++;
    outlet_list(x->x_outs[k], &s_list, argc, argv);
}

static void spread_mode(t_spread *x, t_floatarg f)
{
    x->x_mode = f != 0;   // NaN too
}

// New values for the first points, as many as both counts allow; a
// non-float leaves its point as it was.
static void spread_args(t_spread *x, t_symbol *, int argc, t_atom *argv)
{
    for (int i = 0; i < argc && i < x->x_n; i++)
        if (argv[i].a_type == A_FLOAT) x->x_points[i] = argv[i].a_w.w_float;
}

static void spread_free(t_spread *x)
{
    if (x->x_points) freebytes(x->x_points, (size_t)x->x_n * sizeof(t_float));
    if (x->x_outs) freebytes(x->x_outs, (size_t)(x->x_n + 1) * sizeof(t_outlet *));
}

// An optional "-mode" and a number first (with at least one more atom after
// the flag), then the split points; no point at all gives the single point 0.
// The outlets (one per point and one more) are held at 4096.
static void *spread_new(t_symbol *, int argc, t_atom *argv)
{
    t_spread *x = (t_spread *)pd_new(spread_class);
    int first = 0;
    if (argc >= 2 && argv[0].a_type == A_SYMBOL)
    {
        if (argv[0].a_w.w_symbol != gensym("-mode") || argv[1].a_type != A_FLOAT)
        {
            pd_error(x, "[spread]: improper arguments");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
        x->x_mode = math::trunc32(argv[1].a_w.w_float) != 0;
        first = 2;
    }
    int n = argc - first;
    if (n > orvex::kMaxPorts - 1) n = orvex::kMaxPorts - 1;
    for (int i = 0; i < n; i++)
    {
        if (argv[first + i].a_type == A_SYMBOL)
        {
            pd_error(x, "[spread]: improper arguments");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
    }
    x->x_n = n < 1 ? 1 : n;
    x->x_points = (t_float *)getbytes((size_t)x->x_n * sizeof(t_float));
    x->x_outs = (t_outlet **)getbytes((size_t)(x->x_n + 1) * sizeof(t_outlet *));
    // other atom types leave their point at 0
    for (int i = 0; i < n; i++)
        x->x_points[i] = argv[first + i].a_type == A_FLOAT ? argv[first + i].a_w.w_float : 0;
    for (int i = 0; i <= x->x_n; i++) x->x_outs[i] = outlet_new(&x->x_obj, &s_list);
    return x;
}

ORVEX_EXPORT void spread_setup(void)
{
    spread_class = class_new(gensym("spread"), (t_newmethod)spread_new, (t_method)spread_free,
        sizeof(t_spread), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addlist(spread_class, (t_method)spread_list);
    class_addmethod(spread_class, (t_method)spread_mode, gensym("mode"), A_FLOAT, A_NULL);
    class_addmethod(spread_class, (t_method)spread_args, gensym("args"), A_GIMME, A_NULL);
}
