// Master rows: laying out and painting one screen of a master view whose visible master rows
// are expanded (each with a detail of four records in its details site), over 1,000 and over
// 100,000 master records in one run. Target: 100,000 within 1.5x of 1,000 (only the rows laid
// out calculate their details sites).
#include <benchmark/benchmark.h>

#include "bench/BenchGrid.h"
#include "db/ADODB.h"
#include "db/MemDataSet.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridDBTableView.h"
#include "gridviews/cxGridRows.h"

using namespace korvan;

namespace {

constexpr int kExpanded = 40;  // more than one screen shows

// The data sets come first: they outlive the form and its views bound to them.
struct TBenchMasterData {
  TMemDataSet masters{nullptr}, details{nullptr};
  TDataSource masterSource{nullptr}, detailSource{nullptr};
};

struct TBenchMaster : TBenchMasterData, benchgrid::TBenchGridForm {
  TcxGridDBTableView* master;
  TcxGridDBTableView* detail;

  explicit TBenchMaster(int records) : TBenchGridForm({InitializeADODB, InitializeCxGridDBTableView}, 1024, 768) {
    masters.AddFieldDef("Id", ftInteger);
    masters.AddFieldDef("Name", ftString, 20);
    for (int i = 0; i < records; ++i) masters.AppendRow({Variant(i), Variant("Master " + std::to_string(i))});
    masters.Open();
    masterSource.SetDataSet(&masters);
    details.AddFieldDef("Id", ftInteger);
    details.AddFieldDef("Item", ftString, 20);
    for (int i = 0; i < kExpanded; ++i)
      for (int k = 0; k < 4; ++k) details.AppendRow({Variant(i), Variant("Item " + std::to_string(k))});
    details.Open();
    detailSource.SetDataSet(&details);
    TcxGridLevel* level = grid->Levels()->Add();
    master = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
    master->SetName("master");
    level->SetGridView(master);
    master->GetOptionsView()->SetGroupByBox(false);
    master->GetDataController()->SetDataSource(&masterSource);
    master->GetDataController()->CreateAllItems();
    master->GetDataController()->SetKeyFieldNames("Id");
    detail = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
    detail->SetName("detail");
    detail->GetOptionsView()->SetGroupByBox(false);
    level->Add()->SetGridView(detail);
    detail->GetDataController()->SetDataSource(&detailSource);
    detail->GetDataController()->CreateAllItems();
    detail->GetDataController()->SetDetailKeyFieldNames("Id");
    detail->GetDataController()->SetMasterKeyFieldNames("Id");
    Show();
    for (int i = 0; i < kExpanded; ++i) master->DataController()->ChangeDetailExpanding(i, true);
    benchgrid::PumpMessages();
  }
  // One screen laid out and painted.
  void LayOutAndPaint() {
    master->ViewInfo()->PlaceAndCalculate(master->Site()->BoundsRect());
    master->Painter()->Invalidate();
    master->Site()->Update();
  }
};

TBenchMaster& Shown(int records) {
  return benchgrid::OnlyFixture<TBenchMaster>({InitializeADODB, InitializeCxGridDBTableView}, records);
}

void BM_MasterScreen(benchmark::State& state) {
  TBenchMaster& t = Shown(int(state.range(0)));
  for (auto _ : state) t.LayOutAndPaint();
  auto* rows = static_cast<TcxGridRowsViewInfo*>(t.master->GetViewInfo()->RecordsViewInfo());
  int sites = 0;
  for (Integer i = 0; i < rows->Count(); ++i)
    if (auto* row = dynamic_cast<TcxGridMasterDataRowViewInfo*>(rows->Row(i)))
      sites += row->IsDetailsSiteVisible() && row->DetailsSiteViewInfo()->HasActiveGridView();
  state.counters["rows"] = rows->Count();
  state.counters["details"] = sites;
}
BENCHMARK(BM_MasterScreen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
