// The Office11 painter: scheme colours, header gradients and bitmap expand buttons on top
// of the ultra-flat recipes.
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeelPaintersInternal.h"
#include "foundation/dxOffice11.h"

namespace korvan {

using namespace painters_detail;

// Supplies the Office11 look by overriding colour getters and paint methods, and hands the
// remaining drawing to the ultra-flat, custom, Windows XP or standard painters. Header drawing
// goes from PaintHeaderSection through PaintHeader into the shared base recipe, while
// PaintCellContent and PaintHeaderFrame supply the gradient, hot strip and separators. These read
// their colours through getters such as HeaderGradientTopColor, so changing one getter affects
// several paint methods. The code shown keeps no state in the painter itself: one constant
// instance serves all callers of Class(), and the canvas and the expand glyphs are what gets
// modified.
const TcxOffice11LookAndFeelPainter* TcxOffice11LookAndFeelPainter::Class() {
  static const TcxOffice11LookAndFeelPainter instance;
  return &instance;
}

// Paints in three layers: background, text, then the hot strip. The unnamed colour parameter is
// the caller's background colour and has no effect here, because the fill comes from the scheme
// colours.
void TcxOffice11LookAndFeelPainter::PaintCellContent(TcxCanvas* canvas, const TRect& bounds,
                                                     const TRect& textAreaBounds, TcxButtonState state,
                                                     TAlignment alignHorz, TcxAlignmentVert alignVert,
                                                     bool multiLine, bool showEndEllipsis, const String& text,
                                                     TFont* font, TColor textColor, TColor,
                                                     const TcxDrawBackgroundEvent& onDrawBackground,
                                                     bool flat) const {
  HDC dc = canvas->DeviceContext();
  // A handler that returns true has taken over the background, so the fill is skipped; the text
  // and the hot strip are still drawn over its result. A missing handler or a false return leads
  // to the built-in fill.
  if (!(onDrawBackground && onDrawBackground(canvas, bounds))) {
    // A hot cell gets the same colour at both ends, which turns the gradient below into a plain
    // fill without needing a separate branch.
    TColor c1 = state == cxbsHot ? Office11LightFaceColor : HeaderGradientTopColor();
    TColor c2 = state == cxbsHot ? Office11LightFaceColor : HeaderGradientBottomColor();
    if (flat) {
      FillRectWithColor(dc, bounds, c1);
    } else {
      // The solid part and the gradient overlap by one row, so no gap can show between them. With
      // Top 0 and Bottom 20, the solid fill covers rows 0 to 16 and the gradient covers rows 16 to
      // 19, repainting row 16.
      FillRectWithColor(dc, TRect(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom - 3), c1);
      FillGradientRect(dc, TRect(bounds.Left, bounds.Bottom - 4, bounds.Right, bounds.Bottom), c1, c2, false);
    }
  }
  if (!text.empty()) {
    // The brush is cleared so the text does not paint a box over the gradient, and it is made
    // solid again afterwards because later drawing uses the same canvas. Keep the two calls
    // paired.
    ClearBrush(canvas);
    PrepareFont(canvas, font, textColor);
    canvas->OutputText(text, textAreaBounds, CellTextFlags(alignHorz, alignVert, multiLine, showEndEllipsis), true);
    SolidBrush(canvas);
  }
  // The hot strip comes last so that it lies over the background and text. It reaches one pixel
  // outside bounds on the left and at the bottom: for bounds (10, 0, 60, 20) it covers columns 9
  // to 59 and rows 18 to 20. A caller that repaints or clips exactly to bounds must allow for that
  // extra column and row.
  if (state == cxbsHot)
    FillGradientRect(dc, TRect(bounds.Left - 1, bounds.Bottom - 2, bounds.Right, bounds.Bottom + 1),
                     Office11HotFaceColor, Office11HotFaceDarkColor, false);
}

TColor TcxOffice11LookAndFeelPainter::FilterBoxColor() const { return Office11FilterBoxColor; }
TColor TcxOffice11LookAndFeelPainter::FilterBoxTextColor() const { return Office11FilterBoxTextColor; }
TColor TcxOffice11LookAndFeelPainter::FooterColor() const { return Office11FaceColor; }
TColor TcxOffice11LookAndFeelPainter::GroupColor() const { return Office11GroupRowColor; }
TColor TcxOffice11LookAndFeelPainter::GroupByBoxColor() const { return Office11GroupByBoxColor; }
// Shares its colour with the hot header fill in PaintCellContent, so changing the scheme's light
// face colour affects both.
TColor TcxOffice11LookAndFeelPainter::GroupByBoxTextColor() const { return Office11LightFaceColor; }
TColor TcxOffice11LookAndFeelPainter::CalendarFaceColor() const { return Office11FaceColor; }
TColor TcxOffice11LookAndFeelPainter::CalendarSelectedDayColor() const { return Office11SelectedDayColor; }
// PaintBorder takes its colour from here, whereas PaintControlBorder uses the separate control
// border colour.
TColor TcxOffice11LookAndFeelPainter::BorderColor() const { return Office11OuterBorderColor; }
TColor TcxOffice11LookAndFeelPainter::ExtraFaceColor() const { return Office11InnerFaceColor; }
TColor TcxOffice11LookAndFeelPainter::TabColor() const { return Office11TabFaceColor; }
TColor TcxOffice11LookAndFeelPainter::ExtraPanelColor() const { return Office11FaceColor; }
TColor TcxOffice11LookAndFeelPainter::HotFrameColor() const { return Office11HighlightFrameColor; }

TColor TcxOffice11LookAndFeelPainter::HeaderGradientBottomColor() const { return Office11DarkFaceColor; }
// Used for more than the bottom line: the right-hand header separators, the sort mark and the
// border of a normal button take this colour too.
TColor TcxOffice11LookAndFeelPainter::HeaderBottomLineColor() const { return Office11HeaderLineColor; }
TColor TcxOffice11LookAndFeelPainter::HeaderSeparatorLightColor() const { return Office11HeaderLightLineColor; }
// The gradient starts halfway between the light and dark face colours and ends at the dark one, so
// it spans half of the full contrast. The light face colour itself is kept for hot headers.
TColor TcxOffice11LookAndFeelPainter::HeaderGradientTopColor() const {
  return MixColorsByPercent(Office11LightFaceColor, Office11DarkFaceColor, 50);
}

void TcxOffice11LookAndFeelPainter::PaintControlBorder(TcxCanvas* canvas, const TRect& r) const {
  FrameIn(canvas, r, Office11ControlBorderColor);
}

void TcxOffice11LookAndFeelPainter::PaintBorder(TcxCanvas* canvas, const TRect& r) const {
  FrameIn(canvas, r, BorderColor());
}

// The normal and default states share the last branch. CheckFaceColor and the radio-button colour
// map also call this, so a change here reaches check boxes and radio buttons.
TColor TcxOffice11LookAndFeelPainter::ButtonFaceColor(TcxButtonState state) const {
  switch (state) {
    case cxbsHot: return Office11HotFaceColor;
    case cxbsPressed: return Office11PressedFaceColor;
    case cxbsDisabled: return clBtnFace;
    default: return Office11FaceColor;
  }
}

// The order of the tests matters. A pressed button gets the highlight text colour when the scheme
// colours are not in use; with scheme colours it falls through to the ordinary glyph colour. The
// colour passed by the caller is ignored.
TColor TcxOffice11LookAndFeelPainter::ButtonGlyphColor(TcxButtonState state, TColor) const {
  if (state == cxbsPressed && !Office11SchemeColorsInUse()) return clHighlightText;
  if (state == cxbsDisabled) return Office11DisabledGlyphColor;
  return Office11GlyphColor;
}

// The default button keeps the ultra-flat frame. The last branch serves hot and pressed buttons,
// whose frame colour is the one HotFrameColor returns.
void TcxOffice11LookAndFeelPainter::PaintButtonFrame(TcxCanvas* canvas, const TRect& r,
                                                     TcxButtonState state) const {
  switch (state) {
    case cxbsDefault: TcxUltraFlatLookAndFeelPainter::PaintButtonFrame(canvas, r, state); break;
    case cxbsNormal: FrameIn(canvas, r, clBtnText); break;
    case cxbsDisabled: FrameIn(canvas, r, Office11DisabledGlyphColor); break;
    default: FrameIn(canvas, r, Office11HighlightFrameColor); break;
  }
}

// Blits a prepared 11 x 11 glyph after recolouring its four corner pixels from the canvas. The
// background under the button must therefore be painted before this call. The colour parameter is
// ignored.
void TcxOffice11LookAndFeelPainter::PaintExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                      TColor) const {
  TBitmap* glyph = expanded ? Office11ExpandedGlyph() : Office11CollapsedGlyph();
  // The size test protects the pixel writes and the blit below, which address columns and rows 0
  // to 10.
  if (glyph == nullptr || glyph->Width() < 11 || glyph->Height() < 11) {
    // The colour set is not held: draw the ultra-flat button instead of nothing.
    TcxUltraFlatLookAndFeelPainter::PaintExpandButton(canvas, Bounds(r.Left, r.Top, 11, 11), expanded, clDefault);
    return;
  }
  // The corners blend into whatever lies under the button.
  TCanvas* c = canvas->Canvas();
  // The light corner is blended with the pixel at the top left of r, the dark one with the pixel
  // at the bottom right of r. If r is larger than 11 x 11, the second sample lies outside the area
  // that the glyph covers.
  TColor light = MixColorsByPercent(Office11ExpandCornerLightColor, c->Pixels(r.Left, r.Top), 25);
  TColor dark = MixColorsByPercent(Office11ExpandCornerDarkColor, c->Pixels(r.Right - 1, r.Bottom - 1), 25);
  TCanvas* g = glyph->Canvas();
  // The corners are written into the glyph bitmap itself, not into a copy. That works because all
  // four are set again before each blit, so nothing from a previous button remains.
  g->SetPixels(0, 0, light);
  g->SetPixels(10, 10, dark);
  g->SetPixels(0, 10, dark);
  g->SetPixels(10, 0, dark);
  BitBlt(canvas->DeviceContext(), r.Left, r.Top, 11, 11, g->Handle(), 0, 0, SRCCOPY);
}

