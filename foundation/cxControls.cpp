// TcxControl: construction and teardown, painting, the guarded window procedure, mouse,
// keyboard, context menus and cursors; TcxControlChildComponent.
#include "foundation/cxControls.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/cxControlsInternal.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {
// Runs the base behaviour of a custom control by turning window messages into overridable hooks
// and keeping focus, capture, cursor and drag state in step around them. A message enters
// ProcessWindowMessage, goes through the framework's window procedure and comes back through the
// Handle methods; work that must follow the framework's own runs as the call unwinds. Handlers may
// free the control, so methods that go on after calling them hold a TcxObjectLinkGuard and stop
// once it reads dead. Press, move and release share dragPhase_, downPoint_ and the capture: a
// press can make a drag pending, a move past the threshold activates it, a release or cancel
// completes it.
PTypeInfo BorderStyleType() { return EnumTypeInfo("TcxControlBorderStyle", {"cxcbsNone", "cxcbsDefault"}); }

}  // namespace

// PopupMenu is published as a plain TComponent because a menu may be a framework menu or a
// component offering IcxPopupMenu; SetPopupMenu does the narrowing. The BorderStyle default has to
// match the initial value of borderStyle_, or a form file would lose the setting.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxControl) {
  p.Enum("BorderStyle", &TcxControl::BorderStyle, &TcxControl::SetBorderStyle, BorderStyleType())
      .Default(cxcbsDefault);
  p.Object("LookAndFeel", &TcxControl::LookAndFeel, &TcxControl::SetLookAndFeel, TcxLookAndFeel::StaticClass());
  p.Object("PopupMenu", &TcxControl::PopupMenu, &TcxControl::SetPopupMenu, TComponent::StaticClass());
}

// ---- construction and teardown -------------------------------------------------------------

TcxControl::TcxControl(TComponent* owner) : TCustomControl(owner) {
  // Wraps the framework's canvas instead of making a second one, so whatever device context
  // PaintWindow attaches there is also what paintCanvas_ draws on.
  paintCanvas_ = MakeOwned<TcxCanvas>(TCustomControl::Canvas());
  standardCursor_ = Cursor();
  lookAndFeel_ = MakeOwned<TcxLookAndFeel>(this);
  lookAndFeel_->OnLookAndFeelChanged = [this](TcxLookAndFeel* sender, const TcxLookAndFeelValues& changed) {
    LookAndFeelUpdated(sender, changed);
  };
  scrollBars_ = ssBoth;
  CreateScrollParts();
  // A virtual call in a constructor reaches this class's MayFocus, which answers true; a
  // descendant that overrides it has to set TabStop itself.
  SetTabStop(MayFocus());
  // Recorded to match the value set next, so the first WM_PAINT does not report a parent
  // background change.
  knownParentBackground_ = true;
  SetParentBackground(true);
}

// The destroying state comes first so that code called during teardown can test for it. Drags end
// while the canvases and the drag image list still exist, and the object links are cleared last.
TcxControl::~TcxControl() {
  EnterDestroyingState();
  TDragManager& drag = TDragManager::Instance();
  if (drag.Active() && drag.DragControl() == this) drag.Finish(false);
  if (dragOperation_) {
    // Freed in the middle of its drag: the screen gets its cursor back.
    if (dragPhase_ == dphActive && Screen) Screen->SetCursor(cursorBeforeDrag_);
    dragOperation_->Free();
    dragOperation_ = nullptr;
  }
  DestroyScrollParts();
  fontListeners_.clear();
  measuringCanvas_.reset();
  paintCanvas_.reset();
  lookAndFeel_.reset();
  dragImageList_.reset();
  ClearObjectLinksTo(this);
}

// Sets the state before the inherited work, so handlers run from there already see
// IsBeingDestroyed.
void TcxControl::BeforeDestruction() {
  EnterDestroyingState();
  TCustomControl::BeforeDestruction();
}

// Guards held by methods still on the call stack read dead from here on, even though the memory
// may be released later.
void TcxControl::Withdraw() {
  TCustomControl::Withdraw();
  ClearObjectLinksTo(this);
}

bool TcxControl::IsBeingDestroyed() const { return ComponentState().Contains(csDestroying); }

