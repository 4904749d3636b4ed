// The interface between the window manager and the system that shows its windows: a
// headless backend for tests (backend/Headless.h) and an SDL2 backend for a real desktop
// (backend/Sdl.h). The window manager calls the backend; the backend reports input and
// window-system events back through the Input... functions below.
#pragma once

#include <vector>

#include "gdi/Surface.h"
#include "user/WinUser.h"

namespace korvan {

struct TMonitorInfo {
  RECT bounds;
  RECT work;
};

// What the backend needs to know about a top-level window.
struct TNativeWindowParams {
  RECT bounds;            // screen coordinates
  String title;
  bool framed = false;    // a normal application window (caption or sizing frame)
  bool activates = true;  // false: a popup that never takes activation
  bool topmost = false;
  // A sizing frame: the window system may resize and maximize the window (not smaller than
  // the minimum tracking size).
  bool resizable = false;
  bool maximized = false;  // shown maximized
  // Modal: shown while its owner is disabled (the owner's dialog, which a window manager
  // activates in the owner's place).
  bool modal = false;
  // The top-level window that owns it (null: none): a window manager keeps the window in
  // front of it.
  HWND owner = nullptr;
};


class TBackend {
 public:
  virtual ~TBackend() = default;

  // Native top-level windows. Create is called when the window is first shown.
  virtual void CreateNativeWindow(HWND wnd, const TNativeWindowParams& params) = 0;
  virtual void DestroyNativeWindow(HWND wnd) = 0;
  virtual void SetNativeBounds(HWND wnd, const RECT& bounds) = 0;
  virtual void ShowNativeWindow(HWND wnd, bool show, bool activate) = 0;
  virtual void SetNativeTitle(HWND wnd, const String& title) = 0;
  virtual void RaiseNativeWindow(HWND wnd) = 0;
  // The window was minimized or taken back from it (a maximized one stays maximized).
  // Puts the window in front of the others without activating it: an owned window that stays
  // in front of its owner when the owner was raised.
  virtual void StackNativeWindowInFront(HWND wnd) = 0;
  // The window was minimized or taken back from it. (A maximized window is only sized: its
  // bounds come through SetNativeBounds.)
  virtual void SetNativeMinimized(HWND wnd, bool minimized) = 0;
  // The window was maximized or restored from it. Called before its new bounds are set (they
  // come through SetNativeBounds): a window manager that maximizes windows places it itself.
  virtual void SetNativeMaximized(HWND wnd, bool maximized) = 0;
  // Whether a window manager moves and sizes the window on request (then a drag on its caption
  // or sizing frame is handed over to it).
  virtual bool NativeMovesAndSizes(HWND wnd) = 0;
  // Hands the move by the caption (HTCAPTION) or the size by the frame (HTLEFT ... HTBOTTOMRIGHT)
  // that the left button, still down, began at the screen point over to the window manager;
  // false when it could not (the button went up meanwhile).
  virtual bool BeginNativeMoveSize(HWND wnd, LRESULT hit, POINT screen) = 0;
  // Shows the pixels of a top-level window: pixels is the window's backing store, or the
  // screen framebuffer when something was drawn over the windows (then source is the
  // window's rectangle in it). dirty is in window coordinates.
  virtual void Present(HWND wnd, const TSurface& pixels, const RECT& source,
                       const RECT& dirty) = 0;

  // Blocks until input arrives or timeoutMs passes (-1: no timeout). Input found is
  // reported through the Input... functions before returning. Never busy-waits.
  virtual void WaitForEvents(int timeoutMs) = 0;
  // Reports input that has already arrived, without blocking.
  virtual void PollEvents() = 0;

  virtual void SetCursorImage(HCURSOR cursor) = 0;
  virtual void SetMouseCapture(bool captured) = 0;
  virtual void WarpMouse(POINT screen) = 0;

  virtual bool GetClipboardText(String& utf8) = 0;
  virtual void SetClipboardText(const String& utf8) = 0;

  // The monitors; the first one is the primary monitor.
  virtual std::vector<TMonitorInfo> Monitors() = 0;

  // MessageBeep: a sound of the given type (MB_ICON...), or nothing.
  virtual void Beep(UINT type) {}

  // A popup of the program holds the keyboard (HoldKeyboard) or no longer does: while it does,
  // the window system's own keys (a window manager's) come to the program.
  virtual void HoldNativeKeyboard(bool hold) {}
  // A shown window became modal (its owner was disabled) or no longer is (see
  // TNativeWindowParams::modal).
  virtual void SetNativeModal(HWND wnd, bool modal) {}
};

// The backend in use (null until one is installed). The caller keeps ownership.
TBackend* Backend();
void SetBackend(TBackend* backend);

// ---- what backends report ------------------------------------------------------------------

constexpr int kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2;

void InputMouseMove(POINT screen);
void InputMouseButton(int button, bool down, POINT screen);
void InputMouseWheel(int delta, POINT screen, bool horizontal = false);
// A key went down (repeat: held down) or up; vk is the virtual key code.
void InputKey(int vk, bool down, bool repeat = false);
// Text typed or committed by an input method (UTF-8). Text that belongs to the key just
// reported goes with it (TranslateMessage turns it into WM_CHAR); other text arrives as
// WM_CHAR messages of its own.
void InputText(const String& utf8);
// One character (UTF-8) typed as a user types it: a letter, digit or space through its key
// (Shift for a capital) with the text going with the key; anything else as text of its own.
void InputTypedCharacter(const String& ch);
// The input method's text being composed (UTF-8), not yet committed. The first one starts a
// composition in the focused window (WM_IME_STARTCOMPOSITION), each one reports the text
// (WM_IME_COMPOSITION with GCS_COMPSTR), and empty text ends it (WM_IME_ENDCOMPOSITION). Text
// committed while composing (InputText) arrives as WM_IME_COMPOSITION with GCS_RESULTSTR
// followed by the end; its default handling types each character as WM_IME_CHAR.
void InputComposition(const String& utf8);
// The native window system activated or deactivated one of our windows (null: another
// application became active).
void InputNativeActivate(HWND wnd);
void InputNativeClose(HWND wnd);
// The window system destroyed one of our windows' native windows (another client did): the
// native window is let go of (showing the window again makes a new one), and a window that was
// shown closes, as when the window system asks to close it.
void InputNativeDestroyed(HWND wnd);
void InputNativeMoved(HWND wnd, POINT screenTopLeft);
void InputNativeResized(HWND wnd, SIZE size);
void InputNativeExposed(HWND wnd);
// The native window system minimized one of our windows or took it back from being minimized
// (a task bar, for example).
void InputNativeMinimized(HWND wnd, bool minimized);
// The native window system maximized one of our windows or restored it (its new bounds come as
// moves and sizes).
void InputNativeMaximized(HWND wnd, bool maximized);
// The screen changed (size, work area or monitors).
void InputDisplayChanged();

}  // namespace korvan
