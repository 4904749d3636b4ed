// What the lifetime rule costs where nothing is freed: raising an event whose handler does
// nothing (two objects handed, the same ones each time, and a fresh record-like object each
// time) against calling the same handler as a std::function (target: within 2x); and an HTML
// export of a grouped table view of 1,000,000 records with a do-nothing OnGetDisplayText on each
// of its 5 columns against the same export without handlers: time, and resident memory after
// the export and after the form with its data is freed (target: the same with and without).
// Run each export case in its own process (--benchmark_filter=^BM_Export.../) for its first run;
// repetitions give the warm median.
// A grid item's event as the grid raises it (DoGetDisplayText, a virtual call that raises the
// item's OnGetDisplayText) against the same handler called as a plain function (target: within
// 2x). Measured (developer build, pinned to one core of the 8-core AMD EPYC virtual machine,
// load average 25-37; CPU time, the least of five repetitions, four alternated pairs of
// processes) against e162d34c: 2.9-3.9 ns, 1.8-2.0x the plain call (before: 5.4-5.6 ns,
// 1.8-4.3x with the plain call's spread, 3.0-3.3x on a quieter machine). The raise had read back
// from its call record what it had just stored there (the record's link to the outer call,
// written in one vector store with a handed object), and the next raise waited for that store;
// the handler was a std::function behind the handler's block.
// Targets: raise / plain call <= 2; resident memory after the export and after the close, with
// handlers / without = 1; export without handlers / the tree before the lifetime rule <= 1.
// Measured (developer build, GCC -O2, pinned to one core of an 8-core AMD EPYC virtual machine,
// load average 15-21, touching 1 GiB of fresh pages took 11.7 s; CPU time, since wall time
// counted up to 2.5x that on the shared host; old and new alternated three times, each case in a
// fresh process, "first" its first run, "warm" the median of the later ones), against the tree
// before the rule:
//   raise 2.5-2.8 ns first, 2.6 warm; plain call 1.6-2.2 / 1.8: ratio 1.4 (before: 19-31 ns, 12x).
//   1,000,000 raises with a fresh object each: 4-8 ms, nothing kept (before: 290-480 ms, 46 MB).
//   export without handlers 4.3-5.3 s first, 4.0 warm (before: 4.5-7.3 / 4.9); with handlers
//   4.2-4.8 / 4.5 (before: 4.9-7.3 / 5.9); resident after the export 195 MB with handlers and
//   without, after the close 81 MB (before: 241 and 127 MB with handlers).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "bench/BenchGrid.h"
#include "bench/BenchMemory.h"
#include "export/cxExportGrid4Link.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/cxGridTableView.h"

using namespace korvan;

