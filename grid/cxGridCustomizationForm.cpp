/*
 * Gives a grid view its customization windows: a floating form that lists invisible items for
 * dragging, and a popup whose check boxes show or hide items at once. The controller creates the
 * form, calls Init to build its pages and lists, and shows it; from then on a timer keeps it in
 * step with the view's site. A press and move in the inner list goes to the items list box, which
 * starts the drag on the site. Form and controller refer to each other, so Discard clears the
 * form's side and the form's destructor reports to the controller.
 */
#include "grid/cxGridCustomizationForm.h"

#include <algorithm>
#include <cstdlib>

#include "editors/cxCheckListBox.h"
#include "foundation/cxClasses.h"
#include "grid/cxGrid.h"
#include "grid/cxGridDragAndDrop.h"
#include "pagecontrol/cxPC.h"
#include "rtl/Finally.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomGridItemsInnerListBox)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridItemsListBox)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridCustomizationForm)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridTableItemsListBox)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridTableCustomizationForm)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridCustomizationPopup)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridItemsCustomizationPopup)

namespace {
const TcxResourceStringRec scxGridCustomizationFormCaption{"scxGridCustomizationFormCaption", "Customization"};
}

// ---- the items list of a customization form -------------------------------------------------------

TcxCustomGridItemsInnerListBox::TcxCustomGridItemsInnerListBox(TComponent* owner) : TcxInnerListBox(owner) {
  // Sorting makes a row's index differ from the item's index in the view, so an item is found
  // through the object stored with its row.
  SetSorted(true);
  SetStyle(lbOwnerDrawFixed);
}

TcxCustomGridItemsListBox* TcxCustomGridItemsInnerListBox::ItemsListBox() const {
  return dynamic_cast<TcxCustomGridItemsListBox*>(GetListBox());
}

void TcxCustomGridItemsInnerListBox::CreateParams(TCreateParams& params) {
  TcxInnerListBox::CreateParams(params);
  // Repaints the whole list when its width changes, not just the newly uncovered part.
  params.WindowClassStyle |= CS_HREDRAW;
}

void TcxCustomGridItemsInnerListBox::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomGridItemsInnerListBox> self(this);
  TcxInnerListBox::MouseDown(button, shift, x, y);
  // A handler in the base class may have freed the list, so no field is touched until that is
  // ruled out.
  if (!self || IsFreed() || button != mbLeft) return;
  // Gives -1 below the last item, and MouseMove then starts no drag.
  pressedIndex_ = ItemAtPos(TPoint(x, y), true);
  pressPoint_ = TPoint(x, y);
}

void TcxCustomGridItemsInnerListBox::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxInnerListBox::MouseMove(shift, x, y);
  if (pressedIndex_ == -1) return;
  // A drag begins once the mouse has gone the system's drag distance or has reached another row.
  // With a distance of 4 and a press at x 10, a move to 13 in the same row does nothing and one to
  // 14 starts it.
  const bool beyond = std::abs(x - pressPoint_.X) >= GetSystemMetrics(SM_CXDRAG) ||
                      std::abs(y - pressPoint_.Y) >= GetSystemMetrics(SM_CYDRAG);
  if (!beyond && ItemAtPos(TPoint(x, y), true) == pressedIndex_) return;
  // The drag starts from the pressed item, wherever the mouse is now.
  const Integer index = pressedIndex_;
  // Cleared first so that the moves that follow cannot start a second drag. The pressed row is
  // then selected again, since the selection may have followed the mouse.
  pressedIndex_ = -1;
  SetItemIndex(index);
  if (TcxCustomGridItemsListBox* box = ItemsListBox())
    box->BeginItemDrag(index, TPoint(pressPoint_.X + Left(), pressPoint_.Y + Top()));
}

void TcxCustomGridItemsInnerListBox::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // A release before the drag distance is reached leaves a plain click.
  pressedIndex_ = -1;
  TcxInnerListBox::MouseUp(button, shift, x, y);
}

