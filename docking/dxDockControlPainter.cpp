// The standard view's drawing: borders, captions and their buttons, tabs and tab scroll
// buttons, hide bars and their buttons; the colour shades, edge lines, image placement and
// bitmap turning that every view shares.
#include <algorithm>
#include <cmath>

#include "docking/dxDockControl.h"
#include "rtl/SysUtils.h"
#include "user/Windows.h"
#include "vcl/ImgList.h"

namespace korvan {

namespace {
// Draws the standard raised look and supplies helpers that the other views build on. Most parts
// come down to FillRect plus DrawColorEdge, which turns one base colour into light and dark lines.
// Caption and scroll buttons paint their background first, then PrepareGlyph sets pen and brush,
// then the sign is drawn. A hide-bar button for a tab container is cut into sections, one per
// valid child, with the active child getting the rest. Nothing restores the canvas, so each step
// sets the pen, brush or font it depends on.
Integer Channel(TColor c, int shift) { return Integer((ColorToRGB(c) >> shift) & 0xFF); }

// The clamp is needed because LightenColor rounds twice: channel 255 at 50 percent gives 128 + 128
// = 256, which would wrap to 0 as a byte.
TColor MakeColor(long r, long g, long b) {
  auto clamp = [](long v) { return BYTE(std::clamp<long>(v, 0, 255)); };
  return TColor(RGB(clamp(r), clamp(g), clamp(b)));
}

// The image sections of a tab container's hide-bar button, on side bars downwards and on
// the top and bottom bars rightwards.
TRect SectionAt(const TRect& r, bool vertical, bool atStart, Integer length) {
  // Callers shrink r by the same length after taking a section, so the next call gets the
  // neighbouring one. With r (0, 0, 24, 200) and length 24, the start section is (0, 0, 24, 24)
  // and the end section (0, 176, 24, 200).
  if (vertical)
    return atStart ? Rect(r.Left, r.Top, r.Right, r.Top + length) : Rect(r.Left, r.Bottom - length, r.Right, r.Bottom);
  return atStart ? Rect(r.Left, r.Top, r.Left + length, r.Bottom) : Rect(r.Right - length, r.Top, r.Right, r.Bottom);
}
}  // namespace

// ---- shades, edges and bitmaps -------------------------------------------------------------

TColor TdxDockControlPainter::DarkenColor(TColor c, Integer percent) {
  // The percentage is what remains of each channel: 100 keeps the colour, 0 gives black, and 200
  // at 50 percent becomes 100.
  auto f = [&](int shift) { return std::lround(Channel(c, shift) * percent / 100.0); };
  return MakeColor(f(0), f(8), f(16));
}

// Mixes the colour with white; the percentage is the share of the colour that is kept. At 60
// percent a channel of 100 becomes 60 + 102 = 162, while 100 percent changes nothing and 0 gives
// white.
TColor TdxDockControlPainter::LightenColor(TColor c, Integer percent) {
  long add = std::lround(255 - 255 * percent / 100.0);
  auto f = [&](int shift) { return std::lround(Channel(c, shift) * percent / 100.0) + add; };
  return MakeColor(f(0), f(8), f(16));
}

// The sides are bits: 1 left, 2 top, 4 right, 8 bottom, 16 left and top, 32 right and bottom, 64
// all four. So 33 = 1 + 32 leaves only the top open. The style picks shade a for left and top and
// shade b for right and bottom: 2 and 3 look raised, 4 and 5 sunken, 1 is dark all round, and
// other values use the plain colour.
void TdxDockControlPainter::DrawColorEdge(TCanvas* canvas, TRect r, Integer sides, Integer style, TColor color) {
  TColor a = color, b = color;
  switch (style) {
    case 1: a = b = DarkColor(color); break;
    case 2: a = LightColor(color), b = DarkColor(color); break;
    case 3: a = LightLightColor(color), b = DarkDarkColor(color); break;
    case 4: a = DarkColor(color), b = LightColor(color); break;
    case 5: a = DarkDarkColor(color), b = LightLightColor(color); break;
    default: break;
  }
  bool all = sides & 64;
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  if (all || (sides & (1 | 16))) {
    canvas->Pen()->SetColor(a);
    // The end pixel of LineTo is not drawn, so the line aims one past the corner at Top - 1 to
    // include row Top.
    canvas->MoveTo(r.Left, r.Bottom - 1);
    canvas->LineTo(r.Left, r.Top - 1);
  }
  if (all || (sides & (2 | 16))) {
    canvas->Pen()->SetColor(a);
    canvas->MoveTo(r.Left, r.Top);
    canvas->LineTo(r.Right, r.Top);
  }
  // Right and bottom come after left and top, so the shared top-right and bottom-left corner
  // pixels take shade b.
  if (all || (sides & (4 | 32))) {
    canvas->Pen()->SetColor(b);
    canvas->MoveTo(r.Right - 1, r.Top);
    canvas->LineTo(r.Right - 1, r.Bottom);
  }
  if (all || (sides & (8 | 32))) {
    canvas->Pen()->SetColor(b);
    canvas->MoveTo(r.Right - 1, r.Bottom - 1);
    canvas->LineTo(r.Left - 1, r.Bottom - 1);
  }
}

// Turns the bitmap in place; direction must be 1, 2 or 3. An empty bitmap is left as it is. It
// ends up as 32-bit whatever its format was, since the pixels are moved as whole uint32_t values.
void TdxDockControlPainter::RotateBitmap(TBitmap* bitmap, Integer direction) {
  Integer w = bitmap->Width(), h = bitmap->Height();
  if (w <= 0 || h <= 0) return;
  bitmap->SetPixelFormat(pf32bit);
  // A full copy is taken first, because resizing and writing back into the same bitmap would
  // destroy pixels not yet moved.
  std::vector<uint32_t> src(size_t(w) * size_t(h));
  for (Integer y = 0; y < h; ++y) {
    auto* line = static_cast<uint32_t*>(bitmap->ScanLine(y));
    std::copy(line, line + w, src.begin() + y * w);
  }
  Integer nw = direction == 3 ? w : h, nh = direction == 3 ? h : w;
  if (nw != w || nh != h) bitmap->SetSize(nw, nh);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      // Maps source (x, y) to its target. For a bitmap 3 wide and 2 high turned clockwise, the
      // top-left pixel (0, 0) goes to (1, 0), the top right of the new 2 by 3 bitmap, and (2, 1)
      // goes to (0, 2).
      Integer tx, ty;
      switch (direction) {
        case 1: tx = y, ty = w - 1 - x; break;       // a quarter counter-clockwise
        case 2: tx = h - 1 - y, ty = x; break;       // a quarter clockwise
        default: tx = w - 1 - x, ty = h - 1 - y; break;  // a half turn
      }
      static_cast<uint32_t*>(bitmap->ScanLine(ty))[tx] = src[size_t(y * w + x)];
    }
}

