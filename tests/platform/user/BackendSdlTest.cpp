// The SDL2 backend on a desktop, driven by real input from xdotool: a click that comes while
// the program is still busy showing a window reaches it; a popup holding the keyboard lets go of
// it when destroyed with its drawing off, and while another program has the keyboard; the display's error answer to an event sent to a
// window of the backend's that is gone (SDL2 wakes a waiting thread so) never ends the program,
// for every backend the program makes, nor do the errors about a window that another client
// destroys while the library draws it; the program's own errors reach its own handler before,
// while and after a backend runs. Run alone:
//   tests/support/desktop/run-desktop-checks.sh build/tests/test_user --gtest_filter=SdlBackend*
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "tests/support/desktop/DisplayServer.h"
#include "tests/support/desktop/ManagedDisplay.h"
#include "user/Backend.h"
#include "user/Windows.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

int presses = 0, releases = 0;
// What the window does while it erases its background on being shown, before it shows its
// pixels (the program busy there: input comes meanwhile, another client destroys the window).
std::function<void()> whileErasing;
// What the window does on a press of the left button, and on a key (once each).
std::function<void()> onPress, onKey;

LRESULT CountClicks(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN) ++presses;
  if (msg == WM_LBUTTONUP) ++releases;
  if (msg == WM_LBUTTONDOWN && onPress) std::exchange(onPress, nullptr)();
  if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && onKey) std::exchange(onKey, nullptr)();
  if (msg == WM_ERASEBKGND && whileErasing) {
    const auto act = std::move(whileErasing);
    whileErasing = nullptr;
    act();
  }
  return DefWindowProc(w, msg, wp, lp);
}

HWND MakeWindow(DWORD exStyle, DWORD style, const char* title, RECT r, HWND owner) {
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = CountClicks;
    wc.lpszClassName = "BackendSdlTestWnd";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowEx(exStyle, "BackendSdlTestWnd", title, style, r.Left, r.Top, r.Width(), r.Height(), owner,
                        nullptr, nullptr, nullptr);
}

// A popup that does not activate (a hint, say) is shown under the pointer; the button goes
// down and up on it while the program is still busy showing it, before it shows its pixels.
TEST(SdlBackendInput, DISABLED_AClickWhileAWindowIsShownReachesIt) {
  InitializeForms();  // the checks' helpers run the application's message loop
  TSdlBackend backend;
  SetBackend(&backend);
  HWND main = MakeWindow(0, WS_POPUP | WS_VISIBLE, "Main", {40, 40, 440, 340}, nullptr);
  desktopcheck::Sync();
  HWND popup = MakeWindow(WS_EX_NOACTIVATE | WS_EX_TOPMOST, WS_POPUP, "", {100, 100, 220, 130}, main);
  presses = releases = 0;
  whileErasing = [] { desktopcheck::XdotoolWhileBusy("mousemove --sync 150 115 click 1"); };
  ShowWindow(popup, SW_SHOWNA);
  EXPECT_FALSE(whileErasing) << "the popup was shown without erasing its background";
  EXPECT_TRUE(desktopcheck::RunUntil([] { return presses == 1 && releases == 1; }))
      << presses << " presses, " << releases << " releases";
  DestroyWindow(main);
  SetBackend(nullptr);
}

