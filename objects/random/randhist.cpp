// rand.hist: on bang, a random index chosen with the weights of a histogram;
// in no-repeat mode every index comes out exactly its weight's number of
// times per cycle, in random order, and the right outlet bangs when a cycle
// is exhausted.
#include "randctl_common.h"

static t_class *randhist_class;

struct t_randhist
{
    t_object x_obj;
    t_outlet *x_out;
    t_outlet *x_out_end;
    t_random_state x_rstate;
    int x_id;
    int x_size;             // N, 1 .. kMaxSize
    int x_unrepeat;         // no-repeat mode
    int *x_weight;          // per index, each at least 0
    int *x_draws;           // per index, draws in the current cycle
    int64_t *x_cum;         // running sums of weight - draws: the candidates
    int64_t x_total;        // T, the number of candidates
};

// The candidates: index i stands weight[i] - draws[i] times, in increasing
// index order. Instead of writing every one out, the running sums are kept,
// and candidate k is the first index whose running sum exceeds k: the same
// choice as a flattened list, with memory that does not grow with the
// weights.
static void randhist_rebuild(t_randhist *x)
{
    int64_t sum = 0;
    for (int i = 0; i < x->x_size; i++)
    {
        sum += x->x_weight[i] - x->x_draws[i];
        x->x_cum[i] = sum;
    }
    x->x_total = sum;
}

