// Random sequences of what a user and a program do with dock panels (docking to the site and to
// other panels, tabbing, floating, auto-hide, closing with each manager option, activating,
// hiding, freeing and making panels, saving and loading the layout, dragging captions and
// clicking caption buttons with the mouse), while the handlers of every dock control, site,
// container and the manager take the same steps and free panels, containers, the site, the
// manager or the form. After every step, once the program is back in its message loop,
// everything freed is gone, and what is left is consistent: the controller lists only live
// controls of the form, one for each; the trees, the hide bars and the float forms agree with
// each other; every name is found and free names are free.
#include <functional>
#include <optional>
#include <set>

#include "docking/internal/dxDockZones.h"
#include "rtl/IniFiles.h"
#include "tests/docking/DockingTestSupport.h"
#include "tests/support/RandomRun.h"
#include "tests/support/SequenceSeeds.h"

using namespace korvan;

using namespace docktest;

namespace {

class DockingCallSequenceTest : public DockingFixture {
 protected:
  // The first fault of the docking state, "" when none.
  String Fault() {
    TdxDockingController* c = DockingController();
    TForm* f = formRef.Get();
    if (HeldObjectCount() != 0) return "objects freed while in use outlived the message loop";
    for (const TWeakRef<TObject>& gone : freed)
      if (gone) return "a freed object is alive in the message loop";
    // The controller lists live dock controls of the form once each; so does the form.
    std::set<TdxCustomDockControl*> registered;
    for (Integer i = 0; i < c->DockControlCount(); ++i) {
      TdxCustomDockControl* d = c->DockControls(i);
      if (!registered.insert(d).second) return d->Name() + " is registered twice";
      if (d->IsFreed() || d->IsDestroying())
        return d->Name() + " is registered while going" + (d->IsFreed() ? " (freed)" : "") +
               (d->DockingState() == dsDestroyed ? " (closed)" : "");
      if (!f || d->Owner() != f) return d->Name() + " is registered for no live form";
    }
    Integer owned = 0;
    if (f) {
      for (Integer i = 0; i < f->ComponentCount(); ++i) {
        TComponent* k = f->Components(i);
        if (!k->Name().empty() && f->FindComponent(k->Name()) != k) return k->Name() + " is not found by its name";
        auto* d = dynamic_cast<TdxCustomDockControl*>(k);
        if (!d) continue;
        ++owned;
        if (!registered.count(d)) return d->Name() + " is not registered";
      }
    }
    if (owned != c->DockControlCount()) return "the controller counts " + IntToStr(c->DockControlCount()) + ", the form " + IntToStr(owned);
    if (c->ActiveDockControl() && !registered.count(c->ActiveDockControl())) return "the active control is gone";
    if (c->DockingControl() || c->ResizingControl()) return "a drag or resize outlived the input";
    // The trees: parent links and lists agree, window parents and alignments follow them, a
    // plain host holds no child or a layout site and a control, containers hold controls.
    for (TdxCustomDockControl* d : registered) {
      if (TdxCustomDockControl* p = d->ParentDockControl()) {
        if (!registered.count(p)) return d->Name() + " has a parent that is gone";
        if (d->DockIndex() < 0) return d->Name() + " is not listed by its parent";
        continue;
      }
      // A control standing alone has its window nowhere (the site stands on the form, a float
      // site on its float form).
      if (!dynamic_cast<TdxDockSite*>(d) && !dynamic_cast<TdxFloatDockSite*>(d) && d->Parent())
        return d->Name() + " stands alone with its window in " + d->Parent()->Name();
      String tree = CheckInvariants(d);
      if (!tree.empty()) return tree;
      String hosts = CheckHosts(d);
      if (!hosts.empty()) return hosts;
    }
    // Auto-hide: the site's bars hold registered controls whose auto-hide is on, each once.
    if (TdxDockSite* s = siteRef.Get()) {
      std::set<TdxCustomDockControl*> onBars;
      for (Integer b = 0; b < 4; ++b) {
        TdxDockSiteHideBar* bar = s->HideBars(b);
        for (Integer i = 0; i < bar->ControlCount(); ++i) {
          TdxCustomDockControl* d = bar->Controls(i);
          if (!registered.count(d)) return "a hide bar holds a control that is gone";
          if (!onBars.insert(d).second) return d->Name() + " is on two hide bars";
          if (!d->AutoHide()) return d->Name() + " is on a hide bar without auto-hide";
          if (d->AutoHideHostSite() != s) return d->Name() + " is on a bar of a site it is not in";
        }
      }
      for (TdxCustomDockControl* d : registered)
        if (d->AutoHide() && d->AutoHideHostSite() == s && !onBars.count(d)) return d->Name() + " is auto-hidden on no bar";
      if (s->ShownControl() && !onBars.count(s->ShownControl())) return "the shown control is on no bar";
    }
    // Float sites hold one control each and their float form shows it.
    for (TdxCustomDockControl* d : registered)
      if (auto* fs = dynamic_cast<TdxFloatDockSite*>(d)) {
        if (fs->ChildCount() != 1) return fs->Name() + " floats " + IntToStr(fs->ChildCount()) + " controls";
        if (!fs->FloatFormOf()) return fs->Name() + " has no float form";
        if (fs->FloatFormOf()->FloatSite() != fs) return fs->Name() + "'s float form holds another site";
      }
    // Float forms belong to live float sites.
    for (Integer i = 0; i < Application->ComponentCount(); ++i)
      if (auto* ff = dynamic_cast<TdxFloatForm*>(Application->Components(i)))
        if (!ff->FloatSite() || !registered.count(ff->FloatSite())) return "a float form outlived its site";
    return "";
  }

