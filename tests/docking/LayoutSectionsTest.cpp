// Layout sections: the keys of a control's section in their order, the children's sections
// after their parent's, round trips through a store in memory and through a file, controls
// the form lacks created from their stored class, and damaged layouts refused before the
// first control changes; layouts nested to the deepest level loaded with each control's zones
// updated once, a deeper one refused.
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
    site->SetAlign(alClient);
    for (int i = 0; i < 4; ++i) p[i]->SetCaption("Panel " + IntToStr(i + 1));
    form->Show();
    Pump();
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
  TStringList sections;
  ini.ReadSections(&sections);
  std::vector<String> order;
  for (Integer i = 0; i < sections.Count(); ++i) order.push_back(ini.ReadString(sections[i], "Name", ""));
  EXPECT_EQ(order, (std::vector<String>{"Site", "dxLayoutDockSite1", "P1"}));
  String s = IntToStr(DockingController()->DockControlIndex(p[0]));
  TStringList keys;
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
         TStringList sections;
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
  TStringList keys;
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

}  // namespace