// Small and normal buttons look the same here. The colour handed on has no effect, since
// PaintExpandButton does not use it.
void TcxOffice11LookAndFeelPainter::PaintSmallExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                           TColor, TColor color) const {
  PaintExpandButton(canvas, r, expanded, color);
}

// Hot, pressed and disabled boxes match the button faces; the remaining states take the colour of
// the custom base painter.
TColor TcxOffice11LookAndFeelPainter::CheckFaceColor(TcxButtonState state) const {
  if (state == cxbsHot || state == cxbsPressed || state == cxbsDisabled) return ButtonFaceColor(state);
  return TcxCustomLookAndFeelPainter::CheckFaceColor(state);
}

// The qualified call selects the custom base painter's recipe directly, without virtual dispatch.
// Sections painted by PaintHeaderSection pass through here as well.
void TcxOffice11LookAndFeelPainter::PaintHeader(TcxCanvas* canvas, const TRect& bounds,
                                                const TRect& textAreaBounds, const TcxNeighbors& neighbors,
                                                const TcxBorders& borders, TcxButtonState state,
                                                TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine,
                                                bool showEndEllipsis, const String& text, TFont* font,
                                                TColor textColor, TColor bkColor, const TcxDrawBackgroundEvent&,
                                                bool isLast) const {
  // The owner's background handler is never consulted for these headers.
  TcxCustomLookAndFeelPainter::PaintHeader(canvas, bounds, textAreaBounds, neighbors, borders, state, alignHorz,
                                           alignVert, multiLine, showEndEllipsis, text, font, textColor, bkColor,
                                           nullptr, isLast);
}

