// retrieve: on a bang, collects what the objects fed by the receivers of a
// name would send, out of its own outlet, without disturbing their
// connections: their first outlets are lent retrieve's connections for the
// time of one bang.
#include "orvex.h"

extern "C" {
#include <m_imp.h>
}

static t_class *retrieve_class;
// The host's private class of symbols with several receivers, found once
// per process at setup (the one module-wide value this module keeps).
static t_class *retrieve_bindlist_class;

// The host's outlet record and binding list, as the host lays them out. Only
// the first-connection pointer of an outlet is ever written.
struct retrieve_outlet
{
    t_object *o_owner;
    retrieve_outlet *o_next;
    t_outconnect *o_connections;
    t_symbol *o_sym;
};

struct retrieve_bindelem
{
    t_pd *e_who;
    retrieve_bindelem *e_next;
};

struct retrieve_bindlist
{
    t_pd b_pd;
    retrieve_bindelem *b_list;
};

struct t_retrieve
{
    t_object x_obj;
    t_outlet *x_out;
    t_symbol *x_name; // null when none
    // redirected outlets and their saved connection lists (common capacity)
    retrieve_outlet **x_outlets;
    t_outconnect **x_saved;
    int x_cap;
    int x_nredirected;
    // the receivers bound to the name when the bang began
    t_pd **x_who;
    int x_whocap;
    int x_busy; // a bang is under way: a bang coming back is ignored
};

// ---- outlet connections -------------------------------------------------------------

// The first connection of an outlet (null for a null outlet).
ORVEX_EXPORT t_outconnect *outlet_connections(t_outlet *o)
{
    return o ? ((retrieve_outlet *)o)->o_connections : nullptr;
}

// The connection after `last`; the object and inlet number `last` leads to
// are written to *destp and *innop.
ORVEX_EXPORT t_outconnect *outlet_nextconnection(t_outconnect *last, t_object **destp,
    int *innop)
{
    t_inlet *inlet;
    return obj_nexttraverseoutlet(last, destp, &inlet, innop);
}

// ---- storage ---------------------------------------------------------------------------

// Grows both redirection arrays to at least n entries; they stay between bangs.
static bool retrieve_reserve(t_retrieve *x, int n)
{
    if (n < 1) n = 1;
    if (n <= x->x_cap) return true;
    retrieve_outlet **o = (retrieve_outlet **)getbytes((size_t)n * sizeof(*o));
    t_outconnect **s = (t_outconnect **)getbytes((size_t)n * sizeof(*s));
    if (!o || !s)
    {
        if (o) freebytes(o, (size_t)n * sizeof(*o));
        if (s) freebytes(s, (size_t)n * sizeof(*s));
        pd_error(x, "retrieve: error allocating memory");
        return false;
    }
    if (x->x_cap)
    {
        freebytes(x->x_outlets, (size_t)x->x_cap * sizeof(*o));
        freebytes(x->x_saved, (size_t)x->x_cap * sizeof(*s));
    }
    x->x_outlets = o;
    x->x_saved = s;
    x->x_cap = n;
    return true;
}

static bool retrieve_reserve_who(t_retrieve *x, int n)
{
    if (n <= x->x_whocap) return true;
    t_pd **w = (t_pd **)getbytes((size_t)n * sizeof(*w));
    if (!w)
    {
        pd_error(x, "retrieve: error allocating memory");
        return false;
    }
    if (x->x_whocap) freebytes(x->x_who, (size_t)x->x_whocap * sizeof(*w));
    x->x_who = w;
    x->x_whocap = n;
    return true;
}

// ---- redirection -------------------------------------------------------------------------

// Lends retrieve's connections to the first outlet of o (if it has one).
static void retrieve_redirect(t_retrieve *x, t_object *o)
{
    t_outlet *op = nullptr;
    t_outconnect *first = obj_starttraverseoutlet(o, &op, 0);
    if (!op || x->x_nredirected >= x->x_cap) return;
    retrieve_outlet *ro = (retrieve_outlet *)op;
    // the record must read as the host's own before it is written
    if (ro->o_owner != o || ro->o_connections != first) return;
    x->x_outlets[x->x_nredirected] = ro;
    x->x_saved[x->x_nredirected] = first;
    x->x_nredirected++;
    ro->o_connections = outlet_connections(x->x_out);
}

// Gives every redirected outlet its own connections back, last first, so
// that an outlet lent twice ends with what it had.
static void retrieve_restore(t_retrieve *x)
{
    while (x->x_nredirected > 0)
    {
        x->x_nredirected--;
        x->x_outlets[x->x_nredirected]->o_connections = x->x_saved[x->x_nredirected];
    }
}

static int retrieve_count(t_outconnect *oc)
{
    int n = 0;
    t_object *dest;
    int inno;
    while (oc) oc = outlet_nextconnection(oc, &dest, &inno), n++;
    return n;
}

