// The filter control: laying out a filter of 10,000 conditions against measuring its texts
// (items, operators, values) once on the same canvas (target: within 5x); painting the control
// with 10,000 rows against with 10 rows (target: about equal, the visible rows only).
// Reading a filter file of 10,000 and of 100,000 conditions from disk into the control on a
// form, as the builder's Open does, over items of text, number and date columns, against a file
// of 1,000: per condition within 1.3x, in time and in heap kept (counters `us_per_condition` and
// `heap_bytes_per_condition`); a file of one condition repeated, likewise; and against the same
// file read into the builder's criteria alone (no rows, no layout), as a data controller reads it.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>

#include "BenchHeadless.h"
#include "editors-extra/cxCalendar.h"
#include "editors-extra/cxFilterControl.h"
#include "editors-extra/cxSpinEdit.h"
#include "editors/cxTextEdit.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace {

class TItem : public TObject {};

// Eight text items; or, typed, items as a grid's columns give them: texts, whole numbers and
// dates in turn, each with its editor.
class TLink : public IcxFilterControl {
 public:
  explicit TLink(bool typed = false) : typed_(typed), text(nullptr), number(nullptr), date(nullptr) {}
  TItem items[8];
  String GetCaption(Integer i) override { return "Column " + IntToStr(i); }
  Integer GetCount() override { return 8; }
  TcxFilterCriteria* GetCriteria() override { return nullptr; }
  TObject* GetItemLink(Integer i) override { return &items[i]; }
  String GetItemLinkName(Integer i) override { return GetCaption(i); }
  String GetFieldName(Integer i) override { return GetCaption(i); }
  TcxCustomEditProperties* GetProperties(Integer i) override {
    if (typed_ && i % 3 == 1) return &number;
    if (typed_ && i % 3 == 2) return &date;
    return &text;
  }
  TcxValueTypeClass GetValueType(Integer i) override {
    if (typed_ && i % 3 == 1) return TcxIntegerValueType::Class();
    if (typed_ && i % 3 == 2) return TcxDateTimeValueType::Class();
    return TcxStringValueType::Class();
  }

 private:
  bool typed_;
  TcxTextEditProperties text;
  TcxSpinEditProperties number;
  TcxDateEditProperties date;
};

struct Session {
  TLink link;
  TForm* form = nullptr;
  TcxFilterControl* big = nullptr;
  TcxFilterControl* small = nullptr;
  TcxFilterControl* Make(int count) {
    auto* c = new TcxFilterControl(form);
    c->SetBounds(10, 10, 500, 300);
    c->SetParent(form);
    c->SetLink(&link);
    const TcxFilterOperatorKind kinds[] = {foEqual, foLike, foGreater, foNotEqual};
    for (int i = 0; i < count; ++i)
      c->Criteria()->Root()->AddItem(&link.items[i % 8], kinds[i % 4], "Value " + IntToStr(i), "Value " + IntToStr(i));
    c->BuildViewFromCriteria();
    return c;
  }
  Session() {
    benchheadless::StartHeadless({InitializeForms, InitializeCxFilterControl}, 1024, 768);
    form = benchheadless::NewForm(600, 400);
    big = Make(10000);
    small = Make(10);
    Application->ProcessMessages();
  }
};

Session& S() {
  static Session s;
  return s;
}

