// The self-drawn caption: which buttons a style asks for and where they are, and what they
// do: maximize to the work area and restore to the bounds from before (also by a double
// click on the caption), minimize through the window system and back from it.
#include "tests/platform/user/UserTestSupport.h"

using namespace usertest;

namespace {

class CaptionButtons : public testing_support::THeadlessFixture {
 protected:
  static int CaptionMiddle(HWND w) { return testing_support::CaptionButtonPoint(w, HTCLOSE).Y; }
  static POINT Button(HWND w, LRESULT code) { return testing_support::CaptionButtonPoint(w, code); }
  void ClickAt(POINT p) { S().ClickAt(p); }
  void DoubleClickAt(POINT p) {
    ClickAt(p);
    S().Clock().Advance(50);
    ClickAt(p);
  }
  static RECT Rect(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
  }
  // The pixels around the middle of a caption button (what its glyph shows).
  static std::vector<uint32_t> Glyph(HWND w, LRESULT code) {
    const POINT b = Button(w, code);
    const RECT wr = Rect(w);
    const int x = b.X - wr.Left, y = b.Y - wr.Top;
    return testing_support::PixelsIn(w, RECT{x - 5, y - 4, x + 6, y + 5}, false);
  }
  static std::vector<WPARAM> SizeKinds(HWND w) {
    std::vector<WPARAM> kinds;
    for (auto& e : Log().entries)
      if (e.wnd == w && e.msg == WM_SIZE) kinds.push_back(e.wParam);
    return kinds;
  }
};

TEST_F(CaptionButtons, TheStyleDecidesWhichButtonsTheCaptionShows) {
  struct TCase {
    const char* what;
    DWORD style, exStyle;
    std::vector<LRESULT> fromTheRight;
  } cases[] = {
      {"sizeable window", WS_OVERLAPPEDWINDOW, 0,
       {HTTOPRIGHT, HTCAPTION, HTCLOSE, HTCAPTION, HTMAXBUTTON, HTMINBUTTON, HTCAPTION, HTTOPLEFT}},
      // Only a minimize box: the maximize button is there, unavailable.
      {"minimize box only", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
       {HTBORDER, HTCAPTION, HTCLOSE, HTCAPTION, HTMAXBUTTON, HTMINBUTTON, HTCAPTION, HTBORDER}},
      {"dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME,
       {HTBORDER, HTCAPTION, HTCLOSE, HTCAPTION, HTBORDER}},
      {"tool window", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW,
       {HTTOPRIGHT, HTCAPTION, HTCLOSE, HTCAPTION, HTTOPLEFT}},
      {"no system menu", WS_OVERLAPPED | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0,
       {HTBORDER, HTCAPTION, HTBORDER}},
  };
  for (const TCase& c : cases) {
    HWND w = CreateTop(c.what, Bounds(100, 100, 300, 200), c.style | WS_VISIBLE, c.exStyle);
    Pump();
    EXPECT_EQ(testing_support::CaptionHitsFromTheRight(w), c.fromTheRight) << c.what;
    String sheet = String("caption_buttons_") + c.what + ".png";
    for (char& ch : sheet)
      if (ch == ' ') ch = '_';
    S().Snapshot(w, sheet);
    DestroyWindow(w);
  }
}

TEST_F(CaptionButtons, MaximizeFillsTheWorkAreaAndRestoreBringsTheBoundsBack) {
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT work = mi.rcWork, normal = Bounds(100, 120, 400, 300);
  // By the maximize button, or by a double click on the caption; back by the same.
  for (bool byDoubleClick : {false, true}) {
    HWND w = CreateTop("Main", normal, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    const std::vector<uint32_t> maximizeGlyph = Glyph(w, HTMAXBUTTON);
    Log().Clear();
    const POINT caption{(Rect(w).Left + Rect(w).Right) / 2 - 60, CaptionMiddle(w)};
    if (byDoubleClick) DoubleClickAt(caption);
    else ClickAt(Button(w, HTMAXBUTTON));
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_EQ(Rect(w), work);
    EXPECT_EQ(SizeKinds(w), std::vector<WPARAM>{SIZE_MAXIMIZED});
    S().Snapshot(w, byDoubleClick ? "caption_maximized_by_double_click.png" : "caption_maximized.png");
    // The button shows restore now; the frame no longer sizes and the caption no longer moves
    // the window.
    EXPECT_NE(Glyph(w, HTMAXBUTTON), maximizeGlyph) << "the maximize glyph became the restore glyph";
    const POINT restore = Button(w, HTMAXBUTTON);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(WORD(work.Right - 1), WORD(work.Top + 100))), HTBORDER);
    S().Drag(POINT{caption.X, work.Top + 10}, POINT{caption.X + 40, work.Top + 50});
    EXPECT_EQ(Rect(w), work);
    Log().Clear();
    if (byDoubleClick) DoubleClickAt(POINT{caption.X, CaptionMiddle(w)});
    else ClickAt(restore);
    EXPECT_FALSE(IsZoomed(w));
    EXPECT_EQ(Rect(w), normal);
    EXPECT_EQ(SizeKinds(w), std::vector<WPARAM>{SIZE_RESTORED});
    // The screen shows the desktop again where the maximized window was.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, work.Right - 5, work.Bottom - 5), GetSysColor(COLOR_BACKGROUND));
    ReleaseDC(nullptr, screen);
    DestroyWindow(w);
  }
}

TEST_F(CaptionButtons, APressReleasedOffTheButtonDoesNothing) {
  HWND w = CreateTop("Main", Bounds(100, 120, 400, 300), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Pump();
  const RECT normal = Rect(w);
  for (LRESULT code : {HTMAXBUTTON, HTMINBUTTON, HTCLOSE}) {
    const POINT on = Button(w, code), off{on.X, on.Y + 60};
    S().Backend().OnIdle([&] { InputMouseMove(off); });
    S().Backend().OnIdle([&] { InputMouseButton(kMouseLeft, false, off); });
    S().MouseDownAt(on);
    Pump();
    EXPECT_TRUE(IsWindow(w)) << code;
    EXPECT_FALSE(IsZoomed(w) || IsIconic(w)) << code;
    EXPECT_EQ(Rect(w), normal) << code;
  }
}

TEST_F(CaptionButtons, MinimizeGoesThroughTheWindowSystemAndComesBackAsItWas) {
  HWND w = CreateTop("Main", Bounds(100, 120, 400, 300), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Pump();
  EXPECT_TRUE(S().Backend().NativeResizable(w)) << "the window system may size a sizeable window";
  Log().Clear();
  ClickAt(Button(w, HTMINBUTTON));
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(S().Backend().NativeMinimized(w));
  EXPECT_EQ(SizeKinds(w), std::vector<WPARAM>{SIZE_MINIMIZED});
  // The window system brings it back (a task bar): no second word back to it.
  InputNativeMinimized(w, false);
  Pump();
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(SizeKinds(w), (std::vector<WPARAM>{SIZE_MINIMIZED, SIZE_RESTORED}));
  // Minimized while maximized, restore gives the maximized window back.
  ClickAt(Button(w, HTMAXBUTTON));
  const RECT maximized = Rect(w);
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w) && IsZoomed(w));
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsIconic(w));
  EXPECT_FALSE(S().Backend().NativeMinimized(w));
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_EQ(Rect(w), maximized);
  // A dialog's frame is not sized by the window system.
  HWND dialog = CreateTop("Dialog", Bounds(200, 200, 200, 100), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                          WS_EX_DLGMODALFRAME);
  Pump();
  EXPECT_FALSE(S().Backend().NativeResizable(dialog));
}

}  // namespace
