// The filter control on a desktop through the SDL2 backend, driven by real input from xdotool:
// a condition from the add-condition button, a group from the row menu, an item chosen in the
// combo box and a value typed in place.
// Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_editors_extra
//   --gtest_filter=SdlFilterControl*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "editors/cxComboBox.h"
#include "rtl/SysUtils.h"
#include "tests/editors-extra/FilterControlTestLink.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "user/Windows.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace {

using desktopcheck::RunUntil;
using desktopcheck::Settle;
using desktopcheck::Xdotool;

void ClickOn(TcxFilterControl* c, const TRect& r) {
  desktopcheck::ClickAt(c, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}

TEST(SdlFilterControlTest, DISABLED_ConditionGroupItemAndValueByRealInput) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeForms();
  InitializeMenus();
  InitializeCxFilterControl();
  InitializeCxSpinEdit();
  InitializeCxCalendar();
  filtercontrol_test::TWindowLink link;
  auto* form = new TForm(Application);
  form->SetCaption("Filter");
  form->SetBounds(40, 40, 520, 320);
  auto* c = new TcxFilterControl(form);
  c->SetBounds(10, 10, 480, 260);
  c->SetParent(form);
  c->SetLink(&link);
  form->Show();
  c->SetFocus();

  ClickOn(c, c->ViewInfo()->AddConditionRect());
  EXPECT_TRUE(RunUntil([&] { return c->RowCount() == 2; }));
  // The root's menu tracks the input in its own loop: once it is open, a timer sends its
  // "Add &Group" hotkey.
  auto* whenOpen = new TTimer(form);
  whenOpen->SetInterval(20);
  whenOpen->SetOnTimer([&](TObject*) {
    if (!c->RowMenu() || !c->RowMenu()->IsOpen()) return;
    whenOpen->SetEnabled(false);
    Xdotool("key --clearmodifiers g");
  });
  ClickOn(c, c->Root()->ButtonRect);
  EXPECT_TRUE(RunUntil([&] { return c->RowCount() == 4; })) << c->RowCount();
  // The group's condition takes the second item from the combo box.
  auto* condition = static_cast<TcxConditionViewInfo*>(c->RowList()[3]);
  ClickOn(c, condition->ItemRect);
  EXPECT_TRUE(RunUntil([&] { return c->ComboBox()->Visible(); }));
  Xdotool("key --clearmodifiers Down Return");
  EXPECT_TRUE(RunUntil([&] { return condition->ItemText() == "Quantity" && !c->ComboBox()->Visible(); }))
      << condition->ItemText();
  // A value typed in place.
  ClickOn(c, condition->Values()[0].ValueRect);
  EXPECT_TRUE(RunUntil([&] { return c->ValueEditor() != nullptr && c->ValueEditor()->Focused(); }));
  Xdotool("type '12'");
  Xdotool("key --clearmodifiers Return");
  EXPECT_TRUE(RunUntil([&] { return condition->Values()[0].ValueText == "12"; }))
      << condition->Values()[0].ValueText;
  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("filter_control_sdl.png"));
  EXPECT_EQ(c->FilterCaptionText(), "(Product = blank) and ((Quantity = 12))");
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
