// A user's analysis steps on an imported CSV file, through the public classes: the CSV query
// (`TADOQuery`), a data-set controller loaded from it, an unbound pivot grid and a pivot grid
// bound to the query. The file has six columns: id, category (50 texts), subcategory (1,000
// texts, a quarter of them "Gold ..."), amount (a float with two decimals), date (2020 to 2024)
// and qty (an integer 0-499); 1,000,000 records by default (KORVAN_ANALYSIS_RECORDS), 52 MB.
//
// Each step is one benchmark, meant to run alone in a fresh process (--benchmark_filter=
// ^BM_Group/): its first run is the first in the process, then five warm runs. A step holds all
// the work a user waits for, up to what the screen then shows. CPU time of the process.
// Counters: "first_ms", "warm_ms" (median of the warm runs), "min_ms", "max_ms", the fresh pages
// the step touched (minor page faults) "first_faults", "warm_faults" (median) and "max_faults"
// (the most of a warm run: a second run that takes fresh pages shows there), and for steps
// with an in-process reference (a plain loop over the stored values) "reference_ms" and
// "x_reference" (warm over the reference's median). The steps:
// - BM_Read: the CSV query's Open (read and parse); BM_ReadTopAll: the same with `SELECT TOP n`,
//   n above the file's records; BM_ReadTop100: `SELECT TOP 100` (the program's preview);
// - BM_Load: Open plus loading a new data-set controller (read + load);
// - BM_Memory: the peak resident memory of Open plus the load, less the memory before it,
//   against the file size (counters "peak_MB", "file_MB", "x_file"), and what stays resident
//   once the controller and the query are freed ("after_close_MB");
// - BM_RangeFilter: amount BETWEEN 1000 AND 2000 (the reference: a loop over the stored
//   doubles; target: at most 0.5x DuckDB's count(*) of it, bench/peers); BM_LikeFilter: subcategory LIKE '%Gold%' (the reference: string_view::find);
// - BM_Group: the first grouping of a newly loaded controller (its first row focused, as a grid
//   focuses it) by category and subcategory with a group sum of the amount, every group
//   expanded, the focused record's new row, and the first screen of rows read as a grid shows
//   them (a group row's value and sum, a data row's texts; the reference: a hash group-by);
//   BM_Regroup: the same on one controller after its grouping was cleared (the controller
//   keeps the groups of the same keys: a cache hit);
// - BM_FloatSort, BM_TextSort: sorting by amount, by subcategory (the reference: std::sort of
//   the stored values with their record numbers); BM_GroupedFloatSort: the first sort by amount
//   after the grouping above, to the first screen of rows (each run groups a new controller;
//   target: at most 0.5x DuckDB's row ids sorted by category, subcategory and amount, bench/peers);
// - BM_RoundFloatSort, BM_RoundNumberGroup, BM_RoundTextSort: a second look at the data on one
//   controller (a round: grouped by the two texts, sorted by the amount, both cleared; grouped by
//   qty and cleared; sorted by the subcategory and cleared; then the same steps again), the
//   second round's float sort after its grouping, its grouping by qty and its text sort, each to
//   the first screen of rows (each run loads a new controller and runs the steps before untimed);
// - BM_Positions: the row of every record of that grouping, expanded, after the rows moved;
//   BM_SelectAll: every row of it selected; BM_SelectedSort, BM_SelectedUnsort,
//   BM_SelectedUngroup: with every row selected, the sort by amount within the groups, that
//   sort cleared and the grouping cleared, to the first screen (the reference: the same with
//   nothing selected; target: BM_SelectedSort at most 2.0x it);
// - BM_PivotUnbound: the first full calculation of an unbound pivot grid (rows category, year
//   and quarter of the date; columns qty in intervals of 100 and the date's day of the week;
//   the Sum of the amount; every cell and total read), its values set beforehand;
//   BM_PivotQuery: the same of a pivot grid bound to the open query, loading its controller;
//   BM_PivotRebuild: one record's amount changed through the unbound grid's data controller,
//   the rebuild and every cell and total read; BM_PivotUnchanged: the same after its data
//   controller reported a change of every record with no value changed; BM_PivotRelayout: the
//   year field moved to the first row level (and back, in turn) and the first screen read (the
//   grid keeps the combinations of the same fields: a cache hit).
// Targets against an older tree (bench/peers/run.sh --ab, the trees alternated on one core):
// BM_PivotUnbound and BM_PivotRelayout at most 1.0x c47bdccb's CPU time, first run and warm,
// with no more fresh pages (a build that leaves no record out makes no per-record map).
//
// `bench_analysis --fresh-page-cost` prints the machine's cost of a fresh 4 KiB page (a page
// of a new anonymous mapping written once; CPU and wall time per page, median of five passes
// over 64 MB) as JSON and exits: the first run of every step pays it for each page it touches.
//
// KORVAN_ANALYSIS_CSV names the data file (else the program writes one in a temporary folder);
// `bench_analysis --write-csv=PATH [--records=N]` writes the file and exits. With
// KORVAN_ANALYSIS_DUMP naming a folder, BM_Group writes groups.csv (category, subcategory, sum
// in the grid's row order, the category's own line with an empty subcategory) and
// BM_PivotUnbound / BM_PivotQuery write pivot.csv / pivot_query.csv (category, year, quarter,
// band, weekday, sum for every cell of the trees, totals with empty keys); bench/peers/run.sh
// compares them with DuckDB's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string_view>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "BenchMemory.h"
#include "BenchSalesFile.h"
#include "data/cxCustomData.h"
#include "data/cxDBData.h"
#include "db/ADODB.h"
#include "pivotgrid/cxDBPivotGrid.h"
#include "pivotgrid/cxPivotGridDataBuilder.h"
#include "pivotgrid/cxPivotGridViewData.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace fs = std::filesystem;

