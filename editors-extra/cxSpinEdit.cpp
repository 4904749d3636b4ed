// The spin edit: its settings, the stepping engine, the button layout and arrows, the edit's
// keys, wheel and auto-repeat, the filter helper and the unit start.
#include "editors-extra/cxSpinEdit.h"

#include <cfloat>
#include <cmath>

#include "data/cxVariants.h"
#include "editors/cxEditPaintUtils.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxControls.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"
#include "user/WinUser.h"

namespace korvan {

namespace {
using TSpinProps = TcxCustomSpinEditProperties;
// Casts away const because several getters, such as ValueType and MaxValue, are non-const while
// the published property table hands its callbacks a const object.
TSpinProps* Mutable(const TSpinProps* p) { return const_cast<TSpinProps*>(p); }

PTypeInfo ValueTypeType() {
  static PTypeInfo t = EnumTypeInfo("TcxSpinEditValueType", {"vtInt", "vtFloat"});
  return t;
}
PTypeInfo PositionType() {
  static PTypeInfo t = EnumTypeInfo("TcxSpinEditButtonsPosition", {"sbpHorzLeftRight", "sbpHorzRight", "sbpVert"});
  return t;
}

const TcxResourceStringRec scxSEditRepositorySpinItem = {"scxSEditRepositorySpinItem",
                                                         "SpinEdit|Represents a spin editor"};
const TcxResourceStringRec cxSEditNumericValueConvertError = {"cxSEditNumericValueConvertError",
                                                              "Invalid numeric value"};
const TcxResourceStringRec cxSEditValueOutOfBounds = {"cxSEditValueOutOfBounds", "Value out of bounds"};

// A held button first waits 400, then repeats every 100: DoButtonDown sets the long interval and
// RepeatTick switches to the short one on its first run.
constexpr Cardinal kRepeatDelay = 400;
constexpr Cardinal kRepeatInterval = 100;

// Rounds to the nearest integer with halves away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN
// becomes 0 and values beyond the 64-bit range stop at its ends; these tests must come first,
// because llroundl has no defined result for such input.
Int64 RoundToInt64(long double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0L) return std::numeric_limits<Int64>::max();
  if (v <= -9223372036854775808.0L) return std::numeric_limits<Int64>::min();
  return Int64(std::llroundl(v));
}

// Dates count as numbers here, so they can be clamped, stepped and set like the rest.
bool IsSpinNumberValue(const Variant& v) { return IsNumericOrBcdVariant(v) || IsDateTimeVariant(v); }

// Integer stepping on 128-bit arithmetic: no room or cycle computation overflows.
bool AddStepInt(Int64 cur, Int64 delta, Int64 min, Int64 max, Integer mode, Int64& out) {
  using I = __int128;
  // The room left on either side of cur: with min 0, max 10 and cur 8, below is -8 and above is 2,
  // so a delta from -8 to 2 fits. Comparing the room with delta avoids adding first, and the
  // 128-bit type holds the difference of two extreme 64-bit numbers.
  const I below = I(min) - cur, above = I(max) - cur;
  if (below <= delta && delta <= above) {
    out = Int64(I(cur) + delta);
    return true;
  }
  if (mode == cxSpinNoWrap) return false;
  if (mode == cxSpinClamp) {
    // The step did not fit, so if it is not too large upwards it must be too large downwards, and
    // min is the bound to stop at.
    out = delta > above ? max : min;
    return true;
  }
  // Circular stepping treats min as the neighbour of max, so 0 to 10 is a cycle of 11 values. From
  // 8 a delta of 5 has 2 above: (5 - 2 - 1) % 11 = 2 gives 0 + 2 = 2, the path 9, 10, 0, 1, 2.
  // From 1 a delta of -3 gives 10 - (-1 + 3 - 1) % 11 = 9. The remainder also covers deltas longer
  // than the cycle.
  const I span = I(max) - min + 1;
  if (delta > above) {
    out = Int64(I(min) + (I(delta) - above - 1) % span);
  } else {
    out = Int64(I(max) - (below - delta - 1) % span);
  }
  return true;
}

bool AddStepFloat(long double cur, long double delta, long double min, long double max, Integer mode,
                  double& out) {
  // Same test as in the integer version, in long double so that the distance between two bounds
  // near DBL_MAX loses less to rounding.
  const long double below = min - cur, above = max - cur;
  if (below <= delta && delta <= above) {
    const long double v = cur + delta;
    // Guards the narrowing to double: a sum whose size passes DBL_MAX makes the step fail,
    // whatever the wrap mode.
    if (std::fabs(v) > DBL_MAX) return false;
    out = double(v);
    return true;
  }
  if (mode == cxSpinNoWrap) return false;
  if (mode == cxSpinClamp) {
    out = double(delta > above ? max : min);
    return true;
  }
  // The cycle keeps a distance of 1 from max to min, as for integers: with 0 to 10, 9 plus 3 gives
  // 0 + fmod(3 - 1 - 1, 11) = 1. A fractional step can miss the range: 9.5 plus 1 gives fmod(1 -
  // 0.5 - 1, 11) = -0.5, which the check below turns into 0.
  const long double span = max - min + 1;
  long double v;
  if (delta > above) {
    v = min + std::fmod(delta - above - 1, span);
  } else {
    v = max - std::fmod(below - delta - 1, span);
  }
  // A fractional step can land in the gap of the cycle between Max and Min + span.
  if (v > max || v < min) v = delta > above ? min : max;
  out = double(v);
  return true;
}
}  // namespace

// ---- the stepping engine --------------------------------------------------------------------------

Variant SpinValueOfType(const Variant& v, TcxSpinEditValueType value_type) {
  // Brings a value to the type the engine works in; Null and empty text count as zero of that
  // type. Callers that must keep Null apart from zero have to test for it before converting, as
  // TextToValue does.
  if (IsVariantNullOrEmptyText(v)) return value_type == vtInt ? Variant(Int64(0)) : Variant(0.0);
  if (value_type == vtFloat) return Variant(v.AsDouble());
  // Floats, dates and texts go through double and are rounded, so 2.5 becomes 3. Other values skip
  // the double on the next line, which could not hold every digit of a large 64-bit integer.
  if (VarIsFloat(v) || IsDateTimeVariant(v) || v.IsString()) return Variant(RoundToInt64(v.AsDouble()));
  return Variant(v.AsInt64());
}

// One step in the arithmetic of value_type. For vtInt the operands are each rounded first, so a
// delta of 0.4 becomes 0 and the step succeeds without moving. On failure result is left as it
// was.
bool SpinAddStep(const Variant& cur, const Variant& delta, const Variant& min, const Variant& max,
                 Integer wrap_mode, TcxSpinEditValueType value_type, Variant& result) {
  if (value_type == vtInt) {
    Int64 out = 0;
    const Int64 d = SpinValueOfType(delta, vtInt).AsInt64();
    if (!AddStepInt(SpinValueOfType(cur, vtInt).AsInt64(), d, SpinValueOfType(min, vtInt).AsInt64(),
                    SpinValueOfType(max, vtInt).AsInt64(), wrap_mode, out))
      return false;
    result = Variant(out);
    return true;
  }
  double out = 0;
  if (!AddStepFloat(cur.AsDouble(), delta.AsDouble(), min.AsDouble(), max.AsDouble(), wrap_mode, out))
    return false;
  result = Variant(out);
  return true;
}

