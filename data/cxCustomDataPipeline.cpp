// The controller's pipeline: filtering, sorting, grouping, expansion, focus tracking, row
// mapping and the selection, with the saved expansion and group selection across rebuilds.
#include <algorithm>
#include <bit>
#include <climits>
#include <exception>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "data/cxCustomData.h"
#include "data/cxCustomDataInternal.h"
#include "data/cxDataConsts.h"
#include "data/cxDataSortKeys.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TakenPlaces.h"

namespace korvan {

namespace {

// Deletions made one after another, each naming its record as numbered after the ones before
// it: gives each the number its record had before all of them, in order. Each is the (d + 1)th
// record not deleted yet; `n` is one past the highest such number the caller holds (every one is
// below n + count: a record after k deletions had at most its number + k).
void NumbersBeforeDeletions(std::vector<int>& deleted, int n) {
  if (deleted.size() == 1) return;
  for (int d : deleted) n = std::max(n, d + int(deleted.size()) + 1);
  TTakenPlaces records;
  records.Assign(std::size_t(n));
  for (int& d : deleted) {
    d = int(records.Find(std::size_t(d)));
    records.Free(std::size_t(d));
  }
  std::sort(deleted.begin(), deleted.end());
}

// The number of record `r` (numbered before the deletions `deleted`, sorted as
// NumbersBeforeDeletions leaves them) once they are made: -1 for a deleted one. Inlined: it runs
// once a selected row or listed record at every deletion, and a call costs as much as its search.
[[gnu::always_inline]] inline int NumberAfterDeletions(const std::vector<int>& deleted, int r) {
  auto below = std::lower_bound(deleted.begin(), deleted.end(), r);
  return below != deleted.end() && *below == r ? -1 : r - int(below - deleted.begin());
}

// Sorts `a[0..n)` with the three-way comparison `cmp`. The comparison may be inconsistent
// (values of mixed kinds that do not order each other): the scans never leave their range, and
// recursion goes into the smaller part only, so the depth stays logarithmic.
template <class Cmp>
void GuardedQuickSort(int* a, int n, Cmp cmp) {
  int l = 0, r = n - 1;
  struct Range {
    int L, R;
  };
  std::vector<Range> stack;
  for (;;) {
    while (l < r) {
      if (r - l < 16) {  // insertion sort for short ranges
        for (int i = l + 1; i <= r; ++i) {
          int v = a[i];
          int j = i - 1;
          while (j >= l && cmp(a[j], v) > 0) {
            a[j + 1] = a[j];
            --j;
          }
          a[j + 1] = v;
        }
        break;
      }
      int i = l, j = r;
      int pivot = a[(l + r) >> 1];
      do {
        while (i < r && cmp(a[i], pivot) < 0) ++i;
        while (j > l && cmp(a[j], pivot) > 0) --j;
        if (i <= j) {
          std::swap(a[i], a[j]);
          ++i;
          --j;
        }
      } while (i <= j);
      // [l..j] and [i..r]: continue with the smaller one, keep the larger for later.
      if (j - l < r - i) {
        if (i < r) stack.push_back({i, r});
        r = j;
      } else {
        if (l < j) stack.push_back({l, j});
        l = i;
      }
    }
    if (stack.empty()) return;
    l = stack.back().L;
    r = stack.back().R;
    stack.pop_back();
  }
}

String GroupValueKey(const Variant& v, bool upper) {
  if (v.IsNull() || v.IsEmpty()) return "\x01";
  String s;
  try {
    s = v.AsString();
  } catch (Exception&) {
    s.assign(1, '?');
  }
  if (upper) s = AnsiUpperCase(s);
  return std::to_string(v.IsString() ? 0 : int(v.VarType())) + ":" + s;
}

}  // namespace

// =============================================================================================
// Sorting and grouping lists

int TcxSortingFieldList::Find(const TcxCustomDataField* field) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Field == field) return int(i);
  return -1;
}

void TcxSortingFieldList::SetFieldOrder(TcxCustomDataField* field, TcxDataSortOrder order) {
  int i = Find(field);
  if (order == soNone) {
    if (i != -1) Delete(i);
  } else if (i != -1) {
    SetOrderAt(i, order);
  } else {
    Add(field, order);
  }
}

void TcxSortingFieldList::Add(TcxCustomDataField* field, TcxDataSortOrder order) {
  items_.push_back({field, order});
  Changed();
}

void TcxSortingFieldList::Insert(int index, TcxCustomDataField* field, TcxDataSortOrder order) {
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, {field, order});
  Changed();
}

void TcxSortingFieldList::Delete(int index) {
  items_.erase(items_.begin() + index);
  Changed();
}

void TcxSortingFieldList::Remove(const TcxCustomDataField* field) {
  int i = Find(field);
  if (i != -1) Delete(i);
}

void TcxSortingFieldList::Move(int from, int to) {
  if (from == to) return;
  TcxSortingFieldEntry e = items_[std::size_t(from)];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, e);
  Changed();
}

void TcxSortingFieldList::SetOrderAt(int index, TcxDataSortOrder order) {
  if (items_[std::size_t(index)].SortOrder == order) return;
  items_[std::size_t(index)].SortOrder = order;
  Changed();
}

void TcxSortingFieldList::Clear() {
  while (!items_.empty()) Delete(0);
}

void TcxSortingFieldList::Merge(const TcxSortingFieldList& other) {
  for (const auto& e : other.items_)
    if (Find(e.Field) == -1) items_.push_back(e);
}

void TcxGroupingFieldList::SetFieldOrder(TcxCustomDataField* field, TcxDataSortOrder order) {
  TcxSortingFieldList::SetFieldOrder(field, order == soNone ? soAscending : order);
}

// =============================================================================================
// Selection

TcxDataSelection::TcxDataSelection(TcxCustomDataController* controller)
    : TSubObject(*controller), controller_(controller) {}

void TcxDataSelection::InsertEntry(int position, int row, int level, int record) {
  SettleLive();
  if (position < 0 || position > Count())
    entries_.push_back({level, record, row});
  else
    entries_.insert(entries_.begin() + position, {level, record, row});
}

void TcxDataSelection::DeleteEntry(int position) {
  SettleLive();
  if (entries_[std::size_t(position)].RowIndex == anchorRowIndex_) ClearAnchor();
  entries_.erase(entries_.begin() + position);
}

void TcxDataSelection::DeleteEntries(const std::vector<bool>& drop) {
  SettleLive();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i < drop.size() && drop[i]) {
      if (entries_[i].RowIndex == anchorRowIndex_) ClearAnchor();
      continue;
    }
    entries_[kept++] = entries_[i];
  }
  entries_.resize(kept);
}

void TcxDataSelection::ResizeTo(int count) {
  SettleLive();
  while (Count() > count) DeleteEntry(Count() - 1);
  while (Count() < count) entries_.push_back({0, Count(), Count()});
}

bool TcxDataSelection::FindRow(int row, int& position) const {
  SettleLive();
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int r = entries_[std::size_t(mid)].RowIndex;
    if (r < row)
      lo = mid + 1;
    else if (r > row)
      hi = mid - 1;
    else {
      position = mid;
      return true;
    }
  }
  position = lo;
  return false;
}

int TcxDataSelection::FindGroupEntry(int groupIndex) const {
  SettleLive();
  for (int i = 0; i < Count(); ++i)
    if (entries_[std::size_t(i)].Level == -1 && entries_[std::size_t(i)].RecordIndex == groupIndex) return i;
  return -1;
}

int TcxDataSelection::FindRecordEntry(int recordIndex) const {
  SettleLive();
  for (int i = 0; i < Count(); ++i)
    if (entries_[std::size_t(i)].Level != -1 && entries_[std::size_t(i)].RecordIndex == recordIndex) return i;
  return -1;
}

void TcxDataSelection::SortByRow() {
  SettleLive();
  auto before = [](const auto& a, const auto& b) { return a.RowIndex < b.RowIndex; };
  // Rows in order already, or two runs in order (the groups' entries before their records'):
  // one pass, or one merge, instead of a sort.
  auto split = std::is_sorted_until(entries_.begin(), entries_.end(), before);
  if (split == entries_.end()) return;
  if (std::is_sorted(split, entries_.end(), before))
    std::inplace_merge(entries_.begin(), split, entries_.end(), before);
  else
    std::stable_sort(entries_.begin(), entries_.end(), before);
}

bool TcxDataSelection::IsRecordSelected(int recordIndex) const {
  if (IsLive()) {
    if (recordIndex < 0 || std::size_t(recordIndex) >= liveStorage_->size()) return false;
    const int number = (*liveStorage_)[std::size_t(recordIndex)];
    return liveAll_ ? liveList_->Holds(number) : liveSelected_.Holds(number);
  }
  return FindRecordEntry(recordIndex) != -1;
}

bool TcxDataSelection::IsRowSelected(int row) const {
  if (IsLive())
    return row >= 0 && std::size_t(row) < liveList_->size() && (liveAll_ || liveSelected_.Holds((*liveList_)[std::size_t(row)]));
  int p;
  return FindRow(row, p);
}

int TcxDataSelection::RowOf(int i) const {
  if (IsLive()) return liveAll_ ? i : int(liveList_->PlaceOf(liveSelected_[std::size_t(i)]));
  return Entries(i).RowIndex;
}

bool TcxDataSelection::GoLive(const TRankedList& list, const TRankedList& storage) {
  SettleDeletions();
  // A subclass may keep companions beside the entries by position.
  if (entries_.empty() || !DeletionsMayWait() || typeid(*this) != typeid(TcxDataSelection)) return false;
  if (entries_.size() == list.size()) {
    if (!EntriesAreEveryRow(list, storage)) return false;
    liveAll_ = true;
    entries_.clear();
    liveList_ = &list;
    liveStorage_ = &storage;
    return true;
  }
  std::vector<int> numbers(entries_.size());
  int before = -1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto& e = entries_[i];
    if (e.Level != 0 || e.RecordIndex < 0 || std::size_t(e.RecordIndex) >= storage.size() || e.RowIndex <= before)
      return false;
    numbers[i] = storage[std::size_t(e.RecordIndex)];
    if (list.PlaceOf(numbers[i]) != std::size_t(e.RowIndex)) return false;
    before = e.RowIndex;
  }
  liveSelected_.Assign(numbers.data(), numbers.size(), std::max(list.Span(), storage.Span()));
  entries_.clear();
  liveList_ = &list;
  liveStorage_ = &storage;
  return true;
}

namespace {

// Each live number's record index in the storage's order (-1: a number the storage no longer holds).
std::vector<int> RecordOfNumbers(const TRankedList& storage) {
  std::vector<int> recordOf(storage.Span(), -1);
  int r = 0;
  storage.ForEach([&](int number) { recordOf[std::size_t(number)] = r++; });
  return recordOf;
}

}  // namespace

bool TcxDataSelection::EntriesAreEveryRow(const TRankedList& list, const TRankedList& storage) const {
  // Each number's record, and the numbers in the list's order: a step each entry.
  const std::vector<int> recordOf = RecordOfNumbers(storage);
  std::size_t row = 0;
  bool every = true;
  list.ForEach([&](int number) {
    const TcxDataSelectionEntry& e = entries_[row];
    every = every && e.Level == 0 && e.RowIndex == int(row) && std::size_t(number) < recordOf.size() &&
            recordOf[std::size_t(number)] == e.RecordIndex;
    ++row;
  });
  return every && row == entries_.size();
}

void TcxDataSelection::Settle() {
  if (!IsLive()) return;
  if (liveAll_) {
    // Every row of the list, each its record.
    const std::vector<int> recordOf = RecordOfNumbers(*liveStorage_);
    entries_.clear();
    entries_.reserve(liveList_->size());
    int row = 0;
    liveList_->ForEach([&](int number) {
      // A record held in the list after it left is no longer selected.
      if (recordOf[std::size_t(number)] != -1) entries_.push_back({0, recordOf[std::size_t(number)], row});
      ++row;
    });
    liveAll_ = false;
    liveList_ = liveStorage_ = nullptr;
    return;
  }
  entries_.resize(liveSelected_.size());
  std::size_t i = 0;
  liveSelected_.ForEach([&](int number) {
    entries_[i++] = {0, int(liveStorage_->PlaceOf(number)), int(liveList_->PlaceOf(number))};
  });
  liveSelected_.Clear();
  liveList_ = liveStorage_ = nullptr;
}

void TcxDataSelection::LiveRecordDeleted(int number, int row) {
  if (!IsLive()) return;
  if (liveAll_) {
    // Every row selected: the record was so while the list held it, and the rows left are.
    if (row < 0) return;
    if (row == anchorRowIndex_) ClearAnchor();
    if (liveList_->empty()) Settle();
    Changed();
    return;
  }
  if (!liveSelected_.Holds(number)) return;
  if (row == anchorRowIndex_) ClearAnchor();
  liveSelected_.TakeOut(number);
  if (liveSelected_.empty()) Settle();
  Changed();
}

void TcxDataSelection::SettleLiveList() const {
  controller_->Info()->Settle();
  const_cast<TcxDataSelection*>(this)->Settle();
}

void TcxDataSelection::RecordDeleted(int record) {
  SettleLive();
  if (entries_.empty()) return;
  deletions_.push_back(record);
  if (dropFrom_ != kNoDrop && record < dropFrom_) --dropFrom_;
  if (!DeletionsMayWait()) ApplyDeletions();
}

void TcxDataSelection::DropRecordsFrom(int count) {
  // Live, every number is a record of the storage.
  if (IsLive() && liveStorage_->size() <= std::size_t(std::max(count, 0))) return;
  SettleLive();
  if (!deletions_.empty()) {
    dropFrom_ = std::min(dropFrom_, count);
    return;
  }
  std::vector<bool> drop(entries_.size(), false);
  bool dropped = false;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Level != -1 && entries_[i].RecordIndex >= count) drop[i] = dropped = true;
  if (!dropped) return;
  DeleteEntries(drop);
  Changed();
}

void TcxDataSelection::ApplyDeletions() {
  std::vector<int> deleted;
  deleted.swap(deletions_);
  const int dropFrom = dropFrom_;
  dropFrom_ = kNoDrop;
  int n = 0;
  for (const auto& e : entries_) n = std::max(n, e.RecordIndex + 1);
  NumbersBeforeDeletions(deleted, n);
  std::vector<bool> drop(entries_.size(), false);
  bool dropped = false;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    auto& e = entries_[i];
    if (e.Level == -1 || e.RecordIndex < 0) continue;
    const int now = NumberAfterDeletions(deleted, e.RecordIndex);
    if (now == -1 || now >= dropFrom)
      drop[i] = dropped = true;
    else
      e.RecordIndex = now;
  }
  if (!dropped) return;
  DeleteEntries(drop);
  Changed();
}

namespace {

// Gives each record entry of `selection` its record's place in `list` (-1 where the list lacks
// it) and each group entry -1, and orders the entries as SortByRow then would: those at -1
// first, in their order, then the others in the list's order, read off walks of the list (no
// position looked up, no sort, no memory of an entry a record). False, changing nothing, when a
// record is selected twice or listed twice, or the record entries are of several levels.
bool SortSelectionByListPositions(TcxDataSelection& selection, const int* list, std::size_t size, int recordCount) {
  // One bit a record: selected, and selected and met in the list.
  const std::size_t words = (std::size_t(std::max(recordCount, 0)) + 63) / 64;
  std::vector<uint64_t> selected(words), listed(words);
  auto has = [](const std::vector<uint64_t>& bits, int r) { return (bits[std::size_t(r) >> 6] >> (r & 63) & 1) != 0; };
  auto set = [](std::vector<uint64_t>& bits, int r) { bits[std::size_t(r) >> 6] |= uint64_t(1) << (r & 63); };
  auto inRange = [recordCount](int r) { return r >= 0 && r < recordCount; };
  const int count = selection.Count();
  int level = -1;
  for (int i = 0; i < count; ++i) {
    const auto& e = selection.Entries(i);
    if (e.Level == -1) continue;
    if (level == -1) level = e.Level;
    if (e.Level != level) return false;
    if (!inRange(e.RecordIndex)) continue;
    if (has(selected, e.RecordIndex)) return false;
    set(selected, e.RecordIndex);
  }
  int placed = 0;
  for (std::size_t p = 0; p < size; ++p) {
    int r = list[p];
    if (!inRange(r) || !has(selected, r)) continue;
    if (has(listed, r)) return false;
    set(listed, r);
    ++placed;
  }
  // The entries at -1 (the groups, the records the list lacks) moved to the front in their
  // order; after them the records in the list's order.
  int front = 0;
  for (int i = 0; i < count; ++i) {
    const auto e = selection.Entries(i);
    if (e.Level == -1 || !inRange(e.RecordIndex) || !has(listed, e.RecordIndex))
      selection.Entries(front++) = {e.Level, e.RecordIndex, -1};
  }
  for (std::size_t p = 0; p < size && front < count; ++p) {
    int r = list[p];
    if (inRange(r) && has(listed, r)) selection.Entries(front++) = {level, r, int(p)};
  }
  return true;
}

}  // namespace

// =============================================================================================
// Groups

void TcxDataGroups::AddField(TcxCustomDataField* field) { fields_.push_back(field); }

void TcxDataGroups::Reserve(std::size_t groups) { items_.reserve(groups); }

TcxDataGroupInfo& TcxDataGroups::AddGroup() {
  SettleShifts();
  hidesExpanded_ = -1;
  valuesNone_ = false;
  items_.emplace_back();
  return items_.back();
}

