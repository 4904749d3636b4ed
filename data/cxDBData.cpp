// Data-set controller: field-name utilities, adapter registries, data-set fields, the storage
// reader over a data set, the data-mode settings and the data-set filter criteria.
#include "data/cxDBData.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "data/cxDataSortKeys.h"
#include "data/cxVariants.h"
#include "db/MemStorage.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {

// Tests two ranges of the enumeration, both ends included, so the result depends on the order in
// which TFieldType declares its values. A type added inside either range counts as a blob or
// object type at once.
bool IsBlobOrObjectType(TFieldType t) {
  return t == ftBytes || t == ftVarBytes || (t >= ftBlob && t <= ftCursor) || (t >= ftADT && t <= ftDataSet);
}

}  // namespace

// =============================================================================================
// Field-name lists and values

void SplitFieldNames(const String& names, std::vector<String>& list) {
  // The old contents go first, so an empty string yields an empty list. Names are trimmed and
  // empty ones between separators are kept: "A; B;" gives "A" and "B", "A;;B" gives three entries
  // with an empty one in the middle, and ";" gives one empty entry.
  list.clear();
  if (names.empty()) return;
  std::size_t start = 0;
  while (true) {
    std::size_t p = names.find(';', start);
    list.push_back(Trim(names.substr(start, p == String::npos ? String::npos : p - start)));
    if (p == String::npos) break;
    start = p + 1;
    if (start >= names.size()) break;  // a trailing ";" ends the list
  }
}

// Counts what SplitFieldNames would return, so a trailing ";" adds nothing ("A;" is 1) while an
// empty name in the middle does count.
int FieldNameCount(const String& names) {
  std::vector<String> list;
  SplitFieldNames(names, list);
  return int(list.size());
}

// Without a ";" there is one name at most (and nothing to split: a name may be megabytes long).
bool HasSeveralFieldNames(const String& names) {
  // The count is still needed after the search, as "A;" holds a separator but only one name.
  return names.find(';') != String::npos && FieldNameCount(names) > 1;
}

// Changes the name in place: "Order Date" becomes "[Order Date]", while a valid identifier such as
// "OrderDate" stays as it is.
void BracketFieldName(String& name) {
  if (!IsValidIdent(name)) name = "[" + name + "]";
}

// The origin, when it is set and not ignored, is returned just as it stands. Only the field's own
// name goes through BracketFieldName. A null field gives an empty string.
String GetFilterFieldName(TField* field, bool ignoreOrigin) {
  if (field == nullptr) return String();
  if (!ignoreOrigin && !field->Origin().empty()) return field->Origin();
  String s = field->FieldName();
  BracketFieldName(s);
  return s;
}

// A lookup value is changed through its key fields, so every one of them must be modifiable.
bool IsLookupKeyModifiable(TField* field) {
  if (field == nullptr || field->DataSet() == nullptr) return false;
  std::vector<TField*> keys;
  field->DataSet()->GetFieldList(keys, field->KeyFields());
  // Without this test an empty key list would pass the loop below and count as modifiable.
  if (keys.empty()) return false;
  for (TField* k : keys)
    if (!k->CanModify()) return false;
  return true;
}

// An OnGetText handler or a display format decides the text itself, so either one makes the answer
// false even when the field's currency flag is set.
bool IsCurrencyField(TField* field) {
  if (field == nullptr || field->OnGetText) return false;
  if (auto* f = dynamic_cast<TFloatField*>(field)) return f->Currency() && f->DisplayFormat().empty();
  if (auto* b = dynamic_cast<TBCDField*>(field)) return b->Currency() && b->DisplayFormat().empty();
  return false;
}

// Decides whether a column keeps the display text beside its value. The order of tests matters: a
// text handler or an edit mask settles it for any field type, and editsByText is called only for
// blob, object and boolean fields, so its cost is not paid for the others.
bool NeedsStoredText(TField* field, const std::function<bool()>& editsByText) {
  if (field == nullptr) return false;
  if (field->OnGetText || !field->EditMask().empty()) return true;
  if (IsBlobOrObjectType(field->DataType())) return editsByText();
  if (dynamic_cast<TBooleanField*>(field)) return editsByText();
  // Numeric fields are settled inside this block: either format is enough, and without one only
  // the currency flag of a float or BCD field asks for stored text.
  if (auto* n = dynamic_cast<TNumericField*>(field)) {
    if (!n->DisplayFormat().empty() || !n->EditFormat().empty()) return true;
    if (auto* f = dynamic_cast<TFloatField*>(field)) return f->Currency();
    if (auto* b = dynamic_cast<TBCDField*>(field)) return b->Currency();
    return false;
  }
  if (auto* d = dynamic_cast<TDateTimeField*>(field)) return !d->DisplayFormat().empty();
  if (auto* a = dynamic_cast<TAggregateField*>(field)) return !a->DisplayFormat().empty() || a->Currency();
  return false;
}

Variant ReadFieldValue(TField* field) {
  // Value is Null for a null field: only wide strings need the null test before their text.
  if (field->DataType() == ftWideString && !dynamic_cast<TAggregateField*>(field))
    return field->IsNull() ? Variant(Null()) : Variant(field->AsWideString());
  // Aggregate fields come here even when their data type is a wide string, since the test above
  // leaves them out.
  return field->Value();
}

// A date held as a plain double is converted and written with SetAsDateTime. Every other
// combination goes through SetValue unchanged.
void WriteFieldValue(TField* field, const Variant& value) {
  if (dynamic_cast<TDateTimeField*>(field) && value.VarType() == varDouble)
    field->SetAsDateTime(value.AsDateTime());
  else
    field->SetValue(value);
}

// The shape of the result depends on the number of fields: Null for none, the bare value for one,
// and a variant array in field order for several. SetFieldValues expects the same shapes.
Variant GetFieldValues(const std::vector<TField*>& fields) {
  if (fields.empty()) return Null();
  if (fields.size() == 1) return fields[0]->Value();
  std::vector<Variant> values;
  for (TField* f : fields) values.push_back(f->Value());
  return VarArrayOf(values);
}

// Counterpart of GetFieldValues. With no fields the value is ignored.
void SetFieldValues(const std::vector<TField*>& fields, const Variant& value) {
  if (fields.empty()) return;
  // A single field takes the value whole; it is not looked up as an element of an array.
  if (fields.size() == 1) {
    fields[0]->SetValue(value);
    return;
  }
  // Element i goes to field i, counted from 0, so the array must be laid out in the order of the
  // fields.
  for (std::size_t i = 0; i < fields.size(); ++i)
    fields[i]->SetValue(VarArrayGet(value, {Integer(i)}));
}

