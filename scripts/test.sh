#!/usr/bin/env bash
# Installs what is missing, makes the checked build (scripts/build.sh with KORVAN_SANITIZE=1, in
# build-asan/: the libraries, the program and what the tests run, each compiled once, with
# AddressSanitizer and UndefinedBehaviorSanitizer; no benchmarks) and runs every test through
# CTest there: the desktop checks, the package check and the lifetime tests among them, so a use
# after free, a leak or undefined behaviour in any test fails the run. CI runs exactly this
# (.ci/run). PNG sheets land in build-asan/sheets. Arguments go to ctest (-R test_data: one
# program's tests). KORVAN_DEV, BUILD_DIR and JOBS as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export KORVAN_SANITIZE=1
scripts/build.sh
source scripts/build-settings.sh
sanitizer_environment "$build/tests/test_rtl"
tools_in_huge_pages
cd "$build"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" "$@"
