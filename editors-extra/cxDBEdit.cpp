/*
 * Answers an editor's questions about defaults (alignment, length, range, formats, whether it may
 * be changed) from the data-set field it is bound to. Nearly all answers first pass
 * IsDataAvailable and fall back to the base class or a neutral value when there is no open data
 * set behind the field. The field and the data source belong to others: one notificator watches
 * both, and ComponentFreed clears the matching pointer when either is destroyed.
 */
#include "editors-extra/cxDBEdit.h"

#include "rtl/SysUtils.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomDBEditDefaultValuesProvider)

TcxCustomDBEditDefaultValuesProvider::TcxCustomDBEditDefaultValuesProvider(TPersistent* owner)
    : TcxCustomEditDefaultValuesProvider(owner), notificator_(new TcxFreeNotificator(nullptr)) {
  notificator_->OnComponentFreed = [this](TcxFreeNotificator*, TComponent* c) { ComponentFreed(c); };
}

// The notificator was created without an owner, so it has to be released here; its callback also
// holds a pointer to this object.
TcxCustomDBEditDefaultValuesProvider::~TcxCustomDBEditDefaultValuesProvider() { notificator_->Free(); }

void TcxCustomDBEditDefaultValuesProvider::ComponentFreed(TComponent* c) {
  // Only the data source and the field are ever watched, so a component that is not the former
  // must be the latter.
  if (c == dataSource_)
    SetDataSource(nullptr);
  else
    SetField(nullptr);
}

void TcxCustomDBEditDefaultValuesProvider::SetDataSource(TDataSource* value) {
  // Returning early on the same value keeps each watch paired with one unwatch. The old component
  // is released before the pointer is overwritten, as it could not be reached afterwards.
  if (value == dataSource_) return;
  if (dataSource_) notificator_->UnwatchComponent(dataSource_);
  dataSource_ = value;
  if (dataSource_) notificator_->WatchComponent(dataSource_);
}

void TcxCustomDBEditDefaultValuesProvider::SetField(TField* value) {
  if (value == field_) return;
  if (field_) notificator_->UnwatchComponent(field_);
  field_ = value;
  if (field_) notificator_->WatchComponent(field_);
}

// The order of the tests guards the dereferences: a field may have no data set yet, and a closed
// data set counts as no data.
bool TcxCustomDBEditDefaultValuesProvider::IsDataAvailable() {
  return field_ && field_->DataSet() && field_->DataSet()->State() != dsInactive;
}

bool TcxCustomDBEditDefaultValuesProvider::CanSetEditMode() {
  if (!dataSource_) return false;
  TDataSetState state = dataSource_->State();
  // AutoEdit is enough whatever the state; without it the data set must already be editing or
  // inserting. The field plays no part here.
  return dataSource_->AutoEdit() || state == dsEdit || state == dsInsert;
}

TAlignment TcxCustomDBEditDefaultValuesProvider::DefaultAlignment() {
  return IsDataAvailable() ? field_->Alignment() : TcxCustomEditDefaultValuesProvider::DefaultAlignment();
}

Integer TcxCustomDBEditDefaultValuesProvider::DefaultBlobKind() {
  if (!IsDataAvailable()) return 0;
  switch (field_->DataType()) {
    case ftMemo:
    case ftFmtMemo: return 3;
    case ftGraphic: return 2;
    case ftParadoxOle:
    case ftDBaseOle: return 4;
    default: return 0;
  }
}

// Read-only wins over everything, then the field's own CanModify. Only a lookup field that cannot
// be modified itself goes on to its key fields, and all of them must be modifiable: with keys A
// and B, a locked B makes the answer false.
bool TcxCustomDBEditDefaultValuesProvider::DefaultCanModify() {
  if (DefaultReadOnly() || !IsDataAvailable()) return false;
  if (field_->CanModify()) return true;
  if (!field_->Lookup()) return false;
  // A lookup field is edited through its key fields.
  std::vector<TField*> keys;
  try {
    field_->DataSet()->GetFieldList(keys, field_->KeyFields());
  } catch (const Exception&) {
    // Key names that cannot be resolved make the field unmodifiable instead of letting the
    // exception reach the editor.
    return false;
  }
  // Without this test an empty key list would skip the loop and come out as modifiable.
  if (keys.empty()) return false;
  for (TField* key : keys)
    if (!key->CanModify()) return false;
  return true;
}

String TcxCustomDBEditDefaultValuesProvider::DefaultDisplayFormat() {
  if (IsDataAvailable())
    if (auto* f = dynamic_cast<TNumericField*>(field_)) return f->DisplayFormat();
  return TcxCustomEditDefaultValuesProvider::DefaultDisplayFormat();
}

String TcxCustomDBEditDefaultValuesProvider::DefaultEditFormat() {
  if (IsDataAvailable())
    if (auto* f = dynamic_cast<TNumericField*>(field_)) return f->EditFormat();
  return TcxCustomEditDefaultValuesProvider::DefaultEditFormat();
}

String TcxCustomDBEditDefaultValuesProvider::DefaultEditMask() {
  return IsDataAvailable() ? field_->EditMask() : TcxCustomEditDefaultValuesProvider::DefaultEditMask();
}