// Two base corners, then the tip. The offsets are fixed, so the box must be more than 10 wide for
// the tip to lie beyond the base. A 16 by 16 button inset to (1, 1, 15, 15) gives a right arrow of
// (5, 3), (5, 11), (9, 7), with the tip level with the middle of the base.
std::vector<TPoint> TdxDockControlPainter::ScrollArrowPoints(const TRect& r, bool right) {
  if (right) return {TPoint(r.Left + 4, r.Top + 2), TPoint(r.Left + 4, r.Bottom - 4), TPoint(r.Right - 6, r.Top + 6)};
  return {TPoint(r.Right - 6, r.Top + 2), TPoint(r.Right - 6, r.Bottom - 4), TPoint(r.Left + 4, r.Top + 6)};
}

bool TdxDockControlPainter::RectInRect(const TRect& inner, const TRect& outer) {
  return outer.Contains(TPoint(inner.Left, inner.Top)) && outer.Contains(TPoint(inner.Right, inner.Bottom));
}

void TdxDockControlPainter::FillRect(TCanvas* canvas, const TRect& r, TColor color) {
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(color);
  canvas->FillRect(r);
}

void TdxDockControlPainter::DrawSingleLineText(TCanvas* canvas, const String& text, TRect r) {
  // FillRect leaves a solid brush behind, which would paint a box behind the text. The caller must
  // have set the font. DT_NOPREFIX keeps an ampersand in a caption as a plain character.
  canvas->Brush()->SetStyle(bsClear);
  canvas->DrawText(text, r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_LEFT | DT_NOPREFIX);
}

// ---- images --------------------------------------------------------------------------------

