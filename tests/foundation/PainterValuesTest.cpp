// Sizes, offsets, colours and flags of each painter class, and how the look and feel picks them.
#include "tests/foundation/PainterTestUtil.h"

#include <memory>

using namespace korvan;

using namespace paintertest;

namespace {

// One row of expected values per painter class. The painter is held as a function and called
// inside the test, because the table is built before any SetUp has started the painter unit.
struct MetricRow {
  const char* name;
  const TcxCustomLookAndFeelPainter* (*painter)();
  TcxLookAndFeelStyle style;
  // frameDefault is the frame width for cxbsDefault alone; frameNormal must hold for the normal,
  // hot, pressed and disabled states alike.
  Integer controlBorder, frameDefault, frameNormal, textIndent, pressedShift, expandExtent, smallExpandExtent;
  Integer headerFrame, footerCellSpacing, checkFrame;
  // The y of sortMark is used twice, since the sort mark's area must be 16 wide and exactly as
  // high as the mark.
  TPoint sortMark, closeButton;
  // itemPasses is the expected answer for headers and footers both.
  bool hotTracks, expandFirst, ownHeaderBackground, itemPasses;
  // clDefault in borderColor means that the row has no fixed colour, and the loop then skips that
  // check.
  TColor borderColor, extraInfoColor;
};

// The native painter without a theme engine shows its fallback values.
const MetricRow kMetrics[] = {
    {"standard", Standard, lfsStandard, 2, 3, 2, 1, 1, 12, 9, 1, 1, 2, {8, 7}, {16, 14}, false, true, false, true,
     0x0000FF, clWindow},
    {"flat", Flat, lfsFlat, 1, 2, 1, 1, 1, 11, 9, 1, 1, 2, {8, 7}, {16, 14}, false, true, false, true, 0x0000FF,
     0xD5FFFF},
    {"ultra flat", UltraFlat, lfsUltraFlat, 1, 2, 1, 2, 0, 11, 9, 1, 2, 2, {7, 8}, {16, 15}, true, true, false, true,
     clBtnShadow, 0xD5FFFF},
    {"office 2003", Office11, lfsOffice11, 1, 2, 1, 2, 0, 11, 11, 1, 2, 2, {7, 8}, {16, 15}, true, false, true, true,
     clDefault /* scheme colour, checked below */, 0xD5FFFF},
    {"native, no theme", Native, lfsNative, 2, 2, 2, 2, 0, 12, 9, 1, 1, 2, {7, 8}, {16, 14}, true, false, true, false,
     clBtnShadow, 0xD5FFFF},
};

}  // namespace

TEST_F(PainterTest, EachPainterHasItsMetricsAndFlags) {
  for (const MetricRow& m : kMetrics) {
    SCOPED_TRACE(m.name);
    const TcxCustomLookAndFeelPainter* p = m.painter();
    EXPECT_EQ(p->PainterStyle(), m.style);
    EXPECT_EQ(p->ControlBorderWidth(), m.controlBorder);
    EXPECT_EQ(p->ButtonFrameWidth(cxbsDefault), m.frameDefault);
    for (TcxButtonState s : {cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled}) EXPECT_EQ(p->ButtonFrameWidth(s), m.frameNormal);
    EXPECT_EQ(p->ButtonTextIndent(), m.textIndent);
    EXPECT_EQ(p->ButtonPressedTextShift(), m.pressedShift);
    EXPECT_EQ(p->ExpandButtonExtent(), m.expandExtent);
    EXPECT_EQ(p->SmallExpandButtonExtent(), m.smallExpandExtent);
    EXPECT_EQ(p->HeaderFrameWidth(), m.headerFrame);
    EXPECT_EQ(p->FooterCellSpacing(), m.footerCellSpacing);
    EXPECT_EQ(p->CheckFrameWidth(), m.checkFrame);
    EXPECT_EQ(p->SortMarkExtent(), m.sortMark);
    EXPECT_EQ(p->SortMarkAreaSize(), TPoint(16, m.sortMark.Y));
    EXPECT_EQ(p->FilterCloseButtonExtent(), m.closeButton);
    EXPECT_EQ(p->ButtonHotTracks(), m.hotTracks);
    EXPECT_EQ(p->PaintsExpandButtonFirst(), m.expandFirst);
    EXPECT_EQ(p->HeaderDrawsOwnBackground(), m.ownHeaderBackground);
    EXPECT_EQ(p->HeaderItemPassNeeded(), m.itemPasses);
    EXPECT_EQ(p->FooterItemPassNeeded(), m.itemPasses);
    // Only the office row is skipped here. Its border comes from the colour set and is compared in
    // Office11ColoursComeFromTheColourSet.
    if (m.borderColor != clDefault) {
      EXPECT_EQ(p->BorderColor(), m.borderColor);
    }
    EXPECT_EQ(p->ExtraInfoColor(), m.extraInfoColor);
    // From here on the values are the same for all five painters, so they are written out instead
    // of taking a column in the table.
    EXPECT_EQ(p->GroupExpandButtonExtent(), 15);
    EXPECT_EQ(p->FilterActivateButtonExtent(), TPoint(13, 13));
    EXPECT_EQ(p->CheckBoxExtent(), TSize(13, 13));
  }
}

