// The site (a view's own window) and the base view controller: the site hands every input,
// focus, scrolling, cursor and drag-and-drop message to the controller, which turns the mouse
// into calls on the cell under it and shows cell hints.
#include <algorithm>

#include "data/cxCustomData.h"
#include "foundation/cxGeometry.h"
#include "grid/cxGrid.h"
#include "grid/cxGridCustomView.h"
#include "grid/cxGridCustomizationForm.h"
#include "grid/cxGridDragAndDrop.h"
#include "rtl/Finally.h"
#include "user/Windows.h"
#include "vcl/ControlMessages.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridSite)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridController)

namespace {
// The VCL offers a key to the focused control under CN_BASE plus the message number before the
// plain message is dispatched. WndProc and WndProcHook compare with these sums, so they see the
// key at that early stage.
constexpr Cardinal kCnKeyDown = CN_BASE + WM_KEYDOWN;
constexpr Cardinal kCnSysKeyDown = CN_BASE + WM_SYSKEYDOWN;
constexpr Cardinal kCnSysChar = CN_BASE + WM_SYSCHAR;
// A site whose Left equals this value is out of view, and Paint draws no grid content for it.
constexpr Integer kParkedLeft = 30000;

}  // namespace

// Asks Windows for the real focus, so a child window such as an open editor counts as well as the
// control itself. HandleAllocated is tested first because asking a control for its Handle can
// create the window.
bool HoldsInputFocus(TWinControl* control) {
  if (!control || !control->HandleAllocated()) return false;
  HWND focus = GetFocus();
  return focus && (focus == control->Handle() || IsChild(control->Handle(), focus));
}

// ---- site -------------------------------------------------------------------------------------------

TcxGridSite::TcxGridSite(TcxCustomGridViewInfo* viewInfo) : TcxControl(nullptr), viewInfo_(viewInfo) {
  // Lets the site be hidden at design time as well, where a control otherwise stays on show
  // whatever its Visible says.
  ControlStyle() += csNoDesignVisible;
  SetWantedKeys(TcxWantedKeys{wkArrows, wkChars});
  SetParentColor(false);
}

// The timer's handler captures this site, so a pending resize must go with it.
TcxGridSite::~TcxGridSite() { FreeAndNil(resizeTimer_); }

TcxCustomGridView* TcxGridSite::GridView() const { return viewInfo_->GridView(); }

// Null when the view belongs to no grid; callers test it before use.
TcxCustomGrid* TcxGridSite::Container() const { return GridView()->Control(); }

// Remembers the content size for HandleBoundsChange to compare with. Right and Bottom are stored
// as width and height, which holds for bounds that start at 0, 0.
void TcxGridSite::TakeContentSize() {
  TRect r;
  ContentBounds(r);
  contentWidth_ = r.Right;
  contentHeight_ = r.Bottom;
}

void TcxGridSite::CreateWnd() {
  TcxControl::CreateWnd();
  TakeContentSize();
}

void TcxGridSite::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  // Compared before the base call, which replaces Width and Height. A plain move leaves the stored
  // size alone.
  bool sizeChanged = width != Width() || height != Height();
  TcxControl::SetBounds(left, top, width, height);
  if (sizeChanged) TakeContentSize();
}

// Tells the view about a new content size. A stored size of 0 by 0 means nothing was measured
// before, so the first measurement is recorded without a SizeChanged call; going from 400 by 300
// to 383 by 300 does lead to one.
void TcxGridSite::HandleBoundsChange() {
  Integer oldWidth = contentWidth_, oldHeight = contentHeight_;
  TakeContentSize();
  // The new size is already stored here, so a change made while the view info shows or hides the
  // site is not reported later as a difference.
  if (viewInfo_->UpdatingSiteVisibility()) return;
  if ((oldWidth != 0 || oldHeight != 0) && (oldWidth != contentWidth_ || oldHeight != contentHeight_)) {
    bool canRecalculate = true;
    // A detail view is laid out inside its masters, so the walk goes up the whole chain and stops
    // at the first view that has no view info or cannot recalculate now.
    for (TcxCustomGridView* v = GridView(); v && canRecalculate; v = v->MasterGridView())
      canRecalculate = v->ViewInfo() && v->ViewInfo()->CanRecalculate();
    if (canRecalculate) {
      GridView()->SizeChanged(true, false);
    } else if ((updatingScrollBars_ || ComputingScrollLayout()) && !resizeTimer_) {
      // The size changed in the middle of the scroll bar layout, so the recalculation waits for a
      // timer tick after it. Further changes before that tick find resizeTimer_ set and share the
      // one recalculation.
      resizeTimer_ = new TcxTimer(nullptr);
      resizeTimer_->SetInterval(1);
      resizeTimer_->SetOnTimer([this](TObject* sender) { ResizeTimerTick(sender); });
    }
  }
  TcxControl::HandleBoundsChange();
}

