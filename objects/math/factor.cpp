// factor: the prime factors of a number from 1 to 2^24, ascending, each as
// often as it divides, as a list; 1 gives the float 1.
#include "orvex.h"
#include "math_common.h"

static t_class *factor_class;

struct t_factor
{
    t_object x_obj;
    t_outlet *x_out;
};

constexpr int32_t kFactorMax = 16777216;
constexpr int kFactorMaxCount = 24;   // 2^24 has the most

// Trial division; once the divisor's square passes what remains, that rest
// is the last prime (the same factors as trying every divisor up to it).
static void factor_float(t_factor *x, t_floatarg f)
{
    int32_t n = math::trunc32(f);
    if (n < 1 || n > kFactorMax)
    {
        pd_error(x, "[factor]: number %d out of range (1 - 16777216)", n);
        return;
    }
    if (n == 1)
    {
        outlet_float(x->x_out, 1);
        return;
    }
    t_atom v[kFactorMaxCount];
    int count = 0;
    for (int32_t m = 2; n > 1 && count < kFactorMaxCount; m++)
    {
        if ((int64_t)m * m > n) m = n;
        while (n % m == 0 && count < kFactorMaxCount)
        {
            SETFLOAT(v + count, (t_float)m);
            count++;
            n /= m;
        }
    }
    outlet_list(x->x_out, &s_list, count, v);
}

static void *factor_new(void)
{
    t_factor *x = (t_factor *)pd_new(factor_class);
    x->x_out = outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void factor_setup(void)
{
    factor_class = class_new(gensym("factor"), (t_newmethod)factor_new, 0, sizeof(t_factor),
        CLASS_DEFAULT, A_NULL);
    class_addfloat(factor_class, (t_method)factor_float);
}