TCustomImageList* TdxDockControlPainter::Images() {
  // Looked up on each call through the owner's form. Without an owner there is no list, and the
  // methods below must cope with null.
  return owner_ ? DockingController()->Images(owner_->ParentForm()) : nullptr;
}
Integer TdxDockControlPainter::GetImageHeight() { return Images() ? Images()->Height() : 0; }
Integer TdxDockControlPainter::GetImageWidth() { return Images() ? Images()->Width() : 0; }
// Falls back to 16 where GetImageHeight gives 0. HideBarSectionLength depends on this, so sections
// keep a usable size when there is no image list.
Integer TdxDockControlPainter::GetDefaultImageHeight() { return Images() ? Images()->Height() : 16; }
Integer TdxDockControlPainter::GetDefaultImageWidth() { return Images() ? Images()->Width() : 16; }

bool TdxDockControlPainter::IsValidImageIndex(Integer index) {
  TCustomImageList* images = Images();
  return images && index >= 0 && index < images->Count();
}

void TdxDockControlPainter::DrawImage(TCanvas* canvas, TCustomImageList* images, TRect r, Integer index) {
  if (images && index >= 0 && index < images->Count()) images->Draw(canvas, r.Left, r.Top, index, true);
}

// ---- colours -------------------------------------------------------------------------------

TColor TdxDockControlPainter::GetTabsScrollButtonsSignColor(bool enabled) {
  return enabled ? DarkDarkColor(GetColor()) : DarkColor(GetTabColor(true));
}

// ---- frame and caption ---------------------------------------------------------------------

void TdxDockControlPainter::FillBorderStrips(TCanvas* canvas, const TRect& r) {
  Integer bw = GetBorderWidth();
  TColor frame = GetFrameColor();
  FillRect(canvas, Rect(r.Left, r.Top, r.Left + bw, r.Bottom), frame);
  FillRect(canvas, Rect(r.Left, r.Bottom - bw, r.Right, r.Bottom), frame);
  FillRect(canvas, Rect(r.Right - bw, r.Top, r.Right, r.Bottom), frame);
  FillRect(canvas, Rect(r.Left, r.Top, r.Right, r.Top + bw), frame);
}

void TdxDockControlPainter::DrawBorder(TCanvas* canvas, TRect r) {
  FillBorderStrips(canvas, r);
  DrawColorEdge(canvas, r, 16, 3, GetColor());
  DrawColorEdge(canvas, r, 32, 2, GetColor());
}

void TdxDockControlPainter::DrawCaption(TCanvas* canvas, TRect r, bool active) {
  FillRect(canvas, r, GetCaptionColor(active));
}

void TdxDockControlPainter::DrawCaptionSeparator(TCanvas* canvas, TRect r) { FillRect(canvas, r, GetFrameColor()); }

// Draws no text in this view, but two raised grip bars along the caption. Each is three pixels
// thick with a one-pixel gap: in a horizontal caption from y 0 to 20 the middle is 10, and the
// bars cover rows 6 to 8 and 10 to 12. A vertical caption gets the same bars side by side.
void TdxDockControlPainter::DrawCaptionText(TCanvas* canvas, TRect r, bool active) {
  if (r.IsEmpty()) return;
  TColor c = GetCaptionColor(active);
  bool vertical = owner_ && owner_->IsCaptionVertical();
  TRect bars[2];
  if (vertical) {
    Integer m = r.Left + (r.Right - r.Left) / 2;
    bars[0] = Rect(m - 4, r.Top, m - 1, r.Bottom);
    bars[1] = Rect(m, r.Top, m + 3, r.Bottom);
  } else {
    Integer m = r.Top + (r.Bottom - r.Top) / 2;
    bars[0] = Rect(r.Left, m - 4, r.Right, m - 1);
    bars[1] = Rect(r.Left, m, r.Right, m + 3);
  }
  for (const TRect& b : bars) {
    DrawColorEdge(canvas, b, 16, 3, c);
    DrawColorEdge(canvas, b, 32, 2, c);
  }
}

// Always draws a double edge, sunken while down and hot and raised in every other state; hot alone
// changes nothing here.
void TdxDockControlPainter::DrawCaptionButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot) {
  TColor c = GetCaptionColor(active);
  if (down && hot) {
    DrawColorEdge(canvas, r, 64, 5, c);
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    DrawColorEdge(canvas, r, 16, 4, c);
  } else {
    DrawColorEdge(canvas, r, 64, 3, c);
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    DrawColorEdge(canvas, r, 32, 2, c);
  }
}

