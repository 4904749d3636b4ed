// The data-set controller in full mode: loading, focus and cursor in step, closing and
// reopening, and the CSV query shared by two controllers through the application's import.
#include "tests/data/DBDataFixture.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <iterator>
#include <limits>

#include "data/cxCustomDataInternal.h"
#include "data/cxDataSortKeys.h"

using namespace korvan;

using namespace dbdata_fixture;

namespace {

std::vector<String> Ids(int from, int to) {
  std::vector<String> v;
  for (int i = from; i <= to; ++i) v.push_back(std::to_string(i));
  return v;
}

}  // namespace

TEST(DBDataLoad, OpeningLoadsEveryRecordInOrderAndFocusesTheCurrentOne) {
  People p(5);
  p.ds.MoveBy(2);
  TTestDBController c;
  c.AddColumn("id");
  c.AddColumn("name");
  c.SetDataSource(&p.src);
  EXPECT_EQ(c.Column(0), Ids(1, 5));
  EXPECT_EQ(c.Column(1), (std::vector<String>{"n1", "n2", "n3", "n4", "n5"}));
  EXPECT_EQ(c.FocusedText(0), "3");
  EXPECT_EQ(p.Id(), 3) << "loading leaves the cursor where it was";
  EXPECT_EQ(c.ItemValueTypeClass(0), TcxIntegerValueType::Class());
  EXPECT_EQ(c.ItemDataSetField(1), p.ds.FieldByName("name"));
}

TEST(DBDataLoad, ClosingEmptiesAndReopeningReloads) {
  People p(4);
  TTestDBController c;
  c.AddColumn("id");
  c.SetDataSource(&p.src);
  p.ds.Close();
  EXPECT_EQ(c.RowCount(), 0);
  EXPECT_EQ(c.ItemDataSetField(0), nullptr) << "default fields went away with the close";
  p.ds.AppendRow({9, "n9", "Oslo"});
  p.ds.Open();
  EXPECT_EQ(c.Column(0), (std::vector<String>{"1", "2", "3", "4", "9"}));
  EXPECT_EQ(c.ItemDataSetField(0), p.ds.FieldByName("id"));
}

// The records of a data set go when it closes, or when the controller lets it go, while the
// controller stays: what was sized by them (the record list and positions, the sort keys and
// orders, the groups and their summaries' running values, the storage's list of records) goes with them, not only with the
// controller, and a small data set opened then takes no more. The blocks kept for reuse go too,
// and when the controller is freed.
TEST(DBDataLoad, WhatTheRecordsTookGoesWhenTheRecordsGo) {
  struct Way {
    const char* name;
    std::function<void(People&, TTestDBController&)> letGo;
  };
  const Way ways[] = {{"the data set closed", [](People& p, TTestDBController&) { p.ds.Close(); }},
                      {"the source unbound", [](People&, TTestDBController& c) { c.SetDataSource(nullptr); }}};
  // Enough records for the arrays to be large blocks (of 1 MB and more), whose use is counted.
  constexpr int kRecords = 300000;
  People big(kRecords), small(4);
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    if (!big.ds.Active()) big.ds.Open();
    const std::size_t before = cxLargeBlockUsage().InUse;
    {
      TTestDBController c;
      c.AddColumn("id");
      c.AddColumn("city");
      c.AddColumn("name");
      c.SetDataSource(&big.src);
      c.Groups()->ChangeItemGroupIndex(1, 0);
      // A group of each name within the cities, each with a Sum: its running values are kept
      // a group each for deletions in place.
      c.Groups()->ChangeItemGroupIndex(2, 1);
      c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(0), spGroup, "", skSum);
      c.ChangeItemSortOrder(0, soDescending);
      ASSERT_EQ(c.GetRecordCount(), kRecords);
      if (cxLargeBlockUsage().InUse == before) GTEST_SKIP() << "large arrays come from the heap on this system";
      w.letGo(big, c);
      EXPECT_EQ(c.RowCount(), 0);
      EXPECT_EQ(cxLargeBlockUsage().InUse, before) << "large blocks left in use";
      EXPECT_EQ(cxLargeBlockUsage().Kept, 0u) << "blocks kept for reuse after the records went";
      c.SetDataSource(&small.src);
      EXPECT_EQ(c.RowCount(), 4) << "the cities of the small data set";
      EXPECT_EQ(cxLargeBlockUsage().InUse, before) << "large blocks in use with the small data set";
      // A block an array of the controller's let go while it lives is kept for the next one.
      cxFreeLarge(cxAllocateLarge(cxLargeBlockBytes), cxLargeBlockBytes);
      ASSERT_GT(cxLargeBlockUsage().Kept, 0u);
    }
    EXPECT_EQ(cxLargeBlockUsage().Kept, 0u) << "blocks kept for reuse after the controller went";
  }
}

TEST(DBDataLoad, CursorMovesMoveTheFocus) {
  struct Case {
    const char* name;
    std::function<void(TDataSet&)> move;
    const char* focused;
  };
  const Case cases[] = {
      {"next", [](TDataSet& d) { d.Next(); }, "2"},
      {"by three", [](TDataSet& d) { d.MoveBy(3); }, "4"},
      {"last", [](TDataSet& d) { d.Last(); }, "6"},
      {"last then prior", [](TDataSet& d) { d.Last(); d.Prior(); }, "5"},
      {"past the end", [](TDataSet& d) { d.MoveBy(50); }, "6"},
      {"record number", [](TDataSet& d) { d.SetRecNo(4); }, "4"},
      {"locate", [](TDataSet& d) { d.Locate("name", "n5", {}); }, "5"},
      {"locate missing", [](TDataSet& d) { d.Locate("name", "zz", {}); }, "1"},
  };
  for (const Case& k : cases) {
    People p(6);
    TTestDBController c;
    c.AddColumn("id");
    c.SetDataSource(&p.src);
    k.move(p.ds);
    EXPECT_EQ(c.FocusedText(0), k.focused) << k.name;
  }
}

TEST(DBDataLoad, FocusMovesTheCursor) {
  People p(6);
  TTestDBController c;
  c.AddColumn("id");
  c.SetDataSource(&p.src);
  for (int row : {3, 5, 0, 2}) {
    c.ChangeFocusedRowIndex(row);
    EXPECT_EQ(p.Id(), row + 1) << row;
    EXPECT_EQ(c.FocusedRowIndex(), row);
  }
  c.GotoLast();
  EXPECT_EQ(p.Id(), 6);
}

// Moving the cursor to the record focused after a filter change notifies the controller from
// inside its own run: the run takes that in, and each record is tested once per change.
TEST(DBDataLoad, FilterChangeTestsEachRecordOnceAndTheCursorFollowsTheFocus) {
  People p(6);
  TTestDBController c;
  c.AddColumn("id");
  c.SetDataSource(&p.src);
  int tested = 0;
  c.SetOnFilterRecord([&](TcxCustomDataController*, int, bool& accept) {
    ++tested;
    accept = true;
  });
  c.Filter()->SetActive(true);
  tested = 0;
  c.Filter()->AddItem(nullptr, c.ItemObject(0), foGreater, 3, "3");
  EXPECT_EQ(tested, 6);
  EXPECT_EQ(c.FilteredRecordCount(), 3);
  EXPECT_EQ(c.FocusedText(0), "4");
  EXPECT_EQ(p.Id(), 4);
}

TEST(DBDataLoad, WithKeyFieldsTheFocusFollowsTheKeyWhereverSortingPutIt) {
  People p(5);
  TTestDBController c;
  c.AddColumn("id");
  int name = c.AddColumn("name");
  c.SetKeyFieldNames("id");
  c.SetDataSource(&p.src);
  c.ChangeItemSortOrder(name, soDescending);
  EXPECT_EQ(c.Column(0), (std::vector<String>{"5", "4", "3", "2", "1"}));
  p.ds.SetRecNo(2);
  EXPECT_EQ(c.FocusedText(0), "2");
  EXPECT_EQ(c.FocusedRowIndex(), 3);
  c.ChangeFocusedRowIndex(0);
  EXPECT_EQ(p.Id(), 5) << "the cursor is located by key";
  EXPECT_EQ(c.LocateByKey(4), 3);
  EXPECT_TRUE(c.LocateByKeyValue(3));
  EXPECT_EQ(p.Id(), 3);
  EXPECT_FALSE(c.LocateByKeyValue(42));
  EXPECT_EQ(p.Id(), 3) << "a failed locate leaves focus and cursor alone";
}

