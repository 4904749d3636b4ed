/*
 * Stands in for a window system by keeping one record per window in a map, which the setters write
 * and the queries read back. Setters skip a window without a record, and queries answer false,
 * zero or null for it, so CreateNativeWindow has to come first. A second list holds the same
 * windows front to back. Presenting counts and, on request, copies pixels into the record, while
 * the PNG functions read the window manager's own surfaces and need no record.
 */
#include "backend/Headless.h"

#include <algorithm>
#include <cstring>

#include "rtl/System.h"
#include "user/WinInternal.h"

namespace korvan {

THeadlessBackend::THeadlessBackend(int screenWidth, int screenHeight) {
  RECT b{0, 0, screenWidth, screenHeight};
  // The work area leaves out the bottom 30 rows: a screen 800 high gives 0 to 770.
  RECT w{0, 0, screenWidth, screenHeight - 30};
  monitors_.push_back({b, w});
}

THeadlessBackend::~THeadlessBackend() {
  // Another backend may have been installed since, and that one must stay.
  if (Backend() == this) SetBackend(nullptr);
}

void THeadlessBackend::SetMonitors(std::vector<TMonitorInfo> monitors) {
  // An empty list is ignored, so there is still a first, primary monitor.
  if (monitors.empty()) return;
  monitors_ = std::move(monitors);
  if (Backend() == this) InputDisplayChanged();
}

// The time comes from the global Clock(), not from clock_, which only WaitForEvents moves.
int THeadlessBackend::NextTimerDue() const { return wm::NextTimerDue(Clock().TickCount()); }

bool THeadlessBackend::NativeShown(HWND wnd) const {
  auto it = natives_.find(wnd);
  return it != natives_.end() && it->second.shown;
}

int THeadlessBackend::PresentCount(HWND wnd) const {
  auto it = natives_.find(wnd);
  return it == natives_.end() ? 0 : it->second.presents;
}

void THeadlessBackend::CreateNativeWindow(HWND wnd, const TNativeWindowParams& params) {
  natives_[wnd].params = params;
  stacking_.push_back(wnd);
}

void THeadlessBackend::DestroyNativeWindow(HWND wnd) {
  natives_.erase(wnd);
  stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), wnd), stacking_.end());
}

void THeadlessBackend::ToFront(HWND wnd) {
  auto it = std::find(stacking_.begin(), stacking_.end(), wnd);
  // Rotating keeps the order of the others: raising C in A, B, C gives C, A, B.
  if (it != stacking_.end()) std::rotate(stacking_.begin(), it, it + 1);
}

HWND THeadlessBackend::NativeOwner(HWND wnd) const {
  auto it = natives_.find(wnd);
  return it == natives_.end() ? nullptr : it->second.params.owner;
}

bool THeadlessBackend::NativeModal(HWND wnd) const {
  auto it = natives_.find(wnd);
  return it != natives_.end() && it->second.params.modal;
}

void THeadlessBackend::SetNativeModal(HWND wnd, bool modal) {
  auto it = natives_.find(wnd);
  if (it != natives_.end()) it->second.params.modal = modal;
}

void THeadlessBackend::SetNativeBounds(HWND wnd, const RECT& bounds) {
  auto it = natives_.find(wnd);
  if (it != natives_.end()) it->second.params.bounds = bounds;
}

void THeadlessBackend::SetNativeMinimized(HWND wnd, bool minimized) {
  auto it = natives_.find(wnd);
  if (it != natives_.end()) it->second.minimized = minimized;
}

bool THeadlessBackend::NativeMinimized(HWND wnd) const {
  auto it = natives_.find(wnd);
  return it != natives_.end() && it->second.minimized;
}

void THeadlessBackend::SetNativeMaximized(HWND wnd, bool maximized) {
  auto it = natives_.find(wnd);
  if (it != natives_.end()) it->second.params.maximized = maximized;
}

bool THeadlessBackend::BeginNativeMoveSize(HWND wnd, LRESULT hit, POINT screen) {
  if (!windowManager_) return false;
  // The request is only recorded; the window's bounds stay as they are.
  moveSizes_.push_back({wnd, hit, screen});
  return true;
}

bool THeadlessBackend::NativeMaximized(HWND wnd) const {
  auto it = natives_.find(wnd);
  return it != natives_.end() && it->second.params.maximized;
}

bool THeadlessBackend::NativeResizable(HWND wnd) const {
  auto it = natives_.find(wnd);
  return it != natives_.end() && it->second.params.resizable;
}

