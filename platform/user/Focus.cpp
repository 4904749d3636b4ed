// Keyboard focus and window activation, the popups that hold the keyboard, modal windows.
#include <algorithm>

#include "user/WinInternal.h"

namespace korvan {

namespace {

struct TFocusState {
  HWND focus = nullptr;
  HWND active = nullptr;
  bool appActive = false;
  // The popups holding the keyboard (HoldKeyboard), the last one holding it now.
  std::vector<HWND> holders;
};

TFocusState& F() {
  static TFocusState s;
  return s;
}

bool InTree(HWND root, HWND w) { return w && (w == root || IsChild(root, w)); }

// A popup hidden or gone holds the keyboard no longer; the last one gone lets the window system
// have its keys again.
void DropHolder(HWND w) {
  auto& h = F().holders;
  if (std::find(h.begin(), h.end(), w) == h.end()) return;
  h.erase(std::remove(h.begin(), h.end(), w), h.end());
  if (h.empty() && Backend()) Backend()->HoldNativeKeyboard(false);
}

void SendActivateApp(bool active, HWND except) {
  std::vector<HWND> tops = wm::Desktop()->children;
  for (HWND t : tops)
    if (wm::Valid(t) && t != except) wm::Send(t, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

// The window to activate when `gone` stops being active: its owner when that can be, else
// the frontmost visible window that can.
HWND NextToActivate(HWND gone) {
  HWND o = gone ? gone->owner : nullptr;
  if (o && wm::Valid(o) && (o->style & WS_VISIBLE) && wm::CanActivate(o)) return o;
  for (HWND t : wm::Desktop()->children)
    if (t != gone && (t->style & WS_VISIBLE) && wm::CanActivate(t)) return t;
  return nullptr;
}

}  // namespace

namespace wm {

bool CanActivate(HWND top) {
  if (!top || !IsTopLevel(top) || top->messageOnly) return false;
  if (top->exStyle & WS_EX_NOACTIVATE) return false;
  if (top->style & WS_CHILD) return false;  // a child-style window without parent
  if (top->style & WS_DISABLED) return false;
  // A window on its way out (its owned windows go first) is not activated again.
  if (top->destroying) return false;
  return true;
}

void ActivateWindow(HWND top, WORD how) {
  auto& s = F();
  HWND old = Valid(s.active);
  if (old == top) return;
  if (top && (top->style & WS_VISIBLE) && !(top->exStyle & WS_EX_TOPMOST)) {
    HWND front = nullptr;
    for (HWND t : Desktop()->children)
      if (!(t->exStyle & WS_EX_TOPMOST) && (t->style & WS_VISIBLE)) {
        front = t;
        break;
      }
    if (front != top) SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  s.active = top;
  if (old) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    if (Valid(old)) Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(top));
  }
  if (!top) {
    HWND f = Valid(s.focus);
    if (f) {
      s.focus = nullptr;
      Send(f, WM_KILLFOCUS, 0, 0);
    }
    if (s.appActive) {
      s.appActive = false;
      SendActivateApp(false, nullptr);
    }
    return;
  }
  if (!s.appActive) {
    s.appActive = true;
    SendActivateApp(true, nullptr);
  }
  if (!Valid(top) || s.active != top) return;
  Send(top, WM_NCACTIVATE, TRUE, 0);
  if (!Valid(top) || s.active != top) return;
  Send(top, WM_ACTIVATE, MAKEWPARAM(how, top->minimized ? 1 : 0), reinterpret_cast<LPARAM>(old));
  if (!Valid(top) || s.active != top) return;
  // The focus may not stay in a window that is no longer active.
  HWND f = Valid(s.focus);
  if (f && !InTree(top, f)) {
    s.focus = nullptr;
    Send(f, WM_KILLFOCUS, 0, 0);
  }
  RaiseNative(top);
}

void OnWindowHidden(HWND w) {
  auto& s = F();
  DropHolder(w);
  if (Valid(s.active) && InTree(w, s.active)) {
    HWND next = NextToActivate(s.active);
    ActivateWindow(next, WA_ACTIVE);
  }
  if (Valid(s.focus) && IsTopLevel(w) && InTree(w, s.focus)) {
    HWND f = s.focus;
    s.focus = nullptr;
    Send(f, WM_KILLFOCUS, 0, 0);
  }
  HWND cap = GetCapture();
  if (cap && InTree(w, cap)) ReleaseCapture();
}

void OnWindowDestroyed(HWND w) {
  auto& s = F();
  DropHolder(w);
  HWND cap = GetCapture();
  if (cap && InTree(w, cap)) ReleaseCapture();
  if (Valid(s.focus) && InTree(w, s.focus)) {
    // Focus goes back to the parent when it still lives; else nowhere.
    HWND f = s.focus;
    s.focus = nullptr;
    Send(f, WM_KILLFOCUS, 0, 0);
  }
  if (Valid(s.active) && InTree(w, s.active)) {
    HWND next = NextToActivate(s.active);
    ActivateWindow(next, WA_ACTIVE);
  }
}

bool CloseHolderInstead(HWND asked) {
  HWND holder = GetKeyboardHolder();
  const auto& h = F().holders;
  if (!holder || std::find(h.begin(), h.end(), asked) != h.end()) return false;
  PostMessage(holder, WM_NATIVECLOSE, NATIVECLOSE_ASKED, 0);
  return true;
}

void CloseHoldersOnNativeChange(HWND changed) {
  const std::vector<HWND> holders = F().holders;
  if (std::find(holders.begin(), holders.end(), changed) != holders.end()) return;
  for (HWND h : holders) PostMessage(h, WM_NATIVECLOSE, NATIVECLOSE_ASKED, 0);
}

bool IsModal(HWND top) {
  if (!top || !IsTopLevel(top) || !(top->style & WS_VISIBLE) || !CanActivate(top)) return false;
  HWND owner = Valid(top->owner);
  return owner && (owner->style & WS_DISABLED);
}

HWND ModalWindowOf(HWND top) {
  if (!Valid(top) || !(top->style & WS_DISABLED)) return nullptr;
  // Modal loops nest: the frontmost modal window runs the innermost one.
  for (HWND t : Desktop()->children)
    if (IsModal(t)) return t;
  return nullptr;
}

bool HandToModalWindow(HWND top) {
  HWND modal = ModalWindowOf(top);
  if (!modal) return false;
  // Active for the program already (the window system took the keyboard elsewhere meanwhile),
  // the window system is told again.
  if (Valid(F().active) == modal) RaiseNative(modal);
  else ActivateWindow(modal, WA_ACTIVE);
  return true;
}

void TellNativeModality() {
  if (!Backend()) return;
  for (HWND t : std::vector<HWND>(Desktop()->children)) {
    if (!Valid(t) || !t->hasNative || !(t->style & WS_VISIBLE)) continue;
    const bool modal = IsModal(t);
    if (modal == t->nativeModal) continue;
    t->nativeModal = modal;
    Backend()->SetNativeModal(t, modal);
  }
}

}  // namespace wm

BOOL HoldKeyboard(HWND popup) {
  HWND w = wm::Valid(popup);
  if (!w || !wm::IsTopLevel(w) || !(w->style & WS_VISIBLE)) return FALSE;
  auto& h = F().holders;
  if (std::find(h.begin(), h.end(), w) != h.end()) return TRUE;
  h.push_back(w);
  if (h.size() == 1 && Backend()) Backend()->HoldNativeKeyboard(true);
  return TRUE;
}

HWND GetKeyboardHolder() {
  const auto& h = F().holders;
  return h.empty() ? nullptr : wm::Valid(h.back());
}

HWND SetFocus(HWND wnd) {
  auto& s = F();
  HWND old = wm::Valid(s.focus);
  if (!wnd) {
    if (old) {
      s.focus = nullptr;
      wm::Send(old, WM_KILLFOCUS, 0, 0);
    }
    return old;
  }
  HWND w = wm::Valid(wnd);
  if (!w || w->messageOnly || !wm::IsEnabledDeep(w)) return nullptr;
  if (w == old) return old;
  HWND top = wm::TopLevelOf(w);
  if (top != wm::Valid(s.active)) {
    if (!wm::CanActivate(top)) {
      // Non-activating windows (popups) may still take the keyboard focus.
    } else {
      wm::ActivateWindow(top, WA_ACTIVE);
      if (!wm::Valid(w)) return old;
      if (wm::Valid(s.focus) == w) return old;
      old = wm::Valid(s.focus);
    }
  }
  if (old) {
    wm::Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w), 0);
    if (!wm::Valid(w)) return old;
  }
  s.focus = w;
  wm::Send(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(wm::Valid(old)), 0);
  return old;
}

