// Opening the CSV query on a generated 100 MB file, every record kept, against the baseline of
// reading the same file and counting its line breaks. The counter "x_baseline" is the query's
// time per open divided by the baseline's best time, measured in the same run (target: 4 or
// less); "first_ms" and "warm_ms" are the CPU time of the process for the first open and the
// median of the others.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "db/ADODB.h"

using namespace korvan;

namespace fs = std::filesystem;

namespace {

const char* const kCategories[] = {"Food", "Books", "Garden", "Toys", "Tools", "Music", "食品", "雑貨"};

// A file of mixed columns: integers, quoted text with commas and doubled quotes, decimals,
// dates and plain text, about 100 MB.
class GeneratedFile {
 public:
  GeneratedFile() {
    dir_ = fs::temp_directory_path() / ("korvan-bench-csv-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::ofstream out(dir_ / "sales.csv", std::ios::binary);
    out << "id,customer,amount,date,category,note\r\n";
    uint64_t seed = 12345;
    auto next = [&] {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return uint32_t(seed >> 33);
    };
    std::string line;
    std::size_t bytes = 0;
    for (int id = 1; bytes < 100u * 1024 * 1024; ++id) {
      uint32_t r = next();
      line = std::to_string(id);
      line += r % 7 == 0 ? ",\"Customer, No. " + std::to_string(r % 100000) + "\"" : ",Customer " + std::to_string(r % 100000);
      line += "," + std::to_string(r % 100000) + "." + std::to_string(10 + r % 90);
      line += ",2024-" + std::to_string(1 + r % 12) + "-" + std::to_string(1 + r % 28);
      line += ",";
      line += kCategories[r % 8];
      line += r % 5 == 0 ? ",\"said \"\"fine\"\" on delivery\"" : ",delivered on time without remarks";
      line += "\r\n";
      out << line;
      bytes += line.size();
      ++records_;
    }
  }
  ~GeneratedFile() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Folder() const { return dir_.string(); }
  std::string Path() const { return (dir_ / "sales.csv").string(); }
  int Records() const { return records_; }

 private:
  fs::path dir_;
  int records_ = 0;
};

GeneratedFile& File() {
  static GeneratedFile file;
  return file;
}

std::size_t ReadAndCountLines(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  std::string bytes(std::size_t(std::ftell(f)), '\0');
  std::fseek(f, 0, SEEK_SET);
  std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return std::size_t(std::count(bytes.data(), bytes.data() + got, '\n'));
}

double BaselineSeconds() {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReadAndCountLines(File().Path()));
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_ReadAndCountLines(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadAndCountLines(File().Path()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(File().Path())));
}
BENCHMARK(BM_ReadAndCountLines)->Unit(benchmark::kMillisecond);

void BM_CsvQueryOpen(benchmark::State& state) {
  double baseline = BaselineSeconds();
  TADOQuery q(nullptr);
  q.SetCursorType(ctStatic);
  q.SetLockType(ltReadOnly);
  q.SetConnectionString("Extended Properties=\"DBQ=" + File().Folder() + "\"");
  q.SQL()->SetText("SELECT TOP 1000000000 * FROM sales.csv");
  double total = 0;
  std::vector<double> cpu;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    q.Open();
    cpu.push_back(double(std::clock() - c0) * 1e3 / CLOCKS_PER_SEC);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (q.RecordCount() != File().Records()) state.SkipWithError("records were lost");
    state.PauseTiming();
    q.Close();
    state.ResumeTiming();
  }
  state.counters["x_baseline"] = total / double(state.iterations()) / baseline;
  state.counters["first_ms"] = cpu.front();
  std::sort(cpu.begin() + 1, cpu.end());
  state.counters["warm_ms"] = cpu.size() > 1 ? cpu[1 + (cpu.size() - 1) / 2] : 0;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(File().Path())));
}
BENCHMARK(BM_CsvQueryOpen)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
