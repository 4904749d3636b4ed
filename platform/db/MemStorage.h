// Column storage of the in-memory data set: one typed column per field with a null flag per
// record. The CSV reader fills these columns directly, so reading a large file builds no
// per-value objects; nulls and short values cost about a byte each, and a text that repeats is
// kept once (see TMemColumn).
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace korvan {

// One bit per row.
class TMemBits {
 public:
  std::size_t size() const { return n_; }
  bool operator[](std::size_t i) const { return (words_[i >> 6] >> (i & 63)) & 1; }
  void reserve(std::size_t n) { words_.reserve((n + 63) / 64); }
  std::size_t capacity() const { return words_.capacity() * 64; }
  void clear() {
    words_.clear();
    n_ = 0;
  }
  void assign(std::size_t n, bool value) {
    words_.assign((n + 63) / 64, value ? ~uint64_t(0) : 0);
    n_ = n;
  }
  // Inlined: the CSV reader pushes a bit for every text value.
  [[gnu::always_inline]] void push_back(bool b) {
    std::size_t bit = n_ & 63;
    if (bit == 0) words_.push_back(0);
    uint64_t& w = words_.back();
    w = (w & ~(uint64_t(1) << bit)) | (uint64_t(b) << bit);
    ++n_;
  }
  void set(std::size_t i, bool b) {
    uint64_t m = uint64_t(1) << (i & 63);
    if (b) words_[i >> 6] |= m;
    else words_[i >> 6] &= ~m;
  }
  void insert(std::size_t i, bool b) {
    push_back(false);
    std::size_t wi = i >> 6;
    for (std::size_t w = words_.size() - 1; w > wi; --w) words_[w] = (words_[w] << 1) | (words_[w - 1] >> 63);
    uint64_t low = (uint64_t(1) << (i & 63)) - 1, x = words_[wi];
    words_[wi] = (x & low) | ((x & ~low) << 1);
    set(i, b);
  }
  void erase(std::size_t i) {
    std::size_t wi = i >> 6;
    uint64_t low = (uint64_t(1) << (i & 63)) - 1, x = words_[wi];
    words_[wi] = (x & low) | ((x >> 1) & ~low);
    for (std::size_t w = wi; w + 1 < words_.size(); ++w) {
      words_[w] = (words_[w] & ~(uint64_t(1) << 63)) | (words_[w + 1] << 63);
      words_[w + 1] >>= 1;
    }
    --n_;
    if (words_.size() > (n_ + 63) / 64) words_.pop_back();
  }
  // Removes the bits whose bit in `gone` (as many bits) is set, in one pass.
  void EraseRows(const TMemBits& gone) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n_; ++i)
      if (!gone[i]) set(kept++, (*this)[i]);
    n_ = kept;
    words_.resize((kept + 63) / 64);
  }

 private:
  std::vector<uint64_t> words_;
  std::size_t n_ = 0;
};

// Texts that repeat, each kept once: the distinct texts one after the other and a code per row
// (1, 2 or 4 bytes, as the number of texts needs). Code 0 is the empty text, which null rows
// take. A text stays when no row uses it any more (the column lays its texts out plainly
// before such texts could take much room, see TMemColumn).
class TMemTextCodes {
 public:
  std::size_t Count() const { return codes_.size() / width_; }
  std::size_t DistinctCount() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  std::size_t TextBytes() const { return texts_.size(); }
  std::string_view Distinct(uint32_t code) const {
    return std::string_view(texts_.data() + starts_[code], starts_[code + 1] - starts_[code]);
  }
  uint32_t Code(std::size_t row) const { return CodeAt(codes_.data(), width_, row); }

