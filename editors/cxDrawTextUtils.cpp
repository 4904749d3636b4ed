/*
 * Turns a text into rows that fit a rectangle, gives each row a position and draws the rows with
 * an optional selection and closing ellipsis. InitTextLayoutParams first reads the selected font
 * and unpacks the flags; DoLayout then cuts the text with BreakTextRow, PlaceTextRows sets X and
 * Y, and DoDrawTextRows paints. TextOutRect runs the whole chain, while LayoutTextRows,
 * PlaceTextRows and DrawTextRows let a caller keep the rows between paints. Rows hold pointers
 * into the text and widths of one font, so the text must stay alive and unchanged and the same
 * font must be selected for drawing.
 */
#include "editors/cxDrawTextUtils.h"

#include <algorithm>

#include "foundation/cxGraphics.h"
#include "gdi/Gdi.h"
#include "rtl/SysUtils.h"

namespace korvan {

namespace {

constexpr char kEllipsis[] = "...";

// Both alignments wrap and stretch rows even without the word-break flag. They part in
// BreakTextRow, where tofJustify leaves a paragraph's last row unstretched and tofDistribute
// stretches it too.
bool IsJustified(const TcxTextLayoutParams& p) {
  return p.HorzAlignment == tofJustify || p.HorzAlignment == tofDistribute;
}

// A tab ends a word whatever the font says. The font's break character is compared only when it is
// ASCII, because the text is scanned byte by byte and a longer UTF-8 character would not match a
// single byte.
bool IsBreak(const TcxTextLayoutParams& p, char c) {
  return c == '\t' || (p.BreakChar < 0x80 && c == char(p.BreakChar));
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Bytes of the UTF-8 character starting at s[i] (1 for an invalid byte), never past n.
size_t CharBytes(const char* s, size_t i, size_t n) { return Utf8SequenceLength(std::string_view(s, n), i); }

// Steps with the same CharBytes as BytesOfChars, so a character index counted here converts back
// to the same byte offset there.
Integer CountChars(const char* s, size_t n) {
  Integer count = 0;
  for (size_t i = 0; i < n; i += CharBytes(s, i, n)) ++count;
  return count;
}

// The byte length of the first `chars` characters of s[0..n).
size_t BytesOfChars(const char* s, size_t n, Integer chars) {
  size_t i = 0;
  for (Integer k = 0; k < chars && i < n; ++k) i += CharBytes(s, i, n);
  return i;
}

Integer MeasureRun(HDC dc, const TcxTextLayoutParams& p, const char* s, size_t n) {
  if (n == 0) return 0;
  // Tab stops are counted from the start of the run, so a run has to begin at the row's start to
  // get the width it will have when drawn.
  if (p.ExpandTabs) return LOWORD(GetTabbedTextExtent(dc, s, int(n), 0, nullptr));
  SIZE size{};
  GetTextExtentPoint32(dc, s, int(n), &size);
  return size.cx;
}

// The first character of s[0..n) at which the width passes max_width: its byte offset, or n
// when everything fits. Measures only about as much as the row holds, never the rest of the
// paragraph.
// widths, when given, receives the width of each prefix measured (without expand tabs).
size_t FindOverflow(HDC dc, const TcxTextLayoutParams& p, const char* s, size_t n,
                    Integer max_width, std::vector<Integer>* widths = nullptr) {
  if (widths) widths->clear();
  if (n == 0) return 0;
  if (p.ExpandTabs) {
    // Tab stops depend on the whole prefix: search prefix lengths, exponentially then binary.
    std::vector<size_t> ends;  // byte end of each character, grown on demand
    size_t fit_end = 0;
    size_t probe = 1;
    // Gives the byte end of the first characters, decoding further only when a longer prefix is
    // asked for. The count must be at least 1 and the text not empty, or the index would fall
    // below zero; a count past the end answers n.
    auto end_of = [&](size_t chars) {
      size_t i = ends.empty() ? 0 : ends.back();
      while (ends.size() < chars && i < n) {
        i += CharBytes(s, i, n);
        ends.push_back(i);
      }
      return ends[std::min(chars, ends.size()) - 1];
    };
    size_t lo = 0, hi = 0;  // lo chars fit; hi chars overflow (0: unknown)
    // The probe doubles until a prefix is too wide, then the gap is halved. If 10 characters of a
    // long text fit, probes 1, 2, 4 and 8 fit and 16 does not; the halving tries 12, 10 and 11 and
    // ends with lo at 10.
    while (true) {
      const size_t e = end_of(probe);
      if (MeasureRun(dc, p, s, e) > max_width) {
        hi = std::min(probe, ends.size());
        break;
      }
      lo = std::min(probe, ends.size());
      fit_end = e;
      if (e >= n) return n;
      probe *= 2;
    }
    while (hi - lo > 1) {
      const size_t mid = (lo + hi) / 2;
      if (MeasureRun(dc, p, s, end_of(mid)) > max_width) hi = mid;
      else lo = mid;
    }
    (void)fit_end;
    return lo == 0 ? 0 : end_of(lo);
  }
  // Measure chunk by chunk from where the last one ended: widths add up character by
  // character, so each character is measured once.
  const Integer ave = std::max<Integer>(1, p.AveCharWidth);
  // A first guess at what the row holds, with 16 bytes to spare: a width of 200 at an average of 7
  // gives 28 + 16 = 44 bytes. A poor guess costs another round but does not change the result.
  size_t chunk = size_t(std::max<Integer>(16, max_width / ave + 16));
  size_t start = 0;
  Integer width = 0;
  if (widths) widths->clear();
  thread_local std::vector<int> dx;
  while (start < n) {
    // The chunk's end is pushed past UTF-8 continuation bytes, so that no character is split
    // between two measurements.
    size_t w = std::min(start + chunk, n);
    while (w < n && (static_cast<unsigned char>(s[w]) & 0xC0) == 0x80) ++w;
    dx.resize(w - start);
    int fit = 0;
    SIZE size{};
    GetTextExtentExPoint(dc, s + start, int(w - start), max_width - width, &fit, dx.data(), &size);
    const Integer chars = CountChars(s + start, w - start);
    // dx starts again at zero in each chunk, so the width of the earlier chunks is added to turn
    // its entries into widths from the row's start.
    if (widths)
      for (Integer k = 0; k < chars; ++k) widths->push_back(width + dx[size_t(k)]);
    // The size is that of the whole chunk, not of the part that fits: when it passes the remaining
    // width the overflow lies in this chunk, and fit tells how many of its characters still go in.
    if (size.cx > max_width - width) return start + BytesOfChars(s + start, w - start, fit);
    width += size.cx;
    start = w;
    // The next chunk holds about what the remaining width takes.
    chunk = size_t(std::max<Integer>(16, (max_width - width) / ave + 16));
  }
  return n;
}

// Breaks one row starting at byte `pos`; returns the byte position of the next row.
// line_break: the position of the first CR or LF at or after pos (the text's size when there
// is none); the caller keeps it so that a long paragraph is scanned once, not once per row.
size_t BreakTextRow(HDC dc, const String& text, size_t pos, size_t line_break, Integer max_width,
                    bool last_row, const TcxTextLayoutParams& p, TcxTextRow& row) {
  const char* s = text.data();
  const size_t n = text.size();
  const bool wrap = !p.SingleLine && (p.WordBreak || IsJustified(p));
  const bool char_wrap = wrap && p.CharBreak;
  // A row that may end in an ellipsis is filled up to the overflow instead of being cut back to a
  // word break; DoDrawTextRows later shortens it by the room the dots need.
  const bool ellipsis_cut =
      last_row && p.EndEllipsis && !IsJustified(p) && !p.CompleteRowsOnly && !p.NoClip;
  // The end of the paragraph: line breaks are ordinary characters in a single line.
  const size_t line_end = p.SingleLine ? n : line_break;
  size_t row_end = line_end;
  // Emptied here because the measuring below may be skipped, and row.Width would then be read from
  // the prefixes of an earlier row. The storage is kept per thread to spare an allocation for each
  // row.
  thread_local std::vector<Integer> widths;
  widths.clear();
  if (wrap || ellipsis_cut || p.SingleLine) {
    const size_t over = pos + FindOverflow(dc, p, s + pos, line_end - pos,
                                           std::max<Integer>(1, max_width), &widths);
    if (over < line_end) {
      const size_t over_end = over + CharBytes(s, over, n);
      if (ellipsis_cut || p.SingleLine) {
        // The first character that does not fit is kept in the row, so that row.Width comes out
        // larger than the rectangle; DoDrawTextRows takes this as the sign to clip or to draw an
        // ellipsis.
        row_end = over_end;
      } else {
        size_t last_break = String::npos;
        // The search begins at the overflowing character itself, so a space that no longer fits
        // may still close the row. In "hello world" with the overflow at offset 5 the row ends at
        // 6, and "world" starts the next one.
        for (size_t i = over + 1; i-- > pos;)
          if (IsBreak(p, s[i])) {
            last_break = i;
            break;
          }
        if (last_break != String::npos) {
          row_end = last_break + 1;
        } else if (char_wrap) {
          // With no break to use, the row is cut in front of the overflow. If not even its first
          // character fits, that character is taken anyway; otherwise pos would not advance and
          // the layout would not end.
          row_end = over > pos ? over : over_end;
        } else {
          // A word longer than the row stays whole: the row ends after the next break.
          row_end = line_end;
          for (size_t i = over_end; i < line_end; ++i)
            if (IsBreak(p, s[i])) {
              row_end = i + 1;
              break;
            }
        }
      }
    }
  }
  size_t len = row_end - pos;
  Integer breaks = 0;
  for (size_t i = pos; i < row_end; ++i)
    if (IsBreak(p, s[i])) ++breaks;
  // Trailing breaks are taken off a justified row before its width is set, so that the last word
  // reaches the right edge and the spare width goes to the gaps between words.
  if (IsJustified(p))
    while (len > 0 && IsBreak(p, s[pos + len - 1])) {
      --len;
      --breaks;
    }
  row.Text = s + pos;
  row.Length = Integer(len);
  row.CharCount = CountChars(s + pos, len);
  // Entry k - 1 of widths is the width of the first k characters, so a row covered by the search
  // needs no second measuring. With expanded tabs widths is empty and the row is measured.
  row.Width = row.CharCount == 0 ? 0
              : size_t(row.CharCount) <= widths.size() ? widths[size_t(row.CharCount - 1)]
                                                        : MeasureRun(dc, p, s + pos, len);
  row.Height = p.RowHeight;
  row.BreakCount = breaks;
  // Moves over what separates this row from the next: the run of break characters, then at most
  // one tab, then one line break, with CR LF taken as one. A second line break stays and gives an
  // empty row, while a single one at the very end of the text adds no row.
  size_t next = row_end;
  while (next < n && IsBreak(p, s[next]) && s[next] != '\t') ++next;
  if (next < n && s[next] == '\t') ++next;
  bool paragraph_end = next >= n || IsLineBreak(s[next]);
  if (next < n && s[next] == '\r') ++next;
  if (next < n && s[next] == '\n') ++next;
  // With no breaks to stretch, the last row of a paragraph is drawn at its natural width.
  if (p.HorzAlignment == tofJustify && paragraph_end) row.BreakCount = 0;
  return next;
}

// Decides before a row is broken whether it is the last, because BreakTextRow cuts a last row
// differently when it may need an ellipsis. The height passed in already includes the row in
// question; rows_before does not.
bool IsLastTextRow(const TcxTextLayoutParams& p, Integer rows_before, Integer height,
                   Integer rect_height, Integer max_row_count) {
  if (p.SingleLine) return true;
  // The rectangle's height sets no limit here: when measuring, the height is the result, and text
  // not aligned to the top is placed later by the number of its rows.
  if (p.VertAlignment != tofTop || p.CalcRect)
    return max_row_count > 0 && rows_before + 1 >= max_row_count;
  // With rows 20 high in a rectangle of 50, complete rows stop at the second, since 40 + 20 > 50.
  // Otherwise a third, partly visible row is laid out and is the last, as 60 >= 50.
  if (p.CompleteRowsOnly && !p.NoClip) return height + p.RowHeight > rect_height;
  return height >= rect_height;
}

// Layout that also reports where the laid-out text ends.
bool DoLayout(HDC dc, const String& text, const TRect& rect, const TcxTextLayoutParams& p,
              TcxTextRows& rows, Integer& row_count, Integer max_row_count, size_t& text_end) {
  rows.clear();
  row_count = 0;
  text_end = 0;
  if (text.empty()) return true;
  // Measuring a single line needs no breaking: the text becomes one row of its full width, even
  // when that is wider than the rectangle.
  if (p.SingleLine && p.CalcRect) {
    TcxTextRow row;
    row.Text = text.data();
    row.Length = Integer(text.size());
    row.CharCount = CountChars(text.data(), text.size());
    row.Width = MeasureRun(dc, p, text.data(), text.size());
    row.Height = p.RowHeight;
    rows.push_back(row);
    row_count = 1;
    text_end = text.size();
    return true;
  }
  size_t pos = 0;
  Integer height = 0;
  Integer chars_before = 0;
  bool last = false;
  size_t line_break = 0;
  while (pos < text.size() && !last) {
    if (line_break < pos) line_break = pos;
    while (line_break < text.size() && !IsLineBreak(text[line_break])) ++line_break;
    if (max_row_count > 0 && Integer(rows.size()) >= max_row_count) break;
    height += p.RowHeight;
    last = IsLastTextRow(p, Integer(rows.size()), height, rect.Height(), max_row_count);
    TcxTextRow row;
    const size_t next = BreakTextRow(dc, text, pos, line_break, rect.Width(), last, p, row);
    // The offset counts skipped spaces and line breaks as well, so selection positions in the
    // original text stay valid: for "ab", a line feed and "cd", the second row starts at character
    // 3.
    row.TextOffset = chars_before;
    chars_before += CountChars(text.data() + pos, next - pos);
    rows.push_back(row);
    pos = next;
  }
  row_count = Integer(rows.size());
  text_end = pos;
  return pos >= text.size() || p.SingleLine || p.CalcRect;
}

void DrawRun(HDC dc, const TcxTextLayoutParams& p, Integer x, Integer y, const char* s, size_t n) {
  if (n == 0) return;
  // The row's x is the origin of the tab stops, just as MeasureRun counts them from zero, so drawn
  // and measured tabs agree wherever the row is placed.
  if (p.ExpandTabs) TabbedTextOut(dc, x, y, s, int(n), 0, nullptr, x);
  else TextOut(dc, x, y, s, int(n));
}

// The x offsets (from the row's left) of the ends of the first `chars` characters.
Integer PrefixWidth(HDC dc, const TcxTextLayoutParams& p, const char* s, size_t n, Integer chars) {
  // The text justification set in the device context enters the measured width, so in a stretched
  // row the selection edges follow the widened spaces.
  return MeasureRun(dc, p, s, BytesOfChars(s, n, chars));
}

void DoDrawTextRows(HDC dc, const TRect& r, const TcxTextLayoutParams& p,
                  const TcxTextRows& rows, Integer row_count, bool truncated, Integer sel_start,
                  Integer sel_length, TColor sel_background, TColor sel_text_color) {
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  HBRUSH sel_brush = nullptr;
  if (sel_length > 0 && sel_background != clNone)
    sel_brush = CreateSolidBrush(ColorToRGB(sel_background));
  const Integer rect_width = r.Width();
  TRect clip;
  const bool has_clip = GetClipBox(dc, &clip) != ERROR;
  for (Integer i = 0; i < row_count; ++i) {
    const TcxTextRow& row = rows[size_t(i)];
    // Rows outside what can be drawn are skipped.
    if (has_clip && (row.Y + p.FontHeight <= clip.Top || row.Y >= clip.Bottom)) continue;
    const bool is_last = i == row_count - 1;
    const bool ellipsis_here =
        p.EndEllipsis && is_last && (truncated || row.Width > rect_width);
    // An empty row is still drawn when it has to carry the ellipsis of a truncated text.
    if (row.CharCount == 0 && !(ellipsis_here && truncated)) continue;
    const int saved = SaveDC(dc);
    // The spare width is shared among the breaks: a row of 170 in a rectangle of 200 with 3 breaks
    // widens each by 10. An ellipsis row is left alone, since it is shortened and placed by its
    // natural width.
    if (IsJustified(p) && !ellipsis_here && row.BreakCount > 0 && row.Width < rect_width)
      SetTextJustification(dc, rect_width - row.Width, row.BreakCount);
    if (!p.NoClip &&
        (row.Width > rect_width || row.Y < r.Top || row.Y + p.FontHeight > r.Bottom))
      IntersectClipRect(dc, r.Left, std::max(r.Top, row.Y), r.Right,
                        std::min(r.Bottom, row.Y + p.FontHeight));
    size_t draw_len = size_t(row.Length);
    Integer draw_chars = row.CharCount;
    Integer draw_width = row.Width;
    if (ellipsis_here) {
      // Shorten the row so that the ellipsis fits (keeping at least one character).
      const Integer room = rect_width - p.EllipsisWidth;
      if (draw_width > room && draw_chars > 1) {
        const size_t over = FindOverflow(dc, p, row.Text, draw_len, std::max<Integer>(0, room));
        draw_len = std::max(over, CharBytes(row.Text, 0, draw_len));
        draw_chars = CountChars(row.Text, draw_len);
        draw_width = MeasureRun(dc, p, row.Text, draw_len);
      }
    }
    // A shortened row is placed again so that its ellipsis keeps the alignment.
    Integer row_x = row.X;
    // A right edge of 200, 80 of text and an ellipsis of 12 put the row at 108. When text and dots
    // together are wider than the rectangle, the row starts at the left edge.
    if (ellipsis_here && draw_len < size_t(row.Length)) {
      const Integer total = draw_width + p.EllipsisWidth;
      if (p.HorzAlignment == tofRight) row_x = r.Right - total;
      else if (p.HorzAlignment == tofCenterHorz) row_x = r.Left + (rect_width - total) / 2;
      row_x = std::max(row_x, r.Left);
    }
    bool ellipsis_drawn = false;
    if (sel_brush) {
      const Integer a = std::max(sel_start, row.TextOffset);
      const Integer b = std::min(sel_start + sel_length, row.TextOffset + draw_chars);
      if (a < b) {
        const Integer x1 = row_x + PrefixWidth(dc, p, row.Text, draw_len, a - row.TextOffset);
        Integer x2 = row_x + PrefixWidth(dc, p, row.Text, draw_len, b - row.TextOffset);
        const bool to_end = b >= row.TextOffset + draw_chars;
        if (to_end && ellipsis_here) x2 += p.EllipsisWidth;
        TRect sel(x1, row.Y, x2, row.Y + p.FontHeight);
        FillRect(dc, &sel, sel_brush);
        // The whole run is drawn through a clip of the highlighted box, not just the selected
        // characters, so that the glyphs stand exactly where the plain drawing puts them.
        const int inner = SaveDC(dc);
        IntersectClipRect(dc, sel.Left, sel.Top, sel.Right, sel.Bottom);
        const COLORREF old_color = SetTextColor(dc, ColorToRGB(sel_text_color));
        DrawRun(dc, p, row_x, row.Y, row.Text, draw_len);
        if (to_end && ellipsis_here) {
          TextOut(dc, row_x + draw_width, row.Y, kEllipsis, 3);
          ellipsis_drawn = true;
        }
        SetTextColor(dc, old_color);
        RestoreDC(dc, inner);
        // The box is excluded after the inner restore, which would undo it, and stays excluded
        // until the outer one, so the plain drawing below does not paint over the highlight.
        ExcludeClipRect(dc, sel.Left, sel.Top, sel.Right, sel.Bottom);
      }
    }
    DrawRun(dc, p, row_x, row.Y, row.Text, draw_len);
    if (ellipsis_here && !ellipsis_drawn) {
      const Integer ex = row_x + draw_width;
      if (ex < r.Right) {
        if (!p.NoClip && ex + p.EllipsisWidth > r.Right)
          IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
        TextOut(dc, ex, row.Y, kEllipsis, 3);
      }
    }
    SetTextJustification(dc, 0, 0);
    RestoreDC(dc, saved);
  }
  if (sel_brush) DeleteObject(sel_brush);
  SetBkMode(dc, old_mode);
}

}  // namespace

void InitTextLayoutParams(HDC dc, Integer flags, TcxTextLayoutParams& p) {
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // The fields start from their defaults and are filled from the flags and the font now selected,
  // so the parameters must be made again after a font change. EllipsisWidth stays 0 unless the
  // ellipsis flag is set.
  p = TcxTextLayoutParams();
  p.ExternalLeadingFlag = (flags & tofExternalLeading) != 0;
  p.FontHeight = tm.tmHeight;
  p.ExternalLeading = p.ExternalLeadingFlag ? tm.tmExternalLeading : 0;
  p.RowHeight = p.FontHeight + p.ExternalLeading;
  p.EndEllipsis = (flags & tofEndEllipsis) != 0;
  if (p.EndEllipsis) {
    SIZE size{};
    GetTextExtentPoint32(dc, kEllipsis, 3, &size);
    p.EllipsisWidth = size.cx;
  }
  p.BreakChar = tm.tmBreakChar;
  p.HorzAlignment = flags & tofHorzMask;
  p.VertAlignment = flags & tofVertMask;
  p.WordBreak = (flags & tofWordBreak) != 0;
  p.SingleLine = (flags & tofSingleLine) != 0;
  p.ExpandTabs = (flags & tofExpandTabs) != 0;
  p.CompleteRowsOnly = (flags & tofCompleteRowsOnly) != 0;
  p.NoClip = (flags & tofNoClip) != 0;
  p.KeepLeftInside = (flags & tofKeepLeftInside) != 0;
  p.KeepTopInside = (flags & tofKeepTopInside) != 0;
  p.CharBreak = (flags & tofCharBreak) != 0;
  p.CalcRect = (flags & tofCalcRect) != 0;
  p.ReturnRowCount = (flags & tofReturnRowCount) != 0;
  p.MaxCharWidth = tm.tmMaxCharWidth;
  p.AveCharWidth = tm.tmAveCharWidth;
  p.CharSet = tm.tmCharSet;
}

void InitTextLayoutParams(TCanvas* canvas, Integer flags, TcxTextLayoutParams& params) {
  InitTextLayoutParams(canvas->Handle(), flags, params);
}

bool LayoutTextRows(HDC dc, const String& text, const TRect& rect,
                    const TcxTextLayoutParams& params, TcxTextRows& rows, Integer& row_count,
                    Integer max_row_count) {
  size_t end = 0;
  return DoLayout(dc, text, rect, params, rows, row_count, max_row_count, end);
}

bool LayoutTextRows(TCanvas* canvas, const String& text, const TRect& rect,
                    const TcxTextLayoutParams& params, TcxTextRows& rows, Integer& row_count,
                    Integer max_row_count) {
  return LayoutTextRows(canvas->Handle(), text, rect, params, rows, row_count, max_row_count);
}

void PlaceTextRows(const TRect& r, const TcxTextLayoutParams& p, TcxTextRows& rows,
                   Integer row_count) {
  const Integer n = std::min<Integer>(row_count, Integer(rows.size()));
  if (n <= 0) return;
  const Integer rect_height = r.Height();
  bool distributed = false;
  // Rows are spread only if the step is larger than the font height; otherwise they are stacked
  // from the top. Four rows of font height 20 in a height of 112 share 92 over 3 gaps: a step of
  // 30 and a remainder of 2, so Y runs 0, 31, 62, 92 from the top and the last row ends at 112.
  if (p.VertAlignment == tofDistributeVert && n > 1 &&
      p.FontHeight < (rect_height - p.FontHeight) / (n - 1)) {
    const Integer step = (rect_height - p.FontHeight) / (n - 1);
    const Integer extra = (rect_height - p.FontHeight) % (n - 1);
    Integer y = r.Top;
    for (Integer i = 0; i < n; ++i) {
      rows[size_t(i)].Y = y;
      rows[size_t(i)].Height = step + (i < extra ? 1 : 0);
      y += rows[size_t(i)].Height;
    }
    distributed = true;
  }
  if (!distributed) {
    Integer y;
    // Bottom alignment gives back the leading below the last row, so that its characters end on
    // the bottom edge. Text taller than the rectangle would start above it when centred or at the
    // bottom, which KeepTopInside prevents.
    if (p.VertAlignment == tofCenterVert) y = r.Top + (rect_height - n * p.RowHeight) / 2;
    else if (p.VertAlignment == tofBottom) y = r.Bottom - n * p.RowHeight + p.ExternalLeading;
    else y = r.Top;
    if (p.KeepTopInside) y = std::max(y, r.Top);
    for (Integer i = 0; i < n; ++i) rows[size_t(i)].Y = y + i * p.RowHeight;
  }
  for (Integer i = 0; i < n; ++i) {
    TcxTextRow& row = rows[size_t(i)];
    // A row wider than the rectangle gets an X to the left of it when centred or right-aligned;
    // KeepLeftInside then shows the row's beginning instead.
    if (p.HorzAlignment == tofCenterHorz) row.X = r.Left + (r.Width() - row.Width) / 2;
    else if (p.HorzAlignment == tofRight) row.X = r.Right - row.Width;
    else row.X = r.Left;
    if (p.KeepLeftInside) row.X = std::max(row.X, r.Left);
  }
}

Integer TextRowsMaxWidth(const TcxTextRows& rows, Integer count) {
  Integer result = 0;
  for (Integer i = 0; i < count && i < Integer(rows.size()); ++i)
    result = std::max(result, rows[size_t(i)].Width);
  return result;
}

Integer TextOutRect(HDC dc, const String& text, TRect& rect, Integer flags, Integer sel_start,
                    Integer sel_length, TColor sel_background, TColor sel_text_color,
                    Integer max_row_count, Integer left_indent, Integer right_indent) {
  if (text.empty()) return 0;
  TcxTextLayoutParams p;
  InitTextLayoutParams(dc, flags, p);
  TRect r = rect;
  r.Left += left_indent;
  r.Right -= right_indent;
  // When measuring, the height is an output, so only the width has to be positive.
  if (p.CalcRect ? r.Width() <= 0 : r.IsEmpty()) return 0;
  TcxTextRows rows;
  Integer count = 0;
  size_t text_end = 0;
  const bool complete = DoLayout(dc, text, r, p, rows, count, max_row_count, text_end);
  if (max_row_count > 0) count = std::min(count, max_row_count);
  if (p.CalcRect) {
    const Integer width = TextRowsMaxWidth(rows, count);
    // Several rows are laid out again at the width of the widest, so that the rows and their count
    // belong to the rectangle that is returned.
    if (count > 1) {
      r.Right = r.Left + width;
      DoLayout(dc, text, r, p, rows, count, max_row_count, text_end);
      if (max_row_count > 0) count = std::min(count, max_row_count);
    }
    r.Right = r.Left + width;
    PlaceTextRows(r, p, rows, count);
    // The bottom follows from the last row's Y and the font height, so external leading below that
    // row is not counted. The indents taken off before the layout are added back to the result.
    if (count > 0) r.Bottom = rows[size_t(count - 1)].Y + p.FontHeight;
    rect = TRect(r.Left - left_indent, r.Top, r.Right + right_indent, r.Bottom);
  } else {
    // Rows that leave text undrawn end in an ellipsis.
    const bool truncated = p.EndEllipsis && !p.SingleLine && !complete && count > 0;
    PlaceTextRows(r, p, rows, count);
    const Integer char_total = CountChars(text.data(), text.size());
    // Of 10 characters, a selection from 7 with length 9 keeps 3; a start outside the text selects
    // nothing.
    if (sel_start < 0 || sel_start >= char_total) sel_length = 0;
    else sel_length = std::min(sel_length, char_total - sel_start);
    DoDrawTextRows(dc, r, p, rows, count, truncated, sel_start, sel_length, sel_background,
                 sel_text_color);
  }
  if (count == 0) return 0;
  const Integer height = rows[size_t(count - 1)].Y + p.FontHeight - r.Top;
  if (p.ReturnRowCount || height == 0) return count;
  return height;
}

void DrawTextRows(HDC dc, const TRect& rect, const TcxTextLayoutParams& params,
                  const TcxTextRows& rows, Integer row_count, bool truncated, Integer sel_start,
                  Integer sel_length, TColor sel_background, TColor sel_text_color) {
  row_count = std::min<Integer>(row_count, Integer(rows.size()));
  if (row_count <= 0) return;
  // The selection is clamped to the laid-out rows' characters.
  const TcxTextRow& last = rows[size_t(row_count - 1)];
  const Integer char_total = last.TextOffset + last.CharCount;
  if (sel_start < 0 || sel_start >= char_total) sel_length = 0;
  else sel_length = std::min(sel_length, char_total - sel_start);
  DoDrawTextRows(dc, rect, params, rows, row_count, truncated, sel_start, sel_length, sel_background,
                 sel_text_color);
}

Integer TextOutRectOnCanvas(TCanvas* canvas, const String& text, TRect& rect, Integer flags,
                            Integer sel_start, Integer sel_length, TColor sel_background,
                            TColor sel_text_color, Integer max_row_count, Integer left_indent,
                            Integer right_indent) {
  return TextOutRect(canvas->Handle(), text, rect, flags, sel_start, sel_length, sel_background,
                     sel_text_color, max_row_count, left_indent, right_indent);
}

Integer TextOutSimple(TCanvas* canvas, const String& text, TRect& rect, Integer flags,
                      Integer max_row_count, Integer left_indent, Integer right_indent) {
  return TextOutSimpleDC(canvas->Handle(), text, rect, flags, max_row_count, left_indent,
                         right_indent);
}

Integer TextOutSimpleDC(HDC dc, const String& text, TRect& rect, Integer flags,
                        Integer max_row_count, Integer left_indent, Integer right_indent) {
  return TextOutRect(dc, text, rect, flags, 0, 0, clNone, clWindowText, max_row_count,
                     left_indent, right_indent);
}

// Justified and distributed alignments fall back to left or top, and flags such as the ellipsis
// are dropped, so converting there and back need not restore the original value.
Integer TextOutFlagsToCanvasFlags(Integer flags) {
  Integer result = 0;
  switch (flags & tofHorzMask) {
    case tofCenterHorz: result |= ctfHCenter; break;
    case tofRight: result |= ctfRight; break;
    default: result |= ctfLeft; break;
  }
  switch (flags & tofVertMask) {
    case tofCenterVert: result |= ctfVCenter; break;
    case tofBottom: result |= ctfBottom; break;
    default: result |= ctfTop; break;
  }
  if (flags & tofSingleLine) result |= ctfSingleLine;
  if (flags & tofWordBreak) result |= ctfWordBreak;
  return result;
}

// Centring is tested before right and bottom and wins when both bits are set. Left and top need no
// branch because their values are 0.
Integer CanvasFlagsToTextOutFlags(Integer flags) {
  Integer result = 0;
  if (flags & ctfHCenter) result |= tofCenterHorz;
  else if (flags & ctfRight) result |= tofRight;
  if (flags & ctfVCenter) result |= tofCenterVert;
  else if (flags & ctfBottom) result |= tofBottom;
  if (flags & ctfSingleLine) result |= tofSingleLine;
  if (flags & ctfWordBreak) result |= tofWordBreak;
  return result;
}

}  // namespace korvan
