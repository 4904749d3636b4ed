// A record view over in-memory records on a desktop through the SDL2 backend, driven by real
// input from xdotool: a click and typing edit a cell, Enter posts it, Tab (with
// FocusCellOnTab) moves to the next cell, Esc cancels. Run alone:
//   tests/support/desktop/run-desktop-checks.sh build/tests/test_grid --gtest_filter=SdlGridTable*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "editors/cxTextEdit.h"
#include "rtl/SysUtils.h"
#include "tests/grid/GridOnForm.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/grid/RowView.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "user/Windows.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

using namespace gridtest;

namespace {

using desktopcheck::RunUntil;
using desktopcheck::Settle;
using desktopcheck::XdotoolAndWait;

TEST(SdlGridTableTest, DISABLED_ClickTypeEnterTabAndEsc) {
  TSdlBackend backend;
  SetBackend(&backend);
  RegisterTestViewClasses();
  const auto shown = gridtest::GridOnForm<TRowsView>("Records", 460, 300, 340, 240);
  TForm* form = shown.form;
  TRowsView* view = shown.view;
  for (int c = 0; c < 3; ++c) {
    auto* item = view->CreateItem();
    item->SetPropertiesClass(TcxTextEditProperties::StaticClass());
    item->SetWidth(90);
  }
  TcxCustomDataController* dc = view->DataController();
  dc->SetRecordCount(8);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 3; ++c) dc->SetValue(r, c, Variant(String("r" + std::to_string(r) + "c" + std::to_string(c))));
  view->TableOptionsBehavior()->SetFocusCellOnTab(true);
  view->TableOptionsBehavior()->SetImmediateEditor(true);
  form->Show();
  view->Site()->SetWantedKeys(TcxWantedKeys{wkArrows, wkChars, wkTab});
  TRowsController* controller = view->Ctrl();
  auto cellPoint = [&](Integer row, Integer column) {
    TcxGridTableDataCellViewInfo* cell =
        static_cast<TRowRecordViewInfo*>(view->Info()->Rows()->Items(row))->Cell(column);
    return view->Site()->ClientToScreen(TPoint(cell->Bounds.Left + 12, cell->Bounds.Top + cell->Bounds.Height() / 2));
  };
  // A click on a cell opens its editor on mouse up; typing replaces the text; Enter posts.
  desktopcheck::ClickAt(cellPoint(2, 1));
  EXPECT_TRUE(RunUntil([&] { return controller->IsEditing(); }));
  EXPECT_EQ(controller->FocusedRowIndex(), 2);
  XdotoolAndWait("key --clearmodifiers ctrl+a");
  XdotoolAndWait("type --delay 10 typed");
  XdotoolAndWait("key --clearmodifiers Return");
  EXPECT_TRUE(RunUntil([&] { return !controller->IsEditing(); }));
  dc->PostEditingData();
  if (dc->IsEditing()) dc->Post();
  EXPECT_EQ(VarToStr(dc->GetValue(2, 1)), "typed");
  // Tab moves to the next cell.
  XdotoolAndWait("key --clearmodifiers Tab");
  EXPECT_TRUE(RunUntil([&] { return controller->FocusedItem() == view->Items(2); }));
  // Typing opens the editor by the key; Esc cancels it and the value stays.
  XdotoolAndWait("type x");
  EXPECT_TRUE(RunUntil([&] { return controller->IsEditing(); }));
  XdotoolAndWait("key --clearmodifiers Escape");
  EXPECT_TRUE(RunUntil([&] { return !controller->IsEditing(); }));
  XdotoolAndWait("key --clearmodifiers Escape");
  EXPECT_TRUE(RunUntil([&] { return !dc->IsEditing(); }));
  EXPECT_EQ(VarToStr(dc->GetValue(2, 2)), "r2c2");
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("grid_table_sdl.png"));
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
