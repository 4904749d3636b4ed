// Excel workbook throughput: filling and writing a 100,000 x 10 sheet of numbers and short
// texts through the provider against plain code that writes the same values as BIFF cell
// records into a buffer and the file, in the same run (the target: within 3x). Finding a
// stored FONT or XF record against the number stored, and against a bare hash table of the
// same records (found by hash: the cost must not grow with the number beyond what the bare
// table's does).
#include <benchmark/benchmark.h>
#include <memory>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/cxXLSExport.h"

using namespace korvan;

namespace {

constexpr Integer kCols = 10;
constexpr Integer kRows = 100000;

// Even columns hold numbers, odd ones short texts.
const std::vector<String>& Texts() {
  static std::vector<String> texts = [] {
    std::vector<String> t;
    t.reserve(size_t(kCols / 2) * kRows);
    for (Integer r = 0; r < kRows; ++r)
      for (Integer c = 1; c < kCols; c += 2) t.push_back("Cell " + std::to_string(r) + "-" + std::to_string(c));
    return t;
  }();
  return texts;
}
const String& TextAt(Integer col, Integer row) { return Texts()[size_t(row) * (kCols / 2) + size_t(col / 2)]; }
double NumberAt(Integer col, Integer row) { return row * 0.5 + col; }

String OutputFile(const char* name) { return "/tmp/korvan_bench_" + String(name); }

void Put16(std::string& out, unsigned v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}

void BM_PlainRecordsToFile(benchmark::State& state) {
  String file = OutputFile("plain.xls");
  std::string buffer;
  for (auto _ : state) {
    buffer.clear();
    for (Integer c = 0; c < kCols; ++c)
      for (Integer r = 0; r < kRows; ++r) {
        bool text = c % 2 == 1;
        const String& s = TextAt(c, r);
        Put16(buffer, text ? 0x0204 : 0x0203);
        Put16(buffer, text ? unsigned(9 + s.size()) : 14);
        Put16(buffer, unsigned(r));
        Put16(buffer, unsigned(c));
        Put16(buffer, 15);
        if (text) {
          Put16(buffer, unsigned(s.size()));
          buffer += '\0';
          buffer += s;
        } else {
          double v = NumberAt(c, r);
          char b[8];
          std::memcpy(b, &v, 8);
          buffer.append(b, 8);
        }
      }
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
  }
  std::remove(file.c_str());
  state.SetItemsProcessed(int64_t(state.iterations()) * kCols * kRows);
}
BENCHMARK(BM_PlainRecordsToFile)->Unit(benchmark::kMillisecond);

void BM_XlsExportFillAndCommit(benchmark::State& state) {
  InitializeCxXLSExport();
  Texts();
  String file = OutputFile("export.xls");
  for (auto _ : state) {
    auto provider = std::dynamic_pointer_cast<IcxExportProvider>(TcxExport::Provider(cxExportToExcel, file));
    provider->SetRange(kCols, kRows, true);
    for (Integer c = 0; c < kCols; ++c) provider->SetColumnWidth(c, 80);
    for (Integer r = 0; r < kRows; ++r)
      for (Integer c = 0; c < kCols; ++c) {
        if (c % 2 == 1)
          provider->SetCellDataString(c, r, TextAt(c, r));
        else
          provider->SetCellDataDouble(c, r, NumberAt(c, r));
      }
    provider->Commit();
  }
  std::remove(file.c_str());
  state.SetItemsProcessed(int64_t(state.iterations()) * kCols * kRows);
}
BENCHMARK(BM_XlsExportFillAndCommit)->Unit(benchmark::kMillisecond);

// A bare open-addressing table of the same records (std::hash of the bytes, slots of a tag and
// an index, at most half full, linear probing): the in-process reference of a lookup. With
// 100,000 records its slots (2 MB) no longer fit the second-level cache and each lookup of a
// key waits for one slot from memory, as the list's own table does.
class TFlatReference {
 public:
  explicit TFlatReference(const std::vector<String>& records) : records_(records) {
    while (size_ < records.size() * 2) size_ *= 2;
    slots_.assign(size_, {0, -1});
    for (size_t i = 0; i < records.size(); ++i) {
      uint64_t h = std::hash<std::string_view>()(records[i]);
      size_t s = h & (size_ - 1);
      while (slots_[s].second >= 0) s = (s + 1) & (size_ - 1);
      slots_[s] = {uint32_t(h), Integer(i)};
    }
  }
  Integer Find(std::string_view key) const {
    uint64_t h = std::hash<std::string_view>()(key);
    for (size_t s = h & (size_ - 1);; s = (s + 1) & (size_ - 1)) {
      const auto& slot = slots_[s];
      if (slot.second < 0) return -1;
      if (slot.first == uint32_t(h) && records_[size_t(slot.second)] == key) return slot.second;
    }
  }

 private:
  const std::vector<String>& records_;
  size_t size_ = 16;
  std::vector<std::pair<uint32_t, Integer>> slots_;
};

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Adding a record equal to a stored one (as every cell's FONT and XF record is) with `count`
// records stored, against finding it in the reference table in the same run: "x_reference" is
// the list's time over the reference's for as many lookups (target: within 1.2x at every
// count). The time per lookup itself grows with the count as the reference's does, by the
// wait for a slot once the tables outgrow the caches.
void BM_FindExistingRecord(benchmark::State& state) {
  const auto count = Integer(state.range(0));
  TcxXLSRecordsList list(0x00E0);
  std::vector<String> records;
  for (Integer i = 0; i < count; ++i) {
    String r(20, '\0');
    std::memcpy(r.data(), &i, sizeof(i));
    records.push_back(r);
    list.Add(r);
  }
  Integer i = 0;
  double t0 = CpuSeconds();
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.Add(records[size_t(i)]));
    if (++i == count) i = 0;
  }
  double own = CpuSeconds() - t0;
  TFlatReference reference(records);
  i = 0;
  t0 = CpuSeconds();
  for (int64_t n = 0; n < int64_t(state.iterations()); ++n) {
    benchmark::DoNotOptimize(reference.Find(records[size_t(i)]));
    if (++i == count) i = 0;
  }
  double ref = CpuSeconds() - t0;
  state.counters["reference_ns"] = ref * 1e9 / double(state.iterations());
  state.counters["x_reference"] = own / ref;
}
BENCHMARK(BM_FindExistingRecord)->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