  std::vector<TdxCustomDockControl*> Controls() {
    std::vector<TdxCustomDockControl*> all;
    TdxDockingController* c = DockingController();
    for (Integer i = 0; i < c->DockControlCount(); ++i)
      if (!c->DockControls(i)->IsFreed()) all.push_back(c->DockControls(i));
    return all;
  }
  std::vector<TdxDockPanel*> Panels() {
    std::vector<TdxDockPanel*> all;
    for (TdxCustomDockControl* d : Controls())
      if (auto* panel = dynamic_cast<TdxDockPanel*>(d)) all.push_back(panel);
    return all;
  }

  TWeakRef<TForm> formRef;
  TWeakRef<TdxDockSite> siteRef;
  // One seeded run of `stepCount` steps on a fresh form; false when it found a fault (reported).
  bool RunSeed(unsigned seed, int stepCount);

  TWeakRef<TdxDockingManager> managerRef;
  std::vector<TWeakRef<TObject>> freed;
};

// Seeded random steps with handlers that take the same steps; after each step the program is
// back in its message loop and the docking state is checked (see Fault).
bool DockingCallSequenceTest::RunSeed(unsigned seed, int stepCount) {
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TearDown();
    SetUp();
    freed.clear();
    site->SetAlign(alClient);
    auto* manager = new TdxDockingManager(form);
    manager->SetName("Manager");
    formRef = form;
    siteRef = site;
    managerRef = manager;
    DockThreePanelsAndShow();
    TMemIniFile layout;
    DockingController()->SaveLayoutToIniFile(&layout, form);
    int made = 4, text = 0;
    bool inHandler = false;
    const char* event = "";  // the event whose handler runs
    const TdxDockingType types[] = {dtClient, dtLeft, dtTop, dtRight, dtBottom};
    std::function<void()> arm;
    int step = 0;
    bool failed = false;  // a fault found ends the run
    std::vector<String> steps;  // what was done, for the report of a fault
    testing_support::TRandomRun run(seed, 12, [&](int kind) {
      TForm* f = formRef.Get();
      if (!f || failed) return;
      steps.push_back((inHandler ? "  " + String(event) + " step " : String("step ")) + IntToStr(kind) + " in " +
                      (siteRef ? Tree(siteRef.Get()) : String("no site")));
      auto note = [&](TComponent* c) {
        auto* d = dynamic_cast<TdxCustomDockControl*>(c);
        steps.back() += String(" ") + (d ? NameOf(d) + "/" : String()) + (c ? c->Name() : String("-"));
      };
      std::vector<TdxCustomDockControl*> controls = Controls();
      std::vector<TdxDockPanel*> panels = Panels();
      auto pick = [&](const auto& list) -> std::remove_cvref_t<decltype(list[0])> {
        return list.empty() ? nullptr : list[size_t(run.Pick(int(list.size())))];
      };
      auto freeIt = [&](TComponent* o) {
        note(o);
        if (!o || o->IsFreed()) return;
        TWeakRef<TObject> ref(o);
        try {
          if (o == f)
            FreeForm(f);
          else
            o->Free();
        } catch (const Exception&) {
          // A layout site that holds controls, a float site with its control: they refuse.
          return;
        }
        freed.push_back(ref);
      };
      TdxDockPanel* panel = pick(panels);
      switch (kind) {
        case 0:  // free a panel
          freeIt(panel);
          break;
        case 1:  // free any dock control (a container, a layout or float site, the dock site)
          freeIt(pick(controls));
          break;
        case 2:  // dock a panel to a control with a type
          if (TdxCustomDockControl* target = pick(controls); panel && target) {
            TdxDockingType t = types[run.Pick(5)];
            note(panel);
            note(target);
            steps.back() += " " + TypeName(t);
            panel->DockTo(target, t, -1);
          }
          break;
        case 3:
          note(panel);
          if (panel) panel->UnDock();
          break;
        case 4:
          note(panel);
          if (panel) panel->MakeFloating(600 + run.Pick(100), 50 + run.Pick(100));
          break;
        case 5:  // auto-hide of a panel or a container
          if (TdxCustomDockControl* d = pick(controls)) {
            note(d);
            d->SetAutoHide(!d->AutoHide());
          }
          break;
        case 6:  // a close (what a caption's close button does; layout sites have none)
          if (TdxCustomDockControl* d = pick(controls); d && !dynamic_cast<TdxLayoutDockSite*>(d)) {
            note(d);
            d->DoClose();
          }
          break;
        case 7:
          if (TdxCustomDockControl* d = pick(controls)) {
            note(d);
            d->Activate();
          }
          break;
        case 8:
          note(panel);
          if (panel) panel->SetVisible(!panel->Visible());
          break;
        case 9:  // the manager's options: what a close does
          if (TdxDockingManager* m = managerRef.Get()) {
            TdxDockingOptions o = dxDockingDefaultOptions;
            switch (run.Pick(3)) {
              case 0: o.Include(doFreeOnClose); break;
              case 1: o.Include(doUndockOnClose); break;
              default: break;
            }
            if (run.Pick(2)) o.Include(doSideContainerCanInSideContainer);
            m->SetOptions(o);
          }
          break;
        case 10:  // the manager, the form
          if (run.Pick(4) == 0)
            freeIt(managerRef.Get());
          else if (inHandler && run.Pick(8) == 0)
            freeIt(f);
          break;
        case 11:  // a caption changed, a panel put back
          if (panel && run.Pick(2))
            panel->SetCaption("C" + IntToStr(++text));
          else if (panel && panel->DockingState() == dsFloating)
            panel->RestoreDockPosition(TPoint(600, 100));
          break;
        // The steps of the test only (input runs the message loop, which a handler must not).
        case 12: {  // a new panel
          auto* made1 = new TdxDockPanel(f);
          made1->SetName("P" + IntToStr(++made));
          made1->SetCaption("Panel " + IntToStr(made));
          if (TdxDockSite* s = siteRef.Get()) made1->DockTo(s, types[1 + run.Pick(4)], -1);
          break;
        }
        case 13:  // the layout saved or loaded
          if (run.Pick(3) == 0) {
            layout.Clear();
            DockingController()->SaveLayoutToIniFile(&layout, f);
          } else {
            try {
              DockingController()->LoadLayoutFromIniFile(&layout, f);
            } catch (const Exception&) {
              // A layout that names a control now missing its section (the site freed) is
              // refused as a whole.
            }
          }
          break;
        case 14:  // a panel's caption dragged somewhere with the mouse
          if (panel && panel->HandleAllocated() && IsWindowVisible(panel->Handle()) && panel->HasCaption()) {
            RECT r;
            GetWindowRect(panel->Handle(), &r);
            POINT from{r.Left + (panel->CaptionTextRect().Left + panel->CaptionTextRect().Right) / 2,
                       r.Top + (panel->CaptionTextRect().Top + panel->CaptionTextRect().Bottom) / 2};
            POINT to{20 + run.Pick(460), 20 + run.Pick(360)};
            // Only a caption in sight is dragged: a float form's frame over it would start the
            // form's own move, whose loop waits for a release this step has not sent yet.
            if (WindowFromPoint(from) != panel->Handle()) break;
            S().MouseDownAt(from);
            S().MoveMouseTo(POINT{from.X, from.Y + 30});
            S().MoveMouseTo(to);
            S().MouseUpAt(to);
          }
          break;
        case 15:  // a caption button clicked (close, hide, maximize)
          if (TdxCustomDockControl* d = pick(controls); d && d->HandleAllocated() && IsWindowVisible(d->Handle())) {
            const TRect* buttons[] = {&d->CaptionCloseButtonRect(), &d->CaptionHideButtonRect(),
                                      &d->CaptionMaximizeButtonRect()};
            const TRect b = *buttons[run.Pick(3)];
            if (!b.IsEmpty()) {
              // The time passed runs the handlers of what slides in or out, which may free the
              // control: it is clicked only while it is there.
              TWeakRef<TdxCustomDockControl> ref(d);
              Advance(1000);
              if (ref && d->HandleAllocated() && IsWindowVisible(d->Handle()))
                S().Click(d->Handle(), ClientPoint(d, Center(b)));
            }
          }
          break;
        case 16:  // time passes: auto-hidden controls slide in and out
          Advance(100 + run.Pick(800));
          break;
      }
    });
    // Every event of every dock control, site, container and of the manager may take a step.
    auto handler = [&](const char* name) {
      const char* was = event;
      const bool nested = inHandler;
      event = name;
      inHandler = true;
      run.Handler();
      inHandler = nested;
      event = was;
    };
    arm = [&] {
      for (TdxCustomDockControl* d : Controls()) {
        d->OnActivate = [&](TdxCustomDockControl*, bool) { handler("OnActivate"); };
        d->OnClose = [&](TdxCustomDockControl*) { handler("OnClose"); };
        d->OnCloseQuery = [&](TdxCustomDockControl*, bool&) { handler("OnCloseQuery"); };
        d->OnDock = [&](TdxCustomDockControl*, TdxCustomDockControl*, TdxDockingType, Integer) { handler("OnDock"); };
        d->OnUnDock = [&](TdxCustomDockControl*, TdxCustomDockControl*) { handler("OnUnDock"); };
        d->OnLayoutChanged = [&](TdxCustomDockControl*) { handler("OnLayoutChanged"); };
        d->OnMakeFloating = [&](TdxCustomDockControl*, Integer, Integer) { handler("OnMakeFloating"); };
        d->OnAutoHideChanged = [&](TdxCustomDockControl*) { handler("OnAutoHideChanged"); };
        d->OnAutoHideChanging = [&](TdxCustomDockControl*) { handler("OnAutoHideChanging"); };
        d->OnGetAutoHidePosition = [&](TdxCustomDockControl*, TdxAutoHidePosition&) { handler("OnGetAutoHidePosition"); };
        d->OnStartDocking = [&](TdxCustomDockControl*, Integer, Integer) { handler("OnStartDocking"); };
        d->OnEndDocking = [&](TdxCustomDockControl*, TdxZone*, Integer, Integer) { handler("OnEndDocking"); };
        d->OnDocking = [&](TdxCustomDockControl*, TdxZone*, Integer, Integer, bool&) { handler("OnDocking"); };
        d->OnCanDocking = [&](TdxCustomDockControl*, TdxCustomDockControl*, TdxZone*, Integer, Integer, bool&) {
          handler("OnCanDocking");
        };
        d->OnCustomDrawDockingSelection = [&](TdxCustomDockControl*, HDC, TdxZone*, TRect, bool, bool&) { handler("OnCustomDrawDockingSelection"); };
        d->OnStartResizing = [&](TdxCustomDockControl*, TdxZone*, Integer, Integer) { handler("OnStartResizing"); };
        d->OnEndResizing = [&](TdxCustomDockControl*, TdxZone*, Integer, Integer) { handler("OnEndResizing"); };
        d->OnCanResize = [&](TdxCustomDockControl*, Integer, Integer, bool&) { handler("OnCanResize"); };
        d->OnUpdateDockZones = [&](TdxCustomDockControl*, TdxZoneList&) { handler("OnUpdateDockZones"); };
        d->OnUpdateResizeZones = [&](TdxCustomDockControl*, TdxZoneList&) { handler("OnUpdateResizeZones"); };
        d->OnCreateLayoutSite = [&](TdxCustomDockControl*, TdxCustomDockControl*) { handler("OnCreateLayoutSite"); };
        d->OnCreateTabContainer = [&](TdxCustomDockControl*, TdxCustomDockControl*) { handler("OnCreateTabContainer"); };
        d->OnCreateSideContainer = [&](TdxCustomDockControl*, TdxCustomDockControl*) { handler("OnCreateSideContainer"); };
        d->OnCreateFloatSite = [&](TdxCustomDockControl*, TdxCustomDockControl*) { handler("OnCreateFloatSite"); };
        d->OnStoreDockPosition = [&](TdxCustomDockControl*, TdxDockPosition&) { handler("OnStoreDockPosition"); };
        d->OnRestoreDockPosition = [&](TdxCustomDockControl*, TdxDockPosition&) { handler("OnRestoreDockPosition"); };
        d->OnParentChanging = [&](TObject*) { handler("OnParentChanging"); };
        d->OnParentChanged = [&](TObject*) { handler("OnParentChanged"); };
        d->OnVisibleChanging = [&](TObject*) { handler("OnVisibleChanging"); };
        d->OnVisibleChanged = [&](TObject*) { handler("OnVisibleChanged"); };
        d->OnResize = [&](TObject*) { handler("OnResize"); };
        if (auto* c = dynamic_cast<TdxContainerDockSite*>(d))
          c->OnActiveChildChanged = [&](TdxContainerDockSite*, TdxCustomDockControl*) { handler("OnActiveChildChanged"); };
        if (auto* s = dynamic_cast<TdxDockSite*>(d)) {
          s->OnShowControl = [&](TdxDockSite*, TdxCustomDockControl*) { handler("OnShowControl"); };
          s->OnHideControl = [&](TdxDockSite*, TdxCustomDockControl*) { handler("OnHideControl"); };
        }
        if (auto* fs = dynamic_cast<TdxFloatDockSite*>(d))
          fs->OnSetFloatFormCaption = [&](TdxCustomDockControl*, TdxFloatForm*) { handler("OnSetFloatFormCaption"); };
      }
      if (TdxDockingManager* m = managerRef.Get()) {
        m->OnLayoutChanged = [&](TdxCustomDockControl*) { handler("OnLayoutChanged"); };
        m->OnActiveDockControlChanged = [&](TObject*) { handler("OnActiveDockControlChanged"); };
        m->OnCreateTabContainer = [&](TdxCustomDockControl*, TdxCustomDockControl*) { handler("OnCreateTabContainer"); };
        m->OnUpdateDockZones = [&](TdxCustomDockControl*, TdxZoneList&) { handler("OnUpdateDockZones"); };
      }
    };
    // Test steps: all 17 kinds; handler steps: the first 12 (no input, no time, no loads).
    run.Run(stepCount, 17, arm, [&] {
      ++step;
      if (failed) return;
      Pump();
      steps.push_back("  = " + (siteRef ? Tree(siteRef.Get()) : String("no site")));
      if (steps.size() > 300) steps.erase(steps.begin(), steps.end() - 30);  // a report shows 30
      String fault = Fault();
      if (fault.empty()) return;
      failed = true;
      String trail;
      for (size_t i = steps.size() > 30 ? steps.size() - 30 : 0; i < steps.size(); ++i) trail += steps[i] + "\n";
      // Every tree of the form, each control with the parent it links to.
      String trees;
      for (TdxCustomDockControl* d : Controls())
        if (!d->ParentDockControl()) trees += " " + Tree(d);
      for (TdxCustomDockControl* d : Controls())
        if (TdxCustomDockControl* pd = d->ParentDockControl()) trees += " " + d->Name() + "->" + pd->Name();
      ADD_FAILURE() << "step " << step << ": " << fault << "; the site: " << (siteRef ? Tree(siteRef.Get()) : String("gone"))
                    << "\ntrees:" << trees << "\nlast steps:\n" << trail;
    });
    // The form goes while the handlers it calls exist.
    if (TForm* f = formRef.Get()) FreeForm(f);
    Pump();
    return !failed;
  }
}

