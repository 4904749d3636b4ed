// Each change of an unbound or bound controller is applied inside its call: the rows, the focus,
// the selection, the expansion and the summaries read right after a deletion, insertion, append or
// edit are what the change made, whether or not anything was read between the changes, and the
// handlers the change runs (filter, comparison, summary, the owner's) run inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DBDataFixture.h"
#include "DataControllerFixture.h"
#include "data/cxCustomDataInternal.h"
#include "rtl/Classes.h"
#include "rtl/Variants.h"

using namespace korvan;
using namespace dc_fixture;

namespace {

constexpr int kK = 0, kId = 1, kV = 2;  // items: a grouping key, an id, a value

// Records with the given (K, id, V) values.
void FillKIdV(TLoggingController& c, const std::vector<std::array<int, 3>>& records) {
  c.AddTypedItem(TcxIntegerValueType::Class());
  c.AddTypedItem(TcxIntegerValueType::Class());
  c.AddTypedItem(TcxIntegerValueType::Class());
  c.BeginUpdate();
  c.SetRecordCount(int(records.size()));
  for (std::size_t r = 0; r < records.size(); ++r)
    for (int i = 0; i < 3; ++i) c.SetValue(int(r), i, records[r][std::size_t(i)]);
  c.EndUpdate();
}

int IdOf(TLoggingController& c, int record) { return record < 0 ? -1 : c.GetValue(record, kId).AsInteger(); }

// A new record at `at` with its values, as a caller does it: the insertion, then each value.
void InsertKIdV(TLoggingController& c, int at, int k, int id, int v) {
  const int r = c.InsertRecord(at);
  c.SetValue(r, kK, k);
  c.SetValue(r, kId, id);
  c.SetValue(r, kV, v);
}

// What the controller shows: each row (level, K of a group row or id of a data row, expanded),
// the focused record's id, the selected records' ids, and what the owner was told of data.
struct TShown {
  std::vector<std::string> Rows;
  int FocusedId = -1;
  std::set<std::string> Selected;
  std::vector<String> Told;
  bool operator==(const TShown& o) const {
    return Rows == o.Rows && FocusedId == o.FocusedId && Selected == o.Selected && Told == o.Told;
  }
};

std::string RowText(TLoggingController& c, int row) {
  const TcxRowInfo ri = c.RowInfoAt(row);
  const int levels = c.Groups()->GroupingLevelCount();
  if (ri.Level < levels)
    return "g" + std::to_string(ri.Level) + ":" + std::string(c.GetValue(ri.RecordIndex, c.Groups()->ItemIndexOfLevel(ri.Level)).AsString()) +
           (ri.Expanded ? "+" : "-");
  return std::to_string(IdOf(c, ri.RecordIndex));
}

TShown Shown(TLoggingController& c) {
  TShown s;
  for (int r = 0; r < c.RowCount(); ++r) s.Rows.push_back(RowText(c, r));
  s.FocusedId = IdOf(c, c.FocusedRecordIndex());
  for (int i = 0; i < c.CountSelectedRows(); ++i) s.Selected.insert(RowText(c, c.GetSelectedRowIndex(i)));
  for (const String& l : c.Log)
    if (l.rfind("Data(", 0) == 0) s.Told.push_back(l);
  return s;
}

std::ostream& operator<<(std::ostream& o, const TShown& s) {
  o << "rows";
  for (const auto& r : s.Rows) o << " " << r;
  o << "; focused " << s.FocusedId << "; selected";
  for (const auto& r : s.Selected) o << " " << r;
  o << "; told";
  for (const auto& t : s.Told) o << " " << std::string(t);
  return o;
}

// Every public read a view makes between two changes.
void ReadEverything(TLoggingController& c) {
  for (int r = 0; r < c.RowCount(); ++r) c.RowInfoAt(r);
  c.FocusedRecordIndex();
  c.FocusedRowIndex();
  c.CountSelectedRows();
  for (int i = 0; i < c.Summary()->FooterSummaryItems()->Count(); ++i) c.Summary()->FooterSummaryValueAt(i);
}

struct TChangeCase {
  const char* Name;
  std::function<void(TLoggingController&)> SetUp;    // records, view and focus; messages run after
  std::vector<std::function<void(TLoggingController&)>> Changes;  // each followed by a read, or not
  std::function<void(TLoggingController&)> Expect;   // what the changes must leave, checked after
};

std::vector<std::array<int, 3>> Records(int n, const std::function<std::array<int, 3>(int)>& make) {
  std::vector<std::array<int, 3>> out;
  for (int r = 0; r < n; ++r) out.push_back(make(r));
  return out;
}

int RowOfId(TLoggingController& c, int id) {
  for (int r = 0; r < c.RowCount(); ++r) {
    const TcxRowInfo ri = c.RowInfoAt(r);
    if (ri.Level >= c.Groups()->GroupingLevelCount() && IdOf(c, ri.RecordIndex) == id) return r;
  }
  return -1;
}

int GroupRowOfK(TLoggingController& c, int k) {
  for (int r = 0; r < c.RowCount(); ++r) {
    const TcxRowInfo ri = c.RowInfoAt(r);
    if (ri.Level == 0 && c.Groups()->GroupingLevelCount() > 0 && c.GetValue(ri.RecordIndex, kK).AsInteger() == k) return r;
  }
  return -1;
}

std::vector<TChangeCase> ChangeCases() {
  return {
      {"filtered: a deletion, then an insertion before the focused record",
       [](TLoggingController& c) {
         FillKIdV(c, Records(10, [](int r) { return std::array<int, 3>{r % 3, 100 + r, r}; }));
         c.Filter()->AddItem(nullptr, c.ItemObject(kK), foNotEqual, 2, "2");
         c.Filter()->SetActive(true);
         c.ChangeFocusedRecordIndex(6);
       },
       {[](TLoggingController& c) { c.DeleteRecord(1); }, [](TLoggingController& c) { InsertKIdV(c, 3, 0, 200, 0); }},
       [](TLoggingController& c) { EXPECT_EQ(IdOf(c, c.FocusedRecordIndex()), 106); }},
      {"filtered by value: three deletions, an insertion in the middle",
       [](TLoggingController& c) {
         FillKIdV(c, Records(11, [](int r) { return std::array<int, 3>{r % 2, r * 10, r * 10}; }));
         c.Filter()->AddItem(nullptr, c.ItemObject(kV), foGreaterEqual, 20, "20");
         c.Filter()->SetActive(true);
         c.ChangeFocusedRecordIndex(7);
       },
       {[](TLoggingController& c) { c.DeleteRecord(9); }, [](TLoggingController& c) { c.DeleteRecord(2); },
        [](TLoggingController& c) { c.DeleteRecord(0); }, [](TLoggingController& c) { InsertKIdV(c, 4, 1, 500, 500); }},
       [](TLoggingController& c) { EXPECT_EQ(IdOf(c, c.FocusedRecordIndex()), 70); }},
      {"grouped with two records selected: a deletion, an insertion at 0",
       [](TLoggingController& c) {
         FillKIdV(c, Records(11, [](int r) { return std::array<int, 3>{r % 3, r * 10, r}; }));
         c.SetMultiSelect(true);
         c.SetOptions(c.GetOptions() + dcoGroupsAlwaysExpanded);
         c.Groups()->ChangeItemGroupIndex(kK, 0);
         c.ChangeRowSelection(RowOfId(c, 90), true);
         c.ChangeRowSelection(RowOfId(c, 100), true);
       },
       {[](TLoggingController& c) { c.DeleteRecord(4); }, [](TLoggingController& c) { InsertKIdV(c, 0, 2, 300, 0); }},
       [](TLoggingController& c) {
         std::set<int> ids;
         for (int i = 0; i < c.CountSelectedRows(); ++i) ids.insert(IdOf(c, c.RowInfoAt(c.GetSelectedRowIndex(i)).RecordIndex));
         EXPECT_EQ(ids, (std::set<int>{90, 100}));
       }},
      {"grouped with a group collapsed: a deletion, an insertion into another group",
       [](TLoggingController& c) {
         FillKIdV(c, Records(30, [](int r) { return std::array<int, 3>{r % 5, r, r}; }));
         c.SetOptions(c.GetOptions() + dcoSaveExpanding);
         c.Groups()->ChangeItemGroupIndex(kK, 0);
         c.Groups()->FullExpand();
         c.Groups()->ChangeRowExpanding(GroupRowOfK(c, 1), false, false);
       },
       {[](TLoggingController& c) { c.DeleteRecord(15); }, [](TLoggingController& c) { InsertKIdV(c, 8, 0, 300, 0); }},
       [](TLoggingController& c) {
         EXPECT_TRUE(c.RowInfoAt(GroupRowOfK(c, 0)).Expanded);
         EXPECT_FALSE(c.RowInfoAt(GroupRowOfK(c, 1)).Expanded);
       }},
      {"grouped with a group collapsed: a deletion, then edits of the grouping key",
       [](TLoggingController& c) {
         FillKIdV(c, Records(30, [](int r) { return std::array<int, 3>{r % 5, r, r}; }));
         c.SetOptions(c.GetOptions() + dcoSaveExpanding);
         c.Groups()->ChangeItemGroupIndex(kK, 0);
         c.Groups()->FullExpand();
         c.Groups()->ChangeRowExpanding(GroupRowOfK(c, 2), false, false);
       },
       {[](TLoggingController& c) { c.DeleteRecord(0); }, [](TLoggingController& c) { c.SetValue(3, kK, 2); },
        [](TLoggingController& c) { c.SetValue(5, kK, 0); }, [](TLoggingController& c) { c.SetValue(1, kK, 4); }},
       [](TLoggingController& c) { EXPECT_FALSE(c.RowInfoAt(GroupRowOfK(c, 2)).Expanded); }},
      {"filtered, grouped on two levels: the focused record's group deleted one by one",
       [](TLoggingController& c) {
         FillKIdV(c, Records(24, [](int r) { return std::array<int, 3>{r % 3, r * 10, (r / 3) % 2}; }));
         c.SetOptions(c.GetOptions() + dcoGroupsAlwaysExpanded);
         c.Filter()->AddItem(nullptr, c.ItemObject(kId), foNotEqual, 50, "50");
         c.Filter()->SetActive(true);
         c.Groups()->ChangeItemGroupIndex(kK, 0);
         c.Groups()->ChangeItemGroupIndex(kV, 1);
         c.ChangeFocusedRecordIndex(10);
       },
       // The records of K = 1, V = 1 (ids 40, 100, 160, 220), the focused one (100) among them.
       {[](TLoggingController& c) { c.DeleteRecord(4); }, [](TLoggingController& c) { c.DeleteRecord(9); },
        [](TLoggingController& c) { c.DeleteRecord(14); }, [](TLoggingController& c) { c.DeleteRecord(19); }},
       [](TLoggingController& c) { EXPECT_NE(c.FocusedRecordIndex(), -1); }},
      {"sorted and selected: deletions, an append, an edit",
       [](TLoggingController& c) {
         FillKIdV(c, Records(12, [](int r) { return std::array<int, 3>{r % 4, r, (r * 7) % 12}; }));
         c.SetMultiSelect(true);
         c.ChangeItemSortOrder(kV, soDescending);
         c.ChangeRowSelection(RowOfId(c, 3), true);
         c.ChangeRowSelection(RowOfId(c, 8), true);
         c.ChangeFocusedRecordIndex(8);
       },
       {[](TLoggingController& c) { c.DeleteRecord(2); }, [](TLoggingController& c) { c.SetValue(c.AppendRecord(), kId, 50); },
        [](TLoggingController& c) { c.DeleteRecord(0); }, [](TLoggingController& c) { c.SetValue(5, kV, 100); }},
       [](TLoggingController& c) { EXPECT_EQ(IdOf(c, c.FocusedRecordIndex()), 8); }},
  };
}

// Two summary values are the same: the same type and the same value (a double's every bit).
bool SameTypedValue(const Variant& a, const Variant& b) {
  if (a.VarType() != b.VarType()) return false;
  if (a.IsNull() || a.IsEmpty()) return true;
  if (a.VarType() == varDouble || a.VarType() == varDate) {
    const double x = a.AsDouble(), y = b.AsDouble();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a.AsInt64() == b.AsInt64();
}

std::string TypedText(const Variant& v) {
  return std::to_string(int(v.VarType())) + ":" + std::string(VarToStr(v));
}

}  // namespace

// Changes made one after another with nothing read between them leave the controller as the same
// changes with every read between them do: the rows, the groups' expansion, the focused and the
// selected records, and what the owner was told of data, each change as it was made (a deletion
// of kind 3, then an insertion of kind 2 or a value of kind 0: never everything, kind 4).
TEST(ChangesAppliedAtOnce, ChangesWithNothingReadBetweenThemShowWhatTheSameWithReadsShow) {
  for (const TChangeCase& k : ChangeCases()) {
    SCOPED_TRACE(k.Name);
    TShown shown[2];
    for (bool read : {false, true}) {
      TLoggingController c;
      k.SetUp(c);
      ReleaseHeldObjects();
      c.Log.clear();
      for (const auto& change : k.Changes) {
        change(c);
        if (read) ReadEverything(c);
      }
      shown[read] = Shown(c);
      for (const String& told : shown[read].Told) EXPECT_NE(told.rfind("Data(4,", 0), 0u) << told;
      k.Expect(c);
    }
    EXPECT_EQ(shown[false], shown[true]);
  }
}

// The owner hears each change as it is made: a deletion as kind 3, then an append or insertion
// as kind 2 and an edit as kind 0 of its item and record, with nothing read between them.
TEST(ChangesAppliedAtOnce, TheOwnerIsToldEachChangeAsItIsMade) {
  struct {
    const char* name;
    std::function<void(TLoggingController&)> after;
    std::vector<String> told;
  } cases[] = {
      {"append", [](TLoggingController& c) { c.AppendRecord(); }, {"Data(3,-1,-1)", "Data(2,-1,-1)"}},
      {"insert", [](TLoggingController& c) { c.InsertRecord(2); }, {"Data(3,-1,-1)", "Data(2,-1,-1)"}},
      {"edit", [](TLoggingController& c) { c.SetValue(4, kV, 99); }, {"Data(3,-1,-1)", "Data(0,2,4)"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TLoggingController c;
    FillKIdV(c, Records(10, [](int r) { return std::array<int, 3>{r % 3, r, r}; }));
    c.ChangeItemSortOrder(kV, soDescending);
    c.Log.clear();
    c.DeleteRecord(1);
    k.after(c);
    std::vector<String> told;
    for (const String& l : c.Log)
      if (l.rfind("Data(", 0) == 0) told.push_back(l);
    EXPECT_EQ(told, k.told);
  }
}

// The footer read right after each deletion is that of the records left, whatever the kind: a
// total, the smallest and largest value (the record that held it among those deleted), a count,
// an average; a record the filter hides changes none of them.
TEST(ChangesAppliedAtOnce, FooterReadRightAfterEachDeletionIsThatOfTheRecordsLeft) {
  TLoggingController c;
  // V = 1 .. 10 at records 0 .. 9; K = record % 3.
  FillKIdV(c, Records(10, [](int r) { return std::array<int, 3>{r % 3, r, r + 1}; }));
  const TcxSummaryKind kinds[] = {skSum, skMin, skMax, skCount, skAverage};
  for (TcxSummaryKind k : kinds) c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(kV), spFooter, "", k);
  std::vector<int> left{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};  // V of the records shown, by record
  auto expectFooter = [&](const char* after) {
    SCOPED_TRACE(after);
    int sum = 0;
    for (int v : left) sum += v;
    // Integers of the integer column, the average a float: each value with its type.
    const Variant expected[] = {Variant(sum), Variant(*std::min_element(left.begin(), left.end())),
                                Variant(*std::max_element(left.begin(), left.end())), Variant(int(left.size())),
                                Variant(double(sum) / double(left.size()))};
    for (int i = 0; i < int(std::size(expected)); ++i) {
      const Variant got = c.Summary()->FooterSummaryValueAt(i);
      EXPECT_TRUE(SameTypedValue(got, expected[i])) << "item " << i << ": " << TypedText(got) << " against "
                                                    << TypedText(expected[i]);
    }
  };
  expectFooter("none deleted");
  c.DeleteRecord(0);  // the smallest, V = 1
  left.erase(left.begin());
  expectFooter("the smallest deleted");
  c.DeleteRecord(8);  // the largest, V = 10
  left.pop_back();
  expectFooter("the largest deleted");
  c.DeleteRecord(3);  // V = 5
  left.erase(left.begin() + 3);
  expectFooter("one in the middle deleted");
  // Hidden by a filter: K <> 0 keeps records whose K is 1 or 2 (V 2, 3, 6, 8, 9 of those left).
  c.Filter()->AddItem(nullptr, c.ItemObject(kK), foNotEqual, 0, "0");
  c.Filter()->SetActive(true);
  left.clear();
  for (int r = 0; r < c.GetRecordCount(); ++r)
    if (c.GetValue(r, kK).AsInteger() != 0) left.push_back(c.GetValue(r, kV).AsInteger());
  expectFooter("filtered");
  // The smallest shown leaves twice: the next is found among the records shown, not among the
  // hidden ones (V 4 and 7), the second time smaller than the one found.
  for (const char* after : {"the smallest shown deleted", "the smallest shown deleted again"}) {
    int smallest = -1;
    for (int r = 0; r < c.GetRecordCount(); ++r)
      if (c.GetValue(r, kK).AsInteger() != 0 &&
          (smallest == -1 || c.GetValue(r, kV).AsInteger() < c.GetValue(smallest, kV).AsInteger()))
        smallest = r;
    c.DeleteRecord(smallest);
    left.erase(std::min_element(left.begin(), left.end()));
    expectFooter(after);
  }
  int hidden = -1;
  for (int r = 0; r < c.GetRecordCount() && hidden == -1; ++r)
    if (c.GetValue(r, kK).AsInteger() == 0) hidden = r;
  ASSERT_NE(hidden, -1);
  c.DeleteRecord(hidden);
  expectFooter("a hidden record deleted");
}

// The place of a record in the list, asked right after each deletion in place, is the one the
// rows show: for a record the filter leaves out (none, -1), for the record asked last before the
// deletion (its place moves with it), and for the record that takes a deleted one's index.
TEST(ChangesAppliedAtOnce, PlacesOfRecordsAfterEachDeletionAreThoseOfTheRows) {
  struct TView {
    const char* Name;
    bool Sorted;
  };
  for (const TView& view : {TView{"filtered", false}, TView{"filtered, sorted by V descending", true}}) {
    SCOPED_TRACE(view.Name);
    TLoggingController c;
    // K = record % 3, the filter K <> 0; V = record.
    FillKIdV(c, Records(30, [](int r) { return std::array<int, 3>{r % 3, r, r}; }));
    c.Filter()->AddItem(nullptr, c.ItemObject(kK), foNotEqual, 0, "0");
    c.Filter()->SetActive(true);
    if (view.Sorted) c.ChangeItemSortOrder(kV, soDescending);
    auto expectPlaces = [&](int askedFirst, const std::string& after) {
      SCOPED_TRACE(after);
      std::vector<int> placeOf(std::size_t(c.GetRecordCount()), -1);
      for (int row = 0; row < c.RowCount(); ++row) placeOf[std::size_t(c.RowInfoAt(row).RecordIndex)] = row;
      if (askedFirst >= 0 && askedFirst < c.GetRecordCount()) {
        EXPECT_EQ(c.FilteredRecordListIndexOf(askedFirst), placeOf[std::size_t(askedFirst)]) << "record " << askedFirst;
      }
      // Each record twice: the second answer is the one kept from the first.
      for (int r = 0; r < c.GetRecordCount(); ++r)
        for (int again = 0; again < 2; ++again)
          EXPECT_EQ(c.FilteredRecordListIndexOf(r), placeOf[std::size_t(r)]) << "record " << r << (again ? ", again" : "");
    };
    // Each step: the record asked for, then the record deleted (before it, after it, itself, one
    // the filter leaves out).
    const std::pair<int, int> steps[] = {{10, 4}, {10, 20}, {9, 9}, {7, 3}, {5, 6}, {5, 1}};
    for (const auto& [asked, deleted] : steps) {
      c.FilteredRecordListIndexOf(asked);
      c.DeleteRecord(deleted);
      expectPlaces(asked - int(asked > deleted), "record " + std::to_string(deleted) + " deleted after record " +
                                                     std::to_string(asked) + " was asked for");
    }
  }
}

// A column whose footer item went, the column removed after it, is read no more: the deletions after it take the
// record's part out of the other items only (a note that kept the columns of the last deletion
// read the freed column).
TEST(ChangesAppliedAtOnce, FooterAfterADeletionFollowsAColumnRemovedWithItsItem) {
  TLoggingController c;
  // Id = 100 .. 109, V = 1 .. 10.
  FillKIdV(c, Records(10, [](int r) { return std::array<int, 3>{r % 3, 100 + r, r + 1}; }));
  c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(kV), spFooter, "", skSum);
  c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(kId), spFooter, "", skSum);
  EXPECT_EQ(c.Summary()->FooterSummaryValueAt(1).AsInteger(), 1045);
  c.DeleteRecord(0);  // Id 100
  EXPECT_EQ(c.Summary()->FooterSummaryValueAt(0).AsInteger(), 54);
  EXPECT_EQ(c.Summary()->FooterSummaryValueAt(1).AsInteger(), 945);
  c.Summary()->FooterSummaryItems()->Delete(0);
  c.RemoveItem(c.ItemObject(kV));
  c.DeleteRecord(0);  // Id 101
  EXPECT_EQ(c.Summary()->FooterSummaryValueAt(0).AsInteger(), 844);
}

