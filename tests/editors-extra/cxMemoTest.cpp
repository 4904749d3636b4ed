// The memo kind: display texts, settings and text flags, cell sizes and rows, the memo control's
// keys standalone and in place, paste under MaxLength, the replace-selection rule, scroll bars,
// a memo field of the CSV query, and PNG sheets of memo cells and standalone memos.
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include <filesystem>
#include <fstream>

#include "backend/Headless.h"
#include "db/ADODB.h"
#include "editors-extra/cxDBEdit.h"
#include "editors-extra/cxEditDBRegisteredRepositoryItems.h"
#include "editors-extra/cxMemo.h"
#include "editors/cxEditPaintUtils.h"
#include "gdi/Gdi.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"
#include "vcl/Clipbrd.h"
#include "vcl/ControlMessages.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// The flag that changes between the two checks decides the result: false gives the shortened cell
// text, true the whole text. The cut falls at whichever comes first, the line break or the 250th
// character.
TEST(MemoProperties, DisplayTextIsCutBeforeALineBreakOrAt250Characters) {
  TcxMemoProperties p(nullptr);
  const String a300(300, 'a');
  String wide;
  // This character takes three bytes in UTF-8, so 300 of them make 900 bytes. The limit counts
  // characters, which puts the expected cut at 250 * 3 = 750 bytes, on a character boundary.
  for (int i = 0; i < 300; ++i) wide += "日";
  struct Case {
    Variant Value;
    String Cut;
  };
  const Case cases[] = {
      {Variant(String("abc\r\ndef")), "abc"},
      {Variant(String("abc\ndef")), "abc"},
      {Variant(a300), String(250, 'a')},
      {Variant(String(260, 'b') + "\r\nx"), String(250, 'b')},
      {Variant(wide), wide.substr(0, 750)},  // 250 characters, never a split one
      {Variant(42), "42"},                   // a value that is no string shows its text
      {Null(), ""},
  };
  // Both forms are checked for the same value, so a change to the cut that also shortens the full
  // text fails here. Null goes through the same path and gives an empty string both ways.
  for (const Case& c : cases) {
    EXPECT_EQ(p.ValueToDisplayText(c.Value, false, true), c.Cut) << VarToStr(c.Value).substr(0, 20);
    EXPECT_EQ(p.ValueToDisplayText(c.Value, true, true), VarToStr(c.Value));
  }
}

TEST(MemoProperties, SettingsFlagsRegistryAndFilterHelper) {
  TcxMemoProperties p(nullptr);
  EXPECT_EQ(p.Alignment()->Vert(), taTopJustify);
  EXPECT_FALSE(p.AutoSelect());
  EXPECT_TRUE(p.WantReturns());
  EXPECT_TRUE(p.WordWrap());
  EXPECT_TRUE(p.IsMultiLine());
  // A negative count is stored as 0 rather than refused.
  p.SetVisibleLineCount(-5);
  EXPECT_EQ(p.VisibleLineCount(), 0);
  p.SetWantTabs(true);
  EXPECT_TRUE(p.KeepsTabKey());

  // Wrapping needs both bits, as words break at blanks and a word too long for the row breaks
  // between characters. The test below therefore compares with the whole mask and does not merely
  // look for a nonzero result.
  const Integer breaks = tofWordBreak | tofCharBreak;
  struct Case {
    bool WordWrap;
    TScrollStyle Bars;
    bool Breaks;
  };
  // WordWrap alone does not decide. A horizontal bar, alone or in ssBoth, turns breaking off even
  // while WordWrap is true, since a row that can be scrolled sideways need not be broken.
  const Case cases[] = {{true, ssNone, true},        {true, ssVertical, true}, {true, ssHorizontal, false},
                        {true, ssBoth, false},       {false, ssNone, false}};
  for (const Case& c : cases) {
    p.SetWordWrap(c.WordWrap);
    p.SetScrollBars(c.Bars);
    const Integer f = p.TextFlags();
    EXPECT_EQ((f & breaks) == breaks, c.Breaks) << c.WordWrap << " " << c.Bars;
    EXPECT_EQ(f & (tofSingleLine | tofVertMask), 0);
    EXPECT_EQ(f & (tofKeepLeftInside | tofExpandTabs | tofCompleteRowsOnly),
              tofKeepLeftInside | tofExpandTabs | tofCompleteRowsOnly);
  }
  p.Alignment()->SetHorz(taRightJustify);
  EXPECT_EQ(p.TextFlags() & tofHorzMask, tofRight);

  // After the loop p holds its last row, WordWrap false, while a new object starts with it true.
  // The equal values below therefore come from Assign and not from the defaults.
  TcxMemoProperties copy(nullptr);
  copy.Assign(&p);
  EXPECT_EQ(copy.ScrollBars(), p.ScrollBars());
  EXPECT_EQ(copy.WordWrap(), p.WordWrap());
  EXPECT_TRUE(copy.WantTabs());

  EXPECT_EQ(EditPropertiesRegistry()->FindByClassName("TcxMemoProperties"), TcxMemoProperties::StaticClass());
  TClass helper = FilterEditsController()->LookupHelper(TcxMemoProperties::StaticClass());
  ASSERT_EQ(helper, TcxFilterMemoHelper::StaticClass());
  TcxFilterControlOperators ops;
  FilterEditHelper(helper)->SupportedOperators(&p, nullptr, ops, false);
  // The whole set is compared, so an operator added to the helper fails this line just as a
  // missing one does.
  EXPECT_EQ(ops, (TcxFilterControlOperators{fcoLike, fcoNotLike, 9, 10}));
}