// A window maximized by a double click on its caption lies elsewhere under the pointer; the
// pointer taken straight to the same point of the maximized caption (its coordinates in the
// window do not change on the way) restores it by a double click there, and back.
TEST(SdlBackendInput, DISABLED_ADoubleClickOnTheSamePointOfTheCaptionRestoresWhatItMaximized) {
  InitializeForms();
  TSdlBackend backend;
  SetBackend(&backend);
  const RECT normal{100, 140, 500, 440};
  HWND main = MakeWindow(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Main", normal, nullptr);
  desktopcheck::Sync();
  const POINT close = testing_support::CaptionButtonPoint(main, HTCLOSE);
  const TPoint inWindow(150, close.Y - normal.Top);
  auto doubleClickAt = [&](POINT origin, bool maximizes, const char* what) {
    desktopcheck::XdotoolAndWait("mousemove --sync " +
                                 desktopcheck::AtScreen(TPoint(origin.X + inWindow.X, origin.Y + inWindow.Y)) +
                                 " click --repeat 2 --delay 60 1");
    const uint64_t sent = GetTickCount();
    EXPECT_TRUE(desktopcheck::RunUntil([&] { return bool(IsZoomed(main)) == maximizes; })) << what;
    // The next clicks are no third click of this double click.
    desktopcheck::RunUntil([&] { return GetTickCount() - sent > GetDoubleClickTime(); });
  };
  doubleClickAt({normal.Left, normal.Top}, true, "maximized");
  RECT maximized;
  GetWindowRect(main, &maximized);
  THeadlessBackend::SaveWindowPng(main, testing_support::SheetPath("sdl_caption_maximized.png"));
  doubleClickAt({maximized.Left, maximized.Top}, false, "restored from the same point of the maximized caption");
  RECT now;
  GetWindowRect(main, &now);
  EXPECT_EQ(now, normal);
  doubleClickAt({normal.Left, normal.Top}, true, "maximized again from the same point of the restored caption");
  DestroyWindow(main);
  SetBackend(nullptr);
}

// A drop-down that a click opens holds the keyboard (another client cannot have it: a window
// manager's own keys do not work meanwhile) and lets go of it when a key closes it, also when its
// code turns its drawing off before destroying it (then its destruction hides nothing).
TEST(SdlBackendInput, DISABLED_APopupDestroyedWhileItsDrawingIsOffLetsGoOfTheKeyboard) {
  InitializeForms();
  TSdlBackend backend;
  SetBackend(&backend);
  HWND main = MakeWindow(0, WS_POPUP | WS_VISIBLE, "Main", {40, 40, 440, 340}, nullptr);
  desktopcheck::Sync();
  HWND popup = nullptr;
  bool held = false;
  onPress = [&] {
    popup = MakeWindow(WS_EX_NOACTIVATE | WS_EX_TOPMOST, WS_POPUP, "", {100, 200, 300, 300}, main);
    ShowWindow(popup, SW_SHOWNA);
    HoldKeyboard(popup);
  };
  onKey = [&] {
    held = desktopcheck::KeyboardHeldByAClient();
    SendMessage(popup, WM_SETREDRAW, FALSE, 0);
    DestroyWindow(popup);
  };
  desktopcheck::ClickAt(TPoint(100, 100));
  EXPECT_TRUE(desktopcheck::RunUntil([&] { return popup && desktopcheck::InputSent(); })) << "no popup opened";
  desktopcheck::Xdotool("key Escape");
  EXPECT_TRUE(desktopcheck::RunUntil([&] { return !onKey && !IsWindow(popup) && desktopcheck::InputSent(); }))
      << "the key did not close the popup";
  EXPECT_TRUE(held) << "the keyboard was not held while the popup was open";
  EXPECT_TRUE(desktopcheck::RunUntil([] { return !desktopcheck::KeyboardHeldByAClient(); }))
      << "the keyboard stayed held";
  onPress = onKey = nullptr;
  DestroyWindow(main);
  SetBackend(nullptr);
}

// A hold lasts only while the program is active: once another program has the keyboard, another
// client can grab it (a window manager's keys work) though the popup is still open; once the
// program has it back, the popup holds it again.
TEST(SdlBackendInput, DISABLED_AHoldLetsGoOfTheKeyboardWhileAnotherProgramHasIt) {
  InitializeForms();
  TSdlBackend backend;
  SetBackend(&backend);
  HWND main = MakeWindow(0, WS_POPUP | WS_VISIBLE, "Main", {40, 40, 440, 340}, nullptr);
  desktopcheck::Sync();
  const unsigned long mainId = desktopcheck::XWindowTitled("Main");
  desktopcheck::TOtherProgramWindow other;
  desktopcheck::FocusFromAnotherClient(mainId);
  ASSERT_TRUE(desktopcheck::RunUntil([&] { return GetForegroundWindow() == main; }));
  HWND popup = MakeWindow(WS_EX_NOACTIVATE | WS_EX_TOPMOST, WS_POPUP, "", {100, 200, 300, 300}, main);
  ShowWindow(popup, SW_SHOWNA);
  HoldKeyboard(popup);
  SetCapture(popup);  // (as a menu has the mouse)
  EXPECT_TRUE(desktopcheck::RunUntil([] { return desktopcheck::KeyboardHeldByAClient(); })) << "not held while open";
  desktopcheck::FocusFromAnotherClient(other.Id());
  EXPECT_TRUE(desktopcheck::RunUntil([] { return !GetForegroundWindow() && !desktopcheck::KeyboardHeldByAClient(); }))
      << "held while another program has the keyboard";
  EXPECT_EQ(GetKeyboardHolder(), popup);
  desktopcheck::FocusFromAnotherClient(mainId);
  EXPECT_TRUE(desktopcheck::RunUntil([&] { return GetForegroundWindow() == main && desktopcheck::KeyboardHeldByAClient(); }))
      << "not held again once the program is active again";
  DestroyWindow(popup);
  EXPECT_TRUE(desktopcheck::RunUntil([] { return !desktopcheck::KeyboardHeldByAClient(); })) << "held after the popup";
  DestroyWindow(main);
  SetBackend(nullptr);
}

// A popup that must not activate, given the keyboard, hands it back to the active window; but
// once another program has taken it (before the program read of the popup's turn), it stays
// with that program, which is then the active one: the program takes nothing back.
TEST(SdlBackendInput, DISABLED_APopupHandsTheKeyboardBackOnlyWhileNoOtherProgramTookIt) {
  InitializeForms();
  TSdlBackend backend;
  SetBackend(&backend);
  HWND main = MakeWindow(0, WS_POPUP | WS_VISIBLE, "Main", {40, 40, 440, 340}, nullptr);
  HWND popup = MakeWindow(WS_EX_NOACTIVATE | WS_EX_TOPMOST, WS_POPUP, "Popup", {100, 200, 300, 300}, main);
  ShowWindow(popup, SW_SHOWNA);
  desktopcheck::Sync();
  const unsigned long mainId = desktopcheck::XWindowTitled("Main"), popupId = desktopcheck::XWindowTitled("Popup");
  desktopcheck::TOtherProgramWindow other;
  desktopcheck::FocusFromAnotherClient(mainId);
  ASSERT_TRUE(desktopcheck::RunUntil([&] { return GetForegroundWindow() == main; }));
  desktopcheck::FocusFromAnotherClient(popupId);
  EXPECT_TRUE(desktopcheck::RunUntil([&] { return desktopcheck::KeyboardWindow() == mainId && GetForegroundWindow() == main; }))
      << "the popup kept the keyboard";
  // The popup's turn and the other program's come before the program reads either.
  desktopcheck::FocusFromAnotherClient(popupId);
  desktopcheck::FocusFromAnotherClient(other.Id());
  EXPECT_TRUE(desktopcheck::RunUntil([] { return !GetForegroundWindow(); })) << "the program stayed active";
  EXPECT_EQ(desktopcheck::KeyboardWindow(), other.Id()) << "the program took the keyboard back";
  DestroyWindow(popup);
  DestroyWindow(main);
  SetBackend(nullptr);
}

// A window of the library's, shown and destroyed; its X window.
unsigned long GoneLibraryWindow() {
  HWND w = MakeWindow(0, WS_POPUP | WS_VISIBLE, "Gone", {40, 40, 240, 140}, nullptr);
  desktopcheck::Sync();
  const unsigned long x = desktopcheck::XWindowTitled("Gone");
  EXPECT_NE(x, 0u);
  DestroyWindow(w);
  return x;
}

// Two backends one after the other, as the checks make them, each with an error answer about a
// window of its own that is gone, read while it runs (as SDL2's waking connection reads one);
// then the program ends as usual.
void ErrorsWhileRunning() {
  InitializeForms();  // the checks' helpers run the application's message loop
  for (int round = 0; round < 2; ++round) {
    auto backend = std::make_unique<TSdlBackend>();
    SetBackend(backend.get());
    desktopcheck::TEventToGoneWindow whileRunning(GoneLibraryWindow());
    whileRunning.Close();
    SetBackend(nullptr);
    backend.reset();
  }
  std::exit(0);
}

TEST(SdlBackendXErrors, DISABLED_AnEventSentToAGoneWindowNeverEndsTheProgram) {
  // Xlib's own handler ends the program: the case runs in a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ErrorsWhileRunning(), testing::ExitedWithCode(0), "");
}

// A window destroyed by another client while the library draws it, between the library's
// requests: on being shown it erases its background, its X window goes meanwhile, and then SDL2
// makes the graphics context that shows the window's pixels, on the window gone (the context is
// never made), and frees it when the window is let go (BadGC). The program takes the window for
// closed and ends as usual.
void DestroyedWhileDrawn() {
  InitializeForms();
  {
    TSdlBackend backend;
    SetBackend(&backend);
    HWND w = MakeWindow(0, WS_POPUP, "Drawn", {40, 40, 240, 140}, nullptr);
    whileErasing = [] {
      desktopcheck::XdotoolWhileBusy("windowclose " + IntToStr(Integer(desktopcheck::XWindowTitled("Drawn"))));
    };
    ShowWindow(w, SW_SHOW);
    EXPECT_FALSE(whileErasing) << "the window was shown without erasing its background";
    EXPECT_TRUE(desktopcheck::RunUntil([&] { return !IsWindow(w); })) << "the window did not end as if closed";
    SetBackend(nullptr);
  }
  std::exit(testing::Test::HasFailure() ? 1 : 0);
}

TEST(SdlBackendXErrors, DISABLED_AWindowDestroyedWhileTheLibraryDrawsItNeverEndsTheProgram) {
  // Xlib's own handler ends the program: the case runs in a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DestroyedWhileDrawn(), testing::ExitedWithCode(0), "BadGC");
}

// The backend handles only the errors about its own windows: those about the program's own
// windows, on the program's own connection, reach the program's handler before the backend,
// while it runs and after it; the program's handler is back once the backend went.
TEST(SdlBackendXErrors, DISABLED_TheProgramsOwnErrorsReachItsHandlerBeforeDuringAndAfterTheBackend) {
  InitializeForms();
  desktopcheck::TProgramXErrors program;
  EXPECT_EQ(program.ErrorsAboutOwnGoneWindow(), 1) << "before the backend";
  {
    TSdlBackend backend;
    SetBackend(&backend);
    EXPECT_EQ(program.ErrorsAboutOwnGoneWindow(), 1) << "while the backend runs";
    desktopcheck::TEventToGoneWindow libraryError(GoneLibraryWindow());
    const int before = program.Errors();
    libraryError.Close();
    EXPECT_EQ(program.Errors(), before) << "the error about the library's window went to the library";
    SetBackend(nullptr);
  }
  EXPECT_TRUE(program.HandlerInstalled()) << "the program's handler is back after the backend";
  EXPECT_EQ(program.ErrorsAboutOwnGoneWindow(), 1) << "after the backend";
}

// A window manager that starts before, while or after the program maps its window (a session
// starting both at once): the window is shown in each case, and is never taken for minimized nor
// for gone. One that starts while the window is mapped reads the request to map it while it
// starts and acts on it only when something new comes to it: the backend asks again. SDL2, which
// found no window manager when it started, gives the window the keyboard right after asking for
// the map: refused (BadMatch) while the window is not mapped.
TEST(SdlBackendWindowManager, DISABLED_AWindowManagerStartingBeforeWhileOrAfterTheMapShowsTheWindow) {
  enum class TStarts { Before, While, After };
  const struct {
    TStarts starts;
    const char* name;
  } cases[] = {{TStarts::Before, "before the map"}, {TStarts::While, "while the window is mapped"},
               {TStarts::After, "after the map"}};
  InitializeForms();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSdlBackend backend;
    SetBackend(&backend);
    HWND w = MakeWindow(0, WS_POPUP, "Mapped", {60, 60, 360, 260}, nullptr);
    std::unique_ptr<desktopcheck::TStartingWindowManager> wm;
    auto start = [&] { wm = std::make_unique<desktopcheck::TStartingWindowManager>(); };
    testing::internal::CaptureStderr();
    if (c.starts == TStarts::Before) {
      start();
      wm->FinishStarting();
    }
    if (c.starts == TStarts::While) start();
    ShowWindow(w, SW_SHOW);
    if (c.starts == TStarts::While) wm->FinishStarting();
    if (c.starts == TStarts::After) {
      start();
      wm->FinishStarting();
    }
    ASSERT_TRUE(wm->TookOver()) << "another client manages the windows";
    bool minimized = false;
    EXPECT_TRUE(desktopcheck::RunUntil([&] {
      wm->Serve();
      minimized = minimized || IsIconic(w);
      return desktopcheck::ManagedWindow(backend.NativeWindowId(w)).viewable;
    }, 10000)) << "the window is not shown";
    EXPECT_FALSE(minimized) << "the window was taken for minimized";
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("is gone"), std::string::npos)
        << "the window was taken for gone";
    EXPECT_NE(backend.NativeWindowId(w), 0u) << "the backend let go of the window";
    DestroyWindow(w);
    wm.reset();
    SetBackend(nullptr);
  }
}

}  // namespace
