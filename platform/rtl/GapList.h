// TGapList<T>: a list of plain values (pointers, indexes) with std::vector's interface, for
// lists that objects leave one by one from the same place (n of a view's items freed by one
// handler, records deleted in a loop). The values sit in one array with one gap in it: an
// element that leaves widens the gap, and only moving the gap to another place moves elements.
// So n elements leaving from one place, or from places next to each other, cost n steps
// instead of n moves of the rest of the list each; one leaving elsewhere moves the elements
// between the two places. Reads see the list without the gap: size() drops at once, (*this)[i]
// is the i-th element that is left, iterators go by index; data() closes the gap first.
#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvan {

template <class T, class Alloc = std::allocator<T>>
class TGapList {
  static_assert(std::is_trivially_copyable_v<T>, "TGapList moves its values as bytes");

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
    gapAt_ = gap_ = 0;
    return *this;
  }
  void swap(TGapList& other) noexcept {
    slots_.swap(other.slots_);
    std::swap(gapAt_, other.gapAt_);
    std::swap(gap_, other.gap_);
  }

  std::size_t size() const { return slots_.size() - gap_; }
  bool empty() const { return size() == 0; }
  T& operator[](std::size_t i) { return slots_[i < gapAt_ ? i : i + gap_]; }
  const T& operator[](std::size_t i) const { return slots_[i < gapAt_ ? i : i + gap_]; }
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

  void reserve(std::size_t n) { slots_.reserve(n + gap_); }
  void clear() {
    slots_.clear();
    gapAt_ = gap_ = 0;
  }
  // The gap never ends the array: the last element is the array's last.
  void push_back(const T& v) { slots_.push_back(v); }
  void pop_back() {
    slots_.pop_back();
    TrimGap();
  }

  iterator insert(const_iterator at, const T& v) {
    const std::size_t i = at.Index();
    if (i == size()) {
      push_back(v);
    } else if (gap_ == 0) {
      slots_.insert(slots_.begin() + difference_type(i), v);
    } else {
      MoveGap(i);
      slots_[gapAt_++] = v;
      --gap_;
      TrimGap();
    }
    return {this, i};
  }
  iterator erase(const_iterator at) {
    const std::size_t i = at.Index();
    if (i + 1 == size()) {
      pop_back();
      return end();
    }
    if (gap_ == 0) {
      gapAt_ = i;
    } else if (i + 1 == gapAt_) {
      --gapAt_;
    } else if (i != gapAt_) {
      MoveGap(i);
    }
    ++gap_;
    TrimGap();
    return {this, i};
  }
  iterator erase(const_iterator first, const_iterator last) {
    for (std::size_t n = last.Index() - first.Index(); n > 0; --n) erase(first);
    return {this, first.Index()};
  }

  // The values in order in one array: the elements after the gap close it.
  T* data() {
    if (gap_ > 0) {
      MoveGap(size());
      TrimGap();
    }
    return slots_.data();
  }

 private:
  void CheckIndex(std::size_t i) const;
  // A gap that reaches the end of the array leaves it.
  void TrimGap() {
    if (gap_ > 0 && gapAt_ + gap_ == slots_.size()) {
      slots_.resize(gapAt_);
      gap_ = 0;
    }
    if (gap_ == 0) gapAt_ = 0;
  }
  // Moves the elements between the gap and `i` across it, so that the gap starts at `i`.
  void MoveGap(std::size_t i) {
    T* s = slots_.data();
    if (i < gapAt_)
      std::memmove(static_cast<void*>(s + i + gap_), s + i, (gapAt_ - i) * sizeof(T));
    else
      std::memmove(static_cast<void*>(s + gapAt_), s + gapAt_ + gap_, (i - gapAt_) * sizeof(T));
    gapAt_ = i;
  }

  std::vector<T, Alloc> slots_;
  std::size_t gapAt_ = 0;  // the first slot of the gap
  std::size_t gap_ = 0;    // the slots in it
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
