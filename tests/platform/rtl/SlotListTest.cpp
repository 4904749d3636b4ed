// TSlotList: whatever the order entries leave in, and wherever the holes are when they are
// closed, every read (size, index, place, membership, the entries not yet visited) sees what a
// std::vector given the same steps holds; with the slot in the entry and in the list's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
  explicit TSlotListModel(int count) : entries_(std::size_t(count)) {
    for (int i = 0; i < count; ++i) {
      entries_[std::size_t(i)].id = i;
      list_.push_back(&entries_[std::size_t(i)]);
      model_.push_back(&entries_[std::size_t(i)]);
    }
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
    } else if (op < 7 && !out.empty()) {
      const std::size_t at = random() % (m.model().size() + 1);
      m.Insert(at, out.back());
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

}  // namespace
