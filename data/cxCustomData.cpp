// The data controller: fields, the custom data source and the provider, construction, update
// brackets and change delivery, structure updates and storage loading, values and editing.
#include "data/cxCustomData.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "data/cxDataConsts.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"

namespace korvan {

// Throws in every case, so a caller may use it as the end of a path: GetInfoForCompare, which has
// a bool to return, has no return statement after the call.
void cxDataControllerError(const TcxResourceStringRec& rec) {
  throw EcxInvalidDataControllerOperation(cxGetDataResourceString(rec));
}

// =============================================================================================
// Data fields

TcxCustomDataField::~TcxCustomDataField() {
  // The list is told before the value definition goes: RemoveField may hand valueDef_ to a field
  // that shares it (AdoptStorage), which leaves null here for the delete below. A field that
  // TakeItemOut took out has been through RemoveField already and skips it.
  if (fieldList_ != nullptr && !takenOut_) fieldList_->RemoveField(this);
  delete valueDef_;
  valueDef_ = nullptr;
}

// Keeps the list's referenceCount_ equal to the number of listed fields that use another's
// storage. Only a step between null and a field counts: null to A adds one, A to B adds nothing, B
// to null takes one off. ReleaseReferences skips its search when the count is 0, so
// referenceField_ must be set through here.
void TcxCustomDataField::SetReference(TcxCustomDataField* field) {
  if ((referenceField_ != nullptr) != (field != nullptr) && fieldList_ != nullptr)
    fieldList_->referenceCount_ += field != nullptr ? 1 : -1;
  referenceField_ = field;
}

// Moves the value definition from source to this field, which owns it from then on. The own
// reference is dropped first, because ValueDef() follows a reference before it looks at valueDef_.
// The definition is linked to its new field, since LoadRecord finds the field of a definition by
// its linked object, and the source is left with null so that its destructor deletes nothing.
void TcxCustomDataField::AdoptStorage(TcxCustomDataField* source) {
  SetReference(nullptr);
  delete valueDef_;
  valueDef_ = source->valueDef_;
  if (valueDef_ != nullptr) valueDef_->SetLinkedObject(this);
  valueTypeClass_ = source->valueTypeClass_;
  textStored_ = source->textStored_;
  source->valueDef_ = nullptr;
  source->valueTypeClass_ = nullptr;
}

// Used when a field that had its own storage begins to share another's. With the type class
// cleared too, CreateValueDef makes nothing for this field until ChangeValueTypeClass gives it a
// type again.
void TcxCustomDataField::ReleaseStorage() {
  delete valueDef_;
  valueDef_ = nullptr;
  valueTypeClass_ = nullptr;
}

// In provider mode a field without a value definition can still be edited, because its value is
// written to the custom data source and not to the storage.
bool TcxCustomDataField::CanStoreValue(int) const {
  return ValueDef() != nullptr || OwnerController()->IsProviderMode();
}

int TcxCustomDataField::Index() const { return fieldList_ ? fieldList_->IndexOf(this) : -1; }

TcxCustomDataController* TcxCustomDataField::OwnerController() const { return fieldList_->DataController(); }

// The definition belongs to the field at the end of the reference chain. ChangeReferenceField
// links straight to that end, but a chain still grows when the field referred to gets a reference
// itself later: B refers to A, then A to C, and B reaches C in two steps. The loop ends because
// ChangeReferenceField refuses cycles.
TcxValueDef* TcxCustomDataField::ValueDef() const {
  const TcxCustomDataField* f = this;
  while (f->referenceField_ != nullptr) f = f->referenceField_;
  return f->valueDef_;
}

TcxValueTypeClass TcxCustomDataField::ValueTypeClass() const {
  const TcxCustomDataField* f = this;
  while (f->referenceField_ != nullptr) f = f->referenceField_;
  return f->valueTypeClass_;
}

bool TcxCustomDataField::IsTextStored() const {
  const TcxCustomDataField* f = this;
  while (f->referenceField_ != nullptr) f = f->referenceField_;
  return f->textStored_;
}

// Moves the field so that index is its place in the finished list. With A, B, C, D, moving A to 2
// erases it (B, C, D) and inserts it at 2, which gives B, C, A, D. An unlisted field, an index out
// of range or the present place changes nothing.
void TcxCustomDataField::MoveTo(int index) {
  auto& items = fieldList_->items_;
  int cur = Index();
  if (cur == index || cur < 0 || index < 0 || index >= int(items.size())) return;
  items.erase(items.begin() + cur);
  items.insert(items.begin() + index, this);
  // Only the fields from the lower of the two places on have moved; the remembered places before
  // it still hold.
  fieldList_->Renumber(std::size_t(std::min(cur, index)));
}

// The internal fields are counted anew because AddField and RemoveField keep that count from the
// flag the field has at that moment, and a flag changed in between would leave it wrong.
void TcxCustomDataField::ChangeInternal(bool value) {
  if (internal_ == value) return;
  internal_ = value;
  fieldList_->Recount();
}

// Links to the last field of the given chain, the one that owns the storage, and not to the field
// passed. If B refers to A and A is asked to refer to B, the walk from B ends at A itself and
// nothing changes. Storage of its own is released first. Passing null ends the sharing and leaves
// the field without a type and a value definition until it is given a type.
void TcxCustomDataField::ChangeReferenceField(TcxCustomDataField* field) {
  if (field == referenceField_) return;
  TcxCustomDataField* end = field;
  while (end != nullptr && end->referenceField_ != nullptr) end = end->referenceField_;
  if (end == this) return;  // would make a cycle
  if (referenceField_ == nullptr) ReleaseStorage();
  SetReference(end);
}

// For a field that shares storage the setting belongs to the field at the end of the chain, so the
// call does nothing. Otherwise the value definition is deleted and made again, because it is told
// about stored text only when it is created.
void TcxCustomDataField::ChangeTextStored(bool value) {
  if (referenceField_ != nullptr || textStored_ == value) return;
  SuspendValueDef();
  textStored_ = value;
  ResumeValueDef();
}

void TcxCustomDataField::ChangeValueTypeClass(TcxValueTypeClass value) {
  if (referenceField_ != nullptr || valueTypeClass_ == value) return;
  SuspendValueDef();
  valueTypeClass_ = value;
  ResumeValueDef();
}

// Suspend and resume calls nest. The first suspension deletes the definition and the last
// resumption creates one, so several settings changed inside one bracket make a new definition
// once.
void TcxCustomDataField::SuspendValueDef() {
  if (valueDefLock_++ == 0 && referenceField_ == nullptr) {
    delete valueDef_;
    valueDef_ = nullptr;
  }
}

void TcxCustomDataField::ResumeValueDef() {
  if (--valueDefLock_ == 0) CreateValueDef();
}

// Makes the definition from the present type class, internal flag and text setting. A field with a
// reference, or without a type, gets none.
void TcxCustomDataField::CreateValueDef() {
  if (referenceField_ != nullptr || valueTypeClass_ == nullptr) return;
  delete valueDef_;
  // Cleared before Add is called: if that throws, the field must not keep a pointer to the
  // definition just deleted.
  valueDef_ = nullptr;
  valueDef_ = OwnerController()->Storage()->ValueDefs()->Add(valueTypeClass_, internal_, this, textStored_);
}

// While the provider's notifications are locked, as they are when LoadRecordsFromProvider walks
// the records, a structure change reported by a field is not passed on.
void TcxCustomDataField::NotifyStructureChanged() {
  TcxCustomDataProvider* p = OwnerController()->Provider();
  if (p->NotificationLockCount() == 0) p->UpdateItems(true);
}

void TcxCustomDataFieldList::ComponentRemoved(TComponent* component) {
  // A field told may free others of the list (a lookup field its sub-fields): those still to be
  // told are checked against the list after each such removal, by address only.
  const bool destroyedBefore = fieldDestroyed_;
  bool destroyed = false;
  // The walk runs over a copy, since a field that is told may take itself or others out of items_.
  std::vector<TcxCustomDataField*> pending(items_.begin(), items_.end());
  for (std::size_t i = 0; i < pending.size();) {
    fieldDestroyed_ = false;
    // The index moves on before the check, so the clean-up below looks only at fields still to be
    // told. The field just told may be gone and is not touched again.
    pending[i++]->ComponentRemoved(component);
    if (!fieldDestroyed_) continue;
    destroyed = true;
    const std::unordered_set<const TcxCustomDataField*> listed(items_.begin(), items_.end());
    pending.erase(std::remove_if(pending.begin() + std::ptrdiff_t(i), pending.end(),
                                 [&listed](const TcxCustomDataField* f) { return listed.count(f) == 0; }),
                  pending.end());
  }
  // UpdateFields watches the same flag to know that a field went. The earlier value is joined with
  // what happened here, so that a removal noted before this call is not lost.
  fieldDestroyed_ = destroyedBefore || destroyed;
}

// The item index is keyed by the item, so the entry must be taken out while item_ still holds the
// old one and put in after the new one is set. A field not yet listed only stores the item;
// AddField links it.
void TcxCustomDataField::SetItem(TObject* item) {
  const bool listed = fieldList_ != nullptr && fieldList_->IndexOf(this) >= 0;
  if (listed) fieldList_->UnlinkItem(this);
  item_ = item;
  if (listed) fieldList_->LinkItem(this);
}

// Maps an item's address to its field. It holds one field for an item: the first one linked keeps
// the entry, and LinkItem notes in itemsShared_ that another uses the same item.
struct TcxCustomDataFieldList::TItemIndex : std::unordered_map<const TObject*, TcxCustomDataField*> {};

TcxCustomDataFieldList::TcxCustomDataFieldList(TcxCustomDataController* controller)
    : byItem_(MakeOwned<TItemIndex>()), controller_(controller) {}

TcxCustomDataFieldList::~TcxCustomDataFieldList() { Clear(); }

// A lookup by hash serves as long as no two fields share an item. Once they do, the list is
// searched and the first field in list order is the answer. A null item is searched for in the
// same way and finds the first field that has no item.
TcxCustomDataField* TcxCustomDataFieldList::FieldByItem(TObject* item) const {
  if (item != nullptr && !itemsShared_) {
    auto it = byItem_->find(item);
    return it == byItem_->end() ? nullptr : it->second;
  }
  for (auto* f : items_)
    if (f->item_ == item) return f;
  return nullptr;
}

// Keeps the external fields in front of the internal ones, because item indexes run from 0 to
// ExternalCount() - 1 and are used directly as places in the list. With two external fields and
// one internal, a new external field goes to place 2 and the internal one moves to 3.
void TcxCustomDataFieldList::AddField(TcxCustomDataField* field) {
  const std::size_t at = field->internal_ ? items_.size() : std::size_t(ExternalCount());
  items_.insert(items_.begin() + std::ptrdiff_t(at), field);
  if (field->internal_) ++internalCount_;
  Renumber(at);
  LinkItem(field);
}

// emplace leaves an entry that exists as it is. If that entry belongs to another field, the hash
// can no longer stand for the list order, and FieldByItem turns to searching the list.
void TcxCustomDataFieldList::LinkItem(TcxCustomDataField* field) {
  if (field->item_ == nullptr) return;
  auto [it, added] = byItem_->emplace(field->item_, field);
  if (!added && it->second != field) itemsShared_ = true;
}

// Takes out the entry only when it names this field. If another field with the same item holds it,
// the entry stays with that one.
void TcxCustomDataFieldList::UnlinkItem(TcxCustomDataField* field) {
  auto it = field->item_ != nullptr ? byItem_->find(field->item_) : byItem_->end();
  if (it != byItem_->end() && it->second == field) byItem_->erase(it);
}

// Deletes the fields, which the list owns. Each destructor calls RemoveField, which takes the
// field out of items_, and that is what moves the loop on. A field taken out by TakeItemOut is no
// longer here and is left to whoever took it.
void TcxCustomDataFieldList::Clear() {
  while (!items_.empty()) delete items_.back();
}

// The field remembers its own place in index_, which places_ is given as the starting point.
// Callers count on a negative result for a field that is not listed.
int TcxCustomDataFieldList::IndexOf(const TcxCustomDataField* f) const {
  return f == nullptr ? -1 : int(places_.PlaceIn(items_, f, f->index_));
}

// Detaches a field that is going away or being taken out. Its storage is passed on first, while it
// still owns its definition; then it leaves the item index, the list and the counts. The
// controller is told last, when the list no longer contains the field. The flag set at the top
// warns UpdateFields and ComponentRemoved that the field pointers they hold may be stale.
void TcxCustomDataFieldList::RemoveField(TcxCustomDataField* field) {
  fieldDestroyed_ = true;
  ReleaseReferences(field);
  // The field leaves the count with the list; it keeps its link until it is gone.
  if (field->referenceField_ != nullptr) --referenceCount_;
  const int at = IndexOf(field);
  if (at >= 0) {
    UnlinkItem(field);
    places_.TakeOut(items_, std::size_t(at), field, &TcxCustomDataField::index_);
    if (field->internal_) --internalCount_;
  }
  controller_->FieldRemoved(field);
}

// Keeps shared storage alive when its owner leaves. The first field in the list that refers to it
// becomes the new owner, and the others are pointed at that one. If B, C and D refer to A, B takes
// A's definition, C and D then refer to B, and referenceCount_ goes from 3 to 2.
void TcxCustomDataFieldList::ReleaseReferences(TcxCustomDataField* field) {
  // No field shares another's storage: nothing to look for (n fields removed stay linear).
  if (referenceCount_ == 0) return;
  TcxCustomDataField* heir = nullptr;
  for (auto* f : items_) {
    if (f == field || f->referenceField_ != field) continue;
    if (heir == nullptr) {
      heir = f;
      f->AdoptStorage(field);
    } else {
      f->SetReference(heir);
    }
  }
}

void TcxCustomDataFieldList::Renumber(std::size_t from) { places_.Number(items_, from, &TcxCustomDataField::index_); }

void TcxCustomDataFieldList::Recount() {
  internalCount_ = int(std::count_if(items_.begin(), items_.end(), [](auto* f) { return f->internal_; }));
}

// =============================================================================================
// Custom data source

TcxCustomDataSource::~TcxCustomDataSource() { DetachProviders(); }

// Runs from the destructor, so that no provider keeps a pointer to a source that is gone.
// SetCustomDataSource(nullptr) takes the provider out of providers_, which moves the loop on; an
// entry whose provider already uses another source is simply dropped.
void TcxCustomDataSource::DetachProviders() {
  while (!providers_.empty()) {
    TcxCustomDataProvider* p = providers_.back();
    if (p->CustomDataSource() == this)
      p->SetCustomDataSource(nullptr);
    else
      providers_.pop_back();
  }
}

TcxCustomDataController* TcxCustomDataSource::DataController() const {
  TcxCustomDataProvider* p = Provider();
  return p ? p->DataController() : nullptr;
}

// Without a controller the ID is -1. With one, GetItem throws for an index outside the items.
int TcxCustomDataSource::GetDefaultItemID(int itemIndex) {
  TcxCustomDataController* c = DataController();
  return c ? c->GetItemID(c->GetItem(itemIndex)) : -1;
}

// Null and empty values, and values that have no text form (the conversion throws EVariantError),
// all give an empty text, so that display code needs no handling of its own.
String TcxCustomDataSource::GetDisplayText(int recordHandle, int itemHandle) {
  Variant v = GetValue(recordHandle, itemHandle);
  try {
    return v.IsNull() || v.IsEmpty() ? String() : v.AsString();
  } catch (EVariantError&) {
    return String();
  }
}

// A source that is to be compared through CompareRecords has to override this. The override hands
// out a pointer to the value and returns true, or returns false for a null value: CompareRecords
// takes the opposite of the result as its null flag.
bool TcxCustomDataSource::GetInfoForCompare(int, int, const void*&) {
  cxDataControllerError(cxSDataCustomDataSourceInvalidCompare);
}

// Builds the storage for provider mode: one record for each record of the source, holding only its
// handle. The values stay in the source and are fetched when asked for. A negative record count is
// taken as 0. Without a handles field the records are still made, and an index then serves as its
// own handle.
void TcxCustomDataSource::LoadRecordHandles() {
  TcxCustomDataProvider* p = Provider();
  if (p == nullptr) return;
  TcxCustomDataController* c = p->DataController();
  c->Storage()->ClearAll(p->DataChangedLocked());
  int n = std::max(0, GetRecordCount());
  c->Storage()->ChangeRecordsCount(n);
  TcxCustomDataField* h = c->RecordHandlesField();
  if (h == nullptr || h->ValueDef() == nullptr) return;
  for (int i = 0; i < n; ++i) c->Storage()->SetRecordValue(i, h->ValueDef(), Variant(GetRecordHandle(i)));
}

// The update bracket keeps the owner's notice back until the change has been taken in whole;
// EndUpdate then delivers it.
void TcxCustomDataSource::DataChanged() {
  TcxCustomDataProvider* p = Provider();
  if (p == nullptr) return;
  TcxCustomDataController* c = p->DataController();
  c->BeginUpdate();
  Finally end{[c] { c->EndUpdate(); }};
  p->DataChanged(dckAll, -1, -1);
}

// With no handles field the record index itself is the handle. With one, a record that has no
// handle stored gives -1.
int TcxCustomDataSource::GetRecordHandleByIndex(int recordIndex) {
  TcxCustomDataController* c = DataController();
  if (c == nullptr || c->RecordHandlesField() == nullptr) return recordIndex;
  Variant v = c->Storage()->RecordValue(recordIndex, c->RecordHandlesField()->ValueDef());
  return v.IsNull() || v.IsEmpty() ? -1 : v.AsInteger();
}

// Searches the records from the front, so the time grows with their number. Handles 7, 3 and 9
// stored in that order give index 1 for handle 3. When a handle occurs twice the first record is
// the answer, and an unknown one gives -1.
int TcxCustomDataSource::GetRecordIndexByHandle(int recordHandle) {
  TcxCustomDataController* c = DataController();
  if (c == nullptr || c->RecordHandlesField() == nullptr) return -1;
  TcxValueDef* def = c->RecordHandlesField()->ValueDef();
  for (int i = 0; i < c->Storage()->RecordsCount(); ++i) {
    Variant v = c->Storage()->RecordValue(i, def);
    if (!v.IsNull() && v.AsInteger() == recordHandle) return i;
  }
  return -1;
}

// Adds a storage record for a record the source already has and returns its index. No change is
// told here; that is left to the caller.
int TcxCustomDataSource::AddRecordHandle(int recordHandle) {
  TcxCustomDataController* c = DataController();
  if (c == nullptr || c->RecordHandlesField() == nullptr) return -1;
  int r = c->Storage()->AddRecord();
  c->Storage()->SetRecordValue(r, c->RecordHandlesField()->ValueDef(), Variant(recordHandle));
  return r;
}

// =============================================================================================
// Provider

TcxCustomDataProvider::TcxCustomDataProvider(TcxCustomDataController* controller) : controller_(controller) {}

// The source calls the providers in its list, so a provider that ends has to leave it, and must
// not stay behind as the current one either.
TcxCustomDataProvider::~TcxCustomDataProvider() {
  if (customDataSource_ != nullptr) {
    auto& ps = customDataSource_->providers_;
    ps.erase(std::remove(ps.begin(), ps.end(), this), ps.end());
    if (customDataSource_->currentProvider_ == this) customDataSource_->currentProvider_ = nullptr;
  }
}

// One source can serve several providers. The one that asks is made current first, so that the
// source looks the index up for the right controller. A source must be set: the callers check for
// it or run in provider mode only.
int TcxCustomDataProvider::HandleOf(int recordIndex) {
  customDataSource_->currentProvider_ = this;
  return customDataSource_->GetRecordHandleByIndex(recordIndex);
}

int TcxCustomDataProvider::ItemHandleOf(TcxCustomDataField* field) {
  return customDataSource_->GetItemHandle(field ? field->Index() : -1);
}

void TcxCustomDataProvider::NotifyDataSource() {
  if (customDataSource_ == nullptr) return;
  customDataSource_->currentProvider_ = this;
  customDataSource_->CustomSort();
}

bool TcxCustomDataProvider::IsCustomSorting() { return customDataSource_ && customDataSource_->IsCustomSorting(); }
bool TcxCustomDataProvider::IsRecordIdSupported() {
  return customDataSource_ && customDataSource_->IsRecordIdSupported();
}
bool TcxCustomDataProvider::CanDelete() { return controller_->GetRecordCount() > 0; }

// Checks that the record may be edited and starts the edit if none is under way. Allowed are the
// stored records, the new-item record and the saved copy of the edited record; the last two have
// negative indexes, while -1 means no record. Any other index throws. The changing state is
// entered only if an edit really began.
bool TcxCustomDataProvider::CanInitEditing(int recordIndex) {
  bool ok = (recordIndex >= 0 && recordIndex < controller_->GetRecordCount()) ||
            (recordIndex < 0 && recordIndex != -1 &&
             (recordIndex == controller_->newItemRecordIndex_ || recordIndex == savedRecordIndex_));
  if (!ok) cxDataControllerError(cxSDataRecordIndexError);
  if (!IsEditing()) EditRecord();
  if (IsEditing()) BeginChanging();
  return true;
}

// Begins the edit of the focused record. On the new-item row an insertion is begun instead.
// Otherwise the record's neighbours are noted, its values are saved for Cancel, and the owner is
// told that the record is being updated.
void TcxCustomDataProvider::BeginEditing() {
  TcxCustomDataController* c = controller_;
  if (c->IsNewItemRowEditing() && !IsInserting()) {
    Insert();
    return;
  }
  editingRecordIndex_ = c->GetFocusedRecordIndexForEditing();
  if (editingRecordIndex_ >= 0) {
    prevNeighbour_ = nextNeighbour_ = cxNullEditingRecordIndex;
    // The record keeps its place beside its neighbours in the record list: the record after
    // it, or before it when it is the last. (For a data row these are the records of the rows
    // around it; the row after a group row may show the record itself.)
    const TcxRecordIndexList& list = c->Info()->RecordList();
    // Positions here are places in the record list, not record indexes. With the list 4, 7, 9,
    // editing 7 (place 1) notes 9 as the next neighbour; editing 9 (place 2) finds none after it
    // and notes 7 as the previous one. A record alone in the list becomes its own previous
    // neighbour.
    int p = c->FocusedRowIndex() >= 0 ? c->Info()->RecordListIndexOf(editingRecordIndex_) : -1;
    if (p != -1) {
      if (p + 1 < int(list.size()))
        nextNeighbour_ = list[std::size_t(p + 1)];
      else
        prevNeighbour_ = list[std::size_t(p == 0 ? p : p - 1)];
    }
  }
  if (editingRecordIndex_ == cxNullEditingRecordIndex) return;
  // The copy is what Cancel puts back. An active data set keeps the old values itself, so there
  // the copy is made only when the controller asks for a focus reset, and an insertion has no old
  // values to keep.
  if ((!IsActiveDataSet() || c->NeedsFocusReset()) && !IsInserting()) SaveRecord(editingRecordIndex_);
  c->Change({dccUpdateRecord});
}

// 0 stands for no saved record, which internal records leave free because their indexes are
// negative. A slot already taken is used again, so repeated saves take no further records.
void TcxCustomDataProvider::SaveRecord(int recordIndex) {
  if (savedRecordIndex_ == 0) savedRecordIndex_ = controller_->NewInternalRecord();
  controller_->LoadRecord(recordIndex, savedRecordIndex_);
}

void TcxCustomDataProvider::FreeSavedRecord() {
  if (savedRecordIndex_ != 0) controller_->Storage()->RemoveInternalRecord(savedRecordIndex_);
  savedRecordIndex_ = 0;
}

// Starts an insertion. A pending edit is posted first. The new record is then the new-item record,
// the data set's own record in grid mode, or one appended or inserted here. It receives the values
// of the group it is inserted in, and the focus moves to it once the bracket has ended.
void TcxCustomDataProvider::InsertOrAppend(bool append) {
  TcxCustomDataController* c = controller_;
  // An insertion that was begun but not touched yet serves as the new one.
  if (!IsActiveDataSet() && IsInserting() && !IsChanging() && !IsModified()) return;
  // Changed values of the edit under way are stored before editingRecordIndex_ is given to another
  // record. The editor's text goes into the record first, then the record is posted.
  if (IsEditing() && (IsChanging() || IsModified()) && !IsActiveDataSet()) {
    if (IsChanging()) PostEditingData();
    Post();
  }
  c->DoBeforeInsert();
  // The stamp tells after the bracket whether the storage was cleared in between, in which case
  // editingRecordIndex_ would name a record that is gone.
  const uint64_t cleared = c->Storage()->ClearStamp();
  {
    c->BeginInfoUpdate();
    Finally end{[c] { c->EndInfoUpdate(); }};
    std::vector<Variant> groupingValues;
    if (c->UseNewItemRowForEditing()) {
      int r = c->FocusedRecordIndex();
      // With no record focused, the first row lends its grouping values, so that the new record
      // falls into a group that is there.
      if (r < 0 && c->RowCount() > 0) r = c->RowInfoAt(0).RecordIndex;
      editingRecordIndex_ = c->GetNewItemRecordIndex();
      c->SetNewItemRowFocused(true);
      groupingValues = c->GetGroupingValues(r);
    } else {
      if (!append) c->ClearSelection();
      if (IsGridMode()) {
        int r = c->GetFocusedRecordIndex();
        groupingValues = c->GetGroupingValues(r);
        editingRecordIndex_ = r;
      } else if (append) {
        // The last row's record is read before the append: it gives the grouping values and
        // becomes the neighbour before the new record.
        int r = c->LastRecordIndex();
        groupingValues = c->GetGroupingValues(r);
        editingRecordIndex_ = c->AppendRecord();
        prevNeighbour_ = r;
      } else {
        int r = c->FocusedRecordIndex();
        if (r < 0) r = 0;
        groupingValues = c->GetGroupingValues(r);
        editingRecordIndex_ = c->InsertRecord(std::min(r, c->GetRecordCount()));
        // Notes the record that follows the new one. Inserted at 2, the old record 2 has moved to
        // 3, so r = 2 gives 3. If a source placed the new record behind instead, say at 5, record
        // 2 has not moved and r stays 2.
        nextNeighbour_ = r >= editingRecordIndex_ ? r + 1 : r;
      }
    }
    AssignGroupingValues(editingRecordIndex_, groupingValues);
    // Values set by the grouping or by the OnNewRecord handler do not count as an edit in
    // progress. The insertion is marked inside the bracket, so that the notices sent at its end
    // already find it under way.
    EndChanging();
    inserting_ = true;
  }
  // The end of the bracket tells the owner, whose handlers may have read the records anew (a
  // field bound while a pivot grid rebuilt): the new record went with them, and so did the
  // insertion (a data set's insert was posted or dropped by the reading).
  if (c->Storage()->ClearStamp() != cleared) {
    ResetEditing();
    return;
  }
  c->ChangeFocusedRecordIndex(editingRecordIndex_);
  c->DoAfterInsert();
}

// Fills the new record with the values of the group it belongs to, one for each grouping level,
// when the options ask for it. OnNewRecord comes afterwards and in either case, so a handler sees
// these values and may replace them.
void TcxCustomDataProvider::AssignGroupingValues(int recordIndex, const std::vector<Variant>& values) {
  TcxCustomDataController* c = controller_;
  int levels = c->Groups()->GroupingLevelCount();
  if (levels > 0 && c->GetOptions().Contains(dcoAssignGroupingValues)) {
    for (int i = 0; i < levels && i < int(values.size()); ++i)
      SetGroupingValue(recordIndex, c->Info()->GroupingFields().Items(i).Field, values[std::size_t(i)]);
  }
  c->DoNewRecord(recordIndex);
}

void TcxCustomDataProvider::SetGroupingValue(int recordIndex, TcxCustomDataField* field, const Variant& value) {
  controller_->SetValue(recordIndex, field->Index(), value);
}

bool TcxCustomDataProvider::SetEditValue(int recordIndex, TcxCustomDataField* field, int valueSource,
                                         const Variant& value) {
  // A value source of 1 stands for text typed in. Clearing such a text stores Null instead of an
  // empty string; with another value source an empty string is stored as it is.
  bool emptyText = valueSource == 1 && value.IsString() && value.StrRef().empty();
  controller_->SetValue(recordIndex, field->Index(), emptyText ? Null() : value);
  SetModified();
  return true;
}

Variant TcxCustomDataProvider::GetValue(int recordIndex, TcxCustomDataField* field, int) {
  if (recordIndex == cxNullEditingRecordIndex) cxDataControllerError(cxSDataRecordIndexError);
  return controller_->GetValueByField(recordIndex, field);
}

// Brings the editor's value into the record. The flag makes a call that comes back here from
// within UpdateEditingData return at once instead of starting the same work again.
void TcxCustomDataProvider::UpdateData() {
  if (inUpdateData_ || !IsChanging()) return;
  inUpdateData_ = true;
  Finally f{[this] { inUpdateData_ = false; }};
  controller_->UpdateEditingData();
}

// Stores the edited record. The editor's value is fetched first, because it may be what makes the
// record modified. Both notices, before and after the post, are given only when something was
// posted. The update bracket keeps the owner's refresh back until the edit state is cleared.
void TcxCustomDataProvider::Post() {
  TcxCustomDataController* c = controller_;
  c->BeginUpdate();
  Finally end{[c] { c->EndUpdate(); }};
  int posted = -1;
  bool didPost = false;
  UpdateData();
  // An insertion in which nothing was entered leaves no empty record behind: it is cancelled
  // instead of posted.
  if (IsInserting() && !IsModified()) {
    Cancel();
  } else {
    didPost = true;
    c->DoBeforePost();
    posted = editingRecordIndex_;
    // The values entered in the new-item row are in an internal record. Posting appends a real
    // record and copies them over.
    if (IsInserting() && c->UseNewItemRowForEditing() && IsEditing()) {
      int source = editingRecordIndex_;
      // With a custom source the append reports a change while it runs. Without this flag
      // DataChangeHeard would reset the editing, which removes the new-item record before
      // LoadRecord has read it.
      dataChangedLocked_ = customDataSource_ != nullptr;
      Finally unlock{[this] { dataChangedLocked_ = false; }};
      int r = c->AppendRecord();
      insertedRecordIndex_ = posted = r;
      if (r >= 0) c->LoadRecord(source, r);
    }
    ResetEditing();
  }
  // After a cancelled insertion posted is still -1, and a record change without a record is
  // delivered as a change of everything.
  DataChanged(dckRecord, -1, posted);
  if (didPost) c->DoAfterPost();
}

// Takes back the edit: an inserted record is deleted, a changed one gets its saved values again.
// The edit state is reset inside the bracket, so the owner is told only after it is clear.
bool TcxCustomDataProvider::Cancel() {
  TcxCustomDataController* c = controller_;
  c->DoBeforeCancel();
  {
    c->BeginInfoUpdate();
    Finally end{[c] { c->EndInfoUpdate(); }};
    int e = editingRecordIndex_;
    // The edited record may have gone meanwhile. Only an index that still names a record, or the
    // new-item record, is deleted or written to.
    if (e != cxNullEditingRecordIndex && (e < c->GetRecordCount() || c->IsNewItemRecord(e))) {
      if (IsInserting()) {
        int f = c->FocusedRecordIndex();
        // The new-item record is not deleted here; ResetEditing below removes it. For a real
        // record the edit index is cleared first, so that the deletion does not meet it as the
        // edited one.
        if (!c->IsNewItemRecord(e)) {
          editingRecordIndex_ = cxNullEditingRecordIndex;
          c->DeleteRecord(e);
        }
        // f was read before the deletion. If the inserted record was the last and had the focus,
        // say 5 of six, five records are left and the focus goes to 4. When the controller's own
        // Cancel is running it sets the focus itself.
        if (!c->InCancel() && f >= c->GetRecordCount() && f > 0) c->ChangeFocusedRecordIndex(f - 1);
      } else if (savedRecordIndex_ != 0) {
        c->LoadRecord(savedRecordIndex_, e);
      }
    }
    ResetEditing();
  }
  c->DoAfterCancel();
  return true;
}

// The common end of an edit, posted, cancelled or dropped. The new-item record is compared and
// removed while editingRecordIndex_ still names it; after that the neighbours, the flags and the
// saved copy go too. Calling it with no edit under way does no harm.
void TcxCustomDataProvider::ResetEditing() {
  TcxCustomDataController* c = controller_;
  if (editingRecordIndex_ != cxNullEditingRecordIndex && editingRecordIndex_ < -1 &&
      editingRecordIndex_ == c->newItemRecordIndex_) {
    // The new-item record keeps its slot but loses its values.
    c->Storage()->RemoveInternalRecord(editingRecordIndex_);
    // 0 means that there is no new-item record. GetNewItemRecordIndex makes a new, empty one when
    // it is next asked.
    c->newItemRecordIndex_ = 0;
  }
  editingRecordIndex_ = prevNeighbour_ = nextNeighbour_ = cxNullEditingRecordIndex;
  inserting_ = false;
  EndChanging();
  ResetModified();
  FreeSavedRecord();
}

// A change reported while notifications are locked is only noted. DataLoaded picks the note up
// after the walk and turns it into one change of everything.
void TcxCustomDataProvider::DataChanged(Byte kind, int itemIndex, int recordIndex) {
  if (notificationLockCount_ == 0)
    controller_->DataChanged(kind, itemIndex, recordIndex);
  else
    changedWhileLocked_ = true;
  DataChangeHeard();
}

// A data change normally ends the edit. While Post appends its record only the changing state
// ends, because the edited record is still needed.
void TcxCustomDataProvider::DataChangeHeard() {
  if (dataChangedLocked_)
    EndChanging();
  else
    ResetEditing();
}

// Notes the record to focus after a deletion. If the focused row is among those to be deleted, or
// nothing is selected, a row near it is chosen; if other rows are selected and the focused one is
// not, it keeps the focus. The index is the one before the deletion, and DoDeleteRecords or
// DoDeleteFocused corrects it.
void TcxCustomDataProvider::SaveNearestRecord() {
  TcxCustomDataController* c = controller_;
  if (IsGridMode()) return;
  int r = c->FocusedRowIndex();
  if (r == -1) return;
  if (c->IsSingleSelection() || c->IsRowSelected(r) || c->CountSelectedRows() == 0)
    r = c->Info()->NearestRowIndex(r);
  if (r != -1) c->nearestRecordIndex_ = c->RowInfoAt(r).RecordIndex;
}

void TcxCustomDataProvider::ClearNearestRecord() { controller_->nearestRecordIndex_ = -1; }

// Returns -1 when no record is focused and 0 otherwise. In provider mode the state is kept by
// record keys around the deletion. The focus moves before that bracket ends, and OnAfterDelete
// runs after it.
int TcxCustomDataProvider::DeleteFocused() {
  TcxCustomDataController* c = controller_;
  int f = c->FocusedRecordIndex();
  if (f == -1) return -1;
  c->DoBeforeDelete(f);
  bool keys = c->IsProviderMode();
  if (keys) c->BeginKeepState();
  {
    Finally restore{[c, keys] {
      if (keys) c->EndKeepState();
    }};
    c->DeleteRecord(f);
    c->FocusNearestRecord();
  }
  c->DoAfterDelete();
  return 0;
}

// Expects the indexes in ascending order without repeats, as DoDeleteRecords prepares them.
void TcxCustomDataProvider::Delete(std::vector<int>& recordIndexes) {
  TcxCustomDataController* c = controller_;
  bool keys = c->IsProviderMode();
  if (keys) c->BeginKeepState();
  Finally restore{[c, keys] {
    if (keys) c->EndKeepState();
  }};
  {
    c->BeginUpdate();
    Finally end{[c] { c->EndUpdate(); }};
    // Going backwards keeps the indexes still to come valid. With 2, 5 and 7, deleting 7 first
    // moves neither 5 nor 2, while starting at 2 would move both others down by one.
    for (int i = int(recordIndexes.size()) - 1; i >= 0; --i) {
      int r = recordIndexes[std::size_t(i)];
      c->DoBeforeDelete(r);
      c->DeleteRecord(r);
      c->DoAfterDelete();
    }
    if (c->InDeleteSelection()) c->ClearSelection();
  }
  c->FocusNearestRecord();
}

// Collects the record indexes of the selection and passes them on to DoDeleteRecords, which sorts
// them and drops repeats: a record may arrive here more than once.
void TcxCustomDataProvider::DeleteSelection() {
  TcxCustomDataController* c = controller_;
  std::vector<int> list;
  TcxDataSelection* sel = c->Info()->Selection();
  for (int i = 0; i < sel->Count(); ++i) {
    const auto& e = sel->Entries(i);
    if (e.Level == -1)
      c->Groups()->CollectGroupRecords(list, e.RecordIndex);
    else
      list.push_back(e.RecordIndex);
  }
  // Delete reads this flag to clear the selection inside its update bracket, when the selected
  // records are gone.
  c->inDeleteSelection_ = true;
  Finally f{[c] { c->inDeleteSelection_ = false; }};
  c->DoDeleteRecords(list);
}

// The source answers with a handle, which is translated into a record index. The result is -1
// without a source or when the handle is not found among the records.
int TcxCustomDataProvider::AppendRecord() {
  if (customDataSource_ == nullptr) return -1;
  customDataSource_->currentProvider_ = this;
  int h = customDataSource_->AppendRecord();
  return customDataSource_->GetRecordIndexByHandle(h);
}

int TcxCustomDataProvider::InsertRecord(int recordIndex) {
  if (customDataSource_ == nullptr) return -1;
  customDataSource_->currentProvider_ = this;
  // In an empty source there is no record to insert before, so the record is appended.
  int h = customDataSource_->GetRecordCount() != 0 ? customDataSource_->InsertRecord(HandleOf(recordIndex))
                                                    : customDataSource_->AppendRecord();
  return customDataSource_->GetRecordIndexByHandle(h);
}

void TcxCustomDataProvider::DeleteRecord(int recordIndex) {
  if (customDataSource_ == nullptr) return;
  customDataSource_->DeleteRecord(HandleOf(recordIndex));
}

bool TcxCustomDataProvider::GetDetailHasChildren(int recordIndex, int relationIndex) {
  if (customDataSource_ == nullptr) return false;
  customDataSource_->currentProvider_ = this;
  return customDataSource_->GetDetailHasChildren(recordIndex, relationIndex);
}

String TcxCustomDataProvider::GetDisplayText(int recordIndex, TcxCustomDataField* field) {
  if (customDataSource_ == nullptr) return String();
  int h = HandleOf(recordIndex);
  return customDataSource_->GetDisplayText(h, ItemHandleOf(field));
}

Variant TcxCustomDataProvider::GetRecordId(int recordIndex) {
  if (customDataSource_ == nullptr) return Null();
  return customDataSource_->GetRecordId(HandleOf(recordIndex));
}

Variant TcxCustomDataProvider::GetRecordValue(int recordIndex, TcxCustomDataField* field) {
  if (customDataSource_ == nullptr) return Null();
  int h = HandleOf(recordIndex);
  return customDataSource_->GetValue(h, ItemHandleOf(field));
}

// Compares a field of two records that may live in different places: a negative index is an
// internal record in the storage, any other is a record of the source. Two internal records are
// compared by the storage alone. Otherwise each side gives a pointer to its value and a null flag,
// and the value definition orders the two. A field without a definition compares as equal.
int TcxCustomDataProvider::CompareRecords(int r1, int r2, TcxCustomDataField* field) {
  TcxDataStorage* st = controller_->Storage();
  TcxValueDef* def = field->ValueDef();
  if (def == nullptr) return 0;
  if (r1 < 0 && r2 < 0) return st->CompareRecordsOn(r1, r2, def);
  const void* p1 = nullptr;
  const void* p2 = nullptr;
  bool n1, n2;
  if (r1 < 0)
    n1 = st->PreparedValueOf(r1, def, p1);
  else
    n1 = !customDataSource_->GetInfoForCompare(HandleOf(r1), ItemHandleOf(field), p1);
  if (r2 < 0)
    n2 = st->PreparedValueOf(r2, def, p2);
  else
    n2 = !customDataSource_->GetInfoForCompare(HandleOf(r2), ItemHandleOf(field), p2);
  return def->CompareWithNullFlags(n1, n2, p1, p2);
}

int TcxCustomDataProvider::NativeCompare(int r1, int r2, TcxCustomDataField* field) {
  int h1 = HandleOf(r1);
  int h2 = HandleOf(r2);
  return customDataSource_->NativeCompareFunc(h1, h2, ItemHandleOf(field));
}

void TcxCustomDataProvider::SetRecordCount(int count) {
  if (customDataSource_ == nullptr) return;
  customDataSource_->currentProvider_ = this;
  customDataSource_->SetRecordCount(count);
}

void TcxCustomDataProvider::SetValue(int recordIndex, TcxCustomDataField* field, const Variant& value) {
  if (customDataSource_ == nullptr) return;
  int h = HandleOf(recordIndex);
  customDataSource_->SetValue(h, ItemHandleOf(field), value);
}

void TcxCustomDataProvider::ActiveChanged(bool active) {
  controller_->ActiveChanged(active);
  ResetEditing();
}

void TcxCustomDataProvider::LayoutChanged() {
  controller_->ProviderLayoutChanged();
  EndChanging();
}

void TcxCustomDataProvider::UpdateItems(bool) { controller_->LayoutChanged(1); }

void TcxCustomDataProvider::RecordsChangedMeanwhile() { controller_->RecordsChangedMeanwhile(); }

// Leaves the old source, joins the new one and has the controller rebuild its structure. The flag
// set around the rebuild lets UpdateStructure tell a source just removed from a controller that
// had none: only then is the storage cleared. While the controller is being destroyed nothing is
// rebuilt.
void TcxCustomDataProvider::SetCustomDataSource(TcxCustomDataSource* source) {
  if (!IsCustomDataSourceSupported() || source == customDataSource_) return;
  if (customDataSource_ != nullptr) {
    auto& ps = customDataSource_->providers_;
    ps.erase(std::remove(ps.begin(), ps.end(), this), ps.end());
    if (customDataSource_->currentProvider_ == this) customDataSource_->currentProvider_ = nullptr;
  }
  customDataSource_ = source;
  if (source != nullptr) {
    source->providers_.push_back(this);
    source->currentProvider_ = this;
  }
  if (!controller_->destroying_) {
    controller_->SetInSetCustomDataSource(true);
    Finally f{[this] { controller_->SetInSetCustomDataSource(false); }};
    controller_->UpdateStructure();
  }
}

void TcxCustomDataProvider::LoadRecordHandles() {
  if (customDataSource_ == nullptr) return;
  customDataSource_->currentProvider_ = this;
  customDataSource_->LoadRecordHandles();
}

int TcxCustomDataProvider::AddRecordFromSource(int recordHandle) {
  if (customDataSource_ == nullptr) return -1;
  customDataSource_->currentProvider_ = this;
  return customDataSource_->AddRecordHandle(recordHandle);
}

// Returns the handle from the source, unlike AppendRecord above, which returns a record index.
// LoadStorage passes it to AppendRecordFromReader, which adds the storage record for it.
int TcxCustomDataProvider::AppendSourceRecord() {
  if (customDataSource_ == nullptr) return -1;
  customDataSource_->currentProvider_ = this;
  return customDataSource_->AppendRecord();
}

TClass TcxCustomDataProvider::GetValueDefReaderClass() const { return TcxValueDefReader::StaticClass(); }

// The reader is made through its class reference, so a provider that needs another reader
// overrides GetValueDefReaderClass alone. The caller owns the result.
TOwnedPtr<TcxValueDefReader> TcxCustomDataProvider::CreateValueDefReader() {
  return TOwnedPtr<TcxValueDefReader>(static_cast<TcxValueDefReader*>(GetValueDefReaderClass()->Create()));
}

// =============================================================================================
// Controller: construction, destruction, assignment

TcxCustomDataController::TcxCustomDataController(TComponent* owner) : owner_(owner) {
  // The storage and the field list are made before the filter, search, summary and provider.
  // RemoveItem, RemoveField and the destructor rely on the same set of parts, so a new part needs
  // a place in FieldRemoved and in the destructor too.
  options_ = {dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding};
  storage_ = MakeOwned<TcxDataStorage>(*this);
  groups_ = MakeOwned<TcxDataControllerGroups>(this);
  fields_ = MakeOwned<TcxCustomDataFieldList>(this);
  filter_.reset(CreateFilterCriteria());
  search_.reset(CreateSearch());
  summary_ = MakeOwned<TcxDataSummary>(this);
  provider_.reset(CreateDataProvider());
  info_ = MakeOwned<TcxCustomDataControllerInfo>(this);
  ResetDataChangeInfo();
  // When the storage drops its internal records, the indexes of the saved and the new-item record
  // would name nothing; the handler sets both back to 0.
  storage_->OnClearInternalRecords = [this](TcxDataStorage*) { ClearInternalRecordsHandler(); };
  UpdateUseRecordIDs();
}

// A virtual call made in a base constructor does not reach an override of a derived class in C++.
// A descendant with its own provider, filter or selection class therefore needs these made again
// once its part of the object exists.
void TcxCustomDataController::RecreateCompanions() {
  provider_.reset(CreateDataProvider());
  filter_.reset(CreateFilterCriteria());
  info_->RecreateSelection();
}

// Takes the controller down in an order the parts depend on. destroying_ is set first, because
// FieldRemoved and others then drop pointers instead of computing anything new.
TcxCustomDataController::~TcxCustomDataController() {
  destroying_ = true;
  if (masterRelation_ != nullptr && masterRelation_->detail_ == this) masterRelation_->detail_ = nullptr;
  // The detail controllers (owned by the link objects of the master records) go first, while
  // the relations they name still exist.
  if (relations_ && relations_->RelationDataField() != nullptr)
    for (int r = 0; r < storage_->RecordsCount(); ++r) relations_->ClearDetailLinks(r, -1);
  relations_.reset();
  info_.reset();
  summary_.reset();
  filter_.reset();
  // The list is emptied before the filters are deleted, so that no code that runs through filters_
  // meanwhile meets a deleted one. They go in reverse order of creation.
  std::vector<TcxDataFilterCriteria*> filters;
  filters.swap(filters_);
  for (auto it = filters.rbegin(); it != filters.rend(); ++it) delete *it;
  // The storage must no longer call back into a controller that is half taken down when its
  // records are cleared.
  storage_->OnClearInternalRecords = nullptr;
  storage_->ClearAll(false);
  // The fields go before the storage, since they delete value definitions that the storage's list
  // created. Each one reports to FieldRemoved, which therefore tests the parts released above for
  // null.
  groups_.reset();
  fields_.reset();
  storage_.reset();
  provider_.reset();
  search_.reset();
  // Every array of its records went: so do the blocks kept for reuse.
  cxReleaseKeptLargeBlocks();
}

// Sets the flag as soon as destruction is announced, so that what runs between here and the base
// destructor already finds the controller going.
void TcxCustomDataController::BeforeDestruction() {
  destroying_ = true;
  TPersistent::BeforeDestruction();
}

// Copies the options, filter, summary settings and event handlers, but no fields or records, and
// not OnUpdateControl either. The filter handler goes through its setter, which also tells the
// filter that it changed. A source that is not a data controller is passed on to TPersistent.
void TcxCustomDataController::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxCustomDataController*>(source);
  if (src == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  SetOptions(src->GetOptions());
  filter_->Assign(src->filter_.get());
  summary_->Assign(src->summary_.get());
  OnAfterCancel = src->OnAfterCancel;
  OnAfterDelete = src->OnAfterDelete;
  OnAfterInsert = src->OnAfterInsert;
  OnAfterPost = src->OnAfterPost;
  OnBeforeCancel = src->OnBeforeCancel;
  OnBeforeDelete = src->OnBeforeDelete;
  OnBeforeInsert = src->OnBeforeInsert;
  OnBeforePost = src->OnBeforePost;
  SetOnFilterRecord(src->OnFilterRecord_);
  OnNewRecord = src->OnNewRecord;
  OnCompare = src->OnCompare;
  OnDataChanged = src->OnDataChanged;
  OnDetailCollapsing = src->OnDetailCollapsing;
  OnDetailCollapsed = src->OnDetailCollapsed;
  OnDetailExpanding = src->OnDetailExpanding;
  OnDetailExpanded = src->OnDetailExpanded;
  OnGroupingChanged = src->OnGroupingChanged;
  OnRecordChanged = src->OnRecordChanged;
  OnSortingChanged = src->OnSortingChanged;
}

void TcxCustomDataController::SetOnFilterRecord(const TcxDataFilterRecordEvent& handler) {
  // std::function has no comparable code pointer: assigning a handler, or clearing a set one,
  // counts as a change.
  if (!handler && !OnFilterRecord_) return;
  OnFilterRecord_ = handler;
  filter_->SignalChanged();
}

// The options take effect on the rows, so a real change computes them anew; setting the same
// options costs nothing.
void TcxCustomDataController::SetOptions(TcxDataControllerOptions value) {
  if (value == options_) return;
  options_ = value;
  Refresh();
}

// This controller counts as active from the start. The call names the base class, because an
// override in a descendant could not be reached from here anyway.
TcxDataController::TcxDataController(TComponent* owner) : TcxCustomDataController(owner) {
  TcxCustomDataController::ActiveChanged(true);
}

// =============================================================================================
// Items and fields

TcxCustomDataField* TcxCustomDataController::NewField() { return new TcxCustomDataField(fields_.get()); }

// The flag must be set before AddField, which chooses the field's place and counts it by that
// flag.
TcxCustomDataField* TcxCustomDataController::CreateInternalField() {
  TcxCustomDataField* f = NewField();
  f->internal_ = true;
  fields_->AddField(f);
  return f;
}

TcxCustomDataField* TcxCustomDataController::CreateField() {
  TcxCustomDataField* f = NewField();
  fields_->AddField(f);
  return f;
}

// One item has one field: adding it a second time throws. Null is exempt, so fields without an
// item can be added freely.
TcxCustomDataField* TcxCustomDataController::AddItem(TObject* item) {
  if (item != nullptr && fields_->FieldByItem(item) != nullptr) cxDataControllerError(cxSDataItemExistError);
  TcxCustomDataField* f = CreateField();
  f->SetItem(item);
  return f;
}

// Removes the field of an item, and does nothing for an unknown item. The bracket gathers the
// changes of all steps into one notice.
void TcxCustomDataController::RemoveItem(TObject* item) {
  TcxCustomDataField* f = fields_->FieldByItem(item);
  if (f == nullptr) return;
  BeginInfoUpdate();
  Finally end{[this] { EndInfoUpdate(); }};
  // A column that leaves the records lays every record out again. While the owner is being
  // destroyed (a view frees its columns one by one) the records go with it: they are let go
  // once, before the first column, instead of laid out anew for each.
  if (IsDestroying() && !IsProviderMode() && storage_->RecordsCount() > 0) {
    storage_->ClearAll(true);
    info_->RefreshRecords();
  }
  // The pipeline lets go of the field while it is still listed and whole. The delete then takes it
  // out of the list and runs FieldRemoved for everything else that names it.
  info_->RemoveField(f);
  delete f;
}

// Does what RemoveItem does, except that the field is handed to the caller, who owns it from then
// on. Its stored values stay with it unless another field shared them and took them over.
TcxCustomDataField* TcxCustomDataController::TakeItemOut(TObject* item) {
  TcxCustomDataField* f = fields_->FieldByItem(item);
  if (f == nullptr) return nullptr;
  BeginInfoUpdate();
  Finally end{[this] { EndInfoUpdate(); }};
  info_->RemoveField(f);
  fields_->RemoveField(f);
  // Out of the list for good: its end later only lets go of its stored values.
  f->takenOut_ = true;
  return f;
}

void TcxCustomDataController::UpdateItemIndexes() {
  for (int i = 0; i < GetItemCount(); ++i) {
    TcxCustomDataField* f = fields_->FieldByItem(GetItem(i));
    if (f != nullptr) f->MoveTo(i);
  }
  Change({dccLayout});
}

TObject* TcxCustomDataController::GetItem(int index) {
  CheckItemRange(index);
  return fields_->Items(index)->Item();
}

int TcxCustomDataController::GetItemCount() const { return fields_->ExternalCount(); }

void TcxCustomDataController::CheckItemRange(int itemIndex) const {
  if (itemIndex < 0 || itemIndex >= GetItemCount()) cxDataControllerError(cxSDataItemIndexError);
}

TcxCustomDataField* TcxCustomDataController::FieldOfItem(int itemIndex) const {
  CheckItemRange(itemIndex);
  return fields_->Items(itemIndex);
}

TcxValueTypeClass TcxCustomDataController::ItemValueTypeClass(int itemIndex) {
  return FieldOfItem(itemIndex)->ValueTypeClass();
}
bool TcxCustomDataController::GetItemValueCompare(int itemIndex) { return FieldOfItem(itemIndex)->ValueCompare(); }
bool TcxCustomDataController::GetItemTextStored(int itemIndex) { return FieldOfItem(itemIndex)->IsTextStored(); }

void TcxCustomDataController::ChangeItemValueCompare(int itemIndex, bool value) {
  if (GetItemValueCompare(itemIndex) == value) return;
  TcxCustomDataField* f = FieldOfItem(itemIndex);
  f->SetValueCompare(value);
  info_->UpdateField(f);
}

void TcxCustomDataController::ChangeTextStored(int itemIndex, bool value) {
  if (GetItemTextStored(itemIndex) == value) return;
  TcxCustomDataField* f = FieldOfItem(itemIndex);
  f->ChangeTextStored(value);
  info_->UpdateField(f);
}

// In provider mode a new type means rebuilding the structure, which reads the source again. The
// pipeline is told afterwards, then the hook for descendants runs. Setting the type a field
// already has does nothing.
void TcxCustomDataController::ChangeValueTypeClass(int itemIndex, TcxValueTypeClass value) {
  TcxCustomDataField* f = FieldOfItem(itemIndex);
  if (f->ValueTypeClass() == value) return;
  f->ChangeValueTypeClass(value);
  if (IsProviderMode()) UpdateStructure();
  info_->UpdateField(f);
  ItemValueTypeClassChanged(itemIndex);
}

// Asks each item for its ID in item order; the first match is the answer, and null means there is
// none.
TObject* TcxCustomDataController::FindItemByID(int id) {
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItemID(GetItem(i)) == id) return GetItem(i);
  return nullptr;
}

