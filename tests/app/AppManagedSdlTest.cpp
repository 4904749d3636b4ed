// The program under a window manager (openbox), driven by real input from xdotool: the main
// window and the dialogs show one frame, the program's own (the window manager adds none);
// maximize fills the work area that a panel leaves and the window manager knows the window
// maximized; the window manager moves the window by its caption and sizes it by its frame;
// minimize and restore work from either side.
// Run alone: tests/support/desktop/run-desktop-checks.sh --window-manager build/tests/test_app
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/Unit1.h"
#include "app/Unit3.h"
#include "grid/cxGridFilterPopup.h"
#include "gridviews/cxGridTableController.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "rtl/SysUtils.h"
#include "tests/app/AppDesktopSupport.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "tests/support/desktop/ManagedDisplay.h"
#include "vcl/Dialogs.h"

using namespace korvan;

namespace {

using desktopcheck::InputSent;
using desktopcheck::ManagedWindow;
using desktopcheck::RunUntil;
using desktopcheck::TManagedWindow;
using desktopcheck::WhenShown;
using desktopcheck::WhenTrue;
using desktopcheck::Xdotool;

TRect ScreenRectOf(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r;
}

String FrameExtents(const TManagedWindow& m) {
  return IntToStr(m.frameLeft) + " " + IntToStr(m.frameRight) + " " + IntToStr(m.frameTop) + " " +
         IntToStr(m.frameBottom);
}

String Describe(const TRect& r) {
  return IntToStr(r.Left) + "," + IntToStr(r.Top) + " " + IntToStr(r.Width()) + "x" + IntToStr(r.Height());
}

// The window's one frame: the window manager has taken it in and added nothing around it.
void ExpectOneFrame(const TManagedWindow& m, const TRect& bounds, const String& what) {
  EXPECT_TRUE(m.extentsSet) << what;
  EXPECT_EQ(FrameExtents(m), "0 0 0 0") << what;
  EXPECT_EQ(m.outer, bounds) << what << ": the window manager's frame is the window";
}

// The moves and sizes the program runs itself (its own loops announce them with
// WM_ENTERSIZEMOVE); under a window manager there are none.
int g_ownMoveSizes = 0;
LRESULT CountOwnMoveSizes(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && reinterpret_cast<CWPSTRUCT*>(lParam)->message == WM_ENTERSIZEMOVE) ++g_ownMoveSizes;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The pointer pressed at `from` and taken to `to`, where the button goes up. The window
// manager runs the move or size once it has the pointer: until the window changes, the pointer
// keeps stepping between `to` and a pixel beside it (a motion before the window manager took
// the pointer moves nothing; and the program may hear of a move only at its end, so it is the
// window's frame on the display that is watched). Driven from a timer, so that it ends also when
// the program runs a loop of its own. Returns whether the program moved or sized the window
// itself.
bool DragByTheWindowManager(TCustomForm* owner, unsigned long id, TPoint from, TPoint to) {
  struct TState {
    TRect before;
    bool released = false;
    int step = 0;
  };
  auto state = std::make_shared<TState>();
  state->before = ManagedWindow(id).outer;
  g_ownMoveSizes = 0;
  HHOOK hook = SetWindowsHookEx(WH_CALLWNDPROC, &CountOwnMoveSizes, nullptr, GetCurrentThreadId());
  Xdotool("mousemove --sync " + desktopcheck::AtScreen(from) + " mousedown 1");
  WhenTrue(
      owner,
      [state, id, to] {
        if (state->released || ManagedWindow(id).outer != state->before) return true;
        if (InputSent())
          Xdotool("mousemove --sync " + desktopcheck::AtScreen(TPoint(to.X, to.Y + state->step++ % 2)));
        return false;
      },
      [state, to] {
        // (Not --sync: the pointer may be there already, and no motion would come.)
        if (!state->released) Xdotool("mousemove " + desktopcheck::AtScreen(to) + " mouseup 1");
        state->released = true;
      });
  const bool changed = RunUntil([state] { return state->released && InputSent(); });
  EXPECT_TRUE(changed) << "the window did not follow the drag";
  if (!changed) {
    state->released = true;
    Xdotool("mouseup 1");
    RunUntil(InputSent);
  }
  UnhookWindowsHookEx(hook);
  return g_ownMoveSizes > 0;
}

// The program's main window, shown; freed with the dialog hook and the backend also when a step
// fails early.
struct ManagedProgram {
  ManagedProgram() : form(CreateForm<TForm1>(Application)) {
    form->Show();
    desktopcheck::Sync();
  }
  ~ManagedProgram() {
    SetDialogShowHook(nullptr);
    desktopcheck::ReserveScreenBottom(0);
    form->Free();
    SetBackend(nullptr);
  }
  ManagedProgram(const ManagedProgram&) = delete;
  ManagedProgram& operator=(const ManagedProgram&) = delete;
  TForm1* form;
};

TEST(SdlManagedApp, DISABLED_OneFrameThatTheWindowManagerMovesSizesMaximizesAndMinimizes) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeKorvanApp();
  Application->SetTitle("Korvan for CSV");
  ManagedProgram program;
  TForm1* form = program.form;
  const HWND main = form->Handle();
  const TRect normal = ScreenRectOf(main);
  TManagedWindow m;
  ASSERT_TRUE(RunUntil([&] {
    m = ManagedWindow(desktopcheck::DisplayedWindowOf(main));
    return m.found && m.extentsSet && m.outer == ScreenRectOf(main);
  })) << "the window manager did not take the window in where the program has it";
  ExpectOneFrame(m, normal, "main window");
  EXPECT_EQ(m.outer.Width(), form->Width());
  EXPECT_EQ(m.outer.Height(), form->Height());
  const unsigned long id = m.id;
  auto now = [&] { return ManagedWindow(id); };

