// The field family: values read from and written to the data set's current record, and their
// texts.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "db/DB.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {
// Converts between the Variants a data set holds for its current record and the typed values and
// texts that callers use. A read goes from RawValue through the class's ConvertValue to Value, on
// which the typed getters and GetTextWith build; a write ends in SetValue, which converts again
// before handing the result to the data set. TFields lists the fields by plain pointer and finds
// them through a name index that is rebuilt on the first lookup after a change. Fields join and
// leave that list themselves, and their name, kind, size and data set can change only while the
// data set is closed.
PTypeInfo FieldKindType() {
  return EnumTypeInfo("TFieldKind", {"fkData", "fkCalculated", "fkLookup", "fkInternalCalc", "fkAggregate"});
}
}  // namespace

KORVAN_IMPLEMENT_CLASS(TFieldDef)
KORVAN_IMPLEMENT_CLASS(TFieldDefs)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TField) {
  p.Enum("Alignment", &TField::Alignment, &TField::SetAlignment, AlignmentTypeInfo()).Default(taLeftJustify);
  p.Str("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel);
  p.Int("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth);
  p.Str("EditMask", &TField::EditMask, &TField::SetEditMask);
  p.Enum("FieldKind", &TField::FieldKind, &TField::SetFieldKind, FieldKindType()).Default(fkData);
  p.Str("FieldName", &TField::FieldName, &TField::SetFieldName);
  p.Str("KeyFields", &TField::KeyFields, &TField::SetKeyFields);
  p.Object("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet, TDataSet::StaticClass());
  p.Str("LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields);
  p.Str("LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField);
  p.Str("Origin", &TField::Origin, &TField::SetOrigin);
  p.Bool("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(0);
  p.Bool("Required", &TField::Required, &TField::SetRequired).Default(0);
  p.Int("Size", &TField::Size, &TField::SetSize).Default(0);
  p.Bool("Visible", &TField::Visible, &TField::SetVisible).Default(1);
  p.Event("OnChange", &TField::OnChange, "TFieldNotifyEvent");
  p.Event("OnGetText", &TField::OnGetText, "TFieldGetTextEvent");
  p.Event("OnSetText", &TField::OnSetText, "TFieldSetTextEvent");
  p.Event("OnValidate", &TField::OnValidate, "TFieldNotifyEvent");
}
KORVAN_IMPLEMENT_CLASS(TStringField)
KORVAN_IMPLEMENT_CLASS(TWideStringField)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TNumericField) {
  // Published again although TField has it, because the constructor here right-justifies and the
  // stated default must agree with that.
  p.Enum("Alignment", &TNumericField::Alignment, &TNumericField::SetAlignment, AlignmentTypeInfo()).Default(taRightJustify);
  p.Str("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat);
  p.Str("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TIntegerField) {
  p.Int("MaxValue", &TIntegerField::MaxValue, &TIntegerField::SetMaxValue).Default(0);
  p.Int("MinValue", &TIntegerField::MinValue, &TIntegerField::SetMinValue).Default(0);
}
KORVAN_IMPLEMENT_CLASS(TSmallintField)
KORVAN_IMPLEMENT_CLASS(TWordField)
KORVAN_IMPLEMENT_CLASS(TAutoIncField)
KORVAN_IMPLEMENT_CLASS(TLargeintField)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TFloatField) {
  p.Bool("Currency", &TFloatField::Currency, &TFloatField::SetCurrency).Default(0);
  p.Float("MaxValue", &TFloatField::MaxValue, &TFloatField::SetMaxValue);
  p.Float("MinValue", &TFloatField::MinValue, &TFloatField::SetMinValue);
  p.Int("Precision", &TFloatField::Precision, &TFloatField::SetPrecision).Default(15);
}
KORVAN_IMPLEMENT_CLASS(TCurrencyField)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TBCDField) {
  p.Bool("Currency", &TBCDField::Currency, &TBCDField::SetCurrency).Default(0);
  p.Int("Precision", &TBCDField::Precision, &TBCDField::SetPrecision).Default(0);
}
KORVAN_IMPLEMENT_CLASS(TFMTBCDField)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TBooleanField) {
  p.Str("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TDateTimeField) {
  p.Str("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
}
KORVAN_IMPLEMENT_CLASS(TDateField)
KORVAN_IMPLEMENT_CLASS(TTimeField)
KORVAN_IMPLEMENT_CLASS(TBlobField)
KORVAN_IMPLEMENT_CLASS(TMemoField)
KORVAN_IMPLEMENT_CLASS(TGraphicField)
KORVAN_IMPLEMENT_CLASS(TVariantField)
KORVAN_IMPLEMENT_CLASS(TAggregateField)
KORVAN_IMPLEMENT_CLASS(TFields)

// Registers the data-access classes by name, for form descriptions.
void InitializeDB() {
  InitUnit("DB", [] {
    // A new field class that forms may name belongs in this list; one that is to be made from a
    // field type also needs a case in DefaultFieldClass. The two lists are kept by hand and
    // nothing ties them together.
    for (TClass c : {TDataSource::StaticClass(), TStringField::StaticClass(), TWideStringField::StaticClass(),
                     TSmallintField::StaticClass(), TIntegerField::StaticClass(), TWordField::StaticClass(),
                     TAutoIncField::StaticClass(), TLargeintField::StaticClass(), TFloatField::StaticClass(),
                     TCurrencyField::StaticClass(), TBCDField::StaticClass(), TFMTBCDField::StaticClass(),
                     TBooleanField::StaticClass(), TDateTimeField::StaticClass(), TDateField::StaticClass(),
                     TTimeField::StaticClass(), TBlobField::StaticClass(), TMemoField::StaticClass(),
                     TGraphicField::StaticClass(), TVariantField::StaticClass(), TAggregateField::StaticClass()})
      RegisterClass(c);
  });
}

namespace {
// Indexed by the ordinal of TFieldType, so the order must follow that enumeration exactly. An
// entry inserted or dropped here shifts the name of every later type.
const char* const kFieldTypeNames[] = {
    "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD",
    "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic",
    "FmtMemo", "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString",
    "Largeint", "ADT", "Array", "Reference", "DataSet", "OraBlob", "OraClob", "Variant",
    "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd"};
}  // namespace

String FieldTypeName(TFieldType type) {
  int i = int(type);
  // An ordinal outside the table gets the same text as the first entry, so callers never see an
  // empty name or an exception.
  if (i < 0 || i >= int(std::size(kFieldTypeNames))) return "Unknown";
  return kFieldTypeNames[i];
}

// Puts the component's name in front when it has one, as in "Orders: Field 'Qty' not found". A
// null or unnamed component is allowed and gives the bare message. It never returns, so callers
// need no code after it.
[[noreturn]] void DatabaseError(const String& message, const TComponent* component) {
  if (component != nullptr && !component->Name().empty())
    throw EDatabaseError(component->Name() + ": " + message);
  throw EDatabaseError(message);
}

// Cuts a list such as "OrderNo; LineNo" at the semicolons and trims each piece, giving "OrderNo"
// and "LineNo". An empty text gives no names at all, but an empty piece is kept: "A;" gives "A"
// and an empty name.
std::vector<String> SplitFieldNames(const String& names) {
  std::vector<String> result;
  if (names.empty()) return result;
  std::size_t start = 0;
  for (;;) {
    // The last piece has no semicolon after it; npos then makes substr run to the end of the text,
    // and the loop ends only after that piece is stored.
    std::size_t p = names.find(';', start);
    result.push_back(Trim(names.substr(start, p == String::npos ? String::npos : p - start)));
    if (p == String::npos) break;
    start = p + 1;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Field definitions

TClass DefaultFieldClass(TFieldType type) {
  // Several types share a class where their values are handled alike. The field keeps the data
  // type its constructor set until someone sets another.
  switch (type) {
    case ftString: case ftFixedChar: case ftGuid: return TStringField::StaticClass();
    case ftWideString: return TWideStringField::StaticClass();
    case ftSmallint: return TSmallintField::StaticClass();
    case ftInteger: return TIntegerField::StaticClass();
    case ftWord: return TWordField::StaticClass();
    case ftAutoInc: return TAutoIncField::StaticClass();
    case ftLargeint: return TLargeintField::StaticClass();
    case ftBoolean: return TBooleanField::StaticClass();
    case ftFloat: return TFloatField::StaticClass();
    case ftCurrency: return TCurrencyField::StaticClass();
    case ftBCD: return TBCDField::StaticClass();
    case ftFMTBcd: return TFMTBCDField::StaticClass();
    case ftDate: return TDateField::StaticClass();
    case ftTime: return TTimeField::StaticClass();
    case ftDateTime: case ftTimeStamp: return TDateTimeField::StaticClass();
    case ftBlob: case ftBytes: case ftVarBytes: case ftTypedBinary: case ftOraBlob:
      return TBlobField::StaticClass();
    case ftMemo: case ftFmtMemo: case ftOraClob: return TMemoField::StaticClass();
    case ftGraphic: return TGraphicField::StaticClass();
    case ftVariant: return TVariantField::StaticClass();
    // Types with no field class, such as ftUnknown or ftCursor, give null, so callers have to test
    // the result before creating a field.
    default: return nullptr;
  }
}

TClass TFieldDef::FieldClass() const { return DefaultFieldClass(type_); }

TFieldDef* TFieldDefs::Add(TSharedString name, TFieldType type, Integer size, bool required) {
  // Names are compared by AnsiSameText, so "qty" is refused once "Qty" is there. The check also
  // has to come before the name is moved into the new definition.
  if (IndexOf(name) >= 0) throw EDatabaseError("Duplicate field name '" + name + "'");
  // Field numbers start at 1: the first definition is made while Count() is 0 and gets number 1.
  // The list owns the definition, and the pointer returned stays good while the list grows.
  items_.push_back(MakeOwned<TFieldDef>(std::move(name), type, size, required, Count() + 1));
  return items_.back().get();
}

TFieldDef* TFieldDefs::Items(Integer index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return items_[std::size_t(index)].get();
}

// Gives -1 when no name matches, which Add relies on to accept a new name and Find turns into an
// exception.
Integer TFieldDefs::IndexOf(const String& name) const {
  for (Integer i = 0; i < Count(); ++i)
    if (AnsiSameText(items_[std::size_t(i)]->Name(), name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::Find(const String& name) const {
  Integer i = IndexOf(name);
  if (i < 0) throw EDatabaseError("Field '" + name + "' not found");
  return items_[std::size_t(i)].get();
}

// ---------------------------------------------------------------------------------------------
// TFields

struct TFields::TNameIndex {
  // The AnsiTextKey of each name to the first field bearing it.
  std::unordered_map<std::string, Integer> byKey;
  // Each field's name as spelt to the field byKey gives for it.
  std::unordered_map<String, Integer> exact;
};

// The index object is made at once but stays empty until FindField first needs it. The data set
// may be null; it is then neither notified of changes nor named in errors.
TFields::TFields(TDataSet* dataSet) : dataSet_(dataSet), index_(MakeOwned<TNameIndex>()) {}

// Defined here, where TNameIndex is a complete type. The listed fields are not deleted, since the
// list holds plain pointers.
TFields::~TFields() = default;

// Does not check for a duplicate name or a second entry of the same field; TField::SetDataSet
// looks for the name before it calls this.
void TFields::Add(TField* f) {
  items_.push_back(f);
  NameChanged();
}

// Drops the pointers without deleting the fields or telling them.
void TFields::Clear() {
  items_.clear();
  NameChanged();
}

// Must follow every change to the list or to a field's name, because the index stores both names
// and positions. Only the flag is cleared here, so a run of changes costs a single rebuild at the
// next lookup.
void TFields::NameChanged() {
  indexed_ = false;
  if (dataSet_ != nullptr) dataSet_->FieldsChanged();
}

TField* TFields::Fields(Integer index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return items_[std::size_t(index)];
}

// Returns null for an unknown name, unlike FieldByName. Although const, it may rebuild the index.
TField* TFields::FindField(const String& name) const {
  // The names go through the index, made once for the list and the locale: looking up every
  // field of a wide data set stays linear, and a data-set controller that binds its fields again
  // at each change of the records makes no collation key for them (each name compared by
  // collation cost more than the change).
  if (items_.empty()) return nullptr;
  // Collation keys depend on the locale, so an index made under another one could miss names or
  // match the wrong ones. It is thrown away when the locale has changed.
  String locale = CollationLocale();
  if (!indexed_ || indexLocale_ != locale) {
    index_->byKey.clear();
    index_->exact.clear();
    for (Integer i = 0; i < Count(); ++i) {
      const String& fieldName = items_[std::size_t(i)]->FieldName();
      // emplace leaves an existing entry alone and returns it, so the first field with a given key
      // wins. With "Name" at 0 and "NAME" at 1, both exact spellings are mapped to 0, and the
      // quick lookup agrees with the one by key.
      Integer first = index_->byKey.emplace(AnsiTextKey(fieldName), i).first->second;
      index_->exact.emplace(fieldName, first);
    }
    indexLocale_ = locale;
    indexed_ = true;
  }
  // A name spelt as a field's is answered without making its collation key.
  if (auto exact = index_->exact.find(name); exact != index_->exact.end()) return items_[std::size_t(exact->second)];
  // Reached for a spelling that no field uses, such as "name" for a field called "Name", and for
  // names that do not exist.
  auto it = index_->byKey.find(AnsiTextKey(name));
  return it == index_->byKey.end() ? nullptr : items_[std::size_t(it->second)];
}

// For callers to whom a missing field is an error: the result is never null, and the message
// carries the data set's name if it has one.
TField* TFields::FieldByName(const String& name) const {
  TField* f = FindField(name);
  if (f == nullptr) DatabaseError("Field '" + name + "' not found", dataSet_);
  return f;
}

// Searches in list order and returns the first match or null. The number is the one the field
// reports, not its position in the list.
TField* TFields::FieldByNumber(Integer fieldNo) const {
  for (TField* f : items_)
    if (f->FieldNo() == fieldNo) return f;
  return nullptr;
}

Integer TFields::IndexOf(TField* f) const {
  auto it = std::find(items_.begin(), items_.end(), f);
  return it == items_.end() ? -1 : Integer(it - items_.begin());
}

void TFields::GetFieldNames(std::vector<String>& names) const {
  names.clear();
  for (TField* f : items_) names.push_back(f->FieldName());
}

// A field that is not in the list is tolerated, so a caller need not check first. The positions
// after the erased one move down by one, which is why the index must be dropped.
void TFields::Remove(TField* f) {
  auto it = std::find(items_.begin(), items_.end(), f);
  if (it != items_.end()) items_.erase(it);
  NameChanged();
}

// ---------------------------------------------------------------------------------------------
// TField

TField::TField(TComponent* owner) : TComponent(owner) {}

// The data set's list holds a plain pointer to this field and would be left dangling without this.
TField::~TField() {
  if (dataSet_ != nullptr) dataSet_->fields_->Remove(this);
}

// Clearing dataSet_ after leaving the list keeps the destructor from going through the data set a
// second time.
void TField::Withdraw() {
  TComponent::Withdraw();
  if (dataSet_ != nullptr) dataSet_->fields_->Remove(this);
  dataSet_ = nullptr;
}

void TField::Notification(TComponent* c, TOperation operation) {
  TComponent::Notification(c, operation);
  // Works together with the FreeNotification call in SetLookupDataSet: when the lookup data set
  // goes away, the pointer to it is dropped.
  if (operation == opRemove && c == lookupDataSet_) lookupDataSet_ = nullptr;
}

void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  // Both the data set being left and the one being joined must be closed. The two tests come
  // before any change, so a refusal here leaves the field where it was.
  if (dataSet_ != nullptr && dataSet_->Active()) DatabaseError("Cannot perform this operation on an open dataset", dataSet_);
  if (dataSet != nullptr && dataSet->Active()) DatabaseError("Cannot perform this operation on an open dataset", dataSet);
  if (dataSet_ != nullptr) {
    // The field leaves the old list before the event goes out, so whoever reads the list in answer
    // to it no longer finds the field there.
    dataSet_->fields_->Remove(this);
    dataSet_->DataEvent(deFieldListChange, 0);
  }
  dataSet_ = dataSet;
  if (dataSet_ != nullptr) {
    if (!fieldName_.empty() && dataSet_->FindField(fieldName_) != nullptr)
      DatabaseError("Duplicate field name '" + fieldName_ + "'", dataSet_);
    dataSet_->fields_->Add(this);
    dataSet_->DataEvent(deFieldListChange, 0);
  }
}

void TField::SetFieldName(const String& name) {
  if (dataSet_ != nullptr && dataSet_->Active()) DatabaseError("Cannot perform this operation on an open dataset", dataSet_);
  if (dataSet_ != nullptr) {
    TField* other = dataSet_->FindField(name);
    // Finding this field itself is fine: it happens when only the case of its name changes, as
    // from "qty" to "Qty".
    if (other != nullptr && other != this) DatabaseError("Duplicate field name '" + name + "'", dataSet_);
  }
  fieldName_ = name;
  // The index still holds the old spelling and would go on answering to it.
  if (dataSet_ != nullptr) dataSet_->fields_->NameChanged();
}

// The position in the data set's list, or -1 for a field without a data set.
Integer TField::Index() const { return dataSet_ ? dataSet_->fields_->IndexOf(const_cast<TField*>(this)) : -1; }

void TField::SetFieldKind(TFieldKind kind) {
  if (dataSet_ != nullptr && dataSet_->Active()) DatabaseError("Cannot perform this operation on an open dataset", dataSet_);
  fieldKind_ = kind;
  ShapeChanged();
}

void TField::SetSize(Integer v) {
  if (dataSet_ != nullptr && dataSet_->Active()) DatabaseError("Cannot perform this operation on an open dataset", dataSet_);
  size_ = v;
}

void TField::SetLookupDataSet(TDataSet* v) {
  // A field cannot look up in the data set it belongs to. The null test matters for a field with
  // no data set, where clearing the lookup would otherwise compare equal and be refused.
  if (v == dataSet_ && v != nullptr) DatabaseError("Circular datalinks are not allowed", this);
  lookupDataSet_ = v;
  if (v) v->FreeNotification(this);
}

void TField::SetDisplayLabel(const String& v) {
  if (v == displayLabel_) return;
  // Has to be worked out before the label is stored, since DisplayLabel() reads the current state.
  // An empty label counts as the field name, so setting "Qty" on a field "Qty" that already shows
  // that text stores the label but sends no layout event.
  const bool shownChanges = (v.empty() ? fieldName_.Get() : v) != DisplayLabel();
  displayLabel_ = v;
  if (shownChanges) PropertyChanged(true);
}

void TField::ShapeChanged() {
  if (dataSet_ != nullptr) dataSet_->FieldsChanged();
}

// The data set is told in any case, but the event for a new layout or a repaint is sent only while
// it is open.
void TField::PropertyChanged(bool layoutAffected) {
  ShapeChanged();
  if (dataSet_ != nullptr && dataSet_->Active())
    dataSet_->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange, 0);
}

// A field without a data set, or one for which the data set reports no value, reads as Null rather
// than failing. The value is not yet converted to the field's own type.
Variant TField::RawValue() const {
  Variant v;
  if (dataSet_ == nullptr || !dataSet_->GetFieldValue(this, v)) return Null();
  return v;
}

// Uses the raw value, so the test works even where the stored value could not be converted.
bool TField::IsNull() const {
  Variant v = RawValue();
  return VarIsNull(v) || VarIsEmpty(v);
}

// Null and empty both come back as Null and skip ConvertValue, so the overrides of ConvertValue
// need not handle a missing value on this path.
Variant TField::Value() const {
  Variant v = RawValue();
  if (VarIsNull(v) || VarIsEmpty(v)) return Null();
  return ConvertValue(v);
}

// A lookup field can never be modified, and a calculated one only while the data set is in its
// calculating state. The remaining kinds follow the data set, and read-only overrides them all.
bool TField::CanModify() const {
  if (readOnly_ || dataSet_ == nullptr) return false;
  if (fieldKind_ == fkLookup) return false;
  if (fieldKind_ == fkCalculated) return dataSet_->State() == dsCalcFields;
  return dataSet_->CanModify();
}

void TField::SetValue(const Variant& v) {
  if (dataSet_ == nullptr) DatabaseError("Field '" + DisplayName() + "' has no dataset", this);
  // Conversion comes before the data set is touched, so a value of the wrong type or out of range
  // raises an exception and leaves the record as it was.
  Variant value = (VarIsNull(v) || VarIsEmpty(v)) ? Null() : ConvertValue(v);
  dataSet_->SetFieldValue(this, value);
}

String TField::AsString() const {
  Variant v = Value();
  return VarIsNull(v) ? String() : VarToStr(v);
}
// An empty text is stored as Null, not as an empty string. Spaces count as text here, while the
// overrides for numbers, booleans and dates trim first.
void TField::SetAsString(const String& v) { SetValue(v.empty() ? Null() : Variant(v)); }
// Null reads as zero here and in the other numeric getters, as false in AsBoolean and as 0.0 in
// AsDateTime. Callers that must tell a real zero from a missing value have to ask IsNull.
Integer TField::AsInteger() const { Variant v = Value(); return VarIsNull(v) ? 0 : v.AsInteger(); }
void TField::SetAsInteger(Integer v) { SetValue(Variant(v)); }
Int64 TField::AsLargeInt() const { Variant v = Value(); return VarIsNull(v) ? 0 : v.AsInt64(); }
void TField::SetAsLargeInt(Int64 v) { SetValue(Variant(v)); }
double TField::AsFloat() const { Variant v = Value(); return VarIsNull(v) ? 0.0 : v.AsDouble(); }
void TField::SetAsFloat(double v) { SetValue(Variant(v)); }
Currency TField::AsCurrency() const { Variant v = Value(); return VarIsNull(v) ? Currency() : v.AsCurrency(); }
void TField::SetAsCurrency(Currency v) { SetValue(Variant(v)); }
bool TField::AsBoolean() const { Variant v = Value(); return VarIsNull(v) ? false : v.AsBoolean(); }
void TField::SetAsBoolean(bool v) { SetValue(Variant(v)); }
TDateTime TField::AsDateTime() const { Variant v = Value(); return VarIsNull(v) ? 0.0 : v.AsDateTime(); }
void TField::SetAsDateTime(TDateTime v) { SetValue(VarFromDateTime(v)); }

String TField::GetText(const Variant& value, bool) const { return VarToStr(value); }

// A handler replaces the standard text entirely: it starts from an empty string, not from the
// formatted value, and is called for Null too. Without one, Null gives an empty text and GetText
// sees only real values.
String TField::GetTextWith(bool displayText) const {
  String text;
  if (OnGetText) {
    OnGetText(const_cast<TField*>(this), text, displayText);
    return text;
  }
  Variant v = Value();
  if (VarIsNull(v)) return String();
  return GetText(v, displayText);
}

void TField::SetText(const String& text) {
  if (OnSetText) OnSetText(this, text);
  else SetAsString(text);
}

void TField::FocusControl() {
  if (dataSet_ == nullptr || !dataSet_->Active()) return;
  // Receivers get the address of this local pointer, not the field itself. It is good only during
  // the call, so they must not keep it.
  TField* f = this;
  dataSet_->DataEvent(deFocusControl, NativeInt(&f));
}

// ---------------------------------------------------------------------------------------------
// Strings

TStringField::TStringField(TComponent* owner) : TField(owner) {
  SetDataType(ftString);
  size_ = 20;
}

// Passes strings through unchanged and turns other values into text. The declared size is not
// applied here.
Variant TStringField::ConvertValue(const Variant& v) const {
  if (VarIsStr(v)) return v;
  return Variant(VarToStr(v));
}

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner) { SetDataType(ftWideString); }

// ---------------------------------------------------------------------------------------------
// Numbers

TNumericField::TNumericField(TComponent* owner) : TField(owner) { alignment_ = taRightJustify; }

namespace {
String FormatNumber(const TNumericField* f, double value, bool displayText, const String& fallback) {
  // The display pattern also serves for editing when no edit pattern is set. With display "#,##0"
  // and no edit pattern, both texts use "#,##0"; once the edit pattern is "0", only the display
  // keeps the grouping.
  const String& pattern = displayText || f->EditFormat().empty() ? f->DisplayFormat() : f->EditFormat();
  if (pattern.empty()) return fallback;
  return FormatFloat(pattern, value);
}

// Tries a whole number before a floating one, so that a long integer such as "9007199254740993"
// keeps all its digits instead of being rounded to a double. Values that are not strings pass
// through untouched.
Variant ToNumber(const Variant& v) {
  if (VarIsStr(v)) {
    String s = Trim(v.StrRef());
    Int64 i;
    if (TryStrToInt64(s, i)) return Variant(i);
    double d;
    if (TryStrToFloat(s, d)) return Variant(d);
    throw EConvertError("'" + v.StrRef() + "' is not a valid number");
  }
  return v;
}

// Brings any value to a whole number between lo and hi, both included. The range is tested after
// rounding: with 0 to 65535, 65535.4 becomes 65535 and passes, while 65536 is refused with a
// message naming the field and the limits.
Integer CheckedInteger(const Variant& v, Int64 lo, Int64 hi, const TField* f) {
  Variant n = ToNumber(v);
  double d = n.AsDouble();
  if (std::fabs(d - std::round(d)) > 0) {
    // A fractional value rounds as the platform's conversion does.
    d = std::nearbyint(d);
  }
  if (d < double(lo) || d > double(hi))
    DatabaseError(FloatToStr(d) + " is not a valid value for field '" + f->DisplayName() + "'. The allowed range is " +
                  IntToStr(lo) + " to " + IntToStr(hi));
  return Integer(d);
}
}  // namespace

TIntegerField::TIntegerField(TComponent* owner) : TNumericField(owner) {
  SetDataType(ftInteger);
  size_ = 0;
}

Variant TIntegerField::ConvertValue(const Variant& v) const {
  // An Integer already fits the range, so the common case skips the way through a double.
  if (VarType(v) == varInteger) return v;
  return Variant(CheckedInteger(v, INT32_MIN, INT32_MAX, this));
}

String TIntegerField::GetText(const Variant& value, bool displayText) const {
  Integer i = value.AsInteger();
  return FormatNumber(this, double(i), displayText, IntToStr(i));
}

// Stricter than assigning through SetValue: the text must be a whole number, so "12.6" is an error
// here, while ConvertValue would round it to 13. Blank text clears the field.
void TIntegerField::SetAsString(const String& v) {
  String s = Trim(v);
  if (s.empty()) { Clear(); return; }
  Integer i;
  if (!TryStrToInt(s, i)) DatabaseError("'" + v + "' is not a valid integer value for field '" + DisplayName() + "'");
  SetValue(Variant(i));
}

TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftSmallint); }
// Has no shortcut for Integer values as the base class does, since one such as 40000 is a good
// Integer but too large for this field.
Variant TSmallintField::ConvertValue(const Variant& v) const {
  return Variant(CheckedInteger(v, -32768, 32767, this));
}

TWordField::TWordField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftWord); }
Variant TWordField::ConvertValue(const Variant& v) const { return Variant(CheckedInteger(v, 0, 65535, this)); }

TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftAutoInc); }

TLargeintField::TLargeintField(TComponent* owner) : TNumericField(owner) { SetDataType(ftLargeint); }

// Int64 values and whole-number strings never pass through a double, so large keys stay exact.
Variant TLargeintField::ConvertValue(const Variant& v) const {
  if (VarType(v) == varInt64) return v;
  return Variant(ToNumber(v).AsInt64());
}

String TLargeintField::GetText(const Variant& value, bool displayText) const {
  Int64 i = value.AsInt64();
  return FormatNumber(this, double(i), displayText, IntToStr(i));
}

void TLargeintField::SetAsString(const String& v) {
  String s = Trim(v);
  if (s.empty()) { Clear(); return; }
  Int64 i;
  if (!TryStrToInt64(s, i)) DatabaseError("'" + v + "' is not a valid integer value for field '" + DisplayName() + "'");
  SetValue(Variant(i));
}

TFloatField::TFloatField(TComponent* owner) : TNumericField(owner) { SetDataType(ftFloat); }

Variant TFloatField::ConvertValue(const Variant& v) const {
  if (VarType(v) == varDouble) return v;
  return Variant(ToNumber(v).AsDouble());
}

String TFloatField::GetText(const Variant& value, bool displayText) const {
  double d = value.AsDouble();
  String fallback;
  // With the currency flag the display text carries the currency format and the edit text is a
  // plain fixed number, both with the locale's currency decimals. Without it, the general format
  // is limited by precision_.
  if (currency_) fallback = FloatToStrF(d, displayText ? ffCurrency : ffFixed, precision_, FormatSettings.CurrencyDecimals);
  else fallback = FloatToStrF(d, ffGeneral, precision_, 0);
  // The text just built is used only if no pattern applies.
  return FormatNumber(this, d, displayText, fallback);
}

void TFloatField::SetAsString(const String& v) {
  String s = Trim(v);
  if (s.empty()) { Clear(); return; }
  double d;
  if (!TryStrToFloat(s, d)) DatabaseError("'" + v + "' is not a valid floating point value for field '" + DisplayName() + "'");
  SetValue(Variant(d));
}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner) {
  SetDataType(ftCurrency);
  // Only the formatting differs from a float field; the values are still doubles.
  currency_ = true;
}

TBCDField::TBCDField(TComponent* owner) : TNumericField(owner) {
  SetDataType(ftBCD);
  size_ = 4;
}

Variant TBCDField::ConvertValue(const Variant& v) const {
  if (VarType(v) == varCurrency) return v;
  return Variant(ToNumber(v).AsCurrency());
}

// Repeats the pattern choice of FormatNumber instead of calling it, because that function takes a
// double and the amount here stays a Currency up to FormatCurr. The type is written in full since
// the class has a Currency member that hides it.
String TBCDField::GetText(const Variant& value, bool displayText) const {
  ::korvan::Currency c = value.AsCurrency();
  String fallback = displayText && currency_ ? CurrToStrF(c, ffCurrency, FormatSettings.CurrencyDecimals) : CurrToStr(c);
  const String& pattern = displayText || EditFormat().empty() ? DisplayFormat() : EditFormat();
  return pattern.empty() ? fallback : FormatCurr(pattern, c);
}

void TBCDField::SetAsString(const String& v) {
  String s = Trim(v);
  if (s.empty()) { Clear(); return; }
  ::korvan::Currency c;
  if (!TryStrToCurr(s, c)) DatabaseError("'" + v + "' is not a valid BCD value for field '" + DisplayName() + "'");
  SetValue(Variant(c));
}

// Built on the float field, so its values are converted to and kept as doubles, unlike those of
// TBCDField.
TFMTBCDField::TFMTBCDField(TComponent* owner) : TFloatField(owner) { SetDataType(ftFMTBcd); }

// ---------------------------------------------------------------------------------------------
// Booleans

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) { SetDataType(ftBoolean); }

