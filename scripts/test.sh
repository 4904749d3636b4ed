#!/usr/bin/env bash
# Installs what is missing, makes the checked build (scripts/build.sh with KORVAN_SANITIZE=1, in
# build-asan/: the libraries, the program and what the tests run, each compiled once by clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, compiler warnings as errors; KORVAN_WERROR=0
# keeps them warnings; no benchmarks) and runs the tests through CTest in it: the desktop checks
# and the lifetime tests among them, so a use after free, a leak or undefined behaviour in any test
# fails the run. Each entry runs within a limit of the CPU time it may take
# (tests/support/cpu-limit.py), not of the clock. PNG sheets land in build-asan/sheets.
# Without arguments it runs every entry but those labelled ci (the checks of the repository's
# scripts, the compile checks, the package check and the public headers' check: CI's, not a
# newcomer's first run); arguments go to ctest as given (-R test_data: one program's tests;
# -L '^ci$': the ci entries). CI runs this, then this with -L '^ci$' on the same build, then
# scripts/gcc-check.sh (.ci/run). KORVAN_DEV, BUILD_DIR and JOBS as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export KORVAN_WERROR=${KORVAN_WERROR:-1} KORVAN_SANITIZE=1
scripts/build.sh
source scripts/build-settings.sh
sanitizer_environment "$build/tests/test_rtl"
tools_in_huge_pages
cd "$build"
if [ $# -eq 0 ]; then
  set -- -LE '^ci$'
fi
ctest --output-on-failure -j "${JOBS:-$(nproc)}" "$@"