  // A panel at the bottom of the screen: maximized, the whole window lies above it.
  const TRect screen = desktopcheck::WorkArea();
  desktopcheck::ReserveScreenBottom(40);
  TRect work;
  ASSERT_TRUE(RunUntil([&] {
    work = desktopcheck::WorkArea();
    return work.Bottom == screen.Bottom - 40;
  })) << "the window manager's work area did not leave out the panel";
  desktopcheck::ClickAt(testing_support::CaptionButtonPoint(main, HTMAXBUTTON));
  EXPECT_TRUE(RunUntil([&] { return IsZoomed(main) && now().maximized && now().outer == work && ScreenRectOf(main) == work; }))
      << "maximized: " << ScreenRectOf(main).Width() << "x" << ScreenRectOf(main).Height() << ", the window manager "
      << (now().maximized ? "knows" : "does not know");
  THeadlessBackend::SaveScreenPng(testing_support::SheetPath("app_managed_maximized.png"));
  // The window manager restores and maximizes by itself (a key of its own, a pager): the program
  // follows; then the program's button restores.
  desktopcheck::AskToMaximize(id, false);
  EXPECT_TRUE(RunUntil([&] { return !IsZoomed(main) && now().outer == normal && ScreenRectOf(main) == normal; }))
      << "restored by the window manager: " << (IsZoomed(main) ? "zoomed " : "") << Describe(now().outer) << " "
      << Describe(ScreenRectOf(main));
  desktopcheck::AskToMaximize(id, true);
  EXPECT_TRUE(RunUntil([&] { return IsZoomed(main) && now().outer == work && ScreenRectOf(main) == work; }))
      << "maximized by the window manager";
  desktopcheck::ClickAt(testing_support::CaptionButtonPoint(main, HTMAXBUTTON));
  EXPECT_TRUE(RunUntil([&] { return !IsZoomed(main) && !now().maximized && now().outer == normal; }))
      << "restored by the button";

