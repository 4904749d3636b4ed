// The lifetime rule of the object system: Free of an object in use by code under way (an event
// handler, a TInUse scope) takes it out of every list at once and keeps it whole until
// ReleaseHeldObjects runs with no work under way; Free of anything else ends it at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/System.h"

using namespace korvan;

namespace lifetime_test {
namespace {

// What the test objects did, in order: "before X" (BeforeDestruction), "~X" (destructor),
// "X -Y" (X told that Y goes).
std::vector<std::string> gLifeLog;

size_t LifeLogCount(const std::string& entry) {
  return size_t(std::count(gLifeLog.begin(), gLifeLog.end(), entry));
}
bool LifeDestroyed(const std::string& label) { return LifeLogCount("~" + label) > 0; }

// A component that logs its ends and its removal notifications; its BeforeDestruction reads
// its peer (which must still be whole) and may raise.
class TLifeComponent : public TComponent {
  KORVAN_CLASS(TLifeComponent, TComponent)

 public:
  explicit TLifeComponent(TComponent* owner, const String& name = String())
      : TComponent(owner), label(name.c_str()) {
    if (!name.empty()) SetName(name);
  }
  ~TLifeComponent() override {
    value = -1;
    gLifeLog.push_back("~" + label);
  }
  void BeforeDestruction() override {
    std::string entry = "before " + label;
    if (peer != nullptr) entry += " saw " + std::to_string(peer->value);
    gLifeLog.push_back(entry);
    if (raiseInBeforeDestruction) throw Exception(String(("refused " + label).c_str()));
    TComponent::BeforeDestruction();
  }
  void Notification(TComponent* c, TOperation op) override {
    if (op == opRemove && c != nullptr) gLifeLog.push_back(label + " -" + c->Name().c_str());
    TComponent::Notification(c, op);
  }

  std::string label;
  int value = 42;
  TLifeComponent* peer = nullptr;
  bool raiseInBeforeDestruction = false;
};
KORVAN_IMPLEMENT_CLASS(TLifeComponent)

// An object that is no component.
class TLifeObject : public TObject {
  KORVAN_CLASS(TLifeObject, TObject)

 public:
  TLifeObject() = default;
  ~TLifeObject() override { gLifeLog.push_back("~" + label); }
  std::string label = "Plain";
};
KORVAN_IMPLEMENT_CLASS(TLifeObject)

using TLifeEvent = TEvent<void(TObject* sender, TLifeComponent* argument)>;

// Each test starts with nothing held and an empty log; TestMain releases what a test leaves
// held after the test, so the tests see the state before that.
class Lifetime : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(HeldObjectCount(), 0u);
    gLifeLog.clear();
  }
};

// ---------------------------------------------------------------------------------------------
// Free of an object a running handler was handed

