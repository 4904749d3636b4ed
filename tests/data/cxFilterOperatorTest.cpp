/*
 * Checks filter conditions from end to end: how a condition is written as filter text, how it is
 * shown to a user, and which records it accepts. Most tests drive one path: a criteria object is
 * built over the fixture's fields, AddItem creates an item whose operator depends on the kind and
 * value, and the resulting text, caption or match is compared with a table row. The relative date
 * kinds read a clock that the test injects, so their ranges are fixed. That clock, the first day
 * of the week, the include-today flag and the text hook are shared state, which a test sets before
 * it adds items or asks for text. The last two tests call the text and wildcard helpers directly,
 * without a criteria object.
 */
#include <gtest/gtest.h>

#include "FilterFixture.h"
#include "data/cxDataUtils.h"
#include "data/cxFilterConsts.h"
#include "rtl/Clock.h"

using namespace korvan;

using namespace filter_fixture;

namespace {

class OperatorTest : public FilterTest {};

// One condition of each kind: its class, expression, filter text and both display texts.
TEST_F(OperatorTest, EveryKindDescribesItself) {
  // Noon on a Wednesday. The expected ranges start and end at midnight, so the half day shows that
  // the time part of the clock is dropped.
  TManualClock clock(EncodeDate(2024, 1, 10) + 0.5);
  SetClock(&clock);
  struct Case {
    // Cast to TcxFilterOperatorKind below, so the table also pins the numeric value of each kind
    // from 0 to 35. Inserting a kind in the middle of the enum would break the rows after it.
    int kind;
    const char* cls;
    int field;  // 0 amount, 1 name, 2 day
    Variant value;
    // Row 9 passes " 1 ; 5 " with blanks, yet its caption reads "1 and 5", the same form as row 8.
    const char* display;
    const char* expression;
    // Uses the field name (Amount), while the captions use its display label (Sum). Text is quoted
    // with inner quotes doubled, so a'b becomes 'a''b'. Date kinds become a half-open range: with
    // today at 10 January, the last 7 days run from >= 4 January to < 11 January, which is seven
    // days with today included. The past has only an upper bound and the future only a lower one,
    // so today belongs to neither.
    const char* filterText;
    const char* plainCaption;     // display text without operator descriptions
    // For LIKE kinds the description replaces the wildcards as well as the operator: ab% turns
    // into "begins with ab". From kind 8 to 33 both captions are the same, because those operators
    // are already worded.
    const char* describedCaption; // with them
  } cases[] = {
      {0, "TcxFilterEqualOperator", 0, 5, "5", "=", "(Amount = 5)", "(Sum = 5)", "(Sum equals 5)"},
      {1, "TcxFilterNotEqualOperator", 0, 5, "5", "<>", "(Amount <> 5)", "(Sum <> 5)", "(Sum does not equal 5)"},
      {2, "TcxFilterLessOperator", 0, 5, "5", "<", "(Amount < 5)", "(Sum < 5)", "(Sum is less than 5)"},
      {3, "TcxFilterLessEqualOperator", 0, 5, "5", "<=", "(Amount <= 5)", "(Sum <= 5)",
       "(Sum is less than or equal to 5)"},
      {4, "TcxFilterGreaterOperator", 0, 5, "5", ">", "(Amount > 5)", "(Sum > 5)", "(Sum is greater than 5)"},
      {5, "TcxFilterGreaterEqualOperator", 0, 2.5, "2.5", ">=", "(Amount >= 2.5)", "(Sum >= 2.5)",
       "(Sum is greater than or equal to 2.5)"},
      {6, "TcxFilterLikeOperator", 1, "ab%", "ab%", "LIKE", "(Name LIKE 'ab%')", "(Customer LIKE ab%)",
       "(Customer begins with ab)"},
      {7, "TcxFilterNotLikeOperator", 1, "%a'b%", "%a'b%", "NOT LIKE", "(Name NOT LIKE '%a''b%')",
       "(Customer NOT LIKE %a'b%)", "(Customer does not contain a'b)"},
      {8, "TcxFilterBetweenOperator", 0, Pair(1, 5), "1;5", "BETWEEN", "(Amount BETWEEN 1 AND 5)",
       "(Sum between 1 and 5)", "(Sum between 1 and 5)"},
      {9, "TcxFilterNotBetweenOperator", 0, Pair(1, 5), " 1 ; 5 ", "NOT BETWEEN", "(Amount NOT BETWEEN 1 AND 5)",
       "(Sum not between 1 and 5)", "(Sum not between 1 and 5)"},
      {10, "TcxFilterInListOperator", 1, VarArrayOf({"a", "b", "c"}), "a;b;c", "IN", "(Name IN ('a', 'b', 'c'))",
       "(Customer in (a, b, c))", "(Customer in (a, b, c))"},
      {11, "TcxFilterNotInListOperator", 1, VarArrayOf({"a", "b"}), "a;b", "NOT IN", "(Name NOT IN ('a', 'b'))",
       "(Customer not in (a, b))", "(Customer not in (a, b))"},
      {12, "TcxFilterYesterdayOperator", 2, Null(), "", "is yesterday",
       "((Day >= '2024-01-09') AND (Day < '2024-01-10'))", "(Date is yesterday)", "(Date is yesterday)"},
      {13, "TcxFilterTodayOperator", 2, Null(), "", "is today", "((Day >= '2024-01-10') AND (Day < '2024-01-11'))",
       "(Date is today)", "(Date is today)"},
      {14, "TcxFilterTomorrowOperator", 2, Null(), "", "is tomorrow",
       "((Day >= '2024-01-11') AND (Day < '2024-01-12'))", "(Date is tomorrow)", "(Date is tomorrow)"},
      {15, "TcxFilterLast7DaysOperator", 2, Null(), "", "is last 7 days",
       "((Day >= '2024-01-04') AND (Day < '2024-01-11'))", "(Date is last 7 days)", "(Date is last 7 days)"},
      {16, "TcxFilterLastWeekOperator", 2, Null(), "", "is last week",
       "((Day >= '2024-01-01') AND (Day < '2024-01-08'))", "(Date is last week)", "(Date is last week)"},
      {17, "TcxFilterLast14DaysOperator", 2, Null(), "", "is last 14 days",
       "((Day >= '2023-12-28') AND (Day < '2024-01-11'))", "(Date is last 14 days)", "(Date is last 14 days)"},
      {18, "TcxFilterLastTwoWeeksOperator", 2, Null(), "", "is last two weeks",
       "((Day >= '2023-12-25') AND (Day < '2024-01-08'))", "(Date is last two weeks)", "(Date is last two weeks)"},
      {19, "TcxFilterLast30DaysOperator", 2, Null(), "", "is last 30 days",
       "((Day >= '2023-12-12') AND (Day < '2024-01-11'))", "(Date is last 30 days)", "(Date is last 30 days)"},
      {20, "TcxFilterLastMonthOperator", 2, Null(), "", "is last month",
       "((Day >= '2023-12-01') AND (Day < '2024-01-01'))", "(Date is last month)", "(Date is last month)"},
      {21, "TcxFilterLastYearOperator", 2, Null(), "", "is last year",
       "((Day >= '2023-01-01') AND (Day < '2024-01-01'))", "(Date is last year)", "(Date is last year)"},
      {22, "TcxFilterInPastOperator", 2, Null(), "", "is past", "((Day < '2024-01-10'))", "(Date is past)",
       "(Date is past)"},
      {23, "TcxFilterThisWeekOperator", 2, Null(), "", "is this week",
       "((Day >= '2024-01-08') AND (Day < '2024-01-15'))", "(Date is this week)", "(Date is this week)"},
      {24, "TcxFilterThisMonthOperator", 2, Null(), "", "is this month",
       "((Day >= '2024-01-01') AND (Day < '2024-02-01'))", "(Date is this month)", "(Date is this month)"},
      {25, "TcxFilterThisYearOperator", 2, Null(), "", "is this year",
       "((Day >= '2024-01-01') AND (Day < '2025-01-01'))", "(Date is this year)", "(Date is this year)"},
      {26, "TcxFilterNext7DaysOperator", 2, Null(), "", "is next 7 days",
       "((Day >= '2024-01-10') AND (Day < '2024-01-17'))", "(Date is next 7 days)", "(Date is next 7 days)"},
      {27, "TcxFilterNextWeekOperator", 2, Null(), "", "is next week",
       "((Day >= '2024-01-15') AND (Day < '2024-01-22'))", "(Date is next week)", "(Date is next week)"},
      {28, "TcxFilterNext14DaysOperator", 2, Null(), "", "is next 14 days",
       "((Day >= '2024-01-10') AND (Day < '2024-01-24'))", "(Date is next 14 days)", "(Date is next 14 days)"},
      {29, "TcxFilterNextTwoWeeksOperator", 2, Null(), "", "is next two weeks",
       "((Day >= '2024-01-15') AND (Day < '2024-01-29'))", "(Date is next two weeks)", "(Date is next two weeks)"},
      {30, "TcxFilterNext30DaysOperator", 2, Null(), "", "is next 30 days",
       "((Day >= '2024-01-10') AND (Day < '2024-02-09'))", "(Date is next 30 days)", "(Date is next 30 days)"},
      {31, "TcxFilterNextMonthOperator", 2, Null(), "", "is next month",
       "((Day >= '2024-02-01') AND (Day < '2024-03-01'))", "(Date is next month)", "(Date is next month)"},
      {32, "TcxFilterNextYearOperator", 2, Null(), "", "is next year",
       "((Day >= '2025-01-01') AND (Day < '2026-01-01'))", "(Date is next year)", "(Date is next year)"},
      {33, "TcxFilterInFutureOperator", 2, Null(), "", "is future", "((Day >= '2024-01-11'))", "(Date is future)",
       "(Date is future)"},
      {34, "TcxFilterNullOperator", 0, Null(), "", "=", "(Amount = NULL)", "(Sum = blank)", "(Sum is blank)"},
      {35, "TcxFilterNotNullOperator", 0, Null(), "", "<>", "(Amount <> NULL)", "(Sum <> blank)",
       "(Sum is not blank)"},
  };
  // Indexed by Case::field, so the order must stay amount, name, day.
  TTestField* fields[] = {&amount, &name, &when};
  // The week rows depend on this: with Monday first, the week of 10 January starts on the 8th.
  // Sunday first would move it to the 7th.
  FormatSettings.FirstDayOfWeek = 0;  // Monday
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    // A new criteria object for each row keeps the texts down to a single condition and starts
    // again without the description option.
    TTestCriteria crit(Fields());
    // Fixes how dates are written in the filter text. ValueTextsInTheFilterText sets no format and
    // gets 2/3/2024 instead.
    crit.SetDateTimeFormat("yyyy-mm-dd");
    TcxFilterCriteriaItem* item =
        crit.AddItem(nullptr, fields[c.field], TcxFilterOperatorKind(c.kind), c.value, c.display);
    EXPECT_STREQ(item->Operator()->ClassName().c_str(), c.cls);
    EXPECT_EQ(item->Operator()->Expression(), c.expression);
    EXPECT_EQ(crit.FilterTextValue(), c.filterText);
    EXPECT_EQ(crit.FilterCaptionText(), c.plainCaption);
    // Switched on only after the plain caption has been read, since the same criteria object
    // yields both captions.
    crit.SetOptions({fcoShowOperatorDescription});
    EXPECT_EQ(crit.FilterCaptionText(), c.describedCaption);
    // The lookup by kind must name the same class as the operator that AddItem created.
    EXPECT_EQ(GetFilterOperatorClass(c.kind)->ClassName(), c.cls);
  }
  // One past the last kind and one before the first: both ends of the range raise an error instead
  // of returning a class.
  EXPECT_THROW(GetFilterOperatorClass(36), EcxFilterError);
  EXPECT_THROW(GetFilterOperatorClass(-1), EcxFilterError);
  // The clock is a local object, so it has to be unhooked before the test returns and the pointer
  // dangles.
  SetClock(nullptr);
}

