// Helpers of the desktop checks: GoogleTest cases named Sdl*.DISABLED_* that drive windows of the
// SDL2 backend with real input from xdotool. tests/support/desktop/run-desktop-checks.sh runs
// them on a virtual display of their own (CTest runs it for every test program that links
// these helpers).
//
// Input is sent in the background, one xdotool command after the other, so that the program
// keeps processing messages meanwhile (a modal loop may be running). A check never sleeps for
// luck: after input it waits for what the input does (RunUntil with the condition).
#pragma once

#include <functional>

#include "gdi/WinDef.h"
#include "rtl/System.h"
#include "rtl/Types.h"
#include "vcl/Graphics.h"

using namespace korvan;

namespace korvan { class TComponent; }
namespace korvan { class TControl; }
namespace korvan { class TCustomForm; }

namespace desktopcheck {

// Processes messages until the condition holds or the time (milliseconds) is up; returns whether
// it held (then also after a Sync). The time is only a bound for a check that fails:
// conditions that hold come sooner.
constexpr int kWait = 60000;
bool RunUntil(const std::function<bool()>& done, int ms = kWait);

// Makes the program take in every event the display has for it so far (one round trip): they
// become the program's own messages, not yet dispatched.
void TakeDisplayEvents();

// Makes the program take in and process every event the display has for it so far (one round
// trip). The windows the program just showed bring events of their own (mapped, focused,
// exposed); input that the display delivers while SDL has not yet seen them can be lost.
void Sync();

// Queues an xdotool command (its arguments), once the program has taken in what the display
// has for it. The commands run in the background, one after the other in the order queued;
// X delivers their input in that order too.
void Xdotool(const String& args);
// Runs an xdotool command at once and waits for it without processing anything meanwhile: input
// that comes while the program is busy. Queued commands must have run.
void XdotoolWhileBusy(const String& args);
// Whether every command queued so far has run.
bool InputSent();
// Queues the command and processes messages until every queued command has run.
void XdotoolAndWait(const String& args);

// Processes the messages that are there (input that arrived, painting) without waiting.
void Settle();

// "x y" of a point of a control on the screen.
String At(TControl* control, TPoint p);
String AtScreen(TPoint screen);
// The pointer moved to the point (a step beside it first: a pointer already there would bring
// no motion, and the program would not know where it is) and the left button clicked there.
void ClickAt(TControl* control, TPoint p);
void ClickAt(TPoint screen);

// Moves the real pointer to a screen point (queued).
void MoveTo(Integer x, Integer y);

// Moves the pointer to the point (a step beside it first) and presses the left button there;
// waits until the program has taken the press (its capture is set before the moves that
// follow arrive: input that arrives together goes to the windows it meets at once).
bool Press(TPoint screen);
// Moves the pointer (a button held) and lets the program take the move in before anything
// else comes (a drag may start on it, with windows of its own).
void MoveWhilePressed(TPoint screen);
// Releases the left button and waits until the program has taken the release.
bool Release();

// Presses the left button at (x1, y1), moves to (x2, y2) in five steps and releases there.
void DragOnScreen(Integer x1, Integer y1, Integer x2, Integer y2);

// The pointer moved to the point and the program left to see it there (hot tracking follows
// the pointer when the program is idle) before the click. Processes messages: not for a timer
// inside a modal loop.
void HoverAndClick(TPoint screen);

// Runs `act` once the condition holds, from a timer of `owner` (so also within a modal loop
// the program runs meanwhile, such as a dialog's).
void WhenTrue(TComponent* owner, std::function<bool()> condition, std::function<void()> act);
// Runs `act` once the form is shown at its place on the screen. A dialog's show hook runs
// before it is placed.
void WhenShown(TCustomForm* form, std::function<void()> act);

// The X window that shows a top-level window of the program (the SDL2 backend's).
unsigned long DisplayedWindowOf(HWND w);
// The xdotool command with which another client destroys the X window that shows a top-level
// window of the program ("windowclose <id>": an XDestroyWindow over a connection of its own).
String DestroyFromAnotherClient(HWND w);
// The first shown top-level window of a window class (a popup menu's: "TMenuWindow"); null when
// none is shown.
HWND ShownWindowOfClass(const String& name);

// What the display shows in a screen rectangle against what the form painted there (the part
// of the rectangle on the form): the pixels that differ, and whether one of them has the colour.
struct TDisplayed {
  int differing = 0;
  bool hasColor = false;
};
TDisplayed DisplayedOver(TCustomForm* form, const TRect& screen, TColor color = clNone);

// Ends the program with a message on standard error when it is not kicked in time: a check
// whose program blocks in a call that waits for the display (no timer, no RunUntil bound can
// end that) fails instead of hanging, and says what it was doing.
class THangWatch {
 public:
  explicit THangWatch(int seconds);
  ~THangWatch();
  THangWatch(const THangWatch&) = delete;
  THangWatch& operator=(const THangWatch&) = delete;
  // Starts the time again; `doing` is what the message tells.
  void Kick(const String& doing);

 private:
  struct TState;
  TState* state_;
};

}  // namespace desktopcheck
