/*
 * Checks, formats and edits the text of a masked edit in three ways: by fixed character positions,
 * by a regular expression, and by a regular expression that also types the literals it forces.
 * CreateMaskEditMode makes a mode for an edit or for bare properties; formatting and validation
 * work with either, while the key handlers need the edit. A handler returns true to let the edit
 * carry out the key itself and false when the mode has dealt with it. The expression modes split
 * the text at the caret into head_ and tail_, and the live expression has to stand where head_
 * ends. Text or caret changes made elsewhere are picked up through resync_ before the next key is
 * handled.
 */
#include "editors/cxMaskEditModes.h"

#include <map>

#include "editors/cxRegExpr.h"
#include "editors/cxStandardMask.h"
#include "foundation/cxClasses.h"
#include "rtl/SysUtils.h"
#include "user/WinUser.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxMaskEditCustomMode)
KORVAN_IMPLEMENT_CLASS(TcxMaskEditStandardMode)
KORVAN_IMPLEMENT_CLASS(TcxMaskEditRegExprMode)
KORVAN_IMPLEMENT_CLASS(TcxMaskEditRegExprExMode)

namespace {

const char* const scxMaskEditRegExprError = "Regular expression errors:";

// Bytes of the first n characters.
size_t Bytes(const String& s, Integer n) { return n <= 0 ? 0 : size_t(CharToElementLen(s, n)); }
String FirstChars(const String& s, Integer n) { return s.substr(0, Bytes(s, n)); }
// The cut is clamped to the size because substr throws when its start lies past the end; a count
// beyond the text gives an empty string.
String AfterChars(const String& s, Integer n) { return s.substr(std::min(Bytes(s, n), s.size())); }

// Byte length of the last character.
size_t LastCharBytes(const String& s) {
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte. For the bytes C3 A9, i
  // goes from 2 to 1, decoding from offset 0 ends at 2, and the result is 2.
  size_t i = s.size();
  while (i > 0 && (Byte(s[i - 1]) & 0xC0) == 0x80) --i;
  // No lead byte was found: the text is empty or holds continuation bytes only, and it counts as
  // one piece.
  if (i == 0) return s.size();
  size_t offset = i - 1;
  DecodeUtf8(s, offset);
  // If decoding from the lead byte does not end exactly at the end of the text, the last byte is
  // taken as a character of its own.
  return offset == s.size() ? s.size() - (i - 1) : 1;
}

// The first character and its byte length.
char32_t FirstCharOf(const String& s, size_t& bytes) {
  // The same variable is the offset to decode from and the length that comes back, so it has to
  // start at zero.
  bytes = 0;
  return DecodeUtf8(s, bytes);
}

String CharText(char32_t c) {
  String s;
  AppendUtf8(s, c);
  return s;
}

void CompileInto(TcxRegExpr& expr, const String& mask) {
  TStringStream stream(mask);
  expr.Compile(&stream);
}

}  // namespace

// An empty text is blank, and so is one made up only of NUL, tab, line feed, form feed, carriage
// return and space.
bool IsBlankMask(const String& text) {
  for (char c : text)
    if (c != 0 && c != 9 && c != 10 && c != 12 && c != 13 && c != 32) return false;
  return true;
}

// ---- the base ------------------------------------------------------------------------------------

TcxMaskEditCustomMode::TcxMaskEditCustomMode(IcxMaskModeEdit* edit, IcxMaskModeProperties* properties)
    : properties_(edit ? nullptr : properties), edit_(edit) {}

TcxMaskEditCustomMode::~TcxMaskEditCustomMode() = default;

// The edit's properties are asked for on each call, so a mode follows an edit that changes them.
// properties_ is set only for a mode without an edit. The result can be null, and callers test it.
IcxMaskModeProperties* TcxMaskEditCustomMode::ResolveProperties() const {
  return edit_ ? edit_->ModeProperties() : properties_;
}

void TcxMaskEditCustomMode::BeepIfAllowed() {
  IcxMaskModeProperties* properties = ResolveProperties();
  if (edit_ && properties && properties->BeepOnError()) edit_->Beep();
}

void TcxMaskEditCustomMode::RefreshDisplayValue() {
  if (!EditAvailable()) return;
  // Text the user has changed since entering is fitted to the mask again; otherwise the display
  // value is prepared from the edit value.
  String text = edit_->ModifiedAfterEnter() ? FormatText(edit_->Text(), true) : edit_->PreparedDisplayValue();
  edit_->SetValidatedDisplayValue(text);
}

namespace {
// A static inside the function is built on first use, so a registration made during static
// initialisation finds the map ready.
std::map<TClass, TcxMaskEditModeFactory>& MaskEditModeFactories() {
  static std::map<TClass, TcxMaskEditModeFactory> factories;
  return factories;
}
}  // namespace

// A kind that is not one of the two expression kinds gets the standard mode.
TClass DefaultMaskModeClass(TcxEditMaskKind kind) {
  switch (kind) {
    case emkRegExpr: return MaskEditModeClass<TcxMaskEditRegExprMode>();
    case emkRegExprEx: return MaskEditModeClass<TcxMaskEditRegExprExMode>();
    default: return MaskEditModeClass<TcxMaskEditStandardMode>();
  }
}

// Registering a class again replaces its factory, so a later registration can override an earlier
// one.
void RegisterMaskEditModeClass(TClass mode_class, TcxMaskEditModeFactory factory) {
  MaskEditModeFactories()[mode_class] = std::move(factory);
}

// The standard mode must be registered before the first call, because the fallback uses its
// factory without a further test.
TOwnedPtr<TcxMaskEditCustomMode> CreateMaskEditMode(TClass mode_class, IcxMaskModeEdit* edit,
                                                    IcxMaskModeProperties* properties) {
  auto& factories = MaskEditModeFactories();
  auto it = factories.find(mode_class);
  // A class nobody made known: the standard mode stands in.
  if (it == factories.end()) it = factories.find(MaskEditModeClass<TcxMaskEditStandardMode>());
  return it->second(edit, properties);
}

// ---- the standard mode -------------------------------------------------------------------------

TcxMaskEditStandardMode::TcxMaskEditStandardMode(IcxMaskModeEdit* edit, IcxMaskModeProperties* properties)
    : TcxMaskEditCustomMode(edit, properties), standardMask_(MakeOwned<TcxStandardMask>()) {}

