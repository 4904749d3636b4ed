// Controls: notification numbers, message dispatch, parent font and colour, mouse enter and
// leave, hints, drag and drop, window recreation, double buffering, timers, cursors.
#include <algorithm>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <vector>

#include "VclTestSupport.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "rtl/SysUtils.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace {

TEST(ControlMessagesTest, NumbersAreThePlatformsOwn) {
  struct Case {
    Cardinal Msg;
    Cardinal Value;
  };
  const Case cases[] = {
      {CM_ACTIVATE, 0xB000},      {CM_DIALOGKEY, 0xB005},     {CM_FOCUSCHANGED, 0xB007},
      {CM_PARENTFONTCHANGED, 0xB008}, {CM_ENABLEDCHANGED, 0xB00C}, {CM_FONTCHANGED, 0xB00E},
      {CM_TEXTCHANGED, 0xB012},   {CM_MOUSEENTER, 0xB013},    {CM_MOUSELEAVE, 0xB014},
      {CM_SHOWINGCHANGED, 0xB019}, {CM_ENTER, 0xB01A},        {CM_EXIT, 0xB01B},
      {CM_WANTSPECIALKEY, 0xB01E}, {CM_RELEASE, 0xB021},      {CM_SYSCOLORCHANGE, 0xB024},
      {CM_WININICHANGE, 0xB025},  {CM_CHILDKEY, 0xB02E},      {CM_HINTSHOW, 0xB030},
      {CM_RECREATEWND, 0xB033},   {CM_CONTROLCHANGE, 0xB036}, {CM_BORDERCHANGED, 0xB03B},
      {CM_MOUSEWHEEL, 0xB043},    {CM_ISSHORTCUT, 0xB044},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Msg, c.Value);
}

// A control that records the notifications it gets and handles one message of its own.
class TRecorder : public TCustomControl {
 public:
  static constexpr Cardinal WM_PING = WM_USER + 7;
  explicit TRecorder(TComponent* owner) : TCustomControl(owner) {}
  std::vector<String> Log;
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_PING) {
      m.Result = NativeInt(m.WParam) * 2;
      return;
    }
    TCustomControl::Dispatch(m);
  }
  void CMMouseEnter(TMessage& m) override {
    Log.push_back(m.LParam ? "enter(child)" : "enter");
    TCustomControl::CMMouseEnter(m);
  }
  void CMMouseLeave(TMessage& m) override {
    Log.push_back(m.LParam ? "leave(child)" : "leave");
    TCustomControl::CMMouseLeave(m);
  }
  void CMSysColorChange(TMessage& m) override {
    Log.push_back("syscolor");
    TCustomControl::CMSysColorChange(m);
  }
  Integer Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    Canvas()->Brush()->SetColor(clYellow);
    Canvas()->FillRect(Rect(0, 0, Width() / 2, Height()));
    Canvas()->Font()->Assign(Font());
    Canvas()->TextOut(2, 2, "rec");
  }
};

class ControlsTest : public VclFixture {
 protected:
  void SetUp() override {
    VclFixture::SetUp();
    form_ = new TForm(Application);
    form_->SetBounds(10, 10, 300, 200);
    panel_ = new TPanel(form_);
    panel_->SetBounds(10, 10, 200, 120);
    panel_->SetParent(form_);
    rec_ = new TRecorder(form_);
    rec_->SetBounds(10, 10, 100, 60);
    rec_->SetParent(panel_);
    label_ = new TLabel(form_);
    label_->SetBounds(120, 10, 60, 20);
    label_->SetCaption("label");
    label_->SetParent(panel_);
  }
  void TearDown() override {
    form_->Free();
    VclFixture::TearDown();
  }
  void ShowForm() {
    form_->Show();
    Process();
  }
  TForm* form_;
  TPanel* panel_;
  TRecorder* rec_;
  TLabel* label_;
};

// A child whose window is taken away while it is made (it leaves its parent and comes back, as a
// grid's view site does when a layout runs then) and made again later by a read of its handle:
// the new window shows, as the control and its parents do. (It stayed hidden: the showing of
// the form had passed while the child had no window, and the click went to the parent.)
namespace {
class TLeavesWhileMade : public TCustomPanel {
 public:
  using TCustomPanel::TCustomPanel;
  bool leave = true;

