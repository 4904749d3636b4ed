// The mask edit with a blank mask: its settings, the edit's routing (which falls back to the
// text edit while no mode applies), the filter helper and the unit start.
#include "editors/cxMaskEdit.h"

#include "vcl/Clipbrd.h"

#include "editors/cxEditPaintUtils.h"
#include "editors/cxRegExpr.h"
#include "editors/cxStandardMask.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"
#include "user/WinUser.h"

namespace korvan {

namespace {
using TMaskProps = TcxCustomMaskEditProperties;
// Some getters, EditMask and ReadOnly among them, are not const, while the property table hands
// over a const object.
TMaskProps* Mutable(const TMaskProps* p) { return const_cast<TMaskProps*>(p); }

const TcxResourceStringRec scxSEditRepositoryMaskItem = {
    "scxSEditRepositoryMaskItem", "MaskEdit|Represents a generic masked edit control."};
}  // namespace

KORVAN_IMPLEMENT_CLASS(TcxCustomMaskEditProperties)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxMaskEditProperties) {
  p.Object("Alignment", [](const TMaskProps* o) { return Mutable(o)->Alignment(); }, &TMaskProps::SetAlignment,
           TcxEditAlignment::StaticClass())
      .Stored(&TMaskProps::IsAlignmentStored);
  p.Bool("AlwaysShowBlanksAndLiterals", &TMaskProps::AlwaysShowBlanksAndLiterals,
         &TMaskProps::SetAlwaysShowBlanksAndLiterals)
      .Default(false);
  p.Bool("AutoSelect", &TMaskProps::AutoSelect, &TMaskProps::SetAutoSelect).Default(true);
  p.Bool("BeepOnError", &TMaskProps::BeepOnError, &TMaskProps::SetBeepOnError).Default(false);
  p.Bool("CaseInsensitive", &TMaskProps::CaseInsensitive, &TMaskProps::SetCaseInsensitive).Default(true);
  p.Enum("CharCase", &TMaskProps::CharCase, &TMaskProps::SetCharCase, EditCharCaseTypeInfo()).Default(ecNormal);
  p.Int("ClearKey", &TMaskProps::ClearKey, &TMaskProps::SetClearKey).Default(0);
  p.Enum("EchoMode", &TMaskProps::EchoMode, &TMaskProps::SetEchoMode, EditEchoModeTypeInfo()).Default(eemNormal);
  p.Str("EditMask", [](const TMaskProps* o) { return Mutable(o)->EditMask(); }, &TMaskProps::SetEditMask);
  p.Bool("HideSelection", &TMaskProps::HideSelection, &TMaskProps::SetHideSelection).Default(true);
  p.Enum("ImeMode", &TMaskProps::ImeMode, &TMaskProps::SetImeMode, ImeModeTypeInfo()).Default(imDontCare);
  p.Str("ImeName", &TMaskProps::ImeName, &TMaskProps::SetImeName);
  p.Bool("IgnoreMaskBlank", &TMaskProps::IgnoreMaskBlank, &TMaskProps::SetIgnoreMaskBlank).Default(false);
  p.Bool("IncrementalSearch", &TMaskProps::IncrementalSearch, &TMaskProps::SetIncrementalSearch).Default(true);
  p.Object("LookupItems", [](const TMaskProps* o) { return o->LookupItems(); }, &TMaskProps::SetLookupItems,
           TStringList::StaticClass());
  p.Bool("LookupItemsSorted", &TMaskProps::LookupItemsSorted, &TMaskProps::SetLookupItemsSorted).Default(false);
  p.Enum("MaskKind", &TMaskProps::MaskKind, &TMaskProps::SetMaskKind, EditMaskKindTypeInfo()).Default(emkStandard);
  // With NoDefault the Stored function alone decides whether the value is written; ReadOnly below
  // works the same way.
  p.Int("MaxLength", [](const TMaskProps* o) { return Mutable(o)->MaxLength(); }, &TMaskProps::SetMaxLength)
      .NoDefault()
      .Stored(&TMaskProps::IsMaxLengthStored);
  p.Bool("OEMConvert", &TMaskProps::OEMConvert, &TMaskProps::SetOEMConvert).Default(false);
  p.Int("PasswordChar", &TMaskProps::PasswordChar, &TMaskProps::SetPasswordChar).Default(0);
  p.Bool("ReadOnly", [](const TMaskProps* o) { return Mutable(o)->ReadOnly(); }, &TMaskProps::SetReadOnly)
      .NoDefault()
      .Stored(&TMaskProps::IsReadOnlyStored);
  p.Bool("ValidateOnEnter", &TMaskProps::ValidateOnEnter, &TMaskProps::SetValidateOnEnter).Default(true);
}
KORVAN_IMPLEMENT_CLASS(TcxCustomMaskEdit)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxMaskEdit) {
  p.Bool("BeepOnEnter", &TcxCustomTextEdit::BeepOnEnter, &TcxCustomTextEdit::SetBeepOnEnter).Default(true);
  p.Object("Properties", &TcxMaskEdit::Properties, &TcxMaskEdit::SetProperties,
           TcxMaskEditProperties::StaticClass());
  p.Str("Text", &TControl::Text, &TControl::SetText);
}
KORVAN_IMPLEMENT_CLASS(TcxFilterMaskEditHelper)

// ---- properties -------------------------------------------------------------------------------------

