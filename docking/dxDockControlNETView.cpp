// The NET view: metrics, colours and flat drawing of captions, tabs and hide bars.
#include "docking/internal/dxDockControlNETView.h"

#include <algorithm>

#include "user/Windows.h"

namespace korvan {

// Paints dock frames flat, with plain fills and one-pixel edges; caption and scroll buttons show
// edges only while hot. The size methods work out strip and bar thickness from the font and image
// sizes, and the drawing methods ask colour getters for their shades. The caption buttons call
// DrawCaptionButton for the edges, then SignPen, then draw their sign; the order matters because
// drawing edges changes the pen. Pen, brush, font and clip region belong to the canvas and are not
// restored afterwards.
KORVAN_IMPLEMENT_CLASS(TdxDockControlNETPainter)

namespace {
// LineTo leaves out its end pixel, so callers pass a point one step past the last pixel wanted:
// from x 3 to x 10 covers 3 to 9.
void Line(TCanvas* canvas, Integer x1, Integer y1, Integer x2, Integer y2) {
  canvas->MoveTo(x1, y1);
  canvas->LineTo(x2, y2);
}

void SignPen(TCanvas* canvas, TColor color, Integer width = 1) {
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(width);
  canvas->Pen()->SetColor(color);
  canvas->Brush()->SetStyle(bsClear);
}
}  // namespace

void TdxDockControlNETPainter::InitManagerFont(TdxDockingManager* manager) {
  TdxDockControlPainter::InitManagerFont(manager);
  manager->Font()->SetName("Tahoma");
}

Integer TdxDockControlNETPainter::GetTabsHeight() {
  // The strip must hold both text and images, so the larger need wins. With a FontSize of 11 and a
  // vertical offset of 1, 16-pixel images give max(27, 24) = 27 and 24-pixel images give 32.
  return std::max(FontSize() + 16, 4 * GetTabVertOffset() + GetImageHeight() + 4);
}

Integer TdxDockControlNETPainter::GetHideBarHeight() {
  return std::max(FontSize() + 16, 2 * GetHideBarVertInterval() + GetImageHeight() + 4);
}

Integer TdxDockControlNETPainter::GetHideBarWidth() {
  return std::max(FontSize() + 16, 2 * GetHideBarVertInterval() + GetImageWidth() + 4);
}

// Lifts all three channels by one shared amount, which keeps the hue. The lift is 35, less
// whatever the brightest channel has above 220, so no channel passes 255: (212, 208, 200) becomes
// (247, 243, 235), but (250, 230, 20) gains only 5 and becomes (255, 235, 25).
TColor TdxDockControlNETPainter::PaleColorOf(TColor color) {
  COLORREF c = ColorToRGB(color);
  long r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  long d = std::min(0L, 220 - std::max({r, g, b}));
  auto clamp = [](long v) { return BYTE(std::clamp(v, 0L, 255L)); };
  return TColor(RGB(clamp(r + d + 35), clamp(g + d + 35), clamp(b + d + 35)));
}

TColor TdxDockControlNETPainter::GetPaleColor() { return PaleColorOf(GetColor()); }

TColor TdxDockControlNETPainter::GetCaptionColor(bool active) { return active ? clActiveCaption : GetColor(); }

TColor TdxDockControlNETPainter::GetCaptionFontColor(bool active) { return active ? clCaptionText : clBlack; }

TColor TdxDockControlNETPainter::GetTabFontColor(bool active) {
  TColor c = GetFont()->Color();
  return active ? c : LightColor(c);
}

void TdxDockControlNETPainter::DrawBorder(TCanvas* canvas, TRect r) {
  FillBorderStrips(canvas, r);
  // An auto-hidden control also gets a one-pixel outline. Style 4 darkens left and top, style 2
  // darkens right and bottom, so all four sides end up in the same shade.
  if (DockControl() && DockControl()->AutoHide()) {
    DrawColorEdge(canvas, r, 16, 4, GetColor());
    DrawColorEdge(canvas, r, 32, 2, GetColor());
  }
}

void TdxDockControlNETPainter::DrawCaption(TCanvas* canvas, TRect r, bool active) {
  FillRect(canvas, r, GetCaptionColor(active));
  if (active || r.IsEmpty()) return;
  // A frame in the dark tone, its four corner pixels left out.
  SignPen(canvas, DarkColor(GetCaptionColor(false)));
  Line(canvas, r.Left + 1, r.Top, r.Right - 1, r.Top);
  Line(canvas, r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom - 1);
  Line(canvas, r.Left, r.Top + 1, r.Left, r.Bottom - 1);
  Line(canvas, r.Right - 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
}

void TdxDockControlNETPainter::DrawCaptionText(TCanvas* canvas, TRect r, bool active) {
  if (!DockControl() || r.IsEmpty()) return;
  // Assign copies the whole font, colour included, so the caption colour has to be set after it.
  canvas->Font()->Assign(GetFont());
  canvas->Font()->SetColor(GetCaptionFontColor(active));
  DrawSingleLineText(canvas, DockControl()->Caption(), r);
}

// Sunken while down and hot, raised while only hot, otherwise no edges at all. A button held down
// with the pointer moved off it is not hot and so looks idle.
void TdxDockControlNETPainter::DrawCaptionButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot) {
  TColor c = GetCaptionColor(active);
  if (down && hot) {
    DrawColorEdge(canvas, r, 16, 4, c);
    DrawColorEdge(canvas, r, 32, 5, c);
  } else if (hot) {
    DrawColorEdge(canvas, r, 16, 3, c);
    DrawColorEdge(canvas, r, 32, 2, c);
  }
}

void TdxDockControlNETPainter::DrawCaptionCloseButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot,
                                                      bool switched) {
  DrawCaptionButton(canvas, r, active, down, hot);
  SignPen(canvas, GetCaptionSignColor(active, down, hot));
  Line(canvas, r.Left + 3, r.Top + 3, r.Right - 2, r.Bottom - 2);
  Line(canvas, r.Right - 3, r.Top + 3, r.Left + 2, r.Bottom - 2);
}

