// The program's import of a 50 MB file whose header is one name (no comma, no line end)
// against the import of a 50 MB file of 100 records of 0.5 MB each, through the main window's
// Import road (the open dialog answered), including the painting that follows. The first
// import in a fresh process of the one-name file should take within 2x of the other's, and its
// peak memory too: no caption is measured or drawn past what a screen can show, and the name
// is kept once by every owner (TSharedString). Later imports of the one-name file stay slower:
// each still makes the parsed name and the two component names composed from it, every one a
// fresh 50 MB mapping whose pages fault in. Run one case per process under /usr/bin/time -v
// for its peak memory; the first repetition is the first import. Counters "first_ms" and
// "warm_ms": the CPU time of the process for the first import and the median of the others.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "BenchHeadless.h"
#include "app/Unit1.h"
#include "vcl/Dialogs.h"

using namespace korvan;

namespace {

constexpr size_t kFileSize = 50u << 20;

// Writes the file of a case into the temporary folder once; answers its path.
String CaseFile(int kind) {
  String path = (std::filesystem::temp_directory_path() / ("korvan_bench_import_" + std::to_string(getpid()) + "_" +
                                                           std::to_string(kind) + ".csv"))
                    .string();
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  if (kind == 0) {
    out << String(kFileSize, 'h');
  } else {
    out << "Text\r\n";
    String value(kFileSize / 100 - 2, 'v');
    for (int i = 0; i < 100; ++i) out << value << "\r\n";
  }
  return path;
}

TForm1* MainWindow() {
  static TForm1* form = [] {
    benchheadless::StartHeadless({InitializeKorvanApp});
    TForm1* f = nullptr;
    Application->CreateForm(f);
    f->Show();
    benchheadless::PumpMessages();
    return f;
  }();
  return form;
}

void BM_Import(benchmark::State& state) {
  TForm1* form = MainWindow();
  String path = CaseFile(int(state.range(0)));
  SetFileDialogHook([&](TOpenDialog* d) {
    d->SetFileName(path);
    return true;
  });
  std::vector<double> cpu;
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    form->cxButton18Click(nullptr);
    form->Invalidate();
    benchheadless::PumpMessages();
    cpu.push_back(double(std::clock() - c0) * 1e3 / CLOCKS_PER_SEC);
  }
  SetFileDialogHook(nullptr);
  state.counters["first_ms"] = cpu.front();
  std::sort(cpu.begin() + 1, cpu.end());
  state.counters["warm_ms"] = cpu.size() > 1 ? cpu[1 + (cpu.size() - 1) / 2] : 0;
  state.counters["columns"] = form->grvGrouping->GetColumnCount();
  std::remove(path.c_str());
}
// 0: one header name of 50 MB; 1: 100 records of 0.5 MB.
BENCHMARK(BM_Import)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
