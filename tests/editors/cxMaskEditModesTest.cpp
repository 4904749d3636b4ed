// The mask modes, driven through a scripted edit: a small model of the platform's edit control
// (text, anchor and caret, its own processing of Left, Right, Home, End, Delete, Backspace and
// typed characters with the Shift anchor) that routes keys through the mode as the mask edit
// does, and reports every selection change it did not make through a guarded setter back to the
// mode. Scripts of keys give the expected text with the selection shown as [..] or the caret
// as |, and the number of beeps.
#include "editors/cxMaskEditModes.h"

#include <random>
#include <sstream>

#include "editors/cxRegExpr.h"
#include "editors/cxStandardMask.h"
#include "tests/editors/EditorsTestSupport.h"
#include "user/WinUser.h"

using namespace korvan;

using editors_test::TLocaleFixture;

namespace {

// Plays both the edit and its properties, so that a mask mode can run without a window. A key goes
// to the mode first, and the mode's result says whether it also reaches NativeKey or NativeChar,
// which change text, anchor and caret and then call Changed. Changed makes the mode look at the
// selection again; the guarded setters skip that call, so a mode can correct the selection without
// being called back. Start creates the mode and has to run before any key. Run turns a script into
// these calls, and Show renders the result for comparison.
class TScriptedEdit : public IcxMaskModeEdit, public IcxMaskModeProperties {
 public:
  // Properties.
  bool beepOnError = true, caseInsensitive = true, ignoreMaskBlank = false;
  TEditCharCase charCase = ecNormal;
  bool BeepOnError() const override { return beepOnError; }
  bool CaseInsensitive() const override { return caseInsensitive; }
  TEditCharCase CharCase() const override { return charCase; }
  bool IgnoreMaskBlank() const override { return ignoreMaskBlank; }

  TOwnedPtr<TcxMaskEditCustomMode> mode;
  // Held as UTF-32 so that one element is one character and positions need no conversion; Text()
  // converts for the mode.
  std::u32string text;
  // The anchor stays where a selection began and the caret is the end that moves, so the caret may
  // be the smaller one. "@3-1" gives anchor 3 and caret 1, hence SelStart 1 and SelLength 2.
  Integer anchor = 0, caret = 0;
  // Read by the native key processing and cleared when KeyDown ends.
  bool shiftDown = false;
  // The Shift state as the mode sees it. The mode may change it through SetShiftFlag without
  // affecting shiftDown, and it stays set until the next KeyDown or SetShiftFlag.
  bool shiftFlag = false;
  Integer beeps = 0;
  char32_t refusedChar = 0;  // ValidateMaskChar clears this character

  // May be called again on the same edit: it replaces the mode, so a pointer taken from the
  // earlier one must not be used afterwards.
  void Start(TcxEditMaskKind kind, const String& mask, const String& display = String()) {
    mode = CreateMaskEditMode(kind, this, nullptr);
    mode->SetModeMask(mask);
    Display(display.empty() ? mode->EmptyEditValueText() : display);
  }

  // The edit's display of a value: formatted by the mode, then the mode's text synchronised.
  void Display(const String& value) {
    // The mode formats before it is told the text, so it receives what the edit really shows:
    // "1234" under 00/00 is passed on as "12/34".
    text = ToMaskChars(mode->FormatText(value, true));
    anchor = caret = 0;
    mode->SetModeText(Text());
  }

