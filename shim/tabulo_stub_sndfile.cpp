/* libtabuloStub_sndfile: hands the matrix library tabulo three libsndfile
 * entry points, so that only this module has to link libsndfile. The
 * addresses are bound by the dynamic linker when the module is loaded; the
 * caller casts each one back to libsndfile's own signature. */

#include <sndfile.h>

#define TABULO_EXPORT extern "C" __attribute__((visibility("default")))

typedef void (*tabulo_function)(void);

TABULO_EXPORT tabulo_function tabulo_sf_open(void)
{
    return (tabulo_function)&sf_open;
}

TABULO_EXPORT tabulo_function tabulo_sf_close(void)
{
    return (tabulo_function)&sf_close;
}

TABULO_EXPORT tabulo_function tabulo_sf_readf_float(void)
{
    return (tabulo_function)&sf_readf_float;
}