namespace {

// A controller of one column (Variant unless named) with a footer item of each kind over it.
void FillFooterOfEachKind(TLoggingController& c, const std::vector<Variant>& values, bool nullIgnore,
                          TcxValueTypeClass type = nullptr) {
  if (nullIgnore) c.Summary()->SetOptions(c.Summary()->Options() + soNullIgnore);
  c.AddTypedItem(type ? type : TcxVariantValueType::Class());
  for (TcxSummaryKind k : {skSum, skMin, skMax, skCount, skAverage})
    c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(0), spFooter, "", k);
  std::vector<std::vector<Variant>> rows;
  for (const Variant& v : values) rows.push_back({v});
  c.Fill(rows);
}

// The footer is what a whole calculation over `values` gives, value and type.
void ExpectFooterOfWholeCalculation(TLoggingController& c, const std::vector<Variant>& values, bool nullIgnore,
                                    const std::string& after, TcxValueTypeClass type = nullptr) {
  TLoggingController whole;
  FillFooterOfEachKind(whole, values, nullIgnore, type);
  for (int i = 0; i < 5; ++i) {
    const Variant got = c.Summary()->FooterSummaryValueAt(i), want = whole.Summary()->FooterSummaryValueAt(i);
    EXPECT_EQ(got.VarType(), want.VarType()) << "item " << i << " after " << after;
    EXPECT_EQ(VarToStr(got), VarToStr(want)) << "item " << i << " after " << after;
  }
}

}  // namespace