  // IcxMaskModeEdit.
  bool InnerEditAvailable() const override { return true; }
  bool HandleAllocated() const override { return true; }
  // The interface asks for a mutable pointer from a const method, and this object is its own
  // properties.
  IcxMaskModeProperties* ModeProperties() const override { return const_cast<TScriptedEdit*>(this); }
  String Text() const override { return FromMaskChars(text); }
  Integer SelStart() const override { return std::min(anchor, caret); }
  Integer SelLength() const override { return std::abs(anchor - caret); }
  Integer CaretPos() const override { return caret; }
  void SetSelStart(Integer value) override {
    SetSelStartGuarded(value);
    Changed();
  }
  void SetSelLength(Integer value) override {
    SetSelLengthGuarded(value);
    Changed();
  }
  // Collapses the selection, so a caller that wants a range sets the start first and the length
  // second.
  void SetSelStartGuarded(Integer value) override { anchor = caret = Clamp(value); }
  // Leaves the caret at the right end, whichever way the selection ran before. A range that would
  // pass the end of the text is cut off there.
  void SetSelLengthGuarded(Integer value) override {
    anchor = SelStart();
    caret = Clamp(anchor + value);
  }
  bool ShiftFlag() const override { return shiftFlag; }
  void SetShiftFlag(bool value) override { shiftFlag = value; }
  // Goes straight to the native processing. Routing it through KeyDown would ask the mode again
  // about a key it is just sending.
  void SendKeyDown(Word key) override { NativeKey(key); }
  void SendChar(char32_t c) override { NativeChar(c); }
  // The inner edit's text written as it stands.
  void SetValidatedDisplayValue(const String& value) override {
    text = ToMaskChars(value);
    anchor = caret = 0;
  }
  void SetInternalEditValue(const String& value) override { Display(value); }
  // A refusal is reported by clearing c, not by the result, which is true in both cases.
  bool ValidateMaskChar(char32_t& c, Integer) override {
    if (c == refusedChar) c = 0;
    return true;
  }
  bool ModifiedAfterEnter() const override { return true; }
  String PreparedDisplayValue() const override { return Text(); }
  void Beep() override { ++beeps; }

  // The mask edit's routing of a key-down and of a character.
  void KeyDown(Word key, bool shift = false) {
    // Both flags are set before the mode is called, since the mode may read ShiftFlag or send keys
    // back that use shiftDown.
    shiftDown = shift;
    shiftFlag = shift;
    // A key the switch does not know stays let through, and NativeKey then ignores it.
    bool through = true;
    switch (key) {
      case VK_LEFT: through = mode->MoveLeft(); break;
      case VK_RIGHT: through = mode->MoveRight(); break;
      case VK_HOME: through = mode->GoToHome(); break;
      case VK_END: through = mode->GoToEnd(); break;
      case VK_DELETE:
        if (!shift) {
          through = mode->DeleteForward();
        } else if (SelLength() == 0) {
          // If the mode lets this through, shiftDown is still set and NativeKey removes the
          // character before the caret, not the one after it.
          through = mode->DeleteBackward();
        } else {
          // The inner edit's Shift+Delete is a cut, which the edit hands to its mode.
          Cut();
          through = false;
        }
        break;
    }
    if (through) NativeKey(key);
    shiftDown = false;
  }
  void KeyPress(char32_t c) {
    // Character 8 is Backspace, which arrives as a character and not as a key-down.
    bool through = c == 8 ? mode->DeleteBackward() : mode->PressChar(c);
    if (through) NativeChar(c);
  }
  // A click: the mode hears of the press, then of the caret the edit put there.
  void Click(Integer position) {
    // The mode is told twice, once before and once after the caret moves, so it can compare the
    // two states.
    mode->NoteMouseAction();
    anchor = caret = Clamp(position);
    Changed();
  }
  // The press collapses the selection at from, which becomes the anchor; only the caret then
  // follows to the target. Dragging backwards therefore selects the same range with the caret on
  // its left.
  void Drag(Integer from, Integer to) {
    Click(from);
    caret = Clamp(to);
    Changed();
  }
  // A cut with a selection: the mode deletes forward, and a key it lets through deletes the
  // selection natively. Without a selection there is nothing to cut (a Backspace let through
  // there would delete the character before the caret).
  void Cut() {
    if (SelLength() > 0 && mode->DeleteForward()) SendChar(8);
  }
  void Paste(const String& clip) {
    Integer length = CharCount(clip);
    // The length is known to the mode from PreparePaste until after FinishPaste and is reset to 0
    // at the end, so that later keys are not taken for part of a paste.
    mode->SetPendingPasteLength(length);
    mode->PreparePaste();
    // Read after PreparePaste, so that a selection the mode adjusts there is the one replaced.
    Integer start = SelStart();
    std::u32string chars = ToMaskChars(clip);
    text.replace(size_t(start), size_t(SelLength()), chars);
    anchor = caret = start;
    text = ToMaskChars(mode->FormatText(Text(), true));
    mode->SetModeText(Text());
    // Counts the pasted characters, not the separators that formatting adds. Pasting "1234" at 0
    // under 00/00 puts the caret at 4, before the last digit of "12/34", and the mode then selects
    // it: "12/3[4]".
    anchor = caret = Clamp(start + length);
    Changed();
    mode->FinishPaste();
    mode->SetPendingPasteLength(0);
  }

