// The editor control base: value storage, validation, posting, change events, the repository
// item, keys and focus.
#include <algorithm>
#include <memory>
#include <utility>

#include "data/cxVariants.h"
#include "editors/cxEdit.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "user/WinUser.h"
#include "vcl/Forms.h"

namespace korvan {

// Holds an editor's value and carries it from typing to storage. The properties in force are the
// edit's own or those of a shared repository item, and most steps ask GetEffectiveProperties for
// them. A user's edit sets changedSinceEnter_, ValidateEdit turns the display text into an
// accepted value, and PostEditValue hands that to the data binding or, in place, to the host's
// handler. Counted locks hold back events, clicks and value writes while a step runs. Event
// handlers may free the edit, so code that follows them checks IsFreed before touching members.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomEdit) {
  // Written through the defined properties only.
  p.Int("Height", &TcxCustomEdit::AutoSizedHeight, &TControl::SetHeight).Stored(false);
  p.Int("Width", &TControl::Width, &TControl::SetWidth).Stored(false);
}

namespace {
// Runs a step with a flag set, restoring it afterwards (also on an exception).
class TFlagScope {
 public:
  TFlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~TFlagScope() { flag_ = saved_; }

 private:
  bool& flag_;
  bool saved_;
};

// A copy painted of the edit (a data-bound row repeated) paints its parts too.
void MarkReplicatable(TControl* control) {
  // The style goes down the whole tree of child controls, because a child without it would be
  // missing from the copy.
  control->ControlStyle().Include(csReplicatable);
  if (auto* parent = dynamic_cast<TWinControl*>(control))
    for (Integer i = 0; i < parent->ControlCount(); ++i) MarkReplicatable(parent->Controls(i));
}
}  // namespace

// ---- life --------------------------------------------------------------------------------------

namespace {
// Set by CreateInplace for the constructor it runs.
bool inplaceRequested = false;
}  // namespace

TcxCustomEdit* TcxCustomEdit::CreateInplace(TClass edit_class, TComponent* owner) {
  // Create takes only an owner, so the in-place wish travels in this flag. It is cleared on
  // success and on failure, or the next ordinary edit would be built in place.
  inplaceRequested = true;
  try {
    TObject* made = edit_class->Create(owner);
    inplaceRequested = false;
    return static_cast<TcxCustomEdit*>(made);
  } catch (...) {
    inplaceRequested = false;
    throw;
  }
}

TcxCustomEdit::TcxCustomEdit(TComponent* owner, bool in_place, TClass properties_class)
    : TcxContainer(owner), propertiesClass_(properties_class), inPlace_(in_place || inplaceRequested) {
  // Taken at once, before the steps below can create another edit that would wrongly see the
  // request.
  inplaceRequested = false;
  InitializeCxEdit();
  // Owned by the edit but no component of it: form text holds no timer.
  doubleClickTimer_ = new TcxTimer(nullptr);
  doubleClickTimer_->SetEnabled(false);
  doubleClickTimer_->SetInterval(GetDoubleClickTime());
  // The timer stops itself on its first tick, so each start marks one double-click interval.
  doubleClickTimer_->SetOnTimer([this](TObject*) { doubleClickTimer_->SetEnabled(false); });
  catcher_ = MakeOwned<TcxEditChangeEventsCatcher>(this);
  properties_.reset(static_cast<TcxCustomEditProperties*>(properties_class->Create(this)));
  ControlStyle().Include(csCaptureMouse);
  ControlStyle().Include(csSetCaption);
  ControlStyle().Include(csReplicatable);
  SetTabStop(true);
  // An in-place edit is sized by its host, so it never starts with auto size; ChangeAutoSize keeps
  // it that way.
  autoSize_ = !inPlace_;
  editValue_ = Null();
  HookProperties(true);
  // In place every key reaches the edit, Tab too (there is no inner edit to take it).
  if (inPlace_) {
    TcxWantedKeys keys = WantedKeys();
    keys.Include(wkAll);
    keys.Include(wkArrows);
    keys.Include(wkTab);
    SetWantedKeys(keys);
  }
  // The binding (and with it the own properties' provider) is made on first use, when the
  // descendant's binding class can count.
}

