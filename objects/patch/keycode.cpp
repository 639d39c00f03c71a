// keycode: every key press and release anywhere in the host's GUI, as the
// USB keyboard usage of the physical key. One dispatcher per host instance,
// bound to "#keycode" in it, receives the GUI's key events (two bindings sent
// to the instance's GUI when it makes its dispatcher: at the module's load in
// the instance that loads it, at the first object in any other) and hands
// them to every keycode object of that instance.
#include "orvex.h"
#include "patch_common.h"

static t_class *keycode_class;
static t_class *keycode_dispatch_class;

struct t_keycode
{
    t_object x_obj;
    t_outlet *x_out_state;
    t_outlet *x_out_code;
    t_keycode *x_next;
};

// The dispatcher of one host instance and its objects, newest first. It is
// found through the instance's own symbol table, so instances on other
// threads never share one.
struct t_keycode_dispatch
{
    t_pd d_pd;
    t_keycode *d_list;
};

static t_keycode_dispatch *keycode_dispatcher(void)
{
    t_symbol *name = gensym("#keycode");
    t_pd *d = pd_findbyclass(name, keycode_dispatch_class);
    if (d) return (t_keycode_dispatch *)d;
    d = pd_new(keycode_dispatch_class);
    pd_bind(d, name);
    // fixed text only: nothing from a patch reaches the GUI's interpreter
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    sys_vgui("bind all <KeyPress> {+ pdsend \"#keycode 1 %%k\"}\n");
    sys_vgui("bind all <KeyRelease> {+ pdsend \"#keycode 0 %%k\"}\n");
#pragma GCC diagnostic pop
    return (t_keycode_dispatch *)d;
}

// Linux input-event codes to USB HID keyboard usages, as runs of codes that
// rise together with their usages: {first code, last code, first usage}.
struct t_keyrun
{
    unsigned char first, last, usage;
};
static const t_keyrun keycode_runs[] = {
    {1, 1, 41}, {2, 11, 30}, {12, 13, 45}, {14, 15, 42}, {16, 16, 20}, {17, 17, 26},
    {18, 18, 8}, {19, 19, 21}, {20, 20, 23}, {21, 21, 28}, {22, 22, 24}, {23, 23, 12},
    {24, 25, 18}, {26, 27, 47}, {28, 28, 158}, {29, 29, 224}, {30, 30, 4}, {31, 31, 22},
    {32, 32, 7}, {33, 35, 9}, {36, 38, 13}, {39, 41, 51}, {42, 42, 225}, {43, 43, 49},
    {44, 44, 29}, {45, 45, 27}, {46, 46, 6}, {47, 47, 25}, {48, 48, 5}, {49, 49, 17},
    {50, 50, 16}, {51, 53, 54}, {54, 54, 229}, {55, 55, 85}, {56, 56, 226}, {57, 57, 44},
    {58, 68, 57}, {69, 69, 83}, {70, 70, 71}, {71, 73, 95}, {74, 74, 86}, {75, 77, 92},
    {78, 78, 87}, {79, 81, 89}, {82, 83, 98}, {86, 86, 100}, {87, 88, 68}, {96, 96, 88},
    {97, 97, 228}, {98, 98, 84}, {99, 99, 154}, {100, 100, 230}, {102, 102, 74},
    {103, 103, 82}, {104, 104, 75}, {105, 105, 80}, {106, 106, 79}, {107, 107, 77},
    {108, 108, 81}, {109, 109, 78}, {110, 110, 73}, {111, 111, 76}, {117, 117, 103},
    {119, 119, 72}, {125, 125, 227}, {126, 126, 231}, {139, 139, 118}, {183, 194, 104},
};

static int keycode_usage(int k)
{
    if (k < 0 || k > 255) return 0;
    for (const t_keyrun &r : keycode_runs)
        if (k >= r.first && k <= r.last) return r.usage + (k - r.first);
    return 0;
}

static void keycode_output(t_keycode *x, t_float state, t_float code)
{
    outlet_float(x->x_out_code, code);
    outlet_float(x->x_out_state, state);
}

// (1 or 0, the window system's key code): the window system counts from
// the input-event codes plus 8.
static void keycode_dispatch_list(t_keycode_dispatch *d, t_symbol *, int argc, t_atom *argv)
{
    if (argc < 2)
    {
        pd_error(nullptr, "keycode: not enough args");
        return;
    }
    t_float state = atom_getfloat(argv);
    t_float code = keycode_usage(patch::to_int(atom_getfloat(argv + 1)) - 8);
    // an output may create or delete keycode objects: count first, then
    // look each one up afresh
    int n = 0;
    for (t_keycode *x = d->d_list; x; x = x->x_next) n++;
    for (int i = 0; i < n; i++)
    {
        t_keycode *x = d->d_list;
        for (int k = 0; x && k < i; k++) x = x->x_next;
        if (!x) break;
        keycode_output(x, state, code);
    }
}

static void keycode_free(t_keycode *x)
{
    for (t_keycode **pp = &keycode_dispatcher()->d_list; *pp; pp = &(*pp)->x_next)
        if (*pp == x)
        {
            *pp = x->x_next;
            break;
        }
}

static void *keycode_new(void)
{
    t_keycode *x = (t_keycode *)pd_new(keycode_class);
    x->x_out_state = outlet_new(&x->x_obj, &s_float);
    x->x_out_code = outlet_new(&x->x_obj, &s_float);
    t_keycode_dispatch *d = keycode_dispatcher();
    x->x_next = d->d_list;
    d->d_list = x;
    return x;
}

ORVEX_EXPORT void keycode_setup(void)
{
    keycode_class = class_new(gensym("keycode"), (t_newmethod)keycode_new,
        (t_method)keycode_free, sizeof(t_keycode), CLASS_NOINLET, A_NULL);
    // a second setup (the module loaded again) keeps the dispatchers made
    if (!keycode_dispatch_class)
    {
        keycode_dispatch_class = class_new(gensym("keycode dispatcher"), 0, 0,
            sizeof(t_keycode_dispatch), CLASS_PD, A_NULL);
        class_addlist(keycode_dispatch_class, (t_method)keycode_dispatch_list);
    }
    keycode_dispatcher();
}
