// The brackets structural docking work runs in, closed also when the work fails: the
// controller's update bracket and zone bracket, a control's layout bracket and its visibility
// lock. Used by the theme files of the dock control unit only.
#pragma once

#include "docking/dxDockControl.h"
#include "rtl/Finally.h"

namespace korvan {

namespace dock_brackets {

// The signed point packed into a mouse message's lParam.
inline TPoint PointOf(LPARAM l) { return TPoint(Integer(short(LOWORD(l))), Integer(short(HIWORD(l)))); }

// The body between `begin` and `end` of the object; a nil object runs it without a bracket.
template <class T, class F>
void InLock(T* c, void (T::*begin)(), void (T::*end)(), F&& body) {
  if (!c) {
    body();
    return;
  }
  (c->*begin)();
  {
    Finally close{[&] { (c->*end)(); }};
    body();
  }
}

template <class F>
void InUpdateNC(F&& body) {
  InLock(DockingController(), &TdxDockingController::BeginUpdateNC, &TdxDockingController::EndUpdateNC, body);
}

// Zone updates asked for in the body wait for the end of the outermost zone bracket.
template <class F>
void InZoneUpdate(F&& body) {
  InLock(DockingController(), &TdxDockingController::BeginZoneUpdate, &TdxDockingController::EndZoneUpdate, body);
}

template <class F>
void InLayoutUpdate(TdxCustomDockControl* c, F&& body) {
  InLock(c, &TdxCustomDockControl::BeginUpdateLayout, &TdxCustomDockControl::EndUpdateLayout, body);
}

template <class F>
void InVisibilityUpdate(TdxCustomDockControl* c, F&& body) {
  InLock(c, &TdxCustomDockControl::BeginVisibilityUpdate, &TdxCustomDockControl::EndVisibilityUpdate, body);
}

// A docking operation that raises events, for its scope: the handlers may free any dock control
// of the form, the form itself or its manager. The form and what it holds are in use and the
// scope is work under way, so what a handler frees leaves the layout and the lists at once but
// stays whole until the program is back in its message loop; the operation tests IsFreed() of
// what it goes on with after each call out and stops. A control without a form (nil: none)
// marks itself.
class TdxDockingWork {
 public:
  explicit TdxDockingWork(const TdxCustomDockControl* c) : use_(Used(c), TInUse::kWithContents) {}
  explicit TdxDockingWork(const TCustomForm* form) : use_(form, TInUse::kWithContents) {}
  TdxDockingWork(const TdxDockingWork&) = delete;
  TdxDockingWork& operator=(const TdxDockingWork&) = delete;

 private:
  static const TObject* Used(const TdxCustomDockControl* c) {
    if (!c) return nullptr;
    if (TCustomForm* f = c->ParentForm()) return f;
    return c;
  }
  TFreeHold hold_;
  TInUse use_;
};

}  // namespace dock_brackets

}  // namespace korvan
