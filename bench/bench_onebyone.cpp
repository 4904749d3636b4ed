// Changes made one by one, each read right after it, at n = 2,000, 8,000 and 32,000 records: work
// in proportion to what each change touches is at most 5x the time for 4x the records. Each
// road is one case of BM_OneByOne (the second argument):
//   0-3  records deleted one by one in a sorted, a grouped, a filtered view and with every row
//        selected (unbound); 4-7 the same with a data-changed handler that reads the rows and the
//        focus (a status bar kept current);
//   8-9  `First(); Delete();` one by one through a bound in-memory data set, without and with a
//        key field;
//   10-11 records appended to and inserted into a sorted view;
//   12-14 edits one by one of the grouping key, of a summed value in a grouped view, of the
//        sort key;
//   15-16 the groups of a view grouped by a key of n / 2 values (two records each) expanded one
//        by one, first to last, and collapsed one by one after a full expansion;
//   17-19 (at n = 8,000, 32,000 and 128,000) over a summed column of values up to 10^9 with a
//        Null in every third record, so that the totals pass 32 bits: records appended to and
//        inserted into a view sorted by it with a footer Sum (each new record Null until its
//        value is set), and deleted one by one from a view grouped by the key with a group and
//        a footer Sum.
// BM_MasterDeletions: `First(); Delete();` one by one through a bound master data set of n
// records (200, 800, 3,200) with two detail records each, whose last 40 masters' details are
// expanded: the masters before them are deleted.
// Each change is followed by the reads a view makes (the row count, the focused record, a row,
// the footer total); the reads are checked against the records at the end. Developer build
// (scripts/build.sh with KORVAN_DEV=1), one core, CPU time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "data/cxDBData.h"
#include "data/cxFilter.h"
#include "db/MemDataSet.h"

using namespace korvan;

