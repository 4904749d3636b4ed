// Footer and group summaries of the data controller.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "data/cxCustomData.h"
#include "data/cxCustomDataInternal.h"
#include "data/cxDataSortKeys.h"
#include "data/cxDataUtils.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

TcxGroupSummaryValues& TcxGroupSummaryValues::operator=(const std::vector<Variant>& values) {
  size_ = values.size();
  first_ = size_ == 0 ? Variant() : values[0];
  // The values of the items after the first take the room the last ones had.
  if (size_ <= 1)
    rest_.clear();
  else
    rest_.assign(values.begin() + 1, values.end());
  return *this;
}

void TcxGroupSummaryValues::PushRest(const Variant& v) { rest_.push_back(v); }

std::vector<Variant> TcxGroupSummaryValues::ToVector() const {
  std::vector<Variant> all;
  all.reserve(size_);
  for (std::size_t i = 0; i < size_; ++i) all.push_back((*this)[i]);
  return all;
}

namespace {

bool IsIntegralVarType(TVarType t) {
  switch (t) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varBoolean:
      return true;
    default:
      return false;
  }
}

bool IsSummableVarType(TVarType t) {
  return IsIntegralVarType(t) || t == varSingle || t == varDouble || t == varCurrency || t == varDate ||
         t == varFMTBcd || t == varSQLTimeStamp;
}

// a + b for numbers: integers stay 64-bit integers until they would overflow, then become
// doubles; currency stays currency; anything with a fraction is a double, but a date plus a date
// or an integer (the 0 a sum that Nulls started at) stays a date.
Variant AddNumbers(const Variant& a, const Variant& b) {
  TVarType ta = a.VarType(), tb = b.VarType();
  if (IsIntegralVarType(ta) && IsIntegralVarType(tb)) {
    Int64 x = a.AsInt64(), y = b.AsInt64(), r;
    if (!__builtin_add_overflow(x, y, &r)) {
      if (r >= INT32_MIN && r <= INT32_MAX && ta != varInt64 && tb != varInt64) return Variant(Integer(r));
      return Variant(r);
    }
    return Variant(double(x) + double(y));
  }
  if ((ta == varCurrency || IsIntegralVarType(ta)) && (tb == varCurrency || IsIntegralVarType(tb))) {
    try {
      return Variant(a.AsCurrency() + b.AsCurrency());
    } catch (Exception&) {
      return Variant(a.AsDouble() + b.AsDouble());
    }
  }
  double d = a.AsDouble() + b.AsDouble();
  if ((ta == varDate && (tb == varDate || IsIntegralVarType(tb))) || (tb == varDate && IsIntegralVarType(ta))) {
    Variant v(d);
    return VarAsType(v, varDate);
  }
  return Variant(d);
}


// Order of two values for Min and Max: numbers of one kind directly, others by the variant order.
int CompareSummaryValues(const Variant& a, const Variant& b) {
  TVarType ta = a.VarType(), tb = b.VarType();
  if (IsIntegralVarType(ta) && IsIntegralVarType(tb)) {
    Int64 x = a.AsInt64(), y = b.AsInt64();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ta == varDouble && tb == varDouble) {
    double x = a.AsDouble(), y = b.AsDouble();
    if (x < y) return -1;
    if (x > y) return 1;
  }
  return CompareVariantValues(a, b);
}

// An integer sum's value from its exact total, typed by the total alone (so whatever the order
// of the additions, and wherever Nulls sit among the values): Integer while it fits 32 bits and
// no 64-bit value took part (`wide`), Int64 while it fits 64 bits, past them a double of the
// exact total. A minimum or maximum of integers takes the same types.
Variant IntegerTotal(__int128 total, bool wide) {
  if (!wide && total >= INT32_MIN && total <= INT32_MAX) return Variant(Integer(total));
  if (total >= INT64_MIN && total <= INT64_MAX) return Variant(Int64(total));
  return Variant(double(total));
}

// ---------------------------------------------------------------------------------------------
// Typed group summaries: the running values of Sum, Average, Min, Max and Count over a column
// of Integer, LargeInt, Float or DateTime values, read from the record buffers without a
// Variant. Each step gives exactly what the Variant path (AccumulateRange, FinalizeValue)
// gives: integer totals exact and typed when read (IntegerTotal), dates stay dates while dates
// and the 0 of Nulls are added, the same order of float additions and the same Null rules.

// Int32: an integer running value no 64-bit value took part in; Int64: one that a 64-bit value
// did. The Variant's type follows from the tag and the total when it is read (RunToVariant).
enum class TRunTag : Byte { Empty, Int32, Int64, Double, Date };

struct TRunValue {
  __int128 I = 0;  // an integer total, exact
  double D = 0;
  TRunTag Tag = TRunTag::Empty;
  bool IsInteger() const { return Tag == TRunTag::Int32 || Tag == TRunTag::Int64; }
  double AsDouble() const { return IsInteger() ? double(I) : D; }
};

// Two running values added, into the first.
void AddInto(TRunValue& a, const TRunValue& b) {
  if (a.IsInteger() && b.IsInteger()) {
    a.I += b.I;
    if (b.Tag == TRunTag::Int64) a.Tag = TRunTag::Int64;
    return;
  }
  double d = a.AsDouble() + b.AsDouble();
  const bool date = (a.Tag == TRunTag::Date && b.Tag != TRunTag::Double) || (b.Tag == TRunTag::Date && a.Tag != TRunTag::Double);
  a.Tag = date ? TRunTag::Date : TRunTag::Double;
  a.D = d;
}

// CompareSummaryValues of two running values of one column (both integers or both doubles).
int CompareSummaryValues(const TRunValue& a, const TRunValue& b) {
  if (a.IsInteger()) return a.I < b.I ? -1 : (a.I > b.I ? 1 : 0);
  if (a.D == b.D) return 0;
  return a.D < b.D ? -1 : 1;
}

void AddInto(Variant& sv, const Variant& value) { sv = AddNumbers(sv, value); }

// Takes a value (neither Empty nor Null) into a running value (neither Empty nor Null) of the
// kind: Sum and Average add, Min and Max keep the extreme; the other kinds leave it. For
// Variants and for the typed running values alike.
template <class V>
void CombineValue(TcxSummaryKind kind, const V& value, V& sv) {
  switch (kind) {
    case skSum:
    case skAverage:
      AddInto(sv, value);
      break;
    case skMin:
      if (CompareSummaryValues(value, sv) < 0) sv = value;
      break;
    case skMax:
      if (CompareSummaryValues(value, sv) > 0) sv = value;
      break;
    default:
      break;
  }
}

// The distinct fields the calculable items read, in order, into `fields` (cleared first), and for
// each item the index of its field among them (-1 for an item that reads none) into `source`:
// vectors kept by the caller keep their room, so a note made at each change allocates nothing.
void SourceFieldsInto(TcxDataSummaryItems* items, std::vector<TcxCustomDataField*>& fields, std::vector<int>& source) {
  const int n = items->Count();
  fields.clear();
  source.assign(std::size_t(n), -1);
  for (int i = 0; i < n; ++i) {
    TcxDataSummaryItem* item = items->Items(i);
    if (!item->CanCalculate() || item->DataField() == nullptr) continue;
    auto it = std::find(fields.begin(), fields.end(), item->DataField());
    source[std::size_t(i)] = int(it - fields.begin());
    if (it == fields.end()) fields.push_back(item->DataField());
  }
}

std::vector<int> SourceFields(TcxDataSummaryItems* items, std::vector<TcxCustomDataField*>& fields) {
  std::vector<int> source;
  SourceFieldsInto(items, fields, source);
  return source;
}

Variant RunToVariant(const TRunValue& v) {
  switch (v.Tag) {
    case TRunTag::Int32:
    case TRunTag::Int64: return IntegerTotal(v.I, v.Tag == TRunTag::Int64);
    case TRunTag::Double: return Variant(v.D);
    case TRunTag::Date: return VarFromDateTime(v.D);
    case TRunTag::Empty: break;
  }
  return Variant();
}

// One summary item computed on typed values: its column and running values per group.
struct TTypedSummary {
  TcxSummaryKind Kind = skNone;
  int Offset = 0;  // of the column's null flag in a record buffer
  TRunTag Tag = TRunTag::Empty;  // of the column's values
  // One entry a group: large with many groups, so on large pages (a fresh heap array of that
  // size would be mapped and faulted in page by page at every calculation).
  std::vector<TRunValue, TcxLargeAllocator<TRunValue>> Values;
  std::vector<int, TcxLargeAllocator<int>> Counts;
  // Of each group, when sized: its Nulls among Counts (a sum's values are Counts less these).
  std::vector<int, TcxLargeAllocator<int>> Nulls;
};

// The tag of a column's values; Empty for a column the typed summaries do not read.
TRunTag ColumnTag(TcxValueTypeClass t) {
  if (t == TcxIntegerValueType::Class()) return TRunTag::Int32;
  if (t == TcxLargeIntValueType::Class()) return TRunTag::Int64;
  if (t == TcxFloatValueType::Class()) return TRunTag::Double;
  if (t == TcxDateTimeValueType::Class()) return TRunTag::Date;
  return TRunTag::Empty;
}

template <TRunTag kTag>
TRunValue ReadRun(const Byte* area) {
  TRunValue v;
  v.Tag = kTag;
  if constexpr (kTag == TRunTag::Int32) {
    int32_t x;
    std::memcpy(&x, area, sizeof x);
    v.I = x;
  } else if constexpr (kTag == TRunTag::Int64) {
    Int64 x;
    std::memcpy(&x, area, sizeof x);
    v.I = x;
  } else {
    std::memcpy(&v.D, area, sizeof v.D);
  }
  return v;
}

// Every record of the storage in index order (records(i) is i).
struct TEveryRecord {
  std::size_t operator()(std::size_t i) const { return i; }
};

// Takes every record of the storage, in index order, into the running values of its innermost
// group (groupOf(r), -1 for a record in no group), as AccumulateValue would: `take` adds a value
// into a running value that is not empty. With `recordAt`, the records recordAt(0 .. records - 1)
// (in index order) instead.
template <TRunTag kTag, class GroupOf, class Take, class RecordAt>
void AccumulatePass(TTypedSummary& t, TcxDataStorage* storage, std::size_t records, GroupOf groupOf, bool nullIgnore,
                    Take take, RecordAt recordAt) {
  Byte* const* buffers = storage->Buffers();
  const int offset = t.Offset;
  TRunValue* values = t.Values.data();
  int* counts = t.Counts.data();
  int* nulls = t.Nulls.empty() ? nullptr : t.Nulls.data();
  const bool startsAtZero = t.Kind == skSum || t.Kind == skAverage;
  const bool countOnly = t.Kind == skCount;
  for (std::size_t i = 0; i < records; ++i) {
    const std::size_t r = recordAt(i);
    int g = groupOf(r);
    if (g < 0) continue;
    const Byte* b = buffers[r];
    if (b == nullptr || b[offset] == 0) {
      if (nullIgnore) continue;
      ++counts[g];
      if (nulls != nullptr) ++nulls[g];
      // Sum and Average start from an integer 0 on a Null; Min and Max wait for a value.
      if (startsAtZero && values[g].Tag == TRunTag::Empty) values[g].Tag = TRunTag::Int32;
      continue;
    }
    ++counts[g];
    if (countOnly) continue;
    TRunValue v = ReadRun<kTag>(b + offset + 1);
    TRunValue& sv = values[g];
    if (sv.Tag == TRunTag::Empty)
      sv = v;
    else
      take(sv, v);
  }
}

template <TRunTag kTag, class GroupOf, class RecordAt = TEveryRecord>
void AccumulateTyped(TTypedSummary& t, TcxDataStorage* storage, std::size_t records, GroupOf groupOf, bool nullIgnore,
                     RecordAt recordAt = {}) {
  switch (t.Kind) {
    case skSum:
    case skAverage:
      AccumulatePass<kTag>(t, storage, records, groupOf, nullIgnore, [](TRunValue& sv, const TRunValue& v) {
        // Two doubles (the common case) add as AddInto adds them.
        if (kTag == TRunTag::Double && sv.Tag == TRunTag::Double)
          sv.D += v.D;
        else
          AddInto(sv, v);
      }, recordAt);
      break;
    case skMin:
      AccumulatePass<kTag>(t, storage, records, groupOf, nullIgnore, [](TRunValue& sv, const TRunValue& v) {
        if (CompareSummaryValues(v, sv) < 0) sv = v;
      }, recordAt);
      break;
    case skMax:
      AccumulatePass<kTag>(t, storage, records, groupOf, nullIgnore, [](TRunValue& sv, const TRunValue& v) {
        if (CompareSummaryValues(v, sv) > 0) sv = v;
      }, recordAt);
      break;
    default:  // Count: the records, no value
      AccumulatePass<kTag>(t, storage, records, groupOf, nullIgnore, [](TRunValue&, const TRunValue&) {}, recordAt);
      break;
  }
}

// MergePartial of typed running values: a child group's value into its parent's.
void MergeRun(TcxSummaryKind kind, const TRunValue& child, TRunValue& sv) {
  if (child.Tag == TRunTag::Empty) return;
  if (sv.Tag == TRunTag::Empty)
    sv = child;
  else
    CombineValue(kind, child, sv);
}

// A record's value of a typed item as AccumulatePass reads it (Tag Empty: Null).
TRunValue ReadRunOf(const TTypedSummary& t, const Byte* b) {
  if (b == nullptr || b[t.Offset] == 0) return TRunValue();
  switch (t.Tag) {
    case TRunTag::Int32: return ReadRun<TRunTag::Int32>(b + t.Offset + 1);
    case TRunTag::Int64: return ReadRun<TRunTag::Int64>(b + t.Offset + 1);
    case TRunTag::Date: return ReadRun<TRunTag::Date>(b + t.Offset + 1);
    default: return ReadRun<TRunTag::Double>(b + t.Offset + 1);
  }
}

// One record taken into group g's running value, as AccumulatePass takes it.
void TakeRun(TTypedSummary& t, std::size_t g, const TRunValue& v, bool nullIgnore) {
  if (v.Tag == TRunTag::Empty) {
    if (nullIgnore) return;
    ++t.Counts[g];
    if ((t.Kind == skSum || t.Kind == skAverage) && t.Values[g].Tag == TRunTag::Empty) t.Values[g].Tag = TRunTag::Int32;
    return;
  }
  ++t.Counts[g];
  if (t.Kind == skCount) return;
  MergeRun(t.Kind, v, t.Values[g]);
}

// The running value a typed group value over a column of tag `column` was finalized from
// (RunToVariant, FinalizeValue): exact for Sum, Min, Max (a Null was no value) and Count (the
// count); false for a value of no typed kind, or an integer total past 64 bits (a double).
bool RunOfGroupValue(TcxSummaryKind kind, TRunTag column, const Variant& v, TRunValue& run, int& count) {
  run = TRunValue();
  count = 0;
  if (kind == skCount) {
    count = v.IsNull() || v.IsEmpty() ? 0 : v.AsInteger();
    return true;
  }
  if (v.IsNull() || v.IsEmpty()) return true;
  switch (v.VarType()) {
    case varInteger: run.Tag = TRunTag::Int32; run.I = v.AsInteger(); return true;
    // Past 32 bits: a 64-bit value took part in a LargeInt column only.
    case varInt64: run.Tag = column == TRunTag::Int64 ? TRunTag::Int64 : TRunTag::Int32; run.I = v.AsInt64(); return true;
    case varDouble:
      if (column == TRunTag::Int32 || column == TRunTag::Int64) return false;
      run.Tag = TRunTag::Double; run.D = v.AsDouble(); return true;
    case varDate: run.Tag = TRunTag::Date; run.D = v.AsDouble(); return true;
    default: return false;
  }
}

