// Painting utilities: the brush cache, fills and frames, arrows, glyphs and the shared
// routines.
#include "editors/cxEditPaintUtils.h"

#include <memory>

#include "editors/cxEdit.h"

#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"
#include "gdi/Gdi.h"

using namespace korvan;

namespace {

// Paints on a 100 by 100 bitmap that starts out white and reads the pixels back, either singly or
// as rows of text. The tests cover cached brushes and their delayed release, fills, frames,
// arrows, glyphs and images, then helpers that need no drawing. SetUp starts the base fixture
// before preparing the bitmap and canvas, and TearDown releases the canvas before the base goes;
// one test calls the pair itself to simulate a restart. Brushes pushed out of a cache live until
// messages are pumped, so tests choose when that happens.
class PaintUtilsTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    bitmap_.SetPixelFormat(pf32bit);
    bitmap_.SetSize(100, 100);
    canvas_ = std::make_unique<TcxCanvas>(bitmap_.Canvas());
    FillRectWithColor(canvas_.get(), TRect(0, 0, 100, 100), clWhite);
  }
  void TearDown() override {
    canvas_.reset();
    THeadlessFixture::TearDown();
  }
  COLORREF Px(Integer x, Integer y) { return GetPixel(canvas_->DeviceContext(), x, y); }
  // The pixels of a rectangle as rows of '#' (not white) and '.'.
  std::vector<String> Pattern(const TRect& r) {
    std::vector<String> rows;
    // Right and Bottom are excluded: TRect(0, 0, 7, 6) gives six strings of seven characters.
    for (Integer y = r.Top; y < r.Bottom; ++y) {
      String row;
      // Any colour other than white becomes '#', so a pattern proves shape only; colours need
      // separate pixel checks.
      for (Integer x = r.Left; x < r.Right; ++x) row += Px(x, y) == ColorToRGB(clWhite) ? '.' : '#';
      rows.push_back(row);
    }
    return rows;
  }
  TBitmap bitmap_{kStandalone};
  std::unique_ptr<TcxCanvas> canvas_;
};

TEST_F(PaintUtilsTest, BrushCacheKeepsHandlesAndEvictsTheLeastUsed) {
  TcxSolidBrushCache cache;
  HBRUSH red = cache.Obtain(clRed);
  EXPECT_EQ(cache.Obtain(clRed), red);  // used twice
  HBRUSH first_other = cache.Obtain(TColor(0x010000));
  // Adds 126 colours, which with red and the first other one makes 128, exactly the full depth.
  for (Integer i = 1; i < TcxSolidBrushCache::MaxDepth - 1; ++i) cache.Obtain(TColor(0x010000 + i));
  EXPECT_EQ(cache.Depth(), TcxSolidBrushCache::MaxDepth);
  // The 129th colour pushes out the first least-used entry in colour order, not red.
  cache.Obtain(TColor(0x7F0000));
  EXPECT_EQ(cache.Depth(), TcxSolidBrushCache::MaxDepth);
  // Red has the lowest colour value of all, so only its second use saved it from being pushed out.
  EXPECT_EQ(cache.Obtain(clRed), red);
  EXPECT_EQ(cache.RetiredCount(), 1);
  // The pushed-out brush still paints until the message loop runs.
  LOGBRUSH lb{};
  // GetObject returns zero for a deleted handle, which makes it a test of whether the brush still
  // exists.
  EXPECT_NE(GetObject(first_other, sizeof(lb), &lb), 0);
  Pump();
  EXPECT_EQ(cache.RetiredCount(), 0);
  EXPECT_EQ(GetObject(first_other, sizeof(lb), &lb), 0);
  // A flush empties the cache; the next request makes a new brush.
  cache.FlushBrushes();
  EXPECT_EQ(cache.Depth(), 0);
  cache.Obtain(clRed);
  EXPECT_EQ(cache.Depth(), 1);
}

