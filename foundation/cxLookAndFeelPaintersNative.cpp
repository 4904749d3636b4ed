// The native-style painter: theme parts in the state matching the button state, metrics and
// colours from the theme. Every themed operation checks its theme class on each call and
// falls back to the standard look when the class is not available.
#include "foundation/cxLookAndFeelPainters.h"

#include <memory>

#include "foundation/cxLookAndFeelPaintersInternal.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeConsts.h"

namespace korvan {

using namespace painters_detail;

namespace {

// A zero handle is the signal, tested by the methods below, to take the fallback path. The handle
// comes from a cache, and the callers here use it without closing it.
HTHEME Theme(TdxThemeClass c) { return OpenThemeCached(c); }

// State tables indexed by TcxButtonState (default, normal, hot, pressed, disabled).
constexpr Integer kHeaderStates[5] = {1, 1, 2, 3, 1};
// The first index is 0 for unchecked and 1 for checked, the second the button state, so checked
// and hot is [1][2], state 6. Check boxes and radio buttons share this table.
constexpr Integer kCheckStates[2][5] = {{1, 1, 2, 3, 4}, {5, 5, 6, 7, 8}};
// Default and normal share state 1. PaintTab also depends on pressed giving 3, as it treats the
// pressed tab as the selected one.
constexpr Integer kPlainStates[5] = {1, 1, 2, 3, 4};  // close, drop-down and tab item
// These do not follow the order of the plain table: default and normal ask for 2 and hot for 5, so
// kPlainStates cannot stand in for it.
constexpr Integer kToolBarStates[5] = {2, 2, 5, 3, 4};
// The default state has no group expand state of its own; it is drawn as the normal one.
constexpr Integer kGroupExpandStates[5] = {1, 1, 2, 3, 1};

// Keeps the index inside the five-entry tables: a value outside cxbsDefault..cxbsDisabled becomes
// 1, the normal entry. The enumerators have to stay consecutive and in table order for the cast to
// pick the right entry.
Integer StateIndex(TcxButtonState s) { return s >= cxbsDefault && s <= cxbsDisabled ? Integer(s) : 1; }

// The content rectangle may be used only when this returns true, unless the caller gave it a
// usable value beforehand, as PaintTabPane does. Metrics code passes a null dc because it has no
// canvas at hand.
bool ContentRect(HTHEME theme, HDC dc, Integer part, Integer state, const TRect& bounds, TRect& content) {
  return SUCCEEDED(UxGetThemeBackgroundContentRect(theme, dc, part, state, bounds, content));
}

// The result code is not looked at; starting from (0, 0) means a query that fails without writing
// yields an empty size rather than random numbers. There is no second fallback to the standard
// metrics at this point.
TSize TrueSize(HTHEME theme, Integer part, Integer state) {
  TSize s(0, 0);
  UxGetThemePartSizeNoRect(theme, nullptr, part, state, TS_TRUE, s);
  return s;
}

// The null clip rectangle lets the part cover all of r. A failed draw is not reported, so callers
// carry on as if it had been painted.
void DrawPart(TcxCanvas* canvas, HTHEME theme, Integer part, Integer state, const TRect& r) {
  UxDrawThemeBackgroundAlt(theme, canvas->DeviceContext(), part, state, r, nullptr);
}

// Makes sure the canvas font and its colour are selected into the device context before a
// theme call draws text with it.
void SelectCanvasFont(TcxCanvas* canvas) { canvas->Canvas()->TextExtent(String()); }

}  // namespace

// The single instance is built on the first call and lives until the program ends. Callers share
// it through a const pointer and must not delete it.
const TcxWinXPLookAndFeelPainter* TcxWinXPLookAndFeelPainter::Class() {
  static const TcxWinXPLookAndFeelPainter instance;
  return &instance;
}

// Unlike the tables above, default has a state of its own here, 5, while normal to disabled are 1
// to 4. Colours, metrics and painting of push buttons go through this mapping so that they
// describe the same state.
Integer TcxWinXPLookAndFeelPainter::ButtonStateId(TcxButtonState state) {
  static constexpr Integer ids[5] = {5, 1, 2, 3, 4};
  return ids[StateIndex(state)];
}

// The states lie in blocks of four, one block per direction, so the order of TcxArrowDirection
// must match the order of the blocks. A direction with value 2 that is pressed gives 4 * 2 + 3 =
// 11.
Integer TcxWinXPLookAndFeelPainter::ArrowButtonStateId(TcxArrowDirection direction, TcxButtonState state) {
  static constexpr Integer offsets[5] = {1, 1, 2, 3, 4};
  return 4 * Integer(direction) + offsets[StateIndex(state)];
}

// Borrows the border colour of the combo box. clBtnShadow covers two cases: no theme class, and a
// theme that does not define this colour.
TColor TcxWinXPLookAndFeelPainter::BorderColor() const {
  COLORREF c = 0;
  HTHEME t = Theme(tcComboBox);
  if (t != 0 && SUCCEEDED(UxGetThemeColor(t, 1, 1, TMT_BORDERCOLOR, c))) return TColor(c);
  return clBtnShadow;
}

// The qualified call runs the custom painter's version directly, so the arrow is drawn in the
// given colour whether or not a theme is active.
void TcxWinXPLookAndFeelPainter::PaintArrow(TcxCanvas* canvas, const TRect& r, TcxArrowDirection direction,
                                            TColor color) const {
  TcxCustomLookAndFeelPainter::PaintArrow(canvas, r, direction, color);
}

// With a theme the part brings its own frame and arrow, so drawFrame counts only in the fallback.
void TcxWinXPLookAndFeelPainter::PaintArrowButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                                  TcxArrowDirection direction, bool drawFrame) const {
  HTHEME t = Theme(tcScrollBar);
  if (t == 0) return TcxCustomLookAndFeelPainter::PaintArrowButton(canvas, r, state, direction, drawFrame);
  DrawPart(canvas, t, SBP_ARROWBTN, ArrowButtonStateId(direction, state), r);
}

