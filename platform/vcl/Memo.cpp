// The multi-line edit: lines, wrapped rows, caret and selection, scrolling, the memo classes.
#include <algorithm>
#include <cctype>
#include <climits>

#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/StdCtrls.h"

namespace korvan {

namespace {
// Positions count characters, and each break between two lines adds 2, though no line's text holds
// it. With the lines ab and cd, the c is at 4 and the end at 6. Selection, undo and caret use this
// count.
constexpr Integer kBreak = 2;  // a line break counts as CR LF

// Byte offset of the character `index` of a line (its end when past it).
size_t ByteOf(const String& s, Integer index) {
  size_t off = 0;
  // A length of 0 would stall the walk, so it moves on by at least one byte. A sequence cut off at
  // the end can overshoot, which the min in the return takes back.
  for (Integer i = 0; i < index && off < s.size(); ++i) off += std::max<size_t>(1, Utf8SequenceLength(s, off));
  return std::min(off, s.size());
}

Integer CharsIn(std::string_view s) {
  Integer n = 0;
  // Has to step exactly like ByteOf and Decode: columns from this count index the decoded
  // characters and are turned back into byte offsets there.
  for (size_t off = 0; off < s.size(); ++n) off += std::max<size_t>(1, Utf8SequenceLength(s, off));
  return n;
}

// Splits at CR LF, a single CR or a single LF.
std::vector<String> SplitLines(const String& s) {
  // Starts with one empty line, so the result is never empty: an empty text gives one line, and a
  // break at the end gives an empty last line. Replace and SetText rely on at least one part.
  std::vector<String> out(1);
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

bool IsWordChar(char32_t c) { return c >= 0x80 || c == U'_' || (c < 0x80 && std::isalnum(int(c))); }

std::vector<char32_t> Decode(const String& s) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < s.size()) out.push_back(DecodeUtf8(s, i));
  return out;
}

// The start of the word at or before col, and the start of the next word after col.
Integer WordStartIn(const String& line, Integer col) {
  std::vector<char32_t> ch = Decode(line);
  // Skips back over what is no word, then over the word itself: in "foo, bar" column 5 goes to 3
  // and then to 0. It stops at 0; stepping to the previous line is the caller's task.
  Integer i = std::min(col, Integer(ch.size()));
  while (i > 0 && !IsWordChar(ch[size_t(i - 1)])) --i;
  while (i > 0 && IsWordChar(ch[size_t(i - 1)])) --i;
  return i;
}
Integer WordEndIn(const String& line, Integer col) {
  std::vector<char32_t> ch = Decode(line);
  // Here the rest of the word goes first, then the gap after it: in "foo, bar" column 1 runs to 3
  // and on to 5. Without another word the result is the line's end.
  Integer i = col, n = Integer(ch.size());
  while (i < n && IsWordChar(ch[size_t(i)])) ++i;
  while (i < n && !IsWordChar(ch[size_t(i)])) ++i;
  return i;
}
}  // namespace

// Prefix sums over per-line values (character counts, row counts) with O(log n) updates and
// searches; inserting or removing lines rebuilds them.
class TEditLines::Sums {
 public:
  // A binary indexed tree: tree_[k] holds the sum of the values ending with the k-th, as many as
  // the lowest set bit of k says. Each entry passes its sum once to the next larger span, so
  // building is linear. Values 3, 4, 5 give 3, 7, 5 in entries 1 to 3.
  void Build(const std::vector<Integer>& v) {
    values_ = v;
    tree_.assign(v.size() + 1, 0);
    for (size_t i = 0; i < v.size(); ++i) {
      tree_[i + 1] += v[i];
      size_t j = (i + 1) + ((i + 1) & (~(i + 1) + 1));
      if (j < tree_.size()) tree_[j] += tree_[i + 1];
    }
  }
  Integer Value(size_t i) const { return values_[i]; }
  void Set(size_t i, Integer v) {
    Integer d = v - values_[i];
    if (!d) return;
    values_[i] = v;
    for (size_t j = i + 1; j < tree_.size(); j += j & (~j + 1)) tree_[j] += d;
  }
  // Sum of the first n values.
  Integer Prefix(size_t n) const {
    Integer sum = 0;
    // Removing the lowest set bit jumps to the span before. For n = 3 it adds entries 3 and 2;
    // with the values 3, 4, 5 that is 5 + 7 = 12.
    for (size_t j = n; j > 0; j -= j & (~j + 1)) sum += tree_[j];
    return sum;
  }
  Integer Total() const { return Prefix(values_.size()); }
  // The item whose span holds `target` (the last item for a target at or past the end).
  size_t Find(Integer target) const {
    // Goes down from the largest power of two, taking a span whenever its sum does not exceed what
    // is left. With 3, 4, 5 the targets 0 to 2 give item 0, 3 gives item 1 and 7 gives item 2; a
    // target of 12 ends past the last item and is brought back to it.
    size_t pos = 0;
    size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step; step /= 2)
      if (pos + step < tree_.size() && tree_[pos + step] <= target) {
        pos += step;
        target -= tree_[pos];
      }
    return std::min(pos, values_.empty() ? 0 : values_.size() - 1);
  }

 private:
  std::vector<Integer> values_;
  std::vector<Integer> tree_;
};

// The lines as the memo's Lines property: reading and writing go to the edit.
class TEditLinesStrings : public TStrings {
 public:
  explicit TEditLinesStrings(TEditLines* owner, TCustomEdit* edit) : owner_(owner), edit_(edit) {}
  Integer Count() const override {
    // An empty text has no lines; a text ending in a line break has no empty last line.
    Integer n = owner_->LineCount();
    if (n > 0 && owner_->Line(n - 1).empty()) --n;
    return n;
  }
  void Clear() override { edit_->SetText(""); }
  void Delete(Integer index) override {
    if (index < 0 || index >= Count()) return;
    Integer start = owner_->LineIndex(index);
    // Up to the start of the next line, so the break goes too. The last line has none after it:
    // deleting b from lines a and b leaves the break after a, and Count hides the empty line
    // behind it.
    Integer end = index + 1 < owner_->LineCount() ? owner_->LineIndex(index + 1) : owner_->CharCount();
    Change(start, end - start, "");
  }
  void Insert(Integer index, const String& s) override {
    index = std::clamp(index, 0, Count());
    if (index < owner_->LineCount() && index < Count()) {
      Change(owner_->LineIndex(index), 0, s + "\r\n");
    } else {
      // After the last line: a break first unless the text is empty or ends in one.
      String t = owner_->CharCount() > 0 && Count() == owner_->LineCount() ? "\r\n" + s : s;
      Change(owner_->CharCount(), 0, t + "\r\n");
    }
  }
  String Text() const override { return owner_->Text(); }
  void SetText(const String& text) override { edit_->SetText(text); }