// Reached from both BeforeDestruction and the destructor; the test keeps Destroying from running
// twice.
void TcxControl::EnterDestroyingState() {
  if (!IsBeingDestroyed()) Destroying();
}

// Text can be measured before the window exists: a screen canvas is made on demand and dropped at
// the first call after the handle is there. Callers should ask again each time and not keep the
// pointer, since that switch frees the measuring canvas.
TcxCanvas* TcxControl::CanvasForDrawing() {
  if (HandleAllocated()) {
    measuringCanvas_.reset();
    return paintCanvas_.get();
  }
  if (!measuringCanvas_) measuringCanvas_ = MakeOwned<TcxScreenCanvas>();
  return measuringCanvas_.get();
}

void TcxControl::PrepareWindowParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // Keeps the control's own painting out of the area of its child windows, such as the scroll bars
  // and the size grip.
  params.Style |= WS_CLIPCHILDREN;
}

void TcxControl::CreateWindow() {
  windowBeingCreated_ = true;
  // Resets the flag even when window creation throws.
  Finally reset{[this] { windowBeingCreated_ = false; }};
  // The drag-image style needs the descendant's answer, which the constructor cannot ask.
  if (UsesDragImages()) ControlStyle() += csDisplayDragImage;
  TCustomControl::CreateWnd();
  // The scroll parts are brought up to date before they are parented, and both steps wait until
  // the control has its window.
  SyncScrollPartsExistence();
  ParentInternalControls();
}

void TcxControl::DestroyWnd() {
  // A click begun in the old window must not be completed by a button release in a recreated one.
  ControlState() -= csClicked;
  TCustomControl::DestroyWnd();
}

// ---- properties ----------------------------------------------------------------------------

void TcxControl::SetBorderStyle(TcxControlBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  // The style decides FrameWidth, so the content area and the scroll bars have to be laid out
  // again before repainting.
  HandleBoundsChange();
  Invalidate();
}

void TcxControl::SetPopupMenu(TComponent* v) {
  // A component that is neither kind of menu counts as null, so assigning one clears the current
  // menu.
  if (v && !dynamic_cast<TPopupMenu*>(v) && !dynamic_cast<IcxPopupMenu*>(v)) v = nullptr;
  if (v == popupMenu_) return;
  // The free notification follows the pointer: dropped for the old menu, requested for the new
  // one. HandleComponentNotification relies on it to null popupMenu_ when the menu is freed first.
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = v;
  if (popupMenu_) popupMenu_->FreeNotification(this);
  // A plain popup menu is also the framework's, whose shortcuts fire while a child control
  // has the focus.
  TCustomControl::SetPopupMenu(PlainPopupMenu());
}

void TcxControl::HandleComponentNotification(TComponent* c, TOperation op) {
  TCustomControl::Notification(c, op);
  if (op == opRemove && c == popupMenu_) popupMenu_ = nullptr;
}

void TcxControl::SetMouseCaptureHolder(TObject* holder) {
  if (holder == captureHolder_) return;
  // The old holder is told while captureHolder_ still names it. Holders without the interface are
  // replaced silently, and a null holder simply fails the cast.
  if (auto* old = dynamic_cast<IcxMouseCaptureObject*>(captureHolder_)) old->DoCancelMode();
  captureHolder_ = holder;
  bool had = MouseCapture();
  SetMouseCapture(holder != nullptr);
  // Giving up the capture while a drag is only pending would leave that drag waiting for a move.
  // The cancel message leads to HandleCancelMode, which ends it as not accepted.
  if (had && !MouseCapture() && dragPhase_ == dphPending && HandleAllocated())
    SendMessage(Handle(), WM_CANCELMODE, 0, 0);
}

void TcxControl::AddFontListener(IcxFontListener* listener) { fontListeners_.push_back(listener); }

// Removes one entry per call, so a listener added twice needs two removals; an unknown listener is
// ignored.
void TcxControl::RemoveFontListener(IcxFontListener* listener) {
  auto it = std::find(fontListeners_.begin(), fontListeners_.end(), listener);
  if (it != fontListeners_.end()) fontListeners_.erase(it);
}

