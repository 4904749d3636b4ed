// The data-set controller in grid mode: a window of records read from the data set, scrolled by
// pages, searched incrementally, and rows selected by bookmarks far outside the window.
#include "tests/data/DBDataFixture.h"

using namespace korvan;

using namespace dbdata_fixture;

namespace {

// The controller is declared after the people, so it is destroyed first, and its destructor lets
// go of the data source while that source still exists. Ids run from 1 in record order, so a
// record's number is also its id, and the tests use SetRecNo(id) to reach a person.
struct GridScene {
  People p;
  TTestDBController c;
  // A buffer count of 0 gives a window of 100 rows. The count is set before grid mode is switched
  // on, so the first window read already has the wanted size.
  explicit GridScene(int count, int bufferCount = 0) : p(count) {
    c.AddColumn("id");
    c.AddColumn("name");
    c.SetDataSource(&p.src);
    c.DataModeController()->SetGridModeBufferCount(bufferCount);
    c.DataModeController()->SetGridMode(true);
  }
  // Both First and Last need at least one row in the window, since front and back of an empty
  // vector are undefined.
  String First() { return c.Column(0).front(); }
  String Last() { return c.Column(0).back(); }
  // The bookmark can only be read with the cursor on the record, so the cursor goes there and
  // back. The bound controller follows such moves, so the window may shift on the way.
  String BookmarkOfId(int id) {
    String saved = p.ds.Bookmark();
    p.ds.SetRecNo(id);
    String b = p.ds.Bookmark();
    p.ds.SetBookmark(saved);
    return b;
  }
  // Selects the records with ids from..to as the user does: anchor on one, extend to the other.
  void SelectIds(int from, int to) {
    p.ds.SetRecNo(from);
    // The anchor has to be set before the cursor moves on: row indexes count within the window,
    // and the next move may shift the window so that the same index means another record.
    c.SetSelectionAnchor(c.FocusedRowIndex());
    p.ds.SetRecNo(to);
    c.SelectFromAnchor(c.FocusedRowIndex(), false);
  }
  // The ids come in the order in which the selection keeps its bookmarks, which lets callers check
  // that order as well as the contents. Each bookmark has to become the current record before its
  // id can be read.
  std::vector<String> SelectedIds() {
    std::vector<String> ids;
    String saved = p.ds.Bookmark();
    for (int i = 0; i < c.DBSelection()->BookmarkCount(); ++i) {
      p.ds.SetBookmark(c.DBSelection()->Bookmark(i));
      ids.push_back(std::to_string(p.Id()));
    }
    p.ds.SetBookmark(saved);
    return ids;
  }
};

}  // namespace

TEST(DBDataGridMode, ScrollsTenThousandRecordsByPages) {
  GridScene s(10000);
  ASSERT_TRUE(s.c.IsGridMode());
  EXPECT_EQ(s.c.RowCount(), 100);
  EXPECT_EQ(s.First(), "1");
  EXPECT_EQ(s.Last(), "100");
  EXPECT_EQ(s.c.FocusedText(0), "1");
  for (int page = 1; page < 100; ++page) {
    // Scrolling forward by a whole window focuses its last row: for page 1 the window becomes 101
    // to 200 and the focus lands on 200.
    s.c.ScrollInGridMode(100);
    ASSERT_EQ(s.First(), std::to_string(page * 100 + 1)) << page;
    ASSERT_EQ(s.Last(), std::to_string(page * 100 + 100)) << page;
    ASSERT_EQ(s.c.FocusedText(0), s.Last()) << page;
    ASSERT_EQ(s.p.Id(), (page + 1) * 100) << "focus and cursor in step";
  }
  // The loop ended with the window at 9901 to 10000, so there is nothing further to scroll to.
  s.c.ScrollInGridMode(100);
  EXPECT_EQ(s.Last(), "10000") << "the window stops at the end";
  // Scrolling back puts the focus on the first row instead of the last: the window becomes 9801 to
  // 9900 with 9801 focused.
  s.c.ScrollInGridMode(-100);
  EXPECT_EQ(s.First(), "9801");
  EXPECT_EQ(s.c.FocusedText(0), "9801");
  // Record indexes count from the start of the window, so index 5 is id 9801 + 5 = 9806.
  EXPECT_EQ(s.c.GetValue(5, 1), Variant("n9806"));
}

