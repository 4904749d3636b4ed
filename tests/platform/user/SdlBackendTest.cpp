// The SDL2 backend without a display (SDL's dummy video driver): windows are created, shown,
// painted and presented, and waiting with a timeout returns; input events as SDL reports them
// become the right messages.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <memory>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "backend/Sdl.h"
#include "rtl/Finally.h"
#include "tests/support/HeadlessFixture.h"
#include "user/Windows.h"

using namespace korvan;

namespace {

LRESULT PaintBlue(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &ps.rcPaint, br);
    DeleteObject(br);
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

TEST(SdlBackend, ShowsPaintsPresentsAndWaitsWithoutADisplay) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  TSdlBackend backend;
  SetBackend(&backend);
  ASSERT_FALSE(backend.Monitors().empty());
  WNDCLASS wc;
  wc.lpfnWndProc = PaintBlue;
  wc.lpszClassName = "SdlBackendTestWnd";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "SdlBackendTestWnd", "SDL", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 120,
                          nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  HWND popup = CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_TOPMOST, "SdlBackendTestWnd", "", WS_POPUP, 30, 30, 50, 50,
                              w, nullptr, nullptr, nullptr);
  ShowWindow(popup, SW_SHOWNA);
  EXPECT_EQ(GetActiveWindow(), w);
  MSG m;
  int guard = 0;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && guard++ < 1000) DispatchMessage(&m);
  RECT u;
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE)) << "painted and presented";
  backend.WaitForEvents(5);
  SetCursor(LoadCursor(nullptr, IDC_HAND));
  MoveWindow(w, 40, 40, 300, 150, TRUE);
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && guard++ < 2000) DispatchMessage(&m);
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(popup)) << "the owned popup went with its owner";
  SetBackend(nullptr);
}

// The backend is a guest in the program's SDL: the subsystems the program started stay
// started when the backend goes (only those the backend started quit), and the hints the
// program set stay its own while the backend runs and after it (those the backend set go with
// it), showing a window included.
TEST(SdlBackend, LeavesTheProgramsSubsystemsAndHintsAsTheProgramSetThem) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "SdlGuestTestWnd";
    return RegisterClass(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  const struct {
    const char* name;
    Uint32 programs;
  } cases[] = {{"the program runs nothing of SDL", 0},
               {"the program runs a timer", SDL_INIT_TIMER},
               {"the program runs a timer and video of its own", SDL_INIT_TIMER | SDL_INIT_VIDEO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(SDL_WasInit(0), 0u) << "SDL runs before the case";
    ASSERT_EQ(SDL_InitSubSystem(c.programs), 0) << SDL_GetError();
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "0");
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
    Finally programEnds{[&] {
      SDL_ResetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH);
      SDL_ResetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN);
      SDL_QuitSubSystem(c.programs);
    }};
    ASSERT_EQ(SDL_GetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE), nullptr);
    {
      TSdlBackend backend;
      SetBackend(&backend);
      Finally unset{[] { SetBackend(nullptr); }};
      EXPECT_STREQ(SDL_GetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE), "0") << "a hint the backend needs, unset before";
      HWND w = CreateWindowEx(0, "SdlGuestTestWnd", "Guest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 120, nullptr,
                              nullptr, nullptr, nullptr);
      ASSERT_TRUE(w);
      DestroyWindow(w);
      EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH), "0") << "while the backend runs";
      EXPECT_STREQ(SDL_GetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN), "1") << "after a window was shown";
    }
    // (Video brings the events with it.)
    const Uint32 running = c.programs & SDL_INIT_VIDEO ? c.programs | SDL_INIT_EVENTS : c.programs;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), running) << "what runs after the backend went";
    if (c.programs & SDL_INIT_TIMER) {
      const SDL_TimerID timer = SDL_AddTimer(1000, [](Uint32, void*) -> Uint32 { return 0; }, nullptr);
      EXPECT_NE(timer, 0) << "the program's timer takes timers: " << SDL_GetError();
      SDL_RemoveTimer(timer);
    }
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH), "0") << "after the backend";
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN), "1") << "after the backend";
    EXPECT_EQ(SDL_GetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE), nullptr) << "the backend's hint went with it";
  }
}