// Handles a current value that already lies outside the bounds before normal stepping. With bounds
// 0 to 10 and a value of 15, stepping down lands on 10 rather than 14; stepping up goes to 0 when
// circular and fails otherwise, in clamp mode too. Within the bounds SpinAddStep decides. The
// result is written on success alone.
bool SpinNextValue(const Variant& cur, const Variant& delta, bool increasing, const Variant& min,
                   const Variant& max, Integer wrap_mode, TcxSpinEditValueType value_type,
                   Variant& result) {
  const Variant c = SpinValueOfType(cur, value_type);
  const Variant lo = SpinValueOfType(min, value_type), hi = SpinValueOfType(max, value_type);
  Variant v;
  if (VarCompareValue(c, lo) == vrLessThan) {
    if (increasing) v = lo;
    else if (wrap_mode == cxSpinCircular) v = hi;
    else return false;
  } else if (VarCompareValue(c, hi) == vrGreaterThan) {
    if (!increasing) v = hi;
    else if (wrap_mode == cxSpinCircular) v = lo;
    else return false;
  } else if (!SpinAddStep(c, delta, lo, hi, wrap_mode, value_type, v)) {
    return false;
  }
  result = SpinValueOfType(v, value_type);
  return true;
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxSpinEditButtons) {
  p.Enum("Position", &TcxSpinEditButtons::Position, &TcxSpinEditButtons::SetPosition, PositionType())
      .Default(sbpVert);
  p.Bool("ShowFastButtons", &TcxSpinEditButtons::ShowFastButtons, &TcxSpinEditButtons::SetShowFastButtons)
      .Default(false);
}
KORVAN_IMPLEMENT_CLASS(TcxSpinEditPropertiesValues)
KORVAN_IMPLEMENT_CLASS(TcxCustomSpinEditProperties)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxSpinEditProperties) {
  p.Object("Alignment", [](const TSpinProps* o) { return Mutable(o)->Alignment(); }, &TSpinProps::SetAlignment,
           TcxEditAlignment::StaticClass())
      .Stored(&TSpinProps::IsAlignmentStored);
  p.Bool("AutoSelect", &TSpinProps::AutoSelect, &TSpinProps::SetAutoSelect).Default(true);
  p.Bool("BeepOnError", &TSpinProps::BeepOnError, &TSpinProps::SetBeepOnError).Default(false);
  p.Bool("CanEdit", &TSpinProps::CanEdit, &TSpinProps::SetCanEdit).Default(true);
  p.Bool("Circular", &TSpinProps::Circular, &TSpinProps::SetCircular).Default(false);
  p.Int("ClearKey", &TSpinProps::ClearKey, &TSpinProps::SetClearKey).Default(0);
  p.Bool("ExceptionOnInvalidInput", &TSpinProps::ExceptionOnInvalidInput,
         &TSpinProps::SetExceptionOnInvalidInput)
      .Default(false);
  p.Bool("HideSelection", &TSpinProps::HideSelection, &TSpinProps::SetHideSelection).Default(true);
  p.Enum("ImeMode", &TSpinProps::ImeMode, &TSpinProps::SetImeMode, ImeModeTypeInfo()).Default(imDontCare);
  p.Str("ImeName", &TSpinProps::ImeName, &TSpinProps::SetImeName);
  p.Bool("ImmediatePost", &TSpinProps::ImmediatePost, &TSpinProps::SetImmediatePost).Default(false);
  p.Float("Increment", &TSpinProps::Increment, &TSpinProps::SetIncrement).Default(1.0);
  p.Float("LargeIncrement", &TSpinProps::LargeIncrement, &TSpinProps::SetLargeIncrement).Default(10.0);
  p.Float("MaxValue", [](const TSpinProps* o) { return Mutable(o)->MaxValue(); }, &TSpinProps::SetMaxValue)
      .Default(0.0);
  p.Float("MinValue", [](const TSpinProps* o) { return Mutable(o)->MinValue(); }, &TSpinProps::SetMinValue)
      .Default(0.0);
  p.Bool("ReadOnly", [](const TSpinProps* o) { return Mutable(o)->ReadOnly(); }, &TSpinProps::SetReadOnly)
      .NoDefault()
      .Stored(&TSpinProps::IsReadOnlyStored);
  p.Object("SpinButtons", &TSpinProps::SpinButtons, &TSpinProps::SetSpinButtons,
           TcxSpinEditButtons::StaticClass());
  p.Bool("UseCtrlIncrement", &TSpinProps::UseCtrlIncrement, &TSpinProps::SetUseCtrlIncrement).Default(false);
  p.Bool("ValidateOnEnter", &TSpinProps::ValidateOnEnter, &TSpinProps::SetValidateOnEnter).Default(true);
  // There is no fixed default to compare with, because an unassigned ValueType follows the data
  // provider; IsValueTypeStored decides about storing instead.
  p.Enum("ValueType", [](const TSpinProps* o) { return Mutable(o)->ValueType(); }, &TSpinProps::SetValueType,
         ValueTypeType())
      .NoDefault()
      .Stored(&TSpinProps::IsValueTypeStored);
}
KORVAN_IMPLEMENT_CLASS(TcxSpinEditViewData)
KORVAN_IMPLEMENT_CLASS(TcxSpinEditViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomSpinEdit)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxSpinEdit) {
  p.Object("Properties", &TcxSpinEdit::Properties, &TcxSpinEdit::SetProperties,
           TcxSpinEditProperties::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditRepositorySpinItem) {
  p.Object("Properties", &TcxEditRepositorySpinItem::Properties, &TcxEditRepositorySpinItem::SetProperties, TcxSpinEditProperties::StaticClass());
}
KORVAN_IMPLEMENT_CLASS(TcxFilterSpinEditHelper)

// ---- buttons and assigned values --------------------------------------------------------------------

void TcxSpinEditButtons::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxSpinEditButtons*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  if (owner_) owner_->BeginUpdate();
  position_ = s->position_;
  showFastButtons_ = s->showFastButtons_;
  if (owner_) {
    owner_->NotifyPropertiesChanged();
    owner_->EndUpdate(true);
  }
}

void TcxSpinEditButtons::SetPosition(TcxSpinEditButtonsPosition v) {
  if (position_ == v) return;
  position_ = v;
  if (owner_) owner_->NotifyPropertiesChanged();
}

// Telling the owner is more than a repaint request: its NotifyPropertiesChanged adds or deletes
// the two fast buttons. Setting showFastButtons_ without it would leave the button collection at
// the old size.
void TcxSpinEditButtons::SetShowFastButtons(bool v) {
  if (showFastButtons_ == v) return;
  showFastButtons_ = v;
  if (owner_) owner_->NotifyPropertiesChanged();
}

// The flag is copied before the base call, so whatever that call sets off already sees it.
void TcxSpinEditPropertiesValues::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxSpinEditPropertiesValues*>(source)) valueType_ = s->valueType_;
  TcxTextEditPropertiesValues::Assign(source);
}

// Clearing the flag is enough to drop an assigned type: ValueType() then ignores the stored
// valueType_ and asks the data provider again.
void TcxSpinEditPropertiesValues::RestoreDefaults() {
  valueType_ = false;
  TcxTextEditPropertiesValues::RestoreDefaults();
}

void TcxSpinEditPropertiesValues::SetValueType(bool v) {
  if (valueType_ == v) return;
  valueType_ = v;
  NotifyPropertiesChanged();
}

// ---- properties ------------------------------------------------------------------------------------

TcxCustomSpinEditProperties::TcxCustomSpinEditProperties(TPersistent* owner)
    : TcxCustomMaskEditProperties(owner), spinButtons_(MakeOwned<TcxSpinEditButtons>(this)) {
  // Puts the spin's own set of assigned flags in place, which ValueType() and SetValueType() rely
  // on for the ValueType flag.
  SetAssignedValuesObject(new TcxSpinEditPropertiesValues(this));
  BeginUpdate();
  // Button 0 steps down and button 1 steps up; NotifyPropertiesChanged appends 2 for fast down and
  // 3 for fast up. The order must stay, since a button's index is also the step kind that goes to
  // DoSpin and the position in the layout.
  Buttons()->AddButton();
  Buttons()->AddButton();
  EndUpdate(false);
}

TcxCustomSpinEditProperties::~TcxCustomSpinEditProperties() = default;

void TcxCustomSpinEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomSpinEditProperties*>(source);
  if (!s) {
    TcxCustomMaskEditProperties::Assign(source);
    return;
  }
  // The provider is attached and the ValueType flag cleared before a type is taken over, and it is
  // taken over only if the source had it assigned. A type the source merely derives from its
  // provider therefore stays derived here instead of being frozen as assigned.
  ChangeInUpdate([&] {
    AttachDefaultValuesProvider(s->DefaultValuesProvider());
    AssignedValues()->SetValueType(false);
    if (s->AssignedValues()->ValueType()) SetValueType(s->ValueType());
    TcxCustomMaskEditProperties::Assign(source);
    canEdit_ = s->canEdit_;
    circular_ = s->circular_;
    exceptionOnInvalidInput_ = s->exceptionOnInvalidInput_;
    increment_ = s->increment_;
    largeIncrement_ = s->largeIncrement_;
    spinButtons_->Assign(s->spinButtons_.get());
    useCtrlIncrement_ = s->useCtrlIncrement_;
    // The handler is shared by the copy, so text that does not parse as a number is handled alike
    // in both.
    OnGetValue = s->OnGetValue;
    NotifyPropertiesChanged();
  });
}

