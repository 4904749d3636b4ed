// Reading form text and showing the form: 50 chains of panels nested 100 deep (as deep as a
// form may nest) against 50 chains 10 deep, per panel. A panel of the deep chains should take
// within 3x of one of the short chains (each panel takes its parent's font once; what grows
// with depth is each window's walk over its parents).
#include <benchmark/benchmark.h>

#include "BenchHeadless.h"
#include "rtl/SysUtils.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"

using namespace korvan;

namespace {

// A form holding `chains` chains of `depth` panels, each panel inside the one before.
String NestedFormText(int chains, int depth) {
  String text = "object Nested: TForm\n  ClientWidth = 600\n  ClientHeight = 400\n";
  for (int c = 0; c < chains; ++c) {
    for (int i = 1; i <= depth; ++i)
      text += "object P" + IntToStr(c) + "_" + IntToStr(i) + ": TPanel\nLeft = 1\nTop = 1\nWidth = 400\nHeight = 300\n";
    for (int i = 1; i <= depth; ++i) text += "end\n";
  }
  return text + "end\n";
}

void BM_ReadAndShowPanels(benchmark::State& state) {
  benchheadless::StartHeadless({InitializeForms});
  RegisterClass(TPanel::StaticClass());
  String text = NestedFormText(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    auto* form = new TForm(Application);
    ReadComponentFromText(form, text);
    form->Show();
    benchheadless::PumpMessages();
    state.PauseTiming();
    form->Free();
    benchheadless::PumpMessages();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_ReadAndShowPanels)->Args({50, 10})->Args({50, MaxFormNesting})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
