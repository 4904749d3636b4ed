/*
 * Lets a check look at the X display and act on it from outside the program. What concerns the
 * program's own windows is read over SDL's X connection, while the acts of another client, another
 * program or a window manager go over connections opened here. Two helpers run a thread that polls
 * its connection and shares atomics with the check; their destructors stop and join it before
 * freeing the state. Xlib has one error handler per process, so code that swaps it puts the former
 * one back.
 */
#include "tests/support/desktop/DisplayServer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace korvan;

namespace desktopcheck {

namespace {

// The windows SDL has (their identifiers count up from 1).
template <class F>
SDL_Window* FindWindow(F matches) {
  // A destroyed window leaves a gap for which SDL returns null, so the scan goes on past it, up to
  // 4095. The lowest matching identifier wins.
  for (Uint32 id = 1; id < 4096; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id); w && matches(w)) return w;
  return nullptr;
}

// SDL reads the version in `info` before filling it, so it must be set first. A null window gives
// false, which lets callers pass the result of a failed search straight in.
bool X11Of(SDL_Window* w, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11;
}

SDL_Window* WindowTitled(const String& title) {
  return FindWindow([&](SDL_Window* candidate) { return title == SDL_GetWindowTitle(candidate); });
}

// The window that holds `w` among the screen's top-level windows (itself, or a window
// manager's frame around it).
Window ScreenLevel(Display* display, Window w) {
  // Climbs one parent at a time until the parent is the root. A window inside a frame gives the
  // frame on the second turn; an unframed one gives itself on the first. The child list is not
  // needed, but Xlib allocates it and it must be freed.
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root) return w;
    w = parent;
  }
}

}  // namespace

// False also covers windows that cannot be compared: a title not found, or a window that is not
// viewable.
bool StackedInFront(const String& upper, const String& lower) {
  SDL_SysWMinfo a, b;
  if (!X11Of(WindowTitled(upper), a) || !X11Of(WindowTitled(lower), b)) return false;
  Display* display = a.info.x11.display;
  XWindowAttributes attributes;
  for (Window w : {a.info.x11.window, b.info.x11.window})
    if (!XGetWindowAttributes(display, w, &attributes) || attributes.map_state != IsViewable) return false;
  // Stacking order only compares siblings, so each window is replaced by its ancestor directly
  // under the root.
  const Window top = ScreenLevel(display, a.info.x11.window), bottom = ScreenLevel(display, b.info.x11.window);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!top || !bottom || !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return false;
  // Bottom first.
  const std::vector<Window> stacking(children, children + count);
  if (children) XFree(children);
  const auto upperAt = std::find(stacking.begin(), stacking.end(), top);
  const auto lowerAt = std::find(stacking.begin(), stacking.end(), bottom);
  // A later position is nearer the front: in {lower, upper} the positions are 1 > 0, so the result
  // is true. Two windows within the same top-level window compare equal and give false.
  return upperAt != stacking.end() && lowerAt != stacking.end() && upperAt > lowerAt;
}

String OwnerTitle(const String& title) {
  SDL_SysWMinfo info;
  Window owner = 0;
  if (!X11Of(WindowTitled(title), info) || !XGetTransientForHint(info.info.x11.display, info.info.x11.window, &owner))
    return String();
  // The transient-for hint holds an X identifier, so the SDL windows are searched for the one that
  // has it. An owner that belongs to another program gives an empty string.
  SDL_Window* ours = FindWindow([&](SDL_Window* candidate) {
    SDL_SysWMinfo other;
    return X11Of(candidate, other) && other.info.x11.window == owner;
  });
  return ours ? String(SDL_GetWindowTitle(ours)) : String();
}

void DisplayRoundTrip() {
  SDL_Window* any = SDL_GetKeyboardFocus();
  if (!any) any = SDL_GetMouseFocus();
  if (!any) any = FindWindow([](SDL_Window*) { return true; });
  SDL_SysWMinfo info;
  // Events the server sent before its reply are read along with it. False keeps them in the queue;
  // True would discard them.
  if (X11Of(any, info)) XSync(info.info.x11.display, False);
}

