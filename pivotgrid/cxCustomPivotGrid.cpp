// The pivot grid control: sub-objects, the update bracket and the change run, field
// registration, the data controller that reports to the grid, and the clipboard.
#include "pivotgrid/cxCustomPivotGrid.h"

#include <algorithm>

#include "pivotgrid/cxCustomPivotGridInternal.h"
#include "pivotgrid/cxPivotGridDataControllerInternal.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "pivotgrid/internal/cxPivotGridController.h"
#include "pivotgrid/internal/cxPivotGridCustomizationForm.h"
#include "pivotgrid/internal/cxPivotGridDragDrop.h"
#include "pivotgrid/internal/cxPivotGridFilterPopup.h"
#include "pivotgrid/internal/cxPivotGridPopupMenus.h"

#include "editors/cxFormats.h"
#include "foundation/cxClasses.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Clipbrd.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomPivotGrid) {
  using G = TcxCustomPivotGrid;
  p.Object("Groups", &G::Groups, &G::SetGroups, TcxPivotGridFieldGroupCollection::StaticClass());
  p.Object("OptionsBehavior", &G::OptionsBehavior, &G::SetOptionsBehavior,
           TcxPivotGridOptionsBehavior::StaticClass());
  p.Object("OptionsCustomize", &G::OptionsCustomize, &G::SetOptionsCustomize,
           TcxPivotGridOptionsCustomize::StaticClass());
  p.Object("OptionsData", &G::OptionsData, &G::SetOptionsData, TcxPivotGridOptionsData::StaticClass());
  p.Object("OptionsDataField", &G::OptionsDataField, &G::SetOptionsDataField,
           TcxPivotGridOptionsDataField::StaticClass());
  p.Object("OptionsSelection", &G::OptionsSelection, &G::SetOptionsSelection,
           TcxPivotGridOptionsSelection::StaticClass());
  p.Object("OptionsView", &G::OptionsView, &G::SetOptionsView, TcxPivotGridOptionsView::StaticClass());
  p.Object("PopupMenus", &G::PopupMenus, &G::SetPopupMenus, TcxPivotGridPopupMenus::StaticClass());
  p.Object("Styles", &G::Styles, &G::SetStyles, TcxPivotGridStyles::StaticClass());
  p.Event("OnCompare", &G::OnCompare, "TcxPivotGridCompareEvent");
  p.Event("OnCustomization", &G::OnCustomization);
  p.Event("OnFieldPosChanged", &G::OnFieldPosChanged, "TcxPivotGridFieldPosChangedEvent");
  p.Event("OnLayoutChanged", &G::OnLayoutChanged);
  p.Event("OnSelectionChanged", &G::OnSelectionChanged);
  p.Event("OnCustomDrawCell", &G::OnCustomDrawCell, "TcxPivotGridCustomDrawCellEvent");
  p.Event("OnCustomDrawColumnHeader", &G::OnCustomDrawColumnHeader, "TcxPivotGridCustomDrawGroupHeaderEvent");
  p.Event("OnCustomDrawFieldHeader", &G::OnCustomDrawFieldHeader, "TcxPivotGridCustomDrawFieldHeaderEvent");
  p.Event("OnCustomDrawPart", &G::OnCustomDrawPart, "TcxPivotGridCustomDrawPartEvent");
  p.Event("OnCustomDrawRowHeader", &G::OnCustomDrawRowHeader, "TcxPivotGridCustomDrawGroupHeaderEvent");
}

String cxPivotGridResText(const char* text) { return ReplaceResourceText(text); }

// ---- the control -------------------------------------------------------------------------------

void InitializeCxCustomPivotGrid() {
  InitUnit("cxCustomPivotGrid", [] {
    InitializeCxControls();
    InitializeCxFormats();
    InitializeCxStyles();
    RegisterClass(TcxPivotGridField::StaticClass());
    RegisterClass(TcxPivotGridStyleSheet::StaticClass());
    // Every grid's Customization holder shows the list of fields.
    InitializeCxPivotGridCustomizationForm();
  });
}

TcxCustomPivotGrid::TcxCustomPivotGrid(TComponent* owner) : TcxControl(owner) {
  InitializeCxCustomPivotGrid();
  BeginUpdate();
  SetBounds(0, 0, 250, 300);
  SetWantedKeys(TcxWantedKeys{wkArrows, wkChars});
  changeFlags_ = pgchData;
  CreateSubClasses();
  EndUpdate();
}