// Of an integer Min or Max, per innermost group: its most extreme values (repeats too), at most
// kDepth, the least extreme first and the group's value last; every other value of the group is
// at most as far out as the first. A value among them that leaves takes its place out and the
// next is the group's value, so the group's records are read again only once none is left, or
// none was known (Size 0: an outer group, or one whose values went).
struct TExtremes {
  static constexpr std::size_t kDepth = 8;
  TcxSummaryKind Kind = skNone;
  std::vector<Int64> Slots;  // kDepth a group
  std::vector<Byte> Sizes;   // of each group
  bool Kept() const { return !Sizes.empty(); }
  bool Beyond(Int64 a, Int64 b) const { return Kind == skMin ? a < b : a > b; }
  void Offer(std::size_t g, Int64 v) {
    Int64* e = &Slots[g * kDepth];
    std::size_t n = Sizes[g];
    if (n == kDepth) {
      if (!Beyond(v, e[0])) return;
      std::copy(e + 1, e + n, e);
      --n;
    }
    std::size_t at = n;
    for (; at > 0 && Beyond(e[at - 1], v); --at) e[at] = e[at - 1];
    e[at] = v;
    Sizes[g] = Byte(n + 1);
  }
  // Value x of group g left; true when `value` is the group's value now (it stays, or the next
  // kept one), false when the group's records must tell.
  bool TakeOut(std::size_t g, Int64 x, __int128& value) {
    const std::size_t n = Sizes[g];
    if (n == 0) return false;
    Int64* e = &Slots[g * kDepth];
    if (Beyond(e[0], x)) return true;
    std::size_t at = n;
    while (at > 0 && e[at - 1] != x) --at;
    Sizes[g] = Byte(at == 0 ? 0 : n - 1);
    if (at == 0 || n == 1) return false;
    std::copy(e + at, e + n, e + at - 1);
    value = e[n - 2];
    return true;
  }
  // The groups from .. to - 1 went.
  void Cut(std::size_t from, std::size_t to) {
    if (!Kept()) return;
    Slots.erase(Slots.begin() + std::ptrdiff_t(from * kDepth), Slots.begin() + std::ptrdiff_t(to * kDepth));
    Sizes.erase(Sizes.begin() + std::ptrdiff_t(from), Sizes.begin() + std::ptrdiff_t(to));
  }
};

// Every record's value of an integer Min or Max offered to its innermost group's extremes.
template <TRunTag kTag, class GroupOf>
void CollectExtremes(TExtremes& x, int offset, TcxDataStorage* storage, std::size_t records, GroupOf groupOf) {
  Byte* const* buffers = storage->Buffers();
  for (std::size_t r = 0; r < records; ++r) {
    const int g = groupOf(r);
    const Byte* b = buffers[r];
    if (g < 0 || b == nullptr || b[offset] == 0) continue;
    x.Offer(std::size_t(g), Int64(ReadRun<kTag>(b + offset + 1).I));
  }
}

}  // namespace

// The running values of the last group calculation by merging, every item read typed, kept for
// the groups of that calculation (mergedBuild_, mergedFrom_): a record deleted in place takes
// its part out of them (NoteLeavingGroups, TakeOutOfGroups) instead of every record read again.
struct TcxDataSummary::TKeptGroups {
  std::vector<TTypedSummary> Typed;
  std::vector<int> TypedOf;  // of each item, -1 for one that calculates nothing
  uint64_t Build = 0;        // the groups' build they are of
  // Of each integer Sum or Average: how many values (not Null) each group has. The running total
  // is exact: a value leaves it by a subtraction, and the group's value is a sum of Nulls alone
  // once the last value left.
  std::vector<std::vector<int>> Values;
  // The record noted leaving: its value of each typed item; the storage's stamp once it left.
  std::vector<TRunValue> Leaving;
  bool LeavingNoted = false;
  uint64_t LeftStamp = 0;
  // After a take-out: the groups (their index once the emptied ones went) whose value of a typed
  // item is calculated again alone, innermost first.
  std::vector<std::pair<int, int>> Again;
  bool TakenOut = false;
  // After a take-out: the deleted record's groups that stay (their index once the emptied ones
  // went: the same, as they come before those), innermost first.
  std::vector<int> Touched;
  // Of each integer Min or Max (when the groups hold two records each on average): the most
  // extreme values of each innermost group; none kept for the other items.
  std::vector<TExtremes> Extremes;
  // After a take-out, of each typed item: bit j set when Touched[j] keeps the value it holds.
  std::vector<uint64_t> Stays;

  static bool IsIntegerSum(const TTypedSummary& t) {
    return (t.Kind == skSum || t.Kind == skAverage) && (t.Tag == TRunTag::Int32 || t.Tag == TRunTag::Int64);
  }
};

// =============================================================================================
// Items

namespace {
// Begins a summary change and ends it (recalculating once) when the scope ends, also on failure.
class TSummaryChange {
 public:
  explicit TSummaryChange(TcxDataSummary* summary) : summary_(summary) { summary_->BeginChange(); }
  ~TSummaryChange() noexcept(false) {
    auto end = [this] { summary_->EndChange(); };
    RunEndStep(end, pending_);
  }
  TSummaryChange(const TSummaryChange&) = delete;
  TSummaryChange& operator=(const TSummaryChange&) = delete;

 private:
  TcxDataSummary* summary_;
  int pending_ = std::uncaught_exceptions();
};

TcxDataSummary* SummaryOfCollection(TCollection* collection) {
  auto* items = dynamic_cast<TcxDataSummaryItems*>(collection);
  if (!items) throw EInvalidOperation("A summary item belongs to a summary item collection");
  return items->Summary();
}

PTypeInfo SummaryKindType() {
  static PTypeInfo t = EnumTypeInfo("TcxSummaryKind", {"skNone", "skSum", "skMin", "skMax", "skCount", "skAverage"});
  return t;
}
PTypeInfo SummaryPositionType() {
  static PTypeInfo t = EnumTypeInfo("TcxSummaryPosition", {"spGroup", "spFooter"});
  return t;
}
PTypeInfo SummaryOptionsType() {
  static PTypeInfo t = SetTypeInfo(
      "TcxSummaryOptions", EnumTypeInfo("TcxSummaryOption", {"soNullIgnore", "soSelectedRecords", "soMultipleSelectedRecords"}));
  return t;
}
}  // namespace

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxDataSummaryItem) {
  using I = TcxDataSummaryItem;
  p.Str("Format", &I::Format, &I::SetFormat);
  p.Enum("Kind", &I::Kind, &I::SetKind, SummaryKindType()).Default(skNone);
  p.Enum("Position", &I::Position, &I::SetPosition, SummaryPositionType()).Stored(&I::PositionStored);
  p.Event("OnGetText", &I::OnGetText, "TcxDataSummaryItemGetTextEvent");
}

namespace {
// The collection holds its change notification until the new item is built (the
// notification may recalculate, which reads the item).
TCollection* Holding(TCollection* collection) {
  collection->BeginUpdate();
  return collection;
}
}  // namespace

KORVAN_IMPLEMENT_CLASS(TcxCustomDataSummaryItem)

void TcxCustomDataSummaryItem::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomDataSummaryItem*>(source);
  if (!s) {
    TCollectionItem::Assign(source);
    return;
  }
  TObject* item = s->LinkedItem();
  ChangeLinkedItem(item ? DataController()->FindCorrespondingItem(item) : nullptr);
}

TObject* TcxCustomDataSummaryItem::LinkedItem() const { return field_ ? field_->Item() : nullptr; }

void TcxCustomDataSummaryItem::BeginCollectionUpdate() {
  if (Collection()) Collection()->BeginUpdate();
}

void TcxCustomDataSummaryItem::EndCollectionUpdate() {
  if (Collection()) Collection()->EndUpdate();
}

void TcxCustomDataSummaryItem::ChangeLinkedItem(TObject* item) {
  if (item == LinkedItem()) return;
  TcxCustomDataField* field = item ? DataController()->Fields()->FieldByItem(item) : nullptr;
  BeginCollectionUpdate();
  Finally end{[this] { EndCollectionUpdate(); }};
  LinkedFieldChanging(field);
  field_ = field;
  Changed(true);
}

TcxDataSummaryItem::TcxDataSummaryItem(TCollection* collection)
    : TcxCustomDataSummaryItem(Holding((SummaryOfCollection(collection), collection))),
      summary_(SummaryOfCollection(collection)) {
  position_ = SummaryItems()->IsFooter() ? spFooter : spGroup;
  collection->EndUpdate();
}

TcxDataSummaryItem::~TcxDataSummaryItem() {
  // A sorting item gives up the order of its level first.
  if (sorted_ && summary_ && !summary_->destroying_) {
    try {
      SetSorted(false);
    } catch (...) {
    }
  }
}

TcxDataSummaryItems* TcxDataSummaryItem::SummaryItems() const { return static_cast<TcxDataSummaryItems*>(Collection()); }

bool TcxDataSummaryItem::PositionStored() const { return !SummaryItems() || SummaryItems()->IsItemPositionStored(this); }

TcxCustomDataController* TcxDataSummaryItem::DataController() const { return summary_->DataController(); }

void TcxDataSummaryItem::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxDataSummaryItem*>(source);
  if (!s) {
    TCollectionItem::Assign(source);
    return;
  }
  TSummaryChange change(summary_);
  TcxCustomDataSummaryItem::Assign(s);
  SetFormat(s->Format());
  SetKind(s->Kind());
  SetPosition(s->Position());
  SetSorted(s->Sorted());
  OnGetText = s->OnGetText;
  AssignFrom(s);
}

bool TcxDataSummaryItem::CanCalculate() const {
  return DataField() != nullptr || (kind_ == skCount && Position() == spGroup);
}

void TcxDataSummaryItem::SetKind(TcxSummaryKind kind) {
  if (kind > skAverage) throw EPropertyError("Invalid property value " + IntToStr(int(kind)) + " for 'Kind'");
  if (kind == kind_) return;
  kind_ = kind;
  summary_->Changed(false);
}

TcxSummaryPosition TcxDataSummaryItem::Position() const {
  return SummaryItems() ? SummaryItems()->GetItemPosition(this) : position_;
}

void TcxDataSummaryItem::SetPosition(TcxSummaryPosition p) {
  if (p > spFooter) throw EPropertyError("Invalid property value " + IntToStr(int(p)) + " for 'Position'");
  if (p == position_) return;
  position_ = p;
  summary_->Changed(true);
}

void TcxDataSummaryItem::SetFormat(const String& f) {
  if (f == format_) return;
  format_ = f;
  summary_->Changed(true);
}

void TcxDataSummaryItem::SetSorted(bool value) {
  // While the controller names an item to sort the groups by, the items' own flags stay.
  if (value == sorted_ || summary_->DataController()->SortingBySummaryDataItemIndex() != -1) return;
  if (TcxDataSummaryItems* items = SummaryItems()) items->SortedChanging(this, value);
  sorted_ = value;
  summary_->sortedItems_ += value ? 1 : -1;
  summary_->DataController()->SortingBySummaryChanged();
  summary_->Changed(false);
}

String TcxDataSummaryItem::GetValueDisplayText(const Variant& value, bool isFooter) const {
  String text;
  if (value.IsNull() || value.IsEmpty()) {
    text.clear();
  } else if (kind_ == skNone) {
    text = value.AsString();
  } else {
    static const char* const kDate[2][5] = {{"SUM=", "MIN=", "MAX=", "COUNT=0", "AVG="},
                                            {"", "MIN=", "MAX=", "0", "AVG="}};
    static const char* const kOther[2][5] = {
        {"SUM=0.00;SUM=-0.00", "MIN=0.00;MIN=-0.00", "MAX=0.00;MAX=-0.00", "COUNT=0", "AVG=0.00;AVG=-0.00"},
        {"0.00;-0.00", "MIN=0.00;MIN=-0.00", "MAX=0.00;MAX=-0.00", "0", "AVG=0.00;AVG=-0.00"}};
    static const char* const kCurrency[2][5] = {
        {"SUM=%s;SUM=-%s", "MIN=%s;MIN=-%s", "MAX=%s;MAX=-%s", "COUNT=0", "AVG=%s;AVG=-%s"},
        {"%s;-%s", "MIN=%s;MIN=-%s", "MAX=%s;MAX=-%s", "0", "AVG=%s;AVG=-%s"}};
    int k = int(kind_) - 1;
    int f = isFooter ? 1 : 0;
    TVarType t = value.VarType();
    bool isDate = IsDateTimeVariant(value);
    bool isText = value.IsString();
    String format = format_;
    if (format.empty()) {
      if (kind_ != skCount && (isDate || isText)) {
        format = kDate[f][k];
      } else if (IsCurrencyValueType(t) && kind_ != skCount) {
        format = kCurrency[f][k];
        String cf = CurrencyDisplayFormat();
        for (std::size_t p; (p = format.find("%s")) != String::npos;) format.replace(p, 2, cf);
      } else {
        format = kOther[f][k];
      }
    }
    if (kind_ == skCount || (!isDate && !isText)) {
      try {
        text = FormatFloat(format, value.AsDouble());
      } catch (Exception&) {
        text = value.AsString();
      }
    } else if (isText) {
      // Min and Max of text show the text itself.
      text = format + value.StrRef();
    } else {
      double d = value.AsDouble();
      String s;
      if (d == std::trunc(d))
        s = DateToStr(d);
      else if (std::trunc(d) == 0)
        s = TimeToStr(d);
      else
        s = DateTimeToStr(d);
      text = format + s;
    }
  }
  if (OnGetText) OnGetText(const_cast<TcxDataSummaryItem*>(this), value, isFooter, text);
  return text;
}

bool TcxDataSummaryItem::IsCurrencyValueType(TVarType t) const { return IsCurrencyOrBcdVarType(t); }

TcxDataSummaryItems::TcxDataSummaryItems(TcxDataSummary* summary, TClass itemClass)
    : TcxCollection(itemClass), summary_(summary) {}

TcxDataSummaryItems::~TcxDataSummaryItems() { Clear(); }

TObject* TcxDataSummaryItems::EnclosingObject() const { return summary_; }

TPersistent* TcxDataSummaryItems::GetOwner() const { return summary_; }

void TcxDataSummaryItems::Update(TCollectionItem* item) {
  // A change of one item (format, position) redraws; of the collection, recalculates.
  summary_->Changed(item != nullptr);
}

void TcxDataSummaryItems::Notify(TCollectionItem* item, TCollectionNotification action) {
  ++summary_->itemsChanges_;
  TcxCollection::Notify(item, action);
}

void TcxDataSummaryItems::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxDataSummaryItems*>(source);
  if (!src) {
    TcxCollection::Assign(source);
    return;
  }
  TSummaryChange change(summary_);
  Clear();
  for (int i = 0; i < src->Count(); ++i) Add()->Assign(src->Items(i));
  OnSummary = src->OnSummary;
}

TcxDataSummaryItem* TcxDataSummaryItems::Add() { return static_cast<TcxDataSummaryItem*>(TcxCollection::Add()); }

TcxDataSummaryItem* TcxDataSummaryItems::AddLinked(TObject* item, TcxSummaryPosition position, const String& format,
                                                   TcxSummaryKind kind) {
  if (kind > skAverage) throw EPropertyError("Invalid property value " + IntToStr(int(kind)) + " for 'Kind'");
  if (position > spFooter) throw EPropertyError("Invalid property value " + IntToStr(int(position)) + " for 'Position'");
  TSummaryChange change(summary_);
  TcxDataSummaryItem* i = Add();
  i->ChangeLinkedItem(item);
  i->position_ = position;
  i->kind_ = kind;
  i->format_ = format;
  return i;
}

int TcxDataSummaryItems::IndexOf(const TcxDataSummaryItem* item) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i) == item) return i;
  return -1;
}

int TcxDataSummaryItems::IndexOfItemLink(const TObject* item) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->LinkedItem() == item) return i;
  return -1;
}

