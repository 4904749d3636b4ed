// The pivot grid's engine: the record lists, the row and column trees of group items that the
// data builder makes from the records, and the cross cells with their summaries.
//
// The summaries are lazy: a build makes the trees and the running sums only. A cross cell and
// its summaries are computed on first demand, when GetCrossCell is asked for them
// (EnsureSummariesCalculated); the first such demand is usually the first paint of the grid
// after a build (the view info's CalculateVisibleCells places the visible data cells, and each
// asks for its cross cell), else a hit test that reaches the data cells (the one at the end of
// each change run too: cells are placed before their bounds are tested), a best fit, an export
// or a program's own call.
//
// Sources: cxPivotGridBuilder.cpp (grouping, trees, ordering, expanding, record index) and
// cxPivotGridCells.cpp (cross cells and summaries).
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "data/cxDataStorage.h"
#include "pivotgrid/cxCustomPivotGrid.h"
#include "rtl/StdParts.h"

namespace korvan {

class TcxCustomDataSource;

// ---- record lists ----------------------------------------------------------------------------

class TcxPivotGridRecords {
 public:
  // Appending in ascending order keeps the list sorted (grouping appends records in order).
  void Add(int recordIndex) {
    if (!items_.empty() && recordIndex < items_.back()) sorted_ = false;
    items_.push_back(recordIndex);
  }
  void Sort();
  // Fills the list with the records present in both lists; consumes (empties) both.
  void Intersect(TcxPivotGridRecords* a, TcxPivotGridRecords* b);
  int Count() const { return int(items_.size()); }
  int operator[](int i) const { return items_[std::size_t(i)]; }
  int Items(int i) const { return items_.at(std::size_t(i)); }
  void Clear() { items_.clear(); sorted_ = true; }
  void Reserve(int n) { items_.reserve(std::size_t(n)); }
  std::vector<int>& List() { return items_; }
  const std::vector<int>& List() const { return items_; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v) { sorted_ = v; }

 private:
  std::vector<int> items_;
  bool sorted_ = true;
};

// ---- group items and the data builder ------------------------------------------------------------

// The running sums of a summary over some records, all in extended precision: numeric values
// are counted and summed, Nulls and other values counted apart (see Add). Sums of disjoint sets
// of records combine into the sums of their union (Merge).
struct TcxPivotGridRunningSums {
  long double Sum = 0, SumOfSquares = 0;
  long double Minimum = LDBL_MAX, Maximum = -LDBL_MAX;
  int Count = 0, NonNumeric = 0;
  // Adds one value: kind 0 numeric (x), 1 Null, 2 another value.
  void Add(Byte kind, long double x, bool nullIgnore) {
    if (kind == 0) {
      ++Count;
      if (x > Maximum) Maximum = x;
      if (x < Minimum) Minimum = x;
      Sum += x;
      SumOfSquares += x * x;
    } else {
      ++NonNumeric;
      if (!(kind == 1 && nullIgnore)) ++Count;
    }
  }
  void Merge(const TcxPivotGridRunningSums& o) {
    Sum += o.Sum;
    SumOfSquares += o.SumOfSquares;
    if (o.Minimum < Minimum) Minimum = o.Minimum;
    if (o.Maximum > Maximum) Maximum = o.Maximum;
    Count += o.Count;
    NonNumeric += o.NonNumeric;
  }
};

class TcxPivotGridGroupItem {
 public:
  TcxPivotGridGroupItem(TcxPivotGridGroupItem* parent, TcxPivotGridField* field, int recordIndex,
                        TcxPivotGridDataBuilder* builder);
  virtual ~TcxPivotGridGroupItem();

  virtual bool IsAlwaysExpanded() { return false; }
  virtual int GetTotalSize();
  virtual int GetSize();
  virtual int GetTotalsCount();
  virtual void GetValue(Variant& value);
  virtual TcxPivotGridGroupItem* NewItem(TcxPivotGridField* field, int recordIndex);
  virtual void CalculateSortValue(TcxPivotGridGroupItem* otherRoot);
  virtual void ApplyOrdering(TcxPivotGridGroupItem* otherRoot);
  virtual void SortBySummary(TcxPivotGridGroupItem* otherRoot);
  virtual void ApplyTopValues();
  virtual void MarkCellsStale(TcxPivotGridGroupItem* other) {}
  // A new list of the records of the item (unexcluded, in tree order); the caller owns it.
  virtual TcxPivotGridRecords* GetRecords();
  virtual void ClearItems();
  // The cell where this item meets an item of the other tree, with its summaries computed on
  // first demand (see the top of this header); nullptr for items that hold no cells.
  virtual TcxPivotGridCrossCell* GetCrossCell(TcxPivotGridGroupItem* other) { return nullptr; }

