// TcxControl on a form: painting through its look and feel, the guarded input path, focus
// on click, popup menus, dialog codes and mouse-leave tracking.
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "tests/foundation/ControlTestSupport.h"

using namespace korvan;

using namespace controltest;

namespace {

// Exercises control behaviour through simulated input and simulated time: border painting, focus,
// menus, dialog codes, mouse tracking and timers, then popup placement and free helper functions.
// Handlers and overridden methods append to this shared log, and the tests compare the exact order
// of its entries. The fixture empties it before each of its tests, and a test that loops over
// cases through the log has to empty it again for each case.
std::vector<String> gLog;

// Records two steps of mouse-down processing that have no event of their own. BeforeMouseDown
// still calls the inherited method, so the normal processing goes on after the entry.
class TLoggingControl : public TScrollingControl {
 public:
  using TScrollingControl::TScrollingControl;
  void BeforeMouseDown(TMouseButton button, Integer x, Integer y) override {
    gLog.push_back("before-mouse-down");
    TScrollingControl::BeforeMouseDown(button, x, y);
  }
  void PreviewMouseDown(TMouseButton, TShiftState, Integer, Integer) override { gLog.push_back("preview"); }
};

class ControlBaseTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    gLog.clear();
  }
};

TEST_F(ControlBaseTest, BorderIsPaintedByTheLookAndFeelPainter) {
  struct Case {
    TcxLookAndFeelKind kind;
    const char* sheet;
  } cases[] = {{lfStandard, "control_standard.png"},
               {lfFlat, "control_flat.png"},
               {lfUltraFlat, "control_ultraflat.png"},
               {lfOffice11, "control_office11.png"}};
  // One control serves all the rows, so each change of kind must also replace the border left by
  // the previous one.
  auto* c = MakeControl(160, 120);
  c->ContentHeight = 100;
  c->ContentWidth = 100;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sheet);
    c->LookAndFeel()->SetKind(k.kind);
    c->RefreshScrollBars();
    c->Repaint();
    Pump();
    TcxCustomLookAndFeelPainterClass painter = c->CurrentPainter();
    ASSERT_TRUE(painter);
    EXPECT_EQ(c->FrameWidth(), painter->ControlBorderWidth());
    // The reference: the painter's border drawn on a bitmap of the control's size.
    TBitmap reference{kStandalone};
    reference.SetSize(160, 120);
    // A colour the border is not expected to use, so a border pixel the painter leaves untouched
    // shows up as a difference.
    reference.Canvas()->Brush()->SetColor(clFuchsia);
    reference.Canvas()->FillRect(TRect(0, 0, 160, 120));
    {
      // The wrapper lives in its own block, so it is gone before the reference pixels are read.
      TcxCanvas canvas(reference.Canvas());
      painter->PaintControlBorder(&canvas, TRect(0, 0, 160, 120));
    }
    TSurface shown;
    ASSERT_TRUE(THeadlessBackend::CopyWindowPixels(c->Handle(), shown));
    Integer f = c->FrameWidth();
    // Compares the middle of all four sides for each ring of the frame. At 160 by 120, ring 0 is
    // read at x = 0 and 159 and at y = 0 and 119, ring 1 one pixel further in.
    for (Integer i = 0; i < f; ++i)
      for (TPoint p : {TPoint(i, 60), TPoint(80, i), TPoint(159 - i, 60), TPoint(80, 119 - i)})
        EXPECT_EQ(PixelToColorRef(shown.At(p.X, p.Y)), ColorToRGB(reference.Canvas()->Pixels(p.X, p.Y)))
            << p.X << "," << p.Y;
    S().Snapshot(c->Handle(), k.sheet);
  }
  // Without a border the content takes up the whole control.
  c->SetBorderStyle(cxcbsNone);
  EXPECT_EQ(c->FrameWidth(), 0);
  TRect content;
  c->ContentBounds(content);
  EXPECT_EQ(content, TRect(0, 0, 160, 120));
}

