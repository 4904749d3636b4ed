// Random operation sequences on an unbound data controller, compared after every step with a
// small reference that works everything out from the records by the pipeline's rules: the
// filtered and sorted record list, the groups with their expansion, the rows, the focus and the
// footer and group summaries. The reference knows nothing of typed keys, kept orders or kept
// groups; it sorts with a plain comparison, builds groups by comparing neighbours, saves the
// expanded groups by their values and finds them again by value.
//
// CTest runs a few dozen fixed seeds; KORVAN_SEQUENCE_SEED / _COUNT / _STEPS run others
// (tests/support/SequenceSeeds.h). A failure names the seed, the step and every operation so far.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DataControllerFixture.h"
#include "data/cxFilter.h"
#include "rtl/Variants.h"
#include "tests/support/SequenceSeeds.h"

using namespace korvan;
using namespace dc_fixture;

namespace {

// Items: 0 Integer, 1 Float, 2 String, 3 DateTime.
constexpr int kItemCount = 4;
constexpr int kIntItem = 0, kFloatItem = 1, kTextItem = 2, kDateItem = 3;
using TRecordValues = std::array<Variant, kItemCount>;

// Values whose sums are exact in any order (so a sum is the same however it is added up).
const int kInts[] = {-3, 0, 2, 5, 7, 100, 2147483647};
const double kFloats[] = {-2.5, -0.0, 0.0, 0.125, 1.5, 3.75, 1e6};
const char* const kTexts[] = {"a", "A", "b", "ab", "", "\xC3\xA9", "\xC3\x89", "zz", "\xE6\x97\xA5\xE6\x9C\xAC"};
const double kDates[] = {36526.0, 45000.0, 45000.5, 45001.25, 50000.75};
const char* const kPatterns[] = {"a%", "%b", "%", "_", "a_", "%\xC3\xA9%", "A%", "%%", "", "__", "_b%"};

// Upper case as the locale gives it, for the texts above.
std::string UpperText(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(s[i]);
    if (ch >= 'a' && ch <= 'z') {
      out += char(ch - 'a' + 'A');
    } else if (ch == 0xC3 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0xA0 &&
               static_cast<unsigned char>(s[i + 1]) <= 0xBE && static_cast<unsigned char>(s[i + 1]) != 0xB7) {
      out += s[i];
      out += char(static_cast<unsigned char>(s[i + 1]) - 0x20);
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

int Sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// The order of two values of one item: Null first, numbers and dates by value, texts by their
// bytes (upper-cased first when compared without case).
int CompareValues(const Variant& a, const Variant& b, bool withoutCase) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  if (a.IsString() && b.IsString()) {
    std::string x = a.AsString(), y = b.AsString();
    if (withoutCase) {
      x = UpperText(x);
      y = UpperText(y);
    }
    return Sign(x.compare(y));
  }
  double x = a.AsDouble(), y = b.AsDouble();
  return x == y ? 0 : (x < y ? -1 : 1);
}

// LIKE: "%" any run (a "%" before more pattern leaves a character for it), "_" one character.
bool LikeFrom(const std::u32string& t, std::size_t ti, const std::u32string& p, std::size_t pi) {
  if (pi == p.size()) return ti == t.size();
  char32_t c = p[pi];
  if (c == U'%') {
    if (pi + 1 == p.size()) return true;
    for (std::size_t k = ti; k < t.size(); ++k)
      if (LikeFrom(t, k, p, pi + 1)) return true;
    return false;
  }
  if (ti == t.size()) return false;
  return (c == U'_' || c == t[ti]) && LikeFrom(t, ti + 1, p, pi + 1);
}

std::u32string Characters(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c < 0xE0 ? 2 : (c < 0xF0 ? 3 : 4));
    char32_t cp = n == 1 ? c : (c & (0xFF >> (n + 1)));
    for (int k = 1; k < n && i + std::size_t(k) < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
    out += cp;
    i += std::size_t(n);
  }
  return out;
}

bool Like(const std::string& text, const std::string& pattern) { return LikeFrom(Characters(text), 0, Characters(pattern), 0); }

struct TCondition {
  int Item;
  TcxFilterOperatorKind Kind;
  Variant Value;  // a pair for BETWEEN, a list for IN
};

// A text compared without case is upper-cased first (a list element by element).
Variant Prepared(const Variant& v, bool withoutCase) {
  if (!withoutCase) return v;
  if (v.IsString()) return Variant(String(UpperText(v.AsString())));
  if (v.IsArray()) {
    std::vector<Variant> items;
    for (int i = 0; i <= VarArrayHighBound(v, 1); ++i) items.push_back(Prepared(v.GetElement(i), true));
    return VarArrayOf(items);
  }
  return v;
}

bool ConditionHolds(const TCondition& k, const Variant& record, bool withoutCase) {
  const Variant v = Prepared(record, withoutCase);
  const Variant w = Prepared(k.Value, withoutCase);
  TcxFilterOperatorKind kind = k.Kind;
  if (w.IsNull() && (kind == foEqual || kind == foLike)) kind = foIsNull;
  if (w.IsNull() && (kind == foNotEqual || kind == foNotLike)) kind = foIsNotNull;
  auto cmp = [](const Variant& a, const Variant& b) { return CompareValues(a, b, false); };
  switch (kind) {
    case foEqual: return cmp(v, w) == 0;
    case foNotEqual: return cmp(v, w) != 0;
    case foLess: return cmp(v, w) < 0;
    case foLessEqual: return cmp(v, w) <= 0;
    case foGreater: return cmp(v, w) > 0;
    case foGreaterEqual: return cmp(v, w) >= 0;
    case foLike: return Like(VarToStr(v), VarToStr(w));
    case foNotLike: return !Like(VarToStr(v), VarToStr(w));
    case foBetween: return cmp(w.GetElement(0), v) <= 0 && cmp(v, w.GetElement(1)) <= 0;
    case foNotBetween: return !(cmp(w.GetElement(0), v) <= 0 && cmp(v, w.GetElement(1)) <= 0);
    case foInList:
    case foNotInList: {
      bool in = false;
      for (int i = 0; i <= VarArrayHighBound(w, 1); ++i) in |= !v.IsNull() && cmp(v, w.GetElement(i)) == 0;
      return kind == foInList ? in : !in;
    }
    case foIsNull: return v.IsNull();
    case foIsNotNull: return !v.IsNull();
    default: return true;
  }
}

struct TRefGroup {
  int Level = 0;
  int First = 0, Last = 0;  // positions in the record list
  int Parent = -1;
  bool Expanded = false;
  int Row = 0;
};

struct TRow {
  int Level;
  bool Expanded;
  int Record;
  int Group;  // the group shown in the row (a data row: its innermost group)
};

struct TSummaryItem {
  int Item;
  TcxSummaryKind Kind;
};

using TItemOrder = std::pair<int, TcxDataSortOrder>;

// The controller worked out from its records, by the rules of the pipeline.
class TReference {
 public:
  // --- state the operations set
  std::vector<TRecordValues> Records;
  TcxDataControllerOptions Options{dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding};
  std::vector<TItemOrder> Sorting;      // in priority order
  std::vector<int> Grouping;            // items in level order
  std::vector<TCondition> Conditions;
  TcxFilterBoolOperatorKind BoolOperator = fboAnd;
  bool FilterActive = false;
  bool FilterWithoutCase = false;
  std::vector<TSummaryItem> Footer, GroupItems;
  bool NullIgnore = false;

  // --- what the pipeline made of it
  std::vector<int> List;  // the filtered records in display order
  std::vector<TRefGroup> Groups;
  int GroupLevels = 0;  // levels of the group list (0 when there are no groups)
  std::vector<TRow> Rows;

