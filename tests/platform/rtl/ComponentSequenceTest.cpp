// An owner's components whose removal notifications free components (the one told, one told
// before or after it, a chain through the others' notifications), make new ones, give a quiet
// component its first owned one or move one in the list; seeded random steps between which the
// owner's list is read (ComponentCount, Components, ComponentIndex, FindComponent), compared
// after every step with a model: which components exist, in which order, and who heard of which
// removal, in order. Many frees between steps close the list's holes, so components are made
// after its compactions too. Run under the sanitizers, a read of a freed component fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "tests/support/SequenceSeeds.h"

using namespace korvan;

namespace component_sequence_test {
namespace {

// What a component does the first time it hears of a removal (once only, so chains end).
struct TPlan {
  enum TKind { None, FreeSelf, FreeOther, Make, GiveChild, Move } kind = None;
  int target = 0;  // the id of the component freed or given a child
  int place = 0;   // Move: the place, modulo the count
};

// The plan of component `id`: the same for the run and the model.
TPlan PlanOf(unsigned seed, int id) {
  std::mt19937 random(seed * 7919u + unsigned(id));
  TPlan p;
  const unsigned roll = random() % 20;
  if (roll < 8) return p;
  p.kind = roll < 10 ? TPlan::FreeSelf : roll < 15 ? TPlan::FreeOther : roll < 17 ? TPlan::Make
         : roll < 19 ? TPlan::GiveChild : TPlan::Move;
  // Any component made so far or soon after: a target gone or never made is skipped.
  p.target = int(random() % unsigned(id + 6));
  p.place = int(random() % 64);
  return p;
}

String NameOf(int id) { return "C" + IntToStr(id); }

// A quiet component's owned one frees its owner, the first time it hears of a removal (through
// that owner, which is passing the removal on), when its plan does anything.
bool FreesOwner(unsigned seed, int id) { return PlanOf(seed, id).kind != TPlan::None; }

class THarness;

// A component that hears removals, logs each and carries out its plan.
class TSeqComponent : public TComponent {
  KORVAN_CLASS(TSeqComponent, TComponent)

 public:
  // A quiet component's owned one (`reacts` false) frees that owner or nothing (FreesOwner).
  TSeqComponent(TComponent* owner, THarness* h, int id, bool reacts = true);
  ~TSeqComponent() override;
  void Notification(TComponent* c, TOperation op) override;

 private:
  THarness* harness_;
  int id_;
  bool reacts_;
};
KORVAN_IMPLEMENT_CLASS(TSeqComponent)

// A component that hears removals only while it owns one (its class reacts to none).
class TSeqQuiet : public TComponent {
  KORVAN_CLASS(TSeqQuiet, TComponent)

 public:
  TSeqQuiet(TComponent* owner, THarness* h, int id);
  ~TSeqQuiet() override;
  void Notification(TComponent* c, TOperation op) final { TComponent::Notification(c, op); }

 protected:
  bool ReactsToRemovals() const final { return false; }

 private:
  THarness* harness_;
  int id_;
};
KORVAN_IMPLEMENT_CLASS(TSeqQuiet)

// The run: the components by id while their own part lives, and what they heard.
class THarness {
 public:
  explicit THarness(unsigned seed) : seed_(seed) {}
  ~THarness() { owner.DestroyComponents(); }
  TComponent owner{nullptr};
  std::map<int, TComponent*> live;
  std::set<int> quiet;
  std::set<int> used;  // plans carried out
  std::vector<std::string> log;
  int nextId = 0;

