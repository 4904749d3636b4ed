// Exact pixels of the drawing primitives, raster operations, clipping and origins.
#include <climits>
#include <functional>

#include "GdiTestUtil.h"

namespace {

// Ends each row with a newline, the form in which Canvas::Mask gives its picture back. In these
// pictures '#' is a pixel that differs from the colour passed to Mask, so a red and a black pixel
// look the same under kWhite.
std::string Rows(std::initializer_list<const char*> rows) {
  std::string s;
  for (const char* r : rows) s += std::string(r) + "\n";
  return s;
}

// A line from one point to another, and the white pixels it leaves (Rows).
struct LineCase {
  POINT from, to;
  std::string expected;
};

// The cases run in a loop, so a failed comparison needs the two points in its message to tell
// which case it was.
std::string Describe(const LineCase& c) {
  return std::to_string(c.from.X) + "," + std::to_string(c.from.Y) + " -> " + std::to_string(c.to.X) + "," +
         std::to_string(c.to.Y);
}
}  // namespace

TEST(GdiLines, EndPointIsExcluded) {
  // Both directions are listed because the excluded pixel changes sides: (1, 1) to (5, 1) fills
  // columns 1 to 4, while (5, 2) to (1, 2) fills columns 5 down to 2. Equal points leave nothing.
  // From (0, 0) to (1, 3) the exact x is 0, 0.33 and 0.67, which rounds to columns 0, 0 and 1.
  const LineCase cases[] = {
      {{1, 1}, {5, 1}, Rows({"......", ".####.", "......", "......"})},
      {{5, 2}, {1, 2}, Rows({"......", "......", "..####", "......"})},
      {{0, 0}, {0, 3}, Rows({"#.....", "#.....", "#.....", "......"})},
      {{0, 0}, {3, 3}, Rows({"#.....", ".#....", "..#...", "......"})},
      {{3, 3}, {0, 0}, Rows({"......", ".#....", "..#...", "...#.."})},
      {{2, 2}, {2, 2}, Rows({"......", "......", "......", "......"})},
      // One pixel aside over the length: not straight, each pixel where the line passes.
      {{0, 0}, {1, 3}, Rows({"#.....", "#.....", ".#....", "......"})},
      {{0, 0}, {3, 1}, Rows({"##....", "..#...", "......", "......"})},
  };
  for (const LineCase& c : cases) {
    Canvas cv(6, 4);
    MoveToEx(cv.dc, c.from.X, c.from.Y, nullptr);
    LineTo(cv.dc, c.to.X, c.to.Y);
    EXPECT_EQ(cv.Mask(kWhite), c.expected) << Describe(c);
    POINT p;
    GetCurrentPositionEx(cv.dc, &p);
    // The current position moves to the end point although that pixel was not drawn. The next
    // LineTo starts there and draws it, so joined segments hit the shared pixel once.
    EXPECT_EQ(p, c.to);
  }
}

TEST(GdiLines, PolylineDrawsSharedVerticesOnceUnderXor) {
  Canvas cv(6, 6);
  SetROP2(cv.dc, R2_XORPEN);
  // Declared after the canvas and therefore destroyed before it, while cv.dc still exists. The
  // other tests keep the same order.
  Selected pen(cv.dc, CreatePen(PS_SOLID, 1, kWhite));
  // The first point is repeated to close the outline. Each segment leaves its end to the next one,
  // and the last end, (1, 1), was already drawn as the first start. A vertex drawn twice would go
  // white, black, white and show as a gap in the corner.
  POINT pts[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}, {1, 1}};
  Polyline(cv.dc, pts, 5);
  // XOR of white on white gives black: every outline pixel is hit exactly once.
  EXPECT_EQ(cv.Mask(kWhite), Rows({"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}));
}

// Lines across and down a clip with a hole (a clip of several boxes): each pixel of the line
// outside the hole is drawn once (XOR drawn twice leaves no trace), in every direction.
TEST(GdiLines, StraightLinesStopAtAClipOfSeveralBoxes) {
  // The hole covers columns 3 and 4 in rows 1 and 2. Ends such as 8 and -1 lie just off the
  // canvas, so the excluded end pixel costs nothing visible. The last case runs down column 5,
  // right beside the hole, and must stay whole.
  const LineCase cases[] = {
      {{0, 1}, {8, 1}, Rows({"........", "###..###", "........", "........"})},
      {{7, 2}, {-1, 2}, Rows({"........", "........", "###..###", "........"})},
      {{3, 0}, {3, 4}, Rows({"...#....", "........", "........", "...#...."})},
      {{4, 3}, {4, -1}, Rows({"....#...", "........", "........", "....#..."})},
      {{5, 0}, {5, 4}, Rows({".....#..", ".....#..", ".....#..", ".....#.."})},
  };
  for (int rop : {R2_COPYPEN, R2_XORPEN}) {
    for (const LineCase& c : cases) {
      Canvas cv(8, 4);
      ExcludeClipRect(cv.dc, 3, 1, 5, 3);
      SetROP2(cv.dc, rop);
      // The pen has to leave ink that is not white: a white pen does so under XOR, where white on
      // white gives black, but under plain copying it would be invisible, hence red.
      Selected pen(cv.dc, CreatePen(PS_SOLID, 1, rop == R2_XORPEN ? kWhite : kRed));
      POINT pts[] = {c.from, c.to};
      Polyline(cv.dc, pts, 2);
      EXPECT_EQ(cv.Mask(kWhite), c.expected) << rop << ": " << Describe(c);
      // Copying the same line again changes nothing, so the second pass tells something under XOR
      // alone. There it must bring back a blank canvas, for which Ink gives an empty rectangle.
      if (rop != R2_XORPEN) continue;
      Polyline(cv.dc, pts, 2);
      EXPECT_EQ(cv.Ink(kWhite), RECT()) << Describe(c);
    }
  }
}

// Draws one row per pen and turns it into letters. The dot pen runs three pixels on and three off,
// and opaque mode fills its gaps with the background colour. The dash row has no gap because the
// first dash is at least as long as the 12 pixels tested.
TEST(GdiLines, PenStyles) {
  struct Case {
    const char* name;
    std::function<HPEN()> make;
    int bkMode;
    std::string row;  // 12 pixels of a horizontal line: '#' pen, 'b' background colour, '.' untouched
  } cases[] = {
      {"dot", [] { return CreatePen(PS_DOT, 1, kBlack); }, TRANSPARENT, "###...###..."},
      {"dot opaque", [] { return CreatePen(PS_DOT, 1, kBlack); }, OPAQUE, "###bbb###bbb"},
      {"dash", [] { return CreatePen(PS_DASH, 1, kBlack); }, TRANSPARENT, "############"},
      {"alternate", [] {
         LOGBRUSH lb{BS_SOLID, kBlack, 0};
         return ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
       }, TRANSPARENT, "#.#.#.#.#.#."},
      {"user style", [] {
         LOGBRUSH lb{BS_SOLID, kBlack, 0};
         // Lengths alternate between drawn and skipped pixels: two on, one off, which repeats as
         // "##." along the row.
         DWORD st[] = {2, 1};
         return ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &lb, 2, st);
       }, TRANSPARENT, "##.##.##.##."},
      {"null", [] { return CreatePen(PS_NULL, 1, kBlack); }, OPAQUE, "............"},
  };
  for (const Case& c : cases) {
    Canvas cv(12, 1);
    HPEN pen = c.make();
    // ASSERT leaves the test at once, so a pen that could not be made is not selected and drawn
    // with.
    ASSERT_NE(pen, nullptr) << c.name;
    Selected sel(cv.dc, pen);
    SetBkMode(cv.dc, c.bkMode);
    // Red differs from both the black pen and the white canvas, so a filled gap can be told from
    // an untouched one.
    SetBkColor(cv.dc, kRed);
    MoveToEx(cv.dc, 0, 0, nullptr);
    // The end point 12 is just outside the canvas, so all 12 columns belong to the line.
    LineTo(cv.dc, 12, 0);
    std::string got;
    for (int x = 0; x < 12; ++x) got += cv.At(x, 0) == kBlack ? '#' : cv.At(x, 0) == kRed ? 'b' : '.';
    EXPECT_EQ(got, c.row) << c.name;
  }
  // Styled pens wider than one pixel draw solid; geometric pens cannot alternate.
  LOGBRUSH lb{BS_SOLID, kBlack, 0};
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_ALTERNATE, 1, &lb, 0, nullptr), nullptr);
}