TcxCustomEdit::~TcxCustomEdit() {
  // The timer was made with no owner, so nothing else frees it.
  delete doubleClickTimer_;
  doubleClickTimer_ = nullptr;
  if (repositoryItem_) repositoryItem_->RemoveListener(this);
  repositoryItem_ = nullptr;
  // Teardown order matters. The handler captures this edit and the provider belongs to the
  // binding, so both are detached from the properties before the binding goes, and the properties
  // go last.
  HookProperties(false);
  if (!inPlace_) properties_->ClearDefaultValuesProvider();
  dataBinding_.reset();
  properties_.reset();
}

TcxEditDataBinding* TcxCustomEdit::DataBinding() {
  // CreateDataBinding must not run from the constructor, where a descendant's override would not
  // be reached yet. With a repository item set, the own properties get no provider here;
  // GetEffectiveProperties attaches it to the item's properties instead.
  if (!dataBinding_) {
    dataBinding_.reset(CreateDataBinding());
    if (!inPlace_ && !repositoryItem_)
      properties_->AttachDefaultValuesProvider(dataBinding_->GetDefaultValuesProvider());
  }
  return dataBinding_.get();
}

// ---- view data, loading, parent ------------------------------------------------------------------

TcxCustomEditStyle* TcxCustomEdit::GetActiveEditStyle() {
  return dynamic_cast<TcxCustomEditStyle*>(StyleForCurrentState());
}

const TcxEditContentMetrics& TcxCustomEdit::CachedContentMetrics() {
  if (!contentMetricsCached_) {
    // Asks the properties directly. Going through this class's CreateViewData would recurse, since
    // that method calls back here for an in-place edit.
    std::unique_ptr<TcxCustomEditViewData> view_data(
        GetEffectiveProperties()->CreateViewData(GetActiveEditStyle(), inPlace_));
    contentMetrics_ = view_data->ContentMetrics;
    contentMetricsCached_ = true;
  }
  return contentMetrics_;
}

TcxCustomEditViewData* TcxCustomEdit::CreateViewData() {
  TcxCustomEditViewData* view_data =
      GetEffectiveProperties()->CreateViewData(GetActiveEditStyle(), inPlace_);
  // An in-place edit measures its content metrics once and reuses them over every cell.
  if (inPlace_) view_data->ContentMetrics = CachedContentMetrics();
  // During destruction the view data gets no edit, so it cannot call into one that is half torn
  // down.
  view_data->Edit = InDestruction() ? nullptr : this;
  FillViewInfoState(view_data);
  return view_data;
}

void TcxCustomEdit::FillViewInfoState(TcxCustomEditViewData* view_data) {
  view_data->Enabled = Enabled();
  view_data->Focused = HasFocusInside();
  view_data->DesignMode = ComponentState().Contains(csDesigning);
  // Shown scroll bars take their place out of the client area.
  view_data->HScrollBarHeight = IsHScrollBarShown() ? HorizontalBar()->Height() : 0;
  view_data->VScrollBarWidth = IsVScrollBarShown() ? VerticalBar()->Width() : 0;
}

void TcxCustomEdit::FrameExtent(TRect& extent) {
  TcxContainerViewInfo* view_info = ViewInfo();
  if (view_info->OuterRect.IsEmpty()) {
    // Not laid out yet: the style's answer.
    TcxContainer::FrameExtent(extent);
    return;
  }
  const TRect& outer = view_info->OuterRect;
  const TRect& border = view_info->InteriorRect;
  // Thickness per side, not a rectangle in place. With outer 0,0,100,20 and interior 2,2,98,18 the
  // result is 2,2,2,2.
  extent = TRect(border.Left - outer.Left, border.Top - outer.Top, outer.Right - border.Right,
                 outer.Bottom - border.Bottom);
}

TcxContainerStyleValues TcxCustomEdit::UnstoredStyleValues() {
  return {svButtonStyle, svButtonTransparency, svPopupBorderStyle, svGradientButtons};
}

bool TcxCustomEdit::UsesThemes() { return TcxCustomEditViewData::IsNativeStyle(Style()->LookAndFeel()); }

void TcxCustomEdit::Loading() {
  TcxContainer::Loading();
  // Properties read from form text would otherwise trigger PropertiesChanged one by one on a
  // half-loaded edit. Loaded hooks them again and applies the result once.
  HookProperties(false);
}

void TcxCustomEdit::Loaded() {
  TcxContainer::Loaded();
  // Both locks cover the refresh below: change events are held by the first, and Click does
  // nothing while the second is above zero.
  LockChangeEvents(true);
  LockValueAssignment(true);
  {
    Finally unlock{[&] { LockValueAssignment(false); LockChangeEvents(false, false); }};
    DataBinding()->RefreshBindingState();
    RefreshStateAtCursor(false);
    // With a repository item the own properties stay unhooked, because changes then arrive through
    // ItemPropertiesChanged.
    if (!repositoryItem_) HookProperties(true);
    PropertiesChanged(GetEffectiveProperties());
    ViewInfo()->HasShadow = false;
    ApplyStyleToControl(Style());
  }
}

