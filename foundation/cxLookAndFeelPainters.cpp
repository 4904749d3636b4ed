// The painter contract's base behaviour and the glyph geometry every painter shares.
#include "foundation/cxLookAndFeelPainters.h"

#include <algorithm>
#include <cmath>

#include "foundation/cxLookAndFeelPaintersInternal.h"

namespace korvan {

using namespace painters_detail;

// ---- helpers -------------------------------------------------------------------------------

namespace painters_detail {

// Supplies the default look of buttons, check boxes, headers, footers, indicators and arrows,
// together with the pixel geometry of their glyphs. A typical paint method draws a frame, fills
// the area inside it and puts text or a glyph on top, so the order of the calls matters. Sizes,
// colours and frames come from other methods of the painter, while text ends in the canvas's
// OutputText and arrow shapes end in DrawTriangle. The painter's methods here keep no state of
// their own, but they change the canvas's pen, brush and font; those that clear the brush for text
// make it solid again before returning.
TRect Deflated(const TRect& r, Integer d) { return TRect(r.Left + d, r.Top + d, r.Right - d, r.Bottom - d); }

void SetPenColor(TcxCanvas* canvas, TColor color) {
  canvas->CurrentPen()->SetColor(color);
  canvas->CurrentPen()->SetStyle(psSolid);
}

void Line(TcxCanvas* canvas, Integer x0, Integer y0, Integer x1, Integer y1) {
  canvas->MovePenTo(x0, y0);
  canvas->DrawLineTo(x1, y1);
}

// Touches the brush only when its style differs, so a brush that is already solid is left alone.
void SolidBrush(TcxCanvas* canvas) {
  if (canvas->CurrentBrush()->Style() != bsSolid) canvas->CurrentBrush()->SetStyle(bsSolid);
}

void ClearBrush(TcxCanvas* canvas) { canvas->CurrentBrush()->SetStyle(bsClear); }

// A null font keeps the canvas's current one, and clDefault or clNone keeps its colour. The colour
// is set after the font, so that it overrides the font's own.
void PrepareFont(TcxCanvas* canvas, TFont* font, TColor color) {
  if (font != nullptr) canvas->ApplyFont(font);
  if (color != clDefault && color != clNone) canvas->CurrentFont()->SetColor(color);
}

}  // namespace painters_detail

// Styles without a case of their own fall back to lfStandard.
TcxLookAndFeelKind LookAndFeelKindOfStyle(Integer style) {
  switch (style) {
    case lfsFlat: return lfFlat;
    case lfsUltraFlat: return lfUltraFlat;
    case lfsOffice11: return lfOffice11;
    default: return lfStandard;
  }
}

TcxTextFlags AlignHorzFlag(TAlignment a) {
  switch (a) {
    case taRightJustify: return ctfRight;
    case taCenter: return ctfHCenter;
    default: return ctfLeft;
  }
}

TcxTextFlags AlignVertFlag(TcxAlignmentVert a) {
  switch (a) {
    case vaBottom: return ctfBottom;
    case vaCenter: return ctfVCenter;
    default: return ctfTop;
  }
}

// Sets exactly one of ctfWordBreak and ctfSingleLine. An end ellipsis also sends a single line
// through DrawText instead of ExtTextOut in OutputText.
TcxTextFlags CellTextFlags(TAlignment horz, TcxAlignmentVert vert, bool multiLine, bool endEllipsis) {
  return AlignHorzFlag(horz) | AlignVertFlag(vert) | (multiLine ? ctfWordBreak : ctfSingleLine) |
         (endEllipsis ? ctfEndEllipsis : 0);
}

// ---- the base painter ----------------------------------------------------------------------

const TcxCustomLookAndFeelPainter* TcxCustomLookAndFeelPainter::Class() {
  // One instance, built on the first call and kept until the program ends; callers share it and
  // must not delete it.
  static const TcxCustomLookAndFeelPainter instance;
  return &instance;
}

void TcxCustomLookAndFeelPainter::DrawTriangle(TcxCanvas* canvas, const TPoint points[3], TColor color) {
  canvas->SetBrushColor(color);
  SolidBrush(canvas);
  SetPenColor(canvas, color);
  canvas->DrawPolygon(points, 3);
  // Glyph triangles are solid: every pixel whose position lies inside the triangle (the
  // points name pixels) is filled, so that small arrows have no holes.
  Integer top = std::min({points[0].Y, points[1].Y, points[2].Y});
  Integer bottom = std::max({points[0].Y, points[1].Y, points[2].Y});
  for (Integer y = top; y <= bottom; ++y) {
    // Start with an inverted range: if no edge touches the row, lo stays above hi and the row is
    // skipped.
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < 3; ++i) {
      const TPoint& a = points[i];
      const TPoint& b = points[(i + 1) % 3];
      // An edge that lies wholly above or below the row adds nothing to its span.
      if ((y < a.Y && y < b.Y) || (y > a.Y && y > b.Y)) continue;
      if (a.Y == b.Y) {
        lo = std::min<double>({lo, double(a.X), double(b.X)});
        hi = std::max<double>({hi, double(a.X), double(b.X)});
      } else {
        // The point where the edge crosses row y. For the triangle (0,0), (4,0), (2,2), row 1 is
        // crossed at 3 and 1, so pixels 1 to 3 are filled between a row of five and a row of one.
        double x = a.X + double(b.X - a.X) * (y - a.Y) / double(b.Y - a.Y);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
    if (lo > hi) continue;
    // The small tolerance keeps a crossing that should be a whole number from losing its pixel to
    // rounding error, such as 3.0000000001 being rounded up to 4.
    Integer x0 = Integer(std::ceil(lo - 1e-9)), x1 = Integer(std::floor(hi + 1e-9));
    // Rectangles exclude their right and bottom edges, hence the + 1. A row so thin that it holds
    // no whole pixel position is skipped.
    if (x0 <= x1) canvas->FillRectColor(TRect(x0, y, x1 + 1, y + 1), color);
  }
}

void TcxCustomLookAndFeelPainter::PaintButtonArrow(TcxCanvas* canvas, const TRect& r, TColor color) const {
  Integer w = (r.Right - r.Left) / 2;
  // An odd width gives the arrow a single pixel at its tip, and a height of w / 2 + 1 gives it 45
  // degree sides. A rectangle 16 wide yields w = 9 and h = 5.
  if (w % 2 == 0) ++w;
  Integer h = w / 2 + 1;
  TPoint p[3];
  // MulDiv rounds a half up where plain division drops it: in a 16 high rectangle, 16 - 5 = 11
  // gives row 6 and not 5.
  p[0] = TPoint((r.Left + r.Right - w) / 2, MulDiv(r.Top + r.Bottom - h, 1, 2));
  p[1] = TPoint(p[0].X + w - 1, p[0].Y);
  p[2] = TPoint(p[0].X + w / 2, p[0].Y + h - 1);
  DrawTriangle(canvas, p, color);
}

void TcxCustomLookAndFeelPainter::PaintCellContent(TcxCanvas* canvas, const TRect& bounds,
                                                   const TRect& textAreaBounds, TcxButtonState,
                                                   TAlignment alignHorz, TcxAlignmentVert alignVert,
                                                   bool multiLine, bool showEndEllipsis, const String& text,
                                                   TFont* font, TColor textColor, TColor bkColor,
                                                   const TcxDrawBackgroundEvent& onDrawBackground, bool) const {
  // A handler that returns true has painted the background itself; with no handler, or on false,
  // the area is filled with bkColor.
  if (!(onDrawBackground && onDrawBackground(canvas, bounds))) canvas->FillRectColor(bounds, bkColor);
  if (!text.empty()) {
    // The clear brush keeps the text from painting a box over a background the handler may have
    // drawn. It is made solid again afterwards because PaintCheckMark, for one, decides by the
    // brush style whether to fill.
    ClearBrush(canvas);
    PrepareFont(canvas, font, textColor);
    canvas->OutputText(text, textAreaBounds, CellTextFlags(alignHorz, alignVert, multiLine, showEndEllipsis), true);
    SolidBrush(canvas);
  }
}

TRect TcxCustomLookAndFeelPainter::FooterCellContentBounds(const TRect& r) const {
  return Deflated(r, FooterCellFrameWidth());
}

// Leaves two pixels of padding between the frame's inner edge and the text.
TRect TcxCustomLookAndFeelPainter::FooterCellTextBounds(const TRect& r) const {
  return Deflated(FooterCellContentBounds(r), 2);
}

void TcxCustomLookAndFeelPainter::PaintArrow(TcxCanvas* canvas, const TRect& r, TcxArrowDirection direction,
                                             TColor color) const {
  TPoint p[3];
  ComputeArrowPoints(r, direction, true, 0, p);
  DrawTriangle(canvas, p, color);
}

// The arrow is sized from the full rectangle rather than from a centred square, and it is drawn
// last because both branches fill the area beneath it.
void TcxCustomLookAndFeelPainter::PaintArrowButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                                   TcxArrowDirection direction, bool drawFrame) const {
  TPoint p[3];
  ComputeArrowPoints(r, direction, false, 0, p);
  if (drawFrame)
    PaintArrowButtonFrame(canvas, r, state);
  else
    canvas->FillRectColor(r, ButtonFaceColor(state));
  DrawTriangle(canvas, p, ButtonGlyphColor(state, clDefault));
}

void TcxCustomLookAndFeelPainter::PaintArrowButtonFrame(TcxCanvas* canvas, const TRect& r,
                                                        TcxButtonState state) const {
  canvas->FillRectColor(r, ButtonFaceColor(state));
  PaintButtonFrame(canvas, r, state);
}

void TcxCustomLookAndFeelPainter::PaintStateArrow(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                                  TcxArrowDirection direction) const {
  TRect rr = r;
  // The rectangle is shifted before the points are computed, so the whole arrow moves with the
  // pressed button.
  if (state == cxbsPressed) rr = ShiftedRect(rr, ButtonPressedTextShift(), ButtonPressedTextShift());
  TPoint p[3];
  ComputeArrowPoints(rr, direction, true, 0, p);
  if (state == cxbsDisabled) {
    // The disabled look is a light copy one pixel down and to the right with the shadow-coloured
    // arrow over it; drawn the other way round, the highlight would cover the arrow.
    TPoint q[3] = {OffsetPoint(p[0], 1, 1), OffsetPoint(p[1], 1, 1), OffsetPoint(p[2], 1, 1)};
    DrawTriangle(canvas, q, clBtnHighlight);
    DrawTriangle(canvas, p, clBtnShadow);
  } else {
    DrawTriangle(canvas, p, ButtonGlyphColor(state, clDefault));
  }
}

TRect TcxCustomLookAndFeelPainter::ButtonFocusBounds(TcxCanvas*, const TRect& r) const {
  TRect d = Deflated(r, 4);
  // A button of 8 pixels or less in width or height has nothing left after the inset, so the full
  // rectangle is used instead.
  return d.IsEmpty() ? r : d;
}

// The result is not a position: its four fields carry the frame width of each side.
TRect TcxCustomLookAndFeelPainter::ButtonGroupFrameWidths(Integer, Integer) const {
  Integer w = ButtonFrameWidth(cxbsNormal);
  return TRect(w, w, w, w);
}

// The disabled colour wins even over an explicit defaultColor; otherwise clDefault stands for the
// normal button text colour.
TColor TcxCustomLookAndFeelPainter::ButtonGlyphColor(TcxButtonState state, TColor defaultColor) const {
  if (state == cxbsDisabled) return clBtnShadow;
  return defaultColor == clDefault ? clBtnText : defaultColor;
}

void TcxCustomLookAndFeelPainter::PaintButton(TcxCanvas* canvas, const TRect& r, const String& caption,
                                              TcxButtonState state, bool drawFrame, TColor color,
                                              TColor textColor) const {
  TRect rr = r;
  if (drawFrame) {
    PaintButtonFrame(canvas, rr, state);
    rr = Deflated(rr, ButtonFrameWidth(state));
  }
  canvas->FillRectColor(rr, color == clDefault ? ButtonFaceColor(state) : color);
  // A disabled caption does not show this colour, since OutputText then draws in its own highlight
  // and shadow colours.
  canvas->CurrentFont()->SetColor(textColor == clDefault ? ButtonGlyphColor(state, clDefault) : textColor);
  ClearBrush(canvas);
  // These two steps move only the caption, as the face is already filled. A height of 17 drops to
  // 16 and, being under 18, then gains a row at the top; a height of 21 just becomes 20.
  if (rr.Height() % 2 != 0) --rr.Bottom;
  if (rr.Height() < 18) --rr.Top;
  if (state == cxbsPressed) rr = ShiftedRect(rr, ButtonPressedTextShift(), ButtonPressedTextShift());
  // ctfShowPrefix makes an ampersand in the caption mark the next letter as an accelerator, and it
  // routes the text through DrawText.
  if (!caption.empty())
    canvas->OutputText(caption, rr, ctfHCenter | ctfVCenter | ctfSingleLine | ctfShowPrefix, state != cxbsDisabled);
  SolidBrush(canvas);
}

// The unnamed arguments have no effect here: a blank button is an ordinary framed button with an
// empty caption and default colours.
void TcxCustomLookAndFeelPainter::PaintBlankButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                                   Integer, Integer, TColor) const {
  PaintButton(canvas, r, "", state, true, clDefault, clDefault);
}

