/*
 * Runs tests without a display by putting a headless backend and a hand-driven clock in place of
 * the real ones, then injecting mouse and keyboard input. The input helpers end in a pump of the
 * message queue, so the handlers have run by the time the helper returns. Time moves only when a
 * test advances the clock, which makes timers repeatable. The free functions at the end read
 * window pixels or ask a window for hit codes; they do not pump, so pending paints must be
 * dispatched before pixels are read.
 */
#include "tests/support/HeadlessFixture.h"

#include <algorithm>
#include <memory>

#include "tests/support/TestSupport.h"

using namespace korvan;

namespace testing_support {

THeadlessSession::THeadlessSession(int screenWidth, int screenHeight)
    : backend_(std::make_unique<THeadlessBackend>(screenWidth, screenHeight)) {
  SetClock(&clock_);
  backend_->SetManualClock(&clock_);
  SetBackend(backend_.get());
  // Parks the pointer in the bottom right corner, (1279, 799) by default, so each session starts
  // from the same position.
  InputMouseMove({screenWidth - 1, screenHeight - 1});
}

THeadlessSession::~THeadlessSession() {
  ReleaseCapture();
  HWND w;
  // One counter bounds all three loops below, so a handler that keeps creating windows or posting
  // messages cannot hang the teardown.
  int guard = 0;
  while ((w = GetTopWindow(nullptr)) != nullptr && guard++ < 10000) DestroyWindow(w);
  DestroyCaret();
  // Leave no input or messages behind for the next test.
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && guard++ < 100000) {
  }
  // Keys still held are released so the next test does not start with them down; the second drain
  // removes the messages these releases cause.
  for (int vk = 1; vk < 256; ++vk)
    if (GetAsyncKeyState(vk) & 0x8000) InputKey(vk, false);
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && guard++ < 100000) {
  }
  // Both are uninstalled before the members are destroyed, so the globals never point at dead
  // objects.
  SetBackend(nullptr);
  SetClock(nullptr);
}

int THeadlessSession::Pump() {
  MSG m;
  int n = 0;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // Posted again because this loop has consumed it and an outer message loop still has to see
      // it.
      PostQuitMessage(int(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
    if (++n > 100000) {
      ADD_FAILURE() << "the message queue never runs empty";
      break;
    }
  }
  return n;
}

void THeadlessSession::Advance(uint64_t ms) {
  Pump();
  while (ms > 0) {
    int due = backend_->NextTimerDue();
    // Steps from one timer to the next: with 50 ms to go and a timer due in 20, the clock moves
    // 20, pumps, then looks again with 30 left. A negative due time takes the whole remainder; a
    // due time of 0 still moves 1 ms, so the loop ends.
    uint64_t step = (due < 0 || uint64_t(due) > ms) ? ms : uint64_t(std::max(due, 1));
    clock_.Advance(step);
    ms -= step;
    Pump();
  }
}

POINT THeadlessSession::ScreenPoint(HWND wnd, POINT client) {
  ClientToScreen(wnd, &client);
  return client;
}

void THeadlessSession::MoveMouse(HWND wnd, POINT client) {
  InputMouseMove(ScreenPoint(wnd, client));
  Pump();
}

void THeadlessSession::MouseDown(HWND wnd, POINT client, int button) {
  POINT p = ScreenPoint(wnd, client);
  InputMouseMove(p);
  InputMouseButton(button, true, p);
  Pump();
}

void THeadlessSession::MouseUp(HWND wnd, POINT client, int button) {
  POINT p = ScreenPoint(wnd, client);
  InputMouseMove(p);
  InputMouseButton(button, false, p);
  Pump();
}

// Press and release are both injected before the pump, unlike MouseDown followed by MouseUp, where
// handlers run in between.
void THeadlessSession::Click(HWND wnd, POINT client, int button) {
  POINT p = ScreenPoint(wnd, client);
  InputMouseMove(p);
  InputMouseButton(button, true, p);
  InputMouseButton(button, false, p);
  Pump();
}

void THeadlessSession::DoubleClick(HWND wnd, POINT client, int button) {
  Click(wnd, client, button);
  clock_.Advance(50);
  Click(wnd, client, button);
}

void THeadlessSession::MouseDownAt(POINT screen, int button) {
  InputMouseMove(screen);
  InputMouseButton(button, true, screen);
  Pump();
}

void THeadlessSession::ClickAt(POINT screen, int button) {
  InputMouseMove(screen);
  InputMouseButton(button, true, screen);
  InputMouseButton(button, false, screen);
  Pump();
}

void THeadlessSession::MoveMouseTo(POINT screen) {
  InputMouseMove(screen);
  Pump();
}

void THeadlessSession::MouseUpAt(POINT screen, int button) {
  InputMouseMove(screen);
  InputMouseButton(button, false, screen);
  Pump();
}

void THeadlessSession::Drag(POINT from, POINT to, int steps) {
  MouseDownAt(from);
  // The last step lands exactly on the target despite integer division: from 10 to 20 in four
  // steps gives 12, 15, 17, 20.
  for (int i = 1; i <= steps; ++i)
    MoveMouseTo(POINT{from.X + (to.X - from.X) * i / steps, from.Y + (to.Y - from.Y) * i / steps});
  MouseUpAt(to);
}

void THeadlessSession::Wheel(HWND wnd, POINT client, int delta) {
  InputMouseWheel(delta, ScreenPoint(wnd, client));
  Pump();
}

void THeadlessSession::KeyDown(int vk) {
  InputKey(vk, true);
  Pump();
}

void THeadlessSession::KeyUp(int vk) {
  InputKey(vk, false);
  Pump();
}

void THeadlessSession::PressKey(int vk, bool shift, bool ctrl, bool alt) {
  if (shift) InputKey(VK_SHIFT, true);
  if (ctrl) InputKey(VK_CONTROL, true);
  if (alt) InputKey(VK_MENU, true);
  InputKey(vk, true);
  InputKey(vk, false);
  if (alt) InputKey(VK_MENU, false);
  if (ctrl) InputKey(VK_CONTROL, false);
  if (shift) InputKey(VK_SHIFT, false);
  Pump();
}

void THeadlessSession::TypeText(const String& utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length of the UTF-8 sequence: 0xC3 means two bytes, 0xE2 three. The
    // text must be well formed.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    String ch = utf8.substr(i, n);
    i += n;
    InputTypedCharacter(ch);
    Pump();
  }
}

