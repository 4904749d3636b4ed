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

using THandler = int (*)(Display*, XErrorEvent*);

// The handler that was there before ours (the program's, or Xlib's own, which ends the
// program), and whether ours handles the library's errors (between its install and its put
// back: a handler the program installed over ours meanwhile stays, and ours hands it all).
THandler previousHandler = nullptr;
bool filtering = false;

// The library's X windows (made by SDL2 on its connection, `libraryDisplay`), those it destroyed
// lately and the resources the display said are gone (each told once). An error of SDL2's waking
// connection may be read on another thread.
std::mutex lists;
std::vector<XID> programWindows, endedWindows, goneResources;
Display* libraryDisplay = nullptr;
// The identifiers of the library's connection: every resource it makes (windows, pixmaps,
// graphics contexts, pictures, shared memory segments) has the connection's base in the bits
// outside its mask. Mask 0: not known.
XID libraryBase = 0, libraryMask = 0;
// An error about a window the library destroyed comes soon after (an event sent to wake a wait
// meanwhile): the last ones are enough.
constexpr std::size_t kEndedWindowsKept = 256;

// X_SetInputFocus (X11/Xproto.h, not included: its macros would meet the project's names).
constexpr int kSetInputFocus = 42;

bool Holds(const std::vector<XID>& list, XID window) { return std::find(list.begin(), list.end(), window) != list.end(); }

void Drop(std::vector<XID>& list, XID window) { list.erase(std::remove(list.begin(), list.end(), window), list.end()); }

// Whether the library's connection made the resource (its windows among them).
bool LibraryResource(XID resource) {
  return libraryMask != 0 && resource != 0 && (resource & ~libraryMask) == libraryBase;
}

// An error is the library's when the library's connection drew it or it is about a resource of
// the library's (an event SDL2's waking connection sent to a window destroyed meanwhile).
bool Library(Display* display, XID resource) {
  return (libraryDisplay != nullptr && display == libraryDisplay) || LibraryResource(resource) ||
         Holds(programWindows, resource) || Holds(endedWindows, resource) || Holds(goneResources, resource);
}

// The errors that name a resource which is not there or does not fit the request: what requests
// about a window gone draw, and about the graphics context, pixmaps and pictures made for it
// (SDL2 makes a window's graphics context on it when it first shows its pixels: on a window gone
// meanwhile the context is never made, and freeing it draws BadGC). An extension's errors (a
// picture's, a shared memory segment's) name its resources.
const char* ResourceErrorName(int code) {
  switch (code) {
    case BadWindow: return "BadWindow";
    case BadPixmap: return "BadPixmap";
    case BadCursor: return "BadCursor";
    case BadFont: return "BadFont";
    case BadMatch: return "BadMatch";
    case BadDrawable: return "BadDrawable";
    case BadColor: return "BadColor";
    case BadGC: return "BadGC";
    default: return code >= FirstExtensionError ? "an extension's error" : nullptr;  // its code follows
  }
}

// A window can go while the library still uses it: another client destroys it (xdotool
// windowclose), or SDL2 wakes a waiting thread by sending an event to a window destroyed
// meanwhile. Every request about it then draws an error, SDL2's and the input extension's
// (a grab released on it) too, and so do requests about what the library made for it, and
// Xlib's default handler would end the program. Nothing is lost by such a request: of the
// library's errors, BadWindow (no such window), an error about a resource of the library's that
// names a resource not there (ResourceErrorName), and BadDrawable or BadMatch about a window
// already known gone are told once per resource and ignored. Every other error, and every error
// about the program's own resources on its own connections, goes on to the handler installed
// before.
int Filter(Display* display, XErrorEvent* error) {
  const XID resource = error->resourceid;
  const int code = error->error_code;
  std::unique_lock lock(lists);
  const THandler next = previousHandler;
  if (filtering && Library(display, resource)) {
    // The keyboard given to a window not viewable (yet): SDL2 gives it to each window it shows
    // when it found no window manager as it started, and one that started since maps the window
    // when it gets to it. Nothing is gone; the window's later errors are told as before.
    if (code == BadMatch && error->request_code == kSetInputFocus) return 0;
    const char* name = ResourceErrorName(code);
    const bool window = Holds(programWindows, resource) || Holds(endedWindows, resource);
    if (code == BadWindow || (name && (window || LibraryResource(resource)))) {
      if (!Holds(goneResources, resource)) {
        goneResources.push_back(resource);
        std::fprintf(stderr, "X11: %s 0x%lx is gone (%s", window || code == BadWindow ? "window" : "resource",
                     static_cast<unsigned long>(resource), name);
        if (code >= FirstExtensionError) std::fprintf(stderr, " %d", code);
        std::fprintf(stderr, ", request %d.%d); its requests are ignored from now on\n", error->request_code,
                     error->minor_code);
      }
      return 0;
    }
    if ((code == BadDrawable || code == BadMatch) && Holds(goneResources, resource)) return 0;
  }
  lock.unlock();
  return next ? next(display, error) : 0;
}

}  // namespace

// An error is handled when its connection is next read: for SDL's waking connection that is
// often only when SDL closes it while quitting, after SDL put back the handler it found when
// it started. So ours goes in before SDL starts: SDL keeps it, puts its own over it (which
// passes every error on to it) and puts it back when it quits; ours goes after that. Installing
// it over SDL's own would make the two call each other.
void IgnoreErrorsAboutGoneWindows() {
  const THandler previous = XSetErrorHandler(Filter);
  const std::lock_guard lock(lists);
  if (previous != Filter) previousHandler = previous;
  filtering = true;
}

void PutBackXErrorHandler() {
  THandler previous;
  {
    const std::lock_guard lock(lists);
    filtering = false;
    programWindows.clear();
    endedWindows.clear();
    goneResources.clear();
    libraryDisplay = nullptr;
    libraryBase = libraryMask = 0;
    previous = previousHandler;
  }
  // Only over ours: a handler the program installed since stays (ours, under it, hands on all).
  const THandler current = XSetErrorHandler(previous);
  if (current != Filter) XSetErrorHandler(current);
}

void NoteProgramWindow(SDL_Window* window) {
  if (const XID id = XWindowOf(window)) {
    const std::lock_guard lock(lists);
    // An identifier of a window gone may name a new one now.
    Drop(goneResources, id);
    Drop(endedWindows, id);
    programWindows.push_back(id);
    libraryDisplay = static_cast<Display*>(XDisplayOf(window));
    // Xlib.h's private3 and private4 are the connection's resource_base and resource_mask
    // (Xlibint.h, not included: its macros, min and max among them, would reach the next unit
    // of the library's unity build). A window of the connection has its base, or the range
    // stays unknown.
    const auto* connection = reinterpret_cast<_XPrivDisplay>(libraryDisplay);
    libraryBase = connection ? connection->private3 : 0;
    libraryMask = connection && (id & ~connection->private4) == libraryBase ? connection->private4 : 0;
  }
}

void ForgetProgramWindow(SDL_Window* window) {
  if (const XID id = XWindowOf(window)) {
    const std::lock_guard lock(lists);
    Drop(programWindows, id);
    if (endedWindows.size() == kEndedWindowsKept) endedWindows.erase(endedWindows.begin());
    endedWindows.push_back(id);
  }
}

}  // namespace korvan