TObject* TcxCustomDataController::FindItemByName(const String& name) {
  for (int i = 0; i < GetItemCount(); ++i)
    if (SameText(GetItemName(GetItem(i)), name)) return GetItem(i);
  return nullptr;
}

String TcxCustomDataController::GetItemName(TObject* item) {
  auto* c = dynamic_cast<TComponent*>(item);
  return c ? c->Name() : String();
}

void TcxCustomDataController::ComponentRemoved(TComponent* component) { fields_->ComponentRemoved(component); }

// Clears what the controller and its parts hold on a field that is leaving. While the controller
// is destroyed the pointers are simply dropped; otherwise the incremental filter, the search and
// the summary sorting are ended properly, which changes what is shown. The null tests matter in
// the destructor, where some parts are released before the fields.
void TcxCustomDataController::FieldRemoved(TcxCustomDataField* field) {
  if (field == recordHandlesField_) recordHandlesField_ = nullptr;
  if (relations_) relations_->FieldRemoved(field);
  for (auto* f : filters_) f->RemoveField(field);
  if (filter_) filter_->RemoveField(field);
  if (summary_) summary_->DropFieldItems(field);
  if (field == incrementalFilterField_) {
    if (destroying_)
      incrementalFilterField_ = nullptr;
    else
      ResetIncrementalFilter();
  }
  if (field == incrementalSearchField_) {
    if (search_ && !destroying_) search_->Cancel();
    incrementalSearchField_ = nullptr;
  }
  if (field == sortingBySummaryField_) {
    if (destroying_)
      sortingBySummaryField_ = nullptr;
    else
      SetSortingBySummaryDataItemIndex(-1);
  }
  if (info_) info_->RemoveField(field);
}

