// The custom popup window: placement beside its owner, closing on outside clicks, Esc,
// application deactivation, a hidden owner, the owner form's caption, and focus return;
// nested popups, the modal loop, Alt keys and showing again.
#include "tests/foundation/ContainerTestSupport.h"

#include <algorithm>

#include "vcl/StdCtrls.h"

using namespace korvan;

using namespace containertest;

namespace {

class TNarrowingPopup : public TcxCustomPopupWindow {
 public:
  using TcxCustomPopupWindow::TcxCustomPopupWindow;
  // Lets FitToWorkArea make the popup narrower instead of only moving it.
  bool ShrinksToWorkArea() override { return true; }
};

class ContainerPopupTest : public ContainerFixture {
 protected:
  // The form is shown and its messages are handled before SetFocus, since a control in a hidden
  // form cannot take the focus. With the focus in owner_, the tests can tell whether a closing
  // popup gives it back.
  void SetUp() override {
    ContainerFixture::SetUp();
    owner_ = new TEdit(form_);
    owner_->SetBounds(20, 20, 120, 22);
    owner_->SetParent(form_);
    other_ = new TButton(form_);
    other_->SetBounds(20, 200, 80, 25);
    other_->SetParent(form_);
    other_->OnClick = [this](TObject*) { ++otherClicks_; };
    form_->Show();
    Pump();
    owner_->SetFocus();
    Pump();
  }
  // The popups are built for controls of the fixture's form, so they are freed before the base
  // fixture is taken down.
  void TearDown() override {
    for (auto* p : popups_) p->Free();
    ContainerFixture::TearDown();
  }
  // The anchor is the owner's rectangle in its parent's coordinates, so the parent is passed along
  // with it. The modal loop is off, which lets ShowPopup return at once and leaves the test to
  // drive the messages. The 100 by 60 button gives the popup its content and a target for clicks.
  template <class T = TcxCustomPopupWindow>
  T* MakePopup(TWinControl* owner, bool takesFocus = true) {
    auto* p = new T(owner);
    popups_.push_back(p);
    p->SetTakesFocus(takesFocus);
    p->SetRunsModalLoop(false);
    p->SetAnchorParent(owner->Parent());
    p->SetAnchorBounds(owner->BoundsRect());
    auto* child = new TButton(p);
    child->SetBounds(0, 0, 100, 60);
    child->SetParent(p);
    // Counts closings of all popups in the test. A test that needs its own OnClosed replaces this
    // and then cannot use closed_.
    p->OnClosed = [this](TObject*) { ++closed_; };
    return p;
  }
  TEdit* owner_ = nullptr;
  TButton* other_ = nullptr;
  int otherClicks_ = 0;
  int closed_ = 0;
  std::vector<TcxCustomPopupWindow*> popups_;
};

TEST_F(ContainerPopupTest, OpensBesideItsOwnerWithinTheWorkArea) {
  struct Case {
    Integer formLeft, formTop;
    bool below;      // opens below the owner, else above
    bool alignLeft;  // left edges aligned, else pushed left into the work area
  } cases[] = {{100, 100, true, true}, {100, 700, false, true}, {1200, 100, true, false}};
  for (const Case& k : cases) {
    form_->SetBounds(k.formLeft, k.formTop, 420, 120);
    Pump();
    auto* p = MakePopup(owner_);
    p->ShowPopup(nullptr);
    Pump();
    // Stops the test here, because the rectangles compared below mean nothing for a popup that did
    // not open.
    ASSERT_TRUE(IsVisiblePopup(p));
    TRect a = p->GetAnchorScreenBounds();
    TRect r = p->BoundsRect();
    if (k.below) { EXPECT_EQ(r.Top, a.Bottom) << k.formLeft << "," << k.formTop; }
    else EXPECT_EQ(r.Bottom, a.Top) << k.formLeft << "," << k.formTop;
    if (k.alignLeft) { EXPECT_EQ(r.Left, a.Left); }
    else EXPECT_EQ(r.Right, 1280);
    // Closed before the next case moves the form, so each case starts with no popup open.
    p->ClosePopup();
  }
}

TEST_F(ContainerPopupTest, ClickOutsideClosesAndReachesItsTarget) {
  auto* p = MakePopup(owner_);
  p->ShowPopup(nullptr);
  Pump();
  EXPECT_EQ(ShownPopups().size(), 1u);
  EXPECT_TRUE(p->HasFocusInPopup());
  EXPECT_TRUE(p->CanFocus());
  // One click has two effects: it closes the popup and is still delivered to the button. The
  // counts of exactly 1 make sure that neither happens twice.
  S().Click(other_->Handle(), POINT{10, 10});
  Pump();
  EXPECT_FALSE(IsVisiblePopup(p));
  EXPECT_FALSE(p->Visible());
  EXPECT_FALSE(p->CanFocus()) << "a closed popup takes no focus";
  EXPECT_EQ(closed_, 1);
  EXPECT_EQ(otherClicks_, 1);
}

TEST_F(ContainerPopupTest, ClickInsideThePopupKeepsItOpen) {
  auto* p = MakePopup(owner_);
  p->ShowPopup(nullptr);
  Pump();
  // The target is the button inside the popup, so the click lands in a child window and not on the
  // popup's own surface.
  S().Click(static_cast<TWinControl*>(p->Controls(0))->Handle(), POINT{5, 5});
  Pump();
  EXPECT_TRUE(IsVisiblePopup(p));
}

// A drop-down that closes itself on Esc through its own key handling, as the editors' do.
class TEscClosingPopup : public TcxCustomPopupWindow {
 public:
  using TcxCustomPopupWindow::TcxCustomPopupWindow;

