#pragma once

namespace korvan {

// Keeps the program alive when the X server refuses an event sent to a window that no longer
// exists (see XErrors.cpp). Installed before SDL2's video starts, see there.
void IgnoreXEventsToGoneWindows();

}  // namespace korvan
