// The currency edit: decimal places and null handling, text to value, the display texts
// focused and unfocused, the typed-character rules, the value bounds, the filter helper, the
// repository item and the unit start.
#include "editors-extra/cxCurrencyEdit.h"

#include "data/cxVariants.h"
#include "editors-extra/cxDBEdit.h"
#include "editors-extra/cxEditDBRegisteredRepositoryItems.h"
#include "editors-extra/cxExtEditUtils.h"
#include "editors/cxEditPaintUtils.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {
using TCurrProps = TcxCustomCurrencyEditProperties;
TCurrProps* Mutable(const TCurrProps* p) { return const_cast<TCurrProps*>(p); }
const TcxResourceStringRec scxSEditRepositoryCurrencyItem = {
    "scxSEditRepositoryCurrencyItem", "CurrencyEdit|Represents an editor enabling editing currency data"};
}  // namespace

// Strips thousand separators before parsing, so with a comma as separator "1,234.5" gives 1234.5.
// A failed parse leaves 0 in value and returns true only if nothing remained after stripping.
// Empty text therefore counts as valid, and a caller that must tell it from a typed zero has to
// check the text itself.
bool CurrencyTextToValue(const String& text, double& value) {
  String plain = text;
  RemoveThousandSeparators(plain);
  if (TryNumberTextToDouble(plain, value)) return true;
  value = 0;
  return plain.empty();
}

// ---- assigned values and properties -----------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCurrencyEditPropertiesValues)

void TcxCurrencyEditPropertiesValues::Assign(TPersistent* source) {
  BeginPropertiesUpdate();
  // A source of another class leaves the flag as it is, but the base Assign still sees that
  // source.
  if (auto* s = dynamic_cast<TcxCurrencyEditPropertiesValues*>(source)) decimalPlaces_ = s->decimalPlaces_;
  TcxTextEditPropertiesValues::Assign(source);
  EndPropertiesUpdate();
}

void TcxCurrencyEditPropertiesValues::RestoreDefaults() {
  BeginPropertiesUpdate();
  decimalPlaces_ = false;
  TcxTextEditPropertiesValues::RestoreDefaults();
  EndPropertiesUpdate();
}

// An unchanged flag returns without notifying, so callers that need a notification in every case
// must raise it themselves, as the properties' SetDecimalPlaces does.
void TcxCurrencyEditPropertiesValues::SetDecimalPlaces(bool v) {
  if (decimalPlaces_ == v) return;
  decimalPlaces_ = v;
  NotifyPropertiesChanged();
}

KORVAN_IMPLEMENT_CLASS(TcxCustomCurrencyEditProperties)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCurrencyEditProperties) {
  // The getter is not const, so it is reached through Mutable. The same holds for the other
  // entries that use a lambda.
  p.Object("Alignment", [](const TCurrProps* o) { return Mutable(o)->Alignment(); }, &TCurrProps::SetAlignment,
           TcxEditAlignment::StaticClass())
      .Stored(&TCurrProps::IsAlignmentStored);
  p.Bool("AutoSelect", &TCurrProps::AutoSelect, &TCurrProps::SetAutoSelect).Default(true);
  p.Int("ClearKey", &TCurrProps::ClearKey, &TCurrProps::SetClearKey).Default(0);
  // Without an assigned value the getter follows FormatSettings, so there is no constant default
  // to declare, and IsDecimalPlacesStored makes the decision instead.
  p.Int("DecimalPlaces", &TCurrProps::DecimalPlaces, &TCurrProps::SetDecimalPlaces)
      .NoDefault()
      .Stored(&TCurrProps::IsDecimalPlacesStored);
  p.Str("DisplayFormat", [](const TCurrProps* o) { return Mutable(o)->DisplayFormat(); },
        &TCurrProps::SetDisplayFormat);
  p.Str("EditFormat", [](const TCurrProps* o) { return Mutable(o)->EditFormat(); }, &TCurrProps::SetEditFormat);
  p.Bool("HideSelection", &TCurrProps::HideSelection, &TCurrProps::SetHideSelection).Default(true);
  p.Enum("ImeMode", &TCurrProps::ImeMode, &TCurrProps::SetImeMode, ImeModeTypeInfo()).Default(imDontCare);
  p.Str("ImeName", &TCurrProps::ImeName, &TCurrProps::SetImeName);
  p.Float("MaxValue", [](const TCurrProps* o) { return Mutable(o)->MaxValue(); }, &TCurrProps::SetMaxValue)
      .Default(0.0);
  p.Float("MinValue", [](const TCurrProps* o) { return Mutable(o)->MinValue(); }, &TCurrProps::SetMinValue)
      .Default(0.0);
  p.Bool("Nullable", &TCurrProps::Nullable, &TCurrProps::SetNullable).Default(true);
  p.Str("NullString", &TCurrProps::NullString, &TCurrProps::SetNullString);
  p.Bool("ReadOnly", [](const TCurrProps* o) { return Mutable(o)->ReadOnly(); }, &TCurrProps::SetReadOnly)
      .NoDefault()
      .Stored(&TCurrProps::IsReadOnlyStored);
  p.Bool("UseDisplayFormatWhenEditing", &TCurrProps::UseDisplayFormatWhenEditing,
         &TCurrProps::SetUseDisplayFormatWhenEditing)
      .Default(false);
  p.Bool("UseThousandSeparator", &TCurrProps::UseThousandSeparator, &TCurrProps::SetUseThousandSeparator)
      .Default(false);
  p.Bool("ValidateOnEnter", &TCurrProps::ValidateOnEnter, &TCurrProps::SetValidateOnEnter).Default(true);
}