TEST_F(OperatorTest, CompoundFilterTexts) {
  // One field that stands for two columns. The names are split at the semicolon and trimmed, and
  // the values pair up by position: Pair(1, "x") gives A = 1 and B = 'x'.
  TTestField key{0, 1, "A;  B ", "Key"};
  struct Case {
    const char* name;
    int kind;
    TTestField* field;
    Variant value;
    // Feeds the three translate switches together. When on, the operator is rewritten with simpler
    // comparisons, so BETWEEN 1 AND 5 becomes >= 1 AND <= 5. The two key rows leave it off, as
    // splitting a key needs no switch.
    bool translate;
    // Compared character by character, including the blank after the bracket in "( NOT". A list of
    // one value still keeps its own inner brackets.
    const char* filterText;
  } cases[] = {
      {"equal on a key of two fields", 0, &key, Pair(1, "x"), false, "((A = 1) AND (B = 'x'))"},
      {"not equal on a key", 1, &key, Pair(1, 2), false, "(NOT ((A = 1) AND (B = 2)))"},
      {"not like", 7, &name, "a%", true, "( NOT (Name LIKE 'a%'))"},
      {"between", 8, &amount, Pair(1, 5), true, "((Amount >= 1) AND (Amount <= 5))"},
      {"not between", 9, &amount, Pair(1, 5), true, "(NOT ((Amount >= 1) AND (Amount <= 5)))"},
      {"in", 10, &name, VarArrayOf({"a", "b"}), true, "((Name = 'a') OR (Name = 'b'))"},
      {"not in", 11, &name, VarArrayOf({"a"}), true, "(NOT ((Name = 'a')))"},
      {"in with one value", 10, &name, "a", true, "((Name = 'a'))"},
  };
  for (const auto& c : cases) {
    TTestCriteria crit(Fields());
    crit.SetTranslateBetween(c.translate);
    crit.SetTranslateLike(c.translate);
    crit.SetTranslateIn(c.translate);
    // The display text is empty here, so the expected texts can only come from the value.
    crit.AddItem(nullptr, c.field, TcxFilterOperatorKind(c.kind), c.value, "");
    EXPECT_EQ(crit.FilterTextValue(), c.filterText) << c.name;
  }
}

