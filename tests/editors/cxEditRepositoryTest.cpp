// The edit repository: listeners, moving items between repositories, base names and items
// read from form text.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "editors/cxEdit.h"
#include "editors/cxEditRepositoryItems.h"
#include "rtl/TypInfo.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {


// Writes what it hears to a log that several listeners can share, so the order in which they are
// told can be read across them. The log is held by reference and must outlive the listener.
struct TLogListener : IcxEditItemListener {
  explicit TLogListener(String n, std::vector<String>& sink) : name(std::move(n)), log(sink) {}
  void ItemRemoved(TcxEditRepositoryItem* item) override {
    // The item is asked for its properties in the middle of its own removal, so the entry records
    // whether they still exist when listeners hear of the end.
    log.push_back(name + " removed, properties alive: " +
                  (item->Properties() ? String("yes") : String("no")));
  }
  void ItemPropertiesChanged(TcxEditRepositoryItem*) override {
    log.push_back(name + " changed");
    // Runs after the entry is written, so the listener's own line comes before anything its action
    // causes. An empty function is skipped.
    if (onChanged) onChanged();
  }
  String name;
  std::vector<String>& log;
  std::function<void()> onChanged;
};

// The later listener is told first: a then b come in, and the log reads b, a. Adding a second time
// changes neither the count nor the number of entries.
TEST(EditRepositoryTest, ListenersHearChangesAndRemoval) {
  std::vector<String> log;
  TLogListener a("a", log), b("b", log);
  auto* item = new TcxEditRepositoryItem(nullptr);
  item->AddListener(&a);
  item->AddListener(&b);
  item->AddListener(&a);
  EXPECT_EQ(item->ListenerCount(), 2);
  item->Properties()->SetReadOnly(true);
  EXPECT_EQ(log, (std::vector<String>{"b changed", "a changed"}));
  log.clear();
  // Leaving and coming back makes b the newest again, so it is still told before a when the item
  // ends.
  item->RemoveListener(&b);
  item->AddListener(&b);
  item->Free();
  EXPECT_EQ(log, (std::vector<String>{"b removed, properties alive: yes",
                                      "a removed, properties alive: yes"}));
}

// Listeners are told in the reverse order they came in, whatever order others left in; one
// that another removes while the item tells them is not told, nor is one added meanwhile; the
// others are told once each.
TEST(EditRepositoryTest, ListenersLeaveInAnyOrder) {
  for (const char* order : {"first to last", "last to first", "random", "removed while told"}) {
    SCOPED_TRACE(order);
    const std::string o = order;
    std::vector<String> log;
    // A deque keeps its elements in place as it grows at the end. The item holds pointers to these
    // listeners, and a growing vector would leave those pointers dangling.
    std::deque<TLogListener> listeners;
    TLogListener late("late", log);
    // Declared after the log and the listeners, so it is destroyed before them and its removal
    // notices reach live objects.
    TFreePtr<TcxEditRepositoryItem> item(new TcxEditRepositoryItem(nullptr));
    std::vector<TLogListener*> left;
    for (int i = 0; i < 30; ++i) {
      left.push_back(&listeners.emplace_back("L" + IntToStr(i), log));
      item->AddListener(left.back());
    }
    // L5 to L24 leave, which keeps ten: L0 to L4 and L25 to L29.
    std::vector<TLogListener*> leaving(left.begin() + 5, left.begin() + 25);
    if (o == "last to first") std::reverse(leaving.begin(), leaving.end());
    if (o == "random" || o == "removed while told")
      std::shuffle(leaving.begin(), leaving.end(), std::mt19937(5));
    for (TLogListener* l : leaving) {
      item->RemoveListener(l);
      // Removing a listener that has already left must change nothing; the count below would show
      // a second one lost.
      item->RemoveListener(l);
      // Erasing keeps the others in order, so this list goes on mirroring the order in which the
      // remaining listeners came in.
      std::erase(left, l);
      ASSERT_EQ(item->ListenerCount(), Integer(left.size()));
    }
    if (o == "removed while told") {
      // The third from the end, told third, takes out the first two, one told and one not, and
      // adds one.
      TLogListener* remover = left[left.size() - 3];
      // With ten left, the remover is left[7], which is L27, told after L29 and L28. It removes
      // L0, still waiting, and L29, already told. The done flag lives in the closure and limits
      // this to the first call.
      remover->onChanged = [&, done = false]() mutable {
        if (std::exchange(done, true)) return;
        item->RemoveListener(left[0]);
        item->RemoveListener(left.back());
        item->AddListener(&late);
      };
    }
    // The expected log is the list of those left read backwards, from L29 down to L0.
    std::vector<String> expected;
    for (auto it = left.rbegin(); it != left.rend(); ++it) expected.push_back((*it)->name + " changed");
    // Sets the opposite of the current value, so there is a real change to report.
    item->Properties()->SetReadOnly(!item->Properties()->ReadOnly());
    if (o == "removed while told") {
      EXPECT_EQ(std::find(log.begin(), log.end(), "L0 changed"), log.end());
      EXPECT_EQ(std::find(log.begin(), log.end(), "late changed"), log.end());
      // The last entry expected is that of L0, removed before its turn. L29 keeps its entry
      // because it was told before it was removed.
      expected.pop_back();
    }
    EXPECT_EQ(log, expected);
  }
}