// Draws the requested edges as one-pixel lines, shading the ends of the vertical separators so
// they blend into the gradient. Where two headers meet, the left one ends in a line-coloured
// column and the right one starts with a light column, which together look like an engraved
// groove.
void TcxOffice11LookAndFeelPainter::PaintHeaderFrame(TcxCanvas* canvas, const TRect& r,
                                                     const TcxNeighbors& neighbors,
                                                     const TcxBorders& borders) const {
  TColor c1 = HeaderGradientTopColor(), c2 = HeaderGradientBottomColor(), l = HeaderBottomLineColor();
  TColor light = HeaderSeparatorLightColor();
  // The bottom row is given inclusively and the rectangle's bottom is exclusive, hence the added
  // 1.
  auto column = [&](Integer x, Integer top, Integer bottomInclusive, TColor c) {
    canvas->FillRectColor(TRect(x, top, x + 1, bottomInclusive + 1), c);
  };
  if (borders.Contains(bTop)) canvas->FillRectColor(TRect(r.Left, r.Top, r.Right, r.Top + 1), c1);
  if (borders.Contains(bBottom)) canvas->FillRectColor(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), l);
  if (borders.Contains(bLeft)) {
    canvas->PutPixel(r.Left, r.Top + 1, c1);
    // Next to a neighbour the separator is shortened. With Top 0 and Bottom 20, row 1 is the top
    // colour, rows 2 to 16 are light, row 17 is the mixed colour and row 18 is the bottom colour.
    // The column is drawn last, so it decides the colour of row 2.
    if (neighbors.Contains(nLeft)) {
      canvas->PutPixel(r.Left, r.Top + 2, c1);
      canvas->PutPixel(r.Left, r.Bottom - 3, MixColorsByPercent(c1, c2, 25));
      canvas->PutPixel(r.Left, r.Bottom - 2, c2);
      column(r.Left, r.Top + 2, r.Bottom - 4, light);
    } else {
      // Without a neighbour the light column is longer: with Top 0 and Bottom 20 it fills rows 1
      // to 17, covering the pixel set above, and row 18 takes the bottom colour.
      canvas->PutPixel(r.Left, r.Bottom - 2, c2);
      column(r.Left, r.Top + 1, r.Bottom - 3, light);
    }
  }
  if (borders.Contains(bRight)) {
    Integer x = r.Right - 1;
    if (neighbors.Contains(nRight)) {
      canvas->PutPixel(x, r.Top + 1, c1);
      canvas->PutPixel(x, r.Top + 2, c1);
      canvas->PutPixel(x, r.Bottom - 3, MixColorsByPercent(c1, c2, 25));
      canvas->PutPixel(x, r.Bottom - 2, c2);
      column(x, r.Top + 2, r.Bottom - 4, l);
    } else {
      // At an outer right edge the line runs nearly the full height, with mixed colours at both
      // ends to soften the corners. The pixel at r.Top replaces the corner of the top edge, so
      // this must come after that edge is drawn.
      canvas->PutPixel(x, r.Top, MixColorsByPercent(c1, l, 50));
      canvas->PutPixel(x, r.Bottom - 2, MixColorsByPercent(c2, l, 50));
      column(x, r.Top + 1, r.Bottom - 3, l);
    }
  }
}