bool TcxCustomDBEditDefaultValuesProvider::DefaultIsFloatValue() {
  if (!IsDataAvailable()) return false;
  TFieldType t = field_->DataType();
  return t == ftFloat || t == ftCurrency || t == ftBCD;
}

Integer TcxCustomDBEditDefaultValuesProvider::DefaultMaxLength() {
  if (!IsDataAvailable()) return 0;
  TFieldType t = field_->DataType();
  return t == ftString || t == ftWideString ? field_->Size() : 0;
}

// Gives 0 both without data and for field classes not handled here, so a caller cannot tell that
// from a real bound of 0.
double TcxCustomDBEditDefaultValuesProvider::RangeValue(bool maximum) {
  if (!IsDataAvailable()) return 0;
  if (auto* f = dynamic_cast<TIntegerField*>(field_)) return maximum ? f->MaxValue() : f->MinValue();
  if (auto* f = dynamic_cast<TFloatField*>(field_)) {
    // Rounded to the field's significant digits, as the field shows it.
    double v = maximum ? f->MaxValue() : f->MinValue();
    // With a precision of 15, a stored 0.30000000000000004 becomes 0.3.
    return StrToFloat(FloatToStrF(v, ffGeneral, f->Precision(), 0));
  }
  if (auto* f = dynamic_cast<TBCDField*>(field_))
    return (maximum ? f->MaxValue() : f->MinValue()).ToDouble();
  return 0;
}

double TcxCustomDBEditDefaultValuesProvider::DefaultMaxValue() { return RangeValue(true); }
double TcxCustomDBEditDefaultValuesProvider::DefaultMinValue() { return RangeValue(false); }

// Works on a closed data set too, since IsDataAvailable is not asked; a null field fails each cast
// and reaches the base class.
Integer TcxCustomDBEditDefaultValuesProvider::DefaultPrecision() {
  // TFMTBCDField derives from TFloatField here, so the first test covers it.
  if (auto* f = dynamic_cast<TFloatField*>(field_)) return f->Precision();
  if (auto* f = dynamic_cast<TBCDField*>(field_)) return f->Precision();
  if (auto* f = dynamic_cast<TAggregateField*>(field_)) return f->Precision();
  return TcxCustomEditDefaultValuesProvider::DefaultPrecision();
}

bool TcxCustomDBEditDefaultValuesProvider::DefaultReadOnly() {
  return IsDataAvailable() && field_->ReadOnly();
}

bool TcxCustomDBEditDefaultValuesProvider::DefaultRequired() {
  return IsDataAvailable() && field_->Required();
}

bool TcxCustomDBEditDefaultValuesProvider::IsBlob() { return IsDataAvailable() && field_->IsBlob(); }

bool TcxCustomDBEditDefaultValuesProvider::IsCurrency() {
  if (!IsDataAvailable()) return false;
  if (auto* f = dynamic_cast<TFloatField*>(field_)) return f->Currency();
  if (auto* f = dynamic_cast<TBCDField*>(field_)) return f->Currency();
  if (auto* f = dynamic_cast<TAggregateField*>(field_)) return f->Currency();
  return false;
}

bool TcxCustomDBEditDefaultValuesProvider::IsDisplayFormatDefined(bool currencyAccepted) {
  if (!IsDataAvailable()) return false;
  // A handler that produces the text counts as a display format whatever the field's class.
  if (field_->OnGetText) return true;
  // The tests add up instead of returning early because one field can match several classes. A
  // currency field with an empty DisplayFormat yields true only when currencyAccepted is set.
  bool result = false;
  if (auto* f = dynamic_cast<TFloatField*>(field_)) result = result || (f->Currency() && currencyAccepted);
  if (auto* f = dynamic_cast<TBCDField*>(field_)) result = result || (f->Currency() && currencyAccepted);
  if (auto* f = dynamic_cast<TDateTimeField*>(field_)) result = result || !f->DisplayFormat().empty();
  if (auto* f = dynamic_cast<TAggregateField*>(field_))
    result = result || !f->DisplayFormat().empty() || (f->Currency() && currencyAccepted);
  if (auto* f = dynamic_cast<TNumericField*>(field_)) result = result || !f->DisplayFormat().empty();
  return result;
}

bool TcxCustomDBEditDefaultValuesProvider::IsNonNumericDisplayFormatDefined() {
  // Currency alone is not accepted here. A numeric field with an OnGetText handler and the format
  // "0.00" gives false, because its numeric format is not empty.
  return IsDisplayFormatDefined(false) && DefaultDisplayFormat().empty();
}

bool TcxCustomDBEditDefaultValuesProvider::IsOnSetTextAssigned() {
  return IsDataAvailable() && bool(field_->OnSetText);
}

bool TcxCustomDBEditDefaultValuesProvider::IsValidChar(char32_t c) {
  // Without data no character is refused; the field's own rule applies only once its data set is
  // open.
  return !IsDataAvailable() || field_->IsValidChar(c);
}

}  // namespace korvan
