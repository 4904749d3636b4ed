// Cross cells and their summaries: every summary type of every summary field in one pass over
// the cell's records, and the variation against the previous cell.
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>

#include "pivotgrid/cxCustomPivotGridInternal.h"
#include "rtl/Finally.h"

namespace korvan {

// ---- summary ------------------------------------------------------------------------------------------

TcxPivotGridCrossCellSummary::TcxPivotGridCrossCellSummary(TcxPivotGridCrossCell* cell, TcxPivotGridField* field)
    : field_(field), cell_(cell), acc_(&Stored().OwnSums) {}

void TcxPivotGridCrossCellSummary::Clear() {
  // Result() answers Null while finished_ is false, so a cleared summary reads as empty until
  // Finish() runs again.
  finished_ = false;
  // Running sums of its own from now on (the cell's may be shared with other summaries). The
  // last numeric value is no slot: it stays until the variation sets it again.
  TStored& s = Stored();
  // Taken out before the reset below, which would otherwise wipe it along with the slots.
  Variant last = std::move(s.LastNumeric);
  s = TStored();
  s.LastNumeric = std::move(last);
  acc_ = &s.OwnSums;
}

void TcxPivotGridCrossCellSummary::DoCalculateCustomSummary() { field_->DoCalculateCustomSummary(this); }

// Timestamps are turned into plain date-time values; every other type passes through unchanged.
void TcxPivotGridCrossCellSummary::ConvertValue(Variant& value) {
  if (value.VarType() == varSQLTimeStamp) value = VarFromDateTime(value.AsDateTime());
}

void TcxPivotGridCrossCellSummary::GetRecordValue(int recordIndex, Variant& value) {
  field_->GetRecordValue(recordIndex, value);
}

// The list is newly allocated by the cell, so the caller has to free it.
TcxPivotGridRecords* TcxPivotGridCrossCellSummary::GetRecords() { return cell_->GetRecords(); }

bool TcxPivotGridCrossCellSummary::SummaryNullIgnore() const {
  return cell_->PivotGrid()->OptionsData()->SummaryNullIgnore();
}

bool TcxPivotGridCrossCellSummary::VariationNullIgnore() const {
  return cell_->PivotGrid()->OptionsData()->VariationNullIgnore();
}

// Picks the types in which sums and averages are shown. A field without a known value type, or
// with a currency one, uses currency for both. Otherwise averages are floating, and sums are
// integer only when the source type is integral or boolean.
void TcxPivotGridCrossCellSummary::GetResultTypes(TVarType& sumType, TVarType& averageType) {
  const int item = field_->ItemIndex();
  TcxValueTypeClass c = item >= 0 ? cell_->PivotGrid()->DataController()->ItemValueTypeClass(item) : nullptr;
  if (!c || field_->IsCurrencyValueType(c)) {
    sumType = averageType = varCurrency;
    return;
  }
  averageType = varDouble;
  switch (c->VariantTypeCode()) {
    case varSmallint:
    case varInteger:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: sumType = varInteger; break;
    default: sumType = varDouble; break;
  }
}

// Turns a long double accumulator into the chosen result type, falling back to a double where that
// type cannot hold the number.
Variant TcxPivotGridCrossCellSummary::ResultValue(TVarType varType, long double x) {
  switch (varType) {
    case varInteger:
      // Checked before the rounding, since the cast to int could not hold more: a sum of
      // 2147483648 comes back as a double.
      if (x > 2147483647.0L || x < -2147483648.0L) return double(x);
      return int(std::llround(x));
    case varCurrency:
      if (!std::isfinite(x) || std::fabs(x) >= 922337203685477.0L)
        return double(x);  // beyond the currency range: kept as a floating value
      // Currency is kept as an integer scaled by 10000, so 12.34567 becomes raw 123457 and reads
      // as 12.3457. The range test above keeps this product within Int64.
      return Currency::FromRaw(Int64(std::llround(x * 10000.0L)));
    default: return double(x);
  }
}

// Tracks the extremes as the values themselves, not as numbers. The first value sets both ends: 5,
// 2, 9 gives 5/5, then 2/5, then 2/9.
void TcxPivotGridCrossCellSummary::AddRaw(const Variant& raw) {
  TStored& s = Stored();
  if (s.First) {
    s.MinValue = raw;
    s.MaxValue = raw;
    s.First = false;
  } else {
    if (CompareVariantValues(s.MinValue, raw) > 0) s.MinValue = raw;
    if (CompareVariantValues(s.MaxValue, raw) < 0) s.MaxValue = raw;
  }
}

void TcxPivotGridCrossCellSummary::Finish(TcxPivotGridDataBuilder::TFieldValues& values) {
  // The result types are worked out once per entry and kept in it, so the other cells that finish
  // with the same entry only copy them.
  if (!values.ResultTypesKnown) {
    GetResultTypes(values.SumType, values.AverageType);
    values.ResultTypesKnown = true;
  }
  sumType_ = values.SumType;
  averageType_ = values.AverageType;
  // Decides whether Result() takes minimum and maximum from the raw values or from the numeric
  // accumulator.
  groupInterval_ = field_->GroupInterval() != giDefault;
  finished_ = true;
}

// Computes a main slot on demand from the running sums; nothing is cached here. An unfinished
// summary or one without counted values gives Null, even for the count.
Variant TcxPivotGridCrossCellSummary::Result(int slot) const {
  const TAccumulator& a = *acc_;
  if (!finished_ || a.Count == 0) return Null();
  if (slot == stCount) return a.Count;
  // The count has been answered by now. The other slots need at least one numeric value: three
  // texts give a count of 3 but a Null sum.
  if (a.Count <= a.NonNumeric) return Null();
  long double n = a.Count;
  switch (slot) {
    case stSum: return ResultValue(sumType_, a.Sum);
    case stMin:
      // With a group interval the extreme is the original value gathered by AddRaw(), and it keeps
      // its own type instead of going through ResultValue().
      if (groupInterval_) return stored_ ? stored_->MinValue : Variant();
      return ResultValue(sumType_, a.Minimum);
    case stMax:
      if (groupInterval_) return stored_ ? stored_->MaxValue : Variant();
      return ResultValue(sumType_, a.Maximum);
    case stAverage: return ResultValue(averageType_, a.Sum / n);
    default: break;
  }
  // Sum of squared deviations without a second pass. For 2, 4, 6 the sum is 12 and the squares add
  // up to 56, so 56 - 144 / 3 = 8; the sample variance is then 8 / 2 = 4 and its deviation 2.
  long double ss = a.SumOfSquares - a.Sum * a.Sum / n;
  switch (slot) {
    case stVarianceP: return ResultValue(averageType_, ss / n);
    // Rounding can leave a tiny negative number for equal values; the lower bound of 0 keeps the
    // root from becoming NaN.
    case stStdDevP: return ResultValue(averageType_, std::sqrt(std::max(ss / n, 0.0L)));
    // The sample forms divide by n - 1, so a single value has no result rather than a division by
    // zero.
    case stVariance: return a.Count > 1 ? ResultValue(averageType_, ss / (n - 1)) : Null();
    case stStdDev: return a.Count > 1 ? ResultValue(averageType_, std::sqrt(std::max(ss / (n - 1), 0.0L))) : Null();
    default: return Null();
  }
}

void TcxPivotGridCrossCellSummary::HandedObjects(const TMarkHanded& mark) const { mark(field_); }

// Custom and variation values exist only as stored ones. A main slot is read from the stored slots
// once one of them has been written, and computed from the sums before that. An index outside the
// slots throws.
Variant TcxPivotGridCrossCellSummary::Values(int slot) const {
  if (slot == stCustom) return stored_ ? stored_->Custom : Null();
  if (slot == cxPivotGridVariationSlot) return stored_ ? stored_->Variation : Null();
  if (slot < 0 || slot > cxPivotGridVariationSlot) throw std::out_of_range("summary slot");
  if (stored_ && stored_->Written) return stored_->Slots[slot];
  return Result(slot);
}

void TcxPivotGridCrossCellSummary::SetValue(int slot, const Variant& value) {
  if (slot < 0 || slot > cxPivotGridVariationSlot) throw std::out_of_range("summary slot");
  TStored& s = Stored();
  if (slot == stCustom) {
    s.Custom = value;
  } else if (slot == cxPivotGridVariationSlot) {
    s.Variation = value;
  } else {
    // A main slot written: every main slot is kept as a value from now on.
    if (!s.Written) {
      // The computed results are copied first, so writing the sum alone leaves count, average and
      // the rest readable with the values they had at this moment.
      for (int i = 0; i < stCustom; ++i) s.Slots[i] = Result(i);
      s.Written = true;
    }
    s.Slots[slot] = value;
  }
}

// Finds the summary of the same field in the previous cell. The result is null without a previous
// cell, for a field outside the data area, or when that cell holds fewer summaries.
TcxPivotGridCrossCellSummary* TcxPivotGridCrossCellSummary::PreviousSummary(TcxPivotGridCrossCellSummary* s) {
  TcxPivotGridCrossCell* prev = s ? s->cell_->PreviousCell() : nullptr;
  int i = field_->SummaryIndex();
  return prev && i >= 0 && i < prev->SummaryCount() ? prev->Summaries(i) : nullptr;
}

// Needs the previous summary to be complete already, its LastNumeric included;
// CalculateSummaries() ensures this by working from the far end of the chain.
void TcxPivotGridCrossCellSummary::CalculateVariation(TcxPivotGridCrossCellSummary* previous) {
  int k = field_->SummaryType();
  const Variant own = Values(k);
  bool ignoreNulls = VariationNullIgnore();
  if (field_->SummaryVariation() != svNone && previous) {
    // The previous summary carries the last numeric value at or before it, so a run of empty
    // cells is not walked back once per cell.
    Variant p = ignoreNulls ? previous->Stored().LastNumeric : previous->Values(k);
    // When nulls are not ignored, an empty or non-numeric side counts as 0, so going from empty to
    // 7 is an absolute change of 7.
    if (!ignoreNulls && !IsNumericOrBcdVariant(p)) p = 0;
    Variant c = own;
    if (!ignoreNulls && !IsNumericOrBcdVariant(c)) c = 0;
    try {
      if (field_->SummaryVariation() == svAbsolute) {
        Stored().Variation = c - p;
      } else if (p.IsNull() || (IsNumericOrBcdVariant(p) && p.AsDouble() == 0)) {
        // A percentage of nothing or of zero has no meaning, so the division is not attempted.
        Stored().Variation = Null();
      } else {
        // Percentage change relative to the previous value: from 80 to 100 is 20 * 100 / 80 = 25.
        Variant r = (c - p) * Variant(100) / p;
        if (!r.IsNull()) {
          double d = r.AsDouble();
          // An infinite or NaN quotient is stored as Null, so it does not reach the display as a
          // number.
          r = std::isfinite(d) ? Variant(d) : Null();
        }
        Stored().Variation = r;
      }
    } catch (const Exception&) {
      // Values that cannot be subtracted or divided leave the variation empty instead of stopping
      // the calculation of the whole chain.
      Stored().Variation = Null();
    }
  }
  // Hands the last numeric value on to the next cell. For 5, empty, empty, 8 both empty cells
  // carry 5, so the last one compares with 5 by looking one step back. The first cell has nothing
  // to inherit and keeps its own value, numeric or not.
  if (IsNumericOrBcdVariant(own) || !previous)
    Stored().LastNumeric = own;
  else
    Stored().LastNumeric = previous->Stored().LastNumeric;
}

// ---- cross cell ---------------------------------------------------------------------------------------------

TcxPivotGridCrossCell::TcxPivotGridCrossCell(TcxPivotGridRowItem* row, TcxPivotGridGroupItem* column)
    : columnItem_(column), rowItem_(row) {}

TcxPivotGridCrossCell::~TcxPivotGridCrossCell() { FreeSummaries(); }

// The summaries were built by placement new in the cell store, so their destructors are called by
// hand. The block and its capacity stay with the cell for the next StartSummaries().
void TcxPivotGridCrossCell::FreeSummaries() {
  for (int i = 0; i < summaryCount_; ++i) summaries_[i].~TcxPivotGridCrossCellSummary();
  summaryCount_ = 0;
}

TcxCustomPivotGrid* TcxPivotGridCrossCell::PivotGrid() const { return rowItem_->PivotGrid(); }

template <class F>
void TcxPivotGridCrossCell::ForEachRecord(F&& f) {
  // An item without a parent is the root and covers the whole axis, so the other item's records
  // are already the answer and no membership test is needed.
  if (!columnItem_->Parent()) {
    rowItem_->ForEachRecord(f);
    return;
  }
  if (!rowItem_->Parent()) {
    columnItem_->ForEachRecord(f);
    return;
  }
  // Walk the records of the smaller item and keep those that the other item holds too.
  TcxPivotGridDataBuilder* b = PivotGrid()->DataBuilder();
  // Has to come before the counts and membership tests below, which depend on the index.
  b->EnsureIndex();
  // With 3 records in the row and 5000 in the column, this makes 3 tests instead of 5000.
  if (rowItem_->recordCount_ <= columnItem_->recordCount_)
    rowItem_->ForEachRecord([&](int r) {
      if (b->ItemContainsRecord(columnItem_, false, r)) f(r);
    });
  else
    columnItem_->ForEachRecord([&](int r) {
      if (b->ItemContainsRecord(rowItem_, true, r)) f(r);
    });
}

// The caller owns the returned list. It is sorted because the walk above follows the tree, not the
// record order.
TcxPivotGridRecords* TcxPivotGridCrossCell::GetRecords() {
  auto* list = new TcxPivotGridRecords;
  ForEachRecord([&](int r) { list->Add(r); });
  list->Sort();
  return list;
}

TcxPivotGridCrossCell* TcxPivotGridCrossCell::GetCellToTheLeft() {
  TcxPivotGridGroupItem* prev = columnItem_->PreviousItemAtLevel();
  return prev ? rowItem_->ObtainCrossCell(prev) : nullptr;
}

TcxPivotGridCrossCell* TcxPivotGridCrossCell::GetCellAbove() {
  auto* prev = static_cast<TcxPivotGridRowItem*>(rowItem_->PreviousItemAtLevel());
  return prev ? prev->ObtainCrossCell(columnItem_) : nullptr;
}

// The previous cell lies above when the data fields are placed in the row area, otherwise to the
// left. It is null for the first item of a level.
TcxPivotGridCrossCell* TcxPivotGridCrossCell::FindPreviousCell() {
  return PivotGrid()->OptionsDataField()->Area() == dfaRow ? GetCellAbove() : GetCellToTheLeft();
}

void TcxPivotGridCrossCell::EnsureSummariesCalculated() {
  // The calculating_ test stops re-entry: a custom-summary handler that asks for this same cell
  // gets what is there so far instead of starting an endless recursion.
  if (calculated_ || calculating_) return;
  // The custom-summary handlers may change the grid: the cells stay until the next round.
  PivotGrid()->HoldTrees([this] { CalculateSummaries(); });
}

void TcxPivotGridCrossCell::CalculateSummaries() {
  if (!PivotGrid()->HasVariationFields()) {
    previousCell_ = nullptr;
    calculating_ = true;
    // Runs on an exception as well, so a cell whose handler threw counts as calculated and is not
    // tried again on every read.
    Finally done{[this] {
      calculating_ = false;
      calculated_ = true;
    }};
    Calculate();
    return;
  }
  // The chain of previous cells is gathered first and computed from its far end, so that a
  // wide table does not recurse once per column.
  std::vector<TcxPivotGridCrossCell*> chain{this};
  calculating_ = true;
  if (PivotGrid()->HasVariationFields()) {
    for (TcxPivotGridCrossCell* c = this;;) {
      TcxPivotGridCrossCell* prev = c->FindPreviousCell();
      c->previousCell_ = prev;
      // Cells that are finished, or being worked on further up the call stack, end the chain; only
      // the gap before them is gathered.
      if (!prev || prev->calculated_ || prev->calculating_) break;
      prev->calculating_ = true;
      chain.push_back(prev);
      c = prev;
    }
  } else {
    previousCell_ = nullptr;
  }
  Finally done{[&chain] {
    for (auto* c : chain) {
      c->calculating_ = false;
      c->calculated_ = true;
    }
  }};
  // The chain starts with this cell and ends with the farthest one, so walking it backwards gives
  // each cell a finished predecessor.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->Calculate();
    (*it)->calculated_ = true;
  }
}

