// Side containers nested in side containers (the option that allows it): the bounds their
// size distribution gives at each level after docking, resizing, loading, maximizing, a split
// drag and hiding; and a layout nested as deep as a layout may be, docked, loaded and resized
// (each level adjusted the next twice: 20 levels took seconds, 100 never finished).
#include <functional>
#include <map>

#include "rtl/IniFiles.h"
#include "tests/docking/DockingTestSupport.h"

using namespace korvan;

using namespace docktest;

namespace {

class NestedSideContainersTest : public DockingFixture {
 protected:
  void SetUp() override {
    DockingFixture::SetUp();
    (new TdxDockingManager(form))
        ->SetOptions(dxDockingDefaultOptions + TdxDockingOptions{doSideContainerCanInSideContainer});
    form->Show();
    Pump();
  }
  // N0 fills the site; each letter docks one more panel beside the panel docked before it
  // (L, T, R, B: left, top, right, bottom). A letter of the other axis than the one before
  // nests a new container in the last; one of the same axis joins the last container.
  void Nest(const String& shape) {
    nested.clear();
    for (size_t i = 0; i <= shape.size(); ++i) {
      auto* panel = new TdxDockPanel(form);
      panel->SetName("N" + IntToStr(Integer(i)));
      if (i == 0) {
        panel->DockTo(site, dtClient, -1);
      } else {
        static const std::map<char, TdxDockingType> sides{
            {'L', dtLeft}, {'T', dtTop}, {'R', dtRight}, {'B', dtBottom}};
        panel->DockTo(nested.back(), sides.at(shape[i - 1]), -1);
      }
      nested.push_back(panel);
    }
  }
  // A fresh form nested by `shape`, then changed.
  void NestAfresh(const String& shape, const std::function<void()>& change) {
    TearDown();
    SetUp();
    Nest(shape);
    if (change) change();
  }
  static String Turning(Integer levels) {
    String shape;
    for (Integer i = 0; i < levels; ++i) shape += i % 2 ? 'B' : 'R';
    return shape;
  }
  // The bounds of every control below the site's layout site: "H:0,0,400,300(N0:... V:...(...))".
  static String Bounds(TdxCustomDockControl* c) {
    String s;
    for (Integer i = 0; i < c->ChildCount(); ++i) {
      TdxCustomDockControl* k = c->Children(i);
      if (dynamic_cast<TdxLayoutDockSite*>(k)) continue;
      if (!s.empty()) s += " ";
      s += NameOf(k) + ":" + IntToStr(k->Left()) + "," + IntToStr(k->Top()) + "," + IntToStr(k->Width()) + "," +
           IntToStr(k->Height());
      if (k->ChildCount() > 0) s += "(" + Bounds(k) + ")";
    }
    return s;
  }
  // The visible children of every side container follow one another along its axis from its
  // start, fill it unless each is at its minimum, and span it across; the first fault, "" when
  // none.
  static String CheckTiling(TdxCustomDockControl* c) {
    if (auto* s = dynamic_cast<TdxSideContainerDockSite*>(c); s && !s->ActiveChild() && s->ValidChildCount() > 1) {
      bool horizontal = s->GetHeadDockType() == dtLeft;
      Integer along = horizontal ? s->ClientWidth() : s->ClientHeight();
      Integer across = horizontal ? s->ClientHeight() : s->ClientWidth();
      Integer end = 0;
      bool allAtMinimum = true;
      for (Integer i = 0; i < s->ChildCount(); ++i) {
        if (!s->IsValidChild(s->Children(i))) continue;
        TdxCustomDockControl* k = s->Children(i);
        String where = s->Name() + ", child " + IntToStr(i);
        if (s->GetChildPosition(i) != end) return where + ": starts at " + IntToStr(s->GetChildPosition(i));
        if ((horizontal ? k->Height() : k->Width()) != across) return where + ": does not span the container";
        end += s->GetChildSize(i);
        allAtMinimum = allAtMinimum && s->GetChildSize(i) == s->GetChildMinSize(i);
      }
      if (end != along && !allAtMinimum) return s->Name() + ": the children end at " + IntToStr(end);
    }
    for (Integer i = 0; i < c->ChildCount(); ++i) {
      String inner = CheckTiling(c->Children(i));
      if (!inner.empty()) return inner;
    }
    return "";
  }
  void SaveLayout(TMemIniFile& ini) { DockingController()->SaveLayoutToIniFile(&ini, form); }
  void LoadLayout(TMemIniFile& ini) { DockingController()->LoadLayoutFromIniFile(&ini, form); }

