// Records of the record-based view and the view data that makes them on demand.
#include <algorithm>

#include "grid/cxGrid.h"
#include "grid/cxGridCustomTableView.h"
#include "grid/cxGridCustomTableController.h"
#include "grid/cxGridCustomTableViewInfo.h"
#include "grid/cxGridLevel.h"
#include "editors/cxEdit.h"
#include "rtl/Finally.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomGridTableViewData)
KORVAN_IMPLEMENT_CLASS(TcxGridRecordHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridRecordCellHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridExpandButtonHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridRecordChange)

// ---- record -------------------------------------------------------------------------------

TcxCustomDataController* TcxCustomGridRecord::DataController() const { return viewData_->DataController(); }
TcxCustomGridTableView* TcxCustomGridRecord::GridView() const { return viewData_->TableView(); }

TcxCustomGridRecordViewInfo* TcxCustomGridRecord::ViewInfo() const {
  if (TcxCustomGridView::gGridsWithDeferredChanges != 0) [[unlikely]]
    if (TcxCustomGridTableView* view = GridView()) (void)view->ViewInfo();
  return viewInfo_;
}
bool TcxCustomGridRecord::IsNewItemRecord() const { return viewData_->NewItemRecord() == this; }

bool TcxCustomGridRecord::HasDataRecord() const {
  return rowInfo_.RecordIndex >= 0 && rowInfo_.RecordIndex < DataController()->GetRecordCount();
}

void TcxCustomGridRecord::RefreshRecordInfo() {
  if (IsNewItemRecord()) {
    rowInfo_ = TcxRowInfo();
    rowInfo_.RecordIndex = DataController()->GetNewItemRecordIndex();
  } else if (viewData_->IsRowIndexInRange(index_)) {
    rowInfo_ = DataController()->RowInfoAt(index_);
  }
}

bool TcxCustomGridRecord::GetIsLast() { return !viewData_->IsRowIndexInRange(index_ + 1); }

TcxCustomGridRecord* TcxCustomGridRecord::GetParentRecord() {
  // A top-level record of a detail has the master's record as parent; master records come
  // with master-detail views.
  if (rowInfo_.Level == 0) return nullptr;
  for (Integer i = index_ - 1; i >= 0; --i) {
    TcxCustomGridRecord* r = viewData_->RecordAtRowIndex(i);
    if (r && r->Level() < rowInfo_.Level) return r;
  }
  return nullptr;
}

// A handler may delete records (or close the data set) while the view lays out or paints; the
// view makes its records anew when that is over, and meanwhile a record gone shows nothing.
String TcxCustomGridRecord::GetDisplayText(Integer itemIndex) {
  if (!DataController()->IsRecordInRange(rowInfo_.RecordIndex)) return String();
  int i = itemIndex;
  return DataController()->RowDisplayText(rowInfo_, i);
}

Integer TcxCustomGridRecord::GetValueCount() { return DataController()->GetItemCount(); }

Variant TcxCustomGridRecord::GetValue(Integer itemIndex) {
  if (!DataController()->IsRecordInRange(rowInfo_.RecordIndex)) return Variant();
  return DataController()->RowValue(rowInfo_, itemIndex);
}

void TcxCustomGridRecord::SetDisplayText(Integer itemIndex, const String& text) {
  if (IsDataRecord()) DataController()->SetDisplayText(rowInfo_.RecordIndex, itemIndex, text);
}

void TcxCustomGridRecord::SetValue(Integer itemIndex, const Variant& value) {
  if (IsDataRecord()) DataController()->SetValue(rowInfo_.RecordIndex, itemIndex, value);
}

void TcxCustomGridRecord::Invalidate(TcxCustomGridTableItem* item) {
  TcxCustomGridTableView* view = GridView();
  view->AddChange(new TcxGridRecordChange(view, this, index_, item));
}

