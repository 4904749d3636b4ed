// Summaries in form descriptions: footer and group items, summary groups and their links are
// collections that a form text stores and reads back; damaged entries give the reader's error.
#include <gtest/gtest.h>

#include "tests/data/DataControllerFixture.h"
#include "rtl/TypInfo.h"
#include "vcl/FormReader.h"

using namespace korvan;

using namespace dc_fixture;

// A controller that publishes its summary, as the grid's controllers do, and a component
// that publishes the controller, as a grid view does.
class TSummaryController : public TLoggingController {
  KORVAN_CLASS(TSummaryController, TLoggingController)

 public:
  using TLoggingController::TLoggingController;
  // The controller keeps its own summary object and hands the incoming one to Assign, so pointers
  // obtained from Summary() are not redirected by a property write.
  void SetSummary(TcxDataSummary* v) { Summary()->Assign(v); }
};
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TSummaryController) {
  p.Object("Summary", &TSummaryController::Summary, &TSummaryController::SetSummary, TcxDataSummary::StaticClass());
}

class TSummaryHost : public TComponent {
  KORVAN_CLASS(TSummaryHost, TComponent)

 public:
  using CreateArgType = TComponent*;
  // The items are added in the constructor, so a host created by the form reader already has a
  // string item at index 0 and an integer item at index 1 before its properties are read.
  explicit TSummaryHost(TComponent* owner) : TComponent(owner), controller_(MakeFreePtr<TSummaryController>(this)) {
    controller_->AddTypedItem(TcxStringValueType::Class());
    controller_->AddTypedItem(TcxIntegerValueType::Class());
  }
  TSummaryController* DataController() const { return controller_.get(); }
  void SetDataController(TSummaryController* v) { controller_->Assign(v); }
  TObject* ItemObject(int i) const { return controller_->ItemObject(i); }

 private:
  TFreePtr<TSummaryController> controller_;
};
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TSummaryHost) {
  p.Object("DataController", &TSummaryHost::DataController, &TSummaryHost::SetDataController,
           TSummaryController::StaticClass());
}

class TSummaryRoot : public TComponent {
  KORVAN_CLASS(TSummaryRoot, TComponent)

 public:
  using CreateArgType = TComponent*;
  using TComponent::TComponent;
};
KORVAN_IMPLEMENT_CLASS(TSummaryRoot)

namespace {

class SummaryFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reader creates components from the class names in the text, so a class has to be
    // registered before a text that mentions it is read.
    RegisterClass(TSummaryHost::StaticClass());
    RegisterClass(TSummaryRoot::StaticClass());
  }
  void TearDown() override {
    // A root owns the hosts created with it as owner and frees them with itself, so tests must not
    // free a host separately.
    for (TComponent* r : roots_) r->Free();
  }
  TSummaryRoot* NewRoot() {
    auto* r = new TSummaryRoot(nullptr);
    // All roots share one name, which lets the texts written from two different roots be compared
    // for equality.
    r->SetName("Root");
    roots_.push_back(r);
    return r;
  }
  std::vector<TComponent*> roots_;
};