// The settings a mode reads, from the properties.
class TcxCustomMaskEditProperties::TModeSettings : public IcxMaskModeProperties {
 public:
  // The properties own this object through settings_, so the plain pointer stays valid. Each
  // getter reads the current value, so a mode built on it sees later changes.
  explicit TModeSettings(TcxCustomMaskEditProperties* p) : p_(p) {}
  bool BeepOnError() const override { return p_->BeepOnError(); }
  bool CaseInsensitive() const override { return p_->CaseInsensitive(); }
  TEditCharCase CharCase() const override { return p_->CharCase(); }
  bool IgnoreMaskBlank() const override { return p_->IgnoreMaskBlank(); }
  TcxCustomEditProperties* EditProperties() const override { return p_; }

 private:
  TcxCustomMaskEditProperties* p_;
};

TcxCustomMaskEditProperties::TcxCustomMaskEditProperties(TPersistent* owner)
    : TcxCustomTextEditProperties(owner), settings_(MakeOwned<TModeSettings>(this)) {
  // Agrees with the published default of True, which is left out of a saved form and so must
  // already hold after construction.
  SetValidateOnEnter(true);
}

TcxCustomMaskEditProperties::~TcxCustomMaskEditProperties() = default;

// The one place that maps a kind to a mode class. An edit compares its mode's class with this
// answer and builds a new mode when they differ.
TClass TcxCustomMaskEditProperties::MaskModeClassFor(TcxEditMaskKind kind) { return DefaultMaskModeClass(kind); }

void TcxCustomMaskEditProperties::NotifyPropertiesChanged() {
  // Dropped before the base notifies, so a listener that formats text during the notification gets
  // a mode built from the new settings.
  tempMode_.reset();
  TcxCustomTextEditProperties::NotifyPropertiesChanged();
}

// The mode for formatting and checking when no edit supplies one, as its null edit argument shows.
// It is kept until the kind or the mask differs; the mask is compared on each call because a
// provider's default can change without NotifyPropertiesChanged. Callers must not keep the
// pointer, since a later call or a notification can replace the mode.
TcxMaskEditCustomMode* TcxCustomMaskEditProperties::TemporaryMode() {
  const String mask = EditMask();
  if (!tempMode_ || tempMode_->ModeKind() != maskKind_ || tempMode_->Mask() != mask) {
    tempMode_ = CreateMaskEditMode(MaskModeClassFor(maskKind_), nullptr, settings_.get());
    tempMode_->SetModeMask(mask);
  }
  return tempMode_.get();
}

void TcxCustomMaskEditProperties::PrepareDisplayValue(const Variant& edit_value, Variant& display_value,
                                                      bool edit_focused) {
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  // Without the focus, a display format from the provider wins over the mask; with the focus, the
  // mask applies regardless.
  if (!IsMasked() || (!edit_focused && provider && provider->DefaultDisplayFormat().size() > 0)) {
    TcxCustomTextEditProperties::PrepareDisplayValue(edit_value, display_value, edit_focused);
    return;
  }
  TcxMaskEditCustomMode* mode = TemporaryMode();
  // Null is formatted as an empty text.
  const String text = VarIsNull(edit_value) ? String() : VarToStr(edit_value);
  // The same choice as in the edit's ShownText: a standard mask shows its blanks and literals only
  // with the focus or when told to do so always, while the regular expression kinds go through
  // FormatText in either case.
  if (edit_focused || mode->ModeKind() != emkStandard || alwaysShowBlanksAndLiterals_)
    display_value = Variant(mode->FormatText(text, false));
  else
    display_value = Variant(mode->EditValueOfText(text, false));
}

void TcxCustomMaskEditProperties::ValidateDisplayValue(Variant& display_value, String& error_text, bool& error,
                                                       IcxEditValidator* edit) {
  if (!error && IsMasked()) {
    auto* mask_edit = dynamic_cast<TcxCustomMaskEdit*>(edit);
    // Prefers the mode of the edit being validated, and falls back to the temporary one for
    // another kind of editor or none.
    TcxMaskEditCustomMode* mode = mask_edit && mask_edit->Mode() ? mask_edit->Mode() : TemporaryMode();
    if (!mode->IsTextValid(VarToStr(display_value))) {
      error = true;
      error_text = "The edit value is invalid";
    }
  }
  // The base runs in both cases and receives the error state found so far, so an error set by the
  // caller or by the mask reaches it.
  TcxCustomTextEditProperties::ValidateDisplayValue(display_value, error_text, error, edit);
}

void TcxCustomMaskEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomMaskEditProperties*>(source);
  if (!s) {
    TcxCustomTextEditProperties::Assign(source);
    return;
  }
  ChangeInUpdate([&] {
    TcxCustomTextEditProperties::Assign(source);
    // The kind goes before the mask, because SetEditMask checks the mask with a mode of the
    // current kind: an expression checked as a standard mask would be judged by the wrong syntax.
    SetMaskKind(s->MaskKind());
    // EditMask gives the mask in effect, so a default that the source takes from its provider
    // becomes the own mask here.
    SetEditMask(s->EditMask());
    // Must follow the base Assign, since the setter reads CharCase and forces True for any case
    // but normal.
    SetCaseInsensitive(s->CaseInsensitive());
    SetIgnoreMaskBlank(s->IgnoreMaskBlank());
    SetAlwaysShowBlanksAndLiterals(s->AlwaysShowBlanksAndLiterals());
  });
}