TEST(DBDataLoad, ReloadKeepsTheCursorOnItsRecord) {
  People p(60);
  TTestDBController c;
  c.AddColumn("id");
  c.SetDataSource(&p.src);
  p.ds.SetRecNo(37);
  p.ds.Refresh();
  EXPECT_EQ(p.Id(), 37);
  EXPECT_EQ(c.FocusedText(0), "37");
  EXPECT_EQ(c.RowCount(), 60);
}

TEST(DBDataLoad, KeyFieldTheDataSetLacksRaisesWhenKeyValuesAreNeeded) {
  People p(3);
  TTestDBController c;
  c.AddColumn("id");
  c.SetDataSource(&p.src);
  auto expectKeyError = [](const std::function<void()>& f, const char* what) {
    try {
      f();
      ADD_FAILURE() << what << ": no error";
    } catch (const EcxInvalidDataControllerOperation& e) {
      EXPECT_STREQ(e.what(), "Key Field not found") << what;
    }
  };
  // Key navigation needs the key of the current record at once.
  expectKeyError([&] { c.SetKeyFieldNames("nope"); }, "setting the names");
  expectKeyError([&] { c.DataSetKeyValues(); }, "reading the key");
  c.SetKeyFieldNames("id");
  p.ds.SetRecNo(2);
  EXPECT_EQ(c.DataSetKeyValues(), Variant(2));
  EXPECT_EQ(c.FocusedText(0), "2") << "the controller works again once the names are right";
}

TEST(DBDataLoad, SyncModeOffLeavesFocusAndCursorApart) {
  People p(5);
  TTestDBController c;
  c.AddColumn("id");
  c.SetDataSource(&p.src);
  c.DataModeController()->SetSyncMode(false);
  p.ds.MoveBy(3);
  EXPECT_EQ(c.FocusedText(0), "1");
  c.ChangeFocusedRowIndex(2);
  EXPECT_EQ(p.Id(), 4);
  c.DataModeController()->SetSyncMode(true);
  EXPECT_EQ(c.FocusedText(0), "4") << "switching sync mode on re-synchronises at once";
}