// Both sides are upper-cased before comparing, so "Name" equals "NAME".
bool SameTextIgnoreCase(const String& a, const String& b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }

KORVAN_IMPLEMENT_CLASS(TcxFilterSQLNullOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterSQLNotNullOperator)

// =============================================================================================
// Adapter registries

bool TcxDBAdapterList::FindItem(TClass dataSetClass, int& index) {
  // Scans from the end because RegisterAdapter keeps descendants after their ancestors, which
  // makes the first match the most specific one. On failure the index is still meaningful: it is
  // the lowest position of a registered descendant, or the caller's own value if there is none.
  for (int i = Count() - 1; i >= 0; --i) {
    TClass c = Items(i)->DataSetClass();
    if (dataSetClass == c || dataSetClass->InheritsFrom(c)) {
      index = i;
      return true;
    }
    // The scan goes on after this, so lower positions overwrite higher ones. With two descendants
    // of the class at 0 and 1, the index ends as 0 and the result is still false.
    if (c->InheritsFrom(dataSetClass)) index = i;
  }
  return false;
}

void TcxDBAdapterList::RegisterAdapter(TClass dataSetClass, const String& adapterClass,
                                       const TcxDBAdapterItemFactory& factory) {
  // FindItem leaves the index alone when nothing related is registered, so -1 after the call means
  // the new entry can go at the end.
  int index = -1;
  Entry e{factory(dataSetClass), adapterClass};
  // The new entry goes right after its nearest match, or before the first registered descendant.
  // Registering a class a second time therefore puts the newer adapter behind the older one, where
  // the backward scan of FindItem meets it first.
  if (FindItem(dataSetClass, index))
    items_.insert(items_.begin() + index + 1, e);
  else if (index == -1)
    items_.push_back(e);
  else
    items_.insert(items_.begin() + index, e);
}

// Removes every entry for which both the class and the adapter name match exactly; adapters
// registered for descendants stay.
void TcxDBAdapterList::UnregisterAdapter(TClass dataSetClass, const String& adapterClass) {
  // Runs backwards so that an erase moves only entries already visited.
  for (int i = Count() - 1; i >= 0; --i) {
    Entry& e = items_[std::size_t(i)];
    if (e.Item->DataSetClass() == dataSetClass && e.ClassName == adapterClass) {
      // The list owns its adapter objects, so the item must be deleted before its entry, which
      // holds the pointer, is erased.
      delete e.Item;
      items_.erase(items_.begin() + i);
    }
  }
}

// Deletes the owned adapters before dropping the entries that point to them.
void TcxDBAdapterList::Clear() {
  for (auto& e : items_) delete e.Item;
  items_.clear();
}

// Swaps a null or not-null operator for its SQL counterpart when the data set looks like a query.
// The class is changed through the reference; any other operator, and a null data set, leave it as
// it was.
void TcxDBFilterOperatorAdapter::PrepareOperatorClass(TcxFilterCriteriaItem*, TDataSet* dataSet,
                                                      TcxFilterOperatorClass& opClass) {
  if (dataSet == nullptr) return;
  bool isNull = opClass == TcxFilterNullOperator::StaticClass() || opClass->InheritsFrom(TcxFilterNullOperator::StaticClass());
  if (!isNull) return;
  // The kind of data set is judged by its class name alone: any name containing "query", in upper
  // or lower case, qualifies.
  if (AnsiUpperCase(dataSet->ClassType()->ClassName()).find(AnsiUpperCase("Query")) == String::npos) return;
  // The not-null class has to be told apart here because it gets past the test above only as a
  // descendant of the null operator class.
  bool notNull = opClass == TcxFilterNotNullOperator::StaticClass() ||
                 opClass->InheritsFrom(TcxFilterNotNullOperator::StaticClass());
  opClass = notNull ? TcxFilterSQLNotNullOperator::StaticClass() : TcxFilterSQLNullOperator::StaticClass();
}

// The list is built on the first call. The adapter registered for TDataSet serves as the fallback,
// since FindItem accepts an ancestor for any data-set class that has no closer entry.
TcxDBAdapterList* cxFilterOperatorAdapters() {
  static TcxDBAdapterList* list = [] {
    auto* l = new TcxDBAdapterList;
    l->RegisterAdapter(TDataSet::StaticClass(), "TcxDBFilterOperatorAdapter",
                       [](TClass c) { return new TcxDBFilterOperatorAdapter(c); });
    return l;
  }();
  return list;
}

// Returns null for a null data set, for a class without an entry, and for an entry that is not a
// filter operator adapter, so callers must test the result.
TcxDBFilterOperatorAdapter* GetFilterOperatorAdapter(TDataSet* dataSet) {
  if (dataSet == nullptr) return nullptr;
  int index = -1;
  TcxDBAdapterList* l = cxFilterOperatorAdapters();
  if (!l->FindItem(dataSet->ClassType(), index)) return nullptr;
  return dynamic_cast<TcxDBFilterOperatorAdapter*>(l->Items(index));
}

// A separate registry from the operator adapters, built the same way on first use, with a fallback
// that works through the data set's parameters.
TcxDBAdapterList* cxDetailFilterAdapters() {
  static TcxDBAdapterList* list = [] {
    auto* l = new TcxDBAdapterList;
    l->RegisterAdapter(TDataSet::StaticClass(), "TcxDBProviderDetailFilterAdapter",
                       [](TClass c) { return new TcxDBProviderDetailFilterAdapter(c); });
    return l;
  }();
  return list;
}

// Finds the parameters by the published property name, so a data-set class needs no common base
// beyond TDataSet to take part. The result is null if the property is absent or holds something
// other than TParams.
TParams* cxDataSetParams(TDataSet* dataSet) {
  if (dataSet == nullptr || !IsPublishedProp(dataSet, "Params")) return nullptr;
  return dynamic_cast<TParams*>(GetObjectProp(dataSet, "Params"));
}

namespace {
bool ParamsEqual(TParams* params, const String& names, const Variant& values) {
  Variant current = params->ParamValues(names);
  return VariantsCompareEqual(current, values);
}
}  // namespace

// A data set without parameters never counts as the current query.
bool TcxDBProviderDetailFilterAdapter::IsCurrentQuery(TDataSet* dataSet, const String& names, const Variant& values) {
  TParams* params = cxDataSetParams(dataSet);
  return params != nullptr && ParamsEqual(params, names, values);
}