// Keeps the button collection in step with ShowFastButtons before passing the notification on, so
// that later readers see the right count. Changing the collection can notify again; inChanged_
// makes such a nested call skip this part and go straight to the base.
void TcxCustomSpinEditProperties::NotifyPropertiesChanged() {
  // Two buttons, or four with the fast buttons.
  if (spinButtons_ && !inChanged_) {
    inChanged_ = true;
    BeginUpdate();
    // Extra buttons are deleted from the end, which leaves 0 and 1 with their meaning. The loop
    // relies on a deleted button removing itself from the collection.
    if (spinButtons_->ShowFastButtons()) {
      while (Buttons()->Count() < 4) Buttons()->AddButton();
    } else {
      while (Buttons()->Count() > 2) delete Buttons()->GetButton(Buttons()->Count() - 1);
    }
    EndUpdate(false);
    inChanged_ = false;
  }
  TcxCustomMaskEditProperties::NotifyPropertiesChanged();
}

TClass TcxCustomSpinEditProperties::GetContainerClass() { return TcxSpinEdit::StaticClass(); }

// An explicitly assigned type wins, then the data provider's kind of field, and without a provider
// the type is vtFloat.
TcxSpinEditValueType TcxCustomSpinEditProperties::ValueType() {
  if (AssignedValues()->ValueType()) return valueType_;
  if (IcxEditDefaultValuesProvider* provider = DefaultValuesProvider())
    return provider->DefaultIsFloatValue() ? vtFloat : vtInt;
  return vtFloat;
}

// Setting the type that is already in effect by derivation still counts as a change, since it pins
// the type. valueType_ is written before the flag because raising the flag notifies, and listeners
// must then read the new type.
void TcxCustomSpinEditProperties::SetValueType(TcxSpinEditValueType v) {
  if (AssignedValues()->ValueType() && valueType_ == v) return;
  valueType_ = v;
  AssignedValues()->SetValueType(true);
  NotifyPropertiesChanged();
}

// Circular takes precedence, so clamping has a say only when the value does not wrap.
Integer TcxCustomSpinEditProperties::WrapMode() {
  if (circular_) return cxSpinCircular;
  return ClampsOutOfRange() ? cxSpinClamp : cxSpinNoWrap;
}

// Without an upper bound the largest number of the type stands in, so callers can compare and step
// with no special case for an open range. An integer bound is rounded and kept within 64 bits.
// MinValueAsValue mirrors this with bound 0.
Variant TcxCustomSpinEditProperties::MaxValueAsValue() {
  if (HasValueBound(1)) {
    if (ValueType() == vtInt) return Variant(RoundToInt64(MaxValue()));
    return Variant(MaxValue());
  }
  return ValueType() == vtInt ? Variant(std::numeric_limits<Int64>::max()) : Variant(DBL_MAX);
}

Variant TcxCustomSpinEditProperties::MinValueAsValue() {
  if (HasValueBound(0)) {
    if (ValueType() == vtInt) return Variant(RoundToInt64(MinValue()));
    return Variant(MinValue());
  }
  return ValueType() == vtInt ? Variant(std::numeric_limits<Int64>::min()) : Variant(-DBL_MAX);
}

Variant TcxCustomSpinEditProperties::ConvertValue(const Variant& v) { return SpinValueOfType(v, ValueType()); }

// Values that are not numbers pass through untouched. A clamped result carries the bound as it is
// declared, so callers follow with ConvertValue to get the value type. Applied to 0 it yields the
// default number used for blanks: bounds 5 to 20 give 5.
Variant TcxCustomSpinEditProperties::ClampValue(const Variant& v) {
  if (!IsSpinNumberValue(v)) return v;
  if (HasValueBound(0) && v.AsDouble() < MinValue()) return Variant(MinValue());
  if (HasValueBound(1) && v.AsDouble() > MaxValue()) return Variant(MaxValue());
  return v;
}

// Strict parsing by value type: "12.5" is a number for vtFloat and refused for vtInt. Surrounding
// blanks are ignored, and infinite or NaN results are refused. On failure v is Null, not the
// previous value.
bool TcxCustomSpinEditProperties::TextToNumber(const String& text, Variant& v) {
  v = Null();
  const String s = Trim(text);
  if (ValueType() == vtInt) {
    Int64 n = 0;
    if (!TryStrToInt64(s, n)) return false;
    v = Variant(n);
    return true;
  }
  double d = 0;
  if (!TryStrToFloat(s, d) || !std::isfinite(d) || std::fabs(d) > DBL_MAX) return false;
  v = Variant(d);
  return true;
}

// Unreadable text is refused, including when parsing throws, while empty text passes. A number
// outside the bounds is still accepted here, with the display text replaced by the plain text of
// the parsed number; limiting it is the work of ValidateDisplayValue.
bool TcxCustomSpinEditProperties::AcceptDisplayText(Variant& display_value, bool edit_focused) {
  if (!TcxCustomMaskEditProperties::AcceptDisplayText(display_value, edit_focused)) return false;
  if (!ChecksTextRange()) return true;
  const String text = VarToStr(display_value);
  if (text.empty()) return true;
  Variant v;
  try {
    if (!TextToNumber(text, v)) return false;
  } catch (...) {
    return false;
  }
  if (VarCompareValue(v, MinValueAsValue()) == vrLessThan || VarCompareValue(v, MaxValueAsValue()) == vrGreaterThan)
    display_value = Variant(v.AsString());
  return true;
}

// Converts edit_value in place when it is valid, so callers go on with a number of the right type;
// Null turns into zero. The bounds are not checked here, and a conversion that throws counts as
// invalid.
bool TcxCustomSpinEditProperties::IsEditValueValid(Variant& edit_value, bool) {
  try {
    // A number is taken as it is: its 15-digit text could read back beyond the type's range.
    if (IsNumericOrBcdVariant(edit_value)) {
      // Only vtFloat needs this test: the conversion to an integer turns NaN into 0 and stops
      // infinities at the ends of the 64-bit range.
      if (ValueType() == vtFloat && !std::isfinite(edit_value.AsDouble())) return false;
    } else if (edit_value.IsString()) {
      Variant n;
      if (!TextToNumber(edit_value.AsString(), n)) return false;
      edit_value = n;
    } else if (!IsVariantNullOrEmptyText(edit_value) && !IsDateTimeVariant(edit_value)) {
      return false;
    }
    edit_value = ConvertValue(edit_value);
    return true;
  } catch (...) {
    return false;
  }
}

// A blank shows the number nearest to zero that the bounds allow: with bounds 5 to 20 the text is
// that of 5.
String TcxCustomSpinEditProperties::BlankValueDisplayText() {
  Variant display;
  PrepareDisplayValue(ConvertValue(ClampValue(Variant(0))), display, false);
  return VarToStr(display);
}