// A listener told of a change or of the item's end may remove or free listeners (a freed one
// leaves the item from its destructor), itself among them, or free the item: each listener still
// listening when its turn comes is told once, none twice, none that left before its turn, and
// nothing freed is read (ASan). Told newest first: 5, 4, 3 (which acts), 2, 1, 0.
TEST(EditRepositoryTest, ListenersThatRemoveOrFreeListenersWhileTold) {
  // The order must match the names below, which are indexed by these values, and FreeItem must
  // stay last because it ends the loop.
  enum TDo { RemoveTold, RemoveUntold, RemoveSelf, FreeSelf, FreeUntold, FreeOthers, FreeItem };
  const char* const names[] = {"RemoveTold", "RemoveUntold", "RemoveSelf", "FreeSelf",
                               "FreeUntold", "FreeOthers",   "FreeItem"};
  // What one pass shares between the test and its listeners. The vectors are indexed by the
  // listener's number, so results can still be read once a listener is freed.
  struct TPass {
    TcxEditRepositoryItem* item = nullptr;
    std::vector<IcxEditItemListener*> listeners;  // nullptr once freed
    std::vector<int> changed, removed;
    std::vector<bool> gone;
  };
  // Counts what it hears in the pass rather than in itself, and can carry one action to run at
  // that moment.
  struct TListener : IcxEditItemListener {
    TListener(TPass& p, int i) : pass(p), index(i) {}
    ~TListener() override {
      // The pointer must be null once the item is gone, otherwise this would call into a freed
      // object.
      if (pass.item != nullptr) pass.item->RemoveListener(this);
      pass.listeners[std::size_t(index)] = nullptr;
    }
    void ItemRemoved(TcxEditRepositoryItem*) override { Hear(pass.removed); }
    void ItemPropertiesChanged(TcxEditRepositoryItem*) override { Hear(pass.changed); }
    // The order matters: the check and the count come first, because the action may free this
    // listener and no member may be touched after it.
    void Hear(std::vector<int>& heard) {
      EXPECT_FALSE(pass.gone[std::size_t(index)]) << "listener " << index << " told after it left";
      ++heard[std::size_t(index)];
      // The exchange empties the member before the call, so the action runs once only. The running
      // function then lives in a temporary, not in the listener, and survives when the listener
      // deletes itself.
      if (act) std::exchange(act, nullptr)();
    }
    TPass& pass;
    int index;
    std::function<void()> act;
  };
  constexpr int n = 6, actor = 3;
  // Seven actions during a change and six during the item's end make thirteen passes, each with a
  // new item and new listeners.
  for (bool ending : {false, true}) {
    for (int what = RemoveTold; what <= FreeItem; ++what) {
      // Here the item is already being freed, so a listener does not free it again.
      if (ending && what == FreeItem) continue;
      SCOPED_TRACE(std::string(ending ? "item freed, " : "properties changed, ") + names[what]);
      TPass pass;
      pass.changed.assign(n, 0);
      pass.removed.assign(n, 0);
      pass.gone.assign(n, false);
      // The raw pointer serves the listeners' destructors; the weak reference tells the test
      // whether the item still exists.
      TWeakRef<TcxEditRepositoryItem> item(pass.item = new TcxEditRepositoryItem(nullptr));
      for (int i = 0; i < n; ++i) {
        pass.listeners.push_back(new TListener(pass, i));
        item->AddListener(pass.listeners.back());
      }
      // Only numbers below the actor are marked as gone, since 5, 4 and 3 have had their turn by
      // then. The mark is set before the removal, so a notice that comes too late is caught in
      // Hear.
      auto leave = [&pass](int i, bool free) {
        if (i < actor) pass.gone[std::size_t(i)] = true;
        if (free) delete pass.listeners[std::size_t(i)];
        else pass.item->RemoveListener(pass.listeners[std::size_t(i)]);
      };
      static_cast<TListener*>(pass.listeners[actor])->act = [&, what] {
        switch (what) {
          case RemoveTold: leave(4, false); break;
          case RemoveUntold: leave(1, false); break;
          case RemoveSelf: leave(actor, false); break;
          case FreeSelf: leave(actor, true); break;
          case FreeUntold: leave(2, true); break;
          case FreeOthers:
            // Frees 0, 1 and 2, which must then hear nothing, and 4 and 5, which were told
            // already.
            for (int i = 0; i < n; ++i)
              if (i != actor) leave(i, true);
            break;
          case FreeItem: item->Free(); break;
        }
      };
      std::vector<int>& heard = ending ? pass.removed : pass.changed;
      if (ending) item->Free();
      else item->Properties()->SetReadOnly(true);
      if (what == FreeItem) {
        // The item is gone for the listeners not told yet: they hear only of its end.
        EXPECT_FALSE(item);
        // Called before the counts are read, so they also cover whatever this call still brings
        // about.
        ReleaseHeldObjects();
        for (int i = 0; i < n; ++i) {
          // Listeners 5, 4 and 3 heard of the change before the item went; 2, 1 and 0 did not.
          EXPECT_EQ(pass.changed[std::size_t(i)], i >= actor ? 1 : 0) << i;
          EXPECT_EQ(pass.removed[std::size_t(i)], 1) << i;
        }
      } else {
        // With RemoveUntold, for example, listener 1 has a count of 0 and the others have 1.
        for (int i = 0; i < n; ++i) EXPECT_EQ(heard[std::size_t(i)], pass.gone[std::size_t(i)] ? 0 : 1) << i;
      }
      // After a change the item is still there, and its end is told to those still listening. Hear
      // goes on checking that none of the gone ones is among them.
      if (item) item->Free();
      ReleaseHeldObjects();
      // Must come before the listeners are deleted, as their destructors would otherwise reach for
      // the freed item.
      pass.item = nullptr;
      // Each destructor writes null into the slot being visited, which is harmless as the vector
      // keeps its size. Slots that are already null are deleted without effect.
      for (IcxEditItemListener* l : pass.listeners) delete l;
    }
  }
}