// Measures and paints memo cells on a 640 by 420 bitmap, without a form or a window. A test
// changes props_, then calls Cell or ContentHeight, which build their view data afresh, so a
// changed setting takes effect on the next call.
class MemoCellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bitmap_.SetPixelFormat(pf32bit);
    bitmap_.SetSize(640, 420);
    canvas_ = std::make_unique<TcxCanvas>(bitmap_.Canvas());
    FillRectWithColor(canvas_.get(), TRect(0, 0, 640, 420), clBtnFace);
    style_.SetColor(clWindow);
    style_.Font()->SetName("Tahoma");
    style_.Font()->SetSize(9);
  }
  // Builds a cell in the order the view classes need: the display text is filled in first, then
  // the layout is calculated from it within r. The view data is released on return and only the
  // view info goes to the caller, so PaintTo has to work from what the info holds.
  std::unique_ptr<TcxCustomTextEditViewInfo> Cell(const Variant& value, const TRect& r) {
    std::unique_ptr<TcxCustomTextEditViewData> data(
        static_cast<TcxCustomTextEditViewData*>(props_.CreateViewData(&style_, true)));
    data->InplaceEditContentOffsets = TRect(1, 1, 1, 1);
    std::unique_ptr<TcxCustomTextEditViewInfo> vi(static_cast<TcxCustomTextEditViewInfo*>(props_.CreateViewInfo()));
    data->FillDisplayText(canvas_.get(), value, vi.get());
    data->CalculateViewInfo(canvas_.get(), r, TPoint(-1, -1), 0, {}, vi.get(), false);
    return vi;
  }
  // Asks for the height the value needs at the given width. No view info takes part, so this tests
  // measuring on its own, apart from layout and painting.
  Integer ContentHeight(const Variant& value, Integer width, bool in_place) {
    std::unique_ptr<TcxCustomEditViewData> data(props_.CreateViewData(&style_, in_place));
    TSize size;
    data->GetEditContentSize(canvas_.get(), value, TcxEditSizeProperties{-1, 0, width}, size);
    return size.cy;
  }
  // The font has to be applied before measuring, or the height would be that of whatever font the
  // canvas last used. The sample has a capital and a descender, so it spans the full row.
  Integer LineHeight() {
    canvas_->ApplyFont(style_.Font());
    return canvas_->MeasureTextHeight("Zg");
  }
  TcxMemoProperties props_{nullptr};
  TcxEditStyle style_{nullptr, false};
  TBitmap bitmap_{kStandalone};
  // Declared after bitmap_ so that it is destroyed first: the canvas wraps the bitmap's own canvas
  // and must not outlive it.
  std::unique_ptr<TcxCanvas> canvas_;
};