void TcxOffice11LookAndFeelPainter::PaintHeaderSection(TcxCanvas* canvas, const TRect& bounds,
                                                       const TRect& textAreaBounds, const TcxNeighbors& neighbors,
                                                       const TcxBorders& borders, TcxButtonState state,
                                                       TAlignment alignHorz, TcxAlignmentVert alignVert,
                                                       bool multiLine, bool showEndEllipsis, const String& text,
                                                       TFont* font, TColor textColor, TColor bkColor) const {
  PaintHeader(canvas, bounds, textAreaBounds, neighbors, borders, state, alignHorz, alignVert, multiLine,
              showEndEllipsis, text, font, textColor, bkColor, nullptr, false);
  if (state == cxbsPressed) PaintHeaderBackground(canvas, bounds);
}

// Using the two separator colours keeps the triangle in step with the lines of the header it sits
// on.
void TcxOffice11LookAndFeelPainter::PaintSortMark(TcxCanvas* canvas, const TRect& r, bool ascending) const {
  PaintSortTriangle(canvas, r, HeaderBottomLineColor(), HeaderSeparatorLightColor(), ascending);
}

void TcxOffice11LookAndFeelPainter::PaintFilterDropDownButton(TcxCanvas* canvas, const TRect& r,
                                                              TcxButtonState state, bool isFilterActive) const {
  TcxUltraFlatLookAndFeelPainter::PaintFilterDropDownButton(canvas, r, state, isFilterActive);
}

