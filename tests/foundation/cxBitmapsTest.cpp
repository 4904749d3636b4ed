// TcxBitmap filters, blending, DrawImageWithState, TcxImageList and the system blend colours.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/cxGraphics.h"
#include "vcl/Forms.h"
#include "tests/foundation/cxGraphicsTestUtil.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"

using namespace korvan;

using cxtest::Rgb;
using cxtest::TPaintTarget;

namespace {
// Packs the channels as 0xAARRGGBB, so Quad(1, 2, 3, 255) is 0xFF010203. Nothing is masked: a
// channel outside 0..255 would spill into its neighbours.
uint32_t Quad(int r, int g, int b, int a) { return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// A 16 x 16 red square at 4..11 with a mask making everything else transparent.
void AddMaskedSquare(TCustomImageList& list) {
  // Both bitmaps are 16 x 16 whatever the list's item size is, so callers pass a list of that
  // size.
  TBitmap image{kStandalone}, mask{kStandalone};
  for (TBitmap* b : {&image, &mask}) {
    b->SetPixelFormat(pf32bit);
    b->SetSize(16, 16);
  }
  image.Canvas()->Brush()->SetColor(clBlue);  // hidden by the mask
  image.Canvas()->FillRect(TRect(0, 0, 16, 16));
  image.Canvas()->Brush()->SetColor(clRed);
  image.Canvas()->FillRect(TRect(4, 4, 12, 12));
  // White in the mask means transparent and black means opaque. The order matters: the black
  // square has to be painted over the white ground.
  mask.Canvas()->Brush()->SetColor(clWhite);
  mask.Canvas()->FillRect(TRect(0, 0, 16, 16));
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(TRect(4, 4, 12, 12));
  list.Add(&image, &mask);
}
}  // namespace

TEST(cxBitmap, BlendPixelFollowsTheSinglePrecisionFormula) {
  // The colour channels of src are already multiplied by its alpha, so only the constant alpha
  // scales them. The last row gives 128 * 238 / 255 = 119.5 for the source; its alpha becomes 192
  // * 238 / 255 = 179.2, which leaves 76 * (1 - 179.2 / 255) = 22.6 of the destination, together
  // 142.
  struct Case {
    uint32_t src, dst;
    Byte alpha;
    uint32_t want;
  };
  const Case cases[] = {
      {Quad(10, 20, 30, 255), Quad(200, 200, 200, 255), 255, Quad(10, 20, 30, 255)},  // opaque covers
      {Quad(0, 0, 0, 0), Quad(200, 100, 50, 0), 255, Quad(200, 100, 50, 0)},          // transparent keeps
      {Quad(200, 0, 0, 255), Quad(0, 0, 200, 255), 128, Quad(100, 0, 100, 255)},       // half
      {Quad(128, 128, 128, 128), Quad(255, 255, 255, 255), 255, Quad(255, 255, 255, 255)},  // capped
      {Quad(128, 128, 128, 192), Quad(76, 76, 76, 255), 238, Quad(142, 142, 142, 255)},
  };
  for (const Case& c : cases) {
    // BlendPixel reads and overwrites its second argument, so it works on a copy and the table row
    // stays intact.
    uint32_t d = c.dst;
    BlendPixel(c.src, d, c.alpha);
    EXPECT_EQ(d, c.want) << std::hex << c.src << " over " << c.dst;
  }
}

TEST(cxBitmap, PixelFilters) {
  TcxBitmap b(3, 1, kStandalone);
  // Each filter rewrites the bitmap in place, so every check below first loads fresh pixels.
  auto set = [&](std::vector<uint32_t> px) { b.WritePixels(px); };
  auto get = [&] {
    TRGBColors px;
    b.ReadPixels(px);
    return px;
  };
  set({0, Quad(1, 2, 3, 0), Quad(9, 9, 9, 40)});
  // The alpha becomes 255 for each pixel, the all-zero one included, which turns into opaque
  // black.
  b.ApplyPixelFilter(TcxPixelFilter::MakeOpaque);
  EXPECT_EQ(get(), (TRGBColors{Quad(0, 0, 0, 255), Quad(1, 2, 3, 255), Quad(9, 9, 9, 255)}));

  set({0, Quad(1, 2, 3, 0), Quad(9, 9, 9, 40)});
  // Only a pixel that has colour but no alpha is made opaque. A pixel of zero throughout stays
  // transparent, and an alpha that is already set, such as 40, is kept.
  b.ApplyPixelFilter(TcxPixelFilter::FixAlpha);
  EXPECT_EQ(get(), (TRGBColors{0, Quad(1, 2, 3, 255), Quad(9, 9, 9, 40)}));

  // Transparent: the zero pixel and the listed colours (alpha ignored).
  set({0, Quad(255, 0, 255, 255), Quad(9, 9, 9, 0)});
  b.TransparentColors()->AddColor(clFuchsia);
  b.ApplyPixelFilter(TcxPixelFilter::TransparencyMask);
  // White marks transparent and zero marks opaque. The third pixel has alpha 0 but is neither zero
  // throughout nor a listed colour, so it counts as opaque.
  EXPECT_EQ(get(), (TRGBColors{0xFFFFFFFFu, 0xFFFFFFFFu, 0}));
  // The list belongs to the bitmap and would otherwise stay in force for the filters that follow.
  b.TransparentColors()->Clear();

  set({0, Quad(200, 100, 50, 255), Quad(0, 255, 0, 10)});
  b.ApplyPixelFilter(TcxPixelFilter::AlphaGrey);
  // The weights give 14.58 + 71.46 + 10.63 = 96.67, so 97, and 182 for pure green. The alpha of
  // each pixel is left alone.
  int g1 = int(std::lround(0.0729 * 200 + 0.7146 * 100 + 0.2125 * 50));
  int g2 = int(std::lround(0.7146 * 255));
  EXPECT_EQ(get(), (TRGBColors{0, Quad(g1, g1, g1, 255), Quad(g2, g2, g2, 10)}));

  set({0, Quad(255, 0, 0, 255), Quad(0, 0, 0, 0)});
  b.ApplyPixelFilter(TcxPixelFilter::DisabledTint);
  // Pure red turns into grey 76 here, so this filter does not use the AlphaGrey weights, which
  // would give 0.0729 * 255, about 19. The shadow colour is then blended over the grey.
  uint32_t tinted = Quad(76, 76, 76, 255);
  BlendPixel(ColorToRGBQuad(clBtnShadow, 192), tinted, 238);
  EXPECT_EQ(get(), (TRGBColors{0, tinted, 0}));
  EXPECT_TRUE(b.HasAlphaChannel());
  // A new bitmap holds no alpha yet, in contrast to b, whose middle pixel is opaque after the
  // tint.
  TcxBitmap none(2, 2, kStandalone);
  EXPECT_FALSE(none.HasAlphaChannel());
}

TEST(cxImages, MaskedItemDrawnNormalAndDisabled) {
  TcxImageList list(nullptr, 16, 16);
  AddMaskedSquare(list);
  COLORREF bg = RGB(0, 128, 128);
  // Enabled: unchanged, the masked pixels show the background.
  TPaintTarget on(24, 24, TColor(bg));
  // The 16 x 16 item lands at 4, so its square at 4..11 appears at 8..15. Any blue around it would
  // mean that the mask was ignored.
  list.DrawInRect(0, on.bitmap.Canvas(), TRect(4, 4, 20, 20));
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      bool inSquare = x >= 8 && x < 16 && y >= 8 && y < 16;
      // ASSERT stops at the first wrong pixel instead of reporting up to 576 of them.
      ASSERT_EQ(on.Px(x, y), inSquare ? Rgb(clRed) : bg) << x << "," << y;
    }
  // Disabled: grey tinted by the shadow colour, and the highlight one pixel right and below
  // the opaque outline.
  TPaintTarget off(24, 24, TColor(bg));
  list.DrawInRect(0, off.bitmap.Canvas(), TRect(4, 4, 20, 20), dsNormal, false, false, false);
  // The same steps as the DisabledTint filter for red: grey 76, then the shadow colour blended
  // over it.
  uint32_t tinted = Quad(76, 76, 76, 255);
  BlendPixel(ColorToRGBQuad(clBtnShadow, 192), tinted, 238);
  // Drops the alpha byte, since the pixels read back are plain colours.
  COLORREF grey = PixelToColorRef(tinted) & 0xFFFFFF;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      bool inSquare = x >= 8 && x < 16 && y >= 8 && y < 16;
      // The highlight is the square moved by one, covering 9..16, and the grey square at 8..15
      // lies over it. What remains visible is column 16 for rows 9..16 and row 16 for columns
      // 9..16.
      bool edge = (x == 16 && y >= 9 && y <= 16) || (y == 16 && x >= 9 && x <= 16);
      COLORREF want = inSquare ? grey : edge ? Rgb(clBtnHighlight) : bg;
      ASSERT_EQ(off.Px(x, y), want) << x << "," << y;
    }
}

