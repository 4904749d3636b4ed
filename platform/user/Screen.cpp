// The backend in use, screen and monitors, system parameters, and the window-system events
// that backends report.
#include <algorithm>

#include "user/WinInternal.h"

namespace korvan {

// A handle is the address of a slot in TScreenState::monitors, and index is that slot's place in
// the list MonitorList returns. The slot outlives the monitor it stands for, so an old handle
// stays a readable pointer after the list shrinks.
struct HMONITOR__ {
  int index = 0;
};

namespace {

struct TScreenState {
  TBackend* backend = nullptr;
  HMONITOR__ monitors[16];
  bool workAreaSet = false;
  RECT workArea;
  UINT wheelLines = 3;
  UINT wheelChars = 3;
  UINT hoverWidth = 4, hoverHeight = 4, hoverTime = 400;
  bool dragFullWindows = true;
};

// The slot indexes are written again on each call, always with the same values, so any handle
// taken from here already carries its index.
TScreenState& S() {
  static TScreenState s;
  for (int i = 0; i < 16; ++i) s.monitors[i].index = i;
  return s;
}

// Asks the backend afresh on each call and returns between 1 and 16 entries. Callers rely on both
// ends: entry 0 is read unchecked as the primary monitor, and each index must have a slot in
// monitors.
std::vector<TMonitorInfo> MonitorList() {
  std::vector<TMonitorInfo> v;
  if (S().backend) v = S().backend->Monitors();
  if (v.empty()) v.push_back({RECT{0, 0, 1280, 800}, RECT{0, 0, 1280, 770}});
  if (v.size() > 16) v.resize(16);
  // An area set through SPI_SETWORKAREA replaces the primary monitor's only, and keeps doing so
  // when the display changes.
  if (S().workAreaSet) v[0].work = S().workArea;
  return v;
}

void ApplyScreenMetrics() {
  RECT r = wm::ScreenRect();
  SetSystemMetric(SM_CXSCREEN, r.Width());
  SetSystemMetric(SM_CYSCREEN, r.Height());
  HWND d = wm::Desktop();
  d->rect = r;
  d->client = {0, 0, r.Width(), r.Height()};
}

// The flags matter only when no monitor contains the point. Any value other than the two tested
// here means nearest.
HMONITOR Nearest(POINT p, DWORD flags) {
  auto v = MonitorList();
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].bounds.Contains(p)) return &S().monitors[i];
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return &S().monitors[0];
  long best = -1;
  size_t bi = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const RECT& b = v[i].bounds;
    // Distance to the closest column inside the monitor, 0 when the point is level with it. Right
    // is exclusive, hence the + 1: with bounds 0 to 1280, X = 1279 gives 0, X = 1280 gives 1 and X
    // = -5 gives 5.
    long dx = p.X < b.Left ? b.Left - p.X : p.X >= b.Right ? p.X - b.Right + 1 : 0;
    long dy = p.Y < b.Top ? b.Top - p.Y : p.Y >= b.Bottom ? p.Y - b.Bottom + 1 : 0;
    long d = dx * dx + dy * dy;
    // Squared distances order the same way as real ones, so no root is needed. On a tie the lower
    // index wins.
    if (best < 0 || d < best) best = d, bi = i;
  }
  return &S().monitors[bi];
}

}  // namespace

TBackend* Backend() { return S().backend; }

void SetBackend(TBackend* backend) {
  S().backend = backend;
  ApplyScreenMetrics();
}

namespace wm {
RECT ScreenRect() { return MonitorList()[0].bounds; }
// Left and Top can be negative: a primary at 0 to 1280 with a monitor at -1024 to 0 on its left
// gives Left = -1024 and a width of 2304.
RECT VirtualScreenRect() {
  RECT all{};
  for (const TMonitorInfo& m : MonitorList()) UnionRect(&all, &all, &m.bounds);
  return all;
}
RECT WorkArea() { return MonitorList()[0].work; }
}  // namespace wm