TEST_F(PaintUtilsTest, RetiredBrushesGoEvenAfterTheCacheWindowWasDestroyed) {
  TcxSolidBrushCache cache;
  // One colour more than fits, so exactly one brush is retired, and no messages run to release it.
  for (Integer i = 0; i < TcxSolidBrushCache::MaxDepth + 1; ++i) cache.Obtain(TColor(0x300000 + i));
  EXPECT_EQ(cache.RetiredCount(), 1);
  // A new session destroys every window, the cache's too; the next retirement makes another.
  TearDown();
  SetUp();
  // The cache is still full, so this retires a second brush; the pump must then release both,
  // including the one retired before the restart.
  cache.Obtain(TColor(0x400000));
  EXPECT_EQ(cache.RetiredCount(), 2);
  Pump();
  EXPECT_EQ(cache.RetiredCount(), 0);
}

TEST_F(PaintUtilsTest, BrushStaysValidWhileItsCallerPaints) {
  HBRUSH mine = ObtainSolidBrush(TColor(0x123456));
  // Over twice the cache depth in new colours, enough to push the caller's brush out while it is
  // still in use.
  for (Integer i = 0; i < 300; ++i) ObtainSolidBrush(TColor(0x200000 + i));
  FillRectWithBrush(canvas_->DeviceContext(), TRect(0, 0, 10, 10), mine);
  EXPECT_EQ(Px(5, 5), ColorToRGB(TColor(0x123456)));
  // Releases the retired brushes here, so they do not carry over into later tests.
  Pump();
}

TEST_F(PaintUtilsTest, SystemColoursUseSystemBrushes) {
  // System brushes belong to Windows and must not be deleted, so they bypass the cache and leave
  // its depth unchanged.
  EXPECT_EQ(ObtainSolidBrush(clBtnFace), GetSysColorBrush(COLOR_BTNFACE));
  const Integer depth = SolidBrushCache()->Depth();
  ObtainSolidBrush(clWindow);
  EXPECT_EQ(SolidBrushCache()->Depth(), depth);
}

TEST_F(PaintUtilsTest, FillsAndFrames) {
  HBRUSH black = ObtainSolidBrush(clBlack);
  // The hole covers columns 2 and 3 of rows 1 and 2, the dots in the pattern.
  FillRectExcept(canvas_.get(), TRect(0, 0, 6, 5), TRect(2, 1, 4, 3), black);
  EXPECT_EQ(Pattern(TRect(0, 0, 7, 6)),
            (std::vector<String>{"######.", "##..##.", "##..##.", "######.", "######.", "......."}));
  FillRectWithColor(canvas_.get(), TRect(0, 0, 100, 100), clWhite);
  // A hole as large as the rectangle leaves nothing to paint.
  FillRectExcept(canvas_.get(), TRect(0, 0, 4, 4), TRect(0, 0, 4, 4), black);
  EXPECT_EQ(Px(1, 1), ColorToRGB(clWhite));
  TRect r(0, 0, 5, 4);
  DrawBorderSides(canvas_.get(), r, cxbsLeftSide | cxbsBottomSide, clBlack);
  // Only the sides that were drawn shrink: left goes from 0 to 1 and bottom from 4 to 3, while top
  // and right stay.
  EXPECT_EQ(r, TRect(1, 0, 5, 3));
  EXPECT_EQ(Pattern(TRect(0, 0, 6, 5)),
            (std::vector<String>{"#.....", "#.....", "#.....", "#####.", "......"}));
  FillRectWithColor(canvas_.get(), TRect(0, 0, 100, 100), clWhite);
  r = TRect(0, 0, 4, 4);
  FrameTwoColorAndShrink(canvas_.get(), r, clRed, clBlue);
  EXPECT_EQ(r, TRect(1, 1, 3, 3));
  // The first colour goes to the top left corner and the second to the bottom right.
  EXPECT_EQ(Px(0, 0), ColorToRGB(clRed));
  EXPECT_EQ(Px(3, 3), ColorToRGB(clBlue));
  r = TRect(10, 10, 14, 14);
  FrameAndShrink(canvas_.get(), r, clGreen);
  EXPECT_EQ(r, TRect(11, 11, 13, 13));
  EXPECT_EQ(Px(13, 10), ColorToRGB(clGreen));
  FillRectWithColor(canvas_.get(), TRect(0, 0, 100, 100), clWhite);
  const TPoint pts[] = {{0, 0}, {3, 0}, {3, 2}};
  for (bool brush : {false, true}) {
    FillRectWithColor(canvas_.get(), TRect(0, 0, 100, 100), clWhite);
    // Both drawing methods must give the same pixels, including the end point (3, 2), which a
    // plain GDI line would leave out.
    DrawOrthogonalPolyline(canvas_.get(), pts, 3, clBlack, brush);
    EXPECT_EQ(Pattern(TRect(0, 0, 5, 3)), (std::vector<String>{"####.", "...#.", "...#."})) << brush;
  }
}