// A receive object: the objects it feeds send through retrieve while it
// gets a bang. Returns false when the arrays could not be had.
static bool retrieve_visit_receive(t_retrieve *x, t_object *r)
{
    t_outlet *op;
    t_outconnect *oc = obj_starttraverseoutlet(r, &op, 0);
    if (!oc) return true;
    if (!retrieve_reserve(x, retrieve_count(oc))) return false;
    while (oc)
    {
        t_object *dest;
        int inno;
        oc = outlet_nextconnection(oc, &dest, &inno);
        if (inno != 0)
            pd_error(x, "[retrieve]: remote receive object must feed leftmost inlet");
        else
            retrieve_redirect(x, dest);
    }
    pd_bang(&r->ob_pd);
    retrieve_restore(x);
    return true;
}

// Any other object bound to the name sends its own output through retrieve.
static bool retrieve_visit_other(t_retrieve *x, t_object *o)
{
    if (!retrieve_reserve(x, 1)) return false;
    retrieve_redirect(x, o);
    // an object without an outlet has nothing to give: it is passed over
    if (x->x_nredirected == 0) return true;
    pd_bang(&o->ob_pd);
    retrieve_restore(x);
    return true;
}

// Whether who is still bound to s (an earlier visit may have unbound or
// deleted it).
static bool retrieve_isbound(t_symbol *s, t_pd *who)
{
    t_pd *t = s->s_thing;
    if (!t) return false;
    if (*t != retrieve_bindlist_class) return t == who;
    for (retrieve_bindelem *e = ((retrieve_bindlist *)t)->b_list; e; e = e->e_next)
        if (e->e_who && e->e_who == who) return true;
    return false;
}

static void retrieve_bang(t_retrieve *x)
{
    if (!x->x_name || !x->x_name->s_thing || !retrieve_bindlist_class || x->x_busy) return;
    t_symbol *s = x->x_name;
    // the receivers as they stand now, in the order of the host's list
    int n = 0;
    t_pd *thing = s->s_thing;
    if (*thing == retrieve_bindlist_class)
    {
        for (retrieve_bindelem *e = ((retrieve_bindlist *)thing)->b_list; e; e = e->e_next) n++;
        if (!retrieve_reserve_who(x, n)) return;
        n = 0;
        for (retrieve_bindelem *e = ((retrieve_bindlist *)thing)->b_list; e && n < x->x_whocap;
             e = e->e_next)
            if (e->e_who) x->x_who[n++] = e->e_who;
    }
    else
    {
        if (!retrieve_reserve_who(x, 1)) return;
        x->x_who[n++] = thing;
    }
    x->x_busy = 1;
    for (int i = 0; i < n; i++)
    {
        t_pd *who = x->x_who[i];
        if (i > 0 && !retrieve_isbound(s, who)) continue;
        t_object *o = pd_checkobject(who);
        if (!o || o == &x->x_obj) continue;
        const char *cname = class_getname(pd_class(who));
        bool receive = !strcmp(cname, "receive") || !strcmp(cname, "receiver");
        // after a failed allocation the rest of the bang is dropped
        if (!(receive ? retrieve_visit_receive(x, o) : retrieve_visit_other(x, o))) break;
    }
    x->x_busy = 0;
}

// A non-empty symbol replaces the name.
static void retrieve_set(t_retrieve *x, t_symbol *s)
{
    if (s != &s_) x->x_name = s;
}

static void *retrieve_new(t_symbol *s)
{
    t_retrieve *x = (t_retrieve *)pd_new(retrieve_class);
    x->x_name = s != &s_ ? s : nullptr;
    x->x_out = outlet_new(&x->x_obj, &s_anything);
    return x;
}

static void retrieve_free(t_retrieve *x)
{
    if (x->x_cap)
    {
        freebytes(x->x_outlets, (size_t)x->x_cap * sizeof(*x->x_outlets));
        freebytes(x->x_saved, (size_t)x->x_cap * sizeof(*x->x_saved));
    }
    if (x->x_whocap) freebytes(x->x_who, (size_t)x->x_whocap * sizeof(*x->x_who));
}

// Two receivers bound to one symbol make the host hold them in a binding
// list: its class is the one to recognise later.
static void retrieve_find_bindlist(void)
{
    if (retrieve_bindlist_class) return;
    t_symbol *s = gensym("retrieve");
    t_pd a = retrieve_class, b = retrieve_class;
    pd_bind(&a, s);
    pd_bind(&b, s);
    t_class *c = s->s_thing ? *s->s_thing : nullptr;
    // the list must hold both receivers where this module expects them
    int found = 0;
    if (c && !strcmp(class_getname(c), "bindlist"))
        for (retrieve_bindelem *e = ((retrieve_bindlist *)s->s_thing)->b_list; e; e = e->e_next)
            found += e->e_who == &a || e->e_who == &b;
    pd_unbind(&b, s);
    pd_unbind(&a, s);
    if (found == 2)
        retrieve_bindlist_class = c;
    else
        pd_error(0, "retrieve: failure to initialize retrieve name");
}

ORVEX_EXPORT void retrieve_setup(void)
{
    retrieve_class = class_new(gensym("retrieve"), (t_newmethod)retrieve_new,
        (t_method)retrieve_free, sizeof(t_retrieve), CLASS_DEFAULT, A_DEFSYM, A_NULL);
    class_addbang(retrieve_class, (t_method)retrieve_bang);
    class_addmethod(retrieve_class, (t_method)retrieve_set, gensym("set"), A_DEFSYM, A_NULL);
    retrieve_find_bindlist();
}
