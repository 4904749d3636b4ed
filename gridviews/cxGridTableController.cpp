// The table controller (unit cxGridTableView): the horizontal position, the pressed column and
// header-click sorting, keys, column cell multi-selection and the scroll bars.
#include <algorithm>

#include "data/cxCustomData.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/cxGridTableController.h"
#include "gridviews/cxGridTableView.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "gridviews/internal/cxGridTableHitTests.h"
#include "gridviews/internal/cxGridTableViewDragDrop.h"
#include "rtl/Finally.h"

namespace korvan {

namespace {

// Pixels moved by one horizontal line step. ScrollData moves by it, CanScrollData tests with it
// and the horizontal scroll bar is set up with it, so the three stay in step.
constexpr Integer kHorzScrollStep = 10;
constexpr Integer kDragScrollEdge = 15;
// The platform's drag-detect distance.
constexpr Integer kDragDetect = 4;

// Left (1) near the left end of the area that scrolls sideways, right (2) near its right end.
Integer HorzDragScrollDirection(TcxGridTableViewInfo* info, const TPoint& p) {
  // For an area from 100 to 400, x up to 114 gives 1 and x from 385 gives 2. In an area narrower
  // than two edges the zones overlap and the left one wins, because it is tested first.
  const TRect horz = info->HorzScrollArea();
  if (!horz.Contains(p)) return 0;
  if (p.X < horz.Left + kDragScrollEdge) return 1;
  if (p.X >= horz.Right - kDragScrollEdge) return 2;
  return 0;
}

}  // namespace

// The cast is unchecked, so this controller must be attached to a TcxGridTableView or a
// descendant.
TcxGridTableView* TcxGridTableController::TableGridView() const { return static_cast<TcxGridTableView*>(GridView()); }

// Can be null, so the methods below test the result before they use it.
TcxGridTableViewInfo* TcxGridTableController::TableViewInfoOfView() const { return TableGridView()->GetViewInfo(); }

// ---- horizontal position ------------------------------------------------------------------------------

void TcxGridTableController::SetLeftPos(Integer value) {
  // The request is clamped to the scrollable range. With data 1000 wide and a client width of 300
  // the maximum is 700, so 750 becomes 700 and -10 becomes 0. Without view info the position falls
  // back to 0.
  TcxGridTableView* view = TableGridView();
  TcxGridTableViewInfo* info = TableViewInfoOfView();
  const Integer maxPos = info ? std::max<Integer>(info->GetDataWidth() - info->ClientWidth(), 0) : 0;
  value = std::max<Integer>(std::min(value, maxPos), 0);
  // Compared after the clamp, so scrolling further at either end neither repaints nor raises the
  // event.
  if (value == leftPos_) return;
  const Integer old = leftPos_;
  leftPos_ = value;
  // With a finished layout the existing cells are shifted in place; otherwise a new layout is
  // queued. The shift is old minus new: going from 100 to 130 gives -30, which moves the content
  // left.
  if (info && !info->Calculating() && view->CanOffsetHorz() && info->RecordsViewInfo()) {
    info->OffsetView(0, old - value, 0);
    // The pixels of the area that scrolls horizontally move; the strip that comes in repaints.
    if (auto* painter = dynamic_cast<TcxGridTablePainter*>(view->Painter()))
      painter->ScrollWindowArea(old - value, 0, info->HorzScrollArea());
  } else
    LeftPosChanged();
  view->DoLeftPosChanged();
}

void TcxGridTableController::LeftPosChanged() { GridView()->QueueLayoutChange(); }

void TcxGridTableController::CheckCoordinates() {
  TcxCustomGridTableController::CheckCoordinates();
  // Not a no-op: passing the current value clamps it again. If the data width shrinks from 1000 to
  // 600 at a client width of 300, a position of 700 drops to 300.
  SetLeftPos(leftPos_);
}

void TcxGridTableController::ScrollData(Integer direction) {
  // Direction codes shared with CanScrollData and GetDragScrollDirection: 1 left, 2 right, 3 up, 4
  // down. Other values, such as the 0 for no direction, do nothing.
  switch (direction) {
    case 1: SetLeftPos(leftPos_ - kHorzScrollStep); break;
    case 2: SetLeftPos(leftPos_ + kHorzScrollStep); break;
    case 3: ScrollRecords(false, 1); break;
    case 4: ScrollRecords(true, 1); break;
    default: break;
  }
}

bool TcxGridTableController::CanScrollData(Integer direction) {
  TcxGridTableViewInfo* info = TableViewInfoOfView();
  switch (direction) {
    case 1: return leftPos_ != 0;
    case 2: {
      const Integer maxPos = info ? std::max<Integer>(info->GetDataWidth() - info->ClientWidth(), 0) : 0;
      // True if a step would still move after clamping. With a maximum of 700, position 695 can go
      // to 700, while position 700 stays put and gives false.
      return std::min(leftPos_ + kHorzScrollStep, maxPos) != leftPos_;
    }
    case 3: return TopRecordIndex() > 0;
    case 4: {
      // CheckTopRecordIndex adjusts the candidate by reference. If it comes back as the current
      // top record, there is nowhere further down to go.
      Integer next = TopRecordIndex() + 1;
      CheckTopRecordIndex(next);
      return next != TopRecordIndex();
    }
    default: return false;
  }
}

Integer TcxGridTableController::GetDragScrollDirection(Integer x, Integer y) {
  TcxGridTableViewInfo* info = TableViewInfoOfView();
  if (!info) return 0;
  // The vertical zones are tested first, so in a corner where both apply the drag scrolls up or
  // down, not sideways.
  TRect vert;
  info->GetVertScrollArea(vert);
  if (vert.Contains(TPoint(x, y))) {
    if (y < vert.Top + kDragScrollEdge) return 3;
    if (y >= vert.Bottom - kDragScrollEdge) return 4;
  }
  return HorzDragScrollDirection(info, TPoint(x, y));
}

void TcxGridTableController::CheckDragScrollingHorz(const TPoint& p) {
  TcxGridTableViewInfo* info = TableViewInfoOfView();
  // Setting 0 when the point is outside the edge zones ends a horizontal direction set by an
  // earlier call.
  SetScrollDirection(info ? HorzDragScrollDirection(info, p) : 0);
}

// ---- scroll bars ---------------------------------------------------------------------------------------------

void TcxGridTableController::InitScrollBarsParameters() {
  TcxGridTableViewInfo* info = TableViewInfoOfView();
  if (!info) return;
  // The range is inclusive: a width of 1000 gives 0 to 999. With a page of 300 the last reachable
  // thumb position is 999 - 300 + 1 = 700, the same maximum SetLeftPos allows.
  SetScrollBarInfo(sbHorizontal, 0, info->GetDataWidth() - 1, kHorzScrollStep, info->ClientWidth(), leftPos_, true,
                   true);
  // GetScrollBarRecordCount adds an extra position when the last row's detail is cut off, so the
  // bar can reach the top index that GetMaxTopRecordIndex permits.
  SetScrollBarInfo(sbVertical, 0, GetScrollBarRecordCount() - 1, 1, VisibleRecordCount(), GetScrollBarPos(), true,
                   true);
}

bool TcxGridTableController::AllRecordsFit() {
  TcxGridTableViewInfo* info = TableViewInfoOfView();
  auto* rows = info ? dynamic_cast<TcxGridRowsViewInfo*>(info->RecordsViewInfo()) : nullptr;
  // Besides the inherited test, no row may be cut off and the last expanded detail must not need
  // further scrolling. Without a rows view info the row test is skipped.
  return TcxCustomGridTableController::AllRecordsFit() && (!rows || rows->AllRowsFullyVisible()) &&
         !IsLastDetailPartlyVisible(false);
}

void TcxGridTableController::Scroll(TScrollBarKind kind, TScrollCode code, Integer& pos) {
  TcxGridTableViewInfo* info = TableViewInfoOfView();
  if (kind == sbHorizontal) {
    switch (code) {
      case scLineUp: ScrollData(1); break;
      case scLineDown: ScrollData(2); break;
      case scPageUp: SetLeftPos(leftPos_ - (info ? info->ClientWidth() : 0)); break;
      case scPageDown: SetLeftPos(leftPos_ + (info ? info->ClientWidth() : 0)); break;
      case scTrack: SetLeftPos(pos); break;
      default: break;
    }
    // pos is handed back with the position really reached, so the thumb matches the content even
    // when the request was clamped.
    pos = leftPos_;
    return;
  }
  switch (code) {
    case scLineUp: ScrollData(3); break;
    case scLineDown: ScrollData(4); break;
    case scPageUp: ScrollPage(false); break;
    case scPageDown: ScrollPage(true); break;
    case scPosition:
      // In grid mode the records move once, when the thumb is released; otherwise they follow the
      // thumb while it is dragged. Each mode ignores the other code.
      if (DataController()->IsGridMode()) SetScrollBarPos(pos);
      break;
    case scTrack:
      if (!DataController()->IsGridMode()) SetScrollBarPos(pos);
      break;
    default: break;
  }
  pos = GetScrollBarPos();
}

// ---- the pressed column and header clicks ---------------------------------------------------------------------

// A column that leaves the view (a header click handler may free it) is neither pressed nor the
// anchor of a column selection any more.
void TcxGridTableController::ItemRemoved(TcxCustomGridTableItem* item) {
  TcxCustomGridTableController::ItemRemoved(item);
  // SetPressedColumn still reads the old column's indexes to repaint its header, so the item must
  // be a live object when this is called.
  if (pressedColumn_ == item) SetPressedColumn(nullptr);
  if (cellSelectionAnchor_ == item) cellSelectionAnchor_ = nullptr;
}

void TcxGridTableController::SetPressedColumn(TcxGridColumn* value) {
  // Without this test a call with null while nothing is pressed would go on with a null column and
  // dereference it below.
  if (value == pressedColumn_) return;
  TcxGridColumn* previous = pressedColumn_;
  pressedColumn_ = value;
  TcxGridTableViewInfo* info = TableViewInfoOfView();
  // During a layout calculation just the field changes, as the header cells are not ready to be
  // invalidated.
  if (!info || info->Calculating()) return;
  // The pressed look shows on the column's header and on its cell in the group-by box.
  TcxGridColumn* column = value ? value : previous;
  // The column's index can be ahead of the cells built so far, so it is checked against the number
  // of cells before one is fetched. The group-by box below follows the same rule.
  if (TcxGridHeaderViewInfo* header = info->HeaderViewInfo())
    if (column->VisibleIndex() >= 0 && column->VisibleIndex() < header->GetItemViewInfoCount())
      header->GetItemViewInfo(column->VisibleIndex())->Invalidate();
  if (TcxGridGroupByBoxViewInfo* box = info->GroupByBoxViewInfo())
    if (column->GroupIndex() >= 0 && column->GroupIndex() < box->GetItemViewInfoCount())
      box->GetItemViewInfo(column->GroupIndex())->Invalidate();
}

void TcxGridTableController::CancelMode() {
  TcxCustomGridTableController::CancelMode();
  SetPressedColumn(nullptr);
}

TcxCustomGridDragOpenInfo* TcxGridTableController::GetDragOpenInfo(TcxCustomGridHitTest* hitTest) {
  // The inherited class gets the first say. A detail tab is considered after that, and gives a new
  // object if it has both a master row and a level; this controller keeps no reference to it.
  if (TcxCustomGridDragOpenInfo* info = TcxCustomGridTableController::GetDragOpenInfo(hitTest)) return info;
  auto* tab = dynamic_cast<TcxGridDetailsSiteTabHitTest*>(hitTest);
  if (!tab) return nullptr;
  auto* row = dynamic_cast<TcxGridMasterDataRow*>(tab->Owner());
  return row && tab->Level() ? new TcxGridDragOpenInfoMasterDataRowTab(tab->Level(), row) : nullptr;
}

void TcxGridTableController::EndDragAndDrop(bool accepted) {
  SetPressedColumn(nullptr);
  TcxCustomGridTableController::EndDragAndDrop(accepted);
}

void TcxGridTableController::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // MouseUp measures from this point to tell a click from a drag.
  pressPos_ = TPoint(x, y);
  TcxCustomGridTableController::MouseDown(button, shift, x, y);
}

