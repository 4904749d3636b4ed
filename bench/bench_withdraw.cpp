// Withdrawing many objects in one handler: while a view paints (its paint bracket, with work
// under way, so what is freed is held whole until the bracket ends), n of the n + 8 columns of
// a table view over 10 records are freed, n of n + 8 records deleted one by one, n of the
// n + 8 series of a chart view freed; n = 2,000 and 8,000 in one run. Linear in n is 4x from
// the first size to the second. Quick build, a loaded shared machine, one run each: columns
// 208 ms and 8,877 ms (42x) before the visible lists were held and made once, the items found
// by their index and the storage left gaps for removed columns; 30-53 ms and 667-944 ms
// (18-22x) after. Not linear yet: an owner tells every component it owns of each one that
// leaves (columns and series are the form's), and each deleted record shifts the record list
// (records 7.8 ms and 72 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchGrid.h"
#include "data/cxCustomData.h"
#include "gridviews/cxGridChartView.h"
#include "gridviews/cxGridTableView.h"
#include "pivotgrid/cxCustomPivotGrid.h"
#include "rtl/Finally.h"

using namespace korvan;

namespace {

constexpr int kKept = 8;

// Runs `work` as a handler of the view's paint runs: inside the view's paint bracket, with
// work under way (what it frees stays whole until the bracket ends), then ends what it freed
// as the message loop would.
template <class F>
void InHandler(TcxCustomGridView* view, F&& work) {
  {
    TFreeHold hold;
    view->HoldChanges(work);
  }
  ReleaseHeldObjects();
}

void BM_WithdrawColumns(benchmark::State& state) {
  const int n = int(state.range(0));
  benchgrid::TBenchGridForm f({InitializeCxGridTableView}, 800, 600);
  auto* view = f.AddView<TcxGridTableView>();
  for (auto _ : state) {
    state.PauseTiming();
    view->BeginUpdate();
    for (int i = 0; i < n + kKept; ++i) view->CreateItem();
    benchgrid::FillRecords(view->DataController(), 10, n + kKept, benchgrid::SpreadValue);
    view->EndUpdate();
    state.ResumeTiming();
    InHandler(view, [&] {
      for (int i = 0; i < n; ++i) view->GetColumn(kKept)->Free();
    });
    benchmark::DoNotOptimize(view->GetColumnCount());
    state.PauseTiming();
    view->ClearItems();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WithdrawColumns)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_DeleteRecords(benchmark::State& state) {
  const int n = int(state.range(0));
  benchgrid::TBenchGridForm f({InitializeCxGridTableView}, 800, 600);
  auto* view = f.AddView<TcxGridTableView>();
  for (int i = 0; i < 3; ++i) view->CreateItem();
  TcxCustomDataController* dc = view->DataController();
  for (auto _ : state) {
    state.PauseTiming();
    benchgrid::FillRecords(dc, n + kKept, 3, benchgrid::SpreadValue);
    state.ResumeTiming();
    InHandler(view, [&] {
      for (int i = 0; i < n; ++i) dc->DeleteRecord(kKept);
    });
    benchmark::DoNotOptimize(dc->GetRecordCount());
  }
}
BENCHMARK(BM_DeleteRecords)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_WithdrawSeries(benchmark::State& state) {
  const int n = int(state.range(0));
  benchgrid::TBenchGridForm f({InitializeCxGridChartView}, 800, 600);
  auto* view = f.AddView<TcxGridChartView>();
  for (auto _ : state) {
    state.PauseTiming();
    view->BeginUpdate();
    for (int i = 0; i < n + kKept; ++i) view->CreateSeries();
    view->EndUpdate();
    state.ResumeTiming();
    InHandler(view, [&] {
      for (int i = 0; i < n; ++i) view->GetSeries(kKept)->Free();
    });
    benchmark::DoNotOptimize(view->GetSeriesCount());
    state.PauseTiming();
    view->ClearSeries();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WithdrawSeries)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// A pivot grid of n + 8 fields over 10 records, on a form that owns the grid and the fields; n of them freed while the grid is in use (as by a handler of its round).
void BM_WithdrawPivotFields(benchmark::State& state) {
  const int n = int(state.range(0));
  benchheadless::StartHeadless({InitializeCxCustomPivotGrid});
  auto* form = new TForm(Application);
  Finally freeForm{[&] { form->Free(); }};
  auto* grid = new TcxCustomPivotGrid(form);
  for (auto _ : state) {
    state.PauseTiming();
    grid->BeginUpdate();
    for (int i = 0; i < n + kKept; ++i) grid->CreateField();
    benchgrid::FillRecords(grid->DataController(), 10, n + kKept, benchgrid::SpreadValue);
    grid->EndUpdate();
    state.ResumeTiming();
    {
      TFreeHold hold;
      TInUse use(grid, TInUse::kWithContents);
      for (int i = 0; i < n; ++i) grid->Fields(kKept)->Free();
    }
    ReleaseHeldObjects();
    benchmark::DoNotOptimize(grid->FieldCount());
    state.PauseTiming();
    grid->DeleteAllFields();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WithdrawPivotFields)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
