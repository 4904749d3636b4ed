// Withdrawing many objects in one handler: while a view paints (its paint bracket, with work
// under way, so what is freed is held whole until the bracket ends), n of the n + 8 columns of
// a table view over 10 records are freed, n of n + 8 records deleted one by one, n of the
// n + 8 series of a chart view freed, n of the n + 8 fields of a pivot grid in use freed; the
// timing includes the end of what was freed (ReleaseHeldObjects, as the message loop does).
// n = 2,000 and 8,000 in one run; linear in n is 4x from the first size to the second. Quick
// build, a loaded shared machine, CPU time of one run each (n = 2,000 / 8,000):
//   before: columns 800 / 4,955 ms (6x), series 166 / 2,683 ms (16x), pivot fields 59 /
//           1,151 ms (20x), records 6.7 / 87 ms (13x)
//   after:  columns 560 / 2,528 ms (4.5x), series 53 / 339 ms (6.4x), pivot fields 22 / 123 ms
//           (5.7x), records 3.7 / 48 ms (13x)
// What made it quadratic: an owner told every component it owns of each one that leaves (now
// only those that hear removals), each free looked through every held object for one it
// encloses (now a lookup), a field list looked for heirs of a removed field's storage with no
// sharing field, a removed storage column before the first record laid out every column again,
// and a freed pivot field looked through the others for sorts by its summaries. Left: each
// removal still shifts the lists it leaves (items, data fields, value definitions, the owner's
// components) and renumbers what follows; each deleted record shifts the record list.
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
