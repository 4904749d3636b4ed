// The custom popup window and the thread hooks that close shown popups.
#include <algorithm>
#include <functional>
#include <map>

#include "foundation/cxContainer.h"
#include "rtl/Finally.h"
#include "vcl/ControlMessages.h"

namespace korvan {

namespace {
// Popups in the order they were opened, the newest at the back. The hooks act only while this list
// is not empty, and loops that close newest first rely on the order. The pointers are plain, so a
// popup must leave the list before its memory goes; ClosePopup and the destructor see to that.
std::vector<TcxCustomPopupWindow*> gShownPopups;
HHOOK gCallWndHook = nullptr, gGetMessageHook = nullptr, gMouseHook = nullptr;
// True just while PopupsCheckMouseClick closes a popup; the WM_NCACTIVATE case reads it to decide
// whether any window's loss of activation is swallowed.
bool gPopupClosingByMouse = false;

bool IsShown(const TcxCustomPopupWindow* p) {
  return std::find(gShownPopups.begin(), gShownPopups.end(), p) != gShownPopups.end();
}

// A popup that is not listed is left alone, so the destructor can call this after ClosePopup has
// already removed it.
void RemoveShown(const TcxCustomPopupWindow* p) {
  auto it = std::find(gShownPopups.begin(), gShownPopups.end(), p);
  if (it != gShownPopups.end()) gShownPopups.erase(it);
}

// Gone, going, or freed while code under way holds it (itself or what encloses it).
bool Destroying(TComponent* c) { return !c || c->ComponentState().Contains(csDestroying) || c->IsFreed(); }
}  // namespace

const std::vector<TcxCustomPopupWindow*>& ShownPopups() { return gShownPopups; }

// The control is compared by address and not dereferenced; null gives false, as null is not put in
// the list.
bool IsVisiblePopup(TControl* control) {
  return std::find(gShownPopups.begin(), gShownPopups.end(), control) != gShownPopups.end();
}

// Posted rather than sent, so the popup closes when the message is dispatched and not inside the
// caller's handler. Without a window handle the request is dropped.
void PostPopupCloseRequest(TWinControl* control) {
  if (control && control->HandleAllocated()) PostMessage(control->Handle(), DXM_CLOSEPOPUPWINDOW, 0, 0);
}

// ---- window containment ----------------------------------------------------------------------

namespace {
// Searches nested child controls, at most 32 levels below the first call; anything deeper answers
// false.
bool IsWindowInControlTree(TWinControl* control, HWND wnd, int depth = 0) {
  if (depth > 32) return false;
  for (Integer i = 0; i < control->ControlCount(); ++i) {
    auto* c = dynamic_cast<TWinControl*>(control->Controls(i));
    if (!c || !c->HandleAllocated()) continue;
    // The recursion finds popups that belong to nested controls, while IsChild catches native
    // windows that have no control object of their own.
    if (c->Handle() == wnd || IsWindowInControlTree(c, wnd, depth + 1) || IsChild(c->Handle(), wnd)) return true;
  }
  // Popups opened from controls of this popup, and popups this control owns, count as
  // parts of it.
  if (auto* self = dynamic_cast<TcxCustomPopupWindow*>(control)) {
    // The deep test makes this work through a chain: if B was opened from a control in A, and C
    // from a control in B, a window in C counts as part of A.
    for (TcxCustomPopupWindow* p : gShownPopups)
      if (p != self && GetParentForm(p->OwnerControl()) == self && IsWindowOfControl(p, wnd, true)) return true;
  }
  for (TcxCustomPopupWindow* p : gShownPopups)
    if (p != control && p->OwnerControl() == control && IsWindowOfControl(p, wnd, true)) return true;
  return false;
}

bool IsClickInOwnerForm(TControl* control, HWND wnd) {
  if (!control) return false;
  TCustomForm* f = GetParentForm(control);
  if (!f || !f->HandleAllocated()) return false;
  return wnd == f->Handle() || IsChild(f->Handle(), wnd);
}
}  // namespace

// The control's own window is not inside itself. IsChild covers true descendants; the tree search
// is needed for popups, which are separate top-level windows that IsChild does not reach.
bool IsWindowInsideControl(TWinControl* control, HWND wnd) {
  if (!control || !wnd || !control->HandleAllocated() || wnd == control->Handle()) return false;
  return IsChild(control->Handle(), wnd) || IsWindowInControlTree(control, wnd);
}

// With deep false just the control's own window matches; with deep true its descendants and the
// popups opened from them match too.
bool IsWindowOfControl(TWinControl* control, HWND wnd, bool deep) {
  if (!control || !wnd || !control->HandleAllocated()) return false;
  return wnd == control->Handle() || (deep && IsWindowInsideControl(control, wnd));
}

// The first popup met on the way up ends the search, so for a popup opened from another popup the
// result is the control in that other popup, not the outermost owner. If the owner has no handle,
// or no popup is found, the window comes back unchanged.
HWND PopupOwnerWindowOf(HWND wnd) {
  for (HWND w = wnd; w; w = GetParent(w))
    if (auto* p = dynamic_cast<TcxCustomPopupWindow*>(FindControl(w))) {
      if (p->OwnerControl() && p->OwnerControl()->HandleAllocated()) return p->OwnerControl()->Handle();
      break;
    }
  return wnd;
}

// InstallPopupHooks points this at PopupOwnerWindowOf and RemovePopupHooks sets it back to null.
TcxWindowOwnerResolver WindowOwnerResolver = nullptr;

namespace {
// The nearest MDI child form among the window's parents, else its top ancestor.
HWND MdiChildOrRootOf(HWND wnd) {
  // Trails the loop by one step, because w is null when the walk ends and the last real window is
  // the one wanted.
  HWND root = wnd;
  for (HWND w = wnd; w; w = GetParent(w)) {
    if (auto* f = dynamic_cast<TCustomForm*>(FindControl(w)); f && f->FormStyle() == fsMDIChild) return w;
    root = w;
  }
  return root;
}
}  // namespace

bool ControlUnderCursorInActiveForm(TWinControl* control) {
  if (!Application->Active() || !control || !control->HandleAllocated() || !IsWindowVisible(control->Handle()))
    return false;
  TPoint p;
  ReadCursorPos(p);
  // The control itself must be the one under the cursor; a child control lying over it makes the
  // answer false.
  if (FindVCLWindow(p) != control) return false;
  HWND w = MdiChildOrRootOf(control->Handle());
  auto* form = dynamic_cast<TCustomForm*>(FindControl(w));
  if (!form || form->Active() || form->FormStyle() == fsMDIForm) return true;
  // An inactive form still counts when the first opened popup belongs to a control inside it,
  // because a popup that takes the focus takes the activation from that form.
  if (gShownPopups.empty()) return false;
  TWinControl* owner = gShownPopups.front()->OwnerControl();
  return owner && owner->HandleAllocated() && IsChild(w, owner->Handle());
}

// ---- popup window ----------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomPopupWindow)

TcxCustomPopupWindow::TcxCustomPopupWindow(TWinControl* ownerControl) : TcxPopupWindow(nullptr) {
  InitializeCxContainer();
  SetFormStyle(fsNormal);
  SetVisible(false);
  ownerControl_ = ownerControl;
  // The form sees keys before the focused child does, so HandleKeyDown gets Esc even when a
  // control inside the popup has the focus.
  SetKeyPreview(true);
}

// Built on first use. OnChanged is connected after the style is constructed, so construction does
// not call back into StyleChanged.
TcxContainerStyle* TcxCustomPopupWindow::Style() const {
  if (!style_) {
    auto* self = const_cast<TcxCustomPopupWindow*>(this);
    style_.reset(self->StyleClass()(self, false, nullptr, cssNormal));
    style_->OnChanged = [self](TObject*) { self->StyleChanged(); };
  }
  return style_.get();
}

TcxContainerViewInfo* TcxCustomPopupWindow::ViewInfo() const {
  if (!viewInfo_) viewInfo_.reset(TcxContainerViewInfo::CreateOfClass(const_cast<TcxCustomPopupWindow*>(this)->ViewInfoClass()));
  return viewInfo_.get();
}

// Leaving the list comes first, so that no hook meets a half-destroyed popup. The style's callback
// captures this object and is cut before the style goes.
TcxCustomPopupWindow::~TcxCustomPopupWindow() {
  RemoveShown(this);
  viewInfo_.reset();
  if (style_) style_->OnChanged = nullptr;
  style_.reset();
}

void TcxCustomPopupWindow::PrepareWindowParams(TCreateParams& params) {
  TcxPopupWindow::CreateParams(params);
  TCustomForm* form = ownerControl_ ? GetParentForm(ownerControl_) : nullptr;
  if (takesFocus_) {
    if (form) params.WndParent = form->Handle();
    params.Style = (params.Style & ~DWORD(WS_CHILD)) | WS_POPUP;
    // Topmost needs both the setting and an owner form that is itself topmost, or no form at all.
    if (topmostWithOwner_ && (!form || (GetWindowLong(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST)))
      params.ExStyle |= WS_EX_TOPMOST;
  } else {
    // A window that never activates: the keyboard stays with the active window.
    params.Style = (params.Style & ~DWORD(WS_CHILD | WS_CAPTION | WS_THICKFRAME)) | WS_POPUP;
    // With WS_EX_NOACTIVATE a mouse click does not activate the window either, and
    // WS_EX_TOOLWINDOW keeps it off the taskbar.
    params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    // A parent already chosen by the base class is kept; without an owner form the shared message
    // window stands in.
    if (!params.WndParent) params.WndParent = form ? form->Handle() : SharedMessageWindow()->Handle();
  }
  // Painting the frame and background then leaves the areas of child controls alone.
  params.Style |= WS_CLIPCHILDREN;
}

void TcxCustomPopupWindow::CreateHandleListed() {
  // The companions are made before the window exists, so that nothing is created while the
  // popup is being shown and activated.
  Style();
  ViewInfo();
  // The popup counts as shown while its window is created. The earlier state is remembered: a
  // shown popup whose window is recreated stays in the list, a hidden one is taken out again, also
  // when CreateWnd throws.
  bool listed = IsShown(this);
  if (!listed) gShownPopups.push_back(this);
  Finally unlist{[this, listed] {
    if (!listed) RemoveShown(this);
  }};
  TcxPopupWindow::CreateWnd();
}

void TcxCustomPopupWindow::ComputeViewInfo() {
  TcxContainerViewInfo* v = ViewInfo();
  // Extents 0 to 3 are left, top, right and bottom. For a 200 by 100 popup with a line width of 1
  // and extents of 2, the interior is (1, 1, 199, 99) and the client area (2, 2, 198, 98).
  v->OuterRect = TRect(0, 0, Width(), Height());
  Integer lw = FrameLineWidth(0);
  v->InteriorRect = GrowRect(v->OuterRect, -lw, -lw);
  v->ClientArea = TRect(FrameExtent(0), FrameExtent(1), Width() - FrameExtent(2), Height() - FrameExtent(3));
  v->FrameStyle = lw == 0 ? cbsNone : cbsSingle;
  v->FrameThickness = lw;
  v->FrameSides = cxBordersAll;
  v->FrameColor = FrameLineColor();
  v->SetFillColor(Style()->Color());
}

void TcxCustomPopupWindow::ClientAreaOfViewInfo(TRect& rect) {
  // Recomputed on each request, so that the result follows the present size and style.
  ComputeViewInfo();
  rect = ViewInfo()->ClientArea;
}

void TcxCustomPopupWindow::PaintViewInfo() {
  ComputeViewInfo();
  ViewInfo()->PaintTo(FormCanvas());
}

TRect TcxCustomPopupWindow::GetAnchorScreenBounds() {
  TRect r = AnchorBounds();
  // Anchor bounds are converted from the anchor parent's coordinates only when the owner is a
  // child window; otherwise they are returned as they are.
  if (ownerControl_ && ownerControl_->HandleAllocated() && HasChildWindowStyle(ownerControl_->Handle()) &&
      AnchorParent())
    r = TRect(AnchorParent()->ClientToScreen(r.TopLeft()), AnchorParent()->ClientToScreen(r.BottomRight()));
  return r;
}

// Cuts off what lies outside the monitor's work area and adjusts p to match. With a work area of
// 1920 by 1040 at the origin, a 300 by 200 popup at (-30, 900) becomes 270 by 140 at (0, 900).
void TcxCustomPopupWindow::FitToWorkArea(TPoint& p) {
  if (!ShrinksToWorkArea()) return;
  Integer w = Width(), h = Height();
  TRect r;
  MonitorWorkAreaAt(p, r);
  if (p.X < r.Left) {
    w -= r.Left - p.X;
    p.X = r.Left;
  }
  if (p.Y < r.Top) {
    h -= r.Top - p.Y;
    p.Y = r.Top;
  }
  if (r.Bottom - p.Y < h) h = r.Bottom - p.Y;
  SetWidth(std::min(r.Right - p.X, w));
  SetHeight(h);
  // The window may not accept the height asked for. At the top of the work area the difference
  // moves it down, so the bottom edge stays put: asked for 100 but given 80, it moves down by 20.
  if (Height() != h && p.Y == r.Top) p.Y += h - Height();
}

bool TcxCustomPopupWindow::OwnerIsShowing() {
  return ownerControl_ && ownerControl_->HandleAllocated() && IsWindowVisible(ownerControl_->Handle());
}

// Does nothing if the popup is already shown or freed, or if the owner is not visible. Each call
// that may run handlers is followed by a check of IsFreed, since the members must not be used
// further after that.
void TcxCustomPopupWindow::ShowPopup(TWinControl* focusControl) {
  if (IsShown(this) || IsFreed() || !OwnerIsShowing()) return;
  // Its handlers may free it, or what it belongs to, meanwhile.
  TInUse use(this);
  Style();
  ViewInfo();
  InitFont();
  SizeToContent();
  TPoint p = CalculatePlacement();
  FitToWorkArea(p);
  // Listed before the first handler runs, so that IsShown is already true in FireShowing and the
  // hooks watch the popup while its window appears.
  gShownPopups.push_back(this);
  FireShowing();
  if (IsFreed()) return;
  // The position was worked out before FireShowing, but the size is read now: a handler's change
  // of size is kept without placing the popup anew.
  SetBounds(p.X, p.Y, Width(), Height());
  Show();
  if (IsFreed()) return;
  // While open it has the keyboard: Alt+F4 and a close of a window of the program close it.
  if (HandleAllocated()) HoldKeyboard(Handle());
  if (takesFocus_) {
    TWinControl* target = this;
    // The given control gets the focus only if it can be focused and is a tab stop; otherwise the
    // first tab stop in the popup gets it, and failing that the popup window itself.
    if (focusControl) {
      if (focusControl->CanFocus() && focusControl->TabStop()) target = focusControl;
      else if (TWinControl* first = FindNextControl(nullptr, true, true, false)) target = first;
    }
    // Remembered so that Reshow and HandleReshowRequest can open the popup again with the same
    // target.
    focusTarget_ = target;
    if (target != this) {
      target->SetFocus();
    } else if (HandleAllocated()) {
      SetActiveWindow(Handle());
      ::korvan::SetFocus(Handle());
    }
  } else {
    // A non-activating popup hands the keyboard to the control it was given, if any.
    focusTarget_ = focusControl;
    if (focusControl && focusControl->CanFocus()) focusControl->SetFocus();
  }
  if (IsFreed()) return;
  TCustomForm* form = ownerControl_ ? GetParentForm(ownerControl_) : nullptr;
  bool topmost = !takesFocus_ || !form || (GetWindowLong(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Changes only the stacking order; SWP_NOACTIVATE keeps the focus set above from being
  // disturbed.
  SetWindowPos(Handle(), topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  // A result left from an earlier showing would otherwise end the loop below on its first pass.
  SetModalResult(mrNone);
  FireShowed();
  if (IsFreed() || !takesFocus_ || !runsModalLoop_) return;
  // The loop runs messages; a handler that frees the popup leaves it whole (in use) and ends
  // the loop.
  while (!IsFreed() && Visible() && !Application->Terminated()) {
    MSG msg;
    // Looks without removing first, so that other system keys such as Alt+Down stay queued for
    // HandleMessage. Alt alone, Alt+Enter and Alt+Space are taken out and dropped, which keeps
    // them from opening a menu.
    if (PeekMessage(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE) &&
        (msg.wParam == VK_RETURN || msg.wParam == VK_MENU || msg.wParam == VK_SPACE))
      PeekMessage(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE);
    // CloseQuery can refuse. The result is then reset, so the loop goes on and a later result can
    // try again.
    if (ModalResult() != mrNone) {
      if (CloseQuery() && !IsFreed()) FinishModal();
      else if (!IsFreed()) SetModalResult(mrNone);
    }
    // HandleMessage may wait for the next message, so a popup that has just closed must leave the
    // loop before it.
    if (IsFreed() || !Visible()) break;
    Application->HandleMessage();
  }
}

void TcxCustomPopupWindow::CMShowingChanged(TMessage& m) {
  if (takesFocus_ || !Showing() || !HandleAllocated()) {
    TcxPopupWindow::CMShowingChanged(m);
    return;
  }
  // A popup that does not take the focus appears without activation or focus change.
  DoShow();
  ShowWindow(Handle(), SW_SHOWNOACTIVATE);
}

void TcxCustomPopupWindow::ClosePopup() {
  if (!IsShown(this)) return;
  // Removed before any handler runs: a nested ClosePopup from a handler returns at once, and the
  // hooks no longer count this popup as shown.
  RemoveShown(this);
  // Freed (or what it belongs to): it goes out of sight and tells no one.
  if (IsFreed()) {
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
    return;
  }
  TInUse use(this);
  FireClosing();
  if (IsFreed()) return;
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  Hide();
  if (IsFreed()) return;
  FireClosed();
  if (IsFreed() || !HandleAllocated()) return;
  // A capture still held by the hidden popup or one of its children would keep drawing mouse
  // messages to it.
  HWND cap = GetCapture();
  if (cap && (cap == Handle() || IsChild(Handle(), cap))) ReleaseCapture();
}

void TcxCustomPopupWindow::VisibilityChanged() {
  TcxPopupWindow::VisibilityChanged();
  if (!takesFocus_ || !ownerControl_ || !ownerControl_->HandleAllocated() || Visible()) return;
  TCustomForm* form = GetParentForm(ownerControl_);
  if (!form || !form->HandleAllocated() || form->ComponentState().Contains(csDesigning)) return;
  // The focus returns to the owner unless it already went elsewhere inside its form, or another
  // program has the keyboard now (closed as the program stopped being active: taking the focus
  // would make it active again and take the keyboard back from that program).
  if (!GetForegroundWindow()) return;
  HWND f = GetFocus();
  // Focus on the form's own window does not count as elsewhere, so the owner control still gets
  // it; focus on another control of the form is left there.
  bool elsewhere = f && f != form->Handle() && IsChild(form->Handle(), f);
  if (!elsewhere && ownerControl_->CanFocus()) ownerControl_->SetFocus();
}

void TcxCustomPopupWindow::HandleDeactivate() {
  TForm::Deactivate();
  // While a hook closes the popup, the deactivation this causes must not close others as well.
  if (closingByHook_ || IsFreed()) return;
  // The activation went to a shown popup (one opened from this popup): the popups below it
  // stay open, this one included.
  if (!gShownPopups.empty()) {
    HWND active = GetActiveWindow();
    // Runs from the newest down and stops at the popup that is now active. With A, B and C opened
    // in that order and B active, C closes while A and B stay.
    for (Integer i = Integer(gShownPopups.size()) - 1; i >= 0; --i) {
      // Handlers run by ClosePopup may take several popups off the list, so the index can lie past
      // its end.
      if (i >= Integer(gShownPopups.size())) continue;
      TcxCustomPopupWindow* p = gShownPopups[size_t(i)];
      if (p->HandleAllocated() && active == p->Handle()) return;
      if (p->HandleAllocated() && IsWindowEnabled(p->Handle())) p->ClosePopup();
    }
  }
  if (!IsFreed() && !gShownPopups.empty()) ClosePopup();
}

void TcxCustomPopupWindow::HandleKeyDown(Word& key, TShiftState shift) {
  // Esc only ends a mouse capture here; otherwise the form handles it (drop-down editors close
  // themselves on Esc through their own key handling).
  if (IsShown(this) && key == VK_ESCAPE && HoldsCapture()) {
    ReleaseCapture();
    key = 0;
    return;
  }
  TcxPopupWindow::KeyDown(key, shift);
}

// The range covers Page Up, Page Down, End, Home and the four arrows. PopupGetMessageHook asks
// this for keys pressed with Alt, so Alt+Down and Alt+F4 get through.
bool TcxCustomPopupWindow::AcceptsSysKey(Word key) { return (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_F4; }

bool TcxCustomPopupWindow::HoldsCapture() { return HandleAllocated() && GetCapture() == Handle(); }

// A popup window takes the focus while it is shown (and only then), whether or not it is
// enabled: it stands alone, outside its owner's form.
bool TcxCustomPopupWindow::CanFocusPopup() { return Visible(); }

// Focus in a popup opened from this one counts as well, through IsWindowInsideControl. A popup
// that does not take the focus answers false.
bool TcxCustomPopupWindow::HasFocusInPopup() {
  if (!IsShown(this) || !takesFocus_ || !HandleAllocated()) return false;
  HWND f = GetFocus();
  return f && (f == Handle() || IsWindowInsideControl(this, f));
}

void TcxCustomPopupWindow::RecreateIfHandled() {
  if (HandleAllocated()) RecreateWnd();
}

// Goes through a full close and show, so the events fire again and the placement is worked out
// anew.
void TcxCustomPopupWindow::Reshow() {
  if (!IsShown(this)) return;
  ClosePopup();
  ShowPopup(focusTarget_);
}

void TcxCustomPopupWindow::SetTakesFocus(bool v) {
  if (v == takesFocus_) return;
  takesFocus_ = v;
  // The setting affects the window styles, which are fixed when the handle is created, so an
  // existing window has to be made again before it is reshown.
  RecreateIfHandled();
  Reshow();
}

void TcxCustomPopupWindow::SetTopmostWithOwner(bool v) {
  if (v == topmostWithOwner_) return;
  topmostWithOwner_ = v;
  RecreateIfHandled();
  Reshow();
}

void TcxCustomPopupWindow::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_ACTIVATEAPP: HandleActivateApp(m); return;
    case WM_ERASEBKGND: HandleEraseBackground(m); return;
    case DXM_CLOSEPOPUPWINDOW: HandleCloseRequest(); return;
    case WM_NATIVECLOSE:
      if (IsShown(this)) NativeClose();
      else TcxPopupWindow::WndProc(m);
      return;
    case DXM_SHOWPOPUPWINDOW: HandleReshowRequest(); return;
    default: TcxPopupWindow::WndProc(m);
  }
}

// The popup base closes on application deactivation; here the hooks close popups instead.
void TcxCustomPopupWindow::HandleActivateApp(TMessage& m) { TForm::WndProc(m); }

void TcxCustomPopupWindow::HandleEraseBackground(TMessage& m) {
  // Answering 1 reports the background as erased, so nothing is filled in before painting.
  if (ErasesBackground()) TcxPopupWindow::WndProc(m);
  else m.Result = 1;
}

// A hook asks the popup to close: the owner control gets the focus back.
void TcxCustomPopupWindow::HandleCloseRequest() {
  closingByHook_ = true;
  {
    // Cleared even when closing throws; a flag left on would make HandleDeactivate ignore later
    // deactivations.
    Finally clear{[this] { closingByHook_ = false; }};
    ClosePopup();
  }
  if (!IsFreed() && !korvan::Destroying(ownerControl_) && ownerControl_->HandleAllocated() && ownerControl_->CanFocus()) ownerControl_->SetFocus();
}

void TcxCustomPopupWindow::HandleReshowRequest() { ShowPopup(focusTarget_); }

// ---- hooks -----------------------------------------------------------------------------------

namespace {
// Maps a window to its own procedure for as long as SwallowOneMessage stands in for it.
std::map<HWND, WNDPROC> gSwallowing;

// Puts the window's own procedure back before answering, so that only one message is lost.
LRESULT SwallowOneMessage(HWND wnd, UINT, WPARAM, LPARAM) {
  auto it = gSwallowing.find(wnd);
  if (it != gSwallowing.end()) {
    SetWindowLongPtr(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second));
    gSwallowing.erase(it);
  }
  return 1;
}

// The next message the window receives is answered 1 without processing.
void SwallowNextMessage(HWND wnd) {
  // A second swap would record SwallowOneMessage as the window's own procedure and lose the real
  // one.
  if (gSwallowing.count(wnd)) return;
  auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(wnd, GWLP_WNDPROC));
  if (!old) return;
  gSwallowing[wnd] = old;
  SetWindowLongPtr(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwallowOneMessage));
}


// Sees messages sent to windows of the hooked thread before their procedures do. Closing a popup
// runs handlers that can change the list, so the loops below stop, recheck or start again after a
// close.
void HandleCallWndProc(const CWPSTRUCT& c) {
  HWND target = c.hwnd;
  switch (c.message) {
    case WM_DESTROY:
      for (TcxCustomPopupWindow* p : gShownPopups)
        if (!Destroying(p) && p->HandleAllocated() && p->Handle() == target) {
          p->Close();
          break;
        }
      break;
    case WM_CLOSE:
      for (TcxCustomPopupWindow* p : std::vector<TcxCustomPopupWindow*>(gShownPopups)) {
        if (Destroying(p) || !IsShown(p)) continue;
        if (p->HandleAllocated() && p->Handle() == target) {
          TInUse use(p);
          TWinControl* owner = p->OwnerControl();
          if (p->CloseQuery() && !p->IsFreed()) p->ClosePopup();
          // A popup that takes the focus also receives the close meant for the program's window,
          // so the request is passed on to the owner's top-level window. If CloseQuery refused,
          // the popup is still listed and nothing is posted.
          if (!p->IsFreed() && !IsShown(p) && p->TakesFocus() && owner && !Destroying(owner) && owner->HandleAllocated())
            if (HWND top = TopLevelWindowOf(owner->Handle())) PostMessage(top, WM_CLOSE, 0, 0);
          break;
        }
        // The close went to some other window: a popup without the focus closes if that window is
        // its owner's form, or if no such form has a handle.
        if (!p->TakesFocus() && !Destroying(p->OwnerControl())) {
          TCustomForm* f = GetParentForm(p->OwnerControl());
          if (!f || !f->HandleAllocated() || f->Handle() == target) p->ClosePopup();
          break;
        }
      }
      break;
    case WM_SHOWWINDOW:
      if (c.wParam != 0) break;
      for (Integer i = Integer(gShownPopups.size()) - 1; i >= 0; --i) {
        TcxCustomPopupWindow* p = gShownPopups[size_t(i)];
        TWinControl* owner = p->OwnerControl();
        if (Destroying(p) || Destroying(owner) || !owner->HandleAllocated()) continue;
        if (owner->Handle() != target) continue;
        // Closes this popup and those opened after it, newest first. With A, B and C shown and B's
        // owner being hidden, C and B close and A stays.
        for (Integer j = Integer(gShownPopups.size()) - 1; j >= i; --j)
          if (j < Integer(gShownPopups.size())) gShownPopups[size_t(j)]->ClosePopup();
        break;
      }
      break;
    case WM_WINDOWPOSCHANGED:
      for (size_t i = 0; i < gShownPopups.size();) {
        TcxCustomPopupWindow* p = gShownPopups[i];
        TWinControl* owner = p->OwnerControl();
        if (!Destroying(p) && p->HandleAllocated() && !Destroying(owner) && owner->HandleAllocated() &&
            owner->Handle() == target && !IsWindowShown(owner)) {
          p->ClosePopup();
          // ClosePopup may have removed any number of entries, so the scan starts over.
          i = 0;
          continue;
        }
        ++i;
      }
      break;
    case WM_ACTIVATEAPP:
      if (c.wParam != 0) break;
      for (size_t i = 0; i < gShownPopups.size();) {
        TcxCustomPopupWindow* p = gShownPopups[i];
        TWinControl* owner = p->OwnerControl();
        // The owner form's caption may still be drawn active because its WM_NCACTIVATE was
        // swallowed. A posted message does not pass through this hook, so this one is not
        // swallowed in turn.
        if (TCustomForm* f = owner ? GetParentForm(owner) : nullptr)
          if (f->HandleAllocated()) PostMessage(f->Handle(), WM_NCACTIVATE, FALSE, 0);
        bool activeFocusPopup = p->TakesFocus() && p->HandleAllocated() && GetActiveWindow() == p->Handle();
        if (!activeFocusPopup && p->HandleAllocated() && IsWindowEnabled(p->Handle())) {
          // Handlers run by ClosePopup may free the owner, so it is reached afterwards through a
          // weak reference.
          TWeakRef<TWinControl> o(owner);
          p->ClosePopup();
          if (auto* c2 = dynamic_cast<TcxContainer*>(o.Get()); c2 && !c2->IsFreed()) c2->NotifyFocusChanged();
          i = 0;
          continue;
        }
        ++i;
      }
      break;
    case WM_NCACTIVATE:
      if (c.wParam != 0) break;
      if (gPopupClosingByMouse) {
        SwallowNextMessage(target);
        break;
      }
      for (TcxCustomPopupWindow* p : gShownPopups) {
        if (Destroying(p) || !p->OwnerControl()) continue;
        TCustomForm* f = GetParentForm(p->OwnerControl());
        if (f && f->HandleAllocated() && f->Handle() == target) {
          // Keeps the owner's form from redrawing its caption as inactive when the activation
          // moves to the popup.
          SwallowNextMessage(target);
          break;
        }
      }
      break;
    default: break;
  }
}

LRESULT PopupCallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
  if (!gShownPopups.empty() && code == 0 && lParam) HandleCallWndProc(*reinterpret_cast<CWPSTRUCT*>(lParam));
  return CallNextHookEx(gCallWndHook, code, wParam, lParam);
}

LRESULT PopupGetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  // Acts only when a message is really taken from the queue; the look without removal in
  // ShowPopup's loop passes untouched.
  if (!gShownPopups.empty() && code == 0 && wParam == PM_REMOVE && lParam) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (msg->message == WM_SYSKEYDOWN) {
      TcxCustomPopupWindow* t = gShownPopups.back();
      // This hook can change a message but not withhold it, so an unwanted key becomes WM_NULL:
      // Alt+F is dropped, Alt+Down is kept. A newest popup that runs its own modal loop is exempt.
      if (!(t->TakesFocus() && t->RunsModalLoop()) && !t->AcceptsSysKey(Word(msg->wParam))) msg->message = WM_NULL;
    }
  }
  return CallNextHookEx(gGetMessageHook, code, wParam, lParam);
}