TEST_F(MemoCellTest, OffsetsSizesAndRowsWithWordAndCharacterBreaks) {
  std::unique_ptr<TcxCustomEditViewData> standalone(props_.CreateViewData(&style_, false));
  std::unique_ptr<TcxCustomEditViewData> cell(props_.CreateViewData(&style_, true));
  TSize b;
  standalone->GetBorderSizes(b);
  // A standalone memo has 4 pixels of vertical border in all, a cell only 2. The 4 comes back
  // below in the expected minimal height.
  EXPECT_EQ(b, TSize(2, 4));
  cell->GetBorderSizes(b);
  EXPECT_EQ(b, TSize(2, 2));

  // One word wider than the cell breaks between characters while wrapping; not otherwise.
  const Variant word(String(60, 'W'));
  const Integer line = LineHeight();
  props_.SetScrollBars(ssVertical);
  // Twice the line height is the dividing mark between wrapped and unwrapped. One row plus its
  // offsets stays below it, while sixty wide letters in 80 pixels need far more than two rows.
  EXPECT_GT(ContentHeight(word, 80, true), 2 * line);
  props_.SetScrollBars(ssHorizontal);
  EXPECT_LT(ContentHeight(word, 80, true), 2 * line);
  props_.SetScrollBars(ssNone);
  const Variant words(String("one two three four five six seven eight nine ten"));
  EXPECT_GT(ContentHeight(words, 80, true), 2 * line);
  // Line breaks end rows whatever the wrapping.
  props_.SetWordWrap(false);
  // At least three lines and not exactly three, as the content height may include offsets. The
  // width of 400 has room for the letters, so just the breaks can make these rows.
  EXPECT_GE(ContentHeight(Variant(String("a\r\nb\r\nc")), 400, true), 3 * line);

  // VisibleLineCount: the minimal content height and the auto height of a standalone memo.
  props_.SetWordWrap(true);
  props_.SetVisibleLineCount(3);
  TSize min_content, size;
  std::unique_ptr<TcxCustomEditViewInfo> vi(props_.CreateViewInfo());
  std::unique_ptr<TcxCustomEditViewData> data(props_.CreateViewData(&style_, false));
  // The view info is calculated before GetEditSize, which takes it as an argument.
  data->CalculateViewInfo(canvas_.get(), TRect(0, 0, 100, 100), TPoint(-1, -1), 0, {}, vi.get(), false);
  data->GetEditSize(canvas_.get(), false, {}, min_content, vi.get(), size);
  // The vertical border of 4 found above plus three visible lines. The text plays no part, as no
  // value was filled in.
  EXPECT_EQ(min_content.cy, 4 + 3 * line);
  EXPECT_EQ(static_cast<TcxCustomMemoViewData*>(data.get())->GetMaxLineCount(), 3);
}

TEST_F(MemoCellTest, Sheet) {
  // A cell shows the first line, in rows; a word wider than the cell breaks between characters.
  const String text =
      "The first line of the memo is long enough to wrap at the cell's edge: "
      "Supercalifragilisticexpialidociouswithoutanyblanks\r\nThe second line is not shown.";
  // The trailing underscore keeps this local type from hiding Variant, which the calls below use
  // to wrap the cell values.
  struct Variant_ {
    bool WordWrap;
    TScrollStyle Bars;
    TAlignment Horz;
  };
  const Variant_ variants[] = {{true, ssNone, taLeftJustify},      {true, ssVertical, taCenter},
                               {true, ssNone, taRightJustify},     {false, ssNone, taLeftJustify},
                               {true, ssHorizontal, taLeftJustify}};
  // Five rows of 70 pixels, 78 apart, start at 6, 84, 162, 240 and 318. The last ends at 388,
  // inside the 420 of the bitmap; a sixth row would end at 466 and be cut off.
  Integer y = 6;
  for (const auto& v : variants) {
    props_.SetWordWrap(v.WordWrap);
    props_.SetScrollBars(v.Bars);
    props_.Alignment()->SetHorz(v.Horz);
    Cell(Variant(text), TRect(6, y, 206, y + 70))->PaintTo(canvas_.get());
    Cell(Variant(String("abc\r\ndef")), TRect(216, y, 316, y + 70))->PaintTo(canvas_.get());
    Cell(Variant(12345), TRect(326, y, 426, y + 70))->PaintTo(canvas_.get());
    y += 78;
  }
  bitmap_.SaveToPngFile(testing_support::SheetPath("editors_extra_memo_cells.png"));
}

// ---- the control ------------------------------------------------------------------------------------

class MemoTest : public testing_support::THeadlessFixture {
 protected:
  // The base fixture comes first, as forms and windows are created on what it sets up. The memo
  // gets its parent before the form is shown, and Pump lets the pending messages run before a test
  // looks at sizes or handles.
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeForms();
    form_ = new TForm(Application);
    form_->SetBounds(50, 50, 640, 420);
    memo_ = new TcxMemo(form_);
    memo_->SetBounds(10, 10, 200, 100);
    memo_->SetParent(form_);
    form_->Show();
    Pump();
  }
  // The form is freed while the fixture is still up, because destroying its windows needs it. The
  // form owns the memo, so memo_ goes with it and needs no Free of its own.
  void TearDown() override {
    if (form_) form_->Free();
    THeadlessFixture::TearDown();
  }
  String Text(TcxCustomTextEdit* e) { return e->Text(); }
  // Rows wider and more than the memo shows, unwrapped, with both bars (the settings-change
  // notification brings the painted bars up to date).
  void ShowRowsWiderAndTallerThanTheMemo() {
    String text;
    for (int i = 0; i < 30; ++i) text += "line " + IntToStr(i) + " that is wider than the memo is wide\r\n";
    memo_->SetText(text);
    memo_->Properties()->SetWordWrap(false);
    memo_->Properties()->SetScrollBars(ssBoth);
    // New scroll bar settings give the memo new windows. The messages of that change are worked
    // off first, so that the notification meets the final windows.
    Pump();
    BroadcastSystemChange(WM_SETTINGCHANGE, 0, 0);
    Pump();
  }
  TForm* form_ = nullptr;
  TcxMemo* memo_ = nullptr;
};

