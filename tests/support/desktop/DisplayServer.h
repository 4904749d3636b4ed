// What the desktop checks ask the display directly, on the program's own connection to it (the
// one unit of the checks that includes X11 headers: their macros clash with the framework's
// names).
#pragma once

#include <cstdint>
#include <vector>

#include "rtl/System.h"
#include "rtl/Types.h"

namespace desktopcheck {

// A round trip: afterwards every event the display generated for the program so far is in its
// queue.
void DisplayRoundTrip();

// Where the display shows the program's window with the title (screen coordinates); false
// when there is none.
bool DisplayedBounds(const String& title, TRect& bounds);

// What the display shows in a rectangle of the screen (whatever window is there), row by row,
// as 0x00RRGGBB; false when it cannot be read.
bool DisplayedPixels(const TRect& screen, std::vector<uint32_t>& pixels);

}  // namespace desktopcheck
