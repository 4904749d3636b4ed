#pragma once

struct SDL_Window;
namespace korvan {

// Keeps the program alive when the X server answers that a window it uses no longer exists
// (see XErrors.cpp). Installed before SDL2's video starts, see there.
void IgnoreErrorsAboutGoneWindows();

// The program's windows, from their making to their destroying: drawing on one that another
// client destroyed may draw the first error about it (BadDrawable, not BadWindow).
void NoteProgramWindow(SDL_Window* window);
void ForgetProgramWindow(SDL_Window* window);

}  // namespace korvan