void TcxCustomLookAndFeelPainter::PaintGroupExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                         TcxButtonState state) const {
  PaintButton(canvas, r, "", state, true, clDefault, clDefault);
  PaintGroupExpandMark(canvas, r, expanded, state);
}

void TcxCustomLookAndFeelPainter::PaintSmallExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                         TColor borderColor, TColor color) const {
  canvas->DrawFrameSides(r, borderColor, 1, cxBordersAll, false);
  // With clDefault the inside is left as it was, and the cross is drawn over whatever is there.
  if (color != clDefault) canvas->FillRectColor(Deflated(r, 1), color);
  PaintExpandCross(canvas, r, expanded, clBtnText);
}

bool TcxCustomLookAndFeelPainter::HitTestGroupExpandButton(const TRect& r, const TPoint& p) const {
  return r.Contains(p);
}

TColor TcxCustomLookAndFeelPainter::CheckFaceColor(TcxButtonState state) const {
  return state == cxbsPressed || state == cxbsDisabled ? clBtnFace : clWindow;
}

TSize TcxCustomLookAndFeelPainter::CheckBoxExtent() const { return SystemCheckBoxSize(); }

void TcxCustomLookAndFeelPainter::DrawCheckMarkStrokes(TcxCanvas* canvas, const TRect& r, TColor color) {
  Integer sx = r.Width() - 2, sy = r.Height() - 4;
  SetPenColor(canvas, color);
  // Three strokes, each a row lower, make the mark three pixels thick. In a 9 by 9 rectangle the
  // first runs from (1,3) through (3,5) towards (8,0).
  for (Integer d = 0; d < 3; ++d) {
    Integer cx = (r.Left + r.Right) / 2 - 1;
    Integer y = (r.Top + r.Bottom + sy) / 2 - 2 + d;
    canvas->MovePenTo(cx - sx / 2 + 1, y - sy / 2);
    canvas->DrawLineTo(cx, y);
    // The end lies one pixel past the last one wanted, as a GDI line leaves out its end point.
    canvas->DrawLineTo(cx + sx / 2 + 2, y - sy);
  }
}

