// The data controller over 1,000,000 records, each against a baseline measured in the same run:
// - sorting by one integer item against std::sort of the same (key, index) pairs (target 3x);
// - grouping by two items with every group expanded against that sort (target 5x);
// - footer summaries (count, sum, min, max, average) over one item against a plain loop that
//   reads the same stored values and computes the same five results (target 3x);
// - group summaries for two grouping levels (two items added after the grouping, then the
//   values asked for again) against the grouping itself (target 2x);
// - the positions of two records asked for after a grouping (a search each, no table of every
//   record's position);
// - focusing the last row and reading its values (constant time);
// - the rebuild after one value change of a sorted controller (about one sort);
// - incremental search typing an 8-character key into a column sorted by it: each character
//   scans on from the focused match, so the whole key costs about one pass to the match,
//   against a baseline that scans every record for each character.
// A controller shaped like an imported file (two text items of 50 and 1,000 values, a float,
// an integer), each against a baseline of the same stored values in the same run; the counter
// "x_baseline" is the controller's best time divided by the baseline's best time:
// - grouping by the two text items, every group expanded, with a group sum of the float,
//   against one std::unordered_map group-by that sums the float (target 3x); at 100,000 and
//   3,000,000 records the counter "ns_per_row" shows how the cost per row grows (target: at
//   3,000,000 within 1.5x of at 100,000);
// - grouping again by the same two text items after the grouping was cleared, against the same
//   hash-map group-by;
// - a group sum item added after that grouping (computed once, each record's group read from
//   the grouping's kept order), against the same hash-map group-by;
// - sorting by the float item against std::sort of (float, index) pairs (target 2x);
// - sorting by the integer item against std::sort of (key, index) pairs (target 2x);
// - sorting by the text item of 1,000 values against std::sort of (text, index) pairs.
#include <benchmark/benchmark.h>
#include <memory>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/cxCustomData.h"
#include "data/cxDataUtils.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace {

constexpr int kRecords = 1000000;

std::vector<int> Keys() {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> dist(0, 1 << 30);
  std::vector<int> v(kRecords);
  for (int& k : v) k = dist(gen);
  return v;
}

// A controller with three integer items: a random key, a value of 100 kinds, one of 10 kinds.
TFreePtr<TcxDataController> MakeController() {
  static std::vector<std::unique_ptr<TObject>> items;
  auto c = MakeFreePtr<TcxDataController>(nullptr);
  for (int i = 0; i < 3; ++i) {
    items.push_back(std::make_unique<TObject>());
    c->AddItem(items.back().get());
    c->ChangeValueTypeClass(i, TcxIntegerValueType::Class());
  }
  std::vector<int> keys = Keys();
  c->BeginUpdate();
  c->SetRecordCount(kRecords);
  for (int r = 0; r < kRecords; ++r) {
    c->SetValue(r, 0, keys[std::size_t(r)]);
    c->SetValue(r, 1, keys[std::size_t(r)] % 100);
    c->SetValue(r, 2, (keys[std::size_t(r)] / 100) % 10);
  }
  c->EndUpdate();
  return c;
}

TcxDataController& Shared() {
  static TFreePtr<TcxDataController> c = MakeController();
  return *c;
}

