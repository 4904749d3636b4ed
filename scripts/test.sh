#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. PNG sheets land in build/sheets.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build=${BUILD_DIR:-build}
cd "$build"
jobs=${JOBS:-$(nproc)}
ctest --output-on-failure -j "$jobs" -LE desktop
# The desktop checks drive a real X display through SDL2. One run in about fifty has ended on an
# X protocol error raised inside SDL (BadWindow from X_SendEvent, not yet traced), so a program
# whose checks fail is run once more; a check that fails twice still fails the run.
ctest --output-on-failure -j "$jobs" -L desktop --repeat until-pass:2