TEST(DBDataGridMode, ScrollingByOneAtTheWindowEdgeMovesTheWindowByOne) {
  GridScene s(300, 10);
  // Row 9 is the last of the ten, so the step that follows has to shift the window from 1..10 to
  // 2..11.
  s.c.ChangeFocusedRowIndex(9);
  EXPECT_EQ(s.p.Id(), 10);
  s.c.ScrollInGridMode(1);
  EXPECT_EQ(s.First(), "2");
  EXPECT_EQ(s.c.FocusedText(0), "11");
  // Row 0 now shows id 2, so one step back brings the window to 1..10 again.
  s.c.ChangeFocusedRowIndex(0);
  s.c.ScrollInGridMode(-1);
  EXPECT_EQ(s.First(), "1");
  EXPECT_EQ(s.c.FocusedText(0), "1");
}

TEST(DBDataGridMode, WindowSizeFollowsTheBufferCount) {
  struct Case {
    int set, readBack, rows;
  };
  // A negative count is stored as 0, and 0 stands for the default of 100 rows.
  for (Case k : {Case{0, 0, 100}, Case{20, 20, 20}, Case{-5, 0, 100}, Case{250, 250, 250}}) {
    // A thousand records exceed the largest window tried, so the row count shows the window's size
    // and not the data set's.
    GridScene s(1000);
    s.c.DataModeController()->SetGridModeBufferCount(k.set);
    EXPECT_EQ(s.c.DataModeController()->GridModeBufferCount(), k.readBack) << k.set;
    EXPECT_EQ(s.c.RowCount(), k.rows) << k.set;
    EXPECT_EQ(s.Last(), std::to_string(k.rows)) << k.set;
  }
}

TEST(DBDataGridMode, CursorMovesOfTheDataSetMoveTheFocusAndTheWindow) {
  GridScene s(500, 50);
  s.p.ds.SetRecNo(30);
  EXPECT_EQ(s.c.FocusedText(0), "30");
  // Record 420 is far outside a window of 50, so the window must be read anew around it, without
  // changing its size.
  s.p.ds.SetRecNo(420);
  EXPECT_EQ(s.c.FocusedText(0), "420");
  EXPECT_EQ(s.c.RowCount(), 50);
  s.c.GotoFirst();
  EXPECT_EQ(s.p.Id(), 1);
  EXPECT_EQ(s.First(), "1");
  s.c.GotoLast();
  EXPECT_EQ(s.Last(), "500");
  EXPECT_TRUE(s.c.IsEOF());
}

TEST(DBDataGridMode, SwitchingGridModeOffLoadsEveryRecord) {
  GridScene s(250);
  s.c.DataModeController()->SetGridMode(false);
  EXPECT_EQ(s.c.RowCount(), 250);
  s.c.DataModeController()->SetGridMode(true);
  EXPECT_EQ(s.c.RowCount(), 100);
}

