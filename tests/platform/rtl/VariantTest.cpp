// Variant: types, conversions, comparison, arithmetic and arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "rtl/SysUtils.h"
#include "rtl/Variants.h"

using namespace korvan;

namespace {

// Every case runs with English (United States) settings, whatever the machine's locale.
class VariantTest : public testing::Test {
 protected:
  // The fixture object is built anew for each test, so the settings must be saved before the
  // global is overwritten; swapping these two lines would save the US settings and lose the
  // machine's own.
  void SetUp() override {
    // FormatSettings is a global that conversions read, so a change here also reaches code running
    // outside the fixture.
    saved_ = FormatSettings;
    FormatSettings = TFormatSettings::EnglishUS();
  }
  // GoogleTest calls this even when a test stops at a failed ASSERT, so a case that switches the
  // locale half way, as ConversionsFollowTheLocale does, cannot affect the next one.
  void TearDown() override { FormatSettings = saved_; }

 private:
  TFormatSettings saved_;
};

TDateTime Jan2_2020() { return 43832.0; }  // 2020-01-02
// The divisor is a floating-point literal on purpose of the result: with an integer 86400 each
// time below 24 hours would truncate to 0. Hms(13, 4, 5) is 47045 / 86400, about 0.5445.
TDateTime Hms(int h, int m, int s) { return (h * 3600 + m * 60 + s) / 86400.0; }

// Goes through VarFromDateTime so that the variant gets type varDate; the date rows in the tables
// below depend on that type, not just on the number.
Variant Dt(TDateTime d) { return VarFromDateTime(d); }

// What a case expects: a value (type and value), or an exception of a given class.
enum class Raises { Nothing, TypeCast, Overflow, InvalidOp, ZeroDivide, InvalidFloat, BadIndex,
                    InvalidArg, ArrayCreate };

// The tables compare these texts with STREQ instead of the enumerators, so a failure prints the
// exception class and not a bare number. A new enumerator needs its own distinct text here.
const char* Name(Raises r) {
  switch (r) {
    case Raises::Nothing: return "nothing";
    case Raises::TypeCast: return "EVariantTypeCastError";
    case Raises::Overflow: return "EVariantOverflowError";
    case Raises::InvalidOp: return "EVariantInvalidOpError";
    case Raises::ZeroDivide: return "EZeroDivide";
    case Raises::InvalidFloat: return "EInvalidOp";
    case Raises::BadIndex: return "EVariantBadIndexError";
    case Raises::InvalidArg: return "EVariantInvalidArgError";
    case Raises::ArrayCreate: return "EVariantArrayCreateError";
  }
  // Reached only for a value outside the enumerators listed above.
  return "?";
}

// Runs `f` and tells which of the expected exception classes it raised.
Raises Catch(const std::function<void()>& f, String* message = nullptr) {
  // Handlers are tried from top to bottom and the first match wins, so a class placed after its
  // own base would never be reached. An exception of a class not listed here passes through to
  // GoogleTest, which fails the test.
  try {
    f();
    // Reached only when `f` returns normally.
    return Raises::Nothing;
  } catch (const EVariantTypeCastError& e) {
    // The message is copied out only for cast and overflow errors; for the other classes the
    // caller's string stays as it was.
    if (message) *message = e.Message();
    return Raises::TypeCast;
  } catch (const EVariantOverflowError& e) {
    if (message) *message = e.Message();
    return Raises::Overflow;
  } catch (const EVariantInvalidOpError&) {
    return Raises::InvalidOp;
  } catch (const EVariantBadIndexError&) {
    return Raises::BadIndex;
  } catch (const EVariantInvalidArgError&) {
    return Raises::InvalidArg;
  } catch (const EVariantArrayCreateError&) {
    return Raises::ArrayCreate;
  } catch (const EZeroDivide&) {
    // A nonzero number divided by zero ends here, while 0 / 0 is reported as EInvalidOp by the
    // next handler; the division rows tell the two apart.
    return Raises::ZeroDivide;
  } catch (const EInvalidOp&) {
    return Raises::InvalidFloat;
  }
}

// Same type and same value (two Nulls and two Empties count as the same).
void ExpectIdentical(const Variant& expected, const Variant& actual, const String& what) {
  // Types are compared as text so that a failure reads "Integer" against "Int64". ASSERT leaves
  // this helper only, which keeps the value checks below from running on different types; the
  // calling loop goes on.
  ASSERT_EQ(VarTypeAsText(VarType(expected)), VarTypeAsText(VarType(actual))) << what;
  // The types are known to match by now, and Null and Empty carry no value. Asking Null for its
  // text would raise a cast error.
  if (expected.IsNull() || expected.IsEmpty()) return;
  // Dates are not floats to VarIsFloat, so they need their own test to be compared as doubles.
  if (VarIsFloat(expected) || VarType(expected) == varDate) {
    // Currency counts as a float in VarIsFloat but is exact to four decimals, so it skips the
    // tolerant comparison and is compared by its text below.
    if (VarType(expected) != varCurrency) {
      // DOUBLE_EQ accepts a difference of up to four units in the last place, which absorbs the
      // rounding in expressions such as a date plus a fraction.
      EXPECT_DOUBLE_EQ(expected.AsDouble(), actual.AsDouble()) << what;
      return;
    }
  }
  // Integers, Booleans, strings and Currency are compared by text, which is enough because the
  // types were matched first: Integer 5 and Int64 5 have the same text but have already failed
  // above.
  EXPECT_EQ(expected.AsString(), actual.AsString()) << what;
}

// ---------------------------------------------------------------------------------------------
// Construction and type tests

TEST_F(VariantTest, ConstructionPicksTheVarType) {
  struct Case {
    Variant v;
    TVarType type;
    const char* name;
  };
  // The C++ type of the argument picks the variant type, not the size of the value: uint8_t(200)
  // stays a Byte and 4000000000u a LongWord. The exception is uint64_t, which is stored as Int64,
  // so 5 fits there. An array's type is the varArray flag combined with the element type.
  const Case cases[] = {
      {Variant(), varEmpty, "Empty"},
      {Null(), varNull, "Null"},
      {Unassigned(), varEmpty, "Empty"},
      {Variant(int8_t(-5)), varShortInt, "ShortInt"},
      {Variant(uint8_t(200)), varByte, "Byte"},
      {Variant(int16_t(-300)), varSmallint, "Smallint"},
      {Variant(uint16_t(60000)), varWord, "Word"},
      {Variant(7), varInteger, "Integer"},
      {Variant(4000000000u), varLongWord, "LongWord"},
      {Variant(Int64(1) << 40), varInt64, "Int64"},
      {Variant(uint64_t(5)), varInt64, "Int64"},
      {Variant(1.5f), varSingle, "Single"},
      {Variant(1.5), varDouble, "Double"},
      {Variant(Currency(2)), varCurrency, "Currency"},
      {Dt(Jan2_2020()), varDate, "Date"},
      {Variant(true), varBoolean, "Boolean"},
      {Variant("text"), varString, "String"},
      {Variant(String("text")), varString, "String"},
      {VarAsType(Variant("x"), varOleStr), varOleStr, "OleStr"},
      {VarArrayOf({1, 2}), TVarType(varArray | varVariant), "Array of Variant"},
      {VarArrayCreate({0, 1}, varDouble), TVarType(varArray | varDouble), "Array of Double"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.type, VarType(c.v)) << c.name;
    EXPECT_EQ(String(c.name), VarTypeAsText(VarType(c.v)));
  }
  // A code without a name is shown as a dollar sign and four hexadecimal digits.
  EXPECT_EQ("$000F", VarTypeAsText(0x000F));
  // As unsigned 64-bit values are held as Int64, one above INT64_MAX has no place and must raise
  // instead of turning negative.
  EXPECT_EQ(Raises::Overflow, Catch([] { Variant v(std::numeric_limits<uint64_t>::max()); }));
}

TEST_F(VariantTest, TypeTests) {
  struct Case {
    Variant v;
    // The flags are positional in the rows below, in this order. `empty` is checked against both
    // VarIsEmpty and VarIsClear.
    bool null, empty, array, str, numeric, ordinal, isFloat;
  };
  // The rows that are easy to get wrong: a Boolean is numeric and ordinal, Currency is numeric and
  // a float, a date is none of these, and the string "5" is a string only, however numeric it
  // looks.
  const Case cases[] = {
      {Null(), true, false, false, false, false, false, false},
      {Variant(), false, true, false, false, false, false, false},
      {Variant(3), false, false, false, false, true, true, false},
      {Variant(uint8_t(3)), false, false, false, false, true, true, false},
      {Variant(true), false, false, false, false, true, true, false},
      {Variant(2.5), false, false, false, false, true, false, true},
      {Variant(Currency(2)), false, false, false, false, true, false, true},
      {Dt(1), false, false, false, false, false, false, false},
      {Variant("5"), false, false, false, true, false, false, false},
      {VarAsType(Variant("5"), varOleStr), false, false, false, true, false, false, false},
      {VarArrayOf({1}), false, false, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    String what = VarTypeAsText(VarType(c.v));
    EXPECT_EQ(c.null, VarIsNull(c.v)) << what;
    EXPECT_EQ(c.empty, VarIsEmpty(c.v)) << what;
    // Null is not clear: VarIsClear agrees with VarIsEmpty in each row, Null included.
    EXPECT_EQ(c.empty, VarIsClear(c.v)) << what;
    EXPECT_EQ(c.array, VarIsArray(c.v)) << what;
    EXPECT_EQ(c.str, VarIsStr(c.v)) << what;
    EXPECT_EQ(c.numeric, VarIsNumeric(c.v)) << what;
    EXPECT_EQ(c.ordinal, VarIsOrdinal(c.v)) << what;
    EXPECT_EQ(c.isFloat, VarIsFloat(c.v)) << what;
  }
  // One match anywhere in the list is enough: Integer comes second here and still counts.
  EXPECT_TRUE(VarIsType(Variant(1), {varDouble, varInteger}));
  EXPECT_FALSE(VarIsType(Variant(1), {varDouble, varString}));
}

TEST_F(VariantTest, CopiesAreIndependentValuesAndMovesLeaveEmpty) {
  Variant s("abc");
  Variant copy = s;
  // The sum is a new variant assigned over `copy`; the string that `s` holds must not change with
  // it.
  copy = copy + Variant("d");
  EXPECT_EQ("abc", s.AsString());
  EXPECT_EQ("abcd", copy.AsString());

  Variant a = VarArrayOf({1, 2, 3});
  Variant b = a;
  // Arrays are values too: writing one element through `b` must leave the array seen through `a`
  // untouched.
  b.PutElement(0, 9);
  EXPECT_EQ(1, a.GetElement(0).AsInteger());
  EXPECT_EQ(9, b.GetElement(0).AsInteger());

  // The moved array must bring along the 9 that was written to `b`, not the original 1.
  Variant moved = std::move(b);
  EXPECT_TRUE(b.IsEmpty());  // NOLINT: the moved-from state is part of the contract
  EXPECT_EQ(9, moved.GetElement(0).AsInteger());

  Variant self = VarArrayOf({"x", "y"});
  // The value comes from the same array that is being written, so the put must work although
  // source and target belong together.
  self.PutElement(0, self.GetElement(1));
  Variant& same = self;
  // Self-assignment must keep the content. Releasing the old value before copying the new one
  // would lose the array; element 0 is "y" from the put above.
  self = same;
  EXPECT_EQ("y", self.GetElement(0).AsString());

  Variant assigned;
  // Assignment replaces the type along with the value: the same variable goes from Empty to
  // Integer, then String, then Null.
  assigned = 5;
  EXPECT_EQ(varInteger, VarType(assigned));
  assigned = "t";
  EXPECT_EQ(varString, VarType(assigned));
  assigned = Null();
  EXPECT_TRUE(assigned.IsNull());
}

// ---------------------------------------------------------------------------------------------
// Conversions

TEST_F(VariantTest, VarAsTypeConvertsOrRaises) {
  struct Case {
    Variant from;
    TVarType to;
    // Read only when `raises` is Nothing; the rows that raise leave it as an Empty variant.
    Variant expected;
    Raises raises;
  };
  const Raises ok = Raises::Nothing;
  // A string is read as a number first and then converted, so "2.5" to Integer gives 2, by the
  // same half-to-even rounding as 2.5 itself. "99999999999" is a proper number that does not fit,
  // hence Overflow and not TypeCast. Thousands groups must have three digits: "1,234.5" is
  // accepted, "1,23" and "12,34.5" are not. "9223372036854775807" must not pass through a double,
  // which would round it to 2^63, one too many for Int64.
  const Case cases[] = {
      // Floats to integers round half to even.
      {Variant(2.5), varInteger, Variant(2), ok},
      {Variant(3.5), varInteger, Variant(4), ok},
      {Variant(-2.5), varInteger, Variant(-2), ok},
      {Variant(Currency(2.5)), varInteger, Variant(2), ok},
      {Variant(Currency(3.5)), varInt64, Variant(Int64(4)), ok},
      {Dt(Jan2_2020() + 0.75), varInteger, Variant(43833), ok},
      // Out of range: an overflow error, never a wrapped value.
      {Variant(3e10), varInteger, {}, Raises::Overflow},
      {Variant(Int64(1) << 40), varInteger, {}, Raises::Overflow},
      {Variant(4000000000u), varInteger, {}, Raises::Overflow},
      {Variant(300), varByte, {}, Raises::Overflow},
      {Variant(-1), varWord, {}, Raises::Overflow},
      {Variant(128), varShortInt, {}, Raises::Overflow},
      {Variant(1e300), varSingle, {}, Raises::Overflow},
      {Variant(1e300), varInt64, {}, Raises::Overflow},
      {Variant(1e16), varCurrency, {}, Raises::Overflow},
      {Variant(std::nan("")), varInteger, {}, Raises::Overflow},
      {Variant(255), varByte, Variant(uint8_t(255)), ok},
      // Booleans: True is -1 and "True".
      {Variant(true), varInteger, Variant(-1), ok},
      {Variant(true), varDouble, Variant(-1.0), ok},
      {Variant(true), varString, Variant("True"), ok},
      {Variant(false), varString, Variant("False"), ok},
      {Variant(-5), varBoolean, Variant(true), ok},
      {Variant(0.0), varBoolean, Variant(false), ok},
      {Variant("true"), varBoolean, Variant(true), ok},
      {Variant(" FALSE "), varBoolean, Variant(false), ok},
      {Variant("2"), varBoolean, Variant(true), ok},
      {Variant("yes"), varBoolean, {}, Raises::TypeCast},
      // Strings to numbers by the locale's number parsing.
      {Variant("2.5"), varDouble, Variant(2.5), ok},
      {Variant(" 7 "), varInteger, Variant(7), ok},
      {Variant("2.5"), varInteger, Variant(2), ok},
      {Variant("$1F"), varInteger, Variant(31), ok},
      {Variant("-1.5E2"), varDouble, Variant(-150.0), ok},
      {Variant("1,234.5"), varDouble, Variant(1234.5), ok},
      {Variant("1,234,567"), varInt64, Variant(Int64(1234567)), ok},
      {Variant("9223372036854775807"), varInt64, Variant(INT64_MAX), ok},
      {Variant("1,23"), varDouble, {}, Raises::TypeCast},
      {Variant("12,34.5"), varDouble, {}, Raises::TypeCast},
      {Variant("abc"), varDouble, {}, Raises::TypeCast},
      {Variant(""), varInteger, {}, Raises::TypeCast},
      {Variant("99999999999"), varInteger, {}, Raises::Overflow},
      {Variant("1.25"), varCurrency, Variant(Currency(1.25)), ok},
      {Variant("1/2/2020"), varDate, Dt(Jan2_2020()), ok},
      {Variant("1/2/2020 6:00 PM"), varDate, Dt(Jan2_2020() + 0.75), ok},
      {Variant("43832"), varDate, Dt(Jan2_2020()), ok},
      {Variant("someday"), varDate, {}, Raises::TypeCast},
      // Numbers and dates to strings.
      {Variant(42), varString, Variant("42"), ok},
      {Variant(Int64(-1) << 40), varString, Variant("-1099511627776"), ok},
      {Variant(1.5), varString, Variant("1.5"), ok},
      {Variant(1.0 / 3.0), varString, Variant("0.333333333333333"), ok},
      {Variant(Currency(1.5)), varString, Variant("1.5"), ok},
      {Variant(0.1f), varString, Variant(FloatToStr(double(0.1f))), ok},
      {Dt(Jan2_2020()), varString, Variant("1/2/2020"), ok},
      {Dt(Jan2_2020() + Hms(13, 4, 5)), varString, Variant("1/2/2020 1:04:05 PM"), ok},
      {Dt(Hms(13, 4, 5)), varString, Variant("1:04:05 PM"), ok},
      {Variant("x"), varOleStr, VarAsType(Variant("x"), varOleStr), ok},
      // Empty gives the zero of the target; Null converts to nothing but Null and Variant.
      {Variant(), varInteger, Variant(0), ok},
      {Variant(), varString, Variant(""), ok},
      {Variant(), varBoolean, Variant(false), ok},
      {Null(), varInteger, {}, Raises::TypeCast},
      {Null(), varString, {}, Raises::TypeCast},
      {Null(), varBoolean, {}, Raises::TypeCast},
      {Null(), varVariant, Null(), ok},
      {Null(), varNull, Null(), ok},
      // Arrays convert to no scalar.
      {VarArrayOf({1}), varDouble, {}, Raises::TypeCast},
      {VarArrayOf({1}), varString, {}, Raises::TypeCast},
  };
  for (const Case& c : cases) {
    String what = VarTypeAsText(VarType(c.from)) + " -> " + VarTypeAsText(c.to);
    // Null and arrays do not convert to a string. The label is built outside Catch, so an error
    // raised here would end the whole test instead of one case.
    if (!c.from.IsNull() && !c.from.IsArray()) what += " (" + c.from.AsString() + ")";
    // Declared inside the loop, so no value from an earlier case can stand in for a missing
    // result.
    Variant result;
    // The assignment takes place only if the conversion returns; when it raises, `result` stays
    // Empty.
    Raises got = Catch([&] { result = VarAsType(c.from, c.to); });
    // ASSERT ends the test at the first wrong outcome, so the value check below never sees a
    // result that was not produced.
    ASSERT_STREQ(Name(c.raises), Name(got)) << what;
    if (c.raises == ok) ExpectIdentical(c.expected, result, what);
  }
}

TEST_F(VariantTest, ConversionErrorsNameBothTypes) {
  struct Case {
    // The call is wrapped in a function so that it runs inside Catch and not while the table is
    // being built.
    std::function<void()> f;
    Raises raises;
    const char* message;
  };
  // The source type comes first in the message and the target second. An array is named with its
  // element type, and overflow has its own wording, so a number that is merely too large is not
  // reported as inconvertible.
  const Case cases[] = {
      {[] { (void)Variant("abc").AsDouble(); }, Raises::TypeCast,
       "Could not convert variant of type (String) into type (Double)"},
      {[] { (void)Null().AsInteger(); }, Raises::TypeCast,
       "Could not convert variant of type (Null) into type (Integer)"},
      {[] { (void)Null().AsString(); }, Raises::TypeCast,
       "Could not convert variant of type (Null) into type (String)"},
      {[] { (void)VarAsType(Variant("x"), varOleStr).AsBoolean(); }, Raises::TypeCast,
       "Could not convert variant of type (OleStr) into type (Boolean)"},
      {[] { (void)VarArrayOf({1}).AsInt64(); }, Raises::TypeCast,
       "Could not convert variant of type (Array of Variant) into type (Int64)"},
      {[] { (void)Variant(3e10).AsInteger(); }, Raises::Overflow,
       "Overflow while converting variant of type (Double) into type (Integer)"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case: Catch writes it only on a cast or overflow error, so a text
    // from the previous case cannot make this one pass.
    String message;
    EXPECT_STREQ(Name(c.raises), Name(Catch(c.f, &message))) << c.message;
    EXPECT_EQ(c.message, message);
  }
  // The conversion error is a variant error, and not a general conversion error: callers
  // that catch it catch nothing else.
  EXPECT_THROW((void)Variant("abc").AsInteger(), EVariantError);
  // The order of the handlers is the test: if the variant error derived from EConvertError, the
  // first handler would take it and report a failure. The other order would hide that.
  try {
    (void)Variant("abc").AsInteger();
  } catch (const EConvertError&) {
    ADD_FAILURE() << "a variant conversion error must not be an EConvertError";
  } catch (const EVariantTypeCastError&) {
  }
}

TEST_F(VariantTest, TextOfNullAndEmpty) {
  EXPECT_EQ("", VarToStr(Null()));
  EXPECT_EQ("", VarToStr(Variant()));
  // The default replaces Null only. Empty has a text of its own, "", and so ignores the default in
  // the next check.
  EXPECT_EQ("dflt", VarToStrDef(Null(), "dflt"));
  EXPECT_EQ("", VarToStrDef(Variant(), "dflt"));
  EXPECT_EQ("3", VarToStrDef(Variant(3), "dflt"));
  // With the US settings the month comes first, so this text is January 2 and not February 1.
  EXPECT_DOUBLE_EQ(Jan2_2020(), VarToDateTime(Variant("1/2/2020")));
}

TEST_F(VariantTest, ConversionsFollowTheLocale) {
  // Replaces the fixture's US settings for the rest of this test; TearDown puts the saved ones
  // back.
  FormatSettings = TFormatSettings::FromLocale("de_DE");
  // The checks below make sense only if the German settings were really loaded, so the test stops
  // here otherwise.
  ASSERT_EQ(',', FormatSettings.DecimalSeparator);
  EXPECT_DOUBLE_EQ(2.5, Variant("2,5").AsDouble());
  // Dot and comma swap roles: the dot groups thousands and the comma starts the decimals.
  EXPECT_DOUBLE_EQ(1234.5, Variant("1.234,5").AsDouble());
  // The expected text is built with the same settings, so both sides must agree on the separator.
  EXPECT_EQ(FloatToStr(2.5, FormatSettings), Variant(2.5).AsString());
  // Comparing a string with a number parses the string, and that parsing must follow the current
  // locale as well.
  EXPECT_TRUE(Variant("2,5") == Variant(2.5));
}

// ---------------------------------------------------------------------------------------------
// Comparison

constexpr int kRaisesCast = 100;
// Both codes lie outside -1, 0 and 1, so they cannot be mistaken for an ordering in the `expected`
// column.
constexpr int kRaisesInvalidOp = 101;

TEST_F(VariantTest, ComparisonRules) {
  struct Case {
    Variant a, b;
    int expected;  // -1 a < b, 0 equal, 1 a > b; or one of the kRaises codes
  };
  // NaN sorts below even -1e300, which gives it a fixed place in the order. "9007199254740993" is
  // 2^53 + 1; read as a double it would equal 2^53, so an integer text must be compared exactly.
  // "10" is below "9" as text but above the number 9. True against "-1" compares the text "True",
  // where "T" comes after "-". Null against an array raises, so the array check comes before the
  // Null rule.
  const Case cases[] = {
      // Null: equal to Null only, before everything else.
      {Null(), Null(), 0},
      {Null(), Variant(5), -1},
      {Variant(5), Null(), 1},
      {Null(), Variant(""), -1},
      {Null(), Variant(), -1},
      {Variant(-1e300), Null(), 1},
      // Empty acts as the other side's zero.
      {Variant(), Variant(), 0},
      {Variant(), Variant(0), 0},
      {Variant(), Variant(1), -1},
      {Variant(-1), Variant(), -1},
      {Variant(), Variant(""), 0},
      {Variant(), Variant("a"), -1},
      {Variant(), Variant(false), 0},
      {Variant(), Variant(true), -1},
      {Variant(), Variant(Currency(0)), 0},
      // Numbers compare numerically across all number types.
      {Variant(1), Variant(1.0), 0},
      {Variant(uint8_t(200)), Variant(int16_t(-5)), 1},
      {Variant(4000000000u), Variant(-1), 1},
      {Variant(int8_t(-1)), Variant(uint16_t(1)), -1},
      {Variant(INT64_MAX), Variant(INT64_MAX - 1), 1},
      {Variant(Int64(1) << 53), Variant(double(Int64(1) << 53)), 0},
      {Variant(0.5f), Variant(0.5), 0},
      {Variant(Currency(2)), Variant(2), 0},
      {Variant(Currency::FromRaw(10001)), Variant(1), 1},
      {Variant(Currency(1.5)), Variant(1.5), 0},
      {Variant(Currency(1.5)), Variant(1.25f), 1},
      {Dt(Jan2_2020()), Variant(43832), 0},
      {Dt(Jan2_2020()), Variant(43832.5), -1},
      {Variant(std::nan("")), Variant(-1e300), -1},
      // Strings: ordinal, by code point, case-sensitive.
      {Variant("a"), Variant("b"), -1},
      {Variant("B"), Variant("a"), -1},
      {Variant("a"), Variant("A"), 1},
      {Variant("a"), Variant("a"), 0},
      {Variant(""), Variant("a"), -1},
      {Variant("ab"), Variant("a"), 1},
      {Variant("\xC3\xA9"), Variant("z"), 1},                      // e-acute after z
      {Variant("\xE6\x97\xA5"), Variant("\xEF\xBD\xB1"), -1},      // U+65E5 before U+FF71
      {VarAsType(Variant("a"), varOleStr), Variant("a"), 0},
      {Variant("10"), Variant("9"), -1},
      // A string against a number is read as a number.
      {Variant("10"), Variant(9), 1},
      {Variant(9), Variant("10"), -1},
      {Variant(" 2.50 "), Variant(2.5), 0},
      {Variant("9007199254740993"), Variant(Int64(9007199254740992)), 1},
      {Variant("1.5"), Variant(Currency(1.5)), 0},
      {Variant("abc"), Variant(5), kRaisesCast},
      {Variant(5), Variant("abc"), kRaisesCast},
      {Variant(""), Variant(0), kRaisesCast},
      // A string against a date is read as a date.
      {Dt(Jan2_2020()), Variant("1/2/2020"), 0},
      {Dt(Jan2_2020()), Variant("1/3/2020"), -1},
      {Variant("1/1/2020"), Dt(Jan2_2020()), -1},
      {Dt(Jan2_2020()), Variant("x"), kRaisesCast},
      // Booleans: True is -1 against numbers, its text against strings, above False.
      {Variant(true), Variant(-1), 0},
      {Variant(true), Variant(1), -1},
      {Variant(false), Variant(0), 0},
      {Variant(false), Variant(true), -1},
      {Variant(true), Variant(true), 0},
      {Variant(true), Variant("True"), 0},
      {Variant(true), Variant("true"), -1},
      {Variant("False"), Variant(false), 0},
      {Variant(true), Variant("-1"), 1},
      // Arrays do not compare.
      {VarArrayOf({1}), VarArrayOf({1}), kRaisesInvalidOp},
      {VarArrayOf({1}), Variant(1), kRaisesInvalidOp},
      {Null(), VarArrayOf({1}), kRaisesInvalidOp},
  };
  for (const Case& c : cases) {
    // An array has no text, so Empty takes its place in the label, and Null shows as the word
    // "Null". Without both, building the label would raise before the comparison is tried.
    String what = VarTypeAsText(VarType(c.a)) + " " + VarToStrDef(c.a.IsArray() ? Variant() : c.a, "Null") +
                  " vs " + VarTypeAsText(VarType(c.b)) + " " +
                  VarToStrDef(c.b.IsArray() ? Variant() : c.b, "Null");
    if (c.expected == kRaisesCast || c.expected == kRaisesInvalidOp) {
      // The two codes separate an operand that cannot be read as the other's type from an operand
      // that cannot be compared at all.
      Raises want = c.expected == kRaisesCast ? Raises::TypeCast : Raises::InvalidOp;
      EXPECT_STREQ(Name(want), Name(Catch([&] { (void)(c.a == c.b); }))) << what;
      EXPECT_STREQ(Name(want), Name(Catch([&] { (void)(c.a < c.b); }))) << what;
      // The checks below call the operators outside Catch, where an expected exception would end
      // the test.
      continue;
    }
    // The single expected sign gives the answers of all six operators: for -1, `!=`, `<` and `<=`
    // must hold and the other three must not. An operator that disagrees with the rest fails here.
    EXPECT_EQ(c.expected == 0, c.a == c.b) << what;
    EXPECT_EQ(c.expected != 0, c.a != c.b) << what;
    EXPECT_EQ(c.expected < 0, c.a < c.b) << what;
    EXPECT_EQ(c.expected > 0, c.a > c.b) << what;
    EXPECT_EQ(c.expected <= 0, c.a <= c.b) << what;
    EXPECT_EQ(c.expected >= 0, c.a >= c.b) << what;
    // The reverse call gives the reverse answer.
    EXPECT_EQ(c.expected < 0, c.b > c.a) << what;
    EXPECT_EQ(c.expected == 0, c.b == c.a) << what;
  }
}

TEST_F(VariantTest, CompareValueAndSameValueTreatNullAndEmptyApart) {
  struct Case {
    Variant a, b;
    TVariantRelationship relation;
    bool same;
  };
  // These functions are stricter than the operators: Empty == 0 and Empty == "" hold in
  // ComparisonRules, yet here both pairs are vrNotEqual. Null beside 1 is also vrNotEqual and not
  // vrLessThan, although the operators place Null first. Ordinary values still convert, so "1"
  // equals 1.
  const Case cases[] = {
      {Null(), Null(), vrEqual, true},
      {Null(), Variant(1), vrNotEqual, false},
      {Variant(1), Null(), vrNotEqual, false},
      {Variant(), Null(), vrNotEqual, false},
      {Variant(), Variant(), vrEqual, true},
      {Variant(), Variant(0), vrNotEqual, false},
      {Variant(""), Variant(), vrNotEqual, false},
      {Variant(1), Variant(2), vrLessThan, false},
      {Variant(2.5), Variant(1), vrGreaterThan, false},
      {Variant(1), Variant(1.0), vrEqual, true},
      {Variant("1"), Variant(1), vrEqual, true},
      {Variant("a"), Variant("a"), vrEqual, true},
      {Variant("a"), Variant("A"), vrGreaterThan, false},
  };
  for (const Case& c : cases) {
    String what = VarTypeAsText(VarType(c.a)) + " vs " + VarTypeAsText(VarType(c.b));
    EXPECT_EQ(c.relation, VarCompareValue(c.a, c.b)) << what;
    // In each row this agrees with the relation: the values are the same exactly where it is
    // vrEqual.
    EXPECT_EQ(c.same, VarSameValue(c.a, c.b)) << what;
  }
  // Telling Null and Empty apart does not soften the conversion: a text that is no number still
  // raises.
  EXPECT_THROW(VarCompareValue(Variant("abc"), Variant(1)), EVariantTypeCastError);
}

// ---------------------------------------------------------------------------------------------
// Arithmetic

enum class BinOp { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor };

// The first four go through the C++ operators and the rest through named functions, so one table
// can cover both. Errors pass through to the caller, which runs this inside Catch.
Variant Apply(BinOp op, const Variant& a, const Variant& b) {
  switch (op) {
    case BinOp::Add: return a + b;
    case BinOp::Sub: return a - b;
    case BinOp::Mul: return a * b;
    case BinOp::Div: return a / b;
    case BinOp::IntDiv: return VarIntDiv(a, b);
    case BinOp::Mod: return VarMod(a, b);
    case BinOp::And: return VarAnd(a, b);
    case BinOp::Or: return VarOr(a, b);
    case BinOp::Xor: return VarXor(a, b);
  }
  return {};
}

const char* OpName(BinOp op) {
  // The texts must stand in the order of the BinOp enumerators, because the enumerator's value is
  // used as the index.
  static const char* names[] = {"+", "-", "*", "/", "div", "mod", "and", "or", "xor"};
  // There is no range check: an enumerator added without a text here would read past the end of
  // the array.
  return names[int(op)];
}

// Result types are checked as strictly as values. Small integers give Integer (200 + 200 as Bytes
// is 400), a result too large for 32 bits gives Int64, and one too large for 64 bits gives Double.
// An Int64 operand keeps the result Int64 even when it is small: Int64 1 + 1 is Int64 2.
TEST_F(VariantTest, ArithmeticRules) {
  struct Case {
    BinOp op;
    // Both operand orders appear in the table where the types differ, as with 2 + "10" and "10" +
    // 2, since the result must not depend on which side is converted.
    Variant a, b, expected;
    Raises raises;
  };
  const Raises ok = Raises::Nothing;
  // Held as Int64 so that the expected values themselves do not overflow: kMaxInt + 1 is
  // 2147483648 and kMaxInt * kMaxInt is 4611686014132420609.
  const Int64 kMaxInt = INT32_MAX;
  // div and mod round their operands to integers first: 7.9 div 2 is 8 div 2 = 4, and 5 mod 0.2
  // divides by 0. Currency ties go to the even fourth decimal: 0.0001 * 0.5 = 0.00005 gives 0, and
  // 0.0003 * 0.5 = 0.00015 gives 0.0002. True is -1, all bits set, so True and 6 is 6. Null div 0
  // is Null, so Null is handled before the divisor is checked, but an array beside Null still
  // raises.
  const Case cases[] = {
      // Integers widen instead of wrapping.
      {BinOp::Add, Variant(2), Variant(3), Variant(5), ok},
      {BinOp::Add, Variant(INT32_MAX), Variant(1), Variant(kMaxInt + 1), ok},
      {BinOp::Sub, Variant(INT32_MIN), Variant(1), Variant(Int64(INT32_MIN) - 1), ok},
      {BinOp::Mul, Variant(INT32_MAX), Variant(INT32_MAX), Variant(kMaxInt * kMaxInt), ok},
      {BinOp::Add, Variant(INT64_MAX), Variant(1), Variant(9223372036854775808.0), ok},
      {BinOp::Sub, Variant(INT64_MIN), Variant(1), Variant(-9223372036854775809.0), ok},
      {BinOp::Mul, Variant(INT64_MAX), Variant(2), Variant(2 * 9223372036854775807.0), ok},
      {BinOp::Add, Variant(Int64(1)), Variant(1), Variant(Int64(2)), ok},
      {BinOp::Add, Variant(uint8_t(200)), Variant(uint8_t(200)), Variant(400), ok},
      {BinOp::Mul, Variant(int16_t(30000)), Variant(int16_t(2)), Variant(60000), ok},
      {BinOp::Add, Variant(4000000000u), Variant(1), Variant(Int64(4000000001)), ok},
      // Division: `/` gives a double; div and mod truncate.
      {BinOp::Div, Variant(5), Variant(2), Variant(2.5), ok},
      {BinOp::Div, Variant(4), Variant(2), Variant(2.0), ok},
      {BinOp::IntDiv, Variant(7), Variant(2), Variant(3), ok},
      {BinOp::IntDiv, Variant(-7), Variant(2), Variant(-3), ok},
      {BinOp::Mod, Variant(-7), Variant(2), Variant(-1), ok},
      {BinOp::IntDiv, Variant(7.9), Variant(2), Variant(4), ok},
      {BinOp::IntDiv, Variant(INT64_MIN), Variant(-1), Variant(9223372036854775808.0), ok},
      {BinOp::Mod, Variant(INT64_MIN), Variant(-1), Variant(Int64(0)), ok},
      {BinOp::Div, Variant(5), Variant(0), {}, Raises::ZeroDivide},
      {BinOp::Div, Variant(5.0), Variant(0.0), {}, Raises::ZeroDivide},
      {BinOp::Div, Variant(0), Variant(0), {}, Raises::InvalidFloat},
      {BinOp::IntDiv, Variant(5), Variant(0), {}, Raises::ZeroDivide},
      {BinOp::Mod, Variant(5), Variant(0.2), {}, Raises::ZeroDivide},
      {BinOp::Div, Variant(Currency(1)), Variant(0), {}, Raises::ZeroDivide},
      // Floats: any float makes a double.
      {BinOp::Add, Variant(1.5f), Variant(1.5f), Variant(3.0), ok},
      {BinOp::Add, Variant(1.5f), Variant(1), Variant(2.5), ok},
      {BinOp::Mul, Variant(0.5), Variant(3), Variant(1.5), ok},
      // Currency stays currency, exact, rounded half to even at the fourth decimal.
      {BinOp::Add, Variant(Currency(1.5)), Variant(1), Variant(Currency(2.5)), ok},
      {BinOp::Add, Variant(Currency(1.5)), Variant(1.5), Variant(Currency(3)), ok},
      {BinOp::Sub, Variant(Currency(0.3)), Variant(Currency(0.1)), Variant(Currency(0.2)), ok},
      {BinOp::Mul, Variant(Currency(1.5)), Variant(Currency(1.5)), Variant(Currency(2.25)), ok},
      {BinOp::Mul, Variant(Currency::FromRaw(1)), Variant(Currency(0.5)), Variant(Currency(0)), ok},
      {BinOp::Mul, Variant(Currency::FromRaw(3)), Variant(Currency(0.5)),
       Variant(Currency::FromRaw(2)), ok},
      {BinOp::Div, Variant(Currency(1.5)), Variant(2), Variant(Currency(0.75)), ok},
      {BinOp::Div, Variant(Currency(1)), Variant(Currency(3)), Variant(Currency(0.3333)), ok},
      {BinOp::Div, Variant(Currency(1.5)), Variant(Currency(1.5)), Variant(Currency(1)), ok},
      {BinOp::Add, Variant(Currency::MaxValue()), Variant(1), {}, Raises::Overflow},
      {BinOp::Mul, Variant(Currency(1e14)), Variant(1000), {}, Raises::Overflow},
      {BinOp::Mul, Variant(Currency(1e14)), Variant(1e10), {}, Raises::Overflow},
      // Strings: + concatenates two strings; otherwise a string is read as a number.
      {BinOp::Add, Variant("a"), Variant("b"), Variant("ab"), ok},
      {BinOp::Add, Variant("10"), Variant(2), Variant(12.0), ok},
      {BinOp::Add, Variant(2), Variant("10"), Variant(12.0), ok},
      {BinOp::Add, Variant("1.5"), Variant(1), Variant(2.5), ok},
      {BinOp::Mul, Variant("10"), Variant("10"), Variant(100.0), ok},
      {BinOp::Sub, Variant("10"), Variant("4"), Variant(6.0), ok},
      {BinOp::Add, Variant("abc"), Variant(1), {}, Raises::TypeCast},
      {BinOp::Mul, Variant(2), Variant(""), {}, Raises::TypeCast},
      {BinOp::Add, VarAsType(Variant("a"), varOleStr), VarAsType(Variant("b"), varOleStr),
       VarAsType(Variant("ab"), varOleStr), ok},
      // Null propagates.
      {BinOp::Add, Null(), Variant(5), Null(), ok},
      {BinOp::Add, Variant("x"), Null(), Null(), ok},
      {BinOp::IntDiv, Null(), Variant(0), Null(), ok},
      {BinOp::And, Variant(true), Null(), Null(), ok},
      {BinOp::Add, Null(), Variant(), Null(), ok},
      // Empty acts as 0, or "" beside a string.
      {BinOp::Add, Variant(), Variant(5), Variant(5), ok},
      {BinOp::Sub, Variant(), Variant(5), Variant(-5), ok},
      {BinOp::Add, Variant(), Variant("x"), Variant("x"), ok},
      {BinOp::Add, Variant(), Variant(), Variant(0), ok},
      {BinOp::Mul, Variant(2.5), Variant(), Variant(0.0), ok},
      {BinOp::Or, Variant(), Variant(true), Variant(true), ok},
      // Booleans are -1 and 0 in sums.
      {BinOp::Add, Variant(true), Variant(true), Variant(-2), ok},
      {BinOp::Add, Variant(true), Variant(1), Variant(0), ok},
      // Dates.
      {BinOp::Add, Dt(Jan2_2020()), Variant(1), Dt(Jan2_2020() + 1), ok},
      {BinOp::Add, Variant(1), Dt(Jan2_2020()), Dt(Jan2_2020() + 1), ok},
      {BinOp::Sub, Dt(Jan2_2020()), Variant(0.5), Dt(Jan2_2020() - 0.5), ok},
      {BinOp::Sub, Dt(Jan2_2020() + 2), Dt(Jan2_2020()), Variant(2.0), ok},
      {BinOp::Mul, Dt(2), Variant(2), Variant(4.0), ok},
      {BinOp::Add, Dt(Jan2_2020()), Variant("x"), {}, Raises::TypeCast},
      // Logical operations: Booleans give Booleans, integers work bitwise.
      {BinOp::And, Variant(true), Variant(false), Variant(false), ok},
      {BinOp::Or, Variant(true), Variant(false), Variant(true), ok},
      {BinOp::Xor, Variant(true), Variant(true), Variant(false), ok},
      {BinOp::And, Variant(true), Variant("False"), Variant(false), ok},
      {BinOp::And, Variant(true), Variant(6), Variant(6), ok},
      {BinOp::And, Variant(12), Variant(10), Variant(8), ok},
      {BinOp::Or, Variant(12), Variant(3), Variant(15), ok},
      {BinOp::Xor, Variant(12), Variant(10), Variant(6), ok},
      {BinOp::And, Variant(Int64(-1)), Variant(5), Variant(Int64(5)), ok},
      {BinOp::Or, Variant(true), Variant("maybe"), {}, Raises::TypeCast},
      // Arrays take part in no operation.
      {BinOp::Add, VarArrayOf({1}), Variant(1), {}, Raises::InvalidOp},
      {BinOp::And, Null(), VarArrayOf({1}), {}, Raises::InvalidOp},
  };
  for (const Case& c : cases) {
    // The label shows types and not values, so rows with the same operation and operand types
    // share one label.
    String what = VarTypeAsText(VarType(c.a)) + " " + OpName(c.op) + " " + VarTypeAsText(VarType(c.b));
    Variant result;
    // A fresh `result` and a run inside Catch keep one case's outcome away from the next.
    Raises got = Catch([&] { result = Apply(c.op, c.a, c.b); });
    ASSERT_STREQ(Name(c.raises), Name(got)) << what;
    // INT64_MIN - 1 shows why types must match too: as a double the expected value rounds to
    // -2^63, the same number as INT64_MIN, so only the type tells it from an unchanged operand.
    if (c.raises == ok) ExpectIdentical(c.expected, result, what);
  }
}

TEST_F(VariantTest, UnaryOperations) {
  struct Case {
    // Chooses between VarNot and the unary minus.
    bool isNot;
    Variant a, expected;
    Raises raises;
  };
  const Raises ok = Raises::Nothing;
  // Negation widens where the positive value does not fit: -INT32_MIN is Int64 2147483648 and
  // -INT64_MIN is a Double, while the lowest Currency has nowhere wider to go and overflows. A
  // Single stays Single here, unlike in a sum. `not` works on bits after rounding: 2.4 becomes 2,
  // and not 2 is -3. A string may be a Boolean word or a number, so not "True" is False and not
  // "5" is -6.
  const Case cases[] = {
      {false, Variant(5), Variant(-5), ok},
      {false, Variant(INT32_MIN), Variant(Int64(INT32_MAX) + 1), ok},
      {false, Variant(INT64_MIN), Variant(9223372036854775808.0), ok},
      {false, Variant(uint8_t(3)), Variant(-3), ok},
      {false, Variant(true), Variant(1), ok},
      {false, Variant(1.5f), Variant(-1.5f), ok},
      {false, Variant(Currency(1.5)), Variant(Currency(-1.5)), ok},
      {false, Variant(Currency::MinValue()), {}, Raises::Overflow},
      {false, Dt(2), Dt(-2), ok},
      {false, Variant("2.5"), Variant(-2.5), ok},
      {false, Variant(), Variant(0), ok},
      {false, Null(), Null(), ok},
      {false, VarArrayOf({1}), {}, Raises::InvalidOp},
      {true, Variant(true), Variant(false), ok},
      {true, Variant(5), Variant(-6), ok},
      {true, Variant(Int64(0)), Variant(Int64(-1)), ok},
      {true, Variant(2.4), Variant(-3), ok},
      {true, Variant("True"), Variant(false), ok},
      {true, Variant(" false"), Variant(true), ok},
      {true, Variant("5"), Variant(-6), ok},
      {true, Variant("x"), {}, Raises::TypeCast},
      {true, Variant(), Variant(-1), ok},
      {true, Null(), Null(), ok},
      {true, VarArrayOf({1}), {}, Raises::InvalidOp},
  };
  for (const Case& c : cases) {
    String what = String(c.isNot ? "not " : "-") + VarTypeAsText(VarType(c.a));
    Variant result;
    // Both branches give a Variant, and either may raise, so the choice is made inside Catch.
    Raises got = Catch([&] { result = c.isNot ? VarNot(c.a) : -c.a; });
    ASSERT_STREQ(Name(c.raises), Name(got)) << what;
    if (c.raises == ok) ExpectIdentical(c.expected, result, what);
  }
}

TEST_F(VariantTest, CompoundAssignmentSumsMixedValues) {
  // A running total over the values of a column, as summaries compute them.
  Variant total;
  // The total starts Empty, which counts as 0, and changes type as it grows: Integer 2147483647,
  // then Int64 2147483648, then Double 2147483648.5. Adding the last value, Empty, leaves it
  // unchanged.
  for (const Variant& v : {Variant(INT32_MAX), Variant(uint8_t(1)), Variant(0.5), Variant()})
    total += v;
  ExpectIdentical(Variant(2147483648.5), total, "total");
  // Continues from 2147483648.5: minus 0.5 is 2147483648, times 2 is 4294967296, divided by 4 is
  // 1073741824. A double holds each step exactly.
  total -= Variant(0.5);
  total *= Variant(2);
  total /= Variant(4);
  ExpectIdentical(Variant(1073741824.0), total, "after -= *= /=");
}

// ---------------------------------------------------------------------------------------------
// Arrays

TEST_F(VariantTest, ArrayBoundsAndElements) {
  // The bounds are inclusive, so {1, 3} makes three elements with indexes 1, 2 and 3. Dimensions
  // are numbered from 1 in the calls below.
  Variant a = VarArrayCreate({1, 3}, varInteger);
  EXPECT_EQ(1, VarArrayDimCount(a));
  EXPECT_EQ(1, VarArrayLowBound(a, 1));
  EXPECT_EQ(3, VarArrayHighBound(a, 1));
  // An element nobody has written is the zero of the element type, an Integer here and not Empty.
  ExpectIdentical(Variant(0), a.GetElement(2), "a default element");
  a.PutElement(2, Variant("7"));  // converted to the element type
  ExpectIdentical(Variant(7), a.GetElement(2), "a converted element");
  // The value must be converted before the old element is overwritten; the next check finds the 7
  // still in place.
  EXPECT_THROW(a.PutElement(2, Variant("x")), EVariantTypeCastError);
  ExpectIdentical(Variant(7), a.GetElement(2), "kept after a failed put");

  Variant neg = VarArrayCreate({-2, 2}, varVariant);
  // Indexes count from the low bound, so -2 is the first element and 0 the third.
  neg.PutElement(-2, "first");
  // With varVariant elements, one that was not written is Empty, unlike the typed zero of the
  // Integer array above.
  EXPECT_TRUE(neg.GetElement(0).IsEmpty());
  EXPECT_EQ("first", neg.GetElement(-2).AsString());

  // Each element keeps its own type, Null and a nested array included.
  Variant of = VarArrayOf({1, "x", Null(), VarArrayOf({2.5})});
  EXPECT_EQ(0, VarArrayLowBound(of, 1));
  EXPECT_EQ(3, VarArrayHighBound(of, 1));
  EXPECT_EQ("x", of.GetElement(1).AsString());
  EXPECT_TRUE(of.GetElement(2).IsNull());
  EXPECT_DOUBLE_EQ(2.5, of.GetElement(3).GetElement(0).AsDouble());
  // An array without elements has a high bound one below its low bound: 0 and -1.
  EXPECT_EQ(-1, VarArrayHighBound(VarArrayOf({}), 1));
  // A scalar has zero dimensions, which makes this a way to test for an array without raising;
  // asking a scalar for a bound raises instead.
  EXPECT_EQ(0, VarArrayDimCount(Variant(5)));

  struct Case {
    std::function<void()> f;
    Raises raises;
    const char* what;
  };
  // A wrong index or dimension on a real array raises BadIndex, while treating a scalar as an
  // array raises InvalidArg. An empty array is still an array, so its element 0 is a bad index.
  // The lambdas refer to `a` above, which must outlive the loop below.
  const Case errors[] = {
      {[&] { (void)a.GetElement(0); }, Raises::BadIndex, "below the low bound"},
      {[&] { (void)a.GetElement(4); }, Raises::BadIndex, "above the high bound"},
      {[&] { a.PutElement(4, 1); }, Raises::BadIndex, "put above the high bound"},
      {[&] { (void)VarArrayGet(a, {1, 1}); }, Raises::BadIndex, "two indexes for one dimension"},
      {[&] { (void)VarArrayLowBound(a, 2); }, Raises::BadIndex, "dimension 2 of 1"},
      {[&] { (void)VarArrayHighBound(a, 0); }, Raises::BadIndex, "dimension 0"},
      {[] { (void)VarArrayLowBound(Variant(5), 1); }, Raises::InvalidArg, "bound of a scalar"},
      {[] { (void)Variant(5).GetElement(0); }, Raises::InvalidArg, "element of a scalar"},
      {[] { Variant v(5); VarArrayRedim(v, 3); }, Raises::InvalidArg, "redim of a scalar"},
      {[] { (void)VarArrayOf({}).GetElement(0); }, Raises::BadIndex, "element of an empty array"},
  };
  for (const Case& c : errors) EXPECT_STREQ(Name(c.raises), Name(Catch(c.f))) << c.what;
}

TEST_F(VariantTest, ArrayCreationChecksBoundsAndElementType) {
  struct Case {
    // A flat list of low and high bounds, one pair for each dimension: {0, 1, 5, 6} is two
    // dimensions of two elements each.
    std::vector<Integer> bounds;
    TVarType type;
    Raises raises;
  };
  // The high bound may be one below the low bound, which makes an empty array, but not less: {3,
  // 2} works and {3, 1} does not. No bounds, or an odd number of them, are rejected. So are sizes
  // beyond 32 bits: INT32_MIN to INT32_MAX is 2^32 elements, and 100001 * 100001 is over ten
  // billion. Text elements must be varOleStr, as varString is refused.
  const Case cases[] = {
      {{0, 4}, varVariant, Raises::Nothing},
      {{3, 2}, varDouble, Raises::Nothing},  // empty
      {{0, 1, 5, 6}, varOleStr, Raises::Nothing},
      {{}, varVariant, Raises::ArrayCreate},
      {{1}, varVariant, Raises::ArrayCreate},
      {{3, 1}, varVariant, Raises::ArrayCreate},
      {{0, 1}, varString, Raises::ArrayCreate},
      {{0, 1}, varNull, Raises::ArrayCreate},
      {{0, 1}, varEmpty, Raises::ArrayCreate},
      {{INT32_MIN, INT32_MAX}, varByte, Raises::ArrayCreate},
      {{0, 100000, 0, 100000}, varByte, Raises::ArrayCreate},
  };
  for (const Case& c : cases) {
    Variant a;
    // The creation itself must refuse the bad bounds; no element is touched here.
    EXPECT_STREQ(Name(c.raises), Name(Catch([&] { a = VarArrayCreate(c.bounds, c.type); })))
        << VarTypeAsText(c.type) << " with " << c.bounds.size() << " bounds";
  }
  EXPECT_EQ("", VarArrayCreate({0, 0}, varOleStr).GetElement(0).AsString());
  // The default text element is an empty OleStr and not an Empty variant, which would also read as
  // "".
  EXPECT_EQ(varOleStr, VarType(VarArrayCreate({0, 0}, varOleStr).GetElement(0)));
  EXPECT_FALSE(VarArrayCreate({0, 0}, varBoolean).GetElement(0).AsBoolean());
}

TEST_F(VariantTest, RedimKeepsTheElementsThatRemain) {
  Variant a = VarArrayOf({1, 2, 3});
  // Taken before the resize, so that the check further down can show that redim changes only the
  // variable it is given.
  Variant before = a;
  // The argument is the new high bound and not a count: 4 gives five elements, of which 3 and 4
  // are new and Empty.
  VarArrayRedim(a, 4);
  EXPECT_EQ(4, VarArrayHighBound(a, 1));
  EXPECT_EQ(3, a.GetElement(2).AsInteger());
  EXPECT_TRUE(a.GetElement(4).IsEmpty());
  EXPECT_EQ(2, VarArrayHighBound(before, 1));  // a copy taken before keeps its shape
  // Shrinking drops elements from the end, so only element 0 remains.
  VarArrayRedim(a, 0);
  EXPECT_EQ(0, VarArrayHighBound(a, 1));
  EXPECT_EQ(1, a.GetElement(0).AsInteger());
  // One below the low bound is allowed and leaves an empty array; -2 goes past that limit and
  // raises, by the same rule as in creation.
  VarArrayRedim(a, -1);
  EXPECT_EQ(-1, VarArrayHighBound(a, 1));
  EXPECT_THROW(VarArrayRedim(a, -2), EVariantArrayCreateError);

  Variant typed = VarArrayCreate({1, 2}, varDouble);
  typed.PutElement(2, 2.5);
  // The low bound stays 1, so the high bound of 3 adds one element and 2.5 is still found at index
  // 2.
  VarArrayRedim(typed, 3);
  EXPECT_DOUBLE_EQ(2.5, typed.GetElement(2).AsDouble());
  // The added element follows the element type: a Double 0, where the Variant array above got
  // Empty.
  ExpectIdentical(Variant(0.0), typed.GetElement(3), "new typed element");
}

TEST_F(VariantTest, MultiDimensionalArrays) {
  // Two dimensions, 0 to 1 and 5 to 7, make six elements. The differing low bounds would expose an
  // index that is not reduced by its own dimension's bound.
  Variant m = VarArrayCreate({0, 1, 5, 7}, varInteger);
  EXPECT_EQ(2, VarArrayDimCount(m));
  EXPECT_EQ(5, VarArrayLowBound(m, 2));
  EXPECT_EQ(7, VarArrayHighBound(m, 2));
  // i * 10 + j gives each element its own value, 5 to 7 and 15 to 17, so two elements that trade
  // places are noticed.
  for (Integer i = 0; i <= 1; ++i)
    for (Integer j = 5; j <= 7; ++j) VarArrayPut(m, Variant(i * 10 + j), {i, j});
  EXPECT_EQ(17, VarArrayGet(m, {1, 7}).AsInteger());
  EXPECT_EQ(6, VarArrayGet(m, {0, 6}).AsInteger());
  // The first index is outside its range here and the second one in the next line; each must be
  // checked against its own dimension.
  EXPECT_THROW(VarArrayGet(m, {2, 5}), EVariantBadIndexError);
  EXPECT_THROW(VarArrayGet(m, {0, 8}), EVariantBadIndexError);
  // One index for two dimensions is an error, even though index 0 would be valid in the first
  // dimension.
  EXPECT_THROW(m.GetElement(0), EVariantBadIndexError);

  // Growing the last dimension keeps every element at its indexes.
  VarArrayRedim(m, 8);
  EXPECT_EQ(8, VarArrayHighBound(m, 2));
  for (Integer i = 0; i <= 1; ++i) {
    // Reads each old element back by its index pair. A resize that only lengthened the storage
    // could leave values under the wrong pair, and this would show it.
    for (Integer j = 5; j <= 7; ++j) EXPECT_EQ(i * 10 + j, VarArrayGet(m, {i, j}).AsInteger());
    // Index 8 is new in both rows and must hold the Integer zero.
    EXPECT_EQ(0, VarArrayGet(m, {i, 8}).AsInteger());
  }
  // Only the last dimension shrinks, to the single index 5; the second row must still be found,
  // with 1 * 10 + 5 = 15.
  VarArrayRedim(m, 5);
  EXPECT_EQ(15, VarArrayGet(m, {1, 5}).AsInteger());
}

}  // namespace