void TcxGridTableController::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxCustomGridTableController::MouseUp(button, shift, x, y);
  // Read after the inherited call on purpose: if that ended a drag or removed the column, the
  // pressed column is already null and no header click follows.
  TcxGridColumn* column = pressedColumn_;
  // A press at x 100 still counts as a click when released at 104, but not at 105; the same limit
  // holds for y.
  const bool inside = std::abs(x - pressPos_.X) <= kDragDetect && std::abs(y - pressPos_.Y) <= kDragDetect;
  if (button == mbLeft && column && inside) ProcessHeaderClick(column, shift);
  // The click may have freed the column. ItemRemoved has then cleared the field and this call
  // returns at once, so the local pointer must not be used from here on.
  SetPressedColumn(nullptr);
}

void TcxGridTableController::UngroupAll() {
  TcxGridTableView* view = TableGridView();
  view->BeginUpdate();
  Finally end{[view] { view->EndUpdate(); }};
  // The loop finds its columns through the grouping, so it has to run before ClearGrouping.
  // Ungrouped columns are shown again, and counting down keeps the remaining indexes valid.
  for (Integer i = view->GetGroupedColumnCount() - 1; i >= 0; --i) view->GetGroupedColumn(i)->SetVisible(true);
  if (TcxCustomDataController* dc = view->DataController()) dc->Groups()->ClearGrouping();
}