// The mask in effect: for the standard kind a blank own mask gives way to the provider's default,
// or to an empty string without a provider. Other kinds return their own mask even when it is
// blank.
TcxEditMask TcxCustomMaskEditProperties::EditMask() {
  if (maskKind_ == emkStandard && IsBlankMask(editMask_)) {
    IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
    return provider ? provider->DefaultEditMask() : String();
  }
  return editMask_;
}

void TcxCustomMaskEditProperties::SetEditMask(const TcxEditMask& value) {
  // Compares with the mask in effect, not the own one. If the own mask is blank and the provider
  // already supplies this value, it is stored as the own mask and nobody is notified, because
  // nothing visible changes.
  if (value == EditMask()) {
    editMask_ = value;
    return;
  }
  // A mode of the kind checks the mask first: an expression that does not compile raises
  // EcxMaskEditError and the mask is not stored.
  CreateMaskEditMode(MaskModeClassFor(maskKind_), nullptr, settings_.get())->SetModeMask(value);
  editMask_ = value;
  NotifyPropertiesChanged();
}

// Uses the mask in effect, so a provider's default alone is enough to make the properties masked.
bool TcxCustomMaskEditProperties::IsMasked() { return !IsBlankMask(EditMask()); }

void TcxCustomMaskEditProperties::SetMaskKind(TcxEditMaskKind value) {
  if (maskKind_ == value) return;
  // The stored mask is not checked against the new kind here; an edit settles the combination in
  // PropertiesChanged.
  maskKind_ = value;
  NotifyPropertiesChanged();
}

void TcxCustomMaskEditProperties::SetAlwaysShowBlanksAndLiterals(bool value) {
  if (alwaysShowBlanksAndLiterals_ == value) return;
  alwaysShowBlanksAndLiterals_ = value;
  NotifyPropertiesChanged();
}

void TcxCustomMaskEditProperties::SetCaseInsensitive(bool value) {
  // The value passed counts only for the normal case: with ecUpperCase, setting False still leaves
  // True.
  caseInsensitive_ = CharCase() != ecNormal ? true : value;
  NotifyPropertiesChanged();
}

void TcxCustomMaskEditProperties::SetCharCase(TEditCharCase value) {
  // Set before the base call, so whatever the base notifies already finds the two settings
  // consistent.
  if (value == ecUpperCase || value == ecLowerCase) caseInsensitive_ = true;
  TcxCustomTextEditProperties::SetCharCase(value);
}

Byte TcxCustomMaskEditProperties::GetDisplayFormatOptions() {
  // The mask shapes the text, so no display format option is offered beside it.
  return IsMasked() ? 0 : TcxCustomTextEditProperties::GetDisplayFormatOptions();
}

TClass TcxCustomMaskEditProperties::GetContainerClass() { return TcxMaskEdit::StaticClass(); }

bool TcxCustomMaskEditProperties::IsEditValueValid(Variant& edit_value, bool edit_focused) {
  // A masked value passes here without a look at it; the mask is checked on the display text in
  // ValidateDisplayValue.
  return IsMasked() || TcxCustomTextEditProperties::IsEditValueValid(edit_value, edit_focused);
}

bool TcxCustomMaskEditProperties::UsesLookupData() {
  // A mask switches the lookup off, even when lookup items are set.
  return !IsMasked() && TcxCustomTextEditProperties::UsesLookupData();
}

void TcxCustomMaskEditProperties::MaxLengthChanged() {
  if (!IsMasked()) {
    TcxCustomTextEditProperties::MaxLengthChanged();
    return;
  }
  // A mask decides the length itself.
  if (correctingMaxLength_) return;
  correctingMaxLength_ = true;
  {
    Finally restore{[&] { correctingMaxLength_ = false; }};
    ChangeInUpdate([&] { SetMaxLength(0); });
  }
}

// ---- edit -------------------------------------------------------------------------------------------