bool DisplayedBounds(const String& title, TRect& bounds) {
  SDL_SysWMinfo info;
  if (!X11Of(WindowTitled(title), info)) return false;
  Display* display = info.info.x11.display;
  XWindowAttributes a;
  Window child;
  int x, y;
  // The attributes give a position relative to the parent, which may be a frame, so the window's
  // origin is translated to the root instead. Origin (104, 120) and size 200 x 100 give the
  // rectangle (104, 120, 304, 220). `bounds` is left alone on failure.
  if (!XGetWindowAttributes(display, info.info.x11.window, &a) ||
      !XTranslateCoordinates(display, info.info.x11.window, a.root, 0, 0, &x, &y, &child))
    return false;
  bounds = TRect(x, y, x + a.width, y + a.height);
  return true;
}

TPoint PointerPosition() {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return TPoint(x, y);
}

// The pixels come row by row, so (x, y) on the screen is at (y - Top) * Width + (x - Left). The
// vector is empty on failure.
bool DisplayedPixels(const TRect& screen, std::vector<uint32_t>& pixels) {
  pixels.clear();
  SDL_Window* any = SDL_GetMouseFocus();
  if (!any) any = FindWindow([](SDL_Window*) { return true; });
  SDL_SysWMinfo info;
  if (!X11Of(any, info) || screen.Width() <= 0 || screen.Height() <= 0) return false;
  Display* display = info.info.x11.display;
  // Reading from the root includes the visible windows over it. The rectangle must lie wholly on
  // the screen, or the server answers with a BadMatch error.
  XImage* image = XGetImage(display, DefaultRootWindow(display), screen.Left, screen.Top, unsigned(screen.Width()),
                            unsigned(screen.Height()), AllPlanes, ZPixmap);
  if (!image) return false;
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) {
      // The checks' display is 24-bit true colour: red, green and blue in the bytes 2, 1, 0.
      pixels.push_back(uint32_t(XGetPixel(image, x, y) & (image->red_mask | image->green_mask | image->blue_mask)));
    }
  XDestroyImage(image);
  return true;
}

unsigned long XWindowTitled(const String& title) {
  SDL_SysWMinfo info;
  return X11Of(WindowTitled(title), info) ? info.info.x11.window : 0;
}

TEventToGoneWindow::TEventToGoneWindow(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  display_ = display;
  Window gone = window;
  // With 0 given, a window is made and destroyed at once, which yields an identifier that was
  // valid and no longer names a window.
  if (!gone) {
    gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.format = 8;
  // Queued, not sent: the requests go out, and the answer is read, when the connection closes.
  XSendEvent(display, gone, False, NoEventMask, &event);
}

// Closing does a final sync, so an error about the gone window reaches the process's error handler
// during this call. Clearing the pointer makes a second call do nothing.
void TEventToGoneWindow::Close() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
  display_ = nullptr;
}

namespace {

void Act(Display* display, TOtherClientAct act, Window window) {
  if (act == TOtherClientAct::Destroy) {
    XDestroyWindow(display, window);
  } else {
    // Sent to the window's maker, as a window manager sends it.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // This only asks for the window to be closed: unlike the destroy branch, the window stays
    // until its program reacts.
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
  }
  // The server has carried out the request when this returns, so callers may close the connection
  // or report the act as done.
  XSync(display, False);
}

}  // namespace

// The plain fields are filled before the thread starts and only read by it afterwards, so they
// need no lock. `watching` is guarded by the mutex, and the two flags are atomic.
struct TActOnTheNextWindowShown::TState {
  TOtherClientAct act = TOtherClientAct::Destroy;
  int width = 0, height = 0;
  // The program's windows: their identifiers carry its connection's base outside the mask.
  XID base = 0, mask = 0;
  // The program's windows made before and hidden now, at least of the size.
  std::vector<Window> hidden;
  std::atomic<bool> stop{false}, acted{false};
  std::mutex mutex;
  std::condition_variable ready;
  bool watching = false;
  std::thread watcher;