void TcxControl::NotifyDesignerModified() {
  if (!InDesignMode()) return;
  // A change made while the control or one of its parents is loading, writing or being destroyed
  // is not a user's edit and must not mark the form as modified.
  for (TControl* c = this; c; c = c->Parent()) {
    const auto& st = c->ComponentState();
    if (st.Contains(csLoading) || st.Contains(csWriting) || st.Contains(csDestroying)) return;
  }
  NotifyFormDesigner(this);
}

void TcxControl::InvalidateRegion(TcxRegion* region, bool erase) {
  if (HandleAllocated() && region && !region->IsEmpty()) InvalidateRgn(Handle(), region->Handle(), erase);
}

void TcxControl::InvalidateWithChildren() {
  if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TcxControl::ScrollClientArea(Integer dx, Integer dy, const TRect& r) {
  // The drag image is drawn over the window; left visible, its pixels would be scrolled along with
  // the content. The guard shows it again on every exit.
  HideVclDragImage();
  Finally show{[this] { ShowVclDragImage(); }};
  if (HandleAllocated()) ScrollWindowEx(Handle(), dx, dy, &r, &r, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
}

void TcxControl::PostMouseMove(const TPoint& p) {
  // Negative coordinates survive the packing: -1 becomes 0xFFFF, and MessagePoint reads it back
  // through SHORT as -1. The key flags are 0, so the posted move reports no button as held.
  if (HandleAllocated()) PostMessage(Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(WORD(p.X), WORD(p.Y)));
}

void TcxControl::PostMouseMoveAtCursor() {
  if (!HandleAllocated()) return;
  TPoint p;
  QueryCursorPos(p);
  PostMouseMove(ScreenToClient(p));
}

bool TcxControl::PopupMenuTakesShortCut(const TWMKey& message) {
  if (InDesignMode()) return false;
  // The nearest control's menu gets the key first, then those of its parents; parents that are not
  // a TcxControl are passed over.
  for (TControl* c = this; c; c = c->Parent())
    if (auto* cx = dynamic_cast<TcxControl*>(c); cx && MenuHandlesShortCut(cx->PopupMenu(), message)) return true;
  return false;
}

// ---- virtual operations --------------------------------------------------------------------

bool TcxControl::ShowPopupMenuAt(TComponent* menu, Integer x, Integer y) { return InvokePopupMenu(this, menu, x, y); }

bool TcxControl::FocusesOnClick() {
  return !InDesignMode() && clickFocuses_ && MayFocus() && CanFocus();
}

Integer TcxControl::FrameWidth() {
  if (borderStyle_ == cxcbsNone) return 0;
  TcxCustomLookAndFeelPainterClass painter = CurrentPainter();
  return painter ? painter->ControlBorderWidth() : 0;
}

void TcxControl::ControlBounds(TRect& r) {
  // Explicitly fixed bounds win, then the real client area; without a window the stored width and
  // height stand in.
  if (!fixedBounds_.IsEmpty()) r = fixedBounds_;
  else if (HandleAllocated()) r = ClientRect();
  else r = TRect(0, 0, Width(), Height());
}

// Takes the frame off each side and then the shown bars. With bounds of 200 by 100, a frame of 2
// and both bars 17 thick, the result is (2, 2, 181, 81).
void TcxControl::ContentBounds(TRect& r) {
  ControlBounds(r);
  Integer f = FrameWidth();
  r = TRect(r.Left + f, r.Top + f, r.Right - f, r.Bottom - f);
  if (IsHScrollBarShown()) r.Bottom -= hBar_->Height();
  if (IsVScrollBarShown()) r.Right -= vBar_->Width();
}

TcxCustomLookAndFeelPainterClass TcxControl::CurrentPainter() {
  TcxLookAndFeel* lf = LookAndFeelObject();
  return lf ? lf->EffectivePainter() : nullptr;
}

bool TcxControl::CanTakeFocus() {
  if (!CanFocus()) return false;
  TCustomForm* form = GetParentForm(this);
  // A control without a parent form needs only its own CanFocus; otherwise the form must also be
  // focusable, enabled and visible.
  return !form || (form->CanFocus() && form->Enabled() && form->Visible());
}

bool TcxControl::MayStartDrag(Integer x, Integer y) {
  return DragMode() == dmManual || IsWithinDragThreshold(x, y);
}

void TcxControl::CancelMouseOperation() {
  buttonHeld_ = false;
  SetMouseCaptureHolder(nullptr);
}

void TcxControl::EndMouseOperation() {
  // The end of a drag may run handlers that free the control.
  TcxObjectLinkGuard link(this);
  // Completed while the capture is still held; a control freed by a drop handler must not be
  // touched afterwards.
  CompleteDragAndDrop(true);
  if (link.Alive()) SetMouseCaptureHolder(nullptr);
}

void TcxControl::NotifyFocusChanged() {
  if (OnFocusChanged) OnFocusChanged(this);
}

void TcxControl::HandleFontChange() {
  // Works on a copy, because a listener may add or remove listeners from its FontChanged, which
  // would invalidate the iteration.
  std::vector<IcxFontListener*> listeners = fontListeners_;
  for (IcxFontListener* l : listeners) l->FontChanged(this, Font());
  Invalidate();
}

bool TcxControl::WantsDesignTimeMouse(Integer, Integer, TShiftState) { return dragPhase_ != dphNone || buttonHeld_; }

void TcxControl::NotifyMouseEnter(TControl* control) {
  if (OnMouseEnter) OnMouseEnter(control);
}

void TcxControl::NotifyMouseLeave(TControl* control) {
  if (OnMouseLeave) OnMouseLeave(control);
}

void TcxControl::AdoptChildComponent(TcxControlChildComponent* child) { child->BindControl(this); }

void TcxControl::ReleaseChildComponent(TcxControlChildComponent* child) { child->BindControl(nullptr); }

void TcxControl::HandleSystemMetricsChange() {
  if (!WantsScrollBars() || !hBar_ || !vBar_) return;
  Integer cy = GetSystemMetrics(SM_CYHSCROLL), cx = GetSystemMetrics(SM_CXVSCROLL);
  // Every non-client size calculation posts this check, so layout is redone only when a bar's
  // thickness really differs from the system's.
  if (hBar_->Height() != cy || vBar_->Width() != cx) {
    hBar_->SetHeight(cy);
    vBar_->SetWidth(cx);
    HandleBoundsChange();
  }
}

// ---- painting ------------------------------------------------------------------------------

void TcxControl::PaintWindow(HDC dc) {
  TCanvas* canvas = TCustomControl::Canvas();
  // Any device context the canvas obtained for itself is released before the caller's is attached.
  static_cast<TControlCanvas*>(canvas)->FreeHandle();
  canvas->Lock();
  Finally unlock{[canvas] {
    // Detaches the context, which belongs to the caller, before other users of the canvas can get
    // the lock.
    canvas->SetHandle(nullptr);
    canvas->Unlock();
  }};
  canvas->SetHandle(dc);
  PaintBorderAndContent();
}

// The border is drawn over the full bounds first; clipping to the content afterwards keeps Paint
// from drawing over the frame or the bars. Without a border no clip is set.
void TcxControl::PaintBorderAndContent() {
  if (borderStyle_ == cxcbsDefault) {
    TRect bounds, content;
    ControlBounds(bounds);
    if (TcxCustomLookAndFeelPainterClass painter = CurrentPainter()) painter->PaintControlBorder(paintCanvas_.get(), bounds);
    ContentBounds(content);
    paintCanvas_->IntersectClip(content);
  }
  Paint();
}

// ---- the window procedure ------------------------------------------------------------------

TPoint TcxControl::MessagePoint(const TMessage& m) {
  // A message carries 16-bit signed coordinates: x = 40000 would arrive as -25536. A width of
  // exactly 32768 still fits, its last pixel being 32767, hence the strict comparison.
  if (HandleAllocated() && (Width() > 32768 || Height() > 32768)) {
    TPoint p;
    QueryCursorPos(p);
    return ScreenToClient(p);
  }
  // The cast through SHORT keeps the sign, so a captured mouse left of the control gives -1 and
  // not 65535.
  return TPoint(SHORT(LOWORD(uintptr_t(m.LParam))), SHORT(HIWORD(uintptr_t(m.LParam))));
}

void TcxControl::ProcessWindowMessage(TMessage& m) {
  TcxObjectLinkGuard link(this);
  const Cardinal msg = m.Msg;
  // The message point, read before a handler may change the message.
  const TPoint point = MessagePoint(m);
  // Runs after the message was handled, on the early return and on an exception too. It uses the
  // saved msg and point, and does nothing if a handler freed the control.
  Finally post{[&] {
    if (!link.Alive()) return;
    switch (msg) {
      case WM_SETFOCUS:
      case WM_KILLFOCUS: NotifyFocusChanged(); break;
      case WM_PAINT:
        // A changed ParentBackground is noticed here, at the next paint, by comparing it with the
        // last known value.
        if (ParentBackground() != knownParentBackground_) {
          knownParentBackground_ = ParentBackground();
          ParentBackgroundToggled();
        }
        break;
      case WM_RBUTTONUP: rightButtonUpInProgress_ = false; break;
      // Comes after the normal handling of the press, so BeforeMouseDown can test the capture as
      // that handling left it.
      case WM_LBUTTONDOWN: BeforeMouseDown(mbLeft, point.X, point.Y); break;
      case WM_RBUTTONDOWN: BeforeMouseDown(mbRight, point.X, point.Y); break;
      case WM_MBUTTONDOWN: BeforeMouseDown(mbMiddle, point.X, point.Y); break;
      default: break;
    }
  }};
  if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && !TDragManager::Instance().Active()) {
    bool takeOver = InDesignMode() ? WantsDesignTimeMouse(point.X, point.Y, TShiftState{ssLeft})
                                   : DragMode() == dmAutomatic;
    // The press goes straight to Dispatch, past the framework's window procedure, which would
    // handle an automatic drag itself; here DetectDragStart decides later whether a drag begins.
    if (takeOver) {
      TControl* child = ControlAtPos(point, false);
      // A windowless child under the mouse keeps the normal route, since it gets its mouse
      // messages through this control's window procedure.
      if (!child || dynamic_cast<TWinControl*>(child)) {
        ControlState() += csLButtonDown;
        Finally clear{[&] {
          if (link.Alive()) ControlState() -= csLButtonDown;
        }};
        Dispatch(m);
        return;
      }
    }
  }
  // Stays set throughout the handling of the release, so code run from it, such as a context menu,
  // can tell; the exit block clears it.
  if (msg == WM_RBUTTONUP) rightButtonUpInProgress_ = true;
  TCustomControl::WndProc(m);
}

// The messages the framework has no entry for.
void TcxControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_NCCALCSIZE: HandleNonClientCalcSize(m); return;
    case CM_CXSYSTEMMETRICSCHANGED: HandleSystemMetricsChange(); return;
    case CM_DESIGNHITTEST: HandleDesignHitTest(m); return;
    case CN_BASE + WM_SYSKEYDOWN: HandleNotifySysKeyDown(m); return;
    default: TCustomControl::Dispatch(m);
  }
}