HMONITOR MonitorFromPoint(POINT p, DWORD flags) { return Nearest(p, flags); }

// Picks the monitor with the largest overlap, the first one on a tie. A rectangle from X = 1200 to
// 1500 over monitors meeting at 1280 has 80 columns on the first and 220 on the second, so the
// second wins.
HMONITOR MonitorFromRect(const RECT* r, DWORD flags) {
  if (!r) return nullptr;
  auto v = MonitorList();
  long bestArea = 0;
  int bi = -1;
  for (size_t i = 0; i < v.size(); ++i) {
    RECT inter;
    if (IntersectRect(&inter, r, &v[i].bounds)) {
      long a = long(inter.Width()) * inter.Height();
      if (a > bestArea) bestArea = a, bi = int(i);
    }
  }
  if (bi >= 0) return &S().monitors[bi];
  // An empty rectangle also ends here, as a zero area never beats bestArea. The centre then
  // decides, and flags apply only if it lies on no monitor.
  return Nearest({(r->Left + r->Right) / 2, (r->Top + r->Bottom) / 2}, flags);
}

HMONITOR MonitorFromWindow(HWND wnd, DWORD flags) {
  RECT r;
  // Without a window rectangle there is nothing to measure from, so nearest also means the primary
  // monitor.
  if (!GetWindowRect(wnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : &S().monitors[0];
  return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  if (!monitor || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  auto v = MonitorList();
  // The address is tested before index is read, so a pointer outside the array isn't followed. The
  // index test turns down a handle whose monitor has since gone.
  if (monitor < &S().monitors[0] || monitor >= &S().monitors[16] || size_t(monitor->index) >= v.size())
    return FALSE;
  info->rcMonitor = v[size_t(monitor->index)].bounds;
  info->rcWork = v[size_t(monitor->index)].work;
  info->dwFlags = monitor->index == 0 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

namespace {
// Clearing the structure first also ends the face name, since the loop doesn't copy the closing
// zero.
void DefaultFont(LOGFONT& lf, bool bold) {
  lf = LOGFONT{};
  lf.lfHeight = -11;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  const char* name = "MS Sans Serif";
  for (int i = 0; name[i]; ++i) lf.lfFaceName[i] = name[i];
}

// T sets how many bytes are written to the caller's variable. That is why callers name it where
// the value has another type: dragFullWindows is a bool but must fill a whole BOOL.
template <class T>
bool Put(void* pv, T value) {
  if (!pv) return false;
  *static_cast<T*>(pv) = value;
  return true;
}
}  // namespace

BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pv, UINT winIni) {
  auto& s = S();
  bool ok = true;
  bool changed = false;
  switch (action) {
    case SPI_GETWORKAREA: ok = Put(pv, wm::WorkArea()); break;
    case SPI_SETWORKAREA:
      if (pv) {
        s.workArea = *static_cast<RECT*>(pv);
        s.workAreaSet = true;
      } else {
        // A null pointer drops the override, and the backend's own work area shows again.
        s.workAreaSet = false;
      }
      changed = true;
      break;
    case SPI_GETWHEELSCROLLLINES: ok = Put(pv, s.wheelLines); break;
    case SPI_SETWHEELSCROLLLINES: s.wheelLines = uiParam; changed = true; break;
    case SPI_GETWHEELSCROLLCHARS: ok = Put(pv, s.wheelChars); break;
    case SPI_SETWHEELSCROLLCHARS: s.wheelChars = uiParam; changed = true; break;
    case SPI_SETDOUBLECLICKTIME: SetDoubleClickTime(uiParam); changed = true; break;
    case SPI_SETDOUBLECLKWIDTH: SetSystemMetric(SM_CXDOUBLECLK, int(uiParam)); changed = true; break;
    case SPI_SETDOUBLECLKHEIGHT: SetSystemMetric(SM_CYDOUBLECLK, int(uiParam)); changed = true; break;
    case SPI_GETMOUSEHOVERWIDTH: ok = Put(pv, s.hoverWidth); break;
    case SPI_GETMOUSEHOVERHEIGHT: ok = Put(pv, s.hoverHeight); break;
    case SPI_GETMOUSEHOVERTIME: ok = Put(pv, s.hoverTime); break;
    case SPI_GETDRAGFULLWINDOWS: ok = Put<BOOL>(pv, s.dragFullWindows); break;
    case SPI_GETKEYBOARDDELAY: ok = Put<int>(pv, 1); break;
    case SPI_GETKEYBOARDSPEED: ok = Put<DWORD>(pv, 31); break;
    case SPI_GETMENUSHOWDELAY: ok = Put<DWORD>(pv, 400); break;
    case SPI_GETBORDER: ok = Put<int>(pv, 1); break;
    case SPI_GETCARETWIDTH: ok = Put<DWORD>(pv, 1); break;
    case SPI_GETBEEP:
    case SPI_GETDROPSHADOW:
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETHOTTRACKING:
    case SPI_GETUIEFFECTS:
    case SPI_GETKEYBOARDCUES:
      // TRUE for the four actions named here, FALSE for SPI_GETBEEP and SPI_GETDROPSHADOW.
      ok = Put<BOOL>(pv, action == SPI_GETGRADIENTCAPTIONS || action == SPI_GETHOTTRACKING ||
                             action == SPI_GETUIEFFECTS || action == SPI_GETKEYBOARDCUES);
      break;
    case SPI_GETFLATMENU:
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
    case SPI_GETCURSORSHADOW:
    case SPI_GETSCREENSAVEACTIVE:
    case SPI_GETFONTSMOOTHING:
      ok = Put<BOOL>(pv, action == SPI_GETFONTSMOOTHING);
      break;
    case SPI_GETHIGHCONTRAST:
      ok = false;
      break;
    case SPI_GETICONTITLELOGFONT: {
      if (!pv) return FALSE;
      DefaultFont(*static_cast<LOGFONT*>(pv), false);
      break;
    }
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICS*>(pv);
      // The size must match exactly, while GetMonitorInfo also accepts a larger structure.
      if (!m || m->cbSize != sizeof(NONCLIENTMETRICS)) return FALSE;
      m->iBorderWidth = 1;
      m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
      m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
      m->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
      m->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
      DefaultFont(m->lfCaptionFont, true);
      m->iSmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
      m->iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION) - 1;
      DefaultFont(m->lfSmCaptionFont, true);
      m->iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
      m->iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
      DefaultFont(m->lfMenuFont, false);
      DefaultFont(m->lfStatusFont, false);
      DefaultFont(m->lfMessageFont, false);
      break;
    }
    case SPI_SETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICS*>(pv);
      if (!m) return FALSE;
      SetSystemMetric(SM_CXVSCROLL, m->iScrollWidth);
      SetSystemMetric(SM_CYHSCROLL, m->iScrollHeight);
      changed = true;
      break;
    }
    default:
      return FALSE;
  }
  if (!ok) return FALSE;
  // Sent after the new value is stored, so a window that asks again on WM_SETTINGCHANGE reads the
  // new one.
  if (changed && (winIni & SPIF_SENDCHANGE)) BroadcastSystemChange(WM_SETTINGCHANGE, action, 0);
  return TRUE;
}

