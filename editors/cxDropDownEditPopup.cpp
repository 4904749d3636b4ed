// The editor popup window: frame, shadow, system panel, close button, size grip, user sizing.
#include <algorithm>

#include "editors/cxDropDownEdit.h"
#include "foundation/cxGeometry.h"
#include "editors/cxEditPaintUtils.h"
#include "foundation/dxUxTheme.h"
#include "vcl/Forms.h"

namespace korvan {

namespace {

// Lays out, paints and hit-tests the popup window of a drop-down editor, and lets the user resize
// it by dragging a frame drawn on the screen. The window's setters copy style flags to the view
// info, whose Calculate turns them and the window size into client-coordinate rectangles.
// Painting, sizing hits and the mouse handlers all read those rectangles, so they must be
// recalculated after a change. CalculateSize assumes a grip corner and CalculatePlacement then
// picks the real one, which decides the side of the panel and grip. A drag lives in one shared
// state: MouseDown starts it, MouseMove moves the frame, and MouseUp applies the bounds.
constexpr Integer ShadowWidth = 3;

// The sizing state, shared by every editor popup (one is resized at a time).
struct TSizingState {
  bool Dragging = false;
  // Remembers that hovering set a sizing cursor, so MouseMove restores the default one only once
  // on leaving the zone.
  bool CursorShown = false;
  Integer Dx = 0, Dy = 0;          // the sizing directions
  Integer GrabX = 0, GrabY = 0;    // the grab offsets from the moving edges
  TRect Frame;                     // the sizing frame on the screen (empty: none drawn)
  // MouseUp applies this rather than Frame, so a frame clipped to nothing cannot collapse the
  // window.
  TRect FinalBounds;               // the last non-empty frame
  // Not owned. The window's destructor resets the state while this still points to it.
  TcxCustomEditPopupWindow* Window = nullptr;
};
// Outlives the windows, so code compares Window with itself before trusting the other fields;
// MouseDown replaces the whole state.
TSizingState gSizing;

// Equal signs lie on the same diagonal: (1, 1) and (-1, -1) give crSizeNWSE, while (-1, 1) gives
// crSizeNESW. With no direction the default cursor is returned.
TCursor SizingCursor(Integer dx, Integer dy) {
  if (dx != 0 && dy != 0) return dx == dy ? crSizeNWSE : crSizeNESW;
  if (dy != 0) return crSizeNS;
  if (dx != 0) return crSizeWE;
  return crDefault;
}

}  // namespace

// ---- view info -----------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomEditPopupWindowViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxPopupEditPopupWindowViewInfo)

Integer TcxCustomEditPopupWindowViewInfo::TableBorderWidth(TcxEditPopupBorderStyle style) {
  // These widths must equal the number of one-pixel rings DrawBorder takes off each side, or the
  // content would overlap the border or leave a gap.
  switch (style) {
    case epbsSingle: return 1;
    case epbsFrame3D: return 4;
    case epbsFlat: return 2;
    default: return 0;
  }
}

// Matches the bevels PaintTo draws around the client area: two for the single and 3D borders, one
// for the flat one.
Integer TcxCustomEditPopupWindowViewInfo::TableClientEdgeWidth(TcxEditPopupBorderStyle style) {
  switch (style) {
    case epbsSingle:
    case epbsFrame3D: return 2;
    case epbsFlat: return 1;
    default: return 0;
  }
}

// Takes the larger of two system metrics and, with themes active, raises it to fit the themed
// parts. The grip and close button sizes derive from this value, so MinSysPanelHeight does not
// enlarge them.
Integer TcxCustomEditPopupWindowViewInfo::GetNaturalSysPanelHeight() {
  Integer h = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE));
  if (SysPanelStyle && NativeStyle && CanPaintNatively(true, tcWindow) && CanPaintNatively(true, tcScrollBar)) {
    TSize size;
    if (UxGetThemePartSizeNoRect(OpenThemeCached(tcWindow), nullptr, 18, 1, TS_TRUE, size) == S_OK)
      h = std::max<Integer>(h, size.cy);
    if (UxGetThemePartSizeNoRect(OpenThemeCached(tcScrollBar), nullptr, 10, 1, TS_TRUE, size) == S_OK)
      h = std::max<Integer>(h, size.cy);
  }
  return h;
}

// The minimum can only raise the height: with a natural height of 17, a minimum of 24 gives 24 and
// one of 10 still gives 17. Zero or less means no minimum.
Integer TcxCustomEditPopupWindowViewInfo::GetSysPanelHeight() {
  const Integer natural = GetNaturalSysPanelHeight();
  return MinSysPanelHeight > 0 ? std::max(natural, MinSysPanelHeight) : natural;
}

// A custom border handler is asked first, with a null canvas because this call only measures; its
// width counts only if it reports handled. The client edge is added on top in either case.
Integer TcxCustomEditPopupWindowViewInfo::GetBorderWidth(bool with_client_edge) {
  Integer width;
  bool handled = false;
  if (OnCustomDrawBorder) {
    Integer custom = 0;
    // A copy, so that a measuring call cannot change Bounds.
    TRect r = Bounds;
    OnCustomDrawBorder(this, nullptr, custom, handled, r);
    width = custom;
  }
  if (!handled) width = NativeStyle ? 1 : TableBorderWidth(BorderStyle);
  if (with_client_edge && ClientEdge) width += NativeStyle ? 2 : TableClientEdgeWidth(BorderStyle);
  return width;
}