  // The window the event reports made or mapped again, if it is one to act on; 0 otherwise.
  Window Shown(Display* display, const XEvent& e) const {
    // With mask 0x1FFFFF and base 0x400000, window 0x400007 matches and 0x600007, another
    // client's, does not. The act comes on creation, possibly before the window is mapped.
    if (e.type == CreateNotify) {
      const XCreateWindowEvent& made = e.xcreatewindow;
      return made.parent == DefaultRootWindow(display) && (made.window & ~mask) == base && made.width >= width &&
                     made.height >= height
                 ? made.window
                 : 0;
    }
    if (e.type == MapNotify && std::find(hidden.begin(), hidden.end(), e.xmap.window) != hidden.end())
      return e.xmap.window;
    return 0;
  }

  void Watch() {
    Display* display = XOpenDisplay(nullptr);
    if (display) {
      XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
      // (Under a window manager a window it shows lies in its frame: the window's own
      // reports tell its mapping.)
      for (Window w : hidden) XSelectInput(display, w, StructureNotifyMask);
      // The event selections must be in force at the server before the constructor is released, or
      // a window made right after it could be missed.
      XSync(display, False);
    }
    {
      // Set even when the display could not be opened; otherwise the constructor would wait for
      // good.
      const std::lock_guard lock(mutex);
      watching = true;
    }
    ready.notify_all();
    if (!display) return;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!stop && !acted) {
      // Xlib may already hold events it has read from the socket, which poll would not report, so
      // the queue is emptied before each wait.
      while (!acted && XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        if (const Window shown = Shown(display, e)) {
          Act(display, act, shown);
          acted = true;
        }
      }
      // Wakes for the next event, or to see whether it should stop.
      poll(&connection, 1, 20);
    }
    XCloseDisplay(display);
  }
};

TActOnTheNextWindowShown::TActOnTheNextWindowShown(TOtherClientAct act, int width, int height) : state_(new TState) {
  state_->act = act;
  state_->width = width;
  state_->height = height;
  SDL_SysWMinfo info;
  if (X11Of(FindWindow([](SDL_Window*) { return true; }), info)) {
    // Any window of the program will do, as its identifiers share one base. If none is found, mask
    // and base stay 0 and no newly made window can match.
    const auto* connection = reinterpret_cast<_XPrivDisplay>(info.info.x11.display);
    state_->mask = connection->private4;  // resource_mask
    state_->base = info.info.x11.window & ~state_->mask;
  }
  // The callback returns false so that the search visits every window. It must run before the
  // thread starts, which reads the list without a lock.
  FindWindow([&](SDL_Window* w) {
    int wide = 0, high = 0;
    SDL_GetWindowSize(w, &wide, &high);
    SDL_SysWMinfo hidden;
    if (!(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) && wide >= width && high >= height && X11Of(w, hidden))
      state_->hidden.push_back(hidden.info.x11.window);
    return false;
  });
  state_->watcher = std::thread([this] { state_->Watch(); });
  // Armed before anything the check does next.
  std::unique_lock lock(state_->mutex);
  // The predicate covers the case where the thread has signalled before this wait begins.
  state_->ready.wait(lock, [this] { return state_->watching; });
}

TActOnTheNextWindowShown::~TActOnTheNextWindowShown() {
  // The thread sees the flag after at most about one 20 ms poll. It uses the state until it ends,
  // so the join must come before the delete.
  state_->stop = true;
  state_->watcher.join();
  delete state_;
}

// Becomes true only after the act's sync, so the server has handled the request by then.
bool TActOnTheNextWindowShown::Acted() const { return state_->acted; }