namespace {

// Raises events and is handed by them: a part that nothing encloses.
class TBenchItem : public TSubObject<TObject> {
 public:
  TBenchItem() : TSubObject(kStandalone) {}
  int value = 0;
};

using TItemEvent = TEvent<void(TObject* sender, TBenchItem* item)>;

void BM_RaiseEvent(benchmark::State& state) {
  TBenchItem sender, item;
  int calls = 0;
  TItemEvent event = [&calls](TObject*, TBenchItem* i) { calls += i->value + 1; };
  for (auto _ : state) {
    event(&sender, &item);
    benchmark::DoNotOptimize(calls);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaiseEvent);

// The baseline: the same handler called as a plain function.
void BM_CallFunction(benchmark::State& state) {
  TBenchItem sender, item;
  int calls = 0;
  std::function<void(TObject*, TBenchItem*)> fn = [&calls](TObject*, TBenchItem* i) { calls += i->value + 1; };
  benchmark::DoNotOptimize(fn);
  for (auto _ : state) {
    fn(&sender, &item);
    benchmark::DoNotOptimize(calls);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallFunction);

// A grid item's event as the grid raises it (the item's DoGetDisplayText, one record of its
// view) against the same handler called as a plain function with the same arguments.
struct TItemDisplayText {
  benchgrid::TBenchGridForm g{{InitializeCxGridTableView}};
  TcxGridTableView* view = g.AddView<TcxGridTableView>();
  TcxCustomGridTableItem* column = view->CreateItem();
  TcxCustomGridRecord* record = nullptr;
  int calls = 0;
  TItemDisplayText() {
    benchgrid::SetIntegerItems(view->DataController(), 1);
    benchgrid::FillRecords(view->DataController(), 1, 1, [](int, int) { return Variant(1); });
    record = view->GetViewData()->FetchRecord(0);
  }
  auto Handler() {
    return [this](TcxCustomGridTableItem*, TcxCustomGridRecord*, String& text) { calls += int(text.size()) + 1; };
  }
};

void BM_ItemGetDisplayText(benchmark::State& state) {
  TItemDisplayText f;
  f.column->OnGetDisplayText = f.Handler();
  String text = "1";
  for (auto _ : state) {
    f.column->DoGetDisplayText(f.record, text);
    benchmark::DoNotOptimize(f.calls);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ItemGetDisplayText);

void BM_ItemGetDisplayTextPlainCall(benchmark::State& state) {
  TItemDisplayText f;
  std::function<void(TcxCustomGridTableItem*, TcxCustomGridRecord*, String&)> fn = f.Handler();
  benchmark::DoNotOptimize(fn);
  String text = "1";
  for (auto _ : state) {
    fn(f.column, f.record, text);
    benchmark::DoNotOptimize(f.calls);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ItemGetDisplayTextPlainCall);

// Each raise hands a different object, as a view hands each record's wrapper: whatever marking
// an object costs or keeps is paid once per object. Resident memory kept by the objects after
// the raises, beyond the objects themselves, is counted.
void BM_RaiseEventForEachObject(benchmark::State& state) {
  constexpr int kObjects = 1000000;
  TBenchItem sender;
  int calls = 0;
  TItemEvent event = [&calls](TObject*, TBenchItem* i) { calls += i->value + 1; };
  double keptMB = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TBenchItem*> items(kObjects);
    for (TBenchItem*& i : items) i = new TBenchItem;
    const size_t before = ResidentBytes("VmRSS");
    state.ResumeTiming();
    for (TBenchItem* i : items) event(&sender, i);
    state.PauseTiming();
    keptMB = double(ResidentBytes("VmRSS") - before) / 1048576.0;
    for (TBenchItem* i : items) delete i;
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.counters["kept_MB"] = keptMB;
}
BENCHMARK(BM_RaiseEventForEachObject)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kRecords = 1000000, kGroups = 1000, kColumns = 5;

// A grouped, expanded table view of kRecords records and kColumns columns, exported to HTML.
void ExportGroupedView(benchmark::State& state, bool handlers) {
  const String file = (std::filesystem::temp_directory_path() / "korvan_bench_lifetime.html").string();
  const size_t start = ResidentBytes("VmRSS");
  double exportedMB = 0, closedMB = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      benchgrid::TBenchGridForm g({InitializeCxGridTableView, InitializeCxExportGrid4Link}, 780, 560);
      auto* view = g.AddView<TcxGridTableView>();
      for (int i = 0; i < kColumns; ++i) {
        TcxCustomGridTableItem* column = view->CreateItem();
        column->SetWidth(100);
        if (handlers)
          column->OnGetDisplayText = [](TcxCustomGridTableItem*, TcxCustomGridRecord*, String&) {};
      }
      benchgrid::SetIntegerItems(view->DataController(), kColumns);
      benchgrid::FillRecords(view->DataController(), kRecords, kColumns, [](int r, int i) {
        return i == 0 ? Variant(r % kGroups) : benchgrid::SpreadValue(r, i);
      });
      view->GetColumn(0)->SetGroupIndex(0);
      view->GetViewData()->ExpandAll(true);
      g.Show();
      state.ResumeTiming();
      ExportGridToHtml(file, g.grid, true, true, "");
      state.PauseTiming();
      benchgrid::PumpMessages();
      exportedMB = double(ResidentBytes("VmRSS") - start) / 1048576.0;
    }
    benchgrid::PumpMessages();
    closedMB = double(ResidentBytes("VmRSS") - start) / 1048576.0;
    state.ResumeTiming();
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  state.counters["rss_after_export_MB"] = exportedMB;
  state.counters["rss_after_close_MB"] = closedMB;
}

void BM_ExportWithHandlers(benchmark::State& state) { ExportGroupedView(state, true); }
BENCHMARK(BM_ExportWithHandlers)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_ExportWithoutHandlers(benchmark::State& state) { ExportGroupedView(state, false); }
BENCHMARK(BM_ExportWithoutHandlers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
