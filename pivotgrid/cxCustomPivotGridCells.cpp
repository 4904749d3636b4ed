// Cross cells and their summaries: every summary type of every summary field in one pass over
// the cell's records, and the variation against the previous cell.
#include <cfloat>
#include <cmath>
#include <memory>

#include "pivotgrid/cxCustomPivotGrid.h"
#include "pivotgrid/cxCustomPivotGridInternal.h"

// ---- summary ------------------------------------------------------------------------------------------

TcxPivotGridCrossCellSummary::TcxPivotGridCrossCellSummary(TcxPivotGridCrossCell* cell, TcxPivotGridField* field)
    : field_(field), cell_(cell) {
  Clear();
}

// Unset slots hold Null rather than zero, so a result that was never computed reads as no value
// instead of as a sum of 0.
void TcxPivotGridCrossCellSummary::Clear() {
  for (auto& v : values_) v = Null();
}

void TcxPivotGridCrossCellSummary::DoCalculateCustomSummary() { field_->DoCalculateCustomSummary(this); }

// Only SQL timestamps change, into plain date-time variants; a value of another type passes
// through untouched.
void TcxPivotGridCrossCellSummary::ConvertValue(Variant& value) {
  if (value.VarType() == varSQLTimeStamp) value = VarFromDateTime(value.AsDateTime());
}

void TcxPivotGridCrossCellSummary::GetRecordValue(int recordIndex, Variant& value) {
  field_->GetRecordValue(recordIndex, value);
}

TcxPivotGridRecords* TcxPivotGridCrossCellSummary::GetRecords() { return cell_->GetRecords(); }

bool TcxPivotGridCrossCellSummary::SummaryNullIgnore() const {
  return cell_->PivotGrid()->OptionsData()->SummaryNullIgnore();
}

bool TcxPivotGridCrossCellSummary::VariationNullIgnore() const {
  return cell_->PivotGrid()->OptionsData()->VariationNullIgnore();
}

