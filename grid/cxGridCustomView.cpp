// The view component: companions, update bracket, changes, relations, synchronisation with
// the pattern, options and styles, listener links, the view registry and the unit start.
#include "grid/cxGridCustomView.h"

#include <algorithm>
#include <utility>

#include "data/cxCustomData.h"
#include "grid/cxGrid.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "rtl/Variants.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridViewHandler)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridViewData)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridOptions)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridOptionsBehavior) {
  p.Bool("PostponedSynchronization", &TcxCustomGridOptionsBehavior::PostponedSynchronization,
         &TcxCustomGridOptionsBehavior::SetPostponedSynchronization)
      .Default(true);
}
KORVAN_IMPLEMENT_CLASS(TcxCustomGridOptionsData)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridOptionsSelection)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridOptionsView)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridBackgroundBitmaps)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridStyles)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridViewStyles) {
  p.Object("Background", &TcxCustomGridViewStyles::BackgroundStyle, &TcxCustomGridViewStyles::SetBackground,
           TcxStyle::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridView) {
  p.Enum("DragMode", &TcxCustomGridView::DragMode, &TcxCustomGridView::SetDragMode,
         EnumTypeInfo("TDragMode", {"dmManual", "dmAutomatic"}))
      .Default(dmManual);
  p.Object("PopupMenu", &TcxCustomGridView::PopupMenu, &TcxCustomGridView::SetPopupMenu, TComponent::StaticClass());
  p.Bool("Synchronization", &TcxCustomGridView::Synchronization, &TcxCustomGridView::SetSynchronization)
      .Default(true);
  p.Event("OnCustomization", &TcxCustomGridView::OnCustomization);
}

namespace {

// Two handlers are the same when both are unassigned or both hold the same plain function.
template <class Fn>
bool SameHandler(const Fn& a, const Fn& b) {
  // Two assigned handlers are reported as different, so a setter skips its work just when neither
  // side holds a handler. Setting an assigned handler a second time goes through and costs another
  // Changed(0).
  if (!a || !b) return !a && !b;
  return false;
}

// Both globals are made by the unit start and set back to null when the unit ends.
// GridRegisteredViews hands out its pointer as it is, so it is null before the start, while
// GridHitTests starts the unit itself when the list is not there yet.
TGridHitTests* gHitTests = nullptr;
TcxGridRegisteredViews* gRegisteredViews = nullptr;

}  // namespace

// ---- handler ------------------------------------------------------------------------------------

TcxGridViewHandler::TcxGridViewHandler(TcxCustomGridView* gridView)
    : TcxInterfacedPersistent(gridView), gridView_(gridView) {}

// These accessors ask the view at every call and keep no copy, so a handler sees null for a
// companion not made yet or already freed by DestroyHandlers.
TcxControl* TcxGridViewHandler::Control() const { return gridView_->OwnerControl(); }
TcxCustomGrid* TcxGridViewHandler::Grid() const { return gridView_->Control(); }
TcxCustomGridController* TcxGridViewHandler::Controller() const { return gridView_->Controller(); }
TcxCustomDataController* TcxGridViewHandler::DataController() const { return gridView_->DataController(); }
TcxCustomGridPainter* TcxGridViewHandler::Painter() const { return gridView_->Painter(); }
TcxGridSite* TcxGridViewHandler::Site() const { return gridView_->Site(); }
TcxCustomGridViewData* TcxGridViewHandler::ViewData() const { return gridView_->ViewData(); }
TcxCustomGridViewInfo* TcxGridViewHandler::ViewInfo() const { return gridView_->ViewInfo(); }

TcxCustomLookAndFeelPainterClass TcxGridViewHandler::GetLookAndFeelPainter() const {
  // A view without a control still has to be measurable, so it falls back to the standard painter.
  // With a control there is no fallback: a control that has no painter raises an error.
  if (!Control()) return TcxStandardLookAndFeelPainter::Class();
  // A view lays itself out through its painter (indents, buttons, borders): without the
  // painters' unit start the control has none.
  TcxCustomLookAndFeelPainterClass painter = Control()->CurrentPainter();
  if (!painter) RaiseNotInitialized("The look-and-feel painter", "InitializeCxLookAndFeelPainters");
  return painter;
}

void TcxGridViewHandler::BeginUpdate() { gridView_->BeginUpdate(); }
void TcxGridViewHandler::EndUpdate() { gridView_->EndUpdate(); }

// ---- options ------------------------------------------------------------------------------------

TcxCustomGridOptions::TcxCustomGridOptions(TcxCustomGridView* gridView)
    : TcxInterfacedPersistent(gridView), gridView_(gridView) {
  // The view keeps a plain list of its options, and its Notification passes component removals on
  // to them. The destructor takes the entry out again, so the view must outlive its options.
  gridView_->AddOptions(this);
}

TcxCustomGridOptions::~TcxCustomGridOptions() { gridView_->RemoveOptions(this); }

void TcxCustomGridOptions::Changed(Integer kind) { gridView_->Changed(kind); }

void TcxCustomGridOptions::AssignFrom(TPersistent* source) {
  // End of the chain of AssignFrom overrides: a source that is an options object has been handled
  // by the derived class by now, so nothing is left to copy. Any other source goes to the
  // inherited Assign.
  if (dynamic_cast<TcxCustomGridOptions*>(source)) return;
  TcxInterfacedPersistent::Assign(source);
}

bool TcxCustomGridOptionsBehavior::PostponedSynchronization() const {
  // A clone answers with its pattern's value, whatever its own field holds. The pattern frees its
  // options before it lets go of its clones in Teardown, so for that stretch OptionsBehavior() is
  // null and the clone uses its own field.
  TcxCustomGridView* pattern = GridView()->PatternGridView();
  if (pattern && pattern->OptionsBehavior()) return pattern->OptionsBehavior()->PostponedSynchronization();
  return postponedSynchronization_;
}

void TcxCustomGridOptionsBehavior::SetPostponedSynchronization(bool v) {
  if (v == postponedSynchronization_) return;
  postponedSynchronization_ = v;
  Changed(0);
}

void TcxCustomGridOptionsBehavior::AssignFrom(TPersistent* source) {
  // Copies the source's own field instead of calling its getter, which for a clone would give the
  // pattern's value.
  if (auto* s = dynamic_cast<TcxCustomGridOptionsBehavior*>(source))
    SetPostponedSynchronization(s->postponedSynchronization_);
  TcxCustomGridOptions::AssignFrom(source);
}

TScrollStyle TcxCustomGridOptionsView::ScrollBars() const {
  // The setting is kept in the site, not here. Without a site the getter answers ssBoth and the
  // setter drops the value, so it has to be set after the view info has created the site.
  TcxGridSite* site = GridView()->Site();
  return site ? site->ScrollBarsSetting() : ssBoth;
}

void TcxCustomGridOptionsView::SetScrollBars(TScrollStyle v) {
  TcxGridSite* site = GridView()->Site();
  if (!site || v == site->ScrollBarsSetting()) return;
  site->ChangeScrollBarsSetting(v);
  Changed(0);
}

void TcxCustomGridOptionsView::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCustomGridOptionsView*>(source)) SetScrollBars(s->ScrollBars());
  TcxCustomGridOptions::AssignFrom(source);
}

