// The pivot grid's full rebuild (trees, flattening and the summaries of every cell, totals
// included) against a plain hash-map group-by of the same values (target: within 5x), and a
// collapse (a layout change) against the rebuild (target: within 1/10). 1,000,000 records: a text row field of 50 values, an integer row
// field of 200 values, a column field of 12 values and a float data field.
//
// The sales cases (BM_PivotSales...): 1,000,000 records of a category (50 texts), a subcategory
// (1,000 texts), an amount with two decimals, a date (2020 to 2024) and a quantity (0-499);
// rows category, the date's year and quarter, columns the quantity in intervals of 100 and the
// date's day of the week, the Sum of the amount, every cell and total read. The first full
// calculation of an unbound grid whose values were set beforehand, the same of a data-set grid
// bound to the open CSV query of the same data (loading its own controller), the rebuild after
// one amount changed and the re-layout after the year moved to the first row level, each
// against the hash-map group-by of the same cells and totals (BM_SalesHashCube). CPU time.
#include <benchmark/benchmark.h>
#include <memory>

#include <cfloat>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <tuple>
#include <unistd.h>
#include <unordered_map>

#include "data/cxCustomData.h"
#include "db/ADODB.h"
#include "pivotgrid/cxDBPivotGrid.h"
#include "pivotgrid/cxPivotGridDataBuilder.h"
#include "pivotgrid/cxPivotGridViewData.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace {

constexpr int kRecords = 1000000;

struct TData {
  std::vector<String> text;
  std::vector<int> number, month;
  std::vector<double> amount;
  TData() {
    std::mt19937 rng(7);
    text.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      text.push_back("name" + std::to_string(rng() % 50));
      number.push_back(int(rng() % 200));
      month.push_back(int(rng() % 12) + 1);
      amount.push_back(double(rng() % 100000) / 100);
    }
  }
};

TData& Data() {
  static TData d;
  return d;
}

// Reads every cell of the view, totals included: answers the sum of the first summary's Sum.
double SumOfCells(TcxCustomPivotGrid* grid) {
  TcxPivotGridViewData* vd = grid->ViewData();
  double sum = 0;
  for (int r = 0; r < vd->RowCount(); ++r) {
    TcxPivotGridField* df = nullptr;
    TcxPivotGridGroupItem* row = vd->RowItem(r)->GetOwningGroupItem(df);
    for (int c = 0; c < vd->ColumnCount(); ++c) {
      TcxPivotGridGroupItem* column = vd->ColumnItem(c)->GetOwningGroupItem(df);
      const Variant& v = row->GetCrossCell(column)->Summaries(0)->Values(stSum);
      if (!v.IsNull()) sum += v.AsDouble();
    }
  }
  return sum;
}

struct TGrid {
  TComponent owner{nullptr};
  TcxCustomPivotGrid* grid;
  TcxPivotGridField *text, *number, *month, *amount;
  TGrid() : grid(new TcxCustomPivotGrid(&owner)) {
    TData& d = Data();
    auto add = [&](const char* name, const char* type) {
      TcxPivotGridField* f = grid->CreateField();
      f->SetName(name);
      f->DataBinding()->SetValueType(type);
      return f;
    };
    grid->BeginUpdate();
    text = add("text", "String");
    number = add("number", "Integer");
    month = add("month", "Integer");
    amount = add("amount", "Float");
    TcxCustomDataController* dc = grid->DataController();
    dc->SetRecordCount(kRecords);
    for (int r = 0; r < kRecords; ++r) {
      dc->SetValue(r, 0, d.text[std::size_t(r)]);
      dc->SetValue(r, 1, d.number[std::size_t(r)]);
      dc->SetValue(r, 2, d.month[std::size_t(r)]);
      dc->SetValue(r, 3, d.amount[std::size_t(r)]);
    }
    for (auto [f, a] : {std::pair{text, faRow}, {number, faRow}, {month, faColumn}, {amount, faData}}) {
      f->SetArea(a);
      f->SetVisible(true);
    }
    grid->EndUpdate();
  }
  double Cells() { return SumOfCells(grid); }
};

TGrid& Grid() {
  static TGrid g;
  return g;
}

