// TTakenPlaces: which of n places are still taken while places are freed one by one in any
// order, counted in a Fenwick tree: the k-th place still taken, and how many are taken before a
// place, in log n steps each. What holds things by place (rows of a data set with deleted rows
// left in place, a list of deletions each numbered after the ones before it) finds a thing's
// place now without moving or renumbering the rest at each freeing.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvan {

class TTakenPlaces {
 public:
  std::size_t Taken() const { return taken_; }
  // `n` places, all taken.
  void Assign(std::size_t n) {
    tree_.resize(n + 1);
    tree_[0] = 0;
    for (std::size_t i = 1; i <= n; ++i) tree_[i] = uint32_t(i & (~i + 1));
    taken_ = n;
  }
  void Clear() {
    tree_.clear();
    taken_ = 0;
  }
  // Frees a taken place.
  void Free(std::size_t place) {
    for (std::size_t i = place + 1; i < tree_.size(); i += i & (~i + 1)) --tree_[i];
    --taken_;
  }
  // How many places before `place` are taken.
  std::size_t TakenBefore(std::size_t place) const {
    std::size_t sum = 0;
    for (std::size_t i = place; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }
  // The k-th place still taken (from 0; k below Taken()).
  std::size_t Find(std::size_t k) const {
    // Down the tree by halving steps: the `at` places before hold at most k taken ones.
    std::size_t at = 0, rest = k + 1;
    for (std::size_t step = std::bit_floor(tree_.size() - 1); step != 0; step >>= 1)
      if (at + step < tree_.size() && tree_[at + step] < rest) {
        at += step;
        rest -= tree_[at];
      }
    return at;
  }

 private:
  std::vector<uint32_t> tree_;  // tree_[i] counts the taken places i - lowbit(i) .. i - 1
  std::size_t taken_ = 0;
};

}  // namespace korvan