// Brings the data set to the detail rows for the given values, running the query again only when
// its parameters differ. The reopened flag is set on a reopen and otherwise left alone, so the
// caller must initialise it.
void TcxDBProviderDetailFilterAdapter::ReopenSQL(TDataSet* dataSet, const String& names, const Variant& values,
                                                 bool& reopened) {
  TParams* params = cxDataSetParams(dataSet);
  if (params == nullptr) return;
  // The rows already belong to these values, so moving to the first one replaces a costly close
  // and open.
  if (ParamsEqual(params, names, values)) {
    dataSet->First();
    return;
  }
  // Keeps bound controls from following the closing and opening. The Finally object enables them
  // again even if the query fails to open.
  dataSet->DisableControls();
  Finally enable{[dataSet] { dataSet->EnableControls(); }};
  // The new values are set while the data set is closed, so that opening it runs the query with
  // them.
  dataSet->SetActive(false);
  params->SetParamValues(names, values);
  dataSet->SetActive(true);
  // Reached only if opening did not throw.
  reopened = true;
}

// In query mode the parameters select the rows. Otherwise the data set stays open and is only
// positioned on the first match; the result of Locate is not used, and the reopened flag is not
// touched.
void TcxDBProviderDetailFilterAdapter::DetailFirst(TDataSet* dataSet, const String& names, const Variant& values,
                                                   bool queryMode, bool& reopened) {
  if (queryMode)
    ReopenSQL(dataSet, names, values, reopened);
  else
    dataSet->Locate(names, values, {});
}

// =============================================================================================
// Data-set fields

TcxDBDataField::~TcxDBDataField() {
  // The name is given up through the controller while the object is still whole. A field without a
  // name skips this step.
  if (!fieldName_.empty()) DBController()->RenameField(this, String());
  // Leaves the parent's list, as the parent deletes whatever is still in it and would otherwise
  // delete this field a second time.
  if (parent_ != nullptr) {
    auto& s = parent_->subFields_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  }
  FreeSubFields();
}

// The cast is unchecked, so these fields may be owned only by a TcxDBDataController.
TcxDBDataController* TcxDBDataField::DBController() const {
  return static_cast<TcxDBDataController*>(OwnerController());
}

// Follows the references to the field that holds the storage. The chain must end: a cycle of
// references would loop forever.
const TcxDBDataField* TcxDBDataField::End() const {
  const TcxCustomDataField* f = this;
  while (f->ReferenceField() != nullptr) f = f->ReferenceField();
  return static_cast<const TcxDBDataField*>(f);
}

// This and the accessors below read through End, so a referring field answers with the data-set
// field, sub-fields and currency flag of the field it shares.
TField* TcxDBDataField::SourceField() const { return End()->field_; }
int TcxDBDataField::SubFieldCount() const { return int(End()->subFields_.size()); }
// An index outside the list throws, as at() checks the range.
TcxDBDataField* TcxDBDataField::SubField(int index) const { return End()->subFields_.at(std::size_t(index)); }
bool TcxDBDataField::IsLookup() const {
  TField* f = SourceField();
  return f != nullptr && f->Lookup();
}
bool TcxDBDataField::IsCurrency() const { return End()->isCurrency_; }
// Walks up the parents of the given field, which must not be null. A field does not enclose
// itself.
bool TcxDBDataField::Encloses(const TcxDBDataField* field) const {
  for (const TcxDBDataField* p = field->parent_; p != nullptr; p = p->parent_)
    if (p == this) return true;
  return false;
}

// Takes ownership: from here on the sub-field is deleted with its parent. A sub-field can have one
// parent only, so a second one is refused with an exception.
void TcxDBDataField::AddSubField(TcxDBDataField* sub) {
  if (sub->parent_ != nullptr) throw EcxInvalidDataControllerOperation("ADataField.FParentField <> nil");
  sub->parent_ = this;
  subFields_.push_back(sub);
}

void TcxDBDataField::FreeSubFields() {
  // The list is emptied before anything is deleted, so code run by a destructor finds no
  // half-deleted entries in it.
  std::vector<TcxDBDataField*> subs;
  subs.swap(subFields_);
  for (TcxDBDataField* s : subs) {
    // Without a parent the destructor skips its search of the parent's list.
    s->parent_ = nullptr;
    delete s;
  }
}

void TcxDBDataField::AdoptStorage(TcxCustomDataField* source) {
  TcxCustomDataField::AdoptStorage(source);
  if (auto* s = dynamic_cast<TcxDBDataField*>(source)) {
    field_ = s->field_;
    // The data-set field moves over rather than being shared, so only one of the two still reacts
    // when it is removed.
    s->field_ = nullptr;
    subFields_.swap(s->subFields_);
    // The sub-fields must point to their new owner, because Encloses and their destructors go
    // through the parent.
    for (auto* sub : subFields_) sub->parent_ = this;
    isCurrency_ = s->isCurrency_;
  }
}

// The data-set field goes with the storage: a referring field hears nothing of its removal
// (ComponentRemoved), so a pointer kept here would dangle once the data set closed.
void TcxDBDataField::ReleaseStorage() {
  TcxCustomDataField::ReleaseStorage();
  field_ = nullptr;
  FreeSubFields();
  isCurrency_ = false;
}

// Drops the data-set field when it is being removed. A referring field returns at once, as the
// pointer is held by the field it refers to.
void TcxDBDataField::ComponentRemoved(TComponent* component) {
  if (ReferenceField() != nullptr) return;
  TcxCustomDataField::ComponentRemoved(component);
  if (component != nullptr && component == field_) {
    TcxDBDataProvider* p = DBController()->DBProvider();
    // The field is going away while the provider is moving to the first record and its link is
    // active but the data set is not. That case is marked on the provider before the pointer is
    // lost.
    if (p->InFirst() && p->DataLink()->Active() && p->DataSet() && !p->DataSet()->Active()) p->MarkRecreatedFields();
    SetField(nullptr);
  }
}

// True for an item that has a value definition but neither a field name nor a data-set field, and
// so gets its values from elsewhere.
bool TcxDBDataField::IsUnboundField() const {
  return !IsInternal() && fieldName_.empty() && SourceField() == nullptr && ValueDef() != nullptr;
}

// Says which columns the storage reader passes over. A bound field is read from the data set
// unless grid mode is on, an unbound one only during an unbound copy, and everything else counts
// as internal.
bool TcxDBDataField::IsInternalValue() const {
  TcxDBDataController* c = DBController();
  if (SourceField() != nullptr && !c->IsGridMode()) return false;
  if (IsUnboundField() && c->InUnboundCopy()) return false;
  return true;
}

