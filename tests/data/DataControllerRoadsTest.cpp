// The road each change takes through the data controller in each kind of view, asked of the
// counters of the roads (TcxDataControllerTestAccess): a change that fell back to the whole
// pipeline where it was taken in place shows here, though its result is the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DBDataFixture.h"
#include "DataControllerFixture.h"
#include "data/cxCustomDataInternal.h"
#include "data/cxFilter.h"
#include "rtl/Variants.h"

using namespace korvan;
using namespace dc_fixture;
using namespace dbdata_fixture;

namespace {

constexpr int kRoadKey = 0, kRoadId = 1, kRoadValue = 2;  // items: a grouping key, an id, a summed value

const char* const kRoadNames[] = {
    "records deleted live", "records deleted flat", "records inserted live", "records appended live",
    "records edit placed live", "records key moved", "records kept for edit", "records loaded",
    "groups key moved", "groups kept", "groups record removed", "groups built",
    "group summaries of chain", "group summaries calculated", "footer calculated",
    "footer from kept", "group summaries from kept", "chain item replaced", "group records read again",
    "data set change in place", "data set fields bound", "data set move untold", "data set move focused", "run without records",
};
static_assert(std::size(kRoadNames) == drRoadCount);

// The roads taken since the counters were reset, by name, in the order of the roads.
std::string RoadsTaken(const TcxCustomDataController& c) {
  std::string s;
  for (int r = 0; r < drRoadCount; ++r)
    if (TcxDataControllerTestAccess::Road(c, TcxDataRoad(r)) != 0) s += std::string(s.empty() ? "" : ", ") + kRoadNames[r];
  return s;
}

// A view, a change, the roads the change took ("" for none: nothing to do).
struct TRoadOfChange {
  const char* View;
  const char* Change;
  const char* Roads;
};

enum class TView { Plain, Sorted, Filtered, Grouped, Selected, GroupedSelected, Master };
const char* const kViewNames[] = {"plain", "sorted", "filtered", "grouped", "selected", "grouped and selected", "master"};

// 40 records: K = r % 4, id r, V up to 1.9 10^9 (Null in every fifth: the totals pass 32 bits
// with Nulls among the values); a footer Sum over V, and in a grouped view a group Sum; sorted by
// V; filtered to K <> 0; every row selected (grouped too: the selection cannot follow the list in
// place there); a master of a relation.
void MakeView(TLoggingController& c, TView view) {
  for (int i = 0; i < 3; ++i) c.AddTypedItem(TcxIntegerValueType::Class());
  c.SetMultiSelect(true);
  c.BeginUpdate();
  c.SetRecordCount(40);
  for (int r = 0; r < 40; ++r) {
    c.SetValue(r, kRoadKey, r % 4);
    c.SetValue(r, kRoadId, r);
    c.SetValue(r, kRoadValue, r % 5 == 0 ? Null() : Variant(100000000 * (r % 20)));
  }
  c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(kRoadValue), spFooter, "", skSum);
  if (view == TView::Sorted) c.ChangeItemSortOrder(kRoadValue, soDescending);
  if (view == TView::Filtered) {
    c.Filter()->AddItem(nullptr, c.ItemObject(kRoadKey), foNotEqual, 0, "0");
    c.Filter()->SetActive(true);
  }
  if (view == TView::Grouped || view == TView::GroupedSelected) {
    c.Groups()->ChangeItemGroupIndex(kRoadKey, 0);
    c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(kRoadValue), spGroup, "", skSum);
  }
  c.EndUpdate();
  if (view == TView::Grouped || view == TView::GroupedSelected) c.Groups()->FullExpand();
  if (view == TView::Selected || view == TView::GroupedSelected) c.SelectAll();
  if (view == TView::Master) c.RelationList()->AddRelation(nullptr);
}

}  // namespace

