// rand.i: on bang, one or more random integers from a minimum to a maximum,
// both ends included (randctl.h).
#include "randctl.h"

static t_class *randic_class;

static void *randic_new(t_symbol *, int argc, t_atom *argv)
{
    return randctl_new(randic_class, "rand.i", argc, argv);
}

ORVEX_EXPORT void setup_rand0x2ei(void)
{
    randic_class = randctl_setup<randctl::int_range>("rand.i", (t_newmethod)randic_new);
}
