// Modal forms and exceptions raised in event handlers.
#include <gtest/gtest.h>

#include <new>

#include "VclTestSupport.h"
#include "rtl/SysUtils.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace {

class ModalTest : public VclFixture {
 protected:
  TForm* MakeForm(const String& name, TModalResult buttonResult) {
    auto* f = new TForm(Application);
    f->SetName(name);
    f->SetBounds(50, 50, 300, 200);
    auto* b = new TButton(f);
    b->SetName(name + "Button");
    b->SetBounds(10, 10, 75, 25);
    b->SetModalResult(buttonResult);
    b->SetParent(f);
    return f;
  }
  TButton* ButtonOf(TForm* f) { return static_cast<TButton*>(f->Controls(0)); }
  // A popup menu of the form whose window `later` has the window system end from the menu's
  // loop, the first level's or an open submenu's: the whole menu closes, nothing chosen; then it
  // opens again and takes a choice.
  void MenuEndedFromItsLoop(TForm* owner, const std::function<void(std::function<HWND()>)>& later) {
    auto* menu = new TPopupMenu(owner);
    auto* item = new TMenuItem(menu);
    item->SetCaption("&Item");
    menu->Items()->Add(item);
    auto* sub = new TMenuItem(menu);
    sub->SetCaption("&Sub");
    menu->Items()->Add(sub);
    auto* inner = new TMenuItem(menu);
    inner->SetCaption("&Inner");
    sub->Add(inner);
    int clicks = 0;
    item->OnClick = [&](TObject*) { ++clicks; };
    inner->OnClick = [&](TObject*) { ++clicks; };
    later([menu] { return menu->MenuWindows().front()->Handle(); });
    menu->Popup(100, 100);
    EXPECT_TRUE(menu->MenuWindows().empty());
    EXPECT_EQ(clicks, 0);
    // The submenu's window: its request went to the window and the menu stayed open, the
    // submenu perhaps closed; the first level's request then ends the menu.
    bool running = true, stillOpen = false;
    std::size_t levels = 0;
    S().Backend().OnIdle([] { InputText("s"); });
    later([menu, &levels] {
      levels = menu->MenuWindows().size();
      return menu->MenuWindows().back()->Handle();
    });
    S().Backend().OnIdle([menu, &running, &stillOpen] {
      if (!running) return;
      stillOpen = true;
      InputNativeClose(menu->MenuWindows().front()->Handle());
    });
    menu->Popup(100, 100);
    running = false;
    EXPECT_EQ(levels, 2u) << "the submenu did not open";
    EXPECT_FALSE(stillOpen) << "the submenu's request left the menu open";
    EXPECT_TRUE(menu->MenuWindows().empty());
    EXPECT_EQ(clicks, 0);
    S().Backend().OnIdle([] { InputText("i"); });
    menu->Popup(100, 100);
    EXPECT_EQ(clicks, 1);
    menu->Free();
  }
  // Clicks the button once the program waits for input, unless it is freed by then.
  void ClickLater(TButton* button) {
    S().Backend().OnIdle([this, b = TWeakRef<TButton>(button)] {
      if (!b) return;
      POINT p = S().ScreenPoint(b->Handle(), {5, 5});
      InputMouseMove(p);
      InputMouseButton(kMouseLeft, true, p);
      InputMouseButton(kMouseLeft, false, p);
    });
  }
};

TEST_F(ModalTest, ShowModalReturnsTheResultAndDisablesOtherForms) {
  TForm* main = MakeForm("Main", mrNone);
  main->Show();
  Process();
  TForm* dialog = MakeForm("Dialog", mrOk);
  bool mainDisabledMeanwhile = false;
  dialog->OnShow = [&](TObject*) {
    mainDisabledMeanwhile = !IsWindowEnabled(main->Handle());
    ClickLater(ButtonOf(dialog));
  };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(mainDisabledMeanwhile);
  EXPECT_TRUE(IsWindowEnabled(main->Handle()));
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(dialog->FormState().Contains(fsModal));
  // A visible form cannot be shown modally.
  EXPECT_THROW(main->ShowModal(), EInvalidOperation);
  dialog->Free();
  main->Free();
}