TEST(GdiShapes, RectangleEdgesAndNullPen) {
  Canvas cv(8, 6);
  Selected brush(cv.dc, CreateSolidBrush(kRed));
  // Right and bottom are exclusive: the shape covers columns 1 to 5 and rows 1 to 4. The outline
  // lies inside that box, which leaves columns 2 to 4 and rows 2 to 3 to the brush.
  Rectangle(cv.dc, 1, 1, 6, 5);
  EXPECT_EQ(cv.Mask(kWhite), Rows({"........", ".#####..", ".#####..", ".#####..", ".#####..", "........"}));
  EXPECT_EQ(cv.At(1, 1), kBlack);
  EXPECT_EQ(cv.At(5, 4), kBlack);
  EXPECT_EQ(cv.At(2, 2), kRed);
  EXPECT_EQ(cv.At(4, 3), kRed);

  cv.Clear(kWhite);
  SelectObject(cv.dc, GetStockObject(NULL_PEN));
  Rectangle(cv.dc, 1, 1, 6, 5);
  // Without a pen the fill is one pixel smaller to the right and below.
  EXPECT_EQ(cv.Mask(kWhite), Rows({"........", ".####...", ".####...", ".####...", "........", "........"}));
}

TEST(GdiShapes, FillFrameAndInvertRect) {
  Canvas cv(6, 5);
  RECT r(1, 1, 5, 4);
  // The brush is passed directly to both calls without being selected. It stays the caller's and
  // is deleted at the end.
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(cv.dc, &r, red);
  EXPECT_EQ(cv.Mask(kWhite), Rows({"......", ".####.", ".####.", ".####.", "......"}));
  cv.Clear(kWhite);
  FrameRect(cv.dc, &r, red);
  EXPECT_EQ(cv.Mask(kWhite), Rows({"......", ".####.", ".#..#.", ".####.", "......"}));
  // A system colour index + 1 stands for the system colour brush.
  FillRect(cv.dc, &r, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)));
  EXPECT_EQ(cv.At(2, 2), GetSysColor(COLOR_BTNFACE));
  auto before = cv.Pixels();
  InvertRect(cv.dc, &r);
  // Inverting takes each channel from 255: 255 - 192 = 63. The second call gives 255 - 63 = 192
  // again, so the pixels match the copy taken before.
  EXPECT_EQ(cv.At(2, 2), RGB(63, 63, 63));
  InvertRect(cv.dc, &r);
  EXPECT_EQ(cv.Pixels(), before);
  DeleteObject(red);
}