TEST_F(PainterTest, StandardHeaderSectionsAreThinnerWhenPressed) {
  for (TcxButtonState s : {cxbsDefault, cxbsNormal, cxbsHot, cxbsDisabled})
    EXPECT_EQ(Standard()->HeaderSectionFrameWidth(s), 2);
  EXPECT_EQ(Standard()->HeaderSectionFrameWidth(cxbsPressed), 1);
  // The content is the section less its frame on every side: a frame of 2 turns 20 by 10 into 16
  // by 6, and the pressed frame of 1 leaves 18 by 8.
  EXPECT_EQ(Standard()->HeaderSectionContentBounds(TRect(0, 0, 20, 10), cxbsNormal), TRect(2, 2, 18, 8));
  EXPECT_EQ(Standard()->HeaderSectionContentBounds(TRect(0, 0, 20, 10), cxbsPressed), TRect(1, 1, 19, 9));
  EXPECT_EQ(Flat()->HeaderSectionContentBounds(TRect(0, 0, 20, 10), cxbsPressed), TRect(1, 1, 19, 9));
  // A pressed section moves its text one pixel right and down without resizing it, so the bounds
  // may reach past the section: 20 becomes 21 and 10 becomes 11. The hot state does not move.
  EXPECT_EQ(Flat()->HeaderSectionTextBounds(TRect(0, 0, 20, 10), cxbsPressed), TRect(1, 1, 21, 11));
  EXPECT_EQ(Flat()->HeaderSectionTextBounds(TRect(0, 0, 20, 10), cxbsHot), TRect(0, 0, 20, 10));
}

TEST_F(PainterTest, LookAndFeelKindOfEveryStyle) {
  const struct {
    Integer style;
    TcxLookAndFeelKind kind;
  } cases[] = {{lfsFlat, lfFlat},         {lfsStandard, lfStandard}, {lfsUltraFlat, lfUltraFlat},
               {lfsNative, lfStandard},   {lfsOffice11, lfOffice11}, {7, lfStandard}};
  // The native style has no kind of its own and maps to lfStandard, as does an unknown style
  // number such as 7.
  for (const auto& c : cases) EXPECT_EQ(LookAndFeelKindOfStyle(c.style), c.kind) << c.style;
}

TEST_F(PainterTest, LookAndFeelChoosesThePainterOfItsKind) {
  const struct {
    TcxLookAndFeelKind kind;
    const TcxCustomLookAndFeelPainter* (*painter)();
  } cases[] = {{lfFlat, Flat}, {lfStandard, Standard}, {lfUltraFlat, UltraFlat}, {lfOffice11, Office11}};
  std::unique_ptr<TcxLookAndFeel> lf(new TcxLookAndFeel(nullptr));
  // A new look and feel without an owner starts out with the ultra flat painter.
  EXPECT_EQ(lf->EffectivePainter(), UltraFlat());
  for (const auto& c : cases) {
    lf->SetKind(c.kind);
    EXPECT_EQ(lf->EffectivePainter(), c.painter()) << c.kind;
  }
  // Native style without themes keeps the painter of the kind.
  lf->SetNativeStyle(true);
  // The expected painter is that of the last kind set in the loop above, so it depends on
  // lfOffice11 being the final row of the table.
  EXPECT_EQ(lf->EffectivePainter(), Office11());
}