  int Make(bool isQuiet) {
    const int id = nextId++;
    if (isQuiet) {
      quiet.insert(id);
      new TSeqQuiet(&owner, this, id);
    } else {
      new TSeqComponent(&owner, this, id);
    }
    return id;
  }
  void React(int id, TComponent* self) {
    if (!used.insert(id).second) return;
    const TPlan p = PlanOf(seed_, id);
    auto target = [&]() -> TComponent* {
      auto it = live.find(p.target);
      return it == live.end() ? nullptr : it->second;
    };
    switch (p.kind) {
      case TPlan::None:
        break;
      case TPlan::FreeSelf:
        self->Free();
        break;
      case TPlan::FreeOther:
        // One held for the step (below) is freed already.
        if (TComponent* t = target(); t != nullptr && !t->IsFreed()) t->Free();
        break;
      case TPlan::Make:
        Make(false);
        break;
      case TPlan::GiveChild:
        if (TComponent* t = target(); t != nullptr && quiet.count(p.target) && t->ComponentCount() == 0) {
          const int child = nextId++;
          new TSeqComponent(t, this, child, false);
        }
        break;
      case TPlan::Move:
        if (TComponent* t = target(); t != nullptr && t->Owner() == &owner)
          t->SetComponentIndex(p.place % owner.ComponentCount());
        break;
    }
  }
  // A quiet component's owned one that hears of a removal: its owner is passing it on, so it
  // stays whole, held, until the step ends.
  void ReactAsChild(int id, TComponent* self) {
    if (FreesOwner(seed_, id) && used.insert(id).second) self->Owner()->Free();
  }

 private:
  unsigned seed_;
};

TSeqComponent::TSeqComponent(TComponent* owner, THarness* h, int id, bool reacts)
    : TComponent(owner), harness_(h), id_(id), reacts_(reacts) {
  SetName(NameOf(id));
  harness_->live[id_] = this;
}
TSeqComponent::~TSeqComponent() { harness_->live.erase(id_); }
void TSeqComponent::Notification(TComponent* c, TOperation op) {
  // The one removed is down to its TComponent part: only its name is read.
  if (op == opRemove) harness_->log.push_back(Name() + "-" + c->Name());
  TComponent::Notification(c, op);
  // Last: the plan may free this component.
  if (op == opRemove) {
    if (reacts_) harness_->React(id_, this);
    else harness_->ReactAsChild(id_, this);
  }
}

TSeqQuiet::TSeqQuiet(TComponent* owner, THarness* h, int id) : TComponent(owner), harness_(h), id_(id) {
  SetName(NameOf(id));
  harness_->live[id_] = this;
}
TSeqQuiet::~TSeqQuiet() { harness_->live.erase(id_); }

// The model: the owner's list as ids, a pass as a place in it moved as entries leave or come.
class TModel {
 public:
  explicit TModel(unsigned seed) : seed_(seed) {}
  std::vector<int> list;                // the owner's components, in order
  std::set<int> live;                   // whose own part lives
  std::set<int> quiet;
  std::map<int, int> childOf;           // a quiet component's one owned component
  std::set<int> used;
  std::set<int> held;                   // freed while in use: whole until the step ends
  std::vector<std::string> log;
  int nextId = 0;

  int Make(bool isQuiet) {
    const int id = nextId++;
    list.push_back(id);
    live.insert(id);
    if (isQuiet) quiet.insert(id);
    return id;
  }
  void Free(int id) {
    if (!live.count(id) || held.count(id)) return;
    live.erase(id);
    // A quiet component's owned one: its owner's pass tells only it, down to its TComponent part.
    for (auto c = childOf.begin(); c != childOf.end(); ++c)
      if (c->second == id) {
        childOf.erase(c);
        return;
      }
    // Its owned component goes first, quietly.
    if (auto c = childOf.find(id); c != childOf.end()) {
      live.erase(c->second);
      childOf.erase(c);
    }
    Pass(id);
    Erase(id);
  }
  // The held ones end (ReleaseHeldObjects), quietly: a quiet one's owned one first, then it.
  void ReleaseHeld() {
    for (int id : held) {
      live.erase(id);
      childOf.erase(id);
    }
    held.clear();
  }

