// Master-detail: relations, detail objects per master record, pattern and clone controllers.
#include <algorithm>
#include <exception>
#include <functional>

#include "data/cxCustomData.h"
#include "data/cxDataConsts.h"
#include "rtl/Finally.h"

namespace korvan {

// =============================================================================================
// Detail objects

TcxDetailInfoObject::~TcxDetailInfoObject() {
  // The field is emptied before Free runs, so code reached from the link object's destruction that
  // looks at this info finds no link rather than one half gone.
  TObject* link = LinkObject;
  LinkObject = nullptr;
  if (link != nullptr) link->Free();
}

// Leaves the set of held objects, which would otherwise keep a dangling pointer. The set is
// shared, so it is still there even when the relation list that handed it out went first.
TcxDetailObject::~TcxDetailObject() {
  if (held_) held_->Objects.erase(this);
}

// An object is in at most one held set: it leaves the old one before it enters the new, and a
// repeated call with the same set does nothing. The set passed must not be null, as it is used at
// once.
void TcxDetailObject::Hold(const std::shared_ptr<TcxHeldDetails>& held) {
  if (held_ == held) return;
  if (held_) held_->Objects.erase(this);
  held_ = held;
  held_->Objects.insert(this);
}

// Infos are stored by relation index and made on demand: asking for index 2 of an empty list gives
// three slots with the first two still null, so readers of infos_ test each slot. The index must
// not be negative.
TcxDetailInfoObject* TcxDetailObject::EnsureInfo(int index) {
  if (index >= int(infos_.size())) infos_.resize(std::size_t(index) + 1);
  auto& slot = infos_[std::size_t(index)];
  if (!slot) slot = MakeOwned<TcxDetailInfoObject>();
  return slot.get();
}

// A slot that is null, or that holds just a has-children answer, does not count as a link.
bool TcxDetailObject::HasNoLinks() const {
  for (const auto& i : infos_)
    if (i && i->LinkObject) return false;
  return true;
}

// The result tells whether a flag was really dropped, which lets ResetHasChildrenFlags skip the
// layout change when nothing was remembered.
bool TcxDetailObject::ClearHasChildrenFlags() {
  bool any = false;
  for (auto& i : infos_)
    if (i && i->HasChildrenAssigned) {
      i->HasChildrenAssigned = false;
      any = true;
    }
  return any;
}

void TcxDetailObject::CheckActiveRelation(TcxCustomDataRelationList* list) {
  int n = list->RelationCount();
  // The slots grow to the number of relations but are not cut here when relations go.
  if (int(infos_.size()) < n) infos_.resize(std::size_t(n));
  if (infos_.empty()) {
    ActiveRelationIndex = -1;
    return;
  }
  // With three relations, an index of 5 becomes 2 and an index of -1 becomes 0.
  ActiveRelationIndex = std::clamp(ActiveRelationIndex, 0, n - 1);
  // A relation without a detail controller has nothing to show, so the first one that has a
  // controller takes its place. If none has, the clamped index stays.
  if (list->Relations(ActiveRelationIndex)->DetailDataController() == nullptr)
    for (int i = 0; i < n; ++i)
      if (list->Relations(i)->DetailDataController() != nullptr) {
        ActiveRelationIndex = i;
        break;
      }
}

void TcxCustomDataController::Withdraw() {
  TPersistent::Withdraw();
  // The relation's detail_ names its pattern. A clone that goes must leave that pointer alone,
  // hence the test that it is this controller.
  if (masterRelation_ != nullptr && masterRelation_->detail_ == this) masterRelation_->detail_ = nullptr;
  masterRelation_ = nullptr;
}

// =============================================================================================
// Relations

TcxCustomDataRelation::TcxCustomDataRelation(TcxCustomDataRelationList* list, TObject* item)
    : item_(item), list_(list) {
  // Registering also reports the change, so unless the list is locked its update runs during
  // construction, and a first relation gets the list's hidden field made here.
  list->InsertRelation(this);
}

// The detail controller outlives its relation: it is cut loose with record index -1, after which
// DetailMode falls back on patternRequested_.
TcxCustomDataRelation::~TcxCustomDataRelation() {
  if (detail_ != nullptr) {
    TcxCustomDataController* d = detail_;
    detail_ = nullptr;
    bool pattern = d->patternRequested_;
    d->masterRelation_ = nullptr;
    d->masterRecordIndex_ = -1;
    d->patternRequested_ = pattern;
  }
  // The list is null when the list itself is being destroyed; it has then taken this relation out
  // already.
  if (list_ != nullptr) list_->RemoveRelation(this);
}

void TcxCustomDataRelation::Changed() {
  if (list_) list_->Changed(this);
}

// Needs list_ to be set. A relation the list does not hold gives -1, which RemoveRelation relies
// on to skip the search for clones.
int TcxCustomDataRelation::IndexInList() const {
  auto& items = list_->items_;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : int(it - items.begin());
}

TcxCustomDataController* TcxCustomDataRelation::DataController() const {
  return list_ ? list_->DataController() : nullptr;
}

TcxCustomDataRelationList::~TcxCustomDataRelationList() {
  lockCount_ = 1;  // no updates while going away
  // Clones still bound to these relations forget them.
  if (relationDataField_ != nullptr && relationDataField_->ValueDef() != nullptr) {
    TcxDataStorage* st = controller_->Storage();
    for (int r = 0; r < st->RecordsCount(); ++r) {
      Variant v = st->RecordValue(r, relationDataField_->ValueDef());
      if (v.IsNull() || v.IsEmpty() || v.AsInt64() == 0) continue;
      // The hidden field keeps the address of the record's detail object as an integer, zero or
      // null standing for no object.
      auto* d = reinterpret_cast<TcxDetailObject*>(intptr_t(v.AsInt64()));
      for (int i = 0; i < d->InfoCount(); ++i)
        if (TcxCustomDataController* dc = controller_->GetDetailDataControllerByLinkObject(d->LinkObjectAt(i)))
          dc->masterRelation_ = nullptr;
    }
  }
  // Each relation is taken out and loses its list before it is deleted, so its destructor does not
  // call RemoveRelation on a list that is going away.
  while (!items_.empty()) {
    TcxCustomDataRelation* r = items_.back();
    items_.pop_back();
    r->list_ = nullptr;
    delete r;
  }
}

// Nothing is appended here: a relation enters the list from its own constructor, through
// InsertRelation. Inserting the result again would list it twice.
TcxCustomDataRelation* TcxCustomDataRelationList::AddRelation(TObject* item) {
  return controller_->NewRelation(this, item);
}

void TcxCustomDataRelationList::InsertRelation(TcxCustomDataRelation* relation) {
  items_.push_back(relation);
  relation->list_ = this;
  Changed(relation);
}

void TcxCustomDataRelationList::RemoveRelation(TcxCustomDataRelation* relation) {
  // Link objects are found by relation index, so the index is read while the relation is still
  // listed; after the erase it would name the relation that follows.
  int index = relation->IndexInList();
  if (relationDataField_ != nullptr && index != -1) {
    TcxDataStorage* st = controller_->Storage();
    for (int r = 0; r < st->RecordsCount(); ++r)
      if (TcxDetailObject* d = DetailObjectOf(r))
        if (TcxCustomDataController* dc = controller_->GetDetailDataControllerByLinkObject(d->LinkObjectAt(index)))
          dc->masterRelation_ = nullptr;
  }
  items_.erase(std::remove(items_.begin(), items_.end(), relation), items_.end());
  // The later relations now have lower indexes than the infos kept for them, so the update this
  // triggers clears the links of every record.
  Changed(nullptr);
}

TcxCustomDataRelation* TcxCustomDataRelationList::FindByItem(TObject* item) const {
  for (auto* r : items_)
    if (r->item_ == item) return r;
  return nullptr;
}

// The target index counts in the list after the relation was taken out: moving from 0 to 2 in A,
// B, C first leaves B, C and then gives B, C, A.
void TcxCustomDataRelationList::MoveRelation(int from, int to) {
  if (from == to) return;
  TcxCustomDataRelation* r = items_.at(std::size_t(from));
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, r);
  Changed(r);
}

