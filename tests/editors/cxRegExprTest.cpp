// The mask regular-expression dialect: the compiler's lexems and messages with their positions,
// the automaton's matching, stepping back, completeness, case folding, locale separators and
// forced literals, and the bounds that keep any expression within memory and time.
#include "editors/cxRegExpr.h"

#include <random>

#include "tests/editors/EditorsTestSupport.h"

using namespace korvan;

using editors_test::TLocaleFixture;

namespace {

// Compiles; answers "" or every error text joined by " | ".
String CompileErrors(TcxRegExpr& expr, const String& text) {
  // Compile reads from a stream, so the text is wrapped here. Only EcxRegExprError becomes a
  // string; an exception of another type escapes and fails the calling test.
  TStringStream stream(text);
  try {
    expr.Compile(&stream);
  } catch (const EcxRegExprError& e) {
    String s;
    // The texts are joined in the order reported, so an expectation with several errors pins their
    // order as well as their wording.
    for (Integer i = 0; i < e.Errors().Count(); ++i) s += (i ? " | " : "") + e.Errors().Item(i).ErrorText();
    return s;
  }
  return String();
}

// ASSERT_EQ returns only from this helper on failure; the calling test carries on with an
// expression that did not compile.
void Compile(TcxRegExpr& expr, const String& text) { ASSERT_EQ(CompileErrors(expr, text), ""); }

// The number of leading characters the expression accepts.
Integer Feed(TcxRegExpr& expr, const String& text) {
  Integer n = 0;
  // DecodeUtf8 moves offset past the whole character, so n counts characters and not bytes: a
  // two-byte é adds 1. The break skips ++n, which keeps the refused character out of the count.
  for (size_t offset = 0; offset < text.size(); ++n) {
    // Advance may overwrite its argument with the expression's own character, so it gets a local
    // variable.
    char32_t c = DecodeUtf8(text, offset);
    if (!expr.Advance(c)) break;
  }
  return n;
}

class RegExprTest : public TLocaleFixture {};

TEST_F(RegExprTest, ErrorsCarryTheirLineAndColumnAndAreReportedTogether) {
  // Columns count from 1. A CR LF pair starts a new line, while a lone line feed restarts the
  // column but keeps the line number. In the nested 255 case, column 11 is the second quantifier,
  // which would already need 255 * 255 = 65025 copies of the literal. In the back reference case,
  // column 15 is the fourth \1: the group and three copies make 800 literals, and the fourth would
  // make 1000.
  struct Case {
    const char* expr;
    const char* errors;
  } cases[] = {
      {"", "The source stream is empty"},
      {"   ", "The source stream is empty"},
      {"a)", "Unnecessary ')'"},
      {"(a", "Missing ')'"},
      {"'ab", "Line1, Char4: Missing ' ' '"},
      {"[ab", "Line1, Char4: Missing ']'"},
      {"[a-", "Line1, Char4: Missing ']'"},
      {"a{2", "Line1, Char4: Missing '}'"},
      {"a{2x}", "Line1, Char4: Illegal 'x'"},
      {"a{2'}", "Line1, Char4: Illegal ' ' '"},
      {"\\ a", "Line1, Char2: The space character is not allowed after '\\'"},
      {"\\x4", "Line1, Char4: Hexadecimal number expected"},
      {"\\x4g", "Line1, Char4: Hexadecimal number expected but 'g' found"},
      {"a**", "Line1, Char3: The '*' quantifier cannot be applied here"},
      {"a?*", "Line1, Char3: The '*' quantifier cannot be applied here"},
      {"(a?)+", "Line1, Char5: The '+' quantifier cannot be applied here"},
      {"*a", "Line1, Char1: Illegal quantifier '*'"},
      {"(a?){2,}", "Line1, Char5: The parameter quantifier cannot be applied here"},
      {"a?{2}", "Line1, Char3: The parameter quantifier cannot be applied here"},
      {"{2}", "Line1, Char1: Incorrect parameter quantifier | Line1, Char2: Illegal integer value | "
              "Line1, Char3: Illegal '}'"},
      {"a{3,2}", "Line1, Char5: Incorrect parameter quantifier"},
      {"a{,2}", "Line1, Char3: Incorrect parameter quantifier | Line1, Char4: Illegal integer value | "
                "Line1, Char5: Illegal '}'"},
      {")(", "Line1, Char1: Illegal ')' | The alternative should not be empty"},
      {"(a)\\2", "Line1, Char4: Too big reference number"},
      {"|a", "Line1, Char1: The alternative should not be empty"},
      {"a|", "The alternative should not be empty"},
      {"()", "Line1, Char2: The block should not be empty"},
      {"(a|)", "Line1, Char4: The block should not be empty"},
      {"[]]", "Line1, Char2: Can't create empty enumeration"},
      {"[^]", "Line1, Char3: Can't create empty enumeration"},
      {"[a-a]", "Line1, Char4: The starting character of the subrange must be less than the finishing one"},
      {"[a-b-c]", "Line1, Char5: Illegal '-'"},
      {"ab\r\n a**", "Line2, Char4: The '*' quantifier cannot be applied here"},
      {"ab\na**", "Line1, Char3: The '*' quantifier cannot be applied here"},
      {"*a|+b", "Line1, Char1: Illegal quantifier '*' | Line1, Char4: Illegal quantifier '+'"},
      // Counts are bounded, also beyond the range of an integer.
      {"a{256}", "Line1, Char3: The repetition count must not be greater than 255"},
      {"a{2,99999999999}", "Line1, Char5: The repetition count must not be greater than 255"},
      {"(((a{255}){255}){255})", "Line1, Char11: The expression is too complex"},
      {"(a{200})\\1\\1\\1\\1\\1", "Line1, Char15: The expression is too complex"},
  };
  for (const auto& c : cases) {
    // A fresh expression for each case keeps the errors and state of one case out of the next.
    TcxRegExpr expr{kStandalone};
    EXPECT_EQ(CompileErrors(expr, c.expr), c.errors) << c.expr;
    EXPECT_FALSE(expr.IsCompiled()) << c.expr;
    EXPECT_EQ(expr.Automat(), nullptr);
  }
}

TEST_F(RegExprTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  TcxRegExpr expr{kStandalone};
  // The reported column is that of the 1025th opening bracket, so 1024 nested levels are still
  // taken. The complexity error stands alone: the brackets left unclosed add no further messages.
  String text = String(100000, '(') + "a" + String(100000, ')');
  EXPECT_EQ(CompileErrors(expr, text), "Line1, Char1025: The expression is too complex");
  // This text is long but flat: 2000 optional groups side by side, 10000 characters. Only the
  // presence of an error is checked, so the test does not pin which rule refuses it.
  String alternatives;
  for (int i = 0; i < 2000; ++i) alternatives += "(a?)?";
  EXPECT_NE(CompileErrors(expr, alternatives), "");
}

TEST_F(RegExprTest, LexemsCarryKindsTextsAndPositions) {
  TcxRegExpr expr{kStandalone};
  // An escape is placed at its backslash and its text is already decoded: \x41 fills columns 1 to
  // 4 and gives A at 1, so the dot is at 5. A number is one lexem, so 12 stands at 16 and the
  // closing brace at 18.
  Compile(expr, "\\x41.\\w/:[^\\d]{12}");
  struct Expected {
    Byte kind;
    const char* text;
    Integer chr;
  } expected[] = {{cxlkLiteral, "A", 1}, {cxlkAny, ".", 5},        {cxlkIdLetter, "w", 6},
                  {cxlkDateSeparator, "/", 8}, {cxlkTimeSeparator, ":", 9}, {cxlkOperator, "[", 10},
                  {cxlkOperator, "^", 11}, {cxlkDigit, "d", 12},      {cxlkOperator, "]", 14},
                  {cxlkOperator, "{", 15}, {cxlkInteger, "12", 16},   {cxlkOperator, "}", 18}};
  // This has to be an ASSERT, because the loop below indexes expected by the lexem count and would
  // read past its end if there were more lexems.
  ASSERT_EQ(expr.Lexems().Count(), Integer(std::size(expected)));
  for (Integer i = 0; i < expr.Lexems().Count(); ++i) {
    const TcxLexem& l = expr.Lexems().Item(i);
    EXPECT_EQ(l.Kind, expected[i].kind) << i;
    EXPECT_EQ(l.Text, expected[i].text) << i;
    EXPECT_EQ(l.Char, expected[i].chr) << i;
    EXPECT_EQ(l.Line, 1) << i;
  }
}

TEST_F(RegExprTest, MatchesTextsCharacterByCharacter) {
  // The field accepted counts characters up to the first refusal, and final is the state reached
  // there. For x{2,4}, five x give 4 and true, since the refused fifth leaves the automaton at its
  // end. Unquoted spaces in an expression are ignored, so "a b" matches ab, and a doubled quote
  // inside quotes stands for one quote. In [\d-z] the escape is read as the letter d starting a
  // subrange: e is taken and 5 is not.
  struct Case {
    const char* expr;
    const char* text;
    Integer accepted;
    bool final;
  } cases[] = {
      {"a(b?)", "ab", 2, true},       {"a(b?)", "a", 1, false},       {"a(b)?", "a", 1, true},
      {"a(b)?", "ab", 2, true},       {"a b", "ab", 2, true},         {"a b", "a b", 1, false},
      {"'a b'", "a b", 3, true},      {"''''", "'", 1, true},         {"[a-]", "-", 1, true},
      {"[-a]", "a", 1, true},         {"[-a]", "-", 1, true},         {"x{2,4}", "x", 1, false},
      {"x{2,4}", "xx", 2, true},      {"x{2,4}", "xxxxx", 4, true},   {"x{2,}", "xxxxxx", 6, true},
      {"(ab){2,3}", "aba", 3, false}, {"(ab){2,3}", "ababab", 6, true},
      {"(a)(b)\\2", "abb", 3, true},  {"\\d+", "12a", 2, true},       {"[\\d-z]", "e", 1, true},
      {"[\\d-z]", "5", 0, false},     {"[.]", "a", 0, false},         {"[.]", ".", 1, true},
      {"\\s", "\t", 1, true},         {"\\s", "\v", 0, false},        {"\\S", "\v", 1, true},
      {"\\w", "_", 1, true},          {"\\w", "\xC3\xA9", 0, false},  {"\\W", "-", 1, true},
      {"[^abc]", "d", 1, true},       {"[^abc]", "b", 0, false},      {"\\x41\\t", "A\t", 2, true},
      {"\\p", ".", 1, true},          {"\\.", ".", 1, true},          {"a|bc", "bc", 2, true},
      {"a|bc", "a", 1, true},         {"[\xCE\xB1-\xCF\x89]+", "\xCE\xB2\xCE\xB3", 2, true},
      {"a*", "", 0, true},            {"(a)?", "", 0, true},          {"a+?", "", 0, true},
      {"a*?", "aaa", 3, true},        {"..", "\xE6\x97\xA5\xE6\x9C\xAC", 2, true},
      {"[a-z]{1,3}", "abcd", 3, true},
  };
  for (const auto& c : cases) {
    TcxRegExpr expr{kStandalone};
    Compile(expr, c.expr);
    EXPECT_EQ(Feed(expr, c.text), c.accepted) << c.expr << " " << c.text;
    EXPECT_EQ(expr.IsFinal(), c.final) << c.expr << " " << c.text;
  }
}

TEST_F(RegExprTest, ParameterQuantifiersExpandIntoCopies) {
  // Comparing automaton dumps shows that two spellings build the same structure, which is stricter
  // than matching the same samples. A compile error is not caught here and fails the test.
  auto dump = [](const char* text) {
    TcxRegExpr expr{kStandalone};
    TStringStream stream(text);
    expr.Compile(&stream);
    return expr.Automat()->DumpText();
  };
  // The minimum of 2 gives two required copies, and the remaining 4 - 2 = 2 are nested optionals,
  // so the fourth x is reachable only through the third.
  EXPECT_EQ(dump("x{2,4}"), dump("(xx(xx?)?)"));
  EXPECT_EQ(dump("x{2,}"), dump("(xxx*)"));
  // A question mark after another quantifier makes the whole repetition optional; it does not ask
  // for a shorter match.
  EXPECT_EQ(dump("a+?"), dump("(a+)?"));
}

// A back reference to a group that a parameter quantifier replaced copies the group as it was
// written, and never reaches the released group (also for a group nested in the replaced one).
TEST_F(RegExprTest, BackReferencesToRepeatedGroupsCopyTheGroupAsWritten) {
  struct Case {
    const char* expr;
    const char* text;
  } cases[] = {{"(ab){2}\\1", "ababab"}, {"((ab)c){2}\\2", "abcabcab"}, {"(a|b){1,2}x\\1", "abxb"}};
  for (const auto& c : cases) {
    TcxRegExpr expr{kStandalone};
    Compile(expr, c.expr);
    // CharCount gives the length in characters, the unit Feed answers in, so this demands that the
    // whole text is accepted.
    EXPECT_EQ(Feed(expr, c.text), CharCount(c.text)) << c.expr;
    EXPECT_TRUE(expr.IsFinal()) << c.expr;
  }
}

TEST_F(RegExprTest, RefusedCharacterLeavesTheStateAsItWas) {
  TcxRegExpr expr{kStandalone};
  Compile(expr, "\\d\\d");
  char32_t c = '1';
  ASSERT_TRUE(expr.Advance(c));
  // The candidate count after one digit is the baseline that the refused x must not change.
  Integer candidates = expr.Automat()->Candidates().Count();
  c = 'x';
  EXPECT_FALSE(expr.Advance(c));
  EXPECT_FALSE(expr.IsFinal());
  EXPECT_EQ(expr.Automat()->Candidates().Count(), candidates);
  EXPECT_EQ(expr.Automat()->Depth(), 1);
  // The one accepted digit can be undone. A second step finds nothing to undo, answers false and
  // stays at the start.
  EXPECT_TRUE(expr.StepBack());
  EXPECT_TRUE(expr.AtStart());
  EXPECT_FALSE(expr.StepBack());
  EXPECT_TRUE(expr.AtStart());
}

TEST_F(RegExprTest, CaseInsensitiveMatchingHandsBackTheExpressionsCharacters) {
  TcxRegExpr expr{kStandalone};
  Compile(expr, "abc\xC3\xA9");
  String typed;
  for (char32_t c : {U'A', U'B', U'C'}) {
    // The capital is refused while case matters, then taken once the flag is set. The flag thus
    // works between characters without a new compilation, and the earlier refusal does no harm.
    EXPECT_FALSE(expr.Advance(c));
    expr.SetCaseInsensitive(true);
    ASSERT_TRUE(expr.Advance(c));
    expr.SetCaseInsensitive(false);
    AppendUtf8(typed, c);
  }
  EXPECT_EQ(typed, "abc");
  expr.SetCaseInsensitive(true);
  // Folding must also work outside ASCII: the capital É is taken and handed back as é.
  char32_t e = U'\u00C9';
  EXPECT_TRUE(expr.Advance(e));
  EXPECT_EQ(e, U'\u00E9');
  expr.Restart();
  // AcceptText passes over the refused x and goes on with C. Its answer keeps the capitals of the
  // given text, unlike Advance, which rewrites its argument.
  EXPECT_EQ(expr.AcceptText("ABxC"), "ABC");
}

TEST_F(RegExprTest, SeparatorsAreReadWhenMatching) {
  TcxRegExpr expr{kStandalone};
  Compile(expr, "\\d\\d/\\d\\d:\\d");
  // The separators change after compilation, so the match below succeeds only if they are looked
  // up while matching and not stored by Compile.
  FormatSettings.DateSeparator = '.';
  FormatSettings.TimeSeparator = '-';
  EXPECT_EQ(Feed(expr, "12.05-1"), 7);
  EXPECT_TRUE(expr.IsFinal());
  expr.Restart();
  // With the date separator now a dot, the slash written in the expression is itself refused after
  // the two digits.
  EXPECT_EQ(Feed(expr, "12/05"), 2);
}

TEST_F(RegExprTest, ForcedLiteralsAreTypedAndRemoved) {
  TcxRegExpr expr{kStandalone};
  String inserted;
  Integer removed = 0;
  // The handlers and the flag must be set before Compile, because Compile itself already types the
  // leading bracket.
  expr.OnLiteralInserted = [&](char32_t c) { AppendUtf8(inserted, c); };
  expr.OnLiteralRemoved = [&] { ++removed; };
  expr.SetAutoComplete(true);
  Compile(expr, "'('\\d\\d\\d')'");
  EXPECT_EQ(inserted, "(");
  // Feed counts only the characters it passes in, so the closing bracket forced after the third
  // digit is not part of the 3.
  EXPECT_EQ(Feed(expr, "123"), 3);
  EXPECT_EQ(inserted, "()");
  EXPECT_TRUE(expr.IsFinal());

  // A date: the separator follows the second digit, and a step back removes both.
  inserted.clear();
  Compile(expr, "\\d\\d/\\d\\d");
  EXPECT_EQ(Feed(expr, "12"), 2);
  EXPECT_EQ(inserted, "/");
  // Forced literals count towards the depth: two digits and the slash make 3. The step back drops
  // the slash and the 2, leaving 1, and only the slash triggers OnLiteralRemoved.
  EXPECT_EQ(expr.Automat()->Depth(), 3);
  EXPECT_TRUE(expr.StepBack());
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(expr.Automat()->Depth(), 1);

  // Literals stop at the first final position; switching auto-completion on types at once.
  inserted.clear();
  expr.SetAutoComplete(false);
  Compile(expr, "a(b)?c");
  EXPECT_EQ(inserted, "");
  EXPECT_EQ(Feed(expr, "a"), 1);
  // After a, either b or c may follow, so no literal is forced even though auto-completion is now
  // on.
  expr.SetAutoComplete(true);
  EXPECT_EQ(inserted, "");
  Compile(expr, "xy(z)?");
  EXPECT_EQ(inserted, "xy");
}

// A literal repeated before a part that can match nothing would be forced forever.
TEST_F(RegExprTest, ForcedLiteralsNeverRepeatForever) {
  TcxRegExpr expr{kStandalone};
  String inserted;
  expr.OnLiteralInserted = [&](char32_t c) { AppendUtf8(inserted, c); };
  expr.SetAutoComplete(true);
  // Since x{0} adds nothing to match, only another a can follow an a. One is typed by Compile, and
  // the one typed by hand below must not set off more.
  Compile(expr, "a+x{0}");
  EXPECT_EQ(inserted, "a");
  char32_t c = 'a';
  EXPECT_TRUE(expr.Advance(c));
  EXPECT_EQ(inserted, "a");
}

TEST_F(RegExprTest, CompilationIsAllOrNothing) {
  TcxRegExpr expr{kStandalone};
  Compile(expr, "\\d");
  ASSERT_NE(expr.CompiledSource(), nullptr);
  // The failed compilation also discards the earlier, valid expression: its source and its
  // compiled state are gone, not restored.
  EXPECT_NE(CompileErrors(expr, "(("), "");
  EXPECT_FALSE(expr.IsCompiled());
  EXPECT_EQ(expr.CompiledSource(), nullptr);
  char32_t c = '1';
  // A try block is used in place of EXPECT_THROW because the message is checked too; FAIL reports
  // the case where nothing is thrown.
  try {
    expr.Advance(c);
    FAIL();
  } catch (const EcxEditError& e) {
    EXPECT_EQ(e.Message(), "Regular expression is not compiled");
  }
  EXPECT_THROW(expr.Compile(nullptr), EcxRegExprError);
  EXPECT_EQ(expr.Errors().Item(0).ErrorText(), "The source stream is not assigned");
  // A second expression compiles from the first one's source.
  Compile(expr, "a\\d");
  TcxRegExpr copy{kStandalone};
  copy.Compile(expr.CompiledSource());
  EXPECT_EQ(Feed(copy, "a1"), 2);
}

// Random texts and bytes: every compilation either succeeds or reports errors, and matching
// what compiled stays bounded.
TEST_F(RegExprTest, BoundedFuzz) {
  // The fixed seed makes mt19937 give the same sequence on each run, so a failing round can be
  // repeated.
  std::mt19937 random(38);
  const String alphabet = "ab01()[]{}^-,|*+?.'\\/:dDwWsSxp \t\r\n9";
  for (int round = 0; round < 3000; ++round) {
    String text;
    // Lengths run from 0 to 23, so empty texts occur as well. Every fifth round uses raw bytes,
    // which need not be valid UTF-8.
    int length = int(random() % 24);
    for (int i = 0; i < length; ++i)
      text += round % 5 == 0 ? char(random() % 256) : alphabet[random() % alphabet.size()];
    TcxRegExpr expr{kStandalone};
    // Taking the flags modulo 2 and 3 runs through all four combinations of them every six rounds.
    expr.SetAutoComplete(round % 2 == 0);
    expr.SetCaseInsensitive(round % 3 == 0);
    String errors = CompileErrors(expr, text);
    EXPECT_EQ(expr.IsCompiled(), errors.empty());
    if (!expr.IsCompiled()) continue;
    for (int i = 0; i < 30; ++i) {
      char32_t c = char32_t(alphabet[random() % alphabet.size()]);
      // About a quarter of the moves go back, possibly at the start, where there is nothing to
      // undo.
      if (random() % 4 == 0)
        expr.StepBack();
      else
        expr.Advance(c);
    }
    // The result is ignored; the call only has to return after an arbitrary mix of moves.
    expr.IsFinal();
  }
}

}  // namespace
