// The one unit of the desktop checks that includes X11 headers (their macros clash with the
// framework's names).
#pragma once

namespace desktopcheck {

// A round trip on the program's own connection to the display (through any window SDL has):
// afterwards every event the display generated for the program so far is in its queue.
void DisplayRoundTrip();

}  // namespace desktopcheck