HWND GetFocus() {
  auto& s = F();
  if (s.focus && !wm::Valid(s.focus)) s.focus = nullptr;
  return s.focus;
}

HWND SetActiveWindow(HWND wnd) {
  auto& s = F();
  HWND old = wm::Valid(s.active);
  HWND w = wm::Valid(wnd);
  if (!w) return old;
  HWND top = wm::TopLevelOf(w);
  if (!wm::CanActivate(top)) return old;
  wm::ActivateWindow(top, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() {
  auto& s = F();
  if (s.active && !wm::Valid(s.active)) s.active = nullptr;
  return s.active;
}

BOOL SetForegroundWindow(HWND wnd) { return SetActiveWindow(wnd) != nullptr || GetActiveWindow() == wnd; }

HWND GetForegroundWindow() { return F().appActive ? GetActiveWindow() : nullptr; }

void InputNativeActivate(HWND wnd) {
  HWND w = wm::Valid(wnd);
  if (w) {
    if (!(w->style & WS_VISIBLE)) {
      // Hidden since (the report comes late, as a loaded display sends it): not activated again.
    } else if (wm::CanActivate(w)) {
      if (GetActiveWindow() != w) wm::ActivateWindow(w, WA_ACTIVE);
    } else if (w->style & WS_DISABLED) {
      // A window disabled behind a modal one (the window manager activated the main window, as
      // a task bar or Alt+Tab does): the modal window takes the activation and the keyboard.
      wm::HandToModalWindow(w);
    }
    return;
  }
  // Another application became active.
  wm::ActivateWindow(nullptr, WA_INACTIVE);
}

}  // namespace korvan
