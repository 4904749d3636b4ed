// The record-based view's data: a record-count change over 1,000,000 rows (wrappers freed,
// slots sized anew) against filling a plain vector of 1,000,000 null pointers (target: within
// 3x), and one item per field for 255 fields against 25 (target: within 15x).
#include <benchmark/benchmark.h>

#include "bench/BenchGrid.h"
#include "db/MemDataSet.h"
#include "grid/cxGrid.h"
#include "grid/cxGridDBDataDefinitions.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// Measures the reset of a view's record wrappers and the creation of its items, using subclasses
// that add little beyond a constructor and class info. The view template hands these classes to
// its base through the class getters it overrides, so the work timed is that of the base classes.
// One shared form holds two views: one has 1,000,000 records of its own for the reset, the other
// is bound to a data set while its items are made. A plain vector fill gives the reset its floor.
constexpr int kRows = 1000000;

// The function static gives each T one class info, made on the first call, so its address can
// serve as the identity of the class. Name and parent count only in that first call; later calls
// for the same T return the same pointer.
template <class T>
TClass ClassOf(const char* name, TClass parent) {
  static const TClassInfo info(name, parent, rtl_detail::FactoryOf<T>());
  return &info;
}

class TBenchViewInfo : public TcxCustomGridViewInfo {
 public:
  explicit TBenchViewInfo(TcxCustomGridView* v) : TcxCustomGridViewInfo(v) {}
  static TClass StaticClass() { return ClassOf<TBenchViewInfo>("TBenchViewInfo", TcxCustomGridViewInfo::StaticClass()); }
};
class TBenchController : public TcxCustomGridController {
 public:
  explicit TBenchController(TcxCustomGridView* v) : TcxCustomGridController(v) {}
  static TClass StaticClass() { return ClassOf<TBenchController>("TBenchController", TcxCustomGridController::StaticClass()); }
};
class TBenchPainter : public TcxCustomGridPainter {
 public:
  explicit TBenchPainter(TcxCustomGridView* v) : TcxCustomGridPainter(v) {}
  static TClass StaticClass() { return ClassOf<TBenchPainter>("TBenchPainter", TcxCustomGridPainter::StaticClass()); }
};
class TBenchRecord : public TcxCustomGridRecord {
 public:
  using TcxCustomGridRecord::TcxCustomGridRecord;
};
class TBenchViewData : public TcxCustomGridTableViewData {
 public:
  explicit TBenchViewData(TcxCustomGridView* v) : TcxCustomGridTableViewData(v) {}
  static TClass StaticClass() { return ClassOf<TBenchViewData>("TBenchViewData", TcxCustomGridTableViewData::StaticClass()); }
  TClass ClassType() const override { return StaticClass(); }
  TcxGridRecordClass GetRecordClass(const TcxRowInfo&) override { return GridRecordClassOf<TBenchRecord>(); }
};
class TBenchColumn : public TcxCustomGridTableItem {
 public:
  explicit TBenchColumn(TComponent* owner) : TcxCustomGridTableItem(owner) {}
  // The registered name differs from the C++ type: code that asks the class for its name sees
  // TcxGridDBColumn.
  static TClass StaticClass() { return ClassOf<TBenchColumn>("TcxGridDBColumn", TcxCustomGridTableItem::StaticClass()); }
  TClass ClassType() const override { return StaticClass(); }
};
// DC is the data controller class and must also supply kViewName. Each DC makes a separate view
// type with a class info of its own, named TBenchOwnView for one and TBenchDBView for the other.
template <class DC>
class TBenchView : public TcxCustomGridTableView {
 public:
  explicit TBenchView(TComponent* owner) : TcxCustomGridTableView(owner) {}
  static TClass StaticClass() { return ClassOf<TBenchView>(DC::kViewName, TcxCustomGridTableView::StaticClass()); }
  TClass ClassType() const override { return StaticClass(); }
  TClass GetControllerClass() override { return TBenchController::StaticClass(); }
  TcxDataControllerClass GetDataControllerClass() override { return DataControllerClassOf<DC>(); }
  TClass GetPainterClass() override { return TBenchPainter::StaticClass(); }
  TClass GetViewDataClass() override { return TBenchViewData::StaticClass(); }
  TClass GetViewInfoClass() override { return TBenchViewInfo::StaticClass(); }
  TClass GetItemClass() override { return TBenchColumn::StaticClass(); }
};