// Builds the cell's summaries on top of its running sums. The old summaries must be destroyed
// first, because the new ones may be constructed in the same memory.
void TcxPivotGridCrossCell::StartSummaries(const TcxPivotGridDataBuilder::TSummaryColumns& columns) {
  TcxPivotGridFields& fields = PivotGrid()->SummaryFields();
  FreeSummaries();
  int n = fields.Count(), m = int(columns.Distinct.size());
  TcxPivotGridCellStore& store = rowItem_->Builder()->CellStore();
  // Blocks are only ever replaced by larger ones; a cell recalculated with the same or fewer
  // fields reuses what it has.
  if (n > summaryCapacity_) {
    summaries_ = static_cast<TcxPivotGridCrossCellSummary*>(store.Allocate(std::size_t(n) * sizeof(TcxPivotGridCrossCellSummary)));
    summaryCapacity_ = n;
  }
  if (m > sumsCapacity_) {
    sums_ = static_cast<TcxPivotGridCrossCellSummary::TAccumulator*>(
        store.Allocate(std::size_t(m) * sizeof(TcxPivotGridCrossCellSummary::TAccumulator)));
    sumsCapacity_ = m;
  }
  // The sums for this row and column pair come ready-made from the builder; a null result means
  // the cell starts from empty sums.
  const TcxPivotGridRunningSums* cube = m > 0 ? rowItem_->Builder()->CellSums(rowItem_, columnItem_) : nullptr;
  for (int j = 0; j < m; ++j) new (&sums_[j]) TcxPivotGridRunningSums(cube ? cube[j] : TcxPivotGridRunningSums());
  // SumsOf maps each summary to its accumulator, so summaries over the same values share one. With
  // SumsOf 0, 0, 1 three summaries use two accumulators.
  for (int i = 0; i < n; ++i)
    new (&summaries_[i]) TcxPivotGridCrossCellSummary(this, fields[i], &sums_[columns.SumsOf[std::size_t(i)]]);
  summaryCount_ = n;
}