// The result holds four margins, not a rectangle. For a non-native epbsSingle border with client
// edge and shadow, w is 1 + 2 = 3, so right and bottom become 6; a 20-pixel panel at the bottom
// raises the bottom margin to 6 + 20 + 1 = 27.
void TcxCustomEditPopupWindowViewInfo::CalculateBorderExtent(TRect& extent) {
  const Integer w = GetBorderWidth(true);
  extent = TRect(w, w, w, w);
  if (Shadow) {
    extent.Right += ShadowWidth;
    extent.Bottom += ShadowWidth;
  }
  if (SysPanelStyle) {
    // Stored as a side effect: CalculateCloseButtonRect and PaintTo read SysPanelHeight later, so
    // the extent has to be worked out before them.
    SysPanelHeight = GetSysPanelHeight();
    // The extra pixel leaves room for the line between panel and client area. PaintTo repeats this
    // condition for the client edge, so the two must change together.
    const Integer grow = SysPanelHeight + (NativeStyle || BorderStyle == epbsSingle ? 1 : 0);
    if (PanelAtBottom()) extent.Bottom += grow;
    else extent.Top += grow;
  } else {
    SysPanelHeight = 0;
  }
  // How far from the window's edge GetSizingHitTest still recognises a sizing direction.
  SizingZone = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE));
}

// The order matters: the extent sets SysPanelHeight, FrameRect positions the grip and button, and
// CloseButtonThemeState selects the button's size and placement.
void TcxCustomEditPopupWindowViewInfo::Calculate() {
  TRect extent;
  GetBorderExtent(extent);
  ClientArea = TRect(Bounds.Left + extent.Left, Bounds.Top + extent.Top, Bounds.Right - extent.Right,
                     Bounds.Bottom - extent.Bottom);
  // With a panel the client edge surrounds only the client area, so the frame stops at the border.
  // Without one the edge counts as part of the border, which also makes it a sizing zone.
  const Integer w = GetBorderWidth(!SysPanelStyle);
  FrameRect = GrowRect(Bounds, -w, -w);
  if (Shadow) {
    FrameRect.Right -= ShadowWidth;
    FrameRect.Bottom -= ShadowWidth;
  }
  // Zero means the button is not drawn by the theme; both the button's layout and its drawing
  // branch on that.
  CloseButtonThemeState = SysPanelStyle && NativeStyle && CanPaintNatively(true, tcWindow) ? Integer(CloseButtonState) : 0;
  // Cleared first so that no rectangle from an earlier layout survives when the panel or sizing is
  // switched off. Readers take an empty rectangle as absent.
  SizeGripRect = SizeGripDrawRect = CloseButtonRect = TRect();
  if (SysPanelStyle) {
    if (Sizeable) CalculateSizeGripRects();
    CalculateCloseButtonRect();
  }
  OuterRect = Bounds;
}

// Places the grip in the corner of FrameRect given by GripOnLeft and PanelAtBottom. Two rectangles
// result: the one for hits reaches the corner, while the drawn one stays 2 pixels off the two
// outer sides.
void TcxCustomEditPopupWindowViewInfo::CalculateSizeGripRects() {
  // A natural panel height of 17 gives a 15-pixel square, unless the themed grip plus its 2-pixel
  // inset needs more.
  Integer side = GetNaturalSysPanelHeight() - 2;
  TSize cx(side, side);
  if (NativeStyle && CanPaintNatively(true, tcScrollBar)) {
    TSize size;
    if (UxGetThemePartSizeNoRect(OpenThemeCached(tcScrollBar), nullptr, 10, 1, TS_TRUE, size) == S_OK)
      cx = TSize(std::max<Integer>(cx.cx, size.cx + 2), std::max<Integer>(cx.cy, size.cy + 2));
  }
  TRect r = FrameRect;
  if (GripOnLeft()) r.Right = r.Left + cx.cx;
  else r.Left = r.Right - cx.cx;
  if (PanelAtBottom()) r.Top = r.Bottom - cx.cy;
  else r.Bottom = r.Top + cx.cy;
  SizeGripRect = r;
  SizeGripDrawRect = r;
  if (GripOnLeft()) SizeGripDrawRect.Left += 2;
  else SizeGripDrawRect.Right -= 2;
  if (PanelAtBottom()) SizeGripDrawRect.Bottom -= 2;
  else SizeGripDrawRect.Top += 2;
}

// Puts the button at the opposite end of the panel from the grip. Unthemed, with a natural height
// of 17, it is 13 pixels square; if FrameRect starts at 1 and the grip is on the right, it spans 2
// to 15.
void TcxCustomEditPopupWindowViewInfo::CalculateCloseButtonRect() {
  if (!CloseButton) {
    CloseButtonRect = TRect();
    return;
  }
  TSize size(GetNaturalSysPanelHeight() - 4, GetNaturalSysPanelHeight() - 4);
  if (CloseButtonThemeState != 0) {
    TSize themed;
    if (UxGetThemePartSizeNoRect(OpenThemeCached(tcWindow), nullptr, 18, 1, TS_TRUE, themed) == S_OK) size = themed;
  }
  TRect r = FrameRect;
  if (CloseButtonThemeState == 0) {
    if (GripOnLeft()) r.Left += 2;
    else r.Right -= 2;
  }
  if (!GripOnLeft()) {
    r.Left += 1;
    r.Right = r.Left + size.cx;
  } else {
    r.Right -= 1;
    r.Left = r.Right - size.cx;
  }
  // A themed button is centred in the panel: a height of 18 in a 24-pixel panel leaves a gap of 3.
  // The unthemed one below keeps 2 pixels from the outer edge however tall the panel is.
  if (CloseButtonThemeState != 0) {
    const Integer gap = (SysPanelHeight - size.cy) / 2;
    if (PanelAtBottom()) r.Bottom = FrameRect.Bottom - gap, r.Top = r.Bottom - size.cy;
    else r.Top = FrameRect.Top + gap, r.Bottom = r.Top + size.cy;
  } else if (PanelAtBottom()) {
    r.Bottom = FrameRect.Bottom - 2;
    r.Top = r.Bottom - size.cy;
  } else {
    r.Top = FrameRect.Top + 2;
    r.Bottom = r.Top + size.cy;
  }
  CloseButtonRect = r;
}

