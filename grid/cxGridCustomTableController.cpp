// The table controller: focus, navigation, keyboard, incremental search, new and deleted
// records; and the grid hooks of records and items that reach it.
#include "grid/cxGridCustomTableController.h"

#include <algorithm>
#include <memory>

#include "data/cxDBData.h"
#include "editors/cxEdit.h"
#include "grid/cxGrid.h"
#include "grid/cxGridDragAndDrop.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"

namespace korvan {

// Keeps a table view's focused row and item, top record, selection and in-place editor in step
// while keys, the mouse, timers and drags change them. The focused row and the selection live in
// the data controller, and FocusedRecord looks its record up at each call; the focused item and
// the top index are held here. A key goes through a running incremental search, then the focused
// record, then HandleKeyDown, and last the selection, with key 0 meaning consumed. Row moves go
// through FocusRowAtIndex and come back as FocusedRecordChanged; item moves go through
// ChangeFocusedItem. Record colours and the editor's move wait for BeforePaint. Event handlers may
// free the view on the way, so such paths hold a TInUse and test IsFreed before touching it again.
KORVAN_IMPLEMENT_CLASS(TcxCustomGridTableController)
KORVAN_IMPLEMENT_CLASS(TcxGridFocusedRecordChange)
KORVAN_IMPLEMENT_CLASS(TcxGridFocusedRecordVisibleChange)

namespace {
const TcxResourceStringRec scxGridConfirmDelete{"cxSDeleteRecordQuestion", "Delete record?"};
const TcxResourceStringRec scxGridConfirmDeleteMany{"cxSDeleteMultipleRecordsQuestion", "Delete all selected records?"};
const TcxResourceStringRec scxGridConfirm{"cxSConfirm", "Confirm"};


// Shift, Alt and Ctrl of a shift state (no buttons, no double click).
TShiftState KeyboardPart(TShiftState shift) {
  // Callers compare the result with whole sets, so a mouse button left in it would break the
  // match: ssLeft with ssCtrl comes out as ssCtrl alone and equals the Ctrl case.
  TShiftState keys;
  for (auto v : {ssShift, ssAlt, ssCtrl})
    if (shift.Contains(v)) keys.Include(v);
  return keys;
}

// The data controller's edit state flags (inserting, changing, modified); its permitted edit
// operations are GetEditState.
bool IsInserting(TcxCustomDataController* dc) { return dc->GetEditFlags() & dceInserting; }
bool IsModified(TcxCustomDataController* dc) { return dc->GetEditFlags() & dceModified; }

// Null has two causes, a controller outside grid mode and one that is not a TcxDBDataController;
// callers read both as having no record buffer to scroll.
TcxDBDataController* GridModeController(TcxCustomDataController* dc) {
  return dc->IsGridMode() ? dynamic_cast<TcxDBDataController*>(dc) : nullptr;
}
}  // namespace

// Walks from the neighbour of start and returns the first index accept takes, or -1. Start -1
// means nothing is current. With count 5, start 3, forward and cycle, it tries 4, wraps to 0 and
// sets cycled, tries 1 and 2, then meets 3 again and returns -1.
Integer FindNextIndex(Integer start, Integer count, bool forward, bool cycle,
                      const std::function<bool(Integer)>& accept, bool& cycled) {
  cycled = false;
  if (count <= 0) return -1;
  Integer i;
  // With no start, a forward walk begins at 0, while a backward one begins at the last index and
  // needs cycle for that. Beginning at the end in this way does not set cycled.
  if (start != -1)
    i = forward ? start + 1 : start - 1;
  else if (forward)
    i = 0;
  else if (cycle)
    i = count - 1;
  else
    return -1;
  // With start -1 one full pass; otherwise until the walk comes back to start.
  for (Integer tried = 0; tried < count; ++tried) {
    if (i < 0 || i >= count) {
      // One wrap is the limit: running off an end a second time finishes the walk.
      if (!cycle || cycled) return -1;
      i = i < 0 ? count - 1 : 0;
      cycled = true;
    }
    // The start index itself is never offered to accept, so a sole focusable entry finds no
    // neighbour even with cycle on.
    if (start != -1 && i == start) return -1;
    if (accept(i)) return i;
    i += forward ? 1 : -1;
  }
  return -1;
}

// ---- records and items reach the controller ------------------------------------------------------

namespace {
// Null for a null view, for a view without a controller and for a controller that is not a
// table's; the hooks below test for it before they use the controller.
TcxCustomGridTableController* TableControllerOf(TcxCustomGridView* view) {
  TcxCustomGridController* controller = view ? view->Controller() : nullptr;
  return controller ? controller->AsTableController() : nullptr;
}
}  // namespace

// The view info refers to this record and is told here that the record goes away.
TcxCustomGridRecord::~TcxCustomGridRecord() {
  if (viewInfo_) viewInfo_->RecordDestroyed();
}

bool TcxCustomGridRecord::CanFocus() {
  bool allow = true;
  TcxCustomGridTableView* view = GridView();
  if (view && view->OnCanFocusRecord) view->OnCanFocusRecord(view, this, allow);
  return allow;
}

// No focus flag is stored in the record: it is focused when the controller's lookup of the data
// controller's focused row yields this very object.
bool TcxCustomGridRecord::Focused() {
  TcxCustomGridTableController* c = TableControllerOf(GridView());
  return c && c->FocusedRecord() == this;
}

// Taking the focus away works by focusing row -1, and is done just when this record holds the
// focus; otherwise the focus of another record would be lost.
void TcxCustomGridRecord::SetFocused(bool value) {
  TcxCustomGridTableController* c = TableControllerOf(GridView());
  if (!c) return;
  if (value)
    c->FocusRowAtIndex(index_);
  else if (Focused())
    c->FocusRowAtIndex(-1);
}

// A record without a row has index -1 and counts as unselected, without asking the data
// controller.
bool TcxCustomGridRecord::Selected() { return index_ >= 0 && DataController()->IsRowSelected(index_); }

// HandleKeyDown offers the key here before its own cases. Setting key to 0 stops it there; a key
// left as it is goes on to the controller.
void TcxCustomGridRecord::KeyDown(Word& key, TShiftState shift) {
  TcxCustomGridTableController* c = TableControllerOf(GridView());
  if (!c) return;
  if ((key == VK_ADD || key == VK_SUBTRACT) && GetExpandable()) {
    // Read before key is cleared, since the direction of the expansion comes from it.
    const bool expand = key == VK_ADD;
    key = 0;
    ExpandByKey(expand, false);  // the records may be made anew: nothing of this one is read after
    return;
  }
  if (!HasCells()) return;
  TcxCustomGridTableItem* item = c->FocusedItem();
  // Enter moves to the next cell instead when the view says so.
  if (key == VK_RETURN && GridView()->TableOptionsBehavior()->GoToNextCellOnEnter()) return;
  // Enter, F2 and the input method's processing key open the editor with no shift key down;
  // Enter with Shift alone too. The processing key goes on to the editor that opened.
  const TShiftState keys = KeyboardPart(shift);
  const bool editKey = key == VK_RETURN || key == VK_F2 || key == VK_PROCESSKEY;
  if (editKey && (keys.Empty() || (key == VK_RETURN && keys == TShiftState{ssShift})) && item && !c->IsEditing()) {
    item->SetEditing(true);
    // The key is consumed only when the editor really opened. If opening was refused, the key
    // stays and the controller may still use it.
    if (item->Editing() && key != VK_PROCESSKEY) key = 0;
  }
}

// Expands or collapses for a key stroke and leaves a mark so that the character belonging to the
// same stroke is dropped in the controller's KeyPress. TInUse keeps the view's memory valid while
// the expansion runs handlers.
void TcxCustomGridRecord::ExpandByKey(bool expand, bool recursive) {
  TcxCustomGridTableView* view = GridView();
  TcxCustomGridTableController* c = TableControllerOf(view);
  TInUse use(view);
  // Set before the expansion, because this record may no longer exist afterwards.
  KeyConsumed = true;
  if (recursive)
    ExpandRecord(true);
  else
    SetExpanded(expand);
  // A change of the row count makes the records anew, this one among them: the record focused
  // now carries the mark on to the key's character.
  if (!view->IsFreed() && c)
    if (TcxCustomGridRecord* focused = c->FocusedRecord()) focused->KeyConsumed = true;
}

// Typing into a focused cell opens its editor with the character. Characters below 32 other than
// 8, 22 and 24 open nothing, and the key is consumed only if an editor is open afterwards.
void TcxCustomGridRecord::KeyPress(char32_t& key) {
  TcxCustomGridTableController* c = TableControllerOf(GridView());
  if (!c || !HasCells() || c->IsEditing()) return;
  TcxCustomGridTableItem* item = c->FocusedItem();
  if (!item) return;
  if (key == 8 || key == 22 || key == 24 || key >= 32) {
    c->EditingController()->ShowEditByKey(item, key);
    if (c->IsEditing()) key = 0;
  }
}

// A null record asks about the item alone. With a record given, the record must also have cells,
// so a row without them refuses each item.
bool TcxCustomGridTableItem::CanFocus(TcxCustomGridRecord* record) {
  // An item taken out of its view (freed while the view was in use) takes no focus.
  if (Index() < 0 || !Visible() || !Options()->Focusing()) return false;
  return !record || record->HasCells();
}

// True as soon as one edge of the cell lies outside the visible area, even by a pixel. Without a
// focused record, its view info or a table layout there is nothing to measure and the answer is
// false.
bool TcxCustomGridTableItem::IsFocusedCellPartlyHidden() {
  TcxCustomGridTableController* c = TableControllerOf(GridView());
  TcxCustomGridRecord* record = c ? c->FocusedRecord() : nullptr;
  auto* info = GridView() ? dynamic_cast<TcxCustomGridTableViewInfo*>(GridView()->ViewInfo()) : nullptr;
  if (!CanScroll() || !record || !record->ViewInfo() || !info) return false;
  TRect cell, area;
  record->ViewInfo()->GetItemCellBounds(this, cell);
  info->GetCellVisibilityArea(area);
  return cell.Left < area.Left || cell.Top < area.Top || cell.Right > area.Right || cell.Bottom > area.Bottom;
}

// Editing needs the item's and the view's options, a focused data record that lets this item take
// the focus, and a data controller that permits changes.
bool TcxCustomGridTableItem::CanEdit() {
  TcxCustomGridTableView* view = GridView();
  TcxCustomGridTableController* c = TableControllerOf(view);
  if (!c || !Options()->Editing() || !view->TableOptionsData()->Editing()) return false;
  TcxCustomGridRecord* record = c->FocusedRecord();
  if (!record || !CanFocus(record) || !record->IsDataRecord()) return false;
  // Only asks whether the data can be modified in place; starting the edit (which puts the
  // data set into edit mode) is the editing controller's business once a value changes.
  int state = view->DataController()->GetEditState();
  // Both permissions are needed: modifying alone does not allow an edit inside the cell.
  return (state & dceModify) && (state & dceInplace);
}

bool TcxCustomGridTableItem::Focused() const {
  TcxCustomGridTableController* c = TableControllerOf(GridView());
  return c && c->FocusedItem() == this;
}

void TcxCustomGridTableItem::Focus() { SetFocused(true); }

// Giving the focus is left to ChangeFocusedItem, which may refuse it. Taking it away passes it on
// to a neighbour when there is one.
void TcxCustomGridTableItem::SetFocused(bool value) {
  TcxCustomGridTableController* c = TableControllerOf(GridView());
  if (!c) return;
  if (value) {
    c->ChangeFocusedItem(this);
    return;
  }
  PassFocusOn(VisibleIndex());
}

// Moves the focus off this item if it holds it. wasAt is its former place among the visible items
// and matters when it has already been hidden.
void TcxCustomGridTableItem::PassFocusOn(Integer wasAt) {
  TcxCustomGridTableController* c = TableControllerOf(GridView());
  if (!c || !Focused()) return;
  // The focus passes to the next focusable item after this one, without wrapping; a hidden item
  // starts the walk at the place it had among the visible ones (the item after it took that
  // place). One that was not visible starts after the visible items before it in the items.
  TcxCustomGridTableView* view = GridView();
  // Say A, B, C and D were visible and C, at place 2, was hidden: from becomes 1, the walk first
  // tries place 2, and D now stands there. For a hidden first item from becomes -1 and the walk
  // begins at place 0.
  Integer from = VisibleIndex();
  if (from < 0 && wasAt >= 0)
    from = wasAt - 1;
  else if (from < 0)
    for (Integer i = 0; i < view->VisibleItemCount(); ++i)
      if (view->VisibleItems(i)->Index() < Index()) from = i;
  bool cycled = false;
  const Integer next = c->FindNextItem(from, true, false, cycled, c->FocusedRecord());
  // Without a focusable item further on, the view is left with no focused item.
  c->ChangeFocusedItem(next >= 0 ? view->VisibleItems(next) : nullptr);
}

bool TcxCustomGridTableItem::Editing() const {
  TcxCustomGridTableController* c = TableControllerOf(GridView());
  return c && c->EditingController()->EditingItem() == this;
}

// Ending the edit is limited to the item being edited, so a call with false on another item leaves
// the open editor alone.
void TcxCustomGridTableItem::SetEditing(bool value) {
  TcxCustomGridTableController* c = TableControllerOf(GridView());
  if (!c) return;
  if (value)
    c->EditingController()->SetEditingItem(this);
  else if (Editing())
    c->EditingController()->SetEditingItem(nullptr);
}

bool TcxCustomGridTableItem::CanAutoHeight() {
  return GridView() && GridView()->TableOptionsView()->CellAutoHeight();
}

// The item's own setting decides when it is isebAlways or isebNever; any other value defers to the
// view, where gsebForFocusedRecord depends on the argument.
bool TcxCustomGridTableItem::ShowButtons(bool focusedRecord) {
  switch (Options()->ShowEditButtons()) {
    case isebAlways: return true;
    case isebNever: return false;
    default: break;
  }
  TcxGridShowEditButtons mode = GridView()->TableOptionsView()->ShowEditButtons();
  return mode == gsebAlways || (mode == gsebForFocusedRecord && focusedRecord);
}

// Passed to the data controller with the focused record's value; 0 when the record has no edit
// properties.
int TcxCustomGridTableItem::EditValueSource(TcxCustomGridRecord* record) {
  TcxCustomEditProperties* p = GetPropertiesForRecord(record);
  return p ? p->EditValueSource(true) : 0;
}

// A null record gives a null Variant. Records without the focus are read through the record's own
// stored value.
Variant TcxCustomGridTableItem::GetEditValue(TcxCustomGridRecord* record) {
  if (!record) return Null();
  TcxCustomDataController* dc = GridView()->DataController();
  // The focused record's value as the editor takes it (a lookup field's key, not its text).
  if (record->Focused()) return dc->GetEditValue(Index(), EditValueSource(record));
  return record->GetValue(Index());
}

// Writes by the same route GetEditValue reads: through the edit for the focused record, directly
// into the record for others. A null record is ignored.
void TcxCustomGridTableItem::SetEditValue(TcxCustomGridRecord* record, const Variant& value) {
  if (!record) return;
  TcxCustomDataController* dc = GridView()->DataController();
  if (record->Focused()) {
    dc->SetEditValue(Index(), value, EditValueSource(record));
  } else {
    record->SetValue(Index(), value);
  }
}

// Switching the option off also ends a running search, because its state lives in the data
// controller and not in this flag.
void TcxCustomGridTableOptionsBehavior::SetIncSearch(bool v) {
  if (v == incSearch_) return;
  if (!v)
    if (TcxCustomGridTableController* c = TableControllerOf(GridView())) c->CancelIncSearching();
  incSearch_ = v;
  Changed(0);
}

// The item is only referred to here; the controller's ItemRemoved clears the reference when that
// item leaves the view.
void TcxCustomGridTableOptionsBehavior::SetIncSearchItem(TcxCustomGridTableItem* v) {
  if (v == incSearchItem_) return;
  incSearchItem_ = v;
  Changed(0);
}

TClass TcxCustomGridTableView::GetControllerClass() { return TcxCustomGridTableController::StaticClass(); }
TClass TcxCustomGridTableView::GetPainterClass() { return TcxCustomGridTablePainter::StaticClass(); }

// With single selection the selected record shows as such only while the view has the focus; with
// MultiSelect it shows regardless.
bool TcxCustomGridTableView::IsRecordSelectionShown(TcxCustomGridRecord* record) {
  return record && record->Selected() && (IsFocused() || TableOptionsSelection()->MultiSelect());
}

// Decides which cells of a record already known to be shown as selected take that look; the record
// must not be null. Rows without cells or without cell selection are selected as a whole. With
// InvertSelect the focused cell of the active record stands out by staying normal. Without it,
// single selection marks just that focused cell, and a cell under an open editor stays normal.
bool TcxCustomGridTableView::IsCellDrawnSelected(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                                 TcxCustomGridCellViewInfo* cell) {
  TcxCustomGridTableController* c = TableControllerOf(this);
  auto* selection = TableOptionsSelection();
  if (!record->HasCells() || !selection->CellSelect()) return true;
  bool active = record->Focused() && IsFocused();
  if (selection->InvertSelect()) return !(item && c && c->FocusedItem() == item && active);
  if (!selection->MultiSelect() && !(item && c && c->FocusedItem() == item && active)) return false;
  if (item && c && c->EditingController()->EditingItem() == item && record->Focused()) return false;
  return true;
}

// The question the painter's side needs: the record's look, the cell's share in it, and
// HideSelection, which suppresses it while the control is without the focus.
bool TcxCustomGridTableView::IsCellPaintedSelected(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                                   TcxCustomGridCellViewInfo* cell) {
  if (!record || !IsRecordSelectionShown(record) || !IsCellDrawnSelected(record, item, cell)) return false;
  return IsControlFocused() || !TableOptionsSelection()->HideSelection();
}

// ---- controller -----------------------------------------------------------------------------------------

TcxCustomGridTableController::TcxCustomGridTableController(TcxCustomGridView* gridView)
    : TcxCustomGridController(gridView) {
  // Owned by this controller and deleted in its destructor; the class comes from
  // GetEditingControllerClass.
  editingController_ = static_cast<TcxGridEditingController*>(GetEditingControllerClass()->Create(this));
}

// The timers' callbacks hold this pointer, so each timer is freed here. The editing controller
// goes last, as the focus changes the timers cause make use of it.
TcxCustomGridTableController::~TcxCustomGridTableController() {
  FreePopups();
  StopPullFocusing();
  SetDragScrollDirection(0);
  SetScrollDirection(0);
  StopGridModeSyncTimer();
  delete editingController_;
}

// The cast is unchecked, so this controller must be made for a TcxCustomGridTableView.
TcxCustomGridTableView* TcxCustomGridTableController::TableView() const {
  return static_cast<TcxCustomGridTableView*>(GridView());
}

TcxCustomGridTableViewData* TcxCustomGridTableController::TableViewData() const { return TableView()->TableViewData(); }

// Null when there is no view info or it is not a table's, which is why callers test it.
TcxCustomGridTableViewInfo* TcxCustomGridTableController::TableViewInfo() const {
  return dynamic_cast<TcxCustomGridTableViewInfo*>(ViewInfo());
}

// Looked up from the row at each call and never cached, so records made anew after a change of the
// data leave no stale pointer here.
TcxCustomGridRecord* TcxCustomGridTableController::FocusedRecord() const {
  TcxCustomGridTableViewData* data = TableViewData();
  Integer row = FocusedRowIndex();
  return data ? data->RecordAtRowIndex(row) : nullptr;
}

Integer TcxCustomGridTableController::FocusedRowIndex() const {
  return DataController() ? DataController()->FocusedRowIndex() : -1;
}

Integer TcxCustomGridTableController::GetFocusedItemIndex() const {
  return focusedItem_ ? focusedItem_->VisibleIndex() : -1;
}

// 0 while there is no table layout; callers that use it as a step take at least 1.
Integer TcxCustomGridTableController::VisibleRecordCount() const {
  TcxCustomGridTableViewInfo* info = TableViewInfo();
  return info && info->RecordsViewInfo() ? info->RecordsViewInfo()->VisibleCount : 0;
}

// Null for a view that is not a detail, and for a master that has no table controller.
TcxCustomGridTableController* TcxCustomGridTableController::GetMasterController() const {
  return GridView()->IsDetailView() ? TableControllerOf(GridView()->MasterGridView()) : nullptr;
}

// Central path for moving the focus between items; null clears it. An item that cannot take the
// focus on the current record is ignored, and the item already focused is merely scrolled into
// view.
void TcxCustomGridTableController::ChangeFocusedItem(TcxCustomGridTableItem* item) {
  if (item && !item->CanFocus(FocusedRecord())) return;
  if (item == focusedItem_) {
    MakeFocusedItemVisible();
    return;
  }
  // The open editor is closed while focusedItem_ still names the old item, so its value goes to
  // the cell it belongs to. When the editing controller is itself setting its item, the editor is
  // left to it.
  if (!editingController_->SettingItem()) editingController_->HideEdit(true);
  TcxCustomGridTableItem* prev = focusedItem_;
  // Set before FocusedItemChanged, because the cell refresh and the event both read the new item.
  focusedItem_ = item;
  FocusedItemChanged(prev);
  CheckEdit();
}

// Carries out what follows from a new focused item: the search ends, the item is scrolled into
// view, the old and new cells are refreshed, and the handler is told. Nothing of it happens while
// the view loads or is destroyed.
void TcxCustomGridTableController::FocusedItemChanged(TcxCustomGridTableItem* prevItem) {
  TcxCustomGridTableView* view = TableView();
  if (view->IsDestroying() || view->ComponentState().Contains(csLoading)) return;
  CancelIncSearching();
  MakeFocusedItemVisible();
  if (TcxCustomGridRecord* record = FocusedRecord())
    if (record->ViewInfo()) {
      if (view->IsUpdateLocked() || view->InUse()) {
        // Inside the view's update bracket (an item leaving the view moves the focus there, and
        // so may a handler while the view paints) the cells may show items that are leaving
        // until the layout that ends it; while the view is in use, a handler run by the cell's
        // refresh may lay the records out again under it: the record takes its look before the
        // next paint.
        InvalidateFocusedRecord();
      } else {
        // After items were shown or hidden the cells keep their old places until the next
        // layout: only a cell that still shows the item is refreshed now.
        for (TcxCustomGridTableItem* item : {prevItem, focusedItem_})
          if (item)
            if (TcxGridTableDataCellViewInfo* cell = record->ViewInfo()->GetCellViewInfoByItem(item))
              if (cell->Item() == item) cell->RefreshCell(true);
      }
    }
  // Editing needs a focused item: the navigator's edit button follows its coming and going.
  if (!prevItem || !focusedItem_) view->UpdateNavigatorState();
  // Raised last, when the controller already reports the new item and has asked for the
  // repainting.
  if (view->OnFocusedItemChanged) view->OnFocusedItemChanged(view, prevItem, focusedItem_);
}

// Asks the data controller to focus a row and reports whether it did. A row outside the range,
// such as -1 for no focus, skips the CanFocus question. It also returns false when a handler freed
// the view, so callers must test IsFreed rather than rely on the result.
bool TcxCustomGridTableController::FocusRowAtIndex(Integer row) {
  TcxCustomGridTableViewData* data = TableViewData();
  if (data && data->IsRowIndexInRange(row) && !data->FetchRecord(row)->CanFocus()) return false;
  // Taken before the change, to tell afterwards whether the row was focused already.
  Integer was = FocusedRowIndex();
  // The grid holds its changes until the data controller is done, so handlers of the focus
  // change (which may even free the view) run outside its notification.
  TInUse use(GridView());
  TcxCustomGrid* grid = GridView()->Control();
  if (grid) grid->BeginUpdate();
  bool result;
  {
    // The update bracket closes even when the change throws; without that the grid would stay
    // locked.
    Finally end{[&] { if (grid) grid->EndUpdate(); }};
    result = DataController()->ChangeFocusedRowIndex(row);
  }
  if (GridView()->IsFreed()) return false;
  if (result && FocusOnRecordFocusing) {
    // For a row that was focused already, FocusedRecordChanged returns early and scrolls nothing,
    // so the scrolling is done here.
    if (was == row) MakeFocusedRecordVisible();
    // Focusing a record also makes its view the grid's focused one. FocusDetail switches
    // FocusOnRecordFocusing off to prevent exactly this.
    if (FocusedRecord() && GridView()->Control()) GridView()->Control()->SetFocusedView(GridView());
  }
  return result;
}

void TcxCustomGridTableController::FocusRecord(TcxCustomGridRecord* record) { FocusRowAtIndex(record ? record->Index() : -1); }

void TcxCustomGridTableController::MakeFocusedRecordVisible() {
  if (!Focusing()) MakeRecordVisible(FocusedRecord());
}

// Follows a move of the data controller's focused row. The editor is closed or refilled, the
// record is scrolled into view, and the event is queued as a change so that it runs when the grid
// executes its changes and not in the middle of the data controller's work.
void TcxCustomGridTableController::FocusedRecordChanged(Integer prevRow, Integer row, bool newItemRowFocusingChanged) {
  // The data controller also reports its focus when only the record's edit state changed
  // (starting to edit it): the editor then keeps its text.
  if (prevRow == row && !newItemRowFocusingChanged) return;
  if (editingController_->HideEditOnFocusedRecordChange()) editingController_->HideEdit(true);
  TcxCustomDataController* dc = DataController();
  // The first focused row becomes the anchor, so a later Shift selection has a row to start from.
  if (!dc->IsSelectionAnchorAssigned() && row >= 0) dc->SetSelectionAnchor(row);
  TcxCustomGridTableView* view = TableView();
  TcxCustomGrid* grid = view->Control();
  if (FocusOnRecordFocusing && row >= 0) {
    if (grid && (grid->IsLocked() || grid->ChangesDeferred())) {
      // One waiting stands for this one (each move of the focus in a handler asks for it).
      if (!view->ViewChangeWaits(TcxGridFocusedRecordVisibleChange::StaticClass()))
        view->AddChange(new TcxGridFocusedRecordVisibleChange(view));
    } else
      MakeFocusedRecordVisible();
  }
  // The change tells the grid's notifications and the view's handler: with neither, none is made
  // (a handler or receiver that comes while the grid is locked hears of the moves after it).
  if (view->OnFocusedRecordChanged || !grid || grid->HasNotifications())
    view->AddChange(new TcxGridFocusedRecordChange(view, prevRow, row, newItemRowFocusingChanged));
  if (editingController_->IsEditing()) {
    // The same editor stays for the next record: refill it and move it (a focus change alone
    // lays nothing out, so the move is asked for here and applied before the next paint).
    editingController_->UpdateEditValue();
    editingController_->PlaceEdit();
  }
  // Colours depend on the focus, so the shown records are marked for recalculation, which
  // ApplyRecordLooks does before the next paint.
  RefreshRecordLooks();
  view->QueueFullRepaint();
  CheckEdit();
}

// Runs after the lock that delayed it, so it scrolls to the record focused by then, which need not
// be the one that queued it.
void TcxGridFocusedRecordVisibleChange::Execute() {
  TcxCustomGridView* view = GridView();
  if (auto* controller = view ? dynamic_cast<TcxCustomGridTableController*>(view->Controller()) : nullptr)
    if (view->CanUpdateLayout()) controller->MakeFocusedRecordVisible();
}

void TcxGridFocusedRecordChange::Execute() {
  // Made by the table controller for its table view.
  auto* view = static_cast<TcxCustomGridTableView*>(GridView());
  if (!view) return;
  // Both the notification receivers and the handler may free the view; this keeps it readable for
  // the IsFreed test between them.
  TInUse use(view);
  if (TcxCustomGrid* grid = view->Control()) grid->SendNotifications(gnkFocusedRecordChanged);
  if (view->IsFreed() || !view->OnFocusedRecordChanged) return;
  TcxCustomGridTableViewData* data = view->TableViewData();
  // Only row numbers were stored, and the records are looked up now, since they may have been made
  // anew since the focus moved. A row may therefore stand for another record than it did then.
  view->OnFocusedRecordChanged(view, data->RecordAtRowIndex(prevRow_), data->RecordAtRowIndex(row_), newItemRow_);
}

// ---- layout and top record ----------------------------------------------------------------------

void TcxCustomGridTableController::LayoutChanged() {
  // After a layout something else may lie under a mouse that did not move, so a mouse move is
  // posted for it. This needs a window handle and a view that is not being destroyed.
  if (Site() && Site()->HandleAllocated() && !TableView()->IsDestroying()) Site()->PostMouseMoveAtCursor();
  // Placing comes before hiding: an editor that the new layout gives no place is hidden by the
  // next call.
  editingController_->PlaceEdit();
  editingController_->HideUnplacedEdit();
  RefreshScrollBars();
}

void TcxCustomGridTableController::ResetEditPlacement() { editingController_->UnplaceEdit(); }

Integer TcxCustomGridTableController::TopRecordIndex() const {
  (void)GridView()->ViewInfo();  // runs the changes that wait
  return topRecordIndex_;
}

// Takes the value as it is, without clamping; SetTopRecordIndexChecked does that first. The screen
// is scrolled in place when the layout allows it, otherwise a new layout is queued. The event is
// raised also when the value did not change.
void TcxCustomGridTableController::SetTopRecordIndex(Integer value) {
  // A layout that waits is made first, for the top it was asked for: the shift below moves that
  // layout by the difference, and one made after the new top was set would be moved twice.
  (void)GridView()->ViewInfo();
  Integer prev = topRecordIndex_;
  topRecordIndex_ = value;
  TcxCustomGridTableView* view = TableView();
  // A value of -1 is stored without any shift or layout.
  if (value != -1 && value != prev) {
    TcxCustomGridTableViewInfo* info = TableViewInfo();
    TcxCustomGrid* grid = view->Control();
    Integer delta = value - prev;
    // Shifting needs a finished records layout, an unlocked grid and a layout that agrees to this
    // delta; otherwise a queued change takes its place.
    if (info && info->RecordsViewInfo() && (!grid || !grid->IsLocked()) && info->CanOffsetRecords(delta)) {
      // The layout shifts; the screen scrolls by the pixels the kept records move.
      TcxCustomGridRecordsViewInfo* records = info->RecordsViewInfo();
      // Read before the shift, since OffsetView moves the items. With delta 2, the record at item
      // 2 becomes item 0: if its top was 60 and is 20 afterwards, dy is -40 and the window area
      // scrolls up by 40.
      Integer before = records->Count() > std::abs(delta) && delta > 0 ? records->Items(delta)->Bounds.Top : 0;
      info->OffsetView(delta, 0, 0);
      auto* painter = dynamic_cast<TcxCustomGridTablePainter*>(view->Painter());
      if (painter && delta > 0 && records->Count() > 0) {
        Integer dy = records->Items(0)->Bounds.Top - before;
        painter->ScrollWindowArea(0, dy, records->Bounds);
      } else if (view->Painter()) {
        view->Painter()->Invalidate();
      }
    } else if (view->IsMasterView()) {
      view->QueueSizeChange(false, false);
    } else {
      view->QueueLayoutChange();
    }
  }
  // A handler the scroll ran (a nested scroll's) may have freed the view.
  if (view->OnTopRecordIndexChanged && !view->IsFreed()) view->OnTopRecordIndexChanged(view);
}

// The check works on the local copy, so the value stored may differ from the one the caller asked
// for.
void TcxCustomGridTableController::SetTopRecordIndexChecked(Integer value) {
  CheckTopRecordIndex(value);
  SetTopRecordIndex(value);
}

// The top that still fills the page down to the last record. With 100 records and a page of 10
// ending at record 99 it is 90; with fewer records than fit it is 0.
Integer TcxCustomGridTableController::GetMaxTopRecordIndex() {
  Integer count = TableViewData()->CountRecords();
  if (count == 0) return 0;
  return std::max(0, count - GetPageRecordCount(count - 1, false));
}

// Brings value into the range 0 to GetMaxTopRecordIndex. In grid mode the rows are just a buffer
// over the data set, so a value past either end also scrolls the buffer by the excess as long as
// the data set has more.
void TcxCustomGridTableController::CheckTopRecordIndex(Integer& value) {
  // Scrolling the buffer can lead back to this method; the nested call then leaves its value as it
  // is.
  if (checkingTopIndex_) return;
  checkingTopIndex_ = true;
  Finally done{[this] { checkingTopIndex_ = false; }};
  TcxCustomDataController* dc = DataController();
  // While a record is being inserted the buffer is not scrolled, and value is merely clamped.
  TcxDBDataController* gridMode = IsInserting(dc) ? nullptr : GridModeController(dc);
  Integer count = TableViewData()->CountRecords();
  // A value of -3 asks the buffer for three earlier records and leaves the top at 0, where those
  // records then stand.
  if (value < 0) {
    if (gridMode && !dc->IsBOF()) gridMode->ScrollInGridMode(value);
    value = 0;
    return;
  }
  if (count == 0) {
    value = 0;
    return;
  }
  // With 20 buffered rows and a value of 22, the buffer scrolls by 3 and value becomes 19, which
  // the page check below may lower further.
  if (value > count - 1) {
    if (gridMode && !dc->IsEOF()) gridMode->ScrollInGridMode(value - (count - 1));
    value = count - 1;
  }
  // The current top already shows everything to the end, so it stays. This also spares the
  // measuring of a page, which may need a temporary layout.
  if (!gridMode && value == topRecordIndex_ && TableViewInfo() &&
      value + VisibleRecordCount() >= count)
    return;
  Integer max = GetMaxTopRecordIndex();
  if (value > max) {
    if (gridMode && !dc->IsEOF()) {
      gridMode->ScrollInGridMode(value - max);
      // Measured again because the scrolled buffer may hold other records, with other heights.
      max = GetMaxTopRecordIndex();
    }
    value = std::min(value, max);
  }
}

// Counts the records that fit on a page starting at first when downwards, or ending at it
// otherwise. It returns 0 while the view has no client area.
Integer TcxCustomGridTableController::GetPageRecordCount(Integer first, bool downwards) {
  TcxCustomGridTableViewInfo* info = TableViewInfo();
  if (!info || info->ClientBounds().IsEmpty()) return 0;
  TcxCustomGridRecordsViewInfo* records = info->RecordsViewInfo();
  Integer count = TableViewData()->CountRecords();
  // Rows that exist in that direction, first included: from row 97 of 100 downwards 3, from row 4
  // upwards 5.
  Integer available = downwards ? count - first : first + 1;
  // With equal heights the page size is known and no layout is made.
  if (records && !records->HasVariableRecordHeight() && records->GetRecordsPerPage() > 0)
    return std::min(records->GetRecordsPerPage(), available);
  // A temporary layout from that record in that direction: it lays out only what fits.
  std::unique_ptr<TcxCustomGridTableViewInfo> temp(
      static_cast<TcxCustomGridTableViewInfo*>(GridView()->GetViewInfoClass()->Create(GridView())));
  // Start, direction and bounds must be set before Calculate, which reads them. The layout in use
  // is not recalculated for the measurement.
  temp->FirstRecordIndexOverride = first;
  temp->CalculateDown = downwards;
  temp->SetInternal(true);
  // The qualified call takes the base class's client bounds and bypasses an override in the
  // derived view info.
  temp->SetClientBounds(info->TcxCustomGridViewInfo::GetClientBounds());
  temp->CreatePartViewInfos();
  temp->Calculate();
  ++TemporaryLayoutCount;
  Integer result = temp->RecordsViewInfo()->VisibleCount;
  info->CalculateDown = true;
  return result;
}

// Scrolls as little as needed: a record above the page becomes the top, one below it becomes the
// last on the page, and one already on the page moves nothing.
void TcxCustomGridTableController::MakeRecordVisible(TcxCustomGridRecord* record) {
  if (!record || !GridView()->Control()) return;
  Integer row = record->Index();
  if (row < 0) return;
  if (row < topRecordIndex_) {
    SetTopRecordIndexChecked(row);
    return;
  }
  Integer visible = VisibleRecordCount();
  if (visible == 0) return;
  if (row < topRecordIndex_ + visible) return;
  TcxGridSite* site = Site();
  // Up to three tops may be set below; the scroll bars are held meanwhile and released even if a
  // step throws.
  if (site) site->LockScrollBars();
  Finally unlock{[&] {
    if (site) site->UnlockScrollBars();
  }};
  // One measured page ending at the record sets the top; a few more steps only when a
  // record partly shown still leaves it outside (bounded whatever the record count). The page
  // holds the record itself also where rows of no height lay out none (their headers fill the
  // grid): a page of 0 would put the top past the record.
  for (Integer step = 0; step < 3; ++step) {
    // Row 25 with a page of 10 ending at it gives top 16, so records 16 to 25 are shown.
    Integer top = row - std::max<Integer>(GetPageRecordCount(row, false), 1) + 1;
    Integer was = topRecordIndex_;
    SetTopRecordIndexChecked(top);
    visible = VisibleRecordCount();
    // Stops when the record is on the page, and also when the top did not move, since another
    // round would measure the same.
    if ((row >= topRecordIndex_ && row < topRecordIndex_ + std::max(visible, 1)) || topRecordIndex_ == was) break;
  }
}

// In grid mode one extra position stands before the buffer while the data set has earlier records,
// so the thumb can still be moved that way; GetScrollBarOffsetEnd does the same after it.
Integer TcxCustomGridTableController::GetScrollBarOffsetBegin() {
  TcxCustomDataController* dc = DataController();
  return dc->IsGridMode() && !dc->IsBOF() ? 1 : 0;
}

Integer TcxCustomGridTableController::GetScrollBarOffsetEnd() {
  TcxCustomDataController* dc = DataController();
  return dc->IsGridMode() && !dc->IsEOF() ? 1 : 0;
}

// The data controller's services may supply the position themselves; -1 means they do not, and it
// is then derived from the top record.
Integer TcxCustomGridTableController::GetScrollBarPos() {
  if (auto* services = TableView()->DataControllerServices()) {
    Integer pos = services->GetScrollBarPosition();
    if (pos != -1) return pos;
  }
  return GetScrollBarOffsetBegin() + topRecordIndex_;
}

Integer TcxCustomGridTableController::GetScrollBarRecordCount() {
  if (auto* services = TableView()->DataControllerServices()) {
    Integer count = services->GetScrollBarRecordCount();
    if (count != -1) return count;
  }
  // A buffer of 50 rows in the middle of a data set gives 1 + 50 + 1 = 52 positions, and top 0
  // then stands at position 1.
  return GetScrollBarOffsetBegin() + TableViewData()->CountRecords() + GetScrollBarOffsetEnd();
}

// The reverse of GetScrollBarPos. In grid mode with earlier records, position 0 becomes top -1,
// which CheckTopRecordIndex turns into a scroll of the buffer by one record.
void TcxCustomGridTableController::SetScrollBarPos(Integer position) {
  if (auto* services = TableView()->DataControllerServices())
    if (services->SetScrollBarPosition(position)) return;
  if (DataController()->IsGridMode())
    SetTopRecordIndexChecked(position - GetScrollBarOffsetBegin());
  else
    SetTopRecordIndex(position);
}

// The horizontal bar stays while the navigator is shown.
bool TcxCustomGridTableController::CanHScrollBarHide() {
  auto* info = dynamic_cast<TcxCustomGridTableViewInfo*>(ViewInfo());
  return !info || !info->IsNavigatorSiteShown();
}

// The horizontal range runs from 0 to -1 and is thus empty: there is nothing to scroll sideways at
// this level. The vertical page is at least 1 even before anything is laid out.
void TcxCustomGridTableController::InitScrollBarsParameters() {
  SetScrollBarInfo(sbHorizontal, 0, -1, 1, 1, 0, true, true);
  SetScrollBarInfo(sbVertical, 0, GetScrollBarRecordCount() - 1, 1, std::max(VisibleRecordCount(), 1),
                   GetScrollBarPos(), true, true);
}

// Handles vertical scrolling alone. pos is written back with the position really reached, because
// clamping or the grid-mode buffer may stop the scroll elsewhere than the thumb was dragged.
void TcxCustomGridTableController::Scroll(TScrollBarKind kind, TScrollCode code, Integer& pos) {
  if (kind != sbVertical) return;
  switch (code) {
    case scLineUp: ScrollRecords(false, 1); break;
    case scLineDown: ScrollRecords(true, 1); break;
    case scPageUp: ScrollPage(false); break;
    case scPageDown: ScrollPage(true); break;
    case scTrack:
    case scPosition: SetScrollBarPos(pos); break;
    default: break;
  }
  pos = GetScrollBarPos();
}

bool TcxCustomGridTableController::AllRecordsFit() { return VisibleRecordCount() == TableViewData()->CountRecords(); }

// The services are asked first, and a true result means they did the scrolling.
void TcxCustomGridTableController::ScrollPage(bool down) {
  if (auto* services = TableView()->DataControllerServices())
    if (services->ScrollPage(down)) return;
  if (down)
    ShowNextPage();
  else
    ShowPrevPage();
}

void TcxCustomGridTableController::ScrollRecords(bool down, Integer count) {
  if (auto* services = TableView()->DataControllerServices())
    if (services->ScrollRecord(down) && count == 1) return;
  SetTopRecordIndexChecked(topRecordIndex_ + (down ? count : -count));
}

// The step is the number of records shown, from top 10 with 8 visible to 18, and at least 1 so
// that the scroll makes progress even when none is counted.
void TcxCustomGridTableController::ShowNextPage() {
  SetTopRecordIndexChecked(topRecordIndex_ + std::max(VisibleRecordCount(), 1));
}

// The page above may hold another number of records than the present one, so it is measured from
// the record just above the top: with top 20 and 6 records fitting up to record 19, the new top is
// 14.
void TcxCustomGridTableController::ShowPrevPage() {
  SetTopRecordIndexChecked(topRecordIndex_ - std::max(GetPageRecordCount(topRecordIndex_ - 1, false), 1));
}

// The focus first goes to the last record of the current page; a new page is shown only when it is
// there already.
void TcxCustomGridTableController::FocusNextPage(bool select) {
  if (TableViewData()->CountRecords() == 0) return;
  MakeFocusedRecordVisible();
  if (FocusedRowIndex() == topRecordIndex_ + VisibleRecordCount() - 1) ShowNextPage();
  FocusPageRow(topRecordIndex_ + VisibleRecordCount() - 1, select);
}

// Mirrors FocusNextPage, with the page's first record as the place to reach before scrolling.
void TcxCustomGridTableController::FocusPrevPage(bool select) {
  if (TableViewData()->CountRecords() == 0) return;
  MakeFocusedRecordVisible();
  if (FocusedRowIndex() == topRecordIndex_) ShowPrevPage();
  FocusPageRow(topRecordIndex_, select);
}

void TcxCustomGridTableController::FocusPageRow(Integer row, bool select) {
  TInUse use(GridView());
  bool focused = FocusRowAtIndex(row);
  if (GridView()->IsFreed()) return;
  // The selection follows only if the focus really ended on the requested row, since a handler may
  // have moved it on.
  if (focused && select && SupportsMultiSelect(true) && FocusedRowIndex() == row) SelectAtAnchor(true);
  if (Site()) Site()->Update();
}

// ---- moving the focus -----------------------------------------------------------------------------

Integer TcxCustomGridTableController::FindNextFocusableRecordIndex(Integer row, bool forward, bool cycle, bool& cycled) {
  TcxCustomDataController* dc = DataController();
  TcxCustomGridTableViewData* data = TableViewData();
  if (TcxDBDataController* gridMode = GridModeController(dc)) {
    // At the buffer's last row the buffer moves on by one record. If more still follow, row is
    // taken one back: with 10 rows and row 9, the search starts from 8 and finds 9 again, which
    // now holds the next record. The backward case mirrors this at row 0.
    if (forward && row == data->CountRecords() - 1 && !dc->IsEOF()) {
      gridMode->ScrollInGridMode(1);
      if (!dc->IsEOF()) --row;
    } else if (!forward && row == 0 && !dc->IsBOF()) {
      gridMode->ScrollInGridMode(-1);
      if (!dc->IsBOF()) ++row;
    }
  }
  return FindNextIndex(row, data->CountRecords(), forward, cycle,
                       [&](Integer i) { return data->FetchRecord(i)->CanFocus(); }, cycled);
}

// Settles the record being edited before the focus leaves it. True means the caller must stop,
// because the view was freed or cancelling the new record was itself the move; false means the
// move goes on from row.
bool TcxCustomGridTableController::PrepareRecordMove(Integer& row, bool forward) {
  TcxCustomDataController* dc = DataController();
  if (!dc->IsEditing()) return false;
  // The open editor's text goes to the data first; the test for a modified record would miss it
  // otherwise.
  editingController_->UpdateValue();
  if (GridView()->IsFreed()) return true;
  if (!IsModified(dc)) {
    // A new record nobody typed into is cancelled and not posted. Its disappearance already brings
    // the focus to another record, so no further step is made.
    if (IsInserting(dc) && !(dc->GetEditFlags() & dceChanging) &&
        ((forward && !dc->IsEOF()) || (!forward && dc->IsEOF()))) {
      dc->Cancel();
      return true;
    }
    return false;
  }
  dc->Post();
  if (GridView()->IsFreed()) return true;
  // Posting may move the record to another row, so the search must continue from where it stands
  // now.
  row = FocusedRowIndex();
  return false;
}

// Moves to the next focusable record in either direction, optionally down into an expanded
// record's details and out of them to the master view. It returns true when the focus moved, a new
// record was begun, or the view was freed on the way.
bool TcxCustomGridTableController::FocusNextFocusableRecord(Integer row, bool forward, bool cycle, bool intoDetails,
                                                            bool outOfDetails) {
  TInUse use(GridView());
  bool wasFocusedView = GridView()->IsFocused();
  TcxCustomGridRecord* before = FocusedRecord();
  if (PrepareRecordMove(row, forward)) return true;
  TcxCustomDataController* dc = DataController();
  // In grid mode with no row focused the data set itself is moved to its first or last record, as
  // the buffer need not hold either.
  if (dc->IsGridMode() && row == -1) {
    if (forward)
      dc->GotoFirst();
    else if (cycle)
      dc->GotoLast();
    if (GridView()->IsFreed()) return true;
  }
  TcxCustomGridTableViewData* data = TableViewData();
  // Forward from an expanded master record: into its details.
  TcxCustomGridRecord* candidate = nullptr;
  // The details come before the next master record. GetFirstChildToFocus yields nothing when there
  // is no such child, and the ordinary search follows.
  if (forward && intoDetails && GridView()->IsMasterView() && data && data->IsRowIndexInRange(row))
    candidate = data->FetchRecord(row)->GetFirstChildToFocus();
  if (!candidate) {
    bool cycled = false;
    Integer found = FindNextFocusableRecordIndex(row, forward, cycle, cycled);
    if (found == -1) {
      // Going forward past the last record begins a new one when the options and the data permit
      // appending.
      if (forward && TableView()->TableOptionsData()->Appending() && CanAppend()) {
        CreateNewRecord(true);
        return true;
      }
      if (outOfDetails && !dc->IsGridMode())
        if (TcxCustomGridTableController* master = GetMasterController()) {
          // Backward out of the details: the master record itself.
          auto* masterView = dynamic_cast<TcxCustomGridTableView*>(GridView()->MasterGridView());
          TcxCustomGridRecord* masterRecord =
              !forward && masterView && masterView->TableViewData()
                  ? masterView->TableViewData()->RecordByRecordIndex(dc->GetMasterRecordIndex())
                  : nullptr;
          if (masterRecord && masterRecord->CanFocus()) {
            masterRecord->SetFocused(true);
            return true;
          }
          // The master goes on from its own focused row. Details may be entered only on the way
          // back: going forward, that would lead straight into the details just left.
          return master->FocusNextFocusableRecord(master->FocusedRowIndex(), forward, cycle, !forward, true);
        }
      return false;
    }
    // Backward onto an expanded master record: the last record inside its details.
    if (!forward && intoDetails && GridView()->IsMasterView() && data)
      candidate = data->FetchRecord(found)->GetLastChildToFocus(true);
    if (!candidate) candidate = data ? data->FetchRecord(found) : nullptr;
  }
  if (!candidate) return false;
  // A record of a detail focuses itself through its own view.
  if (candidate->GridView() != GridView()) {
    candidate->SetFocused(true);
    return true;
  }
  // The index is read from the candidate and not from found, since the candidate may have come
  // from the search for a child.
  bool result = FocusRowAtIndex(candidate->Index());
  if (!GridView()->IsFreed() && result && GridView()->IsFocused() != wasFocusedView && before)
    CheckFocusedRecordSelectionWhenExit(before);
  return result;
}

// One flag opens the way both into and out of details. With select, the record reached becomes the
// sole selection and the new anchor.
bool TcxCustomGridTableController::GoToRecord(Integer row, bool forward, bool cycle, bool throughDetails, bool select) {
  TInUse use(GridView());
  bool result = FocusNextFocusableRecord(row, forward, cycle, throughDetails, throughDetails);
  if (GridView()->IsFreed()) return result;
  if (result && select && SupportsMultiSelect(true)) SelectAtAnchor(true);
  return result;
}

// Outside grid mode this means that no focusable record lies above, so leading records that refuse
// the focus do not count. In grid mode the data set's own start decides, as the buffer's first row
// may not be the first record.
bool TcxCustomGridTableController::IsAtFirstRecord() {
  TcxCustomDataController* dc = DataController();
  if (dc->IsGridMode()) return dc->IsBOF();
  bool cycled;
  return FindNextIndex(FocusedRowIndex(), TableViewData()->CountRecords(), false, false,
                       [&](Integer i) { return TableViewData()->FetchRecord(i)->CanFocus(); }, cycled) == -1;
}

// The counterpart for the end. With no row focused the search starts at row 0, so the answer is
// false as long as some record can take the focus.
bool TcxCustomGridTableController::IsAtLastRecord() {
  TcxCustomDataController* dc = DataController();
  if (dc->IsGridMode()) return dc->IsEOF();
  bool cycled;
  return FindNextIndex(FocusedRowIndex(), TableViewData()->CountRecords(), true, false,
                       [&](Integer i) { return TableViewData()->FetchRecord(i)->CanFocus(); }, cycled) == -1;
}

// Index and result are places among the visible items, not indexes into the full item list.
Integer TcxCustomGridTableController::FindNextItem(Integer index, bool forward, bool cycle, bool& cycled,
                                                   TcxCustomGridRecord* record) {
  TcxCustomGridTableView* view = TableView();
  return FindNextIndex(index, view->VisibleItemCount(), forward, cycle,
                       [&](Integer i) { return view->VisibleItems(i)->CanFocus(record); }, cycled);
}

bool TcxCustomGridTableController::HasFocusableCells(TcxCustomGridRecord* record) {
  return record && record->HasCells() && TableView()->TableOptionsSelection()->CellSelect();
}

// Moves the focus along the visible items. Wrapping around either stays in the record or, with
// nextRecordOnCycle, carries the focus to the neighbouring record.
bool TcxCustomGridTableController::FocusNextItem(Integer index, bool forward, bool cycleInRecord, bool nextRecordOnCycle) {
  bool cycled = false;
  Integer next = FindNextItem(index, forward, cycleInRecord || nextRecordOnCycle, cycled, FocusedRecord());
  if (!CanFocusNextItem(index, next, forward, cycleInRecord, nextRecordOnCycle)) return false;
  // With four focusable items and the last one focused, going forward gives next 0 with cycled
  // set: the next record is focused first, then its item 0.
  if (cycled && nextRecordOnCycle) {
    TcxCustomGridRecord* record = FocusedRecord();
    // Finishing the last cell of the new item record posts it and returns to that row, ready for
    // another entry.
    if (record && record->IsNewItemRecord()) {
      DataController()->Post();
      if (TcxCustomGridRecord* again = TableViewData()->NewItemRecord()) again->SetFocused(true);
    } else {
      TInUse use(GridView());
      if (!FocusNextFocusableRecord(FocusedRowIndex(), forward, false, false, false)) return false;
      // The record reached may be a row without cells, and then there is no item to focus.
      if (GridView()->IsFreed() || !HasFocusableCells(FocusedRecord())) return false;
    }
  }
  if (next < 0 || next >= TableView()->VisibleItemCount()) return false;
  ChangeFocusedItem(TableView()->VisibleItems(next));
  return true;
}

// Step of Tab and Enter. In a record with cells it moves between items; elsewhere it can only
// change the record, which needs FocusCellOnCycle and keepRecord off.
bool TcxCustomGridTableController::FocusNextCell(bool forward, bool keepRecord, bool mayChangeRecord) {
  auto* behavior = TableView()->TableOptionsBehavior();
  if (HasFocusableCells(FocusedRecord()))
    return FocusNextItem(GetFocusedItemIndex(), forward, false, mayChangeRecord && behavior->FocusCellOnCycle());
  if (keepRecord || !behavior->FocusCellOnCycle()) return false;
  TInUse use(GridView());
  if (!FocusNextFocusableRecord(FocusedRowIndex(), forward, false, false, false)) return false;
  // Starts at the record's edge: -1 gives the first item going forward and the last going back.
  // Cycling must be on here, because FindNextIndex finds nothing backward from -1 without it.
  if (!GridView()->IsFreed() && HasFocusableCells(FocusedRecord())) FocusNextItem(-1, forward, true, false);
  return true;
}

// ---- new and deleted records ----------------------------------------------------------------------

bool TcxCustomGridTableController::CanAppend() {
  TcxCustomDataController* dc = DataController();
  // A record already being inserted rules out another append, so moving on from an untouched new
  // record does not create one after another.
  return (dc->GetEditState() & dceAppend) && !IsInserting(dc);
}

// Keyboard handling passes true and respects the Deleting option; DeleteSelection passes false, so
// a call from code depends on the data alone.
bool TcxCustomGridTableController::CanDelete(bool checkOptions) {
  return (DataController()->GetEditState() & dceDelete) &&
         (!checkOptions || TableView()->TableOptionsData()->Deleting());
}

bool TcxCustomGridTableController::CanEdit() {
  return focusedItem_ && TableView()->TableOptionsData()->Editing() &&
         (DataController()->GetEditState() & dceModify) && (DataController()->GetEditState() & dceInplace);
}

bool TcxCustomGridTableController::CanInsert(bool checkOptions) {
  return (DataController()->GetEditState() & dceInsert) &&
         (!checkOptions || TableView()->TableOptionsData()->Inserting());
}

// True for a new record without any change to it; DoExit then cancels it and does not post an
// empty record.
bool TcxCustomGridTableController::CanCancelOnExit() {
  TcxCustomDataController* dc = DataController();
  return TableView()->TableOptionsData()->CancelOnExit() && IsInserting(dc) &&
         !(dc->GetEditFlags() & (dceChanging | dceModified)) && !IsModified(dc);
}

// Appends when asked to and possible, otherwise inserts at the current place, so atEnd may still
// end in an insert.
void TcxCustomGridTableController::CreateNewRecord(bool atEnd) {
  bool wasEditing = IsEditing();
  TcxCustomDataController* dc = DataController();
  if (atEnd && CanAppend()) {
    dc->Append();
  } else if (CanInsert(false)) {
    dc->Insert();
    // With multiple selection an inserted record is not selected by itself, so it is added here.
    if (TableView()->TableOptionsSelection()->MultiSelect())
      if (TcxCustomGridRecord* r = TableViewData()->GetEditingRecord()) ChangeRecordSelection(r, true);
  }
  // Tested again because the data controller may have refused the new record; the focus then stays
  // on its item.
  if (IsInserting(dc) && TableView()->TableOptionsBehavior()->FocusFirstCellOnNewRecord()) {
    FocusFirstItem();
    // Someone who was typing when the record was made goes on typing in the new one.
    if (wasEditing) editingController_->ShowEditActivate(nullptr);
  }
}

void TcxCustomGridTableController::DeleteSelection() {
  if (!CanDelete(false)) return;
  TcxCustomDataController* dc = DataController();
  Integer selected = dc->CountSelectedRows();
  // A single selected row counts as many when it is not the focused one, because deleting the
  // focused record would then remove the wrong one. If the single selected row is focused, the
  // single question and DeleteFocused are used.
  bool many = TableView()->TableOptionsSelection()->MultiSelect() && selected > 0 &&
              (selected > 1 || dc->GetSelectedRowIndex(0) != FocusedRowIndex());
  if (TableView()->TableOptionsData()->DeletingConfirmation()) {
    String text = LoadReplaceableResString(many ? scxGridConfirmDeleteMany : scxGridConfirmDelete);
    // Anything but OK leaves the records untouched, closing the box included.
    if (Application->MessageBox(text, LoadReplaceableResString(scxGridConfirm), MB_OKCANCEL | MB_ICONQUESTION) !=
        IDOK)
      return;
  }
  if (many)
    dc->DeleteSelection();
  else
    dc->DeleteFocused();
}

// ---- selection --------------------------------------------------------------------------------------

bool TcxCustomGridTableController::IsRecordSelected(TcxCustomGridRecord* record) { return record && record->Selected(); }

// Without MultiSelect the call has no effect.
void TcxCustomGridTableController::ChangeRecordSelection(TcxCustomGridRecord* record, bool value) {
  if (record && TableView()->TableOptionsSelection()->MultiSelect())
    DataController()->ChangeRowSelection(record->Index(), value);
}

Integer TcxCustomGridTableController::GetSelectedRecordCount() { return DataController()->CountSelectedRows(); }

// The index counts the selected rows, from 0 to GetSelectedRecordCount - 1, and is not a row
// number.
TcxCustomGridRecord* TcxCustomGridTableController::GetSelectedRecord(Integer index) {
  return TableViewData()->RecordAtRowIndex(DataController()->GetSelectedRowIndex(index));
}

void TcxCustomGridTableController::SetSelectionAnchor(Integer row) { DataController()->SetSelectionAnchor(row); }

// Makes the focused row the start of later Shift ranges; with select it also becomes the sole
// selection. Without a focused row nothing changes.
void TcxCustomGridTableController::SelectAtAnchor(bool select) {
  Integer row = FocusedRowIndex();
  if (row < 0) return;
  DataController()->SetSelectionAnchor(row);
  if (select) SelectFocusedRecordOnly();
}

void TcxCustomGridTableController::ClearSelection() { DataController()->ClearSelection(); }
void TcxCustomGridTableController::SelectAll() { DataController()->SelectAll(); }

void TcxCustomGridTableController::InvalidateFocusedRecord() {
  RefreshRecordLooks();
  if (TcxCustomGridRecord* record = FocusedRecord()) record->Invalidate();
}

// The selected records take the active or the inactive selection look.
void TcxCustomGridTableController::InvalidateSelection() {
  // Marking the looks must go with the repaint, since the cells would otherwise be painted again
  // in their old colours.
  RefreshRecordLooks();
  if (GridView()->Painter()) GridView()->Painter()->Invalidate();
}

// Just sets a flag, so many focus moves between two paints cost one recalculation.
void TcxCustomGridTableController::RefreshRecordLooks() { recordLooksPending_ = true; }

// Cells take their colours when they are calculated: the shown records are calculated again
// in their places.
void TcxCustomGridTableController::ApplyRecordLooks() {
  if (!recordLooksPending_) return;
  TcxCustomGridTableViewInfo* info = TableViewInfo();
  TcxCustomGrid* grid = GridView()->Control();
  // If the layout cannot be touched now, the flag stays set and the work is tried again before the
  // next paint.
  if (!info || info->Calculating() || !TableView()->CanUpdateLayout() || (grid && grid->IsLocked())) return;
  // Cleared before the recalculation, so a request made while it runs is kept for the next paint.
  recordLooksPending_ = false;
  // The loop walks the layout's own items, so changes that would replace them are held until it
  // has finished.
  TableView()->HoldChanges([info] {
    if (TcxCustomGridRecordsViewInfo* records = info->RecordsViewInfo())
      for (Integer i = 0; i < records->Count(); ++i)
        if (records->Items(i)->GridRecord()) records->Items(i)->Recalculate();
  });
}

// With UnselectFocusedRecordOnExit, a selection consisting of just this record is dropped when the
// focus leaves. A selection of several records stays.
void TcxCustomGridTableController::CheckFocusedRecordSelectionWhenExit(TcxCustomGridRecord* record) {
  auto* selection = TableView()->TableOptionsSelection();
  if (record && selection->MultiSelect() && selection->UnselectFocusedRecordOnExit() &&
      DataController()->CountSelectedRows() == 1 && record->Selected())
    ChangeRecordSelection(record, false);
}

// Clears every reference this controller and the search option hold to the item, starting with the
// editor on it; a pointer left behind would outlive the item.
void TcxCustomGridTableController::ItemRemoved(TcxCustomGridTableItem* item) {
  editingController_->ItemRemoved(item);
  if (focusedItem_ == item) focusedItem_ = nullptr;
  if (MovingItem == item) MovingItem = nullptr;
  if (lastPulledItem_ == item) lastPulledItem_ = nullptr;
  if (GetIncSearchedItem() == item) CancelIncSearching();
  if (TableView()->TableOptionsBehavior()->IncSearchItem() == item) TableView()->TableOptionsBehavior()->SetIncSearchItem(nullptr);
}

// ---- incremental search -------------------------------------------------------------------------

bool TcxCustomGridTableController::IsIncSearching() {
  // The search state belongs to the data controller; a data controller without a search object
  // counts as not searching.
  return DataController()->Search() && DataController()->Search()->Searching();
}

String TcxCustomGridTableController::GetIncSearchText() {
  return IsIncSearching() ? DataController()->Search()->SearchText() : String();
}

// The search remembers an index, so it is checked against the current item count before use.
TcxCustomGridTableItem* TcxCustomGridTableController::GetIncSearchedItem() {
  if (!IsIncSearching()) return nullptr;
  Integer index = DataController()->Search()->ItemIndex();
  return index >= 0 && index < TableView()->ItemCount() ? TableView()->Items(index) : nullptr;
}

// Item a new search would use: the focused one with cell selection, otherwise the configured item,
// otherwise the first visible one. Null means there is nothing to search in.
TcxCustomGridTableItem* TcxCustomGridTableController::GetIncSearchingItem() {
  TcxCustomGridTableView* view = TableView();
  if (view->TableOptionsSelection()->CellSelect()) return focusedItem_;
  if (view->TableOptionsBehavior()->IncSearchItem()) return view->TableOptionsBehavior()->IncSearchItem();
  return view->VisibleItemCount() > 0 ? view->VisibleItems(0) : nullptr;
}

// A running search stays on the item it began with; the choice by GetIncSearchingItem applies to a
// new one. Empty text ends the search.
void TcxCustomGridTableController::SetIncSearchText(const String& text) {
  if (text == GetIncSearchText()) return;
  TcxCustomGridTableItem* item = IsIncSearching() ? GetIncSearchedItem() : GetIncSearchingItem();
  if (!item) return;
  if (text.empty())
    CancelIncSearching();
  else
    DataController()->Search()->Locate(item->Index(), text);
}

void TcxCustomGridTableController::CancelIncSearching() {
  if (IsIncSearching()) DataController()->Search()->Cancel();
}

void TcxCustomGridTableController::ProcessIncSearchKeyDown(Word& key, TShiftState shift) {
  switch (key) {
    case VK_BACK: {
      String text = GetIncSearchText();
      Integer chars = CharCount(text);
      // Counts characters and not bytes, so a character of several bytes goes as a whole. From
      // "abc" remains "ab", and removing the last character ends the search.
      SetIncSearchText(chars > 1 ? CopyChars(text, 1, chars - 1) : String());
      key = 0;
      break;
    }
    case VK_ESCAPE:
      CancelIncSearching();
      key = 0;
      break;
    case VK_UP:
    case VK_DOWN:
      // Ctrl with an arrow goes to the next or previous match. Without Ctrl the arrow is left for
      // the normal navigation.
      if (shift == TShiftState{ssCtrl}) {
        DataController()->Search()->LocateNext(key == VK_DOWN);
        key = 0;
      }
      break;
    default: break;
  }
}

// ---- keyboard ---------------------------------------------------------------------------------------

// Keys an in-place editor did not use itself and hands on: Tab when it moves between cells, and
// the keys the controller claims as its own (page keys here; arrows, Home and End in the
// descendants). Space is typed into the editor, never taken for the selection.
bool TcxCustomGridTableController::IsEditorNavigationKey(Word key, TShiftState shift) {
  // Other Tab handling stays with the editor unless FocusCellOnTab lets Tab move between cells.
  if (key == VK_TAB) return TableView()->TableOptionsBehavior()->FocusCellOnTab();
  return key != VK_SPACE && IsKeyForController(key, shift, false);
}

void TcxCustomGridTableController::FocusNextControl(bool forward) {
  // Only while the grid (or a window in it) holds the focus.
  TcxCustomGrid* grid = GridView()->Control();
  if (grid && HoldsInputFocus(grid)) grid->FocusNextControl(forward);
}

// Handles the search, the key itself and then the selection, which needs to know whether the
// focused row moved. After each step that may run handlers, a freed view ends the work and the key
// is reported as consumed.
void TcxCustomGridTableController::KeyDown(Word& key, TShiftState shift) {
  TInUse use(GridView());
  Integer top = topRecordIndex_;
  if (IsIncSearching()) {
    ProcessIncSearchKeyDown(key, shift);
    if (GridView()->IsFreed()) {
      key = 0;
      return;
    }
  }
  // Taken after the search step, so a jump to a match does not count as a row move that changes
  // the selection.
  Integer row = FocusedRowIndex();
  if (key != 0) HandleKeyDown(key, shift);
  if (GridView()->IsFreed()) {
    key = 0;
    return;
  }
  // The key may already be 0 here. A consumed key that changed the row, such as Tab into the next
  // record, still updates the selection.
  if (IsSelectionKey(key, shift, row != FocusedRowIndex())) DoKeyboardSelection(key, shift);
  if (GridView()->IsFreed()) {
    key = 0;
    return;
  }
  // The scrolled records are painted at once, so a held key shows each step.
  if (top != topRecordIndex_ && Site()) Site()->Update();
}

// The focused record gets the key first, unless SuppressRecordKeys is set; what it leaves is
// handled by the cases below. A case that uses up the key sets it to 0.
void TcxCustomGridTableController::HandleKeyDown(Word& key, TShiftState shift) {
  TInUse use(GridView());
  TcxCustomGridTableView* view = TableView();
  if (!SuppressRecordKeys)
    if (TcxCustomGridRecord* record = FocusedRecord()) {
      record->KeyDown(key, shift);
      if (GridView()->IsFreed() || key == 0) return;
    }
  auto* behavior = view->TableOptionsBehavior();
  const bool plain = shift.Empty();
  const bool shiftOnly = shift == TShiftState{ssShift};
  const bool ctrl = shift == TShiftState{ssCtrl};
  switch (key) {
    case VK_TAB:
      if (!behavior->FocusCellOnTab()) break;
      if (plain || shiftOnly) {
        // The value of plain doubles as the direction: Tab alone goes forward, Shift+Tab back.
        if (FocusNextCell(plain, false, true)) {
          // With no cell to go to, the focus leaves the grid for the neighbouring control. With an
          // editor open the key is left unconsumed.
          key = 0;
        } else if (!GridView()->IsFreed() && !IsEditing()) {
          FocusNextControl(plain);
          key = 0;
        }
      } else if (ctrl || shift == TShiftState{ssCtrl, ssShift}) {
        // With Ctrl, Tab leaves the grid even though it otherwise moves between cells; adding
        // Shift reverses the direction.
        FocusNextControl(ctrl);
        key = 0;
      }
      break;
    case VK_RETURN:
      if (behavior->GoToNextCellOnEnter() && (plain || shiftOnly)) {
        FocusNextCell(plain, false, true);
        // Consumed also when there was no next cell, so Enter goes no further than the grid.
        key = 0;
      }
      break;
    case VK_ESCAPE:
      if (DataController()->IsEditing()) {
        DataController()->Cancel();
        // Cancelling can leave the focused record unselected, so with multiple selection it is
        // selected again once the edit has really ended.
        if (!GridView()->IsFreed() && !DataController()->IsEditing() && view->TableOptionsSelection()->MultiSelect())
          if (TcxCustomGridRecord* r = FocusedRecord()) ChangeRecordSelection(r, true);
      }
      break;
    // Page keys stay unconsumed: with Shift the selection then spans from the anchor.
    case VK_PRIOR:
      FocusPrevPage(false);
      break;
    case VK_NEXT:
      FocusNextPage(false);
      break;
    case VK_INSERT:
      if (plain && CanInsert(true)) {
        CreateNewRecord(false);
        key = 0;
      } else if (ctrl && !IsEditing()) {
        view->CopyToClipboard(false);
        key = 0;
      }
      break;
    case VK_DELETE:
      // Asks with the options checked, while DeleteSelection itself looks only at the data's
      // permission and the confirmation.
      if ((plain || ctrl) && CanDelete(true)) {
        DeleteSelection();
        key = 0;
      }
      break;
    case 'A':
      if (ctrl) {
        SelectAll();
        key = 0;
      }
      break;
    case 'C':
      if (ctrl && !IsEditing()) {
        view->CopyToClipboard(false);
        key = 0;
      }
      break;
    default: break;
  }
}

void TcxCustomGridTableController::KeyPress(char32_t& key) {
  // Set by the key-down part, for instance by Ctrl+Space, so that the character of the same stroke
  // does nothing more.
  if (EatKeyPress) {
    EatKeyPress = false;
    key = 0;
    return;
  }
  // The character of a key stroke that expanded or collapsed the focused record.
  if (TcxCustomGridRecord* record = FocusedRecord(); record && record->KeyConsumed) {
    record->KeyConsumed = false;
    key = 0;
    return;
  }
  TcxCustomGridTableItem* item = GetIncSearchingItem();
  // Typed characters go to the search before the record sees them, so with IncSearch on they do
  // not open an editor. While the data is being edited they pass on.
  if ((key == 8 || key > 31) && item && item->CanIncSearch() && TableView()->TableOptionsBehavior()->IncSearch() &&
      !DataController()->IsEditing()) {
    // Character 8 is not added to the text, since ProcessIncSearchKeyDown shortens it at VK_BACK.
    // It is consumed all the same, so it opens no editor.
    if (key != 8) {
      String text = GetIncSearchText();
      AppendUtf8(text, key);
      SetIncSearchText(text);
    }
    key = 0;
  }
  if (key == 0) return;
  if (TcxCustomGridRecord* record = FocusedRecord()) record->KeyPress(key);
}

// The focused record's visible part gets the accelerator before the general handling, provided the
// record is laid out.
bool TcxCustomGridTableController::ProcessDialogChar(Word charCode) {
  if (TcxCustomGridRecord* record = FocusedRecord())
    if (record->ViewInfo() && record->ViewInfo()->ProcessDialogChar(charCode)) return true;
  return TcxCustomGridController::ProcessDialogChar(charCode);
}

// ---- focus, painting, drag ---------------------------------------------------------------------

void TcxCustomGridTableController::CheckEdit() {
  // Cleared first and set again if the grid or view is locked; AfterPaint then makes another
  // attempt. With AlwaysShowEditor off there is nothing to do.
  CheckEditNeeded = false;
  if (!AllowCheckEdit || !TableView()->TableOptionsBehavior()->AlwaysShowEditor()) return;
  TcxCustomGrid* grid = GridView()->Control();
  if ((grid && grid->IsLocked()) || GridView()->IsUpdateLocked()) {
    CheckEditNeeded = true;
    return;
  }
  editingController_->CheckEditAlwaysShown();
}

void TcxCustomGridTableController::AfterPaint() {
  TcxCustomGridController::AfterPaint();
  if (CheckEditNeeded) CheckEdit();
}

// Both steps must come before drawing: the cells take their new colours, then an editor that waits
// for its move goes to its cell.
void TcxCustomGridTableController::BeforePaint() {
  TcxCustomGridController::BeforePaint();
  ApplyRecordLooks();
  editingController_->ApplyPendingEditMove();
}

// Ends the edit before the focus goes to another view. The editor is closed first so that its
// value reaches the record, then the record's edit is finished.
void TcxCustomGridTableController::BeforeFocusLeave() {
  TcxCustomGridTableView* view = TableView();
  if (view->IsFreed() || view->IsDestroying()) {
    EndEditingForFree();
  } else {
    editingController_->HideEdit(true);
    if (DataController()->IsEditing()) {
      // Set just while the data controller finishes the edit, and reset even if that throws.
      SynchronizingOrClicking = true;
      Finally done{[this] { SynchronizingOrClicking = false; }};
      DataController()->EnsureBrowseMode();
    }
  }
  TcxCustomGridController::BeforeFocusLeave();
}

// Does nothing without an open editor. Otherwise the editor closes first, and the record's edit is
// finished if the data controller is still there and editing.
void TcxCustomGridTableController::EndEditingForFree() {
  if (!editingController_->IsEditing()) return;
  editingController_->HideEdit(true);
  TcxCustomDataController* dc = DataController();
  if (!dc || !dc->IsEditing()) return;
  // The record's edit ends as when the focus leaves the view; a post the data refuses leaves
  // the edit to the data set's owner (the free completes).
  SynchronizingOrClicking = true;
  Finally done{[this] { SynchronizingOrClicking = false; }};
  try {
    dc->EnsureBrowseMode();
  } catch (const Exception&) {
  }
}

// With an editor open in the focused site, points inside the navigator are refused; everything
// else is accepted.
bool TcxCustomGridTableController::CanHandleHitTest(Integer x, Integer y) {
  TcxCustomGridTableViewInfo* info = TableViewInfo();
  if (Site() && Site()->Focused() && IsEditing() && info && info->IsNavigatorSiteShown() &&
      info->NavigatorSiteViewInfo()->Bounds.Contains(TPoint(x, y)))
    return false;
  return true;
}

// Focuses the master record that owns the detail. FocusOnRecordFocusing is off meanwhile, because
// FocusRowAtIndex would otherwise make this master view the focused one, and it gets its former
// value back even on an exception.
void TcxCustomGridTableController::FocusDetail(TcxCustomGridView* detail) {
  bool saved = FocusOnRecordFocusing;
  FocusOnRecordFocusing = false;
  Finally restore{[&] { FocusOnRecordFocusing = saved; }};
  if (detail && detail->DataController())
    FocusRowAtIndex(DataController()->RowIndexOfRecord(detail->DataController()->GetMasterRecordIndex()));
}

// Only asks for the check; the editor is shown after the next paint through AfterPaint.
void TcxCustomGridTableController::DoEnter() {
  if (AllowCheckEdit) CheckEditNeeded = true;
}

// An untouched new record is cancelled if CancelOnExit allows it; any other edit is posted.
void TcxCustomGridTableController::DoExit() {
  if (CanCancelOnExit())
    DataController()->Cancel();
  else
    DataController()->PostEditingData();
  // Leaving the site for another control (not for its own in-place editor).
  if (!IsEditing()) {
    CheckFocusedRecordSelectionWhenExit(FocusedRecord());
    InvalidateFocusedRecord();
  }
  TcxCustomGridController::DoExit();
}

// Maps an item to its counterpart in the pattern view by ID, which can be null when none has that
// ID. Other objects, and items of a view without a pattern, are returned unchanged.
TObject* TcxCustomGridTableController::GetPatternObject(TObject* object) {
  auto* item = dynamic_cast<TcxCustomGridTableItem*>(object);
  auto* pattern = dynamic_cast<TcxCustomGridTableView*>(GridView()->PatternGridView());
  if (item && pattern) return pattern->FindItemByID(item->ID());
  return object;
}

// With an editor open, an action in the site depends on the editor accepting its value. With
// AlwaysShowEditor it is refused without validating.
bool TcxCustomGridTableController::IsSiteActionEnabled() {
  if (!Site() || !Site()->Focused() || !IsEditing()) return true;
  if (TableView()->TableOptionsBehavior()->AlwaysShowEditor()) return false;
  return editingController_->Edit() && editingController_->Edit()->ValidateEdit(true);
}

void TcxCustomGridTableController::FocusLost() {
  CheckFocusedRecordSelectionWhenExit(FocusedRecord());
  InvalidateFocusedRecord();
  TcxCustomGridController::FocusLost();
}

// If the editing controller says the site may not take the focus, the change is ignored
// altogether, the base handling included.
void TcxCustomGridTableController::DoFocusChanged(bool focused) {
  if (!editingController_->CanFocusGridSite()) return;
  TcxCustomGridController::DoFocusChanged(focused);
  InvalidateFocusedRecord();
  CheckEditNeeded = true;
}

void TcxCustomGridTableController::ControlFocusChanged() {
  TcxCustomGridController::ControlFocusChanged();
  InvalidateSelection();
}

bool TcxCustomGridTableController::HasFocusedControls() {
  return IsEditing() && HoldsInputFocus(editingController_->Edit());
}

// The editor is closed before the drag begins; EndDragAndDrop brings it back through CheckEdit
// where it is to be always shown.
void TcxCustomGridTableController::BeginDragAndDrop() {
  editingController_->HideEdit(true);
  TcxCustomGridController::BeginDragAndDrop();
}

void TcxCustomGridTableController::EndDragAndDrop(bool accepted) {
  SetScrollDirection(0);
  TcxCustomGridController::EndDragAndDrop(accepted);
  CheckEdit();
}

// ---- automatic scrolling and the grid-mode synchronisation ------------------------------------

void TcxCustomGridTableController::SetScrollDirection(Integer direction) {
  // Repeated calls with the same direction keep the running timer. A changed direction replaces
  // it, since the interval depends on the direction; 0 just stops it.
  if (direction == scrollDirection_) return;
  scrollDirection_ = direction;
  if (scrollTimer_) {
    TcxTimer* timer = scrollTimer_;
    // The field is cleared before the timer is freed, so it never points to a freed timer.
    scrollTimer_ = nullptr;
    timer->Free();
  }
  if (direction == 0) return;
  scrollTimer_ = new TcxTimer(nullptr);
  scrollTimer_->SetInterval(Cardinal(GetScrollTimerInterval(direction)));
  scrollTimer_->SetOnTimer([this](TObject* sender) { ScrollTimerTick(sender); });
  scrollTimer_->SetEnabled(true);
}

// Scrolls one step in the current direction if the data allows it. Without a drag nothing else is
// needed; during one the image is restored and the drag tracked anew.
void TcxCustomGridTableController::ScrollTimerTick(TObject*) {
  if (!CanScrollData(scrollDirection_)) return;
  // The drag image is hidden while the content moves, then drawn where the mouse is now.
  auto* dragObject = IsDragging() ? dynamic_cast<TcxCustomGridDragAndDropObject*>(DragAndDropObject()) : nullptr;
  if (dragObject) dragObject->HideDragImages();
  ScrollData(scrollDirection_);
  if (!dragObject || !Site()) return;
  Site()->Update();
  dragObject->ShowDragImages();
  TPoint cursor;
  QueryCursorPos(cursor);
  bool accepted = false;
  // The content moved under a mouse that may be standing still, so the drag target is worked out
  // again for the current cursor position.
  Site()->TrackDragAndDrop(Site()->ScreenToClient(cursor), accepted);
}

void TcxCustomGridTableController::StartGridModeSyncTimer() {
  // One timer at a time: calls made while it is pending add nothing, and the tick ends it after
  // one update.
  if (!DataController()->IsGridMode() || gridModeSyncPending_) return;
  gridModeSyncPending_ = true;
  gridModeSyncTimer_ = new TcxTimer(nullptr);
  gridModeSyncTimer_->SetInterval(1);
  gridModeSyncTimer_->SetOnTimer([this](TObject* sender) { GridModeSyncTimerTick(sender); });
  gridModeSyncTimer_->SetEnabled(true);
}

// The buffer size depends on the client area, so a timer is started only when the bounds differ
// from those of the last update.
void TcxCustomGridTableController::CheckGridModeSync() {
  if (ViewInfo()->ClientBounds() != gridModeSyncedBounds_) StartGridModeSyncTimer();
}

void TcxCustomGridTableController::StopGridModeSyncTimer() {
  gridModeSyncPending_ = false;
  if (!gridModeSyncTimer_) return;
  TcxTimer* timer = gridModeSyncTimer_;
  gridModeSyncTimer_ = nullptr;
  timer->Free();
}

void TcxCustomGridTableController::GridModeSyncTimerTick(TObject*) {
  // Without a client area the timer keeps running and the next tick tries again.
  if (ViewInfo()->ClientBounds().IsEmpty()) return;
  StopGridModeSyncTimer();
  // Remembered before the update, so a layout the update causes with the same bounds does not
  // start the timer again.
  gridModeSyncedBounds_ = ViewInfo()->ClientBounds();
  if (IcxGridDataControllerServices* services = TableView()->DataControllerServices())
    services->UpdateGridModeBufferCount();
}

// A drag starts with no record under edit: real changes are posted, and an edit without changes is
// cancelled.
void TcxCustomGridTableController::BeforeStartDrag() {
  TcxCustomGridController::BeforeStartDrag();
  TcxCustomDataController* dc = DataController();
  if (!dc->IsEditing()) return;
  if (IsModified(dc))
    dc->Post();
  else
    dc->Cancel();
}

// ---- selection by mouse and keys ----------------------------------------------------------------

bool TcxCustomGridTableController::SupportsMultiSelect(bool onlyFocused) {
  // With onlyFocused, the view must also be the grid's focused one, so keys do not change the
  // selection of a view that is not in use. A view without a grid passes.
  if (!TableView()->TableOptionsSelection()->MultiSelect()) return false;
  if (!onlyFocused) return true;
  TcxCustomGrid* grid = GridView()->Control();
  return !grid || grid->FocusedView() == GridView();
}

// The press has already been handled by the base class, so a record that accepted the focus is the
// focused one by now. A click on one that refused it does not select.
bool TcxCustomGridTableController::IsSelectionClick(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  auto* recordHit = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  return SupportsMultiSelect(false) && recordHit && recordHit->CanClick() && recordHit->GridRecord &&
         recordHit->GridRecord == FocusedRecord();
}

// Space and the page keys always count; other keys count when they moved the focused row.
// Ctrl+Insert and Ctrl+C are excepted, since copying must not replace the selection being copied.
bool TcxCustomGridTableController::IsKeyForController(Word key, TShiftState shift, bool focusedRowChanged) {
  if (key == VK_SPACE || key == VK_PRIOR || key == VK_NEXT) return true;
  if (!focusedRowChanged) return false;
  return !((key == VK_INSERT || key == 'C') && shift == TShiftState{ssCtrl});
}

bool TcxCustomGridTableController::IsSelectionKey(Word key, TShiftState shift, bool focusedRowChanged) {
  return SupportsMultiSelect(true) && IsKeyForController(key, shift, focusedRowChanged);
}

void TcxCustomGridTableController::DoRangeSelection(bool clearOthers, TcxCustomGridHitTest*) {
  Integer row = FocusedRowIndex();
  // The second argument means keep the others, hence the negation.
  if (row >= 0) DataController()->SelectFromAnchor(row, !clearOthers);
}

// Leaves the selection untouched if it is already just this row. Otherwise clearing and selecting
// are bracketed into one update.
void TcxCustomGridTableController::SelectFocusedRecordOnly() {
  TcxCustomDataController* dc = DataController();
  Integer row = FocusedRowIndex();
  if (row < 0) return;
  if (dc->CountSelectedRows() == 1 && dc->IsRowSelected(row)) return;
  GridView()->BeginUpdate();
  Finally end{[this] { GridView()->EndUpdate(); }};
  dc->ClearSelection();
  if (TableView()->TableOptionsSelection()->MultiSelect()) dc->ChangeRowSelection(row, true);
}

void TcxCustomGridTableController::ToggleFocusedRecordSelection() {
  if (TcxCustomGridRecord* record = FocusedRecord()) ChangeRecordSelection(record, !record->Selected());
}

// Ctrl+Space toggles the focused record, Shift extends from the anchor, and anything else moves
// the anchor to the focused row.
void TcxCustomGridTableController::DoKeyboardSelection(Word key, TShiftState shift) {
  if (key == VK_SPACE && shift == TShiftState{ssCtrl}) {
    ToggleFocusedRecordSelection();
    EatKeyPress = true;
    return;
  }
  // A key already consumed is 0 and extends nothing: after Shift+Tab into another record the
  // selection is just that record, not a range.
  if (shift.Contains(ssShift) && key != 0) {
    DoRangeSelection(true);
    return;
  }
  // Ctrl alone moves the anchor but keeps the selection, so the focus can travel to a record that
  // Ctrl+Space then adds.
  SelectAtAnchor(shift != TShiftState{ssCtrl});
}

// Chooses between toggling, a range and a plain selection by the shift keys. A press on a selected
// record may be put off until the button is released, so that dragging several selected records
// does not first reduce them to one.
void TcxCustomGridTableController::DoMouseDownSelection(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  auto* recordHit = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  TcxCustomGridRecord* record = recordHit ? recordHit->GridRecord : nullptr;
  if (!record) return;
  TShiftState keys = KeyboardPart(shift);
  const bool ctrlOnly = keys == TShiftState{ssCtrl};
  // With Shift the anchor stays where it was, because the range starts from it.
  if (keys.Empty() || ctrlOnly) SetSelectionAnchor(record->Index());
  auto postpone = [&] {
    if (CanPostponeRecordSelection() && record->Selected() && !shift.Contains(ssDouble)) {
      postponedSelection_ = true;
      postponedRow_ = record->Index();
      return true;
    }
    return false;
  };
  if (ctrlOnly && CanToggleRecordSelection()) {
    if (!postpone()) ToggleFocusedRecordSelection();
  } else if (keys == TShiftState{ssShift} || keys == TShiftState{ssShift, ssCtrl}) {
    // Shift+Ctrl adds the range to the selection if that is supported; Shift alone replaces the
    // selection with it.
    DoRangeSelection(!(keys.Contains(ssCtrl) && CanAddRangeToSelection()), hitTest);
  } else if (!postpone()) {
    DoNormalSelection(hitTest);
  }
}

// Completes what the press put off, provided the button is released over the same row. After a
// drag elsewhere the selection stays as it was.
void TcxCustomGridTableController::DoMouseUpSelection(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  auto* recordHit = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  if (!postponedSelection_ || !recordHit || !recordHit->GridRecord || recordHit->GridRecord->Index() != postponedRow_)
    return;
  TShiftState keys = KeyboardPart(shift);
  if (keys == TShiftState{ssCtrl} && CanToggleRecordSelection())
    ToggleFocusedRecordSelection();
  else
    SelectFocusedRecordOnly();
}

void TcxCustomGridTableController::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TInUse use(GridView());
  // Runs after the base class has handled the press, from a Finally, so it happens even if that
  // handling throws.
  auto after = [&] {
    if (GridView()->IsFreed()) return;
    // Asked for anew after the base handling, because focusing a record may have scrolled or laid
    // out the view.
    TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(x, y);
    auto* viewHit = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest);
    // A hit that belongs to another view, such as a detail, is not this controller's to select.
    if (viewHit && viewHit->GridView() != GridView()) return;
    if (IsSelectionClick(hitTest, shift)) DoMouseDownSelection(hitTest, shift);
    if (GridView()->IsFreed()) return;
    bool leftOnly = button == mbLeft && !shift.Contains(ssShift) && !shift.Contains(ssCtrl) &&
                    !shift.Contains(ssAlt) && !shift.Contains(ssRight) && !shift.Contains(ssMiddle);
    if (leftOnly && dynamic_cast<TcxGridRecordHitTest*>(hitTest) && SupportsPullFocusing() && Site() &&
        Site()->MouseCapture() && GridView()->DragMode() != dmAutomatic)
      StartPullFocusing(hitTest);
  };
  {
    Finally ending{[&] { after(); }};
    TcxCustomGridController::MouseDown(button, shift, x, y);
  }
}