namespace {
// Pen (and brush) in the sign colour; the glyph box shifted by (1, 1) while pressed.
TRect PrepareGlyph(TCanvas* canvas, TRect r, TColor sign, bool shift) {
  // Has to run after the button background, which leaves the pen in an edge colour. The solid
  // brush fills the polygon signs.
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetColor(sign);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(sign);
  if (shift) r = Rect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
  return r;
}

void PainterLine(TCanvas* canvas, Integer x1, Integer y1, Integer x2, Integer y2) {
  canvas->MoveTo(x1, y1);
  canvas->LineTo(x2, y2);
}

// The pin: lying with its needle to the left while auto-hidden, standing otherwise.
void FrameBox(TCanvas* canvas, Integer l, Integer t, Integer r, Integer b) {
  // PrepareGlyph left a solid brush, which would fill the pin's body.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Rectangle(l, t, r, b);
}
}  // namespace

void TdxDockControlPainter::DrawCaptionCloseButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot,
                                                   bool switched) {
  DrawCaptionButton(canvas, r, active, down, hot);
  r = PrepareGlyph(canvas, r, GetCaptionSignColor(active, down, hot), down && hot);
  // In a 12 by 12 box both strokes cover x and y from 2 to 8, so the shift of one pixel while
  // pressed still stays inside the edges.
  PainterLine(canvas, r.Left + 2, r.Top + 2, r.Right - 3, r.Bottom - 3);
  PainterLine(canvas, r.Right - 4, r.Top + 2, r.Left + 1, r.Bottom - 3);
}

void TdxDockControlPainter::DrawCaptionHideButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot,
                                                  bool switched) {
  DrawCaptionButton(canvas, r, active, down, hot);
  r = PrepareGlyph(canvas, r, GetCaptionSignColor(active, down, hot), down && hot);
  if (switched) {
    // In a 12 by 12 box the body covers x 4 to 8 and y 3 to 7, the plate at x 4 sticks out a pixel
    // at both ends, y 6 is the thick side, and the needle at y 5 meets the middle.
    FrameBox(canvas, r.Left + 4, r.Top + 3, r.Right - 3, r.Bottom - 4);
    PainterLine(canvas, r.Left + 4, r.Top + 2, r.Left + 4, r.Bottom - 3);
    PainterLine(canvas, r.Left + 4, r.Bottom - 6, r.Right - 3, r.Bottom - 6);
    PainterLine(canvas, r.Left + 2, r.Top + 5, r.Left + 4, r.Top + 5);
  } else {
    FrameBox(canvas, r.Left + 3, r.Top + 2, r.Right - 4, r.Bottom - 5);
    PainterLine(canvas, r.Left + 2, r.Bottom - 6, r.Right - 3, r.Bottom - 6);
    PainterLine(canvas, r.Right - 6, r.Top + 2, r.Right - 6, r.Bottom - 5);
    PainterLine(canvas, r.Left + 5, r.Bottom - 5, r.Left + 5, r.Bottom - 3);
  }
}

void TdxDockControlPainter::DrawCaptionMaximizeButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot,
                                                      bool switched) {
  DrawCaptionButton(canvas, r, active, down, hot);
  r = PrepareGlyph(canvas, r, GetCaptionSignColor(active, down, hot), down && hot);
  // The arrow follows the direction in which the side container stacks its children. A null side
  // container makes the cast give null, which counts as horizontal.
  bool vertical = owner_ && dynamic_cast<TdxVertContainerDockSite*>(owner_->SideContainer());
  // The tip is fixed and the base moves around it. In a 12 by 12 box the tip is (5, 5) and the
  // base lies at 2 or 8. In a vertical container the triangle points down when switched and up
  // otherwise; in the other case right when switched and left otherwise.
  TPoint apex(r.Left + 5, r.Top + 5);
  std::vector<TPoint> points;
  if (vertical)
    points = switched ? std::vector<TPoint>{apex, TPoint(r.Left + 2, r.Top + 2), TPoint(r.Right - 4, r.Top + 2)}
                      : std::vector<TPoint>{apex, TPoint(r.Left + 2, r.Bottom - 4), TPoint(r.Right - 4, r.Bottom - 4)};
  else
    points = switched ? std::vector<TPoint>{apex, TPoint(r.Left + 2, r.Top + 2), TPoint(r.Left + 2, r.Bottom - 4)}
                      : std::vector<TPoint>{apex, TPoint(r.Right - 4, r.Top + 2), TPoint(r.Right - 4, r.Bottom - 4)};
  canvas->Polygon(points);
}

