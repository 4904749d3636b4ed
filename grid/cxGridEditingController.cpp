// The editing controller: one in-place editor from its own list, placed over the edited
// cell, filled with its value, its keys routed to the view, its value written back.
#include <algorithm>

#include "editors/cxEdit.h"
#include "grid/cxGrid.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "grid/cxGridCustomTableController.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridEditingController)

namespace {
constexpr Integer kEditParkedLeft = 30000;
}


TcxGridEditingController::TcxGridEditingController(TcxCustomGridTableController* controller)
    : TSubObject(*controller), controller_(controller), editList_(new TcxInplaceEditList()) {}

// The current editor comes from editList_ and is not deleted on its own. Its handlers capture this
// controller, so they are taken off, and the properties get their own handlers back, before the
// list goes.
TcxGridEditingController::~TcxGridEditingController() {
  StopEditShowingTimer();
  if (edit_) UnassignEditEvents();
  edit_ = nullptr;
  delete editList_;
}

TcxCustomGridTableView* TcxGridEditingController::GridView() const { return controller_->TableView(); }

// The edited cell is found through the focused record, so editing can only take place there. The
// result is null when no item is edited, no record is focused or the record has no view info;
// callers test for it.
TcxGridTableDataCellViewInfo* TcxGridEditingController::EditingCellViewInfo() {
  TcxCustomGridRecord* record = controller_->FocusedRecord();
  if (!editingItem_ || !record || !record->ViewInfo()) return nullptr;
  return record->ViewInfo()->GetCellViewInfoByItem(editingItem_);
}

// A cell cut off at the right or bottom still passes. With an area of 0,0 to 200,100 an editor at
// 180,90 to 260,110 counts as visible, one starting at -1 does not, and neither does one starting
// at exactly 200.
bool TcxGridEditingController::IsCellFullyVisible(TcxGridTableDataCellViewInfo* cell) {
  TcxCustomGridTableViewInfo* info = controller_->TableViewInfo();
  if (!cell || !info || !cell->Calculated() || cell->Bounds.IsEmpty()) return false;
  TRect area, edit;
  info->GetCellVisibilityArea(area);
  cell->GetEditBounds(edit);
  if (edit.IsEmpty()) return false;
  if (!cell->Visible || !cell->RecordViewInfo()->IsRecordVisible()) return false;
  // Partly hidden on the left or top counts as not shown (right and bottom are clipped).
  return edit.Left >= area.Left && edit.Top >= area.Top && edit.Left < area.Right && edit.Top < area.Bottom;
}

// The editor is moved out of sight and not closed, so the edit and its value go on.
// UpdateEditBounds brings it back once its cell shows again. While ShowEdit is preparing the
// editor it is left where it is, since InitEdit is about to place it.
void TcxGridEditingController::HideUnplacedEdit() {
  if (!IsEditing() || !edit_) return;
  if (placed_ && IsCellFullyVisible(EditingCellViewInfo())) return;
  movePending_ = false;
  if (!preparing_) edit_->SetLeft(kEditParkedLeft);
}

bool TcxGridEditingController::CanInitEditing() {
  return editingItem_ && GridView()->DataController()->CanInitEditing(editingItem_->Index());
}

// The site may not take the focus from an editor that holds it, except during HideEdit, which
// hands the focus back to the site itself.
bool TcxGridEditingController::CanFocusGridSite() {
  return !(IsEditing() && HoldsInputFocus(edit_) && !hiding_);
}

// Writing into the editor is refused while it closes and while the data controller is being asked
// to begin the edit, so a refresh in between cannot replace what the user has entered.
bool TcxGridEditingController::CanUpdateEditValue() {
  if (!IsEditing() || !edit_ || hiding_ || initiating_) return false;
  if (GridView()->IsPattern() && GridView()->IsDetailView()) return false;
  return true;
}

// True means the editor must close when the focused record changes. It may stay only with
// AlwaysShowEditor on and an edited item that has no buttons, no always-hot-tracked editor and a
// view without OnEditing or OnInitEdit handlers, since those may answer differently for the new
// record.
bool TcxGridEditingController::HideEditOnFocusedRecordChange() {
  TcxCustomGridTableView* view = GridView();
  if (!view->TableOptionsBehavior()->AlwaysShowEditor() || !editingItem_) return true;
  if (editingItem_->ShowButtons(false)) return true;
  TcxCustomEditProperties* p = editingItem_->GetProperties();
  if (p && (p->GetSupportedOperations() & esoAlwaysHotTrack)) return true;
  return bool(view->OnEditing) || bool(view->OnInitEdit);
}