// While the button is held after a press on a record, the focus follows the mouse. Moves reported
// for an unchanged point are skipped, so a repaint under a resting mouse does not refocus
// anything.
void TcxCustomGridTableController::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxCustomGridController::MouseMove(shift, x, y);
  if (!pullFocusing_) return;
  TPoint p(x, y);
  if (p == pullPoint_) return;
  pullPoint_ = p;
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(x, y);
  auto* recordHit = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  Integer direction = 0;
  if (recordHit && recordHit->GridView() == GridView()) {
    // Back over a record, the mouse drives the focus again and the timer for scrolling past the
    // edge is stopped.
    if (pullTimer_) {
      pullTimer_->Free();
      pullTimer_ = nullptr;
    }
    DoPullFocusing(hitTest);
    RememberPulled();
    if (Site()) Site()->Update();
  } else if (GetPullFocusingScrollingDirection(x, y, direction)) {
    // Updated on each move, so a running timer follows when the mouse crosses to the other end.
    pullDirection_ = direction;
    if (!pullTimer_) {
      pullTimer_ = new TcxTimer(nullptr);
      pullTimer_->SetInterval(50);
      pullTimer_->SetOnTimer([this](TObject* sender) { PullTimerTick(sender); });
      pullTimer_->SetEnabled(true);
    }
  }
}

