// loadbanger (also built as lb): bangs its outlets, right to left, when the
// patch is loaded (or at the host's initialisation step, or just after the
// load), and whenever it gets a message or is clicked.
#include "orvex.h"

#include <g_canvas.h>

#ifdef LOADBANGER_LB
#define LOADBANGER_NAME "lb"
#else
#define LOADBANGER_NAME "loadbanger"
#endif

static t_class *loadbanger_class;

constexpr int kLoadbangerMax = 64;

struct t_loadbanger
{
    t_object x_obj;
    int x_n;
    t_outlet **x_outs; // &x_out1 for one outlet, else on the heap
    t_outlet *x_out1;
    int x_init; // "-init": bang at the initialisation step only
    int x_fin;  // "-fin": bang just after the load has finished
    t_clock *x_clock;
};

static void loadbanger_bang(t_loadbanger *x)
{
    for (int k = x->x_n - 1; k >= 0; k--) outlet_bang(x->x_outs[k]);
}

// Any other message, and a click on the box in run mode, bang as well.
static void loadbanger_anything(t_loadbanger *x, t_symbol *, int, t_atom *)
{
    loadbanger_bang(x);
}

// The host's load actions: 0 when the patch is loaded, 1 at the
// initialisation step (loaded, not yet connected to the parent patch).
static void loadbanger_loadbang(t_loadbanger *x, t_floatarg f)
{
    if (!(f > -1e9f && f < 1e9f)) return;
    int action = (int)f;
    if (x->x_init)
    {
        if (action == LB_INIT) loadbanger_bang(x);
    }
    else if (action == LB_LOAD)
    {
        if (x->x_fin)
            clock_delay(x->x_clock, 0);
        else
            loadbanger_bang(x);
    }
}

static void loadbanger_free(t_loadbanger *x)
{
    if (x->x_clock) clock_free(x->x_clock);
    if (x->x_outs && x->x_outs != &x->x_out1)
        freebytes(x->x_outs, (size_t)x->x_n * sizeof(t_outlet *));
}

// At most two arguments among a number (the outlet count, after any flag),
// "-init" and "-fin".
static void *loadbanger_new(t_symbol *, int argc, t_atom *argv)
{
    t_loadbanger *x = (t_loadbanger *)pd_new(loadbanger_class);
    t_symbol *s_init = gensym("-init"), *s_fin = gensym("-fin");
    t_float count = 1;
    bool ok = argc <= 2, number = false;
    for (int i = 0; ok && i < argc; i++)
    {
        const t_atom *a = argv + i;
        if (a->a_type == A_FLOAT && !number)
            count = a->a_w.w_float, number = true;
        else if (a->a_type == A_SYMBOL && !number && a->a_w.w_symbol == s_init)
            x->x_init = 1;
        else if (a->a_type == A_SYMBOL && !number && a->a_w.w_symbol == s_fin)
            x->x_fin = 1;
        else
            ok = false;
    }
    if (!ok)
    {
        orvex::improper_args(x, LOADBANGER_NAME);
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_n = orvex::clip_count(count, 1, kLoadbangerMax);
    if (x->x_n == 1)
        x->x_outs = &x->x_out1;
    else
    {
        x->x_outs = (t_outlet **)getbytes((size_t)x->x_n * sizeof(t_outlet *));
        if (!x->x_outs)
        {
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
    }
    for (int k = 0; k < x->x_n; k++) x->x_outs[k] = outlet_new(&x->x_obj, &s_bang);
    x->x_clock = clock_new(x, (t_method)loadbanger_bang);
    return x;
}

#ifdef LOADBANGER_LB
ORVEX_EXPORT void lb_setup(void)
#else
ORVEX_EXPORT void loadbanger_setup(void)
#endif
{
    loadbanger_class = class_new(gensym(LOADBANGER_NAME), (t_newmethod)loadbanger_new,
        (t_method)loadbanger_free, sizeof(t_loadbanger), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addbang(loadbanger_class, (t_method)loadbanger_bang);
    class_addanything(loadbanger_class, (t_method)loadbanger_anything);
    class_addmethod(loadbanger_class, (t_method)loadbanger_anything, gensym("click"), A_GIMME,
        A_NULL);
    class_addmethod(loadbanger_class, (t_method)loadbanger_loadbang, gensym("loadbang"),
        A_DEFFLOAT, A_NULL);
#ifdef LOADBANGER_LB
    class_sethelpsymbol(loadbanger_class, gensym("loadbanger"));
#endif
}