void TcxGridTableController::ProcessHeaderClick(TcxGridColumn* column, TShiftState shift) {
  // Ctrl takes the column out of the sort order, Shift sorts by it in addition to the others, and
  // a plain click on an ungrouped column makes it the sole sort column. With GroupBySorting the
  // first sorted column may also become the grouping column.
  if (!column->CanSort()) return;
  TcxGridTableView* view = TableGridView();
  const bool groupBySorting = view->GetOptionsCustomize()->GroupBySorting();
  PushHourglassCursor();
  {
    // The guards unwind in reverse order: EndUpdate runs first, with the hourglass still showing,
    // and the cursor is restored after it.
    Finally pop{[] { PopHourglassCursor(); }};
    view->BeginUpdate();
    Finally end{[view] { view->EndUpdate(); }};
    if (shift.Contains(ssCtrl)) {
      // The column has to leave the grouping before its sort order is removed, and it is made
      // visible so that it returns to the header.
      if (groupBySorting && column->GroupIndex() == 0 && column->CanGroup()) {
        column->SetGroupIndex(-1);
        column->SetVisible(true);
      }
      column->SetSortOrder(soNone);
      if (groupBySorting) {
        // The first column of the remaining sort order that can be grouped groups the view.
        for (Integer k = 0; k < view->GetColumnCount(); ++k) {
          // k is a position in the sort order, not a column index. If the order is A, B and A
          // cannot be grouped, k = 0 finds A and moves on, then k = 1 finds B and groups by it.
          // The first position without a column ends the search.
          TcxGridColumn* next = nullptr;
          for (Integer i = 0; i < view->GetColumnCount() && !next; ++i)
            if (view->GetColumn(i)->SortIndex() == k) next = view->GetColumn(i);
          if (!next) break;
          if (next->CanGroup()) {
            next->SetGroupIndex(0);
            break;
          }
        }
      }
    } else {
      // Worked out before ClearSorting, which would otherwise wipe the state it depends on and
      // make each plain click sort ascending. Ascending turns to descending; unsorted and
      // descending both turn to ascending.
      const TcxDataSortOrder order = column->SortOrder() == soAscending ? soDescending : soAscending;
      // A grouped column keeps the other columns' sorting even without Shift, since its click just
      // reverses the order of the groups.
      if (!shift.Contains(ssShift) && column->GroupIndex() == -1) {
        if (groupBySorting && column->CanGroup()) UngroupAll();
        if (TcxCustomDataController* dc = view->DataController()) dc->ClearSorting(true);
      }
      column->SetSortOrder(order);
      // Checked once the new sort order is set, because SortIndex shows whether this column now
      // leads it.
      if (groupBySorting && column->SortIndex() == 0 && view->GetGroupedColumnCount() == 0 && column->CanGroup())
        column->SetGroupIndex(0);
    }
  }
  // Runs after the update bracket has closed, so the focused record is located in the re-sorted
  // data.
  MakeFocusedRecordVisible();
}

