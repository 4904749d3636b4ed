// The text edit control: its inner edit window, display and edit values, composition of typed,
// pasted and cut text, incremental search and moves through the lookup items.
#include <algorithm>
#include <memory>

#include "data/cxVariants.h"
#include "editors/cxTextEdit.h"
#include "foundation/cxContainer.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "user/WinUser.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"

namespace korvan {

// Keeps one text in step across the inner edit window, the edit value and the view info, which
// paints the text while the inner edit does not show it. SetTextValue and the paste path check a
// new text with AcceptDisplayText before InternalSetDisplayValue writes it, while
// SynchronizeDisplayValue goes the other way and builds the text from the stored value. With
// lookup data, typed characters search for an item by prefix and the arrow keys or wheel move the
// current key. The user-change mark decides whether a new text becomes the edit value at once or
// stays display text. Scope guards set flags and locks around these steps, and weak references
// cover base calls and events that may free the control.
KORVAN_IMPLEMENT_CLASS(TcxCustomTextEdit)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxTextEdit) {
  // The default given here has to agree with the value SetUpEditor assigns to beepOnEnter_.
  p.Bool("BeepOnEnter", &TcxCustomTextEdit::BeepOnEnter, &TcxCustomTextEdit::SetBeepOnEnter).Default(true);
  p.Enum("ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode, ImeModeTypeInfo()).Default(imDontCare);
  p.Str("ImeName", &TWinControl::ImeName, &TWinControl::SetImeName);
  p.Object("Properties", &TcxTextEdit::Properties, &TcxTextEdit::SetProperties,
           TcxTextEditProperties::StaticClass());
  p.Str("Text", &TControl::Text, &TControl::SetText);
}

TClass TcxCustomTextEditProperties::GetContainerClass() { return TcxTextEdit::StaticClass(); }

namespace {
// Whether a lookup move changed the key. Keys are any variants (Null, strings, arrays of
// several fields); a pair that cannot be compared counts as changed.
bool LookupKeyChanged(const Variant& key, const Variant& old_key) {
  try {
    return !VariantsCompareEqual(key, old_key);
  } catch (const Exception&) {
    return true;
  }
}

// Runs a step with a flag set, restoring it afterwards (also on an exception).
class TFlag {
 public:
  TFlag(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~TFlag() { flag_ = saved_; }

 private:
  // Refers to the caller's own variable, which must outlive the guard. Nested guards unwind in
  // reverse order, so the value before the outermost one comes back.
  bool& flag_;
  bool saved_;
};

// Sets the edit's user-change mark for one scope and puts the earlier mark back afterwards. The
// weak reference lets the destructor skip that step if a handler freed the edit inside the scope.
class TUserChange {
 public:
  TUserChange(TcxCustomEdit* edit, bool value) : edit_(edit), saved_(edit->UserChange()) {
    edit_->SetUserChange(value);
  }
  ~TUserChange() {
    if (edit_) edit_->SetUserChange(saved_);
  }

 private:
  TWeakRef<TcxCustomEdit> edit_;
  bool saved_;
};

// Pairs each LockValueAssignment(true) with its release on every way out of the scope, exceptions
// included, unless the edit is gone by then.
class TValueAssignment {
 public:
  explicit TValueAssignment(TcxCustomEdit* edit) : edit_(edit) { edit_->LockValueAssignment(true); }
  ~TValueAssignment() {
    if (edit_) edit_->LockValueAssignment(false);
  }

 private:
  TWeakRef<TcxCustomEdit> edit_;
};

// Brackets a write with a push and a pop of the modified state, for text or values that are set by
// the control itself rather than typed.
class TModifiedState {
 public:
  explicit TModifiedState(TcxCustomEdit* edit) : edit_(edit) { edit_->PushModifiedState(); }
  ~TModifiedState() {
    if (edit_) edit_->PopModifiedState();
  }

 private:
  TWeakRef<TcxCustomEdit> edit_;
};

// Counts characters, not bytes, since DecodeUtf8 moves i past one whole character. Selection
// positions in the inner edit are in characters while String is indexed by bytes: "añb" has 4
// bytes but 3 characters.
Integer CharLength(const String& text) {
  Integer n = 0;
  for (size_t i = 0; i < text.size(); ++n) DecodeUtf8(text, i);
  return n;
}
// The byte offset of a character position (clamped to the text).
size_t ByteOffset(const String& text, Integer chars) {
  size_t i = 0;
  // For "añb" a position of 2 gives byte 3, as ñ takes two bytes. A position beyond the end gives
  // text.size(), and zero or a negative one gives 0.
  for (Integer n = 0; n < chars && i < text.size(); ++n) DecodeUtf8(text, i);
  return i;
}
}  // namespace

// ---- life ------------------------------------------------------------------------------------------

TcxCustomTextEdit::TcxCustomTextEdit(TComponent* owner, bool in_place, TClass properties_class,
                                     TClass inner_edit_class)
    : TcxCustomEdit(owner, in_place, properties_class),
      innerEditClass_(inner_edit_class ? inner_edit_class : TcxCustomInnerTextEdit::StaticClass()) {
  InitializeCxTextEdit();
  // Runs while no derived part of the object exists yet, so virtual calls made inside it reach
  // this class's overrides at most.
  SetUpEditor();
}

// Order matters here: the inner edit comes first, then its events, then the lookup data, and the
// properties are applied last because they write to all of these.
void TcxCustomTextEdit::SetUpEditor() {
  inner_ = static_cast<TcxCustomInnerTextEdit*>(GetInnerEditClass()->Create(this));
  innerEdit_ = inner_->GetInnerEdit();
  innerEdit_->SetChangeEvent([this](TObject*) { DataChanged(); });
  inner_->SetParentShowHint(false);
  SetInnerControl(inner_);
  innerEdit_->SetParentControl(this);
  beepOnEnter_ = true;
  findSelection_ = false;
  inner_->SetColor(clWindow);
  innerEdit_->SetOnSelChange([this](TObject* sender) { InnerSelectionChanged(sender); });
  SetBounds(Left(), Top(), 121, 21);
  // Properties that name no lookup class leave lookupData_ null, which is why later code asks
  // UsesLookupData or tests the pointer before using it.
  if (TClass lookup_class = TextProperties()->GetLookupDataClass()) {
    lookupData_.reset(static_cast<TcxCustomTextEditLookupData*>(lookup_class->Create(this)));
    lookupData_->SetSelectItemEvent([this](TObject* sender) { LookupItemSelected(sender); });
  }
  // Paired with UnregisterListener in the destructor, so that the controller does not keep a
  // pointer to a destroyed edit.
  GlobalFormatController()->RegisterListener(this);
  // Has to follow the creation of the inner edit, as PropertiesChanged only calls the base while
  // inner_ is null.
  PropertiesChanged(GetEffectiveProperties());
}

TcxCustomTextEdit::~TcxCustomTextEdit() {
  // Set before anything is torn down: GetText, the text messages and the refresh methods test it
  // and then stay away from the inner edit.
  destroying_ = true;
  // Keeps a copy so that GetText and WM_GETTEXT can still answer while the window is being taken
  // down.
  if (inner_) savedText_ = inner_->Text();
  if (auto* fc = GlobalFormatController()) fc->UnregisterListener(this);
  lookupData_.reset();
  if (inner_) {
    inner_->OnChange = nullptr;
    inner_->OnSelChange = nullptr;
  }
  SetInnerControl(nullptr);
  innerEdit_ = nullptr;
  inner_ = nullptr;  // freed as an owned component
}

void TcxCustomTextEdit::Loaded() {
  TcxCustomEdit::Loaded();
  RefreshStateAtCursor(false);
}

String TcxCustomTextEdit::GetText() const {
  return inner_ && !destroying_ ? inner_->Text() : savedText_;
}

void TcxCustomTextEdit::SetTextValue(const String& value) {
  // Without an inner edit the text is parked in savedText_, the same place GetText reads from in
  // that state.
  if (!inner_) {
    savedText_ = value;
    return;
  }
  TrySetDisplayText(value);
}

// ---- properties ------------------------------------------------------------------------------------

void TcxCustomTextEdit::FormatChanged() {
  GetEffectiveProperties()->NotifyPropertiesChanged();
  SynchronizeDisplayValue();
}

// Passes the properties on to the inner edit and then brings text and value back into line. The
// lookup data is refreshed first, so that the later check of the text works with the new items.
void TcxCustomTextEdit::PropertiesChanged(TcxCustomEditProperties* properties) {
  if (!inner_ || destroying_) {
    TcxCustomEdit::PropertiesChanged(properties);
    return;
  }
  auto* text_properties = static_cast<TcxCustomTextEditProperties*>(properties);
  const TAlignment horz = text_properties->Alignment()->Horz();
  if (UsesLookupData()) {
    lookupData_->RefreshFromProperties();
    // DoEditKeyPress sets lookupTextChange_ when a typed character or Backspace starts a search.
    // The text then comes from that search, so the lookup data is not synchronized with it here.
    if (!lookupTextChange_) lookupData_->SyncWithEditText();
  }
  if (!IsInnerEditShown()) RefreshDisplayText();
  SetImeMode(text_properties->ImeMode());
  SetImeName(text_properties->ImeName());
  innerEdit_->SetAlignment(horz);
  // An in-place edit always gets automatic selection switched off, whatever its properties say.
  innerEdit_->SetAutoSelect(text_properties->AutoSelect() && !InPlace());
  innerEdit_->SetCharCase(text_properties->CharCase());
  innerEdit_->SetEchoMode(text_properties->EchoMode());
  innerEdit_->SetHideSelection(text_properties->HideSelection());
  innerEdit_->SetImeMode(text_properties->ImeMode());
  innerEdit_->SetImeName(text_properties->ImeName());
  innerEdit_->SetMaxLength(text_properties->MaxLength());
  innerEdit_->SetOEMConvert(text_properties->OEMConvert());
  innerEdit_->SetPasswordChar(text_properties->PasswordChar());
  innerEdit_->SetReadOnlyState(text_properties->ReadOnly());
  // The range and lookup checks wait until the inner edit has its new case, length and read-only
  // settings, and the display is refreshed after both.
  CheckRangeOnPropertiesChange();
  ReconcileTextWithLookup();
  RefreshDisplayText();
  TcxCustomEdit::PropertiesChanged(properties);
  if (inner_ && inner_->HandleAllocated()) inner_->Invalidate();
}

void TcxCustomTextEdit::CheckRangeOnPropertiesChange() {
  TcxCustomTextEditProperties* properties = EffectiveTextProperties();
  // Outside design mode, a number the user has changed since entering is left alone, so a
  // half-typed value is not checked against the new range.
  if ((ComponentState().Contains(csDesigning) || !ChangedSinceEnter()) && properties->HasNumericValue() &&
      !IsInnerEditUnavailable() && properties->HasValueRange())
    ValueRangeChanged();
}

// Decides what happens to the shown text after the properties changed. Text the user has edited is
// kept where the editing style allows it, and other text is taken again from the stored value.
void TcxCustomTextEdit::ReconcileTextWithLookup() {
  if (IsInnerEditUnavailable()) return;
  TcxCustomTextEditProperties* properties = EffectiveTextProperties();
  switch (properties->GetEditingStyle()) {
    case tesFreeText:
    case tesNoTyping:
      // These two styles do not need the text to match an item here, so the data binding simply
      // refreshes an edit the user has not touched.
      if (!ChangedSinceEnter()) DataBinding()->SynchronizeEditor();
      break;
    default: {
      // Untouched or already validated text can be rebuilt from the value, but only if there is a
      // place where the value is stored. Otherwise the shown text itself has to pass the check
      // below.
      if ((!ChangedSinceEnter() || Validated()) && !HasNoDataStorage()) {
        SynchronizeDisplayValue();
        break;
      }
      Variant text(VarToStr(CurrentDisplayText()));
      if (!properties->AcceptDisplayText(text, true)) {
        {
          TModifiedState state(this);
          DataBinding()->SetDisplayValue(Variant(String()));
        }
        // The edit value follows the cleared text only if the user has changed nothing. After a
        // user change it keeps its old content.
        if (!ChangedSinceEnter()) UpdateEditValueFromDisplay();
      }
      break;
    }
  }
}

// An in-place edit is never counted as lacking storage. For a stand-alone edit the default values
// provider decides.
bool TcxCustomTextEdit::HasNoDataStorage() {
  return !InPlace() && !DataBinding()->GetDefaultValuesProvider()->IsDataStorage();
}

// ---- inner edit ------------------------------------------------------------------------------------

Integer TcxCustomTextEdit::InnerEditTextHeight() {
  // Measures a fixed sample with a tall letter and a descender, so the height depends on the font
  // alone and the inner edit does not shift as the text changes.
  return MeasureTextHeightInFont(inner_->Font(), "Wg");
}

void TcxCustomTextEdit::ApplyStyleToInnerEdit() {
  if (!inner_ || destroying_) return;
  TcxCustomEditViewInfo* view_info = GetEditViewInfo();
  if (!view_info) return;
  // Bounds stay locked while colour and font are assigned, and the Finally releases the lock even
  // if an assignment throws.
  innerEdit_->LockBoundsChanges(true);
  {
    Finally unlock{[&] { innerEdit_->LockBoundsChanges(false); }};
    inner_->SetColor(view_info->FillColor);
    // The font the view info paints with, so that both put the text on the same pixels.
    inner_->Font()->Assign(view_info->Font ? view_info->Font : StyleForCurrentState()->DisplayFont());
    // Has to come after Assign, which copies the colour of the source font as well.
    inner_->Font()->SetColor(view_info->TextColor);
  }
}

void TcxCustomTextEdit::AlignInnerControl() {
  // The flag is set while AdjustInnerEditPosition moves the inner edit. An alignment caused by
  // that move goes to the base alone and does not start a second placement.
  if (!inner_ || inAdjustInnerEditPosition_) {
    TcxCustomEdit::AlignInnerControl();
    return;
  }
  // The auto size step of the base first, then the inner edit's own placement.
  if (HandleAllocated() && !InDestruction()) {
    Integer width = Width(), height = Height();
    CalculateAutoSize(width, height);
    // Called only for a real difference, so a size that is already right does not set off another
    // round of alignment.
    if (width != Width() || height != Height()) SetBounds(Left(), Top(), width, height);
  }
  AdjustInnerEditPosition();
}

// Places the inner edit as a strip one text line high inside the client area, moved by the insets
// of the view data and by the vertical alignment.
void TcxCustomTextEdit::AdjustInnerEditPosition() {
  if (!inner_ || inAdjustInnerEditPosition_) return;
  TFlag guard(inAdjustInnerEditPosition_, true);
  const Integer h = InnerEditTextHeight();
  const TRect r = GetEditViewInfo() ? GetEditViewInfo()->ClientArea : ClientRect();
  // Created only to ask for the insets and freed on return.
  std::unique_ptr<TcxCustomEditViewData> data(GetEffectiveProperties()->CreateViewData(
      dynamic_cast<TcxCustomEditStyle*>(StyleForCurrentState()), InPlace()));
  TRect insets;
  if (auto* text_data = dynamic_cast<TcxCustomTextEditViewData*>(data.get()))
    text_data->GetTextInsets(insets);
  Integer y;
  switch (GetEffectiveProperties()->Alignment()->Vert()) {
    case taBottomJustify: y = r.Bottom - h - insets.Bottom; break;
    // With an area from 0 to 21, a text height of 13 and insets of 2 above and below, this gives 2
    // + (21 - 13 - 2 - 2) / 2 = 4, so the text covers 4 to 17.
    case taVCenter: y = r.Top + insets.Top + (r.Bottom - r.Top - h - insets.Top - insets.Bottom) / 2; break;
    default: y = r.Top + insets.Top; break;
  }
  // Text taller than the area would start above it: a height of 30 in the same area gives 2 +
  // (-13) / 2 = -4, which is raised to the top inset of 2.
  y = std::max(y, r.Top + insets.Top);
  const TRect bounds(r.Left + insets.Left, y, r.Right - insets.Right + 1, y + h);
  if (inner_->BoundsRect() != bounds) inner_->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}

bool TcxCustomTextEdit::RefreshState(const TPoint& p, Integer button, TShiftState shift, bool is_mouse_event) {
  if (!HandleAllocated() || destroying_) return false;
  // The base refresh may end with this control freed, so nothing of it is touched afterwards until
  // the weak reference and IsFreed have been checked.
  TWeakRef<TcxCustomTextEdit> self(this);
  const bool result = TcxCustomEdit::RefreshState(p, button, shift, is_mouse_event);
  if (!self || IsFreed()) return false;
  if (result) ApplyStyleToInnerEdit();
  // Double buffering stays off: the double-buffered paint draws the container's frame
  // thicker than the direct one, so the frame would change with the focus.
  // The view info paints the text whenever the inner edit does not show it.
  if (TcxCustomTextEditViewInfo* vi = GetTextEditViewInfo()) {
    vi->InnerEditShowsText = IsInnerEditShown();
    vi->Text = VarToStr(CurrentDisplayText());
    EffectiveTextProperties()->AdjustDisplayText(vi->Text);
    // Drops the prepared text layout, as it may belong to the previous text.
    vi->TextOutData.Prepared = false;
  }
  if (inner_) {
    // Comes after the view info is up to date, because the client area used for the placement is
    // read from it.
    AdjustInnerEditPosition();
    UpdateInnerRegion();
  }
  UpdateFindSelectionDisplay();
  return result;
}

void TcxCustomTextEdit::ChildVisibleRegion(const TRect& area, TControl* child,
                                           TcxContainerInnerControlBounds& bounds) {
  TcxCustomEdit::ChildVisibleRegion(area, child, bounds);
  // An inner edit that does not show the text paints nothing (the view info paints it), yet
  // keeps the focus and the caret.
  if (child && child == inner_ && !IsInnerEditShown()) {
    bounds.IsEmpty = false;
    bounds.Rect = TRect();
  }
}

void TcxCustomTextEdit::UpdateInnerRegion() {
  if (!inner_ || !inner_->HandleAllocated() || destroying_) return;
  TRect area = ClientRect();
  AdjustClientRect(area);
  TcxContainerInnerControlBounds bounds;
  ChildVisibleRegion(area, inner_, bounds);
  // The region last applied is remembered in innerRegion_, so the window region is set again only
  // when it differs.
  if (bounds == innerRegion_) return;
  innerRegion_ = bounds;
  InnerRegionOf(inner_, bounds);
}

// Decides who draws the text, the inner edit or the view info. A right-aligned free text edit, for
// example, is painted by the view info until it gets the focus, while a left-aligned one shows its
// inner edit all the time outside the designer.
bool TcxCustomTextEdit::IsInnerEditShown() {
  if (!inner_ || destroying_) return false;
  const TcxTextEditingStyle style = EffectiveTextProperties()->GetEditingStyle();
  if (style != tesFreeText && style != tesListOrText) return false;
  if (ComponentState().Contains(csDesigning)) return false;
  return HasFocusInForm() || GetEffectiveProperties()->Alignment()->Horz() == taLeftJustify;
}

// Delivers the focus message that InnerEditMessage intercepts while the edit is hooked. The hook
// flag is cleared first so that the message gets past it.
void TcxCustomTextEdit::UnhookInnerEdit() {
  innerHooked_ = false;
  if (!inner_ || !inner_->HandleAllocated()) return;
  const bool saved = inner_->AutoSelect();
  // Switched off for this one message so that the late focus does not select the whole text, and
  // restored even if the send throws.
  inner_->SetAutoSelect(false);
  {
    Finally restore{[&] { inner_->SetAutoSelect(saved); }};
    SendMessage(inner_->Handle(), WM_SETFOCUS, 0, 0);
  }
}

void TcxCustomTextEdit::HookInnerEdit() { innerHooked_ = true; }

bool TcxCustomTextEdit::InnerEditMessage(TMessage& m) {
  // While hooked, focus is reduced to the automatic selection and the result is true. Every other
  // message gets false.
  if (innerHooked_ && m.Msg == WM_SETFOCUS) {
    if (inner_->AutoSelect()) inner_->SelectAll();
    return true;
  }
  return false;
}

Integer TcxCustomTextEdit::GetCaretCharIndex() { return inner_ ? CaretCharIndex(inner_) : 0; }

// ---- messages ----------------------------------------------------------------------------------------

void TcxCustomTextEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_CLEAR: {
      TUserChange scope(this, true);
      // A read-only edit, or one without data, leaves its text as it is. The message ends here in
      // either case.
      if (!EffectiveTextProperties()->ReadOnly() && DataBinding()->HasDataAvailable()) ClearSelectionText();
      return;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(m.LParam);
      const Integer size = Integer(m.WParam);
      // A buffer without room for the closing zero gets nothing written at all.
      if (size < 1 || !buffer) {
        m.Result = 0;
        return;
      }
      String text;
      if (!destroying_)
        TextForGetText(text);
      else
        text = savedText_;
      // At most size - 1 bytes, never a split character.
      size_t n = 0;
      for (size_t i = 0; i < text.size();) {
        size_t next = i;
        DecodeUtf8(text, next);
        // With a buffer of 4 bytes and the text "abé", which also takes 4, the third character
        // would end at byte 4 while only 3 are free. So "ab" is copied and the result is 2.
        if (next > size_t(size - 1)) break;
        i = n = next;
      }
      std::copy(text.begin(), text.begin() + ptrdiff_t(n), buffer);
      buffer[n] = '\0';
      m.Result = NativeInt(n);
      return;
    }
    case WM_GETTEXTLENGTH: {
      String text;
      if (!destroying_)
        TextForGetText(text);
      else
        text = savedText_;
      // Counts bytes without the closing zero, the same unit WM_GETTEXT reports, so a caller can
      // size its buffer as this result plus one.
      m.Result = NativeInt(text.size());
      return;
    }
    case WM_SETTEXT: {
      // A WM_SETTEXT that arrives while one is being applied goes to the base, which stops the two
      // from calling each other without end.
      if (inSetText_) break;
      TFlag guard(inSetText_, true);
      const String text = m.LParam ? String(reinterpret_cast<const char*>(m.LParam)) : String();
      m.Result = ApplyWindowText(text) ? 1 : 0;
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A press over the inner edit (an in-place activation by the mouse sends it here) places
      // the caret there.
      const TPoint p(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
      if (inner_ && inner_->HandleAllocated() && inner_->Visible() && inner_->BoundsRect().Contains(p)) {
        // Mouse positions arrive relative to this control. With the inner edit at (3, 4), a press
        // at (10, 8) is passed on as (7, 4).
        const TPoint local(p.X - inner_->Left(), p.Y - inner_->Top());
        m.Result = SendMessage(inner_->Handle(), m.Msg, m.WParam, MAKELPARAM(WORD(local.X), WORD(local.Y)));
        return;
      }
      break;
    }
    default: break;
  }
  TcxCustomEdit::WndProc(m);
}

void TcxCustomTextEdit::TextForGetText(String& text) { text = VarToStr(CurrentDisplayText()); }

// ---- display and edit values ---------------------------------------------------------------------

Variant TcxCustomTextEdit::CurrentDisplayText() { return Variant(inner_ ? inner_->Text() : String()); }

// Writes straight to the inner edit with no check of its own, so the caller must hand over a text
// that is already acceptable.
void TcxCustomTextEdit::SetValidatedDisplayValue(const Variant& value) {
  if (innerEdit_) innerEdit_->SetTextValue(value);
}

void TcxCustomTextEdit::InternalSetDisplayValue(const Variant& value) {
  DataBinding()->SetDisplayValue(value);
  // A change by the program becomes the edit value at once and counts as unmodified. A change by
  // the user stays display text here and its conversion is left for later.
  if (!UserChange()) {
    ResetFindSelection();
    UpdateEditValueFromDisplay();
    SetModifiedFlag(false);
  }
}

void TcxCustomTextEdit::SetDisplayValue(const Variant& value) {
  TcxCustomTextEditProperties* properties = EffectiveTextProperties();
  // Only free text can hold something that matches no item. The handlers hear of such a text
  // before it is set.
  if (properties->GetEditingStyle() == tesFreeText && UsesLookupData() && !lookupData_->IsItemText(VarToStr(value)))
    FireNewLookupDisplayText(VarToStr(value));
  TcxCustomEdit::SetDisplayValue(value);
}

// Returns false with the text untouched if the properties refuse it or if a user change is not
// allowed. The variant is written, not the argument, since the check may have adjusted it.
bool TcxCustomTextEdit::TrySetDisplayText(const String& text) {
  Variant value(text);
  if (!EffectiveTextProperties()->AcceptDisplayText(value, InEditingMode())) return false;
  if (UserChange() && !CanModify()) return false;
  InternalSetDisplayValue(value);
  return true;
}

void TcxCustomTextEdit::UpdateEditValueFromDisplay() {
  Variant value;
  DisplayToEditValue(CurrentDisplayText(), value, InEditingMode());
  // Stored without another round through the display text; the base compares, marks and
  // tells the changes.
  TFlag flag(updatingEditValue_, true);
  // SynchronizeDisplayValue returns at once while updatingEditValue_ is set, so the text keeps the
  // form in which it was entered.
  InternalSetEditValue(value, true);
}

// Builds the shown text from the stored value, the reverse of UpdateEditValueFromDisplay.
void TcxCustomTextEdit::SynchronizeDisplayValue() {
  if (!inner_ || destroying_ || updatingEditValue_) return;
  TcxCustomTextEditProperties* properties = EffectiveTextProperties();
  Variant display;
  Variant value = ReadEditValue();
  if (properties->CanValidate()) {
    // A valid value is formatted for display. An invalid one shows as empty while the edit has the
    // focus, and otherwise as its plain text, so that the user can see what is stored.
    if (properties->IsEditValueValid(value, InEditingMode()) || Focused()) {
      Variant v = ReadEditValue();
      if (properties->IsEditValueValid(v, InEditingMode()))
        PrepareDisplayValue(ReadEditValue(), display, InEditingMode());
      else
        display = Variant(String());
    } else {
      try {
        display = Variant(VarToStr(ReadEditValue()));
      } catch (const EVariantError&) {
        // Some variants have no text form, such as an array of several key fields, and these are
        // shown as empty.
        display = Variant(String());
      }
    }
  } else {
    PrepareDisplayValue(ReadEditValue(), display, InEditingMode());
  }
  {
    TModifiedState state(this);
    // DataChanged hands this flag to UsesThousandSeparators, which can thus tell a text coming
    // from the value from one being typed.
    TFlag flag(synchronizingDisplay_, true);
    DataBinding()->SetDisplayValue(display);
  }
  ResetFindSelection();
  RefreshDisplayText();
}

void TcxCustomTextEdit::RefreshDisplayText() {
  if (TcxCustomTextEditViewInfo* vi = GetTextEditViewInfo()) {
    vi->Text = VarToStr(CurrentDisplayText());
    EffectiveTextProperties()->AdjustDisplayText(vi->Text);
    vi->TextOutData.Prepared = false;
    vi->InnerEditShowsText = IsInnerEditShown();
  }
  // The view info has its new text even before a window exists. Only the painting below needs the
  // handle.
  if (!HandleAllocated()) return;
  RefreshStateAtCursor(false);
  UpdateFindSelectionDisplay();
  // FALSE keeps the old background from being erased first, which avoids flicker.
  InvalidateRect(Handle(), nullptr, FALSE);
}

void TcxCustomTextEdit::UpdateFindSelectionDisplay() {
  TcxCustomTextEditViewInfo* vi = GetTextEditViewInfo();
  if (!vi) return;
  TcxCustomTextEditProperties* properties = EffectiveTextProperties();
  const TcxTextEditingStyle style = properties->GetEditingStyle();
  if (style != tesListOnly && style != tesNoTyping) return;
  // Cleared before the early return, so that no highlight from an earlier search is left behind.
  vi->SelStart = vi->SelLength = 0;
  if (style == tesNoTyping || !findSelection_ || !properties->HighlightFixedListMatch()) return;
  const Integer length = CharLength(vi->Text);
  // If "Gr" has matched "Green", the inner edit selects the 3 characters of the tail. A text
  // painted as selected gets the first 5 - 3 = 2 characters in swapped colours, while otherwise
  // the tail from position 2 is highlighted. Either way the typed part stands out from the rest.
  if (vi->PaintsAsSelection) {
    vi->SelStart = 0;
    vi->SelLength = length - innerEdit_->GetSelLength();
    vi->SelBackgroundColor = clHighlightText;
    vi->SelTextColor = clHighlight;
  } else {
    vi->SelStart = innerEdit_->GetSelStart();
    vi->SelLength = innerEdit_->GetSelLength();
    vi->SelBackgroundColor = clHighlight;
    vi->SelTextColor = clHighlightText;
  }
}

void TcxCustomTextEdit::DataChanged() {
  // Change events are held back until the base handling and the regrouping of digits are both
  // done, so the two steps do not each raise their own.
  LockChangeEvents(true);
  {
    Finally unlock{[&] { LockChangeEvents(false); }};
    TcxCustomEdit::DataChanged();
    // An inner edit that shows the text repaints itself, so the view info needs the new text only
    // in the other case.
    if (TcxCustomTextEditViewInfo* vi = GetTextEditViewInfo(); !vi || !vi->InnerEditShowsText) RefreshDisplayText();
    TcxCustomTextEditProperties* properties = EffectiveTextProperties();
    if (Focused() && properties->HasNumericValue() && properties->UsesThousandSeparators(synchronizingDisplay_))
      ReformatThousandSeparators();
  }
}

// Regroups the digits during typing and keeps the caret behind the same digit. The caret is
// remembered as the number of non-separator characters before it.
void TcxCustomTextEdit::ReformatThousandSeparators() {
  String text = VarToStr(CurrentDisplayText());
  AddThousandSeparators(text);
  String plain = text;
  RemoveThousandSeparators(plain);
  double unused;
  // Text that is not yet a number, such as a lone minus sign, stays exactly as typed.
  if (!TryStrToFloat(plain, unused)) return;
  const char separator = FormatSettings.ThousandSeparator;
  const String old = VarToStr(CurrentDisplayText());
  const size_t caret_bytes = ByteOffset(old, innerEdit_->GetSelStart());
  Integer n = 0;
  for (size_t i = 0; i < caret_bytes; ++i)
    if (old[i] != separator) ++n;
  // Writing the text raises another change, which leads back here. That second pass finds nothing
  // left to regroup and ends at this line.
  if (text == old) return;
  SetValidatedDisplayValue(Variant(text));
  if (n == 0) return;
  Integer seen = 0, pos = 0;
  // With a comma as separator, "1234" becomes "1,234". A caret behind the 2 has n = 2, and the
  // loop passes "1,2" and stops at position 3, again behind the 2.
  for (size_t i = 0; i < text.size() && seen < n; ++i, ++pos)
    if (text[i] != separator) ++seen;
  innerEdit_->SetSelStart(pos);
}

TcxEditSizeProperties TcxCustomTextEdit::GetEditSizeProperties() { return {-1, 1, -1}; }

bool TcxCustomTextEdit::CanModifyEdit() { return EffectiveTextProperties()->GetEditingStyle() != tesNoTyping; }

bool TcxCustomTextEdit::AcceptsChar(char32_t c) {
  return TcxCustomEdit::AcceptsChar(c) || EffectiveTextProperties()->IsExtraValidChar(c);
}

// Besides printable characters these are Backspace (8), Ctrl+V (22) and Ctrl+X (24). Ctrl+C (3) is
// left out because copying changes no text.
bool TcxCustomTextEdit::IsEditingChar(char32_t c) { return c == 8 || c == 22 || c == 24 || c >= 32; }

bool TcxCustomTextEdit::IsEditingKey(Word key, TShiftState shift) {
  if (TcxCustomEdit::IsEditingKey(key, shift) || key == VK_DELETE) return true;
  // The page and arrow keys count as editing only where they would really move to another item,
  // which needs a non-empty list and a closed popup. Arrows with Alt are excluded.
  if (UsesLookupData() && !lookupData_->HasNoItems() && CanNavigateLookupItems(false) && !IsPopupOpen()) {
    if (key == VK_PRIOR || key == VK_NEXT) return true;
    if ((key == VK_UP || key == VK_DOWN) && !shift.Contains(ssAlt)) return true;
  }
  return false;
}

void TcxCustomTextEdit::FireNewLookupDisplayText(const String& text) {
  if (TextProperties()->OnNewLookupDisplayText) TextProperties()->OnNewLookupDisplayText(this, text);
  // With a repository item the effective properties are told as well as the edit's own, so two
  // handlers can run for one text.
  if (RepositoryItem())
    if (auto* p = EffectiveTextProperties(); p->OnNewLookupDisplayText) p->OnNewLookupDisplayText(this, text);
}

// ---- selection ---------------------------------------------------------------------------------------

Integer TcxCustomTextEdit::SelStart() {
  const TcxTextEditingStyle style = EffectiveTextProperties()->GetEditingStyle();
  if (!innerEdit_ || style == tesNoTyping || (style == tesListOnly && !findSelection_)) return 0;
  return innerEdit_->GetSelStart();
}

Integer TcxCustomTextEdit::SelLength() {
  const TcxTextEditingStyle style = EffectiveTextProperties()->GetEditingStyle();
  if (!innerEdit_ || style == tesNoTyping || (style == tesListOnly && !findSelection_)) return 0;
  return innerEdit_->GetSelLength();
}

void TcxCustomTextEdit::SetSelStart(Integer value) {
  if (innerEdit_ && EffectiveTextProperties()->GetEditingStyle() != tesNoTyping) innerEdit_->SetSelStart(value);
}

void TcxCustomTextEdit::SetSelLength(Integer value) {
  if (innerEdit_ && EffectiveTextProperties()->GetEditingStyle() != tesNoTyping) innerEdit_->SetSelLength(value);
}

void TcxCustomTextEdit::SelectWholeText() {
  if (innerEdit_) innerEdit_->SelectAll();
}

void TcxCustomTextEdit::SetFindSelection(bool value) {
  // Without a window the flag is left unchanged. IncrementalSearch therefore sets findSelection_
  // directly and refreshes the display itself.
  if (!HandleAllocated() || findSelection_ == value) return;
  findSelection_ = value;
  RefreshDisplayText();
}

void TcxCustomTextEdit::ResetFindSelection() {
  if (UsesLookupData()) SetFindSelection(false);
}

void TcxCustomTextEdit::DoExit() {
  TWeakRef<TcxCustomTextEdit> self(this);
  TcxCustomEdit::DoExit();
  // The base exit can run handlers that free the control, hence the check before the highlight is
  // dropped.
  if (self && !IsFreed()) SetFindSelection(false);
}

void TcxCustomTextEdit::KeyPress(char32_t& key) {
  // Escape (27) with the popup already closed ends the pending state before the base handles the
  // key.
  if (key == 27 && closeKeyPending_ && !IsPopupOpen()) closeKeyPending_ = false;
  TcxCustomEdit::KeyPress(key);
}

// ---- composition -------------------------------------------------------------------------------------

bool TcxCustomTextEdit::ComposeInsertedText(const String& input, String& new_text, Integer& new_caret) {
  // Works out what the whole text would be with the selection replaced, but writes nothing. On
  // failure new_text is empty and the caller is expected to leave the edit alone.
  new_text.clear();
  // Input ends at its first zero character. Without one, find returns npos and the whole input is
  // taken.
  const String text = input.substr(0, input.find('\0'));
  TcxCustomTextEditProperties* properties = EffectiveTextProperties();
  const TcxTextEditingStyle style = properties->GetEditingStyle();
  if (UserChange() && style == tesNoTyping) return false;
  // These styles know no partial replacement, so the whole text is selected and a new entry
  // replaces all of it.
  if (style == tesListOnly || style == tesNoTyping) SelectWholeText();
  const String current = VarToStr(CurrentDisplayText());
  const Integer sel_start = innerEdit_ ? innerEdit_->GetSelStart() : 0;
  const Integer sel_length = innerEdit_ ? innerEdit_->GetSelLength() : 0;
  const String before = current.substr(0, ByteOffset(current, sel_start));
  const String after = current.substr(ByteOffset(current, sel_start + sel_length));
  const Integer max_length = properties->MaxLength();
  // The length limit cuts only what a user enters as free text. Text set by the program, or
  // matched against a list, is not shortened here.
  if (!UserChange() || style != tesFreeText || max_length <= 0) {
    new_text = style == tesListOnly ? text : before + text + after;
    new_caret = sel_start + CharLength(text);
  } else {
    String head = before + text;
    // With "abcdef", the caret at 3, the input "XYZ" and a limit of 8, head is "abcXYZ", the caret
    // goes to 6 and the text becomes "abcXYZde".
    new_caret = std::min(CharLength(head), max_length);
    // Happens only when the insertion point already lies beyond the limit, for example at 6 with a
    // limit of 4. The input is then refused, as it could only cut existing text.
    if (new_caret < sel_start) {
      new_text.clear();
      return false;
    }
    new_text = (head + after).substr(0, ByteOffset(head + after, max_length));
  }
  Variant value(new_text);
  if (!properties->AcceptDisplayText(value, InEditingMode())) {
    new_text.clear();
    return false;
  }
  if (UserChange() && !CanModify()) {
    new_text.clear();
    return false;
  }
  // Read back from the variant, because the check may have changed the text while accepting it.
  new_text = VarToStr(value);
  return true;
}

void TcxCustomTextEdit::ReplaceSelection(const String& text) {
  // Counts as a user change only with the focus. Without it, InternalSetDisplayValue turns the new
  // text into the edit value straight away.
  TUserChange scope(this, Focused());
  String new_text;
  Integer caret = 0;
  if (!ComposeInsertedText(text, new_text, caret)) return;
  InternalSetDisplayValue(Variant(new_text));
  SetSelStart(caret);
}

void TcxCustomTextEdit::ClearSelectionText() {
  if (!innerEdit_ || innerEdit_->GetSelLength() == 0) return;
  TUserChange scope(this, Focused());
  const String current = VarToStr(CurrentDisplayText());
  const Integer start = innerEdit_->GetSelStart();
  const String rest = current.substr(0, ByteOffset(current, start)) +
                      current.substr(ByteOffset(current, start + innerEdit_->GetSelLength()));
  // Removing 3 characters from position 1 of "Hello" leaves "Ho" with the caret at 1. If the
  // shorter text is refused, both text and caret stay as they were.
  if (TrySetDisplayText(rest)) SetSelStart(start);
}

void TcxCustomTextEdit::CopyTextOut() {
  const TcxTextEditingStyle style = EffectiveTextProperties()->GetEditingStyle();
  // A fixed-list text is copied as a whole, since the user cannot select part of it.
  if (style == tesListOnly || style == tesNoTyping) SelectWholeText();
  if (innerEdit_ && innerEdit_->GetSelLength() > 0) innerEdit_->CopyToClipboard();
}

void TcxCustomTextEdit::CutToClipboard() {
  if (!innerEdit_ || innerEdit_->GetSelLength() == 0) return;
  if (Focused()) {
    TUserChange scope(this, true);
    String new_text;
    Integer caret = 0;
    // The composition serves only as a test whether the shortened text would be accepted. The
    // window's own cut then copies and removes the selection.
    if (ComposeInsertedText("", new_text, caret)) innerEdit_->CallEditWndProc(WM_CUT, 0, 0);
  } else {
    // Copying has to come first, because replacing the selection removes the text it would copy.
    innerEdit_->CopyToClipboard();
    ReplaceSelection("");
  }
}

void TcxCustomTextEdit::PasteFromClipboard() {
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  String text = Clipboard()->AsText();
  // Pasting and typing share one rule: the composed text is what the edit shows, the same
  // whether focused or not; a line break ends the pasted text.
  const size_t line_break = text.find_first_of("\r\n");
  if (line_break != String::npos) text.resize(line_break);
  // An outer user-change mark stays in force even when the edit does not have the focus.
  TUserChange scope(this, UserChange() || Focused());
  String new_text;
  Integer caret = 0;
  if (!ComposeInsertedText(text, new_text, caret)) return;
  InternalSetDisplayValue(Variant(new_text));
  SetSelStart(caret);
}

// ---- keys --------------------------------------------------------------------------------------------

void TcxCustomTextEdit::MoveLookup(Integer direction) {
  // Read before the move, as the only way to tell afterwards whether it led anywhere. Callers must
  // have checked that lookup data is in use.
  const Variant old_key = lookupData_->ReadCurrentKey();
  {
    LockChangeEvents(true);
    TFlag flag(lookupNavigating_, true);
    TValueAssignment assignment(this);
    {
      // Releases the change events at the end of the inner scope, while lookupNavigating_ and the
      // value assignment lock are still in effect.
      Finally unlock{[&] { LockChangeEvents(false); }};
      lookupData_->MoveItem(direction, false);
    }
  }
  // A move that stays on the same item, such as going up from the first one, neither marks the
  // edit as modified nor posts a value.
  if (LookupKeyChanged(lookupData_->ReadCurrentKey(), old_key)) {
    ModifiedByUser();
    if (CanPostEditValue() && GetEffectiveProperties()->ImmediatePost() && ValidateEdit(true)) PostEditValue(false);
  }
}

void TcxCustomTextEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  TcxCustomTextEditProperties* properties = EffectiveTextProperties();
  const TcxTextEditingStyle style = properties->GetEditingStyle();
  // A list-only edit has no caret to move and no single character to delete, so these keys end the
  // search highlight and skip the base handling.
  if (style == tesListOnly && (key == VK_LEFT || key == VK_RIGHT || key == VK_DELETE)) {
    SetFindSelection(false);
    FireTrailingKeyEvent(key, shift);
    key = 0;
    return;
  }
  // Assumes that the key is dealt with here. The last line takes this back if key is still set at
  // the end.
  if (innerEdit_) innerEdit_->SetKeyConsumed(true);
  // Kept aside because the base may clear key, and Enter must be recognised even then.
  const Word pressed = key;
  const bool had_find_selection = findSelection_;
  TWeakRef<TcxCustomTextEdit> self(this);
  TcxCustomEdit::DoEditKeyDown(key, shift);
  if (!self || IsFreed()) return;
  if (pressed == VK_RETURN && had_find_selection) SelectWholeText();
  // The virtual key codes from VK_PRIOR to VK_DELETE are consecutive and cover the page keys, End,
  // Home, the arrows and Delete.
  if (key >= VK_PRIOR && key <= VK_DELETE) {
    switch (key) {
      case VK_LEFT:
      case VK_RIGHT:
        // Without Shift, an arrow collapses the selection to one of its ends: with start 2 and
        // length 3, Left goes to 2 and Right to 5. The key is then cleared so that the caret does
        // not move one step further.
        if (!shift.Contains(ssShift) && innerEdit_ && innerEdit_->GetSelLength() > 0) {
          const Integer start = innerEdit_->GetSelStart(), length = innerEdit_->GetSelLength();
          innerEdit_->SetSelStart(key == VK_LEFT ? start : start + length);
          innerEdit_->SetSelLength(0);
          key = 0;
        }
        SetFindSelection(false);
        break;
      case VK_DELETE:
        if (style == tesListOrText) {
          FireTrailingKeyEvent(key, shift);
          key = 0;
        } else {
          SetFindSelection(false);
        }
        break;
      case VK_PRIOR:
      case VK_NEXT:
      case VK_UP:
      case VK_DOWN:
      case VK_HOME:
      case VK_END: {
        const bool list_key = key != VK_HOME && key != VK_END;
        // Home and End reach the list only in a list-only edit. In the other styles they belong to
        // the caret.
        if ((list_key || style == tesListOnly) && UsesLookupData() && CanNavigateLookupItems(false) &&
            !lookupData_->HasNoItems()) {
          const bool ctrl = shift.Contains(ssCtrl);
          Integer direction = lmNext;
          switch (key) {
            case VK_PRIOR: direction = ctrl ? lmFirst : lmPageUp; break;
            case VK_NEXT: direction = ctrl ? lmLast : lmPageDown; break;
            case VK_HOME: direction = lmFirst; break;
            case VK_END: direction = lmLast; break;
            case VK_UP: direction = lmPrevious; break;
            default: direction = lmNext; break;
          }
          MoveLookup(direction);
          // Cleared so that the inner edit does not move its caret as well.
          key = 0;
        } else if (list_key && !properties->IsMultiLine()) {  // a multi-line edit moves by rows
          FireTrailingKeyEvent(key, shift);
          key = 0;
        }
        break;
      }
      default: break;
    }
  }
  if (key == VK_END && innerEdit_ && innerEdit_->GetSelLength() == 0 && style != tesListOnly)
    SetFindSelection(false);
  if (key != 0 && innerEdit_) innerEdit_->SetKeyConsumed(false);
}