  // A double click on the caption maximizes and restores, also on the same point of the
  // maximized caption (the pointer's coordinates in the window do not change on the way).
  const TPoint caption(normal.Left + 120, testing_support::CaptionButtonPoint(main, HTCLOSE).Y);
  Xdotool("mousemove --sync " + desktopcheck::AtScreen(caption) + " click --repeat 2 --delay 80 1");
  EXPECT_TRUE(RunUntil([&] { return IsZoomed(main) && now().maximized && now().outer == work; }))
      << "maximized by a double click";
  Xdotool("mousemove --sync " + desktopcheck::AtScreen(TPoint(work.Left + 120, work.Top + caption.Y - normal.Top)) +
          " click --repeat 2 --delay 80 1");
  EXPECT_TRUE(RunUntil([&] { return !IsZoomed(main) && !now().maximized && now().outer == normal; }))
      << "restored by a double click on the point of the caption that maximized";

  // Moved by the caption, sized by the right edge of the frame.
  EXPECT_FALSE(DragByTheWindowManager(form, id, caption, TPoint(caption.X + 40, caption.Y + 30)))
      << "the program moved the window itself";
  const TRect moved = Bounds(normal.Left + 40, normal.Top + 30, normal.Width(), normal.Height());
  EXPECT_TRUE(RunUntil([&] { return ScreenRectOf(main) == moved && now().outer == moved; }))
      << "moved to " << ScreenRectOf(main).Left << "," << ScreenRectOf(main).Top;
  const TPoint edge(moved.Right - 2, (moved.Top + moved.Bottom) / 2);
  EXPECT_FALSE(DragByTheWindowManager(form, id, edge, TPoint(edge.X + 60, edge.Y)))
      << "the program sized the window itself";
  EXPECT_TRUE(RunUntil([&] { return ScreenRectOf(main).Width() == normal.Width() + 60 && now().outer == ScreenRectOf(main); }))
      << "sized to " << ScreenRectOf(main).Width();
  EXPECT_EQ(form->Width(), normal.Width() + 60);

  // Minimized by the button, brought back by the window manager; minimized by the window
  // manager (also while maximized), brought back by the program.
  desktopcheck::ClickAt(testing_support::CaptionButtonPoint(main, HTMINBUTTON));
  EXPECT_TRUE(RunUntil([&] { return IsIconic(main) && now().hidden && !now().viewable; })) << "minimized by the button";
  Xdotool("windowactivate " + IntToStr(Integer(id)));
  EXPECT_TRUE(RunUntil([&] { return !IsIconic(main) && !now().hidden && now().viewable; }))
      << "brought back by the window manager";
  for (bool maximized : {false, true}) {
    if (maximized) {
      ShowWindow(main, SW_MAXIMIZE);
      EXPECT_TRUE(RunUntil([&] { return now().maximized && now().outer == work; }));
    }
    Xdotool("windowminimize " + IntToStr(Integer(id)));
    EXPECT_TRUE(RunUntil([&] { return IsIconic(main) && !now().viewable; })) << "minimized by the window manager";
    ShowWindow(main, SW_RESTORE);
    EXPECT_TRUE(RunUntil([&] { return !IsIconic(main) && now().viewable && !now().hidden; }))
        << "brought back by the program";
    EXPECT_EQ(IsZoomed(main) != 0, maximized);
    EXPECT_EQ(now().maximized, maximized);
  }
}