  int FocusRow = -1, FocusRecord = -1, FocusLevel = -1;

  // --- operations (each as the controller takes it)
  void Lock() { ++lock_; }
  void Unlock() {
    --lock_;
    CheckChanges();
  }

  void SetRecordValue(int record, int item, const Variant& v) {
    Records[std::size_t(record)][std::size_t(item)] = v;
    DataChanged(false);
  }
  int AppendRecord() {
    Records.push_back(NullRecord());
    DataChanged(true);
    return int(Records.size()) - 1;
  }
  void InsertRecord(int index) {
    Records.insert(Records.begin() + index, NullRecord());
    for (int& r : List)
      if (r >= index) ++r;
    if (FocusRecord >= index) ++FocusRecord;
    DataChanged(true);
  }
  void DeleteRecord(int record) {
    if (record == edit_.Record) edit_.Record = kNoRecord;
    Records.erase(Records.begin() + record);
    for (int& r : List) r = r == record ? -1 : (r > record ? r - 1 : r);
    if (FocusRecord > record) --FocusRecord;
    DataChanged(true);
  }
  void Refresh() {
    Lock();
    RefreshRecords();
    Unlock();
  }
  void SetOptions(TcxDataControllerOptions o) {
    if (o == Options) return;
    Options = o;
    Refresh();
  }

  // A change of the filter (conditions, operator or active flag).
  void FilterChanged() {
    checkFocusAfterFilter_ = true;
    Lock();
    RefreshRecords();
    Unlock();
  }

  void ChangeSortOrder(int item, TcxDataSortOrder order) {
    if (SortOrderOf(item) == order) return;
    sortingChangedMark_ = true;
    std::vector<TcxDataSortOrder> before = GroupingOrders();
    auto it = std::find_if(Sorting.begin(), Sorting.end(), [item](const TItemOrder& e) { return e.first == item; });
    if (order == soNone)
      Sorting.erase(it);
    else if (it != Sorting.end())
      it->second = order;
    else
      Sorting.push_back({item, order});
    changes_ |= kSorting;
    if (GroupingOrders() != before) changes_ |= kGrouping | kSorting | kSummary;
    CheckChanges();
  }
  void ClearSorting(bool keepGrouping) {
    std::size_t count = Sorting.size();
    std::vector<TcxDataSortOrder> before = GroupingOrders();
    if (keepGrouping)
      std::erase_if(Sorting, [this](const TItemOrder& e) { return LevelOf(e.first) == -1; });
    else
      Sorting.clear();
    if (Sorting.size() != count) {
      sortingChangedMark_ = true;
      changes_ |= kSorting;
    }
    if (GroupingOrders() != before) changes_ |= kGrouping | kSorting | kSummary;
    CheckChanges();
  }
  void ChangeGroupIndex(int item, int level) {
    int current = LevelOf(item);
    if (current == level) return;
    groupingChangedMark_ = true;
    if (level < 0) {
      Grouping.erase(Grouping.begin() + current);
    } else if (current == -1) {
      Grouping.insert(Grouping.begin() + std::min<int>(level, int(Grouping.size())), item);
    } else {
      Grouping.erase(Grouping.begin() + current);
      Grouping.insert(Grouping.begin() + std::min<int>(level, int(Grouping.size())), item);
    }
    changes_ |= kGrouping | kSorting | kSummary;
    CheckChanges();
  }
  void ClearGrouping() {
    if (!Grouping.empty()) {
      groupingChangedMark_ = true;
      changes_ |= kGrouping | kSorting | kSummary;
    }
    Grouping.clear();
    CheckChanges();
  }

  void ChangeExpanding(int row, bool expanded, bool recursive) {
    if (Groups.empty() || AlwaysExpanded()) return;
    int g = Rows[std::size_t(row)].Level < GroupLevels ? Rows[std::size_t(row)].Group : -1;
    if (g != -1) {
      Groups[std::size_t(g)].Expanded = expanded;
      if (recursive)
        for (std::size_t i = std::size_t(g) + 1; i < Groups.size() && Groups[i].Level > Groups[std::size_t(g)].Level; ++i)
          Groups[i].Expanded = expanded;
    }
    Renumber();
    changes_ |= kExpanding;
    Lock();
    if (!expanded) FocusAfterCollapse();
    Unlock();
  }
  // Every group expanded or collapsed; the focus moves to the group row that hides its record
  // (after a full collapse too, else the run would open the focused record's groups again).
  void FullExpandOrCollapse(bool expanded) {
    if (Groups.empty() || AlwaysExpanded()) return;
    for (auto& g : Groups) g.Expanded = expanded;
    Renumber();
    changes_ |= kExpanding;
    Lock();
    FocusAfterCollapse();
    Unlock();
  }

  void FocusRowIndex(int row) {
    Lock();
    ChangeFocusedRow(row);
    Unlock();
  }
  void FocusRecordIndex(int record) { FocusRowIndex(RowOfRecord(record)); }
  int FocusedRecordIndex() const {
    return FocusRow < 0 || FocusRow >= int(Rows.size()) ? -1 : Rows[std::size_t(FocusRow)].Record;
  }

  void DeleteFocused() {
    if (FocusRow == -1) return;
    // The nearest row's record is focused afterwards.
    int r = NearestRowIndex(FocusRow);
    nearest_ = r == -1 ? -1 : Rows[std::size_t(r)].Record;
    const TRow& focused = Rows[std::size_t(FocusRow)];
    if (focused.Level < GroupLevels) {
      std::vector<int> list;
      const TRefGroup& g = Groups[std::size_t(focused.Group)];
      for (int p = g.First; p <= g.Last; ++p) list.push_back(List[std::size_t(p)]);
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
      if (nearest_ != -1) {
        int n = nearest_;
        nearest_ -= int(std::count_if(list.begin(), list.end(), [n](int x) { return x <= n; }));
      }
      Lock();
      for (auto it = list.rbegin(); it != list.rend(); ++it) DeleteRecord(*it);
      Unlock();
      FocusNearestRecord();
    } else {
      int f = FocusedRecordIndex();
      if (nearest_ >= f) --nearest_;
      DeleteRecord(f);
      FocusNearestRecord();
    }
    nearest_ = -1;
    // The selection is cleared: one more run.
    changes_ |= kSelection;
    CheckChanges();
  }

  void SummaryChanged() {
    changes_ |= kSummary;
    CheckChanges();
  }

  // --- editing through the provider: a new record appended or inserted, or the focused one
  // edited; it stays between its neighbours (an edited one in the group of the values it had)
  // until it is posted.
  bool IsEditing() const { return edit_.Record != kNoRecord; }
  void Append() { InsertOrAppend(true); }
  void Insert() { InsertOrAppend(false); }
  void Edit() {
    edit_.Record = FocusRow == -1 ? kNoRecord : FocusedRecordIndex();
    if (edit_.Record >= 0) {
      // Its neighbours in the record list keep it in its place.
      edit_.Prev = edit_.Next = kNoRecord;
      int p = PositionOf(edit_.Record);
      if (p + 1 < int(List.size()))
        edit_.Next = List[std::size_t(p + 1)];
      else
        edit_.Prev = List[std::size_t(p == 0 ? p : p - 1)];
    }
    if (edit_.Record == kNoRecord) return;
    if (!edit_.Inserting) {
      edit_.Saved = true;
      edit_.Copy = Records[std::size_t(edit_.Record)];
    }
  }
  void SetEditValue(int item, const Variant& v) {
    SetRecordValue(edit_.Record, item, v);
    edit_.Modified = true;
  }
  void Post() {
    checkFocusAfterFilter_ = true;
    if (!IsEditing()) return;
    Lock();
    if (edit_.Inserting && !edit_.Modified) {
      ProviderCancel(false);
    } else {
      ResetEditing();
    }
    RefreshRecords();
    Unlock();
  }
  void Cancel() {
    int row = FocusRow;
    if (IsEditing()) ProviderCancel(true);
    row = std::min(row, int(Rows.size()) - 1);
    FocusRowIndex(row);
  }

