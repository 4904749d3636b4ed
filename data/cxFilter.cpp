/*
 * Holds a filter as a tree of groups and conditions, writes it as text, tests records against it
 * and saves it to a stream. A condition owns an operator object that does its comparing and much
 * of its text; the criteria own the root group and supply options, wildcards and the null test.
 * Edits end in SignalChanged, which recalculates date ranges and raises OnChanged once no lock is
 * held. A record pass prepares values and tests for many records and ends at the first change. The
 * value list keeps rows to choose from and finds the row that matches a condition.
 */
#include "data/cxFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

#include "data/cxDataUtils.h"
#include "data/cxFilterConsts.h"
#include "data/cxLike.h"
#include "rtl/Clock.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"
#include "rtl/SysUtils.h"

namespace korvan {

// Decides whether the last and next N day periods count the current day. It is read when dates are
// recalculated, so ranges already computed keep the old setting until then.
bool cxFilterNDaysIncludeToday = true;

namespace {
String Res(const TcxResourceStringRec& rec) { return cxGetFilterResourceString(rec); }

// Element i of an array value, or Null when `w` has no such element.
Variant ElementOf(const Variant& w, int i) {
  // Only one-dimensional arrays have elements here. The index counts from 0 and is shifted by the
  // array's own low bound: with bounds 1..2, i = 0 and 1 yield the elements and i = 2 yields Null.
  if (!w.IsArray() || VarArrayDimCount(w) != 1) return Null();
  Integer lo = VarArrayLowBound(w, 1), hi = VarArrayHighBound(w, 1);
  if (lo + i > hi) return Null();
  return w.GetElement(lo + i);
}

// Zero for a value that is not a one-dimensional array, so loops over the elements simply do not
// run for it.
int ElementCount(const Variant& w) {
  if (!w.IsArray() || VarArrayDimCount(w) != 1) return 0;
  return VarArrayHighBound(w, 1) - VarArrayLowBound(w, 1) + 1;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Operator classes

KORVAN_IMPLEMENT_CLASS(TcxFilterOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterEqualOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNotEqualOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNullOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNotNullOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterLessOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterLessEqualOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterGreaterOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterGreaterEqualOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterLikeOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNotLikeOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterBetweenOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNotBetweenOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterInListOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNotInListOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterDateOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterYesterdayOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterTodayOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterTomorrowOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterLastWeekOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterLastTwoWeeksOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterLastMonthOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterLastYearOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterInPastOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterThisWeekOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterThisMonthOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterThisYearOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNextWeekOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNextTwoWeeksOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNextMonthOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNextYearOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterInFutureOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterLastNDaysOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNextNDaysOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterLast7DaysOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterLast14DaysOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterLast30DaysOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNext7DaysOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNext14DaysOperator)
KORVAN_IMPLEMENT_CLASS(TcxFilterNext30DaysOperator)

TcxFilterOperatorClass GetFilterOperatorClass(int kind) {
  // Indexed by the operator kind, so the entries must stand in the order of the kind values. The
  // stream stores the same number, so moving an entry would also change what saved filters mean.
  static const TcxFilterOperatorClass table[cxFilterOperatorKindCount] = {
      TcxFilterEqualOperator::StaticClass(),        TcxFilterNotEqualOperator::StaticClass(),
      TcxFilterLessOperator::StaticClass(),         TcxFilterLessEqualOperator::StaticClass(),
      TcxFilterGreaterOperator::StaticClass(),      TcxFilterGreaterEqualOperator::StaticClass(),
      TcxFilterLikeOperator::StaticClass(),         TcxFilterNotLikeOperator::StaticClass(),
      TcxFilterBetweenOperator::StaticClass(),      TcxFilterNotBetweenOperator::StaticClass(),
      TcxFilterInListOperator::StaticClass(),       TcxFilterNotInListOperator::StaticClass(),
      TcxFilterYesterdayOperator::StaticClass(),    TcxFilterTodayOperator::StaticClass(),
      TcxFilterTomorrowOperator::StaticClass(),     TcxFilterLast7DaysOperator::StaticClass(),
      TcxFilterLastWeekOperator::StaticClass(),     TcxFilterLast14DaysOperator::StaticClass(),
      TcxFilterLastTwoWeeksOperator::StaticClass(), TcxFilterLast30DaysOperator::StaticClass(),
      TcxFilterLastMonthOperator::StaticClass(),    TcxFilterLastYearOperator::StaticClass(),
      TcxFilterInPastOperator::StaticClass(),       TcxFilterThisWeekOperator::StaticClass(),
      TcxFilterThisMonthOperator::StaticClass(),    TcxFilterThisYearOperator::StaticClass(),
      TcxFilterNext7DaysOperator::StaticClass(),    TcxFilterNextWeekOperator::StaticClass(),
      TcxFilterNext14DaysOperator::StaticClass(),   TcxFilterNextTwoWeeksOperator::StaticClass(),
      TcxFilterNext30DaysOperator::StaticClass(),   TcxFilterNextMonthOperator::StaticClass(),
      TcxFilterNextYearOperator::StaticClass(),     TcxFilterInFutureOperator::StaticClass(),
      TcxFilterNullOperator::StaticClass(),         TcxFilterNotNullOperator::StaticClass()};
  // The condition's constructor and SetOperatorKind call this function only for this exception, to
  // refuse an unknown kind before an operator is made from it.
  if (kind < 0 || kind >= cxFilterOperatorKindCount)
    throw EcxFilterError("Unknown filter operator kind " + IntToStr(kind));
  return table[kind];
}

// ---------------------------------------------------------------------------------------------
// TcxFilterOperator

TcxFilterCriteria* TcxFilterOperator::Criteria() const { return condition_->GetCriteria(); }

// The base class can neither compare nor write itself: a descendant that is asked for either
// without overriding it raises.
bool TcxFilterOperator::IsSatisfied(const Variant&, const Variant&) { throw EAbstractError("Abstract error"); }
void TcxFilterOperator::GetExpression(String&) { throw EAbstractError("Abstract error"); }

String TcxFilterOperator::FieldName() const { return condition_->FieldName(); }

// Formats one element through GetDisplayText, so quoting, date formatting and the criteria's own
// formatting apply to it. An index past the end is formatted as Null.
String TcxFilterOperator::ElementText(const Variant& w, int i) {
  String s;
  GetDisplayText(ElementOf(w, i), s);
  return s;
}

void TcxFilterOperator::GetDisplayText(const Variant& v, String& s) {
  // Operators that take lists write the whole value in ListValueText, which comes back here for
  // the single elements. A value it does not handle goes on to the cases below.
  if (ListValueText(v, s)) return;
  TcxFilterCriteria* criteria = Criteria();
  switch (v.VarType()) {
    case varNull: s = "NULL"; break;
    case varDate: {
      String t;
      criteria->DateTimeToText(v, t);
      s = "'" + t + "'";
      break;
    }
    case varString: case varOleStr: {
      s = "'";
      for (char c : v.StrRef()) {
        s += c;
        // A quote inside the text is doubled, so O'Neil becomes 'O''Neil' and the literal does not
        // end early.
        if (c == '\'') s += c;
      }
      s += "'";
      break;
    }
    case varBoolean: criteria->ValueToText(v, s); break;
    default:
      if (v.IsArray()) {
        // An array where the operator takes one value (a stream may hold one): its elements.
        s = "(";
        for (int i = 0, n = ElementCount(v); i < n; ++i) s += (i > 0 ? ", " : "") + ElementText(v, i);
        s += ")";
        // Leaves before FormatFilterTextValue, because each element has already passed through it
        // in its own call.
        return;
      }
      s = VarToStr(v);
      break;
  }
  criteria->FormatFilterTextValue(condition_, v, s);
}

// Equal and its descendants

bool TcxFilterEqualOperator::IsSatisfied(const Variant& v, const Variant& w) { return CompareVariantValues(v, w) == 0; }
void TcxFilterEqualOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorEqual); }
// A comparison with an array means a key of several fields, which a single "field = value" cannot
// express, so CompoundFilterText writes one comparison for each value.
bool TcxFilterEqualOperator::NeedsCompoundFilterText() { return Condition()->Value().IsArray(); }

void TcxFilterEqualOperator::CompoundFilterText(const Variant& v, String& s) {
  // Names and values are paired by position: the names "Id;Line" with the values 7 and 2 give "(Id
  // = 7) AND (Line = 2)".
  std::vector<String> names = SplitString(FieldName(), ';');
  s.clear();
  int n = ElementCount(v);
  for (int i = 0; i < n; ++i) {
    String name = i < int(names.size()) ? Trim(names[std::size_t(i)]) : String();
    if (i > 0) s += " AND ";
    s += "(" + name + " = " + ElementText(v, i) + ")";
  }
}

void TcxFilterNotEqualOperator::CompoundFilterText(const Variant& v, String& s) {
  String inner;
  // The NOT goes around the whole conjunction, since two keys differ as soon as one of their
  // fields does.
  TcxFilterEqualOperator::CompoundFilterText(v, inner);
  s = "NOT (" + inner + ")";
}
void TcxFilterNotEqualOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorNotEqual); }

void TcxFilterNullOperator::AdjustDisplayValue(String& s) {
  // The operator's description already says that the value is blank, so the value text is dropped
  // and ConditionText adds nothing after the operator.
  if (Criteria()->Options().Contains(fcoShowOperatorDescription)) s.clear();
}
// Asks the condition instead of the variant, so that an empty text counts as null too when
// fcoSoftNull is set.
bool TcxFilterNullOperator::IsSatisfied(const Variant& v, const Variant&) { return Condition()->Evaluate(v); }
void TcxFilterNullOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorIsNull); }
void TcxFilterNotNullOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorIsNotNull); }

void TcxFilterLessOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorLess); }
void TcxFilterLessEqualOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorLessEqual); }
void TcxFilterGreaterOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorGreater); }
void TcxFilterGreaterEqualOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorGreaterEqual); }

// LIKE

void TcxFilterLikeOperator::AdjustDisplayValue(String& s) {
  // The description already says "begins with" or the like, so the wildcards at the ends are cut
  // from the shown text. The condition's value keeps them.
  if (Criteria()->Options().Contains(fcoShowOperatorDescription)) WildcardEnds(s, Criteria()->PercentWildcard());
}

bool TcxFilterLikeOperator::IsSatisfied(const Variant& v, const Variant& w) {
  TcxFilterCriteria* c = Criteria();
  // Strings are matched in place; other values (null: the empty text) through their text.
  String textCopy, patternCopy;
  // The pointers refer to the variants' own strings where possible, which spares a copy for each
  // record tested.
  const String* text = &textCopy;
  const String* pattern = &patternCopy;
  if (v.IsString()) text = &v.StrRef();
  else textCopy = VarToStr(v);
  if (w.IsString()) pattern = &w.StrRef();
  else patternCopy = VarToStr(w);
  return LikeMatch(*text, *pattern, c->PercentWildcard(), c->UnderscoreWildcard());
}

namespace {
int LikeShape(TcxFilterOperator* op) {
  // WildcardEnds alters the string it is given, hence the copy. With % as the wildcard, "ab%"
  // gives 1 (begins with), "%ab" gives 2 (ends with), "%ab%" gives 3 (contains) and "a%b" gives 0
  // (plain like).
  String text = VarToStrDef(op->Condition()->Value(), "");
  return WildcardEnds(text, op->Criteria()->PercentWildcard());
}
}  // namespace

void TcxFilterLikeOperator::GetDescription(String& s) {
  switch (LikeShape(this)) {
    case 1: s = Res(cxSFilterOperatorBeginsWith); break;
    case 2: s = Res(cxSFilterOperatorEndsWith); break;
    case 3: s = Res(cxSFilterOperatorContains); break;
    default: s = Res(cxSFilterOperatorLike); break;
  }
}

void TcxFilterNotLikeOperator::GetDescription(String& s) {
  switch (LikeShape(this)) {
    case 1: s = Res(cxSFilterOperatorDoesNotBeginWith); break;
    case 2: s = Res(cxSFilterOperatorDoesNotEndWith); break;
    case 3: s = Res(cxSFilterOperatorDoesNotContain); break;
    default: s = Res(cxSFilterOperatorNotLike); break;
  }
}

// With TranslateLike set the text becomes NOT (field LIKE value), so that only LIKE itself appears
// in it. Otherwise the operator's own expression is used.
bool TcxFilterNotLikeOperator::NeedsCompoundFilterText() { return Criteria()->TranslateLike(); }

void TcxFilterNotLikeOperator::CompoundFilterText(const Variant& v, String& s) {
  String t;
  GetDisplayText(v, t);
  s = " NOT (" + FieldName() + " LIKE " + t + ")";
}

// BETWEEN

void TcxFilterBetweenOperator::AdjustDisplayValue(String& s) {
  // The display text holds the two ends as "1;10". It is split and joined again with the caption
  // for "and", so it reads as a range.
  Variant pair;
  FilterTextToPair(s, pair);
  s = PairDisplayText(pair);
}

bool TcxFilterBetweenOperator::ListValueText(const Variant& v, String& s) {
  if (!v.IsArray()) return false;
  s = ElementText(v, 0) + " AND " + ElementText(v, 1);
  return true;
}

bool TcxFilterBetweenOperator::IsSatisfied(const Variant& v, const Variant& w) {
  // A value without two ends satisfies nothing. Both bounds are inclusive: 1 to 10 accepts 1 as
  // well as 10.
  if (ElementCount(w) < 2) return false;
  return CompareVariantValues(ElementOf(w, 0), v) <= 0 && CompareVariantValues(v, ElementOf(w, 1)) <= 0;
}

void TcxFilterBetweenOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorBetween); }
bool TcxFilterBetweenOperator::NeedsCompoundFilterText() { return Criteria()->TranslateBetween(); }

void TcxFilterBetweenOperator::CompoundFilterText(const Variant& v, String& s) {
  String f = FieldName();
  // The range spelled out as two comparisons, e.g. "(Qty >= 1) AND (Qty <= 10)", with the same
  // inclusive ends as in IsSatisfied.
  s = "(" + f + " >= " + ElementText(v, 0) + ") AND (" + f + " <= " + ElementText(v, 1) + ")";
}

bool TcxFilterNotBetweenOperator::IsSatisfied(const Variant& v, const Variant& w) {
  // Checked again here because inverting the base result would turn its false for an incomplete
  // pair into true, and every record would pass.
  if (ElementCount(w) < 2) return false;
  return !TcxFilterBetweenOperator::IsSatisfied(v, w);
}
void TcxFilterNotBetweenOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorNotBetween); }
void TcxFilterNotBetweenOperator::CompoundFilterText(const Variant& v, String& s) {
  String inner;
  TcxFilterBetweenOperator::CompoundFilterText(v, inner);
  s = "NOT (" + inner + ")";
}

// IN

void TcxFilterInListOperator::AdjustDisplayValue(String& s) {
  Variant list;
  // The text "1; 2;3" is shown as "(1, 2, 3)": the parts are trimmed and joined anew.
  FilterTextToList(s, list);
  s = ListDisplayText(list);
}

bool TcxFilterInListOperator::ListValueText(const Variant& v, String& s) {
  if (!v.IsArray()) return false;
  s = "(";
  for (int i = 0, n = ElementCount(v); i < n; ++i) {
    if (i > 0) s += ", ";
    s += ElementText(v, i);
  }
  s += ")";
  return true;
}

namespace {
// The variant type's equality; raises its errors for values that cannot be compared.
bool VariantEquals(const Variant& a, const Variant& b) {
  // Null equals only Null. The check comes first so that VarCompareValue never receives a Null.
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return VarCompareValue(a, b) == vrEqual;
}
}  // namespace

bool TcxFilterInListOperator::IsSatisfied(const Variant& v, const Variant& w) {
  // A value that is no array counts as a list of one. An empty array matches nothing.
  if (!w.IsArray()) return VariantEquals(v, w);
  for (int i = 0, n = ElementCount(w); i < n; ++i)
    if (VariantEquals(v, ElementOf(w, i))) return true;
  return false;
}

void TcxFilterInListOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorInList); }
bool TcxFilterInListOperator::NeedsCompoundFilterText() { return Criteria()->TranslateIn(); }

void TcxFilterInListOperator::CompoundFilterText(const Variant& v, String& s) {
  String f = FieldName();
  // The list spelled out as comparisons: 1 and 2 on Qty give "(Qty = 1) OR (Qty = 2)", and a
  // single value gives one comparison.
  int n = v.IsArray() ? ElementCount(v) : 1;
  s.clear();
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += " OR ";
    String t;
    if (v.IsArray()) t = ElementText(v, i);
    else GetDisplayText(v, t);
    s += "(" + f + " = " + t + ")";
  }
}

void TcxFilterNotInListOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorNotInList); }
void TcxFilterNotInListOperator::CompoundFilterText(const Variant& v, String& s) {
  String inner;
  TcxFilterInListOperator::CompoundFilterText(v, inner);
  s = "NOT (" + inner + ")";
}

// Date operators

void TcxFilterDateOperator::RecalculateDates() {
  // The whole-day part of the current time. The range made from it is kept, so it does not move at
  // midnight but at the next recalculation.
  double today = std::floor(Clock().Now());
  // Zero stands for an open side, which the past and future operators use in GetRange.
  start_ = end_ = 0;
  GetRange(today, start_, end_);
}

bool TcxFilterDateOperator::IsSatisfied(const Variant& v, const Variant&) {
  // A null date lies in no period. Testing it first keeps it out of the open-ended ranges, where
  // one comparison alone would decide.
  if (Condition()->Evaluate(v)) return false;
  if (start_ != 0 && CompareVariantValues(VarFromDateTime(start_), v) > 0) return false;
  // The end is exclusive: if today is day 45000, its range goes up to but not including 45001, so
  // each time of that day matches.
  if (end_ != 0 && CompareVariantValues(v, VarFromDateTime(end_)) >= 0) return false;
  return true;
}

void TcxFilterDateOperator::CompoundFilterText(const Variant&, String& s) {
  String f = FieldName();
  s.clear();
  String t;
  // Only the bounds that exist are written. An open side leaves out its comparison and the AND, so
  // the future operator yields a single "field >= tomorrow" term.
  if (start_ != 0) {
    GetDisplayText(VarFromDateTime(start_), t);
    s = "(" + f + " >= " + t + ")";
  }
  if (start_ != 0 && end_ != 0) s += " AND ";
  if (end_ != 0) {
    GetDisplayText(VarFromDateTime(end_), t);
    s += "(" + f + " < " + t + ")";
  }
}

namespace {
double FirstOfMonth(double day, int monthDelta) {
  Word y, m, d;
  DecodeDate(day, y, m, d);
  // Counting in whole months lets the year carry over by itself. January 2024 with a delta of -1
  // gives 2024 * 12 + 0 - 1 = 24287, which splits into year 2023 and month 11 + 1 = December.
  int months = int(y) * 12 + (int(m) - 1) + monthDelta;
  return EncodeDate(Word(months / 12), Word(months % 12 + 1), 1);
}
double FirstOfYear(double day, int yearDelta) {
  Word y, m, d;
  DecodeDate(day, y, m, d);
  // Only the year is taken from the day, so 29 February needs no special care.
  return EncodeDate(Word(int(y) + yearDelta), 1, 1);
}
}  // namespace

