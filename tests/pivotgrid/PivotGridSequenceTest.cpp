// A sequence test of the pivot grid: random operations on an unbound grid (records inserted,
// appended, edited and deleted, a new distinct text and Null among the values, values written
// straight into the storage, data-changed rebuilds with nothing changed, fields moved among the
// four areas and within them, hidden and shown, sort orders, sorting by a summary, summary
// types, group intervals, field filters in both modes, totals and grand totals, custom totals,
// the "Data" header's place, expanding and collapsing), compared after every step with a small
// reference computed straight from the records by the rules of the grid: every field's area
// index, both trees (values, texts, order, expansion), the header leaves of the view and every
// cell, totals included (its value, type and text).
//
// Seeds and steps: tests/support/SequenceSeeds.h (`KORVAN_SEQUENCE_SEED`, `_COUNT`, `_STEPS`).
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "PivotGridFixture.h"
#include "data/cxVariants.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "tests/support/SequenceSeeds.h"

using namespace korvan;

using namespace pivot_fixture;

namespace {

// ---- the fields -----------------------------------------------------------------------------------

// The grid's fields in the grid's order (their item indexes): two integers, two floats, a text
// and a date.
enum TSeqField { kSeqInt, kSeqSmall, kSeqFloat, kSeqAmount, kSeqText, kSeqDate, kSeqFieldCount };
// The three arrays are read by TSeqField value, and Setup adds the grid's fields in this order, so
// the enum value also serves as the item index in SetValue. A new field needs an entry here, a
// place in Setup's areas and a pool in NewValue.
const char* const kSeqNames[kSeqFieldCount] = {"i", "q", "f", "a", "t", "d"};
const char* const kSeqCaptions[kSeqFieldCount] = {"I", "Q", "F", "A", "T", "D"};
const char* const kSeqTypes[kSeqFieldCount] = {"Integer", "Integer", "Float", "Float", "String", "DateTime"};
// Stands for "at the end" in the position code: ChangeFieldPosition does not adjust it for hidden
// fields and appends the object.
constexpr int kSeqMaxIndex = cxPivotGridMaxIndex;

using TSeqRecord = std::array<Variant, kSeqFieldCount>;

// Sums and extremes of these fields come back as int where they fit; those of the other fields
// come back as double.
bool SeqIsIntegerField(int k) { return k == kSeqInt || k == kSeqSmall; }

// What the reference knows of a field (the grid's defaults at creation).
struct TSeqFieldModel {
  TcxPivotGridFieldArea Area = faFilter;
  // -1 means no position yet. SetVisible gives such a field a place at the end of its area, and
  // Build numbers every field anew.
  int AreaIndex = -1;
  bool Visible = false;
  TcxDataSortOrder SortOrder = soNone;
  TcxPivotGridSummaryType SummaryType = stSum;
  TcxPivotGridGroupInterval Interval = giDefault;
  // The width of a giNumeric group and the divisor in GroupValue, so it must not be zero; Step
  // sets 1 to 3.
  int Range = 10;
  // Has no effect while FilterValues is empty, because Passes then skips the field.
  bool Include = false;
  std::vector<Variant> FilterValues;
  // Group values whose items start collapsed when Build creates them. The list belongs to the
  // field, not to an item, so equal values under different parents share one entry.
  std::vector<Variant> Collapsed;
  TcxPivotGridTotalsVisibility Totals = tvAutomatic;
  // Read while Totals is tvCustom; each entry then gives one total item, and an empty list gives
  // none.
  std::vector<TcxPivotGridSummaryType> CustomTotals;
  int SortBy = -1;  // the field of sorting by summary, -1 none
  TcxPivotGridSummaryType SortByType = stSum;
};

// A group item of the reference trees.
struct TSeqItem {
  int Field = -1;  // -1 for the root
  Variant Value;
  String Text;
  bool Expanded = true;
  // The order comes from the ascending list of passing records in Build, and SeqIntersect depends
  // on it.
  std::vector<int> Records;  // the records of the subtree, ascending
  std::vector<std::unique_ptr<TSeqItem>> Children;
  // Filled by OrderBySummaries just before it sorts, and left empty on items whose field does not
  // sort by a summary.
  Variant SortValue;
  // An item without children counts as not expanded here even though its Expanded flag is true;
  // the view and the saved list both go by this test.
  bool HasExpandedChildren() const { return !Children.empty() && Expanded; }
};

// A header item of the reference view: a group, a total or a data item.
struct TSeqViewItem {
  String Text;
  // Points into a tree of the model, so a view must not be used after the next Build, which frees
  // the old items.
  const TSeqItem* Group = nullptr;
  int DataField = -1;                 // a data item's field
  bool Total = false;
  int CustomType = -1;                // a custom total's summary type
  // The position among the leaves of the axis, given in the order of production; -1 for an item
  // that has something below it.
  int LeafIndex = -1;
  // Null for the root of the view, which is how the walks up from a leaf know where to stop.
  TSeqViewItem* Parent = nullptr;
  std::vector<std::unique_ptr<TSeqViewItem>> Children;
  // Children are held by pointer, so the address returned stays valid while more items are added
  // beside it.
  TSeqViewItem* Add() {
    Children.push_back(std::make_unique<TSeqViewItem>());
    Children.back()->Parent = this;
    return Children.back().get();
  }
};

// Read with the number of a summary type, so the order has to follow TcxPivotGridSummaryType.
const char* const kSeqTotalFormats[] = {"%s Count", "%s Sum", "%s Min", "%s Max", "%s Average",
                                        "%s StdDev", "%s StdDevP", "%s Var", "%s VarP", "%s Custom"};

// The value of a summary as a data cell shows it: an empty display format gives "0.00" for
// floating values and "0" for ordinal ones; other values show their text.
String SeqCellText(const Variant& v) {
  // A cell with no summary value shows nothing, not "0". A double 1.5 shows "1.50" and an integer
  // 3 shows "3".
  if (v.IsNull() || v.IsEmpty()) return String();
  if (v.VarType() == varDouble || v.VarType() == varSingle) return FormatFloat("0.00", v.AsDouble());
  if (VarIsOrdinal(v)) return FormatFloat("0", v.AsDouble());
  return VarToStr(v);
}

// ---- the reference --------------------------------------------------------------------------------

class TSeqModel {
 public:
  // The position in this vector is the grid's record index, so every insertion and deletion has to
  // be made at the same place on both sides.
  std::vector<TSeqRecord> Records;
  std::array<TSeqFieldModel, kSeqFieldCount> Fields;
  bool ColumnGrandTotals = true, RowGrandTotals = true, ColumnTotals = true, RowTotals = true;
  bool TotalsForSingleValues = false, GrandTotalsForSingleValues = false, TotalsNear = false;
  bool SummaryNullIgnore = false, AnsiSort = false, SaveExpanding = true;
  TcxPivotGridDataFieldArea DataHeaderArea = dfaNone;
  // -1 gives the header no place of its own; the data items then lie below all fields of their
  // axis.
  int DataHeaderIndex = -1;
  // As the last build left them.
  std::vector<int> RowFields, ColumnFields, DataFields;
  // The roots stay in place for the life of the model; Build replaces their children.
  TSeqItem RowRoot, ColumnRoot;

  // -- group values and filters

