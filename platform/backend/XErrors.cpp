// The project's headers come before Xlib's, whose macros (None, True, False, Bool, Status ...)
// would otherwise rewrite names in them.
#include "backend/internal/XErrors.h"
#include "backend/internal/XWindowManager.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace korvan {

namespace {

// The handler that was there before ours (Xlib's own, which ends the program).
int (*previousHandler)(Display*, XErrorEvent*) = nullptr;

// The program's own X windows, and the windows the display said are gone (each told once).
// An error of SDL2's waking connection may be read on another thread.
std::mutex lists;
std::vector<XID> programWindows, goneWindows;

bool Holds(const std::vector<XID>& list, XID window) { return std::find(list.begin(), list.end(), window) != list.end(); }

void Drop(std::vector<XID>& list, XID window) { list.erase(std::remove(list.begin(), list.end(), window), list.end()); }

// A window can go while the program still uses it: another client destroys it (xdotool
// windowclose), or SDL2 wakes a waiting thread by sending an event to a window destroyed
// meanwhile. Every request about it then draws an error, SDL2's and the input extension's
// (a grab released on it) too, and Xlib's default handler would end the program. Nothing is
// lost by such a request: BadWindow (no such window), BadDrawable about one of the program's
// windows (it is no longer there to draw on), and BadDrawable or BadMatch about a window
// already known gone are told once per window and ignored. Every other error goes on to the
// handler installed before.
int Filter(Display* display, XErrorEvent* error) {
  const XID resource = error->resourceid;
  const int code = error->error_code;
  std::unique_lock lock(lists);
  if (code == BadWindow || (code == BadDrawable && Holds(programWindows, resource))) {
    if (!Holds(goneWindows, resource)) {
      goneWindows.push_back(resource);
      std::fprintf(stderr, "X11: window 0x%lx is gone (%s, request %d.%d); its requests are ignored from now on\n",
                   static_cast<unsigned long>(resource), code == BadWindow ? "BadWindow" : "BadDrawable",
                   error->request_code, error->minor_code);
    }
    return 0;
  }
  if ((code == BadDrawable || code == BadMatch) && Holds(goneWindows, resource)) return 0;
  lock.unlock();
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

// An error is handled when its connection is next read: for SDL's waking connection that is
// often only when SDL closes it while quitting, after SDL put back the handler it found when
// it started. So ours goes in before SDL starts: SDL keeps it, puts its own over it (which
// passes every error on to it) and puts it back when it quits. Installing it over SDL's own
// would make the two call each other.
void IgnoreErrorsAboutGoneWindows() {
  auto previous = XSetErrorHandler(Filter);
  if (previous != Filter) previousHandler = previous;
}

void NoteProgramWindow(SDL_Window* window) {
  if (const XID id = XWindowOf(window)) {
    const std::lock_guard lock(lists);
    // An identifier of a window gone may name a new one now.
    Drop(goneWindows, id);
    programWindows.push_back(id);
  }
}

void ForgetProgramWindow(SDL_Window* window) {
  if (const XID id = XWindowOf(window)) {
    const std::lock_guard lock(lists);
    Drop(programWindows, id);
  }
}

}  // namespace korvan