// Takes "Yes;No" as the true text followed by the false text. Without a semicolon the whole is the
// true text and the false text is empty. The pieces are not trimmed, so a space after the
// semicolon becomes part of the false text.
void TBooleanField::SetDisplayValues(const String& v) {
  if (v == displayValues_) return;
  std::size_t p = v.find(';');
  if (p == String::npos) {
    trueText_ = v;
    falseText_.clear();
  } else {
    trueText_ = v.substr(0, p);
    falseText_ = v.substr(p + 1);
  }
  if (trueText_.empty() && falseText_.empty()) DatabaseError("'" + v + "' is not a valid value for the display values");
  displayValues_ = v;
  // The layout is reported as affected because GetDefaultWidth depends on these texts.
  PropertyChanged(true);
}

Variant TBooleanField::ConvertValue(const Variant& v) const {
  if (VarType(v) == varBoolean) return v;
  // The field's own texts are tried first, in full and without regard to case; any other string is
  // left to the Variant's conversion.
  if (VarIsStr(v)) {
    String s = Trim(v.StrRef());
    if (AnsiSameText(s, trueText_)) return Variant(true);
    if (AnsiSameText(s, falseText_)) return Variant(false);
  }
  return Variant(v.AsBoolean());
}

String TBooleanField::GetText(const Variant& value, bool) const { return value.AsBoolean() ? trueText_ : falseText_; }