// Deleting a relation takes it out of items_ through its destructor, which is what ends the loop.
// Each removal also reports a change, so the lock spans the whole loop.
void TcxCustomDataRelationList::Clear() {
  LockChanges();
  while (!items_.empty()) delete items_.back();
  UnlockChanges();
}

// This list is emptied before the source is read, so the source must be another list. The item is
// carried over to the copy, and GetPatternDataController later matches relations by it.
void TcxCustomDataRelationList::AssignRelations(TcxCustomDataRelationList* source) {
  LockChanges();
  Clear();
  for (auto* r : source->items_) AddRelation(r->item_)->AssignFrom(r);
  UnlockChanges();
}

void TcxCustomDataRelationList::FieldRemoved(TcxCustomDataField* field) {
  // Also reached when UpdateRelations deletes the hidden field, so that no pointer to it is left
  // behind.
  if (field == relationDataField_) relationDataField_ = nullptr;
  for (auto* r : items_) r->FieldRemoved(field);
}

void TcxCustomDataRelationList::Changed(TcxCustomDataRelation* relation) {
  if (lockCount_ == 0) UpdateRelations(relation);
}

// Brings the hidden field in line with the relations: the last one gone deletes the field, the
// first one added creates it, and any other change clears the links made so far, because they are
// kept by relation index and an insertion, removal or move gives those indexes another meaning.
void TcxCustomDataRelationList::UpdateRelations(TcxCustomDataRelation* relation) {
  {
    TcxCustomDataController* c = controller_;
    c->BeginInfoUpdate();
    Finally end{[c] { c->EndInfoUpdate(); }};
    if (items_.empty()) {
      if (relationDataField_ != nullptr) delete relationDataField_;  // clears the reference
    } else if (relationDataField_ != nullptr) {
      for (int r = 0; r < controller_->GetRecordCount(); ++r)
        if (ClearDetailLinks(r, -1)) controller_->changes_ += dccDetail;
    } else {
      relationDataField_ = controller_->CreateInternalField();
      relationDataField_->ChangeValueTypeClass(TcxObjectValueType::Class());
    }
  }
  (void)relation;
  // Told after the inner block has closed, when the info update begun there has ended.
  controller_->NotifyMasterOrChange();
}

