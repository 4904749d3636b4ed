// The date edit: its settings and assigned flags, text-to-date parsing, display texts,
// validation with DateOnError and SaveTime, the calendar it sets up and accepts values from,
// the filter helper, the repository item and the unit start.
#include <cmath>

#include "data/cxVariants.h"
#include "editors-extra/cxCalendar.h"
#include "editors-extra/cxEditDBRegisteredRepositoryItems.h"
#include "editors/cxEditPaintUtils.h"
#include "editors/cxStandardMask.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {
using TDateProps = TcxCustomDateEditProperties;
// The published getters receive a const object, while Alignment, InputKind, MinDate, MaxDate and
// ReadOnly are read through non-const methods. The cast bridges that and is used for reading only.
TDateProps* Mutable(const TDateProps* p) { return const_cast<TDateProps*>(p); }

// The type info is built on the first call and then shared. The names stand in the order of the
// enum's values, so a new TcxCalendarKind value needs its name at the same position here; the two
// functions below follow the same rule.
PTypeInfo KindType() {
  static PTypeInfo t = EnumTypeInfo("TcxCalendarKind", {"ckDate", "ckDateTime"});
  return t;
}
PTypeInfo DateOnErrorType() {
  static PTypeInfo t = EnumTypeInfo("TDateOnError", {"deNoChange", "deToday", "deNull"});
  return t;
}
PTypeInfo InputKindType() {
  static PTypeInfo t = EnumTypeInfo("TcxInputKind", {"ikStandard", "ikMask", "ikRegExpr"});
  return t;
}

const TcxResourceStringRec scxSEditRepositoryDateItem = {"scxSEditRepositoryDateItem",
                                                         "DateEdit|Represents an edit control with a dropdown calendar"};
const TcxResourceStringRec cxSEditInvalidDate = {"cxSDateError", "Invalid Date"};
const TcxResourceStringRec cxSEditDateConvertError = {"cxSEditDateConvertError", "Could not convert to date"};

// A TDateTime is a double counting days, so plain numbers and date variants are handled alike.
// Texts are not included: callers test for them separately and parse them.
bool IsNumberValue(const Variant& v) { return IsNumericOrBcdVariant(v) || IsDateTimeVariant(v); }
// Keeps the NoDateValue marker out of variants: "no date" travels as Null, and any other number
// becomes a date variant.
Variant DateVariant(double d) { return d == NoDateValue ? Null() : VarFromDateTime(d); }
}  // namespace

// ---- repository item ---------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxEditRepositoryDateItem)

// ---- assigned values ------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxDateEditPropertiesValues)

void TcxDateEditPropertiesValues::Assign(TPersistent* source) {
  // The two flags are copied only from an object of this class; a source of another class leaves
  // them alone, and the base still gets its chance to copy what it knows.
  if (auto* s = dynamic_cast<TcxDateEditPropertiesValues*>(source)) {
    dateButtons_ = s->dateButtons_;
    inputKind_ = s->inputKind_;
  }
  TcxTextEditPropertiesValues::Assign(source);
}

void TcxDateEditPropertiesValues::RestoreDefaults() {
  // With both flags cleared, DateButtons and InputKind go back to following the kind; the values
  // stored in the properties object are ignored rather than erased.
  dateButtons_ = inputKind_ = false;
  TcxTextEditPropertiesValues::RestoreDefaults();
}

// ---- properties ------------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxDateEditMaskStandardMode)
KORVAN_IMPLEMENT_CLASS(TcxCustomDateEditProperties)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxDateEditProperties) {
  p.Object("Alignment", [](const TDateProps* o) { return Mutable(o)->Alignment(); }, &TDateProps::SetAlignment,
           TcxEditAlignment::StaticClass())
      .Stored(&TDateProps::IsAlignmentStored);
  p.Bool("ArrowsForYear", &TDateProps::ArrowsForYear, &TDateProps::SetArrowsForYear).Default(true);
  p.Bool("AutoSelect", &TDateProps::AutoSelect, &TDateProps::SetAutoSelect).Default(true);
  p.Int("ClearKey", &TDateProps::ClearKey, &TDateProps::SetClearKey).Default(0);
  p.Enum("ImeMode", &TDateProps::ImeMode, &TDateProps::SetImeMode, ImeModeTypeInfo()).Default(imDontCare);
  p.Str("ImeName", &TDateProps::ImeName, &TDateProps::SetImeName);
  p.Enum("DateOnError", &TDateProps::DateOnError, &TDateProps::SetDateOnError, DateOnErrorType()).Default(deNoChange);
  p.Bool("ImmediatePost", &TDateProps::ImmediatePost, &TDateProps::SetImmediatePost).Default(false);
  // No fixed default can be declared, because the unassigned value depends on Kind: ikRegExpr for
  // ckDate, ikMask for ckDateTime. The assigned flag decides whether it is stored.
  p.Enum("InputKind", [](const TDateProps* o) { return Mutable(o)->InputKind(); }, &TDateProps::SetInputKind,
         InputKindType())
      .NoDefault()
      .Stored(&TDateProps::IsInputKindStored);
  p.Enum("Kind", &TDateProps::Kind, &TDateProps::SetKind, KindType()).Default(ckDate);
  // Zero means that the bound is not set, as HasValueBound and HasValueRange read it.
  p.Float("MaxDate", [](const TDateProps* o) { return Mutable(o)->MaxDate(); }, &TDateProps::SetMaxDate).Default(0.0);
  p.Float("MinDate", [](const TDateProps* o) { return Mutable(o)->MinDate(); }, &TDateProps::SetMinDate).Default(0.0);
  p.Bool("PostPopupValueOnTab", &TDateProps::PostPopupValueOnTab, &TDateProps::SetPostPopupValueOnTab).Default(false);
  p.Bool("ReadOnly", [](const TDateProps* o) { return Mutable(o)->ReadOnly(); }, &TDateProps::SetReadOnly)
      .NoDefault()
      .Stored(&TDateProps::IsReadOnlyStored);
  p.Bool("SaveTime", &TDateProps::SaveTime, &TDateProps::SetSaveTime).Default(true);
  p.Bool("ShowTime", &TDateProps::ShowTime, &TDateProps::SetShowTime).Default(true);
  p.Bool("ValidateOnEnter", &TDateProps::ValidateOnEnter, &TDateProps::SetValidateOnEnter).Default(true);
  p.Bool("WeekNumbers", &TDateProps::WeekNumbers, &TDateProps::SetWeekNumbers).Default(false);
  p.Bool("YearsInMonthList", &TDateProps::YearsInMonthList, &TDateProps::SetYearsInMonthList).Default(true);
}