TEST_F(PaintUtilsTest, Arrows) {
  // The base is odd and the depth is half of it rounded up, so each row can lose one pixel at both
  // ends: 5, 3, 1 gives a depth of 3. Sideways arrows swap the two sizes.
  EXPECT_EQ(ArrowSizeFor(TSize(10, 10), 0), TSize(5, 3));
  EXPECT_EQ(ArrowSizeFor(TSize(10, 20), 2), TSize(3, 5));
  EXPECT_EQ(ArrowSizeFor(TSize(8, 8), 1), TSize(3, 2));
  struct Case {
    // As the patterns show, 0 points up, 1 down and 3 right.
    Integer direction;
    // A twin stacks two arrows pointing the same way; pressed moves the arrow one pixel right and
    // down.
    bool twin, pressed;
    std::vector<String> pattern;
  } cases[] = {
      {1, false, false, {".......", ".#####.", "..###..", "...#...", "......."}},
      {0, false, false, {".......", "...#...", "..###..", ".#####.", "......."}},
      {1, false, true, {".......", ".......", "..#####", "...###.", "....#.."}},
      {3, false, false, {"..#....", "..##...", "..###..", "..##...", "..#....", "......."}},
      {1, true, false, {".#####.", "..###..", "...#...", ".#####.", "..###..", "...#..."}},
  };
  for (const auto& c : cases) {
    FillRectWithColor(canvas_.get(), TRect(0, 0, 100, 100), clWhite);
    // The box takes its height from the pattern, since the arrow is placed relative to the box:
    // three rows in a box of five leave one free above and below.
    const TRect box(0, 0, 7, Integer(c.pattern.size()));
    DrawArrowTriangles(canvas_.get(), 3, box, c.direction, c.twin, c.pressed, clBlack);
    EXPECT_EQ(Pattern(box), c.pattern) << c.direction << c.twin << c.pressed;
  }
}

TEST_F(PaintUtilsTest, GlyphsAndImages) {
  TBitmap glyph{kStandalone};
  glyph.SetPixelFormat(pf32bit);
  glyph.SetSize(4, 4);
  glyph.Canvas()->Brush()->SetColor(clFuchsia);
  glyph.Canvas()->FillRect(TRect(0, 0, 4, 4));
  glyph.Canvas()->Brush()->SetColor(clNavy);
  // Leaves a one pixel fuchsia border around a navy centre, so the glyph's corner tests
  // transparency and the pixel one step in tests the image.
  glyph.Canvas()->FillRect(TRect(1, 1, 3, 3));
  glyph.SetTransparentColor(clFuchsia);
  EXPECT_TRUE(IsGlyphAssigned(&glyph));
  EXPECT_FALSE(IsGlyphAssigned(nullptr));
  TBitmap empty{kStandalone};
  // A bitmap without a size counts as no glyph, just like a null pointer.
  EXPECT_FALSE(IsGlyphAssigned(&empty));
  DrawGlyph(canvas_.get(), 10, 10, &glyph, true);
  EXPECT_EQ(Px(10, 10), ColorToRGB(clWhite));  // transparent
  EXPECT_EQ(Px(11, 11), ColorToRGB(clNavy));
  DrawGlyph(canvas_.get(), 20, 10, &glyph, true, clYellow);
  EXPECT_EQ(Px(20, 10), ColorToRGB(clYellow));
  DrawGlyph(canvas_.get(), 30, 10, &glyph, false);
  EXPECT_NE(Px(31, 11), ColorToRGB(clNavy));  // greyed
  TBitmap background{kStandalone};
  background.SetPixelFormat(pf24bit);
  background.SetSize(4, 4);
  background.Canvas()->Brush()->SetColor(clLime);
  background.Canvas()->FillRect(TRect(0, 0, 4, 4));
  // With clNone there is no fill colour, and the background bitmap shows through the transparent
  // border instead.
  DrawGlyph(canvas_.get(), 40, 10, &glyph, true, clNone, &background);
  EXPECT_EQ(Px(40, 10), ColorToRGB(clLime));
  EXPECT_EQ(Px(41, 11), ColorToRGB(clNavy));
  TCustomImageList images(nullptr, 4, 4);
  EXPECT_TRUE(IsImageListAssigned(&images));
  EXPECT_FALSE(IsImageListAssigned(nullptr));
  images.AddMasked(&glyph, clFuchsia);
  DrawImageViaBitmap(canvas_.get(), &images, 0, TRect(50, 10, 54, 14), clAqua, true);
  EXPECT_EQ(Px(50, 10), ColorToRGB(clAqua));
  EXPECT_EQ(Px(51, 11), ColorToRGB(clNavy));
}