TcxMaskEditStandardMode::~TcxMaskEditStandardMode() = default;

Integer TcxMaskEditStandardMode::TextLength() const { return CharCount(edit_->Text()); }

void TcxMaskEditStandardMode::SetModeMask(const String& mask) {
  mask_ = mask;
  if (IsBlankMask(mask))
    standardMask_->ClearMask();
  else
    standardMask_->SetMask(mask);
  // With no edit available yet, the empty value of the mask cannot be written now; the flag leaves
  // that to ApplyEmptyEditValue.
  needsEmptyValue_ = !EditAvailable();
}

String TcxMaskEditStandardMode::EmptyEditValueText() { return standardMask_->EmptyValueText(); }

// The blank is the same at each position, so the argument is ignored. A result of 0 means there is
// no blank, and DeleteForward then leaves the character standing.
char32_t TcxMaskEditStandardMode::EmptyCharAt(Integer) { return standardMask_->BlankChar(); }

String TcxMaskEditStandardMode::FormatText(const String& text, bool literals_included) {
  String result = text;
  standardMask_->FitText(result, true, literals_included);
  return result;
}

String TcxMaskEditStandardMode::EditValueOfText(const String& text, bool literals_included) {
  // Without mask positions the text is its own edit value.
  if (standardMask_->Count() == 0) return text;
  IcxMaskModeProperties* properties = ResolveProperties();
  // The check flag is on only when the properties are missing or force no letter case. The text
  // must be fitted first, since ValueText works on the fitted text.
  bool checked = !properties || properties->CharCase() == ecNormal;
  String result = text;
  standardMask_->FitText(result, checked, literals_included);
  standardMask_->ValueText(result);
  return result;
}

// Literals at the front count as part of the first position: with one leading literal, a caret at
// 0 or 1 is at first. A selection of two or more characters counts only if its caret stands at its
// start, as one selected character is just this mode's block caret.
bool TcxMaskEditStandardMode::CaretAtFirst() {
  Integer leading = 0;
  while (standardMask_->IsLiteral(leading)) ++leading;
  Integer start = edit_->SelStart();
  return start <= leading && (edit_->SelLength() < 2 || edit_->CaretPos() == start);
}

// The last place is behind the last character, not on it.
bool TcxMaskEditStandardMode::CaretAtLast() { return edit_->SelStart() == TextLength(); }

bool TcxMaskEditStandardMode::IsTextValid(const String& text) {
  String checked = text;
  if (standardMask_->IsComplete(checked)) return true;
  IcxMaskModeProperties* properties = ResolveProperties();
  // With IgnoreMaskBlank, a mask nobody has filled in passes too; it is recognised by being equal
  // to the formatted empty text.
  return properties && properties->IgnoreMaskBlank() && text == FormatText(String(), true);
}

// Keeps the block caret: an empty selection in front of a character is widened to that character.
// At the end of the text there is nothing to cover, so the caret stays a plain one.
void TcxMaskEditStandardMode::NoteMouseAction() {
  if (!edit_ || !edit_->HandleAllocated() || IsBlankMask(mask_) || edit_->SelLength() != 0) return;
  if (edit_->SelStart() < TextLength()) edit_->SetSelLengthGuarded(1);
}

// Selects as many characters as will be pasted, so the paste overwrites positions instead of
// pushing the rest along. The start is kept for FinishPaste.
void TcxMaskEditStandardMode::PreparePaste() {
  pasteSelStart_ = edit_->SelStart();
  edit_->SetSelLengthGuarded(pendingPasteLength_);
}

void TcxMaskEditStandardMode::FinishPaste() {
  // The caret goes behind the pasted characters but not past the last one. In a text of 8, pasting
  // 3 at position 2 gives 5, and at position 6 gives min(9, 7) = 7; an empty text gives 0.
  Integer position = std::max(0, std::min(pasteSelStart_ + pendingPasteLength_, TextLength() - 1));
  edit_->SetSelStart(position);
  if (standardMask_->IsLiteral(position)) {
    // MoveRight leaves the caret alone while the Shift flag is set, so the flag is cleared before
    // stepping off the literal.
    edit_->SetShiftFlag(false);
    MoveRight();
  }
}

// Deleting never shortens the text: fill positions in the selection get the blank and literals
// stay. With "12-34", a literal "-", the blank "_" and 3 characters selected from position 1, the
// result is "1_-_4". The caret returns to the start of the selection.
bool TcxMaskEditStandardMode::DeleteForward() {
  std::u32string chars = ToMaskChars(edit_->Text());
  Integer start = edit_->SelStart(), end = start + edit_->SelLength();
  for (Integer p = start; p < end && p < Integer(chars.size()); ++p) {
    if (!standardMask_->IsFill(p)) continue;
    char32_t c = EmptyCharAt(p + 1);
    if (c != 0) chars[size_t(p)] = c;
  }
  edit_->SetValidatedDisplayValue(FromMaskChars(chars));
  edit_->SetSelStart(start);
  return false;
}

bool TcxMaskEditStandardMode::DeleteBackward() {
  // With a plain or block caret, Backspace first steps to the fill position on the left and blanks
  // that one. A longer selection is blanked where it stands.
  if (edit_->SelLength() <= 1) MoveLeft();
  return DeleteForward();
}

bool TcxMaskEditStandardMode::GoToEnd() {
  if (edit_->ShiftFlag()) return true;
  edit_->SetSelStart(TextLength());
  return false;
}

bool TcxMaskEditStandardMode::GoToHome() {
  // With Shift held the edit extends the selection itself, as in GoToEnd.
  if (edit_->ShiftFlag()) return true;
  edit_->SetSelStart(0);
  // MoveRight passes the whole run of leading literals, not just the first.
  if (standardMask_->IsLiteral(0)) MoveRight();
  return false;
}

