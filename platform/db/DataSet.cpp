// TDataSet: states, the window of record buffers, navigation, editing, calculated fields,
// filtering and the data events sent to the data sources.
#include <algorithm>

#include "db/DB.h"
#include "db/MemStorage.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

// Keeps a window of consecutive records in buffers_ over a storage cursor, and runs state,
// navigation, editing and filtering on top of it. recordCount_ says how many buffers are filled,
// activeRecord_ which row is current, and currentRecord_ which row the storage cursor stands on,
// with -1 for none known. A typical operation settles a pending edit through CheckBrowseMode, runs
// a Before handler, moves cursor and buffers, tells the sources through DataEvent and then runs
// the After handler. Handlers may free the data set or change its state, so operations hold a
// TInOperation and test Continues or IsFreed before they go on.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TDataSet) {
  p.Str("Filter", &TDataSet::Filter, &TDataSet::SetFilter);
  p.Bool("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered).Default(0);
  p.Set("FilterOptions", &TDataSet::FilterOptions, &TDataSet::SetFilterOptions,
        SetTypeInfo("TFilterOptions", EnumTypeInfo("TFilterOption", {"foCaseInsensitive", "foNoPartialCompare"})))
      .Default(0);
  p.Event("BeforeOpen", &TDataSet::BeforeOpen, "TDataSetNotifyEvent");
  p.Event("AfterOpen", &TDataSet::AfterOpen, "TDataSetNotifyEvent");
  p.Event("BeforeClose", &TDataSet::BeforeClose, "TDataSetNotifyEvent");
  p.Event("AfterClose", &TDataSet::AfterClose, "TDataSetNotifyEvent");
  p.Event("BeforeInsert", &TDataSet::BeforeInsert, "TDataSetNotifyEvent");
  p.Event("AfterInsert", &TDataSet::AfterInsert, "TDataSetNotifyEvent");
  p.Event("BeforeEdit", &TDataSet::BeforeEdit, "TDataSetNotifyEvent");
  p.Event("AfterEdit", &TDataSet::AfterEdit, "TDataSetNotifyEvent");
  p.Event("BeforePost", &TDataSet::BeforePost, "TDataSetNotifyEvent");
  p.Event("AfterPost", &TDataSet::AfterPost, "TDataSetNotifyEvent");
  p.Event("BeforeCancel", &TDataSet::BeforeCancel, "TDataSetNotifyEvent");
  p.Event("AfterCancel", &TDataSet::AfterCancel, "TDataSetNotifyEvent");
  p.Event("BeforeDelete", &TDataSet::BeforeDelete, "TDataSetNotifyEvent");
  p.Event("AfterDelete", &TDataSet::AfterDelete, "TDataSetNotifyEvent");
  p.Event("BeforeScroll", &TDataSet::BeforeScroll, "TDataSetNotifyEvent");
  p.Event("AfterScroll", &TDataSet::AfterScroll, "TDataSetNotifyEvent");
  p.Event("OnCalcFields", &TDataSet::OnCalcFields, "TDataSetNotifyEvent");
  p.Event("OnNewRecord", &TDataSet::OnNewRecord, "TDataSetNotifyEvent");
  p.Event("OnFilterRecord", &TDataSet::OnFilterRecord, "TFilterRecordEvent");
}

namespace {
// dsSetKey counts as an edit state as well, so SetFieldValue and UpdateRecord accept it and
// SetBufferCount leaves the window alone while it lasts.
bool IsEditState(TDataSetState s) { return s == dsEdit || s == dsInsert || s == dsSetKey; }

// Restores a flag or value when a scope ends, also when an exception passes.
template <class T>
class TRestore {
 public:
  TRestore(T& ref, T value) : ref_(ref), old_(ref) { ref_ = value; }
  ~TRestore() { ref_ = old_; }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

 private:
  T& ref_;
  T old_;
};
}  // namespace

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner),
      fields_(MakeOwned<TFields>(this)),
      aggFields_(MakeOwned<TFields>(this)),
      fieldDefs_(MakeOwned<TFieldDefs>()) {
  buffers_.resize(1);
}

TDataSet::~TDataSet() {
  // An exception leaving a destructor would end the program, so a failing close is dropped and the
  // sources and fields are still let go below.
  try {
    if (Active()) {
      // Closing while being destroyed: no events to user handlers.
      SetState(dsInactive);
      CloseCursor();
    }
  } catch (...) {
  }
  while (!dataSources_.empty()) dataSources_.back()->SetDataSet(nullptr);
  // Fields owned by other components outlive the list.
  for (Integer i = fields_->Count() - 1; i >= 0; --i) fields_->items_[std::size_t(i)]->dataSet_ = nullptr;
  fields_->Clear();
}

void TDataSet::Notification(TComponent* c, TOperation operation) {
  TComponent::Notification(c, operation);
  if (operation == opRemove) {
    // A source leaves on its own before its destructors run; this is the free notification.
    auto* ds = dynamic_cast<TDataSource*>(c);
    // browseCheckLinks_ is the sum of the listed sources' own counts and must change together with
    // the list. Testing what Remove returns keeps a source that already left through
    // RemoveDataSource from being subtracted twice.
    if (ds != nullptr && dataSources_.Remove(ds)) browseCheckLinks_ -= ds->browseCheckLinks_;
  }
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset", this);
}

void TDataSet::CheckBrowseModeOnly() const {
  CheckActive();
  if (state_ != dsBrowse) DatabaseError("Dataset not in browse mode", this);
}