void ActNowFromAnotherClient(TOtherClientAct act, unsigned long window) {
  if (Display* display = XOpenDisplay(nullptr)) {
    Act(display, act, window);
    XCloseDisplay(display);
  }
}

void FocusFromAnotherClient(unsigned long window) {
  if (Display* display = XOpenDisplay(nullptr)) {
    // With 0 no window has the focus and typed keys are discarded. A window given here must be
    // viewable, or the server reports a BadMatch error.
    XSetInputFocus(display, window ? Window(window) : None, RevertToNone, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
  }
}

unsigned long KeyboardWindow() {
  unsigned long focus = 0;
  if (Display* display = XOpenDisplay(nullptr)) {
    Window w = None;
    int revertTo = 0;
    XGetInputFocus(display, &w, &revertTo);
    // PointerRoot means that the focus follows the pointer; like None, it names no window and is
    // returned as 0.
    focus = w == PointerRoot ? 0 : w;
    XCloseDisplay(display);
  }
  return focus;
}

bool KeyboardHeldByAClient() {
  bool held = false;
  if (Display* display = XOpenDisplay(nullptr)) {
    // Trying to grab the keyboard shows whether another client holds it. A grab that succeeds is
    // released at once, so that the probe does not keep the input to itself.
    const int result = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    held = result == AlreadyGrabbed || result == GrabFrozen;
    if (result == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    XCloseDisplay(display);
  }
  return held;
}

// The thread counts while the check reads, hence the atomics.
struct TOtherProgramWindow::TServing {
  std::atomic<bool> stop{false};
  std::atomic<int> keys{0}, clicks{0};
  std::thread thread;
};

TOtherProgramWindow::TOtherProgramWindow() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  display_ = display;
  const TRect r = Asked();
  window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), r.Left, r.Top, unsigned(r.Width()),
                                unsigned(r.Height()), 0, 0, 0x4080C0);
  XStoreName(display, window_, "another program");
  XSelectInput(display, window_, KeyPressMask | ButtonPressMask | StructureNotifyMask);
  // The mask also brings configure and reparent events, which the loop below drops. It blocks
  // until the window is mapped.
  XMapWindow(display, window_);
  // Shown once the display (and a window manager) mapped it.
  for (XEvent e; XWindowEvent(display, window_, StructureNotifyMask, &e), e.type != MapNotify;) {
  }
  // From now on the connection is the thread's alone.
  serving_ = new TServing;
  serving_->thread = std::thread([display, window = window_, serving = serving_] {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!serving->stop) {
      while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == KeyPress) ++serving->keys;
        if (e.type == ButtonPress) {
          ++serving->clicks;
          // The window takes the focus itself when clicked. With the click's own time, the server
          // ignores the request if the focus has changed since.
          XSetInputFocus(display, window, RevertToParent, e.xbutton.time);
          XFlush(display);
        }
      }
      // Wakes for the next event, or to see whether it should stop.
      poll(&connection, 1, 20);
    }
  });
}

TOtherProgramWindow::~TOtherProgramWindow() {
  if (!display_) return;
  serving_->stop = true;
  // The thread has sole use of the connection, so it must have ended before the window is
  // destroyed over it. `serving_` is set whenever `display_` is.
  serving_->thread.join();
  delete serving_;
  XDestroyWindow(static_cast<Display*>(display_), window_);
  XCloseDisplay(static_cast<Display*>(display_));
}

TRect TOtherProgramWindow::Shown() const {
  TRect shown;
  // A connection of its own, since the window's belongs to the thread. The position from the
  // geometry call is relative to the parent and is overwritten by the translated one.
  if (Display* display = XOpenDisplay(nullptr)) {
    Window root, child;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, window_, &root, &x, &y, &width, &height, &border, &depth) &&
        XTranslateCoordinates(display, window_, root, 0, 0, &x, &y, &child))
      shown = TRect(x, y, x + int(width), y + int(height));
    XCloseDisplay(display);
  }
  return shown;
}