int TcxDataSummaryItems::IndexOfField(const TcxCustomDataField* field) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Field() == field) return i;
  return -1;
}

void TcxDataSummaryItems::ChangedRedraw() { summary_->Changed(true); }

TcxDataGroupSummaryItems::TcxDataGroupSummaryItems(TcxDataSummary* summary, TClass itemClass,
                                                   TcxDataSummaryGroup* group)
    : TcxDataSummaryItems(summary, itemClass), group_(group) {}

TPersistent* TcxDataGroupSummaryItems::GetOwner() const {
  if (group_) return group_;
  return TcxDataSummaryItems::GetOwner();
}

void TcxDataGroupSummaryItems::Assign(TPersistent* source) {
  TcxDataSummaryItems::Assign(source);
  if (auto* src = dynamic_cast<TcxDataGroupSummaryItems*>(source)) {
    SetBeginText(src->BeginText());
    SetEndText(src->EndText());
    SetSeparator(src->Separator());
  }
}

void TcxDataGroupSummaryItems::SortedChanging(TcxDataSummaryItem* item, bool value) {
  if (!value) return;
  for (int i = 0; i < Count(); ++i)
    if (Items(i) != item && Items(i)->Sorted()) Items(i)->SetSorted(false);
}

TcxDataSummaryItem* TcxDataGroupSummaryItems::SortedItem() const {
  int bySummary = Summary()->DataController()->SortingBySummaryDataItemIndex();
  if (bySummary != -1) {
    TcxCustomDataField* f = Summary()->DataController()->Fields()->Items(bySummary);
    for (int i = 0; i < Count(); ++i)
      if (Items(i)->Field() == f) return Items(i);
  }
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Sorted()) return Items(i);
  return nullptr;
}

String TcxDataGroupSummaryItems::GetGroupSummaryText(const Variant& values) const {
  String text;
  for (int i = 0; i < Count(); ++i) {
    if (Items(i)->Position() != spGroup) continue;
    Variant v = values.IsArray() ? values.GetElement(Integer(i)) : Null();
    if (!text.empty()) text += separator_ + " ";
    text += Items(i)->GetValueDisplayText(v, false);
  }
  return text.empty() ? text : beginText_ + text + endText_;
}

void TcxDataGroupSummaryItems::SetBeginText(const String& v) {
  if (v == beginText_) return;
  beginText_ = v;
  ChangedRedraw();
}

void TcxDataGroupSummaryItems::SetEndText(const String& v) {
  if (v == endText_) return;
  endText_ = v;
  ChangedRedraw();
}

void TcxDataGroupSummaryItems::SetSeparator(const String& v) {
  if (v == separator_) return;
  separator_ = v;
  ChangedRedraw();
}

// =============================================================================================
// The summary

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxDataSummary) {
  using S = TcxDataSummary;
  p.Object("DefaultGroupSummaryItems", &S::DefaultGroupSummaryItems, &S::SetDefaultGroupSummaryItems,
           TCollection::StaticClass());
  p.Object("FooterSummaryItems", &S::FooterSummaryItems, &S::SetFooterSummaryItems, TCollection::StaticClass());
  p.Object("SummaryGroups", &S::Groups, &S::SetGroups, TCollection::StaticClass());
  p.Set("Options", &S::Options, &S::SetOptions, SummaryOptionsType()).Default(0);
  p.Event("OnAfterSummary", &S::OnAfterSummary, "TcxAfterSummaryEvent");
}

TcxDataSummary::TcxDataSummary(TcxCustomDataController* controller) : controller_(controller) {}

TObject* TcxDataSummary::EnclosingObject() const { return controller_; }

TcxDataSummary::~TcxDataSummary() {
  destroying_ = true;
  groups_.reset();
  footerItems_.reset();
  groupItems_.reset();
}

TPersistent* TcxDataSummary::GetOwner() const { return controller_; }

TClass TcxDataSummary::GetItemClass() const { return controller_->GetSummaryItemClass(); }

TClass TcxDataSummary::GetItemLinkClass() const { return controller_->GetSummaryGroupItemLinkClass(); }

TcxDataFooterSummaryItems* TcxDataSummary::MakeFooterSummaryItems() const {
  footerItems_ = MakeOwned<TcxDataFooterSummaryItems>(const_cast<TcxDataSummary*>(this), GetItemClass());
  return footerItems_.get();
}

TcxDataGroupSummaryItems* TcxDataSummary::MakeDefaultGroupSummaryItems() const {
  groupItems_ = MakeOwned<TcxDataGroupSummaryItems>(const_cast<TcxDataSummary*>(this), GetItemClass());
  return groupItems_.get();
}

TcxDataSummaryGroups* TcxDataSummary::MakeGroups() const {
  groups_ = MakeOwned<TcxDataSummaryGroups>(const_cast<TcxDataSummary*>(this));
  return groups_.get();
}

void TcxDataSummary::BeginChange() {
  controller_->BeginInfoUpdate();
  ++lockCount_;
}

void TcxDataSummary::EndChange() {
  --lockCount_;
  Changed(false);
  controller_->EndInfoUpdate();
}

void TcxDataSummary::Changed(bool redrawOnly) {
  // The footer's kept values were taken by the items as they were (kinds, columns, options): the
  // next change calculates it whole, also when this change itself calculates nothing (a handler
  // after the summary, a lock).
  if (!redrawOnly) keptFooterBuild_ = 0;
  if (lockCount_ > 0 || inAfterSummary_ || destroying_) return;
  controller_->SummaryChanged(redrawOnly);
}

void TcxDataSummary::SetOptions(TcxSummaryOptions value) {
  if (value == options_) return;
  if (value.Contains(soSelectedRecords) && value.Contains(soMultipleSelectedRecords)) {
    if (options_.Contains(soMultipleSelectedRecords))
      value.Exclude(soMultipleSelectedRecords);
    else
      value.Exclude(soSelectedRecords);
  }
  options_ = value;
  Changed(false);
}

void TcxDataSummary::DropFieldItems(TcxCustomDataField* field) {
  bool any = false;
  std::vector<TcxDataSummaryItems*> all{FooterSummaryItems(), DefaultGroupSummaryItems()};
  for (int g = 0; g < SummaryGroupCount(); ++g) {
    TcxDataSummaryGroup* group = SummaryGroups(g);
    all.push_back(group->SummaryItems());
    for (int i = 0; i < group->LinkCount(); ++i)
      if (group->GetLinks()->ItemAt(i)->field_ == field) {
        group->GetLinks()->ItemAt(i)->field_ = nullptr;
        any = true;
      }
  }
  for (TcxDataSummaryItems* items : all)
    for (int i = 0; i < items->Count(); ++i)
      if (items->Items(i)->field_ == field) {
        items->Items(i)->field_ = nullptr;
        any = true;
      }
  if (any) Changed(false);
}

int TcxDataSummary::RecordForSummary(int position) const {
  int r = controller_->Info()->RecordList()[std::size_t(position)];
  bool onSelection = options_.Contains(soSelectedRecords) ||
                     (options_.Contains(soMultipleSelectedRecords) && controller_->CountSelectedRows() > 1);
  if (!onSelection) return r;
  if (controller_->IsSingleSelection()) return r == controller_->FocusedRecordIndex() ? r : -1;
  return controller_->Info()->Selection()->IsRecordSelected(r) ? r : -1;
}

void TcxDataSummary::AccumulateRecord(TcxDataSummaryItem* item, int recordIndex, int& count, Variant& sv) {
  if (!item->CanCalculate()) return;
  TcxCustomDataField* field = item->DataField();
  Variant value = field ? controller_->GetValueByField(recordIndex, field) : Null();
  AccumulateValue(item, recordIndex, value, count, sv);
}


void TcxDataSummary::AccumulateValue(TcxDataSummaryItem* item, int recordIndex, const Variant& input, int& count,
                                     Variant& sv) {
  TcxDataSummaryItems* items = item->SummaryItems();
  TcxSummaryKind kind = item->Kind();
  if (!items->OnSummary && kind != skNone && !input.IsNull() && !input.IsEmpty() &&
      IsSummableVarType(input.VarType()) && !sv.IsEmpty() && !sv.IsNull()) {
    // The common case: a number into a running value.
    CombineValue(kind, input, sv);
    ++count;
    return;
  }
  Variant value = input;
  if (items->OnSummary) {
    TcxSummaryEventOutArguments out{value, sv, count, false};
    items->OnSummary(items, TcxSummaryEventArguments{recordIndex, item}, out);
    value = out.Value;
    sv = out.SummaryValue;
    count = out.CountValue;
    if (out.Done) return;
  }
  if (kind == skNone) return;
  // Sum and Average take numbers only: any other value (text, an array) adds nothing, as Null.
  if ((kind == skSum || kind == skAverage) && !value.IsNull() && !value.IsEmpty() &&
      !IsSummableVarType(value.VarType()))
    value = Null();
  if (options_.Contains(soNullIgnore) && (value.IsNull() || value.IsEmpty())) return;
  if (value.IsEmpty()) value = Null();
  if (sv.IsEmpty()) {
    if (kind != skCount && !(value.IsNull() && (kind == skMin || kind == skMax))) {
      sv = value;
      if (sv.IsNull() && (kind == skSum || kind == skAverage)) sv = Variant(Integer(0));
    }
  } else if (!value.IsNull() && !sv.IsNull()) {
    CombineValue(kind, value, sv);
  }
  ++count;
}

namespace {
// The value of an item of this kind that calculates, from its running value and count.
void FinalizeOfKind(TcxSummaryKind kind, Variant& sv, int count) {
  if (sv.IsEmpty()) sv = Null();
  if (kind == skCount) {
    sv = Variant(Integer(count));
  } else if (kind == skAverage && count > 0 && !sv.IsNull()) {
    bool isDate = IsDateTimeVariant(sv);
    double d = sv.AsDouble() / count;
    sv = Variant(d);
    if (isDate) sv = VarAsType(sv, varDate);
  }
}
}  // namespace

void TcxDataSummary::FinalizeValue(TcxDataSummaryItem* item, Variant& sv, int count) {
  if (item->CanCalculate()) FinalizeOfKind(item->Kind(), sv, count);
}

// An integer of type `t` into the kept values (`In`) or out of them, their count aside.
template <bool In>
inline bool TcxDataSummary::TakeKeptInteger(TKeptFooterItem& e, TcxSummaryKind kind, Int64 x, TVarType t) {
  constexpr int d = In ? 1 : -1;
  bool moved = false;
  if (kind == skSum || kind == skAverage) {
    if constexpr (In)
      e.Acc += x;
    else
      e.Acc -= x;
    moved = x != 0 || kind == skAverage;
  } else if constexpr (In) {
    moved = e.Ints == 0 || (kind == skMin ? x < e.Acc : x > e.Acc);
    if (moved) e.Acc = x;
  } else if (x == e.Acc && e.Ints > 1) {
    // A minimum or maximum that leaves is found again among the others.
    return false;
  }
  e.Ints += d;
  const bool wide = t == varInt64;
  if (wide) e.Wide += d;
  // The first integer to come or the last to go makes the value or a Null of it, the first or
  // last 64-bit one its type.
  constexpr int edge = In ? 1 : 0;
  e.Moved = e.Moved || moved || e.Ints == edge || (wide && e.Wide == edge);
  return true;
}

// An item's integer running value: while the item has taken integers and Nulls alone (without
// a handler) its total (exact) or extreme is a plain integer, turned into the running Variant
// (IntegerTotal) only when a value of another kind arrives or the calculation ends.
struct TcxDataSummary::TIntegerRun {
  __int128 Acc = 0;
  bool Fast = false, Wide = false;
  void Flush(Variant& sv) {
    if (!Fast) return;
    sv = IntegerTotal(Acc, Wide);
    Fast = false;
  }
};

// Takes a value (`isInt`: an integer, `x`) into an item's integer running value where it can: an
// integer, or a Null (a sum's text too) as AccumulateValue takes it, while the running Variant
// `sv` is empty or the run holds it. False: the run is flushed into `sv` and the value taken
// through AccumulateValue.
inline bool TcxDataSummary::TakeIntoRun(TcxSummaryKind kind, const Variant& v, bool isInt, Int64 x, bool nullIgnore,
                                        TIntegerRun& run, int& count, const Variant& sv) {
  if (kind == skNone || kind == skCount || !(run.Fast || sv.IsEmpty())) return false;
  const bool total = kind == skSum || kind == skAverage;
  if (isInt) {
    if (!run.Fast) {
      run.Fast = true;
      run.Acc = x;
      run.Wide = false;
    } else if (total) {
      run.Acc += x;
    } else if (kind == skMin ? x < run.Acc : x > run.Acc) {
      run.Acc = x;
    }
    run.Wide = run.Wide || v.VarType() == varInt64;
    ++count;
    return true;
  }
  if (!(v.IsNull() || v.IsEmpty() || (total && !IsSummableVarType(v.VarType())))) return false;
  // Counted unless ignored; a sum or an average starts at an integer 0, a minimum or maximum
  // waits for a value.
  if (nullIgnore) return true;
  if (!run.Fast && total) {
    run.Fast = true;
    run.Acc = 0;
    run.Wide = false;
  }
  ++count;
  return true;
}

void TcxDataSummary::FlushRuns(TIntegerRuns& runs, TcxDataSummaryValues& values) {
  for (std::size_t i = 0; i < runs.size() && i < values.size(); ++i) runs[i].Flush(values[i]);
}

// MergePartial of an item's running values where the child's or the parent's integers may still
// be held in their runs.
void TcxDataSummary::MergeRuns(TcxDataSummaryItem* item, TIntegerRun& childRun, Variant& child, int childCount,
                               TIntegerRun& parentRun, Variant& parent, int& parentCount) {
  const TcxSummaryKind kind = item->Kind();
  if (childRun.Fast && (parentRun.Fast || parent.IsEmpty())) {
    parentCount += childCount;
    if (!parentRun.Fast)
      parentRun = childRun;
    else if (kind == skSum || kind == skAverage)
      parentRun.Acc += childRun.Acc;
    else if (kind == skMin ? childRun.Acc < parentRun.Acc : childRun.Acc > parentRun.Acc)
      parentRun.Acc = childRun.Acc;
    parentRun.Wide = parentRun.Wide || childRun.Wide;
    return;
  }
  childRun.Flush(child);
  parentRun.Flush(parent);
  MergePartial(item, child, childCount, parent, parentCount);
}