// CalculateFields holds state_ at dsCalcFields and writes into a buffer by reference. A move,
// close or deletion begun from OnCalcFields would replace buffers under it, and the state it set
// would be overwritten when CalculateFields restores the old one.
void TDataSet::CheckNotReading() const {
  if (state_ == dsCalcFields || state_ == dsFilter)
    DatabaseError("Cannot perform this operation while the dataset calculates or filters a record", this);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

// A handler may free the data set, or open or close it itself: what it did stands. The links
// hear of a close while the fields still exist; a handler that opens the data set again then
// finds it open, and the close ends there.
void TDataSet::SetActive(bool value) {
  if (value == Active()) return;
  CheckNotReading();
  TInOperation op(this);
  if (value) {
    DoEvent(BeforeOpen);
    if (IsFreed() || Active()) return;
    OpenCursor();
    SetState(dsBrowse);
    if (!Continues(dsBrowse)) return;
    DoEvent(AfterOpen);
    // IsEmpty is also true for a closed data set, so an AfterOpen handler that closed it again is
    // not followed by AfterScroll.
    if (!IsEmpty()) DoEvent(AfterScroll);
  } else {
    // A freed data set still closes (its destructors do), without events.
    if (!ComponentState().Contains(csDestroying)) DoEvent(BeforeClose);
    if (!Active()) return;
    SetState(dsInactive);
    if (state_ != dsInactive) return;
    CloseCursor();
    if (!ComponentState().Contains(csDestroying)) DoEvent(AfterClose);
  }
}

// Reads the definitions, makes and binds the fields, sizes the window and fills it, all while the
// links still see a closed data set. SetActive then moves to dsBrowse, and that step is what tells
// them, so a handler finds the records ready.
void TDataSet::OpenCursor() {
  RecordsChanged();
  try {
    fieldDefs_->Clear();
    InternalOpen();
    fieldDefs_->SetUpdated(true);
    // Opened again while its links heard it close (by one of their handlers): the default
    // fields of the first opening are made anew from what is read now.
    if (defaultFields_) DestroyDefaultFields();
    // With no fields in the list, one is made for each definition that has a field class, and
    // CloseCursor destroys them again. A single field already present is enough to prevent this:
    // then just the listed fields are bound.
    defaultFields_ = fields_->Count() == 0;
    if (defaultFields_) CreateFields();
    BindFields(true);
    if (filtered_) FilterChanged();
    buffers_.assign(std::size_t(bufferCount_), TRecordBuffer());
    recordCount_ = 0;
    activeRecord_ = 0;
    currentRecord_ = -1;
    bof_ = true;
    eof_ = false;
    // Buffers follow the largest window any link asks for.
    Integer wanted = 1;
    for (TDataLink* l : AllLinks()) wanted = std::max(wanted, l->bufferCount_);
    bufferCount_ = wanted;
    buffers_.assign(std::size_t(bufferCount_), TRecordBuffer());
    state_ = dsOpening;  // no event: the links hear of the open through dsBrowse
    InternalFirst();
    GetNextRecords();
    state_ = dsInactive;
    // An empty data set opens with bof_ and eof_ both true. With records eof_ stays false, even
    // when there is just one, until a move finds nothing further.
    eof_ = recordCount_ == 0;
  } catch (...) {
    state_ = dsInactive;
    // What the clean-up throws is dropped, so the caller gets the exception that made the opening
    // fail and not a later one from closing.
    try {
      CloseCursor();
    } catch (...) {
    }
    throw;
  }
}

void TDataSet::CloseCursor() {
  RecordsChanged();
  ClearBuffers();
  bof_ = true;
  eof_ = true;
  modified_ = false;
  {
    // Runs after InternalClose, which therefore still finds the fields bound, and also when
    // InternalClose throws, so that no field stays bound to a cursor that is given up.
    Finally unbind{[&] {
      BindFields(false);
      if (defaultFields_) DestroyDefaultFields();
      fieldDefs_->Clear();
    }};
    // OpenCursor also comes here when InternalOpen failed, and then there may be no cursor to
    // close.
    if (IsCursorOpen()) InternalClose();
  }
  fieldDefs_->SetUpdated(false);
}

void TDataSet::CreateFields() {
  for (Integer i = 0; i < fieldDefs_->Count(); ++i) {
    TFieldDef* def = fieldDefs_->Items(i);
    TClass cls = def->FieldClass();
    if (cls == nullptr) continue;  // a type no field class stands for
    auto* f = static_cast<TField*>(cls->Create(this));
    f->fieldName_ = def->SharedName();
    f->dataType_ = def->DataType();
    // A definition without a size leaves the size the field object came with.
    if (def->Size() > 0) f->size_ = def->Size();
    f->required_ = def->Required();
    f->dataSet_ = this;
    fields_->Add(f);
  }
}

void TDataSet::DestroyDefaultFields() {
  // The fields are freed from a copy, after the list has been emptied and their dataSet_ set to
  // null. So fields_ holds no pointer to a freed field, and a field on its way out has no data set
  // to turn to.
  std::vector<TField*> list = fields_->items_;
  fields_->Clear();
  for (TField* f : list) {
    f->dataSet_ = nullptr;
    f->Free();
  }
  defaultFields_ = false;
}

// Gives each field one of two places. Data and internally calculated fields get the column number
// of their definition in fieldNo_, counted from 1; the others get calcIndex_, counted from 0 in
// CalcValues. For a data field on column 2 followed by a calculated and a lookup field, fieldNo_
// is 2, 0, 0 and calcIndex_ is -1, 0, 1. Unbinding leaves 0 and -1, at which GetFieldValue reports
// null.
void TDataSet::BindFields(bool binding) {
  dataFieldCount_ = 0;
  calcFieldCount_ = 0;
  for (TField* f : fields_->items_) {
    f->fieldNo_ = 0;
    f->calcIndex_ = -1;
    if (!binding) continue;
    if (f->fieldKind_ == fkData || f->fieldKind_ == fkInternalCalc) {
      Integer i = fieldDefs_->IndexOf(f->fieldName_);
      if (i < 0) DatabaseError("Field '" + f->fieldName_ + "' not found", this);
      TFieldDef* def = fieldDefs_->Items(i);
      f->fieldNo_ = def->FieldNo();
    } else {
      f->calcIndex_ = calcFieldCount_++;
    }
  }
  // Counts the definitions, not the bound fields, because an edit buffer has a slot for every
  // stored column, including those no field shows.
  if (binding) dataFieldCount_ = fieldDefs_->Count();
}

// One counter serves all data sets, so two of them do not get the same stamp. The first stamp is
// 1.
uint64_t TDataSet::NextFieldsStamp() {
  static uint64_t last = 0;
  return ++last;
}

// ---------------------------------------------------------------------------------------------
// States and events

void TDataSet::SetState(TDataSetState value) {
  if (state_ == value) return;
  state_ = value;
  // Cleared before the event goes out: a link's handler that changes a data field on hearing of
  // dsEdit sets it again, and the edit then counts as modified.
  modified_ = false;
  DataEvent(deUpdateState, 0);
}

std::vector<TDataLink*> TDataSet::AllLinks() const {
  std::vector<TDataLink*> links;
  for (std::size_t s = 0; s < dataSources_.size(); ++s) {
    const TDataSource* ds = dataSources_[s];
    for (std::size_t i = 0; i < ds->links_.size(); ++i) links.push_back(ds->links_[i]);
  }
  return links;
}

void TDataSet::DataEvent(TDataEvent event, NativeInt info) {
  // The sources' links run handlers, which may free the data set or the field changed.
  TInOperation op(this);
  // Every source's links hear of the change before what their handlers ask of each other.
  TLinkRound round(linkRounds_);
  TInUse changed(event == deFieldChange ? reinterpret_cast<TField*>(info) : nullptr);
  switch (event) {
    case deFieldChange: {
      auto* f = reinterpret_cast<TField*>(info);
      // A change to a calculated or lookup field does not mark the record, since nothing of it is
      // stored. CheckBrowseMode therefore cancels an edit in which only such fields changed.
      if (f != nullptr && (f->fieldKind_ == fkData || f->fieldKind_ == fkInternalCalc)) modified_ = true;
      // Recalculated before the sources are told, so that the links' handlers read calculated
      // values that match the new field value.
      if (state_ != dsSetKey && calcFieldCount_ > 0 && ActiveBuffer() != nullptr) CalculateFields(*ActiveBuffer());
      break;
    }
    case deLayoutChange:
      if (ControlsDisabled()) enableEvent_ = deLayoutChange;
      break;
    case deUpdateState:
      if (ControlsDisabled()) {
        // With the controls off, the source keeps its old state and non-visual links follow the
        // data set at this event. EnableControls sends the real deUpdateState once the count is
        // back at 0.
        event = deDisabledStateChange;
        info = state_ != dsInactive ? 1 : 0;
        // Closed meanwhile: the fields may be others when the controls come back.
        if (state_ == dsInactive) enableEvent_ = deLayoutChange;
      }
      break;
    default:
      break;
  }
  // First to last, by a cursor of the list: a source that a handler detaches or frees is not
  // told afterwards, and every other is told once, whichever left.
  decltype(dataSources_)::TCursor next(dataSources_, 0);
  while (!IsFreed()) {
    TDataSource* ds = next.Next();
    if (ds == nullptr) break;
    ds->DataEvent(event, info);
  }
}

void TDataSet::DisableControls() {
  // Brackets nest, and just the outermost one saves the state and resets the event. Lookup, for
  // example, calls Locate inside its own bracket: the count goes 1, 2, 1, 0, and the links of
  // visual controls hear at the last step.
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ != 0) return;
  TInOperation op(this);
  // Handlers of these events may disable and enable the controls again (a walk of the
  // records): the state and event saved for this bracket are read before they run.
  TDataSetState saved = disableState_;
  TDataEvent event = enableEvent_;
  if (saved != state_) DataEvent(deUpdateState, 0);
  if (IsFreed()) return;
  // If the data set was opened or closed within the bracket, the state change above has already
  // told the links. This event is for a data set open at both ends; if it was closed and opened
  // again in between, DataEvent has made it deLayoutChange, as the fields may differ.
  if (saved != dsInactive && state_ != dsInactive) DataEvent(event, 0);
}

