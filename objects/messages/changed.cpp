// changed: passes a message on only when it differs from the one before;
// repeated messages go out of the right outlet.
#include "orvex.h"
#include "names_common.h"

static t_class *changed_class;
static t_class *changed_proxy_class;

// Messages up to this many atoms are held inside the object.
constexpr int kChangedInline = 4096;
constexpr int kChangedStack = 128;

struct t_changed;

// The right inlet: any message replaces the stored one.
struct t_changed_proxy
{
    t_pd p_pd;
    t_changed *p_owner;
};

struct t_changed
{
    t_object x_obj;
    t_outlet *x_right;
    t_changed_proxy x_proxy;
    t_symbol *x_sel;   // the empty symbol: nothing stored yet
    int x_n;
    t_atom *x_vec;     // x_atoms, or x_heap for a longer message
    t_atom *x_heap;    // longer messages are held on the heap instead
    int x_heapcap;
    t_atom x_atoms[kChangedInline];
};

// Stores a message: up to 4096 atoms inside the object, longer ones in a
// heap buffer that grows as needed. When that cannot be had, the empty
// selector is stored, so that the next message counts as changed.
static void changed_store(t_changed *x, t_symbol *s, int argc, const t_atom *argv)
{
    if (argc < 0) argc = 0;
    if (argc <= kChangedInline)
        x->x_vec = x->x_atoms;
    else
    {
        if (x->x_heapcap < argc)
        {
            t_atom *h = (size_t)argc <= kNamesMaxAtoms
                ? (t_atom *)getbytes((size_t)argc * sizeof(t_atom)) : nullptr;
            if (!h)
            {
                x->x_sel = &s_;
                x->x_n = 0;
                x->x_vec = x->x_atoms;
                return;
            }
            names_free(x->x_heap, x->x_heapcap);
            x->x_heap = h;
            x->x_heapcap = argc;
        }
        x->x_vec = x->x_heap;
    }
    if (argc) memcpy(x->x_vec, argv, (size_t)argc * sizeof(t_atom));
    x->x_sel = s;
    x->x_n = argc;
}

// Floats compare as floats (NaN never equals), symbols by identity; atoms
// of other types never count as different.
static bool changed_differs(const t_changed *x, t_symbol *s, int argc, const t_atom *argv)
{
    if (s != x->x_sel || argc != x->x_n) return true;
    for (int i = 0; i < argc; i++)
    {
        const t_atom *a = x->x_vec + i, *b = argv + i;
        if (a->a_type == A_FLOAT)
        {
            if (b->a_type != A_FLOAT || !(a->a_w.w_float == b->a_w.w_float)) return true;
        }
        else if (a->a_type == A_SYMBOL)
        {
            if (b->a_type != A_SYMBOL || a->a_w.w_symbol != b->a_w.w_symbol) return true;
        }
    }
    return false;
}

// Floats, symbols and lists arrive here under their own selectors.
static void changed_anything(t_changed *x, t_symbol *s, int argc, t_atom *argv)
{
    if (changed_differs(x, s, argc, argv))
    {
        changed_store(x, s, argc, argv);
        outlet_anything(x->x_obj.ob_outlet, s, argc, argv);
    }
    else
        outlet_anything(x->x_right, s, argc, argv);
}

// Sends the stored message, from a copy, so that a message sent back into
// the object cannot change it on the way. Before one was stored the
// selector is the empty symbol: nothing is sent then, rather than a message
// without a selector, which the host itself never sends.
static void changed_bang(t_changed *x)
{
    if (x->x_sel == &s_) return;
    names_send_copy<kChangedStack>(x->x_obj.ob_outlet, x->x_sel, x->x_n, x->x_vec);
}

static void changed_proxy_anything(t_changed_proxy *p, t_symbol *s, int argc, t_atom *argv)
{
    changed_store(p->p_owner, s, argc, argv);
}

// The initial message: a symbol alone is a selector, a float alone a float
// message; several atoms begin with their selector when the first is a
// symbol and are a list otherwise.
static void *changed_new(t_symbol *, int argc, t_atom *argv)
{
    t_changed *x = (t_changed *)pd_new(changed_class);
    x->x_vec = x->x_atoms;
    x->x_sel = &s_;
    if (argc == 1 && argv[0].a_type == A_FLOAT)
        changed_store(x, &s_float, 1, argv);
    else if (argc >= 1 && argv[0].a_type == A_SYMBOL)
        changed_store(x, argv[0].a_w.w_symbol, argc - 1, argv + 1);
    else if (argc > 1)
        changed_store(x, &s_list, argc, argv);
    x->x_proxy.p_pd = changed_proxy_class;
    x->x_proxy.p_owner = x;
    inlet_new(&x->x_obj, &x->x_proxy.p_pd, 0, 0);
    outlet_new(&x->x_obj, &s_anything);
    x->x_right = outlet_new(&x->x_obj, &s_bang);
    return x;
}

static void changed_free(t_changed *x)
{
    names_free(x->x_heap, x->x_heapcap);
}

ORVEX_EXPORT void changed_setup(void)
{
    changed_class = class_new(gensym("changed"), (t_newmethod)changed_new,
        (t_method)changed_free, sizeof(t_changed), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addbang(changed_class, (t_method)changed_bang);
    class_addanything(changed_class, (t_method)changed_anything);

    // a member of the object, never created by the host on its own
    changed_proxy_class = class_new(gensym("changed proxy"), 0, 0, sizeof(t_changed_proxy),
        CLASS_DEFAULT, A_NULL);
    class_addanything(changed_proxy_class, (t_method)changed_proxy_anything);
}