TcxCustomEditProperties* TcxGridEditingController::GetEditingProperties() {
  return editingItem_ ? editingItem_->GetPropertiesForRecord(controller_->FocusedRecord()) : nullptr;
}

// Makes an item the edited one, or ends editing on null. Permission and focus are settled first,
// then the old editor closes and the new one opens through ShowEditActivate. settingItem_ turns
// away nested calls, which the handlers, the focus change and the closing can cause. It also tells
// ShowEdit that this item still needs its editor although editingItem_ already names it.
void TcxGridEditingController::SetEditingItem(TcxCustomGridTableItem* item) {
  if (item == editingItem_ || settingItem_) return;
  settingItem_ = true;
  Finally done{[this] { settingItem_ = false; }};
  if (item) {
    if (!item->CanEdit()) return;
    bool allow = true;
    TcxCustomGridTableView* view = GridView();
    if (view->OnEditing) view->OnEditing(view, item, allow);
    if (!allow || view->IsFreed()) return;
    item->SetFocused(true);
    // The focus change can be refused or redirected. Editing goes by the focused item and record,
    // so without the focus nothing starts and the previous state stays.
    if (controller_->FocusedItem() != item) return;
  }
  // The old editor closes without posting; a value that is to be kept must have been written
  // before this point.
  HideEdit(false);
  editingItem_ = item;
  if (!item) return;
  try {
    ShowEditActivate(item);
  } catch (...) {
    editingItem_ = nullptr;
    throw;
  }
  // Without an editor the item must not stay marked as edited. With preparing_ set the call came
  // from inside ShowEdit, which obtains the editor once this returns and needs editingItem_ kept.
  if (!edit_ && !preparing_) editingItem_ = nullptr;
}

// Returns true when the caller should activate the editor. There are two ways in. Called directly
// for a new item, it sets preparing_ and calls SetEditing, expecting editingItem_ to hold the item
// afterwards. Called from SetEditingItem, the item is already set and only the editor is missing.
// Both then obtain the editor and run InitEdit. An item already in edit gets no new editor.
bool TcxGridEditingController::ShowEdit(TcxCustomGridTableItem* item, bool byMouse) {
  controller_->CheckEditNeeded = false;
  if (preparing_ || hiding_ || !item || !controller_->FocusedRecord()) return false;
  // A view freed while in use (or with its grid or form) shows no editor.
  if (ActingOnWithdrawn(GridView(), "shows an in-place editor")) return false;
  TcxGridSite* site = GridView()->Site();
  bool result = false;
  if (item != editingItem_ || settingItem_) {
    // A new editor opens only when the site already has the input focus, so a grid in the
    // background does not pull the focus to itself.
    if (!site || !site->HandleAllocated() || !site->Focused()) return false;
    preparing_ = true;
    Finally endPrepare{[this] { preparing_ = false; }};
    if (item != editingItem_) {
      item->SetEditing(true);
      // A handler may have refused the edit, or the focus did not move; the item then has no claim
      // to an editor.
      if (editingItem_ != item) return false;
    }
    TcxGridTableDataCellViewInfo* cell = EditingCellViewInfo();
    if (!IsCellFullyVisible(cell)) {
      item->SetEditing(false);
      return false;
    }
    TcxCustomEditProperties* properties = GetEditingProperties();
    if (!properties) {
      item->SetEditing(false);
      return false;
    }
    try {
      // When a repository item overrides the item's own properties, the editor is still obtained
      // under the item's own and then given the repository item. InitEdit therefore asks the
      // editor for its effective properties and does not use the ones it was obtained with.
      if (item->Properties() && item->RepositoryItem() && properties != item->Properties()) {
        edit_ = editList_->ObtainEdit(item->Properties());
        edit_->SetRepositoryItem(item->RepositoryItem());
      } else {
        edit_ = editList_->ObtainEdit(properties);
      }
    } catch (...) {
      edit_ = nullptr;
      item->SetEditing(false);
      throw;
    }
    cell->RefreshCell(true);
    InitEdit();
    result = true;
  } else {
    // The item already has its editor. A click activates it again in any case; otherwise it is
    // activated only when the site has the focus and the editor does not, so an editor in use is
    // not disturbed.
    result = byMouse || (site && site->HandleAllocated() && site->Focused() && edit_ && !HoldsInputFocus(edit_));
    if (result)
      if (TcxGridTableDataCellViewInfo* cell = EditingCellViewInfo()) cell->RefreshCell(true);
  }
  // While the editor shows, the site is no tab stop of its own. HideEdit makes it one again if the
  // view is focused.
  if (result && site) site->SetTabStop(false);
  return result;
}