// SDL events pushed into the queue the backend reads, as SDL reports them for one window.
class SdlInput : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend_ = std::make_unique<TSdlBackend>();
    SetBackend(backend_.get());
    static const bool registered = [] {
      WNDCLASS wc;
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = "SdlInputTestWnd";
      return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
  }
  void TearDown() override {
    SetBackend(nullptr);
    backend_.reset();
  }
  HWND Top(const char* title, RECT r, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    HWND w = CreateWindowEx(0, "SdlInputTestWnd", title, style, r.Left, r.Top, r.Width(), r.Height(), nullptr,
                            nullptr, nullptr, nullptr);
    Pump();
    return w;
  }
  // The SDL window that shows a window (found by its title).
  static Uint32 IdOf(HWND w) {
    char title[256];
    GetWindowText(w, title, sizeof title);
    for (Uint32 id = 1; id < 1000; ++id)
      if (SDL_Window* s = SDL_GetWindowFromID(id))
        if (std::strcmp(SDL_GetWindowTitle(s), title) == 0) return id;
    return 0;
  }
  // A pointer event at a point of a window, as SDL reports it.
  static SDL_Event At(Uint32 type, Uint32 id, POINT at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION)
      e.motion.windowID = id, e.motion.x = at.X, e.motion.y = at.Y;
    else if (type == SDL_MOUSEWHEEL)
      e.wheel.windowID = id, e.wheel.mouseX = at.X, e.wheel.mouseY = at.Y;
    else
      e.button.windowID = id, e.button.x = at.X, e.button.y = at.Y;
    return e;
  }
  // A motion, with the movement since SDL's last report in the window.
  static void Motion(Uint32 id, POINT at, POINT rel) {
    SDL_Event e = At(SDL_MOUSEMOTION, id, at);
    e.motion.xrel = rel.X, e.motion.yrel = rel.Y;
    SDL_PushEvent(&e);
  }
  // Where the display has the pointer (SDL's global pointer state), with nothing reported.
  // The dummy driver keeps one place for the pointer and answers it as the global one.
  static void DisplayPointer(Uint32 id, POINT screen) {
    SDL_WarpMouseInWindow(SDL_GetWindowFromID(id), screen.X, screen.Y);
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
  }
  static void Button(Uint32 id, POINT at, bool down) {
    SDL_Event e = At(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, id, at);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  // The wheel turned (y: up positive) or tilted (x: right positive).
  static void Wheel(Uint32 id, POINT at, int x, int y, bool flipped = false) {
    SDL_Event e = At(SDL_MOUSEWHEEL, id, at);
    e.wheel.x = x, e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
  }
  static void DoubleClick(Uint32 id, POINT at) {
    for (int i = 0; i < 2; ++i) {
      Button(id, at, true);
      Button(id, at, false);
    }
  }
  // Takes in what SDL has and dispatches every message that follows.
  static void Pump() {
    MSG m;
    for (int guard = 0; guard < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) DispatchMessage(&m);
  }

 private:
  std::unique_ptr<TSdlBackend> backend_;
};