namespace {

// A data set of every kind the load reads from the storage's columns, with nulls: integers,
// large integers, floats, dates, texts of a few values (coded) and unique texts (plain).
struct KindsDataSet {
  TMemDataSet ds{nullptr};
  TDataSource src{nullptr};
  explicit KindsDataSet(bool withBoolean, int count = 5000) {
    ds.AddFieldDef("id", ftInteger);
    ds.AddFieldDef("big", ftLargeint);
    ds.AddFieldDef("x", ftFloat);
    ds.AddFieldDef("d", ftDateTime);
    ds.AddFieldDef("s", ftString, 20);
    ds.AddFieldDef("u", ftString, 20);
    if (withBoolean) ds.AddFieldDef("b", ftBoolean);
    for (int i = 0; i < count; ++i) {
      auto unless = [i](int every, Variant v) { return i % every == every - 1 ? Null() : v; };
      std::vector<Variant> row = {unless(97, i), unless(89, Variant(Int64(i) * 3000000000LL)), unless(83, i * 0.25),
                                  unless(79, VarFromDateTime(45000 + i % 400 + 0.5)),
                                  unless(71, i % 101 == 0 ? String() : "s" + std::to_string(i % 7)),
                                  unless(73, "u" + std::to_string(i))};
      if (withBoolean) row.push_back(unless(67, i % 2 == 0));
      ds.AppendRow(row);
    }
    src.SetDataSet(&ds);
  }
};

// Counts the cursor's moves that a link hears while the controls are disabled.
class TScrollCounter : public TDataLink {
 public:
  int Scrolls = 0;
  void DataEvent(TDataEvent event, NativeInt info) override {
    if (event == deDataSetScroll) ++Scrolls;
    TDataLink::DataEvent(event, info);
  }
};

std::vector<String> Records(TTestDBController& c) {
  std::vector<String> out;
  for (int r = 0; r < c.GetRecordCount(); ++r) {
    String line;
    for (int i = 0; i < c.GetItemCount(); ++i) {
      Variant v = c.GetValue(r, i);
      line += std::to_string(int(VarType(v))) + ":" + (v.IsNull() ? String("null") : VarToStr(v)) + "|";
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace

// Loading every record at once from the data set's columns gives what walking the cursor gives
// (a scroll handler makes the load walk): the values of every kind with their nulls, in the
// walk's order of a filtered data set, the focus on the cursor's record, and texts that are
// pooled once, so that an edit and a reload keep the pool right. A column read through its
// field's value (a Boolean here) makes the whole load walk.
TEST(DBDataLoad, ColumnLoadGivesWhatTheWalkGives) {
  for (bool withBoolean : {false, true}) {
    for (bool filtered : {false, true}) {
      KindsDataSet walked(withBoolean), read(withBoolean);
      walked.ds.AfterScroll = [](TDataSet*) {};
      TScrollCounter counter;
      counter.SetDataSource(&read.src);
      TTestDBController walking, reading;
      for (KindsDataSet* k : {&walked, &read}) {
        if (filtered) {
          k->ds.SetFilter("x < 1000 OR id = 4500");
          k->ds.SetFiltered(true);
        }
        k->ds.Open();
        k->ds.MoveBy(37);
      }
      counter.Scrolls = 0;
      for (auto [c, k] : {std::pair{&walking, &walked}, std::pair{&reading, &read}}) {
        c->SetDataSource(&k->src);
        c->ColumnsFromDataSet();
      }
      SCOPED_TRACE(testing::Message() << (withBoolean ? "with a Boolean" : "typed columns only")
                                      << (filtered ? ", filtered" : ""));
      ASSERT_EQ(reading.GetRecordCount(), read.ds.RecordCount());
      ASSERT_LT(reading.GetRecordCount(), filtered ? 5000 : 5001);
      EXPECT_EQ(Records(reading), Records(walking));
      EXPECT_EQ(reading.FocusedRecordIndex(), walking.FocusedRecordIndex());
      EXPECT_EQ(read.ds.FieldByName("id")->AsInteger(), walked.ds.FieldByName("id")->AsInteger())
          << "the cursor stays on its record";
      EXPECT_EQ(counter.Scrolls == 0, !withBoolean) << "the columns were read without walking the cursor";
      TcxValueDef* s = reading.Storage()->ValueDefs()->DefAt(4);
      EXPECT_EQ(s->PooledTextCount(), walking.Storage()->ValueDefs()->DefAt(4)->PooledTextCount());
      // An edit and a reload release and take the pooled texts as a walk's load does.
      for (TTestDBController* c : {&walking, &reading}) {
        c->ChangeFocusedRecordIndex(0);
        c->Edit();
        c->SetEditValue(4, "edited", 0);
        c->Post();
        c->UpdateItems(true);
      }
      EXPECT_EQ(Records(reading), Records(walking));
      EXPECT_EQ(s->PooledTextCount(), walking.Storage()->ValueDefs()->DefAt(4)->PooledTextCount());
      counter.SetDataSource(nullptr);
    }
  }
}

// A controller that borrows the data set's typed columns instead of copying the records (as the
// pivot grid's does) shows what a copying one shows: every value, the records sorted by each
// column both ways, filtered by ranges, LIKE and Null, grouped with group and footer sums, and
// after an edit of its own posted to the data set and a reload. Its own sorts, filters and
// summaries read the values through the storage, which has no record buffers to read in place.
class TBorrowingDBController : public TTestDBController {
 public:
  bool BorrowsRecords() override { return true; }
};

std::vector<String> Rows(TTestDBController& c) {
  std::vector<String> out;
  for (int r = 0; r < c.RowCount(); ++r) {
    TcxRowInfo info = c.RowInfoAt(r);
    String line = std::to_string(info.Level) + (info.Expanded ? "+" : "") + ":";
    if (info.Level < c.Groups()->GroupingLevelCount()) {
      // The sum with its type: a number of the wrong type may read as the same text.
      const Variant sum = c.Summary()->GroupSummaryValueAt(r, info.Level, 0);
      line += c.GetDisplayText(info.RecordIndex, c.Groups()->ItemIndexOfLevel(info.Level)) + " " +
              std::to_string(int(sum.VarType())) + ":" + VarToStr(sum);
    } else {
      for (int i = 0; i < c.GetItemCount(); ++i) line += c.GetDisplayText(info.RecordIndex, i) + "|";
    }
    out.push_back(line);
  }
  return out;
}

TEST(DBDataLoad, ABorrowingControllerShowsWhatACopyingOneShows) {
  KindsDataSet borrowedKinds(false, 900), copiedKinds(false, 900);
  TBorrowingDBController borrowing;
  TTestDBController copying;
  auto both = [&](const std::function<void(TTestDBController&)>& f) {
    f(borrowing);
    f(copying);
  };
  for (auto [c, k] : {std::pair<TTestDBController*, KindsDataSet*>{&borrowing, &borrowedKinds}, {&copying, &copiedKinds}}) {
    k->ds.Open();
    c->SetDataSource(&k->src);
    c->ColumnsFromDataSet();
  }
  ASSERT_TRUE(borrowing.Storage()->IsBorrowed());
  ASSERT_FALSE(copying.Storage()->IsBorrowed());
  auto expectSame = [&](const char* where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(Records(borrowing), Records(copying));
    EXPECT_EQ(Rows(borrowing), Rows(copying));
    const Variant borrowed = borrowing.Summary()->FooterSummaryValueAt(0), copied = copying.Summary()->FooterSummaryValueAt(0);
    EXPECT_EQ(borrowed.VarType(), copied.VarType());
    EXPECT_EQ(VarToStr(borrowed), VarToStr(copied));
  };
  both([](TTestDBController& c) { c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(2), spFooter, "", skSum); });
  expectSame("loaded");
  for (int i = 0; i < borrowing.GetItemCount(); ++i)
    for (TcxDataSortOrder order : {soAscending, soDescending}) {
      both([&](TTestDBController& c) { c.ChangeItemSortOrder(i, order); });
      expectSame(("sorted by " + std::to_string(i) + (order == soAscending ? " up" : " down")).c_str());
      both([](TTestDBController& c) { c.ClearSorting(false); });
    }
  both([](TTestDBController& c) {
    c.Filter()->SetActive(true);
    c.Filter()->AddItem(nullptr, c.ItemObject(2), foBetween, VarArrayOf({Variant(100.0), Variant(700.0)}), "");
  });
  expectSame("a range");
  both([](TTestDBController& c) { c.Filter()->AddItem(nullptr, c.ItemObject(5), foLike, "%7%", "%7%"); });
  expectSame("a range and LIKE");
  both([](TTestDBController& c) {
    for (int i = 0; i < c.GetItemCount(); ++i) c.Filter()->RemoveItemsByItemLink(c.ItemObject(i));
    c.Filter()->AddItem(nullptr, c.ItemObject(3), foEqual, Null(), "");
  });
  expectSame("Null dates");
  both([](TTestDBController& c) {
    for (int i = 0; i < c.GetItemCount(); ++i) c.Filter()->RemoveItemsByItemLink(c.ItemObject(i));
    c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.ItemObject(1), spGroup, "", skSum);
    c.Groups()->ChangeItemGroupIndex(4, 0);
    c.Groups()->FullExpand();
  });
  expectSame("grouped");
  EXPECT_TRUE(borrowing.Storage()->IsBorrowed());
  // An edit of the controller's own goes to the data set, which the controller loads anew.
  both([](TTestDBController& c) {
    c.ChangeFocusedRecordIndex(7);
    c.Edit();
    c.SetEditValue(2, 12345.5, 0);
    c.SetEditValue(4, "s edited", 0);
    c.Post();
  });
  expectSame("edited");
  both([](TTestDBController& c) { c.UpdateItems(true); });
  expectSame("reloaded");
  EXPECT_TRUE(borrowing.Storage()->IsBorrowed());
}

// A load from the data set's columns makes the filter test keys of its float and date columns
// on the way (a walked load makes none): the first range filter reads them, a filter on another
// column before it leaves them, and every filter keeps what the general route accepts, with
// nulls, NaN, -0, infinities and values beside the bounds, in the walk's order of a filtered
// data set, and after a stored value changed under the keys of a reload.
TEST(DBDataLoad, LoadMakesTheFilterKeysOfFloatAndDateColumns) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const Variant specials[] = {Null(), nan, -0.0, 0.0, inf, -inf, 10.0, std::nextafter(10.0, 0.0), 20.0,
                              std::nextafter(20.0, 30.0), -20.0};
  const Variant day = VarFromDateTime(45100.5);
  struct Case {
    int item;
    TcxFilterOperatorKind kind;
    Variant value;
  };
  const Case cases[] = {
      {1, foBetween, VarArrayOf({10, 20})},
      {1, foNotBetween, VarArrayOf({10.0, 20.0})},
      {1, foLess, 0},
      {1, foGreaterEqual, -0.0},
      {1, foBetween, VarArrayOf({-inf, -5})},
      {1, foGreater, inf},
      {2, foLess, day},
      {2, foBetween, VarArrayOf({day, VarFromDateTime(45200.5)})},
  };
  for (bool walk : {false, true}) {
    for (bool filtered : {false, true}) {
      SCOPED_TRACE(testing::Message() << (walk ? "walked" : "read from the columns") << (filtered ? ", filtered" : ""));
      TMemDataSet ds{nullptr};
      TDataSource src{nullptr};
      ds.AddFieldDef("id", ftInteger);
      ds.AddFieldDef("x", ftFloat);
      ds.AddFieldDef("d", ftDateTime);
      ds.AddFieldDef("s", ftString, 20);
      for (int i = 0; i < 3000; ++i) {
        Variant x = i % 7 == 0 ? specials[std::size_t(i / 7) % std::size(specials)] : Variant(i * 0.01 - 5);
        Variant d = i % 53 == 0 ? Null() : VarFromDateTime(45000 + i % 400 + 0.5);
        ds.AppendRow({i, x, d, "s" + std::to_string(i % 5)});
      }
      src.SetDataSet(&ds);
      if (filtered) {
        ds.SetFilter("id < 1000 OR id > 1800");
        ds.SetFiltered(true);
      }
      if (walk) ds.AfterScroll = [](TDataSet*) {};
      ds.Open();
      TTestDBController c;
      c.SetDataSource(&src);
      c.ColumnsFromDataSet();
      ASSERT_EQ(c.GetRecordCount(), filtered ? 2199 : 3000);
      TcxDataSortKeys* keys = c.Info()->SortKeys();
      TcxDataStorage* storage = c.Storage();
      TcxValueDef* x = c.Fields()->Items(1)->ValueDef();
      TcxValueDef* d = c.Fields()->Items(2)->ValueDef();
      EXPECT_EQ(keys->HasTestKeys(storage, x), !walk);
      EXPECT_EQ(keys->HasTestKeys(storage, d), !walk);
      TcxDataFilterCriteria* f = c.Filter();
      f->SetActive(true);
      auto check = [&](const Case& k) {
        f->RemoveAllItems();
        f->AddItem(nullptr, c.ItemObject(k.item), k.kind, k.value, "v");
        std::vector<int> kept, accepted;
        for (int p = 0; p < c.FilteredRecordCount(); ++p) kept.push_back(c.FilteredRecordIndex(p));
        std::sort(kept.begin(), kept.end());
        for (int r = 0; r < c.GetRecordCount(); ++r)
          if (f->IsRecordMatching(r)) accepted.push_back(r);
        EXPECT_EQ(kept, accepted) << "item " << k.item << ", operator " << int(k.kind);
        return kept;
      };
      check({3, foLike, "s1%"});
      EXPECT_EQ(keys->HasTestKeys(storage, x), !walk) << "a filter on another column leaves them";
      for (const Case& k : cases) check(k);
      // Reopened, the data set is loaded again with new keys; a value moved into the range
      // under them: they are not taken for the new values.
      f->RemoveAllItems();
      ds.Close();
      ds.Open();
      ASSERT_EQ(c.GetRecordCount(), filtered ? 2199 : 3000);
      EXPECT_EQ(keys->HasTestKeys(storage, x), !walk);
      const int moved = 1;
      ASSERT_LT(storage->RecordValue(moved, x).AsDouble(), 10);
      storage->SetRecordValue(moved, x, 15.0);
      std::vector<int> kept = check(cases[0]);
      EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), moved));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The CSV query shared by two controllers

namespace {

struct ImportScene {
  TCsvFolder folder;
  TADOQuery q{nullptr};
  TDataSource src{nullptr};
  TTestDBController grid, pivot;
  ImportScene() {
    folder.Write("a.csv", "id,name\r\n1,Ann\r\n2,Bob\r\n3,Cid\r\n");
    folder.Write("b.csv", "code,city,price\r\nK1,Oslo,1.5\r\nK2,Rome,2.25\r\nK3,Lima,3\r\nK4,Kyiv,4.5\r\n");
    q.SetCursorType(ctStatic);
    q.SetLockType(ltReadOnly);
    src.SetDataSet(&q);
    grid.SetDataSource(&src);
    pivot.SetDataSource(&src);
  }
  // The application's import: controls disabled, columns and fields dropped, the query
  // re-aimed (unless the dialog was cancelled), columns made from the fields, controls enabled.
  void Import(const char* file) {
    q.DisableControls();
    try {
      grid.ClearColumns();
      pivot.ClearColumns();
      if (file != nullptr) {
        q.Close();
        folder.Aim(q, file);
        q.Open();
      }
    } catch (...) {
      grid.ColumnsFromDataSet();
      pivot.ColumnsFromDataSet();
      q.EnableControls();
      throw;
    }
    grid.ColumnsFromDataSet();
    pivot.ColumnsFromDataSet();
    q.EnableControls();
  }
};

}  // namespace

TEST(DBDataImport, TwoControllersGetTheNewFieldsAndRecordsWithOneLoadEach) {
  ImportScene s;
  struct Step {
    const char* file;
    std::vector<String> firstColumn;
    int columns;
  };
  const Step steps[] = {
      {"a.csv", {"1", "2", "3"}, 2},             // the first import opens a closed query
      {"b.csv", {"K1", "K2", "K3", "K4"}, 3},    // close, reopen on another file
      {"a.csv", {"1", "2", "3"}, 2},
  };
  for (const Step& st : steps) {
    int gridLoads = s.grid.LoadCount(), pivotLoads = s.pivot.LoadCount();
    s.Import(st.file);
    for (TTestDBController* c : {&s.grid, &s.pivot}) {
      EXPECT_EQ(c->GetItemCount(), st.columns) << st.file;
      EXPECT_EQ(c->Column(0), st.firstColumn) << st.file;
      for (int i = 0; i < c->GetItemCount(); ++i)
        EXPECT_EQ(c->ItemDataSetField(i), s.q.Fields()->Fields(i)) << st.file << " item " << i;
    }
    EXPECT_EQ(s.grid.LoadCount() - gridLoads, 1) << st.file;
    EXPECT_EQ(s.pivot.LoadCount() - pivotLoads, 1) << st.file;
  }
  EXPECT_EQ(s.grid.Column(1), (std::vector<String>{"Ann", "Bob", "Cid"}));
}

TEST(DBDataImport, CancelledReopenKeepsThePreviousRecords) {
  ImportScene s;
  s.Import("b.csv");
  s.Import(nullptr);
  for (TTestDBController* c : {&s.grid, &s.pivot}) {
    EXPECT_EQ(c->Column(0), (std::vector<String>{"K1", "K2", "K3", "K4"}));
    EXPECT_EQ(c->Column(1), (std::vector<String>{"Oslo", "Rome", "Lima", "Kyiv"}));
  }
}

TEST(DBDataImport, DataSetThatFailsToOpenLeavesControllersEmptyAndUsable) {
  ImportScene s;
  s.Import("a.csv");
  EXPECT_THROW(s.Import("missing.csv"), Exception);
  EXPECT_FALSE(s.q.Active());
  for (TTestDBController* c : {&s.grid, &s.pivot}) {
    EXPECT_EQ(c->RowCount(), 0);
    EXPECT_EQ(c->GetItemCount(), 0);
  }
  s.Import("b.csv");
  for (TTestDBController* c : {&s.grid, &s.pivot}) EXPECT_EQ(c->Column(1), (std::vector<String>{"Oslo", "Rome", "Lima", "Kyiv"}));
}

TEST(DBDataImport, BothControllersFollowTheSharedCursor) {
  ImportScene s;
  s.Import("b.csv");
  s.q.MoveBy(2);
  EXPECT_EQ(s.grid.FocusedText(0), "K3");
  EXPECT_EQ(s.pivot.FocusedText(0), "K3");
  s.grid.ChangeFocusedRowIndex(0);
  EXPECT_EQ(s.q.FieldByName("code")->AsString(), "K1");
  EXPECT_EQ(s.pivot.FocusedText(0), "K1");
}

namespace {

// Masters 1..3 and a detail data set whose records of master 1 come in two runs.
struct DetailScene {
  People masters{3};
  TMemDataSet details{nullptr};
  TDataSource detailSrc{nullptr};
  // The master makes one clone per expanded record, as a grid's detail level does.
  class TMaster : public TTestDBController {
   public:
    explicit TMaster(DetailScene* s) : scene_(s) {}
    struct TLink : TObject {
      TFreePtr<TTestDBController> Clone;
    };
    TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, int recordIndex) override {
      auto* link = new TLink;
      link->Clone = MakeFreePtr<TTestDBController>();
      TTestDBController* c = link->Clone.get();
      c->AddColumn("item");
      c->SetDetailKeyFieldNames(scene_->pattern.DetailKeyFieldNames());
      c->SetMasterKeyFieldNames(scene_->pattern.MasterKeyFieldNames());
      c->SetDataSource(&scene_->detailSrc);
      c->SetMasterRelation(relation, recordIndex);
      return link;
    }
    TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject* link) override {
      auto* l = dynamic_cast<TLink*>(link);
      return l ? l->Clone.get() : nullptr;
    }

