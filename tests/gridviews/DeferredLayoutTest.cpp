// Changes made one by one by a click handler of a shown table view: the view lays itself out once
// for all of them (at the paint after the handler, or at the handler's first read of the layout),
// never once per change, and whatever the handler reads of the layout right after a change (the
// rows, a hit test, the focused row's bounds, the top record) is the layout of the records as
// they are then.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TableViewTestSupport.h"
#include "data/cxFilter.h"
#include "grid/cxGridCustomTableController.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/cxGridTableView.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace deferredlayouttest {

constexpr int kRecords = 40;

// Country (five values), City (a text of each record) and Amount (the record's number).
std::vector<std::vector<Variant>> Rows() {
  std::vector<std::vector<Variant>> rows;
  const char* countries[] = {"Norway", "Italy", "Peru", "Chile", "Japan"};
  for (int i = 0; i < kRecords; ++i)
    rows.push_back({countries[(i * 7) % 5], "City " + std::to_string((i * 13) % kRecords), i});
  return rows;
}

// A shown form with a grid and a button; the view is a data-set table view over the rows
// (`bound`) or one of its own records holding the same values.
struct TShownGrid {
  TForm* form = nullptr;
  TcxGrid* grid = nullptr;
  TButton* button = nullptr;
  TMemDataSet ds{nullptr};
  TDataSource source{nullptr};
  TcxGridTableView* view = nullptr;
  explicit TShownGrid(bool bound) {
    InitializeADODB();
    InitializeCxGridDBTableView();
    form = new TForm(Application);
    grid = new TcxGrid(form);
    button = new TButton(form);
    form->SetBounds(100, 100, 420, 320);
    grid->SetBounds(10, 10, 300, 200);
    grid->SetParent(form);
    button->SetParent(form);
    if (bound) {
      auto* dbv = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
      grid->Levels()->Add()->SetGridView(dbv);
      gridviewstest::BindCityRows(dbv, ds, source, Rows());
      view = dbv;
      return;
    }
    view = static_cast<TcxGridTableView*>(grid->CreateView(TcxGridTableView::StaticClass()));
    grid->Levels()->Add()->SetGridView(view);
    for (int i = 0; i < 3; ++i) view->CreateItem();
    TcxCustomDataController* dc = view->DataController();
    dc->ChangeValueTypeClass(2, TcxIntegerValueType::Class());
    dc->BeginUpdate();
    dc->SetRecordCount(kRecords);
    const std::vector<std::vector<Variant>> rows = Rows();
    for (int r = 0; r < kRecords; ++r)
      for (int i = 0; i < 3; ++i) dc->SetValue(r, i, rows[std::size_t(r)][std::size_t(i)]);
    dc->EndUpdate();
  }
  ~TShownGrid() {
    if (auto* dbv = dynamic_cast<TcxGridDBTableView*>(view)) dbv->GetDataController()->SetDataSource(nullptr);
    form->Free();
  }
  TShownGrid(const TShownGrid&) = delete;
  TShownGrid& operator=(const TShownGrid&) = delete;
  void Show() {
    for (Integer i = 0; i < view->GetColumnCount(); ++i) view->GetColumn(i)->SetWidth(60);
    form->Show();
  }
  // Runs `steps` as the button's click handler, as a program's handler runs.
  void Click(const std::function<void()>& steps) {
    button->OnClick = [&steps](TObject*) { steps(); };
    button->Click();
  }
  // The view's layouts so far, read without laying it out.
  Integer Layouts() const { return view->ViewInfoAsLaidOut()->LayoutsMade(); }
};

// Each row laid out shows the data controller's row of its place.
void ExpectRowsOfTheRecords(TcxGridTableView* v) {
  auto* info = static_cast<TcxGridTableViewInfo*>(v->ViewInfo());
  TcxCustomGridRecordsViewInfo* rows = info->RecordsViewInfo();
  TcxCustomDataController* dc = v->DataController();
  const Integer top = static_cast<TcxGridTableController*>(v->Controller())->TopRecordIndex();
  ASSERT_GT(rows->Count(), 0);
  for (Integer i = 0; i < rows->Count(); ++i) {
    ASSERT_LT(top + i, dc->RowCount());
    EXPECT_EQ(rows->Items(i)->GridRecord()->Index(), top + i) << "row " << i;
    EXPECT_EQ(rows->Items(i)->GridRecord()->RecordIndex(), dc->RowInfoAt(top + i).RecordIndex) << "row " << i;
  }
}

