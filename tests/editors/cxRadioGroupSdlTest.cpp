// A form like the summary-type dialog on a desktop through the SDL2 backend, driven by real
// input from xdotool: a click on a radio button, arrow keys across the columns and a click on
// a check box. Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_editors
//   --gtest_filter=SdlRadioGroup*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "editors/cxRadioGroup.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

using desktopcheck::ClickAt;
using desktopcheck::RunUntil;
using desktopcheck::Settle;
using desktopcheck::Xdotool;

TEST(SdlRadioGroupTest, DISABLED_SelectsByRealClicksAndArrowKeys) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeCxRadioGroup();
  auto* form = new TForm(Application);
  form->SetCaption("Summary type");
  form->SetBounds(40, 40, 420, 260);
  auto* group = new TcxRadioGroup(form);
  group->SetBounds(12, 12, 380, 120);
  group->SetCaption("&Summary type");
  for (const char* c : {"Sum", "Count", "Min", "Max", "Average", "Variance"})
    group->Properties()->Items()->AddItem()->SetCaption(c);
  group->Properties()->SetColumns(2);
  group->SetParent(form);
  auto* box = new TcxCheckBox(form);
  box->SetBounds(12, 150, 200, 21);
  box->SetCaption("Show &totals");
  box->SetParent(form);
  form->Show();

  TcxRadioButton* count = group->Button(1);
  ClickAt(count, TPoint(6, count->Height() / 2));
  EXPECT_TRUE(RunUntil([&] { return group->ItemIndex() == 1; }));
  Xdotool("key --clearmodifiers Right");  // rows 3: from Count to Average
  EXPECT_TRUE(RunUntil([&] { return group->ItemIndex() == 4; })) << group->ItemIndex();
  Xdotool("key --clearmodifiers Down");
  EXPECT_TRUE(RunUntil([&] { return group->ItemIndex() == 5; })) << group->ItemIndex();
  const TRect mark = box->CheckViewInfo()->MarkRect;
  ClickAt(box, TPoint((mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2));
  EXPECT_TRUE(RunUntil([&] { return box->Checked(); }));
  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("editors_sdl_summary.png"));
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