// What the mode sees of the edit and of its properties. A step of the mode may run handlers (a
// text set raises the change events) that free the edit, its parent or its form: the mode's
// later steps then act on nothing.
class TcxCustomMaskEdit::TModeLink : public IcxMaskModeEdit, public IcxMaskModeProperties {
 public:
  explicit TModeLink(TcxCustomMaskEdit* e) : e_(e) {}
  bool InnerEditAvailable() const override { return !e_->IsInnerEditUnavailable(); }
  bool HandleAllocated() const override { return e_->HandleAllocated(); }
  // One object serves as both interfaces, so the mode reads its settings from the same link it
  // edits through.
  IcxMaskModeProperties* ModeProperties() const override { return const_cast<TModeLink*>(this); }
  String Text() const override { return e_->InnerTextEdit() ? e_->InnerTextEdit()->Text() : String(); }
  // The qualified call reads TCustomEdit's own selection, past any override in the inner edit's
  // class.
  Integer SelStart() const override { return e_->InnerTextEdit() ? e_->InnerTextEdit()->TCustomEdit::SelStart() : 0; }
  Integer SelLength() const override {
    return e_->InnerTextEdit() ? e_->InnerTextEdit()->TCustomEdit::SelLength() : 0;
  }
  Integer CaretPos() const override { return e_->InnerTextEdit() ? e_->InnerTextEdit()->CaretIndex() : 0; }
  // Also tells the mode that the selection moved, as a mouse press would. The guarded variants
  // below leave that out, for moves that must not disturb the mode's own view of the text.
  void SetSelStart(Integer value) override {
    if (e_->IsFreed()) return;
    e_->SetSelStart(value);
    if (e_->Mode()) e_->Mode()->NoteMouseAction();
  }
  void SetSelLength(Integer value) override {
    if (e_->IsFreed()) return;
    e_->SetSelLength(value);
    if (e_->Mode()) e_->Mode()->NoteMouseAction();
  }
  void SetSelStartGuarded(Integer value) override {
    if (!e_->IsFreed()) e_->SetSelStartGuarded(value);
  }
  void SetSelLengthGuarded(Integer value) override {
    if (!e_->IsFreed()) e_->SetSelLengthGuarded(value);
  }
  bool ShiftFlag() const override { return e_->shiftDown_; }
  void SetShiftFlag(bool value) override { e_->shiftDown_ = value; }
  void SendKeyDown(Word key) override {
    if (!e_->IsFreed()) e_->SendKeyDown(key);
  }
  void SendChar(char32_t c) override {
    if (!e_->IsFreed()) e_->SendChar(c);
  }
  void SetValidatedDisplayValue(const String& text) override {
    if (!e_->IsFreed()) e_->SetValidatedDisplayValue(Variant(text));
  }
  void SetInternalEditValue(const String& text) override {
    if (!e_->IsFreed()) e_->SetInternalEditValue(Variant(text));
  }
  bool ValidateMaskChar(char32_t& c, Integer position) override {
    // A freed edit refuses the character, so the mode does not go on to insert it.
    return !e_->IsFreed() && e_->ValidateMaskChar(c, position);
  }
  bool ModifiedAfterEnter() const override { return e_->ChangedSinceEnter(); }
  String PreparedDisplayValue() const override {
    // Formats the current edit value afresh instead of reading the inner edit, so the result does
    // not depend on what is shown at the moment.
    Variant display;
    e_->PrepareDisplayValue(e_->EditValue(), display, e_->InEditingMode());
    return VarToStr(display);
  }
  void Beep() override { MessageBeep(0); }
  // The effective properties are asked on each call, so a mode follows a change of settings
  // without being rebuilt.
  bool BeepOnError() const override { return e_->EffectiveMaskProperties()->BeepOnError(); }
  bool CaseInsensitive() const override { return e_->EffectiveMaskProperties()->CaseInsensitive(); }
  TEditCharCase CharCase() const override { return e_->EffectiveMaskProperties()->CharCase(); }
  bool IgnoreMaskBlank() const override { return e_->EffectiveMaskProperties()->IgnoreMaskBlank(); }
  TcxCustomEditProperties* EditProperties() const override { return e_->EffectiveMaskProperties(); }

 private:
  TcxCustomMaskEdit* e_;
};

namespace {
// Runs a step with a flag set, restoring it afterwards (also on an exception).
class TMaskFlagScope {
 public:
  // Saves the earlier value instead of assuming false, so a scope nested in another leaves the
  // flag set until the outer one ends.
  TMaskFlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~TMaskFlagScope() { flag_ = saved_; }

 private:
  bool& flag_;
  bool saved_;
};
}  // namespace

TcxCustomMaskEdit::TcxCustomMaskEdit(TComponent* owner, bool in_place, TClass properties_class,
                                     TClass inner_edit_class)
    : TcxCustomTextEdit(owner, in_place, properties_class, inner_edit_class),
      link_(MakeOwned<TModeLink>(this)) {
  InitializeCxMaskEdit();
  // Needed before PropertiesChanged below, which acts as a plain text edit while there is no mode.
  // The standard kind is only a start: if the properties ask for another, the mode is replaced
  // there.
  NewMode(emkStandard);
  TcxCustomMaskEditProperties* p = EffectiveMaskProperties();
  p->SetEmptyMaskText(p->IsMasked() ? mode_->EmptyEditValueText() : String());
  PropertiesChanged(GetEffectiveProperties());
}

// The mode works through link_ and this edit, so it goes first, while both still exist.
TcxCustomMaskEdit::~TcxCustomMaskEdit() { mode_.reset(); }

// The mode is of the class the effective properties give for the kind.
void TcxCustomMaskEdit::NewMode(TcxEditMaskKind kind) {
  // A new mode carries no mask yet; PropertiesChanged sets it. Its settings come through the
  // link's ModeProperties, hence the null last argument.
  mode_ = CreateMaskEditMode(EffectiveMaskProperties()->MaskModeClassFor(kind), link_.get(), nullptr);
}

void TcxCustomMaskEdit::ReapplyText() { InternalSetDisplayValue(Variant(Text())); }

// With guardedSelection_ set, InnerSelectionChanged does not report the move to the mode as a
// mouse action.
void TcxCustomMaskEdit::SetSelStartGuarded(Integer value) {
  TMaskFlagScope scope(guardedSelection_, true);
  SetSelStart(value);
}

void TcxCustomMaskEdit::SetSelLengthGuarded(Integer value) {
  TMaskFlagScope scope(guardedSelection_, true);
  SetSelLength(value);
}