TEST_F(MemoTest, NewMemoSizeAndLinesAndTheInnerMemo) {
  EXPECT_EQ(memo_->Width(), 200);
  TcxMemo* fresh = new TcxMemo(form_);
  // The size a memo has before anyone calls SetBounds. The fixture's memo cannot show it, as it
  // was given 200 by 100.
  EXPECT_EQ(fresh->Width(), 185);
  EXPECT_EQ(fresh->Height(), 89);
  fresh->Free();
  // A lone line feed goes in and a carriage return with line feed comes out: lines are stored with
  // the full pair however they were set.
  memo_->Lines()->SetText("one\ntwo");
  EXPECT_EQ(memo_->Text(), "one\r\ntwo");
  EXPECT_EQ(memo_->Lines()->Count(), 2);
  memo_->QueryInnerMemo()->SetCaretPos(TPoint(1, 1));
  // Row 1, column 1 is offset 6: three letters, two characters for the line break, one letter.
  // Both halves of the break count in SelStart.
  EXPECT_EQ(memo_->SelStart(), 6);
  EXPECT_EQ(memo_->QueryInnerMemo()->GetCaretPos(), TPoint(1, 1));
  EXPECT_TRUE(memo_->QueryInnerMemo()->GetWordWrap());
}

// The value follows the text however it arrives: lines read from form text, or text set on
// the inner memo's window.
TEST_F(MemoTest, ValueFollowsLoadedLinesAndWindowText) {
  auto* root = new TForm(Application);
  // Reads the lines the way a stored form does, without a call to SetText. The value must be
  // brought up to date by the loading itself, and the last line gets no line break after it.
  ReadComponentFromText(root,
                        "object NoteForm: TForm\n"
                        "  object Note: TcxMemo\n"
                        "    Lines.Strings = (\n"
                        "      'first'\n"
                        "      'second')\n"
                        "  end\n"
                        "end\n");
  auto* note = static_cast<TcxMemo*>(root->FindComponent("Note"));
  ASSERT_NE(note, nullptr);
  ASSERT_EQ(note->Lines()->Count(), 2);
  EXPECT_EQ(VarToStr(note->EditValue()), note->Text());
  EXPECT_EQ(note->Text(), "first\r\nsecond");
  root->Free();

  // The text is sent straight to the inner window, past the memo's own methods. The edit value can
  // only follow if the memo listens to changes of its inner control.
  SendMessage(memo_->InnerMemo()->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("set\r\nby window"));
  EXPECT_EQ(memo_->Lines()->Count(), 2);
  EXPECT_EQ(VarToStr(memo_->EditValue()), "set\r\nby window");
}

// Written, read and written again, a memo's form text is the same and the memo read back
// holds the text and value it was written with.
TEST_F(MemoTest, FormTextOfAMemoSurvivesAWriteReadWrite) {
  // The hard cases are the breaks at the end: "one" and "one\r\n" differ by an empty last line,
  // and so do one and two trailing breaks. A reader that drops or adds the final break fails on
  // one of them.
  for (const String& text : {String(""), String("one"), String("one\r\ntwo\r\nthree"), String("one\r\n"),
                            String("one\r\n\r\n"), String("\r\n"), String("one\r\n\r\ntwo")}) {
    SCOPED_TRACE(StringReplace(text, "\r\n", "|", {rfReplaceAll}));
    auto* root = new TForm(Application);
    root->SetName("NoteForm");
    auto* note = new TcxMemo(root);
    note->SetName("Note");
    note->SetParent(root);
    note->Lines()->SetText(text);
    const String first = WriteComponentToText(root);
    root->Free();
    // The second form gets no name here. It must come from the text, or the comparison of the two
    // written texts below would fail on the first line.
    root = new TForm(Application);
    ReadComponentFromText(root, first);
    note = static_cast<TcxMemo*>(root->FindComponent("Note"));
    EXPECT_EQ(note->Text(), text);
    EXPECT_EQ(VarToStr(note->EditValue()), text);
    EXPECT_EQ(WriteComponentToText(root), first);
    root->Free();
  }
}

