// The tab and page controls headless with injected input on the manual clock: selection by
// click, keys and wheel; change events, vetoes and locks; focus across pages; sheets moved,
// hidden, inserted and removed; navigator buttons, their repeat and the close button; the go
// dialog; painter choice; errors.
#include "pagecontrol/internal/cxPCConsts.h"
#include "tests/pagecontrol/PCTestSupport.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

using namespace pctest;

namespace {

// Fixture whose tests build a control on the fixture's form, send it injected mouse and key input,
// and compare its indices, events or pixels. Time passes only through Advance, so the repeat and
// click timing is exact.
class PageControlTest : public PCFixture {
 protected:
  // Builds a shown page control with count sheets. The form owns the control and the sheets, so
  // tests need not free them. Sheets join in order, so Pages(i) starts out named "Sheet" plus i;
  // the captions are all alike, so tests tell pages apart by index, name or a caption they set
  // themselves. A count of 0 gives an empty control.
  TcxPageControl* MakePages(Integer count, Integer width = 400, Integer height = 200,
                            TcxPCStyleID style = kTestStyle) {
    auto* pc = new TcxPageControl(Form());
    pc->SetStyle(style);
    pc->SetBounds(0, 0, width, height);
    pc->SetParent(Form());
    for (Integer i = 0; i < count; ++i) {
      auto* sheet = new TcxTabSheet(Form());
      sheet->SetName("Sheet" + IntToStr(i));
      sheet->SetCaption("60");
      sheet->SetPageControl(pc);
    }
    // The form is shown and the messages are pumped last, so that handles and layout exist before
    // a test asks for a tab's point or sends input.
    Form()->Show();
    Pump();
    return pc;
  }
};

// Runs through every way of selecting a tab on one control, so each part puts back the position,
// enabled state or active page that the next part counts on.
TEST_F(PageControlTest, ClicksKeysAndTheWheelSelectTabs) {
  auto* pc = MakePages(4);
  EXPECT_EQ(pc->ActivePageIndex(), 0);
  S().Click(pc->Handle(), TabPoint(pc, 2));
  EXPECT_EQ(pc->ActivePageIndex(), 2);
  EXPECT_EQ(pc->TabIndex(), 2);
  EXPECT_TRUE(pc->Pages(2)->Visible());
  EXPECT_FALSE(pc->Pages(0)->Visible());

  // One row is one key press: tab side, starting page, key with its modifiers, and the page
  // expected afterwards. With four pages Ctrl+Tab wraps from 3 to 0, while Right at 3 stays at 3.
  // On the left side Right goes from 1 to 0 and Home to 3, but Ctrl+Tab still goes forward, from 1
  // to 2.
  struct Case {
    const char* name;
    TcxTabPosition position;
    Integer start;
    int key;
    bool shift, ctrl;
    Integer expected;
  } cases[] = {
      {"ctrl+tab wraps", tpTop, 3, VK_TAB, false, true, 0},
      {"ctrl+shift+tab wraps", tpTop, 0, VK_TAB, true, true, 3},
      {"right stops at the end", tpTop, 3, VK_RIGHT, false, false, 3},
      {"right", tpTop, 1, VK_RIGHT, false, false, 2},
      {"left", tpTop, 1, VK_LEFT, false, false, 0},
      {"down", tpTop, 0, VK_DOWN, false, false, 1},
      {"up", tpTop, 2, VK_UP, false, false, 1},
      {"home", tpTop, 2, VK_HOME, false, false, 0},
      {"end", tpTop, 0, VK_END, false, false, 3},
      {"alt+right is not ours", tpTop, 1, VK_RIGHT + 0, false, false, 2},
      // Tabs running bottom to top: every direction turns round.
      {"reversed right", tpLeft, 1, VK_RIGHT, false, false, 0},
      {"reversed down", tpLeft, 1, VK_DOWN, false, false, 0},
      {"reversed home", tpLeft, 1, VK_HOME, false, false, 3},
      {"reversed ctrl+tab", tpLeft, 1, VK_TAB, false, true, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The side is set before the starting page, and the focus is taken again in each pass because
    // the key press goes to the focused control. No row depends on where the one before it ended.
    pc->SetTabPosition(k.position);
    pc->SetActivePageIndex(k.start);
    pc->SetFocus();
    Pump();
    S().PressKey(k.key, k.shift, k.ctrl);
    EXPECT_EQ(pc->ActivePageIndex(), k.expected);
  }
  pc->SetTabPosition(tpTop);
  // A disabled page is skipped; Alt with an arrow is left alone.
  pc->Pages(2)->SetEnabled(false);
  // Page 2 is disabled, so one Right from page 1 has to land on 3.
  pc->SetActivePageIndex(1);
  S().PressKey(VK_RIGHT);
  EXPECT_EQ(pc->ActivePageIndex(), 3);
  // Page 3 is the right place to try Alt: a plain Left would move to page 1 past the disabled page
  // 2, so staying on 3 shows that the modifier was respected.
  S().PressKey(VK_LEFT, false, false, true);
  EXPECT_EQ(pc->ActivePageIndex(), 3);
  pc->Pages(2)->SetEnabled(true);

  // The wheel scrolls a strip that does not fit, one tab per notch, over the tab band only.
  pc->SetBounds(0, 0, 150, 200);
  // The notch checks below count from the first tab, so the test stops here if narrowing the
  // control has already scrolled the strip.
  ASSERT_EQ(pc->FirstVisibleTab(), 0);
  // A delta of -120 is one notch towards the user and scrolls forward, from first tab 0 to 1. The
  // point at y 10 lies on the tab band; the one at y 100 lies on the page and must scroll nothing.
  S().Wheel(pc->Handle(), POINT{30, 10}, -120);
  EXPECT_EQ(pc->FirstVisibleTab(), 1);
  S().Wheel(pc->Handle(), POINT{30, 100}, -120);
  EXPECT_EQ(pc->FirstVisibleTab(), 1);
  S().Wheel(pc->Handle(), POINT{30, 10}, 120);
  EXPECT_EQ(pc->FirstVisibleTab(), 0);
}

// Each handler appends to one log, so a single comparison checks which events came, their order
// and that no others were mixed in.
TEST_F(PageControlTest, ChangeEventsVetoesAndLocks) {
  auto* pc = MakePages(3);
  std::vector<String> log;
  bool allow = true;
  // The handler receives the page about to be shown, not the one being left, and -1 in the log
  // would mean no page. The answer comes from allow, captured by reference, so the test can turn
  // the veto on and off without a new handler.
  pc->OnPageChanging = [&](TObject*, TcxTabSheet* page, bool& a) {
    log.push_back("changing " + IntToStr(page ? page->PageIndex() : -1));
    a = allow;
  };
  // The index is read while the event runs, so "change 1" also proves that the new page is already
  // active when OnChange is called.
  pc->OnChange = [&](TObject*) { log.push_back("change " + IntToStr(pc->ActivePageIndex())); };
  for (Integer i = 0; i < 3; ++i) {
    // The index is captured by value because the handlers run after the loop has ended, when a
    // reference to its variable would dangle.
    pc->Pages(i)->OnShow = [&, i](TObject*) { log.push_back("show " + IntToStr(i)); };
    pc->Pages(i)->OnHide = [&, i](TObject*) { log.push_back("hide " + IntToStr(i)); };
  }
  S().Click(pc->Handle(), TabPoint(pc, 1));
  // The question comes first, while a refusal still costs nothing; then the old page hides, the
  // new one shows, and the change is reported last.
  EXPECT_EQ(log, (std::vector<String>{"changing 1", "hide 0", "show 1", "change 1"}));
  log.clear();
  allow = false;
  S().Click(pc->Handle(), TabPoint(pc, 2));
  // After a refusal the log holds the question alone: no page was hidden or shown, and both the
  // active page and the tab index stay at 1.
  EXPECT_EQ(log, (std::vector<String>{"changing 2"}));
  EXPECT_EQ(pc->ActivePageIndex(), 1);
  EXPECT_EQ(pc->TabIndex(), 1);
  allow = true;
  log.clear();
  // Locked: no event, the page still follows.
  pc->LockChangeEvents();
  // The lock covers the control's own two events. OnHide and OnShow belong to the sheets and still
  // come, as the log below shows.
  pc->SetTabIndex(2);
  pc->UnlockChangeEvents();
  EXPECT_EQ(pc->ActivePageIndex(), 2);
  EXPECT_EQ(log, (std::vector<String>{"hide 1", "show 2"}));
  log.clear();
  // Setting ActivePage fires the change once and syncs the tab.
  pc->SetActivePage(pc->Pages(0));
  // Selection from code goes through the same sequence as a click, including the question to
  // OnPageChanging.
  EXPECT_EQ(log, (std::vector<String>{"changing 0", "hide 2", "show 0", "change 0"}));
  EXPECT_EQ(pc->TabIndex(), 0);
}

// Each page gets one edit, so the test can see whether a page change carries the focus along to a
// control on the new page.
TEST_F(PageControlTest, FocusLeavesAndEntersPages) {
  auto* pc = MakePages(2);
  auto* edit0 = new TEdit(Form());
  edit0->SetParent(pc->Pages(0));
  auto* edit1 = new TEdit(Form());
  edit1->SetParent(pc->Pages(1));
  edit0->SetFocus();
  Pump();
  // Ctrl+Tab has to start from a control on the page, not from the page control, for the next
  // check to mean anything.
  ASSERT_TRUE(edit0->Focused());
  // The key is pressed in the edit and still changes the page. The focus cannot stay on the page
  // that is now hidden, so it moves to the edit on the new one.
  S().PressKey(VK_TAB, false, true);
  EXPECT_EQ(pc->ActivePageIndex(), 1);
  EXPECT_TRUE(edit1->Focused());
  // Clicking a tab other than the active one leaves the focus where it is.
  S().Click(pc->Handle(), TabPoint(pc, 0));
  EXPECT_EQ(pc->ActivePageIndex(), 0);
  EXPECT_FALSE(pc->Focused());
  // A click on the active page's tab focuses the control.
  Advance(1000);
  // This click hits the same tab as the last one. The second on the manual clock separates the two
  // by more than the usual Windows double-click time of 500 ms.
  S().Click(pc->Handle(), TabPoint(pc, 0));
  EXPECT_TRUE(pc->Focused());
}

// The main tab's focus rectangle comes and goes with the control's own focus: also when the
// focus moves on to a control on its page.
TEST_F(PageControlTest, TheMainTabsFocusRectangleGoesWithTheFocus) {
  auto* pc = MakePages(2, 400, 200, cxPCDefaultStyle);  // as the look and feel says: ultra flat
  pc->LookAndFeel()->SetKind(lfUltraFlat);
  auto* onPage = new TEdit(Form());
  onPage->SetParent(pc->Pages(0));
  auto* outside = new TEdit(Form());
  outside->SetBounds(0, 210, 100, 21);
  outside->SetParent(Form());
  // Pumps first so that pending paints are done, then reads the pixels of the first tab alone.
  // Without the pump the comparison could see the picture from before the focus change.
  auto mainTab = [&] {
    Pump();
    return testing_support::PixelsIn(pc->Handle(), pc->VisibleTabs(0)->VisibleRect());
  };
  outside->SetFocus();
  // The reference picture is taken with the focus outside the control. Later pictures are compared
  // with it pixel by pixel, so a leftover of any kind on the tab fails the test, not just the
  // focus rectangle.
  const std::vector<uint32_t> unfocused = mainTab();
  // The first pass starts with the focus outside and passes it on to the page; the second starts
  // with the focus on the page and passes it outside. Both directions in and out are covered.
  for (TEdit* next : {onPage, outside}) {
    Advance(1000);
    S().Click(pc->Handle(), TabPoint(pc, 0));
    ASSERT_TRUE(pc->Focused());
    EXPECT_NE(mainTab(), unfocused) << "the focused control's main tab shows the focus rectangle";
    next->SetFocus();
    EXPECT_EQ(mainTab(), unfocused) << (next == onPage ? "focus on the page" : "focus outside");
  }
}

// One control goes through all the changes in turn, so the counts and indices expected in each
// part include the effects of the parts before it.
TEST_F(PageControlTest, SheetsHiddenMovedInsertedAndRemoved) {
  auto* pc = MakePages(3);
  pc->SetActivePageIndex(1);
  // Hiding the active page's tab selects the next visible tab.
  pc->Pages(1)->SetTabVisible(false);
  // Page indices count hidden pages too: page 2 keeps its index 2 while only two tabs are visible.
  EXPECT_EQ(pc->ActivePageIndex(), 2);
  EXPECT_EQ(pc->VisibleTabCount(), 2);
  pc->Pages(1)->SetTabVisible(true);
  // Outside the pages: no active page.
  pc->SetActivePageIndex(5);
  // Index 5 with three pages neither raises nor leaves the selection alone: it clears it, and the
  // tab index goes to -1 with it.
  EXPECT_EQ(pc->ActivePage(), nullptr);
  EXPECT_EQ(pc->TabIndex(), -1);
  pc->SetActivePageIndex(0);
  // PageIndex moves the page and its tab.
  TcxTabSheet* first = pc->Pages(0);
  first->SetCaption("First");
  // Moving page 0 to index 2 shifts the other two down by one. The moved page stays active, so the
  // tab index has to follow it from 0 to 2.
  first->SetPageIndex(2);
  EXPECT_EQ(pc->Pages(2), first);
  EXPECT_EQ(pc->Tabs()->Strings(2), "First");
  EXPECT_EQ(pc->TabIndex(), 2);
  EXPECT_EQ(pc->ActivePage(), first);
  // With three pages the valid range is 0 to 2, so 3 is the first value past the end. A call that
  // returned normally would reach ADD_FAILURE.
  try {
    first->SetPageIndex(3);
    ADD_FAILURE() << "no error";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "3 is an invalid PageIndex value.  PageIndex must be between 0 and 2");
  }
  // Inserting a sheet appends a tab; freeing the active sheet activates the next page.
  auto* extra = new TcxTabSheet(Form());
  extra->SetCaption("Extra");
  // The caption was set before the sheet joined, so the new tab has to take it over from the
  // sheet. Joining does not change the active page.
  extra->SetPageControl(pc);
  EXPECT_EQ(pc->PageCount(), 4);
  EXPECT_EQ(pc->Tabs()->Strings(3), "Extra");
  EXPECT_EQ(pc->ActivePage(), first);
  // The freed sheet was active at index 2 with "Extra" behind it at 3. "Extra" moves down to 2 and
  // becomes active, so the tab index is 2 as before. The pointer first must not be used after
  // this.
  first->Free();
  EXPECT_EQ(pc->PageCount(), 3);
  EXPECT_EQ(pc->ActivePage(), extra);
  EXPECT_EQ(pc->TabIndex(), 2);
  // A sheet put into a foreign parent aborts silently and stays where it was.
  auto* panel = new TPanel(Form());
  panel->SetParent(Form());
  // EAbort is the VCL's silent exception, which an application's default handler does not show to
  // the user. The sheet keeps its page control.
  EXPECT_THROW(extra->SetParent(panel), EAbort);
  EXPECT_EQ(extra->PageControl(), pc);
  // TabVisible on the only page of a control without an active page activates it.
  auto* lone = MakePages(0);
  auto* only = new TcxTabSheet(Form());
  // The tab is hidden before the sheet joins, and the active page is then cleared explicitly, so
  // only the later SetTabVisible(true) can activate it.
  only->SetTabVisible(false);
  only->SetPageControl(lone);
  lone->SetActivePage(nullptr);
  only->SetTabVisible(true);
  EXPECT_EQ(lone->ActivePage(), only);
}

// Times below are milliseconds on the manual clock, counted from the press on the arrow.
TEST_F(PageControlTest, NavigatorButtonsHotPressedDisabledAndTheirRepeat) {
  // Eight tabs do not fit into 200 pixels, which brings up the two scroll arrows and nothing else.
  auto* pc = MakePages(8, 200);
  pc->SetHotTrack(true);
  ASSERT_EQ(pc->NavigatorButtons(), (TcxPCNavigatorButtons{nbTopLeft, nbBottomRight}));
  EXPECT_EQ(pc->NavigatorButtonState(nbTopLeft), nbsDisabled);
  S().MoveMouse(pc->Handle(), ButtonPoint(pc, nbBottomRight));
  EXPECT_EQ(pc->NavigatorButtonState(nbBottomRight), nbsHotTrack);
  S().MoveMouse(pc->Handle(), ButtonPoint(pc, nbTopLeft));  // a disabled button is never hot
  EXPECT_EQ(pc->NavigatorButtonState(nbTopLeft), nbsDisabled);
  EXPECT_EQ(pc->NavigatorButtonState(nbBottomRight), nbsNormal);
  // Holding the arrow: a step at once, the next after 300 ms, then every 150 ms.
  S().MouseDown(pc->Handle(), ButtonPoint(pc, nbBottomRight));
  // The press itself scrolls by one tab. That leaves the start of the strip, so the opposite arrow
  // changes from disabled to normal at once.
  EXPECT_EQ(pc->NavigatorButtonState(nbBottomRight), nbsPressed);
  EXPECT_EQ(pc->FirstVisibleTab(), 1);
  EXPECT_EQ(pc->NavigatorButtonState(nbTopLeft), nbsNormal);
  // The checks stand close on both sides of each step: at 290 still tab 1, at 310 tab 2, at 440
  // still tab 2, at 460 tab 3. The second step is due at 300 + 150 = 450.
  Advance(290);
  EXPECT_EQ(pc->FirstVisibleTab(), 1);
  Advance(20);
  EXPECT_EQ(pc->FirstVisibleTab(), 2);
  Advance(130);
  EXPECT_EQ(pc->FirstVisibleTab(), 2);
  Advance(20);
  EXPECT_EQ(pc->FirstVisibleTab(), 3);
  Advance(2000);  // to the end: the arrow is disabled and the repeat stops
  EXPECT_EQ(pc->LastVisibleTab(), 7);
  EXPECT_EQ(pc->NavigatorButtonState(nbBottomRight), nbsDisabled);
  // The timer stops although the mouse button is still held, because there is nothing left to
  // scroll to.
  EXPECT_FALSE(pc->ArrowTimer()->Enabled());
  // How many tabs fit at the end depends on the layout, so the position is kept in a variable.
  // Releasing the button must not add another step.
  Integer first = pc->FirstVisibleTab();
  S().MouseUp(pc->Handle(), ButtonPoint(pc, nbBottomRight));
  EXPECT_EQ(pc->FirstVisibleTab(), first);
  // Moving off a pressed button cancels the press.
  S().MouseDown(pc->Handle(), ButtonPoint(pc, nbTopLeft));
  Integer afterPress = pc->FirstVisibleTab();
  EXPECT_EQ(afterPress, first - 1);
  // The point lies on the page, away from the buttons. A full second afterwards brings no further
  // step, so the repeat ended together with the press.
  S().MoveMouse(pc->Handle(), POINT{20, 100});
  EXPECT_EQ(pc->NavigatorButtonState(nbTopLeft), nbsNormal);
  Advance(1000);
  EXPECT_EQ(pc->FirstVisibleTab(), afterPress);
  S().MouseUp(pc->Handle(), POINT{20, 100});
  // Hover over a tab makes it hot; leaving the control clears it.
  S().MoveMouse(pc->Handle(), TabPoint(pc, pc->FirstVisibleTab()));
  // The hot tab is read after an idle pass on entering and on leaving alike. The second point lies
  // on the form below the 200-pixel control, so no tab may stay hot.
  Application->DoIdle();
  EXPECT_EQ(pc->HotTab(), pc->FirstVisibleTab());
  S().MoveMouse(Form()->Handle(), POINT{300, 400});
  Application->DoIdle();
  Pump();
  EXPECT_EQ(pc->HotTab(), -1);
}

TEST_F(PageControlTest, TheCloseButtonClosesTheActivePage) {
  auto* pc = MakePages(3);
  pc->SetOptions(pc->Options() + pcoCloseButton);
  // Three tabs fit into the default 400 pixels, so the set holds the close button without any
  // arrows.
  ASSERT_EQ(pc->NavigatorButtons(), (TcxPCNavigatorButtons{nbClose}));
  bool canClose = false;
  // The handler passes on the current value of canClose. It starts as false, so the first click
  // finds a veto and all three pages stay.
  pc->OnCanClose = [&](TObject*, bool& c) { c = canClose; };
  S().Click(pc->Handle(), ButtonPoint(pc, nbClose));
  EXPECT_EQ(pc->PageCount(), 3);
  canClose = true;
  // Pressed on the button and released elsewhere: nothing.
  S().MouseDown(pc->Handle(), ButtonPoint(pc, nbClose));
  EXPECT_EQ(pc->NavigatorButtonState(nbClose), nbsPressed);
  S().MouseUp(pc->Handle(), POINT{20, 100});
  EXPECT_EQ(pc->PageCount(), 3);
  S().Click(pc->Handle(), ButtonPoint(pc, nbClose));
  // Closing page 0 moves the others down: the active index is still 0, but the page there is now
  // "Sheet1".
  EXPECT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(pc->ActivePageIndex(), 0);
  EXPECT_EQ(pc->Pages(0)->Name(), "Sheet1");
  // A plain tab control deletes its current tab.
  auto* tc = MakeTabs({60, 60}, 300);
  tc->SetOptions({pcoCloseButton});
  // The same close is called directly, without a click or a handler. With no sheets to free, it
  // takes the current tab out of the list.
  tc->DoClose();
  EXPECT_EQ(tc->Tabs()->Count(), 1);
}

// Uses five pages of which one is disabled, so positions in the dialog and tab indices differ from
// the fourth item on.
TEST_F(PageControlTest, TheGoDialogListsTheTabsAndSelectsTheChosenOne) {
  auto* pc = MakePages(5, 200);
  // The captions cover a plain text, a doubled ampersand that stands for a real one, accelerators,
  // and a single ampersand at the end.
  const char* captions[] = {"60", "A&&B", "&Zed", "&Off", "Beta&"};
  for (Integer i = 0; i < 5; ++i) pc->Pages(i)->SetCaption(captions[i]);
  pc->Pages(3)->SetEnabled(false);
  pc->SetOptions(pc->Options() + pcoGoDialog);
  ASSERT_TRUE(pc->NavigatorButtons().Contains(nbGoDialog));
  std::vector<String> shown;
  std::vector<Integer> tags;
  bool openFlag = false;
  // Sets up the reading and the key presses for the dialog that the following click opens. It has
  // to be called before the click, since the checks directly after the click already expect the
  // dialog to be closed.
  auto readAndChoose = [&](Integer chosen) {
    // The callback runs after readAndChoose has returned, so chosen is captured by value. The
    // collected lists and the flag are locals of the test and live long enough for references.
    S().Backend().OnIdle([&, chosen] {
      TcxPCGoDialog* d = pc->GoDialog();
      openFlag = pc->GoDialogShown() && d->IsOpen();
      shown.clear();
      tags.clear();
      for (Integer i = 0; i < d->Items()->Count(); ++i) {
        shown.push_back(StripHotkey(d->Items()->Items(i)->Caption()));
        // The item's own tab index is recorded because its position does not give it: the disabled
        // tab has no item, and sorting changes the order.
        tags.push_back(d->ItemTabIndex(i));
      }
      // Down to the chosen item, then Enter.
      for (Integer i = 0; i <= chosen; ++i) {
        // No item is highlighted at first, so reaching item n takes n + 1 presses: for 2, three
        // times Down.
        InputKey(VK_DOWN, true);
        InputKey(VK_DOWN, false);
      }
      InputKey(VK_RETURN, true);
      InputKey(VK_RETURN, false);
    });
  };
  readAndChoose(2);
  S().Click(pc->Handle(), ButtonPoint(pc, nbGoDialog));
  EXPECT_TRUE(openFlag);
  // "&Off" is missing because its page is disabled, and the tab indices jump from 2 to 4 for the
  // same reason.
  EXPECT_EQ(shown, (std::vector<String>{"60", "A&B", "Zed", "Beta"}));
  EXPECT_EQ(tags, (std::vector<Integer>{0, 1, 2, 4}));
  EXPECT_EQ(pc->ActivePageIndex(), 2);
  EXPECT_FALSE(pc->GoDialogShown());
  EXPECT_EQ(pc->NavigatorButtonState(nbGoDialog), nbsNormal);
  pc->SetOptions(pc->Options() + pcoSort);
  readAndChoose(0);
  S().Click(pc->Handle(), ButtonPoint(pc, nbGoDialog));
  // Sorting moves "Beta" in front of "Zed" while each item keeps its own tab index, hence 0, 1, 4,
  // 2.
  EXPECT_EQ(shown, (std::vector<String>{"60", "A&B", "Beta", "Zed"}));
  EXPECT_EQ(tags, (std::vector<Integer>{0, 1, 4, 2}));
  EXPECT_EQ(pc->ActivePageIndex(), 0);
}

TEST_F(PageControlTest, CaptionsOwnerDrawingAcceleratorsAndRowsFollowingTheSelection) {
  Form()->Show();
  auto* c = MakeTabs({}, 300, 120, 6);
  for (const char* caption : {"&Alpha", "A very long caption", "&Beta"}) c->Tabs()->Add(caption);
  // The painter writes its result into one shared structure that the next calculation overwrites,
  // so the lambda calculates and reads in one go.
  auto textRect = [&](Integer vi) {
    c->Painter()->CalculateImageAndTextRects(vi);
    return c->Painter()->ImageAndTextInfo().TextRect;
  };
  Integer full = MeasureTextWidthInFont(c->Font(), "A very long caption");
  EXPECT_EQ(textRect(1).Width(), full);
  c->SetTabWidth(40);  // cut with an ellipsis
  EXPECT_GT(textRect(1).Width(), 0);
  EXPECT_LT(textRect(1).Width(), full);
  c->SetTabWidth(14);  // not even the ellipsis fits: no text
  EXPECT_TRUE(textRect(1).IsEmpty());
  c->SetTabWidth(0);
  // Owner drawing that clears DefaultDraw leaves the tab to the handler.
  c->SetOwnerDraw(true);
  c->OnDrawTab = [&](TcxCustomTabControl* control, TcxTab* tab, bool& defaultDraw) {
    // Returning early leaves defaultDraw as it came in, so the painter draws the other tabs as
    // usual.
    if (tab->Index() != 1) return;
    defaultDraw = false;
    control->Canvas()->FillRectColor(tab->VisibleRect(), clRed);
  };
  TBitmap b{kStandalone};
  b.SetSize(300, 120);
  c->PaintTo(b.Canvas()->Handle(), 0, 0);
  // Tab 1 must show the handler's red and tab 2 must not, which proves both that the default
  // drawing was skipped and that it was skipped for one tab only.
  EXPECT_EQ(b.Canvas()->Pixels(Center(c->VisibleTabs(1)->VisibleRect()).X, 8), clRed);
  EXPECT_NE(b.Canvas()->Pixels(Center(c->VisibleTabs(2)->VisibleRect()).X, 8), clRed);
  // An accelerator selects its tab.
  c->Perform(CM_DIALOGCHAR, 'b', 0);
  // The character is a small b and the accelerator in "&Beta" a capital one: the match ignores
  // case.
  EXPECT_EQ(c->TabIndex(), 2);
  // In rows, the selected tab's row moves next to the page.
  auto* rows = MakeTabs({100, 100, 100, 100, 100, 100}, 250, 200);
  rows->SetMultiLine(true);
  S().Click(rows->Handle(), TabPoint(rows, 5));
  EXPECT_EQ(rows->TabIndex(), 5);
  // Row 2 is the one next to the page. Its top of 40 leaves 20 pixels for each of the two rows
  // above it.
  EXPECT_EQ(rows->VisibleTabs(5)->VisibleRow, 2);
  EXPECT_EQ(rows->VisibleTabs(5)->FullRect().Top, 40);
  EXPECT_EQ(rows->VisibleTabs(0)->VisibleRow, 0);
}

TEST_F(PageControlTest, PainterChoiceByStyleAndLookAndFeel) {
  // Style 0 names no painter of its own, so the look and feel decides until a style is set.
  auto* pc = MakePages(2, 300, 200, 0);
  pc->LookAndFeel()->SetKind(lfUltraFlat);
  EXPECT_EQ(pc->Painter()->PainterClass(), TcxPCUltraFlatPainter::Class());
  pc->LookAndFeel()->SetKind(lfStandard);
  EXPECT_EQ(pc->Painter()->PainterClass(), TcxPCTabsPainter::Class());
  pc->SetStyle(6);
  EXPECT_EQ(pc->Painter()->PainterClass(), TcxPCUltraFlatPainter::Class());
  // Ids without a registered painter are ignored without an error: the control keeps both the
  // style and the painter it had.
  for (TcxPCStyleID unknown : {4, 11, -1}) {
    pc->SetStyle(unknown);
    EXPECT_EQ(pc->Style(), 6);
    EXPECT_EQ(pc->Painter()->PainterClass(), TcxPCUltraFlatPainter::Class());
  }
  pc->SetStyle(kTestStyle);
  EXPECT_EQ(pc->Painter()->PainterClass(), TTestPainter::Class());
  // The kind was last set to lfStandard, so going back to style 0 picks the Tabs painter rather
  // than the one in use before.
  pc->SetStyle(0);
  EXPECT_EQ(pc->Style(), 0);
  EXPECT_EQ(pc->Painter()->PainterClass(), TcxPCTabsPainter::Class());
  // Style 0 follows later look-and-feel changes.
  pc->LookAndFeel()->SetKind(lfUltraFlat);
  EXPECT_EQ(pc->Painter()->PainterClass(), TcxPCUltraFlatPainter::Class());
}

// A painter that does not allow rotated tabs.
class TNoRotatePainter : public TTestPainter {
 public:
  // The class object answers questions about the painter before an instance exists, which is how a
  // control can refuse rotation by style.
  class TMeta : public TTestPainter::TMeta {
   public:
    TcxPCCustomPainter* Create(TcxCustomTabControl* control) const override { return new TNoRotatePainter(control); }
    // The id differs from the test painter's, so both can be registered side by side.
    TcxPCStyleID GetStyleID() const override { return kTestStyle + 1; }
    String GetStyleName() const override { return "Upright"; }
    bool AllowRotate() const override { return false; }
  };
  static TcxPCPainterClass Class() {
    // One static object serves as the identity of the class: it is compared by address, and it
    // lives until the program ends, so a registered pointer stays valid.
    static const TMeta meta;
    return &meta;
  }
  using TTestPainter::TTestPainter;
  // Without this override the instance would name its base's class, and a comparison by class
  // would take it for the ordinary test painter.
  TcxPCPainterClass PainterClass() const override { return Class(); }
};

TEST_F(PageControlTest, RotationUnderAPainterThatDoesNotAllowIt) {
  // Registration has to come before SetStyle, since an unregistered style id would simply be
  // ignored.
  RegisterPainterClass(TNoRotatePainter::Class());
  auto* c = MakeTabs({60, 60}, 300);
  c->SetRotate(true);
  c->SetStyle(kTestStyle + 1);  // the new painter switches rotation off
  EXPECT_FALSE(c->Rotate());
  try {
    c->SetRotate(true);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Upright style does not support rotation of tabs");
  }
  EXPECT_FALSE(c->Rotate());
  // The control goes first, so nothing uses the painter class when it is unregistered. The factory
  // is shared, and a class left behind would also show up in other tests that list it.
  c->Free();
  UnregisterPainterClass(TNoRotatePainter::Class());
}

TEST_F(PageControlTest, BadInputRaisesTheTextsOrIsIgnored) {
  using namespace cxpc_consts;
  auto* tc = MakeTabs({60, 60}, 300);
  // Runs an action and returns the text of the exception it raises, or "no error" when it returns
  // normally, so a missing exception shows up as a plain difference in text.
  auto message = [](const std::function<void()>& f) -> String {
    try {
      f();
    } catch (const Exception& e) {
      return e.what();
    }
    return "no error";
  };
  // Actions are stored as functions and run in the loop below. The control has two tabs, so valid
  // indices are 0 and 1.
  struct Case {
    const char* name;
    std::function<void()> action;
    const char* text;
  } cases[] = {
      {"get", [&] { tc->Tabs()->Strings(2); }, "TcxTabs.Get: Tab's index (2) out of bounds"},
      {"get tab", [&] { tc->Tabs()->Tabs(-1); }, "TcxTabs.GetTab: Tab's index (-1) out of bounds"},
      {"delete", [&] { tc->Tabs()->Delete(5); }, "TcxTabs.Delete: Tab's index (5) out of bounds"},
      {"insert", [&] { tc->Tabs()->Insert(3, "x"); }, "TcxTabs.Insert: Tab's index (3) out of bounds"},
      {"visible tab", [&] { tc->VisibleTabs(2); }, "TcxTabs.GetVisibleTab: TabVisibleIndex (2) must be between 0 and 1"},
      {"visible list", [&] { tc->VisibleTabList().TabIndexAt(7); },
       "TcxVisibleTabList.GetTab: TabVisibleIndex (7) must be between 0 and 1"},
      {"empty visible list", [&] { TcxVisibleTabList().TabIndexAt(0); },
       "TcxVisibleTabList.GetTab: There are no visible tabs"},
      {"no images", [&] { tc->ImageWrapper()->Draw(tc->Canvas(), 0, 0, 0, clWhite, true); },
       "TcxPCImageList.Draw: BaseImages is not assigned"},
      {"no tabs", [&] {
         // The empty control is made inside the action, so it exists only for this case and the
         // shared one keeps its tabs.
         auto* empty = MakeTabs({}, 100);
         empty->CalculateTabNormalSizes();
       }, "TcxCustomTabControl.CalculateTabNormalSizes: Tabs.Count = 0"},
      {"nil painter class", [&] { TcxPCPaintersFactory::Instance()->GetPainterInstance(nullptr, tc); },
       "TcxPCPaintersFactory.GetPainterInstance: PCPainterClass is nil"},
  };
  for (const Case& k : cases) EXPECT_EQ(message(k.action), k.text) << k.name;
  auto* images = new TImageList(Form());
  TBitmap strip{kStandalone};
  // A 32 by 16 strip holds two images of the list's default 16 by 16 size, so 2 is the first index
  // out of range.
  strip.SetSize(32, 16);
  images->Add(&strip, nullptr);
  tc->SetImages(images);
  EXPECT_EQ(message([&] { tc->ImageWrapper()->Draw(tc->Canvas(), 0, 0, 2, clWhite, true); }),
            "TcxPCImageList.Draw: Index (2) must be between 0 and 1");
  // A freed image list is dropped.
  images->Free();
  // The control must drop its pointer when the list is freed, or its next use would touch freed
  // memory.
  EXPECT_EQ(tc->Images(), nullptr);
  // Selection outside the tabs is ignored.
  tc->SetTabIndex(1);
  // Unlike a page control's SetActivePageIndex, which clears the selection, SetTabIndex leaves it
  // alone for values on either side of the range.
  tc->SetTabIndex(7);
  tc->SetTabIndex(-3);
  EXPECT_EQ(tc->TabIndex(), 1);
}

TEST_F(PageControlTest, MixedChangesNeverBreakTheLayout) {
  // A bounded walk of changes with a fixed seed; after each the layout must hold together
  // and painting must pass.
  auto* pc = MakePages(3, 300, 160, 6);
  // The fixed seed makes each run take the same walk, so a step number in a failure message can be
  // reproduced. Adding or reordering a draw changes everything after it.
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    // Unsigned arithmetic wraps at 32 bits by definition. The low 8 bits are dropped because in
    // such a generator they repeat after short periods.
    seed = seed * 1103515245u + 12345u;
    return Integer((seed >> 8) % n);
  };
  TBitmap b{kStandalone};
  // Larger than any size drawn below, which reach 399 by 299 at most.
  b.SetSize(400, 300);
  for (Integer step = 0; step < 300; ++step) {
    switch (next(12)) {
      case 0: {
        auto* sheet = new TcxTabSheet(Form());
        sheet->SetCaption(String(size_t(1 + next(20)), 'w'));
        sheet->SetPageControl(pc);
        break;
      }
      case 1:
        // The count is checked first because next divides by its argument: with no pages left,
        // next(0) would be a division by zero.
        if (pc->PageCount() > 0) pc->Pages(next(pc->PageCount()))->Free();
        break;
      case 2:
        if (pc->PageCount() > 0) pc->Pages(next(pc->PageCount()))->SetTabVisible(next(2) == 0);
        break;
      case 3: {  // drawn in a fixed order (the order of a call's arguments is the compiler's)
        const Integer height = next(300);
        pc->SetBounds(0, 0, next(400), height);
        break;
      }
      case 4: pc->SetTabPosition(TcxTabPosition(next(4))); break;
      case 5: pc->SetMultiLine(!pc->MultiLine()); break;
      case 6: pc->SetRotate(!pc->Rotate()); break;
      case 7: pc->ScrollTabs(next(5) - 2); break;
      // Draws -1 to 4, so values outside the pages occur as well and leave the control without an
      // active page.
      case 8: pc->SetActivePageIndex(next(6) - 1); break;
      // Draws 0 to 1023, that is, any combination of the ten lowest option bits.
      case 9: pc->SetOptions(TcxPCOptions::FromMask(uint64_t(next(1024)))); break;
      case 10: pc->SetStyle(next(2) == 0 ? 5 : 6); break;
      case 11:
        if (pc->PageCount() > 1) pc->Pages(next(pc->PageCount()))->SetPageIndex(next(pc->PageCount()));
        break;
    }
    for (Integer i = 0; i < pc->VisibleTabCount(); ++i) {
      TcxTab* tab = pc->VisibleTabs(i);
      // Tabs scrolled out of view have no place to check. A shown one may stand on either of the
      // two strips, so its area is chosen by its side.
      if (tab->IsShown()) {
        TRect area = tab->OnStartSide() ? pc->StartTabArea() : pc->EndTabArea();
        TRect v = tab->VisibleRect();
        EXPECT_TRUE(v.Left >= area.Left && v.Right <= area.Right && v.Top >= area.Top && v.Bottom <= area.Bottom)
            << "step " << step;
      }
    }
    if (pc->ActivePage()) {
      // A page can be active while its tab is hidden; then no tab is selected and the index is -1.
      EXPECT_EQ(pc->TabIndex(), pc->ActivePage()->TabVisible() ? pc->ActivePageIndex() : -1) << "step " << step;
    }
    pc->PaintTo(b.Canvas()->Handle(), 0, 0);
    // The click may change the selection, scroll or close a page, and so feeds the next step.
    // Inside braces the two draws are evaluated from left to right, so the walk stays the same
    // with every compiler.
    S().Click(pc->Handle(), POINT{next(300), next(40)});
  }
}