// Deletions one by one, then the list read whole (it settles): after four deletions or more the
// next one goes live again at once; after fewer it takes the flat list, and goes live only after
// the wait (a road that reads the list whole after each deletion pays nothing for going live).
TEST(DataControllerRoads, AnEpisodeOfDeletionsDecidesWhetherTheNextGoesLive) {
  const TView views[] = {TView::Plain, TView::Sorted, TView::Filtered, TView::Selected, TView::Grouped};
  for (TView view : views)
    for (int episode : {2, 5}) {
      SCOPED_TRACE(std::string(kViewNames[int(view)]) + ", " + std::to_string(episode) + " deletions");
      TLoggingController c;
      MakeView(c, view);
      for (int i = 0; i < episode; ++i) c.DeleteRecord(1);
      (void)c.Info()->RecordList();
      TcxDataControllerTestAccess::ResetRoads(c);
      c.DeleteRecord(1);
      EXPECT_EQ(RoadsTaken(c).find(episode >= 4 ? "records deleted live" : "records deleted flat"), 0u) << RoadsTaken(c);
    }
}

// Each change of one record outside a bracket, against each unbound view: the roads its run took.
TEST(DataControllerRoads, EachChangeInEachViewTakesItsRoad) {
  struct TChange {
    const char* Name;
    std::function<void(TLoggingController&)> Make;
  };
  const TChange changes[] = {
      {"deletion", [](TLoggingController& c) { c.DeleteRecord(7); }},
      {"insertion", [](TLoggingController& c) { c.InsertRecord(7); }},
      {"append", [](TLoggingController& c) { c.AppendRecord(); }},
      {"edit of the summed value (the sort key when sorted)", [](TLoggingController& c) { c.SetValue(7, kRoadValue, 5); }},
      {"edit of the grouping key", [](TLoggingController& c) { c.SetValue(7, kRoadKey, 2); }},
      {"edit of another value", [](TLoggingController& c) { c.SetValue(7, kRoadId, 100); }},
      {"two edits of the summed value in one group",
       [](TLoggingController& c) {
         c.SetValue(7, kRoadValue, 5);
         TcxDataControllerTestAccess::ResetRoads(c);
         c.SetValue(11, kRoadValue, 6);
       }},
      {"collapse", [](TLoggingController& c) { c.Groups()->ChangeRowExpanding(0, false, false); }},
      {"selection", [](TLoggingController& c) { c.ChangeRowSelection(3, true); }},
  };
  const TRoadOfChange expected[] = {
      {"plain", "deletion", "records deleted live, footer from kept"},
      {"plain", "insertion", "records inserted live, footer from kept"},
      {"plain", "append", "records appended live, footer from kept"},
      {"plain", "edit of the summed value (the sort key when sorted)", "records edit placed live, footer from kept"},
      {"plain", "edit of the grouping key", "records edit placed live, footer from kept"},
      {"plain", "edit of another value", "records edit placed live, footer from kept"},
      {"plain", "two edits of the summed value in one group", "records edit placed live, footer from kept"},
      {"plain", "collapse", ""},
      {"plain", "selection", "run without records"},
      {"sorted", "deletion", "records deleted live, footer from kept"},
      {"sorted", "insertion", "records inserted live, footer from kept"},
      {"sorted", "append", "records appended live, footer from kept"},
      {"sorted", "edit of the summed value (the sort key when sorted)", "records edit placed live, footer from kept"},
      {"sorted", "edit of the grouping key", "records edit placed live, footer from kept"},
      {"sorted", "edit of another value", "records edit placed live, footer from kept"},
      {"sorted", "two edits of the summed value in one group", "records edit placed live, footer from kept"},
      {"sorted", "collapse", ""},
      {"sorted", "selection", "run without records"},
      {"filtered", "deletion", "records deleted live, footer from kept"},
      {"filtered", "insertion", "records loaded, footer calculated"},
      {"filtered", "append", "records loaded, footer calculated"},
      {"filtered", "edit of the summed value (the sort key when sorted)", "records loaded, footer calculated"},
      {"filtered", "edit of the grouping key", "records loaded, footer calculated"},
      {"filtered", "edit of another value", "records loaded, footer calculated"},
      {"filtered", "two edits of the summed value in one group", "records loaded, footer calculated"},
      {"filtered", "collapse", ""},
      {"filtered", "selection", "run without records"},
      {"grouped", "deletion", "records deleted live, groups record removed, footer from kept, group summaries from kept"},
      {"grouped", "insertion", "records loaded, groups built, group summaries calculated, footer calculated"},
      {"grouped", "append", "records loaded, groups built, group summaries calculated, footer calculated"},
      {"grouped", "edit of the summed value (the sort key when sorted)", "records kept for edit, groups kept, group summaries of chain, footer from kept"},
      {"grouped", "edit of the grouping key", "records key moved, groups key moved, group summaries of chain, footer from kept"},
      {"grouped", "edit of another value", "records kept for edit, groups kept, group summaries of chain, footer from kept"},
      {"grouped", "two edits of the summed value in one group", "records kept for edit, groups kept, group summaries of chain, footer from kept, chain item replaced"},
      {"grouped", "collapse", "run without records"},
      {"grouped", "selection", "run without records"},
      {"selected", "deletion", "records deleted live, footer from kept"},
      {"selected", "insertion", "records loaded, footer calculated"},
      {"selected", "append", "records loaded, footer calculated"},
      {"selected", "edit of the summed value (the sort key when sorted)", "records loaded, footer calculated"},
      {"selected", "edit of the grouping key", "records loaded, footer calculated"},
      {"selected", "edit of another value", "records loaded, footer calculated"},
      {"selected", "two edits of the summed value in one group", "records loaded, footer calculated"},
      {"selected", "collapse", ""},
      {"selected", "selection", ""},
      {"grouped and selected", "deletion", "records deleted flat, groups record removed, footer from kept, group summaries from kept"},
      {"grouped and selected", "insertion", "records loaded, groups built, group summaries calculated, footer calculated"},
      {"grouped and selected", "append", "records loaded, groups built, group summaries calculated, footer calculated"},
      {"grouped and selected", "edit of the summed value (the sort key when sorted)", "records kept for edit, groups kept, group summaries of chain, footer from kept"},
      {"grouped and selected", "edit of the grouping key", "records loaded, groups built, group summaries calculated, footer calculated"},
      {"grouped and selected", "edit of another value", "records kept for edit, groups kept, group summaries of chain, footer from kept"},
      {"grouped and selected", "two edits of the summed value in one group", "records kept for edit, groups kept, group summaries of chain, footer from kept, chain item replaced"},
      {"grouped and selected", "collapse", "run without records"},
      {"grouped and selected", "selection", ""},
      {"master", "deletion", "records loaded, footer calculated"},
      {"master", "insertion", "records loaded, footer calculated"},
      {"master", "append", "records loaded, footer calculated"},
      {"master", "edit of the summed value (the sort key when sorted)", "records loaded, footer calculated"},
      {"master", "edit of the grouping key", "records loaded, footer calculated"},
      {"master", "edit of another value", "records loaded, footer calculated"},
      {"master", "two edits of the summed value in one group", "records loaded, footer calculated"},
      {"master", "collapse", ""},
      {"master", "selection", "run without records"},
  };
  std::size_t row = 0;
  for (int v = 0; v < int(std::size(kViewNames)); ++v)
    for (const TChange& change : changes) {
      ASSERT_LT(row, std::size(expected));
      const TRoadOfChange& e = expected[row++];
      ASSERT_STREQ(e.View, kViewNames[v]);
      ASSERT_STREQ(e.Change, change.Name);
      TLoggingController c;
      MakeView(c, TView(v));
      TcxDataControllerTestAccess::ResetRoads(c);
      change.Make(c);
      EXPECT_EQ(RoadsTaken(c), e.Roads) << e.Change << " in a " << e.View << " view";
    }
  EXPECT_EQ(row, std::size(expected));
}