 protected:
  // Lines read from form text. A text that already holds them stays as it is: the control's
  // text is read before its lines and keeps a last line break that the lines cannot show.
  // Otherwise the text becomes the lines joined by line breaks, without one after the last
  // line unless that line is empty (so that it counts as a line).
  void ReadStrings(const std::vector<String>& strings) override {
    if (strings == ToVector()) return;
    String text;
    for (std::size_t i = 0; i < strings.size(); ++i) text += (i ? "\r\n" : "") + strings[i];
    // A line a and an empty one are first joined to a and a break, of which Count would show only
    // one line. The extra break makes it show both.
    if (!strings.empty() && strings.back().empty()) text += "\r\n";
    SetText(text);
  }
  String Get(Integer index) const override {
    return index >= 0 && index < owner_->LineCount() ? owner_->Line(index) : String();
  }
  void Put(Integer index, const String& s) override {
    if (index < 0 || index >= Count()) return;
    Change(owner_->LineIndex(index), CharsIn(owner_->Line(index)), s);
  }
  TObject* GetObject(Integer) const override { return nullptr; }
  void PutObject(Integer, TObject*) override {}

 private:
  void Change(Integer start, Integer count, const String& s) {
    // Replace changes the lines alone: it neither repaints nor touches the selection, so the
    // control has to be told by message.
    owner_->Replace(start, count, s);
    edit_->Perform(CM_TEXTCHANGED);
  }
  TEditLines* owner_;
  TCustomEdit* edit_;
};

TEditLines::TEditLines(TCustomEdit* edit)
    : edit_(edit), charSums_(MakeOwned<Sums>()), rowSums_(MakeOwned<Sums>()),
      strings_(MakeOwned<TEditLinesStrings>(this, edit)) {
  // There is at least one line from here on, which lookups by LineFromChar depend on. Rebuild
  // needs neither font nor window, so nothing is measured yet.
  lines_.resize(1);
  Rebuild();
}

TEditLines::~TEditLines() = default;

void TEditLines::Rebuild() {
  std::vector<Integer> chars(lines_.size()), rows(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) {
    // Each line but the last carries its break: lines ab and cd give 4 and 2. A line has one row
    // more than it has row breaks.
    chars[i] = lines_[i].chars + (i + 1 < lines_.size() ? kBreak : 0);
    rows[i] = Integer(lines_[i].breaks.size()) + 1;
  }
  charSums_->Build(chars);
  rowSums_->Build(rows);
}

bool TEditLines::Wraps() const { return wordWrap_ && scrollBars_ != ssHorizontal && scrollBars_ != ssBoth; }

Integer TEditLines::WrapWidth() {
  return std::max(1, edit_->ClientWidth() - edit_->leftMargin_ - edit_->rightMargin_);
}

HDC TEditLines::MeasureDC() {
  HDC dc = GetDC(nullptr);
  SelectObject(dc, edit_->Font()->Handle());
  return dc;
}

void TEditLines::ReleaseMeasureDC(HDC dc) { ReleaseDC(nullptr, dc); }

Integer TEditLines::RowHeight() {
  // 0 means not known yet. LayoutChanged sets it back to 0, so a font change must go through
  // there. The minimum of 1 keeps the divisions by it valid.
  if (rowHeight_ <= 0) rowHeight_ = std::max(1, edit_->TextHeight());
  return rowHeight_;
}

namespace {
// The end of character `k` (the start of `k + 1`) from the line's start; 0 before the first.
int EndOf(const std::vector<int>& ends, Integer k) { return k > 0 ? ends[size_t(k - 1)] : 0; }
}  // namespace

// A tab reaches the next tab stop, every eight average characters from the line's start, as
// painted text expands tabs.
std::vector<int> TEditLines::CharEnds(const TextLine& l, HDC dc) {
  std::vector<int> ends(size_t(l.chars) + 1, 0);
  if (l.text.empty()) return ends;
  GetTextExtentExPoint(dc, l.text.data(), int(l.text.size()), -1, nullptr, ends.data(), nullptr);
  if (l.text.find('\t') == String::npos) return ends;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  const int every = std::max(1, 8 * int(tm.tmAveCharWidth));
  const std::vector<char32_t> c = Decode(l.text);
  int measured = 0, at = 0;
  for (size_t i = 0; i < size_t(l.chars); ++i) {
    // ends still holds the plain widths here and is overwritten as the loop goes, so `measured`
    // keeps the last plain end. With stops every 56 and characters 7 wide, a, b, tab, c end at 7,
    // 14, 56 and 63.
    const int width = ends[i] - measured;
    measured = ends[i];
    at = c[i] == U'\t' ? (at / every + 1) * every : at + width;
    ends[i] = at;
  }
  return ends;
}

void TEditLines::DrawChars(TCanvas* c, Integer x, Integer y, const TextLine& l, Integer from, Integer to,
                           const std::vector<int>& ends) {
  // Runs between tabs, each at its own place (a tab itself draws nothing).
  const int origin = EndOf(ends, from);
  size_t off = ByteOf(l.text, from), runStart = off;
  Integer run = from;
  // Runs one step past the last character, so that the final run is drawn when k reaches `to`.
  // Positions in ends count from the line's start; taking origin off puts character `from` at x.
  for (Integer k = from; k <= to; ++k) {
    const bool tab = k < to && l.text[off] == '\t';
    if (k == to || tab) {
      if (off > runStart) c->TextOut(x + EndOf(ends, run) - origin, y, l.text.substr(runStart, off - runStart));
      if (k == to) break;
      run = k + 1;
      runStart = off + 1;
    }
    off += std::max<size_t>(1, Utf8SequenceLength(l.text, off));
  }
}

