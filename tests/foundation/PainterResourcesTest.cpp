// The painter unit's shared resources: the skin registry, the scroll-bar patterns and the
// pre-rendered radio-button images.
#include "tests/foundation/PainterTestUtil.h"

using namespace korvan;

using namespace paintertest;

namespace {

// The first pixel of the radio pattern with the given code.
TPoint PixelWithCode(Byte code) {
  // Cell (x, y) lives at y * cx + x, so in an image 13 wide the cell (2, 1) would be entry 15.
  // Rows are scanned from the top and each from the left, so the result is the leftmost cell of
  // the highest row that holds the code.
  const std::vector<Byte>& pattern = TcxRadioButtonImageList::Pattern();
  TSize size = SharedRadioButtonImages()->ImageSize();
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x)
      if (pattern[size_t(y) * size_t(size.cx) + size_t(x)] == code) return TPoint(x, y);
  // A missing code gives (-1, -1). Most callers use the point as a canvas position without looking
  // at it, and RadioImagesCoverEveryVariant is the test that shows codes 1 to 6 are present.
  return TPoint(-1, -1);
}

}  // namespace

TEST_F(PainterTest, SkinRegistryFindsNamesIgnoringCase) {
  TcxExtendedStylePainters* skins = ExtendedStylePainters();
  ASSERT_NE(skins, nullptr);
  // Starts as a known class so that the failed lookup below can be seen to leave it alone.
  TcxCustomLookAndFeelPainterClass found = Standard();
  // The registry is shared, so this count holds on a repeated run only because the test empties
  // the registry at its end.
  EXPECT_EQ(skins->Count(), 0);
  EXPECT_FALSE(skins->PainterByName("Lilian", found));
  EXPECT_EQ(found, Standard());  // untouched
  skins->Register("Lilian", Office11());
  skins->Register("Caramel", Flat());
  TcxExtendedStylePainterEntry* entry = nullptr;
  // Indexes follow the order of registration: Lilian is 0 and Caramel is 1.
  EXPECT_EQ(skins->IndexOfName("CARAMEL", entry), 1);
  EXPECT_EQ(entry->Painter(), Flat());
  EXPECT_TRUE(skins->PainterByName("lilian", found));
  EXPECT_EQ(found, Office11());
  EXPECT_EQ(skins->IndexOfName("Missing", entry), -1);
  // A failed search still moves entry, here to Caramel at index 1, so success must be judged by
  // the returned index and not by the pointer.
  EXPECT_EQ(entry, skins->ItemAt(1));  // the last entry examined
  skins->Clear();
}

TEST_F(PainterTest, ScrollBarPatternsFollowTheSystemColours) {
  TBitmap* normal = cxScrollBarNormalPattern();
  TBitmap* pressed = cxScrollBarPressedPattern();
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(pressed, nullptr);
  EXPECT_EQ(normal->Width(), 8);
  EXPECT_EQ(normal->Height(), 8);
  // The mask drops the top byte, leaving the 0xBBGGRR part that Rgb values are compared with.
  auto px = [](TBitmap* b, int x, int y) { return b->Canvas()->Pixels(x, y) & 0xFFFFFF; };
  // The three probes fit a checkerboard in which cells with an even x + y take the face colour: 0
  // + 0 and 7 + 7 are even, 1 + 0 is odd.
  EXPECT_EQ(px(normal, 0, 0), Rgb(clBtnFace));
  EXPECT_EQ(px(normal, 1, 0), Rgb(clBtnHighlight));
  EXPECT_EQ(px(normal, 7, 7), Rgb(clBtnFace));
  EXPECT_EQ(px(pressed, 0, 0), 0u);
  EXPECT_EQ(px(pressed, 0, 1), Rgb(cl3DDkShadow));
  const int indexes[] = {COLOR_BTNFACE, COLOR_BTNHIGHLIGHT};
  const COLORREF colors[] = {0x336699, 0xEEDDCC};
  SetSysColors(2, indexes, colors);
  // The bitmaps hold finished pixels, so they are painted again once the new system colours are in
  // place.
  RefreshScrollBarPatterns();
  EXPECT_EQ(cxScrollBarNormalPattern(), normal);  // repainted, not recreated
  EXPECT_EQ(px(normal, 0, 0), 0x336699u);
  EXPECT_EQ(px(normal, 1, 0), 0xEEDDCCu);
  TPaintTarget page(8, 8);
  Standard()->PaintScrollBarPart(page.canvas.get(), false, TRect(0, 0, 8, 8), sbpPageDown, cxbsNormal);
  // The page area is filled with the pattern. Cell (2, 2) has an even sum and therefore shows the
  // new face colour.
  EXPECT_EQ(page.Px(2, 2), 0x336699u);
  // The colours go back first, then the patterns are repainted from them. TearDown restores the
  // colours but does not call RefreshScrollBarPatterns, so without this pair the shared bitmaps
  // could keep the test colours.
  ResetSysColors();
  RefreshScrollBarPatterns();
}