// Looks without creating: a record whose details were not asked for yet gives null. Use
// GetDetailObject where the object is needed.
TcxDetailObject* TcxCustomDataRelationList::DetailObjectOf(int recordIndex) {
  controller_->CheckRecordRange(recordIndex);
  if (relationDataField_ == nullptr || relationDataField_->ValueDef() == nullptr) return nullptr;
  Variant v = controller_->Storage()->RecordValue(recordIndex, relationDataField_->ValueDef());
  if (v.IsNull() || v.IsEmpty() || v.AsInt64() == 0) return nullptr;
  return reinterpret_cast<TcxDetailObject*>(intptr_t(v.AsInt64()));
}

// A controller bound to a relation asks its pattern's relations, since a relation's detail_ is set
// for a pattern and not for a clone. If no pattern is found, there are no details.
bool TcxCustomDataRelationList::HasNoDetails() const {
  TcxCustomDataController* pattern = controller_->masterRelation_ ? controller_->GetPatternDataController() : controller_;
  if (pattern == nullptr || !pattern->HasRelations()) return true;
  TcxCustomDataRelationList* list = pattern->RelationList();
  for (auto* r : list->items_)
    if (r->detail_ != nullptr) return false;
  return true;
}

// Makes the record's detail object on first use, and takes an existing one away when no relation
// has a detail controller any more. A caller must therefore expect null, and must not keep the
// pointer over changes to the relations.
TcxDetailObject* TcxCustomDataRelationList::GetDetailObject(int recordIndex) {
  controller_->CheckRecordRange(recordIndex);
  if (relationDataField_ == nullptr) return nullptr;
  TcxDetailObject* d = DetailObjectOf(recordIndex);
  TcxValueDef* def = relationDataField_->ValueDef();
  if (!HasNoDetails()) {
    if (d == nullptr) {
      d = new TcxDetailObject;
      d->ActiveRelationIndex = controller_->GetDefaultActiveRelationIndex();
      // From here the record's value refers to the object, and setting that value to null is what
      // frees it.
      controller_->Storage()->SetRecordValue(recordIndex, def, Variant(Int64(reinterpret_cast<intptr_t>(d))));
    }
    // Done at each request, because relations may have gained or lost their detail controllers
    // since the index was stored.
    d->CheckActiveRelation(this);
    return d;
  }
  if (d != nullptr) {
    // The clones forget their relation first, while the detail object that leads to them still
    // exists.
    for (int i = 0; i < d->InfoCount(); ++i)
      if (TcxCustomDataController* dc = controller_->GetDetailDataControllerByLinkObject(d->LinkObjectAt(i)))
        dc->masterRelation_ = nullptr;
    controller_->Storage()->SetRecordValue(recordIndex, def, Null());  // frees the object
  }
  return nullptr;
}