  // --- what the checks read
  std::vector<Variant> FooterValues() const {
    std::vector<Variant> out;
    for (const TSummaryItem& s : Footer) out.push_back(Summary(s, 0, int(List.size()) - 1));
    return out;
  }
  std::vector<Variant> GroupValues(int g) const {
    std::vector<Variant> out;
    for (const TSummaryItem& s : GroupItems) out.push_back(Summary(s, Groups[std::size_t(g)].First, Groups[std::size_t(g)].Last));
    return out;
  }
  int LevelOf(int item) const {
    auto it = std::find(Grouping.begin(), Grouping.end(), item);
    return it == Grouping.end() ? -1 : int(it - Grouping.begin());
  }

 private:
  // The pipeline's change bits.
  enum : unsigned {
    kRecords = 0x1, kGrouping = 0x2, kSorting = 0x4, kFocus = 0x8, kExpanding = 0x20, kSelection = 0x80,
    kSummary = 0x100, kFocusedRecordChanged = 0x200
  };

  static TRecordValues NullRecord() {
    TRecordValues r;
    for (auto& v : r) v = Null();
    return r;
  }
  bool AlwaysExpanded() const { return Options.Contains(dcoGroupsAlwaysExpanded); }
  bool WithoutCase(int item) const { return item == kTextItem && Options.Contains(dcoCaseInsensitive); }

  TcxDataSortOrder SortOrderOf(int item) const {
    for (const TItemOrder& e : Sorting)
      if (e.first == item) return e.second;
    return soNone;
  }
  // A grouping field takes its sorting entry's order, ascending without one.
  std::vector<TcxDataSortOrder> GroupingOrders() const {
    std::vector<TcxDataSortOrder> out;
    for (int item : Grouping) out.push_back(SortOrderOf(item) == soNone ? soAscending : SortOrderOf(item));
    return out;
  }
  // Grouping fields first, then the sorting fields that do not group.
  std::vector<TItemOrder> TotalSorting() const {
    std::vector<TItemOrder> out;
    std::vector<TcxDataSortOrder> orders = GroupingOrders();
    for (std::size_t l = 0; l < Grouping.size(); ++l) out.push_back({Grouping[l], orders[l]});
    for (const TItemOrder& e : Sorting)
      if (LevelOf(e.first) == -1) out.push_back(e);
    return out;
  }

  void DataChanged(bool focusedRecordMayMove) {
    if (focusedRecordMayMove) changes_ |= kFocusedRecordChanged;
    RefreshRecords();
    CheckChanges();
  }
  void RefreshRecords() {
    changes_ |= kRecords | kSummary;
    if (!Sorting.empty()) changes_ |= kSorting;
    if (!Grouping.empty()) changes_ |= kGrouping;
  }
  void CheckChanges() {
    if (lock_ == 0 && changes_ != 0) Recalculate();
  }

  // --- the run
  void Recalculate() {
    unsigned ch = changes_;
    // The expansion saved by value when the groups are rebuilt from new records or fields.
    std::vector<std::pair<int, std::vector<Variant>>> saved;  // level, values of levels 0..level
    bool saving = Options.Contains(dcoSaveExpanding) && (ch & (kRecords | kGrouping));
    bool savedSameFields = false;
    std::vector<int> savedFields;
    if (saving && GroupingConsistent()) {
      savedFields = groupFields_;
      int d = 0;
      for (const TRefGroup& g : Groups) {
        if (g.Level > d) continue;
        if (!g.Expanded) {
          d = g.Level;
          continue;
        }
        d = g.Level + 1;
        int r = NameRecord(g);
        if (r == -1 || AlwaysExpanded()) continue;
        std::vector<Variant> path;
        for (int l = 0; l <= g.Level; ++l) path.push_back(ValuesOf(r)[std::size_t(groupFields_[std::size_t(l)])]);
        // The path of an inner group takes its ancestors' values as they were saved.
        if (!saved.empty())
          for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            if (it->first == g.Level - 1) {
              for (int l = 0; l < g.Level; ++l) path[std::size_t(l)] = it->second[std::size_t(l)];
              break;
            }
        saved.push_back({g.Level, path});
      }
    }
    if (ch & kRecords) {
      List.clear();
      for (int r = 0; r < int(Records.size()); ++r)
        if (r == edit_.Record || Passes(r)) List.push_back(r);
      if (int(List.size()) < int(Records.size()) && FilterFilters() && checkFocusAfterFilter_) {
        checkFocusAfterFilter_ = false;
        filterChangedMark_ = true;
      }
    }
    if (ch & (kGrouping | kSorting)) SortList();
    if (ch & kGrouping) BuildGroups();
    Renumber();
    if ((ch & (kGrouping | kSorting)) && Options.Contains(dcoFocusTopRowAfterSorting) &&
        (groupingChangedMark_ || sortingChangedMark_)) {
      FocusRow = FocusRecord = FocusLevel = -1;
      ChangeFocusedRow(0);
    }
    // Restoring: always-expanded groups, then the saved ones, found by their values.
    if (!Groups.empty() && AlwaysExpanded())
      for (auto& g : Groups) g.Expanded = true;
    savedSameFields = saving && savedFields == groupFields_ && !Groups.empty();
    if (savedSameFields)
      for (const auto& [level, path] : saved) {
        int g = FindGroup(level, path);
        if (g != -1) Groups[std::size_t(g)].Expanded = true;
      }
    Renumber();
    RestoreFocus();
    changes_ = 0;
    groupingChangedMark_ = sortingChangedMark_ = filterChangedMark_ = false;
  }

  bool GroupingConsistent() const { return !Records.empty() && groupFields_ == Grouping && GroupLevels > 0; }

  // The record that names a group: its first record still there (a deletion leaves -1 until
  // the list is made again) other than the one being inserted or edited, which belongs to the
  // group of its values when editing began or of the next record it stays before; alone, it
  // names the group by those.
  int NameRecord(const TRefGroup& g) const {
    bool alone = false;
    for (int p = g.First; p <= g.Last; ++p) {
      int r = List[std::size_t(p)];
      if (r == edit_.Record && IsEditing())
        alone = true;
      else if (r >= 0 && r < int(Records.size()))
        return r;
    }
    if (!alone) return -1;
    if (edit_.Saved) return kSavedRecord;
    return edit_.Next >= 0 && edit_.Next < int(Records.size()) ? edit_.Next : edit_.Record;
  }

  bool FilterFilters() const { return FilterActive && !Conditions.empty(); }
  bool Passes(int r) const {
    if (!FilterFilters()) return true;
    bool result = true, first = true;
    for (const TCondition& k : Conditions) {
      bool a = ConditionHolds(k, Records[std::size_t(r)][std::size_t(k.Item)], FilterWithoutCase);
      if (first) {
        result = (BoolOperator == fboAnd || BoolOperator == fboOr) ? a : !a;
        first = false;
      } else if (BoolOperator == fboAnd) {
        result = result && a;
      } else if (BoolOperator == fboOr) {
        result = result || a;
      } else if (BoolOperator == fboNotAnd) {
        result = result || !a;
      } else {
        result = result && !a;
      }
    }
    return result;
  }