void TcxCustomGridTableController::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TInUse use(GridView());
  TcxCustomGridController::MouseUp(button, shift, x, y);
  if (GridView()->IsFreed()) return;
  StopPullFocusing();
  if (button == mbLeft) {
    TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(x, y);
    if (IsSelectionClick(hitTest, shift)) DoMouseUpSelection(hitTest, shift);
  }
  // The postponed state is dropped after DoMouseUpSelection has used it, and also when the release
  // was elsewhere.
  if (!GridView()->IsFreed()) CancelPostponedSelection();
}

// An interrupted mouse action leaves no pull timer and no postponed selection behind for the next
// press.
void TcxCustomGridTableController::CancelMode() {
  TcxCustomGridController::CancelMode();
  StopPullFocusing();
  CancelPostponedSelection();
}

// ---- pull focusing ---------------------------------------------------------------------------------

bool TcxCustomGridTableController::SupportsPullFocusing() { return TableView()->TableOptionsBehavior()->PullFocusing(); }

void TcxCustomGridTableController::StartPullFocusing(TcxCustomGridHitTest* hitTest) {
  pullFocusing_ = true;
  // The press position is kept so that the first move reported at the same point does nothing.
  pullPoint_ = hitTest ? hitTest->Pos() : TPoint();
  lastPulledRow_ = -1;
}