// An unbound field follows the base rules alone. A bound one also depends on its data-set field,
// and the edit kind decides how much is asked of it.
bool TcxDBDataField::CanStoreValue(int editKind) const {
  if (IsUnboundField()) return TcxCustomDataField::CanStoreValue(editKind);
  TField* f = SourceField();
  if (!TcxCustomDataField::CanStoreValue(editKind) || f == nullptr) return false;
  if (f->Lookup()) {
    // A lookup field takes only edit kind 2, and then only if each of its sub-fields can store a
    // plain value (kind 0), since the change ends up in them.
    if (editKind != 2) return false;
    for (int i = 0; i < SubFieldCount(); ++i)
      if (!SubField(i)->CanStoreValue(0)) return false;
    return true;
  }
  if (!f->CanModify()) return false;
  // For kind 0 a modifiable field is enough. The other kinds also require an OnSetText handler on
  // blob and object fields.
  if (editKind == 0) return true;
  if (IsBlobOrObjectType(f->DataType())) return bool(f->OnSetText);
  return true;
}

// Binds another data-set field. Referring fields are left alone, as their binding is that of the
// field they refer to.
void TcxDBDataField::SetField(TField* field) {
  if (ReferenceField() != nullptr) return;
  // A field already in destruction is treated as none, so no pointer to it is kept.
  if (field != nullptr && field->ComponentState().Contains(csDestroying)) field = nullptr;
  if (field == field_) return;
  field_ = field;
  BindingsChanged();
  // Registered so that the controller learns of the field's removal and the pointer can be cleared
  // in time.
  if (field != nullptr) DBController()->RegisterFieldNotification(field);
  // The sub-fields belonged to the previous binding and are not valid for the new one.
  FreeSubFields();
}

namespace {
// Picks the storage type for a data type. No field gives a string column, and a type not listed
// falls back to a variant, which can hold any value. The two BCD types differ: ftBCD is stored as
// currency, ftFMTBcd in a type of its own.
TcxValueTypeClass ValueTypeOfField(TField* field) {
  if (field == nullptr) return TcxStringValueType::Class();
  switch (field->DataType()) {
    case ftString: return TcxStringValueType::Class();
    case ftSmallint: return TcxSmallintValueType::Class();
    case ftInteger: case ftAutoInc: return TcxIntegerValueType::Class();
    case ftWord: return TcxWordValueType::Class();
    case ftBoolean: return TcxBooleanValueType::Class();
    case ftFloat: case ftCurrency: return TcxFloatValueType::Class();
    case ftBCD: return TcxCurrencyValueType::Class();
    case ftDate: case ftTime: case ftDateTime: return TcxDateTimeValueType::Class();
    case ftWideString: return TcxWideStringValueType::Class();
    case ftLargeint: return TcxLargeIntValueType::Class();
    case ftFMTBcd: return TcxFMTBcdValueType::Class();
    default: return TcxVariantValueType::Class();
  }
}
}  // namespace

void TcxDBDataField::UpdateValueType(TField* field) {
  if (ReferenceField() != nullptr) return;
  TcxDBDataController* c = DBController();
  // Everything is worked out again after each change, as the notification may run handlers that
  // alter what it depends on. The loop ends once type, currency flag and stored text all agree
  // with the field.
  while (true) {
    // The item's value source (its editing properties, found through the repository) counts only
    // for the fields whose stored text follows it.
    bool stored = NeedsStoredText(field, [&] { return !IsInternal() && c->GetItemValueSource(Index()) == 1; });
    TcxValueTypeClass type = ValueTypeOfField(field);
    bool currency = IsCurrencyField(field);
    // A changed currency flag counts as a type change even when the value type stays the same, so
    // the item is notified of it too.
    bool typeChanged = type != ValueTypeClass() || currency != isCurrency_;
    if (!typeChanged && stored == IsTextStored()) break;
    // The value definition is suspended while its parts change one by one. The inner block resumes
    // it before the notification, so handlers see a finished definition.
    SuspendValueDef();
    {
      Finally resume{[this] { ResumeValueDef(); }};
      ChangeTextStored(stored);
      ChangeValueTypeClass(type);
      isCurrency_ = currency;
    }
    // A change of the stored text alone raises no notification.
    if (typeChanged) NotifyTypeChanged();
  }
}

void TcxDBDataField::NotifyTypeChanged() {
  TcxDBDataController* c = DBController();
  // Internal fields have no item, and the index may lie outside the items, so both are ruled out
  // before the controller is called.
  if (const int at = Index(); !IsInternal() && at >= 0 && at < c->GetItemCount()) c->ItemValueTypeClassChanged(at);
  // The items sharing this field's storage follow; found first, as a handler may change the list.
  const TcxCustomDataFieldList* list = c->Fields();
  // Saves walking all fields in the common case where none shares another's storage.
  if (!list->HasReferences()) return;
  std::vector<int> sharing;
  for (int i = 0, n = list->ExternalCount(); i < n; ++i) {
    const TcxCustomDataField* f = list->Items(i);
    if (f != this && f->ReferenceField() == this) sharing.push_back(i);
  }
  // The item count is checked again for each index, because an earlier handler may have removed
  // items.
  for (int i : sharing)
    if (i < c->GetItemCount()) c->ItemValueTypeClassChanged(i);
}

// =============================================================================================
// The storage reader

// A handler run by an earlier column's display text may have freed the field or its data set:
// such a field is read no more.
TField* TcxValueDefDBReader::Entry::Source() const {
  TField* source = Field ? Field->SourceField() : nullptr;
  return source && !source->IsFreed() ? source : nullptr;
}

// Remembers the field linked to each definition, so the cast is done once and not for every
// record. Field is null when the linked object is not a TcxDBDataField.
const TcxValueDefDBReader::Entry& TcxValueDefDBReader::Lookup(TcxValueDef* def) {
  for (const Entry& e : cache_)
    if (e.Def == def) return e;
  cache_.push_back({def, dynamic_cast<TcxDBDataField*>(def->LinkedObject())});
  return cache_.back();
}

// Falls back to the base reader when the column has no data-set field or that field has been
// freed. ReadValue does the same for values.
String TcxValueDefDBReader::ReadDisplayText(TcxValueDef* def) {
  TField* source = Lookup(def).Source();
  return source ? source->DisplayText() : TcxValueDefReader::ReadDisplayText(def);
}

Variant TcxValueDefDBReader::ReadValue(TcxValueDef* def) {
  TField* source = Lookup(def).Source();
  return source ? ReadFieldValue(source) : TcxValueDefReader::ReadValue(def);
}

// A definition that does not belong to a data-set column, or whose value is internal, is left
// untouched by the load.
bool TcxValueDefDBReader::IsSkipped(TcxValueDef* def) {
  const Entry& e = Lookup(def);
  return e.Field == nullptr || e.Field->IsInternalValue();
}