namespace {

constexpr int kWarmRuns = 5;
// What a grid shows at first: rows of about 20 pixels on a 1080-line screen, less its headers,
// and (a pivot grid) columns of about 90 pixels on a 1920-pixel one.
constexpr int kScreenRows = 40, kScreenColumns = 20;

// ---------------------------------------------------------------------------------------------
// The data file

using benchsales::WriteCsv;

class CsvFile {
 public:
  CsvFile() {
    if (const char* given = std::getenv("KORVAN_ANALYSIS_CSV")) {
      path_ = given;
      return;
    }
    const char* records = std::getenv("KORVAN_ANALYSIS_RECORDS");
    dir_ = fs::temp_directory_path() / ("korvan-bench-analysis-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    path_ = dir_ / "sales.csv";
    WriteCsv(path_, records ? std::atol(records) : 1000000);
  }
  ~CsvFile() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string Folder() const { return path_.parent_path().string(); }
  std::string Table() const { return path_.filename().string(); }
  double Size() const { return double(fs::file_size(path_)); }

 private:
  fs::path dir_, path_;
};

CsvFile& File() {
  static CsvFile file;
  return file;
}

// The file for a dump, or empty when no dump is asked for.
std::string DumpPath(const char* name) {
  const char* dir = std::getenv("KORVAN_ANALYSIS_DUMP");
  return dir ? std::string(dir) + "/" + name : std::string();
}

// ---------------------------------------------------------------------------------------------
// Timing

double Seconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double CpuSeconds() { return Seconds(CLOCK_PROCESS_CPUTIME_ID); }

// The fresh pages the process has touched so far.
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

// The first run and the warm runs of a step: seconds and fresh pages.
struct Runs {
  double first = 0;
  long firstFaults = 0;
  std::vector<double> warm;
  std::vector<long> warmFaults;
  double Median() const { return MedianOf(warm); }
};

// Runs `prepare` (untimed) and `step` (timed) once and then kWarmRuns times.
Runs Measure(const std::function<void()>& prepare, const std::function<void()>& step) {
  Runs r;
  for (int i = 0; i <= kWarmRuns; ++i) {
    prepare();
    long f0 = MinorFaults();
    double t0 = CpuSeconds();
    step();
    double t = CpuSeconds() - t0;
    long f = MinorFaults() - f0;
    if (i == 0) {
      r.first = t;
      r.firstFaults = f;
    } else {
      r.warm.push_back(t);
      r.warmFaults.push_back(f);
    }
  }
  return r;
}

// The cost of a fresh page: each pass maps 64 MB, writes one byte of every 4 KiB page and
// unmaps it; microseconds of CPU and of wall time per page, the medians of five passes.
void PrintFreshPageCost() {
  constexpr std::size_t kBytes = std::size_t(64) << 20, kPage = 4096, kPages = kBytes / kPage;
  std::vector<double> cpu, wall, faults;
  for (int pass = 0; pass < 5; ++pass) {
    void* m = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) {
      std::perror("mmap");
      std::exit(1);
    }
    auto* bytes = static_cast<volatile char*>(m);
    long f0 = MinorFaults();
    double c0 = CpuSeconds(), w0 = Seconds(CLOCK_MONOTONIC);
    for (std::size_t i = 0; i < kPages; ++i) bytes[i * kPage] = 1;
    wall.push_back((Seconds(CLOCK_MONOTONIC) - w0) * 1e6 / kPages);
    cpu.push_back((CpuSeconds() - c0) * 1e6 / kPages);
    faults.push_back(double(MinorFaults() - f0) / kPages);
    munmap(m, kBytes);
  }
  std::printf("{\"us_per_page_cpu\": %.3f, \"us_per_page_wall\": %.3f, \"faults_per_page\": %.3f, \"pages\": %zu}\n",
              MedianOf(cpu), MedianOf(wall), MedianOf(faults), kPages);
}

// The reference's median over kWarmRuns runs.
double ReferenceSeconds(const std::function<void()>& step) { return Measure([] {}, step).Median(); }

void Report(benchmark::State& state, const Runs& r, double reference = 0) {
  state.counters["first_ms"] = r.first * 1e3;
  state.counters["warm_ms"] = r.Median() * 1e3;
  state.counters["min_ms"] = *std::min_element(r.warm.begin(), r.warm.end()) * 1e3;
  state.counters["max_ms"] = *std::max_element(r.warm.begin(), r.warm.end()) * 1e3;
  state.counters["first_faults"] = double(r.firstFaults);
  state.counters["warm_faults"] = double(MedianOf(r.warmFaults));
  state.counters["max_faults"] = double(*std::max_element(r.warmFaults.begin(), r.warmFaults.end()));
  if (reference > 0) {
    state.counters["reference_ms"] = reference * 1e3;
    state.counters["x_reference"] = r.Median() / reference;
  }
}

// ---------------------------------------------------------------------------------------------
// The query and a data-set controller

enum Column { Id, Category, Subcategory, Amount, Date, Qty, ColumnCount };
const char* const kNames[ColumnCount] = {"id", "category", "subcategory", "amount", "date", "qty"};

struct Source {
  TADOQuery q{nullptr};
  TDataSource src{nullptr};
  TObject items[ColumnCount];
  Source() {
    q.SetCursorType(ctStatic);
    q.SetLockType(ltReadOnly);
    q.SetConnectionString("Extended Properties=\"DBQ=" + File().Folder() + "\"");
    q.SQL()->SetText("SELECT * FROM " + File().Table());
    src.SetDataSet(&q);
  }
  // A new controller with one item per column, loaded from the open query.
  TFreePtr<TcxDBDataController> Load() {
    auto d = MakeFreePtr<TcxDBDataController>(nullptr);
    for (int i = 0; i < ColumnCount; ++i) {
      d->AddItem(&items[i]);
      d->ChangeItemFieldName(i, kNames[i]);
    }
    d->SetDataSource(&src);
    return d;
  }
};

// The query, open, and a controller loaded from it.
struct Scene {
  Source s;
  TFreePtr<TcxDBDataController> controller;
  TcxDBDataController& c;
  Scene() : controller((s.q.Open(), s.Load())), c(*controller) { c.Filter()->SetActive(true); }
  TcxValueDef* Def(int item) { return c.Fields()->Items(item)->ValueDef(); }
};

Scene& Shared() {
  static Scene s;
  return s;
}

// Stored values read in place.
std::string_view StoredText(TcxValueDef* def, const Byte* b) {
  if (def->IsNullIn(b)) return {};
  const String* text = *reinterpret_cast<String* const*>(def->DataArea(b));
  return *text;
}

double StoredFloat(TcxValueDef* def, const Byte* b) {
  double d;
  std::memcpy(&d, def->DataArea(b), sizeof d);
  return d;
}

// The stored values the references work on, copied once.
struct Columns {
  std::vector<std::string_view> category, subcategory;
  std::vector<double> amount;
  explicit Columns(Scene& s) {
    TcxDataStorage* storage = s.c.Storage();
    TcxValueDef *c = s.Def(Category), *sc = s.Def(Subcategory), *a = s.Def(Amount);
    for (int i = 0, n = storage->RecordsCount(); i < n; ++i) {
      const Byte* b = storage->BufferOf(i);
      category.push_back(StoredText(c, b));
      subcategory.push_back(StoredText(sc, b));
      amount.push_back(StoredFloat(a, b));
    }
  }
};

// ---------------------------------------------------------------------------------------------
// Read and load

void BM_Read(benchmark::State& state) {
  Source s;
  for (auto _ : state) {
    Runs r = Measure([&] { s.q.Close(); }, [&] { s.q.Open(); });
    if (s.q.RecordCount() <= 0) state.SkipWithError("no records read");
    Report(state, r);
  }
}
BENCHMARK(BM_Read)->Iterations(1)->Unit(benchmark::kMillisecond);

// The read with a record limit: `SELECT TOP n *`, n above the file's records (BM_ReadTopAll,
// as fast as BM_Read) and 100 (BM_ReadTop100, the program's preview: only the file's beginning).
void ReadTopStep(benchmark::State& state, long long top, long long expected) {
  Source s;
  s.q.SQL()->SetText("SELECT TOP " + std::to_string(top) + " * FROM " + File().Table());
  for (auto _ : state) {
    Runs r = Measure([&] { s.q.Close(); }, [&] { s.q.Open(); });
    if (expected > 0 && s.q.RecordCount() != expected) state.SkipWithError("not the records asked for");
    if (s.q.RecordCount() <= 0) state.SkipWithError("no records read");
    Report(state, r);
  }
}

void BM_ReadTopAll(benchmark::State& state) { ReadTopStep(state, 1000000000, 0); }
BENCHMARK(BM_ReadTopAll)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReadTop100(benchmark::State& state) { ReadTopStep(state, 100, 100); }
BENCHMARK(BM_ReadTop100)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  Source s;
  TFreePtr<TcxDBDataController> d;
  for (auto _ : state) {
    Runs r = Measure(
        [&] {
          d.reset();
          s.q.Close();
        },
        [&] {
          s.q.Open();
          d = s.Load();
        });
    if (d->GetRecordCount() != s.q.RecordCount()) state.SkipWithError("not every record was loaded");
    Report(state, r);
  }
}
BENCHMARK(BM_Load)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Memory(benchmark::State& state) {
  double size = File().Size();
  for (auto _ : state) {
    std::size_t before = ResidentBytes("VmRSS");
    ResetResidentPeak();
    std::size_t peak = 0;
    {
      Source s;
      s.q.Open();
      auto d = s.Load();
      peak = ResidentBytes("VmHWM");
      if (d->GetRecordCount() <= 0) state.SkipWithError("no records loaded");
    }
    // What stays resident once the controller and the query are gone.
    std::size_t after = ResidentBytes("VmRSS");
    state.counters["peak_MB"] = double(peak - std::min(peak, before)) / 1e6;
    state.counters["file_MB"] = size / 1e6;
    state.counters["x_file"] = double(peak - std::min(peak, before)) / size;
    state.counters["after_close_MB"] = double(after - std::min(after, before)) / 1e6;
  }
}
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Filters

