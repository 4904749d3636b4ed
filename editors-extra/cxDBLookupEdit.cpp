/*
 * Ties a lookup editor's list to a data set: the edit value is a list record's key, the shown text
 * comes from its list field. The properties hold the binding. Before they answer for value source,
 * list index or display text they catch up with the field the provider offers now, and a lookup
 * field among these supplies list, keys and result column. The lookup data and the edit turn
 * record indexes into keys, and keys into list positions, through the list's data controller. In
 * grid mode, texts are searched in the data set itself, and key texts are cached until the
 * properties change.
 */
#include "editors-extra/cxDBLookupEdit.h"

#include "data/cxDBData.h"
#include "editors-extra/cxDBEdit.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/Variants.h"

namespace korvan {

namespace {
// The null key of several key fields: an array (low bound 0) of that many Nulls.
Variant NullKeyArray(Integer count) {
  // The upper bound is inclusive: two key fields give the elements 0 and 1.
  Variant key = VarArrayCreate({0, count - 1}, varVariant);
  for (Integer i = 0; i < count; ++i) VarArrayPut(key, Null(), {i});
  return key;
}
}  // namespace

KORVAN_IMPLEMENT_CLASS(TcxCustomDBLookupEditProperties)
KORVAN_IMPLEMENT_CLASS(TcxCustomDBLookupEditLookupData)
KORVAN_IMPLEMENT_CLASS(TcxCustomDBLookupEdit)

namespace {
const TcxResourceStringRec cxSEditLookupDefinedByField{"cxSEditLookupDefinedByField",
                                                       "指定したプロパティは Lookup フィールドで指定済みです"};
const TcxResourceStringRec cxSEditCircularDataLink{"cxSEditCircularDataLink", "データ間の循環参照は許されません"};
}  // namespace

String LookupDefinedByFieldMessage() { return LoadReplaceableResString(cxSEditLookupDefinedByField); }
String CircularDataLinkMessage() { return LoadReplaceableResString(cxSEditCircularDataLink); }

// ---- properties -----------------------------------------------------------------------------

TcxCustomDBLookupEditProperties::TcxCustomDBLookupEditProperties(TPersistent* owner)
    : TcxCustomLookupEditProperties(owner), lookupFieldNotificator_(MakeFreePtr<TcxFreeNotificator>(nullptr)) {
  // Only the pointer goes: rebinding the list here would lay the owners out inside the field's
  // destructor, while other fields of its data set are going too. The list follows the next
  // lookup field the properties bind.
  lookupFieldNotificator_->OnComponentFreed = [this](TcxFreeNotificator*, TComponent* c) {
    if (c == lookupField_) lookupField_ = nullptr;
  };
}

TcxCustomDBLookupEditProperties::~TcxCustomDBLookupEditProperties() {
  // Cleared before the source goes, so that code reached while the source is freed finds no lookup
  // field.
  lookupField_ = nullptr;
  internalSource_.reset();
}

void TcxCustomDBLookupEditProperties::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxCustomDBLookupEditProperties*>(source);
  if (!src) {
    TcxCustomLookupEditProperties::Assign(source);
    return;
  }
  BeginUpdate();
  {
    // Closes the update also when a setter below raises; otherwise the properties would stay
    // locked in an open update.
    Finally end{[&] { EndUpdate(); }};
    TcxCustomLookupEditProperties::Assign(source);
    caseSensitiveSearch_ = src->caseSensitiveSearch_;
    // Under a lookup field the keys come from its definition, and SetKeyFieldNames would raise and
    // break off the assignment.
    if (!IsDefinedByLookup()) SetKeyFieldNames(src->KeyFieldNames());
  }
}

TClass TcxCustomDBLookupEditProperties::GetContainerClass() { return TcxCustomDBLookupEdit::StaticClass(); }
TClass TcxCustomDBLookupEditProperties::GetLookupDataClass() { return TcxCustomDBLookupEditLookupData::StaticClass(); }

String TcxCustomDBLookupEditProperties::KeyFieldNames() {
  TcxDBDataController* dc = GetListDBDataController();
  return dc ? dc->KeyFieldNames() : String();
}

// Guards the setters of what a lookup field defines. While syncing_ is set the guard stands aside,
// since BindLookupField has already stored the field when it fills the list from the definition.
void TcxCustomDBLookupEditProperties::CheckNotDefinedByLookup() {
  if (lookupField_ && !syncing_) DatabaseError(LookupDefinedByFieldMessage());
}

