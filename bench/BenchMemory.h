// Resident memory of the benchmark's own process, for peak-memory counters.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

// Resident memory in bytes: the current amount ("VmRSS") or the peak ("VmHWM").
inline std::size_t ResidentBytes(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string word;
  while (in >> word)
    if (word == std::string(key) + ":") {
      std::size_t kb = 0;
      in >> kb;
      return kb * 1024;
    }
  return 0;
}

// Resets the peak ("VmHWM") to the current amount.
inline void ResetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