TEST(cxImages, AlphaItemDrawnDisabledIsGreyAtConstantAlpha151) {
  // The list keeps premultiplied pixels; an item with partial alpha is an alpha image (one
  // whose alpha is only 0 and 255 cannot be told from a masked one and is drawn as such).
  TcxImageList list(nullptr, 2, 1);
  TBitmap img{kStandalone};
  img.SetPixelFormat(pf32bit);
  img.SetSize(2, 1);
  static_cast<uint32_t*>(img.ScanLine(0))[0] = Quad(200, 100, 50, 200);
  static_cast<uint32_t*>(img.ScanLine(0))[1] = 0;
  list.AddAlpha(&img);
  // Read back from the list instead of worked out here, so the expectation does not depend on how
  // the list rounds when it premultiplies.
  uint32_t stored = static_cast<uint32_t*>(list.Image(0)->ScanLine(0))[0];
  TPaintTarget t(2, 1, TColor(RGB(10, 20, 30)));
  list.DrawInRect(0, t.bitmap.Canvas(), TRect(0, 0, 2, 1), dsNormal, false, false, false);
  // The grey is taken from the premultiplied channels, so it is premultiplied too and can go into
  // BlendPixel together with the stored alpha.
  int g = int(std::lround(0.0729 * ((stored >> 16) & 0xFF) + 0.7146 * ((stored >> 8) & 0xFF) + 0.2125 * (stored & 0xFF)));
  uint32_t want = ColorRefToPixel(RGB(10, 20, 30));
  BlendPixel(Quad(g, g, g, int(stored >> 24)), want, 151);
  EXPECT_EQ(t.Px(0, 0), PixelToColorRef(want) & 0xFFFFFF);
  // The second pixel is fully transparent, so the background must come through unchanged.
  EXPECT_EQ(t.Px(1, 0), RGB(10, 20, 30));
}