  Variant GroupValue(int k, int r) const {
    const Variant& raw = Records[std::size_t(r)][std::size_t(k)];
    const TSeqFieldModel& f = Fields[std::size_t(k)];
    // A data field groups nothing (only the first letters, which no field here uses).
    TcxPivotGridGroupInterval interval = f.Area == faData ? giDefault : f.Interval;
    switch (interval) {
      case giDateYear:
      case giDateQuarter: {
        if (raw.VarType() != varDate) return Null();  // no date: a conversion error
        Word y, m, d;
        DecodeDate(raw.AsDateTime(), y, m, d);
        // Whole-number division gives the quarter: May is (5 - 1) / 3 + 1 = 2.
        return interval == giDateYear ? Variant(int(y)) : Variant(int((m - 1) / 3 + 1));
      }
      case giNumeric: {
        // A value that is no number, Null included, falls into group 0 together with the small
        // numbers.
        if (!IsNumericOrBcdVariant(raw)) return Variant(0);
        // Rounding comes before the division: with a range of 2, 2.5 becomes 2 and lands in group
        // 1, while 3.75 becomes 4 and lands in group 2.
        double x = std::nearbyint(raw.AsDouble());  // ties to even
        // The floor keeps groups below zero as wide as the others: with a range of 3, -2.5 rounds
        // to -2 and goes to group -1, where truncation would put it in group 0.
        return Variant(int(std::floor(x / f.Range)));
      }
      default: return raw;
    }
  }
  String GroupText(int k, const Variant& v) const {
    const TSeqFieldModel& f = Fields[std::size_t(k)];
    switch (f.Interval) {
      case giDateQuarter: return v.IsNull() ? String() : Format("Qtr %d", {v.AsInteger()});
      case giNumeric: {
        if (v.IsNull()) return String();
        // The group number is turned back into its bounds: group -1 with a range of 3 gives
        // "-3--1", and group 0 with a range of 10 gives "0-9".
        Int64 b = v.AsInt64();
        return Format("%d-%d", {b * f.Range, (b + 1) * f.Range - 1});
      }
      default: return VarToStr(v);
    }
  }
  static bool ListHolds(const std::vector<Variant>& list, const Variant& v) {
    // Equality here is that of CompareVariantValues whatever AnsiSort says; the filters, the
    // collapsed lists and PresentValues share it.
    return std::any_of(list.begin(), list.end(), [&](const Variant& x) { return CompareVariantValues(x, v) == 0; });
  }
  bool Passes(int r) const {
    for (int k = 0; k < kSeqFieldCount; ++k) {
      const TSeqFieldModel& f = Fields[std::size_t(k)];
      // A field in the data area does not filter, but it keeps its values and filters again once
      // it is moved out.
      if (f.Area == faData || f.FilterValues.empty()) continue;
      // The record passes when being listed agrees with the mode. With the list {1}, including
      // mode keeps 1 and rejects 2, and excluding mode does the reverse. Every field has to agree.
      if (ListHolds(f.FilterValues, GroupValue(k, r)) != f.Include) return false;
    }
    return true;
  }
  int Compare(const Variant& a, const Variant& b) const {
    // Build uses this comparison both to find a value's group and to sort the groups, so AnsiSort
    // can affect which texts fall together as well as their order.
    if (a.IsString() && b.IsString() && AnsiSort) return AnsiCompareStr(VarToStr(a), VarToStr(b));
    return CompareVariantValues(a, b);
  }

  // -- summaries

  // The value of a summary type of a field over records, as a cell's summary forms it.
  Variant Summary(int k, const std::vector<int>& records, TcxPivotGridSummaryType type) const {
    // With an interval, extremes are kept as the raw values, and a value that is no number counts
    // as 0 in the sums instead of being set apart.
    const bool interval = Fields[std::size_t(k)].Interval != giDefault;
    long double sum = 0, squares = 0, minimum = LDBL_MAX, maximum = -LDBL_MAX;
    int count = 0, nonNumeric = 0;
    Variant minValue = Null(), maxValue = Null();
    bool first = true;
    for (int r : records) {
      Variant v = Records[std::size_t(r)][std::size_t(k)];  // a data field's group value is its value
      if (interval) {
        // The extremes are taken before the replacement by 0 below, so a text or Null can itself
        // be the minimum or maximum. The first flag is needed because Null, the starting value, is
        // also a possible value.
        if (first || CompareVariantValues(minValue, v) > 0) minValue = v;
        if (first || CompareVariantValues(maxValue, v) < 0) maxValue = v;
        first = false;
        if (!IsNumericOrBcdVariant(v)) v = 0;
      }
      if (interval || IsNumericOrBcdVariant(v)) {
        ++count;
        long double x = v.AsDouble();
        maximum = std::max(maximum, x);
        minimum = std::min(minimum, x);
        sum += x;
        squares += x * x;
      } else {
        // A value that is no number adds to the count but not to the sum. For 1, "a" and Null with
        // Nulls not ignored, count is 3 and nonNumeric is 2, so the sum is 1 and the average is
        // 1/3.
        ++nonNumeric;
        if (!(SummaryNullIgnore && v.IsNull())) ++count;
      }
    }
    // An empty set of records ends here, before any division by the count.
    if (count == 0) return Null();
    // The count is answered before the test for numbers, so a text field can be counted although
    // its sum is Null.
    if (type == stCount) return Variant(count);
    if (count <= nonNumeric || type == stCustom) return Null();
    auto main = [&](long double x) {
      if (!SeqIsIntegerField(k)) return Variant(double(x));
      // An integer result outside the 32-bit range is returned as a double, so the type of a
      // cell's value can depend on its size.
      if (x > 2147483647.0L || x < -2147483648.0L) return Variant(double(x));
      return Variant(int(x));
    };
    // The sum of squared deviations without a second pass: for 1 and 3 the sum is 4 and the
    // squares are 10, so ss = 10 - 16 / 2 = 2, which gives a VarP of 1 and a Var of 2.
    const long double n = count, ss = squares - sum * sum / n, varP = ss / n;
    switch (type) {
      case stSum: return main(sum);
      // With an interval the variant found above is returned as it stands, so a text or a date
      // keeps its type.
      case stMin: return interval ? minValue : main(minimum);
      case stMax: return interval ? maxValue : main(maximum);
      case stAverage: return Variant(double(sum / n));
      case stVarianceP: return Variant(double(varP));
      // Rounding can leave a tiny negative variance for equal values, and its square root would
      // not be a number; the clamp makes it 0.
      case stStdDevP: return Variant(double(std::sqrt(std::max(varP, 0.0L))));
      // The sample forms divide by n - 1, so a single value gives Null, while the P forms give 0
      // for it.
      case stVariance: return count > 1 ? Variant(double(ss / (n - 1))) : Null();
      case stStdDev: return count > 1 ? Variant(double(std::sqrt(std::max(ss / (n - 1), 0.0L)))) : Null();
      default: return Null();
    }
  }

  // -- positions