// The plain loop: the records whose stored value passes `test`.
template <class Test>
std::size_t PlainFilter(Scene& s, Test test) {
  std::vector<int> kept;
  TcxDataStorage* storage = s.c.Storage();
  for (int r = 0, n = storage->RecordsCount(); r < n; ++r)
    if (test(storage->BufferOf(r))) kept.push_back(r);
  return kept.size();
}

void FilterStep(benchmark::State& state, int item, TcxFilterOperatorKind kind, const Variant& value,
                const String& text, const std::function<std::size_t(Scene&)>& plain) {
  Scene& s = Shared();
  TcxDataFilterCriteria* filter = s.c.Filter();
  std::size_t expected = 0;
  double reference = ReferenceSeconds([&] { expected = plain(s); });
  for (auto _ : state) {
    Runs r = Measure([&] { filter->RemoveAllItems(); },
                     [&] { filter->AddItem(nullptr, &s.s.items[item], kind, value, text); });
    if (std::size_t(s.c.FilteredRecordCount()) != expected)
      state.SkipWithError(("the filter kept " + std::to_string(s.c.FilteredRecordCount()) + " records, not " +
                           std::to_string(expected)).c_str());
    Report(state, r, reference);
  }
  filter->RemoveAllItems();
}

void BM_RangeFilter(benchmark::State& state) {
  TcxValueDef* amount = Shared().Def(Amount);
  FilterStep(state, Amount, foBetween, VarArrayOf({1000, 2000}), "1000;2000", [amount](Scene& scene) {
    return PlainFilter(scene, [amount](const Byte* b) {
      if (amount->IsNullIn(b)) return false;
      double d = StoredFloat(amount, b);
      return d >= 1000 && d <= 2000;
    });
  });
}
BENCHMARK(BM_RangeFilter)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LikeFilter(benchmark::State& state) {
  TcxValueDef* sub = Shared().Def(Subcategory);
  FilterStep(state, Subcategory, foLike, "%Gold%", "%Gold%", [sub](Scene& scene) {
    return PlainFilter(scene, [sub](const Byte* b) { return StoredText(sub, b).find("Gold") != std::string_view::npos; });
  });
}
BENCHMARK(BM_LikeFilter)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Grouping and sorting