TEST_F(Lifetime, FreeOfAnObjectHandedToAHandlerIsGoneForEveryObserverYetWhole) {
  enum TVictim { kSender, kArgument };
  struct TCase {
    const char* name;
    TVictim victim;
    bool outerHold;  // the event raised inside further work under way
  };
  const TCase cases[] = {
      {"sender", kSender, false},
      {"argument", kArgument, false},
      {"sender inside other work", kSender, true},
      {"argument inside other work", kArgument, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    gLifeLog.clear();
    TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
    TFreePtr<TLifeComponent> elsewhere(new TLifeComponent(nullptr, "Elsewhere"));
    auto* sender = new TLifeComponent(owner.get(), "Sender");
    auto* argument = new TLifeComponent(owner.get(), "Argument");
    new TLifeComponent(owner.get(), "Sibling");
    // An observer of another owner, linked by free notification.
    auto* observer = new TLifeComponent(elsewhere.get(), "Observer");
    TLifeComponent* victim = c.victim == kSender ? sender : argument;
    const std::string label = victim->label;
    observer->FreeNotification(victim);
    TWeakRef<TLifeComponent> ref(victim);

    bool handled = false;
    TLifeEvent event = [&](TObject*, TLifeComponent*) {
      victim->Free();
      // Whole for the code under way (checked first: nothing below may touch it otherwise).
      ASSERT_FALSE(LifeDestroyed(label)) << "destroyed while a handler it was handed runs";
      // Gone for every observer.
      EXPECT_EQ(ref.Get(), nullptr);
      EXPECT_TRUE(victim->IsFreed());
      EXPECT_TRUE(victim->ComponentState().Contains(csDestroying));
      EXPECT_EQ(victim->Owner(), nullptr);
      EXPECT_EQ(victim->ComponentIndex(), -1);
      EXPECT_EQ(owner->ComponentCount(), 2);
      EXPECT_EQ(owner->FindComponent(label.c_str()), nullptr);
      EXPECT_EQ(LifeLogCount("Observer -" + label), 1u) << "free notification to the observer";
      EXPECT_EQ(LifeLogCount(label + " -Observer"), 1u) << "free notification back to the freed";
      EXPECT_EQ(LifeLogCount("Sibling -" + label), 1u) << "the owner's removal notification";
      // Its name is free for a new component.
      TLifeComponent* successor = nullptr;
      EXPECT_NO_THROW(successor = new TLifeComponent(owner.get(), label.c_str()));
      EXPECT_EQ(owner->FindComponent(label.c_str()), successor);
      EXPECT_EQ(victim->value, 42);
      EXPECT_EQ(HeldObjectCount(), 1u);
      // Nothing is released while the handler runs; a second Free does nothing.
      ReleaseHeldObjects();
      victim->Free();
      EXPECT_FALSE(LifeDestroyed(label));
      EXPECT_EQ(LifeLogCount("before " + label), 0u);
      EXPECT_EQ(HeldObjectCount(), 1u);
      handled = true;
    };
    {
      std::optional<TFreeHold> outer;
      if (c.outerHold) outer.emplace();
      event(sender, argument);
      ASSERT_TRUE(handled);
      // The code that raised the event reads the freed object after the handler returns.
      ASSERT_FALSE(LifeDestroyed(label));
      EXPECT_EQ(victim->value, 42);
      EXPECT_TRUE(victim->IsFreed());
      // Released by the first ReleaseHeldObjects with no work under way, not before.
      ReleaseHeldObjects();
      EXPECT_EQ(LifeDestroyed(label), !c.outerHold);
      EXPECT_EQ(HeldObjectCount(), c.outerHold ? 1u : 0u);
    }
    if (c.outerHold) {
      EXPECT_EQ(HeldObjectCount(), 1u);
      // A second Free with no work under way does nothing either.
      victim->Free();
      EXPECT_FALSE(LifeDestroyed(label)) << "a second Free ended a held object";
      ReleaseHeldObjects();
    }
    EXPECT_EQ(LifeLogCount("~" + label), 1u);
    EXPECT_EQ(HeldObjectCount(), 0u);
    EXPECT_FALSE(LifeDestroyed("Sibling"));
    EXPECT_EQ(owner->ComponentCount(), 3);
  }
}

// ---------------------------------------------------------------------------------------------
// Free of an object not in use

TEST_F(Lifetime, FreeOfAnObjectNotInUseEndsItAtOnce) {
  struct TCase {
    const char* name;
    bool component;  // an owned component, else an object that is no component
    bool inHandler;  // freed by a handler that was not handed it
  };
  const TCase cases[] = {
      {"object", false, false},
      {"object in a handler", false, true},
      {"owned component", true, false},
      {"owned component in a handler", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    gLifeLog.clear();
    TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
    TFreePtr<TLifeComponent> sender(new TLifeComponent(nullptr, "Sender"));
    TObject* object = c.component ? static_cast<TObject*>(new TLifeComponent(owner.get(), "Plain"))
                                  : new TLifeObject;
    const std::string label = "Plain";
    auto freeIt = [&] {
      object->Free();
      EXPECT_TRUE(LifeDestroyed(label)) << "not destroyed at once";
      EXPECT_EQ(HeldObjectCount(), 0u);
      EXPECT_EQ(owner->ComponentCount(), 0);
      EXPECT_EQ(owner->FindComponent("Plain"), nullptr);
    };
    if (c.inHandler) {
      TLifeEvent event = [&](TObject*, TLifeComponent*) { freeIt(); };
      event(sender.get(), nullptr);
    } else {
      freeIt();
    }
    EXPECT_EQ(LifeLogCount("~" + label), 1u);
    if (c.component) {
      EXPECT_EQ(LifeLogCount("before " + label), 1u);
    }
  }
}

// An object whose BeforeDestruction refuses (raises) when it is not in use stays alive and where
// it was: not freed, in its owner's list under its name, and a later Free ends it.
TEST_F(Lifetime, AnObjectThatRefusesToGoStaysAliveAndInItsOwner) {
  TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
  auto* refusing = new TLifeComponent(owner.get(), "Refusing");
  refusing->raiseInBeforeDestruction = true;
  EXPECT_THROW(refusing->Free(), Exception);
  ASSERT_FALSE(LifeDestroyed("Refusing"));
  EXPECT_FALSE(refusing->IsFreed());
  EXPECT_FALSE(refusing->ComponentState().Contains(csDestroying));
  EXPECT_EQ(owner->FindComponent("Refusing"), refusing);
  EXPECT_EQ(HeldObjectCount(), 0u);
  refusing->raiseInBeforeDestruction = false;
  refusing->Free();
  EXPECT_EQ(LifeLogCount("~Refusing"), 1u);
  EXPECT_EQ(owner->ComponentCount(), 0);
}

// Free clears the weak references before BeforeDestruction runs: an object that refuses to go
// and stays alive must be reached by them again.
TEST_F(Lifetime, WeakReferencesToAnObjectThatRefusesToGoStillReachIt) {
  auto* refusing = new TLifeComponent(nullptr, "Refusing");
  TWeakRef<TLifeComponent> ref(refusing);
  refusing->raiseInBeforeDestruction = true;
  EXPECT_THROW(refusing->Free(), Exception);
  EXPECT_EQ(ref.Get(), refusing);
  refusing->raiseInBeforeDestruction = false;
  refusing->Free();
}

// ---------------------------------------------------------------------------------------------
// What encloses an object in use, and what an object in use with its contents encloses

TEST_F(Lifetime, FreeOfWhatEnclosesAnObjectInUseHoldsItAndTheUsedObjectIsFreed) {
  // Form > Panel > Button; the handler is handed the button and frees one of its owners.
  struct TCase {
    const char* freed;
    bool formFreed;  // whether the form is freed too (IsFreed of what is left)
  };
  const TCase cases[] = {{"Form", true}, {"Panel", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.freed);
    gLifeLog.clear();
    auto* form = new TLifeComponent(nullptr, "Form");
    auto* panel = new TLifeComponent(form, "Panel");
    auto* button = new TLifeComponent(panel, "Button");
    TLifeComponent* freed = c.formFreed ? form : panel;
    bool handled = false;
    TLifeEvent event = [&](TObject*, TLifeComponent*) {
      freed->Free();
      ASSERT_FALSE(LifeDestroyed("Button")) << "the used button was destroyed";
      ASSERT_FALSE(LifeDestroyed(freed->label)) << "the owner of the used button was destroyed";
      EXPECT_TRUE(freed->IsFreed());
      EXPECT_TRUE(panel->IsFreed());
      EXPECT_TRUE(button->IsFreed()) << "what a freed owner encloses is freed";
      EXPECT_EQ(form->IsFreed(), c.formFreed);
      EXPECT_EQ(form->ComponentCount(), c.formFreed ? 1 : 0);
      EXPECT_EQ(HeldObjectCount(), 1u);
      handled = true;
    };
    event(button, nullptr);
    ASSERT_TRUE(handled);
    // Whole for the code that raised the event.
    ASSERT_FALSE(LifeDestroyed("Button"));
    EXPECT_TRUE(button->IsFreed());
    EXPECT_EQ(button->value, 42);
    EXPECT_EQ(button->Owner(), panel);
    EXPECT_EQ(panel->value, 42);
    ReleaseHeldObjects();
    EXPECT_EQ(LifeLogCount("~Button"), 1u);
    EXPECT_EQ(LifeLogCount("~Panel"), 1u);
    EXPECT_EQ(HeldObjectCount(), 0u);
    if (!c.formFreed) {
      EXPECT_FALSE(LifeDestroyed("Form"));
      form->Free();
      EXPECT_EQ(LifeLogCount("~Form"), 1u);
    }
  }
}

TEST_F(Lifetime, AnObjectInUseWithItsContentsHoldsWhatItEnclosesFreedMeanwhile) {
  struct TCase {
    const char* name;
    TInUse::TScope scope;
    bool deep;  // the freed component is owned by a component the container owns
    bool held;
  };
  const TCase cases[] = {
      {"with contents", TInUse::kWithContents, false, true},
      {"with contents, two levels down", TInUse::kWithContents, true, true},
      {"object only", TInUse::kObject, false, false},
      {"object only, two levels down", TInUse::kObject, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    gLifeLog.clear();
    TFreePtr<TLifeComponent> container(new TLifeComponent(nullptr, "Container"));
    auto* group = new TLifeComponent(container.get(), "Group");
    auto* item = new TLifeComponent(c.deep ? group : container.get(), "Item");
    TLifeComponent* itemOwner = c.deep ? group : container.get();
    {
      TFreeHold work;
      TInUse use(container.get(), c.scope);
      item->Free();
      ASSERT_EQ(LifeDestroyed("Item"), !c.held);
      EXPECT_EQ(HeldObjectCount(), c.held ? 1u : 0u);
      EXPECT_EQ(itemOwner->FindComponent("Item"), nullptr);
      if (c.held) {
        EXPECT_TRUE(item->IsFreed());
        EXPECT_EQ(item->value, 42);
        EXPECT_EQ(item->Owner(), nullptr);
      }
    }
    ReleaseHeldObjects();
    EXPECT_EQ(LifeLogCount("~Item"), 1u);
    EXPECT_EQ(HeldObjectCount(), 0u);
    EXPECT_FALSE(LifeDestroyed("Container"));
  }
}

// ---------------------------------------------------------------------------------------------
// ReleaseHeldObjects

// Frees the components inside a handler they are handed, so that all are held.
void FreeAllInAHandler(TLifeComponent* a, TLifeComponent* b, TLifeComponent* c = nullptr) {
  TEvent<void(TLifeComponent*, TLifeComponent*, TLifeComponent*)> event =
      [](TLifeComponent* x, TLifeComponent* y, TLifeComponent* z) {
        x->Free();
        y->Free();
        if (z != nullptr) z->Free();
      };
  event(a, b, c);
}

TEST_F(Lifetime, ReleaseRunsEveryBeforeDestructionWhileAllHeldAreWholeThenTheDestructors) {
  TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
  auto* a = new TLifeComponent(owner.get(), "A");
  auto* b = new TLifeComponent(owner.get(), "B");
  a->peer = b;
  b->peer = a;
  FreeAllInAHandler(a, b);
  ASSERT_EQ(HeldObjectCount(), 2u);
  gLifeLog.clear();
  ReleaseHeldObjects();
  // Each saw the other whole (its value, not the destructor's -1), and no destructor ran
  // before the last BeforeDestruction.
  EXPECT_EQ(LifeLogCount("before A saw 42"), 1u);
  EXPECT_EQ(LifeLogCount("before B saw 42"), 1u);
  ASSERT_EQ(gLifeLog.size(), 4u);
  EXPECT_EQ(gLifeLog[2].substr(0, 1), "~");
  EXPECT_EQ(gLifeLog[3].substr(0, 1), "~");
  EXPECT_EQ(HeldObjectCount(), 0u);
}

TEST_F(Lifetime, ABeforeDestructionThatRaisesKeepsNoHeldObjectAliveAndIsRaisedAfterAllAreGone) {
  struct TCase {
    const char* name;
    std::vector<int> raising;  // indexes among A, B, C
    const char* raised;
  };
  const TCase cases[] = {
      {"first raises", {0}, "refused A"},
      {"middle raises", {1}, "refused B"},
      {"last raises", {2}, "refused C"},
      {"two raise: the first failure", {1, 2}, "refused B"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
    TLifeComponent* objects[] = {new TLifeComponent(owner.get(), "A"),
                                 new TLifeComponent(owner.get(), "B"),
                                 new TLifeComponent(owner.get(), "C")};
    FreeAllInAHandler(objects[0], objects[1], objects[2]);
    ASSERT_EQ(HeldObjectCount(), 3u);
    // Held, hence whole: they refuse when the release ends them.
    for (int i : c.raising) objects[i]->raiseInBeforeDestruction = true;
    gLifeLog.clear();
    bool raised = false;
    try {
      ReleaseHeldObjects();
    } catch (const Exception& e) {
      raised = true;
      EXPECT_EQ(std::string(e.Message().c_str()), c.raised);
      // Raised when all are gone.
      EXPECT_EQ(HeldObjectCount(), 0u);
      for (const char* label : {"A", "B", "C"})
        EXPECT_EQ(LifeLogCount(std::string("~") + label), 1u) << label;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(HeldObjectCount(), 0u);
    // A later release finds nothing left and raises nothing.
    EXPECT_NO_THROW(ReleaseHeldObjects());
    for (const char* label : {"A", "B", "C"})
      EXPECT_EQ(LifeLogCount(std::string("~") + label), 1u) << label;
  }
}

// What keeps B in use in HeldObjectStillInUseStaysHeld.
enum TLifeUse { kItself, kWhatItEncloses };

// A and B are held; the code that used A is done and B is still in use. A Free of anything else
// releases nothing (code may still run on what is held, a program's own call into the library
// included); the release at the loop ends A and keeps B.
void HeldObjectStillInUseStaysHeld(TLifeUse use) {
  gLifeLog.clear();
  TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
  auto* a = new TLifeComponent(owner.get(), "A");
  auto* b = new TLifeComponent(owner.get(), "B");
  auto* bPart = new TLifeComponent(b, "BPart");
  auto* unrelated = new TLifeComponent(nullptr, "Unrelated");
  {
    const TObject* used = use == kItself ? static_cast<TObject*>(b) : static_cast<TObject*>(bPart);
    // Code under way that called out with no message handled, and goes on with B.
    TInUse useB(used);
    FreeAllInAHandler(a, b);
    ASSERT_EQ(HeldObjectCount(), 2u);
    unrelated->Free();
    EXPECT_TRUE(LifeDestroyed("Unrelated"));
    ASSERT_FALSE(LifeDestroyed("A")) << "a Free elsewhere released what the code under way holds";
    EXPECT_EQ(a->value, 42);
    EXPECT_EQ(HeldObjectCount(), 2u);
    ReleaseHeldObjects();
    EXPECT_TRUE(LifeDestroyed("A")) << "the held object no longer in use was not released";
    ASSERT_FALSE(LifeDestroyed("B")) << "the held object still in use was released";
    EXPECT_FALSE(LifeDestroyed("BPart"));
    EXPECT_EQ(HeldObjectCount(), 1u);
    EXPECT_EQ(b->value, 42);
    EXPECT_EQ(bPart->value, 42);
  }
  ReleaseHeldObjects();
  EXPECT_EQ(LifeLogCount("~B"), 1u);
  EXPECT_EQ(LifeLogCount("~BPart"), 1u);
  EXPECT_EQ(HeldObjectCount(), 0u);
}

TEST_F(Lifetime, AHeldObjectStillInUseStaysHeldWhenTheLoopReleasesTheOthers) {
  struct TCase {
    const char* name;
    TLifeUse use;
  };
  const TCase cases[] = {
      {"in use itself", kItself},
      {"an owned component in use", kWhatItEncloses},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeldObjectStillInUseStaysHeld(c.use);
  }
}

// A handler frees an object and returns; the code that raised its event is a program's own call,
// not a message, and goes on with the object after other frees: the one it holds, and what
// encloses it, freed later, stay whole until the loop, and end together.
TEST_F(Lifetime, AProgramsCallGoesOnWithWhatItsHandlerFreedAfterOtherFrees) {
  TFreePtr<TLifeComponent> form(new TLifeComponent(nullptr, "Form"));
  auto* view = new TLifeComponent(form.get(), "View");
  auto* change = new TLifeComponent(nullptr, "Change");
  view->peer = form.get();
  TLifeEvent changed = [&](TObject*, TLifeComponent*) { view->Free(); };
  // The program's call: raises the event, then goes on with the view.
  changed(view, nullptr);
  ASSERT_TRUE(view->IsFreed());
  change->Free();  // the call's own bookkeeping frees an unrelated object
  EXPECT_TRUE(LifeDestroyed("Change"));
  ASSERT_FALSE(LifeDestroyed("View"));
  EXPECT_EQ(view->value, 42);
  // The program frees the form, which enclosed the view: it is held as well, so the view's end,
  // which reads its peer, finds it whole.
  form.reset();
  ASSERT_FALSE(LifeDestroyed("Form"));
  EXPECT_EQ(HeldObjectCount(), 2u);
  ReleaseHeldObjects();
  EXPECT_EQ(LifeLogCount("before View saw 42"), 1u);
  EXPECT_TRUE(LifeDestroyed("View"));
  EXPECT_TRUE(LifeDestroyed("Form"));
  EXPECT_EQ(HeldObjectCount(), 0u);
}

// A withdrawn object does nothing on its own: its events, and those of what it encloses, are not
// raised (a strict run ends at either), while an ended object raises its events as usual.
// A class that declares none of its own in the object system: the message names it all the same.
class TLifePart : public TLifeComponent {
 public:
  using TLifeComponent::TLifeComponent;
};

TEST_F(Lifetime, AWithdrawnObjectRaisesNoEvent) {
  TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
  auto* freed = new TLifeComponent(owner.get(), "Freed");
  auto* part = new TLifePart(freed, "Part");
  auto* other = new TLifeComponent(owner.get(), "Other");
  TLifeEvent freeIt = [&](TObject*, TLifeComponent*) { freed->Free(); };
  freeIt(freed, nullptr);
  ASSERT_EQ(HeldObjectCount(), 1u);
  int raised = 0;
  TLifeEvent count = [&](TObject*, TLifeComponent*) { ++raised; };
  SetStrictLifetime(false);
  count(freed, nullptr);
  count(part, nullptr);
  // The sender is the first object handed, wherever it stands: after a value or a null object.
  TEvent<void(int, TLifeComponent*)> valueFirst = [&](int, TLifeComponent*) { ++raised; };
  count(nullptr, freed);
  valueFirst(1, part);
  TEvent<int(TObject*)> answer = [](TObject*) { return 7; };
  EXPECT_EQ(answer(freed), 0) << "a withdrawn sender's event answers the default";
  SetStrictLifetime(true);
  EXPECT_EQ(raised, 0);
  count(other, freed);  // handed, not raised from: runs
  EXPECT_EQ(raised, 1);
  EXPECT_DEATH(count(freed, nullptr), "raises an event on a TLifeComponent, which was freed while in use");
  EXPECT_DEATH(count(part, nullptr), "raises an event on a TLifePart enclosed by a withdrawn TLifeComponent");
  EXPECT_DEATH(valueFirst(1, part), "raises an event on a TLifePart enclosed by a withdrawn TLifeComponent");
  ReleaseHeldObjects();
  EXPECT_EQ(HeldObjectCount(), 0u);
}

// A strict run's abort names the test that met it on the error output (the test main's doing):
// CTest runs the programs with --gtest_brief=1, which names no test before it runs.
TEST_F(Lifetime, AnAbortNamesTheTest) {
  TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
  auto* freed = new TLifeComponent(owner.get(), "Freed");
  TLifeEvent freeIt = [&](TObject*, TLifeComponent*) { freed->Free(); };
  freeIt(freed, nullptr);
  TLifeEvent nothing = [](TObject*, TLifeComponent*) {};
  EXPECT_DEATH(nothing(freed, nullptr),
               "raises an event on a TLifeComponent, which was freed while in use.*\n"
               "aborted in test Lifetime\\.AnAbortNamesTheTest\n");
}

// Objects a handler is handed inside a structure stay whole for the code that raised the event.
struct TLifeArguments {
  TLifeComponent* item;
  int index;
  template <class Mark>
  void HandedObjects(Mark& mark) const {
    mark(item);
  }
};

TEST_F(Lifetime, ObjectsHandedInsideAStructureAreInUse) {
  TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
  auto* item = new TLifeComponent(owner.get(), "Item");
  TEvent<void(TObject*, TLifeArguments&)> byReference = [](TObject*, TLifeArguments& a) { a.item->Free(); };
  TLifeArguments arguments{item, 0};
  byReference(owner.get(), arguments);
  ASSERT_FALSE(LifeDestroyed("Item")) << "an object handed in a structure was ended under the caller";
  EXPECT_EQ(item->value, 42);
  ReleaseHeldObjects();
  EXPECT_TRUE(LifeDestroyed("Item"));
  auto* second = new TLifeComponent(owner.get(), "Second");
  TEvent<void(TObject*, const TLifeArguments*)> byPointer = [](TObject*, const TLifeArguments* a) { a->item->Free(); };
  const TLifeArguments pointed{second, 1};
  byPointer(owner.get(), &pointed);
  ASSERT_FALSE(LifeDestroyed("Second"));
  ReleaseHeldObjects();
  EXPECT_TRUE(LifeDestroyed("Second"));
}

// A class that lists the objects it carries through a virtual HandedObjects: what a handler is
// handed through the base class is what the object it is lists.
class TLifeCarrier {
 public:
  virtual ~TLifeCarrier() = default;
  virtual void HandedObjects(const TMarkHanded&) const {}
};
class TLifeItemCarrier : public TLifeCarrier {
 public:
  explicit TLifeItemCarrier(TLifeComponent* i) : item(i) {}
  void HandedObjects(const TMarkHanded& mark) const override { mark(item); }
  TLifeComponent* item;
};

// However an event hands an object (by reference, as a reference to a pointer, in a container,
// inside a class), a handler that frees it leaves it whole for the code that raised the event.
TEST_F(Lifetime, ObjectsHandedByReferenceOrInAContainerAreInUse) {
  const auto freeIt = [](TLifeComponent* item) { item->Free(); };
  const struct {
    const char* kind;
    std::function<void(TLifeComponent*)> raise;
  } cases[] = {
      {"a reference", [&](TLifeComponent* item) { TEvent<void(TLifeComponent&)>([&](TLifeComponent& x) { freeIt(&x); })(*item); }},
      {"a const reference",
       [&](TLifeComponent* item) {
         TEvent<void(const TLifeComponent&)>([&](const TLifeComponent&) { freeIt(item); })(*item);
       }},
      {"a reference to a pointer",
       [&](TLifeComponent* item) {
         TEvent<void(TLifeComponent*&)>([&](TLifeComponent*& x) { freeIt(std::exchange(x, nullptr)); })(item);
       }},
      {"a vector",
       [&](TLifeComponent* item) {
         const std::vector<TLifeComponent*> items{nullptr, item};
         TEvent<void(const std::vector<TLifeComponent*>&)>([&](const auto& v) { freeIt(v[1]); })(items);
       }},
      {"a span",
       [&](TLifeComponent* item) {
         TLifeComponent* items[] = {item};
         TEvent<void(std::span<TLifeComponent* const>)>([&](auto s) { freeIt(s[0]); })(items);
       }},
      {"an array",
       [&](TLifeComponent* item) {
         TLifeComponent* const items[] = {item};
         TEvent<void(TLifeComponent* const(&)[1])>([&](const auto& a) { freeIt(a[0]); })(items);
       }},
      {"a class that lists it through its base",
       [&](TLifeComponent* item) {
         const TLifeItemCarrier carrier(item);
         TEvent<void(const TLifeCarrier&)>([&](const TLifeCarrier&) { freeIt(item); })(carrier);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    gLifeLog.clear();
    TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
    auto* item = new TLifeComponent(owner.get(), "Item");
    c.raise(item);
    ASSERT_FALSE(LifeDestroyed("Item")) << "an object handed as " << c.kind << " was ended under the caller";
    EXPECT_TRUE(item->IsFreed());
    EXPECT_EQ(item->value, 42);
    EXPECT_EQ(owner->ComponentCount(), 0);
    ReleaseHeldObjects();
    EXPECT_TRUE(LifeDestroyed("Item"));
  }
}

// Withdraw takes the freed component out of its owner; the use of the owner with its contents
// must still reach it, or the release would end it while the code under way may touch it.
TEST_F(Lifetime, AHeldComponentStaysHeldWhileItsFormerOwnerIsInUseWithContents) {
  TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
  auto* b = new TLifeComponent(owner.get(), "B");
  auto* unrelated = new TLifeComponent(nullptr, "Unrelated");
  {
    TInUse use(owner.get(), TInUse::kWithContents);
    TEvent<void(TLifeComponent*)> event = [](TLifeComponent* x) { x->Free(); };
    event(b);
    EXPECT_EQ(owner->ComponentCount(), 0);
    unrelated->Free();
    ASSERT_FALSE(LifeDestroyed("B")) << "the held component was released while its owner is in use";
    EXPECT_EQ(b->value, 42);
  }
  ReleaseHeldObjects();
  EXPECT_EQ(LifeLogCount("~B"), 1u);
  // Freed after its owner went, a held component is no longer enclosed by it.
  auto* c = new TLifeComponent(owner.get(), "C");
  {
    TInUse use(c);
    c->Free();
    owner.reset();
  }
  ReleaseHeldObjects();
  EXPECT_EQ(LifeLogCount("~C"), 1u);
  EXPECT_EQ(HeldObjectCount(), 0u);
}

// An owned component that refuses to go while its owner ends (its owner's destructor frees it,
// and a destructor cannot raise): the owner and the other owned components go, the refusing one
// stays alive without an owner, and the Free or the release that ended the owner raises the
// failure (the program ended at once before).
TEST_F(Lifetime, AnOwnedComponentThatRefusesToGoWithItsOwnerFailsTheFreeOfTheOwner) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "owner held, then released" : "owner freed");
    gLifeLog.clear();
    auto* owner = new TLifeComponent(nullptr, "Owner");
    auto* refusing = new TLifeComponent(owner, "Refusing");
    new TLifeComponent(owner, "Other");
    refusing->raiseInBeforeDestruction = true;
    if (held) {
      {
        TInUse use(owner);
        owner->Free();
      }
      EXPECT_THROW(ReleaseHeldObjects(), Exception);
    } else {
      EXPECT_THROW(owner->Free(), Exception);
    }
    EXPECT_TRUE(LifeDestroyed("Owner"));
    EXPECT_TRUE(LifeDestroyed("Other"));
    ASSERT_FALSE(LifeDestroyed("Refusing"));
    EXPECT_EQ(refusing->Owner(), nullptr);
    EXPECT_EQ(HeldObjectCount(), 0u);
    refusing->raiseInBeforeDestruction = false;
    refusing->Free();
    EXPECT_TRUE(LifeDestroyed("Refusing"));
  }
}

// ---------------------------------------------------------------------------------------------
// A handler that frees every component of an owner, one at a time

TEST_F(Lifetime, AHandlerLoopThatFreesTheFirstComponentUntilNoneIsLeftEnds) {
  enum TUse { kSenderAmongThem, kOwnerWithContents, kOwnerOnly };
  struct TCase {
    const char* name;
    TUse use;
    size_t held;  // of the three
  };
  const TCase cases[] = {
      {"the sender among them", kSenderAmongThem, 1},
      {"the owner in use with its contents", kOwnerWithContents, 3},
      {"the owner in use, not its contents", kOwnerOnly, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    gLifeLog.clear();
    TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
    TLifeComponent* first = new TLifeComponent(owner.get(), "C0");
    new TLifeComponent(owner.get(), "C1");
    new TLifeComponent(owner.get(), "C2");
    int frees = 0;
    TLifeEvent event = [&](TObject*, TLifeComponent*) {
      while (owner->ComponentCount() > 0) {
        ASSERT_LT(++frees, 10) << "the loop does not end";
        owner->Components(0)->Free();
      }
    };
    {
      std::optional<TInUse> use;
      if (c.use != kSenderAmongThem)
        use.emplace(owner.get(),
                    c.use == kOwnerWithContents ? TInUse::kWithContents : TInUse::kObject);
      event(c.use == kSenderAmongThem ? static_cast<TObject*>(first) : owner.get(), nullptr);
    }
    EXPECT_EQ(frees, 3);
    EXPECT_EQ(owner->ComponentCount(), 0);
    EXPECT_EQ(HeldObjectCount(), c.held);
    ReleaseHeldObjects();
    for (const char* label : {"C0", "C1", "C2"})
      EXPECT_EQ(LifeLogCount(std::string("~") + label), 1u) << label;
  }
}

// ---------------------------------------------------------------------------------------------
// The raise's own record: the handler it keeps, the objects it hands, nested raises

TEST_F(Lifetime, AHandlerKeepsItselfAndWhatItWasHandedWhateverItDoesToItsEvent) {
  enum TAct { kClear, kReplace, kClearInNestedRaise, kDeleteAHandedObject };
  struct TCase {
    const char* name;
    TAct act;
  };
  const TCase cases[] = {
      {"the handler clears its event", kClear},
      {"the handler assigns another handler", kReplace},
      {"a nested raise of the same event clears it", kClearInNestedRaise},
      {"the handler deletes an object it was handed, then frees the other", kDeleteAHandedObject},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    gLifeLog.clear();
    TFreePtr<TLifeComponent> owner(new TLifeComponent(nullptr, "Owner"));
    auto* argument = new TLifeComponent(owner.get(), "Argument");
    auto* plain = new TLifeObject;
    // The handler's own state, which lives as long as the handler does.
    auto state = std::make_shared<int>(0);
    std::weak_ptr<int> handlerAlive = state;
    TEvent<void(TObject*, TLifeObject*, TLifeComponent*)> event;
    event = [&, state](TObject*, TLifeObject* other, TLifeComponent* handed) {
      const int depth = ++*state;
      if (c.act == kClear) event = nullptr;
      if (c.act == kReplace) event = [](TObject*, TLifeObject*, TLifeComponent*) {};
      if (c.act == kClearInNestedRaise) {
        if (depth == 1) event(owner.get(), other, handed);
        else event = nullptr;
      }
      if (c.act == kDeleteAHandedObject) {
        delete other;
        // The free asks which objects are in use, the deleted one (handed before) no longer among
        // them.
        handed->Free();
        ASSERT_FALSE(LifeDestroyed("Argument")) << "a handed object was ended under the caller";
      }
      // The handler runs on after its event let it go: its state is there.
      ASSERT_FALSE(handlerAlive.expired()) << "the handler went while it ran";
      EXPECT_EQ(*state, c.act == kClearInNestedRaise ? 2 : 1);
    };
    state.reset();
    event(owner.get(), plain, argument);
    const bool kept = c.act == kDeleteAHandedObject;
    EXPECT_EQ(handlerAlive.expired(), !kept) << "the handler let go was not deleted after its call";
    EXPECT_EQ(bool(event), kept || c.act == kReplace);
    if (c.act != kDeleteAHandedObject) delete plain;
    ReleaseHeldObjects();
    EXPECT_EQ(LifeLogCount("~Argument"), kept ? 1u : 0u);
    EXPECT_EQ(LifeLogCount("~Plain"), 1u);
  }
}

}  // namespace
}  // namespace lifetime_test
