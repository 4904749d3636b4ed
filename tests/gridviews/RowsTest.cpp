// The table view's rows: classes by level and master view, group texts, the expand and
// collapse keys, expanding all, the active-detail correction of master rows, and the hit tests.
#include <gtest/gtest.h>

#include "TableViewTestSupport.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/internal/cxGridTableHitTests.h"
#include "user/Windows.h"

using namespace korvan;

namespace {

// Builds one table view over three city records and runs the row, group, master-detail and
// hit-test checks against it. Each test first shapes the view, by grouping columns or by adding
// child levels under the view's own level, and then reads rows through the view data. Row indexes
// follow the current layout, and expanding, collapsing or hiding a level can replace the row
// objects, so the tests look rows up again after such steps. Most expected counts come from the
// same three records: two for Japan and one for France.
class RowsFixture : public gridviewstest::GridFormFixture {
 protected:
  // The base set-up has to run first, because the view is added to the form and grid it prepares.
  // AddView also hands back the view's level, which later tests use to attach detail levels.
  void SetUp() override {
    GridFormFixture::SetUp();
    view_ = AddView("tv", &level_);
    Bind(view_, {{Variant("Japan"), Variant("Tokyo"), Variant(10)},
                 {Variant("Japan"), Variant("Osaka"), Variant(5)},
                 {Variant("France"), Variant("Paris"), Variant(7)}});
  }
  // Asked from the view at each use, so no test holds on to view data across a layout change.
  TcxGridViewData* Data() { return view_->GetViewData(); }
  // Country becomes group level 0 and city level 1, which puts the data rows at level 2.
  void GroupByCountryAndCity() {
    view_->GetColumn(0)->SetGroupIndex(0);
    view_->GetColumn(1)->SetGroupIndex(1);
  }
  // Null until SetUp fills it; a child added to this level turns the view into a master view.
  TcxGridLevel* level_ = nullptr;
  TcxGridDBTableView* view_ = nullptr;
};

TEST_F(RowsFixture, RowClassesByLevelAndByMasterView) {
  GroupByCountryAndCity();
  Data()->ExpandAll(false);
  // France, Paris, row; Japan, Osaka, row, Tokyo, row.
  ASSERT_EQ(Data()->GetRowCount(), 8);
  for (Integer i = 0; i < Data()->GetRowCount(); ++i) {
    TcxCustomGridRow* row = Data()->GetRow(i);
    SCOPED_TRACE(i);
    // Two columns are grouped, so levels 0 and 1 are group rows and level 2 holds the records.
    if (row->Level() < 2) {
      EXPECT_NE(dynamic_cast<TcxGridGroupRow*>(row), nullptr);
      EXPECT_FALSE(row->IsDataRecord());
      EXPECT_TRUE(row->IsParent());
      EXPECT_FALSE(row->HasCells());
    } else {
      EXPECT_NE(dynamic_cast<TcxGridDataRow*>(row), nullptr);
      // With no child level yet, a data row must be the plain class and not its master variant.
      EXPECT_EQ(dynamic_cast<TcxGridMasterDataRow*>(row), nullptr);
      EXPECT_TRUE(row->HasCells());
    }
  }
  // A level with a child makes the data rows master rows.
  view_->GetColumn(0)->SetGroupIndex(-1);
  // Both groupings have to go before the count: the eight rows shrink to the three records, and
  // row 0 becomes a data row instead of the France group.
  view_->GetColumn(1)->SetGroupIndex(-1);
  // The new level has no grid view assigned, yet its presence alone is enough to make this a
  // master view.
  level_->Add();
  EXPECT_TRUE(view_->IsMasterView());
  ASSERT_EQ(Data()->GetRowCount(), 3);
  EXPECT_NE(dynamic_cast<TcxGridMasterDataRow*>(Data()->GetRow(0)), nullptr);
  // The new item row has its own class.
  view_->GetOptionsView()->SetNewItemRow(true);
  EXPECT_NE(Data()->GetNewItemRow(), nullptr);
}

TEST_F(RowsFixture, GroupTextsWithAndWithoutAGroupSummary) {
  view_->GetColumn(0)->SetGroupIndex(0);
  // Groups are sorted and start collapsed, so France is row 0 and Japan row 1.
  auto* group = dynamic_cast<TcxGridGroupRow*>(Data()->GetRow(1));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetGroupedColumn(), view_->GetColumn(0));
  EXPECT_EQ(group->GetGroupText(), "Country : Japan");
  view_->GetColumn(2)->Summary()->SetGroupKind(skSum);
  group = dynamic_cast<TcxGridGroupRow*>(Data()->GetRow(1));
  // The expected text is built from the controller's own summary, which keeps the check
  // independent of how the sum is formatted. The sum itself is checked below: Tokyo 10 plus Osaka
  // 5 gives 15.
  const String summary = view_->DataController()->Summary()->GroupSummaryText(1);
  ASSERT_FALSE(summary.empty());
  EXPECT_EQ(group->GetGroupText(), "Country : Japan " + summary);
  EXPECT_NE(summary.find("15"), String::npos);
}