// Defines the description and the range of one period. Inside the macro Res is the parameter, so
// the resource function has to be called by its full name. The two expressions may use today and
// week, both whole days; periods that do not need week leave it unused, hence the cast to void.
#define CX_DATE_RANGE(TThis, Res, StartExpr, EndExpr)                              \
  void TThis::GetDescription(String& s) { s = cxGetFilterResourceString(Res); }   \
  void TThis::GetRange(double today, double& start, double& end) {                \
    double week = WeekStartOf(today);                                              \
    (void)week;                                                                    \
    start = (StartExpr);                                                           \
    end = (EndExpr);                                                               \
  }

// With weeks starting on Monday and today Wednesday the 17th, week is the 15th: last week runs
// from the 8th up to the 15th, and next week from the 22nd up to the 29th, the end day excluded.
CX_DATE_RANGE(TcxFilterYesterdayOperator, cxSFilterOperatorYesterday, today - 1, today)
CX_DATE_RANGE(TcxFilterTodayOperator, cxSFilterOperatorToday, today, today + 1)
CX_DATE_RANGE(TcxFilterTomorrowOperator, cxSFilterOperatorTomorrow, today + 1, today + 2)
CX_DATE_RANGE(TcxFilterLastWeekOperator, cxSFilterOperatorLastWeek, week - 7, week)
CX_DATE_RANGE(TcxFilterLastTwoWeeksOperator, cxSFilterOperatorLastTwoWeeks, week - 14, week)
CX_DATE_RANGE(TcxFilterLastMonthOperator, cxSFilterOperatorLastMonth, FirstOfMonth(today, -1), FirstOfMonth(today, 0))
CX_DATE_RANGE(TcxFilterLastYearOperator, cxSFilterOperatorLastYear, FirstOfYear(today, -1), FirstOfYear(today, 0))
CX_DATE_RANGE(TcxFilterInPastOperator, cxSFilterOperatorPast, 0, today)
CX_DATE_RANGE(TcxFilterThisWeekOperator, cxSFilterOperatorThisWeek, week, week + 7)
CX_DATE_RANGE(TcxFilterThisMonthOperator, cxSFilterOperatorThisMonth, FirstOfMonth(today, 0), FirstOfMonth(today, 1))
CX_DATE_RANGE(TcxFilterThisYearOperator, cxSFilterOperatorThisYear, FirstOfYear(today, 0), FirstOfYear(today, 1))
CX_DATE_RANGE(TcxFilterNextWeekOperator, cxSFilterOperatorNextWeek, week + 7, week + 14)
CX_DATE_RANGE(TcxFilterNextTwoWeeksOperator, cxSFilterOperatorNextTwoWeeks, week + 7, week + 21)
CX_DATE_RANGE(TcxFilterNextMonthOperator, cxSFilterOperatorNextMonth, FirstOfMonth(today, 1), FirstOfMonth(today, 2))
CX_DATE_RANGE(TcxFilterNextYearOperator, cxSFilterOperatorNextYear, FirstOfYear(today, 1), FirstOfYear(today, 2))
CX_DATE_RANGE(TcxFilterInFutureOperator, cxSFilterOperatorFuture, today + 1, 0)

int TcxFilterLastNDaysOperator::DayCount() { throw EAbstractError("Abstract error"); }
// Raises unless a descendant supplies the number of days, which GetRange cannot do without.
int TcxFilterNextNDaysOperator::DayCount() { throw EAbstractError("Abstract error"); }

// The period holds exactly DayCount days. For today = 100 and 7 days it covers 94 to 100 when
// today counts, and 93 to 99 when it does not.
void TcxFilterLastNDaysOperator::GetRange(double today, double& start, double& end) {
  end = cxFilterNDaysIncludeToday ? today + 1 : today;
  start = end - DayCount();
}

void TcxFilterNextNDaysOperator::GetRange(double today, double& start, double& end) {
  // The mirror of the last N days: for today = 100 and 7 days it covers 100 to 106 when today
  // counts, and 101 to 107 when it does not.
  start = cxFilterNDaysIncludeToday ? today : today + 1;
  end = start + DayCount();
}

void TcxFilterLast7DaysOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorLast7Days); }
void TcxFilterLast14DaysOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorLast14Days); }
void TcxFilterLast30DaysOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorLast30Days); }
void TcxFilterNext7DaysOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorNext7Days); }
void TcxFilterNext14DaysOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorNext14Days); }
void TcxFilterNext30DaysOperator::GetDescription(String& s) { s = Res(cxSFilterOperatorNext30Days); }

// ---------------------------------------------------------------------------------------------
// Helpers

void CollapseDoubledWildcards(String& s, char wildcard) {
  // Erasing one character of a pair and searching again brings a run of any length down to one, so
  // %%% becomes %.
  const char pair[2] = {wildcard, wildcard};
  std::size_t pos;
  while ((pos = s.find(pair, 0, 2)) != String::npos) s.erase(pos, 1);
}

// Cuts the wildcards off both ends of s and reports where they stood: 1 for the end, 2 for the
// start, 3 for both. The LIKE descriptions switch on these numbers.
int WildcardEnds(String& s, char wildcard) {
  CollapseDoubledWildcards(s, wildcard);
  // A lone wildcard stays, as cutting it would leave an empty text. From two characters on
  // something remains after both cuts, because doubled wildcards have just been collapsed.
  if (CharCount(s) < 2) return 0;
  int r = 0;
  char first = s.front(), last = s.back();
  if (first == wildcard) {
    s.erase(0, 1);
    r += 2;
  }
  if (last == wildcard) {
    s.pop_back();
    r += 1;
  }
  return r;
}

String FilterValueDisplayText(const Variant& v) {
  if (v.IsNull()) return Res(cxSFilterBlankCaption);
  return VarToStr(v);
}

// The position is 1-based and moves past the semicolon after each token. For "a; b" it goes 1, 3,
// 6, and the calls return a, then b, then false. An empty part between two semicolons is a token,
// but a semicolon at the very end adds none.
bool NextFilterListToken(const String& text, int& position, String& token) {
  if (position < 1 || position > int(text.size())) {
    token.clear();
    return false;
  }
  std::size_t start = std::size_t(position - 1);
  std::size_t semi = text.find(';', start);
  std::size_t end = semi == String::npos ? text.size() : semi;
  token = Trim(text.substr(start, end - start));
  position = int(end) + 2;
  return true;
}

void FilterTextToPair(const String& text, Variant& v) {
  int pos = 1;
  String a, b;
  // A missing part comes back as an empty text, since NextFilterListToken clears the token when it
  // finds none. Whatever follows a second semicolon is ignored.
  NextFilterListToken(text, pos, a);
  NextFilterListToken(text, pos, b);
  v = VarArrayOf({Variant(a), Variant(b)});
}

void FilterTextToList(const String& text, Variant& v) {
  // Empty text has no tokens, so it becomes one empty text instead of an array without elements.
  if (text.empty()) {
    v = Variant(String());
    return;
  }
  std::vector<Variant> items;
  int pos = 1;
  String token;
  while (NextFilterListToken(text, pos, token)) items.push_back(Variant(token));
  v = VarArrayOf(items);
}

String PairDisplayText(const Variant& v) {
  return FilterValueDisplayText(ElementOf(v, 0)) + " " + Res(cxSFilterAndCaption) + " " +
         FilterValueDisplayText(ElementOf(v, 1));
}

String ListDisplayText(const Variant& v) {
  String s = "(";
  for (int i = 0, n = ElementCount(v); i < n; ++i) {
    if (i > 0) s += ", ";
    s += FilterValueDisplayText(ElementOf(v, i));
  }
  return s + ")";
}

// ---------------------------------------------------------------------------------------------
// Tree nodes

TcxCustomFilterCriteriaItem::~TcxCustomFilterCriteriaItem() {
  // Deleting a node also takes it out of its parent's list. The loops that free children depend on
  // this to come to an end.
  if (parent_ != nullptr) parent_->RemoveChild(this);
}

void TcxCustomFilterCriteriaItem::Changed() {
  TcxFilterCriteria* c = GetCriteria();
  // A node in a tree without criteria changes silently, and so does one whose criteria are being
  // destroyed.
  if (c != nullptr && !c->Destroying()) c->SignalChanged();
}

TcxFilterCriteria* TcxCustomFilterCriteriaItem::GetCriteria() const {
  return parent_ != nullptr ? parent_->GetCriteria() : nullptr;
}

void TcxCustomFilterCriteriaItem::WriteData(TStream& s) { StreamWriteByte(s, IsItemList() ? 1 : 0); }

TcxFilterCriteriaItemList::~TcxFilterCriteriaItemList() {
  // Children leave one by one from the last, each reporting the change.
  while (!children_.empty()) delete children_.back();
}

TcxFilterCriteria* TcxFilterCriteriaItemList::GetCriteria() const {
  // Only the top group of a tree holds the pointer. Other nodes climb through their parents to it,
  // so a node moved to another tree needs nothing but a new parent.
  return criteria_ != nullptr ? criteria_ : TcxCustomFilterCriteriaItem::GetCriteria();
}

void TcxFilterCriteriaItemList::WriteData(TStream& s) {
  // A group is written as its flag, its operator, the number of children and then the children.
  // ReadNodes takes the fields in the same order, so both must change together.
  TcxCustomFilterCriteriaItem::WriteData(s);
  StreamWriteByte(s, boolOperator_);
  StreamWriteInt32(s, Integer(children_.size()));
  for (auto* child : children_) child->WriteData(s);
}