void TdxDockControlNETPainter::DrawCaptionHideButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot,
                                                     bool switched) {
  DrawCaptionButton(canvas, r, active, down, hot);
  SignPen(canvas, GetCaptionSignColor(active, down, hot));
  if (switched) {
    // The lying pin. In a 12 by 12 box the hollow body covers x 3 to 9 and y 3 to 7, the plate at
    // x 3 sticks out one pixel above and below, a line at y 6 thickens the lower side, and the
    // needle at y 5 meets the middle.
    canvas->Rectangle(r.Left + 3, r.Top + 3, r.Right - 2, r.Bottom - 4);
    Line(canvas, r.Left + 3, r.Top + 2, r.Left + 3, r.Bottom - 3);
    Line(canvas, r.Left + 3, r.Bottom - 6, r.Right - 3, r.Bottom - 6);
    Line(canvas, r.Left + 1, r.Top + 5, r.Left + 3, r.Top + 5);
  } else {
    canvas->Rectangle(r.Left + 4, r.Top + 2, r.Right - 3, r.Bottom - 3);
    Line(canvas, r.Left + 3, r.Bottom - 4, r.Right - 2, r.Bottom - 4);
    Line(canvas, r.Right - 5, r.Top + 2, r.Right - 5, r.Bottom - 3);
    Line(canvas, r.Left + 6, r.Bottom - 3, r.Left + 6, r.Bottom - 1);
  }
}

void TdxDockControlNETPainter::DrawCaptionMaximizeButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot,
                                                         bool switched) {
  DrawCaptionButton(canvas, r, active, down, hot);
  // The pen widens with the button: 12 pixels give width 1, 16 give 2 and 32 give 3. It is set
  // back to 1 at the end so that later lines stay thin.
  SignPen(canvas, GetCaptionSignColor(active, down, hot), (r.Right - r.Left) / 16 + 1);
  if (switched) {
    canvas->Rectangle(r.Left + 5, r.Top + 2, r.Right - 1, r.Bottom - 4);
    canvas->Rectangle(r.Left + 2, r.Top + 5, r.Right - 4, r.Bottom - 1);
  } else {
    canvas->Rectangle(r.Left + 3, r.Top + 3, r.Right - 2, r.Bottom - 2);
  }
  canvas->Pen()->SetWidth(1);
}

void TdxDockControlNETPainter::DrawTabs(TCanvas* canvas, TRect r, TRect activeTabRect,
                                        TdxTabContainerTabsPosition position) {
  // The strip is the tab row plus a band beyond it in the active tab's colour. The dividing line
  // lies inside activeTabRect, on its last row for top tabs and its first row otherwise, so an
  // active tab filled afterwards covers its own stretch and opens onto the band.
  TColor active = GetTabColor(true);
  FillRect(canvas, r, GetTabsColor());
  if (position == tctpTop) {
    DrawColorEdge(canvas, Rect(r.Left, r.Top, r.Right, activeTabRect.Bottom), 8, 5, active);
    FillRect(canvas, Rect(r.Left, activeTabRect.Bottom, r.Right, r.Bottom), active);
  } else {
    DrawColorEdge(canvas, Rect(r.Left, activeTabRect.Top, r.Right, r.Bottom), 2, 5, active);
    FillRect(canvas, Rect(r.Left, r.Top, r.Right, activeTabRect.Top), active);
  }
}

