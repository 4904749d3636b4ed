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

// A length program code sets on an item of a side container (growing or shrinking, the first
// item or a later one, either axis, an item that is a container itself) gives the item that
// length as far as the others' minimums let it, and the items still follow one another without
// a gap or an overlap (the bounds asked were applied over those the container gave: a panel
// asked 241 of a 140 container stood 88 high with the next one at 241, out of view).
TEST_F(NestedSideContainersTest, ALengthSetInCodeKeepsTheItemsOneAfterAnother) {
  struct Case {
    const char* name;
    TdxDockingType side;  // P2 docks to this side of the site, P3 to the same side of P2
    int item;             // 1: P2, 2: P3
    std::function<void(TdxCustomDockControl*)> change;
    Integer length;  // the item's length afterwards
  };
  auto height = [](Integer h) { return [h](TdxCustomDockControl* c) { c->SetHeight(h); }; };
  auto width = [](Integer w) { return [w](TdxCustomDockControl* c) { c->SetWidth(w); }; };
  // The container of P2 and P3 is 140 high at the bottom, 185 wide at the right; the items'
  // minimum is 52 either way.
  const Case cases[] = {
      {"the first item grown past the container", dtBottom, 1, height(241), 88},
      {"the first item grown", dtBottom, 1, height(80), 80},
      {"the first item shrunk below its minimum", dtBottom, 1, height(30), 52},
      {"the second item grown past the container", dtBottom, 2, height(241), 88},
      {"the second item grown", dtBottom, 2, height(80), 80},
      {"the second item shrunk", dtBottom, 2, height(60), 60},
      {"the first item grown past a horizontal container", dtRight, 1, width(241), 133},
      {"the first item of a horizontal container shrunk", dtRight, 1, width(70), 70},
      {"the second item grown past a horizontal container", dtRight, 2, width(241), 133},
      {"the second item of a horizontal container shrunk below its minimum", dtRight, 2, width(25), 52},
      {"new bounds of the first item", dtBottom, 1, [](TdxCustomDockControl* c) { c->SetBounds(7, 9, 50, 77); }, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    p[0]->DockTo(site, dtClient, -1);
    p[1]->DockTo(site, c.side, -1);
    p[2]->DockTo(p[1], c.side, -1);
    Pump();
    TdxCustomDockControl* item = p[c.item];
    c.change(item);
    EXPECT_EQ(CheckTiling(site), "") << Bounds(site);
    EXPECT_EQ(c.side == dtBottom ? item->Height() : item->Width(), c.length) << Bounds(site);
    Pump();
    EXPECT_EQ(CheckTiling(site), "") << Bounds(site);
  }
}

// The same inside nested containers: an item set in code at each level, and a container that
// is itself an item given a new length.
TEST_F(NestedSideContainersTest, ALengthSetInCodeInsideNestedContainersKeepsEveryLevelTiled) {
  struct Case {
    const char* name;
    int item;  // the panel, or -1: the container of the last panel
    bool vertical;
    Integer length;
  };
  const Case cases[] = {
      {"an outer item grown", 0, false, 390}, {"an outer item shrunk", 0, false, 30},
      {"a middle item grown", 3, true, 290},  {"a middle item shrunk", 3, true, 21},
      {"the innermost item grown", 6, true, 400}, {"the innermost item shrunk", 5, true, 25},
      {"a container grown", -1, false, 350},  {"a container shrunk", -1, false, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NestAfresh("RBRBRB", nullptr);
    TdxCustomDockControl* item = c.item >= 0 ? nested[c.item] : nested.back()->ParentDockControl();
    if (c.vertical)
      item->SetHeight(c.length);
    else
      item->SetWidth(c.length);
    EXPECT_EQ(CheckTiling(site), "") << Bounds(site);
    EXPECT_EQ(CheckInvariants(site), "");
    Pump();
    EXPECT_EQ(CheckTiling(site), "") << Bounds(site);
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