// Draws the border from the outside in and shrinks r by what it drew, so the caller goes on with
// the area inside.
void TcxCustomEditPopupWindowViewInfo::DrawBorder(TcxCanvas* canvas, TRect& r) {
  if (OnCustomDrawBorder) {
    Integer width = 0;
    bool handled = false;
    // The same handler as in GetBorderWidth, now with a real canvas. It should report the same
    // width both times, since the layout was built from the first answer. If it does not report
    // handled, the standard border is drawn.
    OnCustomDrawBorder(this, canvas, width, handled, r);
    if (handled) {
      r = GrowRect(r, -width, -width);
      return;
    }
  }
  if (NativeStyle || BorderStyle == epbsSingle) {
    canvas->DrawFrameSides(r, clBtnText);
  } else if (BorderStyle == epbsFrame3D || BorderStyle == epbsFlat) {
    canvas->DrawBevelEdge(r, false, true);
    r = GrowRect(r, -1, -1);
    canvas->DrawBevelEdge(r, false, false);
    if (BorderStyle == epbsFrame3D) {
      r = GrowRect(r, -1, -1);
      canvas->DrawFrameSides(r, ClientEdge ? clInactiveBorder : clBtnFace);
      r = GrowRect(r, -1, -1);
      if (ClientEdge) canvas->DrawFrameSides(r, clBtnFace);
      else canvas->DrawBevelEdge(r, true, true);
    }
  } else {
    return;  // epbsDefault: no border
  }
  // Takes off the innermost ring. For epbsFrame3D this is the fourth, after three above, which
  // agrees with TableBorderWidth.
  r = GrowRect(r, -1, -1);
}

// Differs from the base only for a non-native 3D border without a custom handler: the two inner
// rings keep the colours the base uses with a client edge, whether or not there is one.
void TcxPopupEditPopupWindowViewInfo::DrawBorder(TcxCanvas* canvas, TRect& r) {
  if (BorderStyle != epbsFrame3D || NativeStyle || OnCustomDrawBorder) {
    TcxCustomEditPopupWindowViewInfo::DrawBorder(canvas, r);
    return;
  }
  canvas->DrawBevelEdge(r, false, true);
  r = GrowRect(r, -1, -1);
  canvas->DrawBevelEdge(r, false, false);
  r = GrowRect(r, -1, -1);
  canvas->DrawFrameSides(r, clInactiveBorder);
  r = GrowRect(r, -1, -1);
  canvas->DrawFrameSides(r, clBtnFace);
  r = GrowRect(r, -1, -1);
}

void TcxCustomEditPopupWindowViewInfo::DrawCloseButton(TcxCanvas* canvas) {
  if (CloseButtonThemeState != 0) {
    // The background goes first because a themed part may be partly transparent.
    canvas->FillRectColor(CloseButtonRect, clBtnFace);
    UxDrawThemeBackground(OpenThemeCached(tcWindow), canvas->DeviceContext(), 18, CloseButtonThemeState, CloseButtonRect, CloseButtonRect);
    return;
  }
  PainterForLookAndFeel(NativeStyle, LookAndFeelKind)->PaintFilterCloseButton(canvas, CloseButtonRect, CloseButtonState);
}

