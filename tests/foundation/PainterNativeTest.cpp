// The native-style painter against the scripted theme engine: parts and states it draws,
// metrics and colours it takes from the theme, and the standard look it falls back to when a
// theme class is not available.
#include "foundation/dxThemeConsts.h"
#include "tests/foundation/PainterTestUtil.h"

using namespace korvan;

using namespace paintertest;

namespace {

// Drives the native-style painter and compares what the scripted engine logged with expected
// entries, while pixels read back from the paint target show where and in which colour a part
// landed. Bg builds one such entry, for instance Background BUTTON 1 5 for class, part and state,
// and LogOf picks the entries of one kind. The log grows from call to call, so tests clear it
// before a step they check alone. Several fallbacks are checked against the same element painted
// by the standard painter.
String Bg(const char* cls, int part, int state) {
  return String("Background ") + cls + " " + std::to_string(part) + " " + std::to_string(state);
}

}  // namespace

TEST_F(ThemedPainterTest, ButtonsUseThePushButtonStateTable) {
  // Normal, hot, pressed and disabled take the ids 1 to 4 in turn, and the default state comes
  // after them as 5.
  const struct {
    TcxButtonState state;
    int id;
  } cases[] = {{cxbsDefault, 5}, {cxbsNormal, 1}, {cxbsHot, 2}, {cxbsPressed, 3}, {cxbsDisabled, 4}};
  for (const auto& c : cases) {
    engine.Log.clear();
    TPaintTarget t(60, 24);
    // Frame, colour and text colour arguments are not used by themed buttons.
    Native()->PaintButton(t.canvas.get(), TRect(0, 0, 60, 24), "OK", c.state, false, clRed, clRed);
    // Comparing the whole vector also proves that a button is drawn with a single background part.
    EXPECT_EQ(LogOf("Background"), std::vector<String>{Bg("BUTTON", 1, c.id)}) << c.state;
    EXPECT_EQ(LogOf("Text"), std::vector<String>{"Text BUTTON 1 " + std::to_string(c.id) + " OK"}) << c.state;
    EXPECT_EQ(t.Px(0, 0), PartColor("Button", 1, c.id)) << c.state;
  }
}

