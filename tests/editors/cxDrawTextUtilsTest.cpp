// The text engine with a real font: breaking, justification, vertical placement, ellipsis,
// complete rows, row limits, calc rect and the selection highlight; and a PNG sheet.
#include "editors/cxDrawTextUtils.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "foundation/cxGraphics.h"
#include "gdi/Gdi.h"

using namespace korvan;

namespace {

// Checks text layout and drawing against a 400 by 300 bitmap, with expected sizes measured in the
// same device context and font, so that no pixel width is written down. Most tests work on the
// numbers: InitTextLayoutParams turns flags into parameters, LayoutTextRows breaks the text into
// rows, and PlaceTextRows then gives those rows their positions, in that order. The others call
// TextOutRect, which does the whole job, and search the bitmap's pixels for ink or a highlight
// colour. Pixels stay until Clear, so a check for absence needs a clean bitmap first.
class DrawTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bitmap_.SetPixelFormat(pf32bit);
    bitmap_.SetSize(400, 300);
    Canvas()->Font()->SetName("Tahoma");
    Canvas()->Font()->SetSize(10);
    Clear();
  }
  TCanvas* Canvas() { return bitmap_.Canvas(); }
  HDC Dc() { return Canvas()->Handle(); }
  void Clear() {
    Canvas()->Brush()->SetColor(clWhite);
    Canvas()->FillRect(TRect(0, 0, 400, 300));
  }
  Integer W(const String& s) {
    SIZE size{};
    GetTextExtentPoint32(Dc(), s.c_str(), int(s.size()), &size);
    return size.cx;
  }
  // Gives the height of one row. The tests expect rows to follow each other at exactly this
  // distance, with no extra leading.
  Integer FontHeight() {
    TEXTMETRIC tm;
    GetTextMetrics(Dc(), &tm);
    return tm.tmHeight;
  }
  // The rows' texts of a layout in a rectangle of the given width.
  std::vector<String> Rows(const String& text, Integer width, Integer flags, Integer height = 1000,
                           Integer max_rows = 0, TcxTextRows* out = nullptr) {
    TcxTextLayoutParams p;
    InitTextLayoutParams(Dc(), flags, p);
    TcxTextRows rows;
    Integer count = 0;
    // The result, which tells whether the whole text was laid out, is dropped here; the row limit
    // test calls LayoutTextRows itself to check it.
    LayoutTextRows(Dc(), text, TRect(0, 0, width, height), p, rows, count, max_rows);
    std::vector<String> result;
    for (Integer i = 0; i < count; ++i) result.emplace_back(rows[i].Text, size_t(rows[i].Length));
    if (out) *out = rows;
    return result;
  }
  // Looks for an exact match, so it suits solid fills such as the highlight; blended edge pixels
  // of letters do not count. Right and Bottom are exclusive, and an empty rectangle gives false.
  bool HasColor(const TRect& r, TColor color) {
    const COLORREF rgb = ColorToRGB(color);
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x)
        if (GetPixel(Dc(), x, y) == rgb) return true;
    return false;
  }
  // Counts every pixel that is not pure white, so faint letter edges and highlights are ink too.
  bool HasInk(const TRect& r) {
    const COLORREF white = ColorToRGB(clWhite);
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x)
        if (GetPixel(Dc(), x, y) != white) return true;
    return false;
  }

  TBitmap bitmap_{kStandalone};
};

using Strings = std::vector<String>;