// Narrows the canvas clipping and leaves it that way, so the caller has to save and restore the
// device state around it.
void TcxCustomEditPopupWindowViewInfo::DrawPopupSizeGrip(TcxCanvas* canvas) {
  const TRect r = SizeGripDrawRect;
  canvas->FillRectColor(r, clBtnFace);
  // The grip glyph drawn off-screen and copied into the grip's corner, mirrored so that it
  // points to its corner.
  const Integer w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  TBitmap glyph(kStandalone);
  glyph.SetSize(w, h);
  glyph.Canvas()->Brush()->SetColor(clBtnFace);
  glyph.Canvas()->FillRect(TRect(0, 0, w, h));
  RECT gr{0, 0, w, h};
  DrawFrameControl(glyph.Canvas()->Handle(), &gr, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  // The glyph has the size of the system scroll bars, which can differ from the grip rectangle, so
  // it is aligned to the outer corner.
  const Integer x = GripOnLeft() ? r.Left : r.Right - w;
  const Integer y = PanelAtBottom() ? r.Bottom - h : r.Top;
  // Mirroring reads the source backwards from its last column or row: with w = 17 and the grip on
  // the left, sx is 16 and sw is -17. A bottom-right grip is copied unchanged.
  const Integer sx = GripOnLeft() ? w - 1 : 0, sy = PanelAtBottom() ? 0 : h - 1;
  const Integer sw = GripOnLeft() ? -w : w, sh = PanelAtBottom() ? h : -h;
  // Keeps a glyph larger than the grip from spilling over the rest of the panel.
  canvas->IntersectClip(r);
  StretchBlt(canvas->DeviceContext(), x, y, w, h, glyph.Canvas()->Handle(), sx, sy, sw, sh, SRCCOPY);
}

// Paints from the outside in: shadow, border, separating line, client edge, grip and button, then
// the plain fills. The saved device state brackets it all, so the clip exclusions made on the way
// do not outlast the call.
void TcxCustomEditPopupWindowViewInfo::PaintTo(TcxCanvas* canvas) {
  canvas->PushDeviceState();
  TRect r = Bounds;
  if (Shadow) {
    r.Right -= ShadowWidth;
    r.Bottom -= ShadowWidth;
    PaintContainerShadow(canvas, r);
  }
  DrawBorder(canvas, r);
  const Integer edge = NativeStyle ? 2 : TableClientEdgeWidth(BorderStyle);
  // The line lies just outside the client area and its edge, on the side facing the panel, in the
  // pixel CalculateBorderExtent reserved.
  if (SysPanelStyle && (BorderStyle == epbsSingle || CloseButtonThemeState != 0)) {
    const Integer left = ClientArea.Left - (ClientEdge ? edge : 0), right = ClientArea.Right + (ClientEdge ? edge : 0);
    const Integer y = PanelAtBottom() ? ClientArea.Bottom + (ClientEdge ? edge : 0)
                                      : ClientArea.Top - (ClientEdge ? edge : 0) - 1;
    canvas->FillRectColor(TRect(left, y, right, y + 1), clBtnText);
  }
  if (ClientEdge) {
    TRect e = r;
    // Taking the panel off the inner rectangle leaves only the client area and its edge to be
    // framed.
    const Integer panel = SysPanelStyle ? SysPanelHeight + (NativeStyle || BorderStyle == epbsSingle ? 1 : 0) : 0;
    if (PanelAtBottom()) e.Bottom -= panel;
    else e.Top += panel;
    canvas->DrawBevelEdge(e, true, true);
    if (NativeStyle || BorderStyle != epbsFlat) canvas->DrawBevelEdge(GrowRect(e, -1, -1), true, false);
  }
  if (SysPanelStyle) {
    if (Sizeable) {
      // Undoes the clipping set by DrawPopupSizeGrip; otherwise everything painted afterwards
      // would be confined to the grip.
      canvas->PushDeviceState();
      DrawPopupSizeGrip(canvas);
      canvas->PopDeviceState();
      // The strip fill at the end covers the whole panel, so the grip, and likewise the button,
      // must be clipped out or it would erase them.
      canvas->ExcludeFromClip(SizeGripDrawRect);
    }
    if (!CloseButtonRect.IsEmpty()) {
      DrawCloseButton(canvas);
      canvas->ExcludeFromClip(CloseButtonRect);
    }
  }
  canvas->FillRectColor(ClientArea, clBtnFace);
  if (SysPanelStyle) {
    TRect strip = r;
    if (PanelAtBottom()) strip.Top = strip.Bottom - SysPanelHeight;
    else strip.Bottom = strip.Top + SysPanelHeight;
    canvas->FillRectColor(strip, clBtnFace);
  }
  canvas->PopDeviceState();
}

// Tells whether a point may start sizing and which edges would move. Bounds starts at 0,0, so x
// and y compare directly with sizes: at width 200 and a zone of 17 with the grip on the right, x
// from 183 on gives dx = 1. A border point outside the zones returns true with both directions 0.
bool TcxCustomEditPopupWindowViewInfo::GetSizingHitTest(Integer x, Integer y, Integer& dx, Integer& dy) {
  dx = dy = 0;
  const TPoint p(x, y);
  if (!Sizeable || !PtInRect(&Bounds, p)) return false;
  // Tested before FrameRect, because the grip lies inside that rectangle and would be rejected
  // there.
  if (SysPanelStyle && PtInRect(&SizeGripRect, p)) {
    dx = GripOnLeft() ? -1 : 1;
    dy = PanelAtBottom() ? 1 : -1;
    return true;
  }
  if (PtInRect(&FrameRect, p)) return false;
  if (GripOnLeft() && x < SizingZone) dx = -1;
  else if (!GripOnLeft() && x >= Bounds.Width() - SizingZone) dx = 1;
  if (!PanelAtBottom() && y < SizingZone) dy = -1;
  else if (PanelAtBottom() && y >= Bounds.Height() - SizingZone) dy = 1;
  return true;
}

// ---- window --------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomEditPopupWindow)

TcxCustomEditPopupWindow::TcxCustomEditPopupWindow(TWinControl* owner_control) : TcxCustomPopupWindow(owner_control) {
  // The size comes from CalculateSize and from user sizing instead.
  SetSizeToChildren(false);
}

// The shared sizing state would otherwise keep a dangling pointer to this window.
TcxCustomEditPopupWindow::~TcxCustomEditPopupWindow() {
  if (gSizing.Window == this) gSizing = TSizingState();
}

// Null when the owner is missing or is not a drop-down edit, so callers have to check.
TcxCustomDropDownEdit* TcxCustomEditPopupWindow::GetOwnerControl() const {
  return dynamic_cast<TcxCustomDropDownEdit*>(OwnerControl());
}

TObject* TcxCustomEditPopupWindow::EnclosingObject() const {
  if (TObject* edit = OwnerControl()) return edit;
  return TcxCustomPopupWindow::EnclosingObject();
}

// Like the setters below, keeps the window's flag and the view info's copy equal. None of them
// recalculates or repaints; the new value takes effect at the next layout.
void TcxCustomEditPopupWindow::SetBorderStyle(TcxEditPopupBorderStyle v) {
  borderStyle_ = v;
  GetPopupViewInfo()->BorderStyle = v;
}
void TcxCustomEditPopupWindow::SetClientEdge(bool v) {
  clientEdge_ = v;
  GetPopupViewInfo()->ClientEdge = v;
}
void TcxCustomEditPopupWindow::SetCloseButton(bool v) {
  closeButton_ = v;
  GetPopupViewInfo()->CloseButton = v;
}
void TcxCustomEditPopupWindow::SetNativeStyle(bool v) {
  nativeStyle_ = v;
  GetPopupViewInfo()->NativeStyle = v;
}
void TcxCustomEditPopupWindow::SetShadow(bool v) {
  shadow_ = v;
  GetPopupViewInfo()->Shadow = v;
}
void TcxCustomEditPopupWindow::SetSizeable(bool v) {
  sizeable_ = v;
  GetPopupViewInfo()->Sizeable = v;
}
void TcxCustomEditPopupWindow::SetSysPanelStyle(bool v) {
  sysPanelStyle_ = v;
  GetPopupViewInfo()->SysPanelStyle = v;
}

// The bounds start at 0,0 and include the shadow, so the resulting rectangles can be compared
// directly with mouse positions in the window.
void TcxCustomEditPopupWindow::CalculateViewInfo() {
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  vi->Bounds = TRect(0, 0, Width(), Height());
  vi->Calculate();
}

// Works from the margins rather than the stored ClientArea, so it needs no earlier Calculate.
void TcxCustomEditPopupWindow::AdjustClientRect(TRect& rect) {
  TRect extent;
  GetPopupViewInfo()->GetBorderExtent(extent);
  rect = TRect(extent.Left, extent.Top, Width() - extent.Right, Height() - extent.Bottom);
}

// Recalculates before every paint, so flags changed since the last layout are honoured.
void TcxCustomEditPopupWindow::Paint() {
  CalculateViewInfo();
  GetPopupViewInfo()->PaintTo(FormCanvas());
}

// The margins alone, plus room for button and grip when the panel allows sizing: margins of 3 + 6,
// a 13-pixel button and a 15-pixel grip give 9 + 13 + 15 + 10 = 47. The layout is refreshed first
// because both rectangles come from it.
void TcxCustomEditPopupWindow::GetMinSize(TSize& size) {
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  TRect extent;
  vi->GetBorderExtent(extent);
  size = TSize(extent.Left + extent.Right, extent.Top + extent.Bottom);
  if (sizeable_ && sysPanelStyle_) {
    CalculateViewInfo();
    size.cx += vi->CloseButtonRect.Width() + vi->SizeGripRect.Width() + 10;
  }
}

void TcxCustomEditPopupWindow::CalculateSize() {
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  // The corner CalculatePlacement assigns to a popup opening down and to the right. The real
  // direction is known only once the window has a size and a position.
  vi->GripCorner = 3;
  TcxCustomDropDownEdit* edit = GetOwnerControl();
  if (edit) OwnerBounds = edit->PopupOwnerBounds();
  TRect extent;
  vi->GetBorderExtent(extent);
  TSize m, c;
  GetMinSize(m);
  if (edit) edit->PopupContentSize(c);
  Integer w, h;
  // Automatic sizing wraps the content in the margins. Otherwise a positive PopupWidth wins and
  // the edit's own width is the fallback, so a width of 0 on a 120-pixel edit gives 120.
  if (AutoSize()) w = c.cx + extent.Left + extent.Right;
  else w = PopupWidth > 0 ? PopupWidth : (edit ? edit->Width() : 0);
  if (sizeable_ && MinWidth > 0) w = std::max(w, MinWidth);
  if (AutoSize()) h = c.cy + extent.Top + extent.Bottom;
  else h = PopupHeight > 0 ? PopupHeight : std::max<Integer>(MinHeight, m.cy);
  if (sizeable_ && MinHeight > 0) h = std::max(h, MinHeight);
  // The smallest workable size applies last, even to popups that are not sizeable.
  SetBounds(Left(), Top(), std::max<Integer>(w, m.cx), std::max<Integer>(h, m.cy));
}

TPoint TcxCustomEditPopupWindow::CalculatePlacement() {
  TcxCustomDropDownEdit* edit = GetOwnerControl();
  if (edit) {
    // The base class places the window relative to the anchor, so the owner's current bounds must
    // be set before it is called.
    OwnerBounds = edit->PopupOwnerBounds();
    SetAnchorBounds(OwnerBounds);
    SetAnchorParent(edit->Parent());
  }
  TPoint p = TcxCustomPopupWindow::CalculatePlacement();
  if (!edit || !edit->Parent()) return p;
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  const TRect o(edit->Parent()->ClientToScreen(OwnerBounds.TopLeft()),
                edit->Parent()->ClientToScreen(OwnerBounds.BottomRight()));
  TRect a;
  MonitorWorkAreaAt(p, a);
  const Integer w = Width(), h = Height();
  // The direction is inferred from where the popup ended up. It counts as leftward when its right
  // edge meets the owner's right edge under alignment 2, touches the owner's left edge, or was
  // pushed against the work area's right edge. The vertical test follows the same pattern.
  const bool left = (HorzAlignment() == 2 && p.X + w == o.Right && p.X > a.Left) || p.X + w == o.Left ||
                    (p.X + w == a.Right && p.X < o.Right);
  const bool up = (VertAlignment() == 2 && p.Y + h == o.Bottom && p.Y > a.Top) || p.Y + h == o.Top ||
                  (p.Y + h == a.Bottom && p.Y < o.Bottom);
  vi->GripCorner = left ? (up ? 0 : 2) : (up ? 1 : 3);
  // Moves the popup down so that its body, not its shadow, touches the editor. This has to follow
  // the comparisons above, which need the unshifted position.
  if (shadow_ && up) p.Y += ShadowWidth;
  return p;
}

bool TcxCustomEditPopupWindow::ShrinksToWorkArea() {
  TcxCustomDropDownEdit* edit = GetOwnerControl();
  return edit && edit->EffectiveDropDownProperties()->KeepsPopupInsideWorkArea();
}

// The client area must be known before the content is positioned in it. Update then repaints at
// once instead of waiting for the message queue.
void TcxCustomEditPopupWindow::RecalculateLayout() {
  TcxCustomDropDownEdit* edit = GetOwnerControl();
  if (edit) OwnerBounds = edit->PopupOwnerBounds();
  CalculateViewInfo();
  if (edit) edit->PositionPopupContent(GetPopupViewInfo()->ClientArea);
  if (HandleAllocated()) {
    InvalidateRect(Handle(), nullptr, TRUE);
    Update();
  }
}

void TcxCustomEditPopupWindow::ApplyPopupWindowRegion() {
  if (!HandleAllocated()) return;
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  // Only a non-native shadow is left out of the body: a 200 by 100 window then has a body of 197
  // by 97.
  const bool cut = shadow_ && !nativeStyle_;
  TRect body(0, 0, Width() - (cut ? ShadowWidth : 0), Height() - (cut ? ShadowWidth : 0));
  TRect overEditor;
  TcxCustomDropDownEdit* edit = GetOwnerControl();
  if (cut && !vi->PanelAtBottom() && edit && edit->Parent()) {
    // Opened above the editor: the bottom shadow strip's part over the editor.
    const TPoint o = ScreenToClient(edit->Parent()->ClientToScreen(OwnerBounds.TopLeft()));
    overEditor = TRect(o.X, Height() - ShadowWidth, o.X + OwnerBounds.Width() - ShadowWidth, Height());
  }
  UpdateWindowRegion(Handle(), body, !cut, overEditor, cut);
}

// A popup whose editor has no handle or is hidden is finalized instead of shown.
void TcxCustomEditPopupWindow::ShowPopup(TWinControl* focus_control) {
  if (IsFreed()) return;
  TcxCustomDropDownEdit* edit = GetOwnerControl();
  if (edit && (!edit->HandleAllocated() || !IsWindowVisible(edit->Handle()))) {
    edit->DoFinalizePopup();
    return;
  }
  TcxCustomPopupWindow::ShowPopup(focus_control);
}

void TcxCustomEditPopupWindow::FireClosed() {
  if (gSizing.Window == this) {
    gSizing.Dragging = false;
    gSizing.CursorShown = false;
  }
  TcxCustomPopupWindow::FireClosed();
}

// If the popup closes during a drag, drawing the frame again erases it from the screen; emptying
// Frame keeps it from being drawn a further time.
void TcxCustomEditPopupWindow::FireClosing() {
  TcxCustomPopupWindow::FireClosing();
  if (gSizing.Window == this && !gSizing.Frame.IsEmpty()) {
    DrawSizingFrame(gSizing.Frame);
    gSizing.Frame = TRect();
  }
}

// Passes the modal result on to the edit as a close reason; anything other than OK or Cancel
// becomes crClosedOtherwise. Without an edit the popup just closes.
void TcxCustomEditPopupWindow::FinishModal() {
  if (IsFreed()) return;
  TcxCustomDropDownEdit* edit = GetOwnerControl();
  const TModalResult result = ModalResult();
  if (!edit) {
    ClosePopup();
    return;
  }
  edit->CloseUp(result == mrOk ? crAccept : result == mrCancel ? crCancel : crClosedOtherwise);
}

// While dropped down, closing goes through the edit as a cancel, so that the edit takes part in
// it.
void TcxCustomEditPopupWindow::NativeClose() {
  TcxCustomDropDownEdit* edit = GetOwnerControl();
  if (edit && edit->DroppedDown()) edit->CloseUp(crCancel);
  else TcxCustomPopupWindow::NativeClose();
}

void TcxCustomEditPopupWindow::ForwardCharToFocus(char32_t c) {
  if (HWND focus = GetFocus()) SendMessage(focus, WM_CHAR, WPARAM(c), 0);
}

void TcxCustomEditPopupWindow::WndProc(TMessage& m) {
  if (m.Msg == DXM_POPUPFORWARDCHAR) {
    // The popup may have closed before the message arrives, so the character is passed on only
    // while this window is still listed as shown.
    if (std::find(ShownPopups().begin(), ShownPopups().end(), this) != ShownPopups().end())
      ForwardCharToFocus(char32_t(m.WParam));
    return;
  }
  if (m.Msg == WM_MOUSELEAVE) MouseLeft();
  // On deactivation LParam holds the window being activated. It is stored before the base handles
  // the message, so that Deactivate can look at it.
  if (m.Msg == WM_ACTIVATE) activating_ = LOWORD(m.WParam) == WA_INACTIVE ? reinterpret_cast<HWND>(m.LParam) : nullptr;
  TcxCustomPopupWindow::WndProc(m);
}

void TcxCustomEditPopupWindow::KeyDown(Word& key, TShiftState shift) {
  if (TcxCustomDropDownEdit* edit = GetOwnerControl(); edit && TakesFocus()) {
    edit->PopupKeyDown(key, shift);
    // The edit sees the key first and may close the popup or consume the key by zeroing it; the
    // base must not run after either.
    if (IsFreed() || key == 0) return;
  }
  TcxCustomPopupWindow::KeyDown(key, shift);
}

// Climbs the parent chain of the control being activated and skips the base handling if it reaches
// this window. An unknown or null window goes straight to the base.
void TcxCustomEditPopupWindow::Deactivate() {
  // The window taking the activation is a form hosted inside this popup.
  for (TControl* c = activating_ ? FindControl(activating_) : nullptr; c; c = c->Parent())
    if (c == this) return;
  TcxCustomPopupWindow::Deactivate();
}

// Width and height are in-out: the proposed size comes back raised to the minimums and, for a
// lookup list, adjusted to what the list accepts.
bool TcxCustomEditPopupWindow::CanResize(Integer& width, Integer& height) {
  if (!TcxCustomPopupWindow::CanResize(width, height)) return false;
  if (!sizeable_ || (width == Width() && height == Height())) return true;
  TSize m;
  GetMinSize(m);
  if (MinWidth > 0) m.cx = std::max<Integer>(m.cx, MinWidth);
  if (MinHeight > 0) m.cy = std::max<Integer>(m.cy, MinHeight);
  width = std::max<Integer>(width, m.cx);
  height = std::max<Integer>(height, m.cy);
  TcxCustomDropDownEdit* edit = GetOwnerControl();
  if ((width != Width() || height != Height()) && edit && edit->UsesLookupData() &&
      edit->EffectiveDropDownProperties()->ShowsLookupListInPopup()) {
    TRect extent;
    GetPopupViewInfo()->GetBorderExtent(extent);
    TSize content(width - extent.Left - extent.Right, height - extent.Top - extent.Bottom);
    // The list judges the content size without margins and may change it. A refusal is answered by
    // handing back the current size, not by returning false.
    if (!edit->QueryLookupData()->CanResizeList(content, AvailableContentHeight())) {
      width = Width();
      height = Height();
      return true;
    }
    // The margins are added back and the minimums applied again, as the list may have gone below
    // them.
    width = std::max<Integer>(content.cx + extent.Left + extent.Right, m.cx);
    height = std::max<Integer>(content.cy + extent.Top + extent.Bottom, m.cy);
  }
  return true;
}

// Measures the height the content may take within the work area, less the margins and never below
// zero. For a popup opening downwards at 300 in an area ending at 1040, with margins of 30 in
// total, this is 710.
Integer TcxCustomEditPopupWindow::AvailableContentHeight() {
  TRect extent, area;
  GetPopupViewInfo()->GetBorderExtent(extent);
  MonitorWorkAreaAt(TPoint(Left(), Top()), area);
  Integer height = area.Bottom - Top();
  // A popup above its editor grows upwards, up to the work area's top.
  if (TcxCustomDropDownEdit* edit = GetOwnerControl(); edit && edit->Parent()) {
    const Integer editor_top = edit->Parent()->ClientToScreen(OwnerBounds.TopLeft()).Y;
    if (Top() + Height() <= editor_top) height = editor_top - area.Top;
  }
  return std::max<Integer>(0, height - extent.Top - extent.Bottom);
}

// The rectangles and the window region both depend on the size, so each size change rebuilds them.
void TcxCustomEditPopupWindow::Resize() {
  TcxCustomPopupWindow::Resize();
  CalculateViewInfo();
  ApplyPopupWindowRegion();
}

// ---- user sizing and the close button ----------------------------------------------------------------

void TcxCustomEditPopupWindow::SetSizingCursor(Integer dx, Integer dy) {
  SetCursor(SizingCursor(dx, dy));
}

bool TcxCustomEditPopupWindow::Dragging() const { return gSizing.Window == this && gSizing.Dragging; }
TRect TcxCustomEditPopupWindow::SizingFrameBounds() const { return gSizing.Window == this ? gSizing.Frame : TRect(); }

// DrawFocusRect inverts pixels, so drawing the same rectangle twice removes it. Callers rely on
// this: they draw the old frame again to erase it before showing a new one.
void TcxCustomEditPopupWindow::DrawSizingFrame(const TRect& r) {
  if (r.IsEmpty()) return;
  // The screen's own device context, since the frame may reach beyond the window.
  HDC dc = GetDC(nullptr);
  TRect f(r.Left, r.Top, r.Right - (shadow_ ? ShadowWidth : 0), r.Bottom - (shadow_ ? ShadowWidth : 0));
  const Integer times = std::max<Integer>(GetPopupViewInfo()->GetBorderWidth(false), 2);
  for (Integer i = 0; i < times; ++i) {
    DrawFocusRect(dc, &f);
    f = GrowRect(f, -1, -1);
  }
  ReleaseDC(nullptr, dc);
}

// The close button takes precedence over sizing. Its pressed state is what MouseUp later looks
// for.
void TcxCustomEditPopupWindow::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxCustomPopupWindow::MouseDown(button, shift, x, y);
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  if (button != mbLeft) return;
  const TPoint p(x, y);
  if (sysPanelStyle_ && !vi->CloseButtonRect.IsEmpty() && PtInRect(&vi->CloseButtonRect, p)) {
    vi->CloseButtonState = cxbsPressed;
    InvalidateRect(Handle(), &vi->CloseButtonRect, FALSE);
    return;
  }
  Integer dx, dy;
  // Sizing needs the mouse capture, as moves outside the window would not arrive without it.
  if (!HoldsCapture() || !vi->GetSizingHitTest(x, y, dx, dy)) return;
  gSizing = TSizingState();
  gSizing.Window = this;
  gSizing.Dragging = true;
  gSizing.Dx = dx;
  gSizing.Dy = dy;
  // Keeps the edge from jumping to the pointer: pressing at x = 195 in a 200-pixel window stores
  // 5, so a pointer at screen position 400 puts the right edge at 405.
  gSizing.GrabX = dx == -1 ? x : Width() - x;
  gSizing.GrabY = dy == -1 ? y : Height() - y;
  SetSizingCursor(dx, dy);
  gSizing.Frame = BoundsRect();
  gSizing.FinalBounds = gSizing.Frame;
  DrawSizingFrame(gSizing.Frame);
}