// Wide enough for the longer text: "True;False" gives 5. It counts characters rather than storage
// units.
Integer TBooleanField::GetDefaultWidth() const {
  return Integer(std::max(CharCount(trueText_), CharCount(falseText_)));
}

void TBooleanField::SetAsString(const String& v) {
  String s = Trim(v);
  if (s.empty()) { Clear(); return; }
  // A prefix of either text is enough, as users type.
  auto prefix = [&](const String& full) {
    // An empty text matches nothing, so a missing false text cannot be chosen by typing. With
    // "Yes;No", "y" and "YE" both mean true, but "Yess" is too long for either.
    return !full.empty() && s.size() <= full.size() && AnsiSameText(full.substr(0, s.size()), s);
  };
  // The true text is tried first and wins where both begin with what was typed.
  if (prefix(trueText_)) SetValue(Variant(true));
  else if (prefix(falseText_)) SetValue(Variant(false));
  else DatabaseError("'" + v + "' is not a valid boolean value for field '" + DisplayName() + "'");
}

// ---------------------------------------------------------------------------------------------
// Dates and times

TDateTimeField::TDateTimeField(TComponent* owner) : TField(owner) { SetDataType(ftDateTime); }

Variant TDateTimeField::ConvertValue(const Variant& v) const {
  if (VarType(v) == varDate) return v;
  return VarFromDateTime(VarToDateTime(v));
}