TEST_F(RowsFixture, ExpandAndCollapseKeysOnGroupRows) {
  GroupByCountryAndCity();
  // An arrow key is consumed only when it changes the state, while numeric-pad plus and minus are
  // consumed even if the row is already in that state. With groups held expanded, the listed keys
  // neither change the row nor get consumed.
  struct Case {
    const char* what;
    bool alwaysExpanded;
    bool startExpanded;
    Word key;
    bool expandedAfter;
    bool consumed;
  } cases[] = {
      {"Right expands", false, false, VK_RIGHT, true, true},
      {"Right on expanded", false, true, VK_RIGHT, true, false},
      {"Left collapses", false, true, VK_LEFT, false, true},
      {"Left on collapsed", false, false, VK_LEFT, false, false},
      {"Multiply expands", false, false, VK_MULTIPLY, true, true},
      {"numeric-pad plus expands", false, false, VK_ADD, true, true},
      {"numeric-pad plus on expanded", false, true, VK_ADD, true, true},
      {"numeric-pad minus collapses", false, true, VK_SUBTRACT, false, true},
      {"numeric-pad minus on collapsed", false, false, VK_SUBTRACT, false, true},
      {"always expanded: Left", true, true, VK_LEFT, true, false},
      {"always expanded: Multiply", true, true, VK_MULTIPLY, true, false},
      {"always expanded: numeric-pad minus", true, true, VK_SUBTRACT, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one view, so the flag is set or cleared for each, leaving the other options
    // as they were.
    TcxDataControllerOptions options = view_->DataController()->GetOptions();
    if (c.alwaysExpanded)
      options += dcoGroupsAlwaysExpanded;
    else
      options -= dcoGroupsAlwaysExpanded;
    view_->DataController()->SetOptions(options);
    // Wipes out the expansion left by the previous case.
    if (c.startExpanded)
      Data()->ExpandAll(false);
    else
      Data()->CollapseAll(true);
    auto* row = dynamic_cast<TcxGridGroupRow*>(Data()->GetRow(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetExpandable(), !c.alwaysExpanded);
    // KeyDown takes the key by reference and zeroes it when handled, hence a copy of the constant
    // table entry.
    Word key = c.key;
    row->KeyDown(key, TShiftState());
    EXPECT_EQ(key == 0, c.consumed);
    // Looked up again, since the key may have rebuilt the rows. Row 0 is the France group in
    // either state.
    EXPECT_EQ(dynamic_cast<TcxGridGroupRow*>(Data()->GetRow(0))->GetExpanded(), c.expandedAfter);
  }
}

TEST_F(RowsFixture, MultiplyExpandsTheGroupRowAndAllItsDescendants) {
  GroupByCountryAndCity();
  Data()->CollapseAll(true);
  ASSERT_EQ(Data()->GetRowCount(), 2);
  Word key = VK_MULTIPLY;
  TcxCustomGridRow* japan = Data()->GetRow(1);
  japan->KeyDown(key, TShiftState());  // the rows are made anew: `japan` is gone
  EXPECT_EQ(key, 0);
  // France; Japan, Osaka, its row, Tokyo, its row.
  EXPECT_EQ(Data()->GetRowCount(), 6);
  // France stays closed because the key reaches only the subtree of its own row. Japan is row 1,
  // Osaka 2 with its record at 3, and Tokyo 4 with its record at 5.
  EXPECT_FALSE(Data()->GetRow(0)->GetExpanded());
  EXPECT_TRUE(Data()->GetRow(1)->GetExpanded());
  EXPECT_TRUE(Data()->GetRow(2)->GetExpanded());
  EXPECT_TRUE(Data()->GetRow(4)->GetExpanded());
  // Opening France as well adds Paris and its record: 6 + 2 = 8.
  Data()->ExpandAll(true);
  EXPECT_EQ(Data()->GetRowCount(), 8);
  Data()->CollapseAll(true);
  EXPECT_EQ(Data()->GetRowCount(), 2);
}

TEST_F(RowsFixture, DoubleClickExpandsGroupRowsAndMasterRowsByOption) {
  view_->GetColumn(0)->SetGroupIndex(0);
  EXPECT_TRUE(Data()->GetRow(0)->ExpandsOnDblClick());
  // Ungrouped so that row 0 is a data row, which the added level then makes a master row.
  view_->GetColumn(0)->SetGroupIndex(-1);
  level_->Add();
  auto* master = dynamic_cast<TcxGridMasterDataRow*>(Data()->GetRow(0));
  ASSERT_NE(master, nullptr);
  EXPECT_TRUE(master->GetExpandable());  // ExpandButtonsForEmptyDetails
  EXPECT_TRUE(master->ExpandsOnDblClick());
  // The same row object now answers differently, so the option is read at the time of the call.
  view_->GetOptionsBehavior()->SetExpandMasterRowOnDblClick(false);
  EXPECT_FALSE(master->ExpandsOnDblClick());
}

TEST_F(RowsFixture, AHiddenActiveDetailLevelGivesWayToTheFirstVisibleOne) {
  TcxGridLevel* first = level_->Add();
  TcxGridLevel* second = level_->Add();
  first->SetGridView(grid_->CreateView(TcxGridTableView::StaticClass()));
  second->SetGridView(grid_->CreateView(TcxGridTableView::StaticClass()));
  auto* master = dynamic_cast<TcxGridMasterDataRow*>(Data()->GetRow(0));
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->GetDetailGridViewCount(), 2);
  EXPECT_EQ(master->GetActiveDetailIndex(), 0);
  EXPECT_EQ(master->GetActiveDetailLevel(), first);
  first->SetVisible(false);
  // Hiding a level lays the rows out anew: the row is fetched again.
  master = dynamic_cast<TcxGridMasterDataRow*>(Data()->GetRow(0));
  ASSERT_NE(master, nullptr);
  // Reading the active index may correct it, so the lock count is compared around the reads: any
  // update lock taken on the way must be released again.
  const Integer lockBefore = view_->UpdateLockCount();
  EXPECT_EQ(master->GetActiveDetailIndex(), 1);
  EXPECT_EQ(master->GetActiveDetailLevel(), second);
  EXPECT_EQ(view_->UpdateLockCount(), lockBefore);
  // The view's default relation has moved along with the row, from the hidden level 0 to level 1.
  EXPECT_EQ(view_->GetDefaultActiveRelationIndex(), 1);
  // Choosing a tab tells the grid once.
  std::vector<TcxGridLevel*> tabs;
  grid_->OnActiveTabChanged = [&](TcxCustomGrid*, TcxGridLevel* level) { tabs.push_back(level); };
  first->SetVisible(true);
  master = dynamic_cast<TcxGridMasterDataRow*>(Data()->GetRow(0));
  master->SetActiveDetailIndex(0);
  // The first call moves from index 1 to 0 and notifies; this repeat changes nothing and must stay
  // silent, leaving one entry in the list.
  master->SetActiveDetailIndex(0);
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0], first);
}