// A footer with no item: deletions in place one after another keep its (empty) values as they
// are, whatever the Null option, rather than calculating it over the records left at each.
TEST(DataControllerRoads, DeletionsWithNoFooterItemCalculateNoFooter) {
  const struct {
    const char* Name;
    bool Sorted, NullIgnore;
  } views[] = {{"plain", false, false}, {"sorted", true, false}, {"sorted, Nulls ignored", true, true}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.Name);
    TLoggingController c;
    for (int i = 0; i < 3; ++i) c.AddTypedItem(TcxIntegerValueType::Class());
    c.BeginUpdate();
    c.SetRecordCount(20);
    for (int r = 0; r < 20; ++r) {
      c.SetValue(r, kRoadKey, r % 4);
      c.SetValue(r, kRoadId, r);
      c.SetValue(r, kRoadValue, r % 5 == 0 ? Null() : Variant(r * 7 % 13));
    }
    if (v.Sorted) c.ChangeItemSortOrder(kRoadValue, soAscending);
    if (v.NullIgnore) c.Summary()->SetOptions(c.Summary()->Options() + soNullIgnore);
    c.EndUpdate();
    for (int i = 0; i < 3; ++i) {
      TcxDataControllerTestAccess::ResetRoads(c);
      c.DeleteRecord(5);
      EXPECT_EQ(RoadsTaken(c), "records deleted live, footer from kept") << "deletion " << i;
      EXPECT_TRUE(c.Summary()->FooterSummaryValueAt(0).IsNull()) << "deletion " << i;
    }
  }
}

