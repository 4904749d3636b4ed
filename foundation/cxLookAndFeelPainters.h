// The look-and-feel painters: every button, check box, radio button, header, footer, expand
// button, scroll-bar part, tab, size grip, navigator button and indicator cell of the library
// is drawn by one of them, and every default colour and metric of a look comes from them.
//
// A painter is class-level: it has no state, and each painter class has exactly one immutable
// instance (`TcxStandardLookAndFeelPainter::Class()` ...). A painter class value
// (`TcxCustomLookAndFeelPainterClass`) points to that instance; callers call through it.
//
// The unit also keeps the resources the painters share: the skin painter registry, the
// row-indicator glyphs, the scroll-bar page patterns, the system check-box size and the
// pre-rendered radio-button images.
#pragma once

#include <vector>

#include "foundation/cxClasses.h"
#include "foundation/cxGraphics.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxThemeManager.h"
#include "rtl/StdParts.h"
#include "vcl/StdCtrls.h"

namespace korvan {

// ---- shared enumerations -------------------------------------------------------------------

enum TcxButtonState { cxbsDefault, cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled };
// The numeric order is visible to code that turns a direction into a number, such as
// ArrowButtonStateId of the native painter, so treat the values as fixed when adding or moving an
// enumerator.
enum TcxArrowDirection { adUp, adDown, adLeft, adRight };
// The 4 given to TcxNeighbors below matches the number of enumerators here, just as the 2 of
// TcxHeaderArrows matches TcxHeaderArrow. A new enumerator needs the set size raised in the same
// edit.
enum TcxNeighbor { nLeft, nTop, nRight, nBottom };
using TcxNeighbors = TSet<TcxNeighbor, 4>;
// The values are part of a contract, because LookAndFeelKindOfStyle takes a plain Integer and
// tests 0, 2 and 4. Here lfsFlat is 0, lfsUltraFlat 2 and lfsOffice11 4, while lfsStandard (1) and
// lfsNative (3) both fall to lfStandard. Inserting a style in the middle would silently shift that
// mapping.
enum TcxLookAndFeelStyle { lfsFlat, lfsStandard, lfsUltraFlat, lfsNative, lfsOffice11 };
// Only the low 7 bits of an indicator kind count.
using TcxIndicatorKind = Integer;
// The numbers index the shared glyph list with an offset of one: ikArrow (1) is image 0 and
// ikFilter (6) is image 5. ikNone would give image -1, so it stands for no glyph. As only the low
// 7 bits count, mask before comparing: 0x82 is ikEdit (2) with a higher bit set.
constexpr TcxIndicatorKind ikNone = 0, ikArrow = 1, ikEdit = 2, ikInsert = 3, ikMultiDot = 4,
                           ikMultiArrow = 5, ikFilter = 6;
enum TcxHeaderArrow { haLeft, haRight };
using TcxHeaderArrows = TSet<TcxHeaderArrow, 2>;
// The parts of a scroll bar (the scroll bar unit uses the same values).
enum TcxScrollBarPart { sbpNone, sbpLineUp, sbpLineDown, sbpThumb, sbpPageUp, sbpPageDown };

// Supplied by the owner of a cell: true when it painted the background itself.
using TcxDrawBackgroundEvent = TEvent<bool(TcxCanvas* canvas, const TRect& bounds)>;

// 0 lfFlat, 2 lfUltraFlat, 4 lfOffice11, every other style lfStandard.
TcxLookAndFeelKind LookAndFeelKindOfStyle(Integer style);

// Text flags of the alignment arguments of the contract.
TcxTextFlags AlignHorzFlag(TAlignment a);
// Vertical counterpart of AlignHorzFlag. The two stay separate because the painting methods carry
// the two alignments as separate arguments of different types.
TcxTextFlags AlignVertFlag(TcxAlignmentVert a);
// Takes the same alignment, multi-line and ellipsis arguments that the cell, header and footer
// methods carry, so a painter can pass its own parameters straight through instead of building the
// flags itself.
TcxTextFlags CellTextFlags(TAlignment horz, TcxAlignmentVert vert, bool multiLine, bool endEllipsis);

// ---- the contract --------------------------------------------------------------------------

class TcxCustomLookAndFeelPainter {
 public:
  // Painters carry no data members, so construction has nothing to set up. A new painter should
  // stay that way: its single instance is shared by all callers and handed out as a pointer to
  // const.
  TcxCustomLookAndFeelPainter() = default;
  // Copying is forbidden because identity is the address of the one instance. InheritsFrom
  // compares pointers, so a copy of a painter would not equal Class() and would fail the test for
  // its own class.
  TcxCustomLookAndFeelPainter(const TcxCustomLookAndFeelPainter&) = delete;
  TcxCustomLookAndFeelPainter& operator=(const TcxCustomLookAndFeelPainter&) = delete;
  // Virtual because painters are handled through pointers to this base, and deleting a derived
  // object through a base pointer without a virtual destructor is undefined behaviour.
  virtual ~TcxCustomLookAndFeelPainter() = default;

  // Static and therefore not polymorphic: each painter class hides it with its own version and its
  // own return type. Called through a base pointer it still yields the base instance; to learn
  // what a painter really is, use the virtual InheritsFrom, ClassName or PainterStyle.
  static const TcxCustomLookAndFeelPainter* Class();
  // Each painter class below overrides this with its own literal. A new painter that forgets to do
  // so reports the name of its parent.
  virtual const char* ClassName() const { return "TcxCustomLookAndFeelPainter"; }
  // True when this painter class is cls or derives from it.
  virtual bool InheritsFrom(TcxCustomLookAndFeelPainterClass cls) const { return cls == Class(); }

