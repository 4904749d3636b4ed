// Memory given back: a user's road through the library on the sales file (BenchSalesFile.h),
// with the resident memory of the process (VmRSS) and the heap in use (malloc's, mallinfo2)
// after each step:
//   start       the headless backend and the units started, nothing made yet;
//   warm        a table view and a pivot grid over a 10-record file shown and freed: what the
//               first of them take once (fonts, glyphs, the form's buffers) is no file's memory;
//   open        the CSV query opened on the file;
//   grid        a data-set table view over it on a form, shown;
//   group       the view grouped by category and subcategory with a group sum of the amount,
//               every group expanded;
//   db pivot    a pivot grid bound to the query (rows category and the date's year, columns qty
//               in intervals of 100 and the date's day of the week, the Sum of the amount);
//   pivot       an unbound pivot grid of the same layout, its values set from the view;
//   - pivot, - db pivot, - grid: each freed in turn;
//   closed      the query closed and freed: nothing over the file is left;
//   small file  a 10-record file opened with a table view over it, shown, then freed;
// then a program that keeps its grid and opens the next file in it:
//   open again  the file opened in a new query, a table view over it, grouped as above;
//   closed kept the query closed, the view still bound to it;
//   small kept  the same query opened on the 10-record file, the view grouped and sorted.
// Also the large blocks (cxAllocateLarge) in use, the most of them in use during the step, those
// kept for reuse, and the CPU time of the step.
// Targets: after the last data set, controller and grid are freed ("closed"), and with the
// small file open, the resident memory is at most that of "warm" plus 16 MB; freeing a grid or
// a pivot grid never raises it; with the small file open in the kept grid, at most that of
// "start" plus 16 MB (what the records of the big file held went with them). The program prints each step and whether the targets held,
// and the counters rss_<step>_MB, held (1 or 0).
//
// `bench_memory [--records=N]` (1,000,000 by default; the file is written into a temporary
// folder) or with KORVAN_ANALYSIS_CSV naming the file (e.g. the peer comparison's
// ~/.cache/korvan-peers/data/sales-v1-10000000.csv). One run per process: the road is the
// process's whole life.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <iterator>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "BenchGrid.h"
#include "BenchMemory.h"
#include "BenchSalesFile.h"
#include "data/cxCustomData.h"
#include "data/cxDataStorage.h"
#include "db/ADODB.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridDBTableView.h"
#include "pivotgrid/cxDBPivotGrid.h"
#include "pivotgrid/cxPivotGridDataBuilder.h"

using namespace korvan;

namespace fs = std::filesystem;