int TOtherProgramWindow::KeysTyped() const { return serving_ ? serving_->keys.load() : 0; }

int TOtherProgramWindow::Clicks() const { return serving_ ? serving_->clicks.load() : 0; }

namespace {

// An Xlib error handler receives no user data, so the result is passed through this variable.
bool redirectRefused = false;
int RefuseRedirect(Display*, XErrorEvent* e) {
  redirectRefused = redirectRefused || e->error_code == BadAccess;
  return 0;
}

}  // namespace

TStartingWindowManager::TStartingWindowManager() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  // Another client that manages the windows already: the request fails with BadAccess.
  XSync(display, False);
  // Errors arrive asynchronously. The sync before this leaves older ones to the former handler,
  // and the one after the request brings a refusal in while this handler is still set. When
  // refused, `display_` stays as it was and the other methods find no connection.
  redirectRefused = false;
  const XErrorHandler before = XSetErrorHandler(RefuseRedirect);
  XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(display, False);
  XSetErrorHandler(before);
  if (redirectRefused) {
    XCloseDisplay(display);
    return;
  }
  display_ = display;
}

TStartingWindowManager::~TStartingWindowManager() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

void TStartingWindowManager::FinishStarting() {
  // Requests that arrived so far move from the socket into Xlib's queue without being answered.
  // The poll in Serve does not see them there, so they wait until something further arrives.
  if (display_) XSync(static_cast<Display*>(display_), False);
}

void TStartingWindowManager::Serve() {
  auto* display = static_cast<Display*>(display_);
  if (!display) return;
  // The connection has something new to read (as a window manager's main loop waits for it).
  pollfd ready{ConnectionNumber(display), POLLIN, 0};
  // A zero timeout makes this a check, not a wait: with nothing on the socket, Serve returns at
  // once, even if Xlib has events queued.
  if (poll(&ready, 1, 0) != 1) return;
  XEventsQueued(display, QueuedAfterReading);
  while (XPending(display)) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == MapRequest) {
      XMapWindow(display, e.xmaprequest.window);
    } else if (e.type == ConfigureRequest) {
      const XConfigureRequestEvent& r = e.xconfigurerequest;
      // Grants what was asked. The value mask tells which fields the client set, so the others
      // have no effect.
      XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
      XConfigureWindow(display, r.window, unsigned(r.value_mask), &changes);
    }
  }
  XFlush(display);
}

namespace {

// Counts for the whole process and is never reset, so only differences between two readings tell
// what happened in between.
int programErrors = 0;
int CountProgramError(Display*, XErrorEvent*) {
  ++programErrors;
  return 0;
}

}  // namespace

TProgramXErrors::TProgramXErrors() {
  // The former handler is kept under a type without Xlib names and cast back before it is used.
  before_ = reinterpret_cast<int (*)(void*, void*)>(XSetErrorHandler(CountProgramError));
  display_ = XOpenDisplay(nullptr);
}

TProgramXErrors::~TProgramXErrors() {
  // Closed before the handler is put back, so errors from the final sync still go to the counter.
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(before_));
}

// Mapping a destroyed window provokes one error, and the sync brings it in before the count is
// compared. The result is 1 while the counting handler is in force, 0 if one that does not pass
// errors on has replaced it, and -1 without a connection.
int TProgramXErrors::ErrorsAboutOwnGoneWindow() {
  auto* display = static_cast<Display*>(display_);
  if (!display) return -1;
  const int before = programErrors;
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, gone);
  XMapWindow(display, gone);
  XSync(display, False);
  return programErrors - before;
}

int TProgramXErrors::Errors() const { return programErrors; }

bool TProgramXErrors::HandlerInstalled() const {
  // Xlib tells the current handler only when a new one is set, so it is swapped out and put
  // straight back.
  const XErrorHandler now = XSetErrorHandler(CountProgramError);
  XSetErrorHandler(now);
  return now == CountProgramError;
}

}  // namespace desktopcheck
