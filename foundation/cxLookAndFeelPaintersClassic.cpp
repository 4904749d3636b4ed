// The standard (two-pixel 3-D bevels), flat (one-pixel bevels) and ultra-flat (single lines,
// highlight frames and blended faces) painters.
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeelPaintersInternal.h"

namespace korvan {

using namespace painters_detail;

namespace {

// The raised-inner header bevel with the corner pixels that merge it with its neighbours.
void BevelHeaderFrame(TcxCanvas* canvas, const TRect& r, const TcxNeighbors& neighbors) {
  // The bevel has to go down first, because the pixels below overwrite parts of it. For r = (0, 0,
  // 50, 20) the left neighbour case touches (0, 1) and (0, 18), and the right one touches column
  // 49 at rows 0, 1 and 18.
  canvas->DrawBevelEdge(r, false, false, cxBordersAll);
  if (neighbors.Contains(nLeft)) {
    canvas->PutPixel(r.Left, r.Top + 1, clBtnFace);
    canvas->PutPixel(r.Left, r.Bottom - 2, clBtnFace);
  }
  // The top pixel takes the highlight colour so that the light top line runs on into the next
  // header instead of ending in a corner. The two face-coloured pixels open up the vertical edge
  // near its ends.
  if (neighbors.Contains(nRight)) {
    canvas->PutPixel(r.Right - 1, r.Top, clBtnHighlight);
    canvas->PutPixel(r.Right - 1, r.Top + 1, clBtnFace);
    canvas->PutPixel(r.Right - 1, r.Bottom - 2, clBtnFace);
  }
}

// Sunken when pressed, raised otherwise; a button-face inside and the drop-down arrow.
void BevelFilterDropDownButton(const TcxCustomLookAndFeelPainter* painter, TcxCanvas* canvas, const TRect& r,
                               TcxButtonState state, bool isFilterActive) {
  // Only cxbsPressed changes the bevel. Hot, default and disabled buttons all get the raised edge.
  if (state == cxbsPressed)
    canvas->DrawBevelEdge(r, true, true, cxBordersAll);
  else
    canvas->DrawBevelEdge(r, false, false, cxBordersAll);
  // The one-pixel inset keeps the fill and the arrow off the bevel that was just drawn.
  TRect rr = Deflated(r, 1);
  canvas->FillRectColor(rr, clBtnFace);
  // An active filter is shown by the arrow colour alone. TColor stores its bytes as blue, green,
  // red, so 0xFF0000 is blue.
  painter->PaintButtonArrow(canvas, rr, isFilterActive ? 0xFF0000 : clBtnText);
}

// One strip of a tab's frame, trimmed so that the corners look bevelled.
void BevelTabFrame(TcxCanvas* canvas, const TRect& strip, TcxBorder side, const TcxBorders& borders,
                   bool vertical) {
  // The caller passes one side of the frame per call. The trimming works on a copy, and the corner
  // pixels are placed relative to the trimmed edges, so they must follow the adjustments.
  TRect r = strip;
  TColor color;
  if (vertical) {
    if (side == bLeft) {
      // A present top or bottom border costs two pixels and a missing one costs one. With strip
      // (0, 0, 1, 20) and both borders present, rows 2 to 17 are filled and the pixels land at (1,
      // 1) and (1, 18), stepping diagonally towards the adjoining sides.
      r.Top += borders.Contains(bTop) ? 2 : 1;
      r.Bottom -= borders.Contains(bBottom) ? 2 : 1;
      canvas->PutPixel(r.Left + 1, r.Top - 1, clBtnHighlight);
      canvas->PutPixel(r.Left + 1, r.Bottom, clBtnHighlight);
    } else if (side == bTop || side == bBottom) {
      // Starting one pixel later leaves the corner column to the left strip, which rounds it off
      // itself.
      if (borders.Contains(bLeft)) ++r.Left;
    }
    // In the vertical layout the bottom is the only shaded side; the right strip gets the
    // highlight colour like the left and top ones.
    color = side == bBottom ? clBtnShadow : clBtnHighlight;
  } else {
    if (side == bLeft || side == bRight) {
      // The side strips start two rows down because row 0 belongs to the top strip and row 1 to
      // its corner pixels. At the bottom they give up a single row.
      if (borders.Contains(bTop)) r.Top += 2;
      if (borders.Contains(bBottom)) --r.Bottom;
    } else if (side == bTop) {
      // The top strip loses one pixel at each end whatever the borders are, and a pixel one row
      // lower fills each gap. A strip (0, 0, 40, 1) is filled from x = 1 to 38, with corner pixels
      // at (0, 1) and (39, 1).
      ++r.Left;
      --r.Right;
      canvas->PutPixel(r.Left - 1, r.Top + 1, clBtnHighlight);
      canvas->PutPixel(r.Right, r.Top + 1, clBtnHighlight);
    }
    color = side == bRight ? clBtnShadow : clBtnHighlight;
  }
  canvas->FillRectColor(r, color);
}

// The dithered page area of a scroll bar.
void PatternFill(TcxCanvas* canvas, const TRect& r, bool pressed) {
  TBitmap* pattern = pressed ? cxScrollBarPressedPattern() : cxScrollBarNormalPattern();
  // Without a pattern bitmap the area still gets painted, in a plain colour that keeps pressed and
  // normal distinguishable.
  if (pattern == nullptr) {
    canvas->FillRectColor(r, pressed ? cl3DDkShadow : clBtnHighlight);
    return;
  }
  // The brush belongs to the canvas and outlives this call, so the bitmap is detached and the
  // solid style restored after the fill. Otherwise later fills with this brush would come out
  // dithered. The pattern bitmap itself is not freed here.
  canvas->CurrentBrush()->SetBitmap(pattern);
  canvas->Canvas()->FillRect(r);
  canvas->CurrentBrush()->SetBitmap(nullptr);
  canvas->CurrentBrush()->SetStyle(bsSolid);
}

// The splitter recipe shared by the flat and ultra-flat looks: two lines, the rest filled
// with the view's colour or bitmap.
void LinedSplitter(TcxCanvas* canvas, const TRect& r, const TcxStyleParams& viewParams, bool horizontal,
                   TColor first, TColor second) {
  // The first colour goes to the top or left line and the second to the bottom or right one. rr is
  // then narrowed across the splitter, so the final fill does not paint over either line.
  TRect rr = r;
  if (horizontal) {
    canvas->FillRectColor(TRect(rr.Left, rr.Top, rr.Right, rr.Top + 1), first);
    canvas->FillRectColor(TRect(rr.Left, rr.Bottom - 1, rr.Right, rr.Bottom), second);
    rr = GrowRectSides(rr, 1, -1, 1, -1);
  } else {
    canvas->FillRectColor(TRect(rr.Left, rr.Top, rr.Left + 1, rr.Bottom), first);
    canvas->FillRectColor(TRect(rr.Right - 1, rr.Top, rr.Right, rr.Bottom), second);
    rr = GrowRectSides(rr, -1, 1, -1, 1);
  }
  canvas->FillFramedArea(rr, viewParams, TcxBorders{}, clDefault, 1, false);
}

}  // namespace

// ---- standard ------------------------------------------------------------------------------

const TcxStandardLookAndFeelPainter* TcxStandardLookAndFeelPainter::Class() {
  // The function-local static is built on the first call, and C++ guarantees that this happens
  // once even with several threads. Callers share this one const object and must not delete it.
  static const TcxStandardLookAndFeelPainter instance;
  return &instance;
}

// Two nested one-pixel rings with the dark colours first give a sunken border. The raised frames
// in PaintButtonFrame pass the light colours first instead.
void TcxStandardLookAndFeelPainter::PaintControlBorder(TcxCanvas* canvas, const TRect& r) const {
  Frame(canvas, r, clBtnShadow, clBtnHighlight);
  Frame(canvas, Deflated(r, 1), cl3DDkShadow, cl3DLight);
}

// The frame is two pixels thick, except for a default button, where it is three. For r = (0, 0,
// 75, 25) a default button has a black ring on r and bevel rings on (1, 1, 74, 24) and (2, 2, 73,
// 23). Hot and disabled buttons look like normal ones here.
void TcxStandardLookAndFeelPainter::PaintButtonFrame(TcxCanvas* canvas, const TRect& r,
                                                     TcxButtonState state) const {
  TRect rr = r;
  // A pressed button has no light edge at all: a black ring and a uniform shadow ring replace the
  // bevel, so it reads as pushed flat.
  if (state == cxbsPressed) {
    FrameIn(canvas, rr, 0x000000);
    Frame(canvas, Deflated(rr, 1), clBtnShadow, clBtnShadow);
    return;
  }
  if (state == cxbsDefault) {
    FrameIn(canvas, rr, 0x000000);
    rr = Deflated(rr, 1);
  }
  Frame(canvas, rr, clBtnHighlight, cl3DDkShadow);
  Frame(canvas, Deflated(rr, 1), cl3DLight, clBtnShadow);
}

// The bevel is one pixel thick at the left and top but two at the right and bottom, so the face is
// not centred in r. For r = (0, 0, 11, 11) the face and the cross get (1, 1, 9, 9).
void TcxStandardLookAndFeelPainter::PaintExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                      TColor color) const {
  TRect rr = r;
  canvas->DrawBevelEdge(rr, false, false, TcxBorders{bLeft, bTop});
  canvas->DrawBevelEdge(rr, false, true, TcxBorders{bRight, bBottom});
  rr = Deflated(rr, 1);
  canvas->DrawBevelEdge(rr, false, false, TcxBorders{bRight, bBottom});
  --rr.Right;
  --rr.Bottom;
  // clDefault means that the caller has no colour of its own, and the button face colour is used.
  canvas->FillRectColor(rr, color == clDefault ? clBtnFace : color);
  PaintExpandCross(canvas, rr, expanded, clBtnText);
  // The whole button is taken out of the clip region so that a background painted afterwards
  // cannot cover it. This has to be the last step, since nothing more can be drawn inside r once
  // it is excluded.
  canvas->ExcludeFromClip(r);
}

