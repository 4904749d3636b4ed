// What the desktop checks ask the display directly, on the program's own connection to it (the
// one unit of the checks that includes X11 headers: their macros clash with the framework's
// names).
#pragma once

#include <cstdint>
#include <vector>

#include "rtl/System.h"
#include "rtl/Types.h"

using namespace korvan;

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
// Whether the display stacks the program's window titled `upper` in front of the one titled
// `lower` (by the windows the screen holds them in: a window manager's frames, if any); false
// when either is not shown.
bool StackedInFront(const String& upper, const String& lower);

// Where the display has the pointer (screen coordinates).
TPoint PointerPosition();

// The title of the program's window that the window titled `title` is marked as owned by for a
// window manager (WM_TRANSIENT_FOR); empty when none of the program's windows.
String OwnerTitle(const String& title);

// The X window of the program's window with the title; 0 when there is none.
unsigned long XWindowTitled(const String& title);

// A connection of its own to the display that sent an event to a window already gone: `window`
// (one of the library's, destroyed since), or one made and destroyed on this connection. The
// display answers with an error, handled (by the error handler installed then) when the
// connection is read: on Close, as when SDL2 closes its waking connection while it quits.
class TEventToGoneWindow {
 public:
  explicit TEventToGoneWindow(unsigned long window = 0);
  ~TEventToGoneWindow() { Close(); }
  void Close();

 private:
  void* display_ = nullptr;
};

// What another client does to a window of the program: destroys its X window, or asks it to
// close as a window manager's or a task bar's Close does (the client message WM_DELETE_WINDOW).
enum class TOtherClientAct { Destroy, AskToClose };

// Another client (a connection of its own, on a thread of its own) that acts on the next
// top-level window of the program to show, at least `width` x `height`, as soon as the display
// reports it: made (before the program shows it, and maybe before the library has finished
// making it: the display serves its clients' requests in turns), or, a window made before and
// hidden now, mapped again. Watches from its making to its end.
class TActOnTheNextWindowShown {
 public:
  TActOnTheNextWindowShown(TOtherClientAct act, int width, int height);
  ~TActOnTheNextWindowShown();
  TActOnTheNextWindowShown(const TActOnTheNextWindowShown&) = delete;
  TActOnTheNextWindowShown& operator=(const TActOnTheNextWindowShown&) = delete;
  // Whether it acted on one (the display has done it).
  bool Acted() const;

 private:
  struct TState;
  TState* state_;
};

// Acts on the X window from a connection of its own and returns once the display has done it:
// the program has read nothing about it yet.
void ActNowFromAnotherClient(TOtherClientAct act, unsigned long window);

// Gives the keyboard to the X window from a connection of its own (0: to no window), as a
// window manager or another program does, and returns once the display has done it.
void FocusFromAnotherClient(unsigned long window);

// The X window that has the keyboard (0: none, or it follows the pointer).
unsigned long KeyboardWindow();

// Whether a client holds the whole keyboard (an active grab): another client's grab fails.
bool KeyboardHeldByAClient();

// A window of another program, shown on the display while it lives: what a user switches to.
// It serves its own connection as a program does: a click on it gives it the keyboard (as a
// toolkit does on a bare display; under a window manager the window manager does too), and it
// counts the keys and clicks it gets.
class TOtherProgramWindow {
 public:
  TOtherProgramWindow();
  ~TOtherProgramWindow();
  TOtherProgramWindow(const TOtherProgramWindow&) = delete;
  TOtherProgramWindow& operator=(const TOtherProgramWindow&) = delete;
  unsigned long Id() const { return window_; }
  // Where it asked to be (a window manager may place it elsewhere).
  static TRect Asked() { return TRect(900, 600, 1100, 720); }
  // Where the display shows it (screen coordinates).
  TRect Shown() const;
  // The key presses and the button presses it got so far.
  int KeysTyped() const;
  int Clicks() const;

 private:
  struct TServing;
  void* display_ = nullptr;
  unsigned long window_ = 0;
  TServing* serving_ = nullptr;
};

// A window manager as openbox is while it starts (on a connection of its own): it takes over the
// mapping and placing of the screen's windows (SubstructureRedirect) at once, reads what the
// clients ask of it meanwhile (FinishStarting) and acts only on what it has read once something
// new comes to read (Serve): a request read while it started waits until then. It maps each
// window it is asked to (without a frame) and places it as asked.
class TStartingWindowManager {
 public:
  TStartingWindowManager();
  ~TStartingWindowManager();
  TStartingWindowManager(const TStartingWindowManager&) = delete;
  TStartingWindowManager& operator=(const TStartingWindowManager&) = delete;
  // Whether it took over (no other client manages the screen's windows).
  bool TookOver() const { return display_ != nullptr; }
  // Reads what came so far (a round trip) and acts on none of it.
  void FinishStarting();
  // Acts on all it has read once something new is there to read; nothing otherwise. To be
  // called again and again (the condition of a RunUntil).
  void Serve();

 private:
  void* display_ = nullptr;
};

// The program's own handler of X errors, installed over the one before (put back at the end),
// and a connection of the program's own to the display.
class TProgramXErrors {
 public:
  TProgramXErrors();
  ~TProgramXErrors();
  TProgramXErrors(const TProgramXErrors&) = delete;
  TProgramXErrors& operator=(const TProgramXErrors&) = delete;
  // Draws an error about a window of the program's own (made, destroyed, then mapped on its
  // connection) and answers how many errors the handler installed now passed to the program's.
  int ErrorsAboutOwnGoneWindow();
  // The errors the program's handler got so far.
  int Errors() const;
  // Whether the handler installed now is the program's.
  bool HandlerInstalled() const;

 private:
  void* display_ = nullptr;
  int (*before_)(void*, void*) = nullptr;
};

}  // namespace desktopcheck