TEST_F(PainterTest, PainterClassesKnowTheirAncestors) {
  // Painter classes are compared through their class objects, and the relation runs one way only:
  // office derives from ultra flat, not the reverse. Neither lies below standard, while the native
  // painter does.
  EXPECT_TRUE(Office11()->InheritsFrom(UltraFlat()));
  EXPECT_TRUE(Native()->InheritsFrom(Standard()));
  EXPECT_TRUE(Flat()->InheritsFrom(TcxCustomLookAndFeelPainter::Class()));
  EXPECT_FALSE(UltraFlat()->InheritsFrom(Office11()));
  EXPECT_FALSE(Office11()->InheritsFrom(Standard()));
}

TEST_F(PainterTest, BaseAndStandardColours) {
  const struct {
    // A pointer to member lets one loop call 16 operations on three painters, 48 checks in all.
    TColor (TcxCustomLookAndFeelPainter::*op)() const;
    // The literals are 0xBBGGRR, so 0xFF0000 is pure blue and 0x800000 a dark blue.
    TColor expected;
  } cases[] = {
      {&TcxCustomLookAndFeelPainter::ContentColor, clWindow},
      {&TcxCustomLookAndFeelPainter::FilterBoxColor, clBtnShadow},
      {&TcxCustomLookAndFeelPainter::FilterBoxTextColor, clBtnHighlight},
      {&TcxCustomLookAndFeelPainter::FooterColor, clBtnFace},
      {&TcxCustomLookAndFeelPainter::GridLineColor, clBtnShadow},
      {&TcxCustomLookAndFeelPainter::RowSeparatorColor, clBtnShadow},
      {&TcxCustomLookAndFeelPainter::GroupByBoxColor, clBtnShadow},
      {&TcxCustomLookAndFeelPainter::GroupByBoxTextColor, clBtnFace},
      {&TcxCustomLookAndFeelPainter::HeaderBackgroundColor, clBtnShadow},
      {&TcxCustomLookAndFeelPainter::PreviewTextColor, 0xFF0000},
      {&TcxCustomLookAndFeelPainter::CalendarSelectedDayTextColor, clHighlightText},
      {&TcxCustomLookAndFeelPainter::ChartGridLinesColor, 0xCFCFCF},
      {&TcxCustomLookAndFeelPainter::ExtraLightBlueColor, 0xF0CAA6},
      {&TcxCustomLookAndFeelPainter::ExtraNavyColor, 0x800000},
      {&TcxCustomLookAndFeelPainter::FooterSeparatorColor, clBtnShadow},
      {&TcxCustomLookAndFeelPainter::ProgressBarCaptionColor, clDefault},
  };
  for (const auto& c : cases)
    for (auto* p : {Standard(), Flat(), UltraFlat()}) EXPECT_EQ((p->*c.op)(), c.expected) << p->ClassName();
}