// The order matters. The properties' own change handlers are put aside before the editor is placed
// and filled, so that filling it does not look like a change by the user. PlaceEdit comes before
// the value, so OnInitEdit runs on an editor not yet filled. The controller's handlers go on last
// and call the saved ones.
void TcxGridEditingController::InitEdit() {
  TcxCustomEditProperties* properties = edit_->GetEffectiveProperties();
  if (properties) {
    savedChange_ = properties->OnChange;
    savedEditValueChanged_ = properties->OnEditValueChanged;
    properties->OnChange = nullptr;
    properties->OnEditValueChanged = nullptr;
  }
  edit_->SetParent(GridView()->Site());
  PlaceEdit();
  UpdateEditValue();
  AssignEditEvents();
  freeWatch_.Start();
}

// An edit ends with whatever encloses the edited item, and also with the level that shows the
// view. With no item or no editor there is nothing to close.
bool TcxGridEditingController::TEditorFreeWatch::DependsOn(const TObject* freed) const noexcept {
  TcxCustomGridTableItem* item = owner_->editingItem_;
  if (!item || !owner_->edit_) return false;
  if (Encloses(freed, item)) return true;
  TcxGridLevel* level = owner_->GridView()->Level();
  return level && Encloses(freed, level);
}

void TcxGridEditingController::TEditorFreeWatch::EndForFree(const TObject* freed) noexcept {
  // Only the free of the item itself leaves the view in place, and HideEdit then still restores
  // focus and repaints. Anything larger counts as the view going, for which HideEdit skips both.
  owner_->freeing_ = freed == owner_->editingItem_ ? TFreeing::kItem : TFreeing::kView;
  Finally done{[this] { owner_->freeing_ = TFreeing::kNone; }};
  try {
    // A view that goes (or leaves its grid with its level) ends its record's edit too.
    if (owner_->freeing_ == TFreeing::kItem) owner_->HideEdit(true);
    else owner_->controller_->EndEditingForFree();
  } catch (const Exception&) {
    // Closing for a free raises nothing of its own (PostForFree); what a handler of the
    // editor's raises does not stop the free either.
  }
}

void TcxGridEditingController::DoneEdit() { UnassignEditEvents(); }

void TcxGridEditingController::CommitEditingData() {
  UpdateValue();
  GridView()->DataController()->PostEditingData();
}

// Lets code that holds only the view write the editor's value back. A view with another kind of
// controller is passed over.
void GridViewUpdateEditingData(TcxCustomGridTableView* view) {
  if (auto* controller = dynamic_cast<TcxCustomGridTableController*>(view->Controller()))
    controller->EditingController()->UpdateValue();
}

// The editor's events are uses of the view (TcxGridViewInUse): an item a handler frees
// meanwhile is freed when the editor is done with the event.
void TcxGridEditingController::AssignEditEvents() {
  edit_->OnAfterKeyDown = [this](TObject*, Word& key, TShiftState shift) {
    TcxGridViewInUse use(GridView());
    EditAfterKeyDown(key, shift);
  };
  edit_->OnEditing = [this](TObject*, bool& allow) {
    TcxGridViewInUse use(GridView());
    // Beginning the edit in the data may refresh the view. The flag holds back UpdateEditValue and
    // PlaceEdit for that time, so the editor keeps its contents and position.
    initiating_ = true;
    Finally done{[this] { initiating_ = false; }};
    allow = CanInitEditing();
  };
  edit_->OnPostEditValue = [this](TObject*) {
    TcxGridViewInUse use(GridView());
    UpdateValue();
  };
  edit_->OnExit = [this](TObject*) {
    TcxGridViewInUse use(GridView());
    EditExit();
  };
  edit_->OnKeyDown = [this](TObject*, Word& key, TShiftState shift) {
    TcxGridViewInUse use(GridView());
    EditKeyDown(key, shift);
  };
  edit_->OnKeyPress = [this](TObject*, char32_t& key) {
    TcxCustomGridTableView* view = GridView();
    TcxGridViewInUse use(view);
    if (view->OnEditKeyPress) view->OnEditKeyPress(view, editingItem_, edit_, key);
  };
  // The properties' handlers are replaced by ones that call the saved handler first and the view's
  // event after it. UnassignEditEvents undoes this.
  if (TcxCustomEditProperties* properties = edit_->GetEffectiveProperties()) {
    properties->OnChange = [this](TObject* sender) {
      TcxCustomGridTableView* view = GridView();
      TcxGridViewInUse use(view);
      EditChanged();
      if (savedChange_) savedChange_(sender);
      if (view->OnEditChanged) view->OnEditChanged(view, editingItem_);
    };
    properties->OnEditValueChanged = [this](TObject* sender) {
      TcxCustomGridTableView* view = GridView();
      TcxGridViewInUse use(view);
      if (savedEditValueChanged_) savedEditValueChanged_(sender);
      if (view->OnEditValueChanged) view->OnEditValueChanged(view, editingItem_);
    };
  }
}