// ---- keys ------------------------------------------------------------------------------------------------------

bool TcxGridTableController::IsNewItemRowFocused() const {
  // Both are needed: the row must be switched on in the view and the data controller must have its
  // focus on it.
  return TableGridView()->GetOptionsView()->NewItemRow() && DataController()->NewItemRowFocused();
}

bool TcxGridTableController::CanDelete(bool checkOptions) {
  // The new item row holds no stored record yet, so there is nothing to delete while it has the
  // focus.
  return TcxCustomGridTableController::CanDelete(checkOptions) && !IsNewItemRowFocused();
}

void TcxGridTableController::FocusLost() {
  if (IsNewItemRowFocused()) DataController()->SetNewItemRowFocused(false);
  TcxCustomGridTableController::FocusLost();
}

void TcxGridTableController::HandleKeyDown(Word& key, TShiftState shift) {
  // Keys are tried in turn: the new item row, then moving between cells, then the inherited
  // handling, and last the scrolling and record moves below. Setting key to 0 marks it as consumed
  // and stops later handlers.
  TcxGridTableView* view = TableGridView();
  const bool hasNewItemRow = view->GetOptionsView()->NewItemRow();
  // Up and PageUp from the first record reach the new item row; Down and PageDown leave it.
  if (hasNewItemRow && (key == VK_PRIOR || key == VK_UP)) {
    // Nothing lies above the new item row, so the key is swallowed.
    if (IsNewItemRowFocused()) {
      key = 0;
      return;
    }
    bool cycled = false;
    // The search goes backward without wrapping, so -1 means that no focusable record precedes the
    // focused one.
    if (FindNextFocusableRecordIndex(FocusedRowIndex(), false, false, cycled) == -1) {
      DataController()->SetNewItemRowFocused(true);
      key = 0;
      return;
    }
  }
  if (hasNewItemRow && (key == VK_NEXT || key == VK_DOWN) && IsNewItemRowFocused() && TopRecordIndex() != -1) {
    DataController()->SetNewItemRowFocused(false);
    // The key counts as consumed if the focus really landed on the top record. Otherwise it goes
    // on to the normal handling, with the new item row already left.
    if (FocusRowAtIndex(TopRecordIndex()) && FocusedRowIndex() == TopRecordIndex()) {
      key = 0;
      return;
    }
  }
  // When there is no further cell to go to, the key falls through and can end up scrolling
  // sideways below.
  if ((key == VK_LEFT || key == VK_RIGHT) && FocusedRecord() && FocusedRecord()->HasCells() &&
      FocusNextCell(key == VK_RIGHT, true, false)) {
    key = 0;
    return;
  }
  // The inherited handler can change key, so the original is kept for the switch. A key of 0
  // afterwards means it was handled there.
  const Word original = key;
  TcxCustomGridTableController::HandleKeyDown(key, shift);
  if (key == 0) return;
  switch (original) {
    case VK_LEFT: ScrollData(1); break;
    case VK_RIGHT: ScrollData(2); break;
    case VK_HOME:
    // Without Ctrl these go to the first or last cell of the focused record. With Ctrl, or when
    // that record has no focusable cell, they go to the first or last record.
    case VK_END: {
      const bool end = original == VK_END;
      // A backward walk from no position starts at the last entry only when it may cycle.
      if (!shift.Contains(ssCtrl) && FocusedRecord() && HasFocusableCells(FocusedRecord()))
        FocusNextItem(-1, !end, end, false);
      else
        GoToRecord(-1, !end, end, false, true);
      break;
    }
    // Without Shift (no selection span) the focus goes into and out of expanded details. The
    // arrow stays unconsumed, like the page keys, so that with Shift the keyboard selection
    // spans from the anchor to the new focused record.
    case VK_UP: GoToPrevRecord(!shift.Contains(ssShift), !shift.Contains(ssShift)); return;
    case VK_DOWN: GoToNextRecord(!shift.Contains(ssShift), !shift.Contains(ssShift)); return;
    default: return;
  }
  // Reached by the cases that break: Left, Right, Home and End are consumed here, while the others
  // have returned with key intact.
  key = 0;
}