TEST(SdlManagedApp, DISABLED_DialogsShowOneFrame) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeKorvanApp();
  Application->SetTitle("Korvan for CSV");
  std::vector<String> framed;
  // Each dialog, once the window manager has taken it in: one frame, then it is closed (the
  // export dialog by its OK button, which brings the save dialog).
  SetDialogShowHook([&](TCustomForm* d) {
    WhenShown(d, [&framed, d] {
      WhenTrue(
          d,
          [d] {
            // Taken in by the window manager, and where the program has it.
            const TManagedWindow m = ManagedWindow(desktopcheck::DisplayedWindowOf(d->Handle()));
            return m.found && m.extentsSet && m.outer == ScreenRectOf(d->Handle());
          },
          [&framed, d] {
            ExpectOneFrame(ManagedWindow(desktopcheck::DisplayedWindowOf(d->Handle())), ScreenRectOf(d->Handle()),
                           d->ClassName());
            framed.push_back(d->ClassName());
            if (auto* wizard = dynamic_cast<TForm3*>(d))
              desktopcheck::ClickAt(wizard->cxButton4, TPoint(wizard->cxButton4->Width() / 2, 5));
            else Xdotool("key Escape");
          });
    });
  });
  ManagedProgram program;
  TForm1* form = program.form;
  // The window manager has taken the main window in before the first click: a click where its
  // button will be, before it is mapped, reaches nothing.
  ASSERT_TRUE(RunUntil([&] {
    const TManagedWindow m = ManagedWindow(desktopcheck::DisplayedWindowOf(form->Handle()));
    return m.found && m.extentsSet && m.viewable && m.outer == ScreenRectOf(form->Handle()) &&
           GetActiveWindow() == form->Handle();
  })) << "the main window taken in";
  auto click = [](TControl* c) { desktopcheck::ClickAt(c, TPoint(c->Width() / 2, c->Height() / 2)); };
  struct TCase {
    TControl* button;
    std::vector<String> dialogs;
  } cases[] = {
      {form->cxButton7, {"TForm"}},                             // About: a message box
      {form->cxButton18, {"TFileDialogForm"}},                  // Import: the open dialog
      {form->cxButton16, {"TForm3", "TFileDialogForm"}},        // Export, then the save dialog
  };
  for (const TCase& c : cases) {
    framed.clear();
    click(c.button);
    EXPECT_TRUE(RunUntil([&] { return framed.size() == c.dialogs.size() && GetActiveWindow() == form->Handle(); }))
        << c.button->Name();
    EXPECT_EQ(framed, c.dialogs) << c.button->Name();
  }
}

// Another client destroys the grouping grid's filter drop-down (then Escape and a click on the
// grid), and the About box: each ends as if it had been closed (the drop-down closes, the modal
// loop ends, the main window stays), and the main window takes clicks and keys again. The
// program never waits for an event about a window that is gone (the watch ends it if it does).
// Run under a window manager and on a bare display (where no one hands the keyboard on).
void ADropDownAndADialogDestroyedByAnotherClientEndAsIfClosed() {
  appdesktop::TImportedProgram program;
  ASSERT_TRUE(program.imported) << "the sample was not imported";
  TForm1* form = program.form;
  desktopcheck::THangWatch watch(120);
  TcxGridDBTableView* view = form->grvGrouping;
  TcxGridTableController* controller = view->GetController();
  TcxControl* site = view->Site();
  // A click on a cell of the second record and Down: the grid takes both.
  auto takesInput = [&](const String& after) {
    const TRect row = view->GetViewInfo()->RecordsViewInfo()->Items(1)->Bounds;
    desktopcheck::ClickAt(site, TPoint(row.Left + 60, (row.Top + row.Bottom) / 2));
    EXPECT_TRUE(RunUntil([&] { return controller->FocusedRowIndex() == 1; })) << "a click, after " << after;
    Xdotool("key Down");
    EXPECT_TRUE(RunUntil([&] { return controller->FocusedRowIndex() == 2; })) << "Down, after " << after;
  };

  watch.Kick("the filter drop-down destroyed, then Escape and a click");
  auto opened = [&] { return controller->HasFilterPopup() && controller->FilterPopup()->PopupVisible(); };
  desktopcheck::HoverAndClick(program.GridFilterButton());
  ASSERT_TRUE(RunUntil(opened));
  desktopcheck::XdotoolAndWait(desktopcheck::DestroyFromAnotherClient(controller->FilterPopup()->Handle()));
  Xdotool("key Escape");
  EXPECT_TRUE(RunUntil([&] { return !opened(); })) << "the drop-down stayed open";
  takesInput("the drop-down");

  watch.Kick("the About box destroyed");
  std::vector<String> shown;
  SetDialogShowHook([&](TCustomForm* d) {
    shown.push_back(d->ClassName());
    WhenShown(d, [d] { Xdotool(desktopcheck::DestroyFromAnotherClient(d->Handle())); });
  });
  desktopcheck::ClickAt(form->cxButton7, TPoint(10, 10));
  EXPECT_TRUE(RunUntil([&] { return shown.size() == 1 && Application->ModalLevel() == 0; }));
  EXPECT_EQ(shown, std::vector<String>{"TForm"});
  takesInput("the About box");
}