bool TcxCustomTextEdit::IncrementalSearch(String& text) {
  // Searches with a copy, and text takes over the pending IME byte only if an item is found.
  String search = text;
  if (Byte pending = innerEdit_->GetPendingImeByte()) search += char(pending);
  String tail;
  const bool found = lookupData_->FindPrefix(search, tail, false);
  if (found) text = search;
  findSelection_ = found;
  TcxCustomTextEditProperties* properties = EffectiveTextProperties();
  if (text.empty()) {
    // A list-only edit keeps its current item when the search text runs empty. The other styles
    // are cleared.
    if (properties->GetEditingStyle() != tesListOnly) DataBinding()->SetDisplayValue(Variant(String()));
    findSelection_ = false;
  }
  if (found) {
    // Typing "Gr" with the item "Green" gives the tail "een". The full word is shown, the
    // selection starts at 2 and covers 3 characters, so the next typed character replaces the
    // tail.
    DataBinding()->SetDisplayValue(Variant(text + tail));
    innerEdit_->SetSelStart(CharLength(text));
    innerEdit_->SetSelLength(CharLength(tail));
  }
  RefreshDisplayText();
  return found;
}

// Turns a typed character or Backspace into a prefix search where the style allows it. If the key
// is still set at the end, it is left for the inner edit to insert or delete.
void TcxCustomTextEdit::DoEditKeyPress(char32_t& key) {
  if (innerEdit_) innerEdit_->SetKeyConsumed(true);
  TWeakRef<TcxCustomTextEdit> self(this);
  TcxCustomEdit::DoEditKeyPress(key);
  if (!self || IsFreed() || key == 0) return;
  TcxCustomTextEditProperties* properties = EffectiveTextProperties();
  const TcxTextEditingStyle style = properties->GetEditingStyle();
  lookupTextChange_ = false;
  const bool saved_user_change = UserChange();
  SetUserChange(true);
  // Compared with the key after the search to see whether typing has changed the item. The -1 is a
  // filler, since that comparison is made only with lookup data in use.
  const Variant old_key = lookupData_ ? lookupData_->ReadCurrentKey() : Variant(-1);
  const bool prev_found = findSelection_;
  LockValueAssignment(true);
  bool found = false;
  {
    Finally unlock{[&] { if (self && !IsFreed()) { LockValueAssignment(false); SetUserChange(saved_user_change); } }};
    // Free text searches only if IncrementalSearch is on, while the other styles search whenever
    // lookup data is in use.
    const bool search_active =
        UsesLookupData() && ((style == tesFreeText && properties->IncrementalSearch()) || style != tesFreeText);
    if (style == tesListOnly && !properties->HighlightFixedListMatch() && key == 8) {
      key = 0;
      SetFindSelection(false);
    } else if (key == 8 && search_active) {
      String text = VarToStr(CurrentDisplayText());
      if (style == tesListOrText && !text.empty() && !findSelection_) {
        const Integer caret = innerEdit_->GetSelStart();
        // Selects from the caret to the end, which makes this case look like a completed search,
        // and the shared code below can shorten it.
        innerEdit_->SetSelLength(CharLength(text) - caret);
        findSelection_ = true;
      }
      if (findSelection_) {
        String search = text.substr(0, ByteOffset(text, innerEdit_->GetSelStart()));
        // The character before the selection goes together with the tail. "Green" with "en"
        // selected leaves "Gre", which is shortened to "Gr" and searched again.
        if (!search.empty()) search = search.substr(0, ByteOffset(search, CharLength(search) - 1));
        lookupTextChange_ = true;
        found = IncrementalSearch(search);
        if (!found && style != tesListOnly) {
          // Nothing left to complete: the shortened text stays, without a tail.
          DataBinding()->SetDisplayValue(Variant(search));
          innerEdit_->SetSelStart(CharLength(search));
          SetFindSelection(false);
        }
        if (style != tesListOnly) key = 0;
      }
      if (style == tesListOnly) key = 0;
    } else if (key > 31 && search_active) {
      const String current = VarToStr(CurrentDisplayText());
      const Integer sel_start = innerEdit_->GetSelStart(), sel_length = innerEdit_->GetSelLength();
      const bool caret_at_end = sel_length == 0 && sel_start == CharLength(current);
      // Typing in the middle of free text without a selection or highlight is plain insertion and
      // starts no search.
      const bool can_search = style != tesFreeText || caret_at_end || findSelection_ || sel_length > 0;
      if (can_search) {
        lookupTextChange_ = true;
        String ch;
        AppendUtf8(ch, key);
        String text = current;
        if (sel_length > 0) {
          // Everything from the selection on is dropped, as it is normally the completed tail: "a"
          // typed over the "een" of "Green" searches for "Gra".
          text = current.substr(0, ByteOffset(current, sel_start)) + ch;
        } else if (style != tesListOnly) {
          const size_t at = ByteOffset(current, sel_start);
          text = current.substr(0, at) + ch + current.substr(at);
        } else if (findSelection_) {
          // Tries to extend the current match first. If no item begins that way, the typed
          // character starts a new search on its own.
          text = current + ch;
          found = IncrementalSearch(text);
          if (!found) text = ch;
        } else {
          text = ch;
        }
        if (!found) found = IncrementalSearch(text);
        if (!found && style == tesListOnly && !properties->HighlightFixedListMatch()) {
          text = ch;
          found = IncrementalSearch(text);
        }
      }
      if (!found && (style == tesListOnly || style == tesListOrText) && can_search) {
        // A character that fits no item must not appear in a list-only edit. List-or-text leaves
        // the key set and lets the inner edit have it.
        if (style == tesListOnly) key = 0;
      }
      if (style == tesListOrText && !VarToStr(CurrentDisplayText()).empty() && found) findSelection_ = true;
      // The failed search has just cleared the flag. Setting it again keeps the earlier match as
      // the base for the next character.
      if (style == tesListOnly && properties->HighlightFixedListMatch() && prev_found && !found)
        findSelection_ = true;
    }
  }
  if (UsesLookupData() && LookupKeyChanged(lookupData_->ReadCurrentKey(), old_key)) ModifiedByUser();
  // The search has already put the text in place, so letting the key through would insert the
  // character a second time.
  if (found) key = 0;
  if (key != 0 && innerEdit_) innerEdit_->SetKeyConsumed(false);
}

