// The frame of dock controls: the non-client calculation with its caption and button
// rectangles, the minimum sizes and the frame requests that the controller may defer.
#include "docking/dxDockControl.h"
#include "docking/internal/dxDockControlBrackets.h"
#include "docking/internal/dxDockZones.h"
#include "rtl/Finally.h"
#include "user/Windows.h"
#include "vcl/ControlMessages.h"
#include "vcl/Menus.h"

namespace korvan {

using dock_brackets::PointOf;

// A caption button counts as available only while the control has a caption at all. Layout,
// painting and hit testing share these three tests, so a button can't be drawn or clicked without
// also being given a rectangle.
bool TdxCustomDockControl::HasCaptionCloseButton() { return HasCaption() && captionButtons_.Contains(cbClose); }
bool TdxCustomDockControl::HasCaptionHideButton() {
  return HasCaption() && captionButtons_.Contains(cbHide) && CanAutoHide();
}
bool TdxCustomDockControl::HasCaptionMaximizeButton() {
  return HasCaption() && captionButtons_.Contains(cbMaximize) && CanMaximize();
}

// A control in a side container takes its orientation from the container's dock type, since its
// own dockType_ is not consulted then. Only top and bottom docking gives a vertical caption, and
// only if the painter supports one.
bool TdxCustomDockControl::IsCaptionVertical() {
  TdxSideContainerDockSite* s = SideContainer();
  TdxDockingType t = s ? s->DockType() : dockType_;
  return Painter()->CanVerticalCaption() && (t == dtTop || t == dtBottom);
}

// With a vertical caption the buttons are stacked, so the height must hold all three of them,
// whether or not they are available. With a horizontal one the caption and both borders are
// enough.
Integer TdxCustomDockControl::GetMinimumHeight() {
  TdxDockControlPainter* p = Painter();
  if (!HasCaption()) return 28;
  if (IsCaptionVertical())
    return 2 * p->GetBorderWidth() + 6 * p->GetCaptionSpacing() + 3 * p->GetCaptionButtonSize();
  return p->GetCaptionHeight() + 2 * p->GetBorderWidth();
}

// This mirrors GetMinimumHeight with the axes swapped. For a horizontal caption with border 2,
// spacing 2 and button size 14 the result is 4 + 12 + 42 = 58, which fits three buttons but leaves
// no width for the text.
Integer TdxCustomDockControl::GetMinimumWidth() {
  TdxDockControlPainter* p = Painter();
  if (!HasCaption()) return 58;
  if (IsCaptionVertical()) return p->GetCaptionHeight() + 2 * p->GetBorderWidth();
  return 2 * p->GetBorderWidth() + 6 * p->GetCaptionSpacing() + 3 * p->GetCaptionButtonSize();
}

// Takes the window rectangle in window coordinates and shrinks it to the client area, storing the
// caption, text, button and separator rectangles on the way. For (0,0,200,100) with border 2,
// caption height 18, spacing 2, size 14 and close and hide buttons, the caption is (2,2,198,20),
// close (180,4,194,18), hide (164,4,178,18), the text (6,2,162,20) and the client area
// (2,22,198,98).
void TdxCustomDockControl::CalculateNC(TRect& r) {
  TdxDockControlPainter* p = Painter();
  Integer border = p->GetBorderWidth();
  if (HasBorder()) r = Rect(r.Left + border, r.Top + border, r.Right - border, r.Bottom - border);
  // Without a caption the stored rectangles keep their earlier values, so code that reads them has
  // to test HasCaption first.
  if (!HasCaption()) return;
  captionSeparatorRect_ = TRect();
  Integer size = p->GetCaptionButtonSize(), spacing = p->GetCaptionSpacing(), height = p->GetCaptionHeight();
  // Unavailable buttons stay empty and therefore contain no point, which MouseLeftDoubleClick
  // relies on when it tests all three without asking whether they exist.
  closeRect_ = hideRect_ = maximizeRect_ = TRect();
  // The order of this table is the order on screen: close lies nearest the caption's end and the
  // others follow inward. A missing button takes no room, because the loops skip it without moving
  // e.
  struct Button {
    bool available;
    TRect* rect;
  } buttons[] = {{HasCaptionCloseButton(), &closeRect_},
                 {HasCaptionHideButton(), &hideRect_},
                 {HasCaptionMaximizeButton(), &maximizeRect_}};
  if (IsCaptionVertical()) {
    captionRect_ = Rect(r.Left, r.Top, r.Left + height, r.Bottom);
    // Here e is the top edge of the next free place and grows downward; after the loop it marks
    // where the text begins.
    Integer e = captionRect_.Top + 2 * spacing;
    for (Button& b : buttons) {
      if (!b.available) continue;
      Integer left = captionRect_.Left + (captionRect_.Width() - size) / 2;
      *b.rect = Rect(left, e, left + size, e + size);
      e = b.rect->Bottom + spacing;
    }
    captionTextRect_ = captionRect_;
    captionTextRect_.Bottom -= 2 * spacing;
    captionTextRect_.Top = e;
    r.Left = captionRect_.Right;
    // The separator is as thick as the border, even when HasBorder is false, but never thicker
    // than the space left beside the caption.
    captionSeparatorRect_ = Rect(r.Left, r.Top, r.Left + std::min(r.Right - r.Left, border), r.Bottom);
    r.Left = captionSeparatorRect_.Right;
  } else {
    captionRect_ = Rect(r.Left, r.Top, r.Right, r.Top + height);
    // Here e is the right edge of the next free place and moves left with each button, so the text
    // ends where the last button's spacing starts.
    Integer e = captionRect_.Right - 2 * spacing;
    for (Button& b : buttons) {
      if (!b.available) continue;
      Integer top = captionRect_.Top + (height - size) / 2;
      *b.rect = Rect(e - size, top, e, top + size);
      e = b.rect->Left - spacing;
    }
    captionTextRect_ = captionRect_;
    captionTextRect_.Left += 2 * spacing;
    captionTextRect_.Right = e;
    r.Top = captionRect_.Bottom;
    captionSeparatorRect_ = Rect(r.Left, r.Top, r.Right, r.Top + std::min(r.Bottom - r.Top, border));
    r.Top = captionSeparatorRect_.Bottom;
  }
}

// Answers Windows' request for the client rectangle. While the controller holds back recalculation
// the last result is returned unchanged and the frame rectangles stay as they were, unless
// forceRecalc_ overrides this.
void TdxCustomDockControl::WMNCCalcSize(TMessage& m) {
  // LParam points either to a RECT or to NCCALCSIZE_PARAMS, whose first member is the proposed
  // rectangle, so the cast fits both forms of the message.
  auto* rect = reinterpret_cast<RECT*>(m.LParam);
  if (!forceRecalc_ && !Controller()->CanRecalculateNC(this)) {
    *rect = cachedClientRect_;
    m.Result = 0;
    return;
  }
  TCustomControl::WndProc(m);
  TRect r = *rect;
  Integer dx = r.Left, dy = r.Top;
  // CalculateNC works from a zero origin, so the position is taken off and added back afterwards.
  // An incoming (100,50,300,150) becomes (0,0,200,100), yields (2,22,198,98) and returns as
  // (102,72,298,148).
  r = Rect(0, 0, r.Width(), r.Height());
  windowRect_ = r;
  CalculateNC(r);
  r = Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
  // In a window smaller than its frame the edges would cross. With width 3 and border 2, left is 2
  // and right is 1; left is pulled back to 1, giving an empty client area instead of an inverted
  // one.
  if (r.Left > r.Right) r.Left = r.Right;
  if (r.Top > r.Bottom) r.Top = r.Bottom;
  *rect = r;
  cachedClientRect_ = r;
  forceRecalc_ = false;
}

// ---- painting the frame --------------------------------------------------------------------

void TdxCustomDockControl::NCPaint(TCanvas* canvas) {
  if (HasBorder()) {
    TdxDockControlPainter* p = Painter();
    p->DrawBorder(canvas, windowRect_);
    Integer bw = p->GetBorderWidth();
    const TRect& w = windowRect_;
    // Once drawn, the four border strips are cut out of the clip region so that the caption
    // painting that follows can't draw over them.
    HDC dc = canvas->Handle();
    ExcludeClipRect(dc, w.Left, w.Top, w.Left + bw, w.Bottom);
    ExcludeClipRect(dc, w.Left, w.Bottom - bw, w.Right, w.Bottom);
    ExcludeClipRect(dc, w.Right - bw, w.Top, w.Right, w.Bottom);
    ExcludeClipRect(dc, w.Left, w.Top, w.Right, w.Top + bw);
  }
  NCPaintCaption(canvas);
}

void TdxCustomDockControl::NCPaintCaption(TCanvas* canvas) {
  if (!HasCaption()) return;
  TdxDockControlPainter* p = Painter();
  bool active = IsCaptionActive();
  p->DrawCaption(canvas, captionRect_, active);
  p->DrawCaptionSeparator(canvas, captionSeparatorRect_);
  p->DrawCaptionText(canvas, captionTextRect_, active);
  // The state flags come from the mouse methods, which call RepaintNC after changing a pressed or
  // hot flag so that it shows here.
  if (HasCaptionCloseButton()) p->DrawCaptionCloseButton(canvas, closeRect_, active, closePressed_, closeHot_, false);
  if (HasCaptionHideButton()) p->DrawCaptionHideButton(canvas, hideRect_, active, hidePressed_, hideHot_, autoHide_);
  if (HasCaptionMaximizeButton())
    p->DrawCaptionMaximizeButton(canvas, maximizeRect_, active, maximizePressed_, maximizeHot_, IsMaximized());
  ExcludeClipRect(canvas->Handle(), captionRect_.Left, captionRect_.Top, captionRect_.Right, captionRect_.Bottom);
}

// Converts to coordinates relative to the window's top left corner, the system used by the stored
// frame rectangles. Without a handle there is no window to measure and the point comes back
// unchanged.
TPoint TdxCustomDockControl::ScreenToWindow(TPoint screen) {
  if (!HandleAllocated()) return screen;
  RECT r;
  GetWindowRect(Handle(), &r);
  return TPoint(screen.X - r.Left, screen.Y - r.Top);
}

void TdxCustomDockControl::WMNCPaint() {
  if (!Controller()->CanPaintNC(this)) return;
  HDC dc = GetWindowDC(Handle());
  if (!dc) return;
  // GetClipRgn copies into an existing region, so an empty one is created first. A return of 1
  // means there was a clip region to restore at the end.
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  bool hadClip = GetClipRgn(dc, saved) == 1;
  TPoint client = ScreenToWindow(ClientToScreen(TPoint(0, 0)));
  // The window DC covers the client area too. Excluding it keeps both direct painting and the
  // final BitBlt from overwriting the client's contents.
  ExcludeClipRect(dc, client.X, client.Y, client.X + ClientWidth(), client.Y + ClientHeight());
  TCanvas* buffer = useDoubleBufferedNC_ ? Controller()->PrepareFrameBitmap(windowRect_) : nullptr;
  if (buffer) {
    HDC bdc = buffer->Handle();
    // The buffer's clip region is cleared before use and again after NCPaint, which leaves its own
    // exclusions in it.
    SelectClipRgn(bdc, nullptr);
    ExcludeClipRect(bdc, client.X, client.Y, client.X + ClientWidth(), client.Y + ClientHeight());
    NCPaint(buffer);
    SelectClipRgn(bdc, nullptr);
    BitBlt(dc, 0, 0, windowRect_.Width(), windowRect_.Height(), bdc, 0, 0, SRCCOPY);
  } else {
    TCanvas canvas(kStandalone);
    canvas.SetHandle(dc);
    NCPaint(&canvas);
    // The canvas only borrows the DC, so it is detached before the canvas is destroyed; ReleaseDC
    // below gives the DC back.
    canvas.SetHandle(nullptr);
  }
  // Selecting a region copies it, so the saved one can be deleted straight afterwards.
  SelectClipRgn(dc, hadClip ? saved : nullptr);
  DeleteObject(saved);
  ReleaseDC(Handle(), dc);
}

// ---- the caption mouse ---------------------------------------------------------------------

bool TdxCustomDockControl::IsParentFormActive() {
  TCustomForm* f = ParentForm();
  if (!f) return false;
  // For an MDI main form the application's active state decides; other forms ask their topmost
  // parent form.
  if (f->FormStyle() == fsMDIForm) return Application && Application->Active();
  TCustomForm* top = GetParentForm(f);
  return top && top->Active();
}

bool TdxCustomDockControl::IsParentFormVisible() {
  TCustomForm* f = ParentForm();
  return f && (f->Visible() || f->FormState().Contains(fsVisible));
}

// Records what was pressed and captures the mouse, so that MouseLeftUp gets the release even
// outside the control. Returns false when the point hits no frame part.
bool TdxCustomDockControl::MouseLeftDown(TPoint client) {
  pressPoint_ = lastMousePoint_ = client;
  // Client points in the frame lie outside the client area and must be shifted before comparison.
  // If the client area starts at (2,22) in the window, client point (10,-10) becomes (12,12),
  // which is inside the caption.
  TPoint w = ScreenToWindow(ClientToScreen(client));
  // Resize zones are tested first and so win over any button or caption beneath them.
  if (GetResizeZoneAtPos(ClientToScreen(client))) {
    StartResize(ClientToScreen(client));
    return true;
  }
  if (HasCaptionCloseButton() && closeRect_.Contains(w))
    closePressed_ = true;
  else if (HasCaptionHideButton() && hideRect_.Contains(w))
    hidePressed_ = true;
  else if (HasCaptionMaximizeButton() && maximizeRect_.Contains(w))
    maximizePressed_ = true;
  else if (HasCaption() && captionRect_.Contains(w))
    captionPressed_ = true;
  else
    return false;
  // A press on the bare caption has no pressed look to draw, so only buttons need a repaint.
  if (!captionPressed_) RepaintNC();
  SetMouseCapture(true);
  return true;
}

bool TdxCustomDockControl::MouseMoved(TPoint client) {
  lastMousePoint_ = client;
  TdxDockingController* c = Controller();
  // A running docking or resizing operation takes the move for itself, so hot tracking is skipped
  // until it ends.
  if (c->DockingControl() == this) {
    Docking(ClientToScreen(client));
    return true;
  }
  if (c->ResizingControl() == this) {
    Resizing(ClientToScreen(client));
    return true;
  }
  if (!FloatFormActive() && !IsParentFormActive() && !IsDesigning()) return false;
  TPoint w = ScreenToWindow(ClientToScreen(client));
  bool handled = false;
  // Repaints only when a button's hot state really changes, which avoids redrawing the frame on
  // every mouse move.
  auto track = [&](bool available, const TRect& r, bool& hot) {
    bool now = available && r.Contains(w);
    if (now == hot) return;
    hot = now;
    RepaintNC();
    handled = true;
  };
  track(HasCaptionCloseButton(), closeRect_, closeHot_);
  track(HasCaptionHideButton(), hideRect_, hideHot_);
  track(HasCaptionMaximizeButton(), maximizeRect_, maximizeHot_);
  // The high bit of GetKeyState says the button is still down. When a drag starts, the caption
  // press is dropped so that it isn't handled a second time.
  if (captionPressed_ && (GetKeyState(VK_LBUTTON) & 0x8000) && CheckDragStart(client, captionRect_)) {
    captionPressed_ = false;
    return true;
  }
  return handled;
}

bool TdxCustomDockControl::MouseLeftUp(TPoint client) {
  lastMousePoint_ = client;
  TdxDockingController* c = Controller();
  if (c->DockingControl() == this) {
    EndDocking(ClientToScreen(client), false);
    c->SetActivatingControl(nullptr);
    return true;
  }
  if (c->ResizingControl() == this) {
    EndResize(ClientToScreen(client), false);
    c->SetActivatingControl(nullptr);
    return true;
  }
  TPoint w = ScreenToWindow(ClientToScreen(client));
  bool handled = true;
  // A button acts only if the mouse is released over the rectangle where it was pressed; dragging
  // off it first cancels the click. Capture and the pressed flag are cleared before the action
  // runs.
  auto release = [&](bool& pressed, const TRect& r) {
    SetMouseCapture(false);
    pressed = false;
    return r.Contains(w);
  };
  if (closePressed_) {
    if (release(closePressed_, closeRect_) && !IsDesigning()) DoClose();
    RepaintNC();
  } else if (hidePressed_) {
    if (release(hidePressed_, hideRect_)) ChangeAutoHide();
    RepaintNC();
  } else if (maximizePressed_) {
    if (release(maximizePressed_, maximizeRect_)) DoMaximize();
    RepaintNC();
  } else if (captionPressed_) {
    SetMouseCapture(false);
    captionPressed_ = false;
  } else {
    handled = false;
  }
  Controller()->SetActivatingControl(nullptr);
  return handled;
}

bool TdxCustomDockControl::MouseLeftDoubleClick(TPoint client) {
  if (IsDesigning() || !Options().Contains(doDblClickDocking) || autoHide_ || !dockable_) return false;
  TPoint w = ScreenToWindow(ClientToScreen(lastMousePoint_));
  if (!HasCaption() || !captionRect_.Contains(w)) return false;
  for (const TRect* b : {&closeRect_, &hideRect_, &maximizeRect_})
    if (b->Contains(w)) return false;
  TPoint screen = ClientToScreen(lastMousePoint_);
  dock_brackets::TdxDockingWork work(this);
  if (OnStartDocking) OnStartDocking(this, screen.X, screen.Y);
  // An event handler may free the control, so this is tested before the control is floated and
  // again before OnEndDocking is called.
  if (IsFreed()) return true;
  MakeFloatingAtCurrentPos();
  if (OnEndDocking && !IsFreed()) OnEndDocking(this, nullptr, screen.X, screen.Y);
  return true;
}

void TdxCustomDockControl::MouseLeft() {
  if (autoHide_)
    if (TdxDockSite* host = AutoHideHostSite(); host && host->ShownControl() == this) host->RestartHideTimer();
  if (!closeHot_ && !hideHot_ && !maximizeHot_) return;
  // Leaving the control clears all hot states together, so one repaint is enough.
  closeHot_ = hideHot_ = maximizeHot_ = false;
  RepaintNC();
}

// The popup event gets the first chance, then an automatic popup menu, and the inherited handler
// runs only if neither took the message.
void TdxCustomDockControl::ShowContextMenu(TMessage& m) {
  TPoint p = PointOf(m.LParam);
  bool keyboard = p.X < 0 || p.Y < 0;
  bool handled = false;
  DoContextPopup(keyboard ? p : ScreenToClient(p), handled);
  if (handled) {
    m.Result = 1;
    return;
  }
  TPopupMenu* menu = PopupMenu();
  if (menu && menu->AutoPopup()) {
    SendCancelMode(this);
    menu->SetPopupComponent(this);
    TPoint at = keyboard ? ClientToScreen(TPoint(0, 0)) : p;
    menu->Popup(at.X, at.Y);
    m.Result = 1;
    return;
  }
  TCustomControl::WndProc(m);
}

void TdxCustomDockControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_NCCALCSIZE: WMNCCalcSize(message); return;
    case WM_NCPAINT:
      WMNCPaint();
      message.Result = 0;
      return;
    case WM_ERASEBKGND: {
      TCanvas canvas(kStandalone);
      canvas.SetHandle(reinterpret_cast<HDC>(message.WParam));
      Painter()->DrawClient(&canvas, Rect(0, 0, ClientWidth(), ClientHeight()));
      canvas.SetHandle(nullptr);
      message.Result = 1;
      return;
    }
    case WM_LBUTTONDOWN:
      TCustomControl::WndProc(message);
      MouseLeftDown(PointOf(message.LParam));
      return;
    case WM_LBUTTONUP:
      TCustomControl::WndProc(message);
      MouseLeftUp(PointOf(message.LParam));
      return;
    case WM_MOUSEMOVE:
      TCustomControl::WndProc(message);
      MouseMoved(PointOf(message.LParam));
      return;
    case WM_RBUTTONDOWN:
      Controller()->CancelDocking();
      Controller()->CancelResizing();
      TCustomControl::WndProc(message);
      return;
    case WM_LBUTTONDBLCLK:
      TCustomControl::WndProc(message);
      MouseLeftDoubleClick(PointOf(message.LParam));
      return;
    case CM_MOUSELEAVE:
      TCustomControl::WndProc(message);
      MouseLeft();
      return;
    case WM_CAPTURECHANGED:
      TCustomControl::WndProc(message);
      CaptureLost();
      return;
    case WM_CONTEXTMENU: ShowContextMenu(message); return;
    case WM_MOUSEACTIVATE:
      // A click into the control makes it the active dock control.
      Activate();
      message.Result = MA_ACTIVATE;
      return;
    case WM_MOVE:
    case WM_SIZE: {
      // Moving and sizing can trigger several frame requests, so they are bracketed on the
      // controller. The Finally object closes the bracket even if the inherited handler throws.
      DockingController()->BeginUpdateNC();
      {
        Finally end{[&] { DockingController()->EndUpdateNC(); }};
        TCustomControl::WndProc(message);
      }
      return;
    }
    default: TCustomControl::WndProc(message);
  }
}

