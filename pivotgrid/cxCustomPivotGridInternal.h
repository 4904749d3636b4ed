// Helpers shared by the pivot grid's sources.
#pragma once

#include <algorithm>
#include <vector>

#include "data/cxCustomData.h"
#include "pivotgrid/cxPivotGridDataBuilder.h"
#include "pivotgrid/cxPivotGridViewData.h"
#include "rtl/Finally.h"

namespace korvan {

// Ascending order of variant values, as the variant lists and unique values keep them.
inline bool cxPivotGridVariantLess(const Variant& a, const Variant& b) { return CompareVariantValues(a, b) < 0; }

// A stable merge sort whose every step stays inside the range whatever the comparison answers,
// so that a comparison that is not a consistent order (mixed variant types, a compare handler)
// gives some order but never reads outside the list.
template <class T, class Less>
void cxPivotGridSafeSort(std::vector<T>& v, Less less) {
  const std::size_t n = v.size();
  if (n < 2) return;
  std::vector<T> buffer(n);
  std::vector<T>* from = &v;
  std::vector<T>* to = &buffer;
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) (*to)[k++] = less((*from)[j], (*from)[i]) ? std::move((*from)[j++]) : std::move((*from)[i++]);
      while (i < mid) (*to)[k++] = std::move((*from)[i++]);
      while (j < hi) (*to)[k++] = std::move((*from)[j++]);
    }
    std::swap(from, to);
  }
  if (from != &v) v = std::move(*from);
}

// Calls `f` for every record of the item's subtree that is not excluded; a root holds every
// record that is not excluded, in record order.
template <class F>
void TcxPivotGridGroupItem::ForEachRecord(F&& f) const {
  builder_->EnsureLeafRecords();
  const bool every = builder_->TakesEveryRecord();
  if (!parent_) {
    for (int r = 0; r < builder_->RecordCount(); ++r)
      if (every || builder_->IsRecordTaken(std::size_t(r))) f(r);
    return;
  }
  if (items_.empty()) {
    for (int r : records_.List())
      if (every || builder_->IsRecordTaken(std::size_t(r))) f(r);
    return;
  }
  for (auto* c : items_) c->ForEachRecord(f);
}


// Runs the grid's update bracket around `f` (no bracket without a grid).
template <class F>
void InGridUpdate(TcxCustomPivotGrid* grid, F&& f) {
  if (!grid) {
    f();
    return;
  }
  grid->BeginUpdate();
  {
    Finally end{[&] { grid->EndUpdate(); }};
    f();
  }
}

// The records of a cross cell as a data source: the value of a field with a group interval is
// the display text of its group value, otherwise the record's value.
class TcxPivotGridCrossCellDataSource : public TcxCustomDataSource {
 public:
  explicit TcxPivotGridCrossCellDataSource(TcxPivotGridCrossCell* cell);
  int GetRecordCount() override { return records_.Count(); }
  Variant GetValue(int recordHandle, int itemHandle) override;

 private:
  TcxCustomPivotGrid* pivotGrid_;
  TcxPivotGridRecords records_;
};

// Flattens a tree into view data items (with totals and data items) and numbers the leaves.
class TcxPivotGridItemsProducer {
 public:
  TcxPivotGridItemsProducer(TcxPivotGridGroupItem* groupRoot, bool grandTotals, bool grandTotalsForSingleValues,
                            bool totals, bool totalsForSingleValues, TcxPivotGridTotalsLocation location,
                            TcxPivotGridViewDataItem* viewRoot, std::vector<TcxPivotGridViewDataItem*>& leaves);
  virtual ~TcxPivotGridItemsProducer() = default;
  virtual void ProduceItem(TcxPivotGridGroupItem* g, int level, TcxPivotGridViewDataItem* parent);
  virtual bool InsertDataItems(TcxPivotGridGroupItem* g, int level, TcxPivotGridViewDataItem* v);
  virtual void AddTotals(TcxPivotGridGroupItem* g, int level, TcxPivotGridViewDataItem* parent);
  virtual void AddItem(TcxPivotGridGroupItem* g, int level, TcxPivotGridViewDataItem* parent);
  virtual int Produce();
  void SetDataItems(TcxPivotGridGroupItem* dataRoot, int dataLevel) {
    dataRoot_ = dataRoot;
    dataLevel_ = dataLevel;
  }

 private:
  bool SkipDataItem(TcxPivotGridViewDataItem* v, TcxPivotGridField* field);
  bool ShowTotals(bool flag, bool forSingleValues, TcxPivotGridGroupItem* g);
  void MakeLeaf(TcxPivotGridViewDataItem* v);
  void RemoveEmptyBranches(TcxPivotGridViewDataItem* v);
  void NumberLeaves(TcxPivotGridViewDataItem* v);

  int dataLevel_ = cxPivotGridMaxIndex;
  TcxPivotGridGroupItem* dataRoot_ = nullptr;
  TcxPivotGridViewDataItem* viewRoot_;
  int count_ = 0;
  TcxPivotGridGroupItem* groupRoot_;
  bool grandTotals_, grandTotalsForSingleValues_, totals_, totalsForSingleValues_;
  TcxPivotGridTotalsLocation totalsLocation_;
  bool allDataFieldsHaveVariation_ = false;
  std::vector<TcxPivotGridViewDataItem*>& leaves_;
};

}  // namespace korvan