TEST(cxImages, NothingUsableDrawsNothing) {
  TcxImageList list(nullptr, 16, 16);
  AddMaskedSquare(list);
  TBitmap empty{kStandalone};
  struct Case {
    TBitmap* glyph;
    TCustomImageList* images;
    int index;
    TRect bg;
  };
  // Each row lacks something different: any image source, a glyph with a size and a valid index,
  // an index within the list, or an area to paint. The list holds one image, so index 1 is already
  // past its end.
  const Case cases[] = {
      {nullptr, nullptr, 0, TRect(0, 0, 16, 16)},
      {&empty, &list, -1, TRect(0, 0, 16, 16)},
      {nullptr, &list, 1, TRect(0, 0, 16, 16)},  // out of range
      {nullptr, &list, 0, TRect(4, 4, 4, 20)},   // zero-size background
  };
  for (const Case& c : cases) {
    TPaintTarget t(20, 20, clWhite);
    DrawImageWithState(t.canvas->DeviceContext(), TRect(0, 0, 16, 16), c.bg, c.glyph, c.images, c.index, 0);
    // An empty rectangle means that no pixel differs from the white ground.
    EXPECT_EQ(t.InkBounds(0xFFFFFF), TRect());
  }
  TPaintTarget t(20, 20, clWhite);
  t.canvas->DrawImageListItem(&list, 0, 0, 5);
  t.canvas->DrawImageListItem(nullptr, 0, 0, 0);
  t.canvas->DrawGlyph(0, 0, nullptr);
  t.canvas->DrawGlyph(0, 0, &empty, false);
  EXPECT_EQ(t.InkBounds(0xFFFFFF), TRect());
  // A valid call on the same canvas does leave ink, so the empty results above are not due to a
  // canvas that cannot be painted. The square at 4..12 moves by 2 to 6..14.
  t.canvas->DrawImageListItem(&list, 2, 2, 0);
  EXPECT_EQ(t.InkBounds(0xFFFFFF), TRect(6, 6, 14, 14));
}

