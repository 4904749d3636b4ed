#!/usr/bin/env bash
# Configures and builds. Arguments name the targets to build; none builds all.
# The quick build (the default; scripts/run.sh uses it), in build/: no debug information, the
# libraries and the program at -O2, test code at -O0 in unity units (cmake/BuildSpeed.cmake).
#   KORVAN_SANITIZE=1  the checked build that scripts/test.sh and CI use instead, in build-asan/:
#                  every unit compiled once with AddressSanitizer and UndefinedBehaviorSanitizer
#                  (clang, -O0; the drawing libraries at -O1), so that every test, the lifetime
#                  tests among them, runs under the sanitizers
#   KORVAN_DEV=1   a developer's build instead (debug information, test code optimised, one unit
#                  per test file), in build-dev/ (build-dev-asan/ with KORVAN_SANITIZE=1)
#   KORVAN_BENCH=ON|OFF  the benchmarks too (default: in the developer's unsanitized build only;
#                  no test runs them, so the other builds leave them out)
#   BUILD_DIR=dir  another build directory;  JOBS=n  compile jobs (default: every core)
# scripts/build-settings.sh holds each build's configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-settings.sh
tools_in_huge_pages
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
# A directory configured otherwise before (another version of these settings, a fuzzing
# configuration) gets this configuration again.
settings="${options[*]} -DKORVAN_DEVELOPER=$dev -DKORVAN_BENCH=$bench"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" "${gen[@]}" "${options[@]}" -DKORVAN_DEVELOPER=$dev -DKORVAN_BENCH=$bench
elif [ "$(cat "$build/korvan-settings" 2>/dev/null)" != "$settings" ]; then
  cmake -S . -B "$build" "${options[@]}" -DKORVAN_DEVELOPER=$dev -DKORVAN_BENCH=$bench -DKORVAN_FUZZ=OFF
fi
echo "$settings" >"$build/korvan-settings"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "${JOBS:-$(nproc)}" "${targets[@]}"
