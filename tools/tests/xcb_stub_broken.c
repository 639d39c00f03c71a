/* A libxcb.so.1 that cannot be loaded with immediate binding: it calls a
 * function that no library provides. */
extern int xcb_stub_function_nowhere(void);

int xcb_discard_reply64(void)
{
    return xcb_stub_function_nowhere();
}
