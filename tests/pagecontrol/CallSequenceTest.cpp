// Random call sequences on a page control and a tab control: what a program does (pages added,
// freed, renamed, hidden, disabled, moved and activated, a name freed and taken again at once,
// tabs added and deleted, styles, sizes and options changed, a control or the form freed) and
// what a user does (clicks on tabs and on the close, arrow and go-dialog buttons, Ctrl+Tab and
// the arrow keys), with handlers on every event of both controls and of the pages that take the
// program's steps at random while the controls select, close, lay out and paint. After every
// step, against a small reference: what was freed is gone and its name free, the pages and tabs
// are the reference's in its order with its captions and visibility, and each control is
// consistent and laid out within its tab areas.
#include <random>

#include "tests/pagecontrol/PCTestSupport.h"
#include "tests/support/RandomRun.h"
#include "tests/support/SequenceSeeds.h"

using namespace korvan;

using namespace pctest;

namespace {

class PageControlCallSequenceTest : public PCFixture {};

// The reference: the pages of the page control and the tabs of the tab control, in order.
struct TPageModel {
  String Name;
  String Caption;
  bool TabVisible = true;
  TWeakRef<TcxTabSheet> Page;
};
struct TTabModel {
  String Caption;
  bool Visible = true;
  TWeakRef<TcxTab> Tab;
};

// The steps; handlers take the kinds below kHandlerKinds.
enum TStep {
  kFreePage,
  kFreeActivePage,
  kCaption,
  kTabVisible,
  kEnabled,
  kMovePage,
  kStyle,
  kSize,
  kOption,
  kAddPage,
  kActivate,
  kNameTakenAgain,
  kTabs,
  kFreeControl,
  kFreeForm,
  kHandlerKinds,
  kClickTab = kHandlerKinds,
  kKey,
  kCloseButton,
  kArrowButton,
  kGoDialog,
  kStepKinds
};

const TcxPCStyleID kStyles[] = {1, 2, 3, 5, 6, 7, 8, 9, 10};

TEST_F(PageControlCallSequenceTest, RandomFreesAndChangesWithHandlersThatDoTheSame) {
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 30, 80);
  std::vector<unsigned> seedList;
  for (unsigned seed = seeds.First; seed < seeds.First + unsigned(seeds.Count); ++seed) seedList.push_back(seed);
  // Seeds of longer runs that found faults, kept with the defaults: a page's OnShow freed a
  // control while the form showed its controls one after the other (1359); a handler of the
  // main tab's painting changed the rows the painter went on with (1970).
  if (std::getenv("KORVAN_SEQUENCE_SEED") == nullptr) seedList.insert(seedList.end(), {1359, 1970});
  for (unsigned seed : seedList) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto runSeed = [&] {
      TWeakRef<TForm> form;
      TWeakRef<TcxPageControl> pc;
      TWeakRef<TcxTabControl> tc;
      TImageList* images = nullptr;
      std::vector<TPageModel> pages;
      std::vector<TTabModel> tabs;
      std::vector<TWeakRef<TObject>> freed;
      std::vector<String> freedNames;
      int counter = 0;
      int step = 0;
      std::function<void(int)> take;
      testing_support::TRandomRun run(seed, kHandlerKinds, [&](int kind) { take(kind); });
      // The controls that stand (a freed form's controls are kept whole for the code under way
      // and are no one's business).
      auto standing = [](TcxCustomTabControl* c) { return c && !c->IsFreed() ? c : nullptr; };
      auto pageControl = [&] { return static_cast<TcxPageControl*>(standing(pc.Get())); };
      auto tabControl = [&] { return static_cast<TcxTabControl*>(standing(tc.Get())); };
      auto control = [&]() -> TcxCustomTabControl* {
        if (pageControl() && (!tabControl() || run.Pick(2) == 0)) return pageControl();
        return tabControl();
      };
      auto pageIndex = [&](TcxTabSheet* page) -> Integer {
        for (size_t i = 0; i < pages.size(); ++i)
          if (pages[i].Page.Get() == page) return Integer(i);
        return -1;
      };
      // A page freed: gone from the page control's lists and from the form's names at once.
      auto freePage = [&](Integer i) {
        TcxTabSheet* page = pages[size_t(i)].Page.Get();
        const String name = pages[size_t(i)].Name;
        pages.erase(pages.begin() + i);
        freed.emplace_back(page);
        freedNames.push_back(name);
        page->Free();
        if (TcxPageControl* c = pageControl()) {
          for (Integer k = 0; k < c->PageCount(); ++k) EXPECT_NE(c->Pages(k), page) << "step " << step;
        }
        if (TForm* f = form.Get()) {
          EXPECT_EQ(f->FindComponent(name), nullptr) << "step " << step;
        }
      };
      auto installPageHandlers = [&](TcxTabSheet* page) {
        page->OnShow = [&](TObject*) { run.Handler(); };
        page->OnHide = [&](TObject*) { run.Handler(); };
      };
      auto addPage = [&](const String& name) {
        auto* page = new TcxTabSheet(form.Get());
        page->SetName(name);
        const String caption = "C" + IntToStr(++counter);
        page->SetCaption(caption);
        installPageHandlers(page);
        pages.push_back({name, caption, true, TWeakRef<TcxTabSheet>(page)});
        page->SetPageControl(pageControl());
      };
      auto installHandlers = [&](TcxCustomTabControl* c) {
        c->OnChanging = [&](TObject*, bool&) { run.Handler(); };
        c->OnChange = [&](TObject*) { run.Handler(); };
        c->OnCanClose = [&](TObject*, bool&) { run.Handler(); };
        c->OnDrawTab = [&](TcxCustomTabControl*, TcxTab*, bool&) { run.Handler(); };
        c->OnDrawTabEx = [&](TcxCustomTabControl*, TcxTab*, TFont*) { run.Handler(); };
        c->OnGetImageIndex = [&](TObject*, Integer, Integer& index) {
          index = run.Pick(3) - 1;
          run.Handler();
        };
        if (auto* p = dynamic_cast<TcxPageControl*>(c))
          p->OnPageChanging = [&](TObject*, TcxTabSheet*, bool& allow) {
            allow = run.Pick(6) != 0;
            run.Handler();
          };
      };
      auto setUp = [&](TcxCustomTabControl* c, Integer top) {
        c->SetName("Control" + IntToStr(++counter));
        c->SetStyle(kStyles[run.Pick(int(std::size(kStyles)))]);
        c->SetBounds(0, top, 300, 150);
        c->SetParent(form.Get());
        c->SetImages(images);
        c->SetOwnerDraw(true);
        c->SetOptions(c->Options() + pcoCloseButton + pcoGoDialog);
      };
      // The scene: a form with both controls; handlers come last, so that they take no step
      // while the scene is made.
      auto makePageControl = [&] {
        auto* c = new TcxPageControl(form.Get());
        pc = c;
        setUp(c, 0);
        pages.clear();
        for (int i = 0; i < 4; ++i) addPage("P" + IntToStr(++counter));
        installHandlers(c);
      };
      auto makeTabControl = [&] {
        auto* c = new TcxTabControl(form.Get());
        tc = c;
        setUp(c, 160);
        tabs.clear();
        for (int i = 0; i < 4; ++i) {
          tabs.push_back({"T" + IntToStr(++counter), true, TWeakRef<TcxTab>()});
          c->Tabs()->Add(tabs.back().Caption);
          tabs.back().Tab = c->Tabs()->Tabs(i);
        }
        installHandlers(c);
      };
      auto makeForm = [&] {
        auto* f = new TForm(Application);
        f->SetBounds(10, 10, 500, 360);
        form = f;
        images = new TImageList(f, 8, 8);
        TBitmap strip{kStandalone};
        strip.SetSize(16, 8);
        images->Add(&strip, nullptr);
        makePageControl();
        makeTabControl();
        f->Show();
      };
      // The pages of a control that goes go with it (a page it was still taking in when a
      // handler freed it stays, without a control).
      auto pagesGo = [&](TControl* c) {
        for (const TPageModel& p : pages)
          if (!c || p.Page->Parent() == c) {
            freed.emplace_back(p.Page.Get());
            freedNames.push_back(p.Name);
          }
        pages.clear();
      };
      take = [&](int kind) {
        TcxPageControl* p = pageControl();
        TcxTabControl* t = tabControl();
        const Integer n = Integer(pages.size());
        switch (kind) {
          case kFreePage:
            if (p && n > 0) freePage(run.Pick(n));
            break;
          case kFreeActivePage:
            if (p && p->ActivePage()) {
              const Integer i = pageIndex(p->ActivePage());
              EXPECT_GE(i, 0) << "step " << step;
              if (i >= 0) freePage(i);
            }
            break;
          case kCaption:
            // (Handlers may change the reference while the page changes: what is passed is a copy.)
            if (p && n > 0) {
              TPageModel& m = pages[size_t(run.Pick(n))];
              const String caption = "C" + IntToStr(++counter);
              m.Caption = caption;
              m.Page->SetCaption(caption);
            }
            break;
          case kTabVisible:
            if (p && n > 0) {
              TPageModel& m = pages[size_t(run.Pick(n))];
              m.TabVisible = !m.TabVisible;
              m.Page->SetTabVisible(m.TabVisible);
            }
            break;
          case kEnabled:
            if (p && n > 0) {
              TcxTabSheet* page = pages[size_t(run.Pick(n))].Page.Get();
              page->SetEnabled(!page->Enabled());
            }
            break;
          case kMovePage:
            if (p && n > 1) {
              const Integer from = run.Pick(n), to = run.Pick(n);
              TPageModel m = pages[size_t(from)];
              pages.erase(pages.begin() + from);
              pages.insert(pages.begin() + to, m);
              m.Page->SetPageIndex(to);
            }
            break;
          case kStyle:
            if (TcxCustomTabControl* c = control()) c->SetStyle(kStyles[run.Pick(int(std::size(kStyles)))]);
            break;
          case kSize:
            if (TcxCustomTabControl* c = control()) {
              const Integer width = 40 + run.Pick(400);
              c->SetBounds(c->Left(), c->Top(), width, 40 + run.Pick(150));
            }
            break;
          case kOption:
            if (TcxCustomTabControl* c = control()) switch (run.Pick(6)) {
                case 0: c->SetMultiLine(!c->MultiLine()); break;
                case 1: c->SetTabPosition(TcxTabPosition(run.Pick(4))); break;
                case 2:
                  if (c->Rotate() || c->Painter()->PainterClass()->AllowRotate()) c->SetRotate(!c->Rotate());
                  break;
                case 3: c->SetOptions(c->Options().Contains(pcoSort) ? c->Options() - pcoSort + pcoNoArrows
                                                                     : c->Options() + pcoSort - pcoNoArrows);
                  break;
                case 4: c->SetTabWidth(run.Pick(2) * (20 + run.Pick(60))); break;
                case 5: c->SetNavigatorPosition(TcxPCNavigatorPosition(run.Pick(4))); break;
              }
            break;
          case kAddPage:
            if (p && form && n < 8) addPage("P" + IntToStr(++counter));
            break;
          case kActivate:
            if (p && run.Pick(2) == 0)
              p->SetActivePageIndex(run.Pick(n + 2) - 1);
            else if (t)
              t->SetTabIndex(run.Pick(t->Tabs()->Count() + 1) - 1);
            break;
          case kNameTakenAgain:
            // A page freed and one of its name made at once: the name is free.
            if (p && n > 0) {
              const Integer i = run.Pick(n);
              const String name = pages[size_t(i)].Name;
              freePage(i);
              freedNames.erase(std::find(freedNames.begin(), freedNames.end(), name));
              if (pageControl() && form) addPage(name);
            }
            break;
          case kTabs:
            if (t) {
              const Integer count = Integer(tabs.size());
              const int what = count == 0 ? 0 : run.Pick(4);
              if (what == 0 && count < 8) {
                // The new tab is known by its caption until the insertion is over (its handlers
                // may insert and delete tabs meanwhile); till then the handlers leave it alone.
                const Integer at = run.Pick(count + 1);
                const String caption = "T" + IntToStr(++counter);
                tabs.insert(tabs.begin() + at, {caption, true, TWeakRef<TcxTab>()});
                t->Tabs()->Insert(at, caption);
                if (!tabControl()) break;
                for (size_t i = 0; i < tabs.size(); ++i)
                  if (tabs[i].Caption == caption) tabs[i].Tab = t->Tabs()->Tabs(Integer(i));
              } else if (what == 1) {
                const Integer at = run.Pick(count);
                tabs.erase(tabs.begin() + at);
                t->Tabs()->Delete(at);
              } else if (TTabModel& m = tabs[size_t(run.Pick(count))]; m.Tab && what == 2) {
                const String caption = "T" + IntToStr(++counter);
                m.Caption = caption;
                m.Tab->SetCaption(caption);
              } else if (m.Tab) {
                m.Visible = !m.Visible;
                m.Tab->SetVisible(m.Visible);
              }
            }
            break;
          case kFreeControl:
            if (p && (!t || run.Pick(2) == 0)) {
              pagesGo(p);
              freed.emplace_back(p);
              p->Free();
              EXPECT_FALSE(pc) << "step " << step;
            } else if (t) {
              tabs.clear();
              freed.emplace_back(t);
              t->Free();
              EXPECT_FALSE(tc) << "step " << step;
            }
            break;
          case kFreeForm:
            if (form && run.Pick(3) == 0) {
              pagesGo(nullptr);
              tabs.clear();
              freed.emplace_back(form.Get());
              form->Free();
              EXPECT_FALSE(pageControl()) << "step " << step;
              EXPECT_FALSE(tabControl()) << "step " << step;
            }
            break;
          // The user's steps.
          case kClickTab:
            if (TcxCustomTabControl* c = control()) {
              std::vector<Integer> shown;
              for (Integer i = 0; i < c->VisibleTabCount(); ++i)
                if (c->VisibleTabs(i)->IsShown()) shown.push_back(i);
              if (!shown.empty() && c->HandleAllocated())
                S().Click(c->Handle(), TabPoint(c, shown[size_t(run.Pick(Integer(shown.size())))]));
            }
            break;
          case kKey:
            if (TcxCustomTabControl* c = control(); c && c->CanFocus()) {
              c->SetFocus();
              Pump();
              const int keys[] = {VK_TAB, VK_TAB, VK_RIGHT, VK_LEFT, VK_HOME, VK_END};
              const int which = run.Pick(6);
              S().PressKey(keys[which], which == 1, which < 2);
            }
            break;
          case kCloseButton:
          case kArrowButton: {
            TcxCustomTabControl* c = control();
            const TcxPCNavigatorButton b =
                kind == kCloseButton ? nbClose : run.Pick(2) == 0 ? nbTopLeft : nbBottomRight;
            if (!c || !c->NavigatorButtons().Contains(b) || c->HideTabs()) break;
            S().Click(c->Handle(), ButtonPoint(c, b));
            // The close button freed the active page (deleted the current tab): the only one the
            // reference still holds that is gone.
            if (kind != kCloseButton) break;
            for (size_t i = 0; i < pages.size(); ++i)
              if (!pages[i].Page) {
                freedNames.push_back(pages[i].Name);
                pages.erase(pages.begin() + Integer(i));
                break;
              }
            for (size_t i = 0; i < tabs.size(); ++i)
              if (!tabs[i].Tab) {
                tabs.erase(tabs.begin() + Integer(i));
                break;
              }
            break;
          }
          case kGoDialog:
            if (TcxCustomTabControl* c = control(); c && c->NavigatorButtons().Contains(nbGoDialog) && !c->HideTabs()) {
              bool choice = false;
              for (Integer i = 0; i < c->VisibleTabCount(); ++i) choice = choice || c->VisibleTabs(i)->Enabled();
              if (!choice) break;
              ChooseInGoDialog(c, 1 + run.Pick(3));
            }
            break;
        }
      };
      // After each step, once the program is back in its loop.
      auto check = [&] {
        EXPECT_EQ(HeldObjectCount(), 0u) << "step " << step;
        for (const TWeakRef<TObject>& f : freed) EXPECT_FALSE(f) << "step " << step;
        freed.clear();
        if (TForm* f = form.Get()) {
          for (const String& name : freedNames) EXPECT_EQ(f->FindComponent(name), nullptr) << name << ", step " << step;
        }
        if (TcxPageControl* p = pc.Get()) {
          ExpectTabsConsistent(p);
          ASSERT_EQ(p->PageCount(), Integer(pages.size())) << "step " << step;
          Integer visible = 0;
          for (Integer i = 0; i < p->PageCount(); ++i) {
            const TPageModel& m = pages[size_t(i)];
            EXPECT_EQ(p->Pages(i), m.Page.Get()) << i << ", step " << step;
            EXPECT_EQ(p->Pages(i)->Name(), m.Name) << i << ", step " << step;
            EXPECT_EQ(p->Tabs()->Strings(i), m.Caption) << i << ", step " << step;
            EXPECT_EQ(p->Pages(i)->TabVisible(), m.TabVisible) << i << ", step " << step;
            if (m.TabVisible) ++visible;
          }
          EXPECT_EQ(p->VisibleTabCount(), visible) << "step " << step;
        }
        if (TcxTabControl* t = tc.Get()) {
          ExpectTabsConsistent(t);
          ASSERT_EQ(t->Tabs()->Count(), Integer(tabs.size())) << "step " << step;
          for (Integer i = 0; i < t->Tabs()->Count(); ++i) {
            const TTabModel& m = tabs[size_t(i)];
            EXPECT_EQ(t->Tabs()->Tabs(i), m.Tab.Get()) << i << ", step " << step;
            EXPECT_EQ(t->Tabs()->Strings(i), m.Caption) << i << ", step " << step;
            EXPECT_EQ(t->Tabs()->Tabs(i)->Visible(), m.Visible) << i << ", step " << step;
          }
        }
        // What is shown lies within the tab areas.
        for (TcxCustomTabControl* c : {static_cast<TcxCustomTabControl*>(pc.Get()), static_cast<TcxCustomTabControl*>(tc.Get())}) {
          if (!c) continue;
          for (Integer i = 0; i < c->VisibleTabCount(); ++i) {
            TcxTab* tab = c->VisibleTabs(i);
            if (!tab->IsShown()) continue;
            const TRect area = tab->OnStartSide() ? c->StartTabArea() : c->EndTabArea();
            const TRect v = tab->VisibleRect();
            EXPECT_TRUE(v.Left >= area.Left && v.Right <= area.Right && v.Top >= area.Top && v.Bottom <= area.Bottom)
                << i << ", step " << step;
          }
        }
      };
      makeForm();
      Pump();
      run.Run(
          seeds.Steps, kStepKinds,
          [&] {
            // The handlers take steps while the controls lay out and paint.
            for (int i = 0; i < 2; ++i) {
              if (TcxCustomTabControl* c = i == 0 ? standing(pc.Get()) : standing(tc.Get())) c->LayoutChanged();
              if (TcxCustomTabControl* c = i == 0 ? standing(pc.Get()) : standing(tc.Get())) c->Invalidate();
            }
          },
          [&] {
            Pump();
            check();
            ++step;
            // A scene freed is made anew.
            if (!form) {
              pages.clear();
              tabs.clear();
              freedNames.clear();
              makeForm();
            } else {
              if (!pc) makePageControl();
              if (!tc) makeTabControl();
              // Pages freed are made up for.
              while (pageControl() && form && pages.size() < 2) addPage("P" + IntToStr(++counter));
            }
            Pump();
          });
      if (TForm* f = form.Get()) f->Free();
      Pump();
    };
    EXPECT_NO_THROW(runSeed());
    if (HasFailure()) break;
  }
}

}  // namespace