void TcxDataSummary::AccumulateRange(TcxDataSummaryItems* items, int from, int to, TcxDataSummaryValues& values,
                                     TcxDataSummaryCountValues& counts, const TcxRecordIndexList* listIn,
                                     TIntegerRuns* runsIn) {
  int n = items->Count();
  if (n == 0) return;
  // Items of one field read its value once per record.
  std::vector<TcxCustomDataField*> fields;
  std::vector<int> source = SourceFields(items, fields);
  std::vector<Variant> read(fields.size());
  std::vector<Int64> readInt(fields.size());
  std::vector<char> readIsInt(fields.size());
  // Integer running values of Sum, Average, Min and Max are kept as plain integers while every
  // value is an integer or Null; anything else first turns them into the running Variant.
  TIntegerRuns local;
  TIntegerRuns& runs = runsIn ? *runsIn : local;
  if (runs.size() != std::size_t(n)) runs.assign(std::size_t(n), TIntegerRun());
  auto flush = [&](int i) { runs[std::size_t(i)].Flush(values[std::size_t(i)]); };
  bool nullIgnore = options_.Contains(soNullIgnore);
  bool onSelection = options_.Contains(soSelectedRecords) ||
                     (options_.Contains(soMultipleSelectedRecords) && controller_->CountSelectedRows() > 1);
  const TcxRecordIndexList& list = listIn ? *listIn : controller_->Info()->RecordList();
  // Values of the controller's own storage are read from it directly.
  bool direct = !controller_->IsProviderMode() && !controller_->IsGridMode();
  std::vector<TcxValueDef*> defs(fields.size(), nullptr);
  for (std::size_t f = 0; f < fields.size(); ++f) defs[f] = direct ? fields[f]->ValueDef() : nullptr;
  TcxDataStorage* storage = controller_->Storage();
  // A handler that adds or frees an item ends the pass (the caller starts again); so does one
  // that frees the controller (the caller stops).
  const unsigned itemsAtStart = itemsChanges_;
  for (int p = from; p <= to; ++p) {
    int r = onSelection ? RecordForSummary(p) : list[std::size_t(p)];
    if (r == -1) continue;
    for (std::size_t f = 0; f < fields.size(); ++f) {
      read[f] = defs[f] ? storage->RecordValue(r, defs[f]) : controller_->GetValueByField(r, fields[f]);
      TVarType t = read[f].VarType();
      readIsInt[f] = IsIntegralVarType(t) && t != varBoolean;
      if (readIsInt[f]) readInt[f] = read[f].AsInt64();
    }
    for (int i = 0; i < n; ++i) {
      TcxDataSummaryItem* item = items->Items(i);
      int src = source[std::size_t(i)];
      std::size_t k = std::size_t(i);
      if (!items->OnSummary && src != -1) {
        TcxSummaryKind kind = item->Kind();
        const Variant& v = read[std::size_t(src)];
        if (kind == skCount) {
          if (!(nullIgnore && (v.IsNull() || v.IsEmpty()))) ++counts[k];
          continue;
        }
        if (TakeIntoRun(kind, v, readIsInt[std::size_t(src)], readInt[std::size_t(src)], nullIgnore, runs[k], counts[k],
                        values[k]))
          continue;
        flush(i);
        AccumulateValue(item, r, v, counts[k], values[k]);
      } else {
        flush(i);
        if (src != -1)
          AccumulateValue(item, r, read[std::size_t(src)], counts[k], values[k]);
        else if (item->CanCalculate())
          AccumulateValue(item, r, Null(), counts[k], values[k]);
        if (itemsChanges_ != itemsAtStart || controller_->IsFreed()) return;
      }
    }
  }
  if (!runsIn) FlushRuns(runs, values);
}

TcxDataSummary::TKeptRead TcxDataSummary::KeptReadOf(const Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return {};
  const TVarType t = v.VarType();
  if (!IsIntegralVarType(t) || t == varBoolean) return {TKeptRead::kOther, 0, t};
  return {TKeptRead::kInteger, v.AsInt64(), t};
}

template <bool In>
inline bool TcxDataSummary::TakeKeptValue(TKeptFooterItem& e, TcxSummaryKind kind, const TKeptRead& v,
                                          bool nullIgnore) {
  constexpr int d = In ? 1 : -1;
  const bool null = v.What == TKeptRead::kNull;
  if (kind == skCount) {
    if (!(nullIgnore && null)) {
      e.Count += d;
      e.Moved = true;
    }
    return true;
  }
  if (null) {
    if (!In && e.Nulls == 0) return false;
    e.Nulls += d;
    if (nullIgnore) return true;
    e.Count += d;
    // An average's count moved; a total's 0 of Nulls comes with the first of them, goes with the last.
    e.Moved = e.Moved || kind == skAverage || (kind == skSum && e.Nulls == (In ? 1 : 0));
    return true;
  }
  if (v.What != TKeptRead::kInteger || (!In && e.Ints == 0)) return false;
  if (!TakeKeptInteger<In>(e, kind, v.X, v.Type)) return false;
  e.Count += d;
  return true;
}

inline Variant TcxDataSummary::ValueOfKept(TcxSummaryKind kind, const TKeptFooterItem& e, bool nullIgnore) {
  if (kind == skCount) return Variant(Integer(e.Count));
  // A Null first starts a total at an Integer 0 (unless Nulls are ignored).
  const bool zero = (kind == skSum || kind == skAverage) && e.Nulls > 0 && !nullIgnore;
  if (kind == skAverage) {
    // The total (exact) as a double, divided by the count.
    if (!(e.Ints > 0 || zero) || e.Count <= 0) return Null();
    const __int128 total = e.Ints > 0 ? e.Acc : 0;
    return Variant((total >= INT64_MIN && total <= INT64_MAX ? double(Int64(total)) : double(total)) / e.Count);
  }
  if (e.Ints > 0) return IntegerTotal(e.Acc, e.Wide > 0);
  return zero ? Variant(Integer(0)) : Null();
}

// The column an item's field is stored in, when its values can be read off the record buffers
// as integers (an Integer or a LargeInt column of the controller's own storage); null otherwise.
TcxValueDef* TcxDataSummary::IntegerColumnOf(TcxCustomDataField* field) const {
  TcxDataStorage* storage = controller_->Storage();
  if (field == nullptr || storage->IsBorrowed()) return nullptr;
  TcxValueDef* def = controller_->InPlaceValueDef(field);
  if (def == nullptr || def->BufferSize() == 0) return nullptr;
  const TRunTag tag = ColumnTag(def->ValueType());
  return tag == TRunTag::Int32 || tag == TRunTag::Int64 ? def : nullptr;
}

TcxDataSummary::TKeptColumn TcxDataSummary::KeptColumnOf(TcxCustomDataField* field) const {
  const TcxValueDef* def = IntegerColumnOf(field);
  if (def == nullptr) return {};
  return {def, def->ValueType(), ColumnTag(def->ValueType()) == TRunTag::Int64};
}

// A record's value of an integer column, as ReadRunOf reads it.
inline TcxDataSummary::TKeptRead TcxDataSummary::ReadKept(const TKeptColumn& column, const Byte* b) {
  const int offset = column.Def->Offset();
  if (b == nullptr || b[offset] == 0) return {};
  if (column.Wide) return {TKeptRead::kInteger, Int64(ReadRun<TRunTag::Int64>(b + offset + 1).I), varInt64};
  return {TKeptRead::kInteger, Int64(ReadRun<TRunTag::Int32>(b + offset + 1).I), varInteger};
}

bool TcxDataSummary::TakeOutExtreme(TKeptFooterItem& e, TcxSummaryKind kind, const TKeptRead& v,
                                    TcxCustomDataField* field) {
  if ((kind != skMin && kind != skMax) || field == nullptr || v.What != TKeptRead::kInteger || e.Ints < 2 ||
      __int128(v.X) != e.Acc)
    return false;
  // The list holds the records that stay (and an edited record with its new value, which its
  // arrival takes in again: an extreme taken twice is the same extreme).
  TcxCustomDataControllerInfo* info = controller_->Info();
  TcxDataStorage* storage = controller_->Storage();
  bool any = false;
  __int128 extreme = 0;
  auto take = [&](Int64 x) {
    if (!any || (kind == skMin ? x < extreme : x > extreme)) extreme = x;
    any = true;
  };
  if (const TcxValueDef* column = IntegerColumnOf(field)) {
    // A list of every stored record (none filtered out) is read as the storage holds them, in
    // index order: no copy of the list, each buffer found next to the one before.
    TcxRecordIndexList live;
    const bool every = info->ListSize() == storage->RecordsCount();
    const bool isLive = !every && info->CopyLiveList(live);
    const TColumnTotals t = TotalsOfColumn(every ? nullptr : isLive ? &live : &info->RecordList(), storage, column);
    if (t.Ints > 0) take(kind == skMin ? t.Min : t.Max);
  } else {
    TcxRecordIndexList live;
    const bool isLive = info->CopyLiveList(live);
    const TcxRecordIndexList& list = isLive ? live : info->RecordList();
    TcxValueDef* def = field->ValueDef();
    if (def == nullptr) return false;
    for (int r : list) {
      const Variant value = storage->RecordValue(r, def);
      if (value.IsNull() || value.IsEmpty()) continue;
      const TVarType vt = value.VarType();
      if (!IsIntegralVarType(vt) || vt == varBoolean) return false;
      take(value.AsInt64());
    }
  }
  if (!any) return false;
  e.Acc = extreme;
  --e.Ints;
  if (v.Type == varInt64) --e.Wide;
  --e.Count;
  e.Moved = true;
  return true;
}

TcxDataSummary::TColumnTotals TcxDataSummary::TotalsOfColumn(const TcxRecordIndexList* list, TcxDataStorage* storage,
                                                             const TcxValueDef* column) {
  TColumnTotals t;
  const int offset = column->Offset();
  auto pass = [&]<TRunTag kTag>() {
    auto one = [&](int r) {
      const Byte* b = storage->BufferOf(r);
      if (b == nullptr || b[offset] == 0) {
        ++t.Nulls;
        return;
      }
      const Int64 x = Int64(ReadRun<kTag>(b + offset + 1).I);
      if (t.Ints == 0 || x < t.Min) t.Min = x;
      if (t.Ints == 0 || x > t.Max) t.Max = x;
      t.Sum += x;
      ++t.Ints;
    };
    if (list != nullptr)
      for (int r : *list) one(r);
    else
      for (int r = 0, n = storage->RecordsCount(); r < n; ++r) one(r);
  };
  if (ColumnTag(column->ValueType()) == TRunTag::Int64) {
    pass.template operator()<TRunTag::Int64>();
    t.Wide = t.Ints;
  } else {
    pass.template operator()<TRunTag::Int32>();
  }
  return t;
}

void TcxDataSummary::TakeKeptOfList() {
  TcxDataFooterSummaryItems* items = FooterSummaryItems();
  const int n = items->Count();
  keptFooter_.assign(std::size_t(n), TKeptFooterItem());
  keptKinds_.resize(std::size_t(n));
  for (int i = 0; i < n; ++i) keptKinds_[std::size_t(i)] = items->Items(i)->Kind();
  keptNullIgnore_ = options_.Contains(soNullIgnore);
  noteSourcesKept_ = false;
  if (n == 0 || controller_->Info()->IsSummaryOnSelection()) return;
  std::vector<TcxCustomDataField*> fields;
  std::vector<int> source = SourceFields(items, fields);
  noteFields_ = fields;
  noteSource_ = source;
  noteSourcesKept_ = true;
  noteItemsChanges_ = itemsChanges_;
  for (int i = 0; i < n; ++i)
    keptFooter_[std::size_t(i)].Exact =
        !items->OnSummary && source[std::size_t(i)] != -1 && keptKinds_[std::size_t(i)] != skNone;
  // A live list is read as it stands.
  TcxRecordIndexList live;
  const bool isLive = controller_->Info()->CopyLiveList(live);
  const TcxRecordIndexList& list = isLive ? live : controller_->Info()->RecordList();
  // Values of the controller's own storage are read from it directly (as AccumulateRange does),
  // those of an integer column off the record buffers.
  const bool direct = !controller_->IsProviderMode() && !controller_->IsGridMode();
  std::vector<TcxValueDef*> defs(fields.size(), nullptr);
  std::vector<TKeptColumn> columns(fields.size());
  std::vector<TKeptRead> read(fields.size());
  noteColumns_.resize(fields.size());
  for (std::size_t f = 0; f < fields.size(); ++f) {
    noteColumns_[f] = KeptColumnOf(fields[f]);
    defs[f] = direct ? fields[f]->ValueDef() : nullptr;
    if (direct) columns[f] = noteColumns_[f];
  }
  const std::vector<TcxSummaryKind>& kinds = keptKinds_;
  TcxDataStorage* storage = controller_->Storage();
  if (std::all_of(columns.begin(), columns.end(), [](const TKeptColumn& c) { return c.Def != nullptr; })) {
    // Integer columns alone: each is read in one pass (its integers' total and extremes, how many
    // were Null, integers, 64-bit), each item's kept values made of its field's, as taking the
    // values one by one makes them.
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const TColumnTotals t = TotalsOfColumn(&list, storage, columns[f].Def);
      for (int i = 0; i < n; ++i) {
        TKeptFooterItem& e = keptFooter_[std::size_t(i)];
        if (!e.Exact || source[std::size_t(i)] != int(f)) continue;
        const TcxSummaryKind kind = kinds[std::size_t(i)];
        e.Count = t.Ints + (keptNullIgnore_ ? 0 : t.Nulls);
        if (kind == skCount) continue;
        e.Ints = t.Ints;
        e.Wide = t.Wide;
        e.Nulls = t.Nulls;
        if (t.Ints > 0) e.Acc = kind == skMin ? __int128(t.Min) : kind == skMax ? __int128(t.Max) : t.Sum;
      }
    }
    return;
  }
  for (int r : list) {
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (columns[f].Def)
        read[f] = ReadKept(columns[f], storage->BufferOf(r));
      else
        read[f] = KeptReadOf(defs[f] ? storage->RecordValue(r, defs[f]) : controller_->GetValueByField(r, fields[f]));
    }
    bool any = false;
    for (int i = 0; i < n; ++i) {
      TKeptFooterItem& e = keptFooter_[std::size_t(i)];
      if (e.Exact)
        e.Exact = TakeKeptValue<true>(e, kinds[std::size_t(i)], read[std::size_t(source[std::size_t(i)])], keptNullIgnore_);
      any = any || e.Exact;
    }
    // Values no item keeps (floats, texts): the footer is a whole calculation's at each change.
    if (!any) return;
  }
}

void TcxDataSummary::NoteLeaving(int record) {
  leaving_ = TLeaving::None;
  leavingCount_ = 0;
  if (keptFooterBuild_ != controller_->Info()->ListBuild()) return;
  TcxDataFooterSummaryItems* items = FooterSummaryItems();
  // A footer with no item keeps nothing of the record: what TakeKeptOfList keeps of none.
  if (items->Count() == 0) {
    if (keptFooter_.empty()) keptNullIgnore_ = options_.Contains(soNullIgnore);
    return;
  }
  if (keptFooter_.empty()) TakeKeptOfList();
  // The fields and their integer columns as the kept values took them, while the items stay.
  const bool kept = noteSourcesKept_ && noteItemsChanges_ == itemsChanges_;
  if (!kept) SourceFieldsInto(items, noteFields_, noteSource_);
  // Each field read once, however many items read it.
  // Kept values are of the controller's own storage (no provider or grid mode): read from it directly.
  noteRead_.resize(noteFields_.size());
  TcxDataStorage* storage = controller_->Storage();
  for (std::size_t f = 0; f < noteFields_.size(); ++f) {
    // The column as the kept values read it while its definition and type stay.
    const TKeptColumn& c = noteColumns_[f];
    const bool same = kept && noteFields_[f]->ValueDef() == c.Def && (c.Def == nullptr || c.Def->ValueType() == c.Type);
    const TKeptColumn column = same ? c : KeptColumnOf(noteFields_[f]);
    if (column.Def) {
      noteRead_[f] = ReadKept(column, storage->BufferOf(record));
      continue;
    }
    TcxValueDef* def = noteFields_[f]->ValueDef();
    noteRead_[f] = def ? KeptReadOf(storage->RecordValue(record, def)) : TKeptRead();
  }
  leaving_ = TLeaving::Record;
  leavingCount_ = noteSource_.size();
}

void TcxDataSummary::NoteArriving() {
  leaving_ = TLeaving::None;
  leavingCount_ = 0;
  if (keptFooterBuild_ != controller_->Info()->ListBuild()) return;
  if (keptFooter_.empty()) TakeKeptOfList();
  leaving_ = TLeaving::Arriving;
  leavingCount_ = std::size_t(FooterSummaryItems()->Count());
}

