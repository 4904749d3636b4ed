/*
 * Waits until the X server has handled everything sent on the program's connection, reached
 * through the first SDL window found; without an X11 window it does nothing.
 */
#include "tests/support/desktop/DisplayRoundTrip.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace desktopcheck {

void DisplayRoundTrip() {
  SDL_Window* any = SDL_GetKeyboardFocus();
  if (!any) any = SDL_GetMouseFocus();
  for (Uint32 id = 1; !any && id < 4096; ++id) any = SDL_GetWindowFromID(id);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!any || !SDL_GetWindowWMInfo(any, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSync(info.info.x11.display, False);
}

}  // namespace desktopcheck
