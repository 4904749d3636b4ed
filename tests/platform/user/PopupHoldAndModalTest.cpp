// A popup that holds the keyboard (a close asked of another window closes it instead, and
// nothing else; the window system moving or hiding the main window closes it), and modal windows (marked for the window system while their owner is disabled,
// activated in their owner's place).
#include "tests/platform/user/UserTestSupport.h"

using namespace korvan;

using namespace usertest;

namespace {

class PopupHold : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    top = CreateTop("Main", Bounds(100, 100, 400, 300), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    field = CreateChild(top, Bounds(10, 10, 100, 50));
    SetFocus(field);
    Pump();
  }
  // A drop-down beside the main window: it never takes the activation.
  HWND ShowPopup(int x) {
    HWND p = CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "LogWnd", "", WS_POPUP, x, 200, 80, 60, top, nullptr,
                            nullptr, nullptr);
    ShowWindow(p, SW_SHOWNOACTIVATE);
    Pump();
    return p;
  }
  HWND top = nullptr, field = nullptr;
};

// Each way of asking the program to close a window while a popup holds the keyboard closes the
// popup (it gets the window system's close, WM_NATIVECLOSE) and nothing else; once the popup is
// hidden the keyboard is no longer held and Alt+F4 closes the main window.
TEST_F(PopupHold, ACloseAskedOfAWindowClosesThePopupInstead) {
  const struct {
    const char* name;
    std::function<void()> ask;
  } asks[] = {
      {"Alt+F4", [&] { S().PressKey(VK_F4, false, false, true); }},
      {"the window system's close of the main window", [&] { InputNativeClose(top); }},
      {"a press on the main window disabled behind a dialog",
       [&] {
         EnableWindow(top, FALSE);
         S().Click(top, {200, 150});
         EnableWindow(top, TRUE);
         SetFocus(field);
       }},
  };
  for (const auto& ask : asks) {
    SCOPED_TRACE(ask.name);
    HWND popup = ShowPopup(50);
    ASSERT_TRUE(HoldKeyboard(popup));
    EXPECT_EQ(GetKeyboardHolder(), popup);
    EXPECT_TRUE(S().Backend().KeyboardHeld());
    Log().Clear();
    ask.ask();
    Pump();
    EXPECT_EQ(Log().Count(WM_NATIVECLOSE, popup), 1);
    EXPECT_EQ(Log().Count(WM_SYSCOMMAND, top) + Log().Count(WM_CLOSE, top) + Log().Count(WM_NATIVECLOSE, top), 0);
    ASSERT_TRUE(IsWindow(top));
    // (The default handling closes the test's popup: it is destroyed.)
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(GetKeyboardHolder(), nullptr);
    EXPECT_FALSE(S().Backend().KeyboardHeld());
  }
  // A popup's own close request is its own; holds nest, and the last one is asked.
  HWND first = ShowPopup(50), second = ShowPopup(150);
  HoldKeyboard(first);
  HoldKeyboard(second);
  Log().Clear();
  InputNativeClose(first);
  S().PressKey(VK_F4, false, false, true);
  Pump();
  EXPECT_EQ(Log().Count(WM_NATIVECLOSE, first), 1);
  EXPECT_EQ(Log().Count(WM_NATIVECLOSE, second), 1);
  EXPECT_FALSE(S().Backend().KeyboardHeld());
  // Nothing open: Alt+F4 is the main window's.
  EXPECT_FALSE(HoldKeyboard(field)) << "not a top-level window";
  S().PressKey(VK_F4, false, false, true);
  EXPECT_FALSE(IsWindow(top));
}