// Membership in a repository and ownership are separate: moving the item changes its repository
// and parent, while a stays its owner. The base name starts with the repository's name, so it
// shortens in b, which has none.
TEST(EditRepositoryTest, ItemsMoveBetweenRepositories) {
  TcxEditRepository a(nullptr), b(nullptr);
  a.SetName("Repo1");
  TcxEditRepositoryItem* item = a.CreateItem(TcxEditRepositoryTextItem::StaticClass());
  EXPECT_EQ(a.Count(), 1);
  EXPECT_EQ(item->GetBaseName(), "Repo1TextItem");
  EXPECT_EQ(item->Owner(), &a);
  item->SetRepository(&b);
  // Setting the same repository again must not enter the item twice; b still counts one.
  item->SetRepository(&b);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(b.Count(), 1);
  EXPECT_EQ(item->GetBaseName(), "TextItem");
  EXPECT_EQ(item->GetParentComponent(), &b);
  // Without a repository, the base name is only the part that comes from the class.
  auto* plain = new TcxEditRepositoryItem(nullptr);
  EXPECT_EQ(plain->GetBaseName(), "Item");
  plain->SetRepository(&b);
  b.Clear();
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(a.ComponentCount(), 0);  // the item owned by a was freed with b's clear
}

// Gives the tests that need forms and the application object the headless setup.
class EditRepositoryFormTest : public testing_support::THeadlessFixture {};