void TcxGridSite::ResizeTimerTick(TObject*) {
  FreeAndNil(resizeTimer_);
  // resizeTimer_ is already null at this point, so a bounds change caused by this call can set a
  // new timer.
  GridView()->SizeChanged(false, false);
}

// Each message passes the deferred grid changes, the controller's hook and the grid's key
// notification before the base class sees it. Either of the last two can end the handling early.
void TcxGridSite::WndProc(TMessage& m) {
  TcxGridViewInUse use(GridView());
  // What the site handles goes by the layout: changes left waiting run first, but not while its
  // window is being made (the layout may hide the site and take that window away).
  if (TcxCustomGrid* grid = Container(); grid && !ControlState().Contains(csCreating)) grid->ProcessDeferredChanges();
  if (TcxCustomGridController* c = GridView()->Controller()) {
    c->WndProcHook(m);
    // A Msg of 0 is the hook's sign that it has used the message up.
    if (m.Msg == 0) return;
  }
  if ((m.Msg == kCnKeyDown || m.Msg == kCnSysKeyDown) && Container()) {
    if (Container()->SendNotifications(gnkKeyDown, &m)) {
      // A result other than 0 tells the VCL message loop that the key was handled, so it does not
      // go on as an ordinary WM_KEYDOWN. A result the notification set itself is kept.
      if (m.Result == 0) m.Result = 1;
      return;
    }
  }
  // While the focus leaves (WM_KILLFOCUS is sent before it moves), the site still reads as
  // focused: the focus-changed handling must not take the view's focus back then.
  bool losing = m.Msg == WM_KILLFOCUS;
  // Handling one message can bring in others before it returns. The old values are saved so that
  // an inner message puts back what the outer one set, and losingFocus_ stays true for messages
  // that arrive inside WM_KILLFOCUS.
  bool wasLosing = losingFocus_;
  HWND wasGoingTo = focusGoesTo_;
  losingFocus_ = losingFocus_ || losing;
  if (losing) focusGoesTo_ = reinterpret_cast<HWND>(m.WParam);
  TcxObjectLinkGuard link(this);
  auto restore = [&] {
    // The handling may have destroyed the site, and its fields must not be written then. Finally
    // runs this after an exception too.
    if (!link.Alive()) return;
    losingFocus_ = wasLosing;
    focusGoesTo_ = wasGoingTo;
  };
  {
    Finally restoring{[&] { restore(); }};
    TcxControl::WndProc(m);
  }
}

void TcxGridSite::CNKeyDown(TMessage& m) { TcxControl::CNKeyDown(m); }

// The base class runs first and its handlers may destroy the site, hence the guard. The key is
// passed by reference, so one set to 0 there reaches the controller as 0.
void TcxGridSite::KeyDown(Word& key, TShiftState shift) {
  TcxObjectLinkGuard link(this);
  TcxControl::KeyDown(key, shift);
  if (link.Alive() && GridView()->Controller()) GridView()->Controller()->KeyDown(key, shift);
}

void TcxGridSite::KeyPress(char32_t& key) {
  TcxObjectLinkGuard link(this);
  TcxControl::KeyPress(key);
  if (link.Alive() && GridView()->Controller()) GridView()->Controller()->KeyPress(key);
}

void TcxGridSite::KeyUp(Word& key, TShiftState shift) {
  TcxObjectLinkGuard link(this);
  TcxControl::KeyUp(key, shift);
  if (link.Alive() && GridView()->Controller()) GridView()->Controller()->KeyUp(key, shift);
}

void TcxGridSite::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxObjectLinkGuard link(this);
  TcxControl::MouseDown(button, shift, x, y);
  // The base class may have taken the window away as well as the site, so both are checked before
  // the controller looks for the cell.
  if (link.Alive() && HandleAllocated() && GridView()->Controller())
    GridView()->Controller()->MouseDown(button, shift, x, y);
}

void TcxGridSite::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxObjectLinkGuard link(this);
  TcxControl::MouseMove(shift, x, y);
  // While a drag is active the cells get no moves; the drag follows the mouse through
  // TrackDragAndDrop.
  if (link.Alive() && DragPhase() != dphActive && GridView()->Controller())
    GridView()->Controller()->MouseMove(shift, x, y);
}

