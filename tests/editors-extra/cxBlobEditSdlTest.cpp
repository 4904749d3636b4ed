// A memo BLOB on a desktop through the SDL2 backend, driven by real input from xdotool: the
// BLOB focused by a click paints its first line itself (no inner edit over it), a typed
// character opens its popup and Text reads the popup memo until Esc.
// Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_editors_extra
//   --gtest_filter=SdlBlob*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "editors-extra/cxBlobEdit.h"
#include "rtl/SysUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

using desktopcheck::ClickAt;
using desktopcheck::RunUntil;
using desktopcheck::Settle;
using desktopcheck::Xdotool;

TEST(SdlBlobEditTest, DISABLED_FocusedBlobPaintsItsTextAndTypingOpensThePopup) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeForms();
  InitializeCxBlobEdit();
  auto* form = new TForm(Application);
  form->SetCaption("BLOB");
  form->SetBounds(40, 40, 420, 200);
  auto* blob = new TcxBlobEdit(form);
  blob->SetBounds(12, 12, 220, 24);
  blob->SetParent(form);
  blob->Properties()->SetBlobEditKind(bekMemo);
  blob->Properties()->SetBlobPaintStyle(bpsText);
  blob->PopupWindow()->SetRunsModalLoop(false);  // the test drives the popup from outside
  const String value = "first line\r\nsecond line";
  blob->SetEditValue(Variant(value));
  form->Show();

  // A click on the BLOB's body focuses it: its own first line shows, inside the focus frame.
  ClickAt(blob, TPoint(40, 12));
  ASSERT_TRUE(RunUntil([&] { return blob->Focused(); }));
  Settle();
  TRect area = blob->GetEditViewInfo()->ClientArea;
  area = TRect(area.Left + 3, area.Top + 3, area.Right - 3, area.Bottom - 3);
  const TRect ink = testing_support::InkBox(blob->Handle(), area);
  blob->Canvas()->ApplyFont(blob->Style()->Font());
  EXPECT_FALSE(ink.IsEmpty());
  EXPECT_LE(ink.Width(), blob->Canvas()->MeasureTextWidth("first line"));
  EXPECT_GE(ink.Width(), blob->Canvas()->MeasureTextWidth("first line") - 4);
  // A typed letter opens the popup; Text is the popup memo's until Esc drops it.
  Xdotool("type 'q'");
  ASSERT_TRUE(RunUntil([&] { return blob->DroppedDown() && blob->Text().find('q') != String::npos; }))
      << blob->Text();
  EXPECT_EQ(VarToStr(blob->EditValue()), value);
  Xdotool("key --clearmodifiers Escape");
  EXPECT_TRUE(RunUntil([&] { return !blob->DroppedDown(); }));
  EXPECT_EQ(blob->Text(), value);

  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("editors_extra_blob_sdl.png"));
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