TcxCustomGridBackgroundBitmaps::~TcxCustomGridBackgroundBitmaps() = default;

// Makes the bitmap on first use. With an empty list, index 2 grows it to three slots and fills the
// third, leaving the first two null, so readers must test a slot before using it. The index must
// not be negative. A change to the bitmap's picture reaches the view as kind 1, a new layout.
TBitmap* TcxCustomGridBackgroundBitmaps::OwnBitmap(Integer index) {
  if (index >= Integer(bitmaps_.size())) bitmaps_.resize(size_t(index) + 1);
  TOwnedPtr<TBitmap>& b = bitmaps_[size_t(index)];
  if (!b) {
    b = MakeOwned<TBitmap>(*this);
    b->OnChange = [this](TObject*) { Changed(1); };
  }
  return b.get();
}

TBitmap* TcxCustomGridBackgroundBitmaps::GetDefaultBitmap(Integer index) {
  // A negative style index means that this bitmap has no counterpart among the styles. The view's
  // styles may also be gone, since they are freed before the bitmaps.
  Integer styleIndex = GetBitmapStyleIndex(index);
  if (styleIndex < 0 || !GridView()->Styles()) return nullptr;
  return GridView()->Styles()->GetStyleBitmap(styleIndex);
}

TBitmap* TcxCustomGridBackgroundBitmaps::GetBitmap(Integer index) {
  // Reads without creating: a slot beyond the list, a null slot and an empty picture are treated
  // alike, and the style's bitmap is used instead.
  if (index < Integer(bitmaps_.size()) && bitmaps_[size_t(index)] && !bitmaps_[size_t(index)]->Empty())
    return bitmaps_[size_t(index)].get();
  return GetDefaultBitmap(index);
}

void TcxCustomGridBackgroundBitmaps::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCustomGridBackgroundBitmaps*>(source)) {
    // Handles slot 0 alone. A bitmap object in the source is handed to SetBackground; if the
    // source has none but this side has a picture, the picture is emptied so that the two agree;
    // with neither, nothing is touched and no change is reported.
    if (!s->bitmaps_.empty() && s->bitmaps_[0])
      SetBackground(s->bitmaps_[0].get());
    else if (!bitmaps_.empty() && bitmaps_[0] && !bitmaps_[0]->Empty())
      bitmaps_[0]->Assign(nullptr);
  }
  TcxCustomGridOptions::AssignFrom(source);
}

// ---- styles ---------------------------------------------------------------------------------------

TcxCustomGridStyles::TcxCustomGridStyles(TPersistent* owner)
    : TcxStyles(owner), gridView_(dynamic_cast<TcxCustomGridView*>(owner)) {}

TcxCustomGridStyles::~TcxCustomGridStyles() { inTeardown_ = true; }

void TcxCustomGridStyles::IndexChanged(Integer) {
  TcxCustomGridView* view = GridView();
  // The view is null when the owner passed to the constructor is not a view. Otherwise a changed
  // style counts as kind 2, a size change, because a style can bring another font and with it
  // other measurements.
  if (!view) return;
  view->RefreshFakeLinks();
  view->Changed(2);
}

void TcxCustomGridStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  TcxStyles::DefaultViewParams(index, data, params);
  TcxCustomGridView* view = GridView();
  if (!view) return;
  // The inherited defaults come first and the font is then replaced: by the grid's font, or
  // without a grid by the font of the painter's canvas. With neither, the inherited font stays.
  if (TcxCustomGrid* grid = view->Control())
    params.Font = grid->Font();
  else if (view->Painter() && view->Painter()->Canvas())
    params.Font = view->Painter()->Canvas()->CurrentFont();
}

void TcxCustomGridViewStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  TcxCustomGridStyles::DefaultViewParams(index, data, params);
  // Only the colours of the background are replaced, after the inherited call, so the font chosen
  // there is kept.
  if (index == vsBackground) {
    TcxCustomGrid* grid = GridView() ? GridView()->Control() : nullptr;
    params.Color = (grid ? grid->CurrentPainter() : TcxStandardLookAndFeelPainter::Class())->ContentColor();
    params.TextColor = clGrayText;
  }
}

// ---- listener links -----------------------------------------------------------------------------

TcxGridListenerLink::~TcxGridListenerLink() {
  if (gridView_) gridView_->RemoveListenerLink(this);
}

// ---- the view ---------------------------------------------------------------------------------------

TcxCustomGridView::TcxCustomGridView(TComponent* owner) : TcxControlChildComponent(owner) {}

TcxCustomGridView::~TcxCustomGridView() {
  // Normally a repeat that returns at once, because BeforeDestruction has done the work while the
  // derived part of the object still existed. It covers a view destroyed without that call.
  Teardown();
  if (OwnerControl()) BindControl(nullptr);
}

void TcxCustomGridView::AddOptions(TcxCustomGridOptions* options) { options_.push_back(options); }

void TcxCustomGridView::BeforeDestruction() {
  TcxControlChildComponent::BeforeDestruction();
  Teardown();
  if (OwnerControl()) BindControl(nullptr);
}

// Cuts the view's ties to grid, level, pattern, clones and listeners but keeps its handlers and
// options. It does not set tornDown_, so a later Teardown still frees these.
void TcxCustomGridView::Withdraw() {
  TcxControlChildComponent::Withdraw();
  if (TcxCustomGrid* grid = Control()) grid->ViewRemoved(this);
  if (level_) level_->SetGridView(nullptr);
  if (patternGridView_) patternGridView_->RemoveClone(this);
  patternGridView_ = nullptr;
  for (TcxCustomGridView* clone : clones_) clone->patternGridView_ = nullptr;
  clones_.clear();
  std::vector<TcxGridListenerLink*> links;
  // The list is swapped out first: a link removed while Clear runs then edits the emptied member
  // and not the vector being walked.
  links.swap(listenerLinks_);
  for (TcxGridListenerLink* link : links) link->Clear();
}