TEST_F(MemoTest, StandaloneKeysByTheWantSettings) {
  Focus(memo_);
  // One key press with its modifiers, then the optional text. Typing after an arrow key shows
  // where the caret really went.
  struct Step {
    int Vk;
    bool Shift, Ctrl;
    const char* Typed;
  };
  struct Case {
    bool WantReturns;
    const char* Start;
    Integer Caret;
    std::vector<Step> Steps;
    const char* Text;
    Integer SelStart, SelLength;
  };
  // Down from offset 1 goes to column 1 of the second row, offset 5 + 1 = 6, so the typed X leaves
  // the caret at 7. Ctrl+A over "ab\r\ncd" selects 6, as the break counts as two. Ctrl+Enter
  // breaks the line even where plain Enter may not.
  const Case cases[] = {
      {true, "ab", 1, {{VK_RETURN, false, false, nullptr}}, "a\r\nb", 3, 0},
      {false, "ab", 1, {{VK_RETURN, false, false, nullptr}}, "ab", 1, 0},
      {false, "ab", 1, {{VK_RETURN, false, true, nullptr}}, "a\r\nb", 3, 0},
      // Rows by the arrows (the text edit's trailing keys stay single-line).
      {true, "aaa\r\naaa", 1, {{VK_DOWN, false, false, "X"}}, "aaa\r\naXaa", 7, 0},
      // Ctrl+A selects all; Ctrl+Shift+A does not.
      {true, "ab\r\ncd", 1, {{'A', false, true, nullptr}}, "ab\r\ncd", 0, 6},
      {true, "ab\r\ncd", 1, {{'A', true, true, nullptr}}, "ab\r\ncd", 1, 0},
  };
  for (const Case& c : cases) {
    memo_->Properties()->SetWantReturns(c.WantReturns);
    memo_->SetText(c.Start);
    memo_->SetSelStart(c.Caret);
    // The memo is shared by all cases, so a selection left over from one would be replaced by the
    // key of the next.
    memo_->SetSelLength(0);
    for (const Step& s : c.Steps) {
      S().PressKey(s.Vk, s.Shift, s.Ctrl);
      if (s.Typed) S().TypeText(s.Typed);
      Pump();
    }
    EXPECT_EQ(Text(memo_), c.Text) << c.Start;
    EXPECT_EQ(std::make_pair(memo_->SelStart(), memo_->SelLength()), std::make_pair(c.SelStart, c.SelLength))
        << c.Start;
  }
  EXPECT_EQ(VarToStr(memo_->EditValue()), "ab\r\ncd");
}

TEST_F(MemoTest, InPlaceEnterEscAndActivation) {
  auto* host = new TPanel(form_);
  host->SetBounds(10, 150, 300, 120);
  host->SetParent(form_);
  auto* memo = static_cast<TcxMemo*>(TcxCustomEdit::CreateInplace(TcxMemo::StaticClass(), form_));
  memo->SetParent(host);
  memo->SetBounds(5, 5, 200, 80);
  std::vector<Word> down, trailing;
  // The two lists separate the stages of a key: down fills as the key arrives, trailing once the
  // memo has had its turn.
  memo->OnKeyDown = [&](TObject*, Word& key, TShiftState) { down.push_back(key); };
  memo->OnAfterKeyDown = [&](TObject*, Word& key, TShiftState) { trailing.push_back(key); };

  // Enter activates without a line break; a letter types itself.
  memo->WriteEditValue(Variant(String("abc")));
  TcxCustomEditData* data = nullptr;
  // The activating key is passed on to the memo, but Enter is only the request to start editing.
  // Were it handled as typing, the text would gain a line break.
  memo->ActivateByKey(U'\r', data);
  Pump();
  EXPECT_EQ(memo->Text(), "abc");
  EXPECT_TRUE(memo->DeactivateInPlace());
  memo->WriteEditValue(Variant(String("abc")));
  memo->ActivateByKey(U'x', data);
  Pump();
  EXPECT_EQ(memo->Text(), "xabc");  // AutoSelect is off: typed at the caret, once

  // Breaks says whether the text is split at the caret, KeyEvent whether OnKeyDown sees Enter
  // exactly once. In the table the event comes just where WantReturns and Ctrl are equal, so
  // Ctrl+Enter both breaks and reports when WantReturns is on, but only breaks when it is off.
  struct Case {
    bool WantReturns, Ctrl;
    bool Breaks, KeyEvent;
  };
  // The line-breaking Enter bypasses the key events; Ctrl+Enter (a line feed) always breaks.
  const Case cases[] = {{true, false, true, false}, {true, true, true, true},
                        {false, true, true, false}, {false, false, false, true}};
  for (const Case& c : cases) {
    memo->Properties()->SetWantReturns(c.WantReturns);
    memo->SetText("ab");
    memo->SetSelStart(1);
    // Emptied right before the press, so the count below covers this Enter alone.
    down.clear();
    S().PressKey(VK_RETURN, false, c.Ctrl);
    Pump();
    EXPECT_EQ(memo->Text() == "a\r\nb", c.Breaks) << c.WantReturns << c.Ctrl;
    EXPECT_EQ(std::count(down.begin(), down.end(), VK_RETURN) == 1, c.KeyEvent) << c.WantReturns << c.Ctrl;
  }
  // Esc reaches the host: the key events see it and the memo keeps its text.
  memo->SetText("keep");
  down.clear();
  trailing.clear();
  S().PressKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(memo->Text(), "keep");
  // Exactly one event at each stage: a key passed on by both the inner memo and the memo would
  // count twice.
  EXPECT_EQ(std::count(down.begin(), down.end(), VK_ESCAPE), 1);
  EXPECT_EQ(std::count(trailing.begin(), trailing.end(), VK_ESCAPE), 1);
  memo->Free();
}