String THeadlessSession::Snapshot(HWND wnd, const String& fileName, bool clientOnly) {
  Pump();
  String path = SheetPath(fileName);
  // A failed save is recorded as a test failure, yet the path is still returned.
  if (!THeadlessBackend::SaveWindowPng(wnd, path, clientOnly)) ADD_FAILURE() << "no snapshot of " << fileName;
  return path;
}

String THeadlessSession::SnapshotScreen(const String& fileName) {
  Pump();
  String path = SheetPath(fileName);
  if (!THeadlessBackend::SaveScreenPng(path)) ADD_FAILURE() << "no snapshot of " << fileName;
  return path;
}

std::vector<uint32_t> PixelsIn(HWND wnd, const RECT& r, bool clientOnly) {
  TSurface pixels;
  std::vector<uint32_t> v;
  if (!THeadlessBackend::CopyWindowPixels(wnd, pixels, clientOnly)) return v;
  // The rectangle is clipped to the surface, so the result can hold fewer pixels than the
  // rectangle's area.
  for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, pixels.Height()); ++y)
    for (int x = std::max(r.Left, 0); x < std::min(r.Right, pixels.Width()); ++x) v.push_back(pixels.At(x, y));
  return v;
}

TRect InkBox(HWND wnd, const TRect& area) {
  TSurface s;
  // Starts inside out so the first dark pixel sets all four edges; Right and Bottom are exclusive,
  // so a lone pixel at (5, 7) gives (5, 7, 6, 8).
  TRect box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  if (!THeadlessBackend::CopyWindowPixels(wnd, s, true)) return TRect();
  for (Integer y = std::max(area.Top, 0); y < std::min<Integer>(area.Bottom, s.Height()); ++y)
    for (Integer x = std::max(area.Left, 0); x < std::min<Integer>(area.Right, s.Width()); ++x) {
      const COLORREF c = PixelToColorRef(s.At(x, y) & 0xFFFFFF);
      // Dark means the channels sum to less than 288, so pure red at 255 counts as ink too.
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
    }
  return box.Left == INT32_MAX ? TRect() : box;
}

namespace {
int CaptionMiddle(HWND wnd) {
  RECT wr;
  GetWindowRect(wnd, &wr);
  POINT c{0, 0};
  ClientToScreen(wnd, &c);
  // Halfway between the window's top and the client area's top: 100 and 130 give 115.
  return (wr.Top + c.Y) / 2;
}
LRESULT HitAt(HWND wnd, int x, int y) { return SendMessage(wnd, WM_NCHITTEST, 0, MAKELPARAM(WORD(x), WORD(y))); }
}  // namespace

std::vector<LRESULT> CaptionHitsFromTheRight(HWND wnd) {
  RECT wr;
  GetWindowRect(wnd, &wr);
  const int y = CaptionMiddle(wnd);
  std::vector<LRESULT> hits;
  for (int x = wr.Right - 1; x >= wr.Left; --x) {
    const LRESULT hit = HitAt(wnd, x, y);
    // Only neighbouring repeats collapse; a code met again after a different one is listed again.
    if (hits.empty() || hits.back() != hit) hits.push_back(hit);
  }
  return hits;
}

POINT CaptionButtonPoint(HWND wnd, LRESULT code) {
  RECT wr;
  GetWindowRect(wnd, &wr);
  const int y = CaptionMiddle(wnd);
  int right = -1, left = -1;
  for (int x = wr.Right - 1; x >= wr.Left; --x) {
    if (HitAt(wnd, x, y) != code) continue;
    // Scanning leftwards, the first hit fixes the right edge and each later one moves the left
    // edge: hits from 99 down to 80 give x = 89. With no hit the test fails and x is -1.
    if (right < 0) right = x;
    left = x;
  }
  EXPECT_GE(right, 0) << "the caption has no button " << code;
  return POINT{(left + right) / 2, y};
}

}  // namespace testing_support
