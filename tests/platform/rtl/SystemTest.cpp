#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "rtl/System.h"

using namespace korvan;

namespace {

class TAnimal : public TObject {
  KORVAN_CLASS(TAnimal, TObject)
 public:
  virtual String Sound() const = 0;
};
class TDog : public TAnimal {
  KORVAN_CLASS(TDog, TAnimal)
 public:
  String Sound() const override { return "woof"; }
};
class TPuppy : public TDog {
  KORVAN_CLASS(TPuppy, TDog)
};
KORVAN_IMPLEMENT_CLASS(TAnimal)
KORVAN_IMPLEMENT_CLASS(TDog)
KORVAN_IMPLEMENT_CLASS(TPuppy)

TEST(ClassModel, DescriptorsKnowNameParentAndFactory) {
  EXPECT_STREQ(TPuppy::StaticClass()->Name(), "TPuppy");
  EXPECT_EQ(TPuppy::StaticClass()->Parent(), TDog::StaticClass());
  EXPECT_TRUE(TPuppy::StaticClass()->InheritsFrom(TAnimal::StaticClass()));
  EXPECT_FALSE(TAnimal::StaticClass()->InheritsFrom(TDog::StaticClass()));
  EXPECT_TRUE(TAnimal::StaticClass()->IsAbstract());
  EXPECT_THROW(TAnimal::StaticClass()->Create(), EAbstractError);

  // The virtual constructor makes the most derived class through a class value.
  TClass cls = TPuppy::StaticClass();
  TObject* obj = cls->Create();
  EXPECT_EQ(obj->ClassType(), cls);
  EXPECT_EQ(obj->ClassName(), "TPuppy");
  EXPECT_EQ(As<TAnimal>(obj)->Sound(), "woof");
  delete obj;
}

TEST(ClassModel, RegistryLooksUpByNameIgnoringCase) {
  RegisterClass(TDog::StaticClass());
  EXPECT_EQ(GetClass("tdog"), TDog::StaticClass());
  EXPECT_EQ(GetClass("TCat"), nullptr);
  EXPECT_THROW(FindClass("TCat"), EClassNotFound);
  UnRegisterClass(TDog::StaticClass());
  EXPECT_EQ(GetClass("TDog"), nullptr);
}

TEST(ClassModel, CheckedCastRaisesInvalidCast) {
  TObject plain;
  EXPECT_THROW(As<TDog>(&plain), EInvalidCast);
}

TEST(Units, StartOnceAndEndInReverseOrderEvenWhenOneEndFails) {
  std::vector<String> log;
  EXPECT_TRUE(InitUnit("a", [&] { log.push_back("+a"); }, [&] { log.push_back("-a"); }));
  EXPECT_FALSE(InitUnit("a", [&] { log.push_back("+a again"); }));
  InitUnit("b", [&] { log.push_back("+b"); }, [&] { log.push_back("-b"); throw Exception("x"); });
  InitUnit("c", [&] { log.push_back("+c"); }, [&] { log.push_back("-c"); });
  FinalizeUnits();
  EXPECT_EQ(log, (std::vector<String>{"+a", "+b", "+c", "-c", "-b", "-a"}));
  EXPECT_FALSE(UnitInitialized("a"));
}

// A unit's end that asks for the unit again (an object it frees falls back to the unit's default
// object) does not start it anew: the start ran once and the end once (each started the unit
// again and was run again, for ever; here bounded at five starts).
TEST(Units, AnEndThatAsksForItsUnitDoesNotStartItAgain) {
  int starts = 0, ends = 0;
  std::function<void()> start = [&] {
    InitUnit("asks for itself", [&] { ++starts; }, [&] {
      ++ends;
      if (starts < 5) start();
    });
  };
  start();
  FinalizeUnits();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(UnitInitialized("asks for itself"));
}

// A start asked for again from the same place is told apart from a first one by its name's
// address; that must not outlive the unit: once the unit ended, or its start failed, the same
// call starts it again.
TEST(Units, TheSameCallStartsAUnitAgainAfterItEndedOrItsStartFailed) {
  int starts = 0;
  const char* name = "started again";
  auto start = [&](bool fail) {
    return InitUnit(name, [&] {
      ++starts;
      EXPECT_FALSE(InitUnit(name, {}));  // asked for from its own start: already started
      if (fail) throw Exception("start failed");
    });
  };
  EXPECT_TRUE(start(false));
  EXPECT_FALSE(start(false));
  FinalizeUnits();
  EXPECT_TRUE(start(false));
  EXPECT_EQ(starts, 2);
  FinalizeUnits();
  EXPECT_THROW(start(true), Exception);
  EXPECT_FALSE(UnitInitialized(name));
  EXPECT_TRUE(start(false));
  EXPECT_EQ(starts, 4);
  FinalizeUnits();
}

// Counts the objects alive, so that each step shows when the owner ended one.
struct TOwnedProbe {
  static inline int alive = 0;
  TOwnedProbe() { ++alive; }
  virtual ~TOwnedProbe() { --alive; }
};
struct TOwnedProbePart : TOwnedProbe {};
struct TCountingProbeEnd {
  static inline int calls = 0;
  void operator()(TOwnedProbe* p) const {
    ++calls;
    delete p;
  }
};

TEST(OwnedPtr, EndsItsObjectOnceWhereverOwnershipGoes) {
  struct Case {
    const char* name;
    std::function<void()> step;
    int aliveAfter;
  };
  TOwnedPtr<TOwnedProbe> kept;
  std::unique_ptr<TOwnedProbe> handed;
  std::vector<TOwnedPtr<TOwnedProbe>> list;
  const Case cases[] = {
      {"made from new", [&] { kept.reset(new TOwnedProbe); }, 1},
      {"reset to another ends the first", [&] { kept.reset(new TOwnedProbePart); }, 1},
      {"taken from MakeOwned of a derived class",
       [&] { kept = MakeOwned<TOwnedProbePart>(); }, 1},
      {"handed to a unique_ptr by release",
       [&] {
         handed.reset(kept.release());
         EXPECT_FALSE(kept);
         EXPECT_TRUE(kept == nullptr);
       },
       1},
      {"the unique_ptr ends it", [&] { handed.reset(); }, 0},
      {"a list grows by moves",
       [&] {
         for (int i = 0; i < 20; ++i) list.emplace_back(new TOwnedProbe);
         list.push_back(MakeOwned<TOwnedProbePart>());
       },
       21},
      {"released objects are the caller's",
       [&] {
         TOwnedProbe* p = list.back().release();
         list.pop_back();
         delete p;
       },
       20},
      {"moving between owners ends nothing",
       [&] {
         TOwnedPtr<TOwnedProbe> other = std::move(list.front());
         kept = std::move(other);
         EXPECT_EQ(list.front().get(), nullptr);
       },
       20},
      {"the list cleared", [&] { list.clear(); }, 1},
      {"nullptr assigned", [&] { kept = nullptr; }, 0},
  };
  for (const Case& c : cases) {
    c.step();
    EXPECT_EQ(TOwnedProbe::alive, c.aliveAfter) << c.name;
  }
}

TEST(OwnedPtr, DeleterRunsForAnObjectOnly) {
  TCountingProbeEnd::calls = 0;
  {
    TOwnedPtr<TOwnedProbe, TCountingProbeEnd> empty;
    TOwnedPtr<TOwnedProbe, TCountingProbeEnd> one(new TOwnedProbe);
    one.reset();
    one.reset(new TOwnedProbe);
    TOwnedPtr<TOwnedProbe, TCountingProbeEnd> moved = std::move(one);
  }
  EXPECT_EQ(TCountingProbeEnd::calls, 2);
  EXPECT_EQ(TOwnedProbe::alive, 0);
}

}  // namespace