void TcxControl::HandleNonClientCalcSize(TMessage& m) {
  TCustomControl::Dispatch(m);
  // Posted rather than sent, so resizing the bars cannot happen inside the size calculation.
  if (HandleAllocated()) PostMessage(Handle(), CM_CXSYSTEMMETRICSCHANGED, 0, 0);
}

void TcxControl::HandleDesignHitTest(TMessage& m) {
  TCustomControl::Dispatch(m);
  // The hook is asked only if the framework declined the point; a result of 1 gives the mouse to
  // the control instead of the designer.
  if (m.Result == 0) {
    TPoint p = MessagePoint(m);
    m.Result = WantsDesignTimeMouse(p.X, p.Y, KeysToShiftState(Word(m.WParam))) ? 1 : 0;
  }
}

void TcxControl::HandleNotifySysKeyDown(TMessage& m) {
  TWMKey key{Word(m.WParam), m.LParam};
  if (PopupMenuTakesShortCut(key)) m.Result = 1;
  else TCustomControl::Dispatch(m);
}

void TcxControl::HandleCancelMode(TMessage& m) {
  TcxObjectLinkGuard link(this);
  TCustomControl::WMCancelMode(m);
  if (!link.Alive()) return;
  // The drag ends as not accepted before the capture goes; either step may run handlers, so the
  // link is tested after each.
  CompleteDragAndDrop(false);
  if (!link.Alive()) return;
  CancelMouseOperation();
}

