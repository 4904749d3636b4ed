// Data controller: change delivery, range errors, sorting, grouping with expansion, focus,
// selection, deletions, editing, provider mode and summaries, seen through an owner stub.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DataControllerFixture.h"
#include "data/cxDataSortKeys.h"

using namespace dc_fixture;

namespace {

const TcxValueTypeClass kInt = TcxIntegerValueType::Class();
const TcxValueTypeClass kStr = TcxStringValueType::Class();
const TcxValueTypeClass kVar = TcxVariantValueType::Class();

std::vector<String> Only(const std::vector<String>& log, const char* prefix) {
  std::vector<String> out;
  for (const auto& s : log)
    if (s.rfind(prefix, 0) == 0) out.push_back(s);
  return out;
}

// Records (group, name, amount) used by several tests.
void FillSales(TLoggingController& c) {
  c.AddTypedItem(kStr);  // 0 region
  c.AddTypedItem(kStr);  // 1 name
  c.AddTypedItem(kInt);  // 2 amount
  c.Fill({{"north", "ann", 5},
          {"south", "bob", 7},
          {"north", "cid", 1},
          {"east", "dan", 3},
          {"south", "eve", 2},
          {"north", "fay", 9}});
}

// Groups the sales by region, then name, in one change (clearing any grouping first).
void GroupSalesByRegionAndName(TLoggingController& c) {
  c.BeginUpdate();
  c.Groups()->ClearGrouping();
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.Groups()->ChangeItemGroupIndex(1, 1);
  c.EndUpdate();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Change delivery

TEST(DataControllerChanges, MergesDataChangesInsideOneBracket) {
  struct Case {
    const char* name;
    std::function<void(TLoggingController&)> act;
    const char* expected;  // the one data change delivered, or "" for none
  };
  std::vector<Case> cases = {
      {"one value three times", [](auto& c) { for (int i = 0; i < 3; ++i) c.SetValue(1, 0, i); }, "Data(0,0,1)"},
      {"two items of one record", [](auto& c) { c.SetValue(1, 0, 1); c.SetValue(1, 1, 2); }, "Data(1,-1,1)"},
      {"two records", [](auto& c) { c.SetValue(1, 0, 1); c.SetValue(2, 0, 2); }, "Data(4,0,2)"},
      // Once several records changed, a further change of the last one does not narrow it.
      {"records 1, 2, then 2 again", [](auto& c) { c.SetValue(1, 0, 1); c.SetValue(2, 0, 2); c.SetValue(2, 0, 3); },
       "Data(4,0,2)"},
      // Rows were added: a value change that follows keeps that news.
      {"append then value", [](auto& c) { int r = c.AppendRecord(); c.SetValue(r, 0, 5); }, "Data(2,-1,-1)"},
      {"delete then value", [](auto& c) { c.DeleteRecord(0); c.SetValue(0, 0, 5); }, "Data(3,-1,-1)"},
      {"append then delete", [](auto& c) { c.AppendRecord(); c.DeleteRecord(0); }, "Data(4,-1,-1)"},
      {"value then append", [](auto& c) { c.SetValue(1, 0, 1); c.AppendRecord(); }, "Data(4,-1,-1)"},
      {"value, then its record", [](auto& c) { c.SetValue(1, 0, 1); c.DataChanged(dckRecord, -1, 1); }, "Data(1,-1,1)"},
      // A merged report never names less than what changed: once a record changed as a whole
      // (several of its values, or posted), more values of it leave it a record change; a
      // change of an unknown record is a change of everything until it is delivered.
      {"three items of one record", [](auto& c) { c.SetValue(1, 0, 1); c.SetValue(1, 1, 2); c.SetValue(1, 2, 3); },
       "Data(1,-1,1)"},
      {"two items, then the first again", [](auto& c) { c.SetValue(1, 0, 1); c.SetValue(1, 1, 2); c.SetValue(1, 0, 3); },
       "Data(1,-1,1)"},
      {"a record, then a value of it", [](auto& c) { c.DataChanged(dckRecord, -1, 1); c.SetValue(1, 0, 1); },
       "Data(1,-1,1)"},
      {"a value of no item, then a value", [](auto& c) { c.DataChanged(dckValue, -1, 1); c.SetValue(1, 0, 1); },
       "Data(1,-1,1)"},
      {"an unknown record, then a value", [](auto& c) { c.DataChanged(dckRecord, -1, -1); c.SetValue(1, 0, 1); },
       "Data(4,0,1)"},
      {"a record copied, then a value of another",
       [](auto& c) { c.LoadRecord(0, 1); c.SetValue(2, 0, 1); }, "Data(4,0,2)"},
      {"nothing", [](auto&) {}, ""},
  };
  for (const auto& tc : cases) {
    TLoggingController c;
    c.AddTypedItem(kInt);
    c.AddTypedItem(kInt);
    c.AddTypedItem(kInt);
    c.SetRecordCount(3);
    int fired = 0;
    c.OnDataChanged = [&](TObject*) { ++fired; };
    c.Log.clear();
    c.BeginUpdate();
    tc.act(c);
    EXPECT_TRUE(c.Log.empty()) << tc.name << ": nothing is delivered inside the bracket";
    c.EndUpdate();
    auto data = Only(c.Log, "Data");
    if (tc.expected[0] == 0) {
      EXPECT_TRUE(data.empty()) << tc.name;
      EXPECT_EQ(fired, 0) << tc.name;
    } else {
      ASSERT_EQ(data.size(), 1u) << tc.name;
      EXPECT_EQ(data[0], tc.expected) << tc.name;
      EXPECT_EQ(fired, 1) << tc.name;
    }
  }
}

namespace {

// An owner that trusts the data-change reports, as a view repainting only what changed would:
// it shows a copy of every value and reads again only what a report names (one value, one
// record, or everything).
class TReportTrustingController : public TLoggingController {
 public:
  void UpdateControl(TcxUpdateControlInfo* info) override {
    TLoggingController::UpdateControl(info);
    auto* d = dynamic_cast<TcxDataChangedInfo*>(info);
    if (d == nullptr) return;
    for (int r = 0; r < GetRecordCount(); ++r)
      for (int i = 0; i < GetItemCount(); ++i)
        if (d->Kind >= dckAdded || (d->RecordIndex == r && (d->Kind == dckRecord || d->ItemIndex == i)))
          shown_[{r, i}] = GetDisplayText(r, i);
  }
  // The values shown that are not the stored ones, as "record:item".
  std::vector<String> Stale() {
    std::vector<String> out;
    for (int r = 0; r < GetRecordCount(); ++r)
      for (int i = 0; i < GetItemCount(); ++i)
        if (shown_[{r, i}] != GetDisplayText(r, i)) out.push_back(Format("%d:%d", {r, i}));
    return out;
  }

 private:
  std::map<std::pair<int, int>, String> shown_;
};

}  // namespace

// Several changes inside one bracket reach the owner as one report; an owner that refreshes
// what it names showed old values when the report named less than what changed.
TEST(DataControllerChanges, OwnerRefreshingWhatIsReportedShowsNoStaleValue) {
  struct Case {
    const char* name;
    std::function<void(TReportTrustingController&)> act;
  };
  const Case cases[] = {
      {"three values of one record",
       [](auto& c) {
         c.BeginUpdate();
         c.SetValue(1, 0, 7);
         c.SetValue(1, 1, 8);
         c.SetValue(1, 2, 9);
         c.EndUpdate();
       }},
      {"values typed and posted, then one more value of the record",
       [](auto& c) {
         c.BeginUpdate();
         c.ChangeFocusedRecordIndex(1);
         c.Edit();
         c.SetEditValue(0, 7, 0);
         c.SetEditValue(1, 8, 0);
         c.Post();
         c.SetValue(1, 2, 9);
         c.EndUpdate();
       }},
      {"an edit cancelled, then a value of another record",
       [](auto& c) {
         c.ChangeFocusedRecordIndex(0);
         c.Edit();
         c.SetEditValue(0, 7, 0);
         c.BeginUpdate();
         c.Cancel();
         c.SetValue(2, 0, 9);
         c.EndUpdate();
       }},
  };
  for (const Case& tc : cases) {
    TReportTrustingController c;
    for (int i = 0; i < 3; ++i) c.AddTypedItem(kInt);
    c.Fill({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    ASSERT_TRUE(c.Stale().empty()) << tc.name;
    tc.act(c);
    EXPECT_EQ(c.Stale(), std::vector<String>{}) << tc.name;
  }
}

TEST(DataControllerChanges, OwnerFailureStillFreesTheInfoAndClearsTheChanges) {
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.SetRecordCount(2);
  c.Raise = true;
  EXPECT_THROW(c.SetValue(0, 0, 1), Exception);
  c.Raise = false;
  c.Log.clear();
  c.BeginUpdate();
  c.EndUpdate();
  EXPECT_TRUE(c.Log.empty());
  EXPECT_TRUE(c.PendingChanges().Empty());
}

// The owner told of a change, whether its handler returned or threw, is no longer being told:
// the next change is told as itself (not merged with the one told before), and a sort that
// focuses the top row (which it does not while the owner is being told) does so.
TEST(DataControllerChanges, ANoticeEndsWithTheOwnersHandler) {
  std::vector<String> told[2];
  for (bool raise : {false, true}) {
    SCOPED_TRACE(raise ? "the handler threw" : "the handler returned");
    TLoggingController c;
    c.AddTypedItem(kInt);
    c.SetRecordCount(3);
    c.SetOptions(c.GetOptions() + dcoFocusTopRowAfterSorting);
    c.ChangeFocusedRowIndex(2);
    c.Raise = raise;
    if (raise)
      EXPECT_THROW(c.SetValue(0, 0, 1), Exception);
    else
      c.SetValue(0, 0, 1);
    c.Raise = false;
    EXPECT_FALSE(c.InNotifyControl());
    c.Log.clear();
    c.SetValue(1, 0, 5);
    told[raise] = c.Log;
    c.ChangeFocusedRowIndex(2);
    c.ChangeItemSortOrder(0, soDescending);
    EXPECT_EQ(c.FocusedRowIndex(), 0);
  }
  EXPECT_FALSE(told[0].empty());
  EXPECT_EQ(told[1], told[0]);
}

// The notice an owner is handed names the change it was told of for the whole of its handler,
// while the handler changes the data again; that change is told next (as one of everything: it
// came while the description was being told).
TEST(DataControllerChanges, ANoticeKeepsWhatItTellsWhileTheOwnerChangesTheData) {
  struct TEditingOwner : TLoggingController {
    void UpdateControl(TcxUpdateControlInfo* info) override {
      TLoggingController::UpdateControl(info);
      auto* d = dynamic_cast<TcxDataChangedInfo*>(info);
      if (d == nullptr || !armed) return;
      armed = false;
      SetValue(2, 0, 9);
      AfterEdit = Format("Data(%d,%d,%d)", {int(d->Kind), d->ItemIndex, d->RecordIndex});
    }
    bool armed = false;
    String AfterEdit;
  };
  TEditingOwner c;
  c.AddTypedItem(kInt);
  c.SetRecordCount(3);
  c.Log.clear();
  c.armed = true;
  c.SetValue(1, 0, 5);
  EXPECT_EQ(c.AfterEdit, "Data(0,0,1)");
  EXPECT_EQ(Only(c.Log, "Data"), Texts({"Data(0,0,1)", "Data(4,-1,-1)"}));
}

TEST(DataControllerChanges, SortingChangedFiresOnceEvenWhenRaisedFromItsHandler) {
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.AddTypedItem(kInt);
  c.SetRecordCount(3);
  int calls = 0;
  c.OnSortingChanged = [&](TObject*) {
    ++calls;
    if (calls == 1) c.ChangeItemSortOrder(1, soAscending);
  };
  c.ChangeItemSortOrder(0, soDescending);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(c.ItemSortOrder(1), soAscending);
}

TEST(DataControllerChanges, OneBracketDeliversItsKindsInTheFixedOrder) {
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.SetRecordCount(3);
  c.SetMultiSelect(true);
  int sorted = 0;
  c.OnSortingChanged = [&](TObject*) { c.Log.push_back("Sorting"); ++sorted; };
  c.Log.clear();
  c.BeginUpdate();
  c.ChangeItemSortOrder(0, soDescending);
  c.ChangeFocusedRowIndex(1);
  c.SaveBookmarkNotify();
  c.ChangeRowSelection(1, true);
  c.SetValue(2, 0, 5);
  c.EndUpdate();
  // Record 2 sorts first, so the focused record 1 ends in row 2.
  EXPECT_EQ(c.Log, Texts({"Data(0,0,2)", "Row(2,-1)", "Record(-1,1)", "Selection(1)", "Bookmark", "Sorting"}));
}

// Each change reaches the owner as the notices of its kind: an edit begun (the owner refreshes the
// focused record), a search found and ended (the owner shows or hides the search text), the focus
// taken off the first record (the owner unmarks its row), a grouping (the owner lets go of its rows
// before they become groups).
TEST(DataControllerChanges, FocusEditsAndSearchesReachTheOwnerAsTheirNotices) {
  struct Case {
    const char* name;
    std::function<void(TLoggingController&)> act;
    std::vector<String> told;
  };
  const Case cases[] = {
      {"an edit begun", [](auto& c) { c.Edit(); }, Texts({"UpdateRecord(1)"})},
      {"a search found", [](auto& c) { c.Search()->Locate(0, "7"); }, Texts({"Row(2,1)", "Record(1,2)", "Selection(1)", "Search"})},
      {"a search ended",
       [](auto& c) {
         c.Search()->Locate(0, "7");
         c.Log.clear();
         c.Search()->Cancel();
       },
       Texts({"Search"})},
      {"the focus taken off the first record",
       [](auto& c) {
         c.ChangeFocusedRecordIndex(0);
         c.Log.clear();
         c.ChangeFocusedRecordIndex(-1);
       },
       Texts({"Row(-1,0)", "Record(0,-1)"})},
      {"grouped by the item", [](auto& c) { c.Groups()->ChangeItemGroupIndex(0, 0); }, Texts({"GroupingChanging", "Data(4,-1,-1)"})},
  };
  for (const Case& tc : cases) {
    TLoggingController c;
    c.AddTypedItem(kInt);
    c.Fill({{1}, {4}, {7}});
    c.ChangeFocusedRecordIndex(1);
    c.Log.clear();
    tc.act(c);
    EXPECT_EQ(c.Log, tc.told) << tc.name;
  }
}

TEST(DataControllerChanges, DataChangedWaitsWhileTheOwnerLoads) {
  TComponent owner(nullptr);
  TLoggingController c(&owner);
  c.AddTypedItem(kInt);
  int fired = 0;
  c.OnDataChanged = [&](TObject*) { ++fired; };
  owner.Loading();
  c.SetRecordCount(2);
  c.SetValue(0, 0, 1);
  EXPECT_EQ(fired, 0);
  owner.Loaded();
  c.DoPendingNotifications();
  EXPECT_EQ(fired, 1);
  c.DoPendingNotifications();
  EXPECT_EQ(fired, 1);
}

// ---------------------------------------------------------------------------------------------
// Bad indexes

TEST(DataControllerErrors, OutOfRangeIndexesRaiseTheirTexts) {
  TLoggingController c;
  FillSales(c);
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* text;
  };
  std::vector<Case> cases = {
      {"value of record 6", [&] { c.GetValue(6, 0); }, "RecordIndex out of range"},
      {"value of record -1", [&] { c.GetValue(-1, 0); }, "RecordIndex out of range"},
      {"value of item 3", [&] { c.GetValue(0, 3); }, "ItemIndex out of range"},
      {"set value of item -1", [&] { c.SetValue(0, -1, 1); }, "ItemIndex out of range"},
      {"row info of row count", [&] { c.RowInfoAt(c.RowCount()); }, "RowIndex out of range"},
      {"select row -1", [&] { c.SetMultiSelect(true); c.ChangeRowSelection(-1, true); }, "RowIndex out of range"},
      {"insert past the end", [&] { c.InsertRecord(c.GetRecordCount() + 1); }, "RecordIndex out of range"},
      {"record ID of the new-item record", [&] { c.GetRecordId(c.GetNewItemRecordIndex()); }, "RecordIndex out of range"},
      {"item twice", [&] { c.AddItem(c.ItemObject(0)); }, "Item already exists"},
      {"expand row 99", [&] { c.Groups()->ChangeRowExpanding(99, true, false); }, "RowIndex out of range"},
  };
  for (const auto& tc : cases) {
    try {
      tc.act();
      ADD_FAILURE() << tc.name << ": no exception";
    } catch (EcxInvalidDataControllerOperation& e) {
      EXPECT_EQ(e.Message(), tc.text) << tc.name;
    }
  }
  EXPECT_EQ(c.GetRecordCount(), 6) << "failed calls change nothing";
}

TEST(DataControllerRecords, NewItemRecordIsNeverNoRecord) {
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.SetRecordCount(2);
  int n = c.GetNewItemRecordIndex();
  EXPECT_LT(n, -1) << "-1 means no record";
  c.SetValue(n, 0, 42);
  EXPECT_EQ(c.GetValue(n, 0).AsInteger(), 42);
  EXPECT_EQ(c.GetRecordCount(), 2);
  EXPECT_THROW(c.GetValue(-1, 0), EcxInvalidDataControllerOperation);
}

TEST(DataControllerRecords, RecordCountAndInsertion) {
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.SetRecordCount(3);
  c.Log.clear();
  c.SetRecordCount(3);
  EXPECT_TRUE(c.Log.empty()) << "an equal count reports nothing";
  c.SetRecordCount(-5);
  EXPECT_EQ(c.GetRecordCount(), 0);
  EXPECT_EQ(Only(c.Log, "Data"), Texts({"Data(3,-1,-1)"}));
  c.SetRecordCount(2);
  c.SetValue(0, 0, 10);
  c.SetValue(1, 0, 11);
  EXPECT_EQ(c.InsertRecord(2), 2) << "inserting at the count appends";
  EXPECT_EQ(c.InsertRecord(0), 0);
  EXPECT_EQ(c.GetValue(1, 0).AsInteger(), 10);
  EXPECT_TRUE(c.GetValue(0, 0).IsNull());
}

// ---------------------------------------------------------------------------------------------
// Sorting

TEST(DataControllerSorting, SortsOnSeveralItemsWithTheRecordIndexAsTieBreak) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, TcxDataSortOrder>> sort;
    const char* expected;  // names in row order
  };
  std::vector<Case> cases = {
      {"none", {}, "ann bob cid dan eve fay"},
      {"region asc keeps storage order inside", {{0, soAscending}}, "dan ann cid fay bob eve"},
      {"region desc keeps storage order inside", {{0, soDescending}}, "bob eve ann cid fay dan"},
      {"region asc, amount desc", {{0, soAscending}, {2, soDescending}}, "dan fay ann cid bob eve"},
      {"amount asc", {{2, soAscending}}, "cid eve dan ann bob fay"},
  };
  for (const auto& tc : cases) {
    TLoggingController c;
    FillSales(c);
    c.BeginUpdate();
    for (auto [item, order] : tc.sort) c.ChangeItemSortOrder(item, order);
    c.EndUpdate();
    String got;
    for (auto& t : c.RowTexts(1)) got += (got.empty() ? "" : " ") + t;
    EXPECT_EQ(got, tc.expected) << tc.name;
  }
}

TEST(DataControllerSorting, NullsFirstAscendingLastDescendingAndTiesByRecord) {
  for (TcxDataSortOrder order : {soAscending, soDescending}) {
    TLoggingController c;
    c.AddTypedItem(kInt);
    c.AddTypedItem(kInt);
    c.Fill({{2, 0}, {Null(), 1}, {1, 2}, {Null(), 3}, {2, 4}});
    c.ChangeItemSortOrder(0, order);
    std::vector<int> got;
    for (int r = 0; r < c.RowCount(); ++r) got.push_back(c.GetValue(c.RowInfoAt(r).RecordIndex, 1).AsInteger());
    if (order == soAscending)
      EXPECT_EQ(got, (std::vector<int>{1, 3, 2, 0, 4}));
    else
      EXPECT_EQ(got, (std::vector<int>{0, 4, 2, 1, 3}));
  }
}

namespace {

// The order of two stored values of one column: Null first, texts by their bytes, numbers by
// value, -0 equal to 0, NaN after every number and equal to NaN.
int CompareStoredValues(const Variant& x, const Variant& y) {
  if (x.IsNull() || y.IsNull()) return x.IsNull() == y.IsNull() ? 0 : (x.IsNull() ? -1 : 1);
  if (x.IsString()) return x.AsString().compare(y.AsString()) < 0 ? -1 : (x.AsString() == y.AsString() ? 0 : 1);
  if (x.VarType() == varInt64) return x.AsInt64() < y.AsInt64() ? -1 : (x.AsInt64() > y.AsInt64() ? 1 : 0);
  double d = x.AsDouble(), e = y.AsDouble();
  if (d < e) return -1;
  if (d > e) return 1;
  return std::isnan(d) == std::isnan(e) ? 0 : (std::isnan(d) ? 1 : -1);
}

using TItemOrders = std::vector<std::pair<int, TcxDataSortOrder>>;

// The rows of every group expanded: "g<level>:<first record>" for a group, "<record>" for a
// record.
std::vector<String> ExpandedGroupRows(TLoggingController& c) {
  c.Groups()->FullExpand();
  std::vector<String> rows;
  int levels = c.Groups()->GroupingLevelCount();
  for (int r = 0; r < c.RowCount(); ++r) {
    TcxRowInfo ri = c.RowInfoAt(r);
    rows.push_back(ri.Level < levels ? Format("g%d:%d", {ri.Level, ri.RecordIndex}) : IntToStr(ri.RecordIndex));
  }
  return rows;
}

// The same rows worked out from the values: the filtered records in a stable sort by the
// grouping items, then the sort items; a group starts where a level's value changes.
std::vector<String> ReferenceGroupRows(TLoggingController& c, const TItemOrders& groups, const TItemOrders& sort) {
  std::vector<int> records;
  for (int p = 0; p < c.FilteredRecordCount(); ++p) records.push_back(c.FilteredRecordIndex(p));
  std::sort(records.begin(), records.end());
  TItemOrders all = groups;
  all.insert(all.end(), sort.begin(), sort.end());
  std::stable_sort(records.begin(), records.end(), [&](int a, int b) {
    for (auto [item, order] : all) {
      int v = CompareStoredValues(c.GetValue(a, item), c.GetValue(b, item));
      if (v != 0) return (order == soDescending ? -v : v) < 0;
    }
    return false;
  });
  std::vector<String> rows;
  for (std::size_t i = 0; i < records.size(); ++i) {
    int from = 0;
    if (i > 0) {
      from = int(groups.size());
      for (std::size_t l = 0; l < groups.size() && from == int(groups.size()); ++l)
        if (CompareStoredValues(c.GetValue(records[i], groups[l].first), c.GetValue(records[i - 1], groups[l].first)) != 0)
          from = int(l);
    }
    for (int l = from; l < int(groups.size()); ++l) rows.push_back(Format("g%d:%d", {l, records[i]}));
    rows.push_back(IntToStr(records[i]));
  }
  return rows;
}

// Groups `c` by the items in `groups` (with their orders), sorts by `sort` inside, and filters
// on `filterItem` > 0 unless it is -1, all in one change.
void ApplyGrouping(TLoggingController& c, const TItemOrders& groups, const TItemOrders& sort, int filterItem) {
  c.BeginUpdate();
  c.Groups()->ClearGrouping();
  c.ClearSorting(false);
  for (auto [item, order] : sort) c.ChangeItemSortOrder(item, order);
  for (std::size_t l = 0; l < groups.size(); ++l) {
    c.Groups()->ChangeItemGroupIndex(groups[l].first, int(l));
    c.ChangeItemSortOrder(groups[l].first, groups[l].second);
  }
  c.Filter()->RemoveAllItems();
  if (filterItem != -1) c.Filter()->AddItem(nullptr, c.ItemObject(filterItem), foGreater, 0, "0");
  c.Filter()->SetActive(filterItem != -1);
  c.EndUpdate();
}

}  // namespace

// Enough records for the typed keys' radix sort, with the values that order specially: Null,
// -0 and 0, NaN and the infinities, empty and multibyte texts, the integer limits.
TEST(DataControllerSorting, ManyRecordsSortAndGroupAsTheirValuesCompare) {
  const int n = 600;
  const Variant floats[] = {Null(), -0.0, 0.0, std::nan(""), HUGE_VAL, -HUGE_VAL, 1.5, -2.25, 1e300};
  const Variant texts[] = {Null(), "", "b", "a", "ab", "\xC3\xA9", "B", String("a\0b", 3)};
  const Variant ints[] = {Null(), -2147483647 - 1, 2147483647, 0, -1, 7};
  const Variant larges[] = {Null(), Int64(INT64_MAX), Int64(-5), Int64(0), Int64(1) << 40};
  const Variant dates[] = {Null(), VarFromDateTime(1.5), VarFromDateTime(45000.25), VarFromDateTime(-700.5)};
  TLoggingController c;
  for (TcxValueTypeClass t : {TcxFloatValueType::Class(), kStr, kInt, TcxLargeIntValueType::Class(),
                              TcxDateTimeValueType::Class()})
    c.AddTypedItem(t);
  std::vector<std::vector<Variant>> rows;
  uint32_t seed = 5;
  auto pick = [&seed](std::size_t count) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % count;
  };
  for (int r = 0; r < n; ++r)
    rows.push_back({floats[pick(std::size(floats))], texts[pick(std::size(texts))], ints[pick(std::size(ints))],
                    larges[pick(std::size(larges))], dates[pick(std::size(dates))]});
  c.Fill(rows);
  // The order of the values: Null first, texts by their bytes, numbers by value, -0 equal to
  // 0, NaN after every number.
  auto compare = [&](int a, int b, int item) { return CompareStoredValues(c.GetValue(a, item), c.GetValue(b, item)); };
  using Sort = std::vector<std::pair<int, TcxDataSortOrder>>;
  auto check = [&](const Sort& sort, const char* name) {
    c.BeginUpdate();
    c.ClearSorting(false);
    for (auto [item, order] : sort) c.ChangeItemSortOrder(item, order);
    c.EndUpdate();
    std::vector<int> expected(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) expected[std::size_t(r)] = r;
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      for (auto [item, order] : sort) {
        int v = compare(a, b, item);
        if (v != 0) return (order == soDescending ? -v : v) < 0;
      }
      return false;
    });
    std::vector<int> got;
    for (int r = 0; r < c.RowCount(); ++r) got.push_back(c.RowInfoAt(r).RecordIndex);
    EXPECT_EQ(got, expected) << name;
  };
  // Each sort starts from the previous order, not from the record order.
  check({{0, soAscending}}, "float");
  check({{0, soDescending}}, "float descending");
  check({{1, soAscending}, {2, soDescending}}, "text, integer descending");
  check({{2, soAscending}, {3, soDescending}, {4, soAscending}}, "integer, large integer descending, date");
  check({{4, soDescending}, {1, soAscending}}, "date descending, text");
  c.SetValue(7, 1, "aa");  // a new text after the texts were ranked
  c.SetValue(8, 0, -1e-300);
  check({{1, soAscending}, {0, soAscending}}, "after edits");
  c.SetValue(9, 3, Int64(INT64_MIN));  // no key below it is left for Null
  check({{3, soAscending}}, "large integer with its minimum");

  // Two grouping levels: one group per distinct text, one per distinct (text, integer) pair.
  c.ClearSorting(false);
  c.BeginUpdate();
  c.Groups()->ChangeItemGroupIndex(1, 0);
  c.Groups()->ChangeItemGroupIndex(2, 1);
  c.EndUpdate();
  c.Groups()->FullExpand();
  std::vector<std::pair<String, String>> outer, inner;
  for (int r = 0; r < c.RowCount(); ++r) {
    TcxRowInfo ri = c.RowInfoAt(r);
    if (ri.Level > 1) continue;
    Variant text = c.GetValue(ri.RecordIndex, 1), value = c.GetValue(ri.RecordIndex, 2);
    String key = text.IsNull() ? String("null") : "'" + text.AsString();
    if (ri.Level == 0) outer.push_back({key, ""});
    else inner.push_back({key, value.IsNull() ? String("null") : value.AsString()});
  }
  std::vector<std::pair<String, String>> pairs, singles;
  for (int r = 0; r < n; ++r) {
    Variant text = c.GetValue(r, 1), value = c.GetValue(r, 2);
    String key = text.IsNull() ? String("null") : "'" + text.AsString();
    pairs.push_back({key, value.IsNull() ? String("null") : value.AsString()});
    singles.push_back({key, ""});
  }
  for (auto* v : {&pairs, &singles, &outer, &inner}) std::sort(v->begin(), v->end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  singles.erase(std::unique(singles.begin(), singles.end()), singles.end());
  EXPECT_EQ(outer, singles);
  EXPECT_EQ(inner, pairs);
}