TEST_F(ThemedPainterTest, PartsAndStatesOfTheOtherElements) {
  TPaintTarget t(40, 40);
  TcxCanvas* c = t.canvas.get();
  const TRect r(0, 0, 20, 20);
  // The expected ids combine several properties. Checked boxes and radio buttons come four after
  // unchecked ones: hot is 2, so a checked hot box is 4 + 2 = 6, and a pressed checked radio
  // button is 4 + 3 = 7. A group button instead picks the part, 7 when collapsed and 6 when
  // expanded. The closures paint over one another on a single canvas, which does not matter
  // because only the log is compared.
  const struct {
    const char* what;
    std::function<void()> paint;
    String expected;
  } cases[] = {
      {"checked hot check box", [&] { Native()->PaintCheckBox(c, r, cxbsHot, true); }, Bg("BUTTON", 3, 6)},
      {"unchecked disabled check mark", [&] { Native()->PaintCheckMark(c, r, cxbsDisabled, false, clRed); },
       Bg("BUTTON", 3, 4)},
      {"checked pressed radio", [&] { Native()->PaintRadioButton(c, 0, 0, cxbsPressed, true, false, clDefault); },
       Bg("BUTTON", 2, 7)},
      {"expanded tree button", [&] { Native()->PaintExpandButton(c, r, true); }, Bg("TREEVIEW", 2, 2)},
      {"collapsed group button, hot", [&] { Native()->PaintGroupExpandButton(c, r, false, cxbsHot); },
       Bg("EXPLORERBAR", 7, 2)},
      {"expanded group button, disabled", [&] { Native()->PaintGroupExpandButton(c, r, true, cxbsDisabled); },
       Bg("EXPLORERBAR", 6, 1)},
      {"pressed close button", [&] { Native()->PaintFilterCloseButton(c, r, cxbsPressed); }, Bg("WINDOW", 19, 3)},
      {"hot drop-down button", [&] { Native()->PaintFilterDropDownButton(c, r, cxbsHot, true); },
       Bg("COMBOBOX", 1, 2)},
      {"normal navigator button", [&] { Native()->PaintNavigatorButton(c, r, cxbsNormal); }, Bg("TOOLBAR", 1, 2)},
      {"hot navigator button", [&] { Native()->PaintNavigatorButton(c, r, cxbsHot); }, Bg("TOOLBAR", 1, 5)},
      {"disabled header", [&] {
         // The disabled state has no id of its own for a header: it maps to 1, the id of a normal
         // one.
         Native()->PaintHeader(c, r, r, {}, cxBordersAll, cxbsDisabled, taLeftJustify, vaTop, false, false, "", nullptr,
                               clBlack, clBtnFace);
       }, Bg("HEADER", 1, 1)},
      {"hot arrow button left", [&] { Native()->PaintArrowButton(c, r, cxbsHot, adLeft, false); },
       Bg("SCROLLBAR", 1, 10)},
      {"disabled down arrow of a bar", [&] { Native()->PaintScrollBarPart(c, false, r, sbpLineDown, cxbsDisabled); },
       Bg("SCROLLBAR", 1, 8)},
      {"pressed page after the thumb, horizontal",
       [&] { Native()->PaintScrollBarPart(c, true, r, sbpPageDown, cxbsPressed); }, Bg("SCROLLBAR", 5, 3)},
      {"hot page before the thumb, vertical", [&] { Native()->PaintScrollBarPart(c, false, r, sbpPageUp, cxbsHot); },
       Bg("SCROLLBAR", 6, 2)},
      {"size grip", [&] { Native()->PaintSizeGrip(c, r, clNone); }, Bg("SCROLLBAR", 10, 1)},
      {"footer cell", [&] {
         Native()->PaintFooterCell(c, r, taLeftJustify, vaTop, false, "", nullptr, clBlack, clBtnFace);
       }, Bg("TRACKBAR", 1, 1)},
  };
  for (const auto& k : cases) {
    engine.Log.clear();
    k.paint();
    EXPECT_EQ(LogOf("Background"), std::vector<String>{k.expected}) << k.what;
  }
  // A disabled thumb is drawn (disabled), with its gripper.
  engine.Log.clear();
  // The order in the vector matters, since a gripper drawn first would be covered by the thumb. It
  // is logged with state 0 while the thumb carries 4 for disabled.
  Native()->PaintScrollBarPart(c, false, r, sbpThumb, cxbsDisabled);
  EXPECT_EQ(LogOf("Background"), (std::vector<String>{Bg("SCROLLBAR", 3, 4), Bg("SCROLLBAR", 9, 0)}));
}

TEST_F(ThemedPainterTest, ArrowButtonStateIds) {
  using P = TcxWinXPLookAndFeelPainter;
  // Each direction owns a block of four ids, in the order up, down, left, right, and the button
  // state gives the place in the block: 1 normal, 2 hot, 3 pressed, 4 disabled. So a hot left
  // arrow is 2 * 4 + 2 = 10 and a disabled right one 3 * 4 + 4 = 16. The default state shares the
  // id of the normal one.
  EXPECT_EQ(P::ArrowButtonStateId(adUp, cxbsDefault), 1);
  EXPECT_EQ(P::ArrowButtonStateId(adUp, cxbsNormal), 1);
  EXPECT_EQ(P::ArrowButtonStateId(adDown, cxbsPressed), 7);
  EXPECT_EQ(P::ArrowButtonStateId(adLeft, cxbsHot), 10);
  EXPECT_EQ(P::ArrowButtonStateId(adRight, cxbsDisabled), 16);
}

