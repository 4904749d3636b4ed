#pragma once

// Keeps the program alive when the X server refuses an event sent to a window that no longer
// exists (see XErrors.cpp). Installed once the SDL2 backend runs on X11.
void IgnoreXEventsToGoneWindows();