void TcxDataGroups::FinishBuild() {
  SettleShifts();
  lastLevel_.clear();
  lastLevelBegin_.clear();
  lastLevelSearches_ = 0;
  topLevel_.clear();
  int last = LevelCount() - 1;
  for (int i = 0; i < Count(); ++i) {
    if (items_[std::size_t(i)].Level == 0) topLevel_.push_back(i);
    if (items_[std::size_t(i)].Level == last) lastLevel_.push_back(i);
  }
  Renumber();
}

int TcxDataGroups::RowCount() const { return items_.empty() ? 0 : rowCount_; }

void TcxDataGroups::AddRows(int groupIndex, int rows) {
  rowStarts_.clear();
  rowStartReads_ = 0;
  rows_[std::size_t(groupIndex)] += rows;
  rowCount_ += rows;
  for (std::size_t i = std::size_t(groupIndex) + 1; i <= rowTree_.size(); i += i & (~i + 1)) rowTree_[i - 1] += rows;
}

bool TcxDataGroups::RowStartsReady() const {
  if (rowStarts_.size() == rows_.size()) return true;
  if (++rowStartReads_ <= 64 + int(rows_.size() / 16)) return false;
  rowStarts_.resize(rows_.size());
  int sum = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    rowStarts_[i] = sum;
    sum += rows_[i];
  }
  return true;
}

int TcxDataGroups::RowsBefore(int groupIndex) const {
  if (RowStartsReady()) return rowStarts_[std::size_t(groupIndex)];
  int sum = 0;
  for (std::size_t i = std::size_t(groupIndex); i > 0; i &= i - 1) sum += rowTree_[i - 1];
  return sum;
}

int TcxDataGroups::RowOf(int groupIndex) const { return RowsBefore(ShownGroupOfRow(groupIndex)); }

int TcxDataGroups::FindGroupOfRow(int row, int* nearest) const {
  int n = Count();
  if (row < 0 || row >= rowCount_) {
    if (nearest) *nearest = row < 0 ? -1 : n - 1;
    return -1;
  }
  // The last group whose rows before it are at most `row`: it takes the row.
  std::size_t at = 0;
  int before = 0;
  if (RowStartsReady()) {
    at = std::size_t(std::upper_bound(rowStarts_.begin(), rowStarts_.end(), row) - rowStarts_.begin()) - 1;
    before = rowStarts_[at];
  } else {
    for (std::size_t step = std::bit_floor(std::size_t(n)); step > 0; step >>= 1) {
      if (at + step <= std::size_t(n) && before + rowTree_[at + step - 1] <= row) {
        at += step;
        before += rowTree_[at - 1];
      }
    }
  }
  int g = int(at);
  if (nearest) *nearest = g;
  return before == row ? g : -1;
}

int TcxDataGroups::ShownGroupOfRow(int groupIndex) const {
  int shown = groupIndex;
  for (int p = items_[std::size_t(groupIndex)].Parent; p != -1; p = items_[std::size_t(p)].Parent)
    if (!items_[std::size_t(p)].Expanded) shown = p;
  return shown;
}

TcxRowInfo TcxDataGroups::RowInfo(int row) const {
  TcxRowInfo info;
  int nearest = -1;
  int g = FindGroupOfRow(row, &nearest);
  if (g != -1) {
    const auto& gi = items_[std::size_t(g)];
    info.Level = gi.Level;
    info.Expanded = gi.Expanded;
    info.RecordIndex = gi.FirstPos + ShiftOf(g);
    info.GroupIndex = g;
  } else {
    const auto& gi = items_[std::size_t(nearest)];
    info.Level = LevelCount();
    info.RecordIndex = row + gi.BeginIndex + ShiftOf(nearest) - RowsBefore(nearest) - 1;
    info.GroupIndex = nearest;
  }
  return info;
}

int TcxDataGroups::FirstRecordPos(int groupIndex) const {
  return items_[std::size_t(groupIndex)].FirstPos + ShiftOf(groupIndex);
}

int TcxDataGroups::LastRecordPos(int groupIndex) const {
  return items_[std::size_t(groupIndex)].LastPos + ShiftOf(groupIndex);
}

int TcxDataGroups::ShiftOf(int groupIndex) const {
  if (!shifted_) return 0;
  int sum = 0;
  for (std::size_t i = std::size_t(groupIndex) + 1; i > 0; i &= i - 1) sum += shiftTree_[i - 1];
  return sum;
}

void TcxDataGroups::ShiftAfter(int groupIndex) {
  const std::size_t n = items_.size();
  if (shiftTree_.size() != n) {
    SettleShifts();
    shiftTree_.assign(n, 0);
  }
  // The difference at the next group: every group from it on one lower.
  for (std::size_t i = std::size_t(groupIndex) + 2; i <= n; i += i & (~i + 1)) --shiftTree_[i - 1];
  shifted_ = true;
}

void TcxDataGroups::SettleShifts() const {
  if (!shifted_) return;
  shifted_ = false;
  const std::size_t n = items_.size();
  const int last = LevelCount() - 1;
  // The tree back to the differences (each node less the nodes summed into it, from the top),
  // then their running sum written into each group.
  for (std::size_t i = n; i > 0; --i) {
    const std::size_t up = i + (i & (~i + 1));
    if (up <= n) shiftTree_[up - 1] -= shiftTree_[i - 1];
  }
  int shift = 0;
  for (std::size_t i = 0; i < n; ++i) {
    shift += shiftTree_[i];
    shiftTree_[i] = 0;
    TcxDataGroupInfo& g = items_[i];
    const int inner = g.Level == last ? shift : 0;
    g.FirstPos += shift;
    g.LastPos += shift;
    g.BeginIndex += inner;
    g.EndIndex += inner;
  }
}

int TcxDataGroups::LastLevelGroupOfRecordPos(int recordPos) const {
  // Searched through each group's first position; after many searches among those positions
  // side by side, made once (4 bytes a group).
  int g;
  if (shifted_) {
    // With shifts pending: the last group whose first position is at most `recordPos` (the first
    // positions rise in group order, a parent's equal to its first child's), found by halving
    // steps through the shift tree, which adds up each candidate's shift on the way.
    const std::size_t n = items_.size();
    std::size_t at = 0;
    int shift = 0;
    for (std::size_t step = std::bit_floor(n); step > 0; step >>= 1) {
      if (at + step > n) continue;
      const int s = shift + shiftTree_[at + step - 1];
      if (items_[at + step - 1].FirstPos + s <= recordPos) {
        at += step;
        shift = s;
      }
    }
    if (at == 0) return -1;
    g = int(at - 1);
    if (items_[std::size_t(g)].Level == LevelCount() - 1) return recordPos <= items_[std::size_t(g)].EndIndex + shift ? g : -1;
  }
  if (lastLevelBegin_.size() != lastLevel_.size() && ++lastLevelSearches_ > 64) {
    SettleShifts();
    lastLevelBegin_.resize(lastLevel_.size());
    for (std::size_t i = 0; i < lastLevel_.size(); ++i) lastLevelBegin_[i] = items_[std::size_t(lastLevel_[i])].BeginIndex;
  }
  if (lastLevelBegin_.size() == lastLevel_.size()) {
    auto it = std::upper_bound(lastLevelBegin_.begin(), lastLevelBegin_.end(), recordPos);
    if (it == lastLevelBegin_.begin()) return -1;
    g = lastLevel_[std::size_t(it - lastLevelBegin_.begin() - 1)];
  } else {
    auto it = std::upper_bound(lastLevel_.begin(), lastLevel_.end(), recordPos, [this](int p, int group) {
      return p < items_[std::size_t(group)].BeginIndex + ShiftOf(group);
    });
    if (it == lastLevel_.begin()) return -1;
    g = *(it - 1);
  }
  return recordPos <= items_[std::size_t(g)].EndIndex + ShiftOf(g) ? g : -1;
}

int TcxDataGroups::GroupOfRecordPos(int recordPos, int level) const {
  int g = LastLevelGroupOfRecordPos(recordPos);
  while (g != -1 && items_[std::size_t(g)].Level > level) g = items_[std::size_t(g)].Parent;
  return g;
}

int TcxDataGroups::GroupIndexOfRowAtLevel(int row, int level) const {
  int nearest = -1;
  int g = FindGroupOfRow(row, &nearest);
  if (g == -1) g = nearest;
  if (g < 0 || g >= Count()) return -1;
  if (level == -1) return g;
  if (items_[std::size_t(g)].Level < level) {
    for (int i = g + 1; i < Count(); ++i)
      if (items_[std::size_t(i)].Level == level) return i;
    return -1;
  }
  for (int i = g; i >= 0; --i)
    if (items_[std::size_t(i)].Level == level) return i;
  return -1;
}

int TcxDataGroups::ChildCount(int groupIndex) const {
  if (groupIndex == -1) return int(topLevel_.size());
  if (groupIndex < -1 || groupIndex >= Count()) return 0;
  const auto& g = items_[std::size_t(groupIndex)];
  if (g.Level == LevelCount() - 1) return g.EndIndex - g.BeginIndex + 1;
  int n = 0;
  for (int c = g.BeginIndex; c <= g.EndIndex; c = items_[std::size_t(c)].Level == LevelCount() - 1 ? c + 1 : items_[std::size_t(c)].EndIndex + 1)
    ++n;
  return n;
}

int TcxDataGroups::ChildGroupIndex(int groupIndex, int n) const {
  if (groupIndex == -1) return n >= 0 && n < int(topLevel_.size()) ? topLevel_[std::size_t(n)] : -1;
  if (groupIndex < 0 || groupIndex >= Count() || n < 0) return -1;
  const auto& g = items_[std::size_t(groupIndex)];
  if (g.Level == LevelCount() - 1) return -1;
  int i = 0;
  for (int c = g.BeginIndex; c <= g.EndIndex; c = items_[std::size_t(c)].Level == LevelCount() - 1 ? c + 1 : items_[std::size_t(c)].EndIndex + 1)
    if (i++ == n) return c;
  return -1;
}

int TcxDataGroups::ChildRecordPos(int groupIndex, int n) const {
  if (groupIndex < 0 || groupIndex >= Count()) return -1;
  const auto& g = items_[std::size_t(groupIndex)];
  if (g.Level != LevelCount() - 1 || n < 0 || g.BeginIndex + n > g.EndIndex) return -1;
  return g.BeginIndex + ShiftOf(groupIndex) + n;
}

void TcxDataGroups::SetRowExpanded(int row, bool expanded, bool recursive) {
  int g = FindGroupOfRow(row);
  if (g == -1) return;
  auto& gi = items_[std::size_t(g)];
  gi.Expanded = expanded;
  if (recursive && gi.Level < LevelCount() - 1)
    for (int i = g + 1; i < Count() && items_[std::size_t(i)].Level > gi.Level; ++i)
      items_[std::size_t(i)].Expanded = expanded;
  RenumberBelow(g);
}

void TcxDataGroups::SetAllExpanded(bool expanded) {
  for (auto& g : items_) g.Expanded = expanded;
  Renumber();
}

bool TcxDataGroups::ExpandParents(int groupIndex, bool includeSelf) {
  // The outermost group opened holds every group whose rows change.
  int outermost = -1;
  int g = includeSelf ? groupIndex : ParentOf(groupIndex);
  for (; g != -1; g = items_[std::size_t(g)].Parent) {
    if (!items_[std::size_t(g)].Expanded) {
      items_[std::size_t(g)].Expanded = true;
      outermost = g;
    }
  }
  if (outermost != -1) RenumberBelow(outermost);
  return outermost != -1;
}

void TcxDataGroups::ClearSummaryValues() {
  if (valuesNone_) return;
  // Groups with no values (no summary item) have nothing to clear.
  for (TcxDataGroupInfo& g : items_)
    if (!g.SummaryValues.empty()) g.SummaryValues.clear();
  valuesNone_ = true;
}

bool TcxDataGroups::HidesExpandedGroup() const {
  if (hidesExpanded_ == -1) {
    hidesExpanded_ = 0;
    for (const TcxDataGroupInfo& g : items_)
      if (g.Expanded && g.Parent >= 0 && !items_[std::size_t(g.Parent)].Expanded) hidesExpanded_ = 1;
  }
  return hidesExpanded_ == 1;
}

void TcxDataGroups::CollapseHiddenGroups() {
  if (!HidesExpandedGroup()) return;
  // A parent comes before its children: a group collapsed here hides its own in turn.
  for (TcxDataGroupInfo& g : items_)
    if (g.Parent >= 0 && !items_[std::size_t(g.Parent)].Expanded) g.Expanded = false;
  hidesExpanded_ = 0;
}

void TcxDataGroups::RemoveRecordPos(int pos, bool keepExpanded, bool keepValues, int holder) {
  // The innermost group holding the position keeps other records and every group keeps its
  // expansion: every group stays at its index, and in group order (a parent before its children,
  // the groups side by side in their positions) only the holder, its ancestors (one record less)
  // and the groups after the holder (one place earlier, a shift written into them when they are
  // read whole) change; no other group is read.
  const int held = pos >= 0 && keepExpanded && rows_.size() == items_.size() ? holder : -1;
  if (held >= 0 && items_[std::size_t(held)].FirstPos < items_[std::size_t(held)].LastPos && !HidesExpandedGroup()) {
    --items_[std::size_t(held)].EndIndex;
    for (int a = held; a != -1; a = items_[std::size_t(a)].Parent) --items_[std::size_t(a)].LastPos;
    ShiftAfter(held);
    // The positions searched side by side are made again, from the groups settled, if searched
    // often before the next deletion.
    if (!lastLevelBegin_.empty()) {
      lastLevelBegin_.clear();
      lastLevelSearches_ = 0;
    }
    if (!keepValues) ClearSummaryValues();
    // One row less while the holder's records are shown.
    if (rows_[std::size_t(held)] > 0 && items_[std::size_t(held)].Expanded) AddRows(held, -1);
    return;
  }
  // A record the list did not hold (filtered out), every group keeping its expansion: no group
  // and no row changes, only the values go unless kept.
  if (pos < 0 && keepExpanded && rows_.size() == items_.size() && !HidesExpandedGroup()) {
    if (!keepValues) ClearSummaryValues();
    return;
  }
  // Otherwise as a build would cut them: each position after it one lower, a group left empty
  // gone, the expansion as saved and found again.
  SettleShifts();
  const int last = LevelCount() - 1;
  std::size_t emptied = 0;
  if (pos >= 0) {
    for (TcxDataGroupInfo& g : items_) {
      if (g.FirstPos > pos) --g.FirstPos;
      if (g.LastPos >= pos) --g.LastPos;
      if (g.Level == last) {
        if (g.BeginIndex > pos) --g.BeginIndex;
        if (g.EndIndex >= pos) --g.EndIndex;
      }
      emptied += g.FirstPos > g.LastPos;
    }
  }
  if (emptied != 0) {
    // Each group's index among those left; a parent's children stay side by side.
    std::vector<int> before(items_.size() + 1);
    for (std::size_t i = 0; i < items_.size(); ++i)
      before[i + 1] = before[i] + int(items_[i].FirstPos <= items_[i].LastPos);
    std::size_t to = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      TcxDataGroupInfo& g = items_[i];
      if (g.FirstPos > g.LastPos) continue;
      if (g.Parent >= 0) g.Parent = before[std::size_t(g.Parent)];
      if (g.Level != last) {
        g.BeginIndex = before[std::size_t(g.BeginIndex)];
        g.EndIndex = before[std::size_t(g.EndIndex) + 1] - 1;
      }
      if (to != i) items_[to] = std::move(g);
      ++to;
    }
    items_.resize(to);
  }
  // A parent comes before its children.
  for (auto& g : items_) {
    g.Expanded = keepExpanded && g.Expanded && (g.Parent < 0 || items_[std::size_t(g.Parent)].Expanded);
    // No values until the summaries are calculated; the room they had stays for the next.
    if (!keepValues && !g.SummaryValues.empty()) g.SummaryValues.clear();
  }
  FinishBuild();
}

void TcxDataGroups::MoveRecordPos(int from, int group, int to, int leaving, bool opening) {
  // Out at `from` (as RemoveRecordPos), then in at `to`: the target group grows by one (or, one
  // level deep, opens at index `group` with the record alone), and the groups after it (whose
  // first position is at `to` or after) move up. The group the record left empty goes first.
  SettleShifts();
  if (leaving >= 0) items_.erase(items_.begin() + leaving);
  for (auto& g : items_) {
    if (g.FirstPos > from) --g.FirstPos;
    if (g.LastPos >= from) --g.LastPos;
    if (g.BeginIndex > from) --g.BeginIndex;
    if (g.EndIndex >= from) --g.EndIndex;
  }
  for (std::size_t i = 0; i < items_.size(); ++i) {
    TcxDataGroupInfo& g = items_[i];
    if (int(i) == group && !opening) {
      ++g.LastPos;
      ++g.EndIndex;
    } else if (g.FirstPos >= to) {
      ++g.FirstPos;
      ++g.LastPos;
      ++g.BeginIndex;
      ++g.EndIndex;
    }
  }
  if (opening) {
    TcxDataGroupInfo g;
    g.FirstPos = g.LastPos = g.BeginIndex = g.EndIndex = to;
    items_.insert(items_.begin() + group, std::move(g));
  }
  FinishBuild();
}