bool TcxMaskEditStandardMode::MoveLeft() {
  Integer start = edit_->SelStart(), length = edit_->SelLength();
  if (edit_->ShiftFlag()) {
    if (length == 1) {
      // The native Shift selection starts from the block: a caret after it, moved back.
      edit_->SetSelStartGuarded(start + 1);
      edit_->SetSelLengthGuarded(0);
      edit_->SendKeyDown(VK_LEFT);
      edit_->SendKeyDown(VK_LEFT);
    }
    return true;
  }
  // Left on a longer selection collapses it to its first character that is no literal. If it holds
  // only literals, the caret goes to the end of the text when the selection reaches that far,
  // otherwise to the selection's start.
  if (length >= 2) {
    Integer end = start + length, p = start;
    while (p < end && standardMask_->IsLiteral(p)) ++p;
    if (p == end) p = end >= TextLength() ? end : start;
    edit_->SetSelStart(p);
    return false;
  }
  // Literals on the way are skipped: in "12-34" the caret goes from 3 to 1. If only literals lie
  // to the left, it stays at its start.
  Integer p = start - 1;
  while (p >= 0 && standardMask_->IsLiteral(p)) --p;
  edit_->SetSelStart(p >= 0 ? p : start);
  return false;
}

bool TcxMaskEditStandardMode::MoveRight() {
  Integer start = edit_->SelStart(), length = edit_->SelLength(), text_length = TextLength();
  if (edit_->ShiftFlag()) {
    // The block is dropped so that the native Shift selection grows from a plain caret.
    if (length == 1 && edit_->CaretPos() == start) edit_->SetSelLengthGuarded(0);
    return true;
  }
  if (length < 2) {
    if (start >= text_length) return false;
    // Literals are skipped to the right as well: in "12-34" the caret goes from 1 to 3. It may
    // stop at the text length, behind the last character.
    Integer p = start + 1;
    while (p < text_length && standardMask_->IsLiteral(p)) ++p;
    edit_->SetSelStart(p);
    return false;
  }
  // Right on a longer selection collapses it to its last character that is no literal, or to the
  // end of the text if the selection reaches it. With "12-34" and positions 1 and 2 selected, p
  // starts at 2, skips the "-" and ends at 1.
  Integer end = start + length, p;
  if (end >= text_length) {
    p = text_length;
  } else {
    p = end - 1;
    while (p >= start && standardMask_->IsLiteral(p)) --p;
    if (p < start) p = end - 1;
  }
  edit_->SetSelStart(p);
  return false;
}

// Overwrites one position and returns false on each path, since the character is written through
// the display value and the edit must not type it again.
bool TcxMaskEditStandardMode::PressChar(char32_t& c) {
  Integer text_length = TextLength(), start = edit_->SelStart();
  if (text_length == 0 || start >= text_length || start >= standardMask_->Count()) return false;
  // A character typed on a literal is tried again at the next position that takes input. Shift is
  // cleared first, as a typed capital would otherwise stop MoveRight. The recursion ends once the
  // caret no longer moves.
  if (standardMask_->IsLiteral(start)) {
    edit_->SetShiftFlag(false);
    if (edit_->SelLength() > 1) DeleteForward();
    MoveRight();
    if (edit_->SelStart() != start) return PressChar(c);
    return false;
  }
  // The work is done on a copy because the hook may change the character; zero from the hook means
  // refused.
  char32_t checked = c;
  if (!standardMask_->Items(start)->Check(checked)) return false;
  if (!edit_->ValidateMaskChar(checked, start + 1)) return false;
  if (checked == 0) {
    BeepIfAllowed();
    return false;
  }
  // The hook may have rewritten the text and moved the caret (a time digit typed past its range
  // writes "0" and goes on into the next digit): the character lands at the caret as it is now.
  start = edit_->SelStart();
  text_length = TextLength();
  if (start >= text_length || start >= standardMask_->Count() || standardMask_->IsLiteral(start)) return false;
  if (edit_->SelLength() > 1) DeleteForward();
  std::u32string chars = ToMaskChars(edit_->Text());
  if (start < Integer(chars.size())) chars[size_t(start)] = checked;
  edit_->SetValidatedDisplayValue(FromMaskChars(chars));
  // MoveRight counts from the caret, so the caret is put back on the position just written. Typing
  // "2" at position 1 of "1_-_4" gives "12-_4" with the caret at 3, behind the literal.
  edit_->SetSelStart(start);
  edit_->SetShiftFlag(false);
  MoveRight();
  return false;
}

void TcxMaskEditStandardMode::RefreshDisplayValue() {
  // The base writes the text first; the block caret is then laid over the character now at the
  // caret.
  TcxMaskEditCustomMode::RefreshDisplayValue();
  NoteMouseAction();
}

void TcxMaskEditStandardMode::ApplyEmptyEditValue() {
  // Runs once for each mask set before the edit was available; the flag is cleared so a later call
  // cannot overwrite a value.
  if (!needsEmptyValue_ || !edit_) return;
  edit_->SetInternalEditValue(EmptyEditValueText());
  needsEmptyValue_ = false;
}

// ---- the regular-expression mode ---------------------------------------------------------------

TcxMaskEditRegExprMode::TcxMaskEditRegExprMode(IcxMaskModeEdit* edit, IcxMaskModeProperties* properties)
    : TcxMaskEditCustomMode(edit, properties), regExpr_(MakeOwned<TcxRegExpr>(*this)) {
  IcxMaskModeProperties* resolved = ResolveProperties();
  // Read once, at construction; without properties the expression distinguishes case.
  regExpr_->SetCaseInsensitive(resolved && resolved->CaseInsensitive());
}

TcxMaskEditRegExprMode::~TcxMaskEditRegExprMode() = default;

void TcxMaskEditRegExprMode::SetModeMask(const String& mask) {
  mask_ = mask;
  // Head and tail were split for the former expression and are meaningless for the new one.
  head_.clear();
  headChars_ = 0;
  tail_.clear();
  if (IsBlankMask(mask)) {
    // While no expression is compiled, the key handlers return true and the edit behaves as if it
    // had no mask.
    regExpr_->Discard();
    return;
  }
  try {
    CompileInto(*regExpr_, mask);
  } catch (const EcxRegExprError& e) {
    // All compile errors are gathered into one message, a line for each, and rethrown as the mask
    // edit's own error type.
    String message = ReplaceResourceText(scxMaskEditRegExprError);
    for (Integer i = 0; i < e.Errors().Count(); ++i) message += "\r\n" + e.Errors().Item(i).ErrorText();
    throw EcxMaskEditError(message);
  }
}

