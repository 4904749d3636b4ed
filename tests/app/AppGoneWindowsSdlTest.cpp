// Windows of the program destroyed, or asked to close, by another client at each moment of their
// life, and the keyboard of the main window after another client unmaps and maps it or takes the
// keyboard away and gives it back; under a window manager (openbox) and on a bare display.
// Run alone: tests/support/desktop/run-desktop-checks.sh [--window-manager] build/tests/test_app
//   --gtest_filter='*Gone*:*Keys*'
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Unit1.h"
#include "backend/Sdl.h"
#include "editors/cxListBox.h"
#include "foundation/cxContainer.h"
#include "grid/cxGridFilterPopup.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/cxGridTableController.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "pivotgrid/cxPivotGridCustomization.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/SysUtils.h"
#include "tests/app/AppDesktopSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "tests/support/desktop/DisplayServer.h"
#include "tests/support/desktop/ManagedDisplay.h"
#include "user/WinUser.h"
#include "vcl/Dialogs.h"

using namespace korvan;

// (Named: the program's units are built together, and the other checks have helpers of the
// same names.)
namespace gonewindows {

using desktopcheck::InputSent;
using desktopcheck::RunUntil;
using desktopcheck::TOtherClientAct;
using desktopcheck::Settle;
using desktopcheck::WhenTrue;
using desktopcheck::Xdotool;

using appdesktop::ClickMiddle;
using appdesktop::Middle;
using appdesktop::ScreenRectOf;
using appdesktop::ShownDropDown;

// The program with Region in the pivot grid's row area.
struct TProgram : appdesktop::TImportedProgram {
  TProgram() {
    if (TcxPivotGridField* region = Field("Region")) region->SetArea(faRow);
    form->grdPivot->CheckChanges();
    Settle();
  }
  // The main window takes clicks and keys: a click on a cell of the grouping grid's second
  // record, then Down to the third. Each call clicks a point of its own: a click where the last
  // one was, within the double-click time, is a double click, which focuses no record.
  void TakesInput(const String& after) {
    EXPECT_TRUE(ShowPage(0)) << "a click on a tab, after " << after;
    TcxGridDBTableView* view = form->grvGrouping;
    TcxGridTableController* grid = view->GetController();
    const TRect row = view->GetViewInfo()->RecordsViewInfo()->Items(1)->Bounds;
    const Integer x = row.Left + 60 + 10 * (takenInputs++ % 20);
    desktopcheck::ClickAt(view->Site(), TPoint(x, (row.Top + row.Bottom) / 2));
    EXPECT_TRUE(RunUntil([&] { return grid->FocusedRowIndex() == 1; })) << "a click on a record, after " << after;
    Xdotool("key Down");
    EXPECT_TRUE(RunUntil([&] { return grid->FocusedRowIndex() == 2; })) << "Down, after " << after;
  }

