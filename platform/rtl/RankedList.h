// TRankedList: a sequence of distinct numbers, each below the list's span, in which the number at
// a place, the place of a number, and a number put in or taken out at any place each cost a
// block's length plus log n steps. The numbers lie in order in blocks of at most 256 (each block
// split in two when it fills, dropped when it empties), the blocks' counts sit in a Fenwick tree,
// and each number's block is noted. Code that follows things whose places change one at a time
// (records of a view deleted, inserted or moved one by one) keeps them here rather than in an
// array it would have to move and search whole at each change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvan {

class TRankedList {
 public:
  static constexpr std::size_t npos = std::size_t(-1);

  // Blocks of at most `blockLength` numbers (at least 4; tests take small ones to see blocks split
  // and empty).
  explicit TRankedList(std::size_t blockLength = 256);

  // The `count` numbers of `values` in that order (distinct, each below `span`).
  void Assign(const int* values, std::size_t count, std::size_t span);
  // The numbers 0 .. count - 1 in order.
  void AssignSequence(std::size_t count);
  void Clear();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Numbers below the span may be held.
  std::size_t Span() const { return blockOf_.size(); }
  // Lets numbers up to `span` - 1 be held (the span never shrinks).
  void Widen(std::size_t span);

  // The number at a place (below size()).
  int operator[](std::size_t place) const;
  // The place of a number, npos when it is not held.
  std::size_t PlaceOf(int value) const;
  bool Holds(int value) const { return value >= 0 && std::size_t(value) < blockOf_.size() && blockOf_[std::size_t(value)] != kNone; }
  // Puts a number that is not held (below the span) at a place (at most size()): the numbers from
  // that place on move one place up.
  void Insert(std::size_t place, int value);
  // Takes out the number at a place.
  void Erase(std::size_t place) { (void)TakeAt(place); }
  // Takes out the number at a place and answers it.
  int TakeAt(std::size_t place);
  // Takes out a number and answers the place it had (npos, and nothing taken, when it is not held).
  std::size_t TakeOut(int value);

  // The first place whose number `after(number)` holds for, where it holds for every number from
  // some place on (size() when for none): a search over the blocks' last numbers, then within one
  // block, log n calls of `after` and no walk down the tree per step.
  template <class P>
  std::size_t PartitionPoint(P after) const {
    if (size_ == 0) return 0;
    std::size_t lo = 0, hi = order_.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      const uint32_t id = order_[mid];
      if (after(ItemsOf(id)[counts_[id] - 1]))
        hi = mid;
      else
        lo = mid + 1;
    }
    if (lo == order_.size()) return size_;
    const uint32_t id = order_[lo];
    const int* items = ItemsOf(id);
    std::size_t a = 0, b = counts_[id];
    while (a < b) {
      const std::size_t mid = a + (b - a) / 2;
      if (after(items[mid]))
        b = mid;
      else
        a = mid + 1;
    }
    return CountBefore(uint32_t(lo)) + a;
  }

  // Each number in order: f(number).
  template <class F>
  void ForEach(F f) const {
    for (uint32_t id : order_) {
      const int* items = &items_[std::size_t(id) * cap_];
      for (uint32_t i = 0, n = counts_[id]; i < n; ++i) f(items[i]);
    }
  }

 private:
  static constexpr uint32_t kNone = ~uint32_t(0);
  // The block of rank `rank` and the sum of the counts before it: the block holding a place.
  void Locate(std::size_t place, uint32_t& id, std::size_t& offset) const;
  std::size_t CountBefore(uint32_t rank) const;
  uint32_t NewBlock();
  void Split(uint32_t id);
  void DropBlock(uint32_t id);
  // Takes out the number at an offset of a block whose count the tree holds one less of already.
  void TakeFrom(uint32_t id, std::size_t offset);
  // Descend, each count on the way that covers the block it comes to lowered by one: the block
  // holding a place found and a number taken out of the tree's counts in one descent.
  std::size_t DescendTaking(std::size_t& rest);
  // The tree and every block's rank from the order of the blocks.
  void Rebuild();
  static void TreeAdd(std::vector<uint32_t>& tree, uint32_t rank, int delta);
  // The ranks from the first whose counts in `tree` add up to at most `rest` (left reduced by them).
  static std::size_t Descend(const std::vector<uint32_t>& tree, std::size_t& rest);
  int* ItemsOf(uint32_t id) { return &items_[std::size_t(id) * cap_]; }
  const int* ItemsOf(uint32_t id) const { return &items_[std::size_t(id) * cap_]; }

  std::size_t cap_;
  std::size_t size_ = 0;
  // Blocks by number: their numbers (cap_ places each), counts and rank in the order.
  std::vector<int> items_;
  std::vector<uint32_t> counts_, rank_;
  std::vector<uint32_t> free_;   // numbers of blocks no longer in the order
  std::vector<uint32_t> order_;  // the blocks in order
  // A Fenwick tree over the ranks: sizeTree_[k] sums the counts of ranks k - lowbit(k) .. k - 1.
  std::vector<uint32_t> sizeTree_;
  std::vector<uint32_t> blockOf_;  // each number's block, kNone when not held
};

}  // namespace korvan