  // ---- cell content and colours
  virtual void PaintButtonArrow(TcxCanvas* canvas, const TRect& r, TColor color) const;
  // Unlike the header and footer methods, this one has no default for onDrawBackground or flat, so
  // a caller without a handler has to pass nullptr itself. Office11 is the one look below that
  // replaces it. The text area is passed apart from the bounds, so text can be confined to part of
  // the cell while the background covers all of it.
  virtual void PaintCellContent(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                                TcxButtonState state, TAlignment alignHorz, TcxAlignmentVert alignVert,
                                bool multiLine, bool showEndEllipsis, const String& text, TFont* font,
                                TColor textColor, TColor bkColor,
                                const TcxDrawBackgroundEvent& onDrawBackground, bool flat) const;
  // Content bounds and text bounds are separate queries, so a caller can place something other
  // than text in a footer cell, or measure text, without painting. Neither is overridden by the
  // looks below.
  virtual TRect FooterCellContentBounds(const TRect& r) const;
  virtual TRect FooterCellTextBounds(const TRect& r) const;
  // The base answers lfsStandard, exactly as the standard painter does, so the style alone cannot
  // tell the two apart. Use InheritsFrom when the class matters.
  virtual TcxLookAndFeelStyle PainterStyle() const { return lfsStandard; }
  // The cl... constants in this block are symbolic system colours, not RGB values. They follow the
  // user's colour scheme and must go through ColorToRGB before their red, green or blue parts are
  // read or mixed. The hexadecimal literals further down are real colours and do not change with
  // the scheme.
  virtual TColor ContentColor() const { return clWindow; }
  virtual TColor ContentTextColor() const { return clWindowText; }
  virtual TColor FilterBoxColor() const { return clBtnShadow; }
  virtual TColor FilterBoxTextColor() const { return clBtnHighlight; }
  virtual TColor FixedBandSeparatorColor() const { return clBtnText; }
  virtual TColor FooterColor() const { return clBtnFace; }
  virtual TColor FooterTextColor() const { return clBtnText; }
  // Also feeds RowSeparatorColor below, so an override here changes both kinds of line unless the
  // painter overrides the row separator too.
  virtual TColor GridLineColor() const { return clBtnShadow; }
  virtual TColor GroupColor() const { return clBtnFace; }
  virtual TColor GroupTextColor() const { return clBtnText; }
  virtual TColor GroupByBoxColor() const { return clBtnShadow; }
  virtual TColor GroupByBoxTextColor() const { return clBtnFace; }
  virtual TColor HeaderColor() const { return clBtnFace; }
  virtual TColor HeaderTextColor() const { return clBtnText; }
  virtual TColor HeaderBackgroundColor() const { return clBtnShadow; }
  virtual TColor HeaderBackgroundTextColor() const { return clBtnFace; }
  // TColor stores its bytes as blue, green, red from high to low, so 0xFF0000 is pure blue and not
  // red. Read every literal in this class in that order.
  virtual TColor ExtraBlueTextColor() const { return 0xFF0000; }
  virtual TColor InactiveColor() const { return clBtnFace; }
  virtual TColor InactiveTextColor() const { return clBtnText; }
  virtual TColor PreviewTextColor() const { return 0xFF0000; }
  // Goes through the virtual GridLineColor instead of repeating clBtnShadow, so the row separators
  // follow whatever grid line colour a derived painter picks.
  virtual TColor RowSeparatorColor() const { return GridLineColor(); }
  virtual TColor CalendarFaceColor() const { return clBtnFace; }
  virtual TColor CalendarSelectedDayColor() const { return clHighlight; }
  virtual TColor CalendarSelectedDayTextColor() const { return clHighlightText; }
  virtual TColor ExtraContentColor() const { return clWindow; }
  virtual TColor ExtraContentTextColor() const { return clWindowText; }
  // In blue-green-red order this is pure red. The ultra flat, Office11 and native painters replace
  // it; the standard and flat painters do not, so they return this value.
  virtual TColor BorderColor() const { return 0x0000FF; }
  virtual TColor ExtraFaceColor() const { return clBtnFace; }
  // Blue D5, green FF, red FF: a pale yellow. The standard painter replaces it with clWindow, and
  // the native painter, which derives from the standard one, has to state the yellow again to get
  // it back.
  virtual TColor ExtraInfoColor() const { return 0xD5FFFF; }
  virtual TColor ExtraInfoTextColor() const { return clWindowText; }
  virtual TColor SelectionColor() const { return clHighlight; }
  virtual TColor SelectionTextColor() const { return clHighlightText; }
  virtual TColor SeparatorColor() const { return clBtnFace; }
  virtual TColor TabColor() const { return clBtnFace; }
  virtual TColor TabTextColor() const { return clBtnText; }
  virtual TColor TabsBackgroundColor() const { return clBtnFace; }
  virtual TColor ExtraWhiteColor() const { return 0xFFFFFF; }
  virtual TColor ExtraBlackColor() const { return 0x000000; }
  virtual TColor ExtraPanelColor() const { return clBtnFace; }
  virtual TColor ExtraPanelTextColor() const { return clBtnText; }
  virtual TColor ExtraPanelLightColor() const { return 0xFFFFFF; }
  virtual TColor ChartValueTextColor() const { return 0x000000; }
  virtual TColor ChartValueCaptionTextColor() const { return 0x000000; }
  virtual TColor ChartAxisColor() const { return 0x000000; }
  virtual TColor ChartGridLinesColor() const { return 0xCFCFCF; }
  virtual TColor ChartPlotColor() const { return 0xFFFFFF; }
  virtual TColor ExtraShadowColor() const { return clBtnShadow; }
  // Blue F0, green CA, red A6, which gives a light blue. Swapping the outer bytes by reading it as
  // web-style RGB would turn it into a light orange.
  virtual TColor ExtraLightBlueColor() const { return 0xF0CAA6; }
  virtual TColor ExtraNavyColor() const { return 0x800000; }
  virtual TColor ExtraDarkLineColor() const { return clBtnShadow; }
  virtual TColor ExtraDarkFrameColor() const { return clBtnShadow; }