// Also called when no pull is under way, since a release, CancelMode and the destructor all come
// here.
void TcxCustomGridTableController::StopPullFocusing() {
  if (pullTimer_) {
    TcxTimer* timer = pullTimer_;
    pullTimer_ = nullptr;
    timer->Free();
  }
  lastPulledRow_ = -1;
  lastPulledItem_ = nullptr;
  pullFocusing_ = false;
}

void TcxCustomGridTableController::RememberPulled() {
  lastPulledRow_ = FocusedRowIndex();
  lastPulledItem_ = focusedItem_;
}

// Compares the focus with what RememberPulled stored after the last step, so the range is not
// selected again while the mouse stays within one cell.
bool TcxCustomGridTableController::PulledChanged() {
  return FocusedRowIndex() != lastPulledRow_ || focusedItem_ != lastPulledItem_;
}

// Focuses the record first and then the cell, as an item may take the focus only on a record with
// cells. A handler may free the view between the two.
void TcxCustomGridTableController::DoPullFocusing(TcxCustomGridHitTest* hitTest) {
  auto* recordHit = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  if (!recordHit || !recordHit->GridRecord) return;
  TInUse use(GridView());
  recordHit->GridRecord->SetFocused(true);
  if (GridView()->IsFreed()) return;
  if (auto* cellHit = dynamic_cast<TcxGridRecordCellHitTest*>(hitTest))
    if (cellHit->Item) cellHit->Item->SetFocused(true);
  if (!GridView()->IsFreed() && TableView()->TableOptionsSelection()->MultiSelect() && PulledChanged()) DoRangeSelection(true);
}