void TdxCustomDockControl::CreateWnd() {
  TCustomControl::CreateWnd();
  if (parentDockControl_) parentDockControl_->UpdateDockZones();
  // The children were aligned before the frame existed; the client area is smaller now.
  Realign();
}

// SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE although neither size nor position changes,
// which leads to WMNCCalcSize. If there is no handle yet, a forced request stays in forceRecalc_
// for the first calculation.
void TdxCustomDockControl::RecalculateNC(bool force) {
  forceRecalc_ = force;
  if (HandleAllocated() && (force || Controller()->CanRecalculateNC(this))) {
    TRect before = ClientRect();
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (ClientRect() != before) ClientAreaChanged();
  }
}

// With recalculate set, only the stored frame rectangles are refreshed, from a copy of
// windowRect_; the client area stays as it is, and RecalculateNC is the way to change that.
// Painting is sent, not posted, so it happens before this returns. The WParam of 1 asks for the
// whole frame.
void TdxCustomDockControl::InvalidateNC(bool recalculate) {
  if (!HandleAllocated()) return;
  if (recalculate) {
    TRect r = windowRect_;
    CalculateNC(r);
  }
  if (Controller()->CanPaintNC(this)) SendMessage(Handle(), WM_NCPAINT, 1, 0);
}

// The whole frame is painted again (through the buffer), which shows the caption as a direct
// caption paint would.
void TdxCustomDockControl::RepaintNC() { InvalidateNC(false); }