  // ---- arrows, borders and buttons
  virtual void PaintArrow(TcxCanvas* canvas, const TRect& r, TcxArrowDirection direction, TColor color) const;
  // Of the looks below, the native painter alone overrides this method, PaintArrow and
  // PaintArrowButtonFrame. The others share the base versions, so a change to a base version shows
  // in four looks at once. drawFrame lets a caller leave the frame out and have just the button
  // and its arrow.
  virtual void PaintArrowButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                TcxArrowDirection direction, bool drawFrame) const;
  virtual void PaintArrowButtonFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const;
  // Takes a state where PaintArrow takes a colour, so the caller need not know which colour a
  // disabled arrow has. No painter below overrides it.
  virtual void PaintStateArrow(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                               TcxArrowDirection direction) const;
  // The width and PaintControlBorder form a pair: zero goes with the empty drawing method. A
  // painter that draws a border has to report its width as well, or clients lay out their content
  // over it. Office11 overrides the drawing alone and keeps the width of 1 that it inherits from
  // ultra flat.
  virtual Integer ControlBorderWidth() const { return 0; }
  virtual void PaintControlBorder(TcxCanvas* canvas, const TRect& r) const {}
  // Lets a look alter the rectangle of a button that stands in a group of count buttons. The
  // identity result suits the looks that show grouping through frame widths alone; the native
  // painter overrides it.
  virtual TRect AdjustGroupedButtonRect(const TRect& r, Integer count, Integer index) const { return r; }
  // The frame can depend on the state: the standard painter gives 3 for cxbsDefault and 2
  // otherwise. Pass the real state, since the default argument means a normal button. In C++ a
  // default argument comes from the static type of the call, so each override must repeat the same
  // default, or calls through different pointer types would differ.
  virtual Integer ButtonFrameWidth(TcxButtonState state = cxbsNormal) const { return 0; }
  virtual TColor ButtonFaceColor(TcxButtonState state) const { return clBtnFace; }
  virtual TRect ButtonFocusBounds(TcxCanvas* canvas, const TRect& r) const;
  // The result is a set of widths carried in a TRect, not a place on the canvas, so do not offset
  // or intersect it like a rectangle. The ultra flat and native painters override it.
  virtual TRect ButtonGroupFrameWidths(Integer count, Integer index) const;
  virtual Integer ButtonTextIndent() const { return 0; }
  // How far the caption moves while the button is pressed. The standard and flat painters use 1 to
  // suggest a button going down; ultra flat and native use 0 and show the press through other
  // means, such as the face colour.
  virtual Integer ButtonPressedTextShift() const { return 0; }
  // clDefault is a marker and not a paintable colour. As the default argument it says that the
  // caller has no fallback colour of its own to offer.
  virtual TColor ButtonGlyphColor(TcxButtonState state, TColor defaultColor = clDefault) const;
  // The state to draw a glyph in, which need not be the state of the button. Ultra flat answers
  // cxbsNormal whatever it is given, so a pressed button there still gets a normal glyph; the
  // other families pass the state through.
  virtual TcxButtonState ButtonGlyphState(TcxButtonState state) const { return state; }
  // The usual way to change how buttons look is to override PaintButtonFrame, ButtonFaceColor and
  // the metrics, as the non-native painters do; the native painter alone replaces this method as a
  // whole. clDefault for the two colours means that the caller leaves the choice to the painter.
  virtual void PaintButton(TcxCanvas* canvas, const TRect& r, const String& caption, TcxButtonState state,
                           bool drawFrame = true, TColor color = clDefault, TColor textColor = clDefault) const;
  // Paints a button without a caption that stands in a group, which is why it takes the count and
  // index also used by ButtonGroupFrameWidths. Keep the two consistent: the frame drawn for a
  // given index has to match the widths reported for it.
  virtual void PaintBlankButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state, Integer count,
                                Integer index, TColor color) const;
  virtual void PaintButtonFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const {}
  // Draws nothing in the base, standard, flat and native painters. Ultra flat supplies the drawing
  // and Office11 inherits it.
  virtual void PaintNavigatorBorder(TcxCanvas* canvas, const TRect& r, bool focused, bool hot) const {}

  // ---- expand buttons, check boxes and radio buttons
  virtual void PaintExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded, TColor color = clDefault) const {}
  // A hint about painting order for the code that draws the expand button. Office11 and native
  // answer false, so a caller that ignored it would get the order wrong for those two looks. The
  // standard painter keeps true even though the native one derives from it.
  virtual bool PaintsExpandButtonFirst() const { return true; }
  virtual void PaintGroupExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded, TcxButtonState state) const;
  virtual void PaintSmallExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded, TColor borderColor,
                                      TColor color = clDefault) const;
  // Zero matches the empty PaintExpandButton above. A look that draws the button must also report
  // its extent, since clients reserve space from this number: 12 for standard, 11 for flat, ultra
  // flat and Office11.
  virtual Integer ExpandButtonExtent() const { return 0; }
  virtual Integer GroupExpandButtonExtent() const { return 15; }
  virtual bool ButtonHotTracks() const { return false; }
  // Asks the painter instead of testing the rectangle in the caller, so a look may accept a
  // different area than r. Pass the same rectangle that was given to PaintGroupExpandButton, or
  // the answer will not fit what is on screen.
  virtual bool HitTestGroupExpandButton(const TRect& r, const TPoint& p) const;
  virtual Integer SmallExpandButtonExtent() const { return 9; }
  // The base reports 2 although its PaintCheckFrame is empty. The standard, flat and ultra flat
  // painters rely on this inherited value, so their PaintCheckFrame has to fill exactly this
  // width; the native painter supplies its own.
  virtual Integer CheckFrameWidth() const { return 2; }
  virtual TColor CheckFaceColor(TcxButtonState state) const;
  virtual TSize CheckBoxExtent() const;
  // Called with checked as an argument, so the method itself must deal with the unchecked box. The
  // stroke helper DrawCheckMarkStrokes knows neither state nor checked; the decision whether to
  // draw a mark has to be made before it is called.
  virtual void PaintCheckMark(TcxCanvas* canvas, const TRect& r, TcxButtonState state, bool checked,
                              TColor color) const;
  virtual void PaintCheckFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const {}
  // None of the painters below overrides this. A look changes the box through its parts:
  // PaintCheckFrame, PaintCheckMark, CheckFaceColor and CheckFrameWidth.
  virtual void PaintCheckBox(TcxCanvas* canvas, const TRect& r, TcxButtonState state, bool checked) const;
  // Takes a corner instead of a rectangle because the size is not the caller's choice: the
  // non-native painters draw a pre-rendered image of fixed size. Ask RadioButtonExtent for the
  // space needed. bkColor matters because the images are masked and the pixels around the circle
  // show the background.
  virtual void PaintRadioButton(TcxCanvas* canvas, Integer x, Integer y, TcxButtonState state, bool checked,
                                bool focused, TColor bkColor, bool isDesigning = false) const;
  virtual TSize RadioButtonExtent() const;

  // ---- headers
  virtual void PaintHeader(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                           const TcxNeighbors& neighbors, const TcxBorders& borders, TcxButtonState state,
                           TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine,
                           bool showEndEllipsis, const String& text, TFont* font, TColor textColor,
                           TColor bkColor, const TcxDrawBackgroundEvent& onDrawBackground = nullptr,
                           bool isLast = false) const;
  // Takes the arguments of PaintHeader without the trailing isLast. Ultra flat is the class that
  // overrides it, and Office11 inherits that version.
  virtual void PaintItemHeader(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                               const TcxNeighbors& neighbors, const TcxBorders& borders, TcxButtonState state,
                               TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine,
                               bool showEndEllipsis, const String& text, TFont* font, TColor textColor,
                               TColor bkColor, const TcxDrawBackgroundEvent& onDrawBackground = nullptr) const;
  virtual void PaintHeaderFrame(TcxCanvas* canvas, const TRect& r, const TcxNeighbors& neighbors,
                                const TcxBorders& borders) const {}
  // Paired with HeaderDrawsOwnBackground. The native painter makes this empty and answers true
  // there, so that nothing is laid under a header whose background it paints itself.
  virtual void PaintHeaderBackground(TcxCanvas* canvas, const TRect& r) const;
  // A section is split into a frame, a content and a text method so that a look can replace just
  // one of them. Standard and flat override the frame alone, ultra flat the frame and the content,
  // and Office11 and native replace the whole section.
  virtual void PaintHeaderSection(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                                  const TcxNeighbors& neighbors, const TcxBorders& borders, TcxButtonState state,
                                  TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine,
                                  bool showEndEllipsis, const String& text, TFont* font, TColor textColor,
                                  TColor bkColor) const;
  virtual void PaintHeaderSectionFrame(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders,
                                       TcxButtonState state) const {}
  virtual void PaintHeaderSectionContent(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                                         TcxButtonState state, TAlignment alignHorz, TcxAlignmentVert alignVert,
                                         bool multiLine, bool showEndEllipsis, const String& text, TFont* font,
                                         TColor textColor, TColor bkColor) const;
  // Has no background colour parameter, unlike PaintHeaderSectionContent, so whatever lies behind
  // the text must be painted before this call.
  virtual void PaintHeaderSectionText(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                      TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine,
                                      bool showEndEllipsis, const String& text, TFont* font,
                                      TColor textColor) const;
  // Empty to match the zero SortMarkExtent. A look that draws a mark overrides both, since header
  // layout has to reserve the space: 8 x 7 for standard and flat, 7 x 8 for ultra flat and native.
  virtual void PaintSortMark(TcxCanvas* canvas, const TRect& r, bool ascending) const {}
  // Which sides of a header carry a frame, given the headers next to it. All sides is the plain
  // answer; ultra flat makes it depend on the neighbours so that adjoining headers can share an
  // edge, and Office11, derived from it, goes back to all sides.
  virtual TcxBorders HeaderFrameSides(const TcxNeighbors& neighbors) const { return cxBordersAll; }
  virtual Integer HeaderFrameWidth() const { return 0; }
  virtual TRect HeaderContentBounds(const TRect& bounds, const TcxNeighbors& neighbors,
                                    const TcxBorders& borders) const;
  virtual TRect HeaderTextBounds(const TRect& bounds, const TcxBorders& borders) const;
  // One of three questions of the same kind, with FooterItemPassNeeded and
  // IndicatorItemPassNeeded, that let a caller skip a painting pass. The native painter answers
  // false for headers and footers but keeps true for indicators.
  virtual bool HeaderItemPassNeeded() const { return true; }
  virtual Integer HeaderHeightForText(Integer textHeight) const;
  // Can vary with the state, so measuring with one state and painting with another may shift the
  // text by a pixel. The base gives 1 for every state.
  virtual Integer HeaderSectionFrameWidth(TcxButtonState state) const { return 1; }
  virtual TRect HeaderSectionTextBounds(const TRect& r, TcxButtonState state) const;
  virtual TRect HeaderSectionContentBounds(const TRect& r, TcxButtonState state) const;
  virtual Integer HeaderWidthForText(TcxCanvas* canvas, const TcxBorders& borders, const String& text,
                                     TFont* font) const;
  // True tells the caller that the painter fills the header background on its own, as Office11 and
  // native do. Filling it as well in the caller would be wasted at best and visible as flicker at
  // worst.
  virtual bool HeaderDrawsOwnBackground() const { return false; }
  // A size carried in a TPoint, x being the width and y the height, as in the other methods here
  // that return a TPoint as a size. The area is a separate query from SortMarkExtent, which is the
  // mark itself.
  virtual TPoint SortMarkAreaSize() const;
  virtual TPoint SortMarkExtent() const { return TPoint(0, 0); }

  // ---- footers and filter buttons
  virtual void PaintFooterCell(TcxCanvas* canvas, const TRect& r, TAlignment alignHorz,
                               TcxAlignmentVert alignVert, bool multiLine, const String& text, TFont* font,
                               TColor textColor, TColor bkColor,
                               const TcxDrawBackgroundEvent& onDrawBackground = nullptr) const;
  // Ultra flat narrows this to the right and bottom sides, and Office11 inherits that. Layout code
  // must ask instead of assuming a frame on all four sides.
  virtual TcxBorders FooterFrameSides() const { return cxBordersAll; }
  virtual Integer FooterFrameWidth() const { return 0; }
  virtual Integer FooterCellFrameWidth() const { return 0; }
  virtual Integer FooterCellSpacing() const { return 0; }
  virtual bool FooterItemPassNeeded() const { return true; }
  // Office11 changes just this colour; no painter below overrides the separator's width or
  // PaintFooterSeparator. That keeps the separator the same shape in each look and different only
  // in colour.
  virtual TColor FooterSeparatorColor() const { return clBtnShadow; }
  virtual Integer FooterSeparatorWidth() const { return 1; }
  virtual void PaintFooterFrame(TcxCanvas* canvas, const TRect& r) const {}
  virtual void PaintFooterCellFrame(TcxCanvas* canvas, const TRect& r) const {}
  virtual void PaintFooterSeparator(TcxCanvas* canvas, const TRect& r) const;
  virtual void PaintFilterActivateButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                         bool checked) const;
  virtual void PaintFilterCloseButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const;
  virtual void PaintFilterDropDownButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                         bool isFilterActive) const {}
  virtual TPoint FilterActivateButtonExtent() const { return TPoint(13, 13); }
  virtual TPoint FilterCloseButtonExtent() const { return TPoint(16, 14); }
  // The height is 0, so a caller has to take the height from somewhere else, such as the header
  // that holds the button, and use just the width of 15 from here.
  virtual TPoint FilterDropDownButtonExtent() const { return TPoint(15, 0); }
  virtual bool ExtraFilterFlag() const { return true; }

  // ---- tabs, indicators, scroll bars and the rest
  virtual void PaintTab(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders, const String& text,
                        TcxButtonState state, bool vertical, TFont* font, TColor textColor, TColor bkColor,
                        bool showPrefix = false) const {}
  // r is the one-pixel strip of side `side` of a tab.
  virtual void PaintTabFrame(TcxCanvas* canvas, const TRect& r, TcxBorder side, const TcxBorders& borders,
                             bool vertical) const {}
  virtual void PaintTabPane(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders, bool vertical) const {}
  // Zero means that a tab takes no extra space in this look. The native painter is the one below
  // that overrides this and TabRowGrowth.
  virtual Integer TabItemGrowth(bool flag = false) const { return 0; }
  virtual Integer TabRowGrowth(bool flag = false) const { return 0; }
  virtual Integer TabFrameWidth(bool vertical) const { return 0; }
  // The painter draws whole tabs (PaintTab) rather than their frame sides and content.
  virtual bool PaintsWholeTabs(bool vertical) const { return false; }
  // Tabs follow the mouse (hot state).
  virtual bool TabsHotTrack(bool vertical) const { return false; }
  // Indicator headers and indicator items have separate methods, so a look can change one and keep
  // the other. The native painter replaces the header version and inherits the item version.
  virtual void PaintIndicatorHeader(TcxCanvas* canvas, const TRect& r, TcxIndicatorKind kind, TColor bkColor,
                                    const TcxDrawBackgroundEvent& onDrawBackground = nullptr) const;
  virtual void PaintIndicatorItem(TcxCanvas* canvas, const TRect& r, TcxIndicatorKind kind, TColor bkColor,
                                  const TcxDrawBackgroundEvent& onDrawBackground = nullptr) const;
  virtual bool IndicatorItemPassNeeded() const { return true; }
  // The part names describe a vertical bar and are reused for a horizontal one, so the part alone
  // does not say where an arrow points. That takes the horizontal flag too, which is why
  // ScrollBarArrowDirection has both arguments.
  virtual void PaintScrollBarPart(TcxCanvas* canvas, bool horizontal, const TRect& r, TcxScrollBarPart part,
                                  TcxButtonState state) const {}
  virtual TSize SizeGripExtent() const;
  virtual void PaintSizeGrip(TcxCanvas* canvas, const TRect& r, TColor bkColor) const;
  // viewParams carries the style of the view, and arrows is a set, so a month header may ask for a
  // left arrow, a right one, both or none. Flat and ultra flat use this base version; standard,
  // Office11 and native have their own.
  virtual void PaintMonthHeader(TcxCanvas* canvas, const TRect& r, const String& text,
                                const TcxNeighbors& neighbors, const TcxStyleParams& viewParams,
                                const TcxHeaderArrows& arrows, Integer arrowIndent,
                                const TcxDrawBackgroundEvent& onDrawBackground = nullptr) const;
  // Forwards to a virtual method, so a painter that overrides PaintControlBorder changes this
  // border too. Office11 overrides both, because there the two borders must be able to differ.
  virtual void PaintBorder(TcxCanvas* canvas, const TRect& r) const { PaintControlBorder(canvas, r); }
  virtual void PaintNavigatorButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const;
  virtual void PaintSplitterFrame(TcxCanvas* canvas, const TRect& r, const TcxStyleParams& viewParams,
                                  bool horizontal) const {}
  virtual Integer ExtraLineWidth() const { return 1; }
  // The methods of this kind with an empty body or a zero result are safe to call on any painter:
  // they add nothing until a painter overrides them.
  virtual void PaintExtraFrame(TcxCanvas* canvas, const TRect& r, Integer value1, Integer value2) const {}
  virtual Integer ExtraIndent() const { return 0; }
  virtual void PaintNavigatorGlyph(TcxCanvas* canvas, TCustomImageList* images, Integer imageIndex,
                                   Integer buttonIndex, const TRect& glyphRect, bool enabled,
                                   bool userGlyphs) const;
  // Zero says that the painter sets no glyph size of its own, so a caller must not divide by it or
  // use it as a layout size without a check.
  virtual TSize NavigatorGlyphExtent() const { return TSize(0, 0); }
  virtual void PaintProgressBarFrame(TcxCanvas* canvas, const TRect& r, bool vertical) const {}
  virtual void PaintProgressBarBlock(TcxCanvas* canvas, const TRect& r, bool vertical) const {}
  // Four side widths carried in a TRect, not a position. All zero agrees with the empty
  // PaintProgressBarFrame, so a painter that draws a frame has to override both.
  virtual TRect ProgressBarFrameWidths(bool vertical) const { return TRect(0, 0, 0, 0); }
  // clDefault means that the painter has no preference. Resolve it to a real colour before using
  // it for text.
  virtual TColor ProgressBarCaptionColor() const { return clDefault; }
  virtual void PaintGroupBoxBackground(TcxCanvas* canvas, Integer value, const TRect& r) const {}

  // ---- glyph geometry shared by every painter
  // Three points of an arrow triangle; size 0 picks the size from the rectangle.
  static void ComputeArrowPoints(const TRect& r, TcxArrowDirection direction, bool proportional,
                                 Integer size, TPoint points[3]);
  // Not virtual, like the other helpers in this block, so derived painters cannot replace the
  // geometry. They differ in the rectangle and colours they pass in, and any change here reaches
  // every look that calls it.
  void PaintExpandCross(TcxCanvas* canvas, const TRect& r, bool expanded, TColor color) const;
  void PaintGroupExpandMark(TcxCanvas* canvas, const TRect& r, bool expanded, TcxButtonState state) const;
  // Expects a glyph state, the kind of value ButtonGlyphState returns, and not the raw button
  // state. For ultra flat that is cxbsNormal even while the button is pressed.
  void PaintCloseCross(TcxCanvas* canvas, const TRect& r, TColor color, TcxButtonState glyphState) const;
  void PaintSortTriangle(TcxCanvas* canvas, const TRect& r, TColor darkColor, TColor lightColor,
                         bool ascending) const;
  void PaintMonthHeaderArrows(TcxCanvas* canvas, const TRect& r, const TcxHeaderArrows& arrows,
                              Integer arrowIndent, TColor color) const;
  // Static because the glyphs come from the shared list and do not depend on the look. The list
  // has an image k - 1 for kind k, so ikNone has no image to draw.
  static void PaintIndicatorImage(TcxCanvas* canvas, const TRect& r, TcxIndicatorKind kind);
  // Meaningful for the two line parts, which carry arrows. The thumb, the page areas and sbpNone
  // have no direction, so do not read one from the result for them.
  static TcxArrowDirection ScrollBarArrowDirection(bool horizontal, TcxScrollBarPart part);

 protected:
  // The three-stroke check mark of PaintCheckMark.
  static void DrawCheckMarkStrokes(TcxCanvas* canvas, const TRect& r, TColor color);
  // points decays to a plain pointer, so the compiler does not check the length of the array. Pass
  // exactly the three points that ComputeArrowPoints fills.
  static void DrawTriangle(TcxCanvas* canvas, const TPoint points[3], TColor color);
};