// The themed version paints a complete push button background, not just an outline. An arrow must
// therefore be drawn after this call, or it would be covered.
void TcxWinXPLookAndFeelPainter::PaintArrowButtonFrame(TcxCanvas* canvas, const TRect& r,
                                                       TcxButtonState state) const {
  HTHEME t = Theme(tcButton);
  if (t == 0) return TcxCustomLookAndFeelPainter::PaintArrowButtonFrame(canvas, r, state);
  DrawPart(canvas, t, BP_PUSHBUTTON, ButtonStateId(state), r);
}

// Must agree with PaintControlBorder, which leaves a ring of exactly one pixel when the list view
// theme is present.
Integer TcxWinXPLookAndFeelPainter::ControlBorderWidth() const { return Theme(tcListView) != 0 ? 1 : 2; }

void TcxWinXPLookAndFeelPainter::PaintControlBorder(TcxCanvas* canvas, const TRect& r) const {
  HTHEME t = Theme(tcListView);
  if (t == 0) return TcxStandardLookAndFeelPainter::PaintControlBorder(canvas, r);
  // Only the outer one-pixel ring of the list view's frame shows.
  canvas->PushDeviceState();
  // Takes the interior out of the clip region, since the part would otherwise paint over the
  // control's content. For a rectangle 0,0,100,50 the hole is 1,1,99,49.
  canvas->ExcludeFromClip(Deflated(r, 1));
  DrawPart(canvas, t, 5, 0, r);
  // Ends the exclusion; without it later drawing inside r would be cut away. The fallback returns
  // before the state is pushed, so push and pop stay paired.
  canvas->PopDeviceState();
}

TRect TcxWinXPLookAndFeelPainter::AdjustGroupedButtonRect(const TRect& r, Integer count, Integer index) const {
  TRect result = TcxCustomLookAndFeelPainter::AdjustGroupedButtonRect(r, count, index);
  HTHEME t = Theme(tcButton);
  // When the button part has see-through pixels, each button grows by one pixel per side so that
  // neighbours close the gap between them. ButtonGroupFrameWidths takes the same pixel off again,
  // so the two conditions must stay alike.
  if (t != 0 && UxIsThemeBackgroundPartiallyTransparent(t, BP_PUSHBUTTON, 1)) result = GrowRect(result, 1, 1);
  return result;
}

// Measures the frame on a 100 by 100 trial rectangle starting at 0, so the left edge of the
// content is the frame width itself. The fallback asks for the normal state whatever was passed,
// which keeps the width constant there.
Integer TcxWinXPLookAndFeelPainter::ButtonFrameWidth(TcxButtonState state) const {
  HTHEME t = Theme(tcButton);
  TRect c;
  if (t != 0 && ContentRect(t, nullptr, BP_PUSHBUTTON, ButtonStateId(state), TRect(0, 0, 100, 100), c)) return c.Left;
  return TcxStandardLookAndFeelPainter::ButtonFrameWidth(cxbsNormal);
}

// A theme may exist without defining this colour for the state; then the custom painter's colour
// for the same state is returned.
TColor TcxWinXPLookAndFeelPainter::ButtonFaceColor(TcxButtonState state) const {
  HTHEME t = Theme(tcButton);
  COLORREF c = 0;
  if (t != 0 && SUCCEEDED(UxGetThemeColor(t, BP_PUSHBUTTON, ButtonStateId(state), 204, c))) return TColor(c);
  return TcxCustomLookAndFeelPainter::ButtonFaceColor(state);
}

// Uses state 1 for each call, so the focus rectangle does not move as the button turns hot or
// pressed. The canvas may be null for the theme query, and the result is in the coordinates of r.
TRect TcxWinXPLookAndFeelPainter::ButtonFocusBounds(TcxCanvas* canvas, const TRect& r) const {
  HTHEME t = Theme(tcButton);
  TRect c;
  if (t != 0 && ContentRect(t, canvas != nullptr ? canvas->DeviceContext() : nullptr, BP_PUSHBUTTON, 1, r, c)) return c;
  return TcxCustomLookAndFeelPainter::ButtonFocusBounds(canvas, r);
}

