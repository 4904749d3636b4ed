// Group values by interval, the variant list, field filters, group value texts and the number
// formatting of data cells.
#include <algorithm>
#include <cmath>

#include "editors/cxFormats.h"
#include "pivotgrid/cxCustomPivotGridInternal.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace korvan {

// ---- variant list ---------------------------------------------------------------------------------

void TcxPivotGridVariantList::Changed() {
  if (OnChange) OnChange(this);
}

int TcxPivotGridVariantList::Add(const Variant& value) {
  // Appending breaks the sort order, so the next lookup sorts again. The index returned below
  // holds only until then.
  sorted_ = false;
  items_.push_back(value);
  Changed();
  return Count() - 1;
}

void TcxPivotGridVariantList::AddUnique(const Variant& value) {
  // IndexOf sorts the list as a side effect, and lower_bound below depends on that order. A value
  // already in the list returns here without a notification.
  if (IndexOf(value) != -1) return;
  // Inserted in order, so that a run of additions (collapsing every item of a level) does not
  // sort the list again each time.
  auto at = std::lower_bound(items_.begin(), items_.end(), value, cxPivotGridVariantLess);
  // With 1, 3, 7 in the list, adding 5 finds the place of 7 and gives 1, 3, 5, 7. The order is
  // kept, so sorted_ stays true.
  items_.insert(at, value);
  Changed();
}

void TcxPivotGridVariantList::Clear() {
  items_.clear();
  sorted_ = false;
  Changed();
}

// The index is not checked and must lie in 0..Count() - 1. Removing an item leaves the rest in
// order, so sorted_ needs no update.
void TcxPivotGridVariantList::Delete(int index) {
  items_.erase(items_.begin() + index);
  Changed();
}

void TcxPivotGridVariantList::Sort() {
  if (!sorted_) cxPivotGridSafeSort(items_, cxPivotGridVariantLess);
  sorted_ = true;
}

// Binary search over the sorted list. Because it may sort first, an index obtained before the call
// can refer to another value afterwards. In 2, 4, 6, 9 a search for 6 tests 4 at index 1, moves
// low to 2 and returns 2. The search needs CompareVariantValues to agree with the order the sort
// used.
int TcxPivotGridVariantList::IndexOf(const Variant& value) {
  Sort();
  int low = 0, high = Count() - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int c = CompareVariantValues(items_[std::size_t(middle)], value);
    if (c < 0)
      low = middle + 1;
    else if (c > 0)
      high = middle - 1;
    else
      return middle;
  }
  return -1;
}

// Sorting puts equal values side by side, so comparing with the last kept value is enough: 1, 1,
// 2, 2, 5 becomes 1, 2, 5. OnChange fires only if something was dropped.
void TcxPivotGridVariantList::MakeUnique() {
  Sort();
  if (items_.empty()) return;
  std::vector<Variant> kept;
  kept.reserve(items_.size());
  kept.push_back(items_[0]);
  for (std::size_t i = 1; i < items_.size(); ++i)
    if (CompareVariantValues(items_[i], kept.back()) != 0) kept.push_back(items_[i]);
  if (kept.size() != items_.size()) {
    items_ = std::move(kept);
    Changed();
  }
}

// Returns the index the value had in the sorted list, or -1 if it was not there, in which case
// OnChange does not fire.
int TcxPivotGridVariantList::Remove(const Variant& value) {
  int i = IndexOf(value);
  if (i >= 0) Delete(i);
  return i;
}

// ---- filter ---------------------------------------------------------------------------------------

TcxPivotGridFieldFilter::TcxPivotGridFieldFilter(TcxPivotGridField* field) : field_(field) {
  values_.OnChange = [this](TcxPivotGridVariantList*) { ValuesChanged(); };
}

void TcxPivotGridFieldFilter::Changed() { field_->DataChanged(); }

// Leaves includeMode_ as it is. The field is told of a change even if the list was already empty.
void TcxPivotGridFieldFilter::Clear() {
  values_.Clear();
  Changed();
}

void TcxPivotGridFieldFilter::Assign(TPersistent* source) {
  auto* f = dynamic_cast<TcxPivotGridFieldFilter*>(source);
  if (!f) {
    TPersistent::Assign(source);
    return;
  }
  Clear();
  // The mode is set before the values are copied, so the notifications raised by each Add already
  // see the new mode.
  includeMode_ = f->includeMode_;
  for (int i = 0; i < f->values_.Count(); ++i) values_.Add(f->values_.Values(i));
}

