// Typed sort keys of the data controller. Each sort field's stored values become unsigned keys
// whose order is the order of the values (Null first, integers and dates by value, floats by
// value with NaN last, texts by the rank of their pooled text), so that records are sorted by
// comparing plain numbers: a stable sort over the records in index order gives ties by record
// index. The keys of a column stay valid until the storage changes, so sorting and grouping
// again by the same fields reuses them, and so does the sorted order itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "data/cxDataStorage.h"
#include "rtl/StdParts.h"

namespace korvan {

// The key every NaN has, and the key of Null.
constexpr uint64_t cxNaNSortKey = ~uint64_t(0);
constexpr uint64_t cxNullSortKey = 0;
// The key of a double in the order of the values, as the keys below use it: -0 and +0 have one
// key, and so have all NaNs (one above +inf). Grouping by key treats them as one value each.
// Key 0 (Null) is the bit pattern of a NaN, so no number takes it. Inline: it runs once a
// record where keys are made.
inline uint64_t cxFloatSortKey(double d) {
  if (std::isnan(d)) return cxNaNSortKey;
  if (d == 0) d = 0;
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return (b >> 63) != 0 ? ~b : (b | (uint64_t(1) << 63));
}
// A float's test key (see TcxDataSortKeys::FloatTestKeys): the high 32 bits of its sort key.
inline uint32_t cxFloatTestKey(double d) { return uint32_t(cxFloatSortKey(d) >> 32); }

// Puts a list of distinct record indexes in index order, in time linear in the list and the
// record count; false (the list untouched) when an index lies outside [0, recordCount) or, in a
// list of fewer indexes than records, appears twice. A list of as many as there are records
// holds every record once: it becomes 0 .. n - 1 without a table of the records it holds.
bool cxSortRecordIndexes(TcxRecordIndexList& records, int recordCount);

// The run of each record after a sort of every record that counted the records into place:
// read from the record's counted key, in index order, without the sorted list.
constexpr uint32_t cxNoRun = ~uint32_t(0);  // the run of a key below the first key a record holds
struct TcxRecordRuns {
  const uint32_t* Key = nullptr;       // the counted key of each record, or
  const uint16_t* ShortKey = nullptr;  // of each record when every key fits in 16 bits
  const uint32_t* RunOfKey = nullptr;  // the run of each key (cxNoRun: see above)
  const uint32_t* Merged = nullptr;    // the run each of those runs became; nullptr: the same
  std::size_t Count = 0;               // the records; 0 when the runs of records are not known
  std::size_t RunCount = 0;            // the runs
  std::size_t KeyCount = 0;            // the keys RunOfKey holds a run for
  uint32_t RunOf(std::size_t record) const {
    uint32_t run = RunOfKey[ShortKey != nullptr ? ShortKey[record] : Key[record]];
    return Merged != nullptr ? Merged[run] : run;
  }
};

// The test keys of a column written by a load (see TakeLoadedTestKeys), on large pages.
using TcxLoadedTestKeys = std::vector<uint32_t, TcxLargeAllocator<uint32_t>>;

class TcxDataSortKeys {
 public:
  struct Field {
    TcxValueDef* Def;
    bool Descending;
  };

  TcxDataSortKeys();
  ~TcxDataSortKeys();

  // Whether values of the type can be keyed at all.
  static bool CanKey(TcxValueTypeClass type);
  // Prepares the keys of every field for the storage's ordinary records (reusing those still
  // valid); a column outside the record reads as all Null. False when a field cannot be keyed:
  // a type without keys, or 64-bit integers holding the smallest value (whose key would be the
  // Null key).
  bool Prepare(TcxDataStorage* storage, const std::vector<Field>& fields);
  int FieldCount() const { return int(fields_.size()); }

  // Sorts distinct record indexes below the storage's record count by the prepared fields,
  // the first most significant, ties by record index. The first `runLevels` fields are cut
  // into runs of equal values as far as they share the first key word (see the runs below).
  void Sort(TcxRecordIndexList& records, int runLevels = 0);