// Each width is that of a sample text, which puts the break at a known letter. In the width of
// "aaa bbb c" the word "ccc" does not fit and moves down whole, while the blank before it stays on
// the first row. Of three blanks at a break one is kept. A word that is too long overflows unless
// tofCharBreak splits it, and then between characters, not inside the two bytes of an accented
// letter.
TEST_F(DrawTextTest, BreaksRowsByWordsCharactersAndLines) {
  const Integer wb = tofWordBreak;
  struct Case {
    const char* text;
    Integer width;  // in widths of the sample text
    const char* sample;
    Integer flags;
    Strings rows;
  } cases[] = {
      {"aaa bbb ccc", 1, "aaa bbb c", wb, {"aaa bbb ", "ccc"}},
      {"aaa bbb ccc", 1, "aaa bbb ccc", wb, {"aaa bbb ccc"}},
      {"aaa   bbb", 1, "aaa", wb, {"aaa ", "bbb"}},
      {"abcdefghij", 1, "abcd", wb, {"abcdefghij"}},
      {"mmmmmmmmmm", 1, "mmmm", wb | tofCharBreak, {"mmmm", "mmmm", "mm"}},
      {"ab cdefghij", 1, "abcd", wb | tofCharBreak, {"ab ", "cdef", "ghij"}},
      {"a\r\nb", 1, "a\r\nb", wb, {"a", "b"}},
      {"a\r\nb", 1, "a\r\nbbbb", tofSingleLine, {"a\r\nb"}},
      {"a\nb\r\rc", 1, "abc", 0, {"a", "b", "", "c"}},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 1, "\xc3\xa9\xc3\xa9", wb | tofCharBreak,
       {"\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9"}},
      // Without word break only line breaks end rows.
      {"aaa bbb ccc", 1, "aaa", 0, {"aaa bbb ccc"}},
      // A justified row drops its trailing blanks.
      {"aaa bbb ccc", 1, "aaa bbb c", tofJustify, {"aaa bbb", "ccc"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Rows(c.text, W(c.sample), c.flags), c.rows) << c.text << " in " << c.sample;
}

TEST_F(DrawTextTest, JustificationKeepsParagraphEnds) {
  TcxTextRows rows;
  // Only "aa bb" fits beside the start of "cc", so the first row has one blank to take the spare
  // width.
  Rows("aa bb cc dd\r\nee ff", W("aa bb c"), tofJustify, 1000, 0, &rows);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].BreakCount, 1);  // "aa bb"
  EXPECT_EQ(rows[1].BreakCount, 0);  // "cc dd": the paragraph's last row is not spread
  EXPECT_EQ(rows[2].BreakCount, 0);
  // Distribution differs from justification in spreading the last row of a paragraph as well.
  Rows("aa bb cc dd\r\nee ff", W("aa bb c"), tofDistribute, 1000, 0, &rows);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].BreakCount, 1);
  EXPECT_EQ(rows[2].BreakCount, 1);
  // A justified row fills the width: its last letter reaches the right edge.
  Clear();
  // The text must still need two rows in this width: a single row would be the paragraph's last
  // and would not be spread.
  TRect r(10, 10, 10 + W("aa bb c") + 20, 100);
  TextOutRect(Dc(), "aa bb cc dd", r, tofJustify | tofWordBreak);
  const Integer h = FontHeight();
  // The strip is four pixels wide because a letter's ink may end a little before its advance width
  // does.
  EXPECT_TRUE(HasInk(TRect(r.Right - 4, 10, r.Right, 10 + h)));
  EXPECT_FALSE(HasInk(TRect(r.Right - 4, 10 + h, r.Right, 10 + 2 * h)));  // last row: left
}

TEST_F(DrawTextTest, VerticalPlacement) {
  const Integer h = FontHeight();
  struct Case {
    Integer flags;
    Integer first_y;
  } cases[] = {
      {tofTop, 10},
      {tofCenterVert, 10 + (200 - 2 * h) / 2},
      {tofBottom, 210 - 2 * h},
      {tofDistributeVert, 10},
  };
  for (const auto& c : cases) {
    TcxTextLayoutParams p;
    InitTextLayoutParams(Dc(), c.flags, p);
    TcxTextRows rows;
    Integer count = 0;
    // The rectangle is 200 high. With rows of 16 pixels, centring starts at 10 + (200 - 32) / 2 =
    // 94 and bottom alignment at 210 - 32 = 178.
    const TRect r(10, 10, 300, 210);
    LayoutTextRows(Dc(), "one\r\ntwo", r, p, rows, count);
    ASSERT_EQ(count, 2);
    PlaceTextRows(r, p, rows, count);
    EXPECT_EQ(rows[0].Y, c.first_y) << c.flags;
    // Vertical distribution puts the spare height between the rows, so the last one ends on the
    // bottom edge instead of following the first directly.
    if (c.flags == tofDistributeVert) EXPECT_EQ(rows[1].Y + h, r.Bottom);
    else EXPECT_EQ(rows[1].Y, c.first_y + h);
  }
  // Keep-top-inside never starts above the rectangle.
  TcxTextLayoutParams p;
  InitTextLayoutParams(Dc(), tofBottom | tofKeepTopInside, p);
  TcxTextRows rows;
  Integer count = 0;
  // The rectangle is only 10 pixels high, less than one row, so plain bottom alignment would start
  // above 50.
  LayoutTextRows(Dc(), "1\n2\n3\n4", TRect(0, 50, 100, 60), p, rows, count);
  PlaceTextRows(TRect(0, 50, 100, 60), p, rows, count);
  EXPECT_EQ(rows[0].Y, 50);
  // Horizontal placement and keep-left-inside.
  InitTextLayoutParams(Dc(), tofRight | tofKeepLeftInside, p);
  // The layout is done in a wide rectangle and the placement in one 5 pixels wide. Right alignment
  // alone would push the row's start left of 20.
  LayoutTextRows(Dc(), "wide text", TRect(0, 0, 1000, 100), p, rows, count);
  PlaceTextRows(TRect(20, 0, 25, 100), p, rows, count);
  EXPECT_EQ(rows[0].X, 20);
  InitTextLayoutParams(Dc(), tofCenterHorz, p);
  LayoutTextRows(Dc(), "ab", TRect(0, 0, 1000, 100), p, rows, count);
  PlaceTextRows(TRect(0, 0, 100, 100), p, rows, count);
  EXPECT_EQ(rows[0].X, (100 - W("ab")) / 2);
}

