#include "tests/support/desktop/DisplayServer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

bool DisplayedPixels(const TRect& screen, std::vector<uint32_t>& pixels) {
  pixels.clear();
  SDL_Window* any = SDL_GetMouseFocus();
  if (!any) any = FindWindow([](SDL_Window*) { return true; });
  SDL_SysWMinfo info;
  if (!X11Of(any, info) || screen.Width() <= 0 || screen.Height() <= 0) return false;
  Display* display = info.info.x11.display;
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

}  // namespace desktopcheck
