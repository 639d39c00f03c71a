// mouse: the pointer over the whole screen: button state, position (minus a
// zero point taken on request) and the wheels. The support library feeds the
// pointer's events from the host's GUI and answers position requests.
#include "orvex.h"
#include "orvex_pointer.h"
#include "patch_common.h"

// Turns pointer messages into floats on five outlets, one handler per message. Positions go out
// relative to a zero point kept in the object. Taking a new zero point needs two steps: a request
// sets a pending flag and asks for the position, and the answer that comes later uses up the flag.
static t_class *mouse_class;

struct t_mouse
{
    t_object x_obj;
    t_outlet *x_out_button;
    t_outlet *x_out_x;
    t_outlet *x_out_y;
    t_outlet *x_out_wheel;
    t_outlet *x_out_hwheel;
    int x_zerox, x_zeroy;
    int x_zeropending;
};

// Sends y before x, right to left as is usual for the host, so that y is already in place when x
// arrives.
static void mouse_send_xy(t_mouse *x, int px, int py)
{
    outlet_float(x->x_out_y, py);
    outlet_float(x->x_out_x, px);
}

// "_up 0": a button went down; anything else: up.
static void mouse_up(t_mouse *x, t_floatarg f)
{
    outlet_float(x->x_out_button, patch::to_int(f) == 0 ? 1 : 0);
}

static void mouse_bang_xy(t_mouse *x, t_floatarg px, t_floatarg py)
{
    // With the zero point at (100, 50), a pointer at (130, 40) gives x 30 and y -10.
    mouse_send_xy(x, patch::to_int(px) - x->x_zerox, patch::to_int(py) - x->x_zeroy);
}

static void mouse_zero_xy(t_mouse *x, t_floatarg px, t_floatarg py)
{
    // Without a pending request the zero point stays as it is.
    if (!x->x_zeropending) return;
    x->x_zerox = patch::to_int(px);
    x->x_zeroy = patch::to_int(py);
    x->x_zeropending = 0;
}

static void mouse_getscreen(t_mouse *x, t_floatarg px, t_floatarg py)
{
    if (x->x_zeropending)
    {
        // This clears the flag, so the next answer is reported as a normal position. The pointer
        // now lies on the zero point, hence 0, 0.
        mouse_zero_xy(x, px, py);
        mouse_send_xy(x, 0, 0);
    }
    else
        mouse_bang_xy(x, px, py);
}

static void mouse_wheel(t_mouse *x, t_floatarg d, t_floatarg h)
{
    outlet_float(h > 0 ? x->x_out_hwheel : x->x_out_wheel, d);
}

static void mouse_zero(t_mouse *x)
{
    // Set before asking, so that the answer finds the flag whenever it comes.
    x->x_zeropending = 1;
    mouse_gui_getscreen(&x->x_obj);
}

static void mouse_reset(t_mouse *x)
{
    x->x_zerox = x->x_zeroy = 0;
    mouse_gui_getscreen(&x->x_obj);
}

static void mouse_anything(t_mouse *, t_symbol *, int, t_atom *)
{
}

static void mouse_free(t_mouse *x)
{
    // also drops a position answer still on its way
    orvex_pointer_unsubscribe(&x->x_obj);
}

static void *mouse_new(void)
{
    // pd_new hands out zeroed memory, so the zero point starts at the screen's origin with no
    // request pending.
    t_mouse *x = (t_mouse *)pd_new(mouse_class);
    x->x_out_button = outlet_new(&x->x_obj, &s_float);
    x->x_out_x = outlet_new(&x->x_obj, &s_float);
    x->x_out_y = outlet_new(&x->x_obj, &s_float);
    x->x_out_wheel = outlet_new(&x->x_obj, &s_float);
    x->x_out_hwheel = outlet_new(&x->x_obj, &s_float);
    // Subscribed last, because the handlers send through the outlets made above.
    orvex_pointer_subscribe(&x->x_obj);
    return x;
}

ORVEX_EXPORT void mouse_setup(void)
{
    mouse_class = class_new(gensym("mouse"), (t_newmethod)mouse_new, (t_method)mouse_free,
        sizeof(t_mouse), CLASS_DEFAULT, A_NULL);
    class_addmethod(mouse_class, (t_method)mouse_zero, gensym("zero"), A_NULL);
    class_addmethod(mouse_class, (t_method)mouse_reset, gensym("reset"), A_NULL);
    // A missing argument reads as 0, so a bare "_up" counts as a press.
    class_addmethod(mouse_class, (t_method)mouse_up, gensym("_up"), A_DEFFLOAT, A_NULL);
    class_addmethod(mouse_class, (t_method)mouse_bang_xy, gensym("_bang"), A_DEFFLOAT,
        A_DEFFLOAT, A_NULL);
    class_addmethod(mouse_class, (t_method)mouse_zero_xy, gensym("_zero"), A_DEFFLOAT,
        A_DEFFLOAT, A_NULL);
    class_addmethod(mouse_class, (t_method)mouse_getscreen, gensym("_getscreen"), A_DEFFLOAT,
        A_DEFFLOAT, A_NULL);
    class_addmethod(mouse_class, (t_method)mouse_wheel, gensym("_wheel"), A_DEFFLOAT,
        A_DEFFLOAT, A_NULL);
    // any other message is ignored
    class_addanything(mouse_class, (t_method)mouse_anything);
}
