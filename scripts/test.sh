#!/usr/bin/env bash
# Installs what is missing, builds what the tests run (scripts/build.sh: the libraries, the
# program, the test programs and the checks of each test file on its own; no benchmarks) and runs
# every test through CTest, the desktop checks included, then the lifetime tests under
# AddressSanitizer (scripts/lifetime.sh, in build-lifetime). CI runs exactly this (.ci/run). PNG sheets land in
# build/sheets. KORVAN_DEV, BUILD_DIR and JOBS as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build=${BUILD_DIR:-build}
[ "${KORVAN_DEV:-0}" = 1 ] && build=${BUILD_DIR:-build-dev}
(cd "$build" && ctest --output-on-failure -j "${JOBS:-$(nproc)}")
# What must never break: the lifetime tests under AddressSanitizer (a use after free fails), each
# program checked to hold every lifetime test of the one just built.
BUILD_DIR= LIFETIME_FULL_BUILD=$build scripts/lifetime.sh