TcxCustomCurrencyEditProperties::TcxCustomCurrencyEditProperties(TPersistent* owner)
    : TcxCustomTextEditProperties(owner) {
  // DecimalPlaces and its setter rely on the currency flavour of the assigned values object, since
  // it carries the decimal places flag.
  SetAssignedValuesObject(new TcxCurrencyEditPropertiesValues(this));
  // Keep this in step with the Default(true) published for ValidateOnEnter.
  SetValidateOnEnter(true);
}

void TcxCustomCurrencyEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomCurrencyEditProperties*>(source);
  ChangeInUpdate([&] {
    TcxCustomTextEditProperties::Assign(source);
    if (s) {
      // Clearing the flag first lets an unassigned source return this object to the system
      // setting. If this object had 4 places assigned and the source none, DecimalPlaces then
      // reports CurrencyDecimals again, not 4.
      AssignedValues()->SetDecimalPlaces(false);
      if (s->AssignedValues()->DecimalPlaces()) SetDecimalPlaces(s->decimalPlaces_);
      // These fields are written directly, without their setters, which is why the notification is
      // raised by hand afterwards.
      nullable_ = s->nullable_;
      nullString_ = s->nullString_;
      useThousandSeparator_ = s->useThousandSeparator_;
      NotifyPropertiesChanged();
    }
  });
}

TClass TcxCustomCurrencyEditProperties::GetContainerClass() { return TcxCurrencyEdit::StaticClass(); }

Integer TcxCustomCurrencyEditProperties::DecimalPlaces() const {
  return AssignedValues()->DecimalPlaces() ? decimalPlaces_ : Integer(FormatSettings.CurrencyDecimals);
}

void TcxCustomCurrencyEditProperties::SetDecimalPlaces(Integer v) {
  // Both tests are needed. While nothing is assigned, setting the number already held in the field
  // must still raise the flag: setting 2 then pins 2 places even if CurrencyDecimals later changes
  // to 0.
  if (AssignedValues()->DecimalPlaces() && decimalPlaces_ == v) return;
  decimalPlaces_ = v;
  BeginUpdate();
  AssignedValues()->SetDecimalPlaces(true);
  // The flag's setter is silent when the flag is already true, as in a change from 2 to 3 places,
  // so the change is announced here as well.
  NotifyPropertiesChanged();
  EndUpdate(true);
}

// Holds only for an unfocused edit whose default values provider is a database one. With any other
// provider, or none, the cast yields null and the result is false.
bool TcxCustomCurrencyEditProperties::UsesFieldDisplayText(bool edit_focused) {
  if (edit_focused) return false;
  auto* provider = dynamic_cast<TcxCustomDBEditDefaultValuesProvider*>(DefaultValuesProvider());
  return provider && provider->IsNonNumericDisplayFormatDefined();
}