  int ItemCount() const { return int(items_.size()); }
  TcxPivotGridGroupItem* Items(int i) const { return items_.at(std::size_t(i)); }
  TcxCustomPivotGrid* PivotGrid() const;
  TcxPivotGridDataBuilder* Builder() const { return builder_; }
  int Level() const;
  bool HasExpandedChildren() { return !items_.empty() && (expanded_ || IsAlwaysExpanded()); }
  String GetDisplayText();
  const Variant& Value();
  int CompareWithValue(const Variant& value);
  bool FindItem(const Variant& value, TcxDataSortOrder order, int& index);
  TcxPivotGridGroupItem* CreateItem(int index, int recordIndex, TcxPivotGridField* field);
  void MergeFrom(TcxPivotGridGroupItem* source);
  void ExcludeRecords();
  void ReindexItems(bool recursive);
  void SetExpanded(bool value);
  void SetExpandedForField(TcxPivotGridField* field, bool expanded);
  TcxPivotGridGroupItem* PreviousItemAtLevel();
  // Calls `f` for every record of the item's subtree that is not excluded.
  template <class F>
  void ForEachRecord(F&& f) const;

  bool Expanded() const { return expanded_; }
  TcxPivotGridField* Field() const { return field_; }
  int Index() const { return index_; }
  TcxPivotGridGroupItem* Parent() const { return parent_; }
  int RecordIndex() const { return recordIndex_; }
  // The records of a leaf (made when first asked for after grouping).
  TcxPivotGridRecords& Records();
  bool Ordered() const { return ordered_; }
  const Variant& SortValue() const { return sortValue_; }
  bool IsOthers() const { return recordIndex_ == -2; }
  bool IsRoot() const { return parent_ == nullptr; }

 protected:
  friend class TcxPivotGridDataBuilder;
  friend class TcxPivotGridCrossCell;
  friend class TcxPivotGridRowItem;
  TcxPivotGridDataBuilder* builder_;
  String displayText_;
  bool expanded_ = true;
  TcxPivotGridField* field_;
  std::vector<TcxPivotGridGroupItem*> items_;
  int index_ = 0;
  TcxPivotGridGroupItem* parent_;
  int recordIndex_;
  TcxPivotGridRecords records_;
  Variant value_;
  bool valueCached_ = false;
  bool ordered_ = false;
  Variant sortValue_;
  // Index numbers of the subtree (pre-order), kept by the builder for record membership.
  int first_ = 0, last_ = 0;
  int recordCount_ = 0;
  // The number of a column item among the column sums of the builder's cube (see CellSums).
  int cubeIndex_ = -1;
  // The number of records grouped into a leaf while its list is not made yet.
  int groupedRecords_ = 0;
  // While the tree is built: the children by group value id.
  std::vector<TcxPivotGridGroupItem*> childById_;
  // While grouping, the serial of each last-level child by value id (see BuildGroups).
  std::vector<int> leafSerialById_;
  // The pool rank of the item's text when its level groups a stored text column whose ranks
  // follow the comparison of the values (0 for Null), else -1 (see SortAndMergeChildren).
  int64_t textRank_ = -1;
};

class TcxPivotGridRowItem : public TcxPivotGridGroupItem {
 public:
  using TcxPivotGridGroupItem::TcxPivotGridGroupItem;
  ~TcxPivotGridRowItem() override;
  bool IsAlwaysExpanded() override;
  int GetSize() override;
  TcxPivotGridGroupItem* NewItem(TcxPivotGridField* field, int recordIndex) override;
  void MarkCellsStale(TcxPivotGridGroupItem* other) override;
  void ClearItems() override;
  // Makes the cell on first demand and computes its summaries then (EnsureSummariesCalculated):
  // this getter is where a build's sums are calculated, usually during the first paint.
  TcxPivotGridCrossCell* GetCrossCell(TcxPivotGridGroupItem* column) override;
  // Marks the cells of this item and of every item below it stale.
  void MarkAllCellsStale();
  // Frees the cells of this item and of every item below it.
  void FreeAllCells();
  int CrossCellCount() const { return int(crossCells_.size()); }
  // The extremes of the values themselves (summary fields with a group interval) of the cells
  // of every column item, in one pass over the item's records in row-tree order, which starts
  // those cells (their running sums from the cube).
  void AccumulateRawExtremes();
  // The cell for a column item without computing it (nullptr when it does not exist yet).
  TcxPivotGridCrossCell* FindCrossCell(TcxPivotGridGroupItem* column);
  TcxPivotGridCrossCell* ObtainCrossCell(TcxPivotGridGroupItem* column);