// The qualified call runs the base class body directly, but with the flat painter as its object.
// Virtual calls made from that body therefore resolve to the flat look and not to this class.
void TcxStandardLookAndFeelPainter::PaintGroupExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                           TcxButtonState state) const {
  // A standard group row shows the flat one-pixel button.
  TcxFlatLookAndFeelPainter::Class()->TcxCustomLookAndFeelPainter::PaintGroupExpandButton(canvas, r, expanded,
                                                                                          state);
}

// The state is ignored, so the frame of a disabled check box looks the same as that of an enabled
// one.
void TcxStandardLookAndFeelPainter::PaintCheckFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState) const {
  canvas->DrawBevelEdge(r, true, false, cxBordersAll);
  canvas->DrawBevelEdge(Deflated(r, 1), true, true, cxBordersAll);
}

// The borders argument has no effect: all four sides are drawn, and headers are joined only
// through the neighbour pixels.
void TcxStandardLookAndFeelPainter::PaintHeaderFrame(TcxCanvas* canvas, const TRect& r,
                                                     const TcxNeighbors& neighbors, const TcxBorders&) const {
  BevelHeaderFrame(canvas, r, neighbors);
}

// Sides missing from borders are skipped in both rings. The inner ring is still inset on all four
// sides, so leaving out a side does not move the others. When pressed only the outer ring is
// drawn, and the second pixel keeps whatever was painted there before.
void TcxStandardLookAndFeelPainter::PaintHeaderSectionFrame(TcxCanvas* canvas, const TRect& r,
                                                            const TcxBorders& borders,
                                                            TcxButtonState state) const {
  if (state == cxbsPressed) {
    Frame(canvas, r, clBtnShadow, clBtnShadow, borders);
  } else {
    Frame(canvas, r, clBtnHighlight, cl3DDkShadow, borders);
    Frame(canvas, Deflated(r, 1), cl3DLight, clBtnShadow, borders);
  }
}