TcxCustomPivotGrid::~TcxCustomPivotGrid() {
  destroying_ = true;
  ++lockCount_;
  DestroySubClasses();
}

void TcxCustomPivotGrid::BeforeDestruction() {
  destroying_ = true;
  ++lockCount_;
  TcxControl::BeforeDestruction();
}

void TcxCustomPivotGrid::CreateSubClasses() {
  imagesChangeLink_ = MakeOwned<TChangeLink>(this);
  imagesChangeLink_->OnChange = [this](TObject* s) { ImagesChanged(s); };
  groups_ = MakeOwned<TcxPivotGridFieldGroupCollection>(this);
  optionsView_.reset(CreateOptionsView());
  controller_.reset(CreateController());
  dataController_.reset(CreateDataController());
  dataBuilder_.reset(CreateDataBuilder());
  viewInfo_.reset(CreateViewInfo());
  viewData_.reset(CreateViewData());
  painter_.reset(CreatePainter());
  optionsCustomize_ = MakeOwned<TcxPivotGridOptionsCustomize>(this);
  optionsBehavior_ = MakeOwned<TcxPivotGridOptionsBehavior>(this);
  optionsData_ = MakeOwned<TcxPivotGridOptionsData>(this);
  optionsDataField_ = MakeOwned<TcxPivotGridOptionsDataField>(this);
  optionsSelection_ = MakeOwned<TcxPivotGridOptionsSelection>(this);
  customization_ = MakeOwned<TcxPivotGridCustomization>(this);
  popupMenus_ = MakeOwned<TcxPivotGridPopupMenus>(this);
  styles_.reset(CreateStyles());
  hitTest_.reset(CreateHitTest());
  subClassesCreated_ = true;
}

void TcxCustomPivotGrid::DestroySubClasses() {
  // A drag in progress ends before the parts it uses go.
  CompleteDragAndDrop(false);
  SetFieldHeaderImages(nullptr);
  SetGroupHeaderImages(nullptr);
  if (controller_) controller_->HintController->HideHint();
  // The field list closes first; an open menu ends with its holder.
  customization_.reset();
  popupMenus_.reset();
  // The fields still attached are freed with the grid, without notifications (it is
  // destroying); they leave their owner as they go.
  // A field withdrawn from the grid and not ended yet (WithdrawField) forgets the grid now; its
  // data field goes before the data controller.
  for (auto [f, item] : takenItems_) {
    const_cast<TcxPivotGridField*>(f)->pivotGrid_ = nullptr;
    delete item;
  }
  takenItems_.clear();
  TGapList<TcxPivotGridField*> fields;
  fields.swap(fields_);
  for (auto* f : fields) {
    f->pivotGrid_ = nullptr;
    f->Free();
  }
  summaryFields_.Clear();
  styles_.reset();
  viewData_.reset();
  dataBuilder_.reset();
  if (groups_) {
    groups_->SetDestroying();
    groups_.reset();
  }
  dataController_.reset();
  painter_.reset();
  viewInfo_.reset();
  hitTest_.reset();
  optionsSelection_.reset();
  optionsDataField_.reset();
  optionsData_.reset();
  optionsBehavior_.reset();
  optionsCustomize_.reset();
  optionsView_.reset();
  controller_.reset();
  imagesChangeLink_.reset();
}

TcxPivotGridController* TcxCustomPivotGrid::CreateController() { return new TcxPivotGridController(this); }
TcxPivotGridHitTest* TcxCustomPivotGrid::CreateHitTest() { return new TcxPivotGridHitTest(this); }
TcxPivotGridPainter* TcxCustomPivotGrid::CreatePainter() { return new TcxPivotGridPainter(this); }
TcxPivotGridOptionsView* TcxCustomPivotGrid::CreateOptionsView() { return new TcxPivotGridOptionsView(this); }
TcxPivotGridStyles* TcxCustomPivotGrid::CreateStyles() { return new TcxPivotGridStyles(this); }

// ---- the grid's renumbering ------------------------------------------------------------------------