   private:
    DetailScene* scene_;
  };
  TMaster master{this};
  TTestDBController pattern;
  DetailScene() {
    details.AddFieldDef("master", ftInteger);
    details.AddFieldDef("item", ftString, 10);
    for (auto [m, item] : std::vector<std::pair<int, const char*>>{{1, "a"}, {1, "b"}, {2, "c"}, {1, "d"}, {3, "e"}})
      details.AppendRow({m, item});
    detailSrc.SetDataSet(&details);
    details.Open();
    master.AddColumn("id");
    master.SetDataSource(&masters.src);
    TcxCustomDataRelation* relation = master.RelationList()->AddRelation(nullptr);
    pattern.AddColumn("item");
    pattern.SetDataSource(&detailSrc);
    pattern.SetMasterMode(relation, true);
  }
  std::vector<String> DetailOf(int masterRecord) {
    auto* c = static_cast<TTestDBController*>(master.GetDetailDataController(masterRecord, 0));
    return c ? c->Column(0) : std::vector<String>{"<no detail>"};
  }
};

}  // namespace

TEST(DBDataDetail, ClonesLoadTheFirstRunOfTheirMastersRecords) {
  DetailScene s;
  EXPECT_TRUE(s.pattern.IsPattern());
  EXPECT_EQ(s.pattern.RowCount(), 0) << "a pattern holds no records";
  s.pattern.SetDetailKeyFieldNames("master");
  s.pattern.SetMasterKeyFieldNames("id");
  auto* relation = static_cast<TcxDBDataRelation*>(s.master.RelationList()->Relations(0));
  ASSERT_NE(relation->MasterKeyField(), nullptr);
  EXPECT_EQ(relation->ReadMasterKeyValues(1), Variant(2));
  EXPECT_EQ(s.DetailOf(0), (std::vector<String>{"a", "b"})) << "the second run of master 1 is not loaded";
  EXPECT_EQ(s.DetailOf(1), (std::vector<String>{"c"}));
  EXPECT_EQ(s.DetailOf(2), (std::vector<String>{"e"}));
  EXPECT_THROW(relation->ReadMasterKeyValues(7), EcxInvalidDataControllerOperation);
}

TEST(DBDataDetail, HasChildrenLocatesTheMastersFirstDetailRecord) {
  DetailScene s;
  s.masters.ds.Close();
  s.masters.ds.AppendRow({4, "n4", "Oslo"});
  s.masters.ds.Open();
  s.pattern.SetDetailKeyFieldNames("master");
  s.pattern.SetMasterKeyFieldNames("id");
  s.details.SetRecNo(5);
  const bool expected[] = {true, true, true, false};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(s.master.Provider()->GetDetailHasChildren(r, 0), expected[r]) << r;
  EXPECT_EQ(s.details.RecNo(), 5) << "the detail data set's position is restored";
  s.master.OnDetailHasChildren = [](TcxDBDataController*, int r, int, const String& names, const Variant& keys,
                                    bool& has) { has = names == "master" && keys == Variant(r + 1) && r == 3; };
  EXPECT_FALSE(s.master.Provider()->GetDetailHasChildren(0, 0));
  EXPECT_TRUE(s.master.Provider()->GetDetailHasChildren(3, 0));
}

