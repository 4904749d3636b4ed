// The grid's paint: pending changes first, the painter inside the update bracket, the field
// drag's screen picture put away around the paint message, and the custom-draw events.
#include "pivotgrid/cxCustomPivotGrid.h"

#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "pivotgrid/internal/cxPivotGridController.h"
#include "pivotgrid/internal/cxPivotGridDragDrop.h"
#include "rtl/Finally.h"

namespace korvan {

void TcxCustomPivotGrid::Paint() {
  // The paint is work under way on the grid and its fields (see CheckChanges).
  TFreeHold hold;
  TInUse use(this, TInUse::kWithContents);
  // A handler that raised during the last paint left flags behind: this paint starts afresh.
  try {
    CheckChanges();
  } catch (...) {
    HandleControlException(this);
    return;
  }
  if (changeFlags_ != 0 || IsLocked()) return;
  RefreshScrollBars();
  TcxControl::Paint();
  try {
    // What a custom-draw handler changes while the grid paints (a caption, the data set, its
    // records) is carried out when the paint is over, as after an update bracket: a layout now
    // would free the cells being painted.
    BeginUpdate();
    Finally end{[this] { EndUpdate(); }};
    HoldRecords([this] { painter_->Paint(Canvas()); });
  } catch (...) {
    // Reported, not passed on: a raising custom-draw handler must not break the message loop.
    HandleControlException(this);
  }
  if (IsFreed()) return;
  if (DragPhase() == dphActive && DragOperation()) DragOperation()->DirtyToggled();
}

void TcxCustomPivotGrid::WMPaint(TMessage& m) {
  auto* drag =
      DragPhase() == dphActive ? dynamic_cast<TcxPivotGridDragAndDropObject*>(DragOperation()) : nullptr;
  if (!drag) {
    TcxControl::WMPaint(m);
    return;
  }
  drag->UpdateDirty(true);
  TcxControl::WMPaint(m);
  if (!IsFreed() && DragOperation() == drag) drag->UpdateDirty(false);
}

void TcxCustomPivotGrid::DoCustomDrawFieldHeader(TcxCanvas* canvas, TcxPivotGridFieldHeaderCellViewInfo* cell,
                                                 bool& done) {
  RaiseEvent(OnCustomDrawFieldHeader, this, canvas, cell, done);
}

void TcxCustomPivotGrid::DoCustomDrawColumnHeader(TcxCanvas* canvas, TcxPivotGridHeaderCellViewInfo* cell, bool& done) {
  RaiseEvent(OnCustomDrawColumnHeader, this, canvas, cell, done);
}

void TcxCustomPivotGrid::DoCustomDrawPart(TcxCanvas* canvas, TcxPivotGridCustomCellViewInfo* cell, bool& done) {
  RaiseEvent(OnCustomDrawPart, this, canvas, cell, done);
}

void TcxCustomPivotGrid::DoCustomDrawRowHeader(TcxCanvas* canvas, TcxPivotGridHeaderCellViewInfo* cell, bool& done) {
  RaiseEvent(OnCustomDrawRowHeader, this, canvas, cell, done);
}

void TcxCustomPivotGrid::DoCustomDrawCell(TcxCanvas* canvas, TcxPivotGridDataCellViewInfo* cell, bool& done) {
  RaiseEvent(OnCustomDrawCell, this, canvas, cell, done);
}

}  // namespace korvan