struct TextPairHash {
  std::size_t operator()(const std::pair<std::string_view, std::string_view>& k) const {
    std::hash<std::string_view> h;
    return h(k.first) * 1000003u ^ h(k.second);
  }
};

double HashGroupBySeconds(Scene& s) {
  Columns cols(s);
  return ReferenceSeconds([&] {
    std::unordered_map<std::pair<std::string_view, std::string_view>, double, TextPairHash> map;
    for (std::size_t r = 0; r < cols.amount.size(); ++r) map[{cols.category[r], cols.subcategory[r]}] += cols.amount[r];
    benchmark::DoNotOptimize(map.size());
  });
}

void AddGroupSum(Scene& s, TcxDBDataController& d) {
  d.Summary()->DefaultGroupSummaryItems()->AddLinked(&s.s.items[Amount], spGroup, "", skSum);
}

// Reads the first screen of rows as a grid shows them: the focused record's row (a grid keeps
// the record it focused when it opened focused, and shows it), a group row's value and
// summaries, a data row's texts; answers the number of characters.
std::size_t ReadFirstScreen(TcxDBDataController& d) {
  if (d.FocusedRowIndex() < 0) return 0;
  std::size_t chars = 0;
  int levels = d.Groups()->GroupingLevelCount();
  for (int row = 0, n = std::min(d.RowCount(), kScreenRows); row < n; ++row) {
    TcxRowInfo info = d.RowInfoAt(row);
    if (info.Level < levels) {
      int item = 0;
      chars += d.RowDisplayText(info, item).size() + d.Summary()->GroupSummaryText(row).size();
    } else {
      for (int item = 0; item < ColumnCount; ++item) chars += d.GetDisplayText(info.RecordIndex, item).size();
    }
  }
  return chars;
}

// Groups by the two texts, expands every group and reads the first screen.
std::size_t GroupByCategoryAndSubcategory(TcxDBDataController& d) {
  d.BeginUpdate();
  d.Groups()->ChangeItemGroupIndex(Category, 0);
  d.Groups()->ChangeItemGroupIndex(Subcategory, 1);
  d.EndUpdate();
  d.Groups()->FullExpand();
  return ReadFirstScreen(d);
}

