// The editor properties, their assigned-values object and the default-values provider.
#include "editors/cxEdit.h"
#include "editors/cxEditPaintUtils.h"

#include <algorithm>
#include <memory>

#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomEditPropertiesValues) {
  // This flag records that the owner's read-only setting was assigned explicitly; the setting's
  // own value lives in the properties object.
  p.Bool("ReadOnly", &TcxCustomEditPropertiesValues::ReadOnly,
         &TcxCustomEditPropertiesValues::SetReadOnly)
      .Default(false);
}
KORVAN_IMPLEMENT_CLASS(TcxCustomEditDefaultValuesProvider)
KORVAN_IMPLEMENT_CLASS(TcxCustomEditProperties)

namespace {

// Holds each living properties object as a plain pointer: the constructor adds it and the
// destructor removes it. Being local to the function, the list exists before its first use,
// whatever the order of static initialisation.
std::vector<TcxCustomEditProperties*>& GlobalPropertiesList() {
  static std::vector<TcxCustomEditProperties*> list;
  return list;
}

const TcxResourceStringRec cxSEditInvalidInput = {
    "cxSEditValidateErrorText", "Invalid input value. Use escape key to abandon changes"};

}  // namespace

// ---- assigned values ----------------------------------------------------------------------------

TcxCustomEditProperties* TcxCustomEditPropertiesValues::Properties() const {
  // Gives null when the owner is absent or of another kind, so each caller tests the result and
  // then does nothing.
  return dynamic_cast<TcxCustomEditProperties*>(owner_);
}

void TcxCustomEditPropertiesValues::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TcxCustomEditPropertiesValues*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  SetReadOnly(other->readOnly_);
}

void TcxCustomEditPropertiesValues::RestoreDefaults() { SetReadOnly(false); }

// Changes only the assigned flag. Clearing it leaves the stored value in the owner untouched, but
// the owner's ReadOnly stops looking at that value and asks the provider instead.
void TcxCustomEditPropertiesValues::SetReadOnly(bool value) {
  if (readOnly_ == value) return;
  readOnly_ = value;
  NotifyPropertiesChanged();
}

void TcxCustomEditPropertiesValues::BeginPropertiesUpdate() {
  if (auto* p = Properties()) p->BeginUpdate();
}

void TcxCustomEditPropertiesValues::EndPropertiesUpdate() {
  if (auto* p = Properties()) p->EndUpdate(true);
}

void TcxCustomEditPropertiesValues::NotifyPropertiesChanged() {
  if (auto* p = Properties()) p->NotifyPropertiesChanged();
}

bool TcxCustomEditPropertiesValues::OwnerHasProperty(const String& name) const {
  return owner_ && IsPublishedProp(owner_, name);
}

// ---- provider -----------------------------------------------------------------------------------

TcxCustomEditDefaultValuesProvider::~TcxCustomEditDefaultValuesProvider() { ClearUsers(); }

// Makes every properties object that uses this provider let go of it, since they hold unowned
// pointers that would dangle after its destruction. The comparison goes through GetInstance
// because an interface pointer need not have the same address as the object behind it.
void TcxCustomEditDefaultValuesProvider::ClearUsers() {
  for (TcxCustomEditProperties* properties : GlobalPropertiesList()) {
    IcxEditDefaultValuesProvider* provider = properties->DefaultValuesProvider();
    if (provider && provider->GetInstance() == this) properties->ClearDefaultValuesProvider();
  }
}

// ---- properties ---------------------------------------------------------------------------------

TcxCustomEditProperties::TcxCustomEditProperties(TPersistent* owner)
    : TcxInterfacedPersistent(owner) {
  InitializeCxEdit();
  GlobalPropertiesList().push_back(this);
  freeNotificator_ = MakeFreePtr<TcxFreeNotificator>();
  freeNotificator_->OnComponentFreed = [this](TcxFreeNotificator*, TComponent* c) { ComponentFreed(c); };
  // Two alignment objects work together: innerAlignment_ holds what was really assigned, while
  // alignmentView_ is the one handed out by Alignment. Edits to the view come back through
  // OnChanged. That handler uses innerAlignment_, which is created last, so the view must not be
  // changed before the constructor ends.
  alignmentView_ = MakeOwned<TcxEditAlignment>(this);
  alignmentView_->OnChanged = [this](TObject*) { AlignmentChanged(); };
  assignedValues_ = MakeOwned<TcxCustomEditPropertiesValues>(this);
  buttons_ = MakeOwned<TcxEditButtons>(this);
  buttons_->OnChange = [this](TObject*) { ButtonsChanged(); };
  useLeftAlignmentOnEditing_ = true;
  innerAlignment_ = MakeOwned<TcxEditAlignment>(this);
}