void TcxStandardLookAndFeelPainter::PaintSortMark(TcxCanvas* canvas, const TRect& r, bool ascending) const {
  PaintSortTriangle(canvas, r, clBtnShadow, clBtnHighlight, ascending);
}

void TcxStandardLookAndFeelPainter::PaintFooterFrame(TcxCanvas* canvas, const TRect& r) const {
  canvas->DrawBevelEdge(r, false, false, cxBordersAll);
}

void TcxStandardLookAndFeelPainter::PaintFooterCellFrame(TcxCanvas* canvas, const TRect& r) const {
  canvas->DrawBevelEdge(r, true, true, cxBordersAll);
}

void TcxStandardLookAndFeelPainter::PaintFilterDropDownButton(TcxCanvas* canvas, const TRect& r,
                                                              TcxButtonState state, bool isFilterActive) const {
  BevelFilterDropDownButton(this, canvas, r, state, isFilterActive);
}

void TcxStandardLookAndFeelPainter::PaintTabFrame(TcxCanvas* canvas, const TRect& r, TcxBorder side,
                                                  const TcxBorders& borders, bool vertical) const {
  BevelTabFrame(canvas, r, side, borders, vertical);
}

void TcxStandardLookAndFeelPainter::PaintTabPane(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders,
                                                 bool) const {
  canvas->DrawBevelEdge(r, false, false, borders);
}