TcxCustomGridView* TcxCustomGridView::CreateForGrid(TClass cls, TcxControl* control) {
  TcxControlChildComponent* child = TcxControlChildComponent::CreateForControl(cls, control);
  auto* view = dynamic_cast<TcxCustomGridView*>(child);
  if (!view) {
    // The object made from the wrong class is freed before the throw, as the caller gets no
    // pointer to it.
    child->Free();
    throw EInvalidCast("Invalid class typecast");
  }
  // A transient view is not given a storage parent by a later BindControl.
  view->transient_ = true;
  return view;
}

// Runs once, guarded by tornDown_. A view whose subobjects were never made just gets the flag.
// Otherwise the queued changes and the focus go first, while the handlers still exist, then the
// ties to pattern and level, then the handlers and options, and the clones and listeners last.
void TcxCustomGridView::Teardown() {
  if (tornDown_ || !subobjectsMade_) {
    tornDown_ = true;
    return;
  }
  // Set before anything is freed, so that IsDestroying holds from here on: AddChange refuses
  // changes and SynchronizeWithPattern returns, whatever the steps below set off.
  tornDown_ = true;
  if (TcxCustomGrid* grid = Control()) grid->DropViewChanges(this);
  if (controller_) controller_->SetCustomization(false);
  SetFocused(false);
  if (patternGridView_) patternGridView_->RemoveClone(this);
  if (level_) level_->SetGridView(nullptr);
  repository_ = nullptr;
  DestroyHandlers();
  DestroyOptions();
  // The back pointers are cleared directly, because RemoveClone would erase from clones_ while it
  // is being walked.
  for (TcxCustomGridView* clone : clones_) clone->patternGridView_ = nullptr;
  clones_.clear();
  std::vector<TcxGridListenerLink*> links;
  links.swap(listenerLinks_);
  for (TcxGridListenerLink* link : links) link->Clear();
}

bool TcxCustomGridView::IsDestroying() const { return tornDown_ || ComponentState().Contains(csDestroying); }

// Kept apart from the constructor, where the Get...Class calls could not reach the overrides of a
// derived class. The flag is set before the objects are made, so a nested call from one of their
// constructors returns at once. Options come before handlers, and Teardown frees them the other
// way round.
void TcxCustomGridView::InitSubobjects() {
  if (subobjectsMade_) return;
  subobjectsMade_ = true;
  synchronization_ = true;
  CreateOptions();
  CreateHandlers();
}

// The casts are unchecked: a derived view's Get...Class override must return a class that descends
// from the one cast to here.
void TcxCustomGridView::CreateOptions() {
  backgroundBitmaps_ = static_cast<TcxCustomGridBackgroundBitmaps*>(GetBackgroundBitmapsClass()->Create(this));
  optionsBehavior_ = static_cast<TcxCustomGridOptionsBehavior*>(GetOptionsBehaviorClass()->Create(this));
  optionsData_ = static_cast<TcxCustomGridOptionsData*>(GetOptionsDataClass()->Create(this));
  optionsSelection_ = static_cast<TcxCustomGridOptionsSelection*>(GetOptionsSelectionClass()->Create(this));
  optionsView_ = static_cast<TcxCustomGridOptionsView*>(GetOptionsViewClass()->Create(this));
  styles_ = static_cast<TcxCustomGridStyles*>(GetStylesClass()->Create(this));
}

void TcxCustomGridView::DestroyOptions() {
  FreeAndNil(styles_);
  FreeAndNil(optionsView_);
  FreeAndNil(optionsSelection_);
  FreeAndNil(optionsData_);
  FreeAndNil(optionsBehavior_);
  FreeAndNil(backgroundBitmaps_);
  // The options have taken themselves off the list in their destructors; this leaves it empty in
  // any case.
  options_.clear();
}

// The order matters to whatever a constructor asks of the view: a companion further down is still
// null. The data controller is hooked as soon as it exists, and the site comes with the view info.
// The cache is optional, which is why its users test it for null.
void TcxCustomGridView::CreateHandlers() {
  controller_ = static_cast<TcxCustomGridController*>(GetControllerClass()->Create(this));
  dataController_ = GetDataControllerClass()(this);
  HookDataController();
  painter_ = static_cast<TcxCustomGridPainter*>(GetPainterClass()->Create(this));
  viewData_ = static_cast<TcxCustomGridViewData*>(GetViewDataClass()->Create(this));
  viewInfo_ = static_cast<TcxCustomGridViewInfo*>(GetViewInfoClass()->Create(this));
  viewInfo_->CreateSite();
  if (TClass cache = GetViewInfoCacheClass()) viewInfoCache_ = static_cast<TcxCustomGridViewInfoCache*>(cache->Create(this));
}

void TcxCustomGridView::DestroyHandlers() {
  // With the records no longer marked out of date, a read during the teardown has no reason to
  // make them anew.
  recordsOutOfDate_ = false;
  if (dataController_) {
    TcxCustomDataController* dc = dataController_;
    // The member is emptied and the callback removed before the data controller is freed, so
    // nothing it does on the way out reaches UpdateControl, and code asking the view for it finds
    // null. The other companions then go in the reverse of the order they were made in.
    dataController_ = nullptr;
    dc->OnUpdateControl = nullptr;
    dc->Free();
  }
  FreeAndNil(viewInfoCache_);
  FreeAndNil(viewInfo_);
  FreeAndNil(viewData_);
  FreeAndNil(painter_);
  FreeAndNil(controller_);
}

void TcxCustomGridView::HookDataController() {
  // The callback holds a plain pointer to this view, so it must be cleared before the view goes,
  // as DestroyHandlers does.
  dataController_->OnUpdateControl = [this](TcxUpdateControlInfo* info) { UpdateControl(info); };
}

TClass TcxCustomGridView::GetBackgroundBitmapsClass() { return TcxCustomGridBackgroundBitmaps::StaticClass(); }
TClass TcxCustomGridView::GetOptionsBehaviorClass() { return TcxCustomGridOptionsBehavior::StaticClass(); }
TClass TcxCustomGridView::GetOptionsDataClass() { return TcxCustomGridOptionsData::StaticClass(); }
TClass TcxCustomGridView::GetOptionsSelectionClass() { return TcxCustomGridOptionsSelection::StaticClass(); }
TClass TcxCustomGridView::GetOptionsViewClass() { return TcxCustomGridOptionsView::StaticClass(); }
TClass TcxCustomGridView::GetStylesClass() { return TcxCustomGridViewStyles::StaticClass(); }