// Measures a line and finds where its rows start: a row ends after the last blank that fits,
// or inside a word wider than the row.
void TEditLines::LayOut(TextLine& l, HDC dc) {
  l.breaks.clear();
  l.chars = CharsIn(l.text);
  if (l.text.empty()) {
    l.width = 0;
    return;
  }
  const std::vector<int> dx = CharEnds(l, dc);
  l.width = EndOf(dx, l.chars);
  if (!Wraps() || l.width <= wrapWidth_) return;
  std::vector<char32_t> c = Decode(l.text);
  Integer start = 0;
  const Integer n = l.chars;
  // With characters 10 wide and a width of 50, "the cat sat" first overflows at column 5 and goes
  // back to the blank, so the next row starts at 4. From there the limit is 90, column 9 overflows
  // and the third row starts at 8: breaks is 4, 8.
  while (start < n) {
    // dx counts from the line's start, so the row's limit is its own start plus the wrap width; a
    // character ending exactly there still fits.
    const int base = start > 0 ? dx[size_t(start - 1)] : 0;
    // The first character that does not fit.
    Integer e = Integer(std::upper_bound(dx.begin() + start, dx.begin() + n, base + wrapWidth_) - dx.begin());
    if (e >= n) break;
    Integer cut = e;
    // Blanks that overflow stay on the row; a word that overflows moves to the next row.
    while (cut < n && c[size_t(cut)] == U' ') ++cut;
    if (cut == e) {
      Integer j = e;
      while (j > start && c[size_t(j - 1)] != U' ') --j;
      // Without a blank in the row the word is cut at e. At least one character is taken, or a
      // character wider than the row would keep the loop from ending.
      cut = j > start ? j : std::max(e, start + 1);
    }
    // Blanks that run to the end of the line start no empty row.
    if (cut >= n) break;
    l.breaks.push_back(cut);
    start = cut;
  }
}

void TEditLines::LayoutChanged() {
  // Drops what depends on font and width, then lays out anew. wrapWidth_ has to be set before
  // LayOut reads it, and Rebuild has to run before topRow_ is limited, since RowCount comes from
  // the sums.
  rowHeight_ = 0;
  wrapWidth_ = WrapWidth();
  maxWidth_ = -1;
  HDC dc = MeasureDC();
  for (auto& l : lines_) LayOut(l, dc);
  ReleaseMeasureDC(dc);
  Rebuild();
  topRow_ = std::clamp(topRow_, 0, std::max(0, RowCount() - 1));
  UpdateScrollBars();
  edit_->Invalidate();
}

Integer TEditLines::LineIndex(Integer line) const {
  if (line < 0 || line >= LineCount()) return -1;
  return charSums_->Prefix(size_t(line));
}

Integer TEditLines::LineFromChar(Integer index) const {
  return Integer(charSums_->Find(std::clamp(index, 0, CharCount())));
}

Integer TEditLines::CharCount() const { return charSums_->Total(); }
Integer TEditLines::RowCount() const { return rowSums_->Total(); }

String TEditLines::Text() const {
  size_t n = 0;
  for (const auto& l : lines_) n += l.text.size() + 2;
  String s;
  s.reserve(n);
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) s += "\r\n";
    s += lines_[i].text;
  }
  return s;
}

void TEditLines::SetText(const String& s) {
  ++changeCount_;
  std::vector<String> parts = SplitLines(s);
  lines_.assign(parts.size(), TextLine());
  for (size_t i = 0; i < parts.size(); ++i) lines_[i].text = std::move(parts[i]);
  // topRow_ and scroll_ have to be reset before LayoutChanged, which sets the scroll bars from
  // them. Undo is dropped because its positions belong to the old text.
  topRow_ = 0;
  goalX_ = -1;
  edit_->scroll_ = 0;
  edit_->hasUndo_ = false;
  LayoutChanged();
}

String TEditLines::Range(Integer start, Integer count) const {
  Integer total = CharCount();
  start = std::clamp(start, 0, total);
  Integer end = std::clamp(start + count, start, total);
  String out;
  Integer line = LineFromChar(start);
  Integer col = start - LineIndex(line);
  Integer pos = start;
  while (pos < end && line < LineCount()) {
    const TextLine& l = lines_[size_t(line)];
    Integer take = std::min(end - pos, std::max(0, l.chars - col));
    size_t a = ByteOf(l.text, col);
    out += l.text.substr(a, ByteOf(l.text, col + take) - a);
    pos += take;
    if (pos < end) {
      // Part of a break counts as the whole break.
      out += "\r\n";
      pos += kBreak;
    }
    ++line;
    col = 0;
  }
  return out;
}