void TcxCustomSpinEditProperties::ValidateDisplayValue(Variant& display_value, String& error_text,
                                                       bool& error, IcxEditValidator* edit) {
  auto* spin = dynamic_cast<TcxCustomSpinEdit*>(edit);
  Variant v;
  // The number comes from one of three sources: text the user typed is parsed, with no exception
  // raised; an untouched spin edit gives its stored value, whose digits the display text may not
  // show in full; without a spin edit the text itself is all there is.
  if (spin && spin->Typed()) {
    error = !spin->TextToValue(VarToStr(display_value), false, error_text, v);
  } else if (spin) {
    v = spin->StoredValue();
  } else {
    String text = VarToStr(display_value);
    if (!text.empty() && !TextToNumber(text, v)) {
      error = true;
      if (exceptionOnInvalidInput_) error_text = LoadReplaceableResString(cxSEditNumericValueConvertError);
    }
  }
  if (!error) {
    // Empty text reaches this point as a blank value, which is replaced by zero moved into the
    // bounds.
    if (IsVariantNullOrEmptyText(v)) v = ConvertValue(ClampValue(Variant(0)));
    v = ConvertValue(v);
    const bool below = VarCompareValue(v, MinValueAsValue()) == vrLessThan;
    const bool above = VarCompareValue(v, MaxValueAsValue()) == vrGreaterThan;
    // An out-of-range number is quietly moved to the nearer bound, or reported as an error when
    // exceptionOnInvalidInput_ is set. With bounds 0 to 10, 15 becomes 10 in the first case and
    // stays an error in the second.
    if (!exceptionOnInvalidInput_) {
      if (below) v = MinValueAsValue();
      if (above) v = MaxValueAsValue();
    } else if (below || above) {
      error = true;
      error_text = LoadReplaceableResString(cxSEditValueOutOfBounds);
    }
    if (!error) {
      // The text is rebuilt from the checked number, so a clamped or rounded value is what the
      // editor shows.
      Variant text;
      PrepareDisplayValue(v, text, true);
      display_value = text;
    }
  }
  // Runs for both outcomes, after the built-in checks, so handlers see the corrected text or the
  // error.
  RunValidateEvents(display_value, error_text, error, edit);
}

TcxCustomEditViewData* TcxCustomSpinEditProperties::CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                                                   bool hide_display_text) {
  auto* vd = new TcxSpinEditViewData(this, style, is_inplace);
  vd->HideDisplayText = hide_display_text;
  vd->InitFromProperties();
  return vd;
}

TcxCustomEditViewInfo* TcxCustomSpinEditProperties::CreateViewInfo() { return new TcxSpinEditViewInfo; }

// ---- view data and view info ----------------------------------------------------------------------------

bool TcxSpinEditViewData::IsButtonForcedPressed(TcxCustomEditViewInfo*, Integer index) {
  // PressedByKey holds the button index plus one, because 0 has to mean that no key is down: 1 is
  // the down button, 2 the up button.
  return PressedByKey == index + 1;
}

void TcxSpinEditViewData::CalculateButtonsViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                                   Integer button, TShiftState shift,
                                                   TcxCustomEditViewInfo* view_info, bool is_mouse_event) {
  // An empty layout_ is the signal for CalculateButtonBounds to lay out the buttons again. Without
  // the clear, they would keep the rectangles of the previous bounds or position.
  layout_.clear();
  if (auto* vi = dynamic_cast<TcxSpinEditViewInfo*>(view_info)) {
    vi->ButtonsPosition = SpinProperties()->SpinButtons()->Position();
    vi->FastButtons = SpinProperties()->SpinButtons()->ShowFastButtons();
  }
  TcxCustomTextEditViewData::CalculateButtonsViewInfo(canvas, bounds, p, button, shift, view_info,
                                                      is_mouse_event);
}

// The whole layout is made on the first call (the last button): fast down, down, up, fast up
// from left to right by position; the text keeps what is left.
void TcxSpinEditViewData::CalculateButtonBounds(TcxCanvas* canvas, TcxCustomEditViewInfo* vi, Integer index,
                                                TRect& r) {
  const Integer count = Integer(vi->Buttons.size());
  // Later calls in the same pass only look up their rectangle and leave r alone; the first one
  // also reduces r to the text area. Entries 2 and 3 are touched only if four buttons exist, while
  // 0 and 1 rely on the properties keeping at least two.
  if (layout_.empty()) {
    layout_.assign(size_t(count), TRect());
    const Integer w0 = std::max<Integer>(EditButtonWidth(canvas, vi->Buttons[size_t(index)].get()), 1);
    // The arrow is sized for half the height, the room of one button in the vertical pair, and the
    // same size serves the horizontal positions.
    const TSize arrow = ArrowSizeFor(TSize(w0 + 2, r.Height() / 2 + 2), 0);
    if (auto* svi = dynamic_cast<TcxSpinEditViewInfo*>(vi)) svi->ArrowSize = arrow.cy;
    // Widths follow from the arrow: a size of 3 gives 4 * 3 - 3 = 9 and a fast width of 13.5
    // rounded up to 14. The lower limit of 1 keeps a tiny arrow from producing a zero or negative
    // width.
    const Integer w = std::max<Integer>(4 * arrow.cy - 3, 1);
    const Integer fast = Integer(std::ceil(1.5 * w));
    const bool fast_shown = count >= 4;
    TRect area = r;
    // The two helpers cut a strip off the remaining area, so the order of the calls below fixes
    // the order on screen, outermost first.
    auto take_right = [&](Integer width) {
      TRect b(area.Right - width, area.Top, area.Right, area.Bottom);
      area.Right -= width;
      return b;
    };
    auto take_left = [&](Integer width) {
      TRect b(area.Left, area.Top, area.Left + width, area.Bottom);
      area.Left += width;
      return b;
    };
    switch (SpinProperties()->SpinButtons()->Position()) {
      // The fast buttons are taken first on both sides and so lie at the outer edges, with the
      // text between down and up.
      case sbpHorzLeftRight:
        if (fast_shown) layout_[2] = take_left(fast);
        layout_[0] = take_left(w);
        if (fast_shown) layout_[3] = take_right(fast);
        layout_[1] = take_right(w);
        break;
      // Taken from the right edge inwards. In an area from 0 to 100 with widths 9 and 14, fast up
      // gets 86 to 100, up 77 to 86, down 68 to 77, fast down 54 to 68, and the text keeps 0 to
      // 54.
      case sbpHorzRight:
        if (fast_shown) layout_[3] = take_right(fast);
        layout_[1] = take_right(w);
        layout_[0] = take_right(w);
        if (fast_shown) layout_[2] = take_right(fast);
        break;
      // Up and down share one column of normal button width, with the fast buttons on either side
      // of it. An odd height gives the extra pixel to the down button: 21 splits into 10 and 11.
      case sbpVert: {
        if (fast_shown) layout_[3] = take_right(fast);
        const TRect column = take_right(w0);
        const Integer mid = column.Top + column.Height() / 2;
        layout_[1] = TRect(column.Left, column.Top, column.Right, mid);
        layout_[0] = TRect(column.Left, mid, column.Right, column.Bottom);
        if (fast_shown) layout_[2] = take_right(fast);
        break;
      }
    }
    // The buttons are not narrowed to fit, so their total can exceed the editor; the text area
    // then becomes empty instead of having a negative width.
    r = area.Width() > 0 ? area : TRect(area.Left, area.Top, area.Left, area.Bottom);
  }
  TcxEditButtonViewInfo* bvi = vi->Buttons[size_t(index)].get();
  // The lookup goes by the button's own Index rather than its place in the vector. A button
  // without a layout entry gets an empty rectangle, and the visible part is cut to the editor's
  // bounds.
  const TRect b = bvi->Index < count ? layout_[size_t(bvi->Index)] : TRect();
  bvi->Bounds = b;
  TRect visible;
  IntersectRectsOrEmpty(visible, b, Bounds);
  bvi->VisibleBounds = visible;
  bvi->LeftAlignment = SpinProperties()->SpinButtons()->Position() == sbpHorzLeftRight &&
                       (bvi->Index == cxSpinDown || bvi->Index == cxSpinFastDown);
}

void TcxSpinEditViewData::CalculateButtonNativeInfo(TcxEditButtonViewInfo* b) {
  // Part 0 means that no theme paints this button; DrawButtonBorder and DrawEditor test for it.
  // The reset comes first so that values from an earlier theme do not survive when the theme is
  // off or cannot be opened.
  b->NativePart = 0;
  b->NativeState = 0;
  b->PartiallyTransparent = false;
  HTHEME theme = b->NativeStyle ? OpenThemeCached(tcSpin) : 0;
  if (!theme) return;
  // Up 1 and down 2 for the vertical pair; the horizontal arrows up 3 and down 4; the fast
  // buttons take the horizontal parts.
  const bool vertical = SpinProperties()->SpinButtons()->Position() == sbpVert;
  switch (b->Index) {
    case cxSpinUp: b->NativePart = vertical ? 1 : 3; break;
    case cxSpinDown: b->NativePart = vertical ? 2 : 4; break;
    case cxSpinFastDown: b->NativePart = 4; break;
    default: b->NativePart = 3; break;
  }
  // The theme's states run 1 normal, 2 hot, 3 pressed, 4 disabled; the selected state is the hot
  // one.
  switch (b->State) {
    case ebsDisabled: b->NativeState = 4; break;
    case ebsPressed: b->NativeState = 3; break;
    case ebsSelected: b->NativeState = 2; break;
    default: b->NativeState = 1; break;
  }
  b->PartiallyTransparent = UxIsThemeBackgroundPartiallyTransparent(theme, b->NativePart, b->NativeState);
}