TEST_F(OperatorTest, ValueTextsInTheFilterText) {
  struct Case {
    // The shifted integer is 2 to the power 40, which does not fit in 32 bits and must still be
    // written in full. Text and dates are quoted, while numbers, booleans and NULL are not.
    Variant value;
    const char* text;
  } cases[] = {
      {Null(), "NULL"},          {"it's", "'it''s'"}, {VarAsType(Variant("w"), varOleStr), "'w'"},
      {true, "True"},            {Int64(1) << 40, "1099511627776"}, {Currency(1.5), "1.5"},
      {VarFromDateTime(EncodeDate(2024, 2, 3)), "'2/3/2024'"},
  };
  for (const auto& c : cases) {
    TTestCriteria crit(Fields());
    // Only supplies an operator to call. The value to format is passed in separately, so the
    // item's own 0 plays no part.
    TcxFilterCriteriaItem* item = crit.AddItem(nullptr, &amount, foGreater, 0, "");
    String s;
    item->Operator()->GetDisplayText(c.value, s);
    EXPECT_EQ(s, c.text);
  }
}

TEST_F(OperatorTest, Satisfaction) {
  struct Case {
    const char* name;
    int kind;
    // What the record holds, as opposed to the value in the condition. A null record sorts below
    // 5, and for LIKE it counts as empty text: "%" matches it but "%%" does not.
    Variant record;
    // The between kinds need an array of two bounds. With a scalar or a single element both
    // BETWEEN and NOT BETWEEN are false, so the second is not simply the negation of the first.
    // The in kinds do accept a scalar, as a list of one.
    Variant value;
    bool expected;
  } cases[] = {
      {"equal", 0, 5, 5, true},
      {"equal across types", 0, 5, 5.0, true},
      {"equal text", 0, "abc", "abc", true},
      {"not equal", 1, 5, 6, true},
      {"less", 2, 4, 5, true},
      {"less at bound", 2, 5, 5, false},
      {"less equal", 3, 5, 5, true},
      {"greater", 4, 6, 5, true},
      {"greater equal", 5, 4, 5, false},
      {"null record is less", 2, Null(), 5, true},
      {"like", 6, "abc", "a_c", true},
      {"like no match", 6, "abc", "A%", false},
      {"like number", 6, 123, "1%", true},
      {"like null record is empty text", 6, Null(), "%", true},
      {"like null record misses a doubled wildcard", 6, Null(), "%%", false},
      {"not like null record with a doubled wildcard", 7, Null(), "%%", true},
      {"not like", 7, "abc", "%d%", true},
      {"between", 8, 3, Pair(1, 5), true},
      {"between at bounds", 8, 5, Pair(1, 5), true},
      {"between outside", 8, 6, Pair(1, 5), false},
      {"between scalar value", 8, 3, 3, false},
      {"between one element", 8, 3, VarArrayOf({3}), false},
      {"not between", 9, 6, Pair(1, 5), true},
      {"not between scalar value", 9, 6, 3, false},
      {"in", 10, "b", VarArrayOf({"a", "b"}), true},
      {"in numbers", 10, 2, VarArrayOf({1, 2.0}), true},
      {"in missing", 10, "c", VarArrayOf({"a", "b"}), false},
      {"in scalar value", 10, "a", "a", true},
      {"in null value", 10, "a", Null(), false},
      {"not in", 11, "c", VarArrayOf({"a", "b"}), true},
      {"is null", 34, Null(), Null(), true},
      {"is null on a value", 34, 1, Null(), false},
      {"is not null", 35, 1, Null(), true},
  };
  for (const auto& c : cases) {
    TTestCriteria crit(Fields());
    // Every row uses the amount field, even those with text, because the outcome here depends on
    // the two values compared.
    crit.AddItem(nullptr, &amount, TcxFilterOperatorKind(c.kind), c.value, "");
    // The record lists its values in the order amount, name, day, so the tested value goes first.
    EXPECT_EQ(crit.Matches({c.record, Null(), Null()}), c.expected) << c.name;
  }
}

