// Random dock trees built step by step as a program builds them (panels, some made without a
// name, docked to the site and to each other on every side and as tabs, side containers nested
// or not, panels and containers auto-hidden, hidden, maximized, floated, lengths set in code on
// any control, the site resized): after every step the items of every side container follow one
// another without a gap or an overlap; at the end, with every auto-hidden control at rest, a
// layout saved, loaded and saved again is the same layout, and loading it once more changes
// nothing.
// CI runs a fixed set of seeds; fresh ones by hand (a failure names its seed and replays with
// KORVAN_SEQUENCE_SEED=<seed> KORVAN_SEQUENCE_COUNT=1):
//   KORVAN_SEQUENCE_SEED=<first> KORVAN_SEQUENCE_COUNT=<n> build-asan/tests/test_docking
//       --gtest_filter='DockingLayoutSequenceTest.*Random*'
// or `scripts/fuzz.sh sequence <seconds>`.
#include <cstdlib>
#include <random>

#include "rtl/IniFiles.h"
#include "tests/docking/DockingTestSupport.h"
#include "tests/support/SequenceSeeds.h"

using namespace korvan;

using namespace docktest;

namespace {

class DockingLayoutSequenceTest : public DockingFixture {
 protected:
  // One seeded tree of `steps` steps; false when it found a fault (reported). With
  // `anyMoment` the layout is saved at a moment the seed picks (an auto-hidden control shown,
  // sliding in or out), else at rest.
  bool RunSeed(unsigned seed, int steps, bool anyMoment = false);
  // With every auto-hidden control at rest, the layout saved, loaded and saved again, and loaded
  // once more: the first difference or fault, "" when none.
  String RoundTripFault();
  // The layout saved at a moment `rng` picks: the save equals the one made at rest, the load
  // puts every control where it was written, the save after it equals the first, and one after
  // a second load that one byte for byte. The first fault, "" when none; `moment` tells it.
  String AnyMomentFault(std::mt19937& rng, String& moment);