bool TcxGridTableController::CanAppend() {
  return TcxCustomGridTableController::CanAppend() && !TableGridView()->GetOptionsView()->NewItemRow();
}

// ---- column cell multi-selection ----------------------------------------------------------------------------

bool TcxGridTableController::IsCellMultiSelect() const {
  return TableGridView()->GetOptionsSelection()->CellMultiSelect();
}

Integer TcxGridTableController::GetSelectedColumnCount() const {
  Integer n = 0;
  // Counts over all the view's columns, so a selected column that is hidden is included.
  for (Integer i = 0; i < TableGridView()->GetColumnCount(); ++i) n += TableGridView()->GetColumn(i)->Selected();
  return n;
}

TcxGridColumn* TcxGridTableController::GetSelectedColumn(Integer index) const {
  // index is decremented at selected columns alone, thanks to the short-circuit. With B and D
  // selected and index 1, B lowers it to 0 and D is returned.
  for (Integer i = 0; i < TableGridView()->GetColumnCount(); ++i)
    if (TableGridView()->GetColumn(i)->Selected() && index-- == 0) return TableGridView()->GetColumn(i);
  TList::Error("List index out of bounds (%d)", index);
  return nullptr;
}

void TcxGridTableController::ClearColumnSelection() {
  TcxGridTableView* view = TableGridView();
  view->BeginUpdate();
  Finally end{[view] { view->EndUpdate(); }};
  for (Integer i = view->GetColumnCount() - 1; i >= 0; --i) view->GetColumn(i)->SetSelected(false);
  InvalidateSelection();
}

void TcxGridTableController::SelectColumns(TcxGridColumn* fromColumn, TcxGridColumn* toColumn) {
  // Replaces the column selection with the span between the two columns, in either order. A null
  // column, or one not in the range list, stands for the first column as the start and the last as
  // the end, so two nulls select the whole list.
  TcxGridTableView* view = TableGridView();
  {
    view->BeginUpdate();
    Finally end{[view] { view->EndUpdate(); }};
    std::vector<TcxGridColumn*> columns;
    // Span positions are indexes into this list, which need not match the GetColumn indexes used
    // for clearing below.
    view->GetItemsForRangeSelection(columns);
    const Integer count = Integer(columns.size());
    auto indexOf = [&](TcxGridColumn* column, Integer missing) {
      auto it = std::find(columns.begin(), columns.end(), column);
      return column && it != columns.end() ? Integer(it - columns.begin()) : missing;
    };
    for (Integer i = view->GetColumnCount() - 1; i >= 0; --i) view->GetColumn(i)->SetSelected(false);
    // Without a visible column there is nothing to select.
    if (count > 0) {
      Integer from = indexOf(fromColumn, 0);
      Integer to = indexOf(toColumn, count - 1);
      // Dragging or extending backward is normal: among A, B, C, D, from C to A gives 2 and 0, is
      // swapped, and selects A to C.
      if (from > to) std::swap(from, to);
      for (Integer i = from; i <= to; ++i) columns[size_t(i)]->SetSelected(true);
    }
    InvalidateSelection();
  }
  // Raised after the bracket has closed, so a handler sees the finished selection.
  view->DoSelectionChanged();
}

