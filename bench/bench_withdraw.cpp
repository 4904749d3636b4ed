// Withdrawing many objects in one handler: while a view paints (its paint bracket, with work
// under way, so what is freed is held whole until the bracket ends), n of the n + 8 columns of
// a table view over 10 records are freed, n of n + 8 records deleted one by one, n of the
// n + 8 series of a chart view freed (the one after the kept ones each time, or the last one),
// n of the n + 8 fields of a pivot grid in use freed; the timing includes the end of what was
// freed (ReleaseHeldObjects, as the message loop does).
// n = 2,000, 8,000 and 32,000 in one run; linear in n is 4x from one size to the next. Quick
// build, pinned to one core of a loaded shared machine, CPU time (n = 2,000 / 8,000):
//   before: columns 745 / 3,205 ms (4.3x), series 75 / 413 ms (5.5x), pivot fields 23 / 168 ms
//           (7.2x), records 5.9 / 80 ms (13.6x)
//   then:   columns 9.6 / 63 ms (6.6x), series 5.4 / 40 ms (7.4x), pivot fields 3.8 / 28 ms
//           (7.4x), records 1.2 / 8.3 ms (6.8x); at n = 32,000 (once): columns 799 ms, series
//           545 ms, pivot fields 286 ms, records 64 ms
//   later (n = 2,000 / 8,000 / 32,000, the lists keeping a gap): columns 12.8 / 46 / 260 ms,
//           series 2.4 / 12.9 / 71 ms, pivot fields 2.0 / 11.0 / 38 ms, records 0.50 / 1.7 /
//           10.3 ms (the same run before: columns 9.7 / 61 / 768, series 6.9 / 44 / 575, pivot
//           fields 4.3 / 22 / 284, records 1.2 / 8.2 / 81 ms)
//   now (developer build, one core, CPU time; the machine's load moves them by 2x): series
//           2.4 / 11.4 / 49 ms (2.2 / 11.1 / 64 in the run before the last change), records
//           0.37 / 1.2 / 5.9 ms; the last series freed first 2.2 / 11.1 / 69 ms (before: 7.6 /
//           86 / 1,219 ms, as each removal searched the series and the storage's value
//           definitions from the front; now each finds its place from its index, TcxListPlaces)
// What made it slow or quadratic: each held object that ended laid its view out again (a table
// view, a chart) or rebuilt the pivot grid's trees, 360 us a column; now the owner notes each
// object taken out and each layout it makes (TcxHeldList), and lays out only while no layout
// since names a taken-out object, so n ending together lay out once. Before that: an owner told
// every component it owns of each one that leaves, each free looked through every held object
// for one it encloses, a field list looked for heirs of a removed field's storage with no
// sharing field, a removed storage column before the first record laid out every column again,
// and a freed pivot field looked through the others for sorts by its summaries. Each removal
// renumbered the items or data fields after it (now their places follow from their indexes
// and the ones that left, TcxListPlaces), each deleted record shifted the record list (now the
// deletions are applied together when the list is next read), each removed value definition
// looked through the internal ones for its mirror, and each column's edit properties looked
// through every listener. Then each removal still moved the pointers after it in the lists it
// left (items, data fields, value definitions, the owner's components, the storage's records,
// the repository's listeners, a chart's series, a pivot grid's fields): now each keeps a gap
// where objects leave (TGapList), and n leaving from one place, or next to each other, move
// none. What is left grows with n through the memory it touches (the objects and the text
// pool's entries no longer fit the caches), not through steps: callgrind counts the same
// instructions per series at every size (about 10,400 at n = 2,000 / 8,000 / 32,000; per
// record 2,400 / 1,700 / 1,400, one layout spread over more), and its simulated caches the same
// 82 first-level misses per series, of which 0.9 / 0.9 / 20 pass a 32 MB last level.
// A click handler, and the program's own code, freeing columns one by one with no bracket open
// (BM_HandlerFreesColumns, BM_CodeFreesColumns; orders 0 first to last, 1 last to first, 2
// random), and a click handler deleting records one by one (BM_HandlerDeletesRecords), on a
// shown view, the messages after them timed too. Developer build, one core of the shared
// machine (load 25-40), CPU time, n = 2,000 / 8,000 (plain code 250 / 1,000 / 2,000):
//   before: handler columns 5,469 / 139,197 ms first to last, 6,713 / 139,737 last to first,
//           6,442 / 134,083 random; plain code 198 / 1,460 / 5,479 ms first to last (random
//           219 / 2,300 / 7,900); records 1,618 / 7,013 ms
//   then:   handler columns 69 / 1,494 ms, 118 / 1,780, 135 / 1,672; plain code 3.5 / 20 / 70
//           ms (random 3.8 / 22 / 72); records 1,263 / 5,344 ms
//   now (load 17-25, the trees run alternated; n = 2,000 / 8,000 / 16,000 for the handler's
//           columns): handler columns 9-17 / 44-63 / 75 ms first to last, 11-19 / 62-97 / 141
//           last to first, 13-30 / 115-197 / 316-343 random (the 'then' tree in the same runs,
//           2,000 / 8,000: 88 / 1,326, 93 / 1,367, 108 / 1,946); plain code 1.6 / 4.5 / 8.9 ms
//           first to last, random 1.6-2.1 / 5.8-8.5 / 13-23 (then: 2.5-3.0 / 17 / 51-59,
//           random 2.8-3.1 / 19-21 / 63-72); records 5.4-13 / 26-63 ms, 4.5-4.8x (then 1,068 /
//           4,736)
// Each column freed laid the view out again over every column left; the layout now waits for
// the next paint or read of it (TcxCustomGrid::EndUpdateDeferred), once for all. Each removal
// rebuilt the visible-items list from every item, twice; now the item takes out its own entry.
// Each deleted record laid the rows out at once (now its layout waits as a column's does), and
// the view-info cache dropped and cleared a slot for every row at each new record count (now
// only the rows whose item it made). Then, away from the ends (random: about 9x from 2,000 to
// 8,000), the owner's components (TComponent::Remove, searched from both ends) and the default
// edit repository item's listeners (TcxEditRepositoryItem::RemoveListener, searched from the
// front) were searched for the one leaving, up to n/2 and n steps a column; now each is found
// from its slot (TSlotList: a hole where it was, closed once the holes outnumber the rest).
//   later (load 1.5-5.7, the two trees alternated, four or five runs each; handler columns at
//           n = 2,000 / 8,000 / 16,000): first to last 6.4-9.1 / 32-48 / 69-96 ms before,
//           7.9-13.5 / 48-55 / 78-111 after; last to first 13.6-15.0 / 65-71 / 133-172 before,
//           13.2-14.7 / 39-61 / 90-129 after; random 11.2-22.7 / 87-130 / 251-373 before,
//           12.1-21.3 / 71-119 / 189-230 after; plain code (250 / 1,000 / 2,000) random
//           1.6-2.5 / 5.7-9.6 / 13-21 before, 1.5-2.0 / 5.1-6.6 / 10-16 after. First to last
//           pays the listeners' hash table now (3 lookups a column: 3.7 ms at 8,000, perf).
// Then in a random order each removal still moved the pointers between the gap of each TGapList
// (the view's items and visible items, the data fields, the value definitions) and its place:
// n times n/3 pointers, four lists (callgrind, instructions of the click handler at 2,000 /
// 8,000: 48.0 / 444.3 million, 9.25x, of which the moves 5.1 / 271.7). Now a list notes the
// slots left in a Fenwick tree and closes them once they outnumber the elements (TGapList), and a
// removed text column's pooled texts go with its pool instead of one release a record:
// 45.4 / 186.9 million (4.12x; first to last 44.3 / 178.2, 4.02x; last to first 41.2 / 164.8,
// 4.00x). The time still grows faster than the steps in a random order, in the allocator: the
// objects freed lie all over a heap that no longer fits the caches at 8,000, and merging them
// (malloc_consolidate, at each large block the records' layout asks for) misses the cache at
// each one; first to last they lie side by side.
// Records deleted one by one by a click handler each recalculated the rows, which wrote the
// whole record list (0 .. n - 1) anew and emptied every one of the view's record slots: n times
// n (at 32,000 records, 72% and 9% of the handler). Now a list of every record in order stays
// when only deletions came since, and the view empties only the slots its wrappers held.
//   now (developer build, core 1, alternated with the tree before, three runs each; the
//           machine's speed moved by 1.5x between runs, so the ranges overlap): handler columns
//           at 2,000 / 8,000 / 16,000 first to last 9.5-12.5 / 38-52 / 81-109 ms (before 7.1-13.7
//           / 33-38 / 73-81), last to first 10.2-13.9 / 42-51 / 92-117 (7.3-10.0 / 37-44 /
//           88-112), random 12.8-22.9 / 84-117 / 222-234 (11.0-15.1 / 71-92 / 209-249); records
//           deleted by the handler at 2,000 / 8,000 / 32,000 first to last 3.8-5.5 / 14-21 /
//           57-87 ms (before 3.8-4.7 / 23-28 / 238-275), last to first 3.3-5.8 / 13-21 / 56-82
//           (3.7-4.7 / 24-29 / 241-271), random 3.7-5.9 / 16-24 / 77-108 (4.0-4.9 / 27-31 /
//           266-305).
// A bound in-memory data set's records deleted by a click handler (BM_HandlerDeletesDataSetRecords)
// each moved every column down, and a plain text column laid its whole arena out again; then
// the controller, asking whether its reload might wait, took the columns, which laid them out.
// Now a deleted row stays, marked gone, until a reader takes the columns (TTakenPlaces finds
// a record's row meanwhile), and asking takes nothing (TDataSet::StoredColumnKind).
//   now (quick build, core 6, alternated with the tree before, three runs each; first iteration
//           of a fresh process, in brackets the median of the next three; the machine slowed
//           by 1.7x in the third run): 2,000 / 8,000 / 32,000 first record 3.1-6.0 / 10.7-18.6 /
//           44-91 ms (3.5-5.9 / 10.6-17.3 / 37-69), before 17.9-21.0 / 222-273 / 3,434-3,652
//           (17.8-19.7 / 223-253 / 3,403-3,616); sorted 3.3-6.0 / 10.8-19.5 / 50-80 (before
//           18.1-21.1 / 224-235 / 3,419-3,553); a record at random 3.6-6.7 / 11.6-21.4 / 47-77
//           (before 18.5-33.8 / 224-421 / 3,576-6,288).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/BenchGrid.h"
#include "data/cxCustomData.h"
#include "db/ADODB.h"
#include "db/MemDataSet.h"
#include "gridviews/cxGridChartView.h"
#include "gridviews/cxGridDBTableView.h"
#include "gridviews/cxGridTableView.h"
#include "pivotgrid/cxCustomPivotGrid.h"
#include "rtl/Finally.h"
#include "vcl/StdCtrls.h"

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
BENCHMARK(BM_WithdrawColumns)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_DeleteRecords)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