// The window system moving, sizing, minimizing or unmapping the main window closes every popup
// holding the keyboard (each gets WM_NATIVECLOSE); reports that change nothing, and the popup's
// own moves and sizes, close none.
TEST_F(PopupHold, TheWindowSystemMovingOrHidingTheMainWindowClosesThePopups) {
  const RECT home = {100, 100, 500, 400};
  const struct {
    const char* name;
    std::function<void(HWND popup)> report;
    int closes;  // WM_NATIVECLOSE each popup gets
  } reports[] = {
      {"moved", [&](HWND) { InputNativeMoved(top, {140, 120}); }, 1},
      {"sized", [&](HWND) { InputNativeResized(top, {450, 320}); }, 1},
      {"minimized (or unmapped)", [&](HWND) { InputNativeMinimized(top, true); }, 1},
      {"moved where it is", [&](HWND) { InputNativeMoved(top, {home.Left, home.Top}); }, 0},
      {"sized as it is", [&](HWND) { InputNativeResized(top, {home.Width(), home.Height()}); }, 0},
      {"the popup moved and sized", [&](HWND popup) {
         InputNativeMoved(popup, {60, 210});
         InputNativeResized(popup, {90, 70});
       }, 0},
  };
  for (const auto& r : reports) {
    SCOPED_TRACE(r.name);
    HWND first = ShowPopup(50), second = ShowPopup(150);
    HoldKeyboard(first);
    HoldKeyboard(second);
    Log().Clear();
    r.report(second);
    Pump();
    EXPECT_EQ(Log().Count(WM_NATIVECLOSE, first), r.closes);
    EXPECT_EQ(Log().Count(WM_NATIVECLOSE, second), r.closes);
    EXPECT_EQ(S().Backend().KeyboardHeld(), r.closes == 0);
    DestroyWindow(first);
    DestroyWindow(second);
    InputNativeMinimized(top, false);
    SetWindowPos(top, nullptr, home.Left, home.Top, home.Width(), home.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
  }
}

// Every way out of a popup ends its hold: hidden, destroyed, destroyed while its drawing is off
// (out of sight for the program without being hidden: its destruction hides nothing), and its
// native window destroyed by another client.
TEST_F(PopupHold, TheHoldEndsWhenThePopupIsHiddenOrDestroyed) {
  HWND hidden = ShowPopup(50), destroyed = ShowPopup(150), undrawn = ShowPopup(250), gone = ShowPopup(350);
  for (HWND p : {hidden, destroyed, undrawn, gone}) HoldKeyboard(p);
  InputNativeDestroyed(gone);
  EXPECT_EQ(GetKeyboardHolder(), undrawn);
  SendMessage(undrawn, WM_SETREDRAW, FALSE, 0);
  DestroyWindow(undrawn);
  EXPECT_EQ(GetKeyboardHolder(), destroyed);
  DestroyWindow(destroyed);
  EXPECT_EQ(GetKeyboardHolder(), hidden);
  EXPECT_TRUE(S().Backend().KeyboardHeld());
  ShowWindow(hidden, SW_HIDE);
  EXPECT_EQ(GetKeyboardHolder(), nullptr);
  EXPECT_FALSE(S().Backend().KeyboardHeld());
  EXPECT_FALSE(HoldKeyboard(hidden)) << "not shown";
  DestroyWindow(hidden);
  Pump();
  EXPECT_FALSE(IsWindow(gone)) << "its close as a gone window";
}

// A dialog shown while its owner is disabled (ShowModal's order) is modal for the window system,
// and stops being so when its owner is enabled again or another dialog disables it. When the
// window system gives the activation to the disabled owner (a window manager's activation of
// it, or a click on it where no window manager runs), the modal dialog takes it.
TEST_F(PopupHold, AModalDialogIsMarkedAndActivatedInItsOwnersPlace) {
  auto dialogOf = [](HWND owner, int x) {
    return CreateWindowEx(0, "LogWnd", "Dialog", WS_POPUP | WS_CAPTION, x, 150, 200, 120, owner, nullptr, nullptr,
                          nullptr);
  };
  HWND dialog = dialogOf(top, 150);
  EnableWindow(top, FALSE);
  ShowWindow(dialog, SW_SHOW);
  Pump();
  EXPECT_EQ(S().Backend().NativeOwner(dialog), top);
  EXPECT_TRUE(S().Backend().NativeModal(dialog));
  EXPECT_FALSE(S().Backend().NativeModal(top));
  // A window of the owner's that is hidden (a tool window closed before, say) stands in front of
  // the dialog: it is not the dialog, and never takes the owner's place.
  HWND hidden = dialogOf(top, 300);
  SetWindowPos(hidden, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_EQ(GetTopWindow(nullptr), hidden);
  const struct {
    const char* name;
    std::function<void()> activate;
  } ways[] = {
      {"another program had it, then the window system activates the owner",
       [&] {
         InputNativeActivate(nullptr);
         InputNativeActivate(top);
       }},
      {"another program had it, then a press on the owner",
       [&] {
         InputNativeActivate(nullptr);
         S().Click(top, {20, 250});
       }},
      // (The program heard nothing of another program: the window system is told again.)
      {"the window system gives the owner the activation", [&] { InputNativeActivate(top); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    S().Backend().StackNativeWindowInFront(top);
    way.activate();
    Pump();
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(S().Backend().NativeStacking().front(), dialog);
  }
  // A dialog of the dialog (the dialog disabled behind it, as nested modal loops leave it): only
  // the dialog in front is modal, and it takes the owner's activation; so it does where the
  // window behind it is not disabled (a form shown from the dialog, say).
  for (const bool behindDisabled : {true, false}) {
    SCOPED_TRACE(behindDisabled ? "the dialog behind disabled" : "the window behind enabled");
    HWND inner = dialogOf(top, 250);
    if (behindDisabled) EnableWindow(dialog, FALSE);
    ShowWindow(inner, SW_SHOW);
    Pump();
    EXPECT_EQ(S().Backend().NativeModal(dialog), !behindDisabled);
    EXPECT_TRUE(S().Backend().NativeModal(inner));
    InputNativeActivate(nullptr);
    InputNativeActivate(top);
    EXPECT_EQ(GetActiveWindow(), inner);
    DestroyWindow(inner);
    EnableWindow(dialog, TRUE);
  }
  EXPECT_TRUE(S().Backend().NativeModal(dialog));
  DestroyWindow(hidden);
  EnableWindow(top, TRUE);
  EXPECT_FALSE(S().Backend().NativeModal(dialog));
  // Shown again while its owner is disabled, it is modal again.
  ShowWindow(dialog, SW_HIDE);
  EnableWindow(top, FALSE);
  ShowWindow(dialog, SW_SHOW);
  EXPECT_TRUE(S().Backend().NativeModal(dialog));
  EnableWindow(top, TRUE);
  DestroyWindow(dialog);
}

}  // namespace