void TcxCustomLookAndFeelPainter::PaintCheckMark(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                                 bool checked, TColor color) const {
  // A caller that has cleared the brush gets the mark alone, without the face behind it.
  if (canvas->CurrentBrush()->Style() == bsSolid) canvas->FillRectColor(r, CheckFaceColor(state));
  if (checked) DrawCheckMarkStrokes(canvas, r, color);
}

void TcxCustomLookAndFeelPainter::PaintCheckBox(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                                bool checked) const {
  PaintCheckFrame(canvas, r, state);
  // The mark is confined to the area inside the frame, so filling the face does not overwrite the
  // frame just drawn.
  PaintCheckMark(canvas, Deflated(r, CheckFrameWidth()), state, checked,
                 state == cxbsDisabled ? clGrayText : clBtnText);
}

// The image is picked by the kind derived from PainterStyle, so a style without a kind of its own
// gets the standard images.
void TcxCustomLookAndFeelPainter::PaintRadioButton(TcxCanvas* canvas, Integer x, Integer y, TcxButtonState state,
                                                   bool checked, bool focused, TColor bkColor,
                                                   bool isDesigning) const {
  SharedRadioButtonImages()->DrawImage(canvas, x, y, bkColor, LookAndFeelKindOfStyle(PainterStyle()), state,
                                       checked, focused, isDesigning);
}