// ---- standard ------------------------------------------------------------------------------

class TcxStandardLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
 public:
  static const TcxStandardLookAndFeelPainter* Class();
  const char* ClassName() const override { return "TcxStandardLookAndFeelPainter"; }
  // Tests its own class first and then asks the parent, which repeats the step up to the base.
  // Each new painter has to name its direct parent here: naming a class further up would skip a
  // level and make the test fail for the parent.
  bool InheritsFrom(TcxCustomLookAndFeelPainterClass cls) const override {
    return cls == Class() || TcxCustomLookAndFeelPainter::InheritsFrom(cls);
  }

  TcxLookAndFeelStyle PainterStyle() const override { return lfsStandard; }
  TColor ExtraInfoColor() const override { return clWindow; }
  Integer ControlBorderWidth() const override { return 2; }
  void PaintControlBorder(TcxCanvas* canvas, const TRect& r) const override;
  // The default button is one pixel wider on each side than the others, 3 against 2.
  // PaintButtonFrame has to draw the same widths, or the caption area and the frame overlap.
  Integer ButtonFrameWidth(TcxButtonState state = cxbsNormal) const override { return state == cxbsDefault ? 3 : 2; }
  Integer ButtonTextIndent() const override { return 1; }
  Integer ButtonPressedTextShift() const override { return 1; }
  void PaintButtonFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  void PaintExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded, TColor color = clDefault) const override;
  void PaintGroupExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded, TcxButtonState state) const override;
  Integer ExpandButtonExtent() const override { return 12; }
  // Repeats the inherited value. The native painter derives from this class and turns hot tracking
  // on, so code must not conclude from a standard ancestor that hot tracking is off.
  bool ButtonHotTracks() const override { return false; }
  void PaintCheckFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  void PaintHeaderFrame(TcxCanvas* canvas, const TRect& r, const TcxNeighbors& neighbors,
                        const TcxBorders& borders) const override;
  void PaintHeaderSectionFrame(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders,
                               TcxButtonState state) const override;
  void PaintSortMark(TcxCanvas* canvas, const TRect& r, bool ascending) const override;
  Integer HeaderFrameWidth() const override { return 1; }
  // A pressed section has a frame of 1, any other state 2. The text bounds that depend on this
  // width can therefore move by a pixel when the button goes down, so compute them with the state
  // that is being painted.
  Integer HeaderSectionFrameWidth(TcxButtonState state) const override { return state == cxbsPressed ? 1 : 2; }
  TPoint SortMarkExtent() const override { return TPoint(8, 7); }
  Integer FooterFrameWidth() const override { return 1; }
  Integer FooterCellFrameWidth() const override { return 1; }
  Integer FooterCellSpacing() const override { return 1; }
  void PaintFooterFrame(TcxCanvas* canvas, const TRect& r) const override;
  void PaintFooterCellFrame(TcxCanvas* canvas, const TRect& r) const override;
  void PaintFilterDropDownButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                 bool isFilterActive) const override;
  void PaintTabFrame(TcxCanvas* canvas, const TRect& r, TcxBorder side, const TcxBorders& borders,
                     bool vertical) const override;
  void PaintTabPane(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders, bool vertical) const override;
  Integer TabFrameWidth(bool vertical) const override { return 1; }
  // The drawing recipe itself is the static PaintClassicScrollBarPart, which receives a painter as
  // an argument. It works through that painter's virtual operations, so a painter outside the
  // standard family can use the same recipe and still get its own frames and colours.
  void PaintScrollBarPart(TcxCanvas* canvas, bool horizontal, const TRect& r, TcxScrollBarPart part,
                          TcxButtonState state) const override;
  void PaintMonthHeader(TcxCanvas* canvas, const TRect& r, const String& text, const TcxNeighbors& neighbors,
                        const TcxStyleParams& viewParams, const TcxHeaderArrows& arrows, Integer arrowIndent,
                        const TcxDrawBackgroundEvent& onDrawBackground = nullptr) const override;
  void PaintSplitterFrame(TcxCanvas* canvas, const TRect& r, const TcxStyleParams& viewParams,
                          bool horizontal) const override;

  // The classic scroll-bar recipe, carried out with the given painter's operations.
  static void PaintClassicScrollBarPart(const TcxCustomLookAndFeelPainter* painter, TcxCanvas* canvas,
                                        bool horizontal, const TRect& r, TcxScrollBarPart part,
                                        TcxButtonState state);
};

