// selector: passes messages from the one input chosen by the rightmost inlet
// and blocks the others.
#include "orvex.h"
#include "routers_common.h"

static t_class *selector_class;
static t_class *selector_proxy_class;

constexpr int kSelectorMinInputs = 2;
constexpr int kSelectorMaxInputs = 512;

struct t_selector;

// An added inlet. Data proxies are numbered 2 to n (input number + 1); the
// rightmost proxy, numbered n + 1, is the control inlet.
struct t_selector_proxy
{
    t_pd p_pd;
    t_selector *p_owner;
    int p_num;
    int p_n; // the owner's input count
};

struct t_selector
{
    t_object x_obj;
    t_outlet *x_out;
    int x_n;
    int x_selected; // selected input + 1: the left inlet passes at 1
    t_selector_proxy **x_proxies; // n: inputs 1 to n-1, then the control inlet
};

// The left inlet is input 0.
static void selector_anything(t_selector *x, t_symbol *s, int argc, t_atom *argv)
{
    if (x->x_selected == 1) outlet_anything(x->x_out, s, argc, argv);
}

// A float at the control inlet selects input int(f) without a range check:
// a number outside 0 to n-1 blocks every input.
static void selector_proxy_float(t_selector_proxy *p, t_float f)
{
    t_selector *x = p->p_owner;
    if (p->p_num > p->p_n)
        x->x_selected = routers_index(f) + 1;
    else if (x->x_selected == p->p_num)
        outlet_float(x->x_out, f);
}

// Other messages at the control inlet are ignored.
static void selector_proxy_anything(t_selector_proxy *p, t_symbol *s, int argc, t_atom *argv)
{
    t_selector *x = p->p_owner;
    if (p->p_num <= p->p_n && x->x_selected == p->p_num)
        outlet_anything(x->x_out, s, argc, argv);
}

static void selector_free(t_selector *x)
{
    if (!x->x_proxies) return;
    for (int i = x->x_n - 1; i >= 0; i--)
        if (x->x_proxies[i]) pd_free(&x->x_proxies[i]->p_pd);
    freebytes(x->x_proxies, (size_t)x->x_n * sizeof(t_selector_proxy *));
    x->x_proxies = nullptr;
}

static void *selector_new(t_floatarg n, t_floatarg sel)
{
    t_selector *x = (t_selector *)pd_new(selector_class);
    x->x_n = orvex::clip_count(n, kSelectorMinInputs, kSelectorMaxInputs);
    x->x_selected = routers_index(sel) + 1;
    x->x_proxies = (t_selector_proxy **)getbytes((size_t)x->x_n * sizeof(t_selector_proxy *));
    if (!x->x_proxies)
    {
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    for (int i = 0; i < x->x_n; i++)
    {
        t_selector_proxy *p = (t_selector_proxy *)pd_new(selector_proxy_class);
        p->p_owner = x;
        p->p_num = i + 2;
        p->p_n = x->x_n;
        x->x_proxies[i] = p;
        inlet_new(&x->x_obj, &p->p_pd, 0, 0);
    }
    x->x_out = outlet_new(&x->x_obj, &s_anything);
    return x;
}

ORVEX_EXPORT void selector_setup(void)
{
    selector_class = class_new(gensym("selector"), (t_newmethod)selector_new,
        (t_method)selector_free, sizeof(t_selector), CLASS_DEFAULT, A_DEFFLOAT, A_DEFFLOAT,
        A_NULL);
    class_addanything(selector_class, (t_method)selector_anything);

    selector_proxy_class = class_new(gensym("_selector_proxy"), 0, 0,
        sizeof(t_selector_proxy), CLASS_PD | CLASS_NOINLET, A_NULL);
    class_addfloat(selector_proxy_class, (t_method)selector_proxy_float);
    class_addanything(selector_proxy_class, (t_method)selector_proxy_anything);
}