TEST_F(DrawTextTest, RowLimitsCompleteRowsAndCalcRect) {
  const Integer h = FontHeight();
  const String five = "one\ntwo\nthree\nfour\nfive";
  // Top alignment: rows stop at the first that does not fit entirely; complete rows stop
  // before it.
  EXPECT_EQ(Rows(five, 300, tofWordBreak, h * 2 + h / 2).size(), 3u);
  // With rows of 16 pixels the height is 40: the third row would end at 48, so it is dropped here
  // but kept, cut off, without the flag.
  EXPECT_EQ(Rows(five, 300, tofWordBreak | tofCompleteRowsOnly, h * 2 + h / 2).size(), 2u);
  EXPECT_EQ(Rows(five, 300, tofWordBreak, 1000, 4).size(), 4u);
  // Centring depends on the height of all the rows, so a rectangle one pixel high does not cut the
  // layout short.
  EXPECT_EQ(Rows(five, 300, tofWordBreak | tofCenterVert, 1, 0).size(), 5u);
  TcxTextLayoutParams p;
  InitTextLayoutParams(Dc(), tofWordBreak, p);
  TcxTextRows rows;
  Integer count = 0;
  // The result is false when the limit leaves text over, and true when the text ends exactly at
  // the limit.
  EXPECT_FALSE(LayoutTextRows(Dc(), five, TRect(0, 0, 300, 1000), p, rows, count, 2));
  EXPECT_TRUE(LayoutTextRows(Dc(), five, TRect(0, 0, 300, 1000), p, rows, count, 5));
  // Calc rect with two rows of five: two rows high, as wide as the wider of them.
  TRect r(5, 5, 300, 6);
  const Integer height = TextOutRect(Dc(), five, r, tofWordBreak | tofCalcRect, 0, 0, clNone,
                                     clBlack, 2);
  EXPECT_EQ(height, 2 * h);
  EXPECT_EQ(r, TRect(5, 5, 5 + std::max(W("one"), W("two")), 5 + 2 * h));
  // Calc rect re-lays a wrapped text in its own width; indents are put back.
  r = TRect(0, 0, W("aaa bbb c"), 0);
  // The indents 3 and 4 narrow the room for the text by 7 pixels, and the resulting width has the
  // 7 added again. The blank ending the first row counts in that width.
  TextOutRect(Dc(), "aaa bbb ccc", r, tofWordBreak | tofCalcRect, 0, 0, clNone, clBlack, 0, 3, 4);
  EXPECT_EQ(r.Height(), 2 * h);
  EXPECT_EQ(r.Width(), W("aaa bbb ") + 7);
  r = TRect(0, 0, 10, 0);
  EXPECT_EQ(TextOutRect(Dc(), "x", r, tofCalcRect | tofSingleLine | tofReturnRowCount), 1);
  EXPECT_EQ(TextOutRect(Dc(), "", r, tofCalcRect), 0);
  r = TRect(0, 0, 5, 0);
  // Indents of 3 and 3 leave no room in a width of 5, so nothing is laid out and the height is 0.
  EXPECT_EQ(TextOutRect(Dc(), "x", r, tofCalcRect, 0, 0, clNone, clBlack, 0, 3, 3), 0);
}

TEST_F(DrawTextTest, EllipsisStaysInsideTheRectangle) {
  const String text = "The quick brown fox jumps over the lazy dog";
  const Integer h = FontHeight();
  for (Integer flags : {tofSingleLine | tofEndEllipsis, tofWordBreak | tofEndEllipsis,
                        tofWordBreak | tofEndEllipsis | tofCompleteRowsOnly,
                        tofRight | tofSingleLine | tofEndEllipsis}) {
    // Ink left by the previous flags would otherwise satisfy the check for dots.
    Clear();
    TRect r(10, 10, 10 + W("The quick br"), 10 + 2 * h);
    TextOutRect(Dc(), text, r, flags);
    EXPECT_FALSE(HasInk(TRect(r.Right, 0, 400, 100))) << flags;
    // The ellipsis' dots sit at the end of the last visible row.
    EXPECT_TRUE(HasInk(TRect(r.Right - W("..") , r.Top, r.Right, r.Bottom))) << flags;
  }
  // A row limit that hides text ends the last row in an ellipsis.
  Clear();
  TRect r(10, 10, 300, 200);
  TextOutRect(Dc(), "short\nhidden", r, tofWordBreak | tofEndEllipsis, 0, 0, clNone, clBlack, 1);
  // "short" ends before this strip, so ink in it can only come from the dots.
  EXPECT_TRUE(HasInk(TRect(10 + W("short"), 10, 10 + W("short..."), 10 + h)));
  EXPECT_FALSE(HasInk(TRect(10, 10 + h, 300, 200)));
}