void TcxControl::HandleEraseBackground(TMessage& m) {
  // Result 1 tells Windows the background is done. As ErasesBackground is false by default, Paint
  // has to cover the whole content itself.
  if (ErasesBackground()) TCustomControl::WMEraseBkgnd(m);
  else m.Result = 1;
}

void TcxControl::HandleGetDlgCode(TMessage& m) {
  LRESULT code = 0;
  if (wantedKeys_.Contains(wkAll)) code += DLGC_WANTALLKEYS;
  if (wantedKeys_.Contains(wkArrows)) code += DLGC_WANTARROWS;
  if (wantedKeys_.Contains(wkChars)) code += DLGC_WANTCHARS;
  // With Ctrl held, Tab is not claimed, which leaves Ctrl+Tab to dialog navigation. The flags are
  // separate bits, so adding them equals combining them.
  if (wantedKeys_.Contains(wkTab) && !IsCtrlDown()) code += DLGC_WANTTAB;
  m.Result = code;
}

void TcxControl::HandlePaintMessage(TMessage& m) {
  HideVclDragImage();
  Finally show{[this] { ShowVclDragImage(); }};
  TCustomControl::WMPaint(m);
}

void TcxControl::HandleSetCursor(TMessage& m) {
  if (InDesignMode() && dragPhase_ == dphNone && HandleAllocated()) {
    TPoint p;
    QueryCursorPos(p);
    p = ScreenToClient(p);
    // At design time the designer normally sets the cursor; the control shows its own only where
    // it would also take a left press.
    if (WantsDesignTimeMouse(p.X, p.Y, TShiftState{ssLeft})) {
      ::korvan::SetCursor(ScreenCursorHandle(GetCursorAt(p.X, p.Y)));
      m.Result = 1;
      return;
    }
  }
  TCustomControl::WMSetCursor(m);
}