  // The sizes of the scattered sort of one field (SortScattered), in pairs of a key and a
  // record: neighbouring buckets are sorted together in chunks of at most ChunkPairs, through
  // scratch kept for chunks of BucketPairs (a larger bucket makes a chunk alone), a bucket of
  // more through room of its own, and one of more than LargePairs in place. Tests make them
  // small to reach each of these roads with a few records.
  struct ScatterLimits {
    std::size_t ChunkPairs = std::size_t(1) << 13;
    std::size_t BucketPairs = std::size_t(1) << 15;
    std::size_t LargePairs = std::size_t(1) << 20;
  };
  void SetScatterLimits(const ScatterLimits& limits) { scatterLimits_ = limits; }

  // The three-way comparison of two records on prepared field `field`, with its direction.
  int Compare(int a, int b, int field) const;
  // The position of `record` in records this object sorted by the prepared fields (the values
  // unchanged since), found by its keys; -1 when it is not among them.
  int PositionOf(const TcxRecordIndexList& sorted, int record) const;

  // After Sort: the records with equal values in the first RunLevels() fields lie in runs,
  // run i starting at position RunBegin(i) of the sorted list (run 0 at 0). RunBreakLevel(i)
  // (i >= 1) is the first of those fields in which run i differs from run i - 1.
  // SortedCount() is the number of records the runs describe (0 when there are none).
  int RunLevels() const { return runLevels_; }
  std::size_t RunCount() const { return runBegin_.size(); }
  int RunBegin(std::size_t run) const { return int(runBegin_[run]); }
  int RunBreakLevel(std::size_t run) const;
  std::size_t SortedCount() const { return sortedCount_; }
  // After Sort: a number naming the order it gave when it sorted every record (the same number
  // when it gave the kept order again), so that what was built from that order can be known
  // again; 0 for any other sort.
  uint64_t OrderSerial() const { return orderSerial_; }
  // After a Sort of every record that counted them into place (or gave such a kept order
  // again) and cut runs: the run of each record (Count 0 otherwise).
  TcxRecordRuns RecordRuns() const;
  // The same later, while the counted order that sort gave (OrderSerial) is kept for the
  // storage's values as they are: its runs of `runLevels` fields (Count 0 otherwise). `merged`
  // holds which run each of the kept order's runs became when it was cut into more fields.
  TcxRecordRuns KeptRecordRuns(uint64_t serial, int runLevels, std::vector<uint32_t>& merged) const;

  // Forgets what belongs to one run (the runs); column keys and the last sorted order stay
  // for the next run.
  void EndRun();
  // Lets go of every key, kept order and sort buffer (the records they were for are gone), as
  // if new; orders sorted later get numbers no earlier order had.
  void Release();

  // The test keys of a float or date column for in-place range tests (see
  // cxCustomDataSelection's filter tests): per ordinary record the high 32 bits of its sort
  // key, in the order of the values (0 only for Null, all ones only for NaN); a value whose key
  // shares its high bits with a bound's is tested on the record. nullptr while they are not
  // made: a column tested once reads its stored values; tested again over the same values,
  // `make` receives room for its keys (unless another test fills it already): the test notes
  // the key of record r at make[r] while it reads the values and reports how many it wrote
  // with KeysMade, and the passes after it read the keys. (A filter changed once costs what it
  // did; one changed again and again reads 4 bytes a record instead of the records.) A pass of
  // tests runs between BeginTests and EndTests: the keys of the columns it used are kept (until
  // the storage changes), those of columns no longer used are dropped, and so are keys a pass
  // did not make for every record.
  const uint32_t* FloatTestKeys(TcxDataStorage* storage, TcxValueDef* def, uint32_t*& make);
  void KeysMade(TcxValueDef* def, std::size_t count);
  // Takes the test keys of a float or date column that a load of every ordinary record wrote
  // while it stored the values (cxFloatTestKey of each, 0 for Null; `count` of them), for the
  // storage's values as they are now: the first pass of tests over the column reads them, not
  // the records. Until a pass tests the column they stay through passes that do not (a filter
  // on another column first); after that the rules above hold.
  void TakeLoadedTestKeys(TcxDataStorage* storage, TcxValueDef* def, TcxLoadedTestKeys keys, std::size_t count);
  // Whether the column has test keys for the storage's current values (a pass reads them).
  bool HasTestKeys(const TcxDataStorage* storage, const TcxValueDef* def) const;
  // Whether the column's sort keys are made for the storage's current values.
  bool HasKeys(const TcxDataStorage* storage, const TcxValueDef* def) const;
  void BeginTests();
  void EndTests();