// Puts the focus on the page's edge record and then moves one further, which scrolls the next
// record into view. Direction 3 goes towards the first record, 4 towards the last.
void TcxCustomGridTableController::DoPullFocusingScrolling(Integer direction) {
  if (direction == 3)
    FocusRowAtIndex(topRecordIndex_);
  else if (direction == 4)
    FocusRowAtIndex(topRecordIndex_ + VisibleRecordCount() - 1);
  else
    return;
  FocusNextFocusableRecord(FocusedRowIndex(), direction == 4, false, false, false);
  if (TableView()->TableOptionsSelection()->MultiSelect() && PulledChanged()) DoRangeSelection(true);
}

// The end edge lies outside: with records from 40 to 200, position 39 gives 3, 199 gives no
// scrolling and 200 gives 4. Only the axis the records scroll along is looked at.
bool TcxCustomGridTableController::GetPullFocusingScrollingDirection(Integer x, Integer y, Integer& direction) {
  TcxCustomGridTableViewInfo* info = TableViewInfo();
  if (!info || !info->RecordsViewInfo()) return false;
  TRect r = info->RecordsViewInfo()->Bounds;
  Integer pos = IsRecordsScrollHorizontal() ? x : y;
  Integer begin = IsRecordsScrollHorizontal() ? r.Left : r.Top;
  Integer end = IsRecordsScrollHorizontal() ? r.Right : r.Bottom;
  if (pos < begin)
    direction = 3;
  else if (pos >= end)
    direction = 4;
  else
    return false;
  return true;
}