// Two text columns of few values sort by one counting sort, which reads the first time from the
// records and later from keys made then: every step of a sequence (directions, a filter, edits
// that rank the texts again, the same order again) must give the order of the values, and the
// position of a record in the list must follow each new order (the same record asked twice,
// then another).
TEST(DataControllerSorting, FewTextsSortTheSameFromRecordsAndFromKeys) {
  const Variant first[] = {Null(), "m", "a", "z", "\xC3\xA9", ""};
  const Variant second[] = {"k", Null(), "b", "kk", "a"};
  TLoggingController c;
  c.AddTypedItem(kStr);
  c.AddTypedItem(kStr);
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < 300; ++r) rows.push_back({first[(r * 7) % 6], second[(r * 11 + r / 13) % 5]});
  c.Fill(rows);
  using Sort = std::vector<std::pair<int, TcxDataSortOrder>>;
  struct Step {
    const char* name;
    Sort sort;
    const char* filterAbove;  // records whose first text is above it, or every record
    std::pair<int, String> edit;  // record and its new first text, or none (-1)
  };
  const Step steps[] = {
      {"both ascending", {{0, soAscending}, {1, soAscending}}, nullptr, {-1, ""}},
      {"the same again", {{0, soAscending}, {1, soAscending}}, nullptr, {-1, ""}},
      {"second descending first", {{1, soDescending}, {0, soAscending}}, nullptr, {-1, ""}},
      {"a new text, filtered", {{0, soDescending}, {1, soAscending}}, "a", {5, "b"}},
      {"filtered again", {{1, soAscending}, {0, soDescending}}, "a", {-1, ""}},
      {"another text, second alone", {{1, soAscending}}, nullptr, {6, "zz"}},
      {"an eighth text", {{0, soAscending}, {1, soAscending}}, nullptr, {7, "y"}},
      {"the text ranked 8 is above the count of 7 left", {{0, soAscending}, {1, soDescending}}, nullptr, {7, "m"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.edit.first != -1) c.SetValue(step.edit.first, 0, step.edit.second);
    c.BeginUpdate();
    c.ClearSorting(false);
    for (auto [item, order] : step.sort) c.ChangeItemSortOrder(item, order);
    c.Filter()->RemoveAllItems();
    if (step.filterAbove != nullptr) c.Filter()->AddItem(nullptr, c.ItemObject(0), foGreater, step.filterAbove, step.filterAbove);
    c.Filter()->SetActive(step.filterAbove != nullptr);
    c.EndUpdate();
    std::vector<int> expected;
    for (int r = 0; r < c.GetRecordCount(); ++r) {
      Variant v = c.GetValue(r, 0);
      if (step.filterAbove == nullptr || (!v.IsNull() && CompareStoredValues(v, step.filterAbove) > 0)) expected.push_back(r);
    }
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      for (auto [item, order] : step.sort) {
        int v = CompareStoredValues(c.GetValue(a, item), c.GetValue(b, item));
        if (v != 0) return (order == soDescending ? -v : v) < 0;
      }
      return false;
    });
    std::vector<int> got;
    for (int p = 0; p < c.FilteredRecordCount(); ++p) got.push_back(c.FilteredRecordIndex(p));
    ASSERT_EQ(got, expected);
    for (int p : {int(expected.size()) - 1, int(expected.size()) - 1, 0, int(expected.size()) / 2})
      EXPECT_EQ(c.FilteredRecordListIndexOf(expected[std::size_t(p)]), p);
  }
}

// A float or integer column sorted alone: every record is scattered into buckets of its key's
// leading bits, neighbouring buckets are sorted together in chunks, a bucket larger than the
// kept scratch through room of its own and a larger one still in place (a filtered list is
// sorted otherwise). The sizes are made small, so that a few thousand records reach each road.
// Every step (directions, a filter, an edit, few enough records for one chunk, fewer records
// than the scratch was made for, then more, with keys crowded into two buckets, one past the
// room of its own, and crowded again within them) must give the order of the values, ties by
// record, and each record's position in the list.
TEST(DataControllerSorting, OneNumberColumnSortsByItsBucketsThroughEveryStep) {
  TcxDataSortKeys::ScatterLimits limits;
  limits.ChunkPairs = 64;
  limits.BucketPairs = 256;
  limits.LargePairs = 1024;
  struct Step {
    const char* name;
    TcxDataSortOrder order;
    bool filtered;  // a filter keeps the records above 0
    int records;    // the record count for this step
    int edited;     // a record whose value changes first, or -1
  };
  const Step steps[] = {
      {"ascending", soAscending, false, 3000, -1},
      {"the same again", soAscending, false, 3000, -1},
      {"descending", soDescending, false, 3000, -1},
      {"filtered", soAscending, true, 3000, -1},
      {"an edit", soDescending, false, 3000, 17},
      {"one chunk", soAscending, false, 200, -1},
      {"fewer records than the scratch was made for", soDescending, false, 1200, -1},
      {"crowded buckets, one past the room of its own", soAscending, false, 5500, -1},
      {"crowded buckets, descending", soDescending, false, 5500, 4321},
  };
  const Variant floatSpecials[] = {Null(), -0.0, 0.0, std::nan(""), HUGE_VAL, -HUGE_VAL, 1e-300, -1e300};
  const Variant intSpecials[] = {Null(), -2147483647 - 1, 2147483647, 0, -1};
  for (bool isFloat : {true, false}) {
    SCOPED_TRACE(isFloat ? "float" : "integer");
    uint32_t seed = 7;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return seed >> 8;
    };
    // Specials, repeated small values (ties), values spread over the range and, past the first
    // 3,000 records, two crowds each in one bucket (about 1,100 records and 750), half of each
    // crowded again into a few neighbouring values.
    auto value = [&](int r) -> Variant {
      uint32_t x = next();
      if (r % 9 == 0) return isFloat ? floatSpecials[x % std::size(floatSpecials)] : intSpecials[x % std::size(intSpecials)];
      if (r % 7 == 0) return isFloat ? Variant((r % 13) * 0.5) : Variant(r % 13);
      if (r >= 3000) {
        bool tight = x % 2 == 0;
        x /= 2;
        if (isFloat)
          return Variant((r < 4500 ? 1000.0 : -3000.0) + (tight ? (x % 64) * 1e-13 : (x % 100000) * 1e-9));
        return Variant((r < 4500 ? 1000000 : -1000000) + int(tight ? x % 64 : (x % 5000) * 64));
      }
      return isFloat ? Variant((double(x % 1000000) - 500000) / 100.0) : Variant(int(x * 2654435761u));
    };
    TLoggingController c;
    c.AddTypedItem(isFloat ? TcxFloatValueType::Class() : kInt);
    c.Info()->SortKeys()->SetScatterLimits(limits);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      c.BeginUpdate();
      int had = c.GetRecordCount();
      c.SetRecordCount(step.records);
      for (int r = had; r < step.records; ++r) c.SetValue(r, 0, value(r));
      if (step.edited != -1) c.SetValue(step.edited, 0, value(step.edited + 1));
      c.ClearSorting(false);
      c.ChangeItemSortOrder(0, step.order);
      c.Filter()->RemoveAllItems();
      if (step.filtered) c.Filter()->AddItem(nullptr, c.ItemObject(0), foGreater, 0, "0");
      c.Filter()->SetActive(step.filtered);
      c.EndUpdate();
      std::vector<int> got;
      for (int p = 0; p < c.FilteredRecordCount(); ++p) got.push_back(c.FilteredRecordIndex(p));
      // The records the filter kept, in index order, then sorted stably by their values.
      std::vector<int> expected = got;
      std::sort(expected.begin(), expected.end());
      if (step.filtered)
        ASSERT_LT(got.size(), std::size_t(step.records));
      else
        ASSERT_EQ(got.size(), std::size_t(step.records));
      std::vector<Variant> values;
      for (int r = 0; r < step.records; ++r) values.push_back(c.GetValue(r, 0));
      std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        int v = CompareStoredValues(values[std::size_t(a)], values[std::size_t(b)]);
        return (step.order == soDescending ? -v : v) < 0;
      });
      ASSERT_EQ(got, expected);
      for (int p : {int(expected.size()) - 1, 0, int(expected.size()) / 2, int(expected.size()) / 3})
        EXPECT_EQ(c.FilteredRecordListIndexOf(expected[std::size_t(p)]), p);
    }
  }
}

// Grouped by one float or integer column alone, every record is scattered into buckets of its
// key's leading bits and the groups are cut chunk by chunk: keys spread over many buckets, few
// distinct values (many records each), a bucket larger than the kept scratch, and a single
// value must each give, in either direction, one group per distinct value in the order of the
// values, holding the records of that value in record order (the sort's sizes made small, as
// above).
TEST(DataControllerGrouping, OneNumberColumnGroupsByItsValuesWhateverItsBuckets) {
  struct Case {
    const char* name;
    TcxValueTypeClass type;
    std::function<Variant(int, uint32_t)> value;  // of record r, with a random number
  };
  const Case cases[] = {
      {"floats over many buckets", TcxFloatValueType::Class(),
       [](int r, uint32_t x) { return r % 11 == 0 ? Null() : Variant((double(x % 200000) - 100000) / 8.0); }},
      {"integers of few values", kInt, [](int, uint32_t x) { return Variant(int(x % 500)); }},
      {"few integers and Nulls, one bucket past the scratch", kInt,
       [](int r, uint32_t x) { return r % 11 == 0 ? Null() : Variant(int(x % 500)); }},
      {"one value", TcxFloatValueType::Class(), [](int, uint32_t) { return Variant(3.25); }},
  };
  TcxDataSortKeys::ScatterLimits limits;
  limits.ChunkPairs = 64;
  limits.BucketPairs = 256;
  limits.LargePairs = 1024;
  constexpr int kRecords = 3000;  // the Nulls alone more than the kept scratch holds
  for (const Case& k : cases) {
    TLoggingController c;
    c.AddTypedItem(k.type);
    c.Info()->SortKeys()->SetScatterLimits(limits);
    std::vector<Variant> values;
    uint32_t seed = 3;
    for (int r = 0; r < kRecords; ++r) {
      seed = seed * 1103515245u + 12345u;
      values.push_back(k.value(r, seed >> 8));
    }
    c.BeginUpdate();
    c.SetRecordCount(kRecords);
    for (int r = 0; r < kRecords; ++r) c.SetValue(r, 0, values[std::size_t(r)]);
    c.EndUpdate();
    std::vector<int> byValue(kRecords);
    for (int r = 0; r < kRecords; ++r) byValue[std::size_t(r)] = r;
    auto valueOrder = [&](int a, int b) { return CompareStoredValues(values[std::size_t(a)], values[std::size_t(b)]); };
    std::sort(byValue.begin(), byValue.end(), [&](int a, int b) { return valueOrder(a, b) < 0; });
    const auto distinct = std::unique(byValue.begin(), byValue.end(), [&](int a, int b) { return valueOrder(a, b) == 0; }) -
                          byValue.begin();
    for (TcxDataSortOrder order : {soAscending, soDescending}) {
      SCOPED_TRACE(std::string(k.name) + (order == soAscending ? "" : ", descending"));
      c.BeginUpdate();
      c.Groups()->ClearGrouping();
      c.ChangeItemSortOrder(0, order);
      c.Groups()->ChangeItemGroupIndex(0, 0);
      c.EndUpdate();
      c.Groups()->FullExpand();
      const int sign = order == soAscending ? 1 : -1;
      std::ptrdiff_t groups = 0;
      int groupRecord = -1, last = -1, records = 0;
      for (int row = 0; row < c.RowCount(); ++row) {
        TcxRowInfo ri = c.RowInfoAt(row);
        if (ri.Level == 0) {
          if (groupRecord != -1) {
            ASSERT_LT(sign * valueOrder(groupRecord, ri.RecordIndex), 0) << "groups out of order at row " << row;
          }
          groupRecord = ri.RecordIndex;
          last = -1;
          ++groups;
          continue;
        }
        ASSERT_EQ(valueOrder(ri.RecordIndex, groupRecord), 0) << "a record in another value's group at row " << row;
        ASSERT_LT(last, ri.RecordIndex) << "records of a group out of record order at row " << row;
        last = ri.RecordIndex;
        ++records;
      }
      EXPECT_EQ(records, kRecords);
      EXPECT_EQ(groups, distinct) << "one group per distinct value";
    }
  }
}

// Keys of number columns are made when a sort reads them and stay a while after their column is
// no longer sorted, the most recently sorted first, within 8 bytes a record: sorted by a float
// again, its kept keys are read; grouped by an integer again after two float sorts pushed its
// keys out, the kept order of the grouping comes back without making them; an edit leaves no
// key of the old values. Every step gives
// the order of the values (ties by record) and each record's position in the list.
TEST(DataControllerSorting, NumberKeysAreMadeWhenReadAndKeptAWhile) {
  TLoggingController c;
  const int qty = c.AddTypedItem(kInt), amount = c.AddTypedItem(TcxFloatValueType::Class()),
            price = c.AddTypedItem(TcxFloatValueType::Class());
  const int n = 3000;
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < n; ++r)
    rows.push_back({r % 17 == 0 ? Null() : Variant((r * 7) % 50), Variant(((r * 7919) % 3001) * 0.5 - 100),
                    Variant(double(r % 13))});
  c.Fill(rows);
  struct Step {
    const char* name;
    int grouped;  // the item grouped by, or -1
    int sorted;   // the item sorted by, or -1
    TcxDataSortOrder order;
    int edited;   // a record whose amount changes first, or -1
    std::vector<bool> keys;  // whether qty, amount and price have keys after the step
  };
  const Step steps[] = {
      {"grouped by qty, descending", qty, -1, soDescending, -1, {true, false, false}},
      {"sorted by amount", -1, amount, soAscending, -1, {true, true, false}},
      {"sorted by price: qty's keys no longer fit", -1, price, soAscending, -1, {false, true, true}},
      {"sorted by amount again: its kept keys", -1, amount, soDescending, -1, {false, true, true}},
      {"grouped by qty again: the kept order, no keys made", qty, -1, soDescending, -1, {false, true, false}},
      {"an edit, sorted by amount", -1, amount, soAscending, 5, {false, true, false}},
  };
  TcxDataSortKeys* keys = c.Info()->SortKeys();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    c.BeginUpdate();
    c.Groups()->ClearGrouping();
    c.ClearSorting(false);
    if (step.edited != -1) c.SetValue(step.edited, amount, 12345.5);
    int item = step.grouped != -1 ? step.grouped : step.sorted;
    c.ChangeItemSortOrder(item, step.order);
    if (step.grouped != -1) c.Groups()->ChangeItemGroupIndex(step.grouped, 0);
    c.EndUpdate();
    std::vector<int> expected(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) expected[std::size_t(r)] = r;
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      int v = CompareStoredValues(c.GetValue(a, item), c.GetValue(b, item));
      return (step.order == soDescending ? -v : v) < 0;
    });
    std::vector<int> got;
    for (int p = 0; p < c.FilteredRecordCount(); ++p) got.push_back(c.FilteredRecordIndex(p));
    ASSERT_EQ(got, expected);
    // Found by its keys in the list they sorted (a search that misses falls back to a scan).
    for (int p : {n - 1, 0, n / 2, n / 3, 17}) {
      EXPECT_EQ(keys->PositionOf(c.Info()->RecordList(), expected[std::size_t(p)]), p) << "position " << p;
      EXPECT_EQ(c.FilteredRecordListIndexOf(expected[std::size_t(p)]), p) << "position " << p;
    }
    std::vector<bool> made;
    for (int i : {qty, amount, price}) made.push_back(keys->HasKeys(c.Storage(), c.Fields()->Items(i)->ValueDef()));
    EXPECT_EQ(made, step.keys);
  }
}

// Record lists put back in index order: a list of every record, however sorted, becomes
// 0 .. n - 1, a part of them their indexes ascending; a list with an index outside the records,
// or a part with one twice, is refused and left as it was.
TEST(DataControllerSorting, RecordListsGoBackToIndexOrder) {
  struct Case {
    const char* name;
    std::vector<int> list;
    int records;
    bool done;
    std::vector<int> after;
  };
  const Case cases[] = {
      {"empty", {}, 0, true, {}},
      {"in order", {0, 1, 2, 3}, 4, true, {0, 1, 2, 3}},
      {"every record, shuffled", {3, 0, 4, 2, 1}, 5, true, {0, 1, 2, 3, 4}},
      {"every record, reversed", {4, 3, 2, 1, 0}, 5, true, {0, 1, 2, 3, 4}},
      {"a part, shuffled", {7, 2, 5}, 9, true, {2, 5, 7}},
      {"a part, one twice", {2, 5, 2}, 9, false, {2, 5, 2}},
      {"a part, one outside", {3, 9, 1}, 9, false, {3, 9, 1}},
      {"as many as the records, one outside", {2, 0, 5, 1, 4}, 5, false, {2, 0, 5, 1, 4}},
      {"as many as the records, one below", {2, 0, -1, 1, 3}, 5, false, {2, 0, -1, 1, 3}},
      {"in order, past the records", {0, 1, 5}, 3, false, {0, 1, 5}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TcxRecordIndexList list(k.list.begin(), k.list.end());
    EXPECT_EQ(cxSortRecordIndexes(list, k.records), k.done);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), k.after);
  }
}

// Text ranks on either side of what 16 bits a record hold (the last rank must not wrap to
// Null's key): records ordered and grouped by the texts, in both directions.
TEST(DataControllerSorting, TextsOfManyDistinctValuesOrderAndGroup) {
  for (int distinct : {65535, 65536}) {
    SCOPED_TRACE(distinct);
    TLoggingController c;
    c.AddTypedItem(kStr);
    std::vector<std::vector<Variant>> rows;
    // Texts in a scrambled order, each once, and a Null in the middle.
    for (int i = 0; i < distinct; ++i) {
      rows.push_back({Format("t%05d", {int(Int64(i) * 40507 % distinct)})});
      if (i == distinct / 2) rows.push_back({Null()});
    }
    c.Fill(rows);
    // `nulls` records hold Null, the others distinct texts.
    auto check = [&c, distinct](TcxDataSortOrder order, int nulls) {
      c.ChangeItemSortOrder(0, order);
      ASSERT_EQ(c.RowCount(), distinct + 1);
      int firstText = order == soAscending ? nulls : 0;
      for (int r = 0; r <= distinct; ++r)
        EXPECT_EQ(c.GetValue(c.RowInfoAt(r).RecordIndex, 0).IsNull(), r < firstText || r > firstText + distinct - nulls) << r;
      String last;
      for (int r = firstText; r <= firstText + distinct - nulls; ++r) {
        String text = c.GetValue(c.RowInfoAt(r).RecordIndex, 0).AsString();
        if (!last.empty()) {
          ASSERT_EQ(order == soAscending ? last < text : last > text, true) << last << " then " << text;
        }
        last = text;
      }
    };
    check(soAscending, 1);
    check(soDescending, 1);
    // A text going away leaves the others their ranks: the last stays above the count of texts.
    c.SetValue(c.RowInfoAt(distinct / 3).RecordIndex, 0, Null());
    check(soAscending, 2);
    c.ClearSorting(false);
    c.Groups()->ChangeItemGroupIndex(0, 0);
    EXPECT_EQ(c.RowCount(), distinct);  // one collapsed group per value left, Null's too
  }
}

TEST(DataControllerSorting, MixedValuesThatDoNotOrderEachOtherSortWithoutHarm) {
  // Variant values of kinds that do not compare (text against numbers) make the comparison
  // inconsistent; the sort must stay inside its range and keep every record exactly once.
  TLoggingController c;
  c.AddTypedItem(kVar);
  std::vector<std::vector<Variant>> rows;
  for (int i = 0; i < 500; ++i) {
    Variant v = (i % 3 == 0) ? Variant(String("x") + IntToStr(i)) : (i % 3 == 1 ? Variant(i) : Variant(double(i) / 7));
    rows.push_back({v});
  }
  c.Fill(rows);
  c.ChangeItemSortOrder(0, soAscending);
  ASSERT_EQ(c.RowCount(), 500);
  std::vector<int> records;
  for (int r = 0; r < c.RowCount(); ++r) records.push_back(c.RowInfoAt(r).RecordIndex);
  std::sort(records.begin(), records.end());
  for (int i = 0; i < 500; ++i) ASSERT_EQ(records[std::size_t(i)], i);
}

TEST(DataControllerSorting, CompareHandlerDecidesAndEqualKeysKeepStorageOrder) {
  // A handler that calls everything equal exercises the general sort on many equal keys.
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.SetRecordCount(20000);
  c.OnCompare = [](TcxCustomDataController*, int, int, int, const Variant&, const Variant&, int& r) { r = 0; };
  c.ChangeItemSortOrder(0, soDescending);
  for (int r = 0; r < c.RowCount(); r += 997) ASSERT_EQ(c.RowInfoAt(r).RecordIndex, r);
}

TEST(DataControllerSorting, StringOptionsDecideTheTextOrder) {
  struct Case {
    TcxDataControllerOptions options;
    bool equal;
  };
  for (auto tc : std::vector<Case>{{{}, false}, {{dcoCaseInsensitive}, true}, {{dcoAnsiSort, dcoCaseInsensitive}, true}}) {
    TLoggingController c;
    c.AddTypedItem(kStr);
    c.Fill({{"abc"}, {"ABC"}});
    c.SetOptions(tc.options);
    EXPECT_EQ(c.CompareByField(0, 1, c.Fields()->Items(0)) == 0, tc.equal);
  }
}

TEST(DataControllerSorting, GroupedItemReportsItsGroupingOrder) {
  TLoggingController c;
  FillSales(c);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  EXPECT_EQ(c.ItemSortOrder(0), soAscending);
  EXPECT_EQ(c.ItemSortIndex(0), -1);
  c.Log.clear();
  c.ChangeItemSortOrder(1, soNone);
  EXPECT_TRUE(c.Log.empty()) << "the current order changes nothing";
}

// ---------------------------------------------------------------------------------------------
// Grouping and expansion

TEST(DataControllerGrouping, TwoLevelsExpandAndCollapse) {
  TLoggingController c;
  c.AddTypedItem(kStr);
  c.AddTypedItem(kStr);
  c.AddTypedItem(kInt);
  c.Fill({{"a", "x", 1}, {"b", "y", 2}, {"a", "y", 3}, {"a", "x", 4}, {"b", "y", 5}});
  c.BeginUpdate();
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.Groups()->ChangeItemGroupIndex(1, 1);
  c.EndUpdate();
  EXPECT_EQ(c.RowTexts(2), Texts({"g:a", "g:b"})) << "all collapsed after grouping";
  c.Groups()->ChangeRowExpanding(0, true, false);
  EXPECT_EQ(c.RowTexts(2), Texts({"g:a+", "g:x", "g:y", "g:b"}));
  c.Groups()->ChangeRowExpanding(1, true, false);
  EXPECT_EQ(c.RowTexts(2), Texts({"g:a+", "g:x+", "1", "4", "g:y", "g:b"}));
  c.Groups()->ChangeRowExpanding(0, false, false);
  EXPECT_EQ(c.RowTexts(2), Texts({"g:a", "g:b"}));
  c.Groups()->ChangeRowExpanding(0, true, false);
  EXPECT_EQ(c.RowTexts(2), Texts({"g:a+", "g:x+", "1", "4", "g:y", "g:b"})) << "inner groups keep their flags";
  c.Groups()->FullExpand();
  EXPECT_EQ(c.RowTexts(2), Texts({"g:a+", "g:x+", "1", "4", "g:y+", "3", "g:b+", "g:y+", "2", "5"}));
  EXPECT_EQ(c.Groups()->ChildCount(-1), 2);
  std::vector<int> records;
  c.Groups()->CollectRowRecords(records, 0);
  EXPECT_EQ(records, (std::vector<int>{0, 3, 2}));
}