// Puts s in place of `count` positions and returns how many the new text takes, breaks counted as
// 2; ReplaceSelection and Undo place the caret by it. Selection, undo data and painting are left
// to the caller.
Integer TEditLines::Replace(Integer start, Integer count, const String& s) {
  Integer total = CharCount();
  start = std::clamp(start, 0, total);
  Integer end = std::clamp(start + count, start, total);
  ++changeCount_;
  Integer l1 = LineFromChar(start), l2 = LineFromChar(end);
  // A position inside a break is drawn back to the line's end, so the columns stay within the
  // text.
  Integer c1 = std::min(start - LineIndex(l1), lines_[size_t(l1)].chars);
  Integer c2 = std::min(end - LineIndex(l2), lines_[size_t(l2)].chars);
  std::vector<String> parts = SplitLines(s);
  String head = lines_[size_t(l1)].text.substr(0, ByteOf(lines_[size_t(l1)].text, c1));
  String tail = lines_[size_t(l2)].text.substr(ByteOf(lines_[size_t(l2)].text, c2));
  Integer inserted = 0;
  for (size_t i = 0; i < parts.size(); ++i) inserted += CharsIn(parts[i]) + (i ? kBreak : 0);
  parts.front() = head + parts.front();
  parts.back() += tail;
  HDC dc = MeasureDC();
  if (wrapWidth_ < 0) wrapWidth_ = WrapWidth();
  // Typing within a line lays out just that line and updates its two sums in place; otherwise the
  // lines are exchanged and all sums rebuilt.
  const bool sameCount = l1 == l2 && parts.size() == 1;
  // A line that was the widest and shrinks makes the widest be found again.
  for (Integer i = l1; i <= l2; ++i)
    if (lines_[size_t(i)].width >= maxWidth_) maxWidth_ = -1;
  if (sameCount) {
    TextLine& l = lines_[size_t(l1)];
    l.text = std::move(parts.front());
    LayOut(l, dc);
    charSums_->Set(size_t(l1), l.chars + (size_t(l1) + 1 < lines_.size() ? kBreak : 0));
    rowSums_->Set(size_t(l1), Integer(l.breaks.size()) + 1);
    if (maxWidth_ >= 0) maxWidth_ = std::max(maxWidth_, l.width);
  } else {
    std::vector<TextLine> fresh(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      fresh[i].text = std::move(parts[i]);
      LayOut(fresh[i], dc);
    }
    lines_.erase(lines_.begin() + l1, lines_.begin() + l2 + 1);
    lines_.insert(lines_.begin() + l1, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    Rebuild();
    maxWidth_ = -1;
  }
  ReleaseMeasureDC(dc);
  return inserted;
}

Integer TEditLines::Caret() const {
  const TCustomEdit& e = *edit_;
  // The caret is not stored: it is the end of the selection opposite the anchor. With start 3 and
  // length 4, an anchor of 3 gives 7 and an anchor of 7 gives 3.
  return e.selLength_ == 0 ? e.selStart_ : (e.anchor_ == e.selStart_ ? e.selStart_ + e.selLength_ : e.selStart_);
}

bool TEditLines::ReplaceSelection(const String& input) {
  TCustomEdit& e = *edit_;
  String s = input;
  if (e.charCase_ == ecUpperCase) s = AnsiUpperCase(s);
  else if (e.charCase_ == ecLowerCase) s = AnsiLowerCase(s);
  if (e.maxLength_ > 0) {
    // Keep what fits, never a split character nor half a line break.
    Integer room = e.maxLength_ - (CharCount() - e.selLength_);
    // When no room is left, new text is refused with a beep, but a selection is still deleted.
    if (room <= 0 && !s.empty()) {
      MessageBeep(0);
      if (e.selLength_ == 0) return false;
      s.clear();
    }
    Integer used = 0;
    size_t off = 0;
    while (off < s.size()) {
      Integer w = 1;
      size_t len = std::max<size_t>(1, Utf8SequenceLength(s, off));
      if (s[off] == '\r' || s[off] == '\n') {
        // A lone CR or LF weighs 2 as well, since Replace makes a full break of it. With room for
        // 2, the input a, break, b is cut to a, as the break would bring it to 3.
        w = kBreak;
        len = s[off] == '\r' && off + 1 < s.size() && s[off + 1] == '\n' ? 2 : 1;
      }
      if (used + w > room) break;
      used += w;
      off += len;
    }
    s.resize(off);
  }
  const Integer start = e.selStart_;
  // The old text has to be read before Replace removes it. Undo works from just this text, the
  // start and the inserted length.
  undoText_ = Range(start, e.selLength_);
  undoStart_ = start;
  undoInserted_ = Replace(start, e.selLength_, s);
  e.hasUndo_ = true;
  const Integer caret = start + undoInserted_;
  e.selStart_ = caret;
  e.selLength_ = 0;
  e.anchor_ = caret;
  e.modified_ = true;
  UpdateScrollBars();
  UpdateCaret();
  e.Invalidate();
  e.Change();
  return true;
}

void TEditLines::Undo() {
  TCustomEdit& e = *edit_;
  String back = undoText_;
  Integer start = undoStart_;
  // Stores what it is about to take out as the new undo text, so the next Undo puts it back: undo
  // and redo alternate on the last edit.
  undoText_ = Range(start, undoInserted_);
  undoInserted_ = Replace(start, undoInserted_, back);
  e.selStart_ = e.anchor_ = start + undoInserted_;
  e.selLength_ = 0;
  e.modified_ = true;
  UpdateScrollBars();
  UpdateCaret();
  e.Invalidate();
  e.Change();
}

// The row holding a character index (a caret at a row's break belongs to the next row).
Integer TEditLines::RowOfIndex(Integer index, Integer* rowStart, Integer* line) {
  Integer ln = LineFromChar(index);
  Integer col = std::min(index - LineIndex(ln), lines_[size_t(ln)].chars);
  const auto& br = lines_[size_t(ln)].breaks;
  // With breaks 4 and 8, column 3 is in row 0 and column 4 in row 1. The row start handed back is
  // a column of the line, not a position in the text.
  Integer r = Integer(std::upper_bound(br.begin(), br.end(), col) - br.begin());
  if (rowStart) *rowStart = r > 0 ? br[size_t(r - 1)] : 0;
  if (line) *line = ln;
  return rowSums_->Prefix(size_t(ln)) + r;
}

Integer TEditLines::XOf(Integer line, Integer from, Integer to) {
  const TextLine& l = lines_[size_t(line)];
  if (to <= from || l.text.empty()) return 0;
  HDC dc = MeasureDC();
  // The whole line is measured even for a part of it, because a tab's width depends on where it
  // starts in the line.
  const std::vector<int> ends = CharEnds(l, dc);
  ReleaseMeasureDC(dc);
  return EndOf(ends, std::min(to, l.chars)) - EndOf(ends, from);
}

// The character index nearest to x in a row.
Integer TEditLines::IndexAt(Integer row, Integer x) {
  row = std::clamp(row, 0, RowCount() - 1);
  Integer ln = Integer(rowSums_->Find(row));
  Integer r = row - rowSums_->Prefix(size_t(ln));
  const TextLine& l = lines_[size_t(ln)];
  Integer from = r > 0 ? l.breaks[size_t(r - 1)] : 0;
  Integer to = r < Integer(l.breaks.size()) ? l.breaks[size_t(r)] : l.chars;
  Integer base = LineIndex(ln);
  if (to <= from) return base + from;
  HDC dc = MeasureDC();
  const std::vector<int> ends = CharEnds(l, dc);
  ReleaseMeasureDC(dc);
  x -= edit_->leftMargin_ - edit_->scroll_;
  const int origin = EndOf(ends, from);
  Integer best = 0;
  int prev = 0;
  for (Integer i = 0; i < to - from; ++i) {
    const int end = ends[size_t(from + i)] - origin;
    // A point from the middle of a character on goes behind it: with characters 10 wide, x = 14
    // gives 1 and x = 15 gives 2.
    if (x >= (prev + end) / 2) best = i + 1;
    prev = end;
  }
  // A wrapped row's last place is the next row's first: stay before the break.
  if (r < Integer(l.breaks.size()) && best == to - from && to > from) best = to - from - 1;
  return base + from + best;
}

Integer TEditLines::VisibleRows() { return std::max(1, edit_->ClientHeight() / RowHeight()); }

void TEditLines::UpdateCaret() {
  TCustomEdit& e = *edit_;
  goalX_ = -1;  // any caret placement but a vertical move (which sets it again) forgets it
  if (!e.HandleAllocated()) return;
  if (wrapWidth_ != WrapWidth() && Wraps()) LayoutChanged();
  KeepCaretVisible();
  if (e.caretCreated_ && GetFocus() == e.Handle()) {
    Integer rowStart = 0, line = 0;
    Integer c = Caret();
    Integer row = RowOfIndex(c, &rowStart, &line);
    Integer x = e.leftMargin_ - e.scroll_ + XOf(line, rowStart, c - LineIndex(line));
    ::korvan::SetCaretPos(x, (row - topRow_) * RowHeight());
  }
}

void TEditLines::KeepCaretVisible() {
  TCustomEdit& e = *edit_;
  Integer rowStart = 0, line = 0;
  Integer c = Caret();
  Integer row = RowOfIndex(c, &rowStart, &line);
  Integer top = topRow_;
  Integer vis = VisibleRows();
  if (row < top) top = row;
  else if (row >= top + vis) top = row - vis + 1;
  Integer sx = e.scroll_;
  if (!Wraps()) {
    Integer x = XOf(line, 0, c - LineIndex(line));
    Integer room = std::max(1, e.ClientWidth() - e.leftMargin_ - e.rightMargin_);
    // Leaves a third of the width between caret and edge, so that not every further character
    // scrolls. With room 300 and x = 350, sx becomes 150 and the caret shows at 200.
    if (x < sx) sx = std::max(0, x - room / 3);
    else if (x > sx + room) sx = x - room + room / 3;
  } else {
    sx = 0;
  }
  SetTop(top, sx);
}

void TEditLines::SetTop(Integer row, Integer scroll_x) {
  TCustomEdit& e = *edit_;
  // The last row may stand at the top here; callers that want a full last page limit the row
  // themselves. Scroll bars, repaint and notifications follow only if something moved.
  row = std::clamp(row, 0, std::max(0, RowCount() - 1));
  scroll_x = std::max(0, scroll_x);
  const bool v = row != topRow_, h = scroll_x != e.scroll_;
  topRow_ = row;
  e.scroll_ = scroll_x;
  if (v || h) {
    UpdateScrollBars();
    e.Invalidate();
    if (h) Notify(EN_HSCROLL);
    if (v) Notify(EN_VSCROLL);
  }
}

void TEditLines::Notify(WORD code) {
  TCustomEdit& e = *edit_;
  if (!e.HandleAllocated()) return;
  HWND parent = GetParent(e.Handle());
  if (parent)
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(e.Handle())), code),
                reinterpret_cast<LPARAM>(e.Handle()));
}

