// The combo box: opening a combo box of 100,000 items (list made, content size measured, popup
// shown) against measuring the widths of its texts once on a canvas (target: within 3x).
#include <benchmark/benchmark.h>

#include "BenchHeadless.h"
#include "editors/cxComboBox.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"

using namespace korvan;

namespace {

constexpr Integer kCount = 100000;

// Both benchmarks share this one form and filled combo box, so the cost of adding the items stays
// out of their timings.
struct Session {
  TForm* form = nullptr;
  TcxComboBox* combo = nullptr;
  Session() {
    benchheadless::StartHeadless({InitializeForms, InitializeCxComboBox}, 1024, 768);
    form = benchheadless::NewForm(400, 400);
    combo = new TcxComboBox(form);
    combo->SetBounds(10, 10, 150, 21);
    combo->SetParent(form);
    combo->PopupWindow()->SetRunsModalLoop(false);
    TStringList* items = combo->ActiveProperties()->Items();
    items->BeginUpdate();
    // 7919 shares no factor with 100,000, so each number from 0 to 99,999 appears exactly once, in
    // scattered order: item 13 is 102,947 % 100,000, "Value 2947". The largest product, about 792
    // million, still fits in 32 bits.
    for (Integer i = 0; i < kCount; ++i) items->Add("Value " + IntToStr((i * 7919) % kCount));
    items->EndUpdate();
    combo->SetFocus();
    Application->ProcessMessages();
  }
};

// The session is built on the first call, which comes from inside a benchmark but before its timed
// loop.
Session& S() {
  static Session s;
  return s;
}

void BM_MeasureTextWidths(benchmark::State& state) {
  TStringList* items = S().combo->ActiveProperties()->Items();
  TBitmap bitmap{kStandalone};
  bitmap.SetSize(10, 10);
  TCanvas* canvas = bitmap.Canvas();
  // Widths depend on the font, so the baseline takes the combo box's own.
  canvas->Font()->Assign(S().combo->Style()->Font());
  for (auto _ : state) {
    Integer widest = 0;
    for (Integer i = 0; i < items->Count(); ++i) widest = std::max(widest, canvas->TextWidth(items->Strings(i)));
    benchmark::DoNotOptimize(widest);
  }
}

void BM_OpenComboBox(benchmark::State& state) {
  TcxComboBox* combo = S().combo;
  for (auto _ : state) {
    combo->SetDroppedDown(true);
    // Messages are pumped while the clock runs, so work the opening leaves queued is counted too.
    Application->ProcessMessages();
    if (!combo->DroppedDown()) state.SkipWithError("the combo box did not open");
    // Closing is not timed, but each pass needs it to start from a closed list.
    state.PauseTiming();
    combo->CloseUp(crCancel);
    Application->ProcessMessages();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_MeasureTextWidths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenComboBox)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