TRect TcxWinXPLookAndFeelPainter::ButtonGroupFrameWidths(Integer count, Integer index) const {
  HTHEME t = Theme(tcButton);
  TRect c;
  if (t == 0 || !ContentRect(t, nullptr, BP_PUSHBUTTON, 1, TRect(0, 0, 100, 100), c))
    return TcxCustomLookAndFeelPainter::ButtonGroupFrameWidths(count, index);
  // The rectangle carries four thicknesses, not a position. Content of 3,3,97,97 inside the 100 by
  // 100 trial gives 3,3,3,3. Count and index play no part, so each button of a themed group gets
  // the same widths.
  TRect w(c.Left, c.Top, 100 - c.Right, 100 - c.Bottom);
  // Offsets the pixel added by AdjustGroupedButtonRect: the frame starts one pixel outside the
  // original cell, so 3,3,3,3 becomes 2,2,2,2.
  if (UxIsThemeBackgroundPartiallyTransparent(t, BP_PUSHBUTTON, 1)) w = TRect(w.Left - 1, w.Top - 1, w.Right - 1, w.Bottom - 1);
  return w;
}

// Takes the theme's caption colour for the state, so glyph and text match. The caller's
// defaultColor is passed on only if the theme cannot supply one.
TColor TcxWinXPLookAndFeelPainter::ButtonGlyphColor(TcxButtonState state, TColor defaultColor) const {
  HTHEME t = Theme(tcButton);
  COLORREF c = 0;
  if (t != 0 && SUCCEEDED(UxGetThemeColor(t, BP_PUSHBUTTON, ButtonStateId(state), TMT_TEXTCOLOR, c)))
    return TColor(c);
  return TcxCustomLookAndFeelPainter::ButtonGlyphColor(state, defaultColor);
}

// The background has to come first, as it would cover the caption. With a theme drawFrame, color
// and textColor are ignored, since the part and its state determine the look.
void TcxWinXPLookAndFeelPainter::PaintButton(TcxCanvas* canvas, const TRect& r, const String& caption,
                                             TcxButtonState state, bool drawFrame, TColor color,
                                             TColor textColor) const {
  HTHEME t = Theme(tcButton);
  if (t == 0)
    return TcxCustomLookAndFeelPainter::PaintButton(canvas, r, caption, state, drawFrame, color, textColor);
  HDC dc = canvas->DeviceContext();
  UxDrawThemeBackgroundAlt(t, dc, BP_PUSHBUTTON, ButtonStateId(state), r, nullptr);
  SelectCanvasFont(canvas);
  UxDrawThemeTextAnsi(t, dc, BP_PUSHBUTTON, ButtonStateId(state), caption, Integer(caption.size()),
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, r);
}

// With a theme the colour is ignored and the glyph part supplies both the box and its sign.
void TcxWinXPLookAndFeelPainter::PaintExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                   TColor color) const {
  HTHEME t = Theme(tcTreeView);
  if (t == 0) return TcxStandardLookAndFeelPainter::PaintExpandButton(canvas, r, expanded, color);
  DrawPart(canvas, t, TVP_GLYPH, expanded ? GLPS_OPENED : GLPS_CLOSED, r);
  // Protects the finished button from whatever is painted over the area next, such as a cell
  // background. The exclusion outlasts this call, so the caller has to restore the clip region
  // before drawing in r again.
  canvas->ExcludeFromClip(r);
}

// The part shows the action on offer, not the current condition: an expanded group gets the
// collapse button, a collapsed one the expand button.
void TcxWinXPLookAndFeelPainter::PaintGroupExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                        TcxButtonState state) const {
  HTHEME t = Theme(tcExplorerBar);
  if (t == 0) return TcxStandardLookAndFeelPainter::PaintGroupExpandButton(canvas, r, expanded, state);
  DrawPart(canvas, t, expanded ? EBP_NORMALGROUPCOLLAPSE : EBP_NORMALGROUPEXPAND,
           kGroupExpandStates[StateIndex(state)], r);
}

// With a theme there is no separate small button: the normal one is drawn and both colours are
// dropped. The clip exclusion made by PaintExpandButton then applies here too.
void TcxWinXPLookAndFeelPainter::PaintSmallExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded,
                                                        TColor borderColor, TColor color) const {
  if (Theme(tcTreeView) != 0) return PaintExpandButton(canvas, r, expanded, clDefault);
  // Without the theme: the base small button, frame in the border colour, inside in color.
  TcxCustomLookAndFeelPainter::PaintSmallExpandButton(canvas, r, expanded, borderColor, color);
}

// Only the width is returned, so callers treat the button as square. The opened glyph is measured
// for both conditions, which keeps the layout still when a node is toggled.
Integer TcxWinXPLookAndFeelPainter::ExpandButtonExtent() const {
  HTHEME t = Theme(tcTreeView);
  if (t == 0) return TcxStandardLookAndFeelPainter::ExpandButtonExtent();
  return TrueSize(t, TVP_GLYPH, GLPS_OPENED).cx;
}

// The expand part in state 1 stands for the collapse part as well, so the reserved space does not
// depend on the group's condition.
Integer TcxWinXPLookAndFeelPainter::GroupExpandButtonExtent() const {
  HTHEME t = Theme(tcExplorerBar);
  if (t == 0) return TcxCustomLookAndFeelPainter::GroupExpandButtonExtent();
  return TrueSize(t, EBP_NORMALGROUPEXPAND, 1).cx;
}