namespace {

struct TFieldPosition {
  int AreaIndex;
  TObject* Target;  // a field, or nullptr for the data header
  TcxPivotGridField* Field;
  int FieldIndex;
  bool Visible;
  TcxPivotGridFieldGroup* Group;
};

}  // namespace

bool TcxCustomPivotGrid::ChangeFieldPosition(TObject* object, TcxPivotGridFieldArea area, int& index) {
  if (ComponentState().Contains(csLoading)) return false;
  auto* moving = dynamic_cast<TcxPivotGridField*>(object);
  auto makePosition = [&](TcxPivotGridField* f) {
    if (f) return TFieldPosition{f->AreaIndex(), f, f, IndexOfField(f), f->Visible(), f->Group()};
    int ai = optionsDataField_->AreaIndex();
    return TFieldPosition{ai == -1 ? cxPivotGridMaxIndex : ai, nullptr, nullptr, cxPivotGridMaxIndex, true, nullptr};
  };
  TFieldPosition self = makePosition(moving);
  std::vector<TFieldPosition> list;
  for (auto* f : fields_) {
    if (f == moving || !f->IsGroupLeader() || f->Area() != area) continue;
    if (moving && moving->Group() && f->Group() == moving->Group()) continue;
    // A hidden field never placed (a new one, AreaIndex -1) has no place to keep: it takes the
    // next one of its area when it is shown, after the fields shown before it.
    if (f->AreaIndex() == -1 && !f->Visible()) continue;
    list.push_back(makePosition(f));
  }
  if (moving && optionsDataField_->IsInArea(area)) list.push_back(makePosition(nullptr));
  std::stable_sort(list.begin(), list.end(), [](const TFieldPosition& a, const TFieldPosition& b) {
    if (a.AreaIndex != b.AreaIndex) return a.AreaIndex < b.AreaIndex;
    return a.FieldIndex < b.FieldIndex;
  });
  if (index != cxPivotGridMaxIndex) {
    // From a count of shown headers to a list position.
    for (int i = 0; i < int(list.size()) && i < index; ++i) {
      if (!list[std::size_t(i)].Visible)
        ++index;
      else if (list[std::size_t(i)].Group)
        index -= list[std::size_t(i)].Group->VisibleCount() - 1;
    }
  }
  index = std::max(0, index);
  if (index >= int(list.size()))
    list.push_back(self);
  else
    list.insert(list.begin() + index, self);
  int counter = 0;
  for (auto& p : list) {
    if (!p.Field) {
      optionsDataField_->StoreAreaIndex(counter);
    } else if (p.Field->Group() && p.Field->Group()->Fields(0) == p.Field) {
      TcxPivotGridFieldGroup* g = p.Field->Group();
      for (int i = 0; i < g->FieldCount(); ++i) g->Fields(i)->StoreAreaIndex(counter + i);
      counter += g->FieldCount() - 1;
    } else {
      p.Field->StoreAreaIndex(counter);
    }
    ++counter;
  }
  return true;
}

// ---- image lists ------------------------------------------------------------------------------------

void TcxCustomPivotGrid::ReplaceImages(TCustomImageList*& slot, TCustomImageList* v) {
  if (slot == v) return;
  if (slot) {
    slot->UnRegisterChanges(imagesChangeLink_.get());
    slot->RemoveFreeNotification(this);
    if (viewInfo_) viewInfo_->ReleaseImages(slot);
  }
  slot = v;
  if (v) {
    v->RegisterChanges(imagesChangeLink_.get());
    v->FreeNotification(this);
  }
  if (!destroying_) LayoutChanged();
}

void TcxCustomPivotGrid::SetFieldHeaderImages(TCustomImageList* v) { ReplaceImages(fieldHeaderImages_, v); }
void TcxCustomPivotGrid::SetGroupHeaderImages(TCustomImageList* v) { ReplaceImages(groupHeaderImages_, v); }

void TcxCustomPivotGrid::ImagesChanged(TObject*) { LayoutChanged(); }