  std::vector<TdxCustomDockControl*> Controls() {
    std::vector<TdxCustomDockControl*> all;
    TdxDockingController* c = DockingController();
    for (Integer i = 0; i < c->DockControlCount(); ++i)
      if (!c->DockControls(i)->IsFreed() && !c->DockControls(i)->IsDestroying()) all.push_back(c->DockControls(i));
    return all;
  }
  std::vector<TdxDockPanel*> panels;
};

bool DockingLayoutSequenceTest::RunSeed(unsigned seed, int steps, bool anyMoment) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  TearDown();
  SetUp();
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  site->SetAlign(alClient);
  auto* manager = new TdxDockingManager(form);
  TdxDockingOptions options = dxDockingDefaultOptions;
  if (pick(2)) options.Include(doSideContainerCanInSideContainer);
  if (pick(2)) options.Include(doImmediatelyHideOnAutoHide);
  manager->SetOptions(options);
  form->Show();
  Pump();
  panels.assign(p, p + 4);
  const TdxDockingType types[] = {dtClient, dtLeft, dtTop, dtRight, dtBottom};
  std::vector<String> done;  // the steps taken, for the report of a fault
  if (options.Contains(doSideContainerCanInSideContainer)) done.push_back("option: side containers nest");
  if (options.Contains(doImmediatelyHideOnAutoHide)) done.push_back("option: immediate hide on auto-hide");
  auto fail = [&](const String& what) {
    String trail;
    for (const String& d : done) trail += d + "\n";
    ADD_FAILURE() << what << "\nthe site: " << Tree(site) << "\nsteps:\n" << trail;
    return false;
  };
  for (int step = 0; step < steps; ++step) {
    std::vector<TdxCustomDockControl*> controls = Controls();
    TdxDockPanel* panel = panels[size_t(pick(int(panels.size())))];
    TdxCustomDockControl* any = controls[size_t(pick(int(controls.size())))];
    String note;
    switch (pick(10)) {
      case 0:  // a new panel
        panel = new TdxDockPanel(form);
        if (pick(4)) panel->SetName("P" + IntToStr(Integer(panels.size()) + 1));  // else made without a name
        panel->SetCaption("Panel " + IntToStr(Integer(panels.size()) + 1));
        panels.push_back(panel);
        [[fallthrough]];
      case 1:
      case 2: {  // a panel docked to the site or to a docked control
        TdxCustomDockControl* target = pick(3) ? any : site;
        TdxDockingType t = types[pick(5)];
        note = panel->Name() + " docked to " + NameOf(target) + "/" + target->Name() + " " + TypeName(t);
        if (target != panel && target->ParentForm() == form && target->TopMostDockControl() == site) panel->DockTo(target, t, -1);
        break;
      }
      case 3:
      case 4: {  // a length set in code
        Integer length = 10 + pick(500);
        note = NameOf(any) + "/" + any->Name() + " given " + IntToStr(length);
        switch (pick(3)) {
          case 0: any->SetWidth(length); note += " wide"; break;
          case 1: any->SetHeight(length); note += " high"; break;
          default: {
            Integer left = pick(50), top = pick(50), height = 10 + pick(500);
            any->SetBounds(left, top, length, height);
            note += " wide by bounds " + IntToStr(left) + " " + IntToStr(top) + " " + IntToStr(height) + " high";
            break;
          }
        }
        break;
      }
      case 5:  // auto-hide switched
        note = NameOf(any) + "/" + any->Name() + " auto-hide " + (any->AutoHide() ? "off" : "on");
        any->SetAutoHide(!any->AutoHide());
        break;
      case 6:  // hidden or shown
        note = panel->Name() + (panel->Visible() ? " hidden" : " shown");
        panel->SetVisible(!panel->Visible());
        break;
      case 7:  // maximized or restored
        note = NameOf(any) + "/" + any->Name() + " maximize";
        if (any->CanMaximize()) any->DoMaximize();
        break;
      case 8:  // floated or undocked
        if (pick(2)) {
          Integer x = 600 + pick(100), y = 50 + pick(100);
          note = panel->Name() + " floated at " + IntToStr(x) + " " + IntToStr(y);
          panel->MakeFloating(x, y);
        } else {
          note = panel->Name() + " undocked";
          panel->UnDock();
        }
        break;
      default: {  // the site resized
        Integer width = 300 + pick(400), height = 250 + pick(300);
        note = "form resized to " + IntToStr(width) + " " + IntToStr(height);
        form->SetBounds(10, 10, width, height);
        break;
      }
    }
    done.push_back(note);
    Pump();
    String tiling = CheckTiling(site);
    if (!tiling.empty()) return fail("after step " + std::to_string(step) + ": " + tiling + "\n" + Tree(site));
  }
  if (anyMoment) {
    std::mt19937 momentRng(seed);  // (apart from the steps': the same trees as at rest)
    String moment;
    String fault = AnyMomentFault(momentRng, moment);
    done.push_back("saved " + moment);
    return fault.empty() || fail(fault);
  }
  String fault = RoundTripFault();
  return fault.empty() || fail(fault);
}

