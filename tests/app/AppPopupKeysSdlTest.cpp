// The desktop's conventions for popups and dialogs, with real input, under a window manager
// (openbox) and on a bare display: a menu or drop-down open holds the keyboard, and Alt+F4 or a
// window manager's Close of the main window then closes that popup and nothing else; a modal
// dialog is marked as its owner's dialog and modal, and coming back to the program (a click on
// the main window behind it, the window manager's activation) hands the keyboard to it; Alt+F4
// closes a dialog whatever control has the focus, and a click on the main window behind the
// dialog closes the list a combo box of the dialog dropped down.
// Run alone: tests/support/desktop/run-desktop-checks.sh [--window-manager] build/tests/test_app
//   --gtest_filter='*Keyboard*:*Modal*:*AltF4*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/Unit1.h"
#include "app/Unit3.h"
#include "backend/Sdl.h"
#include "editors-extra/cxFilterDialog.h"
#include "foundation/cxContainer.h"
#include "grid/cxGridFilterPopup.h"
#include "gridviews/cxGridTableController.h"
#include "gridviews/cxGridTableViewInfo.h"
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
namespace popupkeys {

using desktopcheck::InputSent;
using desktopcheck::RunUntil;
using desktopcheck::Settle;
using desktopcheck::WhenShown;
using desktopcheck::WhenTrue;
using desktopcheck::Xdotool;

using appdesktop::ClickMiddle;
using appdesktop::Middle;
using appdesktop::ShownDropDown;

// The program as it starts: the sample imported, the grouping grid grouped by Region, the pivot
// grid with Region in the rows and the sum of Quantity in the data. Asking the main window to
// close is counted and refused, so that a close that would end the program shows without ending
// it.
struct TProgram : appdesktop::TImportedProgram {
  TProgram() : TImportedProgram(kApplicationsMainForm) {
    form->OnCloseQuery = [this](TObject*, bool& canClose) {
      ++closesAsked;
      canClose = false;
    };
    if (!imported) return;
    TcxGridDBTableView* view = form->grvGrouping;
    for (Integer i = 0; i < view->GetColumnCount(); ++i)
      if (auto* c = static_cast<TcxGridDBColumn*>(view->GetColumn(i)); c->DataBinding()->FieldName() == "Region")
        c->SetGroupIndex(0);
    Field("Region")->SetArea(faRow);
    Field("Quantity")->SetArea(faData);
    Field("Quantity")->SetSummaryType(stSum);
    form->grdPivot->CheckChanges();
    Settle();
  }
  ~TProgram() { form->OnCloseQuery = nullptr; }
  TcxGridFilterPopup* GridFilterPopup() {
    TcxGridTableController* grid = form->grvGrouping->GetController();
    return grid->HasFilterPopup() && grid->FilterPopup()->PopupVisible() ? grid->FilterPopup() : nullptr;
  }