void TdxDockControlPainter::DrawClient(TCanvas* canvas, TRect r) { FillRect(canvas, r, GetColor()); }

// ---- tabs ----------------------------------------------------------------------------------

void TdxDockControlPainter::DrawTabs(TCanvas* canvas, TRect r, TRect activeTabRect,
                                     TdxTabContainerTabsPosition position) {
  TColor c = GetTabColor(true);
  FillRect(canvas, r, GetTabsColor());
  // For top tabs, the light line on the last row of activeTabRect and the two dark lines near the
  // strip's bottom make the band between them look raised. With r ending at 24 and the active tab
  // at 20, the light row is 19 and the dark rows are 21 and 22.
  if (position == tctpTop) {
    DrawColorEdge(canvas, Rect(r.Left, r.Top, r.Right, r.Bottom - 1), 8, 3, c);
    DrawColorEdge(canvas, Rect(r.Left, r.Top, r.Right, r.Bottom - 2), 8, 2, c);
    DrawColorEdge(canvas, Rect(r.Left, r.Top, r.Right, activeTabRect.Bottom), 8, 5, c);
  } else {
    DrawColorEdge(canvas, Rect(r.Left, r.Top + 1, r.Right, r.Bottom), 2, 3, c);
    DrawColorEdge(canvas, Rect(r.Left, activeTabRect.Top, r.Right, r.Bottom), 2, 5, c);
    DrawColorEdge(canvas, Rect(r.Left, activeTabRect.Top + 1, r.Right, r.Bottom), 2, 4, c);
  }
}

void TdxDockControlPainter::DrawTab(TCanvas* canvas, TdxCustomDockControl* control, TRect r, bool active,
                                    TdxTabContainerTabsPosition position) {
  TColor tc = GetTabColor(true);
  // An inactive tab is not filled, so the strip shows through between its lines.
  if (active) FillRect(canvas, r, tc);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  Integer L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
  if (position == tctpTop) {
    canvas->Pen()->SetColor(LightLightColor(tc));
    // The upper corners are cut by two pixels. Polyline leaves out its last point, and the dark
    // line below starts on exactly that pixel, (R - 1, T + 2). The right edges of an inactive tab
    // stop one row short of the active tab's.
    canvas->Polyline({TPoint(L, B - 1), TPoint(L, T + 2), TPoint(L + 2, T), TPoint(R - 3, T), TPoint(R - 1, T + 2)});
    canvas->Pen()->SetColor(DarkDarkColor(tc));
    PainterLine(canvas, R - 1, T + 2, R - 1, active ? B : B - 1);
    canvas->Pen()->SetColor(DarkColor(tc));
    PainterLine(canvas, R - 2, T + 1, R - 2, active ? B : B - 1);
  } else {
    canvas->Pen()->SetColor(LightLightColor(tc));
    PainterLine(canvas, L, active ? T : T + 2, L, B - 2);
    canvas->Pen()->SetColor(DarkDarkColor(tc));
    // Mirrored for bottom tabs; the outline reaches row B, one below the last row of r. The active
    // tab's sides start at T and an inactive tab's at T + 2.
    canvas->Polyline(
        {TPoint(L, B - 2), TPoint(L + 2, B), TPoint(R - 3, B), TPoint(R - 1, B - 2), TPoint(R - 1, active ? T - 1 : T + 1)});
    canvas->Pen()->SetColor(DarkColor(tc));
    canvas->Polyline({TPoint(L + 1, B - 2), TPoint(L + 2, B - 1), TPoint(R - 3, B - 1), TPoint(R - 2, B - 2),
                      TPoint(R - 2, active ? T - 1 : T + 1)});
  }
  DrawTabContent(canvas, control, r, active, position);
}

void TdxDockControlPainter::DrawTabContent(TCanvas* canvas, TdxCustomDockControl* control, TRect r, bool active,
                                           TdxTabContainerTabsPosition position) {
  Integer h = GetTabHorizOffset();
  r.Left += h;
  if (IsValidImageIndex(control->ImageIndex())) {
    Integer iw = GetImageWidth(), ih = GetImageHeight();
    Integer top = r.Top + (r.Height() - ih) / 2;
    TRect image = Rect(r.Left, top, r.Left + iw, top + ih);
    // An image that does not fit in the tab is left out, but its width is still taken off below,
    // so the caption starts at the same place either way. With an offset of 4 and 16-pixel images,
    // a tab at x 0 has its image at 4 and its text at 24.
    if (RectInRect(image, r)) DrawImage(canvas, Images(), image, control->ImageIndex());
    r.Left = image.Right + h;
  }
  canvas->Font()->Assign(GetTabFont(active));
  canvas->Font()->SetColor(GetTabFontColor(active));
  DrawSingleLineText(canvas, control->Caption(), r);
}