void TcxFilterCriteriaItemList::RemoveChild(TcxCustomFilterCriteriaItem* item) {
  // From the end: the children are freed last first, so freeing 100,000 stays linear.
  auto it = std::find(children_.rbegin(), children_.rend(), item);
  // A condition whose constructor raised was never added to the list, yet its base destructor
  // still comes here.
  if (it == children_.rend()) return;
  // The base of the next reverse iterator is the forward iterator to the same element. The node
  // leaves the list before Changed runs, because recalculating the dates walks the tree and must
  // not meet a node that is being freed.
  children_.erase(std::next(it).base());
  item->parent_ = nullptr;
  Changed();
}

TcxFilterCriteriaItem* TcxFilterCriteriaItemList::AddItem(TObject* itemLink, TcxFilterOperatorKind kind,
                                                          const Variant& value, const String& displayValue) {
  return GetCriteria()->AddItem(this, itemLink, kind, value, displayValue);
}

TcxFilterCriteriaItemList* TcxFilterCriteriaItemList::AddItemList(TcxFilterBoolOperatorKind boolOperator) {
  if (boolOperator > fboNotOr) throw EcxFilterError("Unknown filter group operator " + IntToStr(int(boolOperator)));
  auto* group = new TcxFilterCriteriaItemList(this, boolOperator);
  // From here on the list owns the group and deletes it along with its other children.
  children_.push_back(group);
  Changed();
  return group;
}

void TcxFilterCriteriaItemList::ChangeBoolOperator(TcxFilterBoolOperatorKind value) {
  if (value > fboNotOr) throw EcxFilterError("Unknown filter group operator " + IntToStr(int(value)));
  if (boolOperator_ == value) return;
  boolOperator_ = value;
  Changed();
}

void TcxFilterCriteriaItemList::FreeChildren() {
  TcxFilterCriteria* c = GetCriteria();
  // The lock merges the signals of the single removals into one. A list outside any criteria has
  // nothing to lock.
  if (c) c->LockChanges();
  {
    Finally unlock{[&] { if (c) c->UnlockChanges(); }};
    while (!children_.empty()) delete children_.back();
  }
}

TcxCustomFilterCriteriaItem* TcxFilterCriteriaItemList::ItemOrNil(int i) const {
  return i >= 0 && i < ItemCount() ? children_[std::size_t(i)] : nullptr;
}

TcxFilterCriteriaItem::TcxFilterCriteriaItem(TcxFilterCriteriaItemList* parent, TObject* itemLink,
                                             TcxFilterOperatorKind kind, const Variant& value,
                                             const String& displayValue)
    : TcxCustomFilterCriteriaItem(parent), displayValue_(displayValue), itemLink_(itemLink),
      operatorKind_(kind), value_(value) {
  GetFilterOperatorClass(kind);  // rejects an unknown kind before anything else
}

TcxFilterCriteriaItem::~TcxFilterCriteriaItem() = default;

void TcxFilterCriteriaItem::WriteData(TStream& s) {
  TcxCustomFilterCriteriaItem::WriteData(s);
  TcxFilterCriteria* c = GetCriteria();
  StreamWriteByte(s, operatorKind_);
  StreamWriteAnsiText(s, displayValue_);
  StreamWriteInt32(s, c->GetIDByItemLink(itemLink_));
  // The name is part of the format only from version 3 on. The criteria's WriteData sets the saved
  // version before it writes the nodes, so a condition has to be written through it.
  if (c->SavedVersion() >= 3) {
    String name;
    c->GetNameByItemLink(itemLink_, name);
    StreamWriteAnsiText(s, name);
  }
  WriteVariantToStream(s, value_);
}

void TcxFilterCriteriaItem::GetDataValue(Pointer, Variant&) { throw EAbstractError("Abstract error"); }
void TcxFilterCriteriaItem::GetFieldCaption(String&) { throw EAbstractError("Abstract error"); }
void TcxFilterCriteriaItem::GetFieldName(String&) { throw EAbstractError("Abstract error"); }

void TcxFilterCriteriaItem::GetDisplayValueText(String& s) {
  s = displayValue_;
  // Works on the copy in s, so displayValue_ keeps its text with wildcards and semicolons.
  operator_->AdjustDisplayValue(s);
}

void TcxFilterCriteriaItem::GetValueText(bool display, String& s) {
  if (display) GetDisplayValueText(s);
  else operator_->GetDisplayText(value_, s);
}

TcxFilterOperatorClass TcxFilterCriteriaItem::OperatorDisplayTextSource() {
  // A comparison with null becomes a null test: equal and like turn into the null operator, their
  // negations into the not-null one. Only the operator object differs; operatorKind_ keeps the
  // kind that was set, and that is what the stream stores.
  if (Evaluate(value_)) {
    if (operatorKind_ == foEqual || operatorKind_ == foLike) return TcxFilterNullOperator::StaticClass();
    if (operatorKind_ == foNotEqual || operatorKind_ == foNotLike) return TcxFilterNotNullOperator::StaticClass();
  }
  return GetFilterOperatorClass(operatorKind_);
}

void TcxFilterCriteriaItem::RecreateOperator() {
  // The operator's class depends on both the kind and the value, so both setters come here. The
  // Changed call also gets the date range of the new operator calculated, at once or when the last
  // lock is released.
  operator_.reset();
  operator_.reset(static_cast<TcxFilterOperator*>(OperatorDisplayTextSource()->Create(this)));
  Changed();
}

bool TcxFilterCriteriaItem::Evaluate(const Variant& v) {
  TcxFilterCriteria* c = GetCriteria();
  // Without criteria there are no options to consult, so only a real Null counts.
  return c != nullptr ? c->IsNull(v) : v.IsNull();
}

void TcxFilterCriteriaItem::SetDisplayValue(const String& value) {
  if (displayValue_ == value) return;
  displayValue_ = value;
  Changed();
}

void TcxFilterCriteriaItem::SetOperatorKind(TcxFilterOperatorKind value) {
  // Checked before the kind is stored, so a refused kind leaves the condition as it was.
  GetFilterOperatorClass(value);
  if (operatorKind_ == value) return;
  operatorKind_ = value;
  RecreateOperator();
}

void TcxFilterCriteriaItem::SetValue(const Variant& value) {
  // The operator is rebuilt each time, since a value that becomes null, or stops being null, can
  // call for another operator class.
  value_ = value;
  RecreateOperator();
}

// ---------------------------------------------------------------------------------------------
// TcxFilterCriteria

PTypeInfo FilterCriteriaOptionsTypeInfo() {
  static PTypeInfo t = SetTypeInfo(
      "TcxFilterCriteriaOptions",
      EnumTypeInfo("TcxFilterCriteriaOption", {"fcoCaseInsensitive", "fcoShowOperatorDescription", "fcoSoftNull",
                                               "fcoSoftCompare", "fcoIgnoreNull"}));
  return t;
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxFilterCriteria) {
  p.Int("MaxValueListCount", &TcxFilterCriteria::MaxValueListCount, &TcxFilterCriteria::SetMaxValueListCount)
      .Default(0);
  p.Set("Options", &TcxFilterCriteria::Options, &TcxFilterCriteria::SetOptions, FilterCriteriaOptionsTypeInfo())
      .Default(0);
  p.Char("PercentWildcard", &TcxFilterCriteria::PercentWildcard, &TcxFilterCriteria::SetPercentWildcard)
      .Default('%');
  p.Char("UnderscoreWildcard", &TcxFilterCriteria::UnderscoreWildcard, &TcxFilterCriteria::SetUnderscoreWildcard)
      .Default('_');
  p.Event("OnChanged", &TcxFilterCriteria::OnChanged);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TFilterWrapper) {
  p.Object("Filter", &TFilterWrapper::Filter, &TFilterWrapper::SetFilter, TcxFilterCriteria::StaticClass());
}

// The first integer of a stream is a negative id from version 2 on. A version 1 stream has no id
// and begins with its node count, so any other number means version 1.
int VersionFromStreamID(Integer id) { return id == -2 ? 3 : (id == -1 ? 2 : 1); }
Integer StreamIDFromVersion(int version) { return version == 2 ? -1 : (version == 3 ? -2 : 0); }

TcxFilterCriteria::TcxFilterCriteria(TObject* enclosing) : TSubObject(TEnclosure::OrStandalone(enclosing)) {
  root_ = MakeOwned<TcxFilterCriteriaItemList>(nullptr, fboAnd);
  root_->criteria_ = this;
}

TcxFilterCriteria::~TcxFilterCriteria() {
  // Raised before the tree is freed, so that the removal of the nodes signals nothing.
  destroying_ = true;
  root_.reset();
}

void TcxFilterCriteria::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxFilterCriteria*>(source);
  if (src == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // One lock spans the whole copy, so no handler sees settings and items that are only partly
  // taken over.
  LockChanges();
  {
    Finally unlock{[&] { UnlockChanges(); }};
    dateTimeFormat_ = src->dateTimeFormat_;
    maxValueListCount_ = src->maxValueListCount_;
    SetOptions(src->options_);
    SetPercentWildcard(src->percentWildcard_);
    translateBetween_ = src->translateBetween_;
    translateLike_ = src->translateLike_;
    translateIn_ = src->translateIn_;
    supportedLike_ = src->supportedLike_;
    SetUnderscoreWildcard(src->underscoreWildcard_);
    AssignItems(src);
    // Copied last but still under the lock, so a pending change is announced to the source's
    // handler and not to the previous one.
    AssignEvents(src);
  }
}

void TcxFilterCriteria::CriteriaChanged() {
  // Nothing happens while a lock is held. The change stays noted, and UnlockChanges comes back
  // here.
  if (!changed_ || lockCount_ != 0) return;
  // Cleared before the handler runs, so that a change made by the handler itself is noted and
  // announced again.
  changed_ = false;
  // The dates come before the handler, so that a handler that filters at once works with current
  // ranges.
  RecalculateDates();
  DoChanged();
}