void TcxCustomCurrencyEditProperties::GetBuiltInDisplayFormat(String& format) {
  format = GlobalFormatController()->CurrencyDisplayFormat();
}

void TcxCustomCurrencyEditProperties::PrepareDisplayValue(const Variant& edit_value, Variant& display_value,
                                                          bool edit_focused) {
  // Null and empty text never reach the normal formatting. A focused edit shows empty text, ready
  // for typing; an unfocused one shows the null string if nullable, or else a formatted zero.
  if (IsVariantNullOrEmptyText(edit_value)) {
    if (edit_focused) display_value = Variant(String());
    else if (nullable_) display_value = Variant(nullString_);
    else TcxCustomTextEditProperties::PrepareDisplayValue(Variant(0.0), display_value, false);
    return;
  }
  try {
    TcxCustomTextEditProperties::PrepareDisplayValue(edit_value, display_value, edit_focused);
  } catch (const EConvertError&) {
    // A value that cannot be converted does not raise an error from here: unfocused, it is shown
    // raw; focused, the edit starts empty.
    display_value = edit_focused ? Variant(String()) : edit_value;
    return;
  } catch (const EVariantError&) {
    display_value = edit_focused ? Variant(String()) : edit_value;
    return;
  }
  if (!edit_focused && useThousandSeparator_) {
    // A display format without separators of its own still shows them.
    String text = VarToStr(display_value);
    double unused = 0;
    // Only text that still parses as a bare number gets separators, for example 1234567.5 becoming
    // 1,234,567.5. Text that does not parse keeps the form its display format gave it.
    if (TryStrToFloat(Trim(text), unused)) {
      AddThousandSeparators(text);
      display_value = Variant(text);
    }
  }
}

void TcxCustomCurrencyEditProperties::ValidateDisplayValue(Variant& display_value, String& error_text, bool& error,
                                                           IcxEditValidator* edit) {
  double v = 0;
  // Empty text passes, because CurrencyTextToValue reports it as valid. On failure a message
  // supplied by the caller is kept, and the base validation still runs with the error flag already
  // set.
  if (!CurrencyTextToValue(VarToStr(display_value), v)) {
    error = true;
    if (error_text.empty()) error_text = GetDefaultErrorText(0);
  }
  TcxCustomTextEditProperties::ValidateDisplayValue(display_value, error_text, error, edit);
}

// True for an explicit edit format and for an implicit one. The text may then hold more than a
// plain number, so AcceptDisplayText and CanAcceptChar relax their checks.
bool TcxCustomCurrencyEditProperties::HasEditFormat() {
  bool is_currency = false, implicit = false;
  String format;
  GetEditFormatInfo(is_currency, implicit, format);
  return implicit || !format.empty();
}

bool TcxCustomCurrencyEditProperties::AcceptDisplayText(Variant& display_value, bool edit_focused) {
  // Unfocused text and text shaped by an edit format need not parse as a number, so they are
  // accepted unchecked.
  if (!edit_focused || HasEditFormat()) return true;
  double v = 0;
  return CurrencyTextToValue(VarToStr(display_value), v);
}

bool TcxCustomCurrencyEditProperties::IsValidNumberText(const String& text) {
  const size_t p = text.find(FormatSettings.DecimalSeparator);
  if (p != String::npos) {
    // Decimals are counted up to an exponent or the end of the text. With 2 places and a dot as
    // separator, "12.345" counts 3 and is refused, while "1.25e10" counts 2 and passes this test.
    size_t end = text.find_first_of("eE", p + 1);
    if (end == String::npos) end = text.size();
    if (Integer(end - p - 1) > DecimalPlaces()) return false;
  }
  double v = 0;
  return CurrencyTextToValue(text, v);
}