TEST_F(ControlBaseTest, BoundsBeforeTheWindowExistsAreTheControlSize) {
  // No parent is set yet, so there is no window to ask for a client area; the bounds must come
  // from the stored size and drawing has to use a screen canvas.
  auto* c = new TScrollingControl(form_);
  c->SetBounds(0, 0, 77, 55);
  TRect r;
  c->ControlBounds(r);
  EXPECT_EQ(r, TRect(0, 0, 77, 55));
  EXPECT_TRUE(dynamic_cast<TcxScreenCanvas*>(c->CanvasForDrawing()) != nullptr);
  c->SetParent(form_);
  form_->Show();
  Pump();
  // Once the window exists, drawing goes to the control's own canvas.
  EXPECT_EQ(c->CanvasForDrawing(), c->Canvas());
}

// A handler that destroys the control ends the processing of the message there.
TEST_F(ControlBaseTest, HandlerThatDestroysTheControlStopsTheRemainingSteps) {
  enum Where { OnFocus, OnDown, OnUp };
  // The log stops where the control is freed. Focus comes first, so freeing there leaves it empty;
  // freeing in the mouse-down handler leaves out "before-mouse-down", which would follow it.
  struct Case {
    Where where;
    std::vector<String> log;
  } cases[] = {
      {OnFocus, {}},
      {OnDown, {"preview", "down"}},
      {OnUp, {"preview", "down", "before-mouse-down", "up"}},
  };
  for (const Case& k : cases) {
    gLog.clear();
    auto* c = MakeControl<TLoggingControl>();
    auto* other = new TScrollingControl(form_);
    other->SetBounds(320, 10, 50, 50);
    other->SetParent(form_);
    Pump();
    // The focus starts elsewhere, so that the click really changes it and OnFocusChanged runs.
    other->SetFocus();
    Pump();
    TWeakRef<TControl> alive(c);
    // Kept in a variable because the control can no longer be asked for its handle once a handler
    // has freed it.
    HWND w = c->Handle();
    bool freed = false;
    // The pointer is captured by value, so the handler keeps its own copy, while the flag and the
    // case are shared by reference.
    c->OnFocusChanged = [&, c](TObject*) {
      if (k.where == OnFocus && !freed) {
        // Set before Free, so a further focus change raised during destruction does not free the
        // control a second time.
        freed = true;
        c->Free();
      }
    };
    c->OnMouseDown = [&, c](TObject*, TMouseButton, TShiftState, Integer, Integer) {
      gLog.push_back("down");
      if (k.where == OnDown) {
        freed = true;
        c->Free();
      }
    };
    c->OnMouseUp = [&, c](TObject*, TMouseButton, TShiftState, Integer, Integer) {
      gLog.push_back("up");
      if (k.where == OnUp) {
        freed = true;
        c->Free();
      }
    };
    S().Click(w, TPoint(20, 20));
    EXPECT_EQ(gLog, k.log) << int(k.where);
    EXPECT_FALSE(IsWindow(w)) << int(k.where);
    // Still set only if no handler freed the control, in which case it is removed here before the
    // next case.
    if (alive) alive->Free();
    other->Free();
  }
}

TEST_F(ControlBaseTest, ClickFocusesUnlessTheControlDeclines) {
  for (bool focuses : {true, false}) {
    auto* c = MakeControl();
    auto* other = new TScrollingControl(form_);
    other->SetBounds(320, 10, 50, 50);
    other->SetParent(form_);
    Pump();
    other->SetFocus();
    c->SetClickFocuses(focuses);
    bool down = false;
    c->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { down = true; };
    S().Click(c->Handle(), TPoint(30, 30));
    EXPECT_EQ(c->Focused(), focuses);
    // Declining the focus must not swallow the mouse-down event.
    EXPECT_TRUE(down);
    EXPECT_FALSE(c->ButtonHeld());
    // The press point stays readable after the button has been released.
    EXPECT_EQ(c->DownPoint(), TPoint(30, 30));
    c->Free();
    other->Free();
  }
}

// Shows that a component need not be a TPopupMenu to serve as one: implementing IcxPopupMenu is
// enough. It records where it was opened and claims F2 as its shortcut.
class TMenuComponent : public TComponent, public IcxPopupMenu {
 public:
  using TComponent::TComponent;
  std::vector<TPoint> Popups;
  bool IsShortCut(const TWMKey& m) override { return m.CharCode == VK_F2; }
  void Popup(Integer x, Integer y) override { Popups.push_back(TPoint(x, y)); }
};