namespace {

enum TRoad {
  rDeleteSorted, rDeleteGrouped, rDeleteFiltered, rDeleteSelected,
  rDeleteSortedTold, rDeleteGroupedTold, rDeleteFilteredTold, rDeleteSelectedTold,
  rBoundDelete, rBoundDeleteKeyed, rAppendSorted, rInsertSorted, rEditGroupKey, rEditSummed, rEditSortKey,
  rExpandGroups, rCollapseGroups, rAppendSortedWide, rInsertSortedWide, rDeleteGroupedWide
};

struct TItems {
  std::vector<std::unique_ptr<TObject>> Objects;
  void Add(TcxCustomDataController& c, TcxValueTypeClass type) {
    Objects.push_back(std::make_unique<TObject>());
    c.AddItem(Objects.back().get());
    c.ChangeValueTypeClass(c.GetItemCount() - 1, type);
  }
};

// The reads a view makes after a change.
void Read(TcxCustomDataController& c) {
  benchmark::DoNotOptimize(c.RowCount());
  benchmark::DoNotOptimize(c.FocusedRecordIndex());
  if (c.RowCount() > 0) benchmark::DoNotOptimize(c.RowInfoAt(c.RowCount() / 2));
  if (c.Summary()->FooterSummaryItems()->Count() > 0) benchmark::DoNotOptimize(c.Summary()->FooterSummaryValueAt(0));
}

// Items: 0 a key of 50 values, 1 an id, 2 a value summed in the footer.
void Unbound(benchmark::State& state, int n, TRoad road) {
  auto* c = new TcxDataController(nullptr);
  TItems items;
  for (int i = 0; i < 3; ++i) items.Add(*c, TcxIntegerValueType::Class());
  c->SetMultiSelect(true);
  c->BeginUpdate();
  c->SetRecordCount(n);
  const bool expanding = road == rExpandGroups || road == rCollapseGroups;
  const bool wide = road >= rAppendSortedWide;
  auto value = [wide](unsigned i, unsigned step) {
    return wide ? Variant(int((i * step) % 1000000000u + 1)) : Variant(int((i * step) % 1000u));
  };
  for (int r = 0; r < n; ++r) {
    c->SetValue(r, 0, expanding ? r / 2 : int((r * 7919u) % 50u));
    c->SetValue(r, 1, r);
    c->SetValue(r, 2, wide && r % 3 == 0 ? Null() : value(unsigned(r), 104729u));
  }
  c->Summary()->FooterSummaryItems()->AddLinked(items.Objects[2].get(), spFooter, "", skSum);
  const int view = road >= rDeleteSortedTold && road <= rDeleteSelectedTold ? road - rDeleteSortedTold : road;
  if (view == rDeleteSorted || road == rAppendSorted || road == rInsertSorted || road == rEditSortKey ||
      road == rAppendSortedWide || road == rInsertSortedWide)
    c->ChangeItemSortOrder(2, soDescending);
  if (view == rDeleteGrouped || road == rEditGroupKey || road == rEditSummed || road == rDeleteGroupedWide) {
    c->Groups()->ChangeItemGroupIndex(0, 0);
    c->SetOptions(c->GetOptions() + dcoGroupsAlwaysExpanded);
    c->Summary()->DefaultGroupSummaryItems()->AddLinked(items.Objects[2].get(), spGroup, "", skSum);
  }
  if (expanding) {
    c->Groups()->ChangeItemGroupIndex(0, 0);
    c->Summary()->DefaultGroupSummaryItems()->AddLinked(items.Objects[2].get(), spGroup, "", skSum);
  }
  if (view == rDeleteFiltered) {
    c->Filter()->AddItem(nullptr, items.Objects[0].get(), foGreater, 10, "10");
    c->Filter()->SetActive(true);
  }
  c->EndUpdate();
  if (road == rCollapseGroups) c->Groups()->FullExpand();
  if (view == rDeleteSelected) c->SelectAll();
  c->ChangeFocusedRowIndex(c->RowCount() / 2);
  if (road >= rDeleteSortedTold && road <= rDeleteSelectedTold)
    c->OnDataChanged = [c](TObject*) { Read(*c); };
  state.ResumeTiming();
  // Group k's row: each group before it expanded (three rows) or collapsed (one).
  int wrong = 0;
  for (int i = 0; i < (expanding ? n / 2 : n); ++i) {
    switch (road) {
      case rExpandGroups: c->Groups()->ChangeRowExpanding(3 * i, true, false); break;
      case rCollapseGroups: c->Groups()->ChangeRowExpanding(i, false, false); break;
      case rAppendSorted:
      case rAppendSortedWide: c->SetValue(c->AppendRecord(), 2, value(unsigned(i), 31u)); break;
      case rInsertSorted:
      case rInsertSortedWide: c->SetValue(c->InsertRecord(i / 2), 2, value(unsigned(i), 31u)); break;
      case rEditGroupKey: c->SetValue(i, 0, int((i * 13u) % 50u)); break;
      case rEditSummed: c->SetValue(i, 2, int((i * 17u) % 1000u)); break;
      case rEditSortKey: c->SetValue(i, 2, int((i * 17u) % 1000u)); break;
      default: c->DeleteRecord(int((i * 7919u) % unsigned(c->GetRecordCount()))); break;
    }
    Read(*c);
    // The rows the step showed or hid.
    if (road == rExpandGroups) wrong += c->RowInfoAt(3 * i + 2).RecordIndex != 2 * i + 1;
    if (road == rCollapseGroups)
      wrong += c->RowInfoAt(i).Expanded || (i + 1 < n / 2 && c->RowInfoAt(i + 1).RecordIndex != 2 * i + 2);
  }
  state.PauseTiming();
  if (expanding && c->RowCount() != (road == rExpandGroups ? n + n / 2 : n / 2)) ++wrong;
  if (wrong != 0) state.SkipWithError("rows wrong");
  c->Free();
}

void Bound(benchmark::State& state, int n, bool keyed) {
  TMemDataSet ds(nullptr);
  TDataSource src(nullptr);
  ds.AddFieldDef("k", ftInteger);
  ds.AddFieldDef("id", ftInteger);
  ds.AddFieldDef("v", ftInteger);
  for (int r = 0; r < n; ++r) ds.AppendRow({int((r * 7919u) % 50u), r, int((r * 104729u) % 1000u)});
  src.SetDataSet(&ds);
  ds.Open();
  auto* c = new TcxDBDataController(nullptr);
  TItems items;
  const char* names[] = {"k", "id", "v"};
  for (int i = 0; i < 3; ++i) {
    items.Objects.push_back(std::make_unique<TObject>());
    c->AddItem(items.Objects.back().get());
    c->ChangeItemFieldName(i, names[i]);
  }
  if (keyed) c->SetKeyFieldNames("id");
  c->SetDataSource(&src);
  c->Summary()->FooterSummaryItems()->AddLinked(items.Objects[2].get(), spFooter, "", skSum);
  state.ResumeTiming();
  for (int i = 0; i < n; ++i) {
    ds.First();
    ds.Delete();
    Read(*c);
  }
  state.PauseTiming();
  c->SetDataSource(nullptr);
  c->Free();
}

// A master that makes a detail controller of its own for each expanded record.
class TMaster : public TcxDBDataController {
 public:
  TMaster(TDataSource* details, TcxDBDataController* pattern)
      : TcxDBDataController(nullptr), details_(details), pattern_(pattern) {}
  struct TLink : TObject {
    TcxDBDataController* Detail = nullptr;
    TObject Item;
    ~TLink() override {
      Detail->SetDataSource(nullptr);
      Detail->Free();
    }
  };
  TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, int recordIndex) override {
    auto* link = new TLink;
    link->Detail = new TcxDBDataController(nullptr);
    link->Detail->AddItem(&link->Item);
    link->Detail->ChangeItemFieldName(0, "item");
    link->Detail->SetDetailKeyFieldNames(pattern_->DetailKeyFieldNames());
    link->Detail->SetMasterKeyFieldNames(pattern_->MasterKeyFieldNames());
    link->Detail->SetDataSource(details_);
    link->Detail->SetMasterRelation(relation, recordIndex);
    return link;
  }
  TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject* link) override {
    return link != nullptr ? static_cast<TLink*>(link)->Detail : nullptr;
  }

 private:
  TDataSource* details_;
  TcxDBDataController* pattern_;
};

