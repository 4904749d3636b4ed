#include "tests/support/desktop/DesktopCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "rtl/SysUtils.h"
#include "tests/support/desktop/DisplayServer.h"
#include "tests/support/desktop/XTestInput.h"
#include "user/Backend.h"
#include "user/Windows.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace desktopcheck {

namespace {

// An xdotool command: sent from here through XTest where it can be (XTestInput.h), else run.
// Bounded: a command that waits for something that never comes ("mousemove --sync" to where the
// pointer is already) fails the check instead of holding up the input for good.
int RunInputCommand(const String& args, bool bounded) {
  if (const auto plan = ReadInputCommand(args); plan && SendThroughXTest(*plan)) return 0;
  return std::system(((bounded ? "timeout 30 xdotool " : "xdotool ") + args + " >/dev/null 2>&1").c_str());
}

// The xdotool commands queued, run in order by one background thread.
class TInputQueue {
 public:
  ~TInputQueue() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }
  void Add(const String& args) {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(args);
    ++pending_;
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    wake_.notify_all();
  }
  bool Idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_ == 0;
  }
  // Between checks: what one check queued never reaches the next. Waits for the command that
  // runs (input needs no answer from the program) and drops the rest.
  void Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    pending_ -= int(queued_.size());
    queued_.clear();
    done_.wait_for(lock, std::chrono::seconds(30), [this] { return pending_ == 0; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queued_.empty(); });
      if (queued_.empty()) return;
      const String args = queued_.front();
      queued_.pop_front();
      lock.unlock();
      if (std::getenv("KORVAN_DESKTOP_TRACE")) std::fprintf(stderr, "[%llu] xdotool %s\n", (unsigned long long)GetTickCount(), args.c_str());
      const int result = RunInputCommand(args, true);
      if (std::getenv("KORVAN_DESKTOP_TRACE")) std::fprintf(stderr, "[%llu] done %d\n", (unsigned long long)GetTickCount(), result);
      if (result != 0) ADD_FAILURE() << "xdotool failed (" << result << "): " << args;
      lock.lock();
      --pending_;
      done_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<String> queued_;
  int pending_ = 0;
  bool stop_ = false;
  std::thread worker_;
};

TInputQueue& Queue() {
  static TInputQueue queue;
  return queue;
}

class TDrainAfterEachCheck : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { Queue().Drain(); }
};

// Registered once this unit is linked (every desktop check uses it).
const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new TDrainAfterEachCheck);
  return true;
}();

}  // namespace

void TakeDisplayEvents() {
  DisplayRoundTrip();
  if (Backend()) Backend()->PollEvents();
}

void Sync() {
  TakeDisplayEvents();
  Settle();
}

bool RunUntil(const std::function<bool()>& done, int ms) {
  // A timer makes sure that the loop wakes up to look at the clock.
  auto* tick = new TTimer(nullptr);
  tick->SetInterval(20);
  const uint64_t start = GetTickCount();
  bool timeUp = false;
  tick->SetOnTimer([&](TObject*) { timeUp = GetTickCount() - start >= uint64_t(ms); });
  while (!done() && !timeUp && !Application->Terminated()) Application->HandleMessage();
  tick->Free();
  if (!done()) return false;
  Sync();
  return true;
}

void Xdotool(const String& args) {
  // Input never meets windows whose showing SDL has not seen yet (it may drop it); the program
  // may be inside a loop of its own here (a menu, a modal dialog), so nothing is dispatched.
  TakeDisplayEvents();
  Queue().Add(args);
}

void XdotoolWhileBusy(const String& args) {
  EXPECT_TRUE(Queue().Idle()) << "queued input would come after xdotool " << args;
  const int result = RunInputCommand(args, false);
  EXPECT_EQ(result, 0) << "xdotool " << args;
}

bool InputSent() { return Queue().Idle(); }

void XdotoolAndWait(const String& args) {
  Xdotool(args);
  EXPECT_TRUE(RunUntil(InputSent)) << "xdotool " << args;
}

void Settle() {
  Application->ProcessMessages();
  Application->DoIdle();
  Application->ProcessMessages();
}

String AtScreen(TPoint s) { return IntToStr(s.X) + " " + IntToStr(s.Y); }

String At(TControl* control, TPoint p) { return AtScreen(control->ClientToScreen(p)); }

void ClickAt(TPoint s) {
  Xdotool("mousemove --sync " + AtScreen(TPoint(s.X + 3, s.Y + 3)) + " mousemove --sync " + AtScreen(s) + " click 1");
}

void ClickAt(TControl* control, TPoint p) { ClickAt(control->ClientToScreen(p)); }

void MoveTo(Integer x, Integer y) { Xdotool("mousemove --sync " + AtScreen(TPoint(x, y))); }