TEST(GdiShapes, EllipseIsSymmetricAndTouchesItsBox) {
  Canvas cv(14, 14);
  Selected brush(cv.dc, CreateSolidBrush(kRed));
  // The 12 x 12 box leaves a margin of one pixel on each side of the 14 x 14 canvas, so column x
  // mirrors to 13 - x.
  Ellipse(cv.dc, 1, 1, 13, 13);
  EXPECT_EQ(cv.Ink(kWhite), RECT(1, 1, 13, 13));
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 14; ++x) {
      EXPECT_EQ(cv.At(x, y), cv.At(13 - x, y)) << x << "," << y;
      // The box is square, so swapping x and y must change nothing. Together with the left-right
      // mirror above this also proves the top-bottom symmetry.
      EXPECT_EQ(cv.At(x, y), cv.At(y, x)) << x << "," << y;
    }
  EXPECT_EQ(cv.At(1, 6), kBlack);   // outline on the left edge, mid-height
  EXPECT_EQ(cv.At(7, 7), kRed);     // brush inside
  EXPECT_EQ(cv.At(1, 1), kWhite);   // corners stay outside
  // A round rectangle with no rounding is a rectangle.
  cv.Clear(kWhite);
  // The red brush is still selected here, and the reference canvas gets one of the same colour, so
  // the comparison covers outline and inside alike.
  RoundRect(cv.dc, 2, 2, 8, 6, 0, 0);
  Canvas ref(14, 14);
  {
    Selected b2(ref.dc, CreateSolidBrush(kRed));
    Rectangle(ref.dc, 2, 2, 8, 6);
  }
  EXPECT_EQ(cv.Pixels(), ref.Pixels());
}

TEST(GdiShapes, PolygonFillsInsideWithOutline) {
  Canvas cv(8, 8);
  // With no pen, the ink measured below comes from the brush alone.
  SelectObject(cv.dc, GetStockObject(NULL_PEN));
  Selected brush(cv.dc, CreateSolidBrush(kBlack));
  POINT square[] = {{1, 1}, {6, 1}, {6, 5}, {1, 5}};
  Polygon(cv.dc, square, 4);
  // Pixel centres inside the outline: right and bottom edges stay out.
  EXPECT_EQ(cv.Ink(kWhite), RECT(1, 1, 6, 5));
}

TEST(GdiBrushes, PatternAlignsToBrushOrigin) {
  // A monochrome 8 x 8 pattern with one black (0) bit at (0, 0).
  uint8_t bits[16];
  for (int i = 0; i < 16; i += 2) {
    bits[i] = 0xFF;
    bits[i + 1] = 0;
  }
  // The highest bit is the leftmost pixel: 0x7F clears it and leaves the other seven set.
  bits[0] = 0x7F;
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, bits);
  struct Case {
    POINT brushOrg, viewportOrg;
    POINT expectedBlack;  // the first black pixel in the 16 x 16 canvas
  } cases[] = {
      {{0, 0}, {0, 0}, {0, 0}},
      {{3, 2}, {0, 0}, {3, 2}},
      {{11, 10}, {0, 0}, {3, 2}},
      // The brush origin is in device units: moving the viewport does not move the pattern.
      {{3, 2}, {5, 5}, {3, 2}},
  };
  for (const Case& c : cases) {
    Canvas cv(16, 16);
    // A monochrome pattern brush has no colours of its own: 0 bits take the DC's text colour and 1
    // bits its background colour.
    SetTextColor(cv.dc, kBlack);
    SetBkColor(cv.dc, kWhite);
    SetBrushOrgEx(cv.dc, c.brushOrg.X, c.brushOrg.Y, nullptr);
    SetViewportOrgEx(cv.dc, c.viewportOrg.X, c.viewportOrg.Y, nullptr);
    HBRUSH b = CreatePatternBrush(pat);
    // Large enough to cover the canvas with either viewport origin: shifted by 5 it still reaches
    // from -15 to 45.
    RECT all(-20, -20, 40, 40);
    FillRect(cv.dc, &all, b);
    DeleteObject(b);
    int blacks = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (cv.At(x, y) == kBlack) {
          ++blacks;
          // The pattern repeats every 8 pixels, so origin 11 acts like 3 and origin 10 like 2.
          // Black pixels are then due at columns 3 and 11 and rows 2 and 10.
          EXPECT_EQ((x - c.expectedBlack.X) % 8, 0);
          EXPECT_EQ((y - c.expectedBlack.Y) % 8, 0);
        }
    // Two repeats across and two down. The count also catches a canvas without black pixels, for
    // which the checks in the loop would not run.
    EXPECT_EQ(blacks, 4);
  }
  // In a surface DC the pattern follows the DC origin.
  TSurface surf(16, 16);
  surf.Fill(0xFFFFFF);
  // Drawing at (0, 0) in this DC lands on surface pixel (4, 4), so the black dots are expected
  // there and one period on, at (12, 12).
  HDC sdc = CreateSurfaceDC(&surf, POINT(4, 4), nullptr);
  HBRUSH b = CreatePatternBrush(pat);
  RECT all(0, 0, 12, 12);
  FillRect(sdc, &all, b);
  // The mask drops the top byte, leaving the three colour channels to compare.
  EXPECT_EQ(surf.At(4, 4) & 0xFFFFFF, 0u);
  EXPECT_EQ(surf.At(12, 12) & 0xFFFFFF, 0u);
  EXPECT_EQ(surf.At(5, 4) & 0xFFFFFF, 0xFFFFFFu);
  DeleteObject(b);
  DeleteDC(sdc);
  DeleteObject(pat);
}

TEST(GdiBrushes, HatchGapsFollowBackgroundMode) {
  Canvas cv(8, 8);
  Selected brush(cv.dc, CreateHatchBrush(HS_HORIZONTAL, kBlack));
  SetBkColor(cv.dc, kRed);
  // The transparent pass has to come first, on the white canvas. After the opaque one the gaps
  // would already be red, and leaving them alone would look the same as filling them.
  SetBkMode(cv.dc, TRANSPARENT);
  PatBlt(cv.dc, 0, 0, 8, 8, PATCOPY);
  EXPECT_EQ(cv.At(3, 0), kBlack);
  EXPECT_EQ(cv.At(3, 1), kWhite);
  SetBkMode(cv.dc, OPAQUE);
  PatBlt(cv.dc, 0, 0, 8, 8, PATCOPY);
  EXPECT_EQ(cv.At(3, 1), kRed);
}