void TcxDataSummary::TakeOutLeaving(bool inList) {
  TcxDataFooterSummaryItems* items = FooterSummaryItems();
  const bool held = keptFooterBuild_ != 0 && leavingCount_ == std::size_t(items->Count()) &&
                    keptFooter_.size() == leavingCount_;
  keptFooterBuild_ = 0;
  // The run calculates the summaries unless they are locked (NoteRecordsChanged).
  footerInPlace_ = !controller_->IsSummaryLocked() || controller_->GetRecordCount() == 0;
  if (!held) return;
  if (inList) {
    const bool record = leaving_ == TLeaving::Record;
    TKeptFooterItem* kept = keptFooter_.data();
    const TcxSummaryKind* kinds = keptKinds_.data();
    const int* source = noteSource_.data();
    const TKeptRead* read = noteRead_.data();
    const bool nullIgnore = keptNullIgnore_;
    for (std::size_t i = 0, n = leavingCount_; i < n; ++i) {
      TKeptFooterItem& e = kept[i];
      if (!e.Exact) return;
      // The leaving record's value of the item's field (an arriving one's: Null).
      const int f = record ? source[i] : -1;
      static const TKeptRead null;
      const TKeptRead& v = f == -1 ? null : read[f];
      if (TakeKeptValue<false>(e, kinds[i], v, nullIgnore)) continue;
      // A minimum or maximum that leaves while other integers stay is found again among them, in
      // one pass over the list for that item alone.
      if (f == -1 || !TakeOutExtreme(e, kinds[i], v, noteFields_[std::size_t(f)])) return;
    }
  }
  leaving_ = TLeaving::None;
  leavingCount_ = 0;
  footerTakenOut_ = true;
  // A record the list did not hold changes no value.
  footerKeptAsIs_ = !inList;
  keptFooterBuild_ = controller_->Info()->ListBuild();
}

void TcxDataSummary::TakeInArriving(int record) {
  if (!footerTakenOut_ || keptFooterBuild_ != controller_->Info()->ListBuild()) return;
  TcxDataFooterSummaryItems* items = FooterSummaryItems();
  SourceFieldsInto(items, noteFields_, noteSource_);
  // Anything the running values cannot take makes the next calculation a whole one.
  auto whole = [this] {
    footerTakenOut_ = false;
    keptFooterBuild_ = 0;
  };
  if (noteSource_.size() != keptFooter_.size()) return whole();
  for (std::size_t i = 0; i < noteSource_.size(); ++i) {
    TKeptFooterItem& e = keptFooter_[i];
    if (!e.Exact || noteSource_[i] == -1) return whole();
    const Variant v = controller_->GetValueByField(record, noteFields_[std::size_t(noteSource_[i])]);
    if (!TakeKeptValue<true>(e, items->Items(int(i))->Kind(), KeptReadOf(v), keptNullIgnore_)) return whole();
  }
  footerKeptAsIs_ = false;
}

void TcxDataSummary::FinalizeValues(TcxDataSummaryItems* items, TcxDataSummaryValues& values,
                                    TcxDataSummaryCountValues& counts) {
  for (int i = 0; i < items->Count(); ++i)
    FinalizeValue(items->Items(i), values[std::size_t(i)], counts[std::size_t(i)]);
}

void TcxDataSummary::CalculateFooter() {
  TcxDataFooterSummaryItems* items = FooterSummaryItems();
  // No item, its values kept: the footer reads nothing (what the kept road below gives).
  if (items->Count() == 0 && footerTakenOut_ && keptFooterBuild_ == controller_->Info()->ListBuild() &&
      keptFooter_.empty() && keptNullIgnore_ == options_.Contains(soNullIgnore)) {
    footerInPlace_ = footerTakenOut_ = false;
    controller_->CountRoad(drFooterFromKept);
    if (!footerKeptAsIs_) footerValues_.clear();
    footerFromKept_ = false;
    return;
  }
  const uint64_t build = controller_->Info()->ListBuild();
  const bool nullIgnore = options_.Contains(soNullIgnore);
  const bool inPlace = std::exchange(footerInPlace_, false);
  // The kept values give each item's result alone, whatever the order of the additions (the
  // footer kept as it is too: a summary change may have added the records up in the order shown,
  // the whole run adds them up in index order): integers and Nulls only.
  auto given = [&] {
    for (const TKeptFooterItem& e : keptFooter_)
      if (!e.Exact) return false;
    return true;
  };
  if (footerTakenOut_ && keptFooterBuild_ == build && keptFooter_.size() == std::size_t(items->Count()) &&
      keptNullIgnore_ == nullIgnore && given()) {
    // A record's part was taken out of the values kept: the others make the footer as they are.
    footerTakenOut_ = false;
    controller_->CountRoad(drFooterFromKept);
    if (footerKeptAsIs_) return;
    const std::size_t n = keptFooter_.size();
    // Only the items whose kept values moved since they made their value are made again.
    const bool over = footerFromKept_ && footerValues_.size() == n;
    footerValues_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      TKeptFooterItem& e = keptFooter_[i];
      if (over && !e.Moved) continue;
      e.Moved = false;
      footerValues_[i] = ValueOfKept(keptKinds_[i], e, nullIgnore);
    }
    footerFromKept_ = true;
    return;
  }
  footerTakenOut_ = false;
  keptFooterBuild_ = 0;
  footerFromKept_ = false;
  controller_->CountRoad(drFooterCalculated);
  std::vector<Variant> values;
  std::vector<int> counts;
  // Again from the start while a summary handler adds or frees items.
  for (unsigned itemsAtStart = ~itemsChanges_; itemsAtStart != itemsChanges_;) {
    // A summary handler that freed the controller ends the calculation.
    if (controller_->IsFreed()) return;
    itemsAtStart = itemsChanges_;
    values.assign(std::size_t(FooterSummaryItems()->Count()), Variant());
    counts.assign(values.size(), 0);
    // A live list is read as it stands: the next in-place change keeps it live.
    TcxRecordIndexList live;
    bool isLive = controller_->Info()->CopyLiveList(live);
    // The whole run adds the records up in index order, before it sorts them (a total of floats,
    // or one past a Null, depends on the order): so does a calculation after a change in place.
    // One over the selected records reads them as shown, in the whole run too.
    if (inPlace && !controller_->Info()->IsSummaryOnSelection()) {
      if (!isLive) live = controller_->Info()->RecordList();
      if (!cxSortRecordIndexes(live, controller_->GetRecordCount())) std::sort(live.begin(), live.end());
      isLive = true;
    }
    if (!controller_->IsGridMode())
      AccumulateRange(FooterSummaryItems(), 0, int(isLive ? live.size() : controller_->Info()->RecordList().size()) - 1,
                      values, counts, isLive ? &live : nullptr);
    // Taken from the list at the next change in place (TakeKeptOfList): a run of whole
    // calculations reads no more.
    keptFooter_.clear();
    noteSourcesKept_ = false;
  }
  keptFooterBuild_ = controller_->IsGridMode() || controller_->IsProviderMode() ? 0 : build;
  FinalizeValues(FooterSummaryItems(), values, counts);
  footerValues_ = std::move(values);
}

// Merges the running value and count of a child group into those of its parent (the kinds
// without a handler combine exactly as if the child's records had been taken one by one).
void TcxDataSummary::MergePartial(TcxDataSummaryItem* item, const Variant& child, int childCount, Variant& parent,
                                  int& parentCount) {
  parentCount += childCount;
  if (child.IsEmpty()) return;
  if (parent.IsEmpty()) {
    parent = child;
    return;
  }
  if (child.IsNull() || parent.IsNull()) return;
  CombineValue(item->Kind(), child, parent);
}

bool TcxDataSummary::CalculateGroupsByMerging() {
  // Every level uses the same items here; without a summary handler and without counting only
  // selected records, the records are read once, in storage order, into their innermost group,
  // and each group passes its running values up to its parent.
  TcxCustomDataControllerInfo* info = controller_->Info();
  TcxDataGroups& groups = info->DataGroups();
  TcxDataSummaryItems* items = DefaultGroupSummaryItems();
  bool onSelection = options_.Contains(soSelectedRecords) ||
                     (options_.Contains(soMultipleSelectedRecords) && controller_->CountSelectedRows() > 1);
  if (items->OnSummary || onSelection || groups.Count() == 0) return false;
  // Without a summary group every grouping level's items are the summary's own.
  if ((groups_ && groups_->Count() != 0) || groups.LevelCount() > controller_->Groups()->GroupingLevelCount())
    for (int l = 0; l < groups.LevelCount(); ++l)
      if (GroupSummaryItemsOfLevel(l) != items) return false;
  uint64_t build = info->GroupsBuild();
  // No item: every group's values are none, and no record is read (a view grouped with no group
  // summary, whose records deleted one by one made a table of every record's group each).
  if (items->Count() == 0) {
    groups.ClearSummaryValues();
    keptGroups_.reset();
    MergedFromNowInto(items, mergedFrom_);
    mergedBuild_ = build;
    return true;
  }
  // A record deleted in place: its part taken out of the values kept.
  if (CalculateKeptGroups(items)) {
    controller_->CountRoad(drGroupSummariesFromKept);
    return true;
  }
  TMergedFrom from = MergedFromNow(items);
  DropKeptGroupValues();
  if (from == mergedFrom_) {
    // These very groups hold the values merged from the same items over the same values (a
    // handler after the summary may have changed them: then they are merged again).
    if (build == mergedBuild_ && !OnAfterSummary) return true;
    // The groups of an earlier run, cut again from the same order of the same values: their
    // values of then still hold.
    if (from.GroupsToken != 0 && info->TakeCarriedSummaries()) {
      mergedBuild_ = build;
      return true;
    }
  }
  mergedFrom_ = TMergedFrom();
  keptGroups_.reset();
  int n = items->Count();
  std::size_t gcount = std::size_t(groups.Count());
  int last = groups.LevelCount() - 1;
  const TcxRecordIndexList& list = info->RecordList();
  int records = controller_->GetRecordCount();
  // The innermost group of each record: through the runs of the sort that cut the groups (in
  // the run that cut them, or after it while they are the groups cut from the kept order), or
  // from a table of every record's group made from the groups' records.
  TcxRecordRuns runs = info->SortKeys()->RecordRuns();
  const int* groupOfRun = info->GroupOfRun().data();
  bool byRuns = runs.Count == std::size_t(std::max(records, 0)) && !info->GroupOfRun().empty();
  std::vector<uint32_t> mergedRuns;
  std::vector<int> keptGroupOfRun;
  if (!byRuns && info->KeptGroupRuns(runs, mergedRuns, keptGroupOfRun) &&
      runs.Count == std::size_t(std::max(records, 0))) {
    byRuns = true;
    groupOfRun = keptGroupOfRun.data();
  }
  // Otherwise a table of each record's innermost group plus one (0: none), of 16 bits while the
  // groups are fewer than 65,535, on large pages: a block kept from the last grouping of as many
  // records takes no fresh page.
  std::vector<uint16_t, TcxLargeAllocator<uint16_t>> groupOfRecord16;
  std::vector<int, TcxLargeAllocator<int>> groupOfRecord32;
  const bool narrowTable = gcount < 65535;
  if (!byRuns) {
    // Unset at first: when the groups hold every record, each entry is written once.
    std::size_t all = std::size_t(std::max(records, 0));
    auto fillTable = [&](auto& table) {
      table.resize(all);
      auto fill = [&] {
        std::size_t written = 0;
        for (int g = 0; g < groups.Count(); ++g) {
          const auto& gi = groups.Items(g);
          if (gi.Level != last) continue;
          for (int p = gi.BeginIndex; p <= gi.EndIndex; ++p) {
            int r = list[std::size_t(p)];
            if (r < 0 || r >= records) continue;
            table[std::size_t(r)] = static_cast<std::decay_t<decltype(table[0])>>(g + 1);
            ++written;
          }
        }
        return written;
      };
      if (list.size() != all || fill() != all) {
        std::fill(table.begin(), table.end(), 0);
        fill();
      }
    };
    if (narrowTable)
      fillTable(groupOfRecord16);
    else
      fillTable(groupOfRecord32);
  }
  // Keys of 16 bits: the group of each key, read once per record.
  std::vector<int> groupOfKey;
  if (byRuns && runs.ShortKey != nullptr && runs.KeyCount <= 65536) {
    groupOfKey.resize(runs.KeyCount);
    for (std::size_t k = 0; k < runs.KeyCount; ++k) {
      uint32_t run = runs.RunOfKey[k];
      groupOfKey[k] = run == cxNoRun ? -1 : groupOfRun[runs.Merged != nullptr ? runs.Merged[run] : run];
    }
  }
  // Items over a stored Integer, LargeInt, Float or DateTime column read it typed.
  bool nullIgnore = options_.Contains(soNullIgnore);
  TcxDataStorage* storage = controller_->Storage();
  std::vector<TTypedSummary> typed;
  std::vector<int> typedOf(std::size_t(n), -1);
  for (int i = 0; i < n; ++i) {
    TcxDataSummaryItem* item = items->Items(i);
    TcxCustomDataField* field = item->DataField();
    TcxSummaryKind kind = item->Kind();
    if (!item->CanCalculate() || field == nullptr || kind == skNone || records != storage->RecordsCount() ||
        storage->IsBorrowed())
      continue;
    TcxValueDef* def = controller_->InPlaceValueDef(field);
    if (def == nullptr || def->BufferSize() == 0 || ColumnTag(def->ValueType()) == TRunTag::Empty) continue;
    typedOf[std::size_t(i)] = int(typed.size());
    typed.push_back({kind, def->Offset(), ColumnTag(def->ValueType()), decltype(TTypedSummary::Values)(gcount),
                     decltype(TTypedSummary::Counts)(gcount, 0)});
    // A sum's values kept for deletions in place (TKeptGroups::Values) are read off the Nulls.
    if (TKeptGroups::IsIntegerSum(typed.back()) && !nullIgnore) typed.back().Nulls.assign(gcount, 0);
  }
  auto accumulate = [&](TTypedSummary& t, auto groupOf) {
    std::size_t all = std::size_t(records);
    switch (t.Tag) {
      case TRunTag::Int32: AccumulateTyped<TRunTag::Int32>(t, storage, all, groupOf, nullIgnore); break;
      case TRunTag::Int64: AccumulateTyped<TRunTag::Int64>(t, storage, all, groupOf, nullIgnore); break;
      case TRunTag::Date: AccumulateTyped<TRunTag::Date>(t, storage, all, groupOf, nullIgnore); break;
      default: AccumulateTyped<TRunTag::Double>(t, storage, all, groupOf, nullIgnore); break;
    }
  };
  const uint16_t* shortKey = runs.ShortKey;
  const int* groupOfShortKey = groupOfKey.data();
  const uint16_t* groupOfEach16 = groupOfRecord16.data();
  const int* groupOfEach32 = groupOfRecord32.data();
  // f(groupOf): each record's innermost group (-1: none) as read here.
  auto withGroupOf = [&](auto f) {
    if (!groupOfKey.empty())
      f([shortKey, groupOfShortKey](std::size_t r) { return groupOfShortKey[shortKey[r]]; });
    else if (byRuns)
      f([&runs, groupOfRun](std::size_t r) { return groupOfRun[runs.RunOf(r)]; });
    else if (narrowTable)
      f([groupOfEach16](std::size_t r) { return int(groupOfEach16[r]) - 1; });
    else
      f([groupOfEach32](std::size_t r) { return groupOfEach32[r] - 1; });
  };
  for (TTypedSummary& t : typed) withGroupOf([&](auto groupOf) { accumulate(t, groupOf); });
  // The other items through their Variant values.
  std::vector<TcxCustomDataField*> fields;
  std::vector<int> source = SourceFields(items, fields);
  std::vector<bool> readField(fields.size(), false);
  bool anyGeneral = false;
  for (int i = 0; i < n; ++i) {
    if (typedOf[std::size_t(i)] != -1 || !items->Items(i)->CanCalculate()) continue;
    anyGeneral = true;
    if (source[std::size_t(i)] != -1) readField[std::size_t(source[std::size_t(i)])] = true;
  }
  std::vector<Variant> values(anyGeneral ? gcount * std::size_t(n) : 0);
  std::vector<int> counts(values.size(), 0);
  TIntegerRuns intRuns(values.size());
  std::vector<Variant> read(fields.size());
  for (int r = 0; anyGeneral && r < records; ++r) {
    std::size_t at = std::size_t(r);
    int g = !groupOfKey.empty() ? groupOfShortKey[shortKey[at]]
            : byRuns            ? groupOfRun[runs.RunOf(at)]
            : narrowTable       ? int(groupOfEach16[at]) - 1
                                : groupOfEach32[at] - 1;
    if (g < 0) continue;
    for (std::size_t f = 0; f < fields.size(); ++f)
      if (readField[f]) read[f] = controller_->GetValueByField(r, fields[f]);
    std::size_t base = std::size_t(g) * std::size_t(n);
    for (int i = 0; i < n; ++i) {
      TcxDataSummaryItem* item = items->Items(i);
      if (!item->CanCalculate() || typedOf[std::size_t(i)] != -1) continue;
      int s = source[std::size_t(i)];
      const Variant& value = s != -1 ? read[std::size_t(s)] : Null();
      const std::size_t slot = base + std::size_t(i);
      if (item->Kind() == skCount) {
        if (!(nullIgnore && (value.IsNull() || value.IsEmpty()))) ++counts[slot];
        continue;
      }
      const TVarType vt = value.VarType();
      const bool isInt = IsIntegralVarType(vt) && vt != varBoolean;
      if (TakeIntoRun(item->Kind(), value, isInt, isInt ? value.AsInt64() : 0, nullIgnore, intRuns[slot], counts[slot], values[slot]))
        continue;
      intRuns[slot].Flush(values[slot]);
      AccumulateValue(item, r, value, counts[slot], values[slot]);
    }
  }
  for (int g = groups.Count() - 1; g >= 0; --g) {
    int parent = groups.Items(g).Parent;
    if (parent == -1) continue;
    for (TTypedSummary& t : typed) {
      t.Counts[std::size_t(parent)] += t.Counts[std::size_t(g)];
      if (!t.Nulls.empty()) t.Nulls[std::size_t(parent)] += t.Nulls[std::size_t(g)];
      MergeRun(t.Kind, t.Values[std::size_t(g)], t.Values[std::size_t(parent)]);
    }
    if (!anyGeneral) continue;
    std::size_t base = std::size_t(g) * std::size_t(n);
    std::size_t pbase = std::size_t(parent) * std::size_t(n);
    for (int i = 0; i < n; ++i)
      if (typedOf[std::size_t(i)] == -1)
        MergeRuns(items->Items(i), intRuns[base + std::size_t(i)], values[base + std::size_t(i)],
                  counts[base + std::size_t(i)], intRuns[pbase + std::size_t(i)], values[pbase + std::size_t(i)],
                  counts[pbase + std::size_t(i)]);
  }
  std::vector<Variant> v(static_cast<std::size_t>(n));
  std::vector<int> c(static_cast<std::size_t>(n));
  for (int g = 0; g < groups.Count(); ++g) {
    std::size_t base = std::size_t(g) * std::size_t(n);
    for (int i = 0; i < n; ++i) {
      int t = typedOf[std::size_t(i)];
      if (t != -1) {
        v[std::size_t(i)] = RunToVariant(typed[std::size_t(t)].Values[std::size_t(g)]);
        c[std::size_t(i)] = typed[std::size_t(t)].Counts[std::size_t(g)];
      } else if (anyGeneral) {
        intRuns[base + std::size_t(i)].Flush(values[base + std::size_t(i)]);
        v[std::size_t(i)] = values[base + std::size_t(i)];
        c[std::size_t(i)] = counts[base + std::size_t(i)];
      } else {
        v[std::size_t(i)] = Variant();
        c[std::size_t(i)] = 0;
      }
    }
    FinalizeValues(items, v, c);
    groups.Items(g).SummaryValues = v;
  }
  mergedFrom_ = std::move(from);
  mergedBuild_ = build;
  // Kept for records deleted in place while every item was read typed.
  if (!anyGeneral && !typed.empty()) {
    keptGroups_ = std::make_unique<TKeptGroups>();
    // Each integer sum's values in each group: its count less its Nulls.
    keptGroups_->Values.assign(typed.size(), std::vector<int>());
    for (std::size_t ti = 0; ti < typed.size(); ++ti) {
      TTypedSummary& t = typed[ti];
      if (!TKeptGroups::IsIntegerSum(t)) continue;
      keptGroups_->Values[ti].assign(t.Counts.begin(), t.Counts.end());
      for (std::size_t g = 0; g < t.Nulls.size(); ++g) keptGroups_->Values[ti][g] -= t.Nulls[g];
      t.Nulls = {};
    }
    // Each integer Min's or Max's extremes, where the groups are not so many that they would
    // take more room than the records.
    keptGroups_->Extremes.resize(typed.size());
    for (std::size_t ti = 0; ti < typed.size() && gcount * 2 <= std::size_t(records); ++ti) {
      const TTypedSummary& t = typed[ti];
      if ((t.Kind != skMin && t.Kind != skMax) || (t.Tag != TRunTag::Int32 && t.Tag != TRunTag::Int64)) continue;
      TExtremes& x = keptGroups_->Extremes[ti];
      x.Kind = t.Kind;
      x.Slots.resize(gcount * TExtremes::kDepth);
      x.Sizes.assign(gcount, 0);
      withGroupOf([&](auto groupOf) {
        if (t.Tag == TRunTag::Int32)
          CollectExtremes<TRunTag::Int32>(x, t.Offset, storage, std::size_t(records), groupOf);
        else
          CollectExtremes<TRunTag::Int64>(x, t.Offset, storage, std::size_t(records), groupOf);
      });
    }
    keptGroups_->Typed = std::move(typed);
    keptGroups_->TypedOf = std::move(typedOf);
    keptGroups_->Build = build;
  }
  return true;
}

