// Changes made one by one in a shown grid, as a program makes them: a form with an 800 x 600 grid
// on the headless backend, the steps in a button's click handler, the messages after the click
// (the layout and the paint) timed with it. Each road is one benchmark named ROAD/N, N the
// records: 2,000, 8,000, 32,000 and 128,000 (bench/peers/ab_viewroads.py runs the largest only where
// it takes under a minute); 1M200 runs at 1,000,000 only. Meant to run one road and size per
// fresh process (--benchmark_filter='^BoundDelete/2000/'): the first run is the first in the
// process, then up to five warm runs while the runs so far took less than a minute
// (KORVAN_VIEWROADS_WARM and KORVAN_VIEWROADS_BUDGET, in seconds, set others). Each run makes its
// form and records anew, untimed. Counters: "first_ms" and "warm_ms" (CPU time of the process,
// the warm runs' median), "first_pages" and "warm_pages" (fresh pages: minor page faults),
// "warm_runs"; a run whose rows come out other than the steps give stops with an error.
//
// The roads (N records deleted one by one keep 8 more, so the view never empties):
// - a data set shown in a DB table view (columns Id, Grp of 10 values, Name, Amount), `First();
//   Delete();` one by one: BoundDelete; BoundKeyed with KeyFieldNames "Id"; BoundSorted, the view
//   sorted by Name; BoundFiltered, the view filtered (Grp <> 3); BoundGrouped, grouped by Grp;
//   BoundRecNo, `RecNo` set at random before each Delete; BoundDataSetFiltered, the data set's
//   own filter (Grp <> 3);
// - an unbound table view (Grp of 10 values, Sub of 50, Amount 0-99,999, Price a float, Name a
//   text), a record at random deleted one by one with no handler: Selected (every row selected),
//   Grouped2 (by Grp and Sub), GroupSum (by Grp, a group Sum of Amount), GroupMinMaxAvg (a group
//   Min, Max and Average), GroupSumNulls (a group Sum of Amount, Null in every third record),
//   FilteredGrouped (Grp <> 3, grouped by Sub), FooterAvgMinMax (footer Average, Min, Max of
//   Amount), SortedText (by Name), SortedFloat (by Price), Sorted (by Amount), Filtered (Grp <> 3);
// - Amount up to 10^9, so that sums pass 32 bits: GroupNullsBig, grouped by Grp with a group and
//   a footer Sum of Amount, Null in every third record, records deleted at random; Appends and
//   Inserts, N records appended or inserted (at spread places) into N records of a view sorted
//   by Amount with a footer Sum of it, each new record Null until its three values are set;
// - 1M200: 200 records inserted at spread places into an unsorted view of 1,000,000 records,
//   each with its three values set.
// Developer build (KORVAN_DEV=1 scripts/build.sh bench_viewroads), one core (taskset).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchGrid.h"
#include "data/cxCustomData.h"
#include "data/cxDataStorage.h"
#include "db/ADODB.h"
#include "db/MemDataSet.h"
#include "gridviews/cxGridDBTableView.h"
#include "gridviews/cxGridTableView.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace {

constexpr int kKept = 8;

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long MinorFaults() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

template <class T>
T MedianOf(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? T() : v[v.size() / 2];
}

double EnvNumber(const char* name, double otherwise) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? std::atof(v) : otherwise;
}

// A shown form with a grid of 800 x 600 and a button; the view is made by the road.
struct TShownGrid {
  benchgrid::TBenchGridForm f{{InitializeADODB, InitializeCxGridTableView, InitializeCxGridDBTableView}, 800, 600};
  TButton* button = new TButton(f.form);
  TShownGrid() { button->SetParent(f.form); }
  // Runs `steps` as the button's click handler, then the messages that follow.
  void Click(const std::function<void()>& steps) {
    button->OnClick = [&steps](TObject*) { steps(); };
    button->Click();
    benchgrid::PumpMessages();
  }
};

// One run of a road: made (untimed) by the constructor of the road's fixture, then Step (timed);
// Wrong names what the rows show otherwise than the steps give, empty when right.
struct TRoadRun {
  virtual ~TRoadRun() = default;
  virtual void Step() = 0;
  virtual std::string Wrong() = 0;
};

// ---- the data set roads ----------------------------------------------------------------------

enum TBoundKind { bkPlain, bkKeyed, bkSorted, bkFiltered, bkGrouped, bkRecNo, bkDataSetFiltered };