TEST(DBDataGridMode, IncrementalSearchWrapsButNextStopsAtTheEnd) {
  GridScene s(300);
  // From record 200 the one match for "n199" lies behind the cursor, so finding it proves that
  // Locate wraps.
  s.p.ds.SetRecNo(200);
  EXPECT_TRUE(s.c.Search()->Locate(1, "n199")) << "only the record before the current one matches";
  EXPECT_EQ(s.p.Id(), 199);
  EXPECT_EQ(s.c.FocusedText(0), "199");
  EXPECT_TRUE(s.c.Search()->Locate(1, "N19")) << "case-insensitive, and the current record counts";
  EXPECT_EQ(s.p.Id(), 199);
  s.p.ds.SetRecNo(299);
  // The current record "n299" already begins with "n2", so the cursor stays. Going forward only
  // "n300" is left, which does not match, and LocateNext does not wrap.
  EXPECT_TRUE(s.c.Search()->Locate(1, "n2"));
  EXPECT_EQ(s.p.Id(), 299);
  EXPECT_FALSE(s.c.Search()->LocateNext(true)) << "the other matches lie before the current record";
  EXPECT_EQ(s.p.Id(), 299) << "an unsuccessful search puts the cursor back";
  EXPECT_TRUE(s.c.Search()->LocateNext(false));
  EXPECT_EQ(s.p.Id(), 298);
  EXPECT_FALSE(s.c.Search()->Locate(1, "zz"));
  EXPECT_EQ(s.p.Id(), 298);
}

TEST(DBDataGridMode, SavingTheBookmarkOnTheSameRecordReportsAChangeOnce) {
  GridScene s(300);
  s.p.ds.SetRecNo(120);
  // The first call changes the saved bookmark from none to record 120; the second finds the same
  // record and reports no change.
  EXPECT_TRUE(s.c.SaveBookmark());
  EXPECT_FALSE(s.c.SaveBookmark());
  EXPECT_TRUE(s.c.IsBookmarkAvailable());
  s.p.ds.SetRecNo(5);
  EXPECT_FALSE(s.c.IsBookmarkRow(0));
  s.c.GotoBookmark();
  EXPECT_EQ(s.p.Id(), 120);
  EXPECT_TRUE(s.c.IsBookmarkRow(s.c.FocusedRowIndex()));
  s.c.ClearBookmark();
  EXPECT_FALSE(s.c.IsBookmarkAvailable());
}

TEST(DBDataGridMode, SelectingAllRecordsOutsideTheWindow) {
  GridScene s(10000);
  s.c.SetMultiSelect(true);
  s.c.SelectAll();
  EXPECT_EQ(s.c.CountSelectedRows(), 10000);
  EXPECT_EQ(s.c.DBSelection()->BookmarkCount(), 10000);
  EXPECT_EQ(s.p.Id(), 1) << "the walk puts the cursor back";
  String b;
  s.c.GetSelectedBookmark(9999, b);
  EXPECT_EQ(b, s.BookmarkOfId(10000));
  // BookmarkOfId moved the cursor to 10000 and back to 1, so the window starts at the first record
  // again. Selected index 42 is therefore id 43 on row 42, while index 9999 has no row.
  EXPECT_EQ(s.c.GetSelectedRowIndex(9999), -1) << "outside the window";
  EXPECT_EQ(s.c.GetSelectedRowIndex(42), 42);
}

// Selecting every record walks the data set, which abandons a pending untouched new record.
// The data set's report of that change came while the walk held the notification lock and was
// dropped: the window kept an empty row for the record that was gone.
TEST(DBDataGridMode, SelectingAllWhileTheDataSetAppendsLeavesNoRowOfTheAbandonedRecord) {
  GridScene s(30);
  s.c.SetMultiSelect(true);
  // The 30 records fit in the default window of 100, so the new record shows as one extra row.
  s.p.ds.Append();
  ASSERT_EQ(s.c.RowCount(), 31) << "the new record is shown";
  s.c.SelectAll();
  EXPECT_EQ(s.p.ds.State(), dsBrowse);
  EXPECT_EQ(s.c.RowCount(), 30);
  EXPECT_EQ(s.Last(), "30");
  EXPECT_EQ(s.c.CountSelectedRows(), 30);
}

