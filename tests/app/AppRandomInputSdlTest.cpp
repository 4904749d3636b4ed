// The program on a desktop driven by seeded random real input from xdotool: clicks, double
// clicks, drags, the wheel, keys and typed text at random places of its windows (mostly on their
// controls), now and then a window destroyed by another client, and the dialogs they open used
// the same way; the file dialogs are answered with the
// sample, a file of the run or a name that does not exist, or cancelled, never browsed at random
// (the program would read whatever the file system holds). The main window refuses to close, so
// that the run goes on.
//
// A check of its own: no crash, no hang (the watch ends the program, naming the seed and the
// step, when nothing happens for a minute), no failed expectation. CTest runs one seed for a
// few seconds; `scripts/fuzz.sh input <seconds>` runs fresh seeds in the sanitizer build. The
// seeds and the number of steps come through tests/support/SequenceSeeds.h:
//   KORVAN_SEQUENCE_SEED=<seed> KORVAN_SEQUENCE_COUNT=1 replays a seed (the input is the same;
//   what the program does with it may depend on timing); KORVAN_SEQUENCE_STEPS=<n> steps a seed.
// KORVAN_DESKTOP_TRACE=1 prints each step and the input sent.
// Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_app --gtest_filter='SdlAppRandomInput*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include <unistd.h>

#include "app/Unit1.h"
#include "backend/Sdl.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/SysUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/SequenceSeeds.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "tests/support/desktop/DisplayServer.h"
#include "user/Backend.h"
#include "user/ShellOpen.h"
#include "user/WinUser.h"
#include "vcl/Consts.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"

using namespace korvan;

