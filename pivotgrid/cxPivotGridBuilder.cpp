// The data builder: fields distributed over the areas, records filtered and grouped into the
// row and column trees, ordering by summaries and top values, expanding.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <unordered_map>

#include "data/cxDataSortKeys.h"
#include "db/MemStorage.h"
#include "pivotgrid/cxCustomPivotGridInternal.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"

namespace korvan {

// ---- record lists, field lists ----------------------------------------------------------------------

void TcxPivotGridRecords::Sort() {
  if (sorted_) return;
  std::sort(items_.begin(), items_.end());
  sorted_ = true;
}

void TcxPivotGridRecords::Intersect(TcxPivotGridRecords* a, TcxPivotGridRecords* b) {
  items_.clear();
  a->Sort();
  b->Sort();
  items_.reserve(std::size_t(std::min(a->Count(), b->Count())));
  std::set_intersection(a->items_.begin(), a->items_.end(), b->items_.begin(), b->items_.end(),
                        std::back_inserter(items_));
  sorted_ = true;
  a->Clear();
  b->Clear();
}

void TcxPivotGridFields::Add(TcxPivotGridField* f) { items_.push_back(f); }

int TcxPivotGridFields::IndexOf(const TcxPivotGridField* f) const {
  auto it = std::find(items_.begin(), items_.end(), f);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

void TcxPivotGridFields::Sort() {
  std::stable_sort(items_.begin(), items_.end(), [](TcxPivotGridField* a, TcxPivotGridField* b) {
    if (a->Area() != b->Area()) return a->Area() < b->Area();
    unsigned ia = unsigned(a->AreaIndex()), ib = unsigned(b->AreaIndex());  // -1 sorts last
    if (ia != ib) return ia < ib;
    return a->Index() < b->Index();
  });
}

// ---- group items --------------------------------------------------------------------------------------

TcxPivotGridGroupItem::TcxPivotGridGroupItem(TcxPivotGridGroupItem* parent, TcxPivotGridField* field,
                                             int recordIndex, TcxPivotGridDataBuilder* builder)
    : builder_(builder), field_(field), parent_(parent), recordIndex_(recordIndex) {}

TcxPivotGridGroupItem::~TcxPivotGridGroupItem() {
  for (auto* i : items_) delete i;
}

TcxCustomPivotGrid* TcxPivotGridGroupItem::PivotGrid() const { return builder_->PivotGrid(); }

void TcxPivotGridGroupItem::ClearItems() {
  for (auto* i : items_) delete i;
  items_.clear();
  // A build broken off (a handler raised while the children were made or ordered) left the
  // tables that find them by value id: they go with them.
  std::vector<TcxPivotGridGroupItem*>().swap(childById_);
  std::vector<int>().swap(leafSerialById_);
  records_.Clear();
}

int TcxPivotGridGroupItem::Level() const {
  int n = -1;
  for (auto* p = parent_; p; p = p->parent_) ++n;
  return n;
}

int TcxPivotGridGroupItem::GetTotalSize() {
  if (!HasExpandedChildren()) return GetSize();
  int s = 0;
  for (auto* i : items_) s += i->GetTotalSize();
  return s;
}

int TcxPivotGridGroupItem::GetSize() {
  if (!field_) return PivotGrid()->OptionsView()->GetActualWidth();
  return field_->GetActualWidth();
}

int TcxPivotGridGroupItem::GetTotalsCount() {
  if (!parent_ || !field_) return 1;
  switch (field_->TotalsVisibility()) {
    case tvAutomatic: return 1;
    case tvCustom: return field_->CustomTotals()->Count();
    default: return 0;
  }
}

void TcxPivotGridGroupItem::GetValue(Variant& value) {
  if (!field_)
    value = Null();
  else if (recordIndex_ == -2)
    value = cxPivotGridResText("Others");
  else if (recordIndex_ == -1)
    value = field_->Caption();
  else
    field_->GetGroupValue(recordIndex_, value);
}

const Variant& TcxPivotGridGroupItem::Value() {
  if (!valueCached_) {
    GetValue(value_);
    valueCached_ = true;
  }
  return value_;
}

String TcxPivotGridGroupItem::GetDisplayText() {
  if (displayText_.empty()) {
    const Variant& v = Value();
    if (!field_)
      displayText_ = String();
    else if (recordIndex_ < 0)
      displayText_ = VarToStr(v);
    else
      field_->GetGroupValueDisplayText(v, displayText_);
  }
  return displayText_;
}

TcxPivotGridGroupItem* TcxPivotGridGroupItem::NewItem(TcxPivotGridField* field, int recordIndex) {
  return new TcxPivotGridGroupItem(this, field, recordIndex, builder_);
}

int TcxPivotGridGroupItem::CompareWithValue(const Variant& value) {
  TcxCustomPivotGrid* grid = PivotGrid();
  const Variant& own = Value();
  int c = own.IsString() && value.IsString() ? grid->OptionsData()->CompareValues(own, value)
                                              : CompareVariantValues(own, value);
  if (grid->OnCompareAssigned()) grid->DoCompare(field_, own, value, c);
  return c;
}

bool TcxPivotGridGroupItem::FindItem(const Variant& value, TcxDataSortOrder order, int& index) {
  int low = 0, high = ItemCount() - 1;
  bool found = false;
  while (high >= low) {
    int middle = (low + high) / 2;
    int c = items_[std::size_t(middle)]->CompareWithValue(value);
    if (order == soDescending) c = -c;
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (c == 0) {
        low = middle;
        found = true;
      }
    }
  }
  index = low;
  return found;
}

TcxPivotGridGroupItem* TcxPivotGridGroupItem::CreateItem(int index, int recordIndex, TcxPivotGridField* field) {
  TcxPivotGridGroupItem* item = NewItem(field, recordIndex);
  index = std::clamp(index, 0, ItemCount());
  items_.insert(items_.begin() + index, item);
  item->index_ = index;
  return item;
}

void TcxPivotGridGroupItem::ReindexItems(bool recursive) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    items_[i]->index_ = int(i);
    items_[i]->parent_ = this;
    if (recursive) items_[i]->ReindexItems(true);
  }
}

TcxPivotGridRecords* TcxPivotGridGroupItem::GetRecords() {
  auto* list = new TcxPivotGridRecords;
  if (!parent_) list->Reserve(builder_->RecordCount());
  ForEachRecord([&](int r) { list->Add(r); });
  list->SetSorted(!parent_);
  return list;
}

TcxPivotGridRecords& TcxPivotGridGroupItem::Records() {
  builder_->EnsureLeafRecords();
  return records_;
}

void TcxPivotGridGroupItem::ExcludeRecords() {
  builder_->EnsureLeafRecords();
  for (auto* c : items_) c->ExcludeRecords();
  for (int r : records_.List()) builder_->ExcludeRecord(r);
  if (recordIndex_ >= 0) builder_->ExcludeRecord(recordIndex_);
}

void TcxPivotGridGroupItem::MergeFrom(TcxPivotGridGroupItem* source) {
  builder_->EnsureLeafRecords();
  std::vector<TcxPivotGridGroupItem*> added;
  for (auto* c : source->items_) {
    int index;
    if (FindItem(c->Value(), c->field_ ? c->field_->SortOrder() : soNone, index)) {
      items_[std::size_t(index)]->MergeFrom(c);
      delete c;
    } else {
      c->parent_ = this;
      added.push_back(c);
    }
  }
  source->items_.clear();
  if (!added.empty()) {
    // Placed in one pass instead of an insertion per child (wide levels stay linear-logarithmic).
    items_.insert(items_.end(), added.begin(), added.end());
    TcxDataSortOrder order = items_[0]->field_ ? items_[0]->field_->SortOrder() : soNone;
    cxPivotGridSafeSort(items_, [order](TcxPivotGridGroupItem* a, TcxPivotGridGroupItem* b) {
      int c = a->CompareWithValue(b->Value());
      return (order == soDescending ? -c : c) < 0;
    });
    ReindexItems(false);
  }
  if (source->records_.Count() > 0) {
    records_.List().insert(records_.List().end(), source->records_.List().begin(), source->records_.List().end());
    records_.SetSorted(false);
    source->records_.Clear();
  }
  builder_->InvalidateCells();
}

void TcxPivotGridGroupItem::SetExpanded(bool value) {
  if (expanded_ == value) return;
  expanded_ = value;
  if (field_) field_->ItemExpandingChanged(this);
  TcxCustomPivotGrid* grid = PivotGrid();
  grid->LayoutChanged();
}

void TcxPivotGridGroupItem::SetExpandedForField(TcxPivotGridField* field, bool expanded) {
  TcxCustomPivotGrid* grid = PivotGrid();
  grid->BeginUpdate();
  {
    Finally end{[&] { grid->EndUpdate(); }};
    if (field_ == field && field && !items_.empty()) {
      SetExpanded(expanded);
      field->ItemExpandingChanged(this);
    } else {
      for (auto* c : items_) c->SetExpandedForField(field, expanded);
    }
  }
}

TcxPivotGridGroupItem* TcxPivotGridGroupItem::PreviousItemAtLevel() {
  TcxPivotGridGroupItem* a = this;
  while (a && a->parent_ && a->index_ == 0) a = a->parent_;
  if (!a || !a->parent_) return nullptr;
  TcxPivotGridGroupItem* p = a->parent_->items_[std::size_t(a->index_ - 1)];
  int level = Level();
  while (p->Level() < level && !p->items_.empty()) p = p->items_.back();
  return p;
}

// ---- ordering --------------------------------------------------------------------------------------------

void TcxPivotGridGroupItem::CalculateSortValue(TcxPivotGridGroupItem* otherRoot) {
  TcxPivotGridCrossCell* cell = GetCrossCell(otherRoot);
  if (!cell) throw EcxPivotGrid(cxPivotGridResText("Invalid layout!"));
  TcxPivotGridSortBySummaryInfo* info = field_->SortBySummaryInfo();
  cell->GetSummaryValue(info->Field(), info->SummaryType(), sortValue_);
}

void TcxPivotGridGroupItem::SortBySummary(TcxPivotGridGroupItem* otherRoot) {
  ordered_ = true;
  if (items_.empty() || !items_[0]->field_ || !items_[0]->field_->SortBySummaryInfo()->IsActive()) return;
  for (auto* c : items_) c->CalculateSortValue(otherRoot);
  cxPivotGridSafeSort(items_, [](TcxPivotGridGroupItem* a, TcxPivotGridGroupItem* b) {
    if (a->IsOthers() != b->IsOthers()) return b->IsOthers();
    int c = CompareVariantValues(a->sortValue_, b->sortValue_);
    if (a->field_->SortOrder() == soDescending) c = -c;
    return c < 0;
  });
  ReindexItems(false);
  builder_->InvalidateIndex();
}

void TcxPivotGridGroupItem::ApplyTopValues() {
  ordered_ = true;
  if (items_.empty() || !items_[0]->field_) return;
  TcxPivotGridField* field = items_[0]->field_;
  int n = field->TopValueCount();
  if (n <= 0 || n >= ItemCount()) return;
  TcxPivotGridGroupItem* others = nullptr;
  if (field->TopValueShowOthers())
    others = NewItem(field, -2);
  else
    ordered_ = false;
  for (int i = ItemCount() - 1; i >= n; --i) {
    TcxPivotGridGroupItem* c = items_[std::size_t(i)];
    if (others)
      others->MergeFrom(c);
    else
      c->ExcludeRecords();
    delete c;
  }
  items_.resize(std::size_t(n));
  if (others) {
    others->index_ = n;
    items_.push_back(others);
    others->ReindexItems(false);
  }
  builder_->InvalidateCells();
  // The rows' cells of the freed column items go too: a new item (an "Others" further on) may
  // take the address of a freed one, and would find its cell.
  TcxPivotGridGroupItem* root = this;
  while (root->parent_) root = root->parent_;
  if (root == builder_->ColumnRoot()) builder_->RowRoot()->FreeAllCells();
}