TEST(cxImages, GlyphTransparencyAndBackground) {
  TBitmap glyph{kStandalone};
  glyph.SetPixelFormat(pf32bit);
  glyph.SetSize(4, 4);
  glyph.Canvas()->Brush()->SetColor(clFuchsia);  // the bottom-left pixel: transparent
  glyph.Canvas()->FillRect(TRect(0, 0, 4, 4));
  glyph.Canvas()->Brush()->SetColor(clGreen);
  glyph.Canvas()->FillRect(TRect(1, 1, 3, 3));
  TPaintTarget clear(6, 6, clWhite), filled(6, 6, clWhite);
  // Glyph pixel (0, 0) lands at (1, 1) and the green part begins at (2, 2), so these two points
  // tell transparent from opaque.
  clear.canvas->DrawGlyph(1, 1, &glyph);
  // The background colour fills only the rectangle of the glyph; the pixel at (0, 0) outside it
  // stays white.
  filled.canvas->DrawGlyph(1, 1, &glyph, true, clYellow);
  EXPECT_EQ(clear.Px(1, 1), 0xFFFFFFu);
  EXPECT_EQ(clear.Px(2, 2), Rgb(clGreen));
  EXPECT_EQ(filled.Px(1, 1), Rgb(clYellow));
  EXPECT_EQ(filled.Px(0, 0), 0xFFFFFFu);
  // Drawn through DrawImageWithState with the glyph's own transparency.
  TPaintTarget state(6, 6, clWhite);
  // Bounds takes left, top, width and height, so the glyph is drawn at its own size, 4 x 4, from
  // (1, 1).
  DrawImageWithState(state.canvas->DeviceContext(), Bounds(1, 1, 4, 4), TRect(0, 0, 6, 6), &glyph, nullptr, -1, 0);
  EXPECT_EQ(state.Px(1, 1), 0xFFFFFFu);
  EXPECT_EQ(state.Px(2, 2), Rgb(clGreen));
}