// The "c" format writes the short date followed by the long time.
String TDateTimeField::DefaultFormat() const { return "c"; }

String TDateTimeField::GetText(const Variant& value, bool displayText) const {
  const TDateTime when = value.AsDateTime();
  // The field's own format is for display only; the edit text uses the default format, which
  // SetAsString can more readily read back.
  if (displayText && !displayFormat_.empty()) return FormatDateTime(displayFormat_, when);
  // A time of day alone (a CSV column of times) reads as a variant's text and the grid show it,
  // not as a time on 12/30/1899.
  if (DataType() == ftDateTime && std::trunc(when) == 0) return FormatDateTime(FormatSettings.LongTimeFormat, when);
  return FormatDateTime(DefaultFormat(), when);
}

void TDateTimeField::SetAsString(const String& v) {
  String s = Trim(v);
  if (s.empty()) { Clear(); return; }
  TDateTime d;
  // The parser follows the data type rather than the class, so a pure date field accepts a date, a
  // time field a time, and other types a date with a time.
  bool ok = DataType() == ftDate ? TryStrToDate(s, d) : DataType() == ftTime ? TryStrToTime(s, d) : TryStrToDateTime(s, d);
  if (!ok) DatabaseError("'" + v + "' is not a valid date and time for field '" + DisplayName() + "'");
  SetValue(VarFromDateTime(d));
}

