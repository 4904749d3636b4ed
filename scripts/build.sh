#!/usr/bin/env bash
# Configures and builds: the quick build that scripts/test.sh, scripts/run.sh and CI use, in
# build/ (cmake/BuildSpeed.cmake: no debug information, test code at -O0 in unity units, each
# test file also checked on its own). Arguments name the targets to build; none builds all.
#   KORVAN_DEV=1   a developer's build instead (debug information, test code optimised, one unit
#                  per test file), in build-dev/
#   KORVAN_BENCH=ON|OFF  the benchmarks too (default: in the developer's build only; no test
#                  runs them, so the quick build leaves them out)
#   BUILD_DIR=dir  another build directory;  JOBS=n  compile jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
dev=OFF
build=${BUILD_DIR:-build}
if [ "${KORVAN_DEV:-0}" = 1 ]; then
  dev=ON
  build=${BUILD_DIR:-build-dev}
fi
bench=${KORVAN_BENCH:-$dev}
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAN_DEVELOPER=$dev \
    -DKORVAN_BENCH=$bench
elif ! grep -qx "KORVAN_DEVELOPER:BOOL=$dev" "$build/CMakeCache.txt" ||
     ! grep -qx "KORVAN_BENCH:BOOL=$bench" "$build/CMakeCache.txt"; then
  cmake -S . -B "$build" -DKORVAN_DEVELOPER=$dev -DKORVAN_BENCH=$bench
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "${JOBS:-$(nproc)}" "${targets[@]}"
