// Drag docking on a desktop through the SDL2 backend, driven by the real mouse (xdotool): a
// panel dragged out of its dock site floats, its float form dragged by the caption onto the
// site's top edge docks it, dragged out again it floats, and a double click on the float
// form's caption puts it back. Run alone: tests/support/desktop/run-desktop-checks.sh
//   build/tests/test_docking --gtest_filter=SdlDocking*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "docking/dxDockControl.h"
#include "docking/dxDockPanel.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

using desktopcheck::AtScreen;
using desktopcheck::RunUntil;
using desktopcheck::Settle;
using desktopcheck::Xdotool;

// A real drag: press at `from`, move there in steps, release at `to`.
void RealDrag(POINT from, POINT to) { desktopcheck::DragOnScreen(from.X, from.Y, to.X, to.Y); }

POINT CaptionOf(TdxCustomDockControl* c) {
  RECT r;
  GetWindowRect(c->Handle(), &r);
  const TRect& t = c->CaptionTextRect();
  return POINT{r.Left + (t.Left + t.Right) / 2, r.Top + (t.Top + t.Bottom) / 2};
}

POINT FloatCaptionOf(TdxCustomDockControl* c) {
  RECT r;
  GetWindowRect(c->FloatForm()->Handle(), &r);
  return POINT{r.Left + 40, r.Top + 8};
}

TEST(SdlDockingTest, DISABLED_DragOutFloatDockByTheFloatCaptionAndDoubleClickBack) {
  InitializeForms();  // forms belong to the application
  TSdlBackend backend;
  SetBackend(&backend);
  auto* form = new TForm(Application);
  form->SetName("DockForm");
  form->SetCaption("Docking");
  form->SetBounds(40, 40, 520, 380);
  auto* site = new TdxDockSite(form);
  site->SetName("Site");
  site->SetParent(form);
  site->SetAlign(alClient);
  auto* p1 = new TdxDockPanel(form);
  p1->SetName("P1");
  p1->SetCaption("Panel one");
  auto* p2 = new TdxDockPanel(form);
  p2->SetName("P2");
  p2->SetCaption("Panel two");
  p1->DockTo(site, dtLeft, -1);
  p2->DockTo(site, dtRight, -1);
  form->Show();

  // Out of the site to the empty desktop: it floats.
  RealDrag(CaptionOf(p1), POINT{720, 420});
  EXPECT_TRUE(RunUntil([&] { return p1->DockingState() == dsFloating && p1->FloatForm(); }));
  ASSERT_TRUE(p1->FloatForm());
  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("dock_sdl_floated.png"));

  // The float form by its caption onto the site's top edge.
  RECT sr;
  GetWindowRect(site->Handle(), &sr);
  RealDrag(FloatCaptionOf(p1), POINT{(sr.Left + sr.Right) / 2, sr.Top + 3});
  EXPECT_TRUE(RunUntil([&] { return p1->DockingState() == dsDocked; }));
  EXPECT_EQ(p1->DockType(), dtTop);

  // Out again, then a double click on the float form's caption re-docks it.
  RealDrag(CaptionOf(p1), POINT{760, 460});
  EXPECT_TRUE(RunUntil([&] { return p1->DockingState() == dsFloating && p1->FloatForm(); }));
  const POINT caption = FloatCaptionOf(p1);
  Xdotool("mousemove --sync " + AtScreen(TPoint(caption.X + 3, caption.Y)) + " mousemove --sync " +
          AtScreen(TPoint(caption.X, caption.Y)) + " click --repeat 2 --delay 80 1");
  EXPECT_TRUE(RunUntil([&] { return p1->DockingState() == dsDocked; }));
  EXPECT_EQ(p1->DockType(), dtTop);
  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("dock_sdl_redocked.png"));
  form->Free();
  FinalizeDockingController();
  SetBackend(nullptr);
}

}  // namespace