// Values the kept footer takes out exactly or not at all: 64-bit values near the ends of their
// range (the total of the others may be none a 64-bit integer holds), a 64-bit value among
// 32-bit ones (the result's type), Nulls and floats. The footer after each deletion is what a
// whole calculation over the records left gives, value and type.
TEST(ChangesAppliedAtOnce, FooterAfterEachDeletionIsTheWholeCalculations) {
  constexpr Int64 kMax = INT64_MAX, kMin = INT64_MIN;
  struct TCase {
    const char* Name;
    std::vector<Variant> Values;
    std::vector<int> Deleted;  // records deleted one by one, as numbered then
    // A column of this kind sorted by its values, descending (the records deleted in place).
    TcxValueTypeClass SortedType = nullptr;
    bool Unsorted = false;  // the column of SortedType left unsorted
    // Every deletion's footer made from the kept values (an extreme that leaves found again among
    // the integers left), none calculated whole.
    bool Kept = false;
  };
  const TCase cases[] = {
      // The value deleted neither the smallest nor the largest (which make the footer a whole
      // calculation).
      {"a negative value leaves a total at the top", {kMax, Int64(-3), Int64(-10), Int64(11)}, {1, 0}},
      {"a positive value leaves a total at the bottom", {kMin, Int64(3), Int64(10), Int64(-11)}, {1, 0}},
      {"the extremes leave", {kMax, kMin, Int64(3)}, {0, 0}},
      // The total of those left is a 64-bit integer, but adding them in their order passes the top.
      {"a value leaves a total whose parts pass the top", {kMax, Int64(-5), Int64(3), Int64(1), Int64(-10)}, {1}},
      {"the one 64-bit value leaves", {Int64(5), 3, 4, 9}, {0, 1}},
      {"Nulls", {2, Null(), 7, Null()}, {1, 0, 1}},
      // The last integer (a zero, the total's own value) leaves Nulls behind; then the Nulls go
      // too, down to no record.
      {"the last integer leaves Nulls", {0, Null(), Null()}, {0, 0, 0}, TcxIntegerValueType::Class()},
      {"the smallest and largest, the last integer, leaves Nulls", {Null(), 4, Null(), 9}, {3, 1, 1, 0},
       TcxIntegerValueType::Class()},
      {"the last integer leaves Nulls, unsorted", {0, Null(), Null()}, {0, 0, 0}, TcxIntegerValueType::Class(), true},
      // The same after a first deletion kept the footer: the second compares what the footer was
      // made from with what it is made from now.
      {"a zero, the last integer, leaves Nulls after a Null went", {Null(), 0, Null(), Null()}, {0, 0, 0},
       TcxIntegerValueType::Class(), true},
      {"the extremes leave one by one down to Nulls, unsorted", {Null(), 4, Null(), 9, 1, 6}, {3, 3, 3, 1, 1, 0},
       TcxIntegerValueType::Class(), true},
      {"floats", {1.5, 2, 3.25, 4}, {0, 1}},
      // A whole calculation adds the records left in index order, not in the order shown (1e16 + 1
      // is 1e16 in a double).
      {"floats in a sorted view", {1e16, 1.0, -1e16, 1.0, 5.0}, {4}, TcxFloatValueType::Class()},
      {"Nulls among 32-bit parts past the top in a sorted view", {INT32_MAX, 5, Null(), -10, 7}, {4},
       TcxIntegerValueType::Class()},
      // A LargeInt column's values are 64-bit however small (the total's type), its ends the extremes.
      {"a 64-bit column's small values and Nulls", {Int64(5), Null(), Int64(3), Int64(9), Null()}, {2, 0, 0},
       TcxLargeIntValueType::Class(), true, true},
      {"a 64-bit column's ends leave", {kMax, Int64(-3), kMin, Null(), Int64(11)}, {1, 0, 0},
       TcxLargeIntValueType::Class(), true},
      {"an Integer column's extremes leave", {6, Null(), 2, 9, 4, 7}, {2, 2, 0, 0}, TcxIntegerValueType::Class(), true,
       true},
  };
  for (bool nullIgnore : {false, true})
    for (const TCase& t : cases) {
      SCOPED_TRACE(std::string(t.Name) + (nullIgnore ? ", Nulls ignored" : ""));
      TLoggingController c;
      FillFooterOfEachKind(c, t.Values, nullIgnore, t.SortedType);
      if (t.SortedType && !t.Unsorted) c.ChangeItemSortOrder(0, soDescending);
      std::vector<Variant> left = t.Values;
      const uint64_t calculated = TcxDataControllerTestAccess::Road(c, drFooterCalculated);
      for (int d : t.Deleted) {
        c.DeleteRecord(d);
        left.erase(left.begin() + d);
        ExpectFooterOfWholeCalculation(c, left, nullIgnore, "record " + std::to_string(d) + " deleted", t.SortedType);
      }
      if (t.Kept) {
        EXPECT_EQ(TcxDataControllerTestAccess::Road(c, drFooterCalculated), calculated);
      }
    }
}

// Items changed where the footer is not calculated again (inside the handler after the summary):
// the next deletion's footer is of the items now, as a controller built anew gives it (a Min made
// a Max keeps no minimum as its maximum; a Sum made an Average; items moved to another column
// keep nothing of the first one's).
TEST(ChangesAppliedAtOnce, FooterAfterADeletionFollowsItemsChangedAfterTheSummary) {
  struct TCase {
    const char* Name;
    std::function<void(TLoggingController&)> Change;
  } cases[] = {
      {"kinds changed",
       [](TLoggingController& c) {
         c.Summary()->FooterSummaryItems()->Items(0)->SetKind(skAverage);
         c.Summary()->FooterSummaryItems()->Items(1)->SetKind(skMax);
       }},
      {"items moved to another column",
       [](TLoggingController& c) {
         for (int i = 0; i < 5; ++i) c.Summary()->FooterSummaryItems()->Items(i)->ChangeLinkedItem(c.ItemObject(1));
       }},
  };
  // Two Integer columns, the footer of each kind over the first.
  auto fill = [](TLoggingController& c, const std::vector<Variant>& values) {
    c.AddTypedItem(TcxIntegerValueType::Class());
    c.AddTypedItem(TcxIntegerValueType::Class());
    for (TcxSummaryKind k : {skSum, skMin, skMax, skCount, skAverage})
      c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(0), spFooter, "", k);
    std::vector<std::vector<Variant>> rows;
    for (const Variant& v : values) rows.push_back({v, v.IsNull() ? Null() : Variant(v.AsInteger() * 10 + 3)});
    c.Fill(rows);
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TLoggingController c;
    fill(c, {4, 9, Null(), 1, 6, 7});
    c.DeleteRecord(5);  // the footer's values kept
    bool changed = false;
    c.Summary()->OnAfterSummary = [&](TcxDataSummary*) {
      if (!std::exchange(changed, true)) k.Change(c);
    };
    c.DeleteRecord(3);  // the smallest; the handler changes the items after this footer was made
    ASSERT_TRUE(changed);
    c.DeleteRecord(3);  // neither extreme: 4, 9 and a Null are left
    TLoggingController anew;
    fill(anew, {4, 9, Null()});
    k.Change(anew);
    for (int i = 0; i < 5; ++i) {
      const Variant got = c.Summary()->FooterSummaryValueAt(i), want = anew.Summary()->FooterSummaryValueAt(i);
      EXPECT_TRUE(SameTypedValue(got, want)) << "item " << i << ": " << TypedText(got) << " against " << TypedText(want);
    }
  }
}

// Records appended or inserted alone (their value Null) and then set, Nulls set and deleted: the
// footer after each step is the whole calculation's, value and type, where the kept values take
// the Nulls (every value Null, Nulls among 32-bit and 64-bit integers, 32-bit parts past the top
// after a Null, a minimum of a smaller integer kind).
TEST(ChangesAppliedAtOnce, FooterAfterEachAppendInsertAndEditIsTheWholeCalculations) {
  constexpr Int64 kMax = INT64_MAX;
  constexpr int kTop = INT32_MAX;
  struct TStep {
    char Op;  // 'a' append, 'i' insert at Record, 's' set Record to Value, 'd' delete Record
    int Record;
    Variant Value;
  };
  struct TCase {
    const char* Name;
    std::vector<Variant> Values;
    std::vector<TStep> Steps;
  };
  const TCase cases[] = {
      {"a Null appended and set", {4, 9, 2}, {{'a', 0, {}}, {'s', 3, 1}, {'i', 1, {}}, {'s', 1, 12}, {'s', 0, Null()}}},
      {"every value Null", {Null(), Null()},
       {{'a', 0, {}}, {'s', 2, 5}, {'s', 2, Null()}, {'d', 0, {}}, {'i', 0, {}}, {'d', 0, {}}, {'d', 0, {}},
        {'d', 0, {}}, {'a', 0, {}}}},
      {"no record", {}, {{'a', 0, {}}, {'s', 0, 3}, {'s', 0, Null()}, {'d', 0, {}}}},
      {"Nulls among 64-bit values", {Int64(5), Null(), 3},
       {{'a', 0, {}}, {'s', 3, Int64(-7)}, {'i', 0, {}}, {'s', 0, 8}, {'s', 1, 2}, {'s', 4, Null()}}},
      {"32-bit parts past the top after a Null", {kTop, Null(), 5},
       {{'a', 0, {}}, {'s', 3, -10}, {'s', 0, 1}, {'s', 1, -20}, {'s', 2, kTop}, {'d', 2, {}}}},
      {"64-bit parts past the top", {kMax, Int64(-5), Null()},
       {{'a', 0, {}}, {'s', 3, Int64(3)}, {'s', 2, Int64(1)}, {'s', 1, Null()}, {'d', 1, {}}}},
      // An edit takes in a zero: the first integer (a total of Nulls ignored is Null before it),
      // then the first 64-bit value (the total's type), neither moving the total's value.
      {"a zero the first integer, then a 64-bit zero", {Null(), Null()}, {{'s', 0, 0}, {'s', 1, Int64(0)}}},
      {"a minimum of a smaller integer kind", {5, Null()},
       {{'a', 0, {}}, {'s', 2, Variant(int16_t(1))}, {'i', 0, {}}, {'s', 0, 0}, {'s', 2, Null()}}},
  };
  for (bool nullIgnore : {false, true})
    for (const TCase& t : cases) {
      SCOPED_TRACE(std::string(t.Name) + (nullIgnore ? ", Nulls ignored" : ""));
      TLoggingController c;
      FillFooterOfEachKind(c, t.Values, nullIgnore);
      std::vector<Variant> values = t.Values;
      for (std::size_t k = 0; k < t.Steps.size(); ++k) {
        const TStep& s = t.Steps[k];
        switch (s.Op) {
          case 'a':
            c.AppendRecord();
            values.push_back(Null());
            break;
          case 'i':
            c.InsertRecord(s.Record);
            values.insert(values.begin() + s.Record, Null());
            break;
          case 's':
            c.SetValue(s.Record, 0, s.Value);
            values[std::size_t(s.Record)] = s.Value;
            break;
          default:
            c.DeleteRecord(s.Record);
            values.erase(values.begin() + s.Record);
            break;
        }
        ExpectFooterOfWholeCalculation(c, values, nullIgnore, "step " + std::to_string(k));
      }
    }
}

