// TGapList<T>: a list of plain values (pointers, indexes) with std::vector's interface, for
// lists that objects leave one by one in any order (n of a view's items freed by one handler,
// records deleted in a loop). An element that leaves leaves a gap in its slot; the slots left
// are counted in a Fenwick tree, so the i-th element is found in log n steps while gaps are open
// (and the one next to the element read last, as a pass reads them, from its slot).
// An element inserted 256 places or more before the end near the one inserted last (or, gaps
// open, anywhere before the end of a list of 256 or more) takes a gap next to its place, the
// nearest gaps moving over the few elements between, or a run of gaps opened there (see insert):
// n insertions one near another cost n log n steps, not n moves of the rest of the list; one far
// from the last, no gap open, moves the elements after it as std::vector does (a run opened for
// each of insertions spread over the list cost more than the moves, and memory).
// The gaps close (the elements move down) once they outnumber the elements, or when data() needs
// the array whole: n elements leaving, from one place or from
// anywhere, cost n log n steps, not n moves of the rest of the list. While no gap is open the
// list reads as a plain array. Reads see the list without the gaps: size() drops at once,
// (*this)[i] is the i-th element that is left, iterators go by index. Erasing (and inserting)
// invalidates references to elements, as std::vector's erase does for those after it.
#pragma once

#include <bit>
#include <algorithm>
#include <compare>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvan {

template <class T, class Alloc = std::allocator<T>>
class TGapList {
  static_assert(std::is_trivially_copyable_v<T>, "TGapList holds plain values");

  template <bool Const>
  class TIterator {
    using List = std::conditional_t<Const, const TGapList, TGapList>;

   public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;

    TIterator() = default;
    TIterator(List* list, std::size_t at) : list_(list), at_(at) {}
    operator TIterator<true>() const { return {list_, at_}; }

    reference operator*() const { return (*list_)[at_]; }
    pointer operator->() const { return &(*list_)[at_]; }
    reference operator[](difference_type d) const { return (*list_)[std::size_t(difference_type(at_) + d)]; }
    TIterator& operator++() { ++at_; return *this; }
    TIterator operator++(int) { TIterator t = *this; ++at_; return t; }
    TIterator& operator--() { --at_; return *this; }
    TIterator operator--(int) { TIterator t = *this; --at_; return t; }
    TIterator& operator+=(difference_type d) { at_ = std::size_t(difference_type(at_) + d); return *this; }
    TIterator& operator-=(difference_type d) { at_ = std::size_t(difference_type(at_) - d); return *this; }
    friend TIterator operator+(TIterator i, difference_type d) { return i += d; }
    friend TIterator operator+(difference_type d, TIterator i) { return i += d; }
    friend TIterator operator-(TIterator i, difference_type d) { return i -= d; }
    friend difference_type operator-(const TIterator& a, const TIterator& b) {
      return difference_type(a.at_) - difference_type(b.at_);
    }
    friend bool operator==(const TIterator& a, const TIterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const TIterator& a, const TIterator& b) { return a.at_ <=> b.at_; }
    std::size_t Index() const { return at_; }

   private:
    List* list_ = nullptr;
    std::size_t at_ = 0;
  };

 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = TIterator<false>;
  using const_iterator = TIterator<true>;

  TGapList() = default;
  TGapList(std::vector<T, Alloc> values) : slots_(std::move(values)) {}
  TGapList& operator=(std::vector<T, Alloc> values) {
    slots_ = std::move(values);
    DropGaps();
    return *this;
  }
  void swap(TGapList& other) noexcept {
    slots_.swap(other.slots_);
    left_.swap(other.left_);
    tree_.swap(other.tree_);
    std::swap(gaps_, other.gaps_);
    std::swap(run_, other.run_);
    std::swap(inserted_, other.inserted_);
    read_ = other.read_ = kNone;
  }

