// The concrete painters: class answers, geometry and behaviour of the Tabs, Flat, button,
// Office11, Slanted and OneNote painters.
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeConsts.h"
#include "foundation/dxUxTheme.h"
#include "foundation/dxUxThemeScript.h"
#include "tests/pagecontrol/PCTestSupport.h"

using namespace korvan;

using namespace pctest;

namespace {

// Fixture for the painters that controls use in practice. Tests pick one by style id or look and
// feel, then ask it for its measures directly or paint the control into a bitmap and read single
// pixels.
class PaintersTest : public PCFixture {
 protected:
  // Builds a shown tab control under the given style. The form owns it; tests that make several in
  // a loop free each one themselves so that they do not pile up in the same place.
  TcxTabControl* MakeStyled(TcxPCStyleID style, std::vector<String> captions, Integer width = 400,
                            Integer height = 200) {
    auto* c = new TcxTabControl(Form());
    c->SetStyle(style);
    c->SetBounds(0, 0, width, height);
    c->SetParent(Form());
    for (const String& caption : captions) c->Tabs()->Add(caption);
    Form()->Show();
    Pump();
    return c;
  }
  // The cast is unchecked: it holds only while the control's painter derives from the standard
  // one, and the pointer goes stale when a style change replaces the painter.
  static TcxPCStandardPainter* Std(TcxCustomTabControl* c) { return static_cast<TcxPCStandardPainter*>(c->Painter()); }
};

TEST_F(PaintersTest, ClassAnswersOfEveryRegisteredPainter) {
  struct Row {
    TcxPCStyleID id;
    const char* name;
    TTabStyle standard;
    bool attached, multiSelect, buttonLike, allowRotate;
  };
  // Attachment to the page and button-like behaviour are opposites throughout the table, and
  // multiple selection goes with the buttons. OneNote is the one that refuses rotation.
  const Row rows[] = {
      {1, "Tabs", tsTabs, true, false, false, true},
      {2, "Buttons", tsButtons, false, true, true, true},
      {3, "FlatButtons", tsFlatButtons, false, true, true, true},
      {5, "ExtraFlat", tsTabs, true, false, false, true},
      {6, "UltraFlat", tsTabs, true, false, false, true},
      {7, "Flat", tsTabs, true, false, false, true},
      {8, "Office11", tsTabs, true, false, false, true},
      {9, "Slanted", tsTabs, true, false, false, true},
      {10, "OneNote", tsTabs, true, false, false, false},
  };
  TcxPCPaintersFactory* f = PaintersFactory();
  // Registration order, the test painter last.
  std::vector<TcxPCStyleID> order;
  for (Integer i = 0; i < f->Count(); ++i) order.push_back(f->Classes(i)->GetStyleID());
  // Drops the test painter, which is registered last. A class left registered by another test
  // would make the comparison below fail.
  order.pop_back();
  EXPECT_EQ(order, (std::vector<TcxPCStyleID>{1, 2, 3, 5, 6, 7, 8, 9, 10}));
  for (const Row& r : rows) {
    TcxPCPainterClass cls = f->GetPainterClass(r.id);
    // Stops the test on a missing class, since the lines below call through the pointer.
    ASSERT_NE(cls, nullptr) << r.id;
    EXPECT_EQ(cls->GetStyleName(), r.name);
    EXPECT_EQ(cls->GetStandardStyle(), r.standard) << r.name;
    EXPECT_EQ(cls->IsTabAttachedToPage(), r.attached) << r.name;
    EXPECT_EQ(cls->AllowMultiSelect(), r.multiSelect) << r.name;
    EXPECT_EQ(cls->IsButtonLikeTabs(), r.buttonLike) << r.name;
    EXPECT_EQ(cls->AllowRotate(), r.allowRotate) << r.name;
  }
}

TEST_F(PaintersTest, LookAndFeelChoosesThePainter) {
  // Style 0 leaves the choice to the look and feel, which each row then changes on the same
  // control.
  auto* c = MakeStyled(0, {"One", "Two"});
  struct Row {
    TcxLookAndFeelKind kind;
    bool native;
    TcxPCPainterClass expected;
  };
  const Row rows[] = {
      {lfStandard, false, TcxPCTabsPainter::Class()},
      {lfFlat, false, TcxPCFlatPainter::Class()},
      {lfUltraFlat, false, TcxPCUltraFlatPainter::Class()},
      {lfOffice11, false, TcxPCOffice11Painter::Class()},
  };
  for (const Row& r : rows) {
    c->LookAndFeel()->SetKind(r.kind);
    c->LookAndFeel()->SetNativeStyle(r.native);
    EXPECT_EQ(c->Painter()->PainterClass(), r.expected) << r.kind << " " << r.native;
    // The chosen painter is not written back as a style; otherwise the next row's change of kind
    // would no longer have an effect.
    EXPECT_EQ(c->Style(), 0);
  }
}

TEST_F(PaintersTest, GeometryTablePerPainter) {
  // Gaps are horizontal and vertical distances between tabs. The go button has two widths because
  // it is measured once with tabs on top and once with tabs on the left.
  struct Row {
    TcxPCStyleID id;
    TPoint gaps;
    Integer buttonHeight, arrowWidth, goWidth, goWidthVertical, closeWidth;
    Integer frameWidth;
    bool frameWithoutShowFrame;
    Integer minTabHeight;
  };
  const Row rows[] = {
      {1, TPoint(0, 0), 20, 20, 12, 13, 20, 2, true, 18},
      {2, TPoint(3, 3), 20, 20, 12, 13, 20, 2, false, 20},
      {3, TPoint(10, 3), 20, 20, 12, 13, 20, 2, false, 20},
      {7, TPoint(0, 0), 18, 18, 10, 11, 18, 1, true, 18},
      {8, TPoint(2, 4), 15, 15, 11, 11, 14, 1, false, 18},
      {9, TPoint(0, 0), 17, 17, 13, 13, 16, 1, false, 18},
  };
  for (const Row& r : rows) {
    auto* c = MakeStyled(r.id, {"One", "Two"});
    auto* p = Std(c);
    // The slanted painter's gaps depend on the slant settings and the tab height, so they have a
    // test of their own below.
    if (r.id != 9) {
      EXPECT_EQ(p->GetTabsDistance(), r.gaps) << r.id;
    }
    EXPECT_EQ(p->GetNavigatorButtonHeight(), r.buttonHeight) << r.id;
    EXPECT_EQ(p->GetNavigatorButtonWidth(nbTopLeft), r.arrowWidth) << r.id;
    EXPECT_EQ(p->GetNavigatorButtonWidth(nbBottomRight), r.arrowWidth) << r.id;
    EXPECT_EQ(p->GetNavigatorButtonWidth(nbGoDialog), r.goWidth) << r.id;
    EXPECT_EQ(p->GetNavigatorButtonWidth(nbClose), r.closeWidth) << r.id;
    EXPECT_EQ(p->GetFrameWidth(), r.frameWidth) << r.id;
    EXPECT_EQ(p->GetMinTabHeight(), r.minTabHeight) << r.id;
    // The option is off for all rows, so HasFrame answers true just for the painters that draw a
    // frame regardless: styles 1 and 7.
    EXPECT_FALSE(c->ShowFrame());
    EXPECT_EQ(p->HasFrame(), r.frameWithoutShowFrame) << r.id;
    // The page client rectangle lies inside the frame when one is drawn.
    TRect frame = p->GetPageFrameRect(), client = p->GetPageClientRect();
    // The client rectangle gives way to a frame only when one is drawn: 2 pixels for style 1, but
    // 0 for style 2, although its frame width is 2 as well.
    Integer inset = r.frameWithoutShowFrame ? r.frameWidth : 0;
    EXPECT_EQ(client.Left - frame.Left, inset) << r.id;
    EXPECT_EQ(frame.Right - client.Right, inset) << r.id;
    // Comes last because the other values in the row hold for tabs on top.
    c->SetTabPosition(tpLeft);
    EXPECT_EQ(p->GetNavigatorButtonWidth(nbGoDialog), r.goWidthVertical) << r.id;
    c->Free();
  }
}

TEST_F(PaintersTest, TabsPainterCorrectsTheMainTabBySide) {
  struct Row {
    TcxTabPosition position;
    TRect correction;
  };
  // The corrections are added to the rectangle's four sides, so negative values on the left and
  // top make it grow. The main tab grows by 2 on three sides and by 1 on the side towards the
  // page: the bottom for tpTop, the top for tpBottom, and so on.
  const Row rows[] = {
      {tpTop, TRect(-2, -2, 2, 1)},
      {tpBottom, TRect(-2, -1, 2, 2)},
      {tpLeft, TRect(-2, -2, 1, 2)},
      {tpRight, TRect(-1, -2, 2, 2)},
  };
  auto* c = MakeStyled(1, {"One", "Two", "Three"});
  // The middle tab is the main one, so it has neighbours on both sides to overlap.
  c->SetTabIndex(1);
  for (const Row& r : rows) {
    c->SetTabPosition(r.position);
    Pump();
    EXPECT_EQ(c->Painter()->GetTabRectCorrection(1), r.correction) << r.position;
    EXPECT_EQ(c->Painter()->GetTabRectCorrection(0), TRect()) << r.position;
    // The main tab overlaps its neighbour.
    TRect main = c->VisibleTabs(1)->FullRect(), left = c->VisibleTabs(0)->FullRect();
    TRect common;
    // The correction alone causes the overlap, since this painter's distance between tabs is 0.
    EXPECT_TRUE(IntersectRectsOrEmpty(common, main, left)) << r.position;
  }
}

TEST_F(PaintersTest, TabsOffsetsAndMarginsBySideCode) {
  // Side code 1 is a top tab with horizontal text, 10 a bottom one.
  struct Row {
    TcxTabPosition position;
    bool main;
    Integer text[4];
  };
  // Being the main tab adds 2 to the first offset and 3 to the last on both sides: 5 becomes 7,
  // and -1 becomes 2 on top while 0 becomes 3 at the bottom.
  const Row rows[] = {
      {tpTop, false, {5, 1, 5, -1}},
      {tpTop, true, {7, 1, 5, 2}},
      {tpBottom, false, {5, 1, 5, 0}},
      {tpBottom, true, {7, 1, 5, 3}},
  };
  auto* c = MakeStyled(1, {"One", "Two"});
  for (const Row& r : rows) {
    c->SetTabPosition(r.position);
    // The offsets are always asked for tab 0, so selecting tab 0 or tab 1 decides whether it is
    // measured as the main tab.
    c->SetTabIndex(r.main ? 0 : 1);
    Pump();
    Integer o[4];
    c->Painter()->GetTextOffsets(0, o);
    // Both arrays are copied into vectors because comparing arrays directly would compare
    // addresses, not the four numbers.
    EXPECT_EQ(std::vector<Integer>(o, o + 4), std::vector<Integer>(r.text, r.text + 4))
        << r.position << " " << r.main;
  }
  // The text area is the standard one less three (less two with Rotate).
  Integer zg = MeasureTextHeightInFont(c->Font(), "Zg");
  // The standard height is the text height plus 8. Less 3 that leaves 5 above the text height, and
  // with Rotate 6.
  EXPECT_EQ(Std(c)->GetTextAreaHeight(), zg + 8 - 3);
  c->SetRotate(true);
  EXPECT_EQ(Std(c)->GetTextAreaHeight(), zg + 8 - 2);
  // Button painters: margins 4, 4 without images, 3, 4 with them.
  c->SetStyle(2);
  Integer lead, trail;
  c->Painter()->GetContentMargins(0, lead, trail);
  EXPECT_EQ(lead, 4);
  EXPECT_EQ(trail, 4);
  auto* images = new TImageList(Form(), 16, 16);
  TBitmap bmp{kStandalone};
  bmp.SetSize(16, 16);
  images->Add(&bmp, nullptr);
  // Assigning the list is enough to change the leading margin from 4 to 3; the trailing one stays
  // at 4.
  c->SetImages(images);
  c->Painter()->GetContentMargins(0, lead, trail);
  EXPECT_EQ(lead, 3);
  EXPECT_EQ(trail, 4);
}

TEST_F(PaintersTest, SwitchingToButtonsRelaysOutWithButtonGaps) {
  auto* c = MakeStyled(1, {"One", "Two", "Three"});
  // Distance 0 less the 2 pixels by which the main tab 0 grows to the right, so the two rectangles
  // overlap by 2.
  EXPECT_EQ(c->VisibleTabs(1)->FullRect().Left - c->VisibleTabs(0)->FullRect().Right, 0 - 2);
  c->SetStyle(2);
  Pump();
  EXPECT_EQ(c->Painter()->PainterClass(), TcxPCButtonsPainter::Class());
  // Buttons keep their full gap of 3 next to the main tab too, so both distances are the same.
  EXPECT_EQ(c->VisibleTabs(1)->FullRect().Left - c->VisibleTabs(0)->FullRect().Right, 3);
  EXPECT_EQ(c->VisibleTabs(2)->FullRect().Left - c->VisibleTabs(1)->FullRect().Right, 3);
}

// Button styles separate pressing, tracking and selecting, which a tab style does in one step.
// Both button painters go through the same sequence.
TEST_F(PaintersTest, ButtonLikeTabsPressTrackAndMultiSelect) {
  for (TcxPCStyleID style : {2, 3}) {
    auto* c = MakeStyled(style, {"One", "Two", "Three", "Four"});
    c->SetTabIndex(0);
    HWND h = c->Handle();
    // Pressed on mouse down, selected on release over the same tab.
    S().MouseDown(h, TabPoint(c, 2));
    // While the mouse is down the tab merely looks active; the selection still stands at 0 and
    // changes on release.
    EXPECT_EQ(c->PressedTab(), 2) << style;
    EXPECT_EQ(c->TabIndex(), 0) << style;
    EXPECT_TRUE(c->Painter()->IsTabActiveLook(2)) << style;
    S().MouseUp(h, TabPoint(c, 2));
    EXPECT_EQ(c->PressedTab(), -1) << style;
    EXPECT_EQ(c->TabIndex(), 2) << style;
    // Released over another tab: nothing selected.
    S().MouseDown(h, TabPoint(c, 1));
    // The press began on tab 1 and ends on tab 3, so neither of them may be selected and the index
    // stays at 2.
    S().MoveMouse(h, TabPoint(c, 3));
    S().MouseUp(h, TabPoint(c, 3));
    EXPECT_EQ(c->TabIndex(), 2) << style;
    // Multi-selection: Ctrl+click toggles a tab once the mode is on.
    c->Tabs()->Tabs(3)->SetSelected(true);
    // One tab marked in addition to the main tab 2 does not start the mode; the second one does.
    EXPECT_FALSE(c->MultiSelectionMode()) << style;
    c->Tabs()->Tabs(0)->SetSelected(true);
    EXPECT_TRUE(c->MultiSelectionMode()) << style;
    // Ctrl stays down over both clicks, so the first marks tab 1 and the second unmarks it again.
    // The main tab does not move.
    S().KeyDown(VK_CONTROL);
    S().Click(h, TabPoint(c, 1));
    EXPECT_TRUE(c->Tabs()->Tabs(1)->Selected()) << style;
    S().Click(h, TabPoint(c, 1));
    EXPECT_FALSE(c->Tabs()->Tabs(1)->Selected()) << style;
    // Ctrl has to be up before the arrow keys below, or they would arrive as Ctrl combinations.
    S().KeyUp(VK_CONTROL);
    EXPECT_EQ(c->TabIndex(), 2) << style;
    // Keys move the tracking tab without changing the page; Enter selects it.
    c->SetFocus();
    Pump();
    S().PressKey(VK_RIGHT);
    // Tracking starts from the main tab: Right goes from 2 to 3, and two Lefts go back to 1. The
    // index stays at 2 until Enter takes over the tracked tab.
    EXPECT_EQ(c->TrackingTab(), 3) << style;
    EXPECT_EQ(c->TabIndex(), 2) << style;
    S().PressKey(VK_LEFT);
    S().PressKey(VK_LEFT);
    EXPECT_EQ(c->TrackingTab(), 1) << style;
    S().PressKey(VK_RETURN);
    EXPECT_EQ(c->TabIndex(), 1) << style;
    c->Free();
  }
}

TEST_F(PaintersTest, TheMainButtonIsCheckered) {
  auto* c = MakeStyled(2, {"One", "Two"});
  c->SetTabIndex(0);
  Pump();
  TBitmap bmp{kStandalone};
  bmp.SetSize(c->Width(), c->Height());
  c->PaintTo(bmp.Canvas()->Handle(), 0, 0);
  TRect main = c->VisibleTabs(0)->FullRect(), other = c->VisibleTabs(1)->FullRect();
  // Three pixels in from the top and left lies inside the button's edge and beside the caption, so
  // the pixels read are background.
  Integer y = main.Top + 3;
  // A checkered background changes colour from one pixel to the next, so two neighbours differ on
  // the main button and match on the other.
  EXPECT_NE(bmp.Canvas()->Pixels(main.Left + 3, y), bmp.Canvas()->Pixels(main.Left + 4, y));
  EXPECT_EQ(bmp.Canvas()->Pixels(other.Left + 3, y), bmp.Canvas()->Pixels(other.Left + 4, y));
}

TEST_F(PaintersTest, FlatButtonsGrooveBetweenNeighboursOfARowOnly) {
  auto* c = MakeStyled(3, {"One", "Two", "Three"});
  auto* p = static_cast<TcxPCFlatButtonsPainter*>(c->Painter());
  // The gap belongs to the tab on its left and starts at that tab's right edge. Its 10 pixels are
  // this style's horizontal tab distance.
  TRect gap = p->GetSeparatorGap(0);
  EXPECT_EQ(gap.Left, c->VisibleTabs(0)->FullRect().Right);
  EXPECT_EQ(gap.Width(), 10);
  // The last tab has no neighbour to its right, so there is nothing to separate and the rectangle
  // is empty.
  EXPECT_TRUE(p->GetSeparatorGap(2).IsEmpty());
  TBitmap bmp{kStandalone};
  bmp.SetSize(c->Width(), c->Height());
  c->PaintTo(bmp.Canvas()->Handle(), 0, 0);
  Integer y = (gap.Top + gap.Bottom) / 2;
  // The groove is two pixels wide in the middle of the gap of 10: shadow at offset 4 and highlight
  // at 5. At offset 1 the control's own colour shows.
  EXPECT_EQ(bmp.Canvas()->Pixels(gap.Left + 4, y), ColorToRGB(clBtnShadow));
  EXPECT_EQ(bmp.Canvas()->Pixels(gap.Left + 5, y), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(bmp.Canvas()->Pixels(gap.Left + 1, y), ColorToRGB(c->Color()));
}

TEST_F(PaintersTest, Office11GradientsFollowTheOptions) {
  struct Row {
    TcxPCOptions options;
    bool pageGradient, tabGradient;
  };
  // pcoGradient alone decides about the tabs. The page needs both options: pcoGradientClientArea
  // without pcoGradient changes nothing.
  const Row rows[] = {
      {{pcoGradient, pcoGradientClientArea}, true, true},
      {{pcoGradient}, false, true},
      {{pcoGradientClientArea}, false, false},
      {{}, false, false},
  };
  auto* c = MakeStyled(8, {"One", "Two", "Three"}, 300, 200);
  c->SetTabIndex(1);
  const TcxPCOffice11Colors& colors = cxPCOffice11Colors();
  // An even mix of the two background colours, which the page shows as a plain fill whenever it
  // has no gradient.
  TColor blend = TColor(ColorToRGB(MixColorsByPercent(colors.BackgroundLight, colors.BackgroundDark, 50)));
  for (const Row& r : rows) {
    c->SetOptions(r.options);
    Pump();
    // A gradient is spread over the whole page, so a new size changes pixels all over it and the
    // control must be repainted completely. A plain fill does not need that.
    EXPECT_EQ(c->Painter()->NeedsRedrawOnResize(), r.pageGradient);
    TBitmap bmp{kStandalone};
    bmp.SetSize(c->Width(), c->Height());
    c->PaintTo(bmp.Canvas()->Handle(), 0, 0);
    TRect page = c->Painter()->GetPageClientRect();
    // Both samples share one column, so a difference between them comes from the vertical gradient
    // and not from the position across the page.
    TColor top = bmp.Canvas()->Pixels(page.Left + 5, page.Top + 1);
    TColor bottom = bmp.Canvas()->Pixels(page.Left + 5, page.Bottom - 2);
    EXPECT_EQ(top != bottom, r.pageGradient);
    if (!r.pageGradient) {
      EXPECT_EQ(top, blend);
    }
    TRect main = c->VisibleTabs(1)->FullRect();
    TColor mainTop = bmp.Canvas()->Pixels(main.Left + 3, main.Top + 2);
    TColor mainBottom = bmp.Canvas()->Pixels(main.Left + 3, main.Bottom - 2);
    // Sampled in the same way on the main tab, near its left edge and so beside the caption.
    EXPECT_EQ(mainTop != mainBottom, r.tabGradient);
  }
}

TEST_F(PaintersTest, Office11ColoursFollowTheSchemeAndThePalette) {
  cxPCCopyOffice11Colors(0);
  // Taken as a copy, not as a reference, so it keeps these values while the shared colours change
  // below.
  TcxPCOffice11Colors system = cxPCOffice11Colors();
  // Scheme numbers outside the table, on either side, fall back to the colours of scheme 0.
  for (Integer outside : {-1, 4, 255}) {
    cxPCCopyOffice11Colors(outside);
    EXPECT_EQ(cxPCOffice11Colors().Border, system.Border) << outside;
    EXPECT_EQ(cxPCOffice11Colors().BackgroundLight, system.BackgroundLight) << outside;
  }
  cxPCCopyOffice11Colors(1);
  EXPECT_NE(cxPCOffice11Colors().Border, system.Border);
  // A system colour change refreshes the cached colours.
  int index = COLOR_BTNSHADOW;
  COLORREF color = RGB(10, 200, 30);
  SetSysColors(1, &index, &color);
  PaletteListener()->BroadcastChange();
  // The refresh takes the border from the new system shadow colour, even though scheme 1 was
  // loaded just before.
  EXPECT_EQ(cxPCOffice11Colors().Border, TColor(RGB(10, 200, 30)));
  // Resetting is not enough by itself: the cached colours change with the broadcast that follows,
  // and other tests share them.
  ResetSysColors();
  PaletteListener()->BroadcastChange();
  EXPECT_EQ(cxPCOffice11Colors().Border, system.Border);
}

TEST_F(PaintersTest, SlantSizesGapsMarginsAndMinimumWidths) {
  auto* c = MakeStyled(9, {"One", "Two", "Three"});
  auto* p = static_cast<TcxPCSlantedPainter*>(c->Painter());
  Integer h = p->GetTabNormalHeight();
  struct Row {
    TcxTabSlantKind kind;
    TcxTabSlantPositions positions;
    Integer slant, tabGap, leading, trailing, slantMin;
  };
  // With a tab height h of 18 the slant is 17. One slanted side moves the tabs together by 17 / 2
  // = 8 and needs at least 17 - 2 + 8 = 23 pixels; two sides give 2 * 8 = 16, not 17, and 34 - 4 +
  // 8 = 38. Cut corners do not overlap: their gap stays at 1.
  const Row rows[] = {
      {skSlant, {}, h - 1, 1, 3, 3, 8},
      {skSlant, {spLeft}, h - 1, -((h - 1) / 2), h - 1, 3, (h - 1) - 2 + 8},
      {skSlant, {spLeft, spRight}, h - 1, -((h - 1) / 2) * 2, h - 1, h - 1, (h - 1) * 2 - 4 + 8},
      {skCutCorner, {spLeft}, 6, 1, 6, 3, 6 + 1 + 4},
      {skCutCorner, {spLeft, spRight}, 6, 1, 6, 6, 12 + 0 + 4},
  };
  for (const Row& r : rows) {
    c->TabSlants()->SetKind(r.kind);
    c->TabSlants()->SetPositions(r.positions);
    Pump();
    EXPECT_EQ(p->SlantSize(), r.slant) << r.kind << " " << r.positions.Count();
    EXPECT_EQ(p->GetTabsDistance(), TPoint(r.tabGap, -3)) << r.kind << " " << r.positions.Count();
    Integer lead, trail;
    // A slanted side takes the slant size as its margin, and a straight one keeps 3, so the
    // caption stays clear of the slope.
    p->GetContentMargins(0, lead, trail);
    EXPECT_EQ(lead, r.leading) << r.kind << " " << r.positions.Count();
    EXPECT_EQ(trail, r.trailing) << r.kind << " " << r.positions.Count();
    EXPECT_EQ(p->GetSlantMinTabWidth(), r.slantMin) << r.kind << " " << r.positions.Count();
  }
  // A cut corner stays 6 pixels whatever the tab height.
  c->SetTabHeight(40);
  Pump();
  EXPECT_EQ(p->SlantSize(), 6);
  // With Rotate no side is slanted and there is no slant minimum.
  c->TabSlants()->SetKind(skSlant);
  c->SetRotate(true);
  Pump();
  EXPECT_EQ(p->GetSlantMinTabWidth(), 0);
  // The positions still name both sides from the last row, so it is the rotation that empties the
  // set.
  EXPECT_EQ(p->GetSlantedSides().Count(), 0u);
}

TEST_F(PaintersTest, SlantedTabsHitTestByOutlineAndTheMainTabWinsTheOverlap) {
  auto* c = MakeStyled(9, {"First", "Second", "Third"});
  c->TabSlants()->SetPositions({spLeft, spRight});
  // The middle tab is the main one and overlaps a neighbour on each side.
  c->SetTabIndex(1);
  Pump();
  auto* p = static_cast<TcxPCSlantedPainter*>(c->Painter());
  TRect t0 = c->VisibleTabs(0)->FullRect(), t1 = c->VisibleTabs(1)->FullRect();
  // Neighbours overlap by the slant size (rounded down to even).
  ASSERT_LT(t1.Left, t0.Right);
  // The slant is halved with integer division and then doubled, so an odd size loses one: 17 gives
  // an overlap of 16.
  EXPECT_EQ(t0.Right - t1.Left, p->SlantSize() / 2 * 2);
  // In the overlap, near the page edge, both outlines hold the point: the main tab wins.
  TPoint overlap((t1.Left + t0.Right) / 2, t0.Bottom - 2);
  // The painter's own test already settles the overlap: it denies the point for tab 0, so the
  // control finds tab 1 there whichever tab it asks first.
  EXPECT_FALSE(p->IsPointInTab(0, overlap));
  EXPECT_TRUE(p->IsPointInTab(1, overlap));
  EXPECT_EQ(c->GetTabIndexAtPoint(overlap), 1);
  S().Click(c->Handle(), POINT{overlap.X, overlap.Y});
  EXPECT_EQ(c->TabIndex(), 1);
  // The outer corner of a slanted side lies outside the tab.
  TRect t2 = c->VisibleTabs(2)->FullRect();
  // Two pixels in from the right and one down from the top is inside the tab's rectangle but
  // beyond its sloping side. A test against the rectangle alone would wrongly count it.
  TPoint corner(t2.Right - 2, t2.Top + 1);
  EXPECT_FALSE(p->IsPointInTab(2, corner));
  TPoint middle = Center(t2);
  EXPECT_TRUE(p->IsPointInTab(2, middle));
  S().Click(c->Handle(), POINT{middle.X, middle.Y});
  EXPECT_EQ(c->TabIndex(), 2);
}

TEST_F(PaintersTest, OneNoteRefusesRotation) {
  auto* c = MakeStyled(1, {"One", "Two"});
  // Rotation is turned on under a painter that allows it, so the change of style has something to
  // switch off. Asking for it afterwards is an error instead.
  c->SetRotate(true);
  c->SetStyle(10);
  EXPECT_EQ(c->Painter()->PainterClass(), TcxPCOneNotePainter::Class());
  EXPECT_FALSE(c->Rotate());
  try {
    c->SetRotate(true);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "OneNote style does not support rotation of tabs");
  }
  EXPECT_FALSE(c->Rotate());
  auto* p = static_cast<TcxPCOneNotePainter*>(c->Painter());
  // The slant follows the tab height: for a height of 18 it is 20, which makes the distance 5 - 20
  // = -15 and the minimum width 24.
  EXPECT_EQ(p->SlantSize(), p->GetTabNormalHeight() + 2);
  EXPECT_EQ(p->GetTabsDistance(), TPoint(5 - p->SlantSize(), -3));
  EXPECT_EQ(p->GetMinTabWidth(0), p->SlantSize() + 4);
  EXPECT_EQ(c->VisibleTabs(0)->FullRect().Left, 4);
}

// Adds a scripted theme library that logs each drawing call, so a test can check which theme parts
// and states a painter asked for as well as the resulting pixels.
class NativeTabsTest : public PaintersTest {
 protected:
  // The library is taken out before the base class tears down and before the member itself is
  // destroyed, so nothing can call into it afterwards.
  void TearDown() override {
    InstallThemeLibrary(nullptr);
    PaintersTest::TearDown();
  }
  // The theme's background calls of one paint, "part state" per call on the tab class.
  std::vector<String> TabCalls(TcxCustomTabControl* c) {
    // Emptying the log first drops the calls of earlier paints and of the set-up, so the result
    // holds the calls of this one paint in their order.
    lib.Log.clear();
    TBitmap bmp{kStandalone};
    bmp.SetSize(c->Width(), c->Height());
    c->PaintTo(bmp.Canvas()->Handle(), 0, 0);
    std::vector<String> calls;
    // Keeps the lines that begin with the prefix and cuts off its 15 characters, which turns
    // "Background TAB 5 3" into "5 3".
    for (const String& line : lib.Log)
      if (line.rfind("Background TAB ", 0) == 0) calls.push_back(line.substr(15));
    return calls;
  }
  // Held by the fixture and not by a test, so it outlives the controls made in the test body and
  // is still there for TearDown.
  TdxScriptedThemeLibrary lib;
};

TEST_F(NativeTabsTest, ThemeCallsPerTabPartAndState) {
  InstallThemeLibrary(&lib);
  auto* c = MakeStyled(0, {"First", "Second", "Third", "Fourth"});
  c->LookAndFeel()->SetNativeStyle(true);
  c->Tabs()->Tabs(3)->SetEnabled(false);
  c->SetTabIndex(1);
  Pump();
  ASSERT_EQ(c->Painter()->PainterClass(), TcxPCTabsPainter::Class());
  // Without native painting the log would be empty and the comparisons below would fail for a
  // misleading reason.
  ASSERT_TRUE(c->Painter()->IsNativePainting());
  // The pane first, then the main tab, then the others in order: the first tab takes the
  // left-edge part, the last the right-edge part, a disabled tab the disabled state.
  EXPECT_EQ(TabCalls(c), (std::vector<String>{"9 0", "5 3", "2 1", "1 1", "3 4"}));
  // A main first tab takes the top left-edge part; the last tab as the main tab is a plain
  // top item.
  c->SetTabIndex(0);
  Pump();
  EXPECT_EQ(TabCalls(c), (std::vector<String>{"9 0", "6 3", "1 1", "1 1", "3 4"}));
  // The tab is enabled before it is selected, so the last list shows it as an ordinary main tab
  // with no disabled state left over.
  c->Tabs()->Tabs(3)->SetEnabled(true);
  c->SetTabIndex(3);
  Pump();
  // With tab 3 as the main tab no right-edge part appears: "5 3" stands for it, and the tabs
  // before it follow as "2 1", "1 1", "1 1".
  EXPECT_EQ(TabCalls(c), (std::vector<String>{"9 0", "5 3", "2 1", "1 1", "1 1"}));
  // The page client rectangle lies inside the pane's content margins.
  TRect frame = c->Painter()->GetPageFrameRect(), client = c->Painter()->GetPageClientRect();
  EXPECT_EQ(client, TRect(frame.Left + 2, frame.Top + 2, frame.Right - 2, frame.Bottom - 2));
  // The themed height differs from the 20 of classic drawing, so it also shows which way of
  // drawing is in use.
  EXPECT_EQ(Std(c)->GetNavigatorButtonHeight(), 17);
}

TEST_F(NativeTabsTest, ThemedNavigatorButtonsAndTheMainTabsShift) {
  lib.SetPartSize("SCROLLBAR", SBP_ARROWBTN, ABS_DOWNNORMAL, TSize(15, 15));
  InstallThemeLibrary(&lib);
  // Four long captions do not fit into 200 pixels, so the arrows appear beside the two buttons
  // asked for by the options.
  auto* c = MakeStyled(1, {"First tab", "Second tab", "Third tab", "Fourth tab"}, 200, 150);
  c->LookAndFeel()->SetNativeStyle(true);
  c->SetOptions({pcoGoDialog, pcoCloseButton});
  Pump();
  ASSERT_TRUE(c->Painter()->IsNativePainting());
  // The width comes from the part size set in the scripted theme, not from the 12 pixels of the
  // classic button.
  EXPECT_EQ(Std(c)->GetNavigatorButtonWidth(nbGoDialog), 15);
  lib.Log.clear();
  TBitmap bmp{kStandalone};
  bmp.SetSize(c->Width(), c->Height());
  c->PaintTo(bmp.Canvas()->Handle(), 0, 0);
  std::vector<String> buttons;
  // Tabs and the pane are logged too, so only the scrollbar and window backgrounds are kept, in
  // the order in which they were painted.
  for (const String& line : lib.Log)
    if (line.rfind("Background SCROLLBAR", 0) == 0 || line.rfind("Background WINDOW", 0) == 0) buttons.push_back(line);
  // The first arrow is disabled at the start of the strip.
  EXPECT_EQ(buttons, (std::vector<String>{"Background SCROLLBAR 1 5", "Background SCROLLBAR 1 12",
                                          "Background SCROLLBAR 1 13", "Background WINDOW 19 1"}));
  // Bottom tabs: the main tab's caption one pixel lower than the classic offsets.
  c->SetTabPosition(tpBottom);
  c->SetTabIndex(0);
  Pump();
  Integer o[4];
  c->Painter()->GetTextOffsets(0, o);
  // Compared with the classic 7, 1, 5, 3 the upper offset gains a pixel and the lower one loses
  // it: the caption moves down and its area keeps its height.
  EXPECT_EQ(std::vector<Integer>(o, o + 4), (std::vector<Integer>{7, 2, 5, 2}));
}

TEST_F(NativeTabsTest, TabBitmapsTurnForTheOtherSides) {
  InstallThemeLibrary(&lib);
  auto* c = MakeStyled(1, {"First", "Second"}, 300, 200);
  c->LookAndFeel()->SetNativeStyle(true);
  Pump();
  ASSERT_TRUE(c->Painter()->IsNativePainting());
  c->SetOptions({pcoGoDialog, pcoCloseButton});
  TBitmap sheet{kStandalone};
  // Room for four pictures side by side; 310 for a control 300 wide leaves a strip of 10 between
  // them.
  sheet.SetSize(4 * 310, 210);
  // The scripted theme fills a tab part with a plain colour: after turning, the part covers
  // the whole tab on every side (width and height exchanged on the vertical strips).
  for (TcxTabPosition position : {tpTop, tpBottom, tpLeft, tpRight}) {
    c->SetTabPosition(position);
    // Tab 0 is the main one, so tab 1 is the last ordinary tab and has to take the right-edge part
    // on every side.
    c->SetTabIndex(0);
    Pump();
    TBitmap bmp{kStandalone};
    bmp.SetSize(c->Width(), c->Height());
    c->PaintTo(bmp.Canvas()->Handle(), 0, 0);
    sheet.Canvas()->Draw(Integer(position) * 310, 0, &bmp);
    TRect r = c->VisibleTabs(1)->FullRect();
    Integer part, state;
    c->Painter()->GetThemeTabPart(1, part, state);
    EXPECT_EQ(part, TABP_TABITEMRIGHTEDGE);
    // The scripted colour depends on class, part and state, so a matching pixel confirms that the
    // right part was painted in the right state.
    TColor item = TColor(TdxScriptedThemeLibrary::BackgroundColor("TAB", part, state));
    // Beside the caption, two pixels in from the tab's outer edge.
    TPoint m = Center(r);
    // Right and Bottom lie one past the last pixel, so two pixels in from there is -3 while from
    // Left and Top it is +2. A bitmap turned without exchanging width and height would leave such
    // an outer point uncovered.
    TPoint outer = position == tpTop      ? TPoint(m.X, r.Top + 2)
                   : position == tpBottom ? TPoint(m.X, r.Bottom - 3)
                   : position == tpLeft   ? TPoint(r.Left + 2, m.Y)
                                          : TPoint(r.Right - 3, m.Y);
    EXPECT_EQ(bmp.Canvas()->Pixels(outer.X, outer.Y), TColor(ColorToRGB(item))) << position;
  }
  // Saves the four pictures in one image for looking at; no check depends on it.
  sheet.SaveToPngFile(testing_support::SheetPath("pc_native.png"));
}

TEST_F(NativeTabsTest, AClassThatDoesNotOpenFallsBackToClassicDrawing) {
  // The class is marked as failing before the library is installed, so the painter never gets to
  // open it.
  lib.FailingClasses.insert("TAB");
  InstallThemeLibrary(&lib);
  auto* c = MakeStyled(1, {"First", "Second"});
  c->LookAndFeel()->SetNativeStyle(true);
  Pump();
  // Native style is still switched on in the look and feel; it is the painter that gives it up.
  // The log stays free of tab calls, and the buttons return to their classic height of 20.
  EXPECT_FALSE(c->Painter()->IsNativePainting());
  EXPECT_TRUE(TabCalls(c).empty());
  EXPECT_EQ(Std(c)->GetNavigatorButtonHeight(), 20);
  // Classic drawing: the page frame's outer highlight line.
  TBitmap bmp{kStandalone};
  bmp.SetSize(c->Width(), c->Height());
  c->PaintTo(bmp.Canvas()->Handle(), 0, 0);
  TRect frame = c->Painter()->GetPageFrameRect();
  // The sample lies on the frame's left edge, ten pixels above the bottom, and so well away from
  // the tabs on top and from the corner.
  EXPECT_EQ(bmp.Canvas()->Pixels(frame.Left, frame.Bottom - 10), ColorToRGB(clBtnHighlight));
}

}  // namespace