void TcxFilterCriteria::UnlockChanges() {
  --lockCount_;
  CriteriaChanged();
}

void TcxFilterCriteria::ValueToText(const Variant& v, String& s) { s = VarToStr(v); }

void TcxFilterCriteria::DateTimeToText(const Variant& v, String& s) {
  if (dateTimeFormat_.empty()) s = VarToStr(v);
  else s = FormatDateTime(dateTimeFormat_, v.AsDateTime());
}

// Each part gets its own parentheses, so nesting needs no rules of precedence: a root AND with
// condition A and an OR group of B and C gives "(A) AND ((B) OR (C))".
String TcxFilterCriteria::GroupText(TcxFilterCriteriaItemList* group, bool display) {
  String word;
  bool orGroup = group->BoolOperatorKind() == fboOr || group->BoolOperatorKind() == fboNotOr;
  if (display) word = Res(orGroup ? cxSFilterOrCaption : cxSFilterAndCaption);
  else word = orGroup ? "OR" : "AND";
  String text;
  bool any = false;
  for (int i = 0; i < group->ItemCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->Items(i);
    String part;
    if (child->IsItemList()) {
      part = GroupText(static_cast<TcxFilterCriteriaItemList*>(child), display);
      // An empty group adds nothing: neither "()" nor a joining word.
      if (part.empty()) continue;
    } else {
      ConditionText(static_cast<TcxFilterCriteriaItem*>(child), display, part);
    }
    if (any) text += " " + word + " ";
    text += "(" + part + ")";
    any = true;
  }
  if (!any) return String();
  // A negated group keeps its plain joining word and gets NOT in front of the whole, as in "NOT
  // ((A) AND (B))".
  if (group->IsNegated()) text = (display ? Res(cxSFilterNotCaption) : String("NOT")) + " (" + text + ")";
  return text;
}

void TcxFilterCriteria::GetFilterText(bool display, String& s) { s = GroupText(root_.get(), display); }

Integer TcxFilterCriteria::GetIDByItemLink(TObject*) { throw EAbstractError("Abstract error"); }
void TcxFilterCriteria::GetNameByItemLink(TObject*, String&) { throw EAbstractError("Abstract error"); }
TObject* TcxFilterCriteria::GetItemLinkByID(Integer) { throw EAbstractError("Abstract error"); }
TObject* TcxFilterCriteria::GetItemLinkByName(const String&) { throw EAbstractError("Abstract error"); }

TcxFilterCriteriaItemClass TcxFilterCriteria::GetItemClass() { return &CreateFilterCriteriaItem<TcxFilterCriteriaItem>; }

namespace {
TcxFilterValueList* CreateBaseValueList(TcxFilterCriteria* criteria) { return new TcxFilterValueList(criteria); }
}  // namespace

TcxFilterValueListClass TcxFilterCriteria::GetValueListClass() { return &CreateBaseValueList; }

void TcxFilterCriteria::ConditionText(TcxFilterCriteriaItem* condition, bool display, String& s) {
  // Only the filter text takes the spelled-out form. Display text goes on to the field, operator
  // and value parts below.
  if (!display && condition->Operator()->NeedsCompoundFilterText()) {
    condition->Operator()->CompoundFilterText(condition->Value(), s);
    return;
  }
  String field, op, value;
  ConditionFieldText(condition, display, field);
  ConditionOperatorText(condition, display, op);
  ConditionValueText(condition, display, value);
  s = field + " " + op;
  // The value text may be empty, as for a null test shown by its description; then no trailing
  // space is written.
  if (!value.empty()) s += " " + value;
}

void TcxFilterCriteria::ConditionFieldText(TcxFilterCriteriaItem* condition, bool display, String& s) {
  if (display) condition->GetFieldCaption(s);
  else condition->GetFieldName(s);
}

void TcxFilterCriteria::ConditionOperatorText(TcxFilterCriteriaItem* condition, bool display, String& s) {
  TcxFilterOperator* op = condition->Operator();
  if (display && (op->AlwaysDescribed() || options_.Contains(fcoShowOperatorDescription))) op->GetDescription(s);
  else op->GetExpression(s);
}

void TcxFilterCriteria::ConditionValueText(TcxFilterCriteriaItem* condition, bool display, String& s) {
  condition->GetValueText(display, s);
}

void TcxFilterCriteria::RecalculateDatesIn(TcxFilterCriteriaItemList* group) {
  for (int i = 0; i < group->ItemCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->Items(i);
    if (child->IsItemList()) RecalculateDatesIn(static_cast<TcxFilterCriteriaItemList*>(child));
    else static_cast<TcxFilterCriteriaItem*>(child)->Operator()->RecalculateDates();
  }
}

void TcxFilterCriteria::RecalculateDates() { RecalculateDatesIn(root_.get()); }

void TcxFilterCriteria::PrepareValue(const Variant& v, Variant& r) {
  // The record's value and the condition's value both go through here, so they meet in the same
  // form: currency as a double, and text upper-cased when case is to be ignored.
  switch (v.VarType()) {
    case varCurrency: r = v.AsDouble(); return;
    case varString: case varOleStr:
      if (options_.Contains(fcoCaseInsensitive)) r = Variant(AnsiUpperCase(v.StrRef()));
      else r = v;
      return;
    default: break;
  }
  if (v.IsArray() && VarArrayDimCount(v) == 1) {
    // Starts from a copy of the array to keep its bounds, then replaces each element by its
    // prepared form.
    Variant a = v;
    for (Integer i = VarArrayLowBound(v, 1), hi = VarArrayHighBound(v, 1); i <= hi; ++i) {
      Variant e;
      PrepareValue(v.GetElement(i), e);
      a.PutElement(i, e);
    }
    r = std::move(a);
    return;
  }
  r = v;
}

void TcxFilterCriteria::DoChanged() {
  if (OnChanged) OnChanged(this);
}

void TcxFilterCriteria::AssignEvents(TcxFilterCriteria* source) { OnChanged = source->OnChanged; }

void TcxFilterCriteria::AssignItems(TcxFilterCriteria* source) {
  // Equal items are left alone, which keeps the existing objects and signals no change. This
  // covers assigning criteria to themselves as well.
  if (SameItemsAs(source)) return;
  LockChanges();
  {
    Finally unlock{[&] { UnlockChanges(); }};
    RemoveAllItems();
    TMemoryStream m;
    // Items are copied by way of the stream, so links are looked up again in this object by name
    // or id, and a condition whose link is not found here is left out.
    source->WriteData(m, formatVersion_);
    m.SetPosition(0);
    ReadData(m);
  }
}

TcxFilterCriteriaItem* TcxFilterCriteria::AddItem(TcxFilterCriteriaItemList* group, TObject* itemLink,
                                                  TcxFilterOperatorKind kind, const Variant& value,
                                                  const String& displayValue) {
  if (group == nullptr) group = root_.get();
  LockChanges();
  TcxFilterCriteriaItem* item = nullptr;
  {
    // The steps below signal more than once; the lock joins the signals into one, sent when the
    // condition is complete.
    Finally unlock{[&] { UnlockChanges(); }};
    item = GetItemClass()(group, itemLink, kind, value, displayValue);
    group->children_.push_back(item);
    item->RecreateOperator();
    // A condition that tests for null and came without a display text shows the blank caption.
    if (item->DisplayValue().empty() &&
        (item->Operator()->InheritsFrom(TcxFilterNullOperator::StaticClass())))
      item->displayValue_ = Res(cxSFilterBlankCaption);
    item->Changed();
  }
  return item;
}

void TcxFilterCriteria::SignalChanged() {
  // Prepared values and tests belong to the state before the change, so the pass ends first, even
  // while a lock holds back the announcement.
  if (inRecordPass_) EndRecordPass();
  changed_ = true;
  CriteriaChanged();
}

TcxFilterCriteriaItem* TcxFilterCriteria::FindByLink(TcxFilterCriteriaItemList* group, TObject* link) {
  // Depth first in child order, so the first condition in reading order wins when several share
  // the link.
  for (int i = 0; i < group->ItemCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->Items(i);
    if (child->IsItemList()) {
      if (auto* found = FindByLink(static_cast<TcxFilterCriteriaItemList*>(child), link)) return found;
    } else if (static_cast<TcxFilterCriteriaItem*>(child)->GetItemLink() == link) {
      return static_cast<TcxFilterCriteriaItem*>(child);
    }
  }
  return nullptr;
}

TcxFilterCriteriaItem* TcxFilterCriteria::ItemByItemLink(TObject* link) { return FindByLink(root_.get(), link); }

void TcxFilterCriteria::RestoreDefaults() {
  LockChanges();
  SetOptions({});
  SetPercentWildcard('%');
  supportedLike_ = true;
  translateBetween_ = translateLike_ = translateIn_ = false;
  SetUnderscoreWildcard('_');
  UnlockChanges();
}

bool TcxFilterCriteria::IsNull(const Variant& v) {
  if (options_.Contains(fcoSoftNull)) return IsVariantNullOrEmptyText(v);
  return v.IsNull();
}

void TcxFilterCriteria::RemoveAllItems() {
  LockChanges();
  {
    Finally unlock{[&] { UnlockChanges(); }};
    root_->FreeChildren();
    // The root itself is kept: only its children go, and its operator returns to AND.
    root_->ChangeBoolOperator(fboAnd);
  }
}