TcxCustomDateEditProperties::TcxCustomDateEditProperties(TPersistent* owner) : TcxCustomPopupEditProperties(owner) {
  // This must come before SetupDateMask, which calls InputKind, and that casts the assigned values
  // to TcxDateEditPropertiesValues.
  SetAssignedValuesObject(new TcxDateEditPropertiesValues(this));
  SetCaseInsensitive(true);
  SetImmediateDropDown(false);
  SetPopupSizeable(false);
  SetupDateMask();
}

// Copies the base settings and then, from another date edit's properties, the date settings, all
// in one update bracket. A source of another class contributes only what the base class can take
// from it.
void TcxCustomDateEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomDateEditProperties*>(source);
  ChangeInUpdate([&] {
    TcxCustomPopupEditProperties::Assign(source);
    if (s) {
      arrowsForYear_ = s->arrowsForYear_;
      // The flag is cleared first, so an unassigned source leaves this object following its kind
      // again. It also keeps the setter below from returning early when the old buttons happen to
      // equal the new ones. InputKind is copied the same way.
      AssignedValues()->SetDateButtons(false);
      if (s->AssignedValues()->DateButtons()) SetDateButtons(s->dateButtons_);
      dateOnError_ = s->dateOnError_;
      AssignedValues()->SetInputKind(false);
      if (s->AssignedValues()->InputKind()) SetInputKind(s->inputKind_);
      kind_ = s->kind_;
      saveTime_ = s->saveTime_;
      showTime_ = s->showTime_;
      weekNumbers_ = s->weekNumbers_;
      yearsInMonthList_ = s->yearsInMonthList_;
      // Several fields above are written directly, without their setters, so this call is what
      // reports their change.
      NotifyPropertiesChanged();
    }
  });
}

// Every change of a setting passes through here, because the mask depends on Kind and InputKind.
// While SetupDateMask itself changes the mask, settingMask_ stops the resulting notifications from
// setting up the mask again without end.
void TcxCustomDateEditProperties::NotifyPropertiesChanged() {
  // Inside an update bracket (an assignment copies the mask kind and the mask one after the
  // other) the mask is set up once, from the deferred notification at the bracket's end.
  if (!settingMask_ && !IsLockedOrUpdating()) {
    BeginUpdate();
    SetupDateMask();
    EndUpdate(false);
  }
  TcxCustomPopupEditProperties::NotifyPropertiesChanged();
}

// Derives the mask from the input kind, the kind and the global format controller. With nothing
// assigned, ckDate gives a regular expression for a date, and ckDateTime gives a standard mask for
// a date with time. The texts are taken from the controller at the time of the call, so a later
// format change needs another call.
void TcxCustomDateEditProperties::SetupDateMask() {
  // The former value is put back at the end instead of false, so a nested call does not lift the
  // guard of the outer one.
  const bool saved = settingMask_;
  settingMask_ = true;
  auto* c = GlobalFormatController();
  switch (InputKind()) {
    case ikMask:
      SetMaskKind(emkStandard);
      SetEditMask(kind_ == ckDateTime ? c->DateTimeStandardMask() : c->DateStandardMask());
      break;
    case ikRegExpr:
      SetMaskKind(emkRegExprEx);
      SetEditMask(kind_ == ckDateTime ? c->DateTimeMaskRegExpr() : c->DateMaskRegExpr());
      break;
    case ikStandard:
      // Only the mask text is emptied; the mask kind keeps its last value.
      SetEditMask("");
      break;
  }
  settingMask_ = saved;
}

TClass TcxCustomDateEditProperties::GetContainerClass() { return TcxDateEdit::StaticClass(); }
TClass TcxCustomDateEditProperties::GetPopupWindowClass() { return TcxDateEditPopupWindow::StaticClass(); }

TDateButtons TcxCustomDateEditProperties::DateButtons() {
  // An assigned set wins, even an empty one. Otherwise the set follows the kind, so changing Kind
  // from ckDate to ckDateTime replaces Today with Now.
  if (AssignedValues()->DateButtons()) return dateButtons_;
  return kind_ == ckDate ? TDateButtons{btnClear, btnToday} : TDateButtons{btnClear, btnNow};
}

void TcxCustomDateEditProperties::SetDateButtons(const TDateButtons& v) {
  // Equal buttons end the call only if they were assigned before. Assigning a set equal to the
  // computed one still has to mark it as assigned, after which a change of Kind no longer alters
  // it.
  if (AssignedValues()->DateButtons() && dateButtons_ == v) return;
  AssignedValues()->SetDateButtons(true);
  dateButtons_ = v;
  NotifyPropertiesChanged();
}