TEST_F(ControlBaseTest, PopupMenuAcceptsOnlyMenusAndForgetsAFreedOne) {
  auto* c = MakeControl();
  // A component but not a menu, so the property must stay empty.
  auto* notMenu = new TcxTimer(form_);
  c->SetPopupMenu(notMenu);
  EXPECT_EQ(c->PopupMenu(), nullptr);
  auto* menu = new TPopupMenu(form_);
  c->SetPopupMenu(menu);
  EXPECT_EQ(c->PopupMenu(), menu);
  // The control does not own the menu, so it has to drop its pointer when the menu goes.
  menu->Free();
  EXPECT_EQ(c->PopupMenu(), nullptr);
}

TEST_F(ControlBaseTest, ContextMenuOpensAtTheClickOrAtTheClientOriginFromTheKeyboard) {
  auto* c = MakeControl();
  auto* menu = new TMenuComponent(form_);
  c->SetPopupMenu(menu);
  ASSERT_EQ(c->PopupMenu(), menu);
  S().Click(c->Handle(), TPoint(40, 50), kMouseRight);
  ASSERT_EQ(menu->Popups.size(), 1u);
  EXPECT_EQ(menu->Popups[0], c->ClientToScreen(TPoint(40, 50)));
  // Both halves of the position are 0xFFFF, that is (-1, -1), which is how Windows marks a context
  // menu requested from the keyboard.
  SendMessage(c->Handle(), WM_CONTEXTMENU, WPARAM(c->Handle()), MAKELPARAM(0xFFFF, 0xFFFF));
  ASSERT_EQ(menu->Popups.size(), 2u);
  EXPECT_EQ(menu->Popups[1], c->ClientToScreen(TPoint(0, 0)));
  // A point outside the client area (a border) is left to the framework.
  TPoint outside = c->ClientToScreen(TPoint(-3, 20));
  // The cast to WORD keeps the low 16 bits, so a negative screen coordinate is packed without
  // spilling into the other half.
  SendMessage(c->Handle(), WM_CONTEXTMENU, WPARAM(c->Handle()), MAKELPARAM(WORD(outside.X), WORD(outside.Y)));
  EXPECT_EQ(menu->Popups.size(), 2u);
  TWMKey f2{VK_F2, 0}, f3{VK_F3, 0};
  EXPECT_TRUE(c->PopupMenuTakesShortCut(f2));
  EXPECT_FALSE(c->PopupMenuTakesShortCut(f3));
}

TEST_F(ControlBaseTest, DialogCodesFollowTheWantedKeysAndCtrlFreesTab) {
  // The last two rows want the same keys and differ in Ctrl alone: while it is down the Tab code
  // is dropped and the arrows remain.
  struct Case {
    TcxWantedKeys keys;
    bool ctrl;
    LRESULT code;
  } cases[] = {
      {{}, false, 0},
      {{wkArrows}, false, DLGC_WANTARROWS},
      {{wkAll, wkChars}, false, DLGC_WANTALLKEYS | DLGC_WANTCHARS},
      {{wkTab, wkArrows}, false, DLGC_WANTTAB | DLGC_WANTARROWS},
      {{wkTab, wkArrows}, true, DLGC_WANTARROWS},
  };
  auto* c = MakeControl();
  for (const Case& k : cases) {
    c->SetWantedKeys(k.keys);
    if (k.ctrl) InputKey(VK_CONTROL, true);
    EXPECT_EQ(SendMessage(c->Handle(), WM_GETDLGCODE, 0, 0), k.code);
    // Released before the next row, which would otherwise be read with Ctrl still down.
    if (k.ctrl) InputKey(VK_CONTROL, false);
    Pump();
  }
}

TEST_F(ControlBaseTest, FontListenersHearFontChangesInOrder) {
  // The order of the calls is what matters, so each listener logs its own name.
  struct TListener : IcxFontListener {
    String name;
    void FontChanged(TObject*, TFont*) override { gLog.push_back(name); }
  } a, b;
  a.name = "a";
  b.name = "b";
  auto* c = MakeControl();
  c->AddFontListener(&a);
  c->AddFontListener(&b);
  c->Font()->SetSize(12);
  EXPECT_EQ(gLog, (std::vector<String>{"a", "b"}));
  // The listeners are local variables and the control lives on after them, so they have to be
  // unregistered before they go out of scope.
  c->RemoveFontListener(&a);
  c->RemoveFontListener(&b);
}