// =============================================================================================
// Brackets and change delivery

void TcxCustomDataController::EndInfoUpdate() {
  // Handlers run by the changes may free the controller. The hold and the in-use mark keep its
  // memory valid until this method returns. The unlock itself may free it too, so that is tested
  // before the changes are looked at. Inside an outer bracket CheckChanges finds the lock still
  // set and leaves.
  TFreeHold hold;
  TInUse use(this);
  info_->Unlock();
  if (!IsFreed()) CheckChanges();
}

// A field update asked for inside the bracket was only noted by UpdateData; the last end carries
// it out once, however often it was asked for.
void TcxCustomDataController::EndUpdateFields() {
  if (--updateFieldsLockCount_ == 0 && updateFieldsPending_) {
    updateFieldsPending_ = false;
    LayoutChanged(1);
  }
}

// Brackets a deletion so that focus and selection can be found again by record keys. Calls nest
// and only the outermost saves. The update begun here stays open until EndKeepState.
void TcxCustomDataController::BeginKeepState() {
  if (keptStateLockCount_++ == 0) {
    BeginUpdate();
    keptState_ = MakeOwned<TcxSaveObject>();
    if (!destroying_ && HasRecordKeys()) keptState_->SaveFrom(this);
  }
}

// Restores what BeginKeepState saved. Without record keys nothing was saved, so the selection and
// the bookmark are only checked against the records left. The saved state is let go before the
// update ends, and both happen on every way out, the destroying one included.
void TcxCustomDataController::EndKeepState() {
  if (--keptStateLockCount_ != 0) return;
  Finally end{[this] {
    keptState_.reset();
    EndUpdate();
  }};
  if (destroying_) return;
  if (HasRecordKeys())
    keptState_->RestoreTo(this);
  else
    CheckSelectionAndBookmark(-1);
}