void TcxCustomGridItemsInnerListBox::KeyDown(Word& key, TShiftState shift) {
  TcxCustomGridItemsListBox* box = ItemsListBox();
  if (key == VK_ESCAPE && box && box->GridView()->Site()) {
    TcxGridSite* site = box->GridView()->Site();
    // The drag runs on the view's site while the keyboard focus may be in this list, so Escape is
    // passed on from here and ends the drag as not accepted. Setting key to 0 keeps it from having
    // a second effect.
    if (site->DragPhase() != dphNone) {
      key = 0;
      site->CompleteDragAndDrop(false);
      return;
    }
  }
  TcxInnerListBox::KeyDown(key, shift);
}

void TcxCustomGridItemsInnerListBox::WndProc(TMessage& m) {
  // Windows sends this when something else, such as a dialog, interrupts the mouse action; a press
  // still waiting to become a drag is forgotten.
  if (m.Msg == WM_CANCELMODE) pressedIndex_ = -1;
  TcxInnerListBox::WndProc(m);
}

TcxCustomGridItemsListBox::TcxCustomGridItemsListBox(TcxCustomGridCustomizationForm* form, TClass innerClass)
    : TcxListBox(form, innerClass), form_(form) {
  Style()->SetBorderStyle(cbsNone);
  Style()->SetHotTrack(false);
  Style()->SetTransparentBorder(false);
  if (form->GridView()->Control())
    Style()->LookAndFeel()->AttachToMaster(form->GridView()->Control()->LookAndFeelObject());
  SetParentFont(true);
  OnDrawItem = [this](TcxListBox*, TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
    PaintItem(canvas, rect, index, state.Contains(odFocused));
  };
}

TcxCustomGridView* TcxCustomGridItemsListBox::GridView() const { return form_->GridView(); }

// The letters Qq cover both a capital's height and a descender. A text height of 13 gives rows of
// 17.
Integer TcxCustomGridItemsListBox::CalculateItemHeight() { return MeasureTextHeightInFont(Font(), "Qq") + 4; }

// The row has the same window colours whether selected or not; the focus frame alone marks the
// current one.
void TcxCustomGridItemsListBox::PaintItem(TcxCanvas* canvas, const TRect& rect, Integer index, bool focused) {
  canvas->FillRectColor(rect, clWindow);
  canvas->CurrentFont()->SetColor(clWindowText);
  canvas->OutputText(Items()->Strings(index), GrowRect(rect, -2, 0), ctfLeft | ctfVCenter | ctfSingleLine);
  if (focused) canvas->DrawFocusFrame(rect);
}

void TcxCustomGridItemsListBox::RefreshItems() {
  if (InnerListBox()->HandleAllocated()) SetItemHeight(CalculateItemHeight());
}

// Any index outside the list, including the -1 for no row, gives null.
TObject* TcxCustomGridItemsListBox::GetDragItem(Integer index) const {
  return index >= 0 && index < Items()->Count() ? Items()->Objects(index) : nullptr;
}

// Does for a list row what the controller's StartDragAndDrop does for a cell, but then enters the
// drag mode itself. The point goes through screen coordinates because InitDrag expects it relative
// to the site, not to this list.
void TcxCustomGridItemsListBox::BeginItemDrag(Integer index, const TPoint& p) {
  TcxCustomGridView* view = GridView();
  TcxGridSite* site = view->Site();
  TcxCustomGridHitTest* hitTest = GetDragHitTest(index);
  if (!site || !hitTest || !hitTest->DragAndDropObjectClass()) return;
  const TPoint sitePoint = site->ScreenToClient(ClientToScreen(p));
  site->SetDragOperationClass(hitTest->DragAndDropObjectClass());
  if (auto* object = dynamic_cast<TcxCustomGridDragAndDropObject*>(site->EnsureDragAndDropObject()))
    object->InitDrag(sitePoint, hitTest);
  site->BeginDragAndDropMode();
}

// ---- the form ---------------------------------------------------------------------------------------

TcxCustomGridCustomizationForm::TcxCustomGridCustomizationForm(TcxCustomGridController* controller)
    : TForm(nullptr), controller_(controller) {
  SetCaption(LoadReplaceableResString(scxGridCustomizationFormCaption));
  SetBorderStyle(bsSizeToolWin);
  if (GridView()->Control()) Font()->Assign(GridView()->Control()->Font());
}