TSize TcxCustomLookAndFeelPainter::RadioButtonExtent() const { return SharedRadioButtonImages()->ImageSize(); }

void TcxCustomLookAndFeelPainter::PaintHeader(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                                              const TcxNeighbors& neighbors, const TcxBorders& borders,
                                              TcxButtonState state, TAlignment alignHorz,
                                              TcxAlignmentVert alignVert, bool multiLine, bool showEndEllipsis,
                                              const String& text, TFont* font, TColor textColor, TColor bkColor,
                                              const TcxDrawBackgroundEvent& onDrawBackground, bool) const {
  PaintHeaderFrame(canvas, bounds, neighbors, borders);
  // The fill covers only the part inside the bordered sides, which preserves the frame painted
  // before it. The text uses the caller's textAreaBounds unchanged.
  PaintCellContent(canvas, HeaderTextBounds(bounds, borders), textAreaBounds, state, alignHorz, alignVert,
                   multiLine, showEndEllipsis, text, font, textColor, bkColor, onDrawBackground, false);
}

void TcxCustomLookAndFeelPainter::PaintItemHeader(TcxCanvas* canvas, const TRect& bounds,
                                                  const TRect& textAreaBounds, const TcxNeighbors& neighbors,
                                                  const TcxBorders& borders, TcxButtonState state,
                                                  TAlignment alignHorz, TcxAlignmentVert alignVert,
                                                  bool multiLine, bool showEndEllipsis, const String& text,
                                                  TFont* font, TColor textColor, TColor bkColor,
                                                  const TcxDrawBackgroundEvent& onDrawBackground) const {
  PaintHeader(canvas, bounds, textAreaBounds, neighbors, borders, state, alignHorz, alignVert, multiLine,
              showEndEllipsis, text, font, textColor, bkColor, onDrawBackground, false);
}

void TcxCustomLookAndFeelPainter::PaintHeaderBackground(TcxCanvas* canvas, const TRect& r) const {
  canvas->InvertArea(r);
}

void TcxCustomLookAndFeelPainter::PaintHeaderSection(TcxCanvas* canvas, const TRect& bounds,
                                                     const TRect& textAreaBounds, const TcxNeighbors&,
                                                     const TcxBorders& borders, TcxButtonState state,
                                                     TAlignment alignHorz, TcxAlignmentVert alignVert,
                                                     bool multiLine, bool showEndEllipsis, const String& text,
                                                     TFont* font, TColor textColor, TColor bkColor) const {
  PaintHeaderSectionFrame(canvas, bounds, borders, state);
  // The fill is inset by the frame width for the current state, while the text rectangle comes
  // from the caller and is moved only when the section is pressed.
  PaintHeaderSectionContent(canvas, HeaderSectionContentBounds(bounds, state), textAreaBounds, state, alignHorz,
                            alignVert, multiLine, showEndEllipsis, text, font, textColor, bkColor);
}