namespace {
// The border kinds of a spin button, by its place in the group (down, up, fast down, fast up).
Integer HotFlatBorderKind(TcxSpinEditButtonsPosition position, bool fast, Integer kind) {
  // Rows are the positions left-right, right and vertical; columns are the button indexes. The
  // numbers mean sides only to the switch in DrawHotFlatBorder. For a plain vertical pair, up has
  // kind 6, a full frame, and down has kind 7, which lacks the top side, so the line between them
  // is drawn once in the shadow colour.
  static const Integer with_fast[3][4] = {{1, 3, 0, 2}, {2, 2, 3, 2}, {5, 4, 3, 2}};
  static const Integer without[3][2] = {{1, 3}, {3, 2}, {7, 6}};
  const Integer row = position == sbpHorzLeftRight ? 0 : position == sbpHorzRight ? 1 : 2;
  return fast ? with_fast[row][kind & 3] : without[row][kind & 1];
}

Integer UltraFlatBorderKind(TcxSpinEditButtonsPosition position, bool fast, Integer kind) {
  // These kinds belong to the switch in DrawUltraFlatBorder and have other meanings than the
  // hot-flat numbers. Example: a vertical pair without fast buttons gives 6 for down and 5 for up,
  // sides that meet at the middle line.
  const bool vertical = position == sbpVert;
  switch (kind) {
    case cxSpinDown:
      if (vertical) return fast ? 4 : 6;
      return position == sbpHorzLeftRight && !fast ? 0 : 1;
    case cxSpinUp:
      if (vertical) return fast ? 3 : 5;
      return fast ? 1 : 2;
    case cxSpinFastDown: return position == sbpHorzLeftRight ? 0 : 1;
    default: return 2;
  }
}
}  // namespace

void TcxSpinEditViewInfo::DrawButtonBorder(TcxCanvas* canvas, Integer index, TRect& fill_rect, TRect& content_rect,
                                           TColor& text_color, TColor& background_color) {
  TcxEditButtonViewInfo* b = Buttons[size_t(index)].get();
  // These three styles get their borders drawn by this class; the rest go to the base class
  // further down.
  const bool own_style = b->Style == btsHotFlat || b->Style == btsUltraFlat || b->Style == btsOffice11;
  if (b->NativeStyle && b->NativePart != 0) {
    // The theme fills the whole button; the arrow is drawn over it.
    TRect content = b->Bounds;
    // A true result means the border has been dealt with, so the content comes from the call and
    // fill_rect is emptied to leave nothing to fill.
    if (DoDrawButtonBorder(canvas, index, b->Bounds, content)) {
      content_rect = content;
      fill_rect = TRect();
      return;
    }
    fill_rect = content_rect = b->Bounds;
    text_color = clBtnText;
    background_color = clBtnFace;
    return;
  }
  TRect content = b->Bounds;
  // The test on own_style comes first so that DoDrawButtonBorder is not called here for the other
  // styles, which are handed to the base class whole.
  if (!own_style || DoDrawButtonBorder(canvas, index, b->Bounds, content)) {
    if (own_style) {
      content_rect = content;
      fill_rect = TRect();
      return;
    }
    TcxCustomTextEditViewInfo::DrawButtonBorder(canvas, index, fill_rect, content_rect, text_color, background_color);
    return;
  }
  fill_rect = b->Bounds;
  if (b->Style == btsHotFlat) {
    DrawHotFlatBorder(canvas, b, fill_rect, text_color, background_color);
    content_rect = fill_rect;
  } else {
    text_color = clBtnText;
    DrawUltraFlatBorder(canvas, b, fill_rect, background_color);
    content_rect = TRect(fill_rect.Left + 1, fill_rect.Top, fill_rect.Right - 1, fill_rect.Bottom);
  }
}

void TcxSpinEditViewInfo::DrawHotFlatBorder(TcxCanvas* canvas, TcxEditButtonViewInfo* b, TRect& r,
                                            TColor& text_color, TColor& background) {
  const bool pressed = b->State == ebsPressed, hot = b->State == ebsSelected;
  // A transparent button keeps the editor's background in whatever state; for the others pressed
  // takes precedence over hot. The text colour is chosen to match, which is why a hot transparent
  // button gets the darker shadow colour.
  background = b->Transparent ? b->BackgroundColor : pressed ? clBtnText : hot ? clBtnShadow : clBtnFace;
  text_color = pressed ? clBtnHighlight : hot ? (b->Transparent ? clBtnShadow : clBtnHighlight) : clBtnText;
  Integer shadow = cxbsLeftSide | cxbsTopSide | cxbsRightSide | cxbsBottomSide;
  switch (HotFlatBorderKind(ButtonsPosition, FastButtons, b->Index)) {
    case 0: shadow = cxbsLeftSide | cxbsTopSide | cxbsBottomSide; break;
    case 2:
    case 4: shadow = cxbsTopSide | cxbsRightSide | cxbsBottomSide; break;
    case 5: shadow = cxbsRightSide | cxbsBottomSide; break;
    case 7: shadow = cxbsLeftSide | cxbsRightSide | cxbsBottomSide; break;
    default: break;  // 1, 3 and 6: a full frame
  }
  // Each side in its colour; every drawn side takes one pixel of the content.
  const Integer all = cxbsLeftSide | cxbsTopSide | cxbsRightSide | cxbsBottomSide;
  // The two masks complement each other, so the four sides are drawn once each and the content
  // shrinks by the same amount for each border kind. Sides left out of the shadow mask are those a
  // neighbouring button already draws; they are painted in the background colour.
  TRect outer = r;
  DrawBorderSides(canvas, outer, shadow, clBtnShadow);
  DrawBorderSides(canvas, outer, all & ~shadow, b->BackgroundColor);
  r = outer;
}

void TcxSpinEditViewInfo::DrawUltraFlatBorder(TcxCanvas* canvas, TcxEditButtonViewInfo* b, TRect& r,
                                              TColor& background) {
  const bool office = b->Style == btsOffice11;
  const bool pressed = b->State == ebsPressed, hot = b->State == ebsSelected;
  const TColor highlight = HighlightBorderColor(office);
  if (b->Transparent)
    background = b->BackgroundColor;
  else if (pressed || hot)
    background = UltraFlatButtonFaceColor(pressed, office);
  else if (office && b->State == ebsNormal)
    background = TcxOffice11LookAndFeelPainter::Class()->ButtonFaceColor(cxbsNormal);
  else
    background = clBtnFace;
  // Buttons at rest, and in-place ones unless bit 4 of PaintOptions is set, get a plain frame
  // instead of the joined sides below. At rest the frame has the background colour, or is not
  // drawn at all for a transparent button, but the rectangle shrinks all the same so the arrow
  // keeps its place.
  if (!(pressed || hot) || (b->InPlace && !(PaintOptions & 4))) {
    if (pressed || hot) FrameAndShrink(canvas, r, highlight);
    else if (!b->Transparent) FrameAndShrink(canvas, r, b->BackgroundColor);
    else r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    return;
  }
  // A button that touches the left edge of the interior leaves out its left side, where the
  // editor's own edge already is.
  const bool at_left_border = b->Bounds.Left == InteriorRect.Left;
  Integer sides = cxbsRightSide;
  switch (UltraFlatBorderKind(ButtonsPosition, FastButtons, b->Index)) {
    case 1: sides = at_left_border ? cxbsRightSide : cxbsLeftSide | cxbsRightSide; break;
    case 2: sides = cxbsLeftSide; break;
    case 3: sides = cxbsLeftSide | cxbsRightSide | cxbsBottomSide; break;
    case 4: sides = cxbsLeftSide | cxbsTopSide | cxbsRightSide; break;
    case 5: sides = cxbsBottomSide | (at_left_border ? 0 : cxbsLeftSide); break;
    case 6: sides = cxbsTopSide | (at_left_border ? 0 : cxbsLeftSide); break;
    default: break;  // 0: the right side
  }
  DrawBorderSides(canvas, r, sides, highlight);
}

