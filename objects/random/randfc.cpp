// rand.f: on bang, one or more random floats between a minimum and a maximum
// (randctl.h).
#include "randctl.h"

static t_class *randfc_class;

static void *randfc_new(t_symbol *, int argc, t_atom *argv)
{
    return randctl_new(randfc_class, "rand.f", argc, argv);
}

ORVEX_EXPORT void setup_rand0x2ef(void)
{
    randfc_class = randctl_setup<randctl::float_range>("rand.f", (t_newmethod)randfc_new);
}