// A record inside groups of three levels, every one collapsed, is shown by the row of its
// outermost group (the groups between are hidden too): a full collapse moves the focus from its
// data row there, and focusing the record again opens each level down to it.
TEST(DataControllerGrouping, ARecordInsideThreeCollapsedLevelsIsShownByItsOutermostGroup) {
  TLoggingController c;
  for (int i = 0; i < 3; ++i) c.AddTypedItem(kStr);
  c.AddTypedItem(kInt);
  c.Fill({{"a", "x", "p", 1}, {"a", "x", "q", 2}, {"a", "y", "p", 3}, {"b", "x", "p", 4}, {"b", "y", "q", 5}, {"b", "y", "r", 6},
          {"c", "x", "p", 7}});
  c.BeginUpdate();
  for (int i = 0; i < 3; ++i) c.Groups()->ChangeItemGroupIndex(i, i);
  c.EndUpdate();
  c.Groups()->FullExpand();
  const int fifth = 4;
  int row = 0;
  while (row < c.RowCount() && !(c.RowInfoAt(row).Level == 3 && c.RowInfoAt(row).RecordIndex == fifth)) ++row;
  ASSERT_LT(row, c.RowCount());
  c.ChangeFocusedRowIndex(row);
  c.Groups()->FullCollapse();
  EXPECT_EQ(c.RowTexts(3), Texts({"g:a", "g:b", "g:c"}));
  EXPECT_EQ(c.FocusedRowIndex(), 1) << "the row of group b";
  EXPECT_EQ(c.FocusedRecordIndex(), 3) << "group b's first record";
  c.ChangeFocusedRecordIndex(fifth);
  EXPECT_EQ(c.RowTexts(3), Texts({"g:a", "g:b+", "g:x", "g:y+", "g:q+", "5", "g:r", "g:c"}));
  EXPECT_EQ(c.FocusedRowIndex(), 5);
}

TEST(DataControllerGrouping, NoRecordsMeansNoGroups) {
  TLoggingController c;
  c.AddTypedItem(kStr);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  EXPECT_EQ(c.RowCount(), 0);
  EXPECT_FALSE(c.Info()->IsGrouped());
}

TEST(DataControllerGrouping, OptionsDecideTheExpansionAfterARebuild) {
  struct Case {
    const char* name;
    TcxDataControllerOptions options;
    const char* expectedAfterRefresh;
  };
  std::vector<Case> cases = {
      {"saved by value", {dcoSaveExpanding}, "g:east g:north+ ann cid fay g:south"},
      {"not saved", {}, "g:east g:north g:south"},
      {"always expanded", {dcoGroupsAlwaysExpanded}, "g:east+ dan g:north+ ann cid fay g:south+ bob eve"},
  };
  for (const auto& tc : cases) {
    TLoggingController c;
    FillSales(c);
    c.SetOptions(tc.options);
    c.Groups()->ChangeItemGroupIndex(0, 0);
    c.Groups()->ChangeRowExpanding(1, true, false);  // north
    c.SetValue(3, 2, 100);                           // a rebuild
    String got;
    for (auto& t : c.RowTexts(1)) got += (got.empty() ? "" : " ") + t;
    EXPECT_EQ(got, tc.expectedAfterRefresh) << tc.name;
  }
}

// The expansion and the selected group rows come back after each rebuild of the same groups,
// whether they are cut again from the kept order (a refresh, the same grouping again) or found
// again by their values (after an edit elsewhere); an expanded group inside a collapsed one is
// not kept.
TEST(DataControllerGrouping, ExpansionAndSelectedGroupsComeBackAfterARebuild) {
  const std::pair<const char*, std::function<void(TLoggingController&)>> rebuilds[] = {
      {"a refresh", [](TLoggingController& c) { c.Refresh(); }},
      {"the same grouping again", GroupSalesByRegionAndName},
      {"an edit elsewhere", [](TLoggingController& c) { c.SetValue(0, 2, 100); }},
  };
  for (const auto& [name, rebuild] : rebuilds) {
    TLoggingController c;
    FillSales(c);
    c.SetMultiSelect(true);
    GroupSalesByRegionAndName(c);
    c.Groups()->ChangeRowExpanding(2, true, false);  // south, then its bob
    c.Groups()->ChangeRowExpanding(3, true, false);
    c.Groups()->ChangeRowExpanding(2, false, false);  // south collapsed over its expanded bob
    c.Groups()->ChangeRowExpanding(1, true, false);   // north, then its cid
    c.Groups()->ChangeRowExpanding(3, true, false);
    ASSERT_EQ(c.RowTexts(1), Texts({"g:east", "g:north+", "g:ann", "g:cid+", "cid", "g:fay", "g:south"}));
    c.ClearSelection();
    c.ChangeRowSelection(0, true);  // the east group row
    c.ChangeRowSelection(5, true);  // the fay group row
    rebuild(c);
    EXPECT_EQ(c.RowTexts(1), Texts({"g:east", "g:north+", "g:ann", "g:cid+", "cid", "g:fay", "g:south"})) << name;
    EXPECT_EQ(c.CountSelectedRows(), 2) << name;
    EXPECT_TRUE(c.IsRowSelected(0) && c.IsRowSelected(5)) << name;
    c.Groups()->ChangeRowExpanding(6, true, false);
    EXPECT_EQ(c.RowTexts(1), Texts({"g:east", "g:north+", "g:ann", "g:cid+", "cid", "g:fay", "g:south+", "g:bob", "g:eve"}))
        << name << ": south's groups come back collapsed";
  }
}

TEST(DataControllerGrouping, ExpandedGroupWhoseValueDisappearsIsForgotten) {
  TLoggingController c;
  FillSales(c);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.Groups()->ChangeRowExpanding(0, true, false);  // east
  c.Filter()->AddItem(nullptr, c.ItemObject(0), foNotEqual, "east", "east");
  c.Filter()->SetActive(true);
  EXPECT_EQ(c.RowTexts(1), Texts({"g:north", "g:south"}));
  c.Filter()->SetActive(false);
  EXPECT_EQ(c.RowTexts(1)[0], "g:east") << "east comes back collapsed";
}

// After each rebuild the groups show the expansion the user left: a group is expanded only by
// its saved state, or when it holds the focused record's data row. A focused group row whose
// record no longer starts its group (the filter had hidden its first record, a sort put another
// first) opens that group and focuses the record's data row; the other groups the user collapsed
// stay collapsed; a group whose first record was deleted keeps its state while records remain.
TEST(DataControllerGrouping, ExpansionTheUserLeftSurvivesRebuilds) {
  auto setFilter = [](TLoggingController& c) {  // hides east and north's first record (cid, 1)
    c.BeginUpdate();
    c.Filter()->AddItem(nullptr, c.ItemObject(0), foNotEqual, "east", "east");
    c.Filter()->AddItem(nullptr, c.ItemObject(2), foNotEqual, 1, "1");
    c.Filter()->SetActive(true);
    c.EndUpdate();
  };
  auto byRegionAndAmount = [](TLoggingController& c) {
    FillSales(c);
    c.SetOptions({dcoSaveExpanding});
    c.ChangeItemSortOrder(2, soAscending);
    int r = c.InsertRecord(0);
    c.SetValue(r, 0, "west");
    c.SetValue(r, 1, "gus");
    c.SetValue(r, 2, 4);
    c.Groups()->ChangeItemGroupIndex(0, 0);
  };
  auto expand = [](TLoggingController& c, int row, bool expanded) { c.Groups()->ChangeRowExpanding(row, expanded, false); };
  struct Case {
    const char* name;
    std::function<void(TLoggingController&)> steps;
    std::vector<String> rows;
    int focusedRow;
  };
  const Case cases[] = {
      {"expanded under a filter, then the filter off",
       [&](TLoggingController& c) {
         byRegionAndAmount(c);
         expand(c, 0, true);  // east
         expand(c, 2, true);  // north
         expand(c, 6, true);  // south
         setFilter(c);        // north+ ann fay south+ eve bob west; row 0 focused
         EXPECT_EQ(c.RowTexts(1), Texts({"g:north+", "ann", "fay", "g:south+", "eve", "bob", "g:west"}));
         EXPECT_EQ(c.FocusedRowIndex(), 0);
         expand(c, 0, false);  // north
         expand(c, 4, true);   // west
         expand(c, 1, false);  // south
         c.Filter()->SetActive(false);  // ann, which north focused, follows cid now
       },
       Texts({"g:east", "g:north+", "cid", "ann", "fay", "g:south", "g:west+", "gus"}), 3},
      {"regrouped under a filter, then the filter off",
       [&](TLoggingController& c) {
         byRegionAndAmount(c);
         expand(c, 0, true);  // east
         setFilter(c);
         c.Groups()->ChangeItemGroupIndex(0, -1);
         c.Groups()->ChangeItemGroupIndex(0, 0);
         expand(c, 0, true);  // north
         expand(c, 0, false);
         expand(c, 2, true);  // west
         c.Filter()->SetActive(false);  // ann, which north focused, follows cid now
       },
       Texts({"g:east", "g:north+", "cid", "ann", "fay", "g:south", "g:west+", "gus"}), 3},
      {"a focused group row that a sort gives another first record",
       [&](TLoggingController& c) {
         FillSales(c);
         c.Groups()->ChangeItemGroupIndex(0, 0);
         c.ChangeFocusedRowIndex(1);  // north, whose first record is ann
         c.ChangeItemSortOrder(2, soDescending);
       },
       Texts({"g:east", "g:north+", "fay", "ann", "cid", "g:south"}), 3},
      {"a data row focused before grouping stays a data row",
       [&](TLoggingController& c) {
         FillSales(c);
         c.ChangeFocusedRowIndex(2);  // cid, not the first of north
         c.Groups()->ChangeItemGroupIndex(0, 0);
       },
       Texts({"g:east", "g:north+", "ann", "cid", "fay", "g:south"}), 3},
      {"the first record of an expanded group deleted",
       [&](TLoggingController& c) {
         c.AddTypedItem(kInt);
         c.AddTypedItem(kInt);
         c.Fill({{1, 10}, {1, 10}, {2, 20}});
         c.BeginUpdate();
         c.Groups()->ChangeItemGroupIndex(0, 0);
         c.Groups()->ChangeItemGroupIndex(1, 1);
         c.EndUpdate();
         expand(c, 0, true);
         c.DeleteRecord(0);
       },
       Texts({"g:1+", "g:10", "g:2"}), -1},
  };
  for (const Case& k : cases) {
    TLoggingController c;
    k.steps(c);
    EXPECT_EQ(c.RowTexts(1), k.rows) << k.name;
    EXPECT_EQ(c.FocusedRowIndex(), k.focusedRow) << k.name;
  }
}

// A focused group row whose record no longer starts its group after a rebuild: the record's
// innermost group and its ancestors open and its data row takes the focus. A record that starts
// its innermost group but not that group's parent focuses that group's row, its ancestors open.
// A record that still starts the group keeps the group row focused and opens nothing.
// Records (A, B, C) = (1, 2, 7), (1, 1, 7), (2, 3, 8), sorted by B; the group row of A = 1 is
// focused while the filter hides the records with B = `hidden`, then the filter goes off.
TEST(DataControllerGrouping, FocusedGroupRowFollowsItsRecordWhenTheFilterGoesOff) {
  struct Case {
    const char* name;
    std::vector<int> grouping;  // items by level
    bool saveExpanding;
    int hidden;
    std::vector<String> rows;  // item 1 (B) for data rows
    int focusedRow;
    int focusedRecord;
  };
  const Case cases[] = {
      {"grouped by A", {0}, false, 1, Texts({"g:1+", "1", "2", "g:2"}), 2, 0},
      {"grouped by A, saving the expansion", {0}, true, 1, Texts({"g:1+", "1", "2", "g:2"}), 2, 0},
      {"grouped by A, then B", {0, 1}, false, 1, Texts({"g:1+", "g:1", "g:2", "g:2"}), 2, 0},
      {"grouped by A, then B, saving the expansion", {0, 1}, true, 1, Texts({"g:1+", "g:1", "g:2", "g:2"}), 2, 0},
      {"grouped by A, then C", {0, 2}, false, 1, Texts({"g:1+", "g:7+", "1", "2", "g:2"}), 3, 0},
      {"grouped by A, then C, saving the expansion", {0, 2}, true, 1, Texts({"g:1+", "g:7+", "1", "2", "g:2"}), 3, 0},
      {"the record still starts its group", {0}, false, 2, Texts({"g:1", "g:2"}), 0, 1},
      {"the record still starts its groups", {0, 2}, true, 2, Texts({"g:1", "g:2"}), 0, 1},
  };
  for (const Case& k : cases) {
    TLoggingController c;
    c.AddTypedItem(kInt);
    c.AddTypedItem(kInt);
    c.AddTypedItem(kInt);
    c.Fill({{1, 2, 7}, {1, 1, 7}, {2, 3, 8}});
    if (k.saveExpanding) c.SetOptions({dcoSaveExpanding});
    c.BeginUpdate();
    c.ChangeItemSortOrder(1, soAscending);
    for (std::size_t level = 0; level < k.grouping.size(); ++level) c.Groups()->ChangeItemGroupIndex(k.grouping[level], int(level));
    c.Filter()->AddItem(nullptr, c.ItemObject(1), foNotEqual, k.hidden, IntToStr(k.hidden));
    c.Filter()->SetActive(true);
    c.EndUpdate();
    c.ChangeFocusedRowIndex(0);
    ASSERT_EQ(c.FocusedRecordIndex(), k.hidden == 1 ? 0 : 1) << k.name;
    c.Filter()->SetActive(false);
    EXPECT_EQ(c.RowTexts(1), k.rows) << k.name;
    EXPECT_EQ(c.FocusedRowIndex(), k.focusedRow) << k.name;
    EXPECT_EQ(c.FocusedRecordIndex(), k.focusedRecord) << k.name;
  }
}

// Grouping by typed keys (two texts counted into one number, a float and a text in two key
// words, sort items inside the groups, a filter) gives the groups and the record order that the
// values give; so does every regrouping after an edit, an insertion and a deletion.
TEST(DataControllerGrouping, GroupsAndOrderFollowTheValuesThroughEdits) {
  TLoggingController c;
  c.AddTypedItem(kStr);                          // 0: five texts and Null
  c.AddTypedItem(kStr);                          // 1: seven texts and Null
  c.AddTypedItem(TcxFloatValueType::Class());    // 2
  const Variant a[] = {Null(), "east", "west", "", "north", "\xC3\xA9"};
  const Variant b[] = {Null(), "k", "a", "b", "zz", "kk", "B", "m"};
  const Variant f[] = {Null(), 1.5, -0.0, 0.0, std::nan(""), -2.25, 1e300, 7.0};
  uint32_t seed = 11;
  auto pick = [&seed](std::size_t count) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % count;
  };
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < 400; ++r) rows.push_back({a[pick(std::size(a))], b[pick(std::size(b))], f[pick(std::size(f))]});
  c.Fill(rows);
  struct Case {
    const char* name;
    TItemOrders groups, sort;
    bool filtered;
  };
  const Case cases[] = {
      {"one text", {{0, soAscending}}, {}, false},
      {"two texts", {{0, soAscending}, {1, soAscending}}, {}, false},
      {"two texts, the first descending", {{0, soDescending}, {1, soAscending}}, {}, false},
      {"two texts, sorted by the float inside", {{0, soAscending}, {1, soDescending}}, {{2, soDescending}}, false},
      {"the float, then a text", {{2, soAscending}, {0, soAscending}}, {}, false},
      {"two texts, filtered", {{1, soAscending}, {0, soAscending}}, {}, true},
  };
  auto apply = [&c](const Case& k) { ApplyGrouping(c, k.groups, k.sort, k.filtered ? 2 : -1); };
  for (const Case& k : cases) {
    apply(k);
    EXPECT_EQ(ExpandedGroupRows(c), ReferenceGroupRows(c, k.groups, k.sort)) << k.name;
    apply(k);  // the same grouping again
    EXPECT_EQ(ExpandedGroupRows(c), ReferenceGroupRows(c, k.groups, k.sort)) << k.name << ", again";
  }
  const Case& twoTexts = cases[1];
  apply(twoTexts);
  ASSERT_EQ(ExpandedGroupRows(c), ReferenceGroupRows(c, twoTexts.groups, twoTexts.sort));
  const std::function<void()> edits[] = {
      [&c] { c.SetValue(5, 0, "west"); },
      [&c] { c.SetValue(6, 1, "a new text"); },
      [&c] { c.SetValue(7, 0, Null()); },
      [&c] { c.DeleteRecord(0); },
      [&c] { c.SetValue(c.AppendRecord(), 1, "k"); },
      [&c] { c.SetValue(c.InsertRecord(3), 0, "east"); },
  };
  for (std::size_t e = 0; e < std::size(edits); ++e) {
    edits[e]();
    EXPECT_EQ(ExpandedGroupRows(c), ReferenceGroupRows(c, twoTexts.groups, twoTexts.sort)) << "edit " << e;
    apply(twoTexts);
    EXPECT_EQ(ExpandedGroupRows(c), ReferenceGroupRows(c, twoTexts.groups, twoTexts.sort)) << "edit " << e << ", regrouped";
  }
}

// ---------------------------------------------------------------------------------------------
// Focus

TEST(DataControllerFocus, FollowsItsRecordThroughSortingFilteringAndCollapsing) {
  TLoggingController c;
  FillSales(c);
  c.ChangeFocusedRecordIndex(4);  // eve
  c.ChangeItemSortOrder(1, soDescending);
  EXPECT_EQ(c.FocusedRecordIndex(), 4);
  EXPECT_EQ(c.FocusedRowIndex(), 1) << "fay eve dan ...";
  // Grouping: the focus row showed level 0 and eve starts its group, so the group row of
  // south (first eve, then bob) takes the focus.
  c.Groups()->ChangeItemGroupIndex(0, 0);
  int groupRow = c.FocusedRowIndex();
  ASSERT_EQ(c.RowTexts(1)[std::size_t(groupRow)], "g:south");
  EXPECT_EQ(c.FocusedRecordIndex(), 4);
  // Focusing the record expands its group; collapsing moves the focus to the group row and
  // expanding does not move it back.
  c.ChangeFocusedRecordIndex(4);
  EXPECT_EQ(c.FocusedRowIndex(), groupRow + 1);
  EXPECT_EQ(c.RowTexts(1)[std::size_t(groupRow)], "g:south+");
  c.Groups()->ChangeRowExpanding(groupRow, false, false);
  EXPECT_EQ(c.FocusedRowIndex(), groupRow);
  c.Groups()->ChangeRowExpanding(groupRow, true, false);
  EXPECT_EQ(c.FocusedRowIndex(), groupRow);
  // A filter that hides the focused record focuses the first row.
  c.Groups()->ClearGrouping();
  c.ChangeFocusedRecordIndex(4);
  c.Filter()->AddItem(nullptr, c.ItemObject(0), foEqual, "north", "north");
  c.Filter()->SetActive(true);
  EXPECT_EQ(c.RowCount(), 3);
  EXPECT_EQ(c.FocusedRowIndex(), 0);
  EXPECT_EQ(c.RowIndexOfRecord(4, false), -1) << "a filtered record has no row";
}

TEST(DataControllerFocus, NavigationClampsToTheRows) {
  TLoggingController c;
  FillSales(c);
  c.ChangeFocusedRowIndex(-1);
  EXPECT_FALSE(c.IsBOF());
  c.GotoPrev();
  EXPECT_EQ(c.FocusedRowIndex(), 0);
  c.GotoLast();
  c.GotoNext();
  EXPECT_EQ(c.FocusedRowIndex(), 5);
  EXPECT_TRUE(c.IsEOF());
  c.MoveBy(-100);
  EXPECT_EQ(c.FocusedRowIndex(), 0);
  c.ChangeFocusedRowIndex(50);
  EXPECT_EQ(c.FocusedRowIndex(), 5);
  TLoggingController empty;
  empty.AddTypedItem(kInt);
  EXPECT_TRUE(empty.IsBOF());
  EXPECT_TRUE(empty.IsEOF());
}

TEST(DataControllerFocus, RefocusingTheSameRowReportsNothingButAReReadReportsTheRecord) {
  TLoggingController c;
  FillSales(c);
  c.ChangeFocusedRowIndex(2);
  c.Log.clear();
  c.ChangeFocusedRowIndex(2);
  EXPECT_TRUE(Only(c.Log, "Row").empty());
  c.CheckFocusing();
  EXPECT_EQ(Only(c.Log, "Record"), Texts({"Record(2,2)"}));
}

// ---------------------------------------------------------------------------------------------
// Selection

TEST(DataControllerSelection, RangesAnchorsAndSingleSelection) {
  TLoggingController c;
  FillSales(c);
  c.SelectRows(1, 3);
  EXPECT_EQ(c.CountSelectedRows(), 0) << "single selection: only the focused row";
  c.ChangeFocusedRowIndex(2);
  EXPECT_EQ(c.CountSelectedRows(), 1);
  c.ChangeFocusedRowSelected(false);
  EXPECT_EQ(c.CountSelectedRows(), 0);
  c.SetMultiSelect(true);
  EXPECT_EQ(c.CountSelectedRows(), 1) << "switching selects the focused row";
  c.SelectFromAnchor(5, false);
  EXPECT_EQ(c.CountSelectedRows(), 1) << "no anchor, nothing";
  c.SetSelectionAnchor(2);
  c.SelectFromAnchor(4, false);
  EXPECT_EQ(c.CountSelectedRows(), 3);
  c.SelectRows(5, 0);
  EXPECT_EQ(c.CountSelectedRows(), 6);
  c.ChangeRowSelection(2, false);
  EXPECT_FALSE(c.IsSelectionAnchorAssigned()) << "deleting the anchor's entry clears the anchor";
  EXPECT_EQ(c.CountSelectedRows(), 5);
}

// The run of a change to the records checks the anchor even where nothing else of the selection
// is left to restore (no row selected; grouped, the groups keep their expansion through the
// deletion): one on no selected row goes.
TEST(DataControllerSelection, ARecordDeletedWithNoRowSelectedDropsTheAnchor) {
  const struct {
    const char* what;
    bool grouped, expanded;
  } cases[] = {{"ungrouped", false, false}, {"grouped, collapsed", true, false}, {"grouped, expanded", true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    TLoggingController c;
    FillSales(c);
    c.SetMultiSelect(true);
    if (k.grouped) c.Groups()->ChangeItemGroupIndex(0, 0);
    if (k.expanded) c.Groups()->FullExpand();
    c.ClearSelection();
    c.SetSelectionAnchor(2);
    ASSERT_TRUE(c.IsSelectionAnchorAssigned());
    ASSERT_EQ(c.CountSelectedRows(), 0);
    c.DeleteRecord(4);
    EXPECT_FALSE(c.IsSelectionAnchorAssigned());
  }
}

TEST(DataControllerSelection, RegroupingKeepsGroupRowsAndDropsHiddenRecords) {
  TLoggingController c;
  FillSales(c);
  c.SetMultiSelect(true);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.Groups()->ChangeRowExpanding(1, true, false);  // east, north+ (ann cid fay), south
  ASSERT_EQ(c.RowTexts(1), Texts({"g:east", "g:north+", "ann", "cid", "fay", "g:south"}));
  c.ClearSelection();
  c.ChangeRowSelection(0, true);  // the east group row
  c.ChangeRowSelection(3, true);  // cid
  c.ChangeItemSortOrder(2, soDescending);  // a rebuild: north+ fay ann cid
  ASSERT_EQ(c.RowTexts(1), Texts({"g:east", "g:north+", "fay", "ann", "cid", "g:south"}));
  EXPECT_EQ(c.CountSelectedRows(), 2);
  EXPECT_TRUE(c.IsRowSelected(0));
  EXPECT_TRUE(c.IsRowSelected(4)) << "cid moved and stays selected";
  c.Groups()->ChangeRowExpanding(1, false, false);
  c.Refresh();
  EXPECT_EQ(c.CountSelectedRows(), 1) << "a record hidden in a collapsed group leaves the selection";
  c.Groups()->ChangeItemGroupIndex(1, 0);  // other grouping fields: nothing is re-applied
  EXPECT_EQ(c.CountSelectedRows(), 0);
}

// A selection of more rows than make the table of positions follows its records through a sort
// within the groups (each record's new row read off the record list): the same group rows and
// records stay selected, wherever they moved; the records a filter hides leave it.
TEST(DataControllerSelection, ManySelectedRowsFollowTheirRecordsThroughASortWithinGroups) {
  TLoggingController c;
  c.AddTypedItem(kStr);  // 0 group
  c.AddTypedItem(TcxFloatValueType::Class());  // 1 amount
  c.AddTypedItem(kStr);  // 2 name
  constexpr int kRecords = 400;
  auto amount = [](int r) { return double((r * 37) % 101); };
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < kRecords; ++r)
    rows.push_back({String(1, char('a' + r % 5)), amount(r), "r" + IntToStr(r)});
  c.Fill(rows);
  c.SetMultiSelect(true);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.Groups()->FullExpand();
  c.SelectAll();
  for (int row = 0; row < c.RowCount(); row += 3) c.ChangeRowSelection(row, false);
  // The selected rows by name ("g:a+" a group row, "r12" a record), and every record's amount.
  std::map<String, double> amountOf;
  for (int r = 0; r < kRecords; ++r) amountOf["r" + IntToStr(r)] = amount(r);
  auto selected = [&c] {
    std::vector<String> groups = c.RowTexts(0), names = c.RowTexts(2), out;
    for (int row = 0; row < c.RowCount(); ++row)
      if (c.IsRowSelected(row)) out.push_back(c.RowInfoAt(row).Level < 1 ? groups[std::size_t(row)] : names[std::size_t(row)]);
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<String> before = selected();
  ASSERT_GT(before.size(), 100u);
  c.ChangeItemSortOrder(1, soDescending);
  EXPECT_EQ(selected(), before) << "sorted within the groups";
  EXPECT_EQ(c.CountSelectedRows(), int(before.size()));
  c.ChangeItemSortOrder(1, soNone);
  EXPECT_EQ(selected(), before) << "the sort taken away";
  c.Filter()->SetActive(true);
  c.Filter()->AddItem(nullptr, c.ItemObject(1), foGreaterEqual, 50, "50");
  c.ChangeItemSortOrder(1, soAscending);
  std::vector<String> kept;
  for (const String& name : before)
    if (name.rfind("g:", 0) == 0 || amountOf[name] >= 50) kept.push_back(name);
  EXPECT_EQ(selected(), kept) << "filtered, then sorted";
  EXPECT_EQ(c.CountSelectedRows(), int(kept.size()));
}

TEST(DataControllerSelection, GroupRowsMergedByAValueChangeAreSelectedOnce) {
  TLoggingController c;
  c.AddTypedItem(kStr);
  c.Fill({{"a"}, {"b"}});
  c.SetMultiSelect(true);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.ChangeRowSelection(0, true);
  c.ChangeRowSelection(1, true);
  ASSERT_EQ(c.CountSelectedRows(), 2);
  c.SetValue(0, 0, "b");  // both records now in group b
  ASSERT_EQ(c.RowCount(), 1);
  EXPECT_EQ(c.CountSelectedRows(), 1);
  EXPECT_TRUE(c.IsRowSelected(0));
}

// Random operations on a grouped or plain controller against a plain model of its records:
// the rows are the model's values (sorted, or their groups), and the selection holds each row
// once and never more rows than exist. Seeded, and bounded in operations and in time (a slow
// machine runs fewer seeds).
TEST(DataControllerSelection, RandomOperationsKeepRowsAndSelectionConsistent) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    if (seed > 1 && std::chrono::steady_clock::now() > deadline) break;
    uint32_t state = seed;
    auto rnd = [&](uint32_t n) {
      state = state * 1664525u + 1013904223u;
      return (state >> 8) % n;
    };
    TLoggingController c;
    c.AddTypedItem(kStr);
    c.SetMultiSelect(true);
    c.ChangeItemSortOrder(0, soAscending);
    std::vector<String> model;
    bool grouped = false;
    const char* values[] = {"a", "b", "c", "d"};
    for (int step = 0; step < 400; ++step) {
      String trace = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      switch (rnd(9)) {
        case 0:
        case 1: {
          String v = values[rnd(4)];
          int r = c.AppendRecord();
          c.SetValue(r, 0, v);
          model.push_back(v);
          break;
        }
        case 2:
          if (!model.empty()) {
            int r = int(rnd(uint32_t(model.size())));
            c.DeleteRecord(r);
            model.erase(model.begin() + r);
          }
          break;
        case 3:
        case 4:
          if (!model.empty()) {
            int r = int(rnd(uint32_t(model.size())));
            String v = values[rnd(4)];
            c.SetValue(r, 0, v);
            model[std::size_t(r)] = v;
          }
          break;
        case 5:
          grouped = !grouped;
          c.Groups()->ChangeItemGroupIndex(0, grouped ? 0 : -1);
          break;
        case 6:
          if (c.RowCount() > 0) c.ChangeRowSelection(int(rnd(uint32_t(c.RowCount()))), rnd(3) != 0);
          break;
        case 7:
          if (grouped && c.RowCount() > 0) c.Groups()->ChangeRowExpanding(int(rnd(uint32_t(c.RowCount()))), rnd(2) == 0, false);
          break;
        case 8:
          if (rnd(4) == 0) c.ClearSelection();
          else c.SelectAll();
          break;
      }
      std::vector<String> sorted = model;
      std::sort(sorted.begin(), sorted.end());
      std::vector<String> groups = sorted;
      groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
      if (grouped) {
        std::vector<String> shown;
        for (const String& t : c.RowTexts(0))
          if (t.rfind("g:", 0) == 0) shown.push_back(t.substr(2, t.size() - 2 - (t.back() == '+' ? 1 : 0)));
        ASSERT_EQ(shown, groups) << trace;
      } else {
        ASSERT_EQ(c.RowTexts(0), sorted) << trace;
      }
      int n = c.CountSelectedRows();
      ASSERT_LE(n, c.RowCount()) << trace;
      std::vector<int> rows;
      for (int i = 0; i < n; ++i) {
        int row = c.GetSelectedRowIndex(i);
        ASSERT_GE(row, 0) << trace;
        ASSERT_LT(row, c.RowCount()) << trace;
        ASSERT_TRUE(c.IsRowSelected(row)) << trace;
        rows.push_back(row);
      }
      std::sort(rows.begin(), rows.end());
      ASSERT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end()) << trace << ": a row selected twice";
    }
  }
}