void TcxDataGroups::Renumber() {
  hidesExpanded_ = -1;
  std::size_t n = items_.size();
  int last = LevelCount() - 1;
  rows_.assign(n, 0);
  rowTree_.assign(n, 0);
  rowStarts_.clear();
  rowStartReads_ = 0;
  // shown[l]: whether the groups of level l are shown (no collapsed group above them).
  std::vector<char> shown(std::size_t(LevelCount() + 1), 1);
  int total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const TcxDataGroupInfo& g = items_[i];
    std::size_t l = std::size_t(g.Level);
    int rows = !shown[l] ? 0 : 1 + (g.Level == last && g.Expanded ? g.EndIndex - g.BeginIndex + 1 : 0);
    shown[l + 1] = shown[l] && g.Expanded;
    rows_[i] = rows;
    total += rows;
    // Each sum passes to the next node that covers it.
    rowTree_[i] += rows;
    std::size_t up = (i + 1) + ((i + 1) & (~(i + 1) + 1));
    if (up <= n) rowTree_[up - 1] += rowTree_[i];
  }
  rowCount_ = total;
}

int TcxDataGroups::LastDescendant(int groupIndex) const {
  int last = LevelCount() - 1, g = groupIndex;
  while (items_[std::size_t(g)].Level != last && items_[std::size_t(g)].EndIndex > g) g = items_[std::size_t(g)].EndIndex;
  return g;
}

void TcxDataGroups::RenumberBelow(int groupIndex) {
  hidesExpanded_ = -1;
  if (rows_.size() != items_.size()) {
    Renumber();
    return;
  }
  int last = LevelCount() - 1, level = items_[std::size_t(groupIndex)].Level;
  std::vector<char> shown(std::size_t(LevelCount() + 1), 0);
  shown[std::size_t(level)] = ShownGroupOfRow(groupIndex) == groupIndex;
  for (int i = groupIndex, end = LastDescendant(groupIndex); i <= end; ++i) {
    const TcxDataGroupInfo& g = items_[std::size_t(i)];
    std::size_t l = std::size_t(g.Level);
    int rows = !shown[l] ? 0 : 1 + (g.Level == last && g.Expanded ? g.EndIndex - g.BeginIndex + 1 : 0);
    shown[l + 1] = shown[l] && g.Expanded;
    if (rows != rows_[std::size_t(i)]) AddRows(i, rows - rows_[std::size_t(i)]);
  }
}

// =============================================================================================
// Pipeline: construction and change requests

TcxCustomDataControllerInfo::TcxCustomDataControllerInfo(TcxCustomDataController* controller)
    : controller_(controller), sortKeys_(MakeOwned<TcxDataSortKeys>()) {
  groupingFields_.OnChanged = [this] { GroupingChanged(); };
  sortingFields_.OnChanged = [this] { SortingChanged(); };
  RecreateSelection();
}

void TcxCustomDataControllerInfo::RecreateSelection() {
  selection_.reset(controller_->CreateDataSelection());
  selection_->OnChanged = [this] { SelectionChanged(); };
}

TcxCustomDataControllerInfo::~TcxCustomDataControllerInfo() = default;

void TcxCustomDataControllerInfo::CheckChanges() {
  // A request made while a run is under way (the data set's cursor moved to the focused row
  // notifies the controller from inside the run) joins that run: its bits are applied and
  // reported with the run's own, instead of a second run that filters, sorts and groups again.
  if (changes_ == 0 || lockCount_ != 0 || inCalculation_) return;
  Recalculate();
  // A handler at the end of the run added or deleted records: the run goes again over the
  // records there are, each change told as it was made. A handler that does it at every run
  // would never let the records settle.
  for (int again = 0; rerun_ && !controller_->IsFreed(); ++again) {
    if (again == 64) {
      rerun_ = false;
      throw EListError("The records were changed at every run of the view's records");
    }
    NoteRecordsChanged();
    Recalculate();
  }
}

void TcxCustomDataControllerInfo::NoteRecordsChanged() {
  changes_ |= dcicRecords;
  // With no record left the summaries read none: they go to nothing even while they are locked
  // (a data set closing), rather than keep the totals of the records that went.
  if (!controller_->IsSummaryLocked() || controller_->GetRecordCount() == 0) changes_ |= dcicSummary;
  if (sortingFields_.Count() > 0) changes_ |= dcicSorting;
  if (groupingFields_.Count() > 0) changes_ |= dcicGrouping;
}

void TcxCustomDataControllerInfo::CheckFocusingRecord() {
  NoteFocusingRecord();
  CheckChanges();
}

void TcxCustomDataControllerInfo::NoteFocusingRecord() {
  changes_ |= dcicFocusedRecord;
  focusingInfo_.Level = -1;
  focusingInfo_.RecordIndex = controller_->GetSyncFocusedRecordIndex();
}

void TcxCustomDataControllerInfo::SummaryChanged(bool layoutOnly) {
  bool bySummary = IsSortingBySummary();
  if (!layoutOnly || bySummary)
    changes_ |= dcicSummary;
  else
    changes_ |= dcicLayout;
  if (bySummary) changes_ |= dcicGrouping;
  CheckChanges();
}

void TcxCustomDataControllerInfo::FocusedRecordChanged(bool markPrevious) {
  changes_ |= dcicFocusedRecordChanged;
  if (markPrevious) prevFocusingInfo_.Changed = true;
  if (markPrevious) controller_->reportedFocus_.PrevNewItemRowFocused = true;
}

void TcxCustomDataControllerInfo::SelectionChanged() {
  changes_ |= dcicSelection;
  TcxSummaryOptions o = controller_->Summary()->Options();
  if (o.Contains(soSelectedRecords) || o.Contains(soMultipleSelectedRecords)) changes_ |= dcicSummary;
}

void TcxCustomDataControllerInfo::SyncGroupingOrders() {
  for (int i = 0; i < groupingFields_.Count(); ++i) {
    TcxCustomDataField* f = groupingFields_.Items(i).Field;
    int s = sortingFields_.Find(f);
    TcxDataSortOrder o = s == -1 ? soAscending : sortingFields_.Items(s).SortOrder;
    if (o == soNone) o = soAscending;
    groupingFields_.SetOrderAt(i, o);
  }
}

void TcxCustomDataControllerInfo::RemoveField(TcxCustomDataField* field) {
  sortingFields_.Remove(field);
  if (groupingFields_.Find(field) != -1) {
    selection_->ResetAll();
    groupingFields_.Remove(field);
  }
  totalSortingFields_.Remove(field);
  SyncGroupingOrders();
  expandingInfos_.DropForField(field);
  if (groups_.Count() > 0) {
    bool used = false;
    for (int i = 0; i < groups_.LevelCount(); ++i) used |= groups_.FieldAt(i) == field;
    if (used) {
      groups_.Clear();
      groupsToken_ = 0;
      ++groupsBuild_;
      changes_ |= dcicGrouping;
    }
  }
  keptGroups_.Clear();
  keptGroupsToken_ = 0;
  CheckChanges();
}

void TcxCustomDataControllerInfo::UpdateField(TcxCustomDataField* field) {
  changes_ |= dcicLayout;
  if (sortingFields_.Find(field) != -1) SortingChanged();
  if (groupingFields_.Find(field) != -1) {
    selection_->ClearRows();
    GroupingChanged();
  }
  expandingInfos_.DropForField(field);
  CheckChanges();
}

void TcxCustomDataControllerInfo::SetSortOrder(TcxCustomDataField* field, TcxDataSortOrder order) {
  sortingFields_.SetFieldOrder(field, order);
  SyncGroupingOrders();
  CheckChanges();
}

void TcxCustomDataControllerInfo::ChangeSortIndex(TcxCustomDataField* field, int index) {
  int cur = sortingFields_.Find(field);
  if (cur == -1) return;
  index = std::clamp(index, 0, sortingFields_.Count() - 1);
  if (index != cur) {
    sortingFields_.Move(cur, index);
    controller_->PostIfEditing();
    controller_->SortingChangedFlag() = true;
  }
  CheckChanges();
}

void TcxCustomDataControllerInfo::ClearSorting(bool keepGroupingFields) {
  int before = sortingFields_.Count();
  if (keepGroupingFields) {
    for (int i = sortingFields_.Count() - 1; i >= 0; --i)
      if (groupingFields_.Find(sortingFields_.Items(i).Field) == -1) sortingFields_.Delete(i);
  } else {
    sortingFields_.Clear();
    SyncGroupingOrders();
  }
  if (sortingFields_.Count() != before) {
    controller_->PostIfEditing();
    controller_->SortingChangedFlag() = true;
  }
  CheckChanges();
}

void TcxCustomDataControllerInfo::ChangeGroupIndex(TcxCustomDataField* field, int groupIndex) {
  int cur = groupingFields_.Find(field);
  if (groupIndex < 0) {
    if (cur != -1) groupingFields_.Delete(cur);
  } else if (cur == -1) {
    groupingFields_.Insert(std::min(groupIndex, groupingFields_.Count()), field, soAscending);
  } else {
    groupingFields_.Move(cur, std::min(groupIndex, groupingFields_.Count() - 1));
  }
  SyncGroupingOrders();
  CheckChanges();
}

bool TcxCustomDataControllerInfo::GroupsAlwaysExpanded() const {
  return controller_->GetOptions().Contains(dcoGroupsAlwaysExpanded);
}

bool TcxCustomDataControllerInfo::IsSummaryOnSelection() const {
  TcxSummaryOptions o = controller_->Summary()->Options();
  return o.Contains(soSelectedRecords) ||
         (o.Contains(soMultipleSelectedRecords) && controller_->CountSelectedRows() > 1);
}

bool TcxCustomDataControllerInfo::IsSortingBySummary() const {
  // Each level's items are the summary's own or a summary group's: none of them ordering, no
  // level's items need finding.
  if (groupingFields_.Count() == 0 || !controller_->Summary()->AnyGroupItemsSorted()) return false;
  TcxSummaryOptions o = controller_->Summary()->Options();
  if (o.Contains(soSelectedRecords) || o.Contains(soMultipleSelectedRecords)) return false;
  for (int l = 0; l < groupingFields_.Count(); ++l) {
    TcxDataSummaryItems* items = controller_->Summary()->GroupSummaryItemsOfLevel(l);
    if (items != nullptr && items->SortedItem() != nullptr) return true;
  }
  return false;
}

// =============================================================================================
// The run

void TcxCustomDataControllerInfo::Recalculate() {
  inCalculation_ = true;
  ++runCount_;
  TcxCustomDataController* c = controller_;
  c->Provider()->SetLoadAllNeeded(groupingFields_.Count() > 0);
  if (c->SortingBySummaryChangedFlag()) changes_ |= dcicSorting | dcicGrouping | dcicSummary;
  // Groups ordered by a summary no longer follow the record order of a plain sort: every
  // re-sort while grouped by summary rebuilds the groups and their values, so that the group
  // list always matches the record list.
  if ((changes_ & dcicSorting) && groupingFields_.Count() > 0 && IsSortingBySummary())
    changes_ |= dcicGrouping | dcicSummary;
  TComponent* owner = c->Owner();
  bool summaryNeeded = (changes_ & dcicSummary) != 0 &&
                       !(owner && (owner->ComponentState().Contains(csReading) ||
                                   owner->ComponentState().Contains(csDestroying)));
  expandingFlag_ = false;
  rerun_ = false;
  if (RunsDeletionInPlace()) {
    // A throw from the run's steps still ends the run; one from that end loses to it.
    try {
      RunDeletionInPlace(summaryNeeded);
    } catch (...) {
      try {
        FinishRun();
      } catch (...) {
      }
      throw;
    }
    FinishRun();
    return;
  }
  Finally finish{[this] { FinishRun(); }};
  // The steps that make the record list, its groups and summaries: records added or deleted
  // meanwhile are refused (InRecordPass).
  auto pass = [this](auto step) {
    ++recordPass_;
    Finally end{[this] { --recordPass_; }};
    step();
  };
  ChooseSaveStates();
  // A deletion applied in place takes its record out of the list and the groups; the filter and
  // the order of the others stay.
  const bool inPlaceEdit = inPlaceEdit_ && live_ && inPlaceRecord_ < int(liveStorage_.size());
  // An insertion whose number the storage's order took: the list holds every other record.
  const bool inPlaceInsert = inPlaceInsertion_ && insertedInLive_ && live_ &&
                             liveStorage_.size() == std::size_t(c->GetRecordCount()) &&
                             liveList_.size() + 1 == liveStorage_.size() && inPlaceRecord_ < int(liveStorage_.size());
  // An edit of a value no filter, sort or grouping reads, in a grouped view: the list and the
  // groups stay; the record's summaries are taken again.
  // A live list holds every record the storage does, none held after it left.
  const bool listWhole = !live_ || (!liveHeld_ && liveStorage_.size() == std::size_t(c->GetRecordCount()));
  const bool inPlaceGroupedEdit = inPlaceGroupedEdit_ && IsGrouped() && listWhole && pendingDeletes_.empty();
  // An edit of the grouping key: the record moves to another group (one it opens, or out of one
  // it empties).
  const bool inPlaceKeyEdit = inPlaceKeyEdit_ && IsGrouped() && listWhole && pendingDeletes_.empty() &&
                              (changes_ & dcicRecords) && PlanKeyMove(inPlaceRecord_);
  const bool inPlace = inPlaceDeletion_ || inPlaceEdit || inPlaceInsert || inPlaceGroupedEdit || inPlaceKeyEdit;
  inPlaceDeletion_ = inPlaceEdit_ = inPlaceInsertion_ = insertedInLive_ = inPlaceGroupedEdit_ = inPlaceKeyEdit_ = false;
  int deletedPos = -1, editedPos = -1;
  if (!(changes_ & (dcicRecords | dcicGrouping | dcicSorting))) c->CountRoad(drRunWithoutRecords);
  // Each step may run handlers (a filter's, a comparison's, a summary's, the owner's) that free
  // the controller: the steps after it are not taken then.
  if (changes_ & dcicRecords) pass([&] {
      if (inPlaceInsert) {
        // An insertion: the record takes the place its values and index give; nothing leaves.
        PlaceInsertedInLive(inPlaceRecord_);
        c->CountRoad(inPlaceRecord_ == c->GetRecordCount() - 1 ? drRecordsAppendedLive : drRecordsInsertedLive);
        ++listBuild_;
        c->Summary()->TakeOutLeaving(false);
        c->Summary()->TakeInArriving(inPlaceRecord_);
      } else if (inPlaceEdit) {
        // An edit: the record leaves its place and takes the one its values give.
        MoveEditedInLive(inPlaceRecord_);
        c->CountRoad(drRecordsEditPlacedLive);
        ++listBuild_;
        c->Summary()->TakeOutLeaving(true);
        c->Summary()->TakeInArriving(inPlaceRecord_);
      } else if (inPlaceKeyEdit) {
        MoveKeyEdited(inPlaceRecord_);
        c->CountRoad(drRecordsKeyMoved);
        c->Summary()->TakeOutLeaving(true);
        c->Summary()->TakeInArriving(inPlaceRecord_);
      } else if (inPlaceGroupedEdit) {
        // A record the list does not hold (filtered out) changes no value.
        editedPos = RecordListIndexOf(inPlaceRecord_);
        c->CountRoad(drRecordsKeptForEdit);
        if (controller_->Filter()->IsFiltering() && ListSize() < controller_->GetRecordCount()) RecordsFilteredOut();
        c->Summary()->TakeOutLeaving(editedPos >= 0);
        if (editedPos >= 0) c->Summary()->TakeInArriving(inPlaceRecord_);
      } else if (inPlace && live_) {
        // Taken out of the live list already (ShiftRecordIndexes), or held there until now.
        deletedPos = livePos_;
        c->CountRoad(drRecordsDeletedLive);
        if (liveHeld_ && livePos_ >= 0) liveList_.Erase(std::size_t(livePos_));
        liveHeld_ = false;
        ForgetPositions();
        ++listBuild_;
        if (controller_->Filter()->IsFiltering() && ListSize() < controller_->GetRecordCount()) RecordsFilteredOut();
        c->Summary()->TakeOutLeaving(deletedPos >= 0);
      } else if (inPlace) {
        deletedPos = RemoveDeletedFromList();
        c->CountRoad(drRecordsDeletedFlat);
        c->Summary()->TakeOutLeaving(deletedPos >= 0);
      } else {
        c->CountRoad(drRecordsLoaded);
        LoadRecordList();
      }
    });
  if (c->IsFreed()) return;
  if (summaryNeeded && !IsSummaryOnSelection()) pass([c] { c->Summary()->StartCalculation(); });
  if (c->IsFreed()) return;
  if ((changes_ & (dcicGrouping | dcicSorting)) && !inPlace) pass([this] { SortRecords(); });
  if (c->IsFreed()) return;
  if (changes_ & dcicGrouping) {
    c->NotifyGroupingChanging();
    if (c->IsFreed()) return;
    pass([&] {
      if (inPlaceKeyEdit) {
        groups_.MoveRecordPos(keyMoveFrom_, keyMoveGroup_, keyMoveTo_, keyMoveLeaving_, keyMoveOpening_);
        // A group gone or opened: the running values kept of each group follow its index.
        if (keyMoveLeaving_ >= 0 || keyMoveOpening_)
          c->Summary()->MoveChainGroups(keyMoveLeaving_, keyMoveOpening_ ? keyMoveGroup_ : -1);
      }
      c->CountRoad(inPlaceKeyEdit       ? drGroupsKeyMoved
                   : inPlaceGroupedEdit ? drGroupsKept
                   : inPlace            ? drGroupsRecordRemoved
                                        : drGroupsBuilt);
      if (inPlaceGroupedEdit || inPlaceKeyEdit)
        KeepGroupsOfEdit();
      else if (inPlace)
        RemoveFromGroups(deletedPos, summaryNeeded);
      else
        BuildGroups();
    });
    if (c->IsFreed()) return;
  }
  if (changes_ & (dcicGrouping | dcicSorting)) FocusTopRowAfterSorting();
  RestoreViewState();
  if (c->IsFreed()) return;
  if (summaryNeeded) {
    pass([&] {
      if (IsSummaryOnSelection()) c->Summary()->CalculateFooter();
      if (c->IsFreed()) return;
      const int group = inPlaceKeyEdit                    ? keyMoveGroup_
                        : inPlaceGroupedEdit && editedPos >= 0 ? groups_.LastLevelGroupOfRecordPos(editedPos)
                                                             : -1;
      if (!(inPlaceGroupedEdit || inPlaceKeyEdit) ||
          !c->Summary()->RecalculateGroupChain(group, inPlaceKeyEdit ? keyMoveOldGroup_ : -1,
                                               inPlaceKeyEdit && keyMoveLeaving_ >= 0))
        c->Summary()->CalculateGroups();
      else
        c->CountRoad(drGroupSummariesOfChain);
    });
    if (c->IsFreed()) return;
    c->Summary()->DoAfterSummary();
  }
  // A handler added or deleted records after the record pass: the run goes again (CheckChanges).
  if (c->IsFreed() || rerun_) return;
  if ((summaryNeeded || (changes_ & (dcicGrouping | dcicSorting))) && IsSortingBySummary()) {
    // Reorders the groups of each level by the sorted summary item.
    SortGroupsBySummary();
    RestoreViewState();
  }
}

