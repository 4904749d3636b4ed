// The text edit control on a headless form: typing, the composition of typed, pasted and cut
// text under MaxLength, incremental search, the inner edit's key forwarding, the window text
// messages, in-place activation and reading from form text.
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "editors/cxTextEdit.h"
#include "gdi/Surface.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace {

// A list-style kind for the list cases (the combo kinds come later).
class TListTextProperties : public TcxTextEditProperties {
  KORVAN_CLASS(TListTextProperties, TcxTextEditProperties)

 public:
  using TcxTextEditProperties::TcxTextEditProperties;
  // GetEditingStyle reads this field on every call, so a test can change the style of a living
  // editor.
  TcxTextEditingStyle Style = tesListOnly;
  TcxTextEditingStyle GetEditingStyle() override { return Style; }
};

class TListTextEdit : public TcxCustomTextEdit {
  KORVAN_CLASS(TListTextEdit, TcxCustomTextEdit)

 public:
  explicit TListTextEdit(TComponent* owner)
      : TcxCustomTextEdit(owner, false, TListTextProperties::StaticClass()) {}
  // The answer given to CanNavigateLookupItems; the list test leaves it true and walks the items
  // by arrow key and wheel.
  bool Navigates = true;
  bool CanNavigateLookupItems(bool) override { return Navigates; }
  // The unchecked cast holds because the constructor names TListTextProperties as the properties
  // class.
  TListTextProperties* ListProperties() { return static_cast<TListTextProperties*>(Properties()); }
};

// A numeric kind that keeps thousand separators while typing.
class TNumberTextProperties : public TcxTextEditProperties {
  KORVAN_CLASS(TNumberTextProperties, TcxTextEditProperties)

 public:
  using TcxTextEditProperties::TcxTextEditProperties;
  // Together the two answers make the editor regroup digits while they are typed, as in "12,345".
  bool HasNumericValue() override { return true; }
  bool UsesThousandSeparators(bool) override { return true; }
};

class TNumberTextEdit : public TcxCustomTextEdit {
  KORVAN_CLASS(TNumberTextEdit, TcxCustomTextEdit)

 public:
  explicit TNumberTextEdit(TComponent* owner)
      : TcxCustomTextEdit(owner, false, TNumberTextProperties::StaticClass()) {}
};

// Lookup data with a visual list, as the drop-down kinds have.
class TListedLookupData : public TcxCustomTextEditLookupData {
  KORVAN_CLASS(TListedLookupData, TcxCustomTextEditLookupData)

 public:
  using TcxCustomTextEditLookupData::TcxCustomTextEditLookupData;
  // Naming a list box class here is what lets CreateListIn produce a list control.
  TClass GetListBoxClass() override { return TcxCustomEditListBox::StaticClass(); }
};

class TListedProperties : public TcxTextEditProperties {
  KORVAN_CLASS(TListedProperties, TcxTextEditProperties)

 public:
  using TcxTextEditProperties::TcxTextEditProperties;
  TClass GetLookupDataClass() override { return TListedLookupData::StaticClass(); }
};

// The list is reached through a chain of classes: this editor names its properties class, that one
// names the lookup data class, and the lookup data names the list box class.
class TListedTextEdit : public TcxCustomTextEdit {
  KORVAN_CLASS(TListedTextEdit, TcxCustomTextEdit)

 public:
  explicit TListedTextEdit(TComponent* owner) : TcxCustomTextEdit(owner, false, TListedProperties::StaticClass()) {}
};

}  // namespace

// The class macros stand at file scope, so the unnamed namespace is closed before them and opened
// again after.
KORVAN_IMPLEMENT_CLASS(TListTextProperties)
KORVAN_IMPLEMENT_CLASS(TListTextEdit)
KORVAN_IMPLEMENT_CLASS(TNumberTextProperties)
KORVAN_IMPLEMENT_CLASS(TNumberTextEdit)
KORVAN_IMPLEMENT_CLASS(TListedLookupData)
KORVAN_IMPLEMENT_CLASS(TListedProperties)
KORVAN_IMPLEMENT_CLASS(TListedTextEdit)

namespace {

// Gives each test a shown form with the text edit under test and a plain edit that serves to take
// the focus away. Exceptions that reach the application are collected in errors_, so a test can
// require that none occurred.
class TextEditTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeForms();
    // The form owns both edits and the controls that tests add to it, so freeing it in TearDown
    // releases them as well.
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 400, 300);
    edit_ = new TcxTextEdit(form_);
    edit_->SetBounds(10, 10, 150, 21);
    edit_->SetParent(form_);
    other_ = new TEdit(form_);
    other_->SetBounds(10, 200, 120, 21);
    other_->SetParent(form_);
    form_->Show();
    Application->OnException = [this](TObject*, const Exception& e) { errors_.push_back(e.Message()); };
    Pump();
  }
  void TearDown() override {
    // The handler captures the fixture, so it is removed before the form is freed and the fixture
    // goes away.
    Application->OnException = nullptr;
    if (form_) form_->Free();
    THeadlessFixture::TearDown();
  }
  // Start and length are counted in characters, not bytes.
  std::pair<Integer, Integer> Sel(TcxCustomTextEdit* e) { return {e->SelStart(), e->SelLength()}; }
  // Reads the text on display, which tests compare with the edit value separately.
  String Text(TcxCustomTextEdit* e) { return VarToStr(e->CurrentDisplayText()); }

  TForm* form_ = nullptr;
  TcxTextEdit* edit_ = nullptr;
  TEdit* other_ = nullptr;
  std::vector<String> errors_;
};