// ---- mouse-leave tracking ------------------------------------------------------------------

struct TTrackedPart : IcxMouseTrackingCaller {
  Integer leaves = 0;
  void MouseLeave() override { ++leaves; }
};

// Decides by itself, through PtInCaller, whether a point still belongs to it, where TTrackedPart
// relies on the rectangle passed at the start.
struct TTrackedArea : IcxMouseTrackingArea {
  Integer leaves = 0;
  TRect area;
  void MouseLeave() override { ++leaves; }
  bool PtInCaller(const TPoint& p) override { return area.Contains(p); }
};

TEST_F(ControlBaseTest, MouseLeaveTrackingTellsTheCallerAndTheControl) {
  // Both points lie outside the tracked 60 by 60 rectangle, so the part is told in either case;
  // only the second also makes the control raise OnMouseLeave.
  struct Case {
    TPoint leaveTo;
    bool controlHearsLeave;
  } cases[] = {{TPoint(200, 150), false}, {TPoint(350, 150), true}};
  for (const Case& k : cases) {
    auto* c = MakeControl();
    std::vector<TObject*> leaveSenders;
    c->OnMouseLeave = [&](TObject* s) { leaveSenders.push_back(s); };
    TTrackedPart part;
    S().MoveMouse(form_->Handle(), TPoint(30, 30));
    BeginMouseTracking(c, TRect(0, 0, 60, 60), &part);
    // A second start for the same caller must not add another timer.
    BeginMouseTracking(c, TRect(0, 0, 60, 60), &part);
    EXPECT_EQ(MouseTrackingTimerCount(), 1);
    Advance(50);
    EXPECT_EQ(part.leaves, 0);
    S().MoveMouse(form_->Handle(), k.leaveTo);
    // Drops whatever the mouse move itself raised, so that what remains comes from the tracking
    // timer.
    leaveSenders.clear();
    Advance(10);
    EXPECT_EQ(part.leaves, 1);
    EXPECT_FALSE(IsMouseTracked(&part));
    EXPECT_EQ(MouseTrackingTimerCount(), 0);
    EXPECT_EQ(!leaveSenders.empty(), k.controlHearsLeave);
    if (!leaveSenders.empty()) {
      EXPECT_EQ(leaveSenders[0], c);
    }
    EndMouseTracking(&part);  // not tracked any more: nothing happens
    c->Free();
  }
}

TEST_F(ControlBaseTest, TrackedAreaOfADestroyedWindowCountsAsLeft) {
  auto* c = MakeControl();
  TTrackedArea area;
  area.area = TRect(0, 0, 300, 200);
  S().MoveMouse(c->Handle(), TPoint(30, 30));
  BeginMouseTracking(c, area.area, &area);
  Advance(30);
  EXPECT_EQ(area.leaves, 0);
  // The mouse has not moved, so the missing window is the one reason for the leave reported on the
  // next tick.
  c->Free();
  Advance(10);
  EXPECT_EQ(area.leaves, 1);
  EXPECT_FALSE(IsMouseTracked(&area));
}

TEST_F(ControlBaseTest, LeftoverTrackingTimersDoNotBreakTheShutDown) {
  auto* c = MakeControl();
  TTrackedPart part;
  S().MoveMouse(c->Handle(), TPoint(30, 30));
  BeginMouseTracking(c, TRect(0, 0, 60, 60), &part);
  // Has no owner and is still alive when the services are shut down, as the tracking timer is.
  auto* timer = new TcxTimer(nullptr);
  timer->SetOnTimer([](TObject*) {});
  EXPECT_NO_THROW(FinalizeCxControlsServices());
  EXPECT_EQ(MouseTrackingTimerCount(), 0);
  EXPECT_FALSE(IsMouseTracked(&part));
  // The services come back on their next use.
  timer->SetInterval(20);
  EXPECT_TRUE(timer->TimerRunning());
  timer->Free();
}

// ---- timers --------------------------------------------------------------------------------

