// What the desktop checks ask the display directly, on the program's own connection to it (the
// one unit of the checks that includes X11 headers: their macros clash with the framework's
// names).
#pragma once

#include "rtl/System.h"
#include "rtl/Types.h"

namespace desktopcheck {

// A round trip: afterwards every event the display generated for the program so far is in its
// queue.
void DisplayRoundTrip();

// Where the display shows the program's window with the title (screen coordinates); false
// when there is none.
bool DisplayedBounds(const String& title, TRect& bounds);

// A connection of its own to the display that sent an event to a window already gone (made
// and destroyed on it). The display answers with an error, handled (by the program's error
// handler) when the connection is read: on Close, as when a library closes a connection of
// its own.
class TEventToGoneWindow {
 public:
  TEventToGoneWindow();
  ~TEventToGoneWindow() { Close(); }
  void Close();

 private:
  void* display_ = nullptr;
};

}  // namespace desktopcheck