void TdxDockControlNETPainter::DrawTab(TCanvas* canvas, TdxCustomDockControl* control, TRect r, bool active,
                                       TdxTabContainerTabsPosition position) {
  if (active) {
    FillRect(canvas, r, GetColor());
    DrawColorEdge(canvas, r, position == tctpTop ? 20 : 33, 3, GetTabColor(true));
  } else {
    // Only a separator, one pixel beyond the tab's right side and three short at each end. For a
    // tab (10, 0, 60, 20) it is the line x 60 from y 3 to 16.
    DrawColorEdge(canvas, Rect(r.Left - 1, r.Top + 3, r.Right + 1, r.Bottom - 3), 4, 2, GetTabColor(false));
  }
  DrawTabContent(canvas, control, r, active, position);
}

void TdxDockControlNETPainter::DrawTabsScrollButton(TCanvas* canvas, TRect r, bool down, bool hot, bool enabled,
                                                    TdxTabContainerTabsPosition position) {
  TColor c = GetTabsScrollButtonsColor();
  if (down && hot && enabled) {
    DrawColorEdge(canvas, r, 16, 5, c);
    DrawColorEdge(canvas, r, 32, 5, c);
  } else if (enabled && hot) {
    DrawColorEdge(canvas, r, 16, 3, c);
    DrawColorEdge(canvas, r, 32, 3, c);
  }
}

void TdxDockControlNETPainter::DrawScrollArrow(TCanvas* canvas, TRect r, bool right, bool enabled) {
  r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  TColor sign = GetTabsScrollButtonsSignColor(enabled);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetColor(sign);
  canvas->Brush()->SetStyle(enabled ? bsSolid : bsClear);
  canvas->Brush()->SetColor(sign);
  canvas->Polygon(ScrollArrowPoints(r, right));
}

void TdxDockControlNETPainter::DrawTabsScrollRightButton(TCanvas* canvas, TRect r, bool down, bool hot, bool enabled,
                                                         TdxTabContainerTabsPosition position) {
  DrawTabsScrollButton(canvas, r, down, hot, enabled, position);
  DrawScrollArrow(canvas, r, true, enabled);
}

void TdxDockControlNETPainter::DrawTabsScrollLeftButton(TCanvas* canvas, TRect r, bool down, bool hot, bool enabled,
                                                        TdxTabContainerTabsPosition position) {
  DrawTabsScrollButton(canvas, r, down, hot, enabled, position);
  DrawScrollArrow(canvas, r, false, enabled);
}

TRect TdxDockControlNETPainter::HideBarEdgeStrip(TRect r, TdxAutoHidePosition position) {
  Integer w = GetHideBarVertInterval();
  switch (position) {
    case ahpLeft: return Rect(r.Left, r.Top, r.Left + w, r.Bottom);
    case ahpTop: return Rect(r.Left, r.Top, r.Right, r.Top + w);
    case ahpRight: return Rect(r.Right - w, r.Top, r.Right, r.Bottom);
    default: return Rect(r.Left, r.Bottom - w, r.Right, r.Bottom);
  }
}

void TdxDockControlNETPainter::DrawHideBar(TCanvas* canvas, TRect r, TdxAutoHidePosition position) {
  FillRect(canvas, r, GetHideBarColor());
  TRect strip = HideBarEdgeStrip(r, position);
  FillRect(canvas, strip, GetHideBarButtonColor());
  // Must come after the strip is filled. The exclusion stays on the device context after the
  // return, so buttons drawn next on this canvas cannot paint over the strip.
  ExcludeClipRect(canvas->Handle(), strip.Left, strip.Top, strip.Right, strip.Bottom);
}

void TdxDockControlNETPainter::DrawHideBarButton(TCanvas* canvas, TdxCustomDockControl* control, TRect r,
                                                 TdxAutoHidePosition position) {
  // Indexed by position, so the enum values must run left, top, right, bottom from 0. Each entry
  // leaves open the side at the bar's own edge: 34 = 2 + 32 draws top, right and bottom for a left
  // bar.
  static const Integer sides[] = {34, 33, 24, 20};
  FillRect(canvas, r, GetHideBarButtonColor());
  DrawColorEdge(canvas, r, sides[position], 1, GetHideBarButtonColor());
  DrawHideBarButtonContent(canvas, control, r, position);
}

}  // namespace korvan