// A dialog opened from a window that is gone when it closes (a drop-down) hands the
// activation to the main form, not to nothing.
TEST_F(ModalTest, TheMainFormIsActiveAfterADialogWhoseOpenerIsGone) {
  TForm* main = MakeForm("Main", mrNone);
  TCustomForm* previousMain = Application->MainForm();
  Application->SetMainForm(main);
  main->Show();
  TForm* opener = MakeForm("Opener", mrNone);
  opener->Show();
  SetActiveWindow(opener->Handle());
  Process();
  ASSERT_EQ(GetActiveWindow(), opener->Handle());
  TForm* dialog = MakeForm("Dialog", mrOk);
  dialog->OnShow = [&](TObject*) {
    opener->Free();
    ClickLater(ButtonOf(dialog));
  };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(GetActiveWindow(), main->Handle());
  Application->SetMainForm(previousMain);
  dialog->Free();
  main->Free();
}

TEST_F(ModalTest, NestedModalFormsReturnInOrder) {
  TForm* outer = MakeForm("Outer", mrYes);
  TForm* inner = MakeForm("Inner", mrNo);
  std::vector<String> log;
  bool outerDisabledByInner = false;
  outer->OnShow = [&](TObject*) {
    S().Backend().OnIdle([&] {
      // Inside the outer loop: run the inner one, then close the outer.
      log.push_back("inner:" + IntToStr(inner->ShowModal()));
      ClickLater(ButtonOf(outer));
    });
  };
  inner->OnShow = [&](TObject*) {
    outerDisabledByInner = !IsWindowEnabled(outer->Handle());
    ClickLater(ButtonOf(inner));
  };
  log.push_back("outer:" + IntToStr(outer->ShowModal()));
  EXPECT_EQ(log, (std::vector<String>{"inner:7", "outer:6"}));
  EXPECT_TRUE(outerDisabledByInner);
  EXPECT_EQ(Application->ModalLevel(), 0);
  inner->Free();
  outer->Free();
}

// A handler that the modal loop raises on its form frees the form: the loop ends there, raises no
// more event on the freed form (a strict run ends at one), gives back what it took (the other forms
// enabled, the modal level) and answers mrNone; the form ends once the program is back in its loop.
TEST_F(ModalTest, AHandlerOfTheModalFormMayFreeIt) {
  enum THandler { hShow, hActivate, hPaint, hClick, hCloseQuery, hClose };
  const struct {
    const char* name;
    THandler handler;
  } cases[] = {
      {"OnShow", hShow},
      {"OnActivate", hActivate},
      {"OnPaint", hPaint},
      {"a button's OnClick", hClick},
      {"OnCloseQuery", hCloseQuery},
      {"OnClose", hClose},
  };
  TForm* main = MakeForm("Main", mrNone);
  main->Show();
  Process();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TForm* dialog = MakeForm("Dialog", mrOk);
    TWeakRef<TForm> alive(dialog);
    std::vector<String> afterFree;
    bool freed = false;
    auto note = [&](const char* event) {
      if (freed) afterFree.push_back(event);
    };
    auto freeIt = [&](THandler h) {
      if (h != c.handler || freed) return;
      freed = true;
      dialog->Free();
    };
    dialog->OnShow = [&](TObject*) {
      note("OnShow");
      freeIt(hShow);
      if (!freed) ClickLater(ButtonOf(dialog));
    };
    dialog->OnActivate = [&](TObject*) {
      note("OnActivate");
      freeIt(hActivate);
    };
    dialog->OnDeactivate = [&](TObject*) { note("OnDeactivate"); };
    dialog->OnHide = [&](TObject*) { note("OnHide"); };
    dialog->OnPaint = [&](TObject*) {
      note("OnPaint");
      freeIt(hPaint);
    };
    ButtonOf(dialog)->OnClick = [&](TObject*) {
      note("OnClick");
      freeIt(hClick);
    };
    dialog->OnCloseQuery = [&](TObject*, bool&) {
      note("OnCloseQuery");
      freeIt(hCloseQuery);
    };
    dialog->OnClose = [&](TObject*, TCloseAction&) {
      note("OnClose");
      freeIt(hClose);
    };
    EXPECT_EQ(dialog->ShowModal(), mrNone);
    EXPECT_TRUE(freed);
    EXPECT_EQ(afterFree, std::vector<String>{}) << "events raised on the freed form";
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    EXPECT_EQ(Application->ModalLevel(), 0);
    Process();
    EXPECT_FALSE(alive) << "the freed form did not end at the message loop";
  }
  main->Free();
}