struct TBoundRun : TRoadRun {
  TShownGrid g;
  TMemDataSet ds{nullptr};
  TDataSource source{nullptr};
  TcxGridDBTableView* view;
  int n;
  TBoundKind kind;
  int expected = 0;
  TBoundRun(int records, TBoundKind k) : n(records), kind(k) {
    ds.AddFieldDef("Id", ftInteger);
    ds.AddFieldDef("Grp", ftInteger);
    ds.AddFieldDef("Name", ftString, 20);
    ds.AddFieldDef("Amount", ftInteger);
    for (int i = 0; i < n + kKept; ++i)
      ds.AppendRow({Variant(i), Variant(int((i * 7919u) % 10u)), Variant("Name " + std::to_string((i * 7919) % (n + kKept))),
                    Variant(int((i * 104729u) % 100000u))});
    if (kind == bkDataSetFiltered) {
      ds.SetFilter("Grp <> 3");
      ds.SetFiltered(true);
    }
    source.SetDataSet(&ds);
    ds.Open();
    view = static_cast<TcxGridDBTableView*>(g.f.grid->CreateView(TcxGridDBTableView::StaticClass()));
    g.f.grid->Levels()->Add()->SetGridView(view);
    TcxGridDBDataController* dc = view->GetDataController();
    if (kind == bkKeyed) dc->SetKeyFieldNames("Id");
    dc->SetDataSource(&source);
    dc->CreateAllItems();
    if (kind == bkSorted) dc->ChangeItemSortOrder(2, soAscending);
    if (kind == bkFiltered) {
      dc->Filter()->AddItem(nullptr, view->GetColumn(1), foNotEqual, 3, "3");
      dc->Filter()->SetActive(true);
    }
    if (kind == bkGrouped) dc->Groups()->ChangeItemGroupIndex(1, 0);
    g.f.Show();
  }
  ~TBoundRun() override { view->GetDataController()->SetDataSource(nullptr); }
  void Step() override {
    std::mt19937 rng{unsigned(n)};
    g.Click([&] {
      for (int i = 0; i < n && ds.RecordCount() > kKept; ++i) {
        if (kind == bkRecNo)
          ds.SetRecNo(1 + Integer(rng() % unsigned(ds.RecordCount())));
        else
          ds.First();
        ds.Delete();
      }
    });
    expected = ds.RecordCount();
  }
  std::string Wrong() override {
    TcxCustomDataController* dc = view->DataController();
    if (dc->GetRecordCount() != expected)
      return "records " + std::to_string(dc->GetRecordCount()) + ", the data set " + std::to_string(expected);
    return {};
  }
};

// ---- the unbound roads -----------------------------------------------------------------------

enum TUnboundKind {
  ukSelected, ukGrouped2, ukGroupSum, ukGroupMinMaxAvg, ukGroupSumNulls, ukFilteredGrouped, ukFooterAvgMinMax,
  ukSortedText, ukSortedFloat, ukSorted, ukFiltered, ukGroupNullsBig, ukAppends, ukInserts, ukMillion
};

// Columns: 0 Grp (10 values), 1 Sub (50 values), 2 Amount, 3 Price (a float), 4 Name (a text).
enum { cGrp, cSub, cAmount, cPrice, cName, kColumns };