  // Tokens separated by blanks: one character is typed; BS, DEL, LEFT, RIGHT, HOME, END (S-
  // for Shift), SP (a blank), @n (click), @n-m (drag), cut, paste:text.
  void Run(const String& script) {
    std::istringstream in(script);
    std::string token;
    while (in >> token) {
      // Needs something after the prefix, so a lone "S-" is not taken as a shifted key.
      bool shift = token.rfind("S-", 0) == 0 && token.size() > 2;
      String key = shift ? token.substr(2) : token;
      if (key == "BS") KeyPress(8);
      else if (key == "SP") KeyPress(' ');
      else if (key == "DEL") KeyDown(VK_DELETE, shift);
      else if (key == "LEFT") KeyDown(VK_LEFT, shift);
      else if (key == "RIGHT") KeyDown(VK_RIGHT, shift);
      else if (key == "HOME") KeyDown(VK_HOME, shift);
      else if (key == "END") KeyDown(VK_END, shift);
      else if (key == "cut") Cut();
      else if (key.rfind("paste:", 0) == 0) Paste(key.substr(6));
      else if (key[0] == '@' && key.size() > 1) {
        // For "@1-4" the dash is at 2, so the two numbers are "1" and "4". Without a dash the
        // token is a click.
        size_t dash = key.find('-');
        if (dash == String::npos) Click(std::stoi(key.substr(1)));
        else Drag(std::stoi(key.substr(1, dash - 1)), std::stoi(key.substr(dash + 1)));
      } else {
        size_t offset = 0;
        // Types only the first character of the token, which is why scripts write "1 2" and not
        // "12". Decoding from UTF-8 keeps a character of several bytes whole.
        KeyPress(DecodeUtf8(token, offset));
      }
    }
  }

  // The text with the selection in brackets, or the caret as a bar.
  String Show() const {
    std::u32string shown = text;
    if (SelLength() == 0) {
      shown.insert(size_t(caret), 1, U'|');
    } else {
      // The closing bracket goes in first; inserting the opening one first would shift the
      // position of the other.
      shown.insert(size_t(SelStart() + SelLength()), 1, U']');
      shown.insert(size_t(SelStart()), 1, U'[');
    }
    return FromMaskChars(shown);
  }

