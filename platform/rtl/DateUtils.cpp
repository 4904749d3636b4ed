// Date arithmetic on TDateTime.
#include "rtl/DateUtils.h"

#include <cmath>

namespace korvan {

namespace {
// Joins with ReplaceTime rather than by adding, because before 1899-12-30 the time counts away
// from zero: day -2 at 06:00 is -2.25, not -1.75.
TDateTime Combine(TDateTime date, TDateTime time) { return ReplaceTime(date, time); }

// The Monday that starts the ISO week holding the date.
double IsoWeekStart(double day) { return day - (DayOfTheWeek(day) - 1); }

// The Monday of ISO week 1 of a year: the week holding 4 January.
double IsoYearStart(Word year) { return IsoWeekStart(EncodeDate(year, 1, 4)); }
}  // namespace

bool TryEncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second,
                       Word msec, TDateTime& value) {
  TDateTime d, t;
  if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, minute, second, msec, t)) return false;
  if (t >= 1.0) {  // 24:00 is the start of the next day
    if (!TryEncodeDate(year, month, day, d)) return false;
    // A whole day number without a time part, so plain adding is right on both sides of
    // 1899-12-30.
    value = d + 1;
    return true;
  }
  value = Combine(d, t);
  return true;
}

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second,
                         Word msec) {
  TDateTime v;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, msec, v))
    throw EConvertError("Invalid argument to date encode");
  return v;
}

void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour,
                    Word& minute, Word& second, Word& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
}

bool IsValidDate(Word year, Word month, Word day) {
  TDateTime d;
  return TryEncodeDate(year, month, day, d);
}

TDateTime DateOf(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);  // through the rounded value: 23:59:59.9999 is the next day
  // When DecodeDate gives year 0 there is no calendar date to encode, so the fraction is just cut
  // off.
  return y ? EncodeDate(y, m, d) : std::trunc(value);
}

// Goes through whole milliseconds, so a finer fraction is lost; the result is a positive fraction
// of a day even for a negative value.
TDateTime TimeOf(TDateTime value) {
  Word h, n, s, ms;
  DecodeTime(value, h, n, s, ms);
  return EncodeTime(h, n, s, ms);
}

Word YearOf(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return y;
}

Word MonthOf(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return m;
}

Word DayOf(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return d;
}

Word HourOf(TDateTime value) {
  Word h, n, s, ms;
  DecodeTime(value, h, n, s, ms);
  return h;
}

Word MinuteOf(TDateTime value) {
  Word h, n, s, ms;
  DecodeTime(value, h, n, s, ms);
  return n;
}

Word SecondOf(TDateTime value) {
  Word h, n, s, ms;
  DecodeTime(value, h, n, s, ms);
  return s;
}

Word MilliSecondOf(TDateTime value) {
  Word h, n, s, ms;
  DecodeTime(value, h, n, s, ms);
  return ms;
}

// Around New Year the ISO year can differ from the calendar year. For Friday 1 January 2021 the
// Thursday is 31 December 2020, so the year is 2020; its week 1 starts on 30 December 2019, 364
// days before Monday 28 December 2020, and 364 / 7 + 1 gives week 53.
Word WeekOfTheYear(TDateTime value, Word& year) {
  double day = DateOf(value);
  // The ISO year is the year of the week's Thursday.
  double thursday = IsoWeekStart(day) + 3;
  year = YearOf(thursday);
  return Word(int((IsoWeekStart(day) - IsoYearStart(year)) / 7) + 1);
}

Word WeekOfTheYear(TDateTime value) {
  Word y;
  return WeekOfTheYear(value, y);
}

// The Thursday's day of the month gives the number: for 1 January 2021 it is 31 December, and (31
// - 1) / 7 + 1 makes week 5 of December 2020.
Word WeekOfTheMonth(TDateTime value, Word& year, Word& month) {
  double thursday = IsoWeekStart(DateOf(value)) + 3;
  Word day;
  DecodeDate(thursday, year, month, day);
  return Word((day - 1) / 7 + 1);
}

Word WeekOfTheMonth(TDateTime value) {
  Word y, m;
  return WeekOfTheMonth(value, y, m);
}

Word WeekOf(TDateTime value) { return WeekOfTheYear(value); }

Word WeeksInAYear(Word year) {
  // 53 weeks when the year starts on a Thursday, or on a Wednesday in a leap year.
  Word first = DayOfTheWeek(EncodeDate(year, 1, 1));
  return (first == DayThursday || (first == DayWednesday && IsLeapYear(year))) ? 53 : 52;
}

Word WeeksInYear(TDateTime value) { return WeeksInAYear(YearOf(value)); }