TEST_F(RowsFixture, MasterRowsExpandAndCollapseTheirDetails) {
  TcxGridLevel* child = level_->Add();
  child->SetGridView(grid_->CreateView(TcxGridTableView::StaticClass()));
  auto* master = dynamic_cast<TcxGridMasterDataRow*>(Data()->GetRow(1));
  ASSERT_NE(master, nullptr);
  EXPECT_FALSE(master->GetExpanded());
  EXPECT_FALSE(master->GetActiveDetailGridViewExists());
  master->ExpandRecord(true);  // the rows are made anew: fetch again
  master = dynamic_cast<TcxGridMasterDataRow*>(Data()->GetRow(1));
  ASSERT_NE(master, nullptr);
  const bool expanded = master->GetExpanded();
  // The controller is keyed by record index, not row index, and must agree with the row's own
  // answer.
  EXPECT_EQ(view_->DataController()->GetDetailExpanding(master->RecordIndex()), expanded);
  master->CollapseRecord(true);
  master = dynamic_cast<TcxGridMasterDataRow*>(Data()->GetRow(1));
  EXPECT_FALSE(master->GetExpanded());
  // A collapsed master row offers no detail to move focus into, from either end.
  EXPECT_EQ(master->GetFirstChildToFocus(), nullptr);
  EXPECT_EQ(master->GetLastChildToFocus(true), nullptr);
  // Collapsing everything clears every master row's details.
  master->ExpandRecord(false);
  Data()->CollapseAll(true);
  for (Integer i = 0; i < Data()->GetRowCount(); ++i)
    EXPECT_FALSE(Data()->GetRow(i)->GetExpanded()) << i;
}