void TcxCustomPivotGrid::Notification(TComponent* c, TOperation op) {
  TcxControl::Notification(c, op);
  if (popupMenus_) popupMenus_->Notification(c, op);
  if (op != opRemove) return;
  // An image list freed while in use: no cell keeps it.
  if (c == fieldHeaderImages_) {
    if (viewInfo_) viewInfo_->ReleaseImages(fieldHeaderImages_);
    fieldHeaderImages_ = nullptr;
    if (!destroying_) LayoutChanged();
  }
  if (c == groupHeaderImages_) {
    if (viewInfo_) viewInfo_->ReleaseImages(groupHeaderImages_);
    groupHeaderImages_ = nullptr;
    if (!destroying_) LayoutChanged();
  }
}

void TcxCustomPivotGrid::FieldRemoving(TcxPivotGridField* field) {
  if (controller_) {
    if (controller_->PressedField == static_cast<IcxPivotGridField*>(field)) controller_->PressedField = nullptr;
    controller_->ResetCells();
  }
  if (auto* drag = dynamic_cast<TcxPivotGridDragAndDropObject*>(DragOperation())) drag->FieldFreed(field);
  if (auto* resize = dynamic_cast<TcxPivotGridResizingObject*>(DragOperation()))
    if (resize->ResizeObject == static_cast<IcxPivotGridSizableObject*>(field)) resize->ResizeObject = nullptr;
  if (popupMenus_) popupMenus_->FieldRemoving(field);
  if (controller_ && controller_->FilterPopup) controller_->FilterPopup->FieldRemoving(field);
  if (customization_) customization_->FieldRemoving(field);
}

void TcxCustomPivotGrid::SetPopupMenus(TcxPivotGridPopupMenus* v) { popupMenus_->Assign(v); }

void TcxCustomPivotGrid::DoCustomization() {
  RaiseEvent(OnCustomization, this);
}

void TcxCustomPivotGrid::DoContextPopup(TPoint mousePos, bool& handled) {
  // The menu's loop may end the grid when it was freed meanwhile (outside of a message).
  TWeakRef<TcxCustomPivotGrid> self(this);
  if (!handled && popupMenus_ && !InDesignMode()) {
    TPoint p = (mousePos.X == -1 && mousePos.Y == -1) ? TPoint(0, 0) : mousePos;
    handled = popupMenus_->Popup(ClientToScreen(p));
  }
  if (!handled && self) TcxControl::DoContextPopup(mousePos, handled);
}

TcxCustomDataController* TcxCustomPivotGrid::CreateDataController() { return new TcxPivotGridDataController(this); }
TcxPivotGridDataBuilder* TcxCustomPivotGrid::CreateDataBuilder() { return new TcxPivotGridDataBuilder(this); }
TcxPivotGridViewData* TcxCustomPivotGrid::CreateViewData() { return new TcxPivotGridViewData(this); }
TcxPivotGridViewInfo* TcxCustomPivotGrid::CreateViewInfo() { return new TcxPivotGridViewInfo(this); }
TClass TcxCustomPivotGrid::GetFieldClass() { return TcxPivotGridField::StaticClass(); }

void TcxCustomPivotGrid::Loaded() {
  if (dataController_) dataController_->DoPendingNotifications();
  TcxControl::Loaded();
  if (groups_) groups_->Loaded();
  DataChanged();
}

void TcxCustomPivotGrid::SetGroups(TcxPivotGridFieldGroupCollection* v) { groups_->Assign(v); }
void TcxCustomPivotGrid::SetOptionsBehavior(TcxPivotGridOptionsBehavior* v) { optionsBehavior_->Assign(v); }
void TcxCustomPivotGrid::SetOptionsCustomize(TcxPivotGridOptionsCustomize* v) { optionsCustomize_->Assign(v); }
void TcxCustomPivotGrid::SetOptionsData(TcxPivotGridOptionsData* v) { optionsData_->Assign(v); }
void TcxCustomPivotGrid::SetOptionsDataField(TcxPivotGridOptionsDataField* v) { optionsDataField_->Assign(v); }
void TcxCustomPivotGrid::SetOptionsSelection(TcxPivotGridOptionsSelection* v) { optionsSelection_->Assign(v); }
void TcxCustomPivotGrid::SetOptionsView(TcxPivotGridOptionsView* v) { optionsView_->Assign(v); }
void TcxCustomPivotGrid::SetStyles(TcxPivotGridStyles* v) { styles_->Assign(v); }

