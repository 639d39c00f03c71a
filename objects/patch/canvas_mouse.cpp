// canvas.mouse: the pointer inside a patch window (the object's canvas or an
// ancestor's): button presses and releases, and the position, optionally
// relative to the box of the canvas below the window and to a zero point.
// Window pixels are divided by the zoom of the window's own canvas (a zoomed
// parent window does not zoom the abstraction inside it).
#include "orvex.h"
#include "patch_common.h"

static t_class *canvasmouse_class;
static t_class *canvasmouse_proxy_class;

struct t_canvasmouse
{
    t_object x_obj;
    t_outlet *x_out_button;
    t_outlet *x_out_x;
    t_outlet *x_out_y;
    patch::t_listener *x_proxy;
    t_glist *x_poscanvas;   // the canvas just below the window on the way up
    t_glist *x_window;      // the canvas whose window is listened to
    int x_relative;
    int x_edit;             // report in edit mode too
    int x_editstate;        // the window's edit mode as last reported
    int x_lastx, x_lasty;
    int x_zerox, x_zeroy;
};

// Window pixels to the position canvas's unzoomed coordinates, relative to
// its box when asked.
static void canvasmouse_position(t_canvasmouse *x, int argc, t_atom *argv)
{
    t_glist *c = x->x_poscanvas;
    double zoom = x->x_window->gl_zoom > 0 ? x->x_window->gl_zoom : 1;
    int px = patch::to_int((t_float)(atom_getfloatarg(0, argc, argv) / zoom));
    int py = patch::to_int((t_float)(atom_getfloatarg(1, argc, argv) / zoom));
    if (x->x_relative)
    {
        px -= c->gl_obj.te_xpix;
        py -= c->gl_obj.te_ypix;
    }
    x->x_lastx = px;
    x->x_lasty = py;
}

static void canvasmouse_send_xy(t_canvasmouse *x)
{
    outlet_float(x->x_out_y, x->x_lasty - x->x_zeroy);
    outlet_float(x->x_out_x, x->x_lastx - x->x_zerox);
}

// Only the pointer messages move the last position: another message's
// numbers (an "editmode 1", a key) are no position, and a later "zero"
// must not take them for one.
static void canvasmouse_proxy_anything(patch::t_listener *p, t_symbol *s, int argc, t_atom *argv)
{
    t_canvasmouse *x = (t_canvasmouse *)p->l_owner;
    if (!x) return;
    // placing a box switches the window to edit mode without an "editmode"
    if (patch::places_box(s))
    {
        x->x_editstate = 1;
        return;
    }
    if (argc < 1) return;
    if (s == gensym("editmode"))
    {
        x->x_editstate = patch::to_int(atom_getfloat(argv));
        return;
    }
    bool motion = s == gensym("motion"), down = s == gensym("mouse"),
         up = s == gensym("mouseup");
    if (!motion && !down && !up) return;
    canvasmouse_position(x, argc, argv);
    if (!x->x_edit && x->x_editstate) return;
    t_float button = atom_getfloatarg(2, argc, argv);
    if (motion)
        canvasmouse_send_xy(x);
    else if (down && button == 1)
    {
        canvasmouse_send_xy(x);
        outlet_float(x->x_out_button, 1);
    }
    else if (up && button != 0)
        outlet_float(x->x_out_button, 0);
}

static void canvasmouse_zero(t_canvasmouse *x)
{
    x->x_zerox = x->x_lastx;
    x->x_zeroy = x->x_lasty;
}

static void canvasmouse_reset(t_canvasmouse *x)
{
    x->x_zerox = x->x_zeroy = 0;
}

static void canvasmouse_free(t_canvasmouse *x)
{
    patch::listener_release(x->x_proxy);
}

// [depth [relative [edit]]]
static void *canvasmouse_new(t_floatarg depth, t_floatarg relative, t_floatarg edit)
{
    t_canvasmouse *x = (t_canvasmouse *)pd_new(canvasmouse_class);
    t_glist *c = patch::current_canvas(), *below = c;
    for (int d = patch::depth_of(depth); d > 0 && c->gl_owner; d--)
    {
        below = c;
        c = c->gl_owner;
    }
    x->x_poscanvas = below;
    x->x_window = c;
    x->x_relative = patch::flag_of(relative);
    x->x_edit = patch::flag_of(edit);
    x->x_editstate = below->gl_edit ? 1 : 0;
    x->x_proxy = patch::listener_new(canvasmouse_proxy_class, x, c);
    x->x_out_button = outlet_new(&x->x_obj, 0);
    x->x_out_x = outlet_new(&x->x_obj, 0);
    x->x_out_y = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void setup_canvas0x2emouse(void)
{
    canvasmouse_class = class_new(gensym("canvas.mouse"), (t_newmethod)canvasmouse_new,
        (t_method)canvasmouse_free, sizeof(t_canvasmouse), CLASS_DEFAULT, A_DEFFLOAT,
        A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    class_addmethod(canvasmouse_class, (t_method)canvasmouse_zero, gensym("zero"), A_NULL);
    class_addmethod(canvasmouse_class, (t_method)canvasmouse_reset, gensym("reset"), A_NULL);
    canvasmouse_proxy_class = patch::listener_class("canvas.mouse listener",
        (t_method)canvasmouse_proxy_anything);
}