TEST(DataControllerSelection, DeletingAMiddleRecordKeepsSelectionAndBookmarkOnTheirRecords) {
  TLoggingController c;
  FillSales(c);
  c.SetMultiSelect(true);
  c.ChangeFocusedRowIndex(4);  // eve
  c.SaveBookmark();
  c.ClearSelection();
  c.ChangeRowSelection(3, true);  // dan
  c.ChangeRowSelection(5, true);  // fay
  c.DeleteRecord(1);               // bob
  EXPECT_EQ(c.GetValue(c.BookmarkRecordIndex(), 1).AsString(), "eve");
  std::vector<String> selected;
  for (int i = 0; i < c.CountSelectedRows(); ++i)
    selected.push_back(c.GetDisplayText(c.RowInfoAt(c.GetSelectedRowIndex(i)).RecordIndex, 1));
  EXPECT_EQ(selected, Texts({"dan", "fay"}));
  c.DeleteRecord(c.BookmarkRecordIndex());
  EXPECT_FALSE(c.IsBookmarkAvailable()) << "deleting the bookmarked record clears the bookmark";
}

TEST(DataControllerSelection, BookmarkHiddenByAFilterIsCleared) {
  TLoggingController c;
  FillSales(c);
  c.ChangeFocusedRowIndex(1);  // bob
  c.SaveBookmarkNotify();
  c.Log.clear();
  c.Filter()->AddItem(nullptr, c.ItemObject(0), foEqual, "north", "north");
  c.Filter()->SetActive(true);
  EXPECT_FALSE(c.IsBookmarkAvailable());
  EXPECT_EQ(Only(c.Log, "Bookmark").size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Editing

TEST(DataControllerEditing, InsertAppendPostAndCancel) {
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.Fill({{10}, {20}, {30}});
  c.ChangeFocusedRowIndex(2);
  c.Append();
  EXPECT_EQ(c.GetRecordCount(), 4);
  EXPECT_EQ(c.FocusedRecordIndex(), 3);
  c.Log.clear();
  c.Post();
  EXPECT_EQ(c.GetRecordCount(), 3) << "posting an untouched new record cancels it";
  EXPECT_EQ(Only(c.Log, "Data"), Texts({"Data(3,-1,-1)"})) << "the owner learns that a row went away";
  EXPECT_EQ(c.FocusedRecordIndex(), 2);

  c.ChangeFocusedRowIndex(-1);
  c.Insert();
  EXPECT_EQ(c.FocusedRecordIndex(), 0) << "inserting without focus inserts before record 0";
  EXPECT_TRUE(c.SetEditValue(0, 5, 0));
  c.Post();
  EXPECT_EQ(c.GetRecordCount(), 4);
  EXPECT_EQ(c.GetValue(0, 0).AsInteger(), 5);

  c.ChangeFocusedRowIndex(1);
  c.Edit();
  c.SetEditValue(0, 99, 0);
  EXPECT_EQ(c.GetValue(1, 0).AsInteger(), 99);
  c.Cancel();
  EXPECT_EQ(c.GetValue(1, 0).AsInteger(), 10) << "cancel restores the saved copy";

  c.GotoLast();
  c.Append();
  c.Cancel();
  EXPECT_EQ(c.GetRecordCount(), 4);
  EXPECT_EQ(c.FocusedRowIndex(), 3) << "the focus stays on the new last row";
}

// With an active filter and no row focused, the run of a new record focuses the first row,
// which posted the untouched new record away and left the insertion to focus no record
// ("RecordIndex out of range"). The new record is kept, focused and posted.
TEST(DataControllerEditing, NewRecordUnderAFilterWithNoRowFocused) {
  for (bool append : {true, false}) {
    TLoggingController c;
    c.AddTypedItem(kInt);
    c.Fill({{1}, {2}, {3}});
    c.Filter()->AddItem(nullptr, c.ItemObject(0), foNotEqual, 2, "2");
    c.Filter()->SetActive(true);
    c.ChangeFocusedRowIndex(-1);
    ASSERT_EQ(c.FocusedRowIndex(), -1);
    if (append)
      c.Append();
    else
      c.Insert();
    int record = append ? 3 : 0;
    EXPECT_TRUE(c.IsEditing()) << append;
    EXPECT_EQ(c.FocusedRecordIndex(), record) << append;
    c.SetEditValue(0, 7, 0);
    c.Post();
    EXPECT_EQ(c.GetRecordCount(), 4) << append;
    EXPECT_EQ(c.GetValue(record, 0).AsInteger(), 7) << append;
  }
}

TEST(DataControllerEditing, EditedRecordStaysBetweenItsNeighboursUntilPosted) {
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.Fill({{10}, {20}, {30}});
  c.ChangeItemSortOrder(0, soAscending);
  c.ChangeFocusedRowIndex(0);
  c.Edit();
  c.SetEditValue(0, 25, 0);
  c.Refresh();
  EXPECT_EQ(c.RowInfoAt(0).RecordIndex, 0) << "the row does not move while editing";
  c.Post();
  EXPECT_EQ(c.RowInfoAt(1).RecordIndex, 0);
  EXPECT_EQ(c.FocusedRecordIndex(), 0);
}

// Editing from a focused group row edits the group's first record, which stays where it is
// until posted. It took the next row's record as its neighbour, which was itself when the
// group was expanded, so it moved by its new values while they were typed (a new grouping
// value put it after other groups, in a second group of its old value).
TEST(DataControllerEditing, RecordEditedFromAGroupRowStaysInItsPlace) {
  TLoggingController c;
  c.AddTypedItem(kStr);
  c.AddTypedItem(kInt);
  c.Fill({{"a", 1}, {"a", 2}, {"b", 3}});
  c.ChangeItemSortOrder(1, soAscending);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.Groups()->ChangeRowExpanding(0, true, false);
  ASSERT_EQ(c.RowTexts(1), Texts({"g:a+", "1", "2", "g:b"}));
  c.ChangeFocusedRowIndex(0);
  c.Edit();
  c.SetEditValue(1, 5, 0);
  EXPECT_EQ(c.RowTexts(1), Texts({"g:a+", "5", "2", "g:b"}));
  c.Post();
  EXPECT_EQ(c.RowTexts(1), Texts({"g:a+", "2", "5", "g:b"}));
}

// While a record is inserted or edited it stays in its group (of its neighbour, or of its
// values when editing began). Typing a new grouping value into it took the group's expansion
// to the group of the new value: the other group opened by itself.
TEST(DataControllerEditing, TypingAGroupingValueOpensNoOtherGroup) {
  for (bool insert : {true, false}) {
    TLoggingController c;
    c.AddTypedItem(kStr);
    c.AddTypedItem(kInt);
    c.Fill({{"a", 1}, {"b", 2}});
    c.ChangeItemSortOrder(0, soDescending);
    c.Groups()->ChangeItemGroupIndex(0, 0);
    c.Groups()->ChangeRowExpanding(1, true, false);
    ASSERT_EQ(c.RowTexts(1), Texts({"g:b", "g:a+", "1"}));
    c.ChangeFocusedRowIndex(2);
    if (insert)
      c.Insert();
    else
      c.Edit();
    c.SetEditValue(0, "b", 0);
    EXPECT_EQ(c.RowTexts(1), insert ? Texts({"g:b", "g:b+", "", "1"}) : Texts({"g:b", "g:b+", "1"})) << insert;
    c.Post();
    EXPECT_EQ(c.RowTexts(1)[0], "g:b+") << insert << ": the record's new group opens for it";
  }
}

TEST(DataControllerEditing, ImmediatePostOnlyWhenTheValueWasAccepted) {
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.Fill({{1}, {2}});
  c.SetOptions(c.GetOptions() + dcoImmediatePost);
  int posts = 0;
  c.OnAfterPost = [&](TcxCustomDataController*) { ++posts; };
  c.ChangeFocusedRowIndex(0);
  c.SetEditValue(0, 7, 0);
  EXPECT_EQ(posts, 1);
  EXPECT_FALSE(c.IsEditing());
}

TEST(DataControllerEditing, DeletingTheFocusedRowFocusesTheNearestRow) {
  TLoggingController c;
  FillSales(c);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.Groups()->FullExpand();  // east+ dan north+ ann cid fay south+ bob eve
  c.ChangeFocusedRecordIndex(2);  // cid
  c.DeleteFocused();
  EXPECT_EQ(c.GetDisplayText(c.FocusedRecordIndex(), 1), "fay");
  c.ChangeFocusedRowIndex(0);  // the east group row
  c.DeleteFocused();
  EXPECT_EQ(c.GetRecordCount(), 4) << "the group's records are gone";
}

// ---------------------------------------------------------------------------------------------
// Provider mode

namespace {

class TListSource : public TcxCustomDataSource {
 public:
  std::vector<std::vector<Variant>> Rows;
  int GetRecordCount() override { return int(Rows.size()); }
  Variant GetValue(int h, int item) override { return Rows.at(std::size_t(h)).at(std::size_t(item)); }
  void SetValue(int h, int item, const Variant& v) override { Rows.at(std::size_t(h)).at(std::size_t(item)) = v; }
  int AppendRecord() override {
    Rows.push_back(std::vector<Variant>(2, Null()));
    DataChanged();
    return int(Rows.size()) - 1;
  }
  void DeleteRecord(int h) override {
    Rows.erase(Rows.begin() + h);
    DataChanged();
  }
  bool IsRecordIdSupported() override { return true; }
  Variant GetRecordId(int h) override { return Rows.at(std::size_t(h)).at(0); }
};

}  // namespace

TEST(DataControllerProvider, ReadsAndWritesThroughTheSource) {
  TListSource source;
  source.Rows = {{1, "a"}, {2, "b"}, {3, "c"}};
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.AddTypedItem(kStr);
  c.Provider()->SetCustomDataSource(&source);
  EXPECT_TRUE(c.IsProviderMode());
  EXPECT_EQ(c.GetRecordCount(), 3);
  EXPECT_EQ(c.GetValue(1, 1).AsString(), "b");
  c.SetValue(2, 1, "z");
  EXPECT_EQ(source.Rows[2][1].AsString(), "z");
  c.ChangeItemSortOrder(1, soDescending);
  EXPECT_EQ(c.RowInfoAt(0).RecordIndex, 2);
  // Selected records survive the deletion of another record by their keys.
  c.SetMultiSelect(true);
  c.ClearSelection();
  c.ChangeRowSelection(0, true);  // z (key 3)
  c.ChangeRowSelection(2, true);  // a (key 1)
  c.BeginKeepState();
  c.DeleteRecord(1);  // b
  c.EndKeepState();
  ASSERT_EQ(source.Rows.size(), 2u);
  std::vector<int> keys;
  for (int i = 0; i < c.CountSelectedRows(); ++i)
    keys.push_back(c.GetValue(c.RowInfoAt(c.GetSelectedRowIndex(i)).RecordIndex, 0).AsInteger());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{1, 3}));
  c.Provider()->SetCustomDataSource(nullptr);
  EXPECT_EQ(c.GetRecordCount(), 0);
}

TEST(DataControllerProvider, ProviderWithoutSourceAnswersEmptyValues) {
  TLoggingController c;
  c.AddTypedItem(kInt);
  TcxCustomDataProvider* p = c.Provider();
  EXPECT_TRUE(p->GetRecordValue(0, c.Fields()->Items(0)).IsNull());
  EXPECT_EQ(p->GetDisplayText(0, c.Fields()->Items(0)), "");
  EXPECT_EQ(p->AppendRecord(), -1);
  EXPECT_FALSE(p->GetDetailHasChildren(0, 0));
  TcxCustomDataSource plain;
  c.Provider()->SetCustomDataSource(&plain);
  EXPECT_EQ(c.GetRecordCount(), 0);
  EXPECT_EQ(c.AppendRecord(), -1);
}

// ---------------------------------------------------------------------------------------------
// Summaries

// Each value with its type: an integer total is typed by the total alone, wherever the Nulls sit;
// dates added (to the 0 a Null starts a sum at too) and their average are dates.
TEST(DataControllerSummary, FooterValuesByKindAndNullHandling) {
  struct Case {
    const char* name;
    std::vector<Variant> values;
    TcxSummaryKind kind;
    bool nullIgnore;
    String expected;  // value as text, "null" for Null
    TVarType type;
  };
  const TVarType text = Variant(String("pear")).VarType();
  const Variant d1 = VarFromDateTime(45000.5), d2 = VarFromDateTime(45001.5), d3 = VarFromDateTime(45002.5);
  std::vector<Case> cases = {
      {"average counts nulls", {5, Null(), 7}, skAverage, false, "4", varDouble},
      {"average ignoring nulls", {5, Null(), 7}, skAverage, true, "6", varDouble},
      {"count of nulls", {Null(), Null()}, skCount, false, "2", varInteger},
      {"count ignoring nulls", {Null(), Null()}, skCount, true, "0", varInteger},
      {"min over null, 3, 1", {Null(), 3, 1}, skMin, false, "1", varInteger},
      {"min over null only", {Null()}, skMin, false, "null", varNull},
      {"sum over null only", {Null()}, skSum, false, "0", varInteger},
      {"sum over null only ignoring", {Null()}, skSum, true, "null", varNull},
      {"sum of text adds nothing", {"12", "abc", 3}, skSum, false, "3", varInteger},
      {"max of text is text", {"pear", "apple"}, skMax, false, "pear", text},
      {"integer sum widens", {2147483647, 2147483647, 2}, skSum, false, "4294967296", varInt64},
      {"integer sum back within 32 bits", {2147483647, 1, -5}, skSum, false, "2147483643", varInteger},
      {"integer sum back within 32 bits after a null", {Null(), 2147483647, 1, -5}, skSum, false, "2147483643", varInteger},
      {"a 64-bit value makes the sum 64-bit", {Null(), Int64(2), 3}, skSum, false, "5", varInt64},
      {"integer sum past 64 bits", {INT64_MAX, Int64(1)}, skSum, false, "9.22337203685478E18", varDouble},
      {"integer sum back within 64 bits", {INT64_MAX, Int64(1), Int64(-1)}, skSum, false, "9223372036854775807", varInt64},
      {"average of dates", {d1, d3}, skAverage, false, VarToStr(d2), varDate},
      {"average of dates after a null", {Null(), d1, d2, d3}, skAverage, true, VarToStr(d2), varDate},
      {"sum of dates after a null", {Null(), d1}, skSum, false, VarToStr(d1), varDate},
  };
  for (const auto& tc : cases) {
    TLoggingController c;
    c.AddTypedItem(kVar);
    std::vector<std::vector<Variant>> rows;
    for (auto& v : tc.values) rows.push_back({v});
    TcxDataSummaryItem* item = c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(0), spFooter, "", tc.kind);
    (void)item;
    if (tc.nullIgnore) c.Summary()->SetOptions({soNullIgnore});
    c.Fill(rows);
    Variant v = c.Summary()->FooterSummaryValueAt(0);
    EXPECT_EQ(v.IsNull() ? String("null") : v.AsString(), tc.expected) << tc.name;
    EXPECT_EQ(v.VarType(), tc.type) << tc.name;
  }
}

namespace {

// Records of an outer key, an inner key and a Variant value, grouped on two levels, with a group
// summary of the value of each kind.
void GroupTwoLevelsOverAVariant(TLoggingController& c, const std::vector<std::vector<Variant>>& rows,
                                std::initializer_list<TcxSummaryKind> kinds) {
  c.AddTypedItem(kStr);
  c.AddTypedItem(kStr);
  c.AddTypedItem(kVar);
  c.Fill(rows);
  for (TcxSummaryKind kind : kinds) c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(2), spGroup, "", kind);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.Groups()->ChangeItemGroupIndex(1, 1);
}

}  // namespace

// A Variant column of 32-bit and 64-bit integers grouped on two levels: an outer group's sum is
// 64-bit where a 64-bit value took part in any of its inner groups, as the footer's is, whichever
// inner group it is merged from first.
TEST(DataControllerSummary, OuterGroupSumsOfAVariantColumnAre64BitWhereA64BitValueTookPart) {
  TLoggingController c;
  c.AddTypedItem(kStr);
  c.AddTypedItem(kStr);
  c.AddTypedItem(kVar);
  c.Fill({{"a", "x", 5}, {"a", "y", Int64(3)}, {"a", "z", 2}, {"b", "x", 4}});
  c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(2), spFooter, "", skSum);
  c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(2), spGroup, "", skSum);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.Groups()->ChangeItemGroupIndex(1, 1);
  const Variant footer = c.Summary()->FooterSummaryValueAt(0);
  EXPECT_EQ(footer.VarType(), varInt64);
  EXPECT_EQ(footer.AsInt64(), 14);
  const TcxDataGroups& groups = c.Info()->DataGroups();
  for (int g = 0; g < groups.Count(); ++g) {
    const TcxDataGroupInfo& gi = groups.Items(g);
    if (gi.Level != 0) continue;
    const Variant sum = gi.SummaryValues[0];
    const bool first = c.GetValue(c.Info()->RecordList()[std::size_t(gi.FirstPos)], 0).AsString() == "a";
    EXPECT_EQ(sum.VarType(), first ? varInt64 : varInteger) << "group " << g;
    EXPECT_EQ(sum.AsInt64(), first ? 10 : 4) << "group " << g;
  }
}

// The same column's minimum and maximum: an outer group's are the extremes of its inner groups',
// whichever inner group holds them and whichever is merged first.
TEST(DataControllerSummary, OuterGroupExtremesOfAVariantColumnAreThoseOfTheirInnerGroups) {
  const struct {
    const char* name;
    std::vector<std::vector<Variant>> rows;
    Int64 min, max;  // of the outer group "a"
  } cases[] = {
      {"the minimum in the last inner group", {{"a", "x", 5}, {"a", "y", 3}, {"a", "y", 9}, {"a", "z", -2}, {"b", "x", 4}}, -2, 9},
      {"the minimum in the first inner group", {{"a", "x", -7}, {"a", "y", 3}, {"a", "z", 11}, {"a", "z", 0}, {"b", "x", 4}}, -7, 11},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TLoggingController c;
    GroupTwoLevelsOverAVariant(c, tc.rows, {skMin, skMax});
    const TcxDataGroups& groups = c.Info()->DataGroups();
    int outer = 0;
    for (int g = 0; g < groups.Count(); ++g) {
      const TcxDataGroupInfo& gi = groups.Items(g);
      if (gi.Level != 0) continue;
      ++outer;
      const bool a = c.GetValue(c.Info()->RecordList()[std::size_t(gi.FirstPos)], 0).AsString() == "a";
      ASSERT_EQ(gi.SummaryValues.size(), 2u);
      for (int i = 0; i < 2; ++i) {
        const Variant& v = gi.SummaryValues[std::size_t(i)];
        EXPECT_EQ(v.VarType(), varInteger) << "group " << g << " item " << i;
        EXPECT_EQ(v.AsInt64(), a ? (i == 0 ? tc.min : tc.max) : 4) << "group " << g << " item " << i;
      }
    }
    EXPECT_EQ(outer, 2);
  }
}