// Leaves the in-place lists before any part is released, so that they cannot reach a
// half-destroyed object. The provider is not owned and is merely dropped. The button handler is
// detached so that tearing down the collection cannot call ButtonsChanged, and the global list
// entry goes last.
TcxCustomEditProperties::~TcxCustomEditProperties() {
  DisconnectPropertiesFromInplaceLists(this);
  provider_ = nullptr;
  buttons_->OnChange = nullptr;
  buttons_.reset();
  innerAlignment_.reset();
  assignedValues_.reset();
  alignmentView_.reset();
  freeNotificator_.reset();
  auto& list = GlobalPropertiesList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<TcxCustomEditProperties*>& TcxCustomEditProperties::PropertiesList() {
  return GlobalPropertiesList();
}

void TcxCustomEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomEditProperties*>(source);
  if (!s) {
    TcxInterfacedPersistent::Assign(source);
    return;
  }
  // The setters below each report a change, so they are bracketed as one update. Fields written
  // directly, such as beepOnError_ and clearKey_, report nothing themselves.
  ChangeInUpdate([&] {
    SetAutoSelect(s->autoSelect_);
    buttons_->Assign(s->buttons_.get());
    SetButtonsViewMode(s->buttonsViewMode_);
    beepOnError_ = s->beepOnError_;
    clearKey_ = s->clearKey_;
    clickKey_ = s->clickKey_;
    SetUseLeftAlignmentOnEditing(s->useLeftAlignmentOnEditing_);
    // Both objects now refer to the same provider; neither owns it.
    provider_ = s->provider_;
    AssignAlignment(s->Alignment());
    // The assigned flag is cleared first, so that an unassigned source leaves the target
    // unassigned too and following its provider. Only an explicit setting of the source is then
    // copied, which sets the flag again.
    assignedValues_->SetReadOnly(false);
    if (s->assignedValues_->ReadOnly()) SetReadOnly(s->ReadOnly());
    immediatePost_ = s->immediatePost_;
    SetTransparent(s->transparent_);
    useMouseWheel_ = s->useMouseWheel_;
    validateOnEnter_ = s->validateOnEnter_;
    OnButtonClick = s->OnButtonClick;
    OnChange = s->OnChange;
    OnEditValueChanged = s->OnEditValueChanged;
    OnValidate = s->OnValidate;
  });
}

// Only the outermost call clears the change mark; a nested call must keep what has already been
// recorded.
void TcxCustomEditProperties::BeginUpdate() {
  if (updateCount_ == 0) changedWhileUpdating_ = false;
  ++updateCount_;
}

// Reports only when the outermost bracket closes and something changed. Begin, Begin, two changes,
// End, End gives one notification, at the second End. With notify false the change is dropped,
// because the next outermost BeginUpdate clears the mark. A surplus call is ignored, so the count
// never goes below zero.
void TcxCustomEditProperties::EndUpdate(bool notify) {
  if (updateCount_ < 1) return;
  if (--updateCount_ == 0 && notify && changedWhileUpdating_) NotifyPropertiesChanged();
}

bool TcxCustomEditProperties::OwnerIsDestroying() const {
  // Freed with what encloses the properties (an edit inside a freed panel, whose exit still posts
  // its value), they tell the edit nothing.
  if (IsFreed()) return true;
  TComponent* component = OwnerComponentOf(Owner());
  return component && component->ComponentState().Contains(csDestroying);
}

// The single exit for change reports. While updates are bracketed or the owner is being destroyed,
// the change is only marked; EndUpdate calls this again once the bracket closes.
void TcxCustomEditProperties::NotifyPropertiesChanged() {
  if (!IsLockedOrUpdating() && !OwnerIsDestroying()) {
    changedWhileUpdating_ = false;
    if (PropertiesChangedHandler) PropertiesChangedHandler(this);
  } else {
    changedWhileUpdating_ = true;
  }
}