TEST(cxImageList, CopyImagesClampsAndUpdateBracketsSilenceChanges) {
  TcxImageList source(nullptr, 16, 16);
  for (int i = 0; i < 5; ++i) AddMaskedSquare(source);
  // Mark each source image by a pixel of its own.
  for (int i = 0; i < 5; ++i) static_cast<uint32_t*>(source.Image(i)->ScanLine(5))[5] = Quad(i * 40, 0, 0, 255);
  TcxImageList copy(nullptr, 16, 16);
  int changes = 0;
  copy.OnChange = [&](TObject*) { ++changes; };
  // Starts at image 2 and asks for 100; only 2, 3 and 4 exist, so three are copied, with marks 80,
  // 120 and 160.
  copy.CopyImages(&source, 2, 100);
  ASSERT_EQ(copy.Count(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(static_cast<uint32_t*>(copy.Image(i)->ScanLine(5))[5], Quad((i + 2) * 40, 0, 0, 255));
  // The masked pixels stay transparent in the copy.
  EXPECT_EQ(static_cast<uint32_t*>(copy.Image(0)->ScanLine(0))[0] >> 24, 0u);

  // Whatever the copying above reported is dropped, so that only the brackets below are counted.
  changes = 0;
  copy.EndImageUpdate();  // without a begin: nothing
  EXPECT_EQ(changes, 0);
  // The brackets nest. While one is open the added image raises no OnChange, and only the
  // outermost end reports, once for everything that happened inside.
  copy.BeginImageUpdate();
  copy.BeginImageUpdate();
  AddMaskedSquare(copy);
  copy.EndImageUpdate(true);  // an outer bracket is still open
  EXPECT_EQ(changes, 0);
  copy.EndImageUpdate(true);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(copy.IsUpdating());

  TcxImageList assigned(nullptr, 8, 8);
  changes = 0;
  assigned.OnChange = [&](TObject*) { ++changes; };
  // Takes over the item size as well, 16 instead of the 8 given at construction, and reports the
  // whole assignment as one change.
  assigned.Assign(&source);
  EXPECT_EQ(assigned.Count(), 5);
  EXPECT_EQ(assigned.Width(), 16);
  EXPECT_EQ(changes, 1);
}

// Adds nothing to the headless fixture; it only gives these tests a suite name of their own, as
// TEST_F needs a class.
class cxBlendColours : public testing_support::THeadlessFixture {};

TEST_F(cxBlendColours, BlackButtonFaceGivesTheHighlightColour) {
  const int idx[] = {COLOR_BTNFACE, COLOR_HIGHLIGHT, COLOR_WINDOW};
  const COLORREF normal[] = {RGB(200, 100, 50), RGB(0, 0, 128), RGB(255, 255, 255)};
  SetSysColors(3, idx, normal);
  // Per channel: MulDiv of each system colour, clamped.
  EXPECT_EQ(COLORREF(MixSystemColorsByPercent(14, 44, 40)), RGB(28 + 0 + 102, 14 + 0 + 102, 7 + 56 + 102));
  // A percentage may be negative: red is -4 + 0 + 184 = 180, where 184 is 183.6 rounded.
  EXPECT_EQ(COLORREF(MixSystemColorsByPercent(-2, 30, 72)), RGB(180, 182, 221));
  const COLORREF black[] = {RGB(0, 0, 0), RGB(0, 0, 128), RGB(255, 255, 255)};
  SetSysColors(3, idx, black);
  // With a black button face both colours are the plain highlight colour instead of a mixture.
  EXPECT_EQ(COLORREF(PressedBlendColor()), RGB(0, 0, 128));
  EXPECT_EQ(COLORREF(HotTrackBlendColor()), RGB(0, 0, 128));
  // System colours are shared by later code, so they are put back. The checks above are EXPECTs,
  // which let the test run on to this line even when they fail.
  ResetSysColors();
}

// The screen's nearest colour is asked without a screen DC: painted pixels that wait to be
// presented stay waiting (taking a screen DC presents them first and copies the frame buffer,
// which its release compares again), and the answers are the screen DC's.
TEST_F(cxBlendColours, NearestScreenColourTakesNoScreenDC) {
  InitializeForms();
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 200, 150);
  form->Show();
  Pump();
  HWND wnd = form->Handle();
  InvalidateRect(wnd, nullptr, TRUE);
  // Paints at once, so the pixels are drawn before the present count is taken on the next line.
  UpdateWindow(wnd);
  const int presents = S().Backend().PresentCount(wnd);
  const TColor colours[] = {clBtnFace, clHighlight, clRed, TColor(RGB(1, 2, 3)), TColor(RGB(255, 254, 253))};
  std::vector<TColor> nearest;
  for (TColor c : colours) nearest.push_back(NearestScreenColor(c));
  EXPECT_EQ(S().Backend().PresentCount(wnd), presents) << "no screen DC was taken";
  // The test takes its own screen DC only now; taken earlier, it would present the waiting pixels
  // and spoil the count compared above.
  HDC screen = GetDC(nullptr);
  for (std::size_t i = 0; i < nearest.size(); ++i)
    EXPECT_EQ(COLORREF(nearest[i]), GetNearestColor(screen, ColorToRGB(colours[i]))) << i;
  ReleaseDC(nullptr, screen);
  form->Free();
}

TEST(cxBitmap, BlendDCAreaStretchesAndBlends) {
  // Drawn pixels carry alpha 0, so as premultiplied pixels they add to the destination.
  TPaintTarget src(2, 2, TColor(RGB(10, 20, 30))), dst(4, 4, TColor(RGB(1, 2, 3)));
  // A source alpha of 0 leaves the destination at full weight, so the channels simply add up: 10 +
  // 1, 20 + 2, 30 + 3. The corner (3, 3) has a value only if the 2 x 2 source is stretched over
  // the whole 4 x 4 area.
  BlendDCArea(dst.canvas->DeviceContext(), src.canvas->DeviceContext(), TRect(0, 0, 4, 4), TRect(0, 0, 2, 2), false, 255);
  EXPECT_EQ(dst.Px(3, 3), RGB(11, 22, 33));
  dst.canvas->FillRectColor(TRect(0, 0, 4, 4), clBlack);
  TcxBitmap opaque(2, 2, kStandalone);
  TRGBColors px(4, Quad(255, 255, 255, 255));
  opaque.WritePixels(px);
  // Opaque white at constant alpha 128 over black gives 255 * 128 / 255 = 128 per channel.
  BlendBitmapArea(&dst.bitmap, &opaque, TRect(0, 0, 4, 4), TRect(0, 0, 2, 2), false, 128);
  EXPECT_EQ(dst.Px(3, 3), RGB(128, 128, 128));
}

namespace {
// A control that paints its client area in stripes: x < 15 red, else blue.
class TStriped : public TCustomControl {
 public:
  explicit TStriped(TComponent* owner) : TCustomControl(owner) {}
  int Paints = 0;
  // Whether csPaintCopy was set during the last Paint. It is stored at that moment because the
  // flag is gone again once the background has been painted.
  bool SawPaintCopy = false;

 protected:
  void Paint() override {
    ++Paints;
    SawPaintCopy = ControlState().Contains(csPaintCopy);
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect(TRect(0, 0, 15, Height()));
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(TRect(15, 0, Width(), Height()));
  }
};
}  // namespace

class cxParentBackground : public testing_support::THeadlessFixture {};

TEST_F(cxParentBackground, PaintsTheParentUnderTheControl) {
  InitializeForms();
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 200, 150);
  auto* parentPtr = new TStriped(form);
  TStriped& parent = *parentPtr;
  parent.SetParent(form);
  parent.SetBounds(0, 0, 60, 40);
  parent.SetDoubleBuffered(true);
  auto* childPtr = new TStriped(form);
  TStriped& child = *childPtr;
  child.SetParent(&parent);
  // At this offset the parent's colour change at x = 15 falls on x = 5 of the child. The child's
  // own stripe changes at 15, so a blue pixel at 5 can only come from the parent.
  child.SetBounds(10, 5, 20, 20);
  form->Show();
  Pump();
  // The child's canvas gets what the parent shows at (10..30, 5..25): red up to x 15.
  TPaintTarget t(20, 20, clWhite);
  PaintControlParentBackground(&child, t.canvas.get(), TRect(0, 0, 20, 20));
  EXPECT_EQ(t.Px(0, 0), Rgb(clRed));
  EXPECT_EQ(t.Px(4, 19), Rgb(clRed));
  EXPECT_EQ(t.Px(5, 0), Rgb(clBlue));
  EXPECT_TRUE(parent.SawPaintCopy);
  // The flag and any saved canvas state last only for the call; both must be gone when it returns.
  EXPECT_FALSE(parent.ControlState().Contains(csPaintCopy));
  EXPECT_EQ(t.canvas->SavedStateCount(), 0);
  // Only the part asked for is painted.
  TPaintTarget part(20, 20, clWhite);
  PaintParentUnderControl(&child, part.canvas.get(), TRect(0, 0, 3, 3), false);
  EXPECT_EQ(part.InkBounds(0xFFFFFF), TRect(0, 0, 3, 3));
  // A null control and one without a parent paint nothing. The orphan is given the full 20 x 20
  // area, so any ink from it would enlarge the 3 x 3 bounds found before.
  PaintParentUnderControl(nullptr, part.canvas.get(), TRect(0, 0, 3, 3), false);
  TStriped orphan(nullptr);
  PaintParentUnderControl(&orphan, part.canvas.get(), TRect(0, 0, 20, 20), false);
  EXPECT_EQ(part.InkBounds(0xFFFFFF), TRect(0, 0, 3, 3));
  // The form owns both striped controls and frees them with itself.
  form->Free();
}