void TcxControl::HandleColorChangedMessage(TMessage& m) {
  HandleColorChange();
  TCustomControl::CMColorChanged(m);
}

void TcxControl::HandleCursorChangedMessage(TMessage& m) {
  HandleCursorChange();
  TCustomControl::CMCursorChanged(m);
}

void TcxControl::HandleFontChangedMessage(TMessage& m) {
  TCustomControl::CMFontChanged(m);
  HandleFontChange();
}

void TcxControl::HandleMouseEnterMessage(TMessage& m) {
  // A null LParam means the control itself. A child's message names the child, and passing that on
  // lets each parent report the control really entered.
  TControl* control = m.LParam ? reinterpret_cast<TControl*>(m.LParam) : this;
  // The framework's part: the parent hears it too. The event itself is fired once, below.
  if (Parent()) Parent()->Perform(CM_MOUSEENTER, 0, reinterpret_cast<NativeInt>(control));
  NotifyMouseEnter(control);
}

void TcxControl::HandleMouseLeaveMessage(TMessage& m) {
  TControl* control = m.LParam ? reinterpret_cast<TControl*>(m.LParam) : this;
  if (Parent()) Parent()->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<NativeInt>(control));
  NotifyMouseLeave(control);
}

void TcxControl::HandleTextChangedMessage(TMessage& m) {
  TCustomControl::CMTextChanged(m);
  HandleTextChange();
}

void TcxControl::HandleVisibleChangedMessage(TMessage& m) {
  TCustomControl::CMVisibleChanged(m);
  HandleVisibilityChange();
}

void TcxControl::HandleNotifyKeyDown(TMessage& m) {
  TWMKey key{Word(m.WParam), m.LParam};
  // Menu shortcuts are tried first, even during a drag, so they are the one kind of key not
  // swallowed below.
  if (PopupMenuTakesShortCut(key)) {
    m.Result = 1;
    return;
  }
  if (dragPhase_ == dphNone) {
    TCustomControl::CNKeyDown(m);
    return;
  }
  // During a drag every key is swallowed; Esc comes back as a key down that cancels it.
  if (key.CharCode == VK_ESCAPE && HandleAllocated()) SendMessage(Handle(), WM_KEYDOWN, m.WParam, m.LParam);
  m.Result = 1;
}

