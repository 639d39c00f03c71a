// The pointer over the whole screen, from the host's GUI (part of the
// support library liborvex_shared, beside mouse_gui_getscreen in
// orvex_shared.h).
#pragma once

#include "orvex_shared.h"

#ifdef __cplusplus
extern "C" {
#endif

// Once subscribed, x receives the pointer's events as messages:
//   _bang x y    the pointer moved to the screen position (x, y)
//   _up f        a button went down (f = 0) or up (f = 1)
//   _wheel d h   a wheel turned by d; h is 1 for the horizontal wheel, else 0
// The first subscriber of a host instance starts the GUI's feed, the last
// one to leave stops it.
ORVEX_SHARED_API void orvex_pointer_subscribe(t_object *x);
// Ends the events and cancels x's pending mouse_gui_getscreen answer; call
// it from the destructor of every subscriber.
ORVEX_SHARED_API void orvex_pointer_unsubscribe(t_object *x);
// Cancels x's pending mouse_gui_getscreen answer, for objects that ask for
// the position without subscribing: an answer that comes after x is gone
// is dropped.
ORVEX_SHARED_API void mouse_gui_cancel(t_object *x);

#ifdef __cplusplus
}
#endif