// ---- flat ----------------------------------------------------------------------------------

class TcxFlatLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
 public:
  static const TcxFlatLookAndFeelPainter* Class();
  const char* ClassName() const override { return "TcxFlatLookAndFeelPainter"; }
  bool InheritsFrom(TcxCustomLookAndFeelPainterClass cls) const override {
    return cls == Class() || TcxCustomLookAndFeelPainter::InheritsFrom(cls);
  }

  // The flat painter derives from the base and not from the standard painter. InheritsFrom with
  // the standard class is false for it, and a change in the standard painter does not reach it.
  TcxLookAndFeelStyle PainterStyle() const override { return lfsFlat; }
  Integer ControlBorderWidth() const override { return 1; }
  void PaintControlBorder(TcxCanvas* canvas, const TRect& r) const override;
  // Same scheme as the standard look but one pixel thinner throughout: 2 for the default button
  // and 1 for the rest.
  Integer ButtonFrameWidth(TcxButtonState state = cxbsNormal) const override { return state == cxbsDefault ? 2 : 1; }
  Integer ButtonTextIndent() const override { return 1; }
  Integer ButtonPressedTextShift() const override { return 1; }
  void PaintButtonFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  void PaintExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded, TColor color = clDefault) const override;
  Integer ExpandButtonExtent() const override { return 11; }
  bool ButtonHotTracks() const override { return false; }
  void PaintCheckFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  void PaintHeaderFrame(TcxCanvas* canvas, const TRect& r, const TcxNeighbors& neighbors,
                        const TcxBorders& borders) const override;
  void PaintHeaderSectionFrame(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders,
                               TcxButtonState state) const override;
  void PaintSortMark(TcxCanvas* canvas, const TRect& r, bool ascending) const override;
  // The header frame is 1, and the section frame stays at the base value of 1 in every state, so
  // unlike in the standard look a pressed section keeps its text area.
  Integer HeaderFrameWidth() const override { return 1; }
  TPoint SortMarkExtent() const override { return TPoint(8, 7); }
  Integer FooterFrameWidth() const override { return 1; }
  Integer FooterCellFrameWidth() const override { return 1; }
  Integer FooterCellSpacing() const override { return 1; }
  void PaintFooterFrame(TcxCanvas* canvas, const TRect& r) const override;
  void PaintFooterCellFrame(TcxCanvas* canvas, const TRect& r) const override;
  void PaintFilterDropDownButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                 bool isFilterActive) const override;
  void PaintTabFrame(TcxCanvas* canvas, const TRect& r, TcxBorder side, const TcxBorders& borders,
                     bool vertical) const override;
  void PaintTabPane(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders, bool vertical) const override;
  Integer TabFrameWidth(bool vertical) const override { return 1; }
  void PaintScrollBarPart(TcxCanvas* canvas, bool horizontal, const TRect& r, TcxScrollBarPart part,
                          TcxButtonState state) const override;
  void PaintSplitterFrame(TcxCanvas* canvas, const TRect& r, const TcxStyleParams& viewParams,
                          bool horizontal) const override;
};

// ---- ultra flat ----------------------------------------------------------------------------

class TcxUltraFlatLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
 public:
  static const TcxUltraFlatLookAndFeelPainter* Class();
  const char* ClassName() const override { return "TcxUltraFlatLookAndFeelPainter"; }
  bool InheritsFrom(TcxCustomLookAndFeelPainterClass cls) const override {
    return cls == Class() || TcxCustomLookAndFeelPainter::InheritsFrom(cls);
  }

  TcxLookAndFeelStyle PainterStyle() const override { return lfsUltraFlat; }
  // Replaces the red of the base with the system shadow colour. Office11 replaces it once more.
  TColor BorderColor() const override { return clBtnShadow; }
  Integer ControlBorderWidth() const override { return 1; }
  void PaintControlBorder(TcxCanvas* canvas, const TRect& r) const override;
  Integer ButtonFrameWidth(TcxButtonState state = cxbsNormal) const override { return state == cxbsDefault ? 2 : 1; }
  TColor ButtonFaceColor(TcxButtonState state) const override;
  TRect ButtonFocusBounds(TcxCanvas* canvas, const TRect& r) const override;
  TRect ButtonGroupFrameWidths(Integer count, Integer index) const override;
  Integer ButtonTextIndent() const override { return 2; }
  // Zero because this look marks a press by colour and not by movement. It goes together with
  // ButtonGlyphState, which keeps glyphs in the normal state; changing one without the other would
  // move the caption and leave the glyph behind.
  Integer ButtonPressedTextShift() const override { return 0; }
  TColor ButtonGlyphColor(TcxButtonState state, TColor defaultColor = clDefault) const override;
  TcxButtonState ButtonGlyphState(TcxButtonState state) const override { return cxbsNormal; }
  void PaintBlankButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state, Integer count, Integer index,
                        TColor color) const override;
  void PaintButtonFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  void PaintNavigatorBorder(TcxCanvas* canvas, const TRect& r, bool focused, bool hot) const override;
  void PaintExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded, TColor color = clDefault) const override;
  Integer ExpandButtonExtent() const override { return 11; }
  // Buttons show a hot state here, so a control has to repaint a button when the mouse enters or
  // leaves it. Office11 inherits the answer.
  bool ButtonHotTracks() const override { return true; }
  void PaintCheckFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  void PaintItemHeader(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                       const TcxNeighbors& neighbors, const TcxBorders& borders, TcxButtonState state,
                       TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine, bool showEndEllipsis,
                       const String& text, TFont* font, TColor textColor, TColor bkColor,
                       const TcxDrawBackgroundEvent& onDrawBackground = nullptr) const override;
  void PaintHeaderFrame(TcxCanvas* canvas, const TRect& r, const TcxNeighbors& neighbors,
                        const TcxBorders& borders) const override;
  void PaintHeaderSectionFrame(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders,
                               TcxButtonState state) const override;
  void PaintHeaderSectionContent(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                                 TcxButtonState state, TAlignment alignHorz, TcxAlignmentVert alignVert,
                                 bool multiLine, bool showEndEllipsis, const String& text, TFont* font,
                                 TColor textColor, TColor bkColor) const override;
  void PaintSortMark(TcxCanvas* canvas, const TRect& r, bool ascending) const override;
  // Depends on the neighbours, so a header must be measured and painted with the same neighbour
  // set. With different sets the content would sit beside a frame side that was not drawn.
  TcxBorders HeaderFrameSides(const TcxNeighbors& neighbors) const override;
  Integer HeaderFrameWidth() const override { return 1; }
  TPoint SortMarkExtent() const override { return TPoint(7, 8); }
  // Two sides only: the left and top edges carry no footer frame. Code that insets a footer by
  // FooterFrameWidth has to apply the width of 1 to the right and bottom and leave the other sides
  // alone.
  TcxBorders FooterFrameSides() const override { return TcxBorders{bRight, bBottom}; }
  Integer FooterFrameWidth() const override { return 1; }
  Integer FooterCellFrameWidth() const override { return 1; }
  Integer FooterCellSpacing() const override { return 2; }
  void PaintFooterFrame(TcxCanvas* canvas, const TRect& r) const override;
  void PaintFooterCellFrame(TcxCanvas* canvas, const TRect& r) const override;
  void PaintFilterDropDownButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                 bool isFilterActive) const override;
  // One pixel taller than the 14 of the base. Office11 inherits it.
  TPoint FilterCloseButtonExtent() const override { return TPoint(16, 15); }
  void PaintTabFrame(TcxCanvas* canvas, const TRect& r, TcxBorder side, const TcxBorders& borders,
                     bool vertical) const override;
  void PaintTabPane(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders, bool vertical) const override;
  Integer TabFrameWidth(bool vertical) const override { return 1; }
  void PaintScrollBarPart(TcxCanvas* canvas, bool horizontal, const TRect& r, TcxScrollBarPart part,
                          TcxButtonState state) const override;
  void PaintNavigatorButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  void PaintSplitterFrame(TcxCanvas* canvas, const TRect& r, const TcxStyleParams& viewParams,
                          bool horizontal) const override;

  // This and the three colours below are new virtuals, not part of the base contract, so they can
  // be called through an ultra flat pointer but not a base one. They are the points where Office11
  // recolours the drawing it inherits: it overrides all four.
  virtual TColor ButtonBorderColor(TcxButtonState state) const;
  virtual TColor TabBorderColor() const { return clBtnShadow; }
  virtual TColor TabDarkBorderColor() const { return clBtnText; }
  virtual TColor HotFrameColor() const { return clHighlight; }
};

// ---- Office11 ---------------------------------------------------------------------------

class TcxOffice11LookAndFeelPainter : public TcxUltraFlatLookAndFeelPainter {
 public:
  // Derives from ultra flat, so whatever is not overridden below, such as the footer frames, the
  // tab drawing and the check frame, is the ultra flat version working with the colours of this
  // class.
  static const TcxOffice11LookAndFeelPainter* Class();
  const char* ClassName() const override { return "TcxOffice11LookAndFeelPainter"; }
  bool InheritsFrom(TcxCustomLookAndFeelPainterClass cls) const override {
    return cls == Class() || TcxUltraFlatLookAndFeelPainter::InheritsFrom(cls);
  }

  // The one override of PaintCellContent among these painters. It has no default arguments, as in
  // the base, so calls look the same through either type.
  void PaintCellContent(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                        TcxButtonState state, TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine,
                        bool showEndEllipsis, const String& text, TFont* font, TColor textColor, TColor bkColor,
                        const TcxDrawBackgroundEvent& onDrawBackground, bool flat) const override;
  TcxLookAndFeelStyle PainterStyle() const override { return lfsOffice11; }
  TColor FilterBoxColor() const override;
  TColor FilterBoxTextColor() const override;
  TColor FooterColor() const override;
  // Resolves to clBtnText, because this class does not override HeaderTextColor. A later override
  // there would recolour header and footer text together.
  TColor FooterTextColor() const override { return HeaderTextColor(); }
  TColor GroupColor() const override;
  TColor GroupByBoxColor() const override;
  TColor GroupByBoxTextColor() const override;
  // The flat header colour is the top of the header gradient, so a caller that fills a plain area
  // with it matches the upper edge of a painted header, not its lower edge.
  TColor HeaderColor() const override { return HeaderGradientTopColor(); }
  TColor HeaderBackgroundColor() const override { return GroupByBoxColor(); }
  TColor CalendarFaceColor() const override;
  TColor CalendarSelectedDayColor() const override;
  TColor CalendarSelectedDayTextColor() const override { return clWindowText; }
  TColor BorderColor() const override;
  TColor ExtraFaceColor() const override;
  TColor TabColor() const override;
  TColor TabsBackgroundColor() const override { return TabColor(); }
  TColor ExtraPanelColor() const override;
  // Linked to ExtraFaceColor instead of the white of the base, so changing that colour changes
  // this panel too.
  TColor ExtraPanelLightColor() const override { return ExtraFaceColor(); }
  void PaintControlBorder(TcxCanvas* canvas, const TRect& r) const override;
  TColor ButtonFaceColor(TcxButtonState state) const override;
  TColor ButtonGlyphColor(TcxButtonState state, TColor defaultColor = clDefault) const override;
  void PaintButtonFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  void PaintExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded, TColor color = clDefault) const override;
  bool PaintsExpandButtonFirst() const override { return false; }
  void PaintSmallExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded, TColor borderColor,
                              TColor color = clDefault) const override;
  Integer ExpandButtonExtent() const override { return 11; }
  // Follows the large button, giving 11 where the base has 9. PaintSmallExpandButton of this class
  // has to fill that extent.
  Integer SmallExpandButtonExtent() const override { return ExpandButtonExtent(); }
  TColor CheckFaceColor(TcxButtonState state) const override;
  void PaintHeader(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                   const TcxNeighbors& neighbors, const TcxBorders& borders, TcxButtonState state,
                   TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine, bool showEndEllipsis,
                   const String& text, TFont* font, TColor textColor, TColor bkColor,
                   const TcxDrawBackgroundEvent& onDrawBackground = nullptr, bool isLast = false) const override;
  void PaintHeaderFrame(TcxCanvas* canvas, const TRect& r, const TcxNeighbors& neighbors,
                        const TcxBorders& borders) const override;
  void PaintHeaderSection(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                          const TcxNeighbors& neighbors, const TcxBorders& borders, TcxButtonState state,
                          TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine, bool showEndEllipsis,
                          const String& text, TFont* font, TColor textColor, TColor bkColor) const override;
  void PaintSortMark(TcxCanvas* canvas, const TRect& r, bool ascending) const override;
  // Undoes the ultra flat choice by neighbours and frames all sides, with neighbors left out of
  // the decision. PaintHeaderFrame is overridden as well, and the two have to agree.
  TcxBorders HeaderFrameSides(const TcxNeighbors& neighbors) const override { return cxBordersAll; }
  Integer HeaderFrameWidth() const override { return 1; }
  bool HeaderDrawsOwnBackground() const override { return true; }
  // HeaderBottomLineColor is the source of the footer separator and of TabBorderColor. A change to
  // that one colour shows in headers, footers and tabs at the same time.
  TColor FooterSeparatorColor() const override { return HeaderBottomLineColor(); }
  void PaintFilterDropDownButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                 bool isFilterActive) const override;
  void PaintScrollBarPart(TcxCanvas* canvas, bool horizontal, const TRect& r, TcxScrollBarPart part,
                          TcxButtonState state) const override;
  void PaintSizeGrip(TcxCanvas* canvas, const TRect& r, TColor bkColor) const override;
  void PaintMonthHeader(TcxCanvas* canvas, const TRect& r, const String& text, const TcxNeighbors& neighbors,
                        const TcxStyleParams& viewParams, const TcxHeaderArrows& arrows, Integer arrowIndent,
                        const TcxDrawBackgroundEvent& onDrawBackground = nullptr) const override;
  void PaintBorder(TcxCanvas* canvas, const TRect& r) const override;
  void PaintNavigatorButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  TColor ButtonBorderColor(TcxButtonState state) const override;
  TColor TabBorderColor() const override { return HeaderBottomLineColor(); }
  TColor TabDarkBorderColor() const override { return clBtnText; }
  TColor HotFrameColor() const override;

  // The four header colours below are virtual so that a derived painter can shift the whole
  // gradient without new drawing code. Top and bottom are the two ends; overriding the top also
  // changes HeaderColor, which is defined by it.
  virtual TColor HeaderGradientBottomColor() const;
  virtual TColor HeaderBottomLineColor() const;
  virtual TColor HeaderSeparatorLightColor() const;
  virtual TColor HeaderGradientTopColor() const;
};