// Null until the view info exists. Drag mode, popup menu, mouse and key handlers and scroll bars
// live in the site, so without one their getters give defaults and their setters do nothing.
TcxGridSite* TcxCustomGridView::Site() const { return viewInfo_ ? viewInfo_->SiteWindow() : nullptr; }

TcxCustomGrid* TcxCustomGridView::Control() const { return grid_; }

void TcxCustomGridView::RemoveOptions(TcxCustomGridOptions* options) {
  options_.erase(std::remove(options_.begin(), options_.end(), options), options_.end());
}

void TcxCustomGridView::SetRepository(TComponent* repository) { repository_ = repository; }

// ---- published properties -------------------------------------------------------------------------

TDragMode TcxCustomGridView::DragMode() const { return Site() ? Site()->DragMode() : dmManual; }

void TcxCustomGridView::SetDragMode(TDragMode v) {
  if (!Site() || v == Site()->DragMode()) return;
  Site()->SetDragMode(v);
  // Kind 0 queues neither a layout nor a size change; it synchronises pattern and clones and
  // refreshes the customization form.
  Changed(0);
}

TComponent* TcxCustomGridView::PopupMenu() const { return Site() ? Site()->PopupMenu() : nullptr; }

void TcxCustomGridView::SetPopupMenu(TComponent* v) {
  if (!Site() || v == Site()->PopupMenu()) return;
  Site()->SetPopupMenu(v);
  Changed(0);
}

bool TcxCustomGridView::Synchronization() const {
  // A clone follows its pattern's setting. The setter below compares and stores the view's own
  // field, so a value set on a clone shows once it has no pattern.
  if (patternGridView_) return patternGridView_->Synchronization();
  return synchronization_;
}

void TcxCustomGridView::SetSynchronization(bool v) {
  if (v == synchronization_) return;
  synchronization_ = v;
  // On a pattern, switching on brings the clones up to date, at once or at the end of the running
  // update. Switching off also drops a synchronisation still waiting for that end.
  if (!IsPattern()) return;
  if (v)
    SynchronizeWithPattern(true);
  else
    synchronizationNeeded_ = false;
}

const TNotifyEvent& TcxCustomGridView::OnDblClick() const {
  // The getter returns a reference, so the unassigned handler given without a site has to outlive
  // the call.
  static const TNotifyEvent none;
  return Site() ? Site()->OnDblClick : none;
}

void TcxCustomGridView::SetOnDblClick(const TNotifyEvent& v) {
  if (!Site() || SameHandler(v, Site()->OnDblClick)) return;
  Site()->OnDblClick = v;
  Changed(0);
}

const TMouseEvent& TcxCustomGridView::OnMouseDown() const {
  static const TMouseEvent none;
  return Site() ? Site()->OnMouseDown : none;
}

void TcxCustomGridView::SetOnMouseDown(const TMouseEvent& v) {
  if (!Site() || SameHandler(v, Site()->OnMouseDown)) return;
  Site()->OnMouseDown = v;
  Changed(0);
}

const TKeyEvent& TcxCustomGridView::OnKeyDown() const {
  static const TKeyEvent none;
  return Site() ? Site()->OnKeyDown : none;
}

void TcxCustomGridView::SetOnKeyDown(const TKeyEvent& v) {
  if (!Site() || SameHandler(v, Site()->OnKeyDown)) return;
  Site()->OnKeyDown = v;
  Changed(0);
}

// ---- stored layout ------------------------------------------------------------------------------------

String TcxCustomGridView::GetStoringName() { return storingName_.empty() ? Name() : storingName_; }

void TcxCustomGridView::GetStoredProperties(TStrings* properties) {
  properties->Add("Version");
  if (OnGetStoredProperties) OnGetStoredProperties(this, properties);
}

void TcxCustomGridView::GetStoredPropertyValue(const String& name, Variant& value) {
  // The handler runs after the built-in value is set and may replace it, also for "Version".
  if (name == "Version") value = Variant(Integer(1));
  if (OnGetStoredPropertyValue) OnGetStoredPropertyValue(this, name, value);
}

void TcxCustomGridView::SetStoredPropertyValue(const String& name, const Variant& value) {
  if (name == "Version") storedVersion_ = value.AsInteger();
  if (OnSetStoredPropertyValue) OnSetStoredPropertyValue(this, name, value);
}

void TcxCustomGridView::DeleteStoredObject(const String&, TObject* object) {
  if (object) object->Free();
}

TObject* TcxCustomGridView::StoredCreateChild(const String& objectName, const String& className) {
  TObject* result = CreateStoredObject(objectName, className);
  // A view stored under its own name gives the created object its stored name; one with a separate
  // storing name leaves the name alone. Naming comes before DoInitStoredObject, so the handler
  // sees it. CreateStoredObject may give null, which both steps accept.
  if (storingName_.empty())
    if (auto* c = dynamic_cast<TComponent*>(result)) c->SetName(objectName);
  DoInitStoredObject(result);
  return result;
}

void TcxCustomGridView::ShowCustomizationForm() {
  if (controller_) controller_->SetCustomization(true);
}

void TcxCustomGridView::EditLayout(TcxCustomGridView* copy) {
  // One bracket round the whole edit: the layout is made once, at its end, and the bracket also
  // closes if applying the copy throws.
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  ApplyEditedLayout(copy);
}

// ---- assignment --------------------------------------------------------------------------------------

void TcxCustomGridView::AssignDataController(TcxCustomGridView* source) {
  // The data controller's settings (a detail clone's data source and key fields among them).
  if (dataController_ && source->dataController_ && dataController_ != source->dataController_)
    dataController_->Assign(source->dataController_);
}

// Empty at this level. Assign calls it last, when the data controller's settings and the view's
// own have been taken over.
void TcxCustomGridView::AssignDataControllerData(TcxCustomGridView*) {}

// Needs the subobjects of both views, as the options are used without a null test. The caller
// holds the update bracket, so the changes reported by the setters are gathered. The site's
// handlers are written directly and report none.
void TcxCustomGridView::DoAssign(TcxCustomGridView* source) {
  backgroundBitmaps_->AssignFrom(source->backgroundBitmaps_);
  SetDragMode(source->DragMode());
  optionsBehavior_->AssignFrom(source->optionsBehavior_);
  optionsData_->AssignFrom(source->optionsData_);
  optionsSelection_->AssignFrom(source->optionsSelection_);
  optionsView_->AssignFrom(source->optionsView_);
  SetPopupMenu(source->PopupMenu());
  styles_->AssignFrom(source->styles_);
  // Takes the source's own field: its getter would answer with the setting of the source's
  // pattern.
  SetSynchronization(source->synchronization_);
  OnCustomization = source->OnCustomization;
  if (Site() && source->Site()) {
    Site()->OnDblClick = source->Site()->OnDblClick;
    Site()->OnMouseDown = source->Site()->OnMouseDown;
    Site()->OnKeyDown = source->Site()->OnKeyDown;
  }
  OnGetStoredProperties = source->OnGetStoredProperties;
  OnGetStoredPropertyValue = source->OnGetStoredPropertyValue;
  OnSetStoredPropertyValue = source->OnSetStoredPropertyValue;
  AfterAssign();
}