  std::size_t size() const { return slots_.size() - gaps_; }
  bool empty() const { return size() == 0; }
  T& operator[](std::size_t i) { return slots_[gaps_ == 0 ? i : SlotOf(i)]; }
  const T& operator[](std::size_t i) const { return slots_[gaps_ == 0 ? i : SlotOf(i)]; }
  T& at(std::size_t i) {
    CheckIndex(i);
    return (*this)[i];
  }
  const T& at(std::size_t i) const {
    CheckIndex(i);
    return (*this)[i];
  }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  // The last slot is never a gap.
  T& back() { return slots_.back(); }
  const T& back() const { return slots_.back(); }

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, size()}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  auto rbegin() { return std::reverse_iterator(end()); }
  auto rend() { return std::reverse_iterator(begin()); }
  auto rbegin() const { return std::reverse_iterator(end()); }
  auto rend() const { return std::reverse_iterator(begin()); }

  void reserve(std::size_t n) { slots_.reserve(n + gaps_); }
  void clear() {
    slots_.clear();
    DropGaps();
  }
  void push_back(const T& v) {
    slots_.push_back(v);
    if (gaps_ > 0) AppendSlot();
  }
  void pop_back() {
    slots_.pop_back();
    if (gaps_ == 0) return;
    read_ = kNone;
    left_.pop_back();
    tree_.pop_back();
    TrimGaps();
  }

  // An insertion far from the end of a long list, near the last one or with gaps open, takes a
  // gap next to its place: the gaps a few slots away move over the elements between (a run of
  // gaps follows insertions one near another, as a gap buffer's gap does), and where none is
  // near, a run of size() / 8 gaps opens there.
  iterator insert(const_iterator at, const T& v) {
    const std::size_t i = at.Index();
    const bool nearLast = inserted_ != kNone && i + kRunFrom > inserted_ && i < inserted_ + kRunFrom;
    if (i == size()) {
      push_back(v);
    } else if (size() < kRunFrom || (gaps_ == 0 && (size() - i < kRunFrom || !nearLast))) {
      CloseGaps();
      slots_.insert(slots_.begin() + difference_type(i), v);
    } else {
      slots_[InsertSlot(i)] = v;
    }
    inserted_ = i;
    return {this, i};
  }
  iterator erase(const_iterator at) {
    take(at.Index());
    return {this, at.Index()};
  }
  // Erases the i-th element and answers it: its slot is found and uncounted in one walk down
  // the tree (none when it is the element read last).
  T take(std::size_t i) {
    if (i + 1 == size()) {
      const T v = slots_.back();
      pop_back();
      return v;
    }
    if (gaps_ == 0) OpenGaps();
    std::size_t slot;
    if (run_ == kNone && read_ == i) {
      slot = readSlot_;
      for (std::size_t k = slot + 1; k < tree_.size(); k += k & (~k + 1)) --tree_[k];
    } else {
      slot = Descend(tree_, i);
    }
    const T v = slots_[slot];
    read_ = kNone;
    run_ = kNone;
    left_[slot] = true;
    ++gaps_;
    if (gaps_ > size()) CloseGaps();
    return v;
  }
  iterator erase(const_iterator first, const_iterator last) {
    for (std::size_t n = last.Index() - first.Index(); n > 0; --n) erase(first);
    return {this, first.Index()};
  }

  // The values in order in one array: the gaps close first.
  T* data() {
    CloseGaps();
    return slots_.data();
  }

 private:
  void CheckIndex(std::size_t i) const;
  // The slot of the i-th element left. A pass in order (or in reverse) reads the element next to
  // the last one read, found from its slot past the gaps between them, so that a pass over the
  // list costs as many steps as it has slots; any other read searches the tree.
  std::size_t SlotOf(std::size_t i) const {
    if (run_ != kNone) return i < run_ ? i : i + gaps_;
    std::size_t slot;
    if (read_ != kNone && i == read_ + 1) {
      slot = readSlot_ + 1;
      while (left_[slot]) ++slot;
    } else if (read_ != kNone && i == read_) {
      slot = readSlot_;
    } else if (read_ != kNone && i + 1 == read_) {
      slot = readSlot_ - 1;
      while (left_[slot]) --slot;
    } else {
      slot = FindSlot(i);
    }
    read_ = i;
    readSlot_ = slot;
    return slot;
  }
  // The first slot whose count of elements up to it is i + 1, found by halving steps through
  // the tree.
  std::size_t FindSlot(std::size_t i) const { return Descend(tree_, i); }
  // FindSlot's walk. The nodes it does not step past are those that count the slot found: given
  // the tree to change, each loses the element, which leaves the slot.
  // Each step is taken or not by a choice of values, not a branch: which way a step goes is as
  // likely one way as the other, a guess the processor would miss every other step.
  template <class Counts>
  static std::size_t Descend(Counts& tree, std::size_t i) {
    const std::size_t n = tree.size() - 1;
    std::size_t at = 0;
    auto rest = uint32_t(i + 1);
    for (std::size_t step = std::bit_floor(n); step > 0; step >>= 1) {
      const std::size_t next = at + step;
      if (next > n) continue;
      // All ones when the step goes past the node, else none.
      const uint32_t count = tree[next];
      const uint32_t past = uint32_t(0) - uint32_t(count < rest);
      at += step & past;
      rest -= count & past;
      if constexpr (!std::is_const_v<Counts>) tree[next] = count - (past + 1);
    }
    return at;
  }
  // The first gap: every slot holds an element; tree_[k] counts those of the slots
  // k - lowbit(k) .. k - 1.
  void OpenGaps() {
    const std::size_t n = slots_.size();
    left_.assign(n, false);
    // Every slot full: a node counts as many slots as it covers.
    tree_.resize(n + 1);
    tree_[0] = 0;
    for (std::size_t k = 1; k <= n; ++k) tree_[k] = uint32_t(k & (~k + 1));
  }
  void CountSlots() {
    const std::size_t n = slots_.size();
    tree_.assign(n + 1, 0);
    for (std::size_t k = 1; k <= n; ++k) {
      tree_[k] += left_[k - 1] ? 0 : 1;
      const std::size_t up = k + (k & (~k + 1));
      if (up <= n) tree_[up] += tree_[k];
    }
  }
  // A slot's element left (-1) or one came into a gap (+1).
  void Flip(std::size_t slot, bool gap) {
    left_[slot] = gap;
    for (std::size_t k = slot + 1; k < tree_.size(); k += k & (~k + 1)) tree_[k] += gap ? uint32_t(-1) : 1u;
  }
  // The slot, a gap made ready, where an element inserted before element i (not the last place)
  // goes; the elements from i on keep their order after it.
  std::size_t InsertSlot(std::size_t i) {
    if (gaps_ == 0) OpenGaps();
    read_ = kNone;
    std::size_t s = SlotOf(i);
    read_ = kNone;
    if (s == 0 || !left_[s - 1]) {
      // The nearest gap below (g, with m elements up to s) or above s within reach: the run of
      // gaps it ends moves over those elements, which take its far end.
      std::size_t m = 0, g = kNone;
      for (std::size_t d = 1; d <= kReach && g == kNone; ++d) {
        if (d <= s && left_[s - d]) {
          g = s - d;
          m = d - 1;
        } else if (s + d < slots_.size() && left_[s + d]) {
          g = s + d;
          m = d;
        }
      }
      if (g == kNone) {
        OpenRun(s);
      } else if (g < s) {
        // Below: slots a .. g are gaps, the elements i - m .. i - 1 at g + 1 .. s - 1.
        const std::size_t a = i > m ? FindSlot(i - m - 1) + 1 : 0;
        std::memmove(&slots_[a], &slots_[g + 1], m * sizeof(T));
        for (std::size_t k = a; k < std::min(a + m, g + 1); ++k) Flip(k, false);
        for (std::size_t k = std::max(a + m, g + 1); k < s; ++k) Flip(k, true);
        if (run_ != kNone) run_ = a + m;
      } else {
        // Above: the elements i .. i + m - 1 at s .. g - 1, gaps g .. b; they go to b - m + 1 .. b.
        const std::size_t b = FindSlot(i + m) - 1;
        std::memmove(&slots_[b + 1 - m], &slots_[s], m * sizeof(T));
        for (std::size_t k = std::max(b + 1 - m, g); k <= b; ++k) Flip(k, false);
        for (std::size_t k = s; k < std::min(b + 1 - m, g); ++k) Flip(k, true);
        if (run_ != kNone) run_ = s;
        s = b + 1 - m;
      }
    }
    Flip(s - 1, false);
    if (--gaps_ == 0) DropGaps();
    return s - 1;
  }
  // A run of gaps before slot s: size() / 8 of them, all gaps closed first when there would be
  // more than elements.
  void OpenRun(std::size_t& s) {
    const std::size_t run = size() / 8;
    if (gaps_ + run > size()) {
      const std::size_t i = Count(s);
      CloseGaps();
      left_.assign(slots_.size(), false);
      s = i;
    }
    slots_.insert(slots_.begin() + difference_type(s), run, T{});
    left_.insert(left_.begin() + difference_type(s), run, true);
    run_ = gaps_ == 0 ? s : kNone;
    gaps_ += run;
    CountSlots();
    s += run;
  }
  // The elements in the slots before s.
  std::size_t Count(std::size_t s) const {
    std::size_t n = 0;
    for (std::size_t k = s; k > 0; k -= k & (~k + 1)) n += tree_[k];
    return n;
  }
  // A slot pushed while gaps are open: its node counts itself and the nodes it covers.
  void AppendSlot() {
    left_.push_back(false);
    const std::size_t k = tree_.size();
    const std::size_t low = k - (k & (~k + 1));
    uint32_t count = 1;
    for (std::size_t j = k - 1; j > low; j -= j & (~j + 1)) count += tree_[j];
    tree_.push_back(count);
  }
  // Gaps that reach the end of the array leave it, so the last slot holds an element.
  void TrimGaps() {
    while (gaps_ > 0 && left_.back()) {
      slots_.pop_back();
      left_.pop_back();
      tree_.pop_back();
      --gaps_;
    }
    if (gaps_ == 0) DropGaps();
  }
  // The elements move down over the gaps, in order.
  void CloseGaps() {
    if (gaps_ == 0) return;
    std::size_t to = 0;
    for (std::size_t from = 0; from < slots_.size(); ++from)
      if (!left_[from]) slots_[to++] = slots_[from];
    slots_.resize(to);
    DropGaps();
  }
  void DropGaps() {
    gaps_ = 0;
    run_ = kNone;
    read_ = kNone;
    TFlags().swap(left_);
    TCounts().swap(tree_);
  }

  // The gaps' notes take their memory where the elements do (a record list's from the large
  // blocks, past the heap).
  using TFlags = std::vector<bool, typename std::allocator_traits<Alloc>::template rebind_alloc<bool>>;
  using TCounts = std::vector<uint32_t, typename std::allocator_traits<Alloc>::template rebind_alloc<uint32_t>>;

  std::vector<T, Alloc> slots_;
  std::size_t gaps_ = 0;  // slots that elements left
  TFlags left_;           // while gaps are open: whether the element of a slot left
  TCounts tree_;          // while gaps are open: the elements of ranges of slots
  // While gaps are open: the index of the element read last and its slot (kNone: none since the
  // gaps last changed).
  static constexpr std::size_t kNone = std::size_t(-1);
  // Lists shorter than this, and lists without gaps where fewer elements follow the place, insert
  // by moving the elements after; an insertion moves a gap at most this far.
  static constexpr std::size_t kRunFrom = 256, kReach = 16;
  mutable std::size_t read_ = kNone;
  mutable std::size_t readSlot_ = 0;
  // While the gaps are one run that insertions opened and moved (no element erased since): its
  // first slot, which is the index of the element after it; kNone otherwise.
  std::size_t run_ = kNone;
  // The index the last insertion took (kNone: none yet).
  std::size_t inserted_ = kNone;
};

// Raises std::out_of_range as std::vector::at does.
[[noreturn]] void RaiseGapListIndex(std::size_t index, std::size_t size);

template <class T, class Alloc>
void TGapList<T, Alloc>::CheckIndex(std::size_t i) const {
  if (i >= size()) RaiseGapListIndex(i, size());
}

template <class T, class Alloc, class Pred>
std::size_t erase_if(TGapList<T, Alloc>& list, Pred pred) {
  std::size_t n = 0;
  for (std::size_t i = list.size(); i-- > 0;)
    if (pred(list[i])) {
      list.erase(list.begin() + std::ptrdiff_t(i));
      ++n;
    }
  return n;
}

}  // namespace korvan
