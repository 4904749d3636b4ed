// The SDL2 backend without a display (SDL's dummy video driver): windows are created, shown,
// painted and presented, and waiting with a timeout returns; input events as SDL reports them
// become the right messages.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "backend/Sdl.h"
#include "tests/support/HeadlessFixture.h"
#include "user/Windows.h"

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
  // A motion to a point of a window, with the movement since SDL's last report there.
  static void Motion(Uint32 id, POINT at, POINT rel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = at.X;
    e.motion.y = at.Y;
    e.motion.xrel = rel.X;
    e.motion.yrel = rel.Y;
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
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = at.X;
    e.button.y = at.Y;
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

}  // namespace
