// Internal state of the window manager, shared by the units of platform/user and by the
// backends. Other libraries use WinUser.h only.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "gdi/Gdi.h"
#include "gdi/Surface.h"
#include "user/Backend.h"
#include "user/WinUser.h"

namespace korvan {

struct TWindowClass {
  String name;
  WNDCLASS wc;
};

struct TScrollBarState {
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  bool shown = true;  // with the window style's bar bit
  UINT disabledArrows = ESB_ENABLE_BOTH;
};

constexpr uint32_t kWindowMagic = 0x57494E44;  // "WIND"

// A window's system menu: its entries (command, flags) in order.
struct HMENU__ {
  HMENU__();  // registers the menu as live (a freed menu's handle fails every call)
  ~HMENU__();
  HMENU__(const HMENU__&) = delete;
  HMENU__& operator=(const HMENU__&) = delete;
  struct TEntry {
    UINT command;
    UINT flags;
  };
  std::vector<TEntry> entries;
};

struct HWND__ {
  uint32_t magic = kWindowMagic;
  TWindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  TWindowHandler handler;  // AllocateHWnd windows
  String text;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // child: its parent; top-level: the desktop; message-only: root
  HWND owner = nullptr;
  std::vector<HWND> children;  // front (top of the z-order) first
  RECT rect;                   // parent's client coordinates (top-level: screen)
  RECT client;                 // window coordinates
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  std::vector<std::pair<String, HANDLE>> props;
  std::vector<uint8_t> extra;  // cbWndExtra bytes
  HRGN windowRgn = nullptr;    // window coordinates
  // Painting state: the update region in window coordinates.
  HRGN update = nullptr;
  bool erasePending = false;
  bool ncPaintPending = false;
  bool internalPaint = false;
  bool inPaint = false;
  bool redrawOff = false;  // WM_SETREDRAW FALSE
  bool destroying = false;
  bool messageOnly = false;
  bool isDesktop = false;
  bool everShown = false;
  bool minimized = false;
  bool maximized = false;
  RECT restoreRect;       // a maximized window's bounds before it was maximized (screen)
  bool ncActive = false;  // the caption is drawn active
  TScrollBarState hbar, vbar;
  std::unique_ptr<HMENU__> systemMenu;  // made by GetSystemMenu
  // Top-level windows only: the backing store and the native window.
  std::unique_ptr<TSurface> surface;
  bool hasNative = false;
  bool nativeModal = false;  // the window system was told that the window is modal
  bool presentPending = false;
  RECT dirty;  // window coordinates, pending presentation
};

namespace wm {

// Window validation: the object of a live window, or null.
HWND Valid(HWND wnd);
HWND Desktop();
HWND MessageRoot();
bool IsTopLevel(HWND w);  // parent is the desktop
// Raises a top-level window in the window system, and its owned windows (in their order)
// in front of it: without a window manager nothing else keeps them there.
void RaiseNative(HWND top);
HWND TopLevelOf(HWND w);  // the top-level window (or message-only root window) containing w
bool IsVisibleDeep(HWND w);
bool IsEnabledDeep(HWND w);
// Offsets: window origin of w in its top-level's window coordinates; in the screen.
POINT OriginInTop(HWND w);
POINT WindowOriginScreen(HWND w);
POINT ClientOriginScreen(HWND w);
RECT ClientRectInWindow(HWND w);
// Non-client metrics of a style.
RECT FrameInsets(DWORD style, DWORD exStyle, bool forClientCalc);
bool HasCaption(HWND w);
// The window under a screen point (asking WM_NCHITTEST), with its hit-test code.
HWND HitTestScreen(POINT screen, LRESULT* hit);

// Minimizes a top-level window or takes it out of the minimized state (telling the native
// window system unless the change came from there), with WM_SIZE; false when the window went.
bool SetMinimized(HWND w, bool minimized, bool tellBackend = true);

// Non-client area: default hit testing, frame drawing and mouse handling.
LRESULT NcHitTest(HWND w, POINT screen);
void NcPaint(HWND w);
bool NcMouseDown(HWND w, LRESULT hit, POINT screen);
// Scroll-bar parts in window coordinates.
RECT ScrollBarRect(HWND w, int bar);
void DrawScrollBar(HWND w, HDC windowDC, int bar);
// The horizontal wheel: whether a window or one of the windows it lies in (up to its top-level
// window) has a horizontal scroll bar, its own or a scroll-bar control among its children; and
// the wheel's steps sent as that bar's line left or right (positive delta: right). False when
// the window itself has none.
bool HasSidewaysScrollingOnTheWay(HWND w);
bool ScrollSideways(HWND w, int delta);
// Key messages without text of their own get characters from the key (headless input);
// a backend that reports text separately turns this off.
void SetSynthesizeCharsFromKeys(bool on);

// Regions (owned handles; free with DeleteObject).
HRGN RectRgn(const RECT& r);
HRGN EmptyRgn();
bool RgnEmpty(HRGN r);
// The part of w that may be painted, in its top-level's window coordinates.
HRGN VisibleRegion(HWND w, bool clientOnly, bool clipChildren);

// Window procedure calls, with the call-window-procedure hooks.
LRESULT Send(HWND w, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam);

// Painting.
// childFrames: the frames of children in the area need painting too (something that
// covered them went away).
void InvalidateWindowRegion(HWND w, HRGN rgnInWindow, bool erase, bool frame, bool children,
                            bool childFrames = false);
bool NeedsPaint(HWND w);
HWND FindWindowToPaint(HWND filter);
// A top-level window's surface keeps its pixels only as far as the screens could show them
// at once: a window larger than the screens keeps its top-left part (SurfaceBox, in window
// coordinates). EnsureSurface makes or resizes it and answers false when its memory cannot
// be had (the window then has no surface and draws nothing).
RECT SurfaceBox(HWND top);
bool EnsureSurface(HWND top);
// A window's surface was made anew or freed, or the window is being freed: the DCs drawing on
// it (held across a change that a handler made while they paint) draw on the new surface, or
// on nothing once the window is gone.
void SurfaceReplaced(HWND w, bool windowGone);
void MarkDirty(HWND top, const RECT& windowRect);
void PresentPending();
void PresentWindow(HWND top);
void PaintNcAndErase(HWND w, bool children);  // the RDW_ERASENOW part
void DrawDefaultFrame(HWND w, HDC windowDC);
TSurface& ScreenBuffer();
void RecomposeScreen();
bool ScreenOverlayActive();

// Queue.
// How mouse input was aimed when it came in. It is aimed again when it is taken, at the window
// that holds the mouse then (a press taken before it may have captured the mouse): input aimed
// at the window under the pointer keeps it while no window holds the mouse; input aimed at a
// window because it held the mouse, which no longer does, goes to the window under the pointer;
// input that found no window to take it (the pointer over none of ours, or over a disabled
// one) goes only to a window that holds the mouse by then.
enum class TMouseAim { kUnderPointer, kByCapture, kCaptureOnly };
void PostInput(const MSG& msg, int vk, bool down, TMouseAim aim = TMouseAim::kUnderPointer);
// Aims a mouse message anew (see TMouseAim); `keys` are the key flags of the time it came in.
// False when no window takes it.
bool AimMouseInput(MSG& m, TMouseAim aim, WPARAM keys);
// Whether the release of a mouse button waits in the input, not taken yet.
bool ReleaseWaits();
void RemoveMessagesFor(HWND w);
DWORD MessageTime();

// Focus, activation, capture.
void OnWindowHidden(HWND w);
void OnWindowDestroyed(HWND w);
void ActivateWindow(HWND top, WORD how);
bool CanActivate(HWND top);
void SetCaptureInternal(HWND w);
// A popup holds the keyboard (HoldKeyboard) and `asked` is none of the popups holding it: the
// last popup is asked to close instead (WM_NATIVECLOSE, posted), and the answer is true.
bool CloseHolderInstead(HWND asked);
// The window system moved, sized, minimized or unmapped a window of the program that holds no
// keyboard itself (a popup's owner): every popup holding the keyboard is asked to close
// (WM_NATIVECLOSE, posted), as on a click elsewhere.
void CloseHoldersOnNativeChange(HWND changed);
// Modal windows: a shown, enabled top-level window whose owner is disabled (its dialog).
bool IsModal(HWND top);
// The modal window in front of a disabled top-level window (its own dialog, or a dialog of a
// window it owns), or null.
HWND ModalWindowOf(HWND top);
// The window system gave the activation to a window disabled behind a modal one (a click on
// it, a window manager's activation): the modal window takes the activation and the keyboard.
// False when the window has no modal window.
bool HandToModalWindow(HWND top);
// Tells the backend which shown windows are modal now, where that changed.
void TellNativeModality();

// Timers and caret: what the queue calls.
// The time until the next timer or caret blink is due (ms, -1 none); fires caret blinks.
int NextTimerDue(uint64_t now);
bool TakeTimerMessage(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
void KillTimersOf(HWND w);
void CaretBlinkTick(uint64_t now);
int CaretNextBlink(uint64_t now);  // ms until the caret blinks, -1 when it does not
void CaretHideForPaint(HWND w);
void CaretRestoreAfterPaint(HWND w);
void CaretOnDestroy(HWND w);

// Hooks.
bool HasHooks(int kind);
LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam);

// Cursor: sends WM_SETCURSOR or applies the class cursor.
void UpdateCursorAt(POINT screen);

// The image of a cursor made from pixels (false for the standard cursors).
bool CursorImage(HCURSOR cursor, int* width, int* height, const uint32_t** pixels, POINT* hot);

// Keyboard state.
void SetAsyncKey(int vk, bool down);
void ApplySyncKey(int vk, bool down);
WPARAM MouseKeyFlags();

// Screen.
RECT ScreenRect();
RECT VirtualScreenRect();  // every monitor's bounds together
RECT WorkArea();

// Mouse tracking (TrackMouseEvent).
void MouseTrackingMove(HWND w, LRESULT hit);
// Windows changed under the pointer: the next look at the queue sends the window now under
// it a mouse move.
void MarkMouseStale();
void RefreshStaleMouse();

}  // namespace wm

}  // namespace korvan
