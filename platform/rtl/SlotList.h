// TSlotList<T, Slots>: an ordered list of distinct pointers (an owner's components, an item's
// listeners) from which any one leaves in constant time wherever it is. Each entry's slot is
// noted (Slots: in a member of the entry, TSlotInMember, or in a hash table of the list,
// THashedSlots), so the list finds it without searching; it leaves a hole there, and the holes
// are closed (the entries after them moved down, their slots noted anew) once they are more than
// the entries left, or when an indexed read needs the places: n entries leaving in any order
// cost n steps, not n searches and moves of the rest of the list. Reads see the list without
// the holes: size() drops at once, (*this)[i] is the i-th entry left, in the order of insertion.
// A loop by index that checks size() each step sees what it would with a std::vector whose
// entries are erased: an entry that left is never read.
// A pass that calls out for each entry (an owner telling its components of a removal, an item
// its listeners) holds a TCursor: a place between two entries that the list itself moves as
// entries leave, holes close and entries come in, so the pass takes its next entry from the list
// whatever the call freed (the entry called, one called before or one still to call) and never
// reads the entry it called to find where it was.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvan {

// The slot of an entry kept in its member `Slot` (an entry is in one such list at a time).
template <class E, std::size_t E::*Slot>
struct TSlotInMember {
  std::size_t Get(const E* e) const { return e->*Slot; }
  void Set(E* e, std::size_t slot) { e->*Slot = slot; }
  void Drop(E*) {}
  void Clear() {}
};

// The slots of entries that may be in several lists at once, in a hash table of the list.
template <class E>
class THashedSlots {
 public:
  std::size_t Get(const E* e) const {
    auto it = slots_.find(const_cast<E*>(e));
    return it == slots_.end() ? std::size_t(-1) : it->second;
  }
  void Set(E* e, std::size_t slot) { slots_[e] = slot; }
  void Drop(E* e) { slots_.erase(e); }
  void Clear() { slots_.clear(); }

 private:
  std::unordered_map<E*, std::size_t> slots_;
};

template <class E, class Slots>
class TSlotList {
 public:
  static constexpr std::size_t npos = std::size_t(-1);

  // A place between two entries, kept by the list while the cursor lives: an entry that leaves
  // leaves the place between the same neighbours, closing holes keeps it there, an entry coming
  // in below it comes below it. Prev and Next step over the place and answer the entry stepped
  // over, so a pass reads the entries left in order, each once, whatever its calls change.
  // Cleared (clear()) while it lives, the list leaves the cursor Lost: the pass places it anew.
  class TCursor {
   public:
    // At `place` among the entries (0: before the first, size(): after the last).
    TCursor(TSlotList& list, std::size_t place) : list_(list) {
      next_ = list_.cursors_;
      if (next_ != nullptr) next_->prev_ = this;
      list_.cursors_ = this;
      SetPlace(place);
    }
    ~TCursor() {
      if (prev_ != nullptr) prev_->next_ = next_;
      else list_.cursors_ = next_;
      if (next_ != nullptr) next_->prev_ = prev_;
    }
    TCursor(const TCursor&) = delete;
    TCursor& operator=(const TCursor&) = delete;

    // The entry below the place, the place moving below it; nullptr at the start.
    E* Prev() {
      while (at_ > 0)
        if (E* e = list_.slots_[--at_]) return e;
      return nullptr;
    }
    // The entry above the place, the place moving above it; nullptr at the end.
    E* Next() {
      while (at_ < list_.slots_.size())
        if (E* e = list_.slots_[at_++]) return e;
      return nullptr;
    }
    // The number of entries below the place.
    std::size_t Place() const {
      list_.Compact();
      return at_;
    }
    void SetPlace(std::size_t place) {
      list_.Compact();
      at_ = place < list_.slots_.size() ? place : list_.slots_.size();
      lost_ = false;
    }
    // Just below `e`, which is in the list (read before a call, while `e` is sure to live).
    void SetBelow(const E* e) {
      at_ = list_.slots_of_.Get(e);
      lost_ = false;
    }
    // The list was cleared since the place was set: it means nothing now.
    bool Lost() const { return lost_; }

   private:
    friend class TSlotList;
    TSlotList& list_;
    TCursor* prev_ = nullptr;
    TCursor* next_ = nullptr;
    std::size_t at_ = 0;  // the slots below it are below the place
    bool lost_ = false;
  };

