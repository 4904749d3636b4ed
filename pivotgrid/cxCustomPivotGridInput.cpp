// The grid's input: mouse, keyboard and focus hooks (each handed to the controller; a handler
// that frees the grid ends the hook: the grid handling a message is in use and stays whole),
// the cursor, the drag hooks and the scroll bars.
#include "pivotgrid/cxCustomPivotGrid.h"

#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "pivotgrid/internal/cxPivotGridController.h"
#include "pivotgrid/internal/cxPivotGridDragDrop.h"
#include "pivotgrid/internal/cxPivotGridFilterPopup.h"
#include "rtl/Finally.h"

namespace korvan {

// The hit point is set first, so that hit tests made while the controller handles the press refer
// to this position and not to that of the last mouse message.
void TcxCustomPivotGrid::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  hitTest_->SetHitPoint(TPoint(x, y));
  controller_->MouseDown(button, shift, x, y);
  if (IsFreed()) return;
  TcxControl::MouseDown(button, shift, x, y);
}

void TcxCustomPivotGrid::MouseMove(TShiftState shift, Integer x, Integer y) {
  hitTest_->SetHitPoint(TPoint(x, y));
  controller_->MouseMove(shift, x, y);
  if (IsFreed()) return;
  TcxControl::MouseMove(shift, x, y);
}

void TcxCustomPivotGrid::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  hitTest_->SetHitPoint(TPoint(x, y));
  controller_->MouseUp(button, shift, x, y);
  if (IsFreed()) return;
  TcxControl::MouseUp(button, shift, x, y);
}

// The key goes on by reference, so the inherited handler sees whatever the controller made of it.
void TcxCustomPivotGrid::KeyDown(Word& key, TShiftState shift) {
  controller_->KeyDown(key, shift);
  if (IsFreed()) return;
  TcxControl::KeyDown(key, shift);
}

void TcxCustomPivotGrid::KeyPress(char32_t& key) {
  controller_->KeyPress(key);
  if (IsFreed()) return;
  TcxControl::KeyPress(key);
}

void TcxCustomPivotGrid::DblClick() {
  controller_->DblClick();
  if (IsFreed()) return;
  TcxControl::DblClick();
}

// Here the inherited handler runs first, and the controller is checked because the message can
// come when the grid has none.
void TcxCustomPivotGrid::CMMouseLeave(TMessage& m) {
  TcxControl::CMMouseLeave(m);
  if (IsFreed() || !controller_) return;
  controller_->MouseLeave();
}

// The controller answers crDefault when it has no cursor of its own for the point, and the
// inherited choice then applies. In design mode or while the grid is locked it is not asked at
// all.
TCursor TcxCustomPivotGrid::GetCursorAt(Integer x, Integer y) {
  if (InDesignMode() || IsLocked()) return TcxControl::GetCursorAt(x, y);
  TCursor c = controller_->GetCursor(x, y);
  return c != crDefault ? c : TcxControl::GetCursorAt(x, y);
}

TcxDragAndDropObjectClass TcxCustomPivotGrid::DragObjectClass() {
  if (TcxDragAndDropObjectClass cls = controller_->GetDragAndDropObjectClass()) return cls;
  return TcxControl::DragObjectClass();
}

bool TcxCustomPivotGrid::CanStartDragAndDrop(const TPoint& p) { return !IsLocked() && controller_->CanStartDrag(p); }

void TcxCustomPivotGrid::WndProc(TMessage& m) {
  // A left press on the grid that activates its form: an open filter drop-down closes on that
  // activation, and its close is this press's.
  if (m.Msg == WM_MOUSEACTIVATE && HIWORD(m.LParam) == WM_LBUTTONDOWN)
    controller_->FilterPressWhileOpen = controller_->FilterPopup && controller_->FilterPopup->DroppedDown();
  if (m.Msg != WM_KILLFOCUS) {
    TcxControl::WndProc(m);
    return;
  }
  // The flag is up exactly while the inherited code handles the loss of focus, so code called from
  // there can tell. It is lowered on an exception too; left up, the grid would seem to be losing
  // focus for good.
  losingFocus_ = true;
  {
    Finally restore{[&] { losingFocus_ = false; }};
    TcxControl::WndProc(m);
  }
}

// A focus change affects only how the selection is drawn, so no new layout is made. A locked grid,
// or one without view info, skips it.
void TcxCustomPivotGrid::NotifyFocusChanged() {
  TcxControl::NotifyFocusChanged();
  if (!IsLocked() && viewInfo_) viewInfo_->UpdateSelection();
}

void TcxCustomPivotGrid::HandleFontChange() {
  TcxControl::HandleFontChange();
  LayoutChanged();
}

// A new size changes what fits, so the layout is redone; the inherited handling is used only
// before the grid's parts exist or while it is locked.
void TcxCustomPivotGrid::HandleBoundsChange() {
  if (subClassesCreated_ && !IsLocked()) LayoutChanged();
  else TcxControl::HandleBoundsChange();
}

// Can be called while the grid is still being built, when there is nothing to lay out yet.
void TcxCustomPivotGrid::LookAndFeelUpdated(TcxLookAndFeel*, const TcxLookAndFeelValues&) {
  if (subClassesCreated_) LayoutChanged();
}

void TcxCustomPivotGrid::InvalidateRect(const TRect& r) { InvalidateControlRect(this, r, false); }

// ---- scroll bars --------------------------------------------------------------------------------------------

void TcxCustomPivotGrid::ComputeScrollBarData() {
  if (!viewData_) return;
  // The bars count columns and rows, not pixels: 50 columns with 8 visible give the range 0 to 49
  // and a page of 8. The lower bound of 0 keeps the range valid for an empty grid, where the count
  // less one would be -1.
  StoreScrollBarParams(sbHorizontal, 0, std::max(0, viewData_->ColumnCount() - 1), 1, viewData_->VisibleColumnCount,
                       viewData_->LeftColumn(), true, true);
  StoreScrollBarParams(sbVertical, 0, std::max(0, viewData_->RowCount() - 1), 1, viewData_->VisibleRowCount,
                       viewData_->TopRow(), true, true);
}

// Dragging the thumb is treated like a final position, so the grid scrolls along during the drag.
// The view data may adjust the position, which is handed back to the scroll bar, and the grid is
// repainted only if something moved.
void TcxCustomPivotGrid::PanScroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  if (code == scEndScroll || IsLocked()) return;
  if (code == scTrack) code = scPosition;
  int p = position;
  bool changed = kind == sbHorizontal ? viewData_->ScrollColumns(code, p) : viewData_->ScrollRows(code, p);
  position = p;
  if (changed) Invalidate();
}

}  // namespace korvan