void TcxCustomGridTableController::PullTimerTick(TObject*) {
  DoPullFocusingScrolling(pullDirection_);
  if (Site()) Site()->Update();
  // Stored after the step, so the next tick compares with the place just reached.
  RememberPulled();
}

// ---- dragging records -------------------------------------------------------------------------------

TcxCustomGridRecord* TcxCustomGridTableController::RecordAt(Integer x, Integer y) {
  auto* recordHit = dynamic_cast<TcxGridRecordHitTest*>(ViewInfo()->GetHitTest(x, y));
  return recordHit ? recordHit->GridRecord : nullptr;
}

bool TcxCustomGridTableController::IsLastPageRecord(TcxCustomGridRecord* record) {
  if (!record || !record->ViewInfo()) return false;
  // At or past the last counted record: with 10 visible, index 9 and any further record still laid
  // out.
  return record->ViewInfo()->Index() >= VisibleRecordCount() - 1;
}

// Over the first or last record of the page the drag scrolls: 1 and 2 for back and forward when
// records run sideways, 3 and 4 when they run downwards. Elsewhere 0 stops it.
Integer TcxCustomGridTableController::GetDragScrollDirection(Integer x, Integer y) {
  TcxCustomGridRecord* record = RecordAt(x, y);
  if (!record) return 0;
  bool horizontal = IsRecordsScrollHorizontal();
  if (IsFirstPageRecord(record)) return horizontal ? 1 : 3;
  if (IsLastPageRecord(record)) return horizontal ? 2 : 4;
  return 0;
}