TEST_F(DockingCallSequenceTest, RandomDockingWithHandlersThatFreeAndChange) {
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 12, 50);
  for (unsigned seed = seeds.First; seed < seeds.First + unsigned(seeds.Count); ++seed)
    if (!RunSeed(seed, seeds.Steps)) break;
}

// Seeds of fresh runs that found a fault, each on its own road (50 steps).
TEST_F(DockingCallSequenceTest, KeptSeeds) {
  const struct {
    unsigned seed;
    const char* fault;
  } kept[] = {
      {481591099, "a float form freed by a load: the form focused a panel a handler had focused as it undocked"},
      {917392002, "a side container closed out of the site with a panel auto-hidden inside"},
      {621127005, "the site freed by a handler with a panel auto-hidden inside an auto-hidden container"},
      {410959650, "a panel floated by its OnResize as the first step of its slide resizes it"},
      {1550676281, "a layout load taking a panel off its bar while a handler frees the form: the panel's resize raised its event on the freed form"},
      {736768918, "a panel freed while auto-hidden and shown: a handler of its hide undocks another, and the release of the controls standing apart read the freed panel on its bar"},
      {76118268, "the site freed by a handler with a panel auto-hidden inside an auto-hidden tab container: the panels' windows stayed in their sliding windows"},
      {494954903, "a float form shown by a float, whose showing made the panel's window: a handler freed the panel and another the float site, and the showing went on with the freed form"},
      {631058275, "a panel floated by a handler of the dock type change as it joins a float site: both float sites listed it"},
      {814330333, "an auto-hidden tab container freed: a handler of its auto-hide switch freed the site, and its undock raised events inside the freed site"},
      {531681266, "an auto-hidden panel freed: a handler of its auto-hide switch freed the form, and the panel stayed on the bar the site read as the form ended"},
      {755423276, "a handler of a caption drag's zone update docks the dragged panel elsewhere: its window lost the mouse, and the drag outlived the button going up elsewhere"},
      {855123623, "a panel docked into a tab container while a handler of its window's move frees the site around it, and the move under way takes the container out again: the panel was listed there with its window nowhere"},
      {117070721, "a load hides the shown auto-hidden tab container, a handler frees the site: the container ended with its sliding window, whose release let it go alive, nameless and empty"},
      {771914211, "a handler of a panel's window move undocks a panel, and one of that frees the site with a tab container auto-hidden inside: the container ended with its sliding window, whose release let it go alive and empty"},
      {1052248923, "a panel's window moves into its sliding window, and a handler of the focus leaving frees its tab container: the panel came back on the bar of a site it no longer stood in"},
      {897190060, "a handler of the site's visibility change as a load reads the site docks a panel to it: the read added its children beside the panel"},
      {983284057, "a handler of a drag's preview floats the dragged panel, whose window lost the mouse and cancelled the drag: the preview went on with a zone the cancel had freed"},
      {1006744133, "a handler of a load's layout change floats the panel just read into a tab container: the emptied container went and left its layout site holding a layout site alone"},
      {678350373, "a handler of the window move as a load reads a panel floats it: the read then switched on the panel's stored auto-hide in the float site"},
      {325455743, "a panel freed: a handler of its auto-hide switch as it undocks frees the site, and the undock raised the manager's layout change for the panel inside the freed site"},
      {1055587019, "a panel switching auto-hide on: handlers of the switch dock another panel back into the site, which moves the panel into a new layout site, and hide it, which ends the switch: its window stayed in the site"},
      {709248284, "a layout site taken out of the site for a new panel: a handler of the focus leaving its window docks a panel into it, and one of that move frees the site, so the layout site read as freed until its window left and stayed holding one control"},
      {322003463, "a panel undocked from its tab container by a handler of the focus leaving as the layout site holding them leaves the site for a new panel, and a handler of the panel's parent change frees the site: the panel read as freed, and its window stayed in the container, listed nowhere"},
      {732609921, "the site freed by code with a panel auto-hidden on its bar: the panel's resize as it leaves the bar frees it, and it ended while the site still read its children"},
      {633774400, "an auto-hidden panel hidden: a handler of its showing again as it leaves its bar switches auto-hide back on, and the handler's position put it on a second bar while it was still on the first; the removal then put it back on the first"},
  };
  for (const auto& k : kept) {
    SCOPED_TRACE(k.fault);
    RunSeed(k.seed, 50);
  }
}

}  // namespace
