#include "tests/support/desktop/ManagedDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include <signal.h>

using namespace korvan;

namespace desktopcheck {

namespace {

Display* Own() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

// A window manager's frame may go while it is read (the window manager lets go of a window
// hidden meanwhile): errors on this connection while a window is read fail nothing, and what
// could not be read stays empty.
int IgnoreError(Display*, XErrorEvent*) { return 0; }
class TErrorsIgnored {
 public:
  TErrorsIgnored() {
    XSync(Own(), False);
    before_ = XSetErrorHandler(IgnoreError);
  }
  ~TErrorsIgnored() {
    XSync(Own(), False);
    XSetErrorHandler(before_);
  }
  TErrorsIgnored(const TErrorsIgnored&) = delete;
  TErrorsIgnored& operator=(const TErrorsIgnored&) = delete;

 private:
  int (*before_)(Display*, XErrorEvent*) = nullptr;
};

Atom AtomOf(const char* name) { return XInternAtom(Own(), name, False); }

// An atom the display knows already (None: no window has such a property). Reading names no
// new atom: a check of whether the program names one would be fooled.
Atom KnownAtom(const char* name) { return XInternAtom(Own(), name, True); }

// A property of 32-bit items (atoms, cardinals, hints); empty when it is not there.
std::vector<unsigned long> Items(Window w, const char* name, Atom type) {
  std::vector<unsigned long> v;
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  const Atom property = KnownAtom(name);
  if (property != None && type != None &&
      XGetWindowProperty(Own(), w, property, 0, 64, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data && actual == type && format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    v.assign(items, items + count);
  }
  if (data) XFree(data);
  return v;
}

bool Has(const std::vector<unsigned long>& atoms, const char* name) {
  const Atom a = KnownAtom(name);
  if (a == None) return false;
  for (unsigned long v : atoms)
    if (v == a) return true;
  return false;
}

// Where the display shows a window (screen coordinates).
TRect ScreenBounds(Window w) {
  XWindowAttributes a;
  Window child;
  int x, y;
  if (!XGetWindowAttributes(Own(), w, &a) || !XTranslateCoordinates(Own(), w, a.root, 0, 0, &x, &y, &child))
    return TRect();
  return TRect(x, y, x + a.width, y + a.height);
}

std::vector<Window> Children(Window w, Window* parent = nullptr) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned int count = 0;
  std::vector<Window> v;
  if (XQueryTree(Own(), w, &root, &up, &children, &count)) v.assign(children, children + count);
  if (children) XFree(children);
  if (parent) *parent = up;
  return v;
}

}  // namespace

TManagedWindow ManagedWindow(unsigned long id) {
  TManagedWindow m;
  XWindowAttributes a;
  if (!Own() || !id) return m;
  TErrorsIgnored ignored;
  if (!XGetWindowAttributes(Own(), id, &a)) return m;
  m.found = true;
  m.id = id;
  m.viewable = a.map_state == IsViewable;
  const auto extents = Items(id, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (extents.size() == 4) {
    m.extentsSet = true;
    m.frameLeft = int(extents[0]);
    m.frameRight = int(extents[1]);
    m.frameTop = int(extents[2]);
    m.frameBottom = int(extents[3]);
  }
  const auto state = Items(id, "_NET_WM_STATE", XA_ATOM);
  m.maximized = Has(state, "_NET_WM_STATE_MAXIMIZED_VERT") && Has(state, "_NET_WM_STATE_MAXIMIZED_HORZ");
  m.hidden = Has(state, "_NET_WM_STATE_HIDDEN");
  m.modal = Has(state, "_NET_WM_STATE_MODAL");
  Window owner = 0;
  if (XGetTransientForHint(Own(), id, &owner)) m.transientFor = owner;
  const auto hints = Items(id, "_MOTIF_WM_HINTS", KnownAtom("_MOTIF_WM_HINTS"));
  m.asksForNoFrame = hints.size() >= 3 && (hints[0] & 2) && hints[2] == 0;
  // Up to the child of the root: the window manager's frame, or the window itself.
  Window w = id, parent = 0;
  for (;;) {
    Children(w, &parent);
    if (!parent || parent == a.root) break;
    w = parent;
  }
  m.outer = ScreenBounds(w);
  return m;
}

void AskToMaximize(unsigned long id, bool maximized) {
  if (!Own()) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = id;
  e.xclient.message_type = AtomOf("_NET_WM_STATE");
  e.xclient.format = 32;
  e.xclient.data.l[0] = maximized ? 1 : 0;  // add, remove
  e.xclient.data.l[1] = long(AtomOf("_NET_WM_STATE_MAXIMIZED_VERT"));
  e.xclient.data.l[2] = long(AtomOf("_NET_WM_STATE_MAXIMIZED_HORZ"));
  e.xclient.data.l[3] = 2;  // from a pager
  XSendEvent(Own(), DefaultRootWindow(Own()), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(Own(), False);
}

TRect WorkArea() {
  if (!Own()) return TRect();
  const auto area = Items(DefaultRootWindow(Own()), "_NET_WORKAREA", XA_CARDINAL);
  if (area.size() < 4) return TRect();
  return TRect(int(area[0]), int(area[1]), int(area[0] + area[2]), int(area[1] + area[3]));
}

TWindowManagerHeld::TWindowManagerHeld() {
  if (!Own()) return;
  const auto pid = Items(DefaultRootWindow(Own()), "_OPENBOX_PID", XA_CARDINAL);
  if (pid.size() == 1 && pid[0] > 0 && kill(pid_t(pid[0]), SIGSTOP) == 0) pid_ = int(pid[0]);
}

TWindowManagerHeld::~TWindowManagerHeld() {
  if (pid_ > 0) kill(pid_t(pid_), SIGCONT);
}

void ReserveScreenBottom(int height) {
  static Window dock = 0;
  Display* d = Own();
  if (!d) return;
  if (dock) XDestroyWindow(d, dock);
  dock = 0;
  if (height > 0) {
    const int width = DisplayWidth(d, DefaultScreen(d)), bottom = DisplayHeight(d, DefaultScreen(d));
    dock = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, bottom - height, unsigned(width), unsigned(height), 0, 0,
                               0x808080);
    unsigned long type = AtomOf("_NET_WM_WINDOW_TYPE_DOCK");
    XChangeProperty(d, dock, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    // Left, right, top, bottom; then where along each edge: the bottom one all across.
    long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
    XChangeProperty(d, dock, AtomOf("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(strut), 4);
    XChangeProperty(d, dock, AtomOf("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(strut), 12);
    XSizeHints place{};
    place.flags = USPosition | USSize;  // where it is made, not where the window manager would put it
    XSetWMNormalHints(d, dock, &place);
    XMapWindow(d, dock);
  }
  XSync(d, False);
}

}  // namespace desktopcheck