 protected:
  void CreateWnd() override {
    TCustomPanel::CreateWnd();
    if (!leave) return;
    leave = false;
    TWinControl* parent = Parent();
    SetParent(nullptr);
    SetParent(parent);
  }
};
}  // namespace

TEST_F(ControlsTest, AWindowTakenAwayWhileItWasMadeShowsWhenMadeAgain) {
  auto* child = new TLeavesWhileMade(form_);
  child->SetBounds(5, 5, 40, 30);
  child->SetParent(panel_);
  ShowForm();
  ASSERT_TRUE(child->Visible());
  EXPECT_FALSE(child->leave) << "the window was made with the form";
  EXPECT_TRUE(IsWindowVisible(child->Handle()));
  POINT p{10, 10};
  ClientToScreen(child->Handle(), &p);
  EXPECT_EQ(WindowFromPoint(p), child->Handle());
}

TEST_F(ControlsTest, PerformDispatchesByNumberToOverriddenHandlers) {
  EXPECT_EQ(rec_->Perform(TRecorder::WM_PING, 21), 42);
  ShowForm();
  EXPECT_EQ(SendMessage(rec_->Handle(), TRecorder::WM_PING, 5, 0), 10);
  // Unknown messages reach the window's default handling.
  EXPECT_EQ(rec_->Perform(WM_USER + 99), 0);
}

TEST_F(ControlsTest, FontAndColourFlowToChildrenThatFollowTheirParent) {
  label_->SetParentColor(true);
  panel_->Font()->SetName("Arial");
  panel_->Font()->SetSize(14);
  panel_->SetColor(clTeal);
  struct Case {
    TControl* Control;
    bool FollowsFont;
  };
  rec_->Font()->SetStyle({fsBold});  // a font of its own: ParentFont goes off
  EXPECT_FALSE(rec_->ParentFont());
  panel_->Font()->SetSize(16);
  EXPECT_EQ(label_->Font()->Size(), 16);
  EXPECT_EQ(label_->Font()->Name(), "Arial");
  EXPECT_NE(rec_->Font()->Size(), 16);
  EXPECT_EQ(label_->Color(), clTeal);
  EXPECT_TRUE(label_->ParentColor());
  EXPECT_NE(rec_->Color(), clTeal);
  // Turning ParentFont back on takes the parent's font at once.
  rec_->SetParentFont(true);
  EXPECT_EQ(rec_->Font()->Size(), 16);
  EXPECT_FALSE(rec_->Font()->Style().Contains(fsBold));
}

TEST_F(ControlsTest, MouseEnterAndLeaveReachTheControlAndItsParents) {
  ShowForm();
  std::vector<String> events;
  rec_->OnMouseEnter = [&](TObject*) { events.push_back("rec+"); };
  rec_->OnMouseLeave = [&](TObject*) { events.push_back("rec-"); };
  label_->OnMouseEnter = [&](TObject*) { events.push_back("label+"); };
  label_->OnMouseLeave = [&](TObject*) { events.push_back("label-"); };
  panel_->OnMouseEnter = [&](TObject*) { events.push_back("panel+"); };
  S().MoveMouse(rec_->Handle(), {5, 5});
  Process();
  S().MoveMouse(panel_->Handle(), {130, 15});  // over the label (no window of its own)
  Process();
  S().MoveMouse(panel_->Handle(), {100, 100});
  Process();
  EXPECT_EQ(events, (std::vector<String>{"rec+", "rec-", "label+", "label-", "panel+"}));
  EXPECT_EQ(rec_->Log, (std::vector<String>{"enter", "leave"}));
}