TEST_F(PainterTest, Office11ColoursComeFromTheColourSet) {
  // Kept as a pointer to its own class, where Office11() would return the base class type.
  const TcxOffice11LookAndFeelPainter* o = TcxOffice11LookAndFeelPainter::Class();
  // Halfway between the light and dark face colours. The header uses it both as its plain colour
  // and as the start of its gradient, which then runs down to the dark face colour.
  TColor top = MixColorsByPercent(Office11LightFaceColor, Office11DarkFaceColor, 50);
  const struct {
    // The actual colours are read while the table is being built, so the colour set must already
    // be in place, which SetUp ensures with RebuildOffice11Colors.
    TColor actual, expected;
    const char* what;
  } cases[] = {
      {o->HeaderColor(), top, "header"},
      {o->HeaderGradientTopColor(), top, "gradient top"},
      {o->HeaderGradientBottomColor(), Office11DarkFaceColor, "gradient bottom"},
      {o->FooterColor(), Office11FaceColor, "footer"},
      {o->FooterTextColor(), clBtnText, "footer text"},
      {o->FooterSeparatorColor(), Office11HeaderLineColor, "footer separator"},
      {o->GroupColor(), Office11GroupRowColor, "group"},
      {o->GroupByBoxColor(), Office11GroupByBoxColor, "group-by box"},
      {o->HeaderBackgroundColor(), Office11GroupByBoxColor, "header background"},
      {o->GroupByBoxTextColor(), Office11LightFaceColor, "group-by box text"},
      {o->TabsBackgroundColor(), Office11TabFaceColor, "tabs background"},
      {o->ExtraPanelLightColor(), Office11InnerFaceColor, "panel light"},
      {o->BorderColor(), Office11OuterBorderColor, "border"},
      {o->CalendarSelectedDayTextColor(), clWindowText, "selected day text"},
      {o->ButtonBorderColor(cxbsNormal), Office11HeaderLineColor, "button border normal"},
      {o->ButtonBorderColor(cxbsHot), Office11HighlightFrameColor, "button border hot"},
      {o->TabBorderColor(), Office11HeaderLineColor, "tab border"},
      {o->TabDarkBorderColor(), clBtnText, "tab dark border"},
      {o->ButtonFaceColor(cxbsDefault), Office11FaceColor, "face default"},
      {o->ButtonFaceColor(cxbsHot), Office11HotFaceColor, "face hot"},
      {o->ButtonFaceColor(cxbsPressed), Office11PressedFaceColor, "face pressed"},
      {o->ButtonFaceColor(cxbsDisabled), clBtnFace, "face disabled"},
      {o->CheckFaceColor(cxbsNormal), clWindow, "check normal"},
      {o->CheckFaceColor(cxbsHot), Office11HotFaceColor, "check hot"},
      {o->ButtonGlyphColor(cxbsNormal, clRed), Office11GlyphColor, "glyph ignores the default colour"},
      {o->ButtonGlyphColor(cxbsDisabled), Office11DisabledGlyphColor, "glyph disabled"},
      // No scheme in use: a pressed glyph is the highlight text colour.
      {o->ButtonGlyphColor(cxbsPressed), clHighlightText, "glyph pressed"},
  };
  // The pressed glyph row holds only without a scheme. Stopping here gives that one reason instead
  // of a puzzling mismatch in the loop.
  ASSERT_FALSE(Office11SchemeColorsInUse());
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST_F(PainterTest, ButtonColoursByState) {
  const struct {
    const TcxCustomLookAndFeelPainter* painter;
    TcxButtonState state;
    TColor face, glyph;
  } cases[] = {
      {Standard(), cxbsHot, clBtnFace, clBtnText},
      {Standard(), cxbsDisabled, clBtnFace, clBtnShadow},
      {UltraFlat(), cxbsHot, HotTrackBlendColor(), clBtnText},
      {UltraFlat(), cxbsPressed, PressedBlendColor(), clHighlightText},
      {UltraFlat(), cxbsDisabled, clBtnFace, clBtnShadow},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.painter->ButtonFaceColor(c.state), c.face) << c.painter->ClassName() << c.state;
    // clDefault as second argument asks for the painter's own glyph colour, such as clBtnText for
    // a hot standard button.
    EXPECT_EQ(c.painter->ButtonGlyphColor(c.state, clDefault), c.glyph) << c.painter->ClassName() << c.state;
  }
  // A colour passed by the caller wins in the normal state, but the disabled state ignores it:
  // clRed becomes clBtnShadow.
  EXPECT_EQ(Standard()->ButtonGlyphColor(cxbsNormal, clRed), clRed);
  EXPECT_EQ(Standard()->ButtonGlyphColor(cxbsDisabled, clRed), clBtnShadow);
  // Ultra flat treats a pressed glyph as a normal one and shows the press through colour alone,
  // the clHighlightText in the table above. Standard passes the state through.
  EXPECT_EQ(UltraFlat()->ButtonGlyphState(cxbsPressed), cxbsNormal);
  EXPECT_EQ(Standard()->ButtonGlyphState(cxbsPressed), cxbsPressed);
  EXPECT_EQ(TcxUltraFlatLookAndFeelPainter::Class()->ButtonBorderColor(cxbsNormal), clBtnShadow);
  EXPECT_EQ(TcxUltraFlatLookAndFeelPainter::Class()->ButtonBorderColor(cxbsDisabled), clHighlight);
}

