// Timers by the test clock, thread-local hooks, subclassing and nested modal loops.
#include "tests/platform/user/UserTestSupport.h"

using namespace korvan;

using namespace usertest;

namespace {

// Each test starts with `w`, a visible top-level window at (100, 100) sized 300 by 200, and an
// empty message log. The tests drive time, input and idle moments through S() and read the outcome
// back from Log(), so the window has to be one whose procedure logs.
class TimersHooks : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    Log().Clear();
    w = CreateTop("Main", Bounds(100, 100, 300, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    // Creating and pumping the window logs messages of its own; dropping them lets the tests
    // compare exact counts.
    Log().Clear();
  }
  // Picks the WM_TIMER entries of `w` out of the log and returns their wParam, the timer's
  // identifier, in order of arrival. Clearing the log therefore also resets what this returns.
  std::vector<WPARAM> Timers() {
    std::vector<WPARAM> v;
    for (auto& e : Log().entries)
      if (e.msg == WM_TIMER && e.wnd == w) v.push_back(e.wParam);
    return v;
  }
  HWND w = nullptr;
};

TEST_F(TimersHooks, TimersFireByTheClockAndRestartWhenSetAgain) {
  SetTimer(w, 1, 100, nullptr);
  SetTimer(w, 2, 250, nullptr);
  S().Advance(99);
  EXPECT_TRUE(Timers().empty());
  S().Advance(1);
  EXPECT_EQ(Timers(), (std::vector<WPARAM>{1}));
  S().Advance(150);
  // 250 ms have passed: timer 1 came at 100 and 200, timer 2 at 250.
  EXPECT_EQ(Timers(), (std::vector<WPARAM>{1, 1, 2}));
  // Setting an existing timer again starts its period from now.
  S().Advance(60);
  // This is 310 ms in. Timer 1 came at 300 and would be due again at 400; setting it again moves
  // that to 410, so 409 is still quiet. Timer 2 is not due before 500 and cannot disturb the
  // check.
  SetTimer(w, 1, 100, nullptr);
  Log().Clear();
  S().Advance(99);
  EXPECT_TRUE(Timers().empty());
  S().Advance(1);
  EXPECT_EQ(Timers(), (std::vector<WPARAM>{1}));
  // A killed timer stays quiet; killing it twice fails.
  EXPECT_TRUE(KillTimer(w, 1));
  EXPECT_FALSE(KillTimer(w, 1));
  Log().Clear();
  S().Advance(1000);
  // Timer 2 was never killed, so its identifier is the one that may still turn up.
  for (WPARAM id : Timers()) EXPECT_EQ(id, 2u);
}

TEST_F(TimersHooks, ALateTimerFiresOnceNotOncePerMissedPeriod) {
  SetTimer(w, 5, 100, nullptr);
  // Only the clock moves here and no message is taken until Pump. Ten periods of 100 ms have
  // passed by then, yet one message is expected.
  S().Clock().Advance(1000);
  Pump();
  EXPECT_EQ(Timers().size(), 1u);
}

TEST_F(TimersHooks, TooShortIntervalsAreRaisedToTheMinimum) {
  SetTimer(w, 3, 1, nullptr);
  // The timer asked for 1 ms, but it has to stay quiet until the minimum is reached.
  S().Advance(USER_TIMER_MINIMUM - 1);
  EXPECT_TRUE(Timers().empty());
  S().Advance(1);
  EXPECT_EQ(Timers().size(), 1u);
}

int threadTimerCalls = 0;
// The timers that use this procedure belong to no window, so it must be called with a null handle.
// It counts its calls in a global, which the test resets first.
void OnThreadTimer(HWND wnd, UINT msg, UINT_PTR, DWORD) {
  EXPECT_EQ(wnd, nullptr);
  EXPECT_EQ(msg, UINT(WM_TIMER));
  ++threadTimerCalls;
}

TEST_F(TimersHooks, ThreadTimersCallTheirProcedureThroughDispatch) {
  threadTimerCalls = 0;
  // With no window the identifier passed in does not name the timer; the returned one does, and
  // KillTimer needs it.
  UINT_PTR id = SetTimer(nullptr, 0, 40, OnThreadTimer);
  UINT_PTR id2 = SetTimer(nullptr, 0, 40, OnThreadTimer);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, id2) << "each thread timer gets its own identifier";
  KillTimer(nullptr, id2);
  S().Advance(120);
  // 120 ms hold three periods of 40. The second timer was killed before the clock moved, so it
  // adds nothing to the count.
  EXPECT_EQ(threadTimerCalls, 3);
  KillTimer(nullptr, id);
  // A window timer dies with its window.
  SetTimer(w, 9, 10, nullptr);
  DestroyWindow(w);
  S().Advance(100);
}

