// A page control like the main window's on a desktop through the SDL2 backend, driven by
// real input from xdotool: a click on the second tab, a click into its page (the tab's focus
// rectangle goes) and Ctrl+Tab back to the first. Run alone: tests/support/desktop/run-desktop-checks.sh
//   build/tests/test_pagecontrol --gtest_filter=SdlPageControl*
#include <gtest/gtest.h>

#include <cstdlib>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "pagecontrol/cxPC.h"
#include "rtl/SysUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace {

using desktopcheck::ClickAt;
using desktopcheck::RunUntil;
using desktopcheck::Settle;
using desktopcheck::Xdotool;

TEST(SdlPageControlTest, DISABLED_SwitchesSheetsByRealClicksAndCtrlTab) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeCxPC();
  auto* form = new TForm(Application);
  form->SetCaption("Page control");
  form->SetBounds(40, 40, 520, 340);
  auto* pc = new TcxPageControl(form);
  pc->SetAlign(alClient);
  pc->LookAndFeel()->SetKind(lfUltraFlat);
  pc->SetOptions({pcoGoDialog, pcoGradient, pcoGradientClientArea, pcoRedrawOnResize});
  pc->SetParent(form);
  std::vector<TEdit*> edits;
  for (const char* caption : {"Grouping Matrix", "Pivot Matrix"}) {
    auto* sheet = new TcxTabSheet(form);
    sheet->SetCaption(caption);
    sheet->SetPageControl(pc);
    auto* edit = new TEdit(form);
    edit->SetBounds(20, 20, 200, 24);
    edit->SetText(caption);
    edit->SetParent(sheet);
    edits.push_back(edit);
  }
  pc->SetActivePageIndex(0);
  form->Show();

  TRect second = pc->VisibleTabs(1)->VisibleRect();
  ClickAt(pc, TPoint((second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2));
  EXPECT_TRUE(RunUntil([&] { return pc->ActivePageIndex() == 1; }));
  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("pc_sdl_second.png"));
  // The page control had the focus (its main tab drew the focus rectangle); with the focus on
  // the page's edit, the tab shows what a fresh painting shows.
  auto mainTab = [&] {
    Settle();
    return testing_support::PixelsIn(pc->Handle(), pc->VisibleTabs(1)->VisibleRect());
  };
  ASSERT_TRUE(pc->Focused());
  const std::vector<uint32_t> focused = mainTab();
  ClickAt(edits[1], TPoint(30, 10));
  EXPECT_TRUE(RunUntil([&] { return edits[1]->Focused(); }));
  const std::vector<uint32_t> shown = mainTab();
  EXPECT_NE(shown, focused);
  pc->Invalidate();
  EXPECT_EQ(mainTab(), shown) << "the focus rectangle stayed on the tab";
  Xdotool("key --clearmodifiers ctrl+Tab");
  EXPECT_TRUE(RunUntil([&] { return pc->ActivePageIndex() == 0 && edits[0]->Focused(); })) << pc->ActivePageIndex();
  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("pc_sdl_first.png"));

  form->Free();
  SetBackend(nullptr);
}

}  // namespace