void TcxSpinEditViewInfo::DrawNativeButtonBackground(TcxCanvas* canvas, TcxEditButtonViewInfo* b, const TRect& r) {
  UxDrawThemeBackground(OpenThemeCached(tcSpin), canvas->DeviceContext(), b->NativePart, b->NativeState, r, r);
}

// The base draws first, since the separating line has to lie over the finished buttons. The line
// is skipped when the pair is split to both ends of the editor, when no theme part is in use, or
// when a handler draws the buttons.
void TcxSpinEditViewInfo::DrawEditor(TcxCanvas* canvas) {
  TcxCustomTextEditViewInfo::DrawEditor(canvas);
  // Natively painted pairs: a one-pixel line in the background colour between down and up.
  if (ButtonsPosition == sbpHorzLeftRight || Buttons.size() < 2) return;
  TcxEditButtonViewInfo* down = nullptr;
  TcxEditButtonViewInfo* up = nullptr;
  for (const auto& b : Buttons) {
    if (b->Index == cxSpinDown) down = b.get();
    if (b->Index == cxSpinUp) up = b.get();
  }
  if (!down || !up || !down->NativeStyle || down->NativePart == 0 || OnDrawButton) return;
  // The line takes the last column of the down button in the right-hand layout and the last row of
  // the up button in the vertical one. It is then clipped to the interior, so it does not run over
  // the border.
  const TRect line = ButtonsPosition == sbpHorzRight
                         ? TRect(down->Bounds.Right - 1, down->Bounds.Top, down->Bounds.Right, down->Bounds.Bottom)
                         : TRect(up->Bounds.Left, up->Bounds.Bottom - 1, up->Bounds.Right, up->Bounds.Bottom);
  TRect clipped;
  IntersectRectsOrEmpty(clipped, line, InteriorRect);
  if (!clipped.IsEmpty()) FillRectWithColor(canvas, clipped, FillColor);
}

void TcxSpinEditViewInfo::DrawButtonSymbol(TcxCanvas* canvas, Integer index, const TRect& r, TColor text_color,
                                           TColor, bool pressed_shift) {
  TcxEditButtonViewInfo* b = Buttons[size_t(index)].get();
  const Integer kind = b->Index;
  const bool vertical_pair = ButtonsPosition == sbpVert && kind <= cxSpinUp;
  // Directions are 0 up, 1 down, 2 left and 3 right. Only the vertical pair points up and down;
  // the fast buttons keep sideways arrows in that layout too, drawn as a double arrow.
  const Integer direction = vertical_pair ? (kind == cxSpinUp ? 0 : 1) : (IsIncreasingSpinKind(kind) ? 3 : 2);
  const bool twin = kind >= cxSpinFastDown;
  // ArrowSize is set during layout; until then 3 is used, and a smaller arrow than 2 is not drawn.
  const Integer size = std::max<Integer>(ArrowSize > 0 ? ArrowSize : 3, 2);
  if (b->State == ebsDisabled) {
    // The light copy, moved by one pixel, must be drawn first: the shadow-coloured arrow then
    // covers most of it and leaves an engraved look.
    DrawArrowTriangles(canvas, size, ShiftedRect(r, 1, 1), direction, twin, false, clBtnHighlight);
    DrawArrowTriangles(canvas, size, r, direction, twin, false, clBtnShadow);
  } else {
    DrawArrowTriangles(canvas, size, r, direction, twin, pressed_shift, text_color);
  }
}

// ---- the edit -------------------------------------------------------------------------------------------

TcxCustomSpinEdit::TcxCustomSpinEdit(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomMaskEdit(owner, in_place, properties_class) {
  // storedValue_ is the number behind the display text while the user has not typed, kept with the
  // digits that formatting may drop. It gets a value before the first write, so code that the
  // write sets off finds a number there.
  storedValue_ = SpinValueOfType(Variant(0), SpinProperties()->ValueType());
  WriteEditValue(Variant(0));
}

TcxCustomSpinEdit::~TcxCustomSpinEdit() {
  // The timer's callback holds a plain pointer to this control, so the timer must not outlive it.
  FreeAndNil(repeatTimer_);
}

// Gives the signed step of a button kind, the large one for the fast kinds. For integers the step
// is rounded before the sign is applied, so an increment of 2.5 steps by 3 up and by -3 down.
Variant TcxCustomSpinEdit::GetIncrement(Integer kind) {
  TcxCustomSpinEditProperties* p = SpinProperties();
  const double step = kind >= cxSpinFastDown ? p->LargeIncrement() : p->Increment();
  Variant v = p->ValueType() == vtInt ? Variant(RoundToInt64(step)) : Variant(step);
  if (!IsIncreasingSpinKind(kind)) v = p->ValueType() == vtInt ? Variant(-v.AsInt64()) : Variant(-v.AsDouble());
  return v;
}

// While focused, typed text is parsed and otherwise the stored number is used; without focus the
// edit value counts. Whatever yields no number falls back to zero moved into the bounds. Other
// results are not clamped: EnforceValueRange and SpinNextValue depend on seeing an out-of-range
// value. Parsing can throw when ExceptionOnInvalidInput is set.
Variant TcxCustomSpinEdit::GetValue() {
  TcxCustomSpinEditProperties* p = SpinProperties();
  Variant v;
  const Variant zero = p->ClampValue(Variant(0));
  if (Focused()) {
    if (typed_) {
      DisplayToEditValue(CurrentDisplayText(), v, true);
    } else {
      v = storedValue_;
    }
    if (!IsSpinNumberValue(v)) v = zero;
  } else {
    const Variant ev = ReadEditValue();
    if (IsSpinNumberValue(ev)) {
      v = ev;
    } else if (ev.IsString() && !VarToStr(ev).empty()) {
      if (!p->TextToNumber(VarToStr(ev), v)) v = zero;
    } else {
      v = zero;
    }
  }
  return p->ConvertValue(v);
}

String TcxCustomSpinEdit::ValueToDisplayText(const Variant& v) {
  Variant display;
  SpinProperties()->PrepareDisplayValue(v, display, Focused());
  return VarToStr(display);
}

// Ignores what is not a number, texts included. The bounds are not applied here; a caller that
// needs them passes a limited value, as EnforceValueRange does.
void TcxCustomSpinEdit::SetValue(const Variant& v) {
  if (!IsSpinNumberValue(v)) return;
  Variant value = v;
  if (SpinProperties()->IsEditValueValid(value, Focused())) WriteEditValue(value);
}

// The conversion turns Null into zero, so the stored value is a number of the current type after
// each call.
void TcxCustomSpinEdit::StoreValue(const Variant& v) { storedValue_ = SpinProperties()->ConvertValue(v); }

bool TcxCustomSpinEdit::NextValue(Integer kind, Variant& v) {
  TcxCustomSpinEditProperties* p = SpinProperties();
  return SpinNextValue(GetValue(), GetIncrement(kind), IsIncreasingSpinKind(kind), p->MinValueAsValue(),
                       p->MaxValueAsValue(), p->WrapMode(), p->ValueType(), v);
}

bool TcxCustomSpinEdit::DoSpin(Integer kind) {
  // Handlers run during a step may free the control, so the final unlock first checks that it
  // still exists. The lock holds change events back until the whole step is done.
  TWeakRef<TcxCustomSpinEdit> self(this);
  LockChangeEvents(true);
  Finally unlock{[&] { if (self && !IsFreed()) LockChangeEvents(false); }};
  bool changed = false;
  try {
    Variant v;
    if (CanModify() && NextValue(kind, v)) {
      // Whether the step counts as a change is judged by the text: a zero increment, or a change
      // too small for the display format, leaves the text alone and causes no modified mark and no
      // post.
      const String text0 = VarToStr(CurrentDisplayText());
      const String text = ValueToDisplayText(v);
      const Integer sel_start = SelStart(), sel_length = SelLength();
      // The number is stored before its text is set, and typed_ is cleared afterwards. The next
      // step then starts from the stored number and not from the text, so digits hidden by the
      // format are not lost: with two decimals shown, repeated steps of 0.001 still add up.
      StoreValue(v);
      spinning_ = true;
      SetValidatedDisplayValue(Variant(text));
      spinning_ = false;
      typed_ = false;
      if (VarToStr(CurrentDisplayText()) != text0) {
        changed = true;
        SetChangedSinceEnter(true);
        ModifiedByUser();
        // Replacing the text loses the selection, so it is either put back or the caret goes
        // behind the last character.
        if (SpinProperties()->KeepsSelectionOnSpin()) {
          SelectRange(sel_start, sel_length);
        } else {
          SetSelStart(CharCount(VarToStr(CurrentDisplayText())));
        }
        // Immediate posting happens once per step and only after validation passes; the display is
        // then rebuilt from the posted value.
        if (GetEffectiveProperties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true)) {
          PostEditValue();
          SynchronizeDisplayValue();
        }
      }
    }
  } catch (...) {
    // An exception must not leave the flag up, or later text changes would be taken for part of a
    // step.
    spinning_ = false;
    throw;
  }
  return changed;
}