// An integer total is exact and typed by the total alone (Integer while it fits 32 bits in an
// Integer column, Int64 while it fits 64 bits, a double past them), wherever the Nulls sit and in
// whatever order the records were added. Records appended and inserted (Null until set), edited
// and deleted one by one in a view sorted by the summed column (the footer kept) and in a view
// grouped by a key (the footer and the groups kept): after each step every footer and group value
// is that of a controller built anew from the records, type and value, and the footer's sum has
// the type the total gives, on each side of the 32-bit and the 64-bit edges and for floats.
TEST(ChangesAppliedAtOnce, KeptTotalsAreThoseOfAControllerBuiltAnewOnBothSidesOfTheirTypesEdges) {
  constexpr int kTop = INT32_MAX, kBottom = INT32_MIN;
  constexpr Int64 kTop64 = INT64_MAX;
  struct TStep {
    char Op;  // 'a' append, then set its value; 'i' insert at Record, then set; 's' set; 'd' delete
    int Record;
    Variant Value;
    TVarType SumType;  // of the footer's sum after the step
  };
  struct TCase {
    const char* Name;
    TcxValueTypeClass Type;
    std::vector<Variant> Values;  // of records 0, 1 ...; the key is the record's index modulo 2
    std::vector<TStep> Steps;
  };
  const TCase cases[] = {
      {"the 32-bit edge", TcxIntegerValueType::Class(), {kTop - 10, Null(), 4, Null()},
       {{'a', 0, 6, varInteger},            // kTop
        {'i', 1, 1, varInt64},              // kTop + 1
        {'s', 0, kTop - 9, varInt64},       // kTop + 2
        {'d', 1, {}, varInt64},             // the 1 deleted: kTop + 1
        {'s', 0, kTop - 11, varInteger},    // kTop - 1
        {'s', 2, Null(), varInteger},       // the 4 made Null: kTop - 5
        {'i', 0, kBottom, varInteger},      // -6
        {'a', 0, -kTop, varInt64},          // kBottom - 5
        {'d', 6, {}, varInteger},           // -kTop deleted: -6
        {'s', 0, Null(), varInteger},       // kTop - 5, a Null first
        {'a', 0, 20, varInt64},             // kTop + 15
        {'a', 0, -30, varInteger}}},        // kTop - 15, though a part of it in any order passed the top
      {"values up to 10^9 past 32 bits", TcxIntegerValueType::Class(), {1000000000, Null(), 999999999, Null(), 1000000000},
       {{'a', 0, 999999937, varInt64},
        {'d', 0, {}, varInt64},
        {'d', 0, {}, varInt64},
        {'d', 0, {}, varInteger},
        {'i', 1, Null(), varInteger},
        {'s', 0, 100, varInteger},
        {'s', 1, 1000000000, varInt64}}},
      {"the 64-bit edge", TcxLargeIntValueType::Class(), {Int64(kTop64 - 10), Null(), Int64(4), Null()},
       {{'a', 0, Int64(6), varInt64},       // kTop64
        {'i', 1, Int64(1), varDouble},      // past 64 bits
        {'s', 0, Int64(kTop64 - 9), varDouble},
        {'d', 1, {}, varDouble},
        {'s', 0, Int64(kTop64 - 11), varInt64},
        {'d', 0, {}, varInt64},             // 64-bit values alone: 64-bit
        {'d', 1, {}, varInt64},
        {'d', 2, {}, varInteger},           // Nulls alone
        {'a', 0, Int64(5), varInt64}}},
      // Group 0 holds the Null and the 7: deleting the 7 leaves a group of Nulls alone, a sum of 0.
      {"a group's last value deleted", TcxIntegerValueType::Class(), {Null(), 5, 7, 9},
       {{'d', 2, {}, varInteger}, {'a', 0, 1, varInteger}}},
      // The same of 64-bit values: the Nulls left alone sum to an Integer 0, as they do anew.
      {"a group's last 64-bit value deleted", TcxLargeIntValueType::Class(), {Null(), Int64(5), Int64(7), Int64(9)},
       {{'d', 2, {}, varInt64}, {'a', 0, Int64(1), varInt64}}},
      {"floats", TcxFloatValueType::Class(), {1e16, Null(), 1.0, Null(), -1e16},
       {{'a', 0, 1.0, varDouble}, {'i', 0, 2.5, varDouble}, {'s', 1, Null(), varDouble}, {'d', 3, {}, varDouble},
        {'s', 0, 1e16, varDouble}}},
  };
  constexpr int kKey = 0, kValue = 1;
  const TcxSummaryKind kinds[] = {skSum, skMin, skMax, skCount, skAverage};
  auto make = [&](TLoggingController& c, const TCase& t, bool grouped, bool nullIgnore, const std::vector<Variant>& values) {
    if (nullIgnore) c.Summary()->SetOptions(c.Summary()->Options() + soNullIgnore);
    c.AddTypedItem(TcxIntegerValueType::Class());
    c.AddTypedItem(t.Type);
    for (TcxSummaryKind k : kinds) {
      c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(kValue), spFooter, "", k);
      c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(kValue), spGroup, "", k);
    }
    std::vector<std::vector<Variant>> rows;
    for (std::size_t r = 0; r < values.size(); ++r) rows.push_back({int(r % 2), values[r]});
    c.Fill(rows);
    if (grouped)
      c.Groups()->ChangeItemGroupIndex(kKey, 0);
    else
      c.ChangeItemSortOrder(kValue, soDescending);
  };
  for (bool grouped : {false, true})
    for (bool nullIgnore : {false, true})
      for (const TCase& t : cases) {
        SCOPED_TRACE(std::string(t.Name) + (grouped ? ", grouped" : ", sorted") + (nullIgnore ? ", Nulls ignored" : ""));
        TLoggingController c;
        std::vector<Variant> values = t.Values;
        make(c, t, grouped, nullIgnore, values);
        for (std::size_t k = 0; k < t.Steps.size(); ++k) {
          const TStep& s = t.Steps[k];
          SCOPED_TRACE("step " + std::to_string(k));
          if (s.Op == 'a' || s.Op == 'i') {
            // A new record is Null until its values are set, as a caller makes it.
            const int at = int(values.size());
            const int r = s.Op == 'a' ? c.AppendRecord() : c.InsertRecord(s.Record);
            values.insert(values.begin() + (s.Op == 'a' ? at : s.Record), Null());
            c.SetValue(r, kKey, r % 2);
            c.SetValue(r, kValue, s.Value);
            values[std::size_t(r)] = s.Value;
          } else if (s.Op == 's') {
            c.SetValue(s.Record, kValue, s.Value);
            values[std::size_t(s.Record)] = s.Value;
          } else {
            c.DeleteRecord(s.Record);
            values.erase(values.begin() + s.Record);
          }
          TLoggingController anew;
          make(anew, t, grouped, nullIgnore, values);
          // The keys as the steps left them: the key of a record set at its making.
          anew.BeginUpdate();
          for (int r = 0; r < c.GetRecordCount(); ++r) anew.SetValue(r, kKey, c.GetValue(r, kKey));
          anew.EndUpdate();
          if (!std::all_of(values.begin(), values.end(), [](const Variant& v) { return v.IsNull(); })) {
            EXPECT_EQ(c.Summary()->FooterSummaryValueAt(0).VarType(), s.SumType);
          }
          for (int i = 0; i < int(std::size(kinds)); ++i) {
            const Variant got = c.Summary()->FooterSummaryValueAt(i), want = anew.Summary()->FooterSummaryValueAt(i);
            EXPECT_TRUE(SameTypedValue(got, want)) << "footer " << i << ": " << TypedText(got) << " against " << TypedText(want);
          }
          const TcxDataGroups& groups = c.Info()->DataGroups();
          const TcxDataGroups& groupsAnew = anew.Info()->DataGroups();
          ASSERT_EQ(groups.Count(), groupsAnew.Count());
          for (int g = 0; g < groups.Count(); ++g)
            for (int i = 0; i < int(std::size(kinds)); ++i) {
              const Variant got = groups.Items(g).SummaryValues[std::size_t(i)];
              const Variant want = groupsAnew.Items(g).SummaryValues[std::size_t(i)];
              EXPECT_TRUE(SameTypedValue(got, want))
                  << "group " << g << ", item " << i << ": " << TypedText(got) << " against " << TypedText(want);
            }
        }
      }
}

namespace {

// A controller grouped by two Integer keys (items 0 and 1) with a group sum of item 2, of
// `column`'s type, over `records`.
void MakeTwoLevelSum(TLoggingController& c, TcxValueTypeClass column, const std::vector<std::vector<Variant>>& records) {
  c.AddTypedItem(TcxIntegerValueType::Class());
  c.AddTypedItem(TcxIntegerValueType::Class());
  c.AddTypedItem(column);
  c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(2), spGroup, "", skSum);
  c.Fill(records);
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.Groups()->ChangeItemGroupIndex(1, 1);
}

// Every group's first summary value of `c` is that of `anew`, type and value.
void ExpectGroupValuesOf(TLoggingController& c, TLoggingController& anew) {
  const TcxDataGroups& groups = c.Info()->DataGroups();
  ASSERT_EQ(groups.Count(), anew.Info()->DataGroups().Count());
  for (int g = 0; g < groups.Count(); ++g) {
    const Variant got = groups.Items(g).SummaryValues[0], want = anew.Info()->DataGroups().Items(g).SummaryValues[0];
    EXPECT_TRUE(SameTypedValue(got, want)) << "group " << g << ": " << TypedText(got) << " against " << TypedText(want);
  }
}