void TcxCustomEdit::SetName(String value) {
  TcxContainer::SetName(std::move(value));
  DataBinding()->RefreshBindingState();
}

void TcxCustomEdit::SetParent(TWinControl* parent) {
  // Runs once, for the first real parent; later moves to another parent skip it. The edit is
  // brought up to date before the base attaches it.
  if (firstParent_ && parent) {
    firstParent_ = false;
    // The kind's parts (inner edit, scroll parts) exist by now.
    MarkReplicatable(this);
    DataBinding()->RefreshBindingState();
    PropertiesChanged(properties_.get());
    DataBinding()->SynchronizeEditor();
  }
  TcxContainer::SetParent(parent);
}

void TcxCustomEdit::GetTabOrderList(std::vector<TWinControl*>& list) {
  TcxContainer::GetTabOrderList(list);
  // A shown in-place edit stands for its host in the tab order.
  if (inPlace_ && Visible() && Parent())
    list.erase(std::remove(list.begin(), list.end(), Parent()), list.end());
}

void TcxCustomEdit::RequestAlign() {
  TcxContainer::RequestAlign();
  RefreshStateAtCursor(false);
}

void TcxCustomEdit::PaintBorderAndContent() {
  // Only a painted copy of an edit bound to data storage takes this path. The inner edit holds the
  // current record's text, which would be wrong for another row.
  if (!InDestruction() && ControlState().Contains(csPaintCopy) &&
      DataBinding()->GetDefaultValuesProvider()->IsDataStorage()) {
    PaintWithoutInnerEdit();
    return;
  }
  TcxContainer::PaintBorderAndContent();
}

void TcxCustomEdit::PaintWithoutInnerEdit() {
  // A copy of a data-bound edit shows the stored value, laid out without the cursor.
  ClipToWindowRegion();
  std::unique_ptr<TcxCustomEditViewInfo> view_info(GetEffectiveProperties()->CreateViewInfo());
  std::unique_ptr<TcxCustomEditViewData> view_data(CreateViewData());
  Variant value;
  DataBinding()->GetStoredValue(value);
  view_data->FillDisplayText(Canvas(), value, view_info.get());
  // The point -1,-1 lies outside the bounds, so no part is laid out as being under the cursor.
  view_data->CalculateViewInfo(Canvas(), TRect(0, 0, Width(), Height()), TPoint(-1, -1), 0, {},
                               view_info.get(), false);
  view_info->PaintTo(Canvas());
  // The painted area leaves the clip so that later painting does not cover it.
  Canvas()->ExcludeFromClip(TRect(0, 0, Width(), Height()));
}

void TcxCustomEdit::HookProperties(bool hook) {
  if (hook)
    properties_->PropertiesChangedHandler = [this](TObject*) { PropertiesChanged(properties_.get()); };
  else
    properties_->PropertiesChangedHandler = nullptr;
}

// ---- properties and repository item -----------------------------------------------------------

TcxCustomEditProperties* TcxCustomEdit::GetEffectiveProperties() {
  // A repository item's properties can serve several edits, so this edit's provider is attached
  // anew on each call. Use the result at once: after another edit's call the same object answers
  // with that edit's provider.
  if (!repositoryItem_) return properties_.get();
  TcxCustomEditProperties* shared = repositoryItem_->Properties();
  shared->AttachDefaultValuesProvider(DataBinding()->GetDefaultValuesProvider());
  return shared;
}

bool TcxCustomEdit::CanAcceptRepositoryItem(TcxEditRepositoryItem* item) {
  // Null is accepted, as it means going back to the own properties. Otherwise the item's
  // properties must be of this edit's properties class or a descendant.
  return !item || item->Properties()->ClassType()->InheritsFrom(GetPropertiesClass());
}