TEST_F(ThemedPainterTest, LastHeaderUsesTheRightItemOnlyWhenNormalUnderTheFirstSchemes) {
  ASSERT_EQ(Office11SchemeIndex(), 1);
  // A last header takes part 3 when normal or disabled, both with state 1, while hot and pressed
  // ones go back to part 1 with their own ids 2 and 3.
  const struct {
    TcxButtonState state;
    bool isLast;
    int part, stateId;
  } cases[] = {{cxbsNormal, true, 3, 1}, {cxbsDisabled, true, 3, 1}, {cxbsHot, true, 1, 2},
               {cxbsPressed, true, 1, 3}, {cxbsNormal, false, 1, 1}};
  for (const auto& c : cases) {
    engine.Log.clear();
    TPaintTarget t(40, 20);
    Native()->PaintHeader(t.canvas.get(), TRect(0, 0, 40, 20), TRect(2, 2, 38, 18), {}, cxBordersAll, c.state,
                          taLeftJustify, vaTop, false, false, "Name", nullptr, clBlack, clBtnFace, nullptr, c.isLast);
    EXPECT_EQ(LogOf("Background"), std::vector<String>{Bg("HEADER", c.part, c.stateId)}) << c.state << c.isLast;
  }
  // Under the third scheme the plain item is used.
  engine.ColorName = "Metallic";
  // The rebuild picks up the new colour name, and the assertion makes sure that scheme 3 is in
  // force before a last, normal header is painted again.
  RebuildOffice11Colors();
  ASSERT_EQ(Office11SchemeIndex(), 3);
  engine.Log.clear();
  TPaintTarget t(40, 20);
  Native()->PaintHeader(t.canvas.get(), TRect(0, 0, 40, 20), TRect(2, 2, 38, 18), {}, cxBordersAll, cxbsNormal,
                        taLeftJustify, vaTop, false, false, "", nullptr, clBlack, clBtnFace, nullptr, true);
  EXPECT_EQ(LogOf("Background"), std::vector<String>{Bg("HEADER", 1, 1)});
}

TEST_F(ThemedPainterTest, PressedHeaderTextMovesByOnePixel) {
  TFont font{kStandalone};
  TPaintTarget normal(60, 20), pressed(60, 20);
  const TRect r(0, 0, 60, 20);
  Native()->PaintHeader(normal.canvas.get(), r, r, {}, cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false, false,
                        "Wx", &font, clBlack, clBtnFace);
  Native()->PaintHeader(pressed.canvas.get(), r, r, {}, cxBordersAll, cxbsPressed, taLeftJustify, vaTop, false, false,
                        "Wx", &font, clBlack, clBtnFace);
  // Ink is whatever differs from the given background. Each state fills the header with its own
  // colour, so the pressed target is measured against state 3; with the colour of state 1 the
  // whole header would count as ink.
  TRect a = normal.InkBounds(PartColor("Header", 1, 1)), b = pressed.InkBounds(PartColor("Header", 1, 3));
  ASSERT_FALSE(a.IsEmpty());
  EXPECT_EQ(b, ShiftedRect(a, 1, 1));
}