  std::vector<TdxDockPanel*> nested;
};

// The bounds the adjustment gave level by level before it ran once per container; but after a
// resize the later children start where the grown first one ends (they stayed overlapping it).
TEST_F(NestedSideContainersTest, BoundsAtEachLevelAfterEachKindOfChange) {
  struct Case {
    const char* name;
    const char* shape;
    std::function<void()> change;
    const char* bounds;
  };
  const Case cases[] = {
      {"six levels docked", "RBRBRB", nullptr,
       "H:0,0,400,300(N0:0,0,215,300 V:215,0,185,300(N1:0,0,185,160 H:0,160,185,140(N2:0,0,20,140 "
       "V:20,0,165,140(N3:0,0,165,20 H:0,20,165,120(N4:0,0,20,120 V:20,0,145,120(N5:0,0,145,20 "
       "N6:0,20,145,100))))))"},
      {"six levels, the site resized", "RBRBRB", [this] { site->SetBounds(0, 0, 460, 350); },
       "H:0,0,460,350(N0:0,0,245,350 V:245,0,215,350(N1:0,0,215,185 H:0,185,215,165(N2:0,0,35,165 "
       "V:35,0,180,165(N3:0,0,180,33 H:0,33,180,132(N4:0,0,28,132 V:28,0,152,132(N5:0,0,152,26 "
       "N6:0,26,152,106))))))"},
      // The layout holds the site's size too: the lengths read win over the shrunk site's.
      {"six levels loaded after the site shrank", "RBRBRB",
       [this] {
         TMemIniFile ini;
         SaveLayout(ini);
         site->SetBounds(0, 0, 300, 250);
         LoadLayout(ini);
       },
       "H:0,0,400,300(N0:0,0,215,300 V:215,0,185,300(N1:0,0,185,160 H:0,160,185,140(N2:0,0,20,140 "
       "V:20,0,165,140(N3:0,0,165,20 H:0,20,165,120(N4:0,0,20,120 V:20,0,145,120(N5:0,0,145,20 "
       "N6:0,20,145,100))))))"},
      {"six levels towards the start", "LTLTLT", nullptr,
       "H:0,0,400,300(V:0,0,185,300(H:0,0,185,140(V:0,0,165,140(H:0,0,165,120(V:0,0,145,120(N6:0,0,145,100 "
       "N5:0,100,145,20) N4:145,0,20,120) N3:0,120,165,20) N2:165,0,20,140) N1:0,140,185,160) "
       "N0:185,0,215,300)"},
      {"levels of two and three children", "RRBTLLB", nullptr,
       "H:0,0,400,300(N0:0,0,122,300 N1:122,0,93,300 V:215,0,185,300(N2:0,0,185,90 "
       "H:0,90,185,140(V:0,0,92,140(N6:0,0,92,20 N7:0,20,92,120) N5:92,0,73,140 N4:165,0,20,140) "
       "N3:0,230,185,70))"},
      {"a panel of the middle level maximized", "RRBTLLB", [this] { nested[3]->DoMaximize(); },
       "H:0,0,400,300(N0:0,0,122,300 N1:122,0,93,300 V:215,0,185,300(N2:0,0,185,20 "
       "H:0,20,185,28(V:0,0,92,28(N6:0,0,92,20 N7:0,20,92,20) N5:92,0,73,28 N4:165,0,20,28) "
       "N3:0,48,185,252))"},
      {"a split of the middle level dragged", "RRBTLLB",
       [this] { nested[2]->SideContainer()->ResizeChild(nested[2], 17); },
       "H:0,0,400,300(N0:0,0,122,300 N1:122,0,93,300 V:215,0,185,300(N2:0,0,185,107 "
       "H:0,107,185,123(V:0,0,92,123(N6:0,0,92,20 N7:0,20,92,103) N5:92,0,73,123 N4:165,0,20,123) "
       "N3:0,230,185,70))"},
      {"a panel of the outer level hidden", "RRBTLLB", [this] { nested[1]->SetVisible(false); },
       "H:0,0,400,300(N0:0,0,169,300 N1:122,0,93,300 V:169,0,231,300(N2:0,0,231,90 "
       "H:0,90,231,140(V:0,0,108,140(N6:0,0,108,20 N7:0,20,108,120) N5:108,0,88,140 N4:196,0,35,140) "
       "N3:0,230,231,70))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NestAfresh(c.shape, c.change);
    EXPECT_EQ(Bounds(site), c.bounds);
    EXPECT_EQ(CheckInvariants(site), "");
    Pump();
  }
}

// A layout saved and loaded straight back gives every split back as it was saved (the inner
// containers adjusted while the client area of the ones around them was still empty: their
// children went down to their minimum lengths and then shared the length out evenly, 160 and
// 140 came back as 150 and 150).
TEST_F(NestedSideContainersTest, ALayoutLoadedBackGivesEverySplitBack) {
  struct Case {
    const char* name;
    const char* shape;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"one container", "B", nullptr},
      {"a container in a container", "RB", nullptr},
      {"the same the other way round", "BR", nullptr},
      {"six levels", "RBRBRB", nullptr},
      {"six levels towards the start", "LTLTLT", nullptr},
      {"levels of two and three children", "RRBTLLB", nullptr},
      {"a split of the middle level dragged", "RRBTLLB",
       [this] { nested[2]->SideContainer()->ResizeChild(nested[2], 17); }},
      {"a panel of the middle level maximized", "RRBTLLB", [this] { nested[3]->DoMaximize(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NestAfresh(c.shape, c.change);
    String saved = Bounds(site);
    TMemIniFile ini;
    SaveLayout(ini);
    LoadLayout(ini);
    EXPECT_EQ(Bounds(site), saved);
    Pump();
    EXPECT_EQ(Bounds(site), saved);
    EXPECT_EQ(CheckInvariants(site), "");
  }
}

// As deep as a layout may be (99 containers, the last panel 100 levels below the site): docked,
// loaded back and resized, every level shares its length out.
TEST_F(NestedSideContainersTest, ALayoutNestedAsDeepAsALayoutMayBeDocksLoadsAndResizes) {
  Nest(Turning(dxMaxLayoutNesting - 1));
  String tree = Tree(site);
  EXPECT_EQ(CheckInvariants(site), "");
  EXPECT_EQ(CheckTiling(site), "");
  TMemIniFile ini;
  SaveLayout(ini);
  LoadLayout(ini);
  EXPECT_EQ(Tree(site), tree);
  EXPECT_EQ(CheckInvariants(site), "");
  EXPECT_EQ(CheckTiling(site), "");
  for (TPoint size : {TPoint(460, 350), TPoint(250, 200), TPoint(400, 300)}) {
    site->SetBounds(0, 0, size.X, size.Y);
    EXPECT_EQ(CheckTiling(site), "") << size.X << " x " << size.Y;
  }
}

}  // namespace
