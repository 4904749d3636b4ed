// What the SDL2 backend asks of an X11 window manager itself, where SDL2 has no call for it:
// the hint that asks for no frame, whether a window manager runs that moves, sizes and
// maximizes windows on request, whether it shows a window maximized, moves and sizes run by it,
// and which window an owned window stays in front of.
#pragma once

#include "gdi/WinDef.h"

struct SDL_Window;
struct SDL_SysWMmsg;
namespace korvan {

// Names the atom of the hint that asks a window manager for no frame (_MOTIF_WM_HINTS) on the
// display, once SDL2's video runs and before its first window. SDL2 sets that hint on a
// borderless window only when the display knows the atom already: on a display where no client
// has named it yet, SDL2 sets none, and a window manager started after the program framed every
// window with a caption of its own above the program's.
void NameNoFrameHint();

// Whether a window manager runs on the window's display that moves and sizes windows when
// asked (_NET_WM_MOVERESIZE) and keeps their maximized state (_NET_WM_STATE).
bool WindowManagerRuns(SDL_Window* window);

// Whether the window manager shows the window maximized both ways (_NET_WM_STATE).
bool ShownMaximized(SDL_Window* window);

// Asks the window manager to maximize a mapped window both ways or to restore it
// (_NET_WM_STATE); false when the window is not mapped (then the state is the window's own
// property, which SDL2 sets). SDL2's own call also marks the window maximized at once, so that
// the window manager's answer no longer reaches the program as a change.
bool AskToMaximize(SDL_Window* window, bool maximized);

// Where the window is on the screen now. SDL2 reports a move by a window manager that keeps the
// window in a frame of its own only when the window manager tells it with an event of its own,
// which some do not when they also size the window (openbox restoring a maximized window).
bool ScreenPosition(SDL_Window* window, POINT& at);

// Asks the window manager to run the move or size that a press of the left button began at the
// screen point on the hit-test area (the caption, a sizing edge or corner; false for any other),
// if the button is still down (false otherwise: the
// window manager would take the pointer after the release and move the window until the next
// click). The pointer is let go first; SDL2 is told of a release, as the real one goes to the
// window manager (SDL2 would take the next press for none while it holds the button down).
bool AskToMoveOrSize(SDL_Window* window, LRESULT hit, POINT screen);

// A window manager keeps `window` in front of `owner` (the window's WM_TRANSIENT_FOR).
void SetXTransientFor(SDL_Window* window, SDL_Window* owner);

// Marks the window modal for the window it is transient for (_NET_WM_STATE_MODAL), or no
// longer: a window manager then activates it in that window's place. Before the window is
// mapped (or without a window manager) in the window's own property, after that by asking the
// window manager.
void SetXModal(SDL_Window* window, bool modal);

// Grabs the whole keyboard for the program through the window (a window of the program's that is
// shown): keys meant for the program's windows reach them as before, and no other client (a
// window manager's own keys among them) gets any until it is let go. False when it could not.
bool GrabXKeyboard(SDL_Window* window);
// Lets go of a keyboard grabbed through any window of the display the window is on.
void UngrabXKeyboard(SDL_Window* window);

// The X window that has the keyboard on the display that the window is on; 0 when it goes to no
// window (the X input focus is None, the root window, or follows the pointer) or for another video
// driver.
unsigned long XKeyboardWindow(SDL_Window* window);

// Raises the window in the X stacking order without activating it.
void RaiseXWindow(SDL_Window* window);

// The window's X window; 0 when it has none (another video driver).
unsigned long XWindowOf(SDL_Window* window);
// SDL2's connection to the display that the window is on (a Display*); nullptr when none.
void* XDisplayOf(SDL_Window* window);

// Whether the window's X window still exists: another client may have destroyed it. Asks the
// display (a round trip); true for a window of another video driver.
bool XWindowExists(SDL_Window* window);

// Puts a report of the window's unmapping in front of the events SDL reads. For a window another
// client destroyed that SDL takes for shown: SDL's destroying of a window hides it first and
// waits for that report, which the display sent once, maybe read already. (SDL may take a window
// gone for shown again: what the display answers about it is an error, and SDL reads the window's
// state from the answer all the same.) Left unread, SDL drops it once the window is destroyed.
void QueueUnmapOfGoneWindow(SDL_Window* window);

// Puts a report of the window's mapping in front of the events SDL reads, before SDL shows a
// hidden window: SDL's showing waits for that report, which never comes for a window another
// client destroys meanwhile (under a window manager, until the window manager maps the window,
// which may be long after). The display's own report comes later, for a window shown already.
void QueueMapOfWindow(SDL_Window* window);

// Whether the window's X window is mapped (for a window manager: it has shown it, or holds it
// minimized); true for a window of another video driver. Asks the display (a round trip).
bool XWindowMapped(SDL_Window* window);

// Asks the display again to map the window: under a window manager a request to it, which wakes
// a window manager that holds an earlier one unread (see MapAgainWhenUnmapped in Sdl.cpp).
void MapXWindowAgain(SDL_Window* window);

// The X window that a window-system event reports mapped (MapNotify); 0 for any other.
unsigned long MappedXWindow(const SDL_SysWMmsg* message);

// The X window that a window-system event reports destroyed (DestroyNotify); 0 for any other.
unsigned long DestroyedXWindow(const SDL_SysWMmsg* message);

}  // namespace korvan