bool TcxGridTableController::IsColumnLeftOfSizing(const TcxGridColumn* column) const {
  // The sizing column itself counts as left of the sizing edge. With five visible columns and the
  // third being sized, the first three give true; if the last is being sized, it alone does.
  if (!SizingColumn || !column) return false;
  if (column == SizingColumn) return true;
  TcxGridTableView* view = TableGridView();
  const Integer sizing = SizingColumn->VisibleIndex();
  return sizing != view->GetVisibleColumnCount() - 1 && column->VisibleIndex() >= 0 &&
         column->VisibleIndex() < sizing;
}

void TcxGridTableController::FocusedItemChanged(TcxCustomGridTableItem* prevItem) {
  // The anchor is set here only when there is none and then stays put as the focus moves, so a
  // Shift span keeps its starting column. SelectFocusedRecordOnly is what moves it.
  if (!cellSelectionAnchor_) cellSelectionAnchor_ = FocusedColumn();
  TcxCustomGridTableController::FocusedItemChanged(prevItem);
}

void TcxGridTableController::ClearSelection() {
  ClearColumnSelection();
  TcxCustomGridTableController::ClearSelection();
}

void TcxGridTableController::SelectAll() {
  TcxGridTableView* view = TableGridView();
  // One bracket joins the record and the column change, so the view updates once for both.
  view->BeginUpdate();
  Finally end{[view] { view->EndUpdate(); }};
  TcxCustomGridTableController::SelectAll();
  SelectAllColumns();
}

// ---- scrolling a column into view ---------------------------------------------------------------------------

void TcxGridTableController::MakeItemVisible(TcxCustomGridTableItem* item) {
  auto* column = dynamic_cast<TcxGridColumn*>(item);
  TcxGridTableViewInfo* info = TableViewInfoOfView();
  // A hidden column, or one without a header cell yet, has no bounds to scroll to.
  if (!column || column->VisibleIndex() < 0 || !info || !info->HeaderViewInfo() ||
      column->VisibleIndex() >= info->HeaderViewInfo()->GetItemViewInfoCount())
    return;
  MakeFocusedRecordVisible();
  // A column that does not scroll horizontally (a fixed band's) is always in view.
  if (!column->CanScroll()) return;
  const TRect area = info->HorzScrollArea();
  TRect r = info->HeaderViewInfo()->GetItemViewInfo(column->VisibleIndex())->Bounds;
  const bool narrower = r.Width() < area.Width();
  // Brings the right edge in first. With an area of 0 to 300 and a column at 280 to 380, the
  // position grows by 80 and the column ends at 200 to 300.
  if (narrower && r.Right > area.Right) {
    SetLeftPos(leftPos_ + r.Right - area.Right);
    // The bounds moved with the scrolling, so they are read again before the left edge is checked.
    if (info->HeaderViewInfo()) r = info->HeaderViewInfo()->GetItemViewInfo(column->VisibleIndex())->Bounds;
  }
  // A column as wide as the area or wider cannot fit with room to spare, so its left edge is
  // aligned and the start of its content shows.
  if (r.Left < area.Left || !narrower) SetLeftPos(leftPos_ + r.Left - area.Left);
}

// ---- column cell multi-selection through clicks and keys ---------------------------------------------------

void TcxGridTableController::KeyDown(Word& key, TShiftState shift) {
  // Handling a key can free the view. The guard holds it through the call so that IsFreed can
  // still be asked afterwards.
  TInUse use(GridView());
  // Kept solely to compare with the column focused after the key; it may be gone by then, so it
  // must not be dereferenced.
  TcxGridColumn* prevFocused = FocusedColumn();
  TcxCustomGridTableController::KeyDown(key, shift);
  if (!GridView()->IsFreed() && CanChangeColumnSelectionOnKey(prevFocused)) SelectColumnsOnKey(key, shift);
}

bool TcxGridTableController::CanChangeColumnSelectionOnKey(TcxGridColumn* prevFocusedColumn) {
  return IsCellMultiSelect() && FocusedColumn() != prevFocusedColumn;
}

void TcxGridTableController::SelectColumnsOnKey(Word, TShiftState shift) {
  if (shift.Contains(ssShift)) {
    // Spans from the anchor column to the focused one and leaves the anchor alone, so further
    // Shift moves grow or shrink the same span.
    SelectColumns(cellSelectionAnchor_, FocusedColumn());
    return;
  }
  SelectFocusedRecordOnly();
  // Record spans now start from this row as well. A negative index means no row is focused, and
  // the old anchor is kept.
  if (FocusedRowIndex() >= 0) DataController()->SetSelectionAnchor(FocusedRowIndex());
}