// Must follow an InitEdit and run once for it. The saved handlers are emptied here, so a second
// run on the same editor would write empty handlers over the properties' own.
void TcxGridEditingController::UnassignEditEvents() {
  if (!edit_) return;
  edit_->OnAfterKeyDown = nullptr;
  edit_->OnEditing = nullptr;
  edit_->OnPostEditValue = nullptr;
  edit_->OnExit = nullptr;
  edit_->OnKeyDown = nullptr;
  edit_->OnKeyPress = nullptr;
  if (TcxCustomEditProperties* properties = edit_->GetEffectiveProperties()) {
    properties->OnChange = savedChange_;
    properties->OnEditValueChanged = savedEditValueChanged_;
  }
  savedChange_ = nullptr;
  savedEditValueChanged_ = nullptr;
}

// Runs after the editor has had the key, and passes on only those keys the controller takes as
// navigation.
void TcxGridEditingController::EditAfterKeyDown(Word& key, TShiftState shift) {
  if (controller_->IsEditorNavigationKey(key, shift)) controller_->KeyDown(key, shift);
}

void TcxGridEditingController::EditKeyDown(Word& key, TShiftState shift) {
  // Shift, Ctrl and Alt on their own do not scroll the edited item back into view; any other key
  // does, before it is handled.
  if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) controller_->MakeFocusedItemVisible();
  DoEditKeyDown(key, shift);
}

void TcxGridEditingController::DoEditKeyDown(Word& key, TShiftState shift) {
  TcxCustomGridTableView* view = GridView();
  if (view->OnEditKeyDown) view->OnEditKeyDown(view, editingItem_, edit_, key, shift);
  switch (key) {
    case VK_RETURN: {
      // Only Enter and Shift+Enter accept the value. With Ctrl or Alt the key stays with the
      // editor.
      if (!shift.Empty() && shift != TShiftState{ssShift}) break;
      // A refused value raises EAbort here, so the key is not consumed, the focus does not move
      // and the editor stays open.
      HideEdit(true);
      key = 0;
      if (view->TableOptionsBehavior()->GoToNextCellOnEnter()) {
        // The key was just set to 0 for the editor, so the controller gets a fresh Enter with the
        // same shift state to move to the next cell. The null item below means whichever item is
        // focused after that move.
        Word enter = VK_RETURN;
        controller_->SuppressRecordKeys = true;
        {
          Finally done{[this] { controller_->SuppressRecordKeys = false; }};
          controller_->KeyDown(enter, shift);
        }
        ShowEditActivate(nullptr);
      } else {
        controller_->CheckEdit();
      }
      break;
    }
    case VK_ESCAPE: {
      // Read before HideEdit, which clears edit_. Escape is consumed only when it cancelled a
      // change; with nothing modified it travels on.
      bool modified = edit_ && edit_->ModifiedFlag();
      HideEdit(false);
      controller_->CheckEdit();
      if (modified) key = 0;
      break;
    }
    case VK_DELETE:
      // Ctrl+Delete is the controller's. Plain Delete remains an editing key.
      if (shift == TShiftState{ssCtrl}) {
        controller_->KeyDown(key, shift);
        key = 0;
      }
      break;
    default: break;
  }
}

// Leaving the editor accepts its value unless the controller allows cancelling on exit. If the
// value is refused, the editor is still there and takes the focus back. errorOnExit_ stays set
// until a later HideEdit runs to its end.
void TcxGridEditingController::EditExit() {
  if (!CanHandleEditExit()) return;
  try {
    HideEdit(!controller_->CanCancelOnExit());
  } catch (...) {
    if (edit_ && edit_->CanFocus()) edit_->SetFocus();
    errorOnExit_ = true;
    throw;
  }
}

