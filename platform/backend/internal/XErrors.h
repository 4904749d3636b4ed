#pragma once

struct SDL_Window;
namespace korvan {

// Keeps the program alive when the X server answers that a window of the library, or a
// resource the library made (a graphics context, a pixmap, a picture), no longer exists (see
// XErrors.cpp). Installed before SDL2's video starts, see there; every other error goes on to
// the handler that was there before.
void IgnoreErrorsAboutGoneWindows();
// Puts back the handler that was there before IgnoreErrorsAboutGoneWindows, once SDL2's video
// has quit; forgets the library's windows.
void PutBackXErrorHandler();

// The library's windows, from their making to their destroying: drawing on one that another
// client destroyed may draw the first error about it (BadDrawable, not BadWindow). The first
// also tells which connection is the library's, and so which resources it made.
void NoteProgramWindow(SDL_Window* window);
void ForgetProgramWindow(SDL_Window* window);

}  // namespace korvan