void THeadlessBackend::ShowNativeWindow(HWND wnd, bool show, bool) {
  auto it = natives_.find(wnd);
  if (it == natives_.end()) return;
  it->second.shown = show;
  // Hiding leaves the window at its place in the stacking, and the activation flag plays no part.
  if (show) ToFront(wnd);
}

void THeadlessBackend::SetNativeTitle(HWND wnd, const String& title) {
  auto it = natives_.find(wnd);
  if (it != natives_.end()) it->second.params.title = title;
}

const TSurface* THeadlessBackend::PresentedPixels(HWND wnd) const {
  auto it = natives_.find(wnd);
  return it == natives_.end() || !it->second.pixelsKept ? nullptr : &it->second.pixels;
}

void THeadlessBackend::Present(HWND wnd, const TSurface& pixels, const RECT& source, const RECT& dirty) {
  auto it = natives_.find(wnd);
  if (it == natives_.end()) return;
  // Counted before the test below, so PresentCount works without kept pixels.
  ++it->second.presents;
  if (!keepPixels_) return;
  TSurface& shown = it->second.pixels;
  if (shown.Width() != source.Width() || shown.Height() != source.Height())
    shown.Resize(source.Width(), source.Height());
  RECT changed = dirty;
  if (!it->second.pixelsKept) {
    it->second.pixelsKept = true;
    changed = RECT{0, 0, source.Width(), source.Height()};
  }
  // The changed columns that lie in the source, the same for every row.
  const int x0 = std::max({changed.Left, 0, -source.Left});
  // With source.Left 40 and pixels 100 wide, x1 is at most 60, so the last column read is 99. A
  // negative source.Left raises x0 instead.
  const int x1 = std::min({changed.Right, source.Width(), pixels.Width() - source.Left});
  // std::copy needs a range that does not run backwards.
  if (x0 >= x1) return;
  for (int y = std::max(changed.Top, 0); y < std::min(changed.Bottom, source.Height()); ++y) {
    int sy = source.Top + y;
    if (sy < 0 || sy >= pixels.Height()) continue;
    std::copy(pixels.Row(sy) + source.Left + x0, pixels.Row(sy) + source.Left + x1, shown.Row(y) + x0);
  }
}

void THeadlessBackend::WaitForEvents(int timeoutMs) {
  ++waits_;
  if (!idle_.empty()) {
    // Taken off the queue before it runs, because the action may itself wait; that inner wait then
    // gets the next action, not this one again.
    auto action = std::move(idle_.front());
    idle_.pop_front();
    action();
    return;
  }
  // A timeout of 0 returns with the clock unmoved. A negative timeout, or a missing clock, ends in
  // the exception.
  if (timeoutMs >= 0 && clock_) {
    clock_->Advance(uint64_t(timeoutMs));
    return;
  }
  throw EInvalidOperation("The program waits for input, but the test scheduled none");
}

bool THeadlessBackend::GetClipboardText(String& utf8) {
  utf8 = clipboard_;
  return true;
}

bool THeadlessBackend::CopyWindowPixels(HWND wnd, TSurface& out, bool clientOnly) {
  HWND w = wm::Valid(wnd);
  if (!w || w->messageOnly || w->isDesktop) return false;
  // A child's pixels are read from its top-level window's surface, so its rectangle is shifted by
  // its origin there.
  HWND top = wm::TopLevelOf(w);
  wm::EnsureSurface(top);
  if (!top->surface) return false;
  POINT o = wm::OriginInTop(w);
  RECT r = clientOnly ? w->client : RECT{0, 0, w->rect.Width(), w->rect.Height()};
  OffsetRect(&r, o.X, o.Y);
  if (!out.Resize(r.Width(), r.Height())) return false;
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) {
      int sx = r.Left + x, sy = r.Top + y;
      // Parts of the window beyond the surface, such as a child reaching past its parent's edge,
      // are not written.
      if (sx >= 0 && sy >= 0 && sx < top->surface->Width() && sy < top->surface->Height())
        out.At(x, y) = top->surface->At(sx, sy);
    }
  return true;
}

bool THeadlessBackend::SaveWindowPng(HWND wnd, const String& path, bool clientOnly) {
  TSurface s;
  if (!CopyWindowPixels(wnd, s, clientOnly)) return false;
  return SaveSurfaceToPng(s, path);
}

bool THeadlessBackend::SaveScreenPng(const String& path) {
  // Has to come before the screen buffer is read for the picture.
  wm::PresentPending();
  return SaveSurfaceToPng(wm::ScreenBuffer(), path);
}

}  // namespace korvan
