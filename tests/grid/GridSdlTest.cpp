// A grid and a button on a desktop through the SDL2 backend, driven by real input from
// xdotool: Tab moves into the grid's view and out again (Shift+Tab back), and a cell hint
// follows the real mouse. Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_grid
//   --gtest_filter=SdlGrid*
#include <gtest/gtest.h>


#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "rtl/SysUtils.h"
#include "tests/grid/GridTestSupport.h"
#include "user/Windows.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

using namespace gridtest;

namespace {

using desktopcheck::At;
using desktopcheck::RunUntil;
using desktopcheck::Settle;
using desktopcheck::Xdotool;

TEST(SdlGridTest, DISABLED_TabMovesInAndOutAndAHintFollowsTheMouse) {
  TSdlBackend backend;
  SetBackend(&backend);
  RegisterTestViewClasses();
  auto* form = new TForm(Application);
  form->SetCaption("Grid");
  form->SetBounds(40, 40, 460, 300);
  auto* button = new TButton(form);
  button->SetCaption("Button");
  button->SetBounds(360, 10, 80, 26);
  button->SetParent(form);
  button->SetTabOrder(0);
  auto* grid = new TcxGrid(form);
  grid->SetBounds(10, 10, 340, 240);
  grid->SetParent(form);
  grid->SetTabOrder(1);
  auto* view = static_cast<TTestView*>(grid->CreateView(TTestView::StaticClass()));
  view->Cells = {"A text far wider than the cell that holds it", "Two", "Three"};
  grid->Levels()->Add()->SetGridView(view);
  form->Show();
  view->Site()->SetWantedKeys(TcxWantedKeys{wkArrows, wkChars, wkTab});
  button->SetFocus();

  // Tab from the button into the grid's view, Tab out of it to the button, Shift+Tab back in.
  Xdotool("key --clearmodifiers Tab");
  EXPECT_TRUE(RunUntil([&] { return view->Site()->Focused(); }));
  Xdotool("key --clearmodifiers Tab");
  EXPECT_TRUE(RunUntil([&] { return button->Focused(); }));
  Xdotool("key --clearmodifiers shift+Tab");
  EXPECT_TRUE(RunUntil([&] { return view->Site()->Focused(); }));

  // The mouse over the long text: its hint shows; away from the grid: it goes.
  TTestCell* cell = view->TestViewInfo()->Cells[0].get();
  Xdotool("mousemove --sync " + At(view->Site(), TPoint(cell->Bounds.Left + 20, cell->Bounds.Top + 6)));
  EXPECT_TRUE(RunUntil([&] { return view->Controller()->HintCell() == cell; }));
  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("grid_sdl.png"));
  if (THintWindow* hint = view->Controller()->HintWindow())
    if (hint->HandleAllocated())
      THeadlessBackend::SaveWindowPng(hint->Handle(), testing_support::SheetPath("grid_sdl_hint.png"));
  // A jump straight from over the hint window to the form is not seen as a motion by the
  // backend; a small step after it is.
  Xdotool("mousemove --sync " + At(button, TPoint(10, 10)) + " mousemove_relative --sync 2 2");
  EXPECT_TRUE(RunUntil([&] { return view->Controller()->HintCell() == nullptr; }));
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