bool TcxDataSummary::CalculateKeptGroups(TcxDataSummaryItems* items) {
  TKeptGroups* k = keptGroups_.get();
  TcxCustomDataControllerInfo* info = controller_->Info();
  TcxDataGroups& groups = info->DataGroups();
  if (k == nullptr || !k->TakenOut) return false;
  k->TakenOut = false;
  // The groups the take-out left, no other change since; the items, their fields and options
  // those of the values.
  const std::size_t gcount = std::size_t(groups.Count());
  if (k->Build != info->GroupsBuild() || controller_->Storage()->ChangeStamp() != k->LeftStamp ||
      !MergedFromIsNow(items, true) ||
      k->TypedOf.size() != std::size_t(items->Count()) || k->Typed.empty() || k->Typed[0].Values.size() != gcount) {
    keptGroups_.reset();
    return false;
  }
  const bool nullIgnore = options_.Contains(soNullIgnore);
  const int last = groups.LevelCount() - 1;
  TcxDataStorage* storage = controller_->Storage();
  std::vector<int> records;
  for (const auto& [ti, g] : k->Again) {
    TTypedSummary& t = k->Typed[std::size_t(ti)];
    // An innermost group's records: its positions (read with the groups' shifts pending).
    const int begin = groups.FirstRecordPos(g), end = groups.LastRecordPos(g);
    t.Values[std::size_t(g)] = TRunValue();
    if (groups.LevelOf(g) == last) {
      controller_->CountRoad(drGroupRecordsReadAgain);
      const int counted = t.Counts[std::size_t(g)];
      t.Counts[std::size_t(g)] = 0;
      if ((t.Kind == skMin || t.Kind == skMax) && (t.Tag == TRunTag::Int32 || t.Tag == TRunTag::Int64)) {
        // An integer extreme is the same in any order: its records as the list holds them. Its
        // most extreme values are taken again with them.
        TExtremes* x = std::size_t(ti) < k->Extremes.size() && k->Extremes[std::size_t(ti)].Kept()
                           ? &k->Extremes[std::size_t(ti)]
                           : nullptr;
        if (x != nullptr) x->Sizes[std::size_t(g)] = 0;
        for (int p = begin; p <= end; ++p) {
          const TRunValue v = ReadRunOf(t, storage->BufferOf(info->RecordAt(p)));
          TakeRun(t, std::size_t(g), v, nullIgnore);
          if (x != nullptr && v.Tag != TRunTag::Empty) x->Offer(std::size_t(g), Int64(v.I));
        }
      } else {
        // Its records in the storage's order, as the whole calculation reads them.
        records.clear();
        for (int p = begin; p <= end; ++p) records.push_back(info->RecordAt(p));
        std::sort(records.begin(), records.end());
        for (int r : records) TakeRun(t, std::size_t(g), ReadRunOf(t, storage->BufferOf(r)), nullIgnore);
      }
      if (t.Counts[std::size_t(g)] != counted) {
        keptGroups_.reset();
        return false;
      }
    } else {
      // Its children's values merged as the whole calculation merges them: the last first.
      std::vector<int> children;
      groups.ForEachChildGroup(g, [&](int c) { children.push_back(c); });
      for (auto c = children.rbegin(); c != children.rend(); ++c)
        MergeRun(t.Kind, t.Values[std::size_t(*c)], t.Values[std::size_t(g)]);
    }
  }
  k->Again.clear();
  const int n = items->Count();
  // The groups kept their values: only the deleted record's are written again.
  const bool touchedOnly = std::exchange(groupValuesKept_, false);
  const std::size_t count = touchedOnly ? k->Touched.size() : gcount;
  for (std::size_t at = 0; at < count; ++at) {
    const std::size_t g = touchedOnly ? std::size_t(k->Touched[at]) : at;
    // Each item's value written where the group holds it (a group whose values went takes room
    // for them first).
    TcxGroupSummaryValues& held = groups.SummaryValuesOf(int(g));
    // The values kept: an item whose value stayed is not written again.
    const bool kept = touchedOnly && held.size() == std::size_t(n) && at < 64;
    if (held.size() != std::size_t(n)) held = std::vector<Variant>(std::size_t(n));
    for (int i = 0; i < n; ++i) {
      const int ti = k->TypedOf[std::size_t(i)];
      Variant& v = held[std::size_t(i)];
      if (ti == -1) {
        v = Variant();
        FinalizeValue(items->Items(i), v, 0);
        continue;
      }
      if (kept && (k->Stays[std::size_t(ti)] >> at & 1) != 0) continue;
      // A typed item calculates, of the kind it was read with (MergedFromIsNow above).
      const TTypedSummary& t = k->Typed[std::size_t(ti)];
      v = RunToVariant(t.Values[g]);
      FinalizeOfKind(t.Kind, v, t.Counts[g]);
    }
  }
  k->Build = info->GroupsBuild();
  // The same items and option: the values now merged from these groups and stored values.
  mergedFrom_.GroupsToken = info->GroupsToken();
  mergedFrom_.ChangeStamp = controller_->Storage()->ChangeStamp();
  mergedBuild_ = k->Build;
  return true;
}

void TcxDataSummary::NoteLeavingGroups(int record) {
  TKeptGroups* k = keptGroups_.get();
  if (k == nullptr) return;
  k->LeavingNoted = false;
  k->TakenOut = false;
  TcxCustomDataControllerInfo* info = controller_->Info();
  const TcxDataGroups& groups = info->DataGroups();
  TcxDataStorage* storage = controller_->Storage();
  // The values kept are of these groups and stored values (their layout too). The items and the
  // option are checked once, by the calculation that takes the values (CalculateKeptGroups): a
  // handler the owner runs meanwhile may change them.
  if (k->Build != mergedBuild_ || mergedBuild_ != info->GroupsBuild() || groups.Count() == 0 ||
      mergedFrom_.GroupsToken != info->GroupsToken() || mergedFrom_.ChangeStamp != storage->ChangeStamp() ||
      storage->IsBorrowed() || k->Typed[0].Values.size() != std::size_t(groups.Count())) {
    keptGroups_.reset();
    return;
  }
  const Byte* b = storage->BufferOf(record);
  k->Leaving.resize(k->Typed.size());
  for (std::size_t ti = 0; ti < k->Typed.size(); ++ti) k->Leaving[ti] = ReadRunOf(k->Typed[ti], b);
  k->LeavingNoted = true;
}

void TcxDataSummary::NoteLeft() {
  if (keptGroups_ && keptGroups_->LeavingNoted) keptGroups_->LeftStamp = controller_->Storage()->ChangeStamp();
}

bool TcxDataSummary::TakeOutOfGroups(const TcxDataGroups& groups, int holder, bool keepValues) {
  groupValuesKept_ = false;
  TKeptGroups* k = keptGroups_.get();
  if (k == nullptr) return false;
  const bool noted = k->LeavingNoted;
  k->LeavingNoted = false;
  k->TakenOut = false;
  k->Again.clear();
  k->Touched.clear();
  k->Stays.resize(k->Typed.size());
  // Nothing changed the records since the deleted one left.
  if (!noted || controller_->Storage()->ChangeStamp() != k->LeftStamp ||
      k->Typed[0].Values.size() != std::size_t(groups.Count())) {
    keptGroups_.reset();
    return false;
  }
  const int g = holder;
  if (g >= 0) {
    // Its group and the group's ancestors, innermost first; those it leaves empty go with it
    // (side by side: each held it alone, so each is its parent's only child).
    // Made in the room of the groups it leaves (Touched): no allocation per deletion.
    std::vector<int>& chain = k->Touched;
    for (int h = g; h != -1; h = groups.ParentOf(h)) chain.push_back(h);
    // Each holds the position: one that holds no other is left empty.
    std::size_t emptied = 0;
    while (emptied < chain.size() && groups.HoldsOnePos(chain[emptied])) ++emptied;
    const bool nullIgnore = options_.Contains(soNullIgnore);
    for (std::size_t ti = 0; ti < k->Typed.size(); ++ti) {
      TTypedSummary& t = k->Typed[ti];
      const TRunValue& v = k->Leaving[ti];
      const bool isNull = v.Tag == TRunTag::Empty;
      uint64_t& stays = k->Stays[ti];
      stays = 0;
      // The group at `at` keeps the value written of the item.
      auto stay = [&stays, emptied](std::size_t at) {
        if (at - emptied < 64) stays |= uint64_t(1) << (at - emptied);
      };
      if (isNull && nullIgnore) {
        stays = ~uint64_t(0);
        continue;
      }
      for (std::size_t at = 0; at < chain.size(); ++at) {
        const std::size_t h = std::size_t(chain[at]);
        --t.Counts[h];
        if (t.Kind == skCount || at < emptied) continue;
        // A Null leaves an average's count only.
        if (isNull) {
          if (t.Kind != skAverage) stay(at);
          continue;
        }
        TRunValue& sv = t.Values[h];
        if (k->IsIntegerSum(t)) {
          if (--k->Values[ti][h] == 0) {
            // Nulls alone start a sum at 0; nothing left, no value.
            sv = TRunValue();
            if (t.Counts[h] > 0) sv.Tag = TRunTag::Int32;
          } else {
            sv.I -= v.I;
          }
        } else if ((t.Kind == skMin || t.Kind == skMax) && v.IsInteger()) {
          // A minimum or maximum that leaves: the next kept in its innermost group, or found again
          // among the others.
          const __int128 was = sv.I;
          if (at == 0 && ti < k->Extremes.size() && k->Extremes[ti].Kept() &&
              k->Extremes[ti].TakeOut(h, Int64(v.I), sv.I)) {
            if (sv.I == was) stay(at);
            continue;
          }
          if (v.I == sv.I)
            k->Again.push_back({int(ti), int(h)});
          else
            stay(at);
        } else {
          // Floats: their sum depends on the order of the additions.
          k->Again.push_back({int(ti), int(h)});
        }
      }
    }
    if (emptied != 0) {
      // The groups that go: indexes chain[emptied - 1] .. g; every group kept before them.
      const auto from = std::ptrdiff_t(chain[emptied - 1]), to = std::ptrdiff_t(g) + 1;
      auto cut = [from, to](auto& v) {
        if (!v.empty()) v.erase(v.begin() + from, v.begin() + to);
      };
      for (TTypedSummary& t : k->Typed) {
        cut(t.Values);
        cut(t.Counts);
      }
      for (std::vector<int>& values : k->Values) cut(values);
      for (TExtremes& x : k->Extremes) x.Cut(std::size_t(from), std::size_t(to));
      chain.erase(chain.begin(), chain.begin() + std::ptrdiff_t(emptied));
    }
  }
  k->TakenOut = true;
  k->Build = controller_->Info()->GroupsBuild();
  groupValuesKept_ = keepValues;
  return true;
}