  // Renumbers an area with an object (a field, or -1 for the "Data" header) inserted at a
  // position counted in shown headers.
  void ChangeFieldPosition(int object, TcxPivotGridFieldArea area, int index) {
    // The area is laid out as a list without the object, the object is put in, and every entry is
    // renumbered from its place in the list. Hidden fields take part, so their order is kept for
    // when they are shown.
    struct TPosition {
      int AreaIndex, FieldIndex;
      bool Visible;
      int Object;
    };
    std::vector<TPosition> list;
    for (int k = 0; k < kSeqFieldCount; ++k)
      if (k != object && Fields[std::size_t(k)].Area == area)
        list.push_back({Fields[std::size_t(k)].AreaIndex, k, Fields[std::size_t(k)].Visible, k});
    // The header takes part as a shown entry unless it is the object being moved. Without an index
    // it goes to the end, and its large FieldIndex places it after a field with the same index.
    if (object != -1 && DataHeaderIn(area))
      list.push_back({DataHeaderIndex == -1 ? kSeqMaxIndex : DataHeaderIndex, kSeqMaxIndex, true, -1});
    // The indexes are compared as signed numbers here, so -1 comes first, whereas Build puts it
    // last.
    std::sort(list.begin(), list.end(), [](const TPosition& a, const TPosition& b) {
      return a.AreaIndex != b.AreaIndex ? a.AreaIndex < b.AreaIndex : a.FieldIndex < b.FieldIndex;
    });
    // The caller's index counts shown headers, so each hidden entry met before it moves it on by
    // one. With a hidden field followed by a shown one, index 1 becomes 2 and the object goes
    // after both.
    if (index != kSeqMaxIndex)
      for (int i = 0; i < int(list.size()) && i < index; ++i)
        if (!list[std::size_t(i)].Visible) ++index;
    index = std::max(0, index);
    TPosition self{0, 0, true, object};
    if (index >= int(list.size()))
      list.push_back(self);
    else
      list.insert(list.begin() + index, self);
    // The numbers become 0, 1, 2 and so on without gaps, the header taking one of them like a
    // field.
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].Object < 0)
        DataHeaderIndex = int(i);
      else
        Fields[std::size_t(list[i].Object)].AreaIndex = int(i);
    }
  }
  bool DataHeaderIn(TcxPivotGridFieldArea area) const {
    return (DataHeaderArea == dfaColumn && area == faColumn) || (DataHeaderArea == dfaRow && area == faRow);
  }
  // The field's setters; each answers whether the grid rebuilds.
  void SetAreaIndex(int k, int v) {
    v = std::max(-1, v);
    // An index of -1 takes the field's own position away and leaves its neighbours' numbers alone.
    if (v == -1)
      Fields[std::size_t(k)].AreaIndex = -1;
    else
      ChangeFieldPosition(k, Fields[std::size_t(k)].Area, v);
    // Placing a field forgets its collapsed values, even when it lands where it was, so the next
    // Build creates its items expanded.
    Fields[std::size_t(k)].Collapsed.clear();
  }
  bool SetArea(int k, TcxPivotGridFieldArea a) {
    if (Fields[std::size_t(k)].Area == a) return false;
    // The new area has to be stored first, because SetAreaIndex reads it to know which area to
    // renumber.
    Fields[std::size_t(k)].Area = a;
    SetAreaIndex(k, kSeqMaxIndex);
    return true;
  }
  bool SetVisible(int k, bool v) {
    if (Fields[std::size_t(k)].Visible == v) return false;
    Fields[std::size_t(k)].Visible = v;
    // The first showing places the field at the end of its area; later hiding and showing keep its
    // index.
    if (Fields[std::size_t(k)].AreaIndex == -1) SetAreaIndex(k, kSeqMaxIndex);
    return true;
  }
  void SetDataHeader(TcxPivotGridDataFieldArea area, int index) {
    DataHeaderArea = area;
    index = std::max(-1, index);
    // With an unchanged index the fields are not renumbered, even when the area has changed.
    if (index == DataHeaderIndex) return;
    DataHeaderIndex = index;
    // The area is already stored at this point. The header is the object here, so
    // ChangeFieldPosition leaves its old entry out and writes the new index into DataHeaderIndex.
    if (index != -1 && area != dfaNone) ChangeFieldPosition(-1, area == dfaRow ? faRow : faColumn, index);
  }

  // -- expanding

  void ExpandingChanged(TSeqItem* item) {
    // While saving is off the lists stay as they are, so a collapse made now is lost at the next
    // Build, which goes by the lists. The item must not be the root, which has no field.
    if (!SaveExpanding) return;
    std::vector<Variant>& list = Fields[std::size_t(item->Field)].Collapsed;
    auto at = std::find_if(list.begin(), list.end(), [&](const Variant& x) { return CompareVariantValues(x, item->Value) == 0; });
    if (item->HasExpandedChildren()) {
      // One change speaks for all items of the field with this value: expanding one of two "a"
      // items removes the entry, and after a rebuild both are expanded.
      if (at != list.end()) list.erase(at);
    } else if (at == list.end()) {
      list.push_back(item->Value);
    }
  }
  void SetExpanded(TSeqItem* item, bool v) {
    // Setting the state an item already has leaves the saved list untouched.
    if (item->Expanded == v) return;
    item->Expanded = v;
    ExpandingChanged(item);
  }
  void SetExpandedForField(TSeqItem* item, int k, bool v) {
    if (item->Field == k && !item->Children.empty()) {
      SetExpanded(item, v);
      // Needed as well as the call above, which records changes of state only. An item collapsed
      // while saving was off gets its value into the list here, although it is already collapsed.
      ExpandingChanged(item);
      return;
    }
    // The walk goes on only above the field's items: a field occurs once on a path, so there is
    // nothing to find below them.
    for (auto& c : item->Children) SetExpandedForField(c.get(), k, v);
  }

  // -- the build

  void Build() {
    // The fields by area and area index (-1 last), each numbered in its area, the shown ones listed.
    std::vector<int> order(kSeqFieldCount);
    for (int k = 0; k < kSeqFieldCount; ++k) order[std::size_t(k)] = k;
    // Area first, then area index, then field index, which makes the order complete and repeatable
    // even when two fields have the same index.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const TSeqFieldModel &x = Fields[std::size_t(a)], &y = Fields[std::size_t(b)];
      if (x.Area != y.Area) return x.Area < y.Area;
      // As an unsigned number -1 is the largest value, so fields without a position come after the
      // placed ones.
      unsigned ix = unsigned(x.AreaIndex), iy = unsigned(y.AreaIndex);
      return ix != iy ? ix < iy : a < b;
    });
    RowFields.clear();
    ColumnFields.clear();
    DataFields.clear();
    // One counter for each area, read with the area's enum value.
    int counters[4] = {0, 0, 0, 0};
    for (int k : order) {
      TSeqFieldModel& f = Fields[std::size_t(k)];
      // Hidden fields are numbered too; they are left out only of the lists that shape the trees
      // and the data.
      f.AreaIndex = counters[f.Area]++;
      if (!f.Visible) continue;
      if (f.Area == faRow) RowFields.push_back(k);
      if (f.Area == faColumn) ColumnFields.push_back(k);
      if (f.Area == faData) DataFields.push_back(k);
    }
    // With two or more data fields the header takes an index of its own, so the fields from there
    // on move up by one: 0, 1, 2 with the header at 1 become 0, 2, 3. The lists above are already
    // made, so the grouping order does not change.
    if (DataFields.size() >= 2 && DataHeaderArea != dfaNone && DataHeaderIndex >= 0)
      for (auto& f : Fields)
        if (f.Area == (DataHeaderArea == dfaRow ? faRow : faColumn) && f.AreaIndex >= DataHeaderIndex) ++f.AreaIndex;
    std::vector<int> passing;
    for (int r = 0; r < int(Records.size()); ++r)
      if (Passes(r)) passing.push_back(r);
    for (auto [root, fields] : {std::pair{&RowRoot, &RowFields}, {&ColumnRoot, &ColumnFields}}) {
      // Every item below the root is destroyed, so pointers to items or view items must not be
      // kept across a Build.
      root->Children.clear();
      // The root holds the passing records even when it gets no children, because the cells of a
      // lone grand total are computed from them.
      root->Records = passing;
      if (Records.empty() || DataFields.empty() || fields->empty()) continue;
      for (int r : passing) {
        // Each record walks down from the root, one level for each field of the axis, and is added
        // to every item it passes, so an item's records cover its whole subtree.
        TSeqItem* item = root;
        for (int k : *fields) {
          Variant v = GroupValue(k, r);
          TSeqItem* child = nullptr;
          for (auto& c : item->Children)
            if (Compare(c->Value, v) == 0) child = c.get();
          if (!child) {
            // The search ran over this parent's children alone, so the same value under another
            // parent gets an item of its own.
            item->Children.push_back(std::make_unique<TSeqItem>());
            child = item->Children.back().get();
            child->Field = k;
            // The first record of a group supplies its value and text; later ones only have to
            // compare equal.
            child->Value = v;
            child->Text = GroupText(k, v);
            // The expansion state is read when the item is created. This is how a state survives a
            // rebuild, and why one that was not saved is lost.
            child->Expanded = !ListHolds(Fields[std::size_t(k)].Collapsed, v);
          }
          child->Records.push_back(r);
          item = child;
        }
      }
      // Sorted by value once the tree is complete; the summary order further down relies on this
      // as its order for ties.
      SortByValues(root);
    }
    OrderBySummaries(&RowRoot, RowFields);
    OrderBySummaries(&ColumnRoot, ColumnFields);
  }
  void SortByValues(TSeqItem* item) {
    if (item->Children.empty()) return;
    // The children of one item share a field, so the first one tells the sort order. A field with
    // soNone is sorted ascending too.
    const bool descending = Fields[std::size_t(item->Children[0]->Field)].SortOrder == soDescending;
    std::sort(item->Children.begin(), item->Children.end(), [&](const auto& a, const auto& b) {
      int c = Compare(a->Value, b->Value);
      return descending ? c > 0 : c < 0;
    });
    for (auto& c : item->Children) SortByValues(c.get());
  }
  bool SortsBySummary(int k) const {
    int s = Fields[std::size_t(k)].SortBy;
    // The setting has effect only while the other field is in the data area, shown or hidden.
    // Moving it elsewhere suspends the sorting without clearing it.
    return s >= 0 && Fields[std::size_t(s)].Area == faData;
  }
  // Children whose field sorts by a summary are ordered by their grand total of it (a stable
  // order: equal summaries keep the order of their values).
  void OrderBySummaries(TSeqItem* item, const std::vector<int>& fields) {
    if (std::none_of(fields.begin(), fields.end(), [&](int k) { return SortsBySummary(k); })) return;
    if (!item->Children.empty() && SortsBySummary(item->Children[0]->Field)) {
      const TSeqFieldModel& f = Fields[std::size_t(item->Children[0]->Field)];
      // The sort value covers all records of the child, whatever the other axis shows, and is
      // computed before the sort so that the comparison just reads it.
      for (auto& c : item->Children) c->SortValue = Summary(f.SortBy, c->Records, f.SortByType);
      std::stable_sort(item->Children.begin(), item->Children.end(), [&](const auto& a, const auto& b) {
        int c = CompareVariantValues(a->SortValue, b->SortValue);
        // Descending negates the comparison instead of reversing the result, so items with equal
        // summaries still keep their order by value.
        return (f.SortOrder == soDescending ? -c : c) < 0;
      });
    }
    // The levels are handled one by one, since a field deeper in the tree may sort by a summary
    // when its parent does not.
    for (auto& c : item->Children) OrderBySummaries(c.get(), fields);
  }

  // -- the view

  // The header items of one axis, produced from its tree with its totals and data items.
  class TProducer {
   public:
    // The data items go on one axis only: on the rows for dfaRow, on the columns for the two other
    // settings. With fewer than two data fields there are none, and data_ stays empty.
    TProducer(const TSeqModel& m, bool rows) : m_(m) {
      grandTotals_ = rows ? m.RowGrandTotals : m.ColumnGrandTotals;
      totals_ = rows ? m.RowTotals : m.ColumnTotals;
      const bool dataHere = m.DataFields.size() >= 2 && (m.DataHeaderArea == dfaRow) == rows;
      if (dataHere) {
        data_ = m.DataFields;
        const std::size_t levels = (rows ? m.RowFields : m.ColumnFields).size();
        dataLevel_ = int(levels);
        // Level 0 lies directly below the root. With two row fields and the header at 1, the data
        // items come between the first and the second field; a larger index is cut to 2, below
        // both.
        if (m.DataHeaderArea != dfaNone && m.DataHeaderIndex >= 0) dataLevel_ = std::min(dataLevel_, m.DataHeaderIndex);
      }
    }
    void Produce(const TSeqItem* root, TSeqViewItem* viewRoot) {
      AddItem(root, -1, viewRoot);
      RemoveEmpty(viewRoot);
    }

   private:
    void AddItem(const TSeqItem* g, int level, TSeqViewItem* parent) {
      // Leaves are numbered as they are produced, so producing the totals before or after their
      // group is all that TotalsNear needs.
      if (m_.TotalsNear) AddTotals(g, level, parent);
      ProduceItem(g, level, parent);
      if (!m_.TotalsNear) AddTotals(g, level, parent);
    }
    void ProduceItem(const TSeqItem* g, int level, TSeqViewItem* parent) {
      // A root without children gives nothing here; AddTotals produces its single grand total
      // instead.
      if (level < 0 && g->Children.empty()) return;
      TSeqViewItem* v = parent;
      if (level >= 0) {
        v = parent->Add();
        v->Group = g;
        v->Text = g->Text;
      }
      if (g->HasExpandedChildren()) {
        // When data items are put in at this level they take over the group's children, so the
        // children must not be added a second time.
        if (InsertDataItems(g, level + 1, v)) return;
        for (auto& c : g->Children) AddItem(c.get(), level + 1, v);
      } else if (!InsertDataItems(g, level + 1, v)) {
        // Nothing below and no data items: the group is a leaf itself.
        v->LeafIndex = count_++;
      }
    }
    // Answers whether data items were added at this level; on false the caller goes on as if the
    // axis had none here.
    bool InsertDataItems(const TSeqItem* g, int level, TSeqViewItem* v) {
      if (data_.empty()) return false;
      const bool collapsed = !g->Children.empty() && !g->HasExpandedChildren();
      // A collapsed item hides the levels down to the data level, so its data items come straight
      // below it. With the data level at 2, an item collapsed at level 0 gets them at level 1.
      if (level != dataLevel_ && !(collapsed && level < dataLevel_)) return false;
      for (int k : data_) {
        TSeqViewItem* w = v->Add();
        w->Group = g;
        w->DataField = k;
        w->Text = kSeqCaptions[k];
        // Under a total or a group with nothing open the data item is a leaf; otherwise the
        // group's children are repeated under each data item. The data item uses up a level, so
        // the children start one deeper and do not meet the data level again.
        if (!g->HasExpandedChildren() || v->Total)
          w->LeafIndex = count_++;
        else
          for (auto& c : g->Children) AddItem(c.get(), level + 1, w);
      }
      return true;
    }
    void AddTotals(const TSeqItem* g, int level, TSeqViewItem* parent) {
      const bool root = level < 0;
      // A root without children shows its grand total whatever the options say, so the axis still
      // has a leaf.
      bool show = root && g->Children.empty();
      if (!show) {
        const bool flag = root ? grandTotals_ : totals_;
        const bool single = root ? m_.GrandTotalsForSingleValues : m_.TotalsForSingleValues;
        // A total of a single child would repeat it, so it needs the option for single values. A
        // collapsed group has no total, as its own leaf already shows one.
        show = flag && g->HasExpandedChildren() && (single || g->Children.size() > 1);
      }
      if (!show) return;
      const TSeqFieldModel* f = root ? nullptr : &m_.Fields[std::size_t(g->Field)];
      // The root has one total; a group has one, one for each custom type, or none, as its field's
      // visibility says.
      const int n = root ? 1 : f->Totals == tvAutomatic ? 1 : f->Totals == tvCustom ? int(f->CustomTotals.size()) : 0;
      for (int i = 0; i < n; ++i) {
        TSeqViewItem* t = parent->Add();
        t->Group = g;
        t->Total = true;
        if (root) {
          t->Text = "Grand Total";
        } else if (f->Totals == tvCustom) {
          t->CustomType = f->CustomTotals[std::size_t(i)];
          // With the group text "a" and stCount this gives "a Count", and an automatic total gives
          // "a Total".
          t->Text = Format(kSeqTotalFormats[t->CustomType], {g->Text});
        } else {
          t->Text = Format("%s Total", {g->Text});
        }
        // At or below the data level the total already lies under a data item and is a leaf. Above
        // it, the total gets one data item for each data field.
        if (data_.empty() || level >= dataLevel_)
          t->LeafIndex = count_++;
        else
          InsertDataItems(g, dataLevel_, t);
      }
    }
    // Goes bottom up, so a parent whose last child is removed goes as well. Running backwards
    // keeps the positions still to be visited valid after an erase.
    static void RemoveEmpty(TSeqViewItem* v) {
      for (std::size_t i = v->Children.size(); i-- > 0;) {
        RemoveEmpty(v->Children[i].get());
        if (v->Children[i]->Children.empty() && v->Children[i]->LeafIndex < 0) v->Children.erase(v->Children.begin() + std::ptrdiff_t(i));
      }
    }
    const TSeqModel& m_;
    bool grandTotals_ = true, totals_ = true;
    std::vector<int> data_;
    int dataLevel_ = kSeqMaxIndex;
    // The next leaf index. It is not reset, so a producer serves one Produce call.
    int count_ = 0;
  };

  // The leaves of an axis by leaf index.
  static void Leaves(TSeqViewItem* v, std::vector<const TSeqViewItem*>& out) {
    // Items are stored by their leaf index and not by the order of the walk, since that index is
    // what the grid's row and column items are matched by.
    if (v->LeafIndex >= 0) {
      if (out.size() <= std::size_t(v->LeafIndex)) out.resize(std::size_t(v->LeafIndex) + 1);
      out[std::size_t(v->LeafIndex)] = v;
    }
    for (auto& c : v->Children) Leaves(c.get(), out);
  }
};