// An outer group's sum of a Variant column whose inner groups hold integers in one and a float in
// another, whichever is merged first (the last inner group is): every inner group's values count.
TEST(DataControllerSummary, OuterGroupSumsOfAVariantColumnTakeInnerGroupsOfIntegersAndOfFloats) {
  const struct {
    const char* name;
    std::vector<std::vector<Variant>> rows;
  } cases[] = {
      {"the float in the last inner group", {{"a", "x", 3}, {"a", "x", 4}, {"a", "y", 2.5}, {"b", "x", 1}}},
      {"the float in the first inner group", {{"a", "x", 2.5}, {"a", "y", 3}, {"a", "y", 4}, {"b", "x", 1}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TLoggingController c;
    GroupTwoLevelsOverAVariant(c, tc.rows, {skSum});
    const TcxDataGroups& groups = c.Info()->DataGroups();
    for (int g = 0; g < groups.Count(); ++g) {
      const TcxDataGroupInfo& gi = groups.Items(g);
      if (gi.Level != 0) continue;
      const bool a = c.GetValue(c.Info()->RecordList()[std::size_t(gi.FirstPos)], 0).AsString() == "a";
      ASSERT_FALSE(gi.SummaryValues.empty());
      const Variant& sum = gi.SummaryValues[0];
      EXPECT_EQ(sum.VarType(), a ? varDouble : varInteger) << "group " << g;
      EXPECT_EQ(VarToStr(sum), a ? "9.5" : "1") << "group " << g;
    }
  }
}

TEST(DataControllerSummary, DisplayTextsOfFooterAndGroupRows) {
  TLoggingController c;
  FillSales(c);
  auto* f = c.Summary()->FooterSummaryItems();
  f->AddLinked(c.ItemObject(2), spFooter, "", skSum);
  f->AddLinked(c.ItemObject(1), spFooter, "", skMax);
  auto* g = c.Summary()->DefaultGroupSummaryItems();
  g->AddLinked(c.ItemObject(2), spGroup, "", skSum);
  g->AddLinked(c.ItemObject(2), spGroup, "", skCount);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  EXPECT_EQ(c.Summary()->FooterSummaryDisplayText(0), "27.00");
  EXPECT_EQ(c.Summary()->FooterSummaryDisplayText(1), "MAX=fay") << "text displays as text";
  EXPECT_EQ(c.Summary()->GroupSummaryText(1), "(SUM=15.00, COUNT=3)");  // north
}

// The group summary's only item deleted and the same item added again: the groups show its values
// again, of the same type, as before the deletion (the values with no item are none).
TEST(DataControllerSummary, AGroupItemDeletedAndAddedAgainShowsItsValuesAgain) {
  TLoggingController c;
  FillSales(c);
  auto* g = c.Summary()->DefaultGroupSummaryItems();
  g->AddLinked(c.ItemObject(2), spGroup, "", skSum);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  const Variant before = c.Summary()->GroupSummaryValueAt(1, 0, 0);  // north
  ASSERT_EQ(VarToStr(before), "15");
  g->Delete(0);
  EXPECT_EQ(c.Summary()->GroupSummaryText(1), "");
  g->AddLinked(c.ItemObject(2), spGroup, "", skSum);
  const Variant after = c.Summary()->GroupSummaryValueAt(1, 0, 0);
  EXPECT_EQ(after.VarType(), before.VarType());
  EXPECT_EQ(VarToStr(after), "15");
  EXPECT_EQ(c.Summary()->GroupSummaryText(1), "(SUM=15.00)");
}

// A group count of no column counts each group's records, beside a sum of a column, grouped on
// one level and on two (the outer groups' values merged from the inner ones'); each value with
// its type.
TEST(DataControllerSummary, AGroupCountOfNoColumnCountsEachGroupsRecords) {
  struct Expected {
    const char* region;
    Variant sum, count;
  };
  const Expected expected[] = {{"east", 3, 1}, {"north", 15, 3}, {"south", 9, 2}};
  for (bool twoLevels : {false, true}) {
    SCOPED_TRACE(twoLevels ? "by region and name" : "by region");
    TLoggingController c;
    FillSales(c);
    auto* items = c.Summary()->DefaultGroupSummaryItems();
    items->AddLinked(c.ItemObject(2), spGroup, "", skSum);
    items->Add()->SetKind(skCount);
    if (twoLevels)
      GroupSalesByRegionAndName(c);
    else
      c.Groups()->ChangeItemGroupIndex(0, 0);
    const TcxDataGroups& groups = c.Info()->DataGroups();
    std::size_t seen = 0;
    for (int g = 0; g < groups.Count(); ++g) {
      const TcxDataGroupInfo& gi = groups.Items(g);
      if (gi.Level != 0) continue;
      const String region = c.GetValue(c.Info()->RecordList()[std::size_t(gi.FirstPos)], 0).AsString();
      const Expected* e = std::find_if(std::begin(expected), std::end(expected),
                                       [&](const Expected& x) { return region == x.region; });
      ASSERT_NE(e, std::end(expected)) << std::string(region);
      ++seen;
      ASSERT_EQ(gi.SummaryValues.size(), 2u);
      for (int i = 0; i < 2; ++i) {
        const Variant& want = i == 0 ? e->sum : e->count;
        EXPECT_EQ(gi.SummaryValues[std::size_t(i)].VarType(), want.VarType()) << e->region << " item " << i;
        EXPECT_EQ(gi.SummaryValues[std::size_t(i)].AsInt64(), want.AsInt64()) << e->region << " item " << i;
      }
    }
    EXPECT_EQ(seen, std::size(expected));
  }
}

TEST(DataControllerSummary, GroupsSortedBySummary) {
  TLoggingController c;
  FillSales(c);
  auto* g = c.Summary()->DefaultGroupSummaryItems();
  TcxDataSummaryItem* sum = g->AddLinked(c.ItemObject(2), spGroup, "", skSum);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  sum->SetSorted(true);
  EXPECT_EQ(c.RowTexts(1), Texts({"g:east", "g:south", "g:north"})) << "sums 3, 9, 15";
  c.Groups()->ChangeRowExpanding(2, true, false);
  EXPECT_EQ(c.RowTexts(1), Texts({"g:east", "g:south", "g:north+", "ann", "cid", "fay"}));
  TcxDataSummaryItem* count = g->AddLinked(c.ItemObject(1), spGroup, "", skCount);
  count->SetSorted(true);
  EXPECT_FALSE(sum->Sorted()) << "one sorted item per collection";
  EXPECT_EQ(c.RowTexts(1)[0], "g:east") << "counts 1, 2, 3";
  c.SetSortingBySummaryDataItemIndex(2);  // the sum item decides, whatever the flags say
  c.Groups()->FullCollapse();
  EXPECT_EQ(c.RowTexts(1), Texts({"g:east", "g:south", "g:north"}));
  sum->SetSorted(true);
  EXPECT_FALSE(sum->Sorted()) << "flags stay while the controller names the item";
}

// The groups follow the sorting item's sums after a deletion in place that changes their order,
// and again once the flag is cleared and set anew.
TEST(DataControllerSummary, GroupsSortedBySummaryFollowADeletion) {
  TLoggingController c;
  FillSales(c);
  TcxDataSummaryItem* sum = c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(2), spGroup, "", skSum);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  sum->SetSorted(true);
  EXPECT_EQ(c.RowTexts(1), Texts({"g:east", "g:south", "g:north"})) << "sums 3, 9, 15";
  c.DeleteRecord(5);  // fay, 9 of north's 15
  EXPECT_EQ(c.RowTexts(1), Texts({"g:east", "g:north", "g:south"})) << "sums 3, 6, 9";
  sum->SetSorted(false);
  c.DeleteRecord(0);  // ann, 5 of north's 6
  EXPECT_EQ(c.RowTexts(1), Texts({"g:east", "g:north", "g:south"})) << "by name, unsorted";
  sum->SetSorted(true);
  EXPECT_EQ(c.RowTexts(1), Texts({"g:north", "g:east", "g:south"})) << "sums 1, 3, 9";
}

// An OnSummary handler that frees the item it is handed, a later or an earlier item of its
// collection (footer or group items): the summaries are those of the items left, as if the
// freed one had never been there. (The calculation read the item count once and went on by
// index after the handler: "List index out of bounds (2)", no footer.)
TEST(DataControllerSummary, AnOnSummaryHandlerMayFreeAnItemOfItsCollection) {
  const TcxSummaryKind kinds[] = {skSum, skCount, skMax};
  const struct {
    const char* name;
    int handed;  // the handler acts when handed this item the first time
    int freed;   // and frees this one (-1: the one it is handed)
  } frees[] = {{"the item handed", 0, -1}, {"a later item", 0, 2}, {"an earlier item", 1, 0}};
  for (bool footer : {true, false}) {
    for (const auto& f : frees) {
      SCOPED_TRACE(std::string(footer ? "footer, " : "groups, ") + f.name);
      auto itemsOf = [footer](TLoggingController& c) -> TcxDataSummaryItems* {
        return footer ? static_cast<TcxDataSummaryItems*>(c.Summary()->FooterSummaryItems())
                      : c.Summary()->DefaultGroupSummaryItems();
      };
      TLoggingController c, expected;
      FillSales(c);
      FillSales(expected);
      if (!footer) {
        c.Groups()->ChangeItemGroupIndex(0, 0);
        expected.Groups()->ChangeItemGroupIndex(0, 0);
      }
      const int freedIndex = f.freed < 0 ? f.handed : f.freed;
      for (int k = 0; k < 3; ++k) {
        itemsOf(c)->AddLinked(c.ItemObject(2), footer ? spFooter : spGroup, "", kinds[k]);
        if (k != freedIndex)
          itemsOf(expected)->AddLinked(expected.ItemObject(2), footer ? spFooter : spGroup, "", kinds[k]);
      }
      TcxDataSummaryItems* items = itemsOf(c);
      TcxDataSummaryItem* handedItem = items->Items(f.handed);
      TcxDataSummaryItem* target = items->Items(freedIndex);
      bool freed = false;
      items->OnSummary = [&](TcxDataSummaryItems*, const TcxSummaryEventArguments& a, TcxSummaryEventOutArguments&) {
        if (freed || a.SummaryItem != handedItem) return;
        freed = true;
        target->Free();
      };
      EXPECT_NO_THROW(c.Refresh());
      EXPECT_TRUE(freed);
      ASSERT_EQ(items->Count(), 2);
      if (footer) {
        for (int i = 0; i < 2; ++i)
          EXPECT_EQ(c.Summary()->FooterSummaryDisplayText(i), expected.Summary()->FooterSummaryDisplayText(i)) << i;
      } else {
        ASSERT_EQ(c.RowCount(), expected.RowCount());
        for (int r = 0; r < c.RowCount(); ++r)
          EXPECT_EQ(c.Summary()->GroupSummaryText(r), expected.Summary()->GroupSummaryText(r)) << r;
      }
    }
  }
}

// Group summaries over typed columns (Integer, LargeInt, Float, DateTime) are read from the
// record buffers; over a Variant column holding the same values they go through the Variants.
// Both give the same value of the same kind in every group: sums that widen past 32 and 64
// bits, NaN and the infinities, -0, dates that stay dates, a Null before the first value, Null
// rules with and without soNullIgnore, every kind.
TEST(DataControllerSummary, GroupSummariesOfTypedColumnsEqualThoseOfTheSameVariants) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const Int64 maxI = std::numeric_limits<Int64>::max(), minI = std::numeric_limits<Int64>::min();
  // Records of group "a" take their values from a few small ones (sums that stay 32-bit after
  // a Null, ties of -0 and 0 under Min and Max), the others from every value.
  struct Column {
    TcxValueTypeClass type;
    std::vector<Variant> values, small;
  };
  const Column columns[] = {
      {kInt, {Null(), 2147483647, -2147483647 - 1, 1, -1, 0, 1000000000}, {Null(), 3, -1}},
      {TcxLargeIntValueType::Class(), {Null(), maxI, maxI - 1, Int64(-5), Int64(1) << 40, minI, minI + 1},
       {Null(), Int64(-5), Int64(3)}},
      {TcxFloatValueType::Class(), {Null(), 1.5, -0.0, 0.0, nan, inf, -inf, 1e308, 0.1, -2.25}, {Null(), -0.0, 0.0}},
      {TcxDateTimeValueType::Class(), {Null(), VarFromDateTime(45000.5), VarFromDateTime(-700.25), VarFromDateTime(1)},
       {Null(), VarFromDateTime(2)}},
  };
  TLoggingController c;
  c.AddTypedItem(kStr);  // 0, 1, 2: the grouping items
  c.AddTypedItem(kInt);
  c.AddTypedItem(kStr);
  const int first = 3;
  for (const Column& col : columns) {  // 3, 5, 7, 9 typed; 4, 6, 8, 10 the same values as Variants
    c.AddTypedItem(col.type);
    c.AddTypedItem(kVar);
  }
  uint32_t seed = 3;
  auto pick = [&seed](std::size_t count) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % count;
  };
  const Variant keys0[] = {Null(), "a", "b", "c"};
  const Variant keys1[] = {Null(), 1, 2};
  const Variant keys2[] = {Null(), "x", "y"};
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < 300; ++r) {
    std::vector<Variant> row{keys0[pick(std::size(keys0))], keys1[pick(std::size(keys1))], keys2[pick(std::size(keys2))]};
    bool small = !row[0].IsNull() && row[0].AsString() == "a";
    for (const Column& col : columns) {
      const std::vector<Variant>& from = small ? col.small : col.values;
      Variant v = from[pick(from.size())];
      row.push_back(v);
      row.push_back(v);
    }
    rows.push_back(row);
  }
  c.Fill(rows);
  auto same = [](const Variant& x, const Variant& y) {
    if (x.VarType() != y.VarType()) return false;
    if (x.IsNull() || x.IsEmpty()) return true;
    if (x.VarType() == varDouble || x.VarType() == varDate) {
      // Every bit, -0 against 0 too; NaN against any NaN (which of two NaNs an addition
      // passes on is the compiler's choice).
      double d = x.AsDouble(), e = y.AsDouble();
      return (std::isnan(d) && std::isnan(e)) || std::memcmp(&d, &e, sizeof d) == 0;
    }
    return x.AsInt64() == y.AsInt64();
  };
  // Groupings whose records reach their groups in each way: keys sorted word by word, keys
  // counted into place, the same again (the kept order), fewer groups over the kept order, a
  // filter.
  struct Grouping {
    const char* name;
    TItemOrders groups, sort;
    int filterItem;
    bool clearedFirst = false;  // the grouping cleared in a change of its own before
  };
  const TItemOrders twoTexts = {{0, soAscending}, {2, soDescending}};
  const Grouping groupings[] = {
      {"a text and an integer", {{0, soAscending}, {1, soAscending}}, {}, -1},
      {"two texts", twoTexts, {}, -1},
      {"two texts again", twoTexts, {}, -1},
      {"two texts again after clearing them", twoTexts, {}, -1, true},
      {"one text, sorted by the other", {{0, soAscending}}, {{2, soDescending}}, -1},
      {"two texts, filtered", twoTexts, {}, 1},
  };
  // Each grouping calculates the summaries in its own run, where it knows the records' groups.
  auto* items = c.Summary()->DefaultGroupSummaryItems();
  for (TcxSummaryKind kind : {skSum, skAverage, skMin, skMax, skCount}) {
    for (bool nullIgnore : {false, true}) {
      c.Summary()->SetOptions(nullIgnore ? TcxSummaryOptions{soNullIgnore} : TcxSummaryOptions{});
      items->Clear();
      for (int i = first; i < c.GetItemCount(); ++i) items->AddLinked(c.ItemObject(i), spGroup, "", kind);
      for (const Grouping& grouping : groupings) {
        if (grouping.clearedFirst) c.Groups()->ClearGrouping();
        ApplyGrouping(c, grouping.groups, grouping.sort, grouping.filterItem);
        const TcxDataGroups& groups = c.Info()->DataGroups();
        ASSERT_GT(groups.Count(), 3);
        const TcxRecordIndexList& list = c.Info()->RecordList();
        for (int g = 0; g < groups.Count(); ++g) {
          const TcxDataGroupInfo& gi = groups.Items(g);
          const TcxGroupSummaryValues& values = gi.SummaryValues;
          ASSERT_EQ(values.size(), std::size_t(c.GetItemCount() - first));
          String where = Format("%s, kind %d%s, group %d", {grouping.name, int(kind), nullIgnore ? " ignoring nulls" : "", g});
          for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
            EXPECT_TRUE(same(values[i], values[i + 1]))
                << where << ", column " << i / 2 << ": " << VarToStr(values[i]) << " against " << VarToStr(values[i + 1]);
          }
          // The group's own records: their count, and the largest integer.
          if (kind == skCount && !nullIgnore) {
            EXPECT_EQ(values[0].AsInteger(), gi.LastPos - gi.FirstPos + 1) << where;
          }
          if (kind == skMax) {
            Variant largest = Null();
            for (int p = gi.FirstPos; p <= gi.LastPos; ++p) {
              Variant v = c.GetValue(list[std::size_t(p)], first);
              if (!v.IsNull() && (largest.IsNull() || v.AsInt64() > largest.AsInt64())) largest = v;
            }
            EXPECT_TRUE(same(values[0], largest)) << where << ": " << VarToStr(values[0]) << " against " << VarToStr(largest);
          }
        }
      }
    }
  }
  // The same groups again, but the item's kind changed while the grouping was cleared: counted
  // anew, not the sums of before.
  c.Summary()->SetOptions({});
  items->Clear();
  items->AddLinked(c.ItemObject(first), spGroup, "", skSum);
  ApplyGrouping(c, twoTexts, {}, -1);
  c.Groups()->ClearGrouping();
  items->Items(0)->SetKind(skCount);
  ApplyGrouping(c, twoTexts, {}, -1);
  const TcxDataGroups& groups = c.Info()->DataGroups();
  for (int g = 0; g < groups.Count(); ++g) {
    const TcxDataGroupInfo& gi = groups.Items(g);
    ASSERT_EQ(gi.SummaryValues.size(), 1u);
    EXPECT_EQ(gi.SummaryValues[0].AsInteger(), gi.LastPos - gi.FirstPos + 1) << "group " << g;
  }
}

// ---------------------------------------------------------------------------------------------
// Incremental search, incremental filter, text location

TEST(DataControllerSearch, LocateStartsAtTheFocusedRecordAndWrapsOnce) {
  struct Case {
    const char* name;
    int focusedRow;
    const char* text;
    int expectedRow;  // -1: not found
  };
  // Rows: apple Banana berry cherry
  std::vector<Case> cases = {
      {"focused berry still matches", 2, "b", 2},
      {"from apple to Banana, any case", 0, "B", 1},
      {"wraps from the last row", 3, "a", 0},
      {"nothing matches", 1, "z", -1},
      {"empty text finds nothing", 1, "", -1},
  };
  for (const auto& tc : cases) {
    TLoggingController c;
    c.AddTypedItem(kStr);
    c.Fill({{"apple"}, {"Banana"}, {"berry"}, {"cherry"}});
    c.ChangeFocusedRowIndex(tc.focusedRow);
    bool found = c.Search()->Locate(0, tc.text);
    EXPECT_EQ(found, tc.expectedRow != -1) << tc.name;
    EXPECT_EQ(c.FocusedRowIndex(), found ? tc.expectedRow : tc.focusedRow) << tc.name;
    EXPECT_EQ(c.Searching(), found) << tc.name;
  }
}

TEST(DataControllerSearch, LocateNextNeverWrapsAndAFocusMoveEndsTheSearch) {
  TLoggingController c;
  c.AddTypedItem(kStr);
  c.Fill({{"bob"}, {"ann"}, {"bea"}, {"cid"}});
  ASSERT_TRUE(c.Search()->Locate(0, "b"));
  EXPECT_EQ(c.FocusedRowIndex(), 0);
  EXPECT_FALSE(c.Search()->LocateNext(false)) << "no wrap backwards";
  EXPECT_TRUE(c.Search()->LocateNext(true));
  EXPECT_EQ(c.FocusedRowIndex(), 2);
  EXPECT_FALSE(c.Search()->LocateNext(true));
  EXPECT_EQ(c.FocusedRowIndex(), 2);
  EXPECT_TRUE(c.Searching()) << "the search's own focus moves keep it";
  c.Log.clear();
  c.GotoFirst();
  EXPECT_FALSE(c.Searching());
}

TEST(DataControllerSearch, FindsARecordInsideACollapsedGroup) {
  TLoggingController c;
  FillSales(c);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  ASSERT_TRUE(c.Search()->Locate(1, "fa"));
  EXPECT_EQ(c.GetDisplayText(c.FocusedRecordIndex(), 1), "fay");
  EXPECT_EQ(c.RowTexts(1)[1], "g:north+");
}

TEST(DataControllerSearch, FindRecordIndexByTextWrapsBothWays) {
  TLoggingController c;
  c.AddTypedItem(kStr);
  c.Fill({{"ab"}, {"b"}, {"abc"}, {"c"}});
  struct Case {
    int start;
    const char* text;
    bool partial, wrap, forward;
    int expected;
  };
  std::vector<Case> cases = {
      {1, "ab", true, false, true, 2},  {3, "ab", true, false, true, -1}, {3, "ab", true, true, true, 0},
      {0, "ab", false, true, false, 0}, {0, "abc", true, true, false, 2}, {1, "c", false, false, false, -1},
      {4, "ab", true, true, true, -1},
  };
  for (const auto& tc : cases)
    EXPECT_EQ(c.FindRecordIndexByText(tc.start, 0, tc.text, tc.partial, tc.wrap, tc.forward), tc.expected)
        << tc.start << " " << tc.text;
}

TEST(DataControllerSearch, IncrementalFilterHidesAndResetBringsBack) {
  TLoggingController c;
  FillSales(c);
  EXPECT_EQ(c.ChangeIncrementalFilterText(1, "E"), 4);
  EXPECT_EQ(c.RowCount(), 1);
  EXPECT_EQ(c.ChangeIncrementalFilterText(1, "zz"), -1);
  EXPECT_EQ(c.RowCount(), 0);
  c.ResetIncrementalFilter();
  EXPECT_EQ(c.RowCount(), 6);
}

// ---------------------------------------------------------------------------------------------
// The unbound data stream

TEST(DataControllerStream, RoundTripKeepsValuesAndTexts) {
  TLoggingController a;
  a.AddTypedItem(kStr);
  a.AddTypedItem(kInt);
  a.Fill({{"x", 1}, {Null(), 2}, {"z", Null()}});
  TMemoryStream s;
  a.WriteDataToStream(s);
  s.SetPosition(0);
  EXPECT_EQ(StreamReadAnsiText(s), "DataController1");
  EXPECT_EQ(StreamReadInt32(s), 2);
  EXPECT_EQ(StreamReadAnsiText(s), "TcxStringValueType");
  EXPECT_EQ(StreamReadAnsiText(s), "TcxIntegerValueType");
  EXPECT_EQ(StreamReadInt32(s), 3);

  TLoggingController b;
  b.AddTypedItem(kStr);
  b.AddTypedItem(kInt);
  b.Fill({{"old", 9}});
  s.SetPosition(0);
  b.ReadDataFromStream(s);
  ASSERT_EQ(b.GetRecordCount(), 3);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(VariantsCompareEqual(a.GetValue(r, i), b.GetValue(r, i))) << r << i;
}

TEST(DataControllerStream, ForeignOrBrokenStreamsAreRefusedAndChangeNothing) {
  TLoggingController a;
  a.AddTypedItem(kStr);
  a.AddTypedItem(kInt);
  a.Fill({{"x", 1}, {"y", 2}});
  TMemoryStream good;
  a.WriteDataToStream(good);
  auto bytes = [&](std::size_t from, std::size_t n) {
    std::vector<Byte> v(n);
    good.SetPosition(Int64(from));
    good.ReadBuffer(v.data(), Int64(n));
    return v;
  };
  std::vector<Byte> all = bytes(0, std::size_t(good.Size()));
  struct Case {
    const char* name;
    std::function<void(std::vector<Byte>&)> spoil;
  };
  std::vector<Case> cases = {
      {"signature", [](auto& v) { v[4] = 'd'; }},
      {"definition count", [](auto& v) { v[19] = 3; }},
      {"type name", [](auto& v) { v[27] = 'X'; }},
      {"cut in the records", [](auto& v) { v.resize(v.size() - 3); }},
      {"cut in the header", [](auto& v) { v.resize(10); }},
      // The record count follows the signature (19 bytes), N (4) and the two type names (22, 23).
      {"huge record count", [](auto& v) { v[71] = 0x7F; }},
      {"empty", [](auto& v) { v.clear(); }},
  };
  for (const auto& tc : cases) {
    TLoggingController b;
    b.AddTypedItem(kStr);
    b.AddTypedItem(kInt);
    b.Fill({{"keep", 7}});
    std::vector<Byte> v = all;
    tc.spoil(v);
    TMemoryStream s;
    if (!v.empty()) s.WriteBuffer(v.data(), Int64(v.size()));
    s.SetPosition(0);
    try {
      b.ReadDataFromStream(s);
      ADD_FAILURE() << tc.name << ": accepted";
    } catch (EcxInvalidDataControllerOperation& e) {
      EXPECT_EQ(e.Message(), "Invalid stream format") << tc.name;
    }
    ASSERT_EQ(b.GetRecordCount(), 1) << tc.name;
    EXPECT_EQ(b.GetValue(0, 0).AsString(), "keep") << tc.name;
  }
  TLoggingController other;
  other.AddTypedItem(kStr);
  other.AddTypedItem(kStr);
  good.SetPosition(0);
  EXPECT_THROW(other.ReadDataFromStream(good), EcxInvalidDataControllerOperation) << "another value type";
}

TEST(DataControllerStream, ABrokenStreamHoldsNoMoreThanOneRecordBeforeItIsRefused) {
  // Records are checked one after the other in a single record before the count is taken:
  // a stream of many records that breaks at its end never makes the storage hold them.
  struct TWatchedStream : TMemoryStream {
    std::function<void()> OnRead;
    Int64 Read(void* buffer, Int64 count) override {
      if (OnRead) OnRead();
      return TMemoryStream::Read(buffer, count);
    }
  };
  TLoggingController a;
  a.AddTypedItem(kStr);
  a.AddTypedItem(kInt);
  a.Fill({{"x", 1}});
  TMemoryStream header;
  a.WriteDataToStream(header);
  TWatchedStream s;
  s.WriteBuffer(header.Memory(), 68);  // the signature, the definitions: up to the record count
  const int n = 5000;
  s.WriteInt32(n);
  for (int r = 0; r < n - 1; ++r) {
    s.WriteByte(0);  // a record with a buffer
    s.WriteByte(1);  // null text
    s.WriteByte(1);  // null integer
  }
  s.WriteByte(0);
  s.WriteByte(0);  // a text whose length is cut off
  s.SetPosition(0);
  TLoggingController b;
  b.AddTypedItem(kStr);
  b.AddTypedItem(kInt);
  b.Fill({{"keep", 7}});
  int most = 0;
  s.OnRead = [&] { most = std::max(most, b.Storage()->RecordsCount()); };
  EXPECT_THROW(b.ReadDataFromStream(s), EcxInvalidDataControllerOperation);
  EXPECT_LE(most, 1);
  ASSERT_EQ(b.GetRecordCount(), 1);
  EXPECT_EQ(b.GetValue(0, 0).AsString(), "keep");
}

TEST(DataControllerStream, ProviderModeRefusesBothDirectionsBeforeWriting) {
  TListSource source;
  source.Rows = {{1, "a"}};
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.AddTypedItem(kStr);
  c.Provider()->SetCustomDataSource(&source);
  TMemoryStream s;
  for (bool write : {true, false}) {
    try {
      if (write)
        c.WriteDataToStream(s);
      else
        c.ReadDataFromStream(s);
      ADD_FAILURE() << "accepted";
    } catch (EcxInvalidDataControllerOperation& e) {
      EXPECT_EQ(e.Message(), "This operation is not supported in provider mode");
    }
  }
  EXPECT_EQ(s.Size(), 0) << "nothing half written";
}

// ---------------------------------------------------------------------------------------------
// Filter criteria of the controller

TEST(DataControllerFilter, ValueListOffersSortedUniqueValuesAndTheFixedEntries) {
  TLoggingController c;
  c.AddTypedItem(kStr);
  c.AddTypedItem(kInt);
  c.Fill({{"b", 1}, {Null(), 2}, {"a", 3}, {"b", 4}});
  std::unique_ptr<TcxDataFilterValueList> list(c.Filter()->CreateValueList());
  list->Load(0);
  std::vector<String> texts;
  for (int i = 0; i < list->ValueCount(); ++i) texts.push_back(list->ValueItemAt(i)->DisplayText);
  EXPECT_EQ(texts, Texts({"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)", "a", "b"}));
  // Only filtered records, none blank, but an active NonBlanks condition still offers it.
  c.Filter()->AddItem(nullptr, c.ItemObject(0), foIsNotNull, Null(), "");
  c.Filter()->SetActive(true);
  list->Load(0, true, true);
  texts.clear();
  for (int i = 0; i < list->ValueCount(); ++i) texts.push_back(list->ValueItemAt(i)->DisplayText);
  EXPECT_EQ(texts, Texts({"(All)", "(Custom...)", "(NonBlanks)", "a", "b"}));
  EXPECT_EQ(c.Filter()->ItemByItemLink(c.ItemObject(0))->GetItemLink(), c.ItemObject(0))
      << "conditions show their item";
}

TEST(DataControllerFilter, WorkingCriteriaDoNotFilterAndFilterRecordHandlerDoes) {
  TLoggingController c;
  FillSales(c);
  TcxDataFilterCriteria* working = c.CreateFilter();
  working->AddItem(nullptr, c.ItemObject(0), foEqual, "north", "north");
  working->SetActive(true);
  EXPECT_EQ(c.RowCount(), 6);
  c.SetOnFilterRecord([](TcxCustomDataController* dc, int r, bool& accept) { accept = dc->GetValue(r, 2).AsInteger() > 4; });
  EXPECT_EQ(c.RowCount(), 3);
  c.ChangeFocusedRowIndex(0);
  c.Edit();
  c.SetEditValue(2, 0, 0);  // the edited record stays although it no longer passes
  c.Refresh();
  EXPECT_EQ(c.RowCount(), 3);
  c.Post();
  EXPECT_EQ(c.RowCount(), 2);
}

// A criteria made by CreateFilter and freed by its user is no longer told of removed items
// (it was, after being freed).
TEST(DataControllerFilter, AFreedWorkingCriteriaLeavesTheController) {
  TLoggingController c;
  FillSales(c);
  TcxDataFilterCriteria* kept = c.CreateFilter();
  TcxDataFilterCriteria* freed = c.CreateFilter();
  kept->AddItem(nullptr, c.ItemObject(0), foEqual, "north", "north");
  freed->AddItem(nullptr, c.ItemObject(0), foEqual, "north", "north");
  delete freed;
  c.RemoveItem(c.ItemObject(0));
  EXPECT_TRUE(kept->IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Master-detail

namespace {

// A master that makes one clone controller per link object, as a grid's detail level does.
class TMasterController : public TLoggingController {
 public:
  struct TLink : TObject {
    TFreePtr<TLoggingController> Clone;
  };
  TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, int recordIndex) override {
    ++Created;
    auto* link = new TLink;
    link->Clone = MakeFreePtr<TLoggingController>();
    link->Clone->SetMasterRelation(relation, recordIndex);
    return link;
  }
  TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject* link) override {
    auto* l = dynamic_cast<TLink*>(link);
    return l ? l->Clone.get() : nullptr;
  }
  int Created = 0;
};

class TChildrenSource : public TcxCustomDataSource {
 public:
  int GetRecordCount() override { return 3; }
  Variant GetValue(int h, int) override { return Variant(h); }
  bool GetDetailHasChildren(int recordIndex, int) override {
    ++Asked;
    return recordIndex != 1;
  }
  int Asked = 0;
};

}  // namespace