void TcxCustomDBLookupEditProperties::SetKeyFieldNames(const String& v) {
  CheckNotDefinedByLookup();
  // The names live in the list's data controller alone: without one this call has no effect and
  // KeyFieldNames stays empty.
  if (TcxDBDataController* dc = GetListDBDataController()) dc->SetKeyFieldNames(v);
}

void TcxCustomDBLookupEditProperties::SetListIndex(Integer index) {
  CheckNotDefinedByLookup();
  TcxCustomLookupEditProperties::SetListIndex(index);
}

// A field under destruction counts as none, so a notification that arrives while it is going
// cannot bind the list to it again.
TField* TcxCustomDBLookupEditProperties::BoundField() {
  auto* provider = dynamic_cast<TcxCustomDBEditDefaultValuesProvider*>(DefaultValuesProvider());
  TField* f = provider ? provider->Field() : nullptr;
  return f && !f->ComponentState().Contains(csDestroying) ? f : nullptr;
}

TField* TcxCustomDBLookupEditProperties::ListField() {
  const Integer index = GetEffectiveListIndex();
  return index == -1 ? nullptr : GetListColumnField(index);
}

void TcxCustomDBLookupEditProperties::SetGridMode(bool v) {
  if (v == GridMode()) return;
  // The cache's existence is the mode flag. It is switched first, so that GridMode() gives the new
  // answer to whatever the controller and the change notification call.
  textCache_.reset(v ? new TcxLookupList : nullptr);
  if (TcxDBDataController* dc = GetListDBDataController()) dc->DataModeController()->SetGridMode(v);
  NotifyPropertiesChanged();
}

// The locate bracket opens inside the base update, and EndListUpdate closes it first. locateCount_
// records the brackets really opened, so one opened in grid mode is still closed when the mode is
// switched off before the matching end.
void TcxCustomDBLookupEditProperties::BeginListUpdate() {
  TcxCustomLookupEditProperties::BeginListUpdate();
  TcxDBDataController* dc = GetListDBDataController();
  if (GridMode() && dc) {
    dc->BeginLocate();
    ++locateCount_;
  }
}

void TcxCustomDBLookupEditProperties::EndListUpdate() {
  TcxDBDataController* dc = GetListDBDataController();
  if (locateCount_ > 0 && dc) {
    --locateCount_;
    dc->EndLocate();
  }
  TcxCustomLookupEditProperties::EndListUpdate();
}

bool TcxCustomDBLookupEditProperties::IsIncrementalFilteringActive() {
  return !GridMode() && TcxCustomLookupEditProperties::IsIncrementalFilteringActive();
}

// Outside grid mode the base searches. In grid mode Locate moves the data set to the match, and
// the controller's focused record is the result. No match, an inactive data set, item index -1 or
// a text the field cannot be compared with all give -1.
int TcxCustomDBLookupEditProperties::FindRecordByText(int itemIndex, const String& text, bool partial) {
  if (!GridMode()) return TcxCustomLookupEditProperties::FindRecordByText(itemIndex, text, partial);
  TcxDBDataController* dc = GetListDBDataController();
  TDataSet* ds = dc ? dc->BoundDataSet() : nullptr;
  if (!ds || !ds->Active() || itemIndex == -1) return -1;
  TLocateOptions options;
  // With a partial key "Ber" finds "Berlin"; without it the whole value must match.
  if (partial) options.Include(loPartialKey);
  if (!caseSensitiveSearch_) options.Include(loCaseInsensitive);
  int record = -1;
  BeginListUpdate();
  Finally end{[&] { EndListUpdate(); }};
  try {
    // The index is read while the locate bracket is still open; the guard above closes it only on
    // return.
    if (ds->Locate(dc->ItemFieldName(itemIndex), Variant(text), options)) record = dc->FocusedRecordIndex();
  } catch (const EVariantError&) {
  } catch (const EDatabaseError&) {
  }
  return record;
}

void TcxCustomDBLookupEditProperties::NotifyPropertiesChanged() {
  if (textCache_) textCache_->RemoveAll();
  // Rebinding the list can signal a change again. The nested call then skips the synchronization,
  // which would recurse, but still empties the cache and reaches the base.
  if (!changing_) {
    changing_ = true;
    {
      Finally restore{[&] { changing_ = false; }};
      // The field is bound first, because the result column is taken from lookupField_.
      SyncWithLookupField();
      SyncListResultColumn();
    }
  }
  TcxCustomLookupEditProperties::NotifyPropertiesChanged();
}