void BM_HashMapGroupBy(benchmark::State& state) {
  TData& d = Data();
  struct TKeyHash {
    std::size_t operator()(const std::tuple<String, int, int>& k) const {
      return std::hash<std::string>()(std::get<0>(k)) * 1000003 ^ std::size_t(std::get<1>(k) * 31 + std::get<2>(k));
    }
  };
  struct TAcc {
    long long count = 0;
    double sum = 0, min = DBL_MAX, max = -DBL_MAX, squares = 0;
  };
  for (auto _ : state) {
    std::unordered_map<std::tuple<String, int, int>, TAcc, TKeyHash> map;
    for (int r = 0; r < kRecords; ++r) {
      double x = d.amount[std::size_t(r)];
      TAcc& a = map[{d.text[std::size_t(r)], d.number[std::size_t(r)], d.month[std::size_t(r)]}];
      ++a.count;
      a.sum += x;
      a.min = std::min(a.min, x);
      a.max = std::max(a.max, x);
      a.squares += x * x;
    }
    benchmark::DoNotOptimize(map.size());
  }
}
BENCHMARK(BM_HashMapGroupBy)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_PivotFullRebuild(benchmark::State& state) {
  TGrid& g = Grid();
  for (auto _ : state) {
    g.grid->DataChanged();
    benchmark::DoNotOptimize(g.Cells());
  }
  state.counters["rows"] = g.grid->ViewData()->RowCount();
  state.counters["columns"] = g.grid->ViewData()->ColumnCount();
}
BENCHMARK(BM_PivotFullRebuild)->Unit(benchmark::kMillisecond)->MinTime(3);

// The two halves of the rebuild: the trees with the flattening, and the cells.
void BM_PivotRebuildTreesOnly(benchmark::State& state) {
  TGrid& g = Grid();
  for (auto _ : state) g.grid->DataChanged();
}
BENCHMARK(BM_PivotRebuildTreesOnly)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_PivotCellsOnly(benchmark::State& state) {
  TGrid& g = Grid();
  for (auto _ : state) {
    state.PauseTiming();
    g.grid->DataChanged();
    state.ResumeTiming();
    benchmark::DoNotOptimize(g.Cells());
  }
}
BENCHMARK(BM_PivotCellsOnly)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_PivotCollapseGroup(benchmark::State& state) {
  TGrid& g = Grid();
  g.grid->DataChanged();
  TcxPivotGridGroupItem* item = g.grid->DataBuilder()->RowRoot()->Items(0);
  bool expanded = true;
  for (auto _ : state) {
    expanded = !expanded;
    item->SetExpanded(expanded);
  }
}
BENCHMARK(BM_PivotCollapseGroup)->Unit(benchmark::kMillisecond)->MinTime(3);

// ---- the sales cases ----------------------------------------------------------------------------

struct TSales {
  static constexpr int kCategory = 0, kSubcategory = 1, kAmount = 2, kDate = 3, kQty = 4;
  std::vector<String> category, subcategory;
  std::vector<double> amount;
  std::vector<int> day, qty;  // days since 2020-01-01
  TSales() {
    std::mt19937_64 gen(5);
    static const char* tiers[] = {"Gold", "Silver", "Bronze", "Basic"};
    char text[64];
    for (int i = 0; i < kRecords; ++i) {
      std::uint64_t r = gen(), s = gen();
      int c = int(r % 50), sub = int(r / 50 % 1000);
      std::snprintf(text, sizeof text, "category %02d", c);
      category.push_back(text);
      std::snprintf(text, sizeof text, "%s %03d", tiers[sub % 4], sub);
      subcategory.push_back(text);
      qty.push_back(int(r / 50000 % 500));
      amount.push_back(double(s % 1000000) / 100);
      day.push_back(int(s / 1000000 % 1827));
    }
  }
  TDateTime Date(int r) const { return EncodeDate(2020, 1, 1) + day[std::size_t(r)]; }
};

TSales& Sales() {
  static TSales s;
  return s;
}