// Keys and characters go to the inner edit's window, whose own processing the modes rely on.
void TcxCustomMaskEdit::SendKeyDown(Word key) {
  if (!InnerTextEdit() || !InnerTextEdit()->HandleAllocated()) return;
  // SendMessage returns only after the window has processed the key, so the flag covers all of it.
  // It makes KeyDown, KeyPress and KeyUp below return at once; otherwise the key would come back
  // to the mode that sent it.
  TMaskFlagScope scope(sendingKey_, true);
  SendMessage(InnerTextEdit()->Handle(), WM_KEYDOWN, key, 0);
}

void TcxCustomMaskEdit::SendChar(char32_t c) {
  if (!InnerTextEdit() || !InnerTextEdit()->HandleAllocated()) return;
  TMaskFlagScope scope(sendingKey_, true);
  SendMessage(InnerTextEdit()->Handle(), WM_CHAR, WPARAM(c), 0);
}

void TcxCustomMaskEdit::KeyDown(Word& key, TShiftState shift) {
  if (sendingKey_) return;
  TcxCustomTextEdit::KeyDown(key, shift);
}

void TcxCustomMaskEdit::KeyPress(char32_t& key) {
  if (sendingKey_) return;
  TcxCustomTextEdit::KeyPress(key);
}

void TcxCustomMaskEdit::KeyUp(Word& key, TShiftState shift) {
  if (sendingKey_) return;
  TcxCustomTextEdit::KeyUp(key, shift);
}

void TcxCustomMaskEdit::SynchronizeModeText(const String& text) {
  if (mode_ && IsMasked() && CanSynchronizeModeText()) mode_->SetModeText(text);
}

// Brings the mode in line with the properties: kind, then mask, then character case, then echo
// mode, then the base text edit, and last the cached text. While the base constructor runs there
// is no mode or link, and the base handles the change alone.
void TcxCustomMaskEdit::PropertiesChanged(TcxCustomEditProperties* properties) {
  auto* p = dynamic_cast<TcxCustomMaskEditProperties*>(properties);
  if (!p || !mode_ || !link_) {
    TcxCustomTextEdit::PropertiesChanged(properties);
    return;
  }
  bool kind_changed = false, case_changed = false, mask_changed = false;
  bool echo_changed = false;
  Integer sel_start = 0, sel_length = 0;
  // The steps below change these same properties, MaxLength for one, and would otherwise notify
  // back into this method. Finally resumes the notifications even when a mask is refused by an
  // exception.
  p->SuppressChanges(true);
  {
    Finally resume{[&] { p->SuppressChanges(false); }};
    // Copied now, because the kind switch below may clear the mask in the properties.
    String mask = p->EditMask();
    // Compared before a new mode replaces the old one, as only the old mode still knows the
    // previous mask. A format change counts as a new mask even when the string is the same.
    mask_changed = mask != mode_->Mask() || p->InFormatChange();
    // The class is compared too, since the same kind may now be served by another mode class.
    kind_changed = mode_->ModeKind() != p->MaskKind() || mode_->ClassType() != p->MaskModeClassFor(p->MaskKind());
    case_changed = p->CharCase() != mode_->CharCase();
    bool cleared = false;
    if (kind_changed) {
      const bool regexpr_before = mode_->ModeKind() != emkStandard, regexpr_after = p->MaskKind() != emkStandard;
      NewMode(p->MaskKind());
      // The standard and the regular-expression syntaxes differ: a kind switch across them
      // drops the own mask (one assigned together with the kind comes back below).
      if (regexpr_before != regexpr_after && !p->OwnEditMask().empty()) {
        // Written to the field directly, past SetEditMask, which would check the blank mask and
        // notify. Going from standard "000" to a regular expression kind alone, mask still equals
        // the old mode's mask, mask_changed is false and the mask stays dropped. If "\d+" was
        // assigned with the kind, mask_changed is true and the next block restores it from the
        // copy.
        p->editMask_.clear();
        cleared = true;
      }
      mode_->SetModeMask(p->EditMask());
      if (p->IsMasked()) mode_->RefreshDisplayValue();
      p->SetEmptyMaskText(p->IsMasked() ? mode_->EmptyEditValueText() : String());
    }
    if (mask_changed) {
      if (p->MaxLength() != 0) p->SetMaxLength(0);
      mode_->SetModeMask(mask);
      if (cleared) p->editMask_ = mask;
      if (p->IsMasked()) {
        mode_->RefreshDisplayValue();
      } else if (mode_->ModeKind() == emkStandard && HandleAllocated() && SelLength() == 1) {
        // With the mask gone, a selection of exactly one character is collapsed, so the next
        // character typed is inserted instead of replacing it.
        SetSelLength(0);
      }
      p->SetEmptyMaskText(p->IsMasked() ? mode_->EmptyEditValueText() : String());
    }
    if (case_changed) {
      if (p->CharCase() == ecNormal) {
        // The inner edit must stop converting before the text is shown again, or the old case
        // would be applied to the refreshed text.
        if (QueryInnerTextEdit()) QueryInnerTextEdit()->SetCharCase(ecNormal);
        mode_->RefreshDisplayValue();
      }
      mode_->SetCharCase(p->CharCase());
    }
    echo_changed = Byte(p->EchoMode()) != mode_->EchoMode();
    if (echo_changed && HandleAllocated()) {
      // Saved here and restored after the base has applied the new echo mode, which may disturb
      // the selection.
      sel_start = SelStart();
      sel_length = SelLength();
    }
    const bool unavailable = IsInnerEditUnavailable();
    // With an inner edit present, a Null edit value is left alone, so a properties change does not
    // turn it into an empty text.
    if ((unavailable || !VarIsNull(EditValue())) && p->IsMasked()) mode_->ApplyEmptyEditValue();
  }
  // Case sensitivity belongs to the expression, not to the mask string, so a change of it alone
  // passes the comparisons above unnoticed and is applied here each time. RegExpr can be null.
  if (auto* r = dynamic_cast<TcxMaskEditRegExprMode*>(mode_.get()))
    if (r->RegExpr()) r->RegExpr()->SetCaseInsensitive(p->CaseInsensitive());
  // A mask decides the length itself.
  if (p->IsMasked() && p->MaxLength() != 0) p->SetMaxLength(0);
  // Runs after notifications have resumed and the mode is up to date, because the base may format
  // the text through the overrides here, which use the mode.
  TcxCustomTextEdit::PropertiesChanged(properties);
  if (echo_changed) {
    if (HandleAllocated()) SelectRange(sel_start, sel_length);
    mode_->SetEchoMode(Byte(p->EchoMode()));
  }
  if ((kind_changed || case_changed || mask_changed) && !IsInnerEditUnavailable()) {
    // The same inner text can stand for another edit value under the new mask, so the cached one
    // is worked out again.
    cachedEditText_ = mode_->EditValueOfText(InnerTextEdit()->Text(), true);
    // Undo never brings back a text from before the new mask, also when the text stayed the
    // same (then no text was set, which would have emptied the undo buffer).
    InnerTextEdit()->ClearUndo();
  }
}