// A relation index of -1 asks whether the record has a link for any relation.
bool TcxCustomDataRelationList::HasDetailLink(int recordIndex, int relationIndex) {
  TcxDetailObject* d = relationDataField_ ? DetailObjectOf(recordIndex) : nullptr;
  if (d == nullptr) return false;
  if (relationIndex == -1) return !d->HasNoLinks();
  return d->LinkObjectAt(relationIndex) != nullptr;
}

// True means that the record has a detail object, even if it held no link. The object itself stays
// in the record's value, with its Expanded flag and active relation.
bool TcxCustomDataRelationList::ClearDetailLinks(int recordIndex, int relationIndex) {
  if (relationDataField_ == nullptr) return false;
  TcxDetailObject* d = DetailObjectOf(recordIndex);
  if (d == nullptr) return false;
  if (relationIndex == -1)
    d->Clear();
  else
    d->FreeInfo(relationIndex);
  return true;
}

// =============================================================================================
// Controller side

TcxCustomDataRelationList* TcxCustomDataController::RelationList() {
  // The list is made at the first call. Code that just wants to look tests relations_ itself, so a
  // controller without details gets no list.
  if (!relations_) relations_ = MakeOwned<TcxCustomDataRelationList>(this);
  return relations_.get();
}

// Gives 2 for a clone, 1 for a pattern and 0 for a plain controller. Bound to a relation, the
// record index decides: -1 gives 1, and 4 gives 2. Unbound, the requested flag does.
int TcxCustomDataController::DetailMode() const {
  if (masterRelation_ != nullptr) return masterRecordIndex_ == -1 ? 1 : 2;
  return patternRequested_ ? 1 : 0;
}

TcxCustomDataController* TcxCustomDataController::GetMasterDataController() const {
  return masterRelation_ ? masterRelation_->DataController() : nullptr;
}

TcxCustomDataController* TcxCustomDataController::GetRootDataController() {
  TcxCustomDataController* c = this;
  // The bound on the depth ends the climb even if the masters should lead back to one another.
  for (int depth = 0; depth < 256 && c->GetMasterDataController() != nullptr; ++depth) c = c->GetMasterDataController();
  return c;
}

// A clone's relation may belong to a master that is a clone itself, with relations of its own. The
// pattern is therefore searched from the root down, depth first, by the item that copied relations
// share. Null means that no relation with that item has a detail controller.
TcxCustomDataController* TcxCustomDataController::GetPatternDataController() {
  if (masterRelation_ == nullptr) return this;
  TObject* item = masterRelation_->Item();
  std::function<TcxCustomDataController*(TcxCustomDataController*)> find = [&](TcxCustomDataController* c) -> TcxCustomDataController* {
    if (!c->HasRelations()) return nullptr;
    TcxCustomDataRelationList* list = c->RelationList();
    if (TcxCustomDataRelation* r = list->FindByItem(item); r && r->detail_) return r->detail_;
    for (int i = 0; i < list->RelationCount(); ++i)
      if (TcxCustomDataController* d = list->Relations(i)->detail_)
        if (TcxCustomDataController* found = find(d)) return found;
    return nullptr;
  };
  return find(GetRootDataController());
}