// ---- the edit ----------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomCurrencyEdit)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCurrencyEdit) {
  p.Object("Properties", &TcxCurrencyEdit::Properties, &TcxCurrencyEdit::SetProperties,
           TcxCurrencyEditProperties::StaticClass());
  p.Float("Value", [](const TcxCurrencyEdit* o) { return const_cast<TcxCurrencyEdit*>(o)->Value(); },
          &TcxCurrencyEdit::SetValue)
      .NoDefault()
      .Stored(false);
}

TcxCustomCurrencyEdit::TcxCustomCurrencyEdit(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomTextEdit(owner, in_place, properties_class) {
  // Stops the control from taking its component name as its text, which would not be a number.
  ControlStyle().Exclude(csSetCaption);
}

double TcxCustomCurrencyEdit::Value() {
  // While the user is typing, the stored edit value may lag behind, so the number is taken from
  // the text on display. Null, from empty or unparsable text in a nullable edit, reads as 0.
  if (Focused() && ChangedSinceEnter()) {
    const Variant v = GetDisplayValue();
    return IsNumericOrBcdVariant(v) ? v.AsDouble() : 0;
  }
  const Variant v = ReadEditValue();
  if (v.IsNull() || v.IsEmpty()) return 0;
  // A stored string is parsed here, and one that does not parse reads as 0 instead of raising.
  if (v.IsString()) {
    double d = 0;
    return TryStrToFloat(Trim(VarToStr(v)), d) ? d : 0;
  }
  try {
    return v.AsDouble();
  } catch (const EVariantError&) {
    return 0;
  }
}

// Each bound applies only if HasValueBound reports it, 0 being the minimum and 1 the maximum. With
// bounds 10 and 100, 5 becomes 10, 250 becomes 100 and 50 is unchanged.
double TcxCustomCurrencyEdit::ClampValue(double v) {
  TcxCustomCurrencyEditProperties* p = CurrencyProperties();
  if (p->HasValueBound(0) && v < p->MinValue()) return p->MinValue();
  if (p->HasValueBound(1) && v > p->MaxValue()) return p->MaxValue();
  return v;
}

void TcxCustomCurrencyEdit::SetValue(double v) { SetEditValue(Variant(ClampValue(v))); }

void TcxCustomCurrencyEdit::DisplayToEditValue(const Variant& display_value, Variant& edit_value, bool) {
  TcxCustomCurrencyEditProperties* p = CurrencyProperties();
  const String text = VarToStr(display_value);
  double v = 0;
  // The null string is compared before parsing, so it wins even if it looks like a number: with
  // "0" as null string, a displayed "0" in a nullable edit becomes Null. Empty and unparsable text
  // take the same route, giving Null or, if not nullable, 0.0.
  if (!text.empty() && text != p->NullString() && CurrencyTextToValue(text, v)) edit_value = Variant(v);
  else edit_value = p->Nullable() ? Null() : Variant(0.0);
}

Variant TcxCustomCurrencyEdit::GetDisplayValue() {
  Variant v;
  DisplayToEditValue(CurrentDisplayText(), v, true);
  return v;
}

// Filters by character first, then tests the whole text as it would read after the keystroke.
bool TcxCustomCurrencyEdit::CanAcceptChar(char32_t c) {
  TcxCustomCurrencyEditProperties* p = CurrencyProperties();
  const bool thousands =
      p->UseThousandSeparator() && FormatSettings.ThousandSeparator && c == char32_t(FormatSettings.ThousandSeparator);
  if (!thousands && !IsNumberInputChar(c, 2) && c != char32_t(FormatSettings.DecimalSeparator)) return false;
  // Text produced by an edit format may already fail the number test. Checking the result would
  // then block every key, so any character that passed the first filter is let through.
  if (p->HasEditFormat() && !p->IsValidNumberText(VarToStr(CurrentDisplayText()))) return true;
  const String text = TextWithTypedChar(this, c);
  // A lone minus is not a number yet, but must be allowed so that a negative one can be begun.
  return text == "-" || p->IsValidNumberText(text);
}

void TcxCustomCurrencyEdit::DoEditKeyPress(char32_t& key) {
  const bool thousands = CurrencyProperties()->UseThousandSeparator() && FormatSettings.ThousandSeparator &&
                         key == char32_t(FormatSettings.ThousandSeparator);
  // Either key works as the decimal separator, whatever the locale: where it is a comma, typing a
  // dot enters a comma. The exception is a key that is the thousand separator in use, which stays
  // as typed.
  if (!thousands && (key == U',' || key == U'.')) key = char32_t(FormatSettings.DecimalSeparator);
  // Codes below 32 are control keys such as Backspace and skip the check. A refused key is set to
  // 0 and never reaches the base handler.
  if (key >= 32 && !CanAcceptChar(key)) {
    key = 0;
    if (CurrencyProperties()->BeepOnError()) MessageBeep(0);
    return;
  }
  TcxCustomTextEdit::DoEditKeyPress(key);
}

void TcxCustomCurrencyEdit::PasteFromClipboard() {
  if (!GetEffectiveProperties()->ReadOnly()) TcxCustomTextEdit::PasteFromClipboard();
}

void TcxCustomCurrencyEdit::DoExit() {
  // Exit handling in the base may destroy this edit, so the weak reference is tested before any
  // member is touched again.
  TWeakRef<TcxCustomCurrencyEdit> self(this);
  TcxCustomTextEdit::DoExit();
  if (!self || IsFreed()) return;
  const double v = Value();
  // Typed text is not clamped while it is entered, so the bounds are applied on leaving. A value
  // within them is not written back.
  if (ClampValue(v) == v) return;
  PushModifiedState();
  // Restores the modified state even if SetValue throws, and skips that if setting the value
  // destroyed the edit.
  Finally pop{[&] { if (self && !IsFreed()) PopModifiedState(); }};
  SetValue(v);
}

// ---- filter helper, repository item and unit start ---------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxEditRepositoryCurrencyItem)
KORVAN_IMPLEMENT_CLASS(TcxFilterCurrencyEditHelper)

TClass TcxFilterCurrencyEditHelper::ValueEditClass() const { return TcxCurrencyEdit::StaticClass(); }

void TcxFilterCurrencyEditHelper::SupportedOperators(TcxCustomEditProperties*, TcxValueTypeClass,
                                                     TcxFilterControlOperators& operators, bool extended) const {
  // Replaces whatever the caller's list held. The extended set appends 11 to 14 to it.
  operators = {1, 2, 3, 4, 5, 6, 9, 10};
  if (extended) operators.insert(operators.end(), {11, 12, 13, 14});
}

void TcxFilterCurrencyEditHelper::PrepareFilterProperties(TcxCustomEditProperties* properties,
                                                          TcxCustomEditProperties* source, bool keep_buttons) const {
  TcxFilterTextEditHelper::PrepareFilterProperties(properties, source, keep_buttons);
  auto* p = dynamic_cast<TcxCustomCurrencyEditProperties*>(properties);
  if (!p) return;
  // These resets follow the base call so that they override what it prepared. With Nullable on and
  // an empty null string, a cleared filter value becomes Null, not 0.0, and shows as empty text.
  p->SetMinValue(0);
  p->SetMaxValue(0);
  p->SetNullable(true);
  p->SetNullString(String());
}

void InitializeCxCurrencyEdit() {
  InitUnit(
      "cxCurrencyEdit",
      [] {
        // The text edit unit is initialized first, because the classes registered below build on
        // it.
        InitializeCxTextEdit();
        RegisterEditorClasses(TcxCurrencyEdit::StaticClass(), TcxCurrencyEditProperties::StaticClass(),
                              TcxEditRepositoryCurrencyItem::StaticClass(),
                              LoadReplaceableResString(scxSEditRepositoryCurrencyItem),
                              TcxFilterCurrencyEditHelper::StaticClass());
        GetDefaultEditDBRepositoryItems()->RegisterCurrencyItem(
            -1, DefaultEditRepository()->CreateItem(TcxEditRepositoryCurrencyItem::StaticClass()));
      },
      [] {
        // Undoes the editor class registration when the unit shuts down.
        UnregisterEditorClasses(TcxCurrencyEditProperties::StaticClass(), TcxFilterCurrencyEditHelper::StaticClass());
      });
}

}  // namespace korvan