// Chooses how a column is filled. Value, the general way through the field object, suits any
// field; the other steps copy the stored cell directly and are chosen only when both the field
// class and the storage type fit.
TcxValueDefDBReader::TStep TcxValueDefDBReader::StepOf(TcxValueDef* def) {
  if (IsSkipped(def)) return TStep::Skip;
  TField* source = Lookup(def).Source();
  // Only the standard field classes: their conversion of a stored value of the storage's own
  // kind leaves it as it is, so the stored value is what Value would give.
  if (source == nullptr || def->HoldsText()) return TStep::Value;
  // The classes are compared for equality, not descent. A class derived from TIntegerField, for
  // example, may convert its value in its own way and so gets the Value step.
  TClass cls = source->ClassType();
  TcxValueTypeClass type = def->ValueType();
  if (type == TcxIntegerValueType::Class() &&
      (cls == TIntegerField::StaticClass() || cls == TAutoIncField::StaticClass()))
    return TStep::Integer;
  if (type == TcxLargeIntValueType::Class() && cls == TLargeintField::StaticClass()) return TStep::LargeInt;
  if (type == TcxFloatValueType::Class() && cls == TFloatField::StaticClass()) return TStep::Float;
  // Dates share the Float step because their stored cells are read as floating-point numbers as
  // well.
  if (type == TcxDateTimeValueType::Class() &&
      (cls == TDateTimeField::StaticClass() || cls == TDateField::StaticClass() || cls == TTimeField::StaticClass()))
    return TStep::Float;
  // The Text step writes a pooled text, so a string column that is not pooled goes through Value.
  if (type == TcxStringValueType::Class() && def->IsPooled() && cls == TStringField::StaticClass()) return TStep::Text;
  return TStep::Value;
}

// The general way to fill one column. The display text is read only for definitions that keep one,
// and reading it may run user handlers.
void TcxValueDefDBReader::ReadThroughValue(TcxDataStorage* storage, int index, TcxValueDef* def) {
  storage->SetRecordValue(index, def, ReadValue(def));
  if (def->HoldsText()) storage->SetRecordText(index, def, ReadDisplayText(def));
}

void TcxValueDefDBReader::Plan(TcxDataStorage* storage) {
  // Handlers run between two records (a scroll, calculated fields) may have freed a field or
  // switched the data set: the plan holds while every column reads the field it was made for.
  if (planned_ == storage &&
      std::all_of(plan_.begin(), plan_.end(), [](const Step& s) { return (s.Field ? s.Field->SourceField() : nullptr) == s.Source; }))
    return;
  plan_.clear();
  TcxValueDefs* defs = storage->ValueDefs();
  for (int i = 0; i < defs->DefCount(); ++i) {
    TcxValueDef* d = defs->DefAt(i);
    const Entry& e = Lookup(d);
    // StepOf looks up the same definition, which is cached by now, so the entry referred to here
    // is not disturbed. Skipped columns are planned too, and the check above covers them.
    plan_.push_back({d, e.Field, e.Source(), StepOf(d)});
  }
  // Remembered so that the next record of this storage can use the plan without building it again.
  planned_ = storage;
}

// Fills one record column by column, following the plan. Each column is copied from its stored
// cell when that is possible and read through the field object when it is not.
void TcxValueDefDBReader::LoadRecord(TcxDataStorage* storage, int index) {
  Plan(storage);
  Byte* b = storage->RecordBuffer(index);
  TStoredCell cell;
  // A display text may run a handler that frees a field (or closes the data set, freeing its
  // fields, or frees the data set): a column whose field left it, or whose field is freed, is
  // not read (the next record is planned anew).
  bool calledOut = false;
  for (const Step& s : plan_) {
    if (s.How == TStep::Skip) continue;
    if (calledOut && (s.Field->SourceField() != s.Source || s.Source->IsFreed())) continue;
    // The test for Value must come first, as such a step may have no source field. A cell the data
    // set cannot supply also takes the general way.
    if (s.How == TStep::Value || !s.Source->DataSet()->ReadStoredCell(s.Source, cell)) {
      ReadThroughValue(storage, index, s.Def);
      // Only a column with display text can have run a handler, so the extra checks on later
      // columns start there.
      calledOut = calledOut || s.Def->HoldsText();
      continue;
    }
    if (cell.Kind == TStoredCell::TKind::Null) {
      s.Def->MarkNull(b, true);
      continue;
    }
    // In this switch "continue" finishes the column, while "break" leaves for the general read
    // after it. A Float step that meets an Int cell, for example, breaks out and is read through
    // the field's Value.
    switch (s.How) {
      case TStep::Integer:
        if (cell.Kind != TStoredCell::TKind::Int) break;
        s.Def->SetRecordFixed(b, int32_t(cell.IntValue));
        continue;
      case TStep::LargeInt:
        if (cell.Kind != TStoredCell::TKind::Int) break;
        s.Def->SetRecordFixed(b, int64_t(cell.IntValue));
        continue;
      case TStep::Float:
        if (cell.Kind != TStoredCell::TKind::Float) break;
        s.Def->SetRecordFixed(b, cell.FloatValue);
        continue;
      case TStep::Text:
        if (cell.Kind != TStoredCell::TKind::Text) break;
        s.Def->SetRecordPooledText(b, cell.TextValue);
        continue;
      default: break;
    }
    // A stored value of another kind than the plan expected.
    ReadThroughValue(storage, index, s.Def);
  }
}