// Binds this controller to a relation, as its pattern when the record index is -1, otherwise as
// the clone for that master record. A null relation unbinds it.
void TcxCustomDataController::SetMasterRelation(TcxCustomDataRelation* relation, int masterRecordIndex) {
  if (relation == nullptr && masterRelation_ == nullptr && masterRecordIndex == -1 && masterRecordIndex_ == -1) return;
  {
    BeginInfoUpdate();
    Finally end{[this] { EndInfoUpdate(); }};
    // The old tie goes first: a pattern is taken off its relation, while otherwise the data source
    // is dropped, which a clone had taken over from its pattern.
    if (masterRelation_ != nullptr) {
      if (masterRelation_->detail_ == this && masterRecordIndex == -1)
        masterRelation_->detail_ = nullptr;
      else
        provider_->SetCustomDataSource(nullptr);
      TcxCustomDataController* oldMaster = masterRelation_->DataController();
      if (oldMaster && oldMaster->creatingDetail_ == this) oldMaster->creatingDetail_ = nullptr;
    }
    masterRelation_ = relation;
    // Becoming the pattern is a change of the relation, and so clears the details made for it
    // before.
    if (relation != nullptr && masterRecordIndex == -1) {
      relation->detail_ = this;
      relation->Changed();
    } else if (relation != nullptr) {
      if (TcxCustomDataController* pattern = relation->detail_)
        provider_->SetCustomDataSource(pattern->Provider()->CustomDataSource());
      // Until the master has stored the link object, this pointer is the way ForEachDetail can
      // find the new clone. GetDetailLinkObject resets it.
      if (TcxCustomDataController* master = relation->DataController()) master->creatingDetail_ = this;
    }
    masterRecordIndex_ = masterRecordIndex;
  }
  LayoutChanged(2);
}

// Both steps share one update, so the change of relation and the change of the pattern flag are
// not handled as two.
void TcxCustomDataController::SetMasterMode(TcxCustomDataRelation* relation, bool isPattern) {
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  SetMasterRelation(relation, -1);
  SetIsPattern(isPattern);
}

// While a relation is set, DetailMode does not read the flag, so the value is merely kept for
// later. The structure is made again when the answer of IsPattern changes, and not during
// destruction.
void TcxCustomDataController::SetIsPattern(bool value) {
  bool was = IsPattern();
  patternRequested_ = value;
  if (was != IsPattern() && !IsDestroying()) UpdateStructure();
}

int TcxCustomDataController::GetDetailActiveRelationIndex(int recordIndex) {
  if (!relations_) return -1;
  TcxDetailObject* d = relations_->GetDetailObject(recordIndex);
  return d ? d->ActiveRelationIndex : -1;
}

void TcxCustomDataController::ChangeDetailActiveRelationIndex(int recordIndex, int relationIndex) {
  if (GetDetailActiveRelationIndex(recordIndex) == relationIndex) return;
  TcxDetailObject* d = relations_ ? relations_->GetDetailObject(recordIndex) : nullptr;
  if (d == nullptr) return;
  EnsureBrowseMode();
  d->ActiveRelationIndex = relationIndex;
  // Held, the object is found by ShiftDetailsAfterDelete and FreeHeldDetailLinks without a walk
  // over the records.
  d->Hold(relations_->HeldDetails());
  detailKeysAlone_ = -1;
  Change({dccDetail});
}

bool TcxCustomDataController::GetDetailExpanding(int recordIndex) {
  if (!relations_) return false;
  TcxDetailObject* d = relations_->GetDetailObject(recordIndex);
  return d && d->Expanded;
}

// Returns true when the record is already in the wanted state, raising no event, and false for an
// index out of range or when DoDetailExpandingOrCollapsing refuses.
bool TcxCustomDataController::ChangeDetailExpanding(int recordIndex, bool expand) {
  if (recordIndex >= 0 && recordIndex < GetRecordCount() && GetDetailExpanding(recordIndex) == expand) return true;
  detailExpanding_ = true;
  Finally reset{[&] { detailExpanding_ = false; }};
  EnsureBrowseMode();
  // Tested again although the first line did so too: ending an edit may change the number of
  // records, and the detail object is looked up after it for the same reason.
  if (recordIndex < 0 || recordIndex >= GetRecordCount()) return false;
  TcxDetailObject* d = relations_ ? relations_->GetDetailObject(recordIndex) : nullptr;
  if (d == nullptr || !DoDetailExpandingOrCollapsing(recordIndex, expand)) return false;
  d->Expanded = expand;
  d->Hold(relations_->HeldDetails());
  detailKeysAlone_ = -1;
  TcxCustomDataController* master = GetMasterDataController();
  // Nothing is told while the master is inside an info update of its own.
  if (!(master && master->InfoLockCount() != 0)) Change({dccDetail});
  if (expand)
    DoDetailExpanded(recordIndex);
  else
    DoDetailCollapsed(recordIndex);
  return true;
}