// A second expression compiled from the same source lets a text be checked without moving the live
// one away from the caret. Null when nothing has been compiled.
TOwnedPtr<TcxRegExpr> TcxMaskEditRegExprMode::PrivateExpr() const {
  TStream* source = regExpr_->CompiledSource();
  if (!source) return nullptr;
  auto expr = MakeOwned<TcxRegExpr>(kStandalone);
  IcxMaskModeProperties* properties = ResolveProperties();
  expr->SetCaseInsensitive(properties && properties->CaseInsensitive());
  expr->Compile(source);
  return expr;
}

String TcxMaskEditRegExprMode::FormatText(const String& text, bool) {
  if (!regExpr_->IsCompiled()) return String();
  regExpr_->Restart();
  // The live expression has been run over another text, so Resynchronise may not take its shortcut
  // on the strength of the old state.
  synced_ = false;
  String result;
  for (size_t offset = 0; offset < text.size();) {
    char32_t c = DecodeUtf8(text, offset);
    // A refused character is left out and the scan goes on from the same state: with a mask of
    // digits only, "1a2" becomes "12".
    if (regExpr_->Advance(c)) AppendUtf8(result, c);
  }
  return result;
}

bool TcxMaskEditRegExprMode::IsTextValid(const String& text) {
  if (text.empty()) return true;
  auto expr = PrivateExpr();
  if (!expr) return false;
  for (size_t offset = 0; offset < text.size();) {
    char32_t c = DecodeUtf8(text, offset);
    if (!expr->Advance(c)) return false;
  }
  IcxMaskModeProperties* properties = ResolveProperties();
  // A text that could still be continued is enough with IgnoreMaskBlank; otherwise the expression
  // must be complete. For a mask of four digits, "12" passes only with that setting and "12a"
  // fails either way.
  return (properties && properties->IgnoreMaskBlank()) || expr->IsFinal();
}

bool TcxMaskEditRegExprMode::CaretAtFirst() { return edit_->SelStart() == 0; }

bool TcxMaskEditRegExprMode::CaretAtLast() { return edit_->SelStart() == CharCount(edit_->Text()); }

// feed is false when the expression has already taken these characters and only the split has to
// follow. Stops early when the tail runs out.
void TcxMaskEditRegExprMode::MoveToHead(Integer count, bool feed) {
  for (Integer i = 0; i < count && !tail_.empty(); ++i) {
    size_t bytes;
    char32_t c = FirstCharOf(tail_, bytes);
    if (feed) regExpr_->Advance(c);
    head_.append(tail_, 0, bytes);
    ++headChars_;
    tail_.erase(0, bytes);
  }
}

// Characters leave the end of the head one at a time and go to the front of the tail, so their
// order is kept. step_back is false when the expression has already gone back.
void TcxMaskEditRegExprMode::MoveToTail(Integer count, bool step_back) {
  for (Integer i = 0; i < count && !head_.empty(); ++i) {
    size_t bytes = LastCharBytes(head_);
    tail_.insert(0, head_, head_.size() - bytes, bytes);
    head_.resize(head_.size() - bytes);
    --headChars_;
    if (step_back) regExpr_->StepBack();
  }
}

void TcxMaskEditRegExprMode::Resynchronise() {
  if (!regExpr_->IsCompiled()) return;
  // Nothing reported since the last step and head or tail known: the text is not read (a key
  // typed at the end of a long text costs no copy of it).
  if (!resync_ && !(head_.empty() && tail_.empty())) return;
  String text = edit_->Text();
  if (!(resync_ || !text.empty())) return;
  resync_ = false;
  Integer caret = edit_->CaretPos();
  // Head and tail still stand for the text and the caret, with every head character fed:
  // nothing to rebuild (typing at the end of a long text stays cheap).
  if (synced_ && caret == headChars_ && regExpr_->Automat()->Depth() == headChars_ &&
      text.size() == head_.size() + tail_.size() &&
      text.compare(0, head_.size(), head_) == 0 && text.compare(head_.size(), String::npos, tail_) == 0)
    return;
  // Rebuilds from the start: the whole text becomes tail, then the characters before the caret are
  // fed into the head. "1234" with the caret at 2 gives head "12" and tail "34".
  regExpr_->Restart();
  head_.clear();
  headChars_ = 0;
  tail_ = text;
  MoveToHead(caret, true);
  synced_ = true;
}

// A trial run: the tail is fed from the current state and then taken back, so the state is
// unchanged on return. Only accepted characters are counted; if "4" in "34" is refused, one step
// is undone.
bool TcxMaskEditRegExprMode::TailFits() {
  Integer fed = 0;
  bool fits = true;
  for (size_t offset = 0; offset < tail_.size();) {
    char32_t c = DecodeUtf8(tail_, offset);
    if (!regExpr_->Advance(c)) {
      fits = false;
      break;
    }
    ++fed;
  }
  for (Integer i = 0; i < fed; ++i) regExpr_->StepBack();
  return fits;
}

void TcxMaskEditRegExprMode::DropTail() {
  // Removes as many characters behind the caret as the tail holds, so tail_ must still be intact
  // here. Text beyond that count stays: it is a character the pending key has yet to delete.
  String text = edit_->Text();
  Integer caret = edit_->SelStart();
  String before = FirstChars(text, caret);
  String after = AfterChars(AfterChars(text, caret), CharCount(tail_));
  edit_->SetValidatedDisplayValue(before + after);
  edit_->SetSelStartGuarded(CharCount(before + after));
  tail_.clear();
}

// Takes the selection out of the mode's state only; the edit still shows it. The caret decides the
// side: at the selection's start it is the front of the tail, at its end it is the end of the head
// and the expression steps back over it. "1234" with "23" selected and the caret behind it leaves
// head "1" and tail "4".
void TcxMaskEditRegExprMode::CutSelection() {
  cutSelection_.clear();
  Integer start = edit_->SelStart(), length = edit_->SelLength();
  if (length <= 0) return;
  if (start == headChars_) {
    cutSelection_ = FirstChars(tail_, length);
    tail_.erase(0, cutSelection_.size());
    selectionAtStart_ = true;
  } else if (start + length == headChars_) {
    size_t bytes = head_.size() - Bytes(head_, headChars_ - length);
    cutSelection_ = head_.substr(head_.size() - bytes);
    head_.resize(head_.size() - bytes);
    headChars_ -= length;
    for (Integer i = 0; i < length; ++i) regExpr_->StepBack();
    selectionAtStart_ = false;
  }
}