void TcxCustomDataControllerInfo::FinishRun() {
  recordPass_ = 0;
  keepExpansion_ = false;
  ClearExpandingState();
  if (expandingFlag_) UpdateSelectionRows();
  if (changes_ & (dcicSorting | dcicExpanding)) controller_->UpdatePrevSelectionInfo();
  if (fastFieldCount_ != 0) UnprepareSortFields();
  sortKeys_->EndRun();
  groupOfRun_.clear();
  carriedSummaries_.clear();
  fastFieldCount_ = 0;
  inCalculation_ = false;
  // The run's changes, told as the controller's.
  const Word ch = changes_;
  changes_ = 0;
  TcxCustomDataController* c = controller_;
  TcxDataControllerChanges out;
  if (ch & (dcicLayout | dcicSorting)) out += dccLayout;
  if (ch & (dcicRecords | dcicGrouping | dcicExpanding)) out += dccData;
  if (ch & (dcicFocus | dcicFocusedRecord | dcicFocusedRecordChanged)) out += dccFocus;
  if (ch & dcicSelection) out += dccSelection;
  if (ch & dcicSummary) out += dccExpanding;
  if (c->GroupingChangedFlag()) out += dccGrouping;
  if (c->SortingChangedFlag()) out += dccSorting;
  c->GroupingChangedFlag() = false;
  c->SortingChangedFlag() = false;
  c->StorageLoadedFlag() = false;
  c->FilterChangedFlag() = false;
  c->SortingBySummaryChangedFlag() = false;
  c->Change(out);
}

bool TcxCustomDataControllerInfo::RunsDeletionInPlace() const {
  // Ungrouped, nothing saved from before, the selection empty or live: the group states the
  // whole run saves and restores name nothing, and no sort, filter or group is made again.
  return inPlaceDeletion_ && live_ && !liveHeld_ && !inPlaceEdit_ && !inPlaceInsertion_ && !inPlaceGroupedEdit_ &&
         !inPlaceKeyEdit_ && (changes_ & dcicRecords) && !(changes_ & dcicGrouping) && groupingFields_.Count() == 0 &&
         groups_.LevelCount() == 0 && !IsGrouped() && expandingInfos_.IsEmpty() && !keepExpansion_ &&
         !controller_->SortingBySummaryChangedFlag() && (selection_->IsLive() || selection_->Count() == 0);
}

void TcxCustomDataControllerInfo::RunDeletionInPlace(bool summaryNeeded) {
  TcxCustomDataController* c = controller_;
  inPlaceDeletion_ = inPlaceEdit_ = inPlaceInsertion_ = insertedInLive_ = inPlaceGroupedEdit_ = inPlaceKeyEdit_ = false;
  // The states the whole run saves (ChooseSaveStates): ungrouped, they name no group.
  const Byte states = Byte((c->GetOptions().Contains(dcoSaveExpanding) ? esExpanded : 0) |
                           (selection_->Count() > 0 ? esSelected : 0));
  // The record left the live list already (ShiftRecordIndexes).
  const int deletedPos = livePos_;
  ++recordPass_;
  c->CountRoad(drRecordsDeletedLive);
  ++listBuild_;
  // What a filter pass that left records out does after it: the selection is live or empty, and
  // the places found in the list since the deletion (ShiftRecordIndexes) still hold.
  if (c->Filter()->IsFiltering() && ListSize() < c->GetRecordCount()) PassFocusCheckAfterFilter();
  c->Summary()->TakeOutLeaving(deletedPos >= 0);
  if (c->IsFreed()) return;
  // A summary over the selected rows is asked of the options first: most have neither.
  auto onSelection = [this, c] {
    const TcxSummaryOptions o = c->Summary()->Options();
    return (o.Contains(soSelectedRecords) || o.Contains(soMultipleSelectedRecords)) && IsSummaryOnSelection();
  };
  if (summaryNeeded && !onSelection()) c->Summary()->StartCalculation();
  --recordPass_;
  if (c->IsFreed()) return;
  if (changes_ & dcicSorting) FocusTopRowAfterSorting();
  if (states != 0) {
    // A live selection (or none) keeps its entries at their rows: only an anchor no longer
    // selected is let go. One the run settled is checked as the whole run checks it.
    if (selection_->IsLive() || (selection_->Count() == 0 && !(states & esSelected))) {
      DropUnselectedAnchor();
    } else {
      expandingInfos_.SetSaveStates(states);
      RestoreExpandingState();
    }
  }
  RestoreFocus();
  c->CheckBookmarkValid(-1);
  if (c->IsFreed() || !summaryNeeded) return;
  ++recordPass_;
  if (onSelection()) c->Summary()->CalculateFooter();
  --recordPass_;
  if (c->IsFreed()) return;
  c->Summary()->DoAfterSummary();
}

void TcxCustomDataControllerInfo::ChooseSaveStates() {
  Byte states = 0;
  if (controller_->GetOptions().Contains(dcoSaveExpanding) && (changes_ & (dcicRecords | dcicGrouping)))
    states |= esExpanded;
  if (selection_->Count() > 0 && (changes_ & (dcicRecords | dcicGrouping | dcicSorting | dcicExpanding)))
    states |= esSelected;
  // A deletion applied in place keeps its groups: their expansion stays with them (a pass over
  // the groups) instead of being saved group by group and found again by the records' values.
  keepExpansion_ = inPlaceDeletion_ && states == esExpanded && IsGrouped();
  SaveExpandingState(states);
}

bool TcxCustomDataControllerInfo::IsPlainList(int n) const {
  if (live_) Settle();
  if (!pendingDeletes_.empty())
    return plainBeforeDeletes_ && recordList_.size() == std::size_t(n) + pendingDeletes_.size();
  return listInOrder_ && recordList_.size() == std::size_t(n) &&
         (n == 0 || (recordList_.front() == 0 && recordList_.back() == n - 1));
}

void TcxCustomDataControllerInfo::LoadRecordList() {
  int n = controller_->GetRecordCount();
  // Records deleted one by one outside an update reload the list at each: a list that holds
  // every record in order already is the new one once its tail goes, which keeps n deletions
  // from writing the whole list n times.
  const bool plain = IsPlainList(n);
  ++listBuild_;
  pendingDeletes_.clear();  // the list is made anew from the records there are
  ForgetPositions();
  // No record left (the data set closed, the source unbound): what the records took goes now. A
  // list that never held one has nothing to give back.
  if (n == 0 && Records().capacity() != 0) ReleaseRecordArrays();
  listInOrder_ = true;  // every record, or those a filter keeps, in index order
  // A filter of criteria alone takes the records by number and builds the list itself.
  if (FilterRecordNumbers(n)) return;
  TcxRecordIndexList& list = Records();
  list.resize(std::size_t(n));
  if (!plain) std::iota(list.begin(), list.end(), 0);
  FilterRecords();
}

void TcxCustomDataControllerInfo::ReleaseRecordArrays() {
  // The data set's own memory went just before (closed, or unbound): one trim after all of it.
  TcxHeapTrimScope trimOnce;
  pendingDeletes_.clear();
  if (live_) {
    selection_->Settle();
    live_ = liveHeld_ = liveKeysMade_ = false;
    liveList_ = TRankedList();
    liveStorage_ = TRankedList();
  }
  std::vector<int64_t>().swap(liveKeys_);
  TcxRecordIndexList().swap(recordList_);
  TcxRecordIndexList().swap(filterKept_);
  TcxRecordIndexList().swap(positions_);
  scannedRecord_ = scannedPosition_ = -1;
  sortKeys_->Release();
  // No record, no group: the groups of this run are built empty (or not at all, ungrouped).
  groups_ = TcxDataGroups();
  keptGroups_ = TcxDataGroups();
  groupsToken_ = keptGroupsToken_ = 0;
  ++groupsBuild_;
  std::vector<int>().swap(groupOfRun_);
  decltype(carriedSummaries_)().swap(carriedSummaries_);
  controller_->Summary()->ReleaseKeptGroups();
  // The blocks kept for reuse go too: no array of these records is asked for again.
  cxReleaseKeptLargeBlocks();
}

bool TcxCustomDataControllerInfo::FilterRecordNumbers(int n) {
  TcxCustomDataController* c = controller_;
  if (c->IsIncrementalFiltering() || !c->Filter()->IsFiltering() || (!c->IsGridMode() && c->HasFilterRecordHandler()))
    return false;
  int editing = c->Provider()->EditingRecordIndex();
  sortKeys_->BeginTests();
  Finally endPass{[this, c] {
    c->Filter()->EndRecordPass();
    sortKeys_->EndTests();
  }};
  c->Filter()->BeginRecordPass();
  // The kept records are written over the record list, which no test reads: its memory is in
  // use already, so even a first filter touches no new pages. A pass that fails leaves every
  // record in the list.
  Records().resize(std::size_t(std::max(n, 0)));
  int* kept = Records().data();
  std::size_t count = 0;
  try {
    // Tested over runs of records; the record being edited is kept without a test.
    constexpr int kRun = 4096;
    int numbers[kRun];
    bool matching[kRun];
    for (int from = 0; from < n;) {
      int to = std::min(n, from + kRun);
      int stop = editing >= from && editing < to ? editing : to;
      for (int r = from; r < stop; ++r) numbers[r - from] = r;
      c->Filter()->AreSatisfiedByRecords(numbers, stop - from, matching);
      count = KeepMatching(from, matching, stop - from, kept, count);
      if (stop < to) kept[count++] = stop++;
      from = stop;
    }
  } catch (...) {
    std::iota(Records().begin(), Records().end(), 0);
    throw;
  }
  Records().resize(count);
  if (int(count) < n) RecordsFilteredOut();
  return true;
}

std::size_t TcxCustomDataControllerInfo::KeepMatching(int first, const bool* matching, int count, int* kept,
                                                      std::size_t at) {
  int i = 0;
  // Runs of eight records that the filter drops are skipped at once; in the others each record
  // is written and counted only when it matches, without a branch (the place written is never
  // past the record's own, so the list holds it).
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, matching + i, 8);
    if (word == 0) continue;
    for (int j = i; j < i + 8; ++j) {
      kept[at] = first + j;
      at += matching[j];
    }
  }
  for (; i < count; ++i) {
    kept[at] = first + i;
    at += matching[i];
  }
  return at;
}

void TcxCustomDataControllerInfo::FilterRecords() {
  TcxCustomDataController* c = controller_;
  bool incremental = c->IsIncrementalFiltering();
  bool criteria = c->Filter()->IsFiltering();
  // A controller freed while in use (a data event reached it after a handler freed it) asks its
  // filter handler nothing.
  bool handler = !c->IsGridMode() && c->HasFilterRecordHandler() && !c->IsFreed();
  if (!incremental && !criteria && !handler) return;
  int editing = c->Provider()->EditingRecordIndex();
  sortKeys_->BeginTests();
  Finally endPass{[this, c] {
    c->Filter()->EndRecordPass();
    sortKeys_->EndTests();
  }};
  if (criteria) c->Filter()->BeginRecordPass();
  TcxRecordIndexList& kept = filterKept_;
  kept.clear();
  kept.reserve(Records().size());
  for (int r : Records()) {
    bool keep = r == editing || !((handler && !c->DoFilterRecord(r)) ||
                                  (incremental && !c->MatchesIncrementalFilter(r)) ||
                                  (criteria && !c->Filter()->IsRecordMatching(r)));
    if (keep) kept.push_back(r);
    // A filter handler that freed the controller ends the pass: the freed one asks no more.
    if (handler && c->IsFreed()) return;
  }
  if (kept.size() == Records().size()) return;
  // The list left behind keeps its room for the next filter change.
  Records().swap(kept);
  RecordsFilteredOut();
}

void TcxCustomDataControllerInfo::RecordsFilteredOut() {
  ForgetPositions();
  // A live selection holds only records of the list (a deletion takes its record out of both).
  int count = selection_->IsLive() ? 0 : selection_->Count();
  if (count != 0) {
    ExpectPositions(count);
    std::vector<bool> drop(std::size_t(count), false);
    bool dropped = false;
    for (int i = 0; i < count; ++i) {
      const auto& e = selection_->Entries(i);
      if (e.Level != -1 && RecordListIndexOf(e.RecordIndex) == -1) drop[std::size_t(i)] = dropped = true;
    }
    if (dropped) selection_->DeleteEntries(drop);
  }
  PassFocusCheckAfterFilter();
}

void TcxCustomDataControllerInfo::PassFocusCheckAfterFilter() {
  TcxCustomDataController* c = controller_;
  if (c->FocusCheckAfterFilter()) {
    c->SetFocusCheckAfterFilter(false);
    c->FilterChangedFlag() = true;
  }
}

void TcxCustomDataControllerInfo::RebuildPositions() {
  int n = controller_->GetRecordCount();
  // Unset at first (see TcxLargeAllocator): a list of every record writes each entry once.
  positions_.resize(std::size_t(std::max(n, 0)));
  const TcxRecordIndexList& list = Records();
  if (list.size() != positions_.size()) std::fill(positions_.begin(), positions_.end(), -1);
  for (std::size_t p = 0; p < list.size(); ++p) {
    int r = list[p];
    if (r >= 0 && r < n) positions_[std::size_t(r)] = int(p);
  }
  positionsValid_ = true;
}

// Searches for positions (about 20 cache misses each at a million records) cost more than the
// table (a pass over the list) once there are this many of them for a list of `n` records.
static int SearchesBeforeTable(int n) { return 64 + n / 256; }

void TcxCustomDataControllerInfo::ExpectPositions(int count) {
  int n = controller_->GetRecordCount();
  if ((positionsValid_ && int(positions_.size()) == n) || (listInOrder_ && int(Records().size()) == n)) return;
  if (count >= SearchesBeforeTable(n)) RebuildPositions();
}

int TcxCustomDataControllerInfo::RecordListIndexOf(int record) const {
  auto* self = const_cast<TcxCustomDataControllerInfo*>(this);
  int n = controller_->GetRecordCount();
  if (!positionsValid_ || int(positions_.size()) != n) {
    if (record < 0 || record >= n) return -1;
    // A list in index order (unsorted, filtered or not) is searched (a list of every record
    // holds each at its own index); others get the table. A list sorted by typed keys, its
    // values as they were, is searched by the record's keys: a record not met there (filtered
    // out) is looked for as below. Searches take a record's position until so many were asked
    // for that the table costs less.
    if (live_) {
      if (std::size_t(record) >= liveStorage_.size()) return -1;
      if (record == liveFoundRecord_) return liveFoundPos_;
      const std::size_t p = liveList_.PlaceOf(LiveNumberOf(record));
      self->liveFoundRecord_ = record;
      self->liveFoundPos_ = p == TRankedList::npos ? -1 : int(p);
      return liveFoundPos_;
    }
    if (listInOrder_ && int(Records().size()) == n) return record;
    bool keyed = keyedList_ && keyedListStamp_ == controller_->Storage()->ChangeStamp();
    bool searched = listInOrder_ || keyed;
    if (searched && self->positionSearches_++ < SearchesBeforeTable(n)) {
      if (listInOrder_) {
        auto it = std::lower_bound(Records().begin(), Records().end(), record);
        return it != Records().end() && *it == record ? int(it - Records().begin()) : -1;
      }
      int p = sortKeys_->PositionOf(Records(), record);
      if (p != -1) return p;
    } else if (searched) {
      self->RebuildPositions();
      return positions_[std::size_t(record)];
    }
    // Lookups of one record after a change (the focused one's, after a sort) read the list
    // instead, once: the table costs a pass over the list too, and 4 bytes a record of memory.
    if (!positionsScanned_) {
      auto it = std::find(Records().begin(), Records().end(), record);
      self->positionsScanned_ = true;
      self->scannedRecord_ = record;
      self->scannedPosition_ = it != Records().end() ? int(it - Records().begin()) : -1;
    }
    if (record == scannedRecord_) return scannedPosition_;
    self->RebuildPositions();
  }
  if (record < 0 || record >= int(positions_.size())) return -1;
  return positions_[std::size_t(record)];
}