 private:
  friend class TcxPivotGridDataBuilder;
  friend class TcxPivotGridCrossCell;
  void FreeCells();
  std::vector<TcxPivotGridCrossCell*> crossCells_;
  std::vector<int> cellSlots_;  // positions in crossCells_ by column item, -1 free (see FindCrossCell)
  bool rawExtremesDone_ = false;
  TcxPivotGridGroupItem* lastColumn_ = nullptr;
  TcxPivotGridCrossCell* lastCell_ = nullptr;
  // The item's sums in the builder's cube: its finest cells (a leaf: one per column leaf its
  // records reach) and, once asked for, the sums of every column item it meets (see CellSums).
  int finestBegin_ = 0, finestCount_ = 0;
  int cubeStamp_ = 0;
  int cubeCount_ = 0;
  const int* cubeColumns_ = nullptr;
  const TcxPivotGridRunningSums* cubeSums_ = nullptr;
};

class TcxPivotGridColumnItem : public TcxPivotGridGroupItem {
 public:
  using TcxPivotGridGroupItem::TcxPivotGridGroupItem;
  bool IsAlwaysExpanded() override;
  TcxPivotGridGroupItem* NewItem(TcxPivotGridField* field, int recordIndex) override;
  void MarkCellsStale(TcxPivotGridGroupItem* rowRoot) override;
  TcxPivotGridCrossCell* GetCrossCell(TcxPivotGridGroupItem* row) override;
};

class TcxPivotGridDataItem : public TcxPivotGridGroupItem {
 public:
  using TcxPivotGridGroupItem::TcxPivotGridGroupItem;
  int GetSize() override;
  void GetValue(Variant& value) override;
};

// Memory for the cross cells and their summaries of one build, in large blocks: cells are
// many and small, and all of them go when the trees are cleared. Allocate answers memory
// aligned for any summary; Clear frees every block (the cells must be destroyed before).
class TcxPivotGridCellStore {
 public:
  void* Allocate(std::size_t size);
  void Clear();

 private:
  struct TFree {
    std::size_t Bytes = 0;
    void operator()(std::byte* b) const;
  };
  std::vector<std::unique_ptr<std::byte, TFree>> blocks_;
  std::size_t used_ = 0, capacity_ = 0;
};

class TcxPivotGridDataBuilder {
 public:
  explicit TcxPivotGridDataBuilder(TcxCustomPivotGrid* grid);
  virtual ~TcxPivotGridDataBuilder();

  virtual void FilterRecords();
  virtual void Clear();
  virtual void BuildGroups(TcxPivotGridFields& fields, TcxPivotGridGroupItem* root);
  virtual void BuildColumns() { BuildGroups(columnFields_, columnRoot_.get()); }
  virtual void BuildRows() { BuildGroups(rowFields_, rowRoot_.get()); }
  // Makes the trees from the records. When only the data controller asked for it (no setting
  // changed since the last build) and the storage reports no change of what was read (its
  // change stamp), the trees, the record map and the cells stay: the build only does what a new
  // build would do differently with the same records (expanding from the saved collapsed
  // values, texts asked for again, `Today`).
  virtual void Build();
  // The data items show their fields' captions: a layout change reads them again.
  void RefreshDataItemCaptions();
  // A setting of the grid changed: the next build makes the trees anew (the grid's DataChanged).
  void InvalidateTrees() { treesCurrent_ = false; }
  // A build now would read what the last one read: no setting changed since, and the storage,
  // its change stamp, the record count and the fields' places are those it read (the handlers
  // it asks may still answer otherwise).
  bool ReadsAsBuilt() { return treesCurrent_ && SourceAsBuilt(); }
  // The grid's data controller writes a stored value of a record (its SetValue, with the grid
  // locked, before and after): the writes since the grouping are noted while every change of
  // the storage is such a write (its change stamp), so that the grouping takes them in place
  // of grouping every record again (ApplyChangedValues). -1: a write that may change more.
  void ValueWriting(int record, int item);
  void ValueWritten();

