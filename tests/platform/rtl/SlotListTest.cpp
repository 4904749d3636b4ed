// TSlotList: whatever the order entries leave in, and wherever the holes are when they are
// closed, every read (size, index, place, membership, the entries not yet visited) sees what a
// std::vector given the same steps holds; with the slot in the entry and in the list's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "rtl/SlotList.h"

using namespace korvan;

namespace {

struct TEntry {
  int id = 0;
  std::size_t slot = std::size_t(-1);
};

using TMemberList = TSlotList<TEntry, TSlotInMember<TEntry, &TEntry::slot>>;
using THashedList = TSlotList<TEntry, THashedSlots<TEntry>>;

// The removal orders of `count` entries, as indexes of the entries in insertion order.
std::vector<int> RemovalOrder(const std::string& order, int count) {
  std::vector<int> at(std::size_t(count), 0);
  std::iota(at.begin(), at.end(), 0);
  if (order == "last to first") std::reverse(at.begin(), at.end());
  if (order == "random") std::shuffle(at.begin(), at.end(), std::mt19937(7));
  if (order == "middle out")
    std::stable_sort(at.begin(), at.end(),
                     [count](int a, int b) { return std::abs(2 * a - count) < std::abs(2 * b - count); });
  return at;
}

template <class List>
class TSlotListModel {
 public:
  // `count` entries in the list, `spare` more to add later.
  explicit TSlotListModel(int count, int spare = 0) : entries_(std::size_t(count + spare)) {
    for (int i = 0; i < count + spare; ++i) entries_[std::size_t(i)].id = i;
    for (int i = 0; i < count; ++i) PushBack(i);
  }
  void PushBack(int id) {
    list_.push_back(&entries_[std::size_t(id)]);
    model_.push_back(&entries_[std::size_t(id)]);
  }
  void Remove(int id) {
    TEntry* e = &entries_[std::size_t(id)];
    EXPECT_TRUE(list_.Remove(e));
    EXPECT_FALSE(list_.Remove(e)) << "a second removal of " << id;
    model_.erase(std::find(model_.begin(), model_.end(), e));
  }
  void Insert(std::size_t at, int id) {
    list_.Insert(at, &entries_[std::size_t(id)]);
    model_.insert(model_.begin() + std::ptrdiff_t(at), &entries_[std::size_t(id)]);
  }
  // Reads the list without closing its holes, then by index as a loop would.
  void Check() {
    ASSERT_EQ(list_.size(), model_.size());
    if (!model_.empty()) {
      EXPECT_EQ(list_.back(), model_.back());
    }
    for (TEntry& e : entries_) {
      auto it = std::find(model_.begin(), model_.end(), &e);
      EXPECT_EQ(list_.Contains(&e), it != model_.end()) << e.id;
    }
    for (std::size_t i = 0; i < model_.size(); ++i) {
      EXPECT_EQ(list_.IndexOf(model_[i]), i);
      EXPECT_EQ(list_[i], model_[i]) << "entry " << i;
    }
  }
  List& list() { return list_; }
  const std::vector<TEntry*>& model() const { return model_; }
  TEntry* entry(int id) { return &entries_[std::size_t(id)]; }