TEST_F(ModalTest, CloseQueryAndCloseActionsDecideWhetherTheFormCloses) {
  struct Case {
    bool CanClose;
    TCloseAction Action;
    bool VisibleAfter;
    bool Freed;
  };
  const Case cases[] = {
      {false, caHide, true, false},
      {true, caNone, true, false},
      {true, caHide, false, false},
      {true, caFree, false, true},
  };
  for (const Case& c : cases) {
    TForm* f = MakeForm("Closing", mrNone);
    TWeakRef<TForm> ref(f);
    f->OnCloseQuery = [&](TObject*, bool& can) { can = c.CanClose; };
    f->OnClose = [&](TObject*, TCloseAction& a) { a = c.Action; };
    f->Show();
    Process();
    f->Close();
    Process();  // a released form goes when its release message arrives
    EXPECT_EQ(ref.Get() == nullptr, c.Freed) << int(c.Action);
    if (ref) {
      EXPECT_EQ(f->Visible(), c.VisibleAfter) << int(c.Action);
      f->Free();
    }
  }
}

TEST_F(ModalTest, ExceptionInAHandlerIsShownAndTheProgramGoesOn) {
  TForm* f = MakeForm("Main", mrNone);
  TButton* b = ButtonOf(f);
  int clicks = 0;
  b->OnClick = [&](TObject*) {
    ++clicks;
    if (clicks == 1) throw EConvertError("'x' is not a valid integer value");
    if (clicks == 2) Abort();  // silent
    if (clicks == 3) throw std::bad_alloc();
  };
  f->Show();
  Process();
  S().Click(b->Handle(), {5, 5});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "'x' is not a valid integer value.");
  S().Click(b->Handle(), {5, 5});
  EXPECT_EQ(boxes_.size(), 1u);
  // Memory that ran out where the handler did not say during what: the user reads that
  // memory ran out, not the name of the C++ exception.
  S().Click(b->Handle(), {5, 5});
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1], "Out of memory: the last action could not be finished.");
  S().Click(b->Handle(), {5, 5});
  EXPECT_EQ(clicks, 4);
  // OnException replaces the message box.
  String seen;
  Application->OnException = [&](TObject* sender, const Exception& e) { seen = e.Message(); };
  clicks = 0;
  S().Click(b->Handle(), {5, 5});
  EXPECT_EQ(seen, "'x' is not a valid integer value");
  Application->OnException = nullptr;
  f->Free();
}

TEST_F(ModalTest, MessageBoxIsADialogWithTheMessage) {
  Application->SetMessageBoxHook(nullptr);
  String shownText;
  SetDialogShowHook([&](TCustomForm* dialog) {
    auto* label = dynamic_cast<TLabel*>(dialog->FindComponent("Message"));
    shownText = label ? label->Caption() : String();
    S().Backend().OnIdle([] { InputKey(VK_ESCAPE, true); InputKey(VK_ESCAPE, false); });
  });
  EXPECT_EQ(Application->MessageBox("Disk full", "Error", MB_OKCANCEL | MB_ICONERROR), IDCANCEL);
  EXPECT_EQ(shownText, "Disk full");
  SetDialogShowHook([&](TCustomForm*) {
    S().Backend().OnIdle([] { InputKey(VK_RETURN, true); InputKey(VK_RETURN, false); });
  });
  EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel), mrYes);  // Enter: the first button
}

