#!/usr/bin/env bash
# Installs what is missing, then makes two builds, compiler warnings errors in both
# (KORVAN_WERROR=0 keeps them warnings):
# - GCC's build of the library's archive, the program and its picture tool, as the quick build
#   compiles them (scripts/build.sh with CC=gcc CXX=g++, in build-gcc/: -O2, unity units; kept
#   for its warnings, KORVAN_GCC_WARNINGS: the code-generation passes that warn of nothing
#   off), so that GCC's warnings, its optimiser's among them (maybe uninitialized, use after
#   free, array bounds), fail the run; the package check installs this archive;
# - the checked build (scripts/build.sh with KORVAN_SANITIZE=1, in build-asan/: the libraries, the
#   program and what the tests run, each compiled once by clang with AddressSanitizer and
#   UndefinedBehaviorSanitizer; GCC checks the test files and tests/support, syntax only; no
#   benchmarks),
# and runs every test through CTest in the checked build: the desktop checks, the package check
# and the lifetime tests among them, so a use after free, a leak or undefined behaviour in any
# test fails the run. CI runs exactly this (.ci/run). PNG sheets land in build-asan/sheets.
# Arguments go to ctest (-R test_data: one program's tests). KORVAN_DEV, BUILD_DIR (the checked
# build's; GCC's is <it>-gcc then) and JOBS as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export KORVAN_WERROR=${KORVAN_WERROR:-1}
gcc_build=$(unset KORVAN_SANITIZE BUILD_DIR; source scripts/build-settings.sh; echo "$build")-gcc
[ -z "${BUILD_DIR:-}" ] || gcc_build=$BUILD_DIR-gcc
(unset KORVAN_SANITIZE; CC=gcc CXX=g++ KORVAN_GCC_WARNINGS=1 BUILD_DIR=$gcc_build \
  scripts/build.sh korvan_package korvan korvan_pictures)
KORVAN_PACKAGE_BUILD=$(cd "$gcc_build" && pwd)
export KORVAN_PACKAGE_BUILD KORVAN_SANITIZE=1
scripts/build.sh
source scripts/build-settings.sh
sanitizer_environment "$build/tests/test_rtl"
tools_in_huge_pages
cd "$build"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" "$@"