void BM_Baseline_StdSortPairs(benchmark::State& state) {
  std::vector<int> keys = Keys();
  for (auto _ : state) {
    std::vector<std::pair<int, int>> v(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) v[i] = {keys[i], int(i)};
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_Baseline_StdSortPairs)->Unit(benchmark::kMillisecond);

void BM_SortByOneIntegerItem(benchmark::State& state) {
  TcxDataController& c = Shared();
  c.Groups()->ClearGrouping();
  bool up = true;
  for (auto _ : state) {
    c.ChangeItemSortOrder(0, up ? soAscending : soDescending);
    up = !up;
  }
  c.ClearSorting(false);
}
BENCHMARK(BM_SortByOneIntegerItem)->Unit(benchmark::kMillisecond);

void BM_GroupByTwoItemsAllExpanded(benchmark::State& state) {
  TcxDataController& c = Shared();
  for (auto _ : state) {
    c.BeginUpdate();
    c.Groups()->ClearGrouping();
    c.Groups()->ChangeItemGroupIndex(1, 0);
    c.Groups()->ChangeItemGroupIndex(2, 1);
    c.EndUpdate();
    c.Groups()->FullExpand();
  }
  c.Groups()->ClearGrouping();
}
BENCHMARK(BM_GroupByTwoItemsAllExpanded)->Unit(benchmark::kMillisecond);

void BM_FocusLastRowAndReadIt(benchmark::State& state) {
  TcxDataController& c = Shared();
  for (auto _ : state) {
    c.GotoFirst();
    c.GotoLast();
    benchmark::DoNotOptimize(c.GetValue(c.FocusedRecordIndex(), 0));
  }
}
BENCHMARK(BM_FocusLastRowAndReadIt)->Unit(benchmark::kMicrosecond);

// A value change reaches the pipeline as a refresh: the records are filtered and sorted again
// (typed keys), which costs about one sort.
void BM_RebuildAfterOneValueChangeWhileSorted(benchmark::State& state) {
  TcxDataController& c = Shared();
  c.ChangeItemSortOrder(0, soAscending);
  int v = 0;
  for (auto _ : state) c.SetValue(kRecords / 3, 0, ++v);
  c.ClearSorting(false);
}
BENCHMARK(BM_RebuildAfterOneValueChangeWhileSorted)->Unit(benchmark::kMillisecond);

void BM_Baseline_PlainSummaryLoop(benchmark::State& state) {
  TcxDataController& c = Shared();
  TcxValueDef* def = c.Fields()->Items(0)->ValueDef();
  for (auto _ : state) {
    int count = 0;
    double sum = 0, mn = 0, mx = 0;
    for (int r = 0; r < c.GetRecordCount(); ++r) {
      Variant v = c.Storage()->RecordValue(r, def);
      if (v.IsNull()) continue;
      double d = v.AsDouble();
      if (count == 0 || d < mn) mn = d;
      if (count == 0 || d > mx) mx = d;
      sum += d;
      ++count;
    }
    benchmark::DoNotOptimize(sum / count + mn + mx);
  }
}
BENCHMARK(BM_Baseline_PlainSummaryLoop)->Unit(benchmark::kMillisecond);

void BM_FooterSummaries(benchmark::State& state) {
  TcxDataController& c = Shared();
  auto* items = c.Summary()->FooterSummaryItems();
  for (TcxSummaryKind k : {skCount, skSum, skMin, skMax, skAverage})
    items->AddLinked(c.GetItem(0), spFooter, "", k);
  for (auto _ : state) c.Summary()->CalculateFooter();
  items->Clear();
}
BENCHMARK(BM_FooterSummaries)->Unit(benchmark::kMillisecond);

void BM_GroupSummariesTwoLevels(benchmark::State& state) {
  TcxDataController& c = Shared();
  c.BeginUpdate();
  c.Groups()->ChangeItemGroupIndex(1, 0);
  c.Groups()->ChangeItemGroupIndex(2, 1);
  c.EndUpdate();
  auto* items = c.Summary()->DefaultGroupSummaryItems();
  // The items added to the grouped controller in one change (one calculation; the second
  // item's kind changes from run to run, so that each run computes), then the values asked for
  // again.
  bool count = true;
  for (auto _ : state) {
    c.BeginUpdate();
    items->Clear();
    items->AddLinked(c.GetItem(0), spGroup, "", skSum);
    items->AddLinked(c.GetItem(0), spGroup, "", count ? skCount : skMax);
    c.EndUpdate();
    c.Summary()->CalculateGroups();
    count = !count;
  }
  items->Clear();
  c.Groups()->ClearGrouping();
}
BENCHMARK(BM_GroupSummariesTwoLevels)->Unit(benchmark::kMillisecond);

// The positions of two records in the list, asked for after each grouping (untimed; by each of
// two items in turn, so that no kept order is taken back).
void BM_PositionsAfterGrouping(benchmark::State& state) {
  TcxDataController& c = Shared();
  int item = 1;
  for (auto _ : state) {
    state.PauseTiming();
    c.BeginUpdate();
    c.Groups()->ClearGrouping();
    c.Groups()->ChangeItemGroupIndex(item, 0);
    c.EndUpdate();
    item = 3 - item;
    state.ResumeTiming();
    benchmark::DoNotOptimize(c.FilteredRecordListIndexOf(kRecords / 3) + c.FilteredRecordListIndexOf(kRecords / 2));
  }
  c.Groups()->ClearGrouping();
}
// A fixed number of runs: the untimed grouping takes far longer than the timed part.
BENCHMARK(BM_PositionsAfterGrouping)->Iterations(200)->Unit(benchmark::kMicrosecond);

// Text keys "k0000000" ... in random order, searched by typing one of them.
TcxDataController& TextController() {
  static TFreePtr<TcxDataController> c = [] {
    static TObject item;
    auto p = MakeFreePtr<TcxDataController>(nullptr);
    p->AddItem(&item);
    p->ChangeValueTypeClass(0, TcxStringValueType::Class());
    std::vector<int> keys = Keys();
    p->BeginUpdate();
    p->SetRecordCount(kRecords);
    for (int r = 0; r < kRecords; ++r) p->SetValue(r, 0, Format("k%.7d", {keys[std::size_t(r)] % 10000000}));
    p->EndUpdate();
    p->ChangeItemSortOrder(0, soAscending);
    return p;
  }();
  return *c;
}

// The baseline: every typed character scans every record's text from the top.
void BM_Baseline_FullScanPerCharacter(benchmark::State& state) {
  TcxDataController& c = TextController();
  String key = c.GetDisplayText(kRecords / 2, 0);
  for (auto _ : state) {
    for (int i = 1; i <= 8; ++i) {
      String prefix = key.substr(0, std::size_t(i));
      int found = -1;
      for (int p = 0; p < c.FilteredRecordCount() && found == -1; ++p)
        if (TextMatches(c.GetDisplayText(c.FilteredRecordIndex(p), 0), prefix, true)) found = p;
      for (int p = found + 1; p < c.FilteredRecordCount(); ++p)  // every record, as a full scan does
        benchmark::DoNotOptimize(TextMatches(c.GetDisplayText(c.FilteredRecordIndex(p), 0), prefix, true));
    }
  }
  state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_Baseline_FullScanPerCharacter)->Unit(benchmark::kMillisecond);

void BM_IncrementalSearchPerCharacter(benchmark::State& state) {
  TcxDataController& c = TextController();
  String key = c.GetDisplayText(kRecords / 2, 0);
  int chars = int(state.range(0));
  for (auto _ : state) {
    c.GotoFirst();
    for (int i = 1; i <= chars; ++i) c.Search()->Locate(0, key.substr(0, std::size_t(i)));
  }
  state.SetItemsProcessed(state.iterations() * chars);
}
BENCHMARK(BM_IncrementalSearchPerCharacter)->Arg(8)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// A controller shaped like an imported file

struct Frame {
  std::vector<String> A, B;  // 50 and 1,000 distinct texts
  std::vector<double> X;
  std::vector<int> K;
};

Frame MakeFrame(int n) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> a(0, 49), b(0, 999), k(0, 1 << 30);
  std::uniform_real_distribution<double> x(-1000, 1000);
  Frame f;
  f.A.reserve(std::size_t(n));
  f.B.reserve(std::size_t(n));
  for (int r = 0; r < n; ++r) {
    f.A.push_back("region " + std::to_string(a(gen)));
    f.B.push_back("customer no. " + std::to_string(b(gen)));
    f.X.push_back(x(gen));
    f.K.push_back(k(gen));
  }
  return f;
}

