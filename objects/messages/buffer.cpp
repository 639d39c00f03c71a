// buffer: a list kept in a named array of the host. A list resizes the
// array to its length and fills it; a bang reads it back.
#include "orvex.h"
#include "names_common.h"

#include <g_canvas.h>

static t_class *buffer_class;
static t_class *buffer_proxy_class;

// Up to this many values are sent from a list on the stack.
constexpr int kBufferStack = 99;

struct t_buffer;

// The right inlet: a list stores without output.
struct t_buffer_proxy
{
    t_pd p_pd;
    t_buffer *p_owner;
};

struct t_buffer
{
    t_object x_obj;
    t_symbol *x_name; // null when no array is named
    t_buffer_proxy x_proxy;
};

// The named array and the offset of its float field "y" in an element, or
// null (with the console error) when either cannot be found.
static t_garray *buffer_array(t_buffer *x, int *onset)
{
    if (!x->x_name) return nullptr;
    t_garray *g = (t_garray *)pd_findbyclass(x->x_name, garray_class);
    if (!g)
    {
        pd_error(x, "[buffer]: couldn't find named array '%s'", x->x_name->s_name);
        return nullptr;
    }
    t_array *a = garray_getarray(g);
    t_template *t = a ? template_findbyname(a->a_templatesym) : nullptr;
    int type = -1;
    t_symbol *arraytype = nullptr;
    if (!t || !template_find_field(t, gensym("y"), onset, &type, &arraytype) ||
        type != DT_FLOAT)
    {
        pd_error(x, "can't find field %s in struct %s", "y",
            a && a->a_templatesym ? a->a_templatesym->s_name : "");
        return nullptr;
    }
    return g;
}

static inline t_float *buffer_elem(t_array *a, int i, int onset)
{
    return (t_float *)(a->a_vec + (size_t)i * (size_t)a->a_elemsize + (size_t)onset);
}

// Resizes the array to the list's length and writes the elements as floats;
// false when there is no array to write.
static bool buffer_store(t_buffer *x, int argc, t_atom *argv)
{
    int onset;
    t_garray *g = buffer_array(x, &onset);
    if (!g) return false;
    garray_resize_long(g, argc);
    t_array *a = garray_getarray(g);
    int n = argc < a->a_n ? argc : a->a_n;
    for (int i = 0; i < n; i++) *buffer_elem(a, i, onset) = atom_getfloat(argv + i);
    if (t_glist *gl = garray_getglist(g)) array_redraw(a, gl);
    return true;
}

// Sends every element as one list.
static void buffer_bang(t_buffer *x)
{
    int onset;
    t_garray *g = buffer_array(x, &onset);
    if (!g) return;
    t_array *a = garray_getarray(g);
    int n = a->a_n > 0 ? a->a_n : 0;
    names_scratch<kBufferStack> out((size_t)n);
    if (!out.ok()) return;
    for (int i = 0; i < n; i++) SETFLOAT(out.vec + i, *buffer_elem(a, i, onset));
    outlet_list(x->x_obj.ob_outlet, &s_list, n, out.vec);
}

// Left inlet: a list stores and passes on unchanged; an empty one (a bang)
// reads the array. Without an array nothing happens.
static void buffer_list(t_buffer *x, t_symbol *s, int argc, t_atom *argv)
{
    if (argc == 0)
    {
        buffer_bang(x);
        return;
    }
    if (buffer_store(x, argc, argv)) outlet_list(x->x_obj.ob_outlet, &s_list, argc, argv);
}

static void buffer_proxy_list(t_buffer_proxy *p, t_symbol *, int argc, t_atom *argv)
{
    buffer_store(p->p_owner, argc, argv);
}

static void buffer_proxy_anything(t_buffer_proxy *p, t_symbol *s, int, t_atom *)
{
    orvex::no_method(p->p_owner, "buffer", s);
}

// set i x1 x2 ...: writes from element i on, up to the end of the array.
static void buffer_set(t_buffer *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc < 2) return;
    int onset;
    t_garray *g = buffer_array(x, &onset);
    if (!g) return;
    t_array *a = garray_getarray(g);
    t_float fi = atom_getfloat(argv);
    // compared as a float first, so that NaN and huge indices stay out
    if (!(fi > -1) || !(fi < (t_float)a->a_n))
    {
        post("[buffer]: index out of range");
        return;
    }
    int i = (int)fi;
    for (int k = 1; k < argc && i < a->a_n; k++, i++)
        *buffer_elem(a, i, onset) = atom_getfloat(argv + k);
    t_glist *gl = garray_getglist(g);
    if (gl && glist_isvisible(gl)) array_redraw(a, gl);
}

// The empty symbol names no array.
static void buffer_name(t_buffer *x, t_symbol *s)
{
    x->x_name = s != &s_ ? s : nullptr;
}

static void *buffer_new(t_symbol *s)
{
    t_buffer *x = (t_buffer *)pd_new(buffer_class);
    buffer_name(x, s);
    x->x_proxy.p_pd = buffer_proxy_class;
    x->x_proxy.p_owner = x;
    inlet_new(&x->x_obj, &x->x_proxy.p_pd, 0, 0);
    outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void buffer_setup(void)
{
    buffer_class = class_new(gensym("buffer"), (t_newmethod)buffer_new, 0, sizeof(t_buffer),
        CLASS_DEFAULT, A_DEFSYM, A_NULL);
    class_addlist(buffer_class, (t_method)buffer_list);
    class_addmethod(buffer_class, (t_method)buffer_set, gensym("set"), A_GIMME, A_NULL);
    class_addmethod(buffer_class, (t_method)buffer_name, gensym("name"), A_DEFSYM, A_NULL);

    // a member of the object, never created by the host on its own
    buffer_proxy_class = class_new(gensym("buffer proxy"), 0, 0, sizeof(t_buffer_proxy),
        CLASS_DEFAULT, A_NULL);
    class_addlist(buffer_proxy_class, (t_method)buffer_proxy_list);
    class_addanything(buffer_proxy_class, (t_method)buffer_proxy_anything);
}