using DeferredLayoutTest = testing_support::THeadlessFixture;

// Records deleted one by one by a click handler, through the bound data set as a program does
// (`First(); Delete();`, `RecNo` set and `Delete()`) in a plain, sorted and filtered view, and
// through the data controller with every row selected and in a grouped view with a group sum:
// one layout for all of them, and the rows laid out then are the records left. (Each bound
// deletion laid the view out inside its call, with every row selected each selection change
// did; a focus moved by a deletion in a sorted view scrolled over a layout made for it.)
TEST_F(DeferredLayoutTest, ChangesOneByOneInAClickHandlerLayTheViewOutOnce) {
  enum TRoad { kBound, kBoundSorted, kBoundRecNo, kBoundFiltered, kSelected, kGroupedSum };
  const struct {
    const char* name;
    TRoad road;
  } cases[] = {{"bound, First and Delete", kBound},
               {"bound, sorted by the city", kBoundSorted},
               {"bound, RecNo set and Delete", kBoundRecNo},
               {"bound, the view filtered", kBoundFiltered},
               {"every row selected", kSelected},
               {"grouped with a group sum", kGroupedSum}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool bound = c.road <= kBoundFiltered;
    TShownGrid g(bound);
    TcxGridTableView* v = g.view;
    TMemDataSet& ds = g.ds;
    TcxCustomDataController* dc = v->DataController();
    if (c.road == kBoundSorted) dc->ChangeItemSortOrder(1, soAscending);
    if (c.road == kBoundFiltered) {
      dc->Filter()->AddItem(nullptr, v->GetColumn(0), foNotEqual, "Peru", "Peru");
      dc->Filter()->SetActive(true);
    }
    if (c.road == kSelected) {
      v->GetOptionsSelection()->SetMultiSelect(true);
      dc->SelectAll();
    }
    if (c.road == kGroupedSum) {
      dc->Groups()->ChangeItemGroupIndex(0, 0);
      dc->Summary()->DefaultGroupSummaryItems()->AddLinked(v->GetColumn(2), spGroup, "", skSum);
      dc->Groups()->FullExpand();
    }
    g.Show();
    Pump();
    const Integer before = g.Layouts();
    g.Click([&] {
      for (int i = 0; i < kRecords / 2; ++i) {
        if (c.road == kBoundRecNo) {
          ds.SetRecNo(1 + (i * 7) % ds.RecordCount());
          ds.Delete();
        } else if (bound) {
          ds.First();
          ds.Delete();
        } else {
          dc->DeleteRecord((i * 7) % dc->GetRecordCount());
        }
      }
      EXPECT_EQ(g.Layouts(), before) << "laid out inside the handler";
      // What waits for the layout is a change of each kind, not changes of every deletion.
      EXPECT_LE(g.grid->QueuedChangeCount(), 3) << "changes queued for each deletion";
    });
    Pump();
    EXPECT_EQ(g.Layouts(), before + 1);
    EXPECT_EQ(dc->GetRecordCount(), kRecords / 2);
    if (c.road == kSelected) {
      EXPECT_EQ(dc->CountSelectedRows(), dc->RowCount());
    }
    ExpectRowsOfTheRecords(v);
    if (HasFailure()) break;
  }
}