void TcxCustomGridRecord::SetExpanded(bool value) {
  if (value == GetExpanded()) return;
  if (value)
    ExpandIfExpandable(false);
  else
    CollapseIfExpandable(false);
}

bool TcxCustomGridRecord::IsLastOfAncestor(Integer depth) {
  if (GetIsLast()) return true;
  return DataController()->RowInfoAt(index_ + 1).Level < rowInfo_.Level - depth;
}

Integer TcxCustomGridRecord::GetLastOfAncestorsCount() {
  Integer count = 0;
  while (count <= rowInfo_.Level - 1 && IsLastOfAncestor(count)) ++count;
  return rowInfo_.Level == 0 ? 0 : count;
}

// ---- view data ----------------------------------------------------------------------------

TcxCustomGridTableViewData::~TcxCustomGridTableViewData() {
  FreeWrappers();
  delete newItemRecord_;
}

TcxCustomGridTableView* TcxCustomGridTableViewData::TableView() const {
  return static_cast<TcxCustomGridTableView*>(GridView());
}

TcxCustomDataController* TcxCustomGridTableViewData::DataController() const { return GridView()->DataController(); }

void TcxCustomGridTableViewData::FreeWrappers() {
  // Only the slots of the wrappers made hold one, each at its row.
  for (TcxCustomGridRecord* r : made_) {
    if (std::size_t(r->Index()) < slots_.size()) slots_[std::size_t(r->Index())] = nullptr;
    delete r;
  }
  made_.clear();
  editingRecord_ = nullptr;
}

// The view's rows may be more than the data controller has: a handler run while the view paints
// or lays out may collapse groups or free the grouping column, which changes the controller's
// rows at once, and the view makes its rows anew only when it is done. Until then a row reads
// only rows the controller has, and nothing follows a row past its last.
bool TcxCustomGridTableViewData::IsRowIndexInRange(Integer rowIndex) const {
  return rowIndex >= 0 && rowIndex < CountRecords() && rowIndex < DataController()->RowCount();
}

TcxCustomGridRecord* TcxCustomGridTableViewData::FetchRecord(Integer rowIndex) {
  Follow();
  TcxCustomGridRecord*& slot = slots_.at(size_t(rowIndex));
  if (!slot) {
    TcxRowInfo info = DataController()->RowInfoAt(rowIndex);
    slot = GetRecordClass(info)(this, info, rowIndex);
    made_.push_back(slot);
  }
  return slot;
}

TcxCustomGridRecord* TcxCustomGridTableViewData::RecordByRecordIndex(Integer recordIndex) {
  TcxCustomDataController* dc = DataController();
  if (newItemRecord_ && recordIndex == dc->GetNewItemRecordIndex()) return newItemRecord_;
  if (recordIndex < 0 || recordIndex >= dc->GetRecordCount()) return nullptr;
  if (GridView()->IsUpdateLocked() || !dc->IsInfoReady()) {
    // Rows may be out of date: only the wrappers that exist are searched, in row order.
    TcxCustomGridRecord* found = nullptr;
    for (TcxCustomGridRecord* r : made_)
      if (r->IsDataRecord() && r->RecordIndex() == recordIndex && (!found || r->Index() < found->Index())) found = r;
    return found;
  }
  return RecordAtRowIndex(dc->RowIndexOfRecord(recordIndex, false));
}

TcxCustomGridRecord* TcxCustomGridTableViewData::GetEditingRecord() {
  TcxCustomDataController* dc = DataController();
  return dc->IsEditing() ? RecordByRecordIndex(dc->GetEditingRecordIndex()) : nullptr;
}

TcxCustomGridRecord* TcxCustomGridTableViewData::FindRecordOfKind(Integer kind, Integer index) {
  if (kind == 1) return newItemRecord_;
  if (kind == 0) return RecordAtRowIndex(index);
  return nullptr;
}