 private:
  // The size itself is allowed, because the caret may stand behind the last character.
  Integer Clamp(Integer value) const { return std::max(0, std::min(value, Integer(text.size()))); }
  void Changed() { mode->NoteMouseAction(); }
  void Collapse(Integer position) { anchor = caret = Clamp(position); }
  // Without a selection this erases nothing and leaves the caret alone. The start stays valid
  // after the erase because it is the smaller end.
  void DeleteSelection() {
    text.erase(size_t(SelStart()), size_t(SelLength()));
    Collapse(SelStart());
  }
  void NativeKey(Word key) {
    Integer length = Integer(text.size());
    switch (key) {
      case VK_LEFT:
        if (shiftDown) caret = Clamp(caret - 1);
        else Collapse(SelLength() ? SelStart() : caret - 1);
        break;
      case VK_RIGHT:
        if (shiftDown) caret = Clamp(caret + 1);
        else Collapse(SelLength() ? SelStart() + SelLength() : caret + 1);
        break;
      case VK_HOME:
        if (shiftDown) caret = 0;
        else Collapse(0);
        break;
      case VK_END:
        if (shiftDown) caret = length;
        else Collapse(length);
        break;
      case VK_DELETE:
        // Shift+Delete cuts the selection, or without one deletes backwards.
        if (SelLength() == 0 && shiftDown && caret > 0) anchor = caret - 1;
        else if (SelLength() == 0 && !shiftDown && caret < length) caret = caret + 1;
        // The branches above only build a one-character selection where there was none. At the end
        // of the text, or with Shift at its start, none is built and nothing is deleted.
        DeleteSelection();
        break;
      // Returns before Changed, as an unknown key leaves the selection as it was.
      default: return;
    }
    Changed();
  }
  void NativeChar(char32_t c) {
    if (c == 8) {
      if (SelLength() == 0 && caret > 0) anchor = caret - 1;
      DeleteSelection();
    } else {
      DeleteSelection();
      // The caret is already collapsed at the start of the deleted selection, so the character
      // takes its place.
      text.insert(size_t(caret), 1, c);
      Collapse(caret + 1);
    }
    Changed();
  }
};

struct Script {
  const char* start;  // the display text before the script ("" for the empty value)
  const char* keys;
  const char* shown;
  Integer beeps;
};

// Each script gets a fresh edit and mode, so none depends on the one before. EXPECT lets the
// remaining rows run after a failure, and the message names the mask, start text and keys.
void RunScripts(TcxEditMaskKind kind, const String& mask, std::initializer_list<Script> scripts) {
  for (const auto& s : scripts) {
    TScriptedEdit edit;
    edit.Start(kind, mask, s.start);
    edit.Run(s.keys);
    EXPECT_EQ(edit.Show(), s.shown) << mask << ": " << s.start << " / " << s.keys;
    EXPECT_EQ(edit.beeps, s.beeps) << mask << ": " << s.start << " / " << s.keys;
  }
}

class MaskModesTest : public TLocaleFixture {};

TEST_F(MaskModesTest, StandardModeScripts) {
  // The text keeps its length: "@1-4 DEL" on "12/34" blanks the 2 and the 3, leaves the slash and
  // selects the first blank. The caret passes over the slash in both directions, so Backspace at 3
  // clears the 2, and a 9 typed at 2 lands at 3.
  RunScripts(emkStandard, "00/00",
             {
                 {"", "@0", "[_]_/__", 0},
                 {"", "@0 1", "1[_]/__", 0},
                 {"", "@0 1 2", "12/[_]_", 0},
                 {"", "@0 1 2 3 4", "12/34|", 0},
                 {"", "@0 a", "[_]_/__", 0},
                 {"", "@0 1 a x 2", "12/[_]_", 0},
                 {"1234", "@1-4 DEL", "1[_]/_4", 0},
                 {"1234", "@3 BS", "1[_]/34", 0},
                 {"1234", "@4 LEFT", "12/[3]4", 0},
                 {"1234", "@4 LEFT LEFT", "1[2]/34", 0},
                 {"1234", "@1 RIGHT", "12/[3]4", 0},
                 {"1234", "@4 HOME", "[1]2/34", 0},
                 {"1234", "@0 END", "12/34|", 0},
                 {"1234", "@1-4 LEFT", "1[2]/34", 0},
                 {"1234", "@0-3 RIGHT", "1[2]/34", 0},
                 {"1234", "@1-5 RIGHT", "12/34|", 0},
                 {"1234", "@2 9", "12/9[4]", 0},
                 {"1234", "@1-4 9", "19/[_]4", 0},
                 {"", "@0 paste:1234", "12/3[4]", 0},
                 {"", "@0 paste:12", "12/[_]_", 0},
                 {"1234", "@2 S-RIGHT", "12[/3]4", 0},
                 {"1234", "@2 S-END", "12[/34]", 0},
             });
  // The parentheses are fixed text, so Home stops at position 1 and Backspace at 4 clears the 3
  // inside them.
  RunScripts(emkStandard, "(999)",
             {
                 {"", "@0 HOME", "([_]__)", 0},
                 {"", "@0 1 2 3", "(123)|", 0},
                 {"123", "@4 BS", "(12[_])", 0},
             });
  RunScripts(emkStandard, ">LL",
             {
                 {"", "@0 a b", "AB|", 0},
             });
}

TEST_F(MaskModesTest, StandardModeBeepsOnlyWhenTheEditClearsACharacter) {
  TScriptedEdit edit;
  edit.Start(emkStandard, "00");
  edit.refusedChar = '9';
  // The 9 is cleared by the edit and beeps. The a does not fit a digit position and stays silent,
  // and the 1 is accepted.
  edit.Run("@0 9 a 1");
  EXPECT_EQ(edit.Show(), "1[_]");
  EXPECT_EQ(edit.beeps, 1);
  edit.beepOnError = false;
  edit.Run("9");
  EXPECT_EQ(edit.beeps, 1);
}

TEST_F(MaskModesTest, StandardModeValuesAndValidation) {
  TScriptedEdit edit;
  // With the second field 0 the slash is left out of the value: the text "12/34" stands for
  // "1234", and the empty value is four blanks, one for each digit position.
  edit.Start(emkStandard, "00/00;0;_");
  auto* mode = edit.mode.get();
  EXPECT_EQ(mode->EmptyEditValueText(), "    ");
  EXPECT_EQ(mode->FormatText("1234", false), "12/34");
  EXPECT_EQ(mode->EditValueOfText("12/34", true), "1234");
  EXPECT_TRUE(mode->IsTextValid("12/34"));
  EXPECT_FALSE(mode->IsTextValid("__/__"));
  EXPECT_FALSE(mode->IsTextValid("1_/__"));
  edit.ignoreMaskBlank = true;
  // Ignoring blanks accepts a text that is blank throughout, but still not a partly filled one.
  EXPECT_TRUE(mode->IsTextValid("__/__"));
  EXPECT_FALSE(mode->IsTextValid("1_/__"));
  edit.Run("@0");
  EXPECT_TRUE(mode->CaretAtFirst());
  edit.Run("END");
  EXPECT_TRUE(mode->CaretAtLast());

  // A mode without an edit formats for its properties and asks for the empty value later.
  TScriptedEdit properties;
  TcxMaskEditStandardMode bare(nullptr, &properties);
  bare.SetModeMask(">LL");
  EXPECT_EQ(bare.EditValueOfText("ab", true), "AB");
  // The case set in the properties outweighs the ">" of the mask and takes effect without setting
  // the mask again. Mask() still returns ">LL".
  properties.charCase = ecLowerCase;
  EXPECT_EQ(bare.EditValueOfText("ab", true), "ab");
  EXPECT_EQ(bare.Mask(), ">LL");
  EXPECT_EQ(bare.EditValueOfText("ab", true), "ab");
}

TEST_F(MaskModesTest, RegExprModeScripts) {
  // What follows the caret is kept as long as the expression accepts it: "@2 5" turns "1234" into
  // "12534". A refused character beeps and leaves the text unchanged.
  RunScripts(emkRegExpr, "\\d+",
             {
                 {"", "1 2 a", "12|", 1},
                 {"1234", "@2 5", "125|34", 0},
                 {"1234", "@2 5 DEL", "125|4", 0},
                 {"1234", "@2 5 DEL BS", "12|4", 0},
                 {"1234", "@1-3 9", "19|4", 0},
                 {"1234", "@3-1 9", "19|4", 0},
                 {"1234", "@2 LEFT LEFT 7", "7|1234", 0},
                 {"1234", "@0 END 5", "12345|", 0},
                 {"1234", "@4 HOME 0", "0|1234", 0},
                 {"1234", "@1-3 BS", "1|4", 0},
                 {"1234", "@1 paste:99", "199|234", 0},
                 {"1234", "@4 S-LEFT S-LEFT BS", "12|", 0},
             });
  // Text that no longer fits after a deletion is dropped: removing the b of "ab1" leaves "a",
  // since the 1 cannot follow it. Ignoring case, "A B" becomes "ab", the letters as the mask has
  // them. A refused x over a selection leaves the selection in place.
  RunScripts(emkRegExpr, "ab\\d",
             {
                 {"", "a b 1", "ab1|", 0},
                 {"", "A B", "ab|", 0},
                 {"ab1", "@1 DEL", "a|", 0},
                 {"ab1", "@1 9", "a|b1", 1},
                 {"ab1", "@1 BS", "|", 0},
                 {"ab1", "@0-2 x", "[ab]1", 1},
             });
}

TEST_F(MaskModesTest, RegExprModeValidation) {
  TScriptedEdit edit;
  edit.Start(emkRegExpr, "\\d+");
  auto* mode = edit.mode.get();
  EXPECT_TRUE(mode->IsTextValid(""));
  EXPECT_TRUE(mode->IsTextValid("12"));
  EXPECT_FALSE(mode->IsTextValid("12a"));
  edit.Start(emkRegExpr, "\\d\\d");
  EXPECT_FALSE(edit.mode->IsTextValid("1"));
  edit.ignoreMaskBlank = true;
  // With blanks ignored, an unfinished text counts as valid.
  EXPECT_TRUE(edit.mode->IsTextValid("1"));
  // Formatting skips what the expression refuses: the 1 and 2 are kept, the letters dropped, and
  // the 3 no longer fits. The edit value on the next line is not filtered.
  EXPECT_EQ(edit.mode->FormatText("1a2b3", true), "12");
  EXPECT_EQ(edit.mode->EditValueOfText("1a", true), "1a");
}

// Formatting another text through the mode moves its expression: the next key rebuilds the
// head from the edit's text instead of trusting the moved state.
TEST_F(MaskModesTest, RegExprModeRebuildsAfterFormatting) {
  TScriptedEdit edit;
  edit.Start(emkRegExpr, "1a|2b");
  edit.Run("1");
  // After the typed 1 the expression waits for an a; formatting "2" moves it to where it waits for
  // a b. Trusting that state would refuse the a below with a beep.
  EXPECT_EQ(edit.mode->FormatText("2", true), "2");
  edit.Run("a");
  EXPECT_EQ(edit.Show(), "1a|");
  EXPECT_EQ(edit.beeps, 0);
}

TEST_F(MaskModesTest, ExtendedModeScripts) {
  // This mode adds the characters the expression leaves no choice about: the second digit brings
  // the slash, and Backspace after it removes both slash and digit. Formatting adds them only at
  // the end, so in "1234" the 3 and 4 are refused where a slash is due, and the result is "12/".
  RunScripts(emkRegExprEx, "\\d\\d/\\d\\d",
             {
                 {"", "1", "1|", 0},
                 {"", "1 2", "12/|", 0},
                 {"", "1 2 BS", "1|", 0},
                 {"", "1 2 3 4", "12/34|", 0},
                 {"", "1 2 3 4 LEFT", "12/3|4", 0},
                 {"", "1 2 3 4 LEFT LEFT", "12/|34", 0},
                 {"", "1 2 3 4 LEFT LEFT LEFT", "1|2/34", 0},
                 {"", "1 2 3 4 LEFT LEFT LEFT RIGHT", "12/|34", 0},
                 {"", "1 x", "1|", 1},
                 {"12/34", "@5 BS", "12/3|", 0},
                 {"12/34", "@5 BS BS", "12/|", 0},
                 {"12/34", "@5 BS BS BS", "1|", 0},
                 {"12/34", "@1 5", "15/|", 0},
                 {"12/34", "@5 HOME END 5", "12/34|", 1},
                 {"1234", "", "|12/", 0},
                 {"12/34", "@0-5 9", "9|", 0},
                 {"12/34", "@1-4 9", "19/|4", 0},
                 {"12/34", "@3-5 BS", "12/|", 0},
                 {"12/34", "@3-5 7 8", "12/78|", 0},
                 {"12/34", "@2 9", "19/|", 0},
                 {"12/34", "@1 DEL", "1|", 0},
                 {"12/34", "@4 DEL", "12/3|", 0},
                 {"12/34", "@5 S-LEFT S-LEFT", "12/[34]", 0},
                 {"12/34", "@5 S-LEFT S-LEFT S-LEFT", "1[2/34]", 0},
                 {"12/34", "@0 paste:9", "9|1/34", 0},
                 {"52/2", "@2-0 RIGHT DEL", "52|", 0},
             });
  // The quoted parentheses are literal. The opening one is there from the start and cannot be
  // deleted: Backspace after it beeps, and deleting the whole selection still leaves "(".
  RunScripts(emkRegExprEx, "'('\\d\\d\\d')'",
             {
                 {"", "", "|(", 0},
                 {"", "END 1 2", "(12|", 0},
                 {"", "END 1 2 3", "(123)|", 0},
                 {"", "END BS", "(|", 1},
                 {"", "END 1 2 3 BS", "(12|", 0},
                 {"", "@1 DEL", "(|", 0},
                 {"(123)", "@0-5 4", "(4|", 0},
                 {"(123)", "@0-5 BS", "(|", 0},
                 {"(123)", "@5 LEFT", "(12|3)", 0},
                 {"(123)", "@0 DEL", "|(123)", 1},
             });
}

TEST_F(MaskModesTest, ExtendedModeEmptyTextAndValidation) {
  TScriptedEdit edit;
  edit.Start(emkRegExprEx, "'('\\d\\d\\d')'");
  auto* mode = edit.mode.get();
  EXPECT_EQ(mode->EmptyEditValueText(), "(");
  // The bare opening parenthesis counts as empty and is valid, while a text without it is not.
  EXPECT_TRUE(mode->IsTextValid("("));
  EXPECT_TRUE(mode->IsTextValid("(123)"));
  EXPECT_FALSE(mode->IsTextValid("(12"));
  EXPECT_FALSE(mode->IsTextValid(""));
  // Neither digit can come first, so both are dropped and only the fixed parenthesis remains.
  EXPECT_EQ(mode->FormatText("12", true), "(");
  EXPECT_EQ(mode->FormatText("(12", true), "(12");
  EXPECT_EQ(mode->FormatText("(123", true), "(123)");

  // Without an edit, the empty value waits for the edit that applies it.
  TScriptedEdit properties;
  TcxMaskEditRegExprExMode bare(nullptr, &properties);
  bare.SetModeMask("\\d\\d");
  EXPECT_EQ(bare.EmptyEditValueText(), "");
  EXPECT_TRUE(bare.IsTextValid(""));
}

TEST_F(MaskModesTest, MaskThatDoesNotCompileListsEveryError) {
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx}) {
    TScriptedEdit edit;
    edit.Start(kind, "\\d+");
    try {
      edit.mode->SetModeMask("*a|+b");
      // Reached only if SetModeMask does not throw.
      FAIL();
    } catch (const EcxMaskEditError& e) {
      // Both errors are collected before the exception is thrown. The character positions count
      // from 1, so the second quantifier is at 4.
      EXPECT_EQ(e.Message(),
                "Regular expression errors:\r\nLine1, Char1: Illegal quantifier '*'\r\n"
                "Line1, Char4: Illegal quantifier '+'");
    }
    auto* mode = static_cast<TcxMaskEditRegExprMode*>(edit.mode.get());
    // The mode keeps the mask that failed but holds no compiled expression, and then accepts no
    // text as valid.
    EXPECT_EQ(mode->Mask(), "*a|+b");
    EXPECT_FALSE(mode->RegExpr()->IsCompiled());
    EXPECT_FALSE(mode->IsTextValid("1"));
  }
}