// What a click handler reads of the layout right after a record of a bound, sorted view went
// (the layout waits for it), whichever it reads first: the top record keeps the focused row in
// view (the focus follows the data set's cursor to the record after the deleted one, far down the
// sorted view), the focused record's view info is the focused row's, a hit test in a row's cell
// finds that row's record, and each row shows the record of its place.
TEST_F(DeferredLayoutTest, WhatAHandlerReadsRightAfterAChangeIsTheNewLayout) {
  TShownGrid g(true);
  TcxGridTableView* v = g.view;
  TcxCustomDataController* dc = v->DataController();
  dc->ChangeItemSortOrder(1, soAscending);
  g.Show();
  Pump();
  auto* controller = static_cast<TcxGridTableController*>(v->Controller());
  // The middle of the first row's city cell: the rows keep their places.
  auto cityCell = [&](Integer row) {
    auto* data = dynamic_cast<TcxGridDataRowViewInfo*>(
        static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->RecordsViewInfo()->Items(row));
    const TRect& b = data->GetCellViewInfoByItem(v->GetColumn(1))->Bounds;
    return TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
  };
  const TPoint firstRow = cityCell(0);
  int checked = 0;
  g.Click([&] {
    for (int i = 0; i < 9; ++i) {
      g.ds.SetRecNo(1 + (i * 11) % g.ds.RecordCount());
      g.ds.Delete();
      SCOPED_TRACE("deletion " + std::to_string(i));
      // The first read: the top record, the focused record's view info, or a hit test.
      const Integer wasTop = i % 3 == 0 ? controller->TopRecordIndex() : -1;
      TcxCustomGridRecordViewInfo* focusedInfo = i % 3 == 1 ? controller->FocusedRecord()->ViewInfo() : nullptr;
      auto* hit = i % 3 == 2 ? dynamic_cast<TcxGridRecordCellHitTest*>(v->ViewInfo()->GetHitTest(firstRow)) : nullptr;
      const Integer top = controller->TopRecordIndex();
      if (i % 3 == 0) {
        EXPECT_EQ(wasTop, top);
      }
      if (i % 3 == 2) {
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->GridRecord->RecordIndex(), dc->RowInfoAt(top).RecordIndex);
      }
      TcxCustomGridRecordsViewInfo* rows = static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->RecordsViewInfo();
      const Integer focused = dc->FocusedRowIndex();
      ASSERT_GE(focused, top);
      ASSERT_LT(focused, top + rows->Count());
      TcxCustomGridRecordViewInfo* row = rows->Items(focused - top);
      EXPECT_EQ(row->GridRecord()->RecordIndex(), dc->FocusedRecordIndex());
      EXPECT_EQ(controller->FocusedRecord()->ViewInfo(), row);
      if (i % 3 == 1) {
        EXPECT_EQ(focusedInfo, row);
      }
      for (Integer r = 0; r < rows->Count(); ++r) {
        EXPECT_EQ(rows->Items(r)->GridRecord()->RecordIndex(), dc->RowInfoAt(top + r).RecordIndex) << "row " << r;
        auto* cell = dynamic_cast<TcxGridRecordCellHitTest*>(v->ViewInfo()->GetHitTest(cityCell(r)));
        ASSERT_NE(cell, nullptr) << "row " << r;
        EXPECT_EQ(cell->GridRecord->RecordIndex(), dc->RowInfoAt(top + r).RecordIndex) << "row " << r;
      }
      ++checked;
    }
  });
  EXPECT_EQ(checked, 9);
  Pump();
  ExpectRowsOfTheRecords(v);
}