void TdxDockControlPainter::DrawTabsScrollButton(TCanvas* canvas, TRect r, bool down, bool hot, bool enabled,
                                                 TdxTabContainerTabsPosition position) {
  TColor c = GetTabsScrollButtonsColor();
  FillRect(canvas, r, c);
  if (down && hot && enabled) {
    DrawColorEdge(canvas, r, 64, 5, c);
    DrawColorEdge(canvas, Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), 16, 4, c);
  } else {
    DrawColorEdge(canvas, r, 64, 3, c);
    DrawColorEdge(canvas, Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), 32, 2, c);
  }
}

namespace {
void DrawArrow(TCanvas* canvas, TRect r, bool right, bool shift, TColor sign) {
  r = PrepareGlyph(canvas, Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), sign, shift);
  canvas->Polygon(TdxDockControlPainter::ScrollArrowPoints(r, right));
}
}  // namespace

void TdxDockControlPainter::DrawTabsScrollRightButton(TCanvas* canvas, TRect r, bool down, bool hot, bool enabled,
                                                      TdxTabContainerTabsPosition position) {
  DrawTabsScrollButton(canvas, r, down, hot, enabled, position);
  DrawArrow(canvas, r, true, down && hot, GetTabsScrollButtonsSignColor(enabled));
}

void TdxDockControlPainter::DrawTabsScrollLeftButton(TCanvas* canvas, TRect r, bool down, bool hot, bool enabled,
                                                     TdxTabContainerTabsPosition position) {
  DrawTabsScrollButton(canvas, r, down, hot, enabled, position);
  DrawArrow(canvas, r, false, down && hot, GetTabsScrollButtonsSignColor(enabled));
}

// ---- hide bars -----------------------------------------------------------------------------

void TdxDockControlPainter::DrawHideBar(TCanvas* canvas, TRect r, TdxAutoHidePosition position) {
  FillRect(canvas, r, GetHideBarColor());
}

void TdxDockControlPainter::DrawHideBarButton(TCanvas* canvas, TdxCustomDockControl* control, TRect r,
                                              TdxAutoHidePosition position) {
  // Both tables are indexed by position in the order left, top, right, bottom. The first gives the
  // light sides, the second the dark ones, and together they leave open the side at the bar's
  // edge: for a right bar, 16 lights left and top, 8 darkens the bottom, and the right stays open.
  static const Integer s1[] = {2, 1, 16, 16}, s2[] = {32, 32, 8, 4};
  DrawColorEdge(canvas, r, s1[position], 3, GetHideBarButtonColor());
  DrawColorEdge(canvas, r, s2[position], 2, GetHideBarButtonColor());
  DrawHideBarButtonContent(canvas, control, r, position);
}

Integer TdxDockControlPainter::HideBarSectionLength(TdxAutoHidePosition position) {
  bool vertical = position == ahpLeft || position == ahpRight;
  // One image plus a margin on both sides, measured along the bar. An interval of 4 and a 16-pixel
  // image give 24.
  return 2 * GetHideBarHorizInterval() + (vertical ? GetDefaultImageHeight() : GetDefaultImageWidth());
}