TEST_F(PainterTest, RadioImagesCoverEveryVariant) {
  TcxRadioButtonImageList* list = SharedRadioButtonImages();
  TSize size = list->ImageSize();
  // Four looks, four button states and three yes/no flags give 4 * 4 * 8 = 128 images. The default
  // state has none of its own and shares those of the normal state.
  EXPECT_EQ(list->Images()->Count(), 128);
  EXPECT_EQ(list->Images()->Width(), size.cx);
  EXPECT_EQ(list->Images()->Height(), size.cy);
  EXPECT_GT(size.cx, 8);
  EXPECT_EQ(Standard()->RadioButtonExtent(), size);
  EXPECT_EQ(list->ImageIndexOf(lfFlat, cxbsNormal, false, false, false), 0);
  EXPECT_EQ(list->ImageIndexOf(lfOffice11, cxbsDisabled, true, true, true), 127);
  // The sum is 86. A mixed case like this notices swapped weights, which the two ends 0 and 127
  // cannot.
  EXPECT_EQ(list->ImageIndexOf(lfUltraFlat, cxbsPressed, false, true, true), 2 + 4 + 16 + 64);
  // The pattern holds an outline, an inner ring, a body and a dot.
  for (Byte code = 1; code <= 6; ++code) EXPECT_NE(PixelWithCode(code), TPoint(-1, -1)) << int(code);
  EXPECT_FALSE(TcxRadioButtonImageList::DotRect().IsEmpty());
}

TEST_F(PainterTest, DefaultButtonStateDrawsTheNormalRadioImage) {
  TcxRadioButtonImageList* list = SharedRadioButtonImages();
  for (int kind = lfFlat; kind <= lfOffice11; ++kind)
    for (bool checked : {false, true}) {
      // Mind the argument order: ImageIndexOf takes checked last, while DrawImage takes it first
      // of the three flags. All are bool, so the compiler accepts a mix-up.
      Integer normal = list->ImageIndexOf(TcxLookAndFeelKind(kind), cxbsNormal, false, false, checked);
      EXPECT_EQ(list->ImageIndexOf(TcxLookAndFeelKind(kind), cxbsDefault, false, false, checked), normal);
      TPaintTarget a(20, 20), b(20, 20);
      list->DrawImage(a.canvas.get(), 2, 2, clDefault, TcxLookAndFeelKind(kind), cxbsDefault, checked, false, false);
      list->DrawImage(b.canvas.get(), 2, 2, clDefault, TcxLookAndFeelKind(kind), cxbsNormal, checked, false, false);
      // Every pixel of both canvases is compared, and ASSERT ends the test at the first difference
      // instead of reporting up to 400 of them.
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(a.Px(x, y), b.Px(x, y)) << kind << checked;
    }
}