  int CompareOn(int a, int b, const TItemOrder& e) const {
    int c = CompareValues(ValuesOf(a)[std::size_t(e.first)], ValuesOf(b)[std::size_t(e.first)], WithoutCase(e.first));
    return e.second == soDescending ? -c : c;
  }
  // The record being inserted or edited sorts last (after its previous neighbour) or right
  // before its next neighbour; ties go by record index.
  int SortCompare(int a, int b, const std::vector<TItemOrder>& total) const {
    if (a == b) return 0;
    if (HasNeighbour()) {
      int e = edit_.Record;
      if (a == e) {
        if (edit_.Prev != kNoRecord) return 1;
        if (b == edit_.Next) return -1;
        a = edit_.Next;
      } else if (b == e) {
        if (edit_.Prev != kNoRecord) return -1;
        if (a == edit_.Next) return 1;
        b = edit_.Next;
      }
    }
    for (const TItemOrder& e : total) {
      int c = CompareOn(a, b, e);
      if (c != 0) return c;
    }
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  void SortList() {
    // With no sorting field the records come back in index order (ties go by record index).
    std::vector<TItemOrder> total = TotalSorting();
    std::sort(List.begin(), List.end(), [&](int a, int b) { return SortCompare(a, b, total) < 0; });
  }
  // The edited record belongs to the group of its values when editing began; a new one to the
  // group of the neighbour it stays with.
  int CompareGroupValues(int a, int b, const TItemOrder& entry) const {
    if (a == b) return 0;
    int e = edit_.Record;
    if (edit_.Saved && e != kNoRecord) {
      if (a == e)
        a = kSavedRecord;
      else if (b == e)
        b = kSavedRecord;
    } else if (HasNeighbour()) {
      if (a == e) {
        if (edit_.Prev != kNoRecord || b == edit_.Next) return 0;
        a = edit_.Next;
      } else if (b == e) {
        if (edit_.Prev != kNoRecord || a == edit_.Next) return 0;
        b = edit_.Next;
      }
    }
    return CompareOn(a, b, entry);
  }

  void BuildGroups() {
    Groups.clear();
    groupFields_ = Grouping;
    GroupLevels = 0;
    int levels = int(Grouping.size());
    if (List.empty() || levels == 0) {
      groupFields_.clear();
      return;
    }
    GroupLevels = levels;
    std::vector<TItemOrder> total = TotalSorting();
    std::vector<int> open(std::size_t(levels), -1);
    auto openAt = [&](int level, int p) {
      TRefGroup g;
      g.Level = level;
      g.First = p;
      g.Parent = level == 0 ? -1 : open[std::size_t(level - 1)];
      Groups.push_back(g);
      open[std::size_t(level)] = int(Groups.size()) - 1;
    };
    for (int l = 0; l < levels; ++l) openAt(l, 0);
    for (int p = 1; p < int(List.size()); ++p) {
      for (int l = 0; l < levels; ++l) {
        int first = List[std::size_t(Groups[std::size_t(open[std::size_t(l)])].First)];
        if (CompareGroupValues(List[std::size_t(p)], first, total[std::size_t(l)]) == 0) continue;
        for (int j = l; j < levels; ++j) {
          Groups[std::size_t(open[std::size_t(j)])].Last = p - 1;
          openAt(j, p);
        }
        break;
      }
    }
    for (int l = 0; l < levels; ++l) Groups[std::size_t(open[std::size_t(l)])].Last = int(List.size()) - 1;
  }

  // The group of the level whose values of levels 0 .. level are the path, -1.
  int FindGroup(int level, const std::vector<Variant>& path) const {
    for (int g = 0; g < int(Groups.size()); ++g) {
      if (Groups[std::size_t(g)].Level != level) continue;
      int r = NameRecord(Groups[std::size_t(g)]);
      bool same = true;
      for (int l = 0; l <= level && same; ++l)
        same = CompareValues(ValuesOf(r)[std::size_t(groupFields_[std::size_t(l)])], path[std::size_t(l)],
                             WithoutCase(groupFields_[std::size_t(l)])) == 0;
      if (same) return g;
    }
    return -1;
  }

  // Row numbers in display order: a group hidden in a collapsed one shares that one's row.
  void Renumber() {
    Rows.clear();
    if (Groups.empty()) {
      for (int p = 0; p < int(List.size()); ++p) Rows.push_back({0, false, List[std::size_t(p)], -1});
      return;
    }
    for (int g = 0; g < int(Groups.size()); ++g) {
      TRefGroup& x = Groups[std::size_t(g)];
      int shown = ShownGroup(g);
      if (shown != g) {
        x.Row = Groups[std::size_t(shown)].Row;
        continue;
      }
      x.Row = int(Rows.size());
      Rows.push_back({x.Level, x.Expanded, List[std::size_t(x.First)], g});
      if (x.Level == GroupLevels - 1 && x.Expanded)
        for (int p = x.First; p <= x.Last; ++p) Rows.push_back({GroupLevels, false, List[std::size_t(p)], g});
    }
  }
  // The group shown in the group's row: its outermost collapsed ancestor, or itself.
  int ShownGroup(int g) const {
    int shown = g;
    for (int a = Groups[std::size_t(g)].Parent; a != -1; a = Groups[std::size_t(a)].Parent)
      if (!Groups[std::size_t(a)].Expanded) shown = a;
    return shown;
  }
  int InnermostGroupOf(int p) const {
    for (int g = 0; g < int(Groups.size()); ++g)
      if (Groups[std::size_t(g)].Level == GroupLevels - 1 && Groups[std::size_t(g)].First <= p && p <= Groups[std::size_t(g)].Last) return g;
    return -1;
  }
  int AncestorAt(int g, int level) const {
    while (g != -1 && Groups[std::size_t(g)].Level != level) g = Groups[std::size_t(g)].Parent;
    return g;
  }
  bool ExpandParents(int g, bool self) {
    bool changed = false;
    for (int a = self ? g : Groups[std::size_t(g)].Parent; a != -1; a = Groups[std::size_t(a)].Parent)
      if (!Groups[std::size_t(a)].Expanded) changed = Groups[std::size_t(a)].Expanded = true;
    if (changed) Renumber();
    return changed;
  }
  int DataRowOf(int g, int p) const { return Groups[std::size_t(g)].Row + p - Groups[std::size_t(g)].First + 1; }
  int PositionOf(int record) const {
    auto it = std::find(List.begin(), List.end(), record);
    return it == List.end() ? -1 : int(it - List.begin());
  }

  // --- focus
  // Unless forced, the move asks whether the record may take the focus, which posts (an edit
  // pending or not), and a post marks the focus to be checked after the next filtering.
  void ChangeFocusedRow(int row, bool force = false) {
    row = std::clamp(row, -1, int(Rows.size()) - 1);
    if (row == FocusRow) return;
    if (!force && (row < 0 ? -1 : Rows[std::size_t(row)].Record) != edit_.Record) checkFocusAfterFilter_ = true;
    FocusRow = row;
    if (row >= 0) {
      FocusLevel = Rows[std::size_t(row)].Level;
      FocusRecord = Rows[std::size_t(row)].Record;
    } else {
      FocusLevel = FocusRecord = -1;
    }
    changes_ |= kFocus;
  }
  // The row that shows the focused record after a rebuild, or after a collapse.
  int FocusedRecordRow(bool afterCollapse) {
    if (FocusRecord < 0) return -1;
    int p = PositionOf(FocusRecord);
    if (p == -1) return -1;
    if (Groups.empty()) return p;
    int g = InnermostGroupOf(p);
    int L = FocusLevel;
    if (!afterCollapse) {
      // A record that starts its innermost group, focused at a grouping level (or at none): the
      // group reached from there through first children, up to that level, with its ancestors
      // expanded. Any other record (one that a filter, a sort or a deletion no longer put first
      // in its group): its group and the group's ancestors expanded, its data row.
      if (((L >= 0 && L < GroupLevels) || L == -1) && p == Groups[std::size_t(g)].First) {
        int a = g;
        while (Groups[std::size_t(a)].Level != L && Groups[std::size_t(a)].Parent != -1 &&
               Groups[std::size_t(Groups[std::size_t(a)].Parent)].First == Groups[std::size_t(a)].First)
          a = Groups[std::size_t(a)].Parent;
        ExpandParents(a, false);
        return Groups[std::size_t(a)].Row;
      }
      ExpandParents(g, true);
      return DataRowOf(g, p);
    }
    int v = ShownGroup(g);
    if (L == GroupLevels) {
      if (g == v && Groups[std::size_t(g)].Expanded) return DataRowOf(g, p);
      L = L - 1;
    }
    if (L < 0 && g == v) return Groups[std::size_t(g)].Row;
    int a = AncestorAt(g, L);
    return a == -1 ? -1 : Groups[std::size_t(a)].Row;
  }
  void FocusAfterCollapse() {
    int r = FocusedRecordRow(true);
    if (r != FocusRow) ChangeFocusedRow(r);
  }
  void RestoreFocus() {
    int r = FocusedRecordRow(false);
    if (r != FocusRow) {
      bool stale = FocusRow < 0 || FocusRow >= int(Rows.size()) || Rows[std::size_t(FocusRow)].Record != FocusRecord;
      if (stale) ChangeFocusedRow(r, true);
    }
    if (filterChangedMark_ && FocusRow == -1 && !edit_.Inserting) {
      filterChangedMark_ = false;
      FocusRow = FocusRecord = FocusLevel = -1;
      ChangeFocusedRow(0);
    }
  }
  // The row of a record, its groups expanded (then a run when that changed the expansion).
  int RowOfRecord(int record) {
    int p = PositionOf(record);
    if (p == -1) return -1;
    if (Groups.empty()) return p;
    int g = InnermostGroupOf(p);
    if (ExpandParents(g, true)) {
      changes_ |= kExpanding;
      CheckChanges();
    }
    return DataRowOf(g, p);
  }
  int NearestRowIndex(int row) const {
    int n = int(Rows.size());
    if (Groups.empty()) return row + 1 < n ? row + 1 : row - 1;
    auto level = [this](int r) { return Rows[std::size_t(r)].Level; };
    if (row + 1 < n && level(row + 1) == level(row)) return row + 1;
    if (row - 1 >= 0 && level(row - 1) == level(row)) return row - 1;
    if (row == n - 1) return row == 0 ? row : row - 1;
    return row + 1;
  }
  void FocusNearestRecord() {
    if (nearest_ == -1) {
      if (lock_ == 0 && FocusedRecordIndex() == -1 && !Rows.empty()) FocusRecordIndex(Rows.back().Record);
    } else if (nearest_ < int(Records.size())) {
      FocusRecordIndex(nearest_);
    }
  }

  // --- summaries
  Variant Summary(const TSummaryItem& s, int from, int to) const {
    Variant sv;  // empty: nothing taken yet
    int count = 0;
    for (int p = from; p <= to; ++p) {
      const Variant& v = Records[std::size_t(List[std::size_t(p)])][std::size_t(s.Item)];
      if (NullIgnore && v.IsNull()) continue;
      if (sv.IsEmpty()) {
        if (s.Kind != skCount && !(v.IsNull() && (s.Kind == skMin || s.Kind == skMax))) {
          sv = v;
          if (sv.IsNull() && (s.Kind == skSum || s.Kind == skAverage)) sv = 0;
        }
      } else if (!v.IsNull() && !sv.IsNull()) {
        if (s.Kind == skSum || s.Kind == skAverage) {
          if (v.IsString()) {
          } else if (VarIsOrdinal(sv) && VarIsOrdinal(v)) {
            sv = Variant(sv.AsInt64() + v.AsInt64());
          } else if ((sv.VarType() == varDate || v.VarType() == varDate) && sv.VarType() != varDouble &&
                     v.VarType() != varDouble) {
            // Dates added stay a date, also to the 0 of a sum that a Null started.
            sv = VarFromDateTime(sv.AsDouble() + v.AsDouble());
          } else {
            sv = Variant(sv.AsDouble() + v.AsDouble());
          }
        } else if (s.Kind == skMin && CompareValues(v, sv, false) < 0) {
          sv = v;
        } else if (s.Kind == skMax && CompareValues(v, sv, false) > 0) {
          sv = v;
        }
      }
      ++count;
    }
    if (sv.IsEmpty()) sv = Null();
    if (s.Kind == skCount) return Variant(count);
    // An integer total is an Integer while it fits 32 bits (the integer item holds 32-bit values).
    if ((s.Kind == skSum || s.Kind == skAverage) && VarIsOrdinal(sv)) {
      const Int64 total = sv.AsInt64();
      sv = total >= INT32_MIN && total <= INT32_MAX ? Variant(Integer(total)) : Variant(total);
    }
    // The average of dates is a date.
    if (s.Kind == skAverage && count > 0 && !sv.IsNull())
      return sv.VarType() == varDate ? VarFromDateTime(sv.AsDouble() / count) : Variant(sv.AsDouble() / count);
    return sv;
  }

  static constexpr int kNoRecord = -2147483647;  // no record is being edited
  static constexpr int kSavedRecord = -2;        // the edited record's values when editing began
  struct TEditing {
    int Record = kNoRecord;
    bool Inserting = false, Modified = false;
    int Prev = kNoRecord, Next = kNoRecord;
    bool Saved = false;
    TRecordValues Copy;
  } edit_;

  bool HasNeighbour() const { return edit_.Prev != kNoRecord || edit_.Next != kNoRecord; }
  const TRecordValues& ValuesOf(int r) const { return r == kSavedRecord ? edit_.Copy : Records[std::size_t(r)]; }
  void ResetEditing() { edit_ = TEditing(); }
  std::vector<Variant> GroupingValues(int r) const {
    std::vector<Variant> out(Grouping.size(), Null());
    if (r >= 0 && r < int(Records.size()))
      for (std::size_t l = 0; l < Grouping.size(); ++l) out[l] = Records[std::size_t(r)][std::size_t(Grouping[l])];
    return out;
  }
  void InsertOrAppend(bool append) {
    Lock();
    std::vector<Variant> values;
    if (append) {
      int r = Rows.empty() ? -1 : Rows.back().Record;
      values = GroupingValues(r);
      edit_.Record = AppendRecord();
      edit_.Prev = r;
    } else {
      changes_ |= kSelection;  // the selection is cleared
      int r = FocusedRecordIndex();
      if (r < 0) r = 0;
      values = GroupingValues(r);
      int at = std::min(r, int(Records.size()));
      InsertRecord(at);
      edit_.Record = at;
      edit_.Next = r >= at ? r + 1 : r;
    }
    if (!Grouping.empty() && Options.Contains(dcoAssignGroupingValues))
      for (std::size_t l = 0; l < Grouping.size(); ++l) SetRecordValue(edit_.Record, Grouping[l], values[l]);
    edit_.Inserting = true;
    Unlock();
    FocusRecordIndex(edit_.Record);
  }
  void ProviderCancel(bool inCancel) {
    Lock();
    int e = edit_.Record;
    if (e != kNoRecord && e < int(Records.size())) {
      if (edit_.Inserting) {
        int f = FocusedRecordIndex();
        edit_.Record = kNoRecord;
        DeleteRecord(e);
        if (!inCancel && f >= int(Records.size()) && f > 0) FocusRecordIndex(f - 1);
      } else if (edit_.Saved) {
        Records[std::size_t(e)] = edit_.Copy;  // the values it had, which the next run sorts
        DataChanged(false);
      }
    }
    ResetEditing();
    Unlock();
  }

  int lock_ = 0;
  unsigned changes_ = 0;
  std::vector<int> groupFields_;  // the items of the group list's levels
  bool checkFocusAfterFilter_ = false, filterChangedMark_ = false;
  bool groupingChangedMark_ = false, sortingChangedMark_ = false;
  int nearest_ = -1;
};

// ---------------------------------------------------------------------------------------------
// The run: the same operations on the controller and on the reference.

class TSequence {
 public:
  // `records` records at first (a few more or less), at most `most` later.
  TSequence(unsigned seed, int records, int most) : state_(seed * 2654435761u + 1u), most_(most) {
    c_.AddTypedItem(TcxIntegerValueType::Class());
    c_.AddTypedItem(TcxFloatValueType::Class());
    c_.AddTypedItem(TcxStringValueType::Class());
    c_.AddTypedItem(TcxDateTimeValueType::Class());
    int n = records - records / 2 + Pick(records);
    c_.BeginUpdate();
    ref_.Lock();
    for (int i = 0; i < n; ++i) {
      int r = c_.AppendRecord();
      ref_.AppendRecord();
      for (int item = 0; item < kItemCount; ++item) SetValue(r, item, RandomValue(item));
    }
    c_.EndUpdate();
    ref_.Unlock();
  }

