// Runs a fuzz target's entry point outside the fuzzer, as a regression test: `fuzz_replay
// <target> <files or folders>...` runs every file named, and every file of every folder named (in
// name order), in turn in one process, as the fuzzer replays a corpus. A fault ends the process
// (abort, a signal, or a sanitizer's report in the sanitizer build); an input that cannot be
// read, or a target not named here, is an error too. Every target is linked into this one
// program (its entry point renamed FuzzTarget_<target>, see CMakeLists.txt): one link instead
// of one a target.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

// KORVAN_FUZZ_TARGETS(X): the targets, made from the list of tests/fuzz/CMakeLists.txt.
#include "FuzzTargets.h"

#define KORVAN_FUZZ_DECLARE(t) extern "C" int FuzzTarget_##t(const uint8_t* data, size_t size);
KORVAN_FUZZ_TARGETS(KORVAN_FUZZ_DECLARE)

namespace fs = std::filesystem;

namespace {

bool ReadFile(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  struct TTarget {
    const char* name;
    int (*run)(const uint8_t*, size_t);
  };
#define KORVAN_FUZZ_ENTRY(t) {#t, FuzzTarget_##t},
  static const TTarget targets[] = {KORVAN_FUZZ_TARGETS(KORVAN_FUZZ_ENTRY)};
  const TTarget* target = nullptr;
  for (const TTarget& t : targets)
    if (argc > 1 && std::strcmp(argv[1], t.name) == 0) target = &t;
  if (!target) {
    std::fprintf(stderr, "replay: name a target first:");
    for (const TTarget& t : targets) std::fprintf(stderr, " %s", t.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 2; i < argc; ++i) {
    fs::path arg = argv[i];
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      std::vector<fs::path> files;
      for (const fs::directory_entry& e : fs::directory_iterator(arg, ec))
        if (e.is_regular_file()) files.push_back(e.path());
      if (ec) {
        std::fprintf(stderr, "replay: cannot list %s: %s\n", arg.c_str(), ec.message().c_str());
        return 2;
      }
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else if (fs::exists(arg, ec)) {
      inputs.push_back(arg);
    } else {
      std::fprintf(stderr, "replay: no such file or folder: %s\n", arg.c_str());
      return 2;
    }
  }
  std::vector<uint8_t> bytes;
  for (const fs::path& p : inputs) {
    if (!ReadFile(p, bytes)) {
      std::fprintf(stderr, "replay: cannot read %s\n", p.c_str());
      return 2;
    }
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", p.c_str(), bytes.size());
    // A buffer of exactly the input's size, as the fuzzer hands over, so that the sanitizer
    // build sees a read past its end.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    target->run(exact.get(), bytes.size());
  }
  std::fprintf(stderr, "replay: %zu inputs ran\n", inputs.size());
  return 0;
}