// Tests against the outline of the themed part rather than the plain rectangle, so a point in a
// cut-off corner misses. The order of the conditions matters: the region is requested only with a
// valid theme, and examined only after success.
bool TcxWinXPLookAndFeelPainter::HitTestGroupExpandButton(const TRect& r, const TPoint& p) const {
  HTHEME t = Theme(tcExplorerBar);
  HRGN region = nullptr;
  if (t == 0 || FAILED(UxGetThemeBackgroundRegion(t, nullptr, EBP_NORMALGROUPEXPAND, 1, r, region)) ||
      region == nullptr)
    return TcxCustomLookAndFeelPainter::HitTestGroupExpandButton(r, p);
  bool inside = PtInRegion(region, p.X, p.Y) != FALSE;
  // The theme call hands over ownership of the region, so each hit test would leak a GDI object
  // without this.
  DeleteObject(region);
  return inside;
}

// Follows the same theme test as PaintSmallExpandButton, so the reserved size fits the button that
// gets painted.
Integer TcxWinXPLookAndFeelPainter::SmallExpandButtonExtent() const {
  if (Theme(tcTreeView) == 0) return TcxCustomLookAndFeelPainter::SmallExpandButtonExtent();
  return ExpandButtonExtent();
}

// Zero because the themed check box includes its frame: PaintCheckMark draws box and mark in one
// part, and PaintCheckFrame then adds nothing.
Integer TcxWinXPLookAndFeelPainter::CheckFrameWidth() const {
  return Theme(tcButton) != 0 ? 0 : TcxCustomLookAndFeelPainter::CheckFrameWidth();
}

// One measurement in the checked normal state serves all states, so the box keeps its size when it
// is clicked.
TSize TcxWinXPLookAndFeelPainter::CheckBoxExtent() const {
  HTHEME t = Theme(tcButton);
  if (t == 0) return TcxCustomLookAndFeelPainter::CheckBoxExtent();
  return TrueSize(t, BP_CHECKBOX, CBS_CHECKEDNORMAL);
}

// The part is drawn for unchecked boxes too, since it is the box itself. The colour reaches only
// the fallback.
void TcxWinXPLookAndFeelPainter::PaintCheckMark(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                                bool checked, TColor color) const {
  HTHEME t = Theme(tcButton);
  if (t == 0) return TcxCustomLookAndFeelPainter::PaintCheckMark(canvas, r, state, checked, color);
  DrawPart(canvas, t, BP_CHECKBOX, kCheckStates[checked ? 1 : 0][StateIndex(state)], r);
}

// Does nothing with a theme; a second frame would be drawn around or over the one that belongs to
// the themed part.
void TcxWinXPLookAndFeelPainter::PaintCheckFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const {
  if (Theme(tcButton) == 0) TcxStandardLookAndFeelPainter::PaintCheckFrame(canvas, r, state);
}

void TcxWinXPLookAndFeelPainter::PaintRadioButton(TcxCanvas* canvas, Integer x, Integer y, TcxButtonState state,
                                                  bool checked, bool focused, TColor bkColor,
                                                  bool isDesigning) const {
  HTHEME t = Theme(tcButton);
  // Without the theme the shared images keep the radio button visible.
  if (t == 0)
    return TcxCustomLookAndFeelPainter::PaintRadioButton(canvas, x, y, state, checked, focused, bkColor,
                                                         isDesigning);
  // The theme's own size is used so that the image is not stretched; x and y are its top left
  // corner. The focus flag and bkColor are not used on this path, so the caller has to prepare the
  // background.
  TSize s = RadioButtonExtent();
  DrawPart(canvas, t, BP_RADIOBUTTON, kCheckStates[checked ? 1 : 0][StateIndex(state)], Bounds(x, y, s.cx, s.cy));
}

// Measures the unchecked state 1; PaintRadioButton uses the result for checked buttons as well.
TSize TcxWinXPLookAndFeelPainter::RadioButtonExtent() const {
  HTHEME t = Theme(tcButton);
  if (t == 0) return TcxCustomLookAndFeelPainter::RadioButtonExtent();
  return TrueSize(t, BP_RADIOBUTTON, 1);
}

void TcxWinXPLookAndFeelPainter::PaintHeader(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                                             const TcxNeighbors& neighbors, const TcxBorders& borders,
                                             TcxButtonState state, TAlignment alignHorz, TcxAlignmentVert alignVert,
                                             bool multiLine, bool showEndEllipsis, const String& text, TFont* font,
                                             TColor textColor, TColor bkColor,
                                             const TcxDrawBackgroundEvent& onDrawBackground, bool isLast) const {
  HTHEME t = Theme(tcHeader);
  if (t == 0)
    return TcxCustomLookAndFeelPainter::PaintHeader(canvas, bounds, textAreaBounds, neighbors, borders, state,
                                                    alignHorz, alignVert, multiLine, showEndEllipsis, text, font,
                                                    textColor, bkColor, onDrawBackground, isLast);
  // Default and disabled share the normal state, 1. Neighbours, borders and the background event
  // are not consulted once the theme is available.
  Integer stateId = kHeaderStates[StateIndex(state)];
  Byte scheme = Office11SchemeIndex();
  // The right-end part needs three things at once: the last header, state 1, and scheme index 1 or
  // 2. A last header that is hot has state 2 and so uses the ordinary part. The choice is kept in
  // a variable because the text must be drawn for the same part.
  Integer part = isLast && stateId == 1 && (scheme == 1 || scheme == 2) ? HP_HEADERITEMRIGHT : HP_HEADERITEM;
  DrawPart(canvas, t, part, stateId, bounds);
  // The caption moves one pixel right and down while pressed; the header part itself stays in
  // place.
  TRect textBounds = state == cxbsPressed ? ShiftedRect(textAreaBounds, 1, 1) : textAreaBounds;
  PaintThemedText(canvas, t, part, stateId, bounds, textBounds, alignHorz, alignVert, multiLine, showEndEllipsis,
                  false, text, font, textColor, bkColor);
}