namespace {

enum class TBoundView { WithoutKeys, WithKeys, GridMode, Grouped, Filtered };
const char* const kBoundViewNames[] = {"bound", "bound with key fields", "grid mode", "bound grouped",
                                       "bound filtered"};

// A data set of 40 records (k = r % 4, id r, v = 10 r) bound to a controller with a footer Sum
// over v; grouped by k with a group Sum over v, or filtered to k <> 1 (the record after the first,
// where a deletion of the first leaves the cursor, hidden).
struct TBound {
  TMemDataSet Ds{nullptr};
  TDataSource Src{nullptr};
  TTestDBController C;
  explicit TBound(TBoundView view) {
    Ds.AddFieldDef("k", ftInteger);
    Ds.AddFieldDef("id", ftInteger);
    Ds.AddFieldDef("v", ftInteger);
    for (int r = 0; r < 40; ++r) Ds.AppendRow({r % 4, r, 10 * r});
    Src.SetDataSet(&Ds);
    Ds.Open();
    C.AddColumn("k");
    C.AddColumn("id");
    C.AddColumn("v");
    C.SetMultiSelect(true);
    if (view == TBoundView::WithKeys) C.SetKeyFieldNames("id");
    if (view == TBoundView::GridMode) C.DataModeController()->SetGridMode(true);
    C.SetDataSource(&Src);
    C.Summary()->FooterSummaryItems()->AddLinked(C.ItemObject(2), spFooter, "", skSum);
    if (view == TBoundView::Grouped) {
      C.Groups()->ChangeItemGroupIndex(0, 0);
      C.Summary()->DefaultGroupSummaryItems()->AddLinked(C.ItemObject(2), spGroup, "", skSum);
    }
    if (view == TBoundView::Filtered) {
      C.Filter()->AddItem(nullptr, C.ItemObject(0), foNotEqual, 1, "1");
      C.Filter()->SetActive(true);
    }
  }
  void Set(const char* field, int value) {
    Ds.FieldByName(field)->SetAsInteger(value);
    Ds.Post();
  }
  // The cursor and the focused record after a change: the cursor's number, the focused record's
  // index and its id, as an Integer.
  void ExpectCursorAndFocus(int recNo, int focused, int id) {
    EXPECT_EQ(Ds.RecNo(), recNo);
    EXPECT_EQ(C.FocusedRecordIndex(), focused);
    const Variant got = C.GetValue(C.FocusedRecordIndex(), 1);
    EXPECT_EQ(got.VarType(), varInteger);
    EXPECT_EQ(got, Variant(id));
  }
};

}  // namespace