// A null value turns equal and LIKE into the null operator, and their negations into the not-null
// operator. Ordering kinds such as less keep their class.
TEST_F(OperatorTest, NullValuesSwitchToTheNullOperators) {
  struct Case {
    int kind;
    const char* cls;
  } cases[] = {{0, "TcxFilterNullOperator"},
               {6, "TcxFilterNullOperator"},
               {1, "TcxFilterNotNullOperator"},
               {7, "TcxFilterNotNullOperator"},
               {2, "TcxFilterLessOperator"}};
  for (const auto& c : cases) {
    TTestCriteria crit(Fields());
    TcxFilterCriteriaItem* item = crit.AddItem(nullptr, &amount, TcxFilterOperatorKind(c.kind), Null(), "");
    EXPECT_EQ(item->Operator()->ClassName(), c.cls) << c.kind;
    // The item shows "blank" although an empty display text was passed in. Kind 2 is left out
    // because it was not switched.
    if (c.kind != 2) { EXPECT_EQ(item->DisplayValue(), "blank") << c.kind; }
  }
}

// The wording depends on where the wildcards stand: at the end, at the start or on both sides. A
// wildcard only in the middle, or a pattern with no other text, falls back to plain "like".
// Doubled wildcards count as one, so %%ab%% still means "contains".
TEST_F(OperatorTest, LikeDescriptionsFollowTheWildcards) {
  struct Case {
    const char* value;
    const char* like;
    const char* notLike;
  } cases[] = {
      {"ab%", "begins with", "does not begin with"},
      {"%ab", "ends with", "does not end with"},
      {"%ab%", "contains", "does not contain"},
      {"%%ab%%", "contains", "does not contain"},
      {"a%b", "like", "not like"},
      {"%", "like", "not like"},
      {"%%", "like", "not like"},
  };
  for (const auto& c : cases) {
    TTestCriteria crit(Fields());
    EXPECT_EQ(crit.AddItem(nullptr, &name, foLike, c.value, c.value)->Operator()->Description(), c.like) << c.value;
    EXPECT_EQ(crit.AddItem(nullptr, &name, foNotLike, c.value, c.value)->Operator()->Description(), c.notLike)
        << c.value;
  }
  TTestCriteria star(Fields());
  // Set before the item is added, so both the description and the matching must treat the star as
  // the wildcard.
  star.SetPercentWildcard('*');
  EXPECT_EQ(star.AddItem(nullptr, &name, foLike, "*ab", "*ab")->Operator()->Description(), "ends with");
  EXPECT_TRUE(star.Matches({Null(), "xab", Null()}));
}