// Turns typed text into a value and returns false on failure. Even then v is usable after a plain
// parsing error: with 5 stored, "abc" gives false and 5. Empty text succeeds, as Null or, if the
// field requires a value, as zero moved into the bounds.
bool TcxCustomSpinEdit::TextToValue(const String& text, bool raise_on_error, String& error_text, Variant& v) {
  TcxCustomSpinEditProperties* p = SpinProperties();
  if (text.empty()) {
    IcxEditDefaultValuesProvider* provider = p->DefaultValuesProvider();
    v = provider && provider->DefaultRequired() ? p->ConvertValue(p->ClampValue(Variant(0))) : Null();
    return true;
  }
  bool error = !p->TextToNumber(text, v);
  if (error) {
    error_text.clear();
    // The own properties' handler first, then the repository item's.
    auto* own = static_cast<TcxCustomSpinEditProperties*>(Properties());
    // When the effective properties are the edit's own, the second entry is null, so the same
    // handler is not asked twice. The first handler that clears the error ends the search.
    for (TcxCustomSpinEditProperties* q : {own, p == own ? nullptr : p}) {
      if (!q || !q->OnGetValue) continue;
      try {
        q->OnGetValue(this, text, v, error_text, error);
      } catch (Exception& e) {
        // With raising off, an exception from the handler ends the conversion with its message,
        // and v does not fall back to the stored value.
        if (raise_on_error) throw;
        error_text = e.Message();
        return false;
      }
      if (!error) break;
    }
  }
  if (error) {
    // A message is provided for the exception case and dropped again when ExceptionOnInvalidInput
    // is off, so the caller sees a silent failure.
    if (error_text.empty()) error_text = LoadReplaceableResString(cxSEditNumericValueConvertError);
    if (!p->ExceptionOnInvalidInput()) error_text.clear();
    if (raise_on_error && p->ExceptionOnInvalidInput()) throw EcxEditError(error_text);
    v = storedValue_;
  }
  // Null skips the conversion, which would turn an emptied editor into zero.
  if (!v.IsNull()) v = p->ConvertValue(v);
  return !error;
}

void TcxCustomSpinEdit::DisplayToEditValue(const Variant& display_value, Variant& edit_value, bool) {
  // Conversion from the display asks for exceptions, so bad text throws here if
  // ExceptionOnInvalidInput is set; otherwise the stored value comes back.
  String error_text;
  TextToValue(VarToStr(display_value), true, error_text, edit_value);
}

void TcxCustomSpinEdit::SynchronizeDisplayValue() {
  // The stored number is brought up to date before the base refreshes the display, so code run by
  // that refresh reads the new one. An edit value that is no number is replaced by zero moved into
  // the bounds.
  Variant v = ReadEditValue();
  if (SpinProperties()->IsEditValueValid(v, Focused())) {
    StoreValue(v);
  } else {
    StoreValue(SpinProperties()->ClampValue(Variant(0)));
  }
  TcxCustomMaskEdit::SynchronizeDisplayValue();
}

void TcxCustomSpinEdit::UpdateEditValueFromDisplay() {
  // The order is reversed here: the base has to write the edit value first, since the stored
  // number is read back from it.
  TcxCustomMaskEdit::UpdateEditValueFromDisplay();
  StoreValue(ReadEditValue());
}

void TcxCustomSpinEdit::DataChanged() {
  // This is where a text change is sorted into typed or not: input paths raise pendingTyped_
  // beforehand and programmatic changes do not. It is lowered after use so the next programmatic
  // change is not taken for typing.
  typed_ = pendingTyped_;
  TcxCustomMaskEdit::DataChanged();
  pendingTyped_ = false;
}

// Wraps clipboard and clear operations, whose result has to be parsed like typed text. With focus
// and CanEdit off the action is not run at all. The flag is lowered at the end as well, because
// the action may change nothing or throw.
void TcxCustomSpinEdit::WithPendingTyped(const std::function<void()>& action) {
  if (Focused() && !SpinProperties()->CanEdit()) return;
  pendingTyped_ = true;
  {
    Finally restore{[&] { pendingTyped_ = false; }};
    action();
  }
}

void TcxCustomSpinEdit::CutToClipboard() {
  WithPendingTyped([this] { TcxCustomMaskEdit::CutToClipboard(); });
}

void TcxCustomSpinEdit::PasteFromClipboard() {
  WithPendingTyped([this] { TcxCustomMaskEdit::PasteFromClipboard(); });
}

void TcxCustomSpinEdit::ClearSelectionText() {
  WithPendingTyped([this] { TcxCustomMaskEdit::ClearSelectionText(); });
}

bool TcxCustomSpinEdit::AcceptsChar(char32_t c) {
  TcxCustomSpinEditProperties* p = SpinProperties();
  const bool can_edit = p->CanEdit();
  // Without editing, control characters such as Ctrl+C still pass, but backspace (8) is refused
  // because it would change the text.
  if (!can_edit) return c < 32 && c != 8;
  auto* own = static_cast<TcxCustomSpinEditProperties*>(Properties());
  // A handler can give meaning to text that is no number, so it must be possible to type such
  // text.
  if (own->OnGetValue || p->OnGetValue) return true;
  if (c < 32) return true;
  if (c >= U'0' && c <= U'9') return true;
  // Signs and the exponent letter pass for integers too; this is a filter on single characters,
  // and the text as a whole is judged in TextToNumber.
  if (c == U'+' || c == U'-' || c == U'e' || c == U'E') return true;
  if (p->ValueType() == vtFloat && c == char32_t(FormatSettings.DecimalSeparator)) return true;
  return p->IsExtraValidChar(c);
}

void TcxCustomSpinEdit::EnforceValueRange() {
  TcxCustomSpinEditProperties* p = SpinProperties();
  const Variant v = GetValue();
  if (VarCompareValue(v, p->MinValueAsValue()) == vrLessThan) {
    SetValue(p->MinValueAsValue());
  } else if (VarCompareValue(v, p->MaxValueAsValue()) == vrGreaterThan) {
    SetValue(p->MaxValueAsValue());
  }
}

void TcxCustomSpinEdit::PropertiesChanged(TcxCustomEditProperties* properties) {
  TcxCustomMaskEdit::PropertiesChanged(properties);
  // A value the user did not touch is left alone when the bounds change. During loading the
  // properties arrive one after another, and a value must not be forced into bounds that are half
  // read.
  if (ChangedSinceEnter() && !ComponentState().Contains(csLoading)) EnforceValueRange();
}

// With UseCtrlIncrement the keys step only while Ctrl is held; without it Ctrl makes no
// difference. kind is set even when the result is false, so it counts only after true.
bool TcxCustomSpinEdit::IsStepKey(Word key, TShiftState shift, Integer& kind) {
  switch (key) {
    case VK_PRIOR: kind = cxSpinFastUp; break;
    case VK_UP: kind = cxSpinUp; break;
    case VK_DOWN: kind = cxSpinDown; break;
    case VK_NEXT: kind = cxSpinFastDown; break;
    default: return false;
  }
  return !SpinProperties()->UseCtrlIncrement() || shift.Contains(ssCtrl);
}

void TcxCustomSpinEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  // Stepping is not typing: the text a step writes must be followed by the stored number, not by a
  // parse of the text.
  pendingTyped_ = false;
  Integer kind = 0;
  if (IsStepKey(key, shift, kind)) {
    if (ChangedSinceEnter() || CanModify()) {
      // The button is shown pressed before the value changes, and a mouse capture is given up so
      // that key and mouse do not hold buttons at once. The key is consumed even if the step fails
      // at a bound, so it does not move the caret instead.
      pressedByKey_ = kind + 1;
      if (GetCapture() == Handle()) ReleaseCapture();
      UpdateViewInfoAtCursor();
      Invalidate();
      DoSpin(kind);
      key = 0;
    }
    return;
  }
  StopSpinning();
  // Any other key may change the text, Delete for instance, so the next change counts as typed.
  // Escape is left out because what it restores is not typed text.
  if (key != VK_ESCAPE) pendingTyped_ = true;
  if (!SpinProperties()->CanEdit() && IsEditingKey(key, shift)) {
    // The key is swallowed, so the event the base would have raised for it is fired here.
    FireTrailingKeyEvent(key, shift);
    key = 0;
    return;
  }
  TcxCustomMaskEdit::DoEditKeyDown(key, shift);
}

void TcxCustomSpinEdit::DoEditKeyPress(char32_t& key) {
  // Either separator key gives the one the format settings expect, so typing does not depend on
  // the keyboard layout. It must happen before the filter, which knows only that separator.
  if (key == U'.' || key == U',') key = char32_t(FormatSettings.DecimalSeparator);
  if ((key >= 32 || key == 8) && !AcceptsChar(key)) {
    key = 0;
    MessageBeep(0);
    return;
  }
  if (key >= 32 || key == 8) pendingTyped_ = true;
  TcxCustomMaskEdit::DoEditKeyPress(key);
}

void TcxCustomSpinEdit::DoEditKeyUp(Word& key, TShiftState shift) {
  if (key == VK_PRIOR || key == VK_UP || key == VK_DOWN || key == VK_NEXT) StopSpinning();
  TcxCustomMaskEdit::DoEditKeyUp(key, shift);
}

void TcxCustomSpinEdit::DoButtonDown(Integer index) {
  TcxCustomMaskEdit::DoButtonDown(index);
  // While a key holds a button down, the mouse press neither steps nor starts the timer.
  if (pressedByKey_ != 0) return;
  TWeakRef<TcxCustomSpinEdit> self(this);
  DoSpin(index);
  // The step may have run handlers that freed the control, so this is checked before members are
  // used again. Read-only or unavailable data gets no repeat.
  if (!self || IsFreed() || GetEffectiveProperties()->ReadOnly() || !DataBinding()->HasDataAvailable()) return;
  if (!repeatTimer_) {
    repeatTimer_ = new TcxTimer(nullptr);
    repeatTimer_->SetOnTimer([this](TObject* sender) { RepeatTick(sender); });
  }
  // Set on each press, because the last run of ticks left the short interval behind.
  repeatTimer_->SetInterval(kRepeatDelay);
  repeatTimer_->SetEnabled(true);
}

void TcxCustomSpinEdit::RepeatTick(TObject*) {
  // With a delay of 400 and an interval of 100 the repeats come at 400, 500, 600 and so on.
  // Without a pressed button a tick does nothing, but the timer runs on until StopSpinning.
  if (repeatTimer_->Interval() != kRepeatInterval) repeatTimer_->SetInterval(kRepeatInterval);
  TcxCustomEditViewInfo* vi = GetEditViewInfo();
  if (vi && vi->PressedButton >= 0) DoSpin(vi->Buttons[size_t(vi->PressedButton)]->Index);
}

void TcxCustomSpinEdit::DoButtonUp(Integer index) {
  TcxCustomMaskEdit::DoButtonUp(index);
  StopSpinning();
}

// Ends stepping by key and by mouse alike, and may be called when nothing is running. The redraw
// is needed only after a key press, to show the button released.
void TcxCustomSpinEdit::StopSpinning() {
  const bool was_pressed = pressedByKey_ != 0;
  pressedByKey_ = 0;
  if (repeatTimer_) {
    // Freed later: a tick may be running this very call.
    repeatTimer_->SetEnabled(false);
  }
  if (was_pressed && HandleAllocated()) {
    UpdateViewInfoAtCursor();
    Invalidate();
  }
  // The capture is kept while a button is still pressed, since the control needs the mouse release
  // to end that press.
  if (GetCapture() == Handle() && PressedButton() < 0) ReleaseCapture();
}

void TcxCustomSpinEdit::FillViewInfoState(TcxCustomEditViewData* view_data) {
  TcxCustomMaskEdit::FillViewInfoState(view_data);
  if (auto* vd = dynamic_cast<TcxSpinEditViewData*>(view_data)) vd->PressedByKey = pressedByKey_;
}

bool TcxCustomSpinEdit::DoMouseWheel(TShiftState shift, Integer delta, TPoint mouse_pos) {
  // The base has the first chance at the wheel. Once the wheel is accepted the result is true even
  // if the step fails at a bound, so the surroundings do not start to scroll there.
  if (TcxCustomMaskEdit::DoMouseWheel(shift, delta, mouse_pos)) return true;
  if (!AcceptsMouseWheel(shift)) return false;
  DoSpin(delta < 0 ? cxSpinDown : cxSpinUp);
  return true;
}

void TcxCustomSpinEdit::DoExit() {
  // After the focus has gone, the key or button release may reach another control, and the repeat
  // would otherwise go on.
  StopSpinning();
  TcxCustomMaskEdit::DoExit();
}

void TcxCustomSpinEdit::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxCustomMaskEdit::MouseUp(button, shift, x, y);
  StopSpinning();
}

void TcxCustomSpinEdit::DblClick() {
  TcxCustomEditViewInfo* vi = GetEditViewInfo();
  TPoint cursor;
  QueryCursorPos(cursor);
  const TPoint p = ScreenToClient(cursor);
  // The second of two quick clicks arrives as a double click, so over a button the repeat it
  // started has to continue; elsewhere it is stopped.
  if (!vi || !vi->IsPointOnButton(p)) StopSpinning();
  TcxCustomMaskEdit::DblClick();
}

// ---- filter helper and unit start ---------------------------------------------------------------------

TClass TcxFilterSpinEditHelper::ValueEditClass() const { return TcxSpinEdit::StaticClass(); }

void TcxFilterSpinEditHelper::SupportedOperators(TcxCustomEditProperties* properties, TcxValueTypeClass,
                                                 TcxFilterControlOperators& operators, bool extended) const {
  // A number: the base set without like and not like.
  TcxFilterMaskEditHelper::SupportedOperators(properties, nullptr, operators, extended);
}

void TcxFilterSpinEditHelper::PrepareFilterProperties(TcxCustomEditProperties* properties,
                                                      TcxCustomEditProperties* source, bool keep_buttons) const {
  TcxFilterMaskEditHelper::PrepareFilterProperties(properties, source, keep_buttons);
  // A filter value has to be typed in, so editing is switched on after the base has prepared the
  // properties, even if the source forbids it.
  if (auto* spin = dynamic_cast<TcxCustomSpinEditProperties*>(properties)) spin->SetCanEdit(true);
}

void InitializeCxSpinEdit() {
  InitUnit(
      "cxSpinEdit",
      [] {
        // The mask edit is started first because the spin classes build on it and its filter
        // helper.
        InitializeCxMaskEdit();
        RegisterEditorClasses(
            TcxSpinEdit::StaticClass(), TcxSpinEditProperties::StaticClass(), TcxEditRepositorySpinItem::StaticClass(),
            LoadReplaceableResString(scxSEditRepositorySpinItem), TcxFilterSpinEditHelper::StaticClass());
      },
      [] { UnregisterEditorClasses(TcxSpinEditProperties::StaticClass(), TcxFilterSpinEditHelper::StaticClass()); });
}

}  // namespace korvan