void TcxPivotGridGroupItem::ApplyOrdering(TcxPivotGridGroupItem* otherRoot) {
  SortBySummary(otherRoot);
  ApplyTopValues();
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->ApplyOrdering(otherRoot);
  if (!ordered_) {
    if (parent_) parent_->ordered_ = false;
    MarkCellsStale(otherRoot);
    SortBySummary(otherRoot);
  }
}

// ---- row, column and data items -----------------------------------------------------------------------------

TcxPivotGridRowItem::~TcxPivotGridRowItem() { FreeCells(); }

void TcxPivotGridRowItem::FreeCells() {
  // The cells' memory belongs to the builder's cell store.
  for (auto* c : crossCells_) c->~TcxPivotGridCrossCell();
  crossCells_.clear();
  rawExtremesDone_ = false;
  cellSlots_.clear();
  lastColumn_ = nullptr;
  lastCell_ = nullptr;
}

bool TcxPivotGridRowItem::IsAlwaysExpanded() { return PivotGrid()->ViewData()->ExpandAllRows; }

int TcxPivotGridRowItem::GetSize() { return PivotGrid()->ViewInfo()->RowHeight(); }

TcxPivotGridGroupItem* TcxPivotGridRowItem::NewItem(TcxPivotGridField* field, int recordIndex) {
  return new TcxPivotGridRowItem(this, field, recordIndex, builder_);
}

void TcxPivotGridRowItem::MarkCellsStale(TcxPivotGridGroupItem*) {
  for (auto* c : crossCells_) c->SetCalculated(false);
  rawExtremesDone_ = false;
}

void TcxPivotGridRowItem::FreeAllCells() {
  FreeCells();
  for (auto* c : items_) static_cast<TcxPivotGridRowItem*>(c)->FreeAllCells();
}

void TcxPivotGridRowItem::MarkAllCellsStale() {
  MarkCellsStale(nullptr);
  for (auto* c : items_) static_cast<TcxPivotGridRowItem*>(c)->MarkAllCellsStale();
}

void TcxPivotGridRowItem::ClearItems() {
  // Cells of the items below are freed with them; the root's own cells go here.
  TcxPivotGridGroupItem::ClearItems();
  FreeCells();
  // The root lives from one build to the next: its place in the cube goes with the build. A
  // root that was the one row leaf (no row field) and is later left without items (every record
  // filtered out) would otherwise read the finest cells of an earlier cube.
  finestBegin_ = finestCount_ = 0;
  cubeStamp_ = cubeCount_ = 0;
  cubeColumns_ = nullptr;
  cubeSums_ = nullptr;
}

// A few cells are searched in the list; a row with many gets a table, so that a wide table does
// not search its cells once per column. The table is open addressing over positions in the list
// (no allocation per cell), at most a quarter full.
constexpr std::size_t kCellMapThreshold = 16;

namespace {

// Spreads the bits of a pointer or key over the word, for the open-addressing tables below.
std::size_t MixBits(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return std::size_t(x);
}

std::size_t CellSlot(const TcxPivotGridGroupItem* column, std::size_t mask) {
  return MixBits(reinterpret_cast<uintptr_t>(column)) & mask;
}

}  // namespace

TcxPivotGridCrossCell* TcxPivotGridRowItem::FindCrossCell(TcxPivotGridGroupItem* column) {
  if (column == lastColumn_ && lastCell_) return lastCell_;
  if (crossCells_.size() <= kCellMapThreshold) {
    for (auto* c : crossCells_)
      if (c->ColumnItem() == column) return c;
    return nullptr;
  }
  const std::size_t mask = cellSlots_.size() - 1;
  for (std::size_t i = CellSlot(column, mask);; i = (i + 1) & mask) {
    int at = cellSlots_[i];
    if (at < 0) return nullptr;
    if (crossCells_[std::size_t(at)]->ColumnItem() == column) return crossCells_[std::size_t(at)];
  }
}

TcxPivotGridCrossCell* TcxPivotGridRowItem::ObtainCrossCell(TcxPivotGridGroupItem* column) {
  TcxPivotGridCrossCell* cell = FindCrossCell(column);
  if (!cell) {
    cell = new (builder_->CellStore().Allocate(sizeof(TcxPivotGridCrossCell))) TcxPivotGridCrossCell(this, column);
    crossCells_.push_back(cell);
    const std::size_t n = crossCells_.size();
    if (n > kCellMapThreshold) {
      auto place = [this](std::size_t at) {
        const std::size_t mask = cellSlots_.size() - 1;
        std::size_t i = CellSlot(crossCells_[at]->ColumnItem(), mask);
        while (cellSlots_[i] >= 0) i = (i + 1) & mask;
        cellSlots_[i] = int(at);
      };
      if (cellSlots_.size() < 4 * n) {
        cellSlots_.assign(std::max<std::size_t>(128, cellSlots_.size() * 2), -1);
        for (std::size_t at = 0; at < n; ++at) place(at);
      } else {
        place(n - 1);
      }
    }
  }
  lastColumn_ = column;
  lastCell_ = cell;
  return cell;
}

TcxPivotGridCrossCell* TcxPivotGridRowItem::GetCrossCell(TcxPivotGridGroupItem* column) {
  TcxPivotGridCrossCell* cell = ObtainCrossCell(column);
  cell->EnsureSummariesCalculated();
  return cell;
}

bool TcxPivotGridColumnItem::IsAlwaysExpanded() { return PivotGrid()->ViewData()->ExpandAllColumns; }

TcxPivotGridGroupItem* TcxPivotGridColumnItem::NewItem(TcxPivotGridField* field, int recordIndex) {
  return new TcxPivotGridColumnItem(this, field, recordIndex, builder_);
}

void TcxPivotGridColumnItem::MarkCellsStale(TcxPivotGridGroupItem* rowRoot) {
  if (rowRoot) rowRoot->MarkCellsStale(nullptr);
}

TcxPivotGridCrossCell* TcxPivotGridColumnItem::GetCrossCell(TcxPivotGridGroupItem* row) {
  return row ? row->GetCrossCell(this) : nullptr;
}

int TcxPivotGridDataItem::GetSize() {
  if (PivotGrid()->OptionsDataField()->Area() == dfaRow) return PivotGrid()->ViewInfo()->RowHeight();
  return TcxPivotGridGroupItem::GetSize();
}

void TcxPivotGridDataItem::GetValue(Variant& value) {
  value = field_->Caption();
  displayText_ = field_->Caption();
}

// A caption set after the build (the program sets it once the drop that rebuilt the trees is
// reported) would otherwise show over the data columns only after the next rebuild.
void TcxPivotGridDataBuilder::RefreshDataItemCaptions() {
  for (auto* d : dataRoot_->items_) {
    d->valueCached_ = false;
    d->displayText_.clear();
  }
}

// ---- the builder -----------------------------------------------------------------------------------------------

// Running sums of the combinations, m per combination, in blocks that never move: a new
// combination touches only its own memory (no regrowth copies and fills every sum made so far
// again, which on fresh memory is most of what a first grouping costs), and a pointer to a
// combination's sums stays valid while the grouping lasts.
class TCombinationSums {
 public:
  // `records`: how many records are grouped, so at most how many combinations come.
  void Reset(std::size_t perCombination, std::size_t records) {
    blocks_.clear();
    m_ = perCombination;
    count_ = 0;
    firstSize_ = std::clamp<std::size_t>(records, 1, kFirst);
  }
  // Sums for one more combination, zero.
  void Append() {
    if (count_ == 0) blocks_.emplace_back(firstSize_ * m_);
    else if (count_ >= kFirst && (count_ - kFirst) % kBlock == 0) blocks_.emplace_back(kBlock * m_);
    ++count_;
  }
  TcxPivotGridRunningSums* At(std::size_t combination) const {
    std::size_t block = 0;
    if (combination >= kFirst) {
      combination -= kFirst;
      block = 1 + combination / kBlock;
      combination %= kBlock;
    }
    return const_cast<TcxPivotGridRunningSums*>(blocks_[block].data()) + combination * m_;
  }

 private:
  // A small first block for small groupings: the first kFirst combinations, and only as many of
  // them as there are records (fewer records make no more); then 2 MB of sums of one summary
  // column each (filled on large pages, see cxAllocateLarge).
  static constexpr std::size_t kFirst = 1024, kBlock = 26214;
  std::vector<std::vector<TcxPivotGridRunningSums, TcxLargeAllocator<TcxPivotGridRunningSums>>> blocks_;
  std::size_t m_ = 0, count_ = 0, firstSize_ = kFirst;
};

// What the records were grouped by and into: a level per row and column field (the field, its
// item, interval and stored column, and the pool rank of each id's text on levels ordered by
// rank); what else the grouping read (the storage and its stamp, the records filtered out, the
// summary columns, Nulls ignored or not, the date of age intervals); each combination's level
// ids, first record, number of records and running sums; each record's combination (-1 when
// filtered out).
struct TcxPivotGridDataBuilder::TCombinations {
  struct TLevel {
    TcxPivotGridField* Field = nullptr;
    int Item = -1;
    TcxPivotGridGroupInterval Interval = giDefault;
    int Range = 0;
    TcxValueDef* Def = nullptr;
    bool RankOrdered = false;
    std::vector<int64_t> Ranks;
    // A level read through the field (no stored key): each combination's group value, so that
    // its items take the value of their first record without asking the field again.
    bool Keyed = false;
    std::vector<Variant> Values;
    bool SameSource(const TLevel& o) const {
      return Field == o.Field && Item == o.Item && Interval == o.Interval && Range == o.Range && Def == o.Def;
    }
  };
  std::vector<TLevel> Levels;
  const TcxDataStorage* Storage = nullptr;
  uint64_t Stamp = 0;
  std::vector<int> FilteredOut;
  std::vector<const TcxValueDef*> SumColumns;
  bool NullIgnore = false;
  double Today = 0;
  // Every level and summary column read stored values in place: while the stamp and the rest
  // stay, another layout of the same fields groups the records alike.
  bool Reusable = false;
  bool Valid = false;
  std::vector<int> Ids, First, RecordCounts;
  std::vector<int, TcxLargeAllocator<int>> OfRecord;
  TCombinationSums Sums;
  int Count() const { return int(First.size()); }
};

TcxPivotGridDataBuilder::TcxPivotGridDataBuilder(TcxCustomPivotGrid* grid)
    : grid_(grid),
      columnRoot_(MakeOwned<TcxPivotGridColumnItem>(nullptr, nullptr, -1, this)),
      dataRoot_(MakeOwned<TcxPivotGridGroupItem>(nullptr, nullptr, -1, this)),
      rowRoot_(MakeOwned<TcxPivotGridRowItem>(nullptr, nullptr, -1, this)),
      combinations_(MakeOwned<TCombinations>()) {}

TcxPivotGridDataBuilder::~TcxPivotGridDataBuilder() = default;

void TcxPivotGridCellStore::TFree::operator()(std::byte* b) const { cxFreeLarge(b, Bytes); }