// The group rows in the grid's order: category, subcategory (empty on a category's own line),
// sum.
void WriteGroups(TcxDBDataController& d, const std::string& path) {
  std::ofstream out(path);
  out.precision(17);
  int levels = d.Groups()->GroupingLevelCount();
  for (int row = 0, n = d.RowCount(); row < n; ++row) {
    TcxRowInfo info = d.RowInfoAt(row);
    if (info.Level >= levels) continue;  // a data row
    std::vector<int> records;
    d.Groups()->CollectGroupRecords(records, info.GroupIndex);
    String category = VarToStr(d.GetValue(records.at(0), Category));
    String sub = info.Level == 1 ? VarToStr(d.GetValue(records.at(0), Subcategory)) : String();
    out << category << "," << sub << "," << d.Summary()->GroupSummaryValueAt(row, info.Level, 0).AsDouble() << "\n";
  }
}

// Runs `step` on a new controller each run: loaded from the query, its first row focused (as a
// grid focuses it) and `prepare` run on it, untimed; `d` holds the last one.
Runs MeasureOnNewController(Scene& s, TFreePtr<TcxDBDataController>& d,
                            const std::function<void(TcxDBDataController&)>& prepare, const std::function<void()>& step) {
  return Measure(
      [&] {
        d.reset();
        d = s.s.Load();
        d->ChangeFocusedRowIndex(0);
        prepare(*d);
      },
      step);
}

void BM_Group(benchmark::State& state) {
  Scene& s = Shared();
  double reference = HashGroupBySeconds(s);
  for (auto _ : state) {
    // Each run groups a new controller once.
    TFreePtr<TcxDBDataController> d;
    std::size_t shown = 0;
    Runs r = MeasureOnNewController(
        s, d, [&](TcxDBDataController& c) { AddGroupSum(s, c); }, [&] { shown = GroupByCategoryAndSubcategory(*d); });
    if (d->Summary()->GroupSummaryValueAt(0, 0, 0).IsNull() || shown == 0) state.SkipWithError("no group sum");
    Report(state, r, reference);
    std::string dump = DumpPath("groups.csv");
    if (!dump.empty()) WriteGroups(*d, dump);
  }
}
BENCHMARK(BM_Group)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Regroup(benchmark::State& state) {
  Scene& s = Shared();
  double reference = HashGroupBySeconds(s);
  AddGroupSum(s, s.c);
  s.c.ChangeFocusedRowIndex(0);
  GroupByCategoryAndSubcategory(s.c);
  for (auto _ : state) {
    std::size_t shown = 0;
    Runs r = Measure([&] { s.c.Groups()->ClearGrouping(); }, [&] { shown = GroupByCategoryAndSubcategory(s.c); });
    if (s.c.Summary()->GroupSummaryValueAt(0, 0, 0).IsNull() || shown == 0) state.SkipWithError("no group sum");
    Report(state, r, reference);
  }
  s.c.Groups()->ClearGrouping();
}
BENCHMARK(BM_Regroup)->Iterations(1)->Unit(benchmark::kMillisecond);

template <class K>
void SortStep(benchmark::State& state, int item, const std::vector<K>& keys) {
  Scene& s = Shared();
  double reference = ReferenceSeconds([&] {
    std::vector<std::pair<K, int>> v(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) v[i] = {keys[i], int(i)};
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  });
  for (auto _ : state) {
    Runs r = Measure([&] { s.c.ClearSorting(false); }, [&] { s.c.ChangeItemSortOrder(item, soAscending); });
    Report(state, r, reference);
  }
  s.c.ClearSorting(false);
}

void BM_FloatSort(benchmark::State& state) { SortStep(state, Amount, Columns(Shared()).amount); }
BENCHMARK(BM_FloatSort)->Iterations(1)->Unit(benchmark::kMillisecond);

// A new controller (loaded untimed) grouped by the two texts with every group expanded, as the
// steps over a grouping start.
TFreePtr<TcxDBDataController> GroupedController(Scene& s) {
  TFreePtr<TcxDBDataController> d = s.s.Load();
  d->ChangeFocusedRowIndex(0);
  GroupByCategoryAndSubcategory(*d);
  return d;
}

// The first float sort after a grouping: each run groups a new controller (untimed) and sorts
// it by the amount within the groups, to the first screen of rows.
void BM_GroupedFloatSort(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    TFreePtr<TcxDBDataController> d;
    std::size_t shown = 0;
    Runs r = Measure(
        [&] {
          d.reset();
          d = GroupedController(s);
        },
        [&] {
          d->ChangeItemSortOrder(Amount, soAscending);
          shown = ReadFirstScreen(*d);
        });
    if (shown == 0) state.SkipWithError("nothing shown");
    Report(state, r);
  }
}
BENCHMARK(BM_GroupedFloatSort)->Iterations(1)->Unit(benchmark::kMillisecond);

// The row of every record of an expanded grouping (as a program that marks or finds records
// asks for them), after the rows moved (the grouping made again, untimed).
void BM_Positions(benchmark::State& state) {
  Scene& s = Shared();
  TFreePtr<TcxDBDataController> d = GroupedController(s);
  for (auto _ : state) {
    long long sum = 0;
    Runs r = Measure(
        [&] {
          d->Groups()->ClearGrouping();
          GroupByCategoryAndSubcategory(*d);
        },
        [&] {
          sum = 0;
          for (int rec = 0, n = d->GetRecordCount(); rec < n; ++rec) sum += d->RowIndexOfRecord(rec, false);
        });
    if (sum <= 0) state.SkipWithError("no rows");
    Report(state, r);
  }
}
BENCHMARK(BM_Positions)->Iterations(1)->Unit(benchmark::kMillisecond);

