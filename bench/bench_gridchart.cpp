// The chart view's layout: a column diagram of 4 series over 1,000 and over 10,000 categories
// in one run, laid out in a 1024 x 768 view info of its own. Target: the layout at 10,000
// categories within 12x of the layout at 1,000 (linear in values: 10x plus the labels' work).
// Assigning a view of 500 and of 5,000 series to a view holding the same series in reverse
// order (making and freeing series is left out; target: within 15x).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchGrid.h"
#include "gridviews/cxGridChartView.h"

using namespace korvan;

namespace {

void BM_ChartLayout(benchmark::State& state) {
  const int categories = int(state.range(0));
  benchgrid::TBenchGridForm f({InitializeCxGridChartView}, 1024, 768);
  auto* view = f.AddView<TcxGridChartView>();
  for (int s = 0; s < 4; ++s) view->CreateSeries();
  benchgrid::FillRecords(view->DataController(), categories, 5, [](int r, int i) {
    return i == 0 ? Variant(String("C") + std::to_string(r)) : Variant(double((r * 7919 + i * 104729) % 1000) - 200);
  });
  for (auto _ : state) {
    std::unique_ptr<TcxCustomGridViewInfo> info(view->CreateViewInfo());
    info->SetInternal(true);
    info->SetClientBounds(TRect(0, 0, 1024, 768));
    info->PlaceAndCalculate(TRect(0, 0, 1024, 768));
    benchmark::DoNotOptimize(info.get());
  }
}
BENCHMARK(BM_ChartLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A view off the levels with `count` series named S0, S1, ...
TcxGridChartView* ViewOfSeries(benchgrid::TBenchGridForm& f, int count) {
  auto* view = f.AddView<TcxGridChartView>(false);
  for (int s = 0; s < count; ++s) view->CreateSeries()->SetDisplayText(String("S") + std::to_string(s));
  return view;
}

void BM_ChartAssign(benchmark::State& state) {
  const int count = int(state.range(0));
  benchgrid::TBenchGridForm f({InitializeCxGridChartView});
  auto* source = ViewOfSeries(f, count);
  auto* reversed = f.AddView<TcxGridChartView>(false);
  reversed->Assign(source);
  for (int s = 0; s < count; ++s) reversed->ChangeSeriesIndex(reversed->GetSeries(count - 1), s);
  auto* target = f.AddView<TcxGridChartView>(false);
  target->Assign(reversed);
  for (auto _ : state) {
    target->Assign(source);
    state.PauseTiming();
    target->Assign(reversed);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChartAssign)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// Assigning a view of 100 and of 1,000 series to an empty view: the series and their data
// fields are made (and freed again outside the timing). No target: each series made is a
// component of the view's owner; insertions are told only to components that ask for them, so
// making the series stays linear (about 4.1 ms before that for 1,000 series, 0.49 ms after).
void BM_ChartAssignMakingSeries(benchmark::State& state) {
  const int count = int(state.range(0));
  benchgrid::TBenchGridForm f({InitializeCxGridChartView});
  auto* source = ViewOfSeries(f, count);
  auto* target = f.AddView<TcxGridChartView>(false);
  for (auto _ : state) {
    target->Assign(source);
    state.PauseTiming();
    target->ClearSeries();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChartAssignMakingSeries)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
