// The project's headers come before Xlib's, whose macros (None, True, False, Bool, Status ...)
// would otherwise rewrite names in them.
#include "backend/internal/XWindowManager.h"
#include "user/WinUser.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>
#include <vector>

namespace korvan {

namespace {

// Gets the Xlib display and window behind an SDL window. False for a null window, one SDL cannot
// describe, or a video driver other than X11; the outputs are then unset, so callers test the
// result first.
bool X11Of(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  // SDL reads the version out of the structure to learn its layout, so it must be filled in before
  // the call.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

// The values of a property (32-bit items: atoms, windows, cardinals); empty when it is not
// there or not of the type.
std::vector<unsigned long> Property(Display* display, Window window, const char* name, Atom type) {
  std::vector<unsigned long> values;
  // True looks the name up without creating it. A name the server does not know cannot be on any
  // window, so the answer is empty at once.
  Atom property = XInternAtom(display, name, True);
  if (property == None) return values;
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 1024 items are read. On a type mismatch the call
  // still succeeds, with no items, which is why the actual type and format are checked too.
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual, &format, &count, &after,
                         &data) == Success &&
      data && actual == type && format == 32) {
    // Xlib hands out format 32 items as longs, 8 bytes each on 64-bit Linux, so they are read as
    // unsigned long and not as 32-bit integers.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  // Xlib allocates a byte even for an empty property, so the buffer is freed whether or not its
  // values were taken.
  if (data) XFree(data);
  return values;
}

bool Contains(const std::vector<unsigned long>& values, Display* display, const char* atomName) {
  Atom atom = XInternAtom(display, atomName, True);
  if (atom == None) return false;
  for (unsigned long v : values)
    if (v == atom) return true;
  return false;
}

}  // namespace

void NameNoFrameHint() {
  // A connection of its own: SDL2's is not reachable before it has a window. An atom, once
  // named, lasts as long as the display does.
  if (Display* display = XOpenDisplay(nullptr)) {
    XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XCloseDisplay(display);
  }
}

bool WindowManagerRuns(SDL_Window* window) {
  Display* display;
  Window xwindow;
  if (!X11Of(window, display, xwindow)) return false;
  const Window root = DefaultRootWindow(display);
  // A window manager that follows the EWMH conventions puts this property on the root window;
  // without it the list of supported features is not looked at.
  if (Property(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return false;
  const auto supported = Property(display, root, "_NET_SUPPORTED", XA_ATOM);
  return Contains(supported, display, "_NET_WM_MOVERESIZE") &&
         Contains(supported, display, "_NET_WM_STATE_MAXIMIZED_VERT") &&
         Contains(supported, display, "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool ShownMaximized(SDL_Window* window) {
  Display* display;
  Window xwindow;
  if (!X11Of(window, display, xwindow)) return false;
  const auto state = Property(display, xwindow, "_NET_WM_STATE", XA_ATOM);
  return Contains(state, display, "_NET_WM_STATE_MAXIMIZED_VERT") &&
         Contains(state, display, "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool AskToMaximize(SDL_Window* window, bool maximized) {
  Display* display;
  Window xwindow;
  XWindowAttributes attributes;
  // X11Of comes first because it sets display and xwindow for the next test. Only IsUnmapped is
  // turned away; IsUnviewable passes as mapped.
  if (!X11Of(window, display, xwindow) || !XGetWindowAttributes(display, xwindow, &attributes) ||
      attributes.map_state == IsUnmapped)
    return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xwindow;
  e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = maximized ? 1 : 0;  // add, remove
  e.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  e.xclient.data.l[2] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  e.xclient.data.l[3] = 1;  // from an application
  // Requests to a window manager go to the root window with these two masks, which reach the
  // client that manages its children. True means that the request went out, not that the window
  // changed.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  // Xlib buffers requests; the flush sends this one now rather than with some later call.
  XFlush(display);
  return true;
}

bool ScreenPosition(SDL_Window* window, POINT& at) {
  Display* display;
  Window xwindow, child;
  int x, y;
  // Translates the window's own corner (0, 0) to root coordinates, so the result also holds when a
  // window manager has put the window inside a frame.
  if (!X11Of(window, display, xwindow) ||
      !XTranslateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, &x, &y, &child))
    return false;
  at = {x, y};
  return true;
}

bool AskToMoveOrSize(SDL_Window* window, LRESULT hit, POINT screen) {
  // _NET_WM_MOVERESIZE's directions: the corners and edges clockwise from the top left, then
  // the move.
  static const std::map<LRESULT, int> kDirections = {
      {HTTOPLEFT, 0}, {HTTOP, 1}, {HTTOPRIGHT, 2}, {HTRIGHT, 3}, {HTBOTTOMRIGHT, 4},
      {HTBOTTOM, 5},  {HTBOTTOMLEFT, 6}, {HTLEFT, 7}, {HTCAPTION, 8}};
  // HTBOTTOMRIGHT, for example, gives 4 and HTCAPTION 8. An area outside the table returns false
  // before X is asked anything.
  auto direction = kDirections.find(hit);
  if (direction == kDirections.end()) return false;
  Display* display;
  Window xwindow, root, child;
  int rootX, rootY, windowX, windowY;
  unsigned int buttons = 0;
  if (!X11Of(window, display, xwindow) ||
      !XQueryPointer(display, xwindow, &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons) ||
      !(buttons & Button1Mask))
    return false;
  // Must come before the request: while this connection holds the pointer, a window manager's own
  // grab is refused as already grabbed.
  XUngrabPointer(display, CurrentTime);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xwindow;
  e.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = screen.X;
  e.xclient.data.l[1] = screen.Y;
  e.xclient.data.l[2] = direction->second;
  e.xclient.data.l[3] = Button1;
  e.xclient.data.l[4] = 1;  // from an application
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XEvent release{};
  release.xbutton.type = ButtonRelease;
  release.xbutton.window = xwindow;
  release.xbutton.root = root;
  release.xbutton.time = CurrentTime;
  release.xbutton.x = windowX;
  release.xbutton.y = windowY;
  release.xbutton.x_root = rootX;
  release.xbutton.y_root = rootY;
  // X reports the state just before an event, so a release still shows its own button as held;
  // buttons has that bit, tested above.
  release.xbutton.state = buttons;
  release.xbutton.button = Button1;
  release.xbutton.same_screen = True;
  XSendEvent(display, xwindow, False, ButtonReleaseMask, &release);
  XFlush(display);
  return true;
}

void SetXTransientFor(SDL_Window* window, SDL_Window* owner) {
  Display* display;
  Display* ownerDisplay;
  Window x, ownerX;
  // Both must be X11 windows; with a null owner nothing is sent and an earlier hint stays.
  if (!X11Of(window, display, x) || !X11Of(owner, ownerDisplay, ownerX)) return;
  XSetTransientForHint(display, x, ownerX);
  XFlush(display);
}

void SetXModal(SDL_Window* window, bool modal) {
  Display* display;
  Window xwindow;
  if (!X11Of(window, display, xwindow)) return;
  const Window root = DefaultRootWindow(display);
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom modalState = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
  XWindowAttributes attributes;
  const bool mapped = XGetWindowAttributes(display, xwindow, &attributes) && attributes.map_state != IsUnmapped;
  if (mapped && !Property(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) {
    // The window manager keeps the state of a window it manages.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xwindow;
    e.xclient.message_type = state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = modal ? 1 : 0;  // add, remove
    e.xclient.data.l[1] = long(modalState);
    e.xclient.data.l[3] = 1;  // from an application
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    // Reads the list, drops the modal atom and adds it back if wanted, so other states survive and
    // it is listed at most once: {A, modal} stays {A, modal} when setting and becomes {A} when
    // clearing.
    std::vector<unsigned long> atoms = Property(display, xwindow, "_NET_WM_STATE", XA_ATOM);
    atoms.erase(std::remove(atoms.begin(), atoms.end(), modalState), atoms.end());
    if (modal) atoms.push_back(modalState);
    std::vector<long> items(atoms.begin(), atoms.end());  // (Xlib's 32-bit items are longs)
    XChangeProperty(display, xwindow, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
  }
  XFlush(display);
}

bool GrabXKeyboard(SDL_Window* window) {
  Display* display;
  Window xwindow;
  // Any answer but GrabSuccess gives false, such as another client's grab or a window that is not
  // viewable. The two async modes keep events flowing during the grab.
  return X11Of(window, display, xwindow) &&
         XGrabKeyboard(display, xwindow, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

void UngrabXKeyboard(SDL_Window* window) {
  Display* display;
  Window xwindow;
  if (!X11Of(window, display, xwindow)) return;
  XUngrabKeyboard(display, CurrentTime);
  XFlush(display);
}

unsigned long XKeyboardWindow(SDL_Window* window) {
  Display* display;
  Window xwindow, focus;
  int revertTo;
  if (!X11Of(window, display, xwindow)) return 0;
  XGetInputFocus(display, &focus, &revertTo);
  // None and PointerRoot are constants, not windows, and must not be passed on as one. The window
  // returned may belong to another client.
  return focus == None || focus == PointerRoot || focus == DefaultRootWindow(display) ? 0 : focus;
}

void RaiseXWindow(SDL_Window* window) {
  Display* display;
  Window x;
  if (!X11Of(window, display, x)) return;
  XRaiseWindow(display, x);
  XFlush(display);
}

unsigned long XWindowOf(SDL_Window* window) {
  Display* display;
  Window xwindow;
  return X11Of(window, display, xwindow) ? xwindow : 0;
}

void* XDisplayOf(SDL_Window* window) {
  Display* display;
  Window xwindow;
  return X11Of(window, display, xwindow) ? display : nullptr;
}

bool XWindowExists(SDL_Window* window) {
  Display* display;
  Window xwindow;
  XWindowAttributes attributes;
  // The answer about a window gone is an error (BadWindow), which the backend's handler takes.
  return !X11Of(window, display, xwindow) || XGetWindowAttributes(display, xwindow, &attributes) != 0;
}

namespace {
// Puts a report of the window's own mapping or unmapping in front of the display's events (the
// two reports share their layout up to the window).
void QueueMappingReport(SDL_Window* window, int type) {
  Display* display;
  Window xwindow;
  if (!X11Of(window, display, xwindow)) return;
  XEvent report{};
  report.xmap.type = type;
  // XPutBackEvent only pushes onto Xlib's local queue. Nothing passes through the server, so the
  // display and both windows are filled in by hand and no flush is needed.
  report.xmap.display = display;
  report.xmap.event = xwindow;
  report.xmap.window = xwindow;
  XPutBackEvent(display, &report);
}
}  // namespace

void QueueUnmapOfGoneWindow(SDL_Window* window) { QueueMappingReport(window, UnmapNotify); }

void QueueMapOfWindow(SDL_Window* window) { QueueMappingReport(window, MapNotify); }

bool XWindowMapped(SDL_Window* window) {
  Display* display;
  Window xwindow;
  XWindowAttributes attributes;
  if (!X11Of(window, display, xwindow)) return true;
  // IsUnviewable counts as mapped. A failed query, as for a window destroyed meanwhile, gives
  // false.
  return XGetWindowAttributes(display, xwindow, &attributes) && attributes.map_state != IsUnmapped;
}

void MapXWindowAgain(SDL_Window* window) {
  Display* display;
  Window xwindow;
  if (!X11Of(window, display, xwindow)) return;
  XMapWindow(display, xwindow);
  XFlush(display);
}

unsigned long MappedXWindow(const SDL_SysWMmsg* message) {
  // The subsystem is checked before msg.x11 is read, since msg is a union shared by the video
  // drivers.
  if (!message || message->subsystem != SDL_SYSWM_X11 || message->msg.x11.event.type != MapNotify) return 0;
  return message->msg.x11.event.xmap.window;
}

unsigned long DestroyedXWindow(const SDL_SysWMmsg* message) {
  if (!message || message->subsystem != SDL_SYSWM_X11 || message->msg.x11.event.type != DestroyNotify) return 0;
  // The event field beside it names the window that the report was delivered to, which can be the
  // parent; window is the destroyed one.
  return message->msg.x11.event.xdestroywindow.window;
}

}  // namespace korvan
