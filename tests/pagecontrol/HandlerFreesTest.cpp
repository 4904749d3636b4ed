// Handlers of the tab control, the page control and its sheets that free the control, the
// form, the page (or tab) the change goes to, the page it leaves or another one, raised by a
// click on a tab, Ctrl+Tab, a program's call, the go dialog, the close button, painting, the
// layout and the arrow buttons. Nothing freed is touched afterwards (the sanitizer build sees
// it), what was freed leaves the page and tab lists and its name at once, and what stays is
// consistent.
#include "tests/pagecontrol/PCTestSupport.h"

using namespace korvan;

using namespace pctest;

namespace {

enum TEventKind { eChanging, ePageChanging, eChange, eShow, eHide, eCanClose, eDrawTab, eDrawTabEx, eGetImageIndex };
enum TTrigger { tClick, tCtrlTab, tProgram, tGoDialog, tClose, tPaint, tLayout, tArrow, tShowForm };
enum TVictim { vControl, vForm, vNew, vOld, vOther };

const char* EventName(TEventKind e) {
  const char* names[] = {"OnChanging", "OnPageChanging", "OnChange",  "OnShow",         "OnHide",
                         "OnCanClose", "OnDrawTab",      "OnDrawTabEx", "OnGetImageIndex"};
  return names[e];
}
const char* TriggerName(TTrigger t) {
  const char* names[] = {"click",  "ctrl+tab", "program", "go dialog", "close button",
                         "paint", "layout",   "arrow",   "the form shown"};
  return names[t];
}
const char* VictimName(TVictim v) {
  const char* names[] = {"the control", "the form", "the new page", "the old page", "another page"};
  return names[v];
}

class PageControlHandlerFreesTest : public PCFixture {
 protected:
  // Four pages (or tabs) "40" wide; page 0 active. Tabs do not all fit: the close, arrow and
  // go-dialog buttons show. Painting and layout cases take a real painter, whose layout asks
  // for the image indexes.
  struct TScene {
    TWeakRef<TForm> form;
    TWeakRef<TcxCustomTabControl> control;
    TcxPageControl* pc = nullptr;
    std::vector<TWeakRef<TcxTabSheet>> pages;
    std::vector<TWeakRef<TcxTab>> tabs;
  };

  void Build(TScene& s, bool pages, TcxPCStyleID style, bool show) {
    auto* form = new TForm(Application);
    form->SetBounds(10, 10, 400, 300);
    s.form = form;
    TcxCustomTabControl* c = pages ? static_cast<TcxCustomTabControl*>(new TcxPageControl(form))
                                   : static_cast<TcxCustomTabControl*>(new TcxTabControl(form));
    c->SetName("Control");
    c->SetStyle(style);
    c->SetBounds(0, 0, style == kTestStyle ? 150 : 90, 120);
    c->SetParent(form);
    c->SetOptions(c->Options() + pcoCloseButton + pcoGoDialog);
    c->SetOwnerDraw(true);
    auto* images = new TImageList(form, 8, 8);
    TBitmap strip{kStandalone};
    strip.SetSize(8, 8);
    images->Add(&strip, nullptr);
    c->SetImages(images);
    s.control = c;
    s.pc = dynamic_cast<TcxPageControl*>(c);
    for (Integer i = 0; i < 4; ++i) {
      if (s.pc) {
        auto* sheet = new TcxTabSheet(form);
        sheet->SetName("Sheet" + IntToStr(i));
        sheet->SetCaption("40");
        sheet->SetPageControl(s.pc);
        s.pages.emplace_back(sheet);
      } else {
        c->Tabs()->Add("40");
      }
      s.tabs.emplace_back(c->Tabs()->Tabs(i));
    }
    c->SetTabIndex(0);
    if (show) form->Show();
    Pump();
  }

  static Integer IndexOfTab(TcxCustomTabControl* c, TcxTab* tab) {
    for (Integer i = 0; i < c->Tabs()->Count(); ++i)
      if (c->Tabs()->Tabs(i) == tab) return i;
    return -1;
  }