// The order depends on the drag. With an active drag the base class goes first, and the controller
// hears of the release if the site is still there; otherwise the cells get it before the base
// class does.
void TcxGridSite::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxObjectLinkGuard link(this);
  if (DragPhase() == dphActive) {
    TcxControl::MouseUp(button, shift, x, y);
    if (link.Alive() && GridView()->Controller()) GridView()->Controller()->MouseUp(button, shift, x, y);
  } else {
    if (GridView()->Controller()) GridView()->Controller()->MouseUp(button, shift, x, y);
    if (link.Alive()) TcxControl::MouseUp(button, shift, x, y);
  }
}

void TcxGridSite::CMMouseLeave(TMessage& m) {
  TcxControl::CMMouseLeave(m);
  if (GridView()->Controller()) GridView()->Controller()->MouseLeave();
}

void TcxGridSite::WMCancelMode(TMessage& m) {
  TcxControl::WMCancelMode(m);
  if (GridView()->Controller()) GridView()->Controller()->CancelMode();
}

void TcxGridSite::DoContextPopup(TPoint mousePos, bool& handled) {
  TcxControl::DoContextPopup(mousePos, handled);
  if (handled || !Container()) return;
  // The VCL passes -1, -1 when the menu was asked for from the keyboard, so there is no mouse
  // position to go by. The grid gets this flag with the notification.
  bool byKeyboard = mousePos.X == -1 && mousePos.Y == -1;
  handled = Container()->SendNotifications(gnkContextMenu, &byKeyboard);
}

void TcxGridSite::DoEnter() {
  TcxControl::DoEnter();
  if (GridView()->Controller()) GridView()->Controller()->DoEnter();
}

// Runs in the reverse order of DoEnter: the controller first, then the base class. A view that is
// being destroyed is not told.
void TcxGridSite::DoExit() {
  if (!GridView()->IsDestroying() && GridView()->Controller()) GridView()->Controller()->DoExit();
  TcxControl::DoExit();
}

void TcxGridSite::NotifyFocusChanged() {
  TcxObjectLinkGuard link(this);
  TcxControl::NotifyFocusChanged();
  if (!link.Alive()) return;
  TcxCustomGridView* view = GridView();
  if (view->IsDestroying()) return;
  // The view takes the focus over only when the site has gained it. SetFocused can run code that
  // destroys the site, so the guard is asked again on the next line.
  if (!losingFocus_ && Focused()) view->SetFocused(true);
  if (!link.Alive() || !Container()) return;
  // While the focus leaves, the grid keeps it only when it goes to a window of the grid.
  TcxCustomGrid* grid = Container();
  bool focused = view->IsControlFocused();
  // Here the window about to get the focus decides. An editor inside the grid passes IsChild and
  // the grid stays focused; a null window, when the focus goes to none, gives false.
  if (losingFocus_)
    focused = focusGoesTo_ && grid->HandleAllocated() &&
              (focusGoesTo_ == grid->Handle() || IsChild(grid->Handle(), focusGoesTo_));
  grid->UpdateFocusedFlag(focused);
}

// The controller's crDefault means it has no cursor for this point, and the base class then
// chooses.
TCursor TcxGridSite::GetCursorAt(Integer x, Integer y) {
  TCursor c = GridView()->Controller() ? GridView()->Controller()->GetCursor(x, y) : crDefault;
  return c != crDefault ? c : TcxControl::GetCursorAt(x, y);
}

bool TcxGridSite::HasFocus() {
  return TcxControl::HasFocus() || (GridView()->Controller() && GridView()->Controller()->HasFocusedControls());
}

bool TcxGridSite::InDesignMode() {
  // When the view is in a grid, the grid's state decides; the view's own state counts just for a
  // view without one.
  if (Container()) return Container()->ComponentState().Contains(csDesigning);
  return GridView()->ComponentState().Contains(csDesigning);
}

bool TcxGridSite::CanHideBothScrollBars(TScrollBarKind kind) {
  return GridView()->Controller() && GridView()->Controller()->CanHideBothScrollBars(kind);
}

Integer TcxGridSite::WheelScrollKind() {
  return GridView()->Controller() ? GridView()->Controller()->GetMouseWheelScrollingKind() : 0;
}

void TcxGridSite::ComputeScrollBarData() {
  if (GridView()->Controller()) GridView()->Controller()->InitScrollBarsParameters();
}