// The format controller's date masks, typed into.
TEST_F(MaskModesTest, DateMasksOfTheFormatController) {
  // Set before the masks are read from the controller, because they are built from the date
  // format.
  FormatSettings.ShortDateFormat = "d/M/yyyy";
  Apply();
  auto* fc = GlobalFormatController();
  RunScripts(emkStandard, fc->DateStandardMask(),
             {
                 {"", "@0 3 1 1 2 2 0 2 4", "31/12/2024|", 0},
             });
  // Here the separators have to be typed, while the next mode adds them after the day and the
  // month. The expression also accepts a word with an offset, such as "today+3".
  RunScripts(emkRegExpr, fc->DateMaskRegExpr(),
             {
                 {"", "3 1 / 1 2 / 2 0 2 4", "31/12/2024|", 0},
                 {"", "3 1 x", "31|", 1},
                 {"", "t o d a y + 3", "today+3|", 0},
             });
  RunScripts(emkRegExprEx, fc->DateMaskRegExpr(),
             {
                 {"", "3 1", "31/|", 0},
                 {"", "3 1 1 2 2 0 2 4", "31/12/2024|", 0},
                 {"", "3 1 BS", "3|", 0},
             });
  TScriptedEdit edit;
  edit.Start(emkRegExprEx, fc->DateMaskRegExpr());
  EXPECT_TRUE(edit.mode->IsTextValid("31/12/2024"));
  // The format has a four-digit year, so two digits leave the text unfinished.
  EXPECT_FALSE(edit.mode->IsTextValid("31/12/20"));
}