void TcxCustomDataControllerInfo::PrepareSortFields() {
  for (int i = 0; i < totalSortingFields_.Count(); ++i) {
    TcxCustomDataField* f = totalSortingFields_.Items(i).Field;
    int mark = -1;
    if (controller_->UseControllerCompare(f)) mark = controller_->IsSortByDisplayText(f) ? 2 : 1;
    f->SetCompareMark(mark);
  }
}

void TcxCustomDataControllerInfo::UnprepareSortFields() {
  for (int i = 0; i < totalSortingFields_.Count(); ++i) totalSortingFields_.Items(i).Field->SetCompareMark(0);
}

bool TcxCustomDataControllerInfo::BuildFastKeys() {
  // Typed keys are used when every field compares its raw stored values, nothing decides
  // per record pair (no compare handler, no edited record held between neighbours) and the
  // values live in the controller's own storage, in its record buffers (not borrowed).
  TcxCustomDataController* c = controller_;
  fastFieldCount_ = 0;
  if (c->IsProviderMode() || c->HasCompareHandler() || c->Provider()->HasNeighbour()) return false;
  int nf = totalSortingFields_.Count();
  if (nf == 0) return false;
  std::vector<TcxDataSortKeys::Field> fields;
  for (int i = 0; i < nf; ++i) {
    const auto& e = totalSortingFields_.Items(i);
    TcxValueDef* def = e.Field->ValueDef();
    if (e.Field->CompareMark() != -1 || def == nullptr || !TcxDataSortKeys::CanKey(def->ValueType())) return false;
    fields.push_back({def, e.SortOrder == soDescending});
  }
  if (c->GetRecordCount() != c->Storage()->RecordsCount() || c->Storage()->IsBorrowed() ||
      !sortKeys_->Prepare(c->Storage(), fields))
    return false;
  fastFieldCount_ = nf;
  return true;
}

int TcxCustomDataControllerInfo::CompareFastKeys(int a, int b, int entryFrom, int entryTo) const {
  for (int f = entryFrom; f < entryTo; ++f) {
    int r = sortKeys_->Compare(a, b, f);
    if (r != 0) return r;
  }
  return 0;
}

void TcxCustomDataControllerInfo::SortFast() {
  // A record's position is searched for by its keys while the list and the values stay.
  sortKeys_->Sort(Records(), groupingFields_.Count());
  keyedList_ = true;
  keyedListStamp_ = controller_->Storage()->ChangeStamp();
}

void TcxCustomDataControllerInfo::SortRecords() {
  keyedList_ = false;
  totalSortingFields_.Clear();
  totalSortingFields_.Merge(groupingFields_);
  totalSortingFields_.Merge(sortingFields_);
  TcxCustomDataController* c = controller_;
  if (c->IsGridMode() || Records().empty()) return;
  PrepareSortFields();
  Finally unmark{[this] {
    if (fastFieldCount_ == 0) UnprepareSortFields();
  }};
  if (c->IsProviderMode() && c->Provider()->IsCustomSorting()) {
    listInOrder_ = false;
    c->Provider()->NotifyDataSource();
    return;
  }
  positionsValid_ = positionsScanned_ = false;
  positionSearches_ = 0;
  listInOrder_ = false;
  orderKeptByDeletion_ = true;
  if (totalSortingFields_.Count() == 0) {
    listInOrder_ = cxSortRecordIndexes(Records(), c->GetRecordCount());
    if (!listInOrder_) std::sort(Records().begin(), Records().end());
  } else if (BuildFastKeys()) {
    SortFast();
  } else {
    // A comparison may not order every pair alike: sorting the records left again may not give
    // them in the order they had.
    orderKeptByDeletion_ = false;
    GuardedQuickSort(Records().data(), int(Records().size()), [this](int a, int b) { return SortCompare(a, b); });
  }
}

int TcxCustomDataControllerInfo::SortCompare(int a, int b) {
  if (a == b) return 0;
  TcxCustomDataProvider* p = controller_->Provider();
  if (p->HasNeighbour()) {
    int e = p->EditingRecordIndex();
    int prev = p->PrevNeighbourRecord();
    int next = p->NextNeighbourRecord();
    if (a == e) {
      if (prev != cxNullEditingRecordIndex) return 1;
      if (b == next) return -1;
      a = next;
    } else if (b == e) {
      if (prev != cxNullEditingRecordIndex) return -1;
      if (a == next) return 1;
      b = next;
    }
    if (a == b) return a == next ? 1 : -1;  // unreachable guard
  }
  for (int i = 0; i < totalSortingFields_.Count(); ++i) {
    int r = controller_->CompareWithSortOrder(a, b, false, totalSortingFields_.Items(i));
    if (r != 0) return r;
  }
  return controller_->CompareEqual(a, b);
}

int TcxCustomDataControllerInfo::CompareGroupValues(int a, int b, int level) {
  if (a == b) return 0;
  TcxCustomDataProvider* p = controller_->Provider();
  int e = p->EditingRecordIndex();
  if (p->SavedRecordIndex() != 0 && e != cxNullEditingRecordIndex) {
    if (a == e)
      a = p->SavedRecordIndex();
    else if (b == e)
      b = p->SavedRecordIndex();
  } else if (p->HasNeighbour()) {
    int prev = p->PrevNeighbourRecord();
    int next = p->NextNeighbourRecord();
    if (a == e) {
      if (prev != cxNullEditingRecordIndex) return 0;
      if (b == next) return 0;
      a = next;
    } else if (b == e) {
      if (prev != cxNullEditingRecordIndex) return 0;
      if (a == next) return 0;
      b = next;
    }
  }
  if (fastFieldCount_ > level && a >= 0 && b >= 0) return CompareFastKeys(a, b, level, level + 1);
  return controller_->CompareWithSortOrder(a, b, true, totalSortingFields_.Items(level));
}

void TcxCustomDataControllerInfo::BuildGroups() {
  // Groups cut from the runs of a kept order are kept aside (with their summaries) until the
  // next build: the same runs give the same groups again.
  if (groupsToken_ != 0) {
    keptGroups_ = std::move(groups_);
    keptGroupsToken_ = groupsToken_;
  }
  groupsToken_ = 0;
  ++groupsBuild_;
  carriedSummaries_.clear();
  groupOfRun_.clear();
  groups_.Clear();
  for (int i = 0; i < groupingFields_.Count(); ++i) groups_.AddField(groupingFields_.Items(i).Field);
  int n = int(Records().size());
  int levels = groups_.LevelCount();
  if (n == 0 || levels == 0) {
    groups_.Clear();
    return;
  }
  // After a typed sort the leading levels come as runs of equal keys: their groups break only
  // where a run starts, and the levels below them are compared inside each run.
  TcxCustomDataProvider* prov = controller_->Provider();
  bool byRuns = fastFieldCount_ > 0 && sortKeys_->SortedCount() == Records().size() && !prov->HasNeighbour() &&
                prov->SavedRecordIndex() == 0;
  int runLevels = byRuns ? std::min(sortKeys_->RunLevels(), levels) : 0;
  uint64_t serial = sortKeys_->OrderSerial();
  uint64_t token = serial != 0 && runLevels == levels && levels < 64 ? serial * 64 + uint64_t(levels) : 0;
  if (token != 0 && token == keptGroupsToken_ && ReuseKeptGroups()) {
    groupsToken_ = token;
    return;
  }
  keptGroups_.Clear();
  keptGroupsToken_ = 0;
  // The total sorting list starts with the grouping fields: level i compares entry i.
  if (totalSortingFields_.Count() < levels) {
    totalSortingFields_.Clear();
    totalSortingFields_.Merge(groupingFields_);
    totalSortingFields_.Merge(sortingFields_);
  }
  bool marked = fastFieldCount_ == 0;
  if (marked) PrepareSortFields();
  Finally unmark{[this, marked] {
    if (marked) UnprepareSortFields();
  }};
  const TcxRecordIndexList& list = Records();  // the grouping deletes nothing: read once
  std::vector<int> open(static_cast<std::size_t>(levels), -1);
  std::vector<int> firstRecord(static_cast<std::size_t>(levels), -1);
  auto openGroup = [&](int level, int pos, int parent) {
    TcxDataGroupInfo& g = groups_.AddGroup();
    int idx = groups_.Count() - 1;
    g.Expanded = false;
    g.Level = level;
    g.Parent = parent;
    g.FirstPos = pos;
    g.BeginIndex = level == levels - 1 ? pos : idx + 1;
    open[std::size_t(level)] = idx;
    firstRecord[std::size_t(level)] = list[std::size_t(pos)];
  };
  auto closeGroup = [&](int level, int pos) {
    TcxDataGroupInfo& g = groups_.Items(open[std::size_t(level)]);
    g.EndIndex = level == levels - 1 ? pos - 1 : groups_.Count() - 1;
    g.LastPos = pos - 1;
  };
  for (int l = 0; l < levels; ++l) openGroup(l, 0, l == 0 ? -1 : open[std::size_t(l - 1)]);
  auto breakAt = [&](int p, int level) {
    for (int j = levels - 1; j >= level; --j) closeGroup(j, p);
    for (int j = level; j < levels; ++j) openGroup(j, p, j == 0 ? -1 : open[std::size_t(j - 1)]);
  };
  std::size_t runs = runLevels > 0 ? sortKeys_->RunCount() : 0;
  // When the runs cut every level, each run is one innermost group.
  bool runGroups = runLevels == levels;
  if (runGroups) {
    groups_.Reserve(runs + runs / 4 + std::size_t(levels));
    groupOfRun_.reserve(runs);
    groupOfRun_.push_back(open[std::size_t(levels - 1)]);
  }
  std::size_t nextRun = 1;
  for (int p = 1; p < n;) {
    int runEnd = nextRun < runs ? sortKeys_->RunBegin(nextRun) : n;
    if (runGroups) {
      p = runEnd;
    } else {
      for (; p < runEnd; ++p) {
        int r = list[std::size_t(p)];
        for (int i = runLevels; i < levels; ++i) {
          if (CompareGroupValues(r, firstRecord[std::size_t(i)], i) == 0) continue;
          breakAt(p, i);
          break;
        }
      }
    }
    if (p >= n) break;
    breakAt(p, sortKeys_->RunBreakLevel(nextRun++));
    if (runGroups) groupOfRun_.push_back(open[std::size_t(levels - 1)]);
    ++p;
  }
  for (int j = levels - 1; j >= 0; --j) closeGroup(j, n);
  groups_.FinishBuild();
  groupsToken_ = token;
}

bool TcxCustomDataControllerInfo::ReuseKeptGroups() {
  if (keptGroups_.LevelCount() != groups_.LevelCount()) return false;
  for (int l = 0; l < groups_.LevelCount(); ++l)
    if (keptGroups_.FieldAt(l) != groups_.FieldAt(l)) return false;
  groups_ = std::move(keptGroups_);
  keptGroups_.Clear();
  keptGroupsToken_ = 0;
  // As built: every group collapsed, no summary values yet (those kept are carried to the
  // summary, which takes them while they hold).
  int last = groups_.LevelCount() - 1;
  carriedSummaries_.resize(std::size_t(groups_.Count()));
  for (int g = 0; g < groups_.Count(); ++g) {
    TcxDataGroupInfo& gi = groups_.Items(g);
    gi.Expanded = false;
    carriedSummaries_[std::size_t(g)] = std::move(gi.SummaryValues);
    gi.SummaryValues.clear();
    if (gi.Level == last) groupOfRun_.push_back(g);
  }
  groups_.Renumber();
  return true;
}

bool TcxCustomDataControllerInfo::KeptGroupRuns(TcxRecordRuns& runs, std::vector<uint32_t>& merged,
                                                std::vector<int>& groupOfRun) const {
  // The token names the kept order and the levels its runs were cut into (see BuildGroups);
  // each run is one innermost group, in the order of the groups.
  if (groupsToken_ == 0) return false;
  runs = sortKeys_->KeptRecordRuns(groupsToken_ / 64, int(groupsToken_ % 64), merged);
  if (runs.Count == 0) return false;
  int last = groups_.LevelCount() - 1;
  groupOfRun.clear();
  for (int g = 0; g < groups_.Count(); ++g)
    if (groups_.Items(g).Level == last) groupOfRun.push_back(g);
  return groupOfRun.size() == runs.RunCount;
}

bool TcxCustomDataControllerInfo::TakeCarriedSummaries() {
  if (carriedSummaries_.size() != std::size_t(groups_.Count()) || groups_.Count() == 0) return false;
  for (int g = 0; g < groups_.Count(); ++g)
    groups_.Items(g).SummaryValues = std::move(carriedSummaries_[std::size_t(g)]);
  carriedSummaries_.clear();
  return true;
}

// =============================================================================================
// Rows

int TcxCustomDataControllerInfo::RowCount() const {
  return IsGrouped() ? groups_.RowCount() : ListSize();
}

void TcxCustomDataControllerInfo::CheckRowIndex(int row) const {
  if (row < 0 || row >= RowCount()) cxDataControllerError(cxSDataRowIndexError);
}

TcxRowInfo TcxCustomDataControllerInfo::RowInfo(int row) const {
  CheckRowIndex(row);
  if (!IsGrouped()) {
    TcxRowInfo info;
    info.RecordIndex = RecordAt(row);
    return info;
  }
  TcxRowInfo info = groups_.RowInfo(row);
  // Between the record list made again and the groups cut from it (the owner told of the grouping
  // change about to be made), a group may name a place the list no longer has: no record.
  info.RecordIndex = info.RecordIndex < ListSize() ? RecordAt(info.RecordIndex) : -1;
  return info;
}

int TcxCustomDataControllerInfo::DataRowOfRecordPos(int group, int pos, bool expand) {
  if (!expand) {
    if (!groups_.IsShownInOwnRow(group) || !groups_.IsExpanded(group)) return -1;
  } else if (groups_.ExpandParents(group, true)) {
    ExpandingChanged();
  }
  return groups_.RowOf(group) + pos - groups_.FirstRecordPos(group) + 1;
}

int TcxCustomDataControllerInfo::RowIndexByRecordIndex(int record, bool expand) {
  int p = RecordListIndexOf(record);
  if (p == -1) return -1;
  if (!IsGrouped()) return p;
  int g = groups_.LastLevelGroupOfRecordPos(p);
  if (g == -1) return -1;
  int row = DataRowOfRecordPos(g, p, expand);
  if (expand && expandingFlag_) CheckChanges();
  return row;
}

int TcxCustomDataControllerInfo::NearestRowIndex(int row) const {
  CheckRowIndex(row);
  int n = RowCount();
  if (!IsGrouped()) return row + 1 < n ? row + 1 : row - 1;
  int level = RowInfo(row).Level;
  if (row + 1 < n && RowInfo(row + 1).Level == level) return row + 1;
  if (row - 1 >= 0 && RowInfo(row - 1).Level == level) return row - 1;
  if (row == n - 1) return row == 0 ? row : row - 1;
  return row + 1;
}

int TcxCustomDataControllerInfo::FocusedRecordIndex() const {
  int row = focusingInfo_.RowIndex;
  if (row < 0 || row >= RowCount()) return -1;
  return IsGrouped() ? RowInfo(row).RecordIndex : RecordAt(row);
}

// =============================================================================================
// Focus

void TcxCustomDataControllerInfo::ChangeFocusedRow(int row, bool force, int rowLevel) {
  // The row the caller found for the focused record shows it at that level: nothing between here
  // and the end below changes the rows when the focus is forced.
  const int knownRow = force && rowLevel >= 0 ? row : -1;
  const int knownRecord = focusingInfo_.RecordIndex;
  row = std::clamp(row, -1, RowCount() - 1);
  if (row == focusingInfo_.RowIndex) return;
  focusing_ = true;
  if (!(changes_ & dcicFocus)) prevFocusingInfo_.CopyFrom(focusingInfo_);
  bool allowed = false;
  Finally finish{[&] {
    int rc = RowCount();
    if (prevFocusingInfo_.RowIndex > rc - 1) prevFocusingInfo_.RowIndex = -1;
    if (focusingInfo_.RowIndex > rc - 1) focusingInfo_.RowIndex = -1;
    if (allowed || prevFocusingInfo_.RowIndex != -1) {
      int r = focusingInfo_.RowIndex;
      if (r >= 0) {
        TcxRowInfo ri;
        if (r == knownRow) {
          ri.Level = rowLevel;
          ri.RecordIndex = knownRecord;
        } else {
          ri = RowInfo(r);
        }
        focusingInfo_.Level = ri.Level;
        focusingInfo_.RecordIndex = controller_->GetSyncFocusedRecordIndex();
        focusingInfo_.PrevRecordIndex = focusingInfo_.RecordIndex;
        if (ri.RecordIndex != focusingInfo_.RecordIndex)
          focusingInfo_.RowIndex = std::clamp(FocusedRecordRowIndex(false), -1, RowCount() - 1);
      } else {
        focusingInfo_.Level = -1;
        focusingInfo_.RecordIndex = -1;
        focusingInfo_.PrevRecordIndex = -1;
      }
    }
    bool same = focusingInfo_.RecordIndex == prevFocusingInfo_.RecordIndex &&
                focusingInfo_.Level == prevFocusingInfo_.Level &&
                (!(changes_ & dcicSorting) || focusingInfo_.RowIndex == prevFocusingInfo_.RowIndex);
    if (!same || focusingInfo_.RowIndex != prevFocusingInfo_.RowIndex) {
      changes_ |= dcicFocus | dcicFocusedRecordChanged;
      TcxSummaryOptions o = controller_->Summary()->Options();
      if (controller_->IsSingleSelection() && (o.Contains(soSelectedRecords) || o.Contains(soMultipleSelectedRecords)))
        changes_ |= dcicSummary;
      controller_->ResetNewItemRowFocused();
      controller_->ResetDataSetCurrent();
      if (controller_->IsSingleSelection()) controller_->ChangeFocusedRowSelected(true);
    }
    focusing_ = false;
  }};
  try {
    if (force) {
      allowed = true;
    } else {
      inCanFocus_ = true;
      Finally f{[this] { inCanFocus_ = false; }};
      int record = -1;
      if (row >= 0) record = RowInfo(row).RecordIndex;
      allowed = controller_->CanFocusRecord(record);
      // The check may have posted and rebuilt: keep the row within the new rows.
      row = std::clamp(row, -1, RowCount() - 1);
    }
    if (allowed) {
      controller_->BeforeFocusedRowChange(row);
      focusingInfo_.RowIndex = row;
    }
  } catch (...) {
    allowed = false;
    throw;
  }
}