TEST(GdiRaster, BinaryRasterOperations) {
  // The low bytes 0xCC and 0xAA hold all four pairings of a pen bit with a destination bit, so the
  // sixteen operations give sixteen different results. For P & ~D, 0xCC & 0x55 gives 0x44.
  const uint32_t P = 0x00F0CC, D = 0x00AAAA;  // pen and destination as pixels
  struct Case {
    int rop2;
    uint32_t expected;
  } cases[] = {
      {R2_BLACK, 0},           {R2_NOTMERGEPEN, ~(P | D)}, {R2_MASKNOTPEN, ~P & D},
      {R2_NOTCOPYPEN, ~P},     {R2_MASKPENNOT, P & ~D},    {R2_NOT, ~D},
      {R2_XORPEN, P ^ D},      {R2_NOTMASKPEN, ~(P & D)},  {R2_MASKPEN, P & D},
      {R2_NOTXORPEN, ~(P ^ D)}, {R2_NOP, D},               {R2_MERGENOTPEN, ~P | D},
      {R2_COPYPEN, P},         {R2_MERGEPENNOT, P | ~D},   {R2_MERGEPEN, P | D},
      {R2_WHITE, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    // Pixels keep red in the high byte and a COLORREF keeps it in the low one, so values are
    // converted on the way in and again for the comparison.
    Canvas cv(3, 1, PixelToColorRef(D));
    Selected pen(cv.dc, CreatePen(PS_SOLID, 1, PixelToColorRef(P)));
    SetROP2(cv.dc, c.rop2);
    MoveToEx(cv.dc, 0, 0, nullptr);
    LineTo(cv.dc, 2, 0);
    // The complements in the table also set the top byte, which is no part of the colour, so it is
    // cut off first.
    EXPECT_EQ(cv.At(1, 0), PixelToColorRef(c.expected & 0xFFFFFF)) << "rop2 " << c.rop2;
    EXPECT_EQ(cv.At(2, 0), PixelToColorRef(D)) << "end point untouched";
  }
}

TEST(GdiRaster, TernaryRasterOperations) {
  // The low bytes 0x33, 0xAA and 0x0F contain all eight combinations of a pattern, source and
  // destination bit, so two different ternary operations cannot give the same low byte. The last
  // case takes the destination where the source bit is 1 and the pattern where it is 0: 0x0A |
  // 0x11 = 0x1B.
  const uint32_t P = 0x0F0F33, S = 0x3355AA, D = 0x55AA0F;
  struct Case {
    DWORD rop;
    uint32_t expected;
  } cases[] = {
      {SRCCOPY, S},          {SRCPAINT, S | D},        {SRCAND, S & D},
      {SRCINVERT, S ^ D},    {SRCERASE, S & ~D},       {NOTSRCCOPY, ~S},
      {NOTSRCERASE, ~(S | D)}, {MERGECOPY, P & S},     {MERGEPAINT, ~S | D},
      {PATCOPY, P},          {PATPAINT, P | ~S | D},   {PATINVERT, P ^ D},
      {DSTINVERT, ~D},       {BLACKNESS, 0},           {WHITENESS, 0xFFFFFF},
      {0x00220326, D & ~S},  {0x00200F09, D & P & ~S}, {0x00B8074A, (S & D) | (~S & P)},
  };
  for (const Case& c : cases) {
    Canvas dst(2, 2, PixelToColorRef(D));
    Canvas src(2, 2, PixelToColorRef(S));
    // The pattern operand comes from the brush selected in the destination DC, not in the source
    // DC.
    Selected brush(dst.dc, CreateSolidBrush(PixelToColorRef(P)));
    BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, c.rop);
    EXPECT_EQ(dst.At(1, 1), PixelToColorRef(c.expected & 0xFFFFFF)) << std::hex << c.rop;
  }
}

TEST(GdiRaster, XorDrawnTwiceLeavesNoTrace) {
  struct Case {
    const char* name;
    // Runs twice on the same DC. Pens and modes it sets stay in force, and the second run sets the
    // same ones, so both runs draw alike.
    std::function<void(HDC)> draw;
  } cases[] = {
      {"focus rect", [](HDC dc) { RECT r(2, 3, 17, 11); DrawFocusRect(dc, &r); }},
      {"xor line", [](HDC dc) {
         SelectObject(dc, GetStockObject(WHITE_PEN));
         SetROP2(dc, R2_XORPEN);
         MoveToEx(dc, 1, 1, nullptr);
         LineTo(dc, 15, 9);
       }},
      {"not rectangle", [](HDC dc) {
         SetROP2(dc, R2_NOT);
         Rectangle(dc, 2, 2, 12, 9);
       }},
      {"pattern invert", [](HDC dc) { PatBlt(dc, 3, 1, 9, 7, PATINVERT); }},
      {"dst invert", [](HDC dc) { PatBlt(dc, 0, 0, 20, 12, DSTINVERT); }},
  };
  for (const Case& c : cases) {
    Canvas cv(20, 12);
    HBRUSH b = CreateSolidBrush(RGB(10, 200, 30));
    SelectObject(cv.dc, b);
    // Colours the left half and leaves the right half white, so the drawings cross two different
    // backgrounds.
    RECT r(0, 0, 10, 12);
    FillRect(cv.dc, &r, b);
    auto before = cv.Pixels();
    c.draw(cv.dc);
    // Without this check, a drawing that did nothing would pass the one after it.
    EXPECT_NE(cv.Pixels(), before) << c.name;
    c.draw(cv.dc);
    EXPECT_EQ(cv.Pixels(), before) << c.name;
    // A stock brush takes the place of b before b is deleted, so the canvas does not go on with a
    // deleted brush selected.
    SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(b);
  }
}