void BM_MasterDeletions(benchmark::State& state) {
  const int n = int(state.range(0)), expanded = 40;
  std::string wrong;
  for (auto _ : state) {
    state.PauseTiming();
    TMemDataSet masters(nullptr), details(nullptr);
    TDataSource masterSrc(nullptr), detailSrc(nullptr);
    masters.AddFieldDef("id", ftInteger);
    masters.AddFieldDef("v", ftInteger);
    for (int r = 0; r < n; ++r) masters.AppendRow({r, int((r * 104729u) % 1000u)});
    details.AddFieldDef("master", ftInteger);
    details.AddFieldDef("item", ftInteger);
    for (int r = 0; r < 2 * n; ++r) details.AppendRow({r / 2, r});
    masterSrc.SetDataSet(&masters);
    detailSrc.SetDataSet(&details);
    masters.Open();
    details.Open();
    auto* pattern = new TcxDBDataController(nullptr);
    auto* c = new TMaster(&detailSrc, pattern);
    TItems items;
    const char* names[] = {"id", "v"};
    for (int i = 0; i < 2; ++i) {
      items.Objects.push_back(std::make_unique<TObject>());
      c->AddItem(items.Objects.back().get());
      c->ChangeItemFieldName(i, names[i]);
    }
    c->SetKeyFieldNames("id");  // the expanded details are kept by their masters' keys
    c->SetDataSource(&masterSrc);
    TcxCustomDataRelation* relation = c->RelationList()->AddRelation(nullptr);
    items.Objects.push_back(std::make_unique<TObject>());
    pattern->AddItem(items.Objects.back().get());
    pattern->ChangeItemFieldName(0, "item");
    pattern->SetDataSource(&detailSrc);
    pattern->SetMasterMode(relation, true);
    pattern->SetDetailKeyFieldNames("master");
    pattern->SetMasterKeyFieldNames("id");
    for (int r = n - expanded; r < n; ++r) c->ChangeDetailExpanding(r, true);
    state.ResumeTiming();
    for (int i = 0; i < n - expanded; ++i) {
      masters.First();
      masters.Delete();
      Read(*c);
    }
    state.PauseTiming();
    int open = 0;
    for (int r = 0; r < c->GetRecordCount(); ++r) open += c->GetDetailExpanding(r) ? 1 : 0;
    if (c->GetRecordCount() != expanded || open != expanded)
      wrong = "masters " + std::to_string(c->GetRecordCount()) + ", expanded " + std::to_string(open);
    c->SetDataSource(nullptr);
    c->Free();
    pattern->SetDataSource(nullptr);
    pattern->Free();
    state.ResumeTiming();
  }
  if (!wrong.empty()) state.SkipWithError(wrong.c_str());
}
BENCHMARK(BM_MasterDeletions)->Arg(200)->Arg(800)->Arg(3200)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OneByOne(benchmark::State& state) {
  const int n = int(state.range(0));
  const auto road = TRoad(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    if (road == rBoundDelete || road == rBoundDeleteKeyed)
      Bound(state, n, road == rBoundDeleteKeyed);
    else
      Unbound(state, n, road);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OneByOne)
    ->ArgsProduct({{2000, 8000, 32000}, benchmark::CreateDenseRange(0, 16, 1)})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneByOne)
    ->ArgsProduct({{8000, 32000, 128000}, {rAppendSortedWide, rInsertSortedWide, rDeleteGroupedWide}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