bool TcxCustomTextEdit::DoMouseWheel(TShiftState shift, Integer delta, TPoint mouse_pos) {
  if (TcxCustomEdit::DoMouseWheel(shift, delta, mouse_pos)) return true;
  const bool handles = CanNavigateLookupItems(true) && !IsPopupOpen() && UsesLookupData() &&
                       !lookupData_->HasNoItems() && (InPlace() ? shift.Contains(ssCtrl) || GetEffectiveProperties()->UseMouseWheel() : true);
  // The wheel is reported as handled even if the edit may not be modified; then it just moves
  // nothing. An in-place edit takes it only with Ctrl held or with UseMouseWheel set.
  if (handles && CanModify()) MoveLookup(delta > 0 ? lmPrevious : lmNext);
  return handles;
}

// ---- lookup items ------------------------------------------------------------------------------------

Variant TcxCustomTextEdit::KeyToEditValue(const Variant& key) {
  Variant value;
  // Goes through the item's text, so a key gives the same edit value as typing that text would.
  // Without lookup data the text is empty.
  DisplayToEditValue(Variant(lookupData_ ? lookupData_->ItemTextForKey(key) : String()), value, false);
  return value;
}

Integer TcxCustomTextEdit::KeyToItemIndex(const Variant& key) {
  // A null or empty key means that no item is current, which callers see as -1.
  return key.IsNull() || key.IsEmpty() ? -1 : Integer(key.AsInteger());
}