TcxCustomGridCustomizationForm::~TcxCustomGridCustomizationForm() {
  // Stopped first, since a tick needs both the form and its controller.
  FreeTimer();
  // The controller forgets the form and switches its customization off.
  if (controller_) controller_->CustomizationFormDestroying(this);
}

// Kept apart from the constructor because a virtual call made there would not reach the overrides
// in derived forms. The constants come first: the controls are placed with offset_.
void TcxCustomGridCustomizationForm::Init() {
  CalculateConsts();
  CreateControls();
}

// Goes through controller_, so it must not be called after Discard.
TcxCustomGridView* TcxCustomGridCustomizationForm::GridView() const { return controller_->GridView(); }

void TcxCustomGridCustomizationForm::CalculateConsts() { offset_ = MeasureTextHeightInFont(Font(), "Qq") / 6; }

void TcxCustomGridCustomizationForm::CreateControls() {
  pageControl_ = new TcxPageControl(this);
  pageControl_->SetAnchors({akLeft, akTop, akRight, akBottom});
  pageControl_->SetBoundsRect(GetPageControlBounds());
  pageControl_->SetFocusable(false);
  pageControl_->SetHotTrack(true);
  if (GridView()->Control()) pageControl_->LookAndFeelObject()->AttachToMaster(GridView()->Control()->LookAndFeelObject());
  pageControl_->SetParent(this);
  CreateTabSheets();
}

// Negative growth shrinks the rectangle on all sides: with a text height of 13, offset_ is 13 / 6
// = 2, and a client area of 180 by 300 becomes 2, 2 to 178, 298.
TRect TcxCustomGridCustomizationForm::GetClientBoundsForControls() { return GrowRect(ClientRect(), -offset_, -offset_); }

TcxTabSheet* TcxCustomGridCustomizationForm::CreateTabSheet(const String& caption, bool tabVisible) {
  auto* sheet = new TcxTabSheet(pageControl_);
  sheet->SetCaption(caption);
  sheet->SetTabVisible(tabVisible);
  sheet->SetPageControl(pageControl_);
  return sheet;
}

void TcxCustomGridCustomizationForm::ActivatePage(TcxTabSheet* sheet) {
  if (sheet && sheet->TabVisible()) pageControl_->SetActivePage(sheet);
}

void TcxCustomGridCustomizationForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // A popup owned by the view's site stays above the grid's form.
  params.Style |= WS_POPUP;
  if (GridView()->Site() && GridView()->Site()->HandleAllocated()) params.WndParent = GridView()->Site()->Handle();
}

void TcxCustomGridCustomizationForm::DoShow() {
  TForm::DoShow();
  // The form is shown again after being hidden while minimized. The timer has to keep running
  // through that time, as its tick is what brings the form back, so it is made just once.
  if (timer_) return;
  timer_ = new TcxTimer(nullptr);
  timer_->SetInterval(100);
  timer_->SetOnTimer([this](TObject*) {
    // Tells Discard that a tick is running, since that tick can end in the form being discarded.
    // The weak reference keeps the flag from being written to a form that is already gone.
    inTick_ = true;
    TWeakRef<TcxCustomGridCustomizationForm> self(this);
    Finally done{[&] {
      if (self && !IsFreed()) inTick_ = false;
    }};
    CheckVisibility();
  });
}

namespace {
bool ApplicationMinimized(TcxCustomGridView* view) {
  TCustomForm* main = Application->MainForm();
  if (main && main->HandleAllocated() && IsIconic(main->Handle())) return true;
  TCustomForm* form = view->Site() ? GetParentForm(view->Site()) : nullptr;
  return form && form->HandleAllocated() && IsIconic(form->Handle());
}
}  // namespace