TEST_F(MemoTest, PasteAndTypingKeepWhatFitsInMaxLengthCharacters) {
  Focus(memo_);
  struct Case {
    const char* Start;
    Integer Caret;
    const char* Pasted;
    const char* Text;
  };
  // The limit of 8 counts characters, not bytes: five Japanese characters leave room for three
  // more, although they already take 15 bytes. A full memo takes nothing. In the last row the line
  // break counts too, and 2 + 4 = 6 still fits.
  const Case cases[] = {
      {"12345", 5, "abcdefghij", "12345abc"},
      {"12345678", 8, "abcdefghij", "12345678"},
      {"日本語です", 5, "日本語です", "日本語です日本語"},
      {"ab", 1, "x\r\ny", "ax\r\nyb"},
  };
  memo_->Properties()->SetMaxLength(8);
  for (const Case& c : cases) {
    // The limit is lifted while the start text is set, so that only the paste is measured against
    // it.
    memo_->Properties()->SetMaxLength(0);
    memo_->SetText(c.Start);
    memo_->Properties()->SetMaxLength(8);
    memo_->SetSelStart(c.Caret);
    Clipboard()->SetAsText(c.Pasted);
    S().PressKey('V', false, true);
    Pump();
    EXPECT_EQ(memo_->Text(), c.Text) << c.Pasted;
  }
  // Typing past the limit keeps what fits, whole characters.
  memo_->Properties()->SetMaxLength(0);
  memo_->SetText("");
  memo_->Properties()->SetMaxLength(3);
  S().TypeText("日本語です");
  EXPECT_EQ(memo_->Text(), "日本語");
  memo_->Properties()->SetMaxLength(0);
}