void TcxCustomEdit::SetRepositoryItem(TcxEditRepositoryItem* item) {
  if (item == repositoryItem_) return;
  if (!CanAcceptRepositoryItem(item))
    throw EcxEditError(ReplaceResourceText("The repository item is not acceptable"));
  // Nothing has been altered when the check above throws, so a refused item leaves the old one
  // fully connected.
  RepositoryItemChanging();
  if (repositoryItem_) {
    repositoryItem_->RemoveListener(this);
    repositoryItem_->RemoveFreeNotification(this);
  }
  repositoryItem_ = item;
  // While loading, the refresh is left to Loaded; while being destroyed, there is nothing worth
  // refreshing.
  const bool quiet = ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying);
  if (item) {
    item->AddListener(this);
    item->FreeNotification(this);
    // Only one set of properties is in force, so the own set loses its provider and its handler
    // while an item is present. The other branch gives both back.
    properties_->ClearDefaultValuesProvider();
    if (!quiet) PropertiesChanged(item->Properties());
    HookProperties(false);
  } else {
    if (!quiet) HookProperties(true);
    properties_->AttachDefaultValuesProvider(DataBinding()->GetDefaultValuesProvider());
    if (!quiet) PropertiesChanged(properties_.get());
  }
  RepositoryItemChanged();
}

void TcxCustomEdit::ItemRemoved(TcxEditRepositoryItem* item) {
  if (item == repositoryItem_) repositoryItem_ = nullptr;
}

void TcxCustomEdit::ItemPropertiesChanged(TcxEditRepositoryItem* item) {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  PropertiesChanged(item->Properties());
}

void TcxCustomEdit::Notification(TComponent* component, TOperation operation) {
  TcxContainer::Notification(component, operation);
  // The item is being freed, so the edit falls back to its own properties before the pointer
  // dangles.
  if (operation == opRemove && repositoryItem_ && component == repositoryItem_)
    SetRepositoryItem(nullptr);
}

void TcxCustomEdit::PropertiesChanged(TcxCustomEditProperties* properties) {
  // New properties may judge the same text differently, so an earlier validation no longer counts.
  // If they make the edit read-only, the pending change is dropped and will not be validated.
  validated_ = false;
  if (IsReadOnlyOrNoData()) SetChangedSinceEnter(false);
  transparent_ = properties->Transparent() || transparent_;
  if (!ComponentState().Contains(csDestroying)) RefreshStateAtCursor(false);
}

bool TcxCustomEdit::IsReadOnlyOrNoData() {
  return GetEffectiveProperties()->ReadOnly() || !DataBinding()->HasDataAvailable();
}

bool TcxCustomEdit::CanAutoWidth() { return GetEffectiveProperties()->ButtonsViewMode() == 2; }

void TcxCustomEdit::ChangeAutoSize(bool value) {
  if (inPlace_ || value == autoSize_) return;
  autoSize_ = value;
  // Without a parent no window handle can be made, so only the flag is kept.
  if (value && Parent()) {
    HandleNeeded();
    AlignInnerControl();
  }
}

void TcxCustomEdit::CalculateAutoSize(Integer& width, Integer& height) {
  if (!CanAutoHeight()) return;
  std::unique_ptr<TcxCustomEditViewData> view_data(CreateViewData());
  TSize size;
  MeasureEditValueExtent(view_data.get(), SharedScreenCanvas(), ReadEditValue(),
                         GetEditSizeProperties(), nullptr, size);
  const TAlign align = Align();
  // The parent dictates the width of an edit aligned to top or bottom and the height of one
  // aligned to left or right, so that side is left as passed in. An alTop edit of 200 by 30
  // measured as 80 by 21 becomes 200 by 21.
  if (CanAutoWidth() && align != alTop && align != alBottom && align != alClient && align != alCustom)
    width = size.cx;
  if (align != alLeft && align != alRight && align != alClient && align != alCustom) height = size.cy;
}

Integer TcxCustomEdit::AutoSizedHeight() const {
  auto* self = const_cast<TcxCustomEdit*>(this);
  // The cast lets a const property getter apply the automatic size first, so the height returned
  // is the current one.
  if (self->HandleAllocated() && !self->InDestruction()) self->AlignInnerControl();
  return Height();
}

void TcxCustomEdit::DefineProperties(TFiler* filer) {
  TcxContainer::DefineProperties(filer);
  auto* ancestor = dynamic_cast<TcxCustomEdit*>(filer->Ancestor());
  const bool height_stored = !CanAutoHeight() && (!ancestor || ancestor->Height() != Height());
  // Width is left out of form text only if both sides are automatic, because CalculateAutoSize
  // touches neither side without automatic height. A size equal to the ancestor form's is left out
  // as well.
  const bool width_stored =
      !(CanAutoHeight() && CanAutoWidth()) && (!ancestor || ancestor->Width() != Width());
  filer->DefineProperty(
      "Height", [this](TReader& reader) { SetHeight(Integer(reader.ReadInteger())); },
      [this](TWriter& writer) { writer.WriteInteger(Height()); }, height_stored);
  filer->DefineProperty(
      "Width", [this](TReader& reader) { SetWidth(Integer(reader.ReadInteger())); },
      [this](TWriter& writer) { writer.WriteInteger(Width()); }, width_stored);
}