bool Press(TPoint s) {
  Xdotool("mousemove --sync " + AtScreen(TPoint(s.X + 3, s.Y + 3)) + " mousemove --sync " + AtScreen(s) +
          " mousedown 1");
  return RunUntil([] { return GetKeyState(VK_LBUTTON) < 0; });
}

bool Release() {
  Xdotool("mouseup 1");
  return RunUntil([] { return GetKeyState(VK_LBUTTON) >= 0; });
}

void MoveWhilePressed(TPoint s) {
  XdotoolAndWait("mousemove --sync " + AtScreen(s));
  Sync();
}

void DragOnScreen(Integer x1, Integer y1, Integer x2, Integer y2) {
  EXPECT_TRUE(Press(TPoint(x1, y1))) << "the press did not arrive";
  for (int i = 1; i <= 5; ++i) MoveWhilePressed(TPoint(x1 + (x2 - x1) * i / 5, y1 + (y2 - y1) * i / 5));
  EXPECT_TRUE(Release()) << "the release did not arrive";
}

void HoverAndClick(TPoint s) {
  XdotoolAndWait("mousemove --sync " + AtScreen(TPoint(s.X + 3, s.Y + 3)) + " mousemove --sync " + AtScreen(s));
  Sync();
  Xdotool("click 1");
}

unsigned long DisplayedWindowOf(HWND w) {
  // The backend knows the X window it made: a window manager may show the window elsewhere than
  // the program asked, at its own pace.
  auto* sdl = dynamic_cast<TSdlBackend*>(Backend());
  const unsigned long id = sdl ? sdl->NativeWindowId(w) : 0;
  EXPECT_NE(id, 0ul) << "the program's window has no X window";
  return id;
}

String DestroyFromAnotherClient(HWND w) { return "windowclose " + IntToStr(Integer(DisplayedWindowOf(w))); }

HWND ShownWindowOfClass(const String& name) {
  struct TSearch {
    const String& name;
    HWND found;
  } search{name, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<TSearch*>(p);
        char cls[64] = {};
        if (!IsWindowVisible(w) || !GetClassName(w, cls, sizeof cls) || s->name != cls) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TDisplayed DisplayedOver(TCustomForm* form, const TRect& screen, TColor color) {
  TDisplayed r;
  std::vector<uint32_t> shown;
  TSurface painted;
  TRect b = form->BoundsRect();
  TRect area(std::max(screen.Left, b.Left), std::max(screen.Top, b.Top), std::min(screen.Right, b.Right),
             std::min(screen.Bottom, b.Bottom));
  if (area.Width() <= 0 || area.Height() <= 0 || !DisplayedPixels(area, shown) ||
      !THeadlessBackend::CopyWindowPixels(form->Handle(), painted))
    return r;
  std::size_t i = 0;
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x, ++i) {
      if (shown[i] != (painted.At(x - b.Left, y - b.Top) & 0xFFFFFF)) ++r.differing;
      if (color != clNone && shown[i] == ColorRefToPixel(ColorToRGB(color))) r.hasColor = true;
    }
  return r;
}

struct THangWatch::TState {
  std::mutex mutex;
  std::condition_variable wake;
  std::chrono::steady_clock::time_point deadline;
  int seconds = 0;
  String doing;
  bool done = false;
  std::thread watcher;
};

THangWatch::THangWatch(int seconds) : state_(new TState) {
  state_->seconds = seconds;
  state_->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  state_->watcher = std::thread([this, seconds] {
    TState& s = *state_;
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.done) {
      if (s.wake.wait_until(lock, s.deadline) == std::cv_status::timeout && !s.done &&
          std::chrono::steady_clock::now() >= s.deadline) {
        std::fprintf(stderr, "desktop check: the program hung for %d s while: %s\n", seconds, s.doing.c_str());
        // Where it waits, when a debugger is at hand.
        if (std::system("command -v gdb >/dev/null 2>&1") == 0)
          std::system(("gdb -batch -p " + std::to_string(getpid()) + " -ex 'thread apply all bt 40' 1>&2 2>/dev/null").c_str());
        std::fflush(stderr);
        std::abort();
      }
    }
  });
}

THangWatch::~THangWatch() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->done = true;
  }
  state_->wake.notify_all();
  state_->watcher.join();
  delete state_;
}

void THangWatch::Kick(const String& doing) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->doing = doing;
  state_->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(state_->seconds);
  state_->wake.notify_all();
}

void WhenTrue(TComponent* owner, std::function<bool()> condition, std::function<void()> act) {
  auto* wait = new TTimer(owner);
  wait->SetInterval(20);
  wait->SetOnTimer([wait, condition, act](TObject*) {
    if (!condition()) return;
    wait->SetEnabled(false);
    act();
  });
}

void WhenShown(TCustomForm* form, std::function<void()> act) {
  WhenTrue(form, [form] { return form->HandleAllocated() && IsWindowVisible(form->Handle()); }, std::move(act));
}

}  // namespace desktopcheck