void TcxGridSite::HScrollBarRect(TRect& r) {
  TcxControl::HScrollBarRect(r);
  // The indent cuts space off the left end of the bar. It stops at Right so that the width cannot
  // turn negative: with a bar from 0 to 100, an indent of 120 gives Left 100 and an empty bar.
  if (viewInfo_) r.Left = std::min(r.Left + viewInfo_->HScrollBarLeftIndent(), r.Right);
}

void TcxGridSite::PanScroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  if (GridView()->Controller()) GridView()->Controller()->Scroll(kind, code, position);
}

// At design time the site takes the mouse where the hit test names a drag class, so such parts can
// be dragged in the designer. A locked grid is not hit-tested.
bool TcxGridSite::WantsDesignTimeMouse(Integer x, Integer y, TShiftState shift) {
  if (TcxControl::WantsDesignTimeMouse(x, y, shift)) return true;
  TcxCustomGrid* grid = Container();
  return grid && !grid->IsLocked() && GridView()->Controller() &&
         GridView()->Controller()->HandlesDesignTimeMouse(viewInfo_->GetHitTest(x, y));
}

// The controller is told first both here and in StopDragAndDrop, while in TrackDragAndDrop it
// comes after the base class and can change the accepted value that one left.
void TcxGridSite::BeginDragAndDropMode() {
  GridView()->Controller()->BeginDragAndDrop();
  TcxControl::BeginDragAndDropMode();
}

void TcxGridSite::TrackDragAndDrop(const TPoint& p, bool& accepted) {
  TcxControl::TrackDragAndDrop(p, accepted);
  GridView()->Controller()->TrackDragAndDrop(p, accepted);
}

void TcxGridSite::StopDragAndDrop(bool accepted) {
  GridView()->Controller()->EndDragAndDrop(accepted);
  TcxControl::StopDragAndDrop(accepted);
}

bool TcxGridSite::CanStartDragAndDrop(const TPoint& p) { return GridView()->Controller()->StartDragAndDrop(p); }

// The controller is called on both sides of the base class: before it to get ready, and after it
// with the drag object by reference, so it sees the one already chosen.
void TcxGridSite::DoStartDrag(TDragObject*& dragObject) {
  GridView()->Controller()->BeforeStartDrag();
  TcxControl::DoStartDrag(dragObject);
  GridView()->Controller()->StartDrag(dragObject);
}

void TcxGridSite::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  TcxControl::DragOver(source, x, y, state, accept);
  GridView()->Controller()->DragOver(source, x, y, state, accept);
}

void TcxGridSite::DoEndDrag(TObject* target, Integer x, Integer y) {
  GridView()->Controller()->EndDrag(target, x, y);
  TcxControl::DoEndDrag(target, x, y);
}

void TcxGridSite::DragImagesExtent(TSize& size) { GridView()->Controller()->GetDragImagesSize(size); }

void TcxGridSite::DrawDragImage(TcxCanvas* canvas, const TRect& r) { GridView()->Controller()->PaintDragImage(canvas, r); }

bool TcxGridSite::UsesDragImages() { return GridView()->Controller() && GridView()->Controller()->UsesDragImages(); }

bool TcxGridSite::MayStartDrag(Integer x, Integer y) {
  // The controller is asked only after the base class has agreed.
  return TcxControl::MayStartDrag(x, y) && GridView()->Controller()->CanDrag(x, y);
}

// Before another view's site takes the focus, the controller of the view that has it now gets
// BeforeFocusLeave, while its own window still holds the focus. That call can run code that
// destroys this site, so the guard is checked before the focus moves.
void TcxGridSite::SetFocus() {
  TcxObjectLinkGuard link(this);
  TcxCustomGridView* view = GridView();
  if (!view->IsFocused() && view->Control())
    if (TcxCustomGridView* focused = view->Control()->FocusedView())
      if (focused->Controller()) focused->Controller()->BeforeFocusLeave();
  if (link.Alive()) TcxControl::SetFocus();
}

void TcxGridSite::Paint() {
  TcxControl::Paint();
  if (Left() == kParkedLeft) return;
  if (TcxCustomGridPainter* painter = GridView()->Painter()) painter->Paint();
}

// The drag images lie on the screen over the site: they are put away before it paints and drawn
// again only once its new pixels are on the screen, which is after the paint message.
void TcxGridSite::WMPaint(TMessage& m) {
  TcxObjectLinkGuard link(this);
  // Paint messages can nest. The old value is kept so that the outermost one alone calls
  // AfterPaint, and an exception restores the flag but skips that call.
  const bool was = inPaintMessage_;
  inPaintMessage_ = true;
  try {
    TcxControl::WMPaint(m);
  } catch (...) {
    if (link.Alive()) inPaintMessage_ = was;
    throw;
  }
  if (!link.Alive()) return;
  // Must come before AfterPaint, which returns at once while the site still reports a paint
  // message.
  inPaintMessage_ = was;
  if (!was && GridView()->Controller()) GridView()->Controller()->AfterPaint();
}

