// Handlers of dock controls, dock sites and the docking manager that free what the docking
// operation under way still uses: the control that raised the event, its parent dock control,
// another panel, the dock site, the form or the manager, on every road that raises an event
// (closing, activation, auto-hide, docking and floating by code, dragging and resizing with the
// mouse, loading a layout). The operation ends on what is left: nothing freed raises an event
// afterwards (the sanitizer build sees any other use), a freed control is out of the
// controller's lists, the site's hide bars, the dock tree and its form's names as soon as the
// handler returns, and once the program is back in its message loop it is gone and the tree
// left is sound.
#include <functional>
#include <memory>

#include "docking/internal/dxDockZones.h"
#include "rtl/Finally.h"
#include "rtl/IniFiles.h"
#include "tests/docking/DockingTestSupport.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

using namespace docktest;

namespace {

enum What { kSelf, kParent, kSibling, kSite, kForm, kManager };
const char* const kWhatNames[] = {"itself", "its parent dock control", "another panel",
                                  "the dock site", "the form", "the manager"};
const What kWhats[] = {kSelf, kParent, kSibling, kSite, kForm, kManager};

// Screen points of a control's window.
TRect ScreenRectOf(TWinControl* c) {
  RECT r;
  GetWindowRect(c->Handle(), &r);
  return r;
}
POINT ScreenAt(TWinControl* c, TPoint window) {
  TRect r = ScreenRectOf(c);
  return POINT{r.Left + window.X, r.Top + window.Y};
}
POINT ScreenCenter(TWinControl* c) {
  TRect r = ScreenRectOf(c);
  return POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

class DockingHandlerFreesTest : public DockingFixture {
 protected:
  // A road: what is prepared and which handler is armed (it calls Hit), then what the user or
  // the program does.
  struct Road {
    const char* name;
    std::function<void()> arm;
    std::function<void()> run;
    TdxDockingOptions options = dxDockingDefaultOptions;
  };

  // Site(L(L, T(P1, P2)), P3 at the bottom) filling a shown form with a manager; P4 stands
  // apart. Every control and the manager check that nothing freed raises an event.
  void Build(TdxDockingOptions options) {
    site->SetAlign(alClient);
    manager = new TdxDockingManager(form);
    manager->SetName("Manager");
    manager->SetOptions(options);
    DockThreePanelsAndShow();
    formRef = form;
    siteRef = site;
    managerRef = manager;
    for (int i = 0; i < 4; ++i) panels[i] = p[i];
    TdxDockingController* c = DockingController();
    for (Integer i = 0; i < c->DockControlCount(); ++i) Check(c->DockControls(i));
    manager->OnLayoutChanged = [this](TdxCustomDockControl* s) { Raised(s, "the manager's OnLayoutChanged"); };
    manager->OnActiveDockControlChanged = [this](TObject* s) { Raised(s, "OnActiveDockControlChanged"); };
    Application->OnException = [this](TObject*, const Exception& e) { faults.push_back("raised: " + e.Message()); };
  }

  // Each event of the control records a fault when it comes from a freed control (events
  // raised while the control is being freed, as it leaves its layout, are its last ones).
  void Check(TdxCustomDockControl* c) {
    c->OnActivate = [this](TdxCustomDockControl* s, bool) { Raised(s, "OnActivate"); };
    c->OnClose = [this](TdxCustomDockControl* s) { Raised(s, "OnClose"); };
    c->OnCloseQuery = [this](TdxCustomDockControl* s, bool&) { Raised(s, "OnCloseQuery"); };
    c->OnDock = [this](TdxCustomDockControl* s, TdxCustomDockControl*, TdxDockingType, Integer) { Raised(s, "OnDock"); };
    c->OnUnDock = [this](TdxCustomDockControl* s, TdxCustomDockControl*) { Raised(s, "OnUnDock"); };
    c->OnLayoutChanged = [this](TdxCustomDockControl* s) { Raised(s, "OnLayoutChanged"); };
    c->OnStartDocking = [this](TdxCustomDockControl* s, Integer, Integer) { Raised(s, "OnStartDocking"); };
    c->OnEndDocking = [this](TdxCustomDockControl* s, TdxZone*, Integer, Integer) { Raised(s, "OnEndDocking"); };
    c->OnMakeFloating = [this](TdxCustomDockControl* s, Integer, Integer) { Raised(s, "OnMakeFloating"); };
    c->OnAutoHideChanged = [this](TdxCustomDockControl* s) { Raised(s, "OnAutoHideChanged"); };
    c->OnAutoHideChanging = [this](TdxCustomDockControl* s) { Raised(s, "OnAutoHideChanging"); };
    c->OnUpdateDockZones = [this](TdxCustomDockControl* s, TdxZoneList&) { Raised(s, "OnUpdateDockZones"); };
    c->OnVisibleChanged = [this](TObject* s) { Raised(s, "OnVisibleChanged"); };
    c->OnParentChanged = [this](TObject* s) { Raised(s, "OnParentChanged"); };
  }
  void Raised(TObject* sender, const char* event) {
    if (freeing == 0 && sender->IsFreed())
      faults.push_back(static_cast<TComponent*>(sender)->Name() + " raised " + event + " after it was freed");
  }

  // What a handler frees, seen from the control the event is about.
  TComponent* Target(TdxCustomDockControl* subject) {
    switch (what) {
      case kSelf: return subject;
      case kParent: return subject ? subject->ParentDockControl() : nullptr;
      case kSibling:
        for (const TWeakRef<TdxDockPanel>& r : panels)
          if (r && r.Get() != subject && !r->IsFreed()) return r.Get();
        return nullptr;
      case kSite: return siteRef.Get();
      case kForm: return formRef.Get();
      case kManager: return managerRef.Get();
    }
    return nullptr;
  }
  // An armed handler: frees the target the first time (a control that refuses to go, a layout
  // site that still holds controls or a float site with its control, raises; the handler lets
  // it be).
  void Hit(TObject* sender, TdxCustomDockControl* subject) {
    Raised(sender, "the armed event");
    if (hit++ > 0) return;
    TComponent* t = Target(subject);
    if (!t || t->IsFreed()) return;
    freed = t;
    freedDock = dynamic_cast<TdxCustomDockControl*>(t);
    freedName = t->Name();
    freedRef = t;
    ++freeing;
    Finally done{[&] { --freeing; }};
    try {
      if (t == form)
        FreeForm(form);
      else
        t->Free();
    } catch (const Exception&) {
      refused = true;
    }
    if (!refused) CheckGone("as the handler frees it");
  }

  // A freed control is gone for everyone at once: checked as the handler frees it and again
  // when the operation ends, if it is still held then (once ended, its address means nothing).
  void CheckGone(const char* when) {
    SCOPED_TRACE(when);
    if (freedDock) {
      TdxDockingController* c = DockingController();
      EXPECT_EQ(c->DockControlIndex(freedDock), -1) << "still registered with the controller";
      EXPECT_NE(c->ActiveDockControl(), freedDock) << "still the active dock control";
      EXPECT_NE(c->DockingControl(), freedDock) << "still dragged";
      EXPECT_NE(c->ResizingControl(), freedDock) << "still resized";
      if (TdxDockSite* s = siteRef.Get()) {
        for (Integer i = 0; i < 4; ++i) {
          EXPECT_FALSE(s->HideBars(i)->Contains(freedDock)) << "still on a hide bar";
        }
        EXPECT_NE(s->ShownControl(), freedDock);
        EXPECT_FALSE(InTree(s, freedDock)) << "still in the dock tree";
      }
    }
    // (A layout loaded afterwards makes a control of the name anew.)
    if (TForm* f = formRef.Get()) {
      EXPECT_NE(f->FindComponent(freedName), freed) << "its name is still taken";
    }
  }

  bool InTree(TdxCustomDockControl* root, TdxCustomDockControl* c) {
    for (Integer i = 0; i < root->ChildCount(); ++i)
      if (root->Children(i) == c || InTree(root->Children(i), c)) return true;
    return false;
  }

  // The road's operation ends on what is left; a freed control is gone for everyone at once,
  // and after the message loop for good.
  void RunAndCheck(const Road& road) {
    road.arm();
    EXPECT_NO_THROW(road.run());
    EXPECT_GE(hit, 1) << "the armed handler ran";
    EXPECT_EQ(faults, std::vector<String>{});
    if (freed && !refused && HeldObjectCount() > 0) CheckGone("when the operation ends");
    Pump();
    if (freed && !refused) {
      EXPECT_FALSE(freedRef) << "freed but still alive in the message loop";
    }
    EXPECT_EQ(HeldObjectCount(), 0u);
    if (TdxDockSite* s = siteRef.Get()) {
      EXPECT_EQ(CheckInvariants(s), "");
      EXPECT_EQ(CheckHosts(s), "") << Tree(s);
    }
    TdxDockingController* c = DockingController();
    for (Integer i = 0; i < c->DockControlCount(); ++i)
      EXPECT_FALSE(c->DockControls(i)->IsDestroying()) << c->DockControls(i)->Name() << " is registered, yet going";
    EXPECT_EQ(faults, std::vector<String>{});
  }

  // A case afresh: a new form and tree with the default options, no handler run yet.
  void StartCase() {
    TearDown();
    SetUp();
    Build(dxDockingDefaultOptions);
    hit = 0;
  }

  void RunRoads(const std::vector<Road>& roads) {
    for (const Road& road : roads)
      for (What w : kWhats) {
        SCOPED_TRACE(String(road.name) + ", the handler frees " + kWhatNames[w]);
        TearDown();
        SetUp();
        what = w;
        hit = 0;
        faults.clear();
        Build(road.options);
        RunAndCheck(road);
        Application->OnException = nullptr;
      }
  }
  // The handlers stay quiet while the fixture frees the form.
  void TearDown() override {
    Application->OnException = nullptr;
    hit = 1;
    freeing = 0;
    freed = nullptr;
    freedDock = nullptr;
    freedRef.Reset();
    refused = false;
    faults.clear();
    DockingFixture::TearDown();
  }

  // A control freed by the program: the events it raises as it leaves its layout are its last.
  void FreeByCode(TComponent* c) {
    ++freeing;
    Finally done{[&] { --freeing; }};
    c->Free();
  }

  // A press and release on a point of a control's frame (window coordinates).
  void ClickFrame(TdxCustomDockControl* c, const TRect& part) {
    Advance(1000);
    S().Click(c->Handle(), ClientPoint(c, Center(part)));
  }

  TdxDockingManager* manager = nullptr;
  What what = kSelf;
  TWeakRef<TForm> formRef;
  TWeakRef<TdxDockSite> siteRef;
  TWeakRef<TdxDockingManager> managerRef;
  TWeakRef<TdxDockPanel> panels[4];
  int hit = 0;
  int freeing = 0;
  TComponent* freed = nullptr;
  TdxCustomDockControl* freedDock = nullptr;
  String freedName;
  TWeakRef<TComponent> freedRef;
  bool refused = false;
  std::vector<String> faults;
};

// A panel freed by its own OnCloseQuery or OnClose (or the handler frees its site, the form
// ...): the close ends there, whatever the manager's options say it does next. (DoClose read
// the options of the freed panel and went on to hide, undock or free it.)
TEST_F(DockingHandlerFreesTest, CloseHandlers) {
  std::vector<Road> roads;
  for (TdxDockingOptions o : {dxDockingDefaultOptions, dxDockingDefaultOptions + doUndockOnClose,
                              dxDockingDefaultOptions + doFreeOnClose}) {
    roads.push_back({"OnCloseQuery (the close button)", [this] {
                       p[2]->OnCloseQuery = [this](TdxCustomDockControl* s, bool&) { Hit(s, s); };
                     },
                     [this] { ClickFrame(p[2], p[2]->CaptionCloseButtonRect()); }, o});
    roads.push_back({"OnClose (the close button)", [this] {
                       p[2]->OnClose = [this](TdxCustomDockControl* s) { Hit(s, s); };
                     },
                     [this] { ClickFrame(p[2], p[2]->CaptionCloseButtonRect()); }, o});
    roads.push_back({"OnClose (the tab container's close button)", [this] {
                       for (int i : {0, 1}) p[i]->OnClose = [this](TdxCustomDockControl* s) { Hit(s, s); };
                     },
                     [this] {
                       TdxTabContainerDockSite* tc = p[0]->TabContainer();
                       ClickFrame(tc, tc->CaptionCloseButtonRect());
                     },
                     o});
    roads.push_back({"OnClose (a floating panel's window closed)", [this] {
                       p[3]->MakeFloating(700, 100);
                       Pump();
                       p[3]->OnClose = [this](TdxCustomDockControl* s) { Hit(s, s); };
                     },
                     [this] {
                       PostMessage(p[3]->FloatForm()->Handle(), WM_CLOSE, 0, 0);
                       Pump();
                     },
                     o});
  }
  RunRoads(roads);
}

// Activation (a click into a panel), the panel that loses it and the manager's event; auto-hide
// switched on and off, with the site's show and hide events; a container's active child.
TEST_F(DockingHandlerFreesTest, ActivationAndAutoHideHandlers) {
  auto activate = [this] { p[2]->Activate(); };
  auto autoHide = [this] { p[2]->SetAutoHide(true); };
  RunRoads({
      {"OnActivate of the panel activated", [this] {
         p[0]->Activate();
         p[2]->OnActivate = [this](TdxCustomDockControl* s, bool active) {
           if (active) Hit(s, s);
         };
       },
       activate},
      {"OnActivate of the panel that was active", [this] {
         p[0]->Activate();
         p[0]->OnActivate = [this](TdxCustomDockControl* s, bool active) {
           if (!active) Hit(s, s);
         };
       },
       activate},
      {"the manager's OnActiveDockControlChanged", [this] {
         p[0]->Activate();
         manager->OnActiveDockControlChanged = [this](TObject* s) {
           Hit(s, DockingController()->ActiveDockControl());
         };
       },
       activate},
      {"OnActivate of a tab's panel (a click on the tab)", [this] {
         TdxTabContainerDockSite* tc = p[0]->TabContainer();
         p[2]->Activate();
         for (int i : {0, 1})
           p[i]->OnActivate = [this](TdxCustomDockControl* s, bool active) {
             if (active) Hit(s, s);
           };
         tc->SetActiveChild(tc->Children(0));
       },
       [this] {
         TdxTabContainerDockSite* tc = p[0]->TabContainer();
         ClickFrame(tc, tc->GetTabRect(1));
       }},
      {"OnAutoHideChanging", [this] { p[2]->OnAutoHideChanging = [this](TdxCustomDockControl* s) { Hit(s, s); }; },
       autoHide},
      {"OnGetAutoHidePosition", [this] {
         p[2]->OnGetAutoHidePosition = [this](TdxCustomDockControl* s, TdxAutoHidePosition&) { Hit(s, s); };
       },
       autoHide},
      {"OnAutoHideChanged", [this] { p[2]->OnAutoHideChanged = [this](TdxCustomDockControl* s) { Hit(s, s); }; },
       autoHide},
      {"the site's OnShowControl", [this] {
         site->OnShowControl = [this](TdxDockSite* s, TdxCustomDockControl* c) { Hit(s, c); };
       },
       autoHide},
      {"the site's OnHideControl (auto-hide switched off)", [this] {
         p[2]->SetAutoHide(true);
         Pump();
         site->OnHideControl = [this](TdxDockSite* s, TdxCustomDockControl* c) { Hit(s, c); };
       },
       [this] { p[2]->SetAutoHide(false); }},
      {"OnAutoHideChanged (the hide button)", [this] {
         p[2]->OnAutoHideChanged = [this](TdxCustomDockControl* s) { Hit(s, s); };
       },
       [this] { ClickFrame(p[2], p[2]->CaptionHideButtonRect()); }},
      {"a tab container's OnActiveChildChanged (a click on a tab)", [this] {
         TdxTabContainerDockSite* tc = p[0]->TabContainer();
         tc->OnActiveChildChanged = [this](TdxContainerDockSite* s, TdxCustomDockControl* c) { Hit(s, c); };
       },
       [this] {
         TdxTabContainerDockSite* tc = p[0]->TabContainer();
         Integer other = tc->ActiveChild() == tc->Children(0) ? 1 : 0;
         ClickFrame(tc, tc->GetTabRect(other));
       }},
      {"OnVisibleChanged (a panel hidden)", [this] { p[2]->OnVisibleChanged = [this](TObject* s) { Hit(s, p[2]); }; },
       [this] { p[2]->SetVisible(false); }},
  });
}

// Docking, undocking, floating and putting back by code, with the sites the operations create.
TEST_F(DockingHandlerFreesTest, DockingByCodeHandlers) {
  auto intoTabs = [this] { p[3]->DockTo(p[0], dtClient, -1); };
  auto toFloat = [this] { p[0]->MakeFloating(700, 100); };
  auto floatThird = [this] {
    p[2]->MakeFloating(700, 100);
    Pump();
  };
  auto restore = [this] { p[2]->RestoreDockPosition(TPoint(700, 100)); };
  RunRoads({
      {"OnDock", [this] { p[3]->OnDock = [this](TdxCustomDockControl* s, auto*, auto, auto) { Hit(s, s); }; }, intoTabs},
      {"OnParentChanged", [this] { p[3]->OnParentChanged = [this](TObject* s) { Hit(s, p[3]); }; }, intoTabs},
      {"a tab container's OnLayoutChanged", [this] {
         p[0]->TabContainer()->OnLayoutChanged = [this](TdxCustomDockControl* s) { Hit(s, s); };
       },
       intoTabs},
      {"the manager's OnLayoutChanged", [this] { manager->OnLayoutChanged = [this](TdxCustomDockControl* s) { Hit(s, s); }; },
       intoTabs},
      {"OnUpdateDockZones", [this] { p[0]->OnUpdateDockZones = [this](TdxCustomDockControl* s, TdxZoneList&) { Hit(s, s); }; },
       intoTabs},
      {"OnUpdateResizeZones", [this] {
         p[0]->OnUpdateResizeZones = [this](TdxCustomDockControl* s, TdxZoneList&) { Hit(s, s); };
       },
       intoTabs},
      {"OnCreateSideContainer", [this] {
         p[2]->OnCreateSideContainer = [this](TdxCustomDockControl* s, TdxCustomDockControl*) { Hit(s, s); };
       },
       [this] { p[3]->DockTo(p[2], dtRight, -1); }},
      {"the manager's OnCreateTabContainer", [this] {
         manager->OnCreateTabContainer = [this](TdxCustomDockControl* s, TdxCustomDockControl*) { Hit(s, s); };
       },
       [this] { p[3]->DockTo(p[2], dtClient, -1); }},
      {"the site's OnCreateLayoutSite", [this] {
         site->OnCreateLayoutSite = [this](TdxCustomDockControl* s, TdxCustomDockControl*) { Hit(s, p[3]); };
       },
       [this] { p[3]->DockTo(site, dtTop, -1); }},
      {"OnUnDock", [this] { p[0]->OnUnDock = [this](TdxCustomDockControl* s, TdxCustomDockControl*) { Hit(s, s); }; },
       [this] { p[0]->UnDock(); }},
      // A panel freed by code leaves its tab container or side container; its OnUnDock frees
      // another (the one beside it: the container is left with none).
      {"OnUnDock of a panel freed out of a tab container", [this] {
         p[0]->OnUnDock = [this](TdxCustomDockControl* s, TdxCustomDockControl*) { Hit(s, s); };
       },
       [this] { FreeByCode(p[0]); }},
      {"OnUnDock of a panel freed out of a side container", [this] {
         p[1]->UnDock();
         p[1]->DockTo(p[0], dtRight, -1);
         Pump();
         p[0]->OnUnDock = [this](TdxCustomDockControl* s, TdxCustomDockControl*) { Hit(s, s); };
       },
       [this] { FreeByCode(p[0]); }},
      // P3 freed by code: the site's layout site gives its two children (a layout site and
      // the tab container) to the site; the first one's OnParentChanged frees a panel of the
      // tab container, which dissolves into the other while the second is on its way.
      {"OnParentChanged of a layout site the free of a panel moves", [this] {
         site->Children(0)->Children(0)->OnParentChanged = [this](TObject* s) { Hit(s, p[0]); };
       },
       [this] { FreeByCode(p[2]); }},
      {"OnStoreDockPosition", [this] {
         p[0]->OnStoreDockPosition = [this](TdxCustomDockControl* s, TdxDockPosition&) { Hit(s, s); };
       },
       toFloat},
      {"OnCreateFloatSite", [this] {
         p[0]->OnCreateFloatSite = [this](TdxCustomDockControl* s, TdxCustomDockControl*) { Hit(s, s); };
       },
       toFloat},
      {"OnMakeFloating", [this] { p[0]->OnMakeFloating = [this](TdxCustomDockControl* s, Integer, Integer) { Hit(s, s); }; },
       toFloat},
      {"the manager's OnSetFloatFormCaption", [this] {
         manager->OnSetFloatFormCaption = [this](TdxCustomDockControl* s, TdxFloatForm*) { Hit(s, p[0]); };
       },
       toFloat},
      {"OnRestoreDockPosition", [=, this] {
         floatThird();
         p[2]->OnRestoreDockPosition = [this](TdxCustomDockControl* s, TdxDockPosition&) { Hit(s, s); };
       },
       restore},
      {"OnStartDocking (put back)", [=, this] {
         floatThird();
         p[2]->OnStartDocking = [this](TdxCustomDockControl* s, Integer, Integer) { Hit(s, s); };
       },
       restore},
      {"OnEndDocking (put back)", [=, this] {
         floatThird();
         p[2]->OnEndDocking = [this](TdxCustomDockControl* s, TdxZone*, Integer, Integer) { Hit(s, s); };
       },
       restore},
  });
}

// Dragging a panel onto another with the mouse, double-clicking its caption, and resizing it
// by its edge: the handlers of the drag, the drop target and the resize.
TEST_F(DockingHandlerFreesTest, DragAndResizeHandlers) {
  // P3's caption dragged onto P1 (a tab more in T).
  auto drag = [this] {
    TRect caption = p[2]->CaptionTextRect();
    POINT from = ScreenAt(p[2], Center(caption));
    POINT to = ScreenCenter(p[0]);
    S().MouseDownAt(from);
    S().MoveMouseTo(POINT{from.X, from.Y - 40});
    S().MoveMouseTo(POINT{to.X, to.Y - 1});
    S().MoveMouseTo(to);
    S().MouseUpAt(to);
  };
  // P3's top edge moved up.
  auto resize = [this] {
    TRect r = ScreenRectOf(p[2]);
    POINT edge{(r.Left + r.Right) / 2, r.Top};
    S().MouseDownAt(edge);
    S().MoveMouseTo(POINT{edge.X, edge.Y - 10});
    S().MoveMouseTo(POINT{edge.X, edge.Y - 20});
    S().MouseUpAt(POINT{edge.X, edge.Y - 20});
  };
  auto armDrag = [this](auto install) { return [this, install] { install(p[2]); }; };
  RunRoads({
      {"OnStartDocking", armDrag([this](TdxCustomDockControl* c) {
         c->OnStartDocking = [this](TdxCustomDockControl* s, Integer, Integer) { Hit(s, s); };
       }),
       drag},
      {"OnDocking", armDrag([this](TdxCustomDockControl* c) {
         c->OnDocking = [this](TdxCustomDockControl* s, TdxZone*, Integer, Integer, bool&) { Hit(s, s); };
       }),
       drag},
      {"OnCustomDrawDockingSelection", armDrag([this](TdxCustomDockControl* c) {
         c->OnCustomDrawDockingSelection = [this](TdxCustomDockControl* s, HDC, TdxZone*, TRect, bool, bool&) {
           Hit(s, s);
         };
       }),
       drag},
      {"OnCanDocking of the drop target", [this] {
         TdxDockingController* c = DockingController();
         for (Integer i = 0; i < c->DockControlCount(); ++i)
           c->DockControls(i)->OnCanDocking = [this](TdxCustomDockControl* s, TdxCustomDockControl*, TdxZone*, Integer,
                                                     Integer, bool&) { Hit(s, s); };
       },
       drag},
      {"OnEndDocking", armDrag([this](TdxCustomDockControl* c) {
         c->OnEndDocking = [this](TdxCustomDockControl* s, TdxZone*, Integer, Integer) { Hit(s, s); };
       }),
       drag},
      {"OnStartDocking (a double click on the caption)", armDrag([this](TdxCustomDockControl* c) {
         c->OnStartDocking = [this](TdxCustomDockControl* s, Integer, Integer) { Hit(s, s); };
       }),
       [this] {
         Advance(1000);
         S().DoubleClick(p[2]->Handle(), ClientPoint(p[2], Center(p[2]->CaptionTextRect())));
       }},
      {"OnStartResizing", armDrag([this](TdxCustomDockControl* c) {
         c->OnStartResizing = [this](TdxCustomDockControl* s, TdxZone*, Integer, Integer) { Hit(s, s); };
       }),
       resize},
      {"OnResizing", armDrag([this](TdxCustomDockControl* c) {
         c->OnResizing = [this](TdxCustomDockControl* s, TdxZone*, Integer, Integer) { Hit(s, s); };
       }),
       resize},
      {"OnCanResize", armDrag([this](TdxCustomDockControl* c) {
         c->OnCanResize = [this](TdxCustomDockControl* s, Integer, Integer, bool&) { Hit(s, s); };
       }),
       resize},
      {"the manager's OnCustomDrawResizingSelection", [this] {
         manager->OnCustomDrawResizingSelection = [this](TdxCustomDockControl* s, HDC, TdxZone*, TRect, bool, bool&) {
           Hit(s, s);
         };
       },
       resize},
      {"OnEndResizing", armDrag([this](TdxCustomDockControl* c) {
         c->OnEndResizing = [this](TdxCustomDockControl* s, TdxZone*, Integer, Integer) { Hit(s, s); };
       }),
       resize},
  });
}

// A stored layout loaded back over a changed tree: the handlers of what the load moves.
TEST_F(DockingHandlerFreesTest, LayoutLoadHandlers) {
  TMemIniFile ini;
  auto change = [&] {
    DockingController()->SaveLayoutToIniFile(&ini, form);
    p[3]->DockTo(p[2], dtRight, -1);
    p[1]->MakeFloating(700, 100);
    Pump();
  };
  auto load = [&] { DockingController()->LoadLayoutFromIniFile(&ini, form); };
  RunRoads({
      {"OnParentChanged of a panel the load moves", [&] {
         change();
         p[0]->OnParentChanged = [this](TObject* s) { Hit(s, p[0]); };
       },
       load},
      {"OnParentChanging of the panel the load puts back from floating", [&] {
         change();
         p[1]->OnParentChanging = [this](TObject* s) { Hit(s, p[1]); };
       },
       load},
      {"OnParentChanged of the panel the load takes out", [&] {
         change();
         p[3]->OnParentChanged = [this](TObject* s) { Hit(s, p[3]); };
       },
       load},
      // (The read of a control's section went on to its next size after the first freed it.)
      {"OnResize of the panel as the load reads its sizes", [&] {
         change();
         p[1]->FloatForm()->SetBounds(650, 80, 333, 222);
         Pump();
         p[1]->OnResize = [this](TObject* s) {
           if (DockingController()->IsReadingLayout()) Hit(s, p[1]);
         };
       },
       load},
  });
}

// The OnResize of a control its parent places by alignment (the tab container's two panels, a
// side container's children, the site's children) frees the next control in line, the parent
// that aligns, the site or the form: the alignment under way ends there or passes over what is
// gone. (It went on to set the bounds of the freed panel, which raised its OnResize.)
TEST_F(DockingHandlerFreesTest, OnResizeHandlersWhileTheParentAligns) {
  TMemIniFile ini;
  auto resizeForm = [&] {
    form->SetBounds(form->Left(), form->Top(), form->Width() + 40, form->Height() + 30);
    Pump();
  };
  auto onResize = [this](std::vector<TdxCustomDockControl*> controls) {
    for (TdxCustomDockControl* c : controls) c->OnResize = [this, c](TObject* s) { Hit(s, c); };
  };
  RunRoads({
      {"OnResize of the tab container's panels as the form grows", [&] { onResize({p[0], p[1]}); }, resizeForm},
      {"OnResize of the site's children as the form grows", [&] {
         onResize({site->Children(0), site->Children(1)});
       },
       resizeForm},
      {"OnResize of the tab container's panels as a layout puts them back", [&] {
         DockingController()->SaveLayoutToIniFile(&ini, form);
         p[0]->SetAutoHide(true);
         Pump();
         onResize({p[0], p[1]});
       },
       [&] { DockingController()->LoadLayoutFromIniFile(&ini, form); }},
  });
}

// A control on its way out of its place (its window leaving the parent, the parent realigning)
// floated by a handler: it stays floating, aligned and parented in its float site. (The move
// under way went on to take its window out of the float site, or to reset its alignment.)
TEST_F(DockingHandlerFreesTest, HandlersThatFloatTheControlOnItsWay) {
  TMemIniFile layout;
  struct Case {
    const char* name;
    int floated;  // the panel floated by the handler
    std::function<void(std::function<void()>)> arm;
    std::function<void()> run;
    bool loaded = false;  // a load runs, which puts the floated panel back in its stored place
  };
  using Arm = std::function<void(std::function<void()>)>;
  // The handler floats the panel as the control `of` gives is about to leave its window parent
  // (OnParentChanging) or has left it (OnParentChanged).
  auto changing = [](std::function<TdxCustomDockControl*()> of) -> Arm {
    return [of](std::function<void()> floatIt) { of()->OnParentChanging = [=](TObject*) { floatIt(); }; };
  };
  auto changed = [](std::function<TdxCustomDockControl*()> of) -> Arm {
    return [of](std::function<void()> floatIt) { of()->OnParentChanged = [=](TObject*) { floatIt(); }; };
  };
  // A road through a layout load: after `prepare` the layout is stored and the handler armed;
  // the run (`load`) loads the stored layout back.
  auto stored = [&, this](Arm arm, std::function<void()> prepare = nullptr) -> Arm {
    return [&layout, this, arm, prepare](std::function<void()> floatIt) {
      if (prepare) prepare();
      layout.Clear();
      DockingController()->SaveLayoutToIniFile(&layout, form);
      arm(floatIt);
    };
  };
  auto load = [&, this] { DockingController()->LoadLayoutFromIniFile(&layout, form); };
  auto dockP4 = [this] { p[3]->DockTo(site, dtLeft, -1); };
  auto panel = [this](int i) { return [this, i]() -> TdxCustomDockControl* { return p[i]; }; };
  const Case cases[] = {
      {"the site's layout site resized as P3 leaves for the tab container's side", 2,
       [this](std::function<void()> floatIt) { site->Children(0)->OnResize = [=](TObject*) { floatIt(); }; },
       [this] { p[2]->DockTo(p[0]->TabContainer(), dtLeft, -1); }},
      {"P2's window about to leave the tab container P1's free dissolves", 1, changing(panel(1)),
       [this] { FreeByCode(p[0]); }},
      {"the site's layout site resized as P3's window leaves for the auto-hide container", 2,
       [this](std::function<void()> floatIt) {
         TdxDockingController* dc = DockingController();
         for (Integer i = 0; i < dc->DockControlCount(); ++i)
           dc->DockControls(i)->OnResize = [=, this](TObject*) {
             if (!p[2]->Parent()) floatIt();
           };
       },
       [this] { p[2]->SetAutoHide(true); }},
      {"the site's layout site about to move as the site makes room for P4", 3,
       changing([this] { return site->Children(0); }), dockP4},
      {"P1's window about to move as a layout is loaded", 0, stored(changing(panel(0))), load, true},
      // (The window went on to the site after the handler had floated the control.)
      {"P4 floated by its OnParentChanging as it docks to the site", 3, changing(panel(3)), dockP4},
      // (The load went on to take P4's window out of its float site, or to reset its alignment;
      // now it takes the float site apart as well and reads P4 as stored.)
      {"P4 (apart) floated as a layout load takes P3's window out", 3, stored(changed(panel(2))), load, true},
      // (The load unlinked P2 from the float site the handler made, which still listed it.)
      {"P3's window leaving its hide bar as a layout is loaded", 1,
       stored(changing(panel(2)),
              [this] {
                p[2]->SetAutoHide(true);
                Pump();
              }),
       load, true},
      // (The float site being made stayed behind empty, the control floating in the other.)
      {"P4 (apart) floated by the manager's OnUpdateDockZones as its float site is made", 3,
       [this](std::function<void()> floatIt) {
         manager->OnUpdateDockZones = [=](TdxCustomDockControl* s, TdxZoneList&) {
           if (dynamic_cast<TdxFloatDockSite*>(s)) floatIt();
         };
       },
       [this] { p[3]->MakeFloating(600, 100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    TdxDockPanel* floated = p[c.floated];
    c.arm([this, floated] {
      if (hit++ == 0) floated->MakeFloating(700, 100);
    });
    c.run();
    Pump();
    EXPECT_GE(hit, 1) << "the handler ran";
    // Float sites hold one control each; the floated one stays in one (unless a load put it back).
    TdxDockingController* dc = DockingController();
    for (Integer i = 0; i < dc->DockControlCount(); ++i)
      if (auto* fs = dynamic_cast<TdxFloatDockSite*>(dc->DockControls(i))) {
        EXPECT_EQ(fs->ChildCount(), 1) << fs->Name();
        EXPECT_EQ(CheckInvariants(fs), "");
      }
    if (!c.loaded) {
      EXPECT_NE(floated->FloatDockSite(), nullptr) << Tree(site);
    }
    EXPECT_EQ(CheckInvariants(site), "");
    EXPECT_EQ(CheckHosts(site), "") << Tree(site);
    EXPECT_EQ(faults, std::vector<String>{});
  }
}

// A handler that docks, floats or switches auto-hide on a control while another move is still
// changing the same layout: the move under way ends on what the handler left, and the trees
// are sound afterwards (no error, every host holds nothing or a layout site and a control).
TEST_F(DockingHandlerFreesTest, HandlersThatMoveAControlWhileTheLayoutChanges) {
  TMemIniFile layout;
  struct Case {
    const char* name;
    std::function<void(std::function<void()>&)> arm;  // sets the handler's step
    std::function<void(std::function<void()>)> install;  // installs the handler (calls the step once)
    std::function<void()> run;
  };
  // P3's caption dragged, and the handler armed on its start.
  auto dragP3 = [this] {
    POINT from = ScreenAt(p[2], Center(p[2]->CaptionTextRect()));
    S().MouseDownAt(from);
    S().MoveMouseTo(POINT{from.X, from.Y - 40});
    S().MoveMouseTo(POINT{from.X + 20, from.Y - 60});
    S().MouseUpAt(POINT{from.X + 20, from.Y - 60});
  };
  auto onP3StartDocking = [this](std::function<void()> once) {
    p[2]->OnStartDocking = [=](TdxCustomDockControl*, Integer, Integer) { once(); };
  };
  const Case cases[] = {
      // (The site held P3 alone while P4's move took its children out: docking there raised
      // "Internal error while creating a TdxCustomDockControl object layout.")
      {"P2 docked to the site as P4's move takes the site's layout site out",
       [this](std::function<void()>& step) { step = [this] { p[1]->DockTo(site, dtLeft, -1); }; },
       [this](std::function<void()> once) { site->Children(0)->OnParentChanging = [=](TObject*) { once(); }; },
       [this] { p[3]->DockTo(site, dtBottom, -1); }},
      // (P3 left the site and came back with a new layout site, which the move then took out
      // as the site's second child: the site held three children.)
      {"P3 docked to the site again as P4's move takes the site's layout site out",
       [this](std::function<void()>& step) { step = [this] { p[2]->DockTo(site, dtLeft, -1); }; },
       [this](std::function<void()> once) { site->Children(0)->OnParentChanged = [=](TObject*) { once(); }; },
       [this] { p[3]->DockTo(site, dtBottom, -1); }},
      // (The drag went on to capture the mouse for a control without a window parent, which
      // failed and showed the error.)
      {"P3 closed with undock-on-close by its OnStartDocking as its caption is dragged",
       [this](std::function<void()>& step) {
         step = [this] {
           manager->SetOptions(dxDockingDefaultOptions + doUndockOnClose);
           p[2]->DoClose();
         };
       },
       onP3StartDocking, dragP3},
      // (The drag went on to capture the mouse for P3, whose window could not be made again in
      // a tree without a window, and showed the error.)
      {"P3 docked by its OnStartDocking into a layout site apart as its caption is dragged",
       [this](std::function<void()>& step) {
         step = [this] {
           auto* apart = new TdxLayoutDockSite(form);
           apart->SetName("Apart");
           p[2]->DockTo(apart, dtClient, -1);
         };
       },
       onP3StartDocking, dragP3},
      // (The drag went on with P3's window in the sliding container: the button went up
      // elsewhere and the drag outlived the input.)
      {"P3's auto-hide switched on by its OnDocking as its caption is dragged",
       [this](std::function<void()>& step) { step = [this] { p[2]->SetAutoHide(true); }; },
       [this](std::function<void()> once) {
         p[2]->OnDocking = [=](TdxCustomDockControl*, TdxZone*, Integer, Integer, bool&) { once(); };
       },
       [this] {
         POINT from = ScreenAt(p[2], Center(p[2]->CaptionTextRect())), to = ScreenCenter(p[0]);
         S().MouseDownAt(from);
         S().MoveMouseTo(POINT{from.X, from.Y - 40});
         S().MoveMouseTo(POINT{to.X, to.Y - 1});
         S().MoveMouseTo(to);
         S().MouseUpAt(to);
       }},
      // (The load took P3 out of the layout site the handler had docked it into, and left that
      // one holding the new layout site alone.)
      {"P3 docked into the inner layout site as the load reads P2, then read to its stored place",
       [&, this](std::function<void()>& step) {
         layout.Clear();
         DockingController()->SaveLayoutToIniFile(&layout, form);
         step = [this] { p[2]->DockTo(site->Children(0)->Children(0), dtLeft, -1); };
       },
       [this](std::function<void()> once) {
         p[1]->OnParentChanged = [this, once](TObject*) {
           if (p[1]->TabContainer() && !p[2]->ParentDockControl()) once();
         };
       },
       [&, this] { DockingController()->LoadLayoutFromIniFile(&layout, form); }},
      // (The dissolving stopped there: the layout site kept the other layout site alone, and P2
      // stood nowhere.)
      {"the tab container freed by its OnParentChanged as it dissolves after P1 undocks",
       [this](std::function<void()>& step) {
         TdxTabContainerDockSite* tc = p[0]->TabContainer();
         step = [tc] { tc->Free(); };
       },
       [this](std::function<void()> once) { p[0]->TabContainer()->OnParentChanged = [=](TObject*) { once(); }; },
       [this] { p[0]->UnDock(); }},
      // (The container, dissolving as it came off its bar, switched auto-hide on for P2, which
      // the load then read without a window parent.)
      {"P1 freed as the load takes the auto-hidden tab container off its bar",
       [&, this](std::function<void()>& step) {
         TdxTabContainerDockSite* tc = p[0]->TabContainer();
         tc->SetAutoHide(true);
         Pump();
         layout.Clear();
         DockingController()->SaveLayoutToIniFile(&layout, form);
         step = [this] { FreeByCode(p[0]); };
       },
       [this](std::function<void()> once) { p[1]->TabContainer()->OnVisibleChanging = [=](TObject*) { once(); }; },
       [&, this] { DockingController()->LoadLayoutFromIniFile(&layout, form); }},
      // (With its part of the tree apart from the site, the container found no site: auto-hide
      // went off, but it stayed on the bar, its window in the sliding one.)
      {"the auto-hidden tab container's auto-hide switched off as P4's move takes its tree out",
       [this](std::function<void()>& step) {
         TdxTabContainerDockSite* tc = p[0]->TabContainer();
         tc->SetAutoHide(true);
         Pump();
         step = [tc] { tc->SetAutoHide(false); };
       },
       [this](std::function<void()> once) { site->Children(0)->OnParentChanged = [=](TObject*) { once(); }; },
       [this] { p[3]->DockTo(site, dtBottom, -1); }},
      // (P2 lost its parent with the container but stayed on the site's bar.)
      {"the tab container freed by P1's OnActivate while P2 in it is auto-hidden",
       [this](std::function<void()>& step) {
         TdxTabContainerDockSite* tc = p[0]->TabContainer();
         p[1]->SetAutoHide(true);
         Pump();
         step = [this, tc] { FreeByCode(tc); };
       },
       [this](std::function<void()> once) {
         p[0]->OnActivate = [=](TdxCustomDockControl*, bool active) {
           if (active) once();
         };
       },
       [this] { p[0]->Activate(); }},
      // (The switch ended there, and the floating P3 stayed on the site's bar.)
      {"P3 floated by its OnAutoHideChanging as its auto-hide is switched off",
       [this](std::function<void()>& step) {
         p[2]->SetAutoHide(true);
         Pump();
         step = [this] { p[2]->MakeFloating(700, 100); };
       },
       [this](std::function<void()> once) { p[2]->OnAutoHideChanging = [=](TdxCustomDockControl*) { once(); }; },
       [this] { p[2]->SetAutoHide(false); }},
      // (Hiding P3 switches its auto-hide off; the site's OnHideControl, raised as P3 leaves
      // its bar, switched it back on while P3 was still on the bar: the removal went on, and P3
      // stood auto-hidden in the site, on no bar, its window in the site.)
      {"P3's auto-hide switched back on by the site's OnHideControl as hiding P3 takes it off its bar",
       [this](std::function<void()>& step) {
         p[2]->SetAutoHide(true);
         Pump();
         step = [this] { p[2]->SetAutoHide(!p[2]->AutoHide()); };
       },
       [this](std::function<void()> once) { site->OnHideControl = [=](TdxDockSite*, TdxCustomDockControl*) { once(); }; },
       [this] { p[2]->SetVisible(false); }},
      // (The same switch back raised by P3's own OnActivate as the switch off activates it.)
      {"P3's auto-hide switched back on by its OnActivate as its auto-hide is switched off",
       [this](std::function<void()>& step) {
         p[2]->SetAutoHide(true);
         Pump();
         step = [this] { p[2]->SetAutoHide(!p[2]->AutoHide()); };
       },
       [this](std::function<void()> once) { p[2]->OnActivate = [=](TdxCustomDockControl*, bool) { once(); }; },
       [this] { p[2]->SetAutoHide(false); }},
      // (The handler ran as P3's window left the site for the sliding window, taking the focus
      // off it: the switch off found the window still in the site, and the move under way then
      // put it into the sliding window the switch off had freed: P3 was in no window.)
      {"P3's auto-hide switched off by its OnActivate as its window leaves the site for the sliding window",
       [this](std::function<void()>& step) {
         auto* edit = new TEdit(form);
         edit->SetParent(p[2]);
         Pump();
         edit->SetFocus();
         step = [this] { p[2]->SetAutoHide(false); };
       },
       [this](std::function<void()> once) {
         p[2]->OnActivate = [=, this](TdxCustomDockControl*, bool) {
           if (site->GetHideBarByControl(p[2]) && p[2]->Parent() == site) once();
         };
       },
       [this] { p[2]->SetAutoHide(true); }},
      // (The tab container, taken out of the site by P4's move, dissolved into the auto-hidden
      // P2, which then stood apart from every site yet stayed on the site's bar; and the move
      // put the dissolved container, already handed to the deferred free, back into the site.)
      {"P1 floated as P4's move takes the tab container out, P2 beside it auto-hidden",
       [this](std::function<void()>& step) {
         // Site(L, T(P1, P2)): the tab container stands in the site itself.
         FreeByCode(p[2]);
         Pump();
         ASSERT_EQ(p[0]->TabContainer()->ParentDockControl(), site) << Tree(site);
         p[1]->SetAutoHide(true);
         Pump();
         step = [this] { p[0]->MakeFloating(700, 100); };
       },
       [this](std::function<void()> once) {
         TdxTabContainerDockSite* tc = p[0]->TabContainer();
         tc->OnParentChanged = [=](TObject*) {
           if (!tc->ParentDockControl()) once();
         };
       },
       [this] { p[3]->DockTo(site, dtBottom, -1); }},
      // (P3 left the site on the bar it had just joined.)
      {"P3's auto-hide switched on by its OnUnDock",
       [this](std::function<void()>& step) { step = [this] { p[2]->SetAutoHide(true); }; },
       [this](std::function<void()> once) {
         p[2]->OnUnDock = [=](TdxCustomDockControl*, TdxCustomDockControl*) { once(); };
       },
       [this] { p[2]->UnDock(); }},
      // (The load read the container's stored auto-hide over it, and left it on the bar.)
      {"the tab container's auto-hide switched on as a load puts P1 back into it",
       [&, this](std::function<void()>& step) {
         layout.Clear();
         DockingController()->SaveLayoutToIniFile(&layout, form);
         step = [this] {
           if (TdxTabContainerDockSite* tc = p[0]->TabContainer()) tc->SetAutoHide(true);
         };
       },
       [this](std::function<void()> once) {
         // (The first change takes P1's window out of the container, the second puts it back.)
         auto calls = std::make_shared<int>(0);
         p[0]->OnParentChanging = [=](TObject*) {
           if ((*calls)++ == 1) once();
         };
       },
       [&, this] { DockingController()->LoadLayoutFromIniFile(&layout, form); }},
      // (The load freed the layout site it had taken apart, with the layout site and P4 the
      // handler had put in it; the read found that layout site by its stored name, gone with
      // it, and left the site holding P3 alone.)
      {"P4 docked into a layout site the load has taken apart, as it takes P1's window out",
       [&, this](std::function<void()>& step) {
         layout.Clear();
         DockingController()->SaveLayoutToIniFile(&layout, form);
         // P3 out and back: the site's layout site is made anew, its stored name is free.
         p[2]->UnDock();
         p[2]->DockTo(site, dtBottom, -1);
         Pump();
         TdxCustomDockControl* inner = site->Children(0)->Children(0);
         step = [this, inner] { p[3]->DockTo(inner, dtLeft, -1); };
       },
       [this](std::function<void()> once) { p[0]->OnParentChanged = [=](TObject*) { once(); }; },
       [&, this] { DockingController()->LoadLayoutFromIniFile(&layout, form); }},
      // (The site's layout site was left holding the new side container alone.)
      {"the layout site beside P1 freed by P1's OnParentChanging as P4 docks to P1's side",
       [this](std::function<void()>& step) {
         FreeByCode(p[1]);
         Pump();
         // Site(L(L, P1), P3): the inner layout site stands beside P1.
         TdxCustomDockControl* inner = site->Children(0)->Children(0);
         ASSERT_TRUE(dynamic_cast<TdxLayoutDockSite*>(inner)) << Tree(site);
         step = [this, inner] { FreeByCode(inner); };
       },
       [this](std::function<void()> once) { p[0]->OnParentChanging = [=](TObject*) { once(); }; },
       [this] { p[3]->DockTo(p[0], dtRight, -1); }},
      // (The site's layout site was left holding P2 alone.)
      {"the layout site beside the tab container freed as it dissolves into P2 after P1's free",
       [this](std::function<void()>& step) {
         TdxCustomDockControl* inner = site->Children(0)->Children(0);
         ASSERT_TRUE(dynamic_cast<TdxLayoutDockSite*>(inner)) << Tree(site);
         step = [this, inner] { FreeByCode(inner); };
       },
       [this](std::function<void()> once) {
         TdxTabContainerDockSite* tc = p[0]->TabContainer();
         tc->OnParentChanged = [=](TObject*) {
           if (!tc->ParentDockControl()) once();
         };
       },
       [this] { FreeByCode(p[0]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    std::function<void()> step;
    c.arm(step);
    c.install([this, step] {
      if (hit++ == 0) step();
    });
    EXPECT_NO_THROW(c.run());
    Pump();
    EXPECT_GE(hit, 1) << "the handler ran";
    TdxDockingController* dc = DockingController();
    EXPECT_FALSE(dc->DockingControl()) << "a drag outlived the input";
    for (Integer i = 0; i < dc->DockControlCount(); ++i) {
      TdxCustomDockControl* d = dc->DockControls(i);
      if (d->ParentDockControl()) continue;
      EXPECT_EQ(CheckInvariants(d), "") << Tree(d);
      EXPECT_EQ(CheckHosts(d), "") << Tree(d);
      if (auto* fs = dynamic_cast<TdxFloatDockSite*>(d)) {
        EXPECT_EQ(fs->ChildCount(), 1) << fs->Name();
      }
    }
    // The site's bars hold the controls auto-hidden in the site, and only those.
    if (TdxDockSite* s = siteRef.Get()) {
      for (Integer b = 0; b < 4; ++b)
        for (Integer i = 0; i < s->HideBars(b)->ControlCount(); ++i) {
          TdxCustomDockControl* d = s->HideBars(b)->Controls(i);
          EXPECT_TRUE(d->AutoHide() && d->AutoHideHostSite() == s) << d->Name() << " is on a bar of the site";
        }
      for (Integer i = 0; i < dc->DockControlCount(); ++i) {
        TdxCustomDockControl* d = dc->DockControls(i);
        if (d->AutoHide() && d->AutoHideHostSite() == s) {
          EXPECT_NE(s->GetHideBarByControl(d), nullptr) << d->Name() << " is auto-hidden on no bar";
        }
      }
    }
    EXPECT_EQ(faults, std::vector<String>{});
  }
}

// P5 undocked by a handler while P6's move takes the site's children out; P5's OnActivate,
// raised as its window leaves the site (the form takes the focus off it), floats it. The
// window removal under way then clears the parent the float site had just given the window,
// which the float site still lists: the window is listed twice there, and freeing the form
// uses the stale entry (TWinControl::RemoveControl cleared the control's parent even when a
// handler gave it a new one meanwhile).
TEST_F(DockingHandlerFreesTest, PanelFloatedByItsOnActivateAsItsWindowLeavesTheSite) {
  Build(dxDockingDefaultOptions);
  auto* p5 = new TdxDockPanel(form);
  p5->SetName("P5");
  p5->DockTo(site, dtLeft, -1);
  Pump();
  auto* p6 = new TdxDockPanel(form);
  p6->SetName("P6");
  int undocks = 0, floats = 0;
  site->Children(0)->OnResize = [&](TObject*) {
    if (undocks++ == 0) p5->UnDock();
  };
  p5->OnActivate = [&](TdxCustomDockControl*, bool) {
    if (floats++ == 0) p5->MakeFloating(600, 100);
  };
  p6->DockTo(site, dtTop, -1);
  Pump();
  ASSERT_NE(p5->FloatDockSite(), nullptr);
  EXPECT_EQ(p5->FloatDockSite()->ControlCount(), 1) << "the float site lists P5's window once";
  EXPECT_EQ(p5->Parent(), p5->FloatDockSite());
}

// The active P1 undocked: as its window leaves, the form takes the focus off it, and P1's
// OnActivate, told it is no longer active, gives it the focus again while the window is still
// on the form. The form then kept P1 as its active control once P1 stood on no form, and the next
// time the form took the focus (a float form closed) it made a window for P1, which has no
// parent, and raised.
TEST_F(DockingHandlerFreesTest, PanelFocusedAgainByItsOnActivateAsItsWindowLeavesTheForm) {
  Build(dxDockingDefaultOptions);
  p[0]->Activate();
  Pump();
  ASSERT_EQ(form->ActiveControl(), p[0]);
  int again = 0;
  p[0]->OnActivate = [&](TdxCustomDockControl*, bool active) {
    if (!active && again++ == 0) p[0]->SetFocus();
  };
  p[0]->UnDock();
  Pump();
  EXPECT_GE(again, 1) << "the handler ran";
  ASSERT_EQ(p[0]->Parent(), nullptr);
  TWinControl* active = form->ActiveControl();
  EXPECT_TRUE(!active || GetParentForm(active) == form) << active->Name() << " is active on a form it is not on";
  p[3]->MakeFloating(700, 100);
  Pump();
  SetActiveWindow(p[3]->FloatForm()->Handle());
  EXPECT_NO_THROW(FreeByCode(p[3]));
  Pump();
  EXPECT_EQ(faults, std::vector<String>{});
}

// P5 docked to the site takes the outer layout site L out of it; as L's window leaves, the form
// takes the focus off the active P1, whose OnActivate docks P5 into L, and a handler of that
// move (of the inner layout site as it leaves L) frees the site. L read as freed until its window
// left, so the move into it stopped half-way: L stood alone holding the tab container only, with
// no owner until the message loop (a layout built in it raised "The Owner of the
// TdxCustomDockControl must be TCustomForm"), and an inner layout site whose window was to leave
// as the site went kept its window in L, listed nowhere. L is its form's again at once and
// settled, and the inner layout site stands alone.
TEST_F(DockingHandlerFreesTest, SiteFreedWhileALayoutSiteLeavesItForAMoveIntoThatSite) {
  const struct {
    const char* name;
    bool onParentChange;  // else on its resize
  } roads[] = {{"the inner layout site's resize", false}, {"the inner layout site's parent change", true}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    TearDown();
    SetUp();
    Build(dxDockingDefaultOptions);
    p[0]->Activate();
    Pump();
    ASSERT_EQ(form->ActiveControl(), p[0]);
    auto* l = dynamic_cast<TdxLayoutDockSite*>(site->Children(0));
    ASSERT_NE(l, nullptr);
    TdxCustomDockControl* inner = l->Children(0);
    auto* p5 = new TdxDockPanel(form);
    p5->SetName("P5");
    int docks = 0, frees = 0;
    p[0]->OnActivate = [&](TdxCustomDockControl*, bool active) {
      if (!active && docks++ == 0) p5->DockTo(l, dtRight, -1);
    };
    auto freeSite = [&](TObject*) {
      if (docks > 0 && frees++ == 0) FreeByCode(site);
    };
    if (road.onParentChange)
      inner->OnParentChanging = freeSite;
    else
      inner->OnResize = freeSite;
    TWeakRef<TdxLayoutDockSite> kept(l);
    TWeakRef<TdxCustomDockControl> innerRef(inner);
    p5->DockTo(site, dtRight, -1);
    ASSERT_GE(frees, 1) << "the handlers ran";
    ASSERT_TRUE(kept);
    EXPECT_EQ(l->Owner(), form) << "back in its form at once";
    EXPECT_EQ(form->FindComponent(l->Name()), l);
    EXPECT_EQ(CheckHosts(l), "");
    EXPECT_NO_THROW(p[3]->DockTo(l, dtLeft, -1));
    Pump();
    ASSERT_TRUE(kept);
    EXPECT_EQ(CheckInvariants(l), "");
    EXPECT_EQ(CheckHosts(l), "");
    if (innerRef && !inner->ParentDockControl()) {
      EXPECT_EQ(inner->Parent(), nullptr) << "its window stands in L";
    }
    EXPECT_EQ(faults, std::vector<String>{});
  }
}

// P1 auto-hidden on its own inside the tab container, then the container auto-hidden too; the
// container then leaves the site with P1 inside, or the site is freed. P1 stayed on the site's
// bar, auto-hidden in a site it no longer stood in (its window in the sliding window), or
// with the site freed its window stood in no window: it leaves the bar and auto-hide, its
// window back in the container.
TEST_F(DockingHandlerFreesTest, AutoHiddenPanelInsideAnAutoHiddenContainerThatLeavesTheSite) {
  const struct {
    const char* name;
    std::function<void(TdxTabContainerDockSite*)> move;
  } moves[] = {
      {"undocked", [](TdxTabContainerDockSite* tc) { tc->UnDock(); }},
      {"floated", [](TdxTabContainerDockSite* tc) { tc->MakeFloating(700, 100); }},
      {"docked into a layout site apart", [this](TdxTabContainerDockSite* tc) {
         auto* apart = new TdxLayoutDockSite(form);
         apart->SetName("Apart");
         tc->DockTo(apart, dtClient, -1);
       }},
      {"left by the site freed", [this](TdxTabContainerDockSite*) { FreeByCode(site); }},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    StartCase();
    TdxTabContainerDockSite* tc = p[0]->TabContainer();
    p[0]->SetAutoHide(true);
    Pump();
    tc->SetAutoHide(true);
    Pump();
    m.move(tc);
    Pump();
    ASSERT_FALSE(p[0]->IsFreed());
    if (TdxDockSite* s = siteRef.Get()) {
      ASSERT_NE(p[0]->AutoHideHostSite(), s) << Tree(s);
      EXPECT_EQ(s->GetHideBarByControl(p[0]), nullptr) << "P1 is on the bar of a site it is not in";
    }
    EXPECT_FALSE(p[0]->AutoHide());
    if (TdxCustomDockControl* parent = p[0]->ParentDockControl()) {
      EXPECT_EQ(p[0]->Parent(), parent) << "P1's window is not in its container";
    }
    EXPECT_EQ(faults, std::vector<String>{});
  }
}

// A painter reset of every form (what a system colour change runs) while a handler has freed
// a form leaves that form's manager alone: it gave the freed manager its view's colour.
TEST_F(DockingHandlerFreesTest, PainterResetSkipsTheManagerOfAFreedForm) {
  Build(dxDockingDefaultOptions);
  manager->SetColor(clRed);
  TdxDockingManager* m = manager;
  TColor after = clNone;
  p[0]->OnActivate = [&](TdxCustomDockControl*, bool active) {
    if (!active || !formRef) return;
    FreeForm(form);
    DockingController()->UpdatePainters(nullptr, true);
    after = m->Color();  // (held until the program is back in its message loop)
  };
  p[0]->Activate();
  Pump();
  EXPECT_EQ(after, clRed);
}

}  // namespace