// Closed by a message of the program's or asked to close by the window system (a window
// manager's Close), the main form ends the program.
TEST_F(ModalTest, RunShowsTheMainFormAndEndsWhenItCloses) {
  for (bool askedByTheWindowSystem : {false, true}) {
    // Run ends the application's life: it runs in a child process.
    EXPECT_EXIT(
        {
          TForm* main = nullptr;
          Application->CreateForm(main);
          EXPECT_EQ(Application->MainForm(), main);
          S().Backend().OnIdle([main, askedByTheWindowSystem] {
            if (askedByTheWindowSystem) InputNativeClose(main->Handle());
            else PostMessage(main->Handle(), WM_CLOSE, 0, 0);
          });
          // Waiting for input again, it did not end.
          S().Backend().OnIdle([] { std::_Exit(2); });
          Application->Run();
          std::_Exit(Application->Terminated() ? 0 : 1);  // no teardown in the child
        },
        ::testing::ExitedWithCode(0), "")
        << askedByTheWindowSystem;
  }
}

TEST_F(ModalTest, WindowProcReplacesTheEntryOfEveryMessage) {
  TForm* f = MakeForm("Sub", mrNone);
  TButton* b = ButtonOf(f);
  std::vector<Cardinal> seen;
  b->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN) seen.push_back(m.Msg);
    b->WndProc(m);
  };
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  f->Show();
  Process();
  S().Click(b->Handle(), {5, 5});
  EXPECT_EQ(seen, std::vector<Cardinal>{WM_LBUTTONDOWN});
  EXPECT_EQ(clicks, 1);
  f->Free();
}