BOOL MessageBeep(UINT type) {
  if (TBackend* backend = Backend()) backend->Beep(type);
  return TRUE;
}

// ---- window-system events ------------------------------------------------------------------

void InputNativeClose(HWND wnd) {
  // A window hidden meanwhile has nothing to close. A shown one ends as if closed, not by its
  // own close command: closed by that, a drop-down would pass it on to the form it drops down
  // from (WM_NATIVECLOSE).
  // While a popup holds the keyboard, the popup closes instead, and nothing else.
  HWND w = wm::Valid(wnd);
  // CloseHolderInstead comes last because it can close a popup: a report for a stale or hidden
  // window must leave popups alone.
  if (w && (w->style & WS_VISIBLE) && !wm::CloseHolderInstead(w)) PostMessage(w, WM_NATIVECLOSE, NATIVECLOSE_ASKED, 0);
}

void InputNativeDestroyed(HWND wnd) {
  HWND w = wm::Valid(wnd);
  if (!w || !w->hasNative) return;
  // Cleared before the backend is called, so a second report for the same window, even one
  // arriving during that call, returns at the test above.
  w->hasNative = false;
  if (Backend()) Backend()->DestroyNativeWindow(w);
  if (!(w->style & WS_VISIBLE)) return;
  // Out of sight at once: the activation, the keyboard focus and the mouse capture it held move
  // on now, as from a window hidden (a drop-down then closes as on a click elsewhere; closed by
  // its close command instead, it would pass that close on to the form it drops down from).
  wm::OnWindowHidden(w);
  // A window still shown then ends as if closed (WM_NATIVECLOSE).
  if (wm::Valid(w) && (w->style & WS_VISIBLE)) PostMessage(w, WM_NATIVECLOSE, NATIVECLOSE_GONE, 0);
}