TEST_F(MemoTest, ReplaceSelectionTurnsAnLfCrPairIntoTwoBreaks) {
  // The pair is in the wrong order, so it is not one break: the line feed ends a row and the
  // carriage return ends another. Both are written out in full, giving two breaks between x and y.
  memo_->SetText("ab");
  memo_->SetSelStart(1);
  SendMessage(memo_->InnerMemo()->Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("x\n\ry"));
  EXPECT_EQ(memo_->Text(), "ax\r\n\r\nyb");
  EXPECT_EQ(VarToStr(memo_->EditValue()), "ax\r\n\r\nyb");
  // Shows two things at once: the caret stood behind the y of the previous insertion, and a pair
  // in the right order stays a single break.
  SendMessage(memo_->InnerMemo()->Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\r\n"));
  EXPECT_EQ(memo_->Text(), "ax\r\n\r\ny\r\nb");
}

TEST_F(MemoTest, SwitchingScrollBarsRecreatesBothWindowsAndThePaintedBarsFollow) {
  String text;
  for (int i = 0; i < 30; ++i) text += "line " + IntToStr(i) + " with some words to wrap\r\n";
  memo_->SetText(text);
  Pump();
  EXPECT_FALSE(memo_->WantsScrollBars());
  // Taken before the switch. Handles must be fetched again after a change of scroll bars, since
  // both windows are replaced.
  const HWND outer = memo_->Handle(), inner = memo_->InnerMemo()->Handle();
  memo_->Properties()->SetScrollBars(ssBoth);
  Pump();
  EXPECT_NE(memo_->Handle(), outer);
  EXPECT_NE(memo_->InnerMemo()->Handle(), inner);
  EXPECT_TRUE(memo_->WantsScrollBars());
  EXPECT_TRUE(GetWindowLong(memo_->InnerMemo()->Handle(), GWL_STYLE) & WS_VSCROLL);
  if (PaintedScrollBarsAvailable()) {
    ASSERT_NE(memo_->VerticalBar(), nullptr);
    BroadcastSystemChange(WM_SETTINGCHANGE, 0, 0);  // the settings-change notification refreshes the bars
    Pump();
    EXPECT_TRUE(memo_->VerticalBar()->Visible());
    // Scrolling the inner memo moves the painted bar.
    SendMessage(memo_->InnerMemo()->Handle(), EM_LINESCROLL, 0, 5);
    Pump();
    // The bar counts rows: five lines scrolled from the top give position 5.
    EXPECT_EQ(memo_->VerticalBar()->Position(), 5);
  }
  memo_->Properties()->SetScrollBars(ssNone);
  Pump();
  EXPECT_FALSE(memo_->WantsScrollBars());
  EXPECT_FALSE(GetWindowLong(memo_->InnerMemo()->Handle(), GWL_STYLE) & WS_VSCROLL);
  // The windows were replaced twice, on and off, and the text has to be carried over each time.
  EXPECT_EQ(memo_->Text(), text);
}

// With both bars, the corner between them is the button face.
TEST_F(MemoTest, CornerBetweenTheTwoBarsIsButtonFace) {
  ShowRowsWiderAndTallerThanTheMemo();
  TcxControlScrollBar* h = memo_->HorizontalBar();
  TcxControlScrollBar* v = memo_->VerticalBar();
  ASSERT_TRUE(h && v && h->Visible() && v->Visible());
  TSurface px;
  ASSERT_TRUE(THeadlessBackend::CopyWindowPixels(memo_->Handle(), px, true));
  // Counts the wrong pixels where the columns of the vertical bar cross the rows of the horizontal
  // one, so a failure reports a single number and not one message per pixel. The mask drops the
  // top byte, which is no part of the colour.
  Integer other = 0;
  for (Integer y = h->Top(); y < h->Top() + h->Height(); ++y)
    for (Integer x = v->Left(); x < v->Left() + v->Width(); ++x)
      if (PixelToColorRef(px.At(x, y) & 0xFFFFFF) != ColorToRGB(clBtnFace)) ++other;
  EXPECT_EQ(other, 0);
}

TEST_F(MemoTest, SheetOfStandaloneMemosWithScrollBarsInEachLookAndFeel) {
  // Makes room for the sheet. The pointer is cleared because the freed memo must not be used
  // again; the form stays for the new memos and for TearDown.
  memo_->Free();
  memo_ = nullptr;
  String text;
  for (int i = 0; i < 12; ++i) text += "Row " + IntToStr(i) + ": a line that is longer than the memo is wide\r\n";
  const TcxLookAndFeelKind kinds[] = {lfFlat, lfStandard, lfUltraFlat, lfOffice11};
  // Three memos to a row: number 4 goes to column 1, row 1, at (215, 180). The first four take a
  // look from kinds; the fifth has no entry there and uses the native style instead.
  for (int i = 0; i < 5; ++i) {
    auto* m = new TcxMemo(form_);
    m->SetBounds(10 + (i % 3) * 205, 10 + (i / 3) * 170, 195, 150);
    m->SetParent(form_);
    if (i < 4) m->Style()->LookAndFeel()->SetKind(kinds[i]);
    else m->Style()->LookAndFeel()->SetNativeStyle(true);
    m->Properties()->SetScrollBars(i % 2 ? ssVertical : ssBoth);
    m->SetText(text);
  }
  Pump();
  S().Snapshot(form_->Handle(), "editors_extra_memo_standalone.png", true);
}

// ---- a memo column of the CSV query ----------------------------------------------------------------

TEST_F(MemoTest, CsvQueryLongTextFieldGetsAReadOnlyMemo) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that go on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("korvan_memo_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const String long_text(400, 'z');
  {
    // The block around the stream closes the file, and so writes it out, before the query opens
    // it. Binary mode leaves the line breaks as they are written here.
    std::ofstream f(dir / "notes.csv", std::ios::binary);
    f << "id,note\r\n1,\"first line\r\nsecond line " << long_text << "\"\r\n2,short\r\n";
  }
  TADOQuery q(nullptr);
  q.SetCursorType(ctStatic);
  q.SetLockType(ltReadOnly);
  q.SetConnectionString("Provider=TextProvider;Extended Properties=\"DRIVER={Text Driver (*.txt; *.csv)};DBQ=" +
                        dir.string() + "\"");
  // The folder stands for the database and the file name for the table.
  q.SQL()->SetText("SELECT * FROM notes.csv");
  q.Open();
  TField* note = q.FieldByName("note");
  ASSERT_EQ(note->DataType(), ftMemo);

  TcxEditRepositoryItem* item = GetDefaultEditDBRepositoryItems()->GetItemByField(note);
  ASSERT_NE(item, nullptr);
  auto* props = dynamic_cast<TcxMemoProperties*>(item->Properties());
  ASSERT_NE(props, nullptr);
  TDataSource source(nullptr);
  source.SetDataSet(&q);
  TcxCustomDBEditDefaultValuesProvider provider(nullptr);
  provider.SetDataSource(&source);
  provider.SetField(note);
  // props belongs to the repository item and outlives this test, while provider is a local. That
  // is why it is detached again at the end.
  props->AttachDefaultValuesProvider(&provider);
  EXPECT_FALSE(props->CanModifyEditValue());
  // The cell shows the first line; the whole text is there for whoever asks.
  EXPECT_EQ(props->ValueToDisplayText(note->Value(), false, true), "first line");
  // Ten characters of "first line", two for the break, twelve of "second line " with its blank,
  // then the 400 letters. The 250 limit does not apply to the full text.
  EXPECT_EQ(CharCount(props->ValueToDisplayText(note->Value(), true, true)), 10 + 2 + 12 + 400);

  // Painted through the memo's view info.
  TBitmap bitmap{kStandalone};
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(220, 60);
  TcxCanvas canvas(bitmap.Canvas());
  TcxEditStyle style(nullptr, false);
  std::unique_ptr<TcxCustomEditViewData> data(props->CreateViewData(&style, true));
  std::unique_ptr<TcxCustomEditViewInfo> vi(props->CreateViewInfo());
  EXPECT_NE(dynamic_cast<TcxCustomMemoViewInfo*>(vi.get()), nullptr);
  data->FillDisplayText(&canvas, note->Value(), vi.get());
  data->CalculateViewInfo(&canvas, TRect(0, 0, 220, 60), TPoint(-1, -1), 0, {}, vi.get(), false);
  vi->PaintTo(&canvas);
  EXPECT_EQ(static_cast<TcxCustomTextEditViewInfo*>(vi.get())->Text, "first line");

  // The in-place memo of the column takes no typing, as the data set takes no change.
  auto* memo = static_cast<TcxMemo*>(TcxCustomEdit::CreateInplace(props->GetContainerClass(), form_));
  memo->SetParent(form_);
  memo->SetBounds(10, 200, 200, 80);
  // The in-place memo has a properties object of its own, so it is given both the settings and the
  // provider.
  memo->Properties()->Assign(props);
  memo->Properties()->AttachDefaultValuesProvider(&provider);
  memo->WriteEditValue(note->Value());
  TcxCustomEditData* edit_data = nullptr;
  // Three ways in are tried: the key that activates the memo, typed letters and a paste. One
  // comparison at the end covers them all.
  memo->ActivateByKey(U'x', edit_data);
  Pump();
  S().TypeText("yz");
  Clipboard()->SetAsText("pasted");
  S().PressKey('V', false, true);
  Pump();
  EXPECT_EQ(memo->Text(), VarToStr(note->Value()));
  // Freed before provider goes out of scope, since its properties are attached to it.
  memo->Free();
  props->AttachDefaultValuesProvider(nullptr);
  q.Close();
  // With an error code, a folder that cannot be removed does not throw and so does not fail the
  // test.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
namespace {

// The painted bars stand at the memo's edges, over the inner memo's own, however often the
// memo is laid out again (a resize with the bars shown left a blank strip beside them).
TEST_F(MemoTest, PaintedBarsStayAtTheEdgesAfterAResize) {
  if (!PaintedScrollBarsAvailable()) GTEST_SKIP() << "no painted scroll bars here";
  ShowRowsWiderAndTallerThanTheMemo();
  // Starts with the size the memo already has, then grows and shrinks, so a bar left at its former
  // place shows up in either direction.
  for (TSize size : {TSize(200, 100), TSize(240, 130), TSize(180, 90)}) {
    SCOPED_TRACE(IntToStr(size.cx));
    memo_->SetBounds(memo_->Left(), memo_->Top(), size.cx, size.cy);
    Pump();
    TcxControlScrollBar* h = memo_->HorizontalBar();
    TcxControlScrollBar* v = memo_->VerticalBar();
    ASSERT_TRUE(h && v && h->Visible() && v->Visible());
    // Fetched anew in each pass, after the layout. The bars have to end exactly where the inner
    // memo ends on the right and at the bottom.
    const TRect inner = memo_->InnerMemo()->BoundsRect();
    EXPECT_EQ(v->BoundsRect().Right, inner.Right);
    EXPECT_EQ(h->BoundsRect().Bottom, inner.Bottom);
    // Inside the frame: the client area is the memo's less its frame.
    const TRect area = memo_->GetEditViewInfo()->ClientArea;
    // The frame is equally wide on opposite sides: with a Left of 2, a client width of 240 needs a
    // Right of 238.
    EXPECT_EQ(memo_->ClientWidth() - area.Right, area.Left);
    EXPECT_EQ(memo_->ClientHeight() - area.Bottom, area.Top);
  }
}

}  // namespace