TEST_F(OperatorTest, DateRangesAgainstAnInjectedToday) {
  struct Case {
    const char* name;
    TDateTime today;
    // 14 January 2024 is a Sunday: with Monday first it closes the week of the 8th, with Sunday
    // first it opens its own week.
    int firstDay;  // FirstDayOfWeek: 0 Monday, 6 Sunday
    // Shifts the day-count ranges without changing their length. From 10 January, the last 7 days
    // are the 4th to the 10th with today, and the 3rd to the 9th without.
    bool includeToday;
    int kind;
    // The start belongs to the range and the end does not, so the end is midnight of the first day
    // after it.
    TDateTime start, end;
  } cases[] = {
      {"this week from Monday", EncodeDate(2024, 1, 10), 0, true, foThisWeek, EncodeDate(2024, 1, 8),
       EncodeDate(2024, 1, 15)},
      {"this week from Sunday", EncodeDate(2024, 1, 10), 6, true, foThisWeek, EncodeDate(2024, 1, 7),
       EncodeDate(2024, 1, 14)},
      {"week of a Sunday, Monday first", EncodeDate(2024, 1, 14), 0, true, foThisWeek, EncodeDate(2024, 1, 8),
       EncodeDate(2024, 1, 15)},
      {"week of a Sunday, Sunday first", EncodeDate(2024, 1, 14), 6, true, foThisWeek, EncodeDate(2024, 1, 14),
       EncodeDate(2024, 1, 21)},
      {"last week", EncodeDate(2024, 1, 10), 0, true, foLastWeek, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 8)},
      {"next month in December", EncodeDate(2024, 12, 15), 0, true, foNextMonth, EncodeDate(2025, 1, 1),
       EncodeDate(2025, 2, 1)},
      {"next month in November", EncodeDate(2024, 11, 15), 0, true, foNextMonth, EncodeDate(2024, 12, 1),
       EncodeDate(2025, 1, 1)},
      {"this month in December", EncodeDate(2024, 12, 15), 0, true, foThisMonth, EncodeDate(2024, 12, 1),
       EncodeDate(2025, 1, 1)},
      {"last month in January", EncodeDate(2024, 1, 10), 0, true, foLastMonth, EncodeDate(2023, 12, 1),
       EncodeDate(2024, 1, 1)},
      {"last 7 days without today", EncodeDate(2024, 1, 10), 0, false, foLast7Days, EncodeDate(2024, 1, 3),
       EncodeDate(2024, 1, 10)},
      {"next 7 days without today", EncodeDate(2024, 1, 10), 0, false, foNext7Days, EncodeDate(2024, 1, 11),
       EncodeDate(2024, 1, 18)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Six in the evening, which must not move the midnight bounds.
    TManualClock clock(c.today + 0.75);
    SetClock(&clock);
    // Week start and today flag must be in place before AddItem, because the range is worked out
    // when the item is added.
    FormatSettings.FirstDayOfWeek = Byte(c.firstDay);
    cxFilterNDaysIncludeToday = c.includeToday;
    TTestCriteria crit(Fields());
    TcxFilterCriteriaItem* item = crit.AddItem(nullptr, &when, TcxFilterOperatorKind(c.kind), Null(), "");
    // An unchecked cast, valid because each row uses a date kind. A row of another kind must not
    // be added to this table.
    auto* op = static_cast<TcxFilterDateOperator*>(item->Operator());
    EXPECT_EQ(op->Start(), c.start);
    EXPECT_EQ(op->End(), c.end);
    auto at = [&](TDateTime d) { return crit.Matches({Null(), Null(), VarFromDateTime(d)}); };
    EXPECT_TRUE(at(c.start));
    // A thousandth of a day is about 86 seconds, close enough to probe just inside and just
    // outside each bound.
    EXPECT_TRUE(at(c.end - 0.001));
    EXPECT_FALSE(at(c.end));
    EXPECT_FALSE(at(c.start - 0.001));
    // A null date lies in no range.
    EXPECT_FALSE(crit.Matches({Null(), Null(), Null()}));
    SetClock(nullptr);
    // The flag is global, and EveryKindDescribesItself expects ranges that include today.
    cxFilterNDaysIncludeToday = true;
  }
}