void TcxCustomGridTableViewData::CollapseAll(bool recursive) {
  GridView()->BeginUpdate();
  {
    Finally end{[&] { GridView()->EndUpdate(); }};
    for (Integer i = DataController()->RowCount() - 1; i >= 0; --i)
      if (TcxCustomGridRecord* r = RecordAtRowIndex(i)) r->CollapseIfExpandable(recursive);
  }
}

void TcxCustomGridTableViewData::ExpandAll(bool recursive) {
  GridView()->BeginUpdate();
  {
    Finally end{[&] { GridView()->EndUpdate(); }};
    const Integer count = DataController()->RowCount();
    for (Integer i = 0; i < count; ++i)
      if (TcxCustomGridRecord* r = RecordAtRowIndex(i)) r->ExpandIfExpandable(recursive);
  }
}

void TcxCustomGridTableViewData::ResetRecords(Integer newCount) {
  ReleaseRecords();
  SizeRecords(newCount);
}

void TcxCustomGridTableViewData::ReleaseRecords() {
  CheckNewItemRecord();
  FreeWrappers();
}

void TcxCustomGridTableViewData::SizeRecords(Integer newCount) {
  // Every slot is empty now, so only the count changes: n changes of one record each (records
  // deleted one by one) empty the wrappers' slots, not every slot n times. No record left (the
  // data set closed): the room the records had goes with them.
  if (newCount <= 0) std::vector<TcxCustomGridRecord*>().swap(slots_);
  slots_.resize(size_t(std::max<Integer>(newCount, 0)), nullptr);
  RefreshEditingRecord();
}

void TcxCustomGridTableViewData::RefreshRecordInfos() {
  if (newItemRecord_) newItemRecord_->RefreshRecordInfo();
  for (TcxCustomGridRecord* r : made_) r->RefreshRecordInfo();
  RefreshEditingRecord();
}

void TcxCustomGridTableViewData::CheckNewItemRecord() {
  delete newItemRecord_;
  newItemRecord_ = nullptr;
  if (!HasNewItemRecord()) return;
  if (TcxGridRecordClass make = GetNewItemRecordClass()) {
    newItemRecord_ = make(this, TcxRowInfo(), -1);
    newItemRecord_->RefreshRecordInfo();
  }
}

// ---- record changes ---------------------------------------------------------------------------

void TcxGridRecordChange::Execute() {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(GridView());
  auto* viewInfo = view ? dynamic_cast<TcxCustomGridTableViewInfo*>(view->ViewInfo()) : nullptr;
  TcxCustomGridRecordsViewInfo* records = viewInfo ? viewInfo->RecordsViewInfo() : nullptr;
  if (!records || !record_) return;
  // Looked up by address: a record view info lets go of its record when the record is freed,
  // so a record that went with its rows is not found.
  TcxCustomGridRecordViewInfo* recordInfo = records->GetViewInfoOfRecord(record_);
  if (!recordInfo || recordInfo->GridRecord()->Index() != recordIndex_) return;
  if (item_) {
    bool ofView = false;
    for (Integer i = 0; i < view->ItemCount() && !ofView; ++i) ofView = view->Items(i) == item_;
    if (!ofView || !item_->GetActuallyVisible()) return;
  }
  if (!view->CanUpdateLayout()) return;
  // The recalculation may ask for changes (a layout would free the record view info under
  // it): they wait for the end of the bracket, with the repaint.
  view->HoldChanges([&] {
    recordInfo->Recalculate();
    TRect bounds;
    recordInfo->GetItemAreaBounds(item_, bounds);
    view->QueueRepaint(bounds);
  });
}

bool TcxGridRecordChange::IsCoveredBy(TcxCustomGridChange* change) {
  if (!dynamic_cast<TcxGridLayoutChange*>(change) && !dynamic_cast<TcxGridSizeChange*>(change)) return false;
  return static_cast<TcxCustomGridViewChange*>(change)->GridView() == GridView();
}