TEST_F(TimersHooks, TheWaitForTheNextTimerBlocksInsteadOfSpinning) {
  SetTimer(w, 1, 300, nullptr);
  // Waits and clock are taken as differences, so whatever the fixture's setup used up does not
  // count.
  int waitsBefore = S().Backend().Waits();
  uint64_t start = S().Clock().TickCount();
  MSG m;
  // GetMessage waits (the headless backend moves the clock by the wait's timeout).
  while (GetMessage(&m, nullptr, 0, 0)) {
    // Leaving at the first timer message, before dispatching it, ends the measurement at the
    // moment the timer came due.
    if (m.message == WM_TIMER) break;
    DispatchMessage(&m);
  }
  EXPECT_EQ(S().Clock().TickCount() - start, 300u);
  EXPECT_EQ(S().Backend().Waits() - waitsBefore, 1) << "one wait, exactly as long as needed";
}

// ---- hooks ----------------------------------------------------------------------------------

std::vector<std::string> hookLog;
HHOOK hookA = nullptr, hookB = nullptr;

// lp points to the very message the caller of GetMessage is about to receive, so changing it in
// place changes what gets dispatched. The PM_REMOVE test limits the rewrite to messages really
// taken from the queue, not ones merely peeked at.
LRESULT CALLBACK_GetMessageA(int code, WPARAM wp, LPARAM lp) {
  MSG* m = reinterpret_cast<MSG*>(lp);
  if (code == HC_ACTION && wp == PM_REMOVE && m->message == WM_SYSKEYDOWN && m->wParam == 'X') {
    hookLog.push_back("A rewrites");
    m->message = WM_NULL;
  }
  return CallNextHookEx(hookA, code, wp, lp);
}

// WM_NULL is logged too so that a wrong order would show: if A ran first, B would see 0 instead of
// 260 for Alt+X.
LRESULT CALLBACK_GetMessageB(int code, WPARAM wp, LPARAM lp) {
  MSG* m = reinterpret_cast<MSG*>(lp);
  if (m->message == WM_SYSKEYDOWN || m->message == WM_NULL) hookLog.push_back("B sees " + std::to_string(m->message));
  return CallNextHookEx(hookB, code, wp, lp);
}