void TcxGridSite::SetParent(TWinControl* parent) {
  TWinControl* oldParent = Parent();
  // Only a site that holds the input focus hands it to its old parent: the view being the
  // grid's focused view is not enough (the focus may be elsewhere on the form).
  bool wasFocused = GridView()->IsFocused() && HandleAllocated() && Focused();
  TcxControl::SetParent(parent);
  if (parent) {
    if (TcxCustomGrid* grid = Container()) LookAndFeel()->AttachToMaster(grid->LookAndFeel());
    // The Tab key stops at a site of the top level only; focus changes set this again through
    // SetSiteTabStop.
    if (GridView()->Level()) GridView()->SetSiteTabStop(GridView()->Level()->IsTop());
  } else if (oldParent && wasFocused) {
    // A parent that is being destroyed or cannot take the focus is passed over, since SetFocus on
    // such a control would fail.
    if (!oldParent->ComponentState().Contains(csDestroying) && oldParent->CanFocus()) oldParent->SetFocus();
  }
}

// ---- controller --------------------------------------------------------------------------------------------

TcxCustomGridController::TcxCustomGridController(TcxCustomGridView* gridView) : TcxGridViewHandler(gridView) {}

TcxCustomGridController::~TcxCustomGridController() {
  if (TcxCustomGridCustomizationForm* form = customizationForm_) {
    customizationForm_ = nullptr;  // nothing is switched or sent while the controller goes
    // Discard clears the form's pointer to this controller, so the form's destructor does not call
    // back into it.
    form->Discard();
  }
  // Stops the timer and the mouse tracking, which both refer to this controller, before the hint
  // window is freed.
  CancelHint();
  if (hintWindow_) hintWindow_->Free();
  delete designController_;
}

// Tells the mouse tracking whether the mouse is still where the hint applies. A view cell decides
// by its own hint area, otherwise the rectangle given to ShowHint counts, and if that is empty the
// whole client area of the site does.
bool TcxCustomGridController::PtInCaller(const TPoint& p) {
  if (auto* cell = dynamic_cast<TcxCustomGridViewCellViewInfo*>(hintCell_)) return cell->PtInHintArea(p);
  if (!hintAreaBounds_.IsEmpty()) return hintAreaBounds_.Contains(p);
  return Site() && Site()->ClientRect().Contains(p);
}

void TcxCustomGridController::AfterPaint() {
  if (Site() && Site()->InPaintMessage()) return;  // the site calls again when its pixels are out
  if (IsDragging() && DragAndDropObject()) DragAndDropObject()->UpdateDirty(false);
}

// The other half of AfterPaint: UpdateDirty(true) before the site paints, UpdateDirty(false) once
// its pixels are out.
void TcxCustomGridController::BeforePaint() {
  if (IsDragging() && DragAndDropObject()) DragAndDropObject()->UpdateDirty(true);
}

// The spot under the mouse can belong to another view, such as a detail shown inside this one. A
// hit test that names no view counts as this view's own.
bool TcxCustomGridController::IsOwnHitTest(TcxCustomGridHitTest* hitTest) {
  auto* viewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest);
  return !viewHitTest || viewHitTest->GridView() == GridView();
}

void TcxCustomGridController::FocusChanged(bool focused) {
  focusing_ = true;
  // Clears focusing_ even if the focus handling throws.
  Finally done{[&] { focusing_ = false; }};
  if (focused)
    DoFocusChanged(true);
  else
    FocusLost();
}

bool TcxCustomGridController::HandlesDesignTimeMouse(TcxCustomGridHitTest* hitTest) {
  return hitTest && hitTest->DragAndDropObjectClass() != nullptr;
}

void TcxCustomGridController::FocusLost() {
  BeforeFocusLeave();
  GridView()->SetSiteTabStop(false);
  // A view that is no longer visible gives up its site's parent once it loses the focus.
  // BeforeFocusLeave has run by then, with the site still in place.
  if (!GridView()->IsVisible() && Site() && Site()->Parent()) Site()->SetParent(nullptr);
}