bool TcxCustomEdit::CanResize(Integer& width, Integer& height) {
  if (!TcxContainer::CanResize(width, height)) return false;
  // Sizes read from form text pass unchanged while loading, since the properties that decide the
  // automatic size may not be read yet.
  if (!ComponentState().Contains(csLoading)) CalculateAutoSize(width, height);
  return true;
}

void TcxCustomEdit::AlignInnerControl() {
  if (HandleAllocated() && !InDestruction() && !inAutoSize_) {
    Integer width = Width(), height = Height();
    CalculateAutoSize(width, height);
    if (width != Width() || height != Height()) {
      // SetBounds can lead back into this method, and the flag stops a second round of sizing from
      // starting inside the first.
      inAutoSize_ = true;
      {
        Finally restore{[&] { inAutoSize_ = false; }};
        SetBounds(Left(), Top(), width, height);
      }
    }
  }
  TcxContainer::AlignInnerControl();
}

void TcxCustomEdit::PrepareDisplayValue(const Variant& edit_value, Variant& display_value,
                                        bool edit_focused) {
  GetEffectiveProperties()->PrepareDisplayValue(edit_value, display_value, edit_focused);
}

bool TcxCustomEdit::InEditingMode() {
  return Focused() || !GetEffectiveProperties()->EditingModeNeedsFocus();
}

// ---- modification --------------------------------------------------------------------------------

void TcxCustomEdit::SetModifiedFlag(bool value) {
  modified_ = value;
  // The two flags are tied: clearing modified_ clears changedSinceEnter_, and setting
  // changedSinceEnter_ sets modified_. Setting modified_ alone says nothing about the time since
  // entry.
  if (!value) changedSinceEnter_ = false;
}

void TcxCustomEdit::SetChangedSinceEnter(bool value) {
  changedSinceEnter_ = value;
  if (value) {
    modified_ = true;
    validated_ = false;
  }
}

// States stack up, so pushes may nest, but each needs its pop. validated_ is not saved, so a
// validation cancelled in between stays cancelled.
void TcxCustomEdit::PushModifiedState() { savedStates_.push_back({modified_, changedSinceEnter_}); }

void TcxCustomEdit::PopModifiedState() {
  if (savedStates_.empty()) return;
  modified_ = savedStates_.back().modified;
  changedSinceEnter_ = savedStates_.back().changedSinceEnter;
  savedStates_.pop_back();
}

void TcxCustomEdit::ModifiedByUser() {
  SetChangedSinceEnter(true);
  if (valueAssignmentCount_ == 0) Click();
}

void TcxCustomEdit::DataChanged() {
  if (Focused())
    SetChangedSinceEnter(true);
  else
    DataBinding()->UpdateUnfocused();
  NotifyChange();
}

bool TcxCustomEdit::IsEditableEffective() {
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  if (inPlace_) return properties->CanModifyEditValue();
  // A ReadOnly set explicitly in the properties wins over the data source; only without one does
  // the provider decide.
  if (properties->AssignedValues()->ReadOnly()) return !properties->ReadOnly();
  IcxEditDefaultValuesProvider* provider = DataBinding()->GetDefaultValuesProvider();
  return provider->DefaultCanModify() && provider->CanSetEditMode();
}

bool TcxCustomEdit::CanModify() {
  if (!CanModifyEdit()) return false;
  // Data already being modified needs no second permission, so OnEditing is not raised again for
  // each keystroke.
  if (DataBinding()->IsModified()) return true;
  TFlagScope scope(inOnEditing_, true);
  bool can_edit = IsEditableEffective();
  if (can_edit && OnEditing) {
    // While the handler runs, WriteEditValue and SetInternalEditValue return without effect, so it
    // can refuse the edit but not replace the value through them.
    LockEditValueChanges(true);
    {
      Finally unlock{[&] { LockEditValueChanges(false); }};
      OnEditing(this, can_edit);
    }
    if (IsFreed()) return false;
  }
  if (!inPlace_ && can_edit) {
    LockEditValueChanges(true);
    {
      Finally unlock{[&] { LockEditValueChanges(false); }};
      // Asked last, and only of a standalone edit, once the properties and the handler have
      // agreed.
      can_edit = DataBinding()->CanModifyData();
    }
  }
  return can_edit;
}