void TcxFilterCriteria::TidyAfterRemoval(TcxFilterCriteriaItemList* group) {
  while (group != root_.get() && group->ItemCount() == 0) {
    // Read before the group is deleted. Removing an empty group can leave its parent empty too, so
    // the loop climbs until it meets a group with children or the root.
    TcxFilterCriteriaItemList* parent = group->Parent();
    delete group;
    group = parent;
  }
  if (group == root_.get() || group->ItemCount() != 1) return;
  // A group of one: the child takes the group's place at the end of the grandparent. A
  // negated group stays, so that the negation of what remains is kept.
  if (group->IsNegated()) return;
  // In A AND (B OR C) the removal of B leads here: C moves up, and the tree becomes A AND C.
  TcxFilterCriteriaItemList* grand = group->Parent();
  TcxCustomFilterCriteriaItem* child = group->children_.front();
  // Emptied first, because the group's destructor deletes the children it still lists.
  group->children_.clear();
  child->parent_ = grand;
  grand->children_.push_back(child);
  delete group;
}

void TcxFilterCriteria::RemoveItemsByItemLink(TObject* link) {
  LockChanges();
  bool removed = false;
  try {
    // Each round searches again from the root, because the removal and the tidying may have
    // deleted or moved groups that a walk in progress would still point to.
    while (TcxFilterCriteriaItem* item = ItemByItemLink(link)) {
      TcxFilterCriteriaItemList* parent = item->Parent();
      delete item;
      removed = true;
      TidyAfterRemoval(parent);
    }
  } catch (...) {
    UnlockChanges();
    throw;
  }
  if (removed) UnlockChanges();
  else UnlockChangesSilently();
}

namespace {
// A group without conditions anywhere below it: it takes no part in the filter, neither in
// its text nor in its evaluation.
bool HoldsNoCondition(TcxFilterCriteriaItemList* group) {
  for (int i = 0; i < group->ItemCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->Items(i);
    if (!child->IsItemList() || !HoldsNoCondition(static_cast<TcxFilterCriteriaItemList*>(child))) return false;
  }
  return true;
}
}  // namespace

void TcxFilterCriteriaItem::EndRecordPass() {
  inPass_ = false;
  // From now on IsValueSatisfying prepares the condition's value at each call again.
  passValue_ = Variant();
  passTest_.reset();
}

void TcxFilterCriteria::PrepareRecordPass(TcxFilterCriteriaItemList* group) {
  for (int i = 0; i < group->ItemCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->Items(i);
    if (child->IsItemList()) {
      PrepareRecordPass(static_cast<TcxFilterCriteriaItemList*>(child));
      continue;
    }
    auto* condition = static_cast<TcxFilterCriteriaItem*>(child);
    // Done once for each condition, so that testing a record has to prepare only the record's own
    // value.
    PrepareValue(condition->Value(), condition->passValue_);
    condition->passTest_ = CreateValueTest(condition, condition->passValue_);
    condition->inPass_ = true;
  }
}

void TcxFilterCriteria::EndRecordPassIn(TcxFilterCriteriaItemList* group) {
  for (int i = 0; i < group->ItemCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->Items(i);
    if (child->IsItemList()) EndRecordPassIn(static_cast<TcxFilterCriteriaItemList*>(child));
    else static_cast<TcxFilterCriteriaItem*>(child)->EndRecordPass();
  }
}

namespace {
// Records tested ahead at once: the results of a few conditions stay in the first-level cache.
constexpr int kPassBlock = 1024;
}  // namespace

void TcxFilterCriteria::CompilePassNodes(TcxCustomFilterCriteriaItem* item) {
  // Lays the tree out in reading order in one array. For A AND (B OR C) the nodes are root, A,
  // group, B, C, and the End of both the root and the group is 5, the index after their last
  // descendant.
  if (!item->IsItemList()) {
    auto* condition = static_cast<TcxFilterCriteriaItem*>(item);
    int column = -1;
    // Only a condition whose test can run over many records at once gets a column of results. A
    // column of -1 leaves it to be tested record by record.
    if (condition->passTest_ && condition->passTest_->TestsAhead()) column = passColumns_++;
    passNodes_.push_back({condition, fboAnd, 0, column});
    return;
  }
  auto* group = static_cast<TcxFilterCriteriaItemList*>(item);
  std::size_t at = passNodes_.size();
  passNodes_.push_back({nullptr, group->BoolOperatorKind(), 0, -1});
  for (int i = 0; i < group->ItemCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->Items(i);
    if (child->IsItemList() && HoldsNoCondition(static_cast<TcxFilterCriteriaItemList*>(child))) continue;
    CompilePassNodes(child);
  }
  // Filled in afterwards, as the end is known only now, and by index, since push_back may have
  // moved the array.
  passNodes_[at].End = int(passNodes_.size());
}

void TcxFilterCriteria::BeginRecordPass() {
  // An earlier pass that was not ended is closed first, which frees its tests before new ones are
  // made.
  EndRecordPass();
  PrepareRecordPass(root_.get());
  passNodes_.clear();
  passColumns_ = 0;
  CompilePassNodes(root_.get());
  // True only when all nodes below the root are conditions with a column. Three such conditions
  // give 3 + 1 = 4 nodes; a nested group adds a node without a column, and the sum no longer
  // matches.
  passFlat_ = passColumns_ + 1 == int(passNodes_.size());
  // One block of results for each column: record k of the block in column c lies at c * kPassBlock
  // + k.
  passResults_.resize(std::size_t(passColumns_) * kPassBlock);
  inRecordPass_ = true;
}

void TcxFilterCriteria::EndRecordPass() {
  if (!inRecordPass_) return;
  inRecordPass_ = false;
  EndRecordPassIn(root_.get());
}

bool TcxFilterCriteria::EvaluateCondition(TcxFilterCriteriaItem* condition, Pointer data) {
  if (condition->passTest_) {
    // A negative result means that the test leaves this record undecided. The value is then
    // fetched and compared in full.
    int r = condition->passTest_->Test(data);
    if (r >= 0) return r != 0;
  }
  Variant v;
  condition->GetDataValue(data, v);
  return IsValueSatisfying(condition, v);
}

bool TcxFilterCriteria::IsValueSatisfying(TcxFilterCriteriaItem* condition, const Variant& v) {
  Variant pv, preparedHere;
  PrepareValue(v, pv);
  // Within a pass the value prepared at its start is used; outside one it is prepared for this
  // call.
  if (!condition->inPass_) PrepareValue(condition->Value(), preparedHere);
  const Variant& pw = condition->inPass_ ? condition->passValue_ : preparedHere;
  TcxFilterOperator* op = condition->Operator();
  // With fcoIgnoreNull a null in the record fails the condition unless its operator tests for null
  // itself.
  if (options_.Contains(fcoIgnoreNull) && !op->TestsNull() && condition->Evaluate(pv)) return false;
  try {
    return op->IsSatisfied(pv, pw);
  } catch (const EVariantError&) {
    // Values that cannot be compared count as no match under fcoSoftCompare. Without it the error
    // reaches the caller.
    if (options_.Contains(fcoSoftCompare)) return false;
    throw;
  }
}

bool TcxFilterCriteria::EvaluateItem(TcxCustomFilterCriteriaItem* item, Pointer data) {
  if (!item->IsItemList()) return EvaluateCondition(static_cast<TcxFilterCriteriaItem*>(item), data);
  auto* group = static_cast<TcxFilterCriteriaItemList*>(item);
  // The result of a group without conditions, so empty criteria accept each record.
  bool result = true;
  bool first = true;
  for (int i = 0; i < group->ItemCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->Items(i);
    if (child->IsItemList() && HoldsNoCondition(static_cast<TcxFilterCriteriaItemList*>(child))) continue;
    // There is no short cut: each child is tested even when the outcome is already settled, so an
    // error in a later condition still comes out.
    bool a = EvaluateItem(child, data);
    switch (group->BoolOperatorKind()) {
      case fboAnd: result = first ? a : (result && a); break;
      case fboOr: result = first ? a : (result || a); break;
      // NOT (a AND b) is built up as NOT a OR NOT b. For true, then false, the result goes from
      // false to false || true = true. The next case does the same for OR with the operators
      // exchanged.
      case fboNotAnd: result = first ? !a : (result || !a); break;
      case fboNotOr: result = first ? !a : (result && !a); break;
    }
    first = false;
  }
  return result;
}

bool TcxFilterCriteria::IsSatisfiedByRecord(Pointer data) { return EvaluateItem(root_.get(), data); }

bool TcxFilterCriteria::EvaluatePassNode(std::size_t& node, int i, Pointer data) {
  // Works on the compiled array instead of the tree. The index moves past whatever was evaluated,
  // so after a child returns it stands at the next sibling.
  const TPassNode n = passNodes_[node++];
  if (n.Condition != nullptr) {
    // A change of the criteria during the pass ends it: the results tested ahead no longer hold.
    if (n.Column >= 0 && inRecordPass_) {
      signed char r = passResults_[std::size_t(n.Column) * kPassBlock + std::size_t(i)];
      if (r >= 0) return r != 0;
    }
    return EvaluateCondition(n.Condition, data);
  }
  bool result = true;
  bool first = true;
  // Breaking off early once the result is settled would leave the index in the middle of the
  // group, and the caller would go on with the wrong node.
  while (node < std::size_t(n.End)) {
    bool a = EvaluatePassNode(node, i, data);
    switch (n.BoolOperator) {
      case fboAnd: result = first ? a : (result && a); break;
      case fboOr: result = first ? a : (result || a); break;
      case fboNotAnd: result = first ? !a : (result || !a); break;
      case fboNotOr: result = first ? !a : (result && !a); break;
    }
    first = false;
  }
  return result;
}