void TcxPivotGridCrossCell::FinishSummaries(TcxPivotGridDataBuilder::TFieldValues* const* values) {
  for (int i = 0; i < summaryCount_; ++i) summaries_[i].Finish(*values[i]);
  // Tells Calculate() that the sums are in place and only variation and custom values remain.
  accumulated_ = true;
}

// Fills the raw extremes for all cells of this row in one pass over its records, instead of one
// pass per cell. Each record is added to its column leaf and to every ancestor of that leaf.
void TcxPivotGridRowItem::AccumulateRawExtremes() {
  TcxPivotGridDataBuilder* b = builder_;
  const TcxPivotGridDataBuilder::TSummaryColumns& columns = b->SummaryColumns();
  TcxPivotGridDataBuilder::TFieldValues* const* values = columns.Values.data();
  std::vector<std::size_t> raw;
  for (std::size_t i : columns.Distinct)
    if (!values[i]->Raw.empty()) raw.push_back(i);
  // The cells this pass starts (state 1) or finds done (2), by the number of their column item.
  b->EnsureIndex();
  // Column items are numbered from 0 to the root's last_, so plain arrays indexed by first_ can
  // stand in for a map.
  const std::size_t n = std::size_t(b->ColumnRoot()->last_) + 1;
  std::vector<TcxPivotGridCrossCell*> cells(n, nullptr);
  std::vector<Byte> state(n, 0);
  const std::vector<int>& columnLeaf = b->LeafOfRecord(false);
  auto add = [&](int r) {
    // A record that belongs to no column leaf contributes to no cell.
    if (columnLeaf[std::size_t(r)] < 0) return;
    // Climbing to the root lets one record update its leaf cell, the subtotals above it and the
    // row's total.
    for (TcxPivotGridGroupItem* item = b->LeafItem(false, columnLeaf[std::size_t(r)]); item; item = item->parent_) {
      std::size_t k = std::size_t(item->first_);
      if (state[k] == 0) {
        TcxPivotGridCrossCell* cell = ObtainCrossCell(item);
        // Starting a cell again would destroy summaries that are already finished, so such cells
        // are only marked and then passed over.
        if (cell->calculated_ || cell->accumulated_) {
          state[k] = 2;
        } else {
          cell->StartSummaries(columns);
          cells[k] = cell;
          state[k] = 1;
        }
      }
      if (state[k] == 1)
        for (std::size_t i : raw) cells[k]->summaries_[i].AddRaw(values[i]->Raw[std::size_t(r)]);
    }
  };
  // The records in row-tree order: the leaves in order, each leaf's records ascending.
  if (parent_ == nullptr && !items_.empty())
    for (auto* c : items_) c->ForEachRecord(add);
  else
    ForEachRecord(add);
  for (TcxPivotGridCrossCell* cell : cells)
    if (cell) cell->FinishSummaries(values);
  // Keeps Calculate() from repeating the pass for each further cell of the row.
  rawExtremesDone_ = true;
}