void TcxCustomDataController::DoDetailExpanded(int recordIndex) {
  if (OnDetailExpanded) OnDetailExpanded(this, recordIndex);
}
void TcxCustomDataController::DoDetailCollapsed(int recordIndex) {
  if (OnDetailCollapsed) OnDetailCollapsed(this, recordIndex);
}

// Gives the record's link object for the relation and creates it at the first request. Null comes
// back for an unknown relation, for a record without a detail object, for a request nested in a
// creation, or when the creation gave nothing.
TObject* TcxCustomDataController::GetDetailLinkObject(int recordIndex, int relationIndex) {
  if (!relations_ || relationIndex < 0 || relationIndex >= relations_->RelationCount()) return nullptr;
  TcxDetailObject* d = relations_->GetDetailObject(recordIndex);
  if (d == nullptr) return nullptr;
  if (TObject* link = d->LinkObjectAt(relationIndex)) return link;
  TObject* result = nullptr;
  // Creating the link may lead back here. The flag, also set on the pattern, keeps the nested
  // request from making a second link object.
  if (!creatingLinkObject_) {
    TcxCustomDataController* pattern = GetPatternDataController();
    creatingLinkObject_ = true;
    if (pattern) pattern->creatingLinkObject_ = true;
    Finally reset{[this, pattern] {
      creatingLinkObject_ = false;
      if (pattern) pattern->creatingLinkObject_ = false;
    }};
    TObject* link = CreateDetailLinkObject(relations_->Relations(relationIndex), recordIndex);
    creatingDetail_ = nullptr;
    // Creation runs code that may delete the record or replace its detail object. The old pointer
    // is compared but not read, and a link that has lost its place is freed instead of stored.
    bool valid = recordIndex >= 0 && recordIndex < GetRecordCount() && relations_->DetailObjectOf(recordIndex) == d;
    if (link != nullptr && !valid) {
      link->Free();
      link = nullptr;
    }
    if (link != nullptr) {
      d->SetLinkObject(relationIndex, link);
      d->Hold(relations_->HeldDetails());
    }
    result = link;
  }
  // One more attempt after a creation that gave nothing. The first flag stops the repeated call
  // from trying again, the second keeps a nested request from starting an attempt while the outer
  // one is at work.
  if (result == nullptr && !recreatingLinkObject_ && !creatingLinkObject_) {
    recreatingLinkObject_ = true;
    Finally reset{[&] { recreatingLinkObject_ = false; }};
    if (recordIndex >= 0 && recordIndex < GetRecordCount() && relations_->DetailObjectOf(recordIndex) == d)
      result = GetDetailLinkObject(recordIndex, relationIndex);
  }
  return result;
}

// Asks without creating, so loops over records and relations use it to reach the details that
// exist and leave the others unmade.
bool TcxCustomDataController::IsDetailDataControllerExist(int recordIndex, int relationIndex) {
  return relations_ && relations_->HasDetailLink(recordIndex, relationIndex);
}

bool TcxCustomDataController::CanHaveDetails() { return IsProviderMode() || provider_->IsActiveDataSet(); }

// An existing detail controller answers by its own record count. Otherwise the provider is asked
// once per record and relation and the answer is kept until ResetHasChildrenFlags. With no detail
// object to keep it in, the record counts as having children.
bool TcxCustomDataController::GetDetailHasChildren(int recordIndex, int relationIndex) {
  if (IsDetailDataControllerExist(recordIndex, relationIndex))
    if (TcxCustomDataController* dc = GetDetailDataController(recordIndex, relationIndex))
      return dc->GetRecordCount() > 0;
  if (!CanHaveDetails()) return false;
  TcxDetailObject* d = relations_ ? relations_->GetDetailObject(recordIndex) : nullptr;
  if (d == nullptr) return true;
  TcxDetailInfoObject* info = d->EnsureInfo(relationIndex);
  if (!info->HasChildrenAssigned) {
    info->HasChildren = provider_->GetDetailHasChildren(recordIndex, relationIndex);
    info->HasChildrenAssigned = true;
  }
  return info->HasChildren;
}

