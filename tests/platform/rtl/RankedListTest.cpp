// TRankedList: whatever the blocks hold (small blocks split and empty after a few steps), every
// read answers what a plain vector given the same steps holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "rtl/RankedList.h"

using namespace korvan;

namespace {

class TRankedModel {
 public:
  TRankedModel(std::size_t block, std::size_t count) : list_(block) {
    for (std::size_t i = 0; i < count; ++i) model_.push_back(int(i) * 2);
    span_ = count * 2 + 1;
    list_.Assign(model_.data(), model_.size(), span_);
  }
  // A number not held yet, below a span that grows now and then.
  int Fresh(std::mt19937& rng) {
    if (rng() % 8 == 0 || model_.size() * 2 >= span_) list_.Widen(span_ += 5);
    for (;;) {
      int v = int(rng() % span_);
      if (!list_.Holds(v)) return v;
    }
  }
  void Insert(std::size_t at, int v) {
    list_.Insert(at, v);
    model_.insert(model_.begin() + std::ptrdiff_t(at), v);
  }
  // Taken out by place (answering nothing, or the number) or by number (answering the place).
  enum TTake { tkErase, tkTakeAt, tkTakeOut };
  void Erase(std::size_t at, TTake take = tkErase) {
    const int v = model_[at];
    if (take == tkErase) {
      list_.Erase(at);
    } else if (take == tkTakeAt) {
      EXPECT_EQ(list_.TakeAt(at), v) << "place " << at;
    } else {
      EXPECT_EQ(list_.TakeOut(v), at) << "number " << v;
      EXPECT_EQ(list_.TakeOut(v), TRankedList::npos) << "number " << v << " taken out again";
    }
    model_.erase(model_.begin() + std::ptrdiff_t(at));
  }
  void Check(const std::string& what) const {
    ASSERT_EQ(list_.size(), model_.size()) << what;
    std::vector<int> walked;
    list_.ForEach([&](int v) { walked.push_back(v); });
    ASSERT_EQ(walked, model_) << what;
    for (std::size_t p = 0; p < model_.size(); ++p) {
      ASSERT_EQ(list_[p], model_[p]) << what << ", place " << p;
      ASSERT_EQ(list_.PlaceOf(model_[p]), p) << what << ", number " << model_[p];
    }
    // The search for the first place from which on a condition holds: every cut, the first place
    // (all hold) and past the last (none does); the condition knows the numbers only.
    std::vector<std::size_t> placeOf(list_.Span());
    for (std::size_t p = 0; p < model_.size(); ++p) placeOf[std::size_t(model_[p])] = p;
    for (std::size_t cut = 0; cut <= model_.size(); ++cut)
      ASSERT_EQ(list_.PartitionPoint([&](int v) { return placeOf[std::size_t(v)] >= cut; }), cut) << what << ", cut " << cut;
    std::vector<bool> held(list_.Span());
    for (int v : model_) held[std::size_t(v)] = true;
    for (std::size_t v = 0; v < list_.Span(); ++v)
      if (!held[v]) {
        ASSERT_FALSE(list_.Holds(int(v))) << what << ", number " << v;
        ASSERT_EQ(list_.PlaceOf(int(v)), TRankedList::npos) << what << ", number " << v;
      }
  }
  std::size_t Size() const { return model_.size(); }

 private:
  TRankedList list_;
  std::vector<int> model_;
  std::size_t span_ = 0;
};

}  // namespace

// Random insertions and erasures at every place (the front, the end, inside a block and on
// a block's edge), with blocks of a few numbers so that they split, empty and go.
TEST(RankedList, EveryReadAnswersTheModelAfterRandomSteps) {
  struct {
    std::size_t block, start;
    int insertPercent;
  } cases[] = {{4, 0, 60}, {4, 9, 50}, {5, 40, 40}, {8, 3, 70}, {256, 700, 50}};
  for (const auto& c : cases)
    for (unsigned seed = 1; seed <= (c.block < 256 ? 4u : 2u); ++seed) {
      std::mt19937 rng(seed);
      TRankedModel m(c.block, c.start);
      const std::string where = "block " + std::to_string(c.block) + ", seed " + std::to_string(seed);
      m.Check(where + ", assigned");
      for (int step = 0; step < 300; ++step) {
        const int op = int(rng() % 100);
        if (m.Size() == 0 || op < c.insertPercent) {
          const std::size_t at = rng() % 4 == 0 ? (rng() % 2 ? 0 : m.Size()) : rng() % (m.Size() + 1);
          m.Insert(at, m.Fresh(rng));
        } else {
          m.Erase(rng() % m.Size(), TRankedModel::TTake(rng() % 3));
        }
        if (c.block < 256 || step % 25 == 0) m.Check(where + ", step " + std::to_string(step));
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
}

// Emptied to nothing and filled again; a sequence assigned anew holds only its numbers.
TEST(RankedList, EmptiedAndAssignedAgain) {
  TRankedList l(4);
  l.AssignSequence(10);
  for (int i = 0; i < 10; ++i) l.Erase(l.size() - 1 - std::size_t(i % 2) * (l.size() > 1 ? 1 : 0));
  EXPECT_EQ(l.size(), 0u);
  for (int v = 0; v < 10; ++v) l.Insert(0, v);
  EXPECT_EQ(l[0], 9);
  EXPECT_EQ(l.PlaceOf(0), 9u);
  l.AssignSequence(3);
  EXPECT_EQ(l.size(), 3u);
  EXPECT_EQ(l.PlaceOf(2), 2u);
  EXPECT_FALSE(l.Holds(5));
}