void TcxCustomDataController::BeginLocate() {
  ++locateCount_;
  provider_->BeginLocate();
}

void TcxCustomDataController::EndLocate() {
  provider_->EndLocate();
  --locateCount_;
}

bool TcxCustomDataController::IsNotificationLocked() const { return provider_->NotificationLockCount() != 0; }

// The owner's reaction may free the controller (or the owner): a freed controller tells nobody.
// A change round holds the controller as a notice does (TFreeHold, TInUse): inside one, its hold
// is the notice's.
void TcxCustomDataController::NotifyControl(TcxUpdateControlInfo& info) {
  if (IsFreed()) return;
  if (inChangeRound_) {
    NotifyOwner(info);
    return;
  }
  TFreeHold hold;
  TInUse use(this);
  NotifyOwner(info);
}

// The flag's end cannot throw: a catch, which the normal road does not pay for, ends it on the
// other. Inside a change round the controller is held already and tested before each pass: the
// round's notices come here straight.
void TcxCustomDataController::NotifyOwner(TcxUpdateControlInfo& info) {
  inNotifyControl_ = true;
  try {
    UpdateControl(&info);
  } catch (...) {
    inNotifyControl_ = false;
    throw;
  }
  inNotifyControl_ = false;
}

void TcxCustomDataController::UpdateControl(TcxUpdateControlInfo* info) {
  // The handler is handed the info, not the controller: the controller tests itself.
  if (OnUpdateControl && !ActingOnWithdrawn(this, "raises an event")) OnUpdateControl(info);
}

// One round applies the changes asked for: the structure laid out and the records read anew,
// then the changes told. What is asked for while the round runs (the end of an update inside it,
// a load that met records changed by its handlers, a handler the owner ran) is never applied by
// entering the round again: it waits, and the round takes it in its next pass, once. (Entered
// again from the end of each update, a round that asked for another ran out of stack.)
void TcxCustomDataController::CheckChanges() {
  // Four cases leave the changes where they are noted: an open bracket, whose end comes here
  // again; a freed controller, which tells nobody; a round already running, which takes them in
  // its next pass; and a provider whose source is still passing a change on.
  if (info_->LockCount() != 0 || IsFreed() || inChangeRound_ || provider_->ChangesWait()) return;
  TFreeHold hold;
  TInUse use(this);
  // The flag's end cannot throw (see NotifyOwner).
  inChangeRound_ = true;
  try {
    // While the records are loaded or run through further up, a structure change waits for the
    // end of that load or run, which takes it.
    auto recordsInUse = [this] { return loadingRecords_ || info_->InCalculation(); };
    // A structure change that waited for a run over the records counts even when the changes
    // it noted were reported meanwhile (a check from inside the run dispatched them). Each pass
    // starts with the controller tested (above, or after each call out below).
    while (info_->LockCount() == 0 && (!changes_.Empty() || structureChanged_)) {
      if (structureChanged_) {
        // Cleared before the layout, so that finding it set afterwards means a handler asked for
        // another one during this pass.
        structureChanged_ = false;
        readWhole_ = 0;
        LayoutChanged(1);
        if (IsFreed()) break;
        // The records are read again first: the owner is told once, of what it then shows. A
        // pass whose load read the source whole and left it as it read it changed nothing (a
        // handler reported the records changed meanwhile): another would read the same, and the
        // round goes on to tell the owner. A walk its handlers cut short read nothing whole, and
        // is read again.
        if (structureChanged_ && !recordsInUse()) {
          if (readWhole_ == 0 || readWhole_ != provider_->SourceStamp()) continue;
          structureChanged_ = false;
        }
      }
      DispatchChanges();
      if (IsFreed() || recordsInUse()) break;
    }
  } catch (...) {
    inChangeRound_ = false;
    throw;
  }
  inChangeRound_ = false;
}