// Updates the close button first, then either the hover cursor or, during a drag, the frame. The
// window itself keeps its size until MouseUp.
void TcxCustomEditPopupWindow::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxCustomPopupWindow::MouseMove(shift, x, y);
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  const TPoint p(x, y);
  // The close button follows the pointer.
  if (!vi->CloseButtonRect.IsEmpty()) {
    const bool inside = PtInRect(&vi->CloseButtonRect, p);
    TcxButtonState state = vi->CloseButtonState;
    // Leaving a pressed button drops the press for good: coming back with the mouse button still
    // down does not restore it, so the release then closes nothing.
    if (state != cxbsNormal && !inside) state = cxbsNormal;
    else if (state == cxbsNormal && inside && !shift.Contains(ssLeft) && !shift.Contains(ssRight) &&
             !shift.Contains(ssMiddle) && !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt))
      state = cxbsHot;
    if (state != vi->CloseButtonState) {
      vi->CloseButtonState = state;
      InvalidateRect(Handle(), &vi->CloseButtonRect, FALSE);
    }
  }
  if (!Dragging()) {
    Integer dx, dy;
    if (vi->GetSizingHitTest(x, y, dx, dy)) {
      SetSizingCursor(dx, dy);
      gSizing.Window = this;
      gSizing.CursorShown = true;
    } else if (gSizing.Window == this && gSizing.CursorShown) {
      SetCursor(crDefault);
      gSizing.CursorShown = false;
    }
    return;
  }
  // Dragging: the edges on the grip's sides follow the pointer less the grab offsets.
  const TRect cur = BoundsRect();
  TRect r = gSizing.Frame.IsEmpty() ? cur : gSizing.Frame;
  const TPoint s = ClientToScreen(p);
  const bool hasGrip = sysPanelStyle_ && !vi->SizeGripRect.IsEmpty();
  const bool inGrip = hasGrip && PtInRect(&vi->SizeGripRect, p);
  if (gSizing.Dx == -1) r.Left = s.X - gSizing.GrabX;
  if (gSizing.Dx == 1) {
    const Integer right = s.X + gSizing.GrabX;
    // With a grip, the edge does not grow while the pointer is still inside the window but off the
    // grip. After shrinking, moving back out enlarges the frame again only once the pointer
    // reaches the grip or leaves the window; shrinking is not held back.
    if (!(hasGrip && right > r.Right && x < Width() && !inGrip)) r.Right = right;
  }
  if (gSizing.Dy == -1) r.Top = s.Y - gSizing.GrabY;
  if (gSizing.Dy == 1) {
    const Integer bottom = s.Y + gSizing.GrabY;
    if (!(hasGrip && bottom > r.Bottom && y < Height() && !inGrip)) r.Bottom = bottom;
  }
  Integer w = r.Width(), h = r.Height();
  // CanResize may change w and h, so the edges are rebuilt from them below.
  if (!CanResize(w, h) || (w == cur.Width() && h == cur.Height() && r == gSizing.Frame)) return;
  // Anchored at the fixed edges.
  if (gSizing.Dx == -1) r.Left = r.Right - w;
  else r.Right = r.Left + w;
  if (gSizing.Dy == -1) r.Top = r.Bottom - h;
  else r.Bottom = r.Top + h;
  // Kept overlapping the editor horizontally and inside the work area.
  if (TcxCustomDropDownEdit* edit = GetOwnerControl(); edit && edit->Parent()) {
    const TRect o(edit->Parent()->ClientToScreen(OwnerBounds.TopLeft()),
                  edit->Parent()->ClientToScreen(OwnerBounds.BottomRight()));
    // At least one pixel of overlap remains: for an editor spanning 100 to 200, the left edge
    // stops at 199 and the right edge at 101.
    if (r.Left > o.Right - 1) r.Left = o.Right - 1;
    if (r.Right < o.Left + 1) r.Right = o.Left + 1;
  }
  TRect a;
  MonitorWorkAreaAt(cur.TopLeft(), a);
  // Clipping comes after CanResize, so the work area wins over the minimum size.
  r.Left = std::max(r.Left, a.Left);
  r.Top = std::max(r.Top, a.Top);
  r.Right = std::min(r.Right, a.Right);
  r.Bottom = std::min(r.Bottom, a.Bottom);
  if (r == gSizing.Frame) return;
  // From the first real change of the frame on, the edit is told that the user chose the size.
  if (TcxCustomDropDownEdit* edit = GetOwnerControl()) {
    edit->SetSizeRemembered(true);
    edit->SetPopupSizeChanged(true);
  }
  // The old frame must be erased with its exact rectangle before Frame is overwritten.
  DrawSizingFrame(gSizing.Frame);
  gSizing.Frame = r;
  if (!r.IsEmpty()) gSizing.FinalBounds = r;
  DrawSizingFrame(gSizing.Frame);
}