Integer TcxCustomTextEdit::ItemIndex() {
  return lookupData_ ? KeyToItemIndex(lookupData_->ReadCurrentKey()) : -1;
}

TObject* TcxCustomTextEdit::GetItemObject() {
  const Integer index = ItemIndex();
  return index == -1 ? nullptr : EffectiveTextProperties()->LookupItems()->Objects(index);
}

void TcxCustomTextEdit::LookupItemSelected(TObject*) {
  const Variant value = KeyToEditValue(lookupData_->ReadCurrentKey());
  const Variant old = ReadEditValue();
  // The variant types are compared as well, so that the number 1 and the text "1" count as
  // different values.
  const bool same = value.VarType() == old.VarType() && SameVariantValues(value, old);
  // Selecting the item that is already current goes on even in an edit that may not be modified,
  // as it changes no value.
  if (!same && !CanModify()) return;
  {
    TModifiedState state(this);
    SetInternalEditValue(value);
  }
  if (!same) SetChangedSinceEnter(true);
  SelectWholeText();
  RefreshStateAtCursor(false);
}

void TcxCustomTextEdit::SetItemIndex(Integer value) {
  if (!lookupData_) return;
  const Integer old = ItemIndex();
  {
    TValueAssignment assignment(this);
    lookupData_->WriteCurrentKey(ItemIndexToKey(value));
    const Variant v = KeyToEditValue(lookupData_->ReadCurrentKey());
    const Variant current = ReadEditValue();
    // Written only when type or content differs, so choosing the current item again does not store
    // its value anew.
    if (v.VarType() != current.VarType() || !SameVariantValues(v, current)) WriteEditValue(v);
  }
  // Compares the index that resulted, not the one asked for, so a request that leaves the item
  // unchanged raises no click.
  if (ItemIndex() != old) {
    SetModifiedFlag(false);
    Click();
  }
}

void TcxCustomTextEdit::SelectItemByObject(TObject* object) {
  TStringList* items = EffectiveTextProperties()->LookupItems();
  Integer index = -1;
  // The first match wins if an object occurs twice. An object not in the list leaves -1, which
  // SetItemIndex receives as no item.
  for (Integer i = 0; i < items->Count() && index == -1; ++i)
    if (items->Objects(i) == object) index = i;
  SetItemIndex(index);
}

void TcxCustomTextEdit::SetTextIfModifiable(const String& text) {
  if (!CanModify()) return;
  SetText(text);
  // Marks the text as changed since entering, which keeps ReconcileTextWithLookup from replacing
  // it in a free text edit when the properties change.
  SetChangedSinceEnter(true);
}

}  // namespace korvan