// Every group's sum of `c` is that of a controller made anew of `records`, type and value.
void ExpectGroupSumsOfOneMadeAnew(TLoggingController& c, TcxValueTypeClass column,
                                  const std::vector<std::vector<Variant>>& records) {
  TLoggingController anew;
  MakeTwoLevelSum(anew, column, records);
  ExpectGroupValuesOf(c, anew);
}

}  // namespace

// Two levels of groups by Integer keys, the outer group's total within the range its inner
// groups' sums pass: an Integer column whose inner sums pass 32 bits, a LargeInt column whose
// inner sums pass 64 bits (doubles). An edit of a summed value calculates the edited record's
// groups alone, the outer one from its inner groups' values where they hold the exact totals
// (not where one is a double), and every group's sum is what a controller built anew gives: the
// outer one an Integer, an Int64.
TEST(ChangesAppliedAtOnce, AnOuterGroupsSumAfterAnEditIsTypedByItsTotal) {
  const Int64 top = std::numeric_limits<Int64>::max(), bottom = std::numeric_limits<Int64>::min();
  const struct {
    const char* name;
    TcxValueTypeClass column;
    std::vector<std::vector<Variant>> rows;
    Variant edited;  // the new value of record 0
    bool chain;      // the outer group calculated from its inner groups' values
    Variant outer;   // the outer group's sum after the edit
  } cases[] = {
      {"Integer, inner sums past 32 bits", TcxIntegerValueType::Class(),
       {{0, 0, 2000000000}, {0, 0, 2000000000}, {0, 1, -2000000000}, {0, 1, -1999999995}, {1, 0, 7}},
       1999999999, true, Variant(Integer(4))},
      {"LargeInt, inner sums past 64 bits", TcxLargeIntValueType::Class(),
       {{0, 0, Int64(5)}, {0, 1, top}, {0, 1, top}, {0, 2, bottom}, {0, 2, bottom}, {1, 0, Int64(7)}},
       Int64(6), false, Variant(Int64(4))},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TLoggingController c;
    MakeTwoLevelSum(c, tc.column, tc.rows);
    TcxDataControllerTestAccess::ResetRoads(c);
    c.SetValue(0, 2, tc.edited);
    EXPECT_EQ(TcxDataControllerTestAccess::Road(c, drGroupSummariesOfChain), tc.chain ? 1u : 0u);
    std::vector<std::vector<Variant>> after = tc.rows;
    after[0][2] = tc.edited;
    ASSERT_NO_FATAL_FAILURE(ExpectGroupSumsOfOneMadeAnew(c, tc.column, after));
    const TcxDataGroups& groups = c.Info()->DataGroups();
    EXPECT_TRUE(SameTypedValue(groups.Items(0).SummaryValues[0], tc.outer)) << TypedText(groups.Items(0).SummaryValues[0]);
  }
}

// Two levels of groups over a 64-bit sum: a deletion that leaves the outer group its Nulls alone
// (the inner group emptied and gone, or keeping a Null) gives every group the sum a controller
// built anew gives, the outer one an Integer 0.
TEST(ChangesAppliedAtOnce, AnOuterGroupLeftItsNullsSumsToAnIntegerZero) {
  const struct {
    const char* name;
    std::vector<std::vector<Variant>> rows;
    int deleted;
  } cases[] = {
      {"the inner group emptied", {{0, 0, Null()}, {0, 1, Int64(7)}, {1, 0, Int64(5)}}, 1},
      {"the inner group keeps a Null", {{0, 0, Null()}, {0, 1, Null()}, {0, 1, Int64(7)}, {1, 0, Int64(5)}}, 2},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TLoggingController c;
    MakeTwoLevelSum(c, TcxLargeIntValueType::Class(), tc.rows);
    TcxDataControllerTestAccess::ResetRoads(c);
    c.DeleteRecord(tc.deleted);
    EXPECT_EQ(TcxDataControllerTestAccess::Road(c, drGroupSummariesFromKept), 1u);
    std::vector<std::vector<Variant>> after = tc.rows;
    after.erase(after.begin() + tc.deleted);
    ASSERT_NO_FATAL_FAILURE(ExpectGroupSumsOfOneMadeAnew(c, TcxLargeIntValueType::Class(), after));
    const TcxDataGroups& groups = c.Info()->DataGroups();
    EXPECT_TRUE(SameTypedValue(groups.Items(0).SummaryValues[0], Variant(Integer(0)))) << TypedText(groups.Items(0).SummaryValues[0]);
  }
}

// A deletion that takes a group's Min or Max away while other values stay: the extreme is found
// again on the kept road (the next one kept, or among the group's records; no whole calculation),
// and every group's value is what a controller built anew gives, type and value.
TEST(ChangesAppliedAtOnce, AnExtremeThatLeavesIsFoundAgainOnTheKeptRoad) {
  const Int64 big = Int64(1) << 40;
  const struct {
    const char* name;
    TcxValueTypeClass column;
    TcxSummaryKind kind;
    std::vector<std::vector<Variant>> rows;
    int deleted;
  } cases[] = {
      {"Integer Min", TcxIntegerValueType::Class(), skMin, {{0, 0, 3}, {0, 0, 1}, {0, 1, 5}, {0, 0, 4}, {1, 0, 2}}, 1},
      {"LargeInt Max", TcxLargeIntValueType::Class(), skMax,
       {{0, 0, Int64(3)}, {0, 0, big}, {0, 0, Null()}, {0, 0, big - 1}, {1, 0, Int64(9)}}, 1},
  };
  auto make = [](TLoggingController& c, const auto& tc, const std::vector<std::vector<Variant>>& rows) {
    c.AddTypedItem(TcxIntegerValueType::Class());
    c.AddTypedItem(TcxIntegerValueType::Class());
    c.AddTypedItem(tc.column);
    c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(2), spGroup, "", tc.kind);
    c.Fill(rows);
    c.Groups()->ChangeItemGroupIndex(0, 0);
    c.Groups()->ChangeItemGroupIndex(1, 1);
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TLoggingController c, anew;
    make(c, tc, tc.rows);
    TcxDataControllerTestAccess::ResetRoads(c);
    c.DeleteRecord(tc.deleted);
    EXPECT_EQ(TcxDataControllerTestAccess::Road(c, drGroupSummariesFromKept), 1u);
    EXPECT_EQ(TcxDataControllerTestAccess::Road(c, drGroupSummariesCalculated), 0u);
    std::vector<std::vector<Variant>> after = tc.rows;
    after.erase(after.begin() + tc.deleted);
    make(anew, tc, after);
    ASSERT_NO_FATAL_FAILURE(ExpectGroupValuesOf(c, anew));
  }
}

// Records deleted one by one from two levels of groups with a group Min and Max: each extreme
// that leaves takes the next one of its group (ties and Nulls among them), and once a group's
// kept extremes are gone its records are read again; each deletion keeps the kept road, and after
// each one every group's Min and Max are what a controller built anew gives, type and value, down
// to groups of one record and groups gone. Deleting the extremes one after another reads a
// group's records again far less often than once a deletion.
TEST(ChangesAppliedAtOnce, ExtremesLeavingOneAfterAnotherAreTheWholeCalculations) {
  const Int64 big = Int64(1) << 40;
  auto valueOf = [](int r) { return r % 7 == 3 ? -1 : (r * 37) % 23 / 2; };  // repeats; -1: Null
  struct TCase {
    const char* name;
    TcxValueTypeClass column;
    Int64 scale;
    char order;  // 's': the smallest value left first, 'l': the largest, 'e': the last record
  };
  const TCase cases[] = {
      {"Integer, smallest first", TcxIntegerValueType::Class(), 1, 's'},
      {"Integer, largest first", TcxIntegerValueType::Class(), -3, 'l'},
      {"Integer, last record first", TcxIntegerValueType::Class(), 1, 'e'},
      {"LargeInt past 32 bits, largest first", TcxLargeIntValueType::Class(), big, 'l'},
      {"LargeInt past 32 bits, smallest first", TcxLargeIntValueType::Class(), -big, 's'},
  };
  const TcxSummaryKind kinds[] = {skMin, skMax, skCount};
  auto make = [&](TLoggingController& c, const TCase& tc, const std::vector<std::vector<Variant>>& rows) {
    c.AddTypedItem(TcxIntegerValueType::Class());
    c.AddTypedItem(TcxIntegerValueType::Class());
    c.AddTypedItem(tc.column);
    for (TcxSummaryKind k : kinds) c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(2), spGroup, "", k);
    c.Fill(rows);
    c.Groups()->ChangeItemGroupIndex(0, 0);
    c.Groups()->ChangeItemGroupIndex(1, 1);
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::vector<std::vector<Variant>> rows;
    // Groups of 16 records: more values than a group keeps of its extremes.
    for (int r = 0; r < 64; ++r) {
      const int v = valueOf(r);
      const Variant value = v < 0 ? Null()
                            : tc.column == TcxIntegerValueType::Class() ? Variant(Integer(v * tc.scale))
                                                                         : Variant(Int64(v * tc.scale));
      rows.push_back({r % 2, r / 2 % 2, value});
    }
    TLoggingController c;
    make(c, tc, rows);
    uint64_t readAgain = 0, deletions = 0;
    while (rows.size() > 1) {
      // The record to delete: by its value (Nulls last), or the last.
      std::size_t d = rows.size() - 1;
      if (tc.order != 'e')
        for (std::size_t r = 0; r < rows.size(); ++r) {
          const Variant& a = rows[r][2];
          const Variant& b = rows[d][2];
          if (b.IsNull() || (!a.IsNull() && (tc.order == 's' ? a.AsInt64() < b.AsInt64() : a.AsInt64() > b.AsInt64()))) d = r;
        }
      SCOPED_TRACE("deleting record " + std::to_string(d) + " of " + std::to_string(rows.size()));
      TcxDataControllerTestAccess::ResetRoads(c);
      c.DeleteRecord(int(d));
      rows.erase(rows.begin() + std::ptrdiff_t(d));
      EXPECT_EQ(TcxDataControllerTestAccess::Road(c, drGroupSummariesFromKept), 1u);
      readAgain += TcxDataControllerTestAccess::Road(c, drGroupRecordsReadAgain);
      ++deletions;
      TLoggingController anew;
      make(anew, tc, rows);
      const TcxDataGroups& groups = c.Info()->DataGroups();
      ASSERT_EQ(groups.Count(), anew.Info()->DataGroups().Count());
      for (int g = 0; g < groups.Count(); ++g)
        for (std::size_t i = 0; i < std::size(kinds); ++i) {
          const Variant got = groups.Items(g).SummaryValues[i], want = anew.Info()->DataGroups().Items(g).SummaryValues[i];
          ASSERT_TRUE(SameTypedValue(got, want)) << "group " << g << ", item " << i << ": " << TypedText(got) << " against "
                                                 << TypedText(want);
        }
    }
    if (tc.order != 'e') {
      EXPECT_LT(readAgain * 2, deletions) << readAgain << " groups read again";
    }
  }
}