TEST(GdiRaster, FocusRectIsDottedFromTheDeviceOrigin) {
  Canvas cv(8, 4);
  RECT r(0, 0, 8, 4);
  DrawFocusRect(cv.dc, &r);
  // The dots sit where x + y is even, whichever side they belong to: (0, 0), (7, 1), (0, 2) and
  // (1, 3) are inverted, while (7, 0) and (0, 1) are not.
  EXPECT_EQ(cv.Mask(kWhite), Rows({"#.#.#.#.", ".......#", "#.......", ".#.#.#.#"}));
}

TEST(GdiBlit, MonochromeAndColourConversion) {
  // Monochrome source: 0 bits take the text colour, 1 bits the background colour.
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, "\x40\x00");  // pixel 0 black, pixel 1 white
  HDC mdc = CreateCompatibleDC(nullptr);
  SelectObject(mdc, mono);
  Canvas cv(2, 1);
  SetTextColor(cv.dc, kRed);
  SetBkColor(cv.dc, RGB(0, 0, 255));
  // Going from monochrome to colour, the colours come from the destination DC, which is why they
  // were set on cv.dc and not on mdc.
  BitBlt(cv.dc, 0, 0, 2, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(cv.At(0, 0), kRed);
  EXPECT_EQ(cv.At(1, 0), RGB(0, 0, 255));
  // Colour to monochrome: the source background colour becomes white, the rest black.
  SetPixel(cv.dc, 0, 0, RGB(1, 2, 3));
  SetBkColor(cv.dc, RGB(1, 2, 3));
  // In this direction the background colour of the source DC decides. Pixel 0 equals it and turns
  // white. Pixel 1 is still blue from the first copy and turns black.
  BitBlt(mdc, 0, 0, 2, 1, cv.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mdc, 1, 0), kBlack);
  // A memory DC starts with a monochrome bitmap, so its compatible bitmaps are monochrome.
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP cb = CreateCompatibleBitmap(fresh, 4, 4);
  EXPECT_EQ(GetBitmapBitsPerPixel(cb), 1);
  DeleteObject(cb);
  cb = CreateCompatibleBitmap(cv.dc, 4, 4);
  EXPECT_EQ(GetBitmapBitsPerPixel(cb), 32);
  DeleteObject(cb);
  DeleteDC(fresh);
  // The DC goes before its bitmap, because a bitmap that is still selected cannot be deleted.
  DeleteDC(mdc);
  DeleteObject(mono);
}

TEST(GdiBlit, OverlappingCopyScrolls) {
  Canvas cv(6, 1);
  // Gives each column its own red value, so a pixel shows which column it was copied from.
  for (int x = 0; x < 6; ++x) SetPixel(cv.dc, x, 0, RGB(x * 10, 0, 0));
  // Source and destination overlap by four pixels. A plain left-to-right copy would read pixels it
  // had just written and smear column 0 along the row. The right result is 0, 0, 10, 20, 30, 40.
  BitBlt(cv.dc, 1, 0, 5, 1, cv.dc, 0, 0, SRCCOPY);
  for (int x = 1; x < 6; ++x) EXPECT_EQ(cv.At(x, 0), RGB((x - 1) * 10, 0, 0));
  // Copying the other way needs the opposite order. Columns 0 to 4 get their first values back,
  // and column 5 is not written.
  BitBlt(cv.dc, 0, 0, 5, 1, cv.dc, 1, 0, SRCCOPY);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(cv.At(x, 0), RGB(x * 10, 0, 0));
}

TEST(GdiBlit, StretchTransparentAlphaAndGradient) {
  Canvas src(2, 2);
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 1, 1, kBlack);
  Canvas dst(4, 4);
  // Each source pixel becomes a 2 x 2 block: red at the top left, black at the bottom right and
  // white in the other two.
  StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.Mask(kWhite), Rows({"##..", "##..", "..##", "..##"}));
  EXPECT_EQ(dst.At(1, 1), kRed);
  EXPECT_EQ(dst.At(2, 3), kBlack);

  // Transparent copy skips the key colour.
  dst.Clear(RGB(0, 255, 0));
  TransparentBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 2, 2, kWhite);
  EXPECT_EQ(dst.At(0, 0), kRed);
  EXPECT_EQ(dst.At(1, 0), RGB(0, 255, 0));

  // Constant alpha: half of each.
  Canvas a(1, 1, RGB(200, 100, 0));
  Canvas b(1, 1, RGB(0, 100, 200));
  // An alpha of 128 takes 128/255 of the source and 127/255 of the destination. Blue is 200 * 128
  // / 255 = 100.4 and red 200 * 127 / 255 = 99.6, and both round to 100.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
  AlphaBlend(a.dc, 0, 0, 1, 1, b.dc, 0, 0, 1, 1, bf);
  EXPECT_EQ(a.At(0, 0), RGB(100, 100, 100));
  // Per-pixel premultiplied alpha: a half-transparent red over blue.
  GetBitmapSurface(b.bmp)->At(0, 0) = 0x80800000;  // alpha 128, red 128 (premultiplied)
  a.Clear(RGB(0, 0, 254));
  // A constant alpha of 255 leaves the weighting to the pixel's own alpha. Red is already
  // multiplied and is added as it stands, while blue keeps 254 * 127 / 255 = 126.5, rounded to
  // 127.
  bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(a.dc, 0, 0, 1, 1, b.dc, 0, 0, 1, 1, bf);
  EXPECT_EQ(a.At(0, 0), RGB(128, 0, 127));
  // A source rectangle outside the source fails.
  EXPECT_FALSE(AlphaBlend(a.dc, 0, 0, 1, 1, b.dc, 0, 0, 2, 2, bf));

  Canvas g(5, 1);
  // Vertex channels have 16 bits, so 0xFF00 is 255 in the upper byte. The second vertex lies at
  // the exclusive right edge, so red grows by 255 / 5 = 51 per pixel and ends at 4 * 51 = 204.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {5, 1, 0xFF00, 0, 0, 0}};
  // Holds indexes into the vertex array, not coordinates.
  GRADIENT_RECT gr{0, 1};
  GradientFill(g.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
  EXPECT_EQ(g.At(0, 0), kBlack);
  EXPECT_EQ(GetRValue(g.At(4, 0)), 204);
  for (int x = 1; x < 5; ++x) EXPECT_GT(GetRValue(g.At(x, 0)), GetRValue(g.At(x - 1, 0)));
}