TEST_F(TimersHooks, GetMessageHooksRunNewestFirstAndMayRewriteTheMessage) {
  hookLog.clear();
  // A goes in before B, which makes B the newest and the first to be called.
  hookA = SetWindowsHookEx(WH_GETMESSAGE, CALLBACK_GetMessageA, nullptr, GetCurrentThreadId());
  hookB = SetWindowsHookEx(WH_GETMESSAGE, CALLBACK_GetMessageB, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(hookA && hookB);
  SetFocus(w);
  Log().Clear();
  S().PressKey('X', false, false, true);
  EXPECT_EQ(Log().Count(WM_SYSKEYDOWN, w), 1) << "the Alt key itself passes";
  EXPECT_EQ(Log().Count(WM_SYSCHAR, w), 0) << "Alt+X was turned into WM_NULL";
  // At least three entries: B for the Alt key, B for X, then A's rewrite.
  ASSERT_GE(hookLog.size(), 3u);
  // B (newest) sees the key first, then A rewrites it.
  EXPECT_EQ(hookLog[hookLog.size() - 2], "B sees 260");
  EXPECT_EQ(hookLog.back(), "A rewrites");
  EXPECT_TRUE(UnhookWindowsHookEx(hookA));
  EXPECT_TRUE(UnhookWindowsHookEx(hookB));
  // The handle was already removed by the line above, so a second removal must report failure.
  EXPECT_FALSE(UnhookWindowsHookEx(hookB));
  Log().Clear();
  S().PressKey('X', false, false, true);
  // The same key without hooks does produce WM_SYSCHAR, which shows that its absence before was
  // A's doing.
  EXPECT_EQ(Log().Count(WM_SYSCHAR, w), 1);
}

std::vector<UINT> callWndProcSeen;
HHOOK callHook = nullptr;
// Only messages from WM_USER up are recorded, which keeps the system's own sent messages out of
// the exact comparison.
LRESULT CALLBACK_CallWndProc(int code, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<CWPSTRUCT*>(lp);
  if (code == HC_ACTION && c->message >= WM_USER) callWndProcSeen.push_back(c->message);
  return CallNextHookEx(callHook, code, wp, lp);
}

TEST_F(TimersHooks, CallWndProcHooksSeeSentMessagesButNotPostedOnes) {
  callWndProcSeen.clear();
  callHook = SetWindowsHookEx(WH_CALLWNDPROC, CALLBACK_CallWndProc, nullptr, 0);
  SendMessage(w, WM_USER + 1, 0, 0);
  PostMessage(w, WM_USER + 2, 0, 0);
  SendNotifyMessage(w, WM_USER + 3, 0, 0);
  Pump();
  UnhookWindowsHookEx(callHook);
  // SendNotifyMessage to a window of the same thread calls the procedure directly, like
  // SendMessage, so the hook sees 1 and 3. Message 2 goes through the queue, reaches the window
  // and is missing here.
  EXPECT_EQ(callWndProcSeen, (std::vector<UINT>{WM_USER + 1, WM_USER + 3}));
  EXPECT_EQ(Log().Count(WM_USER + 2, w), 1);
}

HHOOK mouseHook = nullptr;
// wp is the mouse message and pt is in screen coordinates. Returning nonzero without calling the
// next hook keeps the message from the window.
LRESULT CALLBACK_Mouse(int code, WPARAM wp, LPARAM lp) {
  auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(lp);
  if (code == HC_ACTION && wp == WM_LBUTTONDOWN && mh->pt.X < 200) return 1;  // discard
  return CallNextHookEx(mouseHook, code, wp, lp);
}

TEST_F(TimersHooks, MouseHooksMayDiscardAClick) {
  mouseHook = SetWindowsHookEx(WH_MOUSE, CALLBACK_Mouse, nullptr, 0);
  S().Click(w, {10, 10});    // screen x below 200: discarded
  S().Click(w, {150, 10});   // screen x 250 or more: passes
  UnhookWindowsHookEx(mouseHook);
  EXPECT_EQ(Log().Count(WM_LBUTTONDOWN, w), 1);
  // The hook discards only the press, so the releases of both clicks still arrive.
  EXPECT_EQ(Log().Count(WM_LBUTTONUP, w), 2);
  EXPECT_FALSE(GetKeyState(VK_LBUTTON) & 0x8000) << "the button state follows even discarded clicks";
}

HHOOK selfRemoving = nullptr;
int selfRemovingCalls = 0;
// The handle is already unhooked when it is passed on, so the call to the next hook has to cope
// with a hook removed in mid-call.
LRESULT CALLBACK_SelfRemoving(int code, WPARAM wp, LPARAM lp) {
  ++selfRemovingCalls;
  UnhookWindowsHookEx(selfRemoving);
  return CallNextHookEx(selfRemoving, code, wp, lp);
}

TEST_F(TimersHooks, AHookMayRemoveItselfWhileRunning) {
  selfRemovingCalls = 0;
  selfRemoving = SetWindowsHookEx(WH_CALLWNDPROC, CALLBACK_SelfRemoving, nullptr, 0);
  SendMessage(w, WM_USER, 0, 0);
  SendMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(selfRemovingCalls, 1);
}

// The chain goes on from the hook running, whatever handle its procedure passes on and whatever
// it unhooked: the older hook still hears the call unless it was unhooked itself.
struct TChainCase {
  const char* name;
  bool passNull;         // the newer procedure passes no handle on
  bool unhookSelf;       // the newer one unhooks itself before passing on
  bool unhookOlder;      // the newer one unhooks the older one before passing on
  int olderCallsFirst;   // what the older one hears of the first message
  // A running total, since the counter is not reset between the messages: 2 means one call for
  // each.
  int olderCallsSecond;  // and of the second
};
HHOOK chainNewer = nullptr, chainOlder = nullptr;
const TChainCase* chainCase = nullptr;
int olderCalls = 0;
LRESULT CALLBACK_ChainOlder(int code, WPARAM wp, LPARAM lp) {
  if (reinterpret_cast<CWPSTRUCT*>(lp)->message == WM_USER + 7) ++olderCalls;
  return CallNextHookEx(chainOlder, code, wp, lp);
}
// Acts on the test's own message only, so any other sent message passes along without unhooking
// anything early.
LRESULT CALLBACK_ChainNewer(int code, WPARAM wp, LPARAM lp) {
  if (reinterpret_cast<CWPSTRUCT*>(lp)->message == WM_USER + 7) {
    if (chainCase->unhookSelf) UnhookWindowsHookEx(chainNewer);
    if (chainCase->unhookOlder) UnhookWindowsHookEx(chainOlder);
  }
  return CallNextHookEx(chainCase->passNull ? nullptr : chainNewer, code, wp, lp);
}

TEST_F(TimersHooks, TheNextHookIsCalledFromTheHookRunning) {
  const TChainCase cases[] = {
      {"its own handle", false, false, false, 1, 2},
      {"no handle", true, false, false, 1, 2},
      {"unhooked itself, its own handle", false, true, false, 1, 2},
      {"unhooked itself, no handle", true, true, false, 1, 2},
      {"unhooked the older one", false, false, true, 0, 0},
  };
  for (const TChainCase& c : cases) {
    chainCase = &c;
    olderCalls = 0;
    // The older hook must be installed first, because the newest runs first and decides what
    // happens to the other.
    chainOlder = SetWindowsHookEx(WH_CALLWNDPROC, CALLBACK_ChainOlder, nullptr, 0);
    chainNewer = SetWindowsHookEx(WH_CALLWNDPROC, CALLBACK_ChainNewer, nullptr, 0);
    SendMessage(w, WM_USER + 7, 0, 0);
    // When the newer hook removes the older one during this first message, the older one must not
    // hear even that message, hence 0.
    EXPECT_EQ(olderCalls, c.olderCallsFirst) << c.name;
    SendMessage(w, WM_USER + 7, 0, 0);
    EXPECT_EQ(olderCalls, c.olderCallsSecond) << c.name;
    // Removing succeeds only for a hook still installed, so the result must be the opposite of the
    // case's flag. It also clears the chain for the next case.
    EXPECT_EQ(UnhookWindowsHookEx(chainNewer), !c.unhookSelf) << c.name;
    EXPECT_EQ(UnhookWindowsHookEx(chainOlder), !c.unhookOlder) << c.name;
    EXPECT_FALSE(wm::HasHooks(WH_CALLWNDPROC)) << c.name;
  }
}

// ---- subclassing ---------------------------------------------------------------------------

WNDPROC previous = nullptr;
std::vector<std::string> subclassLog;
// Adds 100 to what the old procedure returned, so the result shows that both ran. Every other
// message goes through unchanged.
LRESULT SubclassProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 5) {
    subclassLog.push_back("subclass");
    LRESULT r = CallWindowProc(previous, h, m, wp, lp);
    return r + 100;
  }
  return CallWindowProc(previous, h, m, wp, lp);
}