Word DayOfTheWeek(TDateTime value) {
  Word d = DayOfWeek(value);  // 1 = Sunday
  // Monday comes in as 2 and becomes 1; Sunday would become 0, so it is set to 7 by hand.
  return d == 1 ? DaySunday : Word(d - 1);
}

Word DayOfTheYear(TDateTime value) {
  Word y = YearOf(value);
  return Word(int(DateOf(value) - EncodeDate(y, 1, 1)) + 1);
}

// The month indexes the table unchecked, so callers must pass 1 to 12.
Word DaysInAMonth(Word year, Word month) { return MonthDays[IsLeapYear(year)][month]; }
Word DaysInAYear(Word year) { return IsLeapYear(year) ? 366 : 365; }
Word DaysInMonth(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return DaysInAMonth(y, m);
}

TDateTime StartOfTheDay(TDateTime value) { return DateOf(value); }
// Combine keeps the time on the right side of the day number for days before 1899-12-30 too.
TDateTime EndOfTheDay(TDateTime value) { return Combine(DateOf(value), EncodeTime(23, 59, 59, 999)); }

TDateTime StartOfTheWeek(TDateTime value) {
  double day = DateOf(value);
  return day - (DayOfTheWeek(day) - 1);
}

TDateTime EndOfTheWeek(TDateTime value) { return EndOfTheDay(StartOfTheWeek(value) + 6); }

TDateTime StartOfTheMonth(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return EndOfTheDay(EncodeDate(y, m, DaysInAMonth(y, m)));
}

TDateTime StartOfTheYear(TDateTime value) { return EncodeDate(YearOf(value), 1, 1); }
TDateTime EndOfTheYear(TDateTime value) { return EndOfTheDay(EncodeDate(YearOf(value), 12, 31)); }

TDateTime IncYear(TDateTime value, Integer years) { return IncMonth(value, years * 12); }
TDateTime IncWeek(TDateTime value, Integer weeks) { return IncDay(value, weeks * 7); }

TDateTime IncDay(TDateTime value, Integer days) {
  // Whole days move the calendar day and keep the time of day, on both sides of 1899-12-30.
  double day = std::trunc(value) + days;
  double t = std::fabs(value - std::trunc(value));
  // The time is added or subtracted by the sign of the new day. From -1.25 (29 December 1899,
  // 06:00) two days on is day 1 and 1.25, still 06:00; adding 2 directly would give 0.75, which is
  // 18:00 a day early.
  return day >= 0 ? day + t : day - t;
}

namespace {
TDateTime IncMs(TDateTime value, Int64 ms) {
  // On a continuous millisecond scale: day * MSecsPerDay + time of day.
  double day = std::trunc(value);
  double t = std::fabs(value - day);
  // Rounding the time to whole milliseconds keeps floating-point error from building up over
  // repeated steps.
  double total = day * MSecsPerDay + std::nearbyint(t * MSecsPerDay) + double(ms);
  // Floor, not truncation, so that the time left over is never negative. From -1.25, 12 hours on
  // gives a total of -0.25 days: floor makes day -1, the rest is 0.75, and the result is -1.75,
  // 18:00 on the same day.
  double nd = std::floor(total / MSecsPerDay);
  double nt = (total - nd * MSecsPerDay) / MSecsPerDay;
  return nd >= 0 ? nd + nt : nd - nt;
}
}  // namespace

TDateTime IncHour(TDateTime value, Int64 hours) { return IncMs(value, hours * 3600000); }
TDateTime IncMinute(TDateTime value, Int64 minutes) { return IncMs(value, minutes * 60000); }
TDateTime IncSecond(TDateTime value, Int64 seconds) { return IncMs(value, seconds * 1000); }
TDateTime IncMilliSecond(TDateTime value, Int64 msecs) { return IncMs(value, msecs); }

namespace {
// Milliseconds on a continuous scale.
double Span(TDateTime v) {
  double day = std::trunc(v);
  double t = std::fabs(v - day);
  return day * MSecsPerDay + t * MSecsPerDay;
}
}  // namespace

Integer DaysBetween(TDateTime a, TDateTime b) {
  // Subtracting the raw values would go wrong across 1899-12-30: -1.75 (29 December, 18:00) and
  // 1.25 (31 December, 06:00) differ by 3 but lie 1.5 days apart.
  double ms = std::fabs(Span(a) - Span(b));
  return Integer(std::floor((ms + 0.5) / MSecsPerDay));
}

bool IsSameDay(TDateTime value, TDateTime basis) { return DateOf(value) == DateOf(basis); }

TDateTime Today() { return Date(); }
TDateTime Yesterday() { return Date() - 1; }
TDateTime Tomorrow() { return Date() + 1; }

}  // namespace korvan