Integer TEditLines::MaxWidth() {
  if (maxWidth_ < 0) {
    maxWidth_ = 0;
    for (const auto& l : lines_) maxWidth_ = std::max(maxWidth_, l.width);
  }
  return maxWidth_;
}

void TEditLines::UpdateScrollBars() {
  TCustomEdit& e = *edit_;
  if (!e.HandleAllocated()) return;
  const DWORD style = DWORD(GetWindowLong(e.Handle(), GWL_STYLE));
  if (style & WS_VSCROLL) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // nMax is inclusive and nPage shortens the way: 30 rows with 10 visible give 29 and 10, so the
    // thumb stops at row 20.
    si.nMax = std::max(0, RowCount() - 1);
    si.nPage = UINT(VisibleRows());
    si.nPos = topRow_;
    SetScrollInfo(e.Handle(), SB_VERT, &si, TRUE);
  }
  if (style & WS_HSCROLL) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = MaxWidth() + e.leftMargin_ + e.rightMargin_;
    si.nPage = UINT(std::max(0, e.ClientWidth()));
    si.nPos = e.scroll_;
    SetScrollInfo(e.Handle(), SB_HORZ, &si, TRUE);
  }
}

bool TEditLines::ScrollBy(Integer columns, Integer rows) {
  TCustomEdit& e = *edit_;
  Integer oldTop = topRow_, oldX = e.scroll_;
  TEXTMETRIC tm{};
  HDC dc = MeasureDC();
  GetTextMetrics(dc, &tm);
  ReleaseMeasureDC(dc);
  Integer maxX = Wraps() ? 0 : std::max(0, MaxWidth() + e.leftMargin_ + e.rightMargin_ - e.ClientWidth());
  Integer sx = std::clamp(e.scroll_ + columns * std::max(1, Integer(tm.tmAveCharWidth)), 0, maxX);
  Integer top = std::clamp(topRow_ + rows, 0, std::max(0, RowCount() - VisibleRows()));
  SetTop(std::max(0, top), sx);
  // Places the caret directly, not through UpdateCaret, which would scroll back to it and forget
  // goalX_.
  if (e.caretCreated_ && GetFocus() == e.Handle()) {
    Integer rowStart = 0, line = 0;
    Integer c = Caret();
    Integer row = RowOfIndex(c, &rowStart, &line);
    ::korvan::SetCaretPos(e.leftMargin_ - e.scroll_ + XOf(line, rowStart, c - LineIndex(line)), (row - topRow_) * RowHeight());
  }
  return topRow_ != oldTop || e.scroll_ != oldX;
}