// Unlike SetScrollDirection, a new direction keeps the running timer, since the tick reads the
// field; otherwise each move of the drag could restart the interval. 0 frees the timer.
void TcxCustomGridTableController::SetDragScrollDirection(Integer direction) {
  dragScrollDirection_ = direction;
  if (direction == 0) {
    if (dragScrollTimer_) {
      TcxTimer* timer = dragScrollTimer_;
      dragScrollTimer_ = nullptr;
      timer->Free();
    }
    return;
  }
  if (dragScrollTimer_) return;
  dragScrollTimer_ = new TcxTimer(nullptr);
  dragScrollTimer_->SetInterval(Cardinal(GetDragScrollInterval()));
  dragScrollTimer_->SetOnTimer([this](TObject* sender) { DragScrollTimerTick(sender); });
  dragScrollTimer_->SetEnabled(true);
}

void TcxCustomGridTableController::DragScrollTimerTick(TObject*) {
  if (dragScrollDirection_ == 3 || dragScrollDirection_ == 1)
    ScrollRecords(false, 1);
  else if (dragScrollDirection_ == 4 || dragScrollDirection_ == 2)
    ScrollRecords(true, 1);
  if (Site()) Site()->Update();
}

void TcxCustomGridTableController::SetDragHighlightedRecord(TcxCustomGridRecord* record) {
  if (record == dragHighlightedRecord_) return;
  TcxCustomGridRecord* prev = dragHighlightedRecord_;
  dragHighlightedRecord_ = record;
  // Both the record that loses the highlight and the one that gains it need repainting; either may
  // be null.
  for (TcxCustomGridRecord* r : {prev, record})
    if (r) r->Invalidate();
}