// Inner groups keep their expansion across a deletion taken in place, except where their outer
// group is collapsed: there they are collapsed, as the whole run leaves them, so that the outer
// group expanded again shows the same rows on both roads (the first outer group as any other),
// also after a deletion taken in place while every group was expanded.
TEST(ChangesAppliedAtOnce, InnerGroupsOfACollapsedGroupComeBackAsTheWholeRunLeavesThem) {
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < 12; ++r) rows.push_back({r % 2, r % 3, r});
  auto layout = [](TLoggingController& c) {
    std::string s;
    for (int r = 0; r < c.RowCount(); ++r) {
      const TcxRowInfo ri = c.RowInfoAt(r);
      s += std::to_string(ri.Level) + (ri.Expanded ? "+" : "-") + std::to_string(c.GetValue(ri.RecordIndex, 2).AsInteger()) + " ";
    }
    return s;
  };
  for (int collapsed : {0, 1})
  for (bool deletedBefore : {false, true}) {
    SCOPED_TRACE("outer group " + std::to_string(collapsed) + " collapsed" + (deletedBefore ? ", a deletion before" : ""));
    auto run = [&](TLoggingController& c, bool incremental) {
      TcxDataControllerTestAccess::SetIncrementalChanges(c, incremental);
      c.AddTypedItem(TcxIntegerValueType::Class());
      c.AddTypedItem(TcxIntegerValueType::Class());
      c.AddTypedItem(TcxIntegerValueType::Class());
      c.Fill(rows);
      c.Groups()->ChangeItemGroupIndex(0, 0);
      c.Groups()->ChangeItemGroupIndex(1, 1);
      c.Groups()->FullExpand();
      if (deletedBefore) c.DeleteRecord(11);
      c.Groups()->ChangeRowExpanding(GroupRowOfK(c, collapsed), false, false);
      c.DeleteRecord(1 - collapsed);  // a record of the other outer group
      c.Groups()->ChangeRowExpanding(GroupRowOfK(c, collapsed), true, false);
    };
    TLoggingController c, whole;
    run(c, true);
    run(whole, false);
    EXPECT_EQ(layout(c), layout(whole));
  }
}

// A row selected by the owner while a grouped deletion's run tells it the grouping changes (no
// row selected before, every group expanded) is kept or dropped as the whole run does: a group
// row's entry goes, a data row's stays on its record.
TEST(ChangesAppliedAtOnce, ARowSelectedWhileAGroupedDeletionRunsIsKeptAsTheWholeRunKeepsIt) {
  struct TSelectingController : TLoggingController {
    int selectRow = -1;
    void UpdateControl(TcxUpdateControlInfo* info) override {
      TLoggingController::UpdateControl(info);
      if (selectRow >= 0 && dynamic_cast<TcxGroupingChangingInfo*>(info))
        ChangeRowSelection(std::exchange(selectRow, -1), true);
    }
  };
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < 8; ++r) rows.push_back({r % 2, r});
  for (int row : {0, 2}) {
    SCOPED_TRACE(row == 0 ? "a group row" : "a data row");
    auto run = [&](TSelectingController& c, bool incremental) {
      TcxDataControllerTestAccess::SetIncrementalChanges(c, incremental);
      c.SetMultiSelect(true);
      c.AddTypedItem(TcxIntegerValueType::Class());
      c.AddTypedItem(TcxIntegerValueType::Class());
      c.Fill(rows);
      c.Groups()->ChangeItemGroupIndex(0, 0);
      c.Groups()->FullExpand();
      c.selectRow = row;
      c.DeleteRecord(5);
      std::string s;
      for (int r = 0; r < c.RowCount(); ++r) s += c.IsRowSelected(r) ? "x" : ".";
      return s;
    };
    TSelectingController c, whole;
    const std::string selected = run(c, true);
    EXPECT_EQ(selected, run(whole, false));
    EXPECT_EQ(selected.find('x') != std::string::npos, row != 0) << selected;
  }
}

// Deletions taken in place, one by one (records of a group that keeps others, and the last of an
// inner group), leave every group where the whole run puts it: its level, first and last
// positions and expansion; with a group sum, its values; and the sum's item taken away after
// them, no group keeps a value.
TEST(ChangesAppliedAtOnce, GroupsAfterDeletionsInPlaceAreTheWholeRunsGroups) {
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < 12; ++r) rows.push_back({r % 2, r % 3, r});
  auto groupsText = [](TLoggingController& c) {
    const TcxDataGroups& groups = c.Info()->DataGroups();
    std::string s;
    for (int g = 0; g < groups.Count(); ++g) {
      const TcxDataGroupInfo& gi = groups.Items(g);
      s += std::to_string(gi.Level) + (gi.Expanded ? "+" : "-") + std::to_string(gi.FirstPos) + ".." +
           std::to_string(gi.LastPos) + "(";
      for (std::size_t i = 0; i < gi.SummaryValues.size(); ++i) s += std::string(VarToStr(gi.SummaryValues[i])) + ",";
      s += ") ";
    }
    return s;
  };
  // 0: no summary; 1: a group sum; 2: beside it an item over no column, which shows nothing.
  for (int items : {0, 1, 2}) {
    SCOPED_TRACE(items == 0 ? "no summary" : items == 1 ? "a group sum" : "a group sum and an item over no column");
    auto run = [&](TLoggingController& c, bool incremental, std::vector<std::string>& texts) {
      TcxDataControllerTestAccess::SetIncrementalChanges(c, incremental);
      for (int i = 0; i < 3; ++i) c.AddTypedItem(TcxIntegerValueType::Class());
      if (items > 0) c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(2), spGroup, "", skSum);
      if (items > 1) c.Summary()->DefaultGroupSummaryItems()->AddLinked(nullptr, spGroup, "", skSum);
      c.Fill(rows);
      c.Groups()->ChangeItemGroupIndex(0, 0);
      c.Groups()->ChangeItemGroupIndex(1, 1);
      c.Groups()->FullExpand();
      // The records made 3 (group 1, 0), 0 (0, 0), 6 (0, 0 left empty), 5 (1, 2) and 4 (0, 1).
      for (int r : {3, 0, 4, 3, 2}) {
        c.DeleteRecord(r);
        texts.push_back(groupsText(c));
      }
      if (items == 1) {
        c.Summary()->DefaultGroupSummaryItems()->Delete(0);
        texts.push_back(groupsText(c));
      }
    };
    TLoggingController c, whole;
    std::vector<std::string> got, want;
    run(c, true, got);
    run(whole, false, want);
    EXPECT_EQ(got, want);
    if (items == 1) {
      EXPECT_EQ(got.back().find(",)"), std::string::npos) << got.back();
    }
  }
}

// A summary change adds the records shown up in their order; a whole run after a record change
// adds them up in index order, which a float total tells apart (1e16 + 1 is 1e16 in a double).
// A record the filter hides, deleted in place, leaves the footer as the whole run gives it.
TEST(ChangesAppliedAtOnce, FooterAfterAHiddenRecordIsDeletedIsTheWholeRunsAfterASummaryChange) {
  TLoggingController sides[2];
  for (int i = 0; i < 2; ++i) {
    TLoggingController& c = sides[i];
    TcxDataControllerTestAccess::SetIncrementalChanges(c, i == 0);
    FillFooterOfEachKind(c, {1e16, 1.0, -1e16, 1.0, 5.0, 7.0}, false, TcxFloatValueType::Class());
    c.ChangeItemSortOrder(0, soDescending);
    c.Filter()->AddItem(nullptr, c.ItemObject(0), foNotEqual, 7.0, "7");
    c.Filter()->SetActive(true);
    c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(0), spFooter, "", skSum);
    c.DeleteRecord(5);
  }
  for (int i = 0; i < sides[0].Summary()->FooterSummaryItems()->Count(); ++i) {
    const Variant got = sides[0].Summary()->FooterSummaryValueAt(i), want = sides[1].Summary()->FooterSummaryValueAt(i);
    EXPECT_TRUE(SameTypedValue(got, want)) << "item " << i << ": " << TypedText(got) << " against " << TypedText(want);
  }
}

// The handlers a deletion runs (filter, comparison, summary) run inside the deletion, and a read
// after it runs none; a handler that frees the controller frees it inside the deletion.
TEST(ChangesAppliedAtOnce, HandlersRunInsideTheDeletionAndNotInTheReadAfterIt) {
  enum THandler { hFilter, hCompare, hSummary };
  for (THandler h : {hFilter, hCompare, hSummary}) {
    for (bool frees : {false, true}) {
      SCOPED_TRACE(std::to_string(int(h)) + (frees ? " frees" : ""));
      TWeakRef<TLoggingController> c(new TLoggingController);
      FillKIdV(*c.Get(), Records(100, [](int r) { return std::array<int, 3>{r % 3, r, (r * 37) % 100}; }));
      c->ChangeItemSortOrder(kV, soAscending);
      int calls = 0;
      bool armed = false;
      TLoggingController* raw = c.Get();
      auto called = [&] {
        ++calls;
        if (armed && frees) {
          armed = false;
          raw->Free();
        }
      };
      if (h == hFilter) c->SetOnFilterRecord([&](TcxCustomDataController*, int, bool& accept) {
        accept = true;
        called();
      });
      if (h == hCompare) c->OnCompare = [&](TcxCustomDataController*, int, int, int, const Variant& a, const Variant& b, int& r) {
        r = a.AsInteger() < b.AsInteger() ? -1 : a.AsInteger() > b.AsInteger() ? 1 : 0;
        called();
      };
      if (h == hSummary) {
        c->Summary()->FooterSummaryItems()->AddLinked(c->ItemObject(kV), spFooter, "", skSum);
        c->Summary()->FooterSummaryItems()->OnSummary = [&](TcxDataSummaryItems*, const TcxSummaryEventArguments&,
                                                             TcxSummaryEventOutArguments&) { called(); };
      }
      c->Refresh();
      calls = 0;
      armed = true;
      c->DeleteRecord(5);
      EXPECT_GT(calls, 0) << "run inside the deletion";
      if (frees) {
        EXPECT_TRUE(raw->IsFreed());
        ReleaseHeldObjects();
        EXPECT_EQ(c.Get(), nullptr);
        if (c.Get() != nullptr) c->Free();
        continue;
      }
      calls = 0;
      EXPECT_EQ(c->RowCount(), 99);
      c->FocusedRecordIndex();
      c->Summary()->FooterSummaryValueAt(0);
      EXPECT_EQ(calls, 0) << "no handler in the reads after it";
      c->Free();
    }
  }
}

// A deletion while the owner is being read or destroyed runs no summary handler: the handler
// would read a form half made or half freed. (A summary handler keeps a deletion off the road
// applied in place: this is the whole run's guard.)
TEST(ChangesAppliedAtOnce, ADeletionWhileTheOwnerIsReadOrDestroyedRunsNoSummaryHandler) {
  struct TReadingState : TFiler {
    static void Set(TComponent* c, bool on) { SetComponentStateFlag(c, csReading, on); }
  };
  for (bool destroying : {false, true}) {
    SCOPED_TRACE(destroying ? "destroying" : "reading");
    auto owner = MakeFreePtr<TComponent>(nullptr);
    TLoggingController c(owner.get());
    FillKIdV(c, Records(30, [](int r) { return std::array<int, 3>{r % 3, r, r}; }));
    c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(kV), spFooter, "", skSum);
    int calls = 0;
    c.Summary()->FooterSummaryItems()->OnSummary = [&](TcxDataSummaryItems*, const TcxSummaryEventArguments&,
                                                        TcxSummaryEventOutArguments&) { ++calls; };
    c.Refresh();
    ASSERT_GT(calls, 0) << "the handler is in use";
    calls = 0;
    if (destroying)
      owner->Destroying();
    else
      TReadingState::Set(owner.get(), true);
    c.DeleteRecord(4);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(c.GetRecordCount(), 29);
    if (!destroying) TReadingState::Set(owner.get(), false);
  }
}

