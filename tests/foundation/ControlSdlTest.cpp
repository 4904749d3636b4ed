// A scrolling control on a desktop through the SDL2 backend, driven by real input from
// xdotool: the wheel, a click on the vertical bar's arrow and a drag of the horizontal
// bar's thumb. Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_foundation
//   --gtest_filter=SdlControl*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "rtl/SysUtils.h"
#include "tests/foundation/ControlTestSupport.h"

using namespace korvan;

namespace {

using desktopcheck::ClickAt;
using desktopcheck::RunUntil;
using desktopcheck::Settle;
using desktopcheck::Xdotool;

TEST(SdlControlTest, DISABLED_ScrollsWithTheRealWheelAndScrollBars) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeCxControls();
  auto* form = new TForm(Application);
  form->SetCaption("Scrolling control");
  form->SetBounds(40, 40, 420, 320);
  auto* c = new controltest::TScrollingControl(form);
  c->SetBounds(10, 10, 380, 260);
  c->SetParent(form);
  form->Show();
  c->SetFocus();

  // The wheel, three lines per notch.
  Xdotool("mousemove --sync " + desktopcheck::At(c, TPoint(100, 100)) + " click 5");
  EXPECT_TRUE(RunUntil([&] { return c->TopPos == 30; })) << c->TopPos;

  // The vertical bar's lower arrow.
  TcxControlScrollBar* v = c->VerticalBar();
  TRect arrow = v->LineDownRect();
  ClickAt(v, TPoint(arrow.Left + 4, arrow.Top + 4));
  EXPECT_TRUE(RunUntil([&] { return c->TopPos == 40; })) << c->TopPos;

  // A drag of the horizontal bar's thumb to the right.
  TcxControlScrollBar* h = c->HorizontalBar();
  TRect thumb = h->ThumbRect();
  TPoint from = h->ClientToScreen(TPoint(thumb.Left + 5, thumb.Top + 5));
  desktopcheck::DragOnScreen(from.X, from.Y, from.X + 60, from.Y);
  EXPECT_TRUE(RunUntil([&] { return c->LeftPos > 0 && h->PressedPart() == sbpNone; })) << c->LeftPos;

  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("control_sdl.png"));
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