// Writes a modified value to the focused record and leaves the editor open. Validation comes first
// and raises for a bad value, so such a value does not reach the data.
void TcxGridEditingController::UpdateValue() {
  if (!IsEditing() || !edit_ || !edit_->ModifiedFlag()) return;
  edit_->ValidateEdit(true);
  editingItem_->SetEditValue(controller_->FocusedRecord(), edit_->ReadEditValue());
  edit_->SetChangedSinceEnter(false);
}

void TcxGridEditingController::UpdateEditValue() {
  if (!CanUpdateEditValue()) return;
  // With change events locked, loading the record's value is not reported as an edit. The lock is
  // released even if reading the value raises. Without a focused record the editor shows Null.
  edit_->LockChangeEvents(true);
  {
    Finally unlock{[this] { edit_->LockChangeEvents(false); }};
    TcxCustomGridRecord* record = controller_->FocusedRecord();
    edit_->WriteEditValue(record ? editingItem_->GetEditValue(record) : Variant(Null()));
  }
  edit_->SelectWholeText();
}

// While ShowEdit prepares the editor it is positioned at once. Later calls only set movePending_
// and leave the move to UpdateEditBounds, and a call during the start of an edit moves nothing.
void TcxGridEditingController::PlaceEdit() {
  if (!edit_) return;
  TcxGridTableDataCellViewInfo* cell = EditingCellViewInfo();
  if (!cell || cell->Bounds.IsEmpty()) return;
  if (!initiating_) {
    if (preparing_)
      UpdateEditBounds();
    else
      movePending_ = true;
  }
  placed_ = true;
}

// Gives the editor the cell's place, colours and font. An invisible cell leaves the editor
// untouched. OnInitEdit comes last, so a handler can override the cell's style; it runs at every
// placing and not just once per edit.
void TcxGridEditingController::UpdateEditBounds() {
  movePending_ = false;
  TcxGridTableDataCellViewInfo* cell = EditingCellViewInfo();
  if (!edit_ || !IsCellFullyVisible(cell)) return;
  TRect r;
  cell->GetEditBounds(r);
  if (r.IsEmpty()) return;
  edit_->SetBoundsRect(r);
  TcxContainerStyle* style = edit_->Style();
  style->SetColor(cell->Params.Color);
  if (cell->Params.Font) style->SetFont(cell->Params.Font);
  style->SetTextColor(cell->Params.TextColor);
  TcxCustomGridTableView* view = GridView();
  if (view->OnInitEdit) view->OnInitEdit(view, editingItem_, edit_);
}

void TcxGridEditingController::ShowEditActivate(TcxCustomGridTableItem* item) {
  if (!item) item = controller_->FocusedItem();
  // Activation follows only when ShowEdit returns true, so an editor that already has the focus is
  // not activated a second time.
  if (ShowEdit(item, false) && edit_) edit_->ActivateInPlace(item->EditData);
}

void TcxGridEditingController::ShowEditByKey(TcxCustomGridTableItem* item, char32_t key) {
  if (ShowEdit(item, false) && edit_) edit_->ActivateByKey(key, item->EditData);
}

void TcxGridEditingController::ShowEditByMouse(TcxCustomGridTableItem* item, TShiftState shift, Integer x, Integer y) {
  if (ShowEdit(item, true) && edit_) edit_->ActivateByMouse(shift, x, y, item->EditData);
}

// Scrolling the edited cell out of view closes its editor without posting; in all other cases the
// focused item gets one.
void TcxGridEditingController::CheckEditAlwaysShown() {
  if (IsEditing() && !IsCellFullyVisible(EditingCellViewInfo()))
    HideEdit(false);
  else
    ShowEditActivate(nullptr);
}