  // One random operation; false when the controller and the reference disagree afterwards.
  bool Step(std::string& message) {
    ++step_;
    c_.Log.clear();
    try {
      RandomOperation(false);
    } catch (const Exception& e) {
      message = "raised \"" + std::string(e.Message()) + "\"\n";
      return false;
    } catch (const TMismatch& m) {
      message = m.Message;
      return false;
    }
    return Compare(message);
  }

  const std::vector<std::string>& Trace() const { return trace_; }

 private:
  int Pick(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return int(state_ % uint64_t(n));
  }
  bool Chance(int percent) { return Pick(100) < percent; }

  Variant RandomValue(int item) {
    if (Pick(8) == 0) return Null();
    switch (item) {
      case kIntItem: return kInts[Pick(int(std::size(kInts)))];
      case kFloatItem: return kFloats[Pick(int(std::size(kFloats)))];
      case kTextItem:
        if (Pick(10) == 0) return Variant(String("n" + std::to_string(++newTexts_)));  // a new distinct text
        return Variant(String(kTexts[Pick(int(std::size(kTexts)))]));
      case kDateItem: return VarFromDateTime(kDates[Pick(int(std::size(kDates)))]);
      default: return Null();
    }
  }
  // A filter operand for the item (an integer now and then on the float item).
  Variant RandomOperand(int item) {
    if (item == kFloatItem && Pick(4) == 0) return kInts[Pick(4)];
    Variant v = RandomValue(item);
    while (v.IsNull()) v = RandomValue(item);
    return v;
  }

