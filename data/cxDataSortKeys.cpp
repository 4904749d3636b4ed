#include "data/cxDataSortKeys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>

namespace korvan {

namespace {

enum class Kind { None, Int32, Int16, Word, Bool, Int64, Float, Text };

Kind KindOf(TcxValueTypeClass t) {
  if (t == TcxIntegerValueType::Class()) return Kind::Int32;
  if (t == TcxSmallintValueType::Class()) return Kind::Int16;
  if (t == TcxWordValueType::Class()) return Kind::Word;
  if (t == TcxBooleanValueType::Class()) return Kind::Bool;
  if (t == TcxLargeIntValueType::Class() || t == TcxCurrencyValueType::Class()) return Kind::Int64;
  if (t == TcxFloatValueType::Class() || t == TcxDateTimeValueType::Class()) return Kind::Float;
  if (t == TcxStringValueType::Class() || t == TcxWideStringValueType::Class()) return Kind::Text;
  return Kind::None;
}

// Keys of these kinds fit in 32 bits (ranks of texts, 16-bit values, Booleans).
bool IsNarrow(Kind k) { return k == Kind::Text || k == Kind::Int16 || k == Kind::Word || k == Kind::Bool; }

bool Keyable(const TcxValueDef* def) {
  Kind kind = KindOf(def->ValueType());
  return kind != Kind::None && (kind != Kind::Text || def->IsPooled());
}

// Record buffers are packed: values are copied out, never read through a cast pointer.
template <class T>
T Load(const Byte* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// An array whose elements stay unset until written: the passes that fill it write every one,
// so growing it costs no pass of zeroes first. Large arrays take large pages (cxAllocateLarge).
template <class T>
class TRawArray {
 public:
  TRawArray() = default;
  TRawArray(const TRawArray&) = delete;
  TRawArray& operator=(const TRawArray&) = delete;
  ~TRawArray() { Release(); }
  void Resize(std::size_t n) {
    if (n > capacity_) {
      Release();
      data_ = static_cast<T*>(cxAllocateLarge(n * sizeof(T)));
      capacity_ = n;
    }
    size_ = n;
  }
  std::size_t Size() const { return size_; }
  // The bytes it holds, whatever its size.
  std::size_t Bytes() const { return capacity_ * sizeof(T); }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  // Takes `n` elements written elsewhere.
  void Adopt(std::vector<T, TcxLargeAllocator<T>>&& data, std::size_t n) {
    Release();
    adopted_ = std::move(data);
    data_ = adopted_.data();
    size_ = capacity_ = n;
  }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  void Swap(TRawArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(adopted_, other.adopted_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  void Release() noexcept {
    if (adopted_.empty()) cxFreeLarge(data_, capacity_ * sizeof(T));
    std::vector<T, TcxLargeAllocator<T>>().swap(adopted_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }
  T* data_ = nullptr;
  std::vector<T, TcxLargeAllocator<T>> adopted_;  // elements taken with Adopt
  std::size_t size_ = 0, capacity_ = 0;
};

// The counting sort's composite key of each record: 16 bits when every key fits in them.
struct CountedKeys {
  bool Short = false;
  TRawArray<uint16_t> Keys16;
  TRawArray<uint32_t> Keys32;
  std::size_t Size() const { return Short ? Keys16.Size() : Keys32.Size(); }
  void Resize(std::size_t n, bool shortKeys) {
    Short = shortKeys;
    Keys16.Resize(Short ? n : 0);
    Keys32.Resize(Short ? 0 : n);
  }
  void Swap(CountedKeys& other) noexcept {
    std::swap(Short, other.Short);
    Keys16.Swap(other.Keys16);
    Keys32.Swap(other.Keys32);
  }
};

// Each counted record i to the next place of its key: place(i, p), counts[key] moving on.
template <class Place>
void PlaceCounted(const CountedKeys& ck, uint32_t* counts, Place place) {
  auto run = [&](const auto* keys) {
    for (std::size_t i = 0, m = ck.Size(); i < m; ++i) place(i, counts[keys[i]]++);
  };
  if (ck.Short)
    run(ck.Keys16.Data());
  else
    run(ck.Keys32.Data());
}

// A record and its key. Left unset when the arrays grow (every item is written before it is
// read), and the arrays of a large sort take large pages (cxAllocateLarge).
struct Item {
  uint64_t Key;
  uint32_t Record;
};
using TItems = std::vector<Item, TcxLargeAllocator<Item>>;

// A stable sort of items by key: least significant byte first, skipping bytes that every key
// shares.
void RadixSort(TItems& a, TItems& t) {
  std::size_t n = a.size();
  if (n < 2) return;
  if (n < 256) {
    std::stable_sort(a.begin(), a.end(), [](const Item& x, const Item& y) { return x.Key < y.Key; });
    return;
  }
  t.resize(n);
  std::vector<std::size_t> counts(8 * 256, 0);
  for (const Item& it : a) {
    uint64_t k = it.Key;
    for (int b = 0; b < 8; ++b) ++counts[std::size_t(b) * 256 + ((k >> (8 * b)) & 255)];
  }
  for (int b = 0; b < 8; ++b) {
    std::size_t* c = &counts[std::size_t(b) * 256];
    int shift = 8 * b;
    if (c[(a[0].Key >> shift) & 255] == n) continue;
    std::size_t sum = 0;
    for (int v = 0; v < 256; ++v) {
      std::size_t x = c[v];
      c[v] = sum;
      sum += x;
    }
    for (const Item& it : a) t[c[(it.Key >> shift) & 255]++] = it;
    a.swap(t);
  }
}

// Ranges of at most this many pairs are sorted by insertion.
constexpr std::size_t kInsertionPairs = 24;

[[gnu::always_inline]] inline bool PairBefore(uint64_t ka, int ra, uint64_t kb, int rb) {
  return ka < kb || (ka == kb && ra < rb);
}

void InsertionSortPairs(uint64_t* keys, int* records, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i) {
    uint64_t k = keys[i];
    int r = records[i];
    std::size_t j = i;
    for (; j > 0 && PairBefore(k, r, keys[j - 1], records[j - 1]); --j) {
      keys[j] = keys[j - 1];
      records[j] = records[j - 1];
    }
    keys[j] = k;
    records[j] = r;
  }
}

// Byte `level` of a pair: 0 to 7 the key's from the most significant, 8 to 11 the record's.
[[gnu::always_inline]] inline unsigned PairByte(uint64_t key, int record, int level) {
  return level < 8 ? unsigned(key >> (56 - 8 * level)) & 255u
                   : (uint32_t(record) >> (24 - 8 * (level - 8))) & 255u;
}

// Sorts keys[0, n) and records[0, n) together by key, ties by record (distinct records: the
// order a stable sort of the records in index order gives), in place: most significant byte
// first from byte `level` on, a byte that every pair of a range shares skipped, each range's
// pairs moved into their byte's bucket by swaps (no second array), small ranges by insertion.
void SortPairs(uint64_t* keys, int* records, std::size_t n, int level) {
  for (; level < 12; ++level) {
    if (n <= kInsertionPairs) break;
    uint32_t counts[256] = {};
    if (level < 8) {
      int shift = 56 - 8 * level;
      for (std::size_t i = 0; i < n; ++i) ++counts[(keys[i] >> shift) & 255u];
    } else {
      int shift = 24 - 8 * (level - 8);
      for (std::size_t i = 0; i < n; ++i) ++counts[(uint32_t(records[i]) >> shift) & 255u];
    }
    if (counts[PairByte(keys[0], records[0], level)] == n) continue;
    uint32_t next[256], end[256];
    uint32_t sum = 0;
    for (int b = 0; b < 256; ++b) {
      next[b] = sum;
      sum += counts[b];
      end[b] = sum;
    }
    for (unsigned b = 0; b < 256; ++b) {
      while (next[b] < end[b]) {
        uint64_t k = keys[next[b]];
        int r = records[next[b]];
        // Each pair taken out goes to its bucket's next place, taking out the pair there,
        // until one belongs where the first was taken.
        for (unsigned d = PairByte(k, r, level); d != b; d = PairByte(k, r, level)) {
          uint32_t to = next[d]++;
          std::swap(k, keys[to]);
          std::swap(r, records[to]);
        }
        keys[next[b]] = k;
        records[next[b]] = r;
        ++next[b];
      }
    }
    for (unsigned b = 0, from = 0; b < 256; from = end[b++])
      if (end[b] - from > 1) SortPairs(keys + from, records + from, end[b] - from, level + 1);
    return;
  }
  InsertionSortPairs(keys, records, n);
}

// The scattered sort puts every record into the bucket of the 16 bits after those every key
// shares (its sizes: TcxDataSortKeys::ScatterLimits).
constexpr int kScatterBits = 16;
// Sorts n pairs given in record order by key, ties by record: a stable least-significant-byte
// radix sort (bytes every key shares skipped) through scratch of n pairs, a few by insertion.
void SortBucket(uint64_t* keys, int* records, std::size_t n, uint64_t* keys2, int* records2) {
  if (n <= kInsertionPairs) {
    InsertionSortPairs(keys, records, n);
    return;
  }
  uint64_t any = 0, all = ~uint64_t(0);
  for (std::size_t i = 0; i < n; ++i) {
    any |= keys[i];
    all &= keys[i];
  }
  uint64_t differ = any ^ all;
  uint64_t* k = keys;
  int* r = records;
  for (int shift = 0; shift < 64 && (differ >> shift) != 0; shift += 8) {
    if (((differ >> shift) & 255) == 0) continue;
    uint32_t counts[256] = {};
    for (std::size_t i = 0; i < n; ++i) ++counts[(k[i] >> shift) & 255];
    uint32_t sum = 0;
    for (int b = 0; b < 256; ++b) {
      uint32_t c = counts[b];
      counts[b] = sum;
      sum += c;
    }
    for (std::size_t i = 0; i < n; ++i) {
      uint32_t to = counts[(k[i] >> shift) & 255]++;
      keys2[to] = k[i];
      records2[to] = r[i];
    }
    std::swap(k, keys2);
    std::swap(r, records2);
  }
  if (k != keys) {
    std::copy(k, k + n, keys);
    std::copy(r, r + n, records);
  }
}

// Bins of at most this many pairs after a chunk's counting pass are sorted by insertion.
constexpr std::size_t kBinInsertionPairs = 32;

// Sorts n pairs by key, ties by record, where the pairs of equal keys come in record order: one
// stable counting pass by the leading bits the keys do not share (a bin or two a pair, at most
// 65,536 bins) into k2 and r2, then each bin by insertion, or by SortBucket with k and r as its
// scratch when it holds many (keys crowded below those bits). The records end in r; answers
// where the sorted keys are (k or k2). `bins` holds the least of n and 65,536 counts.
const uint64_t* SortChunk(uint64_t* k, int* r, std::size_t n, uint64_t* k2, int* r2, uint32_t* bins) {
  if (n <= kInsertionPairs) {
    InsertionSortPairs(k, r, n);
    return k;
  }
  uint64_t any = 0, all = ~uint64_t(0);
  for (std::size_t i = 0; i < n; ++i) {
    any |= k[i];
    all &= k[i];
  }
  uint64_t differ = any ^ all;
  if (differ == 0) return k;
  int top = 63 - std::countl_zero(differ);
  int bits = std::min({kScatterBits, int(std::bit_width(n)) - 1, top + 1});
  int shift = top + 1 - bits;
  std::size_t count = std::size_t(1) << bits;
  uint64_t mask = count - 1;
  std::fill(bins, bins + count, 0);
  for (std::size_t i = 0; i < n; ++i) ++bins[(k[i] >> shift) & mask];
  uint32_t sum = 0;
  for (std::size_t b = 0; b < count; ++b) {
    uint32_t c = bins[b];
    bins[b] = sum;
    sum += c;
  }
  for (std::size_t i = 0; i < n; ++i) {
    uint32_t to = bins[(k[i] >> shift) & mask]++;
    k2[to] = k[i];
    r2[to] = r[i];
  }
  // bins[b] is where bin b ends now.
  for (std::size_t b = 0, from = 0; b < count; from = bins[b++]) {
    std::size_t m = bins[b] - from;
    if (m > kBinInsertionPairs)
      SortBucket(k2 + from, r2 + from, m, k + from, r + from);
    else if (m > 1)
      InsertionSortPairs(k2 + from, r2 + from, m);
  }
  std::copy(r2, r2 + n, r);
  return k2;
}

// The scattered sort's scratch, in one block kept for the next sort (a sort of many records
// takes one large page for all of it, not fresh pages of the heap one by one): the counts of the
// buckets, the counts of a chunk's bins, a chunk's keys, and the keys and records its sort moves
// them through. A bucket larger than the block's chunk takes room of its own (Large).
struct ScatterScratch {
  static constexpr std::size_t kBuckets = std::size_t(1) << kScatterBits;
  TRawArray<uint64_t> Block, Large;
  uint32_t* Counts = nullptr;  // kBuckets, when the records make more than one chunk
  uint32_t* Bins = nullptr;
  uint64_t* Keys = nullptr;
  uint64_t* Keys2 = nullptr;
  int* Records2 = nullptr;
  std::size_t Pairs = 0;  // the most a chunk sorted in the block holds
  // Room for sorting m records in chunks of at most `pairs` in the block.
  void Take(std::size_t m, std::size_t pairs) {
    pairs = std::min(m, pairs);
    std::size_t counts = m > pairs ? kBuckets : 0, bins = m > pairs ? kBuckets : std::min(kBuckets, pairs);
    std::size_t countWords = (counts + bins + 1) / 2;
    Block.Resize(countWords + 2 * pairs + (pairs + 1) / 2);
    Counts = reinterpret_cast<uint32_t*>(Block.Data());
    Bins = Counts + counts;
    Keys = Block.Data() + countWords;
    Keys2 = Keys + pairs;
    Records2 = reinterpret_cast<int*>(Keys2 + pairs);
    Pairs = pairs;
  }
  // Where a chunk of n pairs is sorted: in the block, or for a bucket larger than its chunk,
  // in room of its own; past `largePairs` pairs the keys alone (Keys2 nullptr: sorted in place).
  struct Room {
    uint64_t* Keys;
    uint64_t* Keys2;
    int* Records2;
  };
  Room For(std::size_t n, std::size_t largePairs) {
    if (n <= Pairs) return {Keys, Keys2, Records2};
    if (n > largePairs) {
      if (Large.Size() < n) Large.Resize(n);
      return {Large.Data(), nullptr, nullptr};
    }
    std::size_t words = 2 * n + (n + 1) / 2;
    if (Large.Size() < words) Large.Resize(words);
    return {Large.Data(), Large.Data() + n, reinterpret_cast<int*>(Large.Data() + 2 * n)};
  }
};

// Sorts the records 0 .. m-1 by their keys (record r's is wide[r] ^ flip), ties by record, into
// `records`, with no second array of a key per record. Each key is read three times in record
// order (the bits every key shares, the counts of the 16 bits after them, the scatter of the
// records alone into those buckets) and once more as its chunk is sorted: neighbouring buckets
// make chunks of up to `limits.ChunkPairs` records (a larger bucket one alone), whose keys are
// gathered and sorted with their records in the cache (SortChunk). Floats crowd into few
// buckets by their exponents and the others hold a few records each: sorted one by one, the
// large ones did not fit the cache and the small ones cost their counts more than their keys.
// Then sorted(at, n, keyAt) sees each chunk in order: its n records from place `at`, keyAt(i)
// the key of the i-th.
template <class Sorted>
void ScatterSort(const uint64_t* wide, uint64_t flip, std::size_t m, int* records, ScatterScratch& scratch,
                 const TcxDataSortKeys::ScatterLimits& limits, Sorted sorted) {
  auto keyOf = [wide, flip](std::size_t r) { return wide[r] ^ flip; };
  uint64_t any = 0, all = ~uint64_t(0);
  for (std::size_t i = 0; i < m; ++i) {
    uint64_t k = keyOf(i);
    any |= k;
    all &= k;
  }
  uint64_t differ = any ^ all;
  if (differ == 0) {
    // Every key equal: the records in order.
    for (std::size_t i = 0; i < m; ++i) records[i] = int(i);
    if (m > 0) sorted(0, m, [all](std::size_t) { return all; });
    return;
  }
  auto sortChunk = [&](std::size_t at, std::size_t n) {
    ScatterScratch::Room room = scratch.For(n, limits.LargePairs);
    uint64_t* k = room.Keys;
    int* r = records + at;
    // The records of a chunk lie in record order, far apart: each key is asked for some
    // records ahead of its read, so that the reads wait on memory together.
    constexpr std::size_t kAhead = 32;
    std::size_t i = 0;
    for (; i + kAhead < n; ++i) {
      __builtin_prefetch(&wide[r[i + kAhead]]);
      k[i] = keyOf(std::size_t(r[i]));
    }
    for (; i < n; ++i) k[i] = keyOf(std::size_t(r[i]));
    const uint64_t* done = k;
    if (room.Keys2 != nullptr)
      done = SortChunk(k, r, n, room.Keys2, room.Records2, scratch.Bins);
    else
      SortPairs(k, r, n, 0);
    sorted(at, n, [done](std::size_t j) { return done[j]; });
  };
  if (m <= scratch.Pairs) {
    // Few enough records for one chunk.
    for (std::size_t i = 0; i < m; ++i) records[i] = int(i);
    sortChunk(0, m);
    return;
  }
  int top = 63 - std::countl_zero(differ);
  int shift = std::max(0, top + 1 - kScatterBits);
  constexpr std::size_t kBuckets = ScatterScratch::kBuckets;
  uint32_t* const c = scratch.Counts;
  std::fill(c, c + kBuckets, 0);
  for (std::size_t i = 0; i < m; ++i) ++c[(keyOf(i) >> shift) & (kBuckets - 1)];
  uint32_t sum = 0, largest = 0;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    uint32_t n = c[b];
    c[b] = sum;
    sum += n;
    largest = std::max(largest, n);
  }
  // The room of the largest bucket, once (a chunk larger than the block's is one bucket).
  scratch.For(largest, limits.LargePairs);
  // c[b] is where bucket b starts; the scatter moves it to where b + 1 starts.
  for (std::size_t i = 0; i < m; ++i) records[c[(keyOf(i) >> shift) & (kBuckets - 1)]++] = int(i);
  // The chunk [at, from) takes the next bucket [from, c[b]) while it stays within its size.
  std::size_t at = 0, from = 0;
  for (std::size_t b = 0; b < kBuckets; from = c[b++]) {
    if (c[b] - at > limits.ChunkPairs && from > at) {
      sortChunk(at, from - at);
      at = from;
    }
  }
  if (from > at) sortChunk(at, from - at);
}
// The counting sort takes all fields at once when their keys fit in this many bits and the
// counts are not many more than the records.
constexpr int kCountingBitsAlways = 16;
constexpr int kCountingBitsMost = 24;

}  // namespace

struct TcxDataSortKeys::Column {
  TcxValueDef* Def = nullptr;
  uint64_t ChangeStamp = 0;
  bool Valid = false;
  bool Ok = false;
  bool Sorted = false;  // a field of the last Prepare
  int Width = 1;
  // The keys, 32 bits wide for the kinds whose keys fit.
  bool Narrow = false;
  TRawArray<uint32_t> NarrowKeys;
  // Ranks of fewer than 65,536 distinct texts take 16 bits (NarrowKeys stay empty).
  bool Short = false;
  TRawArray<uint16_t> ShortKeys;
  TRawArray<uint64_t> WideKeys;
  // The records the keys are for.
  std::size_t Records = 0;
  // Keys of such a text column are not made at first: the first sort reads the ranks from the
  // records (a counting sort); a sort after it, or a comparison, makes them.
  bool Deferred = false;
  bool ReadOnce = false;
  // The keys of any other column (but 64-bit integers, whose keys tell whether it can be keyed)
  // are made only when a sort or a comparison reads them: the kept order given again reads
  // none. Width is 0 until they are made.
  bool Pending = false;
  // When it was last a sort field (a column that no longer is keeps its keys for a while).
  uint64_t LastUse = 0;
  uint64_t Key(std::size_t r) const { return Short ? ShortKeys[r] : Narrow ? NarrowKeys[r] : WideKeys[r]; }
  std::size_t Bytes() const { return ShortKeys.Bytes() + NarrowKeys.Bytes() + WideKeys.Bytes(); }
};

struct TcxDataSortKeys::TestColumn {
  TcxValueDef* Def = nullptr;
  uint64_t ChangeStamp = 0;  // of the values the keys were made from
  bool Valid = false;
  bool Tested = false;  // used by the current or the last pass of tests
  // Keys being made by a pass of tests, and how many it wrote.
  bool Making = false;
  std::size_t Made = 0;
  uint64_t TestedStamp = 0;  // the values a pass of tests last read from the records
  // Made by a load and no pass of tests used them yet: passes that do not test the column keep
  // them while they are valid.
  bool Loaded = false;
  TRawArray<uint32_t> Keys;
  bool Current(const TcxDataStorage* storage) const {
    return Valid && ChangeStamp == storage->ChangeStamp() && Keys.Size() == std::size_t(storage->RecordsCount());
  }
};

struct TcxDataSortKeys::Order {
  uint64_t Serial = 0;
  uint64_t ChangeStamp = 0;
  std::vector<TcxValueDef*> Defs;
  std::vector<bool> Descending;
  int RequestedRunLevels = 0;
  int RunLevels = 0;
  std::vector<uint32_t> RunBegin;
  std::vector<uint64_t> RunKey;
  std::vector<int> LevelShift;
  // The sorted records; after a counting sort instead each record's counted key, where the
  // records of each key start and the run of each key.
  TcxRecordIndexList Sorted;
  bool Counted = false;
  CountedKeys Composite;
  std::vector<uint32_t> Starts, RunOfKey;
};

struct TcxDataSortKeys::Buffers {
  // The scattered sort of one field (the record list takes the records themselves).
  ScatterScratch Scatter;
  // The radix sort's (key, record) pairs and its scratch.
  TItems Items, Scratch;
  // The counting sort's composite keys, counts (and where each key starts), output and the
  // run of each key.
  CountedKeys Composite;
  std::vector<uint32_t> Counts, Starts, RunOfKey;
  TRawArray<int> Sorted;
};

bool cxSortRecordIndexes(TcxRecordIndexList& records, int recordCount) {
  std::size_t i = 1;
  while (i < records.size() && records[i - 1] < records[i]) ++i;
  if (i >= records.size()) return records.empty() || (records.front() >= 0 && records.back() < recordCount);
  if (records.size() == std::size_t(recordCount)) {
    // As many distinct records as there are: each once, in the order 0 .. n - 1.
    for (int r : records)
      if (r < 0 || r >= recordCount) return false;
    std::iota(records.begin(), records.end(), 0);
    return true;
  }
  std::vector<uint8_t> present(std::size_t(std::max(recordCount, 0)), 0);
  for (int r : records) {
    if (r < 0 || r >= recordCount || present[std::size_t(r)] != 0) return false;
    present[std::size_t(r)] = 1;
  }
  if (records.size() == present.size()) {
    for (std::size_t r = 0; r < records.size(); ++r) records[r] = int(r);
    return true;
  }
  i = 0;
  for (std::size_t r = 0; r < present.size(); ++r)
    if (present[r]) records[i++] = int(r);
  return true;
}

TcxDataSortKeys::TcxDataSortKeys() : buffers_(MakeOwned<Buffers>()) {}
TcxDataSortKeys::~TcxDataSortKeys() = default;

bool TcxDataSortKeys::CanKey(TcxValueTypeClass type) { return KindOf(type) != Kind::None; }

namespace {

// The entry of a column in a list of them, added when it has none.
template <class C>
C* EntryOf(std::vector<TOwnedPtr<C>>& list, TcxValueDef* def) {
  for (auto& c : list)
    if (c->Def == def) return c.get();
  list.push_back(MakeOwned<C>());
  list.back()->Def = def;
  return list.back().get();
}

}  // namespace

TcxDataSortKeys::Column* TcxDataSortKeys::ColumnOf(TcxValueDef* def) { return EntryOf(columns_, def); }

void TcxDataSortKeys::UseStorage(TcxDataStorage* storage) {
  if (storage == storage_) return;
  columns_.clear();
  tests_.clear();
  fields_.clear();
  last_.reset();
  storage_ = storage;
}

namespace {

// How one column's keys are read from a record buffer.
struct KeyReader {
  Kind K;
  int Offset;  // of the null flag; the value follows it
  uint32_t* Narrow;
  uint64_t* Wide;
  uint16_t* Short;
  uint64_t Top = 0;  // the keys or-ed together
  bool Smallest = false;  // a 64-bit integer column holds INT64_MIN
};

// The key of a record of a column of kind K.
template <Kind K>
[[gnu::always_inline]] inline uint64_t ReadKeyOf(KeyReader& k, const Byte* b) {
  if (K == Kind::None || b == nullptr || b[k.Offset] == 0) return cxNullSortKey;
  const Byte* p = b + k.Offset + 1;
  if constexpr (K == Kind::Int32) return uint64_t(int64_t(Load<int32_t>(p)) + (int64_t(1) << 31) + 1);
  if constexpr (K == Kind::Int16) return uint64_t(int64_t(Load<int16_t>(p)) + 32769);
  if constexpr (K == Kind::Word) return uint64_t(Load<uint16_t>(p)) + 1;
  if constexpr (K == Kind::Bool) return uint64_t(Load<uint8_t>(p) != 0) + 1;
  if constexpr (K == Kind::Int64) {
    int64_t v = Load<int64_t>(p);
    k.Smallest |= v == INT64_MIN;
    return uint64_t(v) ^ (uint64_t(1) << 63);
  }
  if constexpr (K == Kind::Float) return cxFloatSortKey(Load<double>(p));
  if constexpr (K == Kind::Text) return uint64_t(Load<const TcxPooledText*>(p)->Rank);
  return cxNullSortKey;
}

uint64_t ReadKey(KeyReader& k, const Byte* b) {
  switch (k.K) {
    case Kind::Int32: return ReadKeyOf<Kind::Int32>(k, b);
    case Kind::Int16: return ReadKeyOf<Kind::Int16>(k, b);
    case Kind::Word: return ReadKeyOf<Kind::Word>(k, b);
    case Kind::Bool: return ReadKeyOf<Kind::Bool>(k, b);
    case Kind::Int64: return ReadKeyOf<Kind::Int64>(k, b);
    case Kind::Float: return ReadKeyOf<Kind::Float>(k, b);
    case Kind::Text: return ReadKeyOf<Kind::Text>(k, b);
    case Kind::None: break;
  }
  return cxNullSortKey;
}

// The keys of one column of kind K, every record, into `out`.
template <Kind K, class T>
void FillKeysOf(KeyReader& k, Byte* const* buffers, std::size_t n, T* out) {
  uint64_t top = 0;
  for (std::size_t r = 0; r < n; ++r) {
    uint64_t key = ReadKeyOf<K>(k, buffers[r]);
    top |= key;
    out[r] = T(key);
  }
  k.Top |= top;
}

// One column's keys in a pass of its own, the kind's reader inlined.
void FillKeys(KeyReader& k, Byte* const* buffers, std::size_t n) {
  switch (k.K) {
    case Kind::Int32: return FillKeysOf<Kind::Int32>(k, buffers, n, k.Wide);
    case Kind::Int64: return FillKeysOf<Kind::Int64>(k, buffers, n, k.Wide);
    case Kind::Float: return FillKeysOf<Kind::Float>(k, buffers, n, k.Wide);
    case Kind::Int16: return FillKeysOf<Kind::Int16>(k, buffers, n, k.Narrow);
    case Kind::Word: return FillKeysOf<Kind::Word>(k, buffers, n, k.Narrow);
    case Kind::Bool: return FillKeysOf<Kind::Bool>(k, buffers, n, k.Narrow);
    case Kind::Text:
      if (k.Short != nullptr) return FillKeysOf<Kind::Text>(k, buffers, n, k.Short);
      return FillKeysOf<Kind::Text>(k, buffers, n, k.Narrow);
    case Kind::None: break;
  }
  if (k.Short != nullptr) return FillKeysOf<Kind::None>(k, buffers, n, k.Short);
  if (k.Narrow != nullptr) return FillKeysOf<Kind::None>(k, buffers, n, k.Narrow);
  FillKeysOf<Kind::None>(k, buffers, n, k.Wide);
}

// A reader of a column's keys from the records, writing them to `out`.
KeyReader RecordReader(const TcxValueDef* def, uint64_t* out) {
  return {def->BufferSize() == 0 ? Kind::None : KindOf(def->ValueType()), def->Offset(), nullptr, out, nullptr};
}

// The key of a column's value read from a record (a column whose keys are not made).
uint64_t RecordKey(const TcxValueDef* def, const Byte* b) {
  KeyReader k = RecordReader(def, nullptr);
  return ReadKey(k, b);
}

// The runs of keys sorted in `n` places from place `at` on, key(i) at place at + i, after the
// runs cut before them: where the bits under `mask` change.
template <class KeyAt>
void ExtendRuns(std::size_t at, std::size_t n, uint64_t mask, KeyAt key, std::vector<uint32_t>& runBegin,
                std::vector<uint64_t>& runKey) {
  for (std::size_t i = 0; i < n; ++i) {
    uint64_t k = key(i) & mask;
    if (!runKey.empty() && k == runKey.back()) continue;
    runBegin.push_back(uint32_t(at + i));
    runKey.push_back(k);
  }
}

}  // namespace

void TcxDataSortKeys::FillColumns(const std::vector<Column*>& columns, bool defer) {
  std::size_t n = std::size_t(storage_->RecordsCount());
  std::vector<KeyReader> readers;
  std::vector<Column*> filled;
  for (Column* c : columns) {
    if (c->Valid && c->ChangeStamp == storage_->ChangeStamp() && c->Records == n) continue;
    if (std::find(filled.begin(), filled.end(), c) != filled.end()) continue;
    TcxValueDef* def = c->Def;
    Kind kind = KindOf(def->ValueType());
    if (kind == Kind::Text) def->RankPooledTexts();
    // Ranks run from 1 to at most the number of texts when they were ranked.
    c->Short = kind == Kind::Text && def->PooledTextTopRank() < 65536;
    c->Narrow = IsNarrow(kind);
    c->Records = n;
    c->ReadOnce = false;
    c->Deferred = defer && c->Short && def->BufferSize() != 0;
    c->Pending = defer && !c->Deferred && kind != Kind::Int64 && def->BufferSize() != 0;
    if (c->Deferred || c->Pending) {
      c->Ok = true;
      c->Valid = true;
      c->ChangeStamp = storage_->ChangeStamp();
      c->Width = c->Deferred ? std::max(1, int(std::bit_width(def->PooledTextTopRank()))) : 0;
      continue;
    }
    c->ShortKeys.Resize(c->Short ? n : 0);
    c->NarrowKeys.Resize(c->Narrow && !c->Short ? n : 0);
    c->WideKeys.Resize(c->Narrow ? 0 : n);
    c->Ok = true;
    c->Valid = true;
    c->ChangeStamp = storage_->ChangeStamp();
    // A column outside the record holds no values: every record reads as Null.
    readers.push_back({def->BufferSize() == 0 ? Kind::None : kind, def->Offset(),
                       c->Narrow && !c->Short ? c->NarrowKeys.Data() : nullptr,
                       c->Narrow ? nullptr : c->WideKeys.Data(), c->Short ? c->ShortKeys.Data() : nullptr});
    filled.push_back(c);
  }
  if (readers.empty()) return;
  // One pass over the records for every column: each record buffer is read once.
  Byte* const* buffers = storage_->Buffers();
  if (readers.size() == 1) FillKeys(readers[0], buffers, n);
  else for (std::size_t r = 0; r < n; ++r) {
    const Byte* b = buffers[r];
    for (KeyReader& k : readers) {
      uint64_t key = k.K == Kind::None ? cxNullSortKey : ReadKey(k, b);
      k.Top |= key;
      if (k.Short != nullptr)
        k.Short[r] = uint16_t(key);
      else if (k.Narrow != nullptr)
        k.Narrow[r] = uint32_t(key);
      else
        k.Wide[r] = key;
    }
  }
  for (std::size_t i = 0; i < filled.size(); ++i) {
    filled[i]->Width = std::max(1, int(std::bit_width(readers[i].Top)));
    filled[i]->Ok = !readers[i].Smallest;
  }
}

void TcxDataSortKeys::DropUnused() {
  // The keys of columns that are no sort field now stay while they hold for the storage's
  // values, the most recently sorted first, within 8 bytes a record in all (a column sorted or
  // grouped by again, or the kept order of its grouping taken again, then makes no keys);
  // stale ones go at once.
  std::size_t n = std::size_t(storage_ == nullptr ? 0 : storage_->RecordsCount());
  std::vector<Column*> unused;
  for (auto& c : columns_)
    if (!c->Sorted) unused.push_back(c.get());
  std::sort(unused.begin(), unused.end(), [](const Column* a, const Column* b) { return a->LastUse > b->LastUse; });
  std::size_t room = n * sizeof(uint64_t), held = 0;
  std::vector<const Column*> dropped;
  for (const Column* c : unused) {
    bool current = c->Valid && c->ChangeStamp == storage_->ChangeStamp() && c->Records == n;
    if (current && held + c->Bytes() <= room) held += c->Bytes();
    else dropped.push_back(c);
  }
  columns_.erase(std::remove_if(columns_.begin(), columns_.end(),
                                [&dropped](const TOwnedPtr<Column>& c) {
                                  return std::find(dropped.begin(), dropped.end(), c.get()) != dropped.end();
                                }),
                 columns_.end());
}

bool TcxDataSortKeys::Prepare(TcxDataStorage* storage, const std::vector<Field>& fields) {
  UseStorage(storage);
  fields_.clear();
  descending_.clear();
  width_.clear();
  for (auto& c : columns_) c->Sorted = false;
  std::vector<Column*> columns;
  for (const Field& f : fields) {
    if (!Keyable(f.Def)) {
      DropUnused();
      return false;
    }
    columns.push_back(ColumnOf(f.Def));
  }
  FillColumns(columns, true);
  ++useClock_;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    Column* c = columns[i];
    c->Sorted = true;
    c->LastUse = useClock_;
    if (!c->Ok) {
      fields_.clear();
      descending_.clear();
      width_.clear();
      DropUnused();
      return false;
    }
    fields_.push_back(c);
    descending_.push_back(fields[i].Descending);
    width_.push_back(c->Width);
  }
  DropUnused();
  return !fields_.empty();
}

const uint32_t* TcxDataSortKeys::FloatTestKeys(TcxDataStorage* storage, TcxValueDef* def, uint32_t*& make) {
  make = nullptr;
  if (KindOf(def->ValueType()) != Kind::Float) return nullptr;
  // The keys may belong to another storage (or none yet): then start over with this one.
  UseStorage(storage);
  TestColumn* c = EntryOf(tests_, def);
  c->Tested = true;
  c->Loaded = false;
  std::size_t n = std::size_t(storage->RecordsCount());
  if (c->Current(storage)) return c->Keys.Data();
  if (c->Making) return nullptr;
  if (c->TestedStamp != storage->ChangeStamp()) {
    c->TestedStamp = storage->ChangeStamp();
    return nullptr;
  }
  c->Valid = false;
  c->Keys.Resize(n);
  c->Making = true;
  c->Made = 0;
  c->ChangeStamp = storage->ChangeStamp();
  make = c->Keys.Data();
  return nullptr;
}

void TcxDataSortKeys::KeysMade(TcxValueDef* def, std::size_t count) {
  for (auto& c : tests_)
    if (c->Def == def && c->Making) c->Made += count;
}

void TcxDataSortKeys::TakeLoadedTestKeys(TcxDataStorage* storage, TcxValueDef* def, TcxLoadedTestKeys keys,
                                         std::size_t count) {
  if (KindOf(def->ValueType()) != Kind::Float || count != std::size_t(storage->RecordsCount()) || keys.size() != count)
    return;
  UseStorage(storage);
  TestColumn* c = EntryOf(tests_, def);
  c->Keys.Adopt(std::move(keys), count);
  c->Valid = true;
  c->ChangeStamp = storage->ChangeStamp();
  c->Making = false;
  c->Made = 0;
  c->Loaded = true;
}

bool TcxDataSortKeys::HasTestKeys(const TcxDataStorage* storage, const TcxValueDef* def) const {
  if (storage != storage_) return false;
  for (const auto& t : tests_)
    if (t->Def == def) return t->Current(storage);
  return false;
}

bool TcxDataSortKeys::HasKeys(const TcxDataStorage* storage, const TcxValueDef* def) const {
  if (storage != storage_) return false;
  for (const auto& c : columns_)
    if (c->Def == def)
      return c->Valid && !c->Pending && !c->Deferred && c->ChangeStamp == storage->ChangeStamp() &&
             c->Records == std::size_t(storage->RecordsCount());
  return false;
}

void TcxDataSortKeys::BeginTests() {
  for (auto& c : tests_) {
    c->Tested = false;
    c->Making = false;
  }
}

void TcxDataSortKeys::EndTests() {
  for (auto& c : tests_) {
    if (!c->Making) continue;
    c->Making = false;
    // Every record's key written (each record is tested once in a pass): the keys hold.
    c->Valid = c->Made == c->Keys.Size() && c->ChangeStamp == storage_->ChangeStamp();
    if (!c->Valid) c->Tested = false;
  }
  // Keys a load made stay while no pass tested their column, as long as they are valid.
  tests_.erase(std::remove_if(tests_.begin(), tests_.end(),
                              [this](const TOwnedPtr<TestColumn>& c) {
                                return !c->Tested && !(c->Loaded && c->Current(storage_));
                              }),
               tests_.end());
}

uint64_t TcxDataSortKeys::FieldKey(std::size_t field, int record) const {
  uint64_t k = fields_[field]->Key(std::size_t(record));
  if (!descending_[field]) return k;
  int w = width_[field];
  uint64_t mask = w >= 64 ? ~uint64_t(0) : ((uint64_t(1) << w) - 1);
  return mask - k;
}

void TcxDataSortKeys::SetRunLevels(const std::vector<std::size_t>& firstWord, int runLevels) {
  runLevels_ = std::min(runLevels, int(firstWord.size()));
  levelShift_.assign(std::size_t(runLevels_), 0);
  int below = 0;
  for (int l = int(firstWord.size()) - 1; l >= 0; --l) {
    if (l < runLevels_) levelShift_[std::size_t(l)] = below;
    below += width_[firstWord[std::size_t(l)]];
  }
}

int TcxDataSortKeys::RunBreakLevel(std::size_t run) const {
  uint64_t x = runKey_[run] ^ runKey_[run - 1];
  for (int l = 0; l < runLevels_; ++l)
    if ((x >> levelShift_[std::size_t(l)]) != 0) return l;
  return runLevels_ - 1;
}

template <class K>
void TcxDataSortKeys::CountKeys(TcxRecordIndexList& records, K* ck, uint32_t* counts, bool everyRecord) {
  // The composite key of every record: the fields' keys side by side, the first highest; the
  // last field's pass counts the keys. The records are taken a block at a time, every field
  // over the block, so the block's composite keys stay in the cache between the fields.
  std::size_t m = records.size();
  constexpr std::size_t kBlock = 4096;
  for (std::size_t from = 0; from < m; from += kBlock) {
    std::size_t to = std::min(m, from + kBlock);
    for (std::size_t f = 0; f < fields_.size(); ++f) {
      const Column& c = *fields_[f];
      int w = width_[f];
      uint32_t flip = descending_[f] ? uint32_t((uint64_t(1) << w) - 1) : 0;
      bool first = f == 0, last = f + 1 == fields_.size();
      auto add = [&](auto key) {
        for (std::size_t i = from; i < to; ++i) {
          uint32_t k = (first ? 0 : uint32_t(ck[i]) << w) | (uint32_t(key(i)) ^ flip);
          ck[i] = K(k);
          if (last) ++counts[k + 1];
        }
      };
      // Every record comes in index order: its keys are read in place.
      if (c.Deferred) {
        // The ranks straight from the records (a Null's key is 0).
        Byte* const* buffers = storage_->Buffers();
        int offset = c.Def->Offset();
        auto rank = [offset](const Byte* b) -> uint32_t {
          return b == nullptr || b[offset] == 0 ? 0 : uint32_t(Load<const TcxPooledText*>(b + offset + 1)->Rank);
        };
        if (everyRecord) add([buffers, rank](std::size_t i) { return rank(buffers[i]); });
        else add([buffers, rank, &records](std::size_t i) { return rank(buffers[std::size_t(records[i])]); });
      } else if (c.Short) {
        const uint16_t* keys = c.ShortKeys.Data();
        if (everyRecord) add([keys](std::size_t i) { return keys[i]; });
        else add([keys, &records](std::size_t i) { return keys[std::size_t(records[i])]; });
      } else if (c.Narrow) {
        const uint32_t* keys = c.NarrowKeys.Data();
        if (everyRecord) add([keys](std::size_t i) { return keys[i]; });
        else add([keys, &records](std::size_t i) { return keys[std::size_t(records[i])]; });
      } else {
        const uint64_t* keys = c.WideKeys.Data();
        if (everyRecord) add([keys](std::size_t i) { return keys[i]; });
        else add([keys, &records](std::size_t i) { return keys[std::size_t(records[i])]; });
      }
    }
  }
}

void TcxDataSortKeys::CountingSort(TcxRecordIndexList& records, int bits, int runLevels) {
  Buffers& buf = *buffers_;
  std::size_t m = records.size();
  bool everyRecord = m == std::size_t(storage_->RecordsCount());
  std::size_t buckets = std::size_t(1) << bits;
  buf.Counts.assign(buckets + 1, 0);
  uint32_t* counts = buf.Counts.data();
  CountedKeys& ck = buf.Composite;
  ck.Resize(m, bits <= 16);
  if (ck.Short)
    CountKeys(records, ck.Keys16.Data(), counts, everyRecord);
  else
    CountKeys(records, ck.Keys32.Data(), counts, everyRecord);
  for (std::size_t b = 0; b < buckets; ++b) counts[b + 1] += counts[b];
  // counts[b] is now where key b starts; runs start at the keys that records hold.
  std::vector<std::size_t> firstWord(fields_.size());
  for (std::size_t f = 0; f < fields_.size(); ++f) firstWord[f] = f;
  SetRunLevels(firstWord, runLevels);
  runBegin_.clear();
  runKey_.clear();
  if (runLevels_ > 0) {
    uint64_t mask = ~uint64_t(0) << levelShift_[std::size_t(runLevels_ - 1)];
    buf.RunOfKey.resize(everyRecord ? buckets : 0);
    for (std::size_t b = 0; b < buckets; ++b) {
      if (counts[b + 1] != counts[b]) {
        uint64_t key = uint64_t(b) & mask;
        if (runKey_.empty() || runKey_.back() != key) {
          runBegin_.push_back(counts[b]);
          runKey_.push_back(key);
        }
      }
      if (everyRecord) buf.RunOfKey[b] = runKey_.empty() ? cxNoRun : uint32_t(runKey_.size() - 1);
    }
  }
  if (everyRecord) {
    // The records are 0, 1 ... in order: each goes to its key's next place. Where the keys
    // start stays with the kept order, which counts the records out again from it.
    buf.Starts.assign(counts, counts + buckets);
    PlaceCounted(ck, counts, [&records](std::size_t i, uint32_t p) { records[p] = int(i); });
    return;
  }
  buf.Sorted.Resize(m);
  int* out = buf.Sorted.Data();
  PlaceCounted(ck, counts, [out, &records](std::size_t i, uint32_t p) { out[p] = records[i]; });
  std::copy(out, out + m, records.begin());
}

void TcxDataSortKeys::CountOut(const Order& o, TcxRecordIndexList& records) const {
  std::vector<uint32_t>& counts = buffers_->Counts;
  counts = o.Starts;
  records.resize(o.Composite.Size());
  PlaceCounted(o.Composite, counts.data(), [&records](std::size_t i, uint32_t p) { records[p] = int(i); });
}

void TcxDataSortKeys::RadixSortWords(TcxRecordIndexList& records, int runLevels) {
  // Pack consecutive fields into 64-bit words, the more significant field in the higher bits.
  std::vector<std::vector<std::size_t>> words;
  int used = 64;
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    if (used + width_[f] > 64) {
      words.emplace_back();
      used = 0;
    }
    words.back().push_back(f);
    used += width_[f];
  }
  std::size_t m = records.size();
  TItems& items = buffers_->Items;
  items.resize(m);
  for (std::size_t i = 0; i < m; ++i) items[i].Record = uint32_t(records[i]);
  // Least significant word first; each pass is stable.
  for (std::size_t w = words.size(); w-- > 0;) {
    const auto& word = words[w];
    for (Item& it : items) {
      uint64_t k = 0;
      for (std::size_t f : word) {
        uint64_t v = FieldKey(f, int(it.Record));
        k = width_[f] >= 64 ? v : ((k << width_[f]) | v);
      }
      it.Key = k;
    }
    RadixSort(items, buffers_->Scratch);
  }
  for (std::size_t i = 0; i < m; ++i) records[i] = int(items[i].Record);
  // The first word's fields are cut into runs by its keys, which the items hold now.
  SetRunLevels(words.empty() ? std::vector<std::size_t>{} : words[0], runLevels);
  runBegin_.clear();
  runKey_.clear();
  if (runLevels_ > 0)
    ExtendRuns(0, m, ~uint64_t(0) << levelShift_[std::size_t(runLevels_ - 1)],
               [&items](std::size_t i) { return items[i].Key; }, runBegin_, runKey_);
}

void TcxDataSortKeys::SortScattered(TcxRecordIndexList& records, int runLevels) {
  Buffers& buf = *buffers_;
  const Column& c = *fields_[0];
  // A descending key is the largest key of its width less the key: its bits flipped.
  const int w = width_[0];
  const uint64_t flip = !descending_[0] ? 0 : w >= 64 ? ~uint64_t(0) : (uint64_t(1) << w) - 1;
  SetRunLevels({0}, runLevels);
  runBegin_.clear();
  runKey_.clear();
  // The runs are cut bucket by bucket, each as its keys lie sorted.
  const uint64_t mask = runLevels_ > 0 ? ~uint64_t(0) << levelShift_[std::size_t(runLevels_ - 1)] : 0;
  auto sorted = [this, mask](std::size_t at, std::size_t n, auto keyAt) {
    if (runLevels_ > 0) ExtendRuns(at, n, mask, keyAt, runBegin_, runKey_);
  };
  buf.Scatter.Take(records.size(), scatterLimits_.BucketPairs);
  ScatterSort(c.WideKeys.Data(), flip, records.size(), records.data(), buf.Scatter, scatterLimits_, sorted);
}

bool TcxDataSortKeys::ReuseOrder(TcxRecordIndexList& records, int runLevels) {
  const Order* o = last_.get();
  std::size_t n = o == nullptr ? 0 : (o->Counted ? o->Composite.Size() : o->Sorted.size());
  if (o == nullptr || o->ChangeStamp != storage_->ChangeStamp() || n != records.size() ||
      o->RequestedRunLevels < runLevels || o->Descending != descending_ || o->Defs.size() != fields_.size())
    return false;
  for (std::size_t f = 0; f < fields_.size(); ++f)
    if (o->Defs[f] != fields_[f]->Def) return false;
  if (o->Counted)
    CountOut(*o, records);
  else
    records = o->Sorted;
  TakeKeptRuns(*o, runLevels);
  return true;
}

void TcxDataSortKeys::TakeKeptRuns(const Order& o, int runLevels) {
  levelShift_ = o.LevelShift;
  runLevels_ = std::min(o.RunLevels, runLevels);
  levelShift_.resize(std::size_t(runLevels_));
  runBegin_.clear();
  runKey_.clear();
  runOfKeptRun_.clear();
  runsCounted_ = o.Counted && runLevels_ > 0;
  if (runLevels_ == 0) return;
  if (runLevels_ == o.RunLevels) {
    runBegin_ = o.RunBegin;
    runKey_ = o.RunKey;
    return;
  }
  // Fewer levels than the kept order was cut into: the runs that break below them merge.
  MergeRuns(o, runLevels_, runOfKeptRun_, &runBegin_, &runKey_);
}

void TcxDataSortKeys::MergeRuns(const Order& o, int runLevels, std::vector<uint32_t>& runOfKeptRun,
                                std::vector<uint32_t>* runBegin, std::vector<uint64_t>* runKey) const {
  uint64_t mask = ~uint64_t(0) << o.LevelShift[std::size_t(runLevels - 1)];
  uint64_t last = 0;
  uint32_t runs = 0;
  for (std::size_t i = 0; i < o.RunBegin.size(); ++i) {
    uint64_t key = o.RunKey[i] & mask;
    if (runs == 0 || key != last) {
      if (runBegin != nullptr) runBegin->push_back(o.RunBegin[i]);
      if (runKey != nullptr) runKey->push_back(key);
      last = key;
      ++runs;
    }
    runOfKeptRun.push_back(runs - 1);
  }
}

void TcxDataSortKeys::KeepOrder(const TcxRecordIndexList& records, int runLevels, bool counted) {
  if (!last_) last_ = MakeOwned<Order>();
  Order& o = *last_;
  o.Serial = ++lastSerial_;
  o.ChangeStamp = storage_->ChangeStamp();
  o.Defs.clear();
  for (Column* c : fields_) o.Defs.push_back(c->Def);
  o.Descending = descending_;
  o.RequestedRunLevels = runLevels;
  o.RunLevels = runLevels_;
  o.RunBegin = runBegin_;
  o.RunKey = runKey_;
  o.LevelShift = levelShift_;
  o.Counted = counted;
  if (counted) {
    // The counting sort's keys and counts move into the kept order (its old ones become
    // scratch); the order is counted out again from them.
    o.Composite.Swap(buffers_->Composite);
    o.Starts.swap(buffers_->Starts);
    o.RunOfKey.swap(buffers_->RunOfKey);
    TcxRecordIndexList().swap(o.Sorted);
  } else {
    o.Sorted = records;
  }
}

void TcxDataSortKeys::Sort(TcxRecordIndexList& records, int runLevels) {
  runOfKeptRun_.clear();
  runsCounted_ = false;
  orderSerial_ = 0;
  std::size_t m = records.size();
  bool everyRecord = m == std::size_t(storage_->RecordsCount());
  // Every record sorted by the same keys as last time: the same order.
  if (everyRecord && ReuseOrder(records, runLevels)) {
    sortedCount_ = m;
    orderSerial_ = last_->Serial;
    return;
  }
  // The kept counted order of the leading fields (a grouping's) with more fields after them:
  // each of its keys' records sorted by the fields that follow.
  if (everyRecord && SortWithinKeptOrder(records, runLevels)) {
    sortedCount_ = m;
    return;
  }
  // The keys still to make, in one pass over the records.
  std::vector<Column*> pending;
  for (Column* c : fields_)
    if (c->Pending) pending.push_back(c);
  if (!pending.empty()) MakeKeys(pending);
  int bits = 0;
  for (int w : width_) bits += w;
  bool counted = bits <= kCountingBitsAlways || (bits <= kCountingBitsMost && (std::size_t(1) << bits) <= m);
  // Every record by one field of 64-bit keys: scattered by its leading bits.
  bool scattered = !counted && everyRecord && fields_.size() == 1 && !fields_[0]->Short && !fields_[0]->Narrow;
  // Ties keep record order: a sort that reads the list starts from the records in index order (a
  // stable sort does the rest). The counting and the scattered sort of every record, as the two
  // orders above, write each record anew and read none of it.
  if (!everyRecord || !(counted || scattered)) cxSortRecordIndexes(records, storage_->RecordsCount());
  // A counting sort reads a column without keys from the records once; the sorts after it
  // (other than the kept order again) and the radix sort read its keys.
  std::vector<Column*> make;
  for (Column* c : fields_) {
    if (c->Deferred && (c->ReadOnce || !counted)) make.push_back(c);
    c->ReadOnce = c->Deferred && !c->ReadOnce && counted;
  }
  if (!make.empty()) MakeKeys(make);
  if (counted)
    CountingSort(records, bits, runLevels);
  else if (scattered)
    SortScattered(records, runLevels);
  else
    RadixSortWords(records, runLevels);
  sortedCount_ = m;
  if (!everyRecord) return;
  runsCounted_ = counted && runLevels_ > 0;
  // A counted order is kept at no cost (its counted keys move over); a copy of another order is
  // kept only for groups, which are built again by the same keys more often than a plain sort.
  if (counted || runLevels_ > 0) {
    KeepOrder(records, runLevels, counted);
    orderSerial_ = last_->Serial;
  }
}

bool TcxDataSortKeys::SortWithinKeptOrder(TcxRecordIndexList& records, int runLevels) {
  const Order* o = last_.get();
  std::size_t lead = o == nullptr ? 0 : o->Defs.size();
  if (o == nullptr || !o->Counted || o->ChangeStamp != storage_->ChangeStamp() || lead == 0 ||
      lead >= fields_.size() || o->Composite.Size() != records.size() || runLevels > int(lead) ||
      o->RequestedRunLevels < runLevels)
    return false;
  for (std::size_t f = 0; f < lead; ++f)
    if (o->Defs[f] != fields_[f]->Def || o->Descending[f] != descending_[f]) return false;
  // The fields that follow, packed into one word: their keys are read.
  std::vector<Column*> make;
  for (std::size_t f = lead; f < fields_.size(); ++f) {
    Column* c = fields_[f];
    if (c->Deferred || c->Pending) make.push_back(c);
    c->ReadOnce = false;
  }
  if (!make.empty()) MakeKeys(make);
  int restBits = 0;
  for (std::size_t f = lead; f < fields_.size(); ++f) restBits += width_[f];
  if (restBits > 64) return false;
  auto restKey = [this, lead](std::size_t record) {
    uint64_t k = 0;
    for (std::size_t f = lead; f < fields_.size(); ++f) {
      uint64_t v = FieldKey(f, int(record));
      k = width_[f] >= 64 ? v : ((k << width_[f]) | v);
    }
    return k;
  };
  // Every record counted out to its key's place with the key of the fields that follow, in
  // index order; then each key's records sorted by that key (ties stay in index order).
  const std::size_t m = records.size();
  TItems& items = buffers_->Items;
  items.resize(m);
  std::vector<uint32_t>& counts = buffers_->Counts;
  counts = o->Starts;
  Item* out = items.data();
  auto place = [&](auto key) {
    PlaceCounted(o->Composite, counts.data(), [out, &key](std::size_t i, uint32_t p) { out[p] = {key(i), uint32_t(i)}; });
  };
  // One ascending 64-bit field after the leading ones (a float or an integer sort added to a
  // grouping): its keys read as they are.
  const Column* only = fields_.size() == lead + 1 ? fields_[lead] : nullptr;
  if (only != nullptr && !descending_[lead] && !only->Short && !only->Narrow)
    place([keys = only->WideKeys.Data()](std::size_t i) { return keys[i]; });
  else
    place(restKey);
  auto before = [](const Item& x, const Item& y) { return x.Key < y.Key || (x.Key == y.Key && x.Record < y.Record); };
  for (std::size_t b = 0, keys = o->Starts.size(); b < keys; ++b) {
    std::size_t from = o->Starts[b], to = b + 1 < keys ? o->Starts[b + 1] : m;
    if (to - from > 1) std::sort(out + from, out + to, before);
  }
  for (std::size_t i = 0; i < m; ++i) records[i] = int(out[i].Record);
  // The runs of the leading fields are the kept order's: the same records at the same places.
  TakeKeptRuns(*o, runLevels);
  return true;
}

TcxRecordRuns TcxDataSortKeys::RecordRuns() const {
  TcxRecordRuns runs;
  if (!runsCounted_ || last_ == nullptr || !last_->Counted || sortedCount_ != last_->Composite.Size()) return runs;
  if (last_->Composite.Short)
    runs.ShortKey = last_->Composite.Keys16.Data();
  else
    runs.Key = last_->Composite.Keys32.Data();
  runs.RunOfKey = last_->RunOfKey.data();
  runs.Merged = runOfKeptRun_.empty() ? nullptr : runOfKeptRun_.data();
  runs.Count = last_->Composite.Size();
  runs.RunCount = runBegin_.size();
  runs.KeyCount = last_->RunOfKey.size();
  return runs;
}

TcxRecordRuns TcxDataSortKeys::KeptRecordRuns(uint64_t serial, int runLevels, std::vector<uint32_t>& merged) const {
  TcxRecordRuns runs;
  const Order* o = last_.get();
  if (o == nullptr || !o->Counted || o->Serial != serial || storage_ == nullptr ||
      o->ChangeStamp != storage_->ChangeStamp() || runLevels <= 0 || runLevels > o->RunLevels)
    return runs;
  merged.clear();
  if (runLevels < o->RunLevels) {
    MergeRuns(*o, runLevels, merged, nullptr, nullptr);
    runs.Merged = merged.data();
  }
  if (o->Composite.Short)
    runs.ShortKey = o->Composite.Keys16.Data();
  else
    runs.Key = o->Composite.Keys32.Data();
  runs.RunOfKey = o->RunOfKey.data();
  runs.Count = o->Composite.Size();
  runs.RunCount = merged.empty() ? o->RunBegin.size() : std::size_t(merged.back()) + 1;
  runs.KeyCount = o->RunOfKey.size();
  return runs;
}

void TcxDataSortKeys::MakeKeys(const std::vector<Column*>& columns) {
  for (Column* c : columns) c->Valid = false;
  FillColumns(columns, false);
  for (std::size_t f = 0; f < fields_.size(); ++f) width_[f] = fields_[f]->Width;
}

int TcxDataSortKeys::Compare(int a, int b, int field) const {
  Column* column = fields_[std::size_t(field)];
  if (column->Deferred || column->Pending) const_cast<TcxDataSortKeys*>(this)->MakeKeys({column});
  uint64_t x = column->Key(std::size_t(a));
  uint64_t y = column->Key(std::size_t(b));
  int c = x < y ? -1 : (x > y ? 1 : 0);
  return descending_[std::size_t(field)] ? -c : c;
}

int TcxDataSortKeys::PositionOf(const TcxRecordIndexList& sorted, int record) const {
  if (storage_ == nullptr || fields_.empty() || record < 0 || record >= storage_->RecordsCount()) return -1;
  for (const Column* c : fields_)
    if (std::size_t(record) >= c->Records) return -1;
  // Each field's key in its direction, as the sort ordered them; a column whose keys were not
  // made reads its keys from the records.
  Byte* const* buffers = storage_->Buffers();
  auto key = [&](std::size_t f, int r) -> uint64_t {
    const Column& c = *fields_[f];
    return c.Deferred || c.Pending ? RecordKey(c.Def, buffers[r]) : c.Key(std::size_t(r));
  };
  auto before = [&](int a, int b) {
    for (std::size_t f = 0; f < fields_.size(); ++f) {
      uint64_t x = key(f, a), y = key(f, b);
      if (x != y) return descending_[f] ? x > y : x < y;
    }
    return a < b;
  };
  auto it = std::lower_bound(sorted.begin(), sorted.end(), record, before);
  return it != sorted.end() && *it == record ? int(it - sorted.begin()) : -1;
}

void TcxDataSortKeys::EndRun() {
  orderSerial_ = 0;
  runBegin_.clear();
  runKey_.clear();
  runOfKeptRun_.clear();
  runLevels_ = 0;
  sortedCount_ = 0;
  runsCounted_ = false;
}

void TcxDataSortKeys::Release() {
  EndRun();
  columns_.clear();
  tests_.clear();
  fields_.clear();
  descending_.clear();
  width_.clear();
  levelShift_.clear();
  last_.reset();
  buffers_ = MakeOwned<Buffers>();
  std::vector<uint32_t>().swap(runBegin_);
  std::vector<uint64_t>().swap(runKey_);
  std::vector<uint32_t>().swap(runOfKeptRun_);
}

}  // namespace korvan