// A filter handler that deletes a record while the records are filtered after a deletion, in a
// sorted and grouped view: a defined error, and nothing read out of bounds.
TEST(ChangesAppliedAtOnce, ARecordDeletedFromTheFilterHandlerRaisesADefinedError) {
  TLoggingController c;
  FillKIdV(c, Records(20, [](int r) { return std::array<int, 3>{r % 3, r, r}; }));
  c.SetOptions(c.GetOptions() + dcoGroupsAlwaysExpanded);
  c.ChangeItemSortOrder(kId, soDescending);
  c.Groups()->ChangeItemGroupIndex(kK, 0);
  bool armed = false;
  c.SetOnFilterRecord([&](TcxCustomDataController* dc, int, bool& accept) {
    accept = true;
    if (!armed) return;
    armed = false;
    dc->DeleteRecord(dc->GetRecordCount() - 1);
  });
  c.DeleteRecord(0);
  armed = true;
  EXPECT_THROW(c.DeleteRecord(0), EListError);
  EXPECT_FALSE(armed);
  // The handler's deletion was refused; the caller's was made.
  EXPECT_EQ(c.GetRecordCount(), 18);
  // Each row names a record that is there. Right after the refused change the groups, which the
  // run cut short did not cut again, still count the record the caller's deletion took: a row
  // whose place is past the record list names none, not what lies past the list's end.
  auto rowsNameRecordsThatAreThere = [&c](bool orNone) {
    for (int r = 0; r < c.RowCount(); ++r) {
      const int record = c.RowInfoAt(r).RecordIndex;
      EXPECT_TRUE((record >= 0 && record < c.GetRecordCount()) || (orNone && record == -1))
          << "row " << r << " names record " << record;
    }
  };
  rowsNameRecordsThatAreThere(true);
  c.SetOnFilterRecord(nullptr);
  c.Refresh();
  rowsNameRecordsThatAreThere(false);
  EXPECT_EQ(c.RowCount(), 18 + 3);
}

// A controller freed right after a deletion: the deletion's run was made inside it, and the
// controller goes whole with the objects held for code under way.
TEST(ChangesAppliedAtOnce, AControllerFreedRightAfterADeletionLeavesNothingBehind) {
  TWeakRef<TLoggingController> c(new TLoggingController);
  FillKIdV(*c.Get(), Records(30, [](int r) { return std::array<int, 3>{r % 3, r, r}; }));
  c->ChangeItemSortOrder(kV, soDescending);
  c->Groups()->ChangeItemGroupIndex(kK, 0);
  c->Log.clear();
  c->DeleteRecord(3);
  EXPECT_FALSE(c->Log.empty()) << "the owner is told inside the deletion";
  EXPECT_EQ(c->Info()->LockCount(), 0);
  c->Free();
  ReleaseHeldObjects();
  ASSERT_EQ(c.Get(), nullptr);
}

// A record deleted from the after-summary handler leaves no row naming a record that is gone.
TEST(ChangesAppliedAtOnce, ARecordDeletedFromTheAfterSummaryHandlerLeavesNoRowWithoutARecord) {
  for (bool grouped : {false, true}) {
    SCOPED_TRACE(grouped ? "grouped" : "plain");
    TLoggingController c;
    FillKIdV(c, Records(8, [](int r) { return std::array<int, 3>{r % 2, r, r}; }));
    if (grouped) c.Groups()->ChangeItemGroupIndex(kK, 0);
    c.SetOptions(c.GetOptions() + dcoGroupsAlwaysExpanded);
    c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(kV), spFooter, "", skSum);
    bool armed = true;
    c.Summary()->OnAfterSummary = [&](TcxDataSummary*) {
      if (!armed) return;
      armed = false;
      c.DeleteRecord(c.GetRecordCount() - 1);
    };
    c.Refresh();
    EXPECT_FALSE(armed);
    EXPECT_EQ(c.GetRecordCount(), 7);
    EXPECT_EQ(c.RowCount(), grouped ? 9 : 7);
    for (int r = 0; r < c.RowCount(); ++r) EXPECT_GE(c.RowInfoAt(r).RecordIndex, 0) << "row " << r;
    EXPECT_EQ(c.Summary()->FooterSummaryValueAt(0).AsInteger(), 21);
  }
}

// An edit the column refuses (a text in an Integer column) after the view made ready to apply it
// in place changes nothing, and leaves nothing for the runs after it: a sort made next sorts
// every record, a grouping made next groups them (the edit's in-place step was taken by the next
// run instead: the sort was skipped and the groups were cut from the edit's road).
TEST(ChangesAppliedAtOnce, AnEditTheColumnRefusesLeavesNothingForTheNextRun) {
  for (bool grouping : {false, true}) {
    SCOPED_TRACE(grouping ? "grouped next" : "sorted next");
    TLoggingController c;
    FillKIdV(c, Records(12, [](int r) { return std::array<int, 3>{r % 3, r, (r * 7) % 12}; }));
    c.ChangeItemSortOrder(kId, soAscending);
    c.DeleteRecord(0);  // the list goes live
    EXPECT_ANY_THROW(c.SetValue(4, kId, Variant(String("not a number"))));
    if (grouping) {
      c.Groups()->ChangeItemGroupIndex(kK, 0);
      c.Groups()->FullExpand();
      EXPECT_EQ(c.RowCount(), 11 + 3);
      std::string rows;
      for (int r = 0; r < c.RowCount(); ++r) rows += RowText(c, r) + " ";
      EXPECT_EQ(rows, "g0:0+ 3 6 9 g0:1+ 1 4 7 10 g0:2+ 2 5 8 11 ");
    } else {
      c.ChangeItemSortOrder(kId, soDescending);
      std::vector<int> ids;
      for (int r = 0; r < c.RowCount(); ++r) ids.push_back(IdOf(c, c.RowInfoAt(r).RecordIndex));
      EXPECT_EQ(ids, (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    }
  }
}

namespace {

using dbdata_fixture::People;
using dbdata_fixture::TTestDBController;

// `c` bound to `p` (its ids and names), changes applied in place or not, and the third record
// deleted on the data set (`beforeDelete` runs just before): whether the deletion left the
// records without reading them again.
bool DeleteTheThird(People& p, TTestDBController& c, bool inPlace, const std::function<void()>& beforeDelete = {}) {
  TcxDataControllerTestAccess::SetIncrementalChanges(c, inPlace);
  c.AddColumn("id");
  c.AddColumn("name");
  c.SetDataSource(&p.src);
  p.ds.SetRecNo(3);
  const int loads = c.LoadCount();
  if (beforeDelete) beforeDelete();
  p.ds.Delete();
  return c.LoadCount() == loads;
}

}  // namespace

// Through a bound in-memory data set: the footer total read right after `First(); Delete();` is
// that of the records left, and a closed data set leaves no total.
TEST(ChangesAppliedAtOnce, BoundFooterTotalFollowsDeletionsAndTheClose) {
  People p(10);
  TTestDBController c;
  c.AddColumn("id");
  c.AddColumn("name");
  c.SetDataSource(&p.src);
  c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(0), spFooter, "", skSum);
  ASSERT_EQ(c.Summary()->FooterSummaryValueAt(0).AsInteger(), 55);
  p.ds.First();
  p.ds.Delete();
  EXPECT_EQ(c.Summary()->FooterSummaryValueAt(0).AsInteger(), 54);
  p.ds.First();
  p.ds.Delete();
  EXPECT_EQ(c.Summary()->FooterSummaryValueAt(0).AsInteger(), 52);
  p.ds.Close();
  EXPECT_EQ(c.RowCount(), 0);
  const Variant closed = c.Summary()->FooterSummaryValueAt(0);
  EXPECT_TRUE(closed.IsNull()) << std::string(VarToStr(closed));
}

// A bound data set's deletion reloads inside the data set's delete: a filter handler runs there,
// and the records read right after it are those left.
TEST(ChangesAppliedAtOnce, BoundDeletionRunsItsHandlersInsideTheDelete) {
  People p(12);
  TTestDBController c;
  c.AddColumn("id");
  c.AddColumn("name");
  c.SetDataSource(&p.src);
  c.ChangeItemSortOrder(1, soDescending);
  int calls = 0;
  c.SetOnFilterRecord([&](TcxCustomDataController*, int, bool& accept) {
    accept = true;
    ++calls;
  });
  c.Refresh();
  p.ds.First();
  calls = 0;
  p.ds.Delete();
  EXPECT_GT(calls, 0);
  calls = 0;
  EXPECT_EQ(c.RowCount(), 11);
  EXPECT_EQ(calls, 0);
}

// A bound grouped view with a key field and a row selected: a deletion keeps each group's
// expansion and the selection by their values, read before the deletion reloaded the records and
// moved their indexes (they were read after it, from the records then at the old indexes: the
// states went to other groups, and a last group's first record was read past the records left,
// raising a list index error).
TEST(ChangesAppliedAtOnce, BoundDeletionInAGroupedViewKeepsExpansionAndSelection) {
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "the first record deleted" : "one of the last deleted");
    People p(12);
    TTestDBController c;
    c.AddColumn("id");
    c.AddColumn("name");
    c.AddColumn("city");
    c.SetKeyFieldNames("id");
    c.SetMultiSelect(true);
    c.SetDataSource(&p.src);
    c.Groups()->ChangeItemGroupIndex(2, 0);
    c.Groups()->FullExpand();
    auto expansion = [&c] {
      std::string s;
      for (int r = 0; r < c.RowCount(); ++r)
        if (c.RowInfoAt(r).Level == 0)
          s += std::string(c.GetDisplayText(c.RowInfoAt(r).RecordIndex, 2)) + (c.RowInfoAt(r).Expanded ? "+ " : "- ");
      return s;
    };
    for (int r = 0; r < c.RowCount(); ++r)
      if (c.RowInfoAt(r).Level == 0 && c.GetDisplayText(c.RowInfoAt(r).RecordIndex, 2) == "Oslo")
        c.Groups()->ChangeRowExpanding(r, false, false);
    ASSERT_EQ(expansion(), "Kyiv+ Lima+ Oslo- Rome+ ");
    c.ChangeRowSelection(c.RowCount() - 1, true);
    const Variant selectedId = c.GetValue(c.RowInfoAt(c.RowCount() - 1).RecordIndex, 0);
    if (first) {
      p.ds.First();
    } else {
      p.ds.Last();
      if (p.ds.FieldByName("id")->Value() == selectedId) p.ds.Prior();
    }
    EXPECT_NO_THROW(p.ds.Delete());
    EXPECT_EQ(expansion(), "Kyiv+ Lima+ Oslo- Rome+ ");
    ASSERT_EQ(c.CountSelectedRows(), 1);
    EXPECT_EQ(c.GetValue(c.RowInfoAt(c.GetSelectedRowIndex(0)).RecordIndex, 0), selectedId);
  }
}