// This is a static method that gets the painter as an argument, so it can draw for a painter other
// than the standard one. The painter is asked only for the frame width used to fill the thumb.
void TcxStandardLookAndFeelPainter::PaintClassicScrollBarPart(const TcxCustomLookAndFeelPainter* painter,
                                                              TcxCanvas* canvas, bool horizontal, const TRect& r,
                                                              TcxScrollBarPart part, TcxButtonState state) {
  // A disabled scroll bar shows no thumb, so whatever was painted under it stays visible. Empty
  // parts are skipped as well.
  if (r.IsEmpty() || (part == sbpThumb && state == cxbsDisabled)) return;
  // This look has no hot tracking, so a hot part is drawn as a normal one.
  if (state == cxbsHot) state = cxbsNormal;
  bool pressed = state == cxbsPressed;
  // Pressed arrow buttons lose their bevel, while the thumb keeps its raised border even when it
  // is being dragged.
  auto buttonBorder = [&]() {
    if (pressed && part != sbpThumb) {
      Frame(canvas, r, clBtnShadow, clBtnShadow);
      Frame(canvas, Deflated(r, 1), clBtnFace, clBtnFace);
    } else {
      Frame(canvas, r, clBtnFace, cl3DDkShadow);
      Frame(canvas, Deflated(r, 1), clBtnHighlight, clBtnShadow);
    }
  };
  switch (part) {
    case sbpLineUp:
    case sbpLineDown: {
      // The first index is the orientation and the second the direction. A horizontal bar with
      // sbpLineDown reads kinds[1][1], which is DFCS_SCROLLRIGHT.
      static const UINT kinds[2][2] = {{DFCS_SCROLLUP, DFCS_SCROLLDOWN}, {DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT}};
      UINT flags = kinds[horizontal ? 1 : 0][part == sbpLineUp ? 0 : 1];
      if (state == cxbsDisabled) flags |= DFCS_INACTIVE;
      else if (pressed) flags |= DFCS_FLAT;
      // A pressed arrow moves one pixel right and down. The copy is also needed because
      // DrawFrameControl takes a non-const rectangle.
      TRect rr = pressed ? ShiftedRect(r, 1, 1) : r;
      DrawFrameControl(canvas->DeviceContext(), &rr, DFC_SCROLL, flags);
      // DrawFrameControl paints a complete button with its own edges, so the border must come
      // after it to replace them.
      buttonBorder();
      break;
    }
    case sbpThumb:
      buttonBorder();
      // The frame width is asked for the normal state whatever the current state is, which matches
      // the thumb's border not changing when pressed.
      canvas->FillRectColor(Deflated(r, painter->ButtonFrameWidth(cxbsNormal)), clBtnFace);
      break;
    case sbpPageUp:
    case sbpPageDown:
      PatternFill(canvas, r, pressed);
      break;
    default:
      break;
  }
}

void TcxStandardLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* canvas, bool horizontal, const TRect& r,
                                                       TcxScrollBarPart part, TcxButtonState state) const {
  PaintClassicScrollBarPart(this, canvas, horizontal, r, part, state);
}

void TcxStandardLookAndFeelPainter::PaintMonthHeader(TcxCanvas* canvas, const TRect& r, const String& text,
                                                     const TcxNeighbors& neighbors,
                                                     const TcxStyleParams& viewParams,
                                                     const TcxHeaderArrows& arrows, Integer arrowIndent,
                                                     const TcxDrawBackgroundEvent& onDrawBackground) const {
  // A side shared with a neighbouring month is left out of the black outline. The same set goes to
  // HeaderTextBounds, so it must be complete before the content area is worked out.
  TcxBorders b = cxBordersAll;
  if (neighbors.Contains(nRight)) b -= bRight;
  if (neighbors.Contains(nLeft)) b -= bLeft;
  canvas->DrawFrameSides(r, 0x000000, 1, b, false);
  TRect content = HeaderTextBounds(r, b);
  PaintHeader(canvas, content, content, neighbors, cxBordersAll, cxbsNormal, taCenter, vaCenter, false, false, text,
              viewParams.Font, viewParams.TextColor, viewParams.Color, onDrawBackground, false);
  // The arrows are placed from the full r, not from the content area, and come last so that the
  // header background does not cover them.
  PaintMonthHeaderArrows(canvas, r, arrows, arrowIndent, clWindowText);
}

void TcxStandardLookAndFeelPainter::PaintSplitterFrame(TcxCanvas* canvas, const TRect& r,
                                                       const TcxStyleParams& viewParams, bool horizontal) const {
  TRect rr = r;
  // The lambda changes rr, so each call draws its pair just inside the previous one and the outer
  // colours must come first. With a horizontal splitter six pixels high, the calls colour rows 0
  // and 5, then rows 1 and 4, and leave rows 2 and 3 to the fill.
  auto lines = [&](TColor first, TColor second) {
    if (horizontal) {
      canvas->FillRectColor(TRect(rr.Left, rr.Top, rr.Right, rr.Top + 1), first);
      canvas->FillRectColor(TRect(rr.Left, rr.Bottom - 1, rr.Right, rr.Bottom), second);
      rr = GrowRectSides(rr, 1, -1, 1, -1);
    } else {
      canvas->FillRectColor(TRect(rr.Left, rr.Top, rr.Left + 1, rr.Bottom), first);
      canvas->FillRectColor(TRect(rr.Right - 1, rr.Top, rr.Right, rr.Bottom), second);
      rr = GrowRectSides(rr, -1, 1, -1, 1);
    }
  };
  lines(clBtnFace, cl3DDkShadow);
  lines(clBtnHighlight, clBtnShadow);
  canvas->FillFramedArea(rr, viewParams, TcxBorders{}, clDefault, 1, false);
}