// An inactive filter passes everything. With A and B listed, include mode passes A and rejects C,
// while exclude mode rejects A and passes C.
bool TcxPivotGridFieldFilter::PassValue(const Variant& value) {
  if (!IsActive()) return true;
  bool found = values_.IndexOf(value) >= 0;
  return includeMode_ ? found : !found;
}

// ---- group values -------------------------------------------------------------------------------------

void TcxPivotGridField::GetRecordValue(int recordIndex, Variant& value) {
  // A field withdrawn while a round reads it has no item any more: it reads nothing.
  const int item = ItemIndex();
  value = item >= 0 ? pivotGrid_->DataController()->GetValue(recordIndex, item) : Null();
}

namespace {

String FirstCharacter(const String& s) {
  if (s.empty()) return s;
  unsigned char c = static_cast<unsigned char>(s[0]);
  // The high bits of a UTF-8 lead byte give the length of the character. 0xC3 shifted right by 5
  // is 6, so two bytes are taken. A byte that cannot start a character counts as one, and the loop
  // below stops early if the sequence is cut short.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  std::size_t k = 1;
  while (k < n && k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) ++k;
  return s.substr(0, k);
}

}  // namespace

void TcxPivotGridField::GetGroupValue(int recordIndex, Variant& value) {
  GetRecordValue(recordIndex, value);
  TcxPivotGridGroupInterval interval = groupInterval_;
  // In the data area only giAlphabetical is applied; for other intervals the record's own value is
  // returned.
  if (area_ == faData && interval != giAlphabetical) interval = giDefault;
  if (interval == giDefault) return;
  try {
    // The distance is absolute, so a date 10 days ahead has the same age as one 10 days back.
    auto days = [&] { return std::fabs(double(pivotGrid_->Today()) - double(VarToDateTime(value))); };
    switch (interval) {
      case giDate: value = VarFromDateTime(DateOf(VarToDateTime(value))); break;
      case giDateDay: value = int(DayOf(VarToDateTime(value))); break;
      case giDateDayOfWeek: value = int(DayOfWeek(VarToDateTime(value))); break;
      case giDateDayOfYear: value = int(DayOfTheYear(VarToDateTime(value))); break;
      case giDateWeekOfMonth: value = int(WeekOfTheMonth(VarToDateTime(value))); break;
      case giDateWeekOfYear: value = int(WeekOfTheYear(VarToDateTime(value))); break;
      case giDateMonth: value = int(MonthOf(VarToDateTime(value))); break;
      // May gives (5 - 1) / 3 + 1 = 2, the second quarter.
      case giDateQuarter: value = int((MonthOf(VarToDateTime(value)) - 1) / 3 + 1); break;
      case giDateYear: value = int(YearOf(VarToDateTime(value))); break;
      case giYearAge: value = std::trunc(days() / 365.25); break;
      case giMonthAge: value = std::trunc(days() / 30.4375); break;
      case giWeekAge: value = std::trunc(days() / 7); break;
      case giDayAge: value = std::trunc(days()); break;
      case giAlphabetical: value = FirstCharacter(VarToStr(value)); break;
      case giNumeric: break;
      case giCustom: {
        // The input is copied because value is also the output argument; without the copy, writing
        // the result would overwrite the input.
        Variant raw = value;
        DoGetGroupValue(raw, recordIndex, value);
        break;
      }
      default: break;
    }
    // This test depends on the declaration order of the intervals: one added between giYearAge and
    // giNumeric would be divided into ranges too.
    if (interval >= giYearAge && interval <= giNumeric && interval != giAlphabetical) {
      if (IsNumericOrBcdVariant(value)) {
        double x = std::nearbyint(value.AsDouble());
        // With a range of 10, 27 falls in group 2. Rounding down rather than towards zero puts -3
        // in group -1, apart from 3 in group 0.
        value = int(std::floor(x / groupIntervalRange_));
      } else {
        value = 0;
      }
    }
  } catch (const EVariantError&) {
    // A failed conversion puts the record in the Null group instead of ending the whole read.
    value = Null();
  } catch (const EConvertError&) {
    value = Null();
  }
}

