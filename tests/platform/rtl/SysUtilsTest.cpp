// Strings, comparison, integers, UTF-8 stepping, quoting, lists, file names and locale settings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "rtl/SysUtils.h"
#include "tests/support/TestSupport.h"

using namespace korvan;

namespace {

TEST(Strings, TrimAndAsciiCase) {
  EXPECT_EQ(Trim("\t a b \r\n"), "a b");
  // The explicit length keeps the zero bytes, which would otherwise end the literal. They count as
  // control characters and are trimmed together with the spaces.
  EXPECT_EQ(Trim(String(" \0x\0 ", 5)), "x");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(Trim("\u3000a"), "\u3000a");  // only control characters and space
  // These two change ASCII letters only, so the accented letter keeps its case; AnsiUpperCase and
  // AnsiLowerCase below map it.
  EXPECT_EQ(UpperCase("abc\u00e9z"), "ABC\u00e9Z");
  EXPECT_EQ(LowerCase("ABC\u00c9Z"), "abc\u00c9z");
}

// Case mapping can change the number of characters: the sharp s becomes SS, so six characters turn
// into seven. Callers must not assume that positions in the result match those in the source.
TEST(Strings, UnicodeCaseMapping) {
  const struct {
    const char* text;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"\u00e9t\u00e9", "\u00c9T\u00c9", "\u00e9t\u00e9"},
      {"stra\u00dfe", "STRASSE", "stra\u00dfe"},
      {"\u0391\u03b2\u03b3", "\u0391\u0392\u0393", "\u03b1\u03b2\u03b3"},
      {"\uff41\uff22", "\uff21\uff22", "\uff41\uff42"},  // full-width letters
      {"\u65e5\u672c\u8a9e", "\u65e5\u672c\u8a9e", "\u65e5\u672c\u8a9e"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiUpperCase(c.text), c.upper) << c.text;
    EXPECT_EQ(AnsiLowerCase(c.text), c.lower) << c.text;
  }
}