TEST_F(PainterTest, RectangleOperations) {
  // Focus bounds: deflated by 4 (ultra flat 3), the rectangle itself when that is empty.
  EXPECT_EQ(Standard()->ButtonFocusBounds(nullptr, TRect(0, 0, 6, 6)), TRect(0, 0, 6, 6));
  // Deflating by 4 leaves (4, 4, 6, 5), just 2 by 1 but not empty, so it is kept. The 6 by 6
  // rectangle above would become (4, 4, 2, 2), which is inside out, so the original comes back.
  EXPECT_EQ(Standard()->ButtonFocusBounds(nullptr, TRect(0, 0, 10, 9)), TRect(4, 4, 6, 5));
  EXPECT_EQ(UltraFlat()->ButtonFocusBounds(nullptr, TRect(0, 0, 10, 9)), TRect(3, 3, 7, 6));
  // Deflating by 3 gives (3, 3, 3, 3). A rectangle of zero size counts as empty too, so the result
  // is again the original.
  EXPECT_EQ(UltraFlat()->ButtonFocusBounds(nullptr, TRect(0, 0, 6, 6)), TRect(0, 0, 6, 6));
  // Grouped button frames: the outer ends are 2 wide.
  EXPECT_EQ(UltraFlat()->ButtonGroupFrameWidths(3, 0), TRect(2, 2, 1, 2));
  // The TRect carries four widths here, left, top, right and bottom, not a position. A middle
  // button has 1 on both inner sides and 2 above and below.
  EXPECT_EQ(UltraFlat()->ButtonGroupFrameWidths(3, 1), TRect(1, 2, 1, 2));
  EXPECT_EQ(UltraFlat()->ButtonGroupFrameWidths(3, 2), TRect(1, 2, 2, 2));
  // A lone button is treated as the first of its group: the left side gets 2 and the right side
  // stays at 1, although no button follows.
  EXPECT_EQ(UltraFlat()->ButtonGroupFrameWidths(1, 0), TRect(2, 2, 1, 2));
  // The standard painter ignores the place in the group and gives 2 on all sides.
  EXPECT_EQ(Standard()->ButtonGroupFrameWidths(3, 1), TRect(2, 2, 2, 2));
  // Footer cells: frame, then 2 more for the text.
  EXPECT_EQ(Standard()->FooterCellContentBounds(TRect(0, 0, 30, 20)), TRect(1, 1, 29, 19));
  // The frame of 1 plus 2 for the text moves each edge in by 3. The base class has no frame, so
  // its result on the next line moves in by 2 only.
  EXPECT_EQ(Standard()->FooterCellTextBounds(TRect(0, 0, 30, 20)), TRect(3, 3, 27, 17));
  EXPECT_EQ(TcxCustomLookAndFeelPainter::Class()->FooterCellTextBounds(TRect(0, 0, 30, 20)), TRect(2, 2, 28, 18));
  EXPECT_EQ(CellTextBounds(TRect(0, 0, 10, 10)), TRect(2, 2, 8, 8));
  // Header bounds.
  EXPECT_EQ(Standard()->HeaderTextBounds(TRect(0, 0, 40, 20), TcxBorders{bLeft, bBottom}), TRect(1, 0, 40, 19));
  // A neighbour on the left and one above each push that edge out by one pixel, from 10 to 9,
  // because ultra flat headers do not draw a line there themselves. The standard painter below
  // ignores neighbours.
  EXPECT_EQ(UltraFlat()->HeaderContentBounds(TRect(10, 10, 40, 20), TcxNeighbors{nLeft, nTop}, cxBordersAll),
            TRect(9, 9, 40, 20));
  EXPECT_EQ(Standard()->HeaderContentBounds(TRect(10, 10, 40, 20), TcxNeighbors{nLeft}, cxBordersAll),
            TRect(10, 10, 40, 20));
  // Frame 1 and padding 2, both at top and bottom, make 6 + 13 = 19. Without a frame the base
  // class arrives at 4 + 13 = 17.
  EXPECT_EQ(Standard()->HeaderHeightForText(13), 2 * (1 + 2) + 13);
  EXPECT_EQ(TcxCustomLookAndFeelPainter::Class()->HeaderHeightForText(13), 17);
}

