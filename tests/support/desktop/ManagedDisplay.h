// What the desktop checks read of a window manager on the display (the checks of
// run-desktop-checks.sh --window-manager), on a connection of their own. With DisplayServer.cpp
// the units of the checks that include X11 headers (their macros clash with the framework's
// names).
#pragma once

#include "rtl/Types.h"

using namespace korvan;

namespace desktopcheck {

// What the display shows of one of the program's windows.
struct TManagedWindow {
  bool found = false;
  unsigned long id = 0;     // the X window (xdotool takes it)
  bool extentsSet = false;  // the window manager has taken the window in (its frame extents)
  int frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;  // _NET_FRAME_EXTENTS
  TRect outer;              // the outermost window it is shown in: the window manager's frame
  bool maximized = false;   // _NET_WM_STATE: maximized both ways
  bool hidden = false;      // _NET_WM_STATE: hidden (minimized)
  bool viewable = false;    // mapped and on the screen
  bool asksForNoFrame = false;  // _MOTIF_WM_HINTS: decorations given, none
  bool modal = false;       // _NET_WM_STATE: modal
  unsigned long transientFor = 0;  // WM_TRANSIENT_FOR: the window it is a dialog of (0: none)
};

// The X window with the identifier (desktopcheck::DisplayedWindowOf gives a window's).
TManagedWindow ManagedWindow(unsigned long id);

// Asks the window manager to maximize the window or to restore it, as a pager or a key of the
// window manager's own does (_NET_WM_STATE).
void AskToMaximize(unsigned long id, bool maximized);

// The window manager's work area (_NET_WORKAREA, the first desktop's); empty when it gives none.
TRect WorkArea();

// Holds the window manager stopped while it lives, as a machine busy with other work holds it
// back: what a client asks of it (the mapping of a window) waits until it goes on. Finds
// openbox by the process it names on the root window; Held() is false when there is none.
class TWindowManagerHeld {
 public:
  TWindowManagerHeld();
  ~TWindowManagerHeld();
  TWindowManagerHeld(const TWindowManagerHeld&) = delete;
  TWindowManagerHeld& operator=(const TWindowManagerHeld&) = delete;
  bool Held() const { return pid_ > 0; }

 private:
  int pid_ = 0;
};

// Keeps a strip at the bottom of the screen as a panel does (a dock window asking for it with a
// strut), so that the window manager's work area leaves it out; 0 takes it away.
void ReserveScreenBottom(int height);

}  // namespace desktopcheck