// Returns the effective input kind. Code in this class must ask this method and not read
// inputKind_, which means something only while the assigned flag is set.
TcxInputKind TcxCustomDateEditProperties::InputKind() {
  if (AssignedValues()->InputKind()) return inputKind_;
  return kind_ == ckDate ? ikRegExpr : ikMask;
}

void TcxCustomDateEditProperties::SetInputKind(TcxInputKind v) {
  if (AssignedValues()->InputKind() && inputKind_ == v) return;
  AssignedValues()->SetInputKind(true);
  inputKind_ = v;
  NotifyPropertiesChanged();
}

// Side 1 asks for the upper bound, any other value for the lower one. With a single bound set,
// only its own side answers True. With both set, they count only when the maximum is greater: a
// minimum of 200 with a maximum of 100, or two equal dates, gives no bound on either side.
bool TcxCustomDateEditProperties::HasValueBound(Integer side) {
  const double lo = MinDate(), hi = MaxDate();
  if (lo != 0 && hi != 0) return hi > lo;
  return side == 1 ? hi != 0 : lo != 0;
}

// True when at least one bound is in force, under the same rule that two bounds count only in
// ascending order. ValidateDisplayValue uses it to decide whether a date needs checking at all.
bool TcxCustomDateEditProperties::HasValueRange() {
  const double lo = MinDate(), hi = MaxDate();
  if (lo != 0 && hi != 0) return hi > lo;
  return lo != 0 || hi != 0;
}

// Without a mask the empty text is an empty string. With one it is the mask's own blank text,
// whose time part is replaced for editing a masked date with time.
String TcxCustomDateEditProperties::EmptyDateText(bool for_editing) {
  String text = IsMasked() ? GetEmptyMaskText() : String();
  if (for_editing && kind_ == ckDateTime && InputKind() == ikMask && !text.empty()) {
    // The time positions show a zero time behind blank date positions.
    const Integer n = FormatTextLength(GlobalFormatController()->TimeItems());
    String zero;
    // A zero date is formatted only to obtain its time digits; the date part of this text is
    // thrown away below.
    FormatDateForEdit(true, true, false, zero, 0);
    std::u32string t = ToMaskChars(text), z = ToMaskChars(zero);
    // The time is taken to be the last n characters of both texts. With n = 5 and a text of 16
    // characters, the first 11 stay and the last 5 come from the zero time. The length tests also
    // keep the unsigned subtractions from wrapping round. Counting is done on UTF-32 characters,
    // not on string units.
    if (n > 0 && Integer(t.size()) >= n && Integer(z.size()) >= n) {
      t.replace(t.size() - size_t(n), size_t(n), z.substr(z.size() - size_t(n)));
      text = FromMaskChars(t);
    }
  }
  return text;
}

bool TcxCustomDateEditProperties::IsEmptyDateText(const String& text) {
  return text.empty() || text == EmptyDateText(false) || text == EmptyDateText(true);
}

// Parses without raising an error of its own. DateOnError matters here only as deToday: both
// deNoChange and deNull leave Null for a text that does not parse, and ValidateDisplayValue is
// where those two differ. An empty text gives Null even with deToday.
void TcxCustomDateEditProperties::TextToDate(const String& text, Variant& value) {
  value = Null();
  if (IsEmptyDateText(text)) return;
  TDateTime d = NoDateValue;
  if (ParseDateInput(text, d) && d != NoDateValue) {
    value = VarFromDateTime(d);
  } else if (dateOnError_ == deToday) {
    value = VarFromDateTime(kind_ == ckDateTime ? Now() : Date());
  }
}

bool TcxCustomDateEditProperties::AcceptDisplayText(Variant& display_value, bool edit_focused) {
  // With a mask the base class decides. Without one there is no pattern to hold the text against,
  // so it has to parse as a date.
  if (InputKind() != ikStandard) return TcxCustomPopupEditProperties::AcceptDisplayText(display_value, edit_focused);
  TDateTime d = NoDateValue;
  return ParseDateInput(VarToStr(display_value), d) && d != NoDateValue;
}

bool TcxCustomDateEditProperties::IsEditValueValid(Variant& edit_value, bool) {
  try {
    // Null and an empty text mean no date.
    if (IsVariantNullOrEmptyText(edit_value)) return true;
    // Values other than texts are judged by type alone, without looking at the bounds.
    if (!edit_value.IsString()) return IsDateTimeVariant(edit_value) || IsNumericOrBcdVariant(edit_value);
    Variant v;
    // Because the text goes through TextToDate, an unparsable one counts as valid under deToday:
    // it stands for the current date.
    TextToDate(VarToStr(edit_value), v);
    return !v.IsNull() && v.AsDouble() != NoDateValue;
  } catch (...) {
    return false;
  }
}

// Decides whether DateToText may show the time. For display it is dropped only for ckDate with
// ShowTime off. For editing, ckDate shows it only when there is no mask, ShowTime is on and the
// time is not zero, because the date masks have no place for it. So 45000.25 with default settings
// displays its time but is edited as a bare date.
bool TcxCustomDateEditProperties::KeepsTimePart(bool for_editing, TDateTime date) {
  if (for_editing) {
    if (kind_ == ckDateTime) return true;
    return TimeFractionOf(date) != 0 && showTime_ && InputKind() == ikStandard;
  }
  return !(kind_ == ckDate && !showTime_);
}