void TEditLines::MoveCaret(Integer pos, bool extend, bool forward) {
  TCustomEdit& e = *edit_;
  pos = std::clamp(pos, 0, CharCount());
  // Never between the CR and the LF of a break.
  Integer ln = LineFromChar(pos);
  // `forward` tells which side to take: for lines ab and cd, 3 becomes 4 going forward and 2 going
  // back.
  if (pos - LineIndex(ln) > lines_[size_t(ln)].chars)
    pos = forward && ln + 1 < LineCount() ? LineIndex(ln + 1) : LineIndex(ln) + lines_[size_t(ln)].chars;
  if (!extend) {
    e.anchor_ = pos;
    e.selStart_ = pos;
    e.selLength_ = 0;
  } else {
    e.selStart_ = std::min(e.anchor_, pos);
    e.selLength_ = std::abs(pos - e.anchor_);
  }
  UpdateCaret();
  e.Invalidate();
}

void TEditLines::MouseAt(Integer x, Integer y, bool extend) {
  // Division rounds toward zero, so a negative y needs its own form: at row height 16, y = -1 and
  // y = -16 give one row up and -17 gives two.
  Integer row = topRow_ + (y < 0 ? (y - RowHeight() + 1) / RowHeight() : y / RowHeight());
  MoveCaret(IndexAt(row, x), extend);
}

void TEditLines::SelectWord() {
  TCustomEdit& e = *edit_;
  Integer c = Caret();
  Integer ln = LineFromChar(c);
  Integer base = LineIndex(ln);
  std::vector<char32_t> ch = Decode(lines_[size_t(ln)].text);
  Integer n = Integer(ch.size());
  Integer from = std::min(c - base, n), to = from;
  while (from > 0 && IsWordChar(ch[size_t(from - 1)])) --from;
  while (to < n && IsWordChar(ch[size_t(to)])) ++to;
  if (from == to && to < n) ++to;
  // MoveCaret with extend selects from anchor_, so the anchor has to be set first.
  e.anchor_ = base + from;
  MoveCaret(base + to, true);
}

// Setting key to 0 marks the key as used; other keys go back to the caller unchanged.
void TEditLines::EditKeyDown(Word& key, TShiftState shift) {
  TCustomEdit& e = *edit_;
  const bool ext = shift.Contains(ssShift), ctrl = shift.Contains(ssCtrl);
  Integer c = Caret();
  Integer rowStart = 0, line = 0;
  Integer row = RowOfIndex(c, &rowStart, &line);
  const Integer base = LineIndex(line);
  const TextLine& l = lines_[size_t(line)];
  switch (key) {
    case VK_LEFT:
      // Without Shift a selection just collapses to its left end. At column 0 the move goes back
      // by a whole break; at the start of the text MoveCaret clamps the negative position to 0.
      if (!ext && e.selLength_) MoveCaret(e.selStart_, false);
      else if (c - base == 0) MoveCaret(c - kBreak, ext, false);
      else if (ctrl) MoveCaret(base + WordStartIn(l.text, c - base), ext, false);
      else MoveCaret(c - 1, ext, false);
      key = 0;
      break;
    case VK_RIGHT:
      if (!ext && e.selLength_) MoveCaret(e.selStart_ + e.selLength_, false);
      else if (c - base >= l.chars) MoveCaret(c + kBreak, ext);
      else if (ctrl) MoveCaret(base + WordEndIn(l.text, c - base), ext);
      else MoveCaret(c + 1, ext);
      key = 0;
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      // Vertical moves in a row keep the column where they started.
      Integer x = goalX_ >= 0 ? goalX_ : e.leftMargin_ - e.scroll_ + XOf(line, rowStart, c - base) + e.scroll_;
      Integer step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -VisibleRows() : VisibleRows();
      Integer target = row + step;
      if (target < 0 || target >= RowCount()) {
        MoveCaret(target < 0 ? 0 : CharCount(), ext, target >= 0);
      } else {
        // On a page move the view goes the same number of rows, so the caret keeps its place in
        // the window as far as the text allows. x is free of scroll_, which is subtracted only
        // afterwards.
        if (key == VK_PRIOR || key == VK_NEXT) SetTop(topRow_ + step, e.scroll_);
        MoveCaret(IndexAt(target, x - e.scroll_), ext, step > 0);
      }
      // Has to follow MoveCaret, which resets goalX_ by way of UpdateCaret. Thus a short row in
      // between does not lose the column.
      goalX_ = x;
      key = 0;
      break;
    }
    case VK_HOME:
      MoveCaret(ctrl ? 0 : base + rowStart, ext, false);
      key = 0;
      break;
    case VK_END: {
      if (ctrl) {
        MoveCaret(CharCount(), ext);
      } else {
        Integer r = row - rowSums_->Prefix(size_t(line));
        // A caret at the break itself belongs to the next row, so End stops one before it: with
        // breaks 4 and 8, row 0 ends at column 3.
        Integer end = r < Integer(l.breaks.size()) ? l.breaks[size_t(r)] - 1 : l.chars;
        MoveCaret(base + std::max(end, rowStart), ext, false);
      }
      key = 0;
      break;
    }
    case 'A':
      // Ctrl+A selects everything; with Shift or Alt it does nothing.
      if (ctrl && !ext && !shift.Contains(ssAlt)) e.SelectAll();
      if (ctrl) key = 0;
      break;
    case VK_DELETE:
      if (ext || e.readOnly_) break;  // the single-line handling: Shift+Delete cuts
      if (e.selLength_ == 0 && c < CharCount()) {
        e.selStart_ = c;
        e.selLength_ = c - base >= l.chars ? kBreak : 1;
      }
      ReplaceSelection("");
      key = 0;
      break;
    default: break;
  }
}