// ---- native style --------------------------------------------------------------------------

class TcxWinXPLookAndFeelPainter : public TcxStandardLookAndFeelPainter {
 public:
  // Derives from the standard painter, so a member it does not override, such as PaintButtonFrame
  // or PaintFooterCellFrame, draws in the standard style.
  static const TcxWinXPLookAndFeelPainter* Class();
  const char* ClassName() const override { return "TcxWinXPLookAndFeelPainter"; }
  // For this painter the test passes for three classes: its own, the standard one and the base. It
  // fails for flat, ultra flat and Office11.
  bool InheritsFrom(TcxCustomLookAndFeelPainterClass cls) const override {
    return cls == Class() || TcxStandardLookAndFeelPainter::InheritsFrom(cls);
  }

  // The theme state of a push button (default, normal, hot, pressed, disabled).
  static Integer ButtonStateId(TcxButtonState state);
  // In the Windows theme API one number holds both the direction and the state of an arrow button,
  // with a normal, hot, pressed and disabled variant for each direction. That is why both are
  // needed here. cxbsDefault has no arrow variant of its own.
  static Integer ArrowButtonStateId(TcxArrowDirection direction, TcxButtonState state);

  TcxLookAndFeelStyle PainterStyle() const override { return lfsNative; }
  TColor BorderColor() const override;
  // States the pale yellow of the base again, because the standard parent has changed it to
  // clWindow.
  TColor ExtraInfoColor() const override { return 0xD5FFFF; }
  void PaintArrow(TcxCanvas* canvas, const TRect& r, TcxArrowDirection direction, TColor color) const override;
  void PaintArrowButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state, TcxArrowDirection direction,
                        bool drawFrame) const override;
  void PaintArrowButtonFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  Integer ControlBorderWidth() const override;
  void PaintControlBorder(TcxCanvas* canvas, const TRect& r) const override;
  // The only override of this adjustment. Painting and ButtonGroupFrameWidths have to use the same
  // count and index, or the visible seams between grouped buttons would not match the reported
  // widths.
  TRect AdjustGroupedButtonRect(const TRect& r, Integer count, Integer index) const override;
  Integer ButtonFrameWidth(TcxButtonState state = cxbsNormal) const override;
  TColor ButtonFaceColor(TcxButtonState state) const override;
  TRect ButtonFocusBounds(TcxCanvas* canvas, const TRect& r) const override;
  TRect ButtonGroupFrameWidths(Integer count, Integer index) const override;
  Integer ButtonTextIndent() const override { return 2; }
  // Cancels the shift of 1 inherited from the standard painter. A themed button shows the press
  // through its own image, so the caption stays in place.
  Integer ButtonPressedTextShift() const override { return 0; }
  TColor ButtonGlyphColor(TcxButtonState state, TColor defaultColor = clDefault) const override;
  void PaintButton(TcxCanvas* canvas, const TRect& r, const String& caption, TcxButtonState state,
                   bool drawFrame = true, TColor color = clDefault, TColor textColor = clDefault) const override;
  void PaintExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded, TColor color = clDefault) const override;
  bool PaintsExpandButtonFirst() const override { return false; }
  void PaintGroupExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded, TcxButtonState state) const override;
  void PaintSmallExpandButton(TcxCanvas* canvas, const TRect& r, bool expanded, TColor borderColor,
                              TColor color = clDefault) const override;
  Integer ExpandButtonExtent() const override;
  Integer GroupExpandButtonExtent() const override;
  bool ButtonHotTracks() const override { return true; }
  bool HitTestGroupExpandButton(const TRect& r, const TPoint& p) const override;
  Integer SmallExpandButtonExtent() const override;
  Integer CheckFrameWidth() const override;
  TSize CheckBoxExtent() const override;
  void PaintCheckMark(TcxCanvas* canvas, const TRect& r, TcxButtonState state, bool checked,
                      TColor color) const override;
  void PaintCheckFrame(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  // Overridden because the pre-rendered images are meant for the non-native painters.
  // RadioButtonExtent is overridden with it, so ask this painter for the size and not the shared
  // list.
  void PaintRadioButton(TcxCanvas* canvas, Integer x, Integer y, TcxButtonState state, bool checked, bool focused,
                        TColor bkColor, bool isDesigning = false) const override;
  TSize RadioButtonExtent() const override;
  void PaintHeader(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                   const TcxNeighbors& neighbors, const TcxBorders& borders, TcxButtonState state,
                   TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine, bool showEndEllipsis,
                   const String& text, TFont* font, TColor textColor, TColor bkColor,
                   const TcxDrawBackgroundEvent& onDrawBackground = nullptr, bool isLast = false) const override;
  // Deliberately empty: the header paints its own background, as HeaderDrawsOwnBackground below
  // reports. A caller that does not ask that question still gets no extra fill from this call.
  void PaintHeaderBackground(TcxCanvas* canvas, const TRect& r) const override {}
  void PaintHeaderSection(TcxCanvas* canvas, const TRect& bounds, const TRect& textAreaBounds,
                          const TcxNeighbors& neighbors, const TcxBorders& borders, TcxButtonState state,
                          TAlignment alignHorz, TcxAlignmentVert alignVert, bool multiLine, bool showEndEllipsis,
                          const String& text, TFont* font, TColor textColor, TColor bkColor) const override;
  void PaintSortMark(TcxCanvas* canvas, const TRect& r, bool ascending) const override;
  Integer HeaderFrameWidth() const override;
  bool HeaderItemPassNeeded() const override { return false; }
  // Drops the state and follows the header frame, so a section keeps its frame width when pressed,
  // unlike in the standard parent, where it goes from 2 to 1.
  Integer HeaderSectionFrameWidth(TcxButtonState state) const override { return HeaderFrameWidth(); }
  TRect HeaderSectionContentBounds(const TRect& r, TcxButtonState state) const override;
  bool HeaderDrawsOwnBackground() const override { return true; }
  TPoint SortMarkExtent() const override { return TPoint(7, 8); }
  void PaintFooterCell(TcxCanvas* canvas, const TRect& r, TAlignment alignHorz, TcxAlignmentVert alignVert,
                       bool multiLine, const String& text, TFont* font, TColor textColor, TColor bkColor,
                       const TcxDrawBackgroundEvent& onDrawBackground = nullptr) const override;
  Integer FooterFrameWidth() const override { return 1; }
  Integer FooterCellFrameWidth() const override;
  Integer FooterCellSpacing() const override { return 1; }
  // False together with HeaderItemPassNeeded: headers and footer cells of this look need no second
  // pass. PaintFooterCell is replaced as a whole to fit that.
  bool FooterItemPassNeeded() const override { return false; }
  void PaintFooterFrame(TcxCanvas* canvas, const TRect& r) const override;
  void PaintFilterCloseButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  void PaintFilterDropDownButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state,
                                 bool isFilterActive) const override;
  TPoint FilterActivateButtonExtent() const override;
  TPoint FilterCloseButtonExtent() const override;
  // The one painter below the base with a body for this method. In the other looks PaintTab draws
  // nothing, so a caller must ask PaintsWholeTabs first and otherwise draw the frame sides and the
  // content itself.
  void PaintTab(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders, const String& text,
                TcxButtonState state, bool vertical, TFont* font, TColor textColor, TColor bkColor,
                bool showPrefix = false) const override;
  void PaintTabFrame(TcxCanvas* canvas, const TRect& r, TcxBorder side, const TcxBorders& borders,
                     bool vertical) const override;
  void PaintTabPane(TcxCanvas* canvas, const TRect& r, const TcxBorders& borders, bool vertical) const override;
  Integer TabItemGrowth(bool flag = false) const override;
  Integer TabRowGrowth(bool flag = false) const override;
  Integer TabFrameWidth(bool vertical) const override { return 1; }
  // Answers by orientation, which is why this class overrides both PaintTab and PaintTabFrame: a
  // caller uses the first where the answer is true and the second where it is false.
  bool PaintsWholeTabs(bool vertical) const override;
  // Tied to PaintsWholeTabs, so tabs follow the mouse exactly where the painter draws them whole.
  // The two cannot disagree for the same orientation.
  bool TabsHotTrack(bool vertical) const override { return PaintsWholeTabs(vertical); }
  void PaintIndicatorHeader(TcxCanvas* canvas, const TRect& r, TcxIndicatorKind kind, TColor bkColor,
                            const TcxDrawBackgroundEvent& onDrawBackground = nullptr) const override;
  void PaintScrollBarPart(TcxCanvas* canvas, bool horizontal, const TRect& r, TcxScrollBarPart part,
                          TcxButtonState state) const override;
  void PaintSizeGrip(TcxCanvas* canvas, const TRect& r, TColor bkColor) const override;
  void PaintMonthHeader(TcxCanvas* canvas, const TRect& r, const String& text, const TcxNeighbors& neighbors,
                        const TcxStyleParams& viewParams, const TcxHeaderArrows& arrows, Integer arrowIndent,
                        const TcxDrawBackgroundEvent& onDrawBackground = nullptr) const override;
  void PaintNavigatorButton(TcxCanvas* canvas, const TRect& r, TcxButtonState state) const override;
  void PaintSplitterFrame(TcxCanvas* canvas, const TRect& r, const TcxStyleParams& viewParams,
                          bool horizontal) const override;

  // Themed text of one part; bounds and bkColor are not used.
  virtual void PaintThemedText(TcxCanvas* canvas, HTHEME theme, Integer partId, Integer stateId,
                               const TRect& bounds, const TRect& textBounds, TAlignment alignHorz,
                               TcxAlignmentVert alignVert, bool multiLine, bool showEndEllipsis,
                               bool showPrefix, const String& text, TFont* font, TColor textColor,
                               TColor bkColor) const;
};