// Each step tells the owner or runs a handler, which may free the controller: the steps after
// it are not taken then. The round calls it with the controller held and not freed.
void TcxCustomDataController::DispatchChanges() {
  // The noted changes are copied and cleared first. What a handler changes while it is told is
  // then noted afresh and goes into the next pass, not lost with this one.
  const TcxDataControllerChanges c = changes_;
  changes_.Clear();
  if (c.Contains(dccData)) {
    // The description of the change is delivered and let go however the notice ends (see
    // NotifyOwner). The notice is the controller's own, filled in anew each time: a round
    // never tells two at once.
    const Byte kind = DeliveredDataChangeKind(dataChangeKind_, dataChangeItem_, dataChangeRecord_);
    dataChangeKind_ = kind;
    dataChangedInfo_.Kind = kind;
    dataChangedInfo_.ItemIndex = dataChangeItem_;
    dataChangedInfo_.RecordIndex = dataChangeRecord_;
    try {
      NotifyOwner(dataChangedInfo_);
      // Nobody else to tell (the usual case): no call.
      if (DataChangeHeard()) DoDataChanged();
    } catch (...) {
      ResetDataChangeInfo();
      throw;
    }
    ResetDataChangeInfo();
  } else if (c.Contains(dccLayout) || c.Contains(dccDetail) || c.Contains(dccExpanding)) {
    // The three notices exclude each other from wide to narrow: a data change covers a layout
    // change, and that covers the update of a single record. Focus, selection, search and bookmark
    // are told in addition.
    TcxLayoutChangedInfo info;
    NotifyControl(info);
  } else if (c.Contains(dccUpdateRecord)) {
    TcxUpdateRecordInfo info(FocusedRecordIndex());
    NotifyControl(info);
    if (IsFreed()) return;
    search_->Cancel();
  }
  if (IsFreed()) return;
  if (c.Contains(dccFocus)) NotifyFocusChanged();
  if (IsFreed()) return;
  if (c.Contains(dccSelection)) NotifySelectionChanged();
  if (IsFreed()) return;
  if (c.Contains(dccSearch)) {
    TcxSearchChangedInfo info;
    NotifyControl(info);
  }
  if (c.Contains(dccBookmark)) {
    TcxBookmarkChangedInfo info;
    NotifyControl(info);
  }
  if (IsFreed()) return;
  // Whether the owner is being read matters to the grouping and sorting events alone.
  const bool ordering = c.Contains(dccGrouping) || c.Contains(dccSorting);
  const bool reading = ordering && owner_ && owner_->ComponentState().Contains(csReading);
  if (c.Contains(dccDetailData) && DetailMode() == 2)
    if (TcxCustomDataController* pattern = GetPatternDataController()) pattern->CheckFocusing();
  if (IsFreed() || !ordering) return;
  if (c.Contains(dccGrouping) && !reading && OnGroupingChanged) OnGroupingChanged(this);
  if (IsFreed()) return;
  if (c.Contains(dccSorting) && !reading && !inSortingChangedEvent_ && OnSortingChanged) {
    // While the handler runs, a check of changes from inside it must not call the handler again
    // for the sorting it sets itself.
    inSortingChangedEvent_ = true;
    Finally f{[this] { inSortingChangedEvent_ = false; }};
    OnSortingChanged(this);
    // A sort its handler changed is part of the change it was told of: not told again.
    if (!IsFreed()) changes_.Exclude(dccSorting);
  }
}

// dataChangeSet_ is what says that a change is pending. With it off, DataChanged takes the next
// change as it comes instead of merging it with the values left here.
void TcxCustomDataController::ResetDataChangeInfo() {
  dataChangeKind_ = dckAll;
  dataChangeItem_ = -1;
  dataChangeRecord_ = -1;
  dataChangeSet_ = false;
}

bool TcxCustomDataController::IsNewItemRecord(int recordIndex) {
  return useNewItemRowForEditing_ && newItemRecordIndex_ != 0 && recordIndex == newItemRecordIndex_;
}

void TcxCustomDataController::DoDataChanged() {
  // Nobody to tell (the usual case) is asked first: it reads three members.
  if (!DataChangeHeard() || IsDestroying()) return;
  // While the owner loads, the event waits; DoPendingNotifications raises it afterwards, once for
  // all changes met in between.
  if (IsLoading()) {
    dataChangedPending_ = true;
    return;
  }
  dataChangedPending_ = false;
  if (!IsPattern()) {
    // The record event is for changes of a known record. Records added or deleted, or a change of
    // everything, raise only the general event.
    if (dataChangeKind_ < dckAdded && (dataChangeRecord_ != -1 || IsNewItemRecord(dataChangeRecord_)) &&
        OnRecordChanged)
      OnRecordChanged(this, dataChangeRecord_, dataChangeItem_);
    if (IsFreed()) return;
    if (OnDataChanged) OnDataChanged(this);
    if (IsFreed()) return;
  }
  if (!(IsGridMode() && provider_->LocateCount() != 0)) {
    // The run is over a copy, because a handler may add or remove listeners. Such a change counts
    // from the next data change on.
    auto listeners = dataChangedListeners_;
    for (auto& l : listeners) {
      l.Handler(this);
      if (IsFreed()) return;
    }
  }
}

void TcxCustomDataController::AddDataChangedListener(TObject* object, const TcxSenderEvent& handler) {
  dataChangedListeners_.push_back({object, handler});
}

// Takes out the first entry of the object. An object that was added twice needs two calls.
void TcxCustomDataController::RemoveDataChangedListener(TObject* object) {
  for (auto it = dataChangedListeners_.begin(); it != dataChangedListeners_.end(); ++it)
    if (it->Object == object) {
      dataChangedListeners_.erase(it);
      return;
    }
}

// Widens a change that does not say enough about itself. A value change without an item becomes a
// record change, and a record change without a record becomes a change of everything. So value,
// -1, 5 is told as a change of record 5, and value, -1, -1 goes through both steps.
Byte TcxCustomDataController::DeliveredDataChangeKind(Byte kind, int itemIndex, int recordIndex) {
  if (kind == dckValue && itemIndex == -1) kind = dckRecord;
  if (kind < dckAdded && recordIndex == -1 && !IsNewItemRecord(recordIndex)) kind = dckAll;
  return kind;
}

// The entry for every change of data. It merges the change into the pending description, then has
// the records read again or the rows computed anew. The owner hears of it later, when CheckChanges
// dispatches.
void TcxCustomDataController::DataChanged(Byte kind, int itemIndex, int recordIndex) {
  ++dataGeneration_;
  // A master's deletion applied in place keeps the details of its own run only, not those of a
  // handler's change inside it.
  detailsKeptInPlace_ = false;
  // Merge the new change into the pending description, which never names less than what
  // changed (an owner may refresh only what it names): values of one item of one record stay
  // a value change, other values of that record make a record change, which further values
  // of it leave as it is; a change of another record or of an unknown one makes a change of
  // everything, until it is delivered. A pending change of several records (added, deleted)
  // stays that wide when changes of single records follow; added and deleted are everything.
  Byte merged = kind;
  // Traced through: a pending value of item 2 in record 5, followed by item 3 of record 5, becomes
  // a change of record 5 with item -1; a change of record 6 after that makes it everything. Added
  // followed by a value change stays added; added followed by deleted becomes everything.
  if (dataChangeSet_) {
    const Byte pending = DeliveredDataChangeKind(dataChangeKind_, dataChangeItem_, dataChangeRecord_);
    if (pending == dckAll || kind == dckAll) {
      merged = dckAll;
    } else if (pending >= dckAdded || kind >= dckAdded) {
      merged = (kind < dckAdded || kind == pending) ? pending : Byte(dckAll);
    } else if (recordIndex != dataChangeRecord_) {
      merged = dckAll;
    } else if (pending == dckValue && kind == dckValue && itemIndex == dataChangeItem_) {
      merged = dckValue;
    } else {
      merged = dckRecord;
      itemIndex = -1;
    }
  }
  dataChangeKind_ = merged;
  const bool wide = merged == dckAdded || merged == dckDeleted;
  // Added and deleted concern several records, so no item or record is named, even if the last
  // change merged in had one.
  dataChangeItem_ = wide ? -1 : itemIndex;
  dataChangeRecord_ = wide ? -1 : recordIndex;
  dataChangeSet_ = true;
  if (kind >= dckAdded) info_->RecordsChangedInRun();
  // A change of everything takes the road that may read the source again. The narrower ones know
  // that the stored records are right and only compute the rows anew.
  if (kind == dckAll) {
    UpdateData(false);
  } else {
    if (kind == dckAdded || kind == dckDeleted) info_->FocusedRecordChanged(false);
    info_->RefreshRecords();
  }
  CheckMasterHasChildren();
}

// Compares the focus with the one last reported. The row notice goes out only if the row differs.
// The record notice goes out whenever either side has a record or the new-item row was left, even
// when the record is the same. The reported state is updated last, so both notices can still give
// the old values.
void TcxCustomDataController::NotifyFocusChanged() {
  TcxDataFocusingInfo& cur = info_->FocusingInfo();
  if (reportedFocus_.RowIndex != cur.RowIndex) {
    TcxFocusedRowChangedInfo info(cur.RowIndex, reportedFocus_.RowIndex);
    NotifyControl(info);
  }
  if (reportedFocus_.RecordIndex >= 0 || cur.RecordIndex >= 0 || reportedFocus_.PrevNewItemRowFocused) {
    TcxFocusedRecordChangedInfo info(reportedFocus_.RecordIndex, cur.RecordIndex, cur.RowIndex, reportedFocus_.RowIndex,
                                     reportedFocus_.PrevNewItemRowFocused);
    NotifyControl(info);
    search_->Cancel();
  }
  reportedFocus_.CopyFrom(cur);
}

// Names the rows to refresh if at most one row was selected before and at most one is now: from
// row 3 to row 7 gives 3 and 7, and row 3 selected again gives 3 once. After a larger selection on
// either side the list stays empty.
void TcxCustomDataController::NotifySelectionChanged() {
  int count = CountSelectedRows();
  selectedCount_ = count;
  TcxSelectionChangedInfo info;
  if (count <= 1) {
    selectedRow_ = count == 1 ? GetSelectedRowIndex(0) : -1;
    if (prevSelectedCount_ <= 1) {
      int a = prevSelectedCount_ == 1 ? prevSelectedRow_ : -1;
      if (a != -1) info.RowIndexes.push_back(a);
      if (selectedRow_ != -1 && selectedRow_ != a) info.RowIndexes.push_back(selectedRow_);
    }
  }
  // Remembered before the owner is told: a handler that changes the selection again is compared
  // with this state, not with the one before.
  prevSelectedCount_ = selectedCount_;
  prevSelectedRow_ = selectedRow_;
  NotifyControl(info);
}

// After the rows were computed anew, as by a filter, the remembered row index may stand for
// another row. It is read again, so that the next selection notice names the right one. With no
// row or several remembered there is no index to correct.
void TcxCustomDataController::UpdatePrevSelectionInfo() {
  if (prevSelectedCount_ != 1) return;
  prevSelectedCount_ = CountSelectedRows();
  prevSelectedRow_ = prevSelectedCount_ >= 1 ? GetSelectedRowIndex(0) : -1;
}

// Called when the owner has finished loading: raises the events that were held back meanwhile.
void TcxCustomDataController::DoPendingNotifications() {
  if (dataChangedPending_) DoDataChanged();
  if (afterSummaryPending_) summary_->DoAfterSummary();
}

void TcxCustomDataController::NotifyGroupingChanging() {
  TcxGroupingChangingInfo info;
  NotifyControl(info);
}

// Freed (itself or its owner) while code under way still uses it: it acts as it does while
// being destroyed, and tells nobody of changes any more.
bool TcxCustomDataController::IsDestroying() const {
  return destroying_ || IsFreed() || (owner_ && owner_->ComponentState().Contains(csDestroying));
}

bool TcxCustomDataController::IsLoading() const { return owner_ && owner_->ComponentState().Contains(csLoading); }

// =============================================================================================
// Structure and loading

void TcxCustomDataController::ActiveChanged(bool active) {
  ++dataGeneration_;
  active_ = active;
  // Opened, closed or switched while the items are updated (by a handler that ran as the
  // update's load ended): never part of that update, which read the records before. They are
  // read anew when it is over.
  if (updatingItems_) {
    RecordsChangedMeanwhile();
    return;
  }
  UpdateItems(provider_->IsDataAvailable());
  CheckMasterHasChildren();
}

void TcxCustomDataController::LayoutChanged(int) { UpdateItems(provider_->IsDataAvailable()); }

void TcxCustomDataController::UpdateItems(bool updateFields) {
  ++dataGeneration_;
  // A handler the load ran changed the structure or the data again: the update goes on with
  // what it has, and the change is applied when it is over. (The update's own field changes
  // come here too, and are part of it.)
  if (updatingItems_) {
    if (loadingRecords_) RecordsChangedMeanwhile();
    return;
  }
  updatingItems_ = true;
  Finally f{[this] { updatingItems_ = false; }};
  // Inside a bracket the rebuild is noted for CheckChanges. UpdateData still runs below, but finds
  // the note and leaves out clearing and loading the records.
  if (info_->LockCount() != 0) structureChanged_ = true;
  if (IsStructureRecreated()) UpdateData(updateFields);
}

// Only notes that the structure has to be read again. The layout change is added so that
// CheckChanges has a reason to run and the owner is told afterwards.
void TcxCustomDataController::RecordsChangedMeanwhile() {
  ++dataGeneration_;
  structureChanged_ = true;
  changes_ += dccLayout;
}

// Makes the pending description as wide as it can be, so that whatever is merged in later stays a
// change of everything. Nothing is read or computed here.
void TcxCustomDataController::NoteEverythingChanged() {
  ++dataGeneration_;
  dataChangeKind_ = dckAll;
  dataChangeItem_ = -1;
  dataChangeRecord_ = -1;
  dataChangeSet_ = true;
}

void TcxCustomDataController::UpdateData(bool updateFields) {
  // A change of the data reached the controller while its records are in use: its pipeline runs
  // over them (a compare, filter or summary handler changed the data set) or they are being
  // loaded (a handler the load ran did). The run or the load goes on with the records it has,
  // which are read anew when it is over (CheckChanges).
  // Likewise while the source's links hear of a change this controller's link has not heard of:
  // the records are read once they all have (CheckChanges).
  if (info_->InCalculation() || loadingRecords_ || provider_->ChangesWait()) {
    RecordsChangedMeanwhile();
    return;
  }
  BeginUpdate();
  // Both flags are dropped before EndUpdate, because that may start a change round which lays out
  // the structure itself; with updatingItems_ still set, UpdateItems would turn it away.
  Finally end{[this] {
    updatingItems_ = false;
    structureRecreated_ = false;
    EndUpdate();
  }};
  if (IsStructureRecreated()) {
    if (updateFields || provider_->IsStructureAvailable()) {
      // Three cases: inside a field bracket the update is noted for EndUpdateFields, during an
      // update of grid mode it is left out, and otherwise the fields are brought up to date now,
      // before records are loaded into them.
      if (updateFieldsLockCount_ > 0)
        updateFieldsPending_ = true;
      else if (!provider_->IsGridModeUpdating())
        UpdateFields();
    }
    // A noted structure change means the records will be read by the change round; loading them
    // here as well would read them twice.
    if (!structureChanged_) ClearData();
  }
  info_->RefreshRecords();
}