TEST(DBDataDetail, NewDetailRecordsGetTheirMastersKey) {
  DetailScene s;
  s.pattern.SetDetailKeyFieldNames("master");
  s.pattern.SetMasterKeyFieldNames("id");
  auto* clone = static_cast<TTestDBController*>(s.master.GetDetailDataController(1, 0));
  ASSERT_NE(clone, nullptr);
  clone->SetKeyFieldNames("item");  // key navigation: the clone follows the detail cursor
  clone->Append();
  ASSERT_EQ(s.details.State(), dsInsert);
  EXPECT_EQ(s.details.FieldByName("master")->AsInteger(), 2);
  clone->EnsureBrowseMode();
  EXPECT_EQ(s.details.RecordCount(), 5) << "a record holding only the master's key is cancelled";
  clone->Append();
  clone->SetEditValue(0, "f", 0);
  clone->Post();
  EXPECT_EQ(s.details.RecordCount(), 6);
  s.details.Last();
  EXPECT_EQ(s.details.FieldByName("master")->AsInteger(), 2);
  EXPECT_EQ(s.details.FieldByName("item")->AsString(), "f");
}

// A record added through the detail data set of an expanded master (appended, or inserted at the
// master's record) takes its sorted place in the master's detail once posted, as the load gives
// it, whether or not the detail follows the data set's cursor (key names on it). One that does
// not kept it at its place as typed (last, or before the record it was inserted at) until the
// next load.
TEST(DBDataDetail, ARecordPostedThroughTheDetailDataSetTakesItsSortedPlace) {
  for (bool keyed : {false, true})
    for (bool append : {true, false}) {
      SCOPED_TRACE(std::string(append ? "appended" : "inserted") + (keyed ? ", the detail keyed" : ""));
      DetailScene s;
      s.pattern.SetDetailKeyFieldNames("master");
      s.pattern.SetMasterKeyFieldNames("id");
      ASSERT_TRUE(s.master.ChangeDetailExpanding(2, true));
      auto* clone = static_cast<TTestDBController*>(s.master.GetDetailDataController(2, 0));
      ASSERT_NE(clone, nullptr);
      if (keyed) clone->SetKeyFieldNames("item");
      clone->ChangeItemSortOrder(0, soDescending);
      ASSERT_EQ(clone->Column(0), (std::vector<String>{"e"}));
      if (append) {
        s.details.Append();
      } else {
        s.details.SetRecNo(5);  // "e", of master 3
        s.details.Insert();
      }
      s.details.FieldByName("master")->SetValue(3);
      s.details.FieldByName("item")->SetValue(append ? "f" : "a");
      s.details.Post();
      EXPECT_EQ(s.DetailOf(2), append ? (std::vector<String>{"f", "e"}) : (std::vector<String>{"e", "a"}));
    }
}

TEST(DBDataDetail, MastersFollowTheDetailCursor) {
  DetailScene s;
  s.master.SetKeyFieldNames("id");
  s.pattern.SetKeyFieldNames("item");
  s.pattern.SetDetailKeyFieldNames("master");
  s.pattern.SetMasterKeyFieldNames("id");
  s.master.OnDetailExpanding = [](TcxCustomDataController*, int, bool& allow) { allow = true; };
  s.details.SetRecNo(5);  // "e", of master 3
  EXPECT_EQ(s.masters.Id(), 3);
  EXPECT_EQ(s.master.FocusedText(0), "3");
  EXPECT_TRUE(s.master.GetDetailExpanding(2));
  EXPECT_EQ(s.DetailOf(2), (std::vector<String>{"e"}));
  s.details.SetRecNo(3);  // "c", of master 2
  EXPECT_EQ(s.master.FocusedText(0), "2");
  EXPECT_TRUE(s.master.GetDetailExpanding(1));
}

TEST(DBDataDetail, MovingTheFocusInADetailPostsTheMastersPendingEdit) {
  struct Case {
    const char* name;
    bool smartRefresh;  // with key fields on the master: the post refreshes one record
    bool moved;         // the clone survives the post and takes the focus
  };
  const Case cases[] = {
      {"the post reloads the master and recreates its clones: the move fails", false, false},
      {"the post refreshes one master record: the clone keeps its place", true, true},
  };
  for (const Case& k : cases) {
    DetailScene s;
    s.pattern.SetDetailKeyFieldNames("master");
    s.pattern.SetMasterKeyFieldNames("id");
    if (k.smartRefresh) {
      s.master.SetKeyFieldNames("id");
      s.master.DataModeController()->SetSmartRefresh(true);
    }
    auto* clone = static_cast<TTestDBController*>(s.master.GetDetailDataController(0, 0));
    ASSERT_NE(clone, nullptr);
    clone->SetKeyFieldNames("item");  // marks this clone: a recreated one has no key names
    s.masters.ds.SetRecNo(1);
    s.masters.ds.Edit();
    s.masters.ds.FieldByName("name")->SetValue("edited");
    // When the post frees this clone, the answer says "no" and nothing more touches it.
    bool moved = clone->ChangeFocusedRowIndex(1);
    EXPECT_EQ(moved, k.moved) << k.name;
    auto* now = static_cast<TTestDBController*>(s.master.GetDetailDataController(0, 0));
    ASSERT_NE(now, nullptr) << k.name << ": the master's detail is shown again";
    EXPECT_EQ(now->KeyFieldNames() == "item", k.moved) << k.name;
    if (k.moved) { EXPECT_EQ(now->FocusedText(0), "b") << k.name; }
    EXPECT_EQ(now->Column(0), (std::vector<String>{"a", "b"})) << k.name;
    EXPECT_EQ(s.masters.ds.State(), dsBrowse) << k.name;
    s.masters.ds.SetRecNo(1);
    EXPECT_EQ(s.masters.ds.FieldByName("name")->AsString(), "edited") << k.name;
  }
}

TEST(DBDataDetail, WithoutMasterKeyNamesClonesLoadNothing) {
  DetailScene s;
  s.pattern.SetDetailKeyFieldNames("master");
  auto* relation = static_cast<TcxDBDataRelation*>(s.master.RelationList()->Relations(0));
  EXPECT_FALSE(relation->HasKeyLink());
  EXPECT_TRUE(relation->ReadMasterKeyValues(0).IsEmpty());
  EXPECT_EQ(s.DetailOf(0), std::vector<String>{});
}