struct TUnboundRun : TRoadRun {
  TShownGrid g;
  TcxGridTableView* view;
  TcxCustomDataController* dc;
  int n;
  TUnboundKind kind;
  bool big, nulls;
  int records;  // at the start
  TUnboundRun(int count, TUnboundKind k) : n(count), kind(k) {
    big = kind == ukGroupNullsBig || kind == ukAppends || kind == ukInserts;
    nulls = kind == ukGroupSumNulls || kind == ukGroupNullsBig;
    view = g.f.AddView<TcxGridTableView>();
    for (int i = 0; i < kColumns; ++i) view->CreateItem();
    dc = view->DataController();
    for (int i : {cGrp, cSub, cAmount}) dc->ChangeValueTypeClass(i, TcxIntegerValueType::Class());
    dc->ChangeValueTypeClass(cPrice, TcxFloatValueType::Class());
    dc->ChangeValueTypeClass(cName, TcxStringValueType::Class());
    records = kind == ukMillion ? 1000000 : kind == ukAppends || kind == ukInserts ? n : n + kKept;
    dc->BeginUpdate();
    dc->SetRecordCount(records);
    for (int r = 0; r < records; ++r) {
      dc->SetValue(r, cGrp, int((r * 7919u) % 10u));
      dc->SetValue(r, cSub, int((r * 104729u) % 50u));
      dc->SetValue(r, cAmount, nulls && r % 3 == 0 ? Null() : Variant(Amount(r)));
      dc->SetValue(r, cPrice, double((r * 7919u) % 100000u) / 100.0 + 0.001 * (r % 7));
      dc->SetValue(r, cName, String("Name " + std::to_string((r * 7919u) % 100000u)));
    }
    TcxDataSummary* summary = dc->Summary();
    TcxGridColumn* amount = view->GetColumn(cAmount);
    auto groupItem = [&](TcxSummaryKind s) { summary->DefaultGroupSummaryItems()->AddLinked(amount, spGroup, "", s); };
    auto footerItem = [&](TcxSummaryKind s) { summary->FooterSummaryItems()->AddLinked(amount, spFooter, "", s); };
    switch (kind) {
      case ukSelected: view->GetOptionsSelection()->SetMultiSelect(true); break;
      case ukGrouped2:
        dc->Groups()->ChangeItemGroupIndex(cGrp, 0);
        dc->Groups()->ChangeItemGroupIndex(cSub, 1);
        break;
      case ukGroupSum: case ukGroupSumNulls:
        dc->Groups()->ChangeItemGroupIndex(cGrp, 0);
        groupItem(skSum);
        break;
      case ukGroupMinMaxAvg:
        dc->Groups()->ChangeItemGroupIndex(cGrp, 0);
        for (TcxSummaryKind s : {skMin, skMax, skAverage}) groupItem(s);
        break;
      case ukFilteredGrouped: case ukFiltered:
        dc->Filter()->AddItem(nullptr, view->GetColumn(cGrp), foNotEqual, 3, "3");
        dc->Filter()->SetActive(true);
        if (kind == ukFilteredGrouped) dc->Groups()->ChangeItemGroupIndex(cSub, 0);
        break;
      case ukFooterAvgMinMax:
        for (TcxSummaryKind s : {skAverage, skMin, skMax}) footerItem(s);
        break;
      case ukSortedText: dc->ChangeItemSortOrder(cName, soAscending); break;
      case ukSortedFloat: dc->ChangeItemSortOrder(cPrice, soAscending); break;
      case ukSorted: dc->ChangeItemSortOrder(cAmount, soAscending); break;
      case ukGroupNullsBig:
        dc->Groups()->ChangeItemGroupIndex(cGrp, 0);
        groupItem(skSum);
        footerItem(skSum);
        break;
      case ukAppends: case ukInserts:
        dc->ChangeItemSortOrder(cAmount, soAscending);
        footerItem(skSum);
        break;
      case ukMillion: break;
    }
    if (summary->FooterSummaryItems()->Count() > 0) view->GetOptionsView()->SetFooter(true);
    dc->EndUpdate();
    if (dc->Groups()->GroupingLevelCount() > 0) dc->Groups()->FullExpand();
    if (kind == ukSelected) dc->SelectAll();
    g.f.Show();
  }
  int Amount(int r) const { return big ? int((r * 104729ull) % 1000000000ull) : int((r * 104729u) % 100000u); }
  void Step() override {
    std::mt19937 rng{unsigned(n)};
    g.Click([&] {
      if (kind == ukAppends || kind == ukInserts || kind == ukMillion) {
        const int added = kind == ukMillion ? 200 : n;
        for (int i = 0; i < added; ++i) {
          // Spread places: the first at the middle, each next one a stride further, wrapping.
          const int count = dc->GetRecordCount();
          const int at = int((count / 2 + i * 7919ll) % count);
          const int r = kind == ukAppends ? dc->AppendRecord() : dc->InsertRecord(at);
          const int v = records + i;
          dc->SetValue(r, cGrp, int((v * 7919u) % 10u));
          dc->SetValue(r, cSub, int((v * 104729u) % 50u));
          dc->SetValue(r, cAmount, Amount(v));
        }
      } else {
        for (int i = 0; i < n; ++i) dc->DeleteRecord(kKept + int(rng() % unsigned(n - i)));
      }
    });
  }
  std::string Wrong() override {
    const int added = kind == ukMillion ? 200 : n;
    const int expected = kind == ukAppends || kind == ukInserts || kind == ukMillion ? records + added : kKept;
    if (dc->GetRecordCount() != expected)
      return "records " + std::to_string(dc->GetRecordCount()) + ", expected " + std::to_string(expected);
    if (kind == ukSelected && dc->CountSelectedRows() != dc->RowCount())
      return "selected " + std::to_string(dc->CountSelectedRows()) + " of " + std::to_string(dc->RowCount());
    return {};
  }
};

