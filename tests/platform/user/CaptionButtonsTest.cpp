// The self-drawn caption: which buttons a style asks for and where they are, and what they
// do: maximize to the work area and restore to the bounds from before (also by a double
// click on the caption), minimize through the window system and back from it; under a window
// manager, which presses it runs and what it tells of maximize and restore.
#include <functional>
#include <memory>
#include <vector>

#include "tests/platform/user/UserTestSupport.h"

using namespace korvan;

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

namespace {

// Under a window manager that moves and sizes windows itself, a drag by the caption or the
// sizing frame is handed to it; clicks and the rest stay the program's.
class CaptionUnderAWindowManager : public CaptionButtons {
 protected:
  void SetUp() override {
    CaptionButtons::SetUp();
    S().Backend().SetWindowManager(true);
  }
  // A click on a caption button, not taken for the second half of a double click.
  void ClickButton(HWND w, LRESULT code) {
    S().Clock().Advance(GetDoubleClickTime() + 1);
    ClickAt(Button(w, code));
  }
  // The left button pressed at `from`, the pointer taken to `to` and the button released there
  // (from the loop the press runs, if it runs one that waits for the release).
  void DragTo(POINT from, POINT to) {
    S().Clock().Advance(GetDoubleClickTime() + 1);
    auto over = std::make_shared<bool>(false);  // an action left unused does nothing later
    auto releaseIfDown = [to, over] {
      if (!*over && (GetAsyncKeyState(VK_LBUTTON) & 0x8000)) InputMouseButton(kMouseLeft, false, to);
    };
    S().Backend().OnIdle([to, over] {
      if (!*over) InputMouseMove(to);
    });
    S().Backend().OnIdle(releaseIfDown);
    S().MouseDownAt(from);
    releaseIfDown();
    Pump();
    *over = true;
  }
  size_t HandedOver() { return S().Backend().MoveSizesHandedOver().size(); }
};

TEST_F(CaptionUnderAWindowManager, ADragByTheCaptionOrTheSizingFrameIsTheWindowManagers) {
  const RECT normal = Bounds(100, 120, 400, 300), dialogBounds = Bounds(600, 120, 200, 100);
  HWND w = CreateTop("Main", normal, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND dialog = CreateTop("Dialog", dialogBounds, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, WS_EX_DLGMODALFRAME);
  Pump();
  const int caption = CaptionMiddle(w);
  struct TCase {
    const char* what;
    HWND wnd;
    POINT from;
    LRESULT handed;  // HTNOWHERE: nothing
  } cases[] = {
      {"caption", w, {250, caption}, HTCAPTION},
      {"left edge", w, {101, 270}, HTLEFT},
      {"right edge", w, {498, 270}, HTRIGHT},
      {"top edge", w, {250, 121}, HTTOP},
      {"bottom edge", w, {250, 418}, HTBOTTOM},
      {"top left corner", w, {101, 121}, HTTOPLEFT},
      {"top right corner", w, {498, 121}, HTTOPRIGHT},
      {"bottom left corner", w, {101, 418}, HTBOTTOMLEFT},
      {"bottom right corner", w, {498, 418}, HTBOTTOMRIGHT},
      {"client area", w, {250, 270}, HTNOWHERE},
      {"dialog caption", dialog, {650, CaptionMiddle(dialog)}, HTCAPTION},
      {"dialog frame (not sizeable)", dialog, {601, 200}, HTNOWHERE},
  };
  for (const TCase& c : cases) {
    const size_t before = HandedOver();
    DragTo(c.from, POINT{c.from.X + 30, c.from.Y + 20});
    if (c.handed == HTNOWHERE) {
      EXPECT_EQ(HandedOver(), before) << c.what;
    } else {
      ASSERT_EQ(HandedOver(), before + 1) << c.what;
      const auto& m = S().Backend().MoveSizesHandedOver().back();
      EXPECT_EQ(m.wnd, c.wnd) << c.what;
      EXPECT_EQ(m.hit, c.handed) << c.what;
      EXPECT_EQ(m.at, c.from) << c.what << ": where the button went down";
    }
    // The window manager moves or sizes; the program does not.
    EXPECT_EQ(Rect(w), normal) << c.what;
    EXPECT_EQ(Rect(dialog), dialogBounds) << c.what;
  }
  // A click on the caption hands nothing over, and a double click is the program's: it
  // maximizes. A maximized window's caption hands no drag over.
  const size_t before = HandedOver();
  S().Clock().Advance(GetDoubleClickTime() + 1);
  ClickAt(POINT{250, caption});
  EXPECT_EQ(HandedOver(), before);
  DoubleClickAt(POINT{250, caption});
  EXPECT_TRUE(IsZoomed(w));
  DragTo(POINT{250, CaptionMiddle(w)}, POINT{280, CaptionMiddle(w) + 40});
  EXPECT_EQ(HandedOver(), before);
  // Without a window manager the program moves the window itself.
  ShowWindow(w, SW_RESTORE);
  S().Backend().SetWindowManager(false);
  DragTo(POINT{250, caption}, POINT{280, caption + 20});
  EXPECT_EQ(Rect(w), Bounds(130, 140, 400, 300));
  EXPECT_EQ(HandedOver(), before);
  DestroyWindow(dialog);
  DestroyWindow(w);
}

TEST_F(CaptionUnderAWindowManager, MaximizeAndRestoreAreToldToTheWindowSystemAndHeardFromIt) {
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT normal = Bounds(100, 120, 400, 300);
  HWND w = CreateTop("Main", normal, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Pump();
  // The program's own buttons: the window system hears of the state too.
  ClickButton(w, HTMAXBUTTON);
  EXPECT_TRUE(S().Backend().NativeMaximized(w));
  EXPECT_EQ(Rect(w), mi.rcWork);
  ClickButton(w, HTMAXBUTTON);
  EXPECT_FALSE(S().Backend().NativeMaximized(w));
  EXPECT_EQ(Rect(w), normal);
  // The window manager maximizes the window itself (a key of its own): it places the window,
  // the program takes the state, shows the restore button and restores to where it was.
  const std::vector<uint32_t> maximizeGlyph = Glyph(w, HTMAXBUTTON);
  Log().Clear();
  InputNativeMaximized(w, true);
  InputNativeMoved(w, POINT{mi.rcWork.Left, mi.rcWork.Top});
  InputNativeResized(w, SIZE{mi.rcWork.Width(), mi.rcWork.Height()});
  Pump();
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_EQ(SizeKinds(w).front(), WPARAM(SIZE_MAXIMIZED));
  EXPECT_NE(Glyph(w, HTMAXBUTTON), maximizeGlyph);
  ClickButton(w, HTMAXBUTTON);
  EXPECT_FALSE(IsZoomed(w));
  EXPECT_EQ(Rect(w), normal);
  // And restores it itself.
  ClickButton(w, HTMAXBUTTON);
  Log().Clear();
  InputNativeMaximized(w, false);
  Pump();
  EXPECT_FALSE(IsZoomed(w));
  EXPECT_EQ(SizeKinds(w), std::vector<WPARAM>{SIZE_RESTORED});
  EXPECT_EQ(Glyph(w, HTMAXBUTTON), maximizeGlyph);
  DestroyWindow(w);
  // A window shown maximized is made maximized.
  HWND shown = CreateTop("Shown", normal, WS_OVERLAPPEDWINDOW);
  ShowWindow(shown, SW_SHOWMAXIMIZED);
  Pump();
  EXPECT_TRUE(S().Backend().NativeMaximized(shown));
  EXPECT_EQ(Rect(shown), mi.rcWork);
  DestroyWindow(shown);
}

}  // namespace