// The face colour goes down first so that see-through pixels of the header part do not show old
// content. Sections pass false for isLast, so they never use the right-end part, and they have no
// background event.
void TcxWinXPLookAndFeelPainter::PaintHeaderSection(TcxCanvas* canvas, const TRect& bounds,
                                                    const TRect& textAreaBounds, const TcxNeighbors& neighbors,
                                                    const TcxBorders& borders, TcxButtonState state,
                                                    TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine,
                                                    bool showEndEllipsis, const String& text, TFont* font,
                                                    TColor textColor, TColor bkColor) const {
  canvas->FillRectColor(bounds, clBtnFace);
  PaintHeader(canvas, bounds, textAreaBounds, neighbors, borders, state, alignHorz, alignVert, multiLine,
              showEndEllipsis, text, font, textColor, bkColor, nullptr, false);
}

// Equal colours for both edges give a flat triangle in place of a two-tone one, with or without a
// theme.
void TcxWinXPLookAndFeelPainter::PaintSortMark(TcxCanvas* canvas, const TRect& r, bool ascending) const {
  PaintSortTriangle(canvas, r, clBtnShadow, clBtnShadow, ascending);
}

// Averages the left and top insets of a trial rectangle in whole numbers: insets of 3 and 2 give
// 2. One pixel is assumed when the theme cannot answer.
Integer TcxWinXPLookAndFeelPainter::HeaderFrameWidth() const {
  HTHEME t = Theme(tcHeader);
  TRect c;
  if (t != 0 && ContentRect(t, nullptr, HP_HEADERITEM, 1, TRect(0, 0, 100, 100), c)) return (c.Left + c.Top) / 2;
  return 1;
}

// The state is ignored with a theme because PaintHeader moves the pressed caption itself; shifting
// here too could move it twice.
TRect TcxWinXPLookAndFeelPainter::HeaderSectionContentBounds(const TRect& r, TcxButtonState state) const {
  if (Theme(tcHeader) != 0) return Deflated(r, HeaderFrameWidth());
  return TcxCustomLookAndFeelPainter::HeaderSectionContentBounds(r, state);
}

// The track part of the track bar serves as the sunken cell. The text is drawn without end
// ellipsis and without prefix handling, so an ampersand appears as written.
void TcxWinXPLookAndFeelPainter::PaintFooterCell(TcxCanvas* canvas, const TRect& r, TAlignment alignHorz,
                                                 TcxAlignmentVert alignVert, bool multiLine, const String& text,
                                                 TFont* font, TColor textColor, TColor bkColor,
                                                 const TcxDrawBackgroundEvent& onDrawBackground) const {
  HTHEME t = Theme(tcTrackBar);
  if (t == 0)
    return TcxCustomLookAndFeelPainter::PaintFooterCell(canvas, r, alignHorz, alignVert, multiLine, text, font,
                                                        textColor, bkColor, onDrawBackground);
  DrawPart(canvas, t, TKP_TRACK, 1, r);
  PaintThemedText(canvas, t, TKP_TRACK, 1, r, FooterCellTextBounds(r), alignHorz, alignVert, multiLine, false,
                  false, text, font, textColor, bkColor);
}

// Queries the same part and state that PaintFooterCell draws; change both together or the width
// will no longer fit the frame.
Integer TcxWinXPLookAndFeelPainter::FooterCellFrameWidth() const {
  HTHEME t = Theme(tcTrackBar);
  TRect c;
  if (t != 0 && ContentRect(t, nullptr, TKP_TRACK, 1, TRect(0, 0, 100, 100), c)) return c.Left;
  return 1;
}

void TcxWinXPLookAndFeelPainter::PaintFooterFrame(TcxCanvas* canvas, const TRect& r) const {
  HTHEME t = Theme(tcEdit);
  if (t == 0) return TcxStandardLookAndFeelPainter::PaintFooterFrame(canvas, r);
  // Draws only an edge on all four sides and leaves the inside as it was, so the footer background
  // must be painted separately.
  UxDrawThemeEdge(t, canvas->DeviceContext(), 0, 0, r, BDR_RAISEDINNER, BF_RECT, nullptr);
}

void TcxWinXPLookAndFeelPainter::PaintFilterCloseButton(TcxCanvas* canvas, const TRect& r,
                                                        TcxButtonState state) const {
  HTHEME t = Theme(tcWindow);
  if (t == 0) return TcxCustomLookAndFeelPainter::PaintFilterCloseButton(canvas, r, state);
  DrawPart(canvas, t, WP_SMALLCLOSEBUTTON, kPlainStates[StateIndex(state)], r);
}