// Closes the editor in a fixed order: accept or refuse the value, clear editingItem_, take off the
// handlers, give the focus back to the site, detach the editor. A pending check, move or timer is
// cancelled even when nothing is being edited. If the value is refused, EAbort leaves before any
// of this state changes.
void TcxGridEditingController::HideEdit(bool accept) {
  controller_->CheckEditNeeded = false;
  movePending_ = false;
  StopEditShowingTimer();
  if (hiding_ || !IsEditing()) return;
  hiding_ = true;
  Finally done{[this] { hiding_ = false; }};
  TcxCustomGridTableView* view = GridView();
  // The view or the edited item is being freed (itself, or with what encloses it): the editor
  // closes as part of the free, which completes. An accepted value is posted when the editor
  // takes it and it converts, and dropped when not; nothing is raised or shown, and a view that
  // goes takes no focus.
  const bool viewGoes = freeing_ == TFreeing::kView || view->IsFreed() || view->IsDestroying();
  const bool forFree = viewGoes || freeing_ == TFreeing::kItem || editingItem_->IsFreed();
  // Asked now, because closing the editor can move the focus.
  bool hadFocus = HoldsInputFocus(edit_);
  if (forFree) {
    if (accept && edit_) PostForFree();
  } else if (accept && edit_) {
    bool valid = false;
    try {
      valid = edit_->DeactivateInPlace();
    } catch (const EcxEditValidationError& e) {
      // The editor's message is shown here, once; the operation that asked for the hide then
      // ends silently, with the editor in place.
      Application->ShowException(e);
    }
    if (!valid) throw EAbort("");
    CommitEditingData();
  }
  TcxCustomEdit* edit = edit_;
  // Cleared before the focus moves, so code that runs on the focus change finds no edit in
  // progress. edit_ stays set until the end, since DoneEdit works on it.
  editingItem_ = nullptr;
  freeWatch_.Stop();
  TcxGridSite* site = view->Site();
  if (view->IsFocused() && site) site->SetTabStop(true);
  if (edit) {
    DoneEdit();
    if (hadFocus && view->IsFocused()) {
      edit->SetModifiedFlag(false);
      if (!viewGoes) {
        // The site takes the focus back without reopening the editor.
        bool saved = controller_->AllowCheckEdit;
        controller_->AllowCheckEdit = false;
        Finally restore{[&] { controller_->AllowCheckEdit = saved; }};
        controller_->FocusChanged(true);
        if (site && site->HandleAllocated() && site->CanFocus() && !site->Focused()) site->SetFocus();
      }
    } else if (!viewGoes) {
      controller_->InvalidateFocusedRecord();
    }
    // The editor goes on living in editList_. It is left without parent and repository item, so
    // the next cell that obtains it does not inherit them.
    edit->SetParent(nullptr);
    edit->SetRepositoryItem(nullptr);
    edit_ = nullptr;
  }
  if (!viewGoes) controller_->InvalidateFocusedRecord();
  errorOnExit_ = false;
}

void TcxGridEditingController::PostForFree() {
  // No message: the editor's own validation runs without raising, and a value that does not
  // convert into the data goes with what is freed.
  try {
    if (edit_->ValidateEdit(false) && edit_->DeactivateInPlace()) CommitEditingData();
  } catch (const Exception&) {
  }
}

void TcxGridEditingController::RemoveEdit(TcxCustomEditProperties* properties) {
  if (IsEditing() && edit_ && editList_->FindBoundEdit(properties) == edit_) editingItem_ = nullptr;
  editList_->ReleaseEdit(properties);
}

// Opens the editor once the double-click time has passed, which lets a second click arrive first:
// at 500 ms, the editor shows half a second after the call. A new start replaces the earlier one,
// so one timer at most is pending.
void TcxGridEditingController::StartEditShowingTimer(TcxCustomGridTableItem* item) {
  StopEditShowingTimer();
  timerItem_ = item;
  // Owned by the view: a view freed while in use starts no timer of its own.
  timer_ = new TcxTimer(GridView());
  timer_->SetInterval(Cardinal(SystemDoubleClickTime()));
  timer_->SetOnTimer([this](TObject* sender) { EditShowingTimerTick(sender); });
  timer_->SetEnabled(true);
}

void TcxGridEditingController::StopEditShowingTimer() {
  if (!timer_) return;
  TcxTimer* timer = timer_;
  // Cleared before the free, so a nested call finds no timer to free again.
  timer_ = nullptr;
  timer->Free();
}

void TcxGridEditingController::ItemRemoved(TcxCustomGridTableItem* item) {
  // A freed item's value is posted as part of its free.
  if (editingItem_ == item) HideEdit(item->IsFreed());
  // StopEditShowingTimer does not clear timerItem_, so the removed item is forgotten here by hand.
  if (timerItem_ == item) {
    StopEditShowingTimer();
    timerItem_ = nullptr;
  }
}

void TcxGridEditingController::EditShowingTimerTick(TObject*) {
  // The timer fires once. It is stopped before SetEditing, because the handlers that call runs may
  // start a new one.
  TcxCustomGridTableItem* item = timerItem_;
  StopEditShowingTimer();
  if (item) item->SetEditing(true);
}

}  // namespace korvan