void TDataSet::AddDataSource(TDataSource* ds) {
  if (!dataSources_.Contains(ds)) {
    dataSources_.push_back(ds);
    browseCheckLinks_ += ds->browseCheckLinks_;
  }
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* ds) {
  if (dataSources_.Remove(ds)) browseCheckLinks_ -= ds->browseCheckLinks_;
  // The links that left may have been the ones asking for the largest window, so the window is
  // measured again from those that remain.
  UpdateBufferCount();
}

// ---------------------------------------------------------------------------------------------
// The buffer window

TRecordBuffer* TDataSet::ActiveBuffer() const {
  // The range test is needed because TDataLink::SetActiveRecord sets activeRecord_ to whatever row
  // its caller names. Null means there is no record to read.
  if (recordCount_ == 0 || activeRecord_ < 0 || activeRecord_ >= Integer(buffers_.size())) return nullptr;
  return const_cast<TRecordBuffer*>(&buffers_[std::size_t(activeRecord_)]);
}

TRecordBuffer* TDataSet::ReadBuffer() const {
  // While a record is calculated or filtered, fields read that record and not the active one; it
  // may be just fetched and not yet placed in the window.
  if ((state_ == dsCalcFields || state_ == dsFilter) && tempBuffer_ != nullptr) return tempBuffer_;
  return ActiveBuffer();
}

// Empties the window through its counters alone. buffers_ keeps its size, which GetNextRecord
// relies on when it writes to buffers_[recordCount_].
void TDataSet::ClearBuffers() {
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
  bof_ = true;
  eof_ = true;
}

bool TDataSet::Fetch(TRecordBuffer& buf, TGetMode mode) {
  // Resync passes in a buffer that is already part of the window. Values left in it from an edit
  // would be read by GetFieldValue in place of the stored record.
  buf.HasValues = false;
  buf.Values.clear();
  buf.Flag = bfCurrent;
  if (GetRecord(buf, mode) != grOK) return false;
  if (calcFieldCount_ > 0) CalculateFields(buf);
  return true;
}

// Moves the storage cursor to the buffer's record when it stands elsewhere.
void TDataSet::UpdateCursorPos() {
  if (recordCount_ > 0 && currentRecord_ != activeRecord_) {
    InternalSetToRecord(buffers_[std::size_t(activeRecord_)]);
    currentRecord_ = activeRecord_;
  }
}

bool TDataSet::GetNextRecord() {
  // The next record is read relative to the storage cursor, so the cursor must first stand on the
  // last record of the window; a move upwards or an edit may have left it elsewhere.
  if (recordCount_ > 0 && currentRecord_ != recordCount_ - 1) {
    InternalSetToRecord(buffers_[std::size_t(recordCount_ - 1)]);
    currentRecord_ = recordCount_ - 1;
  }
  TRecordBuffer buf;
  if (!Fetch(buf, gmNext)) {
    // The cursor stands after the last record now; the last buffer's record is re-found
    // before the next move.
    currentRecord_ = -1;
    return false;
  }
  // A full window slides: with 4, 5, 6 in three buffers, reading 7 drops 4 and leaves 5, 6, 7.
  // activeRecord_ is not touched, so its row now shows another record, and the caller has to allow
  // for that.
  if (recordCount_ == bufferCount_) {
    buffers_.erase(buffers_.begin());
    buffers_.push_back(std::move(buf));
  } else {
    buffers_[std::size_t(recordCount_)] = std::move(buf);
    ++recordCount_;
  }
  currentRecord_ = recordCount_ - 1;
  return true;
}