void TcxControl::HandleResize() {
  TCustomControl::Resize();
  HandleBoundsChange();
}

// ---- mouse and keyboard --------------------------------------------------------------------

void TcxControl::BeforeMouseDown(TMouseButton button, Integer x, Integer y) {
  // DetectDragStart stands last because it runs a modal loop until the mouse leaves the threshold
  // square or the attempt ends; the cheap tests must pass first. Only 1, the mouse having left the
  // square, starts the drag.
  if (DragMode() == dmAutomatic && button == mbLeft && MouseCapture() &&
      (!InDesignMode() || AllowsDesignTimeDrag(x, y, TShiftState{})) && AllowsVclDragStart(x, y) &&
      DetectDragStart(Handle()) == 1)
    BeginDrag(true, -1);
  if (button == mbMiddle) RunPanningLoop();
}

void TcxControl::CorrectHugePoint(Integer& x, Integer& y) {
  // The 16-bit coordinates of a mouse message overflow beyond 32767: a control that large
  // takes the point from the cursor.
  if (HandleAllocated() && (Width() > 32768 || Height() > 32768)) {
    TPoint p;
    QueryCursorPos(p);
    p = ScreenToClient(p);
    x = p.X;
    y = p.Y;
  }
}

void TcxControl::HandleMouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  CorrectHugePoint(x, y);
  downPoint_ = TPoint(x, y);
  TcxObjectLinkGuard link(this);
  // Recorded on leaving by whichever path, because the capture may be released on the way; a click
  // refused for lack of focus therefore does not count as held.
  Finally held{[&] {
    if (link.Alive() && MouseCapture()) buttonHeld_ = true;
  }};
  if (FocusesOnClickAt(x, y) && !shift.Contains(ssDouble)) {
    // Focus handlers may move the control, for instance by scrolling its parent, while the mouse
    // stays put. If Left goes from 100 to 80, a client x of 30 becomes 50.
    TRect old = BoundsRect();
    SetFocus();
    if (!link.Alive()) return;
    TCustomForm* form = GetParentForm(this);
    // The form can already name this control as active while its window lacks the focus; the
    // direct call sets the window focus then.
    if (form && form->ActiveControl() == this && !HasFocus()) ::korvan::SetFocus(Handle());
    if (!HasFocus() && !ProcessesClickWithoutFocus()) {
      SetMouseCapture(false);
      return;
    }
    x += old.Left - Left();
    y += old.Top - Top();
  }
  // An object that starts immediately goes active on the press; others wait as pending until
  // HandleMouseMove sees the threshold crossed. A press that cannot start a drag ends one still
  // under way.
  if (button == mbLeft && !shift.Contains(ssDouble) && CanStartDragAndDrop(TPoint(x, y))) {
    TcxDragAndDropObject* object = EnsureDragAndDropObject();
    if (object->StartsImmediately()) BeginDragAndDropMode();
    else SetDragPhase(dphPending);
  } else {
    CompleteDragAndDrop(false);
  }
  if (!link.Alive()) return;
  PreviewMouseDown(button, shift, x, y);
  if (!link.Alive()) return;
  TCustomControl::MouseDown(button, shift, x, y);
}

void TcxControl::HandleMouseMove(TShiftState shift, Integer x, Integer y) {
  CorrectHugePoint(x, y);
  TcxObjectLinkGuard link(this);
  // SetCursor can bring a cursor-changed message, whose hook copies Cursor into standardCursor_.
  // Restoring the value keeps a temporary hover cursor from becoming the standard one.
  TCursor keep = standardCursor_;
  SetCursor(GetCursorAt(x, y));
  standardCursor_ = keep;
  TCustomControl::MouseMove(shift, x, y);
  if (!link.Alive()) return;
  // The move that activates the drag is also its first tracked move, since the next test sees the
  // new phase.
  if (dragPhase_ == dphPending && !IsWithinDragThreshold(x, y)) BeginDragAndDropMode();
  if (dragPhase_ == dphActive) {
    bool accepted = false;
    TrackDragAndDrop(TPoint(x, y), accepted);
  }
}

