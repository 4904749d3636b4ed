// Layout sections: the keys of a control's section in their order, the children's sections
// after their parent's, round trips through a store in memory and through a file, controls
// the form lacks created from their stored class, and damaged layouts refused before the
// first control changes; layouts nested to the deepest level loaded with each control's zones
// updated once, a deeper one refused.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "rtl/IniFiles.h"
#include "tests/docking/DockingTestSupport.h"

using namespace korvan;

using namespace docktest;

namespace {

class LayoutSectionsTest : public DockingFixture {
 protected:
  // Site(L(L, T(P1, P2):left), P3:right auto-hidden...) with P4 floating.
  void SetUp() override {
    DockingFixture::SetUp();
    FillFormWithSite();
  }
  void BuildTree() {
    p[0]->DockTo(site, dtLeft, -1);
    p[1]->DockTo(p[0], dtClient, -1);
    p[2]->DockTo(site, dtRight, -1);
    p[2]->SetWidth(150);
    p[0]->TabContainer()->SetActiveChildIndex(0);
    p[3]->DockTo(site, dtBottom, -1);
    p[3]->SetAutoHide(true);
    Pump();
  }
  String Dir() {
    if (dir_.empty()) {
      dir_ = (std::filesystem::temp_directory_path() / "korvan_docklayout_XXXXXX").string();
      if (!mkdtemp(dir_.data())) ADD_FAILURE() << "no temp dir";
    }
    return dir_;
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    DockingFixture::TearDown();
  }
  // The state a layout restores: the tree, sizes, active tab, auto-hide edge.
  String State() {
    String s = Tree(site);
    s += " P3w=" + IntToStr(p[2]->Width());
    if (auto* tc = p[0]->TabContainer()) s += " active=" + IntToStr(tc->ActiveChildIndex());
    s += " P4ah=" + IntToStr(p[3]->AutoHide()) + "@" + IntToStr(p[3]->AutoHidePosition());
    return s;
  }
  String dir_;
};

// The form's site holding `levels` layout sites, each the only child of the one before, and
// P1 inside the last: P1's section lies `levels` + 1 levels below the site's.
void WriteNestedLayout(TMemIniFile& ini, Integer levels) {
  for (Integer i = 0; i <= levels + 1; ++i) {
    String s = "N" + IntToStr(i);
    bool layoutSite = i > 0 && i <= levels;
    ini.WriteString(s, "ClassName", i == 0 ? "TdxDockSite" : layoutSite ? "TdxLayoutDockSite" : "TdxDockPanel");
    ini.WriteString(s, "Name", i == 0 ? String("Site") : layoutSite ? "Nested" + IntToStr(i) : String("P1"));
    ini.WriteString(s, "ParentForm", "Form1");
    ini.WriteInteger(s, "ChildCount", i <= levels ? 1 : 0);
    if (i <= levels) ini.WriteString(s, "Children0", "N" + IntToStr(i + 1));
    ini.WriteInteger(s, "DockType", i == 0 ? dtNone : dtClient);
  }
}

TEST_F(LayoutSectionsTest, KeysInOrderAndChildrenAfterTheirParent) {
  p[0]->DockTo(site, dtLeft, -1);
  TMemIniFile ini;
  DockingController()->SaveControlLayout(&ini, site);
  // The site's own section, then the layout site with its children, then P1.
  TStringList sections{kStandalone};
  ini.ReadSections(&sections);
  std::vector<String> order;
  for (Integer i = 0; i < sections.Count(); ++i) order.push_back(ini.ReadString(sections[i], "Name", ""));
  EXPECT_EQ(order, (std::vector<String>{"Site", "dxLayoutDockSite1", "P1"}));
  String s = IntToStr(DockingController()->DockControlIndex(p[0]));
  TStringList keys{kStandalone};
  ini.ReadSection(s, &keys);
  std::vector<String> got;
  for (Integer i = 0; i < keys.Count(); ++i) got.push_back(keys[i]);
  EXPECT_EQ(got, (std::vector<String>{"ClassName", "Name", "ParentForm", "ChildCount", "DockType", "AllowDockLeft",
                                      "AllowDockTop", "AllowDockRight", "AllowDockBottom", "AllowDockClient",
                                      "AllowDockClientsLeft", "AllowDockClientsTop", "AllowDockClientsRight",
                                      "AllowDockClientsBottom", "AllowDockClientsClient", "AllowFloating",
                                      "CaptionButtonClose", "CaptionButtonHide", "CaptionButtonMaximize", "Dockable",
                                      "Width", "Height", "OriginalWidth", "OriginalHeight", "Visible", "AutoHide",
                                      "StoredAutoHide"}));
  EXPECT_EQ(ini.ReadString(s, "ClassName", ""), "TdxDockPanel");
  EXPECT_EQ(ini.ReadString(s, "ParentForm", ""), "Form1");
  EXPECT_EQ(ini.ReadInteger(s, "DockType", -1), Integer(dtLeft));
  // The parent names its children by their sections.
  String parent = IntToStr(DockingController()->DockControlIndex(p[0]->ParentDockControl()));
  EXPECT_EQ(ini.ReadInteger(parent, "ChildCount", 0), 2);
  EXPECT_EQ(ini.ReadString(parent, "Children1", ""), s);
}

TEST_F(LayoutSectionsTest, RoundTripThroughMemoryGivesTheSavedTreeBack) {
  BuildTree();
  p[3]->MakeFloating(0, 0);  // (auto-hide goes with floating)
  p[3]->DockTo(site, dtBottom, -1);
  p[3]->SetAutoHide(true);
  String saved = State();
  ASSERT_EQ(saved, "Site(L(L(L:client,T(P1:client,P2:client):left):client,P3:right):client,P4:bottom) P3w=150 "
                   "active=0 P4ah=1@3");
  TMemIniFile ini;
  DockingController()->SaveLayoutToIniFile(&ini, form);
  // Change everything, then load.
  p[3]->SetAutoHide(false);
  p[1]->MakeFloating(600, 200);  // a float site and form that the layout does not hold
  p[2]->DockTo(p[0], dtBottom, -1);
  p[2]->SetWidth(90);
  Pump();
  ASSERT_NE(State(), saved);
  DockingController()->LoadLayoutFromIniFile(&ini, form);
  Pump();
  EXPECT_EQ(State(), saved);
  EXPECT_EQ(CheckInvariants(site), "");
  EXPECT_EQ(p[1]->FloatForm(), nullptr);
  for (Integer i = 0; i < Application->ComponentCount(); ++i)
    EXPECT_FALSE(dynamic_cast<TdxFloatForm*>(Application->Components(i)));
}

TEST_F(LayoutSectionsTest, RoundTripThroughAFileWithAFloatingControl) {
  BuildTree();
  p[3]->SetAutoHide(false);
  p[3]->MakeFloating(700, 250);
  Pump();
  String path = Dir() + "/layout.ini";
  DockingController()->SaveLayoutToIniFile(path, form);
  // The file is UTF-8 text of sections and keys.
  std::ifstream in(path);
  String first;
  std::getline(in, first);
  EXPECT_EQ(first.front(), '[');
  p[3]->DockTo(site, dtTop, -1);
  p[0]->UnDock();
  Pump();
  DockingController()->LoadLayoutFromIniFile(path, form);
  Pump();
  EXPECT_EQ(p[3]->DockingState(), dsFloating);
  ASSERT_TRUE(p[3]->FloatForm());
  EXPECT_EQ(p[3]->FloatForm()->Left(), 700);
  EXPECT_EQ(p[3]->FloatForm()->Top(), 250);
  EXPECT_EQ(Tree(site), "Site(L(L:client,T(P1:client,P2:client):left):client,P3:right)");
}

// A control the layout names that awaits its deferred free when the load runs (the float site
// its panel just left, a panel closed to be freed) is made anew from its section. (Read into
// the tree, the float site refused its free at the message loop with the panel in it, and the
// closed panel left the loaded tree there.)
TEST_F(LayoutSectionsTest, AControlAwaitingItsFreeIsMadeAnewByTheLoad) {
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"the float site its panel left", [&] { p[3]->DockTo(site, dtTop, -1); }},
      {"the panel closed to be freed", [&] {
         auto* manager = new TdxDockingManager(form);
         manager->SetOptions(dxDockingDefaultOptions + doFreeOnClose);
         p[3]->DoClose();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    BuildTree();
    p[3]->SetAutoHide(false);
    p[3]->MakeFloating(700, 250);
    Pump();
    TMemIniFile ini;
    DockingController()->SaveLayoutToIniFile(&ini, form);
    c.leave();
    ASSERT_TRUE(dynamic_cast<TdxCustomDockControl*>(form->FindComponent("P4"))) << "the close is deferred";
    DockingController()->LoadLayoutFromIniFile(&ini, form);
    EXPECT_NO_THROW(Pump());
    auto* p4 = dynamic_cast<TdxDockPanel*>(form->FindComponent("P4"));
    ASSERT_TRUE(p4);
    EXPECT_EQ(p4->DockingState(), dsFloating);
    ASSERT_TRUE(p4->FloatForm());
    EXPECT_EQ(p4->FloatForm()->Left(), 700);
    EXPECT_EQ(Tree(site), "Site(L(L:client,T(P1:client,P2:client):left):client,P3:right)");
    EXPECT_EQ(CheckInvariants(site), "");
  }
}

TEST_F(LayoutSectionsTest, AFormHoldingOnlyPanelsGetsTheSitesCreated) {
  BuildTree();
  TMemIniFile ini;
  DockingController()->SaveLayoutToIniFile(&ini, form);
  String saved = Tree(site);
  FreeForm(form);
  Pump();
  TForm* fresh = NewForm("Form1");
  for (int i = 0; i < 4; ++i) {
    p[i] = new TdxDockPanel(fresh);
    p[i]->SetName("P" + IntToStr(i + 1));
  }
  fresh->Show();
  Pump();
  DockingController()->LoadLayoutFromIniFile(&ini, fresh);
  Pump();
  auto* created = dynamic_cast<TdxDockSite*>(fresh->FindComponent("Site"));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->Parent(), fresh);
  EXPECT_EQ(Tree(created), saved);
  EXPECT_TRUE(p[3]->AutoHide());
  // A section read without a form finds it by its stored name.
  String s = IntToStr(DockingController()->DockControlIndex(p[2]));
  EXPECT_EQ(FindGlobalComponent("Form1"), fresh);
  ini.WriteInteger(IntToStr(0), "Width", 0);
  EXPECT_NO_THROW(DockingController()->LoadControlLayout(&ini, nullptr, s, nullptr));
}