void TdxCustomDockControl::BeginUpdateNC() { Controller()->BeginUpdateNC(); }
void TdxCustomDockControl::EndUpdateNC() { Controller()->EndUpdateNC(); }

// ---- the standard painter's class operations and metrics -----------------------------------

KORVAN_IMPLEMENT_CLASS(TdxDockControlPainter)

void TdxDockControlPainter::InitManagerColor(TdxDockingManager* manager) { manager->SetColor(clBtnFace); }

void TdxDockControlPainter::InitManagerFont(TdxDockingManager* manager) {
  TFont* f = manager->Font();
  f->SetCharset(DEFAULT_CHARSET);
  f->SetColor(clBlack);
  // A negative height gives the character height without internal leading; -11 is about 8 points
  // at 96 dpi.
  f->SetHeight(-11);
  f->SetName("MS Sans Serif");
  f->SetPitch(fpDefault);
  f->SetStyle({});
}

TColor TdxDockControlPainter::GetColor() { return owner_ ? owner_->Color() : clBtnFace; }

TFont* TdxDockControlPainter::GetFont() {
  if (owner_) return owner_->Font();
  // Painters without an owner share this one font, so a change made through the returned pointer
  // affects them all.
  static TFont defaultFont(kStandalone);
  return &defaultFont;
}

Integer TdxDockControlPainter::FontSize() { return GetFont()->Size(); }

// The larger of the text's and the image's needs wins. With font size 8, offset 3 and image height
// 24 the candidates are 30 and 38, so the result is 38.
Integer TdxDockControlPainter::GetTabsHeight() {
  return std::max(FontSize() + 22, 2 * GetTabVertOffset() + GetImageHeight() + 8);
}

Integer TdxDockControlPainter::GetHideBarHeight() {
  return std::max(FontSize() + 20, 2 * GetHideBarVertInterval() + GetImageHeight() + 4);
}

// The width counterpart for vertical bars: it uses the image width but keeps the same interval as
// GetHideBarHeight.
Integer TdxDockControlPainter::GetHideBarWidth() {
  return std::max(FontSize() + 20, 2 * GetHideBarVertInterval() + GetImageWidth() + 4);
}

}  // namespace korvan
