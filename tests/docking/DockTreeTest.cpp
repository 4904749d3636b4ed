// Docking by code: the trees that DockTo and UnDock build, the docking rules, original
// sizes, dock positions, visibility reaching layout sites and closing.
#include "docking/internal/dxDockConsts.h"

#include <algorithm>

#include "rtl/SysUtils.h"
#include "tests/docking/DockingTestSupport.h"

using namespace korvan;

using namespace docktest;

namespace {

// A row is a list of docking steps and the tree they must give. A step names the panel by index,
// the target and the type: "@0" is the site's first child, and an empty target with dtNone
// undocks. Index 0 appears as P1 in the tree, and L is a layout site.
struct TreeCase {
  const char* name;
  std::vector<DockStep> steps;
  const char* tree;
};

using DockTreeTest = DockingFixture;

TEST_F(DockTreeTest, DockToAndUnDockBuildTheTree) {
  // The rule behind the rows: a dock to a side leaves the target with two children, a layout site
  // as client and the new panel. A second dock moves that pair into a new layout site and puts the
  // new panel beside it, so the first panel ends up one level deeper. Undocking reverses this and
  // dissolves the layout site no longer needed.
  const TreeCase cases[] = {
      {"side into the site", {{0, "Site", dtLeft}}, "Site(L:client,P1:left)"},
      {"client into the empty site", {{0, "Site", dtClient}}, "Site(L:client,P1:client)"},
      {"each type into the site",
       {{0, "Site", dtTop}},
       "Site(L:client,P1:top)"},
      {"second dock pushes the pair one level down",
       {{0, "Site", dtLeft}, {1, "Site", dtTop}},
       "Site(L(L:client,P1:left):client,P2:top)"},
      {"third dock pushes again",
       {{0, "Site", dtLeft}, {1, "Site", dtTop}, {2, "Site", dtBottom}},
       "Site(L(L(L:client,P1:left):client,P2:top):client,P3:bottom)"},
      {"into the layout site",
       {{0, "Site", dtLeft}, {1, "@0", dtRight}},
       "Site(L(L:client,P2:right):client,P1:left)"},
      {"client into an emptied layout site",
       {{0, "Site", dtLeft}, {1, "@0", dtRight}, {1, "", dtNone}, {2, "@0", dtClient}},
       "Site(L(L:client,P3:client):client,P1:left)"},
      {"into an emptied site", {{0, "Site", dtLeft}, {0, "", dtNone}, {1, "Site", dtClient}},
       "Site(L:client,P2:client)"},
      {"onto its own layout site docks into the parent",
       {{0, "Site", dtLeft}, {0, "@0", dtTop}},
       "Site(L:client,P1:top)"},
      {"undock dissolves the layout site",
       {{0, "Site", dtLeft}, {1, "Site", dtTop}, {1, "", dtNone}},
       "Site(L:client,P1:left)"},
      {"undock from the pushed pair",
       {{0, "Site", dtLeft}, {1, "Site", dtTop}, {0, "", dtNone}},
       "Site(L:client,P2:top)"},
      {"undock of the last leaves the site empty", {{0, "Site", dtLeft}, {0, "", dtNone}}, "Site"},
      {"moving a docked panel undocks it first",
       {{0, "Site", dtLeft}, {1, "Site", dtTop}, {0, "Site", dtRight}},
       "Site(L(L:client,P2:top):client,P1:right)"},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each row a new form and empty site within a single test. The framework's own TearDown
    // then cleans up after the last row.
    TearDown();
    SetUp();
    Run(c.steps);
    // Checked before the messages are pumped: the tree must already be right while the dissolved
    // layout sites are still waiting for their posted free.
    EXPECT_EQ(Tree(site), c.tree);
    EXPECT_EQ(CheckInvariants(site), "");
    // Dissolved layout sites go at the posted free; none is left over afterwards.
    Pump();
    // The form owns the layout sites, so one that was dissolved but not freed would still be among
    // its components even though the tree no longer shows it.
    Integer layouts = 0;
    for (Integer i = 0; i < form->ComponentCount(); ++i)
      if (dynamic_cast<TdxLayoutDockSite*>(form->Components(i))) ++layouts;
    String tree = c.tree;
    // The capital L occurs in the expected text just for layout sites, as the type names are in
    // lower case. After three docks the text has three of them, so three sites must exist.
    EXPECT_EQ(layouts, Integer(std::count(tree.begin(), tree.end(), 'L')));
  }
}

TEST_F(DockTreeTest, CreatedSitesGetUniqueNamesFromTheirClass) {
  p[0]->DockTo(site, dtLeft, -1);
  p[1]->DockTo(site, dtTop, -1);
  // The second dock creates site 2 around the pair, so the newer number is the outer one and site
  // 1 lies inside it.
  EXPECT_EQ(site->Children(0)->Name(), "dxLayoutDockSite2");
  EXPECT_EQ(site->Children(0)->Children(0)->Name(), "dxLayoutDockSite1");
}

TEST_F(DockTreeTest, RefusedDocksChangeNothingAndFireNoEvents) {
  TForm* other = NewForm("Form2");
  auto* otherSite = new TdxDockSite(other);
  otherSite->SetParent(other);
  // A refusal has a preparation, which may dock other panels or narrow the allowed types, and the
  // dock that must be turned down. Apart from the last row, the control being docked is p[0], and
  // no preparation docks it.
  struct Refusal {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> dock;
  };
  // An AutoSize site takes a single client and no side docks, because its size follows that
  // client. A client dock also needs a target without children, whether it is the site itself or a
  // layout site in it.
  const Refusal refusals[] = {
      {"another form's site", [] {}, [&] { p[0]->DockTo(otherSite, dtLeft, -1); }},
      {"onto itself", [] {}, [&] { p[0]->DockTo(p[0], dtLeft, -1); }},
      {"a type outside AllowDock", [&] { p[0]->SetAllowDock({dtClient, dtTop}); },
       [&] { p[0]->DockTo(site, dtLeft, -1); }},
      {"a type outside the site's AllowDockClients", [&] { site->SetAllowDockClients({dtLeft}); },
       [&] { p[0]->DockTo(site, dtTop, -1); }},
      {"client into a site with children", [&] { p[1]->DockTo(site, dtLeft, -1); },
       [&] { p[0]->DockTo(site, dtClient, -1); }},
      {"client into a layout site with children",
       [&] {
         p[1]->DockTo(site, dtLeft, -1);
         p[2]->DockTo(site->Children(0), dtTop, -1);
       },
       [&] { p[0]->DockTo(site->Children(0), dtClient, -1); }},
      {"a second client of an AutoSize site",
       [&] {
         site->SetAutoSize(true);
         p[1]->DockTo(site, dtClient, -1);
       },
       [&] { p[0]->DockTo(site, dtClient, -1); }},
      {"a side of an AutoSize site", [&] { site->SetAutoSize(true); }, [&] { p[0]->DockTo(site, dtLeft, -1); }},
      {"onto a panel without a parent dock control", [] {}, [&] { p[0]->DockTo(p[1], dtClient, -1); }},
      {"a site is not dockable", [] {}, [&] { otherSite->DockTo(site, dtLeft, -1); }},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    r.prepare();
    // The tree is taken and the log cleared after the preparation, so that what the preparation
    // did is not counted as an effect of the refused dock.
    String before = Tree(site);
    log.clear();
    Record(p[0]);
    r.dock();
    EXPECT_EQ(Tree(site), before);
    EXPECT_EQ(p[0]->ParentDockControl(), nullptr);
    // The text after the check is evaluated just when it fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    // Undo the preparation for the next case.
    for (int i = 0; i < 4; ++i) p[i]->UnDock();
    // The allowed types and AutoSize must be reset as well. A restriction left over would refuse
    // the next dock for the wrong reason, and that case would pass without testing its own rule.
    p[0]->SetAllowDock(dxDockingTypesAll);
    site->SetAllowDockClients(dxDockingTypesAll);
    site->SetAutoSize(false);
  }
}

TEST_F(DockTreeTest, AutoSizeSiteTakesItsClientsOriginalSize) {
  // Aligned to the left, the site is free to choose its width. With alClient the form would set
  // the width, and the 120 expected below could not be seen.
  site->SetAlign(alLeft);
  site->SetAutoSize(true);
  p[0]->SetBounds(0, 0, 120, 90);
  p[0]->DockTo(site, dtClient, -1);
  EXPECT_EQ(site->Width(), 120);
  EXPECT_EQ(site->GetAutoSizeClientControl(), p[0]);
  // While the site holds its client no second one is accepted; after the undock the same question
  // gets the answer true.
  EXPECT_FALSE(site->CanDockHost(p[1], dtClient));
  p[0]->UnDock();
  EXPECT_TRUE(site->CanDockHost(p[1], dtClient));
}

TEST_F(DockTreeTest, UndockedControlTakesItsOriginalSizeBack) {
  // The bounds set while the panel is undocked become its original size. Docked at the left it
  // keeps the width of 150 but takes its height from the site, so the 100 has to be remembered to
  // come back later.
  p[0]->SetBounds(0, 0, 150, 100);
  p[0]->DockTo(site, dtLeft, -1);
  EXPECT_EQ(p[0]->Width(), 150);
  EXPECT_EQ(p[0]->Height(), site->ClientHeight());
  p[0]->SetWidth(170);  // a user resize of a left panel changes its original width only
  EXPECT_EQ(p[0]->OriginalWidth(), 170);
  // The height the panel had while docked must not replace the remembered one. After the undock
  // the size is therefore 170 by 100: the new width with the old height.
  EXPECT_EQ(p[0]->OriginalHeight(), 100);
  p[0]->UnDock();
  EXPECT_EQ(p[0]->Width(), 170);
  EXPECT_EQ(p[0]->Height(), 100);
}

TEST_F(DockTreeTest, DockPositionIsStoredAndRestoredFromTheFirstCandidate) {
  p[0]->DockTo(site, dtBottom, -1);
  p[0]->StoreDockPosition(TPoint(0, 0));
  EXPECT_EQ(p[0]->DockPosition().Parent, site);
  EXPECT_EQ(p[0]->DockPosition().DockType, dtBottom);
  // The index is 1 because the layout site created by the dock holds index 0.
  EXPECT_EQ(p[0]->DockPosition().DockIndex, 1);
  p[0]->UnDock();
  log.clear();
  p[0]->OnStartDocking = [this](TdxCustomDockControl*, Integer, Integer) { log.push_back("start"); };
  p[0]->OnEndDocking = [this](TdxCustomDockControl*, TdxZone*, Integer, Integer) {
    log.push_back("end");
  };
  p[0]->OnRestoreDockPosition = [this](TdxCustomDockControl*, TdxDockPosition&) { log.push_back("restore"); };
  // A hidden candidate is skipped: nothing happens.
  site->Hide();
  // The restore event fires before the candidate is examined, so this attempt logs "restore"
  // although it docks nothing. The second attempt logs it again, followed by "start" and "end",
  // which gives the four entries checked below.
  p[0]->RestoreDockPosition(TPoint(0, 0));
  EXPECT_EQ(p[0]->ParentDockControl(), nullptr);
  site->Show();
  p[0]->RestoreDockPosition(TPoint(0, 0));
  EXPECT_EQ(Tree(site), "Site(L:client,P1:bottom)");
  EXPECT_EQ(log, (std::vector<String>{"restore", "restore", "start", "end"}));
  // A successful restore uses up the stored position.
  EXPECT_EQ(p[0]->DockPosition().Parent, nullptr);
}

TEST_F(DockTreeTest, FreeingARememberedTargetClearsTheReference) {
  // A second site on the same form, so that the remembered target can be freed while the panel
  // lives on.
  auto* inner = new TdxDockSite(form);
  inner->SetParent(form);
  p[0]->DockTo(inner, dtLeft, -1);
  p[0]->StoreDockPosition(TPoint(0, 0));
  p[0]->UnDock();
  // Lets the layout site dissolved by the undock be freed first, so that freeing the inner site is
  // tested on its own.
  Pump();
  inner->Free();
  EXPECT_EQ(p[0]->DockPosition().Parent, nullptr);
  p[0]->RestoreDockPosition(TPoint(0, 0));  // no candidate left: nothing, no crash
  EXPECT_EQ(p[0]->ParentDockControl(), nullptr);
}

TEST_F(DockTreeTest, VisibilityReachesTheLayoutSite) {
  p[0]->DockTo(site, dtLeft, -1);
  // This is the empty layout site beside P1, not its parent. An empty one has nothing of its own
  // to show, so it follows its sibling: when P1 hides, it hides too and the site has no valid
  // child left.
  TdxCustomDockControl* layout = site->Children(0);
  EXPECT_TRUE(layout->Visible());
  p[0]->Hide();
  EXPECT_FALSE(layout->Visible());
  EXPECT_EQ(site->ValidChildCount(), 0);
  p[0]->Show();
  EXPECT_TRUE(layout->Visible());
  // A layout site with children stays visible when its sibling hides.
  p[1]->DockTo(layout, dtTop, -1);
  p[0]->Hide();
  EXPECT_TRUE(layout->Visible());
}

TEST_F(DockTreeTest, DoCloseByTheManagersOptions) {
  auto* manager = new TdxDockingManager(form);
  struct Case {
    const char* name;
    TdxDockingOptions extra;
    bool closes;
  };
  // The last case sets doFreeOnClose as well, to show that a refused query stops the close
  // whatever the options say.
  for (const Case& c : {Case{"neither hides", {}, true}, Case{"undock on close", {doUndockOnClose}, true},
                        Case{"free on close", {doFreeOnClose}, true}, Case{"query refuses", {doFreeOnClose}, false}}) {
    SCOPED_TRACE(c.name);
    manager->SetOptions(dxDockingDefaultOptions + c.extra);
    TdxDockPanel* panel = new TdxDockPanel(form);
    // The name is used again in each case, and names must be unique within an owner. The panel of
    // one case must therefore be gone before the next one begins.
    panel->SetName("Closing");
    watcher.freed.clear();  // an earlier case's panel may have had the same address
    watcher.Watch(panel);
    panel->DockTo(site, dtLeft, -1);
    log.clear();
    Record(panel);
    // The fixture's close query answers with this flag.
    allowClose = c.closes;
    panel->DoClose();
    if (!c.closes) {
      EXPECT_EQ(log, (std::vector<String>{"Closing.CloseQuery"}));
      EXPECT_TRUE(panel->Visible());
      EXPECT_EQ(panel->ParentDockControl(), site);
    } else if (c.extra.Contains(doFreeOnClose)) {
      // Still there when DoClose returns; freed at the posted message.
      EXPECT_FALSE(watcher.Freed(panel));
      // The panel has already left the tree and is marked as destroyed, but its memory stays valid
      // until the message is handled. This lets a panel be closed from one of its own event
      // handlers.
      EXPECT_EQ(panel->DockingState(), dsDestroyed);
      EXPECT_EQ(Tree(site), "Site");
      Pump();
      EXPECT_TRUE(watcher.Freed(panel));
      // The panel is already freed here, so the Free after the branches must be skipped.
      continue;
    } else if (c.extra.Contains(doUndockOnClose)) {
      // With this option the panel leaves the site but stays visible, while without any option it
      // hides and keeps its place. The undock event comes after the close event.
      EXPECT_EQ(log, (std::vector<String>{"Closing.CloseQuery", "Closing.Close", "Closing.UnDock"}));
      EXPECT_EQ(panel->ParentDockControl(), nullptr);
      EXPECT_TRUE(panel->Visible());
    } else {
      EXPECT_EQ(log, (std::vector<String>{"Closing.CloseQuery", "Closing.Close"}));
      EXPECT_FALSE(panel->Visible());
      EXPECT_EQ(panel->ParentDockControl(), site);
    }
    // Frees the panel of the cases that leave it alive, docked or not, and the site must be empty
    // again for the next case.
    panel->Free();
    Pump();
    EXPECT_EQ(Tree(site), "Site");
  }
}

TEST_F(DockTreeTest, EventsFireInOrder) {
  auto* manager = new TdxDockingManager(form);
  // The manager's handlers write to the same log as the controls' own, so the order between the
  // two can be checked.
  manager->OnCreateLayoutSite = [this](TdxCustomDockControl* s, TdxCustomDockControl*) {
    log.push_back("manager.CreateLayoutSite(" + s->Name() + ")");
  };
  manager->OnLayoutChanged = [this](TdxCustomDockControl* s) { log.push_back("manager.LayoutChanged(" + s->Name() + ")"); };
  Record(site);
  Record(p[0]);
  Record(p[1]);
  p[0]->DockTo(site, dtLeft, -1);
  p[1]->DockTo(site, dtTop, -1);
  p[1]->UnDock();
  // For each dock the layout site is announced first, by the site and then by the manager,
  // followed by the panel's dock event and last the layout change. The index -1 is passed on as it
  // was given. The undock logs just its own event and the layout change, with no entry for the
  // layout site that is dissolved.
  EXPECT_EQ(log, (std::vector<String>{
                     "Site.CreateLayoutSite", "manager.CreateLayoutSite(Site)", "P1.Dock(Site,left,-1)",
                     "manager.LayoutChanged(P1)", "Site.CreateLayoutSite", "manager.CreateLayoutSite(Site)",
                     "P2.Dock(Site,top,-1)", "manager.LayoutChanged(P2)", "P2.UnDock", "manager.LayoutChanged(P2)"}));
}

TEST_F(DockTreeTest, BadInputRaisesTheTextsAndLeavesNothingBehind) {
  // The constructor below throws. C++ then releases the object's memory by itself, but an entry in
  // the docking controller would remain, so the count shows whether the failed panel was taken out
  // again.
  Integer count = DockingController()->DockControlCount();
  auto* plain = new TComponent(nullptr);
  try {
    new TdxDockPanel(plain);
    // Reached when nothing is thrown. FAIL ends the test at once, so the checks that follow do not
    // run on a wrong state.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), dock_consts::sdxInvalidOwner);
  }
  EXPECT_EQ(DockingController()->DockControlCount(), count);
  plain->Free();

  // A plain control inserted into a site goes to the form and the insertion is refused.
  auto* button = new TCustomControl(nullptr);
  try {
    site->InsertComponent(button);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "You can only insert a TdxCustomDockControl into TdxCustomDockSite "
                           "(TCustomControl is being inserted).");
  }
  // The exception does not undo the parent: the button is already on the form when the insertion
  // is refused. It has no owner, so the test frees it.
  EXPECT_EQ(button->Parent(), form);
  button->Free();