struct FrameScene {
  Frame Data;
  TFreePtr<TcxDataController> C;
  TObject Items[4];
};

FrameScene& Frames(int n) {
  static std::map<int, std::unique_ptr<FrameScene>> scenes;
  auto& s = scenes[n];
  if (s) return *s;
  s = std::make_unique<FrameScene>();
  s->Data = MakeFrame(n);
  s->C = MakeFreePtr<TcxDataController>(nullptr);
  TcxDataController& c = *s->C;
  TcxValueTypeClass types[] = {TcxStringValueType::Class(), TcxStringValueType::Class(), TcxFloatValueType::Class(),
                               TcxIntegerValueType::Class()};
  for (int i = 0; i < 4; ++i) {
    c.AddItem(&s->Items[i]);
    c.ChangeValueTypeClass(i, types[i]);
  }
  c.BeginUpdate();
  c.SetRecordCount(n);
  for (int r = 0; r < n; ++r) {
    c.SetValue(r, 0, s->Data.A[std::size_t(r)]);
    c.SetValue(r, 1, s->Data.B[std::size_t(r)]);
    c.SetValue(r, 2, s->Data.X[std::size_t(r)]);
    c.SetValue(r, 3, s->Data.K[std::size_t(r)]);
  }
  c.EndUpdate();
  c.Summary()->DefaultGroupSummaryItems()->AddLinked(&s->Items[2], spGroup, "", skSum);
  return *s;
}