  // Frees the victim; a page or tab leaves the lists at once and its name is free.
  void FreeVictim(TScene& s, TVictim v, Integer newIndex) {
    TcxCustomTabControl* c = s.control.Get();
    switch (v) {
      case vControl:
        c->Free();
        if (TForm* form = s.form.Get()) {
          EXPECT_EQ(form->FindComponent("Control"), nullptr);
        }
        return;
      case vForm:
        s.form->Free();
        return;
      default: break;
    }
    Integer index = v == vNew ? newIndex : v == vOld ? 0 : 3;
    if (s.pc) {
      TcxTabSheet* page = s.pages[size_t(index)].Get();
      if (!page) return;
      Integer before = s.pc->PageCount();
      page->Free();
      EXPECT_EQ(s.pc->PageCount(), before - 1);
      EXPECT_EQ(s.pc->Tabs()->Count(), before - 1);
      for (Integer i = 0; i < s.pc->PageCount(); ++i) EXPECT_NE(s.pc->Pages(i), page);
      EXPECT_EQ(s.form->FindComponent("Sheet" + IntToStr(index)), nullptr);
    } else if (TcxTab* tab = s.tabs[size_t(index)].Get()) {
      c->Tabs()->Delete(IndexOfTab(c, tab));
    }
  }

  void Install(TScene& s, TEventKind e, std::function<void()> act) {
    TcxCustomTabControl* c = s.control.Get();
    auto once = std::make_shared<bool>(false);
    auto fire = [act, once] {
      if (*once) return;
      *once = true;
      act();
    };
    switch (e) {
      case eChanging: c->OnChanging = [fire](TObject*, bool&) { fire(); }; break;
      case ePageChanging: s.pc->OnPageChanging = [fire](TObject*, TcxTabSheet*, bool&) { fire(); }; break;
      case eChange: c->OnChange = [fire](TObject*) { fire(); }; break;
      case eShow:
        for (auto& p : s.pages) p->OnShow = [fire](TObject*) { fire(); };
        break;
      case eHide:
        for (auto& p : s.pages) p->OnHide = [fire](TObject*) { fire(); };
        break;
      case eCanClose: c->OnCanClose = [fire](TObject*, bool&) { fire(); }; break;
      case eDrawTab: c->OnDrawTab = [fire](TcxCustomTabControl*, TcxTab*, bool&) { fire(); }; break;
      case eDrawTabEx: c->OnDrawTabEx = [fire](TcxCustomTabControl*, TcxTab*, TFont*) { fire(); }; break;
      case eGetImageIndex: c->OnGetImageIndex = [fire](TObject*, Integer, Integer&) { fire(); }; break;
    }
  }

  void Trigger(TScene& s, TTrigger t) {
    TcxCustomTabControl* c = s.control.Get();
    switch (t) {
      case tClick: S().Click(c->Handle(), TabPoint(c, 2)); break;
      case tCtrlTab:
        c->SetFocus();
        Pump();
        S().PressKey(VK_TAB, false, true);
        break;
      case tProgram:
        if (s.pc)
          s.pc->SetActivePage(s.pages[2].Get());
        else
          c->SetTabIndex(2);
        break;
      case tGoDialog:
        ChooseInGoDialog(c, 3);  // the third item
        break;
      case tClose: S().Click(c->Handle(), ButtonPoint(c, nbClose)); break;
      case tPaint:
        c->Invalidate();
        break;
      case tLayout: c->SetBounds(0, 0, c->Width() - 10, 120); break;
      case tArrow: S().Click(c->Handle(), ButtonPoint(c, nbBottomRight)); break;
      case tShowForm: s.form->Show(); break;
    }
    Pump();
  }