bool TcxCustomEdit::AcceptsChar(char32_t c) {
  IcxEditDefaultValuesProvider* provider = GetEffectiveProperties()->DefaultValuesProvider();
  // Without a provider every character passes. It also passes when a set-text handler is assigned,
  // as that handler may give meaning to text the field itself would refuse.
  return !provider || provider->IsValidChar(c) || provider->IsOnSetTextAssigned();
}

// ---- value ----------------------------------------------------------------------------------------

void TcxCustomEdit::LockEditValueChanges(bool lock) {
  if (lock)
    ++editValueChangeLock_;
  else if (editValueChangeLock_ > 0)
    --editValueChangeLock_;
}

void TcxCustomEdit::LockValueAssignment(bool lock) {
  if (lock)
    ++valueAssignmentCount_;
  else if (valueAssignmentCount_ > 0)
    --valueAssignmentCount_;
}

void TcxCustomEdit::WriteEditValue(const Variant& value) {
  if (editValueChangeLock_ > 0) return;
  LockValueAssignment(true);
  {
    Finally unlock{[&] { LockValueAssignment(false); }};
    if (!userChange_ || CanModify()) InternalSetEditValue(value, true);
  }
}

void TcxCustomEdit::SetInternalEditValue(const Variant& value) {
  if (editValueChangeLock_ > 0) return;
  // Differs from WriteEditValue in taking no assignment lock, so Click is not held back.
  if (!userChange_ || CanModify()) InternalSetEditValue(value, true);
}

void TcxCustomEdit::InternalSetEditValue(const Variant& value, bool) {
  if (userChange_ && !CanModify()) return;
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  bool changed = false;
  // A differing type counts as a change even for equal values, so replacing the integer 5 with the
  // string 5 raises the event. Kinds that do not compare leave changed false and raise the event
  // through NotifyChange.
  if (properties->ComparesEditValues())
    changed = value.VarType() != editValue_.VarType() || !SameVariantValues(value, editValue_);
  editValue_ = value;
  SynchronizeDisplayValue();
  // The flags are settled before any event, so handlers see their final state. A value set by code
  // leaves the edit unmodified.
  if (userChange_)
    SetChangedSinceEnter(true);
  else
    SetModifiedFlag(false);
  if (changed) {
    NotifyEditValueChanged();
    if (!properties->IsDisplayTextKind() && !IsFreed()) NotifyChange();
  }
}

void TcxCustomEdit::SetDisplayValue(const Variant& value) {
  // Showing other text is not an edit by the user, so the modified state is put back even on an
  // exception.
  PushModifiedState();
  {
    Finally pop{[&] { PopModifiedState(); }};
    InternalSetDisplayValue(value);
  }
}

Variant TcxCustomEdit::GetCurrentValue() {
  // Focused text that is changed but not yet validated is newer than the stored value, so the
  // display value is returned.
  if (Focused() && !validated_ && changedSinceEnter_) return GetDisplayValue();
  return ReadEditValue();
}

// ---- change events ----------------------------------------------------------------------------------

bool TcxCustomEdit::HasChangeHandlers() {
  return properties_->OnChange || GetEffectiveProperties()->OnChange;
}

bool TcxCustomEdit::HasEditValueChangedHandlers() {
  return properties_->OnEditValueChanged || GetEffectiveProperties()->OnEditValueChanged;
}

bool TcxCustomEdit::HasValidateHandlers() {
  return properties_->OnValidate || GetEffectiveProperties()->OnValidate;
}

// Each event is raised by the edit's own properties, then by its repository item's, unless the
// first handler freed the edit.
void TcxCustomEdit::FireChange() {
  if (properties_->OnChange) properties_->OnChange(this);
  if (!IsFreed() && repositoryItem_ && repositoryItem_->Properties()->OnChange)
    repositoryItem_->Properties()->OnChange(this);
}

void TcxCustomEdit::DoEditValueChanged() {
  if (properties_->OnEditValueChanged) properties_->OnEditValueChanged(this);
  if (!IsFreed() && repositoryItem_ && repositoryItem_->Properties()->OnEditValueChanged)
    repositoryItem_->Properties()->OnEditValueChanged(this);
}