TEST_F(DrawTextTest, SelectionHighlight) {
  const Integer h = FontHeight();
  TRect r(10, 10, 10 + W("alpha beta "), 200);
  // The selection is a start and a length in the whole text, not in a row: 6 skips "alpha ", and 7
  // covers the five characters of "beta " and two of "gamma".
  TextOutRect(Dc(), "alpha beta gamma", r, tofWordBreak, 6, 7, clNavy, clWhite);
  // "beta " on the first row and "ga" on the second.
  EXPECT_TRUE(HasColor(TRect(10 + W("alpha ") + 1, 10, 10 + W("alpha beta") - 1, 10 + h), clNavy));
  EXPECT_FALSE(HasColor(TRect(10, 10, 10 + W("alpha") - 1, 10 + h), clNavy));
  EXPECT_TRUE(HasColor(TRect(10, 10 + h, 10 + W("ga"), 10 + 2 * h), clNavy));
  EXPECT_FALSE(HasColor(TRect(10 + W("ga") + 1, 10 + h, 300, 10 + 2 * h), clNavy));
  // A selection starting past the text highlights nothing; one running past the end stops.
  Clear();
  // The text has five characters, so a start of 5 is already past the last one.
  TextOutRect(Dc(), "alpha", r, 0, 5, 3, clNavy, clWhite);
  EXPECT_FALSE(HasColor(TRect(0, 0, 400, 300), clNavy));
  // From 3 only "ha" is left, and the length of 100 is cut to those two characters.
  TextOutRect(Dc(), "alpha", r, 0, 3, 100, clNavy, clWhite);
  EXPECT_FALSE(HasColor(TRect(10 + W("alpha") + 1, 0, 400, 300), clNavy));
  EXPECT_TRUE(HasColor(TRect(10 + W("alp") + 1, 10, 10 + W("alpha") - 1, 10 + h), clNavy));
}

TEST_F(DrawTextTest, FlagConversions) {
  struct Case {
    Integer tof, ctf;
  } cases[] = {
      {tofLeft | tofTop, ctfLeft | ctfTop},
      {tofCenterHorz | tofCenterVert, ctfHCenter | ctfVCenter},
      {tofRight | tofBottom | tofSingleLine, ctfRight | ctfBottom | ctfSingleLine},
      {tofWordBreak, ctfLeft | ctfTop | ctfWordBreak},
  };
  // Each pair is converted both ways, so neither direction may add or lose a flag: the left and
  // top bits in the last pair must come back as tofWordBreak alone.
  for (const auto& c : cases) {
    EXPECT_EQ(TextOutFlagsToCanvasFlags(c.tof), c.ctf);
    EXPECT_EQ(CanvasFlagsToTextOutFlags(c.ctf), c.tof);
  }
  EXPECT_EQ(MakeTextOutAlignment(tofRight, 2), tofRight | tofBottom);
}

// Has no expectations; it draws the flag combinations side by side for looking at.
TEST_F(DrawTextTest, Sheet) {
  const String text = "The quick brown fox jumps over the lazy dog.\r\nA second paragraph "
                      "with several words.";
  struct Cell {
    Integer flags;
  } cells[] = {
      {tofWordBreak}, {tofWordBreak | tofCenterHorz | tofCenterVert},
      {tofWordBreak | tofRight | tofBottom}, {tofWordBreak | tofJustify},
      {tofWordBreak | tofDistribute | tofDistributeVert}, {tofSingleLine | tofEndEllipsis},
      {tofWordBreak | tofEndEllipsis | tofCompleteRowsOnly}, {tofCharBreak | tofWordBreak},
      {tofWordBreak | tofEndEllipsis},
  };
  Clear();
  Integer i = 0;
  for (const auto& c : cells) {
    // Three cells to a row: cell 4 lands at x = 135, y = 100. Nine cells end at y = 285, so a
    // tenth would run off the bitmap.
    const Integer x = 5 + (i % 3) * 130, y = 5 + (i / 3) * 95;
    TRect r(x, y, x + 125, y + 90);
    Canvas()->Brush()->SetColor(clSilver);
    // The frame lies one pixel outside the cell, clear of the text's rectangle.
    Canvas()->FrameRect(TRect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1));
    // Only the first cell shows a selection, the 30 characters "quick brown fox jumps over the".
    TextOutRect(Dc(), text, r, c.flags, i == 0 ? 4 : 0, i == 0 ? 30 : 0, clHighlight,
                clHighlightText);
    ++i;
  }
  bitmap_.SaveToPngFile(testing_support::SheetPath("editors_text_engine.png"));
}

}  // namespace