void TcxCustomGridView::Assign(TPersistent* source) {
  if (auto* view = dynamic_cast<TcxCustomGridView*>(source)) {
    BeginUpdate();
    Finally end{[this] { EndUpdate(); }};
    // The data controller is set up before the view's settings and its data follows them. The
    // bracket keeps the steps in between from being laid out.
    AssignDataController(view);
    DoAssign(view);
    AssignDataControllerData(view);
  } else {
    TcxControlChildComponent::Assign(source);
  }
}

// ---- state queries -------------------------------------------------------------------------------------

bool TcxCustomGridView::CanFocus() { return CalculateVisible(level_ && level_->IsVisibleInHierarchy()); }

bool TcxCustomGridView::GetControlTabStop() { return Control() && Control()->TabStop(); }

void TcxCustomGridView::DoChanged(Integer) {
  if (controller_) controller_->RefreshCustomizationForm();
}

bool TcxCustomGridView::CanUpdateLayout() {
  // A pattern is never visible by CalculateVisible, so the pattern of a detail is let through
  // separately. Without a grid there is no layout to update.
  return (IsVisible() || (IsPattern() && IsDetailView())) && Control() != nullptr;
}

bool TcxCustomGridView::CalculateVisible(bool levelShown) {
  // A pattern is not shown itself. A view without a master needs just its level shown. A detail
  // also needs its master visible and showing this very detail, and since the master asks the same
  // of its own master, one hidden view hides the whole chain below it.
  if (!levelShown || IsPattern()) return false;
  TcxCustomGridView* master = MasterGridView();
  if (!master) return true;
  return master->IsVisible() && master->IsDetailVisible(this);
}

bool TcxCustomGridView::IsControlFocused() {
  TcxCustomGrid* grid = Control();
  // Tested first because asking a control for its handle creates the window when there is none.
  if (!grid || !grid->HandleAllocated()) return false;
  HWND focus = GetFocus();
  // Focus in a child window of the grid counts as well.
  return focus && (focus == grid->Handle() || IsChild(grid->Handle(), focus));
}

bool TcxCustomGridView::IsVisible() { return !IsDestroying() && CalculateVisible(level_ && level_->IsShown()); }

void TcxCustomGridView::FocusChanged(bool focused) {
  if (controller_) controller_->FocusChanged(focused);
}

void TcxCustomGridView::LookAndFeelChanged() {
  // Walks a copy, so that a clone added or removed on the way does not upset the loop.
  for (TcxCustomGridView* clone : std::vector<TcxCustomGridView*>(clones_)) clone->LookAndFeelChanged();
}

void TcxCustomGridView::SetLevel(TcxGridLevel* level) {
  level_ = level;
  // The tab stop belongs to the view of a top level. It is left alone until the site has a parent;
  // without a level it is switched off.
  if (Site() && Site()->Parent()) SetSiteTabStop(level_ && level_->IsTop());
}

void TcxCustomGridView::SetSiteTabStop(bool value) {
  // The site takes the tab stop only if the grid itself has one, so a grid taken out of the tab
  // order takes its views along.
  if (Site()) Site()->SetTabStop(value && GetControlTabStop());
  if (Control() && IsFocused()) Control()->UpdateOwnTabStop();
}

void TcxCustomGridView::UpdateControl(TcxUpdateControlInfo* info) {
  // Passes a clone's data change to its master. Nothing is passed while the master, or its data
  // controller, is inside an update of its own.
  if (info->UpdateKind() != uckDataChanged || BeingLoaded() || IsDestroying() || IsPattern()) return;
  TcxCustomGridView* master = patternGridView_ ? MasterGridView() : nullptr;
  if (master && !master->IsUpdateLocked() && master->DataController() &&
      master->DataController()->InfoLockCount() == 0)
    master->DetailDataChanged(this);
}

void TcxCustomGridView::DoCustomization() {
  if (OnCustomization) OnCustomization(this);
}

void TcxCustomGridView::DoInitStoredObject(TObject* object) {
  if (object && OnInitStoredObject) OnInitStoredObject(this, object);
}

void TcxCustomGridView::SizeChanged(bool updateGridViewOnly, bool keepMaster) {
  // A size change measures anew, which is needed only where the layout depends on the width;
  // otherwise the plain layout change is enough.
  if (IsLayoutWidthDependent())
    QueueSizeChange(updateGridViewOnly, keepMaster);
  else
    QueueLayoutChange();
}

// ---- binding, streaming -----------------------------------------------------------------------------

void TcxCustomGridView::BindControl(TcxControl* control) {
  TcxControl* old = OwnerControl();
  if (old == control) return;
  // The old grid is told before the owner changes, and the new one after grid_ is set, so each of
  // them sees the view in a matching state. Binding to the same control again does nothing. For a
  // control that is not a grid, grid_ is null.
  if (auto* grid = dynamic_cast<TcxCustomGrid*>(old)) grid->ViewRemoved(this);
  TcxControlChildComponent::BindControl(control);
  grid_ = dynamic_cast<TcxCustomGrid*>(control);
  if (!control) return;
  // The first control becomes the storage parent and stays it when the view is bound elsewhere
  // later. Views of a repository and transient views get none here.
  if (!storageControl_ && !repository_ && !transient_) storageControl_ = control;
  if (auto* grid = dynamic_cast<TcxCustomGrid*>(control)) grid->ViewAdded(this);
}

TComponent* TcxCustomGridView::GetParentComponent() const {
  return storageControl_ ? static_cast<TComponent*>(storageControl_) : repository_;
}

bool TcxCustomGridView::HasParent() const { return storageControl_ || repository_; }

void TcxCustomGridView::SetParentComponent(TComponent* value) {
  // The subobjects must exist before any property is set, as values meant for the site or the
  // options would have nowhere to go.
  EnsureSubobjects();
  TcxControlChildComponent::SetParentComponent(value);
  if (auto* control = dynamic_cast<TcxControl*>(value); control && !storageControl_) storageControl_ = control;
}

void TcxCustomGridView::Loaded() {
  TcxControlChildComponent::Loaded();
  // What the data controller held back while loading (notifications, stored records).
  if (dataController_) dataController_->DoPendingNotifications();
  AfterLoadLayoutChange();
  AfterAssign();
}