void* TcxPivotGridCellStore::Allocate(std::size_t size) {
  // Blocks grow with the store up to 2 MB, which fill on large pages (see cxAllocateLarge): a
  // small grid keeps little memory, a large one faults its cells in a few times.
  constexpr std::size_t kAlign = alignof(std::max_align_t), kFirstBlock = std::size_t(64) << 10,
                        kBlock = std::size_t(2) << 20;
  size = (size + kAlign - 1) / kAlign * kAlign;
  if (blocks_.empty() || used_ + size > capacity_) {
    std::size_t n = std::max(size, blocks_.empty() ? kFirstBlock : std::min(capacity_ * 2, kBlock));
    blocks_.emplace_back(static_cast<std::byte*>(cxAllocateLarge(n)), TFree{n});
    used_ = 0;
    capacity_ = n;
  }
  void* p = blocks_.back().get() + used_;
  used_ += size;
  return p;
}

void TcxPivotGridCellStore::Clear() {
  blocks_.clear();
  used_ = capacity_ = 0;
}

TcxCustomDataController* TcxPivotGridDataBuilder::DataController() const { return grid_->DataController(); }

void TcxPivotGridDataBuilder::ExcludeRecord(int r) {
  if (r < 0 || r >= recordCount_) return;
  if (IsRecordTaken(std::size_t(r))) {
    LeaveOut(std::size_t(r));
    excludedAny_ = true;
    InvalidateCells();
  }
}

void TcxPivotGridDataBuilder::LeaveOut(std::size_t r) {
  if (recordMap_.empty()) recordMap_.assign(std::size_t(recordCount_), 0);
  recordMap_[r] = -1;
}

void TcxPivotGridDataBuilder::Clear() {
  ++clearCount_;
  columnFields_.Clear();
  dataFields_.Clear();
  fields_.Clear();
  filterFields_.Clear();
  rowFields_.Clear();
  recordMap_.clear();
  recordCount_ = 0;
  rowRoot_->ClearItems();
  columnRoot_->ClearItems();
  dataRoot_->ClearItems();
  cellStore_.Clear();
  // The cube goes with the trees (its finest cells are as many as the records at most); the
  // grouping's combinations stay for another layout of the same fields.
  cubeValid_ = false;
  combinationsCurrent_ = false;
  cubeStore_.Clear();
  cubeColumnParents_.clear();
  std::vector<int>().swap(finestColumns_);
  std::vector<const TcxPivotGridRunningSums*>().swap(finestSums_);
  std::vector<TcxPivotGridRunningSums>().swap(finestOwn_);
  grid_->SummaryFields().Clear();
  grid_->SetHasVariationFields(false);
  // The large per-record arrays keep their memory from one build to the next.
  for (auto it = fieldValues_.begin(); it != fieldValues_.end();) {
    if (grid_->IndexOfField(it->first) < 0) {
      it = fieldValues_.erase(it);
    } else {
      it->second.Loaded = it->second.ResultTypesKnown = false;
      ++it;
    }
  }
  valueOwners_.clear();
  summaryColumnsValid_ = false;
  for (int t = 0; t < 2; ++t) {
    leafOf_[t].clear();
    leafItems_[t].clear();
    leavesValid_[t] = false;
    leafRecordsPending_[t] = false;
  }
  indexValid_ = false;
  excludedAny_ = false;
  treesCurrent_ = false;
}

void TcxPivotGridDataBuilder::RegisterSummaryField(TcxPivotGridField* field) {
  TcxPivotGridFields& list = grid_->SummaryFields();
  int i = list.IndexOf(field);
  if (i < 0) {
    list.Add(field);
    i = list.Count() - 1;
  }
  field->SetSummaryIndex(i);
  if (field->SummaryVariation() != svNone) grid_->SetHasVariationFields(true);
}

void TcxPivotGridDataBuilder::DistributeFields() {
  fields_.Clear();
  for (int i = 0; i < grid_->FieldCount(); ++i) fields_.Add(grid_->Fields(i));
  fields_.Sort();
  int counters[4] = {0, 0, 0, 0};
  for (int i = 0; i < fields_.Count(); ++i) fields_[i]->SetSummaryIndex(-1);
  for (int i = 0; i < fields_.Count(); ++i) {
    TcxPivotGridField* f = fields_[i];
    TcxPivotGridFields* target = f->Area() == faColumn ? &columnFields_
                                 : f->Area() == faRow  ? &rowFields_
                                 : f->Area() == faFilter ? &filterFields_
                                                        : &dataFields_;
    if (f->Area() == faData) RegisterSummaryField(f);
    if (TcxPivotGridField* s = f->SortBySummaryInfo()->Field())
      if (grid_->IndexOfField(s) >= 0) RegisterSummaryField(s);
    // A hidden field never placed (AreaIndex -1, sorted last) stays unplaced: it takes the next
    // place of its area when it is shown.
    if (f->AreaIndex() >= 0 || f->Visible()) f->StoreAreaIndex(counters[f->Area()]++);
    if (f->IsShownInView()) target->Add(f);
  }
  // The "Data" header takes its place among the fields of its area.
  TcxPivotGridOptionsDataField* df = grid_->OptionsDataField();
  if (dataFields_.Count() >= 2 && df->Area() != dfaNone && df->AreaIndex() >= 0) {
    TcxPivotGridFieldArea area = df->Area() == dfaColumn ? faColumn : faRow;
    for (int i = 0; i < fields_.Count(); ++i) {
      TcxPivotGridField* f = fields_[i];
      if (f->Area() == area && f->AreaIndex() >= df->AreaIndex()) f->StoreAreaIndex(f->AreaIndex() + 1);
    }
  }
}

namespace {

// The stored column a field's record values are read from in place, nullptr when none. Its
// group values too when `grouped`: a group interval other than a handler's makes a group value
// of the record's value alone.
TcxValueDef* StoredColumnOf(TcxCustomDataController* c, TcxPivotGridField* field, bool grouped = false) {
  if (field->GroupInterval() != giDefault && (!grouped || field->GroupInterval() == giCustom)) return nullptr;
  const int item = field->ItemIndex();
  TcxCustomDataField* f = item >= 0 && item < c->GetItemCount() ? c->FieldOfItem(item) : nullptr;
  TcxValueDef* def = f ? c->InPlaceValueDef(f) : nullptr;
  if (def == nullptr || def->BufferSize() == 0 || c->GetRecordCount() != c->Storage()->RecordsCount()) return nullptr;
  return def;
}

// Keys below this find their memo slot in a table (see TStoredKeyMemo).
constexpr uint64_t kSmallKeys = 1 << 20;

// Record buffers are packed: values are copied out, never read through a cast pointer.
template <class T>
T Load(const Byte* p) {
  T x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// The column a pass reads a stored value from: a record's buffer, or the storage's borrowed
// column (TcxDataStorage::BorrowRecords; the records have no buffers then), by record.
struct TStoredSource {
  TStoredSource(const TcxDataStorage* storage, const TcxValueDef* def) : Def(def) {
    if (const TcxBorrowedColumn* c = def && storage ? storage->BorrowedColumnOf(def) : nullptr) Borrowed = *c;
  }
  bool IsBorrowed() const { return Borrowed.Values != nullptr; }
  const TcxValueDef* Def;
  TcxBorrowedColumn Borrowed;
};

// An integral day (or number) takes its own small key; others are their bytes.
inline uint64_t DoubleKey(double d, bool& small) {
  small = d >= 0 && d < double(kSmallKeys) && double(uint32_t(d)) == d;
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return small ? uint64_t(d) : bits;
}

// A stored value as a key of memos by value (value ids of a level, filter results): the pool
// rank of a pooled text (a borrowed coded text: the rank of its text among the column's texts
// in byte order, which is how pooled texts rank), the bytes of a value of at most 8 bytes held
// in the record, or a small key (below TStoredKeyMemo::kTable) for a small rank, integer or
// integral date. Equal keys are equal values; equal values may have other keys (-0 and +0),
// which the memo's values then join.
class TStoredKey {
 public:
  TStoredKey(const TcxDataStorage* storage, TcxValueDef* def) : source_(storage, def) {
    if (def == nullptr) return;
    if (source_.IsBorrowed()) {
      const TMemColumn& c = *source_.Borrowed.Values;
      switch (source_.Borrowed.Kind) {
        case TcxBorrowedKind::Text:
          // Plain texts have no code to rank: no key.
          if (c.TextsCoded()) RankCodes(c.TextCodes());
          size_ = c.TextsCoded() ? -1 : 0;
          break;
        case TcxBorrowedKind::Double: size_ = kDouble; break;
        case TcxBorrowedKind::Int32: size_ = 4; break;
        case TcxBorrowedKind::Int64: size_ = 8; break;
      }
      return;
    }
    TcxValueTypeClass t = def->ValueType();
    if (def->IsPooled()) {
      def->RankPooledTexts();
      size_ = -1;
    } else if (t == TcxFloatValueType::Class() || t == TcxDateTimeValueType::Class()) {
      size_ = def->DataSize() == 8 ? kDouble : 0;
    } else if (t == TcxSmallintValueType::Class() || t == TcxIntegerValueType::Class() ||
               t == TcxWordValueType::Class() || t == TcxBooleanValueType::Class() ||
               t == TcxCurrencyValueType::Class() || t == TcxLargeIntValueType::Class()) {
      int n = def->DataSize();
      size_ = n == 1 || n == 2 || n == 4 || n == 8 ? n : 0;
    }
  }
  bool Usable() const { return size_ != 0; }
  bool ReadsBuffer() const { return size_ != 0 && !source_.IsBorrowed(); }
  // The key of the value of record `r` (whose buffer is `b`) and whether it is small; false
  // for Null.
  bool Read(const Byte* b, int r, uint64_t& key, bool& small) const {
    bool has = false;
    Dispatch([&](auto kind) { has = ReadAs<decltype(kind)::value>(b, r, key, small); });
    return has;
  }
  // Read for `n` records at once (buffers `b`, numbers `r`): per record its key and 0 for Null,
  // 1 for a key, 2 for a small key. The column's kind is decided once for the block.
  void ReadBlock(const Byte* const* b, const int* r, int n, uint64_t* keys, Byte* state) const {
    Dispatch([&](auto kind) {
      for (int k = 0; k < n; ++k) {
        bool small = false;
        uint64_t key = 0;
        const bool has = ReadAs<decltype(kind)::value>(b[k], r[k], key, small);
        keys[k] = key;
        state[k] = has ? (small ? 2 : 1) : 0;
      }
    });
  }

 private:
  // The kinds of column a key is read from: a record's buffer holding a pooled text, a double or
  // an integer of 1, 2, 4 or 8 bytes, or a borrowed column of coded texts, doubles or integers.
  enum TKind { kText, kFloat, kInt1, kInt2, kInt4, kInt8, kBorrowedText, kBorrowedFloat, kBorrowedInt4, kBorrowedInt8 };
  template <class F>
  void Dispatch(F&& f) const {
    using std::integral_constant;
    const bool borrowed = source_.IsBorrowed();
    switch (size_) {
      case -1: return borrowed ? f(integral_constant<int, kBorrowedText>()) : f(integral_constant<int, kText>());
      case kDouble: return borrowed ? f(integral_constant<int, kBorrowedFloat>()) : f(integral_constant<int, kFloat>());
      case 1: return f(integral_constant<int, kInt1>());
      case 2: return f(integral_constant<int, kInt2>());
      case 4: return borrowed ? f(integral_constant<int, kBorrowedInt4>()) : f(integral_constant<int, kInt4>());
      default: return borrowed ? f(integral_constant<int, kBorrowedInt8>()) : f(integral_constant<int, kInt8>());
    }
  }
  template <int Kind>
  [[gnu::always_inline]] bool ReadAs(const Byte* b, int r, uint64_t& key, bool& small) const {
    if constexpr (Kind >= kBorrowedText) {
      const TMemColumn& c = *source_.Borrowed.Values;
      const std::size_t row = std::size_t(r);
      if (c.IsNull(row)) return false;
      if constexpr (Kind == kBorrowedFloat) {
        key = DoubleKey(c.Float(row), small);
        return true;
      } else if constexpr (Kind == kBorrowedText) {
        key = ranks_[c.TextCodes().Code(row)];
      } else if constexpr (Kind == kBorrowedInt4) {
        key = uint32_t(int32_t(c.Int(row)));
      } else {
        key = uint64_t(c.Int(row));
      }
    } else {
      const TcxValueDef* def = source_.Def;
      if (def->IsNullIn(b)) return false;
      const Byte* p = def->DataArea(b);
      if constexpr (Kind == kFloat) {
        key = DoubleKey(Load<double>(p), small);
        return true;
      } else if constexpr (Kind == kText) {
        const TcxPooledText* text;
        std::memcpy(&text, p, sizeof text);
        key = text->Rank;
      } else if constexpr (Kind == kInt1) {
        key = p[0];
      } else if constexpr (Kind == kInt2) {
        key = Load<uint16_t>(p);
      } else if constexpr (Kind == kInt4) {
        key = Load<uint32_t>(p);
      } else {
        key = Load<uint64_t>(p);
      }
    }
    small = key < kSmallKeys;
    return true;
  }
  // Each code's rank among the distinct texts in byte order, from 1.
  void RankCodes(const TMemTextCodes& codes) {
    std::vector<uint32_t> order(codes.DistinctCount());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return codes.Distinct(a) < codes.Distinct(b); });
    ranks_.assign(order.size(), 0);
    for (std::size_t k = 0; k < order.size(); ++k) ranks_[order[k]] = uint32_t(k + 1);
  }
  static constexpr int kDouble = 9;
  TStoredSource source_;
  int size_ = 0;  // -1 a pooled text, 0 no key, kDouble a float or date, else the bytes
  std::vector<uint32_t> ranks_;
};