// Turns an edit value into text: no date gives the empty text, a number is used as it is, and a
// text is parsed first. Anything else raises EConvertError, so callers must be ready for an
// exception.
String TcxCustomDateEditProperties::DateToText(const Variant& value, bool for_editing) {
  if (IsVariantNullOrEmptyText(value) || value.IsEmpty() || IsNoDateValue(value)) return EmptyDateText(for_editing);
  if (!value.IsString() && !IsNumberValue(value))
    throw EConvertError(LoadReplaceableResString(cxSEditDateConvertError));
  TDateTime d = 0;
  if (value.IsString()) {
    Variant v;
    TextToDate(VarToStr(value), v);
    if (v.IsNull() || v.AsDouble() == NoDateValue) throw EConvertError(LoadReplaceableResString(cxSEditDateConvertError));
    d = v.AsDouble();
  } else {
    d = value.AsDouble();
  }
  // Truncation goes toward zero, which also removes the time of a negative date: -2.25 becomes -2.
  if (!KeepsTimePart(for_editing, d)) d = std::trunc(d);
  String text;
  // The editing text has to fit the mask in use, so it depends on the input kind and the kind; the
  // display text follows the locale format.
  if (for_editing) FormatDateForEdit(InputKind() == ikMask, kind_ == ckDateTime, false, text, d);
  else FormatDateLocale(false, text, d);
  return TrimRight(text);
}

void TcxCustomDateEditProperties::PrepareDisplayValue(const Variant& edit_value, Variant& display_value,
                                                      bool edit_focused) {
  display_value = Variant(DateToText(edit_value, edit_focused));
}

// Turns the typed text into the value to post. The text is parsed, then a validate handler or
// DateOnError settles a failure, then the bounds are checked and the saved time is joined. On
// success display_value leaves as a date variant or Null; on an error with an edit present it
// holds a text to go on showing.
void TcxCustomDateEditProperties::ValidateDisplayValue(Variant& display_value, String& error_text, bool& error,
                                                       IcxEditValidator* edit) {
  // Null when the validator is absent or is no date edit; the steps that concern the saved time
  // are then skipped.
  auto* date_edit = dynamic_cast<TcxCustomDateEdit*>(edit);
  error_text = LoadReplaceableResString(cxSEditInvalidDate);
  // The starting value matters: an empty text leaves result at 0, while deNull sets it to
  // NoDateValue. The last part of the method uses that difference, since an emptied text may leave
  // the saved time alone as the value, but deNull may not.
  TDateTime result = 0;
  bool text_changed = false;
  try {
    String text = VarToStr(display_value);
    if (!IsEmptyDateText(text)) error = !ParseDateInput(text, result);
    // With a validate handler DateOnError is not applied: the handler sees the error and decides.
    // A text that did parse is first rewritten in the editing format, so the handler receives it
    // in a uniform form.
    if (edit && edit->HasValidateHandler()) {
      if (!IsEmptyDateText(text) && !error) {
        String formatted;
        FormatDateForEdit(InputKind() == ikMask, kind_ == ckDateTime, false, formatted, result);
        display_value = Variant(TrimRight(formatted));
      }
      const String before = VarToStr(display_value);
      RunValidateEvents(display_value, error_text, error, edit);
      text = VarToStr(display_value);
      text_changed = text != before;
      // The handler may have replaced the text, so the date is read from it again. A handler that
      // clears the error but leaves an unparsable text gets the error back.
      if (!error && !IsEmptyDateText(text) && !ParseDateInput(text, result)) error = true;
    } else if (error) {
      switch (dateOnError_) {
        case deNoChange: break;
        case deToday:
          result = kind_ == ckDateTime ? Now() : Date();
          error = false;
          break;
        case deNull:
          result = NoDateValue;
          error = false;
          break;
      }
    }
  } catch (...) {
    error = true;
  }
  if (error) {
    // A text the handler has changed is kept; otherwise the edit's current text replaces whatever
    // was reformatted above.
    if (!text_changed && edit) display_value = edit->CurrentDisplayText();
    return;
  }
  const String text = VarToStr(display_value);
  if (result != NoDateValue && !IsEmptyDateText(text)) {
    // The bounds are compared with the date as parsed, or as put in by deToday, before the saved
    // time is added to it.
    if (HasValueRange()) {
      Variant as_date = VarFromDateTime(result);
      CheckValueBounds(as_date, error_text, error);
      if (error) {
        if (edit) display_value = edit->CurrentDisplayText();
        return;
      }
    }
    if (kind_ == ckDate && date_edit) {
      // A time typed with the date becomes the new saved time. A bare date gets the saved time
      // back if SaveTime is on: 45000 with 0.25 saved gives 45000.25. The sign is needed because
      // the fraction of a TDateTime counts away from zero, so day -2 at the same time is -2.25.
      // With SaveTime off, the saved time is dropped.
      if (TimeFractionOf(result) != 0) date_edit->SetSavedTime(std::fabs(TimeFractionOf(result)));
      else if (saveTime_) result += DateSign(result) * date_edit->SavedTime();
      else date_edit->SetSavedTime(0);
    }
    display_value = VarFromDateTime(result);
    return;
  }
  // No date: Null, or the saved time alone.
  if (!date_edit) {
    display_value = Null();
    return;
  }
  // Taken before the branches below so that the edit can be told of a change only when the value
  // really differs.
  const Variant before = date_edit->EditValue();
  // The text was emptied, but a saved time exists: the value becomes that time alone, such as
  // 0.25, instead of Null.
  if (result != NoDateValue && kind_ == ckDate && saveTime_ && date_edit->SavedTime() != 0) {
    display_value = VarFromDateTime(date_edit->SavedTime());
  } else {
    date_edit->SetSavedTime(0);
    display_value = Null();
  }
  if (!VariantsEqualStrict(before, display_value)) date_edit->NotifyEditValueChanged();
}