// Selecting every row of an expanded grouping (multiple selection on).
void BM_SelectAll(benchmark::State& state) {
  Scene& s = Shared();
  TFreePtr<TcxDBDataController> d = GroupedController(s);
  d->SetMultiSelect(true);
  for (auto _ : state) {
    Runs r = Measure([&] { d->ClearSelection(); }, [&] { d->SelectAll(); });
    if (d->CountSelectedRows() != d->RowCount()) state.SkipWithError("not every row selected");
    Report(state, r);
  }
}
BENCHMARK(BM_SelectAll)->Iterations(1)->Unit(benchmark::kMillisecond);

// The rows move while every row of an expanded grouping is selected: a sort by the amount
// (BM_SelectedSort), that sort cleared (BM_SelectedUnsort) and the grouping cleared
// (BM_SelectedUngroup: the first run clears the controller's first grouping, each run after it
// groups again and selects every row, untimed), to the first screen of rows. The reference: the
// same move on a controller grouped alike with nothing selected, measured after the step
// (target: the selected sort's warm median at most 2.0x it).
enum class RowsMove { Sort, Unsort, Ungroup };

void SelectedRowsMoveStep(benchmark::State& state, RowsMove kind) {
  Scene& s = Shared();
  TFreePtr<TcxDBDataController> d = GroupedController(s);
  d->SetMultiSelect(true);
  d->SelectAll();
  // The rows selected after the move; once the grouping is cleared, whatever the controller
  // keeps the first time (read before the second run).
  int selected = kind == RowsMove::Ungroup ? -1 : d->CountSelectedRows();
  // Grouped with every row selected: the first clear of the grouping takes the rows as they are.
  bool ready = kind == RowsMove::Ungroup;
  auto prepare = [&](bool select) {
    if (ready) {
      ready = false;
      return;
    }
    if (selected < 0) selected = d->CountSelectedRows();
    if (kind == RowsMove::Sort) {
      d->ClearSorting(true);
    } else if (kind == RowsMove::Unsort) {
      d->ChangeItemSortOrder(Amount, soAscending);
    } else {
      GroupByCategoryAndSubcategory(*d);
      if (select) d->SelectAll();
    }
  };
  auto step = [&](std::size_t& shown) {
    if (kind == RowsMove::Sort)
      d->ChangeItemSortOrder(Amount, soAscending);
    else if (kind == RowsMove::Unsort)
      d->ClearSorting(true);
    else
      d->Groups()->ClearGrouping();
    shown = ReadFirstScreen(*d);
  };
  for (auto _ : state) {
    std::size_t shown = 0;
    Runs r = Measure([&] { prepare(true); }, [&] { step(shown); });
    if (d->CountSelectedRows() != selected || shown == 0) state.SkipWithError("the selection was not kept");
    d.reset();
    d = GroupedController(s);
    if (kind == RowsMove::Ungroup) d->Groups()->ClearGrouping();
    double reference = Measure([&] { prepare(false); }, [&] { step(shown); }).Median();
    // Nothing selected but the focused row, as a grid shows it.
    if (d->CountSelectedRows() > 1 || shown == 0) state.SkipWithError("the reference selected rows");
    Report(state, r, reference);
  }
}

void BM_SelectedSort(benchmark::State& state) { SelectedRowsMoveStep(state, RowsMove::Sort); }
BENCHMARK(BM_SelectedSort)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SelectedUnsort(benchmark::State& state) { SelectedRowsMoveStep(state, RowsMove::Unsort); }
BENCHMARK(BM_SelectedUnsort)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SelectedUngroup(benchmark::State& state) { SelectedRowsMoveStep(state, RowsMove::Ungroup); }
BENCHMARK(BM_SelectedUngroup)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TextSort(benchmark::State& state) { SortStep(state, Subcategory, Columns(Shared()).subcategory); }
BENCHMARK(BM_TextSort)->Iterations(1)->Unit(benchmark::kMillisecond);

// A second look at the same data on one controller: a round of steps (grouped by the two texts,
// sorted by the amount within the groups, both cleared; grouped by the quantity and cleared;
// sorted by the subcategory and cleared), then the same steps again, each to the first screen of
// rows. A step of the second round finds what the first made and let go (keys of columns, sort
// buffers, kept orders). Each run loads a new controller and goes through the steps before the
// timed one untimed.
enum RoundStep { kGroupTexts, kRoundFloatSort, kUnsort, kUngroup, kGroupNumber, kUngroupNumber, kRoundTextSort,
                 kUntextSort, kRoundSteps };