// Each change made through a bound data set, against each bound view: the roads it took.
TEST(DataControllerRoads, EachDataSetChangeInEachBoundViewTakesItsRoad) {
  struct TChange {
    const char* Name;
    std::function<void(TBound&)> Make;
  };
  // Each from the first record (a move of its own before the counters are reset).
  const TChange changes[] = {
      {"deletion", [](TBound& b) { b.Ds.Delete(); }},
      {"insertion", [](TBound& b) { b.Ds.Insert(); b.Set("id", 100); }},
      {"append", [](TBound& b) { b.Ds.Append(); b.Set("id", 100); }},
      {"edit of the summed value", [](TBound& b) { b.Ds.Edit(); b.Set("v", 5); }},
      {"move", [](TBound& b) { b.Ds.Next(); }},
      {"selection", [](TBound& b) { b.C.ChangeRowSelection(3, true); }},
  };
  const TRoadOfChange expected[] = {
      {"bound", "deletion", "records deleted live, footer from kept, data set change in place"},
      {"bound", "insertion", "records loaded, footer calculated"},
      {"bound", "append", "records loaded, footer calculated, run without records"},
      {"bound", "edit of the summed value", "records loaded, footer calculated"},
      {"bound", "move", "run without records"},
      {"bound", "selection", "run without records"},
      {"bound with key fields", "deletion", "records deleted live, footer from kept, data set change in place"},
      {"bound with key fields", "insertion", "records loaded, footer calculated"},
      {"bound with key fields", "append", "records loaded, footer calculated, run without records"},
      {"bound with key fields", "edit of the summed value", "records loaded, footer calculated"},
      {"bound with key fields", "move", "run without records"},
      {"bound with key fields", "selection", "run without records"},
      {"grid mode", "deletion", "records loaded, footer calculated"},
      {"grid mode", "insertion", "records loaded, footer calculated"},
      {"grid mode", "append", "records loaded, footer calculated"},
      {"grid mode", "edit of the summed value", "records loaded, footer calculated"},
      {"grid mode", "move", "run without records"},
      {"grid mode", "selection", "run without records"},
      {"bound grouped", "deletion",
       "records deleted live, groups record removed, footer from kept, group summaries from kept, data set change in place"},
      {"bound grouped", "insertion",
       "records loaded, groups built, group summaries calculated, footer calculated"},
      {"bound grouped", "append",
       "records loaded, groups built, group summaries calculated, footer calculated, run without records"},
      {"bound grouped", "edit of the summed value",
       "records loaded, groups built, group summaries calculated, footer calculated"},
      {"bound grouped", "move", "run without records"},
      {"bound grouped", "selection", "run without records"},
      {"bound filtered", "deletion", "records deleted live, footer from kept, data set change in place"},
      {"bound filtered", "insertion", "records loaded, footer calculated"},
      {"bound filtered", "append", "records loaded, footer calculated, run without records"},
      {"bound filtered", "edit of the summed value", "records loaded, footer calculated"},
      {"bound filtered", "move", "run without records"},
      {"bound filtered", "selection", "run without records"},
  };
  std::size_t row = 0;
  for (int v = 0; v < int(std::size(kBoundViewNames)); ++v)
    for (const TChange& change : changes) {
      ASSERT_LT(row, std::size(expected));
      const TRoadOfChange& e = expected[row++];
      ASSERT_STREQ(e.View, kBoundViewNames[v]);
      ASSERT_STREQ(e.Change, change.Name);
      TBound b{TBoundView(v)};
      b.Ds.Next();
      b.Ds.First();
      TcxDataControllerTestAccess::ResetRoads(b.C);
      change.Make(b);
      EXPECT_EQ(RoadsTaken(b.C), e.Roads) << e.Change << " in a " << e.View << " view";
    }
  EXPECT_EQ(row, std::size(expected));
}

// The last record deleted with the cursor and the focus on it (the cursor goes to the new last
// record, not to one after the deleted): taken out in place where the view neither groups nor
// filters, the focus on the new last record; read again elsewhere.
TEST(DataControllerRoads, TheLastRecordDeletedIsTakenOutInPlaceWhereNothingGroupsOrFilters) {
  const std::pair<TBoundView, bool> cases[] = {{TBoundView::WithoutKeys, true},
                                               {TBoundView::WithKeys, true},
                                               {TBoundView::GridMode, false},
                                               {TBoundView::Grouped, false},
                                               {TBoundView::Filtered, false}};
  for (const auto& [view, inPlace] : cases) {
    SCOPED_TRACE(kBoundViewNames[int(view)]);
    TBound b{view};
    b.Ds.Last();
    TcxDataControllerTestAccess::ResetRoads(b.C);
    b.Ds.Delete();
    EXPECT_EQ(TcxDataControllerTestAccess::Road(b.C, drDataSetChangeInPlace), inPlace ? 1u : 0u);
    EXPECT_EQ(TcxDataControllerTestAccess::Road(b.C, drRecordsLoaded), inPlace ? 0u : 1u);
    if (view != TBoundView::GridMode) {
      EXPECT_EQ(b.C.GetRecordCount(), 39);
      b.ExpectCursorAndFocus(39, 38, 38);
    } else {
      EXPECT_EQ(b.Ds.RecNo(), 39);
    }
  }
}

// A view keyed by two fields finds the cursor's record by both at each move and deletion: the
// focus follows the cursor.
TEST(DataControllerRoads, AViewKeyedByTwoFieldsFocusesTheCursorsRecordAtEachChange) {
  TBound b{TBoundView::WithoutKeys};
  b.C.SetKeyFieldNames("k;id");
  b.Ds.First();
  for (int i = 1; i <= 3; ++i) {
    b.Ds.Next();
    EXPECT_EQ(b.C.FocusedRecordIndex(), i) << "move " << i;
  }
  b.Ds.Delete();
  b.ExpectCursorAndFocus(4, 3, 4);
}