namespace {

// The shown top-level windows of the program.
std::vector<HWND> ShownTopLevelWindows() {
  std::vector<HWND> found;
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        RECT r;
        if (IsWindowVisible(w) && GetWindowRect(w, &r) && r.Width() > 2 && r.Height() > 2)
          reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The shown controls of a window (itself among them), as far down as they go.
void ShownControls(TControl* c, std::vector<TControl*>& out) {
  if (!c->Visible() || c->Width() <= 0 || c->Height() <= 0) return;
  out.push_back(c);
  if (auto* w = dynamic_cast<TWinControl*>(c))
    for (Integer i = 0; i < w->ControlCount(); ++i) ShownControls(w->Controls(i), out);
}

// The random steps of one seed, taken from a timer (so also inside the modal loops and menus that
// the input opens), each once the input of the step before has gone out.
class TRandomInput {
 public:
  TRandomInput(unsigned seed, int steps, TForm1* form, const std::filesystem::path& folder)
      : rng_(seed), seed_(seed), steps_(steps), form_(form), folder_(folder) {}

  bool Finished() const { return finished_; }
  // What the last step was (for the watch and the failure messages).
  const String& Doing() const { return doing_; }

  // Takes the next step once the input before has gone out; true when it sent input.
  bool Tick() {
    if (!desktopcheck::InputSent()) return false;
    const int before = sent_;
    if (finished_) {
      // Still ticking after the end: a loop of the program that is not modal holds the test's
      // own loop up (panning by the middle button, say), and waits for input to end.
      if (++afterEnd_ % 10 == 0) Send("ending a loop of the program", afterEnd_ % 20 ? "key Escape" : "click 1");
    } else if (auto* files = dynamic_cast<TFileDialogForm*>(FindControl(GetActiveWindow()))) {
      Answer(files);
    } else if (step_ >= steps_) {
      Close();
    } else {
      ++step_;
      Step();
    }
    return sent_ != before;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(int percent) { return Pick(100) < percent; }

  void Send(const String& what, const String& command) {
    ++sent_;
    doing_ = "seed " + IntToStr(Integer(seed_)) + ", step " + IntToStr(step_) + ": " + what;
    if (std::getenv("KORVAN_DESKTOP_TRACE")) std::fprintf(stderr, "random input: %s\n", doing_.c_str());
    desktopcheck::Xdotool(command);
  }

  // The active file dialog: cancelled, or a name typed and Enter (again when it stays: the name
  // was refused; cancelled after three answers, and once the steps are over). Opened: the
  // sample, a file this run saved, or a name that does not exist; saved: a file in the run's
  // folder.
  void Answer(TFileDialogForm* files) {
    const int answers = answered_[files->Handle()]++;
    if (answers >= 3 || step_ >= steps_ || Chance(25)) {
      Send("a file dialog cancelled", "key Escape");
      return;
    }
    String name;
    if (files->OkButton()->Caption() == vcl_consts::SSaveButton) {
      name = (folder_ / ("saved" + std::to_string(Pick(3)) + (Chance(50) ? ".html" : ".flt"))).string();
    } else {
      const String choices[] = {testing_support::SamplePath("sales.csv"), (folder_ / "saved0.flt").string(),
                                (folder_ / "saved1.html").string(), (folder_ / "missing.csv").string()};
      name = choices[Pick(4)];
    }
    files->NameEdit()->SetFocus();
    Send("a file dialog answered " + name, "type --delay 2 '" + name + "'");
    desktopcheck::Xdotool("key Return");
  }

  // The steps are over: whatever is open closes (Escape for menus and dialogs; a modal form that
  // stays is cancelled after a while).
  void Close() {
    if (Application->ModalLevel() == 0) {
      // Over once the program has taken in the input sent: what the display has for it becomes
      // its input now, which comes before the next tick (the last step may open a dialog yet).
      finished_ = settled_;
      settled_ = true;
      desktopcheck::DisplayRoundTrip();
      Backend()->PollEvents();
      return;
    }
    settled_ = false;
    if (++closing_ > 20)
      for (Integer i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->FormState().Contains(fsModal)) Screen->Forms(i)->SetModalResult(mrCancel);
    Send("closing what is open", "key Escape");
  }

  // A point on one of the program's windows: mostly the active one, mostly on one of its
  // controls; never on the main window's minimize button (nothing brings the window back
  // without a window manager).
  TPoint Somewhere() {
    const std::vector<HWND> windows = ShownTopLevelWindows();
    HWND target = GetActiveWindow();
    if (windows.empty()) return TPoint(10, 10);
    if (!target || !IsWindowVisible(target) || Chance(30)) target = windows[size_t(Pick(int(windows.size())))];
    RECT r;
    GetWindowRect(target, &r);
    TPoint p(r.Left + Pick(r.Width()), r.Top + Pick(r.Height()));
    if (auto* control = dynamic_cast<TWinControl*>(FindControl(target)); control && Chance(75)) {
      std::vector<TControl*> shown;
      ShownControls(control, shown);
      TControl* c = shown[size_t(Pick(int(shown.size())))];
      p = c->ClientToScreen(TPoint(Pick(c->Width()), Pick(c->Height())));
    }
    const POINT minimize = testing_support::CaptionButtonPoint(form_->Handle(), HTMINBUTTON);
    if (std::abs(p.X - minimize.X) < 14 && std::abs(p.Y - minimize.Y) < 14) p = TPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    return p;
  }

  // A screen point kept on the screen (a window may have been dragged partly off it).
  static TPoint OnScreen(TPoint p) {
    const TRect screen = Screen->WorkAreaRect();
    return TPoint(std::clamp(p.X, screen.Left, screen.Right - 1), std::clamp(p.Y, screen.Top, screen.Bottom - 1));
  }
  static String At(TPoint p) { return desktopcheck::AtScreen(OnScreen(p)); }
  // " mousemove --sync" there; nothing when the pointer is there already (xdotool would wait for
  // a motion that never comes). `pointer_` is where the command built so far leaves it.
  String Move(TPoint p) {
    p = OnScreen(p);
    if (p == pointer_) return String();
    pointer_ = p;
    return " mousemove --sync " + desktopcheck::AtScreen(p);
  }
  // The pointer taken there from a pixel beside it (a pointer already there brings no motion),
  // from where it is now.
  String MoveTo(TPoint p) {
    pointer_ = desktopcheck::PointerPosition();
    const TPoint to = OnScreen(p);
    const TPoint beside = OnScreen(TPoint(to.X + 2, to.Y + 1)) != to ? TPoint(to.X + 2, to.Y + 1) : TPoint(to.X - 2, to.Y - 1);
    return Move(beside) + Move(to);
  }

  // On the page shown: a pivot field's header dragged into one of the areas (into the data area
  // it brings Set Summary Type), or a click on the filter button of a grid column (its
  // drop-down leads to the custom filter dialog). False when there is none.
  bool TargetedDrag(bool pivotField) {
    TcxPageControl* pages = form_->cxPageControl1;
    if (pages->ActivePageIndex() != (pivotField ? 1 : 0)) {
      const TRect tab = pages->Tabs()->Tabs(pivotField ? 1 : 0)->FullRect();
      const TPoint p = pages->ClientToScreen(TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
      Send("a click on the tab of the other page", MoveTo(p) + " click 1");
      return true;
    }
    if (pivotField) {
      TcxCustomPivotGrid* pivot = form_->grdPivot;
      pivot->CheckChanges();
      std::vector<TRect> areas;
      TcxPivotGridCells& parts = pivot->ViewInfo()->Parts;
      for (int i = 0; i < parts.Count(); ++i)
        if (auto* b = dynamic_cast<TcxPivotGridHeaderBackgroundCellViewInfo*>(parts[i])) areas.push_back(b->Bounds);
      if (areas.empty() || pivot->FieldCount() == 0) return false;
      TcxPivotGridField* field = pivot->Fields(Pick(pivot->FieldCount()));
      if (!field->GetHeaderViewInfo()) return false;
      const TRect from = field->GetHeaderViewInfo()->Bounds, to = areas[size_t(Pick(int(areas.size())))];
      if (from.IsEmpty()) return false;
      const TPoint a = pivot->ClientToScreen(TPoint((from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2));
      const TPoint b = pivot->ClientToScreen(TPoint(to.Left + 4 + Pick(std::max(1, to.Width() - 8)), (to.Top + to.Bottom) / 2));
      Send("field " + field->Caption() + " dragged to " + At(b),
           MoveTo(a) + " mousedown 1" + Move(TPoint(a.X + 6, a.Y + 6)) + Move(TPoint((a.X + b.X) / 2, (a.Y + b.Y) / 2)) +
               Move(b) + " mouseup 1");
      return true;
    }
    {
      TcxGridTableViewInfo* info = form_->grvGrouping->GetViewInfo();
      if (!info || !info->HeaderViewInfo() || info->HeaderViewInfo()->GetItemViewInfoCount() == 0) return false;
      TcxGridColumnHeaderViewInfo* header = info->HeaderViewInfo()->GetItemViewInfo(Pick(info->HeaderViewInfo()->GetItemViewInfoCount()));
      for (Integer i = 0; i < header->AreaViewInfoCount(); ++i)
        if (auto* b = dynamic_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(header->AreaViewInfo(i))) {
          const TPoint p = form_->grvGrouping->Site()->ClientToScreen(
              TPoint((b->Bounds.Left + b->Bounds.Right) / 2, (b->Bounds.Top + b->Bounds.Bottom) / 2));
          Send("the filter button of a column", MoveTo(p) + " click 1");
          return true;
        }
    }
    return false;
  }

  void Step() {
    static const char* const kKeys[] = {
        "Up", "Down", "Left", "Right", "Prior", "Next", "Home", "End", "Tab", "shift+Tab", "Return", "Escape",
        "space", "BackSpace", "Delete", "Insert", "F2", "F4", "ctrl+a", "ctrl+c", "ctrl+v", "ctrl+x", "ctrl+z",
        "ctrl+Home", "ctrl+End", "shift+Up", "shift+Down", "shift+Right", "shift+End", "alt+Down", "ctrl+Tab",
        "alt+i", "alt+f", "alt+e", "alt+a", "alt+s", "alt+o", "alt+c", "plus", "minus", "a", "e", "1", "F10",
        "Menu", "ctrl+Delete", "ctrl+Up", "ctrl+Down", "shift+F10"};
    static const char* const kText[] = {"a", "East", "12", "1,5", "#,##0", "%", "0.00", "x y", "-3", "zz9", "C%"};
    static const char* const kButtons[] = {"1", "1", "1", "3", "2"};
    const int kind = Pick(100);
    if (kind < 8) {
      // A button of the active window (the main window's open its dialogs).
      std::vector<TControl*> shown, buttons;
      if (auto* active = dynamic_cast<TWinControl*>(FindControl(GetActiveWindow()))) ShownControls(active, shown);
      for (TControl* c : shown)
        if (c->ClassName().find("Button") != String::npos && c->Enabled()) buttons.push_back(c);
      if (!buttons.empty()) {
        TControl* b = buttons[size_t(Pick(int(buttons.size())))];
        const TPoint p = b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2));
        Send("click on " + b->Name() + " (" + b->ClassName() + ")", MoveTo(p) + " click 1");
        return;
      }
    }
    if (kind < 18 && GetActiveWindow() == form_->Handle() && TargetedDrag(kind < 14)) return;
    if (kind == 18) {
      // Another client destroys a window of the program (not the main one: it refuses to close
      // in this run, and would stay without a window on the display).
      std::vector<HWND> others;
      for (HWND w : ShownTopLevelWindows())
        if (w != form_->Handle()) others.push_back(w);
      if (!others.empty()) {
        const HWND w = others[size_t(Pick(int(others.size())))];
        char cls[64] = {};
        GetClassName(w, cls, sizeof cls);
        Send(String("a window destroyed by another client (") + cls + ")", desktopcheck::DestroyFromAnotherClient(w));
        return;
      }
    }
    if (kind < 34) {
      const TPoint p = Somewhere();
      const String button = kButtons[Pick(5)];
      Send("click " + button + " at " + At(p), MoveTo(p) + " click " + button);
    } else if (kind < 42) {
      const TPoint p = Somewhere();
      Send("double click at " + At(p), MoveTo(p) + " click --repeat 2 --delay 40 1");
    } else if (kind < 46) {
      const TPoint p = Somewhere();
      const char* modifier = Chance(50) ? "ctrl" : "shift";
      Send(String(modifier) + " click at " + At(p),
           MoveTo(p) + " keydown " + modifier + " click 1 keyup " + modifier);
    } else if (kind < 58) {
      const TPoint from = Somewhere(), to = Somewhere();
      String command = MoveTo(from) + " mousedown 1";
      const int moves = 2 + Pick(4);
      for (int i = 1; i <= moves; ++i)
        command += Move(TPoint(from.X + (to.X - from.X) * i / moves, from.Y + (to.Y - from.Y) * i / moves + (i == 1 ? 6 : 0)));
      Send("drag from " + At(from) + " to " + At(to), command + " mouseup 1");
    } else if (kind < 66) {
      const TPoint p = Somewhere();
      const String wheel = IntToStr(4 + Pick(4));
      Send("wheel " + wheel + " at " + At(p), MoveTo(p) + " click --repeat " + IntToStr(1 + Pick(3)) + " " + wheel);
    } else if (kind < 90) {
      const String key = kKeys[Pick(int(std::size(kKeys)))];
      Send("key " + key, "key " + key);
    } else {
      const String text = kText[Pick(int(std::size(kText)))];
      Send("typed " + text, "type --delay 5 -- '" + text + "'");
    }
  }

  std::mt19937 rng_;
  unsigned seed_;
  int steps_;
  int step_ = 0;
  int closing_ = 0;
  int sent_ = 0;  // the inputs sent
  int afterEnd_ = 0;  // the ticks after the end
  bool finished_ = false;
  bool settled_ = false;  // no modal loop at the last tick, the display's input taken in
  TForm1* form_;
  std::filesystem::path folder_;
  std::map<HWND, int> answered_;
  TPoint pointer_;  // the answers given to each file dialog
  String doing_;
};

}  // namespace

TEST(SdlAppRandomInput, DISABLED_SeededClicksDragsWheelKeysAndDialogs) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeKorvanApp();
  Application->SetTitle("Korvan for CSV");
  // Nothing the program opens reaches the desktop.
  const TShellOpenHook opener = SetShellOpenHook([](const String&) {});
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 1, 50);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("korvan-random-input-" + std::to_string(getpid()));
  desktopcheck::THangWatch watch(60);
  for (int n = 0; n < seeds.Count && !HasFatalFailure(); ++n) {
    const unsigned seed = seeds.First + unsigned(n);
    std::fprintf(stderr, "random input: seed %u, %d steps\n", seed, seeds.Steps);
    SCOPED_TRACE("random input seed " + std::to_string(seed));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    watch.Kick("seed " + IntToStr(Integer(seed)) + ": the sample imported");
    auto* form = CreateForm<TForm1>(Application);
    form->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
    form->Show();
    desktopcheck::Sync();
    const TRect shown = form->BoundsRect();
    // A click is computed from where the program put the window: it waits until the display
    // shows it there (the display may take the window's place later than the program's own
    // bounds; input comes at once).
    TRect displayed;
    auto displayedWherePut = [&] {
      return desktopcheck::DisplayedBounds(form->Caption(), displayed) && displayed == form->BoundsRect();
    };
    EXPECT_TRUE(desktopcheck::RunUntil(displayedWherePut)) << "the display does not show the new main window where the program put it";
    SetFileDialogHook([](TOpenDialog* d) {
      d->SetFileName(testing_support::SamplePath("sales.csv"));
      return true;
    });
    desktopcheck::ClickAt(form->cxButton18, TPoint(form->cxButton18->Width() / 2, form->cxButton18->Height() / 2));
    EXPECT_TRUE(desktopcheck::RunUntil([&] { return form->grdPivot->FieldCount() == 9; })) << "the sample was not imported";
    SetFileDialogHook(nullptr);

    std::map<String, int> dialogs;
    SetDialogShowHook([&](TCustomForm* d) { ++dialogs[d->ClassName()]; });
    TRandomInput run(seed, seeds.Steps, form, folder);
    auto* tick = new TTimer(nullptr);
    tick->SetInterval(15);
    // The watch counts from the last input sent: a minute without one is a hang.
    tick->SetOnTimer([&](TObject*) {
      if (run.Tick()) watch.Kick(run.Doing());
    });
    // The bound is far beyond what the steps take; a step that hangs meets the watch first.
    EXPECT_TRUE(desktopcheck::RunUntil([&] { return run.Finished() || Application->Terminated(); }, 60000 + seeds.Steps * 2000))
        << "the steps did not end: " << run.Doing();
    tick->Free();
    EXPECT_FALSE(Application->Terminated()) << "the program ended after " << run.Doing();
    // Still taking input: a click on the other page's tab (the window back on the screen at its
    // size first: the steps may have dragged it partly off it, or sized it down to its caption).
    // A first click may only close a drop-down left open: up to three.
    if (!Application->Terminated()) {
      ShowWindow(form->Handle(), SW_RESTORE);
      form->SetBounds(20, 20, shown.Width(), shown.Height());
      desktopcheck::Sync();
      EXPECT_TRUE(desktopcheck::RunUntil(displayedWherePut)) << "the display does not show the main window where the program put it: " << desktopcheck::AtScreen(displayed.TopLeft())
          << " " << displayed.Width() << "x" << displayed.Height() << " against " << desktopcheck::AtScreen(form->BoundsRect().TopLeft())
          << " " << form->Width() << "x" << form->Height();
      TcxPageControl* pages = form->cxPageControl1;
      const int other = 1 - pages->ActivePageIndex();
      const TRect tab = pages->Tabs()->Tabs(other)->FullRect();
      const TPoint at = pages->ClientToScreen(TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
      bool switched = false;
      String state;
      for (int click = 0; click < 3 && !switched; ++click) {
        HWND under = WindowFromPoint(POINT{at.X, at.Y});
        char cls[64] = {};
        GetClassName(under, cls, sizeof cls);
        state += "\n  click " + IntToStr(click + 1) + ": main window " + (IsWindowEnabled(form->Handle()) ? "enabled" : "disabled") +
                 ", active " + (GetActiveWindow() == form->Handle() ? "main" : "other") + ", capture " +
                 (GetCapture() ? "held by " + (FindControl(GetCapture()) ? FindControl(GetCapture())->Name() : String("?")) : String("none")) + ", under the tab (" + desktopcheck::AtScreen(at) + ") " + cls + ", modal level " +
                 IntToStr(Application->ModalLevel()) + ", window " + IntToStr(form->Left()) + "," + IntToStr(form->Top()) + " " +
                 IntToStr(form->Width()) + "x" + IntToStr(form->Height()) + (IsWindowVisible(form->Handle()) ? "" : " hidden") +
                 (IsIconic(form->Handle()) ? " minimized" : "") + (IsZoomed(form->Handle()) ? " maximized" : "");
        if (std::getenv("KORVAN_DESKTOP_TRACE")) std::fprintf(stderr, "random input: after the steps:%s\n", state.c_str());
        desktopcheck::ClickAt(at);
        switched = desktopcheck::RunUntil([&] { return pages->ActivePageIndex() == other; }, 5000);
      }
      // The page switches on the press: the release is taken before the window goes.
      EXPECT_TRUE(desktopcheck::RunUntil([] { return desktopcheck::InputSent() && GetKeyState(VK_LBUTTON) >= 0; }))
          << "the release of the click on the tab did not arrive";
      EXPECT_TRUE(switched) << "the main window took no click after " << run.Doing() << state;
    }
    SetDialogShowHook(nullptr);
    String seen;
    for (const auto& [name, count] : dialogs) seen += " " + name + " " + IntToStr(count);
    std::fprintf(stderr, "random input: seed %u done; dialogs shown:%s\n", seed, seen.empty() ? " none" : seen.c_str());
    form->Free();
    desktopcheck::Settle();
    if (Application->Terminated()) break;
  }
  std::filesystem::remove_all(folder);
  SetShellOpenHook(opener);
  SetBackend(nullptr);
}