// The texts of a header item of the reference and its parents (not the root), joined with "/"
// as the fixture's Leaves joins the grid's.
String SeqModelPath(const TSeqViewItem* item) {
  String s;
  // Built from the leaf upwards by putting each text in front: a data item "A" below the group "1"
  // gives "1/A".
  for (; item && item->Parent; item = item->Parent) s = item->Text + (s.empty() ? "" : "/") + s;
  return s;
}

// A tree as text: each item's text, "-" when collapsed, its children in parentheses.
String SeqDump(TcxPivotGridGroupItem* item) {
  String s;
  for (int i = 0; i < item->ItemCount(); ++i) {
    TcxPivotGridGroupItem* c = item->Items(i);
    // A collapsed item still shows its children in the dump, so differences hidden from the view
    // are found too, as in "1-(a,b),2".
    s += (i ? "," : "") + c->GetDisplayText() + (c->Expanded() ? "" : "-");
    if (c->ItemCount() > 0) s += "(" + SeqDump(c) + ")";
  }
  return s;
}

// Must write the same form as the overload above, since Compare sets the two texts side by side.
String SeqDump(const TSeqItem* item) {
  String s;
  for (std::size_t i = 0; i < item->Children.size(); ++i) {
    const TSeqItem* c = item->Children[i].get();
    s += (i ? "," : "") + c->Text + (c->Expanded ? "" : "-");
    if (!c->Children.empty()) s += "(" + SeqDump(c) + ")";
  }
  return s;
}