// ---- unit resources ------------------------------------------------------------------------

// One named skin painter.
class TcxExtendedStylePainterEntry : public TObject {
  KORVAN_CLASS(TcxExtendedStylePainterEntry, TObject)

 public:
  // Stores the painter pointer as given, without a check. The name keeps its case; case is ignored
  // in the search and not removed here.
  TcxExtendedStylePainterEntry(const String& name, TcxCustomLookAndFeelPainterClass painter)
      : name_(name), painter_(painter) {}
  // A reference into the entry. The registry owns the entry, so copy the string if it has to
  // outlive the entry.
  const String& Name() const { return name_; }
  TcxCustomLookAndFeelPainterClass Painter() const { return painter_; }

 private:
  String name_;
  // Points to the one instance of a painter class. The entry has no destructor that frees it, so
  // removing an entry leaves the painter alone, and the painter has to live at least as long as
  // the entry.
  TcxCustomLookAndFeelPainterClass painter_;
};

// The registry of named skin painters (owns its entries). The system registers none.
class TcxExtendedStylePainters : public TcxObjectList {
 public:
  // Lookups return the first match and ignore case. With "Blue" at index 0 and "BLUE" at index 2,
  // either spelling finds index 0, and the later entry can be reached by index but not by name.
  void Register(const String& name, TcxCustomLookAndFeelPainterClass painter);
  // The cast is unchecked. It holds as long as nothing but TcxExtendedStylePainterEntry objects
  // enters the list, so add entries through Register and not through the methods of the base list.
  TcxExtendedStylePainterEntry* ItemAt(Integer index) const {
    return static_cast<TcxExtendedStylePainterEntry*>(ObjectAt(index));
  }
  // The first entry whose name equals name ignoring case; -1 when none (entry is then the
  // last one examined, or untouched for an empty registry).
  Integer IndexOfName(const String& name, TcxExtendedStylePainterEntry*& entry) const;
  // True and the painter of the entry; false leaves painter untouched.
  bool PainterByName(const String& name, TcxCustomLookAndFeelPainterClass& painter) const;
};

// Null before the unit starts and after it ends.
TcxExtendedStylePainters* ExtendedStylePainters();
// Image k - 1 is the glyph of indicator kind k (8 x 9 pixels, white transparent).
TCustomImageList* cxIndicatorImages();
// The 8 x 8 page-area patterns of scroll bars.
TBitmap* cxScrollBarNormalPattern();
// The pixels were painted from the system colours of one moment. After a change of the colour
// scheme both patterns keep the old colours until RefreshScrollBarPatterns runs.
TBitmap* cxScrollBarPressedPattern();
// Repaints both patterns from the current system colours (creating them when needed).
void RefreshScrollBarPatterns();
// The cell of one check box in the platform's check-box sheet.
TSize SystemCheckBoxSize();
TRect CellTextBounds(const TRect& r);

// ---- radio-button images -------------------------------------------------------------------

// Every combination of look, state, checked, focused and designing rendered once into a
// masked image list of 128 images, drawn by the non-native painters.
class TcxRadioButtonImageList : public TObject {
  KORVAN_CLASS(TcxRadioButtonImageList, TObject)

 public:
  TcxRadioButtonImageList();
  ~TcxRadioButtonImageList() override;
  // Returns a new object with each call, and the caller has to free it. Code that just wants to
  // draw should use SharedRadioButtonImages.
  static TcxRadioButtonImageList* CreateList() { return new TcxRadioButtonImageList(); }

  // The arguments select an image by variant number. Pressed, checked and focused gives 2 + 4 + 64
  // = 70, plus 8 for each step of kind. The highest number is 3 + 4 + 24 + 32 + 64 = 127, hence
  // 128 images. Kind has just the values 0 to 3 before it would run into the designing bit, so a
  // fifth kind needs a new layout. cxbsDefault (0) must become normal first, or state - 1 would be
  // -1.
  void DrawImage(TcxCanvas* canvas, Integer x, Integer y, TColor bkColor, TcxLookAndFeelKind kind,
                 TcxButtonState state, bool checked, bool focused, bool isDesigning);
  TSize ImageSize() const;
  void BuildImages();
  void Rebuild();
  // -1 for a variant not built.
  Integer ImageIndexOf(TcxLookAndFeelKind kind, TcxButtonState state, bool isDesigning, bool focused,
                       bool checked) const;
  // Lends the list without giving it away: this object owns it through images_. Do not free it,
  // and fetch it again after a rebuild.
  TCustomImageList* Images() const { return images_.get(); }

  // The variant number: (state - 1) + 4 checked + 8 kind + 32 designing + 64 focused, with the
  // default-button state drawn as the normal one.
  static Integer VariantNumber(TcxLookAndFeelKind kind, TcxButtonState state, bool checked, bool focused,
                               bool isDesigning);
  // The colour of each pattern code (0 outside, 1-2 outline halves, 3-4 inner ring halves,
  // 5 body, 6 dot) for one variant.
  static void BuildColorMap(TcxLookAndFeelKind kind, TcxButtonState state, bool checked, bool focused,
                            bool isDesigning, TColor colors[7]);
  // The traced pattern, one code per pixel, row after row (W x H).
  static const std::vector<Byte>& Pattern();
  // Where the circle and its dot lie in the platform's check-box cell.
  static TPoint CircleOrigin();
  // Like Pattern and CircleOrigin, this takes no variant. All variants share one shape and differ
  // just in the colours that BuildColorMap assigns to the codes, so a change of geometry affects
  // all 128 images.
  static TRect DotRect();

 private:
  // Held by owning pointers, so neither object needs to be freed by hand. Members are destroyed in
  // reverse order of declaration, the mask before the image list.
  TFreePtr<TCustomImageList> images_;
  TOwnedPtr<TBitmap> mask_;
};

// One list serves all the non-native painters, because they have no members in which to keep their
// own. It is among the resources freed when the unit ends, so do not keep the pointer beyond that.
TcxRadioButtonImageList* SharedRadioButtonImages();

// The painter unit's start (after the look and feel): registers the painters with the look
// and feel and creates the shared resources; its end frees them.
void InitializeCxLookAndFeelPainters();

}  // namespace korvan