void TcxDataSummary::ReleaseKeptGroups() { keptGroups_.reset(); }

void TcxDataSummary::DropKeptGroupValues() {
  if (!std::exchange(groupValuesKept_, false)) return;
  controller_->Info()->DataGroups().ClearSummaryValues();
}

void TcxDataSummary::NoteGroupValuesBeforeEdit(int record) {
  TcxCustomDataControllerInfo* info = controller_->Info();
  TcxDataGroups& groups = info->DataGroups();
  TcxDataSummaryItems* items = DefaultGroupSummaryItems();
  TcxDataStorage* storage = controller_->Storage();
  groupChainReady_ = false;
  chainRecord_ = -1;
  chainOld_.clear();
  // The values CalculateGroupsByMerging left, for these groups and the values stored now, that no
  // handler after the summary may have changed.
  if (items->OnSummary || OnAfterSummary || options_.Contains(soSelectedRecords) ||
      options_.Contains(soMultipleSelectedRecords) || groups.Count() == 0 || mergedBuild_ != info->GroupsBuild() ||
      !MergedFromIsNow(items) || controller_->GetRecordCount() != storage->RecordsCount() ||
      storage->IsBorrowed() || record >= storage->RecordsCount())
    return;
  for (int l = 0; l < groups.LevelCount(); ++l)
    if (GroupSummaryItemsOfLevel(l) != items) return;
  for (int i = 0; i < items->Count(); ++i) {
    TcxDataSummaryItem* item = items->Items(i);
    if (!item->CanCalculate()) continue;
    TcxCustomDataField* field = item->DataField();
    TcxValueDef* def = field != nullptr ? controller_->InPlaceValueDef(field) : nullptr;
    if (def == nullptr || item->Kind() == skNone || def->BufferSize() == 0 ||
        ColumnTag(def->ValueType()) == TRunTag::Empty)
      return;
    // An average's total is not read back from its value: its ancestors would read every record.
    if (item->Kind() == skAverage && groups.LevelCount() > 1) return;
  }
  groupChainReady_ = true;
  // The running values kept of the groups' records hold for the groups' values as they are.
  if (!(chainFrom_ == mergedFrom_) || chainBuild_ != mergedBuild_) {
    chainItems_.clear();
    return;
  }
  chainRecord_ = record;
  const Byte* b = storage->Buffers()[std::size_t(record)];
  for (int i = 0; i < items->Count(); ++i) {
    TcxDataSummaryItem* item = items->Items(i);
    TcxValueDef* def = item->CanCalculate() ? controller_->InPlaceValueDef(item->DataField()) : nullptr;
    if (def == nullptr || ColumnTag(def->ValueType()) != TRunTag::Int32) {
      chainOld_.push_back({true, 0});
      continue;
    }
    const bool isNull = b == nullptr || b[def->Offset()] == 0;
    chainOld_.push_back({isNull, isNull ? 0 : ReadRun<TRunTag::Int32>(b + def->Offset() + 1).I});
  }
}