// The second argument 1 frees the last series first instead of the one after the kept ones.
void BM_WithdrawSeries(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool lastFirst = state.range(1) != 0;
  benchgrid::TBenchGridForm f({InitializeCxGridChartView}, 800, 600);
  auto* view = f.AddView<TcxGridChartView>();
  for (auto _ : state) {
    state.PauseTiming();
    view->BeginUpdate();
    for (int i = 0; i < n + kKept; ++i) view->CreateSeries();
    view->EndUpdate();
    state.ResumeTiming();
    InHandler(view, [&] {
      for (int i = 0; i < n; ++i) view->GetSeries(lastFirst ? view->GetSeriesCount() - 1 : kKept)->Free();
    });
    benchmark::DoNotOptimize(view->GetSeriesCount());
    state.PauseTiming();
    view->ClearSeries();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WithdrawSeries)->ArgsProduct({{2000, 8000, 32000}, {0, 1}})->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_WithdrawPivotFields)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

// The orders in which a benchmark frees the columns it frees.
enum TOrder { kFirstToLast, kLastToFirst, kRandom };

// The n columns after the kept ones, in the order given.
std::vector<TcxGridColumn*> ColumnsToFree(TcxGridTableView* view, int n, TOrder order) {
  std::vector<TcxGridColumn*> columns;
  for (int i = 0; i < n; ++i) columns.push_back(view->GetColumn(kKept + i));
  if (order == kLastToFirst) std::reverse(columns.begin(), columns.end());
  if (order == kRandom) std::shuffle(columns.begin(), columns.end(), std::mt19937(n));
  return columns;
}