TDateField::TDateField(TComponent* owner) : TDateTimeField(owner) { SetDataType(ftDate); }
String TDateField::DefaultFormat() const { return FormatSettings.ShortDateFormat; }

TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner) { SetDataType(ftTime); }
String TTimeField::DefaultFormat() const { return FormatSettings.LongTimeFormat; }

// ---------------------------------------------------------------------------------------------
// BLOBs and others

TBlobField::TBlobField(TComponent* owner) : TField(owner) { SetDataType(ftBlob); }

// The content travels as a string, binary data included, so no separate type is needed for it.
Variant TBlobField::ConvertValue(const Variant& v) const {
  if (VarIsStr(v)) return v;
  return Variant(VarToStr(v));
}

// The texts of a BLOB name its type in capitals ("(MEMO)"); the content is read through
// AsString or Value.
String TBlobField::GetText(const Variant&, bool) const { return "(" + UpperCase(FieldTypeName(DataType())) + ")"; }

TMemoField::TMemoField(TComponent* owner) : TBlobField(owner) { SetDataType(ftMemo); }
TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner) { SetDataType(ftGraphic); }
TVariantField::TVariantField(TComponent* owner) : TField(owner) { SetDataType(ftVariant); }
// The kind can be set here because a new field has no data set yet that could be open.
TAggregateField::TAggregateField(TComponent* owner) : TField(owner) {
  SetDataType(ftUnknown);
  SetFieldKind(fkAggregate);
}

// ---- typed characters -----------------------------------------------------------------------

namespace {
bool IsSignOrDigit(char32_t c) { return c == U'+' || c == U'-' || (c >= U'0' && c <= U'9'); }
}  // namespace

// Judges one typed character without its position, so "1-2" passes key by key and is refused only
// when SetAsString parses the whole text.
bool TNumericField::IsValidChar(char32_t c) const { return IsSignOrDigit(c); }

// Adds the locale's decimal separator, read anew at each call, and the exponent letter for input
// such as "1E5".
bool TFloatField::IsValidChar(char32_t c) const {
  return IsSignOrDigit(c) || c == static_cast<char32_t>(FormatSettings.DecimalSeparator) ||
         c == U'E' || c == U'e';
}

// Like the float field but without the exponent letter.
bool TBCDField::IsValidChar(char32_t c) const {
  return IsSignOrDigit(c) || c == static_cast<char32_t>(FormatSettings.DecimalSeparator);
}

}  // namespace korvan