TEST_F(TimersHooks, SubclassingReplacesTheProcedureAndCanChainToTheOldOne) {
  // This handler is called from inside the window's original procedure, so it stands for the old
  // behaviour: 1 alone, 101 through the subclass.
  SetHandler(w, [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
    if (m != WM_USER + 5) return false;
    subclassLog.push_back("original");
    r = 1;
    return true;
  });
  subclassLog.clear();
  // The call returns the procedure it replaced, and SubclassProc needs that value to pass messages
  // on.
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(GetWindowLongPtr(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(SubclassProc));
  EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 101);
  EXPECT_EQ(subclassLog, (std::vector<std::string>{"subclass", "original"}));
  SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 1);
}

// ---- modal loops ---------------------------------------------------------------------------

// A modal loop as the library runs them: until the window is told to stop or WM_QUIT
// arrives (which it posts again for the loop outside).
int RunModalLoop(HWND stopOn, UINT stopMsg) {
  MSG m;
  for (;;) {
    BOOL r = GetMessage(&m, nullptr, 0, 0);
    // GetMessage returns 0 for WM_QUIT and has then taken it off the queue. Without posting it
    // again, with the same exit code, the outer loop would never end.
    if (r == 0) {
      PostQuitMessage(int(m.wParam));
      return -1;
    }
    // The stop message is swallowed, not dispatched, so the window procedure never sees it. It has
    // to be posted: GetMessage does not return sent messages.
    if (m.hwnd == stopOn && m.message == stopMsg) return 1;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

TEST_F(TimersHooks, NestedModalLoopsEndInnerFirstAndQuitReachesTheOuterLoop) {
  std::vector<std::string> trace;
  SetHandler(w, [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == WM_USER + 1) {
      trace.push_back("inner begins");
      // Runs inside the outer loop's DispatchMessage, so the outer loop stands still until this
      // one returns.
      int r = RunModalLoop(h, WM_USER + 9);
      trace.push_back(r == -1 ? "inner quit" : "inner stopped");
    }
    if (m == WM_USER + 2) trace.push_back("outer work");
    return false;
  });
  PostMessage(w, WM_USER + 1, 0, 0);
  // While the inner loop waits: some work, then the quit.
  S().Backend().OnIdle([&] { PostMessage(w, WM_USER + 2, 0, 0); });
  S().Backend().OnIdle([] { PostQuitMessage(7); });
  MSG m;
  int exitCode = -1;
  while (true) {
    BOOL r = GetMessage(&m, nullptr, 0, 0);
    if (r == 0) {
      exitCode = int(m.wParam);
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // The inner loop dispatches the work posted for the window, then gets the quit, posts it again
  // and returns -1. The outer loop receives it with the same code, 7.
  EXPECT_EQ(trace, (std::vector<std::string>{"inner begins", "outer work", "inner quit"}));
  EXPECT_EQ(exitCode, 7);
}

TEST_F(TimersHooks, AModalLoopEndsOnAClickDeliveredWhileItWaits) {
  SetHandler(w, [](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == WM_LBUTTONDOWN) PostMessage(h, WM_USER + 9, 0, 0);
    return false;
  });
  // Queued before the loop starts, because RunModalLoop does not return until the click has made
  // the handler post the stop message.
  S().Backend().OnIdle([&] {
    POINT p = S().ScreenPoint(w, {20, 20});
    InputMouseMove(p);
    InputMouseButton(kMouseLeft, true, p);
    InputMouseButton(kMouseLeft, false, p);
  });
  EXPECT_EQ(RunModalLoop(w, WM_USER + 9), 1);
}

TEST_F(TimersHooks, DragDetectTellsADragFromAClick) {
  POINT start = S().ScreenPoint(w, {50, 50});
  struct TCase {
    const char* name;
    POINT moveTo;
    bool release;
    BOOL expected;
  } cases[] = {
      {"moved past the threshold", {start.X + GetSystemMetrics(SM_CXDRAG) + 1, start.Y}, false, TRUE},
      {"moved within the threshold then released", {start.X + GetSystemMetrics(SM_CXDRAG), start.Y}, true, FALSE},
  };
  // The threshold itself still counts as a click: if SM_CXDRAG were 4, a move of 5 would be a drag
  // and one of 4 followed by a release would not.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputMouseMove(start);
    InputMouseButton(kMouseLeft, true, start);
    // DragDetect waits for input itself, so the move has to be queued up to happen during that
    // wait.
    S().Backend().OnIdle([&] {
      InputMouseMove(c.moveTo);
      if (c.release) InputMouseButton(kMouseLeft, false, c.moveTo);
    });
    EXPECT_EQ(DragDetect(w, start), c.expected);
    EXPECT_EQ(GetCapture(), nullptr);
    // In the first case the button is still down; letting it go and pumping gives the next case a
    // fresh start.
    InputMouseButton(kMouseLeft, false, c.moveTo);
    Pump();
  }
}

}  // namespace
