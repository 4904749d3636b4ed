// Filter throughput against plain loops over the same values, measured in one run:
//   - one condition evaluated through the criteria over 1,000,000 stored values, against a
//     loop that reads the same stored values and compares them directly (target: within 3x);
//   - LIKE '%...%' over 1,000,000 short texts, against std::string::find (target: within 5x).
#include <benchmark/benchmark.h>

#include "data/cxDataStorage.h"
#include "data/cxFilter.h"
#include "data/cxLike.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace {

// Two pairs of benchmarks run over data built once, on first use, and kept until the process ends:
// one integer column in a storage, and a vector of texts. The first pair counts stored values
// above 500000, once by calling CompareVariantValues directly and once through a criteria whose
// item reads the same storage. The second pair counts texts that contain 123, by find and by
// LikeMatch. Both sides of a pair must keep the same data and the same condition, or their times
// no longer compare.
constexpr int kRecords = 1000000;

struct StoredValues {
  TcxDataStorage storage{kStandalone};
  TcxValueDef* def;
  StoredValues() {
    def = storage.ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
    storage.ChangeRecordsCount(kRecords);
    // 7919 shares no factor with 1,000,000, so the records hold 0 to 999,999 once each in
    // scattered order: record 127 gets 1,005,713 % 1,000,000 = 5,713. The product reaches about
    // 7.9 billion, hence Int64.
    for (int i = 0; i < kRecords; ++i) storage.SetRecordValue(i, def, Integer((Int64(i) * 7919) % kRecords));
  }
};

StoredValues& Values() {
  static StoredValues v;
  return v;
}

class TStoredItem : public TcxFilterCriteriaItem {
 public:
  using TcxFilterCriteriaItem::TcxFilterCriteriaItem;
  void GetDataValue(Pointer data, Variant& v) override {
    // The data pointer is a record index in disguise and must not be dereferenced; record 0
    // arrives as null.
    v = Values().storage.RecordValue(int(reinterpret_cast<intptr_t>(data)), Values().def);
  }
  void GetFieldCaption(String& s) override { s = "Value"; }
  void GetFieldName(String& s) override { s = "Value"; }
};

class TStoredCriteria : public TcxFilterCriteria {
 public:
  TStoredCriteria() : TcxFilterCriteria(nullptr) {}
  Integer GetIDByItemLink(TObject*) override { return 0; }
  void GetNameByItemLink(TObject*, String& s) override { s = "Value"; }
  TObject* GetItemLinkByID(Integer) override { return nullptr; }
  TObject* GetItemLinkByName(const String&) override { return nullptr; }
  TcxFilterCriteriaItemClass GetItemClass() override { return &CreateFilterCriteriaItem<TStoredItem>; }
};

void BM_PlainLoopOverStoredValues(benchmark::State& state) {
  StoredValues& v = Values();
  const Variant w = 500000;
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kRecords; ++i)
      if (CompareVariantValues(v.storage.RecordValue(i, v.def), w) > 0) ++hits;
    // Makes the count observable, so the compiler cannot drop the loop that produces it.
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlainLoopOverStoredValues)->Unit(benchmark::kMillisecond);

void BM_ConditionOverStoredValues(benchmark::State& state) {
  // Fills the storage before the timed loop, even when this benchmark runs alone.
  Values();
  TObject link;
  TStoredCriteria criteria;
  criteria.AddItem(nullptr, &link, foGreater, 500000, "500000");
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kRecords; ++i)
      if (criteria.IsSatisfiedByRecord(reinterpret_cast<Pointer>(intptr_t(i)))) ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ConditionOverStoredValues)->Unit(benchmark::kMillisecond);

const std::vector<String>& Texts() {
  static const std::vector<String> texts = [] {
    std::vector<String> r;
    r.reserve(kRecords);
    // The product passes 32 bits, hence Int64. Index 1 gives "item-4738-row", and the texts repeat
    // after 99,991 entries.
    for (int i = 0; i < kRecords; ++i) r.push_back("item-" + IntToStr((Int64(i) * 104729) % 99991) + "-row");
    return r;
  }();
  return texts;
}

void BM_FindContains(benchmark::State& state) {
  const auto& texts = Texts();
  const String needle = "123";
  for (auto _ : state) {
    int hits = 0;
    for (const String& t : texts)
      if (t.find(needle) != String::npos) ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FindContains)->Unit(benchmark::kMillisecond);

void BM_LikeContains(benchmark::State& state) {
  const auto& texts = Texts();
  // With % at both ends the pattern asks for 123 anywhere, the same question as find:
  // "item-51237-row" matches both.
  const String pattern = "%123%";
  for (auto _ : state) {
    int hits = 0;
    for (const String& t : texts)
      if (LikeMatch(t, pattern)) ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LikeContains)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