void TcxCustomGridController::DoFocusChanged(bool focused) {
  TcxCustomGridView* view = GridView();
  view->SetSiteTabStop(true);
  // The site has to be showing before CanFocus below can be true.
  if (ViewInfo()) ViewInfo()->UpdateSiteVisibility(true);
  TcxCustomGrid* grid = view->Control();
  // The site takes the input focus just when it is already somewhere in the grid, so making a view
  // the focused one from code does not pull the focus away from another control on the form.
  if (grid && HoldsInputFocus(grid) && Site() && Site()->Parent() && Site()->CanFocus() && !Site()->Focused())
    Site()->SetFocus();
  // Passes the change up one level: the master view is told which of its details has the focus.
  if (focused && view->IsDetailView())
    if (TcxCustomGridView* master = view->MasterGridView())
      if (master->Controller()) master->Controller()->FocusDetail(view);
}

void TcxCustomGridController::CustomizationChanged() {
  // The form is shown or put away before the grid and the view are notified, so their handlers
  // find it in its new state.
  if (customization_) ShowCustomizationForm();
  else HideCustomizationForm();
  if (GridView()->Control()) GridView()->Control()->SendNotifications(gnkCustomization);
  GridView()->DoCustomization();
}

void TcxCustomGridController::ControlFocusChanged() {
  if (ViewInfo()) ViewInfo()->ControlFocusChanged();
}

TCursor TcxCustomGridController::GetCursor(Integer x, Integer y) {
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(x, y);
  return IsOwnHitTest(hitTest) ? hitTest->GetCursor() : crDefault;
}

// Prepares a drag from the cell under the point; false means the spot belongs to another view or
// has nothing to drag. The class is set before the object is asked for, and the object gets the
// hit test so it knows what is being dragged.
bool TcxCustomGridController::StartDragAndDrop(const TPoint& p) {
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(p);
  if (!IsOwnHitTest(hitTest)) return false;
  TcxDragAndDropObjectClass cls = hitTest->DragAndDropObjectClass();
  if (!cls) return false;
  CancelHint();
  Site()->SetDragOperationClass(cls);
  if (auto* object = dynamic_cast<TcxCustomGridDragAndDropObject*>(Site()->EnsureDragAndDropObject()))
    object->InitDrag(p, hitTest);
  return true;
}

// Needs a visible site, an active form (or an MDI child form in the active application) and the
// site's own window topmost at the mouse. An editor window lying over the site therefore gives
// false.
bool TcxCustomGridController::IsMouseOverSite() {
  TcxGridSite* site = Site();
  if (!site || !site->HandleAllocated() || !IsWindowVisible(site->Handle())) return false;
  TCustomForm* form = GetParentForm(site);
  bool active = form && (form->Active() || (Application->Active() && form->FormStyle() == fsMDIForm));
  if (!active) return false;
  POINT p;
  GetCursorPos(&p);
  return WindowFromPoint(p) == site->Handle();
}

void TcxCustomGridController::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Stays as it is until the next press, so later handling of the same click can still tell
  // whether it was a double one.
  isDblClick_ = shift.Contains(ssDouble);
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(x, y);
  if (hitTest && hitTest->ViewInfo()) hitTest->ViewInfo()->MouseDown(hitTest, button, shift);
}

void TcxCustomGridController::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(x, y);
  // A cell that holds the capture gets the moves even when the mouse has left it. It is handed the
  // hit test of the present spot, so it can tell where the mouse is.
  if (TcxCustomGridCellViewInfo* captured = MouseCaptureCell())
    captured->MouseMove(hitTest, shift);
  else if (hitTest && hitTest->ViewInfo())
    hitTest->ViewInfo()->MouseMove(hitTest, shift);
}

void TcxCustomGridController::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(x, y);
  // The release goes to the capturing cell, so a press that began there also ends there, wherever
  // the mouse is now.
  if (TcxCustomGridCellViewInfo* captured = MouseCaptureCell())
    captured->MouseUp(hitTest, button, shift);
  else if (hitTest && hitTest->ViewInfo())
    hitTest->ViewInfo()->MouseUp(hitTest, button, shift);
}

// A detail view hands the character to its master, which may use it. A view without a master
// leaves it to the normal handling.
bool TcxCustomGridController::ProcessDialogChar(Word charCode) {
  TcxCustomGridView* master = GridView()->MasterGridView();
  return master && master->Controller() && master->Controller()->ProcessDetailDialogChar(GridView(), charCode);
}

void TcxCustomGridController::WndProcHook(TMessage& m) {
  if (m.Msg == kCnSysChar && ProcessDialogChar(Word(LOWORD(m.WParam)))) m.Msg = 0;
}