// Closes the popups that a click in their owner's form dismisses. False means that the click
// itself must be dropped.
bool PopupsCheckMouseClick(HWND wnd, UINT msg, const POINT& pt) {
  bool result = true;
  for (size_t i = 0; i < gShownPopups.size();) {
    TcxCustomPopupWindow* q = gShownPopups[i];
    // A popup that takes the focus but is not active is passed over.
    if (q->TakesFocus() && !q->Active()) {
      ++i;
      continue;
    }
    if (IsWindowOfControl(q, wnd, true)) {
      ++i;
      continue;
    }
    TWinControl* owner = q->OwnerControl();
    TCustomForm* f = owner ? GetParentForm(owner) : nullptr;
    auto* fp = dynamic_cast<TcxCustomPopupWindow*>(f);
    if (IsClickInOwnerForm(owner, wnd) || (fp && !IsWindowShown(fp))) {
      bool ownerArea = false;
      if (owner && IsWindowOfControl(owner, wnd, true) && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)) {
        TRect a = q->GetAnchorScreenBounds();
        if (a.Contains(TPoint(pt.X, pt.Y))) {
          ownerArea = true;
          // Set before ClosePopup, so that the handlers it runs can already tell that the owner's
          // own click closed the popup.
          if (q->OwnerHandlesClick(msg, CurrentShiftState(), pt.X, pt.Y)) q->SetClosedByOwnerClick(true);
        }
      }
      // The cleanup below still writes to q after its handlers have run, so it must stay whole
      // until then.
      TInUse use(q);
      // The owner is no part of the popup everywhere: it is followed by a weak reference.
      TWeakRef<TWinControl> os(owner);
      gPopupClosingByMouse = true;
      q->SetClosingByHook(true);
      {
        Finally clear{[q] {
          gPopupClosingByMouse = false;
          q->SetClosingByHook(false);
        }};
        q->ClosePopup();
      }
      // The click was on the anchor, and closing has freed or hidden the owner, so there is
      // nothing left for it to act on.
      if (ownerArea && (!os || Destroying(os.Get()) || !os->Visible())) result = false;
      i = 0;
      continue;
    }
    ++i;
  }
  return result;
}