// The sales table as a CSV file in a temporary folder, removed at exit.
struct TSalesFile {
  std::filesystem::path dir, path;
  TSalesFile() {
    dir = std::filesystem::temp_directory_path() / ("korvan-bench-pivotgrid-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    path = dir / "sales.csv";
    TSales& d = Sales();
    std::ofstream out(path, std::ios::binary);
    out << "id,category,subcategory,amount,date,qty\n";
    char line[128];
    for (int r = 0; r < kRecords; ++r) {
      Word y, m, dd;
      DecodeDate(d.Date(r), y, m, dd);
      std::snprintf(line, sizeof line, "%d,%s,%s,%.2f,%04d-%02d-%02d,%d\n", r + 1, d.category[std::size_t(r)].c_str(),
                    d.subcategory[std::size_t(r)].c_str(), d.amount[std::size_t(r)], y, m, dd, d.qty[std::size_t(r)]);
      out << line;
    }
  }
  ~TSalesFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// The layout of the sales pivot: the source column of each field, its area and interval.
struct TSalesField {
  int column;
  const char* name;
  TcxPivotGridFieldArea area;
  TcxPivotGridGroupInterval interval;
};
const TSalesField kSalesLayout[] = {{TSales::kCategory, "category", faRow, giDefault},
                                    {TSales::kDate, "date", faRow, giDateYear},
                                    {TSales::kDate, "date", faRow, giDateQuarter},
                                    {TSales::kQty, "qty", faColumn, giNumeric},
                                    {TSales::kDate, "date", faColumn, giDateDayOfWeek},
                                    {TSales::kAmount, "amount", faData, giDefault}};
constexpr int kSalesFields = int(std::size(kSalesLayout));
constexpr int kSalesYear = 1, kSalesAmount = 5;

struct TSalesPivot {
  TComponent owner{nullptr};
  TcxCustomPivotGrid* grid;
  TcxPivotGridField* fields[kSalesFields];
  // The fields of a new grid made by `make` (owned by `owner`), inside an update bracket that
  // Calculate ends; `bind` binds each field.
  TSalesPivot(TcxCustomPivotGrid* (*make)(TComponent*), void (*bind)(TcxPivotGridField*, const TSalesField&))
      : grid(make(&owner)) {
    grid->BeginUpdate();
    for (int i = 0; i < kSalesFields; ++i) {
      const TSalesField& l = kSalesLayout[i];
      TcxPivotGridField* f = fields[i] = grid->CreateField();
      bind(f, l);
      f->SetArea(l.area);
      f->SetGroupInterval(l.interval);
      if (l.interval == giNumeric) f->SetGroupIntervalRange(100);
      f->SetVisible(true);
    }
  }
  void Calculate() { grid->EndUpdate(); }
  double Cells() { return SumOfCells(grid); }
};

// An unbound grid holding the sales table, not yet calculated.
std::unique_ptr<TSalesPivot> UnboundSales() {
  auto p = std::make_unique<TSalesPivot>(
      [](TComponent* o) { return new TcxCustomPivotGrid(o); },
      [](TcxPivotGridField* f, const TSalesField& l) {
        static const char* types[] = {"String", "String", "Float", "DateTime", "Integer"};
        f->DataBinding()->SetValueType(types[l.column]);
      });
  TSales& d = Sales();
  TcxCustomDataController* dc = p->grid->DataController();
  dc->SetRecordCount(kRecords);
  for (int r = 0; r < kRecords; ++r)
    for (int i = 0; i < kSalesFields; ++i) {
      std::size_t k = std::size_t(r);
      switch (kSalesLayout[i].column) {
        case TSales::kCategory: dc->SetValue(r, i, d.category[k]); break;
        case TSales::kSubcategory: dc->SetValue(r, i, d.subcategory[k]); break;
        case TSales::kAmount: dc->SetValue(r, i, d.amount[k]); break;
        case TSales::kDate: dc->SetValue(r, i, VarFromDateTime(d.Date(r))); break;
        default: dc->SetValue(r, i, d.qty[k]); break;
      }
    }
  return p;
}

// Every cell and total of the sales pivot through hash maps (the reference).
std::size_t SalesHashCube() {
  TSales& d = Sales();
  struct TKeyHash {
    std::size_t operator()(const std::tuple<int, int, int, int, int>& k) const {
      auto [a, b, c, e, f] = k;
      return std::size_t(((((a * 31 + b) * 31 + c) * 31 + e) * 31) + f);
    }
  };
  std::unordered_map<std::tuple<int, int, int, int, int>, double, TKeyHash> cells;
  std::unordered_map<std::string, int> categories;
  for (int r = 0; r < kRecords; ++r) {
    int c = categories.emplace(d.category[std::size_t(r)], int(categories.size())).first->second;
    Word y, m, dd;
    TDateTime date = d.Date(r);
    DecodeDate(date, y, m, dd);
    int q = (m - 1) / 3 + 1, band = d.qty[std::size_t(r)] / 100, weekday = DayOfWeek(date);
    double x = d.amount[std::size_t(r)];
    for (auto [rc, ry, rq] : {std::tuple{c, int(y), q}, {c, int(y), -1}, {c, -1, -1}, {-1, -1, -1}})
      for (auto [cb, cw] : {std::pair{band, weekday}, {band, -1}, {-1, -1}}) cells[{rc, ry, rq, cb, cw}] += x;
  }
  return cells.size();
}

void BM_SalesHashCube(benchmark::State& state) {
  Sales();
  for (auto _ : state) benchmark::DoNotOptimize(SalesHashCube());
}
BENCHMARK(BM_SalesHashCube)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first full calculation of a grid made by `make` in each run (untimed).
void FirstSalesCalculation(benchmark::State& state, const std::function<std::unique_ptr<TSalesPivot>()>& make) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TSalesPivot> p = make();
    state.ResumeTiming();
    p->Calculate();
    benchmark::DoNotOptimize(p->Cells());
    state.PauseTiming();
    p.reset();
    state.ResumeTiming();
  }
}