// The theme part has no variant for an active filter, so isFilterActive makes a difference only in
// the fallback.
void TcxWinXPLookAndFeelPainter::PaintFilterDropDownButton(TcxCanvas* canvas, const TRect& r,
                                                           TcxButtonState state, bool isFilterActive) const {
  HTHEME t = Theme(tcComboBox);
  if (t == 0) return TcxStandardLookAndFeelPainter::PaintFilterDropDownButton(canvas, r, state, isFilterActive);
  DrawPart(canvas, t, CP_DROPDOWNBUTTON, kPlainStates[StateIndex(state)], r);
}

// The button is a check box, hence the same measurement as CheckBoxExtent. Width and height are
// returned as X and Y.
TPoint TcxWinXPLookAndFeelPainter::FilterActivateButtonExtent() const {
  HTHEME t = Theme(tcButton);
  if (t == 0) return TcxCustomLookAndFeelPainter::FilterActivateButtonExtent();
  TSize s = TrueSize(t, BP_CHECKBOX, CBS_CHECKEDNORMAL);
  return TPoint(s.cx, s.cy);
}

TPoint TcxWinXPLookAndFeelPainter::FilterCloseButtonExtent() const {
  HTHEME t = Theme(tcWindow);
  if (t == 0) return TcxCustomLookAndFeelPainter::FilterCloseButtonExtent();
  TSize s = TrueSize(t, WP_SMALLCLOSEBUTTON, 1);
  // Adds four pixels to each dimension: a 13 by 13 part gives 17 by 17.
  return TPoint(s.cx + 4, s.cy + 4);
}

void TcxWinXPLookAndFeelPainter::PaintTab(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders,
                                          const String& text, TcxButtonState state, bool vertical, TFont* font,
                                          TColor textColor, TColor bkColor, bool showPrefix) const {
  HTHEME t = Theme(tcTab);
  if (t == 0)
    return TcxStandardLookAndFeelPainter::PaintTab(canvas, r, borders, text, state, vertical, font, textColor,
                                                   bkColor, showPrefix);
  Integer stateId = kPlainStates[StateIndex(state)];
  bool selected = state == cxbsPressed;
  TRect c = r;
  std::unique_ptr<TBitmap> bitmap;
  HDC target = canvas->DeviceContext();
  // Width and height trade places, so a tab 20 wide and 80 high is drawn as 80 by 20. From here
  // target is the bitmap, and c and d are in bitmap coordinates until the shift below.
  if (vertical) {
    // Drawn as a horizontal tab into a bitmap, then turned.
    c = TRect(0, 0, r.Height(), r.Width());
    bitmap.reset(CreateSizedBitmap(c.Width(), c.Height(), pf32bit));
    target = bitmap->Canvas()->Handle();
  }
  // Two rectangles are kept from here on: d is where the part is laid out, c is what may show of
  // it. Making d larger than c hides an edge.
  TRect d = c;
  TcxBorder first = vertical ? bTop : bLeft, last = vertical ? bBottom : bRight;
  // A side without a border is pushed two pixels beyond c, so its edge falls outside the visible
  // area and adjoining tabs run together.
  if (!borders.Contains(first)) d.Left -= 2;
  if (!borders.Contains(last)) d.Right += 2;
  // In both cases d ends one pixel below c, which hides the bottom edge. With a bottom of 20, a
  // selected tab has d at 21 and c at 20, while another has d at 20 and c at 19, leaving its last
  // row unpainted.
  if (selected)
    ++d.Bottom;
  else
    --c.Bottom;
  UxDrawThemeBackground(t, target, TABP_TABITEM, stateId, d, c);
  if (vertical) {
    TcxCanvas::RotateBitmapPixels(bitmap.get(), 1, true);
    // As c starts at 0,0, exchanging Right and Bottom is enough to turn it: 80 by 19 becomes 19 by
    // 80, matching the rotated pixels.
    std::swap(c.Right, c.Bottom);
    std::swap(d.Right, d.Bottom);
    // Copies only the size of c, so the row left out for an unselected tab becomes a column left
    // untouched on the canvas.
    BitBlt(canvas->DeviceContext(), r.Left, r.Top, c.Width(), c.Height(), bitmap->Canvas()->Handle(), c.Left,
           c.Top, SRCCOPY);
    bitmap.reset();
    // Returns to canvas coordinates, because the caption is drawn straight onto the canvas and not
    // into the bitmap.
    c = ShiftedRect(c, r.Left, r.Top);
    d = ShiftedRect(d, r.Left, r.Top);
  }
  // Takes back the extra pixel of the selected tab and one more, so 21 becomes 19 against 20 for
  // the others and the centred caption sits slightly off. For a vertical tab that side is Right
  // after the swap.
  if (selected) {
    if (vertical)
      d.Right -= 2;
    else
      d.Bottom -= 2;
  }
  // Comes after the rotation, so the caption of a vertical tab is not turned with the background.
  PaintThemedText(canvas, t, TABP_TABITEM, stateId, c, d, taCenter, vaCenter, false, false, showPrefix, text, font,
                  textColor, bkColor);
}

// True tells that PaintTab produces the complete tab; PaintTabFrame relies on the same condition
// and draws nothing then.
bool TcxWinXPLookAndFeelPainter::PaintsWholeTabs(bool) const { return Theme(tcTab) != 0; }