TEST_F(ThemedPainterTest, MetricsAndColoursComeFromTheTheme) {
  engine.ContentMargins = TRect(3, 4, 5, 6);
  engine.SetPartSize("TreeView", 2, 2, TSize(9, 9));
  engine.SetPartSize("ExplorerBar", 7, 1, TSize(20, 18));
  engine.SetPartSize("Button", 2, 1, TSize(14, 15));
  engine.SetPartSize("Button", 3, 5, TSize(12, 11));
  engine.SetPartSize("Window", 19, 1, TSize(10, 9));
  engine.SetColor("ComboBox", 1, 1, TMT_BORDERCOLOR, 0x123456);
  engine.SetColor("Button", 1, 2, 204, 0x00AA00);
  engine.SetColor("Button", 1, 4, TMT_TEXTCOLOR, 0x0000AA);
  const TcxWinXPLookAndFeelPainter* p = TcxWinXPLookAndFeelPainter::Class();
  EXPECT_EQ(p->ButtonFrameWidth(cxbsNormal), 3);
  // The mean of the left and top margins, cut to 3 by integer division.
  EXPECT_EQ(p->HeaderFrameWidth(), (3 + 4) / 2);
  EXPECT_EQ(p->HeaderSectionFrameWidth(cxbsPressed), 3);
  EXPECT_EQ(p->FooterCellFrameWidth(), 3);
  EXPECT_EQ(p->ControlBorderWidth(), 1);
  EXPECT_EQ(p->CheckFrameWidth(), 0);
  EXPECT_EQ(p->ButtonGroupFrameWidths(3, 1), TRect(3, 4, 5, 6));
  // Each side moves in by its own margin: 0 + 3, 0 + 4, 50 - 5 and 30 - 6.
  EXPECT_EQ(p->ButtonFocusBounds(nullptr, TRect(0, 0, 50, 30)), TRect(3, 4, 45, 24));
  EXPECT_EQ(p->ExpandButtonExtent(), 9);
  EXPECT_EQ(p->SmallExpandButtonExtent(), 9);
  EXPECT_EQ(p->GroupExpandButtonExtent(), 20);
  EXPECT_EQ(p->RadioButtonExtent(), TSize(14, 15));
  EXPECT_EQ(p->CheckBoxExtent(), TSize(12, 11));
  EXPECT_EQ(p->FilterActivateButtonExtent(), TPoint(12, 11));
  // The theme gives 10 x 9, and the painter adds 4 on each axis.
  EXPECT_EQ(p->FilterCloseButtonExtent(), TPoint(14, 13));
  EXPECT_EQ(p->TabItemGrowth(), 1);
  EXPECT_EQ(p->TabRowGrowth(), 1);
  EXPECT_EQ(p->BorderColor(), 0x123456);
  EXPECT_EQ(p->ButtonFaceColor(cxbsHot), 0x00AA00);
  EXPECT_EQ(p->ButtonFaceColor(cxbsNormal), clBtnFace);  // the theme has no colour for it
  EXPECT_EQ(p->ButtonGlyphColor(cxbsDisabled), 0x0000AA);
  EXPECT_EQ(p->ButtonGlyphColor(cxbsNormal, clRed), clRed);
  EXPECT_EQ(p->PainterStyle(), lfsNative);
  // A partially transparent button: grouped frames are one narrower, grouped rectangles wider.
  engine.PartiallyTransparent = true;
  // Each margin shrinks by one, from 3, 4, 5, 6, while the rectangle below grows by one on each
  // side.
  EXPECT_EQ(p->ButtonGroupFrameWidths(3, 1), TRect(2, 3, 4, 5));
  EXPECT_EQ(p->AdjustGroupedButtonRect(TRect(10, 10, 20, 20), 3, 1), TRect(9, 9, 21, 21));
}

TEST_F(ThemedPainterTest, SelectedTabReachesThePaneAndOthersLeaveTheirBottomRow) {
  const TRect r(10, 10, 50, 30);
  TPaintTarget selected(60, 40), other(60, 40);
  Native()->PaintTab(selected.canvas.get(), r, cxBordersAll, "", cxbsPressed, false, nullptr, clBlack, clBtnFace);
  Native()->PaintTab(other.canvas.get(), r, cxBordersAll, "", cxbsNormal, false, nullptr, clBlack, clBtnFace);
  EXPECT_EQ(selected.InkBounds(kWhite), r);
  // Bottom is exclusive, so 29 means that row 29, the last one of the rectangle, stays white under
  // an unselected tab.
  EXPECT_EQ(other.InkBounds(kWhite), TRect(10, 10, 50, 29));
  EXPECT_EQ(selected.Px(10, 29), PartColor("Tab", 1, 3));
  // A vertical tab is drawn turned: the same part fills the whole rectangle.
  TPaintTarget vertical(60, 60);
  Native()->PaintTab(vertical.canvas.get(), TRect(10, 10, 30, 50), cxBordersAll, "", cxbsPressed, true, nullptr,
                     clBlack, clBtnFace);
  EXPECT_EQ(vertical.InkBounds(kWhite), TRect(10, 10, 30, 50));
  EXPECT_EQ(vertical.Px(20, 30), PartColor("Tab", 1, 3));
}