void TdxDockControlPainter::DrawHideBarButtonContent(TCanvas* canvas, TdxCustomDockControl* control, TRect r,
                                                     TdxAutoHidePosition position) {
  bool vertical = position == ahpLeft || position == ahpRight;
  Integer length = HideBarSectionLength(position);
  Integer separator = vertical ? 8 : 4;
  TdxCustomDockControl* shown = control;
  auto* tc = dynamic_cast<TdxTabContainerDockSite*>(control);
  bool separatorAfterActive = false;
  // Children before the active one take sections from the start of r, those after it from the end,
  // and r shrinks each time, so the active child gets what is left. On a top bar from x 0 to 200
  // with sections of 24 and the middle of three valid children active, the others take 0 to 24 and
  // 176 to 200; the active image goes to 24 to 48 and its caption into 48 to 176.
  if (tc && tc->ActiveChild()) {
    shown = tc->ActiveChild();
    Integer a = shown->DockIndex();
    auto section = [&](TdxCustomDockControl* c, const TRect& s, bool followed) {
      // A child without a usable image has its caption squeezed into the section, so that it does
      // not show as an empty gap.
      if (IsValidImageIndex(c->ImageIndex()))
        DrawHideBarButtonImage(canvas, c, s);
      else
        DrawHideBarButtonText(canvas, c, s, position);
      if (followed) DrawColorEdge(canvas, s, separator, 2, GetHideBarButtonColor());
    };
    for (Integer i = 0; i < a; ++i) {
      if (!tc->IsValidChild(tc->Children(i))) continue;
      TRect s = SectionAt(r, vertical, true, length);
      (vertical ? r.Top : r.Left) += length;
      section(tc->Children(i), s, true);
    }
    // Runs backwards so that the last child lands at the very end of the button. The last valid
    // child gets no separator, as nothing follows it.
    for (Integer i = tc->ChildCount() - 1; i > a; --i) {
      if (!tc->IsValidChild(tc->Children(i))) continue;
      TRect s = SectionAt(r, vertical, false, length);
      (vertical ? r.Bottom : r.Right) -= length;
      section(tc->Children(i), s, tc->NextValidChildIndex(i) >= 0);
    }
    separatorAfterActive = tc->NextValidChildIndex(a) >= 0;
  }
  if (IsValidImageIndex(shown->ImageIndex())) {
    TRect s = SectionAt(r, vertical, true, length);
    (vertical ? r.Top : r.Left) += length;
    DrawHideBarButtonImage(canvas, shown, s);
  }
  DrawHideBarButtonText(canvas, shown, r, position);
  // Drawn after the text. Taking off the image section moved only the start of r, so its far side
  // is still the border to the next child.
  if (separatorAfterActive) DrawColorEdge(canvas, r, separator, 2, GetHideBarButtonColor());
}

void TdxDockControlPainter::DrawHideBarButtonImage(TCanvas* canvas, TdxCustomDockControl* control, TRect r) {
  if (!IsValidImageIndex(control->ImageIndex())) return;
  Integer iw = GetImageWidth(), ih = GetImageHeight();
  // Centred by position alone; right and bottom stay 0 because DrawImage uses only the left and
  // top. An image larger than the section sticks out evenly on both sides.
  TRect image = Rect(r.Left + (r.Width() - iw) / 2, r.Top + (r.Height() - ih) / 2, 0, 0);
  DrawImage(canvas, Images(), image, control->ImageIndex());
}

void TdxDockControlPainter::DrawHideBarButtonText(TCanvas* canvas, TdxCustomDockControl* control, TRect r,
                                                  TdxAutoHidePosition position) {
  r = Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
  if (r.IsEmpty()) return;
  if (position == ahpTop || position == ahpBottom) {
    canvas->Font()->Assign(GetHideBarButtonFont());
    canvas->Font()->SetColor(GetHideBarButtonFontColor());
    DrawSingleLineText(canvas, control->Caption(), r);
    return;
  }
  // Side bars: the text is drawn across a bitmap of the exchanged size, then turned to read
  // from top to bottom.
  TBitmap b(kStandalone);
  b.SetPixelFormat(pf32bit);
  // Width and height are exchanged because the turn exchanges them back: a text area 20 wide and
  // 100 high needs a bitmap of 100 by 20.
  b.SetSize(r.Height(), r.Width());
  // The bitmap is drawn opaque over the button, so it needs the button colour as its own
  // background.
  FillRect(b.Canvas(), Rect(0, 0, r.Height(), r.Width()), GetHideBarButtonColor());
  b.Canvas()->Font()->Assign(GetHideBarButtonFont());
  b.Canvas()->Font()->SetColor(GetHideBarButtonFontColor());
  DrawSingleLineText(b.Canvas(), control->Caption(), Rect(0, 0, r.Height(), r.Width()));
  // Opaque, since the canvas blends 32-bit bitmaps by their alpha.
  for (Integer y = 0; y < b.Height(); ++y) {
    auto* line = static_cast<uint32_t*>(b.ScanLine(y));
    // Has to come after the text, since GDI text output does not keep the alpha byte set.
    for (Integer x = 0; x < b.Width(); ++x) line[x] |= 0xFF000000u;
  }
  RotateBitmap(&b, 2);
  canvas->Draw(r.Left, r.Top, &b);
}

}  // namespace korvan
