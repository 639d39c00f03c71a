// lcmgcd: the least common multiple and the greatest common divisor of the
// positive members of a list: the divisor at the right outlet, then the
// multiple at the left one.
#include "orvex.h"
#include "math_common.h"

static t_class *lcmgcd_class;

struct t_lcmgcd
{
    t_object x_obj;
    t_outlet *x_lcm_out, *x_gcd_out;
    int32_t x_lcm;      // the multiple last computed
};

static inline int32_t lcmgcd_gcd(int32_t a, int32_t b)
{
    int64_t x = a < 0 ? -(int64_t)a : a, y = b < 0 ? -(int64_t)b : b;
    while (y)
    {
        const int64_t r = x % y;
        x = y;
        y = r;
    }
    return (int32_t)x;
}

// Members below 1 are skipped. A multiple beyond the 32-bit range wraps
// around as a 32-bit product does. With fewer than two positive members the
// divisor is 1 and the multiple the one of the last list that had two.
static void lcmgcd_list(t_lcmgcd *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc < 2)
    {
        post("You need to provide a list");
        post("with more than one number!");
        return;
    }
    int32_t a = 0, divisor = 1;
    int pairs = 0;
    bool have = false;
    for (int i = 0; i < argc; i++)
    {
        const int32_t b = math::trunc32(atom_getfloat(argv + i));
        if (b <= 0) continue;
        if (!have)
        {
            a = b;
            have = true;
            continue;
        }
        int32_t g = lcmgcd_gcd(a, b);   // at least 1, b being positive
        a = (int32_t)((uint32_t)a * (uint32_t)b) / g;
        divisor = pairs == 0 ? g : lcmgcd_gcd(divisor, b);
        pairs++;
    }
    if (pairs > 0) x->x_lcm = a;
    outlet_float(x->x_gcd_out, (t_float)divisor);
    outlet_float(x->x_lcm_out, (t_float)x->x_lcm);
}

static void *lcmgcd_new(t_symbol *, int, t_atom *)
{
    t_lcmgcd *x = (t_lcmgcd *)pd_new(lcmgcd_class);
    x->x_lcm = 1;
    x->x_lcm_out = outlet_new(&x->x_obj, &s_float);
    x->x_gcd_out = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void lcmgcd_setup(void)
{
    lcmgcd_class = class_new(gensym("lcmgcd"), (t_newmethod)lcmgcd_new, 0, sizeof(t_lcmgcd),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addlist(lcmgcd_class, (t_method)lcmgcd_list);
}