namespace {

// Writes the values of `columns` for records k = 0 .. n - 1, lying in rows rows[k] (row k when
// `rows` is null), into buffers[k], all null before. A coded text column takes each distinct text
// from the pool once, with as many references as records hold it. With `testKeys` (one list per
// column, or null), a float or date column whose list is not empty notes each record's filter
// test key in it.
void FillRecords(Byte* const* buffers, std::size_t n, const std::size_t* rows,
                 const std::vector<TcxBorrowedColumn>& columns, std::vector<TcxLoadedTestKeys>* testKeys) {
  auto rowOf = [rows](std::size_t k) { return rows ? rows[k] : k; };
  // A coded text column's entry for each code.
  std::vector<std::vector<TcxPooledText*>> entries(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TcxBorrowedColumn& r = columns[i];
    // Only text columns kept as codes gain from counting; plain texts are taken from the pool one
    // by one further down.
    if (r.Kind != TcxBorrowedKind::Text || !r.Values->TextsCoded()) continue;
    const TMemTextCodes& codes = r.Values->TextCodes();
    // Counts how many of the loaded records use each code, leaving out nulls. Codes 0, 1, 0 and a
    // null give the counts 2 and 1, so the first text is acquired once with two references.
    std::vector<uint32_t> uses(codes.DistinctCount());
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t row = rowOf(k);
      if (!r.Values->IsNull(row)) ++uses[codes.Code(row)];
    }
    // A code that no loaded record uses keeps a null entry and takes no reference. That is
    // harmless, as only rows already counted are looked up later.
    entries[i].assign(uses.size(), nullptr);
    for (std::size_t c = 0; c < uses.size(); ++c)
      if (uses[c] != 0) entries[i][c] = r.Def->AcquirePooledText(codes.Distinct(uint32_t(c)), uses[c]);
  }
  // A slice of records at a time, every column of it, so that its buffers stay in the cache
  // while each column is written.
  constexpr std::size_t kSlice = 2048;
  // The last slice may be short: 5000 records are written as 0 to 2047, 2048 to 4095 and 4096 to
  // 4999.
  for (std::size_t from = 0; from < n; from += kSlice) {
    const std::size_t to = std::min(n, from + kSlice);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const TMemColumn& c = *columns[i].Values;
      const TcxValueDef& d = *columns[i].Def;
      // Runs the given store for each non-null row of the slice. Nulls need no writing because the
      // buffers start out null.
      auto each = [&](auto store) {
        for (std::size_t k = from; k < to; ++k) {
          std::size_t row = rowOf(k);
          if (!c.IsNull(row)) store(buffers[k], row);
        }
      };
      switch (columns[i].Kind) {
        case TcxBorrowedKind::Int32: each([&](Byte* b, std::size_t row) { d.StoreLoadedFixed(b, int32_t(c.Int(row))); }); break;
        case TcxBorrowedKind::Int64: each([&](Byte* b, std::size_t row) { d.StoreLoadedFixed(b, int64_t(c.Int(row))); }); break;
        case TcxBorrowedKind::Double:
          each([&](Byte* b, std::size_t row) { d.StoreLoadedFixed(b, c.Float(row)); });
          if (uint32_t* keys = testKeys == nullptr || (*testKeys)[i].empty() ? nullptr : (*testKeys)[i].data())
            for (std::size_t k = from; k < to; ++k) {
              std::size_t row = rowOf(k);
              // A null gets the key 0, so every record of the column has a key once the slices are
              // done.
              keys[k] = c.IsNull(row) ? 0 : cxFloatTestKey(c.Float(row));
            }
          break;
        case TcxBorrowedKind::Text:
          // Coded texts use the entries acquired above, whose references are already counted. In
          // the other branch each record acquires its own single reference.
          if (!entries[i].empty()) {
            const TMemTextCodes& codes = c.TextCodes();
            each([&](Byte* b, std::size_t row) { d.StoreLoadedPooledText(b, entries[i][codes.Code(row)]); });
          } else {
            each([&](Byte* b, std::size_t row) { d.StoreLoadedPooledText(b, d.AcquirePooledText(c.Text(row), 1)); });
          }
          break;
      }
    }
  }
}

// A data set's columns that a storage borrowed, held as they were (the data set changes copies).
class TDataSetColumns : public TcxBorrowedRecords {
 public:
  // Keeps the borrowed columns alive for as long as the storage holds this object.
  std::vector<TMemColumnHold> Holds;
  // Passes no row list, so record k is read from row k; BorrowStoredRecords accepts only data sets
  // where that is true.
  void Fill(Byte* const* buffers, std::size_t count, const std::vector<TcxBorrowedColumn>& columns) const override {
    FillRecords(buffers, count, nullptr, columns, nullptr);
  }
};

}  // namespace

bool TcxValueDefDBReader::StoredColumns(TcxDataStorage* storage, TDataSet* dataSet,
                                        std::vector<TcxBorrowedColumn>& columns, std::vector<TField*>* sources,
                                        bool take) {
  // Checks every planned column and collects those that can be copied whole. On false the lists
  // may be partly filled and must be thrown away. Without "take" only the kind of each column is
  // asked for, and the collected entries have no column pointer.
  Plan(storage);
  // Each column to fill, with the storage's column it reads; any column that needs the
  // field's Value (or a column of another kind than its field promises) makes the load walk.
  for (const Step& s : plan_) {
    if (s.How == TStep::Skip) continue;
    // One column that needs the general read, or that comes from another data set, rules out the
    // whole-column load for all of them.
    if (s.How == TStep::Value || s.Source->DataSet() != dataSet) return false;
    const TMemColumn* column = take ? dataSet->StoredColumn(s.Source) : nullptr;
    TMemColumnKind have;
    if (column != nullptr)
      have = column->Kind();
    else if (take || !dataSet->StoredColumnKind(s.Source, have))
      return false;
    TcxBorrowedKind kind = s.How == TStep::Text      ? TcxBorrowedKind::Text
                           : s.How == TStep::Integer  ? TcxBorrowedKind::Int32
                           : s.How == TStep::LargeInt ? TcxBorrowedKind::Int64
                                                      : TcxBorrowedKind::Double;
    TMemColumnKind stored = kind == TcxBorrowedKind::Text     ? TMemColumnKind::Text
                            : kind == TcxBorrowedKind::Double ? TMemColumnKind::Float
                                                              : TMemColumnKind::Int;
    // Bytes per value: 4 for Int32, 8 for Int64 and Double. A definition of another size would be
    // written past its place or only in part, so it is refused below; texts are not held to this
    // size.
    int size = kind == TcxBorrowedKind::Int32 ? 4 : 8;
    if (have != stored || s.Def->BufferSize() == 0 || (kind != TcxBorrowedKind::Text && s.Def->DataSize() != size))
      return false;
    // Both lists grow together, so a column and its source field share the same index.
    columns.push_back({s.Def, column, kind});
    if (sources) sources->push_back(s.Source);
  }
  return true;
}

bool TcxValueDefDBReader::LoadStoredRecords(TcxDataStorage* storage, TDataSet* dataSet, int& first, int& count,
                                            TcxDataSortKeys* testKeys) {
  TStoredRecords records;
  std::vector<TcxBorrowedColumn> columns;
  // All the conditions are tested before any record is added. On false the storage has gained no
  // records, and the caller can still load them one at a time.
  if (dataSet == nullptr || !StoredColumns(storage, dataSet, columns) || !dataSet->GetStoredRecords(records) ||
      records.Count > std::size_t(INT_MAX))
    return false;
  const std::size_t n = records.Count;
  count = int(n);
  // Adding the records first means the buffers exist when they are filled; "first" tells the
  // caller where the new ones begin.
  first = storage->AddRecords(count);
  // Keys of every record only: a load after other records leaves them to the filter.
  std::vector<TcxLoadedTestKeys> keys(columns.size());
  if (testKeys != nullptr && first == 0)
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].Kind == TcxBorrowedKind::Double) keys[i].resize(n);  // unset until written, on large pages
  FillRecords(storage->Buffers() + first, n, records.Rows, columns, &keys);
  // The values were written straight into the buffers, so the storage has to be told of the
  // change.
  storage->NoteChange();
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (!keys[i].empty())
      testKeys->TakeLoadedTestKeys(storage, const_cast<TcxValueDef*>(columns[i].Def), std::move(keys[i]), n);
  return true;
}