bool TDataSet::GetPriorRecord() {
  if (recordCount_ > 0 && currentRecord_ != 0) {
    InternalSetToRecord(buffers_[0]);
    currentRecord_ = 0;
  }
  TRecordBuffer buf;
  if (!Fetch(buf, gmPrior)) {
    currentRecord_ = -1;
    return false;
  }
  // The new record goes in front and pushes the others down one row. A full window gives up its
  // last record for it; otherwise the resize below cuts off an unfilled buffer. Callers that want
  // to stay on the same record must add 1 to activeRecord_, as GetPriorRecords does.
  if (recordCount_ == bufferCount_) buffers_.pop_back();
  else ++recordCount_;
  buffers_.insert(buffers_.begin(), std::move(buf));
  buffers_.resize(std::size_t(bufferCount_));
  currentRecord_ = 0;
  return true;
}

Integer TDataSet::GetNextRecords() {
  Integer n = 0;
  while (recordCount_ < bufferCount_ && GetNextRecord()) ++n;
  return n;
}

Integer TDataSet::GetPriorRecords() {
  Integer n = 0;
  while (recordCount_ < bufferCount_ && GetPriorRecord()) {
    ++n;
    ++activeRecord_;
  }
  return n;
}

// A link's firstRecord_ is an index into the buffers. When records change rows, the links must
// shift by the same amount to go on showing the same records.
void TDataSet::ShiftLinks(Integer delta) {
  for (TDataLink* l : AllLinks()) l->firstRecord_ += delta;
}

void TDataSet::UpdateBufferCount() {
  Integer wanted = 1;
  for (TDataLink* l : AllLinks()) wanted = std::max(wanted, l->bufferCount_);
  SetBufferCount(wanted);
}

void TDataSet::SetBufferCount(Integer count) {
  if (count < 1) count = 1;
  if (count == bufferCount_) return;
  if (!Active()) {
    bufferCount_ = count;
    buffers_.assign(std::size_t(count), TRecordBuffer());
    return;
  }
  // While a record is edited its buffer keeps its place; the window follows after Post or
  // Cancel.
  if (IsEditState(state_)) return;
  if (count < bufferCount_) {
    // Drop records after the window first, then before it, keeping the active record.
    while (recordCount_ > count && recordCount_ - 1 > activeRecord_) --recordCount_;
    // Five records with row 3 active, cut to a window of 2: the loop above drops the last record,
    // leaving 4, so drop is 2. The first two buffers go, the active record moves to row 1 and the
    // links shift by -2.
    Integer drop = recordCount_ - count;
    if (drop > 0) {
      buffers_.erase(buffers_.begin(), buffers_.begin() + drop);
      recordCount_ -= drop;
      activeRecord_ -= drop;
      ShiftLinks(-drop);
    }
    buffers_.resize(std::size_t(count));
    bufferCount_ = count;
    currentRecord_ = -1;
  } else {
    buffers_.resize(std::size_t(count));
    bufferCount_ = count;
    if (recordCount_ > 0) {
      // Records after the window are read first, then records before it. A window of 1 on record 9
      // of 10 that grows to 4 takes in 10, then 8 and 7: added is 2, the active row goes from 0 to
      // 2 and the links shift by 2.
      GetNextRecords();
      Integer added = 0;
      while (recordCount_ < bufferCount_ && GetPriorRecord()) {
        ++added;
        ++activeRecord_;
      }
      ShiftLinks(added);
    }
  }
  for (TDataLink* l : AllLinks()) l->UpdateRange();
}

// Reads the window again around one record. With `positioned` the caller has already put the
// storage cursor on it, as Post, Delete and SetBookmark do; without it, the cursor goes to the
// active buffer's record first. `center` asks for the middle row, otherwise the record keeps its
// row where possible.
void TDataSet::Resync(bool positioned, bool center) {
  Integer keepRow = activeRecord_;
  if (!positioned && recordCount_ > 0) {
    InternalSetToRecord(buffers_[std::size_t(activeRecord_)]);
  }
  // A window of one record (no grid-mode link) is read in place: every move and deletion of a
  // bound view re-syncs it.
  const bool single = bufferCount_ == 1 && buffers_.size() == 1;
  TRecordBuffer local;
  TRecordBuffer& buf = single ? buffers_[0] : local;
  buf.CalcValues.clear();
  bool found = Fetch(buf, gmCurrent);
  // When the record itself can no longer be read, for instance because a filter now leaves it out,
  // the one after it takes its place, then the one before it. If neither exists, the data set is
  // shown as empty.
  if (!found) found = Fetch(buf, gmNext);
  if (!found) found = Fetch(buf, gmPrior);
  if (!found) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  if (single) {
    recordCount_ = 1;
    activeRecord_ = 0;
    currentRecord_ = 0;
    bof_ = false;
    eof_ = false;
    DataEvent(deDataSetChange, 0);
    return;
  }
  buffers_.assign(std::size_t(bufferCount_), TRecordBuffer());
  buffers_[0] = std::move(buf);
  recordCount_ = 1;
  activeRecord_ = 0;
  currentRecord_ = 0;
  // The number of records wanted above the active one. In a window of 5, centring asks for 2;
  // otherwise it is the old row, limited to the last row the window has. Fewer are read if the
  // data begins sooner.
  Integer before = center ? (bufferCount_ - 1) / 2 : std::min(keepRow, bufferCount_ - 1);
  while (activeRecord_ < before && GetPriorRecord()) ++activeRecord_;
  // Near the end of the data too few records follow to fill the window, so the rest comes from
  // before it, and GetPriorRecords moves activeRecord_ along with its record.
  GetNextRecords();
  GetPriorRecords();
  // Both stay false even on the first or last record; the next move that finds no record sets the
  // right one.
  bof_ = false;
  eof_ = false;
  DataEvent(deDataSetChange, 0);
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TDataSet::First() {
  TInOperation op(this);
  CheckBrowseMode();
  if (!Continues(dsBrowse)) return;
  DoEvent(BeforeScroll);
  if (!Continues(dsBrowse)) return;
  // The window must be empty before the cursor moves. With records still counted, GetNextRecord
  // would put the cursor back on the last buffer's record and undo InternalFirst.
  ClearBuffers();
  InternalFirst();
  GetNextRecords();
  bof_ = true;
  eof_ = recordCount_ == 0;
  DataEvent(deDataSetChange, 0);
  DoEvent(AfterScroll);
}

void TDataSet::Last() {
  if (IsUniDirectional()) DatabaseError("Operation not allowed on a unidirectional dataset", this);
  TInOperation op(this);
  CheckBrowseMode();
  if (!Continues(dsBrowse)) return;
  DoEvent(BeforeScroll);
  if (!Continues(dsBrowse)) return;
  ClearBuffers();
  InternalLast();
  while (recordCount_ < bufferCount_ && GetPriorRecord()) {
  }
  activeRecord_ = recordCount_ > 0 ? recordCount_ - 1 : 0;
  eof_ = true;
  bof_ = recordCount_ == 0;
  DataEvent(deDataSetChange, 0);
  DoEvent(AfterScroll);
}

// Returns the signed number of records really moved. From record 8 of 10, MoveBy(5) moves 2, sets
// eof_ and returns 2. Rows inside the window are used first, and the storage is read just at its
// edges.
Integer TDataSet::MoveBy(Integer distance) {
  TInOperation op(this);
  CheckBrowseMode();
  if (!Continues(dsBrowse)) return 0;
  Integer result = 0;
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    DoEvent(BeforeScroll);
    if (!Continues(dsBrowse)) return 0;
    bof_ = false;
    eof_ = false;
    Integer oldCount = recordCount_;
    Integer scroll = 0;
    while (distance > 0) {
      if (activeRecord_ < recordCount_ - 1) {
        ++activeRecord_;
      } else {
        bool full = recordCount_ == bufferCount_;
        if (!GetNextRecord()) {
          eof_ = true;
          break;
        }
        // Counts how far the buffers slid. A record read into a window that still had room
        // displaces nothing, so it does not count.
        if (full) ++scroll;
        activeRecord_ = recordCount_ - 1;
      }
      --distance;
      ++result;
    }
    while (distance < 0) {
      if (activeRecord_ > 0) {
        --activeRecord_;
      } else {
        if (!GetPriorRecord()) {
          bof_ = true;
          break;
        }
        --scroll;
        activeRecord_ = 0;
      }
      ++distance;
      --result;
    }
    if (recordCount_ != oldCount) {
      // The window grew: the rows the links see are new.
      ShiftLinks(-scroll);
      // This event carries no distance, which is why the links were shifted beforehand. With
      // deDataSetScroll each link shifts itself by the distance in `info`, so doing both would
      // move it twice.
      DataEvent(deDataSetChange, 0);
    } else {
      DataEvent(deDataSetScroll, scroll);
    }
    if (!Continues(dsBrowse)) return result;
    DoEvent(AfterScroll);
  }
  return result;
}