void TcxCustomGridController::SetCustomization(bool v) {
  if (v == customization_) return;
  // Refuses to switch on for a pattern view or without a site window, which the form needs for its
  // place on the screen. Switching off has no such condition.
  if (v && (GridView()->IsPattern() || !Site() || !Site()->HandleAllocated())) return;
  // Set before the change is carried out, so a nested call with the same value returns at the
  // first test.
  customization_ = v;
  CustomizationChanged();
}

TClass TcxCustomGridController::GetCustomizationFormClass() { return TcxCustomGridCustomizationForm::StaticClass(); }

// The static_cast requires GetCustomizationFormClass to return a class derived from
// TcxCustomGridCustomizationForm.
void TcxCustomGridController::ShowCustomizationForm() {
  if (customizationForm_) return;
  auto* form = static_cast<TcxCustomGridCustomizationForm*>(GetCustomizationFormClass()->Create(this));
  customizationForm_ = form;
  form->Init();
  TRect bounds = customizationFormBounds_;
  if (bounds.IsEmpty()) {
    const TPoint corner = Site()->ClientToScreen(Site()->ClientRect().BottomRight());
    // With no remembered place the form is 180 by 300 and sits in the bottom right corner of the
    // site. For a corner at 1000, 800 that gives 820, 500 to 1000, 800 before the adjustment.
    bounds = TRect(corner.X - 180, corner.Y - 300, corner.X, corner.Y);
    AdjustCustomizationFormBounds(bounds);
  }
  form->SetBoundsRect(bounds);
  form->Show();
}

void TcxCustomGridController::HideCustomizationForm() {
  TcxCustomGridCustomizationForm* form = customizationForm_;
  if (!form || form->ComponentState().Contains(csDestroying)) return;
  customizationFormBounds_ = form->BoundsRect();
  // Cleared before Discard, so the form counts as gone for whatever runs while it is being freed.
  customizationForm_ = nullptr;
  form->Discard();
}

// Reached from the form's destructor, for instance after the user closed it. A form the controller
// no longer holds is ignored.
void TcxCustomGridController::CustomizationFormDestroying(TcxCustomGridCustomizationForm* form) {
  if (form != customizationForm_) return;
  // The next opening comes back where the user left the form.
  customizationFormBounds_ = form->BoundsRect();
  // Must be null before customization is switched off, or HideCustomizationForm would try to
  // discard the form that is already being destroyed.
  customizationForm_ = nullptr;
  SetCustomization(false);
}

void TcxCustomGridController::RefreshCustomizationForm() {
  if (customizationForm_) customizationForm_->RefreshData();
}

void TcxCustomGridController::UpdateCustomizationForm() {
  if (customizationForm_) customizationForm_->ReloadItems();
}

bool TcxCustomGridController::IsDragging() { return Site() && Site()->DragPhase() == dphActive; }

TcxDragAndDropObject* TcxCustomGridController::DragAndDropObject() {
  return Site() ? Site()->DragOperation() : nullptr;
}

// Null also when the capture belongs to something other than a cell; the mouse calls then go to
// the cell under the mouse.
TcxCustomGridCellViewInfo* TcxCustomGridController::MouseCaptureCell() {
  return Site() ? dynamic_cast<TcxCustomGridCellViewInfo*>(Site()->MouseCaptureHolder()) : nullptr;
}

void TcxCustomGridController::SetScrollBarInfo(TScrollBarKind kind, Integer min, Integer max, Integer step,
                                               Integer page, Integer pos, bool allowShow, bool allowHide) {
  // CanHScrollBarHide can overrule the caller for the horizontal bar; the vertical one passes
  // unchanged.
  if (kind == sbHorizontal && !CanHScrollBarHide()) allowHide = false;
  if (Site()) Site()->StoreScrollBarParams(kind, min, max, step, page, pos, allowShow, allowHide);
}

void TcxCustomGridController::RefreshScrollBars() {
  if (!Site()) return;
  // Marks resizes caused by the bars themselves, so that the site's HandleBoundsChange can put the
  // recalculation off. The flag is cleared even if the refresh throws.
  Site()->SetUpdatingScrollBars(true);
  Finally done{[site = Site()] { site->SetUpdatingScrollBars(false); }};
  Site()->RefreshScrollBars();
}

void TcxCustomGridController::NotifyDesignerModified() {
  if (Site()) Site()->NotifyDesignerModified();
}

