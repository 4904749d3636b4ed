// Handlers of the editors that free the edit, its parent or its form while the edit raises
// them: typing, keys, clicks, focus, buttons, drop-downs and values set by the program, on a
// standalone edit and on an edit in place. The edit stops where it finds itself freed and
// touches nothing freed (HandlerFreesSupport.h says what each case checks).
#include <gtest/gtest.h>

#include <memory>

#include "editors/cxButtonEdit.h"
#include "editors/cxCheckBox.h"
#include "editors/cxCheckListBox.h"
#include "editors/cxComboBox.h"
#include "editors/cxListBox.h"
#include "editors/cxMaskEdit.h"
#include "editors/cxPopupEdit.h"
#include "editors/cxRadioGroup.h"
#include "editors/cxTextEdit.h"
#include "tests/editors/HandlerFreesSupport.h"
#include "user/Backend.h"
#include "user/WinUser.h"

using namespace korvan;

namespace {

using editors_test::FocusAndType;
using editors_test::FreesCase;
using editors_test::TypingCases;
using editors_test::THandlerFreesCase;
using TFree = std::function<void()>;
using testing_support::THeadlessSession;

// Each case runs three times on a fresh form, freeing the control, then its parent, then the form.
// The fixture expects the handler to run exactly once, so an act that doesn't raise its event
// fails the case, and so does one that raises it again after the free.
class EditorsHandlerFreesTest : public editors_test::THandlerFreesFixture {
 protected:
  void SetUp() override {
    // The base goes first: it brings up the headless session and the forms, and collects
    // exceptions reaching the application, which RunOne expects to be none. Each kind of editor
    // used below is then initialized; a test for a further kind needs its call here too.
    THandlerFreesFixture::SetUp();
    InitializeCxButtonEdit();
    InitializeCxCheckBox();
    InitializeCxCheckListBox();
    InitializeCxComboBox();
    InitializeCxListBox();
    InitializeCxMaskEdit();
    InitializeCxPopupEdit();
    InitializeCxRadioGroup();
  }
};

TEST_F(EditorsHandlerFreesTest, TextEdits) {
  // TypingCases builds twenty cases for a kind, so each of these calls makes sixty runs. The
  // defaults apply: "ab" is typed, "x" is set by the program and "old" is the value that Escape
  // restores.
  Run(TypingCases<TcxTextEdit>("text edit"));
  // The mask has four optional letter places, so the shared inputs "ab", "x" and "old" all fit
  // without filling it. A mask that refused them would leave the OnChange cases without a call.
  Run(TypingCases<TcxMaskEdit>("mask edit", [](TcxMaskEdit* e) { e->Properties()->SetEditMask("llll;0;_"); }));
}

TEST_F(EditorsHandlerFreesTest, ButtonEdit) {
  // The point is taken from the edit's live size: 6 pixels in from the right edge, where the
  // button is, and half way down. At the fixture's 160 by 21 that is (154, 10).
  auto clickButton = [](THeadlessSession& s, TcxButtonEdit* e) {
    s.Click(e->Handle(), POINT{e->Width() - 6, e->Height() / 2});
  };
  Run({
      FreesCase<TcxButtonEdit>("OnButtonClick, a click",
                               [](TcxButtonEdit* e, const TFree& f) {
                                 // The handler copies f. The reference given to install is bound
                                 // to a temporary that ends when install returns, long before the
                                 // input raises the event, so capturing it by reference would
                                 // dangle. The other handlers here copy it for the same reason.
                                 e->Properties()->OnButtonClick = [f](TObject*, Integer) { f(); };
                               },
                               clickButton),
      FreesCase<TcxButtonEdit>("OnButtonClick, the click key",
                               [](TcxButtonEdit* e, const TFree& f) {
                                 e->Properties()->OnButtonClick = [f](TObject*, Integer) { f(); };
                               },
                               [](THeadlessSession& s, TcxButtonEdit* e) {
                                 FocusAndType(s, e, "a");
                                 // The third argument is Ctrl, as in the paste case of
                                 // TypingCases, so this is Ctrl+Enter. It raises the same event as
                                 // the mouse, but from inside the key handling.
                                 s.PressKey(VK_RETURN, false, true);
                               }),
      FreesCase<TcxButtonEdit>("OnButtonClick, a double click",
                               [](TcxButtonEdit* e, const TFree& f) {
                                 e->Properties()->OnButtonClick = [f](TObject*, Integer) { f(); };
                               },
                               [](THeadlessSession& s, TcxButtonEdit* e) {
                                 // Whatever part of the double click comes after the call must not
                                 // raise the event again, since a second call fails the case.
                                 s.DoubleClick(e->Handle(), POINT{e->Width() - 6, e->Height() / 2});
                               }),
      FreesCase<TcxButtonEdit>("OnMouseDown on the button",
                               [](TcxButtonEdit* e, const TFree& f) {
                                 // This event belongs to the edit and not to its properties. It
                                 // frees the edit at the press, so the release arrives when the
                                 // edit is already gone.
                                 e->OnMouseDown = [f](TObject*, TMouseButton, TShiftState, Integer, Integer) { f(); };
                               },
                               clickButton),
  });
}

TEST_F(EditorsHandlerFreesTest, CheckBoxAndRadioGroup) {
  using TBox = TcxCheckBox;
  // The point lies near the left end of the box, at about half of its height of 21.
  auto clickBox = [](THeadlessSession& s, TBox* b) { s.Click(b->Handle(), POINT{8, 10}); };
  // The focus starts on the edit beside the box, so it is moved and the messages are pumped before
  // the key; otherwise Space would go to the other edit.
  auto spaceBox = [](THeadlessSession& s, TBox* b) {
    b->SetFocus();
    s.Pump();
    s.PressKey(VK_SPACE);
  };
  std::vector<THandlerFreesCase> cases;
  // Three ways to change the box, combined below with three events into nine cases.
  // SetChecked(true) counts on a new box not being checked yet, since setting the value it already
  // has would change nothing.
  const std::pair<const char*, std::function<void(THeadlessSession&, TBox*)>> boxActs[] = {
      {"a click", clickBox}, {"Space", spaceBox}, {"set by the program", [](THeadlessSession&, TBox* b) { b->SetChecked(true); }}};
  for (const auto& [how, act] : boxActs) {
    cases.push_back(FreesCase<TBox>(std::string("check box OnChange, ") + how,
                                    [](TBox* b, const TFree& f) { b->Properties()->OnChange = [f](TObject*) { f(); }; }, act));
    cases.push_back(FreesCase<TBox>(std::string("check box OnEditValueChanged, ") + how,
                                    [](TBox* b, const TFree& f) { b->Properties()->OnEditValueChanged = [f](TObject*) { f(); }; },
                                    act));
    cases.push_back(FreesCase<TBox>(std::string("check box OnClick, ") + how,
                                    [](TBox* b, const TFree& f) { b->OnClick = [f](TObject*) { f(); }; }, act));
  }
  // Here the box is freed before Space has had its effect, while in the cases above the change
  // itself raises the handler.
  cases.push_back(FreesCase<TBox>("check box OnKeyDown",
                                  [](TBox* b, const TFree& f) { b->OnKeyDown = [f](TObject*, Word&, TShiftState) { f(); }; },
                                  spaceBox));
  cases.push_back(FreesCase<TBox>("check box OnExit", [](TBox* b, const TFree& f) { b->OnExit = [f](TObject*) { f(); }; },
                                  [spaceBox](THeadlessSession& s, TBox* b) {
                                    // Space toggles the box first, so it is left with a changed
                                    // value. The handler runs only at the Tab that follows, which
                                    // goes through the session and doesn't touch the box.
                                    spaceBox(s, b);
                                    s.PressKey(VK_TAB);
                                  }));
  using TGroup = TcxRadioGroup;
  // This runs while the control is being made, before the handler is installed, so choosing item 0
  // is not counted as a call. Starting at 0 gives each act a change to make: the click and the
  // arrow key go to item 1, the program to item 2.
  auto prepareGroup = [](TGroup* g) {
    for (const char* c : {"one", "two", "three"}) g->Properties()->Items()->AddItem()->SetCaption(c);
    g->SetItemIndex(0);
  };
  auto clickItem = [](THeadlessSession& s, TGroup* g) {
    // The fixture makes controls 21 pixels high, too low for three buttons. The group is enlarged
    // and the messages are pumped before the position of button 1 is used.
    g->SetBounds(10, 10, 160, 100);
    s.Pump();
    s.Click(g->Button(1)->Handle(), POINT{8, g->Button(1)->Height() / 2});
  };
  auto arrowKey = [](THeadlessSession& s, TGroup* g) {
    g->SetBounds(10, 10, 160, 100);
    // The focus goes to the checked button, so that Down moves from item 0 to item 1.
    g->Button(0)->SetFocus();
    s.Pump();
    s.PressKey(VK_DOWN);
  };
  struct TGroupAct {
    const char* how;
    std::function<void(THeadlessSession&, TGroup*)> act;
    bool clicks;  // the program's value raises no click
  };
  const TGroupAct groupActs[] = {{"a click", clickItem, true},
                                 {"an arrow key", arrowKey, true},
                                 {"set by the program", [](THeadlessSession&, TGroup* g) { g->SetItemIndex(2); }, false}};
  // Two events for each of three acts, and OnClick for the two that click, make eight cases;
  // OnEnter and OnKeyDown below bring them to ten.
  for (const TGroupAct& a : groupActs) {
    cases.push_back(FreesCase<TGroup>(std::string("radio group OnChange, ") + a.how,
                                      [](TGroup* g, const TFree& f) { g->Properties()->OnChange = [f](TObject*) { f(); }; },
                                      a.act, prepareGroup));
    cases.push_back(FreesCase<TGroup>(
        std::string("radio group OnEditValueChanged, ") + a.how,
        [](TGroup* g, const TFree& f) { g->Properties()->OnEditValueChanged = [f](TObject*) { f(); }; }, a.act,
        prepareGroup));
    if (a.clicks)
      cases.push_back(FreesCase<TGroup>(std::string("radio group OnClick, ") + a.how,
                                        [](TGroup* g, const TFree& f) { g->OnClick = [f](TObject*) { f(); }; }, a.act,
                                        prepareGroup));
  }
  // The focus is still on the edit beside the group, so the click has to bring it in. The group is
  // therefore freed during the focus change that its own button's click causes.
  cases.push_back(FreesCase<TGroup>("radio group OnEnter", [](TGroup* g, const TFree& f) { g->OnEnter = [f](TObject*) { f(); }; },
                                    clickItem, prepareGroup));
  cases.push_back(FreesCase<TGroup>(
      "radio group OnKeyDown", [](TGroup* g, const TFree& f) { g->OnKeyDown = [f](TObject*, Word&, TShiftState) { f(); }; },
      arrowKey, prepareGroup));
  Run(cases);
}

TEST_F(EditorsHandlerFreesTest, DropDowns) {
  using TCombo = TcxComboBox;
  auto prepareCombo = [](TCombo* e) {
    for (const char* c : {"apple", "banana", "cherry"}) e->ActiveProperties()->Items()->Add(c);
  };
  // The fourth argument is Alt, so this is Alt+Down, which drops the list down. For OnInitPopup
  // and OnPopup the combo is already freed when this returns, so acts that go on to use the combo
  // are not paired with those events.
  auto open = [](THeadlessSession& s, TCombo* e) {
    e->SetFocus();
    s.Pump();
    s.PressKey(VK_DOWN, false, false, true);
  };
  auto openAndPick = [open](THeadlessSession& s, TCombo* e) {
    open(s, e);
    s.Pump();
    // With no list open there is nothing to pick from. Returning here leaves the handler uncalled,
    // which the fixture reports as a failed case.
    if (!e->DroppedDown()) return;
    auto* list = static_cast<TcxComboBoxListBox*>(e->GetComboLookupData()->GetListControl());
    // Item 1 is "banana". The click goes to the list's own window, so the point is in the list's
    // coordinates and not in the combo's.
    const TRect r = list->ItemRect(1);
    s.Click(list->Handle(), POINT{r.Left + 10, (r.Top + r.Bottom) / 2});
  };
  // After opening, this act and the next use only the session. Return is therefore sent the same
  // way whether or not Down has already raised the handler and freed the combo.
  auto openAndEnter = [open](THeadlessSession& s, TCombo* e) {
    open(s, e);
    s.PressKey(VK_DOWN);
    s.PressKey(VK_RETURN);
  };
  auto openAndEscape = [open](THeadlessSession& s, TCombo* e) {
    open(s, e);
    s.PressKey(VK_ESCAPE);
  };
  auto clickButton = [](THeadlessSession& s, TCombo* e) { s.Click(e->Handle(), POINT{e->Width() - 6, e->Height() / 2}); };
  // Tab is pressed while the list is still open, so closing the list and losing the focus come
  // from the same key.
  auto openAndLeave = [open](THeadlessSession& s, TCombo* e) {
    open(s, e);
    s.PressKey(VK_TAB);
  };
  using TComboAct = std::function<void(THeadlessSession&, TCombo*)>;
  using TComboInstall = std::function<void(TCombo*, const TFree&)>;
  // One event with the ways to raise it. Each act becomes a case of its own under the same name,
  // so a failure's trace tells the event and the victim but not the act.
  struct Event {
    const char* name;
    TComboInstall install;
    std::vector<TComboAct> acts;
  };
  // The acts listed here add up to twenty cases. Opening acts go with the events raised on
  // opening, and closing acts with those raised on closing; the value events also have acts that
  // never open the list.
  const Event events[] = {
      {"combo box OnInitPopup",
       [](TCombo* e, const TFree& f) { e->ActiveProperties()->OnInitPopup = [f](TObject*) { f(); }; },
       {open, clickButton}},
      {"combo box OnPopup", [](TCombo* e, const TFree& f) { e->ActiveProperties()->OnPopup = [f](TObject*) { f(); }; },
       {open, clickButton}},
      {"combo box OnCloseUp",
       [](TCombo* e, const TFree& f) { e->ActiveProperties()->OnCloseUp = [f](TObject*) { f(); }; },
       {openAndPick, openAndEnter, openAndEscape, openAndLeave}},
      {"combo box OnFinalizePopup",
       [](TCombo* e, const TFree& f) { e->ActiveProperties()->OnFinalizePopup = [f](TObject*) { f(); }; },
       {openAndPick, openAndEscape}},
      {"combo box OnPopupClosed",
       [](TCombo* e, const TFree& f) { e->ActiveProperties()->OnPopupClosed = [f](TObject*, Integer) { f(); }; },
       {openAndPick, openAndEscape}},
      {"combo box OnChange", [](TCombo* e, const TFree& f) { e->ActiveProperties()->OnChange = [f](TObject*) { f(); }; },
       {openAndPick, openAndEnter,
        [](THeadlessSession& s, TCombo* e) {
          // Without Alt, Down changes the value while the list stays closed, so OnChange is raised
          // with no popup involved.
          e->SetFocus();
          s.Pump();
          s.PressKey(VK_DOWN);
        },
        [](THeadlessSession& s, TCombo* e) { s.Wheel(e->Handle(), POINT{20, 10}, -WHEEL_DELTA); }}},
      {"combo box OnEditValueChanged",
       [](TCombo* e, const TFree& f) { e->ActiveProperties()->OnEditValueChanged = [f](TObject*) { f(); }; },
       {openAndPick, [](THeadlessSession&, TCombo* e) { e->SetItemIndex(1); }}},
      {"combo box OnClick", [](TCombo* e, const TFree& f) { e->OnClick = [f](TObject*) { f(); }; },
       {openAndPick, [](THeadlessSession&, TCombo* e) { e->SetItemIndex(1); }}},
  };
  std::vector<THandlerFreesCase> cases;
  for (const Event& ev : events)
    for (const TComboAct& act : ev.acts) cases.push_back(FreesCase<TCombo>(ev.name, ev.install, act, [prepareCombo](TCombo* e) {
      prepareCombo(e);
      // If the popup ran its own loop, the key that opens it would not return until it closed, and
      // the rest of the act would come too late. With the loop off, open returns with the list
      // showing and the act sends the next input itself.
      if (e->PopupWindow()) e->PopupWindow()->SetRunsModalLoop(false);
    }));
  // A click on the edit beside it closes the list (through the popup's mouse hook) before the
  // click is taken: the freed form takes the clicked window and its input with it.
  cases.push_back(FreesCase<TCombo>(
      "combo box OnCloseUp, a click on the edit beside it",
      [](TCombo* e, const TFree& f) { e->ActiveProperties()->OnCloseUp = [f](TObject*) { f(); }; },
      [open](THeadlessSession& s, TCombo* e) {
        open(s, e);
        s.Pump();
        if (!e->DroppedDown()) return;
        // FreesCase hands the act only the session and the control, so the other edit is found by
        // the name the fixture gave it. The lookup comes before the click, while the combo still
        // leads to its form.
        auto* other = static_cast<TWinControl*>(GetParentForm(e)->FindComponent("Other"));
        s.Click(other->Handle(), POINT{5, 5});
      },
      [prepareCombo](TCombo* e) {
        prepareCombo(e);
        if (e->PopupWindow()) e->PopupWindow()->SetRunsModalLoop(false);
      }));
  // A popup edit with a panel in its popup, which runs its own message loop while open: the
  // input that closes it comes while the loop waits.
  auto preparePopup = [](TcxPopupEdit* e) {
    // The owner is the form, so the panel and its button outlive the edit when only the edit is
    // freed. The panel must not be placed on the form: when the parent is the victim, the fixture
    // expects the form to have exactly one control left.
    auto* content = new TPanel(e->Owner());
    content->SetBounds(0, 0, 120, 80);
    auto* ok = new TButton(e->Owner());
    ok->SetBounds(10, 10, 60, 25);
    // The modal result is what makes a click on this button close the popup. It must stay the
    // panel's first control, because clickOk finds it by index 0.
    ok->SetModalResult(mrOk);
    ok->SetParent(content);
    e->ActiveProperties()->SetPopupControl(content);
  };
  using TInput = std::function<void(TcxPopupEdit*)>;
  // Turns an input into an act. The key that opens the popup returns only when the popup's loop
  // ends, so the closing input is set up beforehand and sent from the idle callback, when the loop
  // has run out of messages.
  auto openPopupThen = [](TInput input) {
    return [input](THeadlessSession& s, TcxPopupEdit* e) {
      e->SetFocus();
      s.Pump();
      // Once: a loop of a freed popup may not wait at all.
      auto pending = std::make_shared<bool>(true);
      // The flag is shared because the backend may hold the callback after the act has returned.
      // Clearing it at the end of the act keeps a later idle moment from sending the input to an
      // edit of a finished case.
      s.Backend().OnIdle([pending, input, e] {
        if (*pending) input(e);
        *pending = false;
      });
      s.PressKey(VK_DOWN, false, false, true);
      s.Pump();
      *pending = false;
    };
  };
  // These inputs are posted as raw key and mouse input because they run inside the popup's loop.
  // The keys name no window and ignore the edit they are given.
  auto escape = [](TcxPopupEdit*) {
    InputKey(VK_ESCAPE, true);
    InputKey(VK_ESCAPE, false);
  };
  auto enter = [](TcxPopupEdit*) {
    InputKey(VK_RETURN, true);
    InputKey(VK_RETURN, false);
  };
  // The point is in screen coordinates. The pointer is moved there first, then pressed and
  // released on the same spot.
  auto click = [](POINT at) {
    InputMouseMove(at);
    InputMouseButton(kMouseLeft, true, at);
    InputMouseButton(kMouseLeft, false, at);
  };
  // The form covers (100, 100) to (520, 420) on the screen, so this point is on its lower right
  // part, far from the edit near the top left and from the small popup below it.
  auto clickOutside = [click](TcxPopupEdit*) { click(POINT{480, 380}); };
  auto clickOk = [click](TcxPopupEdit* e) {
    TControl* ok = static_cast<TWinControl*>(e->ActiveProperties()->PopupControl())->Controls(0);
    // The button's place on the screen is known only once the popup is open, so it is worked out
    // when the input is sent. The point (5, 5) is inside the 60 by 25 button.
    const TPoint p = ok->ClientToScreen(TPoint(5, 5));
    click(POINT{p.X, p.Y});
  };
  using TPopupInstall = std::function<void(TcxPopupEdit*, const TFree&)>;
  const std::pair<const char*, TPopupInstall> popupEvents[] = {
      {"popup edit OnInitPopup",
       [](TcxPopupEdit* e, const TFree& f) { e->ActiveProperties()->OnInitPopup = [f](TObject*) { f(); }; }},
      {"popup edit OnPopup", [](TcxPopupEdit* e, const TFree& f) { e->ActiveProperties()->OnPopup = [f](TObject*) { f(); }; }},
      {"popup edit OnCloseQuery",
       [](TcxPopupEdit* e, const TFree& f) { e->ActiveProperties()->OnCloseQuery = [f](TObject*, bool&) { f(); }; }},
      {"popup edit OnCloseUp",
       [](TcxPopupEdit* e, const TFree& f) { e->ActiveProperties()->OnCloseUp = [f](TObject*) { f(); }; }},
      {"popup edit OnPopupClosed",
       [](TcxPopupEdit* e, const TFree& f) { e->ActiveProperties()->OnPopupClosed = [f](TObject*, Integer) { f(); }; }},
  };
  struct TClosing {
    const char* how;
    TInput input;
    bool asks;  // only the popup's own close asks whether it may close
  };
  const TClosing closings[] = {{"Escape", escape, false},
                               {"Enter", enter, false},
                               {"a click outside", clickOutside, false},
                               {"its OK button", clickOk, true}};
  // Five events with four ways of closing would make twenty cases; OnCloseQuery keeps only the OK
  // button, which leaves seventeen.
  for (const auto& [name, install] : popupEvents)
    for (const TClosing& closing : closings) {
      // The name is turned into a string so that its text is compared and not its address. Without
      // the skip, the three other ways of closing would fail for want of a call.
      if (std::string(name) == "popup edit OnCloseQuery" && !closing.asks) continue;
      cases.push_back(FreesCase<TcxPopupEdit>(std::string(name) + ", " + closing.how, install,
                                              openPopupThen(closing.input), preparePopup));
    }
  // Twenty combo box cases, the click beside the combo and seventeen popup edit cases make 38, or
  // 114 runs.
  Run(cases);
}

TEST_F(EditorsHandlerFreesTest, ListBoxes) {
  auto prepareChecks = [](TcxCheckListBox* b) {
    for (const char* c : {"one", "two", "three"}) b->CheckItems()->AddCheckItem(c);
  };
  auto clickCheck = [](THeadlessSession& s, TcxCheckListBox* b) {
    // At the fixture's height of 21 the second item could be out of sight, so the list is enlarged
    // and the messages are pumped before its rectangle is read.
    b->SetBounds(10, 10, 160, 100);
    s.Pump();
    const TRect r = b->InnerCheckListBox()->CheckHitRect(1);
    // The items are drawn by an inner list box, so the click goes to its window, at the middle of
    // item 1's check mark, while the handlers are on the outer control.
    s.Click(b->InnerListBox()->Handle(), POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  };
  auto spaceCheck = [](THeadlessSession& s, TcxCheckListBox* b) {
    b->SetBounds(10, 10, 160, 100);
    b->SetFocus();
    s.Pump();
    // Down moves to an item and Space then toggles its check.
    s.PressKey(VK_DOWN);
    s.PressKey(VK_SPACE);
  };
  auto prepareList = [](TcxListBox* b) {
    for (const char* c : {"one", "two", "three"}) b->Items()->Add(c);
  };
  auto clickItem = [](THeadlessSession& s, TcxListBox* b) {
    b->SetBounds(10, 10, 160, 100);
    s.Pump();
    const TRect r = b->InnerListBox()->ItemRect(1);
    // The point is 20 pixels into item 1 and half way down it, in the inner list box's window.
    s.Click(b->InnerListBox()->Handle(), POINT{r.Left + 20, (r.Top + r.Bottom) / 2});
  };
  std::vector<THandlerFreesCase> cases;
  // The two lambdas have different types, so both are wrapped in the same function type to stand
  // in one list.
  for (auto act : {std::function<void(THeadlessSession&, TcxCheckListBox*)>(clickCheck),
                   std::function<void(THeadlessSession&, TcxCheckListBox*)>(spaceCheck)}) {
    cases.push_back(FreesCase<TcxCheckListBox>(
        "check list box OnClickCheck",
        [](TcxCheckListBox* b, const TFree& f) {
          // OnClickCheck is called to reach the handler it returns, unlike the plain event fields
          // set below.
          b->OnClickCheck() = [f](TObject*, Integer, TcxCheckBoxState, TcxCheckBoxState) { f(); };
        },
        act, prepareChecks));
    cases.push_back(FreesCase<TcxCheckListBox>(
        "check list box OnEditValueChanged",
        [](TcxCheckListBox* b, const TFree& f) { b->OnEditValueChanged = [f](TObject*) { f(); }; }, act, prepareChecks));
    cases.push_back(FreesCase<TcxCheckListBox>(
        "check list box OnClick", [](TcxCheckListBox* b, const TFree& f) { b->OnClick = [f](TObject*) { f(); }; }, act,
        prepareChecks));
  }
  cases.push_back(FreesCase<TcxListBox>(
      "list box OnClick", [](TcxListBox* b, const TFree& f) { b->OnClick = [f](TObject*) { f(); }; }, clickItem, prepareList));
  cases.push_back(FreesCase<TcxListBox>(
      "list box OnMouseDown",
      [](TcxListBox* b, const TFree& f) {
        b->OnMouseDown = [f](TObject*, TMouseButton, TShiftState, Integer, Integer) { f(); };
      },
      clickItem, prepareList));
  cases.push_back(FreesCase<TcxListBox>(
      "list box OnKeyDown", [](TcxListBox* b, const TFree& f) { b->OnKeyDown = [f](TObject*, Word&, TShiftState) { f(); }; },
      [](THeadlessSession& s, TcxListBox* b) {
        // No point is needed for a key, so the list keeps the fixture's size and only takes the
        // focus.
        b->SetFocus();
        s.Pump();
        s.PressKey(VK_DOWN);
      },
      prepareList));
  Run(cases);
}

// An edit in place (as a grid's or a filter row's) raises its properties' events with the
// same edit as sender.
TEST_F(EditorsHandlerFreesTest, InPlaceEdits) {
  // An edit in place comes from CreateInplace with a class and an owner, while FreesCase makes its
  // control with new. These cases therefore fill in THandlerFreesCase directly and cast the
  // control where an edit is needed.
  auto make = [](TComponent* owner) -> TWinControl* {
    return TcxCustomEdit::CreateInplace(TcxTextEdit::StaticClass(), owner);
  };
  auto type = [](THeadlessSession& s, TWinControl* c, TWinControl*) { FocusAndType(s, c, "ab"); };
  auto typeAndLeave = [](THeadlessSession& s, TWinControl* c, TWinControl*) {
    FocusAndType(s, c, "ab");
    s.PressKey(VK_TAB);
  };
  // Finds the properties from the control at the time of the call, since each run has a new edit.
  auto props = [](TWinControl* c) { return static_cast<TcxCustomEdit*>(c)->Properties(); };
  Run({
      {"in place OnChange", make,
       [props](TWinControl* c, const TFree& f) { props(c)->OnChange = [f](TObject*) { f(); }; }, type},
      {"in place OnEditValueChanged", make,
       [props](TWinControl* c, const TFree& f) { props(c)->OnEditValueChanged = [f](TObject*) { f(); }; }, typeAndLeave},
      {"in place OnValidate", make,
       [props](TWinControl* c, const TFree& f) {
         props(c)->OnValidate = [f](TObject*, Variant&, String&, bool&) { f(); };
       },
       [](THeadlessSession& s, TWinControl* c, TWinControl*) {
         FocusAndType(s, c, "ab");
         // The program posts the typed text while the edit still has the focus, so validation is
         // raised from inside this call and not by leaving. The call has to return through an edit
         // its own handler has freed.
         static_cast<TcxCustomEdit*>(c)->PostEditValue(true);
       }},
      {"in place OnPostEditValue", make,
       [](TWinControl* c, const TFree& f) { static_cast<TcxCustomEdit*>(c)->OnPostEditValue = [f](TObject*) { f(); }; },
       [](THeadlessSession& s, TWinControl* c, TWinControl*) {
         FocusAndType(s, c, "ab");
         // OnPostEditValue is likewise raised inside the program's own call, after typing has
         // given the edit something to post.
         static_cast<TcxCustomEdit*>(c)->PostEditValue();
       }},
      {"in place OnAfterKeyDown", make,
       [](TWinControl* c, const TFree& f) {
         static_cast<TcxCustomEdit*>(c)->OnAfterKeyDown = [f](TObject*, Word&, TShiftState) { f(); };
       },
       [](THeadlessSession& s, TWinControl* c, TWinControl*) {
         c->SetFocus();
         s.Pump();
         // No text is typed here: the handler follows the edit's own handling of a plain Down key.
         s.PressKey(VK_DOWN);
       }},
  });
}

}  // namespace