bool TDataSet::IsEmpty() const { return !Active() || (recordCount_ == 0 && state_ != dsInsert); }

TBookmarkStr TDataSet::Bookmark() const {
  const TRecordBuffer* buf = ActiveBuffer();
  // A new record has no stored position yet and gives an empty bookmark, which Locate and Lookup
  // take to mean that there is nowhere to return to. The flag is tested too because state_ reads
  // dsCalcFields while an inserted record is being calculated.
  if (!Active() || buf == nullptr || state_ == dsInsert || buf->Flag == bfInserted) return TBookmarkStr();
  return GetBookmarkStr(*buf);
}

bool TDataSet::BookmarkAvailable() const {
  return Active() && state_ != dsInsert && recordCount_ > 0;
}

void TDataSet::SetBookmark(const TBookmarkStr& bookmark) {
  TInOperation op(this);
  CheckBrowseMode();
  if (!Continues(dsBrowse)) return;
  if (!BookmarkValid(bookmark)) DatabaseError("Record not found", this);
  DoEvent(BeforeScroll);
  // The bookmark is tested a second time because the BeforeScroll handler may have deleted the
  // record it names.
  if (!Continues(dsBrowse) || !BookmarkValid(bookmark)) return;
  InternalGotoBookmark(bookmark);
  Resync(true, true);
  DoEvent(AfterScroll);
}

Integer TDataSet::CompareBookmarks(const TBookmarkStr& a, const TBookmarkStr& b) const {
  // An empty bookmark sorts before any other and equals another empty one. The rest compare as
  // plain strings.
  if (a.empty() || b.empty()) return a.empty() ? (b.empty() ? 0 : -1) : 1;
  return a < b ? -1 : (a == b ? 0 : 1);
}

// The base searches by walking the records; storages answer faster.
bool TDataSet::Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options) {
  TInOperation op(this);
  CheckBrowseMode();
  if (!Continues(dsBrowse)) return false;
  std::vector<TField*> list;
  GetFieldList(list, keyFields);
  auto matches = [&]() {
    for (std::size_t i = 0; i < list.size(); ++i) {
      Variant want = list.size() == 1 && !VarIsArray(keyValues) ? keyValues : keyValues.GetElement(Integer(i));
      Variant have = list[i]->Value();
      // A null or unassigned key value matches a null field and nothing else. Past this branch, a
      // null field matches nothing.
      if (VarIsNull(want) || VarIsEmpty(want)) {
        if (!VarIsNull(have)) return false;
        continue;
      }
      if (VarIsNull(have)) return false;
      if (VarIsStr(want) || VarIsStr(have)) {
        String a = list[i]->AsString(), b = VarToStr(want);
        // Cuts the field's text to the length of the wanted text: "Smithson" becomes "Smith" when
        // "Smith" is sought. A shorter field text is left as it is and fails the comparison.
        if (options.Contains(loPartialKey) && a.size() > b.size()) a.resize(b.size());
        if (options.Contains(loCaseInsensitive) ? !AnsiSameText(a, b) : a != b) return false;
      } else {
        try {
          if (VarCompareValue(have, want) != vrEqual) return false;
        } catch (const EVariantError&) {
          // Values that cannot be compared with each other count as different, so the walk goes on
          // to the next record.
          return false;
        }
      }
    }
    return true;
  };
  TBookmarkStr start = Bookmark();
  DisableControls();
  bool found = false;
  {
    // The controls come back at the end of this scope, after the return to the starting record and
    // also on an exception. Visual links thus hear of the final position and not of each step.
    Finally enable{[&] { EnableControls(); }};
    First();
    while (Continues(dsBrowse) && !Eof()) {
      if (matches()) {
        found = true;
        break;
      }
      Next();
    }
    if (!Continues(dsBrowse)) return false;
    if (!found && !start.empty() && BookmarkValid(start)) SetBookmark(start);
  }
  return found;
}