// What a click handler reads of the records right after a deletion or an append, with no read of
// the layout between (the records follow the change at their first read, not at the change): the
// records' count and each record's row are the data controller's (a row fetched first, by the
// controller's count, is not freed by the reads after it), the focused record is the
// focused row's, and the rows' cache has a place for each row; the view is still not laid out.
TEST_F(DeferredLayoutTest, WhatAHandlerReadsOfTheRecordsRightAfterAChangeIsTheRecordsAsTheyAre) {
  enum TRead { kReadRecords, kReadFocused, kReadCache };
  const struct {
    const char* name;
    bool bound, sorted, grouped, appends;
  } cases[] = {{"unbound", false, false, false, false},
               {"unbound, sorted by the city", false, true, false, false},
               {"unbound, grouped by the country", false, false, true, false},
               {"unbound, records appended", false, false, false, true},
               {"bound, First and Delete", true, false, false, false},
               {"bound, sorted by the city", true, true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TShownGrid g(c.bound);
    TcxGridTableView* v = g.view;
    TcxCustomDataController* dc = v->DataController();
    if (c.sorted) dc->ChangeItemSortOrder(1, soAscending);
    if (c.grouped) {
      dc->Groups()->ChangeItemGroupIndex(0, 0);
      dc->Groups()->FullExpand();
    }
    g.Show();
    if (!c.bound) dc->SetFocusedRowIndex(dc->RowCount() - 1);
    Pump();
    // Rows made before the deletions: the first rows' records. The view data is kept, as a
    // caller may keep it, across the deletions.
    TcxCustomGridTableViewData* data = v->TableViewData();
    for (Integer r = 0; r < 5; ++r) ASSERT_NE(data->RecordAtRowIndex(r), nullptr);
    auto* controller = static_cast<TcxGridTableController*>(v->Controller());
    const Integer before = g.Layouts();
    g.Click([&] {
      for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("deletion " + std::to_string(i));
        if (c.bound) {
          g.ds.First();
          g.ds.Delete();
        } else if (c.appends) {
          dc->SetValue(dc->AppendRecord(), 2, kRecords + i);
        } else {
          dc->DeleteRecord((i * 7) % dc->GetRecordCount());
        }
        switch (TRead(i % 3)) {
          case kReadRecords: {
            // The last row first, by the controller's count: the record read stays whole when
            // the count is read next.
            TcxCustomGridRecord* last = data->FetchRecord(dc->RowCount() - 1);
            ASSERT_EQ(data->CountRecords(), dc->RowCount());
            EXPECT_EQ(last->RecordIndex(), dc->RowInfoAt(dc->RowCount() - 1).RecordIndex);
            EXPECT_EQ(data->RecordAtRowIndex(dc->RowCount() - 1), last);
            for (Integer r = 0; r < dc->RowCount(); ++r) {
              TcxCustomGridRecord* record = data->RecordAtRowIndex(r);
              ASSERT_NE(record, nullptr) << "row " << r;
              EXPECT_EQ(record->Index(), r);
              EXPECT_EQ(record->RecordIndex(), dc->RowInfoAt(r).RecordIndex) << "row " << r;
              EXPECT_EQ(record->Level(), dc->RowInfoAt(r).Level) << "row " << r;
            }
            break;
          }
          case kReadFocused: {
            TcxCustomGridRecord* focused = controller->FocusedRecord();
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused->Index(), dc->FocusedRowIndex());
            EXPECT_EQ(focused->RecordIndex(), dc->RowInfoAt(dc->FocusedRowIndex()).RecordIndex);
            break;
          }
          case kReadCache: EXPECT_EQ(v->ViewInfoCache()->Count(), dc->RowCount()); break;
        }
      }
      EXPECT_EQ(g.Layouts(), before) << "laid out inside the handler";
    });
    Pump();
    ExpectRowsOfTheRecords(v);
    if (HasFailure()) break;
  }
}

// While the layout waits (a record of the bound view deleted in a click handler), a focus change
// raises its event at once: the handler hears of each move of the data set's cursor before its
// next step, not of all of them at the paint after it, and the view is still not laid out.
TEST_F(DeferredLayoutTest, AFocusMovedWhileTheLayoutWaitsIsToldAtOnce) {
  std::vector<Integer> told;  // before the grid: its freeing moves the focus too
  TShownGrid g(true);
  TcxGridTableView* v = g.view;
  g.Show();
  Pump();
  v->OnFocusedRecordChanged = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridRecord* focused, bool) {
    told.push_back(focused ? focused->RecordIndex() : -1);
  };
  auto* controller = static_cast<TcxGridTableController*>(v->Controller());
  // What a handler of the scroll reads: the top record, and the record of the first row laid out.
  std::vector<std::pair<Integer, Integer>> scrolls;
  v->OnTopRecordIndexChanged = [&](TObject*) {
    TcxCustomGridRecordsViewInfo* rows = static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->RecordsViewInfo();
    scrolls.emplace_back(controller->TopRecordIndex(), rows->Count() > 0 ? rows->Items(0)->GridRecord()->Index() : -1);
  };
  const Integer before = g.Layouts();
  g.Click([&] {
    g.ds.SetRecNo(3);
    g.ds.Delete();
    for (int recNo : {9, 4, 12}) {
      SCOPED_TRACE("RecNo " + std::to_string(recNo));
      told.clear();
      g.ds.SetRecNo(recNo);
      ASSERT_EQ(told.size(), 1u) << "the focus change was not told at once";
      EXPECT_EQ(told.front(), v->DataController()->FocusedRecordIndex());
    }
    EXPECT_EQ(g.Layouts(), before) << "laid out inside the handler";
  });
  Pump();
  EXPECT_EQ(g.Layouts(), before + 1);
  ExpectRowsOfTheRecords(v);
  // The last record focused lay below the rows shown: it is scrolled into view by the layout's run,
  // after the layout, and a handler of the scroll reads the rows it scrolled to.
  TcxCustomGridRecordsViewInfo* rows = static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->RecordsViewInfo();
  const Integer focused = v->DataController()->FocusedRowIndex(), top = controller->TopRecordIndex();
  EXPECT_GT(top, 0);
  EXPECT_GE(focused, top);
  EXPECT_LT(focused, top + rows->Count());
  ASSERT_FALSE(scrolls.empty());
  for (const auto& [scrolledTo, firstRow] : scrolls) EXPECT_EQ(firstRow, scrolledTo) << "the rows of the top before the scroll";
}

