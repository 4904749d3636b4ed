// Handlers of the additional editors that free the edit, its parent or its form while the edit
// raises them: the date edit and its calendar, the spin edit and its buttons (the repeat timer
// too), the calculator edit and its calculator, the memo, the lookup combo box and its list,
// the MRU edit, and the filter builder with its value editors
// (tests/editors/HandlerFreesSupport.h says what each case checks).
#include <gtest/gtest.h>

#include <memory>

#include "db/MemDataSet.h"
#include "editors-extra/cxCalc.h"
#include "editors-extra/cxCalendar.h"
#include "editors-extra/cxCurrencyEdit.h"
#include "editors-extra/cxDBLookupComboBox.h"
#include "editors-extra/cxFilterControl.h"
#include "editors-extra/cxMRUEdit.h"
#include "editors-extra/cxMemo.h"
#include "editors-extra/cxSpinEdit.h"
#include "editors-extra/cxTimeEdit.h"
#include "rtl/SysUtils.h"
#include "tests/editors-extra/FilterControlTestLink.h"
#include "tests/editors/HandlerFreesSupport.h"
#include "user/Backend.h"
#include "user/WinUser.h"
#include "vcl/Menus.h"

using namespace korvan;

namespace {

using editors_test::FocusAndType;
using editors_test::Except;
using editors_test::FreesCase;
using editors_test::THandlerFreesCase;
using editors_test::TypingCases;
using TFree = std::function<void()>;
using testing_support::THeadlessSession;

// Every test here builds a list of cases and hands it to Run of the base fixture. A case is made
// of a name, a function that installs a handler calling the given free function, the act that
// makes the edit raise it, and in many cases a preparation of the edit.
class EditorsExtraHandlerFreesTest : public editors_test::THandlerFreesFixture {
 protected:
  // The base fixture is set up first, then the menus and the units of the editors-extra headers
  // included above are initialized, so a new editor header goes together with a new call here.
  void SetUp() override {
    THandlerFreesFixture::SetUp();
    InitializeMenus();
    InitializeCxCalc();
    InitializeCxCalendar();
    InitializeCxCurrencyEdit();
    InitializeCxDBLookupComboBox();
    InitializeCxFilterControl();
    InitializeCxMRUEdit();
    InitializeCxMemo();
    InitializeCxSpinEdit();
    InitializeCxTimeEdit();
  }
};

// The result stays in the rectangle's own coordinates, so the rectangle must be relative to the
// window that gets the click. Odd sums round down: left 10 and right 31 give 20.
POINT CenterOf(const TRect& r) { return POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// The middle of an edit's button of an index (the spin kinds' indexes, or the position).
template <class T>
POINT ButtonPoint(T* e, Integer index) {
  TcxCustomEditViewInfo* vi = e->GetEditViewInfo();
  // The match is on the button's Index, not on its place in the list, so the spin kinds and plain
  // positions can both be passed.
  for (const auto& b : vi->Buttons)
    if (b->Index == index) return CenterOf(b->Bounds);
  // An index that no button has does not fail the test: the last button is used instead. The edit
  // must have at least one button, since back() of an empty list is undefined.
  return CenterOf(vi->Buttons.back()->Bounds);
}

// TypingCases yields the common list of typing cases for one editor class, and Except takes out
// the named ones that this class cannot raise. The memo and the currency edit run the list whole.
TEST_F(EditorsExtraHandlerFreesTest, TypedEdits) {
  Run(TypingCases<TcxMemo>("memo"));
  // (A spin or time edit takes the page keys itself; the popup kinds take Enter before the edit sees it.)
  Run(Except(TypingCases<TcxSpinEdit>("spin edit", nullptr, "12", Variant(7), Variant(3)), {"OnAfterKeyDown"}));
  Run(Except(TypingCases<TcxCalcEdit>("calculator edit", nullptr, "12", Variant(7.5), Variant(3.0)),
             {"OnKeyDown, Enter", "OnValidate, Enter"}));
  Run(TypingCases<TcxCurrencyEdit>("currency edit", nullptr, "12", Variant(7.5), Variant(3.0)));
  Run(Except(TypingCases<TcxTimeEdit>("time edit", nullptr, "1", VarFromDateTime(EncodeTime(10, 30, 0, 0)),
                                      VarFromDateTime(EncodeTime(8, 0, 0, 0))),
             {"OnAfterKeyDown"}));
  Run(Except(TypingCases<TcxDateEdit>("date edit", nullptr, "1", VarFromDateTime(EncodeDate(2024, 3, 5)),
                                      VarFromDateTime(EncodeDate(2023, 1, 1))),
             {"OnKeyDown, Enter", "OnValidate, Enter"}));
}

TEST_F(EditorsExtraHandlerFreesTest, MemoLines) {
  auto enter = [](THeadlessSession& s, TcxMemo* m) {
    FocusAndType(s, m, "a");
    s.PressKey(VK_RETURN);
  };
  // With WantTabs the Tab key goes into the text as a character and so changes the memo, where
  // otherwise it would move the focus away.
  auto tab = [](THeadlessSession& s, TcxMemo* m) {
    m->Properties()->SetWantTabs(true);
    FocusAndType(s, m, "a");
    s.PressKey(VK_TAB);
  };
  auto prepare = [](TcxMemo* m) { m->SetBounds(10, 10, 160, 80); };
  // The last case sends no input at all: setting the text raises OnChange, so the edit is freed
  // inside the call to SetText.
  Run({
      FreesCase<TcxMemo>("memo OnChange, a new line",
                         [](TcxMemo* m, const TFree& f) { m->Properties()->OnChange = [f](TObject*) { f(); }; }, enter,
                         prepare),
      FreesCase<TcxMemo>("memo OnKeyDown, a new line",
                         [](TcxMemo* m, const TFree& f) {
                           // The test on VK_RETURN keeps the handler from freeing the memo on any
                           // key that arrives earlier, so the free falls on the Enter press that
                           // makes the new line.
                           m->OnKeyDown = [f](TObject*, Word& key, TShiftState) {
                             if (key == VK_RETURN) f();
                           };
                         },
                         enter, prepare),
      FreesCase<TcxMemo>("memo OnChange, a tab",
                         [](TcxMemo* m, const TFree& f) {
                           m->Properties()->OnChange = [f](TObject*) { f(); };
                         },
                         tab, prepare),
      FreesCase<TcxMemo>("memo OnChange, lines set by the program",
                         [](TcxMemo* m, const TFree& f) { m->Properties()->OnChange = [f](TObject*) { f(); }; },
                         [](THeadlessSession&, TcxMemo* m) { m->Lines()->SetText("one\ntwo"); }, prepare),
  });
}

// Three single-step acts are each paired with OnChange and with OnEditValueChanged, which gives
// six cases. The held button adds a seventh.
TEST_F(EditorsExtraHandlerFreesTest, SpinButtons) {
  auto clickUp = [](THeadlessSession& s, TcxSpinEdit* e) { s.Click(e->Handle(), ButtonPoint(e, cxSpinUp)); };
  // The key goes to whatever has the focus, so the edit is focused and the messages are pumped
  // before the press.
  auto arrowUp = [](THeadlessSession& s, TcxSpinEdit* e) {
    e->SetFocus();
    s.Pump();
    s.PressKey(VK_UP);
  };
  auto wheel = [](THeadlessSession& s, TcxSpinEdit* e) {
    e->SetFocus();
    s.Pump();
    s.Wheel(e->Handle(), POINT{20, 10}, WHEEL_DELTA);
  };
  // Held down, the button repeats on a timer: the handler runs on the third step.
  auto holdUp = [](THeadlessSession& s, TcxSpinEdit* e) {
    // The point is worked out while the edit surely exists, because it is needed again for the
    // release, when the edit may be gone.
    const POINT at = ButtonPoint(e, cxSpinUp);
    s.MouseDown(e->Handle(), at);
    // Reading the handle after the press is fine because the handler frees only on its third call.
    // Once the clock has been advanced, the edit must not be touched, only this copy of its
    // handle.
    const HWND wnd = e->Handle();
    s.Advance(700);
    // If the handler freed the edit during the advance, its window is gone and there is nothing to
    // release the button on.
    if (IsWindow(wnd)) s.MouseUp(wnd, at);
  };
  const std::pair<const char*, std::function<void(THeadlessSession&, TcxSpinEdit*)>> acts[] = {
      {"a click on its up button", clickUp}, {"Up", arrowUp}, {"the wheel", wheel}};
  std::vector<THandlerFreesCase> cases;
  for (const auto& [how, step] : acts) {
    // A lambda cannot capture a structured binding before C++20, so the step is copied into an
    // ordinary variable for the second case to hold.
    const auto act = step;
    cases.push_back(FreesCase<TcxSpinEdit>(
        std::string("spin edit OnChange, ") + how,
        [](TcxSpinEdit* e, const TFree& f) { e->Properties()->OnChange = [f](TObject*) { f(); }; }, act));
    // The value is the edit's once it is left.
    cases.push_back(FreesCase<TcxSpinEdit>(
        std::string("spin edit OnEditValueChanged, ") + how + " and leaving",
        [](TcxSpinEdit* e, const TFree& f) { e->Properties()->OnEditValueChanged = [f](TObject*) { f(); }; },
        [act](THeadlessSession& s, TcxSpinEdit* e) {
          // The act may already have freed the edit. Tab is sent through the session and not
          // through e, so no check is needed between the two.
          act(s, e);
          s.PressKey(VK_TAB);
        }));
  }
  cases.push_back(FreesCase<TcxSpinEdit>(
      "spin edit OnChange, the up button held", [](TcxSpinEdit* e, const TFree& f) {
        // The count is shared because a std::function may be copied, and a plain captured int
        // would then count separately in each copy. It is created on installing, so every
        // installation starts at zero.
        auto steps = std::make_shared<int>(0);
        e->Properties()->OnChange = [f, steps](TObject*) {
          // Comparing for equality makes the free happen once: calls 1 and 2 pass, call 3 frees,
          // and a later call would do nothing.
          if (++*steps == 3) f();
        };
      },
      holdUp));
  Run(cases);
}

TEST_F(EditorsExtraHandlerFreesTest, CalendarAndCalculator) {
  // The date edit's calendar: a day clicked, Enter, Escape, its Today and Clear buttons.
  auto prepareDate = [](TcxDateEdit* e) { e->SetEditValue(VarFromDateTime(EncodeDate(2024, 3, 5))); };
  // Nothing after the click on the drop-down button reads e, so this act can also be used alone
  // with handlers that free the edit while the popup opens.
  auto open = [](THeadlessSession& s, TcxDateEdit* e) {
    e->SetFocus();
    s.Pump();
    s.Click(e->Handle(), ButtonPoint(e, 0));
    s.Pump();
  };
  auto clickDay = [open](THeadlessSession& s, TcxDateEdit* e) {
    open(s, e);
    if (!e->DroppedDown()) return;
    TcxPopupCalendar* c = e->Calendar();
    // The six weeks of seven days are searched for the date, so the test does not depend on the
    // first day of the week. Were the first cell Sunday 25 February 2024, 22 March would be 26
    // days on, in row 3, column 5.
    for (Integer r = 0; r < 6; ++r)
      for (Integer col = 0; col < 7; ++col)
        if (CalendarCellDate(c->FirstDate(), col, r) == EncodeDate(2024, 3, 22)) {
          // The click may free the edit and its calendar, so the function returns at once: another
          // turn of the loop would read c again.
          s.Click(c->Handle(), CenterOf(c->DayCellRect(col, r)));
          return;
        }
  };
  auto arrowAndEnter = [open](THeadlessSession& s, TcxDateEdit* e) {
    open(s, e);
    s.PressKey(VK_RIGHT);
    s.PressKey(VK_RETURN);
  };
  auto escape = [open](THeadlessSession& s, TcxDateEdit* e) {
    open(s, e);
    s.PressKey(VK_ESCAPE);
  };
  // Builds an act for one of the calendar's buttons, so that Today and Clear share the code. The
  // inner lambda holds copies of open and b, as it is called after this function has returned.
  auto calendarButton = [open](TCalendarButton b) {
    return [open, b](THeadlessSession& s, TcxDateEdit* e) {
      open(s, e);
      if (!e->DroppedDown()) return;
      TcxButton* button = e->Calendar()->Button(b);
      // A button that is missing or has no window is passed over. The point is relative to the
      // button's own window, not to the calendar.
      if (button && button->HandleAllocated()) s.Click(button->Handle(), POINT{5, 5});
    };
  };
  using TDateAct = std::function<void(THeadlessSession&, TcxDateEdit*)>;
  using TDateInstall = std::function<void(TcxDateEdit*, const TFree&)>;
  const std::pair<const char*, TDateInstall> dateEvents[] = {
      {"date edit OnChange", [](TcxDateEdit* e, const TFree& f) { e->Properties()->OnChange = [f](TObject*) { f(); }; }},
      {"date edit OnEditValueChanged",
       [](TcxDateEdit* e, const TFree& f) { e->Properties()->OnEditValueChanged = [f](TObject*) { f(); }; }},
      {"date edit OnCloseUp", [](TcxDateEdit* e, const TFree& f) { e->Properties()->OnCloseUp = [f](TObject*) { f(); }; }},
      {"date edit OnPopupClosed",
       [](TcxDateEdit* e, const TFree& f) { e->Properties()->OnPopupClosed = [f](TObject*, Integer) { f(); }; }},
  };
  const std::pair<const char*, TDateAct> dateActs[] = {{"a day clicked", clickDay},
                                                       {"an arrow and Enter", arrowAndEnter},
                                                       {"Today", calendarButton(btnToday)},
                                                       {"Clear", calendarButton(btnClear)}};
  std::vector<THandlerFreesCase> cases;
  // Four events by four acts give sixteen cases. The bindings are passed on as arguments here, not
  // captured, so they need no copy.
  for (const auto& [name, install] : dateEvents)
    for (const auto& [how, act] : dateActs)
      cases.push_back(FreesCase<TcxDateEdit>(std::string(name) + ", " + how, install, act, prepareDate));
  // Escape closes the calendar without choosing a date, so it is paired with a closing event and
  // has no case for the change events.
  cases.push_back(FreesCase<TcxDateEdit>(
      "date edit OnCloseUp, Escape", [](TcxDateEdit* e, const TFree& f) { e->Properties()->OnCloseUp = [f](TObject*) { f(); }; },
      escape, prepareDate));
  // OnPopup and OnInitPopup are raised while the calendar opens, so they take open as their whole
  // act. The acts that click in the calendar read e again after opening, which would be too late
  // here.
  cases.push_back(FreesCase<TcxDateEdit>(
      "date edit OnPopup", [](TcxDateEdit* e, const TFree& f) { e->Properties()->OnPopup = [f](TObject*) { f(); }; }, open,
      prepareDate));
  cases.push_back(FreesCase<TcxDateEdit>(
      "date edit OnInitPopup", [](TcxDateEdit* e, const TFree& f) { e->Properties()->OnInitPopup = [f](TObject*) { f(); }; },
      open, prepareDate));
  // The calculator edit's calculator: its buttons clicked, its keys, Enter.
  auto openCalc = [](THeadlessSession& s, TcxCalcEdit* e) {
    e->SetFocus();
    s.Pump();
    s.PressKey(VK_F4);
    s.Pump();
  };
  auto clickAndEquals = [openCalc](THeadlessSession& s, TcxCalcEdit* e) {
    openCalc(s, e);
    // Any click may be the one whose handler frees the edit.
    TWeakRef<TcxCalcEdit> alive(e);
    // The clicks enter 4 + 2 =. The order of the conditions matters: e may be dereferenced only
    // once alive holds, and the calculator is asked for its handle only while it is dropped down.
    for (TcxCalcButtonKind k : {ckDigit4, ckAdd, ckDigit2, ckEquals})
      if (alive && !e->IsFreed() && e->DroppedDown() && e->Calculator()->HandleAllocated())
        s.Click(e->Calculator()->Handle(), CenterOf(e->Calculator()->Button(k).Bounds));
  };
  auto keysAndEnter = [openCalc](THeadlessSession& s, TcxCalcEdit* e) {
    openCalc(s, e);
    s.TypeText("12");
    s.PressKey(VK_RETURN);
  };
  auto keysAndEquals = [openCalc](THeadlessSession& s, TcxCalcEdit* e) {
    openCalc(s, e);
    s.TypeText("4+2=");
  };
  using TCalcAct = std::function<void(THeadlessSession&, TcxCalcEdit*)>;
  struct TCalcWay {
    const char* how;
    TCalcAct act;
    bool closes;  // (a click on = computes and stays open; a typed = closes with QuickClose)
  };
  const TCalcWay calcWays[] = {{"its buttons and =", clickAndEquals, false},
                               {"keys and Enter", keysAndEnter, true},
                               {"keys and a typed =", keysAndEquals, true}};
  for (const TCalcWay& way : calcWays) {
    // Only the act is copied out of the table entry, for the lambda below to capture by value.
    const TCalcAct act = way.act;
    auto prepareCalc = [](TcxCalcEdit* e) { e->Properties()->SetQuickClose(true); };
    cases.push_back(FreesCase<TcxCalcEdit>(
        std::string("calculator edit OnChange, ") + way.how,
        [](TcxCalcEdit* e, const TFree& f) { e->Properties()->OnChange = [f](TObject*) { f(); }; }, act, prepareCalc));
    cases.push_back(FreesCase<TcxCalcEdit>(
        std::string("calculator edit OnEditValueChanged, ") + way.how + " and leaving",
        [](TcxCalcEdit* e, const TFree& f) { e->Properties()->OnEditValueChanged = [f](TObject*) { f(); }; },
        [act](THeadlessSession& s, TcxCalcEdit* e) {
          // The weak reference has to be taken before the act runs, since afterwards e may point
          // to a freed edit.
          TWeakRef<TcxCalcEdit> alive(e);
          act(s, e);
          if (!alive || e->IsFreed()) return;
          // After the clicked = the calculator is still open, so Enter closes it before Tab can
          // leave the edit. The two typed ways have closed it already and go straight to Tab.
          if (e->DroppedDown()) s.PressKey(VK_RETURN);
          // Enter can itself raise the handler, so the edit is checked again before Tab.
          if (alive && !e->IsFreed()) s.PressKey(VK_TAB);
        },
        prepareCalc));
    // A way that leaves the calculator open would never raise OnCloseUp, so two of the three ways
    // get this case.
    if (way.closes)
      cases.push_back(FreesCase<TcxCalcEdit>(
          std::string("calculator edit OnCloseUp, ") + way.how,
          [](TcxCalcEdit* e, const TFree& f) { e->Properties()->OnCloseUp = [f](TObject*) { f(); }; }, act, prepareCalc));
  }
  Run(cases);
}

TEST_F(EditorsExtraHandlerFreesTest, LookupAndMRU) {
  TMemDataSet list(nullptr);
  list.AddFieldDef("id", ftInteger);
  list.AddFieldDef("name", ftString, 20);
  const char* names[] = {"Oslo", "Bergen", "Tromso", "Bodo"};
  // The rows get the keys 1 to 4 in order: Oslo 1, Bergen 2, Tromso 3, Bodo 4.
  for (int i = 0; i < 4; ++i) list.AppendRow({Variant(i + 1), Variant(names[i])});
  list.Open();
  // The data set and the source live until the end of the test and so outlast the combo boxes that
  // Run creates; prepare keeps only a reference to the source.
  TDataSource source(nullptr);
  source.SetDataSet(&list);
  using TCombo = TcxLookupComboBox;
  auto prepare = [&source](TCombo* c) {
    TcxLookupComboBoxProperties* p = c->ComboBoxProperties();
    p->SetListSource(&source);
    p->SetKeyFieldNames("id");
    p->SetListFieldNames("name");
    // Starting on Tromso leaves each act a different value to move to: the typed "be" fits only
    // Bergen, and Down has Bodo below it.
    c->SetEditValue(Variant(3));
  };
  auto open = [](THeadlessSession& s, TCombo* c) {
    c->SetFocus();
    s.Pump();
    // The modifier flag makes this key open the list, while the plain Down of downClosed works on
    // the closed combo box.
    s.PressKey(VK_DOWN, false, false, true);
    s.Pump();
  };
  auto pickRow = [open](THeadlessSession& s, TCombo* c) {
    open(s, c);
    if (!c->DroppedDown()) return;
    TcxCustomLookupDBGrid* grid = c->ComboBoxProperties()->Grid();
    // Row 1 is used below, so a list with fewer than two rows laid out ends the act before the
    // index is taken.
    if (grid->ViewInfo()->Rows.size() < 2) return;
    const POINT at = CenterOf(grid->ViewInfo()->Rows[1].Bounds);
    s.MoveMouse(grid->Handle(), at);
    s.MouseDown(grid->Handle(), at);
    s.MouseUp(grid->Handle(), at);
  };
  auto downInList = [open](THeadlessSession& s, TCombo* c) {
    open(s, c);
    s.PressKey(VK_DOWN);
    s.PressKey(VK_RETURN);
  };
  auto typeName = [](THeadlessSession& s, TCombo* c) {
    FocusAndType(s, c, "be");
    s.PressKey(VK_TAB);
  };
  auto downClosed = [](THeadlessSession& s, TCombo* c) {
    c->SetFocus();
    s.Pump();
    s.PressKey(VK_DOWN);
  };
  using TAct = std::function<void(THeadlessSession&, TCombo*)>;
  using TInstall = std::function<void(TCombo*, const TFree&)>;
  const std::pair<const char*, TInstall> events[] = {
      {"lookup combo box OnChange",
       [](TCombo* c, const TFree& f) { c->ComboBoxProperties()->OnChange = [f](TObject*) { f(); }; }},
      {"lookup combo box OnEditValueChanged",
       [](TCombo* c, const TFree& f) { c->ComboBoxProperties()->OnEditValueChanged = [f](TObject*) { f(); }; }},
      {"lookup combo box OnCloseUp",
       [](TCombo* c, const TFree& f) { c->ComboBoxProperties()->OnCloseUp = [f](TObject*) { f(); }; }},
  };
  struct TLookupAct {
    const char* how;
    TAct act;
    bool closesList;
  };
  const TLookupAct acts[] = {{"a row clicked", pickRow, true},
                             {"Down and Enter in the list", downInList, true},
                             {"typing and leaving", typeName, false},
                             {"Down", downClosed, false}};
  std::vector<THandlerFreesCase> cases;
  for (const auto& [name, install] : events)
    for (const TLookupAct& a : acts) {
      // Typing and a plain Down never open the list, so OnCloseUp would not be raised; this leaves
      // ten of the twelve pairs. The name is a char pointer and is made a string so that the text
      // is compared, not the address.
      if (std::string(name) == "lookup combo box OnCloseUp" && !a.closesList) continue;
      cases.push_back(FreesCase<TCombo>(std::string(name) + ", " + a.how, install, a.act, prepare));
    }
  cases.push_back(FreesCase<TCombo>(
      "lookup combo box OnPopup", [](TCombo* c, const TFree& f) { c->ComboBoxProperties()->OnPopup = [f](TObject*) { f(); }; },
      open, prepare));
  // The MRU edit: its ellipsis button, an item picked, a value added on leaving that pushes the
  // oldest out.
  auto prepareMRU = [](TcxMRUEdit* e) {
    e->Properties()->SetShowEllipsis(true);
    // The two items fill the list to its limit, so the value "three" entered in the
    // OnDeleteLookupItem case makes one too many and an item has to go.
    e->Properties()->SetMaxItemCount(2);
    for (const char* c : {"one", "two"}) e->Properties()->LookupItems()->Add(c);
    // A modal loop would hold the call that opens the popup until it closes, and the act could not
    // send its next keys. The window is asked for first because it may be null.
    if (e->PopupWindow()) e->PopupWindow()->SetRunsModalLoop(false);
  };
  cases.push_back(FreesCase<TcxMRUEdit>(
      "MRU edit OnButtonClick, a click",
      [](TcxMRUEdit* e, const TFree& f) { e->Properties()->OnButtonClick = [f](TObject*) { f(); }; },
      [](THeadlessSession& s, TcxMRUEdit* e) { s.Click(e->Handle(), ButtonPoint(e, 1)); }, prepareMRU));
  cases.push_back(FreesCase<TcxMRUEdit>(
      "MRU edit OnDeleteLookupItem, leaving",
      [](TcxMRUEdit* e, const TFree& f) { e->Properties()->OnDeleteLookupItem = [f](TObject*, Integer) { f(); }; },
      [](THeadlessSession& s, TcxMRUEdit* e) {
        FocusAndType(s, e, "three");
        s.PressKey(VK_TAB);
      },
      prepareMRU));
  cases.push_back(FreesCase<TcxMRUEdit>(
      "MRU edit OnChange, an item picked",
      [](TcxMRUEdit* e, const TFree& f) { e->Properties()->OnChange = [f](TObject*) { f(); }; },
      [](THeadlessSession& s, TcxMRUEdit* e) {
        e->SetFocus();
        s.Pump();
        s.PressKey(VK_DOWN, false, false, true);
        s.PressKey(VK_DOWN);
        s.PressKey(VK_RETURN);
      },
      prepareMRU));
  Run(cases);
}

TEST_F(EditorsExtraHandlerFreesTest, FilterBuilder) {
  // The link and the keeper are shared by all the cases of this test, and each filter control is
  // attached to the link by prepare.
  filtercontrol_test::TWindowLink link;
  // The criteria the link keeps (a view's filter, say), which the filter applies to.
  TcxFilterControlModel keeper(&link);
  link.criteria = keeper.Criteria();
  auto prepare = [&link](TcxFilterControl* c) { c->SetLink(&link); };
  // A condition added and a value typed into its value editor.
  // (Each step may be the one whose handler frees the control.)
  auto typeValue = [](THeadlessSession& s, TcxFilterControl* c) {
    TWeakRef<TcxFilterControl> alive(c);
    c->SetBounds(10, 10, 380, 200);
    s.Pump();
    s.Click(c->Handle(), CenterOf(c->ViewInfo()->AddConditionRect()));
    s.Pump();
    // One row means that the condition was not added. The cast below relies on this check, as row
    // 1 is taken to be a condition with at least one value.
    if (!alive || c->IsFreed() || c->RowCount() < 2) return;
    auto* row = static_cast<TcxConditionViewInfo*>(c->RowList().at(1));
    s.Click(c->Handle(), CenterOf(row->Values()[0].ValueRect));
    s.Pump();
    if (alive && !c->IsFreed()) s.TypeText("ab");
  };
  // Tab leaves the value editor and the control for the edit beside it.
  auto typeValueAndLeave = [typeValue](THeadlessSession& s, TcxFilterControl* c) {
    // The weak reference inside typeValue ends with that call, so this act takes its own before
    // calling it.
    TWeakRef<TcxFilterControl> alive(c);
    typeValue(s, c);
    if (alive && !c->IsFreed()) s.PressKey(VK_TAB);
  };
  Run({
      FreesCase<TcxFilterControl>(
          "filter builder OnApplyFilter, by the program",
          [](TcxFilterControl* c, const TFree& f) { c->OnApplyFilter = [f](TObject*) { f(); }; },
          [](THeadlessSession&, TcxFilterControl* c) { c->ApplyFilter(); }, prepare),
      FreesCase<TcxFilterControl>(
          "filter builder OnApplyFilter, while a value is edited",
          [](TcxFilterControl* c, const TFree& f) { c->OnApplyFilter = [f](TObject*) { f(); }; },
          [typeValue](THeadlessSession& s, TcxFilterControl* c) {
            typeValue(s, c);
            // Without an open value editor this would only repeat the case before it, so the
            // filter is applied only if typeValue left one open.
            if (c->ValueEditor()) c->ApplyFilter();
          },
          prepare),
      FreesCase<TcxFilterControl>(
          "filter builder OnExit, Tab while a value is edited",
          [](TcxFilterControl* c, const TFree& f) { c->OnExit = [f](TObject*) { f(); }; }, typeValueAndLeave, prepare),
      FreesCase<TcxFilterControl>(
          "filter builder OnEnter, a click on a value",
          [](TcxFilterControl* c, const TFree& f) { c->OnEnter = [f](TObject*) { f(); }; }, typeValue, prepare),
      FreesCase<TcxFilterControl>(
          "filter builder OnMouseDown, a click on a value",
          [](TcxFilterControl* c, const TFree& f) {
            c->OnMouseDown = [f](TObject*, TMouseButton, TShiftState, Integer, Integer) { f(); };
          },
          typeValue, prepare),
      FreesCase<TcxFilterControl>(
          "filter builder OnKeyDown, a key on its rows",
          [](TcxFilterControl* c, const TFree& f) { c->OnKeyDown = [f](TObject*, Word&, TShiftState) { f(); }; },
          [](THeadlessSession& s, TcxFilterControl* c) {
            c->SetFocus();
            s.Pump();
            s.PressKey(VK_DOWN);
          },
          prepare),
  });
  // The keeper is declared after the link and so destroyed before it. Clearing the pointer keeps
  // the link from holding criteria that no longer exist.
  link.criteria = nullptr;
}

}  // namespace