  Integer takenInputs = 0;
};

// The moments of a window's life at which another client acts on it.
enum class TMoment { Made, Shown, Drawing, Closing };
const char* Name(TMoment m) {
  switch (m) {
    case TMoment::Made: return "made or mapped, not yet seen shown";
    case TMoment::Shown: return "shown";
    case TMoment::Drawing: return "while drawn";
    case TMoment::Closing: return "while closing";
  }
  return "";
}

// While closing: the window about to be hidden (or destroyed) is acted on by another client
// first, before the program reads anything about it.
struct TClosingWatch {
  HWND window = nullptr;
  unsigned long id = 0;
  TOtherClientAct act = TOtherClientAct::Destroy;
};
TClosingWatch g_closing;
HHOOK g_closingHook = nullptr;
LRESULT ActWhenClosing(int code, WPARAM wParam, LPARAM lParam) {
  const auto* c = reinterpret_cast<CWPSTRUCT*>(lParam);
  if (code >= 0 && g_closing.window && c->hwnd == g_closing.window &&
      ((c->message == WM_SHOWWINDOW && c->wParam == 0) || c->message == WM_DESTROY)) {
    g_closing.window = nullptr;
    desktopcheck::ActNowFromAnotherClient(g_closing.act, g_closing.id);
  }
  // (The hooks after it, the drop-downs' among them, run too.)
  return CallNextHookEx(g_closingHook, code, wParam, lParam);
}

// A window of the program: how it is opened (`arm` is called right before the step that makes
// its window), which of its windows is shown (null when none), and how it is closed.
struct TGoneWindow {
  const char* name;
  int page;  // the page of the main window it opens from
  std::function<void(const std::function<void()>& arm)> open;
  std::function<HWND()> shown;
  std::function<void()> close;
};

// Each window destroyed, or asked to close (as a window manager's or a task bar's Close asks), at
// each moment ends as if it had been closed (a dialog's modal loop ends, a drop-down or menu
// closes), and only that window: the main window stays, and the program goes on taking clicks
// and keys; the display shows the main window again where the window was. The program never
// waits for an event about a window that is gone (the watch ends it if it does).
void EveryWindowDestroyedOrAskedToCloseAtEachMomentEndsAsIfClosed() {
  TProgram program;
  ASSERT_TRUE(program.imported) << "the sample was not imported (no display?)";
  desktopcheck::THangWatch watch(120);
  TForm1* form = program.form;
  TcxCustomPivotGrid* pivot = form->grdPivot;
  TcxGridDBTableView* view = form->grvGrouping;
  TcxGridTableController* grid = view->GetController();

  // Dialogs: the last one shown.
  TWeakRef<TCustomForm> dialog;
  SetDialogShowHook([&](TCustomForm* d) { dialog = d; });
  auto shownDialog = [&](const char* className) -> HWND {
    TCustomForm* d = dialog.Get();
    return d && d->ClassName() == className && d->HandleAllocated() && IsWindowVisible(d->Handle()) ? d->Handle()
                                                                                                      : nullptr;
  };
  auto escape = [] { Xdotool("key Escape"); };
  auto clickThen = [](TControl* c, const std::function<void()>& arm) {
    arm();
    ClickMiddle(c);
  };
  auto headerPoint = [&](TPoint inHeader) {
    TcxPivotGridField* region = program.Field("Region");
    region->GetHeaderViewInfo()->CheckCalculated();
    const TRect header = region->GetHeaderViewInfo()->Bounds;
    return desktopcheck::At(pivot, TPoint(header.Left + inHeader.X, header.Top + inHeader.Y));
  };
  auto visibleHandle = [](TWinControl* c) -> HWND {
    return c && c->HandleAllocated() && IsWindowVisible(c->Handle()) ? c->Handle() : nullptr;
  };
  const TGoneWindow windows[] = {
      // A modal form of the program's and a dialog (the About box and the save dialog go the
      // same roads as these two).
      {"the export dialog", 0, [&](auto& arm) { clickThen(form->cxButton16, arm); },
       [&] { return shownDialog("TForm3"); }, [] { Xdotool("key alt+a"); }},
      {"the open dialog", 0, [&](auto& arm) { clickThen(form->cxButton18, arm); },
       [&] { return shownDialog("TFileDialogForm"); }, escape},
      {"the pivot grid's field list", 1,
       [&](auto& arm) {
         arm();
         pivot->Customization()->SetVisible(true);
       },
       [&] { return visibleHandle(pivot->Customization()->FormIfCreated()); },
       [&] { pivot->Customization()->SetVisible(false); }},
      {"the pivot grid's header menu", 1,
       [&](auto& arm) {
         arm();
         Xdotool("mousemove --sync " + headerPoint(TPoint(10, 8)) + " click 3");
       },
       [] { return desktopcheck::ShownWindowOfClass("TMenuWindow"); }, escape},
      {"the grid's filter drop-down", 0,
       [&](auto& arm) {
         const TPoint button = program.GridFilterButton();
         arm();
         desktopcheck::HoverAndClick(button);
       },
       [&] {
         return grid->HasFilterPopup() && grid->FilterPopup()->PopupVisible() ? visibleHandle(grid->FilterPopup())
                                                                              : nullptr;
       },
       escape},
      {"the pivot grid's field filter drop-down", 1,
       [&](auto& arm) {
         const TPoint button = program.PivotFilterButton("Region");
         arm();
         desktopcheck::HoverAndClick(button);
       },
       ShownDropDown, escape},
  };

  // A window asked to close while drawn is no other case than shown. In this order a window is
  // made anew for each case up to the destruction while closing, and one kept by the program
  // (the field list) is mapped again when asked to close before it is seen shown.
  const struct {
    TOtherClientAct act;
    TMoment moment;
  } cases[] = {{TOtherClientAct::Destroy, TMoment::Made},       {TOtherClientAct::Destroy, TMoment::Shown},
               {TOtherClientAct::Destroy, TMoment::Drawing},    {TOtherClientAct::Destroy, TMoment::Closing},
               {TOtherClientAct::AskToClose, TMoment::Shown},   {TOtherClientAct::AskToClose, TMoment::Made},
               {TOtherClientAct::AskToClose, TMoment::Closing}};
  for (const TGoneWindow& w : windows) {
    for (const auto& k : cases) {
      const TOtherClientAct act = k.act;
      const TMoment moment = k.moment;
      const String what =
          String(w.name) + (act == TOtherClientAct::Destroy ? " destroyed " : " asked to close ") + Name(moment);
      SCOPED_TRACE(what);
      watch.Kick(what);
      ASSERT_TRUE(program.ShowPage(w.page));
      dialog = nullptr;
      // The window's timers and watches last as long as the case.
      std::unique_ptr<TComponent, void (*)(TComponent*)> scope(new TComponent(nullptr), [](TComponent* c) { c->Free(); });
      std::optional<desktopcheck::TActOnTheNextWindowShown> other;
      bool acted = false;
      TRect last;
      auto arm = [&] {
        if (moment == TMoment::Made) other.emplace(act, 40, 40);
      };
      if (moment != TMoment::Made) {
        WhenTrue(scope.get(), [&] { return w.shown() && InputSent(); }, [&] {
          const HWND h = w.shown();
          last = ScreenRectOf(h);
          const unsigned long id = desktopcheck::DisplayedWindowOf(h);
          acted = true;
          if (moment == TMoment::Closing) {
            g_closing = {h, id, act};
            w.close();
          } else if (moment == TMoment::Shown && act == TOtherClientAct::Destroy) {
            Xdotool("windowclose " + IntToStr(Integer(id)));
          } else {
            desktopcheck::ActNowFromAnotherClient(act, id);
            if (moment == TMoment::Drawing)
              RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
          }
        });
      }
      // The program has taken in what the display had for it once the other client acted: a
      // close request sent then has reached it (or found its window gone).
      bool takenIn = false;
      auto tookItIn = [&] {
        if (!takenIn) desktopcheck::TakeDisplayEvents();
        return takenIn = true;
      };
      g_closingHook = SetWindowsHookEx(WH_CALLWNDPROC, &ActWhenClosing, nullptr, GetCurrentThreadId());
      w.open(arm);
      const bool ended = RunUntil([&] {
        return (moment == TMoment::Made ? other && other->Acted() : acted) && tookItIn() && InputSent() &&
               !w.shown() && Application->ModalLevel() == 0 && !desktopcheck::ShownWindowOfClass("TMenuWindow");
      });
      UnhookWindowsHookEx(g_closingHook);
      g_closingHook = nullptr;
      g_closing = {};
      EXPECT_TRUE(ended) << "it did not end as if closed: "
                         << (moment == TMoment::Made ? other->Acted() ? "acted on" : "not acted on"
                             : acted                 ? "acted on"
                                                     : "never shown")
                         << (w.shown() ? ", still shown" : "") << ", modal level " << Application->ModalLevel();
      ASSERT_FALSE(Application->Terminated()) << "the program ended";
      ASSERT_TRUE(IsWindowVisible(form->Handle())) << "the main window closed";
      if (!last.IsEmpty()) {
        EXPECT_TRUE(RunUntil([&] { return desktopcheck::DisplayedOver(form, last).differing == 0; }))
            << "the display still shows something else than the main window where the window was: "
            << desktopcheck::DisplayedOver(form, last).differing << " pixels differ in " << last.Left << ","
            << last.Top << " " << last.Width() << "x" << last.Height() << ", the main window at "
            << form->BoundsRect().Left << "," << form->BoundsRect().Top;
      }
      program.TakesInput(what);
    }
  }
}

TEST(SdlManagedApp, DISABLED_EveryWindowDestroyedOrAskedToCloseAtEachMomentEndsAsIfClosed) {
  EveryWindowDestroyedOrAskedToCloseAtEachMomentEndsAsIfClosed();
}

TEST(SdlAppWithoutWindowManager, DISABLED_EveryWindowDestroyedOrAskedToCloseAtEachMomentEndsAsIfClosed) {
  EveryWindowDestroyedOrAskedToCloseAtEachMomentEndsAsIfClosed();
}

// The field list destroyed by another client while a field is dragged out of it over the grid:
// the drag ends with the release, the list ends as if closed, and the display shows the main
// window again where the list and the drag's picture were.
void TheFieldListDestroyedWhileAFieldIsDraggedOutOfIt() {
  TProgram program;
  ASSERT_TRUE(program.imported) << "the sample was not imported (no display?)";
  desktopcheck::THangWatch watch(120);
  TForm1* form = program.form;
  TcxCustomPivotGrid* pivot = form->grdPivot;
  ASSERT_TRUE(program.ShowPage(1));
  // A field in no area, which the list shows.
  program.Field("SalesRep")->SetVisible(false);
  pivot->CheckChanges();
  pivot->Customization()->SetVisible(true);
  TCustomForm* list = pivot->Customization()->FormIfCreated();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(RunUntil([&] { return list->HandleAllocated() && IsWindowVisible(list->Handle()); }));
  // The list of the fields in no area.
  std::function<TcxListBox*(TWinControl*)> find = [&](TWinControl* in) -> TcxListBox* {
    for (Integer i = 0; i < in->ControlCount(); ++i) {
      if (auto* box = dynamic_cast<TcxListBox*>(in->Controls(i))) return box;
      if (auto* inner = dynamic_cast<TWinControl*>(in->Controls(i)))
        if (TcxListBox* box = find(inner)) return box;
    }
    return nullptr;
  };
  TcxListBox* fields = find(list);
  ASSERT_NE(fields, nullptr);
  ASSERT_GT(fields->Count(), 0);
  const unsigned long id = desktopcheck::DisplayedWindowOf(list->Handle());
  ASSERT_NE(id, 0ul);

  const TPoint from = fields->ClientToScreen(Middle(fields->ItemRect(0)));
  const TPoint to = pivot->ClientToScreen(TPoint(pivot->Width() / 2, pivot->Height() / 2));
  ASSERT_TRUE(desktopcheck::Press(from));
  for (int i = 1; i <= 3; ++i)
    desktopcheck::MoveWhilePressed(TPoint(from.X + (to.X - from.X) * i / 5, from.Y + (to.Y - from.Y) * i / 5));
  desktopcheck::ActNowFromAnotherClient(TOtherClientAct::Destroy, id);
  for (int i = 4; i <= 5; ++i)
    desktopcheck::MoveWhilePressed(TPoint(from.X + (to.X - from.X) * i / 5, from.Y + (to.Y - from.Y) * i / 5));
  EXPECT_TRUE(desktopcheck::Release());
  EXPECT_TRUE(RunUntil([&] { return !IsWindowVisible(list->Handle()) && GetCapture() == nullptr; }))
      << "the list did not end as if closed";
  ASSERT_FALSE(Application->Terminated()) << "the program ended";
  EXPECT_TRUE(RunUntil([&] { return desktopcheck::DisplayedOver(form, form->BoundsRect()).differing == 0; }))
      << "the display still shows the list or the drag's picture over the main window";
  program.TakesInput("the field list destroyed in a drag");
}

TEST(SdlManagedApp, DISABLED_TheFieldListDestroyedWhileAFieldIsDraggedOutOfItLeavesNothingOnTheScreen) {
  TheFieldListDestroyedWhileAFieldIsDraggedOutOfIt();
}

TEST(SdlAppWithoutWindowManager, DISABLED_TheFieldListDestroyedWhileAFieldIsDraggedOutOfItLeavesNothingOnTheScreen) {
  TheFieldListDestroyedWhileAFieldIsDraggedOutOfIt();
}

// Another client unmaps the main window and maps it again; takes the keyboard away (to no
// window) before a click into the main window; takes it away and gives it back. After each,
// keys reach the main window: Down moves the grouping grid's focused record.
void KeysReachTheMainWindowAfterItIsUnmappedOrLosesTheKeyboard() {
  TProgram program;
  ASSERT_TRUE(program.imported) << "the sample was not imported (no display?)";
  desktopcheck::THangWatch watch(120);
  TForm1* form = program.form;
  TcxGridTableController* grid = form->grvGrouping->GetController();
  program.TakesInput("nothing");
  const unsigned long id = desktopcheck::DisplayedWindowOf(form->Handle());
  ASSERT_NE(id, 0ul);
  const String main = IntToStr(Integer(id));
  struct TStep {
    const char* name;
    std::function<void()> act;
  } steps[] = {
      {"unmapped and mapped again", [&] {
         Xdotool("windowunmap --sync " + main);
         Xdotool("windowmap --sync " + main);
       }},
      {"the keyboard taken away, then a click", [&] {
         desktopcheck::FocusFromAnotherClient(0);
         program.TakesInput("the keyboard taken away");
       }},
      {"the keyboard taken away and given back", [&] {
         desktopcheck::FocusFromAnotherClient(0);
         desktopcheck::FocusFromAnotherClient(id);
       }},
  };
  for (const TStep& step : steps) {
    watch.Kick(step.name);
    step.act();
    ASSERT_TRUE(RunUntil([&] { return InputSent() && IsWindowVisible(form->Handle()) && !IsIconic(form->Handle()); }))
        << step.name;
    const Integer row = grid->FocusedRowIndex();
    Xdotool("key Down");
    EXPECT_TRUE(RunUntil([&] { return grid->FocusedRowIndex() == row + 1; })) << "Down, after " << step.name;
  }
}

TEST(SdlManagedApp, DISABLED_KeysReachTheMainWindowAfterItIsUnmappedOrLosesTheKeyboard) {
  KeysReachTheMainWindowAfterItIsUnmappedOrLosesTheKeyboard();
}

TEST(SdlAppWithoutWindowManager, DISABLED_KeysReachTheMainWindowAfterItIsUnmappedOrLosesTheKeyboard) {
  KeysReachTheMainWindowAfterItIsUnmappedOrLosesTheKeyboard();
}

// The window manager held back (a busy machine) while the field list is shown and hidden: the
// window manager maps it when it goes on, and the list, hidden by then, leaves the screen; shown
// again, it is mapped again; hidden, it goes.
TEST(SdlManagedApp, DISABLED_AWindowHiddenBeforeTheWindowManagerMapsItLeavesTheScreen) {
  TProgram program;
  ASSERT_TRUE(program.imported) << "the sample was not imported (no display?)";
  desktopcheck::THangWatch watch(120);
  ASSERT_TRUE(program.ShowPage(1));
  TcxPivotGridCustomization* customization = program.form->grdPivot->Customization();
  auto onScreen = [&] {
    TCustomForm* list = customization->FormIfCreated();
    return list && list->HandleAllocated() &&
           desktopcheck::ManagedWindow(desktopcheck::DisplayedWindowOf(list->Handle())).viewable;
  };
  customization->SetVisible(true);
  ASSERT_TRUE(RunUntil(onScreen)) << "the field list was not shown";
  customization->SetVisible(false);
  ASSERT_TRUE(RunUntil([&] { return !onScreen(); })) << "the field list was not hidden";
  {
    desktopcheck::TWindowManagerHeld held;
    ASSERT_TRUE(held.Held()) << "no window manager to hold";
    customization->SetVisible(true);
    desktopcheck::Sync();
    customization->SetVisible(false);
    desktopcheck::Sync();
  }
  // The window manager takes the requests in turn: once it has mapped a window asked for later,
  // it has got to the list's.
  { desktopcheck::TOtherProgramWindow later; }
  EXPECT_TRUE(RunUntil([&] { return !onScreen(); })) << "the field list hidden before the window manager mapped it is on the screen";
  customization->SetVisible(true);
  EXPECT_TRUE(RunUntil(onScreen)) << "the field list shown again is not on the screen";
  customization->SetVisible(false);
  EXPECT_TRUE(RunUntil([&] { return !onScreen(); })) << "the field list hidden again is on the screen";
}

// The pivot grid's filter button clicked while its drop-down is open closes the drop-down, and
// that click opens nothing; the next click there opens it again.
void TheFilterButtonClickedAgainClosesItsDropDown() {
  TProgram program;
  ASSERT_TRUE(program.imported) << "the sample was not imported (no display?)";
  desktopcheck::THangWatch watch(120);
  ASSERT_TRUE(program.ShowPage(1));
  const TPoint button = program.PivotFilterButton("Region");
  // The drop-down runs its own loop: a timer acts while it is shown. The first time it is
  // shown, the filter button is clicked again; each time after that, Esc closes it.
  // `seen`: the drop-down was shown at the timer's last look. A close and the next show can
  // both fall between two looks, so the check says when it knows the drop-down closed.
  int shown = 0;
  bool seen = false;
  auto* watchShown = new TTimer(program.form);
  watchShown->SetInterval(20);
  watchShown->SetOnTimer([&](TObject*) {
    const bool now = ShownDropDown() && InputSent();
    if (now && !seen) Xdotool(++shown == 1 ? "click 1" : "key Escape");
    seen = now;
  });
  desktopcheck::HoverAndClick(button);
  // Once the release is taken, the press before it has been handled.
  EXPECT_TRUE(RunUntil([&] { return shown > 0 && InputSent() && !ShownDropDown() && GetKeyState(VK_LBUTTON) >= 0; }))
      << "the click on its button did not close it";
  Settle();
  EXPECT_TRUE(RunUntil([&] { return InputSent() && !ShownDropDown(); }));
  EXPECT_EQ(shown, 1) << "the click that closed the drop-down opened it again";
  const int before = shown;
  seen = false;
  Xdotool("click 1");
  EXPECT_TRUE(RunUntil([&] { return shown == before + 1 && InputSent() && !ShownDropDown(); }))
      << "the next click on the filter button did not open it";
  watchShown->Free();
  program.TakesInput("the filter drop-down closed on its button");
}

TEST(SdlManagedApp, DISABLED_TheFilterButtonClickedAgainClosesItsDropDown) { TheFilterButtonClickedAgainClosesItsDropDown(); }

TEST(SdlAppWithoutWindowManager, DISABLED_TheFilterButtonClickedAgainClosesItsDropDown) {
  TheFilterButtonClickedAgainClosesItsDropDown();
}

}  // namespace gonewindows