void TcxCustomGridView::SetName(String newName) { TcxControlChildComponent::SetName(std::move(newName)); }

void TcxCustomGridView::Notification(TComponent* c, TOperation operation) {
  TcxControlChildComponent::Notification(c, operation);
  for (TcxCustomGridOptions* o : std::vector<TcxCustomGridOptions*>(options_)) o->Notification(c, operation);
  // Cleared on the site directly: the menu is going away, and no change is reported for it.
  if (operation == opRemove && c == PopupMenu() && Site()) Site()->SetPopupMenu(nullptr);
}

// ---- update bracket and changes ----------------------------------------------------------------------

bool TcxCustomGridView::ProviderLocked() {
  return dataController_ && dataController_->Provider() && dataController_->Provider()->NotificationLockCount() != 0;
}

void TcxCustomGridView::BeginUpdate() {
  // Opens three brackets: the grid's, the view's own count and the data controller's. EndUpdate
  // closes the data controller's first and the grid's last, so what the controller reports on
  // closing is still gathered by the grid.
  if (TcxCustomGrid* grid = Control()) grid->BeginUpdate();
  ++lockCount_;
  if (dataController_) dataController_->BeginInfoUpdate();
}

void TcxCustomGridView::EndUpdate() { EndUpdate(false); }

void TcxCustomGridView::EndUpdateDeferred() { EndUpdate(true); }

void TcxCustomGridView::EndGridUpdate(TcxCustomGrid* grid, bool deferred) {
  if (!grid) return;
  if (!deferred) {
    grid->EndUpdate();
    return;
  }
  grid->EndUpdateDeferred();
  // A hint shown over a cell of the layout left waiting goes now: the cell may show an item or
  // a record that ends before the layout is made anew.
  if (grid->ChangesDeferred() && controller_) controller_->CancelHint();
}

void TcxCustomGridView::QueueDeferred(const std::function<void()>& queue) {
  TcxCustomGrid* grid = Control();
  // Only the grid's bracket is opened, not the view's or the data controller's. Ending it deferred
  // leaves the queued change waiting instead of running it here.
  if (grid) grid->BeginUpdate();
  Finally end{[this, grid] { EndGridUpdate(grid, true); }};
  queue();
}

void TcxCustomGridView::EndUpdate(bool deferGridChanges) {
  TcxCustomGrid* grid = Control();
  // The grid is taken on entry, since closing the data controller's bracket can run handlers.
  // Declared first, this guard runs last, after the count has gone down, and also on an exception.
  Finally end{[this, grid, deferGridChanges] { EndGridUpdate(grid, deferGridChanges); }};
  if (dataController_) dataController_->EndInfoUpdate();
  if (lockCount_ > 0) {
    Finally unlock{[&] { --lockCount_; }};
    // The outermost end synchronises while the count is still 1. The bracket opened inside takes
    // the count to 2, and its end sees 2 and so does not synchronise again. Passing false keeps
    // the call from being put off once more; after it the count drops to 0.
    if (lockCount_ == 1 && synchronizationNeeded_) {
      SynchronizeWithPattern(false);
    }
  }
}

void TcxCustomGridView::FollowRecords() const {
  // A read from a const member, as the layout's (ViewInfo) is: the records are the view's cache of
  // the controller's rows.
  auto* self = const_cast<TcxCustomGridView*>(this);
  // Cleared before the records are made, because making them reads the view data and must not lead
  // back here.
  self->recordsOutOfDate_ = false;
  if (IsDestroying() || !viewData_ || !dataController_) return;
  self->MakeRecordsAnew();
}

bool TcxCustomGridView::DataChangeNoted() const {
  // A noted data change holds while the records are still unread and the grid's queue has not been
  // emptied. If it was noted at a count of 7 and the queue has been emptied since, the count no
  // longer matches and the next change gets the full reaction.
  return dataChangeNoted_ && recordsOutOfDate_ && grid_ && grid_->QueueEmptied() == notedQueueEmptied_;
}

void TcxCustomGridView::ForgetDataChangeNoted() { dataChangeNoted_ = false; }

void TcxCustomGridView::NoteDataChangeReacted(Cardinal queueEmptied) {
  // The count was taken before the reaction, so a reaction that emptied the queue on its way is
  // not noted. Clones are left out because each of their data changes has to reach the master.
  dataChangeNoted_ = recordsOutOfDate_ && !patternGridView_ && grid_ && grid_->QueueEmptied() == queueEmptied &&
                     grid_->QueuedSizeChange(this, false, false);
  notedQueueEmptied_ = queueEmptied;
}

void TcxCustomGridView::RunDeferredChanges() const {
  if (TcxCustomGrid* grid = Control()) grid->ProcessDeferredChanges();
}

void TcxCustomGridView::CancelUpdate() {
  TcxCustomGrid* grid = Control();
  Finally end{[grid] {
    if (grid) grid->CancelUpdate();
  }};
  if (dataController_) dataController_->EndInfoUpdate();
  // At the outermost level a synchronisation still waiting is dropped, where EndUpdate would carry
  // it out.
  if (lockCount_ > 0 && --lockCount_ == 0) synchronizationNeeded_ = false;
}

TcxGridViewInUse::TcxGridViewInUse(TcxCustomGridView* view) : use_(view, TInUse::kWithContents), view_(view) {
  if (view) ++view->inUse_;
}

// The view, freed meanwhile or not, is whole until the hold ends.
TcxGridViewInUse::~TcxGridViewInUse() {
  if (view_) --view_->inUse_;
}

void TcxCustomGridView::HoldChanges(const std::function<void()>& paint) {
  // Declared first and so released last: a handler that frees the view during the paint leaves it
  // usable until the item lists are let go and the update has ended.
  TcxGridViewInUse use(this);
  BeginUpdate();
  HoldItemLists(true);
  Finally end{[this] {
    HoldItemLists(false);
    EndUpdate();
  }};
  paint();
}

void TcxCustomGridView::HoldDataChanges(const std::function<void()>& calculate) {
  TcxCustomDataController* dc = dataController_;
  // Lighter than HoldChanges: no bracket is opened on the grid or the view, so only the data
  // controller's reports wait. Its bracket closes before the item lists are released; HoldChanges
  // does these two the other way round.
  HoldItemLists(true);
  Finally items{[this] { HoldItemLists(false); }};
  if (!dc) {
    calculate();
    return;
  }
  dc->BeginInfoUpdate();
  Finally end{[dc] { dc->EndInfoUpdate(); }};
  calculate();
}