// The order matters: sums first, then variations that read them, then the custom handlers, which
// can use both.
void TcxPivotGridCrossCell::Calculate() {
  if (!accumulated_) {
    const TcxPivotGridDataBuilder::TSummaryColumns& columns = PivotGrid()->DataBuilder()->SummaryColumns();
    // The extremes of values themselves come from a pass over the row's records, which makes
    // the row's cells with records.
    if (columns.HasRaw && !rowItem_->rawExtremesDone_) rowItem_->AccumulateRawExtremes();
    // Still unset when there were no raw values to gather, or when no record of the row fell into
    // this cell.
    if (!accumulated_) {
      StartSummaries(columns);
      FinishSummaries(columns.Values.data());
    }
  }
  // The flag covers one calculation only; the next one has to build the sums anew.
  accumulated_ = false;
  for (int i = 0; i < summaryCount_; ++i) {
    TcxPivotGridCrossCellSummary* s = &summaries_[i];
    if (s->field_->SummaryVariation() != svNone)
      s->CalculateVariation(previousCell_ && i < previousCell_->summaryCount_ ? &previousCell_->summaries_[i] : nullptr);
  }
  // A separate loop, so that every handler sees the variations of all summaries in the cell, not
  // just of those before its own.
  for (int i = 0; i < summaryCount_; ++i) summaries_[i].DoCalculateCustomSummary();
}