TEST_F(LayoutSectionsTest, ADamagedLayoutRaisesAndChangesNothing) {
  BuildTree();
  TMemIniFile good;
  DockingController()->SaveLayoutToIniFile(&good, form);
  String root = IntToStr(DockingController()->DockControlIndex(site));
  String panel = IntToStr(DockingController()->DockControlIndex(p[2]));
  String parentOfPanel = IntToStr(DockingController()->DockControlIndex(p[2]->ParentDockControl()));
  String tabs = IntToStr(DockingController()->DockControlIndex(p[0]->TabContainer()));
  p[2]->UnDock();
  Pump();
  String before = State();
  struct Case {
    const char* name;
    std::function<void(TMemIniFile&)> damage;
    String fault;
  };
  Case cases[] = {
      {"a line that is no key", [](TMemIniFile& ini) { ini.SetText(ini.Text() + "garbage\n"); }, "is neither a section nor a key"},
      {"a missing section", [&](TMemIniFile& ini) { ini.EraseSection(panel); }, "[" + panel + "] it names is missing"},
      {"a section reached twice",
       [&](TMemIniFile& ini) { ini.WriteString(root, "Children" + IntToStr(ini.ReadInteger(root, "ChildCount", 0)), panel);
                               ini.WriteInteger(root, "ChildCount", ini.ReadInteger(root, "ChildCount", 0) + 1); },
       "section [" + panel + "]: the section is reached twice"},
      {"an unregistered class",
       [&](TMemIniFile& ini) { ini.WriteString(panel, "Name", "Nobody"); ini.WriteString(panel, "ClassName", "TNoSuchPanel"); },
       "section [" + panel + "]: \"TNoSuchPanel\" is no registered dock control class"},
      {"a dock type out of range", [&](TMemIniFile& ini) { ini.WriteInteger(panel, "DockType", 9); },
       "section [" + panel + "]: the dock type 9 is out of range"},
      // Loading made the panel its own parent and then looked for its top-most parent for ever.
      {"a panel named as its own child",
       [&](TMemIniFile& ini) { ini.WriteInteger(panel, "ChildCount", 1); ini.WriteString(panel, "Children0", "90");
                               ini.WriteString("90", "ClassName", "TdxDockPanel"); ini.WriteString("90", "Name", "P3");
                               ini.WriteString("90", "ParentForm", "Form1"); ini.WriteInteger("90", "DockType", 5); },
       "section [90]: the control \"P3\" is named twice"},
      // The tab container is freed and made again from its class: an unknown class there raised
      // only after the tree was taken apart.
      {"an unknown class for a recreated site",
       [&](TMemIniFile& ini) { ini.WriteString(tabs, "ClassName", "TNoSuchContainer"); },
       "section [" + tabs + "]: \"TNoSuchContainer\" is no registered dock control class"},
      {"a name that is no component name", [&](TMemIniFile& ini) { ini.WriteString(panel, "Name", "P 3!"); },
       "section [" + panel + "]: \"P 3!\" is no valid component name"},
      // Loading a store with nothing for the form undocked every panel.
      {"an empty store", [](TMemIniFile& ini) { ini.Clear(); }, "no section describes a dock control of the form \"Form1\""},
      {"another form's layout",
       [&](TMemIniFile& ini) {
         TStringList sections{kStandalone};
         ini.ReadSections(&sections);
         for (Integer i = 0; i < sections.Count(); ++i) ini.WriteString(sections[i], "ParentForm", "Form2");
       },
       "no section describes a dock control of the form \"Form1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemIniFile ini;
    ini.SetText(good.Text());
    c.damage(ini);
    try {
      DockingController()->LoadLayoutFromIniFile(&ini, form);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_NE(String(e.what()).find(c.fault), String::npos) << e.what();
    }
    EXPECT_EQ(State(), before);
  }
  (void)parentOfPanel;
  // A file: its name in the message; a missing file raises the platform's open error.
  String path = Dir() + "/bad.ini";
  {
    std::ofstream out(path);
    out << good.Text() << "oops\n";
  }
  try {
    DockingController()->LoadLayoutFromIniFile(path, form);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(String(e.what()).find(path), String::npos) << e.what();
  }
  EXPECT_THROW(DockingController()->LoadLayoutFromIniFile(Dir() + "/missing.ini", form), EFOpenError);
  EXPECT_EQ(State(), before);
}

// A store over a layout in memory that names a file and counts the keys read, and refuses
// reading past a budget: a loader that walks a stated count key by key hits it.
class TCountingStore : public TCustomIniFile {
 public:
  explicit TCountingStore(const String& text) : TCustomIniFile("layout.ini") { ini_.SetText(text); }
  String ReadString(const String& section, const String& key, const String& defaultValue) override {
    Count();
    return ini_.ReadString(section, key, defaultValue);
  }
  void WriteString(const String& section, const String& key, const String& value) override {
    ini_.WriteString(section, key, value);
  }
  bool SectionExists(const String& section) override { return ini_.SectionExists(section); }
  bool ValueExists(const String& section, const String& key) override {
    Count();
    return ini_.ValueExists(section, key);
  }
  void ReadSections(TStrings* sections) override { ini_.ReadSections(sections); }
  void ReadSection(const String& section, TStrings* keys) override { ini_.ReadSection(section, keys); }
  void EraseSection(const String& section) override { ini_.EraseSection(section); }

 private:
  void Count() {
    if (++reads_ > 10000) throw Exception("more than 10,000 keys read");
  }
  TMemIniFile ini_;
  Integer reads_ = 0;
};

// A child count the section cannot hold, or one that does not read as a number, is refused with
// the file and the section named before any child key is read (a count of a billion with two
// child keys kept the loader busy for minutes; "x", an empty value and one past the integers
// read as 0 and loaded the site without its children).
TEST_F(LayoutSectionsTest, AChildCountThatIsNoNumberOrMoreThanTheKeysIsRefusedAtOnce) {
  BuildTree();
  TMemIniFile good;
  DockingController()->SaveLayoutToIniFile(&good, form);
  const String root = IntToStr(DockingController()->DockControlIndex(site));
  TStringList keys{kStandalone};
  good.ReadSection(root, &keys);
  const String before = State();
  struct Case {
    const char* count;
    String fault;
  } cases[] = {
      {"1000000000", "the child count 1000000000 is more than the " + IntToStr(keys.Count() - 1) +
                         " other keys of the section"},
      {"2147483648", "the child count \"2147483648\" is no number"},
      {"x", "the child count \"x\" is no number"},
      {"", "the child count \"\" is no number"},
      {"-1", "the child count -1 is negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    TMemIniFile damaged;
    damaged.SetText(good.Text());
    damaged.WriteString(root, "ChildCount", c.count);
    TCountingStore store(damaged.Text());
    try {
      DockingController()->LoadLayoutFromIniFile(&store, form);
      ADD_FAILURE() << "loaded: " << State();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Cannot load \"layout.ini\", section [" + root + "]: " + c.fault);
    }
    EXPECT_EQ(State(), before);
  }
}

// A layout nested as deep as a layout may be loads whole, and each control's zones are made
// once, when the load ends (each created window rebuilt its parent's whole subtree, and each
// closing bracket the zones of every control above it: a few hundred levels took minutes). One
// level deeper is refused before anything changes.
TEST_F(LayoutSectionsTest, ANestedLayoutLoadsWithOneZoneUpdatePerControlAndADeeperOneIsRefused) {
  BuildTree();
  String before = State();
  TMemIniFile deeper;
  WriteNestedLayout(deeper, dxMaxLayoutNesting);
  try {
    DockingController()->LoadLayoutFromIniFile(&deeper, form);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(String(e.what()), "Cannot load the dock layout, section [N" + IntToStr(dxMaxLayoutNesting + 1) +
                                    "]: the dock controls nest more than " + IntToStr(dxMaxLayoutNesting) +
                                    " levels deep");
  }
  EXPECT_EQ(State(), before);

  auto* manager = new TdxDockingManager(form);
  std::map<TdxCustomDockControl*, int> updates;
  manager->OnUpdateDockZones = [&](TdxCustomDockControl* c, TdxZoneList&) { ++updates[c]; };
  TMemIniFile deepest;
  WriteNestedLayout(deepest, dxMaxLayoutNesting - 1);
  DockingController()->LoadLayoutFromIniFile(&deepest, form);
  String expected = "P1";
  for (Integer i = 0; i < dxMaxLayoutNesting - 1; ++i) expected = "L(" + expected + ":client)";
  EXPECT_EQ(Tree(site), "Site(" + expected + ":client)");
  EXPECT_EQ(CheckInvariants(site), "");
  // The site, the layout sites and P1; P2 to P4, left undocked, once each too.
  EXPECT_EQ(updates.size(), size_t(dxMaxLayoutNesting + 4));
  for (auto [control, count] : updates) EXPECT_EQ(count, 1) << control->Name();
  // The zones made at the end are those a fresh update makes.
  std::vector<Integer> zones;
  for (TdxCustomDockControl* c = site; c; c = c->ChildCount() ? c->Children(0) : nullptr) zones.push_back(c->DockZoneCount());
  site->UpdateDockZones();
  Integer i = 0;
  for (TdxCustomDockControl* c = site; c; c = c->ChildCount() ? c->Children(0) : nullptr) EXPECT_EQ(c->DockZoneCount(), zones[size_t(i++)]);
  EXPECT_GT(p[0]->DockZoneCount(), 0);
}

// A layout section for the side-docking tables: `children` name the sections of the controls
// docked into it, in order; a width or height of -1 is left out of the section.
struct TSideSection {
  const char* name;
  const char* cls;
  TdxDockingType type;
  Integer width, height;
  std::vector<const char*> children = {};
  bool visible = true;
  bool autoHide = false;
};

// The bounds of every control below `c` in tree order with the numbers of its dock and resize
// zones, "Name l,t,w,h d/r", one a line.
String BoundsBelow(TdxCustomDockControl* c) {
  String s;
  for (Integer i = 0; i < c->ChildCount(); ++i) {
    TdxCustomDockControl* k = c->Children(i);
    s += k->Name() + " " + IntToStr(k->Left()) + "," + IntToStr(k->Top()) + "," + IntToStr(k->Width()) + "," +
         IntToStr(k->Height()) + " " + IntToStr(k->DockZoneCount()) + "/" + IntToStr(k->ResizeZoneCount()) + "\n" +
         BoundsBelow(k);
  }
  return s;
}

// Panels docked to every side of the site and of a layout site in it, mixed with panels in the
// client area, a side container, a hidden panel and one of no width, load to the bounds that
// inserting and aligning them one by one gave (held and aligned once, the last docked to a side
// goes first along its edge all the same).
TEST_F(LayoutSectionsTest, SideDockedPanelsLoadToTheBoundsOfOneByOne) {
  struct Case {
    const char* what;
    std::vector<TSideSection> sections;  // the site first
    const char* tree;
    const char* bounds;
  } cases[] = {
      {"every side mixed with the client area",
       {{"Site", "TdxDockSite", dtNone, -1, -1, {"P1", "A1", "C1", "A2", "A3", "P2", "A4", "V1", "C2", "A5", "A6", "L1"}},
        {"P1", "TdxDockPanel", dtLeft, 50, 40},
        {"A1", "TdxDockPanel", dtTop, 30, 40},
        {"C1", "TdxDockPanel", dtClient, 20, 20},
        {"A2", "TdxDockPanel", dtRight, 60, 30},
        {"A3", "TdxDockPanel", dtBottom, 70, 30},
        {"P2", "TdxDockPanel", dtLeft, 35, 50},
        {"A4", "TdxDockPanel", dtTop, 80, 25},
        {"V1", "TdxVertContainerDockSite", dtLeft, 70, 200, {"B1", "B2"}},
        {"B1", "TdxDockPanel", dtTop, 70, 100},
        {"B2", "TdxDockPanel", dtTop, 70, 80},
        {"C2", "TdxDockPanel", dtClient, 20, 20},
        {"A5", "TdxDockPanel", dtRight, 45, 30},
        {"A6", "TdxDockPanel", dtBottom, 30, 20},
        {"L1", "TdxLayoutDockSite", dtClient, -1, -1, {"D1", "D2", "D3", "D4"}},
        {"D1", "TdxDockPanel", dtLeft, 30, 30},
        {"D2", "TdxDockPanel", dtBottom, 30, 20},
        {"D3", "TdxDockPanel", dtLeft, 25, 30},
        {"D4", "TdxDockPanel", dtClient, 30, 30}},
       "Site(P1:left,A1:top,C1:client,A2:right,A3:bottom,P2:left,A4:top,V(B1:top,B2:top):left,C2:client,A5:right,"
       "A6:bottom,L(D1:left,D2:bottom,D3:left,D4:client):client)",
       "P1 105,65,50,259 9/1\n"
       "A1 0,25,492,40 7/1\n"
       "C1 155,65,232,259 9/0\n"
       "A2 387,65,60,259 9/1\n"
       "A3 0,324,492,30 7/1\n"
       "P2 70,65,35,259 9/1\n"
       "A4 0,0,492,25 7/1\n"
       "V1 0,65,70,259 4/1\n"
       "B1 0,0,70,129 9/2\n"
       "B2 0,129,70,130 9/1\n"
       "C2 155,65,232,259 9/0\n"
       "A5 447,65,45,259 9/1\n"
       "A6 0,354,492,20 7/1\n"
       "L1 155,65,232,259 8/0\n"
       "D1 25,0,30,239 13/1\n"
       "D2 0,239,232,20 11/1\n"
       "D3 0,0,25,239 13/1\n"
       "D4 55,0,177,239 13/0\n"},
      {"hidden panels and panels of no length",
       {{"Site", "TdxDockSite", dtNone, -1, -1, {"E1", "E2", "E3", "Z1", "E4", "E5", "E6", "E7", "Z2", "E8", "E9"}},
        {"E1", "TdxDockPanel", dtLeft, 50, 40},
        {"E2", "TdxDockPanel", dtLeft, 40, 40, {}, false},
        {"E3", "TdxDockPanel", dtTop, 30, 40},
        {"Z1", "TdxDockPanel", dtLeft, 0, 40},
        {"E4", "TdxDockPanel", dtClient, 20, 40},
        {"E5", "TdxDockPanel", dtLeft, 30, 40},
        {"E6", "TdxDockPanel", dtClient, 20, 40},
        {"E7", "TdxDockPanel", dtLeft, 20, 40},
        {"Z2", "TdxDockPanel", dtBottom, 20, 0},
        {"E8", "TdxDockPanel", dtBottom, 20, 30},
        {"E9", "TdxDockPanel", dtBottom, 20, 25, {}, false}},
       "Site(E1:left,E2:left,E3:top,Z1:left,E4:client,E5:left,E6:client,E7:left,Z2:bottom,E8:bottom,E9:bottom)",
       "E1 50,40,50,304 9/1\n"
       "E2 0,0,40,40 9/1\n"
       "E3 0,0,492,40 7/1\n"
       "Z1 100,40,0,304 9/1\n"
       "E4 100,40,392,304 9/0\n"
       "E5 20,40,30,304 9/1\n"
       "E6 100,40,392,304 9/0\n"
       "E7 0,40,20,304 9/1\n"
       "Z2 0,344,492,0 7/1\n"
       "E8 0,344,492,30 7/1\n"
       "E9 0,0,20,25 9/1\n"},
      {"hidden and auto-hidden after they were docked",
       {{"Site", "TdxDockSite", dtNone, -1, -1, {"G1", "V2", "G2", "G3", "G4", "G5"}},
        {"G1", "TdxDockPanel", dtLeft, 50, 40},
        {"V2", "TdxVertContainerDockSite", dtLeft, 70, 200, {"F1", "F2"}},
        {"F1", "TdxDockPanel", dtTop, 70, 100, {}, false},
        {"F2", "TdxDockPanel", dtTop, 70, 80, {}, false},
        {"G2", "TdxDockPanel", dtLeft, 40, 40},
        {"G3", "TdxDockPanel", dtRight, 60, 40, {}, true, true},
        {"G4", "TdxDockPanel", dtTop, 30, 35},
        {"G5", "TdxDockPanel", dtRight, 45, 40}},
       "Site(G1:left,V(F1:top,F2:top):left,G2:left,G3:right,G4:top,G5:right)",
       "G1 40,35,50,339 9/1\n"
       "V2 0,0,70,374 4/1\n"
       "F1 0,0,70,100 9/1\n"
       "F2 0,0,70,80 9/1\n"
       "G2 0,35,40,339 9/1\n"
       "G3 0,0,60,140 9/1\n"
       "G4 0,0,464,35 9/1\n"
       "G5 419,35,45,339 9/1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMemIniFile ini;
    for (const TSideSection& s : c.sections) {
      ini.WriteString(s.name, "ClassName", s.cls);
      ini.WriteString(s.name, "Name", s.name);
      ini.WriteString(s.name, "ParentForm", "Form1");
      ini.WriteInteger(s.name, "ChildCount", Integer(s.children.size()));
      for (size_t k = 0; k < s.children.size(); ++k) ini.WriteString(s.name, "Children" + IntToStr(Integer(k)), s.children[k]);
      ini.WriteInteger(s.name, "DockType", s.type);
      if (s.width >= 0) ini.WriteInteger(s.name, "Width", s.width);
      if (s.height >= 0) ini.WriteInteger(s.name, "Height", s.height);
      ini.WriteBool(s.name, "Visible", s.visible);
      ini.WriteBool(s.name, "AutoHide", s.autoHide);
    }
    DockingController()->LoadLayoutFromIniFile(&ini, form);
    Pump();
    EXPECT_EQ(Tree(site), c.tree);
    EXPECT_EQ(BoundsBelow(site), c.bounds);
    EXPECT_EQ(CheckInvariants(site), "");
    // The zones made at the end are those a fresh update makes.
    const String bounds = BoundsBelow(site);
    site->UpdateDockZones();
    site->UpdateResizeZones();
    EXPECT_EQ(BoundsBelow(site), bounds);
  }
}

// A layout saved, loaded and saved again is the same layout (compared by control names: a load
// renumbers the sections of the sites it makes anew), whatever state the controls were left in
// (each case once failed): the empty layout site of the client area beside an auto-hidden
// control, hidden, was written with the bounds it had when last aligned (0 x 0 when a load made
// it); a tab
// container at rest on its bar had no window after a load, so its tabs filled it frame and all;
// a panel undocked kept the dock type of the place it left, which no load gives back; a floating
// panel hidden left its float site's window at a stale size, and the float site's original size
// was not its float form's; a size set in code on a panel at rest on its bar was not the size it
// rests at after a load; a panel cut short as it slid out stayed half out; an item of a side
// container given less than its minimum in code got it (also beside a maximized item, where it
// stood as asked), and a load raised it to the minimum; the tab container inside a side container
// at rest on its bar had no window after a load, so its tabs filled it frame and all; a panel
// activated (so shown) while another slid out stayed visible half out; a panel slid out from
// its bar was written at the size its sliding window stretched it to, and visible.
TEST_F(LayoutSectionsTest, ALayoutSavedLoadedAndSavedAgainIsTheSame) {
  struct Case {
    const char* name;
    bool tree;  // built on BuildTree's
    std::function<void()> change;
    bool slidOut = false;  // saved as left, not at rest first
  };
  const Case cases[] = {
      {"a panel auto-hidden beside the empty client area", false,
       [&] {
         p[0]->DockTo(site, dtLeft, -1);
         p[0]->SetAutoHide(true);
       }},
      {"a tab container auto-hidden beside the empty client area", false,
       [&] {
         p[0]->DockTo(site, dtTop, -1);
         p[1]->DockTo(p[0], dtClient, -1);
         p[0]->TabContainer()->SetAutoHide(true);
       }},
      {"a panel undocked from the site", true, [&] { p[2]->UnDock(); }},
      {"a panel undocked from a tab container", true, [&] { p[1]->UnDock(); }},
      {"a panel undocked from a side container", true,
       [&] {
         p[2]->DockTo(p[0], dtBottom, -1);
         p[2]->UnDock();
       }},
      {"an auto-hidden panel undocked", true, [&] { p[3]->UnDock(); }},
      {"a side container's item given a length in code while another is maximized", true,
       [&] {
         p[2]->DockTo(p[0], dtBottom, -1);
         p[0]->TabContainer()->DoMaximize();
         p[2]->SetHeight(39);
       }},
      {"a side container's item given less than its minimum in code", true,
       [&] {
         p[2]->DockTo(p[0], dtBottom, -1);
         p[2]->SetHeight(10);
       }},
      {"a floating panel hidden", true,
       [&] {
         p[2]->MakeFloating(600, 100);
         p[2]->SetVisible(false);
       }},
      {"a hidden panel floated", true,
       [&] {
         p[2]->SetVisible(false);
         p[2]->MakeFloating(600, 100);
       }},
      {"a size set in code on a panel at rest on its bar", true,
       [&] {
         site->HideShownControlImmediately(false);
         p[3]->SetBounds(0, 0, 308, 319);
       }},
      {"a panel cut short as it slid out", true,
       [&] {
         site->HideShownControlImmediately(false);
         site->ShowControl(p[3]);
         p[2]->SetAutoHide(true);
       }},
      {"a side container holding a tab container auto-hidden", false,
       [&] {
         p[0]->DockTo(site, dtTop, -1);
         p[1]->DockTo(p[0], dtClient, -1);
         p[2]->DockTo(p[0]->TabContainer(), dtTop, -1);
         p[2]->SideContainer()->SetAutoHide(true);
       }},
      {"a panel activated as another slid out", true,
       [&] {
         p[2]->SetAutoHide(true);
         site->HideShownControlImmediately(false);
         site->ShowControl(p[3]);
         p[2]->Activate();
       }},
      {"an auto-hidden panel slid out when saved", true, [&] { site->ShowControl(p[3]); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.tree) BuildTree();
    c.change();
    if (!c.slidOut) site->HideShownControlImmediately(false);  // at rest, as a load leaves it
    Pump();
    for (TdxDockPanel* panel : p) {
      if (!panel->ParentDockControl()) {
        EXPECT_EQ(panel->DockType(), dtNone) << panel->Name();
      }
    }
    TMemIniFile saved, again;
    DockingController()->SaveLayoutToIniFile(&saved, form);
    DockingController()->LoadLayoutFromIniFile(&saved, form);
    Pump();
    DockingController()->SaveLayoutToIniFile(&again, form);
    EXPECT_EQ(FirstDifference(NamedLayout(saved.Text()), NamedLayout(again.Text())), "");
  }
}


// Panels made without a name (a program's own, or those a load made for unnamed sections) are
// read from the unnamed sections of their class, in the order they were saved: each load made
// new empty panels for them before and left the old ones undocked, so the program's panels
// left the layout and every save of it held one more panel.
TEST_F(LayoutSectionsTest, UnnamedPanelsAreReadIntoTheFormsUnnamedPanels) {
  BuildTree();
  auto* first = new TdxDockPanel(form);
  auto* second = new TdxDockPanel(form);
  first->DockTo(site, dtTop, -1);
  second->DockTo(p[2], dtClient, -1);  // a tab beside P3
  Pump();
  const Integer controls = DockingController()->DockControlCount();
  TMemIniFile saved;
  DockingController()->SaveLayoutToIniFile(&saved, form);
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    DockingController()->LoadLayoutFromIniFile(&saved, form);
    Pump();
    EXPECT_EQ(first->ParentDockControl(), site);
    EXPECT_EQ(second->ParentDockControl(), p[2]->ParentDockControl());
    EXPECT_EQ(DockingController()->DockControlCount(), controls);
    TMemIniFile again;
    DockingController()->SaveLayoutToIniFile(&again, form);
    EXPECT_EQ(FirstDifference(NamedLayout(saved.Text()), NamedLayout(again.Text())), "");
  }
  // A form with fewer unnamed panels than the layout gets the rest made.
  second->Free();
  Pump();
  DockingController()->LoadLayoutFromIniFile(&saved, form);
  Pump();
  EXPECT_EQ(first->ParentDockControl(), site);
  EXPECT_EQ(DockingController()->DockControlCount(), controls);
}

}  // namespace