// A press, moves and the release that come in before the program takes the press (input faster
// than the program): the release goes to the button that captured the mouse on the press,
// wherever the pointer is by then, so it lets the mouse go, and clicks only when released over
// itself. A button left holding the mouse would take the next click anywhere as its own.
TEST_F(ControlsTest, AReleaseThatCameBeforeThePressWasTakenGoesToTheButtonThePressCaptured) {
  auto button = [&](Integer left) {
    auto* made = new TButton(form_);
    made->SetBounds(left, 140, 60, 25);
    made->SetParent(form_);
    return made;
  };
  TButton *a = button(10), *b = button(80), *off = button(150);
  off->SetEnabled(false);
  std::vector<String> clicks;
  a->OnClick = [&](TObject*) { clicks.push_back("a"); };
  b->OnClick = [&](TObject*) { clicks.push_back("b"); };
  ShowForm();
  const POINT onA = S().ScreenPoint(a->Handle(), {30, 12});
  const struct {
    const char* releasedOver;
    POINT at;
    std::vector<String> clicked;
  } cases[] = {
      {"the other button", S().ScreenPoint(b->Handle(), {30, 12}), {}},
      {"a disabled button", S().ScreenPoint(off->Handle(), {30, 12}), {}},
      {"no window of the program", POINT{onA.X + 500, onA.Y + 400}, {}},
      {"the pressed button, after leaving it", onA, {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.releasedOver);
    clicks.clear();
    InputMouseMove(onA);
    InputMouseButton(kMouseLeft, true, onA);
    InputMouseMove(POINT{onA.X + 300, onA.Y + 300});
    InputMouseMove(c.at);
    InputMouseButton(kMouseLeft, false, c.at);
    Process();
    EXPECT_EQ(clicks, c.clicked);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
    // The next click goes where it is aimed.
    clicks.clear();
    const POINT onB = S().ScreenPoint(b->Handle(), {20, 10});
    InputMouseMove(onB);
    InputMouseButton(kMouseLeft, true, onB);
    InputMouseButton(kMouseLeft, false, onB);
    Process();
    EXPECT_EQ(clicks, std::vector<String>{"b"});
  }
}

TEST_F(ControlsTest, HintShowsAfterThePauseAndHidesOnLeaving) {
  ShowForm();
  label_->SetHint("Short|Long help");
  label_->SetShowHint(true);
  S().MoveMouse(panel_->Handle(), {130, 15});
  Process();
  Advance(Application->HintPause() + 10);
  THintWindow* hw = Application->HintWindow();
  ASSERT_NE(hw, nullptr);
  EXPECT_TRUE(hw->IsHintShown());
  EXPECT_TRUE(IsWindowVisible(hw->Handle()));
  EXPECT_EQ(hw->Caption(), "Short");
  EXPECT_EQ(Application->Hint(), "Long help");  // the long part goes to OnHint
  S().Snapshot(hw->Handle(), "vcl_hint.png");
  S().MoveMouse(panel_->Handle(), {100, 100});
  Process();
  EXPECT_FALSE(hw->IsHintShown());
  // CM_HINTSHOW may cancel the hint.
  struct TNoHint : TLabel {
    using TLabel::TLabel;
    void CMHintShow(TMessage& m) override { m.Result = 1; }
  };
  auto* quiet = new TNoHint(form_);
  quiet->SetBounds(10, 140, 60, 20);
  quiet->SetHint("never");
  quiet->SetShowHint(true);
  quiet->SetParent(form_);
  S().MoveMouse(form_->Handle(), {20, 145});
  Process();
  Advance(Application->HintPause() + 10);
  EXPECT_FALSE(hw->IsHintShown());
}

class TTestHintWindow : public THintWindow {
  KORVAN_CLASS(TTestHintWindow, THintWindow)

 public:
  using THintWindow::THintWindow;
};
KORVAN_IMPLEMENT_CLASS(TTestHintWindow)

// The hint windows come from the application's hint window class; a class that is no hint
// window gives the plain one.
TEST_F(ControlsTest, HintWindowClassMakesTheHintWindows) {
  struct {
    TClass cls;
    TClass made;
  } cases[] = {{nullptr, THintWindow::StaticClass()},
               {TTestHintWindow::StaticClass(), TTestHintWindow::StaticClass()},
               {TLabel::StaticClass(), THintWindow::StaticClass()}};
  for (auto& c : cases) {
    HintWindowClass = c.cls;
    THintWindow* w = CreateHintWindow(nullptr);
    EXPECT_EQ(w->ClassType(), c.made);
    w->Free();
  }
  HintWindowClass = nullptr;
}

TEST_F(ControlsTest, DragAndDropFromAGraphicControlToAPanel) {
  ShowForm();
  std::vector<String> log;
  label_->SetDragMode(dmAutomatic);
  auto* target = new TPanel(form_);
  target->SetName("Target");
  target->SetBounds(220, 10, 60, 60);
  target->SetParent(form_);
  target->OnDragOver = [&](TObject*, TObject* source, Integer, Integer, TDragState state, bool& accept) {
    accept = dynamic_cast<TDragControlObject*>(source) != nullptr;
    if (state == dsDragEnter) log.push_back("enter");
  };
  target->OnDragDrop = [&](TObject*, TObject* source, Integer x, Integer y) {
    auto* o = static_cast<TDragControlObject*>(source);
    log.push_back("drop " + o->Control()->Caption() + " at " + IntToStr(x) + "," + IntToStr(y));
  };
  label_->OnEndDrag = [&](TObject*, TObject* t, Integer, Integer) { log.push_back(t ? "end on target" : "end nowhere"); };
  S().MouseDown(panel_->Handle(), {130, 15});
  S().MoveMouse(form_->Handle(), {240, 30});
  S().MoveMouse(form_->Handle(), {250, 40});
  S().MouseUp(form_->Handle(), {250, 40});
  EXPECT_EQ(log, (std::vector<String>{"enter", "drop label at 30,30", "end on target"}));
  EXPECT_FALSE(label_->Dragging());
  // Esc cancels a drag: no drop.
  log.clear();
  S().MouseDown(panel_->Handle(), {130, 15});
  S().MoveMouse(form_->Handle(), {250, 40});
  S().PressKey(VK_ESCAPE);
  S().MouseUp(form_->Handle(), {250, 40});
  EXPECT_EQ(log, (std::vector<String>{"enter", "end nowhere"}));
}

TEST_F(ControlsTest, RecreatedWindowKeepsChildrenAndState) {
  ShowForm();
  HWND before = panel_->Handle();
  rec_->SetFocus();
  Process();
  panel_->RecreateWnd();
  Process();
  EXPECT_NE(panel_->Handle(), before);
  EXPECT_TRUE(rec_->HandleAllocated());
  EXPECT_EQ(GetParent(rec_->Handle()), panel_->Handle());
  EXPECT_TRUE(IsWindowVisible(rec_->Handle()));
  EXPECT_EQ(rec_->BoundsRect(), Rect(10, 10, 110, 70));
}

TEST_F(ControlsTest, DoubleBufferedPaintLooksTheSame) {
  ShowForm();
  TSurface direct, buffered;
  rec_->Repaint();
  ASSERT_TRUE(THeadlessBackend::CopyWindowPixels(rec_->Handle(), direct, true));
  rec_->SetDoubleBuffered(true);
  Integer paints = rec_->Paints;
  rec_->Repaint();
  EXPECT_GT(rec_->Paints, paints);
  ASSERT_TRUE(THeadlessBackend::CopyWindowPixels(rec_->Handle(), buffered, true));
  ASSERT_EQ(direct.Width(), buffered.Width());
  for (int y = 0; y < direct.Height(); ++y)
    for (int x = 0; x < direct.Width(); ++x)
      ASSERT_EQ(direct.At(x, y) & 0xFFFFFF, buffered.At(x, y) & 0xFFFFFF) << x << "," << y;
  EXPECT_EQ(direct.At(5, 50) & 0xFFFFFF, 0xFFFF00u);  // the yellow half
}

TEST_F(ControlsTest, SystemColourChangeReachesEveryControl) {
  ShowForm();
  BroadcastSystemChange(WM_SYSCOLORCHANGE, 0, 0);
  Process();
  EXPECT_EQ(std::count(rec_->Log.begin(), rec_->Log.end(), "syscolor"), 1);
}

TEST_F(ControlsTest, TimerFiresWhileEnabled) {
  auto* t = new TTimer(form_);
  int ticks = 0;
  t->SetInterval(100);
  t->OnTimer = [&](TObject*) { ++ticks; };
  Advance(350);
  EXPECT_EQ(ticks, 3);
  t->SetEnabled(false);
  Advance(300);
  EXPECT_EQ(ticks, 3);
}

// A handler frees a timer, or the form that owns it, and goes on in a nested loop (as a modal
// dialog would): the withdrawn timer fires no more (it fired on, writing to the freed form).
TEST_F(ControlsTest, AWithdrawnTimerOrOneOfAWithdrawnFormStops) {
  for (bool freeTheForm : {false, true}) {
    SCOPED_TRACE(freeTheForm ? "the form freed" : "the timer freed");
    auto* f = new TForm(Application);
    auto* button = new TButton(f);
    button->SetParent(f);
    auto* t = new TTimer(f);
    t->SetInterval(100);
    int ticks = 0;
    t->OnTimer = [&](TObject*) { ++ticks; };
    Advance(150);
    ASSERT_EQ(ticks, 1);
    TNotifyEvent click = [&](TObject*) {
      if (freeTheForm) f->Free();
      else t->Free();
      Advance(350);
      // Code that goes on with the timer cannot start it again (a strict run ends there).
      t->SetEnabled(false);
      EXPECT_DEATH(t->SetEnabled(true), "starts a timer on a TTimer");
    };
    click(freeTheForm ? static_cast<TObject*>(button) : t);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(HeldObjectCount(), 1u);
    ReleaseHeldObjects();
    Advance(350);
    EXPECT_EQ(ticks, 1);
    if (!freeTheForm) f->Free();
  }
}

TEST_F(ControlsTest, ScreenCursorOverridesControlsCursors) {
  ShowForm();
  rec_->SetCursor(crHandPoint);
  S().MoveMouse(rec_->Handle(), {5, 5});
  EXPECT_EQ(S().Backend().CursorImage(), Screen->Cursors(crHandPoint));
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(S().Backend().CursorImage(), Screen->Cursors(crHourGlass));
  S().MoveMouse(rec_->Handle(), {6, 6});
  EXPECT_EQ(S().Backend().CursorImage(), Screen->Cursors(crHourGlass));
  Screen->SetCursor(crDefault);
  S().MoveMouse(rec_->Handle(), {7, 7});
  EXPECT_EQ(S().Backend().CursorImage(), Screen->Cursors(crHandPoint));
}

TEST_F(ControlsTest, AControlThatWantsASpecialKeyKeepsIt) {
  // An edit that takes Enter itself (as a grid's in-place editor does): the default button
  // must not see it.
  struct TEnterEdit : TEdit {
    using TEdit::TEdit;
    int Enters = 0;
    void CMWantSpecialKey(TMessage& m) override { m.Result = m.WParam == VK_RETURN ? 1 : 0; }
    void KeyDown(Word& key, TShiftState shift) override {
      if (key == VK_RETURN) ++Enters;
      TEdit::KeyDown(key, shift);
    }
  };
  auto* edit = new TEnterEdit(form_);
  edit->SetBounds(10, 140, 100, 21);
  edit->SetParent(form_);
  auto* button = new TButton(form_);
  button->SetBounds(120, 140, 75, 25);
  button->SetDefault(true);
  button->SetParent(form_);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  ShowForm();
  edit->SetFocus();
  Process();
  S().PressKey(VK_RETURN);
  EXPECT_EQ(edit->Enters, 1);
  EXPECT_EQ(clicks, 0);
  rec_->SetFocus();  // a control that does not want it: the default button
  Process();
  S().PressKey(VK_RETURN);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ScreenKnowsTheWorkAreaAndCentresForms) {
  TRect work = Screen->WorkAreaRect();
  EXPECT_EQ(work, Rect(0, 0, 1280, 770));  // the headless screen with its task bar
  EXPECT_EQ(Screen->MonitorCount(), 1);
  EXPECT_TRUE(Screen->Monitors(0)->Primary());
  EXPECT_EQ(Screen->Monitors(0)->BoundsRect(), Rect(0, 0, 1280, 800));
  form_->SetPosition(poScreenCenter);
  ShowForm();
  EXPECT_EQ(form_->Left(), (1280 - form_->Width()) / 2);
  EXPECT_EQ(form_->Top(), (770 - form_->Height()) / 2);
  EXPECT_EQ(Screen->ActiveForm(), form_);
}

TEST_F(ControlsTest, DragImageDrawnTwiceLeavesTheScreenAsItWas) {
  ShowForm();
  TDragImageList images(nullptr, 16, 16);
  TBitmap b{kStandalone};
  b.SetSize(16, 16);
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(Rect(0, 0, 16, 16));
  images.Add(&b, nullptr);
  ASSERT_TRUE(images.SetDragImage(0, 8, 8));
  String before = S().SnapshotScreen("vcl_drag_before.png");
  images.BeginDrag(form_->Handle(), 50, 50);
  images.DragMove(80, 60);
  EXPECT_TRUE(images.Dragging());
  EXPECT_EQ(images.DragPosition(), form_->ClientToScreen({80, 60}));
  String during = S().SnapshotScreen("vcl_drag_during.png");
  images.EndDrag();
  String after = S().SnapshotScreen("vcl_drag_after.png");
  auto bytes = [](const String& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
  };
  EXPECT_NE(bytes(during), bytes(before));  // the image is on the screen while dragging
  EXPECT_EQ(bytes(after), bytes(before));
}

TEST_F(ControlsTest, ParentsSeeTheirChildrensKeysFirst) {
  // A panel that takes F5 from any control inside it, as a grid site does for its editors.
  struct TKeyPanel : TPanel {
    using TPanel::TPanel;
    int Taken = 0;
    void CMChildKey(TMessage& m) override {
      if (m.WParam == VK_F5) {
        ++Taken;
        m.Result = 1;
        return;
      }
      TPanel::CMChildKey(m);
    }
  };
  auto* site = new TKeyPanel(form_);
  site->SetBounds(10, 130, 200, 40);
  site->SetParent(form_);
  auto* edit = new TEdit(form_);
  edit->SetBounds(5, 5, 100, 21);
  edit->SetParent(site);
  Word seen = 0;
  edit->OnKeyDown = [&](TObject*, Word& key, TShiftState) { seen = key; };
  ShowForm();
  edit->SetFocus();
  Process();
  S().PressKey(VK_F5);
  EXPECT_EQ(site->Taken, 1);
  EXPECT_EQ(seen, 0);
  S().PressKey(VK_F6);
  EXPECT_EQ(seen, VK_F6);
}

TEST_F(ControlsTest, PopupMenuOpensSubmenusFromTheKeyboard) {
  auto* menu = new TPopupMenu(form_);
  auto add = [&](TMenuItem* parent, const char* caption) {
    auto* i = new TMenuItem(form_);
    i->SetCaption(caption);
    parent->Add(i);
    return i;
  };
  String chosen;
  TMenuItem* view = add(menu->Items(), "&View");
  add(menu->Items(), "&Exit")->OnClick = [&](TObject*) { chosen = "exit"; };
  add(view, "&Small")->OnClick = [&](TObject*) { chosen = "small"; };
  add(view, "&Large")->OnClick = [&](TObject*) { chosen = "large"; };
  ShowForm();
  auto key = [](int vk) { return [vk] { InputKey(vk, true); InputKey(vk, false); }; };
  size_t levels = 0;
  S().Backend().OnIdle(key(VK_DOWN));   // View
  S().Backend().OnIdle(key(VK_RIGHT));  // opens its submenu on Small
  S().Backend().OnIdle([&] {
    levels = menu->MenuWindows().size();
    S().SnapshotScreen("vcl_popup_menu.png");
    InputKey(VK_DOWN, true);
    InputKey(VK_DOWN, false);
  });
  S().Backend().OnIdle(key(VK_RETURN));  // Large
  menu->Popup(100, 100);
  EXPECT_EQ(levels, 2u);
  EXPECT_EQ(chosen, "large");
  // Accelerators: "v" opens View, "s" chooses Small.
  chosen.clear();
  S().Backend().OnIdle([] { InputText("v"); });
  S().Backend().OnIdle([] { InputText("s"); });
  menu->Popup(100, 100);
  EXPECT_EQ(chosen, "small");
  // A menu freed while it is open takes its windows along (they were left behind).
  HWND open = nullptr;
  S().Backend().OnIdle([&] {
    open = menu->MenuWindows().front()->Handle();
    menu->Free();
  });
  menu->Popup(100, 100);
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(IsWindow(open));
}

// Twenty children of the largest length on each edge: their lengths add up past the integers,
// and each stays on its side of the client area, at the coordinate limit (the sum overflowed
// and the later ones went to the other side).
TEST_F(ControlsTest, ChildrenAlignedPastTheCoordinateLimitStayOnTheirSide) {
  for (TAlign align : {alTop, alBottom, alLeft, alRight}) {
    SCOPED_TRACE(int(align));
    auto* parent = new TPanel(form_);
    parent->SetBounds(0, 0, 300, 200);
    parent->SetParent(form_);
    for (int i = 0; i < 20; ++i) {
      auto* c = new TPanel(form_);
      c->SetBounds(0, 0, TControl::MaxCoord, TControl::MaxCoord);
      c->SetAlign(align);
      c->SetParent(parent);
    }
    for (Integer i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      switch (align) {
        case alTop: EXPECT_GE(c->Top(), 0) << i; break;
        case alLeft: EXPECT_GE(c->Left(), 0) << i; break;
        case alBottom: EXPECT_LE(c->Top() + c->Height(), parent->ClientHeight()) << i; break;
        default: EXPECT_LE(c->Left() + c->Width(), parent->ClientWidth()) << i; break;
      }
    }
    parent->Free();
  }
}

// Seeded steps on a parent's aligned children, windowed and graphic: inserted on any edge or in the client area,
// resized (some to no length, some towards the coordinate limit), shown, hidden, moved to
// another edge, taken away, the parent resized, and runs of client-aligned children inserted
// inside a plain hold. Under an ordered hold the children end where aligning at each step put
// them, those hidden or taken away on the way included.
TEST_F(ControlsTest, AnOrderedAlignHoldPlacesTheChildrenAsAligningAtEachStep) {
  struct TStep {
    int kind, child, align, length;
  };
  const TAlign aligns[] = {alTop, alBottom, alLeft, alRight, alClient};
  auto run = [&](const std::vector<TStep>& steps, bool ordered) {
    auto* parent = new TPanel(form_);
    parent->SetBounds(0, 0, 300, 200);
    parent->SetParent(form_);
    std::vector<TControl*> children;  // windowed and graphic ones in turn
    auto insert = [&](TAlign align, int length, bool visible) {
      TControl* c = children.size() % 2 ? static_cast<TControl*>(new TPaintBox(form_)) : new TPanel(form_);
      c->SetBounds(0, 0, length, length);
      c->SetVisible(visible);
      c->SetAlign(align);
      c->SetParent(parent);
      children.push_back(c);
    };
    if (ordered) parent->DisableAlignInRequestOrder();
    for (const TStep& st : steps) {
      TControl* c = children.empty() ? nullptr : children[size_t(st.child) % children.size()];
      switch (st.kind) {
        case 0: insert(aligns[st.align], st.length, true); break;
        case 1: insert(aligns[st.align], st.length, false); break;
        case 2: if (c) c->SetBounds(c->Left(), c->Top(), st.length, st.length); break;
        case 3: if (c) c->SetVisible(!c->Visible()); break;
        case 4: if (c) c->SetAlign(aligns[st.align]); break;
        case 5: if (c && c->Parent()) c->SetParent(nullptr); break;
        case 6: parent->SetBounds(0, 0, 200 + st.length, 150 + st.length); break;
        default:
          parent->DisableAlign();
          for (int k = 0; k <= st.child % 3; ++k) insert(alClient, st.length, true);
          parent->EnableAlign();
      }
    }
    if (ordered) parent->EnableAlign();
    String placed;
    for (TControl* c : children)
      placed += IntToStr(c->Left()) + "," + IntToStr(c->Top()) + "," + IntToStr(c->Width()) + "," +
                IntToStr(c->Height()) + (c->Parent() ? " " : " away ");
    for (TControl* c : children)
      if (!c->Parent()) c->Free();
    parent->Free();  // with the children on it
    return placed;
  };
  std::vector<std::vector<TStep>> lists = {
      // Right-aligned children beyond the coordinate limit: aligned one by one, the clamped one
      // last came ahead of the one inserted after it.
      {{0, 0, 3, 1000}, {0, 0, 3, 10}, {0, 0, 3, TControl::MaxCoord}, {0, 0, 3, 5}},
      // The first of two left-aligned children set to its size before the alignment: aligned
      // one by one it had the parent's height, so the size moved it first along the edge.
      {{0, 0, 2, 20}, {0, 0, 2, 30}, {2, 0, 0, 20}},
      {{0, 0, 4, 5}, {0, 0, 2, 20}, {0, 0, 2, 30}, {2, 1, 0, 20}},
  };
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<TStep>& steps = lists.emplace_back();
    for (int i = 0; i < 24; ++i) {
      const int roll = pick(20), length = roll < 1 ? 0 : roll < 6 ? TControl::MaxCoord / 3 + pick(40) : 1 + pick(40);
      steps.push_back({pick(8) == 0 ? pick(8) : pick(3), pick(100), pick(5), length});
      if (pick(3) == 0) steps.back().kind = 2 + pick(6);
    }
  }
  for (size_t i = 0; i < lists.size(); ++i) ASSERT_EQ(run(lists[i], true), run(lists[i], false)) << "steps " << i;
}

}  // namespace