TEST(DataControllerDetails, ModesFollowTheRelationAndThePatternFlag) {
  TMasterController master;
  master.AddTypedItem(kInt);
  master.SetRecordCount(6);
  TcxCustomDataRelation* relation = master.RelationList()->AddRelation(nullptr);
  TLoggingController detail;
  struct Case {
    TcxCustomDataRelation* relation;
    int masterRecord;
    bool pattern;
    int mode;
  };
  for (auto tc : std::vector<Case>{{nullptr, -1, false, 0}, {nullptr, -1, true, 1}, {relation, -1, false, 1}, {relation, 5, false, 2}}) {
    detail.SetIsPattern(tc.pattern);
    detail.SetMasterRelation(tc.relation, tc.masterRecord);
    EXPECT_EQ(detail.DetailMode(), tc.mode);
    detail.SetMasterRelation(nullptr, -1);
  }
}

// Each clone follows its master record through deletions before it, after it and of a record
// with a clone of its own or an expanded detail without one.
TEST(DataControllerDetails, ClonesKeepTheirMasterRecordsThroughDeletions) {
  TMasterController master;
  master.AddTypedItem(kInt);
  master.SetRecordCount(8);
  for (int r = 0; r < 8; ++r) master.SetValue(r, 0, r);
  TcxCustomDataRelation* relation = master.RelationList()->AddRelation(nullptr);
  TLoggingController pattern;
  pattern.SetMasterMode(relation, true);
  // The clones by the value of their master records.
  std::vector<std::pair<int, TcxCustomDataController*>> clones;
  for (int r : {1, 3, 4, 6}) clones.push_back({r, master.GetDetailDataController(r, 0)});
  master.ChangeDetailExpanding(2, true);
  for (int value : {3, 0, 7, 2, 5}) {
    int record = 0;
    while (master.GetValue(record, 0).AsInteger() != value) ++record;
    master.DeleteRecord(record);
    for (auto& [v, clone] : clones) {
      if (v == value) continue;
      int at = 0;
      while (master.GetValue(at, 0).AsInteger() != v) ++at;
      EXPECT_EQ(clone->GetMasterRecordIndex(), at) << "the clone of " << v << " after " << value << " went";
      EXPECT_EQ(master.GetDetailDataController(at, 0), clone);
    }
    std::erase_if(clones, [&](const auto& c) { return c.first == value; });
  }
}

TEST(DataControllerDetails, ExpandingLinkObjectsAndHasChildren) {
  TChildrenSource source;
  TMasterController master;
  master.AddTypedItem(kInt);
  master.Provider()->SetCustomDataSource(&source);
  TcxCustomDataRelation* relation = master.RelationList()->AddRelation(nullptr);
  ASSERT_NE(master.RelationList()->RelationDataField(), nullptr);
  EXPECT_EQ(master.GetDetailLinkObject(0, 0), nullptr) << "no detail level yet: nothing is created";
  EXPECT_EQ(master.Created, 0);
  TLoggingController pattern;
  pattern.SetMasterMode(relation, true);
  EXPECT_TRUE(pattern.IsPattern());

  bool allow = false;
  master.OnDetailExpanding = [&](TcxCustomDataController*, int, bool& a) { a = allow; };
  int expanded = 0;
  master.OnDetailExpanded = [&](TcxCustomDataController*, int) { ++expanded; };
  EXPECT_FALSE(master.ChangeDetailExpanding(0, true));
  EXPECT_FALSE(master.GetDetailExpanding(0));
  allow = true;
  EXPECT_TRUE(master.ChangeDetailExpanding(0, true));
  EXPECT_TRUE(master.GetDetailExpanding(0));
  EXPECT_EQ(expanded, 1);
  EXPECT_FALSE(master.ChangeDetailExpanding(master.GetRecordCount(), true));

  // Has-children is asked once per record and relation until reset.
  EXPECT_FALSE(master.GetDetailHasChildren(1, 0));
  EXPECT_TRUE(master.GetDetailHasChildren(2, 0));
  master.GetDetailHasChildren(1, 0);
  EXPECT_EQ(source.Asked, 2);
  master.ResetHasChildrenFlags();
  master.GetDetailHasChildren(1, 0);
  EXPECT_EQ(source.Asked, 3);

  // A clone shares the pattern's source and knows its master record.
  TcxCustomDataController* clone = master.GetDetailDataController(2, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->DetailMode(), 2);
  EXPECT_EQ(clone->GetMasterRecordIndex(), 2);
  EXPECT_EQ(clone->GetMasterDataController(), &master);
  EXPECT_EQ(master.GetDetailDataController(2, 0), clone) << "made once";
  EXPECT_TRUE(master.IsDetailDataControllerExist(2, 0));
  std::vector<TcxCustomDataController*> clones;
  master.ForEachDetail(relation, [&](TcxCustomDataController* d) { clones.push_back(d); });
  EXPECT_EQ(clones, std::vector<TcxCustomDataController*>{clone});
  master.ClearDetailLinkObject(2, 0);
  EXPECT_FALSE(master.IsDetailDataControllerExist(2, 0));

  // Removing the last relation frees the relation data field; a new one starts empty.
  master.RelationList()->Clear();
  EXPECT_EQ(master.RelationList()->RelationDataField(), nullptr);
  EXPECT_EQ(pattern.DetailMode(), 1) << "the pattern keeps its flag";
  master.RelationList()->AddRelation(nullptr);
  EXPECT_FALSE(master.GetDetailExpanding(0));
}

TEST(DataControllerSummary, ColumnSummaryKindsAddAndRemoveTheirItems) {
  TLoggingController c;
  FillSales(c);
  auto* footer = c.Summary()->FooterSummaryItems();
  footer->SetKindOf(2, spFooter, skSum);
  EXPECT_EQ(footer->Count(), 1);
  EXPECT_EQ(footer->GetKindOf(2, spFooter), skSum);
  EXPECT_EQ(c.Summary()->FooterSummaryValueAt(0).AsInteger(), 27);
  footer->SetFormatOf(2, spFooter, "0");
  footer->SetKindOf(2, spFooter, skNone);
  EXPECT_EQ(footer->Count(), 1) << "kept while it has a format";
  footer->SetFormatOf(2, spFooter, "");
  EXPECT_EQ(footer->Count(), 0);
  EXPECT_THROW(footer->GetKindOf(9, spFooter), EcxInvalidDataControllerOperation);
}

// Footer items, group items and summary group links all link a controller item through their
// common base: the link changes the summary once, relinking the same item changes nothing.
TEST(DataControllerSummary, ItemsAndGroupLinksLinkThroughTheirCommonBase) {
  TLoggingController c;
  FillSales(c);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  TcxDataSummaryGroup* group = c.Summary()->AddSummaryGroup();
  const struct {
    const char* name;
    std::function<TcxCustomDataSummaryItem*()> make;
  } cases[] = {
      {"footer item", [&] { return c.Summary()->FooterSummaryItems()->Add(); }},
      {"group item", [&] { return c.Summary()->DefaultGroupSummaryItems()->Add(); }},
      {"group link", [&] { return group->GetLinks()->Add(); }},
  };
  for (const auto& k : cases) {
    TcxCustomDataSummaryItem* item = k.make();
    ASSERT_EQ(item->LinkedItem(), nullptr) << k.name;
    EXPECT_EQ(item->DataController(), &c) << k.name;
    c.Log.clear();
    item->ChangeLinkedItem(c.ItemObject(1));
    EXPECT_EQ(item->LinkedItem(), c.ItemObject(1)) << k.name;
    EXPECT_EQ(item->Field(), c.Fields()->FieldByItem(c.ItemObject(1))) << k.name;
    EXPECT_FALSE(c.Log.empty()) << k.name << ": the summary is recalculated";
    c.Log.clear();
    item->ChangeLinkedItem(c.ItemObject(1));
    EXPECT_TRUE(c.Log.empty()) << k.name << ": the same item changes nothing";
    item->ChangeLinkedItem(nullptr);
    EXPECT_EQ(item->Field(), nullptr) << k.name;
  }
}

TEST(DataControllerSummary, SummaryGroupsServeTheLevelsOfTheirLinksAndAssignCopies) {
  // The summary group linked to the inner level (the outer one: its region) serves that level, the
  // other level uses the default items.
  for (int linked : {0, 1}) {
    TLoggingController g;
    FillSales(g);
    g.Summary()->DefaultGroupSummaryItems()->AddLinked(g.ItemObject(2), spGroup, "", skCount);
    TcxDataSummaryGroup* group = g.Summary()->AddSummaryGroup();
    group->SummaryItems()->AddLinked(g.ItemObject(2), spGroup, "", skMax);
    group->AddLink(g.ItemObject(linked));
    GroupSalesByRegionAndName(g);
    g.Groups()->FullExpand();
    ASSERT_EQ(g.RowTexts(1)[1], "g:dan+");
    EXPECT_EQ(g.Summary()->GroupSummaryText(0), linked == 0 ? "(MAX=3.00)" : "(COUNT=1)") << "east, linked " << linked;
    EXPECT_EQ(g.Summary()->GroupSummaryText(1), linked == 1 ? "(MAX=3.00)" : "(COUNT=1)") << "dan, linked " << linked;
  }
  TLoggingController c;
  FillSales(c);
  c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(2), spGroup, "", skCount);
  TcxDataSummaryGroup* byName = c.Summary()->AddSummaryGroup();
  byName->SummaryItems()->AddLinked(c.ItemObject(2), spGroup, "", skMax);
  byName->AddLink(c.ItemObject(1));
  GroupSalesByRegionAndName(c);
  c.Groups()->FullExpand();
  TcxDataSummaryGroup* other = c.Summary()->AddSummaryGroup();
  other->AddLink(c.ItemObject(1));
  EXPECT_FALSE(byName->IsLinked(c.ItemObject(1))) << "the group linked last keeps the link";

  TLoggingController copy;
  FillSales(copy);
  TLoggingController source;
  source.AddTypedItem(kStr);
  source.Summary()->FooterSummaryItems()->AddLinked(source.ItemObject(0), spFooter, "", skCount);
  copy.Assign(&source);
  ASSERT_EQ(copy.Summary()->FooterSummaryItems()->Count(), 1);
  EXPECT_EQ(copy.Summary()->FooterSummaryItems()->Items(0)->Field(), nullptr)
      << "an item of another controller without an ID links nothing";
}

TEST(DataControllerSummary, GroupTextsRedrawFooterItemsStayInTheFooterAndGroupFootersAreFound) {
  TLoggingController c;
  FillSales(c);
  TcxDataGroupSummaryItems* group = c.Summary()->DefaultGroupSummaryItems();
  group->AddLinked(c.ItemObject(2), spGroup, "", skCount);
  group->AddLinked(c.ItemObject(2), spFooter, "", skSum);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.Groups()->FullExpand();
  ASSERT_EQ(c.Summary()->GroupSummaryText(0), "(COUNT=1)");
  const struct {
    void (TcxDataGroupSummaryItems::*set)(const String&);
    const char* value;
    const char* text;
  } cases[] = {
      {&TcxDataGroupSummaryItems::SetBeginText, "[", "[COUNT=1)"},
      {&TcxDataGroupSummaryItems::SetEndText, "]", "[COUNT=1]"},
      {&TcxDataGroupSummaryItems::SetSeparator, ";", "[COUNT=1]"},
  };
  for (const auto& k : cases) {
    c.Log.clear();
    (group->*k.set)(k.value);
    EXPECT_FALSE(c.Log.empty()) << k.value << ": the change reaches the view";
    EXPECT_EQ(c.Summary()->GroupSummaryText(0), k.text);
    c.Log.clear();
    (group->*k.set)(k.value);
    EXPECT_TRUE(c.Log.empty()) << k.value << ": an equal value changes nothing";
  }
  EXPECT_EQ(group->Separator(), ";");

  TcxDataSummaryItem* footer = c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(2), spFooter, "", skSum);
  footer->SetPosition(spGroup);
  EXPECT_EQ(footer->Position(), spFooter);

  EXPECT_EQ(c.Summary()->IndexOfGroupFooterItem(0, c.ItemObject(2)), 1);
  EXPECT_EQ(c.Summary()->IndexOfGroupFooterItem(0, c.ItemObject(1)), -1);
  EXPECT_EQ(c.Summary()->IndexOfGroupFooterItem(1, c.ItemObject(2)), -1) << "no such grouping level";
  EXPECT_EQ(c.Summary()->IndexOfGroupFooterItem(-1, c.ItemObject(2)), -1);
}

TEST(DataControllerEditing, NewItemRowEditsItsOwnRecordUntilPosted) {
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.AddTypedItem(kStr);
  c.Fill({{1, "a"}});
  c.SetUseNewItemRowForEditing(true);
  c.SetNewItemRowFocused(true);
  EXPECT_TRUE(c.IsNewItemRowEditing());
  EXPECT_EQ(c.FocusedRowIndex(), -1);
  EXPECT_TRUE(c.GetEditValue(0, 0).IsNull());
  ASSERT_TRUE(c.SetEditValue(0, 42, 0));
  EXPECT_LT(c.GetEditingRecordIndex(), -1);
  EXPECT_EQ(c.GetRecordCount(), 1) << "nothing is added before the post";
  c.SetEditValue(1, "new", 1);
  c.Post();
  ASSERT_EQ(c.GetRecordCount(), 2);
  EXPECT_EQ(c.GetValue(1, 0).AsInteger(), 42);
  EXPECT_EQ(c.GetValue(1, 1).AsString(), "new");
  EXPECT_FALSE(c.IsEditing());
}

TEST(DataControllerSelection, GroupRowsAndExpansionSurviveRefiltering) {
  TLoggingController c;
  FillSales(c);
  c.SetMultiSelect(true);
  GroupSalesByRegionAndName(c);
  c.Groups()->ChangeRowExpanding(1, true, false);  // east, north+, (ann cid fay), south
  ASSERT_EQ(c.RowTexts(2), Texts({"g:east", "g:north+", "g:ann", "g:cid", "g:fay", "g:south"}));
  c.ClearSelection();
  c.ChangeRowSelection(5, true);  // south
  c.Filter()->AddItem(nullptr, c.ItemObject(2), foGreater, 1, "1");  // hides cid
  c.Filter()->SetActive(true);
  EXPECT_EQ(c.RowTexts(2), Texts({"g:east", "g:north+", "g:ann", "g:fay", "g:south"}));
  ASSERT_EQ(c.CountSelectedRows(), 1);
  EXPECT_EQ(c.GetSelectedRowIndex(0), 4) << "the south group row stays selected at its new row";
}

// A source with record keys loses records of its own (no keep-state round): the selected group
// rows stay selected while the selected records that went leave the selection; for a few
// selected rows and for as many as make the table of positions.
TEST(DataControllerProvider, SelectedGroupRowsStayWhenTheSourceLosesASelectedRecord) {
  for (int records : {4, 400}) {
    SCOPED_TRACE(std::to_string(records) + " records");
    // Half the records in group a, half in group b.
    TListSource source;
    for (int r = 0; r < records; ++r) source.Rows.push_back({r + 1, r < records / 2 ? "a" : "b"});
    TLoggingController c;
    c.AddTypedItem(kInt);
    c.AddTypedItem(kStr);
    c.Provider()->SetCustomDataSource(&source);
    c.SetMultiSelect(true);
    c.Groups()->ChangeItemGroupIndex(1, 0);
    c.Groups()->FullExpand();
    ASSERT_EQ(c.RowCount(), records + 2);
    const int groupB = records / 2 + 1;
    ASSERT_EQ(c.RowTexts(0)[std::size_t(groupB)], "g:b+");
    c.ClearSelection();
    c.ChangeRowSelection(0, true);  // the a group row
    c.SelectRows(groupB + 1, records + 1);  // every record of b
    source.Rows.pop_back();
    source.DataChanged();
    ASSERT_EQ(c.RowCount(), records + 1);
    EXPECT_TRUE(c.IsRowSelected(0)) << "the a group row stays selected";
    EXPECT_EQ(c.CountSelectedRows(), 1 + records / 2 - 1);
    for (int row = groupB + 1; row < c.RowCount(); ++row) EXPECT_TRUE(c.IsRowSelected(row)) << row;
  }
}

TEST(DataControllerProvider, WithoutRecordKeysSelectionFollowsItsRecordsThroughADeletion) {
  struct TNoKeys : TListSource {
    bool IsRecordIdSupported() override { return false; }
  } source;
  source.Rows = {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}};
  TLoggingController c;
  c.AddTypedItem(kInt);
  c.AddTypedItem(kStr);
  c.Provider()->SetCustomDataSource(&source);
  c.SetMultiSelect(true);
  c.ClearSelection();
  c.ChangeRowSelection(2, true);  // c
  c.ChangeFocusedRowIndex(3);     // d
  c.SaveBookmark();
  c.DeleteRecord(1);              // b
  ASSERT_EQ(c.CountSelectedRows(), 1);
  EXPECT_EQ(c.GetValue(c.RowInfoAt(c.GetSelectedRowIndex(0)).RecordIndex, 1).AsString(), "c");
  EXPECT_EQ(c.GetValue(c.BookmarkRecordIndex(), 1).AsString(), "d");
}

// ---------------------------------------------------------------------------------------------
// Expanded master records kept by key

namespace {

// A master whose clones are of its own class, read the same list and can be masters in turn.
class TNestingController : public TLoggingController {
 public:
  struct TLink : TObject {
    TFreePtr<TNestingController> Clone;
  };
  TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, int recordIndex) override {
    auto* link = new TLink;
    link->Clone = MakeFreePtr<TNestingController>();
    link->Clone->AddTypedItem(kInt);
    link->Clone->AddTypedItem(kStr);
    link->Clone->RelationList()->AddRelation(NestedItem);
    link->Clone->SetMasterRelation(relation, recordIndex);
    return link;
  }
  TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject* link) override {
    auto* l = dynamic_cast<TLink*>(link);
    return l ? l->Clone.get() : nullptr;
  }
  TObject* NestedItem = nullptr;  // the item of the clones' own relation
  // The records whose details are expanded, by key, with their active relation ("3/1").
  std::vector<String> ExpandedKeys() {
    std::vector<String> out;
    for (int r = 0; r < GetRecordCount(); ++r)
      if (GetDetailExpanding(r))
        out.push_back(Format("%d/%d", {GetValue(r, 0).AsInteger(), GetDetailActiveRelationIndex(r)}));
    return out;
  }
};

}  // namespace

TEST(DataControllerDetails, ExpandedMastersSurviveADeletionByTheirKeys) {
  TListSource source;
  source.Rows = {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {3, "c again"}};
  TNestingController master;
  master.AddTypedItem(kInt);
  master.AddTypedItem(kStr);
  master.Provider()->SetCustomDataSource(&source);
  // Two detail levels under the master; the second has a level of its own below it.
  TObject firstItem, secondItem, nestedItem;
  master.NestedItem = &nestedItem;
  TcxCustomDataRelation* first = master.RelationList()->AddRelation(&firstItem);
  TcxCustomDataRelation* second = master.RelationList()->AddRelation(&secondItem);
  TLoggingController pattern1, pattern2, nestedPattern;
  pattern1.SetMasterMode(first, true);
  pattern2.SetMasterMode(second, true);
  nestedPattern.SetMasterMode(pattern2.RelationList()->AddRelation(&nestedItem), true);
  pattern1.Provider()->SetCustomDataSource(&source);
  pattern2.Provider()->SetCustomDataSource(&source);

  ASSERT_TRUE(master.ChangeDetailExpanding(0, true));  // key 1 on the second relation
  master.ChangeDetailActiveRelationIndex(0, 1);
  ASSERT_TRUE(master.ChangeDetailExpanding(2, true));  // key 3 on the first
  master.ChangeDetailActiveRelationIndex(2, 0);
  ASSERT_TRUE(master.ChangeDetailExpanding(3, true));  // key 4, collapsed again
  master.ChangeDetailExpanding(3, false);
  // Inside the detail of key 1, the record with key 4 is expanded too.
  auto* detail = dynamic_cast<TNestingController*>(master.GetDetailDataController(0, 1));
  ASSERT_NE(detail, nullptr);
  ASSERT_EQ(detail->GetRecordCount(), 5);
  ASSERT_TRUE(detail->ChangeDetailExpanding(3, true));
  EXPECT_EQ(master.ExpandedKeys(), Texts({"1/1", "3/0"}));

  master.ChangeFocusedRecordIndex(1);  // key 2
  master.DeleteFocused();
  ASSERT_EQ(source.Rows.size(), 4u);
  EXPECT_EQ(master.ExpandedKeys(), Texts({"1/1", "3/0", "3/0"}))
      << "expansion and active relation follow the keys; every record of a saved key is expanded";
  auto* again = dynamic_cast<TNestingController*>(master.GetDetailDataController(0, 1));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ExpandedKeys(), Texts({"4/0"})) << "the nested detail level keeps its expansion";

  // Without record keys nothing can be found again: the expansion is not carried over.
  struct TNoKeys : TListSource {
    bool IsRecordIdSupported() override { return false; }
  } plain;
  plain.Rows = {{1, "a"}, {2, "b"}};
  TNestingController other;
  other.AddTypedItem(kInt);
  other.AddTypedItem(kStr);
  other.Provider()->SetCustomDataSource(&plain);
  TLoggingController otherPattern;
  otherPattern.SetMasterMode(other.RelationList()->AddRelation(nullptr), true);
  ASSERT_TRUE(other.ChangeDetailExpanding(1, true));
  other.ChangeFocusedRecordIndex(0);
  other.DeleteFocused();
  EXPECT_TRUE(other.ExpandedKeys().empty());
}