void TcxControl::HandleMouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  CorrectHugePoint(x, y);
  TcxObjectLinkGuard link(this);
  // Cleared before the drag ends, so handlers run from there already see the button as released.
  buttonHeld_ = false;
  EndMouseOperation();
  if (!link.Alive()) return;
  TCustomControl::MouseUp(button, shift, x, y);
}

void TcxControl::HandleKeyDown(Word& key, TShiftState shift) {
  if (key == VK_ESCAPE) {
    TcxObjectLinkGuard link(this);
    // Esc cancels a drag but still reaches the normal key handling if the control survives.
    CompleteDragAndDrop(false);
    if (!link.Alive()) return;
  }
  TCustomControl::KeyDown(key, shift);
}

// ---- context menus -------------------------------------------------------------------------

void TcxControl::HandleContextMenuMessage(TMessage& m) {
  // A nonzero result means the request was already answered.
  if (m.Result != 0) return;
  if (InDesignMode()) {
    TCustomControl::WMContextMenu(m);
    return;
  }
  TPoint screen(SHORT(LOWORD(uintptr_t(m.LParam))), SHORT(HIWORD(uintptr_t(m.LParam))));
  // (-1, -1) is how Windows marks a request from the keyboard, which has no mouse position. It is
  // passed on unconverted; real points are turned into client coordinates, and those outside the
  // client area get default handling.
  TPoint client(-1, -1);
  if (!(screen.X == -1 && screen.Y == -1)) {
    client = ScreenToClient(screen);
    if (!ClientRect().Contains(client)) {
      DefaultHandler(m);
      return;
    }
  }
  TcxObjectLinkGuard link(this);
  bool handled = false;
  DoContextPopup(client, handled);
  if (!link.Alive()) return;
  m.Result = handled ? 1 : 0;
  // Without a menu of its own the request goes on to the parent (up to the form's menu).
  if (!handled && Parent()) m.Result = Parent()->Perform(WM_CONTEXTMENU, m.WParam, m.LParam);
}

void TcxControl::HandleContextPopup(TPoint mousePos, bool& handled) {
  TcxObjectLinkGuard link(this);
  TCustomControl::DoContextPopup(mousePos, handled);
  if (handled || !link.Alive()) return;
  // A keyboard request opens the menu at the client area's top left corner.
  TPoint p = (mousePos.X == -1 && mousePos.Y == -1) ? TPoint(0, 0) : mousePos;
  p = ClientToScreen(p);
  handled = ShowPopupMenuAt(popupMenu_, p.X, p.Y);
}

// ---- child components ----------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxControlChildComponent)

TcxControlChildComponent::TcxControlChildComponent(TComponent* owner) : TcxComponent(owner) {}

TcxControlChildComponent::~TcxControlChildComponent() {
  // Released through the control rather than by clearing the field, so a descendant's
  // ReleaseChildComponent can drop its own references.
  if (ownerControl_) ownerControl_->ReleaseChildComponent(this);
}

TcxControlChildComponent* TcxControlChildComponent::CreateForControl(TClass cls, TcxControl* control,
                                                                     bool ownedByControlOwner) {
  // Without a control or with the flag off there is no owner, so the caller has to free the
  // component.
  TComponent* owner = ownedByControlOwner && control ? control->Owner() : nullptr;
  auto* child = dynamic_cast<TcxControlChildComponent*>(cls->Create(owner));
  if (!child) throw EInvalidCast("Invalid class typecast");
  // Subobjects are made before binding, so an overridden BindControl can use them.
  child->InitSubobjects();
  child->BindControl(control);
  return child;
}

TComponent* TcxControlChildComponent::GetParentComponent() const { return ownerControl_; }

void TcxControlChildComponent::AttachToParentControl(TComponent* value) {
  TcxComponent::SetParentComponent(value);
  // Only a TcxControl adopts the component; null or another kind of parent leaves the present
  // binding unchanged.
  if (auto* control = dynamic_cast<TcxControl*>(value)) control->AdoptChildComponent(this);
}

}  // namespace korvan