// Picks the variant types in which Finish stores its results. A field without a value type class,
// or with a currency one, gets currency for both. Otherwise averages are double and sums of
// integer-like types, booleans included, are integer: the values 1 and 2 give the integer sum 3
// and the double average 1.5.
void TcxPivotGridCrossCellSummary::GetResultTypes(TVarType& sumType, TVarType& averageType) {
  TcxValueTypeClass c = cell_->PivotGrid()->DataController()->ItemValueTypeClass(field_->Index());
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

// Narrows a computed result to the chosen type, falling back to double where it would not fit: an
// integer sum of 3000000000 exceeds 32 bits and is stored as a double.
void TcxPivotGridCrossCellSummary::StoreResult(int slot, TVarType varType, long double x) {
  Variant& v = values_[slot];
  switch (varType) {
    case varInteger:
      if (x > 2147483647.0L || x < -2147483648.0L)
        v = double(x);
      else
        v = int(std::llround(x));
      break;
    // The raw currency value counts ten-thousandths in an Int64, so 1.25 becomes 12500. The limit
    // keeps x * 10000 inside Int64, and the finite test keeps NaN and infinity away from llround.
    case varCurrency:
      if (!std::isfinite(x) || std::fabs(x) >= 922337203685477.0L)
        v = double(x);  // beyond the currency range: kept as a floating value
      else
        v = Currency::FromRaw(Int64(std::llround(x * 10000.0L)));
      break;
    default: v = double(x); break;
  }
}

// The extremes start at the opposite ends of the range, so the first number lies below the minimum
// and above the maximum. Clearing the slots here matters because Finish leaves untouched those it
// has no result for.
void TcxPivotGridCrossCellSummary::Start(TAccumulator& a) {
  Clear();
  a = TAccumulator();
  a.Minimum = LDBL_MAX;
  a.Maximum = -LDBL_MAX;
}

// Keeps the smallest and largest value as variants, for results that must not go through a number.
// The first value seeds both ends, since there is no variant to start from that compares below or
// above everything; on a tie the earlier value stays.
void TcxPivotGridCrossCellSummary::AddRaw(TAccumulator& a, const Variant& raw) {
  if (a.First) {
    a.MinValue = raw;
    a.MaxValue = raw;
    a.First = false;
  } else {
    if (CompareVariantValues(a.MinValue, raw) > 0) a.MinValue = raw;
    if (CompareVariantValues(a.MaxValue, raw) < 0) a.MaxValue = raw;
  }
}

// Turns the accumulator into the stored results. With nothing counted it returns at once and every
// slot, the count included, stays Null from Start.
void TcxPivotGridCrossCellSummary::Finish(TAccumulator& a) {
  if (a.Count == 0) return;
  long double n = a.Count;
  // Sum of squared deviations without a second pass over the records: for 2, 4 and 6 the sum is 12
  // and the squares add up to 56, so ss = 56 - 144 / 3 = 8, the population variance is 8 / 3 and
  // the sample variance 8 / 2 = 4.
  long double ss = a.SumOfSquares - a.Sum * a.Sum / n;
  long double varP = ss / n;
  values_[stCount] = a.Count;
  // When everything counted was non-numeric, the count is the only result; sums, extremes and
  // deviations stay Null.
  if (a.Count <= a.NonNumeric) return;
  TcxPivotGridDataBuilder::TFieldValues& fv = cell_->PivotGrid()->DataBuilder()->FieldValues(field_);
  // The result types depend on the field alone, so they are worked out once and kept with the
  // field's values for all its cells.
  if (!fv.ResultTypesKnown) {
    GetResultTypes(fv.SumType, fv.AverageType);
    fv.ResultTypesKnown = true;
  }
  TVarType sumType = fv.SumType, averageType = fv.AverageType;
  StoreResult(stSum, sumType, a.Sum);
  // For a grouped field the extremes are the variants gathered by AddRaw, stored as they are and
  // not converted to the sum's type.
  if (field_->GroupInterval() != giDefault) {
    values_[stMax] = a.MaxValue;
    values_[stMin] = a.MinValue;
  } else {
    StoreResult(stMax, sumType, a.Maximum);
    StoreResult(stMin, sumType, a.Minimum);
  }
  StoreResult(stAverage, averageType, a.Sum / n);
  StoreResult(stVarianceP, averageType, varP);
  // Rounding can leave a variance that should be zero slightly negative, and its square root would
  // be NaN; hence the clamp before each root.
  StoreResult(stStdDevP, averageType, std::sqrt(std::max(varP, 0.0L)));
  // The sample variance divides by n - 1, so a single value leaves these two slots Null.
  if (a.Count > 1) {
    long double var = ss / (n - 1);
    StoreResult(stVariance, averageType, var);
    StoreResult(stStdDev, averageType, std::sqrt(std::max(var, 0.0L)));
  }
}

// Finds this field's summary in the cell before the one that owns s. The result is null when s is
// null, when there is no previous cell, when the field has no summary index or when that cell
// holds fewer summaries.
TcxPivotGridCrossCellSummary* TcxPivotGridCrossCellSummary::PreviousSummary(TcxPivotGridCrossCellSummary* s) {
  TcxPivotGridCrossCell* prev = s ? s->cell_->PreviousCell() : nullptr;
  int i = field_->SummaryIndex();
  return prev && i >= 0 && i < prev->SummaryCount() ? prev->Summaries(i) : nullptr;
}

// Writes the difference from the previous cell into its own slot, leaving the summary itself
// unchanged. The previous cell must already have been through this method, because its
// lastNumeric_ is read here; EnsureCalculated sees to that order.
void TcxPivotGridCrossCellSummary::CalculateVariation(TcxPivotGridCrossCellSummary* previous) {
  int k = field_->SummaryType();
  const Variant& own = values_[k];
  bool ignoreNulls = VariationNullIgnore();
  if (field_->SummaryVariation() != svNone && previous) {
    // The previous summary carries the last numeric value at or before it, so a run of empty
    // cells is not walked back once per cell.
    Variant p = ignoreNulls ? previous->lastNumeric_ : previous->values_[k];
    if (!ignoreNulls && !IsNumericOrBcdVariant(p)) p = 0;
    Variant c = own;
    if (!ignoreNulls && !IsNumericOrBcdVariant(c)) c = 0;
    try {
      // Absolute variation is c - p. The percentage is (c - p) * 100 / p, so going from 100 to 125
      // gives 25; a Null or zero base has no percentage and gives Null.
      if (field_->SummaryVariation() == svAbsolute) {
        values_[cxPivotGridVariationSlot] = c - p;
      } else if (p.IsNull() || (IsNumericOrBcdVariant(p) && p.AsDouble() == 0)) {
        values_[cxPivotGridVariationSlot] = Null();
      } else {
        Variant r = (c - p) * Variant(100) / p;
        if (!r.IsNull()) {
          double d = r.AsDouble();
          r = std::isfinite(d) ? Variant(d) : Null();
        }
        values_[cxPivotGridVariationSlot] = r;
      }
    } catch (const Exception&) {
      values_[cxPivotGridVariationSlot] = Null();
    }
  }
  // Hands the last numeric value on to the next cell: for 10, empty, 30 the empty cell carries 10,
  // and the third cell compares 30 with 10 when nulls are ignored.
  if (IsNumericOrBcdVariant(own) || !previous)
    lastNumeric_ = own;
  else
    lastNumeric_ = previous->lastNumeric_;
}

// ---- cross cell ---------------------------------------------------------------------------------------------

TcxPivotGridCrossCell::TcxPivotGridCrossCell(TcxPivotGridRowItem* row, TcxPivotGridGroupItem* column)
    : columnItem_(column), rowItem_(row) {}

TcxPivotGridCrossCell::~TcxPivotGridCrossCell() { FreeSummaries(); }

void TcxPivotGridCrossCell::FreeSummaries() {
  summaries_.clear();
}

TcxCustomPivotGrid* TcxPivotGridCrossCell::PivotGrid() const { return rowItem_->PivotGrid(); }

// A root item restricts nothing on its axis, so the cell's records are then simply those of the
// other item. With two roots this is the row root's walk over every record that is not excluded.
template <class F>
void TcxPivotGridCrossCell::ForEachRecord(F&& f) {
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
  b->EnsureIndex();
  // Only the membership test is needed per record, so the cost follows the smaller side: 10
  // records against 5000 take 10 tests.
  if (rowItem_->recordCount_ <= columnItem_->recordCount_)
    rowItem_->ForEachRecord([&](int r) {
      if (b->ItemContainsRecord(columnItem_, false, r)) f(r);
    });
  else
    columnItem_->ForEachRecord([&](int r) {
      if (b->ItemContainsRecord(rowItem_, true, r)) f(r);
    });
}

// The caller owns the returned list. It is sorted because the walk goes leaf by leaf, and so not
// necessarily in record order.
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

// The direction of comparison follows the data fields: with them in the row area the previous cell
// is the one above, otherwise the one to the left. Both give null for the first item of a level.
TcxPivotGridCrossCell* TcxPivotGridCrossCell::FindPreviousCell() {
  return PivotGrid()->OptionsDataField()->Area() == dfaRow ? GetCellAbove() : GetCellToTheLeft();
}

// Computes the cell on first use. The calculating_ test ends a re-entrant call, such as a custom
// summary handler asking for the cell being computed, which would otherwise recurse without end.
void TcxPivotGridCrossCell::EnsureCalculated() {
  if (calculated_ || calculating_) return;
  if (!PivotGrid()->HasVariationFields()) {
    previousCell_ = nullptr;
    calculating_ = true;
    // The flags are set in a destructor so that they also hold when Calculate throws: the cell is
    // not left marked as calculating, and it is not tried again on each read.
    struct TDone {
      TcxPivotGridCrossCell* cell;
      ~TDone() {
        cell->calculating_ = false;
        cell->calculated_ = true;
      }
    } done{this};
    Calculate();
    return;
  }
  // The chain of previous cells is gathered first and computed from its far end, so that a
  // wide table does not recurse once per column.
  std::vector<TcxPivotGridCrossCell*> chain{this};
  calculating_ = true;
  if (PivotGrid()->HasVariationFields()) {
    // Walks back until there is no previous cell or one that is computed or in progress. Asking
    // for column C with A and B still open gathers C, B, A, which are then computed as A, B, C.
    for (TcxPivotGridCrossCell* c = this;;) {
      TcxPivotGridCrossCell* prev = c->FindPreviousCell();
      c->previousCell_ = prev;
      if (!prev || prev->calculated_ || prev->calculating_) break;
      prev->calculating_ = true;
      chain.push_back(prev);
      c = prev;
    }
  } else {
    previousCell_ = nullptr;
  }
  struct TDone {
    std::vector<TcxPivotGridCrossCell*>& cells;
    ~TDone() {
      for (auto* c : cells) {
        c->calculating_ = false;
        c->calculated_ = true;
      }
    }
  } done{chain};
  // Each cell is marked as soon as it is done, not just at the end: Calculate clears accumulated_,
  // and from then on calculated_ is what stops AccumulateColumnLevel from starting the cell over.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->Calculate();
    (*it)->calculated_ = true;
  }
}