// Theme availability is asked at every call, so a change of theme support takes effect with the
// next paint.
void TcxOffice11LookAndFeelPainter::PaintScrollBarPart(TcxCanvas* canvas, bool horizontal, const TRect& r,
                                                       TcxScrollBarPart part, TcxButtonState state) const {
  if (AreThemesAvailable())
    TcxWinXPLookAndFeelPainter::Class()->PaintScrollBarPart(canvas, horizontal, r, part, state);
  else
    TcxStandardLookAndFeelPainter::Class()->PaintScrollBarPart(canvas, horizontal, r, part, state);
}

void TcxOffice11LookAndFeelPainter::PaintSizeGrip(TcxCanvas* canvas, const TRect& r, TColor bkColor) const {
  canvas->FillRectColor(r, bkColor);
  DrawGripDots(canvas->DeviceContext(), r);
}

// The background and text use a rectangle one pixel smaller on each side, and the handler receives
// that same reduced rectangle. The arrows are placed from the full rectangle and are drawn even
// when the text is empty or the handler painted the background.
void TcxOffice11LookAndFeelPainter::PaintMonthHeader(TcxCanvas* canvas, const TRect& r, const String& text,
                                                     const TcxNeighbors&, const TcxStyleParams& viewParams,
                                                     const TcxHeaderArrows& arrows, Integer arrowIndent,
                                                     const TcxDrawBackgroundEvent& onDrawBackground) const {
  TRect rr = Deflated(r, 1);
  if (!(onDrawBackground && onDrawBackground(canvas, rr)))
    canvas->FillFramedArea(rr, viewParams, TcxBorders{}, clDefault, 1, false);
  if (!text.empty()) {
    ClearBrush(canvas);
    PrepareFont(canvas, viewParams.Font, viewParams.TextColor);
    canvas->OutputText(text, rr, ctfHCenter | ctfVCenter | ctfSingleLine, true);
    SolidBrush(canvas);
  }
  PaintMonthHeaderArrows(canvas, r, arrows, arrowIndent, clWindowText);
}

// Unlike the scroll-bar parts, this goes to the Windows XP painter without asking whether themes
// are available.
void TcxOffice11LookAndFeelPainter::PaintNavigatorButton(TcxCanvas* canvas, const TRect& r,
                                                         TcxButtonState state) const {
  TcxWinXPLookAndFeelPainter::Class()->PaintNavigatorButton(canvas, r, state);
}

// Everything except the normal state gets the highlight frame colour, including default and
// disabled. PaintButtonFrame chooses its colours separately, so the two have to be changed
// separately.
TColor TcxOffice11LookAndFeelPainter::ButtonBorderColor(TcxButtonState state) const {
  return state == cxbsNormal ? HeaderBottomLineColor() : Office11HighlightFrameColor;
}

}  // namespace korvan
