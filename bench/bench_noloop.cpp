// A program with no message loop: what its handlers free is held until it calls
// ReleaseHeldObjects (or FinalizeUnits). Measured: 1,000,000 clicks whose handler frees its own
// button, each button made just before its click (time, resident memory grown, objects still
// held when the clicks are done), the program never releasing, and releasing after each click
// as README's program without a loop does (second argument 1); n forms each freed by a handler of its own, at n = 2,000,
// 8,000 and 40,000 (the frees, then their release in one ReleaseHeldObjects). Linear in n is 4x
// from 2,000 to 8,000 and 5x from 8,000 to 40,000; memory per held object stays the same at
// every size. Developer build, one core of the shared machine (load 25-40), CPU time:
//   before: forms 6 / 297 / 10,008 ms, their release 46 s wall at 40,000 (each control that
//           went asked every form, the held ones among them, which the screen still listed)
//   now:    forms 2.1 / 104 / 751 ms, their release 43 ms at 40,000
//   clicks: never released 1,000,000 held, +1,785 MB (a button's own size each); released
//           after each click none held, +0 MB, before and now
// The forms' CPU time moves with the machine (2,000 / 8,000 / 40,000 in three runs on one core,
// load 12-20: 22-38 / 72-162 / 608-730 ms); the work does not: callgrind counts 18.9 / 75.8 /
// 337.0 M instructions for the frees and the release (9,470 / 9,470 / 8,430 a form), and the
// process takes 1,501 / 4,525 / 20,649 fresh pages. 60% of the samples at 40,000 are the first
// write to fresh heap (malloc extending its top into new pages): linear work, paid at this
// machine's price of a fresh page.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "BenchHeadless.h"
#include "BenchMemory.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace {

void BM_ClicksFreeTheirButton(benchmark::State& state) {
  const int clicks = int(state.range(0));
  const bool release = state.range(1) != 0;
  benchheadless::StartHeadless({InitializeForms});
  TForm* form = benchheadless::NewForm(400, 300, false);
  double grownMB = 0, held = 0;
  for (auto _ : state) {
    const size_t before = ResidentBytes("VmRSS");
    for (int i = 0; i < clicks; ++i) {
      auto* button = new TButton(form);
      button->SetParent(form);
      button->OnClick = [](TObject* sender) { sender->Free(); };
      button->Click();
      if (release) ReleaseHeldObjects();
    }
    state.PauseTiming();
    grownMB = double(ResidentBytes("VmRSS") - before) / 1048576.0;
    held = double(HeldObjectCount());
    ReleaseHeldObjects();
    state.ResumeTiming();
  }
  form->Free();
  ReleaseHeldObjects();
  state.counters["rss_grown_MB"] = grownMB;
  state.counters["held"] = held;
}
BENCHMARK(BM_ClicksFreeTheirButton)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

// n forms, each made and then freed by its own click handler (its OnClick, raised as a click
// raises it): the time of the frees, and as a counter the time of their release in one
// ReleaseHeldObjects.
void BM_FormsFreedInHandlers(benchmark::State& state) {
  const int n = int(state.range(0));
  benchheadless::StartHeadless({InitializeForms});
  double releaseMs = 0, held = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      auto* form = new TForm(Application);
      form->OnClick = [](TObject* sender) { sender->Free(); };
      form->OnClick(form);
    }
    state.PauseTiming();
    held = double(HeldObjectCount());
    const auto start = std::chrono::steady_clock::now();
    ReleaseHeldObjects();
    releaseMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["release_ms"] = releaseMs;
  state.counters["held"] = held;
}
BENCHMARK(BM_FormsFreedInHandlers)->Arg(2000)->Arg(8000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