// ---- flat ----------------------------------------------------------------------------------

const TcxFlatLookAndFeelPainter* TcxFlatLookAndFeelPainter::Class() {
  static const TcxFlatLookAndFeelPainter instance;
  return &instance;
}

void TcxFlatLookAndFeelPainter::PaintControlBorder(TcxCanvas* canvas, const TRect& r) const {
  canvas->DrawBevelEdge(r, true, true, cxBordersAll);
}

// The pressed state swaps the light and dark sides of the single ring. A default button gets a
// black ring first, with the bevel moved in by one pixel, so its frame is two pixels thick instead
// of one.
void TcxFlatLookAndFeelPainter::PaintButtonFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const {
  if (state == cxbsPressed) {
    Frame(canvas, r, clBtnShadow, clBtnHighlight);
    return;
  }
  TRect rr = r;
  if (state == cxbsDefault) {
    FrameIn(canvas, rr, 0x000000);
    rr = Deflated(rr, 1);
  }
  Frame(canvas, rr, clBtnHighlight, clBtnShadow);
}

void TcxFlatLookAndFeelPainter::PaintExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                  TColor color) const {
  PaintButton(canvas, r, "", cxbsNormal, true, color, clDefault);
  // The inset of one pixel equals the flat frame, which keeps the cross inside the button drawn
  // above.
  PaintExpandCross(canvas, Deflated(r, 1), expanded, clBtnText);
  canvas->ExcludeFromClip(r);
}

void TcxFlatLookAndFeelPainter::PaintCheckFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const {
  canvas->DrawBevelEdge(r, true, true, cxBordersAll);
  // The second ring takes the colour of the check face, so the border looks one pixel thick while
  // still covering the same two pixels as the standard frame.
  FrameIn(canvas, Deflated(r, 1), CheckFaceColor(state));
}

void TcxFlatLookAndFeelPainter::PaintHeaderFrame(TcxCanvas* canvas, const TRect& r, const TcxNeighbors& neighbors,
                                                 const TcxBorders&) const {
  BevelHeaderFrame(canvas, r, neighbors);
}

void TcxFlatLookAndFeelPainter::PaintHeaderSectionFrame(TcxCanvas* canvas, const TRect& r,
                                                        const TcxBorders& borders, TcxButtonState state) const {
  // Pressing only swaps the colours; the ring stays one pixel thick and keeps to the sides in
  // borders.
  if (state == cxbsPressed)
    Frame(canvas, r, clBtnShadow, clBtnHighlight, borders);
  else
    Frame(canvas, r, clBtnHighlight, clBtnShadow, borders);
}

void TcxFlatLookAndFeelPainter::PaintSortMark(TcxCanvas* canvas, const TRect& r, bool ascending) const {
  PaintSortTriangle(canvas, r, clBtnShadow, clBtnHighlight, ascending);
}

void TcxFlatLookAndFeelPainter::PaintFooterFrame(TcxCanvas* canvas, const TRect& r) const {
  canvas->DrawBevelEdge(r, false, false, cxBordersAll);
}

void TcxFlatLookAndFeelPainter::PaintFooterCellFrame(TcxCanvas* canvas, const TRect& r) const {
  canvas->DrawBevelEdge(r, true, true, cxBordersAll);
}

void TcxFlatLookAndFeelPainter::PaintFilterDropDownButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                                          bool isFilterActive) const {
  BevelFilterDropDownButton(this, canvas, r, state, isFilterActive);
}

void TcxFlatLookAndFeelPainter::PaintTabFrame(TcxCanvas* canvas, const TRect& r, TcxBorder side,
                                              const TcxBorders& borders, bool vertical) const {
  BevelTabFrame(canvas, r, side, borders, vertical);
}

void TcxFlatLookAndFeelPainter::PaintTabPane(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders,
                                             bool) const {
  canvas->DrawBevelEdge(r, false, false, borders);
}

void TcxFlatLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* canvas, bool horizontal, const TRect& r,
                                                   TcxScrollBarPart part, TcxButtonState state) const {
  if (r.IsEmpty() || (part == sbpThumb && state == cxbsDisabled)) return;
  // Hot is folded into normal before PaintButton sees it, so moving the mouse over a part does not
  // change its look.
  if (state == cxbsHot) state = cxbsNormal;
  switch (part) {
    case sbpLineUp:
    case sbpLineDown:
    case sbpThumb:
      PaintButton(canvas, r, "", state, true, clDefault, clDefault);
      // The arrow goes on top of the finished button. Its area is measured with the normal frame
      // width, so it keeps its size when the button is pressed. The thumb gets no arrow.
      if (part != sbpThumb)
        PaintStateArrow(canvas, Deflated(r, ButtonFrameWidth(cxbsNormal)), state,
                        ScrollBarArrowDirection(horizontal, part));
      break;
    case sbpPageUp:
    case sbpPageDown:
      PatternFill(canvas, r, state == cxbsPressed);
      break;
    default:
      break;
  }
}