void TcxCustomDataControllerInfo::FocusRow(int row) {
  controller_->BeginUpdate();
  Finally end{[this] { controller_->EndUpdate(); }};
  ChangeFocusedRow(row, false);
}

void TcxCustomDataControllerInfo::ResetAndFocusRow(int row) {
  focusingInfo_.Reset();
  ChangeFocusedRow(row, false);
}

int TcxCustomDataControllerInfo::GroupRowAtLevel(int group, int level, int* rowLevel) {
  // Read group by group, with the positions' shifts pending.
  int g = group;
  while (groups_.LevelOf(g) != level) {
    int parent = groups_.ParentOf(g);
    if (parent == -1 || groups_.FirstRecordPos(parent) != groups_.FirstRecordPos(g)) break;
    g = parent;
  }
  if (groups_.ExpandParents(g, false)) ExpandingChanged();
  // Its parents open, the group shows in its own row.
  if (rowLevel) *rowLevel = groups_.LevelOf(g);
  return groups_.RowOf(g);
}

int TcxCustomDataControllerInfo::FocusedRecordRowIndex(bool afterCollapse, TFocusedRowFound* found) {
  int record = focusingInfo_.RecordIndex;
  if (record < 0) return -1;
  int p = RecordListIndexOf(record);
  if (p == -1) return -1;
  int* rowLevel = found ? &found->Level : nullptr;
  if (found) found->Pos = p;
  if (!IsGrouped()) {
    if (rowLevel) *rowLevel = 0;
    return p;
  }
  int g = groups_.LastLevelGroupOfRecordPos(p);
  if (g == -1) return -1;
  int L = focusingInfo_.Level;
  int levels = groups_.LevelCount();
  if (!afterCollapse) {
    // A record that starts its innermost group keeps a group row of its level focused (or the
    // group reached through first children); any other record opens its group and focuses its
    // data row, also when a filter, a sort or a deletion put another record first in its group.
    if (L >= 0 && L < levels && p == groups_.FirstRecordPos(g)) return GroupRowAtLevel(g, L, rowLevel);
    if (L == -1 && p == groups_.FirstRecordPos(g)) return GroupRowAtLevel(g, -2, rowLevel);
    if (rowLevel) *rowLevel = levels;
    return DataRowOfRecordPos(g, p, true);
  }
  int v = groups_.ShownGroupOfRow(g);
  if (L == levels) {
    if (g == v && groups_.IsExpanded(g)) return DataRowOfRecordPos(g, p, false);
    L = L - 1;
  }
  if (L < 0 && g == v) return groups_.RowOf(g);
  int a = g;
  while (a != -1 && groups_.LevelOf(a) != L) a = groups_.ParentOf(a);
  if (a == -1) return -1;
  return groups_.RowOf(a);
}

void TcxCustomDataControllerInfo::FocusAfterCollapse() {
  int r = FocusedRecordRowIndex(true);
  if (r == focusingInfo_.RowIndex) return;
  if (controller_->NeedsFocusReset()) focusingInfo_.Reset();
  ChangeFocusedRow(r, false);
}

void TcxCustomDataControllerInfo::FocusTopRowAfterSorting() {
  TcxCustomDataController* c = controller_;
  if (c->InNotifyControl() || !c->GetOptions().Contains(dcoFocusTopRowAfterSorting)) return;
  if (!(c->GroupingChangedFlag() || c->SortingChangedFlag() || c->StorageLoadedFlag())) return;
  c->StorageLoadedFlag() = false;
  focusingInfo_.Reset();
  ChangeFocusedRow(0, false);
  if (selection_->Count() > 0) selection_->ResetAll();
}

void TcxCustomDataControllerInfo::RestoreViewState() {
  RestoreExpandingState();
  RestoreFocus();
  controller_->CheckBookmarkValid(-1);
}

void TcxCustomDataControllerInfo::RestoreFocus() {
  TFocusedRowFound found;
  int r = FocusedRecordRowIndex(false, &found);
  int cur = focusingInfo_.RowIndex;
  if (r != cur) {
    // Whether the focused row still shows the focused record. With the record's place in the list
    // known, the row's place says it: a plain list's row is its place (r, not cur); in groups a
    // row names a place (a group's row its first record's).
    bool stale = cur < 0 || cur >= RowCount();
    if (!stale && found.Pos >= 0)
      stale = !IsGrouped() || groups_.RowInfo(cur).RecordIndex != found.Pos;
    else if (!stale)
      stale = RowInfo(cur).RecordIndex != focusingInfo_.RecordIndex;
    if (stale) ChangeFocusedRow(r, true, r >= 0 ? found.Level : -1);
  }
  if ((changes_ & dcicFocus) && prevFocusingInfo_.RowIndex > RowCount() - 1) prevFocusingInfo_.RowIndex = -1;
  TcxCustomDataController* c = controller_;
  // After a filter, a view without a focused row focuses its first row; not while a record is
  // being inserted: the insertion focuses its record, and this move would post it away first.
  if (c->FilterChangedFlag()) {
    if (focusingInfo_.RowIndex == -1 && !c->IsNewItemRowEditing() && !c->Provider()->IsInserting()) {
      c->FilterChangedFlag() = false;
      if (c->Provider()->LocateCount() == 0) {
        focusingInfo_.Reset();
        ChangeFocusedRow(0, false);
      }
    }
  }
}

// =============================================================================================
// Expansion

void TcxCustomDataControllerInfo::ChangeExpanding(int row, bool expanded, bool recursive) {
  CheckRowIndex(row);
  if (!IsGrouped() || GroupsAlwaysExpanded()) return;
  if (!expanded && focusingInfo_.RowIndex != -1 &&
      controller_->Groups()->IsRowInsideGroupRow(focusingInfo_.RowIndex, row))
    controller_->EnsureBrowseMode();
  groups_.SetRowExpanded(row, expanded, recursive);
  ExpandingChanged();
  Lock();
  Finally unlock{[this] { Unlock(); }};
  if (!expanded) FocusAfterCollapse();
}

void TcxCustomDataControllerInfo::FullExpand() {
  if (!IsGrouped() || GroupsAlwaysExpanded()) return;
  groups_.SetAllExpanded(true);
  ExpandingChanged();
  Lock();
  Finally unlock{[this] { Unlock(); }};
  FocusAfterCollapse();
}

void TcxCustomDataControllerInfo::FullCollapse() {
  if (!IsGrouped() || GroupsAlwaysExpanded()) return;
  groups_.SetAllExpanded(false);
  ExpandingChanged();
  Lock();
  Finally unlock{[this] { Unlock(); }};
  FocusAfterCollapse();
}

// =============================================================================================
// Selection

void TcxCustomDataControllerInfo::ChangeRowSelection(int row, bool selected) {
  CheckRowIndex(row);
  int pos;
  bool is = selection_->FindRow(row, pos);
  if (is && !selected) {
    selection_->Delete(pos);
  } else if (!is && selected && controller_->CanSelectRow(row)) {
    TcxRowInfo info = RowInfo(row);
    if (IsGrouped() && info.Level < groups_.LevelCount())
      selection_->AddEntry(pos, row, -1, info.GroupIndex);
    else
      selection_->AddEntry(pos, row, info.Level, info.RecordIndex);
  }
  CheckChanges();
}

void TcxCustomDataControllerInfo::UpdateSelectionRows() {
  ExpectPositions(selection_->Count());
  for (int i = 0; i < selection_->Count(); ++i) {
    auto& e = selection_->Entries(i);
    if (e.Level == -1)
      e.RowIndex = e.RecordIndex >= 0 && e.RecordIndex < groups_.Count() ? groups_.RowOf(e.RecordIndex) : -1;
    else
      e.RowIndex = RowIndexByRecordIndex(e.RecordIndex, false);
  }
  selection_->SortByRow();
  // The anchor stays on its row while that row is selected, as a run that restores the selection
  // leaves it: a group opened or closed above it may have moved another row there.
  DropUnselectedAnchor();
}

void TcxCustomDataControllerInfo::CheckSelection() {
  // Checked after each deletion: with the deletions waiting in the selection, so does the check.
  if (selection_->HoldsNoEntries()) return;
  TcxCustomDataController* c = controller_;
  const int n = c->GetRecordCount();
  if (n == 0) {
    if (selection_->Count() != 0) selection_->ResetAll();
    return;
  }
  // A live selection holds numbers of the live lists only: none past the records while those
  // hold no more than the storage (DropRecordsFrom).
  if (selection_->IsLive() && liveStorage_.size() <= std::size_t(n)) return;
  if (c->InDeleteSelection() && !c->InLoadStorage()) return;
  if (c->HasRecordKeys() && !c->NeedsFocusReset()) return;
  selection_->DropRecordsFrom(n);
}

void TcxCustomDataControllerInfo::ShiftRecordIndexes(int record, int delta, bool inRecordList) {
  // The in-place deletion takes its record out of the live list, which keeps its order, and the
  // in-place insertion gives its record a number in the storage's order (the run places it in the
  // list); any other change makes the list again first: it names the records as before the change.
  const bool takenLive = live_ && inRecordList && delta < 0 && inPlaceDeletion_ && inPlaceRecord_ == record &&
                         liveStorage_.size() == std::size_t(controller_->GetRecordCount()) + 1;
  const bool takenInLive = inRecordList && delta > 0 && inPlaceInsertion_ && inPlaceRecord_ == record &&
                           TakeInLiveStorage(record);
  if (takenLive && IsGrouped()) {
    livePos_ = TakeOutLiveStorage(record);
  } else if (takenLive) {
    int number;
    livePos_ = TakeOutLive(record, number);
    selection_->LiveRecordDeleted(number, livePos_);
  } else if (live_ && !takenInLive) {
    Settle();
  }
  if (inRecordList && delta < 0 && inPlaceDeletion_ && inPlaceRecord_ == record) controller_->Summary()->NoteLeft();
  if (delta < 0) {
    if (!takenLive) selection_->RecordDeleted(record);
  } else {
    for (int i = selection_->Count() - 1; i >= 0; --i) {
      auto& e = selection_->Entries(i);
      if (e.Level != -1 && e.RecordIndex >= record) e.RecordIndex += delta;
    }
  }
  // The place looked up last in a live list moves with its record; the deleted record's goes.
  const int found = liveFoundRecord_, foundPos = liveFoundPos_;
  ForgetPositions();
  if (takenLive && !IsGrouped() && found >= 0 && found != record) {
    liveFoundRecord_ = found - int(found > record);
    liveFoundPos_ = foundPos - int(livePos_ >= 0 && foundPos > livePos_);
  }
  if (inRecordList && !takenLive && !takenInLive) {
    if (delta < 0) {
      // Applied when the list is next read, with the others deleted meanwhile. The storage has
      // let the record go: the list held one more.
      if (pendingDeletes_.empty()) plainBeforeDeletes_ = IsPlainList(controller_->GetRecordCount() + 1);
      pendingDeletes_.push_back(record);
    } else {
      ++listBuild_;
      // Over every record at each insertion: eight at a step without a branch, which the
      // compiler makes vector instructions of.
      TcxRecordIndexList& list = Records();
      std::size_t i = 0;
      for (; i + 8 <= list.size(); i += 8)
        for (std::size_t j = i; j < i + 8; ++j) list[j] += list[j] >= record ? delta : 0;
      for (; i < list.size(); ++i) list[i] += list[i] >= record ? delta : 0;
    }
  }
  // The live list keeps its order; an unsorted one places the inserted record at its index.
  if (takenInLive)
    listInOrder_ = listInOrder_ && totalSortingFields_.Count() == 0;
  else if (!takenLive)
    listInOrder_ = false;
  auto follow = [record, delta](TcxDataFocusingInfo& fi) {
    if (fi.RecordIndex > record || (delta > 0 && fi.RecordIndex == record)) fi.RecordIndex += delta;
  };
  follow(focusingInfo_);
  follow(prevFocusingInfo_);
}

bool TcxCustomDataControllerInfo::CanChangeInPlace() const {
  TcxCustomDataController* c = controller_;
  return !(!c->IncrementalChanges() || lockCount_ != 0 || inCalculation_ || changes_ != 0 || !pendingDeletes_.empty() ||
      !orderKeptByDeletion_ || ListSize() < 2 || c->IsProviderMode() || c->IsGridMode() ||
      c->IsIncrementalFiltering() || c->HasFilterRecordHandler() || c->HasCompareHandler() ||
      (groupingFields_.Count() > 0 && IsSortingBySummary()) ||
      c->Summary()->HasSummaryHandler() || c->Provider()->EditingRecordIndex() != cxNullEditingRecordIndex ||
      c->Provider()->HasNeighbour() || c->IsDetailMode() || c->DetailMode() != 0 ||
      (c->relations_ && c->relations_->RelationCount() != 0 && !c->detailsKeptInPlace_) || c->IsLoading());
}

bool TcxCustomDataControllerInfo::PrepareDeletionInPlace(int record) {
  TcxCustomDataController* c = controller_;
  DropInPlaceChange();
  if (!CanChangeInPlace()) return false;
  // Rows selected go live with the list where they may (TcxDataSelection::GoLive: an ungrouped
  // view); otherwise the list stays as it is.
  const bool selected = !selection_->HoldsNoEntries();
  const bool selectionStays = selected && !SelectionMayGoLive();
  if (live_ && (selectionStays || liveStorage_.size() != std::size_t(c->GetRecordCount()) ||
                liveList_.size() > liveStorage_.size()))
    Settle();
  if (!live_ && !selectionStays) {
    if (liveSkip_ > 0)
      --liveSkip_;
    else
      GoLive();
  }
  if (live_ && selected && !selection_->IsLive() && !selection_->GoLive(liveList_, liveStorage_)) Settle();
  inPlaceDeletion_ = true;
  inPlaceRecord_ = record;
  inPlaceInOrder_ = listInOrder_;
  c->Summary()->NoteLeaving(record);
  if (IsGrouped()) c->Summary()->NoteLeavingGroups(record);
  return true;
}

int TcxCustomDataControllerInfo::RemoveDeletedFromList() {
  const int d = inPlaceRecord_;
  TcxRecordIndexList& list = recordList_;
  int pos = -1;
  const bool noted = !pendingDeletes_.empty();
  pendingDeletes_.clear();
  // Noted, the deleted record's entry still names it; read meanwhile, it is -1 and the others
  // moved down already. The entries before it and after it (each one place earlier) are then
  // written in two passes without a branch.
  int* at = list.data();
  const std::size_t n = list.size();
  const int mark = noted ? d : -1;
  auto it = std::find(at, at + n, mark);
  const std::size_t cut = std::size_t(it - at);
  pos = cut < n ? int(cut) : -1;
  const int above = noted ? d : INT_MAX;
  for (std::size_t i = 0; i < std::min(cut, n); ++i) at[i] -= int(at[i] > above);
  for (std::size_t i = cut + 1; i < n; ++i) at[i - 1] = at[i] - int(at[i] > above);
  if (pos >= 0) list.pop_back();
  ++listBuild_;
  ForgetPositions();
  listInOrder_ = inPlaceInOrder_;
  // What a filter pass that left records out does after it (the selection of records left out,
  // the focus check a filter change left for it).
  if (controller_->Filter()->IsFiltering() && int(list.size()) < controller_->GetRecordCount()) RecordsFilteredOut();
  return pos;
}

bool TcxCustomDataControllerInfo::SelectionMayGoLive() const {
  return !IsGrouped() && !IsSummaryOnSelection();
}

bool TcxCustomDataControllerInfo::LiveForPlacing() {
  TcxCustomDataController* c = controller_;
  if (!CanChangeInPlace() || IsGrouped() || !selection_->HoldsNoEntries() || c->Filter()->IsFiltering()) return false;
  // A record's place is found by comparing its values with those of the list: the order of
  // Integer columns compared as stored is the one the typed keys give.
  for (int i = 0; i < totalSortingFields_.Count(); ++i) {
    TcxCustomDataField* f = totalSortingFields_.Items(i).Field;
    if (f == nullptr || f->ValueTypeClass() != TcxIntegerValueType::Class() || f->ValueCompare() ||
        c->IsSortByDisplayText(f) || c->NeedConversion(f))
      return false;
  }
  if (live_ && liveStorage_.size() != std::size_t(c->GetRecordCount())) Settle();
  if (live_) return true;
  if (liveSkip_ > 0) {
    --liveSkip_;
    return false;
  }
  return GoLive();
}

