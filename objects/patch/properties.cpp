// properties: takes over the host's Properties request for the abstraction
// (or top-level patch) holding the object and sends a bang instead of
// opening the host's dialog. With a nonzero argument the object's own canvas
// is meant, subpatches included.
//
// The host's canvas class is shared by every canvas, so its properties
// handler is replaced once for all of them; canvases without registered
// objects get the host's own handler. The handler lives for the process, the
// registry (one entry per canvas ever used, each with its objects) for each
// host instance.
#include "orvex.h"
#include "patch_common.h"

extern "C" {
#include <m_imp.h>
}

static t_class *properties_class;
static t_class *properties_registry_class;

struct t_properties
{
    t_object x_obj;
    t_outlet *x_out;
};

// module-wide, shared by every host instance of the process: the host's own
// handler, written once when the first object replaces it
static t_propertiesfn properties_saved;

static void properties_handler(t_gobj *z, t_glist *owner)
{
    patch::t_regentry *e =
        patch::registry_find(*patch::registry_head(properties_registry_class), (t_glist *)z);
    int n = e ? patch::registry_count(e) : 0;
    if (!n)
    {
        if (properties_saved) properties_saved(z, owner);
        return;
    }
    patch::registry_bang(e, n);
}

static void properties_free(t_properties *x)
{
    patch::registry_remove(*patch::registry_head(properties_registry_class), &x->x_obj);
}

// 0: the enclosing abstraction or top-level patch; anything else (NaN
// included): the canvas the object's box is drawn in.
static void *properties_new(t_floatarg f)
{
    t_properties *x = (t_properties *)pd_new(properties_class);
    t_glist *target = patch::registry_target(f);
    t_class *c = pd_class(&target->gl_pd);
    t_propertiesfn current = class_getpropertiesfn(c);
    if (current != properties_handler)
    {
        properties_saved = current;
        class_setpropertiesfn(c, properties_handler);
    }
    patch::registry_add(patch::registry_head(properties_registry_class), target, &x->x_obj,
        &x->x_out);
    x->x_out = outlet_new(&x->x_obj, &s_bang);
    return x;
}

ORVEX_EXPORT void properties_setup(void)
{
    properties_class = class_new(gensym("properties"), (t_newmethod)properties_new,
        (t_method)properties_free, sizeof(t_properties), CLASS_NOINLET, A_DEFFLOAT, A_NULL);
    properties_registry_class = patch::registry_holder_class("#orvex-properties-registry");
}
