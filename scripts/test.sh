#!/usr/bin/env bash
# Installs what is missing, makes the checked build (scripts/build.sh with KORVAN_SANITIZE=1, in
# build-asan/: the libraries, the program and what the tests run, each compiled once by clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, compiler warnings as errors; KORVAN_WERROR=0
# keeps them warnings; no benchmarks) and runs every test through CTest in it: the desktop checks,
# the package check and the lifetime tests among them, so a use after free, a leak or undefined
# behaviour in any test fails the run. Each entry runs within a limit of the CPU time it may take
# (tests/support/cpu-limit.py), not of the clock. PNG sheets land in build-asan/sheets.
# CI runs this, then scripts/gcc-check.sh (.ci/run).
# Arguments go to ctest (-R test_data: one program's tests). KORVAN_DEV, BUILD_DIR and JOBS as for
# scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export KORVAN_WERROR=${KORVAN_WERROR:-1} KORVAN_SANITIZE=1
scripts/build.sh
source scripts/build-settings.sh
sanitizer_environment "$build/tests/test_rtl"
tools_in_huge_pages
cd "$build"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" "$@"