void BM_MeasureTextsOnce(benchmark::State& state) {
  TcxFilterControl* c = S().big;
  TcxFilterControlViewInfo* vi = c->ViewInfo();
  for (auto _ : state) {
    Integer total = 0;
    for (TcxCustomRowViewInfo* row : c->RowList()) {
      if (row->IsGroup()) continue;
      auto* condition = static_cast<TcxConditionViewInfo*>(row);
      total += vi->TextSize(c->FontItem(), condition->ItemText()).cx;
      total += vi->TextSize(c->FontCondition(), condition->OperatorText()).cx;
      total += vi->TextSize(c->FontValue(), condition->Values()[0].ValueText).cx;
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_MeasureTextsOnce)->Unit(benchmark::kMillisecond);

void BM_LayOutTenThousandConditions(benchmark::State& state) {
  TcxFilterControlViewInfo* vi = S().big->ViewInfo();
  for (auto _ : state) vi->Calculate();
}
BENCHMARK(BM_LayOutTenThousandConditions)->Unit(benchmark::kMillisecond);

void Paint(benchmark::State& state, TcxFilterControl* c) {
  TBitmap target{kStandalone};
  target.SetSize(c->Width(), c->Height());
  c->ViewInfo()->Calculate();
  const TRect all(0, 0, c->Width(), c->Height());
  for (auto _ : state) c->ViewInfo()->Paint(target.Canvas(), all);
  state.counters["rows"] = c->ViewInfo()->PaintedRowCount();
}

void BM_PaintTenThousandRows(benchmark::State& state) { Paint(state, S().big); }
BENCHMARK(BM_PaintTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_PaintTenRows(benchmark::State& state) { Paint(state, S().small); }
BENCHMARK(BM_PaintTenRows)->Unit(benchmark::kMillisecond);

TLink& Typed() {
  static TLink link(true);
  return link;
}

// A filter file of `count` conditions under the root, as the builder writes it, in a folder of
// the run: all different (each item, operator and value in turn) or one condition repeated.
String FilterFile(int count, bool identical) {
  static const struct TRunFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("korvan-bench-filtercontrol-" + std::to_string(::getpid()));
    TRunFolder() { std::filesystem::create_directories(path); }
    ~TRunFolder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } folder;
  const String name = (folder.path / ((identical ? "same-" : "all-") + std::to_string(count) + ".flt")).string();
  if (std::filesystem::exists(name)) return name;
  TcxFilterControl* c = S().small;
  TMemoryStream saved;
  c->Criteria()->WriteData(saved);
  c->SetLink(&Typed());
  const TcxFilterOperatorKind kinds[] = {foEqual, foGreater, foNotEqual, foLessEqual};
  c->Criteria()->RemoveAllItems();
  c->Criteria()->LockChanges();
  for (int i = 0; i < count; ++i) {
    const int k = identical ? 0 : i;
    Variant value;
    if (k % 8 % 3 == 1)
      value = k;
    else if (k % 8 % 3 == 2)
      value = VarFromDateTime(40000.0 + k % 5000);
    else
      value = String("Value " + IntToStr(k));
    c->Criteria()->Root()->AddItem(&Typed().items[k % 8], kinds[k % 4], value, VarToStr(value));
  }
  c->Criteria()->UnlockChangesSilently();
  {
    TFileStream file(name, fmCreate);
    c->Criteria()->WriteData(file);
  }
  c->SetLink(&S().link);
  saved.SetPosition(0);
  c->Criteria()->ReadData(saved);
  c->BuildViewFromCriteria();
  return name;
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Reading the file into a new filter control on the form (Open of the builder), timed in CPU
// seconds of the process; the heap the control keeps for the conditions, after the first read.
void ReadFile(benchmark::State& state, bool identical) {
  const int count = int(state.range(0));
  const String file = FilterFile(count, identical);
  TcxFilterControl* c = S().Make(0);
  c->SetLink(&Typed());
  Application->ProcessMessages();
  const std::size_t before = mallinfo2().uordblks;
  std::size_t after = 0;
  double seconds = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    c->LoadFromFile(file);
    seconds += ProcessSeconds() - start;
    if (after == 0) after = mallinfo2().uordblks;
  }
  if (c->RowList().size() != size_t(count) + 1) state.SkipWithError("not every condition was read");
  c->Free();
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["us_per_condition"] = seconds * 1e6 / double(state.iterations()) / count;
  state.counters["heap_bytes_per_condition"] = double(after > before ? after - before : 0) / count;
}

void BM_ReadFilterFile(benchmark::State& state) { ReadFile(state, false); }
BENCHMARK(BM_ReadFilterFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadFilterFileOfIdenticalConditions(benchmark::State& state) { ReadFile(state, true); }
BENCHMARK(BM_ReadFilterFileOfIdenticalConditions)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The baseline: the same file read into the builder's criteria alone (no rows, no layout), as a
// data controller's filter reads it.
void BM_ReadFilterFileIntoTheCriteriaAlone(benchmark::State& state) {
  const int count = int(state.range(0));
  const String file = FilterFile(count, false);
  TcxFilterControlModel model(&Typed());
  double seconds = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    TFileStream stream(file, fmOpenRead);
    TMemoryStream whole;
    whole.LoadFromStream(&stream);
    model.Criteria()->RemoveAllItems();
    model.Criteria()->ReadData(whole);
    seconds += ProcessSeconds() - start;
  }
  if (model.Criteria()->Root()->ItemCount() != count) state.SkipWithError("not every condition was read");
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["us_per_condition"] = seconds * 1e6 / double(state.iterations()) / count;
}
BENCHMARK(BM_ReadFilterFileIntoTheCriteriaAlone)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