// Applies the rule of PrepareDisplayValue with the edit's own mode and focus: a standard mask
// without the focus shows the edit value's text, unless blanks and literals are always shown.
String TcxCustomMaskEdit::ShownText(const String& text, bool literals_included) {
  TcxCustomMaskEditProperties* p = EffectiveMaskProperties();
  if (Focused() || mode_->ModeKind() != emkStandard || p->AlwaysShowBlanksAndLiterals())
    return mode_->FormatText(text, literals_included);
  return mode_->EditValueOfText(text, literals_included);
}

void TcxCustomMaskEdit::InternalSetDisplayValue(const Variant& value) {
  // While loading, the text is taken as it stands, since mask and kind may not have been read yet;
  // Loaded formats it afterwards.
  if (!IsMasked() || IsLoading() || !mode_) {
    TcxCustomTextEdit::InternalSetDisplayValue(value);
    return;
  }
  TcxCustomTextEdit::InternalSetDisplayValue(Variant(ShownText(VarToStr(value), true)));
  // The mode takes the text as it is after the base has set it, so both work from the same
  // characters.
  SynchronizeModeText(Text());
}

void TcxCustomMaskEdit::SynchronizeDisplayValue() {
  TcxCustomTextEdit::SynchronizeDisplayValue();
  if (IsMasked()) SynchronizeModeText(Text());
}

// Turns what is shown back into the value. With the focus, or for an expression, the mode extracts
// it. Without the focus a standard mask already shows the edit value's text, so the base can take
// it as it is; the exception is a mask that does not save its literals but always shows them,
// where the mode has to remove them.
void TcxCustomMaskEdit::DisplayToEditValue(const Variant& display_value, Variant& edit_value, bool edit_focused) {
  if (!IsMasked() || !mode_) {
    TcxCustomTextEdit::DisplayToEditValue(display_value, edit_value, edit_focused);
    return;
  }
  const String text = VarToStr(display_value);
  if (edit_focused || mode_->ModeKind() != emkStandard) {
    edit_value = Variant(mode_->EditValueOfText(text, true));
    return;
  }
  // The cast relies on the class given for emkStandard being TcxMaskEditStandardMode or a
  // descendant.
  auto* standard = static_cast<TcxMaskEditStandardMode*>(mode_.get());
  if (standard->StandardMask() && !standard->StandardMask()->SaveLiterals() &&
      EffectiveMaskProperties()->AlwaysShowBlanksAndLiterals())
    edit_value = Variant(mode_->EditValueOfText(text, true));
  else
    TcxCustomTextEdit::DisplayToEditValue(display_value, edit_value, edit_focused);
}

void TcxCustomMaskEdit::DataChanged() {
  // Refreshed before the base call, because a change handler run from there may read the text,
  // which TextForGetText takes from this cache.
  if (mode_ && !IsInnerEditUnavailable()) cachedEditText_ = mode_->EditValueOfText(InnerTextEdit()->Text(), true);
  TcxCustomTextEdit::DataChanged();
}

void TcxCustomMaskEdit::TextForGetText(String& text) {
  // A masked edit answers with its edit value, not with the blanks and literals on display.
  if (IsMasked()) text = cachedEditText_;
  else TcxCustomTextEdit::TextForGetText(text);
}

bool TcxCustomMaskEdit::ApplyWindowText(const String& text) {
  if (!IsMasked()) return TcxCustomTextEdit::ApplyWindowText(text);
  // Setting the value first runs the text through the mask and refreshes the cache; what is then
  // written is the mask's reading of the text, not the raw string.
  SetInternalEditValue(Variant(text));
  WriteEditValue(Variant(cachedEditText_));
  return true;
}