namespace {

constexpr double kMB = 1024.0 * 1024.0;
constexpr double kSlackMB = 16;

long gRecords = 1000000;

struct Step {
  std::string name;
  double rss = 0, heap = 0, largeInUse = 0, largeMost = 0, largeKept = 0, cpuMs = 0;
};

double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The memory after a step, and the CPU time it took since the step before.
Step Measure(const char* name) {
  static double last = CpuMs();
  double now = CpuMs();
  struct mallinfo2 mi = mallinfo2();
  TcxLargeBlockUsage large = cxLargeBlockUsage(true);
  Step s{name,
         double(ResidentBytes("VmRSS")) / kMB,
         double(mi.uordblks + mi.hblkhd) / kMB,
         double(large.InUse) / kMB,
         double(large.Most) / kMB,
         double(large.Kept) / kMB,
         now - last};
  last = CpuMs();
  return s;
}

// A folder of files for the CSV query, removed at the end.
struct TempFolder {
  fs::path dir = fs::temp_directory_path() / ("korvan-bench-memory-" + std::to_string(::getpid()));
  TempFolder() { fs::create_directories(dir); }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// The CSV query over one file and a data source for it.
struct Query {
  TADOQuery q{nullptr};
  TDataSource src{nullptr};
  explicit Query(const fs::path& file) {
    q.SetCursorType(ctStatic);
    q.SetLockType(ltReadOnly);
    src.SetDataSet(&q);
    Open(file);
  }
  // Opens the query on the file (closed first).
  void Open(const fs::path& file) {
    q.Close();
    q.SetConnectionString("Extended Properties=\"DBQ=" + file.parent_path().string() + "\"");
    q.SQL()->SetText("SELECT * FROM " + file.filename().string());
    q.Open();
  }
};

// A table view over the query on a form of its own, shown.
struct GridForm : benchgrid::TBenchGridForm {
  TcxGridDBTableView* view;
  explicit GridForm(Query& query)
      : TBenchGridForm({InitializeADODB, InitializeCxGridDBTableView}, 1024, 768),
        view(AddView<TcxGridDBTableView>()) {
    // As the program does: the columns made while the query's controls are disabled.
    query.q.DisableControls();
    view->GetDataController()->SetDataSource(&query.src);
    view->GetDataController()->CreateAllItems();
    query.q.EnableControls();
    Show();
  }
  // The columns come in the file's order.
  static int IndexOf(std::string_view name) {
    static const std::string_view names[] = {"id", "category", "subcategory", "amount", "date", "qty"};
    return int(std::find(std::begin(names), std::end(names), name) - std::begin(names));
  }
  TcxGridColumn* Column(std::string_view name) { return view->GetColumn(IndexOf(name)); }
  // Grouped by category and subcategory with a group sum of the amount, every group expanded.
  void Group() {
    view->BeginUpdate();
    view->DataController()->Summary()->DefaultGroupSummaryItems()->AddLinked(Column("amount"), spGroup, "", skSum);
    Column("category")->SetGroupIndex(0);
    Column("subcategory")->SetGroupIndex(1);
    view->EndUpdate();
    view->DataController()->Groups()->FullExpand();
    benchheadless::PumpMessages();
  }
};

// The pivot layout: rows category and year, columns qty in hundreds and the weekday, data the
// Sum of the amount.
struct PivotLayout {
  const char* name;
  const char* type;
  TcxPivotGridFieldArea area;
  TcxPivotGridGroupInterval interval;
};
const PivotLayout kPivot[] = {{"category", "String", faRow, giDefault},
                              {"date", "DateTime", faRow, giDateYear},
                              {"qty", "Integer", faColumn, giNumeric},
                              {"date", "DateTime", faColumn, giDateDayOfWeek},
                              {"amount", "Float", faData, giDefault}};

// Fields of the layout on a grid, placed inside an update bracket; `bind` binds each.
template <class Bind>
void ArrangePivot(TcxCustomPivotGrid* grid, Bind bind) {
  grid->BeginUpdate();
  for (const PivotLayout& l : kPivot) {
    TcxPivotGridField* f = grid->CreateField();
    bind(f, l);
    f->SetArea(l.area);
    f->SetGroupInterval(l.interval);
    if (l.interval == giNumeric) f->SetGroupIntervalRange(100);
    if (l.area == faData) f->SetSummaryType(stSum);
    f->SetVisible(true);
  }
  grid->EndUpdate();
}

// The grand total, read so that the grid calculates its cells.
double GrandTotal(TcxCustomPivotGrid* grid) {
  TcxPivotGridDataBuilder* b = grid->DataBuilder();
  Variant v;
  b->RowRoot()->GetCrossCell(b->ColumnRoot())->GetSummaryValue(grid->Fields(int(std::size(kPivot)) - 1), stSum, v);
  return v.IsNull() ? 0 : v.AsDouble();
}

// A pivot grid of the layout bound to the query.
TcxDBPivotGrid* NewDBPivot(TComponent* owner, Query& query) {
  auto* grid = new TcxDBPivotGrid(owner);
  ArrangePivot(grid, [](TcxPivotGridField* f, const PivotLayout& l) {
    static_cast<TcxDBPivotGridField*>(f)->DataBinding()->SetFieldName(l.name);
  });
  grid->SetDataSource(&query.src);
  return grid;
}

void BM_MemoryRoad(benchmark::State& state) {
  TempFolder folder;
  fs::path big;
  if (const char* given = std::getenv("KORVAN_ANALYSIS_CSV")) {
    big = given;
  } else {
    big = folder.dir / "sales.csv";
    benchsales::WriteCsv(big, gRecords);
  }
  fs::path small = folder.dir / "small" / "sales.csv";
  fs::create_directories(small.parent_path());
  benchsales::WriteCsv(small, 10);
  benchheadless::StartHeadless({InitializeADODB, InitializeCxGridDBTableView, InitializeCxDBPivotGrid});

  std::vector<Step> steps;
  long records = 0;  // of the big file, as the query read them
  for (auto _ : state) {
    steps.push_back(Measure("start"));
    {
      // What the first grid and pivot grid of a program take once (fonts, glyphs, the form's
      // buffers) is no memory of a file: the small file shown once and freed first.
      Query smallQuery(small);
      GridForm smallForm(smallQuery);
      auto owner = MakeFreePtr<TComponent>(nullptr);
      GrandTotal(NewDBPivot(owner.get(), smallQuery));
    }
    steps.push_back(Measure("warm"));
    auto query = std::make_unique<Query>(big);
    records = long(query->q.RecordCount());
    steps.push_back(Measure("open"));
    auto form = std::make_unique<GridForm>(*query);
    steps.push_back(Measure("grid"));
    TcxGridDBTableView* view = form->view;
    form->Group();
    steps.push_back(Measure("group"));

    auto owner = MakeFreePtr<TComponent>(nullptr);
    TcxDBPivotGrid* dbPivot = NewDBPivot(owner.get(), *query);
    double dbTotal = GrandTotal(dbPivot);
    steps.push_back(Measure("db pivot"));

    auto* pivot = new TcxCustomPivotGrid(owner.get());
    ArrangePivot(pivot, [](TcxPivotGridField* f, const PivotLayout& l) { f->DataBinding()->SetValueType(l.type); });
    {
      TcxCustomDataController* from = view->DataController();
      TcxCustomDataController* to = pivot->DataController();
      int columns[std::size(kPivot)];
      for (std::size_t i = 0; i < std::size(kPivot); ++i) columns[i] = GridForm::IndexOf(kPivot[i].name);
      int n = from->GetRecordCount();
      pivot->BeginUpdate();
      to->SetRecordCount(n);
      for (int r = 0; r < n; ++r)
        for (std::size_t i = 0; i < std::size(kPivot); ++i) to->SetValue(r, int(i), from->GetValue(r, columns[i]));
      pivot->EndUpdate();
    }
    double total = GrandTotal(pivot);
    steps.push_back(Measure("pivot"));
    if (total == 0 || dbTotal == 0) state.SkipWithError("no sums");

    pivot->Free();
    steps.push_back(Measure("- pivot"));
    dbPivot->Free();
    steps.push_back(Measure("- db pivot"));
    form.reset();
    steps.push_back(Measure("- grid"));
    query.reset();
    owner.reset();
    steps.push_back(Measure("closed"));

    {
      Query smallQuery(small);
      GridForm smallForm(smallQuery);
      steps.push_back(Measure("small file"));
    }

    // The grid stays; its query is closed and opened on the next file.
    query = std::make_unique<Query>(big);
    form = std::make_unique<GridForm>(*query);
    form->Group();
    steps.push_back(Measure("open again"));
    query->q.Close();
    benchheadless::PumpMessages();
    steps.push_back(Measure("closed kept"));
    query->Open(small);
    form->Group();
    form->Column("amount")->SetSortOrder(soDescending);
    benchheadless::PumpMessages();
    steps.push_back(Measure("small kept"));
    form.reset();
    query.reset();
  }

  const double start = steps[0].rss, warm = steps[1].rss;
  std::printf("\n%ld records (%s); MB but the CPU time\n%-12s %8s %8s %13s %13s %8s %8s\n", records,
              big.string().c_str(), "step", "RSS", "heap", "large in use", "(most in it)", "kept", "CPU ms");
  for (const Step& s : steps)
    std::printf("%-12s %8.1f %8.1f %13.1f %13.1f %8.1f %8.1f\n", s.name.c_str(), s.rss, s.heap, s.largeInUse,
                s.largeMost, s.largeKept, s.cpuMs);
  bool held = true;
  for (const Step& s : steps) {
    if ((s.name == "closed" || s.name == "small file") && s.rss > warm + kSlackMB) {
      std::printf("target missed: %s %.1f MB > warm %.1f + %.0f MB\n", s.name.c_str(), s.rss, warm, kSlackMB);
      held = false;
    }
    if (s.name == "small kept" && s.rss > start + kSlackMB) {
      std::printf("target missed: %s %.1f MB > start %.1f + %.0f MB\n", s.name.c_str(), s.rss, start, kSlackMB);
      held = false;
    }
  }
  for (std::size_t i = 1; i < steps.size(); ++i) {
    if (steps[i].name[0] == '-' && steps[i].rss > steps[i - 1].rss) {
      std::printf("target missed: freeing (%s) raised resident memory by %.1f MB\n", steps[i].name.c_str(),
                  steps[i].rss - steps[i - 1].rss);
      held = false;
    }
  }
  std::printf(
      "target (after freeing: at most warm + %.0f MB; freeing raises nothing; the small file in the kept grid: at "
      "most start + %.0f MB): %s\n\n",
      kSlackMB, kSlackMB, held ? "held" : "missed");
  for (const Step& s : steps) {
    std::string key = "rss_" + s.name + "_MB";
    for (char& c : key)
      if (c == ' ') c = '_';
    state.counters[key] = s.rss;
  }
  state.counters["held"] = held ? 1 : 0;
}
BENCHMARK(BM_MemoryRoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a.rfind("--records=", 0) == 0) gRecords = std::atol(argv[i] + 10);
  }
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i)
    if (std::string_view(argv[i]).rfind("--records=", 0) != 0) rest.push_back(argv[i]);
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