// Describes the time part under a mask position for the code that checks typed characters and
// picks blanks. False means the position needs no time handling: another kind or input kind, a
// date position, or a separator.
bool TcxCustomDateEditProperties::TimePartInfo(Integer position, TcxTimePartInfo& info) {
  if (kind_ != ckDateTime || InputKind() != ikMask) return false;
  const TcxDateTimeFormatInfo& items = GlobalFormatController()->DateTimeItems();
  Byte kind = 0;
  Integer start = 0, length = 0, style = 0;
  if (!FindFormatItemAt(items, position, kind, start, length, style)) return false;
  switch (kind) {
    case cxdtfkHour: info.Kind = tpkHour; break;
    case cxdtfkMinute: info.Kind = tpkMinute; break;
    case cxdtfkSecond: info.Kind = tpkSecond; break;
    case cxdtfkDesignator: info.Kind = tpkDesignator; break;
    default: return false;
  }
  info.Start = start;
  info.Length = length;
  info.DesignatorStyle = style;
  // Without an AM/PM designator in the format, the hours can only be counted to 24.
  info.Use24Hour = !items.DefinedItems[cxdtfkDesignator];
  return true;
}

TClass TcxCustomDateEditProperties::MaskModeClassFor(TcxEditMaskKind kind) {
  // Only standard masks get the date edit's own mode, which picks the blank character for each
  // position; the other mask kinds keep the base class's modes.
  if (kind == emkStandard) return MaskEditModeClass<TcxDateEditMaskStandardMode>();
  return TcxCustomPopupEditProperties::MaskModeClassFor(kind);
}

char32_t TcxDateEditMaskStandardMode::EmptyCharAt(Integer position) {
  // The mode reaches the edit's properties through its mask settings. If there are none, or they
  // belong to another kind of edit, the base class's blank is used.
  IcxMaskModeProperties* settings = ResolveProperties();
  if (auto* p = settings ? dynamic_cast<TcxCustomDateEditProperties*>(settings->EditProperties()) : nullptr)
    return p->TimePartBlankChar(position);
  return TcxMaskEditStandardMode::EmptyCharAt(position);
}

char32_t TcxCustomDateEditProperties::TimePartBlankChar(Integer position) {
  TcxTimePartInfo info;
  if (TimePartInfo(position, info)) return info.Kind == tpkDesignator ? U'\0' : U'0';
  return U' ';
}

// ---- the edit ------------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomDateEdit)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxDateEdit) {
  p.Object("Properties", &TcxDateEdit::Properties, &TcxDateEdit::SetProperties,
           TcxDateEditProperties::StaticClass());
}