// Updates every field once, although an update may destroy fields. After a removal places have
// shifted and even f may be gone, so the pass starts from the front and the processed marks skip
// what is done. The field whose update caused it is not marked and is updated again if it is still
// there.
void TcxCustomDataController::UpdateFields() {
  for (int i = 0; i < fields_->Count(); ++i) fields_->Items(i)->SetProcessed(false);
  bool restart = true;
  while (restart) {
    restart = false;
    for (int i = 0; i < fields_->Count(); ++i) {
      TcxCustomDataField* f = fields_->Items(i);
      if (f->Processed()) continue;
      fields_->SetFieldDestroyed(false);
      UpdateField(f);
      if (fields_->FieldDestroyed()) {
        restart = true;
        break;
      }
      f->SetProcessed(true);
    }
  }
}

// Rebuilds the controller for its present kind of source: ends the edit, clears what no longer
// applies, makes or removes the handles field and has the layout done. The whole runs in one
// update bracket, so the owner sees only the result.
void TcxCustomDataController::UpdateStructure() {
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  provider_->ResetEditing();
  // Values in unbound storage belong to the controller alone and survive a rebuild. They are
  // cleared only when a custom source has just been taken away, since the records were the
  // source's then.
  if (!IsUnboundStorage() || (inSetCustomDataSource_ && provider_->CustomDataSource() == nullptr))
    storage_->ClearAll(false);
  ClearBookmark();
  CheckSelectionAndBookmark(-1);
  storage_->SetInRecordValuesOnly(IsProviderMode() || IsGridMode());
  UpdateUseRecordIDs();
  if (provider_->CustomDataSource() == nullptr) {
    // The handles field exists only with a custom source. Its destructor reaches FieldRemoved,
    // which sets recordHandlesField_ to null.
    if (recordHandlesField_ != nullptr) delete recordHandlesField_;
  } else if (recordHandlesField_ == nullptr) {
    recordHandlesField_ = CreateInternalField();
    recordHandlesField_->ChangeValueTypeClass(TcxIntegerValueType::Class());
  }
  // Makes IsStructureRecreated true for a controller without a source, so that the layout below
  // does the full update this once; UpdateData resets it.
  structureRecreated_ = true;
  LayoutChanged(2);
}

bool TcxCustomDataController::IsStructureRecreated() { return IsProviderMode() || structureRecreated_; }

bool TcxCustomDataController::IsProviderMode() const { return provider_ && provider_->CustomDataSource() != nullptr; }

bool TcxCustomDataController::IsUnboundStorage() {
  return provider_->IsCustomDataSourceSupported() && provider_->CustomDataSource() == nullptr;
}

void TcxCustomDataController::UpdateUseRecordIDs() { storage_->SetRecordIDsUsed(IsUnboundStorage() && NeedsRecordIDs()); }

// Empties the storage and fills it from the provider. During a smart load the records already
// taken stay. A pattern controller loads no records, though its selection and focus are checked.
// The flag around the checks marks them as part of the load.
void TcxCustomDataController::ClearData() {
  if (!(IsSmartLoad() && inSmartLoad_)) storage_->ClearAll(provider_->DataChangedLocked());
  if (provider_->IsDataAvailable() && !IsSmartLoad()) {
    if (!IsPattern()) LoadRecordsFromProvider();
    inLoadStorage_ = true;
    Finally f{[this] { inLoadStorage_ = false; }};
    CheckSelectionAndBookmark(-1);
    CheckFocusing();
  }
  Change({dccData});
  // The load read whatever the provider was told of while it walked the records.
  provider_->ForgetChangeWhileLocked();
  DataLoaded();
}

void TcxCustomDataController::DataLoaded() {
  // Only noted here; DispatchChanges then has the pattern controller check its focus.
  if (DetailMode() == 2) changes_ += dccDetailData;
  // A walk that cancelled the data set's pending insert or edit held the lock when the data
  // set reported it: that change reaches this controller now that the walk is over.
  if (provider_->ChangedWhileLocked() && provider_->NotificationLockCount() == 0) {
    provider_->ForgetChangeWhileLocked();
    DataChanged(dckAll, -1, -1);
  }
  DoDataLoaded();
}

// Reads the records in one of three ways: grid mode fills a buffer, provider mode takes only the
// handles, and otherwise each record of the data set is copied into the storage through a reader.
// Notifications are locked during the walk, as moving through a data set would otherwise report
// changes of its own.
void TcxCustomDataController::LoadRecordsFromProvider() {
  TcxCustomDataProvider* p = provider_.get();
  if (p->IsGridMode()) {
    storage_->StartLoad();
    Finally f{[this] { storage_->FinishLoad(); }};
    p->LoadGridModeBuffer();
    return;
  }
  p->LockNotification();
  Finally unlock{[p] { p->UnlockNotification(); }};
  p->BeginLoad();
  p->First();
  // Positioning on the first record may have made the provider create its fields again. They must
  // be updated before any value is loaded through them.
  if (p->RecreatedFields()) UpdateFields();
  if (IsProviderMode()) {
    p->LoadRecordHandles();
  } else {
    TOwnedPtr<TcxValueDefReader> reader = p->CreateValueDefReader();
    while (!p->IsEOF()) {
      int r = storage_->AddRecord();
      storage_->LoadRecordFromReader(r, reader.get());
      RecordAppended(r);
      p->Next();
    }
  }
  storageLoaded_ = p->Activating();
  p->EndLoad();
}

void TcxCustomDataController::ClearInternalRecordsHandler() {
  provider_->SetSavedRecordIndex(0);
  newItemRecordIndex_ = 0;
}

int TcxCustomDataController::NewInternalRecord() {
  // Internal records count down from -1, but -1 means "no record" everywhere: the slot -1 is
  // taken by an empty placeholder so that no real internal record ever gets that index.
  int r = storage_->NewInternalRecord();
  while (r == -1) r = storage_->NewInternalRecord();
  return r;
}

// While a locate sets the focus itself, the check would work against it and is left out.
void TcxCustomDataController::CheckFocusing() {
  if (!(locateCount_ != 0 && info_->focusing_)) info_->CheckFocusingRecord();
}

// A pending edit is cancelled before the rows are computed, because its record may no longer be
// among them. Once the new rows stand, the bookmark and the remembered selection are brought in
// line with them.
void TcxCustomDataController::FilterChanged() {
  focusCheckAfterFilter_ = true;
  Cancel();
  Refresh();
  CheckBookmarkValid(-1);
  UpdatePrevSelectionInfo();
}

void TcxCustomDataController::SummaryChanged(bool redrawOnly) { info_->SummaryChanged(redrawOnly); }

void TcxCustomDataController::Refresh() {
  BeginInfoUpdate();
  Finally end{[this] { EndInfoUpdate(); }};
  info_->RefreshRecords();
}

// -1 stands for any item and refreshes in every case. The result says whether the rows were
// computed anew, so the caller need not do it again.
bool TcxCustomDataController::RefreshIfSorted(int itemIndex) {
  if (itemIndex != -1 && ItemSortOrder(itemIndex) == soNone) return false;
  Refresh();
  return true;
}

// Makes a further filter beside the controller's own. The controller owns it until DestroyFilter
// or its own end, and tells it about removed fields.
TcxDataFilterCriteria* TcxCustomDataController::CreateFilter() {
  auto* f = CreateFilterCriteria();
  filters_.push_back(f);
  return f;
}

// A filter that is not in the list is ignored, so one already destroyed through here is not
// deleted twice.
void TcxCustomDataController::DestroyFilter(TcxDataFilterCriteria* filter) {
  auto it = std::find(filters_.begin(), filters_.end(), filter);
  if (it == filters_.end()) return;
  filters_.erase(it);
  delete filter;
}

KORVAN_IMPLEMENT_CLASS(TcxCustomDataProvider)
KORVAN_IMPLEMENT_CLASS(TcxDataSelection)
KORVAN_IMPLEMENT_CLASS(TcxDataFilterCriteria)
KORVAN_IMPLEMENT_CLASS(TcxDataControllerSearch)

TClass TcxCustomDataController::GetDataProviderClass() const { return TcxCustomDataProvider::StaticClass(); }
TClass TcxCustomDataController::GetDataSelectionClass() const { return TcxDataSelection::StaticClass(); }
TClass TcxCustomDataController::GetFilterCriteriaClass() const { return TcxDataFilterCriteria::StaticClass(); }
TClass TcxCustomDataController::GetSearchClass() const { return TcxDataControllerSearch::StaticClass(); }

// The object is made through the class reference, with the controller as its argument. The cast is
// unchecked: an override of GetFilterCriteriaClass has to name a class derived from
// TcxDataFilterCriteria. The three methods below work in the same way.
TcxDataFilterCriteria* TcxCustomDataController::CreateFilterCriteria() {
  return static_cast<TcxDataFilterCriteria*>(GetFilterCriteriaClass()->Create(this));
}
TcxCustomDataProvider* TcxCustomDataController::CreateDataProvider() {
  return static_cast<TcxCustomDataProvider*>(GetDataProviderClass()->Create(this));
}
TcxDataSelection* TcxCustomDataController::CreateDataSelection() {
  return static_cast<TcxDataSelection*>(GetDataSelectionClass()->Create(this));
}
TcxDataControllerSearch* TcxCustomDataController::CreateSearch() {
  return static_cast<TcxDataControllerSearch*>(GetSearchClass()->Create(this));
}

void TcxCustomDataController::BeginDataLoad() { provider_->BeginLoad(); }
void TcxCustomDataController::EndDataLoad() { provider_->EndLoad(); }

void TcxCustomDataController::CheckSelectionAndBookmark(int recordIndex) {
  info_->CheckSelection();
  CheckBookmarkValid(recordIndex);
}

// Ends the edit when its record was removed or its index no longer holds. Given a record index,
// the edit ends if that record is the edited one or lies before it, since the edited one has
// moved. With -1 only the range counts: editing record 4 ends when three records are left.
void TcxCustomDataController::CheckEditingRecordDeleted(int recordIndex) {
  int e = provider_->EditingRecordIndex();
  if ((recordIndex >= 0 && recordIndex <= e) || (e != cxNullEditingRecordIndex && e >= GetRecordCount()))
    provider_->ResetEditing();
}

void TcxCustomDataController::RecordAppended(int recordIndex) { provider_->RecordAppended(recordIndex); }

// =============================================================================================
// Events

void TcxCustomDataController::DoAfterCancel() {
  if (OnAfterCancel) OnAfterCancel(this);
}
void TcxCustomDataController::DoAfterDelete() {
  if (OnAfterDelete) OnAfterDelete(this);
}
void TcxCustomDataController::DoAfterInsert() {
  if (OnAfterInsert) OnAfterInsert(this);
}
void TcxCustomDataController::DoAfterPost() {
  if (OnAfterPost) OnAfterPost(this);
}
void TcxCustomDataController::DoBeforeCancel() {
  if (OnBeforeCancel) OnBeforeCancel(this);
}
void TcxCustomDataController::DoBeforeDelete(int recordIndex) {
  if (OnBeforeDelete) OnBeforeDelete(this, recordIndex);
}
void TcxCustomDataController::DoBeforeInsert() {
  if (OnBeforeInsert) OnBeforeInsert(this);
}
void TcxCustomDataController::DoBeforePost() {
  if (OnBeforePost) OnBeforePost(this);
}
// Without a handler every record is accepted; a handler starts from accept and refuses by setting
// it to false.
bool TcxCustomDataController::DoFilterRecord(int recordIndex) {
  bool accept = true;
  if (OnFilterRecord_) OnFilterRecord_(this, recordIndex, accept);
  return accept;
}
void TcxCustomDataController::DoNewRecord(int recordIndex) {
  if (OnNewRecord) OnNewRecord(this, recordIndex);
}
bool TcxCustomDataController::DoDetailExpandingOrCollapsing(int recordIndex, bool expanding) {
  bool allow = true;
  if (expanding && OnDetailExpanding) OnDetailExpanding(this, recordIndex, allow);
  if (!expanding && OnDetailCollapsing) OnDetailCollapsing(this, recordIndex, allow);
  return allow;
}

// =============================================================================================
// Values and records

void TcxCustomDataController::CheckRecordRange(int recordIndex) {
  if (!IsRecordInRange(recordIndex)) cxDataControllerError(cxSDataRecordIndexError);
}

bool TcxCustomDataController::IsRecordInRange(int recordIndex) {
  // Makes the new-item record if there is none yet, so that its index can be compared below. A
  // range check may thus add an internal record to the storage.
  GetNewItemRecordIndex();
  return (recordIndex >= 0 && recordIndex < GetRecordCount()) || recordIndex == newItemRecordIndex_ ||
         (recordIndex != -1 && recordIndex == provider_->SavedRecordIndex());
}

// The record is made on first use; 0 marks that there is none. ResetEditing removes it after an
// edit, so the index may differ from one call to a later one and should be asked for, not kept.
int TcxCustomDataController::GetNewItemRecordIndex() {
  if (newItemRecordIndex_ == 0) newItemRecordIndex_ = NewInternalRecord();
  return newItemRecordIndex_;
}

int TcxCustomDataController::GetRecordCount() const { return storage_->RecordsCount(); }

// An internal field counts as the provider's when it refers to an external one, because it then
// shows that field's value. The record handles field has no reference, so its values come from the
// storage.
bool TcxCustomDataController::IsProviderField(TcxCustomDataField* field) {
  if (!field->IsInternal()) return true;
  return field->ReferenceField() != nullptr && !field->ReferenceField()->IsInternal();
}

// Chooses where a value comes from: the custom source for its own records and fields, the data
// set's buffer in grid mode, and otherwise the storage. Negative indexes, which are internal
// records, are in the storage even in provider mode.
Variant TcxCustomDataController::GetValueByField(int recordIndex, TcxCustomDataField* field) {
  if (IsProviderMode() && recordIndex >= 0 && IsProviderField(field))
    return provider_->GetRecordValue(recordIndex, field);
  return GetStoredValue(recordIndex, field);
}

Variant TcxCustomDataController::GetStoredValue(int recordIndex, TcxCustomDataField* field) {
  if (IsGridMode() && IsProviderField(field)) return provider_->GetGridModeValue(recordIndex, field);
  TcxValueDef* def = field->ValueDef();
  return def ? storage_->RecordValue(recordIndex, def) : Null();
}

Variant TcxCustomDataController::GetValue(int recordIndex, int itemIndex) {
  CheckRecordRange(recordIndex);
  return GetValueByField(recordIndex, FieldOfItem(itemIndex));
}

String TcxCustomDataController::GetDisplayText(int recordIndex, int itemIndex) {
  CheckRecordRange(recordIndex);
  return GetDisplayTextByField(recordIndex, FieldOfItem(itemIndex));
}

String TcxCustomDataController::GetDisplayTextByField(int recordIndex, TcxCustomDataField* field) {
  if (IsProviderMode() && recordIndex >= 0 && IsProviderField(field))
    return provider_->GetDisplayText(recordIndex, field);
  if (IsGridMode() && IsProviderField(field)) return provider_->GetGridModeDisplayText(recordIndex, field);
  TcxValueDef* def = field->ValueDef();
  return def ? storage_->RecordText(recordIndex, def) : String();
}