void TcxWinXPLookAndFeelPainter::PaintTabFrame(TcxCanvas* canvas, const TRect& r, TcxBorder side,
                                               const TcxBorders& borders, bool vertical) const {
  if (Theme(tcTab) == 0) TcxStandardLookAndFeelPainter::PaintTabFrame(canvas, r, side, borders, vertical);
}

void TcxWinXPLookAndFeelPainter::PaintTabPane(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders,
                                              bool vertical) const {
  HTHEME t = Theme(tcTab);
  if (t == 0) return TcxStandardLookAndFeelPainter::PaintTabPane(canvas, r, borders, vertical);
  // Starting from r means a failed content query gives insets of zero, and the sums below then add
  // nothing for them.
  TRect ct = r;
  ContentRect(t, canvas->DeviceContext(), TABP_PANE, 0, r, ct);
  TRect d = r;
  // The first sum widens the pane by the difference of its two insets: 4 on the far side and 2 on
  // the near side add 2. The extra 10 pixels move the edge opposite the tabs outside r, which is
  // also the clip rectangle, so that edge is not seen.
  if (vertical) {
    d.Bottom += (r.Bottom - ct.Bottom) - (ct.Top - r.Top);
    d.Right += 10;
  } else {
    d.Right += (r.Right - ct.Right) - (ct.Left - r.Left);
    d.Bottom += 10;
  }
  UxDrawThemeBackground(t, canvas->DeviceContext(), TABP_PANE, 0, d, r);
}

// This and TabRowGrowth give one pixel with a theme in both orientations, and nothing when the
// standard tabs are drawn.
Integer TcxWinXPLookAndFeelPainter::TabItemGrowth(bool) const { return Theme(tcTab) != 0 ? 1 : 0; }
Integer TcxWinXPLookAndFeelPainter::TabRowGrowth(bool) const { return Theme(tcTab) != 0 ? 1 : 0; }

void TcxWinXPLookAndFeelPainter::PaintIndicatorHeader(TcxCanvas* canvas, const TRect& r, TcxIndicatorKind kind,
                                                      TColor bkColor,
                                                      const TcxDrawBackgroundEvent& onDrawBackground) const {
  // Runs the custom painter's code on the flat painter's instance, so virtual calls made inside it
  // reach the flat versions. Indicators thus look flat whether or not a theme is active.
  TcxFlatLookAndFeelPainter::Class()->TcxCustomLookAndFeelPainter::PaintIndicatorHeader(canvas, r, kind, bkColor,
                                                                                        onDrawBackground);
}

void TcxWinXPLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* canvas, bool horizontal, const TRect& r,
                                                    TcxScrollBarPart part, TcxButtonState state) const {
  HTHEME t = Theme(tcScrollBar);
  if (t == 0) return PaintClassicScrollBarPart(this, canvas, horizontal, r, part, state);
  if (r.IsEmpty()) return;
  // Default and normal both become 1. This number serves the thumb and tracks only; the arrow
  // buttons get the original state, as ArrowButtonStateId numbers them differently.
  Integer stateId = state == cxbsHot ? 2 : state == cxbsPressed ? 3 : state == cxbsDisabled ? 4 : 1;
  switch (part) {
    case sbpLineUp:
    case sbpLineDown:
      PaintArrowButton(canvas, r, state, ScrollBarArrowDirection(horizontal, part), true);
      break;
    case sbpThumb:
      DrawPart(canvas, t, horizontal ? SBP_THUMBBTNHORZ : SBP_THUMBBTNVERT, stateId, r);
      // The gripper must follow the thumb, which would otherwise cover it. It has no states, hence
      // the 0.
      DrawPart(canvas, t, horizontal ? SBP_GRIPPERHORZ : SBP_GRIPPERVERT, 0, r);
      break;
    // The page-up area uses the track part named lower, and page-down the one named upper.
    case sbpPageUp:
      DrawPart(canvas, t, horizontal ? SBP_LOWERTRACKHORZ : SBP_LOWERTRACKVERT, stateId, r);
      break;
    case sbpPageDown:
      DrawPart(canvas, t, horizontal ? SBP_UPPERTRACKHORZ : SBP_UPPERTRACKVERT, stateId, r);
      break;
    default:
      break;
  }
}

void TcxWinXPLookAndFeelPainter::PaintSizeGrip(TcxCanvas* canvas, const TRect& r, TColor bkColor) const {
  // Filled before the grip so that its see-through pixels show bkColor. This is also why the
  // fallback below receives clDefault instead of the colour.
  canvas->FillRectColor(r, bkColor);
  HTHEME t = Theme(tcScrollBar);
  if (t != 0)
    DrawPart(canvas, t, SBP_SIZEBOX, 1, r);
  else
    TcxCustomLookAndFeelPainter::PaintSizeGrip(canvas, r, clDefault);
}