void TcxCustomLookAndFeelPainter::PaintHeaderSectionContent(TcxCanvas* canvas, const TRect& bounds,
                                                            const TRect& textAreaBounds, TcxButtonState state,
                                                            TAlignment alignHorz, TcxAlignmentVert alignVert,
                                                            bool multiLine, bool showEndEllipsis,
                                                            const String& text, TFont* font, TColor textColor,
                                                            TColor bkColor) const {
  canvas->FillRectColor(bounds, bkColor);
  PaintHeaderSectionText(canvas, HeaderSectionTextBounds(textAreaBounds, state), state, alignHorz, alignVert,
                         multiLine, showEndEllipsis, text, font, textColor);
}

void TcxCustomLookAndFeelPainter::PaintHeaderSectionText(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                                         TAlignment alignHorz, TcxAlignmentVert alignVert,
                                                         bool multiLine, bool showEndEllipsis, const String& text,
                                                         TFont* font, TColor textColor) const {
  // Both passes of a disabled text need the clear brush, or the second would blot out the first.
  ClearBrush(canvas);
  if (!text.empty()) {
    TcxTextFlags flags = CellTextFlags(alignHorz, alignVert, multiLine, showEndEllipsis);
    if (state == cxbsDisabled) {
      PrepareFont(canvas, font, clBtnHighlight);
      // The disabled effect is built here from two coloured passes, so OutputText is told the text
      // is enabled; passing false would make it draw each pass twice in its own colours.
      canvas->OutputText(text, ShiftedRect(r, 1, 1), flags, true);
      PrepareFont(canvas, font, clBtnShadow);
      canvas->OutputText(text, r, flags, true);
    } else {
      PrepareFont(canvas, font, textColor);
      canvas->OutputText(text, r, flags, true);
    }
  }
  SolidBrush(canvas);
}

TRect TcxCustomLookAndFeelPainter::HeaderContentBounds(const TRect& bounds, const TcxNeighbors& neighbors,
                                                       const TcxBorders& borders) const {
  TRect r = bounds;
  Integer w = HeaderFrameWidth();
  // The sides that are asked for in borders but that HeaderFrameSides does not list for these
  // neighbours. Each is pushed outwards by the frame width, so a later HeaderTextBounds with the
  // same borders comes back to the original edge: with a width of 2, a left edge of 10 goes to 8
  // and returns to 10.
  TcxBorders sides = borders - HeaderFrameSides(neighbors);
  if (sides.Contains(bLeft)) r.Left -= w;
  if (sides.Contains(bTop)) r.Top -= w;
  if (sides.Contains(bRight)) r.Right += w;
  if (sides.Contains(bBottom)) r.Bottom += w;
  return r;
}

// Insets only the sides present in borders; a side without a border keeps its full extent.
TRect TcxCustomLookAndFeelPainter::HeaderTextBounds(const TRect& bounds, const TcxBorders& borders) const {
  TRect r = bounds;
  Integer w = HeaderFrameWidth();
  if (borders.Contains(bLeft)) r.Left += w;
  if (borders.Contains(bTop)) r.Top += w;
  if (borders.Contains(bRight)) r.Right -= w;
  if (borders.Contains(bBottom)) r.Bottom -= w;
  return r;
}

// Adds the frame and two pixels of padding above and below. A frame width of 2 and text 13 high
// give 2 * 4 + 13 = 21.
Integer TcxCustomLookAndFeelPainter::HeaderHeightForText(Integer textHeight) const {
  return 2 * (HeaderFrameWidth() + 2) + textHeight;
}

TRect TcxCustomLookAndFeelPainter::HeaderSectionTextBounds(const TRect& r, TcxButtonState state) const {
  return state == cxbsPressed ? ShiftedRect(r, 1, 1) : r;
}

TRect TcxCustomLookAndFeelPainter::HeaderSectionContentBounds(const TRect& r, TcxButtonState state) const {
  return Deflated(r, HeaderSectionFrameWidth(state));
}

Integer TcxCustomLookAndFeelPainter::HeaderWidthForText(TcxCanvas* canvas, const TcxBorders& borders,
                                                        const String& text, TFont* font) const {
  // The font stays applied to the canvas after the measurement.
  if (font != nullptr) canvas->ApplyFont(font);
  // The 4 pixels are fixed padding; the frame width is added below only for a left or right side
  // that has a border.
  Integer w = canvas->MeasureTextWidth(text) + 4;
  if (borders.Contains(bLeft)) w += HeaderFrameWidth();
  if (borders.Contains(bRight)) w += HeaderFrameWidth();
  return w;
}

TPoint TcxCustomLookAndFeelPainter::SortMarkAreaSize() const { return TPoint(16, SortMarkExtent().Y); }