// Random keys, clicks, drags and pastes: a regular-expression mode never lets the text leave
// what its expression accepts character by character, and a standard mode keeps one character
// per position.
TEST_F(MaskModesTest, RandomScriptsKeepTheTextWithinTheMask) {
  struct Mask {
    TcxEditMaskKind kind;
    const char* mask;
  } masks[] = {{emkRegExpr, "\\d\\d/\\d\\d"},          {emkRegExprEx, "\\d\\d/\\d\\d"},
               {emkRegExprEx, "'('\\d\\d\\d')'"},      {emkRegExpr, "[a-c]+(-\\d)?"},
               {emkRegExprEx, "[a-c]+(-\\d)?x"},       {emkRegExprEx, "(\\d\\d?:)?\\d\\d'.'\\d"},
               {emkStandard, "!99/99/0000;1;_"},        {emkStandard, "(999) LL-aa;0"}};
  const char* keys[] = {"1", "2", "a", "b", "-", "/", ":", "x", "(", "BS", "DEL", "S-DEL", "LEFT",
                        "RIGHT", "S-LEFT", "S-RIGHT", "HOME", "END", "S-HOME", "cut"};
  // The fixed seed gives the same numbers on each run. All masks share the generator, so adding or
  // removing one changes the scripts of those after it.
  std::mt19937 random(38);
  for (const auto& m : masks) {
    for (int round = 0; round < 300; ++round) {
      TScriptedEdit edit;
      edit.beepOnError = false;
      edit.Start(m.kind, m.mask);
      // The mask and the expression are parsed a second time here, so the checks do not depend on
      // the state inside the mode under test.
      TcxStandardMask standard;
      standard.SetMask(m.mask);
      TcxRegExpr expr{kStandalone};
      if (m.kind != emkStandard) {
        TStringStream source(m.mask);
        expr.Compile(&source);
      }
      String script;
      for (int step = 0; step < 40; ++step) {
        Integer length = Integer(edit.text.size());
        // Of 24 outcomes, 20 pick one of the 20 keys, two are clicks, one is a drag and one a
        // paste. A change to the list of keys has to change these limits too.
        int pick = int(random() % 24);
        String token;
        if (pick < 20) {
          token = keys[pick];
        } else if (pick < 22) {
          // The added 1 lets the click land behind the last character, and keeps the divisor above
          // 0 for an empty text.
          token = "@" + IntToStr(Integer(random() % (length + 1)));
        } else if (pick == 22) {
          token = "@" + IntToStr(Integer(random() % (length + 1))) + "-" + IntToStr(Integer(random() % (length + 1)));
        } else {
          // A digit and a letter together, so that under a mask of digits formatting has to drop
          // part of the paste.
          token = "paste:" + String(1, char('0' + random() % 10)) + "a";
        }
        script += token + " ";
        edit.Run(token);
        if (m.kind == emkStandard) {
          // ASSERT ends the test at the first broken step, and the message holds the script that
          // led there.
          ASSERT_EQ(Integer(edit.text.size()), standard.Count()) << m.mask << ": " << script;
          continue;
        }
        // The expression still stands where the previous step's text left it, so it has to go back
        // to its start first.
        expr.Restart();
        String text = edit.Text();
        // AcceptText returns the part it accepted, so equality means that no character was
        // refused. An unfinished text passes as well; completeness is not checked here.
        ASSERT_EQ(expr.AcceptText(text), text) << m.mask << ": " << script;
      }
    }
  }
}

}  // namespace