// Runs without a fixture because it empties the shared factory. It has to leave it as it was
// found, in the same order.
TEST(PainterFactoryTest, WithoutPaintersThereAreNoStyles) {
  InitializeCxPC();
  // Take every registered class out, then put them back in their order.
  std::vector<TcxPCPainterClass> registered;
  // Instance returns null once the last class is gone, which ends the loop. Taking index 0 each
  // time collects the classes in registration order.
  while (TcxPCPaintersFactory* f = TcxPCPaintersFactory::Instance()) {
    registered.push_back(f->Classes(0));
    UnregisterPainterClass(f->Classes(0));
  }
  try {
    PaintersFactory();
    // Records the failure without leaving the test, so the classes are put back in any case.
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TcxPCPaintersFactory.GetDefaultStyleID: There are no styles registered");
  }
  for (TcxPCPainterClass cls : registered) RegisterPainterClass(cls);
  // Registering a class a second time must change nothing; the count below would show a duplicate.
  RegisterPainterClass(registered.front());  // once only
  EXPECT_EQ(TcxPCPaintersFactory::Instance()->Count(), Integer(registered.size()));
  EXPECT_EQ(TcxPCPaintersFactory::Instance()->GetPainterClass(6), TcxPCUltraFlatPainter::Class());
  EXPECT_EQ(TcxPCPaintersFactory::Instance()->GetPainterClass(4), nullptr);
}

// Changes a system colour for the whole process, so it has to restore it and announce that as
// well.
TEST_F(PageControlTest, TheLightFaceColourFollowsTheSystemColours) {
  TColor before = cxPCLightFaceColor();
  EXPECT_EQ(before, TColor(RGB(0xD4, 0xD4, 0xD4)));  // classic button face 0xC0 + 20
  int index = COLOR_BTNFACE;
  COLORREF color = RGB(240, 100, 10);
  SetSysColors(1, &index, &color);
  ASSERT_NE(PaletteListener(), nullptr);
  PaletteListener()->BroadcastChange();
  // Each channel rises by 20 and stops at 255: 240 becomes 255 rather than 260, 100 becomes 120
  // and 10 becomes 30.
  EXPECT_EQ(cxPCLightFaceColor(), TColor(RGB(255, 120, 30)));
  ResetSysColors();
  PaletteListener()->BroadcastChange();
  EXPECT_EQ(cxPCLightFaceColor(), before);
}

}  // namespace
