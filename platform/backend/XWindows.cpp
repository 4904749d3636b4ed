/*
 * Sets the transient-for hint and raises windows through SDL2's own X connection, doing nothing
 * when X11Of finds no X11 window and flushing each request so that it does not wait in Xlib's
 * buffer.
 */
#include "backend/XWindows.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The X display and window of an SDL window; false for another video driver.
bool X11Of(SDL_Window* window, Display*& display, Window& x) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the structure.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  x = info.info.x11.window;
  return true;
}

}  // namespace

void SetXTransientFor(SDL_Window* window, SDL_Window* owner) {
  Display* display;
  Display* ownerDisplay;
  Window x, ownerX;
  if (!X11Of(window, display, x) || !X11Of(owner, ownerDisplay, ownerX)) return;
  XSetTransientForHint(display, x, ownerX);
  XFlush(display);
}

void RaiseXWindow(SDL_Window* window) {
  Display* display;
  Window x;
  if (!X11Of(window, display, x)) return;
  XRaiseWindow(display, x);
  XFlush(display);
}