TEST_F(RowsFixture, HitTestCodesCursorsAndDragObjects) {
  struct Case {
    TClass cls;
    Integer code;
    TCursor cursor;
  } cases[] = {
      {TcxGridGroupByBoxHitTest::StaticClass(), 201, crDefault},
      {TcxGridColumnHeaderHitTest::StaticClass(), 202, crDefault},
      {TcxGridColumnHeaderHorzSizingEdgeHitTest::StaticClass(), 203, crcxHorzSize},
      {TcxGridColumnHeaderFilterButtonHitTest::StaticClass(), 204, crDefault},
      {TcxGridFooterHitTest::StaticClass(), 205, crDefault},
      {TcxGridFooterCellHitTest::StaticClass(), 206, crDefault},
      {TcxGridGroupFooterHitTest::StaticClass(), 207, crDefault},
      {TcxGridGroupFooterCellHitTest::StaticClass(), 208, crDefault},
      {TcxGridRowIndicatorHitTest::StaticClass(), 213, crDefault},
      {TcxGridRowSizingEdgeHitTest::StaticClass(), 214, crcxVertSize},
      {TcxGridIndicatorHitTest::StaticClass(), 215, crDefault},
      {TcxGridRowLevelIndentHitTest::StaticClass(), 216, crDefault},
      {TcxGridHeaderHitTest::StaticClass(), 217, crDefault},
  };
  for (const Case& c : cases) {
    // Each class is fetched through the pool by its class reference, so the table can drive all of
    // them with one loop.
    TcxCustomGridHitTest* h = GridHitTests()->GetPooledInstance(c.cls, TPoint(1, 1));
    EXPECT_EQ(h->GetHitTestCode(), c.code) << c.cls->ClassName();
    EXPECT_EQ(h->GetCursor(), c.cursor) << c.cls->ClassName();
  }
  auto* indicator = GetPooledHitTest<TcxGridRowIndicatorHitTest>(TPoint());
  indicator->MultiSelect = true;
  EXPECT_EQ(indicator->GetCursor(), crcxGridSelectRow);
  // Put back because the instance is pooled and would carry the flag to its next user.
  indicator->MultiSelect = false;
  EXPECT_FALSE(GetPooledHitTest<TcxGridRowLevelIndentHitTest>(TPoint())->CanClick());
  EXPECT_TRUE(GetPooledHitTest<TcxGridRowIndicatorHitTest>(TPoint())->CanClick());

  // The header moves its column only when the column can be moved.
  bool made = false;
  // This hook is static and the lambda refers to a local variable, so it has to be cleared before
  // the test returns.
  TcxGridColumnHeaderHitTest::MovingObjectClass = [&](TcxControl*) -> TcxDragAndDropObject* {
    made = true;
    return nullptr;
  };
  auto* header = GetPooledHitTest<TcxGridColumnHeaderHitTest>(TPoint());
  header->Column = view_->GetColumn(0);
  // Only the presence of a factory is tested; it is not called, which the last check on the flag
  // confirms.
  EXPECT_TRUE(bool(header->DragAndDropObjectClass()));
  view_->GetColumn(0)->GetOptions()->SetMoving(false);
  EXPECT_FALSE(bool(header->DragAndDropObjectClass()));
  // The pooled hit test outlives this check, so it must not keep pointing at a column of this
  // fixture's view.
  header->Column = nullptr;
  TcxGridColumnHeaderHitTest::MovingObjectClass = nullptr;
  EXPECT_FALSE(made);
}

}  // namespace