// Runs when someone edits the object returned by Alignment: the edited view is copied into the
// stored alignment before the change is reported.
void TcxCustomEditProperties::AlignmentChanged() {
  innerAlignment_->Assign(alignmentView_.get());
  NotifyPropertiesChanged();
}

void TcxCustomEditProperties::AssignAlignment(TcxEditAlignment* value) {
  innerAlignment_->Assign(value);
  NotifyPropertiesChanged();
}

void TcxCustomEditProperties::ButtonsChanged() { NotifyPropertiesChanged(); }

// A provider takes precedence. Without one the view's own value is returned, which Alignment has
// refreshed from the stored alignment just before it calls this.
TAlignment TcxCustomEditProperties::GetAlignmentHorz() {
  return provider_ ? provider_->DefaultAlignment() : alignmentView_->Horz();
}

String TcxCustomEditProperties::GetDefaultErrorText(Integer) {
  return LoadReplaceableResString(cxSEditInvalidInput);
}

bool TcxCustomEditProperties::HasProviderDisplayFormat(bool edit_focused) {
  const Byte options = GetDisplayFormatOptions();
  if (edit_focused || !(options & dfoSupports) || !provider_) return false;
  return provider_->IsDisplayFormatDefined(!(options & dfoNoCurrencyValue));
}

// Compares what would be shown, not what is stored, so two different edit values are equal here if
// they are prepared to the same display value. A failing comparison counts as different.
bool TcxCustomEditProperties::DisplayValuesEqual(const Variant& a, const Variant& b) {
  Variant da, db;
  PrepareDisplayValue(a, da, false);
  PrepareDisplayValue(b, db, false);
  try {
    return VarCompareValue(da, db) == vrEqual;
  } catch (...) {
    return false;
  }
}

// Uses the run-time class, so a derived properties object yields one of its own kind. The new
// object has no owner and the caller must free it.
TcxCustomEditProperties* TcxCustomEditProperties::CreateInstance() {
  return static_cast<TcxCustomEditProperties*>(ClassType()->Create(nullptr));
}

Word TcxCustomEditProperties::GetSupportedOperations() {
  return buttons_->Count() > 0 ? esoHotTrack : Word(0);
}

void TcxCustomEditProperties::ResetToDefaults() {
  innerAlignment_->Reset();
  BeginUpdate();
  assignedValues_->RestoreDefaults();
  EndUpdate(true);
}

// The default message is filled in before the handlers run, so they see it and may replace it; a
// text passed in by the caller is kept. When validation is off, none of the arguments is touched.
void TcxCustomEditProperties::ValidateDisplayValue(Variant& display_value, String& error_text,
                                                   bool& error, IcxEditValidator* edit) {
  if (!CanValidate()) return;
  if (error_text.empty()) error_text = GetDefaultErrorText(0);
  RunValidateEvents(display_value, error_text, error, edit);
}

void TcxCustomEditProperties::RunValidateEvents(Variant& display_value, String& error_text,
                                                bool& error, IcxEditValidator* edit) {
  if (!edit || !edit->HasValidateHandler()) return;
  const Variant before = display_value;
  edit->FireValidateEvents(display_value, error_text, error);
  if (!error) return;
  // A handler that leaves the value unchanged (as text) gets the editor's current text.
  String old_text, new_text;
  // If reading the first text fails, both stay as they were initialised and compare equal, so the
  // editor's current text is used in that case as well.
  try {
    old_text = before.AsString();
    new_text = display_value.AsString();
  } catch (...) {
  }
  if (old_text == new_text) display_value = edit->CurrentDisplayText();
}

void TcxCustomEditProperties::AttachDefaultValuesProvider(IcxEditDefaultValuesProvider* provider) {
  provider_ = provider;
  if (Owner() && Owner()->ClassType()->Name() == String("TcxCustomEdit")) NotifyPropertiesChanged();
}

// An explicit "not read-only" wins outright, without asking the provider. An explicit "read-only"
// always refuses. With nothing assigned, the provider must report not read-only, allow
// modification and also agree to enter edit mode, in that order; without a provider the value can
// be modified.
bool TcxCustomEditProperties::CanModifyEditValue() {
  if (assignedValues_->ReadOnly() && !readOnly_) return true;
  const bool read_only = ReadOnly();
  if (!read_only && provider_) return provider_->DefaultCanModify() && provider_->CanSetEditMode();
  return !read_only;
}

