/* Stands in for a libxcb.so.1 from before xcb_discard_reply64 existed. */
int xcb_connect_stub(void)
{
    return 0;
}
