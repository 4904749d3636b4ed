// A text edit on a desktop through the SDL2 backend, driven by real input from xdotool:
// typing, Shift+arrow and mouse selection, copy and paste through the desktop clipboard; an
// input method's composition (its SDL2 events pushed as an input method sends them).
// Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_editors
//   --gtest_filter=SdlTextEdit*
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "editors/cxTextEdit.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "user/Backend.h"
#include "user/Windows.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace {

using desktopcheck::ClickAt;
using desktopcheck::RunUntil;
using desktopcheck::Xdotool;

TEST(SdlTextEditTest, DISABLED_TypingSelectingCopyAndPaste) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeForms();
  auto* form = new TForm(Application);
  form->SetCaption("Text edit");
  form->SetBounds(40, 40, 360, 160);
  auto* edit = new TcxTextEdit(form);
  edit->SetBounds(10, 10, 300, 21);
  edit->SetParent(form);
  auto* other = new TcxTextEdit(form);
  other->SetBounds(10, 50, 300, 21);
  other->SetParent(form);
  form->Show();
  edit->SetFocus();

  Xdotool("type --delay 10 'hello world'");
  EXPECT_TRUE(RunUntil([&] { return edit->Text() == "hello world"; })) << edit->Text();
  // Shift+Left five times selects "world"; copy it out through the desktop clipboard.
  Xdotool("key --clearmodifiers shift+Left shift+Left shift+Left shift+Left shift+Left");
  EXPECT_TRUE(RunUntil([&] { return edit->SelText() == "world"; })) << edit->SelText();
  Xdotool("key --clearmodifiers ctrl+c");
  String copied;
  EXPECT_TRUE(RunUntil([&] { return Backend()->GetClipboardText(copied) && copied == "world"; })) << copied;
  // Into the second edit by the mouse, then paste.
  ClickAt(other, TPoint(20, 10));
  EXPECT_TRUE(RunUntil([&] { return other->Focused(); }));
  Xdotool("key --clearmodifiers ctrl+v");
  EXPECT_TRUE(RunUntil([&] { return other->Text() == "world"; })) << other->Text();
  // A mouse drag over the first edit's text selects from where it starts.
  const TPoint from = edit->ClientToScreen(TPoint(4, 10));
  const TPoint to = edit->ClientToScreen(TPoint(60, 10));
  Xdotool("mousemove --sync " + IntToStr(from.X) + " " + IntToStr(from.Y) + " mousedown 1 mousemove --sync " +
          IntToStr(to.X) + " " + IntToStr(to.Y) + " mouseup 1");
  EXPECT_TRUE(RunUntil([&] { return edit->Focused() && edit->SelStart() == 0 && edit->SelLength() > 0; }));
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("editors_text_edit_sdl.png"));
  form->Free();
  SetBackend(nullptr);
}

// The text an input method composes reaches the edit when it is committed, whole.
TEST(SdlTextEditTest, DISABLED_InputMethodCompositionIsTypedWhenCommitted) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeForms();
  auto* form = new TForm(Application);
  form->SetCaption("Input method");
  form->SetBounds(40, 40, 360, 100);
  auto* edit = new TcxTextEdit(form);
  edit->SetBounds(10, 10, 300, 21);
  edit->SetParent(form);
  form->Show();
  edit->SetFocus();
  RunUntil([] { return false; }, 700);
  auto push = [](Uint32 type, const char* text) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_TEXTEDITING) std::strncpy(e.edit.text, text, sizeof(e.edit.text) - 1);
    else std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
  };
  push(SDL_TEXTEDITING, "にほんご");
  push(SDL_TEXTEDITING, "日本語");
  RunUntil([] { return false; }, 200);
  EXPECT_EQ(edit->Text(), "");  // nothing typed while composing
  push(SDL_TEXTINPUT, "日本語");
  push(SDL_TEXTEDITING, "");
  EXPECT_TRUE(RunUntil([&] { return edit->Text() == "日本語"; }, 3000)) << edit->Text();
  EXPECT_EQ(edit->SelStart(), 3);
  RunUntil([] { return false; }, 300);  // painted
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("editors_text_edit_ime_sdl.png"));
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