// A deletion that reads the records again expands each record whose key equals a saved one: keys
// of one kind are found by their values, others by comparing them one by one, with the same
// answer (a text "2" and the number 2, a float, a Null, keys of two fields, 64-bit keys whose low
// 32 bits are alike).
TEST(DataControllerDetails, ExpandedMastersAreFoundByKeysOfEveryKind) {
  const Variant n = Null();
  const Int64 high = Int64(1) << 32;
  struct TCase {
    const char* Name;
    std::vector<Variant> Keys;
    std::vector<int> Expand;
    int Delete;
  } cases[] = {
      {"integers, one of them twice", {1, 2, 3, 2, 4}, {1}, 0},
      {"a text of a saved number", {2, "2", 3, " 2"}, {0}, 2},
      {"a float of a saved number", {2, 2.0, 2.5, 3}, {0, 2}, 3},
      {"a number of a saved text", {"7", 7, "x", "7"}, {0}, 2},
      {"saved keys of two kinds", {1, "x", "1", 1.0, Int64(1)}, {0, 1}, 4},
      {"saved numbers and texts alike", {"7", 5, 7, "5", 6}, {0, 1}, 4},
      {"Nulls", {n, 1, n, 2}, {0}, 3},
      {"two fields", {VarArrayOf({1, "a"}), VarArrayOf({1, "b"}), VarArrayOf({1, "a"}), VarArrayOf({1, n}),
                      VarArrayOf({1, n}), VarArrayOf({"1", "a"}), 1},
       {0, 3}, 1},
      {"texts cut apart", {VarArrayOf({"as", "b"}), VarArrayOf({"a", "sb"}), VarArrayOf({"as", "b"}), "asb"}, {1}, 3},
      {"a Null where the saved keys hold texts", {VarArrayOf({"a", 1}), VarArrayOf({n, 1}), VarArrayOf({n, 2}), 5},
       {0, 1}, 3},
      {"64-bit keys 2^32 apart", {Int64(5), 5 + high, 5 - high, 5 + 2 * high, Int64(9)}, {0, 3}, 4},
      {"a negative key and an unsigned one of its bits", {-1, uint32_t(0xFFFFFFFF), high - 1, -1 - high, 3}, {0}, 4},
      {"64-bit keys of two fields", {VarArrayOf({1, 5 + high}), VarArrayOf({1, Int64(5)}), VarArrayOf({1 + high, 5 + high}), 2},
       {0}, 3},
      {"a Null, a zero and an empty text", {n, 0, "", Int64(0), 3}, {0, 2}, 4},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TListSource source;
    for (const Variant& key : k.Keys) source.Rows.push_back({key, "r"});
    TNestingController master;
    master.AddTypedItem(kInt);
    master.AddTypedItem(kStr);
    master.Provider()->SetCustomDataSource(&source);
    TLoggingController pattern;
    pattern.SetMasterMode(master.RelationList()->AddRelation(nullptr), true);
    for (int r : k.Expand) ASSERT_TRUE(master.ChangeDetailExpanding(r, true));
    // The keys a search of every saved key finds.
    std::vector<Variant> saved;
    for (int r : k.Expand)
      if (r != k.Delete) saved.push_back(k.Keys[std::size_t(r)]);
    master.ChangeFocusedRecordIndex(k.Delete);
    master.DeleteFocused();
    ASSERT_EQ(master.GetRecordCount(), int(k.Keys.size()) - 1);
    for (int r = 0; r < master.GetRecordCount(); ++r) {
      bool equal = false;
      for (const Variant& key : saved) equal = equal || VariantsCompareEqual(key, source.Rows[std::size_t(r)][0]);
      EXPECT_EQ(master.GetDetailExpanding(r), equal) << "record " << r;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Smart load

namespace {

class TSmartController : public TLoggingController {
 public:
  bool IsSmartLoad() override { return true; }
};

}  // namespace

TEST(DataControllerSmartLoad, ProviderModeAppendsSourceRecordsWithoutReloading) {
  TListSource source;
  source.Rows = {{1, "a"}, {2, "b"}};
  TSmartController c;
  c.AddTypedItem(kInt);
  c.AddTypedItem(kStr);
  c.Provider()->SetCustomDataSource(&source);
  EXPECT_EQ(c.GetRecordCount(), 0) << "a smart-loading controller reads nothing on its own";

  c.Log.clear();
  c.BeginReadRecords();
  for (int h = 0; h < 2; ++h) EXPECT_EQ(c.AppendRecordFromReader(nullptr, h), h);
  EXPECT_EQ(c.AppendRecordFromReader(nullptr, -1), -1) << "no handle, no record";
  c.EndReadRecords();
  EXPECT_EQ(c.Log, Texts({"Data(2,-1,-1)"})) << "the whole bracket is one delivery";
  EXPECT_EQ(c.RowCount(), 2);
  EXPECT_EQ(c.GetValue(1, 1).AsString(), "b");

  // The source's own change notice while appending does not throw the loaded records away.
  EXPECT_EQ(c.AppendRecord(), 2);
  EXPECT_EQ(c.InsertRecord(0), 3) << "an insertion appends";
  ASSERT_EQ(source.Rows.size(), 4u);
  EXPECT_EQ(c.GetRecordCount(), 4);
  EXPECT_EQ(c.RowCount(), 4);
  EXPECT_EQ(c.GetValue(0, 1).AsString(), "a");
  c.SetValue(3, 1, "new");
  EXPECT_EQ(source.Rows[3][1].AsString(), "new");
}

TEST(DataControllerSmartLoad, UnboundRecordsComeFromReaders) {
  TSmartController c;
  c.AddTypedItem(kInt);
  c.AddTypedItem(kStr);
  TcxValueDef* number = c.Fields()->Items(0)->ValueDef();
  TcxValueDef* text = c.Fields()->Items(1)->ValueDef();
  TcxValueDefUnboundReader reader;
  struct Case {
    Variant number;
    Variant text;
  };
  c.BeginReadRecords();
  c.BeginReadRecords();  // nested brackets only count
  for (const Case& tc : std::vector<Case>{{7, "seven"}, {Null(), "no number"}, {-3, Null()}}) {
    reader.SetValue(number, tc.number);
    reader.SetValue(text, tc.text);
    c.AppendRecordFromReader(&reader);
  }
  c.EndReadRecords();
  EXPECT_EQ(c.RowCount(), 0) << "the pipeline learns of the records at the outermost end";
  c.EndReadRecords();
  c.EndReadRecords();  // an unmatched end changes nothing
  ASSERT_EQ(c.RowCount(), 3);
  EXPECT_EQ(c.GetValue(0, 0).AsInteger(), 7);
  EXPECT_TRUE(c.GetValue(1, 0).IsNull());
  EXPECT_EQ(c.GetValue(1, 1).AsString(), "no number");
  EXPECT_TRUE(c.GetValue(2, 1).IsNull());

  c.Log.clear();
  c.BeginReadRecords();
  c.EndReadRecords();
  EXPECT_TRUE(c.Log.empty()) << "a bracket that appends nothing delivers nothing";

  // Without a source the provider's reader has no values: the appended record is empty.
  EXPECT_EQ(c.AppendRecord(), 3);
  EXPECT_EQ(c.Log, Texts({"Data(2,-1,-1)"}));
  EXPECT_TRUE(c.GetValue(3, 0).IsNull());
  EXPECT_EQ(c.RowCount(), 4);
}

// A filter change reads stored numbers in place and tests each distinct pooled text once; the
// records it keeps are those the general route (a single record's test, outside a change)
// accepts, for every operator, operand kind and option, nulls and empty texts included.
TEST(DataControllerFilter, ChangeKeepsTheRecordsTheGeneralRouteAccepts) {
  TLoggingController c;
  c.AddTypedItem(TcxIntegerValueType::Class());
  c.AddTypedItem(TcxFloatValueType::Class());
  c.AddTypedItem(TcxDateTimeValueType::Class());
  c.AddTypedItem(TcxStringValueType::Class());
  c.AddTypedItem(TcxLargeIntValueType::Class());
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const Int64 minI = std::numeric_limits<Int64>::min(), maxI = std::numeric_limits<Int64>::max();
  c.Fill({{1, 1.5, Variant(TDateTime(45000)), "Gold one", Int64(1) << 40},
          {2, 2.0, Variant(TDateTime(45001.5)), "gold two", Int64(-5)},
          {Null(), Null(), Null(), Null(), Null()},
          {3, nan, Variant(TDateTime(45002)), "", Int64(7)},
          {-4, -0.5, Variant(TDateTime(44999)), "Silver", Int64(2)},
          {2, 2.0, Variant(TDateTime(45001.5)), "Gold one", Int64(-5)},
          {0, -0.0, Null(), "Bronze", std::numeric_limits<Int64>::min()},
          {Null(), -inf, Null(), Null(), std::numeric_limits<Int64>::max()},
          {5, inf, Null(), Null(), Int64(0)},
          {6, 2.0000001, Null(), "x", Int64(3)}});  // beside a bound, just outside it
  struct Case {
    int item;
    TcxFilterOperatorKind kind;
    Variant value;
    TcxFilterCriteriaOptions options;
    TcxFilterBoolOperatorKind root = fboAnd;
  };
  const Case cases[] = {
      {0, foEqual, 2, {}},
      {0, foNotEqual, 2, {}},
      {0, foLess, 2.5, {}},
      {0, foGreaterEqual, 2, {fcoIgnoreNull}},
      {0, foBetween, VarArrayOf({-4, 2}), {}},
      {0, foNotBetween, VarArrayOf({1.5, 3}), {}},
      {0, foBetween, 2, {}},  // no pair: nothing satisfies BETWEEN
      {0, foEqual, "2", {}},   // a text operand takes the general route
      {1, foGreater, 1, {}},
      {1, foLessEqual, 2.0, {}},
      {1, foEqual, nan, {}},
      {1, foBetween, VarArrayOf({-1, 2}), {}},
      {2, foLess, Variant(TDateTime(45001.5)), {}},
      {2, foGreater, 45000, {}},
      {3, foLike, "%old%", {}},
      {3, foLike, "%OLD%", {fcoCaseInsensitive}},
      {3, foEqual, "", {fcoSoftNull}},
      {3, foNotLike, "Gold%", {fcoIgnoreNull}},
      {3, foGreater, "Gold", {}},
      {4, foGreater, 1, {}},
      {4, foBetween, VarArrayOf({-5.0, 7}), {}},
      // The ends of the ranges: integer limits, infinities, -0, NaN values under every test.
      {4, foLess, minI, {}},
      {4, foLessEqual, minI, {}},
      {4, foGreater, maxI, {}},
      {4, foGreaterEqual, maxI, {}},
      {4, foNotEqual, 0, {}},
      {4, foNotBetween, VarArrayOf({minI, -1}), {}},
      {0, foGreater, 2.0, {}},
      {0, foBetween, VarArrayOf({-4.5, 2.5}), {}},
      {1, foLess, -inf, {}},
      {1, foLessEqual, -inf, {}},
      {1, foGreater, inf, {}},
      {1, foGreaterEqual, inf, {}},
      {1, foLess, 0, {}},
      {1, foEqual, 0.0, {}},
      {1, foNotEqual, 2, {}},
      {1, foNotBetween, VarArrayOf({-1, 1.5}), {}},
      {1, foBetween, VarArrayOf({-inf, 0.0}), {}},
      // One condition under a negated root.
      {0, foGreater, 1, {}, fboNotAnd},
      {1, foBetween, VarArrayOf({-1, 2}), {}, fboNotOr},
      {1, foLess, 1, {}, fboOr},
  };
  for (const Case& k : cases) {
    TcxDataFilterCriteria* f = c.Filter();
    f->RemoveAllItems();
    f->SetOptions(k.options);
    f->SetActive(true);
    f->Root()->ChangeBoolOperator(k.root);
    f->AddItem(nullptr, c.ItemObject(k.item), k.kind, k.value, "x");
    std::vector<int> kept, accepted;
    for (int p = 0; p < c.FilteredRecordCount(); ++p) kept.push_back(c.FilteredRecordIndex(p));
    for (int r = 0; r < c.GetRecordCount(); ++r)
      if (f->IsRecordMatching(r)) accepted.push_back(r);
    EXPECT_EQ(kept, accepted) << "item " << k.item << ", operator " << int(k.kind) << ", root " << int(k.root);
  }
  // Two conditions on one text column in one change: each keeps its own results.
  TcxDataFilterCriteria* f = c.Filter();
  f->RemoveAllItems();
  f->SetOptions({});
  f->Root()->ChangeBoolOperator(fboOr);
  f->AddItem(nullptr, c.ItemObject(3), foEqual, "Silver", "Silver");
  f->AddItem(nullptr, c.ItemObject(3), foLike, "gold%", "gold%");
  EXPECT_EQ(c.FilteredRecordCount(), 2);
}

// A filter change on a float or date column reads the stored values, the next one over the
// same values makes the column's keys, and the ones after it read the keys: an edit, a pass
// that notes no keys, a sort by the column in between and a new filter all see the stored
// values as they are.
TEST(DataControllerFilter, RangeOfAKeyedColumnSeesEveryEdit) {
  TLoggingController c;
  c.AddTypedItem(TcxFloatValueType::Class());
  c.AddTypedItem(TcxDateTimeValueType::Class());
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < 300; ++r) rows.push_back({r * 0.5, Variant(TDateTime(45000 + r % 40))});
  c.Fill(rows);
  TcxDataFilterCriteria* f = c.Filter();
  f->SetActive(true);
  auto check = [&](const char* step) {
    std::vector<int> kept, accepted;
    for (int p = 0; p < c.FilteredRecordCount(); ++p) kept.push_back(c.FilteredRecordIndex(p));
    std::sort(kept.begin(), kept.end());
    for (int r = 0; r < c.GetRecordCount(); ++r)
      if (f->IsRecordMatching(r)) accepted.push_back(r);
    EXPECT_EQ(kept, accepted) << step;
  };
  auto filter = [f, &c] {
    f->RemoveAllItems();
    f->AddItem(nullptr, c.ItemObject(0), foBetween, VarArrayOf({10, 20}), "10;20");
  };
  filter();
  check("first filter");  // reads the stored values
  filter();
  check("the same filter again");  // makes the keys
  filter();
  check("and again");  // reads the keys
  c.SetValue(3, 0, 15.0);
  check("a value moved into the range");
  c.SetValue(25, 0, Null());
  c.SetValue(30, 0, std::nan(""));
  check("Null and NaN");
  c.ChangeItemSortOrder(0, soDescending);
  c.SetValue(100, 0, 12.5);
  check("sorted by the column, then edited");
  c.DeleteRecord(1);
  check("a record deleted");
  filter();
  check("the filter again after the edits");
  c.ClearSorting(false);  // the sort no longer makes the keys
  c.SetValue(35, 0, 50.0);
  check("a value moved out of the range");
  // A record handler makes the pass test record by record, which notes no keys: the keys left
  // from before the edit must not be taken for the new values.
  c.SetOnFilterRecord([](TcxCustomDataController*, int, bool& accept) { accept = true; });
  check("under a record handler");
  c.SetOnFilterRecord(nullptr);
  check("the handler gone");
  f->RemoveAllItems();
  f->AddItem(nullptr, c.ItemObject(1), foLess, Variant(TDateTime(45010)), "d");
  check("another column");
  c.SetValue(0, 1, Variant(TDateTime(44000)));
  check("a date edited");
}

// A filter change over many records tests them in runs: every run's records are kept in order,
// and the record being edited stays in its place although its value no longer passes.
TEST(DataControllerFilter, ChangeOverManyRecordsKeepsOrderAndTheEditedRecord) {
  TLoggingController c;
  c.AddTypedItem(TcxIntegerValueType::Class());
  constexpr int kRecords = 10001;
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < kRecords; ++r) rows.push_back({r % 10});
  c.Fill(rows);
  c.Filter()->AddItem(nullptr, c.ItemObject(0), foEqual, 3, "3");
  c.Filter()->SetActive(true);
  auto kept = [&] {
    std::vector<int> out;
    for (int p = 0; p < c.FilteredRecordCount(); ++p) out.push_back(c.FilteredRecordIndex(p));
    return out;
  };
  std::vector<int> expected;
  for (int r = 3; r < kRecords; r += 10) expected.push_back(r);
  EXPECT_EQ(kept(), expected);

  const int edited = 5003;  // in the second run of records
  ASSERT_TRUE(c.ChangeFocusedRecordIndex(edited));
  c.Edit();
  c.SetEditValue(0, 4, 0);
  c.Refresh();
  EXPECT_EQ(kept(), expected) << "the edited record stays, in its place";
  c.Post();
  expected.erase(std::find(expected.begin(), expected.end(), edited));
  EXPECT_EQ(kept(), expected);
}

// Items removed one after another, from the front, the middle and the end: after each, every
// remaining item answers its new position, reads its own values there, and the sorting names
// the sorted item by its new index (the positions of the fields after a removed one are set
// when next asked for, not at each removal).
TEST(DataControllerItems, RemainingItemsAnswerTheirNewPositionsAfterEachRemoval) {
  struct TCase {
    const char* name;
    std::vector<int> removed;  // item numbers (as added), in the order they go
  };
  const TCase cases[] = {
      {"from the front", {0, 1, 2, 3}},
      {"scattered", {5, 1, 3, 6}},
      {"from the end", {7, 6, 4}},
      {"the sorted item's neighbours both sides", {3, 5, 2, 6}},
  };
  constexpr int kItems = 8, kRecords = 3, kSorted = 4;
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.name);
    TLoggingController c;
    for (int i = 0; i < kItems; ++i) c.AddTypedItem(kInt);
    c.SetRecordCount(kRecords);
    for (int r = 0; r < kRecords; ++r)
      for (int i = 0; i < kItems; ++i) c.SetValue(r, i, i * 100 + (kRecords - r));
    c.ChangeItemSortOrder(kSorted, soAscending);
    std::vector<int> left(kItems);
    for (int i = 0; i < kItems; ++i) left[std::size_t(i)] = i;
    for (int gone : each.removed) {
      c.RemoveItem(c.ItemObject(gone));
      left.erase(std::find(left.begin(), left.end(), gone));
      ASSERT_EQ(c.GetItemCount(), int(left.size()));
      for (int i = 0; i < int(left.size()); ++i) {
        const int item = left[std::size_t(i)];
        EXPECT_EQ(c.GetItem(i), c.ItemObject(item)) << "position " << i;
        EXPECT_EQ(c.GetValue(0, i).AsInteger(), item * 100 + kRecords) << "position " << i;
      }
      auto sorted = std::find(left.begin(), left.end(), kSorted);
      if (sorted != left.end()) {
        ASSERT_EQ(c.SortingItemCount(), 1);
        EXPECT_EQ(c.SortingItemIndex(0), int(sorted - left.begin()));
        EXPECT_EQ(c.GetValue(c.RowInfoAt(0).RecordIndex, int(sorted - left.begin())).AsInteger(), kSorted * 100 + 1);
      }
    }
  }
}

namespace {

// One integer column over `count` records, record r holding (r * 7) % count (a sort moves
// them); the values in record order.
std::vector<int> FillSpreadRecords(TLoggingController& c, int count) {
  c.AddTypedItem(kInt);
  c.SetRecordCount(count);
  std::vector<int> values;
  for (int r = 0; r < count; ++r) {
    values.push_back((r * 7) % count);
    c.SetValue(r, 0, values.back());
  }
  return values;
}

// The value of the first column at each row, in row order.
std::vector<int> RowValues(TLoggingController& c) {
  std::vector<int> rows;
  for (int p = 0; p < c.RowCount(); ++p) rows.push_back(c.GetValue(c.RowInfoAt(p).RecordIndex, 0).AsInteger());
  return rows;
}

}  // namespace

// Records deleted one by one while the controller is locked (as by a handler): the rows read
// meanwhile name the records they named before, or none for a deleted one, whether the rows
// are read after each deletion or only after all of them; once unlocked the rows are the
// records left, in the same order.
TEST(DataControllerRecords, RowsReadBetweenDeletionsNameTheirOwnRecords) {
  struct TCase {
    const char* name;
    std::vector<int> deleted;  // record indexes, each as numbered at its deletion
    bool readBetween;
  };
  const TCase cases[] = {
      {"scattered, read after all", {3, 3, 7, 0, 5, 6}, false},
      {"scattered, read after each", {3, 3, 7, 0, 5, 6}, true},
      {"from the end down, read after all", {11, 10, 8, 0}, false},
      {"the first ones, read after all", {0, 0, 0, 0}, false},
  };
  constexpr int kRecords = 12;
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.name);
    TLoggingController c;
    std::vector<int> stored = FillSpreadRecords(c, kRecords);  // the value of each record as numbered now
    c.ChangeItemSortOrder(0, soDescending);
    const std::vector<int> shown = RowValues(c);  // the value of each row
    std::vector<int> gone;
    auto expectRowsNameTheirRecords = [&] {
      ASSERT_EQ(c.RowCount(), kRecords);
      for (int p = 0; p < kRecords; ++p) {
        const int record = c.RowInfoAt(p).RecordIndex;
        if (record < 0)
          EXPECT_NE(std::find(gone.begin(), gone.end(), shown[std::size_t(p)]), gone.end()) << "row " << p;
        else
          EXPECT_EQ(c.GetValue(record, 0).AsInteger(), shown[std::size_t(p)]) << "row " << p;
      }
    };
    c.BeginUpdate();
    for (int d : each.deleted) {
      c.DeleteRecord(d);
      gone.push_back(stored[std::size_t(d)]);
      stored.erase(stored.begin() + d);
      if (each.readBetween) expectRowsNameTheirRecords();
    }
    expectRowsNameTheirRecords();
    c.EndUpdate();
    std::vector<int> left;
    for (int v : shown)
      if (std::find(gone.begin(), gone.end(), v) == gone.end()) left.push_back(v);
    EXPECT_EQ(RowValues(c), left);
  }
}

// Records deleted one by one with nothing locked, each deletion recalculating the rows, mixed
// with records appended and inserted and a sort made and undone: after each step the rows are
// the records left, in their order (a list of every record in order is reused, not made anew,
// when only deletions came since).
TEST(DataControllerRecords, RowsFollowDeletionsOneByOneWithNothingLocked) {
  struct TCase {
    const char* name;
    const char* steps;  // d<k>: delete record k, a: append, i<k>: insert at k, s / u: sort / unsort
  };
  const TCase cases[] = {
      {"first, last and middle ones", "d0 d8 d4 d4 d0"},
      {"appended between deletions", "d2 a d0 a a d9 d3"},
      {"inserted between deletions", "d5 i1 d0 i0 d7"},
      {"deleted after a sort and after it was undone", "s d2 d0 u d3 d1 s u d0"},
  };
  constexpr int kRecords = 10;
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.name);
    TLoggingController c;
    std::vector<int> stored = FillSpreadRecords(c, kRecords);  // the value of each record, in record order
    int next = kRecords;  // the value of the next record added
    bool sorted = false;
    std::istringstream steps(each.steps);
    for (std::string step; steps >> step;) {
      SCOPED_TRACE(step);
      const int k = step.size() > 1 ? std::stoi(step.substr(1)) : 0;
      switch (step[0]) {
        case 'd':
          c.DeleteRecord(k);
          stored.erase(stored.begin() + k);
          break;
        case 'a': {
          const int r = c.AppendRecord();
          c.SetValue(r, 0, next);
          stored.push_back(next++);
          break;
        }
        case 'i': {
          const int r = c.InsertRecord(k);
          c.SetValue(r, 0, next);
          stored.insert(stored.begin() + r, next++);
          break;
        }
        case 's': c.ChangeItemSortOrder(0, soAscending), sorted = true; break;
        case 'u': c.ClearSorting(false), sorted = false; break;
      }
      std::vector<int> expected = stored;
      if (sorted) std::sort(expected.begin(), expected.end());
      ASSERT_EQ(RowValues(c), expected);
    }
  }
}

// A view frees its columns one by one while it is being destroyed, before its data controller:
// the records go with the controller, so no column's leaving lays them out again in fresh
// memory (which took more memory than the records held, and most of the time of the free).
TEST(DataControllerMemory, ColumnsFreedWithTheOwnerTakeNoNewRecordMemory) {
  auto owner = MakeFreePtr<TComponent>(nullptr);
  TLoggingController c(owner.get());
  for (int i = 0; i < 4; ++i) c.AddTypedItem(kInt);
  constexpr int kRecords = 300000;
  c.BeginUpdate();
  c.SetRecordCount(kRecords);
  for (int r = 0; r < kRecords; ++r) c.SetValue(r, r % 4, r);
  c.EndUpdate();
  ASSERT_EQ(c.GetValue(kRecords - 1, 3).AsInteger(), kRecords - 1);
  TcxLargeBlockUsage held = cxLargeBlockUsage(true);
  owner->Destroying();
  for (int i = 3; i >= 0; --i) c.RemoveItem(c.ItemObject(i));
  EXPECT_EQ(c.GetItemCount(), 0);
  // Where large arrays come from the heap (no large-page mappings) only the road is checked.
  if (held.InUse != 0) {
    EXPECT_LE(cxLargeBlockUsage().Most, held.InUse) << "freeing the columns took new memory";
  }
}

namespace {

// Records of a text of 40 values, an integer of 7 and a float (every 13th Null), for positions
// and group sums: the floats mix magnitudes, so that their sum depends on the order they are
// added in.
void FillMixed(TLoggingController& c, int n) {
  c.AddTypedItem(kStr);
  c.AddTypedItem(kInt);
  c.AddTypedItem(TcxFloatValueType::Class());
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < n; ++r) {
    double f = (r % 3 == 0 ? 1e16 : r % 3 == 1 ? -1e16 : 1.0) * (1 + (r * 7919) % 11) + (r % 5) * 0.1;
    rows.push_back({Format("t%02d", {(r * 31) % 40}), (r * 17) % 7, r % 13 == 0 ? Null() : Variant(f)});
  }
  c.Fill(rows);
}

struct PositionCase {
  const char* name;
  TItemOrders groups, sort;
  int filterItem;
};

}  // namespace

// A record's position in the list after a sort by typed keys is found by its keys: the same as
// where the list holds it, -1 for a record filtered out, also while a value changed since.
TEST(DataControllerPositions, EveryRecordFoundWhereTheListHoldsIt) {
  const PositionCase cases[] = {
      {"grouped by the text", {{0, soAscending}}, {}, -1},
      {"grouped by the text descending and the integer", {{0, soDescending}, {1, soAscending}}, {}, -1},
      {"grouped, sorted by the float descending", {{0, soAscending}}, {{2, soDescending}}, -1},
      {"sorted by the float", {}, {{2, soAscending}}, -1},
      {"grouped and filtered", {{1, soAscending}}, {{0, soAscending}}, 1},
  };
  for (const PositionCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    TLoggingController c;
    FillMixed(c, 3000);
    ApplyGrouping(c, tc.groups, tc.sort, tc.filterItem);
    auto check = [&](const char* when) {
      std::vector<int> expected(std::size_t(c.GetRecordCount()), -1);
      for (int p = 0; p < c.FilteredRecordCount(); ++p) expected[std::size_t(c.FilteredRecordIndex(p))] = p;
      for (int r : {0, 1, 77, 2999, 1500, 13})
        EXPECT_EQ(c.FilteredRecordListIndexOf(r), expected[std::size_t(r)]) << when << ", record " << r;
      for (int r = 0; r < c.GetRecordCount(); ++r)
        ASSERT_EQ(c.FilteredRecordListIndexOf(r), expected[std::size_t(r)]) << when << ", record " << r;
    };
    check("after the sort");
    c.BeginUpdate();
    c.SetValue(77, 0, "a new text first of all");
    c.SetValue(1500, 2, -1e300);
    check("values changed, the list not yet sorted again");
    c.EndUpdate();
    check("sorted again");
  }
}

// A sort added to a grouping takes each group's records in the grouping's kept order and sorts
// them by the fields that follow: the list is the order of all the fields at once (ties by
// record), each record's position where the list holds it, and taking the sort away again gives
// the grouping's order back.
TEST(DataControllerSorting, ASortAddedToAGroupingOrdersTheRecordsOfEachGroup) {
  const PositionCase cases[] = {
      {"the text, then the float", {{0, soAscending}}, {{2, soAscending}}, -1},
      {"the text descending and the integer, then the float descending",
       {{0, soDescending}, {1, soAscending}}, {{2, soDescending}}, -1},
      {"the text, then the integer descending", {{0, soAscending}}, {{1, soDescending}}, -1},
      {"the integer, then the float and the text descending", {{1, soAscending}}, {{2, soAscending}, {0, soDescending}}, -1},
      {"the integer filtered, then the float", {{1, soAscending}}, {{2, soAscending}}, 1},
  };
  for (const PositionCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    TLoggingController c;
    FillMixed(c, 3000);
    ApplyGrouping(c, tc.groups, {}, tc.filterItem);
    auto check = [&](const TItemOrders& sort, const char* when) {
      std::vector<int> expected;
      for (int r = 0; r < c.GetRecordCount(); ++r)
        if (tc.filterItem == -1 || c.GetValue(r, tc.filterItem).AsDouble() > 0) expected.push_back(r);
      TItemOrders all = tc.groups;
      all.insert(all.end(), sort.begin(), sort.end());
      std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        for (auto [item, order] : all) {
          int v = CompareStoredValues(c.GetValue(a, item), c.GetValue(b, item));
          if (v != 0) return (order == soDescending ? -v : v) < 0;
        }
        return false;
      });
      std::vector<int> got;
      for (int p = 0; p < c.FilteredRecordCount(); ++p) got.push_back(c.FilteredRecordIndex(p));
      ASSERT_EQ(got, expected) << when;
      for (std::size_t p = 0; p < expected.size(); ++p)
        ASSERT_EQ(c.FilteredRecordListIndexOf(expected[p]), int(p)) << when << ", record " << expected[p];
    };
    check({}, "grouped");
    c.BeginUpdate();
    for (auto [item, order] : tc.sort) c.ChangeItemSortOrder(item, order);
    c.EndUpdate();
    check(tc.sort, "sorted within the groups");
    c.ClearSorting(true);
    check({}, "the sort taken away");
    c.BeginUpdate();
    for (auto [item, order] : tc.sort) c.ChangeItemSortOrder(item, order == soAscending ? soDescending : soAscending);
    c.EndUpdate();
    TItemOrders reversed;
    for (auto [item, order] : tc.sort) reversed.push_back({item, order == soAscending ? soDescending : soAscending});
    check(reversed, "sorted the other way");
  }
}

// The blocks kept for reuse go back to the system when the records go: those of a controller
// with records of its own (no data set to close) when it is freed.
TEST(DataControllerMemory, KeptBlocksGoWithTheRecordsOfAFreedController) {
  {
    TLoggingController c;
    c.AddTypedItem(kInt);
    c.Fill({{2}, {1}});
    c.ChangeItemSortOrder(0, soAscending);
    // A block an array let go while the controller lives is kept for the next one.
    cxFreeLarge(cxAllocateLarge(cxLargeBlockBytes), cxLargeBlockBytes);
    if (cxLargeBlockUsage().Kept == 0) GTEST_SKIP() << "large arrays come from the heap on this system";
  }
  EXPECT_EQ(cxLargeBlockUsage().Kept, 0u);
}

