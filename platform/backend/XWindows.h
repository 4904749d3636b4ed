// What the SDL2 backend asks of X11 directly, for which SDL2 has no call. Without effect for
// windows of another video driver.
#pragma once

struct SDL_Window;

// A window manager keeps `window` in front of `owner` (the window's WM_TRANSIENT_FOR).
void SetXTransientFor(SDL_Window* window, SDL_Window* owner);
// Raises the window in the X stacking order without activating it.
void RaiseXWindow(SDL_Window* window);