void TcxWinXPLookAndFeelPainter::PaintMonthHeader(TcxCanvas* canvas, const TRect& r, const String& text,
                                                  const TcxNeighbors& neighbors, const TcxStyleParams& viewParams,
                                                  const TcxHeaderArrows& arrows, Integer arrowIndent,
                                                  const TcxDrawBackgroundEvent& onDrawBackground) const {
  // The whole rectangle serves as text area, and a month without a right neighbour counts as the
  // last header, which can select the right-end part.
  PaintHeader(canvas, r, r, neighbors, cxBordersAll, cxbsNormal, taCenter, vaCenter, false, false, text,
              viewParams.Font, viewParams.TextColor, viewParams.Color, onDrawBackground,
              !neighbors.Contains(nRight));
  // Drawn after the header, whose background would hide the arrows.
  PaintMonthHeaderArrows(canvas, r, arrows, arrowIndent, clWindowText);
}

void TcxWinXPLookAndFeelPainter::PaintNavigatorButton(TcxCanvas* canvas, const TRect& r,
                                                      TcxButtonState state) const {
  HTHEME t = Theme(tcToolBar);
  if (t == 0) return TcxCustomLookAndFeelPainter::PaintNavigatorButton(canvas, r, state);
  DrawPart(canvas, t, TP_BUTTON, kToolBarStates[StateIndex(state)], r);
}

void TcxWinXPLookAndFeelPainter::PaintSplitterFrame(TcxCanvas* canvas, const TRect& r,
                                                    const TcxStyleParams& viewParams, bool horizontal) const {
  HTHEME combo = Theme(tcComboBox);
  // Both classes are required although only the combo box supplies a colour; if either is absent,
  // the standard painter's own instance draws the splitter.
  if (Theme(tcListView) == 0 || combo == 0)
    return TcxStandardLookAndFeelPainter::Class()->PaintSplitterFrame(canvas, r, viewParams, horizontal);
  COLORREF c = 0;
  TColor border = SUCCEEDED(UxGetThemeColor(combo, 1, 1, TMT_BORDERCOLOR, c)) ? TColor(c) : clBtnShadow;
  TRect rr = r;
  if (horizontal) {
    canvas->FillRectColor(TRect(rr.Left, rr.Top, rr.Right, rr.Top + 1), border);
    canvas->FillRectColor(TRect(rr.Left, rr.Bottom - 1, rr.Right, rr.Bottom), border);
    // Pulls the fill in by one pixel at the two border lines and extends it by one at the open
    // ends: 0,0,100,6 becomes -1,1,101,5.
    rr = GrowRectSides(rr, 1, -1, 1, -1);
  } else {
    canvas->FillRectColor(TRect(rr.Left, rr.Top, rr.Left + 1, rr.Bottom), border);
    canvas->FillRectColor(TRect(rr.Right - 1, rr.Top, rr.Right, rr.Bottom), border);
    rr = GrowRectSides(rr, -1, 1, -1, 1);
  }
  // The empty border set makes this a plain fill, since the two lines are already in place.
  canvas->FillFramedArea(rr, viewParams, TcxBorders{}, clDefault, 1, false);
}

void TcxWinXPLookAndFeelPainter::PaintThemedText(TcxCanvas* canvas, HTHEME theme, Integer partId, Integer stateId,
                                                 const TRect&, const TRect& textBounds, TAlignment alignHorz,
                                                 TcxAlignmentVert alignVert, bool multiLine, bool showEndEllipsis,
                                                 bool showPrefix, const String& text, TFont* font, TColor textColor,
                                                 TColor) const {
  // Leaves before the canvas font is touched, so an empty caption has no side effects.
  if (text.empty()) return;
  TRect r = textBounds;
  // Has to precede the measuring below, which depends on the font. The canvas keeps the font and
  // colour after the call.
  PrepareFont(canvas, font, textColor);
  // DrawText honours vertical centring and bottom alignment only for single lines, so wrapped text
  // is aligned by moving the top edge. With a rectangle from 0 to 40 and text 26 high, bottom
  // gives 14 and centre gives 7. Text higher than the rectangle gets a top above it.
  if (multiLine && alignVert != vaTop) {
    TRect m(0, 0, r.Width(), 0);
    canvas->MeasureTextRect(text, m, ctfLeft | ctfTop | ctfWordBreak | (showPrefix ? ctfShowPrefix : 0));
    Integer h = m.Height();
    if (alignVert == vaBottom)
      r.Top = r.Bottom - h;
    else
      r.Top = (r.Top + r.Bottom - h) / 2;
  }
  // Left and top alignment are the zero values of these flags, so they need no branch.
  DWORD format = 0;
  if (alignHorz == taRightJustify) format |= DT_RIGHT;
  else if (alignHorz == taCenter) format |= DT_CENTER;
  if (alignVert == vaBottom) format |= DT_BOTTOM;
  else if (alignVert == vaCenter) format |= DT_VCENTER;
  format |= multiLine ? DT_WORDBREAK : DT_SINGLELINE;
  if (showEndEllipsis) format |= DT_END_ELLIPSIS;
  // Without this flag an ampersand would be swallowed and the next character underlined.
  if (!showPrefix) format |= DT_NOPREFIX;
  // Keeps a last line that fits only partly from being drawn, which matters for wrapped text.
  format |= DT_EDITCONTROL;
  // PrepareFont changes the canvas, while the theme call reads the device context, so the font
  // must be selected between the two.
  SelectCanvasFont(canvas);
  UxDrawThemeTextAnsi(theme, canvas->DeviceContext(), partId, stateId, text, Integer(text.size()), format, 0, r);
}

}  // namespace korvan