// A float column sorted alone takes one array of 8 bytes a record, its keys, at its first sort
// (no second one to scatter them into), beside one large page of the scatter's scratch, and the
// sorts after it (either direction, the sort cleared between) take no fresh memory at all.
TEST(DataControllerMemory, ANumberColumnSortedAloneTakesOneArrayOfKeysOnce) {
  TLoggingController c;
  c.AddTypedItem(TcxFloatValueType::Class());
  constexpr int kRecords = 140000;  // 8 bytes a record make a large block
  c.BeginUpdate();
  c.SetRecordCount(kRecords);
  for (int r = 0; r < kRecords; ++r) c.SetValue(r, 0, double((r * 7919) % kRecords) / 4);
  c.EndUpdate();
  TcxLargeBlockUsage before = cxLargeBlockUsage(true);
  if (before.InUse == 0) GTEST_SKIP() << "large arrays come from the heap on this system";
  auto sorts = [&c](std::initializer_list<TcxDataSortOrder> orders) {
    for (TcxDataSortOrder order : orders) {
      c.ChangeItemSortOrder(0, order);
      const double first = c.GetValue(c.RowInfoAt(0).RecordIndex, 0).AsDouble();
      EXPECT_EQ(first, order == soAscending ? 0.0 : double(kRecords - 1) / 4);
      c.ClearSorting(false);
    }
  };
  sorts({soAscending});
  const std::size_t keys = (std::size_t(kRecords) * 8 + cxLargePageBytes - 1) / cxLargePageBytes * cxLargePageBytes;
  TcxLargeBlockUsage held = cxLargeBlockUsage(true);
  EXPECT_LE(held.Most, before.InUse + keys + cxLargePageBytes) << "the first sort took more than the column's keys";
  sorts({soDescending, soAscending});
  EXPECT_LE(cxLargeBlockUsage().Most, held.InUse) << "a sort after the first took new memory";
}

// The first positions asked for after a grouping are found without a table of every record's
// position (4 bytes a record, built in full for one record).
TEST(DataControllerMemory, PositionsAfterAGroupingTakeNoTable) {
  TLoggingController c;
  c.AddTypedItem(kStr);
  c.AddTypedItem(kInt);
  constexpr int kRecords = 400000;
  c.BeginUpdate();
  c.SetRecordCount(kRecords);
  for (int r = 0; r < kRecords; ++r) {
    c.SetValue(r, 0, Format("g%d", {r % 50}));
    c.SetValue(r, 1, r);
  }
  c.EndUpdate();
  c.Groups()->ChangeItemGroupIndex(0, 0);
  TcxLargeBlockUsage held = cxLargeBlockUsage(true);
  if (held.InUse == 0) GTEST_SKIP() << "large arrays come from the heap on this system";
  for (int r : {5, 77, 1234, 399999}) {
    int p = c.FilteredRecordListIndexOf(r);
    ASSERT_NE(p, -1);
    EXPECT_EQ(c.FilteredRecordIndex(p), r);
  }
  EXPECT_LE(cxLargeBlockUsage().Most, held.InUse) << "a table of positions was built";
}

// Group sums computed outside the grouping's run (an item added after the grouping) add each
// group's records in the order the grouping's own sums add them, record order: the same sums to
// the last bit, whether the groups list their records in that order or not.
TEST(DataControllerSummary, GroupSumsAddedLaterEqualThoseOfTheGrouping) {
  const PositionCase cases[] = {
      {"grouped by the text", {{0, soAscending}}, {}, -1},
      {"grouped by the integer and the text", {{1, soAscending}, {0, soDescending}}, {}, -1},
      {"grouped, sorted by the float descending", {{0, soAscending}}, {{2, soDescending}}, -1},
      {"grouped and filtered", {{0, soAscending}}, {}, 1},
  };
  for (const PositionCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    // The sums in record order of each innermost group row, from the group's records (the
    // groups above merge their children's), each with its type: a float column's sum is a float.
    auto expectedSums = [](TLoggingController& c) {
      std::vector<std::pair<int, double>> sums;
      int levels = c.Groups()->GroupingLevelCount();
      for (int row = 0; row < c.RowCount(); ++row) {
        TcxRowInfo ri = c.RowInfoAt(row);
        if (ri.Level != levels - 1) continue;
        std::vector<int> records;
        c.Groups()->CollectGroupRecords(records, ri.GroupIndex);
        std::sort(records.begin(), records.end());
        double sum = 0;
        bool any = false;
        for (int r : records) {
          Variant v = c.GetValue(r, 2);
          if (v.IsNull()) continue;
          sum = any ? sum + v.AsDouble() : v.AsDouble();
          any = true;
        }
        sums.emplace_back(int(any ? varDouble : varNull), sum);
      }
      return sums;
    };
    // The sums of the group rows of every level, or of the innermost only.
    auto sums = [](TLoggingController& c, bool innermost) {
      std::vector<std::pair<int, double>> out;
      int levels = c.Groups()->GroupingLevelCount();
      for (int row = 0; row < c.RowCount(); ++row) {
        TcxRowInfo ri = c.RowInfoAt(row);
        if (ri.Level < levels && (!innermost || ri.Level == levels - 1)) {
          const Variant v = c.Summary()->GroupSummaryValueAt(row, ri.Level, 0);
          out.emplace_back(int(v.VarType()), v.IsNull() ? 0.0 : v.AsDouble());
        }
      }
      return out;
    };
    TLoggingController first, later;
    for (TLoggingController* c : {&first, &later}) FillMixed(*c, 3000);
    first.Summary()->DefaultGroupSummaryItems()->AddLinked(first.ItemObject(2), spGroup, "", skSum);
    ApplyGrouping(first, tc.groups, tc.sort, tc.filterItem);
    ApplyGrouping(later, tc.groups, tc.sort, tc.filterItem);
    later.Summary()->DefaultGroupSummaryItems()->AddLinked(later.ItemObject(2), spGroup, "", skSum);
    first.Groups()->FullExpand();
    later.Groups()->FullExpand();
    EXPECT_EQ(sums(later, false), sums(first, false));
    EXPECT_EQ(sums(later, true), expectedSums(later));
  }
}

// Grouped by an integer column, each record's group is noted in a table while the group sums
// read the records in storage order: of 16 bits while the groups are fewer than 65,535, of 32
// past that. Either way each group's sum holds its own records' values (1,000 groups of two
// records, the others of one, one of the Null).
TEST(DataControllerSummary, GroupSumsOfAGroupingByANumberHoldTheirOwnRecords) {
  for (int groups : {3000, 66000}) {
    SCOPED_TRACE(std::to_string(groups) + " groups");
    const int records = groups + 1000;
    TLoggingController c;
    c.AddTypedItem(kInt);
    c.AddTypedItem(kInt);
    c.BeginUpdate();
    c.SetRecordCount(records);
    // Keys descending in record order: the groups list their records in another order.
    auto key = [&](int r) { return r < 2000 ? groups - 1 - r / 2 : groups - 1001 - (r - 2000); };
    for (int r = 0; r < records; ++r) {
      c.SetValue(r, 0, r == records - 1 ? Null() : Variant(key(r)));
      c.SetValue(r, 1, 3 * r + 1);
    }
    c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(1), spGroup, "", skSum);
    c.Groups()->ChangeItemGroupIndex(0, 0);
    c.EndUpdate();
    ASSERT_EQ(c.RowCount(), groups);
    // Collapsed, row g shows the group of key g (Null first).
    for (int row : {0, 1, groups / 2, groups - 1001, groups - 1000, groups - 2, groups - 1}) {
      SCOPED_TRACE("row " + std::to_string(row));
      Int64 sum = 0;
      for (int r = 0; r < records; ++r)
        if (row == 0 ? r == records - 1 : r != records - 1 && key(r) == row) sum += 3 * r + 1;
      EXPECT_EQ(c.Summary()->GroupSummaryValueAt(row, 0, 0).AsInt64(), sum);
    }
  }
}

namespace {

// A controller over records (group key, unique id) shown plain, sorted, grouped, filtered or with
// every other row selected; the reference is a controller made anew from the records left.
enum TDeletionView { dvPlain, dvSorted, dvGrouped, dvFiltered, dvSelected };

void SetUpDeletionView(TLoggingController& c, TDeletionView view, const std::vector<std::pair<int, int>>& records) {
  c.AddTypedItem(kInt);  // group key: a few distinct values
  c.AddTypedItem(kInt);  // id: one per record
  c.SetOptions(c.GetOptions() + dcoGroupsAlwaysExpanded);
  c.SetMultiSelect(true);
  c.BeginUpdate();
  c.SetRecordCount(int(records.size()));
  for (std::size_t r = 0; r < records.size(); ++r) {
    c.SetValue(int(r), 0, records[r].first);
    c.SetValue(int(r), 1, records[r].second);
  }
  if (view == dvSorted) c.ChangeItemSortOrder(0, soDescending);
  if (view == dvGrouped) {
    c.Groups()->ChangeItemGroupIndex(0, 0);
    c.ChangeItemSortOrder(1, soDescending);
  }
  if (view == dvFiltered) {
    c.Filter()->AddItem(nullptr, c.ItemObject(0), foNotEqual, 2, "2");
    c.Filter()->SetActive(true);
  }
  c.EndUpdate();
}

// Each row as its level, its group key and the id of its record (a group row: -1).
std::vector<std::string> DeletionViewRows(TLoggingController& c) {
  std::vector<std::string> rows;
  for (int p = 0; p < c.RowCount(); ++p) {
    const TcxRowInfo info = c.RowInfoAt(p);
    const bool data = info.Level >= c.Groups()->GroupingLevelCount();
    rows.push_back(std::to_string(info.Level) + ":" + c.GetValue(info.RecordIndex, 0).AsString().c_str() + ":" +
                   (data ? std::to_string(c.GetValue(info.RecordIndex, 1).AsInteger()) : std::string("-")));
  }
  return rows;
}

int IdOfRecord(TLoggingController& c, int record) { return record < 0 ? -1 : c.GetValue(record, 1).AsInteger(); }

}  // namespace

// Records deleted one by one with nothing locked, read after each deletion in each kind of view:
// the rows, the groups, the filter, the focused record (kept while it is there) and the selected
// records are those of a controller made anew from the records left, whatever the deletions left
// waiting before the read.
TEST(DataControllerRecords, ViewsReadAfterEachDeletionMatchTheRecordsLeft) {
  const std::pair<TDeletionView, const char*> views[] = {
      {dvPlain, "plain"}, {dvSorted, "sorted"}, {dvGrouped, "grouped"}, {dvFiltered, "filtered"}, {dvSelected, "selected"}};
  constexpr int kRecords = 40;
  for (const auto& [view, name] : views) {
    for (int readEvery : {1, 3, 17}) {
      SCOPED_TRACE(std::string(name) + ", read after every " + std::to_string(readEvery));
      std::mt19937 rng{unsigned(view * 10 + readEvery)};
      std::vector<std::pair<int, int>> records;
      for (int r = 0; r < kRecords; ++r) records.push_back({int(rng() % 4), r});
      TLoggingController c;
      SetUpDeletionView(c, view, records);
      std::set<int> selected;  // ids
      if (view == dvSelected || view == dvGrouped)
        for (int p = 0; p < c.RowCount(); p += 2) {
          const TcxRowInfo info = c.RowInfoAt(p);
          if (info.Level < c.Groups()->GroupingLevelCount()) continue;
          c.ChangeRowSelection(p, true);
          selected.insert(IdOfRecord(c, info.RecordIndex));
        }
      c.ChangeFocusedRowIndex(c.RowCount() / 2);
      int focusedId = IdOfRecord(c, c.FocusedRecordIndex());
      for (int step = 0; !records.empty(); ++step) {
        const int at = int(rng() % records.size());
        const int id = records[std::size_t(at)].second;
        c.DeleteRecord(at);
        records.erase(records.begin() + at);
        selected.erase(id);
        if (id == focusedId) focusedId = -2;  // the focus goes where the controller puts it
        if (step % readEvery != 0 && !records.empty()) continue;
        SCOPED_TRACE("after deleting id " + std::to_string(id));
        TLoggingController reference;
        SetUpDeletionView(reference, view, records);
        ASSERT_EQ(DeletionViewRows(c), DeletionViewRows(reference));
        if (focusedId != -2) {
          ASSERT_EQ(IdOfRecord(c, c.FocusedRecordIndex()), focusedId);
        } else {
          focusedId = IdOfRecord(c, c.FocusedRecordIndex());
        }
        std::set<int> selectedNow;
        for (int i = 0; i < c.CountSelectedRows(); ++i) {
          const int row = c.GetSelectedRowIndex(i);
          ASSERT_GE(row, 0);
          ASSERT_LT(row, c.RowCount());
          ASSERT_TRUE(c.IsRowSelected(row));
          selectedNow.insert(IdOfRecord(c, c.RowInfoAt(row).RecordIndex));
        }
        ASSERT_EQ(selectedNow, selected);
      }
    }
  }
}

// Records deleted one by one with nothing read between them, in each kind of view: each deletion
// runs the pipeline at most once, inside it, and tells the owner of the deletion there (kind 3),
// leaving nothing for a read after it.
TEST(DataControllerRecords, EachDeletionIsAppliedAndToldInsideIt) {
  constexpr int kRecords = 200;
  std::vector<std::pair<int, int>> records;
  for (int r = 0; r < kRecords; ++r) records.push_back({r % 7, r});
  for (TDeletionView view : {dvPlain, dvSorted, dvGrouped, dvFiltered, dvSelected}) {
    SCOPED_TRACE(int(view));
    TLoggingController c;
    SetUpDeletionView(c, view, records);
    if (view == dvSelected) c.SelectAll();
    c.ChangeFocusedRowIndex(3);
    for (int i = 0; i < kRecords / 2; ++i) {
      c.Log.clear();
      const std::size_t before = c.PipelineRunCount();
      c.DeleteRecord(kRecords / 2 - 1 - i);
      ASSERT_LE(c.PipelineRunCount(), before + 1);
      ASSERT_EQ(std::count(c.Log.begin(), c.Log.end(), String("Data(3,-1,-1)")), 1) << "deletion " << i;
      ASSERT_EQ(c.Info()->LockCount(), 0);
    }
    c.Log.clear();
    const std::size_t before = c.PipelineRunCount();
    EXPECT_EQ(c.GetRecordCount(), kRecords / 2);
    TLoggingController reference;
    SetUpDeletionView(reference, view, std::vector<std::pair<int, int>>(records.begin() + kRecords / 2, records.end()));
    EXPECT_EQ(DeletionViewRows(c), DeletionViewRows(reference));
    EXPECT_EQ(c.PipelineRunCount(), before) << "nothing left for a read or a message";
    EXPECT_TRUE(c.Log.empty());
  }
}

namespace {

// The ids of the records whose rows are selected.
std::set<int> SelectedIds(TLoggingController& c) {
  std::set<int> ids;
  for (int i = 0; i < c.CountSelectedRows(); ++i) {
    const int row = c.GetSelectedRowIndex(i);
    if (row < 0 || row >= c.RowCount()) {
      ADD_FAILURE() << "selected row " << row << " of " << c.RowCount();
      continue;
    }
    ids.insert(IdOfRecord(c, c.RowInfoAt(row).RecordIndex));
  }
  return ids;
}

}  // namespace

// Selected records deleted one by one with nothing read between them: the selection is told as
// changed at each deletion that took a selected record, and not at one that took none; the rows
// still selected are those of the records left.
TEST(DataControllerRecords, DeletionsOfSelectedRecordsAreToldAtEach) {
  constexpr int kRecords = 60;
  std::vector<std::pair<int, int>> records;
  for (int r = 0; r < kRecords; ++r) records.push_back({r % 5, r});
  for (TDeletionView view : {dvPlain, dvSorted, dvGrouped}) {
    for (bool selectedOnes : {true, false}) {
      SCOPED_TRACE(std::to_string(int(view)) + (selectedOnes ? " deleting selected records" : " deleting others"));
      TLoggingController c;
      SetUpDeletionView(c, view, records);
      std::set<int> selected;
      for (int p = 0; p < c.RowCount(); ++p) {
        const TcxRowInfo info = c.RowInfoAt(p);
        if (info.Level < c.Groups()->GroupingLevelCount() || IdOfRecord(c, info.RecordIndex) % 2 != 0) continue;
        c.ChangeRowSelection(p, true);
        selected.insert(IdOfRecord(c, info.RecordIndex));
      }
      c.Log.clear();
      std::vector<int> ids;  // by record index
      for (const auto& r : records) ids.push_back(r.second);
      for (int k = 0; k < 12; ++k) {
        // Every fifth record whose id has the parity asked for, from the back and the front.
        const int wanted = selectedOnes ? 0 : 1;
        int at = -1;
        for (int i = 0; i < int(ids.size()); ++i)
          if (ids[std::size_t(i)] % 2 == wanted && ids[std::size_t(i)] % 5 == k % 5) {
            at = i;
            if (k % 2 == 0) break;
          }
        ASSERT_NE(at, -1);
        selected.erase(ids[std::size_t(at)]);
        ids.erase(ids.begin() + at);
        c.Log.clear();
        c.DeleteRecord(at);
        EXPECT_EQ(std::count_if(c.Log.begin(), c.Log.end(), [](const String& s) { return s.rfind("Selection(", 0) == 0; }),
                  selectedOnes ? 1 : 0);
      }
      EXPECT_EQ(SelectedIds(c), selected);
    }
  }
}

// Selection and records changed in any order, read at any moment: the selected rows are those
// of the records selected and still there (deleted ones, and ones cut off by a smaller record
// count, leave the selection; inserted records move the others), checked against a list of the
// records after every read.
TEST(DataControllerRecords, SelectionFollowsItsRecordsThroughDeletionsInsertionsAndCounts) {
  // 20 records (ids 0-19), every one selected, record 3 deleted in an update.
  auto selectAllAndDeleteOne = [](TLoggingController& c) {
    std::vector<std::pair<int, int>> records;
    for (int r = 0; r < 20; ++r) records.push_back({r % 3, r});
    SetUpDeletionView(c, dvPlain, records);
    c.SelectAll();
    c.BeginUpdate();
    c.DeleteRecord(3);
  };
  {
    // In one update: a deletion, the count cut, a record appended, then a deletion before it;
    // the record appended takes the place of the first one cut off and stays unselected.
    TLoggingController c;
    selectAllAndDeleteOne(c);
    // Read first after a deletion, an entry is that of the record it held then: the entry of
    // record 3 is gone and the later ones moved down (the rows are not laid out again yet).
    EXPECT_EQ(c.Info()->Selection()->Entries(5).RowIndex, 6);
    EXPECT_EQ(c.Info()->Selection()->Entries(5).RecordIndex, 5);
    c.DeleteRecord(5);
    const TcxDataSelection* selection = c.Info()->Selection();
    EXPECT_EQ(selection->Entries(5).RowIndex, 7);
    EXPECT_FALSE(c.IsRowSelected(3));
    EXPECT_TRUE(c.IsRowSelected(4));
    c.SetRecordCount(9);
    c.SetValue(c.AppendRecord(), 1, 100);
    c.DeleteRecord(0);
    c.EndUpdate();
    EXPECT_EQ(SelectedIds(c), (std::set<int>{1, 2, 4, 5, 7, 8, 9, 10}));
  }
  {
    // The count cut while a deletion waits in the selection, nothing read between: the entries
    // cut off go when it is applied, and the record appended in the place of the first of them
    // stays unselected.
    TLoggingController c;
    selectAllAndDeleteOne(c);
    c.SetRecordCount(9);
    c.SetValue(c.AppendRecord(), 1, 100);
    c.EndUpdate();
    EXPECT_EQ(SelectedIds(c), (std::set<int>{0, 1, 2, 4, 5, 6, 7, 8, 9}));
  }
  for (unsigned seed = 1; seed <= 20; ++seed) {
    for (TDeletionView view : {dvPlain, dvSorted}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", view " + std::to_string(int(view)));
      std::mt19937 rng{seed};
      std::vector<std::pair<int, int>> records;
      for (int r = 0; r < 80; ++r) records.push_back({int(rng() % 6), r});
      TLoggingController c;
      SetUpDeletionView(c, view, records);
      std::vector<int> ids;  // the model: the id of each record, by record index
      for (const auto& r : records) ids.push_back(r.second);
      std::set<int> selected;
      int nextId = 1000;
      // Deletes, cuts, appends or inserts records, as `what` (0-71) says, in the controller and
      // the model.
      auto change = [&](unsigned what) {
        const int n = int(ids.size());
        if (what < 45 && n > 0) {
          const int at = int(rng() % unsigned(n));
          selected.erase(ids[std::size_t(at)]);
          ids.erase(ids.begin() + at);
          c.DeleteRecord(at);
        } else if (what < 55 && n > 4) {
          const int count = n - 1 - int(rng() % 4u);
          for (int i = count; i < n; ++i) selected.erase(ids[std::size_t(i)]);
          ids.resize(std::size_t(count));
          c.SetRecordCount(count);
        } else if (what < 65) {
          const int r = c.AppendRecord();
          ASSERT_EQ(r, n);
          c.SetValue(r, 0, int(rng() % 6));
          c.SetValue(r, 1, nextId);
          ids.push_back(nextId++);
        } else if (n > 0) {
          const int at = int(rng() % unsigned(n));
          const int r = c.InsertRecord(at);
          ASSERT_EQ(r, at);
          c.SetValue(r, 0, int(rng() % 6));
          c.SetValue(r, 1, nextId);
          ids.insert(ids.begin() + at, nextId++);
        }
      };
      for (int step = 0; step < 300; ++step) {
        const unsigned what = rng() % 100;
        if (what < 72) {
          change(what);
        } else if (what < 80) {
          // Several changes in one update: nothing runs before its end.
          c.BeginUpdate();
          for (int k = 2 + int(rng() % 8u); k > 0; --k) change(rng() % 72);
          c.EndUpdate();
        } else if (what < 90 && c.RowCount() > 0) {
          const int row = int(rng() % unsigned(c.RowCount()));
          const int id = IdOfRecord(c, c.RowInfoAt(row).RecordIndex);
          const bool select = rng() % 3 != 0;
          c.ChangeRowSelection(row, select);
          if (select)
            selected.insert(id);
          else
            selected.erase(id);
        } else {
          ASSERT_EQ(c.GetRecordCount(), int(ids.size()));
          for (int r = 0; r < int(ids.size()); ++r) ASSERT_EQ(IdOfRecord(c, r), ids[std::size_t(r)]);
          ASSERT_EQ(SelectedIds(c), selected) << "step " << step;
        }
      }
      ASSERT_EQ(SelectedIds(c), selected);
    }
  }
}

namespace {

// Groups of one level, expanded, their records side by side, `sizes` records each.
void BuildGroupsOfSizes(TcxDataGroups& groups, const std::vector<int>& sizes) {
  groups.Clear();
  groups.AddField(nullptr);
  int pos = 0;
  for (int size : sizes) {
    TcxDataGroupInfo& g = groups.AddGroup();
    g.Expanded = true;
    g.FirstPos = g.BeginIndex = pos;
    g.LastPos = g.EndIndex = pos + size - 1;
    pos += size;
  }
  groups.FinishBuild();
}

}  // namespace

// Deletions in place (each group keeping a record) leave the positions of the groups after the
// holder to be lowered later: every read, those that leave the shifts pending first (rows, the
// holder search, a group's positions) and then a group read whole, gives what groups built
// without the deleted records give. Built again over pending shifts, the groups carry none.
TEST(DataGroups, DeletionsInPlaceReadAsGroupsBuiltWithoutThem) {
  struct TCase {
    const char* name;
    std::vector<int> sizes;
    std::vector<int> deleted;  // positions, one after another
    bool builtAgainBetween;    // the groups built anew after the first deletion, then it again
  } cases[] = {
      {"first group", {3, 2, 4, 2}, {0}, false},
      {"last group", {3, 2, 4, 2}, {10}, false},
      {"groups in turn", {3, 2, 4, 2, 3}, {6, 0, 3, 1, 8}, false},
      {"one group twice", {2, 4, 3}, {3, 2}, false},
      {"built anew between", {3, 2, 4}, {1}, true},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.name);
    TcxDataGroups groups, anew;
    std::vector<int> sizes = t.sizes;
    BuildGroupsOfSizes(groups, sizes);
    auto remove = [&](int pos) {
      groups.RemoveRecordPos(pos, true, true, groups.LastLevelGroupOfRecordPos(pos));
      int g = 0;
      for (int before = 0; before + sizes[std::size_t(g)] <= pos; before += sizes[std::size_t(g++)]) {
      }
      --sizes[std::size_t(g)];
    };
    for (int pos : t.deleted) remove(pos);
    if (t.builtAgainBetween) {
      sizes = t.sizes;
      BuildGroupsOfSizes(groups, sizes);
      for (int pos : t.deleted) remove(pos);
    }
    BuildGroupsOfSizes(anew, sizes);
    ASSERT_EQ(groups.Count(), anew.Count());
    ASSERT_EQ(groups.RowCount(), anew.RowCount());
    for (int r = 0; r < anew.RowCount(); ++r) {
      const TcxRowInfo got = groups.RowInfo(r), want = anew.RowInfo(r);
      EXPECT_EQ(got.RecordIndex, want.RecordIndex) << "row " << r;
      EXPECT_EQ(got.GroupIndex, want.GroupIndex) << "row " << r;
      EXPECT_EQ(got.Level, want.Level) << "row " << r;
    }
    const int records = anew.LastRecordPos(anew.Count() - 1) + 1;
    for (int p = 0; p <= records; ++p)
      EXPECT_EQ(groups.LastLevelGroupOfRecordPos(p), anew.LastLevelGroupOfRecordPos(p)) << "position " << p;
    for (int g = 0; g < anew.Count(); ++g) {
      EXPECT_EQ(groups.FirstRecordPos(g), anew.FirstRecordPos(g)) << "group " << g;
      EXPECT_EQ(groups.LastRecordPos(g), anew.LastRecordPos(g)) << "group " << g;
      EXPECT_EQ(groups.ChildRecordPos(g, 0), anew.ChildRecordPos(g, 0)) << "group " << g;
    }
    for (int g = 0; g < anew.Count(); ++g) {
      const TcxDataGroupInfo &got = groups.Items(g), &want = anew.Items(g);
      EXPECT_EQ(std::vector<int>({got.FirstPos, got.LastPos, got.BeginIndex, got.EndIndex}),
                std::vector<int>({want.FirstPos, want.LastPos, want.BeginIndex, want.EndIndex}))
          << "group " << g;
    }
  }
}