TEST_F(OperatorTest, DateOperatorWithoutRecalculationAcceptsEveryValue) {
  TTestCriteria crit(Fields());
  crit.LockChanges();  // no notification: the dates stay unset
  TcxFilterCriteriaItem* item = crit.AddItem(nullptr, &when, foToday, Null(), "");
  // With no range worked out, even day 1, far from today, is accepted. Null is still refused, so
  // that check does not depend on the dates.
  EXPECT_TRUE(item->Operator()->IsSatisfied(VarFromDateTime(1), Null()));
  EXPECT_FALSE(item->Operator()->IsSatisfied(Null(), Null()));
  crit.UnlockChangesSilently();
}

TEST(FilterHelpers, WildcardsAndListTexts) {
  struct WildCase {
    const char* in;
    // 1 for a wildcard at the end, 2 at the start, 3 for both, and 0 when neither applies or
    // nothing but wildcards is left.
    int ends;
    const char* out;
  } wild[] = {{"ab%", 1, "ab"}, {"%ab", 2, "ab"}, {"%ab%", 3, "ab"}, {"%", 0, "%"},
              {"%%", 0, "%"},   {"a%%%b", 0, "a%b"}, {"%%%", 0, "%"}, {"", 0, ""}};
  for (const auto& c : wild) {
    // A copy, because WildcardEnds changes its argument: it strips the outer wildcards and folds
    // repeated ones. That happens even when the result is 0, as a%%%b becoming a%b shows.
    String s = c.in;
    EXPECT_EQ(WildcardEnds(s, '%'), c.ends) << c.in;
    EXPECT_EQ(s, c.out) << c.in;
  }
  String s = "a%%%%b";
  CollapseDoubledWildcards(s, '%');
  EXPECT_EQ(s, "a%b");

  Variant v;
  FilterTextToPair(" 1 ; 5 ", v);
  EXPECT_EQ(CompareVariantValues(v, Pair("1", "5")), 0);
  // With no separator the whole text is the first element and the second is empty text.
  FilterTextToPair("7", v);
  EXPECT_EQ(CompareVariantValues(v, Pair("7", "")), 0);
  FilterTextToList("a; b ;c", v);
  EXPECT_EQ(CompareVariantValues(v, VarArrayOf({"a", "b", "c"})), 0);
  // The variable still holds the list of three from the call before, so this also shows that empty
  // text replaces the old array with a plain value.
  FilterTextToList("", v);
  EXPECT_FALSE(v.IsArray());
  EXPECT_EQ(PairDisplayText(Pair(1, Null())), "1 and blank");
  EXPECT_EQ(ListDisplayText(VarArrayOf({"x", Null()})), "(x, blank)");
  EXPECT_EQ(ListDisplayText(Variant("")), "()");
  EXPECT_EQ(FilterValueDisplayText(Null()), "blank");

  // Positions count from 1. In "ab ; cd" the semicolon is character 4, so the first call leaves 5,
  // just after it, and the token comes back trimmed. The third call finds nothing left and returns
  // false, which is how a caller's loop ends.
  int pos = 1;
  String token;
  EXPECT_TRUE(NextFilterListToken("ab ; cd", pos, token));
  EXPECT_EQ(token, "ab");
  EXPECT_EQ(pos, 5);
  EXPECT_TRUE(NextFilterListToken("ab ; cd", pos, token));
  EXPECT_EQ(token, "cd");
  EXPECT_FALSE(NextFilterListToken("ab ; cd", pos, token));
}

// A hook receives the original text and returns the one to use in its place.
String Shout(const String& text) { return AnsiUpperCase(text); }

// The hook is global. The test expects to find none installed and removes its own at the end,
// since other tests compare the unchanged words.
TEST(FilterHelpers, TextHookReplacesEveryWord) {
  EXPECT_EQ(FilterResourceTextHook(), nullptr);
  SetFilterResourceTextHook(&Shout);
  EXPECT_EQ(cxGetFilterResourceString(cxSFilterOperatorEqual), "EQUALS");
  // The word for null passes through the hook too, not only texts fetched by resource.
  EXPECT_EQ(FilterValueDisplayText(Null()), "BLANK");
  SetFilterResourceTextHook(&ReplaceResourceText);
  EXPECT_EQ(cxGetFilterResourceString(cxSFilterOperatorEqual), "equals");
  SetFilterResourceTextHook(nullptr);
}

}  // namespace