void TEditLines::EditChar(char32_t& key) {
  TCustomEdit& e = *edit_;
  if (key == 13 || key == 10) {
    // Enter breaks the line when the memo wants returns; Ctrl+Enter (a line feed) always.
    if (!e.readOnly_ && (key == 10 || wantReturns_)) ReplaceSelection("\r\n");
    key = 0;
    return;
  }
  if (key == 9) {
    if (!e.readOnly_ && wantTabs_) ReplaceSelection("\t");
    key = 0;
    return;
  }
  if (key == 8 && !e.readOnly_) {
    Integer c = Caret();
    if (e.selLength_ == 0 && c > 0) {
      Integer ln = LineFromChar(c);
      // At column 0 Backspace takes the whole break, joining the line to the one before.
      Integer back = c - LineIndex(ln) == 0 ? kBreak : 1;
      e.selStart_ = c - back;
      e.selLength_ = back;
    }
    ReplaceSelection("");
    key = 0;
  }
}

LRESULT TEditLines::DlgCode() {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTALLKEYS;
  if (wantTabs_) code |= DLGC_WANTTAB;
  if (!wantReturns_) code &= ~DLGC_WANTALLKEYS;
  return code;
}

// Returns true when a message is dealt with here; false leaves it to the caller, as WM_SIZE does
// even after updating the layout.
bool TEditLines::EditMessage(TMessage& m) {
  TCustomEdit& e = *edit_;
  switch (m.Msg) {
    case EM_GETLINECOUNT: m.Result = LineCount(); return true;
    case EM_LINEINDEX: {
      Integer line = Integer(NativeInt(m.WParam));
      m.Result = LineIndex(line < 0 ? LineFromChar(Caret()) : line);
      return true;
    }
    case EM_LINEFROMCHAR: {
      Integer index = Integer(NativeInt(m.WParam));
      m.Result = LineFromChar(index < 0 ? Caret() : index);
      return true;
    }
    case EM_LINELENGTH: {
      Integer index = Integer(NativeInt(m.WParam));
      m.Result = lines_[size_t(LineFromChar(index < 0 ? Caret() : index))].chars;
      return true;
    }
    case EM_GETFIRSTVISIBLELINE: m.Result = topRow_; return true;
    case EM_LINESCROLL: m.Result = TRUE; ScrollBy(Integer(NativeInt(m.WParam)), Integer(m.LParam)); return true;
    case EM_SCROLL: {
      // In the order of SB_LINEUP, SB_LINEDOWN, SB_PAGEUP and SB_PAGEDOWN, which are 0 to 3 and
      // serve as the index.
      const Integer rows[] = {-1, 1, -VisibleRows(), VisibleRows()};
      Integer before = topRow_;
      if (m.WParam <= SB_PAGEDOWN) ScrollBy(0, rows[m.WParam]);
      m.Result = MAKELONG(WORD(topRow_ - before), TRUE);
      return true;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      const bool vert = m.Msg == WM_VSCROLL;
      const int code = LOWORD(uintptr_t(m.WParam));
      const Integer page = vert ? VisibleRows() : std::max(1, e.ClientWidth() / 8);
      Integer pos = vert ? topRow_ : e.scroll_;
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS | SIF_POS;
      GetScrollInfo(e.Handle(), vert ? SB_VERT : SB_HORZ, &si);
      switch (code) {
        case SB_LINEUP: pos -= vert ? 1 : 8; break;
        case SB_LINEDOWN: pos += vert ? 1 : 8; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBTRACK: pos = si.nTrackPos; break;
        case SB_THUMBPOSITION: pos = HIWORD(uintptr_t(m.WParam)); break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = vert ? RowCount() : MaxWidth(); break;
        default: return true;
      }
      if (vert) {
        SetTop(std::clamp(pos, 0, std::max(0, RowCount() - VisibleRows())), e.scroll_);
      } else {
        Integer maxX = Wraps() ? 0 : std::max(0, MaxWidth() + e.leftMargin_ + e.rightMargin_ - e.ClientWidth());
        SetTop(topRow_, std::clamp(pos, 0, maxX));
      }
      m.Result = 0;
      return true;
    }
    case WM_MOUSEWHEEL:
      // A turn away from the user is positive and scrolls up: a delta of 120 gives -3 rows.
      // Multiplying first keeps half notches: 60 gives -1.
      ScrollBy(0, -3 * GET_WHEEL_DELTA_WPARAM(m.WParam) / WHEEL_DELTA);
      m.Result = 0;
      return true;
    case EM_SCROLLCARET: KeepCaretVisible(); return true;
    case EM_POSFROMCHAR: {
      Integer pos = Integer(m.WParam);
      if (pos < 0 || pos > CharCount()) {
        m.Result = -1;
        return true;
      }
      Integer rowStart = 0, line = 0;
      Integer row = RowOfIndex(pos, &rowStart, &line);
      Integer x = e.leftMargin_ - e.scroll_ + XOf(line, rowStart, pos - LineIndex(line));
      m.Result = NativeInt(MAKELONG(WORD(SHORT(x)), WORD(SHORT((row - topRow_) * RowHeight()))));
      return true;
    }
    case EM_CHARFROMPOS: {
      Integer row = topRow_ + GET_Y_LPARAM(m.LParam) / RowHeight();
      Integer index = IndexAt(row, GET_X_LPARAM(m.LParam));
      m.Result = NativeInt(MAKELONG(WORD(index), WORD(LineFromChar(index))));
      return true;
    }
    case EM_GETRECT:
      if (m.LParam)
        *reinterpret_cast<RECT*>(m.LParam) = Rect(e.leftMargin_, 0, e.ClientWidth() - e.rightMargin_, e.ClientHeight());
      return true;
    // Bytes, not positions: a character of several bytes counts in full here, unlike in CharCount.
    case WM_GETTEXTLENGTH: m.Result = NativeInt(Text().size()); return true;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(m.LParam);
      size_t room = size_t(m.WParam);
      if (!buf || room == 0) {
        m.Result = 0;
        return true;
      }
      String t = Text();
      size_t n = 0;
      while (n < t.size()) {
        size_t len = std::max<size_t>(1, Utf8SequenceLength(t, n));
        // Stops before a character that would not fit whole, keeping one byte for the zero. With
        // three bytes of room, an a followed by a two-byte character gives just the a.
        if (n + len > room - 1) break;
        n += len;
      }
      std::copy(t.begin(), t.begin() + ptrdiff_t(n), buf);
      buf[n] = '\0';
      m.Result = NativeInt(n);
      return true;
    }
    case WM_SIZE:
      if (Wraps() && wrapWidth_ != WrapWidth()) LayoutChanged();
      else UpdateScrollBars();
      return false;
    default: return false;
  }
}

