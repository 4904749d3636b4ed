/*
 * Maps value types to the repository items that edit them, with a separate list of defaults for
 * types that have no entry. Both lists are kept in descending order of key and then version, and
 * Find serves lookup, insertion and removal alike. The registry listens to the items it names but
 * never deletes them. Unit start creates the shared data registry and files its first entries;
 * unit end withdraws them and deletes it.
 */
#include "editors/cxEditRegisteredRepositoryItems.h"

#include "editors/cxCheckBox.h"
#include "editors/cxEditRepositoryItems.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxEditRegisteredRepositoryItems)
KORVAN_IMPLEMENT_CLASS(TcxEditDataRegisteredRepositoryItems)

namespace {
TcxEditDataRegisteredRepositoryItems* dataEditorRegistry = nullptr;
// A wildcard for Find that matches on the key alone, so it cannot serve as the version of a real
// entry.
constexpr Integer kAnyVersion = 2147483647;
}  // namespace

TcxEditRegisteredRepositoryItems::~TcxEditRegisteredRepositoryItems() {
  // Set first so that emptying the lists sends no change reports from an object that is going
  // away; the items still lose their listener through RemoveAt.
  destroying_ = true;
  while (!defaults_.empty()) RemoveAt(defaults_, defaults_.size() - 1);
  while (!items_.empty()) RemoveAt(items_, items_.size() - 1);
}

// On a miss, index is the place where the entry has to be inserted. With keys 9, 5, 2, looking for
// 7 compares with 5, then with 9, and ends at index 1, between them.
bool TcxEditRegisteredRepositoryItems::Find(const TcxEditRegisteredRepositoryItemsDataArray& entries,
                                            NativeInt key, Integer version, size_t& index) const {
  size_t lo = 0, hi = entries.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const auto& e = entries[mid];
    // Descending: a larger key (then a larger version) comes first.
    int cmp = e.Key > key ? -1 : e.Key < key ? 1 : 0;
    if (cmp == 0 && version != kAnyVersion) cmp = e.Version > version ? -1 : e.Version < version ? 1 : 0;
    if (cmp == 0) {
      index = mid;
      return true;
    }
    if (cmp < 0) lo = mid + 1;
    else hi = mid;
  }
  index = lo;
  return false;
}

Integer TcxEditRegisteredRepositoryItems::InsertSorted(TcxEditRegisteredRepositoryItemsDataArray& entries,
                                                       NativeInt key, TcxEditRepositoryItem* item,
                                                       Integer version) {
  size_t index = 0;
  // An entry with the same key and version is kept: the new item is ignored, no listener is added
  // and nothing is reported.
  if (Find(entries, key, version, index)) return Integer(index);
  entries.insert(entries.begin() + long(index), {key, version, item});
  if (item) item->AddListener(this);
  NotifyRegistryChanged();
  return Integer(index);
}

void TcxEditRegisteredRepositoryItems::RemoveAt(TcxEditRegisteredRepositoryItemsDataArray& entries,
                                                size_t index) {
  // The item is read before the erase, which would otherwise leave the index on the following
  // entry. It may be null, as entries without an item are accepted.
  TcxEditRepositoryItem* item = entries[index].Item;
  entries.erase(entries.begin() + long(index));
  // The registry keeps listening while another entry still names the item.
  bool still_used = false;
  for (const auto* list : {&defaults_, &items_})
    for (const auto& e : *list) still_used |= e.Item == item;
  if (item && !still_used) item->RemoveListener(this);
  if (!destroying_) NotifyRegistryChanged();
}

// Walks backwards because RemoveAt erases from the list being scanned; the entries still to be
// visited keep their positions.
void TcxEditRegisteredRepositoryItems::ForgetItem(TcxEditRepositoryItem* item) {
  for (auto* list : {&defaults_, &items_})
    for (size_t i = list->size(); i-- > 0;)
      if ((*list)[i].Item == item) RemoveAt(*list, i);
}

// All defaults share key 0, so the descending order puts the highest version in front: a default
// filed under version 3 is preferred to one under -1.
TcxEditRepositoryItem* TcxEditRegisteredRepositoryItems::FirstDefaultItem() {
  return defaults_.empty() ? nullptr : defaults_.front().Item;
}

// Key 0 stands for no value type and goes straight to the default, as does a key without an entry.
// The result is null when there is no default either.
TcxEditRepositoryItem* TcxEditRegisteredRepositoryItems::FindItemByKey(NativeInt key) {
  size_t index = 0;
  if (key != 0 && Find(items_, key, kAnyVersion, index)) return items_[index].Item;
  return FirstDefaultItem();
}

void TcxEditRegisteredRepositoryItems::AddDefaultEntry(Integer version, TcxEditRepositoryItem* item) {
  InsertSorted(defaults_, 0, item, version);
}

void TcxEditRegisteredRepositoryItems::AddItemEntry(NativeInt key, Integer version,
                                                    TcxEditRepositoryItem* item) {
  InsertSorted(items_, key, item, version);
}

void TcxEditRegisteredRepositoryItems::RemoveDefaultEntry(Integer version) {
  size_t index = 0;
  if (Find(defaults_, 0, version, index)) RemoveAt(defaults_, index);
}

void TcxEditRegisteredRepositoryItems::RemoveItemByKey(NativeInt key, Integer version) {
  size_t index = 0;
  if (Find(items_, key, version, index)) RemoveAt(items_, index);
}

TcxEditDataRegisteredRepositoryItems* DataEditorRegistry() {
  InitializeCxEditRegisteredRepositoryItems();
  if (!dataEditorRegistry) dataEditorRegistry = new TcxEditDataRegisteredRepositoryItems(nullptr);
  return dataEditorRegistry;
}

// The start routine calls DataEditorRegistry, which calls this function again, so InitUnit has to
// tolerate being re-entered for a unit that is still starting. The repository and check box units
// are initialised before items of their classes are created.
void InitializeCxEditRegisteredRepositoryItems() {
  InitUnit(
      "cxEditRegisteredRepositoryItems",
      [] {
        InitializeCxEditRepositoryItems();
        // The default editor is the mask item; Boolean values get the check box. The kinds of
        // the additional editors register theirs with their units (until then they get the
        // default).
        DataEditorRegistry()->AddDefaultEntry(
            -1, DefaultEditRepository()->CreateItem(TcxEditRepositoryMaskItem::StaticClass()));
        InitializeCxCheckBox();
        DataEditorRegistry()->RegisterValueTypeItem(
            TcxBooleanValueType::Class(), -1,
            DefaultEditRepository()->CreateItem(TcxEditRepositoryCheckBoxItem::StaticClass()));
      },
      [] {
        // Tests the pointer instead of calling DataEditorRegistry, which would create a registry
        // just to destroy it.
        if (dataEditorRegistry) {
          dataEditorRegistry->UnregisterValueTypeItem(TcxBooleanValueType::Class(), -1);
          dataEditorRegistry->RemoveDefaultEntry(-1);
        }
        delete dataEditorRegistry;
        dataEditorRegistry = nullptr;
      });
}

}  // namespace korvan