TEST(GdiClip, SaveRestoreAndRegions) {
  Canvas cv(10, 10);
  // GetClipRgn fills in a region that must already exist. It returns 0 when the DC has no clip
  // region and 1 when it has stored one.
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(cv.dc, probe), 0);  // no clip region
  int level = SaveDC(cv.dc);
  EXPECT_EQ(level, 1);
  IntersectClipRect(cv.dc, 2, 2, 6, 6);
  // The hole turns the clip into a complex region, but the box around it stays 2, 2, 6, 6.
  ExcludeClipRect(cv.dc, 3, 3, 4, 4);
  EXPECT_EQ(GetClipRgn(cv.dc, probe), 1);
  RECT box;
  EXPECT_EQ(GetClipBox(cv.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box, RECT(2, 2, 6, 6));
  // r1 is exactly the hole, r2 is the clip's top left pixel, and r3 starts at 6, the exclusive
  // edge, so it just misses the clip.
  RECT r1(3, 3, 4, 4), r2(2, 2, 3, 3), r3(6, 6, 9, 9);
  EXPECT_FALSE(RectVisible(cv.dc, &r1));
  EXPECT_TRUE(RectVisible(cv.dc, &r2));
  EXPECT_FALSE(RectVisible(cv.dc, &r3));
  RECT all(0, 0, 10, 10);
  FillRect(cv.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(cv.Ink(kWhite), RECT(2, 2, 6, 6));
  EXPECT_EQ(cv.At(3, 3), kWhite);
  // A negative number counts back from the latest save, so -1 undoes the last one. The clip goes
  // with it, and the box is the whole canvas again.
  EXPECT_TRUE(RestoreDC(cv.dc, -1));
  EXPECT_EQ(GetClipRgn(cv.dc, probe), 0);
  EXPECT_EQ(GetClipBox(cv.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, RECT(0, 0, 10, 10));
  EXPECT_FALSE(RestoreDC(cv.dc, 1));  // nothing saved any more

  // Nested levels: restoring an outer level drops the inner ones.
  SetTextColor(cv.dc, kRed);
  SaveDC(cv.dc);
  SetTextColor(cv.dc, kBlack);
  SaveDC(cv.dc);
  SetTextColor(cv.dc, kWhite);
  // A positive number names the level itself. Level 1 holds the red text colour and level 2 the
  // black one. Both are used up afterwards, so the next restore fails.
  EXPECT_TRUE(RestoreDC(cv.dc, 1));
  EXPECT_EQ(GetTextColor(cv.dc), kRed);
  EXPECT_FALSE(RestoreDC(cv.dc, -1));
  DeleteObject(probe);
}

// Rectangles filled under a clip with a hole: one the clip holds whole, one beside the hole, one
// across it (filled around it) and one inside it (nothing).
TEST(GdiClip, FillsUnderAClipWithAHoleLeaveTheHole) {
  struct Case {
    RECT r;
    std::string expected;
  } cases[] = {
      {RECT(0, 0, 8, 2), Rows({"########", "########", "........", "........", "........", "........"})},
      {RECT(0, 2, 3, 4), Rows({"........", "........", "###.....", "###.....", "........", "........"})},
      {RECT(2, 1, 6, 5), Rows({"........", "..####..", "..#..#..", "..#..#..", "..####..", "........"})},
      {RECT(3, 2, 5, 4), Rows({"........", "........", "........", "........", "........", "........"})},
  };
  for (const Case& c : cases) {
    Canvas cv(8, 6);
    // The hole covers columns 3 and 4 in rows 2 and 3. The second case ends at the exclusive edge
    // 3, so it touches the hole without losing a pixel.
    ExcludeClipRect(cv.dc, 3, 2, 5, 4);
    FillRect(cv.dc, &c.r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(cv.Mask(kWhite), c.expected) << c.r.Left << "," << c.r.Top << "," << c.r.Right << "," << c.r.Bottom;
  }
}

TEST(GdiClip, SelectClipRegionIsInDeviceUnits) {
  Canvas cv(10, 10);
  // Logical (5, 5) now falls on device pixel (0, 0). If the region were taken in logical units, it
  // would lie off the canvas and the fill would leave no ink.
  SetWindowOrgEx(cv.dc, 5, 5, nullptr);
  HRGN rgn = CreateRectRgn(0, 0, 2, 2);
  SelectClipRgn(cv.dc, rgn);
  DeleteObject(rgn);  // the DC keeps its own copy
  RECT all(-10, -10, 20, 20);
  FillRect(cv.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(cv.Ink(kWhite), RECT(0, 0, 2, 2));
  RECT box;
  GetClipBox(cv.dc, &box);
  EXPECT_EQ(box, RECT(5, 5, 7, 7));  // logical units
}

TEST(GdiOrigins, WindowAndViewportOrigins) {
  Canvas cv(10, 10);
  SetWindowOrgEx(cv.dc, 2, 1, nullptr);
  SetViewportOrgEx(cv.dc, 5, 5, nullptr);
  // Device = logical - window origin + viewport origin: 2 - 2 + 5 = 5 and 1 - 1 + 5 = 5.
  SetPixel(cv.dc, 2, 1, kBlack);
  EXPECT_EQ(cv.At(5, 5), kBlack);
  POINT p{2, 1};
  LPtoDP(cv.dc, &p, 1);
  EXPECT_EQ(p, POINT(5, 5));
  DPtoLP(cv.dc, &p, 1);
  EXPECT_EQ(p, POINT(2, 1));
  POINT old;
  OffsetWindowOrgEx(cv.dc, 1, 1, &old);
  EXPECT_EQ(old, POINT(2, 1));
  SaveDC(cv.dc);
  SetViewportOrgEx(cv.dc, 0, 0, nullptr);
  // The saved state includes the origins, so the viewport origin is (5, 5) again.
  RestoreDC(cv.dc, -1);
  GetViewportOrgEx(cv.dc, &p);
  EXPECT_EQ(p, POINT(5, 5));
}

TEST(GdiSurface, SystemClipCombinesWithApplicationClip) {
  TSurface surf(20, 20);
  surf.Fill(0xFFFFFF);
  HRGN sys = CreateRectRgn(5, 5, 15, 15);
  // The system clip is given in surface units, while application clips are relative to the DC
  // origin. The application region from 2 to 20 becomes 7 to 25 on the surface, and what both
  // clips share is 7 to 15.
  HDC dc = CreateSurfaceDC(&surf, POINT(5, 5), sys);
  HRGN app = CreateRectRgn(2, 2, 20, 20);  // device units: surface (7, 7) onwards
  SelectClipRgn(dc, app);
  RECT all(-50, -50, 50, 50);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      bool inside = x >= 7 && x < 15 && y >= 7 && y < 15;
      EXPECT_EQ((surf.At(x, y) & 0xFFFFFF) == 0, inside) << x << "," << y;
    }
  // Removing the application clip leaves the system clip in force.
  SelectClipRgn(dc, nullptr);
  RECT box;
  GetClipBox(dc, &box);
  // The box is relative to the DC origin: 5 to 15 on the surface, less 5, is 0 to 10.
  EXPECT_EQ(box, RECT(0, 0, 10, 10));
  // Moving the DC moves its drawing, not its system clip.
  SetSurfaceDCOrigin(dc, POINT(0, 0));
  // Surface pixel (1, 1) lies outside the old system clip, so it can be drawn only after that clip
  // is removed.
  SetSurfaceDCSystemClip(dc, nullptr);
  SetPixel(dc, 1, 1, RGB(255, 0, 0));
  EXPECT_EQ(surf.At(1, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(GetDCSurface(dc), &surf);
  DeleteDC(dc);
  DeleteObject(sys);
  DeleteObject(app);
}

TEST(GdiObjects, HandlesFailSafely) {
  // The address is valid but holds a plain int, so a handle has to be recognised as foreign before
  // it is used as an object. Each function then reports failure in its own way: FALSE, null, 0,
  // CLR_INVALID or ERROR.
  int junk = 0;
  HDC bad = reinterpret_cast<HDC>(&junk);
  RECT r(0, 0, 5, 5);
  EXPECT_FALSE(DeleteObject(&junk));
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_EQ(SelectObject(bad, GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_EQ(FillRect(bad, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_FALSE(BitBlt(bad, 0, 0, 1, 1, bad, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(bad, 0, 0), CLR_INVALID);
  EXPECT_EQ(GetObjectType(&junk), 0u);
  EXPECT_FALSE(DrawText(bad, "x", 1, &r, 0));
  EXPECT_EQ(CombineRgn(reinterpret_cast<HRGN>(&junk), nullptr, nullptr, RGN_OR), ERROR);
  EXPECT_EQ(CreateBitmap(-1, 5, 1, 32, nullptr), nullptr);
  // A negative size is refused, but 0 x 0 gives a real handle. Filling it succeeds without
  // touching a pixel, and reading one fails because there is none.
  HBITMAP empty = CreateBitmap(0, 0, 1, 32, nullptr);
  ASSERT_NE(empty, nullptr);
  HDC mdc = CreateCompatibleDC(nullptr);
  SelectObject(mdc, empty);
  EXPECT_TRUE(FillRect(mdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(GetPixel(mdc, 0, 0), CLR_INVALID);
  // Deleting the DC releases the bitmap, which could not be deleted while selected.
  DeleteDC(mdc);
  EXPECT_TRUE(DeleteObject(empty));
  EXPECT_FALSE(DeleteObject(empty));  // already gone
}

TEST(GdiObjects, DeletingSelectedObjects) {
  Canvas cv(4, 4);
  // A selected bitmap cannot be deleted, nor selected into a second DC.
  EXPECT_FALSE(DeleteObject(cv.bmp));
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, cv.bmp), nullptr);
  DeleteDC(other);
  // A selected pen goes when it is deselected, and keeps drawing until then.
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(cv.dc, pen);
  // Deletion is reported as done but put off: the handle keeps its type until another pen replaces
  // it in the DC.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  MoveToEx(cv.dc, 0, 0, nullptr);
  LineTo(cv.dc, 2, 0);
  EXPECT_EQ(cv.At(0, 0), kRed);
  SelectObject(cv.dc, GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetObjectType(pen), 0u);
  // A pen held by a saved state survives until that state is dropped.
  HPEN pen2 = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(cv.dc, pen2);
  SaveDC(cv.dc);
  SelectObject(cv.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen2);
  EXPECT_EQ(GetObjectType(pen2), OBJ_PEN);
  // The restore makes pen2 current again, so it is still in use although the saved state is gone.
  // Selecting the stock pen afterwards removes the last hold on it.
  RestoreDC(cv.dc, -1);
  EXPECT_EQ(GetCurrentObject(cv.dc, OBJ_PEN), pen2);
  SelectObject(cv.dc, GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetObjectType(pen2), 0u);
  // Stock objects are never deleted.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
}

TEST(GdiSystem, ColoursCanBeReplacedAndReset) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(999), 0u);
  int idx = COLOR_BTNFACE;
  COLORREF c = RGB(1, 2, 3);
  // System colours are shared by the whole program, not kept per DC. Without the reset below,
  // later tests would see the changed button colour. The same goes for the metrics.
  SetSysColors(1, &idx, &c);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), c);
  LOGBRUSH lb;
  GetObject(GetSysColorBrush(COLOR_BTNFACE), sizeof(lb), &lb);
  EXPECT_EQ(lb.lbColor, c);
  ResetSysColors();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
  SetSystemMetric(SM_CXSCREEN, 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  ResetSystemMetrics();
  // MulDiv rounds to the nearest whole number, with halves away from zero: 768 / 72 = 10.67 gives
  // 11 and -3.5 gives -4. A zero divisor gives -1.
  EXPECT_EQ(MulDiv(8, 96, 72), 11);
  EXPECT_EQ(MulDiv(-7, 1, 2), -4);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(GdiShapes, HugeCoordinatesDrawOnlyWhatIsVisible) {
  Canvas cv(10, 10);
  // The distance from -big to big is 2,000,000,000, which still fits an int, but products of such
  // values do not. Stepping along the whole line pixel by pixel would take two billion steps.
  const int big = 1000000000;
  MoveToEx(cv.dc, -big, 5, nullptr);
  LineTo(cv.dc, big, 5);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(cv.At(x, 5), kBlack) << x;
  // A steep long line through the canvas keeps to its course.
  cv.Clear(kWhite);
  // The line moves one column in 1000 rows and passes exactly through (3, 0). At row 9 it is at
  // 3.009, so column 3 holds for the whole canvas.
  MoveToEx(cv.dc, 3 - big / 1000, -big, nullptr);
  LineTo(cv.dc, 3 + big / 1000, big);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(cv.At(3, y), kBlack) << y;
  cv.Clear(kWhite);
  SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
  Ellipse(cv.dc, -big, -big, big, big);
  EXPECT_EQ(cv.Ink(kWhite), RECT(0, 0, 10, 10));
  cv.Clear(kWhite);
  // The slanted side follows x + y = 0 and meets the canvas only in its corner pixel (0, 0), where
  // the outline runs.
  POINT tri[] = {{-big, -big}, {big, -big}, {-big, big}};
  Polygon(cv.dc, tri, 3);
  EXPECT_EQ(cv.At(0, 0), kBlack);
  SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
  HRGN r = CreateEllipticRgn(-big, -big, big, big);
  EXPECT_TRUE(PtInRegion(r, 0, 0));
  DeleteObject(r);
}

TEST(GdiPaths, RecordThenFillOrStroke) {
  Canvas cv(20, 20);
  SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
  BeginPath(cv.dc);
  Rectangle(cv.dc, 2, 2, 18, 18);
  Rectangle(cv.dc, 6, 6, 14, 14);
  EXPECT_EQ(cv.Ink(kWhite), RECT()) << "recording draws nothing";
  EXPECT_FALSE(FillPath(cv.dc)) << "the path is still open";
  EndPath(cv.dc);
  // Under this rule a point is filled if an odd number of figures surround it. (8, 8) lies in both
  // rectangles and stays white.
  SetPolyFillMode(cv.dc, ALTERNATE);
  EXPECT_TRUE(FillPath(cv.dc));
  EXPECT_EQ(cv.Ink(kWhite), RECT(2, 2, 18, 18));
  EXPECT_EQ(cv.At(8, 8), kWhite);  // the inner figure is a hole under the alternate rule
  EXPECT_FALSE(FillPath(cv.dc)) << "filling used the path up";

  // An ellipse path covers nearly what Ellipse covers.
  Canvas a(30, 30), b(30, 30);
  for (Canvas* c : {&a, &b}) SelectObject(c->dc, GetStockObject(BLACK_BRUSH));
  BeginPath(a.dc);
  Ellipse(a.dc, 2, 3, 28, 25);
  EndPath(a.dc);
  FillPath(a.dc);
  SelectObject(b.dc, GetStockObject(NULL_PEN));
  // With no pen, Ellipse fills one pixel less to the right and below, so its box is one larger
  // than the one recorded in the path.
  Ellipse(b.dc, 2, 3, 29, 26);
  int differ = 0, ink = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      differ += a.At(x, y) != b.At(x, y);
      ink += b.At(x, y) == kBlack;
    }
  // The edges may differ in up to a tenth of the ink. With no ink at all the limit is 0 and the
  // check fails, so two blank canvases do not pass.
  EXPECT_LT(differ, ink / 10);
  for (Canvas* c : {&a, &b}) {
    SelectObject(c->dc, GetStockObject(WHITE_BRUSH));
    SelectObject(c->dc, GetStockObject(BLACK_PEN));
  }

  // Stroking outlines open figures as they are.
  Canvas s(10, 10);
  BeginPath(s.dc);
  MoveToEx(s.dc, 1, 1, nullptr);
  LineTo(s.dc, 8, 1);
  LineTo(s.dc, 8, 8);
  EndPath(s.dc);
  StrokePath(s.dc);
  // The last point (8, 8) is excluded, so the bottom is 8 and not 9. A closing line back to the
  // start would have drawn that pixel too.
  EXPECT_EQ(s.Ink(kWhite), RECT(1, 1, 9, 8));
  EXPECT_EQ(s.At(1, 2), kWhite);
  SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
}

// A window's surface of a size whose memory cannot be had: Resize answers false and leaves an
// empty surface the caller can go on with (it threw out of the window manager before).
TEST(GdiSurfaces, ASizeWhoseMemoryCannotBeHadLeavesAnEmptySurface) {
  TSurface s(4, 4);
  // INT_MAX squared is about 4.6 * 10^18 pixels. That overflows an int, so the size must be worked
  // out in a wider type before the memory is asked for.
  EXPECT_FALSE(s.Resize(INT_MAX, INT_MAX));
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(s.Width(), 0);
  // The failed call must not spoil the object: a later Resize works as usual and its pixels start
  // at zero, checked at the last one, (1, 2).
  EXPECT_TRUE(s.Resize(2, 3));
  EXPECT_EQ(s.Height(), 3);
  EXPECT_EQ(s.At(1, 2), 0u);
}
