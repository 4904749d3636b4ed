// Sorting and summing values held in Variants against the same work on plain doubles and
// strings (the baselines): the data controller keeps every cell as a Variant.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "rtl/Variants.h"

using namespace korvan;

namespace {

// Each benchmark builds its 100,000 values before the timing loop, so generating and converting
// them stays out of the result. The sorts then work on a fresh copy in each iteration, while the
// sums read the source in place.
constexpr int kCount = 100000;

// The fixed seed makes every call return the same sequence, so a Variant benchmark and its
// baseline start from the same numbers in the same order.
std::vector<double> Doubles() {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> dist(-1e6, 1e6);
  std::vector<double> v(kCount);
  for (double& d : v) d = dist(gen);
  return v;
}

void BM_SortDoubles(benchmark::State& state) {
  const std::vector<double> source = Doubles();
  for (auto _ : state) {
    // The copy is timed too; without it, iterations after the first would sort data already in
    // order.
    std::vector<double> v = source;
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_SortDoubles);

void BM_SortVariantDoubles(benchmark::State& state) {
  std::vector<Variant> source;
  for (double d : Doubles()) source.emplace_back(d);
  for (auto _ : state) {
    std::vector<Variant> v = source;
    std::sort(v.begin(), v.end(), [](const Variant& a, const Variant& b) { return a < b; });
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_SortVariantDoubles);

void BM_SortStrings(benchmark::State& state) {
  std::vector<String> source;
  // Text sorts by character, not by value: "10.000000" comes before "9.000000".
  for (double d : Doubles()) source.push_back(std::to_string(d));
  for (auto _ : state) {
    std::vector<String> v = source;
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_SortStrings);

void BM_SortVariantStrings(benchmark::State& state) {
  std::vector<Variant> source;
  for (double d : Doubles()) source.emplace_back(std::to_string(d));
  for (auto _ : state) {
    std::vector<Variant> v = source;
    std::sort(v.begin(), v.end(), [](const Variant& a, const Variant& b) { return a < b; });
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_SortVariantStrings);

void BM_SumDoubles(benchmark::State& state) {
  const std::vector<double> source = Doubles();
  for (auto _ : state) {
    double total = 0;
    for (double d : source) total += d;
    // Keeps the otherwise unused total alive, so the compiler can't drop the summing loop.
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_SumDoubles);

void BM_SumVariantIntegers(benchmark::State& state) {
  std::vector<Variant> source;
  // The conversion cuts the fraction toward zero, so 1234.9 becomes 1234 and -1234.9 becomes
  // -1234.
  for (double d : Doubles()) source.emplace_back(Integer(d));
  for (auto _ : state) {
    Variant total(0);
    for (const Variant& v : source) total += v;
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_SumVariantIntegers);

}  // namespace

BENCHMARK_MAIN();