void TcxCustomMaskEdit::Loaded() {
  TcxCustomTextEdit::Loaded();
  if (!IsMasked()) return;
  // Formatting the loaded text is not a change made by the user, so the change events stay silent;
  // Finally unlocks them even if formatting throws.
  LockChangeEvents(true);
  {
    Finally unlock{[&] { LockChangeEvents(false); }};
    ReapplyText();
  }
}

void TcxCustomMaskEdit::InnerSelectionChanged(TObject* sender) {
  TcxCustomTextEdit::InnerSelectionChanged(sender);
  // Selection moves made under a guard are the mode's own and are not reported back to it.
  if (mode_ && IsMasked() && !guardedSelection_) mode_->NoteMouseAction();
}

void TcxCustomMaskEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (button == mbLeft && mode_ && IsMasked()) mode_->NoteMouseAction();
  TcxCustomTextEdit::MouseDown(button, shift, x, y);
}

void TcxCustomMaskEdit::MouseMove(TShiftState shift, Integer x, Integer y) {
  if (shift.Contains(ssLeft) && mode_ && IsMasked()) {
    // Dragging extends the selection as Shift does, so the mode sees Shift as held for this one
    // note. The scope then restores the real key state.
    TMaskFlagScope scope(shiftDown_, true);
    mode_->NoteMouseAction();
  }
  TcxCustomTextEdit::MouseMove(shift, x, y);
}

void TcxCustomMaskEdit::DoEnter() {
  // Entering selects the whole text: the mode takes the rest of the text into its head first.
  if (mode_ && IsMasked() && EffectiveMaskProperties()->AutoSelect()) mode_->AbsorbRest();
  TcxCustomTextEdit::DoEnter();
}

void TcxCustomMaskEdit::DblClick() {
  // A double click selects text too, so the mode takes in the rest of its text before the base
  // acts.
  if (mode_ && IsMasked()) mode_->AbsorbRest();
  TcxCustomTextEdit::DblClick();
}

namespace {

// A mode edits the text in several steps (a character, then its forced literals, a refitted
// tail; a paste, a cut); they undo as one, so Undo never restores a half-made text the mask
// does not accept.
class TModeUndoGroup {
 public:
  explicit TModeUndoGroup(TCustomEdit* edit) : edit_(edit) {
    // A null edit is accepted, for callers whose inner edit may not exist; the group then does
    // nothing.
    if (edit_) edit_->BeginUndoGroup();
  }
  ~TModeUndoGroup() {
    if (edit_) edit_->EndUndoGroup();
  }
  // A copy would end the same undo group a second time.
  TModeUndoGroup(const TModeUndoGroup&) = delete;
  TModeUndoGroup& operator=(const TModeUndoGroup&) = delete;

 private:
  TCustomEdit* edit_;
};

}  // namespace

void TcxCustomMaskEdit::CutToClipboard() {
  if (!IsMasked()) {
    TcxCustomTextEdit::CutToClipboard();
    return;
  }
  // Nothing selected leaves the clipboard as it was.
  if (SelLength() == 0) return;
  CopyTextOut();
  TModeUndoGroup undo_group(InnerTextEdit());
  // The copy above comes first, while the selection still exists. A true result means the inner
  // edit should finish the deletion, so it gets a backspace, which removes the selection. SendChar
  // marks it as sent, so it does not go through the mode again.
  if (mode_->DeleteForward()) SendChar(8);
}

void TcxCustomMaskEdit::PasteFromClipboard() {
  if (!IsMasked()) {
    TcxCustomTextEdit::PasteFromClipboard();
    return;
  }
  // Windows also offers CF_TEXT when only Unicode text was put on the clipboard, so this one test
  // covers both.
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  ReplaceSelection(Clipboard()->AsText());
}

void TcxCustomMaskEdit::ReplaceSelection(const String& text) {
  if (!IsMasked()) {
    TcxCustomTextEdit::ReplaceSelection(text);
    return;
  }
  TModeUndoGroup undo_group(InnerTextEdit());
  // The mode has to know how many characters are coming before it makes room for them. The order
  // is fixed: announce the length, prepare, let the base insert, let the mode refit the text, then
  // clear the length so that later typing is not taken for a paste.
  mode_->SetPendingPasteLength(CharCount(text));
  mode_->PreparePaste();
  TcxCustomTextEdit::ReplaceSelection(text);
  mode_->FinishPaste();
  mode_->SetPendingPasteLength(0);
}