  TSlotList() = default;
  TSlotList(const TSlotList&) = delete;
  TSlotList& operator=(const TSlotList&) = delete;

  std::size_t size() const { return slots_.size() - holes_; }
  bool empty() const { return size() == 0; }
  // The i-th entry left, i < size().
  E* operator[](std::size_t i) const {
    Compact();
    return slots_[i];
  }
  // The last entry, the list not empty (the last slot is never a hole).
  E* back() const { return slots_.back(); }
  bool Contains(const E* e) const {
    const std::size_t s = slots_of_.Get(e);
    return s < slots_.size() && slots_[s] == e;
  }
  // The place of `e` among the entries left, npos when it is not in the list.
  std::size_t IndexOf(const E* e) const {
    if (!Contains(e)) return npos;
    Compact();
    return slots_of_.Get(e);
  }

  // `e`, not in the list, goes last.
  void push_back(E* e) {
    slots_of_.Set(e, slots_.size());
    slots_.push_back(e);
  }
  // `e`, not in the list, goes to place `i` (<= size()); the entries from there on count as
  // unseen (VisitUnseen).
  void Insert(std::size_t i, E* e) {
    Compact();
    slots_.insert(slots_.begin() + std::ptrdiff_t(i), e);
    for (std::size_t s = i; s < slots_.size(); ++s) slots_of_.Set(slots_[s], s);
    if (seen_ > i) seen_ = i;
    // An entry put at a cursor's place goes above it.
    for (TCursor* c = cursors_; c != nullptr; c = c->next_)
      if (c->at_ > i) ++c->at_;
  }
  // Takes `e` out: false when it is not in the list.
  bool Remove(E* e) {
    const std::size_t s = slots_of_.Get(e);
    if (s >= slots_.size() || slots_[s] != e) return false;
    slots_of_.Drop(e);
    slots_[s] = nullptr;
    ++holes_;
    // Holes at the end leave the array, so that the last slot holds the last entry.
    while (!slots_.empty() && slots_.back() == nullptr) {
      slots_.pop_back();
      --holes_;
    }
    if (seen_ > slots_.size()) seen_ = slots_.size();
    for (TCursor* c = cursors_; c != nullptr; c = c->next_)
      if (c->at_ > slots_.size()) c->at_ = slots_.size();
    if (holes_ > size()) Compact();
    return true;
  }
  void clear() {
    slots_.clear();
    slots_of_.Clear();
    holes_ = 0;
    seen_ = 0;
    for (TCursor* c = cursors_; c != nullptr; c = c->next_) {
      c->at_ = 0;
      c->lost_ = true;
    }
  }

  // Calls `f(e)` for each entry added since the last visit (or since ForgetSeen), in order; `f`
  // may not change the list.
  template <class F>
  void VisitUnseen(F&& f) {
    for (; seen_ < slots_.size(); ++seen_)
      if (E* e = slots_[seen_]) f(e);
  }
  // Every entry counts as unseen again.
  void ForgetSeen() { seen_ = 0; }

 private:
  // Closes the holes; the entries keep their order, each its slot noted, and the boundary of
  // the seen entries and each cursor's place stay between the same entries (a cursor is moved
  // down by the holes below it: passes under way on one list are few, nested calls).
  void Compact() const {
    if (holes_ == 0) return;
    const std::size_t end = slots_.size();
    for (TCursor* c = cursors_; c != nullptr; c = c->next_) {
      std::size_t below = 0;
      for (std::size_t s = 0; s < c->at_; ++s) below += slots_[s] != nullptr;
      c->at_ = below;
    }
    std::size_t to = 0;
    std::size_t seen = seen_ >= end ? end - holes_ : seen_;
    for (std::size_t s = 0; s < end; ++s) {
      if (s == seen_) seen = to;
      if (E* e = slots_[s]) {
        if (to != s) {
          slots_[to] = e;
          slots_of_.Set(e, to);
        }
        ++to;
      }
    }
    slots_.resize(to);
    seen_ = seen;
    holes_ = 0;
  }

  // Reads close the holes; what the list holds stays the same.
  mutable std::vector<E*> slots_;
  mutable Slots slots_of_;
  mutable std::size_t holes_ = 0;
  mutable std::size_t seen_ = 0;  // the slots before it were visited (VisitUnseen)
  TCursor* cursors_ = nullptr;     // the cursors living on the list, the newest first
};

}  // namespace korvan