TEST(DBDataDetail, QueryModeClonesTakeTurnsHoldingTheQuery) {
  People masters(3);
  // The query returns the detail records of the master named by its parameter.
  TMemQuery q(nullptr);
  q.AddFieldDef("master", ftInteger);
  q.AddFieldDef("item", ftString, 10);
  q.Params()->CreateParam(ftInteger, "master", ptInput)->SetValue(0);
  int opens = 0;
  q.BeforeOpen = [&](TDataSet*) {
    ++opens;
    q.EmptyDataSet();
    int m = q.Params()->ParamByName("master")->AsInteger();
    for (int i = 1; i <= m; ++i) q.AppendRow({m, "m" + std::to_string(m) + "-" + std::to_string(i)});
  };
  TDataSource src(nullptr);
  src.SetDataSet(&q);
  q.Open();

  struct TMaster : TTestDBController {
    TDataSource* Src = nullptr;
    struct TLink : TObject {
      TFreePtr<TTestDBController> Clone;
    };
    TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, int recordIndex) override {
      auto* link = new TLink;
      link->Clone = MakeFreePtr<TTestDBController>();
      TTestDBController* c = link->Clone.get();
      c->AddColumn("item");
      c->SetDetailKeyFieldNames("master");
      c->SetMasterKeyFieldNames("id");
      c->DataModeController()->DetailInSQLMode = true;
      c->SetDataSource(Src);
      c->SetMasterRelation(relation, recordIndex);
      return link;
    }
    TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject* link) override {
      auto* l = dynamic_cast<TLink*>(link);
      return l ? l->Clone.get() : nullptr;
    }
  } master;
  master.Src = &src;
  master.AddColumn("id");
  master.SetDataSource(&masters.src);
  TcxCustomDataRelation* relation = master.RelationList()->AddRelation(nullptr);
  TTestDBController pattern;
  pattern.AddColumn("item");
  pattern.DataModeController()->DetailInSQLMode = true;
  pattern.SetDataSource(&src);
  pattern.SetMasterMode(relation, true);
  pattern.SetDetailKeyFieldNames("master");
  pattern.SetMasterKeyFieldNames("id");

  auto* a = static_cast<TTestDBController*>(master.GetDetailDataController(1, 0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Column(0), (std::vector<String>{"m2-1", "m2-2"}));
  EXPECT_TRUE(a->DBProvider()->IsDataSetCurrent());
  auto* b = static_cast<TTestDBController*>(master.GetDetailDataController(2, 0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Column(0), (std::vector<String>{"m3-1", "m3-2", "m3-3"}));
  EXPECT_TRUE(b->DBProvider()->IsDataSetCurrent());
  EXPECT_FALSE(a->DBProvider()->IsDataSetCurrent()) << "the first clone lost the mark";
  EXPECT_EQ(a->FocusedRowIndex(), -1) << "and its focused row";
  EXPECT_EQ(a->Column(0), (std::vector<String>{"m2-1", "m2-2"})) << "its records stay";
  int before = opens;
  a->ChangeFocusedRowIndex(1);
  EXPECT_EQ(opens, before + 1) << "focusing a record re-runs the query for that clone";
  EXPECT_EQ(q.Params()->ParamByName("master")->AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("item")->AsString(), "m2-2");
  EXPECT_TRUE(a->DBProvider()->IsDataSetCurrent());
  EXPECT_FALSE(b->DBProvider()->IsDataSetCurrent());
  EXPECT_EQ(b->FocusedRowIndex(), -1) << "the clone that lost the query lost its focused row too";
  EXPECT_EQ(a->FocusedRowIndex(), 1);
  b->ChangeFocusedRowIndex(2);
  EXPECT_EQ(q.FieldByName("item")->AsString(), "m3-3");
  EXPECT_EQ(b->FocusedRowIndex(), 2);
  EXPECT_EQ(a->FocusedRowIndex(), -1);
  EXPECT_FALSE(a->DBProvider()->IsDataSetCurrent());
}

// Records of the bound data set deleted one by one (First and Delete, or a move and Delete), the
// controller read after each: in a plain, sorted or filtered view its rows are the records left,
// in the view's order, with their values, and the focus is on the data set's current record.
TEST(DBDataDeletions, ControllerReadAfterEachDeletionMatchesTheDataSet) {
  enum TKind { kPlain, kSorted, kFiltered };
  constexpr int kRecords = 40;
  for (TKind kind : {kPlain, kSorted, kFiltered}) {
    SCOPED_TRACE(int(kind));
    People p(kRecords);
    TTestDBController c;
    c.AddColumn("id");
    c.AddColumn("name");
    c.AddColumn("city");
    c.SetDataSource(&p.src);
    if (kind == kSorted) c.ChangeItemSortOrder(1, soDescending);
    if (kind == kFiltered) {
      c.Filter()->AddItem(nullptr, c.ItemObject(2), foNotEqual, "Rome", "Rome");
      c.Filter()->SetActive(true);
    }
    std::vector<int> ids;  // the data set's records, in its order
    for (int i = 1; i <= kRecords; ++i) ids.push_back(i);
    const char* cities[] = {"Oslo", "Rome", "Lima", "Kyiv"};
    auto expected = [&](int item) {
      std::vector<int> rows;
      for (int id : ids)
        if (kind != kFiltered || (id - 1) % 4 != 1) rows.push_back(id);
      // Names sort as texts.
      if (kind == kSorted)
        std::sort(rows.begin(), rows.end(), [](int a, int b) { return std::to_string(a) > std::to_string(b); });
      std::vector<String> out;
      for (int id : rows)
        out.push_back(item == 0 ? std::to_string(id) : item == 1 ? "n" + std::to_string(id) : String(cities[(id - 1) % 4]));
      return out;
    };
    for (int step = 0; !ids.empty(); ++step) {
      if (step % 3 == 0) {
        p.ds.First();
      } else {
        p.ds.First();
        p.ds.MoveBy((step * 7) % int(ids.size()));
      }
      const int at = int(std::find(ids.begin(), ids.end(), p.Id()) - ids.begin());
      p.ds.Delete();
      ids.erase(ids.begin() + at);
      for (int item = 0; item < 3; ++item) ASSERT_EQ(c.Column(item), expected(item)) << "after deletion " << step;
      if (ids.empty()) {
        EXPECT_EQ(c.FocusedRecordIndex(), -1);
      } else if (kind != kFiltered || (p.Id() - 1) % 4 != 1) {
        ASSERT_EQ(c.FocusedText(0), std::to_string(p.Id())) << "after deletion " << step;
      }
      ASSERT_EQ(c.GetRecordCount(), int(ids.size()));
    }
  }
}

// Records of the bound data set deleted one by one, at the front and at other cursor places:
// where the controller holds the data set's records as it read them, each deletion takes its
// record out inside the data set's delete without reading the others (no load), plain or sorted,
// with a key field, a filtering data set, a view that filters (hiding the record the cursor goes
// to, or focusing none) or a handler that moves the cursor after the delete; where a column reads
// through its field (a text handler), a handler ran before the record went, or the data set made
// two changes before its links heard (controls disabled), the records are read again (and when the focused
// last record goes, or the view shows one row or none: the twin comparison's concern). Either way the
// controller shows what one bound afresh shows, and the owner is told of each deletion.
TEST(DBDataDeletions, EachDeletionTakesItsRecordOutWhereTheRecordsAreTheDataSets) {
  struct TCase {
    const char* Name;
    std::function<void(People&, TTestDBController&)> SetUp;
    bool InPlace;
    bool Pairs = false;  // two deletions with the controls disabled
  };
  const TCase cases[] = {
      {"plain", [](People&, TTestDBController&) {}, true},
      {"filtered view", [](People&, TTestDBController& c) {
         c.Filter()->AddItem(nullptr, c.ItemObject(2), foNotEqual, "Lima", "Lima");
         c.Filter()->SetActive(true);
       }, true},
      {"scroll handler", [](People& p, TTestDBController&) { p.ds.AfterScroll = [](TDataSet*) {}; }, true},
      {"key field", [](People&, TTestDBController& c) { c.SetKeyFieldNames("id"); }, true},
      {"sorted", [](People&, TTestDBController& c) { c.ChangeItemSortOrder(1, soDescending); }, true},
      {"data set filtered", [](People& p, TTestDBController&) {
         p.ds.SetFilter("city <> 'Rome'");
         p.ds.SetFiltered(true);
       }, true},
      {"cursor moved before the delete", [](People& p, TTestDBController&) {
         p.ds.BeforeDelete = [](TDataSet* d) { d->Prior(); };
       }, false},
      {"cursor moved after the delete", [](People& p, TTestDBController&) {
         p.ds.AfterDelete = [](TDataSet* d) { d->Last(); };
       }, true},
      {"text handler", [](People& p, TTestDBController&) {
         p.ds.FieldByName("city")->OnGetText = [](TField* f, String& text, bool) { text = f->AsString() + "!"; };
       }, false},
      {"controls disabled", [](People&, TTestDBController&) {}, false, true},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    People p(30), q(30);
    TTestDBController c;
    for (const char* name : {"id", "name", "city"}) c.AddColumn(name);
    k.SetUp(p, c);
    c.SetDataSource(&p.src);
    c.Groups()->FullExpand();
    ASSERT_EQ(c.GetRecordCount(), k.Name == std::string("data set filtered") ? 22 : 30);
    // The last row or two deleted read the records again (see below).
    for (int step = 0; p.ds.RecordCount() > (k.Pairs ? 3 : 2); ++step) {
      p.ds.First();
      // Not the last of several: the cursor leaves it for the record before, which is not the
      // one the deletion focuses, and the records are read again.
      if (step % 2 == 1) p.ds.SetRecNo(1 + (step * 7) % std::max(1, p.ds.RecordCount() - 1));
      const int loads = c.LoadCount(), told = c.Reloads;
      if (k.Pairs) p.ds.DisableControls();
      p.ds.Delete();
      if (k.Pairs) {
        p.ds.Delete();
        p.ds.EnableControls();
      }
      ASSERT_EQ(c.LoadCount() == loads, k.InPlace) << "step " << step;
      ASSERT_GT(c.Reloads, told) << "step " << step;
      // A controller bound afresh to the records left, set up alike.
      q.ds.Close();
      q.ds.EmptyDataSet();
      p.ds.DisableControls();
      const TBookmarkStr at = p.ds.Bookmark();
      for (p.ds.First(); !p.ds.Eof(); p.ds.Next())
        q.ds.AppendRow({p.ds.FieldByName("id")->Value(), p.ds.FieldByName("name")->Value(), p.ds.FieldByName("city")->Value()});
      if (!at.empty()) p.ds.SetBookmark(at);
      p.ds.EnableControls();
      q.ds.Open();
      TTestDBController r;
      for (const char* name : {"id", "name", "city"}) r.AddColumn(name);
      k.SetUp(q, r);
      r.SetDataSource(&q.src);
      r.Groups()->FullExpand();
      if (p.ds.RecordCount() > 0) q.ds.SetRecNo(p.ds.RecNo());
      for (int item = 0; item < 3; ++item) ASSERT_EQ(c.Column(item), r.Column(item)) << "step " << step;
      ASSERT_EQ(c.FocusedText(0), r.FocusedText(0)) << "step " << step;
      ASSERT_EQ(c.GetRecordCount(), p.ds.RecordCount());
    }
  }
}

// Between deletions applied in place, a field comes to read through its text (a display-text
// handler set, which tells nobody; a display format set, which the data set tells as a change):
// the next change binds the fields again and reads every record, so that the texts shown are
// what a controller bound afresh shows.
TEST(DBDataDeletions, AFieldThatComesToReadThroughItsTextBetweenDeletionsIsReadAgain) {
  struct TCase {
    const char* Name;
    std::function<void(People&)> Change;
  };
  const TCase cases[] = {
      {"text handler", [](People& p) {
         p.ds.FieldByName("city")->OnGetText = [](TField* f, String& text, bool) { text = f->AsString() + "!"; };
       }},
      {"display format", [](People& p) {
         static_cast<TNumericField*>(p.ds.FieldByName("id"))->SetDisplayFormat("#0.0");
       }},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    People p(12), q(0, false);
    TTestDBController c;
    for (const char* name : {"id", "name", "city"}) c.AddColumn(name);
    c.SetDataSource(&p.src);
    auto deleteFirst = [&] {
      p.ds.First();
      p.ds.Delete();
    };
    deleteFirst();
    deleteFirst();
    const int loads = c.LoadCount();
    k.Change(p);
    deleteFirst();
    ASSERT_GT(c.LoadCount(), loads);
    deleteFirst();
    // A controller bound afresh to the records left, the field changed alike.
    for (p.ds.First(); !p.ds.Eof(); p.ds.Next())
      q.ds.AppendRow({p.ds.FieldByName("id")->Value(), p.ds.FieldByName("name")->Value(), p.ds.FieldByName("city")->Value()});
    q.ds.Open();
    k.Change(q);
    TTestDBController r;
    for (const char* name : {"id", "name", "city"}) r.AddColumn(name);
    r.SetDataSource(&q.src);
    ASSERT_EQ(c.GetRecordCount(), 8);
    for (int item = 0; item < 3; ++item) EXPECT_EQ(c.Column(item), r.Column(item)) << "item " << item;
  }
}

// An edit or an insert begun right after deletions edits or inserts among the records left.
TEST(DBDataDeletions, EditOrInsertAfterDeletionsKeepsTheEdit) {
  for (bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "insert" : "edit");
    People p(6);
    TTestDBController c;
    c.AddColumn("id");
    c.AddColumn("name");
    c.SetDataSource(&p.src);
    p.ds.First();
    p.ds.Delete();
    p.ds.Delete();
    if (insert) {
      p.ds.Append();
      p.ds.FieldByName("id")->SetValue(Variant(7));
      p.ds.FieldByName("name")->SetValue(Variant("n7"));
    } else {
      p.ds.Edit();
      p.ds.FieldByName("name")->SetValue(Variant("renamed"));
    }
    ASSERT_TRUE(p.ds.State() == (insert ? dsInsert : dsEdit));
    p.ds.Post();
    EXPECT_EQ(c.Column(0), insert ? Ids(3, 7) : Ids(3, 6));
    EXPECT_EQ(c.Column(1), insert ? (std::vector<String>{"n3", "n4", "n5", "n6", "n7"})
                                  : (std::vector<String>{"renamed", "n4", "n5", "n6"}));
  }
}