template <class F>
double BestSeconds(F f, int runs = 5) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

struct TextPairHash {
  std::size_t operator()(const std::pair<std::string_view, std::string_view>& k) const {
    std::hash<std::string_view> h;
    return h(k.first) * 1000003u ^ h(k.second);
  }
};

// The baseline: one hash-map group-by of the stored texts summing the float (no sorting).
std::size_t HashGroupBy(const Frame& f) {
  std::unordered_map<std::pair<std::string_view, std::string_view>, double, TextPairHash> groups;
  for (std::size_t r = 0; r < f.A.size(); ++r) groups[{f.A[r], f.B[r]}] += f.X[r];
  return groups.size();
}

void BM_Baseline_HashGroupByTwoTexts(benchmark::State& state) {
  FrameScene& s = Frames(kRecords);
  for (auto _ : state) benchmark::DoNotOptimize(HashGroupBy(s.Data));
}
BENCHMARK(BM_Baseline_HashGroupByTwoTexts)->Unit(benchmark::kMillisecond);

void BM_GroupByTwoTextItemsWithSum(benchmark::State& state) {
  int n = int(state.range(0));
  FrameScene& s = Frames(n);
  TcxDataController& c = *s.C;
  double baseline = BestSeconds([&] { benchmark::DoNotOptimize(HashGroupBy(s.Data)); });
  double best = 1e9, first = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    c.BeginUpdate();
    c.Groups()->ClearGrouping();
    c.Groups()->ChangeItemGroupIndex(0, 0);
    c.Groups()->ChangeItemGroupIndex(1, 1);
    c.EndUpdate();
    c.Groups()->FullExpand();
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (first == 0) first = t;
    best = std::min(best, t);
    if (c.Summary()->GroupSummaryValueAt(0, 0, 0).IsNull()) state.SkipWithError("no group sum");
  }
  // The first grouping after loading also computes the sort keys, which the next ones reuse.
  state.counters["first_ms"] = first * 1e3;
  state.counters["x_baseline"] = best / baseline;
  state.counters["ns_per_row"] = best * 1e9 / n;
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
  c.Groups()->ClearGrouping();
}
BENCHMARK(BM_GroupByTwoTextItemsWithSum)->Arg(100000)->Arg(kRecords)->Arg(3000000)->Iterations(5)->Unit(benchmark::kMillisecond);