// A memo by stored key (see TStoredKey): an int per distinct key, -1 until the caller sets it.
// Small keys (ranks, small integers) below the table's reach find their slot in a table, others
// through a hash. The reach bounds the table by what the memo can hold: over n records, a table
// of 8n ints costs at most what the hash would, and a few records with one large small key do
// not fill megabytes of it per grouping. Small keys beyond the reach have a hash of their own: a
// small key and a float's key of the same bits are two keys.
class TStoredKeyMemo {
 public:
  explicit TStoredKeyMemo(uint64_t tableReach = kSmallKeys) : reach_(std::min(tableReach, kSmallKeys)) {}
  // The reach for a memo of the keys of `records` records.
  static uint64_t ReachFor(std::size_t records) { return std::max<uint64_t>(4096, uint64_t(records) * 8); }
  // The slot of a stored key (see TStoredKey::Read).
  int& Slot(bool isNull, bool small, uint64_t key) {
    if (isNull) return null_;
    if (small) {
      // The table never grows past the reach, so a key within it is within the reach.
      if (key < table_.size()) return table_[key];
      if (key >= reach_) return beyond_.Slot(key);
      table_.resize(std::min<std::size_t>(std::max<std::size_t>(key + 1, table_.size() * 2), reach_), -1);
      return table_[key];
    }
    return hashed_.Slot(key);
  }
  // The slot of a key of one kind: small ones in the table.
  int& Slot(uint64_t key) { return Slot(false, key < kSmallKeys, key); }

 private:
  // Keys of one kind by open addressing.
  class THash {
   public:
    int& Slot(uint64_t key) {
      if ((count_ + 1) * 2 > slots_.size()) Grow();
      std::size_t mask = slots_.size() - 1;
      for (std::size_t i = MixBits(key) & mask;; i = (i + 1) & mask) {
        TSlot& slot = slots_[i];
        if (slot.Value == kEmpty) {
          slot.Key = key;
          slot.Value = -1;
          ++count_;
          return slot.Value;
        }
        if (slot.Key == key) return slot.Value;
      }
    }

   private:
    static constexpr int kEmpty = -2;
    // A key and its value side by side: one probe reads one line.
    struct TSlot {
      uint64_t Key = 0;
      int Value = kEmpty;
    };
    void Grow() {
      std::vector<TSlot> slots(std::max<std::size_t>(64, slots_.size() * 2));
      std::size_t mask = slots.size() - 1;
      for (const TSlot& s : slots_) {
        if (s.Value == kEmpty) continue;
        std::size_t i = MixBits(s.Key) & mask;
        while (slots[i].Value != kEmpty) i = (i + 1) & mask;
        slots[i] = s;
      }
      slots_.swap(slots);
    }
    std::vector<TSlot> slots_;
    std::size_t count_ = 0;
  };
  uint64_t reach_;
  std::vector<int> table_;
  THash hashed_, beyond_;
  int null_ = -1;
};


// Numbers pairs of small numbers (the row part and the column part of a combination): through a
// table of every pair while it stays small, else through a hash. An int per pair, -1 until the
// caller sets it.
class TPairMemo {
 public:
  int& Slot(int a, int b) {
    if (!hashed_ && (std::size_t(a) >= rows_ || std::size_t(b) >= columns_)) Grow(std::size_t(a), std::size_t(b));
    if (hashed_) return hash_.Slot((uint64_t(uint32_t(a)) << 32) | uint32_t(b));
    return table_[std::size_t(a) * columns_ + std::size_t(b)];
  }
  // Asks the memory for a pair's slot ahead of Slot.
  void Prefetch(int a, int b) const {
    if (!hashed_ && std::size_t(a) < rows_ && std::size_t(b) < columns_)
      __builtin_prefetch(&table_[std::size_t(a) * columns_ + std::size_t(b)]);
  }

 private:
  static constexpr std::size_t kTable = std::size_t(1) << 20;
  void Grow(std::size_t a, std::size_t b) {
    std::size_t rows = std::max<std::size_t>(rows_, 16), columns = std::max<std::size_t>(columns_, 16);
    while (rows <= a) rows *= 2;
    while (columns <= b) columns *= 2;
    if (rows * columns > kTable) {
      for (std::size_t i = 0; i < rows_; ++i)
        for (std::size_t j = 0; j < columns_; ++j)
          if (int v = table_[i * columns_ + j]; v >= 0) hash_.Slot((uint64_t(i) << 32) | j) = v;
      std::vector<int>().swap(table_);
      hashed_ = true;
      return;
    }
    std::vector<int> table(rows * columns, -1);
    for (std::size_t i = 0; i < rows_; ++i)
      std::copy_n(table_.begin() + std::ptrdiff_t(i * columns_), columns_, table.begin() + std::ptrdiff_t(i * columns));
    table_.swap(table);
    rows_ = rows;
    columns_ = columns;
  }
  std::vector<int> table_;
  std::size_t rows_ = 0, columns_ = 0;
  bool hashed_ = false;
  TStoredKeyMemo hash_;
};

// Identity of a group value for the grouping hash: the same kind and the same payload, numbers
// and dates by their sort key as the data controller's grouping has them (-0 and +0 are one
// value, and so are all NaNs). Values of different kinds that compare equal are joined
// afterwards by the children's sort.
struct TValueKeyHash {
  std::size_t operator()(const Variant& v) const {
    TVarType t = v.VarType();
    if (v.IsString()) return std::hash<std::string>()(v.StrRef()) ^ 0x9e37;
    switch (t) {
      case varEmpty:
      case varNull: return 1;
      case varSingle:
      case varDouble:
      case varDate:
        // Single and double are one kind to the equality below, so they must hash alike.
        return std::hash<uint64_t>()(cxFloatSortKey(v.AsDouble())) ^ (t == varDate ? 4 : 3);
      case varCurrency: return std::hash<int64_t>()(v.AsCurrency().Raw()) ^ t;
      case varBoolean: return v.AsBoolean() ? 3 : 5;
      default:
        if (VarIsOrdinal(v)) return std::hash<int64_t>()(v.AsInt64());
        return 7;
    }
  }
};

struct TValueKeyEqual {
  static int Kind(const Variant& v) {
    if (v.IsString()) return 1;
    switch (v.VarType()) {
      case varEmpty:
      case varNull: return 2;
      case varSingle:
      case varDouble: return 3;
      case varDate: return 4;
      case varCurrency: return 5;
      case varBoolean: return 6;
      default: return VarIsOrdinal(v) ? 7 : 8;
    }
  }
  bool operator()(const Variant& a, const Variant& b) const {
    int k = Kind(a);
    if (k != Kind(b)) return false;
    switch (k) {
      case 1: return a.StrRef() == b.StrRef();
      case 2: return true;
      case 3:
      case 4: return cxFloatSortKey(a.AsDouble()) == cxFloatSortKey(b.AsDouble());
      case 5: return a.AsCurrency().Raw() == b.AsCurrency().Raw();
      case 6: return a.AsBoolean() == b.AsBoolean();
      case 7: return a.AsInt64() == b.AsInt64();
      default: return false;
    }
  }
};

struct TChildKey {
  TcxPivotGridGroupItem* Parent;
  int Id;
  bool operator==(const TChildKey& o) const { return Parent == o.Parent && Id == o.Id; }
};

struct TChildKeyHash {
  std::size_t operator()(const TChildKey& k) const {
    return MixBits(reinterpret_cast<uintptr_t>(k.Parent) ^ (uint64_t(uint32_t(k.Id)) << 32));
  }
};

// Group value ids of one level: small ordinal values through a table, others through a hash.
class TValueIds {
 public:
  int Get(const Variant& v) {
    if (VarIsOrdinal(v) && v.VarType() != varBoolean) {
      Int64 x = v.AsInt64();
      if (x >= kLow && x < kHigh) {
        std::size_t i = std::size_t(x - kLow);
        if (i >= table_.size()) table_.resize(std::max(i + 1, table_.size() * 2), -1);
        int& id = table_[i];
        if (id < 0) id = next_++;
        return id;
      }
    }
    auto it = map_.find(v);
    if (it != map_.end()) return it->second;
    return map_.emplace(v, next_++).first->second;
  }

 private:
  static constexpr Int64 kLow = -1024, kHigh = 1 << 20;
  std::vector<int> table_;
  std::unordered_map<Variant, int, TValueKeyHash, TValueKeyEqual> map_;
  int next_ = 0;
};

// The stored number columns the sums read in place (dates are no numbers to the summaries: they
// count as other values).
enum class TStoredNumber { None, Float, Int64, Int32, Int16, Word };

TStoredNumber StoredNumberOf(const TcxValueDef* def) {
  TcxValueTypeClass t = def ? def->ValueType() : nullptr;
  if (t == TcxFloatValueType::Class()) return TStoredNumber::Float;
  if (t == TcxLargeIntValueType::Class()) return TStoredNumber::Int64;
  if (t == TcxIntegerValueType::Class()) return TStoredNumber::Int32;
  if (t == TcxSmallintValueType::Class()) return TStoredNumber::Int16;
  if (t == TcxWordValueType::Class()) return TStoredNumber::Word;
  return TStoredNumber::None;
}