void BM_PivotSalesFirstCalculation(benchmark::State& state) { FirstSalesCalculation(state, UnboundSales); }
BENCHMARK(BM_PivotSalesFirstCalculation)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PivotSalesFromQuery(benchmark::State& state) {
  static TSalesFile file;
  TADOQuery q{nullptr};
  q.SetCursorType(ctStatic);
  q.SetLockType(ltReadOnly);
  q.SetConnectionString("Extended Properties=\"DBQ=" + file.dir.string() + "\"");
  q.SQL()->SetText("SELECT * FROM sales.csv");
  q.Open();
  TDataSource src{nullptr};
  src.SetDataSet(&q);
  FirstSalesCalculation(state, [&] {
    auto p = std::make_unique<TSalesPivot>(
        [](TComponent* o) -> TcxCustomPivotGrid* { return new TcxDBPivotGrid(o); },
        [](TcxPivotGridField* f, const TSalesField& l) {
          static_cast<TcxDBPivotGridField*>(f)->DataBinding()->SetFieldName(l.name);
        });
    static_cast<TcxDBPivotGrid*>(p->grid)->SetDataSource(&src);
    return p;
  });
}
BENCHMARK(BM_PivotSalesFromQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

// A calculated unbound sales grid changed by `change` in each run, then read whole.
void ChangedSales(benchmark::State& state, const std::function<void(TSalesPivot&, int)>& change) {
  std::unique_ptr<TSalesPivot> p = UnboundSales();
  p->Calculate();
  p->Cells();
  int run = 0;
  for (auto _ : state) {
    change(*p, run++);
    benchmark::DoNotOptimize(p->Cells());
  }
}

void BM_PivotSalesRebuildAfterDataChange(benchmark::State& state) {
  ChangedSales(state, [](TSalesPivot& p, int run) {
    p.grid->DataController()->SetValue(run, kSalesAmount, 1234.5 + run);
  });
}
BENCHMARK(BM_PivotSalesRebuildAfterDataChange)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PivotSalesRelayout(benchmark::State& state) {
  ChangedSales(state, [](TSalesPivot& p, int run) { p.fields[kSalesYear]->SetAreaIndex(run % 2 == 0 ? 0 : 1); });
}
BENCHMARK(BM_PivotSalesRelayout)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  InitializeCxDBPivotGrid();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinalizeUnits();
  return 0;
}
