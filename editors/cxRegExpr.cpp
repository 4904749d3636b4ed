/*
 * Compiles the text of a regular expression into a state automaton and feeds it input one
 * character at a time, with undo. Compile runs its passes in a fixed order: Tokenize turns the
 * decoded text into lexems, TParser builds a tree of alternatives and items, and TcxRegExprAutomat
 * links the states which that tree holds. Errors gather in errors_ and are thrown together after
 * each of the first two passes. At run time the automaton keeps a set of current states and a
 * history of earlier sets. The matching calls throw until a Compile has succeeded.
 */
#include "editors/cxRegExpr.h"

#include <algorithm>

#include "foundation/cxClasses.h"
#include "rtl/SysUtils.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxRegExprAutomat)
KORVAN_IMPLEMENT_CLASS(TcxRegExpr)

namespace {

// The message templates pass through ReplaceResourceText just before use, so what the user reads
// may differ from the text here. A replacement has to keep the same placeholder: '%s' is filled by
// ResFmt, '%d' by Count in the parser.
const char* const scxRegExprNotAssignedSourceStream = "The source stream is not assigned";
const char* const scxRegExprEmptySourceStream = "The source stream is empty";
const char* const scxRegExprMissing = "Missing '%s'";
const char* const scxRegExprUnnecessary = "Unnecessary '%s'";
const char* const scxRegExprNotSpaceAfterBackslash = "The space character is not allowed after '\\'";
const char* const scxRegExprHexNumberExpected0 = "Hexadecimal number expected";
const char* const scxRegExprHexNumberExpected = "Hexadecimal number expected but '%s' found";
const char* const scxRegExprIllegalSymbol = "Illegal '%s'";
const char* const scxRegExprIllegalQuantifier = "Illegal quantifier '%s'";
const char* const scxRegExprCantUseStar = "The '*' quantifier cannot be applied here";
const char* const scxRegExprCantUsePlus = "The '+' quantifier cannot be applied here";
const char* const scxRegExprIncorrectParameterQuantifier = "Incorrect parameter quantifier";
const char* const scxRegExprCantUseParameterQuantifier =
    "The parameter quantifier cannot be applied here";
const char* const scxRegExprIllegalIntegerValue = "Illegal integer value";
const char* const scxRegExprTooBigReferenceNumber = "Too big reference number";
const char* const scxRegExprEmptyAlternative = "The alternative should not be empty";
const char* const scxRegExprEmptyBlock = "The block should not be empty";
const char* const scxRegExprCantCreateEmptyEnum = "Can't create empty enumeration";
const char* const scxRegExprSubrangeOrder =
    "The starting character of the subrange must be less than the finishing one";
const char* const scxRegExprNotCompiled = "Regular expression is not compiled";
const char* const scxRegExprRepetitionTooBig = "The repetition count must not be greater than %d";
const char* const scxRegExprTooComplex = "The expression is too complex";

String Res(const char* text) { return ReplaceResourceText(text); }
String ResFmt(const char* text, const String& arg) {
  return Format(ReplaceResourceText(text), {arg});
}

String RegExprCharText(char32_t c) {
  String s;
  AppendUtf8(s, c);
  return s;
}

// Gives 0 for an empty string, so callers need no check of their own before comparing characters.
char32_t FirstChar(const String& s) {
  size_t offset = 0;
  return s.empty() ? 0 : DecodeUtf8(s, offset);
}

// ASCII is handled by arithmetic, e.g. 'a' 97 - 32 = 65. Other characters go through AnsiUpperCase
// as UTF-8, and just the first character of the result is kept.
char32_t UpperChar(char32_t c) {
  if (c < 128) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  return FirstChar(AnsiUpperCase(RegExprCharText(c)));
}

// The walk number that makes every state answer once per walk; states of all expressions
// share the counter, which only ever grows.
unsigned long NextEpoch() {
  static thread_local unsigned long epoch = 0;
  return ++epoch;
}

bool IsHexDigit(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// Expects a character that IsHexDigit has accepted. Digits, capitals and small letters follow each
// other in that order in ASCII, so two upper bounds are enough to tell them apart: 'b' fails both
// and gives 98 - 97 + 10 = 11.
int HexValue(char32_t c) {
  if (c <= '9') return int(c - '0');
  if (c <= 'F') return int(c - 'A' + 10);
  return int(c - 'a' + 10);
}

}  // namespace

// Serves two purposes: the tokenizer skips these characters between lexems, and the \s class
// matches them in the input. A change here alters both. Character 0 counts as a space too.
bool IsRegExprSpace(char32_t c) {
  return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

// ---- errors ----------------------------------------------------------------------------------

String TcxRegExprError::ErrorText() const {
  String s;
  if (Line > 0) {
    s = "Line" + IntToStr(Line);
    if (Char > 0) s += ", Char" + IntToStr(Char);
    s += ": ";
  }
  return s + Message;
}

// ---- symbol classes --------------------------------------------------------------------------

bool TcxRegExprSymbol::Matches(char32_t& c, bool case_insensitive) const {
  // The exact test comes first, so a character that already fits stays as typed. Otherwise c is
  // rewritten to the case used in the expression: typing 'a' against the symbol A hands back 'A'
  // to the caller.
  if (c == char_) return true;
  if (case_insensitive && UpperChar(c) == UpperChar(char_)) {
    c = char_;
    return true;
  }
  return false;
}
TOwnedPtr<TcxRegExprItem> TcxRegExprSymbol::Duplicate() const {
  return MakeOwned<TcxRegExprSymbol>(char_);
}

bool TcxRegExprTimeSeparator::Matches(char32_t& c, bool) const {
  // The separator is read from FormatSettings at each test, not stored at compile time, so a
  // compiled expression follows a later change of the setting.
  return c == char32_t(Byte(FormatSettings.TimeSeparator));
}
TOwnedPtr<TcxRegExprItem> TcxRegExprTimeSeparator::Duplicate() const {
  return MakeOwned<TcxRegExprTimeSeparator>();
}
bool TcxRegExprTimeSeparator::LiteralChar(char32_t& c) const {
  // Reporting the separator as a literal lets auto completion enter it by itself, just like an
  // ordinary symbol.
  c = char32_t(Byte(FormatSettings.TimeSeparator));
  return true;
}

bool TcxRegExprDateSeparator::Matches(char32_t& c, bool) const {
  return c == char32_t(Byte(FormatSettings.DateSeparator));
}
TOwnedPtr<TcxRegExprItem> TcxRegExprDateSeparator::Duplicate() const {
  return MakeOwned<TcxRegExprDateSeparator>();
}
bool TcxRegExprDateSeparator::LiteralChar(char32_t& c) const {
  c = char32_t(Byte(FormatSettings.DateSeparator));
  return true;
}

TOwnedPtr<TcxRegExprItem> TcxRegExprSubrange::Duplicate() const {
  return MakeOwned<TcxRegExprSubrange>(first_, last_);
}

// Stops at the first member that matches, which may already have rewritten c to its own case. The
// result is then flipped for an inverse set: with [^ab], 'x' finds no member, so false != true
// accepts it.
bool TcxRegExprUserEnumeration::Matches(char32_t& c, bool case_insensitive) const {
  bool found = false;
  for (const auto& item : items_)
    if (item->Matches(c, case_insensitive)) {
      found = true;
      break;
    }
  return found != inverse_;
}
// Copies the members one by one, because each enumeration owns its items and the copy must not
// share them.
TOwnedPtr<TcxRegExprItem> TcxRegExprUserEnumeration::Duplicate() const {
  auto result = MakeOwned<TcxRegExprUserEnumeration>(inverse_);
  for (const auto& item : items_) result->Add(item->Duplicate());
  return result;
}

TOwnedPtr<TcxRegExprItem> TcxRegExprDigit::Duplicate() const {
  return MakeOwned<TcxRegExprDigit>(inverse_);
}

bool TcxRegExprIdLetter::Matches(char32_t& c, bool) const {
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  return letter != inverse_;
}
TOwnedPtr<TcxRegExprItem> TcxRegExprIdLetter::Duplicate() const {
  return MakeOwned<TcxRegExprIdLetter>(inverse_);
}

bool TcxRegExprSpace::Matches(char32_t& c, bool) const { return IsRegExprSpace(c) != inverse_; }
TOwnedPtr<TcxRegExprItem> TcxRegExprSpace::Duplicate() const {
  return MakeOwned<TcxRegExprSpace>(inverse_);
}

TOwnedPtr<TcxRegExprItem> TcxRegExprAll::Duplicate() const {
  return MakeOwned<TcxRegExprAll>();
}

// ---- quantifiers ---------------------------------------------------------------------------

TOwnedPtr<TcxRegExprQuantifier> TcxRegExprSimpleQuantifier::Duplicate() const {
  return MakeOwned<TcxRegExprSimpleQuantifier>();
}
TOwnedPtr<TcxRegExprQuantifier> TcxRegExprQuestionQuantifier::Duplicate() const {
  return MakeOwned<TcxRegExprQuestionQuantifier>();
}
TOwnedPtr<TcxRegExprQuantifier> TcxRegExprStarQuantifier::Duplicate() const {
  return MakeOwned<TcxRegExprStarQuantifier>();
}
TOwnedPtr<TcxRegExprQuantifier> TcxRegExprPlusQuantifier::Duplicate() const {
  return MakeOwned<TcxRegExprPlusQuantifier>();
}

// ---- states ------------------------------------------------------------------------------------

void TcxRegExprStates::AddAll(const TcxRegExprStates& states) {
  items_.insert(items_.end(), states.items_.begin(), states.items_.end());
}

// Tests the successors of the current states, not the states themselves, and collects those that
// accept c. One epoch covers the whole walk, so a state reachable from several members is added
// once. The receiver is left unchanged; an empty result means that c is refused.
TcxRegExprStates TcxRegExprStates::StepAll(char32_t& c, bool case_insensitive) const {
  TcxRegExprStates result;
  unsigned long epoch = NextEpoch();
  for (TcxRegExprState* member : items_)
    for (TcxRegExprState* next : member->Next()) next->StepOn(c, case_insensitive, result, epoch);
  return result;
}

// The same walk as StepAll without a character to test: it gives the states that some next
// character could lead to. Block states are passed through, so the result holds the states behind
// them.
TcxRegExprStates TcxRegExprStates::Candidates() const {
  TcxRegExprStates result;
  unsigned long epoch = NextEpoch();
  for (TcxRegExprState* member : items_)
    for (TcxRegExprState* next : member->Next()) next->Expanded(result, epoch);
  return result;
}

// Looks at simple states alone, since these carry the final mark. One final member is enough for
// the input to be complete at this point.
bool TcxRegExprStates::ContainsFinal() const {
  for (TcxRegExprState* member : items_) {
    auto* simple = dynamic_cast<TcxRegExprSimpleState*>(member);
    if (simple && simple->Final()) return true;
  }
  return false;
}

// True when all members demand one and the same literal, which then comes back in c. Two states
// that both want '-' qualify; '-' beside a digit class does not, nor does an empty set or the
// start state, which has no item. On false, c may still have been overwritten.
bool TcxRegExprStates::SingleLiteral(char32_t& c) const {
  if (items_.empty()) return false;
  bool first = true;
  for (TcxRegExprState* member : items_) {
    auto* simple = dynamic_cast<TcxRegExprSimpleState*>(member);
    char32_t literal = 0;
    if (!simple || !simple->Item() || !simple->Item()->LiteralChar(literal)) return false;
    if (!first && literal != c) return false;
    c = literal;
    first = false;
  }
  return true;
}

// Hands the character on to the successors without consuming it. The block state relies on this to
// be transparent.
void TcxRegExprState::StepOn(char32_t& c, bool case_insensitive, TcxRegExprStates& out,
                             unsigned long epoch) {
  for (TcxRegExprState* next : next_) next->StepOn(c, case_insensitive, out, epoch);
}

void TcxRegExprState::Expanded(TcxRegExprStates& out, unsigned long epoch) {
  if (Visit(epoch)) out.Add(this);
}

void TcxRegExprSimpleState::StepOn(char32_t& c, bool case_insensitive, TcxRegExprStates& out,
                                   unsigned long epoch) {
  // The start state has no item and so never matches. Visit comes before Matches, so a state
  // reached by a second route in the same walk is neither tested nor added again.
  if (item_ && Visit(epoch) && item_->Matches(c, case_insensitive)) out.Add(this);
}

// Copies the item but neither the links nor the final mark. Duplicates are therefore made while
// parsing, before the automaton links the finished tree.
TOwnedPtr<TcxRegExprState> TcxRegExprSimpleState::Duplicate() const {
  return MakeOwned<TcxRegExprSimpleState>(item_ ? item_->Duplicate() : nullptr);
}

void TcxRegExprSimpleState::Expanded(TcxRegExprStates& out, unsigned long epoch) {
  if (Visit(epoch)) out.Add(this);
}

void TcxRegExprBlockState::StepOn(char32_t& c, bool case_insensitive, TcxRegExprStates& out,
                                  unsigned long epoch) {
  // The Visit test ends cycles: a repeated block links its exit back to its entry, and if an
  // alternative can be skipped the entry links to the exit, which would otherwise recurse forever.
  if (Visit(epoch)) TcxRegExprState::StepOn(c, case_insensitive, out, epoch);
}

TOwnedPtr<TcxRegExprState> TcxRegExprBlockState::Duplicate() const {
  return MakeOwned<TcxRegExprBlockState>();
}

// Adds the states behind the block and not the block itself, since a block state consumes no
// character. Visit guards against the same cycles as in StepOn.
void TcxRegExprBlockState::Expanded(TcxRegExprStates& out, unsigned long epoch) {
  if (!Visit(epoch)) return;
  for (TcxRegExprState* next : Next()) next->Expanded(out, epoch);
}

// ---- parser items ------------------------------------------------------------------------------

TcxRegExprParserItem::TcxRegExprParserItem(TOwnedPtr<TcxRegExprQuantifier> quantifier)
    : quantifier_(quantifier ? std::move(quantifier) : MakeOwned<TcxRegExprSimpleQuantifier>()) {}

// An item without a written quantifier holds a TcxRegExprSimpleQuantifier instead of null, so the
// test is on the type. Quantifier() can thus be used without a null check.
bool TcxRegExprParserItem::HasQuantifier() const {
  return dynamic_cast<const TcxRegExprSimpleQuantifier*>(quantifier_.get()) == nullptr;
}

// A null argument is ignored, which keeps quantifier_ from ever becoming null.
void TcxRegExprParserItem::ReplaceQuantifier(TOwnedPtr<TcxRegExprQuantifier> quantifier) {
  if (quantifier) quantifier_ = std::move(quantifier);
}

TcxRegExprParserSimpleItem::TcxRegExprParserSimpleItem(TOwnedPtr<TcxRegExprItem> item,
                                                       TOwnedPtr<TcxRegExprQuantifier> quantifier)
    : TcxRegExprParserItem(std::move(quantifier)),
      state_(MakeOwned<TcxRegExprSimpleState>(std::move(item))) {}

// Builds a new item with a state of its own. Sharing the state would merge the links of both
// places in the expression.
TOwnedPtr<TcxRegExprParserItem> TcxRegExprParserSimpleItem::Duplicate() const {
  return MakeOwned<TcxRegExprParserSimpleItem>(
      state_->Item() ? state_->Item()->Duplicate() : nullptr, Quantifier()->Duplicate());
}

String TcxRegExprParserSimpleItem::DumpText() const {
  return "item --> " + Quantifier()->DumpText() + "\r\n";
}

String TcxRegExprParserAlt::DumpText() const {
  String s = "<Start_Alt>\r\n";
  for (const auto& item : Items) s += item->DumpText();
  return s + "<Finish_Alt>\r\n";
}

// Goes by the quantifiers of the items alone and does not look inside blocks; MatchesEmpty does
// that. An alternative without items counts as skippable, because all_of is true for an empty
// range.
bool TcxRegExprParserAlt::OnlySkippable() const {
  return std::all_of(Items.begin(), Items.end(), [](const auto& item) { return item->AllowsAbsence(); });
}

// Walks back from the end and stops after the first item that has to be present. In ab? both b and
// a are marked, since the input may end after either.
void TcxRegExprParserAlt::MarkFinal() {
  for (auto it = Items.rbegin(); it != Items.rend(); ++it) {
    (*it)->MarkFinal();
    if (!(*it)->AllowsAbsence()) break;
  }
}

String TcxRegExprParserAlts::DumpText() const {
  String s;
  for (const auto& alt : Items) s += alt->DumpText();
  return s;
}

TcxRegExprParserBlockItem::TcxRegExprParserBlockItem(TOwnedPtr<TcxRegExprQuantifier> quantifier)
    : TcxRegExprParserItem(std::move(quantifier)),
      entry_(MakeOwned<TcxRegExprBlockState>()),
      exit_(MakeOwned<TcxRegExprBlockState>()) {}

// A block can match nothing for two reasons: its own quantifier allows absence, or all items of
// one alternative can match nothing. So (a?|b) qualifies through its first alternative although
// the block carries no quantifier. The parser uses this to refuse endless repetition.
bool TcxRegExprParserBlockItem::MatchesEmpty() const {
  if (AllowsAbsence()) return true;
  for (const auto& alt : alts_.Items)
    if (std::all_of(alt->Items.begin(), alt->Items.end(),
                    [](const auto& item) { return item->MatchesEmpty(); }))
      return true;
  return false;
}

// A deep copy with fresh entry and exit states. The copy is not entered in the parser's group
// list, so it does not shift the numbers of back references.
TOwnedPtr<TcxRegExprParserItem> TcxRegExprParserBlockItem::Duplicate() const {
  auto result = MakeOwned<TcxRegExprParserBlockItem>(Quantifier()->Duplicate());
  for (const auto& alt : alts_.Items) {
    auto copy = MakeOwned<TcxRegExprParserAlt>();
    for (const auto& item : alt->Items) copy->Items.push_back(item->Duplicate());
    result->alts_.Items.push_back(std::move(copy));
  }
  return result;
}

String TcxRegExprParserBlockItem::DumpText() const {
  return "<Start_Block>\r\n" + alts_.DumpText() + "<Finish_Block> --> " + Quantifier()->DumpText() + "\r\n";
}

void TcxRegExprParserBlockItem::MarkFinal() {
  for (const auto& alt : alts_.Items) alt->MarkFinal();
}

// One for the block itself plus its contents, counted through nested blocks. The parser needs this
// figure before copying, to know what a copy will cost against the item bound.
Integer TcxRegExprParserBlockItem::ItemCount() const {
  Integer count = 1;
  for (const auto& alt : alts_.Items)
    for (const auto& item : alt->Items) count += item->ItemCount();
  return count;
}

// ---- linking -----------------------------------------------------------------------------------

namespace {

void LinkItems(TcxRegExprParserAlt& alt);

// Entries of the items from the first, up to and including the first that is not skippable.
void LinkEntryStates(TcxRegExprState* from, const TcxRegExprParserAlt& alt) {
  // For a?bc the links go to a and to b and then stop, because b cannot be skipped.
  for (const auto& item : alt.Items) {
    from->AddNext(item->EntryState());
    if (!item->AllowsAbsence()) break;
  }
}

// Turns the order of items into links between states, descending into blocks. It has to run once
// for each alternative of the finished tree, as it appends links and never clears them.
void LinkItems(TcxRegExprParserAlt& alt) {
  auto& items = alt.Items;
  for (size_t i = 0; i < items.size(); ++i) {
    TcxRegExprParserItem* item = items[i].get();
    // The exit leads to the following items up to the first one that must be present: in ab?c, a
    // is linked to b and to c.
    for (size_t j = i + 1; j < items.size(); ++j) {
      item->ExitState()->AddNext(items[j]->EntryState());
      if (!items[j]->AllowsAbsence()) break;
    }
    // Repetition is a link from the exit back to the entry, so another round can start wherever
    // the item has ended.
    if (item->AllowsRepetition()) item->ExitState()->AddNext(item->EntryState());
    auto* block = dynamic_cast<TcxRegExprParserBlockItem*>(item);
    if (!block) continue;
    bool skippable_alt = false;
    for (const auto& inner : block->Alts().Items) {
      LinkEntryStates(block->EntryState(), *inner);
      skippable_alt = skippable_alt || inner->OnlySkippable();
    }
    // Lets a walk pass a block such as (a?) without input, even though the block has no quantifier
    // that allows absence.
    if (skippable_alt) block->EntryState()->AddNext(block->ExitState());
    for (const auto& inner : block->Alts().Items) LinkItems(*inner);
    // The entry rule applied backwards: in (ab?) both b and a lead to the block's exit, since
    // either may be the last item matched.
    for (const auto& inner : block->Alts().Items)
      for (auto it = inner->Items.rbegin(); it != inner->Items.rend(); ++it) {
        (*it)->ExitState()->AddNext(block->ExitState());
        if (!(*it)->AllowsAbsence()) break;
      }
  }
}

}  // namespace

// ---- automaton -------------------------------------------------------------------------------

TcxRegExprAutomat::TcxRegExprAutomat(TOwnedPtr<TcxRegExprParserAlts> alts, TcxRegExpr* owner)
    : alts_(std::move(alts)), owner_(owner), start_(MakeOwned<TcxRegExprSimpleState>(nullptr)) {
  // The links are plain pointers into states owned by the tree, so alts_ has to live as long as
  // the automaton. The start state stands outside the tree and leads to the first items of each
  // alternative.
  for (const auto& alt : alts_->Items) {
    LinkItems(*alt);
    alt->MarkFinal();
    LinkEntryStates(start_.get(), *alt);
    // When an alternative can be skipped as a whole, as in a*|b, empty input is already complete,
    // so the start state itself is final.
    if (alt->OnlySkippable()) start_->SetFinal(true);
  }
  current_.Add(start_.get());
}

TcxRegExprAutomat::~TcxRegExprAutomat() = default;

// On refusal it returns before touching current_ or history_, so the caller may simply try another
// character. On success the old set moves to the history, one entry for each accepted character.
bool TcxRegExprAutomat::Advance(char32_t& c, bool case_insensitive) {
  TcxRegExprStates next = current_.StepAll(c, case_insensitive);
  if (next.Count() == 0) return false;
  history_.push_back(std::move(current_));
  current_ = std::move(next);
  return true;
}

// Restores the previous set as it was stored, without matching anything again. False means that no
// accepted character is left to take back.
bool TcxRegExprAutomat::StepBack() {
  if (history_.empty()) return false;
  current_ = std::move(history_.back());
  history_.pop_back();
  return true;
}

// Also drops the history, so StepBack cannot return to the time before the restart.
void TcxRegExprAutomat::Restart() {
  history_.clear();
  current_ = TcxRegExprStates();
  current_.Add(start_.get());
}

// Looking at the first member is enough: no link leads back to the start state and it has no item,
// so a step never puts it into a set.
bool TcxRegExprAutomat::AtStart() const {
  return current_.Count() > 0 && current_.Item(0) == start_.get();
}

void TcxRegExprAutomat::InsertForcedLiterals() {
  // A run of forced literals is a function of the set it starts from: a set met again in the
  // same run (the starting one included) would repeat forever (a repeated literal before a part that matches nothing), so
  // the run stops there.
  std::vector<TcxRegExprStates> run{current_};
  // Stops as soon as the input could be complete. For ab?, a is inserted from the start, but b is
  // not, because after a the user may be done.
  while (!current_.ContainsFinal()) {
    TcxRegExprStates candidates = current_.Candidates();
    char32_t c = 0;
    // With \d\d/\d\d and two digits entered, the date separator is the sole candidate and is
    // inserted. The next candidate is a digit class, which names no single character, so the loop
    // ends there.
    if (!candidates.SingleLiteral(c)) break;
    if (std::find(run.begin(), run.end(), candidates) != run.end()) break;
    run.push_back(candidates);
    // The owner is told before the set changes, so a handler that queries the expression still
    // sees the position in front of the literal.
    owner_->DoLiteralInserted(c);
    // An inserted literal gets a history entry of its own, like a typed character.
    // RemoveForcedLiterals takes these back one at a time.
    history_.push_back(std::move(current_));
    current_ = std::move(candidates);
  }
}

// Works back over the literals at the end of the input that InsertForcedLiterals would have
// entered. The history does not record who entered a character, so this is worked out again from
// the sets.
void TcxRegExprAutomat::RemoveForcedLiterals() {
  char32_t c = 0;
  while (current_.SingleLiteral(c)) {
    if (history_.empty()) break;
    char32_t before = 0;
    const TcxRegExprStates& previous = history_.back();
    // A literal counts as forced when the set before it left no other choice and was not final.
    // After a final set, or where a digit was possible too, the user must have typed it, so it
    // stays.
    if (!previous.Candidates().SingleLiteral(before) || previous.ContainsFinal()) break;
    owner_->DoLiteralRemoved();
    current_ = std::move(history_.back());
    history_.pop_back();
  }
}

// ---- the compiler: reading -------------------------------------------------------------------

TcxRegExpr::TcxRegExpr(TEnclosure enclosing) : TSubObject(enclosing), source_(MakeOwned<TMemoryStream>()) {}

TcxRegExpr::~TcxRegExpr() = default;

// The position is line first, then character, while AddLexem takes the character first. Both are
// plain integers, so the compiler will not notice a swap. Passing 0, 0 reports an error without a
// position.
void TcxRegExpr::Error(Integer line, Integer chr, const String& message) {
  errors_.Add(line, chr, message);
}

// Position is kept for messages: CR raises the line and LF resets the column, so a CR LF pair does
// both and the next character is column 1. Callers must check AtEnd first, since there is no
// bounds test here.
char32_t TcxRegExpr::ReadChar() {
  char32_t c = text_[readPos_++];
  if (c == 13)
    ++line_;
  else if (c == 10)
    column_ = 0;
  else
    ++column_;
  return c;
}

void TcxRegExpr::AddLexem(Byte kind, char32_t c, Integer chr, Integer line) {
  lexems_.Add(TcxLexem{chr, kind, line, RegExprCharText(c)});
}

// Spaces between lexems are dropped; quotes, escapes, sets and quantifier parameters are read by
// their own methods, which consume text up to their end. A bracket inside those therefore never
// reaches the depth count.
void TcxRegExpr::Tokenize() {
  Integer depth = 0;
  while (!AtEnd()) {
    char32_t c = ReadChar();
    if (IsRegExprSpace(c)) continue;
    switch (c) {
      case '\'': ReadQuoted(); break;
      case '(': AddLexem(cxlkOperator, c, column_, line_); ++depth; break;
      case ')': AddLexem(cxlkOperator, c, column_, line_); --depth; break;
      case '*': case '+': case '?': case '|': AddLexem(cxlkOperator, c, column_, line_); break;
      case '.': AddLexem(cxlkAny, c, column_, line_); break;
      case '/': AddLexem(cxlkDateSeparator, c, column_, line_); break;
      case ':': AddLexem(cxlkTimeSeparator, c, column_, line_); break;
      case '[': AddLexem(cxlkOperator, c, column_, line_); ReadSet(); break;
      case '\\': ReadEscape(); break;
      case '{': AddLexem(cxlkOperator, c, column_, line_); ReadQuantifierParameters(); break;
      default: AddLexem(cxlkLiteral, c, column_, line_); break;
    }
  }
  // This is a balance over the whole text, so there is no position to give. A pair in the wrong
  // order, as in ")(", balances to 0 and is left to the parser, which refuses the ")" as illegal.
  if (depth > 0) Error(0, 0, ResFmt(scxRegExprMissing, ")"));
  if (depth < 0) Error(0, 0, ResFmt(scxRegExprUnnecessary, ")"));
}

void TcxRegExpr::ReadQuoted() {
  while (!AtEnd()) {
    char32_t c = ReadChar();
    if (c == '\'') {
      // A doubled quote stands for one quote character, so 'it''s' yields i, t, ' and s. A single
      // quote ends the run.
      if (AtEnd() || PeekChar() != '\'') return;
      ReadChar();
    }
    // Each quoted character becomes its own literal, spaces included. A quantifier after the
    // closing quote thus applies to the last character: in 'ab'* just b is repeated.
    AddLexem(cxlkLiteral, c, column_, line_);
  }
  Error(line_, column_ + 1, ResFmt(scxRegExprMissing, " ' "));
}

void TcxRegExpr::ReadEscape() {
  // Saves the position of the backslash, so a later message about the lexem points at the start of
  // the escape.
  Integer chr = column_, line = line_;
  if (AtEnd()) return;
  char32_t c = ReadChar();
  // \0 is not a reference, as groups are numbered from 1; it falls through to the default case and
  // gives the literal 0.
  if (c >= '1' && c <= '9') {
    AddLexem(cxlkReference, c, chr, line);
    return;
  }
  if (IsRegExprSpace(c)) {
    Error(line_, column_, Res(scxRegExprNotSpaceAfterBackslash));
    return;
  }
  switch (c) {
    case 'd': AddLexem(cxlkDigit, c, chr, line); return;
    case 'D': AddLexem(cxlkNotDigit, c, chr, line); return;
    case 'w': AddLexem(cxlkIdLetter, c, chr, line); return;
    case 'W': AddLexem(cxlkNotIdLetter, c, chr, line); return;
    case 's': AddLexem(cxlkSpace, c, chr, line); return;
    case 'S': AddLexem(cxlkNotSpace, c, chr, line); return;
    case 't': AddLexem(cxlkLiteral, 9, chr, line); return;
    case 'n': AddLexem(cxlkLiteral, 10, chr, line); return;
    case 'r': AddLexem(cxlkLiteral, 13, chr, line); return;
    case 'f': AddLexem(cxlkLiteral, 12, chr, line); return;
    case 'a': AddLexem(cxlkLiteral, 7, chr, line); return;
    case 'e': AddLexem(cxlkLiteral, 27, chr, line); return;
    // Unlike the date and time separators, the decimal separator is fixed here as an ordinary
    // literal. A later change of the setting takes effect with the next Compile.
    case 'p': AddLexem(cxlkLiteral, char32_t(Byte(FormatSettings.DecimalSeparator)), chr, line); return;
    case 'x': {
      int value = 0;
      // Exactly two digits are read: \x41 gives 0 * 16 + 4 = 4, then 4 * 16 + 1 = 65, the letter
      // A. In \x412 the 2 is a literal of its own.
      for (int i = 0; i < 2; ++i) {
        if (AtEnd()) {
          Error(line_, column_ + 1, Res(scxRegExprHexNumberExpected0));
          return;
        }
        char32_t digit = ReadChar();
        if (!IsHexDigit(digit)) {
          Error(line_, column_, ResFmt(scxRegExprHexNumberExpected, RegExprCharText(digit)));
          return;
        }
        value = value * 16 + HexValue(digit);
      }
      AddLexem(cxlkLiteral, char32_t(value), chr, line);
      return;
    }
    default: AddLexem(cxlkLiteral, c, chr, line); return;
  }
}

// Inside a set, characters such as . * and ( lose their special meaning and fall through to
// literals. Spaces are skipped before the first-character test, so [ ^a] is still an inverse set.
void TcxRegExpr::ReadSet() {
  bool first = true;
  while (!AtEnd()) {
    char32_t c = ReadChar();
    if (IsRegExprSpace(c)) continue;
    bool was_first = first;
    first = false;
    switch (c) {
      case '\'': ReadQuoted(); continue;
      case ']': AddLexem(cxlkOperator, c, column_, line_); return;
      case '/': AddLexem(cxlkDateSeparator, c, column_, line_); continue;
      case ':': AddLexem(cxlkTimeSeparator, c, column_, line_); continue;
      case '\\': ReadEscape(); continue;
      default: break;
    }
    // The ^ negates in first place alone, and a minus in first place is a plain character.
    if (c == '^' && was_first) {
      AddLexem(cxlkOperator, c, column_, line_);
    } else if (c == '-' && !was_first) {
      // A minus before the closing bracket is the character itself, otherwise a range.
      size_t p = readPos_;
      while (p < text_.size() && IsRegExprSpace(text_[p])) ++p;
      // Looks ahead without consuming, skipping spaces as the main loop would, so [a- ] treats the
      // minus as a character just like [a-].
      bool last = p < text_.size() && text_[p] == ']';
      AddLexem(last ? cxlkLiteral : cxlkOperator, c, column_, line_);
    } else {
      AddLexem(cxlkLiteral, c, column_, line_);
    }
  }
  Error(line_, column_ + 1, ResFmt(scxRegExprMissing, "]"));
}

// Digits that stand together form one integer lexem, kept as text so that Count can check its size
// before converting it. A wrong symbol is reported and reading goes on, so one pass can report
// several.
void TcxRegExpr::ReadQuantifierParameters() {
  while (!AtEnd()) {
    char32_t c = ReadChar();
    if (IsRegExprSpace(c)) continue;
    if (c >= '0' && c <= '9') {
      Integer chr = column_;
      String number = RegExprCharText(c);
      while (!AtEnd() && PeekChar() >= '0' && PeekChar() <= '9') number += char(ReadChar());
      lexems_.Add(TcxLexem{chr, cxlkInteger, line_, number});
      continue;
    }
    if (c == ',') {
      AddLexem(cxlkOperator, c, column_, line_);
    } else if (c == '}') {
      AddLexem(cxlkOperator, c, column_, line_);
      return;
    } else {
      Error(line_, column_, ResFmt(scxRegExprIllegalSymbol, c == '\'' ? String(" ' ") : RegExprCharText(c)));
    }
  }
  Error(line_, column_ + 1, ResFmt(scxRegExprMissing, "}"));
}

// ---- the compiler: parsing ---------------------------------------------------------------------

struct TcxRegExpr::TParser {
  explicit TParser(TcxRegExpr& owner) : expr(owner), lexems(owner.lexems_) {}

  enum TEnd { endInput, endBar, endGroup };

  TcxRegExpr& expr;
  // Filled by Tokenize before the parser exists and not changed during the parse, so the pointers
  // and references to lexems held by the methods below stay valid.
  const TcxLexems& lexems;
  Integer cursor = 0;
  // In the order of the opening brackets, so \1 is entry 0. The alternatives own the groups; this
  // list merely points at them.
  std::vector<TcxRegExprParserBlockItem*> groups;
  // Groups that a parameter quantifier replaced by their copies: kept until the end of the
  // parse, since the group list still names them and a back reference copies them as written.
  std::vector<TOwnedPtr<TcxRegExprParserItem>> retired;
  Integer itemCount = 0;
  bool aborted = false;

  // Testing aborted here makes the parsing loops run out as if the input had ended, so an exceeded
  // bound needs no extra handling in them.
  bool HasLexem() const { return !aborted && cursor < lexems.Count(); }
  const TcxLexem& Peek() const { return lexems.Item(cursor); }
  const TcxLexem& Next() { return lexems.Item(cursor++); }
  // Checks the kind as well as the text: an escaped or quoted * is a literal lexem with the same
  // text and must not act as an operator.
  static bool IsOperator(const TcxLexem& l, char c) {
    return l.Kind == cxlkOperator && l.Text.size() == 1 && l.Text[0] == c;
  }
  void Error(const TcxLexem& l, const String& message) { expr.Error(l.Line, l.Char, message); }

  // Counts `count` more items; over the bound the parse ends with one message.
  bool Reserve(const TcxLexem& l, Integer count) {
    // Reservation comes before the items are built, so an expression that multiplies its size
    // through nested quantifiers is stopped before the copies are made.
    if (itemCount + count <= cxRegExprMaxItemCount) {
      itemCount += count;
      return true;
    }
    Error(l, Res(scxRegExprTooComplex));
    aborted = true;
    return false;
  }

  TOwnedPtr<TcxRegExprParserAlts> ParseExpression() {
    auto alts = MakeOwned<TcxRegExprParserAlts>();
    TEnd end;
    do {
      alts->Items.push_back(MakeOwned<TcxRegExprParserAlt>());
      end = ParseAlternative(*alts->Items.back(), true);
    } while (end == endBar);
    return alts;
  }

  static TOwnedPtr<TcxRegExprItem> ClassOf(const TcxLexem& l) {
    switch (l.Kind) {
      case cxlkAny: return MakeOwned<TcxRegExprAll>();
      case cxlkIdLetter: case cxlkNotIdLetter:
        return MakeOwned<TcxRegExprIdLetter>(l.Kind == cxlkNotIdLetter);
      case cxlkDigit: case cxlkNotDigit: return MakeOwned<TcxRegExprDigit>(l.Kind == cxlkNotDigit);
      case cxlkSpace: case cxlkNotSpace: return MakeOwned<TcxRegExprSpace>(l.Kind == cxlkNotSpace);
      case cxlkDateSeparator: return MakeOwned<TcxRegExprDateSeparator>();
      case cxlkTimeSeparator: return MakeOwned<TcxRegExprTimeSeparator>();
      // Also reached by a reference inside a set: [\1] stands for the character 1, as the lexem's
      // text is the bare digit.
      default: return MakeOwned<TcxRegExprSymbol>(FirstChar(l.Text));
    }
  }

  TEnd ParseAlternative(TcxRegExprParserAlt& alt, bool top) {
    if (aborted) return endInput;
    if (!HasLexem()) {
      // Reached for a text such as a| where nothing follows the bar, so there is no lexem to take
      // a position from.
      expr.Error(0, 0, Res(scxRegExprEmptyAlternative));
      return endInput;
    }
    if (IsOperator(Peek(), '|')) {
      // The bar is consumed and reported as the end of this alternative. Parsing goes on with the
      // next one, so further errors are found in the same run.
      Error(Next(), Res(scxRegExprEmptyAlternative));
      return endBar;
    }
    if (!top && IsOperator(Peek(), ')')) {
      Error(Next(), Res(scxRegExprEmptyBlock));
      return endGroup;
    }
    TcxRegExprParserItem* current = nullptr;
    auto add = [&](TOwnedPtr<TcxRegExprParserItem> item) {
      current = item.get();
      alt.Items.push_back(std::move(item));
    };
    while (HasLexem()) {
      const TcxLexem& l = Next();
      if (l.Kind != cxlkOperator) {
        // An integer arrives here as the remains of a broken quantifier: in a{,5} the comma is
        // refused first, and then the 5 is met on its own.
        if (l.Kind == cxlkInteger) {
          Error(l, Res(scxRegExprIllegalIntegerValue));
        } else if (l.Kind == cxlkReference) {
          size_t n = size_t(l.Text[0] - '0');
          // A reference copies the group's pattern, not the text it matched, so (\d)\1 accepts 12
          // as well as 11. With n - 1 as index, \2 needs at least two groups opened so far.
          if (n - 1 < groups.size()) {
            if (Reserve(l, groups[n - 1]->ItemCount())) add(groups[n - 1]->Duplicate());
          } else {
            Error(l, Res(scxRegExprTooBigReferenceNumber));
          }
        } else if (Reserve(l, 1)) {
          add(MakeOwned<TcxRegExprParserSimpleItem>(ClassOf(l)));
        }
        continue;
      }
      switch (l.Text[0]) {
        case '(':
          if (Reserve(l, 1)) add(ParseGroup());
          break;
        case '[':
          if (Reserve(l, 1)) add(ParseSet());
          break;
        case ')':
          if (!top) return endGroup;
          Error(l, ResFmt(scxRegExprIllegalSymbol, ")"));
          break;
        case '|': return endBar;
        case '?': case '*': case '+': {
          String q = l.Text;
          // There is nothing to quantify at the start of an alternative, so *a and (+a) are
          // refused.
          if (!current) {
            Error(l, ResFmt(scxRegExprIllegalQuantifier, q));
          } else if (q != "?" && current->MatchesEmpty()) {
            Error(l, Res(q == "*" ? scxRegExprCantUseStar : scxRegExprCantUsePlus));
          } else {
            TOwnedPtr<TcxRegExprQuantifier> quantifier;
            if (q == "?") quantifier = MakeOwned<TcxRegExprQuestionQuantifier>();
            else if (q == "*") quantifier = MakeOwned<TcxRegExprStarQuantifier>();
            else quantifier = MakeOwned<TcxRegExprPlusQuantifier>();
            current = ApplyQuantifier(alt, std::move(quantifier));
          }
          break;
        }
        case '{':
          if (!current) Error(l, Res(scxRegExprIncorrectParameterQuantifier));
          else current = ReadParameterQuantifier(alt, l);
          break;
        case '-': case ']': case '}': Error(l, ResFmt(scxRegExprIllegalSymbol, l.Text)); break;
        default: break;  // "," and "^"
      }
    }
    return endInput;
  }

  // Gives the last item of the alternative the quantifier, wrapping it in a group of its own
  // when it already has one.
  TcxRegExprParserItem* ApplyQuantifier(TcxRegExprParserAlt& alt,
                                        TOwnedPtr<TcxRegExprQuantifier> quantifier) {
    auto& last = alt.Items.back();
    // A second quantifier cannot replace the first without changing the meaning, so a+? becomes
    // (a+)?. The wrapping group is not added to groups, which keeps the reference numbers as
    // written.
    if (!last->HasQuantifier()) {
      last->ReplaceQuantifier(std::move(quantifier));
      return last.get();
    }
    auto group = MakeOwned<TcxRegExprParserBlockItem>(std::move(quantifier));
    group->Alts().Items.push_back(MakeOwned<TcxRegExprParserAlt>());
    group->Alts().Items.back()->Items.push_back(std::move(last));
    last = std::move(group);
    return last.get();
  }

  TOwnedPtr<TcxRegExprParserItem> ParseGroup() {
    auto group = MakeOwned<TcxRegExprParserBlockItem>();
    // Entered before the contents are parsed, so an outer group gets a lower number than the
    // groups inside it.
    groups.push_back(group.get());
    TEnd end;
    do {
      group->Alts().Items.push_back(MakeOwned<TcxRegExprParserAlt>());
      end = ParseAlternative(*group->Alts().Items.back(), false);
    } while (end == endBar);
    return group;
  }

  TOwnedPtr<TcxRegExprParserItem> ParseSet() {
    auto set = MakeOwned<TcxRegExprUserEnumeration>();
    // Moves the set out, so it may run once and has to be the last act of the method.
    auto finish = [&] { return MakeOwned<TcxRegExprParserSimpleItem>(std::move(set)); };
    if (!HasLexem()) return finish();
    const TcxLexem* l = &Next();
    if (IsOperator(*l, '^')) {
      set->SetInverse(true);
      if (!HasLexem()) return finish();
      l = &Next();
    }
    if (IsOperator(*l, ']')) {
      Error(*l, Res(scxRegExprCantCreateEmptyEnum));
      return finish();
    }
    // One lexem is held back in l until the next shows whether a range begins. For [a-cx], a
    // waits, the minus makes it the range a to c, then x waits and is added on its own when ]
    // follows.
    while (!IsOperator(*l, ']')) {
      if (!HasLexem()) break;
      const TcxLexem* n = &Next();
      if (IsOperator(*n, '-')) {
        if (!HasLexem()) break;
        const TcxLexem& e = Next();
        char32_t first = FirstChar(l->Text), last = FirstChar(e.Text);
        // The order is strict, so [a-a] is refused just like [c-a].
        if (last > first)
          set->Add(MakeOwned<TcxRegExprSubrange>(first, last));
        else
          Error(e, Res(scxRegExprSubrangeOrder));
        if (!HasLexem()) break;
        l = &Next();
        // After a complete range another minus has no left side, as in [a-c-e], so it is reported
        // and skipped.
        while (IsOperator(*l, '-')) {
          Error(*l, ResFmt(scxRegExprIllegalSymbol, "-"));
          if (!HasLexem()) return finish();
          l = &Next();
        }
      } else {
        set->Add(ClassOf(*l));
        l = n;
      }
    }
    return finish();
  }

  // After "{": n}, n,} or n,m}.
  TcxRegExprParserItem* ReadParameterQuantifier(TcxRegExprParserAlt& alt, const TcxLexem& brace) {
    const TcxLexem* last = &brace;
    auto next = [&]() -> const TcxLexem* {
      if (!HasLexem()) return nullptr;
      last = &Next();
      return last;
    };
    // Keeps the item as it was and blames the last lexem read. The lexems up to the closing brace
    // stay unread and are met by ParseAlternative.
    auto incorrect = [&]() -> TcxRegExprParserItem* {
      Error(*last, Res(scxRegExprIncorrectParameterQuantifier));
      return alt.Items.back().get();
    };
    const TcxLexem* l = next();
    if (!l || l->Kind != cxlkInteger) return incorrect();
    const TcxLexem& first = *l;
    l = next();
    if (!l) return incorrect();
    // Passing the same lexem for both counts marks the form {n}, while a null upper count marks
    // {n,}. Expand tells the forms apart by these pointers.
    if (IsOperator(*l, '}')) return Expand(alt, brace, first, &first);
    if (!IsOperator(*l, ',')) return incorrect();
    l = next();
    if (!l) return incorrect();
    if (IsOperator(*l, '}')) return Expand(alt, brace, first, nullptr);
    if (l->Kind != cxlkInteger) return incorrect();
    const TcxLexem& second = *l;
    l = next();
    if (!l || !IsOperator(*l, '}')) return incorrect();
    return Expand(alt, brace, first, &second);
  }

  // A count of a parameter quantifier, or -1 (with a message) above the bound.
  Integer Count(const TcxLexem& l) {
    String digits = l.Text;
    size_t nonzero = digits.find_first_not_of('0');
    // Leading zeros go first, so 007 becomes 7 and the length test counts digits that matter. At
    // most nine remain, and 999999999 fits a 32-bit integer, so the conversion cannot overflow.
    digits = nonzero == String::npos ? "0" : digits.substr(nonzero);
    if (digits.size() > 9 || StrToInt(digits) > cxRegExprMaxRepetitionCount) {
      Error(l, Format(Res(scxRegExprRepetitionTooBig), {cxRegExprMaxRepetitionCount}));
      return -1;
    }
    return StrToInt(digits);
  }

  // Replaces the alternative's last item by a group of its copies: n of them, then a starred
  // one (no upper count) or a chain of optional ones up to m.
  TcxRegExprParserItem* Expand(TcxRegExprParserAlt& alt, const TcxLexem& brace, const TcxLexem& nl,
                               const TcxLexem* ml) {
    auto& current = alt.Items.back();
    Integer n = Count(nl);
    if (n < 0) return current.get();
    // For {n} the count is not read twice, which would report a number above the bound twice.
    Integer m = ml && ml != &nl ? Count(*ml) : n;
    if (m < 0) return current.get();
    if (ml && m < n) {
      Error(*ml, Res(scxRegExprIncorrectParameterQuantifier));
      return current.get();
    }
    // An item that may be absent is refused. With no upper count, one that can match nothing is
    // refused too, since its last copy is going to be starred.
    if (current->AllowsAbsence() || (!ml && current->MatchesEmpty())) {
      Error(brace, Res(scxRegExprCantUseParameterQuantifier));
      return current.get();
    }
    // For {n,} there are n plain copies and a starred one; for {n,m} there are m. The extra copies
    // + 1 in the reservation pays for the groups around them: four copies of an item that counts 1
    // reserve 1 * 4 + 4 + 1 = 9.
    Integer copies = ml ? m : n + 1;
    if (!Reserve(brace, current->ItemCount() * copies + copies + 1)) return current.get();
    auto group = MakeOwned<TcxRegExprParserBlockItem>();
    group->Alts().Items.push_back(MakeOwned<TcxRegExprParserAlt>());
    auto& items = group->Alts().Items.back()->Items;
    // a{2,} becomes (aaa*), and a{2,4} becomes (aa(aa?)?).
    for (Integer i = 0; i < n; ++i) items.push_back(current->Duplicate());
    if (!ml) {
      auto star = current->Duplicate();
      star->ReplaceQuantifier(MakeOwned<TcxRegExprStarQuantifier>());
      items.push_back(std::move(star));
    } else if (n < m) {
      items.push_back(OptionalChain(*current, n, m));
    }
    auto* old = current.get();
    if (std::find(groups.begin(), groups.end(), old) != groups.end())
      retired.push_back(std::move(current));
    current = std::move(group);
    return current.get();
  }

  TOwnedPtr<TcxRegExprParserItem> OptionalChain(const TcxRegExprParserItem& item, Integer depth,
                                                      Integer m) {
    // Builds m - depth optional copies nested in each other, so a later one is reached just
    // through those before it. For {2,4} the call with depth 2 makes a group, and depth 3 >= 3
    // ends it with a plain optional copy.
    if (depth >= m - 1) {
      auto copy = item.Duplicate();
      copy->ReplaceQuantifier(MakeOwned<TcxRegExprQuestionQuantifier>());
      return copy;
    }
    auto group = MakeOwned<TcxRegExprParserBlockItem>(MakeOwned<TcxRegExprQuestionQuantifier>());
    group->Alts().Items.push_back(MakeOwned<TcxRegExprParserAlt>());
    group->Alts().Items.back()->Items.push_back(item.Duplicate());
    group->Alts().Items.back()->Items.push_back(OptionalChain(item, depth + 1, m));
    return group;
  }
};

// ---- the compiler: the expression ------------------------------------------------------------

void TcxRegExpr::Compile(TStream* stream) {
  if (firstCompilation_)
    firstCompilation_ = false;
  else
    Discard();
  try {
    // A missing stream takes the same route as one that fails while being read: both end in the
    // handler below with one message.
    if (!stream) throw Exception(String());
    stream->SetPosition(0);
    source_->CopyFrom(stream, 0);
  } catch (const Exception&) {
    source_->Clear();
    Error(0, 0, Res(scxRegExprNotAssignedSourceStream));
    throw EcxRegExprError(errors_);
  }
  String source(static_cast<const char*>(source_->Memory()), size_t(source_->Size()));
  text_.clear();
  for (size_t offset = 0; offset < source.size();) text_.push_back(DecodeUtf8(source, offset));
  // all_of is true for an empty range as well, so this covers both an empty source and one made of
  // spaces.
  if (std::all_of(text_.begin(), text_.end(), IsRegExprSpace)) {
    Error(0, 0, Res(scxRegExprEmptySourceStream));
    throw EcxRegExprError(errors_);
  }
  Tokenize();
  // The parser relies on complete lexems, so it does not start when the tokenizer has found
  // errors.
  if (errors_.Count() > 0) throw EcxRegExprError(errors_);
  TParser parser(*this);
  auto alts = parser.ParseExpression();
  if (errors_.Count() > 0) throw EcxRegExprError(errors_);
  // The automaton is built after the last check. A failed compilation leaves none behind, and
  // since Discard ran before, the previous expression is gone as well.
  automat_ = MakeOwned<TcxRegExprAutomat>(std::move(alts), this);
  // Set before the literals are inserted, because a handler called from there may query the
  // expression, and those queries demand compiled_.
  compiled_ = true;
  if (autoComplete_) automat_->InsertForcedLiterals();
}

// Brings the reading position and counters back to their starting values along with the data.
// Without this, a second Compile would begin reading in the middle of the new text.
void TcxRegExpr::Discard() {
  source_->Clear();
  text_.clear();
  errors_.Clear();
  lexems_.Clear();
  automat_.reset();
  readPos_ = 0;
  column_ = 0;
  line_ = 1;
  compiled_ = false;
}

// The stream stays owned by this object and the next Compile clears it, so the caller must not
// free it or hold on to it. It is rewound for reading; null means that nothing is compiled.
TStream* TcxRegExpr::CompiledSource() const {
  if (!compiled_) return nullptr;
  source_->SetPosition(0);
  return source_.get();
}

void TcxRegExpr::RequireCompiled() const {
  if (!compiled_) throw EcxEditError(Res(scxRegExprNotCompiled));
}

// On success c may come back in the case of the expression, so the caller should use c and not the
// character it passed in. Forced literals follow the accepted character and are reported
// separately.
bool TcxRegExpr::Advance(char32_t& c) {
  RequireCompiled();
  if (!automat_->Advance(c, caseInsensitive_)) return false;
  if (autoComplete_ && !automat_->IsFinal()) automat_->InsertForcedLiterals();
  return true;
}

bool TcxRegExpr::StepBack() {
  RequireCompiled();
  // The forced literals stand after the last typed character and have to go first. With \d\d/\d
  // and the input 12/, one call takes back the separator and then the 2.
  if (autoComplete_) automat_->RemoveForcedLiterals();
  return automat_->StepBack();
}

// Returns to the bare start: unlike Compile, it inserts no forced literals.
void TcxRegExpr::Restart() {
  RequireCompiled();
  automat_->Restart();
}

bool TcxRegExpr::IsFinal() const {
  RequireCompiled();
  return automat_->IsFinal();
}

bool TcxRegExpr::AtStart() const {
  RequireCompiled();
  return automat_->AtStart();
}

// Filters a text from the current position on, without a restart: refused characters are skipped,
// so \d\d turns 1a2 into 12. The original bytes are copied, so the typed case is kept, and calling
// the automaton directly bypasses auto completion.
String TcxRegExpr::AcceptText(const String& text) {
  RequireCompiled();
  String result;
  for (size_t offset = 0; offset < text.size();) {
    size_t start = offset;
    char32_t c = DecodeUtf8(text, offset);
    if (automat_->Advance(c, caseInsensitive_)) result.append(text, start, offset - start);
  }
  return result;
}

void TcxRegExpr::SetAutoComplete(bool value) {
  // Acts on the change from off to on alone, so setting true twice inserts nothing more. Switching
  // off leaves literals already entered in place.
  bool switched_on = value && !autoComplete_;
  autoComplete_ = value;
  if (switched_on && compiled_) automat_->InsertForcedLiterals();
}

void TcxRegExpr::DoLiteralInserted(char32_t c) {
  if (OnLiteralInserted) OnLiteralInserted(c);
}

void TcxRegExpr::DoLiteralRemoved() {
  if (OnLiteralRemoved) OnLiteralRemoved();
}

}  // namespace korvan