void TcxCustomEdit::FireValidateEvents(Variant& display_value, String& error_text, bool& error) {
  if (properties_->OnValidate) properties_->OnValidate(this, display_value, error_text, error);
  if (!IsFreed() && repositoryItem_ && repositoryItem_->Properties()->OnValidate)
    repositoryItem_->Properties()->OnValidate(this, display_value, error_text, error);
}

void TcxCustomEdit::DoButtonClick(Integer index) {
  if (properties_->OnButtonClick) properties_->OnButtonClick(this, index);
  if (!IsFreed() && repositoryItem_ && repositoryItem_->Properties()->OnButtonClick)
    repositoryItem_->Properties()->OnButtonClick(this, index);
}

void TcxCustomEdit::NotifyPopupClosed(Integer reason) {
  if (properties_->OnPopupClosed) properties_->OnPopupClosed(this, reason);
  if (!IsFreed() && repositoryItem_ && repositoryItem_->Properties()->OnPopupClosed)
    repositoryItem_->Properties()->OnPopupClosed(this, reason);
}

// The handler of an in-place edit sees it modified while it runs.
void TcxCustomEdit::FireChangeEvent(void (TcxCustomEdit::*fire)()) {
  if (!inPlace_) {
    (this->*fire)();
    return;
  }
  // The temporary state is pushed rather than simply set, so the handler's view of a modified edit
  // does not outlast the call.
  PushModifiedState();
  SetChangedSinceEnter(true);
  {
    Finally pop{[&] { PopModifiedState(); }};
    (this->*fire)();
  }
}

void TcxCustomEdit::NotifyChange() {
  if (ComponentState().Contains(csLoading) || InDestruction()) return;
  if (HasChangeHandlers()) {
    // While the catcher is locked, the event is only noted there, and several changes leave a
    // single mark.
    if (catcher_->IsLocked())
      catcher_->OnChangeEvent = true;
    else
      FireChangeEvent(&TcxCustomEdit::FireChange);
    if (IsFreed()) return;
  }
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  // Kinds that compare values report from InternalSetEditValue; the others have no comparison to
  // rely on and report with every change.
  if (!properties->IsDisplayTextKind() && !properties->ComparesEditValues()) NotifyEditValueChanged();
}

void TcxCustomEdit::NotifyEditValueChanged() {
  if (ComponentState().Contains(csLoading) || InDestruction()) return;
  if (!HasEditValueChangedHandlers()) return;
  if (catcher_->IsLocked())
    catcher_->OnEditValueChangedEvent = true;
  else
    FireChangeEvent(&TcxCustomEdit::DoEditValueChanged);
}

Integer TcxCustomEdit::DefaultButtonIndex() {
  TcxEditButtons* buttons = GetEffectiveProperties()->Buttons();
  for (Integer i = 0; i < buttons->Count(); ++i)
    if (buttons->GetButton(i)->Default()) return i;
  // The value -1 means no default button; ClickDefaultButton and IsClickKey both test for it, so
  // the click key is left alone then.
  return -1;
}

void TcxCustomEdit::ClickDefaultButton() {
  const Integer index = DefaultButtonIndex();
  if (index >= 0) DoButtonClick(index);
}

bool TcxCustomEdit::IsClickKey(Word key, TShiftState shift) {
  return DefaultButtonIndex() >= 0 && ShortCut(key, shift) == GetEffectiveProperties()->ClickKey();
}

void TcxCustomEdit::Click() {
  // A value assigned by code must not look like a click, hence the test of the assignment count.
  if (ComponentState().Contains(csDestroying) || valueAssignmentCount_ > 0) return;
  if (ComponentState().Contains(csLoading) && !ClickWhileLoading()) return;
  TcxContainer::Click();
}

// ---- validation and posting -----------------------------------------------------------------------