  static std::string Text(const Variant& v) {
    if (v.IsNull()) return "Null";
    if (v.IsArray()) {
      std::string s = "[";
      for (int i = 0; i <= VarArrayHighBound(v, 1); ++i) s += (i ? "," : "") + Text(v.GetElement(i));
      return s + "]";
    }
    if (v.IsString()) return "'" + std::string(v.AsString()) + "'";
    return std::string(VarToStr(v)) + " (type " + std::to_string(int(v.VarType())) + ")";
  }
  // A difference found in the middle of an operation.
  struct TMismatch {
    std::string Message;
  };
  void CheckNow(const char* when) {
    std::string m;
    if (!Compare(m)) throw TMismatch{std::string(when) + ":\n" + m};
  }

  void Note(const std::string& s) { trace_.push_back(std::to_string(step_) + ": " + s); }

  void SetValue(int record, int item, const Variant& v) {
    c_.SetValue(record, item, v);
    ref_.SetRecordValue(record, item, v);
  }

  void RandomOperation(bool inBracket) {
    int n = int(ref_.Records.size());
    int rows = int(ref_.Rows.size());
    switch (Pick(inBracket ? 12 : 21)) {
      case 0: {  // append a record with some values
        if (n > most_) break;
        bool bracket = Chance(50);
        Note(std::string("append") + (bracket ? " (bracketed)" : ""));
        if (bracket) Begin();
        int r = c_.AppendRecord();
        ref_.AppendRecord();
        for (int item = 0; item < kItemCount; ++item)
          if (Chance(80)) SetValue(r, item, RandomValue(item));
        if (bracket) End();
        break;
      }
      case 1: {  // insert a record
        if (n > most_) break;
        int at = Pick(n + 1);
        bool bracket = Chance(50);
        Note("insert at " + std::to_string(at) + (bracket ? " (bracketed)" : ""));
        if (bracket) Begin();
        int r = c_.InsertRecord(at);
        ref_.InsertRecord(at);
        for (int item = 0; item < kItemCount; ++item)
          if (Chance(80)) SetValue(r, item, RandomValue(item));
        if (bracket) End();
        break;
      }
      case 2:
      case 3: {  // edit a value (a new distinct text and Null among them)
        if (n == 0) break;
        int r = Pick(n), item = Pick(kItemCount);
        Variant v = RandomValue(item);
        Note("set record " + std::to_string(r) + " item " + std::to_string(item) + " to " + Text(v));
        SetValue(r, item, v);
        break;
      }
      case 4: {  // delete one or several records
        if (n == 0) break;
        int count = Chance(70) ? 1 : std::min(n, 2 + Pick(3));
        std::string s = "delete records";
        if (count > 1) Begin();
        for (int i = 0; i < count; ++i) {
          int r = Pick(int(ref_.Records.size()));
          s += " " + std::to_string(r);
          c_.DeleteRecord(r);
          ref_.DeleteRecord(r);
        }
        if (count > 1) End();
        Note(s);
        break;
      }
      case 5: {  // a new filter, a condition's value changed, or the filter switched on or off
        if (!ref_.Conditions.empty() && Chance(20)) {
          int i = Pick(int(ref_.Conditions.size()));
          TCondition& k = ref_.Conditions[std::size_t(i)];
          if (k.Kind == foBetween || k.Kind == foNotBetween || k.Kind == foInList || k.Kind == foNotInList ||
              k.Kind == foIsNull || k.Kind == foIsNotNull)
            break;
          k.Value = k.Kind == foLike || k.Kind == foNotLike ? Variant(String(kPatterns[Pick(int(std::size(kPatterns)))]))
                                                         : (Pick(12) == 0 ? Null() : RandomOperand(k.Item));
          Note("condition " + std::to_string(i) + " value " + Text(k.Value));
          static_cast<TcxFilterCriteriaItem*>(c_.Filter()->Root()->Items(i))->SetValue(k.Value);
          ref_.FilterChanged();
        } else if (Chance(30)) {
          bool active = !ref_.FilterActive;
          Note(std::string("filter ") + (active ? "on" : "off"));
          c_.Filter()->SetActive(active);
          ref_.FilterActive = active;
          ref_.FilterChanged();
        } else {
          NewFilter();
        }
        break;
      }
      case 6: {  // sort by an item (or clear the sorting)
        if (Chance(15)) {
          bool keep = Chance(50);
          Note(std::string("clear sorting") + (keep ? " but grouping" : ""));
          c_.ClearSorting(keep);
          ref_.ClearSorting(keep);
        } else {
          int item = Pick(kItemCount);
          auto order = TcxDataSortOrder(Pick(3));
          Note("sort item " + std::to_string(item) + (order == soNone ? " none" : order == soAscending ? " asc" : " desc"));
          c_.ChangeItemSortOrder(item, order);
          ref_.ChangeSortOrder(item, order);
        }
        break;
      }
      case 7: {  // group or ungroup an item
        if (Chance(10)) {
          Note("clear grouping");
          c_.Groups()->ClearGrouping();
          ref_.ClearGrouping();
          break;
        }
        int item = Pick(kItemCount);
        int current = ref_.LevelOf(item);
        int count = int(ref_.Grouping.size());
        int level;
        if (current != -1 && Chance(50))
          level = -1;
        else if (current == -1 && count < 2)
          level = Pick(count + 1);
        else if (current != -1 && count > 1)
          level = 1 - current;
        else
          break;
        Note("group item " + std::to_string(item) + " at level " + std::to_string(level));
        c_.Groups()->ChangeItemGroupIndex(item, level);
        ref_.ChangeGroupIndex(item, level);
        break;
      }
      case 8: {  // options
        TcxDataControllerOptions o = ref_.Options;
        const TcxDataControllerOption choices[] = {dcoSaveExpanding, dcoCaseInsensitive, dcoGroupsAlwaysExpanded,
                                                   dcoFocusTopRowAfterSorting};
        TcxDataControllerOption which = choices[Pick(Chance(70) ? 2 : 4)];
        if (o.Contains(which))
          o -= which;
        else
          o += which;
        const char* names[] = {"", "case insensitive", "", "", "save expanding", "", "focus top row after sorting", "groups always expanded"};
        Note(std::string("option ") + names[int(which)] + (o.Contains(which) ? " on" : " off"));
        c_.SetOptions(o);
        ref_.SetOptions(o);
        break;
      }
      case 9: {  // summaries added and removed
        SummaryOperation();
        break;
      }
      case 10: {  // a refresh
        Note("refresh");
        c_.Refresh();
        ref_.Refresh();
        break;
      }
      case 11: {  // a bracket around several operations
        if (inBracket) break;
        Note("begin update");
        Begin();
        for (int i = 1 + Pick(3); i > 0; --i) RandomOperation(true);
        Note("end update");
        End();
        break;
      }
      case 12:
      case 13:
      case 14: {  // expand or collapse a row
        if (rows == 0) break;
        int row = Pick(rows);
        bool expanded = Chance(55), recursive = Chance(15);
        Note("row " + std::to_string(row) + (expanded ? " expand" : " collapse") + (recursive ? " recursive" : ""));
        c_.Groups()->ChangeRowExpanding(row, expanded, recursive);
        ref_.ChangeExpanding(row, expanded, recursive);
        break;
      }
      case 15: {  // full expand or collapse
        bool expand = Chance(50);
        Note(expand ? "full expand" : "full collapse");
        if (expand)
          c_.Groups()->FullExpand();
        else
          c_.Groups()->FullCollapse();
        ref_.FullExpandOrCollapse(expand);
        break;
      }
      case 16: {  // focus a row, or move the focus
        int row = Pick(rows + 2) - 1;
        switch (Pick(4)) {
          case 0:
            Note("next row");
            c_.GotoNext();
            row = ref_.FocusRow + 1;
            break;
          case 1:
            Note("previous row");
            c_.GotoPrev();
            row = std::max(ref_.FocusRow - 1, 0);
            break;
          case 2:
            if (Chance(50)) {
              Note("first row");
              c_.GotoFirst();
              row = 0;
            } else {
              Note("last row");
              c_.GotoLast();
              row = rows - 1;
            }
            break;
          default:
            Note("focus row " + std::to_string(row));
            c_.ChangeFocusedRowIndex(row);
            break;
        }
        ref_.FocusRowIndex(row);
        break;
      }
      case 17: {  // focus a record
        if (n == 0) break;
        int r = Pick(n);
        Note("focus record " + std::to_string(r));
        c_.ChangeFocusedRecordIndex(r);
        ref_.FocusRecordIndex(r);
        break;
      }
      case 18: {  // delete the focused row
        Note("delete focused row " + std::to_string(ref_.FocusRow));
        c_.DeleteFocused();
        ref_.DeleteFocused();
        break;
      }
      case 19:
      case 20: {  // a record appended, inserted or edited through the provider, then posted or cancelled
        int how = Pick(3);
        if (how == 2 && ref_.FocusRow == -1) break;
        if (how != 2 && n > most_) break;
        Note(how == 0 ? "edit: append" : how == 1 ? "edit: insert" : "edit: the focused record");
        std::string& s = trace_.back();
        if (how == 0) {
          c_.Append();
          ref_.Append();
        } else if (how == 1) {
          c_.Insert();
          ref_.Insert();
        } else {
          c_.Edit();
          ref_.Edit();
        }
        CheckNow("editing began");
        for (int i = Pick(4); i > 0; --i) {
          int item = Pick(kItemCount);
          Variant v = RandomValue(item);
          s += ", item " + std::to_string(item) + " := " + Text(v);
          c_.SetEditValue(item, v, 0);
          ref_.SetEditValue(item, v);
          CheckNow("a value was edited");
        }
        bool post = Chance(75);
        s += post ? ", post" : ", cancel";
        if (post) {
          c_.Post();
          ref_.Post();
        } else {
          c_.Cancel();
          ref_.Cancel();
        }
        break;
      }
    }
  }