// Leaves the text empty when DragDropText is off, and GetDragImagesSize then reports no image.
void TcxCustomGridTableController::GetDragDropText(String& text) {
  text.clear();
  auto* behavior = TableView()->TableOptionsBehavior();
  if (!behavior->DragDropText()) return;
  TableView()->DoGetDragDropText(FocusedRecord(), focusedItem_, text);
}

void TcxCustomGridTableController::GetDragDropTextViewParams(TcxStyleParams& params) {
  TableView()->TableStyles()->GetContentParams(nullptr, nullptr, params);
}

bool TcxCustomGridTableController::CanDrag(Integer x, Integer y) {
  return dynamic_cast<TcxGridRecordHitTest*>(ViewInfo()->GetHitTest(x, y)) != nullptr;
}

void TcxCustomGridTableController::StartDrag(TDragObject*& dragObject) {
  TcxCustomGridController::StartDrag(dragObject);
  if (Site()) Site()->SetDragCursor(DataController()->CountSelectedRows() < 2 ? crcxDrag : crcxMultiDrag);
  // Kept from the start of the drag, so the image shows this text even if the focus changes on the
  // way.
  GetDragDropText(dragText_);
}

// Each behaviour option acts on its own: scrolling at the edges, opening expand buttons,
// highlighting and focusing. When the drag leaves, the first three are undone.
void TcxCustomGridTableController::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  TcxCustomGridController::DragOver(source, x, y, state, accept);
  auto* behavior = TableView()->TableOptionsBehavior();
  bool leaving = state == dsDragLeave;
  if (behavior->DragScrolling()) SetDragScrollDirection(leaving ? 0 : GetDragScrollDirection(x, y));
  if (behavior->DragOpening())
    if (TcxCustomGrid* grid = GridView()->Control(); grid && grid->Controller() && ViewInfo()) {
      TcxCustomGridDragOpenInfo* info = leaving ? nullptr : GetDragOpenInfo(ViewInfo()->GetHitTest(TPoint(x, y)));
      if (info)
        grid->Controller()->StartDragOpen(info);
      else
        grid->Controller()->StopDragOpen();
    }
  if (behavior->DragHighlighting()) SetDragHighlightedRecord(leaving ? nullptr : RecordAt(x, y));
  if (behavior->DragFocusing() == dfDragOver && !leaving)
    if (TcxCustomGridRecord* record = RecordAt(x, y)) record->SetFocused(true);
}

// Makes a new object at each call over an expand button of a record, and null anywhere else.
TcxCustomGridDragOpenInfo* TcxCustomGridTableController::GetDragOpenInfo(TcxCustomGridHitTest* hitTest) {
  auto* button = dynamic_cast<TcxGridExpandButtonHitTest*>(hitTest);
  return button && button->GridRecord ? new TcxGridDragOpenInfoExpand(button->GridRecord) : nullptr;
}

void TcxCustomGridTableController::DragDrop(TObject* source, Integer x, Integer y) {
  TcxCustomGridController::DragDrop(source, x, y);
  if (TableView()->TableOptionsBehavior()->DragFocusing() == dfDragDrop)
    if (TcxCustomGridRecord* record = RecordAt(x, y)) record->SetFocused(true);
}

// Clears what DragOver may have left active: the highlight, the pending opening and the scroll
// timer.
void TcxCustomGridTableController::EndDrag(TObject* target, Integer x, Integer y) {
  TcxCustomGridController::EndDrag(target, x, y);
  SetDragHighlightedRecord(nullptr);
  if (TcxCustomGrid* grid = GridView()->Control())
    if (grid->Controller()) grid->Controller()->StopDragOpen();
  SetDragScrollDirection(0);
}

void TcxCustomGridTableController::GetDragImagesSize(TSize& size) {
  String text;
  GetDragDropText(text);
  if (text.empty() || !Site()) {
    size = TSize(0, 0);
    return;
  }
  TcxStyleParams params;
  GetDragDropTextViewParams(params);
  TcxCanvas* canvas = Site()->Canvas();
  if (params.Font) canvas->ApplyFont(params.Font);
  TSize t = canvas->MeasureTextSize(text);
  // The width leaves the 25 pixels before the frame and 5 inside it on either side, the height 5
  // above and below, matching PaintDragImage: a text of 80 by 13 gives 115 by 23.
  size = TSize(t.cx + 35, t.cy + 10);
}

void TcxCustomGridTableController::PaintDragImage(TcxCanvas* canvas, const TRect& bounds) {
  TcxStyleParams params;
  GetDragDropTextViewParams(params);
  TRect r = bounds;
  canvas->FillRectColor(r, params.Color);
  r.Left += 25;
  // Three frames, each one pixel inside the last, make a border three pixels thick.
  for (int i = 0; i < 3; ++i) {
    canvas->DrawFocusFrame(r);
    r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  r = TRect(bounds.Left + 25 + 5, bounds.Top + 5, bounds.Right - 5, bounds.Bottom - 5);
  if (params.Font) canvas->ApplyFont(params.Font);
  canvas->CurrentFont()->SetColor(params.TextColor);
  // The text is drawn with a clear brush so that it leaves the filled background alone; the solid
  // style is set again afterwards.
  canvas->CurrentBrush()->SetStyle(bsClear);
  canvas->OutputText(dragText_, r, ctfLeft | ctfVCenter | ctfSingleLine);
  canvas->CurrentBrush()->SetStyle(bsSolid);
}

// ---- drag opening of an expand button --------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxGridDragOpenInfoExpand)

TcxGridDragOpenInfoExpand::TcxGridDragOpenInfoExpand(TcxCustomGridRecord* record)
    : view_(record->GridView()),
      record_(record),
      rowIndex_(record->Index()) {}

TcxGridDragOpenInfoExpand::~TcxGridDragOpenInfoExpand() = default;

// Returns the record only while it is still the one at its remembered row; a view being destroyed,
// a row out of range or a replaced record gives null. The stored pointer is compared and not
// followed, since the record may be gone.
TcxCustomGridRecord* TcxGridDragOpenInfoExpand::GridRecord() {
  if (!view_ || view_->IsDestroying()) return nullptr;
  TcxCustomGridTableViewData* data = view_->TableViewData();
  if (!data || rowIndex_ < 0 || rowIndex_ >= data->CountRecords()) return nullptr;
  // Compared before any use: a record made anew is another target.
  return data->RecordAtRowIndex(rowIndex_) == record_ ? record_ : nullptr;
}

bool TcxGridDragOpenInfoExpand::IsSameTarget(TcxCustomGridDragOpenInfo* info) {
  // The base check comes first, as the unchecked cast depends on the other object being of this
  // class.
  return TcxCustomGridDragOpenInfo::IsSameTarget(info) && static_cast<TcxGridDragOpenInfoExpand*>(info)->record_ == record_;
}

void TcxGridDragOpenInfoExpand::OpenTarget() {
  // Opening comes some time after the button was hit, so a record that has vanished since then is
  // left out.
  if (TcxCustomGridRecord* record = GridRecord()) record->ExpandIfExpandable(false);
}

}  // namespace korvan