void TcxCustomGridView::Changed(Integer kind) {
  // While the provider holds back its notifications the change is dropped altogether, the
  // synchronisation and DoChanged included.
  if (ProviderLocked()) return;
  {
    BeginUpdate();
    Finally end{[this] { EndUpdate(); }};
    // Kind 1 asks for a new layout and kind 2 for a size change; any other kind queues nothing.
    // Since the bracket is open, the synchronisation is put off to its end and runs once for
    // nested changes.
    if (kind == 1)
      QueueLayoutChange();
    else if (kind == 2)
      QueueSizeChange(false, false);
    SynchronizeWithPattern(true);
  }
  DoChanged(kind);
}

bool TcxCustomGridView::RefusesChanges() {
  // The master is looked up for a detail only. A detail whose master is being destroyed refuses
  // changes too, since the layout that shows it is going.
  TcxCustomGridView* master = dataController_ && IsDetailView() ? MasterGridView() : nullptr;
  return BeingLoaded() || IsDestroying() || (master && master->IsDestroying()) || !viewInfo_ ||
         viewInfo_->Calculating();
}

// Takes over the change in every case: a refused one is freed, one for a grid is handed to the
// grid, and without a grid it is executed on the spot and freed even if that throws. The caller
// must not touch it afterwards. The result tells whether it was accepted.
bool TcxCustomGridView::AddChange(TcxCustomGridChange* change) {
  if (RefusesChanges()) {
    // A layout or size change asked for while the view lays out (a handler that sets a caption
    // or a width) makes that layout run again when it is done.
    if (viewInfo_ && viewInfo_->Calculating() &&
        (dynamic_cast<TcxGridLayoutChange*>(change) || dynamic_cast<TcxGridSizeChange*>(change)))
      viewInfo_->CalculateAgainWhenDone();
    change->Free();
    return false;
  }
  if (TcxCustomGrid* grid = Control()) {
    grid->AddChange(change);
  } else {
    Finally release{[change] { change->Free(); }};
    change->SetControl(nullptr);
    change->Execute();
  }
  return true;
}

bool TcxCustomGridView::QueueLayoutChange(bool forView) {
  // The same change waiting stands for this one (each selection change asks for it): none is
  // made to be dropped.
  if (TcxCustomGrid* grid = Control(); grid && grid->QueuedLayoutChange(forView ? this : nullptr) && !RefusesChanges())
    return true;
  // Also reached while changes are refused, even if the same one waits: AddChange then frees the
  // new change but makes a running calculation repeat, which an early return would miss.
  return AddChange(new TcxGridLayoutChange(forView ? this : nullptr));
}

bool TcxCustomGridView::QueueSizeChange(bool updateGridViewOnly, bool keepMaster) {
  // The same change waiting stands for this one (each of n records deleted one by one asks for it
  // twice): none is made to be dropped.
  if (TcxCustomGrid* grid = Control();
      grid && grid->QueuedSizeChange(this, updateGridViewOnly, keepMaster) && !RefusesChanges())
    return true;
  // Without a grid there is nothing but the view to resize, so the change is limited to it.
  return AddChange(new TcxGridSizeChange(this, updateGridViewOnly || !Control(), keepMaster));
}

bool TcxCustomGridView::QueueRepaint(const TRect& r) {
  if (r.IsEmpty()) return false;
  return AddChange(new TcxGridViewChange(this, r));
}

bool TcxCustomGridView::QueueFullRepaint() {
  // Asked at each focus change: the same repaint waiting stands for this one.
  if (ViewChangeWaits(TcxGridViewChange::StaticClass()) && !RefusesChanges()) return true;
  return AddChange(new TcxGridViewChange(this));
}

bool TcxCustomGridView::ViewChangeWaits(TClass cls) {
  TcxCustomGrid* grid = Control();
  if (!grid) return false;
  // A change leaves the queue only when the queue is emptied (changes that may wait, as these,
  // stay when a deferred end of an update runs the others).
  TWaitingChange& noted = cls == TcxGridViewChange::StaticClass() ? waitingRepaint_ : waitingOther_;
  // A repaint and one other class have a slot each for the last find. Noted at count 4 and asked
  // again at 4, the answer needs no search; at 5 the queue is searched again. A miss is not noted,
  // as the change may be added at any moment.
  if (noted.Class == cls && noted.QueueEmptied == grid->QueueEmptied()) return true;
  if (!grid->QueuedViewChange(this, cls)) return false;
  noted = {cls, grid->QueueEmptied()};
  return true;
}

void TcxCustomGridView::RefreshLayout(bool full) {
  // A pattern has no layout on screen, so the request goes to its clones, over a copy of the list.
  if (IsPattern()) {
    for (TcxCustomGridView* clone : std::vector<TcxCustomGridView*>(clones_)) clone->RefreshLayout(full);
  } else if (full) {
    QueueLayoutChange();
  } else {
    QueueFullRepaint();
  }
}

TcxCustomGridViewInfo* TcxCustomGridView::CreateViewInfo() {
  // Makes a further view info with a site of its own. The view's viewInfo_ is untouched, so
  // DestroyHandlers does not free this one; it belongs to the caller.
  auto* info = static_cast<TcxCustomGridViewInfo*>(GetViewInfoClass()->Create(this));
  info->CreateSite();
  return info;
}

// ---- relations -----------------------------------------------------------------------------------

bool TcxCustomGridView::IsMasterView() { return level_ && level_->Count() > 0; }

bool TcxCustomGridView::IsDetailView() { return dataController_ && dataController_->IsDetailMode(); }

TcxCustomGridView* TcxCustomGridView::MasterGridView() {
  // The master is found through the data controllers: the detail's relation names the master's
  // controller, whose owner is the view. The result is null when a link is missing or that owner
  // is not a view.
  if (!IsDetailView()) return nullptr;
  TcxCustomDataRelation* relation = dataController_->GetMasterRelation();
  TcxCustomDataController* master = relation ? relation->DataController() : nullptr;
  return master ? dynamic_cast<TcxCustomGridView*>(master->Owner()) : nullptr;
}

bool TcxCustomGridView::HasAsMaster(TcxCustomGridView* view) {
  // Climbs from the direct master upwards, so a view does not count as its own master.
  for (TcxCustomGridView* m = MasterGridView(); m; m = m->MasterGridView())
    if (m == view) return true;
  return false;
}

bool TcxCustomGridView::IsPattern() { return dataController_ && dataController_->IsPattern(); }

bool TcxCustomGridView::IsClone(TcxCustomGridView* view) {
  return std::find(clones_.begin(), clones_.end(), view) != clones_.end();
}