TcxGridDesignController* TcxCustomGridController::GetDesignController() {
  if (!GridView()->ComponentState().Contains(csDesigning)) return nullptr;
  // Made on first use and at design time only; the destructor deletes it.
  if (!designController_) designController_ = new TcxGridDesignController(this);
  return designController_;
}

// ---- hints --------------------------------------------------------------------------------------------

void TcxCustomGridController::ShowHint(const TRect& hintAreaBounds, const TRect& textBounds,
                                       TcxCustomGridCellViewInfo* cell, TFont* font, bool isMultiLine,
                                       const String& text) {
  if (!IsMouseOverSite()) return;
  TClass hintClass = GetHintWindowClass();
  if (hintWindow_ && hintWindow_->ClassType() == hintClass && hintWindow_->HandleAllocated() &&
      IsWindowVisible(hintWindow_->Handle())) {
    // The same text at the same place leaves the visible hint alone, which avoids flicker when the
    // mouse moves within a cell.
    if (hintWindow_->Caption() == text && hintTextRect_ == textBounds) return;
    EndMouseTracking(this);
  }
  // The window is kept between hints and replaced just when another hint class is wanted.
  if (!hintWindow_ || hintWindow_->ClassType() != hintClass) {
    if (hintWindow_) hintWindow_->Free();
    hintWindow_ = static_cast<THintWindow*>(hintClass->Create(nullptr));
    hintWindow_->SetColor(Application->HintColor());
  }
  hintTextRect_ = textBounds;
  if (font) hintWindow_->Canvas()->Font()->Assign(font);
  if (font) hintWindow_->Font()->Assign(font);
  // Multi-line text wraps at the width of its cell area. Otherwise the width is so large that the
  // text is not wrapped.
  TRect r = hintWindow_->CalcHintRect(isMultiLine ? textBounds.Width() : 107374182, text);
  // The hint's own rectangle is 6 pixels narrower and 2 pixels lower than the window
  // calculation gives (width - 6, height - 2), placed at the text's screen position.
  r.Right -= 6;
  r.Bottom -= 2;
  TPoint origin = Site()->ClientToScreen(textBounds.TopLeft());
  // Moves the rectangle without resizing it: from 0, 0 to a text at screen position 300, 200 it
  // shifts by 300 and 200.
  r = ShiftedRect(r, origin.X - r.Left, origin.Y - r.Top);
  if (!hintWindow_->HandleAllocated()) hintWindow_->HandleNeeded();
  // The border offset (client origin minus position) from the window's styles: a window
  // that was just made has no size yet, so its client area cannot tell.
  RECT frame(0, 0, 0, 0);
  AdjustWindowRectEx(&frame, DWORD(GetWindowLong(hintWindow_->Handle(), GWL_STYLE)), FALSE,
                     DWORD(GetWindowLong(hintWindow_->Handle(), GWL_EXSTYLE)));
  // Adjusting an empty rectangle leaves the border widths as negative numbers at the left and top.
  // A border of 1 pixel gives frame.Left -1 and so dx 3.
  Integer dx = -frame.Left + 2, dy = -frame.Top + 2;
  r = GrowRect(r, dx, dy);
  FitRectIntoWorkArea(r, r.TopLeft());
  // The VCL hint window adds 4 pixels to the bottom in ActivateHint; taking them off first keeps
  // the height worked out above.
  r.Bottom -= 4;
  hintWindow_->ActivateHint(r, text);
  hintAreaBounds_ = hintAreaBounds;
  hintCell_ = cell;
  // PtInCaller goes by the area and the cell, so both are set before the tracking starts.
  BeginMouseTracking(Site(), hintAreaBounds_, this);
  if (!hintChecker_) {
    hintChecker_ = new TcxTimer(nullptr);
    hintChecker_->SetInterval(100);
    hintChecker_->SetOnTimer([this](TObject* sender) { HintCheckerTick(sender); });
  }
}

// Catches what mouse moves do not show, such as the form losing its activation or another window
// coming up under a resting mouse.
void TcxCustomGridController::HintCheckerTick(TObject*) {
  if (!IsMouseOverSite()) CancelHint();
}

// Can be called with no hint showing. It releases the hint's window handle but keeps the object,
// and ShowHint makes a new handle for the next hint.
void TcxCustomGridController::CancelHint() {
  FreeAndNil(hintChecker_);
  EndMouseTracking(this);
  hintCell_ = nullptr;
  hintAreaBounds_ = TRect();
  if (hintWindow_ && hintWindow_->HandleAllocated()) hintWindow_->ReleaseHandle();
}

}  // namespace korvan