// A relation index of -1 clears the links of all relations for the record.
void TcxCustomDataController::ClearDetailLinkObject(int recordIndex, int relationIndex) {
  if (relations_ && relations_->ClearDetailLinks(recordIndex, relationIndex)) Change({dccDetail});
}

void TcxCustomDataController::ClearDetails() {
  BeginInfoUpdate();
  Finally end{[this] { EndInfoUpdate(); }};
  for (int r = 0; r < GetRecordCount(); ++r) ClearDetailLinkObject(r, -1);
}

// Goes further than ClearDetails by resetting Expanded too. It does so directly, without the calls
// by which ChangeDetailExpanding asks for leave and reports.
void TcxCustomDataController::CollapseDetails() {
  EnsureBrowseMode();
  BeginInfoUpdate();
  Finally end{[this] { EndInfoUpdate(); }};
  for (int r = 0; r < GetRecordCount(); ++r) {
    ClearDetailLinkObject(r, -1);
    // DetailObjectOf rather than GetDetailObject, so that records without a detail object are not
    // given one just to be collapsed.
    if (TcxDetailObject* d = relations_ ? relations_->DetailObjectOf(r) : nullptr) {
      d->Expanded = false;
      changes_ += dccDetail;
    }
  }
}

void TcxCustomDataController::ResetHasChildrenFlags() {
  if (!relations_ || relations_->RelationDataField() == nullptr) return;
  bool any = false;
  for (int r = 0; r < GetRecordCount(); ++r)
    if (TcxDetailObject* d = relations_->DetailObjectOf(r)) any |= d->ClearHasChildrenFlags();
  if (any) Change({dccLayout});
}

// Goes down through the existing detail controllers until one has a relation with this item. That
// one clears the details of all its relations, not just of the one named, and the search goes no
// deeper there.
void TcxCustomDataController::ResetRelationDetails(TObject* relationItem) {
  if (relations_ && relations_->FindByItem(relationItem) != nullptr) {
    ClearDetails();
    return;
  }
  if (!relations_) return;
  for (int r = 0; r < GetRecordCount(); ++r)
    for (int i = 0; i < relations_->RelationCount(); ++i)
      if (IsDetailDataControllerExist(r, i))
        if (TcxCustomDataController* dc = GetDetailDataController(r, i)) dc->ResetRelationDetails(relationItem);
}

// A change in a pattern concerns the clones made from it, which hang under records of other
// controllers. So the root is asked to clear them, and they are made anew on demand.
void TcxCustomDataController::NotifyMasterOrChange() {
  if (destroying_) return;
  if (IsPattern() && masterRelation_ != nullptr)
    GetRootDataController()->ResetRelationDetails(masterRelation_->Item());
  else
    Change({dccData});
}

void TcxCustomDataController::CheckMasterHasChildren() {
  TcxCustomDataController* master = GetMasterDataController();
  if (master == nullptr || !CanHaveDetails()) return;
  // While a record is being inserted or edited the remembered answers stay.
  if ((GetEditFlags() & (dceInserting | dceEditing)) != 0) return;
  master->ResetHasChildrenFlags();
}

// Ends the editing in the detail controllers that exist; the result is true on every path.
bool TcxCustomDataController::UpdateDetailControllers() {
  if (!relations_ || relations_->RelationDataField() == nullptr) return true;
  for (int r = 0; r < GetRecordCount(); ++r)
    for (int i = 0; i < relations_->RelationCount(); ++i)
      if (IsDetailDataControllerExist(r, i))
        if (TcxCustomDataController* dc = GetDetailDataController(r, i)) dc->EnsureBrowseMode();
  return true;
}