// The value of a summary column for a record as its running sums take it: read in place from
// the record's buffer or the storage's borrowed column (a stored number column), or from the
// loaded numbers and kinds.
class TSummaryReader {
 public:
  TSummaryReader(const TcxDataStorage* storage, const TcxPivotGridDataBuilder::TFieldValues& v)
      : values_(v), type_(StoredNumberOf(v.Stored)), source_(storage, v.Stored) {}
  bool ReadsBuffer() const { return type_ != TStoredNumber::None && !source_.IsBorrowed(); }
  [[gnu::always_inline]] void Read(const Byte* b, int r, Byte& kind, long double& x) const {
    if (type_ == TStoredNumber::None) {
      kind = values_.Kind[std::size_t(r)];
      x = values_.Number[std::size_t(r)];
      return;
    }
    if (source_.IsBorrowed()) {
      // A borrowed column holds the value the buffer would: a float, or an integer of the
      // column's width.
      const TMemColumn& c = *source_.Borrowed.Values;
      kind = c.IsNull(std::size_t(r)) ? 1 : 0;
      if (kind != 0) x = 0;
      else if (source_.Borrowed.Kind == TcxBorrowedKind::Double) x = c.Float(std::size_t(r));
      else if (source_.Borrowed.Kind == TcxBorrowedKind::Int64) x = static_cast<long double>(c.Int(std::size_t(r)));
      else x = int32_t(c.Int(std::size_t(r)));
      return;
    }
    if (values_.Stored->IsNullIn(b)) {
      kind = 1;
      x = 0;
      return;
    }
    const Byte* p = values_.Stored->DataArea(b);
    kind = 0;
    switch (type_) {
      case TStoredNumber::Float: x = Load<double>(p); break;
      case TStoredNumber::Int64: x = static_cast<long double>(Load<Int64>(p)); break;
      case TStoredNumber::Int32: x = Load<int32_t>(p); break;
      case TStoredNumber::Int16: x = Load<int16_t>(p); break;
      default: x = Load<uint16_t>(p); break;
    }
  }

 private:
  const TcxPivotGridDataBuilder::TFieldValues& values_;
  TStoredNumber type_;
  TStoredSource source_;
};


}  // namespace

void TcxPivotGridDataBuilder::FilterRecords() {
  std::vector<TcxPivotGridField*> candidates;
  for (int i = 0; i < fields_.Count(); ++i)
    if (fields_[i]->Area() != faData && fields_[i]->Filter()->IsActive()) candidates.push_back(fields_[i]);
  if (candidates.empty()) return;
  // A field over a stored column tests each distinct value once.
  TcxDataStorage* storage = DataController()->Storage();
  std::vector<TStoredKey> keys;
  for (auto* f : candidates) keys.emplace_back(storage, StoredColumnOf(DataController(), f, true));
  std::vector<TStoredKeyMemo> passes(candidates.size(), TStoredKeyMemo(TStoredKeyMemo::ReachFor(std::size_t(recordCount_))));
  for (std::size_t r = 0; r < std::size_t(recordCount_); ++r)
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      bool pass;
      if (keys[i].Usable()) {
        uint64_t key = 0;
        bool small = false;
        bool isNull = !keys[i].Read(storage->BufferOf(int(r)), int(r), key, small);
        int& memo = passes[i].Slot(isNull, small, key);
        if (memo < 0) memo = candidates[i]->PassesFilter(int(r));
        pass = memo != 0;
      } else {
        pass = candidates[i]->PassesFilter(int(r));
      }
      if (!pass) {
        LeaveOut(r);
        break;
      }
    }
}

void TcxPivotGridDataBuilder::GroupRecords() {
  TCombinations& g = *combinations_;
  g.Valid = false;
  const int recordCount = DataController()->GetRecordCount();
  if (recordCount == 0 || dataFields_.Count() == 0) {
    // Nothing to group: no memory is kept for a later layout.
    g = TCombinations();
    RestartWrites(0);
    return;
  }
  TcxDataStorage* storage = DataController()->Storage();
  std::vector<TCombinations::TLevel> levels;
  bool reusable = true, usesToday = false;
  for (TcxPivotGridFields* fields : {&rowFields_, &columnFields_})
    for (int i = 0; i < fields->Count(); ++i) {
      TcxPivotGridField* f = (*fields)[i];
      TCombinations::TLevel l;
      l.Field = f;
      l.Item = f->ItemIndex();
      l.Interval = f->GroupInterval();
      l.Range = f->GroupIntervalRange();
      l.Def = StoredColumnOf(DataController(), f, true);
      // Ranks of UTF-8 texts follow their byte order, which is how two text values compare: the
      // items of such a level (no group interval) note their rank for ordering.
      l.RankOrdered = l.Def != nullptr && l.Def->IsPooled() && l.Def->ValueType() == TcxStringValueType::Class() &&
                      l.Interval == giDefault;
      reusable = reusable && TStoredKey(storage, l.Def).Usable();
      usesToday = usesToday || (l.Interval >= giYearAge && l.Interval <= giDayAge);
      levels.push_back(std::move(l));
    }
  const TSummaryColumns& columns = SummaryColumns();
  std::vector<const TcxValueDef*> sumColumns;
  for (std::size_t i : columns.Distinct) {
    sumColumns.push_back(columns.Values[i]->Stored);
    reusable = reusable && columns.Values[i]->Stored != nullptr;
  }
  std::vector<int> filteredOut;
  for (std::size_t r = 0; r < recordMap_.size(); ++r)
    if (recordMap_[r] < 0) filteredOut.push_back(int(r));
  const bool nullIgnore = grid_->OptionsData()->SummaryNullIgnore();
  const double today = double(grid_->Today());
  // The same fields in another layout over unchanged stored values: the combinations stay. So
  // they do after values changed that the records are not grouped by (the data controller
  // said which): the sums of the combinations of those records are made again.
  if (reusable && g.Reusable && g.Storage == storage && g.OfRecord.size() == std::size_t(recordCount) &&
      g.FilteredOut == filteredOut && g.SumColumns == sumColumns && g.NullIgnore == nullIgnore &&
      (!usesToday || g.Today == today) && g.Levels.size() == levels.size() &&
      std::all_of(levels.begin(), levels.end(), [&](const TCombinations::TLevel& l) {
        auto same = [&](const TCombinations::TLevel& o) { return o.SameSource(l); };
        return std::any_of(g.Levels.begin(), g.Levels.end(), same);
      }) &&
      (g.Stamp == storage->ChangeStamp() || ApplyChangedValues())) {
    g.Valid = true;
    RestartWrites(g.Stamp);
    return;
  }
  g.Levels = std::move(levels);
  g.Storage = storage;
  g.Stamp = storage->ChangeStamp();
  // Writes from now on are those the pass may not have read.
  RestartWrites(g.Stamp);
  g.FilteredOut.swap(filteredOut);
  g.SumColumns = sumColumns;
  g.NullIgnore = nullIgnore;
  g.Today = today;
  g.Reusable = false;  // until the pass is through (a handler may raise)
  g.Ids.clear();
  g.First.clear();
  g.RecordCounts.clear();
  g.OfRecord.assign(std::size_t(recordCount), -1);
  const std::size_t levelCount = g.Levels.size(), m = columns.Distinct.size();
  g.Sums.Reset(m, std::size_t(recordCount));
  // A level's value ids: a memo by stored key (a pooled text's rank, the bytes of a number or
  // date) makes the group value only for the first record of each distinct stored value;
  // other levels make it for every record.
  std::vector<TStoredKey> keys;
  std::vector<TStoredKeyMemo> idByKey(levelCount, TStoredKeyMemo(TStoredKeyMemo::ReachFor(std::size_t(recordCount))));
  std::vector<TValueIds> ids(levelCount);
  bool buffers = false;
  for (auto& l : g.Levels) {
    keys.emplace_back(storage, l.Def);
    l.Keyed = keys.back().Usable();
    // Ranks come with the keys (a borrowed column of plain texts has none).
    l.RankOrdered = l.RankOrdered && l.Keyed;
    buffers = buffers || keys.back().ReadsBuffer();
  }
  std::vector<TSummaryReader> readers;
  for (std::size_t i : columns.Distinct) {
    readers.emplace_back(storage, *columns.Values[i]);
    buffers = buffers || readers.back().ReadsBuffer();
  }
  // A combination is found by its row part and its column part (a row leaf and a column leaf
  // to be), each found level by level: the part of the levels before and the id of this level
  // name the next one. Records go by blocks, and each step runs over the whole block before
  // the next: the lookups of one step are independent of each other, so their memory reads
  // overlap instead of each record waiting on its own chain of them.
  const std::size_t rowLevels = std::size_t(rowFields_.Count());
  std::vector<TPairMemo> paths(levelCount);
  std::vector<int> pathCounts(levelCount, 0);
  TPairMemo combinationOf;
  constexpr int kBlock = 256;
  std::vector<int> records(kBlock), parts(kBlock), rowParts(kBlock), combinations(kBlock);
  std::vector<int> blockIds(levelCount * kBlock);
  std::vector<const Byte*> blockBuffers(kBlock);
  std::vector<uint64_t> blockKeys(kBlock);
  std::vector<Byte> blockKeyStates(kBlock);
  std::vector<Variant> blockValues(levelCount * kBlock);
  Variant value;
  for (int begin = 0; begin < recordCount; begin += kBlock) {
    int n = 0;
    for (int r = begin; r < std::min(begin + kBlock, recordCount); ++r)
      if (IsRecordTaken(std::size_t(r))) {
        records[std::size_t(n)] = r;
        const Byte* b = buffers ? storage->BufferOf(r) : nullptr;
        if (b) __builtin_prefetch(b);
        blockBuffers[std::size_t(n++)] = b;
      }
    for (std::size_t i = 0; i < levelCount; ++i) {
      TCombinations::TLevel& l = g.Levels[i];
      int* out = &blockIds[i * kBlock];
      if (!l.Keyed) {
        for (int k = 0; k < n; ++k) {
          Variant& v = blockValues[i * kBlock + std::size_t(k)];
          l.Field->GetGroupValue(records[std::size_t(k)], v);
          out[k] = ids[i].Get(v);
        }
        continue;
      }
      keys[i].ReadBlock(blockBuffers.data(), records.data(), n, blockKeys.data(), blockKeyStates.data());
      for (int k = 0; k < n; ++k) {
        const uint64_t key = blockKeys[std::size_t(k)];
        const bool isNull = blockKeyStates[std::size_t(k)] == 0;
        int& memo = idByKey[i].Slot(isNull, blockKeyStates[std::size_t(k)] == 2, key);
        if (memo < 0) {
          l.Field->GetGroupValue(records[std::size_t(k)], value);
          memo = ids[i].Get(value);
          if (l.RankOrdered) {
            if (std::size_t(memo) >= l.Ranks.size()) l.Ranks.resize(std::size_t(memo) + 1, -1);
            l.Ranks[std::size_t(memo)] = isNull ? 0 : int64_t(key);
          }
        }
        out[k] = memo;
      }
    }
    std::fill_n(parts.begin(), n, 0);
    for (std::size_t i = 0; i < levelCount; ++i) {
      if (i == rowLevels) {
        std::copy_n(parts.begin(), n, rowParts.begin());
        std::fill_n(parts.begin(), n, 0);
      }
      const int* in = &blockIds[i * kBlock];
      for (int k = 0; k < n; ++k) {
        int& path = paths[i].Slot(parts[std::size_t(k)], in[k]);
        if (path < 0) path = pathCounts[i]++;
        parts[std::size_t(k)] = path;
      }
    }
    if (levelCount == rowLevels) {
      std::copy_n(parts.begin(), n, rowParts.begin());
      std::fill_n(parts.begin(), n, 0);
    }
    for (int k = 0; k < n; ++k) combinationOf.Prefetch(rowParts[std::size_t(k)], parts[std::size_t(k)]);
    for (int k = 0; k < n; ++k) {
      int& combination = combinationOf.Slot(rowParts[std::size_t(k)], parts[std::size_t(k)]);
      if (combination < 0) {
        combination = g.Count();
        g.First.push_back(records[std::size_t(k)]);
        g.RecordCounts.push_back(0);
        for (std::size_t i = 0; i < levelCount; ++i) {
          g.Ids.push_back(blockIds[i * kBlock + std::size_t(k)]);
          if (!g.Levels[i].Keyed) g.Levels[i].Values.push_back(blockValues[i * kBlock + std::size_t(k)]);
        }
        g.Sums.Append();
      }
      combinations[std::size_t(k)] = combination;
      ++g.RecordCounts[std::size_t(combination)];
      g.OfRecord[std::size_t(records[std::size_t(k)])] = combination;
    }
    for (int k = 0; k < n; ++k) {
      const char* sums = reinterpret_cast<const char*>(g.Sums.At(std::size_t(combinations[std::size_t(k)])));
      for (std::size_t at = 0; at < m * sizeof(TcxPivotGridRunningSums); at += 64) __builtin_prefetch(sums + at);
      __builtin_prefetch(sums + m * sizeof(TcxPivotGridRunningSums) - 1);
    }
    for (int k = 0; k < n; ++k) {
      TcxPivotGridRunningSums* sums = g.Sums.At(std::size_t(combinations[std::size_t(k)]));
      for (std::size_t j = 0; j < m; ++j) {
        Byte kind;
        long double x;
        readers[j].Read(blockBuffers[std::size_t(k)], records[std::size_t(k)], kind, x);
        sums[j].Add(kind, x, nullIgnore);
      }
    }
  }
  g.Reusable = reusable;
  g.Valid = true;
}

