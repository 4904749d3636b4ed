// The sales file of the analysis benchmarks and the peer comparison: id, category (50 texts),
// subcategory (1,000 texts, a quarter of them "Gold ..."), amount (a float with two decimals),
// date (2020 to 2024) and qty (an integer 0-499); 52 MB at 1,000,000 records, the same records
// for the same count.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace benchsales {

// Year, month and day of a count of days since 1970-01-01.
inline void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400 + (m <= 2));
}

inline void WriteCsv(const std::filesystem::path& path, long records) {
  std::ofstream out(path, std::ios::binary);
  out << "id,category,subcategory,amount,date,qty\n";
  std::mt19937_64 gen(5);
  static const char* tiers[] = {"Gold", "Silver", "Bronze", "Basic"};
  constexpr long kFirstDay = 18262;  // 2020-01-01
  std::string buf;
  char line[128];
  for (long id = 1; id <= records; ++id) {
    std::uint64_t r = gen();
    int category = int(r % 50), sub = int(r / 50 % 1000), qty = int(r / 50000 % 500);
    std::uint64_t s = gen();
    int cents = int(s % 1000000), day = int(s / 1000000 % 1827);
    int y, m, d;
    CivilFromDays(kFirstDay + day, y, m, d);
    int n = std::snprintf(line, sizeof line, "%ld,category %02d,%s %03d,%d.%02d,%04d-%02d-%02d,%d\n", id, category,
                          tiers[sub % 4], sub, cents / 100, cents % 100, y, m, d, qty);
    buf.append(line, std::size_t(n));
    if (buf.size() > (1 << 20)) {
      out << buf;
      buf.clear();
    }
  }
  out << buf;
}

}  // namespace benchsales
