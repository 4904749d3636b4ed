// TGapList: wherever its gaps are, every read (size, index, iteration, data) sees exactly what
// a std::vector given the same steps holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/GapList.h"

using namespace korvan;

namespace {

// One step on both lists: 'e' erase at, 't' take at (the element answered), 'r' read at and then
// take it, 'i' insert at, 'p' push_back, 'o' pop_back, 'd' data() read in place, 's' std::sort.
struct TGapStep {
  char op;
  int at;
};

class TGapListModel {
 public:
  explicit TGapListModel(int count) {
    for (int i = 0; i < count; ++i) Push();
  }
  void Apply(const TGapStep& s) {
    switch (s.op) {
      case 'e':
        list_.erase(list_.begin() + s.at);
        model_.erase(model_.begin() + s.at);
        break;
      case 'r':
        EXPECT_EQ(list_[std::size_t(s.at)], model_[std::size_t(s.at)]) << "read before the take at " << s.at;
        [[fallthrough]];
      case 't':
        EXPECT_EQ(list_.take(std::size_t(s.at)), model_[std::size_t(s.at)]) << "taken at " << s.at;
        model_.erase(model_.begin() + s.at);
        break;
      case 'i':
        list_.insert(list_.begin() + s.at, next_);
        model_.insert(model_.begin() + s.at, next_++);
        break;
      case 'p': Push(); break;
      case 'o':
        list_.pop_back();
        model_.pop_back();
        break;
      case 'd': {
        const int* d = list_.data();
        EXPECT_TRUE(std::equal(model_.begin(), model_.end(), d)) << "data() after the steps so far";
        break;
      }
      case 's':
        std::sort(list_.begin(), list_.end(), std::greater<>());
        std::sort(model_.begin(), model_.end(), std::greater<>());
        break;
    }
  }
  // Every way of reading the list answers the model.
  void Check(const std::string& what) const {
    ASSERT_EQ(list_.size(), model_.size()) << what;
    EXPECT_EQ(list_.empty(), model_.empty()) << what;
    for (std::size_t i = 0; i < model_.size(); ++i) ASSERT_EQ(list_[i], model_[i]) << what << ", index " << i;
    for (std::size_t i = model_.size(); i-- > 0;) ASSERT_EQ(list_[i], model_[i]) << what << ", back at " << i;
    for (std::size_t i = 0; i < model_.size(); i += 3) ASSERT_EQ(list_[i], model_[i]) << what << ", every third, " << i;
    EXPECT_TRUE(std::equal(list_.begin(), list_.end(), model_.begin(), model_.end())) << what;
    EXPECT_TRUE(std::equal(list_.rbegin(), list_.rend(), model_.rbegin(), model_.rend())) << what;
    if (!model_.empty()) {
      EXPECT_EQ(list_.front(), model_.front()) << what;
      EXPECT_EQ(list_.back(), model_.back()) << what;
      auto it = std::find(list_.begin(), list_.end(), model_.back());
      EXPECT_EQ(std::size_t(it - list_.begin()), model_.size() - 1) << what;
    }
    EXPECT_THROW((void)list_.at(model_.size()), std::out_of_range) << what;
  }
  std::size_t Size() const { return model_.size(); }