// A double click on the caption maximizes; the window then lies elsewhere under a pointer that
// stood still. The pointer coming to the same point of the window's new place is no motion for
// SDL (nothing changed in the window's coordinates), and the presses come with those
// coordinates: the next double click lands there all the same and restores.
TEST_F(SdlInput, APressAfterTheWindowMovedIsWhereThePointerIs) {
  const RECT normal = Bounds(100, 140, 400, 300);
  HWND w = Top("Moved under the pointer", normal);
  const Uint32 id = IdOf(w);
  ASSERT_NE(id, 0u);
  // In the window's coordinates.
  const POINT onCaption{150, testing_support::CaptionButtonPoint(w, HTCLOSE).Y - normal.Top};
  const POINT screen{normal.Left + onCaption.X, normal.Top + onCaption.Y};
  DisplayPointer(id, screen);
  Motion(id, onCaption, {2, 0});
  DoubleClick(id, onCaption);
  Pump();
  ASSERT_TRUE(IsZoomed(w));
  RECT r;
  GetWindowRect(w, &r);
  const POINT moved{r.Left + onCaption.X, r.Top + onCaption.Y};
  ASSERT_NE(moved, screen);
  // Only a press tells: the pointer stays where the program knew it until then.
  DisplayPointer(id, moved);
  Pump();
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p, screen);
  DoubleClick(id, onCaption);
  Pump();
  EXPECT_FALSE(IsZoomed(w)) << "restored by a double click on the same point of the maximized caption";
  GetWindowRect(w, &r);
  EXPECT_EQ(r, normal);
  GetCursorPos(&p);
  EXPECT_EQ(p, moved);
  DestroyWindow(w);
}

// Wheel and scroll messages each window of the wheel test received.
struct TWheelLogged {
  HWND wnd;
  UINT msg;
  WPARAM wParam;
};
std::vector<TWheelLogged> wheelLog;

LRESULT LogWheel(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL || msg == WM_HSCROLL) wheelLog.push_back({w, msg, wp});
  return DefWindowProc(w, msg, wp, lp);
}

// SDL's wheel events, the vertical wheel and the horizontal one (X buttons 6 and 7 come so),
// act on the window under the pointer, not on the focus: the horizontal wheel scrolls that
// window's horizontal scroll bar, three steps a notch, right for a positive tilt (a flipped
// report turns the other way).
TEST_F(SdlInput, TheWheelActsUnderThePointer) {
  WNDCLASS wc;
  wc.lpfnWndProc = LogWheel;
  wc.lpszClassName = "SdlWheelTestWnd";
  RegisterClass(&wc);
  HWND top = Top("Wheel", Bounds(100, 140, 400, 300));
  auto child = [&](RECT r, DWORD style) {
    return CreateWindowEx(0, "SdlWheelTestWnd", "", WS_CHILD | WS_VISIBLE | style, r.Left, r.Top, r.Width(),
                          r.Height(), top, nullptr, nullptr, nullptr);
  };
  HWND list = child(Bounds(10, 10, 150, 100), WS_HSCROLL);
  SetScrollRange(list, SB_HORZ, 0, 100, FALSE);
  HWND other = child(Bounds(200, 10, 150, 100), 0);
  SetFocus(other);
  Pump();
  const Uint32 id = IdOf(top);
  ASSERT_NE(id, 0u);
  POINT inList{20, 20};
  ClientToScreen(list, &inList);
  const POINT at{inList.X - 100, inList.Y - 140};  // in the top-level window
  Motion(id, at, {4, 4});
  Pump();
  const std::vector<UINT> sideways = {WM_MOUSEHWHEEL, WM_HSCROLL, WM_HSCROLL, WM_HSCROLL, WM_HSCROLL};
  struct {
    const char* what;
    int x, y;
    bool flipped;
    std::vector<UINT> messages;
    WPARAM code;
  } cases[] = {
      {"wheel down", 0, -1, false, {WM_MOUSEWHEEL}, 0},
      {"tilt right", 1, 0, false, sideways, SB_LINERIGHT},
      {"tilt left", -1, 0, false, sideways, SB_LINELEFT},
      {"tilt right, flipped", 1, 0, true, sideways, SB_LINELEFT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wheelLog.clear();
    Wheel(id, at, c.x, c.y, c.flipped);
    Pump();
    std::vector<UINT> got;
    for (const TWheelLogged& e : wheelLog) {
      EXPECT_EQ(e.wnd, list);
      got.push_back(e.msg);
      if (e.msg == WM_HSCROLL) { EXPECT_EQ(e.wParam, &e == &wheelLog.back() ? WPARAM(SB_ENDSCROLL) : c.code); }
    }
    EXPECT_EQ(got, c.messages);
  }
  DestroyWindow(top);
}

}  // namespace