void TcxCustomDBLookupEditProperties::FollowProvider() {
  if (changing_) return;
  TField* bound = BoundField();
  // A plain field counts as no lookup field: moving from one plain field to another compares null
  // with null and rebinds nothing.
  if ((bound && bound->Lookup() ? bound : nullptr) == lookupField_) return;
  // Quietly, as the provider was attached: properties shared by grid columns of different
  // lookup fields follow each column's field as it is asked, which changes nothing for the
  // grid (a change signal here relaid the grid out under the cell being calculated).
  changing_ = true;
  // The earlier state is put back at the end, so a caller that had already suppressed changes
  // keeps them suppressed.
  const bool quiet = ChangesSuppressed();
  SuppressChanges(true);
  Finally end{[this, quiet] {
    changing_ = false;
    SuppressChanges(quiet);
  }};
  // The cached texts belong to the list of the former field; the same key may have another text in
  // the new one.
  if (textCache_) textCache_->RemoveAll();
  SyncWithLookupField();
  SyncListResultColumn();
}

bool TcxCustomDBLookupEditProperties::CheckDefinedByLookup() {
  FollowProvider();
  return lookupField_ != nullptr;
}

// With a lookup field the result is 2 while the edit is focused and 1 otherwise. GetEmptyEditValue
// builds its array of Nulls only for 2.
Integer TcxCustomDBLookupEditProperties::EditValueSource(bool editFocused) {
  FollowProvider();
  if (lookupField_) return editFocused ? 2 : 1;
  return TcxCustomLookupEditProperties::EditValueSource(editFocused);
}

Integer TcxCustomDBLookupEditProperties::GetListIndex() {
  FollowProvider();
  // The bound field's result column decides, whatever index was set; -1 when the list has no such
  // column.
  if (lookupField_) return FindListColumnByFieldName(lookupField_->LookupResultField());
  return TcxCustomLookupEditProperties::GetListIndex();
}

// Follows the provider before reading controller and column, as both may change with the field.
// Grid mode answers from the cache or by one search in the data set; otherwise the controller
// finds the record. A key that is not found gives an empty text.
String TcxCustomDBLookupEditProperties::GetDisplayTextByKey(const Variant& key) {
  FollowProvider();
  TcxDBDataController* dc = GetListDBDataController();
  const Integer column = GetEffectiveListIndex();
  if (column == -1 || !dc) return String();
  if (textCache_) {
    // On a miss, Locate leaves in this variable the place where the new entry is inserted below.
    int at = 0;
    if (textCache_->Locate(key, at)) return textCache_->ItemAt(at).DisplayText;
    // Located once in the data set, then served from the cache (also an empty text).
    String text;
    TDataSet* ds = dc->BoundDataSet();
    TField* listField = ListField();
    BeginListUpdate();
    {
      Finally end{[&] { EndListUpdate(); }};
      try {
        if (ds && ds->Active() && listField && ds->Locate(KeyFieldNames(), key, {})) text = listField->AsString();
      } catch (const EVariantError&) {
      } catch (const EDatabaseError&) {
      }
    }
    textCache_->InsertAt(at, key, text);
    return text;
  }
  int record = -1;
  try {
    record = dc->LocateByKey(key);
  } catch (const EVariantError&) {
    record = -1;  // a key that cannot be compared is no key of the list
  }
  return record < 0 ? String() : dc->GetDisplayText(record, column);
}

// One key field, or none, gives a plain Null; "A;B" gives an array of two.
Variant TcxCustomDBLookupEditProperties::GetNullKey() {
  const std::vector<String> names = SplitFieldNames(KeyFieldNames());
  return names.size() <= 1 ? Null() : NullKeyArray(Integer(names.size()));
}

// True when the single key field is itself the list field, so that the typed text is the key. With
// the keys "Name" and the list field Name it holds; with "Id;Name", or outside lsEditList, it does
// not.
bool TcxCustomDBLookupEditProperties::IsTextKey() {
  const String keys = KeyFieldNames();
  if (DropDownListStyle() != lsEditList || keys.empty() || keys.find(';') != String::npos) return false;
  TcxDBDataController* dc = GetListDBDataController();
  TDataSet* ds = dc ? dc->BoundDataSet() : nullptr;
  TField* key = ds ? ds->FindField(keys) : nullptr;
  return key && key == ListField();
}

void TcxCustomDBLookupEditProperties::SyncWithLookupField() {
  TField* bound = BoundField();
  BindLookupField(bound && bound->Lookup() ? bound : nullptr);
  TcxDBDataController* dc = GetListDBDataController();
  // Checked after binding, when the controller already has its new source. The check covers plain
  // fields too, whose list source is set from elsewhere.
  if (bound && dc && dc->DataSource()) CheckCircularLink(dc->DataSource(), bound->DataSet());
}

void TcxCustomDBLookupEditProperties::SyncListResultColumn() {
  if (lookupField_) AddListColumn(lookupField_->LookupResultField());
}