void TcxFilterCriteria::AreSatisfiedByRecords(const int* records, int count, bool* results) {
  // The data pointer is the record number itself, cast to a pointer. Whatever receives it must
  // turn it back into a number and not dereference it.
  auto data = [records](int i) { return reinterpret_cast<Pointer>(intptr_t(records[i])); };
  int i = 0;
  // Goes through the records in blocks: 2500 records are taken as 1024, 1024 and 452. The loop
  // also stops when the pass ends, and i then marks the first record still to be tested.
  while (i < count && inRecordPass_) {
    int n = std::min(kPassBlock, count - i);
    for (const TPassNode& node : passNodes_)
      if (node.Column >= 0)
        node.Condition->passTest_->TestRecords(records + i, n, &passResults_[std::size_t(node.Column) * kPassBlock]);
    if (passFlat_ && passColumns_ == 1) {
      // One condition tested ahead under the root: its result, negated by the root's operator.
      const TcxFilterBoolOperatorKind op = passNodes_[0].BoolOperator;
      const bool negated = op == fboNotAnd || op == fboNotOr;
      const signed char* column = passResults_.data();
      // Eight results at a time while each is 0 or 1 (none takes the general route), so that
      // a negation is an exclusive or of each byte.
      const uint64_t flip = negated ? 0x0101010101010101u : 0;
      int k = 0;
      for (; k + 8 <= n; k += 8, i += 8) {
        uint64_t word;
        std::memcpy(&word, column + k, 8);
        // The mask covers all bits but the lowest of each byte, so a negative result (0xFF for -1)
        // stops the loop before any of the eight is stored. The loop below goes on from there.
        if (word & 0xFEFEFEFEFEFEFEFEu) break;
        word ^= flip;
        std::memcpy(results + i, &word, 8);
      }
      // k counts within the block and i over all records, so they must move together. If the pass
      // ends while a record is being evaluated, its result is still stored and the loop stops
      // after it.
      for (; k < n && inRecordPass_; ++k, ++i) {
        signed char r = column[k];
        if (r >= 0) {
          results[i] = (r == 1) != negated;
          continue;
        }
        std::size_t node = 0;
        results[i] = EvaluatePassNode(node, k, data(i));
      }
      continue;
    }
    for (int k = 0; k < n && inRecordPass_; ++k, ++i) {
      if (passFlat_) {
        // The root's conditions are all tested ahead: their results combine here unless one
        // of them takes the general route.
        bool all = true, any = false, undecided = false;
        for (int c = 0; c < passColumns_; ++c) {
          signed char r = passResults_[std::size_t(c) * kPassBlock + std::size_t(k)];
          undecided |= r < 0;
          all &= r == 1;
          any |= r == 1;
        }
        if (!undecided) {
          switch (passNodes_[0].BoolOperator) {
            case fboAnd: results[i] = all; break;
            // Without conditions each operator has to give true, as in EvaluateItem. With no
            // columns all is true and any is false, so only this case and the next need the extra
            // test.
            case fboOr: results[i] = any || passColumns_ == 0; break;
            case fboNotAnd: results[i] = !all || passColumns_ == 0; break;
            case fboNotOr: results[i] = !any; break;
          }
          continue;
        }
      }
      std::size_t node = 0;
      results[i] = EvaluatePassNode(node, k, data(i));
    }
  }
  // Takes the records left over when the pass ended midway, or all of them when none was begun,
  // through the tree itself.
  for (; i < count; ++i) results[i] = IsSatisfiedByRecord(data(i));
}

bool TcxFilterCriteria::SameItemsAs(TcxFilterCriteria* other) {
  TMemoryStream a, b;
  // Both sides are written in the lower of the two format versions, so that their bytes can be
  // compared. Options and wildcards are not in the stream, so a difference there does not count.
  WriteData(a, other->formatVersion_);
  other->WriteData(b, formatVersion_);
  return a.Size() == b.Size() && std::memcmp(a.Memory(), b.Memory(), std::size_t(a.Size())) == 0;
}

void TcxFilterCriteria::SetDateTimeFormat(const String& value) {
  if (dateTimeFormat_ == value) return;
  dateTimeFormat_ = value;
  SignalChanged();
}

void TcxFilterCriteria::SetOptions(TcxFilterCriteriaOptions value) {
  if (options_ == value) return;
  options_ = value;
  SignalChanged();
}

void TcxFilterCriteria::SetPercentWildcard(char value) {
  if (percentWildcard_ == value) return;
  percentWildcard_ = value;
  SignalChanged();
}

void TcxFilterCriteria::SetUnderscoreWildcard(char value) {
  if (underscoreWildcard_ == value) return;
  underscoreWildcard_ = value;
  SignalChanged();
}

// ---------------------------------------------------------------------------------------------
// The filter stream

void TcxFilterCriteria::WriteData(TStream& s, int version) {
  // Version 0 asks for the criteria's own format, and another number can only lower it: a format
  // of 3 with a request for 2 writes version 2 under the id -1.
  int v = formatVersion_;
  if (version != 0) v = std::min(v, version);
  // Only versions 2 and 3 are written: a version-1 stream has no room for the root operator.
  v = std::max(2, std::min(3, v));
  savedVersion_ = v;
  StreamWriteInt32(s, StreamIDFromVersion(v));
  // The root goes out without the flag byte of a nested group, because ReadData already expects a
  // group here.
  StreamWriteByte(s, root_->BoolOperatorKind());
  StreamWriteInt32(s, root_->ItemCount());
  for (int i = 0; i < root_->ItemCount(); ++i) root_->Items(i)->WriteData(s);
}

namespace {
// Limits how deep ReadNodes recurses, so that a damaged stream ends in a read error instead of
// exhausting the stack.
constexpr int kMaxGroupDepth = 256;

// The smallest node: a group flag, its operator and a count of its own (a condition takes more).
constexpr Int64 kMinNodeBytes = 6;

void CheckCount(TStream& s, Integer count, Int64 owed) {
  // The count must fit into the rest of the stream together with the bytes still owed to nodes
  // announced earlier. With 100 bytes left and 60 owed, 6 nodes pass (60 + 36 = 96) and 7 fail
  // (102). The product is taken in Int64, so a huge count cannot overflow.
  if (count < 0 || owed + Int64(count) * kMinNodeBytes > s.Size() - s.Position()) throw EReadError("Stream read error");
}

TcxFilterBoolOperatorKind ReadBoolOperator(TStream& s) {
  Byte b = StreamReadByte(s);
  if (b > fboNotOr) throw EReadError("Stream read error");
  return TcxFilterBoolOperatorKind(b);
}

// A list of single values: `count` of them, or at least one when `count` is -1.
bool IsListOf(const Variant& v, int count) {
  if (!v.IsArray() || VarArrayDimCount(v) != 1) return false;
  const int n = ElementCount(v);
  for (int i = 0; i < n; ++i)
    if (ElementOf(v, i).IsArray()) return false;
  return count < 0 ? n > 0 : n == count;
}

// What the operator of `condition` takes when its value does not fit it; empty when it fits.
// BETWEEN takes a pair, IN one value or a list; = and <> on a key of several fields (names
// joined by ';') take one value per field; IS NULL and IS NOT NULL none (Null): their filter
// text would read "= value" while they test for Null; the date periods none either: they test
// the range of dates they make and show no value, so a value would stand in the stream unseen;
// every other operator one value.
String ValueShapeFault(TcxFilterCriteriaItem* condition) {
  const Variant& v = condition->Value();
  const TcxFilterOperatorKind kind = condition->OperatorKind();
  // Relies on the date kinds forming one unbroken run from foYesterday to foInFuture, as they do
  // in the class table.
  if (kind >= foYesterday && kind <= foInFuture) return v.IsNull() ? String() : "no value";
  switch (kind) {
    case foIsNull: case foIsNotNull: return v.IsNull() ? String() : "no value";
    case foBetween: case foNotBetween: return IsListOf(v, 2) ? String() : "two values";
    case foInList: case foNotInList:
      return !v.IsArray() || IsListOf(v, -1) ? String() : "one value or a list of values";
    case foEqual: case foNotEqual:
      if (v.IsArray()) {
        const int keys = int(SplitString(condition->FieldName(), ';').size());
        // The names "Id;Line" give 2 keys and ask for two values. With a single name an array goes
        // on to the general rule below and does not fit.
        if (keys > 1) return IsListOf(v, keys) ? String() : "one value per key field";
      }
      break;
    default: break;
  }
  return v.IsArray() ? "one value" : String();
}

// The value as the filter text writes it; a list in parentheses whatever the operator.
String ShapeText(TcxFilterOperator* op, const Variant& v) {
  String s;
  if (!v.IsArray()) {
    op->GetDisplayText(v, s);
    return s;
  }
  // Calls itself for each element, so an array within an array keeps its own parentheses, as in
  // "((1, 2), 3)".
  for (int i = 0, n = ElementCount(v); i < n; ++i) s += (i > 0 ? ", " : "") + ShapeText(op, ElementOf(v, i));
  return "(" + s + ")";
}

// Raises EcxFilterError naming `condition` when its value does not fit its operator.
void CheckValueShape(TcxFilterCriteria* criteria, TcxFilterCriteriaItem* condition) {
  const String takes = ValueShapeFault(condition);
  if (takes.empty()) return;
  String field, op;
  criteria->ConditionFieldText(condition, true, field);
  // The null operators write "=" and "<>" in the filter text.
  if (condition->OperatorKind() == foIsNull) op = "IS NULL";
  else if (condition->OperatorKind() == foIsNotNull) op = "IS NOT NULL";
  else condition->Operator()->GetExpression(op);
  throw EcxFilterError("The filter condition \"" + field + " " + op + " " +
                       ShapeText(condition->Operator(), condition->Value()) +
                       "\" has a value of the wrong shape: " + op + " takes " + takes);
}
}  // namespace

