/* Stands in for a libxcb.so.1 that has xcb_discard_reply64. */
void xcb_discard_reply64(void *connection, unsigned long long sequence)
{
    (void)connection;
    (void)sequence;
}