void TcxCustomPivotGrid::GetChildren(const TGetChildProc& proc, TComponent* root) {
  TcxControl::GetChildren(proc, root);
  for (auto* f : fields_)
    if (f->Owner() == root) proc(f);
}

void TcxCustomPivotGrid::ResetFieldCaches() {
  for (auto* f : fields_) f->uniqueValuesValid_ = false;
}

// ---- change machine -----------------------------------------------------------------------------

void TcxCustomPivotGrid::BeginUpdate() {
  ++lockCount_;
  if (dataController_) dataController_->BeginUpdate();
}

void TcxCustomPivotGrid::EndUpdate() {
  --lockCount_;
  if (dataController_ && dataController_->InfoLockCount() > 0) dataController_->EndUpdate();
  CheckChanges();
}

bool TcxCustomPivotGrid::IsLocked() const {
  return destroying_ || lockCount_ > 0 || ComponentState().Contains(csLoading) ||
         ComponentState().Contains(csDestroying) || !subClassesCreated_;
}

void TcxCustomPivotGrid::DataChanged() {
  // A setting changed: the trees are made anew.
  if (dataBuilder_) dataBuilder_->InvalidateTrees();
  RequestBuild();
}

void TcxCustomPivotGrid::RequestBuild() {
  changeFlags_ |= pgchData;
  if (!IsLocked()) CheckChanges();
}

void TcxCustomPivotGrid::LayoutChanged() {
  changeFlags_ |= pgchLayout;
  if (!IsLocked()) {
    CheckChanges();
    Invalidate();
  }
}

void TcxCustomPivotGrid::ViewChanged() {
  changeFlags_ |= pgchView;
  CheckChanges();
}

void TcxCustomPivotGrid::SelectionChanged() {
  if (IsLocked())
    changeFlags_ |= pgchLayout;
  else if (viewInfo_)
    viewInfo_->SelectionChanged();
  DoSelectionChanged();
}

void TcxCustomPivotGrid::CheckChanges() {
  if (IsLocked()) return;
  // The rounds are work under way on the grid and its fields: a field freed meanwhile (by a
  // handler, or by what the data set's events do) leaves the lists at once and asks for the
  // next round, and stays whole for the trees and cells that still name it.
  TFreeHold hold;
  TInUse use(this, TInUse::kWithContents);
  onCompareAssigned_ = bool(OnCompare);
  // A change asked for while a round makes the trees, rows and cells (a handler that changes a
  // caption or closes the data set) only sets its bit, since the grid is locked meanwhile:
  // carried out at once, it would free what the round is making. The next round carries it
  // out. New data asked for meanwhile gets one more round: a round that would read what the
  // last build read (a report of the records with nothing changed) is not run, and new data a
  // handler asks for again waits for the next call with the trees dropped (they may name
  // records that are gone; a paint paints nothing while changes wait). A layout that a handler
  // asks for again in every round waits for the next call after a few rounds.
  const int layoutRounds = 4;
  bool dataTakenIn = false;
  for (int round = 0; changeFlags_ != 0; ++round) {
    if (round > 0 && (changeFlags_ & pgchData)) {
      if (dataBuilder_->ReadsAsBuilt()) {
        changeFlags_ &= Byte(~pgchData);
        if (changeFlags_ == 0) break;
      } else if (dataTakenIn) {
        DropTrees();
        Invalidate();
        break;
      } else {
        dataTakenIn = true;
      }
    }
    if (round >= layoutRounds && !(changeFlags_ & pgchData)) break;
    const Byte flags = changeFlags_;
    changeFlags_ = 0;
    ApplyChanges(flags);
    // A handler freed the grid: it is gone, nothing more is done with it.
    if (IsFreed()) return;
  }
  controller_->UpdateHitTest();
}

void TcxCustomPivotGrid::RecordsReleased() {
  if (recordsHeld_ > 0 || !recordsOutdated_ || destroying_ || IsFreed()) return;
  recordsOutdated_ = false;
  dataController_->ClearData();
}

void TcxCustomPivotGrid::DropTrees() {
  dataBuilder_->Clear();
  viewData_->Calculate();
}

void TcxCustomPivotGrid::TreesReleased() {
  if (changeFlags_ != 0 && !IsLocked() && !IsFreed()) Invalidate();
}

