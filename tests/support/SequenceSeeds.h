// The seeds of a sequence test: random operation sequences compared step by step with a
// reference. CTest runs the fixed defaults; `scripts/fuzz.sh sequence <seconds>` runs the same
// tests with fresh seeds through the environment:
//   KORVAN_SEQUENCE_SEED   first seed (default: the test's own)
//   KORVAN_SEQUENCE_COUNT  number of seeds, first, first + 1, ... (default: the test's own)
//   KORVAN_SEQUENCE_STEPS  operations per seed (default: the test's own)
// A failure names the seed and the step, so `KORVAN_SEQUENCE_SEED=<seed> KORVAN_SEQUENCE_COUNT=1`
// replays it.
#pragma once

#include <cstdlib>
#include <random>
#include <string>

namespace testing_support {

struct TSequenceSeeds {
  unsigned First;
  int Count;
  int Steps;
};

inline TSequenceSeeds SequenceSeeds(unsigned first, int count, int steps) {
  auto read = [](const char* name, long long fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == 0) return fallback;
    char* end = nullptr;
    const long long n = std::strtoll(v, &end, 10);
    return (end != nullptr && *end == 0 && n >= 0) ? n : fallback;
  };
  return {unsigned(read("KORVAN_SEQUENCE_SEED", first)), int(read("KORVAN_SEQUENCE_COUNT", count)),
          int(read("KORVAN_SEQUENCE_STEPS", steps))};
}

// A first seed of its own for each run, for a test that takes fresh seeds each time (CI among
// them); KORVAN_SEQUENCE_SEED still names one to replay, and a failure prints the seed.
inline unsigned FreshSeed() {
  std::random_device device;
  return device() % 1000000000u;
}

}  // namespace testing_support