TEST_F(EditRepositoryFormTest, ItemsReadFromFormText) {
  // Both start calls come before the reading, because the text refers to its classes by name
  // alone.
  InitializeForms();
  InitializeCxEditRepositoryItems();
  auto* form = new TForm(Application);
  ReadComponentFromText(form,
                        "object Form1: TForm\n"
                        "  object Repo: TcxEditRepository\n"
                        "    object RepoTextItem: TcxEditRepositoryTextItem\n"
                        "    end\n"
                        "    object RepoTextItem2: TcxEditRepositoryTextItem\n"
                        "    end\n"
                        "  end\n"
                        "end\n");
  auto* repo = dynamic_cast<TcxEditRepository*>(form->FindComponent("Repo"));
  ASSERT_NE(repo, nullptr);
  ASSERT_EQ(repo->Count(), 2);
  EXPECT_EQ(repo->Items(0)->Name(), "RepoTextItem");
  // The text nests the item in the repository, yet the form owns it. That is why the form is
  // passed when the children are listed.
  EXPECT_EQ(repo->Items(0)->Owner(), form);
  std::vector<String> children;
  repo->GetChildren([&](TComponent* c) { children.push_back(c->Name()); }, form);
  EXPECT_EQ(children, (std::vector<String>{"RepoTextItem", "RepoTextItem2"}));
  form->Free();
}

}  // namespace

namespace {

// A numeric kind publishing its range, as the spin kind does.
class TcxTestSpinProperties : public TcxTextEditProperties {
  KORVAN_CLASS(TcxTestSpinProperties, TcxTextEditProperties)

 public:
  using TcxTextEditProperties::TcxTextEditProperties;
  bool HasNumericValue() override { return true; }
  // Published getters are const here but MaxValue is not, hence the cast.
  double MaxValueForStreaming() const { return const_cast<TcxTestSpinProperties*>(this)->MaxValue(); }
  // The value is offered for writing only when it was assigned, not whenever it differs from some
  // default.
  bool IsMaxValueStored() const { return AssignedValues()->MaxValue(); }
};
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxTestSpinProperties) {
  p.Float("MaxValue", &TcxTestSpinProperties::MaxValueForStreaming, &TcxTestSpinProperties::SetMaxValue)
      .Stored(&TcxTestSpinProperties::IsMaxValueStored);
}

class TcxEditRepositorySpinTestItem : public TcxEditRepositoryItem {
  KORVAN_CLASS(TcxEditRepositorySpinTestItem, TcxEditRepositoryItem)

 public:
  // Hands the properties class to the base, which makes the static cast in Properties valid.
  explicit TcxEditRepositorySpinTestItem(TComponent* owner)
      : TcxEditRepositoryItem(owner, TcxTestSpinProperties::StaticClass()) {}
  TcxTestSpinProperties* Properties() const {
    return static_cast<TcxTestSpinProperties*>(TcxEditRepositoryItem::Properties());
  }
  void SetProperties(TcxTestSpinProperties* v) { TcxEditRepositoryItem::SetProperties(v); }
};
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditRepositorySpinTestItem) {
  // Publishes the properties under their own class, so that MaxValue is among the values written
  // for the item.
  p.Object("Properties", &TcxEditRepositorySpinTestItem::Properties,
           &TcxEditRepositorySpinTestItem::SetProperties, TcxTestSpinProperties::StaticClass());
}