  TcxCustomPivotGrid* PivotGrid() const { return grid_; }
  TcxCustomDataController* DataController() const;
  TcxPivotGridColumnItem* ColumnRoot() const { return columnRoot_.get(); }
  TcxPivotGridRowItem* RowRoot() const { return rowRoot_.get(); }
  TcxPivotGridGroupItem* DataRoot() const { return dataRoot_.get(); }
  TcxPivotGridFields& ColumnFields() { return columnFields_; }
  TcxPivotGridFields& RowFields() { return rowFields_; }
  TcxPivotGridFields& DataFields() { return dataFields_; }
  TcxPivotGridFields& FilterFields() { return filterFields_; }
  TcxPivotGridFields& Fields() { return fields_; }
  // Counts the clearings of the trees: a group item kept across a change is stale once it moved.
  int ClearCount() const { return clearCount_; }
  TcxPivotGridCellStore& CellStore() { return cellStore_; }
  // The records of the build, and whether each is taken (not filtered out or excluded).
  int RecordCount() const { return recordCount_; }
  // Whether no record is left out: then no record needs a look.
  bool TakesEveryRecord() const { return recordMap_.empty(); }
  bool IsRecordTaken(std::size_t r) const { return recordMap_.empty() || recordMap_[r] >= 0; }
  bool IsRecordExcluded(int r) const { return !IsRecordTaken(std::size_t(r)); }
  void ExcludeRecord(int r);

  // Record membership of the trees: the subtree numbers of the items (an order of items
  // changed: InvalidateIndex), the leaf of each record and the cube of running sums (the records
  // of items changed: InvalidateCells, which also renumbers).
  void InvalidateIndex() { indexValid_ = false; }
  void InvalidateCells() {
    indexValid_ = false;
    leavesValid_[0] = leavesValid_[1] = false;
    cubeValid_ = false;
    combinationsCurrent_ = false;
  }
  void EnsureIndex();
  // The leaf (the deepest item; the root of a tree without items) of each record in one tree,
  // -1 for none, as a serial of LeafItems. Grouping leaves them behind; after a later change of
  // the records of items they are made again, on demand.
  const std::vector<int>& LeafOfRecord(bool rowTree);
  TcxPivotGridGroupItem* LeafItem(bool rowTree, int serial) const {
    return leafItems_[rowTree ? 0 : 1][std::size_t(serial)];
  }
  bool ItemContainsRecord(const TcxPivotGridGroupItem* item, bool rowTree, int record);
  // Grouping leaves the leaves' record lists to be made (from the combinations) when first
  // needed: walking records, excluding or merging them.
  void EnsureLeafRecords();
  // The values of a summary field, found once per build: a stored number column is read in place
  // (`Stored`), other values are loaded as numbers and kinds.
  struct TFieldValues {
    TcxValueDef* Stored = nullptr;
    std::vector<long double> Number;  // the numeric value (after conversion)
    std::vector<Byte> Kind;           // 0 numeric, 1 Null, 2 other
    std::vector<Variant> Raw;         // the value itself, for fields with a group interval
    bool Loaded = false;
    // The result types of the summaries, asked once per build.
    TVarType SumType = varDouble, AverageType = varDouble;
    bool ResultTypesKnown = false;
  };
  TFieldValues& FieldValues(TcxPivotGridField* field);
  // The values of every summary field (by summary index) and which of them share one column
  // (the data fields of one source field): those accumulate once, into shared running sums.
  // Found once per build.
  struct TSummaryColumns {
    std::vector<TFieldValues*> Values;
    std::vector<std::size_t> Distinct;  // the summaries that accumulate, one per running sums
    std::vector<std::size_t> SumsOf;    // for each summary, the index of its running sums
    bool HasRaw = false;                // a summary field with a group interval (its extremes)
  };
  const TSummaryColumns& SummaryColumns();
  // The running sums of the records of a row item that a column item holds too, one per
  // distinct summary column (TSummaryColumns::Distinct); nullptr when they share no record.
  // Every record is added once, into the cell of its row leaf and column leaf; the sums of
  // other items combine those of the items below them, when first asked for.
  const TcxPivotGridRunningSums* CellSums(TcxPivotGridRowItem* row, TcxPivotGridGroupItem* column);