bool TcxPivotGridDataBuilder::ApplyChangedValues() {
  TCombinations& g = *combinations_;
  TcxCustomDataController* dc = DataController();
  TcxDataStorage* storage = dc->Storage();
  // Every change of the storage since the grouping was a noted write (see ValueWriting).
  if (!writesKnown_ || writes_.empty() || writing_ > 0 || storage->ChangeStamp() != writesStamp_) return false;
  // The written records, and whether a value the records are grouped by was written.
  std::vector<int> records;
  bool grouped = false;
  for (auto [item, record] : writes_) {
    if (record < 0 || std::size_t(record) >= g.OfRecord.size() || item < 0 || item >= dc->GetItemCount()) return false;
    records.push_back(record);
    TcxCustomDataField* field = dc->FieldOfItem(item);
    const TcxValueDef* def = field ? field->ValueDef() : nullptr;
    for (const TCombinations::TLevel& l : g.Levels)
      if (l.Item == item || def == nullptr || l.Def == def) grouped = true;
  }
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  std::vector<Byte> affected(std::size_t(g.Count()), 0);
  for (int r : records)
    if (int c = g.OfRecord[std::size_t(r)]; c >= 0) affected[std::size_t(c)] = 1;
  // One pass over the records of the affected combinations makes their running sums again and
  // finds in each a record that did not change: a changed record stays in its combination when
  // its stored keys are still those of such a record. Else (and when every record of the
  // combination changed) the caller groups every record anew, sums included.
  const TSummaryColumns& columns = SummaryColumns();
  const std::size_t m = columns.Distinct.size();
  std::vector<TSummaryReader> readers;
  for (std::size_t i : columns.Distinct) readers.emplace_back(storage, *columns.Values[i]);
  for (int c = 0; c < g.Count(); ++c)
    if (affected[std::size_t(c)])
      for (std::size_t j = 0; j < m; ++j) g.Sums.At(std::size_t(c))[j] = TcxPivotGridRunningSums();
  std::vector<int> unchanged(grouped ? std::size_t(g.Count()) : 0, -1);
  const bool nullIgnore = grid_->OptionsData()->SummaryNullIgnore();
  for (std::size_t r = 0; r < g.OfRecord.size(); ++r) {
    const int c = g.OfRecord[r];
    if (c < 0 || !affected[std::size_t(c)]) continue;
    TcxPivotGridRunningSums* sums = g.Sums.At(std::size_t(c));
    const Byte* b = storage->BufferOf(int(r));
    for (std::size_t j = 0; j < m; ++j) {
      Byte kind;
      long double x;
      readers[j].Read(b, int(r), kind, x);
      sums[j].Add(kind, x, nullIgnore);
    }
    if (grouped && unchanged[std::size_t(c)] < 0 && !std::binary_search(records.begin(), records.end(), int(r)))
      unchanged[std::size_t(c)] = int(r);
  }
  if (grouped) {
    std::vector<TStoredKey> keys;
    for (const TCombinations::TLevel& l : g.Levels) keys.emplace_back(storage, l.Def);
    for (int r : records) {
      const int c = g.OfRecord[std::size_t(r)];
      if (c < 0) continue;
      const int other = unchanged[std::size_t(c)];
      if (other < 0) return false;
      for (const TStoredKey& key : keys) {
        uint64_t k1 = 0, k2 = 0;
        bool s1 = false, s2 = false;
        const bool n1 = !key.Read(storage->BufferOf(r), r, k1, s1), n2 = !key.Read(storage->BufferOf(other), other, k2, s2);
        if (n1 != n2 || (!n1 && (k1 != k2 || s1 != s2))) return false;
      }
    }
  }
  g.Stamp = storage->ChangeStamp();
  return true;
}

void TcxPivotGridDataBuilder::BuildGroups(TcxPivotGridFields& fields, TcxPivotGridGroupItem* root) {
  const int t = root == rowRoot_.get() ? 0 : 1;
  TCombinations& g = *combinations_;
  std::vector<int>& combinationLeaf = combinationLeaf_[t];
  combinationLeaf.clear();
  leafItems_[t].clear();
  leavesValid_[t] = false;
  if (!g.Valid) return;
  if (fields.Count() == 0) {
    // The root is the one leaf.
    combinationLeaf.assign(std::size_t(g.Count()), 0);
    leafItems_[t].assign(1, root);
    return;
  }
  const std::size_t levels = std::size_t(fields.Count()), levelCount = g.Levels.size();
  std::vector<std::size_t> levelOf;
  for (std::size_t i = 0; i < levels; ++i)
    for (std::size_t k = 0; k < levelCount; ++k)
      if (g.Levels[k].Field == fields[int(i)]) levelOf.push_back(k);
  if (levelOf.size() != levels) return;  // fields the records were not grouped by
  // Each combination (in the order of their first records) finds its item per level by the
  // level's value id, and each new (parent, id) pair creates an item at the end of its parent,
  // with the group value of the combination's first record; the children are ordered once
  // afterwards, which keeps wide levels free of insertions in the middle.
  std::vector<std::unordered_map<TChildKey, TcxPivotGridGroupItem*, TChildKeyHash>> children(levels);
  constexpr int kTableIds = 4096;
  std::vector<TcxPivotGridGroupItem*> leaves;
  combinationLeaf.assign(std::size_t(g.Count()), -1);
  std::unordered_map<TChildKey, int, TChildKeyHash> wideLeafSerials;
  const std::size_t last = levels - 1;
  for (int c = 0; c < g.Count(); ++c) {
    const int r = g.First[std::size_t(c)];
    TcxPivotGridGroupItem* item = root;
    int serial = -1;
    for (std::size_t i = 0; i < levels; ++i) {
      const TCombinations::TLevel& level = g.Levels[levelOf[i]];
      const int id = g.Ids[std::size_t(c) * levelCount + levelOf[i]];
      TcxPivotGridGroupItem* child = nullptr;
      std::vector<TcxPivotGridGroupItem*>& table = item->childById_;
      if (id < kTableIds && std::size_t(id) < table.size()) {
        child = table[std::size_t(id)];
        if (child && i == last) serial = item->leafSerialById_[std::size_t(id)];
      } else if (id >= kTableIds) {
        auto it = children[i].find(TChildKey{item, id});
        if (it != children[i].end()) {
          child = it->second;
          if (i == last) serial = wideLeafSerials[TChildKey{item, id}];
        }
      }
      if (!child) {
        TcxPivotGridField* field = fields[int(i)];
        child = item->NewItem(field, r);
        child->index_ = item->ItemCount();
        item->items_.push_back(child);
        if (level.Keyed)
          field->GetGroupValue(r, child->value_);
        else
          child->value_ = level.Values[std::size_t(c)];
        child->valueCached_ = true;
        child->textRank_ = level.RankOrdered ? level.Ranks[std::size_t(id)] : -1;
        TcxPivotGridVariantList* collapsed = field->CollapsedValues();
        child->expanded_ = collapsed->Count() == 0 || collapsed->IndexOf(child->value_) < 0;
        if (i == last) {
          serial = int(leaves.size());
          leaves.push_back(child);
        }
        if (id < kTableIds) {
          if (std::size_t(id) >= table.size()) table.resize(std::size_t(id) + 1, nullptr);
          table[std::size_t(id)] = child;
          if (i == last) {
            if (std::size_t(id) >= item->leafSerialById_.size()) item->leafSerialById_.resize(std::size_t(id) + 1, -1);
            item->leafSerialById_[std::size_t(id)] = serial;
          }
        } else {
          children[i].emplace(TChildKey{item, id}, child);
          if (i == last) wideLeafSerials.emplace(TChildKey{item, id}, serial);
        }
      }
      item = child;
    }
    combinationLeaf[std::size_t(c)] = serial;
  }
  // The leaves' record lists are made when first needed (EnsureLeafRecords); their counts now.
  for (int c = 0; c < g.Count(); ++c)
    leaves[std::size_t(combinationLeaf[std::size_t(c)])]->groupedRecords_ += g.RecordCounts[std::size_t(c)];
  leafItems_[t].swap(leaves);
  leafRecordsPending_[t] = true;
  for (auto& m : children) m.clear();
  joinedItems_ = false;
  SortAndMergeChildren(root);
  // Each record's leaf comes from its combination, unless sorting joined items.
  if (joinedItems_) combinationLeaf.clear();
}

void TcxPivotGridDataBuilder::EnsureLeafRecords() {
  for (int t = 0; t < 2; ++t) {
    if (!leafRecordsPending_[t]) continue;
    leafRecordsPending_[t] = false;
    // A counting pass: each leaf's records, ascending, as one slice of the records ordered by leaf.
    const TCombinations& g = *combinations_;
    const std::vector<int>& combinationLeaf = combinationLeaf_[t];
    const std::vector<TcxPivotGridGroupItem*>& leaves = leafItems_[t];
    std::vector<int> next(leaves.size(), 0);
    for (std::size_t s = 0; s < leaves.size(); ++s) {
      leaves[s]->records_.List().resize(std::size_t(leaves[s]->groupedRecords_));
      leaves[s]->records_.SetSorted(true);
    }
    for (std::size_t r = 0; r < g.OfRecord.size(); ++r)
      if (int c = g.OfRecord[r]; c >= 0) {
        std::size_t s = std::size_t(combinationLeaf[std::size_t(c)]);
        leaves[s]->records_.List()[std::size_t(next[s]++)] = int(r);
      }
  }
}

