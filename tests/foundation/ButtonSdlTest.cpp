// Buttons and a popup on a desktop through the SDL2 backend, driven by real clicks from
// xdotool: a button opens a popup, a click inside it is kept, a click elsewhere closes it
// and reaches the other button. Run alone: tests/support/desktop/run-desktop-checks.sh
//   build/tests/test_foundation --gtest_filter=SdlButton*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "foundation/cxButtons.h"
#include "foundation/cxContainer.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestSupport.h"

using namespace korvan;

namespace {

using desktopcheck::ClickAt;
using desktopcheck::RunUntil;

TEST(SdlButtonTest, DISABLED_ButtonsAndAPopupTakeRealClicks) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeCxContainer();
  InitializeCxButtons();
  auto* form = new TForm(Application);
  form->SetCaption("Buttons and a popup");
  form->SetBounds(40, 40, 360, 220);
  auto* open = new TcxButton(form);
  open->SetBounds(20, 20, 100, 28);
  open->SetCaption("Open");
  open->SetParent(form);
  auto* other = new TcxButton(form);
  other->SetBounds(200, 150, 100, 28);
  other->SetCaption("Other");
  other->SetParent(form);
  int otherClicks = 0, innerClicks = 0;
  other->OnClick = [&](TObject*) { ++otherClicks; };

  auto* popup = new TcxCustomPopupWindow(open);
  popup->SetRunsModalLoop(false);
  popup->SetTakesFocus(false);  // a non-activating window: the form keeps the activation
  popup->SetAnchorParent(form);
  popup->SetAnchorBounds(open->BoundsRect());
  auto* inner = new TcxButton(popup);
  inner->SetBounds(0, 0, 120, 60);
  inner->SetCaption("Inside");
  inner->SetParent(popup);
  inner->OnClick = [&](TObject*) { ++innerClicks; };
  int openClicks = 0;
  open->OnClick = [&](TObject*) {
    ++openClicks;
    popup->ShowPopup(nullptr);
  };

  form->Show();

  ClickAt(open, TPoint(50, 14));
  EXPECT_TRUE(RunUntil([&] { return IsVisiblePopup(popup); })) << openClicks;
  ClickAt(inner, TPoint(60, 30));
  EXPECT_TRUE(RunUntil([&] { return innerClicks == 1; }));
  EXPECT_TRUE(IsVisiblePopup(popup));
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("buttons_sdl.png"));
  // A click elsewhere closes the popup and reaches the button under it.
  ClickAt(other, TPoint(50, 14));
  EXPECT_TRUE(RunUntil([&] { return !IsVisiblePopup(popup) && otherClicks == 1; })) << otherClicks;

  popup->Free();
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
