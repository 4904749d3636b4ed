// A date edit on a desktop through the SDL2 backend, driven by real input from xdotool: a click
// on the drop-down button opens the calendar, a click on a day picks it and closes the popup.
// Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_editors_extra
//   --gtest_filter=SdlDateEdit*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "editors-extra/cxCalendar.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

using desktopcheck::ClickAt;
using desktopcheck::RunUntil;
using desktopcheck::Settle;

TEST(SdlDateEditTest, DISABLED_CalendarOpensTakesADayAndCloses) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeCxCalendar();
  auto* form = new TForm(Application);
  form->SetCaption("Dates");
  form->SetBounds(40, 40, 420, 320);
  auto* edit = new TcxDateEdit(form);
  edit->SetBounds(12, 12, 180, 21);
  edit->SetParent(form);
  edit->SetEditValue(VarFromDateTime(EncodeDate(2024, 3, 5)));
  form->Show();

  const TRect button = edit->GetEditViewInfo()->Buttons[0]->Bounds;
  ClickAt(edit, TPoint((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2));
  ASSERT_TRUE(RunUntil([&] { return edit->DroppedDown(); }));
  TcxPopupCalendar* calendar = edit->Calendar();
  Settle();
  THeadlessBackend::SaveWindowPng(edit->PopupWindow()->Handle(), testing_support::SheetPath("dateedit_sdl_popup.png"));
  const TDateTime pick = EncodeDate(2024, 3, 21);
  TPoint cell;
  for (Integer r = 0; r < 6; ++r)
    for (Integer c = 0; c < 7; ++c)
      if (CalendarCellDate(calendar->FirstDate(), c, r) == pick) {
        const TRect rc = calendar->DayCellRect(c, r);
        cell = TPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
      }
  ClickAt(calendar, cell);
  EXPECT_TRUE(RunUntil([&] { return !edit->DroppedDown(); }));
  EXPECT_EQ(edit->Date(), pick);
  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("dateedit_sdl_picked.png"));
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
