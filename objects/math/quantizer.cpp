// quantizer: rounds to a multiple of a step, in one of five ways: 0 nearest
// (halves away from zero), 1 toward zero, 2 down, 3 up, 4 away from zero.
// Every input goes out as a list, a single float as a list of one and a
// bang as an empty list.
#include "orvex.h"
#include "math_common.h"

static t_class *quantizer_class;

struct t_quantizer
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_step;     // bound to the right inlet; 0 or less passes values through
    int x_mode;         // 0 to 4
};

static inline t_float quantizer_of(t_float x, t_float s, int mode)
{
    if (!(s > 0)) return x;
    const t_float q = x / s;
    switch (mode)
    {
    case 1: return s * truncf(q);
    case 2: return s * floorf(q);
    case 3: return s * ceilf(q);
    case 4: return s * (x > 0 ? ceilf(q) : floorf(q));
    default: return s * roundf(q);
    }
}

// A mode truncated and held in 0 to 4 (NaN gives 0).
static inline int quantizer_clip_mode(t_float f)
{
    if (!(f >= 0)) return 0;
    return f >= 4 ? 4 : (int)f;
}

static void quantizer_list(t_quantizer *x, t_symbol *, int argc, t_atom *argv)
{
    const t_float s = x->x_step;
    const int mode = x->x_mode;
    math::list_out(x->x_out, argc, argv, [s, mode](t_float v) { return quantizer_of(v, s, mode); });
}

static void quantizer_mode(t_quantizer *x, t_floatarg f)
{
    x->x_mode = quantizer_clip_mode(f);
}

// "-mode" m pairs first, then the step and the mode; floats beyond are
// ignored; anything else is improper.
static void *quantizer_new(t_symbol *, int argc, t_atom *argv)
{
    t_quantizer *x = (t_quantizer *)pd_new(quantizer_class);
    t_symbol *s_mode = gensym("-mode");
    t_float mode = 0;
    int nfloats = 0;
    for (int i = 0; i < argc; i++)
    {
        const t_atom *a = argv + i;
        bool ok = true;
        if (a->a_type == A_FLOAT)
        {
            if (nfloats == 0) x->x_step = a->a_w.w_float;
            if (nfloats == 1) mode = a->a_w.w_float;
            nfloats++;
        }
        else if (a->a_type == A_SYMBOL && a->a_w.w_symbol == s_mode && nfloats == 0 &&
                 i + 1 < argc && argv[i + 1].a_type == A_FLOAT)
            mode = argv[++i].a_w.w_float;
        else
            ok = false;
        if (!ok)
        {
            pd_error(x, "quantizer: improper args");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
    }
    x->x_mode = quantizer_clip_mode(mode);
    floatinlet_new(&x->x_obj, &x->x_step);
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void quantizer_setup(void)
{
    quantizer_class = class_new(gensym("quantizer"), (t_newmethod)quantizer_new, 0,
        sizeof(t_quantizer), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addlist(quantizer_class, (t_method)quantizer_list);
    class_addmethod(quantizer_class, (t_method)quantizer_mode, gensym("mode"), A_FLOAT, A_NULL);
}