// A move of the cursor onto the record the controller focuses already changes nothing its owner
// shows: where no handler or listener hears of data changes it is told nobody, and a `First();
// Delete();` is told once, as its deletion (among groups too). A move to another record, or onto a
// record the view hides, where nobody hears of data changes and no group opens, is told as the
// focus change it is (no data change: the records are as read). One a handler or a listener hears
// of, or among groups, is told as a reload tells it (each handler once), and the rows and focus
// are what they were told.
TEST(DBDataLoad, AMoveOntoTheFocusedRecordIsToldNobodyWhereNobodyHearsOfIt) {
  enum TTold { kNobody, kFocus, kReload };
  struct TCase {
    const char* Name;
    std::function<void(TTestDBController&, int& heard)> SetUp;
    bool Last;  // the cursor goes to the last record (else First(), where it is)
    TTold Told;
    int Heard = 0;  // the handler's or listener's calls
  };
  TObject listener;
  const TCase cases[] = {
      {"onto the focused record", [](TTestDBController&, int&) {}, false, kNobody},
      {"onto the focused record, sorted", [](TTestDBController& c, int&) { c.ChangeItemSortOrder(1, soDescending); }, false, kNobody},
      {"onto the focused record, key field", [](TTestDBController& c, int&) { c.SetKeyFieldNames("id"); }, false, kNobody},
      {"onto the focused record, a view filter", [](TTestDBController& c, int&) {
         c.Filter()->AddItem(nullptr, c.ItemObject(2), foNotEqual, "Rome", "Rome");
         c.Filter()->SetActive(true);
       }, false, kNobody},
      {"onto a record the view hides", [](TTestDBController& c, int&) {
         c.Filter()->AddItem(nullptr, c.ItemObject(2), foNotEqual, "Oslo", "Oslo");
         c.Filter()->SetActive(true);
       }, false, kFocus},
      {"to the last record", [](TTestDBController&, int&) {}, true, kFocus},
      {"to the last record, key field", [](TTestDBController& c, int&) { c.SetKeyFieldNames("id"); }, true, kFocus},
      {"a data-changed handler", [](TTestDBController& c, int& heard) { c.OnDataChanged = [&heard](TObject*) { ++heard; }; },
       false, kReload, 1},
      {"a record-changed handler", [](TTestDBController& c, int& heard) {
         c.OnRecordChanged = [&heard](TcxCustomDataController*, int, int) { ++heard; };
       }, false, kReload, 0},  // told, though the handler hears of single records only
      {"a listener", [&listener](TTestDBController& c, int& heard) {
         c.AddDataChangedListener(&listener, [&heard](TObject*) { ++heard; });
       }, false, kReload, 1},
      {"grouped", [](TTestDBController& c, int&) { c.Groups()->ChangeItemGroupIndex(2, 0); }, false, kNobody},
      {"to the last record, grouped", [](TTestDBController& c, int&) { c.Groups()->ChangeItemGroupIndex(2, 0); }, true,
       kReload},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    People p(8);
    int heard = 0;  // outlives the controller, whose handlers count it
    TTestDBController c;
    for (const char* name : {"id", "name", "city"}) c.AddColumn(name);
    k.SetUp(c, heard);
    c.SetDataSource(&p.src);
    c.Groups()->FullExpand();
    c.Log.clear();
    TcxDataControllerTestAccess::ResetRoads(c);
    // The first change after the load binds the fields again, and is the same move.
    p.ds.First();
    if (k.Told == kNobody) {
      EXPECT_TRUE(c.Log.empty()) << "the first move, the fields bound again";
      EXPECT_EQ(TcxDataControllerTestAccess::Road(c, drDataSetFieldsBound), 1u);
    }
    const std::vector<String> ids = c.Column(0);
    const int row = c.FocusedRowIndex();
    c.Log.clear();
    c.FocusMoves.clear();
    heard = 0;
    TcxDataControllerTestAccess::ResetRoads(c);
    k.Last ? p.ds.Last() : p.ds.First();
    EXPECT_EQ(c.Log.empty(), k.Told != kReload);
    EXPECT_EQ(TcxDataControllerTestAccess::Road(c, drDataSetMoveUntold), k.Told == kNobody ? 1u : 0u);
    EXPECT_EQ(TcxDataControllerTestAccess::Road(c, drDataSetMoveFocused), k.Told == kFocus ? 1u : 0u);
    // Told as the focus change alone: the focus moved.
    if (k.Told == kFocus) {
      EXPECT_FALSE(c.FocusMoves.empty());
    }
    EXPECT_EQ(heard, k.Heard);
    EXPECT_EQ(c.Column(0), ids);
    if (!k.Last) {
      EXPECT_EQ(c.FocusedRowIndex(), row);
    }
    if (c.FocusedRecordIndex() >= 0) {
      EXPECT_EQ(c.FocusedText(0), std::to_string(p.Id()));
    }
    // The deletion after it is told once, and the rows are the data set's.
    c.Log.clear();
    p.ds.Delete();
    EXPECT_EQ(c.Log.size(), 1u);
    std::vector<String> left = ids;
    left.erase(std::remove(left.begin(), left.end(), String(k.Last ? "8" : "1")), left.end());
    if (std::string(k.Name).find("grouped") == std::string::npos) {
      EXPECT_EQ(c.Column(0), left);
    }
    EXPECT_EQ(c.GetRecordCount(), 7);
  }
}