// ---- the runs ------------------------------------------------------------------------------------

void Measure(benchmark::State& state, const std::function<std::unique_ptr<TRoadRun>()>& make) {
  const int warmRuns = int(EnvNumber("KORVAN_VIEWROADS_WARM", 5));
  const double budget = EnvNumber("KORVAN_VIEWROADS_BUDGET", 60);
  for (auto _ : state) {
    state.PauseTiming();
    double first = 0, spent = 0;
    long firstPages = 0;
    std::vector<double> warm;
    std::vector<long> warmPages;
    std::string wrong;
    for (int i = 0; i <= warmRuns && (i == 0 || spent < budget) && wrong.empty(); ++i) {
      std::unique_ptr<TRoadRun> run = make();
      const long f0 = MinorFaults();
      const double t0 = CpuSeconds();
      run->Step();
      const double t = CpuSeconds() - t0;
      const long pages = MinorFaults() - f0;
      spent += t;
      wrong = run->Wrong();
      if (i == 0) {
        first = t;
        firstPages = pages;
      } else {
        warm.push_back(t);
        warmPages.push_back(pages);
      }
    }
    if (!wrong.empty()) state.SkipWithError(wrong.c_str());
    state.counters["first_ms"] = first * 1e3;
    state.counters["first_pages"] = double(firstPages);
    state.counters["warm_runs"] = double(warm.size());
    state.counters["warm_ms"] = warm.empty() ? first * 1e3 : MedianOf(warm) * 1e3;
    state.counters["warm_pages"] = double(warm.empty() ? firstPages : MedianOf(warmPages));
    state.ResumeTiming();
  }
}

struct TRoad {
  const char* name;
  std::function<std::unique_ptr<TRoadRun>(int)> make;
};

template <class TRun, class TKind>
TRoad Road(const char* name, TKind kind) {
  return {name, [kind](int n) { return std::unique_ptr<TRoadRun>(new TRun(n, kind)); }};
}

void RegisterRoads() {
  const TRoad roads[] = {
      Road<TBoundRun>("BoundDelete", bkPlain), Road<TBoundRun>("BoundKeyed", bkKeyed),
      Road<TBoundRun>("BoundSorted", bkSorted), Road<TBoundRun>("BoundFiltered", bkFiltered),
      Road<TBoundRun>("BoundGrouped", bkGrouped), Road<TBoundRun>("BoundRecNo", bkRecNo),
      Road<TBoundRun>("BoundDataSetFiltered", bkDataSetFiltered), Road<TUnboundRun>("Selected", ukSelected),
      Road<TUnboundRun>("Grouped2", ukGrouped2), Road<TUnboundRun>("GroupSum", ukGroupSum),
      Road<TUnboundRun>("GroupMinMaxAvg", ukGroupMinMaxAvg), Road<TUnboundRun>("GroupSumNulls", ukGroupSumNulls),
      Road<TUnboundRun>("FilteredGrouped", ukFilteredGrouped), Road<TUnboundRun>("FooterAvgMinMax", ukFooterAvgMinMax),
      Road<TUnboundRun>("SortedText", ukSortedText), Road<TUnboundRun>("SortedFloat", ukSortedFloat),
      Road<TUnboundRun>("Sorted", ukSorted), Road<TUnboundRun>("Filtered", ukFiltered),
      Road<TUnboundRun>("GroupNullsBig", ukGroupNullsBig), Road<TUnboundRun>("Appends", ukAppends),
      Road<TUnboundRun>("Inserts", ukInserts)};
  for (const TRoad& road : roads)
    for (int n : {2000, 8000, 32000, 128000}) {
      auto make = road.make;
      benchmark::RegisterBenchmark((std::string(road.name) + "/" + std::to_string(n)).c_str(),
                                   [make, n](benchmark::State& s) { Measure(s, [&] { return make(n); }); })
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  benchmark::RegisterBenchmark("1M200/1000000",
                               [](benchmark::State& s) {
                                 Measure(s, [] { return std::unique_ptr<TRoadRun>(new TUnboundRun(0, ukMillion)); });
                               })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterRoads();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