  void Begin() {
    c_.BeginUpdate();
    ref_.Lock();
  }
  void End() {
    c_.EndUpdate();
    ref_.Unlock();
  }

  void NewFilter() {
    TcxFilterBoolOperatorKind op = TcxFilterBoolOperatorKind(Pick(4));
    std::vector<TCondition> conditions;
    for (int i = 1 + Pick(3); i > 0; --i) {
      int item = Pick(kItemCount);
      TCondition k{item, foEqual, Null()};
      int kind = Pick(item == kTextItem ? 14 : 12);
      switch (kind) {
        case 0: case 1: case 2: case 3: case 4: case 5:
          k.Kind = TcxFilterOperatorKind(int(foEqual) + kind);
          k.Value = Pick(12) == 0 ? Null() : RandomOperand(item);
          break;
        case 6: case 7: {
          k.Kind = kind == 6 ? foBetween : foNotBetween;
          Variant a = RandomOperand(item), b = RandomOperand(item);
          if (CompareValues(a, b, false) > 0) std::swap(a, b);
          k.Value = VarArrayOf({a, b});
          break;
        }
        case 8: case 9: {
          k.Kind = kind == 8 ? foInList : foNotInList;
          std::vector<Variant> list;
          for (int j = 1 + Pick(3); j > 0; --j) list.push_back(RandomOperand(item));
          k.Value = VarArrayOf(list);
          break;
        }
        case 10: case 11:
          k.Kind = kind == 10 ? foIsNull : foIsNotNull;
          break;
        default:
          k.Kind = kind == 12 ? foLike : foNotLike;
          k.Value = String(kPatterns[Pick(int(std::size(kPatterns)))]);
          break;
      }
      conditions.push_back(k);
    }
    bool active = Chance(85), withoutCase = Chance(25);
    std::string s = std::string("filter ") + (active ? "" : "(inactive) ") + (withoutCase ? "(without case) " : "") +
                    (op == fboAnd ? "and" : op == fboOr ? "or" : op == fboNotAnd ? "not and" : "not or");
    for (const TCondition& k : conditions)
      s += " (item " + std::to_string(k.Item) + " op " + std::to_string(int(k.Kind)) + " " + Text(k.Value) + ")";
    Note(s);
    c_.BeginUpdate();
    c_.Filter()->RemoveAllItems();
    c_.Filter()->Root()->ChangeBoolOperator(op);
    for (const TCondition& k : conditions) c_.Filter()->AddItem(nullptr, c_.ItemObject(k.Item), k.Kind, k.Value, "x");
    c_.Filter()->SetActive(active);
    c_.Filter()->SetOptions(withoutCase ? TcxFilterCriteriaOptions{fcoCaseInsensitive} : TcxFilterCriteriaOptions{});
    c_.EndUpdate();
    ref_.FilterWithoutCase = withoutCase;
    ref_.Conditions = conditions;
    ref_.BoolOperator = op;
    ref_.FilterActive = active;
    ref_.FilterChanged();
  }