bool TcxGridTableController::CanPostponeRecordSelection() {
  return TcxCustomGridTableController::CanPostponeRecordSelection() && !IsCellMultiSelect();
}

bool TcxGridTableController::IsSelectionClick(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  if (!TcxCustomGridTableController::IsSelectionClick(hitTest, shift)) return false;
  if (!IsCellMultiSelect() || shift.Contains(ssLeft)) return true;
  // A right or middle click on a selected cell keeps the selection (for a context menu).
  auto* cellHit = dynamic_cast<TcxGridRecordCellHitTest*>(hitTest);
  auto* column = cellHit ? dynamic_cast<TcxGridColumn*>(cellHit->Item) : nullptr;
  // Both the column and the record must be selected for the cell to count as selected; a click on
  // another cell starts a new selection.
  return !(column && column->Selected() && cellHit->GridRecord && cellHit->GridRecord->Selected());
}

void TcxGridTableController::DoNormalSelection(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridTableController::DoNormalSelection(hitTest);
  // A click on the row indicator means the whole row, so its columns are all selected too.
  if (IsCellMultiSelect() && dynamic_cast<TcxGridRowIndicatorHitTest*>(hitTest)) SelectAllColumns();
}

void TcxGridTableController::DoRangeSelection(bool clearOthers, TcxCustomGridHitTest* hitTest) {
  // The inherited call selects the records and the lines below the columns; together they form the
  // block of selected cells.
  TcxCustomGridTableController::DoRangeSelection(clearOthers, hitTest);
  if (!IsCellMultiSelect()) return;
  if (dynamic_cast<TcxGridRowIndicatorHitTest*>(hitTest))
    SelectAllColumns();
  else
    SelectColumns(cellSelectionAnchor_, FocusedColumn());
}

void TcxGridTableController::SelectFocusedRecordOnly() {
  TcxGridTableView* view = TableGridView();
  bool columnsChanged = false;
  {
    view->BeginUpdate();
    Finally end{[view] { view->EndUpdate(); }};
    TcxCustomGridTableController::SelectFocusedRecordOnly();
    if (!IsCellMultiSelect()) return;
    TcxGridColumn* focused = FocusedColumn();
    // The focused column is already the one selected, so there is nothing to change and no event
    // to raise. The count is tested first because GetSelectedColumn(0) is an error when none is
    // selected. The guard still closes the update.
    if (GetSelectedColumnCount() == 1 && GetSelectedColumn(0) == focused) return;
    ClearColumnSelection();
    if (focused) {
      focused->SetSelected(true);
      // The next Shift span starts from this column.
      cellSelectionAnchor_ = focused;
    }
    columnsChanged = true;
  }
  // The column selection changed after the bracket closed.
  if (columnsChanged) view->DoSelectionChanged();
}

bool TcxGridTableController::IsKeyForController(Word key, TShiftState shift, bool focusedRowChanged) {
  if (TcxCustomGridTableController::IsKeyForController(key, shift, focusedRowChanged)) return true;
  // Up and Down go to the controller rather than to the cell editor, so they move between records
  // during editing.
  if (key == VK_UP || key == VK_DOWN) return true;
  if (key != VK_HOME && key != VK_END) return false;
  // With cell selection the editor keeps Home and End of a record with cells.
  return !(TableGridView()->GetOptionsSelection()->CellSelect() && FocusedRecord() && FocusedRecord()->HasCells());
}

void TcxGridTableController::DoKeyboardSelection(Word key, TShiftState shift) {
  if (!IsCellMultiSelect()) {
    TcxCustomGridTableController::DoKeyboardSelection(key, shift);
    return;
  }
  // Just the records are selected here. If the key also moved the focus to another column, KeyDown
  // updates the columns afterwards.
  if (shift.Contains(ssShift))
    TcxCustomGridTableController::DoRangeSelection(true);
  else
    SelectAtAnchor(true);
}

// ---- paging and pull focusing ---------------------------------------------------------------------------------

void TcxGridTableController::ShowNextPage() {
  // One record is kept for overlap: with top 20 and 10 visible, the new top is 29, the former last
  // record. The minimum of 1 keeps paging moving when a single tall record fills the page.
  SetTopRecordIndexChecked(TopRecordIndex() + std::max<Integer>(1, VisibleRecordCount() - 1));
}