TEST_F(EditRepositoryFormTest, AssignedValueFlagsStreamAsTheKindSays) {
  InitializeForms();
  InitializeCxEditRepositoryItems();
  // The class exists only in this test, so it is registered here for the reader to find it by
  // name.
  RegisterClass(TcxEditRepositorySpinTestItem::StaticClass());
  auto* form = new TForm(Application);
  form->SetName("Form1");
  auto* repo = new TcxEditRepository(form);
  repo->SetName("Repo");
  // The form is made the owner, as it is for items read from text, so FindComponent on the form
  // can find them later.
  auto* text = static_cast<TcxEditRepositoryTextItem*>(
      repo->CreateItemEx(TcxEditRepositoryTextItem::StaticClass(), form));
  text->SetName("TextItem");
  // A negative length becomes 0 and still counts as assigned; the text below holds MaxLength = 0.
  text->Properties()->SetMaxLength(-5);
  text->Properties()->Alignment()->SetHorz(taRightJustify);
  // False is set explicitly, so it is written even though it is also what an unassigned value
  // reads as.
  text->Properties()->SetReadOnly(false);
  auto* zero = static_cast<TcxEditRepositorySpinTestItem*>(
      repo->CreateItemEx(TcxEditRepositorySpinTestItem::StaticClass(), form));
  zero->SetName("Zero");
  zero->Properties()->SetMaxValue(0);
  auto* five = static_cast<TcxEditRepositorySpinTestItem*>(
      repo->CreateItemEx(TcxEditRepositorySpinTestItem::StaticClass(), form));
  five->SetName("Five");
  five->Properties()->SetMaxValue(5);
  const String written = WriteComponentToText(form);
  // The value 0 is not written, so its flag is; the value 5 is written, so its flag is not.
  const size_t zero_at = written.find("object Zero"), five_at = written.find("object Five");
  ASSERT_NE(zero_at, String::npos);
  ASSERT_NE(five_at, String::npos);
  // Relies on Zero being written before Five, which follows the order of creation. The slice holds
  // only Zero's part.
  const String zero_text = written.substr(zero_at, five_at - zero_at);
  const String five_text = written.substr(five_at);
  EXPECT_NE(zero_text.find("AssignedValues.MaxValue = True"), String::npos) << written;
  EXPECT_EQ(five_text.find("AssignedValues.MaxValue"), String::npos) << written;
  EXPECT_NE(five_text.find("MaxValue = 5"), String::npos) << written;
  EXPECT_NE(written.find("Properties.MaxLength = 0"), String::npos) << written;
  EXPECT_NE(written.find("Properties.ReadOnly = False"), String::npos) << written;
  EXPECT_NE(written.find("Properties.Alignment.Horz = taRightJustify"), String::npos) << written;
  // The length itself is in the text, so its flag need not be.
  EXPECT_EQ(written.find("Properties.AssignedValues.MaxLength"), String::npos) << written;
  // Read back, the flags carry the assignments.
  form->Free();
  auto* copy = new TForm(Application);
  ReadComponentFromText(copy, written);
  auto* zero_copy = dynamic_cast<TcxEditRepositorySpinTestItem*>(copy->FindComponent("Zero"));
  ASSERT_NE(zero_copy, nullptr);
  // The text held no value for Zero, only the flag, so the assignment came back through the flag
  // alone.
  EXPECT_TRUE(zero_copy->Properties()->AssignedValues()->MaxValue());
  EXPECT_TRUE(zero_copy->Properties()->HasValueBound(1));
  auto* text_copy = dynamic_cast<TcxEditRepositoryTextItem*>(copy->FindComponent("TextItem"));
  ASSERT_NE(text_copy, nullptr);
  EXPECT_TRUE(text_copy->Properties()->IsMaxLengthStored());
  EXPECT_TRUE(text_copy->Properties()->IsReadOnlyStored());
  EXPECT_EQ(text_copy->Properties()->Alignment()->Horz(), taRightJustify);
  copy->Free();
}

}  // namespace