// Only the sign of a comparison result matters to these tests, so it is reduced to -1, 0 or 1
// before it is compared with the table.
int SignOf(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(Strings, OrdinalComparison) {
  const struct {
    const char* a;
    const char* b;
    // The first number is for CompareStr, which goes by byte value, the second for CompareText,
    // which ignores ASCII case. "B" (0x42) comes before "a" (0x61) in the first but after it in
    // the second, where "a" counts as "A". Accented letters are not folded, so the two forms of e
    // acute differ in both.
    int str, text;
  } cases[] = {
      {"abc", "abc", 0, 0},   {"abc", "ABC", 1, 0},     {"a", "ab", -1, -1},
      {"B", "a", -1, 1},      {"_", "a", -1, 1},  // "_" sorts after the upper-cased "A"       {"Z", "a", -1, 1},
      {"\u00e9", "z", 1, 1},  {"\u00e9", "\u00c9", 1, 1}, {"", "", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignOf(CompareStr(c.a, c.b)), c.str) << c.a << " " << c.b;
    EXPECT_EQ(SignOf(CompareText(c.a, c.b)), c.text) << c.a << " " << c.b;
    // The equality functions must agree with a comparison result of zero, or lookups and sorted
    // lists would disagree about duplicates.
    EXPECT_EQ(SameText(c.a, c.b), c.text == 0);
    EXPECT_EQ(SameStr(c.a, c.b), c.str == 0);
  }
}

TEST(Strings, LocaleAwareComparison) {
  // The test main sets the collation locale to English (United States).
  const struct {
    const char* a;
    const char* b;
    // Differences are weighed by level: base letters first, then accents, then case. That is why
    // "apple" precedes "Banana" despite its lower case, and why the resume pair differs even
    // without case. Sharp s equals "ss" once case is ignored.
    int with_case, without_case;
  } cases[] = {
      {"apple", "Banana", -1, -1},         // letters before case
      {"a", "A", -1, 0},                   // lower case first, equal without case
      {"resume", "r\u00e9sum\u00e9", -1, -1},  // accents count, after the base letters
      {"R\u00e9sum\u00e9", "r\u00e9sum\u00e9", 1, 0},
      {"\u00e9", "f", -1, -1},             // an accented e sorts with e, not after z
      {"item2", "item10", 1, 1},           // no numeric ordering
      {"", "a", -1, -1},
      {"same", "same", 0, 0},
      {"\uff21", "A", 1, 1},          // full width is not case
      {"\u3042", "\u30a2", -1, -1},    // hiragana and katakana differ
      {"STRASSE", "stra\u00dfe", -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiCompareStr(c.a, c.b), c.with_case) << c.a << " " << c.b;
    // Swapping the arguments has to flip the sign, since sorting algorithms rely on that symmetry.
    EXPECT_EQ(AnsiCompareStr(c.b, c.a), -c.with_case) << c.b << " " << c.a;
    EXPECT_EQ(AnsiCompareText(c.a, c.b), c.without_case) << c.a << " " << c.b;
    EXPECT_EQ(AnsiSameText(c.a, c.b), c.without_case == 0);
    EXPECT_EQ(AnsiSameStr(c.a, c.b), c.with_case == 0);
  }
  // Texts that collate alike but differ still get a strict order, so sorting is stable.
  EXPECT_NE(AnsiCompareStr(String("a\x01", 2), "a"), 0);
  // The expected orders above hold for this collation; a failure here points to the locale rather
  // than to the comparison code.
  EXPECT_EQ(CollationLocale(), "en_US");
}

// Positions start at 1, which leaves 0 free to mean "not found"; an empty search text also counts
// as not found.
TEST(Strings, PosAndCopyCountFromOne) {
  EXPECT_EQ(Pos("b", "abcb"), 2);
  EXPECT_EQ(Pos("abc", "abc"), 1);
  EXPECT_EQ(Pos("x", "abc"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  // An index below 1 is raised to 1 without shortening the count, so index 0 with count 2 still
  // gives "ab". A count that runs past the end is cut, and zero or negative counts give an empty
  // string.
  const struct {
    int index, count;
    const char* expected;
  } cases[] = {{1, 2, "ab"}, {2, 100, "bcd"}, {0, 2, "ab"}, {-5, 1, "a"}, {4, 1, "d"}, {5, 1, ""}, {2, 0, ""}, {2, -1, ""}};
  for (const auto& c : cases) EXPECT_EQ(Copy("abcd", c.index, c.count), c.expected) << c.index << "," << c.count;
  EXPECT_EQ(Copy("abcd", 3), "cd");
  EXPECT_EQ(Copy("abcd", 9), "");
}

TEST(Strings, StringReplace) {
  const struct {
    const char* s;
    const char* from;
    const char* to;
    // Without flags only the first match is replaced. Matching runs from left to right and goes on
    // after the matched text, so "aaa" with "aa" replaced gives "b" and a leftover "a". Ignoring
    // case covers accented letters here, unlike SameText. An empty search text leaves the string
    // as it is.
    TReplaceFlags flags;
    const char* expected;
  } cases[] = {
      {"a-b-c", "-", "+", {}, "a+b-c"},
      {"a-b-c", "-", "+", {rfReplaceAll}, "a+b+c"},
      {"aaa", "aa", "b", {rfReplaceAll}, "ba"},
      {"Caption (Sum)", "(Sum)", "", {}, "Caption "},
      {"Abc aBC", "abc", "x", {rfReplaceAll}, "Abc aBC"},
      {"Abc aBC", "abc", "x", {rfReplaceAll, rfIgnoreCase}, "x x"},
      {"Abc aBC", "abc", "x", {rfIgnoreCase}, "x aBC"},
      {"\u00c9t\u00e9 \u00e9T\u00c9", "\u00e9t\u00e9", "summer", {rfReplaceAll, rfIgnoreCase}, "summer summer"},
      {"\u65e5\u672c\u65e5", "\u65e5", "x", {rfReplaceAll}, "x\u672cx"},
      {"abc", "", "x", {rfReplaceAll}, "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.expected) << c.s;
}

TEST(Utf8, SteppingOverJapaneseText) {
  // "日本語a": three 3-byte characters, then one byte.
  const String s = "\u65e5\u672c\u8a9ea";
  // The byte positions used below depend on this length, so a mismatch stops the test.
  ASSERT_EQ(s.size(), 10u);
  EXPECT_EQ(CharCount(s), 4);
  // Index arguments are byte positions counted from 1, not character numbers. The characters start
  // at bytes 1, 4, 7 and 10.
  EXPECT_EQ(ByteType(s, 1), mbLeadByte);
  EXPECT_EQ(ByteType(s, 2), mbTrailByte);
  EXPECT_EQ(ByteType(s, 3), mbTrailByte);
  EXPECT_EQ(ByteType(s, 4), mbLeadByte);
  EXPECT_EQ(ByteType(s, 10), mbSingleByte);
  EXPECT_EQ(CharLength(s, 1), 3);
  EXPECT_EQ(CharLength(s, 10), 1);
  // Position 11 is just past the end and gives 0, so a caller that advances by CharLength alone
  // would stand still there.
  EXPECT_EQ(CharLength(s, 11), 0);
  // Stepping forward and back visits the same boundaries.
  std::vector<int> forward, backward;
  // From 10 the next index is 11, one past the end, which stops the loop.
  for (int i = 1; i <= int(s.size()); i = NextCharIndex(s, i)) forward.push_back(i);
  // Starts one past the end, at 11, and records each position after stepping, so 10, 7, 4 and 1
  // are stored and the loop stops at 1.
  for (int i = int(s.size()) + 1; i > 1;) {
    i = PrevCharIndex(s, i);
    backward.push_back(i);
  }
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(forward, (std::vector<int>{1, 4, 7, 10}));
  EXPECT_EQ(backward, forward);
  // From the middle of a character, back goes to its start.
  EXPECT_EQ(PrevCharIndex(s, 6), 4);

  // ElementToCharLen counts the characters begun within the first so many bytes, so a character
  // cut by the limit still counts: four bytes hold one full character and the start of a second.
  EXPECT_EQ(ElementToCharLen(s, 4), 2);  // byte 4 starts the second character
  EXPECT_EQ(ElementToCharLen(s, 3), 1);
  // Byte 5 lies inside the second character and maps to that character's number; a position past
  // the end maps to 0.
  EXPECT_EQ(ElementToCharIndex(s, 5), 2);
  EXPECT_EQ(ElementToCharIndex(s, 11), 0);
  // The first two characters take 3 + 3 = 6 bytes, so the third starts at byte 7.
  EXPECT_EQ(CharToElementLen(s, 2), 6);
  EXPECT_EQ(CharToElementIndex(s, 3), 7);
  EXPECT_EQ(CharToElementIndex(s, 5), 0);
  EXPECT_EQ(CopyChars(s, 2, 2), "\u672c\u8a9e");
  // Both arguments count characters, and a count beyond the end is cut to what is left.
  EXPECT_EQ(CopyChars(s, 4, 9), "a");
  EXPECT_EQ(CopyChars(s, 5, 1), "");
}

TEST(Utf8, InvalidBytesAreSingleCharacters) {
  // Every byte that cannot start a valid sequence is its own character and decodes to U+FFFD, so
  // the three bytes of an encoded surrogate count as 3. Since at least one byte is consumed each
  // time, loops over damaged text still finish. The "\x80" "b" literal is split because b would
  // otherwise be read as another hexadecimal digit.
  const struct {
    String text;
    int chars;
    char32_t first;
    size_t first_len;
  } cases[] = {
      {String("\xff"), 1, 0xFFFD, 1},
      {String("\xe6\x97"), 2, 0xFFFD, 1},          // truncated sequence
      {String("\xc0\xaf"), 2, 0xFFFD, 1},          // overlong
      {String("\xed\xa0\x80"), 3, 0xFFFD, 1},      // surrogate
      {String("\x80" "b"), 2, 0xFFFD, 1},          // stray continuation byte
      {String("\xf0\x9f\x98\x80"), 1, 0x1F600, 4},  // a 4-byte character
      {String("\xe6\x97\xa5"), 1, 0x65E5, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharCount(c.text), c.chars);
    size_t offset = 0;
    // The offset counts from 0 and is moved past the decoded character, so afterwards it equals
    // the character's length.
    EXPECT_EQ(DecodeUtf8(c.text, offset), c.first);
    EXPECT_EQ(offset, c.first_len);
    // The same step on the index that counts from 1: a 3-byte character at 1 leads to 4.
    EXPECT_EQ(NextCharIndex(c.text, 1), Integer(c.first_len) + 1);
  }
  String out;
  // The last code point, 0xD800, is half of a surrogate pair and has no UTF-8 form, so the
  // replacement character is written in its place.
  for (char32_t cp : {char32_t('a'), char32_t(0xE9), char32_t(0x65E5), char32_t(0x1F600), char32_t(0xD800)}) AppendUtf8(out, cp);
  EXPECT_EQ(out, "a\u00e9\u65e5\U0001F600\uFFFD");
}

TEST(Integers, ToText) {
  EXPECT_EQ(IntToStr(0), "0");
  // Written as a subtraction because 2147483648 does not fit in an int, and the minus sign is not
  // part of the literal.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(IntToStr(Word(65535)), "65535");
  EXPECT_EQ(IntToStr(4294967295u), "4294967295");
  // The second argument is a least width: shorter results get leading zeros, longer ones are not
  // cut. Negative numbers show the full width of their type, 8 digits for Integer and 16 for
  // Int64.
  EXPECT_EQ(IntToHex(255, 1), "FF");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64(-1), 2), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(0, 0), "0");
}

TEST(Integers, FromText) {
  // Hexadecimal text may fill all bits of the target, so "$FFFFFFFF" is -1 in 32 bits but
  // 4294967295 in 64. Decimal text has to fit the signed range, which is why 2147483648 fails for
  // Integer. Leading blanks are accepted, trailing ones are not, and nothing may stand between the
  // sign and the digits.
  const struct {
    const char* text;
    bool ok32;
    Integer v32;
    bool ok64;
    Int64 v64;
  } cases[] = {
      {"12", true, 12, true, 12},
      {" 12", true, 12, true, 12},
      {"+5", true, 5, true, 5},
      {"-5", true, -5, true, -5},
      {"$FF", true, 255, true, 255},
      {"-$FF", true, -255, true, -255},
      {"0x1F", true, 31, true, 31},
      {"0X1f", true, 31, true, 31},
      {"2147483647", true, 2147483647, true, 2147483647},
      {"-2147483648", true, -2147483647 - 1, true, -2147483648LL},
      {"2147483648", false, 0, true, 2147483648LL},
      {"$FFFFFFFF", true, -1, true, 4294967295LL},
      {"$100000000", false, 0, true, 4294967296LL},
      {"9223372036854775807", false, 0, true, INT64_MAX},
      {"-9223372036854775808", false, 0, true, INT64_MIN},
      {"9223372036854775808", false, 0, false, 0},
      {"$FFFFFFFFFFFFFFFF", false, 0, true, -1},
      {"12 ", false, 0, false, 0},
      {"", false, 0, false, 0},
      {"-", false, 0, false, 0},
      {"$", false, 0, false, 0},
      {"1e3", false, 0, false, 0},
      {"1.0", false, 0, false, 0},
      {"- 3", false, 0, false, 0},
      {"abc", false, 0, false, 0},
      {"\uff11", false, 0, false, 0},  // a full-width digit
  };
  for (const auto& c : cases) {
    // No row expects 77, so it shows both a success that stored nothing and, for the 32-bit call,
    // a failure that changed the variable.
    Integer v32 = 77;
    Int64 v64 = 77;
    EXPECT_EQ(TryStrToInt(c.text, v32), c.ok32) << c.text;
    EXPECT_EQ(TryStrToInt64(c.text, v64), c.ok64) << c.text;
    if (c.ok32) { EXPECT_EQ(v32, c.v32) << c.text; }
    else EXPECT_EQ(v32, 77) << c.text;
    if (c.ok64) { EXPECT_EQ(v64, c.v64) << c.text; }
    // The default comes back for text that does not parse and for values out of range alike.
    EXPECT_EQ(StrToIntDef(c.text, -9), c.ok32 ? c.v32 : -9) << c.text;
    EXPECT_EQ(StrToInt64Def(c.text, -9), c.ok64 ? c.v64 : -9) << c.text;
  }
  try {
    StrToInt("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
  }
  // One more than the largest Int64, so it is the range check that throws, not the syntax.
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(Quoting, QuoteAndUnquote) {
  // A quote inside the text is doubled, which lets the reading functions below tell it from the
  // closing one.
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
  // Quotes are removed only if the whole text is one closed quoted string; in other cases it comes
  // back untouched, so a caller cannot tell "''" from "" by the result.
  const struct {
    const char* text;
    const char* dequoted;
  } cases[] = {
      {"'ab''c'", "ab'c"},
      {"''", ""},
      {"'ab", "'ab"},      // not closed: kept
      {"ab'", "ab'"},      // not quoted: kept
      {"'ab'x", "'ab'x"},  // text after the closing quote: kept
      {"'", "'"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiDequotedStr(c.text, '\''), c.dequoted) << c.text;

  const char* text = "'a''b' rest";
  const char* p = text;
  // The pointer is passed by reference and moved past the closing quote, so a parser can go on
  // from there. The doubled quote in the middle does not end the string.
  EXPECT_EQ(AnsiExtractQuotedStr(p, '\''), "a'b");
  EXPECT_STREQ(p, " rest");
  // Offset 7 is the "r" of "rest", which is not a quote: the result is empty and the pointer
  // stays. A caller looping on this function has to check for that or it will not advance.
  p = text + 7;
  EXPECT_EQ(AnsiExtractQuotedStr(p, '\''), "");
  EXPECT_EQ(p, text + 7);
  const char* open = "'abc";
  p = open;
  // Without a closing quote everything up to the terminator is taken, and the pointer stops on the
  // terminator, not behind it.
  EXPECT_EQ(AnsiExtractQuotedStr(p, '\''), "abc");
  EXPECT_EQ(*p, '\0');
}

TEST(Lists, SplitAndJoin) {
  // Items are trimmed and empty ones dropped, so splitting and joining again gives "A;B;C" and not
  // the original text. Item positions therefore need not match the fields of the source.
  EXPECT_EQ(SplitString("A; B;;C ;"), (std::vector<String>{"A", "B", "C"}));
  EXPECT_EQ(SplitString(""), std::vector<String>{});
  EXPECT_EQ(SplitString("x,y", ','), (std::vector<String>{"x", "y"}));
  EXPECT_EQ(SplitString("\u540d\u524d;\u4fa1\u683c"), (std::vector<String>{"\u540d\u524d", "\u4fa1\u683c"}));
  EXPECT_EQ(JoinStrings({"A", "B", "C"}), "A;B;C");
  EXPECT_EQ(JoinStrings({}), "");
  EXPECT_EQ(JoinStrings({"A", "B"}, ", "), "A, B");
}

TEST(Identifiers, IsValidIdent) {
  // In the dotted form each part must be a valid name by itself, so "a.1" fails as "1" would, and
  // empty parts are refused. Letters outside ASCII are not accepted.
  const struct {
    const char* text;
    bool plain, dotted;
  } cases[] = {
      {"cxGrid1", true, true}, {"_x", true, true},     {"1a", false, false}, {"", false, false},
      {"a b", false, false},   {"a.b", false, true},   {"a..b", false, false}, {".a", false, false},
      {"a.", false, false},    {"a.1", false, false},  {"\u00e9", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidIdent(c.text), c.plain) << c.text;
    EXPECT_EQ(IsValidIdent(c.text, true), c.dotted) << c.text;
  }
}

// The identifier runs read eight bytes at a time agree with a character-by-character reading
// for every byte value at every place of a word, and so does IsValidIdent of long names.
TEST(Identifiers, RunsOfIdentifierCharactersAtEveryPlace) {
  // The plain rule that the faster code is measured against; it is kept separate from the library
  // so that both cannot share the same mistake.
  auto identChar = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  };
  for (int b = 1; b < 256; ++b) {
    // The places lie at the start of the text, on both sides of multiples of 16 and 64, and on the
    // last byte, where code that reads whole words is most likely to go wrong.
    for (std::size_t at : {0u, 3u, 15u, 16u, 40u, 63u, 64u, 100u, 127u, 128u, 149u}) {
      String s(150, 'k');
      s[at] = char(b);
      // The text is all "k" except for one byte: an identifier character lets the run cover all
      // 150 bytes, any other byte ends it at its own place.
      std::size_t expected = identChar(static_cast<unsigned char>(b)) ? s.size() : at;
      ASSERT_EQ(IdentifierCharsAt(s, 0), expected) << "byte " << b << " at " << at;
      // The result is a count from the starting offset. Starting at 1 skips a bad byte at 0 and
      // leaves 149; for a bad byte at 40 the count is 39.
      ASSERT_EQ(IdentifierCharsAt(s, 1), at == 0 ? s.size() - 1 : expected - 1) << "byte " << b << " at " << at;
      // A digit belongs to a run but cannot begin a name, so the two functions differ for exactly
      // this case.
      const bool leadingDigit = at == 0 && b >= '0' && b <= '9';
      ASSERT_EQ(IsValidIdent(s), expected == s.size() && !leadingDigit) << "byte " << b << " at " << at;
    }
  }
  EXPECT_EQ(IdentifierCharsAt("ab", 2), 0u);
  EXPECT_TRUE(IsValidIdent(String(100000, 'h')));
  EXPECT_FALSE(IsValidIdent("9" + String(100000, 'h')));
}

// SameText hashes and keys: texts equal but for the case of ASCII letters hash equally, short
// and long ones (hashed by their ends), with every tail length; a key compares by SameText,
// so long texts that differ only in the middle are told apart.
TEST(SameText, HashesAndKeysIgnoreTheCaseOfAsciiLetters) {
  // The lengths lie around 8, 64 and 4096, with 0 and two long ones added, so a change in how the
  // hash treats short and long texts is noticed.
  for (std::size_t n : {0u, 7u, 8u, 63u, 64u, 65u, 1000u, 4096u, 4097u, 100003u}) {
    String lower, upper;
    for (std::size_t i = 0; i < n; ++i) {
      lower += char('a' + i % 26);
      upper += char('A' + i % 26);
    }
    EXPECT_EQ(TSameTextHash()(lower), TSameTextHash()(upper)) << n;
    EXPECT_TRUE(TSameTextKey(lower) == TSameTextKey(upper)) << n;
    if (n > 0) {
      String other = lower;
      // The replacement depends on the old letter so that the text really changes; writing "z"
      // over a "z" would leave both strings equal.
      other[n - 1] = other[n - 1] == 'z' ? 'y' : 'z';
      EXPECT_FALSE(TSameTextKey(lower) == TSameTextKey(other)) << n;
      String middle = lower;
      // A long text is hashed by its ends, so this change may leave the hash the same, and only
      // the comparison of the full text can tell the keys apart.
      middle[n / 2] = middle[n / 2] == 'z' ? 'y' : 'z';
      EXPECT_FALSE(TSameTextKey(lower) == TSameTextKey(middle)) << n;
    }
  }
}

TEST(FileNames, Parts) {
  // The path part keeps its final slash and the directory drops it, except for the root, which
  // stays "/". The extension starts at the last dot of the name alone: a dot in a directory does
  // not count, a leading dot as in ".profile" starts no extension, and a final dot is an extension
  // of its own.
  const struct {
    const char* path;
    const char* name;
    const char* path_part;
    const char* dir;
    const char* ext;
  } cases[] = {
      {"/data/sales.csv", "sales.csv", "/data/", "/data", ".csv"},
      {"sales.tar.gz", "sales.tar.gz", "", "", ".gz"},
      {"/data.d/readme", "readme", "/data.d/", "/data.d", ""},
      {"/home/u/.profile", ".profile", "/home/u/", "/home/u", ""},
      {"/a", "a", "/", "/", ""},
      {"dir/", "", "dir/", "dir", ""},
      {"name.", "name.", "", "", "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.path_part) << c.path;
    EXPECT_EQ(ExtractFileDir(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
  }
  EXPECT_EQ(ChangeFileExt("/d/a.csv", ".html"), "/d/a.html");
  // The dot belongs to the directory, so the new extension is appended instead of replacing "x/a".
  EXPECT_EQ(ChangeFileExt("/d.x/a", ".html"), "/d.x/a.html");
  EXPECT_EQ(ChangeFileExt("a.csv", ""), "a");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/d"), "/d/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/d/"), "/d/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/d/"), "/d");
  // The root keeps its slash, since removing it would leave an empty path.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(FileNames, Existence) {
  // Only the directory of this path is used; the file itself is created two lines below.
  String dir = ExtractFilePath(testing_support::SheetPath("exists-probe.txt"));
  String file = dir + "exists-probe.txt";
  // The unnamed stream is destroyed at the end of this statement, which closes the file before it
  // is looked up.
  std::ofstream(file) << "x";
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_TRUE(DirectoryExists(dir));
  // The two checks exclude each other: a directory is not a file, and an existing file is not a
  // directory.
  EXPECT_FALSE(FileExists(dir));
  EXPECT_FALSE(FileExists(file + ".missing"));
  EXPECT_FALSE(FileExists(""));
  unlink(file.c_str());
  EXPECT_FALSE(FileExists(file));
}

TEST(FormatSettings, FromIcuLocales) {
  const TFormatSettings us = TFormatSettings::FromLocale("en_US");
  EXPECT_EQ(us.DecimalSeparator, '.');
  EXPECT_EQ(us.ThousandSeparator, ',');
  EXPECT_EQ(us.DateSeparator, '/');
  EXPECT_EQ(us.CurrencyString, "$");
  EXPECT_EQ(us.CurrencyFormat, 0);
  EXPECT_EQ(us.ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(us.LongMonthNames[0], "January");
  EXPECT_EQ(us.ShortDayNames[0], "Sun");
  // Here days count from Monday as 0, while the name arrays start with Sunday, as "Sun" at 0 and
  // "Montag" at 1 show. An index from one cannot be used in the other without shifting it.
  EXPECT_EQ(us.FirstDayOfWeek, 6);  // Sunday

  const TFormatSettings de = TFormatSettings::FromLocale("de_DE");
  EXPECT_EQ(de.DecimalSeparator, ',');
  EXPECT_EQ(de.ThousandSeparator, '.');
  EXPECT_EQ(de.DateSeparator, '.');
  EXPECT_EQ(de.ListSeparator, ';');
  EXPECT_EQ(de.CurrencyString, "\u20ac");
  EXPECT_EQ(de.CurrencyFormat, 3);  // "1 €"
  EXPECT_EQ(de.ShortDateFormat, "dd.MM.yyyy");
  EXPECT_EQ(de.LongDayNames[1], "Montag");
  EXPECT_EQ(de.FirstDayOfWeek, 0);  // Monday
  EXPECT_EQ(de.FirstWeekOfYear, 2);
  // A check that the fields read from the locale also work together in the formatter, with the
  // same result as the hand-made German settings of the format tests.
  EXPECT_EQ(FormatFloat("#,##0.00", 9999999.5555, de), "9.999.999,56");

  const TFormatSettings ja = TFormatSettings::FromLocale("ja_JP");
  EXPECT_EQ(ja.ShortDateFormat, "yyyy/MM/dd");
  EXPECT_EQ(ja.TimeAMString, "\u5348\u524d");
  EXPECT_EQ(ja.LongDayNames[0], "\u65e5\u66dc\u65e5");
  EXPECT_EQ(ja.CurrencyDecimals, 0);
  // The number counts days from 30 December 1899: 45292 is 1 January 2024, and 39 days later is 9
  // February, a Friday. Six d's select the long date format.
  EXPECT_EQ(FormatDateTime("dddddd", 45331, ja), "2024\u5e742\u67089\u65e5\u91d1\u66dc\u65e5");

  // A separator outside ASCII becomes its nearest ASCII character.
  EXPECT_EQ(TFormatSettings::FromLocale("fr_FR").ThousandSeparator, ' ');
  // Swiss locale data groups digits with a typographic apostrophe, which takes several bytes in
  // UTF-8, while the field is compared with a single character.
  EXPECT_EQ(TFormatSettings::FromLocale("de_CH").ThousandSeparator, '\'');
}

}  // namespace