bool TcxCustomDataControllerInfo::RunsWholeUnsorted(bool insertion) {
  constexpr int kWholeInsertions = 256;
  if (live_ || totalSortingFields_.Count() != 0 || controller_->Summary()->FooterSummaryItems()->Count() != 0 ||
      (insertion && wholeInsertions_ >= kWholeInsertions))
    return false;
  if (insertion) ++wholeInsertions_;
  return true;
}

bool TcxCustomDataControllerInfo::PrepareInsertionInPlaceOfRecord(int record) {
  TcxCustomDataController* c = controller_;
  inPlaceDeletion_ = inPlaceEdit_ = insertedInLive_ = false;
  if (record < 0 || record > c->GetRecordCount() || RunsWholeUnsorted(true) || !LiveForPlacing()) return false;
  // Unfiltered, the list holds every record: the new one joins them.
  if (liveList_.size() != liveStorage_.size()) return false;
  inPlaceInsertion_ = true;
  inPlaceRecord_ = record;
  c->Summary()->NoteArriving();
  return true;
}

bool TcxCustomDataControllerInfo::TakeInLiveStorage(int record) {
  insertedInLive_ = false;
  if (!live_ || liveStorage_.size() + 1 != std::size_t(controller_->GetRecordCount())) return false;
  // A number no record had: numbers are never given again.
  const std::size_t number = std::max(liveStorage_.Span(), liveList_.Span());
  liveStorage_.Widen(number + 1);
  liveList_.Widen(number + 1);
  liveStorage_.Insert(std::size_t(record), int(number));
  if (std::size_t(record) + 1 != liveStorage_.size()) liveNumbersInOrder_ = false;
  insertedInLive_ = true;
  return true;
}

bool TcxCustomDataControllerInfo::PrepareEditInPlaceOfRecord(int record, TcxCustomDataField* field) {
  TcxCustomDataController* c = controller_;
  DropInPlaceChange();
  if (record < 0 || record >= c->GetRecordCount()) return false;
  if (IsGrouped()) return PrepareGroupedValueEdit(record, field);
  if (RunsWholeUnsorted(false) || !LiveForPlacing()) return false;
  if (!liveList_.Holds(LiveNumberOf(record))) return false;
  inPlaceEdit_ = true;
  inPlaceRecord_ = record;
  c->Summary()->NoteLeaving(record);
  return true;
}

bool TcxCustomDataControllerInfo::PrepareGroupedValueEdit(int record, TcxCustomDataField* field) {
  TcxCustomDataController* c = controller_;
  if (field == nullptr || !CanChangeInPlace()) return false;
  if (live_ && (liveHeld_ || liveStorage_.size() != std::size_t(c->GetRecordCount()) ||
                liveList_.size() > liveStorage_.size()))
    Settle();
  if (KeyMovableField(field)) {
    // The list goes live (or stays so): the record's entry leaves its place and takes the new one
    // in log n steps rather than moving the entries between them.
    if (!live_) {
      if (liveSkip_ > 0)
        --liveSkip_;
      else
        GoLive();
    }
    inPlaceKeyEdit_ = true;
    inPlaceRecord_ = record;
    c->Summary()->NoteLeaving(record);
    c->Summary()->NoteGroupValuesBeforeEdit(record);
    return true;
  }
  // The field orders no record and cuts no group, and the filter does not read it.
  for (const TcxSortingFieldList* fields :
       {static_cast<const TcxSortingFieldList*>(&groupingFields_), static_cast<const TcxSortingFieldList*>(&sortingFields_),
        static_cast<const TcxSortingFieldList*>(&totalSortingFields_)})
    if (fields->Find(field) != -1) return false;
  if (c->Filter()->IsFiltering() && (field->Item() == nullptr || c->Filter()->ItemByItemLink(field) != nullptr))
    return false;
  inPlaceGroupedEdit_ = true;
  inPlaceRecord_ = record;
  c->Summary()->NoteLeaving(record);
  c->Summary()->NoteGroupValuesBeforeEdit(record);
  return true;
}

bool TcxCustomDataControllerInfo::KeyMovableField(TcxCustomDataField* field) {
  TcxCustomDataController* c = controller_;
  if (groupingFields_.Count() != 1 || groups_.LevelCount() != 1 || groupingFields_.Find(field) != 0 ||
      sortingFields_.Count() != 0 || totalSortingFields_.Count() != 1 || totalSortingFields_.Find(field) != 0 ||
      !selection_->HoldsNoEntries())
    return false;
  if (field->ValueTypeClass() != TcxIntegerValueType::Class() || field->ValueCompare() || c->IsSortByDisplayText(field) ||
      c->NeedConversion(field))
    return false;
  return !c->Filter()->IsFiltering() || (field->Item() != nullptr && c->Filter()->ItemByItemLink(field) == nullptr);
}

bool TcxCustomDataControllerInfo::PlanKeyMove(int record) {
  const int from = RecordListIndexOf(record);
  if (from < 0 || groups_.LevelCount() != 1) return false;
  // One level: the groups' indexes are their ranks.
  const int old = groups_.LastLevelGroupOfRecordPos(from);
  if (old < 0) return false;
  // The record alone in its group: the group goes with it, and the others are searched.
  const bool alone = groups_.Items(old).LastPos <= groups_.Items(old).FirstPos;
  const int count = groups_.Count() - int(alone);
  auto groupOfRank = [&](int m) { return alone && m >= old ? m + 1 : m; };
  // A record of each group other than the edited one; the groups are in the order of their values.
  auto other = [&](int g) {
    const int p = groups_.Items(g).FirstPos;
    return RecordAt(p == from ? p + 1 : p);
  };
  const TcxSortingFieldEntry& entry = totalSortingFields_.Items(0);
  auto compare = [&](int g) { return controller_->CompareWithSortOrder(record, other(g), true, entry); };
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (compare(groupOfRank(mid)) <= 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  const bool exists = lo < count && compare(groupOfRank(lo)) == 0;
  // Alone with a value no other record has: left to the whole run.
  if (alone && !exists) return false;
  keyMoveFrom_ = from;
  keyMoveLeaving_ = alone ? old : -1;
  keyMoveOpening_ = !exists;
  if (!exists) {
    // A group of its own at rank `lo`: its place is where the group there begins (in the list
    // without it), or the end.
    keyMoveTo_ = lo < count ? groups_.Items(lo).FirstPos - int(groups_.Items(lo).FirstPos > from) : ListSize() - 1;
    keyMoveGroup_ = lo;
    keyMoveOldGroup_ = old + int(old >= lo);
    return true;
  }
  const int group = groupOfRank(lo);
  // Its place among the group's records (by index, as the whole sort's ties), in the list
  // without it.
  const TcxDataGroupInfo& g = groups_.Items(group);
  int first = g.FirstPos - int(g.FirstPos > from), last = g.LastPos - int(g.LastPos >= from);
  auto at = [&](int p) { return RecordAt(p < from ? p : p + 1); };
  int a = first, b = last + 1;
  while (a < b) {
    const int mid = a + (b - a) / 2;
    if (at(mid) > record)
      b = mid;
    else
      a = mid + 1;
  }
  keyMoveTo_ = a;
  keyMoveOldGroup_ = alone ? -1 : old;
  keyMoveGroup_ = group - int(alone && group > old);
  return true;
}

void TcxCustomDataControllerInfo::MoveKeyEdited(int record) {
  if (live_) {
    // Its number out of the live list and in again at its new place.
    const int number = liveStorage_[std::size_t(record)];
    liveList_.Erase(std::size_t(keyMoveFrom_));
    liveList_.Insert(std::size_t(keyMoveTo_), number);
    ++liveTaken_;
    ++listBuild_;
    ForgetPositions();
    listInOrder_ = false;
    if (controller_->Filter()->IsFiltering() && ListSize() < controller_->GetRecordCount()) RecordsFilteredOut();
    return;
  }
  TcxRecordIndexList& list = recordList_;
  if (keyMoveTo_ < keyMoveFrom_)
    std::move_backward(list.begin() + keyMoveTo_, list.begin() + keyMoveFrom_, list.begin() + keyMoveFrom_ + 1);
  else
    std::move(list.begin() + keyMoveFrom_ + 1, list.begin() + keyMoveTo_ + 1, list.begin() + keyMoveFrom_);
  list[std::size_t(keyMoveTo_)] = record;
  ++listBuild_;
  // A table of the positions takes the moved ones again; anything else is looked up anew.
  const bool table = positionsValid_ && positions_.size() == std::size_t(controller_->GetRecordCount());
  ForgetPositions();
  if (table) {
    for (int p = std::min(keyMoveFrom_, keyMoveTo_), end = std::max(keyMoveFrom_, keyMoveTo_); p <= end; ++p)
      positions_[std::size_t(list[std::size_t(p)])] = p;
    positionsValid_ = true;
  }
  listInOrder_ = false;
  if (controller_->Filter()->IsFiltering() && ListSize() < controller_->GetRecordCount()) RecordsFilteredOut();
}

void TcxCustomDataControllerInfo::KeepGroupsOfEdit() {
  LeaveGroupsAsBuilt();
  groups_.SetAllExpanded(false);
}

void TcxCustomDataControllerInfo::LeaveGroupsAsBuilt() {
  // Groups kept (neither fields nor groups: cleared already, as after the last deletion) go.
  if (keptGroups_.LevelCount() != 0 || keptGroups_.Count() != 0) keptGroups_.Clear();
  keptGroupsToken_ = 0;
  groupsToken_ = 0;
  ++groupsBuild_;
  carriedSummaries_.clear();
  groupOfRun_.clear();
}

void TcxCustomDataControllerInfo::MoveEditedInLive(int record) {
  const int number = LiveNumberOf(record);
  const std::size_t at = liveList_.PlaceOf(number);
  if (at != TRankedList::npos) liveList_.Erase(at);
  PlaceInLive(record, number);
}

void TcxCustomDataControllerInfo::PlaceInsertedInLive(int record) {
  PlaceInLive(record, liveStorage_[std::size_t(record)]);
}

void TcxCustomDataControllerInfo::PlaceInLive(int record, int number) {
  ++liveTaken_;
  // The first place whose record this one sorts before: by the sort fields' keys (Integer values
  // compared as stored, what the whole sort's typed keys compare), ties by record index as the
  // whole sort's.
  const std::size_t fields = LiveKeysFor(record, number);
  const int64_t* mine = liveKeys_.data() + std::size_t(number) * fields;
  auto before = [&](int other) {
    const int64_t* theirs = liveKeys_.data() + std::size_t(other) * fields;
    for (std::size_t f = 0; f < fields; ++f)
      if (mine[f] != theirs[f]) return (mine[f] < theirs[f]) != liveKeyDescending_[f];
    return liveNumbersInOrder_ ? number < other : std::size_t(record) < liveStorage_.PlaceOf(other);
  };
  liveList_.Insert(liveList_.PartitionPoint(before), number);
  // The positions found before are no longer those of the list.
  ForgetPositions();
}

std::size_t TcxCustomDataControllerInfo::LiveKeysFor(int record, int number) {
  const std::size_t span = std::max(liveStorage_.Span(), liveList_.Span());
  if (liveKeysMade_) {
    const std::size_t fields = liveKeyDefs_.size();
    if (liveKeys_.size() < span * fields) liveKeys_.resize(span * fields);
    WriteLiveKeys(record, number);
    return fields;
  }
  liveKeyDefs_.clear();
  liveKeyDescending_.clear();
  for (int i = 0; i < totalSortingFields_.Count(); ++i) {
    const TcxSortingFieldEntry& e = totalSortingFields_.Items(i);
    liveKeyDefs_.push_back(e.Field->ValueDef());
    liveKeyDescending_.push_back(e.SortOrder == soDescending);
  }
  liveKeys_.assign(span * liveKeyDefs_.size(), 0);
  int r = 0;
  liveStorage_.ForEach([&](int n) { WriteLiveKeys(r++, n); });
  liveKeysMade_ = true;
  return liveKeyDefs_.size();
}

void TcxCustomDataControllerInfo::WriteLiveKeys(int record, int number) {
  TcxDataStorage* storage = controller_->Storage();
  int64_t* keys = liveKeys_.data() + std::size_t(number) * liveKeyDefs_.size();
  for (std::size_t f = 0; f < liveKeyDefs_.size(); ++f) {
    // A field without a value definition compares every record equal.
    if (liveKeyDefs_[f] == nullptr) {
      keys[f] = 0;
      continue;
    }
    const Variant v = storage->RecordValue(record, liveKeyDefs_[f]);
    keys[f] = v.IsNull() ? std::numeric_limits<int64_t>::min() : int64_t(v.AsInteger());
  }
}

bool TcxCustomDataControllerInfo::GoLive() {
  const int n = controller_->GetRecordCount();
  const TcxRecordIndexList& list = recordList_;
  // Each record at most once: anything else (a list not made since the records changed) stays.
  std::vector<bool> seen(std::size_t(n), false);
  for (int r : list) {
    if (r < 0 || r >= n || seen[std::size_t(r)]) return false;
    seen[std::size_t(r)] = true;
  }
  liveList_.Assign(list.data(), list.size(), std::size_t(n));
  liveStorage_.AssignSequence(std::size_t(n));
  live_ = true;
  liveFoundRecord_ = -1;
  liveKeysMade_ = false;
  liveNumbersInOrder_ = true;
  liveHeld_ = false;
  liveTaken_ = 0;
  return true;
}

int TcxCustomDataControllerInfo::TakeLiveNumber(int record) {
  const int number = liveStorage_.TakeAt(std::size_t(record));
  ++liveTaken_;
  return number;
}

int TcxCustomDataControllerInfo::TakeOutLiveStorage(int record) {
  const std::size_t place = liveList_.PlaceOf(TakeLiveNumber(record));
  liveHeld_ = place != TRankedList::npos;
  return liveHeld_ ? int(place) : -1;
}

int TcxCustomDataControllerInfo::TakeOutLive(int record, int& number) {
  number = TakeLiveNumber(record);
  const std::size_t place = liveList_.TakeOut(number);
  return place == TRankedList::npos ? -1 : int(place);
}

void TcxCustomDataControllerInfo::Settle() const {
  if (!live_) return;
  selection_->Settle();
  live_ = false;
  // A record held in the list after it left reads -1 there, as a noted deletion does.
  liveHeld_ = false;
  LiveRecordsInto(recordList_);
  liveList_.Clear();
  liveStorage_.Clear();
  liveKeysMade_ = false;
  // An episode that took few deletions before the list was read whole: the next ones wait longer.
  if (liveTaken_ < 4) {
    liveSkip_ = liveNextSkip_;
    liveNextSkip_ = std::min(liveNextSkip_ * 2, 4096);
  } else {
    liveNextSkip_ = 1;
  }
}

void TcxCustomDataControllerInfo::LiveRecordsInto(TcxRecordIndexList& out) const {
  // Each number's record: its place in the storage's order.
  std::vector<int> recordOf(liveStorage_.Span(), -1);
  int r = 0;
  liveStorage_.ForEach([&](int number) { recordOf[std::size_t(number)] = r++; });
  out.resize(liveList_.size());
  std::size_t p = 0;
  liveList_.ForEach([&](int number) { out[p++] = recordOf[std::size_t(number)]; });
}

void TcxCustomDataControllerInfo::RemoveFromGroups(int pos, bool summariesFollow) {
  LeaveGroupsAsBuilt();
  // The innermost group holding the position, found once for both.
  const int holder = pos >= 0 ? groups_.LastLevelGroupOfRecordPos(pos) : -1;
  const bool keepValues = controller_->Summary()->TakeOutOfGroups(groups_, holder, summariesFollow);
  groups_.RemoveRecordPos(pos, keepExpansion_, keepValues, holder);
}

void TcxCustomDataControllerInfo::ApplyPendingDeletes() const {
  std::vector<int> deleted;
  deleted.swap(pendingDeletes_);
  if (deleted.size() == 1) {
    // One deletion: the list's records after it move down, the deleted one is no more (-1).
    for (auto& r : recordList_)
      if (r == deleted[0])
        r = -1;
      else if (r > deleted[0])
        r -= 1;
    return;
  }
  int n = 0;
  for (int r : recordList_) n = std::max(n, r + 1);
  NumbersBeforeDeletions(deleted, n);
  for (auto& r : recordList_)
    if (r >= 0) r = NumberAfterDeletions(deleted, r);
}

// =============================================================================================
// Expansion and group selection across rebuilds

int TcxCustomDataControllerInfo::GroupNameRecord(int first, int last) const {
  // The first record still there (a deletion leaves -1 in the list until it is made again, and
  // a group keeps its state while any of its records remains) other than the one being inserted
  // or edited: that one belongs to the group of its values when editing began, or of the next
  // record it stays before, whatever its values are now. Alone, it names the group by those.
  int n = controller_->GetRecordCount();
  TcxCustomDataProvider* p = controller_->Provider();
  int editing = p->EditingRecordIndex();
  bool alone = false;
  last = std::min(last, ListSize() - 1);
  for (int pos = first; pos <= last; ++pos) {
    int r = RecordAt(pos);
    if (r == editing && editing != cxNullEditingRecordIndex)
      alone = true;
    else if (r >= 0 && r < n)
      return r;
  }
  if (!alone) return -1;
  if (p->SavedRecordIndex() != 0) return p->SavedRecordIndex();
  int next = p->NextNeighbourRecord();
  return next >= 0 && next < n ? next : editing;
}

bool TcxCustomDataControllerInfo::IsGroupingConsistent() const {
  if (controller_->GetRecordCount() == 0 || groups_.LevelCount() != groupingFields_.Count()) return false;
  for (int i = 0; i < groups_.LevelCount(); ++i)
    if (groups_.FieldAt(i) != groupingFields_.Items(i).Field) return false;
  return true;
}

void TcxDataExpandingInfos::AddInfo(int level, int recordIndex, int groupIndex, Byte state, const Variant* value) {
  items_.push_back({level, recordIndex, groupIndex, state});
  if (value != nullptr) {
    items_.back().Value = *value;
    items_.back().HasValue = true;
  }
}

void TcxDataExpandingInfos::AddField(TcxCustomDataField* field) {
  if (IndexOfField(field) != -1) cxDataControllerError(cxSDataItemExistError);
  fields_.push_back(field);
  items_.clear();
}

void TcxDataExpandingInfos::KeepStates(Byte states) {
  saveStates_ &= states;
  for (auto& e : items_) e.State &= states;
}

int TcxDataExpandingInfos::IndexOfField(const TcxCustomDataField* field) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i] == field) return int(i);
  return -1;
}