void TEditLines::SetScrollBars(TScrollStyle v) {
  if (scrollBars_ == v) return;
  scrollBars_ = v;
  // The scroll bar is a window style, so the window is made anew, and before the layout, which
  // needs the new client width. LayoutChanged is due in any case, as Wraps depends on scrollBars_.
  if (edit_->HandleAllocated()) edit_->RecreateWnd();
  LayoutChanged();
}

void TEditLines::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  if (edit_->HandleAllocated()) edit_->RecreateWnd();
  edit_->scroll_ = 0;
  LayoutChanged();
}

TPoint TEditLines::CaretPos() {
  Integer c = Caret();
  Integer ln = LineFromChar(c);
  return TPoint(c - LineIndex(ln), ln);
}

void TEditLines::SetCaretPos(const TPoint& p) {
  Integer start = LineIndex(std::clamp(Integer(p.Y), 0, LineCount() - 1));
  edit_->anchor_ = start + p.X;
  MoveCaret(start + p.X, false);
}

void TEditLines::Paint(TCanvas* c) {
  TCustomEdit& e = *edit_;
  if (Wraps() && wrapWidth_ != WrapWidth()) LayoutChanged();
  TRect r = e.ClientRect();
  c->Brush()->SetColor(e.enabled_ ? e.color_ : clBtnFace);
  c->FillRect(r);
  HDC dc = c->Handle();
  int saved = SaveDC(dc);
  IntersectClipRect(dc, 0, 0, r.Right - e.rightMargin_, r.Bottom);
  c->Font()->Assign(e.font_.get());
  const TColor ink = e.enabled_ ? e.font_->Color() : clGrayText;
  c->Brush()->SetStyle(bsClear);
  const Integer h = RowHeight();
  const bool showSelection = e.selLength_ > 0 && (e.Focused() || (e.WindowStyle() & ES_NOHIDESEL));
  const Integer selA = e.selStart_, selB = e.selStart_ + e.selLength_;
  const Integer rows = RowCount();
  Integer row = topRow_;
  // The sums are searched only for the first visible row. After that, line and r0, the row within
  // the line, are counted on.
  Integer line = rows > 0 ? Integer(rowSums_->Find(row)) : 0;
  Integer r0 = row - rowSums_->Prefix(size_t(line));
  for (Integer y = 0; y < r.Bottom && row < rows; y += h, ++row) {
    const TextLine& l = lines_[size_t(line)];
    const Integer from = r0 > 0 ? l.breaks[size_t(r0 - 1)] : 0;
    const Integer to = r0 < Integer(l.breaks.size()) ? l.breaks[size_t(r0)] : l.chars;
    const std::vector<int> ends = CharEnds(l, dc);
    const Integer x0 = e.leftMargin_ - e.scroll_;
    c->Font()->SetColor(ink);
    DrawChars(c, x0, y, l, from, to, ends);
    if (showSelection) {
      const Integer base = LineIndex(line);
      // The row's selected part; a selected break shows as a little box after the line.
      Integer sa = std::max(selA - base, from), sb = std::min(selB - base, to);
      // Only a line's last row can show the break, and the last line has none. For lines ab and
      // cd, a selection from 1 to 4 has 1 <= 2 and 4 > 2, so the box follows ab.
      const bool breakSelected = to == l.chars && line + 1 < LineCount() && selA <= base + l.chars && selB > base + l.chars;
      if (sa < sb || breakSelected) {
        Integer xa = sa < sb ? x0 + XOf(line, from, sa) : x0 + XOf(line, from, to);
        Integer xb = sa < sb ? x0 + XOf(line, from, sb) : xa;
        if (breakSelected) xb += std::max(2, h / 3);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clHighlight);
        c->FillRect(Rect(xa, y, xb, y + h));
        c->Brush()->SetStyle(bsClear);
        if (sa < sb) {
          c->Font()->SetColor(clHighlightText);
          DrawChars(c, xa, y, l, sa, sb, ends);
        }
      }
    }
    if (++r0 > Integer(l.breaks.size())) {
      ++line;
      r0 = 0;
    }
  }
  c->Brush()->SetStyle(bsSolid);
  RestoreDC(dc, saved);
  // RestoreDC has put the former font and brush back into the DC, so the canvas must not count on
  // its own being selected.
  c->Refresh();
}

// ---- memo ----------------------------------------------------------------------------------

PTypeInfo ScrollStyleTypeInfo() {
  static PTypeInfo t = EnumTypeInfo("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
  return t;
}

// ScrollBars and WordWrap work together: with ssHorizontal or ssBoth the text does not wrap,
// whatever WordWrap says.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TCustomMemo) {
  p.Object("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines, TStrings::StaticClass());
  p.Enum("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars, ScrollStyleTypeInfo()).Default(ssNone);
  p.Bool("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(true);
  p.Bool("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(false);
  p.Bool("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true);
}

KORVAN_IMPLEMENT_CLASS(TMemo)

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner) {
  width_ = 185;
  height_ = 89;
  autoSelect_ = false;
  MakeMultiLine();
}

}  // namespace korvan