Variant TDataSet::Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) {
  TInOperation op(this);
  TBookmarkStr start = Bookmark();
  Variant result = Null();
  DisableControls();
  {
    Finally enable{[&] { EnableControls(); }};
    // The result is read while the found record is still active; the next line goes back to where
    // the data set stood. Without a match the result stays null.
    if (Locate(keyFields, keyValues, {})) result = FieldValues(resultFields);
    if (Continues(dsBrowse) && !start.empty() && BookmarkValid(start)) SetBookmark(start);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Field values

void TDataSet::GetFieldList(std::vector<TField*>& list, const String& fieldNames) const {
  list.clear();
  for (const String& name : SplitFieldNames(fieldNames)) list.push_back(FieldByName(name));
}

Variant TDataSet::FieldValues(const String& fieldNames) const {
  std::vector<TField*> list;
  GetFieldList(list, fieldNames);
  if (list.size() == 1) return list[0]->Value();
  std::vector<Variant> values;
  for (TField* f : list) values.push_back(f->Value());
  return VarArrayOf(values);
}

void TDataSet::SetFieldValues(const String& fieldNames, const Variant& value) {
  std::vector<TField*> list;
  GetFieldList(list, fieldNames);
  if (list.size() == 1) {
    list[0]->SetValue(value);
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->SetValue(value.GetElement(VarArrayLowBound(value, 1) + Integer(i)));
}

bool TDataSet::ReadStoredCell(const TField* field, TStoredCell& cell) const {
  if (field->DataSet() != this || field->calcIndex_ >= 0 || field->fieldNo_ <= 0) return false;
  TRecordBuffer* buf = ReadBuffer();
  // A buffer being edited holds its own copy of the values, and the stored cell would still show
  // those from before the edit. The caller gets false and has to read the value another way.
  if (buf == nullptr || buf->HasValues) return false;
  return GetStoredCell(*buf, field->fieldNo_, cell);
}

bool TDataSet::GetStoredRecords(TStoredRecords& records) const {
  // Walking the records would run these handlers, and reading the storage's list directly would
  // skip them. With any of them set, the list is refused.
  if (state_ != dsBrowse || BeforeScroll || AfterScroll || (calcFieldCount_ > 0 && OnCalcFields)) return false;
  return GetStoredRecordList(records);
}

const TMemColumn* TDataSet::StoredColumn(const TField* field) const {
  if (state_ != dsBrowse || field->DataSet() != this || field->calcIndex_ >= 0 || field->fieldNo_ <= 0) return nullptr;
  return GetStoredColumn(field->fieldNo_);
}

bool TDataSet::HoldStoredColumn(const TField* field, TMemColumnHold& hold) const {
  return StoredColumn(field) != nullptr && GetHeldStoredColumn(field->fieldNo_, hold);
}

bool TDataSet::StoredColumnKind(const TField* field, TMemColumnKind& kind) const {
  if (state_ != dsBrowse || field->DataSet() != this || field->calcIndex_ >= 0 || field->fieldNo_ <= 0) return false;
  return GetStoredColumnKind(field->fieldNo_, kind);
}

bool TDataSet::GetStoredColumnKind(Integer fieldNo, TMemColumnKind& kind) const {
  const TMemColumn* column = GetStoredColumn(fieldNo);
  if (column == nullptr) return false;
  kind = column->Kind();
  return true;
}

bool TDataSet::GetFieldValue(const TField* field, Variant& value) const {
  TRecordBuffer* buf = ReadBuffer();
  if (buf == nullptr) {
    value = Null();
    return false;
  }
  if (field->calcIndex_ >= 0) {
    // A buffer whose calculated fields have not been worked out yet has fewer values than there
    // are such fields; the missing ones read as null.
    if (std::size_t(field->calcIndex_) >= buf->CalcValues.size()) {
      value = Null();
      return false;
    }
    value = buf->CalcValues[std::size_t(field->calcIndex_)];
  } else if (field->fieldNo_ > 0) {
    if (buf->HasValues) value = buf->Values[std::size_t(field->fieldNo_ - 1)];
    else value = GetStoredValue(*buf, field->fieldNo_);
  } else {
    value = Null();
    return false;
  }
  return !VarIsNull(value) && !VarIsEmpty(value);
}

void TDataSet::SetFieldValue(TField* field, const Variant& value) {
  bool calc = field->calcIndex_ >= 0;
  if (calc) {
    // Calculated fields may also be set while OnCalcFields runs, outside any edit. Stored fields
    // need an edit state, a field that is not read-only and a data set that can be modified.
    if (state_ != dsCalcFields && !IsEditState(state_))
      DatabaseError("Field '" + field->DisplayName() + "' cannot be modified", this);
  } else {
    if (!IsEditState(state_)) DatabaseError("Dataset not in edit or insert mode", this);
    if (field->ReadOnly() || !GetCanModify()) DatabaseError("Field '" + field->DisplayName() + "' cannot be modified", this);
  }
  TRecordBuffer* buf = ReadBuffer();
  if (buf == nullptr) DatabaseError("No current record", this);
  if (!calc && !buf->HasValues) DatabaseError("Dataset not in edit or insert mode", this);
  if (calc && buf->CalcValues.size() < std::size_t(calcFieldCount_))
    buf->CalcValues.resize(std::size_t(calcFieldCount_), Null());
  Variant& slot = calc ? buf->CalcValues[std::size_t(field->calcIndex_)] : buf->Values[std::size_t(field->fieldNo_ - 1)];
  Variant old = slot;
  slot = value;
  // Values set from OnCalcFields end here. The deFieldChange below would calculate the record
  // again, which would run OnCalcFields again without end.
  if (state_ == dsCalcFields) return;
  // The handlers below may free the field or the data set, or end the edit: the record's
  // buffer is then no longer this edit's, and nothing more is done.
  TInOperation op(this);
  const TDataSetState state = state_;
  if (field->OnValidate) {
    // The handler reads the new value from the field; raising refuses it.
    try {
      field->OnValidate(field);
    } catch (...) {
      // `slot` refers into the buffer, so the old value is put back just when the same state and
      // the same buffer are still in place.
      if (Continues(state) && ReadBuffer() == buf) slot = old;
      throw;
    }
    if (!Continues(state) || field->IsFreed()) return;
  }
  // The links hear and the calculated fields are renewed before OnChange runs, so its handler sees
  // them up to date.
  DataEvent(deFieldChange, NativeInt(field));
  if (!IsFreed() && !field->IsFreed() && field->OnChange) field->OnChange(field);
}

void TDataSet::CalculateFields(TRecordBuffer& buf) {
  buf.CalcValues.assign(std::size_t(calcFieldCount_), Null());
  TRecordBuffer* oldTemp = tempBuffer_;
  TDataSetState oldState = state_;
  tempBuffer_ = &buf;
  // Assigned directly and not through SetState, so no link hears of it and modified_ is kept. The
  // old state and buffer return even when a handler raises.
  state_ = dsCalcFields;
  {
    Finally restore{[&] { state_ = oldState; tempBuffer_ = oldTemp; }};
    for (TField* f : fields_->items_) {
      if (f->fieldKind_ != fkLookup || f->lookupDataSet_ == nullptr || !f->lookupDataSet_->Active()) continue;
      Variant keys = FieldValues(f->keyFields_);
      bool anyNull = VarIsArray(keys) ? false : VarIsNull(keys);
      if (VarIsArray(keys))
        for (Integer i = VarArrayLowBound(keys, 1); i <= VarArrayHighBound(keys, 1); ++i)
          if (VarIsNull(keys.GetElement(i))) anyNull = true;
      // A lookup with a null among its keys is not tried, and its value stays at the null assigned
      // above. Lookup fields are filled before OnCalcFields runs, so the handler can use them.
      if (anyNull) continue;
      buf.CalcValues[std::size_t(f->calcIndex_)] =
          f->lookupDataSet_->Lookup(f->lookupKeyFields_, keys, f->lookupResultField_);
    }
    if (OnCalcFields) OnCalcFields(this);
  }
}

// ---------------------------------------------------------------------------------------------
// Editing

void TDataSet::InternalInitRecord(TRecordBuffer& buf) {
  buf.HasValues = true;
  buf.Values.assign(std::size_t(dataFieldCount_), Null());
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  CheckNotReading();
  TInOperation op(this);
  TellBrowseCheck();
  if (IsFreed()) return;
  switch (state_) {
    case dsEdit:
    case dsInsert:
      // Has the links write what their controls still hold before modified_ is tested. Tested
      // earlier, an edit typed into a control but not yet in the field could be cancelled as
      // unchanged.
      UpdateRecord();
      if (IsFreed()) return;
      if (modified_) Post();
      else Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  if (!IsEditState(state_)) DatabaseError("Dataset not in edit or insert mode", this);
  TInOperation op(this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  TInOperation op(this);
  CheckBrowseMode();
  if (!Continues(dsBrowse) || recordCount_ == 0) return;
  if (!GetCanModify()) DatabaseError("Cannot modify a read-only dataset", this);
  DoEvent(BeforeEdit);
  if (!Continues(dsBrowse) || recordCount_ == 0) return;
  // InternalEdit works at the storage cursor, which after a move within the window may still stand
  // on another row.
  UpdateCursorPos();
  TRecordBuffer& buf = buffers_[std::size_t(activeRecord_)];
  // Every stored value, also of columns no field shows, so that Post writes them back as
  // they were.
  buf.Values.resize(std::size_t(dataFieldCount_));
  for (Integer no = 1; no <= dataFieldCount_; ++no) buf.Values[std::size_t(no - 1)] = GetStoredValue(buf, no);
  // Set once all columns have been copied. If reading one of them throws, the buffer still counts
  // as unedited and goes on reading from the storage.
  buf.HasValues = true;
  InternalEdit();
  SetState(dsEdit);
  if (!Continues(dsEdit)) return;
  DataEvent(deRecordChange, 0);
  DoEvent(AfterEdit);
}

// False when a handler freed the data set or took it out of browse mode meanwhile.
bool TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  if (!Continues(dsBrowse)) return false;
  if (!GetCanModify()) DatabaseError("Cannot modify a read-only dataset", this);
  DoEvent(BeforeInsert);
  if (!Continues(dsBrowse)) return false;
  DoEvent(BeforeScroll);
  return Continues(dsBrowse);
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  if (!Continues(dsInsert)) return;
  try {
    if (calcFieldCount_ > 0) CalculateFields(*ActiveBuffer());
    if (OnNewRecord && !IsFreed()) OnNewRecord(this);
  } catch (...) {
    if (Continues(dsInsert)) {
      SetState(dsBrowse);
      if (Continues(dsBrowse)) Resync(false, false);
    }
    throw;
  }
  if (!Continues(dsInsert)) return;
  // Defaults filled in by OnNewRecord do not count as changes, so CheckBrowseMode cancels a new
  // record nobody touched and does not post it.
  modified_ = false;
  DataEvent(deDataSetChange, 0);
  DoEvent(AfterInsert);
  DoEvent(AfterScroll);
}

void TDataSet::Insert() {
  TInOperation op(this);
  if (!BeginInsertAppend()) return;
  // The new record takes the active record's row; the window's last record drops out when
  // the window is full.
  UpdateCursorPos();
  TRecordBuffer buf;
  InternalInitRecord(buf);
  buf.Flag = bfInserted;
  // Remembers the record the new one stands before. Cancel goes back to it when the window holds
  // nothing but the new record.
  if (recordCount_ > 0) buf.Pos = buffers_[std::size_t(activeRecord_)].Pos;
  if (recordCount_ == bufferCount_) {
    buffers_.pop_back();
    --recordCount_;
  }
  buffers_.insert(buffers_.begin() + activeRecord_, std::move(buf));
  buffers_.resize(std::size_t(bufferCount_));
  ++recordCount_;
  currentRecord_ = -1;
  EndInsertAppend();
}

void TDataSet::Append() {
  TInOperation op(this);
  if (!BeginInsertAppend()) return;
  TRecordBuffer buf;
  InternalInitRecord(buf);
  // Marks the record as added at the end, by which Cancel knows to return to the last record.
  buf.Flag = bfEOF;
  // The window shows the last records with the new one after them.
  ClearBuffers();
  InternalLast();
  buffers_.assign(std::size_t(bufferCount_), TRecordBuffer());
  // Stops one short of the window to leave a row for the new record. With 10 records and a window
  // of 3, rows 0 and 1 hold records 9 and 10, and the new one takes row 2.
  while (recordCount_ < bufferCount_ - 1 && GetPriorRecord()) {
  }
  buffers_[std::size_t(recordCount_)] = std::move(buf);
  activeRecord_ = recordCount_;
  ++recordCount_;
  currentRecord_ = -1;
  bof_ = false;
  // The appended record stands after the last one: the data set is at its end.
  eof_ = true;
  EndInsertAppend();
}

void TDataSet::Post() {
  // A data set freed while in use posts nothing.
  if (ActingOnWithdrawn(this, "posts")) return;
  TInOperation op(this);
  UpdateRecord();
  if (IsFreed() || (state_ != dsEdit && state_ != dsInsert)) return;
  const TDataSetState state = state_;
  TellBrowseCheck();
  if (!Continues(state)) return;
  // Checked after the links have written their values but before BeforePost, so a value filled in
  // by that handler comes too late. A null in a required field raises, and the data set stays in
  // its edit state.
  for (TField* f : fields_->items_)
    if (f->required_ && f->fieldKind_ == fkData && f->IsNull())
      DatabaseError("Field '" + f->DisplayName() + "' must have a value", this);
  DoEvent(BeforePost);
  if (!Continues(state)) return;
  InternalPost();  // leaves the storage cursor on the posted record
  RecordsChanged();
  TRecordBuffer& buf = buffers_[std::size_t(activeRecord_)];
  // The edit's copy is dropped before the state changes, so links that hear of dsBrowse read the
  // record as it was stored.
  buf.HasValues = false;
  buf.Values.clear();
  SetState(dsBrowse);
  if (!Continues(dsBrowse)) return;
  Resync(true, false);
  if (IsFreed()) return;
  // SetBufferCount ignores new window sizes during an edit; a size that links asked for meanwhile
  // is taken up now.
  UpdateBufferCount();
  DoEvent(AfterPost);
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey) return;
  TInOperation op(this);
  const TDataSetState state = state_;
  TellBrowseCheck();
  if (!Continues(state)) return;
  DoEvent(BeforeCancel);
  if (!Continues(state)) return;
  bool inserting = state_ == dsInsert;
  InternalCancel();
  TRecordBuffer* buf = ActiveBuffer();
  // Read now because the new record's buffer is erased below, and both values decide where to go
  // when the window held no other record.
  Int64 insertedAt = buf != nullptr ? buf->Pos : -1;
  bool appended = buf != nullptr && buf->Flag == bfEOF;
  if (buf != nullptr) {
    buf->HasValues = false;
    buf->Values.clear();
  }
  if (inserting) {
    // Drop the new record's buffer; the window is read again around its neighbour.
    buffers_.erase(buffers_.begin() + activeRecord_);
    buffers_.resize(std::size_t(bufferCount_));
    --recordCount_;
    // When the new record was on the last row, that row is gone: cancelling at row 2 of three
    // records leaves two, with row 1 active.
    if (activeRecord_ >= recordCount_ && activeRecord_ > 0) --activeRecord_;
    currentRecord_ = -1;
  }
  SetState(dsBrowse);
  if (!Continues(dsBrowse)) return;
  if (recordCount_ > 0) {
    Resync(false, false);
  } else if (inserting) {
    // The window held only the new record: show the record it stood before, or the last.
    if (appended || insertedAt < 0) {
      InternalLast();
    } else {
      TRecordBuffer at;
      at.Pos = insertedAt;
      InternalSetToRecord(at);
    }
    Resync(true, false);
  } else {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
  }
  if (IsFreed()) return;
  UpdateBufferCount();
  DoEvent(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  CheckNotReading();
  // A record being inserted is not stored yet, so deleting it means cancelling it, without the
  // delete events.
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (recordCount_ == 0) DatabaseError("Cannot perform this operation on an empty dataset", this);
  TInOperation op(this);
  const TDataSetState state = state_;
  // A handler that frees or closes the data set, ends an edit or deletes the record itself ends
  // the deletion.
  auto goesOn = [&] { return Continues(state) && recordCount_ > 0; };
  TellBrowseCheck();
  if (!goesOn()) return;
  DoEvent(BeforeDelete);
  if (!goesOn()) return;
  DoEvent(BeforeScroll);
  if (!goesOn()) return;
  UpdateCursorPos();
  // Asked before the deletion, while the record still has its number. A data set that is not
  // sequenced gives 0.
  const Integer recNo = IsSequenced() ? std::max<Integer>(RecNo(), 0) : 0;
  InternalDelete();  // leaves the cursor on the record after the deleted one, or the last
  RecordsChanged();
  deletedRecNo_ = recNo;
  // Taken after RecordsChanged, so that the stamp belongs to the records as this deletion left
  // them.
  deletedStamp_ = recordsStamp_;
  if (TRecordBuffer* buf = ActiveBuffer()) {
    buf->HasValues = false;
    buf->Values.clear();
  }
  SetState(dsBrowse);
  if (!Continues(dsBrowse)) return;
  Resync(true, false);
  DoEvent(AfterDelete);
  DoEvent(AfterScroll);
}

void TDataSet::Refresh() {
  TInOperation op(this);
  CheckBrowseMode();
  if (!Continues(dsBrowse)) return;
  UpdateCursorPos();
  Resync(false, false);
}

void TDataSet::InsertRecord(const std::vector<Variant>& values) {
  TInOperation op(this);
  Insert();
  // Values go to the fields in list order. Surplus values are ignored, and an unassigned one
  // leaves what OnNewRecord put there. The state is tested at each step because a field's handler
  // may end the insert, after which nothing more is set or posted.
  for (std::size_t i = 0; i < values.size() && i < std::size_t(fields_->Count()) && Continues(dsInsert); ++i)
    if (!VarIsEmpty(values[i])) fields_->items_[i]->SetValue(values[i]);
  if (Continues(dsInsert)) Post();
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
  TInOperation op(this);
  Append();
  for (std::size_t i = 0; i < values.size() && i < std::size_t(fields_->Count()) && Continues(dsInsert); ++i)
    if (!VarIsEmpty(values[i])) fields_->items_[i]->SetValue(values[i]);
  if (Continues(dsInsert)) Post();
}

// ---------------------------------------------------------------------------------------------
// Filtering

void TDataSet::SetFiltered(bool value) {
  if (value == filtered_) return;
  if (Active()) {
    TInOperation op(this);
    CheckBrowseMode();
    if (!Continues(dsBrowse)) return;
    filtered_ = value;
    RecordsChanged();
    try {
      FilterChanged();
    } catch (...) {
      // A filter handler raised: the filter stays as it was.
      filtered_ = !value;
      throw;
    }
    // The window still holds records read under the old filter; First empties it and reads again
    // from the start.
    if (Continues(dsBrowse)) First();
  } else {
    // A closed data set just keeps the flag, and OpenCursor applies it through FilterChanged
    // before it reads the first record.
    filtered_ = value;
  }
}

void TDataSet::SetFilterOptions(TFilterOptions value) {
  if (value == filterOptions_) return;
  TInOperation op(this);
  if (Active()) {
    CheckBrowseMode();
    if (!Continues(dsBrowse)) return;
  }
  filterOptions_ = value;
  // Without an active filter the options are merely stored, and they take effect when SetFiltered
  // or the next opening calls FilterChanged.
  if (Active() && filtered_) {
    RecordsChanged();
    FilterChanged();
    if (Continues(dsBrowse)) First();
  }
}

}  // namespace korvan