 private:
  struct Column;
  struct TestColumn;
  struct Order;
  struct Buffers;
  Column* ColumnOf(TcxValueDef* def);
  // Computes the keys of the columns that are not valid for the storage's current values, in
  // one pass over the records; with `defer`, short text columns only note their width.
  void FillColumns(const std::vector<Column*>& columns, bool defer);
  // The keys of columns whose keys were not made (the fields' widths follow), in one pass.
  void MakeKeys(const std::vector<Column*>& columns);
  void UseStorage(TcxDataStorage* storage);
  // Drops the keys of columns that are no sort field, but those used last while they hold and
  // fit the room kept for them.
  void DropUnused();
  uint64_t FieldKey(std::size_t field, int record) const;
  // Counting sort of the records (in index order) by all fields at once, when they fit in
  // `bits` bits; the runs come from the counts. With every record, the counted keys stay for
  // the kept order.
  void CountingSort(TcxRecordIndexList& records, int bits, int runLevels);
  template <class K>
  void CountKeys(TcxRecordIndexList& records, K* ck, uint32_t* counts, bool everyRecord);
  // Every record counted out again into the order of the counts kept.
  void CountOut(const Order& o, TcxRecordIndexList& records) const;
  // Radix sort word by word; the runs come from the first word's keys.
  void RadixSortWords(TcxRecordIndexList& records, int runLevels);
  // Every record by one field of 64-bit keys: scattered into buckets of their leading bits in
  // record order, neighbouring buckets sorted together in the cache; the runs come from the
  // sorted keys.
  void SortScattered(TcxRecordIndexList& records, int runLevels);
  // The shifts of the fields of the first word and the runs' mask for `runLevels` of them.
  void SetRunLevels(const std::vector<std::size_t>& firstWord, int runLevels);
  bool ReuseOrder(TcxRecordIndexList& records, int runLevels);
  // The runs of the kept order `o`, cut into at most `runLevels` fields, as this sort's.
  void TakeKeptRuns(const Order& o, int runLevels);
  // Every record sorted by more fields than the kept counted order (cut into runs of at most
  // its fields): each of its keys' records sorted by the fields that follow. False when the
  // kept order is not such a beginning of the fields.
  bool SortWithinKeptOrder(TcxRecordIndexList& records, int runLevels);
  // The run each of a kept order's runs becomes when it is cut into `runLevels` of its fields
  // only (fewer than it was cut into); with the merged runs' starts and keys when asked.
  void MergeRuns(const Order& o, int runLevels, std::vector<uint32_t>& runOfKeptRun, std::vector<uint32_t>* runBegin,
                 std::vector<uint64_t>* runKey) const;
  void KeepOrder(const TcxRecordIndexList& records, int runLevels, bool counted);

  TcxDataStorage* storage_ = nullptr;
  std::vector<TOwnedPtr<Column>> columns_;
  std::vector<TOwnedPtr<TestColumn>> tests_;
  std::vector<Column*> fields_;
  std::vector<bool> descending_;
  std::vector<int> width_;  // bits of each field's key
  // Sort buffers, kept for the next sort.
  TOwnedPtr<Buffers> buffers_;
  // Runs of the last sort.
  std::vector<uint32_t> runBegin_;
  std::vector<uint64_t> runKey_;
  std::vector<int> levelShift_;
  int runLevels_ = 0;
  std::size_t sortedCount_ = 0;
  // The last kept sort of every record (a counting sort, or one cut into runs), reused while
  // the storage, the fields and their directions stay: the sorted records, or after a counting
  // sort the records' counted keys and where each key's records start.
  TOwnedPtr<Order> last_;
  // Whether the runs of this sort are those of last_'s counted keys, and which run each of
  // last_'s runs became (empty: the same).
  bool runsCounted_ = false;
  std::vector<uint32_t> runOfKeptRun_;
  uint64_t orderSerial_ = 0, lastSerial_ = 0;
  uint64_t useClock_ = 0;  // counts the Prepare calls (Column::LastUse)
  ScatterLimits scatterLimits_;
};

}  // namespace korvan