  // A panel refuses dock controls as components.
  try {
    p[0]->InsertComponent(p[1]);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "You cannot insert a TdxCustomDockControl into TdxDockPanel "
                           "(TdxDockPanel is being inserted).");
  }

  // A layout site's parent is changed only by docking operations.
  p[0]->DockTo(site, dtLeft, -1);
  // The empty layout site beside P1. It is used for the three remaining refusals, and each must
  // leave it where it is.
  TdxCustomDockControl* layout = site->Children(0);
  try {
    layout->SetParent(form);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), dock_consts::sdxInvalidParentAssigning);
  }
  EXPECT_EQ(layout->Parent(), site);
  // Inside a docking operation the new parent must still be a dock control.
  layout->BeginUpdateLayout();
  try {
    layout->SetParent(form);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The Parent of the TdxLayoutDockSite must be TdxCustomDockControl.");
  }
  layout->EndUpdateLayout();
  EXPECT_EQ(layout->Parent(), site);
  // Nor freed while its parent holds another child.
  try {
    // The layout site cannot go while P1 still sits beside it in the site. The tree checked last
    // shows that the refused free left both in place.
    layout->Free();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), dock_consts::sdxInvalidLayoutSiteDeleting);
  }
  EXPECT_EQ(Tree(site), "Site(L:client,P1:left)");
}