void TcxCustomLookAndFeelPainter::PaintFooterCell(TcxCanvas* canvas, const TRect& r, TAlignment alignHorz,
                                                  TcxAlignmentVert alignVert, bool multiLine, const String& text,
                                                  TFont* font, TColor textColor, TColor bkColor,
                                                  const TcxDrawBackgroundEvent& onDrawBackground) const {
  PaintFooterCellFrame(canvas, r);
  // Content and text use nested rectangles: the fill stops at the frame, and the text keeps a
  // further margin inside it.
  PaintCellContent(canvas, FooterCellContentBounds(r), FooterCellTextBounds(r), cxbsDefault, alignHorz, alignVert,
                   multiLine, false, text, font, textColor, bkColor, onDrawBackground, true);
}

void TcxCustomLookAndFeelPainter::PaintFooterSeparator(TcxCanvas* canvas, const TRect& r) const {
  canvas->FillRectColor(r, FooterSeparatorColor());
}

void TcxCustomLookAndFeelPainter::PaintFilterActivateButton(TcxCanvas* canvas, const TRect& r,
                                                            TcxButtonState state, bool checked) const {
  PaintCheckBox(canvas, r, state, checked);
}

void TcxCustomLookAndFeelPainter::PaintFilterCloseButton(TcxCanvas* canvas, const TRect& r,
                                                         TcxButtonState state) const {
  PaintButtonFrame(canvas, r, state);
  // The inset uses the normal frame width whatever the state, so the face area and the cross's
  // base position do not jump when the state changes.
  TRect rr = Deflated(r, ButtonFrameWidth(cxbsNormal));
  canvas->FillRectColor(rr, ButtonFaceColor(state));
  PaintCloseCross(canvas, rr, ButtonGlyphColor(state, clDefault), ButtonGlyphState(state));
}

void TcxCustomLookAndFeelPainter::PaintIndicatorHeader(TcxCanvas* canvas, const TRect& r, TcxIndicatorKind kind,
                                                       TColor bkColor,
                                                       const TcxDrawBackgroundEvent& onDrawBackground) const {
  // With empty text, PaintCellContent only paints the background, so the null font and clNone are
  // never applied. The image has to follow, or that fill would cover it.
  PaintHeader(canvas, r, r, TcxNeighbors{}, HeaderFrameSides(TcxNeighbors{nTop, nBottom}), cxbsNormal,
              taLeftJustify, vaTop, false, false, "", nullptr, clNone, bkColor, onDrawBackground, false);
  PaintIndicatorImage(canvas, r, kind);
}

void TcxCustomLookAndFeelPainter::PaintIndicatorItem(TcxCanvas* canvas, const TRect& r, TcxIndicatorKind kind,
                                                     TColor bkColor,
                                                     const TcxDrawBackgroundEvent& onDrawBackground) const {
  PaintItemHeader(canvas, r, r, TcxNeighbors{}, cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false, false, "",
                  nullptr, clNone, bkColor, onDrawBackground);
  PaintIndicatorImage(canvas, r, kind);
}

