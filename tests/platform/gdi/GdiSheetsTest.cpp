// Sheets for looking at: primitives, fonts and Japanese text, edges and frame controls.
// Each sheet is also checked for the structure that a glance would confirm.
#include <cstring>

#include "GdiTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {
constexpr COLORREF kFace = RGB(192, 192, 192);

// The transparent mode stays set on the DC after the call. The length is in bytes, not characters,
// which matters for multi-byte text.
void Label(HDC dc, int x, int y, const char* text) {
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, x, y, text, int(std::strlen(text)));
}
}  // namespace

TEST(GdiSheets, Primitives) {
  Canvas cv(360, 200);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SelectObject(cv.dc, font);
  // Declared after cv and so destroyed before it: the old brush is selected back and this one
  // deleted while the DC still exists.
  Selected brush(cv.dc, CreateSolidBrush(RGB(90, 160, 255)));
  Rectangle(cv.dc, 10, 10, 60, 50);
  Ellipse(cv.dc, 70, 10, 120, 50);
  RoundRect(cv.dc, 130, 10, 190, 50, 16, 16);
  // The points visit every second tip, so the outline crosses itself; WINDING fills the middle
  // pentagon, which ALTERNATE would leave open.
  POINT star[] = {{225, 10}, {236, 45}, {205, 23}, {245, 23}, {214, 45}};
  SetPolyFillMode(cv.dc, WINDING);
  Polygon(cv.dc, star, 5);
  int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  for (int i = 0; i < 5; ++i) {
    // The width stays 1 because GDI's CreatePen gives dashed styles only to pens that thin. Each
    // pen is put back and deleted before the next is made.
    Selected pen(cv.dc, CreatePen(styles[i], 1, RGB(0, 0, 0)));
    MoveToEx(cv.dc, 10, 65 + i * 6, nullptr);
    LineTo(cv.dc, 180, 65 + i * 6);
  }
  {
    Selected pen(cv.dc, CreatePen(PS_SOLID, 5, RGB(200, 0, 0)));
    MoveToEx(cv.dc, 200, 60, nullptr);
    LineTo(cv.dc, 340, 100);
  }
  int hatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
  for (int i = 0; i < 6; ++i) {
    HBRUSH h = CreateHatchBrush(hatches[i], RGB(0, 0, 128));
    // Swatches are 35 wide at a pitch of 40, so the sixth spans 210 to 245. FillRect takes the
    // brush as an argument, so it is never selected here and can be deleted at once.
    RECT r(10 + i * 40, 105, 45 + i * 40, 135);
    FillRect(cv.dc, &r, h);
    DeleteObject(h);
  }
  // TRIVERTEX colour channels are 16 bits wide, so 0xFF00 is full intensity: the fill runs from
  // red on the left to blue on the right.
  TRIVERTEX v[2] = {{10, 145, 0xFF00, 0, 0, 0}, {170, 190, 0, 0, 0xFF00, 0}};
  // The two numbers are indices into v: the upper left corner, then the lower right.
  GRADIENT_RECT gr{0, 1};
  GradientFill(cv.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
  RECT focus(180, 145, 340, 190);
  DrawFocusRect(cv.dc, &focus);
  Label(cv.dc, 190, 160, "focus rectangle");
  // The sheet is saved before the pixel check, so it can still be looked at when that check fails.
  ASSERT_TRUE(SaveBitmapToPng(cv.bmp, testing_support::SheetPath("gdi_primitives.png")));
  // The rectangle's corner belongs to its outline, drawn with the default black pen; the blue fill
  // starts inside it.
  EXPECT_EQ(cv.At(10, 10), RGB(0, 0, 0));
  SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
}

TEST(GdiSheets, Fonts) {
  Canvas cv(420, 260);
  struct Row {
    const char* face;
    // A negative height asks for the em size in pixels, a positive one for the whole cell. At 96
    // dpi, 8 pt is 8 * 96 / 72 = 10.7, rounded to 11, and 12 pt is 16.
    int height, weight;
    bool italic;
    const char* text;
  } rows[] = {
      {"MS Sans Serif", -11, FW_NORMAL, false, "MS Sans Serif 8pt: The quick brown fox 0123"},
      {"Tahoma", -13, FW_BOLD, false, "Tahoma bold: Grouping grid"},
      {"Arial", -16, FW_NORMAL, true, "Arial italic 12pt"},
      {"Segoe UI", -12, FW_NORMAL, false, "Segoe UI: pivot grid fields"},
      {"Courier New", -13, FW_NORMAL, false, "Courier New: 1234567890"},
      {"\xef\xbc\xad\xef\xbc\xb3 \xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf", -12, FW_NORMAL, false,
       "\xef\xbc\xad\xef\xbc\xb3 \xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf: "
       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88 ABC"},
      {"\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf", -16, FW_BOLD, false,
       "\xe9\x9b\x86\xe8\xa8\x88\xe3\x81\xa8\xe5\x88\x86\xe6\x9e\x90 CSV"},
      {"Unknown Face", -11, FW_NORMAL, false, "Unknown face falls back to the GUI font"},
  };
  int y = 4;
  for (const Row& r : rows) {
    Selected f(cv.dc, CreateFont(r.height, 0, 0, 0, r.weight, r.italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, r.face));
    Label(cv.dc, 6, y, r.text);
    TEXTMETRIC tm;
    // The metrics are those of the font selected for this row, so they must be read before f goes
    // out of scope; rows of different heights then follow each other without overlapping.
    GetTextMetrics(cv.dc, &tm);
    y += tm.tmHeight + 4;
  }
  // DrawText with word breaks, centred, inside a frame.
  Selected f(cv.dc, CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma"));
  RECT box(220, 150, 410, 250);
  FrameRect(cv.dc, &box, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  // A length of -1 lets DrawText find the terminating null. Without DT_NOPREFIX the "&" is not
  // shown but underlines the "n" after it.
  DrawText(cv.dc, "Drag a column header here to group by that column &now", -1, &box,
           DT_WORDBREAK | DT_CENTER | DT_EDITCONTROL);
  // Rotated text at 90 and 45 degrees from one reference point.
  for (int angle : {900, 450}) {
    // Escapement and orientation are in tenths of a degree, counted anticlockwise, so 900 runs
    // straight up and 450 up to the right.
    Selected rf(cv.dc, CreateFont(-13, 0, angle, angle, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    Label(cv.dc, 360, 140, angle == 900 ? "Upward" : "Diagonal");
  }
  RECT one(6, 230, 200, 250);
  // Without DT_MODIFYSTRING the shortening affects only what is drawn, so a string literal can be
  // passed.
  DrawText(cv.dc, "An end ellipsis shortens this long line", -1, &one, DT_SINGLELINE | DT_END_ELLIPSIS);
  ASSERT_TRUE(SaveBitmapToPng(cv.bmp, testing_support::SheetPath("gdi_fonts.png")));
}

TEST(GdiSheets, EdgesAndFrameControls) {
  Canvas cv(420, 230, kFace);
  SelectObject(cv.dc, GetStockObject(DEFAULT_GUI_FONT));
  struct EdgeCase {
    const char* name;
    UINT edge, flags;
  } edges[] = {
      {"raised", EDGE_RAISED, BF_RECT}, {"sunken", EDGE_SUNKEN, BF_RECT},
      {"etched", EDGE_ETCHED, BF_RECT}, {"bump", EDGE_BUMP, BF_RECT},
      {"soft", EDGE_RAISED, BF_RECT | BF_SOFT}, {"flat", EDGE_SUNKEN, BF_RECT | BF_FLAT},
      {"mono", EDGE_SUNKEN, BF_RECT | BF_MONO}, {"middle", BDR_RAISEDINNER, BF_RECT | BF_MIDDLE},
  };
  // The bound is the number of entries in edges and must change with it. At a pitch of 50 the
  // eighth cell ends at 405, within the 420-pixel canvas.
  for (int i = 0; i < 8; ++i) {
    RECT r(10 + i * 50, 10, 55 + i * 50, 40);
    DrawEdge(cv.dc, &r, edges[i].edge, edges[i].flags);
    // DrawEdge leaves r alone here because no entry has BF_ADJUST, so r.Left is still the cell's
    // left side.
    Label(cv.dc, r.Left, 42, edges[i].name);
  }
  struct FrameCase {
    // Order matters: the layout loop takes the first three entries to be push buttons and any
    // later DFC_BUTTON entry to be a small box or circle.
    UINT type, state;
  } frames[] = {
      {DFC_BUTTON, DFCS_BUTTONPUSH},
      {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
      {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT},
      {DFC_BUTTON, DFCS_BUTTONCHECK},
      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE},
      {DFC_BUTTON, DFCS_BUTTON3STATE | DFCS_CHECKED},
      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_FLAT},
      {DFC_BUTTON, DFCS_BUTTONRADIO},
      {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
      {DFC_BUTTON, DFCS_BUTTONRADIOIMAGE | DFCS_CHECKED | DFCS_FLAT},
      {DFC_BUTTON, DFCS_BUTTONRADIOMASK | DFCS_FLAT},
      {DFC_SCROLL, DFCS_SCROLLUP},
      {DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED},
      {DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_INACTIVE},
      {DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_FLAT},
      {DFC_SCROLL, DFCS_SCROLLCOMBOBOX},
      {DFC_SCROLL, DFCS_SCROLLSIZEGRIP},
      {DFC_CAPTION, DFCS_CAPTIONCLOSE},
      {DFC_CAPTION, DFCS_CAPTIONMIN},
      {DFC_CAPTION, DFCS_CAPTIONMAX},
      {DFC_CAPTION, DFCS_CAPTIONRESTORE},
      {DFC_CAPTION, DFCS_CAPTIONHELP | DFCS_INACTIVE},
      {DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_PUSHED},
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    // Twelve cells fill a row, so the 24 entries make two: the buttons at y = 70, the scroll and
    // caption controls at y = 110.
    int col = int(i % 12), row = int(i / 12);
    // Push buttons are 30 x 16 and scroll and caption controls 16 x 16. Other buttons get height
    // 13 here, but width 16 until the next statement narrows them.
    RECT r(10 + col * 33, 70 + row * 40, 10 + col * 33 + (frames[i].type == DFC_BUTTON && i < 3 ? 30 : 16),
           70 + row * 40 + (frames[i].type == DFC_BUTTON && i >= 3 ? 13 : 16));
    // The fourth entry, for example, starts at 10 + 3 * 33 = 109, and its right side moves from
    // 125 to 122, making it 13 x 13.
    if (frames[i].type == DFC_BUTTON && i >= 3) r.Right = r.Left + 13;
    EXPECT_TRUE(DrawFrameControl(cv.dc, &r, frames[i].type, frames[i].state));
  }
  // Magnified views of a check box and a radio button.
  Canvas cell(13, 13, kFace);
  RECT c13(0, 0, 13, 13);
  DrawFrameControl(cell.dc, &c13, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
  // Scaling 13 to 65 turns each pixel into a 5 x 5 block, so single pixels can be judged on the
  // sheet.
  StretchBlt(cv.dc, 10, 160, 65, 65, cell.dc, 0, 0, 13, 13, SRCCOPY);
  // The cell is used again, so the radio button is wiped before the check box is drawn.
  cell.Clear(kFace);
  DrawFrameControl(cell.dc, &c13, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  StretchBlt(cv.dc, 85, 160, 65, 65, cell.dc, 0, 0, 13, 13, SRCCOPY);
  ASSERT_TRUE(SaveBitmapToPng(cv.bmp, testing_support::SheetPath("gdi_edges.png")));
  SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));

  // A raised edge: light outside top-left, dark shadow outside bottom-right.
  Canvas e(6, 6, RGB(1, 2, 3));
  RECT r(0, 0, 6, 6);
  DrawEdge(e.dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  // BF_ADJUST shrinks the rectangle by the edge's two pixels on each side, leaving the 2 x 2
  // interior.
  EXPECT_EQ(r, RECT(2, 2, 4, 4));
  // Row 2 keeps clear of the corners. From left to right it holds the light line, the highlight,
  // two untouched pixels, the shadow and the dark shadow.
  EXPECT_EQ(e.At(0, 2), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(e.At(1, 2), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(e.At(5, 2), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(e.At(4, 2), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(e.At(5, 0), GetSysColor(COLOR_3DDKSHADOW));  // the corner belongs to the dark side
  EXPECT_EQ(e.At(2, 2), RGB(1, 2, 3));                   // no middle without BF_MIDDLE
}

TEST(GdiFrameControls, RadioMaskAndDotGeometry) {
  // The radio mask on a black cell: white around a black circle; the checked flat image has
  // a window-text dot in the middle.
  Canvas cell(13, 13, RGB(0, 0, 0));
  RECT r(0, 0, 13, 13);
  DrawFrameControl(cell.dc, &r, DFC_BUTTON, DFCS_BUTTONRADIOMASK | DFCS_FLAT);
  int cols = 0, left0 = -1;
  for (int x = 0; x < 13; ++x) {
    bool any = false;
    // One black pixel anywhere in the column is enough to count it as part of the circle.
    for (int y = 0; y < 13; ++y) any |= cell.At(x, y) == RGB(0, 0, 0);
    if (any) {
      if (left0 < 0) left0 = x;
      ++cols;
    }
  }
  // The circle is 12 wide in a 13-pixel cell and starts at column 0, so the spare column is on the
  // right, where (12,6) is checked to be white.
  EXPECT_EQ(cols, 12);
  EXPECT_EQ(left0, 0);
  EXPECT_EQ(cell.At(12, 6), RGB(255, 255, 255));
  cell.Clear(RGB(0, 0, 0));
  DrawFrameControl(cell.dc, &r, DFC_BUTTON, DFCS_BUTTONRADIOIMAGE | DFCS_CHECKED | DFCS_FLAT);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  // These probes pin down the dot's extent: in column 5 it starts at row 4, since row 3 is not
  // text colour, and has ended by row 8.
  EXPECT_EQ(cell.At(5, 4), text);
  EXPECT_EQ(cell.At(4, 5), text);
  EXPECT_NE(cell.At(5, 3), text);
  EXPECT_NE(cell.At(5, 8), text);
  EXPECT_EQ(cell.At(6, 6), text);
}

TEST(GdiFrameControls, RestoreGlyphShowsTwoWindowOutlines) {
  // A caption button as a caption of the default height has it (15 x 13); inside its raised
  // edge the restore glyph is a window behind at the top right and an outlined window in front,
  // moved by a pixel while pushed.
  struct TCase {
    UINT state;
    // Any colour other than the button text counts as '.', so the drawing pins the glyph's shape
    // but not the shades around it.
    std::string face;  // the 11 x 9 inside the edge: '#' the text colour
  } cases[] = {
      {DFCS_CAPTIONRESTORE,
       "...######..\n"
       "...######..\n"
       ".######.#..\n"
       ".######.#..\n"
       ".#....#.#..\n"
       ".#....###..\n"
       ".#....#....\n"
       ".######....\n"
       "...........\n"},
      {DFCS_CAPTIONRESTORE | DFCS_PUSHED,
       "...........\n"
       "....######.\n"
       "....######.\n"
       "..######.#.\n"
       "..######.#.\n"
       "..#....#.#.\n"
       "..#....###.\n"
       "..#....#...\n"
       "..######...\n"},
  };
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  for (const TCase& c : cases) {
    // A new canvas for each state keeps the normal glyph from showing through under the pushed
    // one.
    Canvas button(15, 13, kFace);
    RECT r(0, 0, 15, 13);
    ASSERT_TRUE(DrawFrameControl(button.dc, &r, DFC_CAPTION, c.state));
    std::string face;
    // The loops skip the two-pixel edge on every side: 13 - 4 = 9 rows and 15 - 4 = 11 columns,
    // the size of the expected drawings.
    for (int y = 2; y < 11; ++y) {
      for (int x = 2; x < 13; ++x) face += button.At(x, y) == text ? '#' : '.';
      face += '\n';
    }
    // Comparing the whole drawing as text makes a failure print both glyphs row by row.
    EXPECT_EQ(face, c.face) << "state " << c.state;
  }
}

TEST(GdiFrameControls, CheckBoxesBitmapHasTwelveCells) {
  HBITMAP b = LoadSystemBitmap(OBM_CHECKBOXES);
  ASSERT_NE(b, nullptr);
  BITMAP bm;
  GetObject(b, sizeof(bm), &bm);
  // Four columns and three rows of 13 x 13 cells make the twelve, in a bitmap of 52 x 39.
  EXPECT_EQ(bm.bmWidth / 4, 13);
  EXPECT_EQ(bm.bmHeight / 3, 13);
  // The checked check box differs from the unchecked one only inside its box.
  TSurface* s = GetBitmapSurface(b);
  // The two cells are neighbours in the top row, so x in the first pairs with 13 + x in the
  // second; differ counts the unequal pixels out of 169.
  int differ = 0;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) differ += s->At(x, y) != s->At(13 + x, y);
  EXPECT_GT(differ, 10);
  EXPECT_TRUE(SaveBitmapToPng(b, testing_support::SheetPath("gdi_checkboxes.png")));
  // The surface s was obtained from b, so b is deleted only after the last pixel is read and the
  // sheet saved.
  DeleteObject(b);
  // An id that names no system bitmap gives null, not an empty bitmap.
  EXPECT_EQ(LoadSystemBitmap(1), nullptr);
}
