/* libxcb_probe: tells whether the installed X protocol library is recent
 * enough, i.e. whether libxcb.so.1 loads and exports xcb_discard_reply64.
 * The answer is one line on standard output and the exit status. The
 * library is loaded by name at run time, never linked, so that the probe
 * runs even where it is missing. Arguments are ignored. */

#include <dlfcn.h>
#include <stdio.h>

int main(void)
{
    void *library = dlopen("libxcb.so.1", RTLD_NOW);
    if (!library)
    {
        printf("Could not find libxcb\n");
        return -1;
    }
    /* only looked up, never called; the process ends right after a miss,
     * so the library is not unloaded then */
    if (!dlsym(library, "xcb_discard_reply64"))
    {
        printf("No xcb_discard_reply64 in libxcb\n");
        return -2;
    }
    printf("libxcb is recent enough. We can use it\n");
    dlclose(library);
    return 0;
}