namespace {

// A kept running value of an item over an Integer column (TChainItem) with one record's value `x`
// replaced by `y` (each with whether it is Null, and whether the record is in the group before
// and after: one that leaves or joins the group takes no part on that side): false where only a
// pass over the group's records gives the result (an extreme that leaves for a less extreme
// value).
template <class Item>
bool ReplaceInChainItem(TcxSummaryKind kind, bool nullIgnore, Item& e, bool xIn, bool xNull, Int64 x, bool yIn,
                        bool yNull, Int64 y) {
  const int counted = int(yIn && (!yNull || !nullIgnore)) - int(xIn && (!xNull || !nullIgnore));
  xNull = xNull || !xIn;
  yNull = yNull || !yIn;
  switch (kind) {
    case skCount:
      e.Count += counted;
      return true;
    case skSum:
    case skAverage: {
      e.Acc += (yNull ? 0 : y) - (xNull ? 0 : x);
      e.Count += counted;
      e.HasValue = e.Count > 0;
      return true;
    }
    case skMin:
    case skMax: {
      auto beyond = [kind](Int64 a, Int64 b) { return kind == skMin ? a < b : a > b; };
      if (!xNull && e.HasValue && x == e.Acc) {
        // The extreme leaves: a value at least as far out takes its place; any other, a pass.
        if (yNull || beyond(x, y)) return false;
        e.Acc = y;
      } else if (!yNull && (!e.HasValue || beyond(y, e.Acc))) {
        e.Acc = y;
        e.HasValue = true;
      }
      e.Count += counted;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void TcxDataSummary::MoveChainGroups(int removed, int inserted) {
  decltype(chainItems_) moved;
  for (auto& [g, items] : chainItems_) {
    if (g == removed) continue;
    int to = g - int(removed >= 0 && g > removed);
    to += int(inserted >= 0 && to >= inserted);
    moved.emplace(to, std::move(items));
  }
  chainItems_ = std::move(moved);
}

bool TcxDataSummary::RecalculateGroupChain(int group, int also, bool leftGone) {
  if (!groupChainReady_) return false;
  groupChainReady_ = false;
  TcxCustomDataControllerInfo* info = controller_->Info();
  TcxDataGroups& groups = info->DataGroups();
  TcxDataSummaryItems* items = DefaultGroupSummaryItems();
  TcxDataStorage* storage = controller_->Storage();
  const int n = items->Count(), last = groups.LevelCount() - 1;
  const bool nullIgnore = options_.Contains(soNullIgnore);
  if (also == group) also = -1;
  for (int g : {group, also})
    if (g >= groups.Count() || (g >= 0 && groups.Items(g).Level != last)) return false;
  std::vector<TTypedSummary> typed(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    TcxDataSummaryItem* item = items->Items(i);
    if (!item->CanCalculate()) continue;
    TcxValueDef* def = controller_->InPlaceValueDef(item->DataField());
    typed[std::size_t(i)] = {item->Kind(), def->Offset(), ColumnTag(def->ValueType()),
                             decltype(TTypedSummary::Values)(1), decltype(TTypedSummary::Counts)(1, 0)};
  }
  std::vector<Variant> v(static_cast<std::size_t>(n));
  std::vector<int> c(static_cast<std::size_t>(n));
  auto finish = [&](int g) {
    for (int i = 0; i < n; ++i) {
      const TTypedSummary& t = typed[std::size_t(i)];
      v[std::size_t(i)] = t.Values.empty() ? Variant() : RunToVariant(t.Values[0]);
      c[std::size_t(i)] = t.Counts.empty() ? 0 : t.Counts[0];
    }
    FinalizeValues(items, v, c);
    groups.Items(g).SummaryValues = v;
  };
  for (int inner : {group, also}) {
    if (inner < 0) continue;
    // The innermost group: the edited record's old value out of the running values kept and its
    // new one in, where every item is over an Integer column and that is exact; otherwise its
    // records, in index order as the whole calculation takes them.
    const TcxDataGroupInfo& gi = groups.Items(inner);
    auto kept = chainItems_.find(inner);
    bool replaced = kept != chainItems_.end() && chainRecord_ >= 0 && chainOld_.size() == std::size_t(n) &&
                    kept->second.size() == std::size_t(n);
    const Byte* b = replaced ? storage->Buffers()[std::size_t(chainRecord_)] : nullptr;
    std::vector<TChainItem> after = replaced ? kept->second : std::vector<TChainItem>();
    for (int i = 0; replaced && i < n; ++i) {
      TTypedSummary& t = typed[std::size_t(i)];
      if (t.Kind == skNone) continue;
      if (t.Tag != TRunTag::Int32) {
        replaced = false;
        break;
      }
      const bool yNull = b == nullptr || b[t.Offset] == 0;
      const Int64 y = yNull ? 0 : ReadRun<TRunTag::Int32>(b + t.Offset + 1).I;
      TChainItem& e = after[std::size_t(i)];
      // The record joins `group` from `also` (or from a group that went), or stays in `group`.
      const bool wasIn = inner == also || (also < 0 && !leftGone);
      replaced = ReplaceInChainItem(t.Kind, nullIgnore, e, wasIn, chainOld_[std::size_t(i)].first,
                                    chainOld_[std::size_t(i)].second, inner == group, yNull, y);
      t.Counts[0] = e.Count;
      // Written whether or not the group holds a value: `typed` still carries the values of the
      // group calculated before this one (the one a moved record joined).
      t.Values[0] = e.HasValue && t.Kind != skCount ? TRunValue{e.Acc, 0, TRunTag::Int32} : TRunValue();
    }
    if (replaced) {
      kept->second = std::move(after);
      controller_->CountRoad(drChainItemReplaced);
    } else {
      // One record at a time: a live list answers each without being made again.
      std::vector<int> records;
      records.reserve(std::size_t(gi.EndIndex - gi.BeginIndex + 1));
      for (int p = gi.BeginIndex; p <= gi.EndIndex; ++p) records.push_back(info->RecordAt(p));
      if (!std::is_sorted(records.begin(), records.end())) std::sort(records.begin(), records.end());
      const int* at = records.data();
      auto recordAt = [at](std::size_t i) { return std::size_t(at[i]); };
      auto inGroup = [](std::size_t) { return 0; };
      std::vector<TChainItem> chain(static_cast<std::size_t>(n));
      bool keep = true;
      for (int i = 0; i < n; ++i) {
        TTypedSummary& t = typed[std::size_t(i)];
        if (t.Kind == skNone) continue;
        t.Values[0] = TRunValue();
        t.Counts[0] = 0;
        switch (t.Tag) {
          case TRunTag::Int32: AccumulateTyped<TRunTag::Int32>(t, storage, records.size(), inGroup, nullIgnore, recordAt); break;
          case TRunTag::Int64: AccumulateTyped<TRunTag::Int64>(t, storage, records.size(), inGroup, nullIgnore, recordAt); break;
          case TRunTag::Date: AccumulateTyped<TRunTag::Date>(t, storage, records.size(), inGroup, nullIgnore, recordAt); break;
          default: AccumulateTyped<TRunTag::Double>(t, storage, records.size(), inGroup, nullIgnore, recordAt); break;
        }
        keep = keep && t.Tag == TRunTag::Int32;
        if (!keep) continue;
        TChainItem& e = chain[std::size_t(i)];
        e.Count = t.Counts[0];
        e.HasValue = t.Values[0].Tag != TRunTag::Empty;
        e.Acc = Int64(t.Values[0].I);
      }
      if (keep)
        chainItems_[inner] = std::move(chain);
      else
        chainItems_.erase(inner);
    }
    finish(inner);
    // Each ancestor: its children's running values merged, the last child first, as the whole
    // calculation merges them.
    std::vector<int> children;
    for (int parent = gi.Parent; parent != -1; parent = groups.Items(parent).Parent) {
      children.clear();
      groups.ForEachChildGroup(parent, [&](int child) { children.push_back(child); });
      for (TTypedSummary& t : typed)
        if (t.Kind != skNone) {
          t.Values[0] = TRunValue();
          t.Counts[0] = 0;
        }
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        const TcxGroupSummaryValues& values = groups.Items(*child).SummaryValues;
        for (int i = 0; i < n; ++i) {
          TTypedSummary& t = typed[std::size_t(i)];
          if (t.Kind == skNone) continue;
          TRunValue run;
          int count = 0;
          if (std::size_t(i) >= values.size() || !RunOfGroupValue(t.Kind, t.Tag, values[std::size_t(i)], run, count)) {
            chainItems_.clear();
            return false;
          }
          t.Counts[0] += count;
          TRunValue& sv = t.Values[0];
          if (run.Tag == TRunTag::Empty) continue;
          if (sv.Tag == TRunTag::Empty)
            sv = run;
          else
            CombineValue(t.Kind, run, sv);
        }
      }
      finish(parent);
    }
  }
  mergedFrom_ = MergedFromNow(items);
  mergedBuild_ = info->GroupsBuild();
  chainFrom_ = mergedFrom_;
  chainBuild_ = mergedBuild_;
  return true;
}

namespace {

// What a calculation by merging reads of an item: its field (none when it cannot calculate)
// and its kind.
std::pair<TcxCustomDataField*, TcxSummaryKind> MergedItem(TcxDataSummaryItem* item) {
  // The field of an item that calculates, null otherwise: an item without a field has none
  // either way (CanCalculate is true with a field).
  return {item->DataField(), item->Kind()};
}

}  // namespace

TcxDataSummary::TMergedFrom TcxDataSummary::MergedFromNow(TcxDataSummaryItems* items) const {
  TMergedFrom from;
  MergedFromNowInto(items, from);
  return from;
}

void TcxDataSummary::MergedFromNowInto(TcxDataSummaryItems* items, TMergedFrom& from) const {
  from.GroupsToken = controller_->Info()->GroupsToken();
  from.ChangeStamp = controller_->Storage()->ChangeStamp();
  from.NullIgnore = options_.Contains(soNullIgnore);
  from.Items.clear();
  for (int i = 0; i < items->Count(); ++i) from.Items.push_back(MergedItem(items->Items(i)));
}

bool TcxDataSummary::MergedFromIsNow(TcxDataSummaryItems* items, bool itemsOnly) const {
  if (!itemsOnly && (mergedFrom_.GroupsToken != controller_->Info()->GroupsToken() ||
                     mergedFrom_.ChangeStamp != controller_->Storage()->ChangeStamp()))
    return false;
  if (mergedFrom_.NullIgnore != options_.Contains(soNullIgnore) || mergedFrom_.Items.size() != std::size_t(items->Count()))
    return false;
  for (int i = 0; i < items->Count(); ++i)
    if (mergedFrom_.Items[std::size_t(i)] != MergedItem(items->Items(i))) return false;
  return true;
}

void TcxDataSummary::CalculateGroups() {
  TcxDataGroups& groups = controller_->Info()->DataGroups();
  int levels = groups.LevelCount();
  int last = levels - 1;
  if (levels == 0) return;
  const uint64_t fromKept = controller_->roads_[drGroupSummariesFromKept];
  if (CalculateGroupsByMerging()) {
    if (controller_->roads_[drGroupSummariesFromKept] == fromKept) controller_->CountRoad(drGroupSummariesCalculated);
    return;
  }
  controller_->CountRoad(drGroupSummariesCalculated);
  DropKeptGroupValues();
  mergedFrom_ = TMergedFrom();
  keptGroups_.reset();
  // Every level again from the start when a summary handler adds or frees items or summary
  // groups (the level's items may be gone); no more of it when one frees the controller.
  for (unsigned itemsAtStart = ~itemsChanges_; itemsAtStart != itemsChanges_;) {
    itemsAtStart = itemsChanges_;
    auto goesOn = [&] { return itemsAtStart == itemsChanges_ && !controller_->IsFreed(); };
    for (int level = 0; level < levels && goesOn(); ++level) {
      TcxDataSummaryItems* items = GroupSummaryItemsOfLevel(level);
      if (items == nullptr) continue;
      std::vector<Variant> values;
      std::vector<int> counts;
      // The integer running values go on from one innermost group's range to the next.
      TIntegerRuns runs;
      int current = -1;
      auto finish = [&] {
        if (current == -1 || !goesOn()) return;
        FlushRuns(runs, values);
        FinalizeValues(items, values, counts);
        groups.Items(current).SummaryValues = values;
      };
      for (int g = 0; g < groups.Count() && goesOn(); ++g) {
        const auto& gi = groups.Items(g);
        if (gi.Level == level) {
          finish();
          current = g;
          values.assign(std::size_t(items->Count()), Variant());
          counts.assign(values.size(), 0);
          runs.assign(values.size(), TIntegerRun());
        }
        if (gi.Level == last) AccumulateRange(items, gi.BeginIndex, gi.EndIndex, values, counts, nullptr, &runs);
      }
      finish();
    }
  }
}

void TcxDataSummary::DoAfterSummary() {
  // A handler of the calculation that freed the controller: nothing more is told.
  if (!OnAfterSummary || controller_->IsFreed()) return;
  if (controller_->IsLoading()) {
    controller_->afterSummaryPending_ = true;
    return;
  }
  controller_->afterSummaryPending_ = false;
  if (controller_->IsPattern() || controller_->IsSummaryLocked()) return;
  inAfterSummary_ = true;
  Finally reset{[&] { inAfterSummary_ = false; }};
  OnAfterSummary(this);
}

Variant TcxDataSummary::FooterSummaryValueAt(int index) const {
  if (index >= 0 && std::size_t(index) < footerValues_.size() && index < FooterSummaryItems()->Count())
    return footerValues_[std::size_t(index)];
  return Null();
}

bool TcxDataSummary::SummaryGroupHasHandler() const {
  for (int i = 0; i < SummaryGroupCount(); ++i)
    if (SummaryGroups(i)->SummaryItems()->OnSummary) return true;
  return false;
}

String TcxDataSummary::FooterSummaryDisplayText(int index) const {
  return FooterSummaryItems()->Items(index)->GetValueDisplayText(FooterSummaryValueAt(index), true);
}

TcxDataSummaryItems* TcxDataSummary::GroupSummaryItemsOfLevel(int level) const {
  if (level < 0 || level >= controller_->Groups()->GroupingLevelCount()) return nullptr;
  // No summary group: every level's items are the summary's own (the level's item not read).
  if (!groups_ || groups_->Count() == 0) return DefaultGroupSummaryItems();
  TObject* item = controller_->GetItem(controller_->Groups()->ItemIndexOfLevel(level));
  if (TcxDataSummaryGroup* g = GroupOfLinkedItem(item)) return g->SummaryItems();
  return DefaultGroupSummaryItems();
}

bool TcxDataSummary::AnyGroupItemsSorted() const {
  // No item flagged sorted and no item named by the controller: no items are read.
  if (sortedItems_ == 0 && controller_->SortingBySummaryDataItemIndex() == -1) return false;
  if (DefaultGroupSummaryItems()->SortedItem() != nullptr) return true;
  if (groups_)
    for (int i = 0; i < groups_->Count(); ++i)
      if (groups_->SummaryGroupAt(i)->SummaryItems()->SortedItem() != nullptr) return true;
  return false;
}

int TcxDataSummary::IndexOfGroupFooterItem(int level, TObject* item) const {
  TcxDataSummaryItems* items = GroupSummaryItemsOfLevel(level);
  if (!items || !item) return -1;
  for (int i = 0; i < items->Count(); ++i) {
    TcxDataSummaryItem* s = items->Items(i);
    if (s->Position() == spFooter && s->LinkedItem() == item) return i;
  }
  return -1;
}

// ---- summary groups and their links --------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxDataSummaryGroupItemLink)

namespace {
TcxDataSummaryGroup* GroupOfLinks(TCollection* collection) {
  auto* links = dynamic_cast<TcxDataSummaryGroupItemLinks*>(collection);
  if (!links) throw EInvalidOperation("A summary group link belongs to a summary group's links");
  return links->Group();
}
}  // namespace

TcxDataSummaryGroupItemLink::TcxDataSummaryGroupItemLink(TCollection* collection)
    : TcxCustomDataSummaryItem(Holding((GroupOfLinks(collection), collection))), group_(GroupOfLinks(collection)) {
  collection->EndUpdate();
}

TcxCustomDataController* TcxDataSummaryGroupItemLink::DataController() const {
  return group_->Summary()->DataController();
}

void TcxDataSummaryGroupItemLink::LinkedFieldChanging(TcxCustomDataField* field) {
  if (field == nullptr) return;
  TcxDataSummary* summary = group_->Summary();
  for (int g = 0; g < summary->SummaryGroupCount(); ++g) {
    TcxDataSummaryGroup* other = summary->SummaryGroups(g);
    for (int i = 0; i < other->LinkCount(); ++i) {
      TcxDataSummaryGroupItemLink* l = other->GetLinks()->ItemAt(i);
      if (l != this && l->Field() == field) l->ChangeLinkedItem(nullptr);
    }
  }
}

TcxDataSummaryGroupItemLinks::TcxDataSummaryGroupItemLinks(TcxDataSummaryGroup* group, TClass linkClass)
    : TcxCollection(linkClass), group_(group) {}

TcxDataSummaryGroupItemLinks::~TcxDataSummaryGroupItemLinks() { Clear(); }

TPersistent* TcxDataSummaryGroupItemLinks::GetOwner() const { return group_; }

void TcxDataSummaryGroupItemLinks::Update(TCollectionItem*) { group_->Summary()->Changed(false); }

int TcxDataSummaryGroupItemLinks::IndexOfLinkedItem(TObject* item) const {
  for (int i = 0; i < Count(); ++i)
    if (ItemAt(i)->LinkedItem() == item) return i;
  return -1;
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxDataSummaryGroup) {
  using G = TcxDataSummaryGroup;
  p.Object("Links", &G::GetLinks, &G::SetLinks, TCollection::StaticClass());
  p.Object("SummaryItems", &G::SummaryItems, &G::SetSummaryItems, TCollection::StaticClass());
}

namespace {
TcxDataSummary* SummaryOfGroups(TCollection* collection) {
  auto* groups = dynamic_cast<TcxDataSummaryGroups*>(collection);
  if (!groups) throw EInvalidOperation("A summary group belongs to a summary's groups");
  return groups->Summary();
}
}  // namespace

TcxDataSummaryGroup::TcxDataSummaryGroup(TCollection* collection)
    : TCollectionItem(Holding((SummaryOfGroups(collection), collection))), summary_(SummaryOfGroups(collection)) {
  items_ = MakeOwned<TcxDataGroupSummaryItems>(summary_, summary_->GetItemClass(), this);
  collection->EndUpdate();
}

TcxDataSummaryGroup::~TcxDataSummaryGroup() {
  links_.reset();
  items_.reset();
}

TcxDataSummaryGroupItemLinks* TcxDataSummaryGroup::GetLinks() const {
  if (!links_)
    links_ = MakeOwned<TcxDataSummaryGroupItemLinks>(const_cast<TcxDataSummaryGroup*>(this),
                                                     summary_->GetItemLinkClass());
  return links_.get();
}

void TcxDataSummaryGroup::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxDataSummaryGroup*>(source);
  if (!s) {
    TCollectionItem::Assign(source);
    return;
  }
  TSummaryChange change(summary_);
  items_->Assign(s->items_.get());
  GetLinks()->Clear();
  for (int i = 0; i < s->LinkCount(); ++i) GetLinks()->Add()->Assign(s->GetLinks()->ItemAt(i));
}

bool TcxDataSummaryGroup::IsLinked(TObject* item) const {
  return item != nullptr && links_ && links_->IndexOfLinkedItem(item) != -1;
}

void TcxDataSummaryGroup::AddLink(TObject* item) {
  if (!item || IsLinked(item)) return;
  TSummaryChange change(summary_);
  GetLinks()->Add()->ChangeLinkedItem(item);
}

void TcxDataSummaryGroup::RemoveLink(TObject* item) {
  int i = links_ ? links_->IndexOfLinkedItem(item) : -1;
  if (i == -1 || !item) return;
  links_->Delete(i);
}

TcxDataSummaryGroups::TcxDataSummaryGroups(TcxDataSummary* summary)
    : TcxCollection(TcxDataSummaryGroup::StaticClass()), summary_(summary) {}

TcxDataSummaryGroups::~TcxDataSummaryGroups() { Clear(); }

TPersistent* TcxDataSummaryGroups::GetOwner() const { return summary_; }

void TcxDataSummaryGroups::Update(TCollectionItem*) { summary_->Changed(false); }

void TcxDataSummaryGroups::Notify(TCollectionItem* item, TCollectionNotification action) {
  ++summary_->itemsChanges_;
  TcxCollection::Notify(item, action);
}

TcxDataSummaryGroup* TcxDataSummary::AddSummaryGroup() { return Groups()->Add(); }

void TcxDataSummary::DeleteSummaryGroup(int index) { Groups()->Delete(index); }

TcxDataSummaryGroup* TcxDataSummary::GroupOfLinkedItem(TObject* item) const {
  if (!groups_) return nullptr;
  for (int i = 0; i < groups_->Count(); ++i)
    if (groups_->SummaryGroupAt(i)->IsLinked(item)) return groups_->SummaryGroupAt(i);
  return nullptr;
}

void TcxDataSummary::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxDataSummary*>(source);
  if (src == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  TSummaryChange change(this);
  FooterSummaryItems()->Assign(src->FooterSummaryItems());
  DefaultGroupSummaryItems()->Assign(src->DefaultGroupSummaryItems());
  Groups()->Clear();
  for (int i = 0; i < src->SummaryGroupCount(); ++i) Groups()->Add()->Assign(src->SummaryGroups(i));
  SetOptions(src->options_);
  OnAfterSummary = src->OnAfterSummary;
}

String TcxDataSummary::GroupSummaryText(int rowIndex) const {
  TcxCustomDataControllerInfo* info = controller_->Info();
  if (!info->IsGrouped()) return String();
  TcxRowInfo ri = info->RowInfo(rowIndex);
  if (ri.Level >= info->DataGroups().LevelCount()) return String();
  TcxDataSummaryItems* items = GroupSummaryItemsOfLevel(ri.Level);
  const TcxGroupSummaryValues& v = info->DataGroups().SummaryValuesOf(ri.GroupIndex);
  if (items == nullptr || items->Count() == 0 || v.empty()) return String();
  return items->GetGroupSummaryText(VarArrayOf(v.ToVector()));
}

Variant TcxDataSummary::GroupSummaryValueAt(int rowIndex, int level, int itemIndex) const {
  TcxCustomDataControllerInfo* info = controller_->Info();
  if (!info->IsGrouped()) return Null();
  int g = info->DataGroups().GroupIndexOfRowAtLevel(rowIndex, level);
  if (g == -1) return Null();
  const TcxGroupSummaryValues& v = info->DataGroups().SummaryValuesOf(g);
  TcxDataSummaryItems* items = GroupSummaryItemsOfLevel(level);
  if (items == nullptr || itemIndex < 0 || itemIndex >= items->Count() || std::size_t(itemIndex) >= v.size()) return Null();
  return v[std::size_t(itemIndex)];
}

String TcxDataSummary::GroupSummaryDisplayTextAt(int rowIndex, int level, int itemIndex) const {
  TcxDataSummaryItems* items = GroupSummaryItemsOfLevel(level);
  if (items == nullptr || itemIndex < 0 || itemIndex >= items->Count()) return String();
  return items->Items(itemIndex)->GetValueDisplayText(GroupSummaryValueAt(rowIndex, level, itemIndex), true);
}

// =============================================================================================
// Sorting groups by a summary

void TcxCustomDataControllerInfo::SortGroupsBySummary() {
  TcxDataSummary* summary = controller_->Summary();
  TcxDataGroups old = groups_;
  TcxRecordIndexList oldList = Records();
  TcxDataGroups fresh;
  for (int i = 0; i < old.LevelCount(); ++i) fresh.AddField(old.FieldAt(i));
  Records().clear();
  int last = old.LevelCount() - 1;
  auto sortedChildren = [&](int parent) {
    std::vector<int> ch;
    old.ForEachChildGroup(parent, [&ch](int g) { ch.push_back(g); });
    int level = parent == -1 ? 0 : old.Items(parent).Level + 1;
    TcxDataSummaryItems* items = summary->GroupSummaryItemsOfLevel(level);
    TcxDataSummaryItem* sorted = items ? items->SortedItem() : nullptr;
    if (sorted != nullptr) {
      int idx = items->IndexOf(sorted);
      bool desc = groupingFields_.Items(level).SortOrder == soDescending;
      auto valueOf = [&](int g) {
        const TcxGroupSummaryValues& v = old.Items(g).SummaryValues;
        return std::size_t(idx) < v.size() ? v[std::size_t(idx)] : Null();
      };
      std::stable_sort(ch.begin(), ch.end(), [&](int a, int b) {
        int c = CompareVariantValues(valueOf(a), valueOf(b));
        return desc ? c > 0 : c < 0;
      });
    }
    return ch;
  };
  std::function<void(int, int)> emit = [&](int g, int parent) {
    TcxDataGroupInfo copy = old.Items(g);
    int idx = fresh.Count();
    fresh.AddGroup() = copy;
    fresh.Items(idx).Parent = parent;
    int first = int(Records().size());
    if (copy.Level == last) {
      for (int p = copy.BeginIndex; p <= copy.EndIndex; ++p) Records().push_back(oldList[std::size_t(p)]);
      fresh.Items(idx).BeginIndex = first;
      fresh.Items(idx).EndIndex = int(Records().size()) - 1;
    } else {
      for (int c : sortedChildren(g)) emit(c, idx);
      fresh.Items(idx).BeginIndex = idx + 1;
      fresh.Items(idx).EndIndex = fresh.Count() - 1;
    }
    fresh.Items(idx).FirstPos = first;
    fresh.Items(idx).LastPos = int(Records().size()) - 1;
  };
  for (int g : sortedChildren(-1)) emit(g, -1);
  fresh.FinishBuild();
  groups_ = fresh;
  groupsToken_ = 0;  // no longer the groups as cut from the runs
  ++groupsBuild_;
  groups_.Renumber();
  ForgetPositions();
  listInOrder_ = false;
  selection_->ClearEntries();
}

// =============================================================================================
// Per-column summary data

TcxDataSummaryItem* TcxDataSummaryItems::FindItem(int itemIndex, TcxSummaryPosition position, TcxSummaryKind kind,
                                                  bool checkKind) const {
  TcxCustomDataField* field = summary_->DataController()->FieldOfItem(itemIndex);
  for (int k = 0; k < Count(); ++k) {
    TcxDataSummaryItem* i = Items(k);
    if (i->Field() == field && i->Position() == position && (!checkKind || i->Kind() == kind)) return i;
  }
  return nullptr;
}

TcxSummaryKind TcxDataSummaryItems::GetKindOf(int itemIndex, TcxSummaryPosition position) const {
  TcxDataSummaryItem* i = FindItem(itemIndex, position);
  return i ? i->Kind() : skNone;
}

String TcxDataSummaryItems::GetFormatOf(int itemIndex, TcxSummaryPosition position) const {
  TcxDataSummaryItem* i = FindItem(itemIndex, position);
  return i ? i->Format() : String();
}

void TcxDataSummaryItems::SetKindOf(int itemIndex, TcxSummaryPosition position, TcxSummaryKind kind) {
  TcxDataSummaryItem* i = FindItem(itemIndex, position);
  if (i == nullptr) {
    if (kind == skNone) return;
    i = AddLinked(summary_->DataController()->GetItem(itemIndex), position, String(), kind);
    return;
  }
  i->SetKind(kind);
  if (i->Kind() == skNone && i->Format().empty() && !i->Sorted()) Delete(IndexOf(i));
}

void TcxDataSummaryItems::SetFormatOf(int itemIndex, TcxSummaryPosition position, const String& format) {
  TcxDataSummaryItem* i = FindItem(itemIndex, position);
  if (i == nullptr) {
    if (format.empty()) return;
    AddLinked(summary_->DataController()->GetItem(itemIndex), position, format, skNone);
    return;
  }
  i->SetFormat(format);
  if (i->Kind() == skNone && i->Format().empty() && !i->Sorted()) Delete(IndexOf(i));
}

}  // namespace korvan