void TcxFlatLookAndFeelPainter::PaintSplitterFrame(TcxCanvas* canvas, const TRect& r,
                                                   const TcxStyleParams& viewParams, bool horizontal) const {
  LinedSplitter(canvas, r, viewParams, horizontal, clBtnHighlight, clBtnShadow);
}

// ---- ultra flat ----------------------------------------------------------------------------

const TcxUltraFlatLookAndFeelPainter* TcxUltraFlatLookAndFeelPainter::Class() {
  static const TcxUltraFlatLookAndFeelPainter instance;
  return &instance;
}

void TcxUltraFlatLookAndFeelPainter::PaintControlBorder(TcxCanvas* canvas, const TRect& r) const {
  FrameIn(canvas, r, clBtnShadow);
}

// Blended faces are for hot and pressed only; default and disabled buttons share the plain face
// with normal ones.
TColor TcxUltraFlatLookAndFeelPainter::ButtonFaceColor(TcxButtonState state) const {
  switch (state) {
    case cxbsHot: return HotTrackBlendColor();
    case cxbsPressed: return PressedBlendColor();
    default: return clBtnFace;
  }
}

TRect TcxUltraFlatLookAndFeelPainter::ButtonFocusBounds(TcxCanvas*, const TRect& r) const {
  // The focus rectangle sits three pixels inside the button. A button six pixels high would leave
  // nothing, as 6 - 3 - 3 = 0, so the full bounds are returned instead.
  TRect d = Deflated(r, 3);
  return d.IsEmpty() ? r : d;
}

// The rectangle holds four side widths, not a position. In a group of three, index 0 gives (2, 2,
// 1, 2), index 1 gives (1, 2, 1, 2) and index 2 gives (1, 2, 2, 2): the outer ends are thicker
// than the joints between buttons.
TRect TcxUltraFlatLookAndFeelPainter::ButtonGroupFrameWidths(Integer count, Integer index) const {
  TRect w(1, 2, 1, 2);
  if (index == 0)
    w.Left = 2;
  else if (index == count - 1)
    w.Right = 2;
  return w;
}

TColor TcxUltraFlatLookAndFeelPainter::ButtonGlyphColor(TcxButtonState state, TColor defaultColor) const {
  // A pressed glyph ignores defaultColor; the other states leave the choice to the base class.
  if (state == cxbsPressed) return clHighlightText;
  return TcxCustomLookAndFeelPainter::ButtonGlyphColor(state, defaultColor);
}

// The top and bottom rows, and the outer column of the first and last button, are left unpainted
// for the group's border. For count 3, index 1 and r = (20, 0, 40, 20), a hot button gets lines at
// x = 20 and x = 39 and a face of (21, 1, 39, 19).
void TcxUltraFlatLookAndFeelPainter::PaintBlankButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                                      Integer count, Integer index, TColor color) const {
  TRect rr(r.Left, r.Top + 1, r.Right, r.Bottom - 1);
  if (index == 0) ++rr.Left;
  if (index == count - 1) --rr.Right;
  if (state == cxbsNormal || state == cxbsDisabled) {
    // A button at rest is ringed in the caller's colour, which separates it from its neighbours
    // without a highlight line.
    FrameIn(canvas, rr, color);
    rr = Deflated(rr, 1);
  } else {
    // Highlight lines are drawn only on sides that face another button, and each one narrows the
    // face by a pixel. The first button has none on its left and the last none on its right.
    TColor c = HotFrameColor();
    if (index > 0) {
      canvas->FillRectColor(TRect(rr.Left, rr.Top, rr.Left + 1, rr.Bottom), c);
      ++rr.Left;
    }
    if (index < count - 1) {
      canvas->FillRectColor(TRect(rr.Right - 1, rr.Top, rr.Right, rr.Bottom), c);
      --rr.Right;
    }
  }
  canvas->FillRectColor(rr, ButtonFaceColor(state));
}

void TcxUltraFlatLookAndFeelPainter::PaintButtonFrame(TcxCanvas* canvas, const TRect& r,
                                                      TcxButtonState state) const {
  switch (state) {
    // The default button is marked by a double line. Hot and pressed fall to the last case and
    // share the highlight colour.
    case cxbsDefault:
      FrameIn(canvas, r, clWindowFrame);
      FrameIn(canvas, Deflated(r, 1), clWindowFrame);
      break;
    case cxbsNormal: FrameIn(canvas, r, clBtnText); break;
    case cxbsDisabled: FrameIn(canvas, r, clBtnShadow); break;
    default: FrameIn(canvas, r, clHighlight); break;
  }
}