  // The code of `s`; a new text is added.
  uint32_t Intern(std::string_view s) {
    if (slots_.empty()) Start();
    const TKey key = KeyOf(s);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = key.Index & mask;
    for (;; i = (i + 1) & mask) {
      const TSlot& slot = slots_[i];
      if (slot.Code == 0) break;
      if (slot.Check == key.Check && slot.Head == key.Head) {
        const uint32_t code = slot.Code - 1;
        if (s.size() <= 8 || (s.size() <= 16 ? tails_[code] == key.Tail : Distinct(code) == s)) return code;
      }
    }
    uint32_t code = uint32_t(DistinctCount());
    texts_.append(s.data(), s.size());
    starts_.push_back(texts_.size());
    tails_.push_back(key.Tail);
    slots_[i] = {key.Check, code + 1, key.Head};
    if (DistinctCount() * 2 > slots_.size()) Rehash(slots_.size() * 2);
    return code;
  }

  void Push(uint32_t code) {
    if (slots_.empty()) Start();
    Fit(code);
    codes_.push_back(uint8_t(code));
    if (width_ == 1) return;
    codes_.push_back(uint8_t(code >> 8));
    if (width_ == 2) return;
    codes_.push_back(uint8_t(code >> 16));
    codes_.push_back(uint8_t(code >> 24));
  }
  void Set(std::size_t row, uint32_t code) {
    Fit(code);
    PutAt(codes_.data(), width_, row, code);
  }
  void Insert(std::size_t row, uint32_t code) {
    if (slots_.empty()) Start();
    Fit(code);
    codes_.insert(codes_.begin() + std::ptrdiff_t(row * width_), width_, 0);
    PutAt(codes_.data(), width_, row, code);
  }
  void Erase(std::size_t row) {
    auto at = codes_.begin() + std::ptrdiff_t(row * width_);
    codes_.erase(at, at + width_);
  }
  // Removes the rows whose bit in `gone` is set, in one pass; the texts stay.
  void EraseRows(const TMemBits& gone) {
    const std::size_t rows = Count();
    uint8_t* c = codes_.data();
    std::size_t kept = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      if (gone[r]) continue;
      if (kept != r) std::memcpy(c + kept * width_, c + r * width_, width_);
      ++kept;
    }
    codes_.resize(kept * width_);
  }
  void Reserve(std::size_t rows) { codes_.reserve(rows * width_); }
  // `rows` rows of code 0.
  void AssignEmpty(std::size_t rows) {
    Clear();
    Start();
    codes_.assign(rows, 0);
  }
  // No rows and no texts (nothing allocated until a text or a row comes).
  void Clear() {
    texts_.clear();
    starts_.clear();
    tails_.clear();
    slots_.clear();
    codes_.clear();
    width_ = 1;
  }

 private:
  // The table with its first text, the empty one (code 0).
  void Start() {
    starts_.assign(1, 0);
    slots_.assign(16, TSlot{});
    Intern(std::string_view());
  }
  // Codes are kept low byte first.
  static uint32_t CodeAt(const uint8_t* codes, std::size_t width, std::size_t row) {
    if (width == 1) return codes[row];
    const uint8_t* c = codes + width * row;
    if (width == 2) return uint32_t(c[0]) | uint32_t(c[1]) << 8;
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
  }
  static void PutAt(uint8_t* codes, std::size_t width, std::size_t row, uint32_t code) {
    for (std::size_t k = 0; k < width; ++k) codes[width * row + k] = uint8_t(code >> (8 * k));
  }
  // Widens the codes of every row when `code` does not fit their width.
  void Fit(uint32_t code) {
    if (width_ == 4 || code < (uint32_t(1) << (8 * width_))) return;
    std::size_t width = code <= 0xFFFF ? 2 : 4;
    std::size_t rows = Count();
    std::vector<uint8_t> wider;
    wider.reserve(codes_.capacity() / width_ * width);
    wider.resize(rows * width);
    for (std::size_t r = 0; r < rows; ++r) PutAt(wider.data(), width, r, CodeAt(codes_.data(), width_, r));
    codes_ = std::move(wider);
    width_ = width;
  }
  // A larger table; each text's probe start is worked out again from the text.
  void Rehash(std::size_t size) {
    std::vector<TSlot> old(size);
    old.swap(slots_);
    const std::size_t mask = size - 1;
    for (const TSlot& slot : old) {
      if (slot.Code == 0) continue;
      std::size_t i = KeyOf(Distinct(slot.Code - 1)).Index & mask;
      while (slots_[i].Code != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  // The table of the texts: linear probing, at most half full, 16 bytes a slot (a thousand
  // texts' table fits a core's first cache). A text is taken as its length, a hash and two
  // words, its first and last eight bytes (or less, overlapping): the words are all of a text
  // of up to 16 bytes, so a probe compares a short text without reading it. A slot holds the
  // length with part of the hash and the first word; the last words lie by code (tails_).
  struct TSlot {
    uint32_t Check = 0;  // the text's length (up to 255) in the top byte, 24 bits of its hash below
    uint32_t Code = 0;   // the text's code + 1; 0: a free slot
    uint64_t Head = 0;
  };
  struct TKey {
    std::size_t Index = 0;  // where its probe starts
    uint32_t Check = 0;
    uint64_t Head = 0, Tail = 0;
  };
  [[gnu::always_inline]] static TKey KeyOf(std::string_view s) {
    TKey k;
    const char* p = s.data();
    std::size_t n = s.size();
    if (n >= 8) {
      std::memcpy(&k.Head, p, 8);
      std::memcpy(&k.Tail, p + n - 8, 8);
    } else if (n >= 4) {
      uint32_t lo, hi;
      std::memcpy(&lo, p, 4);
      std::memcpy(&hi, p + n - 4, 4);
      k.Head = lo | uint64_t(hi) << 32;
    } else if (n > 0) {
      k.Head = uint64_t(uint8_t(p[0])) | uint64_t(uint8_t(p[n / 2])) << 8 | uint64_t(uint8_t(p[n - 1])) << 16;
    }
    uint64_t h;
    if (n <= 16) {
      // The words hold the whole text: mixed directly, without reading the text again.
      h = k.Head * 0x9E3779B97F4A7C15ull + k.Tail * 0xC2B2AE3D27D4EB4Full + n;
      h ^= h >> 31;
      h *= 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    } else {
      h = HashStr(s);
    }
    k.Index = std::size_t(h);
    k.Check = uint32_t(std::min<std::size_t>(n, 255)) << 24 | uint32_t(h >> 40);
    return k;
  }
  String texts_;
  std::vector<std::size_t> starts_;  // where each text starts in texts_, and where the last ends
  std::vector<TSlot> slots_;
  std::vector<uint64_t> tails_;      // each text's last word (see TKey)
  std::vector<uint8_t> codes_;       // each row's code, width_ bytes little-endian
  std::size_t width_ = 1;
};

// How a column keeps its values.
enum class TMemColumnKind : uint8_t {
  Int,     // 64-bit integers (integer, small integer, word, large integer, Boolean)
  Float,   // doubles (float, currency, date and time)
  Text,    // UTF-8 strings, coded or in one arena
  Other    // anything else: kept by the data set as generic values
};

// Nulls are bits. Integers are kept in 32 bits until one needs more. Texts are coded while few
// of them differ (TMemTextCodes: each distinct text once, a code of a byte or two per row); once
// the distinct texts pass 16,384 (a larger table outgrows a core's cache, and every lookup
// would wait for memory) or a quarter of the rows (beyond the first 4096), or their bytes pass
// 16 a row (beyond the first 64 KiB), the column lays its texts out plainly for good. Plain texts
// lie in one arena, the texts of each block of 64 rows one after the other; a row keeps one
// length byte (255: the length is in a side list) and each block the arena offset where it
// starts, so a null or one-letter value costs little more than a byte. A text that changes
// length moves its block to the end of the arena; the arena is compacted when more than half
// of it is stale.
class TMemColumn {
 public:
  TMemColumn() = default;
  explicit TMemColumn(TMemColumnKind kind) : kind_(kind) {}

  TMemColumnKind Kind() const { return kind_; }
  std::size_t Count() const { return nulls_.size(); }
  bool IsNull(std::size_t row) const { return nulls_[row]; }

  int64_t Int(std::size_t row) const { return wide_ ? ints_[row] : ints32_[row]; }
  double Float(std::size_t row) const { return floats_[row]; }
  std::string_view Text(std::size_t row) const {
    if (coded_) return codes_.Distinct(codes_.Code(row));
    std::size_t off = TextOffset(row);
    cursorRow_ = row;
    cursorOffset_ = off;
    return std::string_view(arena_.data() + off, Length(row));
  }

  void Reserve(std::size_t rows) {
    nulls_.reserve(rows);
    switch (kind_) {
      case TMemColumnKind::Int:
        if (wide_) ints_.reserve(rows);
        else ints32_.reserve(rows);
        break;
      case TMemColumnKind::Float: floats_.reserve(rows); break;
      case TMemColumnKind::Text:
        if (coded_) {
          codes_.Reserve(rows);
        } else {
          lengths_.reserve(rows);
          blocks_.reserve((rows + 63) / 64);
        }
        break;
      case TMemColumnKind::Other: break;
    }
  }

  // Room for `bytes` bytes of plain texts.
  void ReserveText(std::size_t bytes) {
    if (!coded_) arena_.reserve(bytes);
  }
  std::size_t TextBytes() const { return coded_ ? codes_.TextBytes() : arena_.size(); }
  // Whether the texts are coded; then TextCodes() has each distinct text and each row's code
  // (code 0, the empty text, for null rows), so a reader may handle each distinct text once.
  bool TextsCoded() const { return coded_; }
  const TMemTextCodes& TextCodes() const { return codes_; }

  // A column made of values and null flags built elsewhere (a null row's value is ignored).
  static TMemColumn FromInts(TMemBits nulls, std::vector<int32_t> values) {
    TMemColumn c(TMemColumnKind::Int);
    c.nulls_ = std::move(nulls);
    c.ints32_ = std::move(values);
    return c;
  }
  static TMemColumn FromFloats(TMemBits nulls, std::vector<double> values) {
    TMemColumn c(TMemColumnKind::Float);
    c.nulls_ = std::move(nulls);
    c.floats_ = std::move(values);
    return c;
  }
  // A text column of `rows` nulls.
  static TMemColumn NullTexts(std::size_t rows) {
    TMemColumn c(TMemColumnKind::Text);
    c.nulls_.assign(rows, true);
    c.codes_.AssignEmpty(rows);
    return c;
  }

  // Appends a null value (also for Other columns, whose values live elsewhere).
  void AppendNull() {
    switch (kind_) {
      case TMemColumnKind::Int: PushInt(0); break;
      case TMemColumnKind::Float: floats_.push_back(0); break;
      case TMemColumnKind::Text:
        if (coded_) codes_.Push(0);
        else PushPlain({});
        break;
      case TMemColumnKind::Other: break;
    }
    nulls_.push_back(true);
  }
  void AppendInt(int64_t v) {
    PushInt(v);
    nulls_.push_back(false);
  }
  void AppendFloat(double v) {
    floats_.push_back(v);
    nulls_.push_back(false);
  }
  // Inlined: the CSV reader calls it for every text value it reads.
  [[gnu::always_inline]] void AppendText(std::string_view s) {
    PushText(s);
    nulls_.push_back(false);
  }
  // Appends a non-null slot of an Other column.
  void AppendOther() { nulls_.push_back(false); }

  // Inserts a null slot at `row` (records inserted in the middle of a data set).
  void InsertNull(std::size_t row) {
    switch (kind_) {
      case TMemColumnKind::Int:
        if (wide_) ints_.insert(ints_.begin() + std::ptrdiff_t(row), 0);
        else ints32_.insert(ints32_.begin() + std::ptrdiff_t(row), 0);
        break;
      case TMemColumnKind::Float: floats_.insert(floats_.begin() + std::ptrdiff_t(row), 0); break;
      case TMemColumnKind::Text:
        if (coded_) codes_.Insert(row, 0);
        else RebuildTexts(row, true);
        break;
      case TMemColumnKind::Other: break;
    }
    nulls_.insert(row, true);
  }
  void Erase(std::size_t row) {
    switch (kind_) {
      case TMemColumnKind::Int:
        if (wide_) ints_.erase(ints_.begin() + std::ptrdiff_t(row));
        else ints32_.erase(ints32_.begin() + std::ptrdiff_t(row));
        break;
      case TMemColumnKind::Float: floats_.erase(floats_.begin() + std::ptrdiff_t(row)); break;
      case TMemColumnKind::Text:
        if (coded_) codes_.Erase(row);
        else RebuildTexts(row, false);
        break;
      case TMemColumnKind::Other: break;
    }
    nulls_.erase(row);
  }
  // Removes the rows whose bit in `gone` (one bit per row) is set, in one pass over the column
  // (a data set's deleted records, removed together).
  void EraseRows(const TMemBits& gone) {
    switch (kind_) {
      case TMemColumnKind::Int:
        if (wide_) KeepRows(ints_, gone);
        else KeepRows(ints32_, gone);
        break;
      case TMemColumnKind::Float: KeepRows(floats_, gone); break;
      case TMemColumnKind::Text:
        if (coded_) codes_.EraseRows(gone);
        else RebuildTexts(SIZE_MAX, false, &gone);
        break;
      case TMemColumnKind::Other: break;
    }
    nulls_.EraseRows(gone);
  }

  void SetNull(std::size_t row) { nulls_.set(row, true); }
  void SetInt(std::size_t row, int64_t v) {
    nulls_.set(row, false);
    if (!wide_ && (v < INT32_MIN || v > INT32_MAX)) Widen();
    if (wide_) ints_[row] = v;
    else ints32_[row] = int32_t(v);
  }
  void SetFloat(std::size_t row, double v) {
    nulls_.set(row, false);
    floats_[row] = v;
  }
  void SetText(std::size_t row, std::string_view s) {
    nulls_.set(row, false);
    if (coded_) {
      uint32_t code = InternCode(s);
      if (coded_) {
        codes_.Set(row, code);
        return;
      }
    }
    if (s.size() == Length(row)) {
      // Same length: in place.
      std::string_view old = Text(row);
      if (!s.empty()) std::memmove(arena_.data() + (old.data() - arena_.data()), s.data(), s.size());
      return;
    }
    std::size_t block = row >> 6, last = blocks_.size() - 1;
    std::string_view old = Text(row);
    std::size_t at = std::size_t(old.data() - arena_.data());
    if (row + 1 == lengths_.size() && at + old.size() == arena_.size()) {
      // The last row, whose text ends the arena (a record just appended): in place.
      String copy(s);
      arena_.resize(at);
      arena_ += copy;
      SetLength(row, copy.size());
      return;
    }
    MoveBlock(block, row, &s);
    // The last block must stay at the end of the arena, where appends go.
    if (block != last) MoveBlock(last, SIZE_MAX, nullptr);
    if (stale_ > arena_.size() / 2 + 4096) RebuildTexts(SIZE_MAX, false);
  }
  void SetOther(std::size_t row) { nulls_.set(row, false); }

  void Clear() {
    nulls_.clear();
    ints32_.clear();
    ints_.clear();
    wide_ = false;
    floats_.clear();
    lengths_.clear();
    longs_.clear();
    blocks_.clear();
    arena_.clear();
    stale_ = 0;
    ForgetCursor();
    coded_ = true;
    codes_.Clear();
  }

 private:
  // Where a row's text starts in the arena. Rows are mostly read in order, so the row after the
  // last one read starts where that one ends; otherwise the length bytes before the row in its
  // block are summed eight at a time, and only a block with a long text (255: its length in
  // the side list) walks them one by one.
  std::size_t TextOffset(std::size_t row) const {
    std::size_t block = row >> 6, first = block << 6, off = blocks_[block];
    if (row == first) return off;
    if (row == cursorRow_ + 1) return cursorOffset_ + Length(cursorRow_);
    if (row == cursorRow_) return cursorOffset_;
    const uint8_t* l = lengths_.data() + first;
    std::size_t count = row - first, sum = 0, k = 0;
    uint64_t longs = 0;
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull,
                       kPairs = 0x00FF00FF00FF00FFull;
    for (; k + 8 <= count; k += 8) {
      uint64_t w;
      std::memcpy(&w, l + k, 8);
      longs |= (~w - kOnes) & w & kHigh;  // a high bit where a byte is 255
      uint64_t pairs = (w & kPairs) + ((w >> 8) & kPairs);
      sum += std::size_t((pairs * 0x0001000100010001ull) >> 48);
    }
    for (; k < count; ++k) {
      sum += l[k];
      longs |= l[k] == 255;
    }
    if (longs != 0) {
      sum = 0;
      for (std::size_t r = first; r < row; ++r) sum += Length(r);
    }
    return off + sum;
  }
  // Forgets the last text read: texts moved or changed length.
  void ForgetCursor() { cursorRow_ = kNoCursor; }
  std::size_t Length(std::size_t row) const {
    uint8_t l = lengths_[row];
    if (l != 255) return l;
    auto it = std::lower_bound(longs_.begin(), longs_.end(), std::pair<std::size_t, std::size_t>(row, 0));
    return it->second;
  }
  void PushInt(int64_t v) {
    if (!wide_ && (v < INT32_MIN || v > INT32_MAX)) Widen();
    if (wide_) ints_.push_back(v);
    else ints32_.push_back(int32_t(v));
  }
  void Widen() {
    ints_.assign(ints32_.begin(), ints32_.end());
    std::vector<int32_t>().swap(ints32_);
    wide_ = true;
  }
  // Appends the next row's text, coded or plainly.
  void PushText(std::string_view s) {
    if (coded_) {
      uint32_t code = InternCode(s);
      if (coded_) {
        codes_.Push(code);
        return;
      }
    }
    PushPlain(s);
  }
  // The code of `s` while the texts stay coded; a new text that makes them too many or too long
  // lays every text out plainly instead (the answer is then meaningless).
  uint32_t InternCode(std::string_view s) {
    const std::size_t before = codes_.DistinctCount();
    uint32_t code = codes_.Intern(s);
    const std::size_t distinct = codes_.DistinctCount(), rows = nulls_.size() + 1;
    if (distinct == before) return code;
    if (distinct > kMostCodedTexts || distinct * 4 > rows + 4096 || codes_.TextBytes() > rows * 16 + 65536) Uncode();
    return code;
  }
  void Uncode() {
    TMemTextCodes codes = std::move(codes_);
    codes_.Clear();
    coded_ = false;
    std::size_t n = codes.Count();
    lengths_.reserve(std::max(n, nulls_.capacity()));
    blocks_.reserve((lengths_.capacity() + 63) / 64);
    for (std::size_t r = 0; r < n; ++r) PushPlain(codes.Distinct(codes.Code(r)));
    ForgetCursor();
  }
  // Appends the length and the bytes of the next row (its block starts where the arena ends).
  void PushPlain(std::string_view s) {
    std::size_t row = lengths_.size();
    if ((row & 63) == 0) blocks_.push_back(arena_.size());
    PushLength(row, s.size());
    arena_.append(s.data(), s.size());
  }
  void PushLength(std::size_t row, std::size_t length) {
    if (length >= 255) {
      lengths_.push_back(255);
      longs_.emplace_back(row, length);
    } else {
      lengths_.push_back(uint8_t(length));
    }
  }
  void SetLength(std::size_t row, std::size_t length) {
    ForgetCursor();
    auto it = std::lower_bound(longs_.begin(), longs_.end(), std::pair<std::size_t, std::size_t>(row, 0));
    bool had = lengths_[row] == 255;
    if (length >= 255) {
      lengths_[row] = 255;
      if (had) it->second = length;
      else longs_.insert(it, {row, length});
    } else {
      lengths_[row] = uint8_t(length);
      if (had) longs_.erase(it);
    }
  }
  // Copies a block's texts to the end of the arena, row `row` taking `*text` instead.
  void MoveBlock(std::size_t block, std::size_t row, const std::string_view* text) {
    std::size_t first = block << 6, end = std::min(lengths_.size(), first + 64);
    String copy;
    std::size_t old_bytes = 0;
    for (std::size_t k = first; k < end; ++k) {
      std::string_view t = Text(k);
      old_bytes += t.size();
      copy.append(k == row ? *text : t);
    }
    if (row >= first && row < end) SetLength(row, text->size());
    blocks_[block] = arena_.size();
    arena_ += copy;
    stale_ += old_bytes;
    ForgetCursor();
  }
  template <class T>
  static void KeepRows(std::vector<T>& values, const TMemBits& gone) {
    std::size_t kept = 0;
    for (std::size_t r = 0; r < values.size(); ++r)
      if (!gone[r]) values[kept++] = values[r];
    values.resize(kept);
  }
  // Lays the texts out again in row order, with a null row inserted at `row` (`insert`) or
  // row `row` removed; SIZE_MAX: neither (compaction). The rows set in `gone` are left out.
  void RebuildTexts(std::size_t row, bool insert, const TMemBits* gone = nullptr) {
    TMemColumn fresh(TMemColumnKind::Text);
    fresh.coded_ = false;
    std::size_t n = lengths_.size();
    fresh.Reserve(n + 1);
    fresh.ReserveText(arena_.size() - stale_);
    for (std::size_t k = 0; k <= n; ++k) {
      if (k == row && insert) fresh.PushPlain({});
      if (k == n) break;
      if ((k == row && !insert) || (gone != nullptr && (*gone)[k])) continue;
      fresh.PushPlain(Text(k));
    }
    lengths_ = std::move(fresh.lengths_);
    longs_ = std::move(fresh.longs_);
    blocks_ = std::move(fresh.blocks_);
    arena_ = std::move(fresh.arena_);
    stale_ = 0;
    ForgetCursor();
  }

  TMemColumnKind kind_ = TMemColumnKind::Text;
  TMemBits nulls_;
  std::vector<int32_t> ints32_;
  std::vector<int64_t> ints_;
  bool wide_ = false;
  std::vector<double> floats_;
  std::vector<uint8_t> lengths_;
  std::vector<std::pair<std::size_t, std::size_t>> longs_;  // (row, length) of texts of 255 bytes or more
  std::vector<std::size_t> blocks_;
  String arena_;
  std::size_t stale_ = 0;  // arena bytes no row uses any more
  bool coded_ = true;      // texts coded (codes_) rather than plain (lengths_ ... arena_)
  TMemTextCodes codes_;
  // The last text read and where it starts (see TextOffset).
  static constexpr std::size_t kNoCursor = std::size_t(-2);
  static constexpr std::size_t kMostCodedTexts = 16384;
  mutable std::size_t cursorRow_ = kNoCursor, cursorOffset_ = 0;
};

// A column as a reader took it (TDataSet::HoldStoredColumn): while the reader holds it, the
// data set changes a copy of its own instead, so the values the reader holds stay as they were
// (and stay after the data set closes or goes).
struct TMemColumnHold {
  std::shared_ptr<const TMemColumn> Column;
};

}  // namespace korvan