TEST_F(TextEditTest, TypingGoesThroughTheInnerEditIntoTheValue) {
  Focus(edit_);
  EXPECT_TRUE(edit_->Focused());
  // The control reports itself focused while the window focus is really on its inner edit.
  EXPECT_EQ(GetFocus(), edit_->InnerTextEdit()->Handle());
  S().TypeText("héllo");
  EXPECT_EQ(Text(edit_), "héllo");
  EXPECT_EQ(edit_->Text(), "héllo");
  EXPECT_TRUE(edit_->ModifiedFlag());
  // The second argument holds Shift. Two steps left from the end of "héllo" give start 3 and
  // length 2, which would be 4 if the two-byte é counted double.
  S().PressKey(VK_LEFT, true);
  S().PressKey(VK_LEFT, true);
  EXPECT_EQ(Sel(edit_), std::make_pair(3, 2));
  EXPECT_EQ(edit_->SelText(), "lo");
  S().TypeText("p");
  EXPECT_EQ(Text(edit_), "hélp");
  Focus(other_);
  // The value is read after the focus has left the editor.
  EXPECT_EQ(VarToStr(edit_->EditValue()), "hélp");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(TextEditTest, MaxLengthCountsCharactersForTypingAndPaste) {
  edit_->Properties()->SetMaxLength(3);
  Focus(edit_);
  // The backend's beep count runs on, so a count taken beforehand is the base for comparison.
  const int beeps = S().Backend().BeepCount();
  S().TypeText("日本語です");
  EXPECT_EQ(Text(edit_), "日本語");
  EXPECT_GT(S().Backend().BeepCount(), beeps);
  // A pasted text follows the same composition: cut to three characters.
  edit_->SelectRange(1, 1);
  // The paste replaces the middle character. The first character and "ab" already fill the three
  // places, so the rest of the clipboard and the old last character fall away and the caret ends
  // at 3.
  S().Backend().SetClipboardText("ab\ncd");
  S().PressKey('V', false, true);
  EXPECT_EQ(Text(edit_), "日ab");
  EXPECT_EQ(Sel(edit_), std::make_pair(3, 0));
}

// The new text is the part before the selection, the insertion and the part after it, cut at
// MaxLength. "abcde" with "xy" at 2 becomes "abxycde", then "abxyc" with the caret at 4. At 5 the
// inserted "x" itself is cut off and the caret stays at 5, still a success. Only a start beyond
// the limit, 6 against 5, is refused.
TEST_F(TextEditTest, ComposeInsertedTextKeepsTheInsertionUnderMaxLength) {
  edit_->Properties()->SetMaxLength(5);
  Focus(edit_);
  struct Case {
    const char* Text;
    Integer Start, Length;
    const char* Insert;
    bool Result;
    const char* NewText;
    Integer Caret;
  };
  // The literals with invalid bytes are split before "cd" and "bc" because a hex escape would
  // otherwise take those letters as further digits.
  const Case cases[] = {
      {"abcde", 2, 0, "xy", true, "abxyc", 4},  {"abcde", 0, 3, "xyz", true, "xyzde", 3},
      {"ab", 1, 0, "日本", true, "a日本b", 3},     {"abcde", 5, 0, "x", true, "abcde", 5},
      {"abcdefg", 6, 0, "x", false, "", 0},
      // Each invalid UTF-8 byte counts as one character.
      {"a\xff\xfe" "cd", 3, 0, "b", true, "a\xff\xfe" "bc", 4},   {"a\xff", 1, 1, "\xfe\xfd", true, "a\xfe\xfd", 3},
  };
  for (const Case& c : cases) {
    // Written straight into the inner edit, because one case needs seven characters, more than the
    // limit of five.
    edit_->InnerTextEdit()->SetText(c.Text);
    edit_->SelectRange(c.Start, c.Length);
    String result;
    Integer caret = 0;
    // The user-change flag is held just around the call and dropped before the next case writes
    // its text.
    edit_->SetUserChange(true);
    EXPECT_EQ(edit_->ComposeInsertedText(c.Insert, result, caret), c.Result) << c.Text << " " << c.Insert;
    edit_->SetUserChange(false);
    EXPECT_EQ(result, c.NewText) << c.Text << " " << c.Insert;
    // A refusal leaves an empty result and gives no caret worth comparing.
    if (c.Result) {
      EXPECT_EQ(caret, c.Caret) << c.Text << " " << c.Insert;
    }
  }
  edit_->InnerTextEdit()->SetText("abcde");
  edit_->SelectRange(2, 0);
  // The same composition, this time applied to the control: text and caret match the first case.
  edit_->ReplaceSelection("xy");
  EXPECT_EQ(Text(edit_), "abxyc");
  EXPECT_EQ(Sel(edit_), std::make_pair(4, 0));
}

TEST_F(TextEditTest, RefusedChangesLeaveTextCaretAndSelection) {
  edit_->Properties()->LookupItems()->Add("x");  // lookup items must not disturb a free text
  Focus(edit_);
  S().TypeText("hello");
  edit_->SelectRange(1, 2);
  S().Backend().SetClipboardText("ZZ");
  bool allow = false;
  // Typing "hello" has set the flag; it is cleared so that the refused steps start from an
  // unmodified editor.
  edit_->SetModifiedFlag(false);
  // The handler holds allow by reference, so changing the variable later turns the same handler
  // from refusing to permitting.
  edit_->OnEditing = [&](TObject*, bool& can) { can = allow; };
  // Paste, cut, Delete, a typed character and Backspace are five separate ways to change the text,
  // and each must ask first. The selection is compared after all five, so a step that merely
  // collapsed it would show too.
  S().PressKey('V', false, true);
  S().PressKey('X', false, true);
  S().PressKey(VK_DELETE);
  S().TypeText("q");
  S().PressKey(VK_BACK);
  EXPECT_EQ(Text(edit_), "hello");
  EXPECT_EQ(Sel(edit_), std::make_pair(1, 2));
  allow = true;
  // With permission given, the same key cuts "el" from positions 1 and 2 and leaves "hlo".
  S().PressKey('X', false, true);
  EXPECT_EQ(Text(edit_), "hlo");
  EXPECT_EQ(S().Backend().ClipboardText(), "el");
  edit_->Properties()->SetReadOnly(true);
  // The cut has put "el" on the clipboard, so it is filled again. OnEditing still permits changes,
  // which leaves the read-only setting as the one thing that refuses them.
  S().Backend().SetClipboardText("ZZ");
  S().PressKey('V', false, true);
  S().TypeText("w");
  EXPECT_EQ(Text(edit_), "hlo");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(TextEditTest, KeysReachTheEditorAndTheTrailingKeyEvent) {
  std::vector<Word> trailing;
  Focus(edit_);
  S().TypeText("ab");
  // Connected after the typing, so that "a" and "b" are not recorded.
  edit_->OnAfterKeyDown = [&](TObject*, Word& key, TShiftState) { trailing.push_back(key); };
  S().PressKey(VK_RIGHT);  // at the end: changes nothing
  S().PressKey(VK_LEFT);   // moves the caret
  S().PressKey(VK_UP);     // a navigation key of the editor
  // Left is missing because the inner edit used it to move the caret; the trailing event follows
  // keys that the inner edit had no use for.
  EXPECT_EQ(trailing, (std::vector<Word>{VK_RIGHT, VK_UP}));
  S().PressKey(VK_TAB);  // never inserted
  EXPECT_EQ(Text(edit_).find('\t'), String::npos);
  // The focus is set again after Tab, so that Return goes to this editor.
  Focus(edit_);
  const int beeps = S().Backend().BeepCount();
  edit_->SetBeepOnEnter(false);
  S().PressKey(VK_RETURN);
  EXPECT_EQ(S().Backend().BeepCount(), beeps);
  edit_->SetBeepOnEnter(true);
  S().PressKey(VK_RETURN);
  EXPECT_EQ(S().Backend().BeepCount(), beeps + 1);
}

TEST_F(TextEditTest, WindowTextMessages) {
  edit_->SetText("abcdef");
  char buffer[8] = "zzzzzzz";
  struct Case {
    WPARAM Size;
    NativeInt Result;
    const char* Text;
  };
  // Size counts the closing zero, the result does not: size 4 copies "abc" and returns 3, size 1
  // writes just the zero, and size 0 leaves the buffer untouched.
  const Case cases[] = {{4, 3, "abc"}, {1, 0, ""}, {0, 0, "zzzzzzz"}, {8, 6, "abcdef"}};
  for (const Case& c : cases) {
    // The last byte keeps its zero, so the buffer still ends as a string when nothing is written.
    std::fill(buffer, buffer + 7, 'z');
    EXPECT_EQ(SendMessage(edit_->Handle(), WM_GETTEXT, c.Size, reinterpret_cast<LPARAM>(buffer)), c.Result);
    EXPECT_EQ(String(buffer), c.Text) << c.Size;
  }
  edit_->SetText("añb");
  // Lengths are in bytes here. Size 3 leaves room for two, "a" takes one and "ñ" needs two, so the
  // copy stops before it instead of splitting it; the whole text has four bytes.
  EXPECT_EQ(SendMessage(edit_->Handle(), WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 1);  // "ñ" does not fit
  EXPECT_EQ(SendMessage(edit_->Handle(), WM_GETTEXTLENGTH, 0, 0), 4);
  EXPECT_EQ(SendMessage(edit_->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("new")), 1);
  EXPECT_EQ(Text(edit_), "new");
  EXPECT_EQ(VarToStr(edit_->EditValue()), "new");
}

TEST_F(TextEditTest, IncrementalSearchCompletesAndBackspaceGoesBack) {
  edit_->Properties()->LookupItems()->Add("Apple");
  edit_->Properties()->LookupItems()->Add("Banana");
  Focus(edit_);
  S().TypeText("b");
  EXPECT_EQ(Text(edit_), "Banana");
  // The typed character is position 0 and the completed tail "anana" is selected, so the next
  // character typed would replace it.
  EXPECT_EQ(Sel(edit_), std::make_pair(1, 5));
  EXPECT_TRUE(edit_->FindSelection());
  S().PressKey(VK_BACK);
  // Backspace drops the completed tail and the typed character together, not the selection alone.
  EXPECT_EQ(Text(edit_), "");
  EXPECT_FALSE(edit_->FindSelection());
  // In the middle of a text nothing is completed.
  S().TypeText("xa");
  S().PressKey(VK_LEFT);
  S().TypeText("b");
  EXPECT_EQ(Text(edit_), "xba");
}

TEST_F(TextEditTest, ListOnlyStyleSearchesAndNavigatesWithoutCycling) {
  auto* list = new TListTextEdit(form_);
  list->SetBounds(10, 50, 150, 21);
  list->SetParent(form_);
  for (const char* item : {"Apple", "Avocado", "Banana"}) list->ListProperties()->LookupItems()->Add(item);
  Focus(list);
  S().TypeText("a");
  EXPECT_EQ(Text(list), "Apple");
  // The search goes on from what was typed before, so "v" looks for "av" and moves from Apple to
  // Avocado.
  S().TypeText("v");
  EXPECT_EQ(Text(list), "Avocado");
  S().TypeText("x");
  // No item starts with "avx", so the item found last stays.
  EXPECT_EQ(Text(list), "Avocado");
  S().PressKey(VK_DOWN);
  EXPECT_EQ(Text(list), "Banana");
  EXPECT_TRUE(list->ChangedSinceEnter());
  S().PressKey(VK_DOWN);  // the last item stays
  EXPECT_EQ(Text(list), "Banana");
  EXPECT_EQ(list->ItemIndex(), 2);
  S().Wheel(list->Handle(), POINT{5, 5}, 120);  // a positive delta goes back
  EXPECT_EQ(Text(list), "Avocado");
  // Choosing by index sets the edit value as well as the text shown.
  list->SetItemIndex(0);
  EXPECT_EQ(VarToStr(list->EditValue()), "Apple");
}

}  // namespace

namespace {

// ---- lookup data ------------------------------------------------------------------------------------

class LookupDataTest : public TextEditTest {
 protected:
  // Replaces the edit's lookup items and returns the lookup data that searches them. The pointer
  // belongs to the edit.
  TcxCustomTextEditLookupData* Data(std::initializer_list<const char*> items) {
    edit_->Properties()->LookupItems()->Clear();
    for (const char* item : items) edit_->Properties()->LookupItems()->Add(item);
    return edit_->LookupData();
  }
};

TEST_F(LookupDataTest, PrefixAndExactSearchPerEditingStyle) {
  TcxCustomTextEditLookupData* data = Data({"apple", "Apricot", "banana"});
  // A hit takes the item's own spelling and returns the rest as the tail: "AP" after index 0 gives
  // "Ap" and "ricot". With Next the search starts behind the current item and does not wrap, so
  // "ap" after index 1 finds nothing. An empty text matches no item, and every miss leaves the key
  // at -1.
  struct Case {
    const char* Text;
    bool Next;
    Integer From;  // the item index before the search
    bool Found;
    const char* NewText;
    const char* Tail;
    Integer Key;
  };
  const Case cases[] = {
      {"ap", false, -1, true, "ap", "ple", 0},      {"AP", true, 0, true, "Ap", "ricot", 1},
      {"ap", true, 1, false, "ap", "", -1},         {"", false, -1, false, "", "", -1},
      {"BAN", false, -1, true, "ban", "ana", 2},     {"x", false, -1, false, "x", "", -1},
  };
  for (const Case& c : cases) {
    // Next searches onward from this index, so it is set anew for each case.
    data->SetCurrentKeyIndex(c.From);
    String text = c.Text, tail;
    EXPECT_EQ(data->FindPrefix(text, tail, c.Next), c.Found) << c.Text;
    EXPECT_EQ(text, c.NewText) << c.Text;
    EXPECT_EQ(tail, c.Tail) << c.Text;
    EXPECT_EQ(data->CurrentKey(), c.Key) << c.Text;
  }
  // The most-recently-used kind searches exactly.
  edit_->Properties()->SetIsMRUList(true);
  // The tail starts as "x" to show that an exact hit clears it. Case is still ignored, but "app"
  // no longer finds "apple" and resets the key.
  String text = "APPLE", tail = "x";
  EXPECT_TRUE(data->SearchItems(text, tail, true, false));
  EXPECT_EQ(tail, "");
  EXPECT_EQ(data->CurrentKey(), 0);
  text = "app";
  EXPECT_FALSE(data->SearchItems(text, tail, true, false));
  EXPECT_EQ(data->CurrentKey(), -1);
  EXPECT_TRUE(data->IsItemText("BANANA"));
  // A key beyond the three items gives an empty text.
  EXPECT_EQ(data->ItemTextForKey(Variant(7)), "");
}

TEST_F(LookupDataTest, MoveItemWithAndWithoutCycling) {
  std::vector<String> items;
  for (int i = 0; i < 20; ++i) items.push_back(IntToStr(i));
  edit_->Properties()->LookupItems()->Clear();
  for (const String& item : items) edit_->Properties()->LookupItems()->Add(item);
  TcxCustomTextEditLookupData* data = edit_->LookupData();
  // A page moves by seven items, 10 up to 3, and stops at the ends, 15 down to 19. With Cycle the
  // move wraps only when it starts at an end, 19 to 0 or 0 to 19. From -1, no item, Next goes to 0
  // and page down to 7, while page up stays at -1.
  struct Case {
    Integer From;
    Integer Direction;
    bool Cycle;
    Integer To;
  };
  const Case cases[] = {
      {5, lmFirst, false, 0},      {5, lmLast, false, 19},      {19, lmNext, false, 19},
      {19, lmNext, true, 0},       {0, lmPrevious, false, 0},   {0, lmPrevious, true, 19},
      {-1, lmPageDown, false, 7},  {15, lmPageDown, false, 19}, {19, lmPageDown, true, 0},
      {3, lmPageUp, false, 0},     {10, lmPageUp, false, 3},    {0, lmPageUp, true, 19},
      {-1, lmPageUp, false, -1},   {-1, lmNext, false, 0},
  };
  for (const Case& c : cases) {
    data->SetCurrentKeyIndex(c.From);
    data->MoveItem(c.Direction, c.Cycle);
    EXPECT_EQ(data->CurrentKey(), c.To) << c.From << " " << c.Direction << " " << c.Cycle;
  }
}

TEST_F(LookupDataTest, SelectItemEventFromWritingTheKeyAndCommitting) {
  TcxCustomTextEditLookupData* data = Data({"one", "two"});
  int selected = 0;
  data->SetSelectItemEvent([&](TObject*) { ++selected; });
  // Selected is the running total of events, not the number fired by the step.
  struct Step {
    const char* Text;
    Integer Key;
    int Selected;
  };
  // A moved key fires; the same key fires only when the edit shows another text.
  const Step steps[] = {{"", 1, 1}, {"", 0, 2}, {"one", 0, 2}, {"other", 0, 3}};
  for (const Step& s : steps) {
    edit_->InnerTextEdit()->SetText(s.Text);
    data->WriteCurrentKey(Variant(s.Key));
    EXPECT_EQ(selected, s.Selected) << s.Text << " " << s.Key;
    // The lookup text change must be over by the time the write returns.
    EXPECT_FALSE(edit_->LookupTextChange());
  }
  // Committing the highlighted item takes it even when the key does not move.
  edit_->InnerTextEdit()->SetText("one");
  data->CommitListItem();
  EXPECT_EQ(selected, 4);
}

// ---- in place and form text -------------------------------------------------------------------------

TEST_F(TextEditTest, InPlaceActivationTypesTheKeyOnceAndPlacesTheCaret) {
  auto* host = new TPanel(form_);
  host->SetBounds(10, 80, 300, 60);
  host->SetParent(form_);
  // CreateInplace returns the base editor type; the cast holds because the class passed in is
  // TcxTextEdit.
  auto* edit = static_cast<TcxTextEdit*>(TcxCustomEdit::CreateInplace(TcxTextEdit::StaticClass(), form_));
  edit->SetParent(host);
  edit->SetBounds(5, 5, 200, 20);
  edit->WriteEditValue(Variant(String("abc")));
  std::vector<Word> posted;
  edit->OnAfterKeyDown = [&](TObject*, Word& key, TShiftState) { posted.push_back(key); };
  TcxCustomEditData* data = nullptr;
  edit->ActivateByKey(U'x', data);
  // Runs the waiting messages before the text is read.
  Pump();
  EXPECT_EQ(Text(edit), "x");  // the whole text was selected, the key typed once
  EXPECT_EQ(GetFocus(), edit->InnerTextEdit()->Handle());
  EXPECT_TRUE(edit->ModifiedFlag());
  // In place the inner edit claims all keys and Tab, so they come to it and not to the form's
  // dialog handling. The standalone editor further down must not claim them.
  EXPECT_EQ(SendMessage(edit->InnerTextEdit()->Handle(), WM_GETDLGCODE, 0, 0) & (DLGC_WANTALLKEYS | DLGC_WANTTAB),
            DLGC_WANTALLKEYS | DLGC_WANTTAB);
  S().PressKey(VK_RETURN);  // swallowed in place: reaches the host, never the edit window
  EXPECT_EQ(Text(edit), "x");
  // Leaving in-place editing posts the typed text into the edit value.
  EXPECT_TRUE(edit->DeactivateInPlace());
  EXPECT_EQ(VarToStr(edit->EditValue()), "x");

  // By the mouse: the press lands on the text at the point.
  edit->WriteEditValue(Variant(String("hello")));
  const HWND inner = edit->InnerTextEdit()->Handle();
  // EM_POSFROMCHAR answers in the inner edit's coordinates. Adding its Left gives a position
  // within the editor, and adding the editor's Left on the next line gives one within the host
  // panel, which ActivateByMouse expects.
  const Integer x = GET_X_LPARAM(SendMessage(inner, EM_POSFROMCHAR, 2, 0)) + edit->InnerTextEdit()->Left();
  edit->ActivateByMouse(TShiftState{ssLeft}, edit->Left() + x, edit->Top() + 5, data);
  Pump();
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelLength(), 0);
  // Freed inside the test, while the list that its key handler captures by reference still exists.
  edit->Free();
}

TEST_F(TextEditTest, StandaloneAndDroppedDownDialogCodes) {
  Focus(edit_);
  const LRESULT code = SendMessage(edit_->InnerTextEdit()->Handle(), WM_GETDLGCODE, 0, 0);
  EXPECT_EQ(code & DLGC_WANTCHARS, DLGC_WANTCHARS);
  // Tab and Return are left to the form, so they can move the focus or press its default button.
  EXPECT_EQ(code & (DLGC_WANTALLKEYS | DLGC_WANTTAB), 0);
}

class TExitForm : public TForm {
  KORVAN_CLASS(TExitForm, TForm)

 public:
  explicit TExitForm(TComponent* owner) : TForm(owner) {
    // Publishing ties the names in the form text to this object: the reader stores the control it
    // creates in Edit1 and resolves the OnExit line to the handler.
    PublishField("Edit1", &Edit1);
    PublishMethod("Edit1Exit", TNotifyEvent([this](TObject* sender) {
                    exits.push_back(static_cast<TcxTextEdit*>(sender)->Text());
                  }));
  }
  TcxTextEdit* Edit1 = nullptr;
  // One entry for each exit, holding the text as the handler saw it.
  std::vector<String> exits;
};

}  // namespace

KORVAN_IMPLEMENT_CLASS(TExitForm)

namespace {

TEST_F(TextEditTest, ReadFromFormTextWithOnExit) {
  auto* f = new TExitForm(Application);
  f->ReadFormText("object ExitForm: TExitForm\n"
                           "  Left = 0\n"
                           "  Top = 0\n"
                           "  Width = 300\n"
                           "  Height = 200\n"
                           "  object Edit1: TcxTextEdit\n"
                           "    Left = 8\n"
                           "    Top = 8\n"
                           "    Properties.MaxLength = 4\n"
                           "    Properties.CharCase = ecUpperCase\n"
                           "    TabOrder = 0\n"
                           "    Text = 'ab'\n"
                           "    OnExit = Edit1Exit\n"
                           "  end\n"
                           "end\n");
  // Asserted, since the lines below use the pointer.
  ASSERT_NE(f->Edit1, nullptr);
  // The form text says 'ab'; the character case set in the properties has already been applied.
  EXPECT_EQ(f->Edit1->Text(), "AB");
  f->Show();
  f->Edit1->SetFocus();
  Pump();
  // Four characters are exactly the limit from the form text, so all of them fit once "AB" is
  // replaced.
  S().TypeText("cdef");
  EXPECT_EQ(f->Edit1->Text(), "CDEF");  // focusing selected the whole text
  auto* other = new TEdit(f);
  other->SetParent(f);
  other->SetFocus();
  Pump();
  // One exit, and the handler already saw the finished text.
  EXPECT_EQ(f->exits, std::vector<String>{"CDEF"});
  // TearDown frees only form_, so this form is released here.
  f->Free();
}

}  // namespace

namespace {

// ---- where the text is painted ----------------------------------------------------------------------

using testing_support::InkBox;

TEST_F(TextEditTest, FocusedAndUnfocusedTextLandOnTheSamePixels) {
  form_->SetBounds(100, 100, 420, 260);
  const TAlignment alignments[] = {taLeftJustify, taRightJustify, taCenter};
  std::vector<TcxTextEdit*> edits;
  Integer top = 40;
  for (TAlignment alignment : alignments) {
    auto* e = new TcxTextEdit(form_);
    e->SetBounds(10, top, 180, 21);
    e->SetParent(form_);
    e->Properties()->Alignment()->SetHorz(alignment);
    // Turned off so that the right-aligned and centred texts keep their place during editing;
    // otherwise the two measurements could not agree.
    e->Properties()->SetUseLeftAlignmentOnEditing(false);
    // Selecting the text on focus would add a highlight to the measured area.
    e->Properties()->SetAutoSelect(false);
    e->SetText("Wg ink 123");
    edits.push_back(e);
    top += 30;
  }
  // The list style's text is painted by the view info, focused or not (the sheet shows it).
  auto* list = new TListTextEdit(form_);
  list->SetBounds(10, top, 180, 21);
  list->SetParent(form_);
  list->ListProperties()->LookupItems()->Add("Wg ink 123");
  list->SetText("Wg ink 123");
  Pump();
  S().Snapshot(form_->Handle(), "editors_text_edit_unfocused.png", true);
  for (TcxTextEdit* e : edits) {
    // Two pixels are left out on each side to keep the border from counting as ink.
    const TRect area(e->Left() + 2, e->Top() + 2, e->Left() + e->Width() - 2, e->Top() + e->Height() - 2);
    // The focus goes elsewhere first, so this measurement is of the text painted without the inner
    // edit in use.
    Focus(other_);
    const TRect unfocused = InkBox(form_->Handle(), area);
    Focus(e);
    // A visible caret would count as ink and widen the box.
    HideCaret(e->InnerTextEdit()->Handle());
    Pump();
    const TRect focused = InkBox(form_->Handle(), area);
    // Indexed by the alignment's value, so the order must follow the enumeration: left, right,
    // centre.
    const char* names[] = {"left", "right", "centre"};
    const char* name = names[e->Properties()->Alignment()->Horz()];
    // Two empty boxes would compare equal, so the text must have been painted at all.
    EXPECT_FALSE(unfocused.IsEmpty()) << name;
    EXPECT_EQ(focused, unfocused) << name;
    // Confirms that the focused measurement was taken with the inner edit's window on screen.
    EXPECT_EQ(IsWindowVisible(e->InnerTextEdit()->Handle()), TRUE);
  }
  Focus(edits[1]);
  S().Snapshot(form_->Handle(), "editors_text_edit_focused_right.png", true);
}

}  // namespace

namespace {

TEST_F(TextEditTest, ThousandSeparatorsStayWhileTypingAndALocaleChangeReshowsTheValue) {
  const TFormatSettings saved = FormatSettings;
  FormatSettings.ThousandSeparator = ',';
  FormatSettings.DecimalSeparator = '.';
  // The settings are written first, then the controller is refreshed to take them up.
  GlobalFormatController()->Refresh();
  auto* number = new TNumberTextEdit(form_);
  number->SetBounds(10, 50, 150, 21);
  number->SetParent(form_);
  Focus(number);
  S().TypeText("12345");
  EXPECT_EQ(Text(number), "12,345");
  // The caret counts the inserted comma too, hence 6 for five digits.
  EXPECT_EQ(number->SelStart(), 6);
  number->SelectRange(1, 0);
  S().TypeText("9");
  // A 9 behind the first digit turns 12345 into 192345. The separator moves one digit on, and the
  // caret stays right behind the 9.
  EXPECT_EQ(Text(number), "192,345");
  EXPECT_EQ(number->SelStart(), 2);

  // The value shown again after the locale changes.
  edit_->WriteEditValue(Variant(1.5));
  EXPECT_EQ(Text(edit_), "1.5");
  FormatSettings.DecimalSeparator = ',';
  // "intl" is the section name Windows sends with this message when regional settings change. The
  // value 1.5 is not written again, only its text is formed anew.
  BroadcastSystemChange(WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("intl"));
  Pump();
  EXPECT_EQ(Text(edit_), "1,5");
  FormatSettings = saved;
  // The restored settings need a refresh as well, or the controller would keep this test's
  // separators.
  GlobalFormatController()->Refresh();
}

TEST_F(TextEditTest, AnInputMethodCharacterIsOneWholeCharacter) {
  edit_->Properties()->LookupItems()->Add("日本");
  Focus(edit_);
  // The message carries the whole code point in its first parameter.
  PostMessage(edit_->InnerTextEdit()->Handle(), WM_IME_CHAR, WPARAM(U'日'), 0);
  Pump();
  EXPECT_EQ(Text(edit_), "日本");
  // One character was typed and the lookup item supplied the second, which is selected like any
  // completed tail.
  EXPECT_EQ(Sel(edit_), std::make_pair(1, 1));
  // Nothing may be left waiting for a second half of the character.
  EXPECT_EQ(edit_->QueryInnerTextEdit()->GetPendingImeByte(), 0);
  EXPECT_EQ(edit_->InnerTextEdit()->ImeState(), 0);
}

// The input method an editor asks for is stored in form text as published, and the control
// and its inner edit take it from the properties.
TEST_F(TextEditTest, InputMethodSettingsAreStoredAndReachTheControl) {
  EXPECT_EQ(edit_->ImeMode(), imDontCare);
  edit_->Properties()->SetImeMode(imHira);
  edit_->Properties()->SetImeName("Japanese");
  EXPECT_EQ(edit_->ImeMode(), imHira);
  EXPECT_EQ(edit_->ImeName(), "Japanese");
  // The setting was made on the properties alone; the inner edit has to report it too.
  EXPECT_EQ(edit_->QueryInnerTextEdit()->GetImeMode(), imHira);
  EXPECT_EQ(edit_->QueryInnerTextEdit()->GetImeName(), "Japanese");
  edit_->SetName("Edit1");
  const String text = WriteComponentToText(edit_);
  for (const char* line : {"Properties.ImeMode = imHira", "Properties.ImeName = 'Japanese'", "ImeMode = imHira"})
    EXPECT_NE(text.find(line), String::npos) << line << "\n" << text;
  auto* copy = new TcxTextEdit(form_);
  copy->SetParent(form_);
  // Reads the settings into a fresh editor, which shows that the stored form works in both
  // directions.
  ReadComponentFromText(copy,
                        "object Edit2: TcxTextEdit\n"
                        "  Properties.ImeMode = imHira\n"
                        "  Properties.ImeName = 'Japanese'\n"
                        "end\n");
  EXPECT_EQ(copy->Properties()->ImeMode(), imHira);
  EXPECT_EQ(copy->Properties()->ImeName(), "Japanese");
  EXPECT_EQ(copy->ImeMode(), imHira);
  // Copying properties copies them.
  TcxTextEditProperties other(nullptr);
  other.Assign(edit_->Properties());
  EXPECT_EQ(other.ImeMode(), imHira);
  EXPECT_EQ(other.ImeName(), "Japanese");
}

// Text composed by an input method is typed when it is committed, as whole characters; the
// composition messages reach the inner edit in order, and a read-only editor takes none of it.
TEST_F(TextEditTest, ComposedInputMethodTextIsTypedWhenCommitted) {
  struct Case {
    const char* name;
    bool readOnly;
    String expected;
    // Zero for the read-only editor: the committed text is not even sent to it as characters.
    int imeChars;  // the characters the committed text is typed as
  };
  for (const Case& c : {Case{"editable", false, "日本語", 3}, Case{"read-only", true, "", 0}}) {
    edit_->Properties()->SetReadOnly(c.readOnly);
    // Empties the editor so that no text from the previous case remains.
    edit_->SetEditValue(Variant(String()));
    Focus(edit_);
    std::vector<UINT> seen;
    String composing;
    int imeChars = 0;
    // Stands in front of the inner edit's window procedure, notes the messages and hands each one
    // on. Without the last call the edit would receive none of them.
    edit_->InnerTextEdit()->WindowProc = [&, inner = edit_->InnerTextEdit()](TMessage& m) {
      // The start, end and composition messages have adjacent numbers, with the end in the middle,
      // so this range covers all three.
      if (m.Msg >= WM_IME_STARTCOMPOSITION && m.Msg <= WM_IME_COMPOSITION) seen.push_back(m.Msg);
      imeChars += m.Msg == WM_IME_CHAR;
      // The composing text is read only when the message announces one, so the commit does not
      // overwrite the last value noted.
      if (m.Msg == WM_IME_COMPOSITION && (m.LParam & GCS_COMPSTR)) composing = ImmGetCompositionString(GCS_COMPSTR);
      inner->WndProc(m);
    };
    InputComposition("にほんご");
    InputComposition("日本語");
    Pump();
    EXPECT_EQ(composing, "日本語") << c.name;
    EXPECT_EQ(Text(edit_), "") << c.name;  // nothing is typed while composing
    InputText("日本語");
    Pump();
    EXPECT_EQ(Text(edit_), c.expected) << c.name;
    EXPECT_EQ(imeChars, c.imeChars) << c.name;
    // The first two composition messages belong to the two composing steps, the third comes with
    // the commit. A read-only editor sees the same sequence.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                                       WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}))
        << c.name;
    // The hook captures variables of this loop pass by reference, so it must be gone before they
    // are.
    edit_->InnerTextEdit()->WindowProc = nullptr;
  }
  // A composition dropped by the input method types nothing.
  edit_->Properties()->SetReadOnly(false);
  InputComposition("か");
  InputComposition("");
  Pump();
  EXPECT_EQ(Text(edit_), "");
}

TEST_F(TextEditTest, PointOverListUsesTheListsClientRectangle) {
  auto* listed = new TListedTextEdit(form_);
  listed->SetBounds(10, 50, 150, 21);
  listed->SetParent(form_);
  listed->TextProperties()->LookupItems()->Add("one");
  IcxTextEditLookupData* data = listed->QueryLookupData();
  data->CreateListIn(form_);
  ASSERT_NE(data->GetListControl(), nullptr);
  // The rectangle is in the form's client coordinates: the point (205, 95) tested below lies five
  // pixels above its top edge.
  data->PlaceList(TRect(200, 100, 300, 180));
  // The window must exist before its points are converted to the screen.
  data->GetListControl()->HandleNeeded();
  TWinControl* list = data->GetListControl();
  EXPECT_TRUE(data->PointOverList(list->ClientToScreen(TPoint(5, 5))));
  EXPECT_FALSE(data->PointOverList(form_->ClientToScreen(TPoint(205, 95))));
  // Three pixels left of the client area is already outside, though the height would fit.
  EXPECT_FALSE(data->PointOverList(list->ClientToScreen(TPoint(-3, 5))));
}

}  // namespace
