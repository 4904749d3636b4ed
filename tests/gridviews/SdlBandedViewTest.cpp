// The banded view on a desktop through the SDL2 backend, paged with real keys: records five
// lines high in a grid that shows two of them whole and most of a third; a click on the first
// record, Down twice, then PageDown goes on down page after page and PageUp comes back. Run
// alone:
//   tests/support/desktop/run-desktop-checks.sh build/tests/test_gridviews --gtest_filter=SdlBandedView*
#include <gtest/gtest.h>

#include <string>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridBandedTableViewInfo.h"
#include "gridviews/cxGridRows.h"
#include "rtl/SysUtils.h"
#include "tests/grid/GridOnForm.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

using desktopcheck::RunUntil;
using desktopcheck::XdotoolAndWait;

TEST(SdlBandedViewTest, DISABLED_PageDownFromAPartlyShownRecordGoesDown) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeCxGridBandedTableView();
  const auto shown = gridtest::GridOnForm<TcxGridBandedTableView>("Banded", 420, 560, 390, 412);
  TForm* form = shown.form;
  TcxGrid* grid = shown.grid;
  TcxGridBandedTableView* view = shown.view;
  view->Bands()->Add()->SetCaption("Customer");
  TcxGridBandedColumn* notes = view->CreateColumn();
  notes->SetCaption("Notes");
  notes->SetWidth(300);
  notes->Position()->SetBandIndex(0);
  notes->Position()->SetLineCount(5);
  TcxCustomDataController* dc = view->DataController();
  dc->SetRecordCount(12);
  for (Integer r = 0; r < 12; ++r) dc->SetValue(r, 0, Variant("Customer " + IntToStr(r)));
  form->Show();
  desktopcheck::Sync();  // shown and laid out
  TcxGridBandedTableController* c = view->GetController();
  TcxCustomGridRecordsViewInfo* rows = view->GetViewInfo()->RecordsViewInfo();
  // The grid as high as shows two records whole and all but a pixel of the third.
  const Integer record = static_cast<TcxCustomGridRowViewInfo*>(rows->Items(0))->GetRowHeightForCache();
  grid->SetHeight(grid->Height() + 3 * record - 1 - rows->ContentBounds.Height());
  ASSERT_TRUE(RunUntil([&] { return view->GetViewInfo()->RecordsViewInfo()->ContentBounds.Height() == 3 * record - 1; }));
  ASSERT_EQ(c->VisibleRecordCount(), 2);
  auto state = [&] {
    return "focus " + std::to_string(c->FocusedRowIndex()) + " top " + std::to_string(c->TopRecordIndex());
  };

  const TRect first = view->GetViewInfo()->RecordsViewInfo()->Items(0)->Bounds;
  desktopcheck::ClickAt(view->Site(), TPoint(first.Left + 40, first.Top + 5));
  ASSERT_TRUE(RunUntil([&] { return c->FocusedRowIndex() == 0 && view->Site()->Focused(); }));
  // Down to the partly shown record scrolls it in whole.
  XdotoolAndWait("key Down");
  XdotoolAndWait("key Down");
  EXPECT_TRUE(RunUntil([&] { return state() == "focus 2 top 1"; })) << state();
  // Each PageDown goes down: the last record shown becomes the top one, the one below it focused.
  XdotoolAndWait("key Next");
  EXPECT_TRUE(RunUntil([&] { return state() == "focus 3 top 2"; })) << state();
  XdotoolAndWait("key Next");
  EXPECT_TRUE(RunUntil([&] { return state() == "focus 4 top 3"; })) << state();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("gridviews_sdl_banded_paging.png"));
  // PageUp: the top record first, then the page above it.
  XdotoolAndWait("key Prior");
  EXPECT_TRUE(RunUntil([&] { return state() == "focus 3 top 3"; })) << state();
  XdotoolAndWait("key Prior");
  EXPECT_TRUE(RunUntil([&] { return state() == "focus 2 top 2"; })) << state();
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
