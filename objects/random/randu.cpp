// rand.u: on bang, a random integer from 0 to size - 1 that has not come out
// in the current cycle; when the last one has, the right outlet bangs and a
// new cycle begins.
#include "randctl_common.h"

static t_class *randu_class;

struct t_randu
{
    t_object x_obj;
    t_outlet *x_out;
    t_outlet *x_out_end;
    t_random_state x_rstate;
    int x_id;
    int x_size;             // 1 .. kMaxSize
    int x_left;             // values still available
    int *x_drawn;           // one flag per value
};

static void randu_restart(t_randu *x)
{
    memset(x->x_drawn, 0, (size_t)x->x_size * sizeof(int));
    x->x_left = x->x_size;
}

// The k-th available value, k = trunc(u * available), at most available - 1.
// The state is settled before anything goes out, so that a message sent back
// from a patch connected to an outlet finds it consistent.
static void randu_bang(t_randu *x)
{
    const int left = x->x_left;
    int k = (int)(rgen_unit(&x->x_rstate) * (t_float)left);
    if (k > left - 1) k = left - 1;
    int v = 0;
    for (; v < x->x_size; v++)
        if (!x->x_drawn[v] && k-- == 0) break;
    x->x_drawn[v] = 1;
    const bool last = --x->x_left == 0;
    if (last) randu_restart(x);
    outlet_float(x->x_out, v);
    if (last) outlet_bang(x->x_out_end);
}

// A new size makes every value available again.
static void randu_size(t_randu *x, t_floatarg f)
{
    const int n = randctl::count(f, randctl::kMaxSize);
    if (n == x->x_size) return;
    int *p = (int *)resizebytes(x->x_drawn, (size_t)x->x_size * sizeof(int), (size_t)n * sizeof(int));
    if (!p) return;
    x->x_drawn = p;
    x->x_size = n;
    randu_restart(x);
}

static void randu_clear(t_randu *x)
{
    randu_restart(x);
}

static void randu_seed(t_randu *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
}

static void randu_free(t_randu *x)
{
    if (x->x_drawn) freebytes(x->x_drawn, (size_t)x->x_size * sizeof(int));
}

// "-seed" v pairs, then optionally the size; what follows the size is ignored.
// The error is a plain console line.
static void *randu_new(t_symbol *, int argc, t_atom *argv)
{
    t_randu *x = (t_randu *)pd_new(randu_class);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, nullptr, x->x_id);
    int size = 1, i = 0;
    for (; i < argc && argv[i].a_type != A_FLOAT; i += 2)
    {
        if (argv[i].a_type != A_SYMBOL || argv[i].a_w.w_symbol != gensym("-seed") ||
            i + 1 >= argc || argv[i + 1].a_type != A_FLOAT)
        {
            post("[rand.u] improper args");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
        rgen_seed_by_value(&x->x_rstate, nullptr, &argv[i + 1], x->x_id);
    }
    if (i < argc) size = randctl::count(argv[i].a_w.w_float, randctl::kMaxSize);
    x->x_drawn = (int *)getbytes((size_t)size * sizeof(int));
    x->x_size = size;
    randu_restart(x);
    inlet_new(&x->x_obj, &x->x_obj.ob_pd, &s_float, gensym("size"));
    x->x_out = outlet_new(&x->x_obj, &s_float);
    x->x_out_end = outlet_new(&x->x_obj, &s_bang);
    return x;
}

ORVEX_EXPORT void setup_rand0x2eu(void)
{
    randu_class = class_new(gensym("rand.u"), (t_newmethod)randu_new, (t_method)randu_free,
        sizeof(t_randu), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addbang(randu_class, (t_method)randu_bang);
    class_addmethod(randu_class, (t_method)randu_size, gensym("size"), A_FLOAT, A_NULL);
    class_addmethod(randu_class, (t_method)randu_clear, gensym("clear"), A_NULL);
    class_addmethod(randu_class, (t_method)randu_seed, gensym("seed"), A_GIMME, A_NULL);
}