void TcxCustomEditPopupWindow::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxCustomPopupWindow::MouseUp(button, shift, x, y);
  if (IsFreed()) return;
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  if (Dragging()) {
    if (HoldsCapture()) ReleaseCapture();
    gSizing.Dragging = false;
    // Erased before SetBounds: inverting restores the screen only while the pixels beneath are
    // unchanged.
    DrawSizingFrame(gSizing.Frame);
    gSizing.Frame = TRect();
    const TRect b = gSizing.FinalBounds;
    SetBounds(b.Left, b.Top, b.Width(), b.Height());
    RecalculateLayout();
    Integer dx, dy;
    SetSizingCursor(0, 0);
    if (vi->GetSizingHitTest(x, y, dx, dy)) SetSizingCursor(dx, dy);
    return;
  }
  if (vi->CloseButtonState == cxbsPressed) {
    const TPoint p(x, y);
    // CloseQuery can refuse, and it may also free the window, hence the second check.
    if (PtInRect(&vi->CloseButtonRect, p) && CloseQuery() && !IsFreed()) {
      if (TcxCustomDropDownEdit* edit = GetOwnerControl()) edit->CloseUp(crClosedOtherwise);
      else ClosePopup();
      // Closing may have freed or hidden the popup, in which case the button must not be touched
      // any more.
      if (IsFreed() || !IsWindowVisible(Handle())) return;
    }
    vi->CloseButtonState = PtInRect(&vi->CloseButtonRect, p) ? cxbsHot : cxbsNormal;
    InvalidateRect(Handle(), &vi->CloseButtonRect, FALSE);
  }
}

// During a drag the pointer regularly leaves the window, so the sizing cursor is kept then.
void TcxCustomEditPopupWindow::MouseLeft() {
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  if (vi->CloseButtonState != cxbsNormal) {
    vi->CloseButtonState = cxbsNormal;
    if (HandleAllocated()) InvalidateRect(Handle(), &vi->CloseButtonRect, FALSE);
  }
  if (!Dragging()) SetCursor(crDefault);
}

}  // namespace korvan