  void SummaryOperation() {
    TcxDataSummary* s = c_.Summary();
    bool footer = Chance(50);
    TcxDataSummaryItems* items = footer ? static_cast<TcxDataSummaryItems*>(s->FooterSummaryItems())
                                        : static_cast<TcxDataSummaryItems*>(s->DefaultGroupSummaryItems());
    std::vector<TSummaryItem>& model = footer ? ref_.Footer : ref_.GroupItems;
    if (Chance(10)) {
      bool ignore = !ref_.NullIgnore;
      Note(std::string("summary null ignore ") + (ignore ? "on" : "off"));
      s->SetOptions(ignore ? TcxSummaryOptions{soNullIgnore} : TcxSummaryOptions{});
      ref_.NullIgnore = ignore;
      ref_.SummaryChanged();
    } else if (!model.empty() && (model.size() > 3 || Chance(35))) {
      int i = Pick(int(model.size()));
      Note(std::string(footer ? "footer" : "group") + " summary " + std::to_string(i) + " removed");
      items->Delete(i);
      model.erase(model.begin() + i);
      ref_.SummaryChanged();
    } else {
      int item = Pick(kItemCount);
      const TcxSummaryKind numeric[] = {skSum, skMin, skMax, skCount, skAverage};
      const TcxSummaryKind any[] = {skMin, skMax, skCount};
      TcxSummaryKind kind = item == kTextItem ? any[Pick(3)] : numeric[Pick(5)];
      Note(std::string(footer ? "footer" : "group") + " summary kind " + std::to_string(int(kind)) + " of item " + std::to_string(item));
      items->AddLinked(c_.ItemObject(item), footer ? spFooter : spGroup, "", kind);
      model.push_back({item, kind});
      ref_.SummaryChanged();
    }
  }

  // The same type and the same value: a value of the wrong type (a number for a date, a 64-bit
  // integer for a 32-bit one) differs even where the numbers are equal.
  static bool SameValue(const Variant& a, const Variant& b) {
    if (a.VarType() != b.VarType()) return false;
    if (a.IsNull() || a.IsEmpty()) return true;
    if (a.IsString()) return a.AsString() == b.AsString();
    if (a.VarType() == varDouble || a.VarType() == varDate) return a.AsDouble() == b.AsDouble();
    return a.AsInt64() == b.AsInt64();
  }

  bool Compare(std::string& message) {
    std::string m;
    auto differ = [&m](const std::string& what, const std::string& got, const std::string& expected) {
      m += what + ": got " + got + ", expected " + expected + "\n";
    };
    auto list = [](const std::vector<int>& v) {
      std::string s;
      for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
      return s;
    };
    if (c_.GetRecordCount() != int(ref_.Records.size()))
      differ("record count", std::to_string(c_.GetRecordCount()), std::to_string(ref_.Records.size()));
    std::vector<int> got;
    for (int p = 0; p < c_.FilteredRecordCount(); ++p) got.push_back(c_.FilteredRecordIndex(p));
    if (got != ref_.List) differ("records shown", list(got), list(ref_.List));
    // The rows, read first: a deletion's shifts of the groups' positions are still pending then
    // (a read of a whole group writes them in).
    std::string gotRows, expectedRows;
    for (int r = 0; r < c_.RowCount(); ++r) {
      TcxRowInfo ri = c_.RowInfoAt(r);
      gotRows += std::to_string(ri.Level) + ":" + std::to_string(ri.RecordIndex) + (ri.Expanded ? "+ " : " ");
    }
    for (const TRow& x : ref_.Rows) expectedRows += std::to_string(x.Level) + ":" + std::to_string(x.Record) + (x.Expanded ? "+ " : " ");
    if (gotRows != expectedRows) differ("rows", gotRows, expectedRows);
    // The groups with their expansion and summaries.
    const TcxDataGroups& groups = c_.Info()->DataGroups();
    auto groupText = [](int level, int first, int last, bool expanded) {
      return "g" + std::to_string(level) + "[" + std::to_string(first) + ".." + std::to_string(last) + "]" + (expanded ? "+" : "");
    };
    std::string gotGroups, expectedGroups;
    for (int g = 0; g < groups.Count(); ++g) {
      const TcxDataGroupInfo& x = groups.Items(g);
      gotGroups += groupText(x.Level, x.FirstPos, x.LastPos, x.Expanded) + " ";
    }
    for (const TRefGroup& x : ref_.Groups) expectedGroups += groupText(x.Level, x.First, x.Last, x.Expanded) + " ";
    if (gotGroups != expectedGroups) differ("groups", gotGroups, expectedGroups);
    // The focus.
    if (c_.FocusedRowIndex() != ref_.FocusRow)
      differ("focused row", std::to_string(c_.FocusedRowIndex()), std::to_string(ref_.FocusRow));
    if (c_.FocusedRecordIndex() != ref_.FocusedRecordIndex())
      differ("focused record", std::to_string(c_.FocusedRecordIndex()), std::to_string(ref_.FocusedRecordIndex()));
    // Footer and group summaries.
    std::vector<Variant> footer = ref_.FooterValues();
    for (std::size_t i = 0; i < footer.size(); ++i) {
      Variant v = c_.Summary()->FooterSummaryValueAt(int(i));
      if (!SameValue(v, footer[i])) differ("footer summary " + std::to_string(i), Text(v), Text(footer[i]));
    }
    if (gotGroups == expectedGroups)
      for (int g = 0; g < groups.Count(); ++g) {
        std::vector<Variant> expected = ref_.GroupValues(g);
        const TcxGroupSummaryValues& values = groups.Items(g).SummaryValues;
        for (std::size_t i = 0; i < expected.size(); ++i) {
          Variant v = i < values.size() ? values[i] : Variant();
          if (!SameValue(v, expected[i]))
            differ("group " + std::to_string(g) + " summary " + std::to_string(i), Text(v), Text(expected[i]));
        }
      }
    if (!m.empty())
      m += "record count " + std::to_string(ref_.Records.size()) + "\ngroups " + gotGroups + "\nexpected " + expectedGroups + "\nrows " + gotRows + "\nexpected " + expectedRows + "\nlist " + list(got) + "\n";
    message = m;
    return m.empty();
  }

  TLoggingController c_;
  TReference ref_;
  uint64_t state_;
  int most_;
  int newTexts_ = 0;
  int step_ = -1;
  std::vector<std::string> trace_;
};

void RunSequences(const testing_support::TSequenceSeeds& seeds, int records, int most) {
  for (int s = 0; s < seeds.Count; ++s) {
    unsigned seed = seeds.First + unsigned(s);
    TSequence run(seed, records, most);
    for (int step = 0; step < seeds.Steps; ++step) {
      std::string message;
      bool same = run.Step(message);
      if (!same) {
        std::string trace;
        for (const std::string& t : run.Trace()) trace += "  " + t + "\n";
        FAIL() << "seed " << seed << ", step " << step << "\n" << message << "operations:\n" << trace;
      }
    }
  }
}

}  // namespace

// Random operations on an unbound controller of about a dozen records: after every step (and
// while a record is edited) the records shown, the groups with their expansion, the rows, the
// focus and the summaries are those the reference works out.
TEST(DataControllerSequence, RandomOperationsMatchTheReference) {
  RunSequences(testing_support::SequenceSeeds(1, 40, 300), 12, 40);
}

// The same over a few hundred records, where the typed sort takes its byte-wise and counting
// paths and groups are cut from key runs.
TEST(DataControllerSequence, RandomOperationsOnManyRecordsMatchTheReference) {
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1000001, 3, 120);
  RunSequences(seeds, 320, 450);
}