 private:
  // The owner's pass of the removal of `id`, the last first.
  void Pass(int id) {
    std::size_t at = list.size();
    passes_.push_back(&at);
    while (at > 0) {
      const int x = list[--at];
      if (!live.count(x)) continue;  // down to its TComponent part: owns nothing, logs nothing
      if (quiet.count(x)) {
        auto c = childOf.find(x);
        if (c == childOf.end() || !live.count(c->second)) continue;
        const int child = c->second;
        log.push_back(std::string(NameOf(child)) + "-" + std::string(NameOf(id)));
        if (FreesOwner(seed_, child) && used.insert(child).second) FreeHeld(x);
        continue;
      }
      log.push_back(std::string(NameOf(x)) + "-" + std::string(NameOf(id)));
      React(x);
    }
    passes_.pop_back();
  }
  // A quiet component freed by its owned one while it passes a removal on: in use, it stays
  // whole with that one; it leaves the owner's list, still in it while the owner tells of its
  // removal (itself too, passing it on to its owned one).
  void FreeHeld(int q) {
    held.insert(q);
    held.insert(childOf.at(q));
    Pass(q);
    Erase(q);
  }
  void Erase(int id) {
    const auto at = std::size_t(std::find(list.begin(), list.end(), id) - list.begin());
    list.erase(list.begin() + std::ptrdiff_t(at));
    for (std::size_t* p : passes_)
      if (at < *p) --*p;
  }
  void React(int id) {
    if (!used.insert(id).second) return;
    const TPlan p = PlanOf(seed_, id);
    switch (p.kind) {
      case TPlan::None:
        break;
      case TPlan::FreeSelf:
        Free(id);
        break;
      case TPlan::FreeOther:
        Free(p.target);
        break;
      case TPlan::Make:
        Make(false);
        break;
      case TPlan::GiveChild:
        if (live.count(p.target) && quiet.count(p.target) && !childOf.count(p.target)) {
          childOf[p.target] = nextId;
          live.insert(nextId++);
        }
        break;
      case TPlan::Move:
        if (live.count(p.target) && std::find(list.begin(), list.end(), p.target) != list.end()) {
          const std::size_t to = std::size_t(p.place) % list.size();
          // Already there: the list is left as it is (no pass sees it leave and come back).
          if (list[to] == p.target) break;
          Erase(p.target);
          list.insert(list.begin() + std::ptrdiff_t(to), p.target);
          // An entry put at a pass's place goes above it.
          for (std::size_t* q : passes_)
            if (to < *q) ++*q;
        }
        break;
    }
  }

  unsigned seed_;
  std::vector<std::size_t*> passes_;
};

void CheckAgainstModel(const THarness& h, const TModel& m, int step) {
  SCOPED_TRACE("step " + std::to_string(step));
  ASSERT_EQ(h.log, m.log);
  ASSERT_EQ(h.owner.ComponentCount(), Integer(m.list.size()));
  for (std::size_t i = 0; i < m.list.size(); ++i) {
    auto it = h.live.find(m.list[i]);
    ASSERT_TRUE(it != h.live.end()) << NameOf(m.list[i]);
    EXPECT_EQ(h.owner.Components(Integer(i)), it->second) << i;
    EXPECT_EQ(it->second->ComponentIndex(), Integer(i));
  }
  for (int id = 0; id < m.nextId; ++id) {
    auto it = h.live.find(id);
    const bool owned = std::find(m.list.begin(), m.list.end(), id) != m.list.end();
    EXPECT_EQ(h.owner.FindComponent(NameOf(id)), owned ? it->second : nullptr) << NameOf(id);
    EXPECT_EQ(it != h.live.end(), m.live.count(id) > 0) << NameOf(id);
  }
}

// A component whose handler runs once, when it is first told of a removal, after it passed the
// removal on: the handler may free it.
class TOnceComponent : public TComponent {
  KORVAN_CLASS(TOnceComponent, TComponent)