void TcxUltraFlatLookAndFeelPainter::PaintNavigatorBorder(TcxCanvas* canvas, const TRect& r, bool focused,
                                                          bool hot) const {
  // Focus wins over hot, so a focused navigator keeps its dark border while the mouse is over it.
  FrameIn(canvas, r, focused ? clBtnText : hot ? HotFrameColor() : clBtnShadow);
}

void TcxUltraFlatLookAndFeelPainter::PaintExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                       TColor color) const {
  FrameIn(canvas, r, clBtnShadow);
  TRect rr = Deflated(r, 1);
  canvas->FillRectColor(rr, color == clDefault ? clBtnFace : color);
  PaintExpandCross(canvas, rr, expanded, clBtnText);
  canvas->ExcludeFromClip(r);
}

void TcxUltraFlatLookAndFeelPainter::PaintCheckFrame(TcxCanvas* canvas, const TRect& r,
                                                     TcxButtonState state) const {
  // The outline stays the same in every state, and only the inner ring follows it.
  FrameIn(canvas, r, clBtnText);
  FrameIn(canvas, Deflated(r, 1), CheckFaceColor(state));
}

void TcxUltraFlatLookAndFeelPainter::PaintItemHeader(TcxCanvas* canvas, const TRect& bounds,
                                                     const TRect& textAreaBounds, const TcxNeighbors& neighbors,
                                                     const TcxBorders& borders, TcxButtonState state,
                                                     TAlignment alignHorz, TcxAlignmentVert alignVert,
                                                     bool multiLine, bool showEndEllipsis, const String& text,
                                                     TFont* font, TColor textColor, TColor bkColor,
                                                     const TcxDrawBackgroundEvent& onDrawBackground) const {
  // The content goes first so that its background cannot cover the frame lines. The frame is drawn
  // one pixel inside bounds, and the text area is inset by one pixel too.
  PaintCellContent(canvas, bounds, Deflated(textAreaBounds, 1), state, alignHorz, alignVert, multiLine,
                   showEndEllipsis, text, font, textColor, bkColor, onDrawBackground, false);
  PaintHeaderFrame(canvas, Deflated(bounds, 1), neighbors, borders);
}

void TcxUltraFlatLookAndFeelPainter::PaintHeaderFrame(TcxCanvas* canvas, const TRect& r, const TcxNeighbors&,
                                                      const TcxBorders& borders) const {
  // Left and top lines depend on borders, but right and bottom ones are always drawn. In a row of
  // headers, the right line of one therefore also serves as the left line of the next.
  if (borders.Contains(bLeft)) canvas->FillRectColor(TRect(r.Left, r.Top, r.Left + 1, r.Bottom), clBtnText);
  if (borders.Contains(bTop)) canvas->FillRectColor(TRect(r.Left, r.Top, r.Right, r.Top + 1), clBtnText);
  canvas->FillRectColor(TRect(r.Right - 1, r.Top, r.Right, r.Bottom), clBtnText);
  canvas->FillRectColor(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), clBtnText);
}

void TcxUltraFlatLookAndFeelPainter::PaintHeaderSectionFrame(TcxCanvas* canvas, const TRect& r,
                                                             const TcxBorders& borders,
                                                             TcxButtonState state) const {
  TColor c = state == cxbsDisabled ? clBtnShadow : 0x000000;
  Frame(canvas, r, c, c, borders);
}

void TcxUltraFlatLookAndFeelPainter::PaintHeaderSectionContent(TcxCanvas* canvas, const TRect& bounds,
                                                               const TRect& textAreaBounds, TcxButtonState state,
                                                               TAlignment alignHorz, TcxAlignmentVert alignVert,
                                                               bool multiLine, bool showEndEllipsis,
                                                               const String& text, TFont* font, TColor textColor,
                                                               TColor bkColor) const {
  // The caller's bkColor counts only at rest. Hot and pressed sections take the blended face, and
  // disabled ones the plain button face.
  canvas->FillRectColor(bounds, state == cxbsDefault || state == cxbsNormal ? bkColor : ButtonFaceColor(state));
  PaintHeaderSectionText(canvas, textAreaBounds, state, alignHorz, alignVert, multiLine, showEndEllipsis, text, font,
                         textColor);
}

void TcxUltraFlatLookAndFeelPainter::PaintSortMark(TcxCanvas* canvas, const TRect& r, bool ascending) const {
  // Both edges get the same colour, so the triangle looks flat instead of engraved.
  PaintSortTriangle(canvas, r, clBtnShadow, clBtnShadow, ascending);
}