// Variant for a cell that gathers its own records: the accumulators and the field value pointers
// live in the cell, index for index with summaries_, until FinishSummaries releases them.
void TcxPivotGridCrossCell::StartSummaries() {
  TcxPivotGridFields& fields = PivotGrid()->SummaryFields();
  FreeSummaries();
  accumulators_.resize(std::size_t(fields.Count()));
  values_.clear();
  summaries_.reserve(std::size_t(fields.Count()));
  for (int i = 0; i < fields.Count(); ++i) {
    summaries_.emplace_back(this, fields[i]);
    summaries_.back().Start(accumulators_[std::size_t(i)]);
    values_.push_back(&PivotGrid()->DataBuilder()->FieldValues(fields[i]));
  }
}

// Variant for a cell accumulated by its row. The caller owns the accumulators and must pass one
// for each summary field, in the order of SummaryFields.
void TcxPivotGridCrossCell::StartSummaries(TcxPivotGridCrossCellSummary::TAccumulator* accumulators) {
  TcxPivotGridFields& fields = PivotGrid()->SummaryFields();
  FreeSummaries();
  summaries_.reserve(std::size_t(fields.Count()));
  for (int i = 0; i < fields.Count(); ++i) {
    summaries_.emplace_back(this, fields[i]);
    summaries_.back().Start(accumulators[i]);
  }
}