// Makes the same checks on the columns as LoadStoredRecords but does not ask for the records
// themselves, so true means that the columns fit, not that a load is certain to succeed.
bool TcxValueDefDBReader::ReadsStoredValues(TcxDataStorage* storage, TDataSet* dataSet) {
  std::vector<TcxBorrowedColumn> columns;
  // Asked without taking the columns, which would make the data set lay them out.
  return dataSet != nullptr && StoredColumns(storage, dataSet, columns, nullptr, false);
}

bool TcxValueDefDBReader::BorrowStoredRecords(TcxDataStorage* storage, TDataSet* dataSet, int& count) {
  TStoredRecords records;
  std::vector<TcxBorrowedColumn> columns;
  std::vector<TField*> sources;
  // Every record in its row (no filtered view), into an empty storage of plain records.
  if (dataSet == nullptr || storage->RecordsCount() != 0 || storage->RecordIDsUsed() ||
      storage->InRecordValuesOnly() || !StoredColumns(storage, dataSet, columns, &sources) ||
      !dataSet->GetStoredRecords(records) || records.Rows != nullptr || records.Count == 0 ||
      records.Count > std::size_t(INT_MAX))
    return false;
  // Nothing is handed to the storage until every column is held. An early return below simply
  // drops the holds gathered so far.
  auto owner = MakeOwned<TDataSetColumns>();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TMemColumnHold hold;
    // The held column must be the very one that was checked above, and long enough for every
    // record; otherwise the pointers in the list would not be covered by the hold.
    if (!dataSet->HoldStoredColumn(sources[i], hold) || hold.Column.get() != columns[i].Values ||
        hold.Column->Count() < records.Count)
      return false;
    owner->Holds.push_back(std::move(hold));
  }
  count = int(records.Count);
  // The owner goes over together with the column list, since the pointers in that list are valid
  // only while the holds exist.
  storage->BorrowRecords(std::move(owner), std::move(columns), count);
  return true;
}

// =============================================================================================
// Data-mode settings

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxDBDataModeController) {
  using M = TcxDBDataModeController;
  p.Bool("DetailInSQLMode", &M::GetDetailInSQLMode, &M::SetDetailInSQLMode).Default(false);
  p.Bool("GridMode", &M::GridMode, &M::SetGridMode).Default(false);
  p.Int("GridModeBufferCount", &M::GridModeBufferCount, &M::SetGridModeBufferCount).Default(0);
  p.Bool("SmartRefresh", &M::SmartRefresh, &M::SetSmartRefresh).Default(false);
  p.Bool("SyncMode", &M::SyncMode, &M::SetSyncMode).Default(true);
  p.Event("OnDetailFirst", &M::OnDetailFirst, "TcxDBDataModeControllerDetailFirstEvent");
  p.Event("OnDetailIsCurrentQuery", &M::OnDetailIsCurrentQuery, "TcxDBDataModeControllerDetailIsCurrentQueryEvent");
}

void TcxDBDataModeController::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxDBDataModeController*>(source);
  // A source of another class is left to the base class.
  if (s == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  DetailInSQLMode = s->DetailInSQLMode;
  DetailSyncMode = s->DetailSyncMode;
  // These settings go through their setters, so the controller is updated for each one that really
  // differs; the plain members are just copied.
  SetGridMode(s->gridMode_);
  SetGridModeBufferCount(s->gridModeBufferCount_);
  SetSmartRefresh(s->smartRefresh_);
  SyncInserts = s->SyncInserts;
  SetSyncMode(s->syncMode_);
  OnDetailFirst = s->OnDetailFirst;
  OnDetailIsCurrentQuery = s->OnDetailIsCurrentQuery;
}

void TcxDBDataModeController::SetGridMode(bool value) {
  if (value == gridMode_) return;
  // The effective mode can differ from this setting, so it is compared before and after, and the
  // costly rebuild of the structure happens only if it really changed.
  bool was = controller_->IsGridMode();
  gridMode_ = value;
  if (controller_->IsGridMode() != was) controller_->UpdateStructure();
}

void TcxDBDataModeController::SetGridModeBufferCount(int value) {
  // Clamped before the comparison, so setting -5 where the count is already 0 changes nothing.
  value = std::max(0, value);
  if (value == gridModeBufferCount_) return;
  gridModeBufferCount_ = value;
  controller_->UpdateGridModeBufferCount();
}

void TcxDBDataModeController::SetSmartRefresh(bool value) {
  if (value == smartRefresh_) return;
  smartRefresh_ = value;
  // In grid mode the new value is only kept; otherwise the provider is told that the layout
  // changed.
  if (!controller_->IsGridMode()) controller_->DBProvider()->LayoutChangedBy(0);
}

void TcxDBDataModeController::SetSyncMode(bool value) {
  if (value == syncMode_) return;
  syncMode_ = value;
  // Without available data there is nothing to bring in step, so the value is only stored.
  if (controller_->Provider()->IsDataAvailable()) controller_->DBProvider()->LayoutChangedBy(0);
}

// A handler replaces the adapter's test entirely; its answer is final.
bool TcxDBDataModeController::DetailIsCurrentQuery(const String& names, const Variant& values) {
  if (OnDetailIsCurrentQuery) return OnDetailIsCurrentQuery(this, controller_->BoundDataSet(), names, values);
  return controller_->GetDetailFilterAdapter()->IsCurrentQuery(controller_->BoundDataSet(), names, values);
}

void TcxDBDataModeController::DetailFirst(const String& names, const Variant& values, bool& reopened) {
  // Reset here because the adapter sets the flag only when it reopens the data set.
  reopened = false;
  // With a handler assigned the adapter is not called, so the handler must do the positioning and
  // report a reopen itself.
  if (OnDetailFirst) {
    OnDetailFirst(this, controller_->BoundDataSet(), names, values, reopened);
    return;
  }
  controller_->GetDetailFilterAdapter()->DetailFirst(controller_->BoundDataSet(), names, values, DetailInSQLMode,
                                                     reopened);
}

// =============================================================================================
// The data-set filter criteria