// The reverse of CutSelection, for a key that was refused: characters cut from the head are fed
// again so that the expression and headChars_ match.
void TcxMaskEditRegExprMode::PutSelectionBack() {
  if (cutSelection_.empty()) return;
  if (selectionAtStart_) {
    tail_.insert(0, cutSelection_);
  } else {
    for (size_t offset = 0; offset < cutSelection_.size();) {
      char32_t c = DecodeUtf8(cutSelection_, offset);
      regExpr_->Advance(c);
      ++headChars_;
    }
    head_ += cutSelection_;
  }
  cutSelection_.clear();
}

bool TcxMaskEditRegExprMode::Finish(bool result, bool beep_on_false) {
  // The extended mode returns false after successful keys too, so it passes false for the beep and
  // beeps by itself on a refusal.
  if (!result && beep_on_false) BeepIfAllowed();
  cutSelection_.clear();
  return result;
}

bool TcxMaskEditRegExprMode::PressChar(char32_t& c) {
  if (!regExpr_->IsCompiled()) return true;
  Resynchronise();
  bool cut = edit_->SelLength() > 0;
  if (cut) CutSelection();
  char32_t typed = c;
  if (!regExpr_->Advance(typed)) {
    // The character was refused, so the selection stays in the text and has to return to the state
    // as well.
    PutSelectionBack();
    return Finish(false);
  }
  // The accepted character goes back to the caller, because the edit types it when the result is
  // true.
  c = typed;
  AppendUtf8(head_, typed);
  ++headChars_;
  bool result = true;
  if (!TailFits()) {
    // DropTail measures from the edit's caret, so the selection must be deleted and the character
    // typed before it runs. The key is then used up, hence false. Without a selection the edit can
    // type the character after the tail is gone.
    if (cut) {
      edit_->SendKeyDown(VK_DELETE);
      edit_->SendChar(typed);
      result = false;
    }
    DropTail();
  }
  return Finish(result);
}

bool TcxMaskEditRegExprMode::DeleteBackward() {
  if (!regExpr_->IsCompiled()) return true;
  Resynchronise();
  if (edit_->SelLength() > 0) {
    CutSelection();
    if (!TailFits()) {
      // The selection has to leave the edit before DropTail counts characters from the caret, so
      // Backspace is sent here and the original key is refused.
      edit_->SendChar(8);
      DropTail();
      return Finish(false);
    }
    return Finish(true);
  }
  if (!head_.empty()) {
    regExpr_->StepBack();
    // The deleted character is still in the edit at this point: DropTail cuts what follows the
    // caret, and the Backspace let through removes the character before it.
    if (!TailFits()) DropTail();
    head_.resize(head_.size() - LastCharBytes(head_));
    --headChars_;
  }
  return Finish(true);
}

bool TcxMaskEditRegExprMode::DeleteForward() {
  if (!regExpr_->IsCompiled()) return true;
  Resynchronise();
  if (edit_->SelLength() > 0) {
    CutSelection();
    if (!TailFits()) {
      edit_->SendKeyDown(VK_DELETE);
      DropTail();
      return Finish(false);
    }
    return Finish(true);
  }
  if (!tail_.empty()) {
    size_t bytes;
    FirstCharOf(tail_, bytes);
    tail_.erase(0, bytes);
    // Take "1234" with the caret behind "1": the tail is now "34", so DropTail keeps "1" and the
    // last character, "4", and puts the caret at 2. Moving it back to 1 makes the native Delete
    // remove "4" and leave "1".
    if (!TailFits()) {
      // The text ends at the caret: the Delete let through removes the one character left.
      DropTail();
      edit_->SetSelStartGuarded(edit_->SelStart() - 1);
    }
  }
  return Finish(true);
}

bool TcxMaskEditRegExprMode::MoveLeft() {
  if (!regExpr_->IsCompiled()) return true;
  Resynchronise();
  Integer start = edit_->SelStart(), length = edit_->SelLength(), caret = edit_->CaretPos();
  // The edit moves the caret, and the state only follows. A selection with its caret at the end
  // collapses to its start, so the head gives it up whole; if the caret is already at the start,
  // nothing moves.
  if (!edit_->ShiftFlag() && length > 0 && caret == start + length)
    MoveToTail(length, true);
  else if (edit_->ShiftFlag() || length == 0 || caret != start)
    MoveToTail(1, true);
  return Finish(true);
}

bool TcxMaskEditRegExprMode::MoveRight() {
  if (!regExpr_->IsCompiled()) return true;
  Resynchronise();
  Integer start = edit_->SelStart(), length = edit_->SelLength(), caret = edit_->CaretPos();
  // The mirror of MoveLeft: a selection with its caret at the start collapses to its end, and the
  // head takes all of it.
  if (!edit_->ShiftFlag() && length > 0 && caret == start)
    MoveToHead(length, true);
  else if (edit_->ShiftFlag() || length == 0 || caret != start + length)
    MoveToHead(1, true);
  return Finish(true);
}

bool TcxMaskEditRegExprMode::GoToEnd() {
  if (!regExpr_->IsCompiled()) return true;
  Resynchronise();
  MoveToHead(CharCount(tail_), true);
  return Finish(true);
}

bool TcxMaskEditRegExprMode::GoToHome() {
  if (!regExpr_->IsCompiled()) return true;
  Resynchronise();
  tail_ = edit_->Text();
  head_.clear();
  headChars_ = 0;
  regExpr_->Restart();
  return Finish(true);
}

void TcxMaskEditRegExprMode::AbsorbRest() {
  if (!regExpr_->IsCompiled()) return;
  Resynchronise();
  MoveToHead(CharCount(tail_), true);
}

void TcxMaskEditRegExprMode::SetModeText(const String& text) {
  if (!regExpr_->IsCompiled()) return;
  regExpr_->Restart();
  synced_ = true;
  head_.clear();
  headChars_ = 0;
  tail_ = text;
  // After a paste the head reaches to the end of the pasted characters. The length is used once
  // and cleared, so the next text set is not taken for a paste.
  if (pendingPasteLength_ != 0 && !text.empty()) {
    MoveToHead((edit_ ? edit_->SelStart() : 0) + pendingPasteLength_, true);
    pendingPasteLength_ = 0;
  }
  // The caret of a text set whole (Enter validating it, a new value) need not stand where the
  // head ends: the next key reads it again instead of checking its character at the start.
  resync_ = true;
}