// The window system destroyed a window's native window (another client did): the window ends
// as if it had been closed, and a window shown again gets a new native window. Each case runs
// what the program waits in (a modal loop, a popup menu) and has its native window destroyed
// from the loop.
TEST_F(ModalTest, AWindowWhoseNativeWindowIsDestroyedEndsAsIfClosed) {
  TForm* main = MakeForm("Main", mrNone);
  main->Show();
  Process();
  auto destroyedLater = [this](std::function<HWND()> window) {
    S().Backend().OnIdle([this, window] {
      const HWND w = window();
      ASSERT_TRUE(S().Backend().NativeExists(w));
      InputNativeDestroyed(w);
      EXPECT_FALSE(S().Backend().NativeExists(w));
    });
  };

  // A modal form: its loop ends as on a close by the window system.
  TForm* dialog = MakeForm("Dialog", mrOk);
  destroyedLater([dialog] { return dialog->Handle(); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_TRUE(IsWindowEnabled(main->Handle()));
  // Shown again, it has a native window again.
  dialog->Show();
  Process();
  EXPECT_TRUE(S().Backend().NativeExists(dialog->Handle()));
  EXPECT_TRUE(S().Backend().NativeShown(dialog->Handle()));
  // Shown and not modal: closed (hidden).
  InputNativeDestroyed(dialog->Handle());
  EXPECT_FALSE(S().Backend().NativeExists(dialog->Handle()));
  Process();
  EXPECT_FALSE(dialog->Visible());
  // Hidden: it stays so, with no native window until it is shown again.
  dialog->Show();
  Process();
  dialog->Hide();
  Process();
  InputNativeDestroyed(dialog->Handle());
  Process();
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(S().Backend().NativeExists(dialog->Handle()));
  dialog->Show();
  Process();
  EXPECT_TRUE(dialog->Visible());
  EXPECT_TRUE(S().Backend().NativeShown(dialog->Handle()));
  // Hidden and shown again by the program before it gets to the request, with a native window of
  // its own again: the request was for the window that went, and the window stays.
  int closes = 0;
  dialog->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  InputNativeDestroyed(dialog->Handle());
  dialog->Hide();
  dialog->Show();
  ASSERT_TRUE(S().Backend().NativeExists(dialog->Handle()));
  Process();
  EXPECT_TRUE(dialog->Visible());
  EXPECT_EQ(closes, 0);
  dialog->Free();

  // A popup menu: it closes, nothing chosen; then it opens again.
  MenuEndedFromItsLoop(main, destroyedLater);
  main->Free();
}

// The window system asks a window to close (a window manager's or a task bar's Close): the
// window closes as its own close would, and only it. Each case runs what the program waits in (a
// modal loop, a popup menu) and has the request come in from the loop.
TEST_F(ModalTest, AWindowAskedToCloseByTheWindowSystemClosesAlone) {
  TForm* main = MakeForm("Main", mrNone);
  main->Show();
  Process();
  int mainCloses = 0;
  main->OnClose = [&](TObject*, TCloseAction&) { ++mainCloses; };
  auto askedLater = [this](std::function<HWND()> window) {
    S().Backend().OnIdle([window] { InputNativeClose(window()); });
  };

  // A modal form: its loop ends as on Cancel.
  TForm* dialog = MakeForm("Dialog", mrOk);
  askedLater([dialog] { return dialog->Handle(); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_TRUE(IsWindowEnabled(main->Handle()));
  // Shown and not modal: closed (hidden).
  dialog->Show();
  Process();
  int closes = 0;
  dialog->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  InputNativeClose(dialog->Handle());
  Process();
  EXPECT_FALSE(dialog->Visible());
  EXPECT_EQ(closes, 1);
  // Hidden, it has nothing to close: shown again before the program gets to the request, it
  // stays.
  InputNativeClose(dialog->Handle());
  dialog->Show();
  Process();
  EXPECT_TRUE(dialog->Visible());
  EXPECT_EQ(closes, 1);
  // Hidden by the program before it gets to the request: nothing is closed.
  InputNativeClose(dialog->Handle());
  dialog->Hide();
  Process();
  EXPECT_EQ(closes, 1);
  dialog->Free();

  // A popup menu: it closes, nothing chosen; then it opens again.
  MenuEndedFromItsLoop(main, askedLater);
  EXPECT_TRUE(main->Visible());
  EXPECT_EQ(mainCloses, 0);
  main->Free();
}

// While a popup menu is open it holds the keyboard: Alt+F4, Alt alone, and the window system's
// close of its form close the menu and nothing else (the form stays, nothing is chosen); closed,
// the keyboard is the window system's again, and Alt+F4 closes the form.
TEST_F(ModalTest, APopupMenuHoldsTheKeyboard) {
  TForm* main = MakeForm("Main", mrNone);
  main->Show();
  Process();
  int mainCloses = 0, clicks = 0;
  main->OnClose = [&](TObject*, TCloseAction&) { ++mainCloses; };
  auto* menu = new TPopupMenu(main);
  auto* item = new TMenuItem(menu);
  item->SetCaption("&Item");
  item->OnClick = [&](TObject*) { ++clicks; };
  menu->Items()->Add(item);
  const struct {
    const char* name;
    std::function<void()> ask;
  } asks[] = {
      {"Alt+F4",
       [] {
         InputKey(VK_MENU, true);
         InputKey(VK_F4, true);
         InputKey(VK_F4, false);
         InputKey(VK_MENU, false);
       }},
      {"Alt alone",
       [] {
         InputKey(VK_MENU, true);
         InputKey(VK_MENU, false);
       }},
      {"the window system's close of the form", [main] { InputNativeClose(main->Handle()); }},
  };
  for (const auto& ask : asks) {
    SCOPED_TRACE(ask.name);
    bool held = false;
    S().Backend().OnIdle([&] {
      held = S().Backend().KeyboardHeld();
      ask.ask();
    });
    menu->Popup(100, 100);
    EXPECT_TRUE(held);
    EXPECT_TRUE(menu->MenuWindows().empty());
    EXPECT_FALSE(S().Backend().KeyboardHeld());
    Process();
    EXPECT_TRUE(main->Visible());
    EXPECT_EQ(mainCloses, 0);
    EXPECT_EQ(clicks, 0);
  }
  // Alt with another key is not Alt alone, whichever of the two was pressed or let go first: let
  // go, it leaves the menu open.
  bool openAfterAlt = false;
  S().Backend().OnIdle([] {
    for (const int first : {VK_MENU, VK_DOWN}) {
      const int second = first == VK_MENU ? VK_DOWN : VK_MENU;
      InputKey(first, true);
      InputKey(second, true);
      InputKey(first, false);
      InputKey(second, false);
    }
  });
  S().Backend().OnIdle([&] {
    openAfterAlt = !menu->MenuWindows().empty();
    InputKey(VK_ESCAPE, true);
    InputKey(VK_ESCAPE, false);
  });
  menu->Popup(100, 100);
  EXPECT_TRUE(openAfterAlt);
  EXPECT_EQ(clicks, 0);
  menu->Free();
  S().PressKey(VK_F4, false, false, true);
  Process();
  EXPECT_EQ(mainCloses, 1);
  main->Free();
}

}  // namespace
