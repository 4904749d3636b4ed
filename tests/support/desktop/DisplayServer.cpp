#include "tests/support/desktop/DisplayServer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace desktopcheck {

namespace {

// The windows SDL has (their identifiers count up from 1).
template <class F>
SDL_Window* FindWindow(F matches) {
  for (Uint32 id = 1; id < 4096; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id); w && matches(w)) return w;
  return nullptr;
}

bool X11Of(SDL_Window* w, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

void DisplayRoundTrip() {
  SDL_Window* any = SDL_GetKeyboardFocus();
  if (!any) any = SDL_GetMouseFocus();
  if (!any) any = FindWindow([](SDL_Window*) { return true; });
  SDL_SysWMinfo info;
  if (X11Of(any, info)) XSync(info.info.x11.display, False);
}

bool DisplayedBounds(const String& title, TRect& bounds) {
  SDL_Window* w = FindWindow([&](SDL_Window* candidate) { return title == SDL_GetWindowTitle(candidate); });
  SDL_SysWMinfo info;
  if (!X11Of(w, info)) return false;
  Display* display = info.info.x11.display;
  XWindowAttributes a;
  Window child;
  int x, y;
  if (!XGetWindowAttributes(display, info.info.x11.window, &a) ||
      !XTranslateCoordinates(display, info.info.x11.window, a.root, 0, 0, &x, &y, &child))
    return false;
  bounds = TRect(x, y, x + a.width, y + a.height);
  return true;
}

TEventToGoneWindow::TEventToGoneWindow() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  display_ = display;
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, gone);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.format = 8;
  // Queued, not sent: the requests go out, and the answer is read, when the connection closes.
  XSendEvent(display, gone, False, NoEventMask, &event);
}

void TEventToGoneWindow::Close() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
  display_ = nullptr;
}

}  // namespace desktopcheck