void TcxMaskEditRegExprMode::RefreshDisplayValue() {
  TcxMaskEditCustomMode::RefreshDisplayValue();
  if (!EditAvailable() || !regExpr_->IsCompiled()) return;
  String text = edit_->Text();
  // The caret goes to the end, so the whole text becomes head and the expression is run over all
  // of it.
  edit_->SetSelStartGuarded(CharCount(text));
  edit_->SetSelLengthGuarded(0);
  head_ = text;
  headChars_ = CharCount(text);
  tail_.clear();
  regExpr_->Restart();
  regExpr_->AcceptText(head_);
  synced_ = true;
}

// ---- the extended mode -----------------------------------------------------------------------

TcxMaskEditRegExprExMode::TcxMaskEditRegExprExMode(IcxMaskModeEdit* edit, IcxMaskModeProperties* properties)
    : TcxMaskEditRegExprMode(edit, properties) {
  // The expression reports the literals it adds by itself and those it takes back with a step. The
  // methods below use these two records to move, type and delete a character together with its
  // literals.
  regExpr_->OnLiteralInserted = [this](char32_t c) { AppendUtf8(inserted_, c); };
  regExpr_->OnLiteralRemoved = [this] { ++removedCount_; };
  regExpr_->SetAutoComplete(true);
}

TcxMaskEditRegExprExMode::~TcxMaskEditRegExprExMode() = default;

void TcxMaskEditRegExprExMode::SetModeMask(const String& mask) {
  // Must come before compiling: what the expression inserts then are the literals the mask begins
  // with, and ApplyEmptyEditValue writes them as the first value.
  inserted_.clear();
  removedCount_ = 0;
  needsEmptyValue_ = !EditAvailable();
  TcxMaskEditRegExprMode::SetModeMask(mask);
}

void TcxMaskEditRegExprExMode::ApplyEmptyEditValue() {
  if (!needsEmptyValue_ || !edit_) return;
  edit_->SetInternalEditValue(inserted_);
  needsEmptyValue_ = false;
}

void TcxMaskEditRegExprExMode::FinishPaste() {
  // A negative caret means that none was set for this paste.
  if (pendingCaret_ >= 0) edit_->SetSelStart(pendingCaret_);
}

// Call it with the expression standing at the end of the head. Switching completion on can add
// literals, so the collected ones are saved and put back around it.
void TcxMaskEditRegExprExMode::RestoreAutoComplete() {
  String saved = inserted_;
  inserted_.clear();
  regExpr_->SetAutoComplete(true);
  // Literals typed by switching on belong to the text already: undo them in the state only.
  for (Integer n = CharCount(inserted_); n > 0; --n) regExpr_->Automat()->StepBack();
  inserted_ = saved;
}

// Finds the literals forced at the start of the mask on a private expression, so the live one
// keeps its place. The handler is set before completion is switched on, because the literals
// arrive during that call.
String TcxMaskEditRegExprExMode::LeadingLiterals() {
  auto expr = PrivateExpr();
  if (!expr) return String();
  String literals;
  expr->OnLiteralInserted = [&literals](char32_t c) { AppendUtf8(literals, c); };
  expr->SetAutoComplete(true);
  return literals;
}

String TcxMaskEditRegExprExMode::EmptyEditValueText() {
  privateLiterals_ = LeadingLiterals();
  return privateLiterals_;
}

String TcxMaskEditRegExprExMode::FormatText(const String& text, bool literals_included) {
  if (!regExpr_->IsCompiled()) return String();
  // The text carries its own literals, so completion is off while it is fed, or they would be
  // added a second time. Switching it on afterwards yields those forced at the end: for two
  // digits, "-" and two digits, "12" becomes "12-".
  regExpr_->SetAutoComplete(false);
  String result = TcxMaskEditRegExprMode::FormatText(text, literals_included);
  inserted_.clear();
  regExpr_->SetAutoComplete(true);
  result += inserted_;
  inserted_.clear();
  return result;
}

bool TcxMaskEditRegExprExMode::IsTextValid(const String& text) {
  auto expr = PrivateExpr();
  if (!expr) return text.empty();
  // The leading literals alone are what an empty edit shows, so they pass as an empty value even
  // if the expression is not complete.
  if (text == LeadingLiterals()) return true;
  for (size_t offset = 0; offset < text.size();) {
    char32_t c = DecodeUtf8(text, offset);
    if (!expr->Advance(c)) return false;
  }
  IcxMaskModeProperties* properties = ResolveProperties();
  return (properties && properties->IgnoreMaskBlank()) || expr->IsFinal();
}

void TcxMaskEditRegExprExMode::SendText(const String& text) {
  for (size_t offset = 0; offset < text.size();) edit_->SendChar(DecodeUtf8(text, offset));
}

// A unit is a character with the literals forced behind it. With "-" forced after the second
// digit, the tail "2-34" loses "2-" and the result is 2. Characters move unfed because the
// expression has already advanced over them. Literals are moved only while the tail really
// contains them.
Integer TcxMaskEditRegExprExMode::MoveUnitRight() {
  if (tail_.empty()) return 0;
  size_t bytes;
  char32_t c = FirstCharOf(tail_, bytes);
  inserted_.clear();
  bool accepted = regExpr_->Advance(c);
  MoveToHead(1, false);
  Integer moved = 1;
  if (accepted)
    for (size_t offset = 0; offset < inserted_.size();) {
      size_t start = offset;
      DecodeUtf8(inserted_, offset);
      if (tail_.compare(0, offset - start, inserted_, start, offset - start) != 0) break;
      MoveToHead(1, false);
      ++moved;
    }
  return moved;
}

Integer TcxMaskEditRegExprExMode::MoveUnitLeft() {
  if (head_.empty()) return 0;
  removedCount_ = 0;
  bool stepped = regExpr_->StepBack();
  // One step back undoes a character and its forced literals: head "12-" gives 1 + 1 = 2 and
  // leaves "1". The count is at least 1, so loops over units come to an end, and at most the
  // length of the head.
  Integer count = std::max<Integer>(1, removedCount_ + (stepped ? 1 : 0));
  count = std::min(count, headChars_);
  MoveToTail(count, false);
  return count;
}

