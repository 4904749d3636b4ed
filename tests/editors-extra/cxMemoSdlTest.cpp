// A memo on a desktop through the SDL2 backend, driven by real input from xdotool: typing
// lines, the arrows between rows, a click into a row, the wheel over a memo with scroll bars,
// both bars at the edges of a memo made larger.
// Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_editors_extra
//   --gtest_filter=SdlMemo*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "editors-extra/cxMemo.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "user/Windows.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

using desktopcheck::At;
using desktopcheck::RunUntil;
using desktopcheck::Settle;
using desktopcheck::Xdotool;

TEST(SdlMemoTest, DISABLED_TypingRowsClicksAndScrolling) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeForms();
  auto* form = new TForm(Application);
  form->SetCaption("Memo");
  form->SetBounds(40, 40, 420, 260);
  auto* memo = new TcxMemo(form);
  memo->SetBounds(10, 10, 380, 200);
  memo->SetParent(form);
  memo->Properties()->SetScrollBars(ssVertical);
  form->Show();
  memo->SetFocus();

  // Typed keys go to the memo in order: each step waits until the memo shows its effect.
  Xdotool("type --delay 10 'aaaaa'");
  EXPECT_TRUE(RunUntil([&] { return memo->Text() == "aaaaa"; })) << memo->Text();
  Xdotool("key --clearmodifiers Return");
  EXPECT_TRUE(RunUntil([&] { return memo->Text() == "aaaaa\r\n"; })) << memo->Text();
  Xdotool("type --delay 10 'aaaaaa'");
  EXPECT_TRUE(RunUntil([&] { return memo->Text() == "aaaaa\r\naaaaaa"; })) << memo->Text();
  // Up keeps the column (rows of one letter: the same pixels).
  Xdotool("key --clearmodifiers Left Left Left");
  EXPECT_TRUE(RunUntil([&] { return memo->SelStart() == 10; })) << memo->SelStart();  // "aaa|aaa" of the second row
  Xdotool("key --clearmodifiers Up");
  EXPECT_TRUE(RunUntil([&] { return memo->SelStart() == 3; })) << memo->SelStart();
  Xdotool("type 'X'");
  EXPECT_TRUE(RunUntil([&] { return memo->Text() == "aaaXaa\r\naaaaaa"; })) << memo->Text();
  // A click at the start of the second row.
  const Integer row = Integer(SendMessage(memo->InnerMemo()->Handle(), EM_POSFROMCHAR, 8, 0)) >> 16;
  desktopcheck::ClickAt(memo->InnerMemo(), TPoint(1, row + 4));
  EXPECT_TRUE(RunUntil([&] { return memo->SelStart() == 8; })) << memo->SelStart();
  // Many lines scroll; the wheel moves the first visible row.
  String text;
  for (int i = 0; i < 60; ++i) text += "Line " + IntToStr(i) + "\r\n";
  memo->SetText(text);
  Xdotool("mousemove --sync " + At(memo, TPoint(100, 100)) + " click 5 click 5");
  EXPECT_TRUE(RunUntil([&] { return SendMessage(memo->InnerMemo()->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0) > 0; }));
  // With both bars, the memo made larger keeps them at its edges (no blank strip beside them).
  if (PaintedScrollBarsAvailable()) {
    memo->Properties()->SetWordWrap(false);
    memo->Properties()->SetScrollBars(ssBoth);
    memo->SetText(text + String(120, 'w'));
    memo->SetBounds(10, 10, 390, 210);
    EXPECT_TRUE(RunUntil([&] {
      return memo->VerticalBar() && memo->VerticalBar()->Visible() && memo->HorizontalBar() &&
             memo->HorizontalBar()->Visible();
    }));
    Settle();
    EXPECT_LE(memo->ClientWidth() - memo->VerticalBar()->BoundsRect().Right, 3);
    EXPECT_LE(memo->ClientHeight() - memo->HorizontalBar()->BoundsRect().Bottom, 3);
  }
  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("editors_extra_memo_sdl.png"));
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