 protected:
  void KeyDown(Word& key, TShiftState shift) override {
    // The base class runs first, so an OnKeyDown handler sees the key and may clear it, in which
    // case the popup stays open. Setting key to 0 marks Esc as used before closing, so it is not
    // handled again further on.
    TcxCustomPopupWindow::KeyDown(key, shift);
    if (key == VK_ESCAPE) {
      key = 0;
      ClosePopup();
    }
  }
};

TEST_F(ContainerPopupTest, EscGoesOnToTheFormUnlessThePopupClosesOnItItself) {
  auto* p = MakePopup(owner_);
  std::vector<Word> formKeys;
  // The recorder sits on the popup's OnKeyDown. One press of Esc has to appear there exactly once,
  // with the popup still open afterwards.
  p->OnKeyDown = [&](TObject*, Word& key, TShiftState) { formKeys.push_back(key); };
  p->ShowPopup(nullptr);
  Pump();
  S().PressKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(formKeys, std::vector<Word>{VK_ESCAPE});
  EXPECT_TRUE(IsVisiblePopup(p));  // the base popup does not close by itself
  p->ClosePopup();
  Pump();

  auto* closing = MakePopup<TEscClosingPopup>(owner_);
  closing->ShowPopup(nullptr);
  Pump();
  // Makes sure the focus has really left the edit while the popup is open; without this the last
  // check would pass even if nothing were given back.
  EXPECT_NE(GetFocus(), owner_->Handle());
  S().PressKey(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(IsVisiblePopup(closing));
  EXPECT_EQ(GetFocus(), owner_->Handle());
}

TEST_F(ContainerPopupTest, OwnerResolverAndHotTrackingCheckSeeThePopupAsPartOfItsOwner) {
  auto* p = MakePopup(owner_, false);
  p->ShowPopup(nullptr);
  Pump();
  ASSERT_NE(WindowOwnerResolver, nullptr);
  HWND child = static_cast<TWinControl*>(p->Controls(0))->Handle();
  // A window inside the popup is resolved to the control the popup was opened for, while the
  // button, which is in no popup, resolves to itself.
  EXPECT_EQ(WindowOwnerResolver(child), owner_->Handle());
  EXPECT_EQ(WindowOwnerResolver(other_->Handle()), other_->Handle());

  S().MoveMouse(other_->Handle(), POINT{5, 5});
  Pump();
  EXPECT_TRUE(ControlUnderCursorInActiveForm(other_));
  EXPECT_FALSE(ControlUnderCursorInActiveForm(owner_));  // not under the cursor
  // The cursor stays where it is and only the visibility changes, so a hidden control does not
  // count as being under the cursor.
  other_->SetVisible(false);
  EXPECT_FALSE(ControlUnderCursorInActiveForm(other_));
  other_->SetVisible(true);
  p->ClosePopup();
}

TEST_F(ContainerPopupTest, EscWhileThePopupHoldsTheCaptureOnlyReleasesIt) {
  auto* p = MakePopup(owner_);
  p->ShowPopup(nullptr);
  Pump();
  SetCapture(p->Handle());
  Word key = VK_ESCAPE;
  // Perform calls the popup's message handling directly, so the result can be checked without
  // Pump.
  p->Perform(WM_KEYDOWN, key, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(IsVisiblePopup(p));
}

TEST_F(ContainerPopupTest, ClosesWhenTheApplicationIsDeactivated) {
  auto* focusing = MakePopup(owner_);
  // One popup takes the focus and the other does not, so closing cannot depend on a focus change
  // alone.
  auto* quiet = MakePopup(other_, false);
  focusing->ShowPopup(nullptr);
  quiet->ShowPopup(nullptr);
  Pump();
  EXPECT_EQ(ShownPopups().size(), 2u);
  // Tells the application that none of its windows is active any more.
  InputNativeActivate(nullptr);
  Pump();
  EXPECT_TRUE(ShownPopups().empty());
  EXPECT_EQ(closed_, 2);
}

TEST_F(ContainerPopupTest, ClosesWhenTheOwnerIsHidden) {
  struct Case {
    bool byShowWindow;  // the window is hidden directly, else the control is hidden
    // Hiding the control closes its own popup and no other. Hiding the native window also closes
    // the popups opened after that one. The popup opened earlier stays in both cases.
    bool laterPopupsClose;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& k : cases) {
    // The case before has hidden the owner, and a popup is not shown for an invisible owner.
    owner_->Show();
    Pump();
    auto* first = MakePopup(other_, false);
    auto* second = MakePopup(owner_, false);
    // Its owner is the form, which stays visible throughout, so when this popup closes the reason
    // is its place in the opening order. The three ShowPopup calls below must therefore keep their
    // sequence.
    auto* third = MakePopup(form_, false);
    first->ShowPopup(nullptr);
    second->ShowPopup(nullptr);
    third->ShowPopup(nullptr);
    Pump();
    ASSERT_EQ(ShownPopups().size(), 3u);
    if (k.byShowWindow) ShowWindow(owner_->Handle(), SW_HIDE);
    else owner_->Hide();
    Pump();
    EXPECT_TRUE(IsVisiblePopup(first)) << k.byShowWindow;
    EXPECT_FALSE(IsVisiblePopup(second)) << k.byShowWindow;
    EXPECT_EQ(IsVisiblePopup(third), !k.laterPopupsClose) << k.byShowWindow;
    first->ClosePopup();
    third->ClosePopup();
  }
}

TEST_F(ContainerPopupTest, ClickOnTheAnchorClosesAndDiscardsTheClickWhenTheOwnerWentAway) {
  auto* p = MakePopup(other_, false);
  // The anchor is hidden while the popup closes, that is, before the click that caused the closing
  // is delivered. The click must then be dropped, so the button's count stays at 0.
  p->OnClosed = [this](TObject*) { other_->Hide(); };
  p->ShowPopup(nullptr);
  Pump();
  S().Click(other_->Handle(), POINT{10, 10});
  Pump();
  EXPECT_FALSE(IsVisiblePopup(p));
  EXPECT_EQ(otherClicks_, 0);
}

TEST_F(ContainerPopupTest, NestedPopupClicksCloseNeither) {
  auto* outer = MakePopup(owner_);
  outer->ShowPopup(nullptr);
  Pump();
  // The inner popup belongs to a button inside the outer one. A click in the inner popup therefore
  // counts as inside for both, while the click on the form's button below is outside both and
  // closes them together.
  auto* inner = MakePopup(static_cast<TWinControl*>(outer->Controls(0)));
  inner->ShowPopup(nullptr);
  Pump();
  ASSERT_EQ(ShownPopups().size(), 2u);
  S().Click(static_cast<TWinControl*>(inner->Controls(0))->Handle(), POINT{5, 5});
  Pump();
  EXPECT_EQ(ShownPopups().size(), 2u);
  S().Click(other_->Handle(), POINT{10, 10});
  Pump();
  EXPECT_TRUE(ShownPopups().empty());
}

TEST_F(ContainerPopupTest, ShowingAgainKeepsTheChildrenInsideTheFrameOnce) {
  auto* p = MakePopup(owner_);
  // Frame style 1 and spacing 2 move the child by 3, and the width becomes 100 + 2 * 3 = 106. If
  // the offset were added again at every showing, the child would be at 6 in the second round and
  // at 9 in the third.
  p->SetFrameStyle(1);
  p->SetFrameSpacing(2);
  TControl* child = p->Controls(0);
  for (int round = 0; round < 3; ++round) {
    p->ShowPopup(nullptr);
    Pump();
    EXPECT_EQ(child->Left(), 3) << round;
    EXPECT_EQ(child->Top(), 3) << round;
    EXPECT_EQ(p->Width(), 106) << round;
    p->ClosePopup();
    Pump();
  }
  // As the grid's drop-downs do before every showing: the frame style set, then the child placed
  // anew (their list sized again).
  for (int round = 0; round < 2; ++round) {
    p->SetFrameStyle(1);
    // Puts the child back to 0, so the offset has to be applied anew and must again come to 3,
    // even though the frame style was set to the value it already had.
    child->SetBounds(0, 0, 100, child->Height());
    p->ShowPopup(nullptr);
    Pump();
    EXPECT_EQ(child->Left(), 3) << round;
    EXPECT_EQ(child->Top(), 3) << round;
    EXPECT_EQ(p->Width(), 106) << round;
    p->ClosePopup();
    Pump();
  }
}

TEST_F(ContainerPopupTest, ModalLoopRunsUntilThePopupCloses) {
  auto* p = MakePopup(owner_);
  p->SetRunsModalLoop(true);
  bool shownInLoop = false;
  // Both steps are queued before ShowPopup, because that call does not return until the popup has
  // closed. The first step records that the popup is open, and the second makes the click that
  // ends the loop.
  S().Backend().OnIdle([&] { shownInLoop = IsVisiblePopup(p); });
  S().Backend().OnIdle([&] { S().Click(other_->Handle(), POINT{10, 10}); });
  p->ShowPopup(nullptr);
  EXPECT_TRUE(shownInLoop);
  EXPECT_FALSE(IsVisiblePopup(p));
  // The click is counted after messages have been handled once more, so it also survives the end
  // of the modal loop.
  Pump();
  EXPECT_EQ(otherClicks_, 1);
}

TEST_F(ContainerPopupTest, AltShortcutsAreIgnoredWhileANonModalPopupIsOpen) {
  std::vector<Word> seen;
  // With key preview the form gets keys before the focused control does. The popup does not take
  // the focus, so the keys still go to this form.
  form_->SetKeyPreview(true);
  form_->OnKeyDown = [&](TObject*, Word& key, TShiftState) { seen.push_back(key); };
  auto* p = MakePopup(other_, false);
  p->ShowPopup(nullptr);
  Pump();
  struct Case {
    int vk;
    bool reaches;
  } cases[] = {{'X', false}, {'Q', false}, {VK_DOWN, true}, {VK_PRIOR, true}};
  for (const Case& k : cases) {
    seen.clear();
    S().KeyDown(VK_MENU);
    S().KeyDown(k.vk);
    S().KeyUp(k.vk);
    S().KeyUp(VK_MENU);
    Pump();
    // Searches the list instead of comparing it as a whole, since the press of Alt itself may have
    // been recorded too.
    bool reached = std::find(seen.begin(), seen.end(), Word(k.vk)) != seen.end();
    EXPECT_EQ(reached, k.reaches) << k.vk;
  }
}

TEST_F(ContainerPopupTest, NotShownWhileTheOwnerIsInvisible) {
  auto* p = MakePopup(owner_);
  owner_->Hide();
  Pump();
  // Showing is refused quietly: no exception, no window, and the Visible property stays false as
  // well.
  p->ShowPopup(nullptr);
  EXPECT_FALSE(IsVisiblePopup(p));
  EXPECT_FALSE(p->Visible());
}

TEST_F(ContainerPopupTest, ShrinksToTheWorkAreaWhenAsked) {
  form_->SetBounds(1150, 100, 120, 120);
  Pump();
  auto* p = MakePopup<TNarrowingPopup>(owner_);
  p->SetHorzAlignment(0);
  TRect a = p->GetAnchorScreenBounds();
  TPoint pos(a.Left, a.Bottom);
  // The owner starts at 1170 or later, so a width of 300 would reach at least 1470, past the work
  // area's edge at 1280.
  p->SetWidth(300);
  // Called directly, without showing the popup. The two checks belong together: the right edge
  // must meet 1280, and the width must have given way to get there.
  p->FitToWorkArea(pos);
  EXPECT_EQ(pos.X + p->Width(), 1280);
  EXPECT_LT(p->Width(), 300);
}

TEST_F(ContainerPopupTest, CloseRequestClosesAndFocusesTheOwner) {
  auto* p = MakePopup(owner_);
  p->ShowPopup(nullptr);
  Pump();
  // The request is posted, so the popup closes when Pump handles the message and not inside this
  // call.
  PostPopupCloseRequest(p);
  Pump();
  EXPECT_FALSE(IsVisiblePopup(p));
  EXPECT_EQ(GetFocus(), owner_->Handle());
}

// The window system asks a drop-down to end (a window manager's close request, or another
// client destroyed its native window): the drop-down closes as on a click elsewhere, and its
// form stays (a focus-taking popup passes a close of its own on to the form).
TEST_F(ContainerPopupTest, ClosesAloneWhenTheWindowSystemAsksItToEnd) {
  for (bool destroyed : {false, true}) {
    for (bool takesFocus : {true, false}) {
      SCOPED_TRACE(String(destroyed ? "destroyed" : "asked to close") + (takesFocus ? ", takes the focus" : ""));
      // The counter is shared by all four combinations, so it starts from 0 for each one.
      closed_ = 0;
      auto* p = MakePopup(owner_, takesFocus);
      p->ShowPopup(nullptr);
      Pump();
      ASSERT_TRUE(IsVisiblePopup(p));
      if (destroyed) InputNativeDestroyed(p->Handle());
      else InputNativeClose(p->Handle());
      Pump();
      EXPECT_FALSE(IsVisiblePopup(p));
      EXPECT_EQ(closed_, 1);
      EXPECT_TRUE(form_->Visible());
      // The popup's end must not take the form along: the form is still the active window, and the
      // focus is in the edit whether or not the popup had taken it.
      EXPECT_EQ(GetActiveWindow(), form_->Handle());
      EXPECT_EQ(GetFocus(), owner_->Handle());
      // Asked again once closed: nothing more closes.
      InputNativeClose(p->Handle());
      Pump();
      EXPECT_EQ(closed_, 1);
      EXPECT_TRUE(form_->Visible());
    }
  }
}

// An open drop-down holds the keyboard: Alt+F4 and the window system's close of its form close
// the drop-down and nothing else, whether it takes the focus (Alt+F4 then comes from its own
// control) or not (from the form's). Closed, it holds nothing, and Alt+F4 closes the form.
TEST_F(ContainerPopupTest, AnOpenPopupHoldsTheKeyboardAndACloseOfItsFormClosesOnlyIt) {
  int formCloses = 0;
  form_->OnClose = [&](TObject*, TCloseAction& action) {
    ++formCloses;
    // Keeps the form open when a close does reach it, so the closes can be counted and the form is
    // still there for the checks that follow.
    action = caNone;
  };
  for (bool takesFocus : {true, false}) {
    for (bool altF4 : {true, false}) {
      SCOPED_TRACE(String(altF4 ? "Alt+F4" : "the window system's close of the form") +
                   (takesFocus ? ", takes the focus" : ""));
      closed_ = 0;
      auto* p = MakePopup(owner_, takesFocus);
      p->ShowPopup(nullptr);
      Pump();
      ASSERT_TRUE(IsVisiblePopup(p));
      // The hold on the keyboard lasts exactly as long as the popup is open; it is checked again
      // after closing.
      EXPECT_TRUE(S().Backend().KeyboardHeld());
      if (altF4) S().PressKey(VK_F4, false, false, true);
      else InputNativeClose(form_->Handle());
      Pump();
      EXPECT_FALSE(IsVisiblePopup(p));
      EXPECT_EQ(closed_, 1);
      EXPECT_FALSE(S().Backend().KeyboardHeld());
      EXPECT_EQ(formCloses, 0);
      EXPECT_TRUE(form_->Visible());
    }
  }
  // No popup is open now, so the same key goes to the form, and the count rises from 0 to 1.
  owner_->SetFocus();
  S().PressKey(VK_F4, false, false, true);
  Pump();
  EXPECT_EQ(formCloses, 1);
  // The handler refers to the local formCloses, and the form outlives this function until
  // TearDown, so the handler is removed before the variable goes away.
  form_->OnClose = nullptr;
}

}  // namespace