TEST_F(PainterTest, HeaderFrameSidesByNeighbours) {
  const struct {
    TcxNeighbors neighbors;
    TcxBorders ultraFlat;
  } cases[] = {
      {{}, cxBordersAll},
      {{nLeft}, {bTop, bRight, bBottom}},
      {{nLeft, nTop}, {bRight, bBottom}},
      {{nRight, nBottom}, cxBordersAll},
      {{nLeft, nTop, nRight, nBottom}, {bRight, bBottom}},
  };
  for (const auto& c : cases) {
    // Ultra flat leaves out the left or top side where a neighbour stands, since that neighbour
    // draws its own right or bottom side and the two share one line. Right and bottom are
    // therefore kept in every case.
    EXPECT_EQ(UltraFlat()->HeaderFrameSides(c.neighbors), c.ultraFlat);
    EXPECT_EQ(Office11()->HeaderFrameSides(c.neighbors), cxBordersAll);
    EXPECT_EQ(Standard()->HeaderFrameSides(c.neighbors), cxBordersAll);
  }
  EXPECT_EQ(UltraFlat()->FooterFrameSides(), (TcxBorders{bRight, bBottom}));
  EXPECT_EQ(Flat()->FooterFrameSides(), cxBordersAll);
}

TEST_F(PainterTest, HeaderWidthForTextAddsPaddingAndFrames) {
  TPaintTarget t(10, 10);
  TFont font{kStandalone};
  font.SetName("Tahoma");
  font.SetSize(8);
  // The font goes onto the canvas before measuring, so that text is the width in the same font
  // that HeaderWidthForText is given.
  t.canvas->ApplyFont(&font);
  Integer text = t.canvas->MeasureTextWidth("Quantity");
  // Padding takes 4, and each vertical border takes 1 more: both sides give 6, the left alone
  // gives 5, and the base class, which has no frame, stays at 4. Top and bottom borders add
  // nothing to the width.
  EXPECT_EQ(Standard()->HeaderWidthForText(t.canvas.get(), cxBordersAll, "Quantity", &font), text + 6);
  EXPECT_EQ(Standard()->HeaderWidthForText(t.canvas.get(), TcxBorders{bLeft}, "Quantity", &font), text + 5);
  EXPECT_EQ(TcxCustomLookAndFeelPainter::Class()->HeaderWidthForText(t.canvas.get(), cxBordersAll, "Quantity", &font),
            text + 4);
}

TEST_F(PainterTest, ScrollBarArrowDirections) {
  using P = TcxCustomLookAndFeelPainter;
  EXPECT_EQ(P::ScrollBarArrowDirection(false, sbpLineUp), adUp);
  EXPECT_EQ(P::ScrollBarArrowDirection(false, sbpLineDown), adDown);
  // The thumb has no arrow of its own. On a vertical bar it falls to the same answer as line down,
  // so callers should ask only for the line parts.
  EXPECT_EQ(P::ScrollBarArrowDirection(false, sbpThumb), adDown);
  EXPECT_EQ(P::ScrollBarArrowDirection(true, sbpLineUp), adLeft);
  EXPECT_EQ(P::ScrollBarArrowDirection(true, sbpLineDown), adRight);
}