void TcxMaskEditRegExprExMode::ResynchroniseUnits() {
  if (!regExpr_->IsCompiled() || !edit_) return;
  String text = edit_->Text();
  if (resync_ || (head_.empty() && tail_.empty() && !text.empty())) {
    resync_ = false;
    // If head and tail still spell the text, the split is kept and only moved below; otherwise the
    // text is read again from its start.
    if (text != head_ + tail_) {
      head_.clear();
      tail_ = text;
      RestartHead();
    }
  }
  Integer start = edit_->SelStart(), length = edit_->SelLength();
  // The head is brought to the selection's start in whole units. In "12-34" with the caret at 2,
  // the units "1" and "2-" take the head to 3, which is too far, so it goes back to 1 and the
  // caret follows.
  while (headChars_ < start && !tail_.empty()) {
    MoveUnitRight();
    if (headChars_ > start) {
      MoveUnitLeft();
      break;
    }
  }
  while (headChars_ > start && !head_.empty()) MoveUnitLeft();
  if (headChars_ != start) {
    // The caret stood inside a unit: it goes to the unit's start, the selection keeps its end.
    Integer end = start + length;
    start = headChars_;
    length = length > 0 ? std::max(0, end - start) : 0;
    edit_->SetSelStartGuarded(start);
    if (length > 0) edit_->SetSelLengthGuarded(length);
  }
  // A selection whose caret stands at its start (a Shift selection growing to the left) keeps
  // the head at the caret; any other is widened to whole units.
  if (length > 0 && edit_->CaretPos() != start) {
    Integer end = start + length;
    while (headChars_ < end && !tail_.empty()) MoveUnitRight();
    // The head now ends where the widened selection ends; the state stands there, so the
    // selection is cut from the end of the head.
    edit_->SetSelStartGuarded(start);
    edit_->SetSelLengthGuarded(headChars_ - start);
  }
  // Walking over units has filled both records, and the key handler must count only its own steps.
  inserted_.clear();
  removedCount_ = 0;
}

void TcxMaskEditRegExprExMode::Begin() { ResynchroniseUnits(); }

Integer TcxMaskEditRegExprExMode::RestartHead() {
  tail_ = head_ + tail_;
  head_.clear();
  headChars_ = 0;
  regExpr_->Restart();
  regExpr_->SetAutoComplete(false);
  inserted_.clear();
  // Switching completion off and on makes the expression name its leading literals. If the text
  // begins with them they go to the head unfed, as the state is already behind them; otherwise the
  // state starts again.
  regExpr_->SetAutoComplete(true);
  if (!inserted_.empty() && tail_.compare(0, inserted_.size(), inserted_) == 0) {
    MoveToHead(CharCount(inserted_), false);
  } else {
    regExpr_->Restart();
  }
  inserted_.clear();
  return headChars_;
}

// Shields the leading literals from a selection that starts at 0: the cut text is put back and the
// selection shrinks by their number. "(123" selected whole, with "(" forced, becomes start 1 and
// length 3.
Integer TcxMaskEditRegExprExMode::ReleaseLeadingLiterals(Integer length) {
  tail_ = cutSelection_ + tail_;
  cutSelection_.clear();
  Integer count = RestartHead();
  edit_->SetSelStartGuarded(count);
  edit_->SetSelLengthGuarded(std::max(0, length - count));
  return count;
}

void TcxMaskEditRegExprExMode::CutSelection() {
  // With completion on, one step back may take literals along with a character. The base counts
  // one step for each character, so completion is off meanwhile.
  regExpr_->SetAutoComplete(false);
  TcxMaskEditRegExprMode::CutSelection();
  RestoreAutoComplete();
}

void TcxMaskEditRegExprExMode::PutSelectionBack() {
  regExpr_->SetAutoComplete(false);
  TcxMaskEditRegExprMode::PutSelectionBack();
  RestoreAutoComplete();
}

// Makes the tail match the head after an edit; the edit's text and caret must be up to date by
// then. A fitting tail is fed to its end to learn which literals are now forced there, and these
// are typed at the end of the text. Head "1" and tail "2" with "-" forced next: two steps are
// undone and the tail becomes "2-". A tail that does not fit is dropped.
void TcxMaskEditRegExprExMode::RefitTail() {
  regExpr_->SetAutoComplete(false);
  if (TailFits()) {
    Integer fed = 0;
    for (size_t offset = 0; offset < tail_.size(); ++fed) {
      char32_t c = DecodeUtf8(tail_, offset);
      regExpr_->Advance(c);
    }
    inserted_.clear();
    regExpr_->SetAutoComplete(true);
    String literals = inserted_;
    inserted_.clear();
    for (Integer n = fed + CharCount(literals); n > 0; --n) regExpr_->Automat()->StepBack();
    if (!literals.empty()) {
      Integer caret = edit_->SelStart();
      // SendText types at the caret, so the caret visits the end of the text and then returns.
      edit_->SetSelStartGuarded(CharCount(edit_->Text()));
      SendText(literals);
      edit_->SetSelStartGuarded(caret);
      tail_ += literals;
    }
  } else {
    DropTail();
    RestoreAutoComplete();
  }
}

bool TcxMaskEditRegExprExMode::PressChar(char32_t& c) {
  if (!regExpr_->IsCompiled()) return true;
  Begin();
  Integer start = edit_->SelStart(), length = edit_->SelLength();
  bool cut = length > 0;
  if (cut) {
    CutSelection();
    if (start == 0 && !LeadingLiterals().empty()) {
      Integer count = ReleaseLeadingLiterals(length);
      // Tries again only if something besides the literals was selected. The selection now starts
      // behind them, so this branch is not taken twice.
      if (count > 0 && length > count) return PressChar(c);
      return Finish(false, false);
    }
  }
  char32_t typed = c;
  inserted_.clear();
  if (!regExpr_->Advance(typed)) {
    if (cut) PutSelectionBack();
    BeepIfAllowed();
    return Finish(false, false);
  }
  // The character and its forced literals enter the head together: typing "2" with "-" forced
  // gives "2-" and adds 2 to headChars_. The edit must receive them before RefitTail reads its
  // text and caret.
  String unit = CharText(typed) + inserted_;
  head_ += unit;
  headChars_ += CharCount(unit);
  inserted_.clear();
  SendText(unit);
  RefitTail();
  return Finish(false, false);
}