LRESULT PopupMouseHook(int code, WPARAM wParam, LPARAM lParam) {
  if (!gShownPopups.empty() && code == 0 && lParam) {
    // Button presses are checked, and right button releases too; moves, wheel turns and left
    // releases go straight on.
    switch (wParam) {
      case WM_NCLBUTTONDOWN:
      case WM_NCLBUTTONDBLCLK:
      case WM_NCRBUTTONDOWN:
      case WM_NCRBUTTONUP:
      case WM_NCRBUTTONDBLCLK:
      case WM_NCMBUTTONDOWN:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN: {
        auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
        // Returning 1 from a mouse hook discards the message, so the window under the cursor does
        // not receive it.
        if (!PopupsCheckMouseClick(mh->hwnd, UINT(wParam), mh->pt)) return 1;
        break;
      }
      default: break;
    }
  }
  return CallNextHookEx(gMouseHook, code, wParam, lParam);
}
}  // namespace

namespace cxcontainer_internal {
void InstallPopupHooks() {
  WindowOwnerResolver = &PopupOwnerWindowOf;
  // The hooks cover just the calling thread, so this must run on the thread that owns the popup
  // windows.
  DWORD thread = GetCurrentThreadId();
  gCallWndHook = SetWindowsHookEx(WH_CALLWNDPROC, &PopupCallWndProcHook, nullptr, thread);
  gGetMessageHook = SetWindowsHookEx(WH_GETMESSAGE, &PopupGetMessageHook, nullptr, thread);
  gMouseHook = SetWindowsHookEx(WH_MOUSE, &PopupMouseHook, nullptr, thread);
}

void RemovePopupHooks() {
  WindowOwnerResolver = nullptr;
  for (HHOOK* h : {&gMouseHook, &gGetMessageHook, &gCallWndHook})
    if (*h) {
      UnhookWindowsHookEx(*h);
      *h = nullptr;
    }
  // Forgets the popups without closing them: no closing events fire, and a later ClosePopup on one
  // of them returns at once.
  gShownPopups.clear();
}
}  // namespace cxcontainer_internal

}  // namespace korvan