TcxFilterOperatorClass TcxDBDataFilterCriteriaItem::OperatorDisplayTextSource() {
  // Starts from the inherited class and lets the data set's adapter replace it through the
  // reference. If the criteria, the data set or the adapter is missing, the inherited class
  // stands.
  TcxFilterOperatorClass c = TcxDataFilterCriteriaItem::OperatorDisplayTextSource();
  auto* criteria = dynamic_cast<TcxDBDataFilterCriteria*>(GetCriteria());
  if (criteria == nullptr) return c;
  auto* controller = dynamic_cast<TcxDBDataController*>(criteria->DataController());
  TDataSet* ds = controller ? controller->BoundDataSet() : nullptr;
  if (TcxDBFilterOperatorAdapter* a = GetFilterOperatorAdapter(ds)) a->PrepareOperatorClass(this, ds, c);
  return c;
}

// The controller is dereferenced for the base class, so it must not be null. Only a pointer is
// kept, and the controller has to outlive this object.
TcxDBDataModeController::TcxDBDataModeController(TcxDBDataController* controller)
    : TSubObject(*controller), controller_(controller) {}

TcxDBDataFilterCriteria::TcxDBDataFilterCriteria(TcxCustomDataController* controller)
    : TcxDataFilterCriteria(controller) {}

void TcxDBDataFilterCriteria::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxDBDataFilterCriteria*>(source);
  if (s == nullptr) {
    TcxDataFilterCriteria::Assign(source);
    return;
  }
  // Holds back change signals until everything is copied, so the filter is applied once with its
  // final settings. The Finally object unlocks even after an exception.
  LockChanges();
  Finally end{[this] { UnlockChanges(); }};
  TcxDataFilterCriteria::Assign(source);
  SetAutoDataSetFilter(s->autoDataSetFilter_);
  SetIgnoreOrigin(s->ignoreOrigin_);
}

// Events are copied here and not in Assign. The two handlers of this class follow only if the
// source is of this class too.
void TcxDBDataFilterCriteria::AssignEvents(TcxFilterCriteria* source) {
  TcxDataFilterCriteria::AssignEvents(source);
  if (auto* s = dynamic_cast<TcxDBDataFilterCriteria*>(source)) {
    OnBeforeChange = s->OnBeforeChange;
    OnFormatFilterTextValue = s->OnFormatFilterTextValue;
  }
}

// Resets the inherited settings and these two under one lock, so that the changes are not
// signalled one at a time.
void TcxDBDataFilterCriteria::RestoreDefaults() {
  LockChanges();
  Finally end{[this] { UnlockChanges(); }};
  TcxDataFilterCriteria::RestoreDefaults();
  SetAutoDataSetFilter(false);
  SetIgnoreOrigin(true);
}

// The handler receives the text by reference and may replace it; without a handler it stays as it
// is.
void TcxDBDataFilterCriteria::FormatFilterTextValue(TcxFilterCriteriaItem*, const Variant& v, String& s) {
  if (OnFormatFilterTextValue) OnFormatFilterTextValue(this, v, s);
}

void TcxDBDataFilterCriteria::ConditionValueText(TcxFilterCriteriaItem* condition, bool display, String& s) {
  TcxDataFilterCriteria::ConditionValueText(condition, display, s);
  // Only the text meant for the filter expression is passed to the handler; text for display keeps
  // its inherited form.
  if (!display) FormatFilterTextValue(condition, condition->Value(), s);
}

TcxFilterCriteriaItemClass TcxDBDataFilterCriteria::GetItemClass() {
  return &CreateFilterCriteriaItem<TcxDBDataFilterCriteriaItem>;
}

void TcxDBDataFilterCriteria::SetAutoDataSetFilter(bool value) {
  if (value == autoDataSetFilter_) return;
  autoDataSetFilter_ = value;
  // The setting affects who does the filtering, so a real change has to be signalled like a change
  // of the conditions.
  SignalChanged();
}

void TcxDBDataFilterCriteria::SetIgnoreOrigin(bool value) {
  if (value == ignoreOrigin_) return;
  ignoreOrigin_ = value;
  SignalChanged();
}

// Smart refresh overrides the setting: while it is on, the filter is not passed to the data set
// even if automatic filtering was asked for.
bool TcxDBDataFilterCriteria::IsDataSetFilterActive() {
  auto* c = static_cast<TcxDBDataController*>(DataController());
  return autoDataSetFilter_ && !c->DBProvider()->IsSmartRefresh();
}

// The controller filters records itself only if nobody else does: an OnBeforeChange handler or an
// active data-set filter takes over that work.
bool TcxDBDataFilterCriteria::IsFiltering() {
  return TcxDataFilterCriteria::IsFiltering() && !OnBeforeChange && !IsDataSetFilterActive();
}

// Carries a changed filter to the data set. The steps have a fixed order: end any edit, call the
// handler, set the data-set filter, and only then run the inherited change handling.
void TcxDBDataFilterCriteria::DoChanged() {
  if (IsInFilterList()) return;
  auto* c = static_cast<TcxDBDataController*>(DataController());
  TDataSet* ds = c->BoundDataSet();
  if (!IsDestroying()) {
    // A data set in one of these states is in the middle of an edit or a key search, which must
    // end before its records are filtered.
    if (ds != nullptr && (ds->State() == dsEdit || ds->State() == dsInsert || ds->State() == dsSetKey)) {
      try {
        c->EnsureBrowseMode();
      } catch (...) {
        // If the edit cannot be ended, the filter is switched off so that it does not appear to be
        // in force, and the error goes on to the caller.
        SetActive(false);
        throw;
      }
    }
    if (OnBeforeChange && !IsLoading()) OnBeforeChange(this, ds, FilterTextValue());
    if (IsDataSetFilterActive() && ds != nullptr) {
      String text = FilterTextValue();
      TFilterOptions options;
      if (Options().Contains(fcoCaseInsensitive)) options += foCaseInsensitive;
      // An active filter without conditions has an empty text, so filtering is switched off
      // instead of being run with an empty expression.
      bool filtered = Active() && !text.empty();
      // Compares all three settings first, so an unchanged filter does not make the data set
      // filter its records again.
      if (ds->Filter() != text || ds->FilterOptions() != options || ds->Filtered() != filtered) {
        // The three settings are applied with controls disabled, so bound controls do not follow
        // each one separately.
        ds->DisableControls();
        Finally enable{[ds] { ds->EnableControls(); }};
        ds->SetFilter(text);
        ds->SetFilterOptions(options);
        ds->SetFiltered(filtered);
      }
    }
  }
  TcxDataFilterCriteria::DoChanged();
  // Filtering may have moved the data set's current record, so in sync mode the focused row is
  // checked last.
  if (!IsDestroying() && c->Provider()->IsSyncMode()) c->CheckFocusedRow();
}

}  // namespace korvan