// Called with the new record already in place: after an insertion at 2, the detail object of the
// former record 2 is read at 3, and its clone's master index goes from 2 to 3.
void TcxCustomDataController::ShiftDetailsAfterInsert(int recordIndex) {
  if (!relations_ || relations_->RelationDataField() == nullptr) return;
  for (int r = recordIndex + 1; r < GetRecordCount(); ++r)
    if (TcxDetailObject* d = relations_->DetailObjectOf(r))
      for (int i = 0; i < d->InfoCount(); ++i)
        if (TcxCustomDataController* dc = GetDetailDataControllerByLinkObject(d->LinkObjectAt(i))) ++dc->masterRecordIndex_;
}

void TcxCustomDataController::ShiftDetailsAfterDelete(int recordIndex) {
  if (recordIndex < 0) return;
  // Comes before the test for relations, since an edited record may be deleted in a controller
  // without details too.
  CheckEditingRecordDeleted(recordIndex);
  if (!relations_ || relations_->RelationDataField() == nullptr) return;
  // Every detail object with a link object is held: the clones are found among those (the
  // deleted record's went with it), not by a walk of the records after it.
  for (TcxDetailObject* d : relations_->HeldDetails()->Objects)
    for (int i = 0; i < d->InfoCount(); ++i)
      if (TcxCustomDataController* dc = GetDetailDataControllerByLinkObject(d->LinkObjectAt(i)))
        if (dc->masterRecordIndex_ > recordIndex) --dc->masterRecordIndex_;
}

void TcxCustomDataController::FreeHeldDetailLinks() {
  if (!relations_) return;
  // A reference of its own keeps the set alive through the loop, whatever the code run by a going
  // clone does to the relation list.
  const std::shared_ptr<TcxHeldDetails> held = relations_->HeldDetails();
  // The loop goes over a copy, as the set may lose members meanwhile; a member is looked up in the
  // set again before it is touched.
  const std::vector<TcxDetailObject*> objects(held->Objects.begin(), held->Objects.end());
  // A clone that goes may run its owner's code, which may let other detail objects go.
  for (TcxDetailObject* d : objects)
    for (int i = 0; held->Objects.count(d) != 0 && i < d->InfoCount(); ++i)
      if (d->LinkObjectAt(i) != nullptr) d->FreeInfo(i);
}

// Leaves a detail that was not created yet alone, so moving the focus does not create one.
void TcxCustomDataController::FocusActiveDetail(int recordIndex) {
  int active = GetDetailActiveRelationIndex(recordIndex);
  if (active < 0 || !IsDetailDataControllerExist(recordIndex, active)) return;
  if (TcxCustomDataController* dc = GetDetailDataController(recordIndex, active)) dc->CheckFocusedRow();
}

// Calls proc for each existing detail controller of the relation, under all master records at any
// depth. The relation must be in a list that has a controller.
void TcxCustomDataController::ForEachDetail(TcxCustomDataRelation* relation,
                                            const std::function<void(TcxCustomDataController*)>& proc) {
  // The chain of relation indexes from the root down to the relation.
  std::vector<int> chain;
  TcxCustomDataController* root = relation->DataController();
  // For relation 0 of a pattern that itself hangs on relation 1 of the root, the chain becomes 1,
  // 0. The walk then follows relation 1 from the root's records and relation 0 from those details.
  chain.push_back(relation->IndexInList());
  while (TcxCustomDataRelation* up = root->GetMasterRelation()) {
    chain.insert(chain.begin(), up->IndexInList());
    root = up->DataController();
  }
  std::function<void(TcxCustomDataController*, std::size_t)> walk = [&](TcxCustomDataController* c, std::size_t depth) {
    for (int r = 0; r < c->GetRecordCount(); ++r) {
      TcxCustomDataController* d = nullptr;
      // A clone still being created has no link object yet, so it is taken from creatingDetail_ if
      // it belongs to this record.
      if (c->IsDetailDataControllerExist(r, chain[depth]))
        d = c->GetDetailDataController(r, chain[depth]);
      else if (c->creatingDetail_ != nullptr && c->creatingDetail_->GetMasterRecordIndex() == r)
        d = c->creatingDetail_;
      if (d == nullptr) continue;
      // The last index of the chain leads to the wanted controllers; those met before it are
      // merely passed through.
      if (depth + 1 == chain.size())
        proc(d);
      else
        walk(d, depth + 1);
    }
  };
  walk(root, 0);
}

}  // namespace korvan