bool TcxGridRecordChange::IsDuplicateOf(TcxCustomGridChange* change) {
  if (!TcxCustomGridViewChange::IsDuplicateOf(change)) return false;
  auto* other = static_cast<TcxGridRecordChange*>(change);
  return other->record_ == record_ && other->recordIndex_ == recordIndex_ && other->item_ == item_;
}

TcxGridChangeKey TcxGridRecordChange::DuplicateKey() {
  TcxGridChangeKey key = TcxCustomGridViewChange::DuplicateKey();
  key.extra = GridChangeKeyHash({reinterpret_cast<std::size_t>(record_), item_, std::size_t(recordIndex_)});
  return key;
}

void TcxGridRecordChange::CoveringKeys(TcxGridChangeKeys& keys) {
  keys.push_back({gckLayout, GridView(), 0});
  keys.push_back({gckSize, GridView(), 0});
}

// ---- the view's reaction to the data controller --------------------------------------------

TcxCustomGridTableController* TcxCustomGridTableView::TableController() const {
  TcxCustomGridController* controller = Controller();
  return controller ? controller->AsTableController() : nullptr;
}

TcxCustomGridTableViewData* TcxCustomGridTableView::TableViewData() const {
  TcxCustomGridViewData* data = ViewData();
  return data ? data->AsTableViewData() : nullptr;
}

TObject* GridCreateDetailLinkObject(TcxCustomDataRelation* relation, int recordIndex) {
  auto* level = relation ? dynamic_cast<TcxGridLevel*>(relation->Item()) : nullptr;
  return level ? level->CreateDetailGridView(relation, recordIndex) : nullptr;
}

TcxCustomDataController* GridDetailDataControllerOfLink(TObject* linkObject) {
  auto* view = dynamic_cast<TcxCustomGridView*>(linkObject);
  return view ? view->DataController() : nullptr;
}

bool TcxCustomGridTableView::IsDetailVisible(TcxCustomGridView* detail) {
  TcxCustomGridTableViewData* data = TableViewData();
  if (!data || !detail || !detail->DataController()) return false;
  const Integer masterIndex = detail->DataController()->GetMasterRecordIndex();
  if (masterIndex < 0) return false;
  TcxCustomGridRecord* record = data->RecordByRecordIndex(masterIndex);
  return record && record->ViewInfo() && record->ViewInfo()->IsDetailVisible(detail);
}

void TcxCustomGridTableView::UpdateControl(TcxUpdateControlInfo* info) {
  // A data change after one reacted to with nothing read since: the records wait out of date
  // and their size change waits queued, so it asks for nothing new. Only the items' bindings
  // (a data set's fields may be bound anew) and the navigators' button states may differ (a
  // refresh with no navigator costs next to nothing).
  if (info->UpdateKind() == uckDataChanged && DataChangeNoted()) {
    TakeItemBindings();
    UpdateNavigatorState();
    return;
  }
  // The groups about to change after a data change already noted: the data change that follows
  // them refreshes what the view shows (the navigators' buttons too), so nothing is done now.
  if (info->UpdateKind() == uckGroupingChanging && DataChangeNoted()) return;
  if (IsDestroying() || ComponentState().Contains(csLoading)) {
    ForgetDataChangeNoted();
    return;
  }
  TcxCustomGridTableController* controller = TableController();
  TcxCustomGrid* grid = Control();
  const Cardinal queueEmptied = grid ? grid->QueueEmptied() : 0;
  switch (info->UpdateKind()) {
    case uckDataChanged:
      ForgetDataChangeNoted();
      DataChanged();
      break;
    case uckLayoutChanged: LayoutChanged(); break;
    case uckFocusedRecordChanged:
      if (controller) {
        auto* focus = static_cast<TcxFocusedRecordChangedInfo*>(info);
        controller->FocusedRecordChanged(focus->PrevFocusedRowIndex, focus->FocusedRowIndex,
                                         focus->NewItemRowFocusingChanged);
      }
      break;
    case uckSelectionChanged:
      // Every row shown is painted again with its selected look; a data change's size change
      // waiting lays the view out anyway.
      if (controller && !DataChangeNoted()) QueueLayoutChange();
      DoSelectionChanged();
      break;
    case uckSearchChanged:
      if (controller) QueueLayoutChange();
      break;
    case uckUpdateRecord: RecordChanged(static_cast<TcxUpdateRecordInfo*>(info)->RecordIndex); break;
    default: break;
  }
  UpdateNavigatorState();
  // The base reacts to data changes alone (a detail's tells its master).
  if (info->UpdateKind() == uckDataChanged) {
    TcxCustomGridView::UpdateControl(info);
    NoteDataChangeReacted(queueEmptied);
  }
}