TEST_F(ControlBaseTest, TimerRunsOnlyWithHandlerAndRestartsOnEveryChange) {
  auto* t = new TcxTimer(form_);
  Integer fired = 0;
  t->SetInterval(100);
  EXPECT_FALSE(t->TimerRunning());  // no handler yet
  t->SetOnTimer([&](TObject*) { ++fired; });
  EXPECT_TRUE(t->TimerRunning());
  Advance(90);
  // 90 + 10 reaches the original 100, so the timer firing here shows that the zero left the
  // running period alone.
  t->SetInterval(0);  // ignored: no restart
  Advance(10);
  EXPECT_EQ(fired, 1);
  Advance(50);
  // Set 50 into the second period. The new 80 count from here, so nothing happens after 79 and the
  // timer fires at 80.
  t->SetInterval(80);  // restarts the period
  Advance(79);
  EXPECT_EQ(fired, 1);
  Advance(1);
  EXPECT_EQ(fired, 2);
  t->SetOnTimer(nullptr);
  EXPECT_FALSE(t->TimerRunning());
  Advance(500);
  EXPECT_EQ(fired, 2);
  t->SetOnTimer([&](TObject*) { ++fired; });
  // A handler is set again, so it is the disabled state alone that keeps the timer stopped.
  t->SetEnabled(false);
  EXPECT_FALSE(t->TimerRunning());
}

// Code that goes on with a timer of a form a handler freed cannot start it again: it stays
// stopped, and a strict run (the tests) ends at the start.
TEST_F(ControlBaseTest, ATimerOfAFormFreedWhileInUseDoesNotStart) {
  auto* f = new TForm(Application);
  auto* t = new TcxTimer(f);
  t->SetOnTimer([](TObject*) {});
  ASSERT_TRUE(t->TimerRunning());
  // The body runs as an event handler, and the form it frees is held back until
  // ReleaseHeldObjects, which is why the timer can still be used after the Free.
  TNotifyEvent close = [&](TObject*) {
    f->Free();
    t->SetEnabled(false);
    // In strict mode the attempt to start would end the process, so it is switched off to observe
    // the quiet refusal and then on again for the death test.
    SetStrictLifetime(false);
    t->SetEnabled(true);
    SetStrictLifetime(true);
    EXPECT_FALSE(t->TimerRunning());
    // EXPECT_DEATH runs the call in a child process, so this test carries on after the expected
    // end.
    EXPECT_DEATH(t->SetInterval(50), "starts a timer on a TcxTimer enclosed by a withdrawn TForm");
  };
  close(f);
  // Must come after the handler has returned, since the handler still uses the held timer.
  ReleaseHeldObjects();
  EXPECT_EQ(HeldObjectCount(), 0u);
}

// ---- popup window placement ----------------------------------------------------------------

TEST_F(ControlBaseTest, PopupOpensBelowOrAboveAndStaysInTheWorkArea) {
  TRect work;
  // The expected positions are computed from the actual work area, so the cases do not depend on a
  // particular screen size.
  MonitorWorkAreaAt(TPoint(10, 10), work);
  // For the second row the popup of height 100 ends at the owner's top: work.Bottom - 50 - 100 =
  // work.Bottom - 150. In the third there are 100 pixels below and at most 90 above, so it stays
  // below although it needs 200.
  struct Case {
    TRect anchor;
    // In these rows direction 1 opens above or below the owner and 0 beside it.
    Byte direction, horz, vert;
    Integer w, h;
    TPoint expected;
  } cases[] = {
      // Below the owner.
      {TRect(100, 100, 200, 120), 1, 0, 2, 150, 100, TPoint(100, 120)},
      // Near the bottom with more room above: opens above.
      {TRect(100, work.Bottom - 50, 200, work.Bottom - 30), 1, 0, 2, 150, 100, TPoint(100, work.Bottom - 150)},
      // Equal or less room above: stays below, extending past the work area.
      {TRect(100, 90, 200, work.Bottom - 100), 1, 0, 2, 150, 200, TPoint(100, work.Bottom - 100)},
      // Kept inside horizontally.
      {TRect(work.Right - 40, 100, work.Right - 10, 120), 1, 0, 2, 150, 100, TPoint(work.Right - 150, 120)},
      // Beside, flipping to the right side of an owner at the left edge.
      {TRect(work.Left + 5, 100, work.Left + 50, 120), 0, 0, 0, 80, 60, TPoint(work.Left + 50, 100)},
      // Centred and larger than the work area: the left and top edges win.
      {TRect(100, 100, 200, 120), 1, 1, 1, work.Width() + 100, work.Height() + 100, TPoint(work.Left, work.Top)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.anchor.Left << "," << k.anchor.Top);
    auto* p = new TcxPopupWindow(nullptr);
    p->SetAnchorBounds(k.anchor);
    p->SetOpenDirection(k.direction);
    p->SetHorzAlignment(k.horz);
    p->SetVertAlignment(k.vert);
    // The placement depends on the popup's size, so this has to come before CalculatePlacement.
    p->SetBounds(0, 0, k.w, k.h);
    EXPECT_EQ(p->CalculatePlacement(), k.expected);
    p->Free();
  }
}