 private:
  // Marks record `r` (of the build) as left out, making the per-record map on the first.
  void LeaveOut(std::size_t r);
  void DistributeFields();
  void RegisterSummaryField(TcxPivotGridField* field);
  void Order(TcxPivotGridFields& fields, TcxPivotGridGroupItem* root, TcxPivotGridGroupItem* other);
  void SortAndMergeChildren(TcxPivotGridGroupItem* item);
  // Groups the unfiltered records by their values of every row and column field at once (see
  // TCombinations), adding each record's values to its combination's running sums; the trees
  // are built from the combinations.
  void GroupRecords();
  void NumberTree(TcxPivotGridGroupItem* root);
  // The storage, its change stamp, the record count and the fields' places as the last build
  // read them.
  bool SourceAsBuilt();
  // The build would make the same trees and cells: no setting changed since the last build, no
  // stored value, record or position either, and no handler is asked during a build.
  bool RecordsAsBuilt();
  // What a build does differently with the same records: each item's expanding from its field's
  // collapsed values, texts made again when asked for, `Today`.
  void RefreshTrees();
  // The grouping after noted writes of records that stay in their combinations: the running
  // sums of their combinations are made again (false when the storage changed otherwise too,
  // or a written record moves to another combination).
  bool ApplyChangedValues();
  void EnsureCube();
  // The finest cells (a row leaf and a column leaf) in one pass of the records, each row leaf's
  // in one range.
  void AccumulateFinestCells(const TSummaryColumns& columns);
  // The sums of a row item for every column item it meets (made once per cube).
  void EnsureCubeRow(TcxPivotGridRowItem* row);

