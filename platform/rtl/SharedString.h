// Text that copies share once it is long. A short text is held in place like any String; a long
// one is kept once, counted, and every copy of the holder refers to it. Names that several
// owners keep and that may be megabytes long (a CSV column's name becomes a field definition's,
// a field's, each data controller's and each caption's, and a header cell shows it) then cost a
// count per owner, not a copy of the text, and each owner keeps it alive as long as it needs it.
// The text is never changed in place: assigning gives the holder another text. A shared text
// carries its hash under SameText once worked out, so that every index of names that takes it
// (a data set's, each data controller's, the components') reads it once, not once per owner.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <utility>

#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace korvan {

class TSharedString {
 public:
  // Texts of at least this many bytes are shared; shorter ones are cheaper to copy.
  static constexpr std::size_t ShareFrom = 256;

  TSharedString() = default;
  TSharedString(const TSharedString& o) : own_(o.own_), shared_(o.shared_) { Retain(shared_); }
  TSharedString(TSharedString&& o) noexcept : own_(std::move(o.own_)), shared_(o.shared_) { o.shared_ = nullptr; }
  // Copies first and lets go of the old text only then: when the copy throws (no memory), the
  // holder keeps its old text (a string's assignment that throws changes nothing).
  TSharedString& operator=(const TSharedString& o) {
    own_ = o.own_;
    TShared* s = o.shared_;
    Retain(s);
    Release(shared_);
    shared_ = s;
    return *this;
  }
  TSharedString& operator=(TSharedString&& o) noexcept {
    if (this != &o) {
      Release(shared_);
      own_ = std::move(o.own_);
      shared_ = o.shared_;
      o.shared_ = nullptr;
    }
    return *this;
  }
  ~TSharedString() { Release(shared_); }
  TSharedString(const String& s) { Take(String(s)); }
  TSharedString(String&& s) { Take(std::move(s)); }
  TSharedString(const char* s) : TSharedString(String(s)) {}

  // The empty text, for functions that answer a reference to a text they keep.
  static const TSharedString& Empty() {
    static const TSharedString empty;
    return empty;
  }

  const String& Get() const noexcept { return shared_ ? shared_->Text : own_; }
  operator const String&() const noexcept { return Get(); }
  bool empty() const noexcept { return Get().empty(); }
  std::size_t size() const noexcept { return Get().size(); }
  const char* c_str() const noexcept { return Get().c_str(); }
  // True when the text is kept once for every copy (a long text).
  bool IsShared() const noexcept { return shared_ != nullptr; }
  // The text as an index key under SameText (TSameTextKey): a shared text works its hash out
  // on the first call and keeps it for every copy; a short one hashes each time. Copies on
  // other threads may ask at once: the hash is one word, read and written atomically (each
  // writes the same value), and 0 means not worked out yet (a text whose hash is 0 works it
  // out each time).
  TSameTextKey SameTextKey() const {
    if (shared_ == nullptr) return TSameTextKey(own_);
    size_t hash = __atomic_load_n(&shared_->Hash, __ATOMIC_RELAXED);
    if (hash == 0) {
      hash = TSameTextHash()(shared_->Text);
      __atomic_store_n(&shared_->Hash, hash, __ATOMIC_RELAXED);
    }
    return TSameTextKey(shared_->Text, hash);
  }

  // Two holders of one shared text are equal without reading it.
  friend bool operator==(const TSharedString& a, const TSharedString& b) {
    return (a.shared_ != nullptr && a.shared_ == b.shared_) || a.Get() == b.Get();
  }
  friend bool operator==(const TSharedString& a, const String& b) { return a.Get() == b; }
  friend bool operator==(const TSharedString& a, const char* b) { return a.Get() == b; }
  friend String operator+(const TSharedString& a, const TSharedString& b);
  template <class T>
  friend String operator+(const TSharedString& a, const T& b) {
    return a.Get() + b;
  }
  template <class T>
  friend String operator+(const T& a, const TSharedString& b) {
    return a + b.Get();
  }
  friend std::ostream& operator<<(std::ostream& out, const TSharedString& s);

 private:
  // A shared text and its hash under SameText, worked out when first asked for (the text never
  // changes, so neither does the hash; 0 until then), with the count of its holders: each copy
  // adds one, the last to let go deletes it. Count and hash change atomically, as
  // std::shared_ptr's count would; doing it here spares every file that includes this header
  // the cost of <memory> and <atomic>.
  struct TShared {
    explicit TShared(String&& text) : Text(std::move(text)) {}
    const String Text;
    size_t Hash = 0;
    unsigned Holders = 1;
  };
  static void Retain(TShared* s) noexcept {
    if (s != nullptr) __atomic_add_fetch(&s->Holders, 1u, __ATOMIC_RELAXED);
  }
  static void Release(TShared* s) noexcept {
    if (s != nullptr && __atomic_sub_fetch(&s->Holders, 1u, __ATOMIC_ACQ_REL) == 0) delete s;
  }

  void Take(String&& s) {
    if (s.size() >= ShareFrom)
      Share(std::move(s));
    else
      own_ = std::move(s);
  }
  void Share(String&& s);

  String own_;
  TShared* shared_ = nullptr;
};
KORVAN_HANDS_NO_OBJECTS(TSharedString);

}  // namespace korvan