void TcxCustomGridView::AddClone(TcxCustomGridView* clone) {
  // Adding a clone twice has no effect. The list and the clone's back pointer are set together,
  // and RemoveClone undoes both, clearing the pointer only if it still leads here.
  if (IsClone(clone)) return;
  clones_.push_back(clone);
  clone->patternGridView_ = this;
}

void TcxCustomGridView::RemoveClone(TcxCustomGridView* clone) {
  clones_.erase(std::remove(clones_.begin(), clones_.end(), clone), clones_.end());
  if (clone->patternGridView_ == this) clone->patternGridView_ = nullptr;
}

// ---- focus -------------------------------------------------------------------------------------------

bool TcxCustomGridView::IsFocused() { return Control() && Control()->FocusedView() == this; }

void TcxCustomGridView::SetFocused(bool value) {
  // Taking the focus from a view that does not have it does nothing, so another view's focus is
  // not lost.
  if (value == IsFocused() || !Control()) return;
  Control()->SetFocusedView(value ? this : nullptr);
}

// ---- synchronisation --------------------------------------------------------------------------------

void TcxCustomGridView::SynchronizeWithPattern(bool deferIfLocked) {
  if (BeingLoaded() || IsDestroying() || !Control()) return;
  if (!Synchronization() && !ComponentState().Contains(csDesigning)) return;
  // A view taking over settings must not send them back, and a clone still waiting for its
  // pattern's settings must not push its outdated ones.
  if (assigningPattern_ || synchronizationAssignNeeded_) return;
  if (deferIfLocked && IsUpdateLocked()) {
    synchronizationNeeded_ = true;
    return;
  }
  synchronizing_ = true;
  Finally done{[this] {
    synchronizing_ = false;
    synchronizationNeeded_ = false;
  }};
  // A pattern hands its settings to its clones, a clone to its pattern, which passes them on. When
  // clone A of A and B changes, the pattern takes A's settings, puts its own synchronisation off
  // to the end of its bracket and then offers them to both: A refuses, as its synchronizing_ is
  // still set, and B takes them.
  if (IsPattern()) {
    if (clones_.empty()) return;
    BeginUpdate();
    Finally end{[this] { EndUpdate(); }};
    for (TcxCustomGridView* clone : std::vector<TcxCustomGridView*>(clones_)) clone->TakeSettingsFrom(this);
  } else if (patternGridView_) {
    patternGridView_->TakeSettingsFrom(this);
  }
}

void TcxCustomGridView::TakeSettingsFrom(TcxCustomGridView* source) {
  if (!Synchronization() || synchronizing_ || assigningPattern_) return;
  // With postponed synchronisation, a clone out of sight only notes that it is behind, and
  // ApplyPendingSynchronization catches up later. A pattern takes the settings at once, since its
  // clones depend on them.
  if (!optionsBehavior_->PostponedSynchronization() || IsPattern() || IsVisible()) {
    {
      BeginUpdate();
      Finally end{[this] { EndUpdate(); }};
      AssignPattern(source);
      if (IsPattern()) SynchronizeWithPattern(true);
    }
    synchronizationAssignNeeded_ = false;
  } else {
    synchronizationAssignNeeded_ = true;
  }
}

void TcxCustomGridView::AssignPattern(TcxCustomGridView* source) {
  assigningPattern_ = true;
  Finally done{[this] { assigningPattern_ = false; }};
  Assign(source);
}

void TcxCustomGridView::ApplyPendingSynchronization() {
  if (!synchronizationAssignNeeded_ || !patternGridView_) return;
  BeginUpdate();
  {
    // Closed with CancelUpdate, not EndUpdate, so the catching up does not start a further
    // synchronisation. The mark is cleared before the settings are taken.
    Finally cancel{[&] { CancelUpdate(); }};
    synchronizationAssignNeeded_ = false;
    AssignPattern(patternGridView_);
  }
}

// ---- listener links -----------------------------------------------------------------------------------

TcxGridListenerLink* TcxCustomGridView::AddListenerLink() {
  // The view lists the link but does not delete it: when the view goes it calls Clear on the link,
  // and a link that goes first removes itself from the list.
  auto* link = new TcxGridListenerLink(this);
  listenerLinks_.push_back(link);
  return link;
}

void TcxCustomGridView::RemoveListenerLink(TcxGridListenerLink* link) {
  listenerLinks_.erase(std::remove(listenerLinks_.begin(), listenerLinks_.end(), link), listenerLinks_.end());
}

// ---- registered views and unit start ----------------------------------------------------------------

namespace {
bool IsDbDescription(const String& d) { return d.size() >= 2 && d[0] == 'D' && d[1] == 'B'; }
}  // namespace

void TcxGridRegisteredViews::Register(TClass viewClass, const String& description) {
  // A class already registered keeps its place and text, even if the new description differs.
  if (IndexOfClass(viewClass) >= 0) return;
  String text = BeforeDescriptionSeparator(description);
  auto before = [&](const std::pair<String, TClass>& item) {
    bool a = IsDbDescription(text), b = IsDbDescription(item.first);
    // Descriptions starting with DB come after the others, and each group is sorted without regard
    // to case. With "Card", "Table" and "DB Table" listed, "DB Card" passes both plain ones and
    // lands before "DB Table". The search relies on the list being in this order; equal texts keep
    // the order of registration.
    if (a != b) return !a;
    return AnsiCompareText(text, item.first) < 0;
  };
  auto it = std::find_if(items_.begin(), items_.end(), before);
  items_.insert(it, {text, viewClass});
  RegisterClass(viewClass);
}

void TcxGridRegisteredViews::Unregister(TClass viewClass) {
  Integer i = IndexOfClass(viewClass);
  // Leaves the list only; the RegisterClass done by Register is not undone.
  if (i >= 0) items_.erase(items_.begin() + i);
}

Integer TcxGridRegisteredViews::IndexOfClass(TClass c) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].second == c) return Integer(i);
  return -1;
}

TcxGridRegisteredViews* GridRegisteredViews() { return gRegisteredViews; }
TGridHitTests* GridHitTests() {
  if (!gHitTests) InitializeCxGridCustomView();
  return gHitTests;
}

void InitializeCxGridCustomView() {
  InitUnit(
      "cxGridCustomView",
      [] {
        // The units this one builds on are started first. The second function frees the two
        // objects in reverse order and sets their pointers to null.
        InitializeCxGridCommon();
        InitializeCxStyles();
        gHitTests = new TGridHitTests();
        gRegisteredViews = new TcxGridRegisteredViews();
      },
      [] {
        FreeAndNil(gRegisteredViews);
        FreeAndNil(gHitTests);
      });
}

}  // namespace korvan
