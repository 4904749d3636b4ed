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
# The desktop checks drive a real X display through SDL2 and xdotool; a program whose checks
# fail is run once more (a check that fails twice still fails the run), as runs had ended on an
# X error inside SDL2 before the backend filtered it (platform/backend/README.md).
ctest --output-on-failure -j "$jobs" -L desktop --repeat until-pass:2
