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

}  // namespace dock_brackets

}  // namespace korvan