void TcxGridTableController::ShowPrevPage() {
  const Integer top = TopRecordIndex();
  // There is no top record, so there is nothing to page from.
  if (top == -1) return;
  const bool gridMode = DataController()->IsGridMode();
  const Integer visible = VisibleRecordCount();
  Integer count;
  if (top != 0) {
    // Counts backward from the top record how many fit on a page. With top 20 and a count of 10
    // the new top is 20 - 10 + 1 = 11, and record 20 is last.
    count = GetPageRecordCount(top, false);
    // In grid mode reaching record 0 need not be the start of the data, so a full page is
    // requested. With top 3, a count of 4 and 10 visible, the target becomes 3 - 10 + 1 = -6,
    // which goes through the checked setter.
    if (gridMode && count == top + 1 && count < visible) count = visible;
  } else {
    // Outside grid mode index 0 is the very first record, so no earlier page exists.
    if (!gridMode) return;
    count = visible;
  }
  // The record that was on top ends as the last visible one.
  if (count <= 1)
    ScrollData(3);
  else if (gridMode)
    SetTopRecordIndexChecked(top - count + 1);
  else
    SetTopRecordIndex(top - count + 1);
}

void TcxGridTableController::DoPullFocusingScrolling(Integer direction) {
  // Sideways, the focus moves to the neighbouring cell before the inherited scrolling runs.
  if (direction == 1 || direction == 2) FocusNextCell(direction == 2, true, false);
  TcxCustomGridTableController::DoPullFocusingScrolling(direction);
}

bool TcxGridTableController::GetPullFocusingScrollingDirection(Integer x, Integer y, Integer& direction) {
  bool result = TcxCustomGridTableController::GetPullFocusingScrollingDirection(x, y, direction);
  TcxGridTableViewInfo* info = TableViewInfoOfView();
  if (!info) return result;
  TRect area;
  info->GetVertScrollArea(area);
  // A pointer beyond the left or right side overrides any vertical direction the inherited method
  // chose. Right is exclusive, so x equal to it is already outside.
  if (x >= area.Right) {
    direction = 2;
    result = true;
  } else if (x < area.Left) {
    direction = 1;
    result = true;
  }
  return result;
}

bool TcxGridTableController::SupportsPullFocusing() {
  return TcxCustomGridTableController::SupportsPullFocusing() || IsCellMultiSelect();
}

// ---- the detail of the last master row -------------------------------------------------------------------------

bool TcxGridTableController::IsLastDetailPartlyVisible(bool allRows) {
  TcxGridTableView* view = TableGridView();
  TcxGridTableViewInfo* info = TableViewInfoOfView();
  auto* rows = info ? dynamic_cast<TcxGridRowsViewInfo*>(info->RecordsViewInfo()) : nullptr;
  TcxCustomGridTableViewData* data = TableViewData();
  // Tells whether the last visible row is an expanded master row whose detail is cut off and has
  // more records than it can show. The scroll range then gets an extra step so that the detail can
  // be brought into view.
  if (!view->IsMasterView() || !rows || !data || data->CountRecords() == 0) return false;
  const Integer visible = VisibleRecordCount();
  // A single visible row is normally left out, since scrolling on would push it away; allRows lets
  // it count.
  if (!(visible > 1 || allRows)) return false;
  // The inherited count is called by its qualified name because this class's own override calls
  // this method, which would recurse without end. With 100 records and 10 visible, the end is
  // position 90.
  const bool atEnd = GetScrollBarPos() == TcxCustomGridTableController::GetScrollBarRecordCount() - visible;
  if (!(atEnd || (allRows && data->CountRecords() == 1))) return false;
  // Guards the Row call below, as the visible count can disagree with the rows currently built.
  if (visible <= 0 || visible > rows->Count()) return false;
  TcxCustomGridRowViewInfo* last = rows->Row(visible - 1);
  auto* master = dynamic_cast<TcxGridMasterDataRow*>(last->GridRecord());
  if (!master || !master->GetExpanded() || !master->GetActiveDetailGridViewExists()) return false;
  TcxCustomGridView* detail = master->GetActiveDetailGridView();
  // A detail that shows all its records needs no extra scrolling.
  if (!detail || !detail->Controller() || detail->Controller()->AllRecordsFit()) return false;
  // The row's details area is cut off at the bottom of the rows area.
  auto* masterRow = dynamic_cast<TcxGridMasterDataRowViewInfo*>(last);
  return masterRow ? !masterRow->IsDetailsAreaFullyVisible() : last->Bounds.Bottom > rows->Bounds.Bottom;
}

Integer TcxGridTableController::GetMaxTopRecordIndex() {
  // Allows one step past the current top, so the rows above make way for the cut-off detail.
  if (IsLastDetailPartlyVisible(false)) return TopRecordIndex() + 1;
  return TcxCustomGridTableController::GetMaxTopRecordIndex();
}

Integer TcxGridTableController::GetScrollBarRecordCount() {
  // Matches the extra step in GetMaxTopRecordIndex: 100 records become 101, so with a page of 10
  // the last thumb position is 91 instead of 90.
  return TcxCustomGridTableController::GetScrollBarRecordCount() + (IsLastDetailPartlyVisible(false) ? 1 : 0);
}

}  // namespace korvan