void TcxCustomDataControllerInfo::SaveExpandingState(Byte states) {
  if (states == expandingInfos_.SaveStates() && states != 0) return;
  // Ungrouped, with nothing saved (each deletion's run in a plain view): the states name no
  // group, what the lines below come to without their passes.
  if (expandingInfos_.IsEmpty() && groupingFields_.Count() == 0 && groups_.LevelCount() == 0 && !IsGrouped()) {
    expandingInfos_.SetSaveStates(states);
    if (states != 0 && controller_->GetRecordCount() != 0) expandingInfos_.SetGroupsToken(groupsToken_);
    return;
  }
  // Saved by value before the records were read anew: the groups, cut from the records before,
  // would name other records now (a group whose first record was deleted would be saved under
  // the value of the record that took its index).
  if (expandingInfos_.ReadBeforeClear(controller_->Storage()->ClearStamp())) {
    expandingInfos_.KeepStates(states);
    return;
  }
  if (states == 0 || !IsGroupingConsistent()) {
    expandingInfos_.Clear();
    expandingInfos_.SetSaveStates(states);
    return;
  }
  expandingInfos_.Clear();
  expandingInfos_.SetSaveStates(states);
  expandingInfos_.SetGroupsToken(groupsToken_);
  // Groups that keep their expansion (an in-place deletion) have nothing to find again.
  if (keepExpansion_) {
    expandingInfos_.SetFields(groups_.Fields());
    return;
  }
  for (int i = 0; i < groups_.LevelCount(); ++i) expandingInfos_.AddField(groups_.FieldAt(i));
  if (!IsGrouped()) return;
  bool saveSelected = (states & esSelected) != 0;
  bool always = GroupsAlwaysExpanded();
  // The selected groups, read from the selection once (a selection of every row holds every
  // group: one search of it per group took time in the square of the rows).
  std::vector<bool> selectedGroup;
  if (saveSelected) {
    selectedGroup.assign(std::size_t(groups_.Count()), false);
    for (int i = 0; i < selection_->Count(); ++i) {
      const auto& e = selection_->Entries(i);
      if (e.Level == -1 && e.RecordIndex >= 0 && e.RecordIndex < groups_.Count())
        selectedGroup[std::size_t(e.RecordIndex)] = true;
    }
  }
  auto saveGroup = [&](int gi, bool expanded) {
    const auto& g = groups_.Items(gi);
    Byte state = 0;
    if (expanded && (selection_->Count() > 0 || !always)) state |= esExpanded;
    if (saveSelected && selectedGroup[std::size_t(gi)]) state |= esSelected;
    // A group with nothing to save names no record (looked up in the list, a live one's too).
    if (state == 0) return;
    int r = GroupNameRecord(g.FirstPos, g.LastPos);
    if (r == -1) return;
    if (inCalculation_) {
      expandingInfos_.AddInfo(g.Level, r, gi, state);
    } else {
      const Variant value = controller_->GetComparedValue(r, groups_.FieldAt(g.Level));
      expandingInfos_.AddInfo(g.Level, r, gi, state, &value);
    }
  };
  int d = 0;
  for (int i = 0; i < groups_.Count(); ++i) {
    const auto& g = groups_.Items(i);
    if (g.Level > d) continue;
    if (g.Expanded) {
      saveGroup(i, true);
      d = g.Level + 1;
    } else {
      if (saveSelected) saveGroup(i, false);
      d = g.Level;
    }
  }
  if (!inCalculation_) expandingInfos_.SetReadOutside(controller_->Storage()->ClearStamp());
}

void TcxCustomDataControllerInfo::RestoreExpandingState() {
  if (IsGrouped() && GroupsAlwaysExpanded()) groups_.SetAllExpanded(true);
  Byte states = expandingInfos_.SaveStates();
  if (states == 0) return;
  // The groups kept their expansion through a deletion in place: with no group saved to find
  // again and no row selected, the lines below change nothing but let an anchor go (the grid
  // sets one on the focused row at each move of the focus): no row holds it selected.
  const bool keptWhole = keepExpansion_ && expandingInfos_.Count() == 0 && selection_->Count() == 0;
  if (keptWhole && selection_->AnchorRowIndex() == -1) return;
  bool same = expandingInfos_.FieldCount() == groups_.LevelCount();
  for (int i = 0; same && i < groups_.LevelCount(); ++i) same = expandingInfos_.Fields(i) == groups_.FieldAt(i);
  if (!same) {
    if (states & esSelected) selection_->ResetAll();
    return;
  }
  if (keptWhole) {
    selection_->ClearAnchor();
    return;
  }
  int levels = groups_.LevelCount();
  // A live selection holds records of the list, each at its row (see TcxDataSelection::GoLive):
  // what the lines below would do leaves it as it is.
  const bool live = selection_->IsLive() && levels == 0 && !IsGrouped();
  // The deletions waiting in the selection first: an anchor on a deleted record's row goes with
  // it. The entries dropped below (the groups', taken again from the saved states) name rows of
  // before the run, or places in the list: the anchor is checked against the rows they end on.
  if (!live) selection_->SettleDeletions();
  const int anchor = selection_->AnchorRowIndex();
  if (!live && selection_->Count() != 0) {
    // In one pass: a selection of every row holds as many groups as there are.
    std::vector<bool> drop(std::size_t(selection_->Count()), false);
    bool dropped = false;
    for (int i = 0; i < selection_->Count(); ++i) {
      const auto& e = selection_->Entries(i);
      if (e.Level == -1 || e.Level != levels) drop[std::size_t(i)] = dropped = true;
    }
    if (dropped) selection_->DeleteEntries(drop);
  }
  if (IsGrouped()) {
    // The rows follow the groups opened again (none when no group was saved: a deletion in place).
    bool opened = false;
    Finally fix{[this, states, &opened] {
      if (opened && !GroupsAlwaysExpanded() && (states & esExpanded)) groups_.Renumber();
      FixGroupedSelection();
    }};
    ReapplySavedGroups(opened);
  } else if ((states & esSelected) && !controller_->IsGridMode() && !live) {
    FixPlainSelection();
  }
  selection_->SetAnchorRowIndex(anchor);
  DropUnselectedAnchor();
}

void TcxCustomDataControllerInfo::DropUnselectedAnchor() {
  const int anchor = selection_->AnchorRowIndex();
  if (anchor != -1 && !selection_->IsRowSelected(anchor)) selection_->ClearAnchor();
}

void TcxCustomDataControllerInfo::ReapplySavedGroups(bool& opened) {
  // The same groups as those saved (cut again from the same kept order): each saved entry is
  // its group. Otherwise each saved group is found by its value path: a saved entry of level L
  // names the child, with the value of the entry's record, of the group found for its entry of
  // level L - 1 (the stored values do not change within a run, so the record still holds the
  // value it held when the state was saved). Nothing saved (a deletion in place): nothing to do.
  if (expandingInfos_.Count() == 0) return;
  bool sameGroups = expandingInfos_.GroupsToken() != 0 && expandingInfos_.GroupsToken() == groupsToken_;
  bool upper = controller_->GetOptions().Contains(dcoCaseInsensitive);
  std::unordered_map<int, std::unordered_map<String, int>> childrenByKey;
  auto findChild = [&](int parent, int level, const Variant& value) -> int {
    auto it = childrenByKey.find(parent);
    if (it == childrenByKey.end()) {
      auto& m = childrenByKey[parent];
      TcxCustomDataField* f = groups_.FieldAt(level);
      groups_.ForEachChildGroup(parent, [&](int g) {
        int r = GroupNameRecord(groups_.Items(g).FirstPos, groups_.Items(g).LastPos);
        m.emplace(GroupValueKey(controller_->GetComparedValue(r, f), upper), g);
      });
      it = childrenByKey.find(parent);
    }
    auto found = it->second.find(GroupValueKey(value, upper));
    return found == it->second.end() ? -1 : found->second;
  };
  std::vector<int> path(std::size_t(groups_.LevelCount()), -1);
  bool saveExpanded = (expandingInfos_.SaveStates() & esExpanded) != 0;
  std::vector<bool> selectedGroups(std::size_t(groups_.Count()));
  for (int i = 0; i < selection_->Count(); ++i)
    if (selection_->Entries(i).Level == -1 && selection_->Entries(i).RecordIndex >= 0 &&
        selection_->Entries(i).RecordIndex < groups_.Count())
      selectedGroups[std::size_t(selection_->Entries(i).RecordIndex)] = true;
  for (int i = 0; i < expandingInfos_.Count(); ++i) {
    const auto& e = expandingInfos_.Items(i);
    if (e.Level < 0 || e.Level >= groups_.LevelCount()) continue;
    int parent = e.Level == 0 ? -1 : path[std::size_t(e.Level - 1)];
    int g = -1;
    if (sameGroups)
      g = e.GroupIndex >= 0 && e.GroupIndex < groups_.Count() ? e.GroupIndex : -1;
    else if (e.HasValue && (e.Level == 0 || parent != -1))
      g = findChild(parent, e.Level, e.Value);
    else if ((e.Level == 0 || parent != -1) && e.RecordIndex < controller_->GetRecordCount())
      g = findChild(parent, e.Level, controller_->GetComparedValue(e.RecordIndex, groups_.FieldAt(e.Level)));
    path[std::size_t(e.Level)] = g;
    for (std::size_t l = std::size_t(e.Level) + 1; l < path.size(); ++l) path[l] = -1;
    if (g == -1 || e.State == 0) continue;
    if ((e.State & esExpanded) && saveExpanded && !groups_.Items(g).Expanded) {
      groups_.SetExpanded(g, true);
      opened = true;
    }
    // Two saved groups may lead to one group now (a value change merged them): select it once.
    if ((e.State & esSelected) && !selectedGroups[std::size_t(g)]) {
      selectedGroups[std::size_t(g)] = true;
      selection_->InsertEntry(-1, -1, -1, g);
    }
  }
}

void TcxCustomDataControllerInfo::FixGroupedSelection() {
  int count = selection_->Count();
  if (count == 0) return;
  // Each entry's place in the record list: for a selection of as many entries as would make the
  // table of positions, read off walks of the list; otherwise (or for a selection the walks do
  // not take) looked up and sorted.
  int n = controller_->GetRecordCount();
  if (count < SearchesBeforeTable(n) ||
      !SortSelectionByListPositions(*selection_, Records().data(), Records().size(), n)) {
    ExpectPositions(count);
    for (int i = 0; i < count; ++i) {
      auto& e = selection_->Entries(i);
      e.RowIndex = e.Level == -1 ? -1 : RecordListIndexOf(e.RecordIndex);
    }
    selection_->SortByRow();
  }
  // Entries left out are noted and deleted at the end, in one pass.
  std::vector<bool> drop(std::size_t(count), false);
  bool dropped = false;
  // The entries at -1 come first: the groups' (placed below) and those of records the list
  // lacks (a source that lost them), which leave the selection without taking the groups'.
  int cursor = 0;
  for (; cursor < count && selection_->Entries(cursor).RowIndex == -1; ++cursor)
    if (selection_->Entries(cursor).Level != -1) drop[std::size_t(cursor)] = dropped = true;
  int last = groups_.LevelCount() - 1;
  int d = 0;
  for (int i = 0; i < groups_.Count() && cursor < count; ++i) {
    const auto& g = groups_.Items(i);
    if (g.Level > d) continue;
    d = g.Expanded ? g.Level + 1 : g.Level;
    if (g.Level != last) continue;
    while (cursor < count && selection_->Entries(cursor).RowIndex < g.BeginIndex) drop[std::size_t(cursor++)] = dropped = true;
    if (g.Expanded) {
      while (cursor < count && selection_->Entries(cursor).RowIndex <= g.EndIndex) {
        auto& e = selection_->Entries(cursor);
        e.RowIndex = groups_.RowOf(i) + e.RowIndex - g.BeginIndex + 1;
        ++cursor;
      }
    }
  }
  while (cursor < count) drop[std::size_t(cursor++)] = dropped = true;
  if (dropped) selection_->DeleteEntries(drop);
  for (int i = 0; i < selection_->Count(); ++i) {
    auto& e = selection_->Entries(i);
    if (e.Level == -1) e.RowIndex = groups_.RowOf(e.RecordIndex);
  }
  selection_->SortByRow();
}

void TcxCustomDataControllerInfo::FixPlainSelection() {
  int count = selection_->Count();
  ExpectPositions(count);
  std::vector<bool> drop(std::size_t(count), false);
  bool dropped = false;
  for (int i = 0; i < count; ++i) {
    auto& e = selection_->Entries(i);
    e.RowIndex = RecordListIndexOf(e.RecordIndex);
    if (e.RowIndex == -1) drop[std::size_t(i)] = dropped = true;
  }
  if (dropped) selection_->DeleteEntries(drop);
  selection_->SortByRow();
}

// =============================================================================================
// Grouping facade

TcxCustomDataControllerInfo* TcxDataControllerGroups::Info() const { return controller_->Info(); }

int TcxDataControllerGroups::GroupingLevelCount() const { return Info()->GroupingFields().Count(); }

int TcxDataControllerGroups::ItemIndexOfLevel(int level) const {
  return Info()->GroupingFields().Items(level).Field->Index();
}

int TcxDataControllerGroups::LevelOfField(const TcxCustomDataField* field) const {
  return Info()->GroupingFields().Find(field);
}

int TcxDataControllerGroups::LevelOfItem(int itemIndex) const {
  return LevelOfField(controller_->FieldOfItem(itemIndex));
}

void TcxDataControllerGroups::ChangeItemGroupIndex(int itemIndex, int level) {
  TcxCustomDataField* f = controller_->FieldOfItem(itemIndex);
  int cur = LevelOfField(f);
  if (cur == level || (cur == -1 && level < 0)) return;
  controller_->PostIfEditing();
  controller_->GroupingChangedFlag() = true;
  Info()->ChangeGroupIndex(f, level);
}

void TcxDataControllerGroups::ClearGrouping() {
  if (GroupingLevelCount() > 0) {
    controller_->PostIfEditing();
    controller_->GroupingChangedFlag() = true;
  }
  Info()->ClearGrouping();
  Info()->CheckChanges();
}

void TcxDataControllerGroups::ChangeRowExpanding(int row, bool expanded, bool recursive) {
  Info()->ChangeExpanding(row, expanded, recursive);
}
void TcxDataControllerGroups::FullExpand() { Info()->FullExpand(); }
void TcxDataControllerGroups::FullCollapse() { Info()->FullCollapse(); }

int TcxDataControllerGroups::GroupIndexOfRow(int row) const {
  if (!Info()->IsGrouped()) return -1;
  return Info()->DataGroups().GroupIndexOfRow(row);
}
int TcxDataControllerGroups::LevelOfGroup(int groupIndex) const { return Info()->DataGroups().LevelOf(groupIndex); }
int TcxDataControllerGroups::ChildCount(int groupIndex) const { return Info()->DataGroups().ChildCount(groupIndex); }
int TcxDataControllerGroups::ChildGroupIndex(int groupIndex, int n) const {
  return Info()->DataGroups().ChildGroupIndex(groupIndex, n);
}

int TcxDataControllerGroups::RecordOfChild(int groupIndex, int n) const {
  int p = Info()->DataGroups().ChildRecordPos(groupIndex, n);
  return p == -1 ? -1 : Info()->RecordList()[std::size_t(p)];
}

void TcxDataControllerGroups::CollectGroupRecords(std::vector<int>& list, int groupIndex) const {
  const TcxDataGroups& g = Info()->DataGroups();
  if (groupIndex < 0 || groupIndex >= g.Count()) return;
  const auto& gi = g.Items(groupIndex);
  for (int p = gi.FirstPos; p <= gi.LastPos; ++p) list.push_back(Info()->RecordList()[std::size_t(p)]);
}

void TcxDataControllerGroups::CollectRowRecords(std::vector<int>& list, int row) const {
  CollectGroupRecords(list, GroupIndexOfRow(row));
}

bool TcxDataControllerGroups::IsRowInsideGroupRow(int row, int groupRow) const {
  if (!Info()->IsGrouped()) return false;
  int gr = GroupIndexOfRow(row);
  int gg = GroupIndexOfRow(groupRow);
  if (gr == gg) return true;
  const TcxDataGroups& g = Info()->DataGroups();
  if (gr < 0 || gg < 0) return false;
  return g.Items(gr).Level > g.Items(gg).Level && gr >= g.Items(gg).BeginIndex && gr <= g.Items(gg).EndIndex &&
         g.Items(gg).Level < g.LevelCount() - 1;
}

}  // namespace korvan