TEST_F(SummaryFormTest, ItemsGroupsAndOptionsReadBackFromTheWrittenText) {
  TSummaryRoot* root = NewRoot();
  auto* host = new TSummaryHost(root);
  host->SetName("Data");
  TcxDataSummary* s = host->DataController()->Summary();
  s->FooterSummaryItems()->AddLinked(host->ItemObject(1), spFooter, "0.0", skSum);
  // A second item on the same linked column, with an empty format: it checks that two entries for
  // one item stay separate and keep their order.
  s->FooterSummaryItems()->AddLinked(host->ItemObject(1), spFooter, "", skCount);
  s->DefaultGroupSummaryItems()->AddLinked(host->ItemObject(1), spFooter, "", skMax);
  TcxDataSummaryGroup* g = s->AddSummaryGroup();
  // The group carries its own summary item on the integer column, while its link points at the
  // string column, so the two collections are told apart after reading.
  g->SummaryItems()->AddLinked(host->ItemObject(1), spGroup, "MIN=0", skMin);
  g->AddLink(host->ItemObject(0));
  s->SetOptions({soNullIgnore});

  String text = WriteComponentToText(root);
  // Each fragment is searched for on its own, so this loop does not check their order; the whole
  // text is printed when one is absent.
  for (const char* wanted : {"DataController.Summary.FooterSummaryItems = <", "Kind = skSum", "Format = '0.0'", "Kind = skCount",
                             "DataController.Summary.DefaultGroupSummaryItems = <", "Position = spFooter",
                             "DataController.Summary.SummaryGroups = <", "Links = <", "SummaryItems = <", "Format = 'MIN=0'",
                             "DataController.Summary.Options = [soNullIgnore]"})
    EXPECT_NE(text.find(wanted), String::npos) << wanted << "\n" << text;

  TSummaryRoot* copyRoot = NewRoot();
  // The second root starts empty, so the host found below by name can only have been created by
  // the reader.
  ReadComponentFromText(copyRoot, text);
  auto* copy = dynamic_cast<TSummaryHost*>(copyRoot->FindComponent("Data"));
  ASSERT_NE(copy, nullptr);
  TcxDataSummary* c = copy->DataController()->Summary();
  ASSERT_EQ(c->FooterSummaryItems()->Count(), 2);
  EXPECT_EQ(c->FooterSummaryItems()->Items(0)->Kind(), skSum);
  EXPECT_EQ(c->FooterSummaryItems()->Items(0)->Format(), "0.0");
  EXPECT_EQ(c->FooterSummaryItems()->Items(1)->Kind(), skCount);
  EXPECT_EQ(c->FooterSummaryItems()->Items(1)->Position(), spFooter);
  ASSERT_EQ(c->DefaultGroupSummaryItems()->Count(), 1);
  EXPECT_EQ(c->DefaultGroupSummaryItems()->Items(0)->Position(), spFooter);
  ASSERT_EQ(c->SummaryGroupCount(), 1);
  ASSERT_EQ(c->SummaryGroups(0)->SummaryItems()->Count(), 1);
  EXPECT_EQ(c->SummaryGroups(0)->SummaryItems()->Items(0)->Kind(), skMin);
  EXPECT_EQ(c->SummaryGroups(0)->LinkCount(), 1);
  EXPECT_TRUE(c->Options() == TcxSummaryOptions{soNullIgnore});
  // Writing the copy again must give identical text, which also covers written properties that
  // have no expectation of their own above.
  EXPECT_EQ(WriteComponentToText(copyRoot), text);
}

TEST_F(SummaryFormTest, DamagedSummaryEntriesGiveTheReadersError) {
  // In turn: an unknown kind name, an unknown property, an unknown position name, an unknown set
  // element, and a string where a kind name belongs, nested inside a group's own item collection.
  const char* const entries[] = {
      "DataController.Summary.FooterSummaryItems = <item Kind = skMedian end>",
      "DataController.Summary.FooterSummaryItems = <item Colour = 1 end>",
      "DataController.Summary.DefaultGroupSummaryItems = <item Position = spHeader end>",
      "DataController.Summary.Options = [soEverything]",
      "DataController.Summary.SummaryGroups = <item SummaryItems = <item Kind = 'x' end> end>",
  };
  for (const char* entry : entries) {
    // A fresh root for each entry keeps whatever a failed read left behind, such as a component
    // already named Data, out of the next round.
    TSummaryRoot* root = NewRoot();
    try {
      ReadComponentFromText(root, String("object Root: TSummaryRoot\n  object Data: TSummaryHost\n    ") + entry +
                                      "\n  end\nend\n");
      // Reached only if the read did not throw; the failure is recorded and the loop goes on to
      // the remaining entries.
      ADD_FAILURE() << "no error for " << entry;
    } catch (const EReadError& e) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // An exception of another type is not caught here and fails the test.
      EXPECT_EQ(String(e.what()).rfind("Error reading", 0), 0u) << e.what();
    }
  }
}

TEST_F(SummaryFormTest, BadKindsAndPositionsAreRefused) {
  TSummaryRoot* root = NewRoot();
  auto* host = new TSummaryHost(root);
  TcxDataSummaryItems* footer = host->DataController()->Summary()->FooterSummaryItems();
  // The casts build values that the named constants do not offer, so the range check has to happen
  // at run time.
  EXPECT_THROW(footer->AddLinked(host->ItemObject(1), spFooter, "", TcxSummaryKind(9)), EPropertyError);
  EXPECT_THROW(footer->AddLinked(host->ItemObject(1), TcxSummaryPosition(5), "", skSum), EPropertyError);
  // Both refused calls must leave the collection empty, with no half-initialised item remaining.
  EXPECT_EQ(footer->Count(), 0);
  TcxDataSummaryItem* item = footer->AddLinked(host->ItemObject(1), spFooter, "", skSum);
  EXPECT_THROW(item->SetKind(TcxSummaryKind(6)), EPropertyError);
  // The same bad value goes through the published property by name, so the setter and the type
  // information route are both covered; the kind must still be skSum afterwards.
  EXPECT_THROW(SetOrdProp(item, "Kind", 6), EPropertyError);
  EXPECT_EQ(item->Kind(), skSum);
}

}  // namespace