TSize TcxCustomLookAndFeelPainter::SizeGripExtent() const {
  return TSize(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
}

void TcxCustomLookAndFeelPainter::PaintSizeGrip(TcxCanvas* canvas, const TRect& r, TColor bkColor) const {
  canvas->FillRectColor(r, bkColor);
  // DrawFrameControl takes a non-const rectangle, so it is given a copy of r.
  TRect rr = r;
  DrawFrameControl(canvas->DeviceContext(), &rr, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
}

void TcxCustomLookAndFeelPainter::PaintMonthHeader(TcxCanvas* canvas, const TRect& r, const String& text,
                                                   const TcxNeighbors& neighbors, const TcxStyleParams& viewParams,
                                                   const TcxHeaderArrows& arrows, Integer arrowIndent,
                                                   const TcxDrawBackgroundEvent& onDrawBackground) const {
  PaintHeader(canvas, r, r, neighbors, HeaderFrameSides(neighbors), cxbsNormal, taCenter, vaCenter, false, false,
              text, viewParams.Font, viewParams.TextColor, viewParams.Color, onDrawBackground, false);
  // The arrows go on top of the finished header, because painting the header fills its background.
  PaintMonthHeaderArrows(canvas, r, arrows, arrowIndent, clWindowText);
}

void TcxCustomLookAndFeelPainter::PaintNavigatorButton(TcxCanvas* canvas, const TRect& r,
                                                       TcxButtonState state) const {
  PaintButton(canvas, r, "", state, true, clDefault, clDefault);
}

void TcxCustomLookAndFeelPainter::PaintNavigatorGlyph(TcxCanvas* canvas, TCustomImageList* images,
                                                      Integer imageIndex, Integer, const TRect& glyphRect,
                                                      bool enabled, bool) const {
  // A missing image list or an index outside it draws nothing.
  if (images != nullptr && imageIndex >= 0 && imageIndex < images->Count())
    canvas->DrawImageListItem(images, glyphRect.Left, glyphRect.Top, imageIndex, enabled);
}

// ---- glyph geometry ------------------------------------------------------------------------

void TcxCustomLookAndFeelPainter::ComputeArrowPoints(const TRect& r, TcxArrowDirection direction,
                                                     bool proportional, Integer size, TPoint p[3]) {
  Integer l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
  // Crops the longer dimension evenly to get a centred square: (0,0,20,10) has d = 10 and becomes
  // 5..15 across.
  if (proportional) {
    Integer d = (rt - l) - (b - t);
    if (d > 0) {
      l += d / 2;
      rt -= d / 2;
    } else {
      t += (-d) / 2;
      b -= (-d) / 2;
    }
  }
  Integer w, h;
  if (direction == adUp || direction == adDown) {
    // size is the arrow's depth from base to tip, and the base is 2 * size - 1 long, which is odd
    // so that the tip has a middle pixel to sit on. Size 0 means derive it: a width of 16 gives 15
    // / 4 + 1 = 4 and a base of 7.
    if (size == 0) size = (rt - l - 1) / 4 + 1;
    w = 2 * size - 1;
    h = size;
  } else {
    if (size == 0) size = (b - t - 1) / 4 + 1;
    w = size;
    h = 2 * size - 1;
  }
  // The rounding in MulDiv keeps a sideways tip level with the middle of its base. With t + b = 16
  // and h = 7, y0 is 5 and its middle row 5 + 3 = 8 equals (t + b) / 2; truncation would give 4
  // and put the tip off centre.
  Integer y0 = MulDiv(t + b - h, 1, 2);
  // In all four directions p[1] is the tip and the other two points are the ends of the base. For
  // adDown in a 16 by 16 rectangle they are (10,6), (7,9) and (4,6).
  switch (direction) {
    case adUp:
      p[1] = TPoint((l + rt - 1) / 2, y0);
      p[0] = TPoint((l + rt - w) / 2, p[1].Y + h - 1);
      p[2] = TPoint(p[0].X + w - 1, p[0].Y);
      break;
    case adDown:
      p[2] = TPoint((l + rt - w) / 2, y0);
      p[0] = TPoint(p[2].X + w - 1, p[2].Y);
      p[1] = TPoint((l + rt - 1) / 2, p[2].Y + h - 1);
      break;
    case adLeft:
      p[1] = TPoint((l + rt - w) / 2, (t + b) / 2);
      p[2] = TPoint(p[1].X + w - 1, y0);
      p[0] = TPoint(p[2].X, p[2].Y + h - 1);
      break;
    case adRight:
      p[0] = TPoint((l + rt - w) / 2, y0);
      p[1] = TPoint(p[0].X + w - 1, (t + b) / 2);
      p[2] = TPoint(p[0].X, p[0].Y + h - 1);
      break;
  }
}

void TcxCustomLookAndFeelPainter::PaintExpandCross(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                   TColor color) const {
  // Both bars take their length from the width, so the rectangle should be square. A width of 9
  // gives s = 5 and a bar over pixels 2 to 6.
  Integer s = r.Width() - 4;
  Integer cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  canvas->FillRectColor(TRect(cx - s / 2, cy, cx + s / 2 + 1, cy + 1), color);
  // The vertical bar turns the minus of an expanded item into the plus of a collapsed one.
  if (!expanded) canvas->FillRectColor(TRect(cx, cy - s / 2, cx + 1, cy + s / 2 + 1), color);
}

void TcxCustomLookAndFeelPainter::PaintGroupExpandMark(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                       TcxButtonState state) const {
  SetPenColor(canvas, ButtonGlyphColor(state, clDefault));
  const Integer n = 3;
  Integer x0 = (r.Left + r.Right - (2 * n + 1)) / 2;
  Integer y0 = (r.Top + r.Bottom - 2 * (n + 1)) / 2;
  // Four strokes form two chevrons, each two strokes thick: the first pair makes the upper one and
  // the second pair the lower one, moved down by a further n - 1 rows. They point up when expanded
  // and down when collapsed.
  for (Integer y = y0; y <= y0 + 3; ++y) {
    Integer a = y;
    if (y >= y0 + 2) a += n - 1;
    if (expanded) a += n;
    Integer s = expanded ? 1 : -1;
    // k alternates between 0 and 1 and shortens every second stroke by a pixel at each end, so
    // that it nests inside its partner. When expanded, with x0 and y0 at 0, the first stroke
    // starts at (0,3) and the second at (1,3).
    Integer k = (y - y0) & 1;
    if (!expanded) k = 1 - k;
    canvas->MovePenTo(x0 + k, a - s * k);
    canvas->DrawLineTo(x0 + n, a - n * s);
    canvas->DrawLineTo(x0 + 2 * n + 1 - k, a + (1 - k) * s);
  }
}

void TcxCustomLookAndFeelPainter::PaintCloseCross(TcxCanvas* canvas, const TRect& r, TColor color,
                                                  TcxButtonState glyphState) const {
  Integer m = FilterCloseButtonExtent().X / 2;
  // With an odd size the two diagonals cross in one shared pixel; an extent of 16 gives 8 and then
  // 7.
  if (m % 2 == 0) --m;
  SetPenColor(canvas, color);
  // The second pass, one pixel to the right, doubles the thickness of the strokes.
  for (Integer d = 0; d < 2; ++d) {
    TPoint p((r.Left + r.Right - m) / 2 + d, (r.Top + r.Bottom - m) / 2);
    if (glyphState == cxbsPressed) p = OffsetPoint(p, 1, 1);
    Line(canvas, p.X, p.Y, p.X + m, p.Y + m);
    // This diagonal starts at the bottom row, p.Y + m - 1, and aims one row above the top, because
    // the end point is not drawn. Both diagonals thus cover the same m by m square.
    Line(canvas, p.X, p.Y + m - 1, p.X + m, p.Y - 1);
  }
}

void TcxCustomLookAndFeelPainter::PaintSortTriangle(TcxCanvas* canvas, const TRect& r, TColor darkColor,
                                                    TColor lightColor, bool ascending) const {
  TPoint ext = SortMarkExtent();
  Integer w = ext.X, h = ext.Y;
  // s mirrors the shape vertically. In both cases y is the row of the tip: the top row when
  // ascending, the bottom row when descending.
  Integer s = ascending ? 1 : -1;
  Integer cx = (r.Left + r.Right) / 2;
  if (w % 2 == 0) --cx;
  Integer y = ascending ? (r.Top + r.Bottom - h) / 2 : (r.Top + r.Bottom + h) / 2 - 1;
  Integer b = w / 2;
  // An even width gives a tip two pixels wide, at cx and cx + 1 (b - a = 1); an odd width gives a
  // single pixel, as a equals b.
  Integer a = w % 2 == 0 ? b - 1 : b;
  SetPenColor(canvas, lightColor);
  canvas->MovePenTo(cx + b, y + (h - 2) * s);
  canvas->DrawLineTo(cx + b - a, y);
  canvas->DrawLineTo(cx + b, y + (h - 1) * s);
  // The outline is one continuous path, so each colour change must stay between the same two
  // lines. The right side is light and the left side dark; the base is dark when descending, where
  // it lies on top, and light when ascending.
  if (!ascending) SetPenColor(canvas, darkColor);
  canvas->DrawLineTo(cx - a, y + (h - 1) * s);
  if (ascending) SetPenColor(canvas, darkColor);
  canvas->DrawLineTo(cx, y);
  canvas->DrawLineTo(cx - a, y + (h - (w & 1)) * s);
}

void TcxCustomLookAndFeelPainter::PaintMonthHeaderArrows(TcxCanvas* canvas, const TRect& r,
                                                         const TcxHeaderArrows& arrows, Integer arrowIndent,
                                                         TColor color) const {
  TRect rr = r;
  rr.Top += ControlBorderWidth();
  ++rr.Top;
  --rr.Bottom;
  auto arrow = [&](bool left) {
    Integer h = (rr.Bottom - rr.Top) / 2;
    // An odd h gives the triangle a middle row for its tip. An inner height of 16 leads to h = 9.
    if (h % 2 == 0) ++h;
    Integer x0 = left ? rr.Left : rr.Right;
    Integer s = left ? 1 : -1;
    TPoint p[3];
    // The base stands arrowIndent - 1 pixels in from the edge and the tip points back towards that
    // edge. With arrowIndent 10, rows 2..18 and the left edge at 0, the points are (9,4), (9,14)
    // and (4,9); s mirrors this for the right arrow.
    p[0] = TPoint(x0 + s * (arrowIndent - 1), (rr.Top + rr.Bottom - h) / 2 - 1);
    p[1] = TPoint(p[0].X, p[0].Y + h + 1);
    p[2] = TPoint(p[0].X - s * (h / 2 + 1), p[0].Y + h / 2 + 1);
    DrawTriangle(canvas, p, color);
  };
  if (arrows.Contains(haLeft)) arrow(true);
  if (arrows.Contains(haRight)) arrow(false);
}

void TcxCustomLookAndFeelPainter::PaintIndicatorImage(TcxCanvas* canvas, const TRect& r, TcxIndicatorKind kind) {
  // Only the low 7 bits choose the glyph; a value whose low bits name no glyph draws nothing.
  Integer index = (kind & 127) - 1;
  TCustomImageList* images = cxIndicatorImages();
  if (kind == ikNone || images == nullptr || index < 0 || index >= images->Count()) return;
  // The image is centred at its own size; one larger than the rectangle starts above or to the
  // left of it.
  canvas->DrawImageListItem(images, (r.Left + r.Right - images->Width()) / 2,
                            (r.Top + r.Bottom - images->Height()) / 2, index, true);
}

// Any part other than sbpLineUp yields right or down, so the result has meaning only for the two
// arrow parts.
TcxArrowDirection TcxCustomLookAndFeelPainter::ScrollBarArrowDirection(bool horizontal, TcxScrollBarPart part) {
  if (horizontal) return part == sbpLineUp ? adLeft : adRight;
  return part == sbpLineUp ? adUp : adDown;
}

}  // namespace korvan