// A window the window system moves, sizes, minimizes or unmaps takes the popups open with it
// (wm::CloseHoldersOnNativeChange).
void InputNativeMoved(HWND wnd, POINT p) {
  HWND w = wm::Valid(wnd);
  // A report of the position already held ends here, before it could close popups.
  if (!w || (w->rect.Left == p.X && w->rect.Top == p.Y)) return;
  wm::CloseHoldersOnNativeChange(w);
  SetWindowPos(w, nullptr, p.X, p.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void InputNativeResized(HWND wnd, SIZE size) {
  HWND w = wm::Valid(wnd);
  // The size is compared with the whole window rectangle, so it includes the frame, not just the
  // client area.
  if (!w || (w->rect.Width() == size.cx && w->rect.Height() == size.cy)) return;
  wm::CloseHoldersOnNativeChange(w);
  SetWindowPos(w, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void InputNativeExposed(HWND wnd) {
  HWND w = wm::Valid(wnd);
  if (!w || !w->surface) return;
  // The dirty area is relative to the window, so it starts at 0, 0 wherever the window stands on
  // the screen.
  wm::MarkDirty(w, RECT{0, 0, w->rect.Width(), w->rect.Height()});
  wm::PresentWindow(w);
}

void InputNativeMinimized(HWND wnd, bool minimized) {
  HWND w = wm::Valid(wnd);
  if (!w || !wm::IsTopLevel(w)) return;
  // Only the step into the minimized state closes popups; a restore or a repeated report doesn't.
  if (minimized && !w->minimized) wm::CloseHoldersOnNativeChange(w);
  wm::SetMinimized(w, minimized, false);
}

void InputNativeMaximized(HWND wnd, bool maximized) {
  HWND w = wm::Valid(wnd);
  if (!w || !wm::IsTopLevel(w) || w->maximized == maximized) return;
  // The window system places the window itself (its moves and sizes come on their own): only
  // the state changes here, as the caption's buttons, hit testing and the form see it.
  if (maximized) w->restoreRect = w->rect;
  w->maximized = maximized;
  // The handler may destroy the window, so it is looked up again before its frame is painted.
  wm::Send(w, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
           MAKELPARAM(WORD(w->client.Width()), WORD(w->client.Height())));
  if (wm::Valid(w) && (w->style & WS_VISIBLE)) wm::NcPaint(w);
}

// The metrics and the desktop window take the new size before the broadcast, so handlers see it.
// For 1280 by 800 the low word carries 1280 and the high word 800.
void InputDisplayChanged() {
  ApplyScreenMetrics();
  wm::RecomposeScreen();
  RECT r = wm::ScreenRect();
  BroadcastSystemChange(WM_DISPLAYCHANGE, 32, MAKELPARAM(WORD(r.Width()), WORD(r.Height())));
}

}  // namespace korvan