std::size_t RunRoundStep(TcxDBDataController& d, int step) {
  switch (step) {
    case kGroupTexts: return GroupByCategoryAndSubcategory(d);
    case kRoundFloatSort: d.ChangeItemSortOrder(Amount, soAscending); break;
    case kUnsort:
    case kUntextSort: d.ClearSorting(false); break;
    case kUngroup:
    case kUngroupNumber: d.Groups()->ClearGrouping(); break;
    case kGroupNumber: d.Groups()->ChangeItemGroupIndex(Qty, 0); break;
    case kRoundTextSort: d.ChangeItemSortOrder(Subcategory, soAscending); break;
    default: break;
  }
  return ReadFirstScreen(d);
}

void SecondRoundStep(benchmark::State& state, int timed) {
  Scene& s = Shared();
  for (auto _ : state) {
    TFreePtr<TcxDBDataController> d;
    std::size_t shown = 0;
    Runs r = MeasureOnNewController(
        s, d,
        [&](TcxDBDataController& c) {
          for (int step = 0; step < kRoundSteps + timed; ++step) RunRoundStep(c, step % kRoundSteps);
        },
        [&] { shown = RunRoundStep(*d, timed); });
    if (shown == 0) state.SkipWithError("nothing shown");
    Report(state, r);
  }
}

// The second round's sort by the amount within the groups of the two texts.
void BM_RoundFloatSort(benchmark::State& state) { SecondRoundStep(state, kRoundFloatSort); }
BENCHMARK(BM_RoundFloatSort)->Iterations(1)->Unit(benchmark::kMillisecond);

// The second round's grouping by the quantity (an integer column).
void BM_RoundNumberGroup(benchmark::State& state) { SecondRoundStep(state, kGroupNumber); }
BENCHMARK(BM_RoundNumberGroup)->Iterations(1)->Unit(benchmark::kMillisecond);

// The second round's sort by the subcategory, after its groupings.
void BM_RoundTextSort(benchmark::State& state) { SecondRoundStep(state, kRoundTextSort); }
BENCHMARK(BM_RoundTextSort)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// The pivot grid

// The layout: rows category, year, quarter; columns qty band, weekday; data the Sum of amount.
struct Layout {
  Column column;
  TcxPivotGridFieldArea area;
  TcxPivotGridGroupInterval interval;
};
const Layout kLayout[] = {{Category, faRow, giDefault},  {Date, faRow, giDateYear},         {Date, faRow, giDateQuarter},
                          {Qty, faColumn, giNumeric},   {Date, faColumn, giDateDayOfWeek}, {Amount, faData, giDefault}};
constexpr int kPivotFields = int(std::size(kLayout));
constexpr int kYearField = 1, kAmountField = 5;

struct Pivot {
  TComponent owner{nullptr};
  TcxCustomPivotGrid* grid;
  TcxPivotGridField* fields[kPivotFields];

  // Fields of a new grid made by `make` (owned by `owner`), inside an update bracket that
  // Calculate ends.
  explicit Pivot(TcxCustomPivotGrid* (*make)(TComponent*)) : grid(make(&owner)) {
    grid->BeginUpdate();
    for (int i = 0; i < kPivotFields; ++i) fields[i] = grid->CreateField();
  }
  void Arrange() {
    for (int i = 0; i < kPivotFields; ++i) {
      TcxPivotGridField* f = fields[i];
      f->SetArea(kLayout[i].area);
      f->SetGroupInterval(kLayout[i].interval);
      if (kLayout[i].interval == giNumeric) f->SetGroupIntervalRange(100);
      if (kLayout[i].area == faData) f->SetSummaryType(stSum);
      f->SetVisible(true);
    }
  }
  void Calculate() { grid->EndUpdate(); }

  // Reads every cell of the view (or of its first `rows` x `columns`), totals included;
  // answers their sum.
  double Cells(int rows = INT_MAX, int columns = INT_MAX) {
    TcxPivotGridViewData* vd = grid->ViewData();
    TcxPivotGridField* data = fields[kAmountField];
    double sum = 0;
    for (int r = 0, nr = std::min(vd->RowCount(), rows); r < nr; ++r) {
      TcxPivotGridField* df = nullptr;
      TcxPivotGridGroupItem* row = vd->RowItem(r)->GetOwningGroupItem(df);
      for (int c = 0, nc = std::min(vd->ColumnCount(), columns); c < nc; ++c) {
        TcxPivotGridGroupItem* column = vd->ColumnItem(c)->GetOwningGroupItem(df);
        Variant v;
        row->GetCrossCell(column)->GetSummaryValue(data, stSum, v);
        if (!v.IsNull()) sum += v.AsDouble();
      }
    }
    return sum;
  }
  double FirstScreen() { return Cells(kScreenRows, kScreenColumns); }

  // Every cell of the trees, one line each: category, year, quarter, band, weekday, sum (the
  // keys of the levels a total spans are empty).
  void WriteCells(const std::string& path) {
    std::ofstream out(path);
    out.precision(17);
    std::vector<std::pair<TcxPivotGridGroupItem*, std::string>> rows, columns;
    auto collect = [](TcxPivotGridGroupItem* root, int levels, auto& list) {
      std::function<void(TcxPivotGridGroupItem*, std::string, int)> walk = [&](TcxPivotGridGroupItem* item,
                                                                               std::string keys, int depth) {
        std::string padded = keys;
        for (int i = depth; i < levels; ++i) padded += ",";
        list.emplace_back(item, padded);
        for (int i = 0; i < item->ItemCount(); ++i)
          walk(item->Items(i), keys + VarToStr(item->Items(i)->Value()) + ",", depth + 1);
      };
      walk(root, "", 0);
    };
    collect(grid->DataBuilder()->RowRoot(), 3, rows);
    collect(grid->DataBuilder()->ColumnRoot(), 2, columns);
    for (auto& [row, rk] : rows)
      for (auto& [column, ck] : columns) {
        Variant v;
        row->GetCrossCell(column)->GetSummaryValue(fields[kAmountField], stSum, v);
        if (!v.IsNull()) out << rk << ck << v.AsDouble() << "\n";
      }
  }
};