// A shown form with a table view of n + 8 columns over 10 records and a button whose click
// runs the work a benchmark measures; the messages after each click (the release of what the
// handler freed, the layout and the paint) are timed with it.
struct TClickedView {
  benchgrid::TBenchGridForm f{{InitializeCxGridTableView}, 800, 600};
  TcxGridTableView* view = f.AddView<TcxGridTableView>();
  TButton* button = new TButton(f.form);
  TClickedView() {
    button->SetParent(f.form);
    f.Show();
  }
  void AddColumns(int count) {
    view->BeginUpdate();
    for (int i = 0; i < count; ++i) view->CreateItem();
    benchgrid::FillRecords(view->DataController(), 10, count, benchgrid::SpreadValue);
    view->EndUpdate();
    benchgrid::PumpMessages();
  }
  template <class F>
  void Click(F&& work) {
    button->OnClick = [&work](TObject*) { work(); };
    button->Click();
    benchgrid::PumpMessages();
  }
};

// n of the n + 8 columns freed by a button's click handler, first to last, last to first or in
// a random order.
void BM_HandlerFreesColumns(benchmark::State& state) {
  const int n = int(state.range(0));
  TClickedView v;
  for (auto _ : state) {
    state.PauseTiming();
    v.AddColumns(n + kKept);
    const std::vector<TcxGridColumn*> columns = ColumnsToFree(v.view, n, TOrder(state.range(1)));
    state.ResumeTiming();
    v.Click([&] {
      for (TcxGridColumn* column : columns) column->Free();
    });
    benchmark::DoNotOptimize(v.view->GetColumnCount());
    state.PauseTiming();
    v.view->ClearItems();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HandlerFreesColumns)
    ->ArgsProduct({{2000, 8000, 16000}, {kFirstToLast, kLastToFirst, kRandom}})
    ->Unit(benchmark::kMillisecond);

// n of the n + 8 records of a shown table view deleted one by one by a button's click handler,
// first to last, last to first or in a random order.
void BM_HandlerDeletesRecords(benchmark::State& state) {
  const int n = int(state.range(0));
  const auto order = TOrder(state.range(1));
  TClickedView v;
  for (int i = 0; i < 3; ++i) v.view->CreateItem();
  TcxCustomDataController* dc = v.view->DataController();
  for (auto _ : state) {
    state.PauseTiming();
    benchgrid::FillRecords(dc, n + kKept, 3, benchgrid::SpreadValue);
    benchgrid::PumpMessages();
    std::mt19937 rng{unsigned(n)};
    state.ResumeTiming();
    v.Click([&] {
      for (int i = 0; i < n; ++i) {
        const int left = n - i;  // records to delete, after the kept ones
        const int at = order == kFirstToLast ? kKept : order == kLastToFirst ? kKept + left - 1 : kKept + int(rng() % unsigned(left));
        dc->DeleteRecord(at);
      }
    });
    benchmark::DoNotOptimize(dc->GetRecordCount());
  }
}
BENCHMARK(BM_HandlerDeletesRecords)
    ->ArgsProduct({{2000, 8000, 32000}, {kFirstToLast, kLastToFirst, kRandom}})
    ->Unit(benchmark::kMillisecond);

// n of the n + 8 records of a shown table view deleted one by one, in a random order, by a button's
// click handler, in each kind of view: plain, sorted by a column, grouped by a column of ten
// values, filtered (a tenth of the records out) and with every row selected.
// With every row selected each deletion walked every selection entry twice (the shift of the
// record indexes after it, the range check): now the shifts wait in the selection and are applied
// together at its next read. Quick build, one core (taskset), 03549f6d and this tree alternated,
// CPU ms warm median (first run in a fresh process) at 2,000 / 8,000 / 32,000: before 7.2-11.7
// (7.5-14.2) / 100-136 (101-132) / 1,540-2,272 (1,532-2,345), after 1.6 (2.4) / 5.1 (6.3) / 28
// (34); the other views unchanged (plain 1.1-1.5 / 3.6-4.5 / 18-30 both). Each deletion now runs
// inside its call (no run waits for a read); with the record list kept live across deletions in an
// ungrouped view with nothing selected, developer build, one core, load 7-18, alternated with the
// tree before (cc28a9ac), CPU ms at 2,000 / 8,000 / 32,000: plain 5.2-5.4 / 23-24 / 114 (before
// 6.6-6.8 / 50-51 / 535-545), sorted 5.1-5.5 / 21-22 / 101-110 (6.7 / 45-47 / 523-531), filtered
// 5.8 / 24 / 115-121 (7.3-7.6 / 48-51 / 514-523), grouped unchanged (10.2-10.8 / 78-83 / 809-859
// against 10.8 / 77-85 / 887-889: every deletion sums the groups again).
enum TDeletionView { kPlainView, kSortedView, kGroupedView, kFilteredView, kSelectedView };

void BM_HandlerDeletesRecordsInView(benchmark::State& state) {
  const int n = int(state.range(0));
  const auto kind = TDeletionView(state.range(1));
  TClickedView v;
  for (int i = 0; i < 3; ++i) v.view->CreateItem();
  TcxCustomDataController* dc = v.view->DataController();
  if (kind == kSelectedView) v.view->TableOptionsSelection()->SetMultiSelect(true);
  auto tenth = [](int record, int item) { return item == 0 ? Variant(record % 10) : benchgrid::SpreadValue(record, item); };
  for (auto _ : state) {
    state.PauseTiming();
    dc->BeginUpdate();
    benchgrid::FillRecords(dc, n + kKept, 3, tenth);
    if (kind == kSortedView) dc->ChangeItemSortOrder(1, soAscending);
    if (kind == kGroupedView && dc->Groups()->GroupingLevelCount() == 0) dc->Groups()->ChangeItemGroupIndex(0, 0);
    if (kind == kFilteredView && !dc->Filter()->Active()) {
      dc->Filter()->AddItem(nullptr, v.view->GetColumn(0), foNotEqual, 3, "3");
      dc->Filter()->SetActive(true);
    }
    dc->EndUpdate();
    if (kind == kSelectedView) dc->SelectAll();
    benchgrid::PumpMessages();
    std::mt19937 rng{unsigned(n)};
    state.ResumeTiming();
    v.Click([&] {
      for (int i = 0; i < n; ++i) dc->DeleteRecord(kKept + int(rng() % unsigned(n - i)));
    });
    benchmark::DoNotOptimize(dc->GetRecordCount());
  }
}
BENCHMARK(BM_HandlerDeletesRecordsInView)
    ->ArgsProduct({{2000, 8000, 32000}, {kPlainView, kSortedView, kGroupedView, kFilteredView, kSelectedView}})
    ->Unit(benchmark::kMillisecond);

// n of the n + 8 records of a data set shown in a bound table view deleted one by one by a
// button's click handler, each with First and Delete, the data set's controls left on (no
// DisableControls): plain (0), sorted by a column (1), and plain deleting a record at random
// (2: RecNo, then Delete).
void BM_HandlerDeletesDataSetRecords(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool sorted = state.range(1) == 1, random = state.range(1) == 2;
  TMemDataSet ds{nullptr};
  TDataSource source{nullptr};
  ds.AddFieldDef("Key", ftInteger);
  ds.AddFieldDef("Name", ftString, 20);
  ds.AddFieldDef("Amount", ftInteger);
  source.SetDataSet(&ds);
  benchgrid::TBenchGridForm f{{InitializeADODB, InitializeCxGridDBTableView}, 800, 600};
  auto* view = static_cast<TcxGridDBTableView*>(f.grid->CreateView(TcxGridDBTableView::StaticClass()));
  f.grid->Levels()->Add()->SetGridView(view);
  TButton* button = new TButton(f.form);
  button->SetParent(f.form);
  f.Show();
  for (auto _ : state) {
    state.PauseTiming();
    ds.Close();
    ds.EmptyDataSet();
    for (int i = 0; i < n + kKept; ++i)
      ds.AppendRow({Variant(i % 10), Variant("Name " + std::to_string((i * 7919) % (n + kKept))), Variant(i)});
    ds.Open();
    if (view->DataController()->GetItemCount() == 0) {
      view->GetDataController()->SetDataSource(&source);
      view->GetDataController()->CreateAllItems();
      if (sorted) view->DataController()->ChangeItemSortOrder(1, soAscending);
    }
    benchgrid::PumpMessages();
    std::mt19937 rng{unsigned(n)};
    state.ResumeTiming();
    button->OnClick = [&](TObject*) {
      for (int i = 0; i < n; ++i) {
        if (random) ds.SetRecNo(1 + Integer(rng() % unsigned(ds.RecordCount())));
        else ds.First();
        ds.Delete();
      }
    };
    button->Click();
    benchgrid::PumpMessages();
    benchmark::DoNotOptimize(view->DataController()->GetRecordCount());
  }
  view->GetDataController()->SetDataSource(nullptr);
}
BENCHMARK(BM_HandlerDeletesDataSetRecords)
    ->ArgsProduct({{2000, 8000, 32000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// n of the n + 8 columns of a shown table view freed one by one by the program's own code (no
// handler, nothing under way), then the messages that follow (the layout and the paint).
void BM_CodeFreesColumns(benchmark::State& state) {
  const int n = int(state.range(0));
  TClickedView v;
  for (auto _ : state) {
    state.PauseTiming();
    v.AddColumns(n + kKept);
    const std::vector<TcxGridColumn*> columns = ColumnsToFree(v.view, n, TOrder(state.range(1)));
    state.ResumeTiming();
    for (TcxGridColumn* column : columns) column->Free();
    benchgrid::PumpMessages();
    benchmark::DoNotOptimize(v.view->GetColumnCount());
    state.PauseTiming();
    v.view->ClearItems();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CodeFreesColumns)
    ->ArgsProduct({{250, 1000, 2000}, {kFirstToLast, kLastToFirst, kRandom}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