void TcxFilterCriteria::ReadNodes(TStream& s, TcxFilterCriteriaItemList* group, Integer count, int version,
                                  int depth, Int64& owed) {
  // The count is checked before any node is read, so an impossible one fails before groups and
  // conditions are created for it.
  CheckCount(s, count, owed);
  owed += Int64(count) * kMinNodeBytes;
  for (Integer i = 0; i < count; ++i) {
    // The node now being read is no longer owed. For a list of three, owed rises by 18 and has 12
    // of that left while the first is read: the least size of its two siblings.
    owed -= kMinNodeBytes;
    if (StreamReadByte(s) != 0) {
      if (depth >= kMaxGroupDepth) throw EReadError("Stream read error");
      TcxFilterBoolOperatorKind op = ReadBoolOperator(s);
      TcxFilterCriteriaItemList* child = group->AddItemList(op);
      ReadNodes(s, child, StreamReadInt32(s), version, depth + 1, owed);
      continue;
    }
    Byte kind = StreamReadByte(s);
    if (kind >= cxFilterOperatorKindCount) throw EReadError("Stream read error");
    String display = StreamReadAnsiText(s);
    Integer id = StreamReadInt32(s);
    String name;
    if (version >= 3) name = StreamReadAnsiText(s);
    TObject* link = nullptr;
    if (!name.empty()) {
      link = GetItemLinkByName(name);
      // An unknown name falls back to the id, but only to a link that has no name itself. A link
      // with a name would be a different one that merely has the same id.
      if (link == nullptr) {
        link = GetItemLinkByID(id);
        if (link != nullptr) {
          String linkName;
          GetNameByItemLink(link, linkName);
          if (!linkName.empty()) link = nullptr;
        }
      }
    } else {
      link = GetItemLinkByID(id);
    }
    Variant value;
    // Read even when no link was found, to bring the stream to the next node. The condition itself
    // is then left out.
    ReadVariantFromStream(s, value, owed);
    if (link != nullptr) CheckValueShape(this, group->AddItem(link, TcxFilterOperatorKind(kind), value, display));
  }
}

void TcxFilterCriteria::ReadData(TStream& s) {
  LockChanges();
  // Declared before the temporary tree, so that the lock is released only after that tree is gone.
  Finally unlock{[&] { UnlockChanges(); }};
  // The stream is read into a tree of its own, which replaces the current one only once the
  // whole stream was read and every value fits its operator: a stream that fails leaves the
  // criteria as they were, and unannounced.
  const bool changed = changed_;
  auto read = std::make_unique<TcxFilterCriteriaItemList>(nullptr, fboAnd);
  // Gives the temporary tree access to the criteria, whose AddItem creates its conditions. Their
  // signals wait under the lock.
  read->criteria_ = this;
  int version = 0;
  try {
    Integer id = StreamReadInt32(s);
    version = VersionFromStreamID(id);
    // In a version 1 stream the first integer is already the number of root nodes, and the root
    // operator stays AND.
    Integer count = id;
    if (version >= 2) {
      read->ChangeBoolOperator(ReadBoolOperator(s));
      count = StreamReadInt32(s);
    }
    Int64 owed = 0;
    ReadNodes(s, read.get(), count, version, 0, owed);
  } catch (...) {
    // The tree has to go first: freeing its nodes signals changes, which would set changed_ again
    // after it was restored.
    read.reset();
    changed_ = changed;
    throw;
  }
  RemoveAllItems();
  root_->ChangeBoolOperator(read->BoolOperatorKind());
  for (TcxCustomFilterCriteriaItem* child : read->children_) {
    // The nodes move over as they are, with their operators. The new parent leads them to the root
    // and so to the criteria.
    child->parent_ = root_.get();
    root_->children_.push_back(child);
  }
  // Emptied so that the temporary group does not free the nodes that have just moved.
  read->children_.clear();
  loadedVersion_ = version;
  // Moving the nodes signalled nothing by itself. The announcement follows when the last lock is
  // released.
  SignalChanged();
}

// ---------------------------------------------------------------------------------------------
// TcxFilterValueList

int TcxFilterValueList::CompareItem(int index, const Variant& value, const String& displayText) {
  const TcxFilterValueItem* item = ValueItemAt(index);
  // Gives the order of the list, either by shown text or by prepared value. The binary search in
  // FindValue depends on it, so the values must have been inserted under the same setting and
  // options.
  if (sortByDisplayText_) {
    String a = item->DisplayText, b = displayText;
    if (criteria_->Options().Contains(fcoCaseInsensitive)) {
      a = AnsiUpperCase(a);
      b = AnsiUpperCase(b);
    }
    return AnsiCompareStr(a, b);
  }
  Variant a, b;
  criteria_->PrepareValue(item->Value, a);
  criteria_->PrepareValue(value, b);
  return CompareVariantValues(a, b);
}

void TcxFilterValueList::InsertAt(int index, TcxFilterValueItemKind kind, const Variant& value, const String& text) {
  auto item = MakeOwned<TcxFilterValueItem>();
  item->Kind = kind;
  item->Value = value;
  item->DisplayText = text;
  items_.insert(items_.begin() + index, std::move(item));
}

void TcxFilterValueList::AddValue(TcxFilterValueItemKind kind, const Variant& value, const String& displayText,
                                  bool unsorted) {
  if (kind > fviMRUSeparator) throw EcxFilterError("Unknown filter value kind " + IntToStr(int(kind)));
  // Recent values stand at the front, followed by their separator. The first one creates the
  // separator at index 0, and each is inserted just before it, so later ones follow earlier ones.
  if (kind == fviMRU) {
    int sep = RecentSeparatorIndex();
    if (sep == -1) {
      InsertAt(0, fviMRUSeparator, Null(), String());
      sep = 0;
    }
    InsertAt(sep, kind, value, displayText);
  } else if (kind == fviValue && unsorted) {
    // Appended as it comes, without a check for duplicates or the limit. FindValue searches by
    // halving, so it finds such values reliably only if they arrive in sorted order.
    InsertAt(ValueCount(), kind, value, displayText);
  } else if (kind == fviValue) {
    // The limit is compared with the number of all rows, special and recent ones included. Zero
    // means no limit.
    if (MaxCount() > 0 && ValueCount() >= MaxCount()) return;
    int index;
    // A value already present, among the recent ones too, is not added again. Otherwise index is
    // its place in the sorted order.
    if (FindValue(value, displayText, index)) return;
    InsertAt(index, kind, value, displayText);
  } else {
    // Special rows go behind those added earlier and before the first value, or to the end while
    // there are no values.
    InsertAt(FirstValueIndex(), kind, value, displayText);
  }
}

bool TcxFilterValueList::FindValue(const Variant& value, const String& displayText, int& index) {
  int sep = RecentSeparatorIndex();
  // Recent values stand in the order of their arrival, not sorted, so they are compared one by
  // one. Without a separator the index is -1 and the loop does not run.
  for (int i = 0; i < sep; ++i)
    if (CompareItem(i, value, displayText) == 0) {
      index = i;
      return true;
    }
  int lo = FirstValueIndex(), hi = ValueCount() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareItem(mid, value, displayText);
    if (c < 0) {
      lo = mid + 1;
    } else if (c == 0) {
      lo = mid;
      found = true;
      break;
    } else {
      hi = mid - 1;
    }
  }
  // Either the match or the place to insert. With 10, 20, 30 at indexes 2 to 4 and 25 wanted, the
  // middle 3 moves lo to 4, then 30 at index 4 moves hi to 3, and index becomes 4, just before 30.
  index = lo;
  return found;
}

int TcxFilterValueList::IndexOfCondition(TcxFilterCriteriaItem* condition) {
  if (condition == nullptr) return IndexOfKind(fviAll);
  // A comparison with null belongs to the blank or non-blank row, not to a value. Conditions that
  // fit no row end at the custom row, and the result is -1 when the list lacks the row looked for.
  if (condition->Evaluate(condition->Value())) {
    if (condition->OperatorKind() == foEqual) return IndexOfKind(fviBlanks);
    if (condition->OperatorKind() == foNotEqual) return IndexOfKind(fviNonBlanks);
  }
  if (condition->OperatorKind() == foEqual) {
    int index;
    if (FindValue(condition->Value(), condition->DisplayValue(), index)) return index;
  }
  return IndexOfKind(fviCustom);
}

void TcxFilterValueList::DeleteValue(int index) {
  if (index < 0 || index >= ValueCount()) TList::Error("List index out of bounds (%d)", index);
  items_.erase(items_.begin() + index);
}

int TcxFilterValueList::IndexOfKind(TcxFilterValueItemKind kind) const {
  for (int i = 0; i < ValueCount(); ++i)
    if (items_[std::size_t(i)]->Kind == kind) return i;
  return -1;
}

int TcxFilterValueList::IndexOfKindValue(TcxFilterValueItemKind kind, const Variant& value) const {
  for (int i = 0; i < ValueCount(); ++i) {
    const auto& item = items_[std::size_t(i)];
    // A Null argument matches each row of the kind, so the first one is returned.
    if (item->Kind == kind && (value.IsNull() || VariantsCompareEqual(item->Value, value))) return i;
  }
  return -1;
}

int TcxFilterValueList::RecentSeparatorIndex() const {
  for (int i = 0; i < ValueCount(); ++i) {
    TcxFilterValueItemKind k = items_[std::size_t(i)]->Kind;
    // Recent rows count only at the front, so the first other row has to be the separator; if it
    // is not, the list has no recent part.
    if (k == fviMRU) continue;
    return k == fviMRUSeparator ? i : -1;
  }
  return -1;
}

int TcxFilterValueList::FirstValueIndex() const {
  for (int i = 0; i < ValueCount(); ++i)
    if (items_[std::size_t(i)]->Kind == fviValue) return i;
  return ValueCount();
}

}  // namespace korvan