  int closesAsked = 0;
};

// Runs `act` from a timer of `owner` once the checks' bound of a wait passed (also within a loop
// the program runs meanwhile): what ends a dialog or a popup that a failing step left open, so
// that the check goes on. Only a failing check gets there: a busy machine only makes a passing
// one slower.
void AfterTheWait(TComponent* owner, std::function<void()> act) {
  const uint64_t start = GetTickCount();
  WhenTrue(owner, [start] { return GetTickCount() - start >= uint64_t(desktopcheck::kWait); }, std::move(act));
}

// A point of the main window (in its client area) that none of the rectangles covers.
TPoint UncoveredPointOf(TCustomForm* form, const std::vector<TRect>& covers) {
  const TRect client(form->ClientToScreen(TPoint(0, 0)),
                     form->ClientToScreen(TPoint(form->ClientWidth(), form->ClientHeight())));
  for (const TPoint p : {TPoint(client.Left + 6, client.Top + 6), TPoint(client.Right - 6, client.Top + 6),
                         TPoint(client.Left + 6, client.Bottom - 6), TPoint(client.Right - 6, client.Bottom - 6)})
    if (std::none_of(covers.begin(), covers.end(), [p](const TRect& r) { return r.Contains(p); })) return p;
  ADD_FAILURE() << "every corner of the main window is covered";
  return client.TopLeft();
}

// A popup of the program: how it opens, and which of its windows is shown (null when none).
struct TPopup {
  const char* name;
  int page;
  std::function<void()> open;
  std::function<HWND()> shown;
};

// The popups that hold the keyboard while open: the pivot grid's field header menu and the two
// filter drop-downs.
std::vector<TPopup> PopupsOf(TProgram& program) {
  TcxCustomPivotGrid* pivot = program.form->grdPivot;
  return {
      {"the pivot grid's field header menu", 1,
       [&program, pivot] {
         TcxPivotGridField* product = program.Field("Product");
         product->GetHeaderViewInfo()->CheckCalculated();
         const TRect header = product->GetHeaderViewInfo()->Bounds;
         ASSERT_FALSE(header.IsEmpty());
         Xdotool("mousemove --sync " + desktopcheck::At(pivot, TPoint(header.Left + 10, Middle(header).Y)) + " click 3");
       },
       [] { return desktopcheck::ShownWindowOfClass("TMenuWindow"); }},
      {"the grid's filter drop-down", 0, [&program] { desktopcheck::HoverAndClick(program.GridFilterButton()); },
       [&program] {
         TcxGridFilterPopup* p = program.GridFilterPopup();
         return p && p->HandleAllocated() ? p->Handle() : nullptr;
       }},
      {"the pivot grid's field filter drop-down", 1,
       [&program] { desktopcheck::HoverAndClick(program.PivotFilterButton("Region")); }, ShownDropDown},
  };
}

// What became of a popup opened and acted on by OpenAndAct.
struct TActedOn {
  bool held = false;   // the keyboard was held when the act came
  bool acted = false;
  uint64_t actedAt = 0;
  bool stayed = false;  // still open once the wait after the act was over
  bool heldWhileStaying = false;
};

// Opens the popup and, once it is shown, does `act` (from timers of `scope`: a menu and a
// drop-down that takes the focus run loops of their own). Still open once the wait after the act
// is over, the window system's close ends it (its Escape may reach nothing), so that the check
// goes on.
void OpenAndAct(TComponent* scope, const TPopup& popup, std::function<void(HWND popup)> act, TActedOn& r) {
  WhenTrue(scope, [&popup] { return popup.shown() && InputSent(); }, [&popup, act, &r] {
    r.held = desktopcheck::KeyboardHeldByAClient();
    act(popup.shown());
    r.acted = true;
    r.actedAt = GetTickCount();
  });
  WhenTrue(scope, [&popup, &r] { return r.acted && GetTickCount() - r.actedAt > uint64_t(desktopcheck::kWait) && popup.shown(); },
           [&popup, &r] {
             r.stayed = true;
             r.heldWhileStaying = desktopcheck::KeyboardHeldByAClient();
             PostMessage(popup.shown(), WM_NATIVECLOSE, NATIVECLOSE_ASKED, 0);
           });
  popup.open();
}

// Each popup open holds the keyboard (another client cannot have it: a window manager's own
// keys do not work meanwhile), and Alt+F4, or the window manager's Close of the main window (what
// openbox's Alt+F4 asks when the keyboard is not held), closes the popup and nothing else: the
// main window is not asked to close. With nothing open, Alt+F4 asks the main window to close.
void APopupHoldsTheKeyboardAndACloseClosesOnlyIt() {
  TProgram program;
  ASSERT_TRUE(program.imported) << "the sample was not imported (no display?)";
  desktopcheck::THangWatch watch(120);
  TForm1* form = program.form;
  const unsigned long mainId = desktopcheck::DisplayedWindowOf(form->Handle());
  ASSERT_NE(mainId, 0ul);
  const std::vector<TPopup> popups = PopupsOf(program);
  const struct {
    const char* name;
    std::function<void()> act;
  } closes[] = {
      {"Alt+F4", [] { Xdotool("key alt+F4"); }},
      {"the window manager's Close of the main window",
       [mainId] { desktopcheck::ActNowFromAnotherClient(desktopcheck::TOtherClientAct::AskToClose, mainId); }},
  };
  for (const TPopup& popup : popups) {
    for (const auto& close : closes) {
      const String what = String(popup.name) + ", " + close.name;
      SCOPED_TRACE(what);
      watch.Kick(what);
      ASSERT_TRUE(program.ShowPage(popup.page));
      // The popup's timers last as long as the case.
      std::unique_ptr<TComponent, void (*)(TComponent*)> scope(new TComponent(nullptr), [](TComponent* c) { c->Free(); });
      TActedOn r;
      OpenAndAct(scope.get(), popup, [&close](HWND) { close.act(); }, r);
      // (Alt let go too: a key held down stays so for what comes next.)
      EXPECT_TRUE(RunUntil([&] { return r.acted && InputSent() && !popup.shown() && GetAsyncKeyState(VK_MENU) >= 0; }));
      EXPECT_FALSE(r.stayed) << "the popup stayed open";
      EXPECT_TRUE(r.held) << "the keyboard was not held while the popup was open";
      EXPECT_TRUE(RunUntil([] { return !desktopcheck::KeyboardHeldByAClient(); })) << "the keyboard stayed held";
      Settle();
      EXPECT_EQ(program.closesAsked, 0) << "the main window was asked to close";
      ASSERT_FALSE(Application->Terminated()) << "the program ended";
      ASSERT_TRUE(IsWindowVisible(form->Handle())) << "the main window closed";
      program.closesAsked = 0;
    }
  }
  // Nothing open: Alt+F4 is the main window's close (on a bare display the program's own key,
  // under openbox the window manager's).
  watch.Kick("Alt+F4 with nothing open");
  Xdotool("key alt+F4");
  EXPECT_TRUE(RunUntil([&] { return program.closesAsked == 1 && InputSent() && GetAsyncKeyState(VK_MENU) >= 0; }))
      << "Alt+F4 did not ask the main window to close";
}

TEST(SdlManagedApp, DISABLED_APopupHoldsTheKeyboardAndACloseClosesOnlyIt) { APopupHoldsTheKeyboardAndACloseClosesOnlyIt(); }

TEST(SdlAppWithoutWindowManager, DISABLED_APopupHoldsTheKeyboardAndACloseClosesOnlyIt) {
  APopupHoldsTheKeyboardAndACloseClosesOnlyIt();
}

// Whatever ends a popup's attention closes it and lets go of the keyboard (another client's grab
// of it then succeeds): a click on another program's window or in the main window beside the
// popup, another program taking the keyboard (by itself, or given it by the window manager), and
// the main window unmapped, moved or sized by another client or minimized by the window manager.
// Where another program has the keyboard then, the keys typed next reach it and nothing of the
// program's; where the program keeps it, the key typed next opens nothing again.
void WhatEndsAPopupsAttentionClosesItAndLetsGoOfTheKeyboard(bool managed) {
  TProgram program;
  ASSERT_TRUE(program.imported) << "the sample was not imported (no display?)";
  desktopcheck::THangWatch watch(120);
  TForm1* form = program.form;
  const unsigned long mainId = desktopcheck::DisplayedWindowOf(form->Handle());
  ASSERT_NE(mainId, 0ul);
  desktopcheck::TOtherProgramWindow other;
  ASSERT_NE(other.Id(), 0ul);
  const std::vector<TPopup> popups = PopupsOf(program);
  const TRect home = form->BoundsRect();
  const String mainWindow = IntToStr(Integer(mainId));
  auto mainBack = [&] {
    return InputSent() && IsWindowVisible(form->Handle()) && !IsIconic(form->Handle()) && form->BoundsRect() == home &&
           desktopcheck::ManagedWindow(mainId).viewable;
  };
  // Who has the keyboard after a road: the program, the other program, or the other program if
  // the click reached it (a popup that has the mouse may take the click itself, and the program
  // keeps the keyboard then, as the desktop's toolkits do).
  enum TKeyboardAfter { kProgram, kOther, kOtherIfClicked };
  const struct {
    const char* name;
    bool managedOnly;
    TKeyboardAfter keyboardAfter;
    std::function<void(HWND popup)> act;
    // What brings the main window back as it was (none: nothing to do).
    std::function<void()> back;
  } roads[] = {
      {"a click on another program's window", false, kOtherIfClicked,
       [&](HWND) { desktopcheck::ClickAt(Middle(other.Shown())); }, nullptr},
      {"a click on the main window beside the popup", false, kProgram,
       [&](HWND popup) { desktopcheck::ClickAt(UncoveredPointOf(form, {appdesktop::ScreenRectOf(popup), other.Shown()})); },
       nullptr},
      {"another program takes the keyboard", false, kOther, [&](HWND) { desktopcheck::FocusFromAnotherClient(other.Id()); },
       nullptr},
      {"the window manager activates another program", true, kOther,
       [&](HWND) { Xdotool("windowactivate " + IntToStr(Integer(other.Id()))); }, nullptr},
      {"another client unmaps the main window", false, kProgram, [&](HWND) { Xdotool("windowunmap " + mainWindow); },
       [&] { Xdotool("windowmap " + mainWindow); }},
      {"another client moves the main window", false, kProgram,
       [&](HWND) { Xdotool("windowmove " + mainWindow + " " + IntToStr(home.Left + 40) + " " + IntToStr(home.Top + 30)); },
       [&] { Xdotool("windowmove " + mainWindow + " " + IntToStr(home.Left) + " " + IntToStr(home.Top)); }},
      {"another client sizes the main window", false, kProgram,
       [&](HWND) { Xdotool("windowsize " + mainWindow + " " + IntToStr(home.Width() + 40) + " " + IntToStr(home.Height() + 30)); },
       [&] { Xdotool("windowsize " + mainWindow + " " + IntToStr(home.Width()) + " " + IntToStr(home.Height())); }},
      {"the window manager minimizes the main window", true, kProgram, [&](HWND) { Xdotool("windowminimize " + mainWindow); },
       [&] { Xdotool("windowactivate " + mainWindow); }},
  };
  for (const auto& road : roads) {
    if (road.managedOnly && !managed) continue;
    for (const TPopup& popup : popups) {
      const String what = String(popup.name) + ", " + road.name;
      SCOPED_TRACE(what);
      watch.Kick(what);
      ASSERT_TRUE(program.ShowPage(popup.page));
      std::unique_ptr<TComponent, void (*)(TComponent*)> scope(new TComponent(nullptr), [](TComponent* c) { c->Free(); });
      TActedOn r;
      bool closed = false, again = false;
      const int clicksBefore = other.Clicks();
      // Open again once closed (by a key typed next, inside the loop it runs then): closed again.
      WhenTrue(scope.get(), [&] { return closed && popup.shown(); }, [&] {
        again = true;
        PostMessage(popup.shown(), WM_NATIVECLOSE, NATIVECLOSE_ASKED, 0);
      });
      OpenAndAct(scope.get(), popup, road.act, r);
      EXPECT_TRUE(RunUntil([&] { return r.acted && InputSent() && !popup.shown(); }));
      closed = true;
      EXPECT_TRUE(r.held) << "the keyboard was not held while the popup was open";
      EXPECT_FALSE(r.stayed) << "the popup stayed open";
      EXPECT_FALSE(r.heldWhileStaying) << "the keyboard stayed held while the popup stayed open";
      EXPECT_TRUE(RunUntil([] { return !desktopcheck::KeyboardHeldByAClient(); })) << "the keyboard stayed held";
      // Another program that has the keyboard now (given it, or clicked) gets the key typed next;
      // else the program does, and it opens nothing again.
      desktopcheck::Sync();
      Settle();
      const bool otherHasIt = desktopcheck::KeyboardWindow() == other.Id();
      if (road.keyboardAfter == kOther || (road.keyboardAfter == kOtherIfClicked && other.Clicks() > clicksBefore)) {
        EXPECT_TRUE(otherHasIt) << "the program took the keyboard back from the other program";
      }
      const int keysBefore = other.KeysTyped();
      Xdotool("key q");
      if (otherHasIt) {
        EXPECT_TRUE(RunUntil([&] { return InputSent() && other.KeysTyped() > keysBefore; })) << "the key did not reach the other program";
      } else {
        RunUntil(InputSent);
        desktopcheck::Sync();
        Settle();
      }
      EXPECT_TRUE(RunUntil([&] { return !popup.shown(); }));
      EXPECT_FALSE(again) << "the key typed next opened the popup again";
      EXPECT_TRUE(RunUntil([] { return !desktopcheck::KeyboardHeldByAClient(); })) << "the keyboard is held again";
      // The main window back as it was, with the keyboard.
      if (road.back) road.back();
      EXPECT_TRUE(RunUntil(mainBack)) << "the main window did not come back";
      if (desktopcheck::KeyboardWindow() != mainId) desktopcheck::FocusFromAnotherClient(mainId);
      EXPECT_TRUE(RunUntil([&] { return GetForegroundWindow() == form->Handle() && desktopcheck::KeyboardWindow() == mainId; }))
          << "the main window did not get the keyboard back";
      EXPECT_EQ(program.closesAsked, 0) << "the main window was asked to close";
      program.closesAsked = 0;
      ASSERT_FALSE(Application->Terminated()) << "the program ended";
    }
  }
}

TEST(SdlManagedApp, DISABLED_WhatEndsAPopupsAttentionClosesItAndLetsGoOfTheKeyboard) {
  WhatEndsAPopupsAttentionClosesItAndLetsGoOfTheKeyboard(true);
}

TEST(SdlAppWithoutWindowManager, DISABLED_WhatEndsAPopupsAttentionClosesItAndLetsGoOfTheKeyboard) {
  WhatEndsAPopupsAttentionClosesItAndLetsGoOfTheKeyboard(false);
}

// Opens the Custom Filter dialog of the grouping grid's second column: its filter drop-down,
// then "(Custom...)".
void OpenCustomFilter(TProgram& program) {
  desktopcheck::HoverAndClick(program.GridFilterButton());
  ASSERT_TRUE(RunUntil([&] { return program.GridFilterPopup() != nullptr; }));
  TcxGridFilterPopup* popup = program.GridFilterPopup();
  const Integer custom = popup->Strings()->IndexOf("(Custom...)");
  ASSERT_GE(custom, 0);
  // A user clicks what the display shows: the drop-down's window mapped, not only opened.
  const unsigned long shownAs = desktopcheck::DisplayedWindowOf(popup->Handle());
  ASSERT_TRUE(RunUntil([&] { return program.GridFilterPopup() == popup && desktopcheck::ManagedWindow(shownAs).viewable; }))
      << "the filter drop-down was not shown on the display";
  desktopcheck::ClickAt(popup->ListBox(), TPoint(20, Middle(popup->ListBox()->ItemRect(custom)).Y));
}

// Each modal dialog is marked for a window manager as its owner's dialog (WM_TRANSIENT_FOR) and
// as modal (_NET_WM_STATE_MODAL). Another program takes the keyboard; coming back to the program
// by activating its main window (a click on it on a bare display; the window manager's
// activation under openbox, as a task bar or Alt+Tab does; another client giving the main window
// the keyboard) hands the keyboard to the dialog: its key then closes it.
void AModalDialogTakesTheKeyboardWhenItsOwnerIsActivated(bool managed) {
  TProgram program;
  ASSERT_TRUE(program.imported) << "the sample was not imported (no display?)";
  desktopcheck::THangWatch watch(120);
  TForm1* form = program.form;
  const unsigned long mainId = desktopcheck::DisplayedWindowOf(form->Handle());
  ASSERT_NE(mainId, 0ul);
  desktopcheck::TOtherProgramWindow other;
  ASSERT_NE(other.Id(), 0ul);
  const struct {
    const char* name;
    const char* className;
    std::function<void()> open;
    const char* key;  // what closes it
  } dialogs[] = {
      {"About", "TForm", [&] { ClickMiddle(form->cxButton7); }, "Escape"},
      {"the Export Wizard", "TForm3", [&] { ClickMiddle(form->cxButton16); }, "alt+a"},
      {"the Custom Filter dialog", "TcxFilterDialog", [&] { OpenCustomFilter(program); }, "Escape"},
  };
  // Ways back to the program by its main window.
  const struct {
    const char* name;
    std::function<void(TCustomForm* dialog)> back;
  } ways[] = {
      {managed ? "the window manager's activation" : "a click on a point of it that the dialog does not cover",
       [&](TCustomForm* dialog) {
         if (managed) Xdotool("windowactivate " + IntToStr(Integer(mainId)));
         else desktopcheck::ClickAt(UncoveredPointOf(form, {dialog->BoundsRect(), other.Asked()}));
       }},
      // (As a window manager that knows nothing of the dialog does.)
      {"another client gives it the keyboard", [&](TCustomForm*) { desktopcheck::FocusFromAnotherClient(mainId); }},
  };
  for (const auto& way : ways) {
    for (const auto& d : dialogs) {
      SCOPED_TRACE(String(d.name) + ", back by " + way.name);
      watch.Kick(String(d.name) + ", back by " + way.name);
      ASSERT_TRUE(program.ShowPage(0));
      TWeakRef<TCustomForm> dialog;
      bool shown = false, away = false, back = false, keyed = false, rescued = false;
      desktopcheck::TManagedWindow marks;
      unsigned long dialogId = 0;
      SetDialogShowHook([&](TCustomForm* opened) {
        if (std::strcmp(opened->ClassName().c_str(), d.className) != 0) return;
        dialog = opened;
        WhenShown(opened, [&, opened] {
          shown = true;
          dialogId = desktopcheck::DisplayedWindowOf(opened->Handle());
          AfterTheWait(opened, [&rescued, opened] {
            rescued = true;
            opened->SetModalResult(mrCancel);
          });
          // Another program takes the keyboard; the program hears that it is no longer active.
          if (managed) Xdotool("windowactivate " + IntToStr(Integer(other.Id())));
          else desktopcheck::FocusFromAnotherClient(other.Id());
          WhenTrue(opened, [] { return InputSent() && GetForegroundWindow() == nullptr; }, [&, opened] {
            away = true;
            // How the display marks it (under openbox, the window manager's view).
            marks = desktopcheck::ManagedWindow(dialogId);
            way.back(opened);
            WhenTrue(
                opened, [&] { return InputSent() && desktopcheck::KeyboardWindow() == dialogId; },
                [&] {
                  back = true;
                  desktopcheck::Sync();
                  Xdotool(String("key ") + d.key);
                  keyed = true;
                });
          });
        });
      });
      d.open();
      const bool closed = RunUntil([&] {
                            return keyed && InputSent() && Application->ModalLevel() == 0 &&
                                   GetAsyncKeyState(VK_MENU) >= 0;
                          }) && !rescued;
      EXPECT_TRUE(shown) << "the dialog was not shown";
      EXPECT_EQ(marks.transientFor, mainId) << "not marked as the main window's dialog";
      EXPECT_TRUE(marks.modal) << "not marked modal";
      EXPECT_TRUE(away) << "the program did not hear that another program took the keyboard";
      EXPECT_TRUE(back) << "the keyboard did not come to the dialog";
      EXPECT_TRUE(closed) << "its key did not close it";
      if (!closed) {
        // So that the next case starts with none open.
        if (TCustomForm* f = dialog.Get()) f->SetModalResult(mrCancel);
        RunUntil([] { return Application->ModalLevel() == 0; });
      }
      SetDialogShowHook(nullptr);
      EXPECT_EQ(program.closesAsked, 0);
    }
  }
}

TEST(SdlManagedApp, DISABLED_AModalDialogTakesTheKeyboardWhenItsOwnerIsActivated) {
  AModalDialogTakesTheKeyboardWhenItsOwnerIsActivated(true);
}

TEST(SdlAppWithoutWindowManager, DISABLED_AModalDialogTakesTheKeyboardWhenItsOwnerIsActivated) {
  AModalDialogTakesTheKeyboardWhenItsOwnerIsActivated(false);
}

// A dialog is marked modal while its owner is disabled, and no longer while it is disabled itself
// (a dialog of its own is up) or once its owner is enabled: what the display (under openbox, the
// window manager, asked once the dialog is mapped) has follows each change.
void AModalMarkFollowsTheDisablingOfTheWindows() {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeKorvanApp();
  auto* main = new TForm(nullptr);
  main->SetBounds(100, 100, 500, 350);
  main->Show();
  auto* dialog = new TForm(nullptr);
  dialog->SetPopupParent(main);
  dialog->SetBounds(180, 160, 250, 150);
  EnableWindow(main->Handle(), FALSE);
  dialog->Show();
  const unsigned long id = desktopcheck::DisplayedWindowOf(dialog->Handle());
  auto marked = [id](bool modal) {
    return [id, modal] {
      const desktopcheck::TManagedWindow m = desktopcheck::ManagedWindow(id);
      return m.viewable && m.modal == modal;
    };
  };
  EXPECT_TRUE(RunUntil(marked(true))) << "shown while its owner is disabled";
  EnableWindow(dialog->Handle(), FALSE);
  EXPECT_TRUE(RunUntil(marked(false))) << "disabled itself";
  // The dialog's own dialog is marked as the dialog's (not as the main window's), and modal.
  auto* inner = new TForm(nullptr);
  inner->SetPopupParent(dialog);
  inner->SetBounds(220, 200, 200, 120);
  inner->Show();
  const unsigned long innerId = desktopcheck::DisplayedWindowOf(inner->Handle());
  EXPECT_TRUE(RunUntil([innerId, id] {
    const desktopcheck::TManagedWindow m = desktopcheck::ManagedWindow(innerId);
    return m.viewable && m.modal && m.transientFor == id;
  })) << "the dialog's own dialog is not marked as its dialog";
  inner->Free();
  EnableWindow(dialog->Handle(), TRUE);
  EXPECT_TRUE(RunUntil(marked(true))) << "enabled again";
  EnableWindow(main->Handle(), TRUE);
  EXPECT_TRUE(RunUntil(marked(false))) << "its owner enabled";
  dialog->Free();
  main->Free();
  SetBackend(nullptr);
}

TEST(SdlManagedApp, DISABLED_AModalMarkFollowsTheDisablingOfTheWindows) { AModalMarkFollowsTheDisablingOfTheWindows(); }

TEST(SdlAppWithoutWindowManager, DISABLED_AModalMarkFollowsTheDisablingOfTheWindows) {
  AModalMarkFollowsTheDisablingOfTheWindows();
}

// In the Custom Filter dialog, with its first combo box focused: Alt+F4 closes the dialog, and
// only it. With the combo box's list dropped down, a click on the main window (disabled behind
// the dialog) closes the list; the dialog stays.
void AltF4ClosesTheDialogAndAClickOutsideClosesItsList() {
  TProgram program;
  ASSERT_TRUE(program.imported) << "the sample was not imported (no display?)";
  desktopcheck::THangWatch watch(120);
  const unsigned long mainId = desktopcheck::DisplayedWindowOf(program.form->Handle());
  for (const bool listFirst : {false, true}) {
    const String what = listFirst ? "the list dropped down, then a click on the main window" : "Alt+F4";
    SCOPED_TRACE(what);
    watch.Kick(what);
    TWeakRef<TcxFilterDialog> dialog;
    bool listClosed = false, keyed = false, rescued = false;
    unsigned long dialogId = 0;
    const char* waitingFor = "the dialog to show";
    // Where the check stands, for a failure: what it waited for, the focus and the keyboard.
    const auto where = [&] {
      String out = String("waiting for ") + waitingFor;
      if (TcxFilterDialog* f = dialog.Get())
        out += String("; the combo box focused: ") + (f->cbOperator1->Focused() ? "yes" : "no") +
               ", its list down: " + (f->cbOperator1->DroppedDown() ? "yes" : "no") +
               ", the dialog active: " + (GetActiveWindow() == f->Handle() ? "yes" : "no");
      return out + ", the filter drop-down open: " + (program.GridFilterPopup() ? "yes" : "no") + ", modal level " +
             IntToStr(Application->ModalLevel()) + ", the display's keyboard on " +
             IntToStr(Integer(desktopcheck::KeyboardWindow())) + " (the dialog " + IntToStr(Integer(dialogId)) +
             ", the main window " + IntToStr(Integer(mainId)) + ")";
    };
    String stuck;
    SetDialogShowHook([&](TCustomForm* shown) {
      auto* custom = dynamic_cast<TcxFilterDialog*>(shown);
      if (!custom) return;
      dialog = custom;
      WhenShown(custom, [&, custom] {
        dialogId = desktopcheck::DisplayedWindowOf(custom->Handle());
        AfterTheWait(custom, [&, custom] {
          rescued = true;
          stuck = where();
          if (custom->cbOperator1->DroppedDown()) custom->cbOperator1->SetDroppedDown(false);
          custom->SetModalResult(mrCancel);
        });
        // (The first combo box has the focus as the dialog comes up.) A user presses the keys
        // once the dialog has the display's keyboard: under a window manager, its Alt+F4 closes
        // the window it gave the keyboard to, which until then is the main window.
        TcxComboBox* combo = custom->cbOperator1;
        waitingFor = "the combo box's focus and the display's keyboard";
        const auto ready = [&, combo] {
          return InputSent() && combo->Focused() && desktopcheck::KeyboardWindow() == dialogId;
        };
        WhenTrue(custom, ready, [&, combo, custom] {
          if (!listFirst) {
            Xdotool("key alt+F4");
            keyed = true;
            waitingFor = "the dialog to close";
            return;
          }
          Xdotool("key alt+Down");
          waitingFor = "the list to drop down";
          WhenTrue(custom, [combo] { return InputSent() && combo->DroppedDown(); }, [&, combo, custom] {
            desktopcheck::ClickAt(UncoveredPointOf(program.form, {custom->BoundsRect()}));
            waitingFor = "the click to close the list";
            WhenTrue(custom, [combo] { return InputSent() && !combo->DroppedDown(); }, [&, custom] {
              listClosed = Application->ModalLevel() == 1 && IsWindowVisible(custom->Handle());
              Xdotool("key alt+F4");
              keyed = true;
              waitingFor = "the dialog to close";
            });
          });
        });
      });
    });
    ASSERT_TRUE(program.ShowPage(0));
    // The main window has the keyboard again (after the first round's dialog) before the user
    // goes on.
    ASSERT_TRUE(RunUntil([&] { return desktopcheck::KeyboardWindow() == mainId; }))
        << "the main window does not have the keyboard";
    OpenCustomFilter(program);
    const bool closed = RunUntil([&] {
                          return keyed && InputSent() && Application->ModalLevel() == 0 && GetAsyncKeyState(VK_MENU) >= 0;
                        }) && !rescued;
    if (!closed && !rescued) stuck = where();
    EXPECT_TRUE(closed) << "the dialog did not close (" << stuck << ", Alt down: " << (GetAsyncKeyState(VK_MENU) < 0)
                        << ")";
    if (listFirst) {
      EXPECT_TRUE(listClosed) << "the click on the main window did not close the list";
    }
    if (!closed) {
      if (TcxFilterDialog* f = dialog.Get()) {
        if (f->cbOperator1->DroppedDown()) f->cbOperator1->SetDroppedDown(false);
        f->SetModalResult(mrCancel);
      }
      RunUntil([] { return Application->ModalLevel() == 0; });
    }
    SetDialogShowHook(nullptr);
    Settle();
    EXPECT_EQ(program.closesAsked, 0) << "the main window was asked to close";
    ASSERT_FALSE(Application->Terminated());
  }
}

TEST(SdlManagedApp, DISABLED_AltF4ClosesTheDialogAndAClickOutsideClosesItsList) {
  AltF4ClosesTheDialogAndAClickOutsideClosesItsList();
}

TEST(SdlAppWithoutWindowManager, DISABLED_AltF4ClosesTheDialogAndAClickOutsideClosesItsList) {
  AltF4ClosesTheDialogAndAClickOutsideClosesItsList();
}

}  // namespace popupkeys