// Grouping again by the same two text items after the grouping was cleared (untimed), with the
// group sum of the float and every group expanded; the values stay, so the keys, the order, the
// groups and their sums of the first grouping still hold. Against the same hash-map group-by.
void BM_RegroupByTwoTextItemsWithSum(benchmark::State& state) {
  FrameScene& s = Frames(kRecords);
  TcxDataController& c = *s.C;
  double baseline = BestSeconds([&] { benchmark::DoNotOptimize(HashGroupBy(s.Data)); });
  auto group = [&c] {
    c.BeginUpdate();
    c.Groups()->ChangeItemGroupIndex(0, 0);
    c.Groups()->ChangeItemGroupIndex(1, 1);
    c.EndUpdate();
    c.Groups()->FullExpand();
  };
  group();
  double best = 1e9;
  for (auto _ : state) {
    state.PauseTiming();
    c.Groups()->ClearGrouping();
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    group();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (c.Summary()->GroupSummaryValueAt(0, 0, 0).IsNull()) state.SkipWithError("no group sum");
  }
  state.counters["x_baseline"] = best / baseline;
  c.Groups()->ClearGrouping();
}
BENCHMARK(BM_RegroupByTwoTextItemsWithSum)->Iterations(5)->Unit(benchmark::kMillisecond);

// A group summary item added to the controller grouped by the two text items (its kind changes
// from run to run, so that each run computes), then the values asked for again; against the
// same hash-map group-by.
void BM_GroupSumAddedAfterGroupingByTwoTextItems(benchmark::State& state) {
  FrameScene& s = Frames(kRecords);
  TcxDataController& c = *s.C;
  double baseline = BestSeconds([&] { benchmark::DoNotOptimize(HashGroupBy(s.Data)); });
  auto* items = c.Summary()->DefaultGroupSummaryItems();
  c.BeginUpdate();
  items->Clear();
  c.Groups()->ChangeItemGroupIndex(0, 0);
  c.Groups()->ChangeItemGroupIndex(1, 1);
  c.EndUpdate();
  bool sum = true;
  double best = 1e9;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    items->AddLinked(&s.Items[2], spGroup, "", sum ? skSum : skMax);
    c.Summary()->CalculateGroups();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    items->Clear();
    sum = !sum;
    state.ResumeTiming();
  }
  state.counters["x_baseline"] = best / baseline;
  c.BeginUpdate();
  c.Groups()->ClearGrouping();
  items->AddLinked(&s.Items[2], spGroup, "", skSum);
  c.EndUpdate();
}
BENCHMARK(BM_GroupSumAddedAfterGroupingByTwoTextItems)->Iterations(20)->Unit(benchmark::kMillisecond);

template <class K>
std::size_t SortPairs(const std::vector<K>& keys) {
  std::vector<std::pair<K, int>> v(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) v[i] = {keys[i], int(i)};
  std::sort(v.begin(), v.end());
  return std::size_t(v[0].second);
}

void BM_Baseline_StdSortFloatPairs(benchmark::State& state) {
  FrameScene& s = Frames(kRecords);
  for (auto _ : state) benchmark::DoNotOptimize(SortPairs(s.Data.X));
}
BENCHMARK(BM_Baseline_StdSortFloatPairs)->Unit(benchmark::kMillisecond);

// Sorting by item `item` of the frame against std::sort of its (key, index) pairs.
template <class K>
void SortFrameItem(benchmark::State& state, int item, const std::vector<K>& keys) {
  FrameScene& s = Frames(kRecords);
  TcxDataController& c = *s.C;
  c.Groups()->ClearGrouping();
  double baseline = BestSeconds([&] { benchmark::DoNotOptimize(SortPairs(keys)); });
  double best = 1e9;
  bool up = true;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    c.ChangeItemSortOrder(item, up ? soAscending : soDescending);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    up = !up;
  }
  state.counters["x_baseline"] = best / baseline;
  c.ClearSorting(false);
}

void BM_SortByFloatItem(benchmark::State& state) { SortFrameItem(state, 2, Frames(kRecords).Data.X); }
BENCHMARK(BM_SortByFloatItem)->Unit(benchmark::kMillisecond);

void BM_SortByIntegerItemOfFrame(benchmark::State& state) { SortFrameItem(state, 3, Frames(kRecords).Data.K); }
BENCHMARK(BM_SortByIntegerItemOfFrame)->Unit(benchmark::kMillisecond);

void BM_SortByTextItemOfFrame(benchmark::State& state) { SortFrameItem(state, 1, Frames(kRecords).Data.B); }
BENCHMARK(BM_SortByTextItemOfFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