void TcxPivotGridField::GetGroupValueDisplayText(const Variant& value, String& text) {
  try {
    switch (groupInterval_) {
      case giDateDayOfWeek: {
        int d = value.AsInteger();
        // Day numbers start at 1 and the name array at 0. A number outside 1..7 is shown as it is.
        text = d >= 1 && d <= 7 ? FormatSettings.LongDayNames[std::size_t(d - 1)] : VarToStr(value);
        break;
      }
      case giDateMonth: {
        int m = value.AsInteger();
        text = m >= 1 && m <= 12 ? FormatSettings.LongMonthNames[std::size_t(m - 1)] : VarToStr(value);
        break;
      }
      case giDateQuarter: text = Format(cxPivotGridResText("Qtr %d"), {value.AsInteger()}); break;
      case giYearAge:
      case giMonthAge:
      case giWeekAge:
      case giDayAge:
      case giNumeric: {
        if (value.IsNull()) {
          text = String();
          break;
        }
        Int64 b = value.AsInt64();
        // Turns the group number of GetGroupValue back into its bounds: group 2 with a range of 10
        // reads 20-29.
        text = Format(cxPivotGridResText("%d-%d"), {b * groupIntervalRange_, (b + 1) * groupIntervalRange_ - 1});
        break;
      }
      case giCustom: DoGetGroupValueDisplayText(value, text); break;
      default: text = VarToStr(value); break;
    }
  } catch (const EVariantError&) {
    text = String();
  }
}

// The filter is tested against the group value, not the raw one, so a field grouped by month is
// filtered by month numbers. Fields in the data area never reject a record.
bool TcxPivotGridField::PassesFilter(int recordIndex) {
  if (area_ == faData || !filter_->IsActive()) return true;
  Variant v;
  GetGroupValue(recordIndex, v);
  return filter_->PassValue(v);
}

// The list is built on the first call and reused while uniqueValuesValid_ holds. The pointer
// returned is to the field's own member, so the caller must not delete it.
TcxPivotGridVariantList* TcxPivotGridField::GetUniqueValues() {
  if (!uniqueValuesValid_ && pivotGrid_) {
    uniqueValues_.Clear();
    int n = pivotGrid_->DataController()->GetRecordCount();
    // Each distinct value is added once, so the list never holds a copy per record.
    std::vector<Variant> values;
    values.reserve(std::size_t(n));
    for (int r = 0; r < n; ++r) {
      Variant v;
      GetGroupValue(r, v);
      values.push_back(std::move(v));
    }
    cxPivotGridSafeSort(values, cxPivotGridVariantLess);
    for (auto& v : values)
      if (uniqueValues_.Count() == 0 || CompareVariantValues(uniqueValues_.Values(uniqueValues_.Count() - 1), v) != 0)
        uniqueValues_.Add(v);
    // The values are already distinct here, but Add has reset sorted_. This call sets it again, so
    // later lookups need no sort.
    uniqueValues_.MakeUnique();
    uniqueValuesValid_ = true;
  }
  return &uniqueValues_;
}

// ---- cell texts ------------------------------------------------------------------------------------------

namespace {

// The order of the tests matters: percent wins over the type of the value. An empty result means
// that no format applies.
String DefaultFormat(const Variant& value, bool isPercent) {
  if (isPercent) return "0.00%";
  TVarType t = value.VarType();
  if (IsCurrencyOrBcdVarType(t)) return GlobalFormatController()->CurrencyDisplayFormat();
  if (t == varSingle || t == varDouble) return "0.00";
  if (VarIsOrdinal(value)) return "0";
  return String();
}

}  // namespace

void cxPivotGridFormatValue(const Variant& value, const String& displayFormat, bool isPercent, String& text) {
  String format = displayFormat.empty() ? DefaultFormat(value, isPercent) : displayFormat;
  // Text, dates and other values that are not numeric ignore the format.
  if (!IsNumericOrBcdVariant(value)) {
    text = VarToStr(value);
    return;
  }
  double x = value.AsDouble();
  try {
    text = format.empty() ? FloatToStr(x) : FormatFloat(format, x);
  } catch (const EConvertError&) {
    // A format the number formatting rejects: the value as with no format.
    String fallback = DefaultFormat(value, isPercent);
    text = fallback.empty() ? FloatToStr(x) : FormatFloat(fallback, x);
  }
}

void TcxPivotGridField::DoGetDisplayText(TcxPivotGridDataCellViewInfo* cell) {
  String format = cell->CustomTotal() ? cell->CustomTotal()->DisplayFormat() : GetDisplayFormat();
  // A custom total uses its own format and is never shown as a percentage, even if the field's
  // variation is svPercent.
  bool isPercent = !cell->CustomTotal() && summaryVariation_ == svPercent;
  String text;
  cxPivotGridFormatValue(cell->Value(), format, isPercent, text);
  if (OnGetDisplayText && !IsFreed() && pivotGrid_) {
    // The handler changes the text it is given; the cell shows the formatted text meanwhile.
    cell->DisplayText = text;
    pivotGrid_->RaiseEvent(OnGetDisplayText, this, cell, text);
  }
  cell->DisplayText = std::move(text);
}

}  // namespace korvan
