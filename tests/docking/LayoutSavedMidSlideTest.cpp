// A layout saved while an auto-hidden control is out of its bar (shown, sliding in or out) is
// written as the layout stands at rest: the save equals the one made once the control is back
// on its bar, the load gives that layout back (each control's place, visibility, size and
// auto-hide as written), a save after the load equals the first, and one after a second load
// equals that one byte for byte.
// Once failed: P1 docked at a side, P2 docked at the same side and auto-hidden (shown at once),
// P1 docked again: the empty layout site standing for the client area beside P2 was written
// visible at the size it had while P2 was out, and the load, which puts P2 at rest, hid it: the
// next save wrote it hidden at its original size.
#include "rtl/IniFiles.h"
#include "tests/docking/DockingTestSupport.h"

using namespace korvan;

using namespace docktest;

namespace {

class LayoutSavedMidSlideTest : public DockingFixture {
 protected:
  void SetUp() override {
    DockingFixture::SetUp();
    FillFormWithSite();
    // The pointer rests away from the site: a shown control goes back at the hide timer.
    S().MoveMouseTo(TPoint(1200, 750));
  }
  // Advances the clock until no control of the site slides (a second at most).
  void SlideToItsEnd() {
    for (int i = 0; i < 100 && site->MovingControl(); ++i) Advance(10);
  }
  // The bounds of every dock control of the form, "Name:left,top,width,height;" each.
  String Bounds() {
    String all;
    for (Integer i = 0; i < DockingController()->DockControlCount(); ++i) {
      TdxCustomDockControl* c = DockingController()->DockControls(i);
      if (c->ParentForm() != form || c->IsFreed()) continue;
      all += NameOf(c) + ":" + IntToStr(c->Left()) + "," + IntToStr(c->Top()) + "," + IntToStr(c->Width()) + "," +
             IntToStr(c->Height()) + ";";
    }
    return all;
  }
  // The layout saved now, with a control out of its bar: the save leaves every control where it
  // stands, equals the one made once the control is back on its bar, the load gives it back, a
  // save after the load equals the first and one after a second load that one byte for byte.
  void ExpectSavedNowLoadsBackAsAtRest() {
    const String before = Bounds();
    const String saved = SavedLayout(form);
    EXPECT_EQ(Bounds(), before) << "moved by the save";
    site->HideShownControlImmediately(false);
    Pump();
    EXPECT_EQ(FirstDifference(saved, SavedLayout(form)), "") << "against the save at rest";
    LoadLayout(form, saved);
    Pump();
    EXPECT_EQ(LoadedLayoutFault(form, saved), "");
    const String again = SavedLayout(form);
    EXPECT_EQ(FirstDifference(NamedLayout(saved), NamedLayout(again)), "");
    LoadLayout(form, again);
    Pump();
    EXPECT_EQ(FirstDifference(again, SavedLayout(form)), "") << "loaded a second time";
  }

};

// P1 docked at a side, P2 at the same side and auto-hidden, then P1 docked at the same side or
// another, hidden or floated; the layout saved at a moment of P2's slide.
TEST_F(LayoutSavedMidSlideTest, ALayoutSavedAtAnyMomentOfASlideLoadsBackAsItStandsAtRest) {
  const TdxDockingType sides[] = {dtLeft, dtTop, dtRight, dtBottom};
  enum Then { SameSide, OtherSide, Hidden, Floated };
  enum Moment { ShownBeforeTheSlide, MidSlideIn, AtTheEndOfTheSlideIn, MidSlideOut, SlidOut, ImmediatelyHidden };
  const char* thenNames[] = {"P1 docked again at the same side", "P1 docked at another side", "P1 hidden",
                             "P1 floated"};
  const char* momentNames[] = {"shown, before its slide starts", "mid-slide in", "at the end of its slide in",
                               "mid-slide out", "slid out", "hidden at once (immediate option)"};
  for (TdxDockingType side : sides)
    for (Then then : {SameSide, OtherSide, Hidden, Floated})
      for (Moment moment : {ShownBeforeTheSlide, MidSlideIn, AtTheEndOfTheSlideIn, MidSlideOut, SlidOut,
                            ImmediatelyHidden}) {
        SCOPED_TRACE(TypeName(side) + ", " + thenNames[then] + ", saved " + momentNames[moment]);
        TearDown();
        SetUp();
        if (moment == ImmediatelyHidden) {
          auto* manager = new TdxDockingManager(form);
          manager->SetOptions(dxDockingDefaultOptions + TdxDockingOptions{doImmediatelyHideOnAutoHide});
        }
        p[0]->DockTo(site, side, -1);
        p[1]->DockTo(site, side, -1);
        p[1]->SetAutoHide(true);
        switch (then) {
          case SameSide: p[0]->DockTo(site, side, -1); break;
          case OtherSide: p[0]->DockTo(site, side == dtLeft ? dtTop : dtLeft, -1); break;
          case Hidden: p[0]->SetVisible(false); break;
          case Floated: p[0]->MakeFloating(600, 100); break;
        }
        Pump();  // (sites left empty go)
        ASSERT_TRUE(p[1]->AutoHide());
        switch (moment) {
          case ShownBeforeTheSlide: ASSERT_EQ(site->ShownControl(), p[1]); break;
          case MidSlideIn:
            Advance(500);  // the hide timer: the pointer is elsewhere
            Advance(30);
            ASSERT_EQ(site->MovingControl(), p[1]);
            break;
          case AtTheEndOfTheSlideIn:
            Advance(500);
            SlideToItsEnd();
            ASSERT_EQ(site->ShownControl(), nullptr);
            break;
          case MidSlideOut:
          case SlidOut:
            site->HideShownControlImmediately(false);
            site->ShowControl(p[1]);
            if (moment == MidSlideOut) {
              Advance(30);
              ASSERT_EQ(site->MovingControl(), p[1]);
            } else {
              SlideToItsEnd();
              ASSERT_EQ(site->ShownControl(), p[1]);
            }
            break;
          case ImmediatelyHidden: ASSERT_EQ(site->ShownControl(), nullptr); break;
        }
        ExpectSavedNowLoadsBackAsAtRest();
      }
}

// A side container of three panels docked at a side and auto-hidden, shown from its bar; while
// it is out (shown, or still sliding out) a panel inside it is hidden, shown, docked into it,
// maximized or given a length; the layout saved then, or as it slides back in.
TEST_F(LayoutSavedMidSlideTest, AControlChangedInsideWhileOutOfItsBarIsSavedAsItsReturnToRestLeavesIt) {
  enum Change { ChildHidden, ChildShown, ChildDocked, ChildMaximized, ChildGivenALength };
  enum Moment { Shown, MidSlideIn, MidSlideOut };
  const char* changeNames[] = {"P2 hidden", "P3 shown", "P4 docked into it", "P1 maximized", "P2 given a length"};
  const char* momentNames[] = {"while shown", "mid-slide in", "mid-slide out (changed then)"};
  for (TdxDockingType side : {dtLeft, dtTop, dtRight, dtBottom})
    for (Change change : {ChildHidden, ChildShown, ChildDocked, ChildMaximized, ChildGivenALength})
      for (Moment moment : {Shown, MidSlideIn, MidSlideOut}) {
        SCOPED_TRACE(TypeName(side) + ", " + changeNames[change] + ", saved " + momentNames[moment]);
        TearDown();
        SetUp();
        // Along the side: the panels share the side's length, which the slide stretches.
        const TdxDockingType along = side == dtLeft || side == dtRight ? dtBottom : dtRight;
        p[0]->DockTo(site, side, -1);
        p[1]->DockTo(p[0], along, -1);
        p[2]->DockTo(p[1], along, -1);
        if (change == ChildShown) p[2]->SetVisible(false);
        Pump();
        TdxCustomDockControl* container = p[0]->ParentDockControl();
        ASSERT_TRUE(dynamic_cast<TdxSideContainerDockSite*>(container)) << Tree(site);
        container->SetAutoHide(true);
        Pump();
        site->HideShownControlImmediately(false);
        site->ShowControl(container);
        if (moment == MidSlideOut) {
          Advance(30);
          ASSERT_EQ(site->MovingControl(), container);
        } else {
          SlideToItsEnd();
          ASSERT_EQ(site->ShownControl(), container);
        }
        switch (change) {
          case ChildHidden: p[1]->SetVisible(false); break;
          case ChildShown: p[2]->SetVisible(true); break;
          case ChildDocked: p[3]->DockTo(p[2], along, -1); break;
          case ChildMaximized: ASSERT_TRUE(p[0]->CanMaximize()); p[0]->DoMaximize(); break;
          case ChildGivenALength:
            if (along == dtRight) p[1]->SetWidth(p[1]->Width() + 37);
            else p[1]->SetHeight(p[1]->Height() + 37);
            break;
        }
        if (moment != MidSlideOut) Pump();
        if (moment == MidSlideIn) {
          if (site->ShownControl() == container) Advance(500);  // the hide timer: the pointer is elsewhere
          Advance(30);
        }
        SCOPED_TRACE(Tree(site) + (site->MovingControl() ? ", sliding" : site->ShownControl() ? ", shown" : ", at rest"));
        ExpectSavedNowLoadsBackAsAtRest();
      }
}

// A side container auto-hidden with side containers nested three deep inside it (P1 beside a
// container of P2 beside a container of P3 and P4; the option that allows it), shown from its
// bar; while it is out, a panel of the deepest container is hidden or given a length, or nothing
// changes; the layout saved then, or as it slides back in: every control inside is written as at
// rest, however deep it stands.
TEST_F(LayoutSavedMidSlideTest, ControlsDeepInsideAControlOutOfItsBarAreSavedAsAtRest) {
  enum Change { Unchanged, DeepestHidden, DeepestGivenALength };
  enum Moment { Shown, MidSlideIn };
  const char* changeNames[] = {"nothing changed", "P4 hidden", "P4 given a length"};
  const char* momentNames[] = {"while shown", "mid-slide in"};
  for (TdxDockingType side : {dtLeft, dtTop})
    for (Change change : {Unchanged, DeepestHidden, DeepestGivenALength})
      for (Moment moment : {Shown, MidSlideIn}) {
        SCOPED_TRACE(TypeName(side) + ", " + changeNames[change] + ", saved " + momentNames[moment]);
        TearDown();
        SetUp();
        (new TdxDockingManager(form))
            ->SetOptions(dxDockingDefaultOptions + TdxDockingOptions{doSideContainerCanInSideContainer});
        const TdxDockingType along = side == dtLeft ? dtBottom : dtRight;
        const TdxDockingType across = along == dtBottom ? dtRight : dtBottom;
        p[0]->DockTo(site, side, -1);
        p[1]->DockTo(p[0], along, -1);
        p[2]->DockTo(p[1], across, -1);
        p[3]->DockTo(p[2], along, -1);
        Pump();
        TdxCustomDockControl* out = p[0]->ParentDockControl();
        ASSERT_TRUE(dynamic_cast<TdxSideContainerDockSite*>(out)) << Tree(site);
        int depth = 0;  // of P4 inside the container
        for (TdxCustomDockControl* c = p[3]; c && c != out; c = c->ParentDockControl()) ++depth;
        ASSERT_EQ(depth, 3) << Tree(site);
        out->SetAutoHide(true);
        Pump();
        site->HideShownControlImmediately(false);
        site->ShowControl(out);
        SlideToItsEnd();
        ASSERT_EQ(site->ShownControl(), out);
        switch (change) {
          case Unchanged: break;
          case DeepestHidden: p[3]->SetVisible(false); break;
          case DeepestGivenALength:
            if (along == dtRight) p[3]->SetWidth(p[3]->Width() + 23);
            else p[3]->SetHeight(p[3]->Height() + 23);
            break;
        }
        Pump();
        if (moment == MidSlideIn) {
          if (site->ShownControl() == out) Advance(500);  // the hide timer: the pointer is elsewhere
          Advance(30);
          ASSERT_EQ(site->MovingControl(), out);
        }
        SCOPED_TRACE(Tree(site));
        ExpectSavedNowLoadsBackAsAtRest();
      }
}

// The save lays a control out of its bar at rest for a moment, which raises its events: a handler
// that frees the site then, or a panel beside it, leaves a save of what is left, nothing freed in
// it.
TEST_F(LayoutSavedMidSlideTest, AHandlerFreeingControlsWhileTheSaveLaysOutAtRestLeavesThemOut) {
  for (bool freeSite : {false, true}) {
    SCOPED_TRACE(freeSite ? "the site freed" : "a panel beside it freed");
    TearDown();
    SetUp();
    p[0]->DockTo(site, dtLeft, -1);
    p[1]->DockTo(site, dtLeft, -1);
    p[2]->DockTo(site, dtRight, -1);
    p[1]->SetAutoHide(true);
    Pump();
    site->HideShownControlImmediately(false);
    site->ShowControl(p[1]);
    SlideToItsEnd();
    ASSERT_EQ(site->ShownControl(), p[1]);
    int ran = 0;
    p[1]->OnLayoutChanged = [&](TdxCustomDockControl*) {
      if (ran++ == 0) (freeSite ? static_cast<TObject*>(site) : p[2])->Free();
    };
    const String saved = SavedLayout(form);
    ASSERT_GT(ran, 0) << "the save raised no event of the control out of its bar";
    if (freeSite) {
      EXPECT_EQ(saved.find("Site"), String::npos) << saved;
    } else {
      EXPECT_EQ(saved.find("P3"), String::npos) << saved;
      EXPECT_NE(saved.find("P2"), String::npos) << saved;
    }
    ReleaseHeldObjects();
  }
}

}  // namespace