// Only left and top neighbours remove a side, because PaintHeaderFrame draws the right and bottom
// lines regardless. Changing one of the two methods means changing the other, or shared lines
// become doubled or vanish.
TcxBorders TcxUltraFlatLookAndFeelPainter::HeaderFrameSides(const TcxNeighbors& neighbors) const {
  TcxBorders b = cxBordersAll;
  if (neighbors.Contains(nLeft)) b -= bLeft;
  if (neighbors.Contains(nTop)) b -= bTop;
  return b;
}

// Only the right and bottom edges are drawn; the left and top stay open.
void TcxUltraFlatLookAndFeelPainter::PaintFooterFrame(TcxCanvas* canvas, const TRect& r) const {
  TColor c = FooterSeparatorColor();
  canvas->FillRectColor(TRect(r.Right - 1, r.Top, r.Right, r.Bottom), c);
  canvas->FillRectColor(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), c);
}

void TcxUltraFlatLookAndFeelPainter::PaintFooterCellFrame(TcxCanvas* canvas, const TRect& r) const {
  FrameIn(canvas, r, FooterSeparatorColor());
}

void TcxUltraFlatLookAndFeelPainter::PaintFilterDropDownButton(TcxCanvas* canvas, const TRect& r,
                                                               TcxButtonState state, bool isFilterActive) const {
  FrameIn(canvas, r, ButtonBorderColor(state));
  TRect rr = Deflated(r, 1);
  canvas->FillRectColor(rr, ButtonFaceColor(state));
  // An active filter overrides the state's glyph colour, so its arrow stays blue even on a pressed
  // button.
  PaintButtonArrow(canvas, rr, isFilterActive ? 0xFF0000 : ButtonGlyphColor(state, clDefault));
}

void TcxUltraFlatLookAndFeelPainter::PaintTabFrame(TcxCanvas* canvas, const TRect& r, TcxBorder side,
                                                   const TcxBorders&, bool vertical) const {
  // The dark side is the bottom in the vertical layout and the right otherwise. Of all the strips,
  // only the dark right one is shortened, by the frame width at its lower end; borders is not
  // consulted.
  TcxBorder dark = vertical ? bBottom : bRight;
  TRect rr = r;
  if (side == dark && !vertical) rr.Bottom -= TabFrameWidth(vertical);
  canvas->FillRectColor(rr, side == dark ? TabDarkBorderColor() : TabBorderColor());
}

void TcxUltraFlatLookAndFeelPainter::PaintTabPane(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders,
                                                  bool vertical) const {
  // The same colour is passed twice, which turns the two-colour frame into a plain outline as
  // thick as the tab strips.
  canvas->DrawTwoColorFrame(r, TabBorderColor(), TabBorderColor(), borders, TabFrameWidth(vertical));
}

void TcxUltraFlatLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* canvas, bool horizontal, const TRect& r,
                                                        TcxScrollBarPart part, TcxButtonState state) const {
  // Unlike the standard and flat looks, hot is passed on unchanged, so PaintButton and
  // PaintStateArrow can react to the mouse.
  if (r.IsEmpty() || (part == sbpThumb && state == cxbsDisabled)) return;
  switch (part) {
    case sbpLineUp:
    case sbpLineDown:
    case sbpThumb:
      PaintButton(canvas, r, "", state, true, clDefault, clDefault);
      if (part != sbpThumb) PaintStateArrow(canvas, r, state, ScrollBarArrowDirection(horizontal, part));
      break;
    case sbpPageUp:
    case sbpPageDown:
      PatternFill(canvas, r, state == cxbsPressed);
      break;
    default:
      break;
  }
}

void TcxUltraFlatLookAndFeelPainter::PaintNavigatorButton(TcxCanvas* canvas, const TRect& r,
                                                          TcxButtonState state) const {
  // The fifth argument is true only for hot and pressed, while the scroll bar parts always pass
  // true. A navigator button at rest is thus drawn differently from them.
  PaintButton(canvas, r, "", state, state == cxbsHot || state == cxbsPressed, clDefault, clDefault);
}

void TcxUltraFlatLookAndFeelPainter::PaintSplitterFrame(TcxCanvas* canvas, const TRect& r,
                                                        const TcxStyleParams& viewParams, bool horizontal) const {
  LinedSplitter(canvas, r, viewParams, horizontal, BorderColor(), BorderColor());
}

TColor TcxUltraFlatLookAndFeelPainter::ButtonBorderColor(TcxButtonState state) const {
  // Every state except normal gets the highlight colour, including default and disabled.
  // PaintFilterDropDownButton uses this for its outline.
  return state == cxbsNormal ? clBtnShadow : clHighlight;
}

}  // namespace korvan
