// Input of the pivot grid: the hit test, the controller (cell selection, header clicks,
// expand buttons, auto-scroll, best fit by double click, clipboard keys), hot tracking of
// field headers, hints over truncated texts, and the grid's input, cursor and scroll-bar hooks.
#include <algorithm>

#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/internal/cxPivotGridController.h"
#include "pivotgrid/internal/cxPivotGridDragDrop.h"
#include "pivotgrid/internal/cxPivotGridFilterPopup.h"
#include "rtl/Finally.h"

namespace korvan {

// ---- hit test ----------------------------------------------------------------------------------------

void TcxPivotGridHitTest::Clear() {
  HitCodes = 0;
  HitObject = nullptr;
  HitCell = nullptr;
  ResizeObject = nullptr;
  ResizeStart = 0;
}

void TcxPivotGridHitTest::Recalculate() {
  // Cleared first, so that without view info the result is "nothing hit" rather than the previous
  // cell.
  Clear();
  if (PivotGrid->ViewInfo()) PivotGrid->ViewInfo()->GetHitTest(this);
}

// Null for anything but a header cell that has data behind it, so callers must test the result.
TcxPivotGridGroupItem* TcxPivotGridHitTest::GroupItem() {
  auto* header = dynamic_cast<TcxPivotGridHeaderCellViewInfo*>(HitCell);
  return header && header->Data ? header->Data->GroupItem() : nullptr;
}

IcxPivotGridField* TcxPivotGridHitTest::HitField() {
  // HitCell is only read as a field header when the hit code says so; otherwise there is no field.
  if (!HasCode(HitFieldHeader)) return nullptr;
  auto* header = dynamic_cast<TcxPivotGridFieldHeaderCellViewInfo*>(HitCell);
  return header ? header->FieldIntf() : nullptr;
}

// ---- hot tracking --------------------------------------------------------------------------------------

void TcxPivotGridHotTrackController::Update(TcxPivotGridCustomCellViewInfo* cell) {
  TcxCustomPivotGrid* grid = Controller->PivotGrid;
  const TPoint& p = grid->HitTest()->HitPoint;
  auto refresh = [&](TcxPivotGridCustomCellViewInfo* c) {
    // Repaints only when the cell reports a changed state, since this runs on every mouse move.
    if (c && c->UpdateHotTrackState(p)) grid->InvalidateRect(c->VisibleBounds);
  };
  if (cell != HotCell) {
    // The cell being left is tested against the new point, which lies outside it, and so loses its
    // highlight.
    refresh(HotCell);
    HotCell = cell;
  }
  // Also done when the cell is the same, because the point may have moved within it.
  refresh(cell);
}

// ---- hints ---------------------------------------------------------------------------------------------

TcxPivotGridHintController::TcxPivotGridHintController(TcxPivotGridController* c) : Controller(c) {}

TcxPivotGridHintController::~TcxPivotGridHintController() {
  EndMouseTracking(this);
  if (HintWindow) HintWindow->Free();
}

// A hint is wanted only for a cell other than the last one hinted, of a kind whose hints are
// switched on, and whose text does not fit.
bool TcxPivotGridHintController::NeedShowHint() {
  TcxPivotGridHitTest* ht = Controller->PivotGrid->HitTest();
  TcxPivotGridCustomCellViewInfo* cell = ht->HitCell;
  if (!cell || cell == LastHintCell) return false;
  TcxPivotGridOptionsBehavior* o = Controller->PivotGrid->OptionsBehavior();
  bool kind = (ht->HasCode(HitDataCell) && o->CellHints()) || (ht->HasCode(HitGroupHeader) && o->GroupHeaderHints()) ||
              (ht->HasCode(HitFieldHeader) && o->FieldHeaderHints());
  return kind && cell->IsTextTruncated(ht->HitPoint);
}

// Works out text and position and remembers the cell. It measures with HintWindow, so
// CheckHintWindow() has to run before it.
bool TcxPivotGridHintController::CanShowHint(TRect& cellBounds, TRect& hintBounds) {
  TcxCustomPivotGrid* grid = Controller->PivotGrid;
  TcxPivotGridCustomCellViewInfo* cell = grid->HitTest()->HitCell;
  if (!cell || !Application->Active()) return false;
  HintText = cell->DisplayText;
  if (HintText.empty() || cell == LastHintCell) return false;
  cellBounds = cell->VisibleBounds;
  // The huge maximum width keeps the text from being wrapped.
  TRect r = HintWindow->CalcHintRect(cxPivotGridMaxIndex, HintText);
  TPoint origin = grid->HandleAllocated() ? grid->ClientToScreen(cellBounds.TopLeft()) : cellBounds.TopLeft();
  // The hint is placed over the cell's top left corner, with the size of the full text.
  hintBounds = RectFromPosSize(origin.X, origin.Y, r.Width(), r.Height());
  LastHintCell = cell;
  return true;
}

// Keeps the existing window only while it is of the class currently set for the application, so a
// change of HintWindowClass takes effect on the next hint.
void TcxPivotGridHintController::CheckHintWindow() {
  TClass cls = HintWindowClass ? HintWindowClass : THintWindow::StaticClass();
  if (HintWindow && HintWindow->ClassType() == cls) return;
  if (HintWindow) HintWindow->Free();
  HintWindow = CreateHintWindow(nullptr);
  HintWindow->SetColor(Application->HintColor());
}

void TcxPivotGridHintController::ShowHint() {
  // Has to come first: it frees the old window and forgets LastHintCell, which would otherwise
  // make CanShowHint() refuse the same cell.
  HideHint();
  CheckHintWindow();
  TRect cellBounds, hintBounds;
  if (!CanShowHint(cellBounds, hintBounds)) return;
  HintRect = cellBounds;
  // Tracking covers the cell, not the hint window, so the hint lasts as long as the mouse stays
  // over the cell.
  if (!IsMouseTracked(this)) BeginMouseTracking(Controller->PivotGrid, HintRect, this);
  Shown = true;
  if (!HintTimer) {
    HintTimer = MakeFreePtr<TcxTimer>(nullptr);
    HintTimer->SetOnTimer([this](TObject* s) { TimerTick(s); });
  }
  // Ten checks a second, which is how soon the hint disappears once the application is no longer
  // active.
  HintTimer->SetInterval(100);
  HintTimer->SetEnabled(true);
  HintWindow->ActivateHint(hintBounds, HintText);
}

// Can be called with no hint showing; each step tests for or tolerates what is absent. The emptied
// rectangle contains no point, and the forgotten cell may be hinted again.
void TcxPivotGridHintController::HideHint() {
  if (HintTimer) HintTimer->SetEnabled(false);
  EndMouseTracking(this);
  HintRect = TRect(0, 0, 0, 0);
  if (HintWindow) {
    HintWindow->Free();
    HintWindow = nullptr;
  }
  Shown = false;
  LastHintCell = nullptr;
}

void TcxPivotGridHintController::CheckHint() {
  TcxPivotGridHitTest* ht = Controller->PivotGrid->HitTest();
  // Over a filter or expand button the hint goes away even inside its own cell, so that it does
  // not cover the button.
  if (!HintRect.Contains(ht->HitPoint) || ht->HasCode(HitFilterButton) || ht->HasCode(HitExpandButton)) {
    if (Shown) HideHint();
  }
  if (NeedShowHint()) ShowHint();
}

// No mouse message arrives when the user switches to another application, so the timer has to
// notice it.
void TcxPivotGridHintController::TimerTick(TObject*) {
  if (!Application->Active()) HideHint();
}

// ---- controller ------------------------------------------------------------------------------------------

TcxPivotGridController::TcxPivotGridController(TcxCustomPivotGrid* grid) : PivotGrid(grid) {
  HintController.reset(CreateHintController());
  HotTrackController.reset(CreateHotTrackController());
}

TcxPivotGridController::~TcxPivotGridController() = default;

TcxPivotGridFilterPopup* TcxPivotGridController::CreateFilterPopup() { return new TcxPivotGridFilterPopup(PivotGrid); }

TcxPivotGridFilterPopup* TcxPivotGridController::GetFilterPopup() {
  // Owned by the grid: freed with its components.
  if (!FilterPopup) FilterPopup = CreateFilterPopup();
  return FilterPopup;
}

// Drops the cells remembered by hot tracking and hints, and takes down a visible hint.
void TcxPivotGridController::Clear() {
  HotTrackController->Clear();
  if (HintController->Shown) HintController->HideHint();
  HintController->ForgetCells();
}

// For when the cells themselves go away: the hit test is emptied too, so no pointer to an old cell
// remains in it. Unlike Clear(), this does not hide a visible hint.
void TcxPivotGridController::ResetCells() {
  HotTrackController->Clear();
  HintController->ForgetCells();
  if (PivotGrid->HitTest()) PivotGrid->HitTest()->Clear();
}

// Reads the real cursor position, for events that bring no coordinates. Without a window handle
// the point is 0, 0.
void TcxPivotGridController::UpdateHitTest() {
  TcxPivotGridHitTest* ht = PivotGrid->HitTest();
  if (!ht) return;
  TPoint p(0, 0);
  if (PivotGrid->HandleAllocated()) {
    QueryCursorPos(p);
    p = PivotGrid->ScreenToClient(p);
  }
  ht->SetHitPoint(p);
}

TCursor TcxPivotGridController::GetCursor(int x, int y) {
  TcxPivotGridHitTest* ht = PivotGrid->HitTest();
  // Asking for the cursor also moves the hit test to this point, and later handlers read it from
  // there.
  ht->SetHitPoint(TPoint(x, y));
  return ht->HasCode(HitResizeEdge) ? crcxHorzSize : crDefault;
}

TcxDragAndDropObjectClass TcxPivotGridController::GetDragAndDropObjectClass() {
  TcxPivotGridHitTest* ht = PivotGrid->HitTest();
  // The resize edge is tested before the header, so a press on the edge of a field header resizes
  // instead of moving the field.
  if (ht->HasCode(HitResizeEdge))
    return [](TcxControl* c) -> TcxDragAndDropObject* { return new TcxPivotGridResizingObject(c); };
  if (ht->HasCode(HitFieldHeader))
    return [](TcxControl* c) -> TcxDragAndDropObject* { return new TcxPivotGridDragAndDropObject(c); };
  return nullptr;
}

bool TcxPivotGridController::CanStartDrag(const TPoint& p) {
  TcxPivotGridHitTest* ht = PivotGrid->HitTest();
  ht->SetHitPoint(p);
  // Buttons win over dragging: they sit inside headers, and a small move during a click must not
  // pick up the field.
  if (ht->HasCode(HitExpandButton) || ht->HasCode(HitFilterButton)) return false;
  if (ht->HasCode(HitResizeEdge)) return true;
  IcxPivotGridField* f = ht->HitField();
  return f && f->CanMove();
}

void TcxPivotGridController::PressHeader(TShiftState shift) {
  if (!shift.Contains(ssLeft)) return;
  TcxPivotGridHitTest* ht = PivotGrid->HitTest();
  IcxPivotGridField* f = ht->HitField();
  if (!f || ht->HasCode(HitFilterButton)) return;
  // The button acts on the press itself and leaves PressedField unset, so the release does not
  // also count as a header click.
  if (ht->HasCode(HitExpandButton)) {
    f->ToggleGroupExpanded();
    return;
  }
  f->SetHeaderState(cxbsPressed);
  // Remembered for MouseUp(), which performs the header click.
  PressedField = f;
}

bool TcxPivotGridController::ProcessExpandButtonClick() {
  TcxPivotGridHitTest* ht = PivotGrid->HitTest();
  // Expand buttons on field headers were already handled by PressHeader(); toggling here as well
  // would handle the press twice.
  if (!ht->HasCode(HitExpandButton) || ht->HasCode(HitFieldHeader)) return false;
  TcxPivotGridGroupItem* item = ht->GroupItem();
  if (!item) return false;
  item->SetExpanded(!item->Expanded());
  return true;
}

void TcxPivotGridController::MouseDown(TMouseButton button, TShiftState shift, int, int) {
  HintController->HideHint();
  TcxPivotGridHitTest* ht = PivotGrid->HitTest();
  if (ht->HasCode(HitFieldHeader)) PressHeader(shift);
  if (button == mbLeft) {
    // The layout changes after a toggle, so the method ends here and does not go on to use the hit
    // cell for a selection.
    if (ProcessExpandButtonClick()) {
      PivotGrid->LayoutChanged();
      return;
    }
    // FilterClosedOnButton marks a press that has just closed the popup; without the test the same
    // press would open it again.
    if (ht->HasCode(HitFilterButton) && !FilterClosedOnButton && !PivotGrid->InDesignMode())
      if (auto* f = dynamic_cast<TcxPivotGridField*>(ht->HitObject)) {
        TcxPivotGridFilterPopup* popup = GetFilterPopup();
        popup->SetField(f);
        popup->Popup();
      }
  }
  FilterClosedOnButton = false;
  FilterPressWhileOpen = false;
  // Only a left press in the data area starts a drag selection, although any button selects the
  // cell it hits.
  SelectingCells = button == mbLeft && ht->HasCode(HitDataCell);
  if (ht->HasCode(HitDataCell)) {
    auto* cell = static_cast<TcxPivotGridDataCellViewInfo*>(ht->HitCell);
    TShiftState s = shift;
    // SelectCell() takes ssLeft as "extend the selection". It is removed here so that a plain
    // click starts a new one, while Shift still extends.
    s.Exclude(ssLeft);
    SelectCell(cell->ColumnIndex, cell->RowIndex, s);
  }
}

void TcxPivotGridController::MouseMove(TShiftState shift, int x, int y) {
  // While a field or an edge is being dragged, hot tracking, selection and hints stay as they are.
  if (PivotGrid->DragPhase() == dphActive) return;
  TcxPivotGridHitTest* ht = PivotGrid->HitTest();
  HotTrackController->Update(ht->HitCell);
  if (shift.Contains(ssLeft) && SelectingCells) {
    if (ht->HasCode(HitDataCell)) {
      auto* cell = static_cast<TcxPivotGridDataCellViewInfo*>(ht->HitCell);
      // The shift state still contains ssLeft here, so the selection grows from the cell first
      // pressed.
      SelectCell(cell->ColumnIndex, cell->RowIndex, shift);
    }
    // Called outside the data cells as well, since that is where scrolling is needed.
    CheckAutoScroll(x, y);
  }
  if (shift.Contains(ssLeft) || shift.Contains(ssMiddle)) HintController->HideHint();
  else HintController->CheckHint();
}

void TcxPivotGridController::MouseUp(TMouseButton, TShiftState, int, int) {
  SelectingCells = false;
  TcxPivotGridHitTest* ht = PivotGrid->HitTest();
  IcxPivotGridField* pressed = PressedField;
  // Cleared before HeaderClick(), so that anything the click sets off finds no pressed field left
  // over.
  PressedField = nullptr;
  if (pressed && !ht->HasCode(HitFilterButton) && !FilterClosedOnButton) pressed->HeaderClick();
  TcxPivotGridViewInfo* vi = PivotGrid->ViewInfo();
  // Headers are released by looking through the current view info rather than by the remembered
  // field, which covers every header still drawn as pressed.
  for (int i = 0; i < vi->FieldHeaders.Count(); ++i) {
    auto* h = static_cast<TcxPivotGridFieldHeaderCellViewInfo*>(vi->FieldHeaders[i]);
    if (h->State == cxbsPressed)
      if (IcxPivotGridField* f = h->FieldIntf()) f->SetHeaderState(cxbsNormal);
  }
  if (ScrollTimer) ScrollTimer->SetEnabled(false);
  HintController->CheckHint();
}

void TcxPivotGridController::MouseLeave() {
  // The event has no coordinates, so the hit test is refreshed first; with the cursor outside, the
  // highlighted cell is then released.
  UpdateHitTest();
  HotTrackController->Update(PivotGrid->HitTest()->HitCell);
}

void TcxPivotGridController::DblClick() {
  UpdateHitTest();
  TcxPivotGridHitTest* ht = PivotGrid->HitTest();
  // The point is read anew, and best fit applies only to an edge whose object allows resizing.
  if (ht->HasCode(HitResizeEdge) && ht->ResizeObject && ht->ResizeObject->CanResize()) ht->ResizeObject->ApplyBestFit();
}

// Left and Top hold the moving cell, Right and Bottom the fixed anchor. A click on column 2, row 3
// passes 2, 3, 2, 3; a Shift click on column 5, row 1 then passes 5, 1, 2, 3.
void TcxPivotGridController::SelectCell(int column, int row, TShiftState shift) {
  TcxPivotGridViewData* vd = PivotGrid->ViewData();
  const TRect& anchor = vd->Selection();
  TRect r(column, row, anchor.Right, anchor.Bottom);
  if (!shift.Contains(ssShift) && !shift.Contains(ssLeft)) {
    r.Right = column;
    r.Bottom = row;
  }
  // The lower bound is applied last, so an empty grid, where count - 1 is -1, gives 0. With 12
  // columns a request for 40 becomes 11.
  auto clamp = [](long long v, int count) { return int(std::max(0LL, std::min(v, (long long)count - 1))); };
  r.Left = clamp(r.Left, vd->ColumnCount());
  r.Top = clamp(r.Top, vd->RowCount());
  vd->SetSelection(r);
}

void TcxPivotGridController::MoveFocus(int dx, int dy, TShiftState shift) {
  const TRect& s = PivotGrid->ViewData()->Selection();
  // Added as long long and limited before the cast, so a step from an extreme index cannot
  // overflow int; SelectCell() then limits it to the table.
  SelectCell(int(std::clamp((long long)s.Left + dx, -(long long)cxPivotGridMaxIndex, (long long)cxPivotGridMaxIndex)),
             int(std::clamp((long long)s.Top + dy, -(long long)cxPivotGridMaxIndex, (long long)cxPivotGridMaxIndex)),
             shift);
}

void TcxPivotGridController::KeyDown(Word& key, TShiftState shift) {
  TcxPivotGridViewData* vd = PivotGrid->ViewData();
  // A copy, because the calls below change the selection that Selection() refers to.
  const TRect s = vd->Selection();
  bool ctrl = shift.Contains(ssCtrl);
  switch (key) {
    case VK_PRIOR:
      // The page is turned first, then the focus moves by the number of visible rows, so the cell
      // keeps its place in the window.
      vd->PageRows(false);
      MoveFocus(0, -vd->VisibleRowCount, shift);
      break;
    case VK_NEXT:
      vd->PageRows(true);
      MoveFocus(0, vd->VisibleRowCount, shift);
      break;
    case VK_HOME:
      // The out-of-range indexes rely on the limits in SelectCell(): they land on the first column
      // and row, or for End on the last.
      if (ctrl) SelectCell(-cxPivotGridMaxIndex, -cxPivotGridMaxIndex, shift);
      else SelectCell(-cxPivotGridMaxIndex, s.Top, shift);
      break;
    case VK_END:
      if (ctrl) SelectCell(cxPivotGridMaxIndex, cxPivotGridMaxIndex, shift);
      else SelectCell(cxPivotGridMaxIndex, s.Top, shift);
      break;
    case VK_LEFT: MoveFocus(-1, 0, shift); break;
    case VK_RIGHT: MoveFocus(1, 0, shift); break;
    case VK_UP: MoveFocus(0, -1, shift); break;
    case VK_DOWN: MoveFocus(0, 1, shift); break;
    case VK_INSERT:
      if (ctrl) PivotGrid->CopyToClipboard(false);
      // Copying moves nothing, so it leaves before the scroll below, as do keys that are not
      // handled.
      return;
    default: return;
  }
  vd->MakeSelectionVisible();
}

void TcxPivotGridController::KeyPress(char32_t& key) {
  // Ctrl+A and Ctrl+C arrive here as the control characters 1 and 3. Setting key to 0 marks the
  // character as used.
  if (key == 1) {
    PivotGrid->ViewData()->SetSelection(TRect(0, 0, cxPivotGridMaxIndex, cxPivotGridMaxIndex));
    key = 0;
  } else if (key == 3) {
    PivotGrid->CopyToClipboard(false);
    key = 0;
  } else if (key == 13) {
    key = 0;
  }
}

void TcxPivotGridController::CheckAutoScroll(int x, int y) {
  // Shrinks the data area by 10 pixels on each side, so scrolling starts near the edge and not
  // only beyond it: 100 to 400 becomes 110 to 390.
  TRect inner = GrowRect(PivotGrid->ViewInfo()->DataBounds, -10, -10);
  if (inner.Contains(TPoint(x, y)) || !SelectingCells) {
    if (ScrollTimer) ScrollTimer->SetEnabled(false);
    return;
  }
  if (!ScrollTimer) {
    ScrollTimer = MakeFreePtr<TcxTimer>(nullptr);
    ScrollTimer->SetEnabled(false);
    ScrollTimer->SetOnTimer([this](TObject* s) { ScrollTimerTick(s); });
    ScrollTimer->SetInterval(50);
  }
  // Once started, the timer keeps scrolling while the mouse rests, until the pointer returns
  // inside or the button is released.
  if (!ScrollTimer->Enabled()) ScrollTimer->SetEnabled(true);
}

void TcxPivotGridController::ScrollTimerTick(TObject*) {
  // Covers a selection that ended without the timer having been stopped.
  if (!SelectingCells) {
    ScrollTimer->SetEnabled(false);
    return;
  }
  TPoint p;
  // The position is read on each tick, because a resting mouse sends no moves.
  QueryCursorPos(p);
  if (PivotGrid->HandleAllocated()) p = PivotGrid->ScreenToClient(p);
  TRect inner = GrowRect(PivotGrid->ViewInfo()->DataBounds, -10, -10);
  // One column or row per tick in the direction of the pointer: with the inner area at 110 to 390,
  // x = 395 gives 1, x = 105 gives -1 and x = 200 gives 0.
  int dx = p.X < inner.Left ? -1 : p.X >= inner.Right ? 1 : 0;
  int dy = p.Y < inner.Top ? -1 : p.Y >= inner.Bottom ? 1 : 0;
  // ssLeft makes SelectCell() keep the anchor, so the selection grows as the table scrolls.
  MoveFocus(dx, dy, TShiftState{ssLeft});
  if (dx != 0 || dy != 0) PivotGrid->ViewData()->MakeSelectionVisible();
}

}  // namespace korvan