void TcxPivotGridCrossCell::FinishSummaries() { FinishSummaries(accumulators_.data()); }

void TcxPivotGridCrossCell::FinishSummaries(TcxPivotGridCrossCellSummary::TAccumulator* accumulators) {
  for (std::size_t i = 0; i < summaries_.size(); ++i) summaries_[i].Finish(accumulators[i]);
  // Swapping with an empty vector gives the memory back, which clear() would not; a large table
  // has very many cells. It has to follow the Finish loop, which may be reading this same buffer.
  std::vector<TcxPivotGridCrossCellSummary::TAccumulator>().swap(accumulators_);
  std::vector<const TcxPivotGridDataBuilder::TFieldValues*>().swap(values_);
  accumulated_ = true;
}

namespace {

// Summaries that read one loaded column (the data fields of one source field) accumulate alike:
// the first of them accumulates, the others take a copy of its accumulator at the end.
struct TSharedAccumulation {
  std::vector<std::size_t> Distinct;
  std::vector<std::pair<std::size_t, std::size_t>> Copies;  // (summary, the summary it copies)
  // For columns A, A, Q without raw values, Distinct is {0, 2} and Copies is {(1, 0)}. The source
  // of a copy is the first summary of its column and so is itself in Distinct. Columns with raw
  // values are never shared.
  explicit TSharedAccumulation(const std::vector<const TcxPivotGridDataBuilder::TFieldValues*>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::size_t j = 0;
      while (j < i && !(values[j] == values[i] && values[i]->Raw.empty())) ++j;
      if (j < i) Copies.push_back({i, j});
      else Distinct.push_back(i);
    }
  }
  template <class TAccumulator>
  void Complete(TAccumulator* a) const {
    for (auto [i, j] : Copies) a[i] = a[j];
  }
};

}  // namespace