TEST_F(ThemedPainterTest, TabPaneIsDrawnTallerAndClippedToItsRectangle) {
  TPaintTarget t(60, 60);
  engine.Log.clear();
  Native()->PaintTabPane(t.canvas.get(), TRect(10, 10, 50, 40), cxBordersAll, false);
  EXPECT_EQ(LogOf("Background"), std::vector<String>{Bg("TAB", 9, 0)});
  // Ink outside these bounds would mean that the part, drawn taller than the pane, was not
  // clipped.
  EXPECT_EQ(t.InkBounds(kWhite), TRect(10, 10, 50, 40));
}

TEST_F(ThemedPainterTest, ControlBorderShowsOnlyTheOuterRing) {
  TPaintTarget t(30, 30);
  Native()->PaintControlBorder(t.canvas.get(), TRect(0, 0, 30, 30));
  EXPECT_EQ(t.Px(0, 0), PartColor("ListView", 5, 0));
  EXPECT_EQ(t.Px(29, 15), PartColor("ListView", 5, 0));
  // The ring is one pixel wide, so the diagonal neighbour of the corner already belongs to the
  // inside and keeps the target's white.
  EXPECT_EQ(t.Px(1, 1), kWhite);
  // The clip is restored afterwards.
  t.canvas->FillRectColor(TRect(0, 0, 30, 30), clRed);
  // The centre lies inside the ring, so this fill shows only if the clip that kept the inside
  // white is gone.
  EXPECT_EQ(t.Px(15, 15), Rgb(clRed));
}

TEST_F(ThemedPainterTest, Office11BorrowsThemedScrollBarsAndNavigatorButtons) {
  TPaintTarget t(20, 20);
  Office11()->PaintScrollBarPart(t.canvas.get(), false, TRect(0, 0, 20, 20), sbpThumb, cxbsHot);
  Office11()->PaintNavigatorButton(t.canvas.get(), TRect(0, 0, 20, 20), cxbsPressed);
  // The log holds both calls in order: a hot thumb, its gripper and the pressed navigator button.
  // Toolbar ids differ from the other tables: normal is 2, pressed 3 and hot 5.
  EXPECT_EQ(LogOf("Background"),
            (std::vector<String>{Bg("SCROLLBAR", 3, 2), Bg("SCROLLBAR", 9, 0), Bg("TOOLBAR", 1, 3)}));
}

