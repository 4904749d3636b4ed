// Opening the filter drop-down of a column with 1,000 distinct values over 1,000,000 records
// (the value list, its texts, the list sized and shown) against the data controller's value
// list load alone (target: within 1.5x).
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/BenchGrid.h"
#include "grid/cxGridCustomTableController.h"
#include "grid/cxGridFilterPopup.h"
#include "gridviews/cxGridRows.h"

using namespace korvan;

namespace {

// Times the opening of a column's filter popup and, separately, the load of the same column's
// value list. Both run on one shared form, built and shown on first use, before either timed loop.
// Closing the popup is kept out of the timing, so each pass starts from a closed popup.
constexpr int kRows = 1000000;

struct TBenchGrid : benchgrid::TBenchGridForm {
  TcxGridTableView* view;
  TBenchGrid() : TBenchGridForm({InitializeCxGridTableView}, 380, 280) {
    view = AddView<TcxGridTableView>();
    view->CreateItem()->SetCaption("Value");
    TcxCustomDataController* dc = view->DataController();
    benchgrid::SetIntegerItems(dc, 1);
    // 7919 shares no factor with 1000, so any 1,000 consecutive records hold each value once. The
    // product needs 64 bits: 999,999 * 7919 is about 7.9 billion.
    benchgrid::FillRecords(dc, kRows, 1, [](int r, int) { return Variant(int((r * 7919LL) % 1000)); });
    form->Show();
    Application->ProcessMessages();
  }
};

TBenchGrid& Grid() {
  static TBenchGrid g;
  return g;
}

void BM_OpenFilterDropDown(benchmark::State& state) {
  TBenchGrid& g = Grid();
  TcxGridFilterPopup* popup = static_cast<TcxCustomGridTableController*>(g.view->Controller())->FilterPopup();
  popup->SetItem(g.view->GetColumn(0));
  // One failed opening keeps this false for the rest of the run, so the counter exposes a time
  // measured without a popup.
  bool shown = true;
  for (auto _ : state) {
    popup->PopupShow();
    shown = shown && popup->PopupVisible();
    benchmark::DoNotOptimize(popup->ListBox()->Count());
    state.PauseTiming();
    popup->ClosePopup();
    state.ResumeTiming();
  }
  state.counters["lines"] = popup->Strings()->Count();
  state.counters["shown"] = shown ? 1 : 0;
}
BENCHMARK(BM_OpenFilterDropDown)->Unit(benchmark::kMillisecond);

void BM_DataControllerValueListLoad(benchmark::State& state) {
  TBenchGrid& g = Grid();
  TcxDataFilterCriteria* filter = g.view->DataController()->Filter();
  for (auto _ : state) {
    // A new list in each pass, so no load finds values left by the one before; freeing it is timed
    // too.
    std::unique_ptr<TcxDataFilterValueList> list(filter->CreateValueList());
    list->Load(0);
    benchmark::DoNotOptimize(list->ValueCount());
  }
}
BENCHMARK(BM_DataControllerValueListLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