// Writes one value and reports a value change. In grid mode it does nothing. A record out of range
// throws, and a field without storage is skipped silently outside provider mode.
void TcxCustomDataController::SetValue(int recordIndex, int itemIndex, const Variant& value) {
  if (IsGridMode()) return;
  CheckRecordRange(recordIndex);
  TcxCustomDataField* f = FieldOfItem(itemIndex);
  if (IsProviderMode() && recordIndex >= 0) {
    provider_->SetValue(recordIndex, f, value);
    DataChanged(dckValue, itemIndex, recordIndex);
  } else if (f->ValueDef() != nullptr) {
    // Prepared while the old value is still stored, so that the run that follows can work from it.
    // If the write fails the preparation is dropped, or the next run would apply a change that did
    // not happen.
    info_->PrepareEditInPlace(recordIndex, f);
    try {
      storage_->SetRecordValue(recordIndex, f->ValueDef(), value);
    } catch (...) {
      info_->DropInPlaceChange();
      throw;
    }
    DataChanged(dckValue, itemIndex, recordIndex);
  }
}

void TcxCustomDataController::SetDisplayText(int recordIndex, int itemIndex, const String& text) {
  if (IsGridMode()) return;
  CheckRecordRange(recordIndex);
  TcxCustomDataField* f = FieldOfItem(itemIndex);
  if (IsProviderMode() && recordIndex >= 0) {
    provider_->SetDisplayText(recordIndex, f, text);
    DataChanged(dckValue, itemIndex, recordIndex);
  } else if (f->ValueDef() != nullptr) {
    storage_->SetRecordText(recordIndex, f->ValueDef(), text);
    DataChanged(dckValue, itemIndex, recordIndex);
  }
}

// A negative count is taken as 0. In provider mode the source changes its own number of records.
// Going from 10 to 6 here removes records 6 to 9 and then checks the selection, the bookmark and
// the edited record before the deletion is reported.
void TcxCustomDataController::SetRecordCount(int count) {
  if (IsGridMode()) return;
  count = std::max(0, count);
  if (IsProviderMode()) {
    provider_->SetRecordCount(count);
    return;
  }
  int old = GetRecordCount();
  if (count == old) return;
  CheckRecordsMayChange();
  storage_->ChangeRecordsCount(count);
  CheckSelectionAndBookmark(-1);
  CheckEditingRecordDeleted(-1);
  DataChanged(count > old ? dckAdded : dckDeleted, -1, -1);
}

// The controller's own record IDs come first, then those of a source that supports them. If
// neither exists the result is Null, while an index outside the records throws.
Variant TcxCustomDataController::GetRecordId(int recordIndex) {
  if (recordIndex < 0 || recordIndex >= GetRecordCount()) cxDataControllerError(cxSDataRecordIndexError);
  if (storage_->RecordIDsUsed()) return Variant(Integer(storage_->RecordIDOf(recordIndex)));
  if (IsProviderMode() && provider_->IsRecordIdSupported()) return provider_->GetRecordId(recordIndex);
  return Null();
}

// A running filter, sort or sum goes through the records by index; adding or deleting one from its
// handlers would shift them under it, so the attempt throws.
void TcxCustomDataController::CheckRecordsMayChange() {
  if (info_->InRecordPass())
    throw EListError("Records cannot be added or deleted while the view's records are filtered, sorted or summed");
}

// Adds a record at the end and returns its index, or a negative number if the source gave none.
// Smart loading and a custom source each have a road of their own.
int TcxCustomDataController::AppendRecord() {
  CheckRecordsMayChange();
  if (IsSmartLoad()) return LoadStorage();
  if (IsProviderMode()) return provider_->AppendRecord();
  // Asked before the record exists, with the index it will get: five records make the new one
  // number 5.
  const bool inPlace = info_->PrepareInsertionInPlace(GetRecordCount());
  int r = storage_->AddRecord();
  if (inPlace) info_->AppendedInPlace(r);
  DataChanged(dckAdded, -1, -1);
  return r;
}

int TcxCustomDataController::InsertRecord(int recordIndex) {
  // An index equal to the record count is allowed and appends.
  if (recordIndex < 0 || recordIndex > GetRecordCount()) cxDataControllerError(cxSDataRecordIndexError);
  CheckRecordsMayChange();
  // A smart-loading controller takes its records in the provider's order: it appends.
  if (IsSmartLoad()) return LoadStorage();
  if (IsProviderMode()) return provider_->InsertRecord(recordIndex);
  info_->PrepareInsertionInPlace(recordIndex);
  storage_->InsertRecordAt(recordIndex);
  ShiftDetailsAfterInsert(recordIndex);
  // Record indexes at and after the insertion point moved up by one: so do the selection, the
  // focus, the bookmark and the neighbours of the edited record.
  info_->ShiftRecordIndexes(recordIndex, +1);
  // With the bookmark on record 4, inserting at 2 or at 4 moves it to 5, while inserting at 5
  // leaves it, because its record has not moved.
  if (bookmarkRecordIndex_ >= recordIndex) ++bookmarkRecordIndex_;
  DataChanged(dckAdded, -1, -1);
  return recordIndex;
}

void TcxCustomDataController::DeleteStorageRecord(int recordIndex) {
  if (IsProviderMode()) provider_->DeleteRecord(recordIndex);
  storage_->RemoveRecord(recordIndex);
}

// Takes one record from the provider into the storage and reports it. The earlier value of the
// flag is restored at the end, not just cleared, so that a nested call does not end the smart load
// around it.
int TcxCustomDataController::LoadStorage() {
  bool wasInSmartLoad = inSmartLoad_;
  inSmartLoad_ = true;
  Finally done{[this, wasInSmartLoad] { inSmartLoad_ = wasInSmartLoad; }};
  int r;
  if (IsProviderMode()) {
    int handle = provider_->AppendSourceRecord();
    r = handle < 0 ? -1 : AppendRecordFromReader(nullptr, handle);
  } else {
    TOwnedPtr<TcxValueDefReader> reader = provider_->CreateValueDefReader();
    r = AppendRecordFromReader(reader.get());
  }
  // The pipeline must see the new record in both modes, or it stays out of the rows.
  if (r >= 0) DataChanged(dckAdded, -1, -1);
  return r;
}

// Brackets the reading of many records: the storage is in its loading state, and a single change
// is reported for all of them at the end.
void TcxCustomDataController::BeginReadRecords() {
  if (readRecordsLockCount_++ != 0) return;
  BeginUpdate();
  readRecordsAppended_ = false;
  storage_->StartLoad();
}

void TcxCustomDataController::EndReadRecords() {
  // An end without a beginning is ignored. Only the outermost end closes the load, and it reports
  // records only if some were appended.
  if (readRecordsLockCount_ == 0 || --readRecordsLockCount_ != 0) return;
  Finally end{[this] { EndUpdate(); }};
  storage_->FinishLoad();
  if (readRecordsAppended_) {
    readRecordsAppended_ = false;
    DataChanged(dckAdded, -1, -1);
  }
}

// Adds a record and fills it from the reader, or by its handle in provider mode; a null reader
// leaves it empty. The change is not reported here: LoadStorage does that for its record and
// EndReadRecords for a whole batch, which is what readRecordsAppended_ is for.
int TcxCustomDataController::AppendRecordFromReader(TcxValueDefReader* reader, int recordHandle) {
  int r;
  if (IsProviderMode()) {
    // A record of the source is known only by its handle: without one nothing is added.
    r = recordHandle < 0 ? -1 : provider_->AddRecordFromSource(recordHandle);
    if (r < 0) return -1;
  } else {
    r = storage_->AddRecord();
    if (reader != nullptr) storage_->LoadRecordFromReader(r, reader);
  }
  RecordAppended(r);
  if (readRecordsLockCount_ != 0) readRecordsAppended_ = true;
  return r;
}

// Deletes a record in one of four ways: during a smart load from the storage without any notice,
// in provider mode through the source, for a negative index as an internal record, and otherwise
// from the controller's own storage with everything that holds indexes moved along.
void TcxCustomDataController::DeleteRecord(int recordIndex) {
  CheckRecordRange(recordIndex);
  CheckRecordsMayChange();
  if (IsSmartLoad() && inSmartLoad_) {
    DeleteStorageRecord(recordIndex);
    return;
  }
  // Outside a smart load, an edit of this very record has nothing left to post or restore, so its
  // index is cleared before the record goes.
  if (recordIndex == provider_->EditingRecordIndex()) provider_->SetEditingRecordIndex(cxNullEditingRecordIndex);
  if (IsProviderMode() && recordIndex >= 0) {
    // Without record keys nothing else tells which records moved down: the record indexes held
    // here follow their records as in the controller's own storage. They move first, because
    // the source may reload the records (and check the selection) before it returns.
    bool shift = !HasRecordKeys();
    // Kept for the case that the source refuses. A bookmark on the deleted record is set to -1
    // below and could not be worked out again from that.
    int bookmark = bookmarkRecordIndex_;
    if (shift) {
      if (bookmarkRecordIndex_ == recordIndex) {
        bookmarkRecordIndex_ = -1;
        changes_ += dccBookmark;
      } else if (bookmarkRecordIndex_ > recordIndex) {
        --bookmarkRecordIndex_;
      }
      info_->ShiftRecordIndexes(recordIndex, -1, false);
    }
    try {
      provider_->DeleteRecord(recordIndex);
    } catch (...) {
      // The source still has the record, so the indexes moved ahead of time go back up.
      if (shift) {
        bookmarkRecordIndex_ = bookmark;
        info_->ShiftRecordIndexes(recordIndex, +1, false);
      }
      throw;
    }
    if (shift) info_->RefreshRecords();
    return;
  }
  if (recordIndex < 0) {
    // Internal records are in no row and no selection: removing one shifts nothing and tells
    // nobody.
    storage_->RemoveInternalRecord(recordIndex);
    if (newItemRecordIndex_ == recordIndex) newItemRecordIndex_ = 0;
    return;
  }
  // The run the deletion makes takes the record out of the list and the groups in place when
  // that is what the whole run would give.
  info_->PrepareDeletionInPlace(recordIndex);
  storage_->RemoveRecord(recordIndex);
  ShiftDetailsAfterDelete(recordIndex);
  // The records after the deleted one move down: selection entries, the focus and the
  // bookmark follow their records instead of sliding onto a neighbour.
  if (bookmarkRecordIndex_ == recordIndex) {
    bookmarkRecordIndex_ = -1;
    changes_ += dccBookmark;
  } else if (bookmarkRecordIndex_ > recordIndex) {
    // With the bookmark on record 7, deleting 5 makes it 6, the new index of the same record.
    --bookmarkRecordIndex_;
  }
  info_->ShiftRecordIndexes(recordIndex, -1);
  CheckSelectionAndBookmark(-1);
  DataChanged(dckDeleted, -1, -1);
}

// Copies the values of one record into another, which serves to save a record for Cancel, to
// restore it and to post the new-item row. The storage is written directly, except that a record
// of a custom source is written through the provider.
void TcxCustomDataController::LoadRecord(int sourceRecordIndex, int recordIndex) {
  TcxValueDefs* defs = storage_->ValueDefs();
  for (int i = 0; i < defs->DefCount(); ++i) {
    TcxValueDef* def = defs->DefAt(i);
    auto* field = dynamic_cast<TcxCustomDataField*>(def->LinkedObject());
    // Internal values (record handles, detail objects) belong to their record and are not copied.
    if (field == nullptr || field->IsInternalValue()) continue;
    if (IsProviderMode() && recordIndex >= 0) {
      CopyStoredValue(def, sourceRecordIndex, recordIndex);
    } else {
      storage_->SetRecordValue(recordIndex, def, storage_->RecordValue(sourceRecordIndex, def));
      // The stored text is a part of its own beside the value and has to be copied as well; it
      // goes last, after the value it belongs to.
      if (def->HoldsText()) storage_->SetRecordText(recordIndex, def, storage_->RecordText(sourceRecordIndex, def));
    }
  }
  if (IsProviderMode() && recordIndex >= 0) {
    // Fields without a value definition were not met in the loop above, which runs over the
    // definitions. They still have values in the source and are copied field by field.
    for (int i = 0; i < GetItemCount(); ++i) {
      TcxCustomDataField* f = fields_->Items(i);
      if (f->ValueDef() == nullptr) provider_->SetValue(recordIndex, f, GetValueByField(sourceRecordIndex, f));
    }
  }
  // A negative target is an internal record that no row shows, so filling it is not a change of
  // data. For a real record the report names no record, which widens it to a change of everything.
  if (recordIndex >= 0) DataChanged(dckRecord, -1, -1);
}

// Only external fields go to the source. The text follows the value if the definition keeps one.
void TcxCustomDataController::CopyStoredValue(TcxValueDef* def, int sourceRecord, int destRecord) {
  auto* field = dynamic_cast<TcxCustomDataField*>(def->LinkedObject());
  if (field == nullptr || field->IsInternal()) return;
  provider_->SetValue(destRecord, field, storage_->RecordValue(sourceRecord, def));
  if (def->HoldsText()) provider_->SetDisplayText(destRecord, field, storage_->RecordText(sourceRecord, def));
}

// A field without a value definition has nothing to order by, so all its records count as equal.
int TcxCustomDataController::CompareRecordValues(int record1, int record2, TcxCustomDataField* field) {
  if (field->ValueDef() == nullptr) return 0;
  if (IsProviderMode()) return provider_->CompareRecords(record1, record2, field);
  return storage_->CompareRecordsOn(record1, record2, field->ValueDef());
}

// =============================================================================================
// Rows, focus and navigation

int TcxCustomDataController::RowIndexOfRecord(int recordIndex, bool expand) {
  CheckRecordRange(recordIndex);
  return info_->RowIndexByRecordIndex(recordIndex, expand);
}

// itemIndex goes in and out. On a group row it is replaced by the item grouped at that level. With
// two grouping levels a row of level 0 or 1 is a group row, and a row of level 2 shows the item
// asked for. The new-item row keeps the item in any case.
String TcxCustomDataController::RowDisplayText(const TcxRowInfo& row, int& itemIndex) {
  int levels = groups_->GroupingLevelCount();
  if (!IsNewItemRecord(row.RecordIndex) && row.Level < levels) itemIndex = groups_->ItemIndexOfLevel(row.Level);
  return GetDisplayText(row.RecordIndex, itemIndex);
}

Variant TcxCustomDataController::RowValue(const TcxRowInfo& row, int itemIndex) {
  int levels = groups_->GroupingLevelCount();
  if (!IsNewItemRecord(row.RecordIndex) && row.Level < levels) itemIndex = groups_->ItemIndexOfLevel(row.Level);
  return GetValue(row.RecordIndex, itemIndex);
}

int TcxCustomDataController::GetFocusedRecordIndex() { return info_->FocusedRecordIndex(); }

// In sync mode the data set says which record is focused. Otherwise it is read from the focused
// row, and a row index outside the rows gives -1.
int TcxCustomDataController::GetSyncFocusedRecordIndex() {
  if (provider_->IsActiveDataSet() && provider_->IsSyncMode()) return provider_->GetGridModeFocusedRecordIndex();
  int row = info_->FocusedRowIndex();
  return row >= 0 && row < info_->RowCount() ? info_->RowInfo(row).RecordIndex : -1;
}

// Leaving the edited record posts it first. If posting throws, the exception also stops the move
// of the focus.
bool TcxCustomDataController::CanFocusRecord(int recordIndex) {
  if (!provider_->IsActiveDataSet() && recordIndex != provider_->EditingRecordIndex()) Post();
  return true;
}