String DockingLayoutSequenceTest::AnyMomentFault(std::mt19937& rng, String& moment) {
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // The pointer away from the site: a shown control goes back at the hide timer.
  S().MoveMouseTo(TPoint(1200, 750));
  std::vector<TdxCustomDockControl*> onBars;
  for (TdxCustomDockControl* c : Controls())
    if (c->AutoHide() && site->GetHideBarByControl(c)) onBars.push_back(c);
  const int kind = pick(3);
  if (kind == 1 && !onBars.empty()) {  // one slid out from its bar for some steps
    TdxCustomDockControl* c = onBars[size_t(pick(int(onBars.size())))];
    const int ms = pick(160);
    moment = NameOf(c) + "/" + c->Name() + " shown from its bar, " + std::to_string(ms) + " ms on";
    site->HideShownControlImmediately(false);
    site->ShowControl(c);
    Advance(uint64_t(ms));
  } else if (kind == 2) {  // the one shown on its way back
    const int ms = 500 + pick(160);
    moment = std::to_string(ms) + " ms on";
    Advance(uint64_t(ms));
  } else {
    moment = "as the steps left it";
  }
  if (site->MovingControl()) moment += " (" + site->MovingControl()->Name() + " sliding)";
  else if (site->ShownControl()) moment += " (" + site->ShownControl()->Name() + " shown)";
  const String saved = SavedLayout(form);
  site->HideShownControlImmediately(false);
  Pump();
  if (String d = FirstDifference(saved, SavedLayout(form)); !d.empty()) return "saved against saved at rest: " + d;
  LoadLayout(form, saved);
  Pump();
  if (String f = LoadedLayoutFault(form, saved); !f.empty()) return "loaded: " + f;
  const String again = SavedLayout(form);
  if (String d = FirstDifference(NamedLayout(saved), NamedLayout(again)); !d.empty())
    return "saved, loaded and saved again: " + d;
  LoadLayout(form, again);
  Pump();
  if (String d = FirstDifference(again, SavedLayout(form)); !d.empty()) return "loaded a second time: " + d;
  return "";
}

String DockingLayoutSequenceTest::RoundTripFault() {
  // Every auto-hidden control at rest: a load puts them there.
  site->HideShownControlImmediately(false);
  Pump();
  const String saved = SavedLayout(form);
  LoadLayout(form, saved);
  Pump();
  if (String tiling = CheckTiling(site); !tiling.empty()) return "after the load: " + tiling;
  const String again = SavedLayout(form);
  if (String d = FirstDifference(NamedLayout(saved), NamedLayout(again)); !d.empty())
    return "saved, loaded and saved again: " + d;
  LoadLayout(form, again);
  Pump();
  if (String d = FirstDifference(NamedLayout(again), NamedLayout(SavedLayout(form))); !d.empty())
    return "loaded a second time: " + d;
  return "";
}

// Seeds of fresh runs that found a fault, run with the fixed set: 120 (a side container its
// hidden children hid, given a length in code, then shown by a panel docked into it, kept its
// old original length, which the save wrote and the load replaced).
const unsigned KeptSeeds[] = {120};

TEST_F(DockingLayoutSequenceTest, RandomTreesSaveLoadSaveAlikeAndKeepTheirItemsTiled) {
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 40, 30);
  for (unsigned seed = seeds.First; seed < seeds.First + unsigned(seeds.Count); ++seed)
    if (!RunSeed(seed, seeds.Steps)) break;
  if (std::getenv("KORVAN_SEQUENCE_SEED")) return;  // (fresh seeds only)
  for (unsigned seed : KeptSeeds)
    if (!RunSeed(seed, seeds.Steps)) break;
}

// Seeds of fresh runs saved at any moment that found a fault, run with the fixed set: 412 and
// 494 (a side container out of its bar whose children were hidden, shown, docked or resized
// meanwhile was written at the sizes its children had as it left the bar, not at those its
// return to rest gives).
const unsigned KeptMomentSeeds[] = {412, 494};

// The same trees saved at any moment of an auto-hidden control's slide load back as they stand
// at rest.
TEST_F(DockingLayoutSequenceTest, RandomTreesSavedAtAnyMomentLoadBackAsTheyStandAtRest) {
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 60, 30);
  for (unsigned seed = seeds.First; seed < seeds.First + unsigned(seeds.Count); ++seed)
    if (!RunSeed(seed, seeds.Steps, true)) break;
  if (std::getenv("KORVAN_SEQUENCE_SEED")) return;  // (fresh seeds only)
  for (unsigned seed : KeptMomentSeeds)
    if (!RunSeed(seed, seeds.Steps, true)) break;
}

}  // namespace
