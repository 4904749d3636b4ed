// The project's headers come before Xlib's, whose macros (None, True, False, Bool, Status ...)
// would otherwise rewrite names in them.
#include "backend/internal/XErrors.h"

#include <X11/Xlib.h>

namespace korvan {

namespace {

// The X protocol's SendEvent request.
constexpr unsigned char kSendEventRequest = 25;

// The handler that was there before ours (Xlib's own, which ends the program).
int (*previousHandler)(Display*, XErrorEvent*) = nullptr;

// SDL2 wakes a thread that waits for events by sending an event to a window over a connection
// of its own; when that window was destroyed meanwhile, the X server answers BadWindow, which
// Xlib's default handler turns into the end of the program. Nothing is lost by such a request,
// so it is ignored; every other error goes on to the handler installed before.
int Filter(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == kSendEventRequest) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

// An error is handled when its connection is next read: for SDL's waking connection that is
// often only when SDL closes it while quitting, after SDL put back the handler it found when
// it started. So ours goes in before SDL starts: SDL keeps it, puts its own over it (which
// passes every error on to it) and puts it back when it quits. Installing it over SDL's own
// would make the two call each other.
void IgnoreXEventsToGoneWindows() {
  auto previous = XSetErrorHandler(Filter);
  if (previous != Filter) previousHandler = previous;
}

}  // namespace korvan
