// pipe2: delays every message, of any kind, by a settable time; each
// message is scheduled on a clock of its own.
#include "orvex.h"
#include "names_common.h"

static t_class *pipe2_class;

struct t_pipe2;

// A pending message: a copy of its atoms (an anything message with its
// selector as the first atom) and the clock that will send it.
struct t_pipe2_entry
{
    t_pipe2_entry *e_next;
    t_pipe2 *e_owner;
    t_clock *e_clock;
    int e_n;
    int e_any; // an anything message (else a list)
    t_atom *e_vec;
};

struct t_pipe2
{
    t_object x_obj;
    t_float x_delay;         // ms, written by the right inlet
    t_pipe2_entry *x_pending; // newest first
};

static void pipe2_entry_free(t_pipe2_entry *e)
{
    clock_free(e->e_clock);
    names_free(e->e_vec, e->e_n);
    freebytes(e, sizeof(*e));
}

// The entry's time has come: it leaves the pending list before its message
// goes out, and is freed after.
static void pipe2_tick(t_pipe2_entry *e)
{
    t_pipe2 *x = e->e_owner;
    for (t_pipe2_entry **p = &x->x_pending; *p; p = &(*p)->e_next)
        if (*p == e)
        {
            *p = e->e_next;
            break;
        }
    if (e->e_any)
        outlet_anything(x->x_obj.ob_outlet, atom_getsymbol(e->e_vec), e->e_n - 1, e->e_vec + 1);
    else
        outlet_list(x->x_obj.ob_outlet, &s_list, e->e_n, e->e_vec);
    pipe2_entry_free(e);
}

// Copies the message and sets a clock for it, the delay read now.
static void pipe2_schedule(t_pipe2 *x, t_symbol *sel, int argc, t_atom *argv)
{
    size_t n = (size_t)argc + (sel ? 1 : 0);
    if (n > kNamesMaxAtoms) return;
    t_pipe2_entry *e = (t_pipe2_entry *)getbytes(sizeof(*e));
    if (!e) return;
    e->e_vec = n ? (t_atom *)getbytes(n * sizeof(t_atom)) : nullptr;
    if (n && !e->e_vec)
    {
        freebytes(e, sizeof(*e));
        return;
    }
    if (sel) SETSYMBOL(e->e_vec, sel);
    if (argc > 0) memcpy(e->e_vec + (sel ? 1 : 0), argv, (size_t)argc * sizeof(t_atom));
    e->e_n = (int)n;
    e->e_any = sel != nullptr;
    e->e_owner = x;
    e->e_clock = clock_new(e, (t_method)pipe2_tick);
    e->e_next = x->x_pending;
    x->x_pending = e;
    clock_delay(e->e_clock, x->x_delay);
}

// Without a delay above 0 (NaN included) a message passes at once.
static void pipe2_list(t_pipe2 *x, t_symbol *, int argc, t_atom *argv)
{
    if (x->x_delay > 0)
        pipe2_schedule(x, nullptr, argc, argv);
    else
        outlet_list(x->x_obj.ob_outlet, &s_list, argc, argv);
}

static void pipe2_anything(t_pipe2 *x, t_symbol *s, int argc, t_atom *argv)
{
    if (x->x_delay > 0)
        pipe2_schedule(x, s, argc, argv);
    else
        outlet_anything(x->x_obj.ob_outlet, s, argc, argv);
}

// The last argument is the delay when it is a number.
static void *pipe2_new(t_symbol *, int argc, t_atom *argv)
{
    t_pipe2 *x = (t_pipe2 *)pd_new(pipe2_class);
    if (argc > 0)
    {
        const t_atom *last = argv + argc - 1;
        if (last->a_type == A_FLOAT)
            x->x_delay = last->a_w.w_float;
        else
        {
            char text[80];
            atom_string(last, text, sizeof(text));
            post("pipe2: %s: bad time delay value", text);
        }
    }
    floatinlet_new(&x->x_obj, &x->x_delay);
    outlet_new(&x->x_obj, &s_list);
    return x;
}

// Pending messages are dropped unsent.
static void pipe2_free(t_pipe2 *x)
{
    while (t_pipe2_entry *e = x->x_pending)
    {
        x->x_pending = e->e_next;
        pipe2_entry_free(e);
    }
}

ORVEX_EXPORT void pipe2_setup(void)
{
    pipe2_class = class_new(gensym("pipe2"), (t_newmethod)pipe2_new, (t_method)pipe2_free,
        sizeof(t_pipe2), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addlist(pipe2_class, (t_method)pipe2_list);
    class_addanything(pipe2_class, (t_method)pipe2_anything);
}