 public:
  TOnceComponent(TComponent* owner, const String& name, std::vector<std::string>& log)
      : TComponent(owner), log_(log) {
    SetName(name);
  }
  void Notification(TComponent* c, TOperation op) override {
    if (op == opRemove) log_.push_back(Name() + "-" + c->Name());
    TComponent::Notification(c, op);
    if (op != opRemove || !onRemoval) return;
    auto handler = std::move(onRemoval);
    onRemoval = nullptr;
    handler();
  }
  std::function<void()> onRemoval;

 private:
  std::vector<std::string>& log_;
};
KORVAN_IMPLEMENT_CLASS(TOnceComponent)

// An owner of A, B, C and D frees A: the pass tells D, C and B, the last first, while one of
// them frees itself, one told later or one told earlier; each component left is told once of
// each removal, and none that went is read.
TEST(ComponentSequence, AComponentToldOfARemovalFreesItselfOrAnother) {
  struct Case {
    const char* name;
    char who;                 // the component whose handler frees
    std::vector<char> frees;  // what it frees, in order
    std::vector<std::string> told;
    std::string left;
  };
  const Case cases[] = {
      {"itself", 'C', {'C'}, {"D-A", "C-A", "D-C", "B-C", "B-A"}, "BD"},
      {"one told later", 'D', {'C'}, {"D-A", "D-C", "B-C", "B-A"}, "BD"},
      {"one told earlier", 'B', {'D'}, {"D-A", "C-A", "B-A", "C-D", "B-D"}, "BC"},
      {"one told later, then itself", 'C', {'B', 'C'}, {"D-A", "C-A", "D-B", "C-B", "D-C"}, "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    TComponent form(nullptr);
    std::map<char, TComponent*> parts;
    for (char n : std::string("ABCD")) parts[n] = new TOnceComponent(&form, String(1, n), log);
    static_cast<TOnceComponent*>(parts[c.who])->onRemoval = [&] {
      for (char n : c.frees) parts[n]->Free();
    };
    parts['A']->Free();
    EXPECT_EQ(log, c.told);
    std::string left;
    for (Integer i = 0; i < form.ComponentCount(); ++i) left += std::string(form.Components(i)->Name());
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(form.FindComponent("A"), nullptr);
  }
}

// An owner freed while it passes a removal on (by a component it tells, or by one that
// component tells in turn) stays whole until the held objects end: the pass goes on with the
// components left to tell, so each hears of the removal, and nothing freed is read.
TEST(ComponentSequence, AnOwnerFreedByAComponentItTellsStaysWholeForThePass) {
  // A component that hears removals only while it owns one.
  class TQuiet : public TComponent {
   public:
    using TComponent::TComponent;

   protected:
    bool ReactsToRemovals() const override { return false; }
  };
  {
    SCOPED_TRACE("a quiet component's one owned component frees it");
    std::vector<std::string> log;
    TComponent form(nullptr);
    auto* a = new TOnceComponent(&form, "A", log);
    TWeakRef<TComponent> quiet(new TQuiet(&form));
    quiet->SetName("Q");
    auto* child = new TOnceComponent(quiet.Get(), "K", log);
    auto* last = new TOnceComponent(&form, "Z", log);
    child->onRemoval = [&] { quiet->Free(); };
    a->Free();
    EXPECT_FALSE(quiet);
    // Q withdrawn: the form tells Z of its removal, and Q, held with K, passes that on.
    EXPECT_EQ(log, (std::vector<std::string>{"Z-A", "K-A", "Z-Q", "K-Q"}));
    EXPECT_EQ(form.ComponentCount(), 1);
    ReleaseHeldObjects();
    EXPECT_EQ(HeldObjectCount(), 0u);
    EXPECT_EQ(form.Components(0), last);
  }
  {
    SCOPED_TRACE("an owner's component frees the owner");
    std::vector<std::string> log;
    TWeakRef<TComponent> form(new TComponent(nullptr));
    std::map<char, TOnceComponent*> parts;
    for (char n : std::string("ABCD")) parts[n] = new TOnceComponent(form.Get(), String(1, n), log);
    parts['C']->onRemoval = [&] { form->Free(); };
    parts['A']->Free();
    EXPECT_FALSE(form);
    // B is told after C freed the owner: the owner is whole, and B may hold the one removed.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
              (std::vector<std::string>{"D-A", "C-A", "B-A"}));
    ReleaseHeldObjects();
    EXPECT_EQ(HeldObjectCount(), 0u);
  }
  {
    SCOPED_TRACE("an owner's component told of an insert frees the owner");
    // Told of each component inserted into its owner's list; `onInsert` runs the first time.
    class TInsertHearer : public TComponent {
     public:
      TInsertHearer(TComponent* owner, const String& name, std::vector<std::string>& log)
          : TComponent(owner), log_(log) {
        SetName(name);
        WantInsertNotifications();
      }
      void Notification(TComponent* c, TOperation op) override {
        if (op == opInsert) log_.push_back(Name() + "+" + c->Name());
        TComponent::Notification(c, op);
        if (op == opInsert && onInsert) std::exchange(onInsert, nullptr)();
      }
      std::function<void()> onInsert;

     private:
      std::vector<std::string>& log_;
    };
    std::vector<std::string> log;
    TWeakRef<TComponent> form(new TComponent(nullptr));
    new TInsertHearer(form.Get(), "Y", log);
    auto* x = new TInsertHearer(form.Get(), "X", log);
    log.clear();
    x->onInsert = [&] { form->Free(); };
    auto* n = new TComponent(nullptr);
    n->SetName("N");
    form->InsertComponent(n);
    EXPECT_FALSE(form);
    EXPECT_EQ(log, (std::vector<std::string>{"X+N", "Y+N"}));
    ReleaseHeldObjects();
    EXPECT_EQ(HeldObjectCount(), 0u);
  }
}

// Fixed seeds of a few hundred steps: make components (quiet ones among them), free one, free
// most of them at once (the list's holes closed, components made after), move one. Seed 38 is
// the first whose quiet component is freed by its owned one while it passes a removal on.
TEST(ComponentSequence, NotificationsThatFreeComponentsKeepTheOwnersListAndWhoHeardWhat) {
  const auto seeds = testing_support::SequenceSeeds(1, 40, 300);
  for (unsigned seed = seeds.First; seed < seeds.First + unsigned(seeds.Count); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    THarness h(seed);
    TModel m(seed);
    std::mt19937 random(seed);
    for (int step = 0; step < seeds.Steps; ++step) {
      const unsigned op = random() % 10;
      if (op < 4 || m.list.empty()) {
        const bool isQuiet = random() % 4 == 0;
        h.Make(isQuiet);
        m.Make(isQuiet);
      } else if (op < 8) {
        const int id = m.list[random() % m.list.size()];
        h.live.at(id)->Free();
        m.Free(id);
      } else if (op < 9) {
        // Most of them, in a random order, among them components told before the others.
        std::vector<int> ids = m.list;
        std::shuffle(ids.begin(), ids.end(), random);
        ids.resize(ids.size() * 3 / 4);
        for (int id : ids)
          if (m.live.count(id) && std::find(m.list.begin(), m.list.end(), id) != m.list.end()) {
            h.live.at(id)->Free();
            m.Free(id);
          }
      } else {
        const int id = m.list[random() % m.list.size()];
        const std::size_t to = random() % m.list.size();
        h.live.at(id)->SetComponentIndex(Integer(to));
        m.list.erase(std::find(m.list.begin(), m.list.end(), id));
        m.list.insert(m.list.begin() + std::ptrdiff_t(to), id);
      }
      ReleaseHeldObjects();
      m.ReleaseHeld();
      CheckAgainstModel(h, m, step);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace component_sequence_test