namespace {

// A panel freed while in use (a handler of its own): the controls on it that the form owns
// leave the form at once, their names free for new ones, nested ones too; one a handler puts
// on the form meanwhile is the form's again (its name dropped when another took it) and lives
// on with what it holds, and so is one it takes out of any parent, when the panel ends; the
// rest end with the panel. (They kept their names until the loop:
// "A component named Label1 already exists", and FindComponent answered the freed control.)
TEST_F(ControlsTest, TheControlsOnAControlFreedInUseLeaveTheirOwnerAtOnce) {
  rec_->SetName("Rec1");
  label_->SetName("Label1");
  auto* inner = new TPanel(form_);
  inner->SetName("Inner1");
  inner->SetParent(panel_);
  auto* deep = new TLabel(form_);
  deep->SetName("Deep1");
  deep->SetParent(inner);
  auto* own = new TLabel(panel_);  // the panel's own: stays its own
  own->SetParent(panel_);
  auto* loose = new TLabel(form_);
  loose->SetName("Loose1");
  loose->SetParent(panel_);
  const Integer before = form_->ComponentCount();
  TWeakRef<TRecorder> rec(rec_);
  TWeakRef<TLabel> label(label_), ownLabel(own);
  TWeakRef<TPanel> innerPanel(inner);
  {
    TFreeHold hold;
    TInUse use(panel_);
    panel_->Free();
    for (const char* name : {"Rec1", "Label1", "Inner1", "Deep1"})
      EXPECT_EQ(form_->FindComponent(name), nullptr) << name;
    EXPECT_EQ(form_->ComponentCount(), before - 6) << "the panel and the five controls on it";
    EXPECT_EQ(own->Owner(), panel_);
    auto* fresh = new TLabel(form_);
    EXPECT_NO_THROW(fresh->SetName("Label1"));
    EXPECT_EQ(form_->FindComponent("Label1"), fresh);
    // A handler takes two of them out onto the form.
    label_->SetParent(form_);
    inner->SetParent(form_);
    EXPECT_EQ(label_->Owner(), form_);
    EXPECT_EQ(label_->Name(), "") << "its name is another's now";
    EXPECT_EQ(form_->FindComponent("Inner1"), inner);
    EXPECT_EQ(form_->FindComponent("Deep1"), deep);
    // And one out of any parent: the form's again when the panel ends.
    loose->SetParent(nullptr);
  }
  ReleaseHeldObjects();
  EXPECT_EQ(form_->FindComponent("Loose1"), loose);
  EXPECT_EQ(rec.Get(), nullptr) << "ended with the panel";
  EXPECT_EQ(ownLabel.Get(), nullptr) << "ended with the panel";
  ASSERT_NE(label.Get(), nullptr);
  ASSERT_NE(innerPanel.Get(), nullptr);
  EXPECT_EQ(label_->Parent(), form_);
  EXPECT_EQ(deep->Parent(), inner);
}

}  // namespace
