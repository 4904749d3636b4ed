// The filter control on a desktop through the SDL2 backend, driven by real input from xdotool:
// a condition from the add-condition button, a group from the row menu, an item chosen in the
// combo box and a value typed in place; in the filter builder dialog, the operator list opened
// after the item list shows every operator whole, without scroll bars.
// Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_editors_extra
//   --gtest_filter=SdlFilterControl*
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "editors-extra/cxFilterControlDialog.h"
#include "editors/cxComboBox.h"
#include "foundation/cxGraphics.h"
#include "gdi/Surface.h"
#include "rtl/SysUtils.h"
#include "tests/editors-extra/FilterControlTestLink.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "user/Windows.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

using namespace korvan;

namespace {

using desktopcheck::RunUntil;
using desktopcheck::Settle;
using desktopcheck::WhenShown;
using desktopcheck::WhenTrue;
using desktopcheck::Xdotool;

void ClickOn(TcxCustomFilterControl* c, const TRect& r) {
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

// A step of input inside a modal loop: its action runs once the step before it took effect.
struct TModalStep {
  std::function<bool()> ready;
  std::function<void()> act;
};

// Runs the steps one after the other from timers of the owner (they fire inside its modal loop).
void RunModalSteps(TComponent* owner, std::shared_ptr<std::vector<TModalStep>> steps, size_t from = 0) {
  if (from >= steps->size()) return;
  WhenTrue(owner, (*steps)[from].ready, [owner, steps, from] {
    (*steps)[from].act();
    RunModalSteps(owner, steps, from + 1);
  });
}

TEST(SdlFilterControlTest, DISABLED_TheBuildersOperatorListShowsEveryOperatorWhole) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeForms();
  InitializeMenus();
  InitializeCxFilterControlDialog();
  InitializeCxSpinEdit();
  InitializeCxCalendar();
  filtercontrol_test::TWindowLink link;
  // What the open operator list showed.
  bool opened = false, vbar = true, hbar = true;
  Integer clientWidth = 0, widest = 0, textRight = 0, rows = 0, count = 0;
  SetDialogShowHook([&](TCustomForm* d) {
    auto* dialog = static_cast<TfmFilterControlDialog*>(d);
    TcxCustomFilterControl* c = dialog->FilterControl();
    TcxComboBox* combo = c->ComboBox();
    auto condition = [c] { return static_cast<TcxConditionViewInfo*>(c->RowList().back()); };
    auto listShown = [combo] {
      TcxComboBoxLookupData* data = combo->GetComboLookupData();
      return combo->DroppedDown() && data && data->List() && data->List()->IsListVisible() &&
             !GetUpdateRect(combo->PopupWindow()->Handle(), nullptr, FALSE) &&
             !GetUpdateRect(data->List()->Handle(), nullptr, FALSE);
    };
    auto steps = std::make_shared<std::vector<TModalStep>>(std::vector<TModalStep>{
        {[d] { return d->HandleAllocated() && IsWindowVisible(d->Handle()); },
         [c] { ClickOn(c, c->ViewInfo()->AddConditionRect()); }},
        // The item list first (4 rows): the operator list reuses its window.
        {[c] { return c->RowCount() == 2; }, [c, condition] { ClickOn(c, condition()->ItemRect); }},
        {listShown, [] { Xdotool("key --clearmodifiers Down Return"); }},
        {[combo, condition] { return condition()->ItemText() == "Quantity" && !combo->Visible(); },
         [c, condition] { ClickOn(c, condition()->OperatorRect); }},
        {listShown,
         [&, combo] {
           opened = true;
           TcxCustomEditListBox* list = combo->GetComboLookupData()->List();
           const DWORD style = DWORD(GetWindowLong(list->Handle(), GWL_STYLE));
           vbar = (style & WS_VSCROLL) != 0;
           hbar = (style & WS_HSCROLL) != 0;
           clientWidth = list->ClientWidth();
           count = list->Count();
           rows = list->ClientHeight() / list->ItemHeight();
           TStrings* items = combo->ComboProperties()->Items();
           Integer widestIndex = 0;
           for (Integer i = 0; i < items->Count(); ++i) {
             const Integer w = MeasureTextWidthInFont(list->Font(), items->Strings(i));
             if (w > widest) widest = w, widestIndex = i;
           }
           // The widest text's row as the list shows it: its rightmost text pixel.
           TSurface pixels;
           if (THeadlessBackend::CopyWindowPixels(list->Handle(), pixels, true)) {
             const TRect row = list->ItemRect(widestIndex);
             for (int y = std::max(0, row.Top); y < std::min(pixels.Height(), row.Bottom); ++y)
               for (int x = 0; x < pixels.Width(); ++x) {
                 const uint32_t p = pixels.At(x, y);
                 if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 384) textRight = std::max(textRight, Integer(x));
               }
           }
           THeadlessBackend::SaveScreenPng(testing_support::SheetPath("filter_builder_operators_sdl.png"));
           Xdotool("key --clearmodifiers Escape");
         }},
        {[combo] { return !combo->Visible(); }, [dialog] { desktopcheck::ClickAt(dialog->btCancel, TPoint(10, 10)); }},
    });
    RunModalSteps(d, steps);
    // A step that never takes effect ends the dialog instead of hanging the check.
    const DWORD start = GetTickCount();
    WhenTrue(d, [start] { return GetTickCount() - start > DWORD(desktopcheck::kWait); },
             [d] { d->SetModalResult(mrCancel); });
  });
  EXPECT_FALSE(ExecuteFilterControlDialog(&link, nullptr, clDefault, nullptr, nullptr, String(), nullptr));
  SetDialogShowHook(nullptr);
  ASSERT_TRUE(opened);
  // The twelve operators of a number item, all rows shown: no bar; as wide as the widest text
  // with its 2-pixel indents, whose last pixels show.
  EXPECT_EQ(count, 12);
  EXPECT_EQ(rows, 12);
  EXPECT_FALSE(vbar);
  EXPECT_FALSE(hbar);
  EXPECT_GE(clientWidth, widest + 4);
  EXPECT_GE(textRight, 2 + widest - 3);
  SetBackend(nullptr);
}

}  // namespace