// Fills the cells of this row for all columns of one level in a single pass, where a pass per cell
// would read the row's records once for each column. It stops at the accumulated results;
// variations and custom summaries are left to each cell's Calculate.
void TcxPivotGridRowItem::AccumulateColumnLevel(int level) {
  TcxPivotGridDataBuilder* b = builder_;
  b->EnsureIndex();
  int n = b->ColumnItemCountAtLevel(level);
  if (n == 0) return;
  TcxPivotGridFields& fields = PivotGrid()->SummaryFields();
  const std::size_t count = std::size_t(fields.Count());
  std::vector<TcxPivotGridCrossCell*> cells(std::size_t(n), nullptr);
  std::vector<Byte> state(std::size_t(n), 0);  // 0 not seen, 1 accumulating, 2 already computed
  // One block of accumulators for all the cells of the level.
  std::vector<TcxPivotGridCrossCellSummary::TAccumulator> acc(std::size_t(n) * count);
  bool nullIgnore = PivotGrid()->OptionsData()->SummaryNullIgnore();
  std::vector<const TcxPivotGridDataBuilder::TFieldValues*> values;
  // Fetched before the pass because it reads kinds and numbers by position in the row order. Raw
  // values are indexed by record instead, so those go through the order array.
  for (std::size_t i = 0; i < count; ++i) values.push_back(&b->PositionedValues(fields[int(i)]));
  const TSharedAccumulation shared(values);
  const std::vector<int>& serials = b->ColumnSerialsByPosition(level);
  const std::vector<int>& order = b->RowOrder();
  // The first level's pass also fills the row's grand-total column when it is still to do.
  TcxPivotGridCrossCell* total = nullptr;
  std::vector<TcxPivotGridCrossCellSummary::TAccumulator> totalAcc;
  // The total is skipped if it already has results, since starting its summaries again would throw
  // them away.
  if (level == 0) {
    total = ObtainCrossCell(b->ColumnRoot());
    if (total->calculated_ || total->accumulated_) {
      total = nullptr;
    } else {
      totalAcc.resize(count);
      total->StartSummaries(totalAcc.data());
    }
  }
  // The row's records are one run of the row order, so every array below is read in sequence.
  for (int p = positionBegin_; p < positionEnd_; ++p) {
    // The total takes the record before the serial is looked at, so a record that belongs to no
    // column of this level still counts in the row's total.
    if (total)
      for (std::size_t i : shared.Distinct) {
        const TcxPivotGridDataBuilder::TFieldValues& v = *values[i];
        total->summaries_[i].Add(totalAcc[i], v.KindByPosition[std::size_t(p)], v.NumberByPosition[std::size_t(p)],
                                 v.Raw.empty() ? nullptr : &v.Raw[std::size_t(order[std::size_t(p)])], nullIgnore);
      }
    int s = serials[std::size_t(p)];
    if (s < 0) continue;
    // The cell is looked up at the first record of its column only. With 3 summary fields, the
    // column with serial 2 uses accumulators 6 to 8 of the block.
    if (state[std::size_t(s)] == 0) {
      TcxPivotGridCrossCell* cell = ObtainCrossCell(b->ColumnItemOfRecord(level, order[std::size_t(p)]));
      if (cell->calculated_ || cell->accumulated_) {
        state[std::size_t(s)] = 2;
      } else {
        cell->StartSummaries(&acc[std::size_t(s) * count]);
        cells[std::size_t(s)] = cell;
        state[std::size_t(s)] = 1;
      }
    }
    if (state[std::size_t(s)] != 1) continue;
    TcxPivotGridCrossCell* cell = cells[std::size_t(s)];
    TcxPivotGridCrossCellSummary::TAccumulator* a = &acc[std::size_t(s) * count];
    for (std::size_t i : shared.Distinct) {
      const TcxPivotGridDataBuilder::TFieldValues& v = *values[i];
      cell->summaries_[i].Add(a[i], v.KindByPosition[std::size_t(p)], v.NumberByPosition[std::size_t(p)],
                               v.Raw.empty() ? nullptr : &v.Raw[std::size_t(order[std::size_t(p)])], nullIgnore);
    }
  }
  for (std::size_t s = 0; s < cells.size(); ++s)
    if (cells[s]) {
      shared.Complete(&acc[s * count]);
      cells[s]->FinishSummaries(&acc[s * count]);
    }
  if (total) {
    shared.Complete(totalAcc.data());
    total->FinishSummaries(totalAcc.data());
  }
  // Calculate asks for this mark before starting a pass, so a column that received no record does
  // not cause the whole row to be read again.
  if (int(levelsDone_.size()) <= level) levelsDone_.resize(std::size_t(level) + 1);
  levelsDone_[std::size_t(level)] = true;
}

