// The drawing recipes of the standard, flat, ultra-flat and Office11 painters, checked
// pixel by pixel where their pixels are fixed: button frames, captions, expand buttons,
// check boxes, headers, footers, scroll-bar parts and tabs.
#include "tests/foundation/PainterTestUtil.h"

using namespace korvan;

using namespace paintertest;

namespace {

// Only a's width and height bound the scan, so b must be at least as large. The callers here build
// both targets with equal sizes; a larger b would have its extra pixels ignored.
bool SamePixels(TPaintTarget& a, TPaintTarget& b) {
  for (int y = 0; y < a.bitmap.Height(); ++y)
    for (int x = 0; x < a.bitmap.Width(); ++x)
      if (a.Px(x, y) != b.Px(x, y)) return false;
  return true;
}

// One frame ring, one pixel wide: topLeft colours its left and top edges, bottomRight its right
// and bottom edges. Which of the two owns a shared corner is not recorded.
struct Ring {
  TColor topLeft, bottomRight;
};

}  // namespace

// Each row lists the frame from the outside in, then the face that must begin right behind it. The
// length of the ring list is therefore the expected frame width: 3 for the standard default
// button, 1 for the flat normal one.
TEST_F(PainterTest, ButtonFramesAndFacesByPainterAndState) {
  const struct {
    const char* what;
    // The rows hold functions, not painters, so a painter is fetched only when its row is run.
    const TcxCustomLookAndFeelPainter* (*painter)();
    TcxButtonState state;
    std::vector<Ring> rings;  // from the outside in
    TColor face;
  } cases[] = {
      {"standard default", Standard, cxbsDefault,
       {{0, 0}, {clBtnHighlight, cl3DDkShadow}, {cl3DLight, clBtnShadow}}, clBtnFace},
      {"standard normal", Standard, cxbsNormal, {{clBtnHighlight, cl3DDkShadow}, {cl3DLight, clBtnShadow}}, clBtnFace},
      {"standard hot", Standard, cxbsHot, {{clBtnHighlight, cl3DDkShadow}, {cl3DLight, clBtnShadow}}, clBtnFace},
      {"standard pressed", Standard, cxbsPressed, {{0, 0}, {clBtnShadow, clBtnShadow}}, clBtnFace},
      {"flat default", Flat, cxbsDefault, {{0, 0}, {clBtnHighlight, clBtnShadow}}, clBtnFace},
      {"flat normal", Flat, cxbsNormal, {{clBtnHighlight, clBtnShadow}}, clBtnFace},
      {"flat pressed", Flat, cxbsPressed, {{clBtnShadow, clBtnHighlight}}, clBtnFace},
      {"ultra flat default", UltraFlat, cxbsDefault, {{clWindowFrame, clWindowFrame}, {clWindowFrame, clWindowFrame}},
       clBtnFace},
      {"ultra flat normal", UltraFlat, cxbsNormal, {{clBtnText, clBtnText}}, clBtnFace},
      {"ultra flat hot", UltraFlat, cxbsHot, {{clHighlight, clHighlight}}, HotTrackBlendColor()},
      {"ultra flat pressed", UltraFlat, cxbsPressed, {{clHighlight, clHighlight}}, PressedBlendColor()},
      {"ultra flat disabled", UltraFlat, cxbsDisabled, {{clBtnShadow, clBtnShadow}}, clBtnFace},
      {"office normal", Office11, cxbsNormal, {{clBtnText, clBtnText}}, Office11FaceColor},
      {"office hot", Office11, cxbsHot, {{Office11HighlightFrameColor, Office11HighlightFrameColor}},
       Office11HotFaceColor},
      {"office disabled", Office11, cxbsDisabled, {{Office11DisabledGlyphColor, Office11DisabledGlyphColor}},
       clBtnFace},
      // Without themes the native painter frames like the standard one but its default
      // frame is only 2 wide: the face covers the third ring.
      {"native default, no theme", Native, cxbsDefault, {{0, 0}, {clBtnHighlight, cl3DDkShadow}}, clBtnFace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPaintTarget t(75, 23);
    // The caption stays empty because the probe at (37, 11) lies in the middle of the button,
    // where text would hide the face.
    c.painter()->PaintButton(t.canvas.get(), TRect(0, 0, 75, 23), "", c.state);
    int i = 0;
    // Ring i is probed once per side, away from the corners. For i = 2 in the 75 by 23 button that
    // is (2, 11), (30, 2), (72, 11) and (30, 20).
    for (const Ring& ring : c.rings) {
      EXPECT_EQ(t.Px(i, 11), Rgb(ring.topLeft)) << "ring " << i << " left";
      EXPECT_EQ(t.Px(30, i), Rgb(ring.topLeft)) << "ring " << i << " top";
      EXPECT_EQ(t.Px(74 - i, 11), Rgb(ring.bottomRight)) << "ring " << i << " right";
      EXPECT_EQ(t.Px(30, 22 - i), Rgb(ring.bottomRight)) << "ring " << i << " bottom";
      ++i;
    }
    // After the loop i equals the number of rings, so (i, 11) is the first pixel inside the frame.
    // A painter that draws one ring more, in a colour other than the face, fails here even though
    // all listed rings match.
    EXPECT_EQ(t.Px(i, 11), Rgb(c.face)) << "face";
    EXPECT_EQ(t.Px(37, 11), Rgb(c.face)) << "face";
  }
}

// The whole pictures are compared, with a caption and its underlined prefix letter, so a hot text
// colour or a text shift would be noticed as well as a different frame.
TEST_F(PainterTest, HotStandardButtonIsDrawnLikeANormalOne) {
  TPaintTarget hot(75, 23), normal(75, 23);
  Standard()->PaintButton(hot.canvas.get(), TRect(0, 0, 75, 23), "&Open", cxbsHot);
  Standard()->PaintButton(normal.canvas.get(), TRect(0, 0, 75, 23), "&Open", cxbsNormal);
  EXPECT_TRUE(SamePixels(hot, normal));
}

// The expected picture is built by hand from a face fill and one text call, then compared with the
// painter's pixel by pixel. Any difference in the caption rectangle, text flags, glyph colour or
// face colour makes a row fail.
TEST_F(PainterTest, ButtonCaptionSitsOnePixelHigherInShortButtons) {
  // The caption rectangle: odd heights lose their last row; below 18 rows it starts one
  // higher; pressed it moves by the painter's text shift.
  const struct {
    const TcxCustomLookAndFeelPainter* (*painter)();
    TcxButtonState state;
    Integer height;
    // Height 17 gives a bottom of 27, cut to 26 because it is odd, and a top of 9 because it is
    // below 18. Height 16 keeps 26 and also starts at 9, so both share one rectangle. Height 21
    // loses a row and ends at 30, like height 20. Pressed, the standard painter moves everything
    // by 1 and the ultra-flat one by 0.
    TRect expected;  // for the rectangle (0, 10, 60, 10 + height)
  } cases[] = {
      {Standard, cxbsNormal, 17, {0, 9, 60, 26}},  {Standard, cxbsNormal, 16, {0, 9, 60, 26}},
      {Standard, cxbsNormal, 20, {0, 10, 60, 30}}, {Standard, cxbsNormal, 21, {0, 10, 60, 30}},
      {Standard, cxbsPressed, 20, {1, 11, 61, 31}}, {UltraFlat, cxbsPressed, 20, {0, 10, 60, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.painter()->ClassName() << " " << c.state << " " << c.height);
    // The targets are larger than the button, so the pressed caption rectangle, which reaches 61
    // by 31, still lies inside them and stray pixels beside the button are compared too.
    TPaintTarget painted(64, 40), expected(64, 40);
    TRect r(0, 10, 60, 10 + c.height);
    // With false as the last argument no frame may appear: the expected picture fills the whole
    // rectangle with the face colour.
    c.painter()->PaintButton(painted.canvas.get(), r, "Wg", c.state, false);
    TcxCanvas* e = expected.canvas.get();
    e->FillRectColor(r, c.painter()->ButtonFaceColor(c.state));
    e->CurrentFont()->SetColor(c.painter()->ButtonGlyphColor(c.state, clDefault));
    // A clear brush keeps the text output from filling a background box over the face painted just
    // before.
    e->CurrentBrush()->SetStyle(bsClear);
    e->OutputText("Wg", c.expected, ctfHCenter | ctfVCenter | ctfSingleLine | ctfShowPrefix, true);
    EXPECT_TRUE(SamePixels(painted, expected));
  }
}

// Painting the button must also take its rectangle out of the area that later drawing on the same
// canvas can reach. A grid can then fill the cell after the button without erasing it.
TEST_F(PainterTest, StandardExpandButtonProtectsItselfFromLaterCellPainting) {
  TPaintTarget t(20, 20);
  Standard()->PaintExpandButton(t.canvas.get(), TRect(4, 4, 16, 16), false);
  // This fill covers the button's rectangle too. The red at (0, 0) shows that the fill took place,
  // and the button colours probed afterwards show that it stopped at the button.
  t.canvas->FillRectColor(TRect(0, 0, 20, 20), clRed);
  EXPECT_EQ(t.Px(0, 0), Rgb(clRed));
  EXPECT_EQ(t.Px(4, 4), Rgb(clBtnHighlight));
  // Rectangles exclude their right and bottom, so the last pixel of (4, 4, 16, 16) is (15, 15).
  EXPECT_EQ(t.Px(15, 15), Rgb(cl3DDkShadow));
  EXPECT_EQ(t.Px(14, 14), Rgb(clBtnShadow));
  EXPECT_EQ(t.Px(6, 6), Rgb(clBtnFace));
  // The plus, centred in the face (5, 5, 14, 14): bars from 7 to 11 through (9, 9).
  EXPECT_EQ(t.Px(7, 9), Rgb(clBtnText));
  EXPECT_EQ(t.Px(9, 7), Rgb(clBtnText));
  // One pixel past the right end of the bar, which fixes the bar's length and not just its
  // position.
  EXPECT_EQ(t.Px(12, 9), Rgb(clBtnFace));
}

// The true passed to the flat painter asks for an expanded button and so a minus, the false passed
// to the ultra-flat one for a plus. The last argument is the face colour: clDefault ends up as
// clBtnFace, while clYellow is used as given.
TEST_F(PainterTest, FlatAndUltraFlatExpandButtons) {
  TPaintTarget flat(11, 11), ultra(11, 11);
  Flat()->PaintExpandButton(flat.canvas.get(), TRect(0, 0, 11, 11), true, clDefault);
  UltraFlat()->PaintExpandButton(ultra.canvas.get(), TRect(0, 0, 11, 11), false, clYellow);
  EXPECT_EQ(flat.Px(0, 0), Rgb(clBtnHighlight));
  EXPECT_EQ(flat.Px(10, 10), Rgb(clBtnShadow));
  // In an 11 by 11 button the centre is (5, 5), and (5, 3) is touched only by a vertical bar. This
  // one pixel therefore tells plus from minus.
  EXPECT_EQ(flat.Px(5, 3), Rgb(clBtnFace));  // a minus: no vertical bar
  EXPECT_EQ(flat.Px(5, 5), Rgb(clBtnText));
  EXPECT_EQ(ultra.Px(0, 0), Rgb(clBtnShadow));
  EXPECT_EQ(ultra.Px(2, 2), Rgb(clYellow));
  EXPECT_EQ(ultra.Px(5, 3), Rgb(clBtnText));  // a plus
}

// Three probes down the diagonal from the top left corner read the outer ring, the inner ring and
// the face. Where inner equals face in the table, the frame is only one pixel wide.
TEST_F(PainterTest, CheckBoxFramesFacesAndMarks) {
  const struct {
    const char* what;
    const TcxCustomLookAndFeelPainter* (*painter)();
    TcxButtonState state;
    TColor outer, inner, face, mark;
  } cases[] = {
      {"standard normal", Standard, cxbsNormal, cl3DDkShadow, clBtnShadow, clWindow, clBtnText},
      {"standard pressed", Standard, cxbsPressed, cl3DDkShadow, clBtnShadow, clBtnFace, clBtnText},
      {"standard disabled", Standard, cxbsDisabled, cl3DDkShadow, clBtnShadow, clBtnFace, clGrayText},
      {"flat hot", Flat, cxbsHot, clBtnShadow, clWindow, clWindow, clBtnText},
      {"ultra flat pressed", UltraFlat, cxbsPressed, clBtnText, clBtnFace, clBtnFace, clBtnText},
      {"office hot", Office11, cxbsHot, clBtnText, Office11HotFaceColor, Office11HotFaceColor, clBtnText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPaintTarget t(13, 13);
    // The final true asks for a checked box; without the mark the last probe would find the face
    // colour.
    c.painter()->PaintCheckBox(t.canvas.get(), TRect(0, 0, 13, 13), c.state, true);
    EXPECT_EQ(t.Px(0, 0), Rgb(c.outer));
    EXPECT_EQ(t.Px(1, 1), Rgb(c.inner));
    EXPECT_EQ(t.Px(2, 2), Rgb(c.face));
    EXPECT_EQ(t.Px(5, 8), Rgb(c.mark));  // the bottom of the check mark
  }
}

// Two headers meet at x = 50, and each names the other as its neighbour. The outer edges and the
// top stay black, while columns 49 and 50, on either side of the seam, must not be black.
TEST_F(PainterTest, StandardMonthHeadersSideBySideShareNoVerticalLine) {
  TPaintTarget t(100, 20);
  TcxStyleParams params;
  params.Color = clBtnFace;
  params.TextColor = clBtnText;
  Standard()->PaintMonthHeader(t.canvas.get(), TRect(0, 0, 50, 20), "", TcxNeighbors{nRight}, params, {}, 0);
  Standard()->PaintMonthHeader(t.canvas.get(), TRect(50, 0, 100, 20), "", TcxNeighbors{nLeft}, params, {}, 0);
  EXPECT_EQ(t.Px(0, 10), 0u);
  EXPECT_EQ(t.Px(99, 10), 0u);
  EXPECT_EQ(t.Px(25, 0), 0u);
  EXPECT_NE(t.Px(49, 10), 0u);
  EXPECT_NE(t.Px(50, 10), 0u);
}

// The same frame is painted without neighbours and with neighbours on all four sides, and the
// positions that differ are collected. Comparing the whole list also catches changes outside the
// expected five pixels.
TEST_F(PainterTest, HeaderNeighboursChangeOnlyCornerPixels) {
  for (auto* p : {Standard(), Flat()}) {
    TPaintTarget alone(30, 20), between(30, 20);
    p->PaintHeaderFrame(alone.canvas.get(), TRect(0, 0, 30, 20), {}, cxBordersAll);
    p->PaintHeaderFrame(between.canvas.get(), TRect(0, 0, 30, 20), {nLeft, nTop, nRight, nBottom}, cxBordersAll);
    std::vector<TPoint> changed;
    // Rows are scanned in the outer loop, so the expected list has to be ordered by y first and
    // then by x.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x)
        if (alone.Px(x, y) != between.Px(x, y)) changed.push_back(TPoint(x, y));
    EXPECT_EQ(changed, (std::vector<TPoint>{{29, 0}, {0, 1}, {29, 1}, {0, 18}, {29, 18}})) << p->ClassName();
    EXPECT_EQ(between.Px(29, 0), Rgb(clBtnHighlight));
    EXPECT_EQ(between.Px(0, 1), Rgb(clBtnFace));
  }
}

// Headers with left and top neighbours leave those two sides undrawn, so adjoining cells do not
// double their lines. The footer likewise draws only its right and bottom lines.
TEST_F(PainterTest, UltraFlatHeaderAndFooterLines) {
  TPaintTarget header(30, 20), footer(30, 20);
  UltraFlat()->PaintHeaderFrame(header.canvas.get(), TRect(0, 0, 30, 20), {nLeft, nTop},
                                UltraFlat()->HeaderFrameSides({nLeft, nTop}));
  EXPECT_EQ(header.Px(0, 10), kWhite);
  EXPECT_EQ(header.Px(10, 0), kWhite);
  EXPECT_EQ(header.Px(29, 10), Rgb(clBtnText));
  EXPECT_EQ(header.Px(10, 19), Rgb(clBtnText));
  UltraFlat()->PaintFooterFrame(footer.canvas.get(), TRect(0, 0, 30, 20));
  // Two lines are enough to fill these bounds: the right one reaches up to row 0 and the bottom
  // one reaches left to column 0.
  EXPECT_EQ(footer.InkBounds(kWhite), TRect(0, 0, 30, 20));
  EXPECT_EQ(footer.Px(0, 10), kWhite);
  EXPECT_EQ(footer.Px(10, 0), kWhite);
  EXPECT_EQ(footer.Px(29, 0), Rgb(clBtnShadow));
  EXPECT_EQ(footer.Px(0, 19), Rgb(clBtnShadow));
}

// A hot button in a group of three gets a highlighted edge only on sides where another button
// follows. Index 0 has it on the right, index 1 on both sides and index 2 on the left.
TEST_F(PainterTest, UltraFlatGroupedButtonsSeparateOnlyTowardNeighbours) {
  const struct {
    Integer index;
    COLORREF left, right;
  } cases[] = {{0, Rgb(HotTrackBlendColor()), Rgb(clHighlight)},
               {1, Rgb(clHighlight), Rgb(clHighlight)},
               {2, Rgb(clHighlight), Rgb(HotTrackBlendColor())}};
  for (const auto& c : cases) {
    TPaintTarget t(20, 20);
    UltraFlat()->PaintBlankButton(t.canvas.get(), TRect(0, 0, 20, 20), cxbsHot, 3, c.index, clBtnShadow);
    // On an outer side the probe moves one pixel inwards, to column 1 or 18, and must find the hot
    // face there. On a side with a neighbour it reads the edge column itself, 0 or 19.
    Integer left = c.index == 0 ? 1 : 0, right = c.index == 2 ? 18 : 19;
    EXPECT_EQ(t.Px(left, 10), c.left) << c.index;
    EXPECT_EQ(t.Px(right, 10), c.right) << c.index;
    EXPECT_EQ(t.Px(10, 0), kWhite) << c.index;  // the top row stays free
  }
  TPaintTarget normal(20, 20);
  UltraFlat()->PaintBlankButton(normal.canvas.get(), TRect(0, 0, 20, 20), cxbsNormal, 3, 1, clBtnShadow);
  // In the normal state the separator matches the colour passed as last argument. The hot buttons
  // above received the same argument but use clHighlight.
  EXPECT_EQ(normal.Px(0, 10), Rgb(clBtnShadow));
  EXPECT_EQ(normal.Px(1, 10), Rgb(clBtnFace));
}

TEST_F(PainterTest, FilterDropDownButtons) {
  TPaintTarget pressed(15, 15), active(15, 15), hot(15, 15);
  Standard()->PaintFilterDropDownButton(pressed.canvas.get(), TRect(0, 0, 15, 15), cxbsPressed, false);
  EXPECT_EQ(pressed.Px(0, 0), Rgb(clBtnShadow));
  // Pressed swaps the bevel: shadow at the top left and highlight at the bottom right, the reverse
  // of the raised button below.
  EXPECT_EQ(pressed.Px(14, 14), Rgb(clBtnHighlight));
  EXPECT_EQ(pressed.Px(7, 7), Rgb(clBtnText));
  Standard()->PaintFilterDropDownButton(active.canvas.get(), TRect(0, 0, 15, 15), cxbsNormal, true);
  EXPECT_EQ(active.Px(0, 0), Rgb(clBtnHighlight));
  // TColor keeps blue in its high byte, so 0xFF0000 is pure blue. An active filter changes only
  // the arrow colour here, as the frame remains raised.
  EXPECT_EQ(active.Px(7, 7), Rgb(0xFF0000));
  UltraFlat()->PaintFilterDropDownButton(hot.canvas.get(), TRect(0, 0, 15, 15), cxbsHot, false);
  EXPECT_EQ(hot.Px(0, 0), Rgb(clHighlight));
  EXPECT_EQ(hot.Px(2, 2), Rgb(HotTrackBlendColor()));
}

TEST_F(PainterTest, StandardScrollBarParts) {
  const TRect r(0, 0, 16, 16);
  // A disabled bar shows no thumb.
  TPaintTarget thumb(16, 16);
  Standard()->PaintScrollBarPart(thumb.canvas.get(), false, r, sbpThumb, cxbsDisabled);
  // The target starts out white, so empty ink bounds mean that no pixel was drawn.
  EXPECT_TRUE(thumb.InkBounds(kWhite).IsEmpty());
  // Hot parts look normal.
  for (TcxScrollBarPart part : {sbpLineUp, sbpThumb, sbpPageDown}) {
    TPaintTarget hot(16, 16), normal(16, 16);
    Standard()->PaintScrollBarPart(hot.canvas.get(), true, r, part, cxbsHot);
    Standard()->PaintScrollBarPart(normal.canvas.get(), true, r, part, cxbsNormal);
    EXPECT_TRUE(SamePixels(hot, normal)) << part;
  }
  // A disabled arrow is the platform's inactive arrow.
  TPaintTarget disabledArrow(16, 16), normalArrow(16, 16);
  Standard()->PaintScrollBarPart(disabledArrow.canvas.get(), false, r, sbpLineUp, cxbsDisabled);
  Standard()->PaintScrollBarPart(normalArrow.canvas.get(), false, r, sbpLineUp, cxbsNormal);
  // Only a difference is required, since the exact pixels of the inactive arrow come from the
  // platform.
  EXPECT_FALSE(SamePixels(disabledArrow, normalArrow));
  EXPECT_EQ(normalArrow.Px(0, 0), Rgb(clBtnFace));
  EXPECT_EQ(normalArrow.Px(15, 15), Rgb(cl3DDkShadow));
  // Page areas: the dithered patterns, the dark one while pressed.
  TPaintTarget page(16, 16), pressedPage(16, 16);
  Standard()->PaintScrollBarPart(page.canvas.get(), false, r, sbpPageUp, cxbsNormal);
  Standard()->PaintScrollBarPart(pressedPage.canvas.get(), false, r, sbpPageUp, cxbsPressed);
  // The probes fit a checkerboard: where x + y is even, as at (0, 0) and (9, 9), the face shows,
  // and where it is odd, as at (1, 0), the highlight.
  EXPECT_EQ(page.Px(0, 0), Rgb(clBtnFace));
  EXPECT_EQ(page.Px(1, 0), Rgb(clBtnHighlight));
  EXPECT_EQ(page.Px(9, 9), Rgb(clBtnFace));
  EXPECT_EQ(pressedPage.Px(0, 0), 0u);
  EXPECT_EQ(pressedPage.Px(0, 1), Rgb(cl3DDkShadow));
  // An empty rectangle draws nothing.
  TPaintTarget empty(16, 16);
  // This rectangle is 4 high but has no width, so a check of the height alone would not recognise
  // it as empty.
  Standard()->PaintScrollBarPart(empty.canvas.get(), false, TRect(5, 5, 5, 9), sbpPageUp, cxbsNormal);
  EXPECT_TRUE(empty.InkBounds(kWhite).IsEmpty());
}

TEST_F(PainterTest, FlatAndUltraFlatScrollBarButtons) {
  const TRect r(0, 0, 16, 16);
  TPaintTarget hot(16, 16), normal(16, 16);
  Flat()->PaintScrollBarPart(hot.canvas.get(), false, r, sbpThumb, cxbsHot);
  Flat()->PaintScrollBarPart(normal.canvas.get(), false, r, sbpThumb, cxbsNormal);
  EXPECT_TRUE(SamePixels(hot, normal));
  TPaintTarget arrow(16, 16);
  UltraFlat()->PaintScrollBarPart(arrow.canvas.get(), false, r, sbpLineDown, cxbsHot);
  EXPECT_EQ(arrow.Px(0, 0), Rgb(clHighlight));
  EXPECT_EQ(arrow.Px(2, 2), Rgb(HotTrackBlendColor()));
  EXPECT_EQ(arrow.Px(7, 8), Rgb(clBtnText));  // the arrow, in ButtonGlyphColor(cxbsHot)
}

// Every listed part and state is painted by both painters and compared as a whole picture. The hot
// state is not in the list, so nothing is promised about it here.
TEST_F(PainterTest, Office11ScrollBarsAreStandardWithoutThemes) {
  for (TcxScrollBarPart part : {sbpLineUp, sbpLineDown, sbpThumb, sbpPageUp, sbpPageDown})
    for (TcxButtonState s : {cxbsNormal, cxbsPressed, cxbsDisabled}) {
      TPaintTarget office(17, 17), standard(17, 17);
      Office11()->PaintScrollBarPart(office.canvas.get(), true, TRect(0, 0, 17, 17), part, s);
      Standard()->PaintScrollBarPart(standard.canvas.get(), true, TRect(0, 0, 17, 17), part, s);
      EXPECT_TRUE(SamePixels(office, standard)) << part << " " << s;
    }
}

TEST_F(PainterTest, TabFramesTrimTheirCorners) {
  // The strips are one pixel thick but the targets are four, so that pixels set beside a strip can
  // be seen.
  TPaintTarget top(20, 4), left(4, 20), ultra(4, 20);
  // A horizontal tab's top strip loses a pixel at each end and sets the bevel pixels below.
  Standard()->PaintTabFrame(top.canvas.get(), TRect(0, 0, 20, 1), bTop, cxBordersAll, false);
  EXPECT_EQ(top.Px(0, 0), kWhite);
  EXPECT_EQ(top.Px(1, 0), Rgb(clBtnHighlight));
  EXPECT_EQ(top.Px(18, 0), Rgb(clBtnHighlight));
  EXPECT_EQ(top.Px(19, 0), kWhite);
  // Row 1 lies outside the rectangle (0, 0, 20, 1) that was passed: the call also sets the two
  // bevel pixels beneath the strip's ends.
  EXPECT_EQ(top.Px(0, 1), Rgb(clBtnHighlight));
  EXPECT_EQ(top.Px(19, 1), Rgb(clBtnHighlight));
  // Its left strip starts two pixels lower when there is a top side.
  Standard()->PaintTabFrame(left.canvas.get(), TRect(0, 0, 1, 20), bLeft, cxBordersAll, false);
  // cxBordersAll includes the top side, so rows 0 and 1 are left to the corner. The strip covers
  // rows 2 to 18 and leaves row 19 free.
  EXPECT_EQ(left.Px(0, 1), kWhite);
  EXPECT_EQ(left.Px(0, 2), Rgb(clBtnHighlight));
  EXPECT_EQ(left.Px(0, 18), Rgb(clBtnHighlight));
  EXPECT_EQ(left.Px(0, 19), kWhite);
  // Ultra flat: the dark right side of a horizontal tab is one pixel shorter.
  UltraFlat()->PaintTabFrame(ultra.canvas.get(), TRect(0, 0, 1, 20), bRight, cxBordersAll, false);
  EXPECT_EQ(ultra.Px(0, 18), Rgb(clBtnText));
  EXPECT_EQ(ultra.Px(0, 19), kWhite);
}

// The cell keeps a margin of 10 pixels inside the target, so anything painted beyond its edges
// shows up.
TEST_F(PainterTest, Office11HeaderCells) {
  const TcxOffice11LookAndFeelPainter* o = TcxOffice11LookAndFeelPainter::Class();
  const TRect cell(10, 10, 60, 30);
  // A hot cell: a flat light face and a warm strip that starts one column to the left and
  // reaches one row below the cell.
  TPaintTarget hot(70, 40);
  o->PaintCellContent(hot.canvas.get(), cell, cell, cxbsHot, taLeftJustify, vaTop, false, false, "", nullptr, clBlack,
                      clRed, nullptr, false);
  EXPECT_EQ(hot.Px(30, 15), Rgb(Office11LightFaceColor));
  // The strip begins at column 9, one left of the cell, and at row 28, as row 27 is still white.
  // Row 30 is the cell's excluded bottom and is still painted, while row 31 is not.
  EXPECT_EQ(hot.Px(9, 28), Rgb(Office11HotFaceColor));
  EXPECT_EQ(hot.Px(9, 27), kWhite);
  EXPECT_EQ(hot.Px(30, 30), Rgb(Office11HotFaceDarkColor));
  EXPECT_EQ(hot.Px(30, 31), kWhite);
  // A normal cell: the gradient top colour with a four-row gradient at its bottom; the
  // background colour argument and the owner's background handler are ignored.
  TPaintTarget normal(70, 40);
  bool asked = false;
  // The handler records any call in asked and would report the background as drawn. Together with
  // the red background argument it shows that this header always paints its own gradient.
  o->PaintHeader(normal.canvas.get(), cell, cell, {}, cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false, false, "",
                 nullptr, clBlack, clRed, [&](TcxCanvas*, const TRect&) { return asked = true; });
  EXPECT_FALSE(asked);
  EXPECT_EQ(normal.Px(30, 15), Rgb(o->HeaderGradientTopColor()));
  // Row 28 is the gradient's last row, because the frame's bottom line takes row 29.
  EXPECT_EQ(normal.Px(30, 28), Rgb(o->HeaderGradientBottomColor()));
  EXPECT_EQ(normal.Px(30, 29), Rgb(o->HeaderBottomLineColor()));  // the frame's bottom line
  // A footer cell (flat) has no gradient.
  TPaintTarget footer(70, 40);
  o->PaintFooterCell(footer.canvas.get(), cell, taLeftJustify, vaTop, false, "", nullptr, clBlack, clRed);
  // Row 27 would lie within the gradient of a normal header. Comparing it with row 15 tests
  // flatness without fixing the footer's colour.
  EXPECT_EQ(footer.Px(30, 27), footer.Px(30, 15));
  // A pressed section is the normal header inverted.
  TPaintTarget section(70, 40), pressedSection(70, 40);
  o->PaintHeaderSection(section.canvas.get(), cell, cell, {}, cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false,
                        false, "", nullptr, clBlack, clRed);
  o->PaintHeaderSection(pressedSection.canvas.get(), cell, cell, {}, cxBordersAll, cxbsPressed, taLeftJustify, vaTop,
                        false, false, "", nullptr, clBlack, clRed);
  for (int y = cell.Top; y < cell.Bottom; ++y)
    for (int x = cell.Left; x < cell.Right; ++x)
      ASSERT_EQ(pressedSection.Px(x, y), ~section.Px(x, y) & 0xFFFFFF) << x << "," << y;
}

// Both cells are painted on one canvas, so the dark and the light line stand next to each other as
// they would in a real header row.
TEST_F(PainterTest, Office11HeadersBetweenNeighbours) {
  const TcxOffice11LookAndFeelPainter* o = TcxOffice11LookAndFeelPainter::Class();
  TPaintTarget t(80, 24);
  o->PaintHeaderFrame(t.canvas.get(), TRect(0, 0, 40, 24), {nRight}, cxBordersAll);
  o->PaintHeaderFrame(t.canvas.get(), TRect(40, 0, 80, 24), {nLeft}, cxBordersAll);
  // The left cell ends in a dark line, the right one starts with a light line.
  EXPECT_EQ(t.Px(39, 10), Rgb(o->HeaderBottomLineColor()));
  EXPECT_EQ(t.Px(40, 10), Rgb(o->HeaderSeparatorLightColor()));
  // Both fade into the gradient at their ends.
  EXPECT_EQ(t.Px(39, 1), Rgb(o->HeaderGradientTopColor()));
  EXPECT_EQ(t.Px(39, 22), Rgb(o->HeaderGradientBottomColor()));
  EXPECT_EQ(t.Px(40, 22), Rgb(o->HeaderGradientBottomColor()));
  // A right edge without neighbour ends in the line colour with blended corners.
  TPaintTarget single(40, 24);
  o->PaintHeaderFrame(single.canvas.get(), TRect(0, 0, 40, 24), {}, cxBordersAll);
  EXPECT_EQ(single.Px(39, 10), Rgb(o->HeaderBottomLineColor()));
  // The corner is an even mix of the gradient's top colour and the line colour, unlike the edge
  // with a neighbour, which fades fully into the gradient.
  EXPECT_EQ(single.Px(39, 0), Rgb(MixColorsByPercent(o->HeaderGradientTopColor(), o->HeaderBottomLineColor(), 50)));
}

// The glyph keeps its size at the top left of the rectangle: in (2, 2, 20, 20) it covers only (2,
// 2, 13, 13) and is neither stretched nor centred.
TEST_F(PainterTest, Office11ExpandButtonIsAnElevenPixelBitmapBlendedIntoItsCorners) {
  TBitmap* plus = Office11CollapsedGlyph();
  // The glyph is dereferenced in the loop at the end, so a null must stop the test here.
  ASSERT_NE(plus, nullptr);
  TPaintTarget t(20, 20, clYellow);
  Office11()->PaintExpandButton(t.canvas.get(), TRect(2, 2, 20, 20), false, clRed);
  EXPECT_TRUE(t.UntouchedOutside(TRect(2, 2, 13, 13), Rgb(clYellow)));
  // The corner is mixed with yellow, the colour already on the canvas, and not with the red passed
  // as argument.
  EXPECT_EQ(t.Px(2, 2), Rgb(MixColorsByPercent(Office11ExpandCornerLightColor, clYellow, 25)));
  TColor dark = MixColorsByPercent(Office11ExpandCornerDarkColor, clYellow, 25);
  EXPECT_EQ(t.Px(12, 12), Rgb(dark));
  EXPECT_EQ(t.Px(2, 12), Rgb(dark));
  EXPECT_EQ(t.Px(12, 2), Rgb(dark));
  // Inside, the glyph's own pixels.
  for (int y = 1; y < 10; ++y)
    for (int x = 1; x < 10; ++x)
      ASSERT_EQ(t.Px(2 + x, 2 + y), Rgb(plus->Canvas()->Pixels(x, y))) << x << "," << y;
}