TEST(SdlManagedApp, DISABLED_ADropDownAndADialogDestroyedByAnotherClientEndAsIfClosed) {
  ADropDownAndADialogDestroyedByAnotherClientEndAsIfClosed();
}

TEST(SdlAppWithoutWindowManager, DISABLED_ADropDownAndADialogDestroyedByAnotherClientEndAsIfClosed) {
  ADropDownAndADialogDestroyedByAnotherClientEndAsIfClosed();
}

// Plain forms shown and then moved and sized by the program: the window manager takes each in
// (at its own pace, and it may place a window elsewhere than asked) and the display shows it
// where the program has it.
TEST(SdlManagedApp, DISABLED_AWindowShownOrMovedIsWhereTheProgramHasIt) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeKorvanApp();
  for (int i = 0; i < 6; ++i) {
    auto* form = new TForm(nullptr);
    form->SetBounds(60 + 40 * i, 80 + 20 * i, 300, 200);
    form->Show();
    const unsigned long id = desktopcheck::DisplayedWindowOf(form->Handle());
    TManagedWindow m;
    auto whereTheProgramHasIt = [&] {
      m = ManagedWindow(id);
      return m.extentsSet && m.viewable && m.outer == ScreenRectOf(form->Handle());
    };
    EXPECT_TRUE(RunUntil(whereTheProgramHasIt)) << "window " << i << " shown: " << Describe(m.outer) << " against "
                                                << Describe(ScreenRectOf(form->Handle()));
    form->SetBounds(form->Left() + 200, form->Top() + 30, 320, 210);
    EXPECT_TRUE(RunUntil(whereTheProgramHasIt)) << "window " << i << " moved: " << Describe(m.outer) << " against "
                                                << Describe(ScreenRectOf(form->Handle()));
    form->Free();
  }
  SetBackend(nullptr);
}

// On a display without a window manager yet (one started later takes the windows in as they
// are): the main window and a dialog ask for no frame of a window manager's own.
TEST(SdlAppFrame, DISABLED_WindowsAskForNoFrameOfAWindowManager) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeKorvanApp();
  Application->SetTitle("Korvan for CSV");
  std::vector<String> seen, asked;
  SetDialogShowHook([&](TCustomForm* d) {
    WhenShown(d, [&seen, &asked, d] {
      seen.push_back(d->ClassName());
      if (ManagedWindow(desktopcheck::DisplayedWindowOf(d->Handle())).asksForNoFrame) asked.push_back(d->ClassName());
      Xdotool("key Escape");
    });
  });
  ManagedProgram program;
  EXPECT_TRUE(ManagedWindow(desktopcheck::DisplayedWindowOf(program.form->Handle())).asksForNoFrame) << "main window";
  desktopcheck::ClickAt(program.form->cxButton7, TPoint(10, 10));  // About: a message box
  EXPECT_TRUE(RunUntil([&] { return !seen.empty() && GetActiveWindow() == program.form->Handle(); }));
  EXPECT_EQ(asked, seen);
  EXPECT_EQ(seen, std::vector<String>{"TForm"});
}

}  // namespace