// A field's property that changes nothing of how the fields read (an alignment) binds them again
// at the change it makes, once; the deletions after it bind nothing, as before it.
TEST(DataControllerRoads, ABoundFieldsPropertyThatChangesNoReadingBindsOnce) {
  TBound b{TBoundView::WithoutKeys};
  b.Ds.Next();
  b.Ds.First();
  TcxDataControllerTestAccess::ResetRoads(b.C);
  b.Ds.FieldByName("v")->SetAlignment(taCenter);
  EXPECT_EQ(TcxDataControllerTestAccess::Road(b.C, drDataSetFieldsBound), 1u);
  for (int i = 0; i < 3; ++i) {
    b.Ds.First();
    b.Ds.Delete();
  }
  EXPECT_EQ(TcxDataControllerTestAccess::Road(b.C, drDataSetFieldsBound), 1u);
  EXPECT_EQ(TcxDataControllerTestAccess::Road(b.C, drRecordsLoaded), 0u);
}

// Every row selected in a filtered view whose list stays live across deletions: a record the
// filter hides leaves telling no selection change, and the anchor's row leaving takes the anchor.
TEST(DataControllerRoads, EveryRowSelectedFollowsDeletionsInPlace) {
  TLoggingController c;
  MakeView(c, TView::Filtered);
  c.SelectAll();
  for (int i = 0; i < 5; ++i) c.DeleteRecord(1);  // an episode long enough to go live
  const int shown = c.RowCount();
  ASSERT_EQ(c.CountSelectedRows(), shown);
  c.Log.clear();
  c.DeleteRecord(0);  // K 0: hidden
  EXPECT_EQ(std::count(c.Log.begin(), c.Log.end(), String("Selection(0)")), 0);
  EXPECT_EQ(c.CountSelectedRows(), shown);
  const int anchor = c.RowIndexOfRecord(0);
  c.SetSelectionAnchor(anchor);
  ASSERT_EQ(c.GetSelectionAnchorRowIndex(), anchor);
  c.DeleteRecord(0);
  EXPECT_EQ(c.GetSelectionAnchorRowIndex(), -1);
  EXPECT_EQ(c.CountSelectedRows(), shown - 1);
}

// A handler after the summaries that throws in a deletion's run taken in place in a live list:
// the run ends all the same, and the next deletions run and show what the whole runs show (the
// rows, the footer's type and value, the focus).
TEST(DataControllerRoads, AHandlerThrowingInADeletionRunInPlaceEndsTheRun) {
  auto shown = [](TLoggingController& c) {
    const Variant sum = c.Summary()->FooterSummaryValueAt(0);
    std::string s = std::to_string(int(sum.VarType())) + ":" + std::string(VarToStr(sum)) + " focus " +
                    std::to_string(c.FocusedRowIndex()) + " rows";
    for (const String& t : c.RowTexts(kRoadId)) s += " " + std::string(t);
    return s;
  };
  for (TView view : {TView::Plain, TView::Sorted, TView::Filtered, TView::Selected}) {
    SCOPED_TRACE(kViewNames[int(view)]);
    TLoggingController c, whole;
    MakeView(c, view);
    MakeView(whole, view);
    TcxDataControllerTestAccess::SetIncrementalChanges(whole, false);
    for (int i = 0; i < 5; ++i) {  // an episode long enough to go live
      c.DeleteRecord(1);
      whole.DeleteRecord(1);
    }
    bool raise = true;
    c.Summary()->OnAfterSummary = [&](TcxDataSummary*) {
      if (std::exchange(raise, false)) throw Exception("after summary failed");
    };
    TcxDataControllerTestAccess::ResetRoads(c);
    EXPECT_THROW(c.DeleteRecord(1), Exception);
    EXPECT_EQ(RoadsTaken(c).find("records deleted live"), 0u) << RoadsTaken(c);
    whole.DeleteRecord(1);
    for (int i = 0; i < 2; ++i) {
      c.DeleteRecord(1);
      whole.DeleteRecord(1);
    }
    EXPECT_EQ(shown(c), shown(whole));
  }
}