TEST_F(PaintUtilsTest, LooksAndSharedRoutines) {
  EXPECT_EQ(PainterForLookAndFeel(false, lfFlat), TcxFlatLookAndFeelPainter::Class());
  EXPECT_EQ(PainterForLookAndFeel(false, lfStandard), TcxStandardLookAndFeelPainter::Class());
  EXPECT_EQ(PainterForLookAndFeel(false, lfUltraFlat), TcxUltraFlatLookAndFeelPainter::Class());
  EXPECT_EQ(PainterForLookAndFeel(false, lfOffice11), TcxOffice11LookAndFeelPainter::Class());
  // No theme library: native asks fall back to the kind.
  EXPECT_EQ(PainterForLookAndFeel(true, lfFlat), TcxFlatLookAndFeelPainter::Class());
  // TColor keeps blue in the high byte, so this is pure blue.
  EXPECT_EQ(HotTrackTextColor(), TColor(0xFF0000));
  EXPECT_EQ(HighlightBorderColor(false), clHighlight);
  EXPECT_EQ(UltraFlatButtonFaceColor(true, false),
            TcxUltraFlatLookAndFeelPainter::Class()->ButtonFaceColor(cxbsPressed));
  EXPECT_EQ(MouseButtonToShift(mbRight), TShiftState{ssRight});
  EXPECT_EQ(MouseButtonCodeToShift(0), TShiftState{});
  EXPECT_EQ(MouseButtonCodeToShift(3), TShiftState{ssMiddle});
  TSize s(3, 10);
  EnlargeSize(s, TSize(5, 4));
  // Each dimension takes the larger value on its own: width from the second size, height from the
  // first.
  EXPECT_EQ(s, TSize(5, 10));
  EXPECT_TRUE(VariantsEqualStrict(Variant(1), Variant(1)));
  // Equal numbers of different variant types do not match.
  EXPECT_FALSE(VariantsEqualStrict(Variant(1), Variant(1.0)));
  EXPECT_FALSE(VariantsEqualStrict(Variant("a"), Variant("b")));
  for (char32_t c : {U'\0', U'\t', U'\n', U'\f', U'\r', U' '}) EXPECT_TRUE(IsTextSpaceChar(c));
  EXPECT_FALSE(IsTextSpaceChar(U'a'));
  TcxRegion empty, box(0, 0, 5, 5);
  EXPECT_TRUE(IsRegionEmpty(&empty));
  UnionRegion(&empty, &box);
  EXPECT_FALSE(IsRegionEmpty(&empty));
  // The owner component of a persistent: up the owner chain to the first component.
  TComponent owner(nullptr);
  TcxCustomEditProperties properties(&owner);
  TcxEditButton* button = properties.Buttons()->AddButton();
  // The search climbs from the button through its properties to the component that owns them.
  EXPECT_EQ(OwnerComponentOf(button), &owner);
  EXPECT_EQ(OwnerComponentOf(&owner), &owner);
  TcxCustomEditProperties loose(nullptr);
  // These properties have no owner, so the chain ends without meeting a component.
  EXPECT_EQ(OwnerComponentOf(loose.Buttons()), nullptr);
  EXPECT_EQ(OwnerComponentOf(nullptr), nullptr);
}

}  // namespace