// An unbound grid whose values are set from the loaded controller.
struct UnboundPivot : Pivot {
  UnboundPivot() : Pivot([](TComponent* o) { return new TcxCustomPivotGrid(o); }) {
    static const char* types[ColumnCount] = {"Integer", "String", "String", "Float", "DateTime", "Integer"};
    for (int i = 0; i < kPivotFields; ++i) fields[i]->DataBinding()->SetValueType(types[kLayout[i].column]);
    TcxDBDataController& c = Shared().c;
    TcxCustomDataController* dc = grid->DataController();
    int n = c.GetRecordCount();
    dc->SetRecordCount(n);
    for (int r = 0; r < n; ++r)
      for (int i = 0; i < kPivotFields; ++i) dc->SetValue(r, i, c.GetValue(r, kLayout[i].column));
    Arrange();
  }
};

struct QueryPivot : Pivot {
  explicit QueryPivot(TDataSource& src) : Pivot([](TComponent* o) -> TcxCustomPivotGrid* { return new TcxDBPivotGrid(o); }) {
    for (int i = 0; i < kPivotFields; ++i)
      static_cast<TcxDBPivotGridField*>(fields[i])->DataBinding()->SetFieldName(kNames[kLayout[i].column]);
    Arrange();
    static_cast<TcxDBPivotGrid*>(grid)->SetDataSource(&src);
  }
};

template <class P, class Make>
void PivotStep(benchmark::State& state, Make make, const char* dump) {
  std::unique_ptr<P> p;
  for (auto _ : state) {
    double total = 0;
    Runs r = Measure([&] { p.reset(); p = make(); },
                     [&] {
                       p->Calculate();
                       total = p->Cells();
                     });
    if (total == 0) state.SkipWithError("no sums");
    Report(state, r);
    std::string path = DumpPath(dump);
    if (!path.empty()) p->WriteCells(path);
  }
}

void BM_PivotUnbound(benchmark::State& state) {
  Shared();
  PivotStep<UnboundPivot>(state, [] { return std::make_unique<UnboundPivot>(); }, "pivot.csv");
}
BENCHMARK(BM_PivotUnbound)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PivotQuery(benchmark::State& state) {
  Scene& s = Shared();
  PivotStep<QueryPivot>(state, [&] { return std::make_unique<QueryPivot>(s.s.src); }, "pivot_query.csv");
}
BENCHMARK(BM_PivotQuery)->Iterations(1)->Unit(benchmark::kMillisecond);

// A calculated unbound grid, changed by `change` in each run, and its first screen read (or,
// with `every`, every cell and total).
void ChangedPivotStep(benchmark::State& state, const std::function<void(UnboundPivot&, int)>& change,
                      bool every = false) {
  UnboundPivot p;
  p.Calculate();
  p.Cells();
  int run = 0;
  for (auto _ : state) {
    double total = 0;
    Runs r = Measure([] {},
                     [&] {
                       change(p, run++);
                       total = every ? p.Cells() : p.FirstScreen();
                     });
    if (total == 0) state.SkipWithError("no sums");
    Report(state, r);
  }
}

void BM_PivotRebuild(benchmark::State& state) {
  ChangedPivotStep(
      state, [](UnboundPivot& p, int run) { p.grid->DataController()->SetValue(run, kAmountField, 1234.5 + run); },
      true);
}
BENCHMARK(BM_PivotRebuild)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PivotUnchanged(benchmark::State& state) {
  ChangedPivotStep(state, [](UnboundPivot& p, int) { p.grid->DataController()->DataChanged(dckAll, -1, -1); });
}
BENCHMARK(BM_PivotUnchanged)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PivotRelayout(benchmark::State& state) {
  ChangedPivotStep(state, [](UnboundPivot& p, int run) { p.fields[kYearField]->SetAreaIndex(run % 2 == 0 ? 0 : 1); });
}
BENCHMARK(BM_PivotRelayout)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // --write-csv=PATH [--records=N]: writes the data file and exits.
  std::string write;
  long records = 1000000;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a.rfind("--write-csv=", 0) == 0) write = a.substr(12);
    if (a.rfind("--records=", 0) == 0) records = std::atol(argv[i] + 10);
  }
  if (!write.empty()) {
    WriteCsv(write, records);
    return 0;
  }
  if (argc > 1 && std::string_view(argv[1]) == "--fresh-page-cost") {
    PrintFreshPageCost();
    return 0;
  }
  InitializeCxDBPivotGrid();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinalizeUnits();
  return 0;
}