TEST_F(PainterTest, RadioImageColoursByLookAndState) {
  const struct {
    const char* what;
    TcxLookAndFeelKind kind;
    TcxButtonState state;
    bool checked, focused, designing;
    // These are the colours for pattern codes 1, 5 and 6. In the unchecked rows dot equals body,
    // which is how the dot disappears without a second pattern.
    TColor outline, body, dot;
  } cases[] = {
      {"ultra flat hot", lfUltraFlat, cxbsHot, false, false, false, clHighlight, HotTrackBlendColor(),
       HotTrackBlendColor()},
      {"ultra flat focused", lfUltraFlat, cxbsNormal, true, true, false, clHighlight, clWindow, clWindowText},
      {"ultra flat designing, disabled", lfUltraFlat, cxbsDisabled, false, false, true, clBtnShadow, clBtnFace,
       clBtnFace},
      {"standard disabled checked", lfStandard, cxbsDisabled, true, false, false, clBtnShadow, clBtnFace, clBtnShadow},
      {"standard pressed", lfStandard, cxbsPressed, true, false, false, clBtnShadow, clBtnFace, clWindowText},
      {"flat normal", lfFlat, cxbsNormal, false, false, false, clBtnShadow, clWindow, clWindow},
      {"office normal", lfOffice11, cxbsNormal, true, false, false, clBtnText, clWindow, clWindowText},
      {"office hot", lfOffice11, cxbsHot, false, false, false, Office11HighlightFrameColor, Office11HotFaceColor,
       Office11HotFaceColor},
      {"office disabled checked", lfOffice11, cxbsDisabled, true, false, false, Office11DisabledGlyphColor, clBtnFace,
       Office11DisabledGlyphColor},
  };
  // One pattern serves all variants, so the probe points are looked up once, and only the colour
  // map changes from case to case.
  TPoint outline = PixelWithCode(1), body = PixelWithCode(5), dot = PixelWithCode(6);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Indexed directly by pattern code. Codes run from 0 to 6, hence seven slots.
    TColor map[7];
    TcxRadioButtonImageList::BuildColorMap(c.kind, c.state, c.checked, c.focused, c.designing, map);
    // The map is checked before the drawn pixels, so a failure tells a wrong colour choice from a
    // wrong image or index.
    EXPECT_EQ(map[1], c.outline);
    EXPECT_EQ(map[5], c.body);
    EXPECT_EQ(map[6], c.dot);
    TPaintTarget t(20, 20);
    // Drawn at (0, 0), so pattern coordinates serve as canvas coordinates unchanged.
    SharedRadioButtonImages()->DrawImage(t.canvas.get(), 0, 0, clDefault, c.kind, c.state, c.checked, c.focused,
                                         c.designing);
    EXPECT_EQ(t.Px(outline.X, outline.Y), Rgb(c.outline));
    EXPECT_EQ(t.Px(body.X, body.Y), Rgb(c.body));
    EXPECT_EQ(t.Px(dot.X, dot.Y), Rgb(c.dot));
  }
  // The standard look's rings: shadow and highlight outside, dark shadow and light inside.
  TColor map[7];
  TcxRadioButtonImageList::BuildColorMap(lfStandard, cxbsNormal, false, false, false, map);
  EXPECT_EQ(map[2], clBtnHighlight);
  EXPECT_EQ(map[3], cl3DDkShadow);
  EXPECT_EQ(map[4], cl3DLight);
}

TEST_F(PainterTest, RadioImageBackgroundOutsideTheCircle) {
  TSize size = SharedRadioButtonImages()->ImageSize();
  ASSERT_EQ(TcxRadioButtonImageList::Pattern()[0], 0);  // the corner lies outside the circle
  TPaintTarget plain(20, 20, clYellow), onColor(20, 20, clYellow);
  // With clDefault the cells outside the circle keep what the canvas already shows; with a real
  // colour, as in the next call, they are filled with it.
  Standard()->PaintRadioButton(plain.canvas.get(), 3, 4, cxbsNormal, true, false, clDefault);
  Standard()->PaintRadioButton(onColor.canvas.get(), 3, 4, cxbsNormal, true, false, clAqua);
  EXPECT_EQ(plain.Px(3, 4), Rgb(clYellow));
  EXPECT_EQ(onColor.Px(3, 4), Rgb(clAqua));
  EXPECT_TRUE(plain.UntouchedOutside(Bounds(3, 4, size.cx, size.cy), Rgb(clYellow)));
  EXPECT_TRUE(onColor.UntouchedOutside(Bounds(3, 4, size.cx, size.cy), Rgb(clYellow)));
  TPoint body = PixelWithCode(5);
  // The background argument reaches only the cells outside the circle, so the body is the window
  // colour on both canvases.
  EXPECT_EQ(plain.Px(3 + body.X, 4 + body.Y), Rgb(clWindow));
  EXPECT_EQ(onColor.Px(3 + body.X, 4 + body.Y), Rgb(clWindow));
}

TEST_F(PainterTest, RadioImagesFollowASystemColourChange) {
  TcxRadioButtonImageList* list = SharedRadioButtonImages();
  TPoint body = PixelWithCode(5);
  const int index = COLOR_WINDOW;
  const COLORREF color = 0x204060;
  SetSysColors(1, &index, &color);
  ASSERT_NE(PaletteListener(), nullptr);
  // The broadcast makes the shared list redraw its images in the new colours. The list object
  // itself stays, so pointers to it remain good.
  PaletteListener()->BroadcastChange();
  EXPECT_EQ(SharedRadioButtonImages(), list);
  TPaintTarget t(20, 20);
  Flat()->PaintRadioButton(t.canvas.get(), 0, 0, cxbsNormal, false, false, clDefault);
  EXPECT_EQ(t.Px(body.X, body.Y), color);
  // Still 128, so the redrawn images replace the old ones and are not appended to them.
  EXPECT_EQ(list->Images()->Count(), 128);
  // Reset before the broadcast: the other way round, the images would be redrawn from the test
  // colour and stay that way for later tests.
  ResetSysColors();
  PaletteListener()->BroadcastChange();
}