 private:
  std::vector<TEntry> entries_;
  List list_;
  std::vector<TEntry*> model_;
};

template <class List>
void CheckRemovalOrders() {
  for (const char* order : {"first to last", "last to first", "random", "middle out"}) {
    SCOPED_TRACE(order);
    TSlotListModel<List> m(40);
    int step = 0;
    for (int id : RemovalOrder(order, 40)) {
      m.Remove(id);
      // Reads now and then, so that holes are closed by reads as well as by removals.
      if (++step % 7 == 0) m.Check();
      ASSERT_EQ(m.list().size(), m.model().size());
    }
    m.Check();
    EXPECT_TRUE(m.list().empty());
  }
}

TEST(SlotList, EveryRemovalOrderKeepsTheOthersInOrder) {
  CheckRemovalOrders<TMemberList>();
  CheckRemovalOrders<THashedList>();
}

// Insertions at a place among holes, removals and reads mixed at random.
template <class List>
void CheckMixedSteps() {
  TSlotListModel<List> m(64);
  std::vector<int> out;  // ids not in the list
  std::mt19937 random(11);
  for (int step = 0; step < 600; ++step) {
    const unsigned op = random() % 8;
    if (op < 5 && !m.model().empty()) {
      const int id = m.model()[random() % m.model().size()]->id;
      m.Remove(id);
      out.push_back(id);
    } else if (op < 6 && !out.empty()) {
      const std::size_t at = random() % (m.model().size() + 1);
      m.Insert(at, out.back());
      out.pop_back();
    } else if (op < 7 && !out.empty()) {
      m.PushBack(out.back());
      out.pop_back();
    } else {
      m.Check();
    }
  }
  m.Check();
}

TEST(SlotList, InsertionsAmongHolesKeepTheOrder) {
  CheckMixedSteps<TMemberList>();
  CheckMixedSteps<THashedList>();
}

// The entries visited once are not visited again, whatever holes were closed since; those
// added since are, in order; an insertion makes those after it unseen.
TEST(SlotList, VisitUnseenSeesEachEntryAddedSinceOnce) {
  TSlotListModel<TMemberList> m(12);
  auto visit = [&] {
    std::vector<int> ids;
    m.list().VisitUnseen([&](TEntry* e) { ids.push_back(e->id); });
    return ids;
  };
  EXPECT_EQ(visit().size(), 12u);
  for (int id : {3, 9, 0, 5, 6, 1, 2, 8}) m.Remove(id);  // more holes than entries: closed
  EXPECT_EQ(visit(), std::vector<int>{});
  m.Insert(4, 0);  // last: nothing after it
  m.Insert(1, 3);
  EXPECT_EQ(visit(), (std::vector<int>{3, 7, 10, 11, 0}));
  m.Remove(11);
  m.Remove(0);
  EXPECT_EQ(visit(), std::vector<int>{});
  m.list().ForgetSeen();
  EXPECT_EQ(visit(), (std::vector<int>{4, 3, 7, 10}));
  m.Check();
}

// Entries added after most of the list left (its holes closed) are found where they are: each
// read sees them, each leaves from its own slot, and the visit of unseen entries meets them.
template <class List>
void CheckAddedAfterCompaction() {
  TSlotListModel<List> m(24, 24);
  auto visit = [&] {
    std::vector<int> ids;
    m.list().VisitUnseen([&](TEntry* e) { ids.push_back(e->id); });
    return ids;
  };
  EXPECT_EQ(visit().size(), 24u);
  for (int id : RemovalOrder("random", 24))
    if (id % 6 != 0) m.Remove(id);  // 20 of 24: closed by the removals
  m.Check();
  for (int id = 24; id < 34; ++id) m.PushBack(id);
  EXPECT_EQ(visit(), (std::vector<int>{24, 25, 26, 27, 28, 29, 30, 31, 32, 33}));
  m.Check();
  // The new ones and the old ones leave mixed, the holes closed again, more added after.
  for (int id : {25, 0, 33, 12, 27, 29, 31, 18, 24}) m.Remove(id);
  for (int id = 34; id < 40; ++id) m.PushBack(id);
  EXPECT_EQ(visit(), (std::vector<int>{34, 35, 36, 37, 38, 39}));
  m.Check();
  for (int id : {6, 26, 28, 30, 32, 34, 35, 36, 37, 38, 39}) m.Remove(id);
  m.Check();
  EXPECT_TRUE(m.list().empty());
}

TEST(SlotList, EntriesAddedAfterACompactionAreFoundWhereTheyAre) {
  CheckAddedAfterCompaction<TMemberList>();
  CheckAddedAfterCompaction<THashedList>();
}

// A pass holding a cursor calls out at each entry; the call removes entries (the one called,
// ones passed, ones still to come), adds some at the end or at a place, reads by index (which
// closes holes) or starts a pass of its own. Each pass must read exactly what a place in a
// std::vector moved on every erase and insert would: each entry left once, in order.
template <class List>
void CheckCursorPasses(bool upward) {
  SCOPED_TRACE(upward ? "upward" : "downward");
  std::mt19937 random(upward ? 5 : 9);
  for (int round = 0; round < 30; ++round) {
    TSlotListModel<List> m(40, 60);
    std::vector<int> out;
    int fresh = 40;
    std::vector<std::size_t*> places;  // the model's place of each pass under way
    std::function<void(int)> pass = [&](int depth) {
      std::size_t place = upward ? 0 : m.model().size();
      typename List::TCursor cursor(m.list(), place);
      places.push_back(&place);
      for (;;) {
        TEntry* e = upward ? cursor.Next() : cursor.Prev();
        TEntry* expected = nullptr;
        if (upward ? place < m.model().size() : place > 0)
          expected = upward ? m.model()[place++] : m.model()[--place];
        ASSERT_EQ(e, expected);
        if (e == nullptr) break;
        // The call.
        for (unsigned n = random() % 3; n > 0; --n) {
          const unsigned op = random() % 10;
          if (op < 5 && !m.model().empty()) {
            const std::size_t at = op == 0 ? std::size_t(std::find(m.model().begin(), m.model().end(), e) -
                                                          m.model().begin())
                                           : random() % m.model().size();
            if (at >= m.model().size()) continue;
            const int id = m.model()[at]->id;
            m.Remove(id);
            out.push_back(id);
            for (std::size_t* p : places)
              if (at < *p) --*p;
          } else if (op < 6 && fresh < 100) {
            m.PushBack(fresh++);
          } else if (op < 8 && !out.empty()) {
            const std::size_t at = random() % (m.model().size() + 1);
            m.Insert(at, out.back());
            out.pop_back();
            for (std::size_t* p : places)
              if (at < *p) ++*p;
          } else if (op < 9) {
            if (!m.model().empty()) {
              EXPECT_EQ(m.list()[0], m.model()[0]);
            }
          } else if (depth < 2) {
            pass(depth + 1);
          }
        }
        ASSERT_EQ(cursor.Place(), place);
      }
      places.pop_back();
    };
    pass(0);
    if (testing::Test::HasFatalFailure()) return;
    m.Check();
  }
}

TEST(SlotList, ACursorKeepsItsPlaceWhateverACallChanges) {
  for (bool upward : {false, true}) {
    CheckCursorPasses<TMemberList>(upward);
    CheckCursorPasses<THashedList>(upward);
  }
}

// A list cleared under a pass leaves its cursor lost; placed anew, it goes on from there.
TEST(SlotList, ACursorOfAClearedListIsLostUntilPlacedAnew) {
  TSlotListModel<TMemberList> m(6);
  TMemberList::TCursor cursor(m.list(), 6);
  EXPECT_EQ(cursor.Prev(), m.entry(5));
  EXPECT_FALSE(cursor.Lost());
  m.list().clear();
  EXPECT_TRUE(cursor.Lost());
  EXPECT_EQ(cursor.Prev(), nullptr);
  for (int id : {0, 1, 2, 3}) m.list().push_back(m.entry(id));
  cursor.SetPlace(3);
  EXPECT_FALSE(cursor.Lost());
  EXPECT_EQ(cursor.Prev(), m.entry(2));
  cursor.SetBelow(m.entry(3));
  EXPECT_EQ(cursor.Next(), m.entry(3));
  EXPECT_EQ(cursor.Next(), nullptr);
}

}  // namespace
