// The data navigator of a table view over an in-memory data set on a desktop through the SDL2
// backend, driven by real clicks from xdotool: Next, Last, Prior and First move the focus, a
// click on a disabled button does nothing, holding Next repeats it, and a hint shows over a
// button. Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_gridviews
//   --gtest_filter=SdlNavigator*
#include <gtest/gtest.h>

#include <string>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "db/ADODB.h"
#include "db/MemDataSet.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridDBTableView.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

using desktopcheck::RunUntil;
using desktopcheck::Xdotool;

TEST(SdlNavigatorTest, DISABLED_ButtonsTakeRealClicks) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeADODB();
  InitializeCxGridDBTableView();
  auto* form = new TForm(Application);
  form->SetCaption("Navigator");
  form->SetBounds(40, 40, 520, 320);
  auto* ds = new TMemDataSet(form);
  ds->AddFieldDef("City", ftString, 20);
  ds->AddFieldDef("Amount", ftInteger);
  for (int i = 0; i < 40; ++i) ds->AppendRow({Variant("City" + std::to_string(i)), Variant(i)});
  ds->Open();
  auto* source = new TDataSource(form);
  source->SetDataSet(ds);
  auto* grid = new TcxGrid(form);
  grid->SetBounds(10, 10, 490, 270);
  grid->SetParent(form);
  grid->LookAndFeel()->SetKind(lfUltraFlat);
  auto* view = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
  grid->Levels()->Add()->SetGridView(view);
  view->GetDataController()->SetDataSource(source);
  view->GetDataController()->CreateAllItems();
  view->TableOptionsView()->SetNavigator(true);
  view->TableOptionsBehavior()->SetNavigatorHints(true);
  form->Show();
  desktopcheck::Sync();  // shown and laid out
  TcxNavigatorViewInfo* nav = view->GetViewInfo()->NavigatorViewInfo();
  ASSERT_EQ(nav->ButtonCount(), 15);
  auto at = [&](Integer kind) {
    const TRect r = nav->ButtonViewInfo(kind).Bounds;
    return view->Site()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  };
  auto click = [&](Integer kind) { desktopcheck::ClickAt(at(kind)); };
  auto row = [&] { return view->DataController()->FocusedRowIndex(); };
  ASSERT_EQ(row(), 0);

  // First is disabled on the first record: its click does nothing, the next button's moves on
  // by one only.
  click(NBDI_FIRST);
  click(NBDI_NEXT);
  EXPECT_TRUE(RunUntil([&] { return row() == 1; }));
  click(NBDI_LAST);
  EXPECT_TRUE(RunUntil([&] { return row() == 39; }));
  click(NBDI_PRIOR);
  EXPECT_TRUE(RunUntil([&] { return row() == 38; }));
  click(NBDI_FIRST);
  EXPECT_TRUE(RunUntil([&] { return row() == 0; }));

  // Held, Next repeats after its first pause; the release stops the repeat (watched for a few
  // of its steps).
  EXPECT_TRUE(desktopcheck::Press(at(NBDI_NEXT)));
  EXPECT_TRUE(RunUntil([&] { return row() >= 4; }));
  EXPECT_TRUE(desktopcheck::Release());
  const Integer held = row();
  RunUntil([] { return false; }, 500);
  EXPECT_EQ(row(), held) << "the release stops the repeat";

  // Resting over a button shows its hint.
  Xdotool("mousemove --sync " + desktopcheck::AtScreen(at(NBDI_REFRESH)));
  EXPECT_TRUE(RunUntil([&] { return nav->HintWindow() && nav->HintWindow()->Caption() == "Refresh data"; }));
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("gridviews_sdl_navigator.png"));
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