// The focus moved to a record just below the rows shown (a scroll by a few rows shifts the layout
// it reads), its scroll waiting (inside an update of the
// grid, or in a click handler, the bound data set's cursor moved), a handler of the focus change
// reading the focused record, and then a record deleted: the scroll runs once the layout of the
// records left is made, and a handler of it reads the rows it scrolled to (it read the rows of the
// deleted records' layout, freed by then). With no deletion after it, the scroll runs before the
// focus change is told: its handler reads the top the scroll set.
TEST_F(DeferredLayoutTest, AScrollAskedForBeforeADeletionReadsTheLayoutOfTheRecordsLeft) {
  const struct {
    const char* name;
    bool bound, deletes;
  } cases[] = {{"the grid's update, the focus and the deletion through the data controller", false, true},
               {"the grid's update, the focus alone", false, false},
               {"a click handler, the data set's cursor moved and the record deleted", true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TShownGrid g(k.bound);
    TcxGridTableView* v = g.view;
    TcxCustomDataController* dc = v->DataController();
    g.Show();
    Pump();
    auto* controller = static_cast<TcxGridTableController*>(v->Controller());
    std::vector<std::pair<Integer, Integer>> scrolls;
    v->OnTopRecordIndexChanged = [&](TObject*) {
      TcxCustomGridRecordsViewInfo* rows = static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->RecordsViewInfo();
      scrolls.emplace_back(controller->TopRecordIndex(), rows->Count() > 0 ? rows->Items(0)->GridRecord()->Index() : -1);
    };
    Integer told = -1, topWhenTold = -1;
    v->OnFocusedRecordChanged = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridRecord* focused, bool) {
      told = focused ? focused->RecordIndex() : -1;
      topWhenTold = controller->TopRecordIndex();
    };
    if (k.bound) {
      g.Click([&] {
        g.ds.SetRecNo(13);
        g.ds.Delete();
      });
    } else {
      g.grid->BeginUpdate();
      dc->SetFocusedRowIndex(12);
      if (k.deletes) dc->DeleteRecord(dc->RowInfoAt(0).RecordIndex);
      g.grid->EndUpdate();
    }
    Pump();
    EXPECT_EQ(told, dc->FocusedRecordIndex());
    if (!k.deletes) {
      EXPECT_EQ(topWhenTold, controller->TopRecordIndex()) << "told before the scroll";
    }
    ExpectRowsOfTheRecords(v);
    TcxCustomGridRecordsViewInfo* rows = static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->RecordsViewInfo();
    const Integer focused = dc->FocusedRowIndex(), top = controller->TopRecordIndex();
    EXPECT_GT(top, 0);
    EXPECT_GE(focused, top);
    EXPECT_LT(focused, top + rows->Count());
    ASSERT_FALSE(scrolls.empty());
    for (const auto& [scrolledTo, firstRow] : scrolls) EXPECT_EQ(firstRow, scrolledTo) << "the rows of the top before the scroll";
    v->OnTopRecordIndexChanged = nullptr;
    v->OnFocusedRecordChanged = nullptr;
  }
}

// A receiver of the grid's notifications hears of the focus moves of a view without a focus
// handler: each deletion through the bound data set (`First(); Delete();`) of a grouped view moves
// the focus, in a click handler (the layout waiting) and outside one.
TEST_F(DeferredLayoutTest, GridNotificationsHearOfEachFocusMove) {
  class TFocusMoves : public TcxCustomGridNotification {
   public:
    int heard = 0;
    TcxGridNotificationKinds NotificationKinds() override { return {gnkFocusedRecordChanged}; }
    void Notify(TcxGridNotificationKind, void*, bool&) override { ++heard; }
  } moves;
  TShownGrid g(true);
  TcxCustomDataController* dc = g.view->DataController();
  dc->Groups()->ChangeItemGroupIndex(0, 0);
  dc->Groups()->FullExpand();
  g.Show();
  Pump();
  g.grid->AddNotification(&moves);
  auto deleteSome = [&] {
    for (int i = 0; i < 3; ++i) {
      const int before = moves.heard;
      g.ds.First();
      g.ds.Delete();
      EXPECT_GT(moves.heard, before) << "deletion " << i;
    }
  };
  g.Click(deleteSome);
  Pump();
  deleteSome();
  g.grid->RemoveNotification(&moves);
}