 private:
  void Push() {
    list_.push_back(next_);
    model_.push_back(next_++);
  }
  TGapList<int> list_;
  std::vector<int> model_;
  int next_ = 0;
};

TEST(GapList, ReadsAsAVectorGivenTheSameSteps) {
  struct TCase {
    const char* name;
    int count;
    std::vector<TGapStep> steps;
  };
  const TCase cases[] = {
      {"erased again and again at one place", 10, {{'e', 3}, {'e', 3}, {'e', 3}, {'e', 3}}},
      {"erased just before the gap, then after it", 10, {{'e', 5}, {'e', 4}, {'e', 3}, {'e', 3}}},
      {"erased far before, then far after the gap", 12, {{'e', 6}, {'e', 1}, {'e', 8}, {'e', 0}}},
      {"the last erased while a gap is open", 8, {{'e', 2}, {'e', 6}, {'e', 5}, {'o', 0}}},
      {"the gap reaches the end and leaves", 6, {{'e', 3}, {'e', 3}, {'e', 3}, {'p', 0}}},
      {"pushed while a gap is open", 6, {{'e', 1}, {'p', 0}, {'p', 0}, {'e', 1}}},
      {"inserted into the gap, before it, after it, at the end", 10,
       {{'e', 4}, {'e', 4}, {'i', 4}, {'i', 1}, {'i', 8}, {'i', 10}}},
      {"inserted without a gap", 4, {{'i', 0}, {'i', 2}, {'i', 6}}},
      {"moved in place: erased, then inserted elsewhere", 8, {{'e', 6}, {'i', 1}, {'e', 1}, {'i', 6}}},
      {"data() closes the gap, and erasing goes on after", 10, {{'e', 2}, {'e', 2}, {'d', 0}, {'e', 5}, {'d', 0}}},
      {"sorted with a gap open", 9, {{'e', 3}, {'e', 3}, {'s', 0}, {'e', 0}}},
      {"emptied from the front", 4, {{'e', 0}, {'e', 0}, {'e', 0}, {'e', 0}, {'p', 0}}},
      {"emptied from the back", 3, {{'e', 2}, {'o', 0}, {'e', 0}, {'p', 0}}},
      {"gaps all over, then more than the elements left", 12,
       {{'e', 1}, {'e', 8}, {'e', 4}, {'p', 0}, {'e', 0}, {'e', 5}, {'e', 2}, {'e', 3}, {'i', 2}}},
      {"pushed and popped while gaps are open", 9, {{'e', 2}, {'e', 5}, {'p', 0}, {'p', 0}, {'o', 0}, {'e', 6}, {'o', 0}}},
      {"taken around gaps, the last one too", 13,
       {{'t', 12}, {'t', 3}, {'t', 3}, {'t', 0}, {'t', 7}, {'r', 7}, {'r', 2}, {'t', 4}, {'t', 2}}},
      // Long lists: a run of gaps opens at the first insertion far from the end, the next ones take
      // its gaps from below and above, a gap over reach opens another run; the first place, and
      // next to the end without gaps (the elements after move).
      {"long: inserted at one place and around it", 600,
       {{'i', 100}, {'i', 100}, {'i', 101}, {'i', 103}, {'i', 99}, {'i', 104}, {'i', 90}, {'i', 115}, {'d', 0}}},
      {"long: the run's gaps taken from above", 600, {{'i', 100}, {'i', 95}, {'i', 96}, {'i', 90}, {'i', 110}}},
      {"long: at the front and just before the end", 256, {{'i', 0}, {'i', 0}, {'i', 1}, {'i', 257}, {'i', 258}, {'i', 3}}},
      {"long: erased gaps taken by insertions", 300,
       {{'e', 10}, {'e', 12}, {'i', 11}, {'i', 11}, {'i', 30}, {'e', 29}, {'i', 31}, {'i', 0}, {'i', 299}}},
  };
  for (const auto& c : cases) {
    TGapListModel m(c.count);
    std::string what = c.name;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      m.Apply(c.steps[i]);
      m.Check(what + ", after step " + std::to_string(i + 1));
    }
  }
}

TEST(GapList, RandomStepsReadAsAVector) {
  // Steps next to the last place, as the lists are mostly used, and steps anywhere (a view's
  // columns freed in a random order), where erasures far apart leave gaps all over the list.
  struct TWalk {
    const char* name;
    int count;
    const char* ops;
    unsigned anywhere;  // one step in `anywhere` goes to a random place
  };
  // Lists of 256 and more insert into gaps: insertions one near another (a run of gaps follows
  // them), mixed with erasures, and insertions anywhere (runs open all over and close).
  const TWalk walks[] = {{"next to the last place", 50, "eeeeiiipods", 4},
                         {"taken, read first or not, anywhere", 300, "ttttrrrrpod", 1},
                         {"anywhere", 300, "eeeeeeeepod", 1},
                         {"long, inserted next to the last place", 600, "iiiiiiiieeop", 8},
                         {"long, inserted anywhere", 300, "iiiiiiiiiiiied", 1},
                         {"long, inserted and erased near and far", 400, "iiiieeeepd", 3}};
  for (const TWalk& w : walks) {
    std::mt19937 rng(12345);
    TGapListModel m(w.count);
    const std::size_t opCount = std::char_traits<char>::length(w.ops);
    int last = 0;
    for (int step = 0; step < 3000; ++step) {
      char op = w.ops[rng() % opCount];
      const int n = int(m.Size());
      if (n == 0 && (op == 'e' || op == 't' || op == 'r' || op == 'o')) op = 'p';
      const int room = op == 'i' ? n + 1 : std::max(n, 1);
      int at = rng() % w.anywhere == 0 ? int(rng() % unsigned(room)) : last + int(rng() % 5) - 2;
      at = last = std::clamp(at, 0, room - 1);
      m.Apply({op, at});
      m.Check(std::string(w.name) + ": random step " + std::to_string(step) + " '" + op + "' at " + std::to_string(at));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(GapList, EraseIfAndSwapKeepTheOrder) {
  TGapList<int> a;
  for (int i = 0; i < 10; ++i) a.push_back(i);
  a.erase(a.begin() + 4);
  EXPECT_EQ(erase_if(a, [](int v) { return v % 3 == 0; }), 4u);  // 0 3 6 9
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 5, 7, 8}));
  TGapList<int> b(std::vector<int>{42});
  a.swap(b);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{42}));
  EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{1, 2, 5, 7, 8}));
  b.erase(b.begin() + 1, b.begin() + 3);
  EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{1, 7, 8}));
}

}  // namespace