namespace {

// The level-0 group rows of a bound controller: each group's value (the display text of `item`)
// with "+" when expanded, "-" when not.
std::string GroupStates(TTestDBController& c, int item) {
  std::string s;
  for (int r = 0; r < c.RowCount(); ++r)
    if (c.RowInfoAt(r).Level == 0)
      s += std::string(c.GetDisplayText(c.RowInfoAt(r).RecordIndex, item)) + (c.RowInfoAt(r).Expanded ? "+ " : "- ");
  return s;
}

}  // namespace

// A bound grouped view deletes a group's first row as the navigator does: every group keeps its
// state by its value, with a key field or without, sorted or not. The states were read from the
// records after the reload, at the old indexes: the deleted record's group was saved under the
// value of the record after it, and came back collapsed. Without dcoSaveExpanding every group
// comes back collapsed, as a build leaves it (but the focused record's, which the focus may open).
TEST(ChangesAppliedAtOnce, BoundDeletionOfAGroupsFirstRowKeepsEveryGroupsState) {
  for (bool saving : {true, false})
    for (bool keyed : {false, true})
      for (bool sorted : {false, true})
        for (int group = 0; group < 3; ++group) {
          SCOPED_TRACE(std::string(saving ? "" : "not saving expansion, ") + (keyed ? "keyed, " : "") +
                       (sorted ? "sorted by N descending, " : "") + "group " + std::to_string(group));
          TMemDataSet ds(nullptr);
          ds.AddFieldDef("ID", ftInteger);
          ds.AddFieldDef("G", ftString, 2);
          ds.AddFieldDef("N", ftInteger);
          for (int i = 0; i < 30; ++i) ds.AppendRow({i + 1, std::string(1, "ABC"[i % 3]), (i * 7) % 30});
          TDataSource src(nullptr);
          src.SetDataSet(&ds);
          ds.Open();
          TTestDBController c;
          c.AddColumn("ID");
          c.AddColumn("G");
          c.AddColumn("N");
          if (keyed) c.SetKeyFieldNames("ID");
          if (!saving) c.SetOptions(c.GetOptions() - dcoSaveExpanding);
          c.SetDataSource(&src);
          if (sorted) c.ChangeItemSortOrder(2, soDescending);
          c.Groups()->ChangeItemGroupIndex(1, 0);
          c.Groups()->FullExpand();
          // A group collapsed stays so: the one whose record the data set's cursor does not move
          // to (the cursor's record is focused, which opens its group).
          std::vector<int> groupRows;
          for (int r = 0; r < c.RowCount(); ++r)
            if (c.RowInfoAt(r).Level == 0) groupRows.push_back(r);
          ASSERT_EQ(groupRows.size(), 3u);
          c.Groups()->ChangeRowExpanding(groupRows[std::size_t((group + 2) % 3)], false, false);
          const std::string before = GroupStates(c, 1);
          int row = -1;
          for (int r = 0, seen = 0; r < c.RowCount(); ++r)
            if (c.RowInfoAt(r).Level == 0 && seen++ == group) row = r + 1;
          c.ChangeFocusedRowIndex(row);
          const Variant deleted = c.GetValue(c.FocusedRecordIndex(), 0);
          c.DeleteFocused();
          EXPECT_EQ(c.GetRecordCount(), 29);
          EXPECT_EQ(ds.Locate("ID", deleted, {}), false);
          if (saving) {
            EXPECT_EQ(GroupStates(c, 1), before);
            continue;
          }
          // The focused record's group as the focus leaves it.
          ASSERT_GE(c.FocusedRecordIndex(), 0);
          const std::string focused = c.GetDisplayText(c.FocusedRecordIndex(), 1);
          std::string collapsed = GroupStates(c, 1);
          for (const char* g : {"A", "B", "C"})
            if (focused != g) collapsed.replace(collapsed.find(g) + 1, 1, "-");
          EXPECT_EQ(GroupStates(c, 1), collapsed);
        }
}

// A CSV file of 3,000 records read by the CSV query and copied into an in-memory data set, grouped
// by one column and sorted by another, some groups collapsed: records deleted one by one as the
// navigator does (a group's first row, or another row) leave every group in the state it had,
// until its last record goes, but for the group of the record focused then (the data set's
// cursor), which opens.
TEST(ChangesAppliedAtOnce, BoundDeletionsFromAFileKeepEveryGroupsState) {
  dbdata_fixture::TCsvFolder folder;
  std::string text = "id,region,qty,product\r\n";
  for (int i = 0; i < 3000; ++i)
    text += std::to_string(i + 1) + ",R" + std::to_string((i * 37) % 23) + "," + std::to_string((i * 7919) % 1000) +
            ",P" + std::to_string(i % 17) + "\r\n";
  folder.Write("orders.csv", text);
  TADOQuery q(nullptr);
  q.SetConnectionString(folder.Connection());
  q.SQL()->SetText("SELECT * FROM orders.csv");
  q.Open();
  TMemDataSet ds(nullptr);
  for (Integer f = 0; f < q.FieldCount(); ++f) {
    TField* field = q.Fields()->Fields(f);
    ds.AddFieldDef(field->FieldName(), field->DataType(), field->Size());
  }
  for (q.First(); !q.Eof(); q.Next()) {
    std::vector<Variant> row;
    for (Integer f = 0; f < q.FieldCount(); ++f) row.push_back(q.Fields()->Fields(f)->Value());
    ds.AppendRow(row);
  }
  TDataSource src(nullptr);
  src.SetDataSet(&ds);
  ds.Open();
  ASSERT_EQ(ds.RecordCount(), 3000);
  TTestDBController c;
  c.SetDataSource(&src);
  c.ColumnsFromDataSet();
  c.ChangeItemSortOrder(2, soDescending);
  c.Groups()->ChangeItemGroupIndex(1, 0);
  c.Groups()->FullExpand();
  // What each group's state is by its value; every fourth group collapsed.
  std::map<std::string, bool> expanded;
  for (int r = c.RowCount() - 1, g = 0; r >= 0; --r)
    if (c.RowInfoAt(r).Level == 0) {
      const bool open = g++ % 4 != 0;
      if (!open) c.Groups()->ChangeRowExpanding(r, false, false);
      expanded[std::string(c.GetDisplayText(c.RowInfoAt(r).RecordIndex, 1))] = open;
    }
  auto states = [&c] {
    std::map<std::string, bool> now;
    for (int r = 0; r < c.RowCount(); ++r) {
      const TcxRowInfo ri = c.RowInfoAt(r);
      if (ri.Level == 0) now[std::string(c.GetDisplayText(ri.RecordIndex, 1))] = ri.Expanded;
    }
    return now;
  };
  ASSERT_EQ(states(), expanded);
  std::mt19937 random(134);
  for (int step = 0; step < 46; ++step) {
    SCOPED_TRACE("deletion " + std::to_string(step));
    // A group's first row at every other step, a data row at the others.
    std::vector<int> rows;
    for (int r = 0; r < c.RowCount(); ++r)
      if (c.RowInfoAt(r).Level == 1 && (step % 2 == 1 || c.RowInfoAt(r - 1).Level == 0)) rows.push_back(r);
    ASSERT_FALSE(rows.empty());
    c.ChangeFocusedRowIndex(rows[random() % rows.size()]);
    c.DeleteFocused();
    ASSERT_EQ(c.GetRecordCount(), 3000 - step - 1);
    std::map<std::string, bool> now = states();
    for (auto it = expanded.begin(); it != expanded.end();)
      it = now.count(it->first) != 0 ? std::next(it) : expanded.erase(it);
    ASSERT_GE(c.FocusedRecordIndex(), 0);
    expanded[std::string(c.GetDisplayText(c.FocusedRecordIndex(), 1))] = true;
    ASSERT_EQ(now, expanded);
  }
}

// A deletion the controller applies in place leaves the focus as a reload leaves it: what the
// owner is told of the focus at the next change of it is the same, whether the deletion was
// applied in place or read again (a reload focuses its record anew, so that unfocusing the row
// then tells the record it leaves, though it is the one a move away from it names too).
TEST(ChangesAppliedAtOnce, BoundDeletionInPlaceLeavesTheFocusAsAReloadDoes) {
  struct TFocusLog : TTestDBController {
    void UpdateControl(TcxUpdateControlInfo* info) override {
      if (auto* r = dynamic_cast<TcxFocusedRecordChangedInfo*>(info))
        Log.push_back(Format("record %d %d", {r->PrevFocusedRecordIndex, r->FocusedRecordIndex}));
      else
        TTestDBController::UpdateControl(info);
    }
  };
  const struct {
    const char* Name;
    std::function<void(TFocusLog&)> Then;
  } nexts[] = {
      {"unfocused", [](TFocusLog& c) { c.ChangeFocusedRowIndex(-1); }},
      {"the first row focused", [](TFocusLog& c) { c.ChangeFocusedRowIndex(0); }},
      {"the next row focused", [](TFocusLog& c) { c.ChangeFocusedRowIndex(c.FocusedRowIndex() + 1); }},
  };
  for (const auto& next : nexts) {
    SCOPED_TRACE(next.Name);
    std::vector<String> told[2];
    for (int inPlace = 0; inPlace < 2; ++inPlace) {
      People p(8);
      TFocusLog c;
      ASSERT_EQ(DeleteTheThird(p, c, inPlace == 1), inPlace == 1);
      c.Log.clear();
      next.Then(c);
      told[inPlace] = c.Log;
    }
    EXPECT_EQ(told[1], told[0]);
  }
}

// A value the owner writes into a record while it hears of a deletion applied in place leaves
// the records other than the data set's: the next move of the cursor reads them again, as it does
// after a reload, and shows the data set's value (the owner's value stayed before, the deletion's
// own change letting every change inside it pass as applied in place).
TEST(ChangesAppliedAtOnce, BoundDeletionInPlaceHearsAChangeItsOwnerMakes) {
  struct TWritingOwner : TTestDBController {
    bool Armed = false;
    void UpdateControl(TcxUpdateControlInfo* info) override {
      TTestDBController::UpdateControl(info);
      if (!Armed || GetRecordCount() == 0) return;
      Armed = false;
      SetValue(0, 1, Variant(String("written")));
    }
  };
  for (int inPlace = 0; inPlace < 2; ++inPlace) {
    SCOPED_TRACE(inPlace == 1 ? "applied in place" : "read again");
    People p(6);
    TWritingOwner c;
    ASSERT_EQ(DeleteTheThird(p, c, inPlace == 1, [&] { c.Armed = true; }), inPlace == 1);
    ASSERT_FALSE(c.Armed);
    p.ds.SetRecNo(1);
    EXPECT_EQ(c.Column(1), (std::vector<String>{"n1", "n2", "n4", "n5", "n6"}));
  }
}