std::vector<int> SeqIntersect(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> out;
  // Both lists must be ascending, which the record lists of the trees are.
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

String SeqVariantText(const Variant& v) {
  // The type number tells an integer 1 from a double 1 in a message, where both would read "1".
  return v.IsNull() ? String("Null") : VarToStr(v) + " (type " + IntToStr(int(v.VarType())) + ")";
}

// ---- the run --------------------------------------------------------------------------------------

class TSeqRun {
 public:
  // The seed fixes the records and every operation. The distributions of the standard library
  // differ between implementations, so a seed is repeatable with the same one.
  explicit TSeqRun(unsigned seed) : rng_(seed) {}

  // Runs the steps; false (with a failure reported) at the first difference.
  bool Run(unsigned seed, int steps) {
    seed_ = seed;
    try {
      Setup();
      // The state after the setup is compared as step 0, before any operation.
      if (!Compare(0)) return false;
      for (int step = 1; step <= steps; ++step) {
        Step();
        if (!Compare(step)) return false;
      }
    } catch (const std::exception& e) {
      // Step -1 marks an exception; the last operation in the log tells how far the run came.
      Fail(-1, String("an exception: ") + e.what());
      return false;
    }
    return true;
  }

 private:
  // Gives 0 to n - 1, so n must be at least 1; callers check for an empty list first.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(int percent) { return Pick(100) < percent; }
  TcxCustomDataController* Controller() { return p_.grid->DataController(); }

  // A value for a field: from a small pool, Null now and then, a new distinct text.
  Variant NewValue(int k) {
    if (Chance(12)) return Null();
    switch (k) {
      case kSeqInt: return Variant(Pick(10) - 3);
      case kSeqSmall: return Variant(Pick(3));
      case kSeqFloat: {
        // The values are multiples of 0.25, as are those of the amount field, so their sums are
        // exact in binary and Compare can ask for equal doubles. The halves test the rounding to
        // even, and the negative ones the floor.
        static const double pool[] = {-0.0, 0.0, 0.5, 1.5, 2.5, -1.25, 3.75, 10.0, -2.5};
        return Variant(pool[Pick(9)]);
      }
      case kSeqAmount: return Variant(0.25 * (Pick(49) - 8));
      case kSeqText: {
        // The counter makes a text no earlier record had: "n1", "n2" and so on.
        if (Chance(10)) return Variant(String("n") + IntToStr(++texts_));
        static const char* const pool[] = {"a", "b", "c", "d"};
        return Variant(String(pool[Pick(4)]));
      }
      default: {
        const int k2 = Pick(8);
        // One number from 0 to 7 fixes the whole date, so dates repeat and form groups. For 4 it
        // is 1 September 2024 at noon; the day stays within 28, so it exists in every month.
        TDateTime day = EncodeDate(Word(2023 + k2 % 3), Word(1 + (k2 * 5) % 12), Word(1 + (k2 * 7) % 28));
        return VarFromDateTime(day + (k2 % 4 == 0 ? 0.5 : 0.0));
      }
    }
  }
  TSeqRecord NewRecord() {
    TSeqRecord r;
    for (int k = 0; k < kSeqFieldCount; ++k) r[std::size_t(k)] = NewValue(k);
    return r;
  }
  void WriteRecord(int r, const TSeqRecord& values) {
    for (int k = 0; k < kSeqFieldCount; ++k) Controller()->SetValue(r, k, values[std::size_t(k)]);
  }
  // Runs `f` in the grid's update bracket (one build at its end).
  template <class F>
  void Bracket(F&& f) {
    p_.grid->BeginUpdate();
    // The update is ended on an exception as well, so the grid is not left locked.
    Finally end{[&] { p_.grid->EndUpdate(); }};
    f();
  }
  void Log(const String& s) { log_.push_back(s); }

  void Setup() {
    // From 0 to 13 records, so some runs start with an empty grid.
    const int n = Pick(14);
    Bracket([&] {
      for (int k = 0; k < kSeqFieldCount; ++k) {
        // The order of these calls gives the fields their item indexes, which the record writes
        // use as TSeqField values.
        fields_[std::size_t(k)] = p_.Add(kSeqNames[k], kSeqTypes[k]);
        fields_[std::size_t(k)]->SetCaption(kSeqCaptions[k]);
      }
      // Custom totals of two fields, used while their totals are custom.
      for (auto [k, types] : {std::pair{kSeqInt, std::vector{stSum, stMax}}, {kSeqText, std::vector{stCount}}}) {
        for (auto t : types) fields_[std::size_t(k)]->CustomTotals()->Add()->SetSummaryType(t);
        m_.Fields[std::size_t(k)].CustomTotals = types;
      }
      // Each field placed as soon as it exists: shown (at the end of the filter area), then moved.
      const TcxPivotGridFieldArea areas[kSeqFieldCount] = {faRow, faFilter, faColumn, faData, faRow, faFilter};
      for (int k = 0; k < kSeqFieldCount; ++k) {
        // The grid and the reference get the same calls in the same order, because each placing
        // renumbers the fields already in the area.
        fields_[std::size_t(k)]->SetVisible(true);
        m_.SetVisible(k, true);
        fields_[std::size_t(k)]->SetArea(areas[k]);
        m_.SetArea(k, areas[k]);
      }
      Controller()->SetRecordCount(n);
      for (int r = 0; r < n; ++r) {
        m_.Records.push_back(NewRecord());
        WriteRecord(r, m_.Records.back());
      }
    });
    // The reference builds once after the bracket, as the grid does at its end.
    m_.Build();
    Log("set up with " + IntToStr(n) + " records");
  }

  // A random item with children of a tree (the path of child positions), empty when none.
  std::vector<int> PickParentItem(const TSeqItem* root) {
    std::vector<std::vector<int>> paths;
    std::function<void(const TSeqItem*, std::vector<int>&)> walk = [&](const TSeqItem* item, std::vector<int>& path) {
      for (std::size_t i = 0; i < item->Children.size(); ++i) {
        path.push_back(int(i));
        // Only items with children are offered, since expanding means nothing for the others. The
        // path holds positions, which lead to the same item in the grid because Compare has found
        // the trees equal.
        if (!item->Children[i]->Children.empty()) paths.push_back(path);
        walk(item->Children[i].get(), path);
        path.pop_back();
      }
    };
    std::vector<int> path;
    walk(root, path);
    return paths.empty() ? std::vector<int>() : paths[std::size_t(Pick(int(paths.size())))];
  }

  // Group values of a field that its records have now, and one that none has.
  std::vector<Variant> PresentValues(int k) {
    std::vector<Variant> out;
    for (int r = 0; r < int(m_.Records.size()); ++r) {
      // These are group values, so a date field grouped by year is filtered by years.
      Variant v = m_.GroupValue(k, r);
      if (!TSeqModel::ListHolds(out, v)) out.push_back(v);
    }
    return out;
  }
  static Variant AbsentValue(int k) {
    switch (k) {
      case kSeqText: return Variant(String("zz"));
      case kSeqDate: return VarFromDateTime(EncodeDate(1990, 1, 1));
      // Outside the pools of the numeric fields, as "zz" and 1990 are outside those of the text
      // and date fields.
      default: return Variant(999);
    }
  }

  void Step() {
    const int k = Pick(kSeqFieldCount);
    TcxPivotGridField* f = fields_[std::size_t(k)];
    TSeqFieldModel& mf = m_.Fields[std::size_t(k)];
    const String name = kSeqNames[k];
    // Tells whether the grid builds anew for this operation. It has to be exact: a build restores
    // the expansion from the saved lists, so one too many would expand items that were collapsed
    // while saving was off.
    bool rebuild = true;
    // The numbers with two case labels come up twice as often. The default branch takes 19, the
    // one number without a label.
    switch (Pick(23)) {
      case 0:
      case 1: {  // an edited value (now and then the value it had)
        // An operation that cannot be done now is replaced by drawing again, so every step does
        // something.
        if (m_.Records.empty()) return Step();
        const int r = Pick(int(m_.Records.size()));
        Variant& old = m_.Records[std::size_t(r)][std::size_t(k)];
        const Variant v = Chance(10) ? old : NewValue(k);
        // Logged before the grid is called, so an exception still shows this operation as the last
        // one.
        Log("edit record " + IntToStr(r) + " field " + name + " to " + SeqVariantText(v));
        old = v;
        Controller()->SetValue(r, k, v);
        break;
      }
      case 20: {  // several values edited at once
        if (m_.Records.empty()) return Step();
        String what = "edit at once:";
        Bracket([&] {
          // One to three edits with a single build. Two may hit the same value; both sides apply
          // them in the same order, so the last one stays.
          for (int i = 1 + Pick(3); i > 0; --i) {
            const int r = Pick(int(m_.Records.size())), field = Pick(kSeqFieldCount);
            const Variant v = NewValue(field);
            what += " record " + IntToStr(r) + " field " + kSeqNames[field] + " to " + SeqVariantText(v) + ";";
            m_.Records[std::size_t(r)][std::size_t(field)] = v;
            Controller()->SetValue(r, field, v);
          }
        });
        Log(what);
        break;
      }
      case 22: {  // a value written straight into the storage and the data controller told afterwards
        if (m_.Records.empty()) return Step();
        const int r = Pick(int(m_.Records.size()));
        const Variant v = NewValue(k);
        // Now and then another value set the usual way after it, before the build.
        const int r2 = Pick(int(m_.Records.size())), k2 = Pick(kSeqFieldCount);
        const Variant v2 = NewValue(k2);
        const bool also = Chance(50);
        Log("write record " + IntToStr(r) + " field " + name + " into the storage to " + SeqVariantText(v) +
            (also ? ", then set record " + IntToStr(r2) + " field " + kSeqNames[k2] + " to " + SeqVariantText(v2) : String()));
        Bracket([&] {
          m_.Records[std::size_t(r)][std::size_t(k)] = v;
          // The storage is written first and the controller told second, with the field and record
          // that changed.
          Controller()->Storage()->SetRecordValue(r, Controller()->FieldOfItem(k)->ValueDef(), v);
          Controller()->DataChanged(dckValue, k, r);
          if (also) {
            m_.Records[std::size_t(r2)][std::size_t(k2)] = v2;
            Controller()->SetValue(r2, k2, v2);
          }
        });
        break;
      }
      case 21: {  // the data controller reports a change of every record, with nothing changed
        Log("the data controller reports every record changed, nothing changed");
        Controller()->DataChanged(dckAll, -1, -1);
        break;
      }
      case 2: {  // a record inserted or appended
        // Half of the draws append; the other half may also pick the position after the last
        // record, which is an append as well.
        const int r = Chance(50) ? int(m_.Records.size()) : Pick(int(m_.Records.size()) + 1);
        TSeqRecord values = NewRecord();
        Log("insert a record at " + IntToStr(r));
        Bracket([&] {
          const int at = r == int(m_.Records.size()) ? Controller()->AppendRecord() : Controller()->InsertRecord(r);
          WriteRecord(at, values);
        });
        // The model's records grow after the bracket, because the choice between append and insert
        // inside it reads their old number.
        m_.Records.insert(m_.Records.begin() + r, values);
        break;
      }
      case 3: {  // a record deleted
        if (m_.Records.empty()) return Step();
        const int r = Pick(int(m_.Records.size()));
        Log("delete record " + IntToStr(r));
        Controller()->DeleteRecord(r);
        m_.Records.erase(m_.Records.begin() + r);
        break;
      }
      case 4: {  // a data change with nothing changed
        Log("data changed, nothing changed");
        p_.grid->DataChanged();
        break;
      }
      case 5:
      case 6: {  // a field moved to an area and an index
        const auto area = TcxPivotGridFieldArea(Pick(4));
        const int index = Chance(15) ? kSeqMaxIndex : Pick(5);
        Log("move " + name + " to area " + IntToStr(int(area)) + " index " + IntToStr(index));
        Bracket([&] {
          f->SetArea(area);
          f->SetAreaIndex(index);
        });
        // The two setters run in the grid's order. The second one places the field and clears its
        // collapsed values even when the area stays the same.
        m_.SetArea(k, area);
        m_.SetAreaIndex(k, index);
        break;
      }
      case 7: {  // hidden or shown
        Log(String(mf.Visible ? "hide " : "show ") + name);
        f->SetVisible(!mf.Visible);
        // Here mf is the model's own field, so the grid has to be called before this line flips
        // the flag both calls read.
        m_.SetVisible(k, !mf.Visible);
        break;
      }
      case 8: {  // a sort order
        const auto order = TcxDataSortOrder(Pick(3));
        Log("sort order of " + name + ": " + IntToStr(int(order)));
        f->SetSortOrder(order);
        // Compared before the new value is stored; setting the same order again causes no build.
        rebuild = mf.SortOrder != order;
        mf.SortOrder = order;
        break;
      }
      case 9: {  // a summary type
        const auto type = TcxPivotGridSummaryType(Pick(10));
        Log("summary type of " + name + ": " + IntToStr(int(type)));
        f->SetSummaryType(type);
        rebuild = mf.SummaryType != type;
        mf.SummaryType = type;
        break;
      }
      case 10:
      case 11: {  // a filter
        std::vector<Variant> present = PresentValues(k), values;
        const int how = Pick(4);
        if (how == 0) {
          values.push_back(AbsentValue(k));  // a value no record has
        } else if (how == 1) {
          values = present;  // every value
        } else {
          for (const Variant& v : present)
            if (Chance(40)) values.push_back(v);
          // Null may be listed twice or be a value no record has; neither changes which records
          // pass.
          if (Chance(30)) values.push_back(Null());
        }
        const bool include = Chance(50);
        Log("filter " + name + (include ? " including " : " excluding ") + IntToStr(int(values.size())) + " values");
        Bracket([&] {
          f->Filter()->Clear();
          f->Filter()->SetIncludeMode(include);
          for (const Variant& v : values) f->Filter()->Values()->Add(v);
        });
        mf.Include = include;
        mf.FilterValues = values;
        break;
      }
      case 12: {  // a filter cleared
        Log("filter of " + name + " cleared");
        f->Filter()->Clear();
        mf.FilterValues.clear();
        break;
      }
      case 13:
      case 14: {  // an item expanded or collapsed
        const bool rows = Chance(50);
        std::vector<int> path = PickParentItem(rows ? &m_.RowRoot : &m_.ColumnRoot);
        if (path.empty()) return Step();
        TSeqItem* item = rows ? &m_.RowRoot : &m_.ColumnRoot;
        TcxPivotGridGroupItem* gridItem =
            rows ? static_cast<TcxPivotGridGroupItem*>(p_.grid->DataBuilder()->RowRoot()) : p_.grid->DataBuilder()->ColumnRoot();
        for (int i : path) {
          item = item->Children[std::size_t(i)].get();
          gridItem = gridItem->Items(i);
        }
        Log(String(item->Expanded ? "collapse " : "expand ") + (rows ? "row " : "column ") + item->Text);
        gridItem->SetExpanded(!item->Expanded);
        m_.SetExpanded(item, !item->Expanded);
        // Expanding changes the view but not the trees, so the reference keeps its items with
        // their new state.
        rebuild = false;
        break;
      }
      case 15: {  // every item of a field expanded or collapsed
        const bool rows = Chance(50), expanded = Chance(50);
        Log(String(expanded ? "expand " : "collapse ") + "every " + (rows ? "row " : "column ") + "item of " + name);
        TcxPivotGridGroupItem* root =
            rows ? static_cast<TcxPivotGridGroupItem*>(p_.grid->DataBuilder()->RowRoot()) : p_.grid->DataBuilder()->ColumnRoot();
        root->SetExpandedForField(f, expanded);
        // Nothing happens when the field is not on the chosen axis, since no item then belongs to
        // it.
        m_.SetExpandedForField(rows ? &m_.RowRoot : &m_.ColumnRoot, k, expanded);
        rebuild = false;
        break;
      }
      case 16: {  // the totals
        TcxPivotGridOptionsView* o = p_.grid->OptionsView();
        const int which = Pick(10);
        Log("totals option " + IntToStr(which));
        switch (which) {
          // The assignment inside the call flips the model's option and hands the new value to the
          // grid, which keeps the two equal.
          case 0: o->SetColumnGrandTotals(m_.ColumnGrandTotals = !m_.ColumnGrandTotals); break;
          case 1: o->SetRowGrandTotals(m_.RowGrandTotals = !m_.RowGrandTotals); break;
          case 2: o->SetColumnTotals(m_.ColumnTotals = !m_.ColumnTotals); break;
          case 3: o->SetRowTotals(m_.RowTotals = !m_.RowTotals); break;
          case 4: o->SetTotalsForSingleValues(m_.TotalsForSingleValues = !m_.TotalsForSingleValues); break;
          case 5: o->SetGrandTotalsForSingleValues(m_.GrandTotalsForSingleValues = !m_.GrandTotalsForSingleValues); break;
          case 6: o->SetTotalsLocation((m_.TotalsNear = !m_.TotalsNear) ? tlNear : tlFar); break;
          default: {
            const auto v = TcxPivotGridTotalsVisibility(Pick(3));
            Log("totals of " + name + ": " + IntToStr(int(v)));
            f->SetTotalsVisibility(v);
            rebuild = mf.Totals != v;
            mf.Totals = v;
            break;
          }
        }
        break;
      }
      case 17: {  // the data options, a group interval
        const int which = Pick(4);
        if (which == 0) {
          Log("Nulls ignored: " + IntToStr(!m_.SummaryNullIgnore));
          p_.grid->OptionsData()->SetSummaryNullIgnore(m_.SummaryNullIgnore = !m_.SummaryNullIgnore);
        } else if (which == 1) {
          Log("locale order: " + IntToStr(!m_.AnsiSort));
          p_.grid->OptionsData()->SetAnsiSort(m_.AnsiSort = !m_.AnsiSort);
        } else if (which == 2) {
          // A plain switch: no change run.
          Log("saved expanding: " + IntToStr(!m_.SaveExpanding));
          p_.grid->OptionsData()->SetSaveExpanding(m_.SaveExpanding = !m_.SaveExpanding);
          rebuild = false;
        } else {
          const int field = Chance(50) ? kSeqDate : kSeqFloat;
          static const TcxPivotGridGroupInterval dates[] = {giDefault, giDateYear, giDateQuarter};
          const TcxPivotGridGroupInterval interval = field == kSeqDate ? dates[Pick(3)] : Chance(50) ? giDefault : giNumeric;
          const int range = 1 + Pick(3);
          Log(String("interval of ") + kSeqNames[field] + ": " + IntToStr(int(interval)) + ", range " + IntToStr(range));
          TSeqFieldModel& g = m_.Fields[std::size_t(field)];
          // Either of the two settings is enough for a build, even a new range while no interval
          // uses it.
          rebuild = g.Interval != interval || g.Range != range;
          Bracket([&] {
            fields_[std::size_t(field)]->SetGroupInterval(interval);
            fields_[std::size_t(field)]->SetGroupIntervalRange(range);
          });
          g.Interval = interval;
          g.Range = range;
        }
        break;
      }
      case 18: {  // sorting by a summary
        const int by = Chance(25) ? -1 : Pick(kSeqFieldCount);
        const auto type = TcxPivotGridSummaryType(Pick(5));
        Log("sort " + name + " by the " + IntToStr(int(type)) + " summary of " + (by < 0 ? String("none") : String(kSeqNames[by])));
        // The field chosen may lie in any area or be the sorted field itself; the settings are
        // stored all the same and take effect as SortsBySummary allows.
        rebuild = mf.SortBy != by || mf.SortByType != type;
        Bracket([&] {
          f->SortBySummaryInfo()->SetField(by < 0 ? nullptr : fields_[std::size_t(by)]);
          f->SortBySummaryInfo()->SetSummaryType(type);
        });
        mf.SortBy = by;
        mf.SortByType = type;
        break;
      }
      default: {  // the "Data" header's place (a layout change)
        const auto area = TcxPivotGridDataFieldArea(Pick(3));
        // From -1, no place, to 2.
        const int index = Pick(4) - 1;
        Log("data header in area " + IntToStr(int(area)) + " at " + IntToStr(index));
        TcxPivotGridOptionsDataField* df = p_.grid->OptionsDataField();
        Bracket([&] {
          df->SetArea(area);
          df->SetAreaIndex(index);
        });
        m_.SetDataHeader(area, index);
        // Moving the header renumbers fields but does not touch the trees, so the next Build or a
        // further move starts from the indexes SetDataHeader leaves.
        rebuild = false;
        break;
      }
    }
    if (rebuild) m_.Build();
  }

  void Fail(int step, const String& what) {
    String ops;
    for (std::size_t i = 0; i < log_.size(); ++i) ops += "\n  " + IntToStr(int(i)) + ": " + log_[i];
    // The failure does not end the test by itself, so callers return false after it. The whole log
    // is printed, since a difference may come from an operation many steps back.
    ADD_FAILURE() << "seed " << seed_ << ", step " << step << ": " << what << "\noperations:" << ops;
  }

  bool Compare(int step) {
    TcxCustomPivotGrid* grid = p_.grid;
    grid->CheckChanges();
    // Positions.
    String expected, got;
    for (int k = 0; k < kSeqFieldCount; ++k) {
      expected += String(kSeqNames[k]) + ":" + IntToStr(m_.Fields[std::size_t(k)].AreaIndex) + " ";
      got += String(kSeqNames[k]) + ":" + IntToStr(fields_[std::size_t(k)]->AreaIndex()) + " ";
    }
    expected += "data:" + IntToStr(m_.DataHeaderIndex);
    got += "data:" + IntToStr(grid->OptionsDataField()->AreaIndex());
    // The checks go from cause to effect, positions, trees, leaves and then cells, so the first
    // message is the one nearest the source.
    if (expected != got) return Fail(step, "area indexes " + got + ", expected " + expected), false;
    // Trees.
    TcxPivotGridDataBuilder* b = grid->DataBuilder();
    for (auto [name, gridRoot, modelRoot] :
         {std::tuple{"rows", static_cast<TcxPivotGridGroupItem*>(b->RowRoot()), &m_.RowRoot},
          {"columns", static_cast<TcxPivotGridGroupItem*>(b->ColumnRoot()), &m_.ColumnRoot}}) {
      String g = SeqDump(gridRoot), e = SeqDump(modelRoot);
      if (g != e) return Fail(step, String("the ") + name + " tree " + g + ", expected " + e), false;
    }
    // Header leaves.
    TcxPivotGridViewData* vd = grid->ViewData();
    std::vector<const TSeqViewItem*> rowLeaves, columnLeaves;
    TSeqViewItem rowView, columnView;
    // Each axis needs its own producer, so that its leaf numbers start from 0. The two view roots
    // must outlive the leaf lists, which point into them.
    TSeqModel::TProducer(m_, true).Produce(&m_.RowRoot, &rowView);
    TSeqModel::TProducer(m_, false).Produce(&m_.ColumnRoot, &columnView);
    TSeqModel::Leaves(&rowView, rowLeaves);
    TSeqModel::Leaves(&columnView, columnLeaves);
    for (bool rows : {true, false}) {
      const auto& leaves = rows ? rowLeaves : columnLeaves;
      const std::vector<String> texts = p_.Leaves(rows);
      String g, e;
      for (std::size_t i = 0; i < texts.size(); ++i) g += (i ? " | " : "") + texts[i];
      for (std::size_t i = 0; i < leaves.size(); ++i) e += (i ? " | " : "") + SeqModelPath(leaves[i]);
      // The cell loop below uses one index for both sides, which is valid only once the leaves are
      // known to agree in number and order.
      if (g != e) return Fail(step, String(rows ? "row" : "column") + " leaves " + g + ", expected " + e), false;
    }
    // Every cell.
    const bool dataInRows = grid->OptionsDataField()->Area() == dfaRow;
    for (std::size_t r = 0; r < rowLeaves.size(); ++r)
      for (std::size_t c = 0; c < columnLeaves.size(); ++c) {
        // The data field: that of a data item over the leaf on the data side, or the only one.
        int field = m_.DataFields.size() == 1 ? m_.DataFields[0] : -1;
        // A leaf may lie several levels below its data item, so the walk goes up until it meets
        // one. With a single data field there are no data items, and the value set above stays.
        for (const TSeqViewItem* i = dataInRows ? rowLeaves[r] : columnLeaves[c]; i; i = i->Parent)
          if (i->DataField >= 0) {
            field = i->DataField;
            break;
          }
        TcxPivotGridDataCellViewInfo cell(vd->RowItem(int(r)), vd->ColumnItem(int(c)),
                                          field < 0 ? nullptr : fields_[std::size_t(field)]);
        cell.Calculate();
        const String where = SeqModelPath(rowLeaves[r]) + " x " + SeqModelPath(columnLeaves[c]);
        if (field < 0) {
          if (cell.DisplayText != "<No data to display>")
            return Fail(step, "cell " + where + " shows " + cell.DisplayText + " with no data field"), false;
          continue;
        }
        // The summary type: of a custom total on the row side, else on the column side, else the field's.
        int type = m_.Fields[std::size_t(field)].SummaryType;
        // The row side comes first and ends the search, so where two custom totals cross, the
        // row's summary type is the one used.
        for (const TSeqViewItem* leaf : {rowLeaves[r], columnLeaves[c]}) {
          const TSeqViewItem* i = leaf;
          while (i && i->CustomType < 0) i = i->Parent;
          if (i) {
            type = i->CustomType;
            break;
          }
        }
        // A cell covers the records that belong to both of its groups. Where there are none,
        // Summary gives Null and the cell is expected to be empty.
        const std::vector<int> records = SeqIntersect(rowLeaves[r]->Group->Records, columnLeaves[c]->Group->Records);
        const Variant e = m_.Summary(field, records, TcxPivotGridSummaryType(type));
        const Variant& g = cell.Value();
        // The types must match as well as the values, so a sum of 3 returned as a double fails for
        // an integer field. Doubles are compared exactly, without a tolerance.
        const bool same = g.VarType() == e.VarType() &&
                          (e.IsNull() || (e.VarType() == varDouble ? g.AsDouble() == e.AsDouble() : CompareVariantValues(g, e) == 0));
        if (!same)
          return Fail(step, "cell " + where + " (" + kSeqNames[field] + ", summary " + IntToStr(type) + ") holds " +
                                SeqVariantText(g) + ", expected " + SeqVariantText(e)),
                 false;
        if (cell.DisplayText != SeqCellText(e))
          return Fail(step, "cell " + where + " shows " + cell.DisplayText + ", expected " + SeqCellText(e)), false;
      }
    return true;
  }

  std::mt19937 rng_;
  unsigned seed_ = 0;
  TPivot p_;
  std::array<TcxPivotGridField*, kSeqFieldCount> fields_{};
  TSeqModel m_;
  std::vector<String> log_;
  // Grows over the whole run, so a text made with it does not come up again later.
  int texts_ = 0;
};

}  // namespace

// Fixed seeds in CTest; scripts/fuzz.sh runs more with fresh ones (see SequenceSeeds.h).
TEST(PivotGridSequence, RandomOperationsAgreeWithTheReferenceAfterEveryStep) {
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 40, 300);
  for (int i = 0; i < seeds.Count; ++i) {
    const unsigned seed = seeds.First + unsigned(i);
    // A new run for each seed, so neither the grid nor the reference carries anything over from
    // the one before.
    TSeqRun run(seed);
    // Stops at the first seed that fails, which keeps the report to one list of operations.
    if (!run.Run(seed, seeds.Steps)) break;
  }
}