TEST_F(ThemedPainterTest, MissingThemeClassesFallBackToTheStandardLook) {
  // COMBOBOX is left out, so the painter has to choose between theme and fallback for each class,
  // not once for all.
  engine.FailingClasses = {"BUTTON", "TREEVIEW", "HEADER", "SCROLLBAR", "LISTVIEW", "TOOLBAR"};
  const TcxCustomLookAndFeelPainter* p = Native();
  // Buttons: the standard frame with a 2-pixel frame for every state.
  TPaintTarget button(75, 23), standard(75, 23);
  p->PaintButton(button.canvas.get(), TRect(0, 0, 75, 23), "", cxbsNormal);
  Standard()->PaintButton(standard.canvas.get(), TRect(0, 0, 75, 23), "", cxbsNormal);
  for (int x = 0; x < 75; ++x) ASSERT_EQ(button.Px(x, 11), standard.Px(x, 11)) << x;
  EXPECT_EQ(p->ButtonFrameWidth(cxbsDefault), 2);
  EXPECT_EQ(p->ControlBorderWidth(), 2);
  EXPECT_EQ(p->CheckFrameWidth(), 2);
  EXPECT_EQ(p->ExpandButtonExtent(), 12);
  EXPECT_EQ(p->SmallExpandButtonExtent(), 9);
  EXPECT_EQ(p->PainterStyle(), lfsNative);
  EXPECT_EQ(p->ButtonGroupFrameWidths(3, 1), TRect(2, 2, 2, 2));
  // Scroll bars: the standard recipe.
  TPaintTarget bar(16, 16), standardBar(16, 16);
  p->PaintScrollBarPart(bar.canvas.get(), false, TRect(0, 0, 16, 16), sbpPageUp, cxbsPressed);
  Standard()->PaintScrollBarPart(standardBar.canvas.get(), false, TRect(0, 0, 16, 16), sbpPageUp, cxbsPressed);
  // Two neighbouring rows are compared so that a fill that changes from row to row has to match as
  // well.
  EXPECT_EQ(bar.Px(0, 0), standardBar.Px(0, 0));
  EXPECT_EQ(bar.Px(0, 1), standardBar.Px(0, 1));
  // Themed classes still available are used next to the fallbacks.
  engine.Log.clear();
  TPaintTarget combo(16, 16);
  p->PaintFilterDropDownButton(combo.canvas.get(), TRect(0, 0, 16, 16), cxbsNormal, false);
  EXPECT_EQ(LogOf("Background"), std::vector<String>{Bg("COMBOBOX", 1, 1)});
  // Radio buttons without the button theme keep showing the shared images.
  TPaintTarget radio(20, 20);
  p->PaintRadioButton(radio.canvas.get(), 0, 0, cxbsNormal, true, false, clDefault);
  EXPECT_FALSE(radio.InkBounds(kWhite).IsEmpty());
  EXPECT_EQ(p->RadioButtonExtent(), SharedRadioButtonImages()->ImageSize());
}

TEST_F(ThemedPainterTest, SmallExpandButtonFallbackKeepsFrameAndFillColoursApart) {
  engine.FailingClasses = {"TREEVIEW"};
  TPaintTarget t(11, 11);
  Native()->PaintSmallExpandButton(t.canvas.get(), TRect(0, 0, 11, 11), false, clRed, clYellow);
  EXPECT_EQ(t.Px(0, 0), Rgb(clRed));
  EXPECT_EQ(t.Px(10, 5), Rgb(clRed));
  EXPECT_EQ(t.Px(1, 1), Rgb(clYellow));
  // The centre of the 11 x 11 button is (5, 5), so (5, 3) lies on the upright bar of the plus that
  // a collapsed button shows. It takes the button text colour, not the frame colour.
  EXPECT_EQ(t.Px(5, 3), Rgb(clBtnText));
  // With no fill colour the inside stays as it was.
  TPaintTarget open(11, 11);
  Native()->PaintSmallExpandButton(open.canvas.get(), TRect(0, 0, 11, 11), true, clRed, clDefault);
  EXPECT_EQ(open.Px(1, 1), kWhite);
}

TEST_F(PainterTest, NativePainterWithoutThemeEngineDrawsTheStandardLook) {
  for (TcxButtonState s : {cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled}) {
    TPaintTarget native(30, 20), standard(30, 20);
    Native()->PaintHeader(native.canvas.get(), TRect(0, 0, 30, 20), TRect(0, 0, 30, 20), {}, cxBordersAll, s,
                          taLeftJustify, vaTop, false, false, "", nullptr, clBlack, clBtnFace);
    Standard()->PaintHeader(standard.canvas.get(), TRect(0, 0, 30, 20), TRect(0, 0, 30, 20), {}, cxBordersAll, s,
                            taLeftJustify, vaTop, false, false, "", nullptr, clBlack, clBtnFace);
    // The assertion ends the test at the first differing pixel, which keeps one mismatch from
    // producing up to 600 messages per state.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) ASSERT_EQ(native.Px(x, y), standard.Px(x, y)) << x << "," << y << " state " << s;
  }
}
