#include "rtl/RankedList.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvan {

namespace {

// The offset of a number a block holds (it is there, once): sixteen numbers compared a step
// where the processor has the vector unit every x86-64 one has, one by one otherwise.
std::size_t OffsetOf(const int* items, std::size_t count, int value) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(value);
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(items + i)), v);
    const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(items + i + 4)), v);
    const __m128i c = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(items + i + 8)), v);
    const __m128i d = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(items + i + 12)), v);
    const int mask = _mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
    if (mask != 0) return i + std::size_t(std::countr_zero(unsigned(mask)));
  }
#endif
  return i + std::size_t(std::find(items + i, items + count, value) - (items + i));
}

// Down a Fenwick tree of m nodes (tree[1 .. m]) by halving steps: a step goes past node k when
// the ranks it covers hold at most what is left of `rest`, which loses them. Taking, each node the
// descent stops short of covers the rank found and loses one (the nodes TreeAdd would walk up for
// it). Each step is chosen by values rather than a branch: either way is as likely, a guess the
// processor would miss every other step. Answers the rank.
template <bool Taking, class Count>
std::size_t DescendTree(Count* tree, std::size_t m, std::size_t& rest) {
  std::size_t at = 0, left = rest;
  for (std::size_t step = std::bit_floor(m); step != 0; step >>= 1) {
    const std::size_t next = at + step;
    if (next > m) continue;
    // All ones when the step goes past the node, else none.
    const uint32_t count = tree[next];
    const std::size_t past = std::size_t(0) - std::size_t(count <= left);
    at += step & past;
    left -= count & past;
    if constexpr (Taking) tree[next] = count - uint32_t(past + 1);
  }
  rest = left;
  return at;
}

}  // namespace

TRankedList::TRankedList(std::size_t blockLength) : cap_(std::max<std::size_t>(blockLength, 4)) {}

void TRankedList::Clear() {
  size_ = 0;
  items_.clear();
  counts_.clear();
  rank_.clear();
  free_.clear();
  order_.clear();
  sizeTree_.clear();
  blockOf_.clear();
}

void TRankedList::Assign(const int* values, std::size_t count, std::size_t span) {
  Clear();
  Widen(span);
  // Blocks filled to three quarters: numbers put in later find room without a split at once.
  const std::size_t fill = std::max<std::size_t>(cap_ * 3 / 4, 1);
  for (std::size_t at = 0; at < count; at += fill) {
    const uint32_t id = NewBlock();
    order_.push_back(id);
    const std::size_t n = std::min(fill, count - at);
    std::memcpy(ItemsOf(id), values + at, n * sizeof(int));
    counts_[id] = uint32_t(n);
    for (std::size_t i = 0; i < n; ++i) blockOf_[std::size_t(values[at + i])] = id;
  }
  size_ = count;
  Rebuild();
}

void TRankedList::AssignSequence(std::size_t count) {
  std::vector<int> values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = int(i);
  Assign(values.data(), count, count);
}

void TRankedList::Widen(std::size_t span) {
  if (span <= blockOf_.size()) return;
  blockOf_.resize(span, kNone);
}

uint32_t TRankedList::NewBlock() {
  uint32_t id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = uint32_t(counts_.size());
    counts_.push_back(0);
    rank_.push_back(0);
    items_.resize(items_.size() + cap_);
  }
  counts_[id] = 0;
  return id;
}

void TRankedList::Rebuild() {
  const std::size_t m = order_.size();
  sizeTree_.assign(m + 1, 0);
  for (std::size_t r = 0; r < m; ++r) {
    const uint32_t id = order_[r];
    rank_[id] = uint32_t(r);
    sizeTree_[r + 1] += counts_[id];
    const std::size_t up = (r + 1) + ((r + 1) & (~(r + 1) + 1));
    if (up <= m) sizeTree_[up] += sizeTree_[r + 1];
  }
}

void TRankedList::TreeAdd(std::vector<uint32_t>& tree, uint32_t rank, int delta) {
  for (std::size_t k = std::size_t(rank) + 1; k < tree.size(); k += k & (~k + 1)) tree[k] += uint32_t(delta);
}