bool TcxCustomEditProperties::IsDisplayFormattedByProvider() {
  const Byte options = GetDisplayFormatOptions();
  return (options & dfoSupports) && EditValueSource(true) == 0 && EditValueSource(false) == 1 &&
         provider_ && provider_->IsDisplayFormatDefined(!(options & dfoNoCurrencyValue));
}

// Rebuilds the view from the stored alignment on every call and returns the same object each time.
// The handler is taken off meanwhile, because otherwise refilling the view would run
// AlignmentChanged, which would write the provider's alignment into the stored one and report a
// change on a mere read.
TcxEditAlignment* TcxCustomEditProperties::Alignment() {
  auto handler = std::move(alignmentView_->OnChanged);
  // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
  alignmentView_->OnChanged = nullptr;
  alignmentView_->Assign(innerAlignment_.get());
  if (!innerAlignment_->ShouldStoreHorz()) {
    // Not assigned: the provider's alignment shows through, still unassigned.
    alignmentView_->SetHorz(GetAlignmentHorz());
    alignmentView_->ClearHorzAssignment();
  }
  alignmentView_->OnChanged = std::move(handler);
  return alignmentView_.get();
}

// Asks the stored alignment and not the view, whose horizontal value may come from the provider.
bool TcxCustomEditProperties::IsAlignmentStored() const {
  return innerAlignment_->ShouldStoreHorz() || innerAlignment_->ShouldStoreVert();
}

void TcxCustomEditProperties::SetAutoSelect(bool value) {
  if (autoSelect_ == value) return;
  autoSelect_ = value;
  NotifyPropertiesChanged();
}

void TcxCustomEditProperties::SetButtonsViewMode(Byte value) {
  if (buttonsViewMode_ == value) return;
  buttonsViewMode_ = value;
  NotifyPropertiesChanged();
}

// The stored value counts only while it is marked as assigned; otherwise the provider decides, and
// without a provider the answer is false.
bool TcxCustomEditProperties::ReadOnly() {
  if (assignedValues_->ReadOnly()) return readOnly_;
  return provider_ ? provider_->DefaultReadOnly() : false;
}

void TcxCustomEditProperties::SetReadOnly(bool value) {
  // Setting false on an unassigned property is still a change, since from then on it overrides the
  // provider.
  if (assignedValues_->ReadOnly() && readOnly_ == value) return;
  readOnly_ = value;
  // Marking it assigned notifies once; the bracket folds that into this change.
  BeginUpdate();
  assignedValues_->SetReadOnly(true);
  // Needed when the flag was already set: going from an assigned true to false, the call above
  // finds nothing to change and stays silent, so the new value would go unreported.
  changedWhileUpdating_ = true;
  EndUpdate(true);
}

void TcxCustomEditProperties::SetTransparent(bool value) {
  if (transparent_ == value) return;
  transparent_ = value;
  NotifyPropertiesChanged();
}

void TcxCustomEditProperties::SetUseLeftAlignmentOnEditing(bool value) {
  if (useLeftAlignmentOnEditing_ == value) return;
  useLeftAlignmentOnEditing_ = value;
  NotifyPropertiesChanged();
}

// The caller owns the returned object and must delete it.
TcxCustomEditViewData* TcxCustomEditProperties::CreateViewData(TcxCustomEditStyle* style,
                                                               bool is_inplace,
                                                               bool hide_display_text) {
  auto* data = new TcxCustomEditViewData(this, style, is_inplace);
  data->HideDisplayText = hide_display_text;
  return data;
}

TcxCustomEditViewInfo* TcxCustomEditProperties::CreateViewInfo() { return new TcxCustomEditViewInfo(); }

void TcxCustomEditProperties::MeasureEditValueByProperties(TcxCanvas* canvas,
                                                           TcxCustomEditStyle* style,
                                                           bool is_inplace,
                                                           const Variant& edit_value,
                                                           const TcxEditSizeProperties& request,
                                                           TSize& size) {
  // Measures without an edit control: a temporary view data object does the work and is freed on
  // leaving, even if measuring throws.
  std::unique_ptr<TcxCustomEditViewData> data(CreateViewData(style, is_inplace, false));
  MeasureEditValueExtent(data.get(), canvas, edit_value, request, nullptr, size);
}

}  // namespace korvan