void TcxPivotGridCrossCell::GetSummaryValue(TcxPivotGridField* field, TcxPivotGridSummaryType type, Variant& value) {
  int i = field ? field->SummaryIndex() : -1;
  if (i < 0) throw EcxPivotGrid(cxPivotGridResText("Field must be in data area!"));
  EnsureSummariesCalculated();
  // Possible when a handler asks during the calculation: the call above then returns at once and
  // the summaries may not be built yet.
  if (i >= SummaryCount()) {
    value = Null();
    return;
  }
  summaries_[i].GetValue(type, value);
}

TcxCustomDataSource* TcxPivotGridCrossCell::CreateDataSource() { return new TcxPivotGridCrossCellDataSource(this); }

TcxPivotGridCrossCellDataSource::TcxPivotGridCrossCellDataSource(TcxPivotGridCrossCell* cell)
    : pivotGrid_(cell->PivotGrid()) {
  // The list is ours to free. Swapping its contents into records_ avoids a copy, and the data
  // source keeps its own set of records from then on.
  std::unique_ptr<TcxPivotGridRecords> records(cell->GetRecords());
  records_.List().swap(records->List());
}

// The record handle is a position in records_, not a record index: with records 4, 9, 12 handle 1
// reads record 9. Handles out of range give Null.
Variant TcxPivotGridCrossCellDataSource::GetValue(int recordHandle, int itemHandle) {
  if (recordHandle < 0 || recordHandle >= records_.Count() || itemHandle < 0 || itemHandle >= pivotGrid_->FieldCount())
    return Null();
  TcxPivotGridField* field = pivotGrid_->Fields(itemHandle);
  int record = records_[recordHandle];
  Variant v;
  // Grouped fields show the text of their group, such as an interval, instead of the record's own
  // value.
  if (field->GroupInterval() != giDefault) {
    field->GetGroupValue(record, v);
    String text;
    field->GetGroupValueDisplayText(v, text);
    return text;
  }
  field->GetRecordValue(record, v);
  return v;
}

}  // namespace korvan