void TcxCustomGridTableView::TakeItemBindings() {
  IcxGridDataControllerServices* services = DataControllerServices();
  TcxGridItemBindingsKey key;
  // The plain binding takes nothing (its Init does nothing).
  if (services && !services->GetItemBindingsKey(key)) return;
  if (services && itemBindingsKnown_ && key == itemBindingsKey_) return;
  for (Integer i = 0; i < ItemCount(); ++i) Items(i)->DataChanged();
  itemBindingsKey_ = key;
  itemBindingsKnown_ = services != nullptr;
}

void TcxCustomGridTableView::RecordChanged(Integer) {
  if (TcxCustomGridTableViewData* data = TableViewData()) data->RefreshEditingRecord();
  TcxCustomGridTableController* controller = TableController();
  if (!controller) return;
  // Cells take their texts when they are calculated: the records are laid out again (a
  // new size when a record's height may follow its values).
  if (ViewInfoCache()) ViewInfoCache()->UnassignValues(false);
  QueueSizeChange(false, false);
  // The open editor shows the record's new value unless the user changed it since it opened
  // (the record starting its edit reports a change too).
  TcxGridEditingController* editing = controller->EditingController();
  if (editing->Edit() && !editing->Edit()->ChangedSinceEnter()) editing->UpdateEditValue();
}

void TcxCustomGridTableView::DataChanged() {
  // The data change frees every record wrapper.
  if (TcxCustomGridTableController* controller = TableController())
    controller->DropDragHighlightedRecord();
  TakeItemBindings();
  if (RefusesChanges()) return;
  TcxCustomGrid* grid = Control();
  if (grid && grid->IsDestroying()) return;
  // The wrappers go at once, so none made for the old rows is read; the slots and the rows'
  // cache follow the rows at their first read (the rows, the focus, the layout:
  // MakeRecordsAnew), here only noted, and the layout they need waits for the next paint or read
  // of the layout: n records deleted one by one before the next paint size the records and lay
  // the view out once. A size change of the view waiting already stands for this one.
  if (TcxCustomGridTableViewData* data = ViewDataAsItIs() ? ViewDataAsItIs()->AsTableViewData() : nullptr)
    data->ReleaseRecords();
  NoteRecordsOutOfDate();
  if (grid && grid->QueuedSizeChange(this, false, false)) return;
  QueueDeferred([this] { QueueSizeChange(false, false); });
}

void TcxCustomGridTableView::LayoutChanged() {
  if (TcxCustomGridTableViewData* data = TableViewData()) data->RefreshRecordInfos();
  if (ViewInfoCache()) ViewInfoCache()->UnassignValues(false);
  QueueSizeChange(false, false);
}

void TcxCustomGridTableView::MakeRecordsAnew() {
  const Integer rows = DataController()->RowCount();
  if (TcxCustomGridTableViewData* data = TableViewData()) data->SizeRecords(rows);
  if (!TableController()) return;
  // Record heights are measured anew.
  if (TcxCustomGridViewInfoCache* cache = ViewInfoCache()) cache->SetCount(rows);
}

}  // namespace korvan