// Minimizing merely hides the form, and a later tick shows it again. When the view or its site is
// no longer on show, customization is switched off altogether.
void TcxCustomGridCustomizationForm::CheckVisibility() {
  TcxCustomGridView* view = GridView();
  if (ApplicationMinimized(view)) {
    if (Visible()) Hide();
    return;
  }
  TcxGridSite* site = view->Site();
  if (!view->IsVisible() || !site || !site->HandleAllocated() || !IsWindowVisible(site->Handle()) ||
      site->Left() >= 30000) {
    // Discard clears controller_ on the way, so the method has to end right after this call.
    controller_->SetCustomization(false);  // frees this form
    return;
  }
  if (!Visible() && HandleAllocated()) {
    // Shows the form without taking the activation from the window the user works in. SetVisible
    // then brings the form's own state in line.
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    SetVisible(true);
  }
}

void TcxCustomGridCustomizationForm::Discard() {
  controller_ = nullptr;  // the controller has let the form go
  if (!inTick_) {
    Free();
    return;
  }
  // Inside a tick the form cannot be freed at once, because its timer is still running the
  // handler. Release leaves that to a posted message, and the disabled timer sends no tick to a
  // form without a controller.
  timer_->SetEnabled(false);
  Hide();
  Release();
}

// Can be called twice, as happens when DoClose is followed by the destructor.
void TcxCustomGridCustomizationForm::FreeTimer() {
  if (timer_) {
    timer_->Free();
    timer_ = nullptr;
  }
}

void TcxCustomGridCustomizationForm::DoClose(TCloseAction& action) {
  // caFree does not destroy the form until later, so the timer is stopped here to keep a tick from
  // running in between.
  FreeTimer();
  action = caFree;  // the controller hears of it from the destructor
  TForm::DoClose(action);
}

// ---- record-based views ------------------------------------------------------------------------

void TcxCustomGridTableItemsListBox::RefreshItems() {
  TcxCustomGridItemsListBox::RefreshItems();
  TcxCustomGridTableView* view = GetListGridView();
  TStrings* items = Items();
  items->BeginUpdate();
  Finally end{[items] { items->EndUpdate(); }};
  items->Clear();
  for (Integer i = 0; i < view->ItemCount(); ++i) {
    TcxCustomGridTableItem* item = view->Items(i);
    // Lists what the user can bring back. Of a visible item, an invisible movable one and an
    // invisible one marked Hidden, the second alone is added.
    if (item->CanMove() && !item->Hidden() && !item->Visible()) items->AddObject(item->Caption(), item);
  }
}

bool TcxCustomGridTableCustomizationForm::GetItemsPageVisible() {
  return static_cast<TcxCustomGridTableView*>(GridView())->OptionsCustomize()->ItemMoving();
}

void TcxCustomGridTableCustomizationForm::CreateTabSheets() {
  TcxCustomGridCustomizationForm::CreateTabSheets();
  // The page is made even when item moving is off and its tab is hidden, because CreateControls
  // needs it as the parent of the list.
  itemsPage_ = CreateTabSheet(GetItemsPageCaption(), GetItemsPageVisible());
}

void TcxCustomGridTableCustomizationForm::CreateControls() {
  // Must come first: it runs CreateTabSheets, which sets itemsPage_.
  TcxCustomGridCustomizationForm::CreateControls();
  itemsListBox_ = static_cast<TcxCustomGridTableItemsListBox*>(GetItemsListBoxClass()->Create(this));
  itemsListBox_->SetAlign(alClient);
  itemsListBox_->SetParent(itemsPage_);
  itemsListBox_->RefreshItems();
}

void TcxCustomGridTableCustomizationForm::RefreshData() {
  TcxCustomGridCustomizationForm::RefreshData();
  // The controller stores the form before calling Init, so a refresh can arrive while the list
  // does not exist yet.
  if (itemsListBox_) itemsListBox_->RefreshItems();
}

void TcxCustomGridTableCustomizationForm::ReloadItems() {
  TcxCustomGridCustomizationForm::ReloadItems();
  if (itemsListBox_) itemsListBox_->SetItemHeight(itemsListBox_->CalculateItemHeight());
}

// ---- quick customization popup ------------------------------------------------------------------

TcxCustomGridCustomizationPopup::TcxCustomGridCustomizationPopup(TcxCustomGridView* gridView)
    : TcxCustomGridPopup(gridView) {
  CreateCheckListBox();
}