void TcxPivotGridDataBuilder::SortAndMergeChildren(TcxPivotGridGroupItem* item) {
  std::vector<TcxPivotGridGroupItem*>().swap(item->childById_);
  std::vector<int>().swap(item->leafSerialById_);
  std::vector<TcxPivotGridGroupItem*>& items = item->items_;
  if (items.empty()) {
    item->records_.Sort();
    return;
  }
  TcxDataSortOrder order = items[0]->field_->SortOrder();
  auto compare = [order](TcxPivotGridGroupItem* a, TcxPivotGridGroupItem* b) {
    int c = a->CompareWithValue(b->Value());
    return order == soDescending ? -c : c;
  };
  // Items of texts by rank: the ranks give the order the comparison gives, unless the locale
  // order or a handler decides. Equal ranks are equal texts: children of items merged above.
  const bool byRank =
      !grid_->OptionsData()->AnsiSort() && !grid_->OnCompareAssigned() &&
      std::all_of(items.begin(), items.end(), [](const TcxPivotGridGroupItem* c) { return c->textRank_ >= 0; });
  if (!byRank)
    cxPivotGridSafeSort(items, [&](TcxPivotGridGroupItem* a, TcxPivotGridGroupItem* b) { return compare(a, b) < 0; });
  else if (order == soDescending)
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->textRank_ > b->textRank_; });
  else
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->textRank_ < b->textRank_; });
  auto same = [&](TcxPivotGridGroupItem* a, TcxPivotGridGroupItem* b) {
    return byRank ? a->textRank_ == b->textRank_ : compare(a, b) == 0;
  };
  // Neighbours that are one value (values of different kinds that compare equal, a compare
  // handler, the children of items merged one level up) are one group: the earlier-created
  // item keeps the later one's children and records.
  std::vector<TcxPivotGridGroupItem*> kept;
  kept.reserve(items.size());
  for (auto* c : items) {
    if (!kept.empty() && same(kept.back(), c)) {
      // The joined leaves' records are listed before their lists are joined.
      if (!joinedItems_) EnsureLeafRecords();
      joinedItems_ = true;
      TcxPivotGridGroupItem* k = kept.back();
      if (c->recordIndex_ < k->recordIndex_) std::swap(k->recordIndex_, c->recordIndex_), std::swap(k->value_, c->value_);
      for (auto* g : c->items_) g->parent_ = k;
      k->items_.insert(k->items_.end(), c->items_.begin(), c->items_.end());
      c->items_.clear();
      k->records_.List().insert(k->records_.List().end(), c->records_.List().begin(), c->records_.List().end());
      k->records_.SetSorted(false);
      delete c;
    } else {
      kept.push_back(c);
    }
  }
  items.swap(kept);
  item->ReindexItems(false);
  for (auto* c : items) SortAndMergeChildren(c);
}

void TcxPivotGridDataBuilder::Order(TcxPivotGridFields& fields, TcxPivotGridGroupItem* root, TcxPivotGridGroupItem* other) {
  root->ReindexItems(true);
  bool needed = false;
  for (int i = 0; i < fields.Count(); ++i)
    if (fields[i]->SortBySummaryInfo()->IsActive() || fields[i]->TopValueCount() > 0) needed = true;
  if (needed) root->ApplyOrdering(other);
}

void TcxPivotGridDataBuilder::Build() {
  if (treesCurrent_ && RecordsAsBuilt()) {
    RefreshTrees();
    return;
  }
  Clear();
  // Current from here: a setting a handler changes while the build runs (DataChanged) leaves
  // the trees to be made again.
  treesCurrent_ = true;
  grid_->SetToday(Date());
  TcxDataStorage* storage = DataController()->Storage();
  builtStorage_ = storage;
  builtStamp_ = storage ? storage->ChangeStamp() : 0;
  int n = DataController()->GetRecordCount();
  builtRecords_ = n;
  // Every record is taken until a filter leaves one out.
  recordMap_.clear();
  recordCount_ = n;
  DistributeFields();
  FilterRecords();
  GroupRecords();
  BuildRows();
  BuildColumns();
  combinationsCurrent_ = true;
  for (int i = 0; i < dataFields_.Count(); ++i) {
    TcxPivotGridGroupItem* d = new TcxPivotGridDataItem(dataRoot_.get(), dataFields_[i], -1, this);
    d->index_ = i;
    dataRoot_->items_.push_back(d);
  }
  Order(rowFields_, rowRoot_.get(), columnRoot_.get());
  Order(columnFields_, columnRoot_.get(), rowRoot_.get());
  // Cells computed while ordering must not keep records that a later top-values cut excluded.
  if (excludedAny_) rowRoot_->MarkAllCellsStale();
  builtPlaces_ = Places();
}

std::vector<TcxPivotGridDataBuilder::TBuiltPlace> TcxPivotGridDataBuilder::Places() const {
  std::vector<TBuiltPlace> places;
  for (int i = 0; i < grid_->FieldCount(); ++i) {
    TcxPivotGridField* f = grid_->Fields(i);
    places.push_back({f, f->Area(), f->AreaIndex(), f->Visible()});
  }
  // The "Data" header's place numbers the fields after it.
  TcxPivotGridOptionsDataField* df = grid_->OptionsDataField();
  places.push_back({nullptr, df->Area() == dfaRow ? faRow : faColumn, df->AreaIndex(), df->Area() != dfaNone});
  return places;
}

bool TcxPivotGridDataBuilder::SourceAsBuilt() {
  TcxDataStorage* storage = DataController()->Storage();
  const int n = DataController()->GetRecordCount();
  return storage != nullptr && storage == builtStorage_ && storage->ChangeStamp() == builtStamp_ && n == builtRecords_ &&
         n == storage->RecordsCount() && Places() == builtPlaces_;
}

bool TcxPivotGridDataBuilder::RecordsAsBuilt() {
  if (!SourceAsBuilt() || grid_->OnCompareAssigned()) return false;
  TcxCustomDataController* dc = DataController();
  for (int i = 0; i < grid_->FieldCount(); ++i) {
    TcxPivotGridField* f = grid_->Fields(i);
    // Values that are not the stored ones (a lookup, a provider's field), a handler's group
    // values or summaries, or ages that count from another day: a build could find others.
    const int item = f->ItemIndex();
    TcxCustomDataField* field = item >= 0 && item < dc->GetItemCount() ? dc->FieldOfItem(item) : nullptr;
    if (field == nullptr || dc->InPlaceValueDef(field) == nullptr || f->GroupInterval() == giCustom ||
        f->OnCalculateCustomSummary)
      return false;
    if (f->GroupInterval() >= giYearAge && f->GroupInterval() <= giDayAge && grid_->Today() != Date()) return false;
  }
  return true;
}

void TcxPivotGridDataBuilder::RefreshTrees() {
  grid_->SetToday(Date());
  // As a new item does: expanded unless its field saved its value as collapsed ("Others" is
  // made expanded), its text made when first asked for.
  std::vector<TcxPivotGridGroupItem*> stack{rowRoot_.get(), columnRoot_.get()};
  while (!stack.empty()) {
    TcxPivotGridGroupItem* item = stack.back();
    stack.pop_back();
    for (auto* c : item->items_) {
      c->displayText_.clear();
      TcxPivotGridVariantList* collapsed = c->field_->CollapsedValues();
      c->expanded_ = c->IsOthers() || collapsed->Count() == 0 || collapsed->IndexOf(c->Value()) < 0;
      stack.push_back(c);
    }
  }
}

void TcxPivotGridDataBuilder::RestartWrites(uint64_t stamp) {
  writes_.clear();
  writesKnown_ = true;
  writesStamp_ = stamp;
}

void TcxPivotGridDataBuilder::ValueWriting(int record, int item) {
  // Up to a few thousand writes are noted (each costs a look at its combination); a write that
  // finds the storage changed since the last one noted (a change made another way) ends the notes.
  constexpr std::size_t kNoted = 4096;
  TcxDataStorage* storage = DataController()->Storage();
  if (record < 0 || storage == nullptr || storage->ChangeStamp() != writesStamp_ || writes_.size() >= kNoted)
    writesKnown_ = false;
  else
    writes_.emplace_back(item, record);
  ++writing_;
}

void TcxPivotGridDataBuilder::ValueWritten() {
  --writing_;
  if (TcxDataStorage* storage = DataController()->Storage()) writesStamp_ = storage->ChangeStamp();
}

// ---- record membership -------------------------------------------------------------------------------------------

void TcxPivotGridDataBuilder::NumberTree(TcxPivotGridGroupItem* root) {
  int counter = 0;
  // Iterative pre-order walk: deep trees do not use the stack.
  struct TFrame {
    TcxPivotGridGroupItem* Item;
    std::size_t Next;
  };
  std::vector<TFrame> stack{{root, 0}};
  root->first_ = counter++;
  root->recordCount_ = 0;
  while (!stack.empty()) {
    TFrame& f = stack.back();
    TcxPivotGridGroupItem* item = f.Item;
    if (f.Next < item->items_.size()) {
      TcxPivotGridGroupItem* c = item->items_[f.Next++];
      c->first_ = counter++;
      c->recordCount_ = 0;
      if (c->items_.empty()) {
        // Leaves hold no filtered records; only a top-values cut excludes some of theirs.
        const bool pending = leafRecordsPending_[root == rowRoot_.get() ? 0 : 1];
        if (pending) {
          c->recordCount_ = c->groupedRecords_;
        } else if (excludedAny_) {
          for (int r : c->records_.List())
            if (IsRecordTaken(std::size_t(r))) ++c->recordCount_;
        } else {
          c->recordCount_ = c->records_.Count();
        }
        c->last_ = c->first_;
        item->recordCount_ += c->recordCount_;
      } else {
        stack.push_back({c, 0});
      }
    } else {
      item->last_ = counter - 1;
      stack.pop_back();
      if (!stack.empty()) stack.back().Item->recordCount_ += item->recordCount_;
    }
  }
  int total = recordCount_;
  for (int m : recordMap_)
    if (m < 0) --total;
  root->recordCount_ = total;
}

const std::vector<int>& TcxPivotGridDataBuilder::LeafOfRecord(bool rowTree) {
  const int t = rowTree ? 0 : 1;
  std::vector<int>& leafOf = leafOf_[t];
  if (leavesValid_[t]) return leafOf;
  const TCombinations& g = *combinations_;
  leafOf.assign(std::size_t(recordCount_), -1);
  if (combinationsCurrent_ && g.Valid && combinationLeaf_[t].size() == std::size_t(g.Count())) {
    // As grouped: the leaf of each record's combination.
    for (std::size_t r = 0; r < std::size_t(recordCount_); ++r)
      if (int c = g.OfRecord[r]; c >= 0) leafOf[r] = combinationLeaf_[t][std::size_t(c)];
    leavesValid_[t] = true;
    return leafOf;
  }
  std::vector<TcxPivotGridGroupItem*>& leaves = leafItems_[t];
  leaves.clear();
  TcxPivotGridGroupItem* root = rowTree ? static_cast<TcxPivotGridGroupItem*>(rowRoot_.get()) : columnRoot_.get();
  std::vector<TcxPivotGridGroupItem*> stack{root};
  while (!stack.empty()) {
    TcxPivotGridGroupItem* item = stack.back();
    stack.pop_back();
    if (!item->items_.empty()) {
      stack.insert(stack.end(), item->items_.begin(), item->items_.end());
      continue;
    }
    int serial = int(leaves.size());
    leaves.push_back(item);
    item->ForEachRecord([&](int r) { leafOf[std::size_t(r)] = serial; });
  }
  leavesValid_[t] = true;
  return leafOf;
}

void TcxPivotGridDataBuilder::EnsureIndex() {
  if (indexValid_) return;
  NumberTree(rowRoot_.get());
  NumberTree(columnRoot_.get());
  indexValid_ = true;
}

const TcxPivotGridDataBuilder::TSummaryColumns& TcxPivotGridDataBuilder::SummaryColumns() {
  TcxPivotGridFields& fields = grid_->SummaryFields();
  TSummaryColumns& c = summaryColumns_;
  if (summaryColumnsValid_ && c.Values.size() == std::size_t(fields.Count())) return c;
  c.Values.clear();
  c.Distinct.clear();
  c.SumsOf.clear();
  c.HasRaw = false;
  for (int i = 0; i < fields.Count(); ++i) c.Values.push_back(&FieldValues(fields[i]));
  // A field with a group interval keeps its own sums: its extremes come from its raw values.
  for (std::size_t i = 0; i < c.Values.size(); ++i) {
    std::size_t j = 0;
    while (j < i && !(c.Values[j] == c.Values[i] && c.Values[i]->Raw.empty())) ++j;
    if (j < i) {
      c.SumsOf.push_back(c.SumsOf[j]);
    } else {
      c.SumsOf.push_back(c.Distinct.size());
      c.Distinct.push_back(i);
    }
    if (!c.Values[i]->Raw.empty()) c.HasRaw = true;
  }
  summaryColumnsValid_ = true;
  // The cube holds sums of the columns found here.
  cubeValid_ = false;
  return c;
}