struct TOwnRecords : TcxGridDataController {
  using TcxGridDataController::TcxGridDataController;
  static constexpr const char* kViewName = "TBenchOwnView";
};
struct TDataSetRecords : TcxGridDBDataController {
  using TcxGridDBDataController::TcxGridDBDataController;
  static constexpr const char* kViewName = "TBenchDBView";
};

struct TBenchGrid : benchgrid::TBenchGridForm {
  TBenchView<TDataSetRecords>* view;
  TBenchView<TOwnRecords>* ownView;
  TBenchGrid() : TBenchGridForm({InitializeCxGrid}) {
    view = AddView<TBenchView<TDataSetRecords>>();
    view->SetName("View");
    ownView = AddView<TBenchView<TOwnRecords>>();
    // Only the count is set and no values are filled in: the reset is about record wrappers and
    // their slots.
    ownView->DataController()->SetRecordCount(kRows);
  }
};

TBenchGrid& Grid() {
  static TBenchGrid g;
  return g;
}

// A record-count change with a screenful of wrappers made since the last one.
void BM_ResetRecords(benchmark::State& state) {
  TBenchGrid& g = Grid();
  auto* data = static_cast<TBenchViewData*>(g.ownView->ViewData());
  // Sizes the slots before the timing, so that the first pass starts from the same state as the
  // later ones.
  data->ResetRecords(kRows);
  for (auto _ : state) {
    state.PauseTiming();
    // Each reset frees the wrappers, so they are made again, untimed, in every pass; otherwise
    // only the slots would be measured.
    for (int i = 0; i < 50; ++i) data->FetchRecord(i);
    state.ResumeTiming();
    data->ResetRecords(kRows);
    benchmark::DoNotOptimize(data->CountRecords());
  }
}
BENCHMARK(BM_ResetRecords)->Unit(benchmark::kMillisecond);

// The floor: the same number of null pointers into a vector that keeps its capacity.
void BM_FillNullPointers(benchmark::State& state) {
  std::vector<void*> slots;
  for (auto _ : state) {
    slots.assign(size_t(kRows), nullptr);
    benchmark::DoNotOptimize(slots.data());
  }
}
BENCHMARK(BM_FillNullPointers)->Unit(benchmark::kMillisecond);

// One item per field of an open data set, after the previous items are cleared.
void BM_CreateAllItems(benchmark::State& state) {
  TBenchGrid& g = Grid();
  const int n = int(state.range(0));
  TMemDataSet ds(nullptr);
  for (int i = 0; i < n; ++i) ds.AddFieldDef("Field " + std::to_string(i), ftString, 10);
  ds.Open();
  TDataSource source(nullptr);
  source.SetDataSet(&ds);
  auto* dc = static_cast<TcxGridDBDataController*>(g.view->DataController());
  dc->SetDataSource(&source);
  for (auto _ : state) {
    state.PauseTiming();
    g.view->ClearItems();
    state.ResumeTiming();
    dc->CreateAllItems();
  }
  // The grid is static and outlives ds and source, which are locals. Its items and its data source
  // are dropped here, before the two are destroyed on return.
  g.view->ClearItems();
  dc->SetDataSource(nullptr);
  // Counted per field, so linear growth shows as equal rates for 25 and 255 fields. 255 is 10.2
  // times 25, which leaves the 15x target some slack.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CreateAllItems)->Arg(25)->Arg(255)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