// Runs in two stages: first the plain summaries, unless a row pass has already delivered them,
// then the variations and custom summaries built on them.
void TcxPivotGridCrossCell::Calculate() {
  if (!accumulated_) {
    if (columnItem_->Parent()) {
      // The cells of all the columns of this level are accumulated in one pass over the row's
      // records (the grand-total row's run is every record); a column that got no record has
      // an empty cell.
      int level = columnItem_->Level();
      if (!rowItem_->IsColumnLevelAccumulated(level)) rowItem_->AccumulateColumnLevel(level);
      if (!accumulated_) {
        // Starting and finishing without a record in between gives the cell its full set of
        // summaries, all Null.
        StartSummaries();
        FinishSummaries();
      }
    } else if (rowItem_->Parent()) {
      // A row's grand-total column: the row's run of the row order.
      TcxPivotGridDataBuilder* b = PivotGrid()->DataBuilder();
      b->EnsureIndex();
      StartSummaries();
      bool nullIgnore = PivotGrid()->OptionsData()->SummaryNullIgnore();
      const std::vector<int>& order = b->RowOrder();
      // Called for its effect: the arrays by position must be there before the loop below reads
      // them through values_.
      for (std::size_t i = 0; i < summaries_.size(); ++i) b->PositionedValues(summaries_[i].field_);
      const TSharedAccumulation shared(values_);
      // With one cell to fill, the summaries go in the outer loop, so each column is read from
      // front to back on its own.
      for (std::size_t i : shared.Distinct) {
        const TcxPivotGridDataBuilder::TFieldValues& v = *values_[i];
        for (int p = rowItem_->positionBegin_; p < rowItem_->positionEnd_; ++p)
          summaries_[i].Add(accumulators_[i], v.KindByPosition[std::size_t(p)], v.NumberByPosition[std::size_t(p)],
                             v.Raw.empty() ? nullptr : &v.Raw[std::size_t(order[std::size_t(p)])], nullIgnore);
      }
      shared.Complete(accumulators_.data());
      FinishSummaries();
    } else {
      // The grand total over both roots reads by record index, not by position, as ForEachRecord
      // hands out records.
      StartSummaries();
      bool nullIgnore = PivotGrid()->OptionsData()->SummaryNullIgnore();
      if (summaries_.size() == 1) {
        TcxPivotGridCrossCellSummary* s = &summaries_[0];
        ForEachRecord([&](int r) { s->Accumulate(accumulators_[0], *values_[0], nullIgnore, r); });
      } else if (!summaries_.empty()) {
        const TSharedAccumulation shared(values_);
        ForEachRecord([&](int r) {
          for (std::size_t i : shared.Distinct) summaries_[i].Accumulate(accumulators_[i], *values_[i], nullIgnore, r);
        });
        shared.Complete(accumulators_.data());
      }
      FinishSummaries();
    }
  }
  accumulated_ = false;
  for (std::size_t i = 0; i < summaries_.size(); ++i) {
    TcxPivotGridCrossCellSummary* s = &summaries_[i];
    if (s->field_->SummaryVariation() != svNone)
      s->CalculateVariation(previousCell_ && i < previousCell_->summaries_.size() ? &previousCell_->summaries_[i] : nullptr);
  }
  // A separate loop, so that a custom summary handler finds the results and variations of all the
  // cell's fields and not just of those before its own.
  for (auto& s : summaries_) s.DoCalculateCustomSummary();
}

void TcxPivotGridCrossCell::GetSummaryValue(TcxPivotGridField* field, TcxPivotGridSummaryType type, Variant& value) {
  int i = field ? field->SummaryIndex() : -1;
  if (i < 0) throw EcxPivotGrid(cxPivotGridResText("Field must be in data area!"));
  EnsureCalculated();
  // The cell can hold fewer summaries than there are fields, for instance when it is read while
  // still being calculated and EnsureCalculated returned early.
  if (i >= SummaryCount()) {
    value = Null();
    return;
  }
  summaries_[std::size_t(i)].GetValue(type, value);
}

TcxCustomDataSource* TcxPivotGridCrossCell::CreateDataSource() { return new TcxPivotGridCrossCellDataSource(this); }

TcxPivotGridCrossCellDataSource::TcxPivotGridCrossCellDataSource(TcxPivotGridCrossCell* cell)
    : pivotGrid_(cell->PivotGrid()) {
  // The record list is taken over by a swap, so the data source keeps the records the cell had at
  // this moment; the emptied list is freed with the pointer.
  std::unique_ptr<TcxPivotGridRecords> records(cell->GetRecords());
  records_.List().swap(records->List());
}

// A record handle is a position in the cell's sorted record list, not a record index, and an item
// handle is a field index. Handles out of range give Null.
Variant TcxPivotGridCrossCellDataSource::GetValue(int recordHandle, int itemHandle) {
  if (recordHandle < 0 || recordHandle >= records_.Count() || itemHandle < 0 || itemHandle >= pivotGrid_->FieldCount())
    return Null();
  TcxPivotGridField* field = pivotGrid_->Fields(itemHandle);
  int record = records_[recordHandle];
  Variant v;
  if (field->GroupInterval() != giDefault) {
    field->GetGroupValue(record, v);
    String text;
    field->GetGroupValueDisplayText(v, text);
    return text;
  }
  field->GetRecordValue(record, v);
  return v;
}