TEST_F(ControlBaseTest, PopupSizesToItsChildrenInsideTheFrame) {
  auto* p = new TcxPopupWindow(nullptr);
  p->SetBounds(0, 0, 33, 44);
  p->SizeToContent();
  EXPECT_EQ(p->Width(), 33);  // no children: the size stays
  auto* child = new TScrollingControl(p);
  child->SetBounds(0, 0, 100, 50);
  child->SetParent(p);
  // Style 3 with a spacing of 1 insets the child by 3 on each side: 100 + 2 * 3 = 106 wide and 50
  // + 2 * 3 = 56 high. Style 1 insets it by 2, which gives 104.
  p->SetFrameStyle(3);
  p->SetFrameSpacing(1);
  p->SizeToContent();
  EXPECT_EQ(child->Left(), 3);
  EXPECT_EQ(p->Width(), 106);
  EXPECT_EQ(p->Height(), 56);
  p->SetFrameStyle(1);
  p->SizeToContent();
  EXPECT_EQ(child->Left(), 2);
  EXPECT_EQ(p->Width(), 104);
  // Sized again (shown again): the child is not moved a second time.
  p->SizeToContent();
  EXPECT_EQ(child->Left(), 2);
  EXPECT_EQ(p->Width(), 104);
  p->Free();
}

// ---- helpers -------------------------------------------------------------------------------

TEST(ControlHelpersTest, StripAccelChars) {
  // A doubled ampersand stands for a literal one and a single one is dropped, so in "a&&&b" the
  // pair leaves "&" and the third disappears. One at the very end becomes an underscore.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"&File", "File"}, {"Save && Exit", "Save & Exit"}, {"End&", "End_"}, {"a&&&b", "a&b"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(StripAccelChars(c.in), c.out) << c.in;
}

TEST(ControlHelpersTest, NumberInputCharsByKind) {
  // Each kind accepts more than the one before: 0 takes digits and the minus sign, 1 adds the
  // point, 2 adds the exponent letter in either case.
  struct Case {
    char32_t c;
    Integer kind;
    bool ok;
  } cases[] = {{U'7', 0, true}, {U'-', 0, true},  {U'.', 0, false}, {U'.', 1, true},
               {U'e', 1, false}, {U'e', 2, true}, {U'E', 2, true},  {U',', 2, false}, {U'x', 2, false}};
  for (const Case& c : cases) EXPECT_EQ(IsNumberInputChar(c.c, c.kind), c.ok) << char(c.c) << " kind " << c.kind;
}

TEST(ControlHelpersTest, DragThresholdIsStrict) {
  Integer t = GetSystemMetrics(SM_CXDRAG);
  // One pixel short of the system's drag distance on both axes is still within the threshold;
  // reaching it on either axis alone is not.
  EXPECT_TRUE(WithinDragThreshold(TPoint(10, 10), 10 + t - 1, 10 - t + 1));
  EXPECT_FALSE(WithinDragThreshold(TPoint(10, 10), 10 + t, 10));
  EXPECT_FALSE(WithinDragThreshold(TPoint(10, 10), 10, 10 - t));
}