void TcxCustomPivotGrid::ApplyChanges(Byte flags) {
  controller_->Clear();
  // Trees, rows and cells made anew with no field withdrawn meanwhile name none withdrawn before.
  const long long begun = (flags & pgchData) ? fieldsTaken_.LayoutBegins() : -1;
  {
    // The data controller is held too: records a handler's change would drop (a closed data
    // set, a deleted record) stay until the round is over, so the trees never name records
    // that are gone; they are loaded again at its end (the grid still locked: the next round
    // builds them).
    ++lockCount_;
    Finally unlock{[this] { --lockCount_; }};
    HoldRecords([&] {
      dataController_->BeginUpdate();
      Finally endData{[this] { dataController_->EndUpdate(); }};
      if (flags & pgchData) {
        try {
          dataBuilder_->Build();
        } catch (...) {
          // A failed build leaves no half-built trees behind, and no header item pointing at
          // them.
          DropTrees();
          throw;
        }
        // A handler freed the grid: nothing more is done with it.
        if (IsFreed()) return;
        flags = pgchLayout;
        // The field list shows the fields as they now are.
        if (customization_) customization_->Refresh();
      }
      if (flags & pgchLayout) {
        dataBuilder_->RefreshDataItemCaptions();
        viewData_->Calculate();
        flags |= pgchView;
      }
      DoLayoutChanged();
      if (IsFreed()) return;
      if (flags & pgchView) {
        viewInfo_->Recalculate();
        Invalidate();
        fieldsTaken_.LayoutMade(begun);
      }
    });
  }
  if (IsFreed()) return;
  // Bars that appear or go change the content bounds: the control then lays out again (the
  // grid is unlocked for it).
  if ((flags & pgchView) && !viewInfo_->ExportMode) RefreshScrollBars();
}

void TcxCustomPivotGrid::DeleteAllFields() {
  BeginUpdate();
  {
    Finally end{[&] { EndUpdate(); }};
    for (std::size_t n = fields_.size(); n > 0 && !fields_.empty(); --n) fields_.back()->Free();
  }
}

TcxPivotGridField* TcxCustomPivotGrid::CreateField() {
  auto* f = static_cast<TcxPivotGridField*>(GetFieldClass()->Create(Owner()));
  f->SetPivotGrid(this);
  return f;
}

TcxPivotGridField* TcxCustomPivotGrid::CreateStoredObject(const String& name, const String& className) {
  if (className != GetFieldClass()->ClassName()) return nullptr;
  TcxPivotGridField* f = CreateField();
  f->SetName(name);
  return f;
}

void TcxCustomPivotGrid::GetStoredChildren(std::vector<TObject*>& list) {
  for (auto* f : fields_) list.push_back(f);
}

bool TcxCustomPivotGrid::CanRetrieveFields(bool& isActive) {
  isActive = false;
  return false;
}

int TcxCustomPivotGrid::IndexOfField(const TcxPivotGridField* f) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i] == f) return int(i);
  return -1;
}

void TcxCustomPivotGrid::AddField(TcxPivotGridField* field) {
  if (destroying_) return;
  fields_.push_back(field);
  dataController_->AddItem(field);
  DataChanged();
}

void TcxCustomPivotGrid::RemoveField(TcxPivotGridField* field) {
  if (destroying_) {
    // The grid is ending, and a field ends before it (its form's end frees the fields it owns
    // first): the field leaves the lists the grid's end walks, and nothing is rebuilt.
    auto it = std::find(fields_.begin(), fields_.end(), field);
    if (it != fields_.end()) fields_.erase(it);
    int s = summaryFields_.IndexOf(field);
    if (s >= 0) summaryFields_.List().erase(summaryFields_.List().begin() + s);
    if (dataController_ && dataController_->Fields()->FieldByItem(field) != nullptr) dataController_->RemoveItem(field);
    if (auto taken = takenItems_.find(field); taken != takenItems_.end()) {
      delete taken->second;
      takenItems_.erase(taken);
    }
    return;
  }
  const int i = IndexOfField(field);
  // A field withdrawn before (WithdrawField) is out of the list and the data controller, and
  // its data field waits for the trees to go.
  auto taken = takenItems_.find(field);
  if (i < 0 && taken == takenItems_.end()) return;
  FieldRemoving(field);
  // Withdrawn, and the trees and cells were made anew since: nothing names it any more, and
  // only its data field goes.
  const bool named = i >= 0 || fieldsTaken_.LayoutMayName();
  if (named) {
    viewInfo_->ClearCells();
    dataController_->BeginUpdate();
    {
      Finally end{[&] { dataController_->EndUpdate(); }};
      dataController_->RemoveItem(field);
      if (i >= 0) fields_.erase(fields_.begin() + i);
      int s = summaryFields_.IndexOf(field);
      if (s >= 0) summaryFields_.List().erase(summaryFields_.List().begin() + s);
    }
    // The trees may still point at the removed field: drop them now, rebuild when unlocked.
    DropTrees();
  }
  if (taken != takenItems_.end()) {
    TcxCustomDataField* item = taken->second;
    takenItems_.erase(taken);
    dataController_->BeginUpdate();
    Finally end{[&] { dataController_->EndUpdate(); }};
    delete item;
  }
  if (named) DataChanged();
}