bool TcxPivotGridDataBuilder::ItemContainsRecord(const TcxPivotGridGroupItem* item, bool rowTree, int record) {
  if (!item->parent_) return true;
  EnsureIndex();
  int serial = LeafOfRecord(rowTree)[std::size_t(record)];
  if (serial < 0) return false;
  int leaf = LeafItem(rowTree, serial)->first_;
  return leaf >= item->first_ && leaf <= item->last_;
}

// ---- the cube of running sums --------------------------------------------------------------------------------

void TcxPivotGridDataBuilder::EnsureCube() {
  if (cubeValid_) return;
  const TSummaryColumns& columns = SummaryColumns();
  EnsureIndex();
  ++cubeStamp_;
  cubeStore_.Clear();
  // Each column item's number (pre-order) and its parent's number.
  const std::size_t n = std::size_t(columnRoot_->last_) + 1;
  cubeColumnParents_.assign(n, -1);
  std::vector<TcxPivotGridGroupItem*> stack{columnRoot_.get()};
  while (!stack.empty()) {
    TcxPivotGridGroupItem* item = stack.back();
    stack.pop_back();
    item->cubeIndex_ = item->first_;
    if (item->parent_) cubeColumnParents_[std::size_t(item->first_)] = item->parent_->first_;
    stack.insert(stack.end(), item->items_.begin(), item->items_.end());
  }
  AccumulateFinestCells(columns);
  cubeScratch_.assign(n * columns.Distinct.size(), TcxPivotGridRunningSums());
  cubeInRow_.assign(n, 0);
  cubeTouched_.clear();
  cubeValid_ = true;
}

void TcxPivotGridDataBuilder::AccumulateFinestCells(const TSummaryColumns& columns) {
  // A finest cell for each pair of a row leaf and a column leaf that records reach, with its
  // running sums: the combinations of the grouping are those cells while the trees hold the
  // records they were grouped from; else one pass of the records in their order, each record
  // naming its cell by its two leaves (through a table while their pairs are few, else a hash)
  // and adding its values, read in place in sequence.
  const std::size_t m = columns.Distinct.size();
  const TCombinations& g = *combinations_;
  std::vector<TcxPivotGridRunningSums>().swap(finestOwn_);
  // Each finest cell's row leaf, column leaf and sums.
  const std::vector<int>* rows = &combinationLeaf_[0];
  const std::vector<int>* columnsOf = &combinationLeaf_[1];
  std::vector<int> ownRows, ownColumns;
  const bool grouped = combinationsCurrent_ && g.Valid && rows->size() == std::size_t(g.Count()) &&
                       columnsOf->size() == std::size_t(g.Count());
  if (!grouped) {
    const std::vector<int>& rowLeaf = LeafOfRecord(true);
    const std::vector<int>& columnLeaf = LeafOfRecord(false);
    const uint64_t columnLeaves = leafItems_[1].size();
    TcxDataStorage* storage = DataController()->Storage();
    std::vector<TSummaryReader> readers;
    bool buffers = false;
    for (std::size_t i : columns.Distinct) {
      readers.emplace_back(storage, *columns.Values[i]);
      buffers = buffers || readers.back().ReadsBuffer();
    }
    const bool nullIgnore = grid_->OptionsData()->SummaryNullIgnore();
    TStoredKeyMemo finestOf;
    for (std::size_t r = 0; r < std::size_t(recordCount_); ++r) {
      int rs = rowLeaf[r], cs = columnLeaf[r];
      if (!IsRecordTaken(r) || rs < 0 || cs < 0) continue;
      int& f = finestOf.Slot(uint64_t(rs) * columnLeaves + uint64_t(cs));
      if (f < 0) {
        f = int(ownRows.size());
        ownRows.push_back(rs);
        ownColumns.push_back(cs);
        finestOwn_.resize(finestOwn_.size() + m);
      }
      const Byte* b = buffers ? storage->BufferOf(int(r)) : nullptr;
      TcxPivotGridRunningSums* to = finestOwn_.data() + std::size_t(f) * m;
      for (std::size_t j = 0; j < m; ++j) {
        Byte kind;
        long double x;
        readers[j].Read(b, int(r), kind, x);
        to[j].Add(kind, x, nullIgnore);
      }
    }
    rows = &ownRows;
    columnsOf = &ownColumns;
  }
  // Each row leaf's finest cells in one range (a counting sort by row leaf), each with the
  // number of its column leaf and its sums where they are.
  const std::vector<TcxPivotGridGroupItem*>& rowLeaves = leafItems_[0];
  std::vector<int> start(rowLeaves.size() + 1, 0);
  for (int rs : *rows) ++start[std::size_t(rs) + 1];
  for (std::size_t s = 0; s < rowLeaves.size(); ++s) {
    auto* leaf = static_cast<TcxPivotGridRowItem*>(rowLeaves[s]);
    start[s + 1] += start[s];
    leaf->finestBegin_ = start[s];
    leaf->finestCount_ = start[s + 1] - start[s];
  }
  finestColumns_.assign(rows->size(), 0);
  finestSums_.assign(rows->size(), nullptr);
  for (std::size_t f = 0; f < rows->size(); ++f) {
    std::size_t to = std::size_t(start[std::size_t((*rows)[f])]++);
    finestColumns_[to] = leafItems_[1][std::size_t((*columnsOf)[f])]->first_;
    finestSums_[to] = grouped ? g.Sums.At(f) : finestOwn_.data() + f * m;
  }
}

void TcxPivotGridDataBuilder::EnsureCubeRow(TcxPivotGridRowItem* row) {
  if (row->cubeStamp_ == cubeStamp_) return;
  // Inner rows combine their children's sums: those are made first (they use the scratch row).
  for (auto* c : row->items_) EnsureCubeRow(static_cast<TcxPivotGridRowItem*>(c));
  const std::size_t m = summaryColumns_.Distinct.size();
  TcxPivotGridRunningSums* scratch = cubeScratch_.data();
  std::vector<int>& touched = cubeTouched_;
  auto add = [&](int column, const TcxPivotGridRunningSums* sums) {
    if (!cubeInRow_[std::size_t(column)]) {
      cubeInRow_[std::size_t(column)] = 1;
      touched.push_back(column);
    }
    TcxPivotGridRunningSums* to = scratch + std::size_t(column) * m;
    for (std::size_t j = 0; j < m; ++j) to[j].Merge(sums[j]);
  };
  if (row->items_.empty()) {
    // A leaf: each finest cell adds to its column leaf and every column item above it.
    for (int f = row->finestBegin_; f < row->finestBegin_ + row->finestCount_; ++f)
      for (int c = finestColumns_[std::size_t(f)]; c >= 0; c = cubeColumnParents_[std::size_t(c)])
        add(c, finestSums_[std::size_t(f)]);
  } else {
    for (auto* item : row->items_) {
      auto* c = static_cast<TcxPivotGridRowItem*>(item);
      for (int k = 0; k < c->cubeCount_; ++k) add(c->cubeColumns_[k], c->cubeSums_ + std::size_t(k) * m);
    }
  }
  std::sort(touched.begin(), touched.end());
  int* columns = nullptr;
  TcxPivotGridRunningSums* sums = nullptr;
  if (!touched.empty()) {
    columns = static_cast<int*>(cubeStore_.Allocate(touched.size() * sizeof(int)));
    std::size_t bytes = touched.size() * m * sizeof(TcxPivotGridRunningSums);
    sums = static_cast<TcxPivotGridRunningSums*>(cubeStore_.Allocate(bytes));
  }
  for (std::size_t k = 0; k < touched.size(); ++k) {
    columns[k] = touched[k];
    TcxPivotGridRunningSums* from = scratch + std::size_t(touched[k]) * m;
    for (std::size_t j = 0; j < m; ++j) {
      new (&sums[k * m + j]) TcxPivotGridRunningSums(from[j]);
      from[j] = TcxPivotGridRunningSums();
    }
    cubeInRow_[std::size_t(touched[k])] = 0;
  }
  row->cubeColumns_ = columns;
  row->cubeSums_ = sums;
  row->cubeCount_ = int(touched.size());
  row->cubeStamp_ = cubeStamp_;
  touched.clear();
}

const TcxPivotGridRunningSums* TcxPivotGridDataBuilder::CellSums(TcxPivotGridRowItem* row,
                                                                  TcxPivotGridGroupItem* column) {
  EnsureCube();
  if (summaryColumns_.Distinct.empty()) return nullptr;
  EnsureCubeRow(row);
  const int* end = row->cubeColumns_ + row->cubeCount_;
  const int* at = std::lower_bound(row->cubeColumns_, end, column->cubeIndex_);
  if (at == end || *at != column->cubeIndex_) return nullptr;
  return row->cubeSums_ + std::size_t(at - row->cubeColumns_) * summaryColumns_.Distinct.size();
}

// ---- values of the summary fields ----------------------------------------------------------------------------

TcxPivotGridField* TcxPivotGridDataBuilder::ValueOwner(TcxPivotGridField* field) {
  TcxValueDef* def = StoredColumnOf(DataController(), field);
  if (def == nullptr) return field;
  return valueOwners_.emplace(def, field).first->second;
}

TcxPivotGridDataBuilder::TFieldValues& TcxPivotGridDataBuilder::FieldValues(TcxPivotGridField* field) {
  field = ValueOwner(field);
  TFieldValues& v = fieldValues_[field];
  if (v.Loaded) return v;
  v.Loaded = true;
  // A stored number column is read in place whenever the sums are made: nothing is loaded.
  v.Stored = StoredColumnOf(DataController(), field);
  if (StoredNumberOf(v.Stored) != TStoredNumber::None) {
    std::vector<long double>().swap(v.Number);
    std::vector<Byte>().swap(v.Kind);
    std::vector<Variant>().swap(v.Raw);
    return v;
  }
  v.Stored = nullptr;
  int n = recordCount_;
  bool grouped = field->GroupInterval() != giDefault;
  v.Number.assign(std::size_t(n), 0);
  v.Kind.assign(std::size_t(n), 1);
  if (grouped) v.Raw.assign(std::size_t(n), Variant());
  else v.Raw.clear();
  for (int r = 0; r < n; ++r) {
    Variant x;
    if (grouped) {
      field->GetGroupValue(r, x);
      v.Raw[std::size_t(r)] = x;
      if (!IsNumericOrBcdVariant(x)) x = 0;
    } else {
      field->GetRecordValue(r, x);
    }
    if (IsNumericOrBcdVariant(x)) {
      if (x.VarType() == varSQLTimeStamp) x = VarFromDateTime(x.AsDateTime());
      v.Kind[std::size_t(r)] = 0;
      TVarType t = x.VarType();
      v.Number[std::size_t(r)] = t == varInt64 || t == varLongWord ? (long double)x.AsInt64()
                                 : t == varCurrency               ? (long double)x.AsCurrency().Raw() / 10000.0L
                                                                  : (long double)x.AsDouble();
    } else {
      v.Kind[std::size_t(r)] = x.IsNull() ? 1 : 2;
    }
  }
  return v;
}

}  // namespace korvan