// The mode's moves and deletions return whether the key should still go on: true passes it to the
// text edit, false means the mode has dealt with it and the key is zeroed. The editor's own keys
// skip the mode altogether.
void TcxCustomMaskEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  if (!IsMasked() || !mode_ || IsEditorKey(key, shift)) {
    // Tab leaves the flag alone, so the Shift of Shift+Tab is not taken for extending a selection.
    if (key != VK_TAB) shiftDown_ = shift.Contains(ssShift);
    TcxCustomTextEdit::DoEditKeyDown(key, shift);
    return;
  }
  if (!ValidateKeyDown(key, shift)) {
    // Even a refused key gets its trailing event, which has to fire before the key is zeroed.
    FireTrailingKeyEvent(key, shift);
    key = 0;
    return;
  }
  if (key != VK_TAB) shiftDown_ = shift.Contains(ssShift);
  bool let_through = true;
  TModeUndoGroup undo_group(InnerTextEdit());
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      // In a single-line edit the platform moves the caret with Up and Down, which the mode would
      // not hear of, so they are consumed here. An open popup still gets them.
      if (!IsPopupOpen()) {
        FireTrailingKeyEvent(key, shift);
        key = 0;
      }
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      const bool left = key == VK_LEFT;
      if (shift.Contains(ssCtrl)) {
        // Ctrl+Left and Ctrl+Right act as Home and End, not as word moves. The inner edit receives
        // the real key first, and the mode then follows.
        SendKeyDown(left ? VK_HOME : VK_END);
        let_through = left ? mode_->GoToHome() : mode_->GoToEnd();
      } else {
        // Read before the move, which can change the answer. The trailing event fires only for a
        // key pressed when the caret was already at the end it points to, not for one that merely
        // arrives there.
        const bool at_edge = left ? mode_->CaretAtFirst() : mode_->CaretAtLast();
        let_through = left ? mode_->MoveLeft() : mode_->MoveRight();
        if (!let_through && at_edge) FireTrailingKeyEvent(key, shift);
      }
      break;
    }
    case VK_DELETE:
      // Plain Delete belongs to the mode. Shift+Delete with a selection is the platform's cut and
      // passes on; without one it deletes backward like backspace.
      if (!shift.Contains(ssShift)) let_through = mode_->DeleteForward();
      else if (SelLength() == 0) let_through = mode_->DeleteBackward();
      break;
    case VK_HOME: let_through = mode_->GoToHome(); break;
    case VK_END: let_through = mode_->GoToEnd(); break;
    default: break;
  }
  if (!let_through) key = 0;
  if (key == 0) return;
  TcxCustomTextEdit::DoEditKeyDown(key, shift);
}

void TcxCustomMaskEdit::DoEditKeyPress(char32_t& key) {
  if (!IsMasked() || !mode_) {
    TcxCustomTextEdit::DoEditKeyPress(key);
    return;
  }
  // Tab, Esc and refused characters are consumed, so the mode never takes them as text.
  if (key == 9 || key == 27 || !ValidateKeyPress(key)) {
    key = 0;
    return;
  }
  // Enter goes back to the caller unchanged, without reaching the mode or the base.
  if (key == 13) return;
  // Any other control character but backspace is the text edit's: Ctrl+C, Ctrl+V and Ctrl+X do
  // their clipboard work; the rest (Ctrl+Z's after its Undo, Ctrl+A's) is no character to type,
  // which a mode would take ("." accepts any character) though the edit never shows one.
  if (key != 8 && (key < 32 || key == 127)) {
    TcxCustomTextEdit::DoEditKeyPress(key);
    return;
  }
  TModeUndoGroup undo_group(InnerTextEdit());
  // On false the mode has changed the text itself or refused the key; it is zeroed so that the
  // inner edit does not act on it a second time. On true it stays for the inner edit.
  const bool let_through = key == 8 ? mode_->DeleteBackward() : mode_->PressChar(key);
  if (!let_through) key = 0;
}

// ---- filter helper ----------------------------------------------------------------------------------

TClass TcxFilterMaskEditHelper::ValueEditClass() const { return TcxMaskEdit::StaticClass(); }

void TcxFilterMaskEditHelper::SupportedOperators(TcxCustomEditProperties* properties,
                                                 TcxValueTypeClass value_type,
                                                 TcxFilterControlOperators& operators, bool extended) const {
  // The base set; like and not like only for a text without a mask.
  auto* mask = dynamic_cast<TcxCustomMaskEditProperties*>(properties);
  // Properties of another kind than a mask edit's count as having no mask and keep their value
  // type.
  TcxFilterTextEditHelper::SupportedOperators(properties, !mask || !mask->IsMasked() ? value_type : nullptr,
                                              operators, extended);
}

void TcxFilterMaskEditHelper::PrepareFilterProperties(TcxCustomEditProperties* properties,
                                                      TcxCustomEditProperties* source,
                                                      bool keep_buttons) const {
  TcxFilterTextEditHelper::PrepareFilterProperties(properties, source, keep_buttons);
  auto* mask = dynamic_cast<TcxCustomMaskEditProperties*>(properties);
  if (!mask) return;
  if (auto* s = dynamic_cast<TcxCustomMaskEditProperties*>(source); s && s->MaskKind() == emkRegExpr)
    mask->SetMaskKind(emkRegExprEx);
  // Comes after the base call and the kind switch, so it judges the final state: a masked filter
  // edit does not select its whole text on entry, an unmasked one does.
  mask->SetAutoSelect(!mask->IsMasked());
}

// ---- unit start ---------------------------------------------------------------------------------------

void InitializeCxMaskEdit() {
  InitUnit(
      "cxMaskEdit",
      [] {
        // The text edit's unit starts first, since the classes registered here build on its own.
        // The second function takes the same properties and helper classes out again.
        InitializeCxTextEdit();
        RegisterEditorClasses(TcxMaskEdit::StaticClass(), TcxMaskEditProperties::StaticClass(), nullptr,
                              LoadReplaceableResString(scxSEditRepositoryMaskItem),
                              TcxFilterMaskEditHelper::StaticClass());
      },
      [] { UnregisterEditorClasses(TcxMaskEditProperties::StaticClass(), TcxFilterMaskEditHelper::StaticClass()); });
}

}  // namespace korvan