  void RunCase(bool pages, TEventKind e, TTrigger t, TVictim v) {
    SCOPED_TRACE(std::string(pages ? "page control, " : "tab control, ") + EventName(e) + " frees " +
                 VictimName(v) + " on " + TriggerName(t));
    const bool painting = t == tPaint || t == tLayout || t == tArrow;
    TScene s;
    // The form of the first show is shown by the case.
    Build(s, pages, painting ? 6 : kTestStyle, t != tShowForm);
    ASSERT_TRUE(t == tShowForm || s.control->NavigatorButtons().Contains(nbGoDialog));
    // Where the change goes.
    const Integer newIndex = t == tCtrlTab || t == tClose ? 1 : 2;
    TWeakRef<TcxTabSheet> newPage = pages ? s.pages[size_t(newIndex)] : TWeakRef<TcxTabSheet>();
    TWeakRef<TcxTab> newTab = s.tabs[size_t(newIndex)];
    bool fired = false;
    Install(s, e, [&] {
      fired = true;
      FreeVictim(s, v, newIndex);
    });
    Trigger(s, t);
    EXPECT_TRUE(fired);
    EXPECT_EQ(HeldObjectCount(), 0u);
    if (v == vForm) {
      EXPECT_FALSE(s.form);
      EXPECT_FALSE(s.control);
      return;
    }
    if (v == vControl) {
      EXPECT_FALSE(s.control);
      for (auto& p : s.pages) EXPECT_FALSE(p);
      for (Integer i = 0; i < 4; ++i) EXPECT_EQ(s.form->FindComponent("Sheet" + IntToStr(i)), nullptr);
    } else {
      TcxCustomTabControl* c = s.control.Get();
      ASSERT_NE(c, nullptr);
      // The close button closes the page (or tab) it was pressed for, unless that went first.
      const bool closed = t == tClose && v != vOld;
      EXPECT_EQ(c->Tabs()->Count(), closed ? 2 : 3);
      ExpectTabsConsistent(c);
      Integer victim = v == vNew ? newIndex : v == vOld ? 0 : 3;
      if (pages) {
        EXPECT_FALSE(s.pages[size_t(victim)]);
        EXPECT_EQ(s.form->FindComponent("Sheet" + IntToStr(victim)), nullptr);
      }
      EXPECT_FALSE(s.tabs[size_t(victim)]);
      // A change whose page (or tab) the query before it freed does not happen: the control
      // stays where it was, not on the tab that took the freed one's place.
      if (!newTab && (e == eChanging || e == ePageChanging) && t != tClose) {
        EXPECT_EQ(c->TabIndex(), IndexOfTab(c, s.tabs[0].Get()));
        if (pages) {
          EXPECT_EQ(s.pc->ActivePage(), s.pages[0].Get());
        }
      }
      // The change went where it was meant to, unless its page went.
      if (!painting && t != tShowForm && newTab && (pages || t != tClose)) {
        EXPECT_EQ(c->TabIndex(), IndexOfTab(c, newTab.Get()));
        if (pages) {
          EXPECT_EQ(s.pc->ActivePage(), newPage.Get());
        }
      }
      c->Repaint();
    }
    s.form->Free();
  }
};

// The cases of the issue first: OnChange freeing the control, OnPageChanging freeing the new
// page.
TEST_F(PageControlHandlerFreesTest, TheCasesReported) {
  RunCase(true, eChange, tClick, vControl);
  RunCase(true, ePageChanging, tClick, vNew);
  RunCase(true, eChange, tProgram, vControl);
  RunCase(true, ePageChanging, tProgram, vNew);
}

// The selection events of both controls, by every road a change takes, freeing every kind of
// victim.
TEST_F(PageControlHandlerFreesTest, SelectionEventsFreeingAnything) {
  const TVictim victims[] = {vControl, vForm, vNew, vOld, vOther};
  const TTrigger triggers[] = {tClick, tCtrlTab, tProgram, tGoDialog, tClose};
  for (bool pages : {true, false}) {
    std::vector<TEventKind> events{eChanging, eChange};
    if (pages) events.insert(events.end(), {ePageChanging, eShow, eHide});
    for (TEventKind e : events)
      for (TTrigger t : triggers) {
        // A tab control's close deletes its tab: no change event is raised. The page control
        // asks OnChanging only for a tab chosen, and closing the active page hides none.
        if (!pages && t == tClose) continue;
        if (pages && e == eChanging && (t == tProgram || t == tClose)) continue;
        if (e == eHide && t == tClose) continue;
        for (TVictim v : victims) RunCase(pages, e, t, v);
      }
  }
}

// The close button's question, and the events painting, the layout and the arrow buttons
// raise.
TEST_F(PageControlHandlerFreesTest, CloseQuestionAndPaintingEventsFreeingAnything) {
  const TVictim victims[] = {vControl, vForm, vNew, vOld, vOther};
  struct TRoad {
    TEventKind event;
    TTrigger trigger;
  } roads[] = {{eCanClose, tClose},      {eDrawTab, tPaint},        {eDrawTabEx, tPaint},
               {eGetImageIndex, tPaint}, {eGetImageIndex, tLayout}, {eGetImageIndex, tArrow}};
  for (bool pages : {true, false})
    for (const TRoad& r : roads)
      for (TVictim v : victims) RunCase(pages, r.event, r.trigger, v);
}

// The active page shown with its form the first time: its OnShow runs while the form shows its
// controls and the page control its pages one after the other.
TEST_F(PageControlHandlerFreesTest, OnShowWhileTheFormShows) {
  for (TVictim v : {vControl, vForm, vOld, vOther}) RunCase(true, eShow, tShowForm, v);
}

}  // namespace