bool TcxMaskEditRegExprExMode::DeleteBackward() {
  if (!regExpr_->IsCompiled()) return true;
  Begin();
  Integer start = edit_->SelStart(), length = edit_->SelLength();
  if (length > 0) {
    CutSelection();
    if (start == 0 && !LeadingLiterals().empty()) {
      // The retry has a selection that starts behind the literals. If only literals were selected
      // it is empty, and the retry goes on as a single Backspace.
      if (ReleaseLeadingLiterals(length) > 0) return DeleteBackward();
      return Finish(false, false);
    }
    edit_->SendChar(8);
    RefitTail();
    return Finish(false, false);
  }
  if (head_.empty()) return Finish(false, false);
  removedCount_ = 0;
  regExpr_->StepBack();
  if (regExpr_->AtStart() && edit_->SelStart() == removedCount_) {
    // Only forced literals stand before the caret: nothing to delete.
    size_t bytes;
    char32_t first = FirstCharOf(head_, bytes);
    regExpr_->Advance(first);
    BeepIfAllowed();
    return Finish(false, false);
  }
  // The literals taken back by the step go together with their character. Behind "12-" the count
  // is 1 + 1 = 2, so two Backspaces leave "1".
  Integer count = std::min(headChars_, removedCount_ + 1);
  for (Integer i = 0; i < count; ++i) {
    head_.resize(head_.size() - LastCharBytes(head_));
    --headChars_;
    edit_->SendChar(8);
  }
  RefitTail();
  return Finish(false, false);
}

bool TcxMaskEditRegExprExMode::DeleteForward() {
  if (!regExpr_->IsCompiled()) return true;
  Begin();
  // A selection is deleted in the same way by either key.
  if (edit_->SelLength() > 0) return DeleteBackward();
  if (tail_.empty()) return Finish(false, false);
  // The caret stands before literals the mask insists on, so Delete is refused.
  if (edit_->SelStart() == 0 && !LeadingLiterals().empty()) {
    regExpr_->StepBack();
    BeepIfAllowed();
    return Finish(false, false);
  }
  size_t bytes;
  char32_t c = FirstCharOf(tail_, bytes);
  inserted_.clear();
  // Advancing over the character is a trial to learn which literals hang on it. With tail "2-34"
  // one literal is reported, two Deletes are sent and "34" remains.
  Integer depth = regExpr_->Automat()->Depth();
  regExpr_->Advance(c);
  Integer count = std::min(CharCount(tail_), CharCount(inserted_) + 1);
  for (Integer i = 0; i < count; ++i) edit_->SendKeyDown(VK_DELETE);
  tail_ = AfterChars(tail_, count);
  // Back exactly over the steps just taken (a literal typed as the character is no forced one).
  while (regExpr_->Automat()->Depth() > depth) regExpr_->Automat()->StepBack();
  inserted_.clear();
  RefitTail();
  return Finish(false, false);
}

bool TcxMaskEditRegExprExMode::MoveLeft() {
  if (!regExpr_->IsCompiled()) return true;
  Begin();
  Integer start = edit_->SelStart(), length = edit_->SelLength(), caret = edit_->CaretPos();
  if (!edit_->ShiftFlag() && length > 0 && caret == start + length) {
    // The selection leaves the head character by character, so a step back may not take literals
    // with it.
    regExpr_->SetAutoComplete(false);
    MoveToTail(length, true);
    RestoreAutoComplete();
  } else if (edit_->ShiftFlag() || length == 0 || caret != start) {
    Integer moved = MoveUnitLeft();
    // The key let through moves the caret by one character, so only the rest of the unit is sent:
    // one extra Left for "2-".
    for (Integer i = 1; i < moved; ++i) edit_->SendKeyDown(VK_LEFT);
  }
  return Finish(true);
}

bool TcxMaskEditRegExprExMode::MoveRight() {
  if (!regExpr_->IsCompiled()) return true;
  Begin();
  Integer start = edit_->SelStart(), length = edit_->SelLength(), caret = edit_->CaretPos();
  if (!edit_->ShiftFlag() && length > 0 && caret == start) {
    regExpr_->SetAutoComplete(false);
    MoveToHead(length, true);
    RestoreAutoComplete();
  } else if (edit_->ShiftFlag() || length == 0 || caret != start + length) {
    Integer moved = MoveUnitRight();
    for (Integer i = 1; i < moved; ++i) edit_->SendKeyDown(VK_RIGHT);
  }
  return Finish(true);
}

bool TcxMaskEditRegExprExMode::GoToEnd() {
  if (!regExpr_->IsCompiled()) return true;
  Begin();
  // The tail already contains its literals; with completion on, feeding it would add them again.
  regExpr_->SetAutoComplete(false);
  MoveToHead(CharCount(tail_), true);
  RestoreAutoComplete();
  return Finish(true);
}

bool TcxMaskEditRegExprExMode::GoToHome() {
  inserted_.clear();
  return TcxMaskEditRegExprMode::GoToHome();
}

void TcxMaskEditRegExprExMode::AbsorbRest() {
  if (!regExpr_->IsCompiled()) return;
  regExpr_->SetAutoComplete(false);
  TcxMaskEditRegExprMode::AbsorbRest();
  RestoreAutoComplete();
}

void TcxMaskEditRegExprExMode::SetModeText(const String& text) {
  if (!regExpr_->IsCompiled()) return;
  // Unlike in the base mode, the whole text and any literals forced behind it start out as head.
  // With an edit, ResynchroniseUnits then compares this with the text shown and moves the split to
  // the selection.
  regExpr_->SetAutoComplete(false);
  regExpr_->Restart();
  for (size_t offset = 0; offset < text.size();) {
    char32_t c = DecodeUtf8(text, offset);
    regExpr_->Advance(c);
  }
  inserted_.clear();
  regExpr_->SetAutoComplete(true);
  head_ = text + inserted_;
  headChars_ = CharCount(head_);
  synced_ = true;
  tail_.clear();
  inserted_.clear();
  if (edit_) {
    resync_ = true;
    ResynchroniseUnits();
  }
  pendingPasteLength_ = 0;
}

}  // namespace korvan