TcxCustomDateEdit::TcxCustomDateEdit(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomPopupEdit(owner, in_place, properties_class) {
  // Without this the VCL naming rule would copy a new component's name into its text, which here
  // is a date.
  ControlStyle().Exclude(csSetCaption);
}

TcxCustomDateEdit::~TcxCustomDateEdit() {
  // Set before anything else, so that InternalSetEditValue ignores values arriving while the edit
  // is being taken apart.
  destroying_ = true;
  if (DroppedDown()) RestorePopupControl();
  // The properties may hold another popup control by now, so the reference is cleared only if it
  // is this calendar, and before the delete, so that no dangling pointer stays behind.
  if (calendar_ && EffectivePopupProperties()->PopupControl() == calendar_)
    EffectivePopupProperties()->SetPopupControl(nullptr);
  delete calendar_;
  calendar_ = nullptr;
}

// Reads the edit value as a date whatever its type, with NoDateValue for Null and for types that
// cannot be one. A text goes through DisplayToEditValue, so it gets the saved time and the deToday
// treatment. Text typed but not yet posted is not seen here; CurrentDate covers that.
TDateTime TcxCustomDateEdit::Date() {
  const Variant v = ReadEditValue();
  if (v.IsNull()) return NoDateValue;
  if (IsNumberValue(v)) return v.AsDouble();
  if (v.IsString()) {
    Variant d;
    DisplayToEditValue(v, d, false);
    return d.IsNull() ? NoDateValue : d.AsDouble();
  }
  return NoDateValue;
}

void TcxCustomDateEdit::SetDate(TDateTime value) {
  // The marker is handled first because it is an ordinary number, which the arithmetic below would
  // turn into some other value.
  if (value == NoDateValue) {
    SetEditValue(Null());
    return;
  }
  TcxCustomDateEditProperties* p = DateProperties();
  // For ckDate a value with its own time keeps it if SaveTime is on, and one without takes over
  // the saved time. With SaveTime off, any time is cut: 45000.75 is set as 45000.
  if (p->Kind() == ckDate && TimeFractionOf(value) == 0) {
    if (p->SaveTime()) value += DateSign(value) * savedTime_;
  }
  if (p->Kind() == ckDate && !p->SaveTime()) value = std::trunc(value);
  SetEditValue(VarFromDateTime(value));
}

void TcxCustomDateEdit::DisplayToEditValue(const Variant& display_value, Variant& edit_value, bool) {
  TcxCustomDateEditProperties* p = DateProperties();
  p->TextToDate(VarToStr(display_value), edit_value);
  if (!edit_value.IsNull() && edit_value.AsDouble() != NoDateValue && p->Kind() == ckDate && p->SaveTime()) {
    const double d = edit_value.AsDouble();
    // Only a date without a time gets the saved one, so a time present in the text wins.
    if (TimeFractionOf(d) == 0) edit_value = VarFromDateTime(d + DateSign(d) * savedTime_);
  }
}

// Besides passing the value on, this refreshes savedTime_ from it, so that a later bare date can
// take over the time: setting 45000.75 saves 0.75. Null, an unparsable text or SaveTime off saves
// 0. For ckDateTime savedTime_ is not touched, since the value carries its own time.
void TcxCustomDateEdit::InternalSetEditValue(const Variant& value, bool validate) {
  if (destroying_) return;
  TcxCustomDateEditProperties* p = DateProperties();
  if (p->Kind() == ckDate) {
    savedTime_ = 0;
    if (p->SaveTime()) {
      if (value.IsString()) {
        Variant d;
        p->TextToDate(VarToStr(value), d);
        savedTime_ = d.IsNull() ? 0 : std::fabs(TimeFractionOf(d.AsDouble()));
      } else if (IsNumberValue(value) && value.AsDouble() != NoDateValue) {
        savedTime_ = std::fabs(TimeFractionOf(value.AsDouble()));
      }
    }
  }
  TcxCustomPopupEdit::InternalSetEditValue(value, validate);
}

void TcxCustomDateEdit::SetDisplayValue(const Variant& value) {
  if (value.IsString()) {
    TcxCustomPopupEdit::SetDisplayValue(value);
    return;
  }
  // A value that is not a text is set as the edit value, between saving and restoring the modified
  // state. The restore sits in a Finally so that it also runs when setting the value raises an
  // error.
  PushModifiedState();
  Finally pop{[&] { PopModifiedState(); }};
  SetEditValue(value);
}

Variant TcxCustomDateEdit::GetDisplayValue() {
  Variant v;
  DisplayToEditValue(CurrentDisplayText(), v, true);
  return v;
}

TDateTime TcxCustomDateEdit::CurrentDate() {
  // While the user is typing, the edit value lags behind the text, so the date is parsed from the
  // text on screen. The popup uses this to open at the date just typed.
  if (Focused() && ChangedSinceEnter()) {
    Variant v;
    DisplayToEditValue(CurrentDisplayText(), v, true);
    return v.IsNull() ? NoDateValue : v.AsDouble();
  }
  return Date();
}

void TcxCustomDateEdit::EnforceValueRange() {
  const TDateTime d = Date();
  if (d == NoDateValue) return;
  TcxCustomDateEditProperties* p = DateProperties();
  // A date below the minimum is raised to it, and one above the maximum lowered to it.
  // HasValueBound ignores two bounds in the wrong order, so the corrections cannot work against
  // each other.
  if (p->HasValueBound(0) && p->MinDate() > d) SetDate(p->MinDate());
  else if (p->HasValueBound(1) && p->MaxDate() < d) SetDate(p->MaxDate());
}

bool TcxCustomDateEdit::ValidateMaskChar(char32_t& c, Integer position) {
  TcxTimePartInfo info;
  // Positions outside the time part are accepted as they are. In the time part the character is
  // passed by reference, so the check may replace it as well as refuse it.
  return !DateProperties()->TimePartInfo(position, info) || ApplyTimePartChar(this, info, c, position);
}

// ---- the calendar of the drop-down ------------------------------------------------------------------------

TcxPopupCalendar* TcxCustomDateEdit::CreateCalendar() {
  if (calendar_) return calendar_;
  // The calendar gets no owning component; the edit deletes it in its destructor. The callbacks
  // below capture the edit, which is why the calendar must not outlive it.
  calendar_ = new TcxPopupCalendar(nullptr);
  calendar_->SetOwnerEdit(this);
  calendar_->OwnerDate = [this] { return Date(); };
  calendar_->PopupShown = [this] { return DroppedDown(); };
  calendar_->OnHidePopup = [this](TObject*, Integer reason) { CloseUp(Byte(reason)); };
  for (TCalendarButton b : {btnClear, btnNow, btnOk, btnToday})
    calendar_->Button(b)->LookAndFeel()->AttachToMaster(Style()->LookAndFeel());
  calendar_->TimeEdit()->Style()->LookAndFeel()->AttachToMaster(Style()->LookAndFeel());
  return calendar_;
}

void TcxCustomDateEdit::DropDown() {
  // Set at each drop-down and before the base opens the popup, so that the window shows this
  // edit's own calendar.
  EffectivePopupProperties()->SetPopupControl(CreateCalendar());
  // The popup window may have been made before this kind could say so.
  if (PopupWindow()) PopupWindow()->SetRunsModalLoop(false);
  TcxCustomPopupEdit::DropDown();
}

void TcxCustomDateEdit::CreatePopupWindow() {
  TcxCustomPopupEdit::CreatePopupWindow();
  // The popup shows without a message loop of its own.
  PopupWindow()->SetRunsModalLoop(false);
}

void TcxCustomDateEdit::PopupWindowShown() {
  TcxCustomPopupEdit::PopupWindowShown();
  if (calendar_) {
    calendar_->LayoutChanged();
    // Hot tracking in the calendar depends on DroppedDown, so the hot element is worked out again
    // once the popup is up, and again in PopupWindowClosed after it has gone.
    calendar_->UpdateHotElement();
  }
}

void TcxCustomDateEdit::PopupWindowClosed() {
  TcxCustomPopupEdit::PopupWindowClosed();
  if (calendar_) calendar_->UpdateHotElement();
}

// Loads the calendar with the edit's current date and settings each time the popup is prepared, so
// changes to the properties made since the last drop-down take effect here.
void TcxCustomDateEdit::SetupPopupWindow() {
  TcxCustomPopupEdit::SetupPopupWindow();
  TcxPopupCalendar* c = CreateCalendar();
  c->HandleNeeded();
  TcxCustomDateEditProperties* p = DateProperties();
  c->SetColor(GetActiveEditStyle()->Color());
  c->SetFlat(Style()->LookAndFeel()->Kind() != lfStandard);
  c->SetButtonSet(p->DateButtons());
  // Detached while the dates are loaded, so that this setup cannot reach AcceptCalendarValue as if
  // the user had picked a day. It is attached again once time, month and day are in place.
  c->OnDateTimeChanged = nullptr;
  // Holds the whole date and not just its time; AcceptCalendarValue later takes the time from it
  // for ckDate.
  popupStartTime_ = CurrentDate();
  // Without a date the calendar opens on today, while popupStartTime_ stays NoDateValue. The
  // qualified name is needed because the edit's own Date method hides the global function.
  TDateTime d = popupStartTime_ == NoDateValue ? ::korvan::Date() : popupStartTime_;
  if (p->Kind() == ckDateTime) c->TimeEdit()->SetTime(std::fabs(TimeFractionOf(d)));
  c->SetFirstDate(std::trunc(d));
  c->SetSelectDate(std::trunc(d));
  c->SetFont(GetActiveEditStyle()->Font());
  c->Font()->SetColor(clBtnText);
  c->OnDateTimeChanged = [this](TObject* sender) { AcceptCalendarValue(sender); };
  c->SetArrowsForYear(p->ArrowsForYear());
  c->SetKind(p->Kind());
  c->SetWeekNumbers(p->WeekNumbers());
  c->SetYearsInMonthList(p->YearsInMonthList());
  c->PostPopupValueOnTab = p->PostPopupValueOnTab();
  c->OnOwnerKeyDown = [this](Word& key, TShiftState shift) { DoEditKeyDown(key, shift); };
  const TcxDateTimeFormatInfo& items = GlobalFormatController()->DateTimeItems();
  // The finest time unit present in the format decides: one with hours and minutes but no seconds
  // gives tfHourMin. A format without any time unit falls back to the full time.
  c->SetTimeFormat(items.DefinedItems[cxdtfkSecond] ? tfHourMinSec
                   : items.DefinedItems[cxdtfkMinute] ? tfHourMin
                   : items.DefinedItems[cxdtfkHour]   ? tfHour
                                                      : tfHourMinSec);
  bool use24 = false;
  for (const TcxDateTimeFormatItem& item : items.Items)
    if (item.Kind == cxdtfkHour) use24 = item.Data.size() >= 2 && item.Data.substr(0, 2) == "24";
  // A clock without a designator item counts hours to 24.
  c->SetUse24HourFormat(use24 || !items.DefinedItems[cxdtfkDesignator]);
  // Comes last because the kind, font, buttons and week numbers set above all have a part in the
  // calendar's measurements.
  c->LayoutChanged();
}

// Gives the text to show for a date picked in the calendar. Without a mask the text is parsed back
// as a check, because it will be read again when the edit is validated.
String TcxCustomDateEdit::DateToEditText(TDateTime d) {
  TcxCustomDateEditProperties* p = DateProperties();
  Variant display;
  p->PrepareDisplayValue(DateVariant(d), display, true);
  if (p->InputKind() == ikStandard && d != NoDateValue) {
    Variant back;
    DisplayToEditValue(display, back, true);
    // Only the whole days are compared, since reading back may add the saved time. For example, a
    // date in 1920 written with the year 20 may come back as 2020, and the days then differ.
    if (back.IsNull() || std::trunc(back.AsDouble()) != std::trunc(d)) {
      // A two-digit year read back into another century: write four digits.
      String text;
      FormatDateForEdit(false, p->Kind() == ckDateTime, true, text, p->KeepsTimePart(true, d) ? d : std::trunc(d));
      return text;
    }
  }
  return VarToStr(display);
}

void TcxCustomDateEdit::AcceptCalendarValue(TObject*) {
  if (!calendar_ || IsFreed()) return;
  TcxCustomDateEditProperties* p = DateProperties();
  TDateTime d = calendar_->SelectDate();
  // For ckDateTime the day comes from the calendar and the time from its time edit.
  if (p->Kind() == ckDateTime && d != NoDateValue) {
    d = std::trunc(d) + DateSign(d) * std::fabs(TimeFractionOf(calendar_->TimeEdit()->Time()));
  } else if (p->Kind() == ckDate && p->SaveTime() && d != NoDateValue && popupStartTime_ != NoDateValue) {
    // For ckDate the time the edit had when the popup opened is carried over to the new day:
    // opened at 45000.25, picking 45010 gives 45010.25.
    d = std::trunc(d) + DateSign(d) * std::fabs(TimeFractionOf(popupStartTime_));
  }
  const String text = DateToEditText(d);
  // Both value and text must match to stop here: the same date may still be on screen as
  // unfinished typing, which the new text has to replace. The test comes before CanModify, so
  // picking the date already set asks for no modification.
  if (Date() == d && VarToStr(CurrentDisplayText()) == text) return;
  if (!CanModify()) return;
  // Value and text are set in separate steps; the lock holds back the change events until both are
  // done, and the Finally releases it on every way out.
  LockChangeEvents(true);
  Finally unlock{[&] { LockChangeEvents(false); }};
  SetEditValue(DateVariant(d));
  // The edit may have been freed while the value was being set; its text must not be touched then.
  if (IsFreed()) return;
  SetChangedSinceEnter(true);
  SetValidatedDisplayValue(Variant(text));
  SelectWholeText();
}

// ---- filter helper and unit start ---------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxDateEditPopupWindow)

TcxDateEditPopupWindow::TcxDateEditPopupWindow(TWinControl* owner_control)
    : TcxPopupEditPopupWindow(owner_control) {
  // Lets the window see keys before the control inside it that has the focus, which KeyDown below
  // depends on.
  SetKeyPreview(true);
}

// Tells which keys go on to the calendar even when another control in the popup has the focus:
// Alt+Up, Alt+Down, F4 without Alt, and Escape under the conditions below.
bool TcxDateEditPopupWindow::IsPopupKey(Word key, TShiftState shift) {
  switch (key) {
    case VK_ESCAPE: {
      TWinControl* active = ActiveControl();
      if (dynamic_cast<TcxButton*>(active)) return true;
      auto* time_edit = dynamic_cast<TcxTimeEdit*>(active);
      if (!time_edit) {
        // The focus usually sits in the time edit's inner text control, so the time edit has to be
        // found through it.
        if (auto* inner = dynamic_cast<TcxCustomInnerTextEdit*>(active))
          time_edit = dynamic_cast<TcxTimeEdit*>(inner->OwnerEdit());
      }
      return time_edit && !time_edit->ChangedSinceEnter();
    }
    case VK_UP:
    case VK_DOWN:
      return shift.Contains(ssAlt);
    case VK_F4:
      return !shift.Contains(ssAlt);
    default:
      return false;
  }
}

void TcxDateEditPopupWindow::KeyDown(Word& key, TShiftState shift) {
  // Enter and Escape belong to the control that has the focus inside the popup: the calendar
  // picks its day on Enter (or closes its month list on Escape first), the time edit resets
  // its text on Escape. Handing them to the edit's drop-down keys would close the popup
  // before the calendar sees them, dropping the picked day.
  if ((key == VK_RETURN || key == VK_ESCAPE) && !shift.Contains(ssAlt)) TcxCustomPopupWindow::KeyDown(key, shift);
  else TcxPopupEditPopupWindow::KeyDown(key, shift);
  // A key set to 0 has been used up by the inherited handling, which may also have freed the
  // window; neither case may go on to the calendar.
  if (IsFreed() || key == 0 || !IsPopupKey(key, shift)) return;
  if (auto* edit = dynamic_cast<TcxCustomDateEdit*>(OwnerControl()))
    if (TcxPopupCalendar* c = edit->Calendar()) {
      c->KeyDown(key, shift);
      // Marks the key as used, so that the focused control does not act on it a second time.
      key = 0;
    }
}

KORVAN_IMPLEMENT_CLASS(TcxFilterDateEditHelper)

TClass TcxFilterDateEditHelper::ValueEditClass() const { return TcxDateEdit::StaticClass(); }

void TcxFilterDateEditHelper::SupportedOperators(TcxCustomEditProperties* properties, TcxValueTypeClass,
                                                 TcxFilterControlOperators& operators, bool extended) const {
  // The base set without like and not like; extended, also the date periods.
  TcxFilterDropDownEditHelper::SupportedOperators(properties, nullptr, operators, extended);
  // Adds the operators numbered 15 to 36, both ends included, so these numbers have to stay in
  // step with the operator list.
  if (extended)
    for (TcxFilterControlOperator op = 15; op <= 36; ++op) operators.push_back(op);
}

void TcxFilterDateEditHelper::PrepareFilterProperties(TcxCustomEditProperties* properties,
                                                      TcxCustomEditProperties* source, bool keep_buttons) const {
  TcxFilterDropDownEditHelper::PrepareFilterProperties(properties, source, keep_buttons);
  auto* p = dynamic_cast<TcxCustomDateEditProperties*>(properties);
  if (!p) return;
  // These follow the inherited call so that they override whatever it copied from the source. The
  // setters also mark buttons and input kind as assigned, so the source's kind no longer decides
  // them. With deNull, a text that does not parse empties the filter value instead of raising an
  // error.
  p->SetDateButtons(TDateButtons{btnClear, btnToday});
  p->SetDateOnError(deNull);
  p->SetInputKind(ikRegExpr);
  p->SetSaveTime(true);
}

void InitializeCxCalendar() {
  InitUnit(
      "cxCalendar",
      [] {
        // The units this one builds on are started first; the time item created further down comes
        // from the time edit's unit.
        InitializeCxTimeEdit();
        InitializeCxPopupEdit();
        RegisterEditorClasses(
            TcxDateEdit::StaticClass(), TcxDateEditProperties::StaticClass(), TcxEditRepositoryDateItem::StaticClass(),
            LoadReplaceableResString(scxSEditRepositoryDateItem), TcxFilterDateEditHelper::StaticClass());
        // The default editors of date and time fields.
        TcxEditDBRegisteredRepositoryItems* registry = GetDefaultEditDBRepositoryItems();
        // One repository item serves the date, date-time and time-stamp fields, so a change to its
        // properties reaches the editors of all three types. Time fields get an item of their own.
        TcxEditRepositoryItem* date_item = DefaultEditRepository()->CreateItem(TcxEditRepositoryDateItem::StaticClass());
        for (TFieldType type : {ftDate, ftDateTime, ftTimeStamp}) registry->RegisterItem(type, -1, date_item);
        registry->RegisterItem(
            ftTime, -1, DefaultEditRepository()->CreateItem(TcxEditRepositoryTimeItem::StaticClass()));
      },
      [] {
        UnregisterEditorClasses(TcxDateEditProperties::StaticClass(), TcxFilterDateEditHelper::StaticClass());
      });
}

}  // namespace korvan