  TcxCustomPivotGrid* grid_;
  // Before the roots: the cells they free live in it.
  TcxPivotGridCellStore cellStore_;
  TcxPivotGridFields columnFields_, dataFields_, fields_, filterFields_, rowFields_;
  TOwnedPtr<TcxPivotGridColumnItem> columnRoot_;
  TOwnedPtr<TcxPivotGridGroupItem> dataRoot_;
  TOwnedPtr<TcxPivotGridRowItem> rowRoot_;
  // Per record of the build: 0 taken, -1 filtered out or excluded; empty while every record is
  // taken (a build with no filter and no top-values cut touches no per-record map).
  std::vector<int8_t, TcxLargeAllocator<int8_t>> recordMap_;
  int recordCount_ = 0;
  int clearCount_ = 0;
  bool excludedAny_ = false;
  bool indexValid_ = false;
  // By tree (0 rows, 1 columns): each record's leaf serial, the leaves by serial, and whether
  // the leaves' record lists are still to be made.
  std::vector<int> leafOf_[2];
  std::vector<TcxPivotGridGroupItem*> leafItems_[2];
  bool leavesValid_[2] = {false, false};
  bool leafRecordsPending_[2] = {false, false};
  // Set when grouping joins two items into one (their leaf serials are made again).
  bool joinedItems_ = false;
  // The grouping (kept from one build to the next), the leaf serial of each combination by tree,
  // and whether the trees still hold the records as grouped (no record excluded, no item
  // joined or merged since).
  struct TCombinations;
  TOwnedPtr<TCombinations> combinations_;
  std::vector<int> combinationLeaf_[2];
  bool combinationsCurrent_ = false;
  // The values written since the grouping read the records (item, record), the storage's stamp
  // after the last of them, and whether they are every change since (see ValueWriting).
  std::vector<std::pair<int, int>> writes_;
  uint64_t writesStamp_ = 0;
  bool writesKnown_ = false;
  int writing_ = 0;
  void RestartWrites(uint64_t stamp);
  // What the last whole build read: the trees stay current until a setting changes (see Build);
  // the storage and its stamp when the build started, the record count and every field's place.
  bool treesCurrent_ = false;
  const TcxDataStorage* builtStorage_ = nullptr;
  uint64_t builtStamp_ = 0;
  int builtRecords_ = -1;
  struct TBuiltPlace {
    const TcxPivotGridField* Field;
    TcxPivotGridFieldArea Area;
    int AreaIndex;
    bool Visible;
    bool operator==(const TBuiltPlace&) const = default;
  };
  std::vector<TBuiltPlace> builtPlaces_;
  std::vector<TBuiltPlace> Places() const;
  std::unordered_map<const TcxPivotGridField*, TFieldValues> fieldValues_;
  TSummaryColumns summaryColumns_;
  bool summaryColumnsValid_ = false;
  // The cube (see CellSums): the parent's number of each column item by its number, the finest
  // cells (column number and running sums, each row leaf's in one range; the sums stay where
  // they were made: in the grouping's combinations, or in finestOwn_ when a pass of the
  // records made them), a scratch row of every column item for combining, and the memory of
  // the rows' sums.
  bool cubeValid_ = false;
  int cubeStamp_ = 0;
  std::vector<int> cubeColumnParents_;
  std::vector<int> finestColumns_;
  std::vector<const TcxPivotGridRunningSums*> finestSums_;
  std::vector<TcxPivotGridRunningSums> finestOwn_;
  std::vector<TcxPivotGridRunningSums> cubeScratch_;
  std::vector<Byte> cubeInRow_;
  std::vector<int> cubeTouched_;
  TcxPivotGridCellStore cubeStore_;
  // Fields whose values are one stored column read in place (the data fields of one source
  // field with different summary types): the first field of a column loads it, the others share
  // its values. Rebuilt with every build.
  std::unordered_map<const void*, TcxPivotGridField*> valueOwners_;
  // The field whose loaded values `field` shares (itself when none).
  TcxPivotGridField* ValueOwner(TcxPivotGridField* field);
};

// ---- cross cells -----------------------------------------------------------------------------

class TcxPivotGridCrossCellSummary {
 public:
  // A summary with running sums of its own.
  TcxPivotGridCrossCellSummary(TcxPivotGridCrossCell* cell, TcxPivotGridField* field);
  virtual ~TcxPivotGridCrossCellSummary() = default;

  virtual void DoCalculateCustomSummary();
  virtual void CalculateVariation(TcxPivotGridCrossCellSummary* previous);
  virtual void ConvertValue(Variant& value);
  virtual void Clear();
  virtual void GetRecordValue(int recordIndex, Variant& value);

  // The value of a slot. The calculation keeps its running sums; a slot's value is formed from
  // them when it is asked for, so the slots nobody reads cost nothing.
  void GetValue(int slot, Variant& value) const { value = Values(slot); }
  Variant Values(int slot) const;
  // Writes a slot (the custom-summary handler stores its result in stCustom).
  void SetValue(int slot, const Variant& value);
  void GetResultTypes(TVarType& sumType, TVarType& averageType);
  void StoreResult(int slot, TVarType varType, long double x) { SetValue(slot, ResultValue(varType, x)); }
  TcxPivotGridCrossCellSummary* PreviousSummary(TcxPivotGridCrossCellSummary* s);
  bool SummaryNullIgnore() const;
  bool VariationNullIgnore() const;
  TcxPivotGridField* Field() const { return field_; }
  TcxPivotGridCrossCell* Cell() const { return cell_; }
  // The summary's field, kept whole for a handler the summary is handed (TEvent).
  void HandedObjects(const TMarkHanded& mark) const;
  // The cell's records (a new list owned by the caller).
  TcxPivotGridRecords* GetRecords();

 private:
  friend class TcxPivotGridCrossCell;
  friend class TcxPivotGridRowItem;
  using TAccumulator = TcxPivotGridRunningSums;
  // What few summaries need, made only when needed: running sums of its own (a summary made
  // alone, or cleared while it shared its cell's), the extremes of the values themselves
  // (fields with a group interval), the custom and variation slots, the last numeric value
  // of the summary type at or before this cell (variations that ignore Nulls walk back by
  // it), and the main slots once a handler wrote one of them.
  struct TStored {
    TAccumulator OwnSums;
    Variant MinValue, MaxValue;
    bool First = true;
    bool Written = false;
    Variant Custom = Null(), Variation = Null(), LastNumeric;
    Variant Slots[stCustom];
  };
  TStored& Stored() {
    if (!stored_) stored_ = MakeOwned<TStored>();
    return *stored_;
  }
  // The minimum and maximum of the values themselves (fields with a group interval).
  void AddRaw(const Variant& raw);
  // Ends an accumulation: the result types come with the field's loaded values.
  void Finish(TcxPivotGridDataBuilder::TFieldValues& values);
  // The value of a main slot (stCount .. stVarianceP) from the running sums.
  Variant Result(int slot) const;
  static Variant ResultValue(TVarType varType, long double x);