TEST(ControlHelpersTest, MouseKeysOfAShiftState) {
  // Alt and the double-click flag have no MK_ counterpart and must leave no trace in the result.
  EXPECT_EQ(ShiftStateToMouseKeys(TShiftState{ssShift, ssCtrl, ssLeft, ssRight, ssMiddle, ssAlt, ssDouble}),
            Word(MK_SHIFT | MK_CONTROL | MK_LBUTTON | MK_RBUTTON | MK_MBUTTON));
}

TEST_F(ControlBaseTest, FitRectIntoWorkAreaMovesItInside) {
  TRect work;
  MonitorWorkAreaAt(TPoint(10, 10), work);
  // Sticks out by 80 on the right and 40 at the bottom. It is moved by those amounts and keeps its
  // size of 100 by 50.
  TRect r(work.Right - 20, work.Bottom - 10, work.Right + 80, work.Bottom + 40);
  FitRectIntoWorkArea(r, TPoint(10, 10));
  EXPECT_EQ(r, TRect(work.Right - 100, work.Bottom - 50, work.Right, work.Bottom));
  // Larger than the work area, so it cannot fit; the left and top edges are the ones that must
  // stay visible.
  TRect big(-50, -50, work.Right + 500, work.Bottom + 500);
  FitRectIntoWorkArea(big, TPoint(10, 10));
  EXPECT_EQ(big.Left, work.Left);
  EXPECT_EQ(big.Top, work.Top);
}

TEST_F(ControlBaseTest, HourglassNestsAndAnUnmatchedPopDoesNothing) {
  Screen->SetCursor(crCross);
  // Nothing has been pushed, so this must neither change the cursor nor upset the count for the
  // pushes that follow.
  PopHourglassCursor();
  EXPECT_EQ(Screen->Cursor(), crCross);
  PushHourglassCursor();
  PushHourglassCursor();
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  // One of two pushes is still open; the cursor from before the first push returns only with the
  // last pop.
  PopHourglassCursor();
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  PopHourglassCursor();
  EXPECT_EQ(Screen->Cursor(), crCross);
}

}  // namespace

namespace {

TEST_F(ControlBaseTest, ControlWiderThan32768GetsTrueMouseDownPoints) {
  auto* c = MakeControl(300, 200);
  // The form point (20, 30) is 20 + 34990 = 35010 and 30 - 10 = 20 in the control. That x is above
  // 32767, the largest value a signed 16-bit mouse coordinate can hold.
  c->SetBounds(-34990, 10, 40000, 200);
  Pump();
  TPoint down;
  c->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer x, Integer y) { down = TPoint(x, y); };
  S().Click(form_->Handle(), TPoint(20, 30));
  EXPECT_EQ(down, TPoint(35010, 20));
  EXPECT_EQ(c->DownPoint(), TPoint(35010, 20));
}

// A minimal child component whose flag shows that CreateForControl has run the InitSubobjects
// step.
class TChildPart : public TcxControlChildComponent {
  KORVAN_CLASS(TChildPart, TcxControlChildComponent)

 public:
  explicit TChildPart(TComponent* owner) : TcxControlChildComponent(owner) {}
  bool Initialised = false;
  void InitSubobjects() override { Initialised = true; }
};
KORVAN_IMPLEMENT_CLASS(TChildPart)

TEST_F(ControlBaseTest, ChildComponentIsMadeForAndBoundToItsControl) {
  auto* c = MakeControl();
  // The cast holds because the class passed in is the one that gets created.
  auto* child = static_cast<TChildPart*>(TcxControlChildComponent::CreateForControl(TChildPart::StaticClass(), c));
  EXPECT_TRUE(child->Initialised);
  // The component belongs to the control's owner, the form, and is linked to the control
  // separately through OwnerControl.
  EXPECT_EQ(child->Owner(), form_);
  EXPECT_EQ(child->OwnerControl(), c);
  EXPECT_EQ(child->GetParentComponent(), c);
  child->Free();
  // With false the new component gets no owner, so the test has to free it itself.
  auto* other = static_cast<TChildPart*>(TcxControlChildComponent::CreateForControl(TChildPart::StaticClass(), c, false));
  EXPECT_EQ(other->Owner(), nullptr);
  // Clearing the parent must be accepted, and the component must still free normally afterwards.
  other->SetParentComponent(nullptr);
  other->Free();
}

}  // namespace