bool TcxCustomEdit::ValidateEdit(bool raise_on_error) {
  // Text untouched since entry, or already accepted, passes without raising OnValidate again.
  if (!changedSinceEnter_ || validated_) return true;
  Variant display_value = CurrentDisplayText();
  bool error = false;
  String error_text;
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  // An edit whose host is being freed still validates (the host posts what it takes); one
  // that a validation handler freed leaves nothing to validate.
  TFreedMeanwhile freed(this);
  if (properties->CanValidate())
    properties->ValidateDisplayValue(display_value, error_text, error, this);
  if (freed) return false;
  if (error) {
    // A quiet check stops here, with no beep, focus change or exception.
    if (!raise_on_error) return false;
    // The error step lets messages run: the edit may be freed meanwhile, and then it is not
    // touched again.
    TWeakRef<TcxCustomEdit> self(this);
    auto restore = [&] {
      if (!self || self->IsFreed()) return;
      // A validation handler may have replaced the text even while reporting an error; that text
      // is shown and selected so the user can correct it.
      if (AnsiCompareStr(VarToStr(CurrentDisplayText()), VarToStr(display_value)) != 0)
        SetValidatedDisplayValue(display_value);
      if (Visible()) {
        SelectWholeText();
        if (!IsInnerEditShown()) RefreshDisplayText();
      }
    };
    {
      // HandleValidationError leaves by exception when there is a message, so the display is
      // restored through Finally. Messages are processed only if it returns normally.
      Finally restoring{[&] { restore(); }};
      HandleValidationError(error_text);
      Application->ProcessMessages();
    }
    return false;
  }
  if (!userChange_ || CanModify()) {
    SetDisplayValue(display_value);
    // For a standalone edit without focus the change is finished here, though modified_ stays set.
    // validated_ comes last because setting the display value may clear it.
    if (!inPlace_ && !Focused()) SetChangedSinceEnter(false);
    validated_ = true;
  }
  return true;
}

void TcxCustomEdit::HandleValidationError(const String& error_text) {
  if (!CanFocus()) {
    // An edit that cannot take focus could never be corrected by the user, so its text is marked
    // as validated instead of blocking every later attempt.
    validated_ = true;
    return;
  }
  if (Visible() && !Focused()) {
    // Focusing sends messages whose handlers may free the edit.
    focusingForError_ = true;
    {
      // The flag tells focus code that this move belongs to error handling; it is reset even if a
      // focus handler throws.
      Finally restore{[&] { focusingForError_ = false; }};
      ActiveInnerControl()->SetFocus();
    }
    if (IsFreed()) return;
  }
  SelectWholeText();
  if (GetEffectiveProperties()->BeepOnError()) MessageBeep(0);
  // Empty text means beep and select only. PostEditValue relies on this to rethrow the storage
  // error itself rather than a validation error.
  if (!error_text.empty()) throw EcxEditValidationError(error_text);
}

bool TcxCustomEdit::CanPostEditValue() {
  if (ComponentState().Contains(csDesigning)) return false;
  return DataBinding()->ShouldPostEditorValue();
}

void TcxCustomEdit::PostEditValue(bool validate_first) {
  if (validate_first) {
    bool ok;
    {
      // With userChange_ off, ValidateEdit writes the accepted value without asking CanModify, so
      // posting does not raise OnEditing.
      TFlagScope scope(userChange_, false);
      ok = ValidateEdit(true);
    }
    if (!ok) return;
  }
  BeginPostLock();
  try {
    // Declared inside the try block so that the post lock is already released when the catch block
    // runs.
    Finally end{[&] { EndPostLock(); }};
    if (inPlace_) {
      if (OnPostEditValue) OnPostEditValue(this);
      // Reached only when the handler returns normally; if it throws, the edit keeps its modified
      // state.
      SetModifiedFlag(false);
    } else {
      DataBinding()->StoreValue(ReadEditValue());
    }
  } catch (...) {
    if (inPlace_) return;
    if (!IsFreed()) HandleValidationError("");
    throw;
  }
}

bool TcxCustomEdit::CanRestoreEnterValue() {
  return DataBinding()->GetDefaultValuesProvider()->IsDataStorage() ||
         GetEffectiveProperties()->CanResetEditValue();
}

void TcxCustomEdit::RestoreEnterValue() {
  if (!changedSinceEnter_ || !GetEffectiveProperties()->CanResetEditValue()) return;
  LockChangeEvents(true);
  {
    Finally unlock{[&] { LockChangeEvents(false); }};
    SetChangedSinceEnter(false);
    Variant value = valueSavedOnEnter_;
    // For a data-bound edit the stored value replaces the one saved on entry, as the record may
    // have changed since then.
    if (DataBinding()->GetDefaultValuesProvider()->IsDataStorage()) DataBinding()->GetStoredValue(value);
    SetInternalEditValue(value);
    // InternalSetEditValue can clear modified_, so it is set again afterwards. changedSinceEnter_
    // stays as that call left it.
    SetModifiedFlag(true);
    SelectWholeText();
    // Posts without validating, since the value being restored was not typed just now.
    if (GetEffectiveProperties()->ImmediatePost() && CanPostEditValue()) PostEditValue(false);
  }
}

}  // namespace korvan