void TcxCustomGridCustomizationPopup::CreateCheckListBox() {
  checkListBox_ = new TcxCheckListBox(this);
  if (GridView()->Control())
    checkListBox_->Style()->LookAndFeel()->AttachToMaster(GridView()->Control()->LookAndFeelObject());
  checkListBox_->Style()->SetBorderStyle(cbsNone);
  checkListBox_->Style()->SetHotTrack(false);
  checkListBox_->Style()->SetTransparentBorder(false);
  checkListBox_->SetParentFont(true);
  checkListBox_->SetParent(this);
  // A state other than cbsChecked, the grayed one included, counts as unchecked.
  checkListBox_->OnClickCheck() = [this](TObject*, Integer index, TcxCheckBoxState, TcxCheckBoxState state) {
    ItemChecked(index, state == cbsChecked);
  };
  checkListBox_->OnKeyDown = [this](TObject*, Word& key, TShiftState) {
    if (key == VK_ESCAPE) {
      key = 0;
      ClosePopup();
    }
  };
}

void TcxCustomGridCustomizationPopup::InitPopup() {
  TcxCustomGridPopup::InitPopup();
  // The canvas gets the popup's font before the rows are filled and measured, so that AdjustSize
  // works with the widths that will be drawn.
  checkListBox_->InnerListBox()->Canvas()->Font()->Assign(Font());
  FillItems();
  AdjustSize();
}

void TcxCustomGridCustomizationPopup::AdjustSize() {
  const Integer count = checkListBox_->CheckItems()->Count();
  const Integer max = GetMaxDropDownCount();
  // A maximum of 0 means no limit. With a maximum of 8 and 20 items the list shows 8 rows and is
  // widened by a scroll bar; with 5 items it shows 5 and needs none.
  const Integer rows = max != 0 && max < count ? max : count;
  // The list's measures include its frame; the rows area is sized without it.
  TRect frame;
  checkListBox_->FrameExtent(frame);
  Integer width = checkListBox_->GetMaxItemWidth() - frame.Left - frame.Right;
  if (rows < count) width += GetSystemMetrics(SM_CXVSCROLL);
  SetListClientSize(checkListBox_, width, checkListBox_->GetHeightForRows(rows) - frame.Top - frame.Bottom);
}

void TcxCustomGridCustomizationPopup::ItemChecked(Integer index, bool checked) {
  SetItemChecked(static_cast<TObject*>(checkListBox_->CheckItems()->Item(index)->ItemObject()), checked);
}

void TcxCustomGridCustomizationPopup::FireClosed() {
  // The rows hold pointers to the view's items, so they are dropped on closing and filled again by
  // the next InitPopup.
  checkListBox_->CheckItems()->Clear();
  TcxCustomGridPopup::FireClosed();
}

void TcxCustomGridItemsCustomizationPopup::FillItems() {
  TcxCheckListBoxItems* items = CheckListBox()->CheckItems();
  TcxCustomGridTableView* view = GetPopupGridView();
  // The states are the list's own (not decoded from an edit value when the bracket ends).
  CheckListBox()->EncodeValue();
  items->BeginUpdate();
  Finally end{[items] { items->EndUpdate(); }};
  items->Clear();
  for (Integer i = 0; i < view->ItemCount(); ++i) {
    TcxCustomGridTableItem* item = view->Items(i);
    // Leaving out Hidden items shifts the rows: if the second of three is Hidden, row 1 stands for
    // view item 2. ItemChecked therefore goes by the object stored with the row.
    if (item->Hidden()) continue;
    TcxCheckListBoxItem* check = items->AddCheckItem(item->Caption(), item->Visible() ? cbsChecked : cbsUnchecked);
    check->SetItemObject(item);
  }
}

Integer TcxCustomGridItemsCustomizationPopup::GetMaxDropDownCount() {
  return GetPopupGridView()->OptionsCustomize()->ItemsQuickCustomizationMaxDropDownCount();
}

void TcxCustomGridItemsCustomizationPopup::SetItemChecked(TObject* item, bool checked) {
  // Takes effect at once, without waiting for the popup to close. The cast relies on FillItems
  // storing nothing but table items.
  static_cast<TcxCustomGridTableItem*>(item)->SetVisible(checked);
}

}  // namespace korvan
