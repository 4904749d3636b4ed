// What the CSV reader takes from the system, for tests that play files no test can make on
// demand: one whose reads never end, one whose reads wait for more to come; and the hash it
// compares reads by.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace korvan {

struct TCsvReadSystem {
  // Reads as ::read does (the default when empty).
  std::function<ssize_t(int fd, void* to, std::size_t count)> Read;
  // A file the system sizes wrongly is read to the end its reads find within these bounds; past
  // either it is refused as a file that does not end.
  uint64_t MostBytesToEnd = uint64_t(1) << 30;
  std::chrono::milliseconds LongestToEnd{30000};
};

// The reader's stand-ins; tests change them and put them back.
TCsvReadSystem& CsvReadSystem();

// The hash by which the reader compares bytes it read with a read of them again, with the
// processor's vector instructions where it has them; `vector` false computes it without them,
// as a processor without them does (the same value).
uint64_t HashRead(std::string_view bytes, bool vector = true);

}  // namespace korvan