  // A summary of a cell: its running sums lie with the cell, shared by the summaries that read
  // one loaded column.
  TcxPivotGridCrossCellSummary(TcxPivotGridCrossCell* cell, TcxPivotGridField* field, TAccumulator* sums)
      : field_(field), cell_(cell), acc_(sums) {}

  TcxPivotGridField* field_;
  TcxPivotGridCrossCell* cell_;
  TAccumulator* acc_;
  TVarType sumType_ = varDouble, averageType_ = varDouble;
  bool finished_ = false;
  bool groupInterval_ = false;
  TOwnedPtr<TStored> stored_;
};

class TcxPivotGridCrossCell {
 public:
  TcxPivotGridCrossCell(TcxPivotGridRowItem* row, TcxPivotGridGroupItem* column);
  virtual ~TcxPivotGridCrossCell();

  virtual void Calculate();
  virtual TcxPivotGridCrossCell* GetCellToTheLeft();
  virtual TcxPivotGridCrossCell* GetCellAbove();
  // A new data source over the cell's records; the caller owns it.
  virtual TcxCustomDataSource* CreateDataSource();

  // Computes the summaries unless done (or under way): called by the getters of the cells
  // (GetCrossCell) on first demand, not by the build. With variation fields the chain of
  // previous cells is computed first.
  void EnsureSummariesCalculated();
  // A new list of the records of both items, sorted by record index; the caller owns it.
  TcxPivotGridRecords* GetRecords();
  void GetSummaryValue(TcxPivotGridField* field, TcxPivotGridSummaryType type, Variant& value);
  int SummaryCount() const { return summaryCount_; }
  TcxPivotGridCrossCellSummary* Summaries(int i) {
    if (i < 0 || i >= summaryCount_) throw std::out_of_range("cross cell summary");
    return &summaries_[i];
  }
  TcxCustomPivotGrid* PivotGrid() const;
  bool Calculated() const { return calculated_; }
  void SetCalculated(bool v) {
    calculated_ = v;
    if (!v) accumulated_ = false;
  }
  TcxPivotGridGroupItem* ColumnItem() const { return columnItem_; }
  TcxPivotGridRowItem* RowItem() const { return rowItem_; }
  TcxPivotGridCrossCell* PreviousCell() const { return previousCell_; }

 private:
  void FreeSummaries();
  // Calls `f` for each record of the cell.
  template <class F>
  void ForEachRecord(F&& f);
  TcxPivotGridCrossCell* FindPreviousCell();
  void CalculateSummaries();

  friend class TcxPivotGridRowItem;
  // Makes the summaries of the cell afresh, their running sums those of the cube (empty when
  // the cell has no record); summaries that read one column share running sums.
  void StartSummaries(const TcxPivotGridDataBuilder::TSummaryColumns& columns);
  // Ends the accumulation of every summary; `values` holds the loaded values of each summary
  // field (which carry the result types).
  void FinishSummaries(TcxPivotGridDataBuilder::TFieldValues* const* values);
  bool calculated_ = false;
  bool calculating_ = false;
  bool accumulated_ = false;
  TcxPivotGridGroupItem* columnItem_;
  TcxPivotGridCrossCell* previousCell_ = nullptr;
  TcxPivotGridRowItem* rowItem_;
  // The summaries and their running sums, in the builder's cell store (kept for the build: a
  // recalculation makes the summaries again in the same place).
  TcxPivotGridCrossCellSummary* summaries_ = nullptr;
  TcxPivotGridCrossCellSummary::TAccumulator* sums_ = nullptr;
  int summaryCount_ = 0, summaryCapacity_ = 0, sumsCapacity_ = 0;
};

}  // namespace korvan
