/*
 * Chooses the repository item that edits a data-set field. A lookup field takes the first lookup
 * entry, a numeric field whose published Currency property is set takes the first currency entry,
 * and the rest go by data type; the default item steps in where the lookup or currency list is
 * empty. A single process-wide registry is made on first use and filled by the unit start, and the
 * unit end deletes it.
 */
#include "editors-extra/cxEditDBRegisteredRepositoryItems.h"

#include <unordered_map>

#include "editors-extra/cxBlobEdit.h"
#include "editors-extra/cxCalendar.h"
#include "editors-extra/cxCurrencyEdit.h"
#include "editors-extra/cxMemo.h"

#include "editors/cxCheckBox.h"
#include "editors/cxEditRepositoryItems.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxEditDBRegisteredRepositoryItems)

namespace {
// Created by GetDefaultEditDBRepositoryItems and owned here; null before the first use and again
// after the unit end.
TcxEditDBRegisteredRepositoryItems* dbEditorRegistry = nullptr;

// A field class's published Boolean "Currency", or null: looked up by its name once a class (a
// grid's cells ask per layout), not again through the class's properties each time.
PPropInfo CurrencyPropertyOf(TClass c) {
  // One map per thread, so no lock is needed.
  thread_local std::unordered_map<TClass, PPropInfo> known;
  auto [it, added] = known.try_emplace(c, nullptr);
  // The entry is stored as null first, so a class without the property is remembered too and not
  // searched again.
  if (added) {
    PPropInfo info = GetPropInfo(c, "Currency");
    // A property of this name with another type counts as none, because GetItemByField reads its
    // value as a Boolean.
    it->second = info && info->PropType == TypeInfoBoolean() ? info : nullptr;
  }
  return it->second;
}
}  // namespace

// Emptied here, while the lookup and currency lists still exist; the base destructor could no
// longer reach them.
TcxEditDBRegisteredRepositoryItems::~TcxEditDBRegisteredRepositoryItems() { Clear(); }

TcxEditRepositoryItem* TcxEditDBRegisteredRepositoryItems::GetItemByField(TField* field) {
  if (!field) return FirstDefaultItem();
  // Tested before the type, so a numeric lookup field gets the lookup editor even when its
  // Currency is set.
  if (field->Lookup()) return lookup_.empty() ? FirstDefaultItem() : lookup_.front().Item;
  if (dynamic_cast<TNumericField*>(field)) {
    // Any numeric field class with a published Boolean "Currency" that is set.
    if (PPropInfo info = CurrencyPropertyOf(field->ClassType()); info && GetOrdProp(field, info) != 0)
      return currency_.empty() ? FirstDefaultItem() : currency_.front().Item;
  }
  return GetItemByDataType(field->DataType());
}

TcxEditRepositoryItem* TcxEditDBRegisteredRepositoryItems::GetItemByDataType(TFieldType dataType) {
  // KeyOf keeps the low seven bits, so the ordinals 5 and 0x85 share the key 5. Registering and
  // removing use the same key.
  return FindItemByKey(KeyOf(dataType));
}

void TcxEditDBRegisteredRepositoryItems::RegisterItem(TFieldType dataType, Integer version,
                                                      TcxEditRepositoryItem* item) {
  AddItemEntry(KeyOf(dataType), version, item);
}

void TcxEditDBRegisteredRepositoryItems::UnregisterItem(TFieldType dataType, Integer version) {
  RemoveItemByKey(KeyOf(dataType), version);
}

Integer TcxEditDBRegisteredRepositoryItems::RegisterCurrencyItem(Integer version, TcxEditRepositoryItem* item) {
  // Each entry gets key 0, as the list is not divided by type; GetItemByField takes its front
  // entry.
  return InsertSorted(currency_, 0, item, version);
}

Integer TcxEditDBRegisteredRepositoryItems::RegisterLookupItem(Integer version, TcxEditRepositoryItem* item) {
  return InsertSorted(lookup_, 0, item, version);
}

void TcxEditDBRegisteredRepositoryItems::ForgetItem(TcxEditRepositoryItem* item) {
  TcxEditRegisteredRepositoryItems::ForgetItem(item);
  // Runs from the end, so a removal leaves the indexes still to be visited valid: with the item at
  // 1 and 2, entry 2 goes first and 1 stays in place.
  for (auto* list : {&lookup_, &currency_})
    for (size_t i = list->size(); i-- > 0;)
      if ((*list)[i].Item == item) RemoveAt(*list, i);
}

// Takes entries out one by one through the removal methods, from the back, until each list is
// empty.
void TcxEditDBRegisteredRepositoryItems::Clear() {
  while (!DefaultEntries().empty()) RemoveDefaultEntry(DefaultEntries().back().Version);
  while (!ItemEntries().empty()) RemoveItemByKey(ItemEntries().back().Key, ItemEntries().back().Version);
  while (!lookup_.empty()) RemoveAt(lookup_, lookup_.size() - 1);
  while (!currency_.empty()) RemoveAt(currency_, currency_.size() - 1);
}

TcxEditDBRegisteredRepositoryItems* GetDefaultEditDBRepositoryItems() {
  // The unit start calls this function again while it registers its items. That nested call must
  // pass through InitUnit without a second start; it then creates the registry.
  InitializeCxEditDBRegisteredRepositoryItems();
  // Made without an owner, so the unit end has to delete it.
  if (!dbEditorRegistry) dbEditorRegistry = new TcxEditDBRegisteredRepositoryItems(nullptr);
  return dbEditorRegistry;
}

void InitializeCxEditDBRegisteredRepositoryItems() {
  InitUnit(
      "cxEditDBRegisteredRepositoryItems",
      [] {
        InitializeCxEditRepositoryItems();
        // The default editor is the mask item; Boolean fields get the check box, memo fields
        // the memo, date and time fields the date and time items, currency fields the currency
        // item.
        GetDefaultEditDBRepositoryItems()->RegisterDefaultItem(
            -1, DefaultEditRepository()->CreateItem(TcxEditRepositoryMaskItem::StaticClass()));
        InitializeCxCheckBox();
        GetDefaultEditDBRepositoryItems()->RegisterItem(
            ftBoolean, -1, DefaultEditRepository()->CreateItem(TcxEditRepositoryCheckBoxItem::StaticClass()));
        GetDefaultEditDBRepositoryItems()->RegisterItem(
            ftMemo, -1, DefaultEditRepository()->CreateItem(TcxEditRepositoryMemoItem::StaticClass()));
        InitializeCxCalendar();
        InitializeCxCurrencyEdit();
        // Pictures get the image editor; BLOB, byte, OLE and typed-binary fields the BLOB editor.
        GetDefaultEditDBRepositoryItems()->RegisterItem(
            ftGraphic, -1, DefaultEditRepository()->CreateItem(TcxEditRepositoryImageItem::StaticClass()));
        // CreateItem runs once per type: the seven types get seven separate items, not a shared
        // one.
        for (TFieldType t : {ftBytes, ftVarBytes, ftBlob, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary})
          GetDefaultEditDBRepositoryItems()->RegisterItem(
              t, -1, DefaultEditRepository()->CreateItem(TcxEditRepositoryBlobItem::StaticClass()));
      },
      [] {
        // The default entry goes before the registry, whose destructor clears the rest. The null
        // check covers an end without a registry.
        if (dbEditorRegistry) dbEditorRegistry->UnregisterDefaultItem(-1);
        delete dbEditorRegistry;
        dbEditorRegistry = nullptr;
      });
}

}  // namespace korvan