TEST_F(DockTreeTest, SettingAPanelsParentDocksItWithTheFirstAcceptedType) {
  // No docking type is given this way, so the types are tried in turn and the first one the site
  // accepts is used. The empty site accepts client, which comes first.
  p[0]->SetParent(site);
  EXPECT_EQ(Tree(site), "Site(L:client,P1:client)");
  p[1]->SetParent(site);  // client is taken now: left is the first accepted
  EXPECT_EQ(Tree(site), "Site(L(L:client,P1:client):client,P2:left)");
}

TEST_F(DockTreeTest, FreeingADockedPanelUndocksIt) {
  p[0]->DockTo(site, dtLeft, -1);
  p[1]->DockTo(site, dtTop, -1);
  p[1]->Free();
  // Cleared because the panel is freed, so that nothing after this uses the old pointer.
  p[1] = nullptr;
  // The tree is right as soon as Free returns. The pump below then lets the dissolved layout site
  // go, and the invariants are checked once more without it.
  EXPECT_EQ(Tree(site), "Site(L:client,P1:left)");
  Pump();
  EXPECT_EQ(CheckInvariants(site), "");
}

}  // namespace

namespace {

// Destroys controls while posted frees may still be pending, first through the site and then
// through the form. A message that arrives later must not reach a control that is already gone.
TEST_F(DockTreeTest, FreeingTheSiteOrTheFormBeforeTheDeferredFreeIsSafe) {
  p[0]->DockTo(site, dtLeft, -1);
  p[1]->DockTo(site, dtTop, -1);
  watcher.Watch(p[0]);
  site->Free();  // takes its window children with it
  // The pointer is cleared because the site no longer exists; the same is done with form below.
  site = nullptr;
  EXPECT_TRUE(watcher.Freed(p[0]));
  // The index falls to 0 because the controls registered before p[2] have been removed. One still
  // registered would keep it higher.
  EXPECT_EQ(DockingController()->DockControlIndex(p[2]), 0);  // site, P1, P2 and layouts gone

  // A control waiting for its deferred free goes with its form first.
  auto* manager = new TdxDockingManager(form);
  manager->SetOptions(dxDockingDefaultOptions + doFreeOnClose);
  auto* s2 = new TdxDockSite(form);
  s2->SetParent(form);
  p[2]->DockTo(s2, dtLeft, -1);
  // This puts the panel in the queue for its deferred free. The messages are deliberately not
  // pumped before the form is freed, so the form destroys the panel while its message is still
  // waiting.
  p[2]->DoClose();
  FreeForm(form);
  form = nullptr;
  EXPECT_EQ(DockingController()->DockControlCount(), 0);
  Pump();  // the posted message finds nothing to free
}

}  // namespace
