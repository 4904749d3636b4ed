// Master rows and top-level tabs on a desktop through the SDL2 backend, driven by real input from
// xdotool: a click on a master row's expand button shows its detail and a second click hides
// it; clicks on the top-level tabs switch the grid's active level. Run alone:
//   tests/support/desktop/run-desktop-checks.sh build/tests/test_gridviews --gtest_filter=SdlMasterRows*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "db/ADODB.h"
#include "db/MemDataSet.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridDBTableView.h"
#include "gridviews/cxGridRows.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "user/Windows.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

using desktopcheck::RunUntil;
using desktopcheck::ClickAt;
using desktopcheck::Settle;

// Builds one grid with two top-level levels, "Countries" (with a nested "Cities" detail) and
// "Cities only", then works it with real clicks: expand, collapse, second tab, first tab. After a
// click the state is polled with RunUntil, because the input comes through the desktop and takes
// effect some time later. GoogleTest skips a DISABLED_ test unless disabled tests are asked for,
// so a plain run needs no desktop.
TEST(SdlMasterRowsTest, DISABLED_ExpandButtonsAndTopLevelTabsTakeRealClicks) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeADODB();
  InitializeCxGridDBTableView();
  auto* form = new TForm(Application);
  form->SetCaption("Master rows");
  form->SetBounds(40, 40, 560, 420);
  // Locals without an owner: they are destroyed at the end of the scope, the sources before the
  // data sets they point to. The form, whose grid uses them, is freed before that.
  TMemDataSet countries{nullptr}, cities{nullptr};
  TDataSource countrySource{nullptr}, citySource{nullptr};
  countries.AddFieldDef("Country", ftString, 20);
  countries.AddFieldDef("Capital", ftString, 20);
  countries.AppendRow({Variant("Japan"), Variant("Tokyo")});
  countries.AppendRow({Variant("Peru"), Variant("Lima")});
  countries.Open();
  countrySource.SetDataSet(&countries);
  cities.AddFieldDef("Country", ftString, 20);
  cities.AddFieldDef("City", ftString, 20);
  cities.AppendRow({Variant("Japan"), Variant("Osaka")});
  cities.AppendRow({Variant("Japan"), Variant("Kyoto")});
  cities.AppendRow({Variant("Peru"), Variant("Cusco")});
  cities.Open();
  citySource.SetDataSet(&cities);

  auto* grid = new TcxGrid(form);
  grid->SetBounds(10, 10, 530, 370);
  grid->SetParent(form);
  // The tabs clicked at the end belong to the root level, so their position is set here and not on
  // "Countries" or "Cities only".
  grid->RootLevel()->Options()->SetDetailTabsPosition(dtpTop);
  TcxGridLevel* level = grid->Levels()->Add();
  level->SetCaption("Countries");
  auto* master = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
  master->SetName("master");
  level->SetGridView(master);
  master->GetDataController()->SetDataSource(&countrySource);
  // Columns are made from the fields of the data source, so the source is set first.
  master->GetDataController()->CreateAllItems();
  master->GetDataController()->SetKeyFieldNames("Country");
  TcxGridLevel* detailLevel = level->Add();
  detailLevel->SetCaption("Cities");
  auto* detail = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
  detail->SetName("detail");
  detailLevel->SetGridView(detail);
  detail->GetDataController()->SetDataSource(&citySource);
  detail->GetDataController()->CreateAllItems();
  // Detail records are matched to the master row by Country: Japan gets Osaka and Kyoto, Peru gets
  // Cusco.
  detail->GetDataController()->SetDetailKeyFieldNames("Country");
  detail->GetDataController()->SetMasterKeyFieldNames("Country");
  TcxGridLevel* other = grid->Levels()->Add();
  other->SetCaption("Cities only");
  auto* plain = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
  plain->SetName("plain");
  other->SetGridView(plain);
  // Shares the detail view's source but has no master keys, so it stands on its own as a top-level
  // view.
  plain->GetDataController()->SetDataSource(&citySource);
  plain->GetDataController()->CreateAllItems();
  form->Show();
  desktopcheck::Sync();  // shown and laid out

  // A real click on Japan's expand button shows its detail under the row.
  auto rowInfo = [&]() -> TcxGridMasterDataRowViewInfo* {
    // Looked up afresh on every call, since a new layout may replace the view infos; null when
    // there are no rows or the first is not a master row.
    auto* rows = static_cast<TcxGridRowsViewInfo*>(master->GetViewInfo()->RecordsViewInfo());
    return rows->Count() > 0 ? dynamic_cast<TcxGridMasterDataRowViewInfo*>(rows->Row(0)) : nullptr;
  };
  // Row 0 is Japan because it was appended first and nothing sorts the view.
  auto japan = [&] { return dynamic_cast<TcxGridMasterDataRow*>(master->GetViewData()->GetRow(0)); };
  ASSERT_NE(rowInfo(), nullptr);
  TRect button = rowInfo()->ExpandButtonBounds;
  ASSERT_FALSE(button.IsEmpty());
  ClickAt(master->Site(), TPoint(button.Left + button.Width() / 2, button.Top + button.Height() / 2));
  EXPECT_TRUE(RunUntil([&] { return japan()->GetExpanded(); }));
  // The expanded flag alone does not prove that anything is on screen, so this also waits for the
  // detail's window and its place under the row. The view is asked of the row, not taken from
  // `detail`, and the null checks let the poll run before it exists.
  EXPECT_TRUE(RunUntil([&] {
    TcxCustomGridView* d = japan()->GetActiveDetailGridView();
    return d && d->Site() && d->Site()->HandleAllocated() && d->Site()->Visible() && rowInfo() &&
           rowInfo()->IsDetailsSiteVisible();
  }));
  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("gridviews_sdl_master_rows.png"));
  // A second click collapses it (once the double-click time has passed: two clicks at one spot
  // within it are a double click).
  const uint64_t first = GetTickCount();
  // Counting starts after the picture is saved, later than the click itself, so the real gap
  // between the clicks is longer than the one measured.
  RunUntil([&] { return GetTickCount() - first > GetDoubleClickTime(); });
  // Read again, as expanding the row laid the view out anew.
  button = rowInfo()->ExpandButtonBounds;
  ClickAt(master->Site(), TPoint(button.Left + button.Width() / 2, button.Top + button.Height() / 2));
  EXPECT_TRUE(RunUntil([&] { return !japan()->GetExpanded(); }));

  // Clicks on the top-level tabs switch the active level and back.
  TcxGridTopDetailsSiteViewInfo* top = grid->ViewInfo()->DetailsSiteViewInfo();
  ASSERT_NE(top->TabsViewInfo(), nullptr);
  // Tabs follow the order in which the top-level levels were added: 0 is "Countries", 1 is "Cities
  // only".
  TRect tab = top->TabsViewInfo()->GetTab(1)->Bounds;
  ClickAt(grid, TPoint(tab.Left + 6, tab.Top + 5));
  EXPECT_TRUE(RunUntil([&] { return grid->ActiveLevel() == other && plain->Site() && plain->Site()->Visible(); }));
  EXPECT_TRUE(plain->Site() && plain->Site()->Visible());
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("gridviews_sdl_top_tabs.png"));
  // Fetched again after the switch instead of relying on view infos from before it.
  top = grid->ViewInfo()->DetailsSiteViewInfo();
  tab = top->TabsViewInfo()->GetTab(0)->Bounds;
  ClickAt(grid, TPoint(tab.Left + 6, tab.Top + 5));
  EXPECT_TRUE(RunUntil([&] { return grid->ActiveLevel() == level; }));
  // The form goes while the data sources and the backend still exist; the backend is then unset
  // before the local object is destroyed.
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