// Records deleted two by two by a click handler with nothing read between the two (the second
// deletion finds the first one's reaction still waiting), with the navigator shown: the
// navigator's button states read after each pair, without a layout, are those of the records
// left (the last pair leaves the focused record alone: no next record), and the records read
// after each pair are the records left. The view is not laid out inside the handler. (Unbound,
// the records after the focused one go, so the focus stays; bound, the data set's cursor goes
// with the first record, so the focus moves at each deletion.)
TEST_F(DeferredLayoutTest, TwoChangesWithNothingReadBetweenLeaveTheReadsRight) {
  for (const bool bound : {false, true}) {
    SCOPED_TRACE(bound ? "bound" : "unbound");
    TShownGrid g(bound);
    TcxGridTableView* v = g.view;
    TcxCustomDataController* dc = v->DataController();
    v->TableOptionsView()->SetNavigator(true);
    g.Show();
    dc->SetFocusedRowIndex(0);
    Pump();
    // Each button's state as shown, against what the buttons answer for the data now.
    auto expectNavigatorStates = [&] {
      TcxNavigatorViewInfo* nav = static_cast<TcxGridTableViewInfo*>(v->ViewInfoAsLaidOut())->NavigatorViewInfo();
      ASSERT_GT(nav->ButtonCount(), 0);
      for (Integer i = 0; i < nav->ButtonCount(); ++i) {
        TcxNavigatorButton* button = nav->ButtonViewInfo(i).Button;
        EXPECT_EQ(nav->ButtonViewInfo(i).Enabled, v->NavigatorButtons()->IsButtonEnabled(button->DefaultIndex()))
            << "button " << button->DefaultIndex() << " with " << dc->RowCount() << " rows";
      }
    };
    expectNavigatorStates();
    const Integer before = g.Layouts();
    std::vector<bool> nextEnabled;
    g.Click([&] {
      auto deleteOne = [&] {
        if (bound) {
          g.ds.First();
          g.ds.Delete();
        } else {
          dc->DeleteRecord(dc->GetRecordCount() - 1);
        }
      };
      deleteOne();
      while (dc->RowCount() > 1) {
        SCOPED_TRACE(std::to_string(dc->RowCount()) + " rows");
        deleteOne();
        deleteOne();
        expectNavigatorStates();
        nextEnabled.push_back(v->NavigatorButtons()->IsButtonEnabled(NBDI_NEXT));
        // The records read now are the records left.
        TcxCustomGridTableViewData* data = v->TableViewData();
        ASSERT_EQ(data->CountRecords(), dc->RowCount());
        for (Integer r = 0; r < dc->RowCount(); ++r)
          EXPECT_EQ(data->RecordAtRowIndex(r)->RecordIndex(), dc->RowInfoAt(r).RecordIndex) << "row " << r;
      }
      EXPECT_EQ(g.Layouts(), before) << "laid out inside the handler";
    });
    ASSERT_FALSE(nextEnabled.empty());
    EXPECT_TRUE(nextEnabled.front());
    EXPECT_FALSE(nextEnabled.back());
    Pump();
    EXPECT_GT(g.Layouts(), before);
    EXPECT_EQ(dc->RowCount(), 1);
    expectNavigatorStates();
    ExpectRowsOfTheRecords(v);
    if (HasFailure()) break;
  }
}

// A deletion's reaction waits in the grid's queue and the queue is dropped (its bracket
// cancelled) before the next deletion: that deletion asks for the layout again, and the
// paint lays the view out with the records left.
TEST_F(DeferredLayoutTest, ADeletionAfterTheQueueWasDroppedAsksForTheLayoutAgain) {
  TShownGrid g(false);
  TcxGridTableView* v = g.view;
  TcxCustomDataController* dc = v->DataController();
  g.Show();
  Pump();
  const Integer before = g.Layouts();
  g.grid->BeginUpdate();
  dc->DeleteRecord(0);
  g.grid->CancelUpdate();
  dc->DeleteRecord(0);
  Pump();
  EXPECT_EQ(g.Layouts(), before + 1);
  EXPECT_EQ(dc->GetRecordCount(), kRecords - 2);
  ExpectRowsOfTheRecords(v);
}

}  // namespace deferredlayouttest