// Takes list, keys and result column from the field's lookup definition. Null only drops the field
// and the internal source: columns and key names are left as they are.
void TcxCustomDBLookupEditProperties::BindLookupField(TField* field) {
  if (field == lookupField_) return;
  // The old field is unwatched before the pointer changes, so its later destruction does not touch
  // the new binding.
  if (lookupField_) lookupFieldNotificator_->UnwatchComponent(lookupField_);
  lookupField_ = field;
  if (field) lookupFieldNotificator_->WatchComponent(field);
  if (!field) {
    internalSource_.reset();
    return;
  }
  if (!internalSource_) internalSource_ = MakeFreePtr<TDataSource>(nullptr);
  internalSource_->SetDataSet(field->LookupDataSet());
  TcxDBDataController* dc = GetListDBDataController();
  if (!dc) return;
  // lookupField_ is already set here, so without this flag the guarded setters would raise if
  // column creation used them.
  syncing_ = true;
  {
    Finally restore{[&] { syncing_ = false; }};
    dc->SetDataSource(internalSource_.get());
    // An existing column for the result field is kept; columns are created only when it is
    // missing.
    if (FindListColumnByFieldName(field->LookupResultField()) == -1) {
      BeginListColumnsUpdate();
      Finally end{[this] { EndListColumnsUpdate(); }};
      CreateListColumns(field->LookupResultField());
    }
    dc->SetKeyFieldNames(field->LookupKeyFields());
    TcxCustomLookupEditProperties::SetListIndex(0);
  }
}

// A missing source or data set passes, as no circle can form without both.
void TcxCustomDBLookupEditProperties::CheckCircularLink(TDataSource* listSource, TDataSet* dataSet) {
  // The platform's data sets have no master links: only the list's own data set is followed.
  if (listSource && dataSet && listSource->DataSet() == dataSet) DatabaseError(CircularDataLinkMessage());
}

// ---- lookup data ----------------------------------------------------------------------------

void TcxCustomDBLookupEditLookupData::ItemIndexToKey(int recordIndex) {
  TcxCustomDataController* dc = ListController();
  SetKey(dc && recordIndex >= 0 ? dc->GetRecordId(recordIndex) : Null());
}

void TcxCustomDBLookupEditLookupData::SyncFocusWithKey() {
  auto* p = static_cast<TcxCustomDBLookupEditProperties*>(Properties());
  TcxDBDataController* dc = p->GetListDBDataController();
  if (!dc) return;
  // In grid mode this bracket also covers the search, which moves the data set's position.
  p->BeginListUpdate();
  Finally end{[&] { p->EndListUpdate(); }};
  try {
    dc->LocateByKeyValue(CurrentKeyValue());
  } catch (const EVariantError&) {
  } catch (const EDatabaseError&) {
  }
}

// ---- the edit -------------------------------------------------------------------------------

Variant TcxCustomDBLookupEdit::GetEmptyEditValue() {
  TcxCustomDBLookupEditProperties* p = DBLookupProperties();
  TDataSet* list = p->LookupListDataSet();
  const String keys = p->KeyFieldNames();
  // The list data set is null without a bound lookup field, so plain editors and single keys take
  // the base value.
  if (p->EditValueSource(InEditingMode()) != 2 || keys.find(';') == String::npos || !list)
    return TcxCustomLookupEdit::GetEmptyEditValue();
  std::vector<TField*> fields;
  list->GetFieldList(fields, keys);
  // Counts the fields found in the list data set: the keys "A;B" give two Nulls.
  return NullKeyArray(Integer(fields.size()));
}

// Tests against the list field, not the key: with a numeric key and a text list field, letters can
// be typed.
bool TcxCustomDBLookupEdit::AcceptsChar(char32_t c) {
  TField* field = DBLookupProperties()->ListField();
  return !field || field->IsValidChar(c);
}

Variant TcxCustomDBLookupEdit::ItemIndexToKey(Integer recordIndex) {
  TcxCustomDataController* dc = DBLookupProperties()->GetListDataController();
  // Both ends are checked, so an index left over from a longer list gives Null instead of reaching
  // the controller.
  return dc && recordIndex >= 0 && recordIndex < dc->GetRecordCount() ? dc->GetRecordId(recordIndex) : Null();
}

Integer TcxCustomDBLookupEdit::KeyToItemIndex(const Variant& key) {
  TcxDBDataController* dc = DBLookupProperties()->GetListDBDataController();
  if (!dc) return -1;
  try {
    return dc->LocateByKey(key);
  } catch (const EVariantError&) {
    return -1;
  }
}

}  // namespace korvan