static int randhist_candidate(const t_randhist *x, int64_t k)
{
    int lo = 0, hi = x->x_size - 1;
    while (lo < hi)
    {
        int mid = lo + (hi - lo) / 2;
        if (x->x_cum[mid] > k)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

static void randhist_restart(t_randhist *x)
{
    memset(x->x_draws, 0, (size_t)x->x_size * sizeof(int));
}

// After every change of the weights: a new cycle in no-repeat mode, fresh
// candidates otherwise.
static void randhist_changed(t_randhist *x)
{
    if (x->x_unrepeat)
        randhist_restart(x);
    else
        randhist_rebuild(x);
}

static inline int randhist_weight(t_float f)
{
    int w = randctl::to_int(f);
    return w < 0 ? 0 : w;
}

// The three arrays for n indices, all zero. False (and nothing changed) when
// the memory cannot be had.
static bool randhist_resize(t_randhist *x, int n)
{
    int *w = nullptr, *d = nullptr;
    int64_t *c = nullptr;
    if (!orvex::resize_array(w, 0, n) || !orvex::resize_array(d, 0, n) ||
        !orvex::resize_array(c, 0, n))
    {
        orvex::free_array(w, n);
        orvex::free_array(d, n);
        orvex::free_array(c, n);
        return false;
    }
    orvex::free_array(x->x_weight, x->x_size);
    orvex::free_array(x->x_draws, x->x_size);
    orvex::free_array(x->x_cum, x->x_size);
    x->x_weight = w, x->x_draws = d, x->x_cum = c;
    x->x_size = n;
    x->x_total = 0;
    return true;
}

// The state is settled before anything goes out, so that a message sent back
// from a patch connected to an outlet finds it consistent.
static void randhist_draw(t_randhist *x)
{
    if (x->x_unrepeat) randhist_rebuild(x);
    const int64_t total = x->x_total;
    if (total <= 0)
    {
        post("[rand.hist]: probabilities are null");
        return;
    }
    int64_t k = (int64_t)((double)rgen_unit(&x->x_rstate) * (double)total);
    if (k > total - 1) k = total - 1;
    const int index = randhist_candidate(x, k);
    bool end = false;
    if (x->x_unrepeat)
    {
        x->x_draws[index]++;
        if (total == 1)
        {
            randhist_restart(x);
            end = true;
        }
    }
    outlet_float(x->x_out, index);
    if (end) outlet_bang(x->x_out_end);
}

// A list of atoms replaces the histogram; an empty one (a bang) draws. A
// symbol among the weights stands for 0.
static void randhist_list(t_randhist *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc == 0)
    {
        randhist_draw(x);
        return;
    }
    const int n = argc < randctl::kMaxSize ? argc : randctl::kMaxSize;
    if (!randhist_resize(x, n)) return;
    for (int i = 0; i < n; i++) x->x_weight[i] = randhist_weight(atom_getfloat(argv + i));
    randhist_changed(x);
}

static void randhist_bang(t_randhist *x)
{
    randhist_draw(x);
}

// The index of "set", "inc" and "dec", or -1 (with the console line) when it
// is out of range.
static int randhist_index(t_randhist *x, t_float f)
{
    int i = randctl::to_int(f);
    if (i < 0 || i >= x->x_size)
    {
        post("[rand.hist]: %d not available", i);
        return -1;
    }
    return i;
}

static void randhist_set(t_randhist *x, t_floatarg fi, t_floatarg w)
{
    int i = randhist_index(x, fi);
    if (i < 0) return;
    x->x_weight[i] = randhist_weight(w);
    randhist_changed(x);
}

static void randhist_inc(t_randhist *x, t_floatarg fi)
{
    int i = randhist_index(x, fi);
    if (i < 0) return;
    if (x->x_weight[i] < (1 << 30)) x->x_weight[i]++;
    randhist_changed(x);
}

static void randhist_dec(t_randhist *x, t_floatarg fi)
{
    int i = randhist_index(x, fi);
    if (i < 0) return;
    if (x->x_weight[i] > 0) x->x_weight[i]--;
    randhist_changed(x);
}

static void randhist_eq(t_randhist *x, t_floatarg w)
{
    const int v = randhist_weight(w);
    for (int i = 0; i < x->x_size; i++) x->x_weight[i] = v;
    randhist_changed(x);
}

static void randhist_clear(t_randhist *x)
{
    randhist_eq(x, 0);
}

// A new size sets every weight to 0.
static void randhist_size(t_randhist *x, t_floatarg f)
{
    const int n = randctl::count(f, randctl::kMaxSize);
    if (n == x->x_size || !randhist_resize(x, n)) return;
    randhist_changed(x);
}

// Switching on starts a new cycle. Switching off also forgets the cycle's
// draws before the candidates are rebuilt: otherwise the indices drawn so far
// would stay under-weighted in the normal mode for as long as the weights
// stay as they are.
static void randhist_unrepeat(t_randhist *x, t_floatarg f)
{
    const int on = f != 0;
    if (on == x->x_unrepeat) return;
    x->x_unrepeat = on;
    randhist_restart(x);
    if (!on) randhist_rebuild(x);
}

static void randhist_restart_msg(t_randhist *x)
{
    randhist_restart(x);
}

static void randhist_seed(t_randhist *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
}

static void randhist_free(t_randhist *x)
{
    orvex::free_array(x->x_weight, x->x_size);
    orvex::free_array(x->x_draws, x->x_size);
    orvex::free_array(x->x_cum, x->x_size);
}

// Flags "-seed" v, "-size" n, "-eq" w and "-u" in any order; then either the
// weights (a float and everything after it; their number is the size) or
// "-size" weights (128 by default) all equal to "-eq" (0 by default). The
// error is a plain console line.
static void *randhist_new(t_symbol *, int argc, t_atom *argv)
{
    t_randhist *x = (t_randhist *)pd_new(randhist_class);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, nullptr, x->x_id);
    int size = 128, eq = 0, i = 0;
    for (; i < argc && argv[i].a_type != A_FLOAT; i++)
    {
        t_symbol *flag = argv[i].a_type == A_SYMBOL ? argv[i].a_w.w_symbol : nullptr;
        const bool value = i + 1 < argc && argv[i + 1].a_type == A_FLOAT;
        const t_float v = value ? argv[i + 1].a_w.w_float : 0;
        if (flag == gensym("-u"))
        {
            x->x_unrepeat = 1;
            continue;
        }
        if (!value || (flag != gensym("-seed") && flag != gensym("-size") && flag != gensym("-eq")))
        {
            post("[rand.hist] improper args");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
        if (flag == gensym("-seed"))
            rgen_seed_by_value(&x->x_rstate, nullptr, &argv[i + 1], x->x_id);
        else if (flag == gensym("-size"))
            size = randctl::count(v, randctl::kMaxSize);
        else
            eq = randhist_weight(v);
        i++;
    }
    const int nweights = argc - i;
    if (!randhist_resize(x, nweights > 0 ? (nweights < randctl::kMaxSize ? nweights : randctl::kMaxSize) : size))
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    for (int k = 0; k < x->x_size; k++)
        x->x_weight[k] = nweights > 0 ? randhist_weight(atom_getfloat(argv + i + k)) : eq;
    randhist_rebuild(x);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    x->x_out_end = outlet_new(&x->x_obj, &s_bang);
    return x;
}

ORVEX_EXPORT void setup_rand0x2ehist(void)
{
    randhist_class = class_new(gensym("rand.hist"), (t_newmethod)randhist_new,
        (t_method)randhist_free, sizeof(t_randhist), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addbang(randhist_class, (t_method)randhist_bang);
    class_addlist(randhist_class, (t_method)randhist_list);
    class_addmethod(randhist_class, (t_method)randhist_set, gensym("set"), A_FLOAT, A_FLOAT,
        A_NULL);
    class_addmethod(randhist_class, (t_method)randhist_inc, gensym("inc"), A_FLOAT, A_NULL);
    class_addmethod(randhist_class, (t_method)randhist_dec, gensym("dec"), A_FLOAT, A_NULL);
    class_addmethod(randhist_class, (t_method)randhist_eq, gensym("eq"), A_FLOAT, A_NULL);
    class_addmethod(randhist_class, (t_method)randhist_size, gensym("size"), A_FLOAT, A_NULL);
    class_addmethod(randhist_class, (t_method)randhist_unrepeat, gensym("unrepeat"), A_FLOAT,
        A_NULL);
    class_addmethod(randhist_class, (t_method)randhist_clear, gensym("clear"), A_NULL);
    class_addmethod(randhist_class, (t_method)randhist_restart_msg, gensym("restart"), A_NULL);
    class_addmethod(randhist_class, (t_method)randhist_seed, gensym("seed"), A_GIMME, A_NULL);
}