// Moving the focus moves the data set, whose handlers may free the controller.
bool TcxCustomDataController::ChangeFocusedRowIndex(int rowIndex) {
  TFreeHold hold;
  TInUse use(this);
  // In sync mode the move needs consent first, but not during an insertion and not when the row
  // stays the same.
  if (provider_->IsSyncMode() && !provider_->InInserting() && rowIndex != FocusedRowIndex() &&
      !CanChangeFocusedRow())
    return false;
  if (IsFreed()) return false;
  // The detail controllers are finished with while the old row still has the focus. After this
  // call and after the focus change the controller may be freed, so that is tested before it is
  // used further.
  if (rowIndex != FocusedRowIndex()) UpdateDetailControllers();
  info_->FocusRow(rowIndex);
  if (IsFreed()) return false;
  int record = FocusedRecordIndex();
  if (provider_->IsSyncMode() && IsDetailFocusSynchronized() && record != -1) {
    // Marks that the details are being focused on behalf of this move, and is cleared however that
    // ends.
    inFocusDetails_ = true;
    Finally reset{[&] { inFocusDetails_ = false; }};
    FocusActiveDetail(record);
  }
  return true;
}

bool TcxCustomDataController::ChangeFocusedRecordIndex(int recordIndex) {
  // -1 is "no record": focusing it takes the focus off every row.
  if (recordIndex == -1) return ChangeFocusedRowIndex(-1);
  return ChangeFocusedRowIndex(RowIndexOfRecord(recordIndex, true));
}

void TcxCustomDataController::CheckFocusedRow() {
  if (FocusedRowIndex() == -1 && !IsNewItemRowEditing()) ChangeFocusedRowIndex(0);
}

// The record shown in the last row, which is not the highest record index: rows showing records 4,
// 0 and 2 give 2. Without rows it is -1.
int TcxCustomDataController::LastRecordIndex() {
  int n = RowCount();
  return n == 0 ? -1 : RowInfoAt(n - 1).RecordIndex;
}

// Moves the focus after a deletion to the record noted by SaveNearestRecord. If none was noted,
// the last row is taken, but only outside a bracket and when nothing has the focus. A noted index
// past the last record is ignored.
void TcxCustomDataController::FocusNearestRecord() {
  if (nearestRecordIndex_ == -1) {
    if (info_->LockCount() == 0 && FocusedRecordIndex() == -1 && RowCount() > 0)
      ChangeFocusedRecordIndex(LastRecordIndex());
  } else if (nearestRecordIndex_ < GetRecordCount()) {
    ChangeFocusedRecordIndex(nearestRecordIndex_);
  }
}

bool TcxCustomDataController::IsGridMode() { return provider_->IsGridMode(); }

// In grid mode navigation moves the data set, and the focus follows it; otherwise the focused row
// moves. The methods below follow the same rule.
void TcxCustomDataController::GotoFirst() {
  if (IsGridMode())
    provider_->First();
  else
    ChangeFocusedRowIndex(0);
}
void TcxCustomDataController::GotoLast() {
  if (IsGridMode())
    provider_->Last();
  else
    ChangeFocusedRowIndex(RowCount() - 1);
}
void TcxCustomDataController::GotoNext() {
  if (IsGridMode())
    provider_->Next();
  else
    ChangeFocusedRowIndex(FocusedRowIndex() + 1);
}
// Stops at the first row; with no row focused (-1) the step also ends at row 0.
void TcxCustomDataController::GotoPrev() {
  if (IsGridMode())
    provider_->Prior();
  else
    ChangeFocusedRowIndex(std::max(FocusedRowIndex() - 1, 0));
}
// A move past the top stops at row 0: from row 3 by -10 gives -7, which is raised to 0.
void TcxCustomDataController::MoveBy(int distance) {
  if (IsGridMode())
    provider_->MoveBy(distance);
  else
    ChangeFocusedRowIndex(std::max(FocusedRowIndex() + distance, 0));
}
// Without rows both ends are reached at once: IsBOF and IsEOF are then both true.
bool TcxCustomDataController::IsBOF() {
  if (IsGridMode()) return provider_->IsBOF();
  return RowCount() == 0 || FocusedRowIndex() == 0;
}
bool TcxCustomDataController::IsEOF() {
  if (IsGridMode()) return provider_->IsEOF();
  return RowCount() == 0 || FocusedRowIndex() == RowCount() - 1;
}

// =============================================================================================
// Editing

int TcxCustomDataController::GetEditState() {
  int s = 0;
  if (provider_->CanAppend()) s |= dceAppend;
  if (provider_->CanDelete()) s |= dceDelete;
  if (provider_->CanModify()) s |= dceModify;
  if (provider_->CanInsert()) s |= dceInsert;
  if (!provider_->IsActiveDataSet() || provider_->IsSyncMode()) s |= dceInplace;
  return s;
}

// Inserting takes precedence, so one of the two states is set at most. Changing and modified are
// reported only together with one of them.
int TcxCustomDataController::GetEditFlags() {
  int f = 0;
  if (provider_->IsInserting())
    f |= dceInserting;
  else if (provider_->IsEditing())
    f |= dceEditing;
  if (f != 0 && provider_->IsChanging()) f |= dceChanging;
  if (f != 0 && provider_->IsModified()) f |= dceModified;
  return f;
}

bool TcxCustomDataController::IsEditing() {
  // The record's index first: asked at every change, mostly with no record edited.
  return provider_->EditingRecordIndex() != cxNullEditingRecordIndex &&
         (GetEditFlags() & (dceInserting | dceEditing)) != 0;
}

bool TcxCustomDataController::IsImmediatePost() {
  return options_.Contains(dcoImmediatePost) || provider_->IsStorageEditing();
}

bool TcxCustomDataController::HasRecordKeys() { return IsProviderMode() && provider_->IsRecordIdSupported(); }

// Editing runs the data set's and the owner's handlers, which may free the controller: it is in
// use meanwhile, and stops when it was freed.
void TcxCustomDataController::Append() {
  TFreeHold hold;
  TInUse use(this);
  if (provider_->CanAppend()) provider_->Append();
}
void TcxCustomDataController::Insert() {
  TFreeHold hold;
  TInUse use(this);
  if (provider_->CanInsert()) provider_->Insert();
}
void TcxCustomDataController::Edit() {
  TFreeHold hold;
  TInUse use(this);
  if (provider_->CanModify()) provider_->Edit();
}

// Posting runs the owner's and the data set's handlers, which may free the controller.
void TcxCustomDataController::Post() {
  TFreeHold hold;
  TInUse use(this);
  focusCheckAfterFilter_ = true;
  // The index of the record just posted is meant for handlers that run during the post. It is
  // cleared at the end, unless the controller was freed and must not be touched.
  Finally f{[this] {
    if (!IsFreed()) provider_->SetInsertedRecordIndex(-1);
  }};
  if (provider_->IsEditing()) provider_->Post();
}

void TcxCustomDataController::Cancel() {
  if (inCancel_) return;
  TFreeHold hold;
  TInUse use(this);
  // Cancelling runs handlers that may ask to cancel again; those calls return at once. The
  // provider's Cancel reads the flag too and leaves the focus to this method.
  inCancel_ = true;
  Finally f{[this] { inCancel_ = false; }};
  int row = FocusedRowIndex();
  if (provider_->IsEditing()) provider_->Cancel();
  if (IsFreed()) return;
  // The cancelled record may have been a row. If the focus was on row 9 of ten and nine are left,
  // it goes to 8; with no rows left it becomes -1.
  if (row > RowCount() - 1) row = RowCount() - 1;
  if (!info_->InCanFocusCheck()) SetFocusedRowIndex(row);
}

void TcxCustomDataController::PostEditingData() {
  TFreeHold hold;
  TInUse use(this);
  provider_->PostEditingData();
}

// False means that the provider allows no changes, unless the field is unbound, or that the field
// can store no value. A wrong record index is not answered with false: the provider's check
// throws.
bool TcxCustomDataController::CanInitEditing(int itemIndex) {
  TFreeHold hold;
  TInUse use(this);
  TcxCustomDataField* f = FieldOfItem(itemIndex);
  if (!provider_->CanModify() && !f->IsUnboundField()) return false;
  if (!f->CanStoreValue(GetItemValueSource(itemIndex))) return false;
  return provider_->CanInitEditing(GetEditingRecordIndex());
}

// The new-item row has no values until an insertion begins, so Null is given instead of reading a
// record.
Variant TcxCustomDataController::GetEditValue(int itemIndex, int valueSource) {
  TcxCustomDataField* f = FieldOfItem(itemIndex);
  if (useNewItemRowForEditing_ && IsNewItemRowEditing() && !provider_->IsEditing()) return Null();
  return provider_->GetValue(GetEditingRecordIndex(), f, valueSource);
}

bool TcxCustomDataController::SetEditValue(int itemIndex, const Variant& value, int valueSource) {
  TFreeHold hold;
  TInUse use(this);
  bool result = false;
  // Freed by the call out: nothing is written. A controller whose owner is going (an in-place
  // editor closed as part of the free of its view) still writes the value it is given.
  TFreedMeanwhile freed(this);
  if (CanInitEditing(itemIndex) && !freed)
    result = provider_->SetEditValue(GetEditingRecordIndex(), FieldOfItem(itemIndex), valueSource, value);
  // With immediate posting the value goes straight into the record and the edit ends. The handlers
  // run by that may free the controller, hence the last test: the caller gets false and must not
  // go on with it.
  if (result && !IsFreed() && IsImmediatePost()) Post();
  return result && !IsFreed();
}

// The record being edited, or the one an edit would begin with if none is under way.
int TcxCustomDataController::GetEditingRecordIndex() {
  int e = provider_->EditingRecordIndex();
  return e != cxNullEditingRecordIndex ? e : GetFocusedRecordIndexForEditing();
}

// cxNullEditingRecordIndex says that there is nothing to edit. On the new-item row the new-item
// record is made if needed.
int TcxCustomDataController::GetFocusedRecordIndexForEditing() {
  if (IsNewItemRowEditing()) return GetNewItemRecordIndex();
  if (FocusedRowIndex() == -1) return cxNullEditingRecordIndex;
  return FocusedRecordIndex();
}

// The focus flag alone is not enough: while the row focus is on a real row the new-item row does
// not count as being edited, even if the flag has not changed yet.
bool TcxCustomDataController::IsNewItemRowEditing() const {
  return newItemRowFocused_ && useNewItemRowForEditing_ && info_->FocusedRowIndex() == -1;
}

// Deletes the focused record, or all records below the focused row if that is a group row. The
// record to focus afterwards is noted first, while the rows still stand, and forgotten on every
// way out.
void TcxCustomDataController::DeleteFocused() {
  if (FocusedRowIndex() == -1 || !provider_->CanDelete()) return;
  TFreeHold hold;
  TInUse use(this);
  provider_->SaveNearestRecord();
  Finally clear{[this] {
    if (!IsFreed()) provider_->ClearNearestRecord();
  }};
  TcxRowInfo row = RowInfoAt(FocusedRowIndex());
  if (row.Level < groups_->GroupingLevelCount()) {
    std::vector<int> list;
    groups_->CollectRowRecords(list, FocusedRowIndex());
    DoDeleteRecords(list);
  } else {
    DoDeleteFocused();
  }
  if (!IsFreed()) ClearSelection();
}

// Deletes the records (in any order, repeats allowed); the record focused afterwards moves
// down by the deleted records before it, and stays the focused one when the deletion fails.
void TcxCustomDataController::DoDeleteRecords(std::vector<int>& list) {
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  if (nearestRecordIndex_ != -1) {
    int n = nearestRecordIndex_;
    // Counts the noted record itself as well. With 2 and 5 deleted, a noted 6 becomes 4, where
    // that record now is. If 5 itself was noted it becomes 3, the record before it. Deleting 0
    // with 0 noted gives -1, which FocusNearestRecord takes as none.
    nearestRecordIndex_ -= int(std::count_if(list.begin(), list.end(), [n](int r) { return r <= n; }));
  }
  try {
    provider_->Delete(list);
  } catch (...) {
    if (!IsFreed()) nearestRecordIndex_ = FocusedRecordIndex();
    throw;
  }
}

void TcxCustomDataController::DoDeleteFocused() {
  // The same correction for a single record: with 3 focused and deleted, a noted 4 becomes 3 and a
  // noted 2 stays.
  if (nearestRecordIndex_ >= FocusedRecordIndex()) --nearestRecordIndex_;
  try {
    provider_->DeleteFocused();
  } catch (...) {
    if (!IsFreed()) nearestRecordIndex_ = FocusedRecordIndex();
    throw;
  }
}

// With single selection the focused record is what is deleted; otherwise the provider collects the
// selected records. Nothing happens without a selection or when deleting is not allowed.
void TcxCustomDataController::DeleteSelection() {
  if (CountSelectedRows() == 0 || !provider_->CanDelete()) return;
  TFreeHold hold;
  TInUse use(this);
  provider_->SaveNearestRecord();
  Finally clear{[this] {
    if (!IsFreed()) provider_->ClearNearestRecord();
  }};
  if (IsSingleSelection()) {
    DoDeleteFocused();
  } else {
    provider_->DeleteSelection();
  }
}

void TcxCustomDataController::SetNewItemRowFocused(bool value) {
  if (value == newItemRowFocused_) return;
  {
    BeginInfoUpdate();
    Finally end{[this] { EndInfoUpdate(); }};
    // The flag changes last. Leaving the row posts what was entered while the row still counts as
    // focused, and entering it takes the focus off the real rows first. While the owner is
    // destroyed nothing is posted.
    if (value)
      ChangeFocusedRowIndex(-1);
    else if (!IsDestroying())
      Post();
    info_->FocusedRecordChanged(true);
    newItemRowFocused_ = value;
  }
  // Done after the bracket, when the focus change has been told. IsNewItemRowEditing also makes
  // sure that the handlers have not moved the focus away again.
  if (options_.Contains(dcoInsertOnNewItemRowFocusing) && IsNewItemRowEditing() && !provider_->IsInserting())
    Insert();
}

void TcxCustomDataController::SetUseNewItemRowForEditing(bool value) {
  if (value == useNewItemRowForEditing_) return;
  // Cancelled under the old setting, because the provider chooses by it whether the edited record
  // is the new-item record.
  Cancel();
  ClearSelection();
  useNewItemRowForEditing_ = value;
  Change({dccData});
}

// Returns one value for each grouping level in every case. For a record out of range, as in an
// empty controller, all of them are Null, so callers need no check of their own.
std::vector<Variant> TcxCustomDataController::GetGroupingValues(int recordIndex) {
  int levels = groups_->GroupingLevelCount();
  std::vector<Variant> v(std::size_t(levels), Null());
  if (recordIndex >= 0 && recordIndex < GetRecordCount())
    for (int i = 0; i < levels; ++i)
      v[std::size_t(i)] = GetValueForGrouping(recordIndex, info_->GroupingFields().Items(i).Field);
  return v;
}

// The form of the result depends on the number of key fields: none gives the source's record ID
// (Null without a source), one gives the plain value, and several give a variant array in the
// order of the fields. Keys to be compared must therefore come from the same fields.
Variant TcxCustomDataController::GetKeyValues(int recordIndex, const std::vector<TcxCustomDataField*>& keyFields) {
  if (keyFields.empty()) return IsProviderMode() ? provider_->GetRecordId(recordIndex) : Null();
  if (keyFields.size() == 1) return GetValueByField(recordIndex, keyFields[0]);
  Variant r = Null();
  for (auto* f : keyFields) AppendToVariantArray(r, GetValueByField(recordIndex, f));
  return r;
}

}  // namespace korvan