TEST(DBDataGridMode, RangeSelectionGrowsAndShrinksAtItsFreeEnd) {
  GridScene s(50, 20);
  s.c.SetMultiSelect(true);
  // Rows count from 0, so row 5 is id 6.
  s.c.SetSelectionAnchor(5);
  EXPECT_TRUE(s.c.IsSelectionAnchorAssigned());
  // In grid mode the anchor is held as a bookmark and has no row index to give, even though it is
  // assigned; GetAnchorBookmark reads it.
  EXPECT_EQ(s.c.GetSelectionAnchorRowIndex(), -1);
  struct Step {
    int row;
    bool keep;
    std::vector<String> ids;
  };
  // The steps share one selection and depend on their order: each grows, shrinks or turns round
  // the range the step before left. Row 7 after row 9, for instance, drops ids 9 and 10 from
  // 6..10.
  const Step steps[] = {
      {8, false, {"6", "7", "8", "9"}},
      {9, false, {"6", "7", "8", "9", "10"}},         // forward, growing
      {7, false, {"6", "7", "8"}},                    // forward, shrinking (walks)
      {6, false, {"6", "7"}},                         // shrinking by one
      {5, false, {"6"}},                              // the anchor alone
      {3, false, {"4", "5", "6"}},                    // backward
      {2, false, {"3", "4", "5", "6"}},               // backward, growing
      {3, false, {"4", "5", "6"}},                    // backward, shrinking
  };
  for (const Step& st : steps) {
    s.c.SelectFromAnchor(st.row, st.keep);
    EXPECT_EQ(s.SelectedIds(), st.ids) << st.row;
    EXPECT_EQ(s.c.CountSelectedRows(), int(st.ids.size())) << st.row;
  }
  // Row 12 is id 13 and row 4 is id 5, so the range 5..13 joins the 4, 5, 6 left by the last step.
  s.c.SetSelectionAnchor(12);
  s.c.SelectFromAnchor(4, true);
  EXPECT_EQ(s.SelectedIds(), (std::vector<String>{"4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}))
      << "keeping the selection adds only the missing records, in data-set order";
  // The window has rows 0 to 19, so row 20 is refused, and the anchor stays on id 13.
  EXPECT_THROW(s.c.SelectFromAnchor(20, false), EcxInvalidDataControllerOperation);
  String anchor;
  s.c.GetAnchorBookmark(anchor);
  EXPECT_EQ(anchor, s.BookmarkOfId(13));
}

TEST(DBDataGridMode, GridModeOnlyOperationsOutsideGridModeRaise) {
  People p(5);
  TTestDBController c;
  c.AddColumn("id");
  c.SetDataSource(&p.src);
  String b;
  const std::function<void()> ops[] = {[&] { c.GetSelectedBookmark(0, b); }, [&] { c.GetAnchorBookmark(b); }};
  for (const auto& op : ops) {
    // A plain try block is used because the message is checked along with the type; the failure
    // line is reached only when the operation returns normally.
    try {
      op();
      ADD_FAILURE() << "no error";
    } catch (const EcxInvalidDataControllerOperation& e) {
      EXPECT_STREQ(e.what(), "DataController not in GridMode");
    }
  }
}

TEST(DBDataGridMode, UniDirectionalDataSetNeverRunsInGridModeNorSynchronises) {
  class TForwardOnly : public TMemDataSet {
   public:
    TForwardOnly() : TMemDataSet(nullptr) {}
    bool IsUniDirectional() const override { return true; }
  } ds;
  ds.AddFieldDef("id", ftInteger);
  // With 150 records, more than the default window of 100, the row count tells a full load from a
  // window.
  for (int i = 1; i <= 150; ++i) ds.AppendRow({i});
  TDataSource src(nullptr);
  src.SetDataSet(&ds);
  ds.Open();
  TTestDBController c;
  c.AddColumn("id");
  c.SetDataSource(&src);
  c.DataModeController()->SetGridMode(true);
  EXPECT_FALSE(c.IsGridMode());
  EXPECT_EQ(c.RowCount(), 150) << "every record is loaded";
  EXPECT_FALSE(c.Provider()->IsSyncMode());
  // Row 5 is id 6. The cursor then goes to the fourth record, yet the focused text stays "6".
  c.ChangeFocusedRowIndex(5);
  ds.First();
  ds.MoveBy(3);
  EXPECT_EQ(c.FocusedText(0), "6") << "the focus does not follow the cursor";
}

TEST(DBDataGridMode, RowWalksMoveTheCursorOverRecordsOutsideTheWindow) {
  struct Case {
    const char* name;
    bool multiSelect;
    bool selectedOnly;
    int selectFrom, selectTo;  // a range of ids selected (0: none)
    int expectedCount;        // rows visited
    int firstId, lastId;      // ids under the cursor at the first and the last visit
  };
  const Case cases[] = {
      {"every row", false, false, 0, 0, 250, 1, 250},
      {"single selection: the focused row", false, true, 0, 0, 1, 7, 7},
      {"selected rows, far from the window", true, true, 118, 121, 4, 118, 121},
  };
  for (const Case& k : cases) {
    GridScene s(250, 10);
    s.c.SetMultiSelect(k.multiSelect);
    // The selection is made before the cursor goes to record 7, so the walk over selected rows
    // starts well away from ids 118 to 121.
    if (k.selectFrom != 0) s.SelectIds(k.selectFrom, k.selectTo);
    s.p.ds.SetRecNo(7);
    int count = 0, first = -1, last = -1;
    bool inStep = true;
    s.c.ForEachRow(k.selectedOnly, [&](int row, const TcxRowInfo& info) {
      // The record index is good only for the window of that moment, so the value is compared
      // during the visit. One mismatch leaves the flag false for the rest of the walk.
      inStep &= row == s.c.FocusedRowIndex() && s.c.GetValue(info.RecordIndex, 0).AsInteger() == s.p.Id();
      if (count++ == 0) first = s.p.Id();
      last = s.p.Id();
    });
    EXPECT_EQ(count, k.expectedCount) << k.name;
    EXPECT_EQ(first, k.firstId) << k.name;
    EXPECT_EQ(last, k.lastId) << k.name;
    EXPECT_TRUE(inStep) << k.name << ": the row handed over is the one under the cursor";
  }
}

TEST(DBDataGridMode, FocusingASelectedRowMovesTheCursorToItsBookmark) {
  GridScene s(500, 10);
  s.c.SetMultiSelect(true);
  s.SelectIds(420, 422);
  s.p.ds.SetRecNo(1);
  // The argument is a position in the selection, not a row: 0 is id 420 and 1 is id 421. With the
  // cursor on record 1 and ten rows in the window, that record has no row yet.
  EXPECT_TRUE(s.c.FocusSelectedRow(1));
  EXPECT_EQ(s.p.Id(), 421);
  EXPECT_EQ(s.c.FocusedText(0), "421");
  EXPECT_TRUE(s.c.FocusSelectedRow(2));
  EXPECT_EQ(s.c.FocusedText(0), "422");
  s.c.SetDataSource(nullptr);
  EXPECT_FALSE(s.c.FocusSelectedRow(0)) << "no data set";
}

TEST(DBDataGridMode, RowOperationsOutsideGridModeFocusAndWalkRows) {
  People p(6);
  TTestDBController c;
  c.AddColumn("id");
  c.SetDataSource(&p.src);
  c.SetMultiSelect(true);
  // The rows are selected as 4, then 1, but are counted in row order: with the focused row 0 the
  // selection is ids 1, 2, 5, so position 2 is id 5.
  c.ChangeRowSelection(4, true);
  c.ChangeRowSelection(1, true);
  // The focused first row is selected too.
  EXPECT_TRUE(c.FocusSelectedRow(2));
  EXPECT_EQ(c.FocusedText(0), "5") << "no bookmarks outside grid mode: the row itself is focused";
  std::vector<String> ids;
  c.ForEachRow(true, [&](int row, const TcxRowInfo& info) { ids.push_back(c.GetDisplayText(info.RecordIndex, 0)); });
  EXPECT_EQ(ids, (std::vector<String>{"1", "2", "5"}));
}
