// Persistent objects, components, collections, bit arrays and interface lists.
#include "rtl/Classes.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "rtl/ClassesInternal.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

using rtl_internal::WithUpdate;

// ---------------------------------------------------------------------------------------------
// TPersistent

KORVAN_IMPLEMENT_CLASS(TPersistent)

void TPersistent::Assign(TPersistent* source) {
  if (source != nullptr) {
    source->AssignTo(this);
  } else {
    AssignError(nullptr);
  }
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
  String sourceName = source != nullptr ? source->ClassName() : String("nil");
  throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

void TPersistent::DefineProperties(TFiler*) {}

TPersistent* TPersistent::GetOwner() const { return nullptr; }

String TPersistent::GetNamePath() const {
  String result = ClassName();
  if (TPersistent* owner = GetOwner()) {
    String ownerPath = owner->GetNamePath();
    if (!ownerPath.empty()) result = ownerPath + "." + result;
  }
  return result;
}

void CallDefineProperties(TPersistent* obj, TFiler* filer) {
  if (obj != nullptr) obj->DefineProperties(filer);
}

// ---------------------------------------------------------------------------------------------
// TComponent

KORVAN_IMPLEMENT_CLASS(TComponent)

struct TComponent::TNameIndex : std::unordered_multimap<TSameTextKey, TComponent*, TSameTextKeyHash> {};

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  RemoveFreeNotifications(false);
  // A destructor cannot raise: an owned component's refusal reaches the Free that ends this one.
  if (std::exception_ptr failure = FreeComponents()) rtl_detail::KeepDestructionFailure(failure);
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::RemoveFreeNotifications(bool bothWays) {
  // Tell every linked component; each drops its link to this one in Notification.
  while (!freeNotifies_.empty()) {
    TComponent* c = freeNotifies_.back();
    freeNotifies_.pop_back();
    // Drop the reverse link first so that the other side does not call back into this list.
    auto& other = c->freeNotifies_;
    other.erase(std::remove(other.begin(), other.end(), this), other.end());
    if (other.empty()) c->state_.Exclude(csFreeNotification);
    c->Notification(this, opRemove);
    if (bothWays) Notification(c, opRemove);
  }
  state_.Exclude(csFreeNotification);
}

TObject* TComponent::EnclosingObject() const {
  if (TComponent* parent = GetParentComponent()) return parent;
  if (owner_ != nullptr) return owner_;
  // A held component left its owner (Withdraw) and is still enclosed by it for the code under
  // way, unless the owner went too.
  return formerOwner_.Get();
}

void TComponent::Withdraw() {
  Destroying();
  RemoveFreeNotifications(true);
  if (owner_ != nullptr) {
    formerOwner_ = owner_;
    owner_->RemoveComponent(this);
  }
  TPersistent::Withdraw();
}

void TComponent::LeaveOwnerForNow() {
  if (owner_ == nullptr) return;
  formerOwner_ = owner_;
  leftOwnerForNow_ = true;
  owner_->RemoveComponent(this);
}

void TComponent::ReturnToOwner() {
  if (!leftOwnerForNow_) return;
  leftOwnerForNow_ = false;
  TComponent* owner = formerOwner_.Get();
  formerOwner_ = nullptr;
  if (owner == nullptr || owner->IsFreed() || owner_ != nullptr) return;
  if (!name_.empty() && owner->FindComponent(String(name_)) != nullptr) name_ = TSharedString();
  owner->InsertComponent(this);
}

void TComponent::BeforeDestruction() {
  if (!state_.Contains(csDestroying)) Destroying();
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  // By index over the live list: an override that frees something leaves no stale entry.
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->Destroying();
}

void TComponent::DestroyComponents() {
  if (std::exception_ptr failure = FreeComponents()) std::rethrow_exception(failure);
}

std::exception_ptr TComponent::FreeComponents() {
  // One that refuses to go (its BeforeDestruction raises) stays alive without an owner; the
  // others go all the same, and the first failure is returned.
  std::exception_ptr first;
  while (!components_.empty()) {
    TComponent* instance = components_.back();
    // Components linked by free notification and owned components of an inline frame in the
    // designer leave through RemoveComponent, which notifies the others; the rest are taken
    // out quietly, as the whole owner is going away.
    if (instance->state_.Contains(csFreeNotification) ||
        (state_.Contains(csDesigning) && state_.Contains(csInline))) {
      RemoveComponent(instance);
    } else {
      Remove(instance);
    }
    try {
      instance->Free();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  return first;
}

TComponent* TComponent::Components(Integer index) const {
  if (index < 0 || index >= ComponentCount()) TList::Error("List index out of bounds (%d)", index);
  return components_[size_t(index)];
}

Integer TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  const size_t at = owner_->components_.IndexOf(this);
  return at == owner_->components_.npos ? -1 : Integer(at);
}

void TComponent::SetComponentIndex(Integer index) {
  if (owner_ == nullptr) return;
  Integer cur = ComponentIndex();
  if (cur < 0) return;
  auto& list = owner_->components_;
  Integer count = Integer(list.size());
  if (index < 0) index = 0;
  if (index >= count) index = count - 1;
  if (index == cur) return;
  list.Remove(this);
  list.Insert(size_t(index), this);
  // The hearing components keep the order of the list: found again at the next removal.
  owner_->ForgetHearing();
}

void TComponent::InsertComponent(TComponent* c) {
  if (c == nullptr) return;
  c->ValidateContainer(this);
  ValidateRename(c, String(), c->name_);
  if (c->owner_ != nullptr) c->owner_->RemoveComponent(c);
  Insert(c);
  if (state_.Contains(csDesigning)) c->SetDesigning(true);
  // Counted after Insert, so a listener is told of its own insertion too.
  if (insertListeners_ > 0) Notification(c, opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
  if (c == nullptr || c->owner_ != this) return;
  ValidateRename(c, c->name_, String());
  Notification(c, opRemove);
  Remove(c);
}

void TComponent::Insert(TComponent* c) {
  // The first owned component: a removal passed on to this one now goes further.
  if (components_.empty()) MayHearNow();
  components_.push_back(c);
  c->owner_ = this;
  IndexName(c);
  if (c->insertListeners_ > 0) AddInsertListeners(c->insertListeners_);
}

void TComponent::Remove(TComponent* c) {
  // Found from its slot, wherever it is in the list.
  if (components_.Remove(c)) {
    hearing_.Remove(c);
    UnindexName(c);
    if (c->insertListeners_ > 0) AddInsertListeners(-c->insertListeners_);
  }
  c->owner_ = nullptr;
}

bool TComponent::HearsRemovals() const {
  return ReactsToRemovals() || !components_.empty() || state_.Contains(csFreeNotification);
}

void TComponent::FindHearing() {
  components_.VisitUnseen([this](TComponent* c) {
    if (c->HearsRemovals()) hearing_.push_back(c);
  });
}

void TComponent::ForgetHearing() {
  hearing_.clear();
  components_.ForgetSeen();
}

void TComponent::MayHearNow() {
  if (owner_ != nullptr && !owner_->hearing_.Contains(this)) owner_->ForgetHearing();
}

void TComponent::AddInsertListeners(int delta) {
  for (TComponent* p = this; p != nullptr; p = p->owner_) p->insertListeners_ += delta;
}

void TComponent::WantInsertNotifications() {
  if (wantsInsert_) return;
  wantsInsert_ = true;
  AddInsertListeners(1);
}

void TComponent::IndexName(TComponent* c) {
  if (c->name_.empty()) return;
  if (names_ == nullptr) names_ = MakeOwned<TNameIndex>();
  names_->emplace(c->name_.SameTextKey(), c);
}

void TComponent::UnindexName(TComponent* c) {
  if (c->name_.empty() || names_ == nullptr) return;
  auto range = names_->equal_range(c->name_.SameTextKey());
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == c) {
      names_->erase(it);
      return;
    }
}

TComponent* TComponent::FindComponent(const String& name) const {
  if (name.empty()) return nullptr;
  return FindComponent(TSameTextKey(name));
}

TComponent* TComponent::FindComponent(const TSameTextKey& key) const {
  if (names_ == nullptr) return nullptr;
  auto range = names_->equal_range(key);
  if (range.first == range.second) return nullptr;
  if (std::next(range.first) == range.second) return range.first->second;
  // Several components share the name (the form reader does not check): the first in the list.
  for (size_t i = 0; i < components_.size(); ++i)
    if (TSameTextEqual()(components_[i]->name_.Get(), key.Text)) return components_[i];
  return nullptr;
}

// Checks a rename of an owned component, and the name of a component about to be inserted:
// two components of one owner never share a name.
void TComponent::ValidateRename(TComponent* c, const String& curName, const TSharedString& newName) {
  if (c != nullptr && !newName.empty() && !SameText(curName, newName)) {
    TComponent* existing = FindComponent(newName.SameTextKey());
    if (existing != nullptr && existing != c)
      throw EComponentError("A component named " + newName + " already exists");
  }
  if (state_.Contains(csDesigning) && owner_ != nullptr) owner_->ValidateRename(c, curName, newName);
}

void TComponent::ValidateInsert(TComponent*) {}

void TComponent::ValidateContainer(TComponent* c) { c->ValidateInsert(this); }

void TComponent::SetName(String newName) {
  if (name_ == newName) return;
  if (!newName.empty() && !IsValidIdent(newName))
    throw EComponentError("'" + newName + "' is not a valid component name");
  // Shared from here on: the owner's checks and its index take the hash it carries.
  TSharedString name(std::move(newName));
  if (owner_ != nullptr) {
    owner_->ValidateRename(this, name_, name);
  } else {
    ValidateRename(nullptr, name_, name);
  }
  ChangeName(std::move(name));
}

void TComponent::ChangeName(TSharedString newName) {
  if (owner_ != nullptr) owner_->UnindexName(this);
  name_ = std::move(newName);
  if (owner_ != nullptr) owner_->IndexName(this);
}

void TComponent::FreeNotification(TComponent* c) {
  if (c == nullptr || c == this) return;
  // Links are made and dropped in pairs, so the shorter of the two lists tells whether this
  // pair exists (a component many others link to has a long one).
  const bool mineShorter = freeNotifies_.size() <= c->freeNotifies_.size();
  const std::vector<TComponent*>& shorter = mineShorter ? freeNotifies_ : c->freeNotifies_;
  if (std::find(shorter.begin(), shorter.end(), mineShorter ? c : this) == shorter.end()) {
    freeNotifies_.push_back(c);
    c->freeNotifies_.push_back(this);
  }
  // A link is dropped when its other end leaves an owner: both now hear removals.
  if (!state_.Contains(csFreeNotification)) MayHearNow();
  if (!c->state_.Contains(csFreeNotification)) c->MayHearNow();
  state_.Include(csFreeNotification);
  c->state_.Include(csFreeNotification);
}

bool TComponent::RemoveNotification(TComponent* c) {
  auto it = std::find(freeNotifies_.begin(), freeNotifies_.end(), c);
  const bool linked = it != freeNotifies_.end();
  if (linked) freeNotifies_.erase(it);
  if (freeNotifies_.empty()) state_.Exclude(csFreeNotification);
  return linked;
}

void TComponent::RemoveFreeNotification(TComponent* c) {
  if (c == nullptr) return;
  // Links come in pairs: without one here `c` holds none to this one either, and is not read
  // (it may be gone: a component told of its link's end may free itself).
  if (RemoveNotification(c)) c->RemoveNotification(this);
}

void TComponent::Notification(TComponent* c, TOperation operation) {
  if (operation == opRemove && c != nullptr) RemoveFreeNotification(c);
  // Pass on to the owned components, the last first. A call may free any component (the one
  // told among them): the pass takes its next one from a cursor its list keeps in place, never
  // from the component it told. An insert goes only into trees holding a component that asked
  // for it, a removal only to the components that hear removals. A call may free this owner
  // too (a component it tells frees it): in use for the pass, it stays whole, its lists and
  // the cursors in them with it, and the pass goes on, so that each component left hears of
  // the removal, until the held objects end.
  if (operation == opInsert) {
    if (components_.empty()) return;
    TInUse use(this);
    decltype(components_)::TCursor pass(components_, components_.size());
    while (TComponent* owned = pass.Prev())
      if (owned->insertListeners_ > 0) owned->Notification(c, operation);
    return;
  }
  FindHearing();
  if (hearing_.empty()) return;
  TInUse use(this);
  decltype(hearing_)::TCursor pass(hearing_, hearing_.size());
  // The place of the one told last in the owner's list, kept there as well: the hearing list is
  // found anew when a handler makes another component hear (or reorders the list), and the pass
  // then goes on below that place.
  decltype(components_)::TCursor told(components_, 0);
  while (TComponent* owned = pass.Prev()) {
    told.SetBelow(owned);
    owned->Notification(c, operation);
    if (pass.Lost()) {
      FindHearing();
      pass.SetPlace(HearingBelow(told.Place()));
    }
  }
}

// The number of components that hear removals among the first `place` of the list: the
// hearing list keeps the list's order, so a binary search finds it.
size_t TComponent::HearingBelow(size_t place) const {
  size_t low = 0;
  size_t high = hearing_.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (components_.IndexOf(hearing_[mid]) < place) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

void TComponent::SetDesigning(bool value, bool setChildren) {
  if (value) {
    state_.Include(csDesigning);
  } else {
    state_.Exclude(csDesigning);
  }
  if (setChildren)
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->SetDesigning(value, true);
}

void TComponent::SetInline(bool value) {
  if (value) {
    state_.Include(csInline);
  } else {
    state_.Exclude(csInline);
  }
}

void TComponent::SetDesignInstance(bool value) {
  if (value) {
    state_.Include(csDesignInstance);
  } else {
    state_.Exclude(csDesignInstance);
  }
}

void TComponent::Loading() { state_.Include(csLoading); }

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::Updating() { state_.Include(csUpdating); }

void TComponent::Updated() { state_.Exclude(csUpdating); }

String TComponent::GetNamePath() const { return name_; }

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

TPersistent* TComponent::GetOwner() const { return owner_; }

// ---------------------------------------------------------------------------------------------
// TCollectionItem

KORVAN_IMPLEMENT_CLASS(TCollectionItem)

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() {
  if (collection_ != nullptr) collection_->RemoveItem(this);
}

void TCollectionItem::Withdraw() {
  if (collection_ != nullptr) collection_->RemoveItem(this);
  TPersistent::Withdraw();
}

void TCollectionItem::SetCollection(TCollection* value) {
  if (collection_ == value) return;
  if (collection_ != nullptr) collection_->RemoveItem(this);
  if (value != nullptr) value->InsertItem(this);
}

Integer TCollectionItem::Index() const {
  if (collection_ == nullptr) return -1;
  auto& items = collection_->items_;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : Integer(it - items.begin());
}

void TCollectionItem::SetIndex(Integer value) {
  Integer cur = Index();
  if (cur < 0 || value < 0 || cur == value) return;
  auto& items = collection_->items_;
  if (value >= Integer(items.size())) value = Integer(items.size()) - 1;
  items.erase(items.begin() + cur);
  items.insert(items.begin() + value, this);
  Changed(true);
}

String TCollectionItem::DisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const String&) { Changed(false); }

String TCollectionItem::GetNamePath() const {
  if (collection_ == nullptr) return ClassName();
  return collection_->GetNamePath() + "[" + IntToStr(Index()) + "]";
}

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

void TCollectionItem::Changed(bool allItems) {
  if (collection_ != nullptr && collection_->updateCount_ == 0)
    collection_->Update(allItems ? nullptr : this);
}

// ---------------------------------------------------------------------------------------------
// TCollection

KORVAN_IMPLEMENT_CLASS(TCollection)

TCollection::TCollection(TCollectionItemClass itemClass) : itemClass_(itemClass) {}

TCollection::~TCollection() {
  updateCount_ = 1;  // no change notifications while going away
  while (!items_.empty()) items_.back()->Free();
}

TCollectionItem* TCollection::Add() {
  if (itemClass_ == nullptr) throw EInvalidOperation("Collection has no item class");
  // The item joins the collection from its constructor, when it is not yet of its own class:
  // the collection names and announces it (Notify, Changed) only once it is whole, so that
  // no handler meets it half made.
  ++constructing_;
  TObject* obj = nullptr;
  try {
    obj = itemClass_->Create(this);
  } catch (...) {
    if (--constructing_ == 0) pending_.clear();
    throw;
  }
  if (--constructing_ == 0) {
    std::vector<TCollectionItem*> joined;
    joined.swap(pending_);
    for (TCollectionItem* i : joined) Announce(i);
  }
  auto* item = dynamic_cast<TCollectionItem*>(obj);
  if (item == nullptr) {
    delete obj;
    throw EInvalidOperation(String("Class ") + itemClass_->Name() + " is not a collection item");
  }
  return item;
}

TCollectionItem* TCollection::Insert(Integer index) {
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(Integer index) {
  TCollectionItem* item = Items(index);
  Notify(item, cnDeleting);
  item->Free();
}

void TCollection::Clear() {
  if (items_.empty()) return;
  WithUpdate(this, [&] {
    while (!items_.empty()) {
      TCollectionItem* item = items_.back();
      Notify(item, cnDeleting);
      item->Free();
    }
  });
}

void TCollection::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TCollection*>(source);
  if (src == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (src == this) return;
  WithUpdate(this, [&] {
    Clear();
    for (TCollectionItem* item : src->items_) Add()->Assign(item);
  });
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  Changed();
}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

TCollectionItem* TCollection::FindItemID(Integer id) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

void TCollection::Exchange(Integer index1, Integer index2) {
  Items(index1);
  Items(index2);
  std::swap(items_[size_t(index1)], items_[size_t(index2)]);
  Changed();
}

TCollectionItem* TCollection::Items(Integer index) const {
  if (index < 0 || index >= Count()) TList::Error("List index out of bounds (%d)", index);
  return items_[size_t(index)];
}

String TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (owner == nullptr) return ClassName();
  String ownerPath = owner->GetNamePath();
  if (ownerPath.empty()) return ClassName();
  // The owner's published object property that holds this collection.
  for (PPropInfo prop : GetPropList(owner->ClassType(), TTypeKinds{tkClass}))
    if (prop->GetObj && prop->GetObj(owner) == this) return ownerPath + "." + prop->Name;
  return ClassName();
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem* item, TCollectionNotification action) {
  if (action == cnAdded) Added(item);
  if (action == cnDeleting) Deleting(item);
}

void TCollection::SetItemName(TCollectionItem*) {}

void TCollection::Added(TCollectionItem*) {}

void TCollection::Deleting(TCollectionItem*) {}

void TCollection::InsertItem(TCollectionItem* item) {
  items_.push_back(item);
  item->collection_ = this;
  item->id_ = nextID_++;
  if (constructing_ > 0)
    pending_.push_back(item);
  else
    Announce(item);
}

void TCollection::Announce(TCollectionItem* item) {
  SetItemName(item);
  Notify(item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // An item gone before it was announced leaves without notifications.
  auto p = std::find(pending_.begin(), pending_.end(), item);
  const bool announced = p == pending_.end();
  if (!announced) pending_.erase(p);
  if (announced) Notify(item, cnExtracting);
  // Searched from the end: clearing and destruction free the items from the last one.
  auto it = std::find(items_.rbegin(), items_.rend(), item);
  if (it != items_.rend()) items_.erase(std::next(it).base());
  item->collection_ = nullptr;
  if (announced) Changed();
}

KORVAN_IMPLEMENT_CLASS(TOwnedCollection)

// ---------------------------------------------------------------------------------------------
// TBits

KORVAN_IMPLEMENT_CLASS(TBits)

void TBits::Error() { throw EBitsError("Bits index out of range"); }

void TBits::SetSize(Integer value) {
  if (value < 0) Error();
  bits_.resize(size_t(value), 0);
}

bool TBits::Bits(Integer index) const {
  if (index < 0 || index >= Size()) Error();
  return bits_[size_t(index)] != 0;
}

void TBits::SetBits(Integer index, bool value) {
  if (index < 0) Error();
  if (index >= Size()) SetSize(index + 1);
  bits_[size_t(index)] = value ? 1 : 0;
}

Integer TBits::OpenBit() const {
  for (size_t i = 0; i < bits_.size(); ++i)
    if (!bits_[i]) return Integer(i);
  return Size();
}

// ---------------------------------------------------------------------------------------------
// FindGlobalComponent

namespace {
std::vector<TFindGlobalComponent>& GlobalFinders() {
  static std::vector<TFindGlobalComponent> finders;
  return finders;
}
}  // namespace

void RegisterFindGlobalComponentProc(TFindGlobalComponent proc) {
  auto& f = GlobalFinders();
  if (std::find(f.begin(), f.end(), proc) == f.end()) f.push_back(proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc) {
  auto& f = GlobalFinders();
  f.erase(std::remove(f.begin(), f.end(), proc), f.end());
}

TComponent* FindGlobalComponent(const String& name) {
  auto& f = GlobalFinders();
  for (auto it = f.rbegin(); it != f.rend(); ++it)
    if (TComponent* c = (*it)(name)) return c;
  return nullptr;
}

}  // namespace korvan