std::size_t TRankedList::CountBefore(uint32_t rank) const {
  std::size_t sum = 0;
  for (std::size_t k = rank; k > 0; k -= k & (~k + 1)) sum += sizeTree_[k];
  return sum;
}

std::size_t TRankedList::Descend(const std::vector<uint32_t>& tree, std::size_t& rest) {
  // The first `at` ranks hold at most `rest`, which keeps what is left of it.
  return DescendTree<false>(tree.data(), tree.size() - 1, rest);
}

void TRankedList::Locate(std::size_t place, uint32_t& id, std::size_t& offset) const {
  const std::size_t m = order_.size();
  std::size_t rest = place;
  const std::size_t at = Descend(sizeTree_, rest);
  // Past the last number (an insertion at the end): the last block, after its numbers.
  if (at == m) {
    id = order_.back();
    offset = counts_[id];
    return;
  }
  id = order_[at];
  offset = rest;
}

int TRankedList::operator[](std::size_t place) const {
  uint32_t id;
  std::size_t offset;
  Locate(place, id, offset);
  return ItemsOf(id)[offset];
}

std::size_t TRankedList::PlaceOf(int value) const {
  if (!Holds(value)) return npos;
  const uint32_t id = blockOf_[std::size_t(value)];
  const std::size_t offset = OffsetOf(ItemsOf(id), counts_[id], value);
  return CountBefore(rank_[id]) + offset;
}

void TRankedList::Insert(std::size_t place, int value) {
  if (order_.empty()) {
    order_.push_back(NewBlock());
    Rebuild();
  }
  uint32_t id;
  std::size_t offset;
  Locate(place, id, offset);
  if (counts_[id] == cap_) {
    Split(id);
    Locate(place, id, offset);
  }
  int* items = ItemsOf(id);
  std::memmove(items + offset + 1, items + offset, (counts_[id] - offset) * sizeof(int));
  items[offset] = value;
  ++counts_[id];
  blockOf_[std::size_t(value)] = id;
  TreeAdd(sizeTree_, rank_[id], 1);
  ++size_;
}

std::size_t TRankedList::DescendTaking(std::size_t& rest) {
  return DescendTree<true>(sizeTree_.data(), sizeTree_.size() - 1, rest);
}

int TRankedList::TakeAt(std::size_t place) {
  std::size_t offset = place;
  const uint32_t id = order_[DescendTaking(offset)];
  const int value = ItemsOf(id)[offset];
  TakeFrom(id, offset);
  return value;
}

std::size_t TRankedList::TakeOut(int value) {
  if (!Holds(value)) return npos;
  const uint32_t id = blockOf_[std::size_t(value)];
  const std::size_t offset = OffsetOf(ItemsOf(id), counts_[id], value);
  // Up the tree twice (the counts before the block, then the block's count lowered): a descent
  // by rank would take every level's step where these take a few.
  const std::size_t place = CountBefore(rank_[id]) + offset;
  TreeAdd(sizeTree_, rank_[id], -1);
  TakeFrom(id, offset);
  return place;
}

void TRankedList::TakeFrom(uint32_t id, std::size_t offset) {
  int* items = ItemsOf(id);
  const int value = items[offset];
  std::memmove(items + offset, items + offset + 1, (counts_[id] - offset - 1) * sizeof(int));
  --counts_[id];
  blockOf_[std::size_t(value)] = kNone;
  --size_;
  if (counts_[id] == 0 && order_.size() > 1) DropBlock(id);
}

void TRankedList::Split(uint32_t id) {
  const uint32_t next = NewBlock();
  const uint32_t keep = counts_[id] / 2, moved = counts_[id] - keep;
  int* from = ItemsOf(id) + keep;
  std::memcpy(ItemsOf(next), from, moved * sizeof(int));
  for (uint32_t i = 0; i < moved; ++i) blockOf_[std::size_t(from[i])] = next;
  counts_[id] = keep;
  counts_[next] = moved;
  order_.insert(order_.begin() + std::ptrdiff_t(rank_[id]) + 1, next);
  Rebuild();
}

void TRankedList::DropBlock(uint32_t id) {
  order_.erase(order_.begin() + std::ptrdiff_t(rank_[id]));
  free_.push_back(id);
  Rebuild();
}

}  // namespace korvan