// The cursor moved to other records (one the view hides among them), then the record deleted:
// where nobody hears of data changes each move is told as the focus change alone, and the owner
// hears of the same focus changes, in the same order, as where a handler hears of the data change
// the reload tells; the focus, the rows and the deletion's notice after the moves are the same.
TEST(DBDataLoad, AMoveToAnotherRecordIsToldAsTheFocusChangeTheReloadTells) {
  struct TCase {
    const char* Name;
    std::function<void(TTestDBController&)> SetUp;
  };
  const TCase cases[] = {
      {"plain", [](TTestDBController&) {}},
      {"sorted", [](TTestDBController& c) { c.ChangeItemSortOrder(1, soDescending); }},
      {"key field", [](TTestDBController& c) { c.SetKeyFieldNames("id"); }},
      {"a view filter", [](TTestDBController& c) {
         c.Filter()->AddItem(nullptr, c.ItemObject(2), foNotEqual, "Rome", "Rome");
         c.Filter()->SetActive(true);
       }},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    People p[2] = {People(8), People(8)};
    TTestDBController c[2];  // the move told as the focus change; as the reload, heard
    for (int i = 0; i < 2; ++i) {
      for (const char* name : {"id", "name", "city"}) c[i].AddColumn(name);
      k.SetUp(c[i]);
      if (i == 1) c[i].OnDataChanged = [](TObject*) {};
      c[i].SetDataSource(&p[i].src);
      p[i].ds.First();
      TcxDataControllerTestAccess::ResetRoads(c[i]);
    }
    // Record 2 lies in Rome, which the filter hides.
    for (int recNo : {8, 2, 5, 6}) {
      SCOPED_TRACE("RecNo " + std::to_string(recNo));
      for (int i = 0; i < 2; ++i) {
        c[i].Log.clear();
        c[i].FocusMoves.clear();
        p[i].ds.SetRecNo(recNo);
      }
      EXPECT_TRUE(c[0].Log.empty());
      EXPECT_EQ(c[1].Log, std::vector<String>{"Data(" + std::to_string(int(dckAll)) + ")"});
      EXPECT_FALSE(c[0].FocusMoves.empty());
      EXPECT_EQ(c[0].FocusMoves, c[1].FocusMoves);
      EXPECT_EQ(c[0].FocusedRowIndex(), c[1].FocusedRowIndex());
      EXPECT_EQ(c[0].FocusedRecordIndex(), c[1].FocusedRecordIndex());
    }
    EXPECT_EQ(TcxDataControllerTestAccess::Road(c[0], drDataSetMoveFocused), 4u);
    EXPECT_EQ(TcxDataControllerTestAccess::Road(c[1], drDataSetMoveFocused), 0u);
    for (int i = 0; i < 2; ++i) {
      c[i].Log.clear();
      c[i].FocusMoves.clear();
      p[i].ds.Delete();
    }
    EXPECT_EQ(c[0].Log, c[1].Log);
    EXPECT_EQ(c[0].FocusMoves, c[1].FocusMoves);
    EXPECT_EQ(c[0].Column(0), c[1].Column(0));
    EXPECT_EQ(c[0].FocusedRecordIndex(), c[1].FocusedRecordIndex());
  }
}

// Among groups, the move onto the focused record that is told nobody leaves the focus as the told
// one does: on its row, found again by its record at the next run or collapse, whether the row is
// the data row of a record that starts its open groups or its collapsed group's row. The told side
// has a data-changed handler, which makes the same move take the told road.
TEST(DBDataLoad, AnUntoldMoveAmongGroupsLeavesTheFocusAsTheToldMoveDoes) {
  struct TCase {
    const char* Name;
    bool ByName;    // grouped by name under the city too
    bool DataRow;   // the first record's data row focused (else its collapsed group's row)
    bool Collapse;  // the record's innermost group collapsed after the move (else the cities sorted
                    // the other way)
  };
  const TCase cases[] = {
      {"the data row, the groups sorted", false, true, false},
      {"a collapsed group's row, the groups sorted", false, false, false},
      {"the data row under two levels, its inner group collapsed", true, true, true},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    struct TSide {
      People P{8};
      TTestDBController C;
      int Heard = 0;
    } sides[2];
    for (int i = 0; i < 2; ++i) {
      TSide& s = sides[i];
      for (const char* name : {"id", "name", "city"}) s.C.AddColumn(name);
      if (i == 1) s.C.OnDataChanged = [&s](TObject*) { ++s.Heard; };
      s.C.Groups()->ChangeItemGroupIndex(2, 0);
      if (k.ByName) s.C.Groups()->ChangeItemGroupIndex(1, 1);
      s.C.SetDataSource(&s.P.src);
      s.P.ds.First();
      if (k.DataRow) {
        // The first record starts its groups: a group's row is focused, the record's data row
        // once the groups are open.
        s.C.Groups()->FullExpand();
        const int dataLevel = k.ByName ? 2 : 1;
        for (int r = 0; r < s.C.RowCount(); ++r)
          if (s.C.RowInfoAt(r).Level == dataLevel && s.C.RowInfoAt(r).RecordIndex == 0) s.C.ChangeFocusedRowIndex(r);
        EXPECT_EQ(s.C.RowInfoAt(s.C.FocusedRowIndex()).Level, dataLevel);
        EXPECT_EQ(s.C.FocusedText(0), "1");
      }
      TcxDataControllerTestAccess::ResetRoads(s.C);
      s.P.ds.First();
      EXPECT_EQ(TcxDataControllerTestAccess::Road(s.C, drDataSetMoveUntold), i == 0 ? 1u : 0u);
    }
    EXPECT_EQ(sides[0].C.FocusedRowIndex(), sides[1].C.FocusedRowIndex());
    for (TSide& s : sides) {
      if (k.Collapse)
        s.C.Groups()->ChangeRowExpanding(s.C.FocusedRowIndex() - 1, false, false);
      else
        s.C.ChangeItemSortOrder(2, soDescending);
    }
    for (const TSide& s : sides) EXPECT_GE(s.C.FocusedRowIndex(), 0);
    EXPECT_EQ(sides[0].C.FocusedRowIndex(), sides[1].C.FocusedRowIndex());
    EXPECT_EQ(sides[0].C.FocusedRecordIndex(), sides[1].C.FocusedRecordIndex());
    EXPECT_EQ(sides[0].C.Column(0), sides[1].C.Column(0));
  }
}

// The data set's moves check its links' browse mode only where a link hears that check: a
// controller's link does nothing with it, so a data set shown by controllers alone sends none,
// and another link beside them hears every one; the controller follows the moves either way.
TEST(DBDataLoad, TheBrowseCheckGoesOnlyWhereALinkHearsIt) {
  // Counts the browse-mode checks it sends to its sources.
  class TCheckCounting : public TMemDataSet {
   public:
    TCheckCounting() : TMemDataSet(nullptr) {}
    int Checks = 0;
    void DataEvent(TDataEvent event, NativeInt info) override {
      if (event == deCheckBrowseMode) ++Checks;
      TMemDataSet::DataEvent(event, info);
    }
  };
  for (bool plainLink : {false, true}) {
    SCOPED_TRACE(plainLink ? "a plain link beside the controller" : "the controller alone");
    TCheckCounting ds;
    ds.AddFieldDef("id", ftInteger);
    for (int i = 1; i <= 6; ++i) ds.AppendRow({i});
    TDataSource src{nullptr};
    src.SetDataSet(&ds);
    ds.Open();
    TTestDBController c;
    c.AddColumn("id");
    c.SetDataSource(&src);
    TScrollCounter link;
    if (plainLink) link.SetDataSource(&src);
    ds.Checks = 0;
    ds.Next();
    ds.SetRecNo(4);
    EXPECT_EQ(c.FocusedText(0), "4");
    ds.Delete();
    EXPECT_EQ(c.FocusedText(0), "5");
    ds.First();
    EXPECT_EQ(ds.Checks, plainLink ? 4 : 0);
    EXPECT_EQ(c.FocusedText(0), "1");
    EXPECT_EQ(c.GetRecordCount(), 5);
    link.SetDataSource(nullptr);
  }
}