void TcxCustomPivotGrid::WithdrawField(TcxPivotGridField* field) {
  const int i = IndexOfField(field);
  if (destroying_ || i < 0) return;
  // Locked: what the group and the others do as the field leaves them only asks for the
  // rebuild, which the round under way (or the next change run) carries out.
  ++lockCount_;
  Finally unlock{[this] { --lockCount_; }};
  field->LeaveGroupAndSortLinks();
  FieldRemoving(field);
  fields_.erase(fields_.begin() + IndexOfField(field));
  fieldsTaken_.TakenOut();
  // Out of the data controller too (a build reads a field's values by its item); the data
  // field keeps the values the trees and cells under way may still read.
  if (TcxCustomDataField* item = dataController_->TakeItemOut(field)) takenItems_.emplace(field, item);
  DataChanged();
  Invalidate();
}

void TcxCustomPivotGrid::DataControllerUpdated(TcxUpdateControlInfo*) {
  ResetFieldCaches();
  // The records changed, or may have: the build learns from the storage's change stamp (and
  // the writes noted, see TcxPivotGridDataBuilder::ValueWriting) what it has to do again.
  RequestBuild();
}

void TcxCustomPivotGrid::DataControllerEditingUpdated() {
  ResetFieldCaches();
  DataChanged();
}

void TcxCustomPivotGrid::DataControllerItemsUpdated() { DataChanged(); }

// ---- events ---------------------------------------------------------------------------------------

void TcxCustomPivotGrid::DoCompare(TcxPivotGridField* field, const Variant& v1, const Variant& v2, int& compare) {
  RaiseEvent(OnCompare, this, field, v1, v2, compare);
}

void TcxCustomPivotGrid::DoFieldPosChanged(TcxPivotGridField* field) {
  RaiseEvent(OnFieldPosChanged, this, field);
}

void TcxCustomPivotGrid::DoLayoutChanged() {
  RaiseEvent(OnLayoutChanged, this);
}

void TcxCustomPivotGrid::DoSelectionChanged() {
  RaiseEvent(OnSelectionChanged, this);
}

// ---- clipboard --------------------------------------------------------------------------------------

String TcxCustomPivotGrid::ClipboardText(bool all) {
  // The cells' handlers run meanwhile (see CheckChanges).
  TFreeHold hold;
  TInUse use(this, TInUse::kWithContents);
  CheckChanges();
  TRect r = all ? TRect(0, 0, cxPivotGridMaxIndex, cxPivotGridMaxIndex) : viewData_->NormalizedSelection();
  r.Right = std::min(r.Right, viewData_->ColumnCount() - 1);
  r.Bottom = std::min(r.Bottom, viewData_->RowCount() - 1);
  String text;
  for (int row = r.Top; row <= r.Bottom; ++row) {
    if (row > r.Top) text += "\r\n";
    for (int col = r.Left; col <= r.Right; ++col) {
      if (col > r.Left) text += '\t';
      text += viewData_->CellText(row, col);
    }
  }
  return text;
}

void TcxCustomPivotGrid::CopyToClipboard(bool all) {
  PushHourglassCursor();
  {
    Finally pop{[&] { PopHourglassCursor(); }};
    Clipboard()->SetAsText(ClipboardText(all));
  }
}

}  // namespace korvan
